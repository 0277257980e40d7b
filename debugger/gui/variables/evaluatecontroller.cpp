#include "debugger/gui/variables/evaluatecontroller.h"

#include "debugger/gui/variables/variablemodel.h"

EvaluateController::EvaluateController(VariableModel *model, QObject *parent)
    : VariableController(parent), m_model(model)
{
}

void EvaluateController::addExpression(const QString &expression)
{
    const QStringList lines = expression.split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty())
            continue;
        m_expressions << trimmed;
        if (m_model)
            m_model->appendExpression(trimmed);
    }
}
