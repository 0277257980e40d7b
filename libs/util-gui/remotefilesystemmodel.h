#pragma once

// The item model behind the file dialogs: one tree that holds local paths
// (/home/me) and remote paths (remote:/home/me, the dialogs' remote prefix
// followed by the far path) side by side.
//
// The model never lists a directory itself: its RemoteFileInfoGatherer
// thread lists directories and fetches entry details, and the model merges
// what the gatherer reports. Which gatherer a model gets is decided by the
// process-wide RemoteFileInfoGathererHandler that the main program installs
// (remote paths are then listed over the remote connection); without one
// the plain gatherer serves. Paths are always joined with "/".
//
// Columns: Name, Size, Type, Date Modified. New rows are appended at the end
// of their parent and put in order by one delayed sort; descending order is
// shown without reordering what is stored.

#include <QAbstractItemModel>
#include <QDateTime>
#include <QDir>
#include <QFileDevice>
#include <QFileInfo>
#include <QIcon>
#include <QPair>
#include <QStringList>

#include <memory>

#include "libs/util-gui/kyrutilgui_global.h"

class QFileIconProvider;
class RemoteFileInfoGatherer;
class RemoteFileSystemModelPrivate;

class KYR_UTIL_GUI_EXPORT RemoteFileInfoGathererHandler
{
public:
    virtual ~RemoteFileInfoGathererHandler();
    // A new gatherer owned by `parent`.
    virtual RemoteFileInfoGatherer *createGatherer(QObject *parent) = 0;
};

class KYR_UTIL_GUI_EXPORT RemoteFileSystemModel : public QAbstractItemModel
{
    Q_OBJECT
    Q_PROPERTY(bool resolveSymlinks READ resolveSymlinks WRITE setResolveSymlinks)
    Q_PROPERTY(bool readOnly READ isReadOnly WRITE setReadOnly)
    Q_PROPERTY(bool nameFilterDisables READ nameFilterDisables WRITE setNameFilterDisables)

public:
    enum Roles {
        FileIconRole = Qt::DecorationRole,
        FilePathRole = Qt::UserRole + 1,
        FileNameRole = Qt::UserRole + 2,
        FilePermissions = Qt::UserRole + 3
    };

    explicit RemoteFileSystemModel(QObject *parent = nullptr);
    ~RemoteFileSystemModel() override;

    // Installs the factory (not owned; the installer keeps it alive). Models
    // constructed afterwards use it.
    static void setRemoteFileInfoGathererHandler(RemoteFileInfoGathererHandler *handler);
    // The installed factory, or null.
    static RemoteFileInfoGathererHandler *remoteFileInfoGathererHandler();

    // --- Tree ------------------------------------------------------------------

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    // The index of an existing path (no listing is started); invalid when
    // the path does not exist or its entry is hidden.
    QModelIndex index(const QString &path, int column = 0) const;
    QModelIndex parent(const QModelIndex &child) const override;
    using QObject::parent;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex &parent = QModelIndex()) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

    // Refuses a path that does not exist (the current root's index comes
    // back); the empty text or "My Computer" show the top level.
    QModelIndex setRootPath(const QString &path);
    QString rootPath() const;
    // The root with the model's name filters and filter flags.
    QDir rootDirectory() const;
    // "My Computer" (display role) or its icon (decoration role).
    QVariant myComputer(int role = Qt::DisplayRole) const;

    // --- Entries ---------------------------------------------------------------

    QString filePath(const QModelIndex &index) const;
    bool isDir(const QModelIndex &index) const;
    qint64 size(const QModelIndex &index) const;
    QString type(const QModelIndex &index) const;
    QDateTime lastModified(const QModelIndex &index) const;
    QFileDevice::Permissions permissions(const QModelIndex &index) const;
    QIcon fileIcon(const QModelIndex &index) const;
    QFileInfo fileInfo(const QModelIndex &index) const;
    QString fileName(const QModelIndex &index) const;

    // --- Presentation ----------------------------------------------------------

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    QHash<int, QByteArray> roleNames() const override;
    void setIconProvider(QFileIconProvider *provider);
    QFileIconProvider *iconProvider() const;

    // --- Filters ---------------------------------------------------------------

    void setFilter(QDir::Filters filters);
    QDir::Filters filter() const;
    void setNameFilters(const QStringList &filters);
    QStringList nameFilters() const;
    void setNameFilterDisables(bool enable);
    bool nameFilterDisables() const;
    void setResolveSymlinks(bool enable);
    bool resolveSymlinks() const;
    void setReadOnly(bool enable);
    bool isReadOnly() const;

    // --- Editing, drag and drop --------------------------------------------------

    // Renames (edit role, column 0).
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QModelIndex mkdir(const QModelIndex &parent, const QString &name);
    // A file, or a directory with everything in it; links are removed as
    // links. False unless everything went.
    bool remove(const QModelIndex &index);
    // An empty directory.
    bool rmdir(const QModelIndex &index);
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                      const QModelIndex &parent) override;
    Qt::DropActions supportedDropActions() const override;

    // The private state, for the file dialog of this library (it resolves
    // paths with fetching and sets the sort depth).
    RemoteFileSystemModelPrivate *privateState() const { return d.get(); }

signals:
    void rootPathChanged(const QString &newPath);
    void fileRenamed(const QString &path, const QString &oldName, const QString &newName);
    void directoryLoaded(const QString &path);

protected:
    bool event(QEvent *event) override;

private slots:
    void _q_directoryChanged(const QString &directory, const QStringList &list);
    void _q_performDelayedSort();
    void _q_fileSystemChanged(const QString &path, const QList<QPair<QString, QFileInfo>> &updates);
    void _q_resolvedName(const QString &fileName, const QString &resolvedName);

private:
    friend class RemoteFileSystemModelPrivate;
    std::unique_ptr<RemoteFileSystemModelPrivate> d;
};
