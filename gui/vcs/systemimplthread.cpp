/*
 * Runs one worker query in run() and turns its error text into either a result signal or a failure
 * signal.
 */
#include "gui/vcs/systemimplthread.h"

SystemImplThread::SystemImplThread(version_control::SystemImpl::Worker *worker, const QString &filePath, int mode,
                                   const QStringList &revisions, const QString &directory)
    : worker(worker), filePath(filePath), mode(mode), revisions(revisions), directory(directory)
{
}

SystemImplThread::~SystemImplThread()
{
    // Destroying a QThread that still runs is fatal, so wait until run() has returned.
    wait();
}

void SystemImplThread::run()
{
    QString error;
    // The mode is tested as bits, annotation first: 3 would run the annotation alone, 0 nothing.
    if (mode & 1) {
        const version_control::Info info = worker->gatherInfo(filePath, error);
        if (!error.isEmpty())
            emit gatherInfoFailed(error);
        else
            emit annotationReady(info);
    } else if (mode & 2) {
        const StringMap messages = worker->gatherMessages(revisions, directory, error);
        if (!error.isEmpty())
            emit gatherCommitMessagesFailed(error);
        else
            emit commitsReady(messages, this);
    }
    // Deletes the worker on the query thread, where it was used.
    worker.reset();
}

#include "moc_systemimplthread.cpp"
