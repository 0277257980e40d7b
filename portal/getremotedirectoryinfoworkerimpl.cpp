#include "portal/getremotedirectoryinfoworkerimpl.h"

#include <QFileInfo>
#include <QThreadPool>

namespace {

// One listing on a pool thread; the pool deletes it after its run.
class GetRemoteDirectoryInfoRunnable : public QObject, public QRunnable
{
    Q_OBJECT

public:
    explicit GetRemoteDirectoryInfoRunnable(const QString &path) : QObject(nullptr), m_path(path)
    {
        setAutoDelete(true);
    }

    void run() override { emit remoteDirectoryInfo(RemoteDirectoryInfo(QFileInfo(m_path))); }

signals:
    void remoteDirectoryInfo(const RemoteDirectoryInfo &info);

private:
    QString m_path;
};

} // namespace

GetRemoteDirectoryInfoWorkerImpl::GetRemoteDirectoryInfoWorkerImpl() : ObjectLooker(nullptr) {}

GetRemoteDirectoryInfoWorkerImpl::~GetRemoteDirectoryInfoWorkerImpl() = default;

void GetRemoteDirectoryInfoWorkerImpl::getRemoteDirectoryInfo(const QString &path)
{
    auto *runnable = new GetRemoteDirectoryInfoRunnable(path);
    qRegisterMetaType<RemoteDirectoryInfo>("RemoteDirectoryInfo");
    // Queued: the value reaches this object's thread; a worker destroyed in
    // the meantime loses the connection and the answer is dropped.
    connect(runnable, &GetRemoteDirectoryInfoRunnable::remoteDirectoryInfo, this,
            &GetRemoteDirectoryInfoWorkerImpl::remoteDirectoryInfo, Qt::QueuedConnection);
    QThreadPool::globalInstance()->start(runnable, 0);
}

#include "getremotedirectoryinfoworkerimpl.moc"

#include "moc_getremotedirectoryinfoworkerimpl.cpp"
