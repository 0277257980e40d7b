#pragma once

// What the main GUI asks of a tool's run dialog: the number of processes
// chosen, reading the configuration again, the running state that locks
// its controls, the auto-restart flag of a restart with the same settings,
// and what it adds to the launch (program input, environment entries). The
// tools' run dialogs derive from it and fill in its form; this base keeps
// the values.

#include <QDialog>
#include <QStringList>

class KyrRun : public QDialog
{
    Q_OBJECT

public:
    explicit KyrRun(QWidget *parent = nullptr);
    ~KyrRun() override;

    // The configuration's process count unless the form says otherwise.
    virtual int numProcesses();
    virtual void readConfig();
    virtual bool isProbedApplication() const { return false; }
    // Whether the form lets the user type input to the program.
    virtual bool offersProgramInput() const { return true; }
    // NAME=value entries the form adds to the launch environment.
    virtual QStringList additionalEnvironment() const { return QStringList(); }

    bool isRunning() const { return mRunning; }
    bool autoRestart() const { return mAutoRestart; }

public slots:
    virtual void setRunning(bool running);
    void setRunningFalse() { setRunning(false); }
    void setAutoRestart(bool on) { mAutoRestart = on; }

signals:
    void run();
    void showing();
    void launchAssistant(QString page);

private:
    bool mRunning = false;
    bool mAutoRestart = false;
};
