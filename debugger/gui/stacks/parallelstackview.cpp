/*
 * Shows call stacks as a tree, with the function in column 0, and offers folding, menus, copying
 * and export. setPsvData() hands a tree to the model, whose reset retitles the tab and opens the
 * rows that lead to source. The walks that go down the tree use work lists instead of recursion,
 * so a very deep stack does not use up the GUI's own. Copy and export run at once when the model
 * covers all ranks; otherwise they hand an action to updateModelNow() and finish when it
 * completes. Text and CSV are built from tableRows(), XML by writeXml().
 */
#include "debugger/gui/stacks/parallelstackview.h"

#include "common/position.h"
#include "common/texthelpers.h"
#include "common/timinglog.h"
#include "debugger/gui/processes/psvactoraction.h"
#include "debugger/gui/stacks/exporttofileaction.h"
#include "debugger/gui/stacks/parallelstackviewmodel.h"
#include "gui/openmemory.h"
#include "libs/util-gui/filedialog.h"
#include "libs/util/savefile.h"
#include "protocol/replies/psvmodelitem.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCursor>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QScrollBar>
#include <QPair>
#include <QTextStream>
#include <QVector>
#include <QXmlStreamWriter>
#include <QtDebug>

#include <memory>

namespace {

// Used both by the start in exportToPath() and by the finish in writeExport(), which must name the
// same event.
const char exportEvent[] = "psv-export";

bool itemHasSource(const PSVModelItem *item)
{
    return item && !item->position().file.isEmpty() && item->position().line > 0;
}

} // namespace

ParallelStackView::ParallelStackView(ParallelStackViewModel *model, QWidget *parent)
    : QTreeView(parent), m_model(model)
{
    m_displayMemory = new OpenMemory(this, this);
    // The view owns the model from here on, so a model serves one view and must not be deleted
    // elsewhere.
    m_model->setParent(this);

    setUniformRowHeights(true);
    setIndentation(indentation() / 2);
    setRootIsDecorated(true);
    setAllColumnsShowFocus(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSortingEnabled(true);
    setAutoScroll(false);
    setItemDelegate(&m_delegate);

    // The selected row keeps its colour when the view loses focus.
    QPalette palette = QApplication::palette();
    const QBrush highlight(palette.color(QPalette::Active, QPalette::Highlight));
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setBrush(group, QPalette::Highlight, highlight);
    setPalette(palette);

    // Comes before the connects below because Qt calls slots in the order of connection: the
    // tree's own handling of a reset, which forgets the open rows, has to run before
    // setSensibleExpansion() opens new ones.
    setModel(m_model);

    connect(m_model, &QAbstractItemModel::dataChanged, this, &ParallelStackView::disableItemSpecificMenuActions);
    connect(m_model, &QAbstractItemModel::modelReset, this, &ParallelStackView::updateTabTitle);
    connect(m_model, &QAbstractItemModel::modelReset, this, [this]() { setSensibleExpansion(QModelIndex()); });
    m_displayMemory->track(m_model);
    // The memory of open rows needs a key for each row. A model that keys by item gives it in two
    // steps, from the row to the item's address and from the address to the key; other models go
    // straight from the index to the key. The lambdas may hold the bare model pointer since the
    // model is a child of this view.
    if (m_model->keysRowsByItem())
        m_displayMemory->setRowKeys(
            [](const QModelIndex &index) { return quintptr(ParallelStackViewModel::itemOf(index)); },
            [model = m_model](quintptr item) {
                return model->itemDisplayMemoryKey(reinterpret_cast<const PSVModelItem *>(item));
            });
    else
        m_displayMemory->setRowKey(
            [model = m_model](const QModelIndex &index) { return model->displayMemoryKey(index); });

    header()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(header(), &QWidget::customContextMenuRequested, this, &ParallelStackView::displayContextMenuInHeader);

    setUpColumns();
    sortByColumn(0, Qt::AscendingOrder);
    morph();
}

ParallelStackView::~ParallelStackView() = default;

void ParallelStackView::setUpColumns()
{
    const QFontMetrics metrics(font());
    for (int column = 0; column < m_model->columnCount(); ++column) {
        // A delegate set for a column takes precedence over the view-wide m_delegate.
        if (QAbstractItemDelegate *delegate = m_model->columnDelegate(column))
            setItemDelegateForColumn(column, delegate);
        const int width = m_model->columnWidthHint(column, metrics);
        // A hint of zero or less leaves the column's width and resize mode as they are.
        if (width > 0) {
            header()->setSectionResizeMode(column, QHeaderView::Fixed);
            header()->resizeSection(column, width);
        }
    }
    const int position = m_model->functionColumnPosition();
    // moveSection() works on visual positions, hence the lookup of column 0. A negative position
    // means last: with four columns, -1 becomes 3. Only the display order changes, so the function
    // stays column 0 for the rest of the code.
    header()->moveSection(header()->visualIndex(0), position < 0 ? header()->count() - 1 : position);
    header()->setStretchLastSection(false);
    // Set after the loop so that it overrides a fixed width the loop may have given the function
    // column.
    header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
}

PSVModelItem *ParallelStackView::rootItem() const
{
    return m_model->getRootItem();
}

bool ParallelStackView::hasCompleteTree() const
{
    return m_model->coversAllRanks();
}

// Gives -1 both for a missing or empty tree and when no row is selected.
int ParallelStackView::currentDepth() const
{
    PSVModelItem *root = rootItem();
    if (!root || root->childCount() == 0)
        return -1;
    const QModelIndexList selected = selectionModel() ? selectionModel()->selectedIndexes() : QModelIndexList();
    return selected.isEmpty() ? -1 : m_model->depthOf(selected.first());
}

bool ParallelStackView::userInteractedRecently() const
{
    // The timer is invalid until the first key or mouse press, so an untouched view answers false.
    // After a press, 999 ms still counts as recent and 1000 ms does not.
    return m_interactionTimer.isValid() && m_interactionTimer.elapsed() < 1000;
}

QString ParallelStackView::tabTitle() const
{
    return tr("Stacks");
}

void ParallelStackView::clearStacks()
{
    setPsvData(nullptr, true);
}

void ParallelStackView::updateModel(bool) {}

void ParallelStackView::recordOpenRowsAhead()
{
    m_displayMemory->recordAhead();
}

void ParallelStackView::dropOpenRowsAhead()
{
    m_displayMemory->dropAhead();
}

void ParallelStackView::setPsvData(PSVModelItem *model, bool allRanks)
{
    // The remembered menu indexes point into the tree about to be replaced, so they are dropped
    // before the model changes.
    disableItemSpecificMenuActions();
    // A tree without rows (the stacks cleared, a profile closed) keeps
    // nothing of the rows open now.
    if (!model || model->childCount() == 0)
        m_displayMemory->forgetBeforeEmptyReset();
    // Must follow the call above: setting the root resets the model, and by then the memory has to
    // know that the open rows are not to be kept.
    m_model->setRootItem(model, allRanks, QFontMetrics(font()));
}

void ParallelStackView::addItemActions(QMenu *, PSVModelItem *) {}

void ParallelStackView::indexChosen(const QModelIndex &) {}

void ParallelStackView::writeFrameAttributes(PSVModelItem *, QXmlStreamWriter &) {}

void ParallelStackView::writeFrameExtras(const QModelIndex &, QXmlStreamWriter &, bool) {}

QString ParallelStackView::customColumnText(const QModelIndex &index) const
{
    // Yields the ordinary cell text, so asking tableRows() for custom text changes nothing unless
    // a view supplies its own.
    return m_model->cellText(index.sibling(index.row(), customTextColumn()));
}

// Takes ownership of the action. Deleting it here means that its completion is not signalled, and
// an export's open file is discarded by the action's destructor. Callers must not use the action
// after this call.
void ParallelStackView::updateModelNow(bool, PSVActorAction *action)
{
    qWarning("ParallelStackView::updateModelNow() is not a supported operation");
    delete action;
}

void ParallelStackView::createGroupFromMenuItem()
{
    // qFatal() ends the program, so a view that offers this command needs its own version.
    qFatal("ParallelStackView::createGroupFromMenuItem not implemented");
}

void ParallelStackView::createGroupFromCurrentItem()
{
    const QModelIndexList selected = selectionModel() ? selectionModel()->selectedIndexes() : QModelIndexList();
    if (selected.isEmpty())
        return;
    // createGroupFromMenuItem() reads the row from m_menuIndex, so the selection is put there as
    // if a menu had been opened on it.
    m_menuIndex = selected.first();
    createGroupFromMenuItem();
}

void ParallelStackView::updateTabTitle()
{
    if (QWidget *parent = parentWidget())
        parent->setWindowTitle(tabTitle());
}

void ParallelStackView::changeColumnVisibility(int column, bool visible)
{
    setColumnHidden(column, !visible);
}

void ParallelStackView::toggleColumnVisibility(int column)
{
    setColumnHidden(column, !isColumnHidden(column));
}

// ---- expansion -------------------------------------------------------------

int ParallelStackView::countDescendants(const QModelIndex &index, int limit) const
{
    // Preorder over the subtree with a work list, stopping at the limit.
    int count = 0;
    // Rows are pushed last first, because takeLast() then yields them from the top down. The other
    // work lists here do the same.
    QVector<QModelIndex> pending;
    for (int row = m_model->rowCount(index) - 1; row >= 0; --row)
        pending.append(m_model->index(row, 0, index));
    // The result is capped: with a limit of 5, a subtree of 3 rows gives 3 and one of 12 gives 5,
    // so a result equal to the limit means that many or more.
    while (!pending.isEmpty() && count < limit) {
        const QModelIndex at = pending.takeLast();
        ++count;
        for (int row = m_model->rowCount(at) - 1; row >= 0; --row)
            pending.append(m_model->index(row, 0, at));
    }
    return count;
}

// The row itself counts too, not only those below it.
bool ParallelStackView::subtreeHasSource(const QModelIndex &index) const
{
    QVector<QModelIndex> pending{index};
    while (!pending.isEmpty()) {
        const QModelIndex at = pending.takeLast();
        if (itemHasSource(ParallelStackViewModel::itemOf(at)))
            return true;
        for (int row = m_model->rowCount(at) - 1; row >= 0; --row)
            pending.append(m_model->index(row, 0, at));
    }
    return false;
}

namespace {

// One row of the expansion walk: what its finished children tell it.
struct ExpansionStep
{
    QModelIndex index;
    int depth = 0;
    int rows = 0;
    // The child row to visit next; once it reaches rows, the step is finished.
    int next = 0;
    // Set when a child ended up open or has source at or below it.
    bool wantsOpen = false;
    bool hasSource = false;
    int descendants = 0; // counted up to foldLimit
};

// A row with at least this many rows below it is folded if it has siblings, so that one large
// branch does not push the others out of sight.
constexpr int foldLimit = 5;

} // namespace

// Take a main with two children: worker, with source and six rows below it, and idle, with one row
// and no source. worker's count stops at 5, so it is folded beside idle. Its source still makes
// main want to open, and main ends up open showing both rows. Had worker been the only child, it
// would have kept whatever state its own children gave it.
void ParallelStackView::setSensibleExpansion(const QModelIndex &index)
{
    // Postorder with a work list: each row learns from its finished
    // children whether source lies below it and how many rows it holds (up
    // to the fold limit), so every row is visited once. The calls to
    // expand() and collapse() come in the order a recursive walk makes them.
    QVector<ExpansionStep> steps;
    // The invisible root counts as depth -1, which puts the top rows at 0.
    steps.append({index, index.isValid() ? m_model->depthOf(index) : -1, m_model->rowCount(index)});
    steps.last().hasSource = itemHasSource(ParallelStackViewModel::itemOf(index));
    while (!steps.isEmpty()) {
        ExpansionStep &step = steps.last();
        if (step.next < step.rows) {
            const QModelIndex child = m_model->index(step.next++, 0, step.index);
            ExpansionStep below{child, step.depth + 1, m_model->rowCount(child)};
            below.hasSource = itemHasSource(ParallelStackViewModel::itemOf(child));
            // Appending may move the vector's storage and leave the reference step dangling, so
            // the loop starts over without touching it again.
            steps.append(below);
            continue;
        }
        const ExpansionStep done = steps.takeLast();
        PSVModelItem *item = ParallelStackViewModel::itemOf(done.index);
        // Leaves are not opened, an allocator's frame stays as it is even with source below it,
        // and maxOpenDepth bounds how deep the view opens by itself.
        if (done.rows > 0 && done.wantsOpen && item && !item->position().isAllocatorFrame()
            && done.depth < maxOpenDepth)
            expand(done.index);
        // The row the walk began with has no parent step, so it is not folded and passes nothing
        // on.
        if (steps.isEmpty())
            break;
        ExpansionStep &parent = steps.last();
        // Comes after the expand() above and may undo it.
        if (parent.rows > 1 && done.descendants >= foldLimit)
            collapse(done.index);
        // Asked after the folding, so a folded row no longer counts as open, but source in it
        // still opens the parent and keeps the folded row visible.
        if (isExpanded(done.index) || done.hasSource)
            parent.wantsOpen = true;
        parent.hasSource = parent.hasSource || done.hasSource;
        // One for the child itself plus what lies below it, capped: 3 rows so far and a child
        // holding 5 make 9, stored as 5.
        parent.descendants = qMin(foldLimit, parent.descendants + 1 + done.descendants);
    }
}

void ParallelStackView::setExpandedBelow(const QModelIndex &index, bool expanded)
{
    // Preorder, each row before the rows below it.
    QVector<QPair<QModelIndex, int>> pending{{index, index.isValid() ? m_model->depthOf(index) : -1}};
    while (!pending.isEmpty()) {
        const QPair<QModelIndex, int> at = pending.takeLast();
        // Only opening is bounded. Closing goes down the whole subtree, so rows the user opened
        // deeper are closed as well.
        if (expanded && at.second >= maxOpenDepth)
            continue;
        setExpanded(at.first, expanded);
        for (int row = m_model->rowCount(at.first) - 1; row >= 0; --row)
            pending.append({m_model->index(row, 0, at.first), at.second + 1});
    }
}

// Leaves have nothing to open and count as open. The depth limit matches that of
// setExpandedBelow(); without it, "Show Children" would stay enabled on a very deep tree after it
// had done all it can.
bool ParallelStackView::isFullyExpanded(const QModelIndex &index) const
{
    // Rows at the deepest level the view opens count as open.
    QVector<QPair<QModelIndex, int>> pending{{index, index.isValid() ? m_model->depthOf(index) : -1}};
    while (!pending.isEmpty()) {
        const QPair<QModelIndex, int> at = pending.takeLast();
        const int rows = m_model->rowCount(at.first);
        if (rows == 0 || at.second >= maxOpenDepth)
            continue;
        // One closed row that has children settles the answer.
        if (!isExpanded(at.first))
            return false;
        for (int row = rows - 1; row >= 0; --row)
            pending.append({m_model->index(row, 0, at.first), at.second + 1});
    }
    return true;
}

void ParallelStackView::openSubtree(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    // The rows are laid out once, when the view next needs them, rather
    // than at each opening.
    scheduleDelayedItemsLayout();
    m_openingSubtree = true;
    // The rows below hang from column 0, while the caller's index may lie in another column of the
    // row.
    setExpandedBelow(index.siblingAtColumn(0), true);
    m_openingSubtree = false;
}

// Meant to be tried before other key handling: it returns false and leaves the event untouched
// unless the key is the asterisk and there is a current row. A handled key also counts as user
// interaction.
bool ParallelStackView::openSubtreeForKey(QKeyEvent *event)
{
    if (event->key() != Qt::Key_Asterisk || !currentIndex().isValid())
        return false;
    m_interactionTimer.restart();
    openSubtree(currentIndex());
    event->accept();
    return true;
}

void ParallelStackView::clickedShowChildren()
{
    openSubtree(m_menuRowIndex);
}

void ParallelStackView::clickedHideChildren()
{
    // An invalid index would stand for the whole tree in setExpandedBelow(), so a menu whose row
    // has gone must stop here. clickedShowChildren() relies on the same check inside
    // openSubtree().
    if (m_menuRowIndex.isValid())
        setExpandedBelow(m_menuRowIndex, false);
}

// ---- menus -----------------------------------------------------------------

void ParallelStackView::disableItemSpecificMenuActions()
{
    // The menu can still be open when the data changes. Disabling its row actions and dropping the
    // indexes, which do not follow model changes, keeps a late click from acting on a wrong row.
    for (QAction *action : qAsConst(m_itemActions))
        action->setEnabled(false);
    m_menuIndex = QModelIndex();
    m_menuRowIndex = QModelIndex();
}

void ParallelStackView::contextMenuEvent(QContextMenuEvent *event)
{
    // Emptied together with the menu, because QMenu::clear() deletes the actions it owns and
    // disableItemSpecificMenuActions() would otherwise reach deleted ones.
    m_itemActions.clear();
    m_contextMenu.clear();
    if (m_inHeaderMenu) {
        m_menuIndex = QModelIndex();
        m_menuRowIndex = QModelIndex();
    } else {
        m_menuIndex = indexAt(event->pos());
        // Expansion belongs to column 0, while the click may have hit any column; m_menuIndex
        // keeps the cell that was hit.
        m_menuRowIndex = m_menuIndex.sibling(m_menuIndex.row(), 0);
    }

    if (m_menuIndex.isValid()) {
        QAction *show = m_contextMenu.addAction(tr("Show Children"), this, &ParallelStackView::clickedShowChildren);
        show->setEnabled(!isFullyExpanded(m_menuRowIndex));
        QAction *hide = m_contextMenu.addAction(tr("Hide Children"), this, &ParallelStackView::clickedHideChildren);
        // A leaf the view once opened is still "expanded" to the tree, yet
        // has nothing to hide.
        hide->setEnabled(isExpanded(m_menuRowIndex) && m_model->hasChildren(m_menuRowIndex));
        m_itemActions << show << hide;
    }
    addItemActions(&m_contextMenu, ParallelStackViewModel::itemOf(m_menuIndex));
    if (!m_contextMenu.isEmpty())
        m_contextMenu.addSeparator();
    m_contextMenu.addAction(tr("Copy to clipboard"), this, &ParallelStackView::copyToClipboard);
    m_contextMenu.addAction(tr("Export as CSV/XML..."), this, &ParallelStackView::exportToFile);
    // popup() returns at once. The menu and the two indexes are therefore members, still there
    // when an action is chosen later.
    m_contextMenu.popup(event->globalPos());
}

void ParallelStackView::displayContextMenuInHeader(const QPoint &pos)
{
    QContextMenuEvent event(QContextMenuEvent::Mouse, pos, QCursor::pos());
    // The position is in header coordinates. The flag stops contextMenuEvent() from taking it for
    // a place in the rows, so the header's menu has no row actions.
    m_inHeaderMenu = true;
    contextMenuEvent(&event);
    m_inHeaderMenu = false;
}

// ---- events ----------------------------------------------------------------

void ParallelStackView::mousePressEvent(QMouseEvent *event)
{
    m_interactionTimer.restart();
    const QModelIndex pressed = indexAt(event->pos());
    // A press on the row that is already current chooses it again; a press
    // on another row chooses it through the selection change alone.
    const bool alreadyCurrent = pressed.isValid() && pressed == currentIndex();
    QTreeView::mousePressEvent(event);
    // Compared again because the base class may have moved the current row while handling the
    // press.
    if (alreadyCurrent && pressed == currentIndex())
        indexChosen(pressed);
}

void ParallelStackView::keyPressEvent(QKeyEvent *event)
{
    m_interactionTimer.restart();
    // Caught before the base class, whose own copy shortcut takes just the current cell; here the
    // whole table is copied.
    if (event->key() == Qt::Key_C && (event->modifiers() & Qt::ControlModifier)) {
        copyToClipboard();
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // There may be no current row, so indexChosen() has to cope with an invalid index.
        indexChosen(currentIndex());
        event->accept();
        return;
    }
    QTreeView::keyPressEvent(event);
}

void ParallelStackView::selectionChanged(const QItemSelection &selected, const QItemSelection &)
{
    // The base implementation is not called; repainting the whole viewport stands in for its
    // updates.
    viewport()->update();
    // Clearing the selection chooses nothing.
    if (!selected.isEmpty())
        indexChosen(selected.first().topLeft());
}

void ParallelStackView::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    // Scrolling to a deeply indented row would also shift the view sideways. Restoring the old
    // value leaves only the vertical move.
    const int horizontal = horizontalScrollBar()->value();
    QTreeView::scrollTo(index, hint);
    horizontalScrollBar()->setValue(horizontal);
}

// ---- text and export -------------------------------------------------------

QList<QStringList> ParallelStackView::tableRows(bool allColumns, bool csv, bool customColumn, bool marked)
{
    // The header follows the same column rules as tableRow(), so cells line up with their titles.
    // With Function as column 0, Processes as 1 and a hidden Threads as 2, the text header is
    // Processes, Function; CSV puts depth in front, and allColumns adds Threads before Function.
    QStringList header;
    if (csv)
        header << QStringLiteral("depth");
    for (int column = 1; column < m_model->columnCount(); ++column) {
        if (allColumns || !isColumnHidden(column))
            header << m_model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    }
    // The function comes last, as its indented text varies in width.
    header << m_model->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString();

    QList<QStringList> rows{header};
    const int top = m_model->rowCount();
    for (int row = 0; row < top; ++row)
        appendTableRows(m_model->index(row, 0), rows, 0, allColumns, csv, customColumn, marked);
    return rows;
}

void ParallelStackView::appendTableRows(const QModelIndex &index, QList<QStringList> &rows, int depth,
                                        bool allColumns, bool csv, bool customColumn, bool marked)
{
    // Preorder with a work list: a row, then the rows below it.
    QVector<QPair<QModelIndex, int>> pending{{index, depth}};
    while (!pending.isEmpty()) {
        const QPair<QModelIndex, int> at = pending.takeLast();
        rows.append(tableRow(at.first, at.second, allColumns, csv, customColumn, marked));
        for (int child = m_model->rowCount(at.first) - 1; child >= 0; --child)
            pending.append({m_model->index(child, 0, at.first), at.second + 1});
    }
}

QStringList ParallelStackView::tableRow(const QModelIndex &index, int depth, bool allColumns, bool csv,
                                        bool customColumn, bool marked) const
{
    QStringList row;
    // CSV states the depth as a number in its first cell and leaves the function unindented; plain
    // text shows a depth of 3 as six leading spaces instead.
    if (csv)
        row << QString::number(depth);
    const int custom = customTextColumn();
    for (int column = 1; column < m_model->columnCount(); ++column) {
        if (!allColumns && isColumnHidden(column))
            continue;
        // Custom text replaces only the one column named by customTextColumn(); a hidden column
        // has been skipped before this test.
        if (customColumn && column == custom)
            row << customColumnText(index);
        else
            row << m_model->cellText(index.sibling(index.row(), column));
    }
    const QString function = marked ? m_model->markedCellText(index) : m_model->cellText(index);
    // Two spaces a level; the indent stops growing at maxIndentedDepth, so
    // the text of a runaway recursion grows with its rows and not with the
    // square of its depth.
    row << (csv ? function : QString(2 * qMin(depth, maxIndentedDepth), QLatin1Char(' ')) + function);
    return row;
}

// Gives -1 for an empty tree and 0 when there are only top rows. writeExport() uses it to decide
// whether the XML may be indented.
int ParallelStackView::deepestDepth() const
{
    int deepest = -1;
    QVector<QPair<QModelIndex, int>> pending{{QModelIndex(), -1}};
    while (!pending.isEmpty()) {
        const QPair<QModelIndex, int> at = pending.takeLast();
        deepest = qMax(deepest, at.second);
        for (int row = m_model->rowCount(at.first) - 1; row >= 0; --row)
            pending.append({m_model->index(row, 0, at.first), at.second + 1});
    }
    return deepest;
}

QString ParallelStackView::toString(bool csv, bool all_columns)
{
    return rowsToText(tableRows(all_columns, csv, false, false), csv);
}

QList<QVariant> ParallelStackView::tableAsVariantList()
{
    QList<QVariant> list;
    // Visible columns only, with custom text and marked functions. The first entry of the list is
    // the header row.
    const QList<QStringList> rows = tableRows(false, false, true, true);
    for (const QStringList &row : rows)
        list.append(QVariant(row));
    return list;
}

// With part of the ranks missing, the copy waits: the action asks for a full update and its
// completion triggers the actual copy.
void ParallelStackView::copyToClipboard()
{
    if (hasCompleteTree()) {
        copyToClipboardNow();
        return;
    }
    auto *action = new PSVActorAction(this, false);
    // Connected before updateModelNow(), which takes the action over and may finish or delete it
    // before returning.
    connect(action, &Action::actionCompleted, this, &ParallelStackView::copyToClipboardNow);
    updateModelNow(true, action);
}

void ParallelStackView::copyToClipboardNow()
{
    QApplication::clipboard()->setText(toString(false, false), QClipboard::Clipboard);
}

void ParallelStackView::exportToFile()
{
    QString filter;
    const QString name =
        FileDialog::getLocalSaveFileName(this, tr("Export Data"), QString(),
                                         tr("Comma Separated Values (*.csv);;Extensible Markup Language (*.xml)"),
                                         &filter);
    if (name.isEmpty())
        return;
    // The chosen filter decides the format, not the file's extension: out.xml saved under the CSV
    // filter holds CSV.
    exportToPath(name, filter.contains(QLatin1String("*.xml")) ? XmlFormat : CsvFormat);
}

void ParallelStackView::exportToPath(const QString &name, int format)
{
    // The old file is replaced only by a complete new one.
    std::unique_ptr<QFileDevice> file = openFileForSaving(name);
    if (!file->isOpen()) {
        // Released before the message box, which runs its own event loop until the user closes it.
        file.reset();
        QMessageBox::critical(this, tr("Export Error"),
                              tr("Could not open file for writing.\nMake sure you have write access."),
                              QMessageBox::Ok);
        return;
    }
    // Started after the dialogs, so the user's choosing is not timed; in the deferred case the
    // wait for the complete tree is.
    TimingLog::instance()->start(QLatin1String(exportEvent));
    if (hasCompleteTree()) {
        QString reason;
        if (!writeExport(file.get(), format, false, &reason))
            reportWriteError(reason);
        return;
    }
    // The file passes from the unique_ptr to the action. Should the action be destroyed before the
    // tree is complete, its destructor discards the new file and the old one stays.
    auto *action = new ExportToFileAction(this, file.release(), format);
    connect(action, &Action::actionCompleted, this, &ParallelStackView::delayedExportToFile);
    updateModelNow(true, action);
}

void ParallelStackView::delayedExportToFile()
{
    // sender() is set only while a signal is being delivered, so this cannot be called directly. A
    // dynamic_cast is used because ExportToFileAction has no Q_OBJECT of its own for qobject_cast
    // to recognise.
    auto *action = dynamic_cast<ExportToFileAction *>(sender());
    if (!action || !action->device())
        return;
    QString reason;
    if (!writeExport(action->device(), action->format(), false, &reason))
        reportWriteError(reason);
}

void ParallelStackView::reportWriteError(const QString &reason)
{
    QString text = tr("Could not write the exported data.\nMake sure there is enough space on the disk.");
    if (!reason.isEmpty())
        text += QLatin1Char('\n') + reason;
    QMessageBox::critical(this, tr("Export Error"), text, QMessageBox::Ok);
}

// Uses up the device: a file is finished as a saved file, another device is written and closed, so
// a caller cannot write more afterwards. On failure it returns false, and a reason, if asked for,
// tells why.
bool ParallelStackView::writeExport(QIODevice *device, int format, bool allColumns, QString *reason)
{
    // The whole export is made first and then written out.
    QByteArray bytes;
    if (format == XmlFormat) {
        QXmlStreamWriter writer(&bytes);
        // Formatting indents each line by its level (and takes a write per
        // level even without an indent), so the file of a runaway recursion
        // would grow with the square of its depth: a tree that deep is
        // written unformatted.
        writer.setAutoFormatting(deepestDepth() < maxIndentedDepth);
        writeXml(writer, allColumns);
    } else {
        QTextStream stream(&bytes, QIODevice::WriteOnly);
        stream << toString(true, allColumns);
        // QTextStream buffers its output; bytes is complete only after the flush.
        stream.flush();
    }
    bool written = true;
    // A file replaces the old one only when all of it was written.
    if (auto *file = qobject_cast<QFileDevice *>(device)) {
        written = finishSavedFile(file, bytes, reason);
    } else {
        // A short write counts as failure, as does the -1 of a write that failed altogether.
        written = device->write(bytes) == bytes.size();
        // Read before close(), which clears the device's error text.
        if (!written && reason)
            *reason = device->errorString();
        device->close();
    }
    // Reached after a failed write too, so the event begun in exportToPath() does not stay open.
    if (TimingLog::instance()->isEnabled())
        TimingLog::instance()->finish(QLatin1String(exportEvent), true);
    return written;
}

void ParallelStackView::writeXml(QXmlStreamWriter &writer, bool allColumns)
{
    writer.writeStartDocument();
    writer.writeDTD(QStringLiteral("<!DOCTYPE stacks SYSTEM \"stacks.dtd\">"));
    writer.writeStartElement(QStringLiteral("stacks"));
    const int top = m_model->rowCount();
    for (int row = 0; row < top; ++row)
        writeFrameXml(m_model->index(row, 0), writer, allColumns);
    writer.writeEndElement();
    writer.writeEndDocument();
}

// For a main that calls f, the order is: main's start and position, then f's start, position,
// extras and end, then main's extras and end.
void ParallelStackView::writeFrameXml(const QModelIndex &index, QXmlStreamWriter &writer, bool allColumns)
{
    // A frame's element holds its position, the frames below it and its
    // extras; a work list of open elements stands in for recursion.
    struct OpenFrame
    {
        QModelIndex index;
        int rows = 0;
        // The child to write next; the frame stays open until this reaches rows.
        int next = 0;
    };
    QVector<OpenFrame> open;
    const auto startFrame = [this, &writer, &open](const QModelIndex &at) {
        PSVModelItem *item = ParallelStackViewModel::itemOf(at);
        // A row without an item opens no element and joins no list, so the rows below it are left
        // out and the end elements still match the starts.
        if (!item)
            return;
        writer.writeStartElement(QStringLiteral("frame"));
        // Has to come straight after the start element, since the writer accepts attributes only
        // before any content.
        writeFrameAttributes(item, writer);
        const Position &position = item->position();
        writer.writeStartElement(QStringLiteral("position"));
        if (!position.function.isEmpty())
            writer.writeTextElement(QStringLiteral("function"), position.function);
        // The line is written only along with its file; a position with neither function nor file
        // becomes an empty element.
        if (!position.file.isEmpty()) {
            writer.writeTextElement(QStringLiteral("file"), position.file.filePath());
            writer.writeTextElement(QStringLiteral("line"), QString::number(position.line));
        }
        writer.writeEndElement();
        open.append({at, m_model->rowCount(at)});
    };
    startFrame(index);
    while (!open.isEmpty()) {
        OpenFrame &frame = open.last();
        if (frame.next < frame.rows) {
            // startFrame() appends to the list and may move it. The reference frame is therefore
            // read and advanced before the call and not used after it.
            startFrame(m_model->index(frame.next++, 0, frame.index));
            continue;
        }
        // Written once the last child is closed, which puts the extras behind the nested frames
        // but still inside this frame's element.
        writeFrameExtras(frame.index, writer, allColumns);
        writer.writeEndElement();
        open.removeLast();
    }
}

#include "moc_parallelstackview.cpp"
