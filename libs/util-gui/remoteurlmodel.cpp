/*
 * Keeps a list of directory places in step with a file-system model. insertUrls cleans each URL,
 * takes out an older row for the same path, fills a new row and records the directory's index and
 * path in m_watching. When the file-system model reports a change, that list tells which places to
 * refresh; refreshPath then sets a row's URL again, and setData answers a URL value by reading
 * name and icon anew. attachFileSystemModel has to come before any places are inserted, since it
 * empties the list and insertUrls adds nothing without a model.
 */
#include "libs/util-gui/remoteurlmodel.h"

#include "libs/util-gui/remotefilesystemmodel.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QMimeData>

namespace {

// The file-system model's file-path role.
constexpr int urlModelFilePathRole = Qt::UserRole + 1;
constexpr int urlModelIconWidth = 32;
const char urlListMimeType[] = "text/uri-list";

} // namespace

RemoteUrlModel::RemoteUrlModel(QObject *parent) : QStandardItemModel(parent) {}

QStringList RemoteUrlModel::mimeTypes() const
{
    // acceptsDrop and dropMimeData both test for the first entry, so the list must not be empty.
    return {QLatin1String(urlListMimeType)};
}

Qt::ItemFlags RemoteUrlModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags itemFlags = QStandardItemModel::flags(index);
    if (index.isValid()) {
        itemFlags &= ~Qt::ItemIsEditable;
        // Rows refuse drops so that a dragged directory lands between places and not on one. The
        // invalid index, which stands for the list itself, keeps the flag.
        itemFlags &= ~Qt::ItemIsDropEnabled;
    }
    if (index.data(Qt::DecorationRole).isNull())
        itemFlags &= ~Qt::ItemIsEnabled;
    return itemFlags;
}

QMimeData *RemoteUrlModel::mimeData(const QModelIndexList &indexes) const
{
    QList<QUrl> list;
    for (const QModelIndex &index : indexes) {
        if (index.column() == 0)
            list.append(index.data(UrlRole).toUrl());
    }
    auto *data = new QMimeData;
    data->setUrls(list);
    return data;
}

bool RemoteUrlModel::acceptsDrop(const QDragEnterEvent *event) const
{
    const QMimeData *data = event->mimeData();
    if (!data || !data->formats().contains(mimeTypes().constFirst()))
        return false;
    const QList<QUrl> urls = data->urls();
    // One URL that is not a directory refuses the whole drag, whereas insertUrls skips unsuitable
    // URLs one by one.
    for (const QUrl &url : urls) {
        if (!m_fileSystemModel)
            return false;
        const QModelIndex index = m_fileSystemModel->index(url.toLocalFile());
        if (!m_fileSystemModel->isDir(index))
            return false;
    }
    return true;
}

bool RemoteUrlModel::dropMimeData(const QMimeData *data, Qt::DropAction, int row, int, const QModelIndex &)
{
    if (!data->formats().contains(mimeTypes().constFirst()))
        return false;
    // A drop on no particular row arrives as -1, which insertUrls takes as the end. Reordering
    // works through here too, because insertUrls removes the old row of the same path.
    insertUrls(data->urls(), row);
    return true;
}

bool RemoteUrlModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // A URL value refreshes the whole row whatever the role. The refresh writes through the base
    // class's setData, so it does not come back here.
    if (value.type() == QVariant::Url) {
        refreshRowFromUrl(index, value.toUrl());
        return true;
    }
    return QStandardItemModel::setData(index, value, role);
}

void RemoteUrlModel::refreshRowFromUrl(const QModelIndex &index, const QUrl &url)
{
    const QModelIndex dirIndex =
        m_fileSystemModel ? m_fileSystemModel->index(url.toLocalFile()) : QModelIndex();
    // This index belongs to the file-system model. In this model the same role number is UrlRole,
    // so the two must not be mixed up. An invalid index yields an empty path.
    const QString path = dirIndex.data(urlModelFilePathRole).toString();
    if (showsFullPaths) {
        QStandardItemModel::setData(index, path, Qt::DisplayRole);
    } else {
        QStandardItemModel::setData(index, path, Qt::ToolTipRole);
        QStandardItemModel::setData(index, dirIndex.data(Qt::DisplayRole), Qt::DisplayRole);
    }
    QStandardItemModel::setData(index, dirIndex.data(Qt::DecorationRole), Qt::DecorationRole);
    QStandardItemModel::setData(index, url, UrlRole);
    // A place the model has come to know is drawn normally again.
    if (dirIndex.isValid())
        QStandardItemModel::setData(index, true, EnabledRole);
}

void RemoteUrlModel::fillPlaceRow(const QModelIndex &index, const QUrl &url, const QModelIndex &dirIndex)
{
    setData(index, url, UrlRole);
    // A URL without a path stands for the computer as a whole, so its text and icon come from
    // myComputer and not from a directory.
    if (url.path().isEmpty()) {
        if (m_fileSystemModel) {
            QStandardItemModel::setData(index, m_fileSystemModel->myComputer(Qt::DisplayRole));
            QStandardItemModel::setData(index, m_fileSystemModel->myComputer(Qt::DecorationRole),
                                        Qt::DecorationRole);
        }
        return;
    }

    QString newName = showsFullPaths ? dirIndex.data(urlModelFilePathRole).toString()
                                     : dirIndex.data(Qt::DisplayRole).toString();
    QIcon newIcon = qvariant_cast<QIcon>(dirIndex.data(Qt::DecorationRole));
    if (!dirIndex.isValid()) {
        if (m_fileSystemModel && m_fileSystemModel->iconProvider())
            newIcon = m_fileSystemModel->iconProvider()->icon(QFileIconProvider::Folder);
        // With no index to ask, the last part of the path serves as the name: /home/docs becomes
        // docs.
        newName = QFileInfo(url.toLocalFile()).fileName();
        if (!m_invalidUrls.contains(url))
            m_invalidUrls.append(url);
        QStandardItemModel::setData(index, false, EnabledRole);
    } else {
        QStandardItemModel::setData(index, true, EnabledRole);
    }

    // Small icons are scaled up so that every place has the same width.
    const QSize wanted(urlModelIconWidth, urlModelIconWidth);
    if (!newIcon.isNull() && newIcon.actualSize(wanted).width() < urlModelIconWidth) {
        const QPixmap smaller = newIcon.pixmap(wanted);
        newIcon.addPixmap(smaller.scaledToWidth(urlModelIconWidth, Qt::SmoothTransformation));
    }

    if (index.data().toString() != newName)
        QStandardItemModel::setData(index, newName);
    const QIcon oldIcon = qvariant_cast<QIcon>(index.data(Qt::DecorationRole));
    // QIcon has no equality operator, so the cache keys are compared; an unchanged icon is not
    // written again.
    if (oldIcon.cacheKey() != newIcon.cacheKey())
        QStandardItemModel::setData(index, newIcon, Qt::DecorationRole);
}

void RemoteUrlModel::resetUrls(const QList<QUrl> &urls)
{
    removeRows(0, rowCount());
    m_invalidUrls.clear();
    m_watching.clear();
    insertUrls(urls, 0);
}

void RemoteUrlModel::insertUrls(const QList<QUrl> &urls, int row, bool move)
{
    if (row == -1)
        row = rowCount();
    row = qMin(row, rowCount());
    // Going backwards and inserting at the same row keeps the given order: for A and B at row 0, B
    // goes in first and A then pushes it down.
    for (int i = urls.count() - 1; i >= 0; --i) {
        QUrl url = urls.at(i);
        if (!url.isValid() || url.scheme() != QLatin1String("file"))
            continue;
        // Clean the path, so that equal places compare equal.
        const QString cleanPath = QDir::cleanPath(url.toLocalFile());
        if (!cleanPath.isEmpty())
            url = QUrl::fromLocalFile(cleanPath);

        for (int j = 0; move && j < rowCount(); ++j) {
            const QString local = index(j, 0).data(UrlRole).toUrl().toLocalFile();
            if (local.toLower() == cleanPath.toLower()) {
                removeRow(j);
                // Removing a row above the target moves the target up by one. Moving X in front of
                // Z in X, Y, Z starts with row 2; once X is gone Z is at row 1, and the result is
                // Y, X, Z.
                if (j <= row)
                    --row;
                break;
            }
        }
        // Taking out row 0 when the target is also 0 leaves -1, which is raised to a usable row
        // again.
        row = qMax(row, 0);
        const QModelIndex dirIndex = m_fileSystemModel ? m_fileSystemModel->index(cleanPath) : QModelIndex();
        if (!m_fileSystemModel || !m_fileSystemModel->isDir(dirIndex))
            continue;
        insertRows(row, 1);
        fillPlaceRow(index(row, 0), url, dirIndex);
        m_watching.append({dirIndex, cleanPath});
    }
}

QList<QUrl> RemoteUrlModel::placeUrls() const
{
    QList<QUrl> list;
    for (int i = 0; i < rowCount(); ++i)
        list.append(data(index(i, 0), UrlRole).toUrl());
    return list;
}

void RemoteUrlModel::attachFileSystemModel(RemoteFileSystemModel *model)
{
    if (model == m_fileSystemModel)
        return;
    if (m_fileSystemModel)
        disconnect(m_fileSystemModel, nullptr, this, nullptr);
    m_fileSystemModel = model;
    if (m_fileSystemModel) {
        connect(model, &QAbstractItemModel::dataChanged, this, &RemoteUrlModel::dataChanged);
        connect(model, &QAbstractItemModel::layoutChanged, this, &RemoteUrlModel::layoutChanged);
        connect(model, &QAbstractItemModel::rowsRemoved, this, &RemoteUrlModel::layoutChanged);
    }
    // clear() drops the columns along with the rows, so the single column has to be put back or
    // index(row, 0) would find nothing.
    clear();
    insertColumns(0, 1);
}

void RemoteUrlModel::dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight)
{
    const QModelIndex parent = topLeft.parent();
    for (const WatchEntry &entry : qAsConst(m_watching)) {
        const QModelIndex &index = entry.index;
        // An entry is affected if its cell lies in the changed rectangle under the same parent:
        // one at row 4, column 0 is hit by a change of rows 3 to 5, columns 0 to 3.
        if (index.row() >= topLeft.row() && index.row() <= bottomRight.row()
            && index.column() >= topLeft.column() && index.column() <= bottomRight.column()
            && index.parent() == parent)
            refreshPath(entry.path);
    }
}

// The stored indexes are plain ones and may be out of date after a new layout or a removal, so
// each is looked up again by its path. A path that finds no index stays in the list, so that a
// later call can find it again.
void RemoteUrlModel::layoutChanged()
{
    QStringList paths;
    for (const WatchEntry &entry : qAsConst(m_watching))
        paths.append(entry.path);
    m_watching.clear();
    for (const QString &path : qAsConst(paths)) {
        const QModelIndex newIndex = m_fileSystemModel ? m_fileSystemModel->index(path) : QModelIndex();
        m_watching.append({newIndex, path});
        if (newIndex.isValid())
            refreshPath(path);
    }
}

void RemoteUrlModel::refreshPath(const QString &path)
{
    for (int i = 0; i < rowCount(); ++i) {
        const QModelIndex place = index(i, 0);
        // Writing the URL back unchanged is what triggers the refresh in setData. If the place has
        // been removed meanwhile, no row matches and nothing happens.
        if (place.data(UrlRole).toUrl().toLocalFile() == path)
            setData(place, place.data(UrlRole).toUrl());
    }
}

#include "moc_remoteurlmodel.cpp"
