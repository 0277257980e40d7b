// The breakpoint dialog, the Breakpoints dock's table (C and Fortran) and
// the attach dialog after a scan of the local host.

#include "debugger/gui/kyrmaingui.h"
#include "debugger/gui/breakpoints/values/breakpoint.h"
#include "debugger/gui/breakpoints/values/breakpointmodel.h"
#include "debugger/gui/breakpoints/views/addbreakpointdialog.h"
#include "debugger/gui/breakpoints/views/kyrbreakpointview.h"
#include "debugger/gui/control/attachdialog.h"
#include "debugger/gui/screenshots/screenshotdockgrab.h"
#include "debugger/gui/screenshots/screenshotguards.h"
#include "debugger/model/modelbreakpointlink.h"
#include "debugger/gui/screenshots/screenshotprograms.h"
#include "debugger/gui/screenshots/screenshotwait.h"
#include "gui/featuredockwidget.h"

#include <QCoreApplication>
#include <QTabWidget>

#include <memory>

namespace {

struct CannedBreakpoint
{
    const char *file;
    int line;
    const char *condition;
    const char *scope;
};

const CannedBreakpoint kHelloCBreakpoints[] = {
    {"/home/user/kyr/examples/hello.c", 133, "", "process 0"},
    {"/home/user/kyr/examples/hello.c", 148, "my_rank == 3", "All"},
};

const CannedBreakpoint kHelloFBreakpoints[] = {
    {"/home/user/kyr/examples/hello.f", 55, "", "process 0"},
    {"/home/user/kyr/examples/hello.f", 49, "my_rank .EQ. 3", "All"},
};

// The canned breakpoints in the model while the object lives; at its end
// every point of the model is gone and the stacks are the raised tab.
class BreakpointsShown
{
    Q_DISABLE_COPY(BreakpointsShown)

public:
    template <size_t N>
    BreakpointsShown(KyrMainGUI *gui, const CannedBreakpoint (&points)[N]) : m_gui(gui)
    {
        BreakpointModel *model = BreakpointModel::instance();
        if (!model)
            return;
        // Without a session nothing has tied the points to the pretend
        // processes and groups, whose ranks and names the table shows.
        ModelBreakpointLink::installForModel();
        for (const CannedBreakpoint &point : points) {
            Breakpoint *breakpoint =
                Breakpoint::createBreakpoint(QString::fromLatin1(point.file), point.line, QString(),
                                             QString::fromLatin1(point.condition), QString::fromLatin1(point.scope),
                                             0, false, true);
            model->insertBreakpoint(breakpoint, false);
        }
    }
    ~BreakpointsShown()
    {
        if (BreakpointModel *model = BreakpointModel::instance())
            model->clear(true, true, 3);
        if (m_gui && m_gui->parallelStackViewDock())
            m_gui->parallelStackViewDock()->raise();
    }

private:
    QPointer<KyrMainGUI> m_gui;
};

template <size_t N>
void grabBreakpointsTable(KyrScreenshots *shots, const KyrScreenshots::Program &program,
                          const CannedBreakpoint (&points)[N], const QString &fileName)
{
    KyrMainGUI *gui = shots->kyrMainGUI();
    if (!gui)
        return;
    const KyrScreenshots::FakeProcesses processes(gui, program, 5);
    const KyrScreenshots::WidgetEnabler dockEnabled(gui->breakpointDock(), true);
    const KyrScreenshots::WidgetEnabler viewEnabled(gui->breakpointView(), true);
    const BreakpointsShown shown(gui, points);
    gui->breakpointDock()->raise();
    // Every column and both rows, with no scroll bar over them: the table
    // is wider than the widest image, and the picture is scaled down to it
    // as the main window's is, rather than cut at "Stop After" with the
    // full path behind a scroll bar.
    QCoreApplication::processEvents();
    ScreenshotDockGrab::grab(
        *shots, gui->breakpointDock(),
        [gui] {
            return ScreenshotDockGrab::wholeContentIn(gui->breakpointDock()->widget(), gui->breakpointView(),
                                                      ScreenshotDockGrab::anyWidth);
        },
        fileName);
}

} // namespace

void KyrScreenshots::addBreakpoint()
{
    KyrMainGUI *gui = kyrMainGUI();
    if (!gui)
        return;
    const std::unique_ptr<Program> program = std::make_unique<HelloCProgram>(512);
    const FakeProcesses processes(gui, *program, 5);
    const std::unique_ptr<AddBreakpointDialog> dialog =
        std::make_unique<AddBreakpointDialog>(0, gui->projectFilesIndex(), targetWidget());
    dialog->setFileAndLine(HelloCProgram::debugPath(), 133);
    // The grab narrows the dialog: the window system's report of the width
    // it opened at must be in before, or it would widen it again.
    showSettled(dialog.get());
    grabWidget(dialog.get(), QStringLiteral("kyr_add_breakpoint_dialog.png"), true, QRect(), true);
}

void KyrScreenshots::attachDialog()
{
    const QString fileName = QStringLiteral("kyr_attach_dialog.png");
    const TemporaryNodeList nodes;
    const std::unique_ptr<AttachDialog> dialog =
        std::make_unique<AttachDialog>(targetWidget(), nullptr, false, Qt::WindowFlags());
    dialog->show();
    ScreenshotWait::scanAndShowProcesses(dialog.get(), fileName);
    grabWidget(dialog.get(), fileName, false, QRect(), true);
}

void KyrScreenshots::breakpointsTable()
{
    const std::unique_ptr<Program> program = std::make_unique<HelloCProgram>(512);
    grabBreakpointsTable(this, *program, kHelloCBreakpoints, QStringLiteral("kyr_breakpoints_tab.png"));
}

void KyrScreenshots::breakpointsTableFortran()
{
    const std::unique_ptr<Program> program = std::make_unique<HelloFProgram>();
    grabBreakpointsTable(this, *program, kHelloFBreakpoints, QStringLiteral("kyr_breakpoints_tab_fortran.png"));
}
