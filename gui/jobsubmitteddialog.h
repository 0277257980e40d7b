#pragma once

// Tells the user that the job waits in the batch queue, with the job's id
// once the queue gives it. Cancel (or closing) asks for the queued job to
// be cancelled; the dialog closes by itself when the job starts (done).
// Object names: "descriptionLbl", "queueData", "statusLabel", "buttonBox".

#include <QDialog>
#include <QPointer>
#include <QString>

class Exception;
class LaunchContext;
class QLabel;
class QPlainTextEdit;

class JobSubmittedDialog : public QDialog
{
    Q_OBJECT

public:
    explicit JobSubmittedDialog(QWidget *parent = nullptr);
    ~JobSubmittedDialog() override;

    QString statusText() const;
    LaunchContext *launchContext() const { return mContext.data(); }

signals:
    void launchAssistant(QString page);
    void cancelled();
    void exception(Exception *error);

public slots:
    void done();
    void cancelClicked();
    // The session's launch context, whose queue the job waits in.
    void displayQueue(LaunchContext *context);
    void setJobId(const QString &id);

private:
    QLabel *mDescription = nullptr;
    QPlainTextEdit *mQueueData = nullptr;
    QLabel *mStatus = nullptr;
    QPointer<LaunchContext> mContext;
};
