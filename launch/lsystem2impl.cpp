#include "launch/lsystem2impl.h"

#include "common/envswitches.h"
#include "common/environmentlist.h"
#include "common/textexpansion.h"
#include "launch/addressreceiver.h"
#include "launch/debuggerstarter.h"
#include "launch/launchcontextimpl.h"
#include "launch/launchhandler.h"
#include "launch/mpiversion.h"
#include "launch/sessioncookie.h"
#include "launch/sessiondetails.h"
#include "launch/shutdownprocesskiller.h"
#include "launch/streambridges.h"
#include "launch/values/launchconfig.h"
#include "libs/util/qprocessgroupprocess.h"
#include "portal/localportal.h"
#include "protocol/exceptionbase.h"
#include "protocol/stream/processxmlstream.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>

namespace launch {
namespace internal {

LSystem2Impl::LSystem2Impl()
{
    qRegisterMetaType<QProcess::ExitStatus>("QProcess::ExitStatus");
    qRegisterMetaType<ShutdownStep::Enum>("ShutdownStep::Enum");
}

// The bridges and the starter watch processes that the children of this
// object own; they go first.
LSystem2Impl::~LSystem2Impl()
{
    m_outputBridge.reset();
    m_inputBridge.reset();
    m_debuggerStarter.reset();
}

// Out of line: the header knows the killer only by name.
ShutdownProcessKiller *LSystem2Impl::shutdownKillerObject() const
{
    return m_shutdownKiller;
}

// --- Helpers of the other launch parts -------------------------------------

bool LSystem2Impl::hasSharedDirectory() const
{
    return pureConfig() && !pureConfig()->sharedDirectory().isEmpty();
}

bool LSystem2Impl::waitForTopologyFile() const
{
    if (!context() || !mpiVersion())
        return false;
    return (context()->debugStarterProcess() || context()->hasExperimentalProctableSupport())
        && !mpiVersion()->isCrayMpt() && hasSharedDirectory();
}

bool LSystem2Impl::needsSpecialFirstInit() const
{
    return mpiVersion() && launchHandler() && mpiVersion()->needsSpecialFirstInit()
        && launchHandler()->spawnsProcess();
}

bool LSystem2Impl::finishMpi() const
{
    if (envIsEnabled(envSwitchName("NO_FINISH_MPI")))
        return false;
    return launchHandler() && launchHandler()->finishesMpi();
}

QString LSystem2Impl::startupMethod() const
{
    const QString method = launchHandler() ? launchHandler()->startupOverride() : QString();
    if (!method.isNull())
        return method;
    return mpiVersion() ? mpiVersion()->startupMethod(config()) : QString();
}

void LSystem2Impl::removeTopologyFile()
{
    if (context() && !context()->topologyFileName().isNull())
        QFile::remove(context()->topologyFileName());
}

QString LSystem2Impl::sessionCookie() const
{
    return sessionDirectories() ? sessionDirectories()->cookie() : QString();
}

// --- Slots -----------------------------------------------------------------

void LSystem2Impl::init(int launchContextId)
{
    QObject *object = objectLookup() ? objectLookup()->object(launchContextId) : nullptr;
    setContext(qobject_cast<LaunchContextImpl *>(object));
    if (context())
        connect(context(), &LaunchContextImpl::logMsg, this, &LSystem2Impl::writeToLog, Qt::DirectConnection);
}

bool LSystem2Impl::isQuickRestartSupported()
{
    return launchHandler() && launchHandler()->isQuickRestartSupported();
}

bool LSystem2Impl::isQuickRestartAvailable()
{
    return launchHandler() && launchHandler()->isQuickRestartAvailable();
}

QString LSystem2Impl::outOfMemoryMarker() const
{
    QString directory = context() ? expandLocalPath(context()->getConfig().sharedDirectory()) : QString();
    if (directory.isEmpty())
        directory = QDir::homePath();
    return QDir(directory).filePath(QStringLiteral(".morvane/out_of_memory"));
}

void LSystem2Impl::initLaunchHandler()
{
    if (!context() || !mpiVersion())
        return;
    QFile::remove(outOfMemoryMarker());
    LaunchHandlerFactory *factory = mpiVersion()->launchHandlerFactory();
    context()->setLaunchHandler(factory ? factory->create(context()) : nullptr);
    if (launchHandler())
        connect(context(), &LaunchContextImpl::queueJobCancelled, launchHandler(), &LaunchHandler::jobCancelled);
}

bool LSystem2Impl::isStartupLaunchHandler()
{
    return launchHandler() && launchHandler()->isStartupLaunchHandler();
}

bool LSystem2Impl::isImmediateLaunch()
{
    return launchHandler() && launchHandler()->isImmediateLaunch();
}

bool LSystem2Impl::isBulkLaunch()
{
    return launchHandler() && launchHandler()->isBulkLaunch();
}

bool LSystem2Impl::isProcTableNeeded()
{
    return launchHandler() && launchHandler()->isProcTableNeeded();
}

bool LSystem2Impl::startQuickRestart()
{
    return false;
}

bool LSystem2Impl::needsBackendTarball()
{
    return pureConfig() && pureConfig()->copyFiles() && launchHandler() && launchHandler()->needsBackendTarball();
}

QString LSystem2Impl::getUdaPluginLibrary()
{
    if (!m_udaDetected)
        throw new ExceptionBase(5099, QStringLiteral("UDA plugin library required before UPC detection is done"));
    return m_udaPluginLibrary;
}

void LSystem2Impl::detectUdaPluginLibrary(QString target)
{
    Q_UNUSED(target)
    m_udaDetected = true;
}

SystemInfo::TargetArchitecture LSystem2Impl::getTargetArchitecture()
{
    return m_targetArchitecture;
}

QString LSystem2Impl::getDebuggerName()
{
    return m_debuggerName;
}

void LSystem2Impl::setDebuggerName(QString debuggerName)
{
    m_debuggerName = debuggerName;
}

bool LSystem2Impl::initFileNames()
{
    if (!context())
        return false;
    QString tarball;
    if (needsBackendTarball()) {
        QTemporaryFile file(QDir(QDir::tempPath()).filePath(QStringLiteral("morvaneXXXXXX.tar")));
        file.setAutoRemove(false);
        if (!file.open()) {
            reportException(new ExceptionBase(5064, tr("Failed to create a temporary file.")));
            return false;
        }
        tarball = file.fileName();
        file.close();
    }
    context()->setTarballFileName(tarball);
    context()->initFileNames();
    return true;
}

bool LSystem2Impl::debugStarterProcess()
{
    return context() && context()->debugStarterProcess();
}

bool LSystem2Impl::hasExperimentalProctableSupport()
{
    return context() && context()->hasExperimentalProctableSupport();
}

int LSystem2Impl::getSession()
{
    return sessionDirectories() ? sessionDirectories()->session() : -1;
}

QString LSystem2Impl::getSessionFileName()
{
    return sessionDirectories() ? sessionDirectories()->sessionFile() : QString();
}

uint LSystem2Impl::getUserPort()
{
    return sessionDirectories() ? sessionDirectories()->port() : 0;
}

QString LSystem2Impl::getUserConnectionDetails()
{
    if (!sessionDirectories())
        return QString();
    return QStringLiteral("(%1:%2)").arg(sessionDirectories()->firstHost()).arg(sessionDirectories()->port());
}

void LSystem2Impl::writeTopologyFile(AttachList attachList)
{
    if (context())
        context()->writeTopologyFile(attachList);
}

QString LSystem2Impl::getHostName()
{
    return context() ? context()->getHostName() : QString();
}

bool LSystem2Impl::hasTreeServerStream()
{
    return !m_treeServerStream.isNull();
}

AttachList LSystem2Impl::resolveHostNames(AttachList attachList)
{
    return resolveAttachListAddresses(attachList);
}

bool LSystem2Impl::needToResolveHostNames()
{
    return context() && context()->needToResolveHostNames();
}

bool LSystem2Impl::letVSystemBroadcastInit()
{
    return launchHandler() && launchHandler()->letVSystemBroadcastInit();
}

void LSystem2Impl::startDebuggerStarter(AttachList attachList, QSet<QString> hostsWithDebuggers)
{
    if (!launchHandler())
        return;
    m_debuggerStarter.reset(
        launchHandler()->createDebuggerStarter(attachList, hostsWithDebuggers, getKyrDebuggerArguments()));
    if (m_debuggerStarter)
        m_debuggerStarter->start();
}

bool LSystem2Impl::isDebuggerStarterNull()
{
    return !m_debuggerStarter;
}

bool LSystem2Impl::hasMpiRunProcess()
{
    return launchHandler() && launchHandler()->launcherProcess();
}

// --- Message relay ---------------------------------------------------------

void LSystem2Impl::sendMessage(QString message)
{
    if (m_treeServerStream)
        m_treeServerStream->sendMessage(message, true);
}

void LSystem2Impl::quiesce()
{
    if (m_treeServerStream)
        m_treeServerStream->setQuiesced(true);
}

void LSystem2Impl::replenishQuota()
{
    if (m_treeServerStream)
        m_treeServerStream->replenishQuota();
}

void LSystem2Impl::writeToLog(QString header, QString message)
{
    if (!m_treeServerStream)
        return;
    // Command lines and messages written here may carry the session's
    // cookie; the log shows it as "****".
    const QString text = maskSessionCookie(message, sessionCookie());
    if (header.isNull())
        m_treeServerStream->logMessage(text);
    else
        m_treeServerStream->logElement(header, text);
}

// --- Backend daemon arguments and environment ------------------------------

QStringList LSystem2Impl::getKyrDebuggerArguments()
{
    QStringList arguments;
    const SessionDetails *session = sessionDirectories();
    if (!session)
        return arguments;
    arguments << QStringLiteral("--kyrhost") << session->hosts().join(QLatin1Char(','));
    arguments << QStringLiteral("--kyrport") << QString::number(session->port());
    if (session->session() != -1)
        arguments << QStringLiteral("--kyrsession") << QString::number(session->session());
    arguments << QStringLiteral("--kyrsessionfile") << session->sessionFile();
    if (!sessionCookiesInUse(config()))
        arguments << QStringLiteral("--kyrnosessioncookie");
    else if (!hasSharedDirectory() && !session->cookieFile().isEmpty() && QFile::exists(session->cookieFile()))
        // The cookie itself never stands on a command line: the daemon reads
        // it from the environment or from this file, which only the user can
        // read.
        arguments << QStringLiteral("--kyrsessioncookiefile") << session->cookieFile();
    if (hasSharedDirectory())
        arguments << QStringLiteral("--kyrshareddirectory") << config()->sharedDirectory();
    if (needsBackendTarball())
        arguments << QStringLiteral("--kyrtarball") << (context() ? context()->getTarballFileName() : QString());
    if (mpiVersion() && mpiVersion()->ensuresOneBackendPerHost())
        arguments << QStringLiteral("--kyrensureoneperhost");
    if (waitForTopologyFile())
        arguments << QStringLiteral("--kyrwaitfortopologyfile");
    return arguments;
}

QStringList LSystem2Impl::getKyrDebuggerEnvironment()
{
    QStringList environment;
    const SessionDetails *session = sessionDirectories();
    if (!session)
        return environment;
    const QString prefix = QStringLiteral("MORVANE_");
    const QString switches = getKyrDebuggerArguments().join(QLatin1Char(' '));
    environment << prefix + QStringLiteral("HOST=") + session->hosts().join(QLatin1Char(','));
    environment << prefix + QStringLiteral("PORT=") + QString::number(session->port());
    if (session->session() != -1)
        environment << prefix + QStringLiteral("SESSION=") + QString::number(session->session());
    environment << prefix + QStringLiteral("SESSION_FILE=") + session->sessionFile();
    environment << prefix + QStringLiteral("SESSION_COOKIE=") + session->cookie();
    if (needsBackendTarball())
        environment << prefix + QStringLiteral("TARBALL=")
                + (context() ? context()->getTarballFileName() : QString());
    environment << prefix + QStringLiteral("DEBUGGER_ARGUMENTS=") + switches;
    environment << prefix + QStringLiteral("DEBUGGER_OPTIONS=") + switches;
    if (mpiVersion() && mpiVersion()->hasExperimentalProcTableSupport()) {
        environment << prefix + QStringLiteral("STARTUP_BACKEND_COMMAND=")
                + QStringList({ LaunchContextImpl::programPath(QString(), false), switches, QStringLiteral("&") })
                      .join(QLatin1Char(' '));
        environment << prefix + QStringLiteral("STARTUP_PROCTABLE_FILE=") + session->procTableFile();
    }
    return environment;
}

QStringList LSystem2Impl::getEnvironment(QStringList baseEnv)
{
    QStringList environment = baseEnv;
    appendMissingEnvironment(environment, LocalPortal::initialEnvironment());
    if (qEnvironmentVariableIsSet("MORVANE_OFFLINE")) {
        setEnvironmentVariable(environment, QStringLiteral("DISPLAY"),
                               environmentValue(environment, QStringLiteral("MORVANE_TARGET_DISPLAY")), true);
        setEnvironmentVariable(environment, QStringLiteral("XAUTHORITY"),
                               environmentValue(environment, QStringLiteral("MORVANE_TARGET_XAUTHORITY")), true);
    }
    return environment;
}

// --- Broadcast-init parameters ---------------------------------------------

namespace {

QString lsystemYesNo(bool value)
{
    return value ? QStringLiteral("yes") : QStringLiteral("no");
}

} // namespace

void LSystem2Impl::addStarterCaseParameters(QVariantMap &map, const LaunchParams &launchParams,
                                            const QStringList &extraTargetEnvironment)
{
    const LaunchConfig *configuration = config();
    const MPIVersion *mpi = mpiVersion();
    const bool skipArguments = mpi->skipsTargetArguments() || configuration->mpirunIsScript();
    if (configuration->expressLaunchMode()) {
        const QString program = mpi->starterProgram(configuration);
        map.insert(QStringLiteral("target"), program.isEmpty() ? configuration->mpiRun(2) : program);
        QStringList arguments =
            mpi->starterArguments(configuration, configuration->mpiArguments(2), getKyrDebuggerArguments());
        if (mpi->addsStarterArguments(configuration))
            mpi->addStarterArguments(configuration, arguments);
        if (!skipArguments)
            map.insert(QStringLiteral("target_arguments"), arguments);
    } else {
        map.insert(QStringLiteral("target"), mpi->starterCommand(configuration));
        if (!skipArguments && !configuration->isQueueSubmission())
            map.insert(QStringLiteral("target_arguments"),
                       mpi->mpirunArguments(configuration, launchParams, configuration->mpiArguments(2),
                                            configuration->programArguments(), extraTargetEnvironment,
                                            configuration->application(), getKyrDebuggerArguments(), true));
    }
    map.insert(QStringLiteral("search for target"), QStringLiteral("yes"));
    map.insert(QStringLiteral("debugger"), envStringOr(envSwitchName("STARTER_DEBUGGER"), QStringLiteral("gdb-762")));
}

QVariantMap LSystem2Impl::getBroadcastInitParameters(bool firstProcess, bool manualLaunch, LaunchParams launchParams,
                                                     QStringList extraTargetEnvironment)
{
    QVariantMap map;
    if (!context() || !mpiVersion() || !config())
        return map;
    const bool starterCase = firstProcess && context()->debugStarterProcess();
    if (!manualLaunch)
        map.insert(QStringLiteral("startup"), startupMethod());
    map.insert(QStringLiteral("destroy_action"),
               launchHandler() ? launchHandler()->destroyAction() : QStringLiteral("default"));
    if (firstProcess) {
        if (needsSpecialFirstInit())
            map.insert(QStringLiteral("special_first_init"), QStringLiteral("yes"));
        if (!envIsEnabled(envSwitchName("KILL_MPIRUN")) && context()->debugStarterProcess())
            map.insert(QStringLiteral("sigterm on quit"), QStringLiteral("yes"));
        map.insert(QStringLiteral("debug starter process"), lsystemYesNo(context()->debugStarterProcess()));
        map.insert(QStringLiteral("replace target with corveth-backend"),
                   lsystemYesNo(mpiVersion()->replacesTargetWithBackend()));
        map.insert(QStringLiteral("launch target directly"), lsystemYesNo(mpiVersion()->launchesTargetDirectly()));
    }
    if (starterCase) {
        addStarterCaseParameters(map, launchParams, extraTargetEnvironment);
    } else {
        if (envIsEnabled(envSwitchName("PASS_THROUGH_ARGUMENTS")))
            map.insert(QStringLiteral("target_arguments"), config()->programArguments());
        const QString preloads = SystemInfo::joinWithColons(config()->preloadLibraries());
        if (!preloads.isEmpty()) {
            map.insert(QStringLiteral("preloads"), preloads);
            const QStringList paths = systemInfo().librarySearchPaths();
            if (!paths.isEmpty())
                map.insert(QStringLiteral("preloadPaths"), paths);
        }
        map.insert(QStringLiteral("debugger"), m_debuggerName);
        const QString customPath = envString(envSwitchName("CUSTOM_DEBUGGER_PATH"));
        if (!customPath.isEmpty()) {
            map.insert(QStringLiteral("debugger"), QStringLiteral("gdb-custom"));
            map.insert(QStringLiteral("custom_debugger_path"), customPath);
        }
        if (config()->attachModeEnabled() && mpiVersion()->resolveHostNamesForAttach())
            map.insert(QStringLiteral("debug starter process for attach"), QStringLiteral("yes"));
    }
    if (!manualLaunch)
        map.insert(QStringLiteral("finish mpi"), lsystemYesNo(finishMpi()));
    return map;
}

QVariantMap LSystem2Impl::getBroadcastInitialDataParameters()
{
    QVariantMap map;
    if (mpiVersion() && !mpiVersion()->launchesTargetDirectly())
        map.insert(QStringLiteral("mpirun"), mpiVersion()->mpirunCommand(config()));
    map.insert(QStringLiteral("copy files"), lsystemYesNo(pureConfig() && pureConfig()->copyFiles()));
    return map;
}

} // namespace internal
} // namespace launch

#include "moc_lsystem2impl.cpp"
