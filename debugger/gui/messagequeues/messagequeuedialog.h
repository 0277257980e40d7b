#pragma once

// The message-queue window: the processes' queued MPI messages, gathered
// by the message-queue system for the current group.

#include <QDialog>

class QLabel;

class MessageQueueDialog : public QDialog
{
    Q_OBJECT

public:
    explicit MessageQueueDialog(QWidget *parent = nullptr);

    bool libraryLoadFailed() const { return m_libraryLoadFailed; }
    QString noticeText() const;

signals:
    void launchAssistant(const QString &page);

public slots:
    void currentGroupChanged();
    // No message-queue library could be loaded in the processes.
    void setLibraryLoadFailed(bool failed);
    void clear();

private:
    bool m_libraryLoadFailed = false;
    QLabel *m_notice = nullptr;
};
