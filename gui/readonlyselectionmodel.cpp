/*
 * Passes selection changes to the Qt base class only while the read-only flag is off. The tree
 * widget swaps this model in for its default one at construction.
 */
#include "gui/readonlyselectionmodel.h"

ReadOnlySelectionModel::ReadOnlySelectionModel(QAbstractItemModel *model, QObject *parent)
    : QItemSelectionModel(model, parent)
{
}

void ReadOnlySelectionModel::select(const QModelIndex &index, QItemSelectionModel::SelectionFlags command)
{
    if (!m_readOnly)
        QItemSelectionModel::select(index, command);
}

void ReadOnlySelectionModel::select(const QItemSelection &selection, QItemSelectionModel::SelectionFlags command)
{
    if (!m_readOnly)
        QItemSelectionModel::select(selection, command);
}

void ReadOnlySelectionModel::clear()
{
    if (!m_readOnly)
        QItemSelectionModel::clear();
}

void ReadOnlySelectionModel::reset()
{
    if (!m_readOnly)
        QItemSelectionModel::reset();
}

ReadOnlySelectionTreeWidget::ReadOnlySelectionTreeWidget(QWidget *parent)
    : QTreeWidget(parent), m_selectionModel(new ReadOnlySelectionModel(model(), this))
{
    // The view does not delete a model it is given a replacement for. The old one is fetched
    // before the swap and deleted after it, once the view no longer uses it.
    QItemSelectionModel *old = selectionModel();
    setSelectionModel(m_selectionModel);
    delete old;
}

#include "moc_readonlyselectionmodel.cpp"
