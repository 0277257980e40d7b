#pragma once

// The places of the file dialogs: a one-column model of directory URLs, each
// row kept in step with the dialog's file-system model (its name, icon and
// whether the directory can be resolved). The sidebar shows one; the look-in
// combo box shows another with full paths.

#include "libs/util-gui/kyrutilgui_global.h"

#include <QList>
#include <QModelIndex>
#include <QStandardItemModel>
#include <QUrl>

class QDragEnterEvent;
class RemoteFileSystemModel;

class KYR_UTIL_GUI_EXPORT RemoteUrlModel : public QStandardItemModel
{
    Q_OBJECT
    Q_DISABLE_COPY(RemoteUrlModel)

public:
    enum Roles { UrlRole = Qt::UserRole + 1, EnabledRole = Qt::UserRole + 2 };

    explicit RemoteUrlModel(QObject *parent = nullptr);

    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                      const QModelIndex &parent) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    bool acceptsDrop(const QDragEnterEvent *event) const;

    void attachFileSystemModel(RemoteFileSystemModel *model);
    void resetUrls(const QList<QUrl> &urls);
    void insertUrls(const QList<QUrl> &urls, int row = -1, bool move = true);
    QList<QUrl> placeUrls() const;

    // The directory's full path as the row text (look-in combo) rather than
    // its display name with the path as tool tip.
    bool showsFullPaths = false;

private slots:
    void dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight);
    void layoutChanged();

private:
    struct WatchEntry
    {
        QModelIndex index;
        QString path;
    };

    void fillPlaceRow(const QModelIndex &index, const QUrl &url, const QModelIndex &dirIndex);
    void refreshRowFromUrl(const QModelIndex &index, const QUrl &url);
    void refreshPath(const QString &path);

    RemoteFileSystemModel *m_fileSystemModel = nullptr;
    QList<WatchEntry> m_watching;
    QList<QUrl> m_invalidUrls;
};
