#pragma once

// A merged stack tree (PSVModelItem) as the rows and columns of an item
// model. Every stack view shows its tree through this model or a subclass
// that adds columns, roles and comparators.
//
// Column 0 is the function column. Every column has a value function (its
// DisplayRole), an optional delegate, a width hint and an ascending and a
// descending comparator, and may have a sort key that orders as they do.
// Sorting never touches the tree: for every item reached with shown
// children, a cache holds them in sorted order (or notes that they keep the
// tree's own order); with no sort column the rows follow the tree's own
// child order and no filter applies.
//
// The model never owns the tree: whoever installs one keeps it alive until
// it installs the next one or none.

#include "gui/openmemory.h"

#include <QAbstractItemModel>
#include <QFont>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

#include <QFontMetrics>

#include <functional>
#include <limits>
#include <optional>
#include <vector>

class PSVModelItem;
class Position;
class QAbstractItemDelegate;

class ParallelStackViewModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    // (item, root, model) -> the DisplayRole value of a column.
    using ValueFunction =
        std::function<QVariant(PSVModelItem *item, PSVModelItem *root, const ParallelStackViewModel *model)>;
    // True when a comes before b.
    using Comparator = std::function<bool(PSVModelItem *a, PSVModelItem *b)>;
    // A row's place in a column's order: ascending, a lower group first,
    // then a lower value; descending the reverse.
    struct SortKey
    {
        int group = 0;
        double value = 0;
        // What the model's isItemShown(item, key) may tell the row's
        // showing by, where the key function has it; NaN where not.
        double shownBy = std::numeric_limits<double>::quiet_NaN();
    };
    // Fills the key of a row; false when the row has none (its parent's
    // children are then ordered by the comparator).
    using KeyFunction = std::function<bool(PSVModelItem *item, SortKey *key)>;

    struct Column
    {
        QString title;
        ValueFunction value;
        // The widest text as measured, and whether it still waits to be
        // measured (when first asked for after an install).
        mutable int widest = 0;
        mutable bool widthPending = false;
        QAbstractItemDelegate *delegate = nullptr; // not owned
        QString widthHintText;
        int fixedWidth = -1;
        Comparator ascending;
        Comparator descending;
        // Optional, and then it orders exactly as the comparators: each
        // row's key is computed once per sort instead of once per
        // comparison.
        KeyFunction sortKey;
        // The key keeps nothing of what it works out and gives shownBy: the
        // children are keyed before they are filtered, and a key serves the
        // filter too.
        bool sortKeyShows = false;
    };

    // How findIndex() searches from its start index.
    enum FindMode {
        FindStartAndSubtree = 0,
        FindBelowStart = 1,
        FindDirectChildren = 2,
        FindStartOnly = 3,
    };

    // Every argument may be null: the title becomes "Function", the value
    // the function text and the comparators those by source position.
    explicit ParallelStackViewModel(QObject *parent = nullptr, const QString &title = QString(),
                                    ValueFunction value = nullptr, Comparator ascending = nullptr,
                                    Comparator descending = nullptr, QAbstractItemDelegate *delegate = nullptr);
    ~ParallelStackViewModel() override;

    void addColumn(const QString &title, ValueFunction value, QAbstractItemDelegate *delegate,
                   const QString &widthHintText, Comparator ascending = nullptr, Comparator descending = nullptr);
    void addColumn(const QString &title, ValueFunction value, QAbstractItemDelegate *delegate, int fixedWidth,
                   Comparator ascending = nullptr, Comparator descending = nullptr);
    // Keeps only the function column; emits nothing (call inside a reset).
    void removeExtraColumns();
    void setMeasureColumnWidths(bool measure) { m_measureColumnWidths = measure; }
    bool measuresColumnWidths() const { return m_measureColumnWidths; }

    int columnWidthHint(int column, const QFontMetrics &metrics) const;
    QAbstractItemDelegate *columnDelegate(int column) const;
    // The widest text of the column over the installed tree, measured when
    // first asked for with the metrics of the install (0 when the install
    // did not measure); 80 when not measuring.
    int numberWidth(int column) const;

    PSVModelItem *getRootItem() const { return m_root; }
    bool hasRootItem() const { return m_root != nullptr; }
    bool coversAllRanks() const { return m_root && m_allRanks; }
    int sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }

    // Sorts the rows again by the current column and order (their values
    // changed).
    void resort();
    // The number of valid ancestors of the index (0 for a top-level row).
    int depthOf(const QModelIndex &index) const;
    static PSVModelItem *itemOf(const QModelIndex &index);

    // The first index at or below `start` whose item's position matches
    // `target` (FindMode says which of them are tested); invalid when none
    // does. Works on any model whose rows carry PSVModelItem pointers.
    static QModelIndex findIndex(const QAbstractItemModel *model, const Position &target,
                                 const QModelIndex &start = QModelIndex(), int mode = FindStartAndSubtree);
    // Appends the children of an item the rows reach (the root: the
    // top-level rows) that the rows reach too, in the tree's own order,
    // without ordering any rows: a search of the whole tree that needs no
    // row order walks it through here. Walks of distinct subtrees may ask
    // it on several threads at once, while nothing changes the tree or the
    // model.
    void appendReachableChildren(PSVModelItem *item, std::vector<PSVModelItem *> &children) const;

    // The function column's default text and comparators.
    static QVariant defaultFunctionText(PSVModelItem *item, PSVModelItem *root, const ParallelStackViewModel *model);
    static bool positionLessThan(PSVModelItem *a, PSVModelItem *b);
    static bool positionGreaterThan(PSVModelItem *a, PSVModelItem *b);

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &index) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // -1: the view puts the function column last.
    virtual int functionColumnPosition() const { return -1; }
    virtual QString cellText(const QModelIndex &index) const;
    // The cell text with the marks of the variant table.
    virtual QString markedCellText(const QModelIndex &index) const;
    // Installs a tree (null empties the model) inside one model reset.
    virtual void setRootItem(PSVModelItem *root, bool allRanks, const QFontMetrics &metrics);
    virtual int getTextWidth(const QVariant &value, const QFontMetrics &metrics) const;
    // Which children enter the sort cache.
    virtual bool isItemShown(PSVModelItem *item) const;
    // The same, given the row's key in a column whose key shows
    // (Column::sortKeyShows).
    virtual bool isItemShown(PSVModelItem *item, const SortKey &) const { return isItemShown(item); }
    // False when isItemShown() shows every item as the model stands: the
    // sort cache then asks it nothing.
    virtual bool mayHideItems() const { return true; }
    virtual QString toolTip(const QModelIndex &index, PSVModelItem *item) const;
    virtual QFont font(const QModelIndex &index, PSVModelItem *item) const;
    virtual QVariant foreground(const QModelIndex &index, PSVModelItem *item) const;
    virtual QVariant background(const QModelIndex &index, PSVModelItem *item) const;
    virtual QVariant decoration(const QModelIndex &index, PSVModelItem *item) const;
    virtual int auxiliaryColumn() const { return -1; }
    // What the view's display memory knows a row by among its siblings
    // (the index in the first column): its text, unless the rows' texts
    // follow their values.
    virtual OpenMemory::RowKey displayMemoryKey(const QModelIndex &index) const;
    // Where true, the display memory keeps a row's item (the index's
    // internal pointer) and asks itemDisplayMemoryKey only where a restore
    // needs it: the model keeps the items of its last tree until
    // it has been given the next one, and an item's key is what the item
    // is, not a text that follows its values.
    virtual bool keysRowsByItem() const { return false; }
    // The key of an item, as displayMemoryKey gives it for the item's
    // index; only asked where keysRowsByItem().
    virtual OpenMemory::RowKey itemDisplayMemoryKey(const PSVModelItem *item) const;

protected:
    const std::vector<Column> &columns() const { return m_columns; }
    Column &columnRecord(int column) { return m_columns[size_t(column)]; }
    // The sort key of the column last added.
    void setLastColumnSortKey(KeyFunction key, bool keyShows = false)
    {
        m_columns.back().sortKey = std::move(key);
        m_columns.back().sortKeyShows = keyShows;
        m_sortCurrent = false;
    }
    // Drops the sort cache: with a sort column, an item's children are
    // ordered and filtered when its rows are first asked for.
    void rebuildSortCache();

private:
    // The rows of one item with shown children: `count` children, in the
    // tree's own order when `first` is -1, else m_sortedRows[first...].
    struct SortedChildren
    {
        PSVModelItem *item = nullptr;
        int first = -1;
        int count = 0;
    };

    void measureColumn(const Column &column) const;
    // Whether the rows reach anything at all; whether they leave out the
    // items isItemShown() does not show.
    bool hasReachableRows() const;
    bool hidesUnshownRows() const;
    // The shown children of `item` in row order, ordered and filtered when
    // first asked for; false when it has none.
    bool sortedChildren(PSVModelItem *item, SortedChildren *children) const;
    const SortedChildren *cachedChildren(PSVModelItem *item) const;
    SortedChildren sortChildren(PSVModelItem *item) const;
    void cacheSortedChildren(const SortedChildren &entry) const;
    PSVModelItem *sortedChild(PSVModelItem *item, const SortedChildren &children, int row) const;
    PSVModelItem *parentItemOf(const QModelIndex &parent) const;
    int rowOf(PSVModelItem *item) const;

    std::vector<Column> m_columns;
    PSVModelItem *m_root = nullptr;
    bool m_allRanks = true;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    // The rows are in the order of m_sortColumn and m_sortOrder over the
    // installed tree: a sort() that asks for that order again does nothing.
    bool m_sortCurrent = false;
    // The sort cache, filled as rows are asked for: an open-addressed table
    // of the items whose children were ordered (a power of two of slots, at
    // most three in four taken, or none), and the rows of those whose order
    // differs from the tree's. A large tree is never ordered whole: a view
    // asks for the rows it shows.
    mutable std::vector<SortedChildren> m_sortSlots;
    mutable std::size_t m_sortSlotsTaken = 0;
    mutable std::vector<PSVModelItem *> m_sortedRows;
    bool m_measureColumnWidths = true;
    std::optional<QFontMetrics> m_widthMetrics;
};
