#pragma once

// The run dialog: the program, its arguments and the job's layout, and the
// Run button that starts a session. Its pages come with the session
// dialogs; this form holds the operations and signals the main GUI uses.

#include <QDialog>

class QPushButton;

class KyrRun : public QDialog
{
    Q_OBJECT

public:
    explicit KyrRun(QWidget *parent);
    ~KyrRun() override;

    Q_INVOKABLE int numProcesses() const { return mNumProcesses; }
    bool isRunning() const { return mRunning; }
    Q_INVOKABLE bool autoRestart() const { return mAutoRestart; }
    int configReads() const { return mConfigReads; }
    QString application() const { return mApplication; }

signals:
    void run();
    void showing();
    void hiding();
    void launchAssistant(const QString &page);

public slots:
    void readConfig();
    void setRunning(bool running);
    void setRunningFalse() { setRunning(false); }
    void disable();
    void setAutoRestart(bool on) { mAutoRestart = on; }
    void runClicked();
    void setNumProcesses(int count) { mNumProcesses = count; }
    void setApplication(const QString &application) { mApplication = application; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QPushButton *mRun = nullptr;
    int mNumProcesses = 1;
    int mConfigReads = 0;
    bool mRunning = false;
    bool mAutoRestart = false;
    QString mApplication;
};
