#include "debugger/gui/screenshots/screenshotwait.h"

#include "debugger/gui/control/attachdialog.h"
#include "gui/projectfiles/projectfilesindex.h"
#include "libs/util/coroutine.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QPointer>
#include <QTabWidget>
#include <QTimer>
#include <QWindow>

namespace {

// Runs until `done` is called or the time is up. The continuation and the
// timer end with this call, so no late queued call resumes the scene at a
// later yield.
template <typename Connect>
void screenshotWaitUntil(int timeoutMs, Connect connectDone)
{
    QTimer timer;
    timer.setSingleShot(true);
    Coroutine *coroutine = Coroutine::currentCoroutine();
    if (coroutine && !coroutine->isRootCoroutine()) {
        CoroutineCont cont(coroutine);
        connectDone(&cont, [&cont] { cont.cont(); });
        QObject::connect(&timer, &QTimer::timeout, &cont, &CoroutineCont::cont, Qt::QueuedConnection);
        timer.start(timeoutMs);
        Coroutine::yield();
        return;
    }
    QEventLoop loop;
    connectDone(&loop, [&loop] { loop.quit(); });
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(timeoutMs);
    loop.exec();
}

// Whether the window system shows the box. A box answered before that
// still has its activation to come, which the X server then refuses for a
// window no longer mapped ("BadMatch ... SetInputFocus").
bool onScreen(const QWidget *box)
{
    const QWindow *window = box->windowHandle();
    return window && window->isExposed();
}

// Waits until the box is on the screen, closed or deleted, at most the time.
void waitUntilOnScreen(QDialog *box, int timeoutMs)
{
    const QPointer<QDialog> open(box);
    if (onScreen(box))
        return;
    screenshotWaitUntil(timeoutMs, [&open](QObject *context, auto done) {
        auto *poll = new QTimer(context);
        QObject::connect(poll, &QTimer::timeout, context, [&open, done] {
            if (!open || !open->isVisible() || onScreen(open))
                done();
        });
        poll->start(20);
    });
}

// Rejects every dialog the window has open, and an application-modal box,
// once the window system shows them (the caller's timer asks again).
void rejectOpenBoxes(QWidget *window)
{
    QList<QDialog *> boxes = window->findChildren<QDialog *>();
    if (auto *modal = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
        if (modal != window && !boxes.contains(modal))
            boxes << modal;
    for (QDialog *box : boxes) {
        if (!box->isVisible() || !onScreen(box))
            continue;
        qDebug("  answered \"%s\" of the scan", qPrintable(box->windowTitle()));
        box->reject();
    }
}

// Rejects every dialog the window has open and waits until each has
// returned from its event loop; then the application's modal boxes that
// the scan left open over other windows (the error box of an aborted scan
// opens over the main window and would stay there for every later scene).
// False when none was open.
bool answerOpenBoxes(QWidget *window, int timeoutMs)
{
    bool answered = false;
    for (QDialog *box : window->findChildren<QDialog *>()) {
        if (!box->isVisible())
            continue;
        answered = true;
        qDebug("  answered \"%s\" of the scan", qPrintable(box->windowTitle()));
        const QPointer<QDialog> open(box);
        waitUntilOnScreen(box, timeoutMs);
        if (!open)
            continue;
        box->reject();
        if (open)
            screenshotWaitUntil(timeoutMs, [&open](QObject *context, auto done) {
                QObject::connect(open.data(), &QObject::destroyed, context, done, Qt::QueuedConnection);
            });
    }
    QList<QDialog *> rejected;
    while (auto *modal = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
        if (modal == window || rejected.contains(modal))
            break;
        answered = true;
        rejected << modal;
        qDebug("  answered \"%s\" of the scan", qPrintable(modal->windowTitle()));
        const QPointer<QDialog> open(modal);
        waitUntilOnScreen(modal, timeoutMs);
        if (!open)
            continue;
        modal->reject();
    }
    return answered;
}

} // namespace

ScreenshotWait::Result ScreenshotWait::forAttachScan(AttachDialog *dialog, int timeoutMs)
{
    if (!dialog)
        return NotStarted;
    bool completed = false;
    bool cancelled = false;
    const QMetaObject::Connection onCompleted =
        QObject::connect(dialog, &AttachDialog::scanCompleted, dialog, [&completed] { completed = true; });
    const QMetaObject::Connection onCancelled =
        QObject::connect(dialog, &AttachDialog::scanCancelled, dialog, [&cancelled] { cancelled = true; });
    // A message box the scan opens (a failed host, an aborted scan) runs
    // its own event loop on the main stack, inside whatever loop this wait
    // runs, and the scan ends only after it. So the boxes are answered from
    // a timer, which fires inside the box's own loop too, before the scene
    // goes on to delete the dialog.
    QTimer answerer;
    answerer.setInterval(100);
    QObject::connect(&answerer, &QTimer::timeout, dialog, [dialog] { rejectOpenBoxes(dialog); });
    answerer.start();
    dialog->startScan();
    QElapsedTimer elapsed;
    elapsed.start();
    while (dialog->isScanning() && !completed && !cancelled && elapsed.elapsed() < timeoutMs) {
        const int slice = int(qMin<qint64>(500, timeoutMs - elapsed.elapsed()));
        screenshotWaitUntil(qMax(slice, 1), [dialog](QObject *context, auto done) {
            QObject::connect(dialog, &AttachDialog::scanCompleted, context, done, Qt::QueuedConnection);
            QObject::connect(dialog, &AttachDialog::scanCancelled, context, done, Qt::QueuedConnection);
        });
    }
    answerer.stop();
    answerOpenBoxes(dialog, timeoutMs);
    QObject::disconnect(onCompleted);
    QObject::disconnect(onCancelled);
    if (completed)
        return Arrived;
    if (cancelled || !dialog->isScanning())
        return NotStarted;
    return TimedOut;
}

void ScreenshotWait::scanAndShowProcesses(AttachDialog *dialog, const QString &fileName)
{
    const int scanTimeoutMs = 30000;
    auto *tabs = dialog->findChild<QTabWidget *>(QStringLiteral("mTabWidget"));
    if (tabs)
        tabs->setCurrentIndex(0);
    const Result scan = forAttachScan(dialog, scanTimeoutMs);
    if (scan != Arrived)
        qWarning("%s: %s", qPrintable(fileName),
                 scan == TimedOut ? "timed out waiting for the host scan" : "the host scan did not complete");
    // Where the remote programs are not installed (a build's own staged
    // installation) the scan cannot run, and the dialog says so under its
    // pages, naming that installation's folder: the picture shows the
    // dialog as a scan leaves it, the same from every installation.
    if (auto *failure = dialog->findChild<QLabel *>(QStringLiteral("mScanFailureLabel")))
        failure->hide();
    if (tabs)
        tabs->setCurrentIndex(1);
}

ScreenshotWait::Result ScreenshotWait::forIndexRebuild(ProjectFilesIndex *index, int timeoutMs)
{
    if (!index)
        return NotStarted;
    index->scheduleRebuildIndexTask(true);
    if (!index->isBusy())
        return Arrived;
    screenshotWaitUntil(timeoutMs, [index](QObject *context, auto done) {
        QObject::connect(
            index, &ProjectFilesIndex::busy, context,
            [done](bool busy) {
                if (!busy)
                    done();
            },
            Qt::QueuedConnection);
    });
    return index->isBusy() ? TimedOut : Arrived;
}
