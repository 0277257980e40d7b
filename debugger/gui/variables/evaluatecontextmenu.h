#pragma once

// The Evaluate window's menu: the shared variable entries with adding,
// editing and deleting expressions, and turning an expression into its
// address or the value it points to.

#include "debugger/gui/variables/variablecontextmenu.h"

class EvaluateController;
class EvaluateUi;

// Enabled for a top-level expression of a model in evaluate mode.
class EditExpressionAction : public TopLevelModelAction
{
    Q_OBJECT

public:
    EditExpressionAction(QItemSelectionModel *selectionModel, const QString &text, QObject *parent);
    bool isEnabledFor(const QModelIndex &index) override;
};

// Removes parentheses that enclose the whole text: ((a+b)) gives a+b,
// (a)+(b) stays.
QString stripEnclosingParentheses(QString text);
// The address of an expression: *p gives p, x gives &x, a%b gives &(a%b).
QString addressOfExpression(const QString &expression);
// What an expression points to: &x gives x, p gives *(p).
QString dereferencedExpression(const QString &expression);

class EvaluateContextMenu : public VariableContextMenu
{
    Q_OBJECT

public:
    EvaluateContextMenu(EvaluateUi *ui, EvaluateController *controller, QAbstractItemView *view, QObject *parent);

    NamedActionList createActions() override;

public slots:
    void addExpression();
    void editExpression(const QModelIndex &index);
    void deleteExpression(const QModelIndex &index);
    void deleteAll();
    void getAddress(const QModelIndex &index);
    void dereferencePointer(const QModelIndex &index);

private:
    // Replaces a top-level expression; anything else becomes a new one.
    void placeExpression(const QModelIndex &index, const QString &expression);

    EvaluateUi *m_evaluateUi = nullptr;
    EvaluateController *m_evaluateController = nullptr;
};
