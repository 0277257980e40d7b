#pragma once

// The dialog that attaches the debugger to processes already running on
// the cluster. This form holds the controls and signals the main window
// uses; the host scan and the job and process lists come with the attach
// subsystem.

#include "common/proctableentry.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

class AttachDialog : public QDialog
{
    Q_OBJECT

public:
    AttachDialog(QWidget *parent, const char *objectName, Qt::WindowFlags flags);

    // The chosen processes and the whole job of the chosen processes.
    AttachList attachList() const { return mAttachList; }
    AttachList entireJobAttachList() const { return mEntireJobAttachList; }
    QString applicationName() const;
    bool isRunning() const { return mRunning; }
    QPushButton *attachButton() const { return mAttachButton; }

signals:
    void attachClicked();
    void showing();
    void hiding();
    void showOptions();
    void launchAssistant(const QString &page);

public slots:
    // A session is starting or running: attaching is not offered then.
    virtual void setRunning(bool running);
    // The application whose processes are offered.
    void setAppName(const QString &name);
    // Edits the configuration's hosts in the hosts dialog; an accepted
    // dialog's hosts are stored.
    void editHosts();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void updateAttachButton();

    QLineEdit *mApplication = nullptr;
    QPushButton *mAttachButton = nullptr;
    AttachList mAttachList;
    AttachList mEntireJobAttachList;
    bool mRunning = false;
};
