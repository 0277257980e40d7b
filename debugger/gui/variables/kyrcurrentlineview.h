/*
 * Declares a view that holds pointers to its own actor, controller, action set and context menu
 * and lends them out through const accessors.
 */
#pragma once

// The variables that occur on the selected source lines.

#include "debugger/gui/variables/variableview.h"

class KyrCurrentLineActor;
class KyrCurrentLineContextMenu;
class KyrCurrentLineController;
class KyrCurrentLineUi;

class KyrCurrentLineView : public VariableView
{
    Q_OBJECT

public:
    explicit KyrCurrentLineView(QWidget *parent);

    VariableUi *variableUi() const override;
    KyrCurrentLineController *kyrController() const { return m_controller; }
    KyrCurrentLineUi *actions() const { return m_ui; }
    KyrCurrentLineActor *actor() const { return m_actor; }
    KyrCurrentLineContextMenu *contextMenu() const { return m_menu; }

private:
    // All four start null, and the accessors return them as they stand, without a check.
    KyrCurrentLineActor *m_actor = nullptr;
    KyrCurrentLineController *m_controller = nullptr;
    KyrCurrentLineUi *m_ui = nullptr;
    KyrCurrentLineContextMenu *m_menu = nullptr;
};
