#include "libs/util-gui/fixedheightlistwidget.h"

#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QScrollBar>

#include <algorithm>

FixedHeightListWidget::FixedHeightListWidget(QWidget *parent) : QListWidget(parent) {}

QSize FixedHeightListWidget::minimumSizeHint() const
{
    QSize result = QAbstractScrollArea::minimumSizeHint();
    const bool leftToRight = flow() == QListView::LeftToRight;
    int extent = 1;
    for (int row = 0; row < count(); ++row) {
        const QSize item = sizeHintForIndex(model()->index(row, 0));
        extent = std::max(extent, leftToRight ? item.height() : item.width());
    }
    const char *containerName = leftToRight ? "qt_scrollarea_hcontainer" : "qt_scrollarea_vcontainer";
    if (const QWidget *container = findChild<QWidget *>(QLatin1String(containerName)))
        extent += leftToRight ? container->sizeHint().height() : container->sizeHint().width();
    extent += leftToRight ? horizontalScrollBar()->sizeHint().height() : verticalScrollBar()->sizeHint().width();
    if (frameStyle() != QFrame::NoFrame && style()->styleHint(QStyle::SH_ScrollView_FrameOnlyAroundContents, nullptr, this))
        extent += style()->pixelMetric(QStyle::PM_ScrollView_ScrollBarSpacing, nullptr, this);
    const int total = extent + 2 * frameWidth() + 1;
    if (leftToRight)
        result.setHeight(total);
    else
        result.setWidth(total);
    return result;
}

QSize FixedHeightListWidget::sizeHint() const
{
    return minimumSizeHint();
}

MdaDimensionListWidget::MdaDimensionListWidget(QWidget *parent) : FixedHeightListWidget(parent)
{
    QPalette pal = palette();
    pal.setBrush(QPalette::Inactive, QPalette::Highlight, QBrush(Qt::NoBrush));
    pal.setBrush(QPalette::Active, QPalette::Highlight, QBrush(Qt::NoBrush));
    setPalette(pal);
    viewport()->setAutoFillBackground(false);
}

bool MdaDimensionListWidget::isIndexDragEnabled(const QModelIndex &index) const
{
    return model()->flags(index) & Qt::ItemIsDragEnabled;
}

bool MdaDimensionListWidget::isRowDragEnabled(int row) const
{
    if (row == -1)
        row = count() - 1;
    if (row < 0)
        return false; // an empty list: nothing to drop before
    return isIndexDragEnabled(model()->index(row, 0));
}

bool MdaDimensionListWidget::acceptsDropAt(const QPoint &pos) const
{
    const QModelIndex index = indexAt(pos);
    return isRowDragEnabled(index.isValid() ? index.row() : -1);
}

void MdaDimensionListWidget::dragMoveEvent(QDragMoveEvent *event)
{
    if (acceptsDropAt(event->pos()))
        QListView::dragMoveEvent(event);
    else
        event->ignore();
}

void MdaDimensionListWidget::dropEvent(QDropEvent *event)
{
    if (acceptsDropAt(event->pos()))
        QListWidget::dropEvent(event);
    else
        event->ignore();
}

void MdaDimensionListWidget::startDrag(Qt::DropActions supportedActions)
{
    const QModelIndexList indexes = selectedIndexes();
    if (indexes.isEmpty())
        return;
    QMimeData *data = model()->mimeData(indexes);
    if (!data)
        return;
    auto *drag = new QDrag(this);
    drag->setMimeData(data);
    if (drag->exec(supportedActions, Qt::IgnoreAction) == Qt::MoveAction) {
        for (const QModelIndex &index : indexes)
            model()->removeRow(index.row(), QModelIndex());
    }
}

#include "moc_fixedheightlistwidget.cpp"
