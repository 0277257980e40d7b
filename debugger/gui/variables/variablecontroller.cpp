/*
 * Subscribes to the model's edit signals, so edits reach the two slots without the view's help,
 * and passes clearing on to the model.
 */
#include "debugger/gui/variables/variablecontroller.h"

#include "debugger/gui/variables/variablemodel.h"

VariableController::VariableController(VariableModel *model, QObject *parent) : QObject(parent), m_model(model)
{
    connect(model, &VariableModel::valueEdited, this, &VariableController::valueEdited);
    connect(model, &VariableModel::nameEdited, this, &VariableController::nameEdited);
}

void VariableController::clear()
{
    m_model->clear();
}

void VariableController::clearTopLevelValues()
{
    m_model->clearTopLevelValues();
}

// The whole model is refreshed, whichever item was renamed.
void VariableController::nameEdited(const QModelIndex &index)
{
    Q_UNUSED(index)
    m_model->refresh();
}

// This model is not refreshed here; anything further is left to the receivers of the signal.
void VariableController::valueEdited(const QModelIndex &index)
{
    Q_UNUSED(index)
    // The edit-value request has written the value already.
    emit variableChanged();
}
