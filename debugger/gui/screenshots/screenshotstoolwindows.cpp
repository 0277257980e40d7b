// The scenes of the debugger's small tool windows: the parallel stack view
// on its own over a hand-made tree, the focus controls of the process-group
// dock, and the raw command window with one command's answer.

#include "common/position.h"
#include "common/syscalls.h"
#include "debugger/gui/kyrmaingui.h"
#include "debugger/gui/kyrscreenshots.h"
#include "debugger/gui/processes/focuscontrol.h"
#include "debugger/gui/processes/kyrgroupdockwindow.h"
#include "debugger/gui/processes/kyrparallelstackview.h"
#include "debugger/gui/screenshots/screenshotguards.h"
#include "debugger/gui/sessiondialogs/kyrrawcommand.h"
#include "protocol/replies/kyrpsvmodelitem.h"
#include "protocol/replies/rawoutputresponse.h"

#include <QCoreApplication>
#include <QToolBar>

#include <memory>

namespace {

// The whole widget, for grabWidget.
QRect toolWindowWholeWidget()
{
    return QRect(QPoint(0, 0), QSize(-1, -1));
}

std::unique_ptr<KyrPSVModelItem> toolWindowStackFrame(const char *function, int line)
{
    return std::make_unique<KyrPSVModelItem>(
        Position(QString::fromLatin1(function), QStringLiteral("hello.c"), line, -1, 0));
}

// Process 0 in func1() called from main() line 123; processes 1 to 3 in
// func2() called from main() line 125. The processes go in leaf first, the
// children are linked afterwards.
std::unique_ptr<KyrPSVModelItem> toolWindowStackTree()
{
    auto root = std::make_unique<KyrPSVModelItem>();
    std::unique_ptr<KyrPSVModelItem> firstMain = toolWindowStackFrame("main()", 123);
    std::unique_ptr<KyrPSVModelItem> func1 = toolWindowStackFrame("func1()", 40);
    std::unique_ptr<KyrPSVModelItem> secondMain = toolWindowStackFrame("main()", 125);
    std::unique_ptr<KyrPSVModelItem> func2 = toolWindowStackFrame("func2()", 31);

    func1->addProcess(0, 1, false, false);
    firstMain->addProcess(0, 1, false, false);
    root->addProcess(0, 0, false, false);
    for (int rank = 1; rank <= 3; ++rank) {
        func2->addProcess(rank, 0, false, false);
        secondMain->addProcess(rank, 0, false, false);
        root->addProcess(rank, 0, false, false);
    }

    firstMain->appendChild(std::move(func1));
    root->appendChild(std::move(firstMain));
    secondMain->appendChild(std::move(func2));
    root->appendChild(std::move(secondMain));
    return root;
}

} // namespace

void KyrScreenshots::psv()
{
    // The view only observes the tree; the tree outlives it.
    const std::unique_ptr<KyrPSVModelItem> tree = toolWindowStackTree();
    KyrParallelStackView view(nullptr);
    view.setWindowFlags(view.windowFlags() | Qt::FramelessWindowHint);
    view.setPsvData(tree.get(), true);
    view.show();
    grabWidget(&view, QStringLiteral("kyr_parallel_stack_view.png"), false, QRect(0, 0, 240, 110), true);
    view.setPsvData(nullptr, true);
}

void KyrScreenshots::focusToolbar()
{
    KyrMainGUI *gui = kyrMainGUI();
    KyrGroupDockWindow *groups = gui ? gui->groupDockWindow() : nullptr;
    if (!groups)
        return;
    const WidgetEnabler toolBar(groups->focusToolBar(), true);
    const WidgetEnabler control(groups->focusControl(), true);
    grabWidget(groups->focusControl(), QStringLiteral("kyr_focus_control_options.png"), false,
               toolWindowWholeWidget(), true);
}

void KyrScreenshots::rawCommand()
{
    KyrMainGUI *gui = kyrMainGUI();
    KyrRawCommand window(gui ? gui->mainWindow() : targetWidget());
    window.setCommandText(QStringLiteral("All"), QStringLiteral("bt"));
    QExplicitlySharedDataPointer<RawOutputResponse> output(new RawOutputResponse);
    output->setProcess(0);
    output->setCommand(QStringLiteral("bt"));
    output->setOutput(QByteArrayLiteral("#0  0x0000000000400d9c in main (argc=1, argv=0x7fffffffd008, "
                                        "environ=0x7fffffffd018) at /home/user/kyr/examples/hello.c:84"),
                      QByteArray());
    window.commandOutput(output.data());
    // The window picks the process to show a little later; the pause covers
    // that however loaded the machine is.
    sleepMicroseconds(1000000);
    QCoreApplication::processEvents();
    grabWidget(&window, QStringLiteral("kyr_raw_command.png"), false, toolWindowWholeWidget(), true);
}
