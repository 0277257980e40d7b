// The picture of the whole debugger window during a canned 512-process
// session: groups, the example source with two group lines highlighted,
// the stacks, the locals, current-line and evaluate views, the project
// files, and eight numbered markers for the documentation.

#include "common/errors/messagecontext.h"
#include "common/productversion.h"
#include "config/morvanetool.h"
#include "debugger/gui/kyrmaingui.h"
#include "debugger/gui/kyrscreenshots.h"
#include "debugger/gui/processes/kyrgroupdockwindow.h"
#include "debugger/gui/screenshots/screenshotdockgrab.h"
#include "debugger/gui/screenshots/screenshotguards.h"
#include "debugger/gui/screenshots/screenshotlinecolours.h"
#include "debugger/gui/screenshots/screenshotprograms.h"
#include "debugger/gui/variables/kyrcurrentlineview.h"
#include "debugger/gui/variables/kyrevaluateview.h"
#include "debugger/gui/variables/kyrlocalsview.h"
#include "debugger/gui/variables/variablemodel.h"
#include "editor/plainscrivelwidget.h"
#include "gui/codeeditorbasewidget.h"
#include "gui/featuredockwidget.h"
#include "gui/groupcolours.h"
#include "gui/projectfiles/projectfiles.h"
#include "gui/projectfiles/projectfilesindex.h"
#include "gui/sourceviews/kyrcodeeditor.h"
#include "protocol/replies/variablesresponse.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QDockWidget>
#include <QGuiApplication>
#include <QExplicitlySharedDataPointer>
#include <QFontMetrics>
#include <QHeaderView>
#include <QMainWindow>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QTabBar>

#include <algorithm>
#include <memory>

namespace {

const int mainWindowShotWidth = 800;

// Where the markers go on the 800-pixel-wide picture, in number order; one
// that would hide the titles of a tab bar goes beside its tabs instead, and
// one that would hide a value or a title beside it (mainWindowMarkerClear).
const QPoint mainWindowMarkers[] = {{360, 38}, {570, 100}, {570, 200}, {700, 370},
                                    {700, 510}, {90, 510},  {90, 370},  {90, 160}};

// The Current Line(s) values of process 1 on line 141 of the example.
QExplicitlySharedDataPointer<VariablesResponse> mainWindowCurrentLineValues()
{
    QExplicitlySharedDataPointer<VariablesResponse> values(new VariablesResponse);
    values->addVariable(QStringLiteral("message"), nullptr, QStringLiteral("\"Greetings from process 1!\""),
                        QString(), QString(), 0, 0, 15);
    values->addVariable(QStringLiteral("dest"), nullptr, QStringLiteral("0"), QString(), QString(), 0, 0, 15);
    values->addVariable(QStringLiteral("tag"), nullptr, QStringLiteral("50"), QString(), QString(), 0, 0, 15);
    return values;
}

// The main window's size for as long as the object lives.
class MainWindowSizeKept
{
    Q_DISABLE_COPY(MainWindowSizeKept)

public:
    explicit MainWindowSizeKept(QWidget *window) : m_window(window), m_size(window ? window->size() : QSize()) {}
    ~MainWindowSizeKept()
    {
        if (m_window)
            m_window->resize(m_size);
    }

private:
    QPointer<QWidget> m_window;
    QSize m_size;
};

// The length the tab bar under a dock tabbed with others needs for every
// title whole (the bar shows the docks' titles), or 0 when the dock has no
// such bar.
int mainWindowTabsLength(QMainWindow *window, QDockWidget *dock)
{
    if (window->tabifiedDockWidgets(dock).isEmpty())
        return 0;
    for (QTabBar *bar : window->findChildren<QTabBar *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!bar->isVisible())
            continue;
        for (int tab = 0; tab < bar->count(); ++tab) {
            if (bar->tabText(tab) == dock->windowTitle())
                return bar->sizeHint().width();
        }
    }
    return 0;
}

// What a dock beside the code view asks for: its size hint, or the width at
// which the view it holds shows its columns whole, where that is more (a
// variable view asks what any view asks, which cuts its values), or the
// width its tab bar needs for the titles of the docks tabbed with it.
int mainWindowSideDockWidth(QMainWindow *window, QDockWidget *dock)
{
    int width = qMax(dock->sizeHint().width(), mainWindowTabsLength(window, dock));
    QWidget *body = dock->widget();
    if (!body)
        return width;
    for (QAbstractItemView *view : body->findChildren<QAbstractItemView *>()) {
        if (!view->isVisibleTo(body) || qobject_cast<QHeaderView *>(view))
            continue;
        const int around = dock->width() - view->width();
        return qMax(width, ScreenshotDockGrab::neededWidth(view) + around);
    }
    return width;
}

// The docks left and right of the code view at the widths they ask for,
// wider or narrower than earlier scenes and the window's first, smaller
// size left them: the code view, the picture's main pane, takes the rest
// of the 1280 pixels. Docks under another dock's tab lie outside the
// window and have no say.
void fitMainWindowSideDocks(QMainWindow *window)
{
    if (!window)
        return;
    QList<QDockWidget *> docks;
    QList<int> widths;
    for (QDockWidget *dock : window->findChildren<QDockWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        const Qt::DockWidgetArea area = window->dockWidgetArea(dock);
        if (dock->isHidden() || dock->isFloating() || !window->rect().intersects(dock->geometry())
            || (area != Qt::LeftDockWidgetArea && area != Qt::RightDockWidgetArea))
            continue;
        docks << dock;
        widths << mainWindowSideDockWidth(window, dock);
    }
    if (!docks.isEmpty())
        window->resizeDocks(docks, widths, Qt::Horizontal);
}

// A tab bar the target shows and its tabs, in the picture's pixels.
struct MainWindowTabBar
{
    QRect bar;
    QList<QRect> tabs;
};

// The target's rectangle as the picture shows it: its point p is at
// (p + offset) * scale.
QRect mainWindowRectInPicture(const QRect &rect, const QPoint &offset, qreal scale)
{
    const QRect moved = rect.translated(offset);
    return QRect(QPoint(qRound(moved.left() * scale), qRound(moved.top() * scale)),
                 QPoint(qRound(moved.right() * scale), qRound(moved.bottom() * scale)));
}

// Where the target shows values and titles, in the picture's pixels: the
// contents of the rows its views show (a value's sparkline and text), the
// titles of their columns, and the titles of its docks.
QList<QRect> mainWindowTextsInPicture(QWidget *target, const QPoint &offset, qreal scale)
{
    QList<QRect> texts;
    const auto add = [&](const QWidget *widget, const QRect &rect) {
        if (!rect.isEmpty())
            texts << mainWindowRectInPicture(QRect(widget->mapTo(target, rect.topLeft()), rect.size()), offset, scale);
    };
    for (QAbstractItemView *view : target->findChildren<QAbstractItemView *>()) {
        if (!view->isVisibleTo(target) || !view->model() || qobject_cast<QHeaderView *>(view))
            continue;
        const QWidget *viewport = view->viewport();
        for (int y = 0; y < viewport->height();) {
            const QModelIndex row = view->indexAt(QPoint(0, y));
            if (!row.isValid())
                break;
            const QRect rowRect = view->visualRect(row);
            for (int column = 0; column < view->model()->columnCount(row.parent()); ++column) {
                const QModelIndex cell = row.sibling(row.row(), column);
                const QRect shown = view->visualRect(cell);
                add(viewport, QRect(shown.topLeft(), QSize(qMin(shown.width(), view->sizeHintForIndex(cell).width()),
                                                           shown.height())));
            }
            y = qMax(y + 1, rowRect.bottom() + 1);
        }
    }
    for (QHeaderView *header : target->findChildren<QHeaderView *>()) {
        if (!header->isVisibleTo(target) || header->orientation() != Qt::Horizontal || !header->model())
            continue;
        const QFontMetrics metrics(header->font());
        const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
        for (int section = 0; section < header->count(); ++section) {
            if (header->isSectionHidden(section))
                continue;
            const QString title = header->model()->headerData(section, Qt::Horizontal).toString();
            add(header, QRect(header->sectionViewportPosition(section), 0,
                              qMin(header->sectionSize(section), metrics.horizontalAdvance(title) + 2 * margin),
                              header->height()));
        }
    }
    for (QDockWidget *dock : target->findChildren<QDockWidget *>()) {
        if (!dock->isVisibleTo(target) || dock->isFloating())
            continue;
        const QFontMetrics metrics(dock->font());
        add(dock, QRect(0, 0, metrics.horizontalAdvance(dock->windowTitle()) + 2 * metrics.averageCharWidth(),
                        metrics.height() + 4));
    }
    return texts;
}

// The target's point p is at (p + offset) * scale in the picture.
QList<MainWindowTabBar> mainWindowTabsInPicture(QWidget *target, const QPoint &offset, qreal scale)
{
    const auto inPicture = [&](const QRect &rect) { return mainWindowRectInPicture(rect, offset, scale); };
    QList<MainWindowTabBar> bars;
    for (QTabBar *bar : target->findChildren<QTabBar *>()) {
        if (!bar->isVisibleTo(target) || bar->count() == 0)
            continue;
        MainWindowTabBar shown{inPicture(QRect(bar->mapTo(target, QPoint(0, 0)), bar->size())), {}};
        for (int tab = 0; tab < bar->count(); ++tab)
            shown.tabs << inPicture(QRect(bar->mapTo(target, bar->tabRect(tab).topLeft()), bar->tabRect(tab).size()));
        bars << shown;
    }
    return bars;
}

// Where a marker of this radius goes: where it was placed, or, when its
// disc would hide the titles of a tab bar, just right of the bar's last
// tab where the bar has room for it there, else just above the bar.
QPoint mainWindowMarkerBesideTabs(const QPoint &placed, int radius, const QList<MainWindowTabBar> &bars)
{
    const QRect disc(placed - QPoint(radius, radius), QSize(2 * radius + 1, 2 * radius + 1));
    for (const MainWindowTabBar &shown : bars) {
        if (std::none_of(shown.tabs.cbegin(), shown.tabs.cend(),
                         [&disc](const QRect &tab) { return tab.intersects(disc); }))
            continue;
        int right = 0;
        for (const QRect &tab : shown.tabs)
            right = qMax(right, tab.right());
        const QPoint beside(right + radius + 4, shown.bar.center().y());
        if (beside.x() + radius <= shown.bar.right())
            return beside;
        return QPoint(placed.x(), shown.bar.top() - radius - 2);
    }
    return placed;
}

// Where a marker of this radius goes: beside the tabs where its place
// would hide their titles (mainWindowMarkerBesideTabs); then, where its
// disc would hide a value or a title there, the nearest place in steps of
// half its radius, right or left and else down or up, where it hides none
// of them nor a tab and lies on the picture.
QPoint mainWindowMarkerClear(const QPoint &placed, int radius, const QList<MainWindowTabBar> &bars,
                             const QList<QRect> &texts, const QRect &picture)
{
    QList<QRect> kept = texts;
    for (const MainWindowTabBar &bar : bars)
        kept += bar.tabs;
    const auto clear = [&](const QPoint &centre) {
        const QRect disc(centre - QPoint(radius, radius), QSize(2 * radius + 1, 2 * radius + 1));
        return picture.contains(disc)
               && std::none_of(kept.cbegin(), kept.cend(), [&disc](const QRect &text) { return text.intersects(disc); });
    };
    const QPoint beside = mainWindowMarkerBesideTabs(placed, radius, bars);
    if (beside != placed || clear(beside))
        return beside;
    const int step = qMax(1, radius / 2);
    for (const QPoint &direction : {QPoint(1, 0), QPoint(0, 1)}) {
        for (int steps = 1; steps <= 12; ++steps) {
            for (const int sign : {1, -1}) {
                const QPoint candidate = placed + direction * (sign * steps * step);
                if (clear(candidate))
                    return candidate;
            }
        }
    }
    return placed;
}

} // namespace

QColor screenshotBlendedLineColour(const QColor &groupColour)
{
    const int grey = 192;
    return QColor((2 * grey + groupColour.red()) / 3, (2 * grey + groupColour.green()) / 3,
                  (2 * grey + groupColour.blue()) / 3, 255);
}

void KyrScreenshots::mainWindow()
{
    KyrMainGUI *gui = kyrMainGUI();
    QWidget *target = targetWidget();
    if (!gui || !target)
        return;

    const std::unique_ptr<Program> program = std::make_unique<HelloCProgram>(512);
    const FakeProcesses processes(gui, *program, 3);
    const JobSourcesListed files(gui, {HelloCProgram::debugPath()});
    const HelloSourceShown source(gui);
    const CurrentProcessSet current(gui, 1);
    const ProcessThreadsLoaded threads(gui, *program, 1);
    const ParallelStackLoaded stacks(gui, *program);
    const SessionWidgetsEnabled widgets(gui);
    const LocalsValues locals(gui);

    // The Current Line(s) view, with its cross-process sparklines.
    const QExplicitlySharedDataPointer<VariablesResponse> lineValues = mainWindowCurrentLineValues();
    VariableModel *lineModel = gui->currentLineView() ? gui->currentLineView()->variableModel() : nullptr;
    SparklineStatistics::show(lineModel, lineValues);

    const EvaluateValues evaluated(gui);

    if (gui->localsView())
        gui->localsView()->hide();
    gui->hideWelcomePage();
    // The pane lists the example where the job built it, the path the code
    // viewer already shows it under: the jump goes to line 141 of that tab.
    if (ProjectFiles *pane = gui->projectFilesPane())
        emit pane->requestJumpTo(HelloCProgram::debugPath(), 141);

    if (auto *editor = qobject_cast<KyrCodeEditor *>(gui->currentCodeEditor())) {
        HelloSourceShown::showAsOwnFile(editor);
        while (editor->isBannerVisible())
            editor->dismissBanner();
        // The session's process positions must not repaint the two lines.
        editor->setLineHighlightingDisabled(true);
        const QColor group = groupColor(1);
        QMap<int, QColor> lines;
        lines.insert(141, group);
        lines.insert(148, screenshotBlendedLineColour(group));
        if (editor->textWidget())
            editor->textWidget()->setHighlightLines(lines);
    }

    if (ProjectFilesIndex *index = gui->projectFilesIndex()) {
        // A file the debugger reports beside the example: the index lists
        // it without reading it.
        index->addReportedFiles({QStringLiteral("/home/users/kyr/examples/hello")});
        ScreenshotGuards::rebuildIndexAndWait(index);
    }

    {
        const MainWindowSizeKept size(target);
        target->resize(1280, 960);
        target->setWindowTitle(QStringLiteral("%1 - %2 %3")
                                   .arg(MorvaneTool::currentProductName(), MessageContext::suiteName(),
                                        productVersion()));

        if (gui->localsDock())
            gui->localsDock()->raise();
        if (KyrGroupDockWindow *groups = gui->groupDockWindow())
            groups->autoResize();
        QCoreApplication::processEvents();
        QGuiApplication::sync();
        if (gui->localsView())
            gui->localsView()->show();
        // With the Locals view shown again, which its dock's width follows.
        fitMainWindowSideDocks(gui->mainWindow());
        // The process controls recompute their state on a timer, as the
        // processes and the code viewer change; outside the pretend
        // session's steps that would turn them off, so whether the picture
        // shows them on would depend on when the timer fired. They take
        // the session's state now.
        if (KyrGroupDockWindow *groups = gui->groupDockWindow()) {
            const SessionActive active(gui);
            groups->realUpdate();
        }
        settle(target);
        if (isVerbose())
            qDebug("  %s", "kyr_main_window.png");

        const QPixmap grabbed = grabDrawn(target);
        QPixmap shot = annotate(grabbed, target->windowTitle());
        // The title bar lies above the window, a pixel's frame round both.
        const QPoint offset(1, shot.height() - grabbed.height() - 1);
        const qreal scale = qreal(mainWindowShotWidth) / shot.width();
        const QList<MainWindowTabBar> tabs = mainWindowTabsInPicture(target, offset, scale);
        const QList<QRect> texts = mainWindowTextsInPicture(target, offset, scale);
        shot = shot.scaledToWidth(mainWindowShotWidth, Qt::SmoothTransformation);
        {
            QPainter painter(&shot);
            painter.setFont(QFont(QStringLiteral("Sans"), 14, 75));
            // The markers' discs, as drawMarker draws them.
            const int radius = 2 * painter.fontMetrics().height() / 3;
            int number = 1;
            for (const QPoint &placed : mainWindowMarkers)
                drawMarker(&painter, mainWindowMarkerClear(placed, radius, tabs, texts, shot.rect()), number++);
        }
        shot.save(QStringLiteral("kyr_main_window.png"));

        if (gui->currentLineDock())
            gui->currentLineDock()->raise();
    }
    if (gui->evaluateView() && gui->evaluateView()->variableModel())
        gui->evaluateView()->variableModel()->clear();
    if (lineModel)
        lineModel->clear();
}
