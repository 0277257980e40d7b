#pragma once

// Follows one breakpoint the front end sets on processes for its own ends
// (exit and abort functions, run to line, plug-ins): where the backend set
// it and where it refused, the backend's id, and later stops at it. It sends
// nothing itself: its user sends the breakpoint with the action it makes.

#include "common/processset.h"
#include "protocol/commands/command.h"
#include "protocol/replies/response.h"
#include "protocol/replies/stopresponse.h"

#include <QObject>
#include <QString>

class Action;

class BreakpointMonitor : public QObject
{
    Q_OBJECT

public:
    // Sees the stops of the current session; without one it never does.
    explicit BreakpointMonitor(QObject *parent);
    // Cancels the add requests still outstanding.
    ~BreakpointMonitor() override;

    // An action, child of the monitor, whose answers and completion the
    // monitor takes.
    static Action *createAction(BreakpointMonitor *monitor);

    ProcessSet addedProcesses() const { return m_added; }
    ProcessSet failedProcesses() const { return m_failed; }
    // The backend's id of the breakpoint; -1 until an answer gave one.
    int breakpointId() const { return m_breakpointId; }
    QString errorText() const { return m_error; }
    void removeProcesses(const ProcessSet &processes);
    void mapRanks(const QMap<int, int> &oldToNew);

    // Processes stopped at the breakpoint: told to the parent when it is a
    // hit listener, else emitted as breakpointHit.
    virtual void hit(ProcessSet processes);

signals:
    void breakpointHit(ProcessSet processes);
    void error(const QString &text);
    void complete();

private slots:
    void checkResponse(ProcessSet processes, StopResponse *response);
    void breakpointAddedResponse(Command *command, Response *response);
    void addCompleted();

private:
    ProcessSet m_added;
    ProcessSet m_failed;
    QString m_error;
    int m_breakpointId = -1;
};
