#pragma once

// The debugger's side of a variable view's requests: KyrVariableActor
// sends what its VariableModel asks for (one item's value and children,
// sparkline statistics, a type, a new value) to the current process, and
// one subclass per view knows what a refresh asks for (Locals: "get
// variables", Registers: "get registers", Current Line: the variables of
// the selected source lines, Evaluate: the view's expressions). Answers
// come back through the actions of kyrvariableactions.h.
//
// A refresh starts a 100 ms timer; when no answer has come by then, the
// values shown are blanked until it comes.

#include "debugger/gui/variables/variableactor.h"
#include "gui/actor.h"

#include <QTimer>

class VProcess;
class VariableModel;

class KyrVariableActor : public Actor, public VariableActor
{
    Q_OBJECT

public:
    KyrVariableActor(VariableModel *model, QObject *parent);
    ~KyrVariableActor() override;

    VariableModel *model() const { return m_model; }
    QTimer *clearTimer() { return &m_clearTimer; }

    void fetchMore(const QModelIndex &index, const QString &expression, int depth) override;
    void setVariable(const QString &expression, const QString &value) override;
    void requestSparklines(const QStringList &expressions, const QStringList &baselineValues,
                           const QList<int> &tags) override;
    void requestType(const QModelIndex &index, const QString &expression) override;

public slots:
    // The clear timer ran out: blanks the top-level values.
    virtual void clear();

protected:
    // Cancels every running action, silent or not.
    void cancelAll();
    // The current process when it is paused, the one whose values a
    // refresh can ask for. Without one the model is cleared for a missing
    // or finished process (the refresh ends), or of its values for a
    // running one, and there is none.
    VProcess *pausedProcessForRefresh();

private:
    QTimer m_clearTimer;
    VariableModel *m_model = nullptr;
};

class KyrLocalsActor : public KyrVariableActor
{
    Q_OBJECT

public:
    using KyrVariableActor::KyrVariableActor;
    void refresh() override;

public slots:
    void clear() override;
};

class KyrCurrentLineActor : public KyrVariableActor
{
    Q_OBJECT

public:
    using KyrVariableActor::KyrVariableActor;
    void refresh() override;

signals:
    void enableVarsFromControlFlowStmt(bool enable);
};

class KyrEvaluateActor : public KyrVariableActor
{
    Q_OBJECT

public:
    using KyrVariableActor::KyrVariableActor;
    void refresh() override;
};

class KyrRegistersActor : public KyrVariableActor
{
    Q_OBJECT

public:
    using KyrVariableActor::KyrVariableActor;
    void refresh() override;
};
