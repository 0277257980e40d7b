#pragma once

// The percentage progress window of the current-memory-usage view: reset
// to 0 and shown when a gathering starts, advanced as the processes
// answer, closed (accepted) once every answer is in.

#include <QProgressDialog>

class ProgressDialog : public QProgressDialog
{
    Q_OBJECT
    Q_DISABLE_COPY(ProgressDialog)

public:
    explicit ProgressDialog(QWidget *parent);

public slots:
    // fraction x 100, truncated; 1 or more accepts (closes) the window.
    void setProgress(double fraction);
    void resetProgress();
};
