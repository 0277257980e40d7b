#include "debugger/gui/screenshots/screenshotwait.h"

#include "debugger/gui/control/attachdialog.h"
#include "libs/util/coroutine.h"

#include <QEventLoop>
#include <QPointer>
#include <QTimer>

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
    dialog->startScan();
    if (dialog->isScanning()) {
        screenshotWaitUntil(timeoutMs, [dialog](QObject *context, auto done) {
            QObject::connect(dialog, &AttachDialog::scanCompleted, context, done, Qt::QueuedConnection);
            QObject::connect(dialog, &AttachDialog::scanCancelled, context, done, Qt::QueuedConnection);
        });
    }
    QObject::disconnect(onCompleted);
    QObject::disconnect(onCancelled);
    if (completed)
        return Arrived;
    if (cancelled || !dialog->isScanning())
        return NotStarted;
    return TimedOut;
}
