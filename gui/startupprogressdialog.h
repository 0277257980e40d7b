#pragma once

// The progress of a session's start-up: how many of the job's processes
// have connected and how many are ready, a status line, what the launcher
// printed so far, Cancel (after a warning about stale processes), an
// optional Pause, and in manual-launch mode the command line with which the
// user starts the program. The session start feeds it with the system
// model's counts and removes it (safeDeleteLater) when the start-up
// completes or the session ends; a removal asked for while one of its own
// message boxes is open waits until the box has closed.

#include "config/fixedheightdialog.h"

#include <QPointer>
#include <QString>

class OutputResponse;
class QLabel;
class QMessageBox;
class QProgressBar;
class QPushButton;
class Viewer;

class StartupProgressDialogBase : public FixedHeightDialog
{
    Q_OBJECT

public:
    explicit StartupProgressDialogBase(QWidget *parent = nullptr);
    ~StartupProgressDialogBase() override;

    int totalProcesses() const { return mTotalProcesses; }
    int connectedProcesses() const { return mConnected; }
    int readyProcesses() const { return mReady; }
    QString statusText() const;
    QString kyrDebuggerCommandLine() const { return mKyrDebuggerCommandLine; }
    QString mpirunName() const { return mMpirunName; }
    bool isManualLaunch() const { return mManualLaunch; }
    // The cancel question or the manual-launch help while one is open.
    QMessageBox *openMessageBox() const { return mOpenBox.data(); }

signals:
    void cancel();
    void pause();

public slots:
    virtual void setTotalProcesses(int total);
    void processesConnected(int count);
    void processesReady(int count);
    void processesDisconnected(int count);
    void processesUnready(int count);
    virtual void cancelButton_pressed();
    void safeDeleteLater();
    virtual void setDebugStarterProcess(bool b);
    virtual void setManualLaunch(bool on);
    virtual void helpButton_clicked();
    void setKyrDebuggerCommandLine(const QString &s);
    void showUserMessage(const QString &text);
    void setMpirunName(const QString &name);
    void appendOutput(OutputResponse *outputResponse);
    void pauseButton_clicked();
    void outputButton_toggled(bool open);
    void showMessage(const QString &text);

protected:
    void changeEvent(QEvent *event) override;

private:
    void buildForm();
    void retranslateUi();
    void updateProgress();
    // Counts one batch of connections or readiness reports, leaving out the
    // launcher's own when its processes are debugged too; false when the
    // batch was the launcher's alone.
    bool takeStarterReport(int &count, bool &seen, const QString &text);
    int execBox(QMessageBox *box);

    QLabel *mStatusLabel = nullptr;
    QPushButton *mHelpButton = nullptr;
    QLabel *mConnectedLabel = nullptr;
    QProgressBar *mConnectedProgress = nullptr;
    QPushButton *mCancelButton = nullptr;
    QPushButton *mPauseButton = nullptr;
    QLabel *mReadyLabel = nullptr;
    QProgressBar *mReadyProgress = nullptr;
    QPushButton *mOutputButton = nullptr;
    QLabel *mConnectedText = nullptr;
    QLabel *mReadyText = nullptr;
    Viewer *mOutput = nullptr;
    QPointer<QMessageBox> mOpenBox;

    int mTotalProcesses = 0;
    int mConnected = 0;
    int mReady = 0;
    bool mDeletePending = false;
    bool mInCancelQuestion = false;
    bool mDebugStarterProcess = false;
    bool mInHelpBox = false;
    bool mStarterConnected = false;
    bool mStarterReady = false;
    bool mManualLaunch = false;
    bool mUserMessageShown = false;
    QString mKyrDebuggerCommandLine;
    QString mSavedStatus;
    QString mMpirunName = QStringLiteral("mpirun");
};

class StartupProgressDialog : public StartupProgressDialogBase
{
    Q_OBJECT

public:
    StartupProgressDialog(QWidget *parent, const QString &jobName, int totalProcesses);

protected:
    // Escape asks the cancel question instead of closing the dialog.
    void keyPressEvent(QKeyEvent *event) override;
};
