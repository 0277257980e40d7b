#pragma once

// Runs the processes in focus to a source line: a temporary breakpoint is
// set at the line in those processes, their ordinary breakpoints are taken
// out for the time being, and the processes play. The dialog shows its
// progress with a Cancel button and closes by itself once every process
// has stopped; on closing the temporary breakpoint goes and the ordinary
// breakpoints come back.

#include "common/processset.h"

#include <QDialog>
#include <QString>

#include <memory>

class Breakpoint;
class QLabel;
class StopResponse;

class ProcessSync : public QDialog
{
    Q_OBJECT

public:
    ProcessSync(QWidget *parent, const QString &file, int line);
    ~ProcessSync() override;

    QString file() const { return m_file; }
    int line() const { return m_line; }
    bool isRunning() const { return m_running; }
    ProcessSet syncSet() const { return m_syncSet; }
    QString labelText() const;

signals:
    void launchAssistant(const QString &page);

public slots:
    // Begins the run; false when it cannot begin (no current group, or a
    // process concerned is running), and the dialog is not shown then.
    bool start();
    // Pauses what is still running and closes.
    void cancel();
    void restoreBreakpoints();
    void checkResponse(const ProcessSet &pset, StopResponse *response);
    // Closes without pausing anything.
    void rejectNoCancel();

private:
    ProcessSet focusSet() const;

    bool m_running = false;
    // Set while this run holds the process controls disabled.
    bool m_blocking = false;
    QString m_file;
    int m_line = 0;
    QString m_groupName;
    std::unique_ptr<Breakpoint> m_tempBreakpoint;
    ProcessSet m_syncSet;
    ProcessSet m_stillRunning;
    QLabel *m_label = nullptr;
};
