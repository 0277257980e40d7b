#include "debugger/gui/variables/variablemodel.h"

VariableModel::VariableModel(QObject *parent) : QStandardItemModel(0, 2, parent)
{
    setHorizontalHeaderLabels({tr("Name"), tr("Value")});
}

void VariableModel::refresh()
{
    ++m_refreshCount;
    emit refreshed();
}
