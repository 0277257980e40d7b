// The assembly of the debugger's four variable views: each makes its model,
// actor, controller, UI object and context menu as its own children.

#include "debugger/gui/variables/kyrcurrentlineview.h"
#include "debugger/gui/variables/kyrevaluateview.h"
#include "debugger/gui/variables/kyrlocalsview.h"
#include "debugger/gui/variables/kyrregistersview.h"

#include "debugger/gui/variables/configaction.h"
#include "debugger/gui/variables/evaluatecontroller.h"
#include "debugger/gui/variables/kyrevaluatecontroller.h"
#include "debugger/gui/variables/kyrvariableactor.h"
#include "debugger/gui/variables/kyrvariablecontextmenu.h"
#include "debugger/gui/variables/kyrvariablecontroller.h"
#include "debugger/gui/variables/kyrvariableui.h"
#include "debugger/gui/variables/variablemodel.h"

#include <QDragEnterEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>

namespace {

// Qt builds the right-button menu itself from the widget's own actions, so the order of the list
// is the order of the entries.
void addMenuActions(QAbstractItemView *view, const NamedActionList &actions)
{
    view->setContextMenuPolicy(Qt::ActionsContextMenu);
    view->addActions(actions.actions());
}

} // namespace

// The parts need each other, which fixes the order: the actor takes the model, the UI object takes
// the controller, and setActor() and setUi() then close the two circles. Each part has the view as
// its parent and is deleted with it.
KyrLocalsView::KyrLocalsView(QWidget *parent) : VariableView(parent)
{
    auto *model = new VariableModel(this);
    model->setQuoteHashNames(true);
    m_actor = new KyrLocalsActor(model, this);
    model->setActor(m_actor);
    // This has to come before createActions(): setModel() gives the view a new selection model,
    // and the menu actions keep the one they are built with.
    setModel(model);
    m_controller = new KyrLocalsController(model, this);
    m_controller->setLogKind(3);
    m_ui = new KyrLocalsUi(m_controller, this);
    m_controller->setUi(m_ui);
    m_menu = new KyrLocalsContextMenu(m_ui, m_controller, this, this);
    addMenuActions(this, m_menu->createActions());
    setSortAction(m_menu->sortAction());
}

// The upcast needs the full class of the UI object, which is known here through kyrvariableui.h.
VariableUi *KyrLocalsView::variableUi() const
{
    return m_ui;
}

KyrCurrentLineView::KyrCurrentLineView(QWidget *parent) : VariableView(parent)
{
    auto *model = new VariableModel(this);
    model->setQuoteHashNames(true);
    m_actor = new KyrCurrentLineActor(model, this);
    model->setActor(m_actor);
    setModel(model);
    m_controller = new KyrCurrentLineController(model, this);
    m_ui = new KyrCurrentLineUi(m_controller, this);
    m_controller->setUi(m_ui);
    m_menu = new KyrCurrentLineContextMenu(m_ui, m_controller, this, this);
    // The list is kept because a second createActions() would build new actions, and the one
    // connected below must be the one that the menu shows.
    const NamedActionList actions = m_menu->createActions();
    addMenuActions(this, actions);
    // The choice means nothing while a Python file is shown.
    if (QAction *controlFlow = actions.action(KyrCurrentLineContextMenu::controlFlowVariablesId))
        connect(m_actor, &KyrCurrentLineActor::enableVarsFromControlFlowStmt, controlFlow, &QAction::setEnabled);
    setSortAction(m_menu->sortAction());
}

VariableUi *KyrCurrentLineView::variableUi() const
{
    return m_ui;
}

KyrRegistersView::KyrRegistersView(QWidget *parent) : VariableView(parent)
{
    auto *model = new VariableModel(this);
    model->setExpressionPrefix(QStringLiteral("$"));
    m_actor = new KyrRegistersActor(model, this);
    model->setActor(m_actor);
    setModel(model);
    m_controller = new KyrVariableController(model, this);
    m_ui = new KyrVariableUi(m_controller, this);
    m_controller->setUi(m_ui);
    // The shared menu takes a plain VariableController, which controller() supplies; the menus of
    // the other views are given m_controller itself.
    m_menu = new VariableContextMenu(m_ui, m_controller->controller(), this, this);
    addMenuActions(this, m_menu->createActions());
    setDragEnabled(true);
    header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
}

VariableUi *KyrRegistersView::variableUi() const
{
    return m_ui;
}

// The UI object and the menu come before the actor and setModel() here. That works because the
// menu reads the view's selection model and model in createActions(), which still runs after
// setModel().
KyrEvaluateView::KyrEvaluateView(QWidget *parent) : VariableView(parent)
{
    auto *model = new VariableModel(this);
    m_controller = new KyrEvaluateController(model, this);
    m_ui = new KyrEvaluateUi(m_controller, this);
    m_menu = new KyrEvaluateContextMenu(m_ui, m_controller, this, this);
    m_actor = new KyrEvaluateActor(model, this);
    model->setActor(m_actor);
    setModel(model);
    m_controller->setLogKind(4);
    m_controller->setUi(m_ui);
    addMenuActions(this, m_menu->createActions());

    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    // Rows dragged out are copied by default. After a move, Qt would remove them from this view.
    setDefaultDropAction(Qt::CopyAction);
    // Drops go between rows and do not overwrite the item under the pointer.
    setDragDropOverwriteMode(false);
    model->setEvaluateMode(true);
    setSortAction(m_menu->sortAction());
    header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
}

VariableUi *KyrEvaluateView::variableUi() const
{
    return m_ui;
}

EvaluateController *KyrEvaluateView::evaluateController() const
{
    return m_controller->evaluateController();
}

// accept() keeps the copy action set just before it, where acceptProposedAction() would return to
// the source's proposal. The source therefore learns of a copy and has no reason to remove its own
// text.
void KyrEvaluateView::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasFormat(QStringLiteral("text/plain"))) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    }
}

// Qt asks again while the pointer moves. The base class would let the model and the position
// decide, so the test on entry is repeated here and text is welcome anywhere in the view.
void KyrEvaluateView::dragMoveEvent(QDragMoveEvent *event)
{
    if (event->mimeData()->hasFormat(QStringLiteral("text/plain"))) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    }
}

// The position of the drop is not used, and the text is handed over whole in one call, line ends
// included.
void KyrEvaluateView::dropEvent(QDropEvent *event)
{
    if (!event->mimeData()->hasFormat(QStringLiteral("text/plain")))
        return;
    evaluateController()->addExpression(event->mimeData()->text());
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

// Delete removes a top-level row, which stands for an entered expression. On a child, such as a
// member of a structure, or without a current item it does nothing, and the base class does not
// see the key.
void KyrEvaluateView::keyPressEvent(QKeyEvent *event)
{
    if (!event->matches(QKeySequence::Delete)) {
        VariableView::keyPressEvent(event);
        return;
    }
    const QModelIndex current = currentIndex();
    if (current.isValid() && !current.parent().isValid()) {
        event->accept();
        variableModel()->removeRow(current.row());
    }
}

// A double-click on an item keeps its usual effect; one on the empty area asks for a new
// expression.
void KyrEvaluateView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (indexAt(event->pos()).isValid()) {
        VariableView::mouseDoubleClickEvent(event);
        return;
    }
    event->accept();
    m_ui->promptAddExpression();
}
