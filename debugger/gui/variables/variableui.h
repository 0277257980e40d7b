#pragma once

// What a variable view's menus and double-clicks ask of the object that runs
// its dialogs: edit an expression, a value, a type or a vector length. The
// debugger implements these in KyrVariableUi (kyrvariableui.h). Classes that
// combine several of these interfaces share one VariableUi.

#include <QModelIndex>

class VariableUi
{
public:
    virtual ~VariableUi() = default;

    virtual void editExpression(const QModelIndex &index) = 0;
    virtual void editValue(const QModelIndex &index) = 0;
    virtual void editType(const QModelIndex &index) = 0;
    virtual void viewAsVector(const QModelIndex &index) = 0;
};

// The Evaluate view's part: ask the user for a new expression.
class EvaluateUi : public virtual VariableUi
{
public:
    virtual void promptAddExpression() = 0;
};

class LocalsUi : public virtual VariableUi
{
};

class CurrentLineUi : public virtual VariableUi
{
};
