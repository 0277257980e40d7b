#pragma once

// The progress of a session's start-up: how many of the job's processes
// have connected and are ready, the messages of the start-up and the early
// output of the program, with Cancel and Pause. It deletes itself (later)
// once the start-up completes or the session ends.

#include <QDialog>
#include <QString>

class OutputResponse;
class QLabel;
class QPlainTextEdit;
class QProgressBar;

class StartupProgressDialog : public QDialog
{
    Q_OBJECT

public:
    StartupProgressDialog(QWidget *parent, const QString &title, int processes);
    ~StartupProgressDialog() override;

    int totalProcesses() const { return mTotal; }
    int connectedProcesses() const { return mConnected; }
    int readyProcesses() const { return mReady; }
    QString userMessage() const { return mUserMessage; }
    QString debuggerCommandLine() const { return mDebuggerCommandLine; }
    QString mpirunName() const { return mMpirunName; }
    bool isManualLaunch() const { return mManualLaunch; }

public slots:
    void setTotalProcesses(int total);
    void processesConnected(int count);
    void processesReady(int count);
    void processesDisconnected(int count);
    void processesUnready(int count);
    void showUserMessage(QString message);
    void appendOutput(OutputResponse *output);
    void safeDeleteLater();
    void setDebugStarterProcess(bool used) { mDebugStarter = used; }
    void setManualLaunch(bool manual) { mManualLaunch = manual; }
    void setMpirunName(const QString &name) { mMpirunName = name; }
    void setKyrDebuggerCommandLine(const QString &commandLine);

signals:
    void cancel();
    void pause();

private:
    void updateProgress();

    QLabel *mStatus = nullptr;
    QProgressBar *mProgress = nullptr;
    QPlainTextEdit *mOutput = nullptr;
    int mTotal = 0;
    int mConnected = 0;
    int mReady = 0;
    bool mDebugStarter = false;
    bool mManualLaunch = false;
    bool mDeleting = false;
    QString mMpirunName;
    QString mUserMessage;
    QString mDebuggerCommandLine;
};
