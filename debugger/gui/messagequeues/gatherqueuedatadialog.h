#pragma once

// The notice shown while the message queues are gathered, with a Cancel
// button. Closing it through the window frame only hides it.

#include <QDialog>

class QPushButton;

class GatherQueueDataDialog : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY(GatherQueueDataDialog)

public:
    explicit GatherQueueDataDialog(QWidget *parent = nullptr);

    QPushButton *cancelButton() const { return m_cancelButton; }

signals:
    void cancelMessageQueueRequest();

public slots:
    virtual void cancelClicked();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QPushButton *m_cancelButton = nullptr;
};
