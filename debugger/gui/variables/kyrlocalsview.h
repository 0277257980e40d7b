#pragma once

// The local variables and arguments of the current frame.

#include "debugger/gui/variables/variableview.h"

class KyrLocalsActor;
class KyrLocalsContextMenu;
class KyrLocalsController;
class KyrLocalsUi;

class KyrLocalsView : public VariableView
{
    Q_OBJECT

public:
    explicit KyrLocalsView(QWidget *parent);

    VariableUi *variableUi() const override;
    KyrLocalsController *kyrController() const { return m_controller; }
    // The UI object, whose signals leave the view.
    KyrLocalsUi *actions() const { return m_ui; }
    KyrLocalsActor *actor() const { return m_actor; }
    KyrLocalsContextMenu *contextMenu() const { return m_menu; }

private:
    KyrLocalsActor *m_actor = nullptr;
    KyrLocalsController *m_controller = nullptr;
    KyrLocalsUi *m_ui = nullptr;
    KyrLocalsContextMenu *m_menu = nullptr;
};
