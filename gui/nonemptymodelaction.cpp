/*
 * Keeps an action's enabled state in step with its model by having every constructor run follow,
 * which ties the model's row and reset signals to onModelChanged and calls that once itself.
 */
#include "gui/nonemptymodelaction.h"

#include <QAbstractItemModel>

NonEmptyModelAction::NonEmptyModelAction(QAbstractItemModel *model, const QIcon &icon, const QString &text,
                                         QObject *parent)
    : QAction(icon, text, parent), m_model(model)
{
    follow();
}

NonEmptyModelAction::NonEmptyModelAction(QAbstractItemModel *model, const QString &text, QObject *parent)
    : QAction(text, parent), m_model(model)
{
    follow();
}

NonEmptyModelAction::NonEmptyModelAction(QAbstractItemModel *model, QObject *parent)
    : QAction(parent), m_model(model)
{
    follow();
}

void NonEmptyModelAction::follow()
{
    if (m_model) {
        connect(m_model.data(), &QAbstractItemModel::rowsInserted, this, &NonEmptyModelAction::onModelChanged);
        connect(m_model.data(), &QAbstractItemModel::rowsRemoved, this, &NonEmptyModelAction::onModelChanged);
        connect(m_model.data(), &QAbstractItemModel::modelReset, this, &NonEmptyModelAction::onModelChanged);
    }
    // No signal reports rows that are already present, so the starting state is set here; a null
    // model leaves the action disabled.
    onModelChanged();
}

void NonEmptyModelAction::onModelChanged()
{
    setEnabled(m_model && m_model->rowCount(QModelIndex()) > 0);
}

#include "moc_nonemptymodelaction.cpp"
