#pragma once

// The debugger's controllers of the variable views. Each wraps one
// tool-neutral controller (variablecontroller.h) and adds what only the
// debugger has: the configuration's member sorting, the focus mode (the
// sparklines follow it) and the logbook. Any number of model changes during
// one pass of the event loop give one logbook entry.

#include "gui/morphable.h"

#include <QObject>

class KyrVariableUi;
class VariableController;
class VariableModel;

class KyrVariableController : public QObject, public Morphable
{
    Q_OBJECT

public:
    // Makes a plain VariableController as its own child.
    KyrVariableController(VariableModel *model, QObject *parent);
    // Wraps a controller the caller made.
    KyrVariableController(VariableController *controller, VariableModel *model, QObject *parent);

    VariableController *controller() const { return m_controller; }
    VariableModel *model() const { return m_model; }
    KyrVariableUi *ui() const { return m_ui; }
    // Also hands the UI's VariableUi part to the wrapped controller.
    void setUi(KyrVariableUi *ui);
    // The logbook data kind of the model's entries; 0 logs nothing.
    void setLogKind(int kind) { m_logKind = kind; }
    int logKind() const { return m_logKind; }
    bool isLogPending() const { return m_logPending; }

    void morphFocusMode(int mode) override;

public slots:
    void modelChanged();
    // Logs the model's variables; a subclass may log them otherwise.
    virtual void logModel();
    void sortMembersAlphabeticallyChanged();

protected:
    // Clears the pending flag; false for a view that logs nothing.
    bool takeLogTurn();
    // An interactive run, or an unattended one that has started its session.
    static bool mayLog();

private:
    void follow();

    VariableController *m_controller = nullptr;
    VariableModel *m_model = nullptr;
    KyrVariableUi *m_ui = nullptr;
    int m_logKind = 0;
    bool m_logPending = false;
};

class KyrLocalsController : public KyrVariableController
{
    Q_OBJECT

public:
    KyrLocalsController(VariableModel *model, QObject *parent);
};

class KyrCurrentLineController : public KyrVariableController
{
    Q_OBJECT

public:
    KyrCurrentLineController(VariableModel *model, QObject *parent);

public slots:
    void showControlFlowStatementVariablesChanged();
};
