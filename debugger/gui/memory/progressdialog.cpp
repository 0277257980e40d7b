#include "debugger/gui/memory/progressdialog.h"

ProgressDialog::ProgressDialog(QWidget *parent) : QProgressDialog(parent)
{
    setRange(0, 100);
    // Shown by its owner only; never on its own after a delay.
    setAutoReset(false);
    setAutoClose(false);
    reset();
}

void ProgressDialog::setProgress(double fraction)
{
    const double percent = qBound(0.0, fraction, 1.0) * 100.0;
    setValue(int(percent));
    if (fraction >= 1.0)
        accept();
}

void ProgressDialog::resetProgress()
{
    setValue(0);
}

#include "moc_progressdialog.cpp"
