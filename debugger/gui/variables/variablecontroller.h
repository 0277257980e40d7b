#pragma once

// Reacts to a variable view's edits: an edited name evaluates everything
// again, an edited value is announced with variableChanged(). The model is
// not owned; the UI is set by the debugger's controller (kyrvariablecontroller.h).

#include <QModelIndex>
#include <QObject>

class VariableModel;
class VariableUi;

class VariableController : public QObject
{
    Q_OBJECT

public:
    VariableController(VariableModel *model, QObject *parent);

    VariableModel *model() const { return m_model; }
    VariableUi *ui() const { return m_ui; }
    void setUi(VariableUi *ui) { m_ui = ui; }

signals:
    void variableChanged();

public slots:
    void clear();
    void clearTopLevelValues();
    void nameEdited(const QModelIndex &index);
    void valueEdited(const QModelIndex &index);

private:
    VariableModel *m_model = nullptr;
    VariableUi *m_ui = nullptr;
};

class LocalsController : public VariableController
{
    Q_OBJECT

public:
    using VariableController::VariableController;
};

class CurrentLineController : public VariableController
{
    Q_OBJECT

public:
    using VariableController::VariableController;
};
