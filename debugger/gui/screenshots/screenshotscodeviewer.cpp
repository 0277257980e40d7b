// The code viewer's line tool tip in group, process and thread focus, a
// Fortran complex number in the Evaluate dock and the process controls in
// assembly mode.

#include "debugger/gui/kyrmaingui.h"
#include "debugger/gui/processes/kyrgroupdockwindow.h"
#include "debugger/gui/screenshots/screenshotdockgrab.h"
#include "debugger/gui/screenshots/screenshotguards.h"
#include "debugger/gui/screenshots/screenshotprograms.h"
#include "debugger/gui/variables/kyrevaluateview.h"
#include "debugger/gui/variables/kyrlocalsview.h"
#include "debugger/gui/variables/variablemodel.h"
#include "gui/featuredockwidget.h"
#include "gui/morphable.h"
#include "gui/projectfiles/projectfilesindex.h"
#include "gui/sourceviews/editormanager.h"
#include "gui/sourceviews/kyrcodeeditor.h"
#include "libs/util-gui/tiplabel.h"
#include "protocol/replies/variablesresponse.h"

#include <QAction>
#include <QTextStream>
#include <QToolBar>

#include <memory>
#include <stdexcept>

namespace {

// Puts the debugger's window into a made-up state, grabs one widget or dock from it into a named
// PNG and leaves by destroying the scope objects that set the state up. The three tool tip scenes
// share one helper and differ in the focus mode and file name they hand it; the Evaluate and
// assembly scenes build their own state. Order matters: the processes come before what builds on
// them, and the grab runs while all of it is still alive. Without a main window a scene returns
// and no picture is made.
const int kToolTipLine = 141;

// The tool tip of hello.c's line 141 while process 1 stands there (and all
// the others, rank 0 aside, per the parallel stacks), in the focus mode
// given (-1 keeps the current one). The stacks are those the view holds in
// that focus: every process's in group focus, the current process's alone
// in process focus, so that each tip says what the debugger says there.
void grabCodeViewerTip(KyrScreenshots *shots, int focusMode, const QString &fileName)
{
    KyrMainGUI *gui = shots->kyrMainGUI();
    if (!gui)
        return;
    constexpr int currentRank = 1;
    const std::unique_ptr<KyrScreenshots::Program> program = std::make_unique<KyrScreenshots::HelloCProgram>(512);
    const KyrScreenshots::FakeProcesses processes(gui, *program, 5);
    const KyrScreenshots::HelloSourceShown source(gui);
    const KyrScreenshots::CurrentProcessSet current(gui, currentRank);
    const KyrScreenshots::ProcessThreadsLoaded threads(gui, *program, currentRank);
    // Held by pointer so that it can be made on a condition and still last until the helper
    // returns. With -1 it stays null and nothing touches the mode.
    std::unique_ptr<KyrScreenshots::FocusModeSet> focus;
    if (focusMode >= 0)
        focus = std::make_unique<KyrScreenshots::FocusModeSet>(focusMode);
    // Read back after the mode is set, so -1 follows whatever mode is already current. Group focus
    // passes -1 for the stacks, any other mode passes rank 1.
    const bool oneProcess = Morphable::focusMode() != Morphable::GroupFocus;
    const KyrScreenshots::ParallelStackLoaded stacks(gui, *program, oneProcess ? currentRank : -1);

    gui->hideWelcomePage();
    ScreenshotGuards::rebuildIndexAndWait(gui->projectFilesIndex());
    auto *editor = qobject_cast<KyrCodeEditor *>(gui->editorManager() ? gui->editorManager()->getActiveEditor()
                                                                       : nullptr);
    // One check covers a missing editor manager, no active editor and an editor of another class,
    // as qobject_cast gives null for each. Throwing still destroys the scope objects above.
    if (!editor)
        throw std::runtime_error("hello.c is not open in the code viewer");
    QString text;
    QTextStream stream(&text, QIODevice::ReadWrite);
    editor->appendLineInfo(stream, kToolTipLine);
    stream.flush();
    const std::unique_ptr<TipLabel> label = std::make_unique<TipLabel>(text, editor);
    shots->grabWidget(label.get(), fileName, false, QRect(), true);
}

// Finds the action by its visible text, with the mnemonic marks removed, so "Assembly &Mode"
// matches too. Null when no checkable action bears that text.
QAction *assemblyModeAction(KyrGroupDockWindow *dock)
{
    for (QAction *action : dock->controlActions()) {
        if (action->isCheckable() && action->text().remove(QLatin1Char('&')) == QLatin1String("Assembly Mode"))
            return action;
    }
    return nullptr;
}

} // namespace

void KyrScreenshots::complexNumbersFortran()
{
    KyrMainGUI *gui = kyrMainGUI();
    if (!gui || !gui->evaluateView())
        return;
    // Declared before the object that clears the model, so both are destroyed after it and the
    // model is emptied while they still hold.
    const WidgetEnabler dockEnabled(gui->evaluateDock(), true);
    const WidgetEnabler viewEnabled(gui->evaluateView(), true);
    VariableModel *model = gui->evaluateView()->variableModel();
    QExplicitlySharedDataPointer<VariablesResponse> response(new VariablesResponse);
    // Three flat rows without children: the whole number, then its real part 3 and imaginary part
    // 4.
    for (const auto &value : {std::make_pair("c", "(3,4)"), std::make_pair("c(1)", "3"), std::make_pair("c(2)", "4")})
        response->addVariable(QString::fromLatin1(value.first), nullptr, QString::fromLatin1(value.second), QString(),
                              QString(), 0, 0, 15);
    SparklineStatistics::show(model, response);
    // Emptied also when the grab fails.
    const std::unique_ptr<VariableModel, void (*)(VariableModel *)> cleared(model, [](VariableModel *m) { m->clear(); });
    if (QWidget *content = gui->evaluateDock()->widget())
        content->setMaximumSize(343, 323);
    ScreenshotDockGrab::grab(*this, gui->evaluateDock(), QSize(343, 323), QStringLiteral("kyr_complex_numbers_fortran.png"));
}

void KyrScreenshots::assemblyModeButton()
{
    KyrMainGUI *gui = kyrMainGUI();
    KyrGroupDockWindow *dock = gui ? gui->groupDockWindow() : nullptr;
    if (!dock)
        return;
    const std::unique_ptr<Program> program = std::make_unique<HelloCProgram>(512);
    const FakeProcesses processes(gui, *program, 3);
    const SessionWidgetsEnabled enabled(gui);
    if (gui->localsView())
        gui->localsView()->hide();
    gui->hideWelcomePage();
    dock->autoResize();
    dock->setAssemblyMode(true);
    // The button's checked state is set on the action as well as the mode on the dock. If no
    // action is found, the tool bar is grabbed all the same.
    if (QAction *action = assemblyModeAction(dock))
        action->setChecked(true);
    grabWidget(dock->processToolBar(), QStringLiteral("kyr_assembly_debug_mode_button.png"), false, QRect(), true);
    if (gui->currentLineDock())
        gui->currentLineDock()->raise();
}

// Leaves the focus mode alone, so the picture shows group focus only if that is the current mode.
void KyrScreenshots::codeViewerToolTipGroup()
{
    grabCodeViewerTip(this, -1, QStringLiteral("CodeViewerTipGroup.png"));
}

void KyrScreenshots::codeViewerToolTipProcess()
{
    grabCodeViewerTip(this, 1, QStringLiteral("CodeViewerTipProcess.png"));
}

void KyrScreenshots::codeViewerToolTipThread()
{
    grabCodeViewerTip(this, 2, QStringLiteral("CodeViewerTipThread.png"));
}
