// Errors of the session: every one enters through internalException.
// Critical and session-ending errors are collected for two seconds and
// then judged as one batch, so that the user sees the root cause of a
// dying job and not the avalanche of errors that follows it; every other
// error is reported at once.

#include "debugger/model/vsystem2.h"

#include "debugger/model/lsystem2.h"
#include "debugger/model/slotguard.h"
#include "debugger/model/modelhooks.h"
#include "debugger/model/vmaster.h"
#include "debugger/model/vprocess.h"
#include "protocol/replies/exception.h"

#include <limits>

namespace {

// The batch's view of the string exception handler's lists; all empty
// without a handler.
struct CriticalCodes
{
    QList<int> session;
    QList<int> process;
    QList<int> ending;

    explicit CriticalCodes(const SessionExceptionHandler *handler)
    {
        if (!handler)
            return;
        session = handler->primaryCriticalCodes();
        process = handler->secondaryCriticalCodes();
        ending = handler->reportPriorityCodes();
    }
};

QString ranksText(const ProcessSet &ranks)
{
    return ranks.toString();
}

} // namespace

void VSystem2::setStringExceptionHandler(QObject *handler)
{
    m_stringExceptionHandler = handler;
    m_exceptionTexts = handler ? ModelHooks::instance()->stringExceptionHandler(handler) : nullptr;
}

void VSystem2::setProgramOutputLines(const QList<QPair<int, QString>> &first, const QList<QPair<int, QString>> &last)
{
    m_firstOutputLines = first;
    m_lastOutputLines = last;
}

QString VSystem2::programOutputText() const
{
    QStringList lines;
    for (const auto *group : {&m_firstOutputLines, &m_lastOutputLines}) {
        for (const QPair<int, QString> &line : *group) {
            if (line.first == 1 || line.first == 2)
                lines << line.second;
        }
    }
    return lines.join(QLatin1Char('\n'));
}

bool VSystem2::isCriticalBatchRunning() const
{
    return m_criticalTimer && m_criticalTimer->isActive();
}

void VSystem2::internalException(Exception *exception, VMaster *master, bool internal)
{
    if (master) {
        if (master->rank() >= 0)
            exception->addProcess(master->rank());
        else if (exception->count() < std::numeric_limits<int>::max()) // a count the reply gave may be any
            exception->setCount(exception->count() + 1);
    }
    const bool timerWasRunning = isStartupTimerRunning();
    if (internal && !shuttingDown())
        writeToLog(QString(), exception->toString());
    cancelStartupTimeout();
    if (!queueCriticalException(exception))
        emit reportException(exception);
    if (timerWasRunning && !m_criticalErrorRaised)
        m_startupTimer->start(shortStartupTimeoutMs);
}

bool VSystem2::isDebugStarterOnly() const
{
    return isDebugStarterProcess() && m_mastersByPath.size() == 1 && !m_processesCreated;
}

bool VSystem2::comesFromLauncher(const Exception *exception, bool starterOnly) const
{
    if (starterOnly)
        return true;
    VMaster *launcher = m_launcherMaster;
    if (!launcher)
        return false;
    if (exception->processes().contains(launcher->rank()))
        return true;
    if (!exception->processes().isEmpty())
        return false;
    const QString path = exception->path();
    return path == launcher->path() || launcher->path().startsWith(path + QLatin1Char('/'));
}

bool VSystem2::queueCriticalException(Exception *exception)
{
    if (shuttingDown()) {
        writeToLog(QString(), QStringLiteral("(not queuing exception - shutting down)"));
        return true;
    }
    const int code = exception->firstCode();
    SessionExceptionHandler *handler = m_exceptionTexts.get();
    if (!handler || (!handler->isReportPriorityCode(code) && !handler->isCriticalCode(code)))
        return false;
    const bool fromLauncher = comesFromLauncher(exception, isDebugStarterOnly());
    if (m_startupHandler)
        m_startupHandler->criticalException(exception, fromLauncher);
    if (fromLauncher && code == 4031) {
        VMaster *master = masterForPath(exception->path());
        const QString launcher = master && !master->executable().isEmpty() ? master->executable()
                                                                           : mpiVersionInfo().mpirunCommand();
        mpirunExited(launcher, -1);
        return true;
    }
    if (m_criticalErrorRaised) {
        writeToLog(QString(), QStringLiteral("(not queuing exception - a critical exception was already reported)"));
    } else if (VProcess::allFinishedWithoutFailure()) {
        writeToLog(QString(), QStringLiteral("(not queuing exception - all processes finished normally)"));
    } else {
        m_criticalQueue.append(std::make_shared<Exception>(*exception));
        if (!m_criticalTimer->isActive())
            m_criticalTimer->start();
        writeToLog(QString(), QStringLiteral("(exception queued)"));
    }
    return true;
}

void VSystem2::reportFatal(const std::shared_ptr<Exception> &exception, const QString &line)
{
    writeToLog(QString(), line);
    m_criticalQueue.clear();
    m_criticalErrorRaised = true;
    emit reportException(exception.get());
}

void VSystem2::reportCriticalExceptions()
{
    // Far calls may raise errors; none may escape into the event loop.
    runGuarded("VSystem2::reportCriticalExceptions", [&] {
        writeToLog(QString(), QStringLiteral("(reportCriticalExceptions)"));
        if (shuttingDown()) {
            writeToLog(QString(), QStringLiteral("(not reporting queued exceptions - shutting down)"));
            m_criticalQueue.clear();
            return;
        }
        if (m_launchSystem && m_launchSystem->wasBackendOutOfMemory().valueOr(false)) {
            writeToLog(QString(), QStringLiteral("backend was out of memory"));
            m_criticalQueue.clear();
            Exception outOfMemory(5100, QStringLiteral("backend was out of memory"));
            internalException(&outOfMemory, nullptr, true);
            return;
        }
        if (m_criticalErrorRaised) {
            writeToLog(QString(),
                       QStringLiteral("(not reporting queued exceptions - a critical exception was already reported)"));
        } else if (!m_profilingActive && VProcess::someExited()) {
            writeToLog(QString(), QStringLiteral("(not reporting queued exceptions - ranks %1 finished without error)")
                                      .arg(ranksText(VProcess::exitedProcesses())));
        } else if (reportCriticalByCodes(isDebugStarterOnly())) {
            return;
        } else {
            reportPerProcess();
            return;
        }
        endProcessesWithoutReport();
    });
}

// Steps that end the batch with one fatal report (or the silenced end);
// false when none applies.
bool VSystem2::reportCriticalByCodes(bool starterOnly)
{
    const QSet<int> silenced = mpiVersionInfo().ignoredExceptionCodes();
    for (const std::shared_ptr<Exception> &queued : qAsConst(m_criticalQueue)) {
        if (silenced.contains(queued->firstCode())) {
            writeToLog(QString(), QStringLiteral("(not reporting exception %1 - silenced)").arg(queued->firstCode()));
            m_criticalQueue.clear();
            criticalError(VProcess::allProcesses());
            return true;
        }
    }
    const CriticalCodes codes(m_exceptionTexts.get());
    for (int code : codes.session) {
        for (const std::shared_ptr<Exception> &queued : qAsConst(m_criticalQueue)) {
            if (queued->firstCode() != code)
                continue;
            const std::shared_ptr<Exception> keep = queued;
            reportFatal(keep, keep->processes().isEmpty()
                                  ? QStringLiteral("(reporting exception %1)").arg(code)
                                  : QStringLiteral("(reporting exception %1 from %2)")
                                        .arg(code)
                                        .arg(ranksText(keep->processes())));
            return true;
        }
    }
    for (int code : codes.process) {
        for (const std::shared_ptr<Exception> &queued : qAsConst(m_criticalQueue)) {
            if (queued->firstCode() != code || !comesFromLauncher(queued.get(), starterOnly))
                continue;
            const std::shared_ptr<Exception> keep = queued;
            if (code == 16019)
                keep->setCodePath(QStringLiteral("16020"));
            reportFatal(keep, QStringLiteral("(reporting exception %1)").arg(code));
            return true;
        }
    }
    for (int code : codes.ending) {
        for (const std::shared_ptr<Exception> &queued : qAsConst(m_criticalQueue)) {
            if (queued->firstCode() != code)
                continue;
            const std::shared_ptr<Exception> keep = queued;
            if (code == 5016)
                keep->setRunOutput(programOutputText());
            reportFatal(keep, QStringLiteral("(reporting exception %1)").arg(code));
            return true;
        }
    }
    return false;
}

// What remains are per-process errors: each is shown for the processes
// that no earlier one of the batch has named.
void VSystem2::reportPerProcess()
{
    const CriticalCodes codes(m_exceptionTexts.get());
    ProcessSet reported;
    QList<std::shared_ptr<Exception>> withoutProcesses;
    for (int code : codes.process) {
        for (auto it = m_criticalQueue.begin(); it != m_criticalQueue.end();) {
            if ((*it)->firstCode() != code) {
                ++it;
                continue;
            }
            const std::shared_ptr<Exception> error = *it;
            it = m_criticalQueue.erase(it);
            if (error->processes().isEmpty()) {
                withoutProcesses.prepend(error);
                continue;
            }
            const ProcessSet fresh =
                error->processes().subtracted(VProcess::exitedProcesses()).subtracted(reported);
            if (fresh.isEmpty())
                continue;
            reported.unite(fresh);
            error->setProcesses(fresh);
            writeToLog(QString(), QStringLiteral("(reporting exception %1 from %2)").arg(code).arg(ranksText(fresh)));
            emit reportException(error.get());
        }
    }
    for (const std::shared_ptr<Exception> &error : qAsConst(withoutProcesses)) {
        writeToLog(QString(), QStringLiteral("(reporting exception %1)").arg(error->firstCode()));
        emit reportException(error.get());
    }
    m_criticalQueue.clear();
}

// A batch that is not shown still ends the processes it concerns.
void VSystem2::endProcessesWithoutReport()
{
    SessionExceptionHandler *handler = m_exceptionTexts.get();
    ProcessSet ranks;
    for (const std::shared_ptr<Exception> &queued : qAsConst(m_criticalQueue)) {
        const int code = queued->firstCode();
        if (code == 16019) {
            ranks = VProcess::allProcesses();
            cancelOutstandingCommands(ranks);
            break;
        }
        if (!handler || !handler->isCriticalCode(code)) {
            ranks = VProcess::allProcesses();
            break;
        }
        ranks.unite(queued->processes());
    }
    m_criticalQueue.clear();
    criticalError(ranks);
}

void VSystem2::criticalError(ProcessRankSet ranks)
{
    m_criticalErrorRaised = true;
    cancelStartupTimeout();
    emit criticalErrorReported(ranks);
    ProcessSet ended = ranks;
    ended.remove(std::numeric_limits<int>::min(), 0);
    VProcess::markFinished(ended);
    emit processCriticalExceptionEncountered();
    if (!ended.isEmpty())
        emit finishedDueToCriticalError(ended);
}

void VSystem2::saveForLogging(Exception *exception)
{
    SessionExceptionHandler *handler = m_exceptionTexts.get();
    if (!handler)
        return;
    handler->handleException(exception);
    if (handler->message().isEmpty())
        return;
    QString text;
    const QString ranks = handler->processes().toString();
    if (!ranks.isEmpty())
        text += tr("Ranks: %1\n").arg(ranks);
    text += tr("Severity: %1\n").arg(handler->typeText());
    text += tr("Message: %1\n").arg(handler->message());
    if (!handler->details().isEmpty())
        text += tr("\nDetails: %1\n").arg(handler->details());
    m_lastExceptionText = text;
}
