#include "gui/openmemory.h"

#include "gui/guiworkpace.h"
#include "libs/util/privateclassaccess.h"

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QEvent>
#include <QScrollBar>
#include <QSet>
#include <QSignalBlocker>
#include <QTreeView>
#include <private/qabstractitemmodel_p.h>
#include <private/qtreeview_p.h>

#include <algorithm>
#include <optional>
#include <system_error>
#include <utility>

OpenMemory::OpenMemory(QTreeView *view, QObject *parent) : QObject(parent), m_view(view) {}

void OpenMemory::setRowKey(KeyFunction key)
{
    m_rowKey = std::move(key);
    m_rowHandle = nullptr;
    m_handleKey = nullptr;
}

void OpenMemory::setRowKeys(HandleFunction handle, HandleKeyFunction key)
{
    m_rowKey = nullptr;
    m_rowHandle = std::move(handle);
    m_handleKey = std::move(key);
}

void OpenMemory::track(QAbstractItemModel *model)
{
    if (!follow(model))
        return;
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this, &OpenMemory::saveDisplayState);
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this, &OpenMemory::closeRowsBeforeReset);
    connect(model, &QAbstractItemModel::modelReset, this, &OpenMemory::restoreDisplayState);
    countChanges();
}

CORVETH_NO_VPTR_CHECK void OpenMemory::closeRowsBeforeReset()
{
    // The reset closes every row the view has open in two walks over them:
    // the model marks each row's handle gone in its table of handles, then
    // the view lets go of each. Let go of here, once the save has recorded
    // them, each handle leaves the model's table as it goes: one walk.
    if (!m_view)
        return;
    auto *view = static_cast<QTreeViewPrivate *>(QObjectPrivate::get(m_view.data()));
    if (view->model == m_model.data())
        QSet<QPersistentModelIndex>().swap(view->expandedIndexes);
}

bool OpenMemory::follow(QAbstractItemModel *model)
{
    m_model = model;
    return model != nullptr;
}

void OpenMemory::countChanges()
{
    // A view that tracks its model again (the variable views, at each model
    // they are given) is counted once for each model and once itself.
    if (m_countedModel == m_model)
        return;
    m_countedModel = m_model;
    const auto modelChanged = [this] { ++m_modelChanges; };
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this, modelChanged);
    connect(m_model, &QAbstractItemModel::modelReset, this, modelChanged);
    connect(m_model, &QAbstractItemModel::layoutAboutToBeChanged, this, modelChanged);
    connect(m_model, &QAbstractItemModel::rowsAboutToBeInserted, this, modelChanged);
    connect(m_model, &QAbstractItemModel::rowsAboutToBeRemoved, this, modelChanged);
    // What a record made ahead would have seen otherwise: texts (the keys),
    // the rows opened and closed, the current row.
    const auto viewChanged = [this] { ++m_viewChanges; };
    connect(m_model, &QAbstractItemModel::dataChanged, this, viewChanged);
    if (!m_view || std::exchange(m_viewCounted, true))
        return;
    connect(m_view, &QTreeView::expanded, this, viewChanged);
    connect(m_view, &QTreeView::collapsed, this, viewChanged);
    if (QItemSelectionModel *selection = m_view->selectionModel())
        connect(selection, &QItemSelectionModel::currentChanged, this, viewChanged);
}

QPair<QModelIndex, int> OpenMemory::currentCell() const
{
    // The walk goes down the first column; the current row may have been
    // chosen in any of its cells, and that cell is chosen again.
    const QModelIndex current = m_view->selectionModel() ? m_view->selectionModel()->currentIndex() : QModelIndex();
    return {current.isValid() ? current.siblingAtColumn(0) : QModelIndex(), current.column()};
}

void OpenMemory::recordAhead()
{
    if (m_saved || !m_view || !m_model)
        return;
    dropAhead();
    m_keysBeforeAhead = m_currentKeys;
    m_columnBeforeAhead = m_currentColumn;
    m_rows.assign(1, Row());
    const QPair<QModelIndex, int> current = currentCell();
    if (!save(current.first, current.second)) {
        m_rows = std::vector<Row>();
        m_currentKeys = m_keysBeforeAhead;
        m_currentColumn = m_columnBeforeAhead;
        return;
    }
    m_ahead = true;
    m_aheadModelChanges = m_modelChanges;
    m_aheadViewChanges = m_viewChanges;
}

void OpenMemory::dropAhead()
{
    if (!std::exchange(m_ahead, false) || m_saved)
        return;
    m_rows = std::vector<Row>();
    m_currentKeys = m_keysBeforeAhead;
    m_currentColumn = m_columnBeforeAhead;
}

bool OpenMemory::walkMayGoOn(int changes) const
{
    return m_view && m_model && m_modelChanges == changes;
}

// While the rows are opened again between runs of the events, the view's
// timers (its delayed layout among them), its paints and the placing of
// its scroll bars and viewport (which measures the view's rows anew) wait:
// a layout in the middle would make each later opening insert its rows one
// by one into the laid-out rows and measure the view again. They come again
// once the rows are open. (What else the events do may still lay the rows
// out, such as a widget that measures the view's columns as it is resized:
// the walk puts the layout off again after each hand-over.)
class OpenMemory::HeldLayout : public QObject
{
public:
    explicit HeldLayout(QTreeView *view) : m_view(view)
    {
        if (!GuiWorkPace::isPaced() || !view)
            return;
        view->installEventFilter(this);
        view->viewport()->installEventFilter(this);
        m_held = true;
    }
    ~HeldLayout() override
    {
        if (!m_held || !m_view)
            return;
        m_view->removeEventFilter(this);
        m_view->viewport()->removeEventFilter(this);
        if (m_missedPaint)
            m_view->viewport()->update();
        if (m_missedPlacing)
            QCoreApplication::postEvent(m_view, new QEvent(QEvent::LayoutRequest));
    }
    Q_DISABLE_COPY(HeldLayout)

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::LayoutRequest && watched == m_view) {
            m_missedPlacing = true;
            return true;
        }
        if (event->type() == QEvent::Paint)
            m_missedPaint = true;
        return event->type() == QEvent::Timer || event->type() == QEvent::Paint;
    }

private:
    QPointer<QTreeView> m_view;
    bool m_held = false;
    bool m_missedPaint = false;
    bool m_missedPlacing = false;
};

void OpenMemory::saveDisplayState()
{
    if (m_saved || !m_view)
        return;
    if (std::exchange(m_skipNextSave, false))
        return;
    m_saved = true;
    m_horizontalScroll = m_view->horizontalScrollBar()->value();
    m_verticalScroll = m_view->verticalScrollBar()->value();
    // The record made ahead holds while nothing it recorded changed.
    const bool recordedAhead = std::exchange(m_ahead, false);
    if (recordedAhead && m_aheadModelChanges == m_modelChanges && m_aheadViewChanges == m_viewChanges)
        return;
    if (recordedAhead) {
        m_currentKeys = m_keysBeforeAhead;
        m_currentColumn = m_columnBeforeAhead;
    }
    if (m_model) {
        m_rows.assign(1, Row());
        const QPair<QModelIndex, int> current = currentCell();
        save(current.first, current.second);
    }
}

void OpenMemory::restoreDisplayState()
{
    if (!m_saved)
        return;
    m_saved = false;
    restore();
    // The next save records afresh: what a large tree's open rows took goes
    // back now, not at the next rebuild, and a record of many rows is freed
    // on a thread of its own (it holds only its own texts' shares).
    releaseRecord();
}

void OpenMemory::releaseRecord()
{
    constexpr std::size_t freedHere = 4096;
    if (m_rows.size() <= freedHere) {
        m_rows = std::vector<Row>();
        return;
    }
    if (m_freeing.joinable())
        m_freeing.join();
    try {
        m_freeing = std::thread([rows = std::move(m_rows)]() mutable { rows = std::vector<Row>(); });
    } catch (const std::system_error &) {
        // No thread to be had: the record went with the closure, freed here.
    }
    m_rows = std::vector<Row>();
}

OpenMemory::~OpenMemory()
{
    if (m_freeing.joinable())
        m_freeing.join();
}

void OpenMemory::interimRestoreDisplayState()
{
    restore();
}

void OpenMemory::forgetBeforeEmptyReset()
{
    // A save already made keeps its record for the restore that ends it.
    if (m_saved)
        return;
    m_skipNextSave = true;
    m_ahead = false;
    m_rows = std::vector<Row>();
    m_currentKeys.clear();
    m_currentColumn = 0;
}

QString OpenMemory::currentPath() const
{
    if (m_currentKeys.isEmpty())
        return QString();
    QString path = QStringLiteral("/");
    for (const RowKey &key : m_currentKeys) {
        path += QLatin1Char('/') + key.text;
        if (key.tag != 0)
            path += QLatin1Char('#') + QString::number(key.tag, 16);
    }
    return path;
}

uint qHash(const OpenMemory::RowKey &key, uint seed)
{
    return qHash(key.text, seed) ^ qHash(key.tag, seed);
}

namespace {

// Opening a row of a laid-out view lays the rows out again around it and
// measures the view's geometry (its header's sizes among it), each time:
// for a tree opened whole that took seconds. While the rows are opened
// again the view's layout waits; it is made once they are all open, before
// the scroll bars are given their places back. (The view lets only its
// subclasses call its own steps for this.)
struct ViewLayout : QTreeView
{
    static void later(QTreeView *view) { (view->*&ViewLayout::scheduleDelayedItemsLayout)(); }
    static void now(QTreeView *view) { (view->*&ViewLayout::executeDelayedItemsLayout)(); }
};

} // namespace

void OpenMemory::restore()
{
    if (!m_view)
        return;
    const bool opening = m_model && !m_rows.empty();
    // A restore the events ran within this one's walk leaves the telling
    // to this one.
    const bool outermost = !m_openingRows;
    if (opening) {
        const QPointer<OpenMemory> self(this);
        m_openingRows = true;
        // The view shows or hides its scroll bars, and places them, once
        // the events run (here those of the reset's view without rows): the
        // first hand-over of a paced walk would resize its viewport, and so
        // lay out the rows opened so far. The events the view is due run
        // now, while few rows are open; placing the bars may ask to show or
        // hide them again.
        if (GuiWorkPace::isPaced()) {
            for (int pass = 0; pass < 3 && self && m_view; ++pass)
                QCoreApplication::sendPostedEvents(m_view);
            if (!self)
                return;
            if (!m_view) {
                m_openingRows = !outermost;
                return;
            }
        }
        ViewLayout::later(m_view);
        makeRoomForOpenRows();
        restoreRows();
        // The events the walk ran may have taken the view, or this.
        if (!self)
            return;
        // Their one layout is still part of their opening: what it resizes
        // (the viewport, before the scroll bars take their places) is
        // measured once they are open.
        if (m_view)
            ViewLayout::now(m_view);
        m_openingRows = !outermost;
        if (!m_view)
            return;
    }
    m_view->horizontalScrollBar()->setValue(m_horizontalScroll);
    m_view->verticalScrollBar()->setValue(m_verticalScroll);
    if (opening && outermost)
        emit rowsOpened();
}

CORVETH_NO_VPTR_CHECK QSet<QModelIndex> OpenMemory::rowsWithOpenChildren() const
{
    QSet<QModelIndex> parents;
    const auto *view = static_cast<const QTreeViewPrivate *>(QObjectPrivate::get(m_view.data()));
    for (const QPersistentModelIndex &open : view->expandedIndexes)
        if (open.isValid())
            parents.insert(open.parent());
    return parents;
}

CORVETH_NO_VPTR_CHECK void OpenMemory::makeRoomForOpenRows()
{
    // Each row opened takes a handle of the model's (the view's set of open
    // rows, the model's table of handles): both tables grow once, not step
    // by step as the rows open.
    auto *view = static_cast<QTreeViewPrivate *>(QObjectPrivate::get(m_view.data()));
    if (view->model != m_model.data())
        return;
    auto *model = static_cast<QAbstractItemModelPrivate *>(QObjectPrivate::get(m_model.data()));
    const int open = int(std::count_if(m_rows.cbegin() + 1, m_rows.cend(), [](const Row &row) { return row.expanded; }));
    view->expandedIndexes.reserve(view->expandedIndexes.size() + open);
    model->persistent.indexes.reserve(model->persistent.indexes.size() + open);
}

namespace {

using RowKey = OpenMemory::RowKey;

// The key of a row among its siblings: the first of the key it gives, and
// the same with "x", "xx", ... after its text, that no earlier sibling
// took. Every suffix tried before for the same key is taken for good, so
// the search goes on from the last one: many rows with one key (rows whose
// first column shows the same time) each cost one look, not one per
// earlier row.
template<typename Taken>
RowKey siblingKey(const RowKey &given, const Taken &taken, QHash<RowKey, int> &suffixes)
{
    const auto known = suffixes.constFind(given);
    int suffix = known == suffixes.constEnd() ? 0 : known.value();
    if (suffix == 0 && !taken.contains(given))
        return given;
    RowKey key{given.text + QString(suffix, QLatin1Char('x')), given.tag};
    while (taken.contains(key)) {
        ++suffix;
        key.text += QLatin1Char('x');
    }
    suffixes.insert(given, suffix + 1);
    return key;
}

} // namespace

namespace {

// The rows shown in a view, as far as its scroll range tells (all rows
// have one height in the views that keep much open); 0 where it cannot.
qint64 shownRows(const QTreeView *view, const QAbstractItemModel *model)
{
    const QScrollBar *bar = view->verticalScrollBar();
    const qint64 span = qint64(bar->maximum()) + bar->pageStep();
    if (view->verticalScrollMode() == QAbstractItemView::ScrollPerItem)
        return span;
    const int height = model->rowCount() > 0 ? view->sizeHintForRow(0) : 0;
    return height > 0 ? span / height : 0;
}

// The current row and the rows above it: a walk that was stopped goes on
// down to it alone.
QSet<QModelIndex> rowsLeadingTo(const QModelIndex &row)
{
    QSet<QModelIndex> rows;
    for (QModelIndex at = row; at.isValid(); at = at.parent())
        rows.insert(at);
    return rows;
}

} // namespace

CORVETH_NO_VPTR_CHECK std::optional<bool> OpenMemory::saveLaidOutRows(const QModelIndex &currentRow, int currentColumn)
{
    // The view's own list of the rows it shows, as it laid them out, each
    // with its open state and the row above it: reading it spares the walk
    // the view's look-up of every row's open state (the model's persistent
    // indexes, then the view's set of open rows). Only where the list
    // stands for the model's rows as the walk would meet them: laid out,
    // over this model, with no row hidden.
    auto *d = static_cast<QTreeViewPrivate *>(QObjectPrivate::get(m_view.data()));
    if (d->delayedPendingLayout || !d->hiddenIndexes.isEmpty() || d->viewItems.isEmpty()
        || d->model != m_model.data())
        return std::nullopt;
    const QVector<QTreeViewItem> &items = d->viewItems;
    const QTreeViewItem *const laidOut = items.constData();
    const int count = items.size();
    const int changes = m_modelChanges;
    const int viewChanges = m_viewChanges;
    // Each shown row's place in the record (-1: not recorded).
    std::vector<int> recordOf(std::size_t(count), -1);
    m_rows.reserve(std::size_t(count) + 1);
    int currentRecord = -1;
    bool stopped = false;
    QSet<QModelIndex> toCurrent;
    m_rows[0].expanded = m_view->isExpanded(QModelIndex());
    for (int i = 0; i < count; ++i) {
        if (!stopped
            && !GuiWorkPace::step(QT_TRANSLATE_NOOP("GuiWorkPace", "Recording the open rows"), i, count)) {
            stopped = true;
            toCurrent = rowsLeadingTo(currentRow);
        }
        // The events ran: the list may have been laid out again.
        if (!walkMayGoOn(changes) || m_viewChanges != viewChanges || d->viewItems.constData() != laidOut
            || d->viewItems.size() != count) {
            m_rows.assign(1, Row());
            return std::nullopt;
        }
        const QTreeViewItem &item = laidOut[i];
        const int parentItem = item.parentItem;
        const int parentRecord = parentItem < 0 ? 0 : recordOf[std::size_t(parentItem)];
        if (parentRecord < 0)
            continue;
        const QModelIndex index = item.index.column() == 0 ? item.index : item.index.siblingAtColumn(0);
        if (stopped && !toCurrent.contains(index))
            continue;
        const int made = addRow(parentRecord, index, item.expanded);
        recordOf[std::size_t(i)] = made;
        if (index == currentRow)
            currentRecord = made;
    }
    if (currentRecord >= 0) {
        m_currentKeys = keysOf(currentRecord);
        m_currentColumn = currentColumn;
    }
    return !stopped;
}

bool OpenMemory::save(const QModelIndex &currentRow, int currentColumn)
{
    if (const std::optional<bool> saved = saveLaidOutRows(currentRow, currentColumn))
        return *saved;
    // A row walked, with its children still to walk; the walk goes in the
    // order a recursive one would, each row before the rows below it.
    struct Frame
    {
        QModelIndex index;
        int row = 0;
        int next = 0;
        int rows = 0;
    };
    const int changes = m_modelChanges;
    const qint64 total = GuiWorkPace::isPaced() ? shownRows(m_view, m_model) : 0;
    std::vector<Frame> frames;
    bool stopped = false;
    int currentRecord = -1;
    QSet<QModelIndex> toCurrent;
    const auto enter = [&](const QModelIndex &index, int row) {
        if (index.isValid() && index == currentRow)
            currentRecord = row;
        if (index.isValid() && !m_rows[std::size_t(row)].expanded)
            return;
        frames.push_back(Frame{index, row, 0, m_model->rowCount(index)});
    };
    m_rows[0].expanded = m_view->isExpanded(QModelIndex());
    enter(QModelIndex(), 0);
    while (!frames.empty()) {
        Frame &frame = frames.back();
        if (frame.next >= frame.rows) {
            frames.pop_back();
            continue;
        }
        // A model whose row count and indexes disagree (a stale sort order
        // while it is being reset) gives invalid children; walking one
        // would start again at the root and never end.
        const QModelIndex child = m_model->index(frame.next++, 0, frame.index);
        if (!child.isValid())
            continue;
        if (!stopped && !GuiWorkPace::step(QT_TRANSLATE_NOOP("GuiWorkPace", "Recording the open rows"),
                                           qint64(m_rows.size()), std::max<qint64>(total, qint64(m_rows.size())))) {
            stopped = true;
            toCurrent = rowsLeadingTo(currentRow);
        }
        if (!walkMayGoOn(changes)) {
            m_rows.assign(1, Row());
            return false;
        }
        if (stopped && !toCurrent.contains(child))
            continue;
        enter(child, addRow(frame.row, child, m_view->isExpanded(child)));
    }
    if (currentRecord >= 0) {
        m_currentKeys = keysOf(currentRecord);
        m_currentColumn = currentColumn;
    }
    return !stopped;
}

OpenMemory::RowKey OpenMemory::keyOf(const QModelIndex &index) const
{
    if (m_rowHandle)
        return m_handleKey(m_rowHandle(index));
    if (m_rowKey)
        return m_rowKey(index);
    return RowKey{index.data(Qt::DisplayRole).toString(), 0};
}

static_assert(sizeof(quintptr) <= sizeof(quint64), "a row's handle is kept in its key's tag");

const OpenMemory::RowKey &OpenMemory::recordedKey(int at)
{
    Row &row = m_rows[std::size_t(at)];
    if (!row.keyed) {
        row.key = m_handleKey(quintptr(row.key.tag));
        row.keyed = true;
    }
    return row.key;
}

int OpenMemory::addRow(int parent, const QModelIndex &index, bool expanded)
{
    const int made = int(m_rows.size());
    Row &row = m_rows.emplace_back();
    row.expanded = expanded;
    row.parent = parent;
    // Kept as a handle, the key is asked where a restore compares it.
    if (m_rowHandle) {
        row.key.tag = quint64(m_rowHandle(index));
    } else {
        row.key = keyOf(index);
        row.keyed = true;
    }
    Row &above = m_rows[std::size_t(parent)];
    above.childOpen = above.childOpen || expanded;
    ++above.children;
    if (above.lastChild < 0)
        above.firstChild = made;
    else
        m_rows[std::size_t(above.lastChild)].nextSibling = made;
    above.lastChild = made;
    return made;
}

QHash<OpenMemory::RowKey, int> OpenMemory::childrenByKey(int row)
{
    QHash<RowKey, int> children;
    QHash<RowKey, int> suffixes;
    for (int child = m_rows[std::size_t(row)].firstChild; child >= 0; child = m_rows[std::size_t(child)].nextSibling)
        children.insert(siblingKey(recordedKey(child), children, suffixes), child);
    return children;
}

QVector<OpenMemory::RowKey> OpenMemory::keysOf(int row)
{
    QVector<RowKey> keys;
    for (int at = row; at > 0; at = m_rows[std::size_t(at)].parent)
        keys.prepend(childrenByKey(m_rows[std::size_t(at)].parent).key(at));
    return keys;
}

void OpenMemory::restoreRows()
{
    // A row whose state was given back, with its children still to look at.
    struct Frame
    {
        QModelIndex index;
        int row = 0;
        int depth = 0;
        bool onCurrentPath = false;
        int next = 0;
        int rows = 0;
        // The recorded row's children by their keys, and the keys the new
        // rows took.
        QHash<RowKey, int> recorded;
        QSet<RowKey> taken;
        QHash<RowKey, int> suffixes;
    };
    const int changes = m_modelChanges;
    const HeldLayout held(m_view);
    const qint64 total = qint64(m_rows.size());
    qint64 done = 0;
    bool stopped = false;
    std::vector<Frame> frames;
    const QSet<QModelIndex> openedBefore = rowsWithOpenChildren();
    const auto enter = [&](const QModelIndex &index, int row, int depth, bool onCurrentPath) {
        if (index.isValid()) {
            {
                const QSignalBlocker blockView(m_view);
                m_view->setExpanded(index, m_rows[std::size_t(row)].expanded);
            }
            if (onCurrentPath && depth == m_currentKeys.size() && !m_currentKeys.isEmpty()
                && m_view->selectionModel()) {
                const QSignalBlocker blockSelection(m_view->selectionModel());
                const int lastColumn = std::max(0, m_model->columnCount(index.parent()) - 1);
                const QModelIndex cell = index.siblingAtColumn(std::clamp(m_currentColumn, 0, lastColumn));
                m_view->selectionModel()->setCurrentIndex(
                    cell, QItemSelectionModel::Select | QItemSelectionModel::Current | QItemSelectionModel::Rows);
            }
            // As the record has it: the view opens every row it is asked to
            // but one that never has rows below it.
            if (!m_rows[std::size_t(row)].expanded)
                return;
        }
        // Below a row recorded without children there is nothing to give,
        // and below one whose recorded children were all closed nothing to
        // open, unless the way to the current row goes on there or the
        // view has opened rows of its own there (its expansion of a new
        // tree), which the record closes. The children of an open row are
        // still ordered here, within the step that opened it, rather than
        // by the layout after the last step.
        const Row &recorded = m_rows[std::size_t(row)];
        if (recorded.firstChild < 0)
            return;
        if (index.isValid() && !recorded.childOpen && !(onCurrentPath && depth < m_currentKeys.size())
            && !openedBefore.contains(index)) {
            m_model->rowCount(index);
            done += recorded.children;
            return;
        }
        frames.push_back(Frame{index, row, depth, onCurrentPath, 0, m_model->rowCount(index), childrenByKey(row), {}, {}});
    };
    enter(QModelIndex(), 0, 0, true);
    while (!frames.empty()) {
        Frame &frame = frames.back();
        if (frame.next >= frame.rows) {
            frames.pop_back();
            continue;
        }
        const QModelIndex child = m_model->index(frame.next++, 0, frame.index);
        if (!child.isValid())
            continue;
        const RowKey key = siblingKey(keyOf(child), frame.taken, frame.suffixes);
        frame.taken.insert(key);
        const QHash<RowKey, int> &recorded = frame.recorded;
        const auto found = recorded.constFind(key);
        if (found == recorded.constEnd())
            continue;
        const bool current =
            frame.onCurrentPath && frame.depth < m_currentKeys.size() && m_currentKeys.at(frame.depth) == key;
        if (!stopped
            && !GuiWorkPace::step(QT_TRANSLATE_NOOP("GuiWorkPace", "Opening the rows again"), ++done, total))
            stopped = true;
        if (!walkMayGoOn(changes))
            return;
        // The events may have laid the rows out (see HeldLayout): the
        // layout waits again.
        ViewLayout::later(m_view);
        // Stopped: only the way down to the current row is opened.
        if (stopped && !current)
            continue;
        const int row = found.value();
        const int depth = frame.depth + 1;
        enter(child, row, depth, current);
    }
}

#include "moc_openmemory.cpp"
