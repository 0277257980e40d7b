#pragma once

// Runs the processes in focus to a source line: a temporary breakpoint is
// set at the line in those processes, their ordinary breakpoints are taken
// out for the time being, and the processes play. The dialog shows its
// progress with a Cancel button and closes by itself once every process
// has stopped; on closing the temporary breakpoint goes and the ordinary
// breakpoints come back.

#include "common/processset.h"
#include "debugger/gui/control/breakpointhitlistener.h"

#include <QDialog>
#include <QString>

#include <memory>

class BreakpointMonitor;
class Command;
class QLabel;
class Response;
class SimpleBreakpoint;
class StopResponse;

class ProcessSync : public QDialog, public BreakpointHitListener
{
    Q_OBJECT
    Q_DISABLE_COPY(ProcessSync)

public:
    ProcessSync(QWidget *parent, const QString &file, int line);
    ~ProcessSync() override;

    QString file() const { return m_file; }
    int line() const { return m_line; }
    bool isRunning() const { return m_running; }
    ProcessSet syncSet() const { return m_syncSet; }
    QString labelText() const;
    // The processes that have not reached the line yet.
    ProcessSet toReach() const { return m_toReach; }
    // The line the backend set the breakpoint at; -1 until an answer said.
    int actualLine() const { return m_actualLine; }

    // Processes reached the line: once all have, the run is done.
    void breakpointHit(ProcessSet processes, BreakpointMonitor *monitor) override;

signals:
    void launchAssistant(const QString &page);

public slots:
    // Begins the run; false when it cannot begin (no current group, or a
    // process concerned is running), and the dialog is not shown then.
    bool start();
    // Pauses what is still running and closes.
    void cancel();
    void restoreBreakpoints();
    // The breakpoint is in place somewhere: those processes play.
    void breakpointsAdded();
    void breakpointsFailed(const QString &error);
    void checkResponse(const ProcessSet &pset, StopResponse *response);
    void breakpointAddedResponse(Command *command, Response *response);
    // Closes without pausing anything.
    void rejectNoCancel();

private:
    ProcessSet focusSet() const;
    void setActualLine(int line);

    bool m_running = false;
    // Set while this run holds the process controls disabled.
    bool m_blocking = false;
    // Set once the dialog has finished and put the breakpoints back.
    bool m_finished = false;
    QString m_file;
    int m_line = 0;
    QString m_groupName;
    int m_actualLine = -1;
    std::unique_ptr<SimpleBreakpoint> m_tempBreakpoint;
    BreakpointMonitor *m_monitor = nullptr;
    ProcessSet m_syncSet;
    ProcessSet m_stillRunning;
    ProcessSet m_toReach;
    QLabel *m_label = nullptr;
};
