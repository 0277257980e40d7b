/*
 * Shows the breakpoints of one kind, chosen by the type given to the constructor, as rows of a
 * table that follows the model's added, changed and removed signals. Each row carries its
 * breakpoint's id in a hidden cell, and every handler goes from row to id to breakpoint, because
 * sorting moves the rows about. Data comes in through update(), which rebuilds all the cells of a
 * row, and user edits go out through changed(), which calls the breakpoint's setters. The
 * m_updating flag keeps the two apart, so filling cells is not taken for an edit. Column widths
 * follow the contents until the user sizes a column by hand, and m_autoSize, m_adjustingColumns
 * and m_headerPressed together tell the two cases apart.
 */
#include "debugger/gui/breakpoints/views/kyrbreakpointview.h"

#include "config/morvanetool.h"
#include "debugger/gui/breakpoints/values/breakpoint.h"
#include "debugger/gui/control/pausequery.h"
#include "debugger/gui/kyrmaingui.h"
#include "debugger/gui/nomenclature/nomenclature.h"
#include "debugger/gui/variables/variabledrag.h"
#include "debugger/model/vprocess.h"
#include "debugger/model/vprocessgroup.h"
#include "gui/mainwindow.h"
#include "gui/offlinesupport.h"
#include "gui/projectfiles/projectfilesindex.h"
#include "libs/util-gui/filedialog.h"
#include "libs/util/pathstring.h"
#include "libs/util/savefile.h"

#include <QContextMenuEvent>
#include <QDockWidget>
#include <QDragEnterEvent>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QSet>

namespace {

// Centred, sorted by the integer value of its text.
class CentredNumberItem : public QTableWidgetItem
{
public:
    CentredNumberItem(const QString &text, bool editable) : QTableWidgetItem(text)
    {
        setTextAlignment(Qt::AlignCenter);
        if (!editable)
            setFlags(flags() & ~Qt::ItemIsEditable);
    }
    bool operator<(const QTableWidgetItem &other) const override { return text().toInt() < other.text().toInt(); }
};

class UneditableItem : public QTableWidgetItem
{
public:
    explicit UneditableItem(const QString &text) : QTableWidgetItem(text) { setFlags(flags() & ~Qt::ItemIsEditable); }
};

// The link from a row to its breakpoint.
class HiddenBreakpointIdItem : public QTableWidgetItem
{
public:
    // Sorting moves this cell along with the rest of its row, so the id stays with the right
    // breakpoint whatever the row number becomes.
    explicit HiddenBreakpointIdItem(int id) : m_id(id) { setFlags(flags() & ~Qt::ItemIsEditable); }
    int id() const { return m_id; }

private:
    int m_id = -1;
};

// Zero stands for "no line" in the line columns and is shown as an empty cell; jumpToBreakpoint()
// reads that cell back as 0.
QString numberOrEmpty(int value)
{
    return value == 0 ? QString() : QString::number(value);
}

// The local file of a breakpoint's file, else its cleaned name.
QString fullPath(const QString &fileName)
{
    const KyrMainGUI *gui = KyrMainGUI::instance();
    ProjectFilesIndex *index = gui ? gui->projectFilesIndex() : nullptr;
    // Without a main window or an index the name comes back as it was given.
    return index ? index->localPathOrDebugPath(fileName, true) : fileName;
}

// Whether the session's running processes may be paused first (asked only
// when some run). On consent the change waits until they have stopped: a
// breakpoint sent to a process still running is refused.
bool confirmPauseAll(QWidget *parent, const QString &title, const QString &text)
{
    KyrMainGUI *gui = KyrMainGUI::instance();
    if (!gui)
        return true;
    // Taken before the question, since processes may stop by themselves while the dialog is open.
    const ProcessSet running = VProcess::runningProcesses();
    if (gui->confirmPauseAll(title, text) != QMessageBox::Yes)
        return false;
    PauseQuery query(parent);
    // Waits only for processes that ran before the question and still run now. If 1, 2 and 3 were
    // running and 2 stopped in the meantime, the wait is for 1 and 3. The result of the wait is
    // the answer, so a caller goes on only when it succeeded.
    return query.waitForStopOf(running.intersected(VProcess::runningProcesses()));
}

} // namespace

// The parent may be null; if there is one, it takes the table's title and has its context menu
// events handled by this view. The model may be null too, and then the table gets no rows from it.
KyrBreakpointView::KyrBreakpointView(BreakpointModel *model, int type, QWidget *parent)
    : QTableWidget(parent), m_model(model), m_type(type)
{
    // These words go into the titles, tool tips, menu entries and messages, so the rest of the
    // code needs no case of its own for the wording. A type not listed here reads as a plain
    // breakpoint.
    switch (type) {
    case SimpleBreakpoint::WatchpointType:
        m_singular = tr("Watchpoint"), m_plural = tr("Watchpoints");
        m_singularLower = tr("watchpoint"), m_pluralLower = tr("watchpoints");
        break;
    case SimpleBreakpoint::TracepointType:
        m_singular = tr("Tracepoint"), m_plural = tr("Tracepoints");
        m_singularLower = tr("tracepoint"), m_pluralLower = tr("tracepoints");
        break;
    default:
        m_singular = tr("Breakpoint"), m_plural = tr("Breakpoints");
        m_singularLower = tr("breakpoint"), m_pluralLower = tr("breakpoints");
        break;
    }
    if (parent)
        parent->setWindowTitle(m_plural);

    const bool watch = type == SimpleBreakpoint::WatchpointType;
    // Each kind of table has the full set of columns and hides those that do not apply to it.
    // Column numbers therefore mean the same in all of them, and update() can fill every cell
    // without asking which are shown.
    setColumnCount(ColumnCount);
    setHorizontalHeaderLabels({QString(), tr("Processes"), tr("Threads"), tr("File"), tr("Line"), tr("Actual Line"),
                               tr("Variables"), watch ? tr("Scope") : tr("Function"),
                               watch ? tr("Expression") : tr("Condition"), tr("Trigger On"), tr("Start After"),
                               tr("Trigger Every"), tr("Stop After"), tr("Full path"), tr("BPID"),
                               tr("Implemented in")});
    // Sets the column and order that setSortingEnabled(true) sorts by further down, until the user
    // clicks another header.
    sortByColumn(EnabledColumn, Qt::AscendingOrder);
    horizontalHeader()->setStretchLastSection(true);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    verticalHeader()->hide();
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    // An editor opens only in cells that keep the editable flag: the condition or expression and
    // the three count columns. The other cells are made without it in update().
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked
                    | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    m_adjustingColumns = true;
    setColumnWidth(EnabledColumn, 20);
    setColumnWidth(FileColumn, 70);
    setColumnWidth(LineColumn, 40);
    setColumnWidth(ActualLineColumn, 40);
    setColumnWidth(FullPathColumn, 70);
    // The id column is hidden in every table but must stay filled, as idAt() reads it to find a
    // row's breakpoint.
    QList<int> hidden{IdColumn};
    if (watch)
        hidden << FileColumn << LineColumn << FullPathColumn << ThreadsColumn << StartAfterColumn
               << TriggerEveryColumn << StopAfterColumn << VariablesColumn << ActualLineColumn;
    else
        hidden << TriggerOnColumn << ImplementationColumn;
    if (type == SimpleBreakpoint::BreakpointType)
        hidden << VariablesColumn << ActualLineColumn;
    for (int column : hidden)
        setColumnHidden(column, true);
    m_adjustingColumns = false;

    m_menu = new QMenu(this);
    connect(this, &QTableWidget::cellChanged, this, &KyrBreakpointView::changed);
    connect(this, &QTableWidget::cellDoubleClicked, this, &KyrBreakpointView::jumpToBreakpoint);
    if (parent)
        parent->installEventFilter(this);
    setSortingEnabled(true);

    connect(Nomenclature::instance(), &Nomenclature::changed, this, &KyrBreakpointView::nomenclatureChanged);
    // Called once by hand to replace the two plain headings set above with the current terms;
    // later calls come from the signal.
    nomenclatureChanged();
    morph();
    viewport()->setAcceptDrops(true);
    if (m_model) {
        connect(m_model, &BreakpointModel::breakpointAdded, this, &KyrBreakpointView::breakpointAdded);
        connect(m_model, &BreakpointModel::breakpointRemoved, this, &KyrBreakpointView::breakpointRemoved);
        connect(m_model, &BreakpointModel::breakpointChanged, this, &KyrBreakpointView::breakpointChanged);
    }
    // Connected after the widths above have been set, so those first sizes never reach
    // columnResized().
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, &KyrBreakpointView::columnResized);
    // The filter sees presses on the header before the header does, which is how columnResized()
    // can know that a resize comes from the mouse.
    horizontalHeader()->viewport()->installEventFilter(this);
}

KyrBreakpointView::~KyrBreakpointView() = default;

QString KyrBreakpointView::watchpointTypeText(int type)
{
    switch (type) {
    case 0:
        return tr("read only");
    case 1:
        return tr("write only");
    case 2:
        return tr("read and write");
    default:
        return QString();
    }
}

// --- Rows ----------------------------------------------------------------------------

int KyrBreakpointView::idAt(int row) const
{
    // A row just inserted has no id cell yet, and item() gives null for a row out of range; both
    // end as -1.
    const auto *cell = dynamic_cast<const HiddenBreakpointIdItem *>(item(row, IdColumn));
    return cell ? cell->id() : -1;
}

// Looks the breakpoint up by id on each call instead of keeping a pointer in the row. Null means
// no model, no id cell or an id the model does not find, so callers test the result.
Breakpoint *KyrBreakpointView::breakpointAt(int row) const
{
    const int id = idAt(row);
    return m_model && id >= 0 ? m_model->breakpointById(id) : nullptr;
}

// Searches from the top each time, since any sort may have changed the row numbers. Gives -1 when
// no row holds the id.
int KyrBreakpointView::rowOfId(int id) const
{
    for (int row = 0; row < rowCount(); ++row) {
        if (idAt(row) == id)
            return row;
    }
    return -1;
}

int KyrBreakpointView::rowOf(const Breakpoint *breakpoint) const
{
    return breakpoint ? rowOfId(breakpoint->id()) : -1;
}

// The selection lists one index for each selected cell, so the rows are gathered in a set first
// and then sorted from top to bottom. The result holds breakpoints, not rows, and stays usable
// when a caller's changes move or remove rows.
QList<Breakpoint *> KyrBreakpointView::selectedBreakpoints() const
{
    QList<Breakpoint *> selected;
    QSet<int> rows;
    for (const QModelIndex &index : selectionModel()->selectedIndexes())
        rows.insert(index.row());
    QList<int> ordered = rows.values();
    std::sort(ordered.begin(), ordered.end());
    for (int row : ordered) {
        Breakpoint *breakpoint = breakpointAt(row);
        if (breakpoint && !selected.contains(breakpoint))
            selected << breakpoint;
    }
    return selected;
}

// Adds a row for a breakpoint of whatever type the model reports; updateRowVisibility() then hides
// it if it is not of this table's kind. So rowCount() may be larger than the number of rows the
// user sees.
void KyrBreakpointView::breakpointAdded(Breakpoint *breakpoint)
{
    const int row = rowCount();
    insertRow(row);
    // The row number has to be passed here, because the new row has no id cell by which update()
    // could find it.
    update(breakpoint, row);
    updateActualLineColumn();
}

void KyrBreakpointView::breakpointChanged(Breakpoint *breakpoint)
{
    update(breakpoint, -1);
    updateActualLineColumn();
}

void KyrBreakpointView::refreshBreakpoint(Breakpoint *breakpoint)
{
    breakpointChanged(breakpoint);
}

// The row is found through the breakpoint's id, so the object must still be alive when the model
// sends this signal.
void KyrBreakpointView::breakpointRemoved(Breakpoint *breakpoint)
{
    const int row = rowOf(breakpoint);
    if (row >= 0)
        removeRow(row);
    updateActualLineColumn();
}

// Either argument may be left out: a null breakpoint is looked up from the row, and a row of -1
// from the breakpoint. If one of them still cannot be found, nothing changes.
void KyrBreakpointView::update(Breakpoint *breakpoint, int row)
{
    // Every setItem() below makes the table emit cellChanged, and changed() would send the values
    // straight back to the breakpoint as if the user had typed them.
    m_updating = true;
    if (!breakpoint)
        breakpoint = breakpointAt(row);
    if (row < 0)
        row = rowOf(breakpoint);
    if (!breakpoint || row < 0) {
        // The flag must be cleared on this way out as well, or changed() would ignore all later
        // edits.
        m_updating = false;
        return;
    }
    // With sorting on, setting a cell in the sorted column would move the row at once, and the
    // remaining cells would land in some other breakpoint's row.
    setSortingEnabled(false);
    const QString kind = m_singularLower;
    const bool watch = m_type == SimpleBreakpoint::WatchpointType;
    // The table takes ownership of the cell and deletes the one it replaces. The tip for watched
    // expressions has no %1, and calling arg() on it would print a warning, hence the test.
    auto put = [&](int column, QTableWidgetItem *cell, const QString &tip) {
        if (!tip.isEmpty())
            cell->setToolTip(tip.contains(QLatin1String("%1")) ? tip.arg(kind) : tip);
        setItem(row, column, cell);
    };
    auto *check = new QTableWidgetItem;
    check->setFlags((check->flags() | Qt::ItemIsUserCheckable) & ~Qt::ItemIsEditable);
    check->setCheckState(breakpoint->isEnabled() ? Qt::Checked : Qt::Unchecked);
    put(EnabledColumn, check, tr("Click to enable/disable this %1."));
    put(IdColumn, new HiddenBreakpointIdItem(breakpoint->id()), QString());
    put(ProcessesColumn, new UneditableItem(breakpoint->processText()), tr("The process(es) affected by this %1."));
    put(ThreadsColumn, new UneditableItem(breakpoint->threadText()), tr("The threads affected by this %1."));
    put(FileColumn, new UneditableItem(PathString::fileNameOf(breakpoint->fileName())),
        tr("The file where this %1 has been set."));
    put(LineColumn, new CentredNumberItem(numberOrEmpty(breakpoint->line()), false),
        tr("The line on which this %1 was set."));
    put(ActualLineColumn, new CentredNumberItem(numberOrEmpty(breakpoint->actualLine()), false),
        tr("The line on which this %1 will actually be hit."));
    put(VariablesColumn, new UneditableItem(breakpoint->variables().join(QLatin1String(", "))),
        tr("Variables featuring in this %1."));
    put(FunctionColumn, new UneditableItem(breakpoint->function()),
        watch ? tr("The scope in which this %1 has been set.") : tr("The function in which this %1 has been set."));
    put(ConditionColumn, new QTableWidgetItem(breakpoint->expressionText()),
        watch ? tr("Expression to watch. Double click to change.")
              : tr("Condition on which this %1 will trigger. Double click to change."));
    put(TriggerOnColumn, new UneditableItem(watchpointTypeText(breakpoint->watchpointType())),
        tr("Use of the expression which triggers this %1."));
    put(StartAfterColumn, new CentredNumberItem(QString::number(breakpoint->startAfter()), true),
        tr("Number of times this %1 will be passed before reporting for the first time."));
    put(TriggerEveryColumn, new CentredNumberItem(QString::number(breakpoint->triggerEvery()), true),
        tr("The frequency with which this %1 will report after it has reported for the first time."));
    // A limit of 0 means no limit and is shown as the m_forever text; changed() turns that text
    // back into 0.
    put(StopAfterColumn,
        new CentredNumberItem(breakpoint->stopAfter() == 0 ? m_forever : QString::number(breakpoint->stopAfter()),
                              true),
        tr("The number of times this %1 will be passed before it stops reporting."));
    put(FullPathColumn, new UneditableItem(fullPath(breakpoint->fileName())),
        tr("The full path to the file where this %1 has been set."));
    put(ImplementationColumn, new UneditableItem(breakpoint->isHardware() ? tr("hardware") : tr("software")),
        tr("Implementation of this %1."));
    // Must come before sorting is switched on again, while the row number still belongs to this
    // breakpoint.
    updateRowVisibility(breakpoint, row);
    // Sorts again at once by the header's current column, so from here on the row number may point
    // to another breakpoint.
    setSortingEnabled(true);

    // An empty m_autoSize means that no row has been filled yet. The first one sizes all the
    // columns and marks each as following its contents (1); columnResized() later sets a column to
    // 0 when the user has sized it.
    if (m_autoSize.isEmpty()) {
        m_adjustingColumns = true;
        resizeColumnsToContents();
        // Must be filled before keepLastColumnWhole(), which reads the last column's entry.
        m_autoSize = QByteArray(ColumnCount, 1);
        keepLastColumnWhole();
        m_adjustingColumns = false;
    } else {
        fitColumnsToRows();
    }
    m_updating = false;
}

// The columns sized to their contents follow the rows shown: a hidden row
// counts for nothing, so a row shown again (the filter, "Show all") is
// measured then.
void KyrBreakpointView::fitColumnsToRows()
{
    if (m_autoSize.isEmpty())
        return;
    m_adjustingColumns = true;
    for (int column = 0; column < ColumnCount; ++column) {
        if (m_autoSize.at(column))
            resizeColumnToContents(column);
    }
    keepLastColumnWhole();
    m_adjustingColumns = false;
}

// Goes from right to left in the order on screen but returns the logical number, which is what
// m_autoSize and the resize calls take. Gives -1 if all columns are hidden.
int KyrBreakpointView::lastShownColumn() const
{
    const QHeaderView *header = horizontalHeader();
    for (int visual = header->count() - 1; visual >= 0; --visual) {
        const int column = header->logicalIndex(visual);
        if (!header->isSectionHidden(column))
            return column;
    }
    return -1;
}

// The header stretches the last shown column over the room the others
// leave, but where they leave less than its text needs it falls back to
// the width the column had when it became the last one (the narrow width
// it is made with), whatever it was sized to since: a table narrower than
// its columns then cut the full path instead of scrolling. The header is
// told the contents' width as that column's own.
void KyrBreakpointView::keepLastColumnWhole()
{
    const int last = lastShownColumn();
    // A last column that the user has sized keeps the user's width.
    if (last < 0 || !m_autoSize.at(last))
        return;
    QHeaderView *header = horizontalHeader();
    // The width has to be set between these two calls: while stretching is on, the header itself
    // decides how wide the last column is.
    header->setStretchLastSection(false);
    resizeColumnToContents(last);
    header->setStretchLastSection(true);
}

void KyrBreakpointView::columnResized(int index, int, int)
{
    // Only the user's drag or double click on the header sizes a column
    // for good; the header stretching its last column to the view's width,
    // or giving a column shown again its width back, does not.
    if (!m_adjustingColumns && m_headerPressed && !m_autoSize.isEmpty() && index >= 0
        && index < m_autoSize.size())
        m_autoSize[index] = 0;
}

// A row is shown if its breakpoint is of this table's type and either "Show All" is on or the
// breakpoint applies to the current focus. "Show All" lifts only the focus test, never the type
// test. A row whose breakpoint cannot be found is hidden.
void KyrBreakpointView::updateRowVisibility(Breakpoint *breakpoint, int row)
{
    if (!breakpoint)
        breakpoint = breakpointAt(row);
    if (row < 0)
        row = rowOf(breakpoint);
    if (row < 0)
        return;
    const bool shown = breakpoint && breakpoint->type() == m_type && (m_showAll || breakpoint->appliesToFocus());
    setRowHidden(row, !shown);
}

void KyrBreakpointView::updateActualLineColumn()
{
    if (m_type == SimpleBreakpoint::WatchpointType)
        return;
    bool differs = false;
    for (int row = 0; row < rowCount() && !differs; ++row) {
        const Breakpoint *breakpoint = breakpointAt(row);
        differs = breakpoint && breakpoint->line() != 0 && breakpoint->actualLine() != 0
            && breakpoint->line() != breakpoint->actualLine();
    }
    // Hiding or showing a section makes the header report a resize, which must not count as the
    // user's own.
    m_adjustingColumns = true;
    setColumnHidden(ActualLineColumn, !differs);
    m_adjustingColumns = false;
}

// The order matters: rows and the actual line column are shown or hidden first, so that the widths
// are then measured on what is really visible.
void KyrBreakpointView::filter()
{
    ++m_filterCount;
    for (int row = 0; row < rowCount(); ++row)
        updateRowVisibility(nullptr, row);
    updateActualLineColumn();
    fitColumnsToRows();
}

void KyrBreakpointView::toggleShowAll()
{
    m_showAll = !m_showAll;
    filter();
}

void KyrBreakpointView::morphMultiProcess(bool multiProcess)
{
    setColumnHidden(ProcessesColumn, !multiProcess);
}

// The mode itself is not needed here, since appliesToFocus() is asked again for each row.
void KyrBreakpointView::morphFocusMode(int)
{
    filter();
}

// --- In-place edits --------------------------------------------------------------------

void KyrBreakpointView::nomenclatureChanged()
{
    setHorizontalHeaderItem(ProcessesColumn, new QTableWidgetItem(Nomenclature::processesTerm(true, true, false, true)));
    setHorizontalHeaderItem(ThreadsColumn, new QTableWidgetItem(Nomenclature::threadsTerm(true, true, false, true)));
    // The scope cells name processes and threads in the same words.
    const bool sorting = isSortingEnabled();
    // With sorting on, a changed text in the sorted column would move its row during the loop, so
    // that some rows would be visited twice and others not at all.
    setSortingEnabled(false);
    m_updating = true;
    for (int row = 0; row < rowCount(); ++row) {
        const Breakpoint *breakpoint = breakpointAt(row);
        if (!breakpoint)
            continue;
        if (QTableWidgetItem *cell = item(row, ProcessesColumn))
            cell->setText(breakpoint->processText());
        if (QTableWidgetItem *cell = item(row, ThreadsColumn))
            cell->setText(breakpoint->threadText());
    }
    m_updating = false;
    setSortingEnabled(sorting);
}

// Runs for each cell change but acts only on the user's. A valid value goes to the breakpoint; a
// count that is refused makes update() rebuild the row, which puts the stored value back in the
// cell.
void KyrBreakpointView::changed(int row, int column)
{
    if (m_updating)
        return;
    Breakpoint *breakpoint = breakpointAt(row);
    if (!breakpoint)
        return;
    const QString text = item(row, column) ? item(row, column)->text() : QString();
    bool ok = false;
    int value = text.toInt(&ok);
    switch (column) {
    // Ticking the box arrives here as a cell change like any other, with the new state already in
    // the cell.
    case EnabledColumn:
        breakpoint->setEnabled(item(row, column)->checkState() == Qt::Checked);
        return;
    case ConditionColumn:
        breakpoint->setCondition(text);
        return;
    // Zero is allowed here, while "-1", "abc" or an empty cell is refused. The setter takes all
    // three limits together, so the other two are passed on as they are.
    case StartAfterColumn:
        if (ok && value >= 0)
            breakpoint->setHitCountLimits(value, breakpoint->triggerEvery(), breakpoint->stopAfter());
        else
            update(breakpoint, row);
        return;
    // Has to be at least 1, unlike the other two counts, which accept 0.
    case TriggerEveryColumn:
        if (ok && value > 0)
            breakpoint->setHitCountLimits(breakpoint->startAfter(), value, breakpoint->stopAfter());
        else
            update(breakpoint, row);
        return;
    case StopAfterColumn:
        // The opposite of what update() shows for a limit of 0, in upper or lower case. A typed 0
        // has the same effect, and the cell shows the word again once the row is updated.
        if (text.toLower() == m_forever.toLower()) {
            value = 0;
            ok = true;
        }
        if (ok && value >= 0)
            breakpoint->setHitCountLimits(breakpoint->startAfter(), breakpoint->triggerEvery(), value);
        else
            update(breakpoint, row);
        return;
    default:
        return;
    }
}

// Serves both the double click and the menu entry, and works on the current row. It takes the path
// and line from the cells, not from the breakpoint.
void KyrBreakpointView::jumpToBreakpoint()
{
    const int row = currentRow();
    if (row < 0 || row >= rowCount())
        return;
    QString path = item(row, FullPathColumn) ? item(row, FullPathColumn)->text() : QString();
    // Back to the name the debugger knows the file by, when the index
    // recorded one for the local file shown.
    const KyrMainGUI *gui = KyrMainGUI::instance();
    ProjectFilesIndex *index = gui ? gui->projectFilesIndex() : nullptr;
    const QString debugPath = index ? index->debugPathForLocalPath(path) : QString();
    if (!debugPath.isEmpty())
        path = debugPath;
    const int line = item(row, LineColumn) ? item(row, LineColumn)->text().toInt() : 0;
    emit jumpTo(path, line);
}

// --- Mouse, keys, menu ---------------------------------------------------------------------

bool KyrBreakpointView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == horizontalHeader()->viewport()) {
        // A double click arrives as press, release, double click, release. The first release has
        // cleared the flag, so the double click must set it again before the header fits the
        // column to its contents.
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
            m_headerPressed = true;
        else if (event->type() == QEvent::MouseButtonRelease)
            m_headerPressed = false;
        // The event is only watched, not consumed, so sorting and dragging on the header work as
        // usual.
        return QTableWidget::eventFilter(watched, event);
    }
    // A right click on the parent, beside the table, opens the table's menu too; returning true
    // keeps the parent from handling the event as well.
    if (watched == parent() && event->type() == QEvent::ContextMenu) {
        contextMenuEvent(static_cast<QContextMenuEvent *>(event));
        return true;
    }
    return QTableWidget::eventFilter(watched, event);
}

void KyrBreakpointView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // A double click where there is no cell offers to add a breakpoint of this table's kind.
    if (!itemAt(event->pos())) {
        if (KyrMainGUI *gui = KyrMainGUI::instance())
            gui->showAddBreakpointDialog(m_type);
        return;
    }
    QTableWidget::mouseDoubleClickEvent(event);
}

void KyrBreakpointView::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Delete)) {
        deleteSelectedBreakpoints();
        return;
    }
    QTableWidget::keyPressEvent(event);
}

// Expressions dragged from the variable views: a watchpoint table watches
// them; the other tables take one as a row's condition, and a tracepoint
// table also adds one to a row's variables.
bool KyrBreakpointView::takesDropAt(const QPoint &position) const
{
    if (m_type == SimpleBreakpoint::WatchpointType)
        return true;
    const int row = rowAt(position.y());
    // dropEvent() relies on this test and uses the row's breakpoint without checking it for null.
    if (row < 0 || !breakpointAt(row))
        return false;
    const int column = columnAt(position.x());
    return column == ConditionColumn
        || (column == VariablesColumn && m_type == SimpleBreakpoint::TracepointType);
}

// Accepts by content alone, wherever the pointer comes in. Qt sends no move events after a refused
// enter, so the test of the position is left to dragMoveEvent().
void KyrBreakpointView::dragEnterEvent(QDragEnterEvent *event)
{
    if (VariableDrag::canDecode(event))
        event->acceptProposedAction();
    else
        event->ignore();
}

void KyrBreakpointView::dragMoveEvent(QDragMoveEvent *event)
{
    if (VariableDrag::canDecode(event) && takesDropAt(event->pos()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void KyrBreakpointView::dropEvent(QDropEvent *event)
{
    QString expression;
    if (!VariableDrag::decode(event, expression) || !takesDropAt(event->pos()))
        return;
    event->acceptProposedAction();
    if (m_type == SimpleBreakpoint::WatchpointType) {
        if (KyrMainGUI *gui = KyrMainGUI::instance())
            gui->addWatchpoint(expression, 1);
        return;
    }
    Breakpoint *breakpoint = breakpointAt(rowAt(event->pos().y()));
    // In the other case the column can only be the variables of a tracepoint table, as
    // takesDropAt() lets no other through.
    if (columnAt(event->pos().x()) == ConditionColumn)
        breakpoint->setCondition(expression);
    else
        breakpoint->setVariables(breakpoint->variables() << expression);
}

// Builds the menu anew for each click, because its entries depend on the row under the mouse, the
// selection and the focus. The row is -1 for a click below the rows. The view owns the menu, and
// the actions last only until the next call clears them.
QMenu *KyrBreakpointView::buildContextMenu(int row)
{
    m_menu->clear();
    KyrMainGUI *gui = KyrMainGUI::instance();
    Breakpoint *under = row >= 0 ? breakpointAt(row) : nullptr;
    // Counts rows, not cells: one selected row gives an index for each of its columns but must
    // count as 1 for the entries that need a single breakpoint.
    QSet<int> rows;
    for (const QModelIndex &index : selectionModel()->selectedIndexes())
        rows.insert(index.row());
    const int selected = rows.size();
    const bool watch = m_type == SimpleBreakpoint::WatchpointType;

    QAction *add = m_menu->addAction(tr("&Add %1...").arg(m_singular));
    if (gui) {
        if (watch)
            connect(add, &QAction::triggered, gui, &KyrMainGUI::showAddWatchpointDialog);
        else if (m_type == SimpleBreakpoint::TracepointType)
            connect(add, &QAction::triggered, gui, &KyrMainGUI::showAddTracepointDialog);
        else
            connect(add, &QAction::triggered, gui, [gui] { gui->showAddBreakpointDialog(0); });
    }
    if (!watch)
        m_menu->addAction(tr("&Jump to"), this, &KyrBreakpointView::jumpToBreakpoint)->setEnabled(selected == 1);
    QAction *edit = m_menu->addAction(tr("&Edit..."));
    edit->setEnabled(false);
    if (gui)
        connect(edit, &QAction::triggered, gui, qOverload<bool>(&KyrMainGUI::editBreakpoint));
    QAction *enable = m_menu->addAction(tr("Enable"), this, &KyrBreakpointView::enableSelectedBreakpoints);
    QAction *disable = m_menu->addAction(tr("Disable"), this, &KyrBreakpointView::disableSelectedBreakpoints);
    QAction *pin = nullptr;
    if (watch && under) {
        // The action keeps the id and not the pointer, since the breakpoint may be gone by the
        // time the entry is chosen; pinToAddress() looks it up again.
        const int id = under->id();
        pin = m_menu->addAction(tr("&Pin to this address"), this, [this, id] { pinToAddress(id); });
        pin->setEnabled(false);
    }
    m_menu->addSeparator();
    QAction *remove = m_menu->addAction(tr("&Delete"), this, &KyrBreakpointView::deleteSelectedBreakpoints);
    // Despite its label this removes only the rows now shown, through deleteVisible(), and not
    // through deleteAll().
    QAction *removeAll = m_menu->addAction(tr("Delete All"), this, &KyrBreakpointView::deleteVisible);
    m_menu->addSeparator();
    QAction *showAll = m_menu->addAction(tr("&Show All"), this, &KyrBreakpointView::toggleShowAll);
    showAll->setCheckable(true);
    showAll->setChecked(m_showAll);
    if (under && selected == 1) {
        // The id travels in the action's data, as the triggered signal itself carries only a bool.
        edit->setData(under->id());
        edit->setEnabled(true);
        if (pin)
            pin->setEnabled(true);
        // Offers to widen the breakpoint only where that changes something: in mode 1 from a
        // thread to its process, in mode 0 to the group if it has none yet. applyToCurrent() tests
        // the same two modes and has to be kept in step.
        const int focus = Morphable::focusMode();
        if (focus == 1 && under->isThreadScoped())
            m_menu->addAction(tr("Apply to the whole %1").arg(Nomenclature::processesTerm(false, false, false, true)),
                              this, &KyrBreakpointView::applyToCurrent);
        else if (focus == 0 && !under->hasGroup())
            m_menu->addAction(tr("Apply to the whole group"), this, &KyrBreakpointView::applyToCurrent);
    }
    m_menu->addSeparator();
    m_menu->addAction(tr("&Load %1...").arg(m_plural), this, &KyrBreakpointView::loadBreakpoints);
    QAction *save = m_menu->addAction(tr("Sa&ve %1...").arg(m_plural), this, &KyrBreakpointView::saveBreakpoints);
    // These three work on the selection, which may still exist after a click outside the rows, so
    // they are switched off there.
    if (row < 0) {
        remove->setEnabled(false);
        enable->setEnabled(false);
        disable->setEnabled(false);
    }
    bool anyShown = false;
    for (int r = 0; r < rowCount() && !anyShown; ++r)
        anyShown = !isRowHidden(r);
    if (!anyShown) {
        removeAll->setEnabled(false);
        save->setEnabled(false);
    }
    return m_menu;
}

void KyrBreakpointView::contextMenuEvent(QContextMenuEvent *event)
{
    const int row = rowAt(viewport()->mapFrom(this, event->pos()).y());
    // popup() returns at once while the menu stays open, which works because the menu is a member
    // of the view and not a local object.
    buildContextMenu(row)->popup(event->globalPos());
}

// --- Actions ---------------------------------------------------------------------------

void KyrBreakpointView::deleteSelectedBreakpoints()
{
    if (!m_model)
        return;
    // The list is complete before the first removal, so rows that disappear during the loop do not
    // upset it.
    for (Breakpoint *breakpoint : selectedBreakpoints())
        m_model->removeBreakpoint(breakpoint, true, true);
}

void KyrBreakpointView::enableSelectedBreakpoints()
{
    for (Breakpoint *breakpoint : selectedBreakpoints())
        breakpoint->setEnabled(true);
}

void KyrBreakpointView::disableSelectedBreakpoints()
{
    for (Breakpoint *breakpoint : selectedBreakpoints())
        breakpoint->setEnabled(false);
}

// Reads the focus mode again when the entry is chosen and acts on the current row. In mode 1
// nothing happens if the group has no current process.
void KyrBreakpointView::applyToCurrent()
{
    Breakpoint *breakpoint = breakpointAt(currentRow());
    VProcessGroup *group = VProcessGroup::current();
    if (!breakpoint || !group)
        return;
    const int focus = Morphable::focusMode();
    if (focus == 0)
        breakpoint->setGroup(group);
    else if (focus == 1 && group->currentProcess())
        breakpoint->setProcess(group->currentProcess());
}

void KyrBreakpointView::deleteAll()
{
    if (m_model)
        m_model->clear(true, true, 3);
}

// Removes the rows the user can see; those hidden by type or focus stay. The pause is settled
// first, then large deletions are confirmed, and a refusal at either point leaves everything as it
// was.
void KyrBreakpointView::deleteVisible()
{
    if (!m_model)
        return;
    if (!confirmPauseAll(this, tr("Delete Visible %1").arg(m_plural),
                         tr("To delete the these %1, %2 must pause all the processes currently playing. Is this ok?")
                             .arg(m_pluralLower, MorvaneTool::currentProductName())))
        return;
    int visible = 0;
    for (int row = 0; row < rowCount(); ++row)
        visible += isRowHidden(row) ? 0 : 1;
    // With 19 rows shown there is no second question, with 20 there is. Offline it is never asked.
    if (!OfflineSupport::isOffline() && visible >= 20) {
        const QMessageBox::StandardButton answer = QMessageBox::question(
            MainWindow::instance(), tr("Deleting %1 %2").arg(visible).arg(m_pluralLower),
            tr("%1 %2 will be deleted. This may take a long time and cannot be cancelled\nDo you want to continue?")
                .arg(visible)
                .arg(m_pluralLower),
            QMessageBox::Yes | QMessageBox::No);
        if (answer != QMessageBox::Yes)
            return;
    }
    // Goes from the bottom up, because taking a row out shifts the ones below it: removing row 5
    // leaves rows 0 to 4 in place for the rest of the loop.
    for (int row = rowCount() - 1; row >= 0; --row) {
        if (isRowHidden(row))
            continue;
        if (Breakpoint *breakpoint = breakpointAt(row))
            m_model->removeBreakpoint(breakpoint, true, true);
    }
}

// Selects and scrolls to the breakpoint's row, then brings up the nearest dock around the table,
// which may be closed or behind another tab. Does nothing if the breakpoint has no row.
void KyrBreakpointView::ensureVisible(Breakpoint *breakpoint)
{
    const int row = rowOf(breakpoint);
    if (row < 0)
        return;
    setCurrentCell(row, EnabledColumn);
    scrollToItem(item(row, EnabledColumn));
    for (QWidget *up = parentWidget(); up; up = up->parentWidget()) {
        if (auto *dock = qobject_cast<QDockWidget *>(up)) {
            dock->show();
            dock->raise();
            break;
        }
    }
}

void KyrBreakpointView::pinToAddress(int id)
{
    Breakpoint *breakpoint = m_model ? m_model->breakpointById(id) : nullptr;
    if (!breakpoint || breakpoint->isPinned())
        return;
    breakpoint->setPinned(true, QString(), QString());
    // The condition text does not change; it is set again so that setCondition() runs with the pin
    // already in place.
    breakpoint->setCondition(breakpoint->condition());
}

// --- Breakpoint files --------------------------------------------------------------------

void KyrBreakpointView::criticalFileMessage(const QString &title, const QString &text)
{
    QMessageBox::critical(this, title, text, QMessageBox::Ok);
}

// Asks for the pause before the file, so a user who refuses it never sees the file dialog. An
// empty path means that the dialog was cancelled.
void KyrBreakpointView::loadBreakpoints()
{
    if (!confirmPauseAll(this, tr("Load %1").arg(m_plural),
                         tr("To load %1, %2 must pause all the processes currently playing. Do you wish to proceed?")
                             .arg(m_pluralLower, MorvaneTool::currentProductName())))
        return;
    const QString path = FileDialog::getLocalOpenFileName(this, tr("Load %1").arg(m_plural), QString(),
                                                          tr("%1 File (*.kbf)").arg(m_plural));
    if (path.isEmpty())
        return;
    loadBreakpointsFrom(path);
}

// Loads without asking anything, and passes the table's type on to the model. A missing model, a
// file that does not open and contents the model rejects all end in the same message and false.
bool KyrBreakpointView::loadBreakpointsFrom(const QString &path)
{
    QFile file(path);
    bool loaded = false;
    if (m_model && file.open(QIODevice::ReadOnly))
        loaded = m_model->loadBreakpoints(QString::fromUtf8(file.readAll()), m_type);
    // All the values go into one arg() call, so a file name that itself contains "%1" is not
    // filled in again. The text is shown as HTML, hence the escaping of the names.
    if (!loaded)
        criticalFileMessage(tr("Could not load %1 file").arg(m_pluralLower),
                            tr("<p>%2 could not load the %3 file <tt>\"%4\"</tt>.</p><p>Please ensure that the file "
                               "is readable and is a valid %1 file.</p>")
                                .arg(m_pluralLower, MorvaneTool::currentProductName().toHtmlEscaped(), m_pluralLower,
                                     QFileInfo(path).fileName().toHtmlEscaped()));
    return loaded;
}

void KyrBreakpointView::saveBreakpoints()
{
    const QString path = FileDialog::getLocalSaveFileName(this, tr("Save %1").arg(m_plural), QString(),
                                                          tr("%1 File (*.kbf)").arg(m_plural));
    if (path.isEmpty())
        return;
    saveBreakpointsTo(path);
}

bool KyrBreakpointView::saveBreakpointsTo(const QString &path)
{
    // Unlike loading, this fails without a message when there is no model.
    if (!m_model)
        return false;
    // Only the type is passed on, so the focus filter of the table plays no part in what is saved.
    // The text is ready before the file is opened.
    const QByteArray bytes = m_model->saveBreakpoints(m_type).toUtf8();
    QString reason;
    const std::unique_ptr<QFileDevice> file = openFileForSaving(path);
    // Its result decides between success and the message below, which shows the reason filled in
    // here.
    const bool saved = finishSavedFile(file.get(), bytes, &reason);
    if (!saved)
        criticalFileMessage(tr("Could not save %1 file").arg(m_pluralLower),
                            tr("<p>%1 could not save the %2 file <tt>\"%3\"</tt>:</p><p>%4</p>")
                                .arg(MorvaneTool::currentProductName().toHtmlEscaped(), m_pluralLower,
                                     path.toHtmlEscaped(), reason.toHtmlEscaped()));
    return saved;
}
