#pragma once

// The column of places beside the file dialog's views: a list of bookmarked
// directories the user can pick, drag in, reorder and remove. A place whose
// directory cannot be resolved is drawn disabled.

#include "libs/util-gui/kyrutilgui_global.h"

#include <QListView>
#include <QStyledItemDelegate>
#include <QUrl>

class RemoteFileSystemModel;
class RemoteUrlModel;

class KYR_UTIL_GUI_EXPORT RemoteSideBarDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
};

class KYR_UTIL_GUI_EXPORT RemoteSidebar : public QListView
{
    Q_OBJECT
    Q_DISABLE_COPY(RemoteSidebar)

public:
    explicit RemoteSidebar(QWidget *parent = nullptr);

    void initPlaces(RemoteFileSystemModel *model, const QList<QUrl> &newUrls);
    // Selects the place of `url` without emitting goToUrl.
    void highlightUrl(const QUrl &url);
    RemoteUrlModel *urlModel() const { return m_urlModel; }

    QSize sizeHint() const override;

signals:
    void goToUrl(const QUrl &url);

protected:
    bool event(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;

private slots:
    void clicked(const QModelIndex &index);
    void showContextMenu(const QPoint &position);
    void removeEntry();

private:
    void connectCurrentChange();
    void disconnectCurrentChange();

    RemoteUrlModel *m_urlModel = nullptr;
};
