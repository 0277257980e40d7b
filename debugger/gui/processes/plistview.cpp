/*
 * Draws a scrollable list of process rows and keeps what belongs to the list as a whole: the
 * current row, the last item picked, the view mode and the states and labels of items. Rows send
 * signals that addRow connects to the update slots. A selection slot makes its row current,
 * changes that row's selection, records lastItem and then lets emitSelection tell the outside.
 * Item slots change a row and then call setSizes, which places the rows by hand. An item's state
 * is held twice, in itemStates by item and in stateItems by state, and the two have to be changed
 * together.
 */
#include "debugger/gui/processes/plistview.h"

#include "debugger/gui/processes/plistrow.h"

#include <QCoreApplication>
#include <QDockWidget>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLayout>
#include <QMenu>
#include <QPalette>
#include <QResizeEvent>
#include <QScrollBar>
#include <QtDebug>

#include <algorithm>

namespace {

// The map with every key translated through the rank map (keys without an
// entry keep their number); the values go with their keys.
IntProcessMap remappedItemStates(const IntProcessMap &states, const QMap<int, int> &map)
{
    // The result is built apart from the source, so a map that swaps ranks 0 and 1 cannot
    // overwrite one entry before it has been read. A range goes through a temporary set because
    // its keys may be scattered by the remapping.
    IntProcessMap result;
    for (auto r = states.rangesBegin(); r != states.rangesEnd(); ++r) {
        ProcessSet keys;
        keys.addRange(r->first, r->second.end);
        keys.remapRanks(map);
        result.insert(keys, r->second.value);
    }
    return result;
}

// The largest member of `set` below `item`, else its smallest member above
// it, else -1.
int neighbourOf(const ProcessSet &set, int item)
{
    // Ranges come in ascending order and their ends are exclusive, hence the -1. With ranges 0-3
    // and 6-8 and item 7, the first gives 3 and the second min(9, 7) - 1 = 6, which wins; with
    // item 6 the loop stops before the second range and 3 stays.
    int below = -1;
    for (auto r = set.rangesBegin(); r != set.rangesEnd() && r->first < item; ++r)
        below = std::min(r->second, item) - 1;
    if (below != -1)
        return below;
    // Reached only when nothing lies below: item 0 with members 2 and 5 gives 2.
    const auto above = set.lowerBound(item);
    return above == set.end() ? -1 : *above;
}

}  // namespace

// A null name is accepted and becomes an empty object name.
PListView::PListView(QWidget *parent, const char *name, Qt::WindowFlags flags) : QScrollArea(parent)
{
    setObjectName(QString::fromLatin1(name ? name : ""));
    setWindowFlags(flags);
    init();
}

PListView::~PListView() = default;

// Has to run before there are rows: setWidget deletes an earlier content widget together with its
// children, and rows are children of that widget. The timer connection is not a unique one either,
// so a second call would scroll twice per tick.
void PListView::init()
{
    setWidget(new QWidget(this));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setMinimumWidth(280);
    setMinimumHeight(0);

    QPalette grey = viewport()->palette();
    grey.setBrush(QPalette::All, QPalette::Window, QBrush(QColor(127, 127, 127), Qt::SolidPattern));
    viewport()->setPalette(grey);

    qDeleteAll(rows);
    rows.clear();
    currentRow = nullptr;
    lastItem = -1;
    numStates = 0;

    connect(&autoScrollTimer, &QTimer::timeout, this, &PListView::autoScroll);
    autoScrollStep = 0;

    initSizes();

    // The view owns these actions and reuses them for each menu. They are not in an exclusive
    // group, so addViewActions sets their check marks itself.
    detailedAction = new QAction(tr("Detailed View"), this);
    summaryAction = new QAction(tr("Summary View"), this);
    automaticAction = new QAction(tr("Automatic"), this);
    for (QAction *action : {detailedAction, summaryAction, automaticAction})
        action->setCheckable(true);
    connect(detailedAction, &QAction::triggered, this, &PListView::menuDetailedView);
    connect(summaryAction, &QAction::triggered, this, &PListView::menuSummaryView);
    connect(automaticAction, &QAction::triggered, this, &PListView::menuAutomaticView);
}

// Box sizes follow the font but have lower limits. A font height of 17 gives a box height of 2 *
// (17 - 4) = 26 and, in integer arithmetic, a width of 26 * 130 / 100 = 33. The column count is a
// starting value that resizeEvent replaces.
void PListView::initSizes()
{
    const QFontMetrics fm(font());
    gap = 4;
    labelWidth = std::max(140, fm.horizontalAdvance(tr("[ Process 00000's threads: ]")));
    columns = 16;
    boxHeight = std::max(22, 2 * (fm.height() - gap));
    boxWidth = std::max(28, boxHeight * 130 / 100);
    viewMode = AutomaticView;
}

// ------------------------------------------------------------ virtual hooks

QString PListView::getStateName(int state) const
{
    return tr("State %1").arg(state);
}

// Reverse of getItemLabel, by linear search. If several items share a label, the lowest item
// number is returned; an unknown text gives -1.
int PListView::getItemFromText(const QString &text) const
{
    const auto at = std::find(itemLabels.begin(), itemLabels.end(), text);
    return at == itemLabels.end() ? -1 : int(at - itemLabels.begin());
}

// Asks for a repaint as well, because a row can look different in the new mode while keeping its
// size.
void PListView::setView(GroupDisplayView view)
{
    viewMode = view;
    setSizes(true);
}

ProcessSet PListView::getKnownItems() const
{
    ProcessSet known;
    for (const PListRow *row : rows)
        known.unite(row->getItems());
    return known;
}

// Does nothing by default. addRow connects the rows' signals to this hook and to doubleClick, so
// an override is called without further wiring.
void PListView::displayMenu(PListRow *, int, const QPoint &) {}

void PListView::doubleClick(PListRow *) {}

// ---------------------------------------------------------------- geometry

int PListView::shownRowsHeight() const
{
    // Must agree with what setSizes shows: the current row alone in the restricted mode, otherwise
    // the sum of all rows. An empty list still claims the height of one line of boxes, 22 + 8 = 30
    // at the smallest box size.
    if (onlyShowSelected && currentRow)
        return currentRow->getHeight();
    if (rows.isEmpty())
        return boxHeight + 2 * gap;
    int h = 0;
    for (const PListRow *row : rows)
        h += row->getHeight();
    return h;
}

// Asks for enough height to show the rows without scrolling, but for no more than 160; beyond that
// the scroll bar takes over.
QSize PListView::sizeHint() const
{
    return QSize(280, std::min(160, shownRowsHeight() + 2 * frameWidth()));
}

// The list may shrink until just the current row's minimum fits, so this value changes with the
// current row.
QSize PListView::minimumSizeHint() const
{
    const int h = currentRow ? currentRow->getMinimumHeight() : boxHeight + 2 * gap;
    return QSize(280, h + 2 * frameWidth());
}

// QWidget has no hook of this name, so Qt's layouts do not ask for it; fitDockToList applies it
// explicitly.
QSize PListView::maximumSizeHint() const
{
    return QSize(16777215, shownRowsHeight() + 2 * frameWidth());
}

void PListView::resizeEvent(QResizeEvent *event)
{
    // The label and three gaps are taken off, and the rest is divided by a box plus its gap. With
    // a width of 640, label 140, gap 4 and box 33 this is 488 / 37 = 13 columns. A view 280 wide
    // would give 3 and is raised to 8.
    columns = std::max(8, (event->size().width() - 3 * gap - labelWidth) / (gap + boxWidth));
    setSizes(false);
    // The rows' widths may not change with the view's, so the scroll bars
    // are brought up to date here as well.
    QScrollArea::resizeEvent(event);
}

// Stacks the rows from the top without a layout object. It has to be called after a change to the
// row list, the view mode or a row's size. With refresh the rows are also repainted when their
// geometry stays the same.
void PListView::setSizes(bool refresh)
{
    int w = width();
    int y = 0;
    for (PListRow *row : qAsConst(rows)) {
        // The mode is handed over before width and height are asked for, so that the row can
        // answer for the new mode.
        row->setCurrentView(viewMode);
        row->move(0, y);
        w = std::max(w, row->getWidth());
        const int h = row->getHeight();
        row->resize(w, h);
        row->setFixedSize(w, h);
        if (onlyShowSelected && currentRow && currentRow != row) {
            row->hide();
            row->move(0, 0);
        } else {
            row->show();
        }
        if (refresh)
            row->update();
        y += h;
    }
    // The loop has added up the hidden rows too, so the current row is moved to the top and the
    // content height is cut down to that row alone.
    if (onlyShowSelected && currentRow) {
        currentRow->show();
        currentRow->move(0, 0);
        y = currentRow->height();
    }
    // The content widget is sized here because the scroll area takes its scroll range from that
    // size. updateGeometry then tells the surrounding layout that the size hints may have changed.
    widget()->resize(w, y);
    updateGeometry();
}

int PListView::getMaxSummaryTextWidth() const
{
    int widest = 0;
    for (const PListRow *row : rows)
        widest = std::max(widest, row->getSummaryTextWidth());
    return widest;
}

// -------------------------------------------------------------------- rows

PListRow *PListView::addRow(const QString &name, bool fixed, bool autoAdded)
{
    // The content widget is the row's parent, so Qt deletes remaining rows with the view. Names
    // are not checked for duplicates.
    auto *row = new PListRow(name, widget(), this, fixed, autoAdded);
    const auto unique = Qt::UniqueConnection;
    connect(row, &PListRow::updateRowRename, this, &PListView::updateRowRename, unique);
    connect(row, &PListRow::updateSelectRow, this, &PListView::updateSelectRow, unique);
    connect(row, &PListRow::updateSelectAll, this, &PListView::updateSelectAll, unique);
    connect(row, qOverload<PListRow *, int>(&PListRow::updateSelectionNew), this,
            qOverload<PListRow *, int>(&PListView::updateSelectionNew), unique);
    connect(row, qOverload<PListRow *, const ProcessSet &>(&PListRow::updateSelectionNew), this,
            qOverload<PListRow *, const ProcessSet &>(&PListView::updateSelectionNew), unique);
    connect(row, &PListRow::updateSelectionAdd, this, &PListView::updateSelectionAdd, unique);
    connect(row, &PListRow::updateSelectionToggle, this,
            qOverload<PListRow *, int>(&PListView::updateSelectionToggle), unique);
    connect(row, &PListRow::updateSelectionRow, this, &PListView::updateSelectionRow, unique);
    connect(row, &PListRow::updateSelectionClear, this, &PListView::updateSelectionClear, unique);
    connect(row, &PListRow::updateItemAdd, this, qOverload<PListRow *, int>(&PListView::updateItemAdd), unique);
    connect(row, &PListRow::updateItemRemove, this, qOverload<PListRow *, int>(&PListView::updateItemRemove),
            unique);
    connect(row, &PListRow::updateItemsAdd, this,
            qOverload<PListRow *, const ProcessSet &>(&PListView::updateItemsAdd), unique);
    connect(row, &PListRow::updateItemsRemove, this,
            qOverload<PListRow *, const ProcessSet &>(&PListView::updateItemsRemove), unique);
    connect(row, &PListRow::displayMenu, this, &PListView::displayMenu, unique);
    connect(row, &PListRow::doubleClick, this, &PListView::doubleClick, unique);
    // The row must be in the list before setSizes, which places listed rows only. The signal comes
    // last, when the row can already be found and has its place.
    rows.append(row);
    row->show();
    setSizes(false);
    ensureVisible(0, contentsRect().height(), 50, 50);
    emit rowAdded(name);
    return row;
}

// An index out of range gives null; selectItem passes that on, which leaves the list without a
// current row.
PListRow *PListView::getRow(int index) const
{
    return index >= 0 && index < rows.size() ? rows.at(index) : nullptr;
}

// Compares names exactly and returns the topmost match, so a second row of the same name cannot be
// reached by name.
PListRow *PListView::findRow(const QString &name) const
{
    for (PListRow *row : rows) {
        if (row->getName() == name)
            return row;
    }
    return nullptr;
}

// Deletes the row at once, so callers must not use the pointer afterwards. A null row is ignored,
// which also covers the overload called with an unknown name.
void PListView::removeRow(PListRow *row)
{
    if (!row)
        return;
    // currentRow is dropped before the delete because setSizes would otherwise use the dead row.
    // The name is copied for the signal, which is sent after the row is gone.
    if (row == currentRow)
        currentRow = nullptr;
    rows.removeAll(row);
    const QString name = row->getName();
    delete row;
    setSizes(true);
    emit rowRemoved(name);
}

void PListView::removeRow(const QString &name)
{
    removeRow(findRow(name));
}

void PListView::updateRowAdd(const QString &name)
{
    addRow(name, false, false);
}

// Handles rename requests from a row and turns them down for fixed rows. renameRow has no such
// check and needs a row that is not null.
void PListView::updateRowRename(PListRow *row, const QString &name)
{
    if (row && !row->isFixed())
        renameRow(row, name);
}

void PListView::renameRow(PListRow *row, const QString &name)
{
    const QString old = row->getName();
    row->setName(name);
    row->update();
    emit rowRenamed(old, name);
}

void PListView::editRowName(const QString &name)
{
    if (PListRow *row = findRow(name))
        row->editName();
}

// Empties the list without sending rowRemoved or selection signals. The number of states, their
// colours, the item labels and the view mode are kept.
void PListView::reset()
{
    qDeleteAll(rows);
    rows.clear();
    currentRow = nullptr;
    lastItem = -1;
    for (int s = 0; s < numStates && s < int(stateItems.size()); ++s)
        stateItems[size_t(s)].clear();
    itemStates.clear();
}

void PListView::refresh()
{
    for (PListRow *row : qAsConst(rows))
        row->update();
}

// --------------------------------------------------------------- selection

void PListView::setCurrentRow(PListRow *row)
{
    // The row being left loses a selection of several items but keeps a single one: {2, 5} is
    // cleared, {5} is still there on return. update only schedules painting, so the clearing that
    // follows it is still drawn.
    if (row != currentRow) {
        if (currentRow) {
            currentRow->select(false);
            currentRow->update();
            if (currentRow->getNumSelected() > 1)
                currentRow->selectionClear();
        }
        currentRow = row;
        if (row) {
            row->select(true);
            row->update();
            // A newly current row starts with its first item as lastItem. Callers must therefore
            // set their own lastItem after setCurrentRow, not before.
            lastItem = row->isEmpty() ? -1 : row->getFirstItem();
        } else {
            lastItem = -1;
        }
    }
    // Needed because the minimum height, and in the restricted mode the visible row, depend on the
    // current row.
    setSizes(false);
}

void PListView::emitSelection()
{
    if (!currentRow)
        return;
    // The row learns its entry item even while signals are suppressed; suppression stops only the
    // outward signals.
    currentRow->setEntryItem(lastItem);
    if (suppressSelectionSignals)
        return;
    emit click();
    // A slot connected to click may have removed the current row, so the pointer is tested again
    // before use.
    if (!currentRow)
        return;
    const QString name = currentRow->getName();
    const int n = currentRow->getNumSelected();
    // An empty selection is reported as singleSelection with item -1, not by a signal of its own.
    if (n == 0)
        emit singleSelection(name, -1);
    else if (n == 1)
        emit singleSelection(name, currentRow->getSelectedList().first());
    else
        emit multipleSelection(name, currentRow->getSelected());
}

void PListView::updateSelectAll(PListRow *row)
{
    setCurrentRow(row);
    if (currentRow) {
        currentRow->selectAll();
        currentRow->update();
    }
    emitSelection();
}

// Shows the order the selection slots follow: setCurrentRow, change, repaint, lastItem,
// emitSelection. A null row just ends the current selection context, and emitSelection then stays
// silent. Item -1 clears the selection.
void PListView::updateSelectionNew(PListRow *row, int i)
{
    setCurrentRow(row);
    if (currentRow) {
        if (i == -1)
            currentRow->selectionClear();
        else
            currentRow->selectionNew(i);
        currentRow->update();
        lastItem = i;
    }
    emitSelection();
}

void PListView::updateSelectionNew(PListRow *row, const ProcessSet &set)
{
    setCurrentRow(row);
    if (currentRow) {
        if (set.isEmpty())
            currentRow->selectionClear();
        else
            currentRow->selectionNew(set);
        currentRow->update();
        lastItem = set.isEmpty() ? -1 : set.first();
    }
    emitSelection();
}

// Item -1 leaves the selection as it is but still resets lastItem and reports the selection again.
void PListView::updateSelectionAdd(PListRow *row, int i)
{
    setCurrentRow(row);
    if (currentRow) {
        if (i != -1)
            currentRow->selectionAdd(i);
        currentRow->update();
        lastItem = i;
    }
    emitSelection();
}

void PListView::updateSelectionRemove(PListRow *row, int i)
{
    setCurrentRow(row);
    if (currentRow) {
        if (i != -1)
            currentRow->selectionRemove(i);
        currentRow->update();
        lastItem = i;
    }
    emitSelection();
}

void PListView::updateSelectionClear(PListRow *row)
{
    setCurrentRow(row);
    if (currentRow) {
        currentRow->selectionClear();
        currentRow->update();
        lastItem = currentRow->isEmpty() ? -1 : currentRow->getFirstItem();
    }
    emitSelection();
}

// lastItem moves to an item that was switched on. If one is switched off while others stay
// selected, lastItem is left alone; if nothing is selected any more, it returns to the row's first
// item.
void PListView::updateSelectionToggle(PListRow *row, int i)
{
    setCurrentRow(row);
    if (currentRow) {
        if (i != -1)
            currentRow->selectionToggle(i);
        currentRow->update();
        if (i != -1 && currentRow->isItemSelected(i))
            lastItem = i;
        else if (currentRow->isSelectionEmpty())
            lastItem = currentRow->isEmpty() ? -1 : currentRow->getFirstItem();
    }
    emitSelection();
}

void PListView::updateSelectionToggle(PListRow *row, const ProcessSet &set)
{
    setCurrentRow(row);
    if (currentRow) {
        currentRow->selectionToggle(set);
        currentRow->update();
        // The first member of the set stands for the whole set when lastItem is chosen.
        if (!set.isEmpty() && currentRow->isItemSelected(set.first()))
            lastItem = set.first();
        else if (currentRow->isSelectionEmpty())
            lastItem = currentRow->isEmpty() ? -1 : currentRow->getFirstItem();
    }
    emitSelection();
}

void PListView::updateSelectionRow(PListRow *row, int i)
{
    setCurrentRow(row);
    if (currentRow) {
        if (i != -1) {
            // Extends from lastItem to i: 3 then 7 passes both ends to selectionRow, and 7 becomes
            // the start of the next extension. Without a start, i alone is added. In a row that
            // has just become current the start is its first item, set by setCurrentRow.
            if (lastItem == -1)
                currentRow->selectionAdd(i);
            else if (i != lastItem)
                currentRow->selectionRow(lastItem, i);
        }
        currentRow->update();
        lastItem = i;
    }
    emitSelection();
}

// Makes the row current and gives it the focus without emitting selection signals; callers that
// want them must follow with a selection slot, as keyPressEvent does.
void PListView::updateSelectRow(PListRow *row)
{
    setCurrentRow(row);
    if (currentRow) {
        currentRow->setFocus(Qt::OtherFocusReason);
        currentRow->setEntryItem(lastItem);
    }
    refresh();
}

void PListView::selectItem(int row, int item)
{
    updateSelectionNew(getRow(row), item);
}

void PListView::setLastItem(int i)
{
    lastItem = i;
    if (currentRow)
        currentRow->setEntryItem(i);
}

void PListView::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    if (key != Qt::Key_Up && key != Qt::Key_Down) {
        // Ignoring the event lets Qt offer the key to the parent widget.
        event->ignore();
        return;
    }
    event->accept();
    if (rows.isEmpty())
        return;
    const int a = rows.indexOf(currentRow);
    // With no current row indexOf gives -1, and both keys then pick row 0. At the ends the index
    // is held: Up from 1 or 0 gives 0, Down on the last row stays there.
    PListRow *row = key == Qt::Key_Up ? rows.at(a >= 2 ? a - 1 : 0) : rows.at(std::min(rows.size() - 1, a + 1));
    updateSelectRow(row);
    if (!currentRow)
        return;
    // updateSelectRow was silent, so one of these calls has to announce the new row. Adding an
    // item that is already selected keeps the row's selection and still sends the signals.
    if (!currentRow->isSelectionEmpty())
        updateSelectionAdd(currentRow, currentRow->getSelectedList().first());
    else if (currentRow->isEmpty())
        updateSelectionClear(currentRow);
    else
        updateSelectionNew(currentRow, currentRow->getFirstItem());
}

// ------------------------------------------------------------------- items

void PListView::addItem(PListRow *row, int item)
{
    // The first row serves as the list of known items: an item it lacks counts as new and enters
    // state 0. The test must precede row->addItem, since row may itself be the first row. No
    // layout is done here; updateItemAdd does it.
    if (usingStates && !rows.isEmpty() && !rows.first()->contains(item) && !stateItems.empty())
        stateItems[0].add(item);
    row->addItem(item);
    emit itemAdded(row->getName(), item);
}

void PListView::addItems(PListRow *row, const ProcessSet &set)
{
    // Items already known keep their state: with 0 to 3 in the first row, adding {2, 3, 4} puts
    // only 4 into state 0.
    if (usingStates && !rows.isEmpty() && !stateItems.empty())
        stateItems[0].unite(set.subtracted(rows.first()->getItems()));
    row->addItems(set);
    emit itemsAdded(row->getName(), set);
}

// Has to run while the items are still in the row, so that the selection never points at something
// already removed. Both callers make sure that remaining is not empty, so a neighbour is found.
void PListView::moveSelectionOffRemoved(PListRow *row, int lowestRemoved, const ProcessSet &remaining)
{
    lastItem = neighbourOf(remaining, lowestRemoved);
    updateSelectionNew(row, lastItem);
}

void PListView::removeItem(PListRow *row, int item)
{
    // A row keeps its last item; the request is dropped without a signal.
    if (row->getNumItems() == 1)
        return;
    if (row == currentRow && row->isItemSelected(item)) {
        // A sole selected item passes the selection to its neighbour: removing 3 from {1, 3, 6}
        // selects 1. With more selected, the item is just switched off.
        if (row->getNumSelected() < 2) {
            ProcessSet remaining = row->getItems();
            remaining.remove(item);
            moveSelectionOffRemoved(row, item, remaining);
        } else {
            updateSelectionToggle(row, item);
        }
    }
    row->removeItem(item);
    setSizes(false);
    emit itemRemoved(row->getName(), item);
}

void PListView::removeItems(PListRow *row, const ProcessSet &set)
{
    const ProcessSet remaining = row->getItems().subtracted(set);
    // A set that would empty the row is refused as a whole, not in part.
    if (remaining.isEmpty())
        return;
    const ProcessSet selectedRemoved = row->getSelectedList().intersected(set);
    if (row == currentRow && !selectedRemoved.isEmpty()) {
        if (row->getNumSelected() < 2) {
            // The search starts at the lowest item of the set, not at the selected one: with items
            // 0 to 5, 4 selected and {2, 4} removed, the selection goes to 1.
            moveSelectionOffRemoved(row, set.first(), remaining);
        } else {
            // The remaining selection is set in one go, so listeners get one report instead of one
            // per removed item.
            ProcessSet kept = row->getSelectedList();
            kept.subtract(selectedRemoved);
            row->selectionNew(kept);
            row->update();
            if (kept.isEmpty())
                lastItem = remaining.first();
            emitSelection();
        }
    }
    row->removeItems(set);
    setSizes(false);
    // The signal carries the set as requested, including members the row did not hold.
    emit itemsRemoved(row->getName(), set);
}

void PListView::replaceItems(PListRow *row, const ProcessSet &set)
{
    const ProcessSet items = row->getItems();
    const ProcessSet toAdd = set.subtracted(items);
    const ProcessSet toRemove = items.subtracted(set);
    removeItems(row, toRemove);
    addItems(row, toAdd);
}

// The slots taking a row name only look it up. An unknown name becomes a null row, which the
// pointer versions ignore.
void PListView::updateItemAdd(const QString &row, int item)
{
    updateItemAdd(findRow(row), item);
}

void PListView::updateItemRemove(const QString &row, int item)
{
    updateItemRemove(findRow(row), item);
}

void PListView::updateItemsAdd(const QString &row, const ProcessSet &set)
{
    updateItemsAdd(findRow(row), set);
}

void PListView::updateItemsRemove(const QString &row, const ProcessSet &set)
{
    updateItemsRemove(findRow(row), set);
}

void PListView::updateItemAdd(PListRow *row, int item)
{
    if (!row)
        return;
    addItem(row, item);
    setSizes(true);
}

void PListView::updateItemRemove(PListRow *row, int item)
{
    if (!row)
        return;
    removeItem(row, item);
    setSizes(true);
}

void PListView::updateItemsAdd(PListRow *row, const ProcessSet &set)
{
    if (!row)
        return;
    addItems(row, set);
    setSizes(true);
}

void PListView::updateItemsRemove(PListRow *row, const ProcessSet &set)
{
    if (!row)
        return;
    removeItems(row, set);
    setSizes(true);
}

void PListView::updateItemsReplace(PListRow *row, const ProcessSet &set)
{
    if (!row)
        return;
    replaceItems(row, set);
    setSizes(true);
}

void PListView::remapRanks(const QMap<int, int> &map)
{
    // State map, state sets and rows must all be translated by the same map, or colours would stay
    // with the old numbers.
    itemStates = remappedItemStates(itemStates, map);
    for (ProcessSet &set : stateItems)
        set.remapRanks(map);
    for (PListRow *row : qAsConst(rows))
        row->remapRanks(map);
    refresh();
}

// ------------------------------------------------------------------ states

void PListView::setNumStates(int n)
{
    // Both vectors always get exactly numStates entries; the loops and range checks below rely on
    // that. A negative count becomes 0, and colours of added states are invalid until set.
    numStates = std::max(0, n);
    stateItems.resize(size_t(numStates));
    stateColors.resize(size_t(numStates));
}

void PListView::setStateColors(int state, const QColor &normal, const QColor &selected)
{
    // setNumStates has to come first, since colours for a state that does not exist yet are
    // dropped with a warning.
    if (state < 0 || state >= numStates) {
        qWarning("PListView::setStateColors : state %d out of range", state);
        return;
    }
    stateColors[size_t(state)] = {normal, selected};
}

void PListView::setItemState(int item, int state)
{
    // Adding to one set and removing from the others keeps an item in at most one state. A state
    // out of range is stored in the map but puts the item in no set.
    itemStates.setValue(item, state);
    for (int s = 0; s < numStates; ++s) {
        if (s == state)
            stateItems[size_t(s)].add(item);
        else
            stateItems[size_t(s)].remove(item);
    }
    refresh();
}

void PListView::setItemsState(const ProcessSet &set, int state)
{
    // Does the same for many items with a single repaint.
    itemStates.insert(set, state);
    for (int s = 0; s < numStates; ++s) {
        if (s == state)
            stateItems[size_t(s)].unite(set);
        else
            stateItems[size_t(s)].subtract(set);
    }
    refresh();
}

ProcessSet PListView::getItemsInState(int state) const
{
    return state >= 0 && state < numStates ? stateItems[size_t(state)] : ProcessSet();
}

QColor PListView::getStateColor(int item, bool selected) const
{
    const int state = itemStates.value(item);
    // An invalid QColor tells the caller that there is no colour for this state, as can happen
    // after the number of states was reduced.
    if (state < 0 || state >= int(stateColors.size()))
        return QColor();
    const auto &pair = stateColors[size_t(state)];
    return selected ? pair.second : pair.first;
}

void PListView::setUsingStates(bool on)
{
    // States can be switched on only once there are some; switching off is always accepted.
    if (on && numStates == 0) {
        qWarning("PListView::setUsingStates : set a number of states first");
        return;
    }
    usingStates = on;
}

// ------------------------------------------------------------------- texts

void PListView::setItemNouns(const QString &singular, const QString &plural)
{
    itemNoun = singular;
    itemNounPlural = plural;
}

QString PListView::getCountText(int n) const
{
    // Only exactly 1 takes the singular, so 0 gets the plural noun.
    return QString::number(n) + QLatin1Char(' ') + (n == 1 ? itemNoun : itemNounPlural);
}

void PListView::setItemLabel(int item, const QString &label)
{
    if (item < 0)
        return;
    // Labels are indexed by item number, so a label for item 1000 makes 1001 entries; those
    // skipped hold null strings.
    if (size_t(item) >= itemLabels.size())
        itemLabels.resize(size_t(item) + 1);
    itemLabels[size_t(item)] = label;
}

QString PListView::getItemLabel(int item) const
{
    return item >= 0 && size_t(item) < itemLabels.size() ? itemLabels[size_t(item)] : QString();
}

void PListView::setRowColor(const QString &name, const QColor &colour)
{
    if (PListRow *row = findRow(name))
        row->setRowColor(colour);
}

void PListView::setRowColorHL(const QString &name, const QColor &colour)
{
    if (PListRow *row = findRow(name))
        row->setRowColorHL(colour);
}

void PListView::setRowColorFaded(const QString &name, const QColor &colour)
{
    if (PListRow *row = findRow(name))
        row->setRowColorFaded(colour);
}

// -------------------------------------------------------------- view modes

void PListView::addViewActions(QMenu *menu)
{
    if (rows.isEmpty())
        return;
    // The first row's size decides for the whole list. Above 128 items the detailed mode is
    // disabled, and if it was active the mode falls back to automatic before the check marks are
    // set.
    const bool allowDetailed = rows.first()->getNumItems() <= 128;
    if (viewMode == DetailedView && !allowDetailed)
        viewMode = AutomaticView;
    detailedAction->setChecked(viewMode == DetailedView);
    detailedAction->setEnabled(allowDetailed);
    summaryAction->setChecked(viewMode == SummaryView);
    automaticAction->setChecked(viewMode == AutomaticView);
    menu->addAction(detailedAction);
    menu->addAction(summaryAction);
    menu->addAction(automaticAction);
}

QString PListView::getViewName() const
{
    switch (viewMode) {
    case AutomaticView:
        return QStringLiteral("AutomaticView");
    case DetailedView:
        return QStringLiteral("DetailedView");
    case SummaryView:
        return QStringLiteral("SummaryView");
    }
    return QStringLiteral("UnknownView");
}

// Reads the names that getViewName returns, in upper or lower case. Any other text, "UnknownView"
// included, leaves the mode unchanged.
void PListView::setViewName(const QString &text)
{
    const QString lower = text.toLower();
    if (lower == QLatin1String("automaticview"))
        setView(AutomaticView);
    else if (lower == QLatin1String("detailedview"))
        setView(DetailedView);
    else if (lower == QLatin1String("summaryview"))
        setView(SummaryView);
}

void PListView::onlyShowSelectedRow(bool on)
{
    // Takes effect only while there is a current row; without one all rows stay visible.
    onlyShowSelected = on;
    setSizes(true);
}

// ------------------------------------------------------------- auto-scroll

void PListView::startAutoScrolling(int stepSize)
{
    // Takes the first step at once instead of after 100 ms. Calling it again changes the step and
    // restarts the timer; a step of 0 stops it.
    autoScrollStep = stepSize;
    if (stepSize == 0) {
        autoScrollTimer.stop();
        return;
    }
    autoScroll();
    autoScrollTimer.start(100);
}

void PListView::stopAutoScrolling()
{
    autoScrollTimer.stop();
}

void PListView::autoScroll()
{
    // A positive step moves the list towards its bottom edge.
    QScrollBar *bar = verticalScrollBar();
    // The scroll bar clamps the value to its range, so ticks at either end do nothing. The timer
    // runs on until it is stopped.
    bar->setValue(bar->value() + autoScrollStep);
}

// Here extra is the height the dock needs besides the list; the dock's margins are added to it.
void fitDockToList(QDockWidget *dock, const PListView *list, int extra)
{
    const QMargins margins = dock->contentsMargins();
    extra += margins.top() + margins.bottom();
    const int preferred = extra + list->sizeHint().height();
    if (dock->height() < preferred) {
        // A raised minimum forces a dock that is too low to grow. The layout must be activated
        // now, because the lower minimum set below would otherwise replace this one before it had
        // any effect. With extra 20 and a hint of 150, a dock 100 high grows to 170.
        dock->setMinimumSize(0, preferred);
        if (QWidget *parent = dock->parentWidget()) {
            if (parent->layout())
                parent->layout()->activate();
            QCoreApplication::removePostedEvents(parent, QEvent::LayoutRequest);
        }
    }
    // The lasting limits let the user shrink the dock to one row or enlarge it until all shown
    // rows fit. The clamp keeps the sum within Qt's largest widget size.
    dock->setMinimumSize(0, extra + list->minimumSizeHint().height());
    dock->setMaximumSize(QWIDGETSIZE_MAX, std::min(QWIDGETSIZE_MAX, extra + list->maximumSizeHint().height()));
}
