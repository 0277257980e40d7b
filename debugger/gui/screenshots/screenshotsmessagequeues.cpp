// The message-queue scene: the message-queue window of the pretend
// 512-process job with three process groups, six communicators and twelve
// pending receives.

#include "debugger/gui/kyrscreenshots.h"

#include "debugger/gui/kyrmaingui.h"
#include "debugger/gui/messagequeues/messagequeuedialog.h"
#include "debugger/gui/processes/kyrgroupdockwindow.h"
#include "debugger/gui/processes/kyrprocessgroupwidget.h"
#include "debugger/gui/screenshots/messagequeuescenedata.h"
#include "debugger/gui/screenshots/screenshotprograms.h"

#include <QCoreApplication>

#include <memory>

namespace {

// Each pointer on the way to the bar is checked, so without a main GUI, dock or bar the scene goes
// on with no groups added.
void addMessageQueueSceneGroups(KyrMainGUI *gui)
{
    KyrGroupDockWindow *dock = gui ? gui->groupDockWindow() : nullptr;
    KyrProcessGroupWidget *bar = dock ? dock->processGroupWidget() : nullptr;
    if (!bar)
        return;
    // The ranks must fit the 512-process job, numbered 0 to 511. Groups may overlap: ranks 0 to
    // 127 are in both Group 1 and Group 2.
    const char *const groups[][2] = {{"Group 1", "0-127"}, {"Group 2", "0-255"}, {"Group 3", "256-511"}};
    for (const auto &group : groups) {
        const QString name = QLatin1String(group[0]);
        bar->addGroup(name, true, false);
        // The group is looked up by name, so it has to be added first.
        bar->addProcessesToGroup(name, ProcessRankSet(QLatin1String(group[1])));
    }
}

} // namespace

void KyrScreenshots::messageQueues()
{
    KyrMainGUI *gui = kyrMainGUI();
    // Declared outside the block so that it outlives the fake processes made from it.
    const auto program = std::make_unique<HelloCProgram>(512);
    {
        const FakeProcesses processes(gui, *program, 1);
        addMessageQueueSceneGroups(gui);
        // Declared after the processes, so it is destroyed before them.
        const auto dialog = std::make_unique<MessageQueueDialog>(targetWidget());
        dialog->show();
        QCoreApplication::processEvents();
        // Events run before this call so the shown window is laid out, and again after it so the
        // new data is drawn before the grab.
        dialog->updateView(MessageQueueSceneData::communicators(), MessageQueueSceneData::communicatorMembers(),
                           MessageQueueSceneData::messages());
        QCoreApplication::processEvents();
        grabWidget(dialog.get(), QStringLiteral("kyr_message_queues.png"), false);
    }
}
