/*
 * Shows the places of a RemoteUrlModel and turns a change of the current row into a goToUrl
 * signal. initPlaces has to run first, as it creates the model and the selection model that the
 * other methods work with. A change of the current row goes through clicked, which emits the
 * signal and then has highlightUrl mark the place. highlightUrl cuts the connection to clicked
 * while it works, so that its own changes do not navigate. Places whose URL has no path cannot be
 * removed.
 */
#include "libs/util-gui/remotesidebar.h"

#include "libs/util-gui/remotefilesystemmodel.h"
#include "libs/util-gui/remoteurlmodel.h"

#include <QAction>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPersistentModelIndex>

void RemoteSideBarDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    const QVariant enabled = index.data(RemoteUrlModel::EnabledRole);
    // Only an explicit false greys the place out; a row without the role keeps the state set by
    // the base class.
    if (enabled.isValid() && !enabled.toBool())
        option->state &= ~QStyle::State_Enabled;
}

RemoteSidebar::RemoteSidebar(QWidget *parent) : QListView(parent) {}

void RemoteSidebar::initPlaces(RemoteFileSystemModel *model, const QList<QUrl> &newUrls)
{
    setIconSize(QSize(24, 24));
    setUniformItemSizes(true);
    m_urlModel = new RemoteUrlModel(this);
    m_urlModel->attachFileSystemModel(model);
    // Setting the model gives the view a new selection model, so the connection below must come
    // after this.
    setModel(m_urlModel);
    setItemDelegate(new RemoteSideBarDelegate(this));
    connectCurrentChange();
    setDragDropMode(QAbstractItemView::DragDrop);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, &RemoteSidebar::showContextMenu);
    m_urlModel->resetUrls(newUrls);
    // The connection is already live, so making the first place current also emits goToUrl for it.
    setCurrentIndex(m_urlModel->index(0, 0));
}

void RemoteSidebar::connectCurrentChange()
{
    // Must not be called twice without a disconnect between, or each change would run clicked
    // twice.
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, &RemoteSidebar::clicked);
}

void RemoteSidebar::disconnectCurrentChange()
{
    disconnect(selectionModel(), &QItemSelectionModel::currentChanged, this, &RemoteSidebar::clicked);
}

void RemoteSidebar::dragEnterEvent(QDragEnterEvent *event)
{
    if (m_urlModel && m_urlModel->acceptsDrop(event))
        QListView::dragEnterEvent(event);
}

QSize RemoteSidebar::sizeHint() const
{
    // As high as the first place and as wide as the widest, so that no
    // place's name is cut.
    if (model()) {
        QSize hint = QListView::sizeHintForIndex(model()->index(0, 0));
        hint.setWidth(qMax(hint.width(), sizeHintForColumn(0)));
        return hint + QSize(2 * frameWidth(), 2 * frameWidth());
    }
    return QListView::sizeHint();
}

void RemoteSidebar::highlightUrl(const QUrl &url)
{
    if (!m_urlModel || !selectionModel())
        return;
    disconnectCurrentChange();
    // Clears the current index as well as the selection. The loop then only selects, so the place
    // does not become current and clicking it again still counts as a change.
    selectionModel()->clear();
    for (int i = 0; i < m_urlModel->rowCount(); ++i) {
        const QModelIndex place = m_urlModel->index(i, 0);
        // URLs must match exactly, so a trailing slash is enough to miss a place. Without a match
        // nothing stays selected.
        if (place.data(RemoteUrlModel::UrlRole).toUrl() == url) {
            selectionModel()->select(place, QItemSelectionModel::Select);
            break;
        }
    }
    connectCurrentChange();
}

void RemoteSidebar::showContextMenu(const QPoint &position)
{
    const QModelIndex under = indexAt(position);
    if (!under.isValid())
        return;
    auto *removeAction = new QAction(QCoreApplication::translate("QFileDialog", "Remove"), this);
    if (under.data(RemoteUrlModel::UrlRole).toUrl().path().isEmpty())
        removeAction->setEnabled(false);
    connect(removeAction, &QAction::triggered, this, &RemoteSidebar::removeEntry);
    QMenu menu(this);
    menu.addAction(removeAction);
    menu.exec(viewport()->mapToGlobal(position));
}

void RemoteSidebar::removeEntry()
{
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    // Removing a row shifts those below it. With rows 1 and 3 selected, removing row 1 turns the
    // second persistent index into row 2, where a plain index would still say 3.
    QList<QPersistentModelIndex> persistent;
    for (const QModelIndex &index : selected)
        persistent.append(index);
    for (const QPersistentModelIndex &index : qAsConst(persistent)) {
        if (!index.data(RemoteUrlModel::UrlRole).toUrl().path().isEmpty())
            m_urlModel->removeRow(index.row());
    }
}

void RemoteSidebar::clicked(const QModelIndex &index)
{
    const QUrl url = model()->index(index.row(), 0).data(RemoteUrlModel::UrlRole).toUrl();
    emit goToUrl(url);
    highlightUrl(url);
}

void RemoteSidebar::focusInEvent(QFocusEvent *event)
{
    // Goes past the item view's own handler, which would make an item current if none is, and so
    // navigate merely because the list got the focus.
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
}

bool RemoteSidebar::event(QEvent *event)
{
    if (event->type() == QEvent::KeyRelease) {
        auto *keyEvent = static_cast<QKeyEvent *>(event);
        if (keyEvent->key() == Qt::Key_Delete) {
            removeEntry();
            return true;
        }
    }
    return QListView::event(event);
}

#include "moc_remotesidebar.cpp"
