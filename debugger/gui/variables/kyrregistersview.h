#pragma once

// The machine registers of the current frame; a register named rax is
// evaluated as $rax.

#include "debugger/gui/variables/variableview.h"

class KyrRegistersActor;
class KyrVariableController;
class KyrVariableUi;
class VariableContextMenu;

class KyrRegistersView : public VariableView
{
    Q_OBJECT

public:
    explicit KyrRegistersView(QWidget *parent);

    VariableUi *variableUi() const override;
    KyrVariableController *kyrController() const { return m_controller; }
    KyrVariableUi *actions() const { return m_ui; }
    KyrRegistersActor *actor() const { return m_actor; }

private:
    KyrRegistersActor *m_actor = nullptr;
    KyrVariableController *m_controller = nullptr;
    KyrVariableUi *m_ui = nullptr;
    VariableContextMenu *m_menu = nullptr;
};
