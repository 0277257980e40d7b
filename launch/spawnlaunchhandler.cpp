/*
 * Starts a job through one launcher process and reports when that process ends by itself. The base
 * handler owns the process; the subclasses differ in who builds the command: the MPI
 * implementation, the express handler, or the root backend with its wrappers. The launcher's end
 * arrives in finished(), which turns it into a report unless a stop was requested first. The
 * stopping flag is never cleared here, so a handler once told to stop reports no later launcher's
 * end either.
 */
#include "launch/spawnlaunchhandler.h"

#include "common/argumentsplit.h"
#include "common/envswitches.h"
#include "launch/launchcontextimpl.h"
#include "launch/mpiversion.h"
#include "launch/shutdownprocesskiller.h"
#include "launch/values/launchconfig.h"
#include "protocol/exceptionbase.h"
#include "remote/sshprocess.h"

#include <QHostInfo>

#include <climits>

namespace launch {
namespace internal {

// --- SpawnLaunchHandler ----------------------------------------------------

SpawnLaunchHandler::~SpawnLaunchHandler()
{
    dropLauncherProcess();
}

// A process that is still running is killed by its own destructor; its end
// must not reach this half-destroyed handler.
void SpawnLaunchHandler::dropLauncherProcess()
{
    if (!m_process)
        return;
    disconnect(m_process, nullptr, this, nullptr);
    delete m_process;
    m_process = nullptr;
}

SshProcess *SpawnLaunchHandler::createLauncherProcess(const QString &host)
{
    adoptLauncherProcess(new SshProcess(host, "mpirun_process"));
    return m_process;
}

// The handler becomes the QObject parent. Handing in the current process again does nothing, so it
// is neither deleted while in use nor connected twice; null just drops the current one.
void SpawnLaunchHandler::adoptLauncherProcess(SshProcess *process)
{
    if (process == m_process)
        return;
    dropLauncherProcess();
    m_process = process;
    if (!process)
        return;
    process->setParent(this);
    qRegisterMetaType<QProcess::ExitStatus>("QProcess::ExitStatus");
    connect(process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            &SpawnLaunchHandler::finished);
}

QProcess *SpawnLaunchHandler::launcherProcess() const
{
    return m_process;
}

// The text holds the exit code, the way of ending and the command line: code 1 after a normal end
// of mpirun -n 4 gives 1;normal;mpirun -n 4. A crash counts as a failure whatever the code, so a
// crash with code 0 still goes out as 5803.
void SpawnLaunchHandler::finished(int exitCode, QProcess::ExitStatus exitStatus)
{
    if (m_stopping)
        return;
    const QStringList commandLine = m_process ? m_process->commandLine() : QStringList();
    const QString text = QString::number(exitCode)
        + (exitStatus == QProcess::NormalExit ? QStringLiteral(";normal;") : QStringLiteral(";crash;"))
        + commandLine.join(QLatin1Char(' '));
    const bool failed = exitStatus == QProcess::CrashExit || exitCode != 0;
    reportException(new ExceptionBase(5016, text), failed ? 5803 : 5802);
}

void SpawnLaunchHandler::kill()
{
    if (!m_process)
        return;
    // Set before stop(), so that an end signalled while stopping is already ignored by finished().
    m_stopping = true;
    m_process->stop();
}

void SpawnLaunchHandler::preShutdown(ShutdownProcessKiller *killer)
{
    if (!m_process)
        return;
    m_stopping = true;
    // A process that has already ended is not handed to the killer. The value 0 goes with
    // launchers terminated at once, INT_MAX with the debugged launcher, which is left to end by
    // itself.
    if (killer && m_process->state() != QProcess::NotRunning)
        killer->addProcessWithTree(m_process, terminatesLauncherOnShutdown() ? 0 : INT_MAX);
}

void SpawnLaunchHandler::postShutdown(ShutdownProcessKiller *killer)
{
    if (mpiVersion())
        mpiVersion()->postShutdown(killer);
}

// --- MpiRunLaunchHandler ---------------------------------------------------

bool MpiRunLaunchHandler::startExecution(const LaunchParams &params, const QStringList &launcherArgs,
                                         const QString &programArgs, const QStringList &extraTargetEnvironment,
                                         const QString &program, const QStringList &backendArgs)
{
    // Made before the check for an implementation, so an earlier launcher is gone even when this
    // returns false.
    SshProcess *process = createLauncherProcess(QString());
    if (!mpiVersion())
        return false;
    return mpiVersion()->startExecution(process, context(), params, launcherArgs, splitArguments(programArgs),
                                        extraTargetEnvironment, program, backendArgs);
}

// --- ExpressMpiRunLaunchHandler --------------------------------------------

QString ExpressMpiRunLaunchHandler::quotedCommandText(const QString &launcher, const QStringList &arguments)
{
    return QLatin1Char('\'') + launcher + QStringLiteral("' '") + arguments.join(QStringLiteral("' '"))
        + QLatin1Char('\'');
}

bool ExpressMpiRunLaunchHandler::startExecution(const LaunchParams &params, const QStringList &launcherArgs,
                                                const QString &programArgs,
                                                const QStringList &extraTargetEnvironment, const QString &program,
                                                const QStringList &backendArgs)
{
    const LaunchConfig *configuration = config();
    MPIVersion *mpi = mpiVersion();
    // Checked before a process is made, so a refused start leaves an earlier launcher as it was.
    if (!configuration || !mpi)
        return false;
    SshProcess *process = createLauncherProcess(QString());
    const QString launcher = mpi->mpirunCommand(configuration);
    QStringList environment = params.environment;
    mpi->setupEnvironment(configuration, environment, backendArgs);
    QStringList arguments = mpi->debuggedLauncherArguments(configuration, launcherArgs, backendArgs);
    // Has to follow debuggedLauncherArguments(), whose result replaces the whole argument list.
    if (mpi->supportsPreload(configuration))
        mpi->setupPreload(configuration, arguments);
    logLaunchEnvironment(environment);
    if (context())
        context()->emitLogMsg(timedLogHeader("ExpressMpiRunLaunchHandler.startExecution time="),
                              quotedCommandText(launcher, arguments));
    process->setProcessEnvironment(toProcessEnvironment(environment));
    process->setProcessGroup(0);
    process->start(launcher, arguments, QIODevice::ReadWrite);
    // Blocks for up to 30 seconds; the implementation is told of the launcher only when it really
    // started.
    const bool started = process->waitForStarted(30000);
    if (started)
        mpi->launcherStarted(context());
    return started;
}

// --- DebugMpiRunLaunchHandler ----------------------------------------------

namespace {

// Each wrapper puts its words in front of the current command and becomes
// the program.
void wrapRootBackend(const QString &tool, const QStringList &words, QString &program, QStringList &arguments)
{
    // Reads the old program, so the program may be replaced only after this. With program P,
    // argument --kyrroot and the words -T and -ff, strace gets the arguments -T -ff P --kyrroot.
    arguments = words + QStringList(program) + arguments;
    program = tool;
}

} // namespace

// The wrappers are applied from the inside out: strace next to the backend, then callgrind, then
// memcheck outermost. With strace and memcheck both on, the command is valgrind with its memcheck
// options, strace with its options, then the backend and --kyrroot.
void DebugMpiRunLaunchHandler::rootBackendCommand(bool useFindArch, const QStringList &backendArgs, QString &program,
                                                  QStringList &arguments)
{
    const bool strace = envSwitchEnabled("ROOT_DEBUGGER_STRACE");
    const bool profile = envSwitchEnabled("ROOT_DEBUGGER_PROFILE");
    const bool memcheck = envSwitchEnabled("ROOT_DEBUGGER_MEMCHECK");
    const bool children = envSwitchEnabled("ROOT_DEBUGGER_TRACE_CHILDREN");
    const QString backend = QStringLiteral("corveth-backend");
    const QString host = QHostInfo::localHostName();
    const QStringList childWords = children
        ? QStringList({ QStringLiteral("--trace-children-skip=*gdb*"), QStringLiteral("--trace-children=yes") })
        : QStringList();
    program = LaunchContextImpl::programPath(QString(), true);
    arguments = QStringList(QStringLiteral("--kyrroot")) + backendArgs;
    // The architecture finder runs the backend, inside the wrappers: were it
    // put in front of them, it would be handed the wrappers' options as the
    // backend's arguments.
    if (useFindArch) {
        program = LaunchContextImpl::programPath(QStringLiteral("findarch"), true);
        arguments.prepend(QStringLiteral("libexec/corveth-backend"));
    }
    if (strace) {
        QStringList words({ QStringLiteral("-T"), QStringLiteral("-ff") });
        if (children)
            words << QStringLiteral("-f");
        // With -ff strace adds the process id to this name, so on host node1 each traced process
        // writes its own file starting with corveth-backend.strace-root-node1.
        words << QStringLiteral("-o") << QStringLiteral("%0.strace-root-%1").arg(backend, host);
        wrapRootBackend(QStringLiteral("strace"), words, program, arguments);
    }
    // The %p is no numbered marker, so arg() leaves it in the name and valgrind puts the process
    // id there.
    if (profile)
        wrapRootBackend(QStringLiteral("valgrind"),
                        QStringList(QStringLiteral("--tool=callgrind")) + childWords
                            + QStringList(QStringLiteral("--callgrind-out-file=")
                                          + QStringLiteral("%0.callgrind-%1-%p").arg(backend, host)),
                        program, arguments);
    if (memcheck)
        wrapRootBackend(QStringLiteral("valgrind"),
                        QStringList(QStringLiteral("--tool=memcheck")) + childWords
                            + QStringList(QStringLiteral("--log-file=")
                                          + QStringLiteral("%0.memcheck-%1-%p").arg(backend, host)),
                        program, arguments);
}

// Of the launch's parameters, only the environment and the backend arguments are used. Unlike the
// other two handlers, this one also starts without an MPI implementation, then with the
// environment as it was passed in.
bool DebugMpiRunLaunchHandler::startExecution(const LaunchParams &params, const QStringList &launcherArgs,
                                              const QString &programArgs, const QStringList &extraTargetEnvironment,
                                              const QString &program, const QStringList &backendArgs)
{
    SshProcess *process = createLauncherProcess(QString());
    const LaunchConfig *configuration = config();
    QStringList environment = params.environment;
    if (mpiVersion())
        mpiVersion()->setupEnvironment(configuration, environment, backendArgs);
    logLaunchEnvironment(environment);
    // Logs the plain backend command; the finder, the wrappers and --kyrroot are added further
    // down.
    if (context())
        context()->emitLogMsg(timedLogHeader("DebugMpiRunLaunchHandler.startExecution time="),
                              LaunchContextImpl::programPath(QString(), true) + QLatin1Char(' ')
                                  + backendArgs.join(QLatin1Char(' ')));
    process->setProcessEnvironment(toProcessEnvironment(environment));
    QString command;
    QStringList arguments;
    rootBackendCommand(configuration && configuration->useFindArch(), backendArgs, command, arguments);
    process->setProcessGroup(0);
    process->start(command, arguments, QIODevice::ReadWrite);
    return process->waitForStarted(30000);
}

} // namespace internal
} // namespace launch

#include "moc_spawnlaunchhandler.cpp"
