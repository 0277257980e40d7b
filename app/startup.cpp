#include "app/startup.h"

#include "app/crashhandler.h"
#include "app/debuggertool.h"
#include "app/eventloop.h"
#include "app/fontoption.h"
#include "app/kyrargparser.h"
#include "app/messagehandler.h"
#include "app/metricoptions.h"
#include "app/services.h"
#include "app/splashscreen.h"
#include "common/environmentlist.h"
#include "common/envswitches.h"
#include "common/productinfo.h"
#include "common/productpaths.h"
#include "common/syscalls.h"
#include "common/texthelpers.h"
#include "common/timinglog.h"
#include "config/argparser.h"
#include "config/interactivetoolargparser.h"
#include "config/kyrconfig.h"
#include "config/namedicon.h"
#include "debugger/gui/kyrmaingui.h"
#include "debugger/gui/shellservices.h"
#include "gui/maingui.h"
#include "gui/mainwindow.h"
#include "gui/proxystyle.h"
#include "gui/morphable.h"
#include "gui/morvanetoolwithlogic.h"
#include "gui/offlinelog.h"
#include "gui/offlinesupport.h"
#include "gui/offlinewatchdog.h"
#include "gui/screenshots.h"
#include "gui/toolobjects.h"
#include "launch/mpidetection.h"
#include "libs/util/coroutine.h"
#include "libs/util/qshutdown.h"
#include "platform/processinfo.h"
#include "portal/mpiversioninfo.h"
#include "portal/portal.h"
#include "portal/portalutils.h"
#include "portal/sessionlaunch.h"
#include "portal/systeminfo.h"
#include "profiler/gui/orqpreloads.h"
#include "profiler/gui/profilertool.h"
#include "profiler/orqargparser.h"
#include "profiler/workflow/orqworkflow.h"
#include "remote/frontendlocalportal.h"
#include "remote/remotefileengine.h"
#include "remote/remoteportal.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QMessageBox>
#include <QProcess>
#include <QResource>
#include <QStyleFactory>
#include <QThread>

#include <cstdio>
#include <cstdlib>
#include <optional>

#include <unistd.h>  // environ, isatty, sleep, execve

namespace {

ServicesHook s_extraServicesHook = nullptr;

// Set when the program replaced itself to retry with X11 fonts, so that the
// retry happens at most once (the toolkit may ignore the variable it sets).
const char kFontRestartMarker[] = "MORVANE_FONT_FALLBACK_RESTARTED";


int versionValue(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    return (parts.value(0).toInt() << 16) + (parts.value(1).toInt() << 8) + parts.value(2).toInt();
}

void putEnvironment(const char *name, const QByteArray &value)
{
    if (!qputenv(name, value))
        qFatal("main: Unable to allocate environment variable.");
    markEnvironmentChanged();
}

QString userConfigDirectoryFromEnvironment()
{
    // MORVANE_CONFIG_DIR when set (even empty), else MORVANE_TOOLS_CONFIG_DIR;
    // KYRCONFIGDIR only when that gives no value.
    QByteArray value = qEnvironmentVariableIsSet("MORVANE_CONFIG_DIR") ? qgetenv("MORVANE_CONFIG_DIR")
                                                                       : qgetenv("MORVANE_TOOLS_CONFIG_DIR");
    if (value.isEmpty())
        value = qgetenv("KYRCONFIGDIR");
    if (!value.isEmpty())
        return QFile::decodeName(value);
    return QDir::home().filePath(QString::fromLatin1(ProductInfo::userConfigDirName));
}

void registerIconResource(const QString &file, const char *event, const char *warning, ArgParser *parser)
{
    TimingLog::Scope timed(QString::fromLatin1(event));
    const QString path = QDir(ProductPaths::instance()->iconsDirectory()).filePath(file);
    if (!QResource::registerResource(path) && parser->isInteractive())
        qWarning("%s", warning);
}

// The self-attach wait: a second instance of this program attaches to this
// process; it is started directly with its arguments and runs on its own.
void startSelfAttach(const QStringList &arguments)
{
    const QString program = arguments.value(0);
    QProcess attacher;
    attacher.setProgram(program);
    attacher.setArguments({QStringLiteral("--attach"), program, QString::number(QCoreApplication::applicationPid())});
    attacher.setStandardInputFile(QProcess::nullDevice());
    attacher.startDetached();
}

int autoConfigMode(ArgParser *parser, KyrConfig *config)
{
    if (!parser->remoteHost().isEmpty()) {
        auto *portal = new RemotePortal(parser->remoteHost(), parser->remoteInstallPath(), QString(),
                                        parser->remoteScript(), QStringList());
        Portal::setRemotePortal(portal, true);
        const auto status = portal->startSynchronously();
        if (status.first != 0)
            qDebug() << "Start status : " << int(status.first) << "Message : " << status.second;
        config->locateSystemConfig();
        config->locateUserConfig(parser);
    }
    config->saveAll();
    return 0;
}

int cleanConfigMode(KyrConfig *config)
{
    if (!config->loadSystemConfig())
        std::fprintf(stderr, "Warning: failed to read system config.\n");
    const QString nodeList = config->nodeListFile(true);
    bool unreadable = nodeList.endsWith(QStringLiteral("/%1/nodes").arg(QString::fromLatin1(ProductInfo::userConfigDirName)));
    if (!unreadable && !nodeList.isEmpty()) {
        const RemoteFileInfo info = Portal::instance()->getFileInfo(nodeList);
        unreadable = !(info.permissions & QFileDevice::ReadOther);
    }
    if (unreadable)
        std::fprintf(stderr, "%s",
                     QStringLiteral("Warning: the node list file '%1' is not readable by all users.\n")
                         .arg(nodeList)
                         .toLocal8Bit()
                         .constData());
    config->resetUserSettings();
    config->saveAll();
    const QString userFile = config->userDescriptor().path;
    std::printf("%s", QStringLiteral("The clean configuration has been saved as: %1\n").arg(userFile).toLocal8Bit().constData());
    const QString installation = ProductPaths::instance()->installationDirectory();
    if (QDir(installation) != QFileInfo(userFile).absoluteDir()) {
        // The suite's name: the system file serves every tool.
        std::printf("%s", QStringLiteral("To use this configuration file as a template for all %1 users copy it to: %2/%3\n")
                              .arg(QString::fromLatin1(ProductInfo::productName), installation,
                                   QString::fromLatin1(ProductInfo::systemConfigFile))
                              .toLocal8Bit()
                              .constData());
    }
    std::fflush(stdout);
    return 0;
}

} // namespace

QString installationDirectoryFor(const QString &executableDirectory)
{
    const QDir directory(executableDirectory);
    if (directory.dirName() == QLatin1String("libexec"))
        return QFileInfo(directory.absolutePath()).absolutePath();
    return directory.absolutePath();
}

void setExtraServicesHook(ServicesHook hook)
{
    s_extraServicesHook = hook;
}

bool isQtVersionTooOld(const QString &required, const QString &runtime)
{
    return versionValue(runtime) < versionValue(required);
}

int runMetricOptionsStep(ArgParser *parser)
{
    int exitCode = 0;
    if (handleMetricOptions(*parser, &exitCode))
        return -1;
    return exitCode;
}

namespace {

// What the phases of one start-up hand on to each other.
struct StartupRun {
    int argc = 0;
    char **argv = nullptr;
    QStringList arguments;
    MorvaneTool *tool = nullptr;
    MorvaneToolWithLogic *toolWithLogic = nullptr;
    ArgParser *parser = nullptr;
    bool connectRequested = false;
    bool screenshotMode = false;
    bool guiApplication = false;
    KyrConfig *config = nullptr;
};

// A phase answers an exit code when the run ends there.
using PhaseResult = std::optional<int>;

// Whether errors are printed on standard error rather than shown in boxes:
// when asked for, from a terminal, or without the desktop launchers' flag.
bool errorsGoToConsole(const ArgParser *parser)
{
    return envSwitchEnabled("ERRORS_TO_STDERR") || ::isatty(STDIN_FILENO) || !parser->isGui();
}

// The message handler first, then the in-process portal once every library
// has registered the services it serves, the wait for a native debugger,
// the tools in the order in which names are tried and the per-user
// configuration directory.
void prepareProcess()
{
    installMessageHandler();

    registerProgramServices();
    if (s_extraServicesHook)
        s_extraServicesHook();
    Portal::setLocalPortal(new FrontendLocalPortal);

    {
        // A native debugger releases the program by changing the flag.
        volatile bool waitForAttach = envSwitchEnabled("FRONTEND_WAIT_FOR_ATTACH");
        while (waitForAttach) {
        }
    }

    {
        TimingLog::Scope timed(QStringLiteral("Registering tools"));
        {
            TimingLog::Scope timedDebugger(QStringLiteral("Registering DebuggerTool"));
            MorvaneTool::registerTool(DebuggerTool::instance());
        }
        {
            TimingLog::Scope timedProfiler(QStringLiteral("Registering ProfilerTool"));
            MorvaneTool::registerTool(ProfilerTool::instance());
        }
    }

    ProductPaths::instance()->setUserConfigDirectory(userConfigDirectoryFromEnvironment());
    // The command line is read before the application object exists; its
    // listings (the profiler's target hosts) already need the installation.
    ProductPaths::instance()->setInstallationDirectory(installationDirectoryFor(ProductPaths::executableDirectory()));
}

// The tool the command line names (the debugger when it names none) and
// its parser, which becomes the process-wide parser; then the debug waits
// the parser asks for.
PhaseResult chooseToolAndParser(StartupRun &run)
{
    for (int i = 0; i < run.argc; ++i)
        run.arguments << QString::fromLocal8Bit(run.argv[i]);

    run.tool = DebuggerTool::instance();
    const QString toolName = ArgParser::toolNameFromArguments(run.arguments);
    if (!toolName.isEmpty()) {
        run.tool = MorvaneTool::findTool(toolName);
        if (!run.tool) {
            qCritical("%s", qPrintable(QStringLiteral("No known Tavik HPC tool matches name '%1'").arg(toolName)));
            return 1;
        }
    }
    run.toolWithLogic = dynamic_cast<MorvaneToolWithLogic *>(run.tool);

    SystemInfo systemInfo;
    if (PortalUtils *utils = Portal::instance()->portalUtils()) {
        const Maybe<SystemInfo> answer = utils->getSystemInfo();
        if (answer.isValid())
            systemInfo = answer.value();
    }

    {
        TimingLog::Scope timed(QStringLiteral("Setting initial tool"));
        MorvaneTool::setCurrent(run.tool);
    }
    {
        TimingLog::Scope timed(QStringLiteral("Creating ArgParser"));
        run.parser = run.toolWithLogic->createArgParser(run.arguments, systemInfo.defaultMode());
    }
    {
        TimingLog::Scope timed(QStringLiteral("Setting ArgParser"));
        ArgParser::setInstance(run.parser);
    }

    auto *interactiveParser = qobject_cast<InteractiveToolArgParser *>(run.parser);
    run.connectRequested = interactiveParser && interactiveParser->isConnectRequested();

    if (run.parser->isSleep()) {
        TimingLog::Scope timed(QStringLiteral("Sleeping for a while..."));
        ::sleep(60);
    } else if (auto *kyrParser = qobject_cast<KyrArgParser *>(run.parser)) {
        if (kyrParser->isSelfAttach()) {
            TimingLog::Scope timed(QStringLiteral("Waiting for self-attach"));
            startSelfAttach(run.arguments);
            ::sleep(10);
        }
    }
    return std::nullopt;
}

// Refuses a run-time Qt older than the program needs, with a dialog and a
// fatal message.
void checkQtVersion(StartupRun &run)
{
    const QString requiredQt = QStringLiteral("4.7");
    if (!isQtVersionTooOld(requiredQt, QString::fromLatin1(qVersion())))
        return;
    if (!QCoreApplication::instance())
        new QApplication(run.argc, run.argv);
    const QString text = QStringLiteral("Executable '%1' requires Qt %2, found Qt %3.")
                             .arg(qAppName(), requiredQt, QString::fromLatin1(qVersion()));
    QMessageBox::critical(nullptr, QStringLiteral("Incompatible Qt Library Error"), text, QMessageBox::Abort);
    qFatal("%s", qPrintable(text));
}

// An unattended run needs no screen: whatever display the environment
// names (one that is not running, or a desktop the run has no business
// drawing on), and with no platform asked for (the -platform argument or
// QT_QPA_PLATFORM), its window is drawn offscreen, as a batch job runs it.
// The whole run stays the one a window session makes (the same main window,
// views and logs), so that a job reads the same there as on a desktop. The
// profiler's log conversion (--log2orq) shows its boxes and the profile on a
// display where there is one; without one it is such a run too: it then
// says on the console what it would show in its boxes, and ends.
bool runsWithoutDisplay(const ArgParser *parser, const QStringList &arguments)
{
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return false;
    for (const QString &argument : arguments) {
        if (argument == QLatin1String("-platform") || argument == QLatin1String("--platform")
            || argument.startsWith(QLatin1String("-platform=")) || argument.startsWith(QLatin1String("--platform=")))
            return false;
    }
    if (!parser->isInteractive())
        return true;
    return parser->isSet(QStringLiteral("log2orq")) && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

// The application object: a console one for the modes that print and end,
// else a GUI one (in the fixed style of the screenshot mode when asked),
// named after the product, with the splash screen. A command line with an
// error ends the run with its report; printed on the console, that report
// needs no window, so a machine without a display shows it too instead of
// failing to open one. A report meant for a box still needs the window.
void createApplication(StartupRun &run)
{
    ArgParser *parser = run.parser;
    const bool consoleRun = parser->isVersion() || parser->isHelp() || parser->isInformationOnly()
        || parser->isCleanConfig() || parser->isAutoConfig() || parser->isListMetrics() || parser->isListMpis()
        || run.connectRequested || (parser->hasError() && errorsGoToConsole(parser));

    run.screenshotMode = !parser->screenshotsValue().isEmpty();
    if (run.screenshotMode) {
        QGuiApplication::setDesktopSettingsAware(false);
        QApplication::setStyle(new ProxyStyle(QStyleFactory::create(QStringLiteral("fusion"))));
        putEnvironment("MORVANE_DISABLE_AUTO_SESSIONS", "1");
        putEnvironment("MORVANE_IGNORE_VERSION_MISMATCH", "1");
    }

    if (!QCoreApplication::instance()) {
        if (consoleRun) {
            new QCoreApplication(run.argc, run.argv);
        } else if (runsWithoutDisplay(parser, run.arguments)) {
            // The window is drawn offscreen; the variable is taken back at
            // once, so that the programs the run starts see the environment
            // it was started with.
            qputenv("QT_QPA_PLATFORM", "offscreen");
            new QApplication(run.argc, run.argv);
            qunsetenv("QT_QPA_PLATFORM");
            OfflineSupport::setWithoutDisplay(true);
        } else {
            new QApplication(run.argc, run.argv);
        }
    }
    QCoreApplication::setApplicationName(QString::fromLatin1(ProductInfo::productName));
    QCoreApplication::setOrganizationDomain(QString::fromLatin1(ProductInfo::makerDomain));
    QCoreApplication::setOrganizationName(QString::fromLatin1(ProductInfo::makerName));
    run.guiApplication = qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr;
    PlatformProcess::fitThreadPoolToUsableCores();
    PlatformProcess::joinFreedBlocksAtOnce();

    // The built-in resources are registered by the libraries that hold them.
    if (run.guiApplication && !envSwitchEnabled("NO_SPLASH"))
        showSplashScreen();
}

// The variables by which every child process sees the installation
// directory (set in prepareProcess), the icon resources, the user's
// configuration folder, the console-error flag, the shutdown group and
// "remote:" paths.
void prepareInstallation(StartupRun &run)
{
    {
        TimingLog::Scope timed(QStringLiteral("Setting Morvane path env vars"));
        const QByteArray installation = QFile::encodeName(ProductPaths::instance()->installationDirectory());
        for (const char *name : {"MORVANE_CORVETH_PATH", "MORVANE_TOOLS_PATH", "KYRPATH"})
            putEnvironment(name, installation);
    }

    {
        TimingLog::Scope timed(QStringLiteral("Registering icon resources"));
        if (run.guiApplication && !envSwitchEnabled("NO_ICONS")) {
            registerIconResource(QStringLiteral("kyr-icons.rcc"), "Registering kyr-icons.rcc",
                                 "Failed to load icon resources.", run.parser);
            registerIconResource(QStringLiteral("platform-icons.rcc"), "Registering platform-icons.rcc",
                                 "Failed to load platform icon resources.", run.parser);
            registerIconResource(QStringLiteral("orq-icons.rcc"), "Registering orq-icons.rcc",
                                 "Failed to load ORQ icon resources.", run.parser);
            TimingLog::Scope timedIcon(QStringLiteral("Setting window icon"));
            NamedIcon windowIcon(QString::fromLatin1(ProductInfo::applicationIconName));
            QApplication::setWindowIcon(windowIcon.icon());
        }
    }

    QDir().mkpath(ProductPaths::instance()->userConfigDirectory());

    setConsoleErrorFlag(errorsGoToConsole(run.parser));

    setMainWindowPointer(nullptr);
    setConfigurationPointer(nullptr);
    QShutdownGroup::globalInstance()->setQuitOnShutdown(true);
    QShutdownGroup::globalInstance()->setAutoDelete(true);

    static RemoteFileEngineHandler *remoteFileEngine = new RemoteFileEngineHandler;
    Q_UNUSED(remoteFileEngine);
}

// Open MPI's launcher refuses to run as root unless two variables allow
// it, and then answers none of the probes that find the MPI: the launcher
// on the search path when it refuses so (its answer names the variables),
// else an empty text.
QString launcherRefusingRoot()
{
    const PathChecker launcher(QStringLiteral("mpirun"));
    if (!launcher.found())
        return QString();
    QProcess probe;
    probe.setProcessChannelMode(QProcess::MergedChannels);
    probe.setStandardInputFile(QProcess::nullDevice());
    probe.start(launcher.path(), QStringList(QStringLiteral("--help")), QIODevice::ReadOnly);
    if (!probe.waitForStarted(5000))
        return QString();
    if (!probe.waitForFinished(10000)) {
        probe.kill();
        probe.waitForFinished(1000);
        return QString();
    }
    const QString output = QString::fromLocal8Bit(probe.readAll());
    return output.contains(QLatin1String("OMPI_ALLOW_RUN_AS_ROOT")) ? launcher.path() : QString();
}

// The configuration of this run: two fresh temporary files in the
// screenshot mode, else the files the command line and environment name.
PhaseResult createConfiguration(StartupRun &run)
{
    Portal::instance()->systemConfig = run.parser->systemConfigFile();

    if (run.screenshotMode) {
        QString systemFile;
        QString userFile;
        const int systemResult = Portal::instance()->createTempFile(systemFile);
        qDebug() << "Created temporary system config:" << (systemResult == 0);
        const int userResult = Portal::instance()->createTempFile(userFile);
        qDebug() << "Created temporary user config:" << (userResult == 0);
        run.config = new KyrConfig(systemFile, userFile);
        const bool openMpi = run.config->mpiVersionInfo().name() == QLatin1String("OpenMPI");
        // The guess finds Open MPI as root too; its launches then still
        // need the two variables.
        QString refusing;
        if (!openMpi)
            refusing = launcherRefusingRoot();
        else if (launch::internal::openMpiRefusesThisUser())
            refusing = PathChecker(QStringLiteral("mpirun")).path();
        if (!refusing.isEmpty()) {
            qFatal("%s refuses to run as root, so Open MPI cannot be used to take the screenshots. Set "
                   "OMPI_ALLOW_RUN_AS_ROOT=1 and OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1 to take them as root.",
                   qPrintable(refusing));
            return 1;
        }
        if (!openMpi) {
            qFatal("You need OpenMPI in your PATH to take the screenshots.");
            return 1;
        }
    } else {
        run.config = new KyrConfig(run.parser);
    }
    setConfigurationPointer(run.config);
    return std::nullopt;
}

// Command-line errors, the metric options and the modes that print or
// write something and end the run, with the configuration they need.
PhaseResult runConsoleModes(StartupRun &run)
{
    ArgParser *parser = run.parser;
    if (parser->hasError()) {
        run.tool->reportUsageError(parser->errorText());
        return 1;
    }

    const int metricResult = runMetricOptionsStep(parser);
    if (metricResult >= 0)
        return metricResult;

    if (run.connectRequested) {
        run.tool->reportUsageError(QStringLiteral("Reverse Connect (--connect) is not supported on this platform."));
        return 1;
    }

    if (const PhaseResult result = createConfiguration(run))
        return result;

    if (parser->isListMpis()) {
        if (SessionLaunch *launch = Portal::instance()->sessionLaunch())
            launch->printMpiList();
        return 0;
    }
    if (parser->isVersion()) {
        run.tool->printVersionInformation();
        return 0;
    }
    if (parser->isHelp()) {
        run.tool->printHelp();
        return 0;
    }
    if (parser->isInformationOnly())
        return 0;

    // From here on signals end the run in order.
    installSignalHandlers();

    Morphable::resetSessionState(parser->isSingleProcess());

    if (parser->isAutoConfig())
        return autoConfigMode(parser, run.config);
    if (parser->isCleanConfig())
        return cleanConfigMode(run.config);

    // A console run that no mode above served has no window to show.
    if (!run.guiApplication)
        return 0;
    return std::nullopt;
}

// An unattended run writes its log at the end of its session: a log file
// named where none can be written ends the run at once, with the error
// that writing it would give, rather than after the session.
PhaseResult checkOfflineOutput(StartupRun &run)
{
    auto *parser = qobject_cast<KyrArgParser *>(run.parser);
    if (!parser || !parser->isOffline() || parser->outputFile().isEmpty())
        return std::nullopt;
    const QString path = QFileInfo(parser->outputFile()).absoluteFilePath();
    const QString problem = offlineLogFolderProblem(path);
    if (problem.isEmpty())
        return std::nullopt;
    std::fputs(offlineLogOpenFailure(path, problem).toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
    return 1;
}

// An unattended profiler run writes its export at its end: an export file
// that cannot be written where the command line names it ends the run at
// once, before the profile is read or the job started, with the line the
// failed write would give.
PhaseResult checkProfilerExport(StartupRun &run)
{
    const auto *parser = qobject_cast<const OrqArgParser *>(run.parser);
    const QString problem = parser ? OrqWorkflow::exportFileProblem(*parser) : QString();
    if (problem.isEmpty())
        return std::nullopt;
    writeToStandardError(problem);
    return 1;
}

// The user's style and font, the font options, and the one restart with
// X11 fonts when fontconfig offers next to none.
PhaseResult applyStyleAndFonts(StartupRun &run, bool *userConfigFound)
{
    *userConfigFound = run.config->read();
    if (!run.screenshotMode) {
        run.config->applyStyle();
        run.config->applyGlobalFont();
    }
    if (handleFontOption(run.argc, run.argv))
        return 0;
    const bool restartedOnce = qEnvironmentVariableIsSet(kFontRestartMarker);
    if (restartedOnce) {
        qunsetenv(kFontRestartMarker);
        markEnvironmentChanged();
    }
    if (!run.parser->isInteractive() || QFontDatabase().families().size() > 3)
        return std::nullopt;
    if (restartedOnce) {
        // The retry with X11 fonts found no more fonts: go on with what
        // there is rather than restarting again.
        return std::nullopt;
    }
    const QString product = QString::fromLatin1(ProductInfo::productName);
    qWarning("%s", qPrintable(QStringLiteral("%1 was unable to find any usable fontconfig fonts.\n%1 will "
                                             "restart using X11 fonts instead.")
                                  .arg(product)));
    putEnvironment("QT_X11_NO_FONTCONFIG", "1");
    putEnvironment(kFontRestartMarker, "1");
    ::execve(QFile::encodeName(QCoreApplication::applicationFilePath()).constData(), run.argv, environ);
    return 1;
}

// The main window and the current tool's GUI: offline logs or the welcome
// page, the offline watchdog, the start-up actions, the connection the
// command line asks for and the screenshot script.
void openFirstWindow(StartupRun &run, bool userConfigFound)
{
    ArgParser *parser = run.parser;
    KyrConfig *config = run.config;
    if (!userConfigFound)
        config->saveAll();
    const bool welcomePage = !run.toolWithLogic->setupOfflineLogs(parser);
    if (!parser->isInteractive()) {
        config->resetUserSettings();
        config->setQueueUsed(false);
    }
    ProductPaths::instance()->setDebugMode(parser->isDebug() || envSwitchEnabled("DEBUG"));

    MainWindow *window = MainWindow::instance();
    setMainWindowPointer(window);
    MainGUI::setDebuggerTool(DebuggerTool::instance());
    MainGUI::setProfilerTool(ProfilerTool::instance());
    ShellServices::install();
    KyrMainGUI::setPreloadsFactory(&OrqPreloads::create);
    MainGUI *mainGUI = MorvaneToolWithLogic::createCurrentMainGUI(parser);

    OfflineWatchdog *watchdog = OfflineWatchdog::create();
    if (!parser->isInteractive() && mainGUI) {
        QObject::connect(watchdog, &OfflineWatchdog::requestKillSession, mainGUI, [mainGUI] { mainGUI->killSession(); });
        watchdog->start();
        QObject::connect(OfflineSupport::instance(), &OfflineSupport::requestKillSession, mainGUI,
                         [mainGUI] { mainGUI->killSession(); });
    }

    window->show();
    if (mainGUI) {
        mainGUI->setupStartupActions();
        if (welcomePage)
            QMetaObject::invokeMethod(mainGUI, [mainGUI] { mainGUI->showWelcomePage(); }, Qt::QueuedConnection);
        mainGUI->connectToRemoteSystemFromCmdLine();
    }

    if (parser->isConsole() || !parser->scriptFile().isEmpty() || !parser->commandsValue().isEmpty())
        qFatal("%s", qPrintable(QStringLiteral("%1 does not support scripts on this platform.")
                                    .arg(QString::fromLatin1(ProductInfo::productName))));

    if (run.screenshotMode && mainGUI) {
        if (Screenshots *screenshots = run.toolWithLogic->createScreenshots(window, mainGUI, nullptr)) {
            const QString script = parser->screenshotsValue();
            Coroutine *coroutine = Coroutine::build([screenshots, script] { screenshots->start(script); });
            coroutine->setAutoDelete(true);
            MainGUI::connectToolStartupOnce(mainGUI, coroutine, SLOT(cont()));
        }
    }
}

} // namespace

int corvethMain(int argc, char **argv)
{
    StartupRun run;
    run.argc = argc;
    run.argv = argv;

    prepareProcess();
    if (const PhaseResult result = chooseToolAndParser(run))
        return *result;
    checkQtVersion(run);
    createApplication(run);
    prepareInstallation(run);
    if (const PhaseResult result = runConsoleModes(run))
        return *result;
    if (const PhaseResult result = checkOfflineOutput(run))
        return *result;
    if (const PhaseResult result = checkProfilerExport(run))
        return *result;

    bool userConfigFound = false;
    if (const PhaseResult result = applyStyleAndFonts(run, &userConfigFound))
        return *result;
    openFirstWindow(run, userConfigFound);

    closeSplashScreen();
    return runEventLoop(false);
}
