/*
 * Presents a tree of debugger variables as a two-column item model and keeps view settings that
 * outlive the values. An index carries a Variable pointer; index() notes its parent and position
 * in m_parents, and parent() works from those notes. New content enters through setChildren,
 * updateByTag or updateItem, which then let restoreSettings fetch rows with remembered settings.
 * Requests go out through m_actor, and m_outstandingFetches decides when a refresh may finish.
 * Entries in the maps keyed by Variable address must go when their variables do.
 */
#include "debugger/gui/variables/variablemodel.h"

#include "common/sourcelanguage.h"
#include "debugger/gui/variables/variableactor.h"
#include "debugger/gui/variables/variabledrag.h"
#include "debugger/gui/variables/variableitem.h"
#include "debugger/gui/variables/variablesparkline.h"
#include "gui/variableofflinemap.h"
#include "protocol/replies/pointerlocation.h"
#include "protocol/replies/statisticsresponse.h"
#include "protocol/replies/value.h"
#include "protocol/replies/variablesresponse.h"

#include <QBrush>
#include <QDomElement>
#include <QDomNode>
#include <QXmlStreamWriter>

#include <algorithm>

namespace {

// Looked for as a substring of a row's value text by refreshBusy, so it has to match the wording
// that such values carry.
const QString busyText = QStringLiteral("one or more threads are busy");

// A placeholder for content that was cut off: its first value has no children and its text ends in
// "...". A text such as "{...}" does not count, because it ends in a brace. A null variable or one
// without values is no elision.
bool isElision(const Variable *variable)
{
    if (!variable || variable->values().empty())
        return false;
    const Value &first = *variable->values().begin()->second;
    return !first.hasChildren() && first.text().endsWith(QLatin1String("..."));
}

} // namespace

VariableModel::VariableModel(QObject *parent) : QAbstractItemModel(parent)
{
    // The static makes the registration run once per process, however many models are created.
    static const int fontType = qRegisterMetaType<VariableModel::FontWeightAndStyle>("VariableModel::FontWeightAndStyle");
    Q_UNUSED(fontType);
    // Single shot with a one second delay: refresh() stops the timer and the end of a refresh
    // starts it, so refreshes in quick succession lead to one sparkline request after the last of
    // them.
    m_sparklineTimer.setSingleShot(true);
    m_sparklineTimer.setInterval(1000);
    connect(&m_sparklineTimer, &QTimer::timeout, this, &VariableModel::requestSparklines);
}

VariableModel::~VariableModel() = default;

// ---------------------------------------------------------------------------
// Tree shape
// ---------------------------------------------------------------------------

Variable *VariableModel::variableOf(const QModelIndex &index) const
{
    // An invalid index stands for the root, so callers can pass any parent index here and get a
    // variable back. The cast is needed because const methods use this too, while the tree hands
    // out mutable pointers.
    if (!index.isValid() || !index.internalPointer())
        return const_cast<Variable *>(&m_root);
    return static_cast<Variable *>(index.internalPointer());
}

// The children hang on the first aggregate value; further aggregates are not looked at. Null means
// that there is no container, which differs from a container with no rows, although childCount
// gives 0 for both.
VariablesResponse *VariableModel::childrenOf(const Variable *variable)
{
    if (!variable || variable->aggregates().empty())
        return nullptr;
    return variable->aggregates().front()->children();
}

int VariableModel::childCount(const Variable *variable)
{
    const VariablesResponse *children = childrenOf(variable);
    return children ? children->variableCount() : 0;
}

// Gives the variable a child container if it has none, at the price of its leaf values, which are
// taken out of it. Call it between the begin and end signals of a model change, as it alters the
// tree without emitting anything.
VariablesResponse *VariableModel::ensureChildren(Variable *variable)
{
    if (VariablesResponse *children = childrenOf(variable))
        return children;
    // A value with children always has its container, so the variable has
    // no such value: its first leaf value (or a new one) becomes it.
    std::unique_ptr<Value> value = variable->takeLeafValues();
    if (!value)
        value = std::make_unique<Value>();
    value->setChildren(new VariablesResponse);
    variable->addValue(std::move(value));
    return childrenOf(variable);
}

// Maps rows to positions for alphabetical display and caches the result per parent. With children
// c, a, b at positions 0, 1, 2 the order is [1, 2, 0]. The cache does not notice changes to the
// children, so whoever adds or removes one must call dropOrder. The reference points into m_order
// and must not be kept across that call or a reset.
const QVector<int> &VariableModel::childOrder(Variable *parent) const
{
    auto found = m_order.find(parent);
    if (found != m_order.end())
        return found.value();
    QVector<int> order;
    if (const VariablesResponse *children = childrenOf(parent)) {
        order.resize(children->variableCount());
        for (int i = 0; i < order.size(); ++i)
            order[i] = i;
        // The sort is stable, so children of equal name keep their stored order and their rows do
        // not swap between two computations.
        std::stable_sort(order.begin(), order.end(), [children](int a, int b) {
            return children->variableAt(a)->name() < children->variableAt(b)->name();
        });
    }
    return m_order.insert(parent, order).value();
}

// A row is where the view shows a child, a position is where the container stores it; they differ
// only when sorting is on. With the order [1, 2, 0], row 0 is position 1. A row outside the order
// gives -1.
int VariableModel::positionOfRow(Variable *parent, int row) const
{
    if (!m_sortMembersAlphabetically)
        return row;
    const QVector<int> &order = childOrder(parent);
    return row >= 0 && row < order.size() ? order.at(row) : -1;
}

// The inverse of positionOfRow: with the order [1, 2, 0], position 0 is found at index 2 and so is
// row 2. An unknown position gives -1, as indexOf does.
int VariableModel::rowOfPosition(Variable *parent, int position) const
{
    if (!m_sortMembersAlphabetically)
        return position;
    return childOrder(parent).indexOf(position);
}

// Checks the remembered position first and scans the children only if another variable is there
// now. For example, a child noted at position 3 moves to 2 when an earlier sibling is removed; the
// hint then fails and the scan returns 2.
int VariableModel::positionOf(Variable *parent, const Variable *child, int hint) const
{
    const VariablesResponse *children = childrenOf(parent);
    if (!children)
        return -1;
    if (hint >= 0 && hint < children->variableCount() && children->variableAt(hint) == child)
        return hint;
    for (int i = 0; i < children->variableCount(); ++i) {
        if (children->variableAt(i) == child)
            return i;
    }
    return -1;
}

void VariableModel::dropOrder(Variable *parent)
{
    m_order.remove(parent);
}

// Besides making the index, it records the child's parent and position, which parent() depends on.
// This is why walking down the tree with index() also rebuilds m_parents after a reset.
QModelIndex VariableModel::index(int row, int column, const QModelIndex &parent) const
{
    if (row < 0 || column < 0 || column > 1)
        return QModelIndex();
    Variable *parentVariable = variableOf(parent);
    const VariablesResponse *children = childrenOf(parentVariable);
    if (!children || row >= children->variableCount())
        return QModelIndex();
    const int position = positionOfRow(parentVariable, row);
    if (position < 0 || position >= children->variableCount())
        return QModelIndex();
    Variable *child = children->variableAt(position);
    ParentEntry &entry = m_parents[child];
    entry.parent = parentVariable;
    entry.position = position;
    return createIndex(row, column, child);
}

// The entry of the child names its parent, and the parent's own entry is needed to work out the
// parent's row. A missing entry at either step, or a parent that is the root, gives an invalid
// index, which views read as top level.
QModelIndex VariableModel::parent(const QModelIndex &child) const
{
    if (!child.isValid())
        return QModelIndex();
    const auto entry = m_parents.constFind(static_cast<Variable *>(child.internalPointer()));
    if (entry == m_parents.constEnd() || entry->parent == &m_root)
        return QModelIndex();
    Variable *parentVariable = entry->parent;
    const auto grand = m_parents.constFind(parentVariable);
    if (grand == m_parents.constEnd())
        return QModelIndex();
    // The stored position is just a hint, since siblings may have been inserted or removed since
    // it was noted.
    const int position = positionOf(grand->parent, parentVariable, grand->position);
    if (position < 0)
        return QModelIndex();
    const int row = rowOfPosition(grand->parent, position);
    if (row < 0)
        return QModelIndex();
    // Column 0 is used whatever the child's column, because rowCount reports children under column
    // 0 only.
    return createIndex(row, 0, parentVariable);
}

// Children belong to column 0, as Qt views expect. Methods that accept an index of either column
// therefore switch to sibling(row, 0) before they count or walk rows.
int VariableModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() && parent.column() != 0)
        return 0;
    return childCount(variableOf(parent));
}

int VariableModel::columnCount(const QModelIndex &) const
{
    return 2;
}

bool VariableModel::hasChildren(const QModelIndex &parent) const
{
    return rowCount(parent) > 0;
}

// ---------------------------------------------------------------------------
// Data
// ---------------------------------------------------------------------------

QVariant VariableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const VariableItem row = item(index);
    const bool valueColumn = index.column() == 1;
    switch (role) {
    case Qt::DisplayRole:
        return valueColumn ? row.valueText() : row.displayName();
    case Qt::DecorationRole:
        if (valueColumn)
            return row.sparkline();
        return QVariant();
    case Qt::EditRole:
        return valueColumn ? row.editableValueText() : row.name();
    case Qt::ToolTipRole:
        return row.toolTip();
    // The first matching rule wins: a changed value is dark blue even if its processes also
    // differ. After that come green for a complete, unshared value that differs, the view's
    // default colour for other complete or shared values, and grey for the rest.
    case Qt::ForegroundRole: {
        if (!valueColumn)
            return QVariant();
        if (row.changed())
            return QBrush(Qt::darkBlue);
        const bool complete = row.hasCompleteValue();
        const bool shared = row.isUpcShared();
        if (complete && !shared && row.processesDiffer())
            return QBrush(Qt::darkGreen);
        if (complete || shared)
            return QVariant();
        return QBrush(Qt::darkGray);
    }
    case Qt::UserRole:
        return QVariant::fromValue(uint(index.row()));
    // Font hints for the value column. Unlike the colour, the two flags are independent, so a
    // value that has changed and also differs is both bold and italic.
    case Qt::UserRole + 1: {
        if (!valueColumn)
            return QVariant();
        FontWeightAndStyle style;
        style.bold = row.changed();
        style.italic = row.hasCompleteValue() && !row.isUpcShared() && row.processesDiffer();
        return QVariant::fromValue(style);
    }
    default:
        return QVariant();
    }
}

QVariant VariableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    if (section == 0)
        return tr("Name");
    if (section == 1)
        return tr("Value");
    return QVariant();
}

Qt::ItemFlags VariableModel::flags(const QModelIndex &index) const
{
    // The root takes drops in evaluate mode and is otherwise no item.
    if (!index.isValid())
        return m_evaluateMode ? Qt::ItemIsDropEnabled : Qt::NoItemFlags;
    Qt::ItemFlags result = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (index.column() == 0) {
        result |= Qt::ItemIsDragEnabled;
        // Just top-level names can be edited, and only in evaluate mode; the names of members come
        // with the answers.
        if (m_evaluateMode && !parent(index).isValid())
            result |= Qt::ItemIsEditable;
    } else if (index.column() == 1) {
        const VariableItem row = item(index);
        if (row.hasValue() && row.isValueEditable())
            result |= Qt::ItemIsEditable;
    }
    return result;
}

// ---------------------------------------------------------------------------
// Configuration and edits
// ---------------------------------------------------------------------------

void VariableModel::setSortMembersAlphabetically(bool on)
{
    if (on == m_sortMembersAlphabetically)
        return;
    beginResetModel();
    // Cached orders and positions belong to the old setting. The variables themselves are left
    // alone, as sorting affects the mapping from rows to positions and not the stored order.
    clearNonPersistentDataExceptRoot();
    m_sortMembersAlphabetically = on;
    endResetModel();
}

// The new row has a name but no value yet. It takes the next number of m_tagCounter as its tag, by
// which findByTag later matches an answer to the row. The callers emit the insert signals and drop
// the cached order.
void VariableModel::addExpressionRow(VariablesResponse *children, int position, const QString &expression,
                                     const QString &type, int language)
{
    children->addVariable(position, expression, nullptr, QString(), type, QString(), language, m_tagCounter++,
                          PointerNotPointer);
}

void VariableModel::appendExpression(const QString &expression, const QModelIndex &parent)
{
    insertExpression(-1, expression, parent);
}

// A negative row or one past the end appends: with 3 children, both -1 and 7 become 3.
void VariableModel::insertExpression(int row, const QString &expression, const QModelIndex &parent)
{
    const QModelIndex parentIndex = parent.isValid() ? parent.sibling(parent.row(), 0) : parent;
    Variable *parentVariable = variableOf(parentIndex);
    // Counted before ensureChildren, so a parent without a container gives 0 and the insert is
    // announced before the tree changes.
    const int count = childCount(parentVariable);
    const int at = row < 0 || row > count ? count : row;
    beginInsertRows(parentIndex, at, at);
    VariablesResponse *children = ensureChildren(parentVariable);
    addExpressionRow(children, at, expression, QString(), 0);
    dropOrder(parentVariable);
    endInsertRows();
}

// Drops the map entries of everything below the variable, but not its own. It walks the tree
// through the child containers, so it must run before they are deleted.
void VariableModel::forgetDescendants(Variable *variable)
{
    const VariablesResponse *children = childrenOf(variable);
    if (!children)
        return;
    for (int i = 0; i < children->variableCount(); ++i) {
        Variable *child = children->variableAt(i);
        forgetDescendants(child);
        m_parents.remove(child);
        m_itemData.remove(child);
        m_order.remove(child);
    }
}

void VariableModel::removeRow(int row, const QModelIndex &parent)
{
    const QModelIndex parentIndex = parent.isValid() ? parent.sibling(parent.row(), 0) : parent;
    const QModelIndex rowIndex = index(row, 0, parentIndex);
    if (!rowIndex.isValid())
        return;
    Variable *parentVariable = variableOf(parentIndex);
    Variable *variable = variableOf(rowIndex);
    // The key is built from the names on the path to the row, so it has to be taken while the
    // variable and its parents are still in place.
    const QString key = settingsKey(rowIndex);
    beginRemoveRows(parentIndex, row, row);
    while (rowCount(rowIndex) > 0)
        removeRow(0, rowIndex);
    // Looked up before dropOrder and before the child is removed, because both change which
    // position the row stands for.
    const int position = positionOfRow(parentVariable, row);
    variable->clear();
    m_parents.remove(variable);
    m_itemData.remove(variable);
    m_order.remove(variable);
    if (VariablesResponse *children = childrenOf(parentVariable))
        children->removeVariable(position);
    dropOrder(parentVariable);
    m_settings.remove(key);
    endRemoveRows();
}

void VariableModel::replaceExpression(const QModelIndex &index, const QString &expression)
{
    if (!index.isValid())
        return;
    variableOf(index)->setName(expression);
    const QModelIndex nameIndex = index.sibling(index.row(), 0);
    emit dataChanged(nameIndex, nameIndex);
    emit nameEdited(index);
}

// Only announces an edit: the stored value is left as it is. The index is moved to the value
// column first, so an index of either column will do.
void VariableModel::markValueEdited(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    const QModelIndex valueIndex = index.sibling(index.row(), 1);
    emit dataChanged(valueIndex, valueIndex);
    emit valueEdited(valueIndex);
}

// Changes the type held by the row's current value and requests nothing. Without a current value
// it does nothing, not even a signal.
void VariableModel::setValueType(const QModelIndex &index, const QString &type)
{
    Value *value = item(index).currentValue();
    if (!value)
        return;
    value->setType(type);
    emit dataChanged(index, index);
}

// Creates a default entry if the row has none. Callers that may end up with default settings
// should go through storeSettings, which removes such an entry again.
VariableViewSettings &VariableModel::settingsFor(const QModelIndex &index)
{
    return m_settings[settingsKey(index)];
}

void VariableModel::pruneSettings(const QString &key)
{
    auto found = m_settings.find(key);
    if (found != m_settings.end() && found->isDefault())
        m_settings.erase(found);
}

// The shared path of the override setters: change the entry, drop it if it is back to default,
// then ask for the row again so the answer reflects the settings. The map is finished with before
// fetchMore, which may change it if the answer comes at once. fetchMore returns early if the row's
// request flag is already set.
void VariableModel::storeSettings(const QModelIndex &index, const std::function<void(VariableViewSettings &)> &change)
{
    const QString key = settingsKey(index);
    change(m_settings[key]);
    pruneSettings(key);
    fetchMore(index);
}

void VariableModel::setOverrideType(const QModelIndex &index, const QString &type)
{
    storeSettings(index, [&](VariableViewSettings &settings) { settings.setOverrideType(type); });
}

void VariableModel::setOverrideLanguage(const QModelIndex &index, int language)
{
    storeSettings(index, [&](VariableViewSettings &settings) { settings.setOverrideLanguage(language); });
}

void VariableModel::setOverrideTypeAndLanguage(const QModelIndex &index, const QString &type, int language)
{
    storeSettings(index, [&](VariableViewSettings &settings) {
        settings.setOverrideType(type);
        settings.setOverrideLanguage(language);
    });
}

void VariableModel::setVector(const QModelIndex &index, int length)
{
    storeSettings(index, [&](VariableViewSettings &settings) { settings.setVector(length); });
}

void VariableModel::setViewMode(const QModelIndex &index, int mode)
{
    storeSettings(index, [&](VariableViewSettings &settings) { settings.setViewMode(mode); });
}

// ---------------------------------------------------------------------------
// Answers
// ---------------------------------------------------------------------------

void VariableModel::clearContent(Variable *variable)
{
    variable->deleteValues();
    variable->summary() = ValueSummary();
}

// These maps are keyed by the address of a Variable. Once a variable is deleted, a new one may get
// the same address and would inherit the old parent, order or request flag, so the maps are
// emptied before content is replaced.
void VariableModel::resetMaps()
{
    m_parents.clear();
    m_itemData.clear();
    m_order.clear();
}

// Lists the rows from the top down to the index: the third child of the second top-level row gives
// [1, 2]. An invalid index gives an empty list. It needs m_parents, so it must be called before
// resetMaps.
QVector<int> VariableModel::rowPath(const QModelIndex &index) const
{
    QVector<int> rows;
    for (QModelIndex at = index; at.isValid(); at = parent(at))
        rows.prepend(at.row());
    return rows;
}

// Follows the rows down from the root, filling m_parents again on the way. An empty path and a
// path that no longer exists both give an invalid index, so callers that must tell them apart
// check the index they started from.
QModelIndex VariableModel::indexAtRowPath(const QVector<int> &rows) const
{
    QModelIndex at;
    for (int row : rows) {
        at = index(row, 0, at);
        if (!at.isValid())
            return QModelIndex();
    }
    return at;
}

// Puts the response in as the children of a row, or of the root for an invalid index. A null
// response leaves the model untouched.
void VariableModel::setChildren(VariablesResponse *response, const QModelIndex &index)
{
    if (!response)
        return;
    // The reset forgets every index; the row is found again by its rows.
    const QVector<int> rows = rowPath(index);
    beginResetModel();
    resetMaps();
    // This still works after resetMaps, because variableOf reads the pointer stored in the index
    // and not the maps.
    Variable *variable = variableOf(index);
    if (!childrenOf(variable))
        ensureChildren(variable);
    Value *value = variable->aggregates().front().get();
    value->setChildren(response);
    value->setLanguage(response->language());
    // The new children are numbered from the same counter that addExpressionRow uses, so answers
    // can be matched to them by tag.
    response->numberVariables(m_tagCounter);
    endResetModel();
    const QModelIndex row = indexAtRowPath(rows);
    // An invalid row has two meanings here. If the starting index was valid, the row has been lost
    // and nothing is restored; if it was invalid too, the root was meant and the top-level rows
    // are handled.
    if (row.isValid() || !index.isValid())
        restoreSettings(row, 0);
}

// Replaces the content of the rows whose tags occur in the response, searching at and below the
// given row or in the whole tree for an invalid index. Answers without a matching row are skipped.
void VariableModel::updateByTag(VariablesResponse *response, const QModelIndex &index)
{
    if (!response)
        return;
    const QVector<int> rows = rowPath(index);
    QList<int> foundTags;
    beginResetModel();
    resetMaps();
    const QModelIndex start = indexAtRowPath(rows);
    // The given row can no longer be reached. Going on with an invalid start would search the
    // whole tree instead of the part that was asked for.
    if (index.isValid() && !start.isValid()) {
        endResetModel();
        return;
    }
    for (Variable *answer : response->values()) {
        const QModelIndex found = findByTag(answer->tag(), start);
        if (!found.isValid())
            continue;
        Variable *row = variableOf(found);
        m_itemData.remove(row);
        clearContent(row);
        row->takeValuesFrom(*answer);
        foundTags << answer->tag();
    }
    endResetModel();
    // Restoring waits until the reset is over, since it may start fetches that change the model
    // again. For the same reason the start and the row are looked up afresh for each tag.
    for (int tag : foundTags) {
        const QModelIndex found = findByTag(tag, indexAtRowPath(rows));
        if (found.isValid())
            restoreSettings(found, 0);
    }
}

// Swaps in a fetched value for one row with remove and insert signals instead of a reset, so the
// rest of the tree keeps its state in the views.
void VariableModel::updateItem(const QModelIndex &index, Variable *fetched)
{
    if (!index.isValid() || !fetched)
        return;
    const QModelIndex row = index.sibling(index.row(), 0);
    Variable *variable = variableOf(row);
    const int oldRows = rowCount(row);
    if (oldRows > 0) {
        beginRemoveRows(row, 0, oldRows - 1);
        // This must come before clearContent, which deletes the children that the walk goes
        // through.
        forgetDescendants(variable);
        clearContent(variable);
        endRemoveRows();
    } else {
        clearContent(variable);
    }
    const QModelIndex valueIndex = row.sibling(row.row(), 1);
    emit dataChanged(valueIndex, valueIndex);

    // Counted before takeValuesFrom, because beginInsertRows needs the number of rows while they
    // are still absent from the model.
    const int newRows = childCount(fetched);
    if (newRows > 0)
        beginInsertRows(row, 0, newRows - 1);
    variable->takeValuesFrom(*fetched);
    if (VariablesResponse *children = childrenOf(variable))
        children->numberVariables(m_tagCounter);
    // Dropping the record also drops its request flag, so the row can be fetched again later.
    m_itemData.remove(variable);
    dropOrder(variable);
    if (newRows > 0)
        endInsertRows();
    emit dataChanged(valueIndex, valueIndex);
    // The new children may have settings of their own. Fetching them can lead back here for a
    // deeper row, so nested settings are restored level by level.
    if (rowCount(row) > 0)
        restoreSettings(row, 0);
}

// Stores statistics in the side records of the rows and leaves their values alone. The closing
// signal is emitted for a null response too, so a listener hears of the end either way.
void VariableModel::receiveStatistics(VariablesResponse *response)
{
    if (!response) {
        emit statisticsResponseReceived();
        return;
    }
    // The command that the response answers tells whether the figures were gathered across
    // threads.
    const bool acrossThreads = response->command() == QLatin1String("evaluate expression list across threads");
    for (Variable *answer : response->values()) {
        const QModelIndex found = findByTag(answer->tag());
        if (!found.isValid())
            continue;
        VariableItemData &record = itemDataFor(variableOf(found));
        record.setValueSummary(answer->summary());
        if (const StatisticsResponse *statistics = answer->statistics())
            record.setStatistics(*statistics);
        record.setAcrossThreads(acrossThreads);
        const QModelIndex valueIndex = found.sibling(found.row(), 1);
        emit dataChanged(valueIndex, valueIndex);
    }
    emit statisticsResponseReceived();
}

// Creates an empty record on first use. The reference must not be used after the row's record is
// removed, as updateItem and resetMaps do.
VariableItemData &VariableModel::itemDataFor(Variable *variable)
{
    return m_itemData[variable];
}

// ---------------------------------------------------------------------------
// Queries
// ---------------------------------------------------------------------------

const QPixmap &VariableModel::emptySparkline() const
{
    // Built on first use and then shared, so callers get a reference to one cached pixmap.
    if (m_emptySparkline.isNull())
        m_emptySparkline = VariableSparkline();
    return m_emptySparkline;
}

VariableItem VariableModel::item(const QModelIndex &index) const
{
    return VariableItem(this, index);
}

// Joins the names from the top level down: member p of s has the key "s/p". With m_taggedKeys on
// and tag 7 for s it is "7_s/p", which keeps equally named top-level rows apart. As names make up
// the key, settings survive new Variable objects, while a renamed row looks under another key.
QString VariableModel::settingsKey(const QModelIndex &index) const
{
    QStringList names;
    QModelIndex top;
    for (QModelIndex at = index; at.isValid(); at = parent(at)) {
        names.prepend(variableOf(at)->name());
        top = at;
    }
    QString key = names.join(QLatin1Char('/'));
    if (m_taggedKeys && top.isValid())
        key.prepend(QStringLiteral("%1_").arg(variableOf(top)->tag()));
    return key;
}

// Unlike settingsFor, this creates no entry. Null means that the row has default settings.
const VariableViewSettings *VariableModel::settingsAt(const QString &key) const
{
    auto found = m_settings.constFind(key);
    return found == m_settings.constEnd() ? nullptr : &found.value();
}

// Depth first, testing the start itself before its children. An invalid start searches the whole
// tree. The walk uses index(), so the rows it visits are entered in m_parents.
QModelIndex VariableModel::findByTag(int tag, const QModelIndex &start) const
{
    if (start.isValid() && variableOf(start)->tag() == tag)
        return start;
    const QModelIndex parentIndex = start.isValid() ? start.sibling(start.row(), 0) : start;
    const int rows = rowCount(parentIndex);
    for (int row = 0; row < rows; ++row) {
        const QModelIndex found = findByTag(tag, index(row, 0, parentIndex));
        if (found.isValid())
            return found;
    }
    return QModelIndex();
}

// Takes one name off the path per level: "s/p/x" looks for s, then for "p/x" below it. If several
// siblings share a name, the first row decides and the others are not tried.
QModelIndex VariableModel::findByPath(const QString &path, const QModelIndex &parent) const
{
    const int slash = path.indexOf(QLatin1Char('/'));
    const QString first = slash < 0 ? path : path.left(slash);
    const QModelIndex parentIndex = parent.isValid() ? parent.sibling(parent.row(), 0) : parent;
    const int rows = rowCount(parentIndex);
    for (int row = 0; row < rows; ++row) {
        const QModelIndex child = index(row, 0, parentIndex);
        if (variableOf(child)->name() != first)
            continue;
        return slash < 0 ? child : findByPath(path.mid(slash + 1), child);
    }
    return QModelIndex();
}

bool VariableModel::isBelowTopLevel(const QModelIndex &index) const
{
    return index.isValid() && parent(index).isValid();
}

// ---------------------------------------------------------------------------
// Lazy fetch and refresh
// ---------------------------------------------------------------------------

bool VariableModel::canFetchMore(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return false;
    const Variable *variable = variableOf(parent);
    const VariablesResponse *children = childrenOf(variable);
    if (!children || children->variableCount() == 0)
        return false;
    const QModelIndex row = parent.sibling(parent.row(), 0);
    const Variable *first = variableOf(index(0, 0, row));
    if (children->variableCount() == 1 && isElision(first))
        return true;
    if (first->name().startsWith(QLatin1Char('*'))) {
        const VariablesResponse *grandChildren = childrenOf(first);
        return grandChildren && grandChildren->variableCount() > 0
            && isElision(grandChildren->variableAt(grandChildren->variableCount() - 1));
    }
    return false;
}

// Asks the actor for the row's full content, once per record: the request flag stays set until the
// row's record is dropped, for example by updateItem. Every request counted here has to be matched
// by a call of endFetchMore, or a running refresh stays open.
void VariableModel::fetchMore(const QModelIndex &parent)
{
    if (!parent.isValid())
        return;
    const QModelIndex row = parent.sibling(parent.row(), 0);
    Variable *variable = variableOf(row);
    VariableItemData &record = itemDataFor(variable);
    if (record.childrenRequested())
        return;
    const VariableItem rowItem = item(row);
    // For a dereferenced pointer without a vector length, the content of interest is below its
    // first child, so the request is made for that child.
    if (rowItem.isDereferencedPointer() && rowItem.vector() < 1) {
        fetchMore(index(0, 0, row));
        return;
    }
    // Flag and count are set before the actor is called. The answer may come at once, and
    // updateItem would then remove the record that this reference points to.
    record.setChildrenRequested(true);
    ++m_outstandingFetches;
    int fixed = 0;
    const QString expression = rowItem.expression(VariableItem::RequestForm, &fixed);
    if (m_actor)
        m_actor->fetchMore(row, expression, fixed);
}

void VariableModel::endFetchMore(const QModelIndex &)
{
    // The guard keeps the count from going negative if an end arrives without a counted start.
    if (m_outstandingFetches > 0)
        --m_outstandingFetches;
    if (m_refreshing && m_outstandingFetches == 0)
        endModelRefresh();
}

// Calling this again during a refresh sends a new request but does not repeat the opening signal,
// so listeners see one start for one modelRefreshed.
void VariableModel::refresh()
{
    if (!m_refreshing)
        emit modelAboutToBeRefreshed();
    m_refreshing = true;
    m_sparklineTimer.stop();
    if (m_actor)
        m_actor->refresh();
}

// Announces the coming end and checks again a moment later. Listeners to the signal may start
// further fetches, and those must be counted before the refresh is closed.
void VariableModel::endModelRefresh()
{
    if (!m_refreshing)
        return;
    emit modelAboutToFinishRefresh();
    QTimer::singleShot(1, this, &VariableModel::maybeReallyEndModelRefresh);
}

void VariableModel::maybeReallyEndModelRefresh()
{
    // Fetches started since the announcement keep the refresh open; the last of them leads back
    // here through endFetchMore. If several timers were started, the first to get through clears
    // m_refreshing and the rest return here.
    if (!m_refreshing || m_outstandingFetches > 0)
        return;
    m_refreshing = false;
    restoreSettings(QModelIndex(), 1);
    m_sparklineTimer.start();
    emit modelRefreshed();
}

void VariableModel::refreshBusy()
{
    const int rows = rowCount();
    for (int row = 0; row < rows; ++row) {
        const QModelIndex top = index(row, 0);
        if (item(top).valueText().contains(busyText))
            fetchMore(top);
    }
}

void VariableModel::requestSparklines()
{
    const int rows = rowCount();
    if (rows == 0)
        return;
    // The three lists run in parallel: entry i of each belongs to the same row. Rows that are
    // skipped must therefore be left out of all of them.
    QStringList expressions;
    QStringList values;
    QList<int> tags;
    for (int row = 0; row < rows; ++row) {
        const VariableItem top = item(index(row, 0));
        if (!top.hasCompleteValue() || top.isUpcShared())
            continue;
        expressions << top.expression(VariableItem::RequestForm);
        tags << top.tag();
        values << top.valueText();
    }
    if (m_actor)
        m_actor->requestSparklines(expressions, values, tags);
}

void VariableModel::requestType(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    const QString expression = item(index).expression(VariableItem::RequestForm);
    if (m_actor)
        m_actor->requestType(index, expression);
}

// Brings remembered settings back into effect after content has changed. For a valid row it drops
// settings whose child no longer exists and, unless mode is 1, fetches the rows that the remaining
// ones name. For the root it fetches top-level rows that have settings of their own; deeper ones
// follow when their parents' content arrives.
void VariableModel::restoreSettings(const QModelIndex &index, int mode)
{
    if (!index.isValid()) {
        const int rows = rowCount();
        for (int row = 0; row < rows; ++row) {
            const QModelIndex top = this->index(row, 0);
            if (mode != 1 && m_settings.contains(settingsKey(top)))
                fetchMore(top);
        }
        return;
    }
    // The slash limits the match to descendants: for row "s" the prefix "s/" finds "s/p" but not
    // "s2" or "s" itself.
    const QString prefix = settingsKey(index) + QLatin1Char('/');
    // Keys are compared in order, so the entries below the row follow the
    // first one at or after the prefix.
    QStringList toFetch;
    auto it = m_settings.lowerBound(prefix);
    while (it != m_settings.end() && it.key().startsWith(prefix)) {
        const QString remainder = it.key().mid(prefix.size());
        // Only the next level is checked. For the key "s/p/x" below s, the remainder is "p/x" and
        // the child is "p"; x may be missing simply because p has not been fetched yet.
        const QString child = remainder.section(QLatin1Char('/'), 0, 0);
        if (findByPath(child, index).isValid()) {
            toFetch << remainder;
            ++it;
            continue;
        }
        // If child p is gone, its deeper keys such as "s/p/x" go with it. The trailing slash
        // spares a sibling "s/p2".
        const QString gone = prefix + child + QLatin1Char('/');
        it = m_settings.erase(it);
        while (it != m_settings.end() && it.key().startsWith(gone))
            it = m_settings.erase(it);
    }
    if (mode == 1)
        return;
    // Fetching may answer at once and change the map, so it comes last.
    for (const QString &remainder : qAsConst(toFetch)) {
        const QModelIndex found = findByPath(remainder, index);
        if (found.isValid())
            fetchMore(found);
    }
}

// ---------------------------------------------------------------------------
// Drag and drop
// ---------------------------------------------------------------------------

QStringList VariableModel::mimeTypes() const
{
    return VariableDrag::mimeTypes();
}

QMimeData *VariableModel::mimeData(const QModelIndexList &indexes) const
{
    QList<VariableDragSettings> records;
    for (const QModelIndex &index : indexes) {
        if (index.isValid())
            records << VariableDragSettings(item(index));
    }
    // With a null result Qt starts no drag.
    if (records.isEmpty())
        return nullptr;
    return new VariableDrag(records);
}

Qt::DropActions VariableModel::supportedDropActions() const
{
    return Qt::CopyAction;
}

// Adds the dropped expressions as new top-level rows, whatever the parent. A drop onto an item or
// without a row appends; a drop between top-level rows inserts there.
bool VariableModel::dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int, const QModelIndex &parent)
{
    if (action == Qt::IgnoreAction)
        return true;
    if (!data || !VariableDrag::canDecode(data))
        return false;
    QList<VariableDragSettings> records = VariableDrag::settingsFromMimeData(data);
    if (records.isEmpty()) {
        // Text from elsewhere: its expressions with default settings.
        for (const QString &expression : VariableDrag::expressionsFromMimeData(data)) {
            VariableDragSettings record;
            record.setExpression(expression);
            records << record;
        }
    }
    int at = parent.isValid() || row < 0 ? -1 : row;
    for (const VariableDragSettings &record : qAsConst(records)) {
        const int count = childCount(&m_root);
        // The count is taken anew in every round because it grows with each insert. Two records
        // dropped at row 1 go to 1 and 2, since the target moves on below; appended ones follow
        // the growing end.
        const int position = at < 0 || at > count ? count : at;
        beginInsertRows(QModelIndex(), position, position);
        addExpressionRow(ensureChildren(&m_root), position, record.expression(), record.overrideType(),
                         record.overrideLanguage());
        dropOrder(&m_root);
        endInsertRows();
        // Default records are skipped because settingsFor would create an entry for them.
        if (!record.isDefault()) {
            VariableViewSettings &settings = settingsFor(index(position, 0));
            settings.setOverrideLanguage(record.overrideLanguage());
            settings.setOverrideType(record.overrideType());
            settings.setVector(record.vector());
            settings.setViewMode(record.viewMode());
        }
        if (at >= 0)
            ++at;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Clearing
// ---------------------------------------------------------------------------

void VariableModel::clearNonPersistentDataExceptRoot()
{
    resetMaps();
}

void VariableModel::clearNonPersistentData()
{
    beginResetModel();
    clearNonPersistentDataExceptRoot();
    m_root.clear();
    m_root.summary() = ValueSummary();
    endResetModel();
}

// Forgets the settings as well. After clearNonPersistentData alone they remain, and rows with the
// same keys pick them up again.
void VariableModel::clear()
{
    clearNonPersistentData();
    m_settings.clear();
}

// Keeps the top-level rows with their names and tags but drops their values and everything below
// them. The maps go first, since they hold addresses of the variables being deleted.
void VariableModel::clearTopLevelValues()
{
    beginResetModel();
    resetMaps();
    m_root.takeLeafValues();
    if (const VariablesResponse *children = childrenOf(&m_root)) {
        for (int i = 0; i < children->variableCount(); ++i)
            clearContent(children->variableAt(i));
    }
    endResetModel();
}

// ---------------------------------------------------------------------------
// Evaluation files
// ---------------------------------------------------------------------------

void VariableModel::saveItems(QXmlStreamWriter *writer) const
{
    const int rows = rowCount();
    for (int row = 0; row < rows; ++row) {
        const VariableItem top = item(index(row, 0));
        writer->writeStartElement(QStringLiteral("item"));
        writer->writeAttribute(QStringLiteral("name"), top.name());
        if (top.vector() != 0)
            writer->writeAttribute(QStringLiteral("vector"), QString::number(top.vector()));
        if (!top.overrideType().isNull())
            writer->writeAttribute(QStringLiteral("overrideType"), top.overrideType());
        // Read from the row's own settings so that only an explicit override is written, not a
        // language the row has for another reason.
        const VariableViewSettings *own = settingsAt(settingsKey(top.index()));
        if (own && own->overrideLanguage() != 0)
            writer->writeAttribute(QStringLiteral("overrideLanguage"), languageName(own->overrideLanguage()));
        if (top.viewMode() != ViewModeDefault)
            writer->writeAttribute(QStringLiteral("viewMode"), viewModeName(top.viewMode()));
        writer->writeEndElement();
    }
}

bool VariableModel::loadItems(const QDomNode &node)
{
    clearNonPersistentDataExceptRoot();
    beginResetModel();
    m_root.clear();
    m_root.summary() = ValueSummary();
    // The root gets an empty container up front, so the children pointer is valid even if the node
    // holds no items.
    auto value = std::make_unique<Value>();
    value->setChildren(new VariablesResponse);
    m_root.addValue(std::move(value));
    VariablesResponse *children = childrenOf(&m_root);
    for (QDomNode child = node.firstChild(); !child.isNull(); child = child.nextSibling()) {
        const QDomElement element = child.toElement();
        // Text, comments and elements with other tag names are passed over.
        if (element.isNull() || element.tagName() != QLatin1String("item"))
            continue;
        addExpressionRow(children, -1, element.attribute(QStringLiteral("name")), QString(), 0);
        VariableViewSettings &settings = m_settings[settingsKey(index(children->variableCount() - 1, 0))];
        if (element.hasAttribute(QStringLiteral("overrideLanguage")))
            settings.setOverrideLanguage(languageFromName(element.attribute(QStringLiteral("overrideLanguage"))));
        if (element.hasAttribute(QStringLiteral("overrideType")))
            settings.setOverrideType(element.attribute(QStringLiteral("overrideType")));
        if (element.hasAttribute(QStringLiteral("viewMode")))
            settings.setViewMode(viewModeFromName(element.attribute(QStringLiteral("viewMode"))));
        if (element.hasAttribute(QStringLiteral("vector")))
            settings.setVector(element.attribute(QStringLiteral("vector")).toInt());
        // The index() call above may have cached an order for the rows so far, which the next
        // added row makes outdated.
        m_order.clear();
    }
    m_parents.clear();
    endResetModel();
    // The loaded rows have names but no values yet, so they are requested once the reset is over.
    refresh();
    return true;
}

// ---------------------------------------------------------------------------
// Logbook support
// ---------------------------------------------------------------------------

QString VariableModel::markers(const VariableItem &item) const
{
    QStringList marks;
    if (item.processesDiffer())
        marks << QStringLiteral("EQUAL");
    if (item.changed())
        marks << QStringLiteral("CHANGED");
    return marks.join(QLatin1Char(','));
}

// Maps each top-level name to its markers, sparkline and value text, plus a range in parentheses
// where the processes differ and the summary is a range. Rows with the same name share one entry,
// and the last of them stays.
QVariantMap VariableModel::snapshot() const
{
    QVariantMap map;
    const int rows = rowCount();
    for (int row = 0; row < rows; ++row) {
        const VariableItem top = item(index(row, 0));
        QVariantList entry{markers(top), top.sparkline(), top.valueText()};
        if (top.processesDiffer() && top.summaryIsRange())
            entry << QStringLiteral("(%1)").arg(top.rangeText());
        map.insert(top.name(), entry);
    }
    return map;
}

// The entry for a single row found by its slash-separated path. Its third element is a text of the
// subtree down to a fixed depth, where snapshot has the value text. An unknown path gives an empty
// list.
QVariantList VariableModel::logEntry(const QString &path) const
{
    const QModelIndex found = findByPath(path);
    if (!found.isValid())
        return QVariantList();
    const VariableItem row = item(found);
    VariableOfflineMap tree;
    buildVariableOfflineMap(tree, *row.variable(), variableOfflineMapDepth);
    return QVariantList{markers(row), row.sparkline(), tree.toString()};
}

// Prints the tree below the index to the debug output, two spaces per level. The language of the
// value and the one in effect for the row are shown side by side, so an override can be seen.
// Depth 0 marks the outermost call, which also prints the default language.
void VariableModel::dump(const QModelIndex &index, int depth) const
{
    if (depth == 0)
        qDebug("default language: %s", qPrintable(languageName(m_defaultLanguage)));
    const QModelIndex parentIndex = index.isValid() ? index.sibling(index.row(), 0) : index;
    const int rows = rowCount(parentIndex);
    for (int row = 0; row < rows; ++row) {
        const QModelIndex child = this->index(row, 0, parentIndex);
        const VariableItem entry = item(child);
        QString valueLanguage = QStringLiteral("<no value>");
        if (const Value *value = entry.currentValue())
            valueLanguage = value->language() == 0 ? QStringLiteral("<null>") : languageName(value->language());
        qDebug("%s%s %s [%s]", qPrintable(QString(2 * depth, QLatin1Char(' '))), qPrintable(entry.name()),
               qPrintable(valueLanguage), qPrintable(languageName(entry.language())));
        dump(child, depth + 1);
    }
}
