/*
 * Turns a plain QAction into one that obeys a selection model and reports an index. Each
 * constructor ends in follow(), which wires the trigger and selection signals and then applies the
 * enabling rule once, so the state is set before any selection change arrives.
 */
#include "gui/modelaction.h"

#include <QItemSelectionModel>
#include <QMenu>

ModelAction::ModelAction(QItemSelectionModel *selectionModel, const QIcon &icon, const QString &text, QObject *parent)
    : QAction(icon, text, parent), m_selectionModel(selectionModel)
{
    follow();
}

ModelAction::ModelAction(QItemSelectionModel *selectionModel, const QString &text, QObject *parent)
    : QAction(text, parent), m_selectionModel(selectionModel)
{
    follow();
}

ModelAction::ModelAction(QItemSelectionModel *selectionModel, QObject *parent)
    : QAction(parent), m_selectionModel(selectionModel)
{
    follow();
}

void ModelAction::follow()
{
    connect(this, &QAction::triggered, this, &ModelAction::onTriggered);
    // Without a model nothing is connected, and the first update below disables the action, as the
    // base rule needs a model.
    if (m_selectionModel)
        connect(m_selectionModel.data(), &QItemSelectionModel::selectionChanged, this,
                [this] { onSelectionChanged(); });
    // During construction this is ModelAction's own rule, also for
    // subclasses.
    onSelectionChanged();
}

QModelIndex ModelAction::currentIndex() const
{
    return m_selectionModel ? m_selectionModel->currentIndex() : QModelIndex();
}

bool ModelAction::isEnabledFor(const QModelIndex &index)
{
    Q_UNUSED(index)
    return m_selectionModel && m_selectionModel->hasSelection();
}

void ModelAction::onSelectionChanged()
{
    const bool enabled = isEnabledFor(currentIndex());
    setEnabled(enabled);
    if (QMenu *m = menu())
        m->setEnabled(enabled);
}

void ModelAction::onTriggered(bool checked)
{
    // The index is read at trigger time, not remembered from the last selection change.
    emit triggered(currentIndex(), checked);
}

bool TopLevelModelAction::isEnabledFor(const QModelIndex &index)
{
    // An invalid index also has an invalid parent, so it needs its own test.
    return ModelAction::isEnabledFor(index) && index.isValid() && !index.parent().isValid();
}

#include "moc_modelaction.cpp"
