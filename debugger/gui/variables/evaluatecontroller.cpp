#include "debugger/gui/variables/evaluatecontroller.h"

#include "debugger/gui/variables/variablemodel.h"

EvaluateController::EvaluateController(VariableModel *model, QObject *parent) : VariableController(model, parent)
{
    connect(model, &QAbstractItemModel::rowsInserted, this, &EvaluateController::rowsInserted);
}

void EvaluateController::addExpression(const QString &expression)
{
    QString text = expression.trimmed();
    text.remove(QLatin1Char('\n'));
    text.remove(QLatin1Char('\r'));
    model()->appendExpression(text);
}

void EvaluateController::replaceExpression(const QModelIndex &index, const QString &expression)
{
    // The model renames the row and announces nameEdited, which refreshes.
    model()->replaceExpression(index, expression);
}

void EvaluateController::rowsInserted(const QModelIndex &parent, int start, int end)
{
    Q_UNUSED(start)
    Q_UNUSED(end)
    if (!parent.isValid())
        model()->refresh();
}
