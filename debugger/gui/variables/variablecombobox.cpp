/*
 * Sets up the editor and the entry rules of the combo box and handles drags through VariableDrag:
 * the payload's types are tested on entry, its text is read on the drop. A drop replaces the edit
 * text and adds no entry to the list.
 */
#include "debugger/gui/variables/variablecombobox.h"

#include "debugger/gui/variables/variabledrag.h"
#include "debugger/gui/variables/variablelineedit.h"

#include <QDragEnterEvent>
#include <QDropEvent>

VariableComboBox::VariableComboBox(QWidget *parent, const QString &name) : QComboBox(parent)
{
    if (!name.isEmpty())
        setObjectName(name);
    setAcceptDrops(true);
    setEditable(true);
    auto *editor = new VariableLineEdit(this);
    // Drops over the editor are the combo box's, which takes variables only.
    editor->setAcceptDrops(false);
    // Replaces the plain editor that setEditable(true) has made; the combo box owns the new one.
    setLineEdit(editor);
    setDuplicatesEnabled(false);
    setInsertPolicy(QComboBox::InsertAtTop);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void VariableComboBox::dragEnterEvent(QDragEnterEvent *event)
{
    if (VariableDrag::canDecode(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void VariableComboBox::dropEvent(QDropEvent *event)
{
    QString expression;
    // Of several dragged variables the first is taken; without a readable expression the text
    // stays as it was.
    if (VariableDrag::firstExpression(event->mimeData(), &expression)) {
        setEditText(expression);
        event->acceptProposedAction();
    }
}
