// What the model shows, hides or disables, and what changes the file system
// through it: renaming, new directories, removal, drag and drop. Every file
// operation goes through Qt's file layer with the model's "/"-joined paths,
// so remote paths reach the remote file engine like local ones reach the
// disk. The tree is not changed for removals and drops: the gatherer's
// watcher reports them.

#include "libs/util-gui/remotefilesystemmodel.h"

#include "libs/util-gui/remotefileinfogatherer.h"
#include "libs/util-gui/remotefilesystemmodel_p.h"

#include <QDirIterator>
#include <QFile>
#include <QMessageBox>
#include <QMimeData>
#include <QUrl>

namespace {

constexpr QDir::Filters permissionFilterFlags = QDir::Readable | QDir::Writable | QDir::Executable;

// The directory of a "/"-joined path and the name in it: "/x" gives "/"
// and "x", "remote:/x" gives "remote:" and "x".
QPair<QString, QString> fsEditSplitPath(const QString &path)
{
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return qMakePair(QString(), path);
    return qMakePair(slash == 0 ? QStringLiteral("/") : path.left(slash), path.mid(slash + 1));
}

QString fsEditJoin(const QString &directory, const QString &name)
{
    if (directory.endsWith(QLatin1Char('/')))
        return directory + name;
    return directory + QLatin1Char('/') + name;
}

} // namespace

// --- Acceptance -------------------------------------------------------------------

bool RemoteFileSystemModelPrivate::acceptsNode(const RemoteFileNode *node) const
{
    if (node->parentNode == &topNode || filterExempt.contains(node))
        return true;
    const QDir::Filters permissionFlags = filterFlags & permissionFilterFlags;
    const bool permissionFiltering = permissionFlags != 0 && permissionFlags != permissionFilterFlags;
    const bool dotName = node->name == QLatin1String(".") || node->name == QLatin1String("..");
    const RemoteExtendedInformation *details = node->details.get();
    const RemoteExtendedInformation::EntryKind kind =
        details ? details->kind() : RemoteExtendedInformation::Directory;
    const QFileDevice::Permissions permissions = details ? details->permissions() : QFileDevice::Permissions();

    if (!(filterFlags & QDir::Hidden) && !dotName && details && details->isHidden())
        return false;
    if (!(filterFlags & QDir::System) && kind == RemoteExtendedInformation::SystemEntry)
        return false;
    if (!(filterFlags & (QDir::Dirs | QDir::AllDirs)) && node->isDirectory())
        return false;
    if (!(filterFlags & QDir::Files) && kind == RemoteExtendedInformation::RegularFile)
        return false;
    if ((filterFlags & QDir::NoSymLinks) && node->isSymLink())
        return false;
    if (permissionFiltering) {
        if (!(filterFlags & QDir::Readable) && (permissions & QFileDevice::ReadUser))
            return false;
        if (!(filterFlags & QDir::Writable) && (permissions & QFileDevice::WriteUser))
            return false;
        if (!(filterFlags & QDir::Executable) && (permissions & QFileDevice::ExeUser))
            return false;
    }
    if ((filterFlags & (QDir::NoDot | QDir::NoDotDot)) && dotName)
        return false;
    return nameFilterDisables || matchesNamePatterns(node);
}

bool RemoteFileSystemModelPrivate::matchesNamePatterns(const RemoteFileNode *node) const
{
    if (namePatterns.isEmpty())
        return true;
    if (node->isDirectory() && (filterFlags & QDir::AllDirs))
        return true;
    for (const QRegularExpression &pattern : namePatterns) {
        if (pattern.match(node->name).hasMatch())
            return true;
    }
    return false;
}

// Directories that views still point at, and those above them, stay shown.
void RemoteFileSystemModelPrivate::rebuildFilterExempt()
{
    filterExempt.clear();
    const QPersistentModelIndex root(q->index(rootPathText));
    const QModelIndexList persistent = q->persistentIndexList();
    for (const QModelIndex &index : persistent) {
        for (const RemoteFileNode *node = nodeForIndex(index); node && node != &topNode; node = node->parentNode) {
            if (filterExempt.contains(node))
                break;
            if (node->isDirectory())
                filterExempt.insert(node);
        }
    }
}

void RemoteFileSystemModel::setFilter(QDir::Filters filters)
{
    if (d->filterFlags == filters)
        return;
    d->filterFlags = filters;
    setNameFilters(nameFilters());
    d->resortPending = true;
    d->requestSort();
}

QDir::Filters RemoteFileSystemModel::filter() const
{
    return d->filterFlags;
}

void RemoteFileSystemModel::setNameFilters(const QStringList &filters)
{
    if (!d->filterExempt.isEmpty())
        d->rebuildFilterExempt();
    const QRegularExpression::PatternOptions options = (d->filterFlags & QDir::CaseSensitive)
        ? QRegularExpression::NoPatternOption
        : QRegularExpression::CaseInsensitiveOption;
    d->namePatternTexts = filters;
    d->namePatterns.clear();
    for (const QString &text : filters)
        d->namePatterns.append(QRegularExpression(QRegularExpression::wildcardToRegularExpression(text), options));
    d->resortPending = true;
    d->requestSort();
}

QStringList RemoteFileSystemModel::nameFilters() const
{
    return d->namePatternTexts;
}

void RemoteFileSystemModel::setNameFilterDisables(bool enable)
{
    if (d->nameFilterDisables == enable)
        return;
    d->nameFilterDisables = enable;
    d->resortPending = true;
    d->requestSort();
}

bool RemoteFileSystemModel::nameFilterDisables() const
{
    return d->nameFilterDisables;
}

void RemoteFileSystemModel::setResolveSymlinks(bool enable)
{
    d->gatherer->setResolveSymlinks(enable);
}

bool RemoteFileSystemModel::resolveSymlinks() const
{
    return d->gatherer->resolveSymlinks();
}

void RemoteFileSystemModel::setReadOnly(bool enable)
{
    d->readOnly = enable;
}

bool RemoteFileSystemModel::isReadOnly() const
{
    return d->readOnly;
}

// --- Flags and permissions ------------------------------------------------------------

Qt::ItemFlags RemoteFileSystemModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags result = QAbstractItemModel::flags(index);
    if (!index.isValid())
        return result;
    const RemoteFileNode *node = d->nodeForIndex(index);
    if (d->nameFilterDisables && !d->matchesNamePatterns(node))
        return result & ~Qt::ItemIsEnabled;
    result |= Qt::ItemIsDragEnabled;
    if (d->readOnly || index.column() != 0)
        return result;
    if (node->details && (node->details->permissions() & QFileDevice::WriteUser)) {
        result |= Qt::ItemIsEditable;
        if (node->isDirectory())
            result |= Qt::ItemIsDropEnabled;
    }
    return result;
}

QFileDevice::Permissions RemoteFileSystemModel::permissions(const QModelIndex &index) const
{
    const RemoteFileNode *node = d->nodeForIndex(index);
    QFileDevice::Permissions result = node->details ? node->details->permissions() : QFileDevice::Permissions();
    if (d->readOnly)
        result &= ~(QFileDevice::WriteOwner | QFileDevice::WriteUser | QFileDevice::WriteGroup
                    | QFileDevice::WriteOther);
    return result;
}

// --- Renaming and new directories --------------------------------------------------------

bool RemoteFileSystemModel::setData(const QModelIndex &idx, const QVariant &value, int role)
{
    if (!idx.isValid() || idx.column() != 0 || role != Qt::EditRole || !(flags(idx) & Qt::ItemIsEditable))
        return false;
    const QString newName = value.toString();
    const QString oldName = idx.data(Qt::DisplayRole).toString();
    if (newName == oldName)
        return true;
    const QString parentPath = filePath(idx.parent());
    if (newName.isEmpty() || newName.contains(QLatin1Char('/')) || !QDir(parentPath).rename(oldName, newName)) {
        QMessageBox::information(nullptr, tr("Invalid filename"),
                                 tr("<b>The name \"%1\" can not be used.</b><p>Try using another name, with "
                                    "fewer characters or no punctuations marks.")
                                     .arg(newName),
                                 QMessageBox::Ok);
        return false;
    }

    RemoteFileNode *node = d->nodeForIndex(idx);
    RemoteFileNode *parent = node->parentNode;
    // A stale node under the new name (the name was free on disk) goes.
    if (RemoteFileNode *stale = parent->child(newName); stale && stale != node)
        d->dropChildNode(parent, newName);
    const int position = d->shownPosition(parent, node->name);
    auto entry = parent->children.find(node->name);
    std::unique_ptr<RemoteFileNode> owned = std::move(entry->second);
    parent->children.erase(entry);
    node->name = newName;
    d->setDetails(node, d->gatherer->getInfo(QFileInfo(fsEditJoin(parentPath, newName))));
    node->shown = true;
    parent->children[newName] = std::move(owned);
    if (position >= 0)
        parent->shownNames[position] = newName;
    d->requestSort();
    emit fileRenamed(parentPath, oldName, newName);
    return true;
}

QModelIndex RemoteFileSystemModel::mkdir(const QModelIndex &parent, const QString &name)
{
    if (!parent.isValid())
        return parent;
    const QString parentPath = filePath(parent);
    if (!QDir(parentPath).mkdir(name))
        return QModelIndex();
    RemoteFileNode *parentNode = d->nodeForIndex(parent);
    if (parentNode->child(name))
        d->dropChildNode(parentNode, name);
    RemoteFileNode *node = d->addChildNode(parentNode, name, QFileInfo());
    d->setDetails(node, d->gatherer->getInfo(QFileInfo(fsEditJoin(QDir(parentPath).absolutePath(), name))));
    d->showNames(parentNode, QStringList(name));
    return d->indexForNode(node);
}

// --- Removal -----------------------------------------------------------------------

// Removes a path: a link as a link (never what it points at), a directory
// with everything in it, hidden entries included. True only when all went.
bool RemoteFileSystemModelPrivate::removeTree(const QString &path)
{
    const QFileInfo info(path);
    const QPair<QString, QString> place = fsEditSplitPath(path);
    if (info.isSymLink() || !info.isDir())
        return QFile::remove(path);

    QStringList entries;
    QDirIterator it(path, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        entries.append(fsEditJoin(path, it.fileName()));
    }
    bool all = true;
    for (const QString &entry : qAsConst(entries)) {
        if (!removeTree(entry))
            all = false;
    }
    gatherer->removePath(path);
    return QDir(place.first).rmdir(place.second) && all;
}

bool RemoteFileSystemModel::remove(const QModelIndex &index)
{
    const QString path = filePath(index);
    if (path.isEmpty())
        return false;
    d->gatherer->removePath(path);
    return d->removeTree(path);
}

bool RemoteFileSystemModel::rmdir(const QModelIndex &index)
{
    const QString path = filePath(index);
    d->gatherer->removePath(path);
    const QPair<QString, QString> place = fsEditSplitPath(path);
    return !place.second.isEmpty() && QDir(place.first).rmdir(place.second);
}

// --- Drag and drop ---------------------------------------------------------------------

QStringList RemoteFileSystemModel::mimeTypes() const
{
    return QStringList(QStringLiteral("text/uri-list"));
}

QMimeData *RemoteFileSystemModel::mimeData(const QModelIndexList &indexes) const
{
    QList<QUrl> urls;
    for (const QModelIndex &index : indexes) {
        if (index.column() == 0)
            urls.append(QUrl::fromLocalFile(filePath(index)));
    }
    auto *data = new QMimeData;
    data->setUrls(urls);
    return data;
}

bool RemoteFileSystemModel::dropMimeData(const QMimeData *data, Qt::DropAction action, int, int,
                                         const QModelIndex &parent)
{
    if (!parent.isValid() || d->readOnly)
        return false;
    if (action != Qt::CopyAction && action != Qt::MoveAction && action != Qt::LinkAction)
        return false;
    const QString target = filePath(parent) + QLatin1Char('/');
    bool success = true;
    const QList<QUrl> urls = data->urls();
    for (const QUrl &url : urls) {
        const QString source = url.toLocalFile();
        const QString destination = target + QFileInfo(source).fileName();
        bool done = false;
        switch (action) {
        case Qt::CopyAction:
            done = QFile::copy(source, destination);
            break;
        case Qt::MoveAction:
            done = QFile::rename(source, destination);
            break;
        default:
            done = QFile::link(source, destination);
            break;
        }
        success = success && done;
    }
    return success;
}

Qt::DropActions RemoteFileSystemModel::supportedDropActions() const
{
    return Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
}
