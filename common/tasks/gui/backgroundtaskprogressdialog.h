#pragma once

#include "gui/projectfiles/taskprogressdialog.h"

class QDialogButtonBox;
class QLabel;
class QProgressBar;
class QVBoxLayout;

// The modal "Please Wait" dialog of one background task: a please-wait line,
// a detail line, a progress bar (busy until a percentage is known) and a
// Cancel button. Cancel only asks for cancellation; the dialog stays open
// until the task finishes. Escape or closing the window rejects it, which
// also asks for cancellation.
class BackgroundTaskProgressDialog : public TaskProgressDialog
{
    Q_OBJECT

public:
    explicit BackgroundTaskProgressDialog(QWidget *parent = nullptr);
    ~BackgroundTaskProgressDialog() override;

public slots:
    // Negative: busy bar showing 0; otherwise 0..100 showing the value.
    void setProgress(int percent) override;
    void setPleaseWaitText(const QString &text) override;
    void setDetailText(const QString &text) override;
    void setName(const QString &text) override;

private:
    QVBoxLayout *verticalLayout;
    QLabel *label;
    QLabel *label_2;
    QProgressBar *progressBar;
    QDialogButtonBox *buttonBox;
};
