#pragma once

// The expressions the user chose to watch: typed, dropped or loaded, kept
// across stops and evaluated again at every refresh. Text dropped on the
// view becomes new expressions, Delete removes a top-level one and a
// double-click on empty space asks for one.

#include "debugger/gui/variables/variableview.h"

class EvaluateController;
class KyrEvaluateActor;
class KyrEvaluateContextMenu;
class KyrEvaluateController;
class KyrEvaluateUi;

class KyrEvaluateView : public VariableView
{
    Q_OBJECT

public:
    explicit KyrEvaluateView(QWidget *parent);

    VariableUi *variableUi() const override;
    KyrEvaluateController *kyrController() const { return m_controller; }
    EvaluateController *evaluateController() const;
    KyrEvaluateUi *actions() const { return m_ui; }
    KyrEvaluateActor *actor() const { return m_actor; }
    KyrEvaluateContextMenu *contextMenu() const { return m_menu; }

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    KyrEvaluateActor *m_actor = nullptr;
    KyrEvaluateController *m_controller = nullptr;
    KyrEvaluateUi *m_ui = nullptr;
    KyrEvaluateContextMenu *m_menu = nullptr;
};
