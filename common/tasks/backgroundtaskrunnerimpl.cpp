#include "common/tasks/backgroundtaskrunnerimpl.h"

#include "common/tasks/backgroundtaskthread.h"

#include "protocol/indexentry.h"
#include "protocol/processes/procinfo.h"

#include <QDebug>
#include <QRunnable>
#include <QTextCodec>
#include <QTextStream>
#include <QThreadPool>

namespace {

BackgroundTaskRunnerImpl::ThreadTaskFactory s_threadTaskFactory = nullptr;

} // namespace

void BackgroundTaskRunnerImpl::setThreadTaskFactory(ThreadTaskFactory factory)
{
    s_threadTaskFactory = factory;
}

BackgroundTaskRunnerImpl::BackgroundTaskRunnerImpl(QObject *parent) : ObjectLooker(parent)
{
    registerIndexEntryType();
    registerExceptionBaseMetaType();
}

BackgroundTaskRunnerImpl::~BackgroundTaskRunnerImpl()
{
    // Nothing may outlive the service unattended: its children are ended
    // (QProcess kills and reaps on deletion) and its thread tasks cancelled
    // and handed over for deletion once their runs are over.
    const QList<QProcess *> processes = mProcessToId.keys();
    mProcessToId.clear();
    for (QProcess *process : processes) {
        disconnect(process, nullptr, this, nullptr);
        if (process->state() != QProcess::NotRunning) {
            process->kill();
            process->waitForFinished(5000);
        }
        delete process;
    }
    const QList<BackgroundTaskThread *> threads = mIdToThread.values();
    mIdToThread.clear();
    for (BackgroundTaskThread *thread : threads) {
        disconnect(thread, nullptr, this, nullptr);
        thread->cancel();
        thread->release();
    }
}

bool BackgroundTaskRunnerImpl::doProcessTask(int id, const QString &cmd)
{
    if (processForId(id) || cmd.trimmed().isEmpty() || mShuttingDown)
        return false;

    QProcess *process = new QProcess;
    mProcessToId.insert(process, id);
    prepareChildProcess(process);
    process->setProcessChannelMode(QProcess::MergedChannels);

    qRegisterMetaType<QProcess::ExitStatus>("QProcess::ExitStatus");
    qRegisterMetaType<QProcess::ProcessError>("QProcess::ProcessError");
    connect(process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            &BackgroundTaskRunnerImpl::receiveProcessFinished);
    connect(process, &QProcess::errorOccurred, this,
            &BackgroundTaskRunnerImpl::receiveProcessError);

    QStringList words = QProcess::splitCommand(cmd);
    if (words.isEmpty()) {
        // Only quotes and blanks: nothing to run. Reported as a failed start.
        QMetaObject::invokeMethod(
            this, [this, process] {
                if (mShuttingDown || !mProcessToId.contains(process))
                    return;
                const int taskId = mProcessToId.value(process);
                mProcessToId.remove(process);
                emit processTaskFinished(taskId, QStringList(), -1, false);
                process->deleteLater();
            },
            Qt::QueuedConnection);
        return true;
    }
    const QString program = words.takeFirst();
    process->start(program, words, QIODevice::ReadOnly);
    return true;
}

bool BackgroundTaskRunnerImpl::doThreadTask(int id, const QString &bgTaskName,
                                            const QVariantMap &properties)
{
    if (mIdToThread.contains(id) || bgTaskName.isEmpty() || mShuttingDown)
        return false;

    BackgroundTaskThread *thread = s_threadTaskFactory ? s_threadTaskFactory(id, bgTaskName, properties) : nullptr;
    if (!thread) {
        qWarning() << Q_FUNC_INFO << "No thread tasks can be run in this program; task"
                   << bgTaskName << "fails";
        delete thread;
        QMetaObject::invokeMethod(
            this, [this, id] {
                if (!mShuttingDown)
                    emit threadTaskFinished(id, QVariant(), false);
            },
            Qt::QueuedConnection);
        return true;
    }

    mIdToThread.insert(id, thread);
    connect(thread, &BackgroundTaskThread::taskFinished, this, &BackgroundTaskRunnerImpl::receiveThreadFinished);
    connect(thread, &BackgroundTaskThread::taskAborted, this, &BackgroundTaskRunnerImpl::receiveThreadAborted);
    connect(thread, &BackgroundTaskThread::taskHitException, this,
            &BackgroundTaskRunnerImpl::receiveThreadException);
    connect(thread, &BackgroundTaskThread::partialResult, this, &BackgroundTaskRunnerImpl::partialResult);
    connect(thread, &BackgroundTaskThread::progressUpdate, this, &BackgroundTaskRunnerImpl::progressUpdate);

    QThreadPool::globalInstance()->start(thread, 0);
    return true;
}

void BackgroundTaskRunnerImpl::cancelTask(int id)
{
    if (QProcess *process = processForId(id))
        process->kill();
    if (BackgroundTaskThread *thread = mIdToThread.value(id, nullptr))
        thread->cancel();
}

void BackgroundTaskRunnerImpl::shutdown()
{
    mShuttingDown = true;
    for (QProcess *process : mProcessToId.keys())
        process->kill();
    for (BackgroundTaskThread *thread : mIdToThread.values())
        thread->cancel();
}

QProcess *BackgroundTaskRunnerImpl::processForId(int id)
{
    for (auto it = mProcessToId.constBegin(); it != mProcessToId.constEnd(); ++it) {
        if (it.value() == id)
            return it.key();
    }
    return nullptr;
}

void BackgroundTaskRunnerImpl::receiveProcessError(QProcess::ProcessError)
{
    if (mShuttingDown)
        return;
    QProcess *process = qobject_cast<QProcess *>(sender());
    if (!process)
        return;
    if (mProcessToId.contains(process))
        emit processTaskFinished(mProcessToId.value(process), QStringList(), -1, false);
    else
        emit errorReport(-1, QString::fromLatin1(Q_FUNC_INFO),
                         tr("process not found in mProcessToId"));
    if (process->state() != QProcess::NotRunning)
        process->kill();
    mProcessToId.remove(process);
    process->deleteLater();
}

void BackgroundTaskRunnerImpl::receiveProcessFinished(int exitCode, QProcess::ExitStatus exitStatus)
{
    if (mShuttingDown)
        return;
    QProcess *process = qobject_cast<QProcess *>(sender());
    if (!process)
        return;
    if (mProcessToId.contains(process)) {
        const int id = mProcessToId.value(process);
        QStringList lines;
        QTextStream stream(process);
        stream.setCodec(QTextCodec::codecForLocale());
        for (;;) {
            const QString line = stream.readLine();
            if (line.isNull())
                break;
            lines << line;
        }
        emit processTaskFinished(id, lines, exitCode, exitStatus == QProcess::NormalExit);
        mProcessToId.remove(process);
    } else if (process->processId() != 0) {
        emit errorReport(-1, QString::fromLatin1(Q_FUNC_INFO),
                         tr("process not found in mProcessToId"));
    }
    process->deleteLater();
}

void BackgroundTaskRunnerImpl::receiveThreadFinished(int taskId, bool success,
                                                     const QVariant &output)
{
    if (mShuttingDown)
        return;
    if (BackgroundTaskThread *thread = mIdToThread.value(taskId, nullptr)) {
        emit threadTaskFinished(taskId, output, success);
        mIdToThread.remove(taskId);
        disconnect(thread, nullptr, this, nullptr);
        thread->release();
    } else {
        emit errorReport(-1, QString::fromLatin1(Q_FUNC_INFO),
                         tr("BackgroundTask not found in mIdToThread"));
    }
}

void BackgroundTaskRunnerImpl::receiveThreadAborted(int taskId, const QString &reason,
                                                    const QString &details)
{
    if (mShuttingDown)
        return;
    if (mIdToThread.contains(taskId))
        emit abortReport(taskId, reason, details);
    else
        emit errorReport(-1, QString::fromLatin1(Q_FUNC_INFO),
                         tr("BackgroundTask not found in mIdToThread"));
}

void BackgroundTaskRunnerImpl::receiveThreadException(int taskId, const ExceptionBase &e)
{
    if (mShuttingDown)
        return;
    if (mIdToThread.contains(taskId))
        emit exceptionReport(taskId, e);
    else
        emit errorReport(-1, QString::fromLatin1(Q_FUNC_INFO),
                         tr("BackgroundTask not found in mIdToThread"));
}

#include "moc_backgroundtaskrunnerimpl.cpp"
