// The message-queue scene: the message-queue window of the pretend
// 512-process job with three process groups, six communicators and twelve
// pending receives.

#include "debugger/gui/kyrscreenshots.h"

#include "debugger/gui/kyrmaingui.h"
#include "debugger/gui/messagequeues/messagequeuedialog.h"
#include "debugger/gui/messagequeues/messagequeuetable.h"
#include "debugger/gui/processes/kyrgroupdockwindow.h"
#include "debugger/gui/processes/kyrprocessgroupwidget.h"
#include "debugger/gui/screenshots/messagequeuescenedata.h"
#include "debugger/gui/screenshots/screenshotprograms.h"

#include <QCoreApplication>

#include <memory>

namespace {

void addMessageQueueSceneGroups(KyrMainGUI *gui)
{
    KyrGroupDockWindow *dock = gui ? gui->groupDockWindow() : nullptr;
    KyrProcessGroupWidget *bar = dock ? dock->processGroupWidget() : nullptr;
    if (!bar)
        return;
    const char *const groups[][2] = {{"Group 1", "0-127"}, {"Group 2", "0-255"}, {"Group 3", "256-511"}};
    for (const auto &group : groups) {
        const QString name = QLatin1String(group[0]);
        bar->addGroup(name, true, false);
        bar->addProcessesToGroup(name, ProcessRankSet(QLatin1String(group[1])));
    }
}

// The table has more columns than the window's width holds and scrolls
// sideways; the window is made just wide enough for the column at the
// table's right edge to show whole, header included, rather than cut.
void widenMessageQueueSceneToWholeColumns(MessageQueueDialog *dialog)
{
    MessageQueueTable *table = dialog->table();
    const int edge = table->viewport()->width();
    const int column = table->columnAt(edge - 1);
    if (column < 0)
        return;
    const int cut = table->columnViewportPosition(column) + table->columnWidth(column) - edge;
    if (cut <= 0)
        return;
    dialog->resize(dialog->width() + cut, dialog->height());
    QCoreApplication::processEvents();
}

} // namespace

void KyrScreenshots::messageQueues()
{
    KyrMainGUI *gui = kyrMainGUI();
    const auto program = std::make_unique<HelloCProgram>(512);
    {
        const FakeProcesses processes(gui, *program, 1);
        addMessageQueueSceneGroups(gui);
        const auto dialog = std::make_unique<MessageQueueDialog>(targetWidget());
        dialog->show();
        QCoreApplication::processEvents();
        dialog->updateView(MessageQueueSceneData::communicators(), MessageQueueSceneData::communicatorMembers(),
                           MessageQueueSceneData::messages());
        QCoreApplication::processEvents();
        widenMessageQueueSceneToWholeColumns(dialog.get());
        grabWidget(dialog.get(), QStringLiteral("kyr_message_queues.png"), false);
    }
}
