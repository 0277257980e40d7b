/*
 * Accepts variable drags ahead of QLineEdit's own handling, which still serves all other drops.
 */
#include "debugger/gui/variables/variablelineedit.h"

#include "debugger/gui/variables/expressioncompleter.h"
#include "debugger/gui/variables/variabledrag.h"

#include <QDragEnterEvent>
#include <QDropEvent>

VariableLineEdit::VariableLineEdit(QWidget *parent, const QString &name) : QLineEdit(parent)
{
    if (!name.isEmpty())
        setObjectName(name);
    setAcceptDrops(true);
    setCompleter(ExpressionCompleter::create(this));
}

void VariableLineEdit::dragEnterEvent(QDragEnterEvent *event)
{
    if (VariableDrag::canDecode(event->mimeData())) {
        event->acceptProposedAction();
        return;
    }
    QLineEdit::dragEnterEvent(event);
}

void VariableLineEdit::dropEvent(QDropEvent *event)
{
    QString expression;
    // A drag accepted on entry may still yield no expression, in which case QLineEdit handles the
    // drop.
    if (VariableDrag::firstExpression(event->mimeData(), &expression)) {
        // Replaces the whole text instead of inserting at the cursor, and setText() doesn't emit
        // textEdited.
        setText(expression);
        event->acceptProposedAction();
        return;
    }
    QLineEdit::dropEvent(event);
}
