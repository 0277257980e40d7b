#pragma once

// What the main GUI connects to in a tool's run dialog: the signals it
// follows, the slots its session calls and what the session start reads.
// Each tool's dialog derives from it, so the main GUI's connections to and
// calls of the dialog are checked when the program is built.

#include <QDialog>
#include <QString>

class RunDialog : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY(RunDialog)

public:
    explicit RunDialog(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags())
        : QDialog(parent, flags)
    {
    }

signals:
    void showing();
    void hiding();
    void launchAssistant(const QString &page);

public:
    // The number of processes to start.
    virtual int numProcesses() const = 0;
    // Whether the session that ends is to start again at once.
    virtual bool autoRestart() const = 0;
    // Whether the dialog lets the program take typed input.
    virtual bool isInputAllowed() const = 0;

public slots:
    // The session ended.
    virtual void setRunningFalse() = 0;
    // A session is starting: the dialog shows that it runs.
    virtual void disable() = 0;
    virtual void setRunning(bool isRunning) = 0;
    virtual void setAutoRestart(bool on) = 0;
    // Shows the configuration's settings again.
    virtual void readConfig() = 0;
    // Reads the available plug-ins again (they live on the side the
    // portal reaches).
    virtual void refreshPlugins() = 0;
    // As the Run button does.
    virtual void runClicked() = 0;
};
