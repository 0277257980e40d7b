#pragma once

// The "Program Stopped" box that tells the user why processes stopped and
// offers to continue them or leave them paused. Every reported stop is
// recorded in the logbook; in an unattended run no box is shown.
//
// Reports of one stop (same kind, same raw text) from several processes go
// into one open box; reports of different stops queue, one box visible at a
// time, each showing its place in the queue ("2/3") and a Pause All button
// that dismisses the rest.

#include "common/processset.h"
#include "gui/logbookevent.h"

#include <QList>
#include <QMessageBox>

class QBoxLayout;
class QLabel;
class QPushButton;
class QSpacerItem;
class VProcess;

class SignalMessageBox : public QMessageBox
{
    Q_OBJECT
    Q_DISABLE_COPY(SignalMessageBox)

public:
    // Stop kinds of the logbook's stop records that callers name here.
    enum StopKind {
        PlainStop = LogStop::PlainStop,
        ForkStop = LogStop::Fork,
        ExecStop = LogStop::Exec,
        ExitStop = LogStop::Exit,
    };

    SignalMessageBox(QWidget *parent, const char *objectName);
    ~SignalMessageBox() override;

    // Records the stop of `ranks` and, in an interactive run, shows it.
    // `thread` is the stop's thread id or -1.
    static void showStopMessage(QWidget *parent, const ProcessSet &ranks, int thread, const QString &text, int kind,
                                bool memoryErrorBox);
    // The same for a prepared stop. `mainGUI`, when given, deletes the box
    // when its session terminates; a memory error also ends an unattended
    // session.
    static void reportStop(QWidget *parent, QObject *mainGUI, const LogStop &stop, int thread, bool memoryErrorBox);
    // Redraws the boxes that report the process (its thread names may
    // have arrived).
    static void processUpdated(VProcess *process);
    // The text of the last queued box; empty when none is queued.
    static QString currentStopText();
    // The queued boxes, the visible one first.
    static QList<SignalMessageBox *> queuedBoxes();

    void refresh();
    // Redraws once the current burst of merged reports has arrived (a
    // report from each rank of a large job would otherwise lay the text
    // out again for every rank); flushRefresh redraws now if one is due.
    void refreshLater();
    void flushRefresh();
    void setQueueIndex(int index) { mQueueIndex = index; }
    void setQueueTotal(int total);

    ProcessSet ranks() const { return mStop.ranks(); }
    const LogStop &stop() const { return mStop; }
    int stopKind() const { return mStop.stopType(); }
    int thread() const { return mStop.threadUniqueId(); }
    QPushButton *continueButton() const { return mContinueButton; }
    QPushButton *pauseButton() const { return mPauseButton; }
    QPushButton *pauseAllButton() const { return mPauseAllButton; }
    // The queue position in the button row; null when the box has no
    // button box.
    QLabel *positionLabel() const { return mPositionLabel; }

public slots:
    virtual void continueClicked();
    virtual void showCheckBoxToggled(bool enabled);
    void pauseAllClicked();

private:
    static void showStopBox(QWidget *parent, QObject *mainGUI, const LogStop &stop, bool memoryErrorBox);
    void leaveQueue();
    void updateText();
    void updateIconAndCheckBox();
    void placePositionLabel();
    QString notesText() const;

    LogStop mStop{QString(), ProcessSet()};
    QPushButton *mContinueButton = nullptr;
    QPushButton *mPauseButton = nullptr;
    QPushButton *mPauseAllButton = nullptr;
    QLabel *mPositionLabel = nullptr;
    QSpacerItem *mPositionSpacer = nullptr;
    QBoxLayout *mButtonBoxLayout = nullptr;
    int mQueueIndex = 0;
    bool mPlaced = false;
    bool mHasCheckBox = false;
    bool mRefreshPending = false;
};
