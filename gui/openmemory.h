#pragma once

// Keeps a tree view looking the same while its model is rebuilt: before the
// refresh it records which items are expanded, which is current and where
// the view is scrolled; after it, it restores them. Items are known by the
// path of their keys ("//a/b"; a sibling repeating an earlier sibling's key
// gets "x" appended to its text), since indexes do not survive a rebuild.
// A row's key is its column-0 display text, unless the view gives a key of
// its own (setRowKey): a model whose texts follow the rows' values (a row
// named by what it calls, in the order of their times) keys a row by what
// it is, so that a rebuild that changes the values keeps the row's state.
// A model that keeps the rows of its last tree until the restore is over
// may instead give each row a handle (setRowKeys): a record then keeps the
// handles and asks the keys of only the rows a restore compares, which for
// a tree opened whole are a few of those recorded.
// The current row is known by that path whichever of its cells was
// chosen, and the same cell is chosen again. The record is a tree of the
// rows walked, each keyed among its siblings, so that a row costs its own
// key and not its whole path.
//
// Both walks step through GuiWorkPace: while a pace is set (the progress of
// a long update on screen), the events run between their steps. A walk
// whose view or model went or changed meanwhile ends there; one the pace
// stops (the user's Cancel) records or opens no more rows than it has,
// but still goes down to the current row, which stays chosen. While the
// rows are opened again the view lays out nothing (its timers and paints
// wait, and a layout the events make anyway is put off again), as it would
// not without the events; it lays them out once, after the last.
//
// A view whose model is about to be given a new tree built elsewhere
// (the profiler's trees, built on a thread of their own) may record its
// rows ahead, while the tree is built: the save at the reset then takes
// that record, unless the model or the view's open rows or current row
// changed since, in which case it walks the rows again.

#include <QAbstractItemModel>
#include <QHash>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QVector>

#include <functional>
#include <optional>
#include <thread>
#include <type_traits>
#include <vector>

class QTreeView;

class OpenMemory : public QObject
{
    Q_OBJECT

public:
    // What tells a row from its siblings: a text, and a number for what the
    // text leaves out (0 where it says all).
    struct RowKey
    {
        QString text;
        quint64 tag = 0;
        bool operator==(const RowKey &other) const { return tag == other.tag && text == other.text; }
    };
    // The key of a row, from its index in the first column.
    using KeyFunction = std::function<RowKey(const QModelIndex &)>;
    // What a record keeps of a row (its index in the first column) until
    // its key is needed, and the key of what it kept.
    using HandleFunction = std::function<quintptr(const QModelIndex &)>;
    using HandleKeyFunction = std::function<RowKey(quintptr)>;

    OpenMemory(QTreeView *view, QObject *parent = nullptr);
    ~OpenMemory() override;

    // Keys the rows by `key` from the next record on; null: by their texts.
    void setRowKey(KeyFunction key);
    // Keys the rows by `key` of their handles from the next record on. A
    // row's key is asked from the save on, until the restore that follows
    // has ended; the rows the handles name live until then, and their keys
    // stay as they were.
    void setRowKeys(HandleFunction handle, HandleKeyFunction key);

    // Saves before the model's reset and restores after it.
    void track(QAbstractItemModel *model);
    // Saves, restores and (where given) restores in the interim on the
    // model's own signals around a rebuild.
    template<typename Model>
    void track(Model *model, void (Model::*saveSignal)(), void (Model::*restoreSignal)(),
               void (Model::*interimRestoreSignal)() = nullptr)
    {
        static_assert(std::is_base_of_v<QAbstractItemModel, Model>, "the display memory follows an item model");
        if (!follow(model))
            return;
        connect(model, saveSignal, this, &OpenMemory::saveDisplayState);
        connect(model, restoreSignal, this, &OpenMemory::restoreDisplayState);
        if (interimRestoreSignal)
            connect(model, interimRestoreSignal, this, &OpenMemory::interimRestoreDisplayState);
        countChanges();
    }

    bool isSaved() const { return m_saved; }
    // True while a restore opens the recorded rows again and lays them out
    // (the view's layout held until the last, see above): what measures
    // the rows in view waits for rowsOpened().
    bool isOpeningRows() const { return m_openingRows; }
    // The rows whose state is recorded: none once the state is restored.
    int recordedRows() const { return int(m_rows.size()); }
    // The current row's path ("//a/b", a key's tag after its text as
    // "#" and hex digits where it has one), empty when none was recorded.
    QString currentPath() const;
    // Forgets what was recorded, and the next save records nothing: the
    // model is about to be reset to a tree without rows, where the state of
    // the rows open now has nowhere to go back to (recording it walks every
    // open row, which for a tree opened whole is every row).
    void forgetBeforeEmptyReset();
    // Records the rows now for the next save (see above); nothing while a
    // save is pending. A record the pace stopped is not kept.
    void recordAhead();
    // Lets a record made ahead go when no save took it.
    void dropAhead();

signals:
    // A restore has opened the rows again and laid the view out.
    void rowsOpened();

public slots:
    // The first of nested saves wins.
    void saveDisplayState();
    // Restores and ends the saved state; nothing while nothing is saved.
    void restoreDisplayState();
    // Restores what was recorded last and keeps the saved state.
    void interimRestoreDisplayState();

private:
    // A row walked: whether it was expanded, its key as the row gave it
    // (or its handle, until the key is asked), and its place among the
    // rows walked (places in m_rows, -1 for none). A row's key among its
    // siblings follows from the keys of the siblings before it, and is
    // worked out only where a restore or the current row's path needs it:
    // a record costs each row its key (or handle) and four numbers.
    struct Row
    {
        bool expanded = false;
        // Whether a row recorded below this one was expanded.
        bool childOpen = false;
        // Until the key is asked, its tag holds the row's handle.
        bool keyed = false;
        int parent = -1;
        int firstChild = -1;
        int lastChild = -1;
        int nextSibling = -1;
        // The rows recorded below this one.
        int children = 0;
        RowKey key;
    };
    class HeldLayout;
    // The model the walks go through; false for none.
    bool follow(QAbstractItemModel *model);
    // Counts the model's changes and the view's, after the save and the
    // restore have heard of the signals they follow.
    void countChanges();
    void restore();
    // Closes the view's rows as the model's reset is about to.
    void closeRowsBeforeReset();
    // Sizes the view's and the model's tables for the rows to be opened.
    void makeRoomForOpenRows();
    // The rows whose children the view has open now (the first column).
    QSet<QModelIndex> rowsWithOpenChildren() const;
    void releaseRecord();
    // Records the rows shown, m_rows[0] being the root. `currentRow` is the
    // current row's index in the first column, `currentColumn` the column
    // of its current cell.
    // False where the walk ended early (stopped, or the model changed).
    bool save(const QModelIndex &currentRow, int currentColumn);
    // The same from the view's list of the rows it laid out; nothing where
    // that list cannot stand for the walk (see there).
    std::optional<bool> saveLaidOutRows(const QModelIndex &currentRow, int currentColumn);
    // The current row's index in the first column and its cell's column.
    QPair<QModelIndex, int> currentCell() const;
    // Gives the rows the state recorded under their paths.
    void restoreRows();
    // Records the row of `index` below the recorded row `parent`; its
    // place.
    int addRow(int parent, const QModelIndex &index, bool expanded);
    // The key a row gives (before its siblings' are weighed).
    RowKey keyOf(const QModelIndex &index) const;
    // The key a recorded row gave.
    const RowKey &recordedKey(int row);
    // The recorded children of a recorded row, by their keys.
    QHash<RowKey, int> childrenByKey(int row);
    // The keys of a recorded row and the rows above it, the top row's first.
    QVector<RowKey> keysOf(int row);
    // Whether a walk begun when the model had changed `changes` times may
    // go on after a step.
    bool walkMayGoOn(int changes) const;

    QPointer<QTreeView> m_view;
    QPointer<QAbstractItemModel> m_model;
    // m_rows[0] is the root; empty while nothing is recorded.
    std::vector<Row> m_rows;
    KeyFunction m_rowKey;
    HandleFunction m_rowHandle;
    HandleKeyFunction m_handleKey;
    // The current row's keys, the top row's first; empty for none.
    QVector<RowKey> m_currentKeys;
    int m_currentColumn = 0;
    int m_horizontalScroll = 0;
    int m_verticalScroll = 0;
    bool m_saved = false;
    bool m_openingRows = false;
    bool m_skipNextSave = false;
    // Counts the model's resets and changes of its rows, so that a walk
    // that ran the events notices one.
    int m_modelChanges = 0;
    // Counts the model's changes of its texts and the view's openings and
    // closings of rows and changes of the current row.
    int m_viewChanges = 0;
    // A record made ahead, with the counts it was made at and the current
    // row's keys and column that were recorded before it.
    bool m_ahead = false;
    int m_aheadModelChanges = 0;
    int m_aheadViewChanges = 0;
    QVector<RowKey> m_keysBeforeAhead;
    int m_columnBeforeAhead = 0;
    QPointer<QAbstractItemModel> m_countedModel;
    bool m_viewCounted = false;
    // Frees the last record of many rows.
    std::thread m_freeing;
};

uint qHash(const OpenMemory::RowKey &key, uint seed = 0);
