#pragma once

// The attach dialog's list of all processes as a model: the processes of a
// scan, each a row, the ranks of a job under the row of the process that
// names the job. The rows are kept as the scan's records; their texts are
// made when a view asks for them. Of all rows the model shows those the
// filter leaves (`applyFilter`); the others stay listed, in their sorted
// place, and come back when the filter lets them.
//
// Columns: 0 process name, 1 host, 2 pid, 3 parent pid, 4 "Yes" for a forked
// child else "No", 5 executable; a row also carries its rank index and an
// empty text (columns 6 and 7), which no view shows. The pid columns sort as
// numbers, the other shown columns as plain text; sorting is stable.

#include "common/proctableentry.h"

#include <QAbstractItemModel>
#include <QStringList>

#include <vector>

class AttachProcessesModel : public QAbstractItemModel
{
    Q_OBJECT
    Q_DISABLE_COPY(AttachProcessesModel)

public:
    enum Column { Name = 0, Host = 1, Pid = 2, ParentPid = 3, Forked = 4, Executable = 5, Index = 6, Spare = 7 };
    static constexpr int shownColumns = 6;

    explicit AttachProcessesModel(QObject *parent = nullptr);
    ~AttachProcessesModel() override;

    // Lists `processes` but the front end's own one (`ownPid` on
    // "localhost"), sorted by `column`; every row is shown until the filter
    // runs.
    void setProcesses(const AttachList &processes, qint64 ownPid, int column, Qt::SortOrder order);
    void clear();
    void setHeaderLabels(const QStringList &labels);

    // Shows the rows whose name holds `text` (case-sensitive), and of
    // forked children only those under a row; a top-level row is shown too
    // when one of its children's names holds the text, and a row shown for
    // its own name shows all its children. Returns whether any row is shown.
    bool applyFilter(const QString &text, bool hideForked);
    // Shows every child of the top-level row `record`.
    void showChildren(int record);
    // Takes the rows out of the list, children with their row.
    void removeRecords(const std::vector<int> &records);

    // All listed rows, shown or not, in their sorted order. A record is a
    // row's number in the list the last setProcesses made.
    int topLevelCount() const { return int(mTopLevel.size()); }
    int topLevelRecord(int i) const { return mTopLevel[size_t(i)]; }
    int childCount(int record) const { return int(mRows[size_t(record)].children.size()); }
    int childRecord(int record, int i) const { return mRows[size_t(record)].children[size_t(i)]; }
    // The row's parent record; -1 for a top-level row.
    int parentRecord(int record) const { return mRows[size_t(record)].parent; }
    QString text(int record, int column) const;
    const ProcTableEntry &entry(int record) const { return mRows[size_t(record)].entry; }
    int recordCount() const { return int(mRows.size()); }
    bool isListed(int record) const { return !mRows[size_t(record)].removed; }

    // The shown rows: the index of a record (invalid while the filter hides
    // it), and the record of an index.
    QModelIndex indexOf(int record, int column = 0) const;
    int recordOf(const QModelIndex &index) const;
    // The shown children of a shown top-level row, in order.
    const std::vector<int> &shownChildren(int record) const { return mRows[size_t(record)].shownChildren; }
    const std::vector<int> &shownTopLevel() const { return mShownTop; }
    // Grows by one each time the shown rows are made anew (a model reset),
    // so that a caller sees whether a change reset its views.
    int resetCount() const { return mResets; }

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    struct Row
    {
        ProcTableEntry entry;
        int parent = -1;
        int shownRow = -1; // place among the shown rows under its parent; -1 when hidden
        bool forked = false;
        bool shown = true;
        bool removed = false;
        std::vector<int> children;
        std::vector<int> shownChildren;
    };

    void buildRows(const AttachList &processes, qint64 ownPid);
    void sortRows(int column, Qt::SortOrder order);
    void sortRecords(std::vector<int> *records, int column, Qt::SortOrder order) const;
    // The shown lists again from the rows' shown flags, in sorted order.
    void collectShown();
    void resetShown();

    std::vector<Row> mRows;
    std::vector<int> mTopLevel; // listed top-level records, sorted
    std::vector<int> mShownTop; // shown top-level records, in order
    QStringList mHeaderLabels;
    int mResets = 0;
};
