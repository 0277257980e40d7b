/*
 * Adds the commands of the evaluate view to the common variable menu: adding, editing and deleting
 * expressions, and deriving an address or a dereference from one. createActions() extends the base
 * class's list and connects the actions to the handlers below. The address and dereference
 * handlers read the item's expression, rewrite it as text with the free functions, and pass the
 * result to placeExpression(), which decides between replacing the row and appending a new one.
 * The rewriting works on characters and does not parse the expression.
 */
#include "debugger/gui/variables/evaluatecontextmenu.h"

#include "debugger/gui/variables/evaluatecontroller.h"
#include "debugger/gui/variables/variableitem.h"
#include "debugger/gui/variables/variablemodel.h"
#include "debugger/gui/variables/variableui.h"
#include "gui/nonemptymodelaction.h"

#include <QAbstractItemView>

EditExpressionAction::EditExpressionAction(QItemSelectionModel *selectionModel, const QString &text,
                                           QObject *parent)
    : TopLevelModelAction(selectionModel, text, parent)
{
    // While the base classes are being constructed, virtual calls do not yet reach the
    // isEnabledFor() below, so the current selection is looked at here.
    onSelectionChanged();
}

bool EditExpressionAction::isEnabledFor(const QModelIndex &index)
{
    const auto *model = qobject_cast<const VariableModel *>(index.model());
    return TopLevelModelAction::isEnabledFor(index) && model && model->evaluateMode();
}

// Takes off one enclosing pair per round: "((a+b))" becomes "(a+b)" and then "a+b". "()" ends as
// an empty text.
QString stripEnclosingParentheses(QString text)
{
    while (text.startsWith(QLatin1Char('(')) && text.endsWith(QLatin1Char(')'))) {
        // Does the parenthesis that opens at the front close at the end?
        int depth = 1;
        int closedAt = -1;
        for (int i = 1; i < text.size() && closedAt < 0; ++i) {
            if (text.at(i) == QLatin1Char('('))
                ++depth;
            else if (text.at(i) == QLatin1Char(')') && --depth == 0)
                closedAt = i;
        }
        // In "(a)+(b)" the first parenthesis closes at 2, not at the last position 6, so the outer
        // characters are not a pair and stay. Unbalanced text leaves closedAt at -1 and stops here
        // too.
        if (closedAt != text.size() - 1)
            break;
        text = text.mid(1, text.size() - 2);
    }
    return text;
}

QString addressOfExpression(const QString &expression)
{
    QString text = stripEnclosingParentheses(expression);
    // Taking the address undoes a leading dereference: "*(p)" becomes "(p)", and the last line
    // strips that to "p". Text that starts with "&" is already an address and stays.
    if (text.startsWith(QLatin1Char('*'))) {
        text.remove(0, 1);
    } else if (!text.startsWith(QLatin1Char('&'))) {
        // The parentheses make "&" apply to the whole text: "a%b" gives "&(a%b)".
        if (text.contains(QLatin1Char('%')))
            text = QLatin1Char('(') + text + QLatin1Char(')');
        text.prepend(QLatin1Char('&'));
    }
    return stripEnclosingParentheses(text);
}

QString dereferencedExpression(const QString &expression)
{
    // The two operators cancel out, so "&x" gives "x". Otherwise the parentheses keep the operand
    // together: "p+1" gives "*(p+1)", where a bare "*" would apply to p alone.
    if (expression.startsWith(QLatin1Char('&')))
        return expression.mid(1);
    return QStringLiteral("*(%1)").arg(expression);
}

EvaluateContextMenu::EvaluateContextMenu(EvaluateUi *ui, EvaluateController *controller, QAbstractItemView *view,
                                         QObject *parent)
    : VariableContextMenu(ui, controller, view, parent), m_evaluateUi(ui), m_evaluateController(controller)
{
}

NamedActionList EvaluateContextMenu::createActions()
{
    NamedActionList list = VariableContextMenu::createActions();

    auto *add = new QAction(tr("&Add Expression..."), view());
    connect(add, &QAction::triggered, this, &EvaluateContextMenu::addExpression);
    list.insertBefore(QStringLiteral("EditValue"), QStringLiteral("AddExpression"), add);

    auto *edit = new EditExpressionAction(selectionModel(), tr("Edit E&xpression..."), view());
    edit->setObjectName(QStringLiteral("EditExpression"));
    connect(edit, &ModelAction::triggered, this, &EvaluateContextMenu::editExpression);
    // Inserted before the same entry as Add Expression, and after it in time, so the order is add,
    // edit, edit value.
    list.insertBefore(QStringLiteral("EditValue"), QStringLiteral("EditExpression"), edit);

    // A plain ModelAction, as is the dereference below, because both also make sense for a member
    // inside an expanded item; placeExpression() handles that case.
    auto *address = new ModelAction(selectionModel(), tr("&Get Address"), view());
    connect(address, &ModelAction::triggered, this, &EvaluateContextMenu::getAddress);
    list.append(QStringLiteral("GetAddress"), address);

    auto *dereference = new ModelAction(selectionModel(), tr("Dere&ference Pointer"), view());
    connect(dereference, &ModelAction::triggered, this, &EvaluateContextMenu::dereferencePointer);
    list.append(QStringLiteral("DereferencePointer"), dereference);

    auto *remove = new TopLevelModelAction(selectionModel(), tr("&Delete"), view());
    connect(remove, &ModelAction::triggered, this, &EvaluateContextMenu::deleteExpression);
    list.append(QStringLiteral("Delete"), remove);

    auto *removeAll = new NonEmptyModelAction(view()->model(), tr("Delete All"), view());
    connect(removeAll, &QAction::triggered, this, &EvaluateContextMenu::deleteAll);
    list.append(QStringLiteral("DeleteAll"), removeAll);
    return list;
}

void EvaluateContextMenu::addExpression()
{
    if (m_evaluateUi)
        m_evaluateUi->promptAddExpression();
}

void EvaluateContextMenu::editExpression(const QModelIndex &index)
{
    if (ui())
        ui()->editExpression(index);
}

void EvaluateContextMenu::deleteExpression(const QModelIndex &index)
{
    // The row is removed under the root, so the index has to be a top-level one; for a child, its
    // row number would hit an unrelated expression. Delete is a TopLevelModelAction for this
    // reason.
    model()->removeRow(index.row(), QModelIndex());
}

void EvaluateContextMenu::deleteAll()
{
    // Done before the model is emptied, so that the selection does not refer to rows that are
    // going away.
    view()->clearSelection();
    model()->clear();
}

void EvaluateContextMenu::getAddress(const QModelIndex &index)
{
    placeExpression(index, addressOfExpression(model()->item(index).expression(5)));
}

void EvaluateContextMenu::dereferencePointer(const QModelIndex &index)
{
    placeExpression(index, dereferencedExpression(model()->item(index).expression(5)));
}

void EvaluateContextMenu::placeExpression(const QModelIndex &index, const QString &expression)
{
    // A top-level expression is replaced where it stands, addressed by column 0 whichever column
    // was clicked. A child belongs to its parent's value and has no expression of its own to
    // replace, so the result becomes a new top-level row.
    if (index.isValid() && !index.parent().isValid())
        m_evaluateController->replaceExpression(index.sibling(index.row(), 0), expression);
    else
        model()->appendExpression(expression, QModelIndex());
}
