#include "debugger/gui/variables/variableview.h"

#include "debugger/gui/variables/kyrvariableui.h"
#include "debugger/gui/variables/variablecontroller.h"
#include "debugger/gui/variables/variablemodel.h"

VariableView::VariableView(VariableModel *model, VariableController *controller, KyrVariableUi *ui, QWidget *parent)
    : QTreeView(parent), m_model(model), m_controller(controller), m_ui(ui)
{
    m_model->setParent(this);
    m_controller->setParent(this);
    m_ui->setParent(this);
    setModel(m_model);
}

void VariableView::refresh()
{
    ++m_refreshCount;
    viewport()->update();
}
