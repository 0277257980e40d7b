#pragma once

// The "Program Stopped" box that tells the user why processes stopped and
// offers to continue them or leave them paused. Every reported stop is
// recorded in the logbook; in an unattended run no box is shown. Merging
// and queueing of several reports come with the stop handler.

#include "common/processset.h"

#include <QMessageBox>
#include <QPointer>

class LogStop;
class QPushButton;

class SignalMessageBox : public QMessageBox
{
    Q_OBJECT

public:
    // Stop kinds of the logbook's stop records that this box reports.
    enum StopKind {
        PlainStop = 0,
        ForkStop = 9,
        ExecStop = 10,
        ExitStop = 11,
    };

    SignalMessageBox(QWidget *parent, const char *objectName);

    // Records the stop of `ranks` and, in an interactive run, shows it.
    // `thread` is the stop's thread id or -1.
    static void showStopMessage(QWidget *parent, const ProcessSet &ranks, int thread, const QString &text, int kind,
                                bool memoryErrorBox);
    // Records a stop of that kind in the logbook and, in an interactive
    // run, shows it ("<what>" in the text names the processes).
    static void report(QWidget *parent, const ProcessSet &ranks, int thread, const QString &text, int kind);
    // The same for a prepared stop; a memory error also ends an unattended
    // session.
    static void report(QWidget *parent, const LogStop &stop, int thread, bool knownMemoryError);
    // The text of the newest open box; empty when none is open.
    static QString currentText();

    ProcessSet ranks() const { return mRanks; }
    int stopKind() const { return mKind; }
    int thread() const { return mThread; }

public slots:
    virtual void continueClicked();

private:
    ProcessSet mRanks;
    int mKind = PlainStop;
    int mThread = -1;
    QPushButton *mContinueButton = nullptr;
    QPushButton *mPauseButton = nullptr;
};
