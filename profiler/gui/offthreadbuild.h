#pragma once

// Runs one long job (the build of a selection's merged trees) on a thread of
// its own while the GUI thread waits for it in an event loop: the window
// repaints, timers and replies go on, and the user's input reaches only the
// widgets let in (a progress page or window with its Cancel button, and
// their children). Input meant for any other widget is dropped while the
// job runs, not kept for later: a click made during the wait never lands,
// after the job, on whatever took the clicked place.
//
// The job owns what it builds until it returns; the thread's end, which
// run() waits for, hands it to the GUI thread. An exception the job throws
// is thrown again from run(). Without a thread to be had the job runs in the
// caller's call. waitForJob(), called from an event the wait runs, returns
// once the job has: whoever is about to take away what the job reads stops
// it (its own cancel flag) and waits there.
//
// runEvents() runs the pending events with the same rule for the user's
// input, for long work on the GUI thread after the job (the views taking
// the new trees in) that lets its progress be painted and its Cancel be
// pressed. Both catch up with the window system as they end
// (WindowSystemCatchUp): a Cancel clicked before the job ended, or before a
// step of the work, is honoured there, however late the window system's
// reader would have handed it over on a busy machine.
//
// GUI thread only.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <thread>

class OffThreadBuild : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(OffThreadBuild)

public:
    explicit OffThreadBuild(QList<QPointer<QWidget>> inputReceivers);
    ~OffThreadBuild() override;

    void run(const std::function<void()> &job);
    void waitForJob();
    void runEvents();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool reachesReceiver(const QWidget *widget) const;

    QList<QPointer<QWidget>> m_inputReceivers;
    std::thread m_worker;
};
