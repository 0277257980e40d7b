// The scenes of three docks of the debugger's window: the Stacks tab,
// a two-dimensional array in the Current Line(s) view (C and Fortran), and
// the watchpoint table.

#include "debugger/gui/breakpoints/values/breakpoint.h"
#include "debugger/gui/breakpoints/values/breakpointmodel.h"
#include "debugger/gui/breakpoints/views/kyrbreakpointview.h"
#include "debugger/gui/kyrmaingui.h"
#include "debugger/gui/kyrscreenshots.h"
#include "debugger/gui/processes/kyrparallelstackview.h"
#include "debugger/gui/screenshots/screenshotdockgrab.h"
#include "debugger/gui/screenshots/screenshotguards.h"
#include "debugger/gui/screenshots/screenshotprograms.h"
#include "debugger/gui/stacks/stackargslistview.h"
#include "debugger/gui/variables/kyrcurrentlineview.h"
#include "debugger/gui/variables/variablemodel.h"
#include "gui/featuredockwidget.h"
#include "protocol/replies/variablesresponse.h"

#include <QCoreApplication>
#include <QExplicitlySharedDataPointer>
#include <QTreeWidgetItem>

#include <memory>
#include <stdexcept>

namespace {

// The Stacks tab's body width in its picture at the least, as the
// variable docks' pictures.
const int dockSceneStacksWidth = 343;

QWidget *dockSceneBody(QDockWidget *dock)
{
    return dock ? dock->widget() : nullptr;
}

QString dockSceneIndexName(int index)
{
    return QStringLiteral("[%1]").arg(index);
}

// A plain value (kind 15) with no type texts.
void dockSceneAppend(VariablesResponse *list, const QString &name, const VariablesResponse *children,
                     const QString &value)
{
    list->addVariable(name, children, value, QString(), QString(), 0, 0, 15);
}

// The top list holding `name`, whose rows from `first` hold cells from
// `first`, each reading (row index) x (cell index) counted from 1.
QExplicitlySharedDataPointer<VariablesResponse> dockSceneArray(const QString &name, int rows, int columns, int first)
{
    VariablesResponse rowList;
    for (int r = 0; r < rows; ++r) {
        VariablesResponse cells;
        for (int c = 0; c < columns; ++c)
            dockSceneAppend(&cells, dockSceneIndexName(first + c), nullptr, QString::number((r + 1) * (c + 1)));
        dockSceneAppend(&rowList, dockSceneIndexName(first + r), &cells, QString());
    }
    QExplicitlySharedDataPointer<VariablesResponse> top(new VariablesResponse);
    dockSceneAppend(top.data(), name, &rowList, QString());
    return top;
}

// The array scenes: the tree loaded into the Current Line(s) view, expanded,
// grabbed from its dock, and the view emptied again.
void dockSceneTwoDArray(KyrScreenshots *shots, const QString &name, int rows, int columns, int firstIndex,
                        const QString &fileName)
{
    KyrMainGUI *gui = shots->kyrMainGUI();
    if (!gui)
        return;
    FeatureDockWidget *dock = gui->currentLineDock();
    KyrCurrentLineView *view = gui->currentLineView();
    VariableModel *model = view ? view->variableModel() : nullptr;
    PlayingProxyWidget *playing = ScreenshotGuards::playingProxyOf(dock);
    const KyrScreenshots::WidgetEnabler dockOn(dock, true);
    if (playing)
        playing->sessionStartupComplete();
    const KyrScreenshots::WidgetEnabler viewOn(view, true);

    // What the view does on being switched on (a refresh of its empty
    // model) runs now, not over the canned values.
    QCoreApplication::processEvents();
    const QExplicitlySharedDataPointer<VariablesResponse> top = dockSceneArray(name, rows, columns, firstIndex);
    if (model) {
        KyrScreenshots::SparklineStatistics::show(model, top);
        view->expandAll();
    }
    if (dock && dock->parentWidget())
        dock->parentWidget()->resize(500, 400);
    // The dock at 500 x 400, the size the window was given for it, and
    // taller where the expanded array needs it: its last cell is the one
    // the documentation points at.
    QWidget *body = dockSceneBody(dock);
    ScreenshotDockGrab::grab(
        *shots, dock,
        [body, view] {
            const int title = body ? body->y() : 0;
            return ScreenshotDockGrab::wholeContentIn(body, view, 500).expandedTo(QSize(500, 400 - title));
        },
        fileName);
    if (model)
        model->clear();
    if (playing)
        playing->sessionTerminating();
}

} // namespace

// The Stacks tab of the window's lower dock area: the parallel stacks of
// the example job, 511 processes at hello.c:141 and rank 0 at line 148,
// each stack whole.
void KyrScreenshots::stackTab()
{
    KyrMainGUI *gui = kyrMainGUI();
    if (!gui)
        return;
    FeatureDockWidget *dock = gui->parallelStackViewDock();
    KyrParallelStackView *view = gui->parallelStackView();
    if (!dock || !view)
        throw std::runtime_error("the window has no Stacks tab");
    const std::unique_ptr<Program> program = std::make_unique<HelloCProgram>(512);
    const FakeProcesses processes(gui, *program, 5);
    const WidgetEnabler dockOn(dock, true);
    const WidgetEnabler viewOn(view, true);
    const ParallelStackLoaded stacks(gui, *program);
    dock->raise();
    view->expandAll();
    QWidget *body = dockSceneBody(dock);
    ScreenshotDockGrab::grab(
        *this, dock,
        [body, view] {
            return ScreenshotDockGrab::wholeContentIn(body, view, Screenshots::maximumWidth)
                .expandedTo(QSize(dockSceneStacksWidth, 0));
        },
        QStringLiteral("kyr_stacks_tab.png"));
}

void KyrScreenshots::twoDArrayC()
{
    dockSceneTwoDArray(this, QStringLiteral("array"), 5, 3, 0, QStringLiteral("kyr_2d_array_c.png"));
}

void KyrScreenshots::twoDArrayFortran()
{
    dockSceneTwoDArray(this, QStringLiteral("twodee"), 3, 5, 1, QStringLiteral("kyr_2d_array_fortran.png"));
}

void KyrScreenshots::watchpointsTable()
{
    KyrMainGUI *gui = kyrMainGUI();
    if (!gui)
        return;
    const std::unique_ptr<Program> program = std::make_unique<HelloCProgram>(512);
    const FakeProcesses processes(gui, *program, 5);
    FeatureDockWidget *dock = gui->watchpointDock();
    const WidgetEnabler dockOn(dock, true);
    const WidgetEnabler tableOn(gui->watchpointView(), true);
    BreakpointModel *points = BreakpointModel::instance();
    if (points) {
        points->insertBreakpoint(
            Breakpoint::createWatchpoint(2, QStringLiteral("beingWatched"), QStringLiteral("All"), QString(), 0, true),
            false);
    }
    if (dock)
        dock->raise();
    // Every column and the watchpoint's row, with no scroll bar over them,
    // as the breakpoint tables are grabbed.
    QCoreApplication::processEvents();
    ScreenshotDockGrab::grab(
        *this, dock,
        [dock, gui] {
            return ScreenshotDockGrab::wholeContentIn(dockSceneBody(dock), gui->watchpointView(),
                                                      Screenshots::maximumWidth);
        },
        QStringLiteral("kyr_watchpoints_view.png"));
    if (points)
        points->clear(true, true, 3);
    if (FeatureDockWidget *stacks = gui->parallelStackViewDock())
        stacks->raise();
}
