#include "common/tasks/backgroundtaskhandle.h"

#include <cstring>

namespace BackgroundTaskInternal {

namespace {

std::unique_ptr<char[]> copyString(const char *text)
{
    if (!text)
        return nullptr;
    const size_t length = std::strlen(text);
    std::unique_ptr<char[]> copy(new char[length + 1]);
    std::memcpy(copy.get(), text, length + 1);
    return copy;
}

} // namespace

BackgroundTaskHandle::BackgroundTaskHandle(int id, int kind, bool isThreadTask, bool runsThroughPortal,
                                           const QString &command, const QVariantMap &properties,
                                           const QString &name, const QString &pleaseWaitText,
                                           QObject *receiver, const char *finishedSlot,
                                           const char *partialResultSlot)
    : QObject(nullptr),
      id(id),
      kind(kind),
      runsInProcess(!runsThroughPortal),
      isProcessTask(!isThreadTask),
      command(command),
      properties(isThreadTask ? properties : QVariantMap()),
      m_finishedSlot(copyString(finishedSlot)),
      m_partialResultSlot(copyString(partialResultSlot)),
      m_receiver(receiver),
      receiverAddress(receiver),
      name(name),
      pleaseWaitText(pleaseWaitText)
{
    timeoutTimer.setSingleShot(true);
}

BackgroundTaskHandle::~BackgroundTaskHandle() = default;

void BackgroundTaskHandle::setRunning()
{
    isRunning = true;
    runTime.start();
    emit running();
}

void BackgroundTaskHandle::setFinished()
{
    isRunning = false;
    isFinished = true;
    elapsedMs = runTime.isValid() ? runTime.elapsed() : 0;
    emit finished();
}

void BackgroundTaskHandle::setCancelled()
{
    isCancelled = true;
    emit cancelled();
}

void BackgroundTaskHandle::setAborted(const QString &reason, const QString &details)
{
    isAborted = true;
    abortReason = reason;
    abortDetails = details;
    emit aborted(reason, details);
}

void BackgroundTaskHandle::updateProgress(int newProgress, const QString &newStatusText,
                                          const QString &newPleaseWaitText)
{
    if (newProgress >= 0 && newProgress <= 100)
        progress = newProgress;
    if (!newStatusText.isEmpty())
        statusText = newStatusText;
    if (!newPleaseWaitText.isEmpty())
        pleaseWaitText = newPleaseWaitText;
    emit progressUpdate(newProgress, newStatusText, newPleaseWaitText);
}

} // namespace BackgroundTaskInternal

#include "moc_backgroundtaskhandle.cpp"
