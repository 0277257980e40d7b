// Session start-up: from a configured session to a launched job. The tree
// server first (with the support information), then the debuggers' initial
// data, the init broadcast when the launch side leaves it to the model, the
// backend archive when the far side needs one, and the launch.

#include "debugger/model/vsystem2.h"
#include "debugger/model/extendedloginformation.h"

#include "common/envswitches.h"
#include "common/productinfo.h"
#include "common/productversion.h"
#include "common/tasks/taskprogress.h"
#include "common/textexpansion.h"
#include "common/texthelpers.h"
#include "config/argparser.h"
#include "config/kyrconfig.h"
#include "config/launchcontext.h"
#include "config/morvanetool.h"
#include "debugger/model/lsystem2.h"
#include "debugger/model/slotguard.h"
#include "debugger/model/modelhooks.h"
#include "debugger/model/sessioncookie.h"
#include "libs/util/timestamp.h"
#include "portal/portal.h"
#include "portal/portalutils.h"
#include "protocol/commands/command.h"
#include "protocol/replies/exception.h"

#include <QDateTime>
#include <QDir>
#include <QDomDocument>

#include <algorithm>

namespace {

bool verboseBuildInfo()
{
    return envSwitchEnabled("VERBOSE_BUILD_INFO");
}

QString startupVersionText()
{
    const QString version = productVersion();
    QString text = version.isNull() ? QStringLiteral("NA") : version;
    if (verboseBuildInfo())
        text += QStringLiteral(", %1").arg(QString::fromLatin1(ProductInfo::revision));
    text += QStringLiteral(", ID %1").arg(QString::fromLatin1(ProductInfo::commitId));
    text += QStringLiteral(", ReviewID %1").arg(QString::fromLatin1(ProductInfo::reviewId));
    text += QStringLiteral(", PatchID %1").arg(QString::fromLatin1(ProductInfo::patchNumber));
    return text;
}

QString startupBuildText()
{
    const QString osName = QString::fromLatin1(ProductInfo::buildOsFamily);
    if (osName.isEmpty())
        return QStringLiteral("<unknown>");
    const QString product = QString::fromLatin1(ProductInfo::buildOsName);
    const QString version = QString::fromLatin1(ProductInfo::buildOsVersion);
    QString text;
    if (!product.isEmpty())
        text += product + QLatin1Char(' ');
    if (!(osName == QLatin1String("Linux") && !product.isEmpty()))
        text += osName + QLatin1Char(' ');
    if (!version.isEmpty())
        text += version + QLatin1Char(' ');
    text += QString::fromLatin1(ProductInfo::buildArchitecture);
    if (verboseBuildInfo())
        text += QStringLiteral(", host %1").arg(QString::fromLatin1(ProductInfo::buildHost));
    text += QStringLiteral(", %1").arg(QString::fromLatin1(ProductInfo::buildTimestamp));
    return text;
}

// A switch read as "auto", "no" or "yes".
QString autoYesNoSwitch(const char *suffix)
{
    const QString value = envAutoYesNo(envSwitchName(suffix));
    return value.isEmpty() ? QStringLiteral("auto") : value;
}

// An unsigned switch; a value that is not a number counts as 0.
uint unsignedSwitch(const char *suffix, uint defaultValue)
{
    const QByteArray name = envSwitchName(suffix);
    if (!envIsSet(name))
        return defaultValue;
    bool ok = false;
    const uint value = envString(name).trimmed().toUInt(&ok);
    return ok ? value : 0;
}

} // namespace

// ---------------------------------------------------------------- queries

bool VSystem2::isAttachMode() const
{
    return launchConfig().attachModeEnabled();
}

int VSystem2::expectedProcessCount() const
{
    KyrConfig *config = KyrConfig::instance();
    if (config && config->launchConfig().attachModeEnabled())
        return config->entireJobAttachList().size();
    return m_params.processCount;
}

bool VSystem2::usesDebuggerStarter() const
{
    if (isDebugStarterProcess())
        return true;
    return isAttachMode() && mpiVersionInfo().attachUsesStartupHandler();
}

LaunchConfig VSystem2::launchConfig() const
{
    return m_launchContext ? m_launchContext->getConfig().valueOr(LaunchConfig()) : LaunchConfig();
}

QString VSystem2::localSessionId() const
{
    const int slash = std::max(m_sessionFileName.lastIndexOf(QLatin1Char('/')),
                               m_sessionFileName.lastIndexOf(QLatin1Char('\\')));
    return m_sessionFileName.mid(slash + 1);
}

// The configured program becomes the session's target unless the launch
// names no program of its own (express or manual launch, or an attach
// without a program).
bool VSystem2::hasConfiguredTarget() const
{
    KyrConfig *config = KyrConfig::instance();
    if (!config)
        return false;
    const LaunchConfig &launch = config->launchConfig();
    if (launch.expressLaunchMode() || launch.manualLaunchModeEnabled())
        return false;
    return !(launch.attachModeEnabled() && launch.application().isEmpty());
}

// ------------------------------------------------------------ startSession

void VSystem2::startSession(const QString &logFile, bool debugMode, bool useRemoteLogDirectory)
{
    Timestamp::reset();
    m_debugMode = debugMode;
    if (!m_debuggersStartingReported && m_launchSystem->isImmediateLaunch().valueOr(false)) {
        m_debuggersStartingReported = true;
        emit debuggersStarting();
    }
    checkPreloads();
    m_launchSystem->checkMpiRunExists();
    m_launchSystem->checkForUnsupportedMPIs();
    m_logFileName = logFile;
    // Where a log the tree server writes in the far side's folder is copied
    // when the session ends.
    m_localLogFile = logFile;
    m_treeServerLogName.clear();
    warnIfCookiesOff();

    const QString logDirectory = remoteLogDirectory(useRemoteLogDirectory);
    const QString extended = extendedLogText(supportList());
    if (!m_launchSystem->startTreeServer(QList<int>(), m_logFileName, extended, logDirectory).valueOr(false))
        return;
    m_treeServerStarted = true;
    if (hasConfiguredTarget())
        setTarget(KyrConfig::instance()->launchConfig().application());
    m_sessionId = m_launchSystem->getSession().valueOr(-1);
    if (!m_launchSystem->initFileNames().valueOr(false))
        return;

    m_launchEnvironment = m_launchSystem->getEnvironment(environmentToResolve()).valueOr(QStringList());
    std::sort(m_launchEnvironment.begin(), m_launchEnvironment.end());
    m_sessionFileName = m_launchSystem->getSessionFileName().valueOr(QString());

    m_masterInitCount = 0;
    m_startupHandler.reset();
    m_startupTimer->setSingleShot(true);
    if (!envSwitchEnabled("NO_TIMEOUT") && m_launchSystem->isBulkLaunch().valueOr(false))
        connect(m_startupTimer, &QTimer::timeout, this, &VSystem2::timeout, Qt::UniqueConnection);

    sendInitialData();
    signalDispositionsChanged();
    if (m_launchSystem->letVSystemBroadcastInit().valueOr(false))
        broadcastInit(true, false);
    if (m_launchSystem->needsBackendTarball().valueOr(false))
        startBackendArchive();
    else
        maybeLaunch();
}

void VSystem2::checkPreloads() const
{
    KyrConfig *config = KyrConfig::instance();
    if (!config)
        return;
    const QStringList preloads = config->launchConfig().preloadLibraries();
    const bool dmalloc = std::any_of(preloads.begin(), preloads.end(),
                                     [](const QString &entry) { return entry.contains(QLatin1String("dmalloc")); });
    const MPIVersionInfo mpi = mpiVersionInfo();
    if (!dmalloc || mpi.shouldPreloadLibraries(false))
        return;
    const bool cray = mpi.familyIs(QStringLiteral("craycnl")) && mpi.supportsPreload();
    throw new Exception(cray ? 5089 : 5088, mpi.displayName());
}

// Running without session cookies is allowed, never silent: the user is
// told (the switch's warning was given when the model was made) and the
// communications log records it.
void VSystem2::warnIfCookiesOff()
{
    KyrConfig *config = KyrConfig::instance();
    const bool configuredOff = config && !config->launchConfig().useSessionCookies();
    QString warning;
    if (sessionCookiesSwitchedOff()) {
        warning = sessionCookiesOffWarning();
    } else if (configuredOff) {
        warning = tr("Warning: session cookies are switched off in the launch settings: the backend's "
                     "connections to this session are not authenticated.");
        qWarning("%s", qPrintable(warning));
        emit startupMessage(warning);
    }
    if (!warning.isEmpty())
        writeToLog(QStringLiteral("startSession"), warning);
}

QString VSystem2::remoteLogDirectory(bool wanted) const
{
    if (!wanted)
        return QString();
    Portal *portal = Portal::instance();
    PortalUtils *utils = portal ? portal->portalUtils() : nullptr;
    if (!utils)
        return QString();
    utils->ensureConfigDirectorySubdir(QStringLiteral("tmp"));
    return utils->configDir().valueOr(QString()) + QStringLiteral("/tmp");
}

QStringList VSystem2::supportList() const
{
    QStringList lines{QString()};
    if (ArgParser *parser = ArgParser::instance())
        lines << QStringLiteral("Command Line: %1").arg(joinArguments(parser->arguments()));
    appendSupportInformation(lines);
    KyrConfig *config = KyrConfig::instance();
    if (config && config->launchConfig().expressLaunchMode())
        lines << QStringLiteral("Express Launch enabled using MPI '%1'").arg(mpiVersionInfo().name());
    // The command line may carry the session cookie.
    for (QString &line : lines)
        line = hideSessionCookies(line);
    return lines;
}

QString VSystem2::extendedLogText(const QStringList &support) const
{
    QDomDocument document = ModelHooks::instance()->extendedLogInformation();
    QDomElement root = document.documentElement();
    if (root.isNull()) {
        root = document.createElement(QStringLiteral("extended_config_info"));
        document.appendChild(root);
    }
    QDomElement info = document.createElement(QStringLiteral("support_info"));
    ExtendedLogInformation::appendCData(document, info, support.join(QLatin1Char('\n')));
    root.insertBefore(info, root.firstChild());
    return document.toString(1);
}

void VSystem2::appendSupportInformation(QStringList &lines) const
{
    Portal *portal = Portal::instance();
    PortalUtils *utils = portal ? portal->portalUtils() : nullptr;
    const bool remote = Portal::isRemoteActive();
    const QString version = startupVersionText();
    lines << QStringLiteral("Product: %1")
                 .arg(MorvaneTool::currentProductName(QString::fromLatin1(ProductInfo::productName)));
    lines << version;
    if (remote) {
        lines << QStringLiteral("Remote client version: %1").arg(version);
        lines << QStringLiteral("Remote daemon version: %1")
                     .arg(utils ? utils->getVersion().valueOr(QString()) : QString());
        lines << QStringLiteral("Remote client build: %1").arg(startupBuildText());
        lines << QStringLiteral("Remote client OS: %1").arg(windowsVersionName());
        lines << QStringLiteral("Remote daemon OS: %1").arg(utils ? utils->getBuild().valueOr(QString()) : QString());
    } else {
        lines << QStringLiteral("Frontend version: %1").arg(version);
        lines << QStringLiteral("Frontend build: %1").arg(startupBuildText());
        lines << QStringLiteral("Frontend OS: %1").arg(windowsVersionName());
        lines << QStringLiteral("Remote client not being used.");
    }
    lines << QStringLiteral("Modules: %1")
                 .arg(QString::fromLocal8Bit(qgetenv("LOADEDMODULES")).replace(QLatin1Char(':'), QLatin1String(", ")));
    const MPIVersionInfo mpi = mpiVersionInfo();
    lines << QStringLiteral("MPI version: %1").arg(mpi.displayName());
    if (mpi.name() != QLatin1String("none"))
        lines << QStringLiteral("MPI run executable name: %1").arg(mpi.mpirunCommand());
    if (hasConfiguredTarget())
        lines << QStringLiteral("Target application executable: %1")
                     .arg(KyrConfig::instance()->launchConfig().application());
    lines << QStringLiteral("Search for <support_info> for further details on compute nodes");
    lines << QString();
}

QStringList VSystem2::environmentToResolve() const
{
    QStringList environment = m_extraTargetEnvironment;
    const QString prefix = QString::fromLatin1(ProductInfo::environmentPrefix);
    if (KyrConfig *config = KyrConfig::instance()) {
        if (!config->launchConfig().useSessionCookies())
            environment << prefix + QStringLiteral("NO_SESSION_COOKIE=yes");
        if (!config->sharedDirectory(false).isEmpty())
            environment << prefix + QStringLiteral("SHARED_DIRECTORY=") + config->sharedDirectory(true);
    }
    environment << m_launchSystem->getKyrDebuggerEnvironment().valueOr(QStringList());
    return environment;
}

// ----------------------------------------------------------- initial data

void VSystem2::sendInitialData()
{
    Command command(QStringLiteral("initial_data"), QStringLiteral("zozaz"));
    addInitialDataArguments(command);
    const Maybe<QVariantMap> far = m_launchSystem->getBroadcastInitialDataParameters();
    if (!far.isValid())
        return;
    command.setArguments(far.value());
    command.setArgument(QStringLiteral("initial quota"), unsignedSwitch("SPONTANEOUS_INITIAL_QUOTA", 262144));
    if (envIsSet(envSwitchName("SPONTANEOUS_QUANTUM")))
        command.setArgument(QStringLiteral("quantum"), unsignedSwitch("SPONTANEOUS_QUANTUM", 0));
    KyrConfig *config = KyrConfig::instance();
    const bool preemption = config && config->launchConfig().useCudaSoftwarePreemption();
    command.setArgument(QStringLiteral("use cuda software preemption"),
                        preemption ? QStringLiteral("yes") : QStringLiteral("no"));
    const LaunchConfig launch = launchConfig();
    if (launch.offlineFrames() > 0)
        command.setArgument(QStringLiteral("offline frames"), launch.offlineFrames());
    command.setBroadcast(true);
    command.setResponseRequired(false);
    broadcastCommand(&command);
}

void VSystem2::addInitialDataArguments(Command &command) const
{
    KyrConfig *config = KyrConfig::instance();
    const LaunchConfig launch = config ? config->launchConfig() : LaunchConfig();
    command.setArgument(QStringLiteral("debug_mode"), m_debugMode ? QStringLiteral("on") : QStringLiteral("off"));
    if (!envSwitchEnabled("NO_USE_PROCESS_TARGET"))
        command.setArgument(QStringLiteral("use_process_target"), QStringLiteral("yes"));
    command.setArgument(QStringLiteral("frontend_build_date"), QString::fromLatin1(ProductInfo::buildTimestamp));
    command.setArgument(QStringLiteral("frontend_binary_type"),
                        QStringLiteral("%1/%2/%3").arg(QString::fromLatin1(ProductInfo::buildArchitecture),
                                                       QString::fromLatin1(ProductInfo::buildOsFamily),
                                                       QString::fromLatin1(ProductInfo::buildOsVersion)));
    command.setArgument(QStringLiteral("frontend_version"),
                        envSwitchEnabled("IGNORE_VERSION_MISMATCH") ? QString(QLatin1String(""))
                                                                    : versionWithProtocol(BackendProtocol));
    command.setArgument(QStringLiteral("launch_environment"), m_launchEnvironment);
    command.setArgument(QStringLiteral("extra_target_environment"), m_extraTargetEnvironment);
    if (launch.inputFileEnabled() && m_forwardStdin && !launch.inputFile().isEmpty())
        command.setArgument(QStringLiteral("input"), launch.inputFile());
    command.setArgument(QStringLiteral("redirect_input"), QStringLiteral("yes"));
    if (launch.isQueueSubmission() && !launch.attachModeEnabled() && !launch.manualLaunchModeEnabled()
        && !launch.externalLaunchMode())
        command.setArgument(QStringLiteral("send_output_as_response"), QStringLiteral("yes"));
    if (!isManualLaunch() && !launch.manualLaunchModeEnabled() && !m_params.workingDirectory.isEmpty())
        command.setArgument(QStringLiteral("working directory"), m_params.workingDirectory);
    command.setArgument(QStringLiteral("current_date_time"), cLocaleTextDate(QDateTime::currentDateTime()));
    const bool memoryDebugging = config
        && (config->memoryDebuggingEnabled() || config->memoryDebuggingTemporarilyEnabled())
        && !config->memoryDebuggingTemporarilyDisabled();
    command.setArgument(QStringLiteral("memory debugging"), memoryDebugging);
    if (config && config->isCudaActive())
        command.setArgument(QStringLiteral("cuda memcheck"),
                            config->cudaMemcheck() ? QStringLiteral("yes") : QStringLiteral("no"));
    command.setArgument(QStringLiteral("zozaz multiplex enabled"), autoYesNoSwitch("DEBUGGER_ZOZAZ_MULTIPLEX"));
    command.setArgument(QStringLiteral("multi inferior enabled"), autoYesNoSwitch("DEBUGGER_MULTI_INFERIOR"));
    const QByteArray perNode = envSwitchName("DEBUGGER_MAX_DEBUGGERS_PER_NODE");
    command.setArgument(QStringLiteral("max debuggers per node"),
                        envIsSet(perNode) ? envInt(perNode, 0) : (config ? config->maxDebuggersPerNode() : 128));
}

// ---------------------------------------------------------- backend archive

void VSystem2::startBackendArchive()
{
    QVariantMap properties;
    properties.insert(QStringLiteral("needsBackendTarball"), true);
    properties.insert(QStringLiteral("tarballFileName"),
                      m_launchContext->getTarballFileName().valueOr(QString()));
    properties.insert(QStringLiteral("needSystemLibs"), mpiVersionInfo().needsSystemLibs());
    // The launch configuration carries no extra libraries of its own yet.
    properties.insert(QStringLiteral("extraLibs"), QStringList());
    Portal *portal = Portal::instance();
    // The task reads the installation under this exact property name.
    properties.insert(QStringLiteral("KYRPath"), portal ? portal->installDirectory() : QString());
    m_tarballProgress.reset();
    m_endedTarballProgress.reset();
    m_tarballProgress.reset(ModelHooks::instance()->startBackgroundTask(
        5, QStringLiteral("BuildTarballTask"), properties, tr("Backend Archiver"),
        tr("Please wait while %1 creates the backend archive...")
            .arg(MorvaneTool::currentProductName(QString::fromLatin1(ProductInfo::productName))),
        this, "tarballFinished"));
    if (m_tarballProgress)
        connect(m_tarballProgress.get(), &ProgressObject::statusTextChanged, this, &VSystem2::startupMessage);

    const Maybe<bool> immediate = m_launchSystem->isImmediateLaunch();
    if (!immediate.isValid())
        return;
    if (immediate.value()) {
        maybeLaunch();
        return;
    }
    if (m_tarballProgress)
        m_tarballProgress->showPleaseWait();
    if (!m_tarballCancelled)
        maybeLaunch();
}

void VSystem2::tarballFinished(QVariant, bool success)
{
    // Far calls may raise errors; none may escape into the event loop.
    runGuarded("VSystem2::tarballFinished", [&] {
        emit startupMessage(QString());
        if (shuttingDown() || !m_tarballProgress)
            return;
        std::unique_ptr<TaskProgress> progress = std::move(m_tarballProgress);
        if (progress->isCancelled) {
            cancelStartup();
            m_tarballCancelled = true;
            return;
        }
        maybeLaunch();
        if (progress->isAborted) {
            reportTarballAborted(*progress);
        } else if (!success) {
            // A failure whose abort has not come yet (the task manager may
            // hear the end first): it is told when it comes.
            TaskProgress *ended = progress.get();
            connect(ended, &ProgressObject::aborted, this, [this, ended] {
                runGuarded("VSystem2::tarballFinished", [&] { reportTarballAborted(*ended); });
            });
            m_endedTarballProgress = std::move(progress);
        }
    });
}

void VSystem2::reportTarballAborted(const ProgressObject &progress)
{
    Exception failed(5060, progress.abortReason + QStringLiteral("\n\n") + progress.abortDetails);
    internalException(&failed, nullptr, true);
}

// ----------------------------------------------------------------- launch

void VSystem2::maybeLaunch()
{
    const bool pending = m_tarballProgress && !m_tarballProgress->isFinished;
    setHoldConnections(pending);
    if (pending || m_launched)
        return;
    try {
        launch();
    } catch (Exception *error) {
        const std::unique_ptr<Exception> owned(error);
        internalException(error, nullptr, true);
    }
}

void VSystem2::launch()
{
    m_launched = true;
    if (!m_launchSystem->launch(m_params, m_extraTargetEnvironment))
        return;
    const Maybe<bool> immediate = m_launchSystem->isImmediateLaunch();
    if (!immediate.isValid())
        return;
    if (immediate.value()) {
        const bool shortWait = isDebugStarterProcess() || hasExperimentalProctableSupport();
        restartStartupTimeout(shortWait ? shortStartupTimeoutMs : startupTimeoutMs(), QStringLiteral("launch"));
    }
    if (!m_startupHandler && m_launchSystem->isStartupLaunchHandler().valueOr(false))
        m_startupHandler.reset(StartupHandler::create(this, mpiVersionInfo().startupHandler()));
    if (m_startupHandler)
        connectStartupHandler();
}

void VSystem2::connectStartupHandler()
{
    StartupHandler *handler = m_startupHandler.get();
    connect(this, &VSystem2::initStarted, handler, &StartupHandler::initStarted);
    connect(this, &VSystem2::initCompleted, handler, &StartupHandler::initCompleted);
    connect(this, &VSystem2::allDone, handler, &StartupHandler::allDone);
    connect(handler, &StartupHandler::exception, this, [this](Exception *e) { internalException(e); });
}

void VSystem2::cancelStartup()
{
    if (shuttingDown() || m_startupCancelled || m_processesCreated)
        return;
    m_startupCancelled = true;
    if (m_launchSystem->hasTreeServerStream().valueOr(false)) {
        Command pause(QStringLiteral("pause"), QStringLiteral("debugger"));
        pause.setBroadcast(true);
        broadcastCommand(&pause);
    }
    emit startupCancelled();
}
