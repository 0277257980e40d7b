#include "debugger/gui/messagequeues/kyrmessagequeuesystem.h"

#include "common/envswitches.h"
#include "common/texthelpers.h"
#include "common/timinglog.h"
#include "config/morvanetool.h"
#include "debugger/gui/control/pausequery.h"
#include "debugger/gui/messagequeues/kyrmessagequeuesystemaction.h"
#include "debugger/gui/messagequeues/messagequeuedialog.h"
#include "debugger/model/vprocess.h"
#include "debugger/model/vsystem2.h"
#include "gui/mainwindow.h"
#include "gui/messageboxes.h"
#include "libs/util/pathstring.h"
#include "portal/mpiversioninfo.h"
#include "protocol/replies/messagesresponse.h"

#include <QFile>
#include <QSet>
#include <QTimer>

namespace {

const char messageQueueTimingEvent[] = "message_queue";

// CRAY_LD_LIBRARY_PATH split at ':', empty pieces kept; none when unset.
QStringList queueCrayLibraryDirectories()
{
    if (!qEnvironmentVariableIsSet("CRAY_LD_LIBRARY_PATH"))
        return {};
    const QByteArray value = qgetenv("CRAY_LD_LIBRARY_PATH");
    QStringList directories;
    for (const QByteArray &piece : value.split(':'))
        directories << QFile::decodeName(piece);
    return directories;
}

} // namespace

KyrMessageQueueSystem::KyrMessageQueueSystem() = default;

KyrMessageQueueSystem::~KyrMessageQueueSystem() = default;

void KyrMessageQueueSystem::addView(MessageQueueDialog *view)
{
    m_views.append(view);
    connect(this, &KyrMessageQueueSystem::clearViews, view, &MessageQueueDialog::clear);
    connect(this, &KyrMessageQueueSystem::updateViews, view,
            static_cast<void (MessageQueueDialog::*)(const QStringList &, const QMap<QString, ProcessRankSet> &,
                                                     const MessageList &)>(&MessageQueueDialog::updateView));
    connect(this, &KyrMessageQueueSystem::finishedUpdate, view, &MessageQueueDialog::finishedUpdate);
    connect(view, &MessageQueueDialog::updateMessageQueues, this, &KyrMessageQueueSystem::update);
    connect(view, &MessageQueueDialog::cancelMessageQueueRequest, this, &KyrMessageQueueSystem::cancelUpdate);
}

QWidget *KyrMessageQueueSystem::dialogParent() const
{
    for (const QPointer<MessageQueueDialog> &view : m_views) {
        if (view)
            return view;
    }
    return MainWindow::instance();
}

void KyrMessageQueueSystem::update(const ProcessRankSet &ranks)
{
    TimingLog::instance()->start(QLatin1String(messageQueueTimingEvent));
    cancelUpdate();
    {
        PauseQuery query(dialogParent());
        query.pauseAll(false);
    }
    clear();
    requestMessages(ranks);
}

void KyrMessageQueueSystem::cancelUpdate()
{
    ActorBase::cancel();
}

void KyrMessageQueueSystem::clear()
{
    m_failed = false;
    m_failureReported = false;
    m_messages.clear();
    m_communicators.clear();
    m_commRanks.clear();
    emit clearViews();
}

QStringList KyrMessageQueueSystem::buildSearchPath(const QString &switchValue, const QString &sessionName,
                                                   const QStringList &libraries, const QStringList &directories)
{
    QStringList path;
    QSet<QString> seen;
    const auto addOnce = [&path, &seen](const QString &entry) {
        if (!seen.contains(entry)) {
            seen.insert(entry);
            path.append(entry);
        }
    };
    if (!switchValue.isNull())
        addOnce(switchValue);
    if (!sessionName.isEmpty())
        addOnce(sessionName);
    for (const QString &library : libraries)
        addOnce(library);

    // Each base name once, by its file name, under each directory.
    QStringList baseNames;
    QSet<QString> seenBaseNames;
    for (const QString &entry : QStringList(path)) {
        const QString name = PathString::fileNameOf(entry);
        if (!seenBaseNames.contains(name)) {
            seenBaseNames.insert(name);
            baseNames.append(name);
        }
    }
    QSet<QString> seenDirectories;
    for (QString directory : directories) {
        if (!directory.endsWith(QLatin1Char('/')))
            directory += QLatin1Char('/');
        if (seenDirectories.contains(directory))
            continue;
        seenDirectories.insert(directory);
        const PathString base(directory);
        for (const QString &name : baseNames)
            addOnce(base.filePath(name));
    }
    return path;
}

void KyrMessageQueueSystem::requestMessages(const ProcessRankSet &ranks)
{
    m_searchPath.clear();
    const QByteArray switchName = envSwitchName("QUEUE_DLL");
    const QString switchValue = envIsSet(switchName) ? envPath(switchName) : QString();

    VSystem2 *system = VSystem2::instance();
    const MPIVersionInfo mpi = system ? system->mpiVersionInfo() : MPIVersionInfo();
    if (!mpi.isValid()) {
        m_searchPath = buildSearchPath(switchValue, m_dllName, {}, {});
        endWithoutRequest();
        return;
    }
    QStringList directories = queueCrayLibraryDirectories();
    directories << mpi.messageQueueLibraryDirectory();
    m_searchPath = buildSearchPath(switchValue, m_dllName, mpi.messageQueueLibraries(), directories);

    auto *action = new KyrMessageQueueSystemAction(this);
    VProcess::getMessages(ranks, m_searchPath, action);
}

void KyrMessageQueueSystem::endWithoutRequest()
{
    TimingLog::instance()->finish(QLatin1String(messageQueueTimingEvent));
    showWarningBox(dialogParent(), tr("Message Queue Debugging Library"),
                   tr("No message queue request was sent: the session has no valid description of its MPI "
                      "implementation."));
    // Queued, so a window that asked for the gathering has shown its notice
    // first; dropped when another gathering has started meanwhile.
    QTimer::singleShot(0, this, [this] {
        if (!hasRunningActions(false))
            emit finishedUpdate();
    });
}

void KyrMessageQueueSystem::handleMessages(MessagesResponse *response, bool complete)
{
    if (m_failed || !response->libraryLoaded()) {
        m_failed = true;
        reportLibraryFailure();
        // Closed all the same, so the next gathering does not find it open.
        if (complete)
            TimingLog::instance()->finish(QLatin1String(messageQueueTimingEvent));
        return;
    }
    const QMap<QString, ProcessSet> &ranks = response->communicatorRanks();
    for (const QString &name : response->communicatorNames()) {
        if (m_commRanks.contains(name))
            continue;
        m_communicators.append(name);
        m_commRanks.insert(name, ranks.value(name));
    }
    const QVector<QueuedMessage> &messages = response->messages();
    for (const QueuedMessage &message : messages)
        m_messages.append(message);
    if (complete) {
        emit updateViews(m_communicators, m_commRanks, m_messages);
        TimingLog::instance()->finish(QLatin1String(messageQueueTimingEvent), true);
    }
}

void KyrMessageQueueSystem::reportLibraryFailure()
{
    // Every failing reply of a gathering says the same: one warning.
    if (m_failureReported)
        return;
    m_failureReported = true;
    QString text;
    if (m_searchPath.isEmpty()) {
        text = tr("%1 could not find a message queue debugging library to load on the remote machine. Please "
                  "check message queue debugging is supported by your MPI implementation.")
                   .arg(MorvaneTool::currentProductName());
    } else {
        text = tr("The message queue debugging library %0 failed to load on the remote machine. Please check "
                  "message queue debugging is supported by your MPI implementation and the library is "
                  "installed.")
                   .arg(m_searchPath.first());
    }
    // The library's name comes from the MPI description or the environment:
    // the box shows it as written, never as markup.
    showWarningBox(dialogParent(), tr("Message Queue Debugging Library"), htmlParagraph(text));
}

void KyrMessageQueueSystem::busyChanged(bool busy)
{
    if (!busy)
        emit finishedUpdate();
}
