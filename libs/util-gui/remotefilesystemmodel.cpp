// The model's tree: nodes, path resolution, rows and indexes, and the merge
// of what the gatherer reports. Filters and editing live in
// remotefilesystemmodelediting.cpp, sorting and presentation in
// remotefilesystemmodelsorting.cpp.

#include "libs/util-gui/remotefilesystemmodel.h"

#include "libs/util-gui/remotefileinfogatherer.h"
#include "libs/util-gui/remotefilesystemmodel_p.h"

#include <QEvent>
#include <QFileIconProvider>
#include <QMetaType>

#include <atomic>

namespace {

// One handler for the process, held without ownership. A model reads it in its constructor, so a
// new handler affects models created later.
std::atomic<RemoteFileInfoGathererHandler *> installedHandler{nullptr};

} // namespace

RemoteFileInfoGathererHandler::~RemoteFileInfoGathererHandler() = default;

// --- Private state -------------------------------------------------------------

RemoteFileSystemModelPrivate::RemoteFileSystemModelPrivate(RemoteFileSystemModel *model) : q(model) {}

RemoteFileSystemModelPrivate::~RemoteFileSystemModelPrivate() = default;

// An invalid index stands for the top node. The pointer in a valid one is cast without a check, so
// the index must come from this model; parent() tests model() before it calls this.
RemoteFileNode *RemoteFileSystemModelPrivate::nodeForIndex(const QModelIndex &index) const
{
    if (!index.isValid())
        return &topNode;
    return static_cast<RemoteFileNode *>(index.internalPointer());
}

// Walks the path from the top node, one child per element, and makes and shows missing nodes for
// entries that exist on disk. With `fetch` a known but hidden node is shown as well; without it
// the walk ends there. An unresolved path gives the top node, so a caller cannot tell it from the
// top level.
RemoteFileNode *RemoteFileSystemModelPrivate::nodeForPath(const QString &path, bool fetch) const
{
    if (path.isEmpty() || path == q->myComputer().toString() || path.startsWith(QLatin1Char(':')))
        return &topNode;

    const QString absolutePath =
        path == rootPathText ? QDir(rootPathText).absolutePath() : QDir(path).absolutePath();
    QStringList elements = absolutePath.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (elements.isEmpty())
        return &topNode;
    // "/home/u" becomes the elements "/", "home" and "u", and elementPath grows as "/", "/home",
    // "/home/u". The root element is a node of its own, named like the drive entry that the
    // gatherer reports for "/".
    const bool posixRoot = absolutePath.startsWith(QLatin1Char('/'));
    if (posixRoot)
        elements.prepend(QStringLiteral("/"));

    RemoteFileNode *parent = &topNode;
    // The path of the element reached so far: each node made on the way is
    // given the details of its own entry.
    QString elementPath;
    bool wholePathChecked = false;
    for (const QString &element : qAsConst(elements)) {
        if (elementPath.isEmpty() || elementPath.endsWith(QLatin1Char('/')))
            elementPath += element;
        else
            elementPath += QLatin1Char('/') + element;
        RemoteFileNode *node = parent->child(element);
        const bool present = node != nullptr;
        if (!present) {
            // A path that does not exist leaves the tree as it is.
            if (!wholePathChecked && !QFileInfo::exists(absolutePath))
                return &topNode;
            wholePathChecked = true;
            const QFileInfo info(elementPath);
            if (!info.exists())
                return &topNode;
            node = addChildNode(parent, element, info);
            setDetails(node, gatherer->getInfo(info));
        }
        if (!node->shown) {
            if (present && !fetch)
                return &topNode;
            showNames(parent, QStringList(element));
            filterExempt.insert(node);
        }
        parent = node;
    }
    return parent;
}

// The top node and hidden nodes give an invalid index. The row is looked up by name at each call
// rather than stored, since it shifts with insertions, removals and the sort order.
QModelIndex RemoteFileSystemModelPrivate::indexForNode(const RemoteFileNode *node) const
{
    if (!node || node == &topNode || !node->parentNode || !node->shown)
        return QModelIndex();
    const RemoteFileNode *parent = node->parentNode;
    const int position = shownPosition(parent, node->name);
    if (position < 0)
        return QModelIndex();
    return q->createIndex(visualRow(parent, position), 0, const_cast<RemoteFileNode *>(node));
}

RemoteFileNode *RemoteFileSystemModelPrivate::addChildNode(RemoteFileNode *parent, const QString &name,
                                                         const QFileInfo &info) const
{
    auto node = std::make_unique<RemoteFileNode>(name, parent);
    node->details = std::make_unique<RemoteExtendedInformation>(info);
    RemoteFileNode *raw = node.get();
    auto &slot = parent->children[name];
    // A node already under this name is destroyed by the assignment below, with its whole subtree;
    // their pointers leave filterExempt first, or the set would keep dangling ones.
    if (slot)
        forgetExempt(slot.get());
    slot = std::move(node);
    return raw;
}

// Appends the names as rows after the existing ones, in either sort order. Rows are announced when
// the parent is the top node, whose index is invalid by design, or has a valid index; under a
// hidden parent the lists change without signals.
void RemoteFileSystemModelPrivate::showNames(RemoteFileNode *parent, const QStringList &names) const
{
    if (names.isEmpty())
        return;
    const QModelIndex parentIndex = indexForNode(parent);
    const bool announce = parent == &topNode || parentIndex.isValid();
    const int count = parent->shownNames.size();
    if (announce)
        q->beginInsertRows(parentIndex, count, count + names.size() - 1);
    // The first append marks where the unsorted tail begins, and later ones leave the mark. In
    // descending order with 3 sorted names and 2 new ones, the sorted ones keep rows 2, 1, 0 and
    // the new ones get 3 and 4, as announced.
    if (parent->unsortedFrom == -1)
        parent->unsortedFrom = count;
    for (const QString &name : names) {
        parent->shownNames.append(name);
        if (RemoteFileNode *child = parent->child(name))
            child->shown = true;
    }
    if (announce)
        q->endInsertRows();
}

// Positions after a removed one move up; the boundary between the sorted
// names and those appended since moves with them, so that descending rows
// keep their order.
void RemoteFileSystemModelPrivate::forgetPosition(RemoteFileNode *parent, int position) const
{
    parent->shownNames.removeAt(position);
    // With a, b, c, d and the boundary at 2, removing a leaves b, c, d with the boundary at 1.
    // Descending rows go from b, a, c, d to b, c, d; an unmoved boundary would swap b and c.
    if (parent->unsortedFrom > position)
        --parent->unsortedFrom;
    if (parent->unsortedFrom >= parent->shownNames.size())
        parent->unsortedFrom = -1;
}

// Takes the row away but keeps the node and its children in the tree, so the entry can be shown
// again without a new node. A position of -1 from shownPosition is ignored.
void RemoteFileSystemModelPrivate::hideShownName(RemoteFileNode *parent, int position) const
{
    if (position < 0 || position >= parent->shownNames.size())
        return;
    const QModelIndex parentIndex = indexForNode(parent);
    const bool announce = parent == &topNode || parentIndex.isValid();
    if (announce) {
        // The row depends on the list size and the boundary, so it is worked out before
        // forgetPosition changes them. The child below is likewise looked up while the position
        // still belongs to its name.
        const int row = visualRow(parent, position);
        q->beginRemoveRows(parentIndex, row, row);
    }
    if (RemoteFileNode *child = parent->child(parent->shownNames.at(position)))
        child->shown = false;
    forgetPosition(parent, position);
    if (announce)
        q->endRemoveRows();
}

// Removes the node with its subtree and, if it has a row, the row too. The two parts are
// independent: a hidden node goes without signals, and an unknown name changes nothing.
void RemoteFileSystemModelPrivate::dropChildNode(RemoteFileNode *parent, const QString &name) const
{
    const int position = shownPosition(parent, name);
    const QModelIndex parentIndex = indexForNode(parent);
    const bool announce = position >= 0 && (parent == &topNode || parentIndex.isValid());
    if (announce) {
        const int row = visualRow(parent, position);
        q->beginRemoveRows(parentIndex, row, row);
    }
    const auto it = parent->children.find(name);
    if (it != parent->children.end()) {
        forgetExempt(it->second.get());
        parent->children.erase(it);
    }
    if (position >= 0)
        forgetPosition(parent, position);
    if (announce)
        q->endRemoveRows();
}

// Recurses through the whole subtree, since destroying a node destroys its children and the set
// may hold pointers to them. With an empty set the walk is skipped, also partway once the last
// pointer is out.
void RemoteFileSystemModelPrivate::forgetExempt(const RemoteFileNode *node) const
{
    if (filterExempt.isEmpty())
        return;
    filterExempt.remove(node);
    for (const auto &child : node->children)
        forgetExempt(child.second.get());
}

int RemoteFileSystemModelPrivate::shownPosition(const RemoteFileNode *parent, const QString &name) const
{
    return parent->shownNames.indexOf(name);
}

// Turns a list position into a row, and by the same formula a row into a position, which is how
// index() uses it. Descending order is not stored but mirrored: with 5 names and the boundary at
// 3, positions 0 to 4 give rows 2, 1, 0, 3, 4.
int RemoteFileSystemModelPrivate::visualRow(const RemoteFileNode *parent, int position) const
{
    if (activeSortOrder == Qt::AscendingOrder)
        return position;
    if (parent->unsortedFrom == -1)
        return parent->shownNames.size() - 1 - position;
    if (position < parent->unsortedFrom)
        return parent->unsortedFrom - 1 - position;
    return position;
}

void RemoteFileSystemModelPrivate::setDetails(RemoteFileNode *node, const RemoteExtendedInformation &info) const
{
    if (node->details)
        *node->details = info;
    else
        node->details = std::make_unique<RemoteExtendedInformation>(info);
}

QString RemoteFileSystemModelPrivate::joinedPath(const RemoteFileNode *node) const
{
    QStringList names;
    for (const RemoteFileNode *n = node; n && n != &topNode; n = n->parentNode)
        names.prepend(n->name);
    QString path;
    // A separator is added only where the path so far lacks one, so "/", "home", "u" give
    // "/home/u" and not "//home/u".
    for (const QString &name : qAsConst(names)) {
        if (!path.isEmpty() && !path.endsWith(QLatin1Char('/')))
            path += QLatin1Char('/');
        path += name;
    }
    return QDir::fromNativeSeparators(path);
}

QString RemoteFileSystemModelPrivate::filePath(const QModelIndex &index) const
{
    if (!index.isValid())
        return QString();
    const RemoteFileNode *node = nodeForIndex(index);
    const QString path = joinedPath(node);
    if (node->isSymLink() && gatherer->resolveSymlinks() && resolvedNames.contains(path) && node->isDirectory()) {
        const QFileInfo info(path);
        const QString canonical = info.canonicalFilePath();
        if (info.exists())
            return canonical;
    }
    return path;
}

// --- Model: construction and the gatherer's reports ---------------------------------

RemoteFileSystemModel::RemoteFileSystemModel(QObject *parent)
    : QAbstractItemModel(parent), d(std::make_unique<RemoteFileSystemModelPrivate>(this))
{
    RemoteFileInfoGathererHandler *handler = remoteFileInfoGathererHandler();
    d->gatherer = handler ? handler->createGatherer(this) : new RemoteFileInfoGatherer(this);
    // Signals emitted on a job thread reach the model as queued events on its own thread, and Qt
    // can carry the list type across only if it is registered.
    qRegisterMetaType<QList<QPair<QString, QFileInfo>>>("QList<QPair<QString,QFileInfo> >");
    connect(d->gatherer, &RemoteFileInfoGatherer::newListOfFiles, this, &RemoteFileSystemModel::_q_directoryChanged);
    connect(d->gatherer, &RemoteFileInfoGatherer::updates, this, &RemoteFileSystemModel::_q_fileSystemChanged);
    connect(d->gatherer, &RemoteFileInfoGatherer::nameResolved, this, &RemoteFileSystemModel::_q_resolvedName);
    connect(d->gatherer, &RemoteFileInfoGatherer::directoryLoaded, this, &RemoteFileSystemModel::directoryLoaded);
    d->sortTimer.setSingleShot(true);
    connect(&d->sortTimer, &QTimer::timeout, this, &RemoteFileSystemModel::_q_performDelayedSort,
            Qt::QueuedConnection);
}

RemoteFileSystemModel::~RemoteFileSystemModel()
{
    // The gatherer goes first, while the tree it reports into still stands.
    d->gatherer->stopListing();
    // Left to QObject, a child would be deleted in the base destructor, after `d` and the tree are
    // gone.
    delete d->gatherer;
    d->gatherer = nullptr;
}

void RemoteFileSystemModel::setRemoteFileInfoGathererHandler(RemoteFileInfoGathererHandler *handler)
{
    installedHandler.store(handler);
}

RemoteFileInfoGathererHandler *RemoteFileSystemModel::remoteFileInfoGathererHandler()
{
    return installedHandler.load();
}

// Sorts each reported entry into one outcome: dropped, unchanged, updated in place, newly shown or
// hidden. Data changes are announced before new rows are appended, so their rows are those left
// after the removals.
void RemoteFileSystemModel::_q_fileSystemChanged(const QString &path, const QList<QPair<QString, QFileInfo>> &updates)
{
    RemoteFileNode *parent = d->nodeForPath(path, false);
    const QModelIndex parentIndex = d->indexForNode(parent);
    QStringList updatedNames;
    QStringList newNames;
    for (const auto &update : updates) {
        const QString &name = update.first;
        const RemoteExtendedInformation info = d->gatherer->getInfo(update.second);
        RemoteFileNode *node = parent->child(name);
        if (!node)
            node = d->addChildNode(parent, name, update.second);
        if (info.size() == -1 && !info.isSymLink()) {
            d->dropChildNode(parent, name);
            continue;
        }
        if (node->details && *node->details == info)
            continue;
        d->setDetails(node, info);
        // New details end an exemption given by nodeForPath, so acceptsNode decides about the
        // entry afresh.
        d->filterExempt.remove(node);
        if (d->acceptsNode(node)) {
            (node->shown ? updatedNames : newNames).append(name);
        } else if (node->shown) {
            d->hideShownName(parent, d->shownPosition(parent, name));
        }
    }

    updatedNames.sort();
    for (const QString &name : qAsConst(updatedNames)) {
        // The position is looked up only now, because a removal later in the batch may have
        // shifted the rows or taken this name out.
        const int position = d->shownPosition(parent, name);
        if (position < 0 || position >= parent->shownNames.size() || parent->shownNames.at(position) != name)
            continue;
        const int row = d->visualRow(parent, position);
        emit dataChanged(index(row, 0, parentIndex), index(row, 3, parentIndex));
    }
    if (!newNames.isEmpty())
        d->showNames(parent, newNames);
    // Changed entries call for a new sort only if the rows are ordered by a column other than 0;
    // new names call for one in any case, as showNames put them at the end.
    if (!newNames.isEmpty() || (d->activeSortColumn != 0 && !updatedNames.isEmpty())) {
        d->resortPending = true;
        d->requestSort();
    }
}

void RemoteFileSystemModel::_q_directoryChanged(const QString &directory, const QStringList &list)
{
    RemoteFileNode *node = d->nodeForPath(directory, false);
    if (node->children.empty())
        return;
    const QSet<QString> present(list.cbegin(), list.cend());
    // The names are collected first, because dropChildNode erases from the map this loop walks.
    // Listed names without a node are not added here; they come with the gatherer's updates.
    QStringList gone;
    for (const auto &child : node->children) {
        if (!present.contains(child.first))
            gone.append(child.first);
    }
    for (const QString &name : qAsConst(gone))
        d->dropChildNode(node, name);
}

void RemoteFileSystemModel::_q_resolvedName(const QString &fileName, const QString &resolvedName)
{
    d->resolvedNames.insert(fileName, resolvedName);
}

// --- Model: tree ----------------------------------------------------------------

QModelIndex RemoteFileSystemModel::index(int row, int column, const QModelIndex &parent) const
{
    if (row < 0 || column < 0 || row >= rowCount(parent) || column >= columnCount(parent))
        return QModelIndex();
    const bool ownParent = parent.row() >= 0 && parent.column() >= 0 && parent.model() == this;
    RemoteFileNode *parentNode = ownParent ? d->nodeForIndex(parent) : &d->topNode;
    const QString &name = parentNode->shownNames.at(d->visualRow(parentNode, row));
    RemoteFileNode *child = parentNode->child(name);
    if (!child)
        return QModelIndex();
    return createIndex(row, column, child);
}

QModelIndex RemoteFileSystemModel::index(const QString &path, int column) const
{
    const QModelIndex found = d->indexForNode(d->nodeForPath(path, false));
    if (found.isValid() && found.column() != column)
        return found.sibling(found.row(), column);
    return found;
}

QModelIndex RemoteFileSystemModel::parent(const QModelIndex &child) const
{
    if (child.row() < 0 || child.column() < 0 || child.model() != this)
        return QModelIndex();
    const RemoteFileNode *node = d->nodeForIndex(child);
    const RemoteFileNode *parentNode = node->parentNode;
    if (!parentNode || parentNode == &d->topNode)
        return QModelIndex();
    const RemoteFileNode *grandParent = parentNode->parentNode;
    // A parent without a shown position has no index. Otherwise the index is made in column 0, the
    // one column under which rowCount reports children.
    const int position = grandParent ? d->shownPosition(grandParent, parentNode->name) : -1;
    if (position < 0)
        return QModelIndex();
    return createIndex(d->visualRow(grandParent, position), 0, const_cast<RemoteFileNode *>(parentNode));
}

int RemoteFileSystemModel::rowCount(const QModelIndex &parent) const
{
    // The invalid index has column -1, so it passes this test and counts the rows of the top node.
    if (parent.column() > 0)
        return 0;
    return d->nodeForIndex(parent)->shownNames.size();
}

int RemoteFileSystemModel::columnCount(const QModelIndex &parent) const
{
    return parent.column() > 0 ? 0 : 4;
}

bool RemoteFileSystemModel::hasChildren(const QModelIndex &parent) const
{
    if (parent.column() > 0)
        return false;
    if (!parent.isValid())
        return true;
    // Answers from the node's kind, before any listing, so a directory not yet listed can be
    // expanded and an empty one also says true.
    return d->nodeForIndex(parent)->isDirectory();
}

bool RemoteFileSystemModel::canFetchMore(const QModelIndex &parent) const
{
    return !d->nodeForIndex(parent)->listed;
}

void RemoteFileSystemModel::fetchMore(const QModelIndex &parent)
{
    if (!d->rootPathGiven)
        return;
    RemoteFileNode *node = d->nodeForIndex(parent);
    if (node->listed)
        return;
    // Set when the listing is requested, not when it arrives, so that repeated calls do not queue
    // it again. For an invalid parent filePath is empty, and the gatherer then lists the drives.
    node->listed = true;
    d->gatherer->list(filePath(parent));
}

// Leaves the old root, moves to the new one and has it listed. An unchanged path, or one whose
// directory does not exist, keeps the root as it was and returns its index. `rootPathGiven` is set
// in these cases as well, which opens fetchMore.
QModelIndex RemoteFileSystemModel::setRootPath(const QString &newPath)
{
    const QString cleaned = newPath.isEmpty() ? newPath : QDir::cleanPath(newPath);
    d->rootPathGiven = true;
    const auto currentRootIndex = [this] { return d->indexForNode(d->nodeForPath(rootPath(), true)); };
    if ((!newPath.isEmpty() && cleaned.isEmpty()) || d->rootPathText == cleaned)
        return currentRootIndex();
    const bool topLevel = cleaned.isEmpty() || cleaned == myComputer().toString();
    if (!topLevel && !QDir(cleaned).exists())
        return currentRootIndex();

    if (!d->rootPathText.isEmpty() && d->rootPathText != QLatin1String(".")) {
        d->gatherer->removePath(d->rootPathText);
        // With watching ended, the old root's rows can go stale; clearing `listed` makes fetchMore
        // list it again when it is next asked for.
        d->nodeForPath(d->rootPathText, true)->listed = false;
    }
    QModelIndex newRootIndex;
    if (topLevel) {
        d->rootPathText = QString();
    } else {
        d->rootPathText = cleaned;
        // `fetch` is true so that a root whose node is known but hidden gets shown; a hidden node
        // has no index to return.
        newRootIndex = d->indexForNode(d->nodeForPath(cleaned, true));
    }
    fetchMore(newRootIndex);
    emit rootPathChanged(cleaned);
    d->resortPending = true;
    d->requestSort();
    return newRootIndex;
}

QString RemoteFileSystemModel::rootPath() const
{
    return d->rootPathText;
}

QDir RemoteFileSystemModel::rootDirectory() const
{
    QDir dir(d->rootPathText);
    dir.setNameFilters(nameFilters());
    dir.setFilter(filter());
    return dir;
}

QVariant RemoteFileSystemModel::myComputer(int role) const
{
    switch (role) {
    case Qt::DisplayRole:
        return tr("My Computer");
    case Qt::DecorationRole:
        return iconProvider()->icon(QFileIconProvider::Computer);
    default:
        return QVariant();
    }
}

// --- Model: entries -------------------------------------------------------------

QString RemoteFileSystemModel::filePath(const QModelIndex &index) const
{
    return d->filePath(index);
}

bool RemoteFileSystemModel::isDir(const QModelIndex &index) const
{
    // The invalid index stands for the top level, which counts as a directory.
    if (!index.isValid())
        return true;
    const RemoteFileNode *node = d->nodeForIndex(index);
    return node->details && node->details->kind() == RemoteExtendedInformation::Directory;
}

qint64 RemoteFileSystemModel::size(const QModelIndex &index) const
{
    if (!index.isValid())
        return 0;
    return d->nodeForIndex(index)->nodeSize();
}

QString RemoteFileSystemModel::type(const QModelIndex &index) const
{
    if (!index.isValid())
        return QString();
    return d->nodeForIndex(index)->typeText();
}

QDateTime RemoteFileSystemModel::lastModified(const QModelIndex &index) const
{
    if (!index.isValid())
        return QDateTime();
    return d->nodeForIndex(index)->lastModified();
}

QIcon RemoteFileSystemModel::fileIcon(const QModelIndex &index) const
{
    return qvariant_cast<QIcon>(data(index, Qt::DecorationRole));
}

QFileInfo RemoteFileSystemModel::fileInfo(const QModelIndex &index) const
{
    // Builds a new QFileInfo from the path, so it answers from the file system and not from the
    // details stored in the node.
    return QFileInfo(filePath(index));
}

QString RemoteFileSystemModel::fileName(const QModelIndex &index) const
{
    return data(index, Qt::DisplayRole).toString();
}

bool RemoteFileSystemModel::event(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        d->retranslateTypes(&d->topNode, iconProvider(), QString());
        return true;
    }
    return QAbstractItemModel::event(event);
}

#include "moc_remotefilesystemmodel.cpp"
