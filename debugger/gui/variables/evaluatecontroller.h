#pragma once

// The Evaluate view's controller: keeps the list of evaluated expressions.

#include "debugger/gui/variables/variablecontroller.h"

#include <QStringList>

class VariableModel;

class EvaluateController : public VariableController
{
    Q_OBJECT

public:
    explicit EvaluateController(VariableModel *model, QObject *parent = nullptr);

    QStringList expressions() const { return m_expressions; }

public slots:
    // Adds the text as expressions: each non-empty line, trimmed.
    void addExpression(const QString &expression);

private:
    VariableModel *m_model = nullptr;
    QStringList m_expressions;
};
