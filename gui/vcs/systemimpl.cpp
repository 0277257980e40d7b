/*
 * Starts a back-end query on a thread of its own and re-emits the thread's answer as a signal of
 * the service object. The four answer connections are queued, so the answers are delivered on the
 * thread this object lives in, by its event loop.
 */
#include "gui/vcs/systemimpl.h"

#include "gui/vcs/systemimplthread.h"

namespace version_control {

SystemImpl::SystemImpl(QObject *parent) : ObjectLooker(parent)
{
    registerVersionControlTypes();
}

SystemImpl::~SystemImpl() = default;

void SystemImpl::annotationReadyProxy(const version_control::Info &info)
{
    emit annotationReady(info);
}

void SystemImpl::commitMessagesReadyProxy(const StringMap &messages, QObject *thread)
{
    Q_UNUSED(thread);
    emit commitMessagesReady(messages);
}

void SystemImpl::startThread(const QString &filePath, int mode, const QStringList &revisions,
                             const QString &directory)
{
    // A queued signal copies its arguments through the meta-type system, so Info and StringMap
    // must be registered before the connections below deliver anything.
    registerVersionControlTypes();
    auto *thread = new SystemImplThread(createWorker(), filePath, mode, revisions, directory);
    // The deletion is left to an event loop because the thread object must outlive its own run().
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    connect(thread, &SystemImplThread::annotationReady, this, &SystemImpl::annotationReadyProxy,
            Qt::QueuedConnection);
    connect(thread, &SystemImplThread::commitsReady, this, &SystemImpl::commitMessagesReadyProxy,
            Qt::QueuedConnection);
    connect(thread, &SystemImplThread::gatherInfoFailed, this, [this](const QString &error) {
        emit gatherInfoFailed(error);
    }, Qt::QueuedConnection);
    connect(thread, &SystemImplThread::gatherCommitMessagesFailed, this, [this](const QString &error) {
        emit gatherCommitMessagesFailed(error);
    }, Qt::QueuedConnection);
    thread->start(QThread::InheritPriority);
}

} // namespace version_control

#include "moc_systemimpl.cpp"
