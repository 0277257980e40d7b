#pragma once

// The Evaluate view's controller: adds and replaces the user's top-level
// expressions; new top-level rows are evaluated at once.

#include "debugger/gui/variables/variablecontroller.h"

class EvaluateController : public VariableController
{
    Q_OBJECT

public:
    EvaluateController(VariableModel *model, QObject *parent);

    virtual void replaceExpression(const QModelIndex &index, const QString &expression);

public slots:
    // Trimmed, with its line breaks removed (the lines are joined), then
    // appended; the model decides about an empty text.
    void addExpression(const QString &expression);
    void rowsInserted(const QModelIndex &parent, int start, int end);
};
