#include "libs/util-gui/remotefileinfogatherer.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileSystemWatcher>
#include <QMetaType>

RemoteFileInfoGatherer::RemoteFileInfoGatherer(QObject *parent)
    : QThread(parent), m_watcher(new QFileSystemWatcher(this))
{
    qRegisterMetaType<UpdateList>("QList<QPair<QString,QFileInfo> >");
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, &RemoteFileInfoGatherer::list);
    connect(m_watcher, &QFileSystemWatcher::fileChanged, this, &RemoteFileInfoGatherer::updateFile);
    start(LowPriority);
}

RemoteFileInfoGatherer::~RemoteFileInfoGatherer()
{
    {
        QMutexLocker locker(&m_mutex);
        m_abort.store(true);
        m_condition.wakeOne();
    }
    wait();
}

void RemoteFileInfoGatherer::clear()
{
    QMutexLocker locker(&m_mutex);
    const QStringList files = m_watcher->files();
    if (!files.isEmpty())
        m_watcher->removePaths(files);
    const QStringList directories = m_watcher->directories();
    if (!directories.isEmpty())
        m_watcher->removePaths(directories);
}

void RemoteFileInfoGatherer::removePath(const QString &path)
{
    QMutexLocker locker(&m_mutex);
    m_watcher->removePath(path);
}

void RemoteFileInfoGatherer::addPath(const QString &path)
{
    QMutexLocker locker(&m_mutex);
    m_watcher->addPath(path);
}

void RemoteFileInfoGatherer::fetchExtendedInformation(const QString &path, const QStringList &files)
{
    QMutexLocker locker(&m_mutex);
    int loc = m_paths.lastIndexOf(path);
    while (loc > 0) {
        if (m_files.at(loc) == files)
            return;
        loc = m_paths.lastIndexOf(path, loc - 1);
    }
    m_paths.append(path);
    m_files.append(files);
    m_condition.wakeAll();
}

void RemoteFileInfoGatherer::list(const QString &directoryPath)
{
    fetchExtendedInformation(directoryPath, QStringList());
}

void RemoteFileInfoGatherer::updateFile(const QString &path)
{
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0) {
        fetchExtendedInformation(path, QStringList(QString()));
        return;
    }
    fetchExtendedInformation(path.left(slash), QStringList(path.mid(slash + 1)));
}

void RemoteFileInfoGatherer::run()
{
    for (;;) {
        QString path;
        QStringList files;
        bool taken = false;
        {
            QMutexLocker locker(&m_mutex);
            if (m_abort.load())
                return;
            if (m_paths.isEmpty())
                m_condition.wait(&m_mutex);
            if (!m_paths.isEmpty()) {
                path = m_paths.takeFirst();
                files = m_files.takeFirst();
                taken = true;
            }
        }
        if (taken)
            getFileInfos(path, files);
    }
}

void RemoteFileInfoGatherer::getFileInfos(const QString &path, const QStringList &files)
{
    if (files.isEmpty() && !path.isEmpty() && !path.startsWith(QLatin1String("//"))) {
        bool watched;
        {
            QMutexLocker locker(&m_mutex);
            watched = m_watcher->directories().contains(path);
        }
        if (!watched)
            addPath(path);
    }

    if (path.isEmpty()) {
        QFileInfoList infoList;
        if (files.isEmpty()) {
            infoList = QDir::drives();
        } else {
            for (const QString &file : files)
                infoList.append(QFileInfo(file));
        }
        for (int i = infoList.size() - 1; i >= 0; --i) {
            const QFileInfo &info = infoList.at(i);
            emit updates(path, UpdateList{qMakePair(info.absoluteFilePath(), info)});
        }
        return;
    }

    QElapsedTimer base;
    base.start();
    bool firstTime = true;
    UpdateList updatedFiles;
    QStringList allFiles;
    if (files.isEmpty()) {
        QDirIterator it(QDir::fromNativeSeparators(path),
                        QDir::AllEntries | QDir::System | QDir::Hidden);
        while (!m_abort.load() && it.hasNext()) {
            it.next();
            const QFileInfo info = it.fileInfo();
            allFiles.append(info.fileName());
            fetch(info, base, firstTime, updatedFiles, path);
        }
    }
    if (!allFiles.isEmpty())
        emit newListOfFiles(path, allFiles);

    QFileInfo info;
    for (const QString &file : files) {
        if (m_abort.load())
            break;
        info.setFile(path + QLatin1Char('/') + file);
        fetch(info, base, firstTime, updatedFiles, path);
    }
    if (!updatedFiles.isEmpty())
        emit updates(path, updatedFiles);
    emit directoryLoaded(path);
}

void RemoteFileInfoGatherer::fetch(const QFileInfo &info, QElapsedTimer &base, bool &firstTime,
                                   UpdateList &updatedFiles, const QString &path)
{
    updatedFiles.append(qMakePair(info.fileName(), info));
    if ((firstTime && updatedFiles.count() > 100) || base.elapsed() > 1000) {
        emit updates(path, updatedFiles);
        updatedFiles.clear();
        base.restart();
        firstTime = false;
    }
}

#include "moc_remotefileinfogatherer.cpp"
