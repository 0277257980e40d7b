#pragma once

// Tells the user that the job waits in the batch queue. It shows the
// output of the queue's display command, run on the far side on a slowing
// schedule, picks out the submitted job's line once the queue gives the
// job its id, and reports "job failed to start" when a job that was seen
// vanishes from the queue for 15 s. Cancel (or closing) asks for the
// queued job to be cancelled; the dialog closes by itself when the job
// starts (done). Object names: "descriptionLbl", "queueData",
// "statusLabel", "buttonBox".

#include <QDialog>
#include <QPointer>
#include <QRegularExpression>
#include <QString>

#include <memory>

class Exception;
class LaunchContext;
class QDialogButtonBox;
class QLabel;
class QPlainTextEdit;
class QTimer;
class RepeatCommand;

class JobSubmittedDialog : public QDialog
{
    Q_OBJECT

public:
    explicit JobSubmittedDialog(QWidget *parent = nullptr);
    ~JobSubmittedDialog() override;

    using QDialog::done;

    // Whether the error reporting is in the middle of an exception; runs of
    // the display command are skipped meanwhile. The program's start-up
    // installs the check; without one nothing is skipped.
    static void setErrorReportingBusyCheck(bool (*busy)());

    // The queue has given the job its id (a null id: the queue gave none).
    void setJobId(const QString &id);

    QString statusText() const;
    QString queueText() const;
    // The text of the line selected as the job's, empty when none.
    QString selectedLine() const;
    LaunchContext *launchContext() const;
    // How long a job that was seen may be missing from the queue's output
    // before it counts as failed to start (15000 ms; tests shorten it).
    void setVanishTimeout(int milliseconds);
    bool isVanishTimerActive() const;

signals:
    void launchAssistant(QString page);
    void cancelled();
    // Declared for the main GUI's error reporting; not emitted here.
    void exception(Exception *error);

public slots:
    virtual void done();
    virtual void cancelClicked();
    // Starts showing the queue of the session's launch context.
    virtual void displayQueue(LaunchContext *context);
    // One output of the display command.
    virtual void setText(const QString &text);
    virtual void jobFailedToSubmit();
    virtual void jobFailedToStart();
    void requestQStat();
    void helpRequested();

private:
    void buildForm();
    void reportToContext(int code, const QString &message);
    // Selects the first line the job patterns match; whether one did.
    bool findJobLine(const QString &text, bool select);

    QLabel *mDescription = nullptr;
    QPlainTextEdit *mQueueData = nullptr;
    QLabel *mStatus = nullptr;
    QDialogButtonBox *mButtons = nullptr;
    std::unique_ptr<RepeatCommand> mRepeatCommand;
    QRegularExpression mJobPattern;
    QRegularExpression mShortJobPattern;
    QTimer *mFailTimer = nullptr; // a child
    bool mIdChanged = false;
    bool mJobSeen = false;
    bool mStartFailureReported = false;
    QPointer<LaunchContext> mContext;
};
