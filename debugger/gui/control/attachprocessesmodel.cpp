/*
 * Turns a flat list of process entries into a two-level item model that can be sorted, filtered
 * and thinned out. buildRows() makes one record per row, and a record keeps its number until the
 * next setProcesses() or clear(); sorting, filtering and removal only reorder lists of record
 * numbers or set flags. collectShown() then derives the shown lists and each row's place in them,
 * which index(), parent(), rowCount() and data() read. A change of flags or order therefore has to
 * be followed by collectShown() within a model reset. An index carries 0 as its internal id for a
 * top-level row, else its parent's record plus one.
 */
#include "debugger/gui/control/attachprocessesmodel.h"

#include <QHash>
#include <QStringView>

#include <algorithm>
#include <limits>
#include <utility>

namespace {

// Processes are found by host and pid; hosts are numbered as they come.
quint64 processKey(int host, int pid)
{
    // The host fills the upper 32 bits and the pid the lower: host 1 and pid 5 give 0x100000005.
    // The cast to quint32 keeps the sign of a negative pid from spreading into the host's half.
    return (quint64(quint32(host)) << 32) | quint32(pid);
}

// Record numbers by process key: an open-addressed table sized once for all
// the processes of a scan, without an allocation per entry.
class KeyTable
{
public:
    explicit KeyTable(int entries)
    {
        // The capacity stays a power of two, as the mask in find() needs, and at least twice the
        // entries, so that a search always meets an empty slot: 100 entries get 256 slots.
        size_t capacity = 16;
        while (capacity < size_t(entries) * 2)
            capacity *= 2;
        mSlots.assign(capacity, Slot());
    }
    // Sets the value of `key`; a later value replaces an earlier one.
    void insert(quint64 key, int value) { mSlots[find(key)] = Slot{key, value}; }
    // -1 when `key` has no value.
    int value(quint64 key) const { return mSlots[find(key)].value; }

private:
    // Emptiness shows in the value, not in the key, because 0 is a real key (host 0, pid 0).
    // Stored values must therefore not be negative.
    struct Slot
    {
        quint64 key = 0;
        int value = -1; // -1: empty
    };
    // The slot holding `key`, or the empty one where it would go.
    size_t find(quint64 key) const
    {
        const size_t mask = mSlots.size() - 1;
        // The low half of the product depends on the pid alone. Folding the upper half into it
        // brings the host in, without which equal pids on different hosts would all start at the
        // same slot.
        const quint64 mixed = key * 0x9E3779B97F4A7C15ull;
        size_t i = size_t(mixed ^ (mixed >> 32)) & mask;
        // Steps to the next slot on a collision and wraps at the end. Entries are not taken out
        // one by one, so the first empty slot proves that the key is absent.
        while (mSlots[i].value >= 0 && mSlots[i].key != key)
            i = (i + 1) & mask;
        return i;
    }

    std::vector<Slot> mSlots;
};

// The number `text` is when it reads exactly as QString::number writes one.
bool readPid(QStringView text, int *pid)
{
    const bool negative = text.startsWith(QLatin1Char('-'));
    const QStringView digits = negative ? text.mid(1) : text;
    // Ten digits are enough for any int and cannot overflow the qint64 below. "0" passes, but
    // "007" does not, since QString::number writes no leading zeros.
    if (digits.isEmpty() || digits.size() > 10 || (digits.size() > 1 && digits.front() == QLatin1Char('0')))
        return false;
    qint64 value = 0;
    for (const QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
        value = value * 10 + (c.unicode() - '0');
    }
    value = negative ? -value : value;
    // Refuses "-0" and whatever an int cannot hold: -2147483648 passes, 2147483648 does not. `pid`
    // is written only on success.
    if ((negative && value == 0) || value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return false;
    *pid = int(value);
    return true;
}

// The pid columns compare as the unsigned numbers their texts read as (a
// negative pid reads as none, 0).
uint pidSortKey(int pid)
{
    // -1 and 0 thus get the same key, and the stable sort leaves such rows in the order they had.
    return pid < 0 ? 0u : uint(pid);
}

} // namespace

AttachProcessesModel::AttachProcessesModel(QObject *parent) : QAbstractItemModel(parent) {}

AttachProcessesModel::~AttachProcessesModel() = default;

void AttachProcessesModel::setProcesses(const AttachList &processes, qint64 ownPid, int column, Qt::SortOrder order)
{
    // The steps build on each other: sorting needs the records, and the shown lists need the
    // sorted order. The new rows start with their shown flag set, so an earlier filter has to be
    // applied again.
    beginResetModel();
    buildRows(processes, ownPid);
    sortRows(column, order);
    collectShown();
    ++mResets;
    endResetModel();
}

void AttachProcessesModel::clear()
{
    // The three lists go together, as the two lists of numbers point into mRows.
    beginResetModel();
    mRows.clear();
    mTopLevel.clear();
    mShownTop.clear();
    ++mResets;
    endResetModel();
}

void AttachProcessesModel::setHeaderLabels(const QStringList &labels)
{
    mHeaderLabels = labels;
    emit headerDataChanged(Qt::Horizontal, 0, shownColumns - 1);
}

// A process is a forked child when its parent on the same host has its name
// (a pid names a process on its own host only, so that the ranks of one
// program on several nodes are not taken for forked children of each
// other). A process whose job key names a listed top-level row joins it.
void AttachProcessesModel::buildRows(const AttachList &processes, qint64 ownPid)
{
    // Works in two passes, so that the forked test finds a parent that comes later in the scan
    // than its child. The second pass makes the records and their two levels.
    mRows.clear();
    mTopLevel.clear();
    mRows.reserve(size_t(processes.size()));

    QHash<QString, int> hostIds;
    std::vector<int> hosts(size_t(processes.size()));
    KeyTable named(processes.size()); // the last entry of each host and pid, for its name
    for (int i = 0; i < processes.size(); ++i) {
        const ProcTableEntry &entry = processes.at(i);
        auto host = hostIds.constFind(entry.host());
        // A new host gets the count of the hosts before it: the first is 0, the second 1.
        if (host == hostIds.constEnd())
            host = hostIds.insert(entry.host(), hostIds.size());
        hosts[size_t(i)] = host.value();
        if (entry.pid() >= 0 && entry.parentPid() >= 0)
            named.insert(processKey(host.value(), entry.pid()), i);
    }

    KeyTable rowsByKey(processes.size()); // the last row of each host and pid
    const QString localhost = QStringLiteral("localhost");
    for (int i = 0; i < processes.size(); ++i) {
        const ProcTableEntry &entry = processes.at(i);
        // Both pid and host must match, so a process with the same pid on another host stays. The
        // skipped entry is still in `named` and can serve as a parent in the forked test.
        if (entry.pid() == ownPid && entry.host() == localhost)
            continue;
        Row row;
        row.entry = entry;
        if (entry.pid() >= 0 && entry.parentPid() >= 0) {
            // With "prog" as pid 10, a "prog" of parent pid 10 on the same host is forked. When
            // the parent is not found, the comparison is with an empty name, which a named process
            // fails.
            const int parent = named.value(processKey(hosts[size_t(i)], entry.parentPid()));
            row.forked = (parent < 0 ? QString() : processes.at(parent).name()) == entry.name();
        }
        // The job key is the "host:pid" of the row it belongs under; the
        // list has two levels, so a row whose job row is itself a child
        // stays top-level.
        const QString &address = entry.address();
        // The last colon splits the key, so the host part may hold colons itself. "node1:123"
        // means pid 123 on node1; without a colon or a well-formed pid the row stays top-level.
        const int colon = address.lastIndexOf(QLatin1Char(':'));
        int jobPid = 0;
        if (colon >= 0 && readPid(QStringView(address).mid(colon + 1), &jobPid)) {
            const auto host = hostIds.constFind(address.left(colon));
            if (host != hostIds.constEnd()) {
                // Finds only rows made before this one. The row's own key goes in further down,
                // after this search, so it cannot become its own child.
                const int jobRow = rowsByKey.value(processKey(host.value(), jobPid));
                if (jobRow >= 0 && mRows[size_t(jobRow)].parent < 0)
                    row.parent = jobRow;
            }
        }
        // Must be the place the row gets from push_back() below. It can differ from `i`, because
        // the front end's own process makes no record.
        const int record = int(mRows.size());
        if (row.parent >= 0)
            mRows[size_t(row.parent)].children.push_back(record);
        else
            mTopLevel.push_back(record);
        rowsByKey.insert(processKey(hosts[size_t(i)], entry.pid()), record);
        mRows.push_back(std::move(row));
    }
}

void AttachProcessesModel::sortRecords(std::vector<int> *records, int column, Qt::SortOrder order) const
{
    // Columns without a sort, such as Index or -1, leave the order as it is.
    if (column < 0 || column > Executable || records->size() < 2)
        return;
    // Makes each record's key once before sorting, so that the comparisons build no texts, then
    // writes the record numbers back in the new order.
    const auto sortBy = [records, order](auto keyOf) {
        using Key = decltype(keyOf(0));
        std::vector<std::pair<Key, int>> keyed;
        keyed.reserve(records->size());
        for (int record : std::as_const(*records))
            keyed.emplace_back(keyOf(record), record);
        // Descending order swaps the operands instead of reversing the result, so equal keys keep
        // their earlier order in both directions.
        if (order == Qt::AscendingOrder)
            std::stable_sort(keyed.begin(), keyed.end(),
                             [](const auto &a, const auto &b) { return a.first < b.first; });
        else
            std::stable_sort(keyed.begin(), keyed.end(),
                             [](const auto &a, const auto &b) { return b.first < a.first; });
        for (size_t i = 0; i < keyed.size(); ++i)
            (*records)[i] = keyed[i].second;
    };
    const auto &rows = mRows;
    switch (column) {
    case Pid:
        sortBy([&rows](int r) { return pidSortKey(rows[size_t(r)].entry.pid()); });
        break;
    case ParentPid:
        sortBy([&rows](int r) { return pidSortKey(rows[size_t(r)].entry.parentPid()); });
        break;
    case Forked: // "No" before "Yes"
        sortBy([&rows](int r) { return rows[size_t(r)].forked; });
        break;
    default:
        // Name, host and executable compare character by character: "node10" comes before "node2",
        // and capitals before small letters.
        sortBy([this, column](int r) { return text(r, column); });
        break;
    }
}

void AttachProcessesModel::sortRows(int column, Qt::SortOrder order)
{
    sortRecords(&mTopLevel, column, order);
    // Hidden rows have their children sorted too, so that a later filter change can show them
    // without sorting again.
    for (int record : mTopLevel) {
        if (mRows[size_t(record)].children.size() > 1)
            sortRecords(&mRows[size_t(record)].children, column, order);
    }
}

void AttachProcessesModel::collectShown()
{
    mShownTop.clear();
    for (int record : mTopLevel) {
        Row &row = mRows[size_t(record)];
        row.shownChildren.clear();
        // The size before the append is the place the row is about to take.
        row.shownRow = row.shown ? int(mShownTop.size()) : -1;
        if (row.shown)
            mShownTop.push_back(record);
        for (int child : row.children) {
            Row &childRow = mRows[size_t(child)];
            // A child shows only under a shown row, though its own flag stays as it was. Under a
            // shown row, children flagged yes, no, yes get the places 0, -1 and 1.
            const bool shown = row.shown && childRow.shown;
            childRow.shownRow = shown ? int(row.shownChildren.size()) : -1;
            if (shown)
                row.shownChildren.push_back(child);
        }
    }
}

void AttachProcessesModel::resetShown()
{
    // For callers that have already changed flags or lists. The reset makes the indexes views hold
    // invalid, so the callers avoid it when nothing changed.
    beginResetModel();
    collectShown();
    ++mResets;
    endResetModel();
}

bool AttachProcessesModel::applyFilter(const QString &text, bool hideForked)
{
    bool changed = false;
    const auto show = [this, &changed](int record, bool shown) {
        Row &row = mRows[size_t(record)];
        // Noted across all rows, so that a filter with the same outcome causes no reset.
        changed = changed || row.shown != shown;
        row.shown = shown;
    };
    const auto matches = [this, &text](int record) {
        return mRows[size_t(record)].entry.name().contains(text, Qt::CaseSensitive);
    };
    bool anyVisible = false;
    for (int record : mTopLevel) {
        const Row &row = mRows[size_t(record)];
        // A row that passes by itself shows all its children, forked or not. Otherwise only
        // matching children show, and one of them is enough to bring the row back, even a forked
        // one. Filtering "rank" on "mpirun" with children "rank" and "helper" shows "mpirun" and
        // "rank".
        bool visible = matches(record) && !(hideForked && row.forked);
        if (visible) {
            for (int child : row.children)
                show(child, true);
        } else {
            for (int child : row.children) {
                const bool match = matches(child);
                show(child, match);
                visible = visible || match;
            }
        }
        show(record, visible);
        anyVisible = anyVisible || visible;
    }
    if (changed)
        resetShown();
    return anyVisible;
}

void AttachProcessesModel::showChildren(int record)
{
    const Row &row = mRows[size_t(record)];
    // Returns without a reset for a child record, or when all the children show already. The row's
    // own flag is not touched, so a hidden row stays hidden.
    if (row.parent >= 0 || row.shownChildren.size() == row.children.size())
        return;
    for (int child : row.children)
        mRows[size_t(child)].shown = true;
    resetShown();
}

void AttachProcessesModel::removeRecords(const std::vector<int> &records)
{
    if (records.empty())
        return;
    // Marks first and cleans the lists after. The records stay in mRows, so the other record
    // numbers remain valid and a number given twice does no harm.
    for (int record : records) {
        Row &row = mRows[size_t(record)];
        row.removed = true;
        for (int child : row.children)
            mRows[size_t(child)].removed = true;
    }
    const auto removed = [this](int record) { return mRows[size_t(record)].removed; };
    mTopLevel.erase(std::remove_if(mTopLevel.begin(), mTopLevel.end(), removed), mTopLevel.end());
    for (int record : mTopLevel) {
        std::vector<int> &children = mRows[size_t(record)].children;
        children.erase(std::remove_if(children.begin(), children.end(), removed), children.end());
    }
    resetShown();
}

QString AttachProcessesModel::text(int record, int column) const
{
    const Row &row = mRows[size_t(record)];
    switch (column) {
    case Name:
        return row.entry.name();
    case Host:
        return row.entry.host();
    case Pid:
        return QString::number(row.entry.pid());
    case ParentPid:
        return QString::number(row.entry.parentPid());
    case Forked:
        return row.forked ? QStringLiteral("Yes") : QStringLiteral("No");
    case Executable:
        return row.entry.executable();
    case Index:
        return QString::number(row.entry.index());
    default:
        return QString();
    }
}

QModelIndex AttachProcessesModel::indexOf(int record, int column) const
{
    if (record < 0 || record >= recordCount())
        return QModelIndex();
    const Row &row = mRows[size_t(record)];
    // collectShown() no longer visits removed records, so their shownRow may be out of date; the
    // removed flag has to be tested as well.
    if (row.removed || row.shownRow < 0)
        return QModelIndex();
    // A top-level row has parent -1 and so id 0; a child of record 4 has id 5. index() must build
    // the same ids.
    return createIndex(row.shownRow, column, quintptr(row.parent + 1));
}

int AttachProcessesModel::recordOf(const QModelIndex &index) const
{
    // Gives -1 for an index of another model, such as a proxy's. The row itself is not
    // range-checked, so the index must date from after the last reset.
    if (!index.isValid() || index.model() != this)
        return -1;
    if (index.internalId() == 0)
        return mShownTop[size_t(index.row())];
    return mRows[size_t(index.internalId() - 1)].shownChildren[size_t(index.row())];
}

QModelIndex AttachProcessesModel::index(int row, int column, const QModelIndex &parent) const
{
    if (row < 0 || column < 0 || column >= shownColumns)
        return QModelIndex();
    if (!parent.isValid())
        return row < int(mShownTop.size()) ? createIndex(row, column, quintptr(0)) : QModelIndex();
    // Only column 0 of a top-level row has children, as is usual in Qt's tree models.
    if (parent.column() != 0 || parent.internalId() != 0)
        return QModelIndex();
    const int record = recordOf(parent);
    return row < int(mRows[size_t(record)].shownChildren.size()) ? createIndex(row, column, quintptr(record + 1))
                                                                   : QModelIndex();
}

QModelIndex AttachProcessesModel::parent(const QModelIndex &child) const
{
    if (!child.isValid() || child.internalId() == 0)
        return QModelIndex();
    // Undoes the plus one: id 5 leads to record 4, whose shownRow is the row of the parent index.
    const int record = int(child.internalId() - 1);
    return createIndex(mRows[size_t(record)].shownRow, 0, quintptr(0));
}

int AttachProcessesModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return int(mShownTop.size());
    if (parent.column() != 0 || parent.internalId() != 0)
        return 0;
    return int(mRows[size_t(recordOf(parent))].shownChildren.size());
}

int AttachProcessesModel::columnCount(const QModelIndex &parent) const
{
    Q_UNUSED(parent)
    return shownColumns;
}

bool AttachProcessesModel::hasChildren(const QModelIndex &parent) const
{
    return rowCount(parent) > 0;
}

QVariant AttachProcessesModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid())
        return QVariant();
    return text(recordOf(index), index.column());
}

QVariant AttachProcessesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Sections without a label fall back to the base class, which shows their number.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < mHeaderLabels.size())
        return mHeaderLabels.at(section);
    return QAbstractItemModel::headerData(section, orientation, role);
}

Qt::ItemFlags AttachProcessesModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    const Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    // Tells views that a child row has nothing below it, so they need not ask.
    return index.internalId() == 0 ? flags : flags | Qt::ItemNeverHasChildren;
}

void AttachProcessesModel::sort(int column, Qt::SortOrder order)
{
    // Sorting starts from the present order, so sorting by pid and then by host leaves the pids in
    // order within each host. The shown flags are kept, and with them the filter's result.
    beginResetModel();
    sortRows(column, order);
    collectShown();
    ++mResets;
    endResetModel();
}
