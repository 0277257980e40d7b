#include "debugger/gui/stacks/stackargslistview.h"

StackArgsListView::StackArgsListView(QWidget *parent) : QTreeWidget(parent)
{
    setColumnCount(2);
    setHeaderLabels({tr("Frame"), tr("Function")});
    setRootIsDecorated(false);
    connect(this, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem *item) { emit stackClicked(item->data(0, Qt::UserRole).toInt()); });
}

void StackArgsListView::setFrames(const QList<QPair<int, QString>> &frames)
{
    m_frames = frames;
    updateStackCombo();
}

QString StackArgsListView::currentScopeText() const
{
    const QTreeWidgetItem *item = currentItem();
    if (!item)
        return QString();
    return QStringLiteral("#%1 %2").arg(item->data(0, Qt::UserRole).toInt()).arg(item->text(1));
}

void StackArgsListView::clear()
{
    if (m_locked)
        return;
    m_frames.clear();
    QTreeWidget::clear();
}

void StackArgsListView::updateStackCombo()
{
    QTreeWidget::clear();
    for (const auto &frame : qAsConst(m_frames)) {
        auto *item = new QTreeWidgetItem(this, {QString::number(frame.first), frame.second});
        item->setData(0, Qt::UserRole, frame.first);
    }
}
