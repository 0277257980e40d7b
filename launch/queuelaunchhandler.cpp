#include "launch/queuelaunchhandler.h"

#include "common/textexpansion.h"
#include "launch/launchcontextimpl.h"
#include "launch/mpiversion.h"
#include "launch/shutdownprocesskiller.h"
#include "launch/templatefiller.h"
#include "launch/values/launchconfig.h"
#include "protocol/exceptionbase.h"
#include "remote/sshprocess.h"

#include <QDir>
#include <QFile>
#include <QRegExp>
#include <QRegularExpression>
#include <QtDebug>

#include <climits>

namespace launch {
namespace internal {

namespace {

// The job parameters of a filled template: the implementation's job
// environment, and the current directory for an empty working directory.
LaunchParams queueJobParameters(const MPIVersion *mpi, const LaunchConfig *config, const LaunchParams &params,
                                const QStringList &backendArgs)
{
    LaunchParams job = params;
    if (mpi)
        mpi->setupEnvironment(config, job.environment, backendArgs);
    if (job.workingDirectory.isEmpty())
        job.workingDirectory = QDir::currentPath();
    return job;
}

TemplateFiller *newQueueFiller(LaunchContextImpl *context, const LaunchConfig *config, const QString &program,
                               const QString &programArgs, const LaunchParams &job, const QStringList &launcherArgs,
                               const QStringList &backendArgs)
{
    return new TemplateFiller(context, program, programArgs, job, config ? config->procsPerNode() : 0,
                              config ? config->queueTemplateVariables() : QMap<QString, QString>(),
                              config ? config->inputFile() : QString(), launcherArgs, backendArgs);
}

// Creates (or truncates) an empty file; false with a critical message.
bool createQueueMarkerFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        qCritical("%s: %s", qPrintable(path), qPrintable(file.errorString()));
        return false;
    }
    file.close();
    return true;
}

// Standard output, a line break when both are there, standard error.
QString joinedQueueOutput(const QString &output, const QString &error)
{
    return output + (!output.isEmpty() && !error.isEmpty() ? QStringLiteral("\n") : QString()) + error;
}

// One word for QProcess::splitCommand: in double quotes, a double quote
// inside written as three.
QString splitCommandWord(const QString &word)
{
    QString inner = word;
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

} // namespace

QueueLaunchHandler::QueueLaunchHandler(LaunchContextImpl *context) : SpawnLaunchHandler(context) {}

QueueLaunchHandler::~QueueLaunchHandler()
{
    cancelJob();
    m_filler.reset();
}

void QueueLaunchHandler::setContext(LaunchContextImpl *context)
{
    SpawnLaunchHandler::setContext(context);
    if (m_filler)
        m_filler->setContext(context);
}

bool QueueLaunchHandler::isUsableJobId(const QString &id)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_.\\[\\]-]+$"));
    return pattern.match(id).hasMatch();
}

// A command run here is split by QProcess::splitCommand; one run through
// the remote shell is split the same way and then read again by the far
// shell, so the word is quoted for that shell first.
QString QueueLaunchHandler::scriptArgument(const QString &path, bool remote)
{
    if (path.isEmpty())
        return QString();
    return splitCommandWord(remote ? shellQuoteEscapeDollar(path) : path);
}

bool QueueLaunchHandler::startExecution(const LaunchParams &params, const QStringList &launcherArgs,
                                        const QString &programArgs, const QStringList &extraTargetEnvironment,
                                        const QString &program, const QStringList &backendArgs)
{
    MPIVersion *mpi = mpiVersion();
    if (!mpi || !config())
        return false;
    const QString launched = mpi->launchProgram(context(), program, params.environment, extraTargetEnvironment);
    const LaunchParams job = queueJobParameters(mpi, config(), params, backendArgs);
    m_filler.reset(newQueueFiller(context(), config(), launched, programArgs, job, launcherArgs, backendArgs));
    m_holdFile = context()->restartFilePath(QStringLiteral("hold"));
    if (m_holdFile.isEmpty() || !createQueueMarkerFile(m_holdFile))
        return false;
    SshProcess *process = createLauncherProcess(QString());
    const bool remote = !process->isLocal();
    const bool submitted = mpi->queueExecution(process, context(), m_filler->submitCommand(),
                                               scriptArgument(m_filler->filledTemplatePath(), remote),
                                               job.environment);
    if (submitted)
        context()->emitQueueJobSubmitted();
    return submitted;
}

void QueueLaunchHandler::finished(int exitCode, QProcess::ExitStatus exitStatus)
{
    QProcess *process = launcherProcess();
    const QByteArray outputBytes = process ? process->readAllStandardOutput() : QByteArray();
    const QByteArray errorBytes = process ? process->readAllStandardError() : QByteArray();
    const QString output = QString::fromLocal8Bit(outputBytes);
    const QString error = QString::fromLocal8Bit(errorBytes);
    if (context()) {
        if (!outputBytes.isEmpty())
            context()->emitReceiveOutput(QStringLiteral("queue"), QStringLiteral("output"), outputBytes, output);
        if (!errorBytes.isEmpty())
            context()->emitReceiveOutput(QStringLiteral("queue"), QStringLiteral("error"), errorBytes, error);
    }
    if (exitStatus == QProcess::CrashExit || exitCode != 0) {
        if (isStopping())
            return;
        if (m_filler)
            m_filler->setKeepFilledTemplate(true);
        const QStringList commandLine = launcher() ? launcher()->commandLine() : QStringList();
        const QString text = tr("The command that exited unexpectedly was:\n\"%1\"\nThe error code was: %2\nOutput "
                                "(click Show Details to see full output):\n%3")
                                 .arg(commandLine.join(QLatin1Char(' ')))
                                 .arg(exitCode)
                                 .arg(joinedQueueOutput(output, error))
                                 .trimmed();
        reportException(new ExceptionBase(5059, text), 5803);
        return;
    }
    readJobId(output, error);
}

// The first capture of the configured expression, on standard output or
// else on standard error. An id of other characters never reaches the
// cancel command: it is an error of the session.
void QueueLaunchHandler::readJobId(const QString &output, const QString &error)
{
    const QString pattern = config() ? config()->queueJobRegExp() : QString();
    if (pattern.isEmpty()) {
        if (context())
            context()->emitQueueSetJobId(QString(QLatin1String("")));
        return;
    }
    QRegExp expression(pattern, Qt::CaseSensitive, QRegExp::RegExp);
    if (expression.indexIn(output) == -1 && expression.indexIn(error) == -1) {
        reportException(new ExceptionBase(5054, joinedQueueOutput(output, error)));
        return;
    }
    const QString id = expression.cap(1).trimmed();
    if (!isUsableJobId(id)) {
        reportException(new ExceptionBase(
            5054, tr("The job id \"%1\" read from the queue's output is not usable: a job id holds only letters, "
                     "digits and the characters _ . [ ] -")
                      .arg(id)));
        return;
    }
    if (m_filler)
        m_filler->setJobId(id);
    if (context())
        context()->emitQueueSetJobId(id);
}

void QueueLaunchHandler::cancelJob()
{
    if (m_cancelled || !m_filler)
        return;
    const QString command = m_filler->cancelCommand();
    if (command.isEmpty())
        return;
    m_cancelled = true;
    QStringList words = QProcess::splitCommand(command);
    auto *process = new QProcess;
    connect(process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), process, &QObject::deleteLater);
    bool started = false;
    if (!words.isEmpty()) {
        const QString program = words.takeFirst();
        process->start(program, words, QIODevice::ReadWrite);
        started = process->waitForStarted(30000);
    }
    if (!started) {
        // A process that never started never finishes either.
        delete process;
        reportException(new ExceptionBase(5017, tr("Couldn't execute the command \"%1\".").arg(command)));
    }
}

void QueueLaunchHandler::jobCancelled()
{
    cancelJob();
    reportException(new ExceptionBase(5018, tr("User cancelled job from submitted dialog.")));
}

void QueueLaunchHandler::preShutdown(ShutdownProcessKiller *killer)
{
    QProcess *process = launcherProcess();
    if (killer && process && process->state() != QProcess::NotRunning)
        killer->addProcessWithTree(process, INT_MAX);
}

void QueueLaunchHandler::postShutdown(ShutdownProcessKiller *killer)
{
    Q_UNUSED(killer)
    cancelJob();
}

bool QueueLaunchHandler::isQuickRestartAvailable() const
{
    const QString marker = context() ? context()->restartFilePath(QStringLiteral("supported")) : QString();
    return !marker.isEmpty() && QFile::exists(marker);
}

bool QueueLaunchHandler::canQuickRestart() const
{
    return !m_supportedMarker.isEmpty() && QFile::exists(m_supportedMarker);
}

bool QueueLaunchHandler::requestQuickRestart()
{
    m_restartFile = context() ? context()->restartFilePath(QString()) : QString();
    if (m_restartFile.isEmpty())
        return false;
    m_supportedMarker = context()->restartFilePath(QStringLiteral("supported"));
    return createQueueMarkerFile(m_restartFile);
}

bool QueueLaunchHandler::releaseHold()
{
    if (!m_holdFile.isEmpty())
        QFile::remove(m_holdFile);
    return true;
}

void QueueLaunchHandler::resetRestartFiles()
{
    if (!m_restartFile.isEmpty()) {
        QFile::remove(m_restartFile);
        cancelJob();
    }
    if (!m_holdFile.isEmpty())
        QFile::remove(m_holdFile);
    m_restartFile.clear();
    m_holdFile.clear();
    m_supportedMarker.clear();
    SpawnLaunchHandler::resetRestartFiles();
}

// --- DryRunLaunchHandler ---------------------------------------------------

bool DryRunLaunchHandler::startExecution(const LaunchParams &params, const QStringList &launcherArgs,
                                         const QString &programArgs, const QStringList &extraTargetEnvironment,
                                         const QString &program, const QStringList &backendArgs)
{
    Q_UNUSED(extraTargetEnvironment)
    const LaunchParams job = queueJobParameters(mpiVersion(), config(), params, backendArgs);
    const std::unique_ptr<TemplateFiller> filler(
        newQueueFiller(context(), config(), program, programArgs, job, launcherArgs, backendArgs));
    m_scriptText = filler->launchLine();
    QMetaObject::invokeMethod(this, qOverload<>(&DryRunLaunchHandler::finished), Qt::QueuedConnection);
    return true;
}

void DryRunLaunchHandler::finished()
{
    qDebug().noquote() << m_scriptText;
    reportException(new ExceptionBase(5016, QString()), 5803);
}

} // namespace internal
} // namespace launch

#include "moc_queuelaunchhandler.cpp"
