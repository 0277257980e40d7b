/*
 * Holds one row's set of items and its selection, lays the items out as boxes in a grid, and turns
 * mouse, key, drag and rename input into requests to the list view. The input handlers do not
 * change the sets themselves: they emit update signals, and the item and selection methods at the
 * top carry out the changes when called. Drawing positions and hit tests share the view's gap, box
 * size and column count, so both directions must use the same arithmetic. A press records the item
 * and position that the later release, move and context menu handlers read.
 */
#include "debugger/gui/processes/plistrow.h"

#include "debugger/gui/processes/plistrowitemvalidator.h"
#include "debugger/gui/processes/plistview.h"
#include "gui/processsettext.h"

#include <QApplication>
#include <QBitmap>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRandomGenerator>
#include <QToolTip>
#include <QtDebug>

#include <algorithm>

const char *const PListRow::MimeType = "text/vnd.kyr-process-list";

namespace {

// The second format of a drag made here: a mark drawn once per run of the
// program, so that a drop can tell a selection dragged in this program from
// bytes another program offers under the same format.
const char *const OriginMimeType = "application/x-corveth-process-list-origin";

// The static is filled on first use and then stays the same, so the mark written by makeMimeData()
// equals the one isOwnDrag() compares later. Sixteen bytes are filled as four 32-bit numbers and
// give 32 hex characters.
const QByteArray &thisProgramsDragMark()
{
    static const QByteArray mark = [] {
        QByteArray bytes(16, '\0');
        QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), 4);
        return bytes.toHex();
    }();
    return mark;
}

}  // namespace

// The view must be set before the body runs, since setName() and the button's text ask it for
// widths and wording. The child widgets belong to the row through Qt's parent ownership.
PListRow::PListRow(const QString &rowName, QWidget *parent, PListView *view, bool isFixedRow, bool isAutoAddedRow)
    : QWidget(parent),
      owner(view),
      fixed(isFixedRow),
      itemEntry(new QLineEdit(this)),
      nameEditor(new QLineEdit(this)),
      expandButton(new QPushButton(this)),
      autoAdded(isAutoAddedRow)
{
    setName(rowName);
    setAcceptDrops(true);
    // Without a focus policy that takes clicks and tabs, the row would not get the keys handled in
    // keyPressEvent().
    setFocusPolicy(Qt::StrongFocus);
    if (fixed)
        editable = false;

    itemEntry->hide();
    itemEntry->setAlignment(Qt::AlignHCenter);
    itemEntry->setValidator(new PListRowItemValidator(this));
    connect(itemEntry, &QLineEdit::returnPressed, this, &PListRow::selectItemViaEdit);

    nameEditor->hide();
    connect(nameEditor, &QLineEdit::returnPressed, this, &PListRow::editingDone);
    // A click reported by the view ends a rename in the same way as Return. Every row gets this
    // signal, so editingDone() has to do nothing where no editor is open.
    connect(owner, &PListView::click, this, &PListRow::editingDone);

    expandButton->hide();
    expandButton->setCheckable(true);
    expandButton->setText(tr("Show %1").arg(owner->getItemNounPlural()));
    // The button's checked state is read by getEffectiveView(), so a click can change both the
    // drawing and the height of the row: it repaints the row and calls the view's setSizes().
    connect(expandButton, &QPushButton::clicked, this, qOverload<>(&QWidget::update));
    connect(expandButton, &QPushButton::clicked, owner, qOverload<bool>(&PListView::setSizes));

    setCurrentView(AutomaticView);
}

PListRow::~PListRow() = default;

// ------------------------------------------------------------------- items

void PListRow::addItem(int item, const QPixmap &pixmap)
{
    if (item < 0)
        return;
    items.add(item);
    if (!pixmap.isNull()) {
        // Pixmaps are indexed by the item's own number, not by its place in the row. Adding item 7
        // to an empty vector makes eight slots, with null pixmaps in slots 0 to 6. A null pixmap
        // passed in leaves an earlier one in place.
        if (size_t(item) >= pixmaps.size())
            pixmaps.resize(size_t(item) + 1);
        pixmaps[size_t(item)] = pixmap;
    }
}

void PListRow::addItems(const ProcessSet &set)
{
    items.unite(set);
}

void PListRow::removeItem(int item)
{
    items.remove(item);
}

void PListRow::removeItems(const ProcessSet &set)
{
    items.subtract(set);
}

void PListRow::removeAll()
{
    items.clear();
    pixmaps.clear();
}

// The lowest item, or -1 for an empty row.
int PListRow::getFirstItem() const
{
    return items.isEmpty() ? -1 : items.first();
}

void PListRow::remapRanks(const QMap<int, int> &map)
{
    // Items and selection are renumbered with the same map, so that the selection goes on naming
    // the same processes.
    items.remapRanks(map);
    selected.remapRanks(map);
}

// --------------------------------------------------------------- selection

int PListRow::getSingleSelected() const
{
    if (selected.size() == 1)
        return selected.first();
    qWarning("PListRow::getSingleSelected() : Improper use of function - more than one item selected\n");
    return -1;
}

// Replaces the selection by one item; -1 leaves it empty.
void PListRow::selectionNew(int i)
{
    selected.clear();
    if (i != -1)
        selected.add(i);
}

void PListRow::selectionAdd(int i)
{
    if (i >= 0)
        selected.add(i);
}

// Returns how many items were taken out, 0 or 1, which selectionToggle() uses to decide whether to
// add the item instead.
uint PListRow::selectionRemove(int i)
{
    if (!selected.contains(i))
        return 0;
    selected.remove(i);
    return 1;
}

void PListRow::selectionToggle(int i)
{
    if (selectionRemove(i) == 0)
        selectionAdd(i);
}

void PListRow::selectionToggle(const ProcessSet &set)
{
    // The overlap must be taken before the union, or it could no longer be told apart. With {1, 2}
    // selected and {2, 3} given, the overlap is {2}, the union {1, 2, 3} and the result {1, 3}.
    const ProcessSet both = selected.intersected(set);
    selected.unite(set);
    selected.subtract(both);
}

void PListRow::selectionRow(int a, int b)
{
    ProcessSet range;
    // The ends may come in either order, and the range excludes its upper end, hence the + 1. For
    // 7 and 3 the range covers 3 to 7; a row holding 1, 4, 7 and 9 adds 4 and 7. What was selected
    // before stays selected.
    range.addRange(std::min(a, b), std::max(a, b) + 1);
    selected.unite(range.intersected(items));
}

// ---------------------------------------------------------------- geometry

int PListRow::getEffectiveView() const
{
    const int n = items.size();
    if (n > 128)
        return SummaryView;
    if (expandButton->isChecked())
        return DetailedView;
    if (viewSetting != AutomaticView)
        return viewSetting;
    return n > 32 ? SummaryView : DetailedView;
}

bool PListRow::showsExpandButton() const
{
    const int n = items.size();
    return rowSelected && (viewSetting == SummaryView || (viewSetting == AutomaticView && n > 32)) && n < 128;
}

int PListRow::getWidth() const
{
    const int gap = owner->getGap();
    return 3 * gap + owner->getLabelWidth()
           + (gap + owner->getBoxWidth()) * std::min(owner->getColumns(), items.size());
}

int PListRow::getMinimumHeight() const
{
    const int gap = owner->getGap();
    const int cols = owner->getColumns();
    const int view = getEffectiveView();
    double lines = (view != DetailedView || items.isEmpty()) ? 1 : (items.size() - 1) / cols + 1;
    double box = owner->getBoxHeight();
    if (lines == 1 && (showsExpandButton() || (rowSelected && view != DetailedView))) {
        lines = 1.5;
        box = owner->getBoxHeight() + 2;
    }
    return int((lines + 1) * gap + box * lines);
}

// An item the row lacks gives the index of the next higher one, and -1 when there is none. In a
// row of 2, 5 and 9, item 5 gives 1, item 6 gives 2 and item 10 gives -1.
int PListRow::indexOfItem(int item) const
{
    const auto at = items.lowerBound(item);
    return at == items.end() ? -1 : at - items.begin();
}

int PListRow::itemAtIndex(int index) const
{
    if (index < 0 || index >= items.size())
        return -1;
    // Range by range, so that a large row is not walked member by member.
    int rest = index;
    // Each range runs from first up to but not including second. With ranges 0-4 and 8-10, index 5
    // passes the first range, leaving 1, and gives 8 + 1 = 9.
    for (auto r = items.rangesBegin(); r != items.rangesEnd(); ++r) {
        const int length = r->second - r->first;
        if (rest < length)
            return r->first + rest;
        rest -= length;
    }
    return -1;
}

// Top left corner of the item's box, in the row's coordinates. columnAt() and lineAt() undo this
// arithmetic, so a change to the offsets here must be made there too.
QPoint PListRow::itemPosition(int item) const
{
    const int gap = owner->getGap();
    const int cols = owner->getColumns();
    const int index = items.lowerBound(item) - items.begin();
    return QPoint(owner->getLabelWidth() + 3 * gap + (gap + owner->getBoxWidth()) * (index % cols),
                  gap + (index / cols) * (gap + owner->getBoxHeight()));
}

QRect PListRow::itemRect(int item) const
{
    return QRect(itemPosition(item), QSize(owner->getBoxWidth(), owner->getBoxHeight()));
}

// Gives -1 left of the boxes and in the gaps between them. With a label width of 100, gap 4 and
// box width 20, boxes start at 112 every 24 pixels: x = 140 is 28 in, remainder 4, so column 1; x
// = 133 has remainder 21 and lies in a gap. The result may exceed the last column, which itemAt()
// checks.
int PListRow::columnAt(int x) const
{
    const int x0 = owner->getLabelWidth() + 3 * owner->getGap();
    if (x < x0)
        return -1;
    const int step = owner->getGap() + owner->getBoxWidth();
    return (x - x0) % step < owner->getBoxWidth() ? (x - x0) / step : -1;
}

int PListRow::lineAt(int y) const
{
    const int gap = owner->getGap();
    if (y < gap)
        return -1;
    const int step = gap + owner->getBoxHeight();
    return (y - gap) % step < owner->getBoxHeight() ? (y - gap) / step : -1;
}

int PListRow::itemAt(const QPoint &point) const
{
    // A summary has no boxes to hit, so the first selected item stands for the whole row.
    if (getEffectiveView() == SummaryView)
        return selected.isEmpty() ? -1 : selected.first();
    const int cols = owner->getColumns();
    const int column = columnAt(point.x());
    const int line = lineAt(point.y());
    if (column == -1 || column >= cols || line == -1)
        return -1;
    // Worked out in 64 bits, so that a large line number times the column count cannot overflow
    // before it is compared with the size.
    const qint64 index = qint64(column) + qint64(line) * cols;
    return index < items.size() ? itemAtIndex(int(index)) : -1;
}

// ------------------------------------------------------------------- texts

void PListRow::setName(const QString &text)
{
    name = text;
    shortName = text;
    const int avail = owner->getLabelWidth() - 2 * owner->getGap();
    const QFontMetrics fm(font());
    const QString dots = tr("...");
    const auto widthOf = [&](const QString &inner) {
        return fm.horizontalAdvance(QStringLiteral("[ ") + inner + QStringLiteral(" ]"));
    };
    if (widthOf(shortName) < avail)
        return;
    do
        shortName.chop(1);
    while (!shortName.isEmpty() && widthOf(shortName + dots) > avail);
    shortName += dots;
}

// The tool tip is written only when the list was cut short; otherwise the caller's string keeps
// its value, so it should start out empty.
QString PListRow::getSummaryText(QString *toolTip) const
{
    bool truncated = false;
    const QString list = processSetToString(items, 30, 0, true, &truncated, true);
    if (truncated && toolTip)
        *toolTip = processSetToString(items, 150, 80, false, nullptr, true);
    return tr("%1 (%2)").arg(list, owner->getCountText(items.size()));
}

int PListRow::getSummaryTextWidth() const
{
    return fontMetrics().horizontalAdvance(getSummaryText(nullptr));
}

void PListRow::setEntryItem(int item)
{
    QString text;
    if (item == -1)
        text = tr("none");
    else if (owner->isUsingItemLabels())
        text = owner->getItemLabel(item);
    else
        text = QString::number(item);
    itemEntry->setText(text);
}

// ------------------------------------------------------------------ colours

bool PListRow::isCurrentIndicated() const
{
    return rowSelected && owner->isSelectedRowIndicated();
}

// Faded mode comes before everything else; black is given only for a strong colour on a row that
// is not marked as current.
QColor PListRow::getBackgroundColor(bool strong) const
{
    if (owner->isFadedMode())
        return rowColorFaded;
    if (isCurrentIndicated() || !strong)
        return rowColor;
    return QColor(Qt::black);
}

// -------------------------------------------------------------------- mouse

void PListRow::mousePressEvent(QMouseEvent *event)
{
    emit updateSelectRow(this);
    const bool summary = getEffectiveView() == SummaryView;
    if (summary)
        pressedItem = !selected.isEmpty() ? selected.first() : getFirstItem();
    else
        pressedItem = itemAt(event->pos());
    // The right button leaves the selection alone, but pressedItem has been set by now for
    // contextMenuEvent() to pass on.
    if (event->button() == Qt::RightButton)
        return;
    if (summary) {
        emit updateSelectionNew(this, pressedItem);
        return;
    }
    pressPos = event->pos();
    pendingClick = false;
    pressInDetailedView(event);
}

// A press on an unselected item acts at once. A press on a selected one is put off through
// pendingClick until the release, so that several selected items can be dragged without the press
// first reducing them to one.
void PListRow::pressInDetailedView(QMouseEvent *event)
{
    if (pressedItem == -1) {
        // Beside the boxes an existing selection is kept: adding an item that is already selected
        // changes nothing in the set. Otherwise the row's first item is chosen.
        if (!selected.isEmpty())
            emit updateSelectionAdd(this, selected.first());
        else if (items.isEmpty())
            emit updateSelectionClear(this);
        else
            emit updateSelectionNew(this, items.first());
        return;
    }
    if (!owner->isMultipleSelectEnabled()) {
        emit updateSelectionNew(this, pressedItem);
        return;
    }
    const bool isSelected = selected.contains(pressedItem);
    if (event->modifiers() & Qt::ShiftModifier) {
        emit updateSelectionRow(this, pressedItem);
    } else if (event->modifiers() & Qt::ControlModifier) {
        // The last selected item is not deselected.
        if (selected.size() <= 1 && !selected.isEmpty() && pressedItem == selected.first())
            return;
        if (!isSelected)
            emit updateSelectionToggle(this, pressedItem);
        else
            pendingClick = true;
    } else if (!isSelected) {
        emit updateSelectionNew(this, pressedItem);
    } else {
        pendingClick = true;
    }
}

void PListRow::mouseReleaseEvent(QMouseEvent *event)
{
    if (getEffectiveView() != DetailedView)
        return;
    // Carries out the put-off click. After a drag pressedItem is -1, which is no selected item, so
    // the selection dragged is not changed here.
    if (pendingClick && selected.contains(pressedItem)) {
        if (event->modifiers() & Qt::ControlModifier)
            emit updateSelectionToggle(this, pressedItem);
        else
            emit updateSelectionNew(this, pressedItem);
    }
    pendingClick = false;
    pressedItem = -1;
}

void PListRow::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Only the label part of the row reacts here; double clicks on the boxes go to the base class.
    if (event->button() == Qt::LeftButton && event->pos().x() < 2 * owner->getGap() + owner->getLabelWidth()) {
        event->accept();
        emit doubleClick(this);
        return;
    }
    QWidget::mouseDoubleClickEvent(event);
}

void PListRow::contextMenuEvent(QContextMenuEvent *event)
{
    event->accept();
    emit displayMenu(this, pressedItem, event->globalPos());
}

// ---------------------------------------------------------------------- keys

void PListRow::keyPressEvent(QKeyEvent *event)
{
    // A summary row takes no key; Up and Down go on to the view.
    if (getEffectiveView() != DetailedView) {
        event->ignore();
        return;
    }
    if (event->key() == Qt::Key_A && (event->modifiers() & Qt::ControlModifier)) {
        event->accept();
        emit updateSelectAll(this);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Delete:
        if (fixed) {
            event->ignore();
            return;
        }
        event->accept();
        // A copy is passed, so the selection may change during the removal without changing the
        // set being removed.
        emit updateItemsRemove(this, ProcessSet(selected));
        return;
    case Qt::Key_Left:
    case Qt::Key_Right: {
        event->accept();
        const int n = items.size();
        const int b = indexOfItem(owner->getLastItem());
        // The step is held within the row: of three items, Right from index 2 stays at 2 and Left
        // from 0 stays at 0. When the view's last item lies beyond all of this row's, b is -1 and
        // both keys go to the first item.
        const int c = event->key() == Qt::Key_Left ? std::max(b - 1, 0) : (b + 1 < n ? b + 1 : n - 1);
        const int d = itemAtIndex(c);
        if (owner->isMultipleSelectEnabled() && (event->modifiers() & Qt::ShiftModifier))
            emit updateSelectionRow(this, d);
        else
            emit updateSelectionNew(this, d);
        return;
    }
    default:
        event->ignore();
    }
}

// ---------------------------------------------------------------- dragging

QMimeData *PListRow::makeMimeData(const ProcessSet &set)
{
    auto *data = new QMimeData;
    const QString text = set.toString();
    data->setText(text);
    data->setData(QString::fromLatin1(MimeType), text.toLocal8Bit());
    data->setData(QString::fromLatin1(OriginMimeType), thisProgramsDragMark());
    return data;
}

bool PListRow::isOwnDrag(const QMimeData *data)
{
    return data && data->hasFormat(QString::fromLatin1(MimeType))
           && data->data(QString::fromLatin1(OriginMimeType)) == thisProgramsDragMark();
}

// Data without this run's mark gives an empty set, so its text is never parsed.
ProcessSet PListRow::droppedItems(const QMimeData *data)
{
    if (!isOwnDrag(data))
        return ProcessSet();
    return ProcessSet(QString::fromLocal8Bit(data->data(QString::fromLatin1(MimeType))));
}

void PListRow::mouseMoveEvent(QMouseEvent *event)
{
    if (getEffectiveView() != DetailedView || !owner->isDragAndDropEnabled() || pressedItem == -1)
        return;
    // Small movements during a click do not count as a drag until they exceed the platform's start
    // distance.
    if ((pressPos - event->pos()).manhattanLength() <= QApplication::startDragDistance())
        return;
    startDrag();
}

// Draws the selected boxes into a picture just large enough to hold them and reports its corner in
// row coordinates. The selection must not be empty, as the size comes from the smallest and
// largest box positions; startDrag() checks this first.
QPixmap PListRow::dragPixmap(QPoint *topLeft) const
{
    const int boxW = owner->getBoxWidth();
    const int boxH = owner->getBoxHeight();
    int minX = 1000000, minY = 1000000, maxX = 0, maxY = 0;
    std::vector<QPoint> boxes;
    for (const int item : selected) {
        const QPoint p = itemPosition(item);
        boxes.push_back(p);
        minX = std::min(minX, p.x());
        minY = std::min(minY, p.y());
        maxX = std::max(maxX, p.x() + boxW);
        maxY = std::max(maxY, p.y() + boxH);
    }
    *topLeft = QPoint(minX, minY);
    const QSize size(maxX - minX, maxY - minY);
    QPixmap pixmap(size);
    QBitmap mask(size);
    pixmap.fill(Qt::color0);
    mask.fill(Qt::color0);
    QPainter picture(&pixmap);
    QPainter shape(&mask);
    for (QPainter *p : {&picture, &shape}) {
        p->setPen(palette().color(QPalette::WindowText));
        p->setBackground(QBrush(palette().color(QPalette::Window), Qt::SolidPattern));
        p->setFont(font());
    }
    for (const QPoint &box : boxes) {
        const QRect r(box - *topLeft, QSize(boxW, boxH));
        picture.fillRect(r, QColor(200, 200, 200));
        shape.fillRect(r, Qt::color1);
    }
    // A see-through dot pattern.
    shape.setPen(Qt::color0);
    // Clears every second pixel of every second line in the mask, one pixel in four, so what lies
    // below shows through.
    for (int y = 0; y < size.height(); y += 2) {
        for (int x = 0; x < size.width(); x += 2)
            shape.drawPoint(x, y);
    }
    // Painting on the mask has to be finished before setMask() uses it.
    shape.end();
    picture.end();
    pixmap.setMask(mask);
    return pixmap;
}

void PListRow::startDrag()
{
    if (selected.isEmpty()) {
        pressedItem = -1;
        return;
    }
    // The view, not the row, is the parent, so the drag object outlives a row deleted while the
    // drag is running.
    auto *drag = new QDrag(owner);
    drag->setMimeData(makeMimeData(selected));
    QPoint topLeft;
    drag->setPixmap(dragPixmap(&topLeft));
    // Keeps the picture under the pointer where the boxes were grabbed: a press at (140, 30) with
    // the corner at (136, 24) gives (4, 6).
    drag->setHotSpot(pressPos - topLeft);
    // The drag runs its own event loop, in which the list may drop this row.
    const QPointer<PListRow> self(this);
    drag->exec(Qt::MoveAction);
    if (self)
        pressedItem = -1;
}

void PListRow::dragEnterEvent(QDragEnterEvent *event)
{
    if (isOwnDrag(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void PListRow::dragMoveEvent(QDragMoveEvent *event)
{
    // Where the pointer is in the view, whatever the list is scrolled to.
    const int y = mapTo(owner, event->pos()).y();
    const int h = owner->height();
    const int boxH = owner->getBoxHeight();
    if (y > h - boxH)
        owner->startAutoScrolling(boxH / 3);
    else if (y < boxH)
        owner->startAutoScrolling(-(boxH / 3));
    else
        owner->stopAutoScrolling();
    QWidget::dragMoveEvent(event);
}

void PListRow::dropEvent(QDropEvent *event)
{
    // A fixed row lets the drag enter but refuses the drop here, so its items do not change.
    if (fixed || !isOwnDrag(event->mimeData())) {
        event->ignore();
        return;
    }
    // Only items the list knows come in: the data names ranks as text.
    const ProcessSet set = droppedItems(event->mimeData()).intersected(owner->getKnownItems());
    if (set.isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // Items are added before they are selected, so that the selection names members of the row.
    // Dropping {2, 3} on a row of {1, 2} adds {3} and selects {2, 3}.
    emit updateItemsAdd(this, set.subtracted(items));
    emit updateSelectRow(this);
    emit updateSelectionNew(this, set);
}

// ---------------------------------------------------------------- renaming

void PListRow::editName()
{
    if (!editable)
        return;
    const int gap = owner->getGap();
    const int labelW = owner->getLabelWidth();
    switch (nameEditorPlacement) {
    case 1:
        nameEditor->setGeometry(gap, 0, labelW, height());
        break;
    case 2:
        nameEditor->setGeometry(gap, gap / 2, labelW, height() / 2 - gap);
        break;
    default:
        nameEditor->setGeometry(gap, gap, labelW, height() - 2 * gap);
        break;
    }
    nameEditor->setText(name);
    nameEditor->show();
    nameEditor->setFocus(Qt::OtherFocusReason);
}

void PListRow::editingDone()
{
    // Return and a click in the view both lead here, so a hidden editor means there is nothing to
    // finish. The editor is hidden before the rename is announced; an empty or taken name is
    // dropped and the old one stays.
    if (nameEditor->isHidden())
        return;
    const QString text = nameEditor->text();
    nameEditor->hide();
    if (!text.isEmpty() && owner->isRowNameFree(text))
        emit updateRowRename(this, text);
}

void PListRow::selectItemViaEdit()
{
    // Text that names no item, or an item outside this row, leaves the selection unchanged.
    const int item = owner->getItemFromText(itemEntry->text());
    if (item == -1 || !items.contains(item))
        return;
    itemEntry->selectAll();
    emit updateSelectionNew(this, item);
}

// ---------------------------------------------------------------- tool tips

bool PListRow::event(QEvent *event)
{
    if (event->type() != QEvent::ToolTip)
        return QWidget::event(event);
    auto *help = static_cast<QHelpEvent *>(event);
    if (!showToolTip(help->pos(), help->globalPos())) {
        QToolTip::hideText();
        // An ignored tool tip event is offered by Qt to the parent widget, which may have a tip of
        // its own.
        event->ignore();
    }
    return true;
}

bool PListRow::showToolTip(const QPoint &pos, const QPoint &globalPos)
{
    // The stored areas come first and apply in either view; the first one containing the point
    // wins. Tips for single items need the boxes of the detailed view.
    for (const auto &area : toolTipAreas) {
        if (area.first.contains(pos)) {
            QToolTip::showText(globalPos, area.second, this, area.first);
            return true;
        }
    }
    if (getEffectiveView() != DetailedView)
        return false;
    const int item = itemAt(pos);
    if (item == -1)
        return false;
    const QString text = owner->getItemToolTip(item);
    if (text.isEmpty())
        return false;
    QToolTip::showText(globalPos, text, this, itemRect(item));
    return true;
}
