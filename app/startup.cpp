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
#include "common/envswitches.h"
#include "common/productinfo.h"
#include "common/productpaths.h"
#include "common/syscalls.h"
#include "common/timinglog.h"
#include "config/argparser.h"
#include "config/interactivetoolargparser.h"
#include "config/kyrconfig.h"
#include "config/namedicon.h"
#include "gui/maingui.h"
#include "gui/mainwindow.h"
#include "gui/morphable.h"
#include "gui/morvanetoolwithlogic.h"
#include "gui/offlinesupport.h"
#include "gui/offlinewatchdog.h"
#include "gui/screenshots.h"
#include "gui/toolobjects.h"
#include "libs/util/coroutine.h"
#include "libs/util/qshutdown.h"
#include "portal/mpiversioninfo.h"
#include "portal/portal.h"
#include "portal/portalutils.h"
#include "portal/sessionlaunch.h"
#include "portal/systeminfo.h"
#include "profiler/gui/profilertool.h"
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
#include <QProxyStyle>
#include <QResource>
#include <QStyleFactory>
#include <QThread>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include <unistd.h>  // environ

namespace {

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

int corvethMain(int argc, char **argv)
{
    // 1. The message handler comes first.
    installMessageHandler();

    // 2. The in-process portal, once every library has registered the
    // services it serves.
    registerProgramServices();
    Portal::setLocalPortal(new FrontendLocalPortal);

    // 3. Lets a native debugger attach: it releases the program by changing
    // the flag.
    {
        volatile bool waitForAttach = envSwitchEnabled("FRONTEND_WAIT_FOR_ATTACH");
        while (waitForAttach) {
        }
    }

    // 4. Sockets need no start-up here.

    // 5. The tools, in the order in which names are tried.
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

    // 6. The per-user configuration directory.
    ProductPaths::instance()->setUserConfigDirectory(userConfigDirectoryFromEnvironment());

    // 7. The command line as the parser sees it.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);

    // 8. The tool.
    MorvaneTool *tool = DebuggerTool::instance();
    const QString toolName = ArgParser::toolNameFromArguments(arguments);
    if (!toolName.isEmpty()) {
        tool = MorvaneTool::findTool(toolName);
        if (!tool) {
            qCritical("%s", qPrintable(QStringLiteral("No known Tavik HPC tool matches name '%1'").arg(toolName)));
            return 1;
        }
    }
    auto *toolWithLogic = dynamic_cast<MorvaneToolWithLogic *>(tool);

    // 9. What the front end's own host is.
    SystemInfo systemInfo;
    if (PortalUtils *utils = Portal::instance()->portalUtils()) {
        const Maybe<SystemInfo> answer = utils->getSystemInfo();
        if (answer.isValid())
            systemInfo = answer.value();
    }

    // 10-12. The tool's parser becomes the process-wide parser.
    {
        TimingLog::Scope timed(QStringLiteral("Setting initial tool"));
        MorvaneTool::setCurrent(tool);
    }
    ArgParser *parser = nullptr;
    {
        TimingLog::Scope timed(QStringLiteral("Creating ArgParser"));
        parser = toolWithLogic->createArgParser(arguments, systemInfo.defaultMode());
    }
    {
        TimingLog::Scope timed(QStringLiteral("Setting ArgParser"));
        ArgParser::setInstance(parser);
    }

    // 13.
    auto *interactiveParser = qobject_cast<InteractiveToolArgParser *>(parser);
    const bool connectRequested = interactiveParser && interactiveParser->isConnectRequested();

    // 14. Debug waits.
    if (parser->isSleep()) {
        TimingLog::Scope timed(QStringLiteral("Sleeping for a while..."));
        ::sleep(60);
    } else if (auto *kyrParser = qobject_cast<KyrArgParser *>(parser)) {
        if (kyrParser->isSelfAttach()) {
            TimingLog::Scope timed(QStringLiteral("Waiting for self-attach"));
            startSelfAttach(arguments);
            ::sleep(10);
        }
    }

    // 15. The run-time Qt version.
    const QString requiredQt = QStringLiteral("4.7");
    if (isQtVersionTooOld(requiredQt, QString::fromLatin1(qVersion()))) {
        if (!QCoreApplication::instance())
            new QApplication(argc, argv);
        const QString text = QStringLiteral("Executable '%1' requires Qt %2, found Qt %3.")
                                 .arg(qAppName(), requiredQt, QString::fromLatin1(qVersion()));
        QMessageBox::critical(nullptr, QStringLiteral("Incompatible Qt Library Error"), text, QMessageBox::Abort);
        qFatal("%s", qPrintable(text));
    }

    // 16. Console or GUI.
    const bool consoleRun = parser->isVersion() || parser->isHelp() || parser->isInformationOnly()
        || parser->isCleanConfig() || parser->isAutoConfig() || parser->isListMetrics() || parser->isListMpis()
        || connectRequested;

    // 17. Screenshot mode.
    const bool screenshotMode = !parser->screenshotsValue().isEmpty();
    if (screenshotMode) {
        QGuiApplication::setDesktopSettingsAware(false);
        // Qt's proxy style carries the application's style adjustments here.
        QApplication::setStyle(new QProxyStyle(QStyleFactory::create(QStringLiteral("fusion"))));
        putEnvironment("MORVANE_DISABLE_AUTO_SESSIONS", "1");
        putEnvironment("MORVANE_IGNORE_VERSION_MISMATCH", "1");
    }

    // 18-19. The application object.
    if (!QCoreApplication::instance()) {
        if (consoleRun)
            new QCoreApplication(argc, argv);
        else
            new QApplication(argc, argv);
    }
    QCoreApplication::setApplicationName(QString::fromLatin1(ProductInfo::productName));
    QCoreApplication::setOrganizationDomain(QString::fromLatin1(ProductInfo::makerDomain));
    QCoreApplication::setOrganizationName(QString::fromLatin1(ProductInfo::makerName));
    const bool guiApplication = qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr;

    // 20. The built-in resources are registered by the libraries that hold them.

    // 21.
    if (guiApplication && !envSwitchEnabled("NO_SPLASH"))
        showSplashScreen();

    // 22. The installation.
    ProductPaths::instance()->setInstallationDirectory(
        installationDirectoryFor(QCoreApplication::applicationDirPath()));

    // 23. Every child process sees the installation.
    {
        TimingLog::Scope timed(QStringLiteral("Setting Morvane path env vars"));
        const QByteArray installation = QFile::encodeName(ProductPaths::instance()->installationDirectory());
        for (const char *name : {"MORVANE_CORVETH_PATH", "MORVANE_TOOLS_PATH", "KYRPATH"})
            putEnvironment(name, installation);
    }

    // 24. Icon resources.
    {
        TimingLog::Scope timed(QStringLiteral("Registering icon resources"));
        if (guiApplication && !envSwitchEnabled("NO_ICONS")) {
            registerIconResource(QStringLiteral("kyr-icons.rcc"), "Registering kyr-icons.rcc",
                                 "Failed to load icon resources.", parser);
            registerIconResource(QStringLiteral("platform-icons.rcc"), "Registering platform-icons.rcc",
                                 "Failed to load platform icon resources.", parser);
            registerIconResource(QStringLiteral("orq-icons.rcc"), "Registering orq-icons.rcc",
                                 "Failed to load ORQ icon resources.", parser);
            TimingLog::Scope timedIcon(QStringLiteral("Setting window icon"));
            NamedIcon windowIcon(QString::fromLatin1(ProductInfo::applicationIconName));
            QApplication::setWindowIcon(windowIcon.icon());
        }
    }

    // 25.
    QDir().mkpath(ProductPaths::instance()->userConfigDirectory());

    // 26. The console-error flag.
    setConsoleErrorFlag(envSwitchEnabled("ERRORS_TO_STDERR") || ::isatty(STDIN_FILENO) || !parser->isGui());

    // 27.
    setMainWindowPointer(nullptr);
    setConfigurationPointer(nullptr);
    QShutdownGroup::globalInstance()->setQuitOnShutdown(true);
    QShutdownGroup::globalInstance()->setAutoDelete(true);

    // 28. "remote:" paths.
    static RemoteFileEngineHandler *remoteFileEngine = new RemoteFileEngineHandler;
    Q_UNUSED(remoteFileEngine);

    // 29. Command-line errors.
    if (parser->hasError()) {
        tool->reportUsageError(parser->errorText());
        return 1;
    }

    // 30. The metric options.
    const int metricResult = runMetricOptionsStep(parser);
    if (metricResult >= 0)
        return metricResult;

    // 31.
    if (connectRequested) {
        tool->reportUsageError(QStringLiteral("Reverse Connect (--connect) is not supported on this platform."));
        return 1;
    }

    // 32.
    Portal::instance()->systemConfig = parser->systemConfigFile();

    // 33. The configuration of this run.
    KyrConfig *config = nullptr;
    if (screenshotMode) {
        QString systemFile;
        QString userFile;
        const int systemResult = Portal::instance()->createTempFile(systemFile);
        qDebug() << "Created temporary system config:" << (systemResult == 0);
        const int userResult = Portal::instance()->createTempFile(userFile);
        qDebug() << "Created temporary user config:" << (userResult == 0);
        config = new KyrConfig(systemFile, userFile);
        if (config->mpiVersionInfo().name() != QLatin1String("OpenMPI")) {
            qFatal("You need OpenMPI in your PATH to take the screenshots.");
            return 1;
        }
    } else {
        config = new KyrConfig(parser);
    }
    setConfigurationPointer(config);

    // 34. One-shot modes.
    if (parser->isListMpis()) {
        if (SessionLaunch *launch = Portal::instance()->sessionLaunch())
            launch->printMpiList();
        return 0;
    }
    if (parser->isVersion()) {
        tool->printVersionInformation();
        return 0;
    }
    if (parser->isHelp()) {
        tool->printHelp();
        return 0;
    }
    if (parser->isInformationOnly())
        return 0;

    // 35. From here on signals end the run in order.
    installSignalHandlers();

    // 36.
    Morphable::applySingleProcessOption(parser->isSingleProcess());

    // 37-38.
    if (parser->isAutoConfig())
        return autoConfigMode(parser, config);
    if (parser->isCleanConfig())
        return cleanConfigMode(config);

    // 39. The GUI run. A console run that no one-shot mode above served has
    // no window to show.
    if (!guiApplication)
        return 0;
    const bool userConfigFound = config->read();
    if (guiApplication && !screenshotMode) {
        config->applyStyle();
        config->applyGlobalFont();
    }
    if (handleFontOption(argc, argv))
        return 0;
    const bool restartedOnce = qEnvironmentVariableIsSet(kFontRestartMarker);
    if (restartedOnce) {
        qunsetenv(kFontRestartMarker);
        markEnvironmentChanged();
    }
    if (guiApplication && parser->isInteractive() && QFontDatabase().families().size() <= 3) {
        if (restartedOnce) {
            // The retry with X11 fonts found no more fonts: go on with what
            // there is rather than restarting again.
        } else {
            const QString product = QString::fromLatin1(ProductInfo::productName);
            qWarning("%s", qPrintable(QStringLiteral("%1 was unable to find any usable fontconfig fonts.\n%1 will "
                                                     "restart using X11 fonts instead.")
                                          .arg(product)));
            putEnvironment("QT_X11_NO_FONTCONFIG", "1");
            putEnvironment(kFontRestartMarker, "1");
            ::execve(QFile::encodeName(QCoreApplication::applicationFilePath()).constData(), argv, environ);
            return 1;
        }
    }
    if (!userConfigFound)
        config->saveAll();
    const bool welcomePage = !toolWithLogic->setupOfflineLogs(parser);
    if (!parser->isInteractive()) {
        config->resetUserSettings();
        config->setQueueUsed(false);
    }
    ProductPaths::instance()->setDebugMode(parser->isDebug() || envSwitchEnabled("DEBUG"));

    MainWindow *window = MainWindow::instance();
    setMainWindowPointer(window);
    toolObjects::set(DebuggerTool::instance(), ProfilerTool::instance());
    MainGUI *mainGUI = MorvaneToolWithLogic::startCurrent(parser);

    OfflineWatchdog *watchdog = OfflineWatchdog::create();
    if (!parser->isInteractive() && mainGUI) {
        QObject::connect(watchdog, SIGNAL(requestKillSession()), mainGUI, SLOT(killSession()));
        watchdog->start();
        QObject::connect(OfflineSupport::instance(), SIGNAL(requestKillSession()), mainGUI, SLOT(killSession()));
    }

    QMetaObject::invokeMethod(window, "show", Qt::DirectConnection);
    if (mainGUI) {
        mainGUI->setupStartupActions();
        if (welcomePage)
            QMetaObject::invokeMethod(mainGUI, "showWelcomePage", Qt::QueuedConnection);
        mainGUI->connectToRemoteSystemFromCmdLine();
    }

    if (parser->isConsole() || !parser->scriptFile().isEmpty() || !parser->commandsValue().isEmpty())
        qFatal("%s", qPrintable(QStringLiteral("%1 does not support scripts on this platform.")
                                    .arg(QString::fromLatin1(ProductInfo::productName))));

    if (screenshotMode && mainGUI) {
        if (Screenshots *screenshots = toolWithLogic->createScreenshots(window, mainGUI, nullptr)) {
            const QString script = parser->screenshotsValue();
            Coroutine *coroutine = Coroutine::build([screenshots, script] { screenshots->start(script); });
            coroutine->setAutoDelete(true);
            MainGUI::connectToolStartupOnce(mainGUI, coroutine, SLOT(cont()));
        }
    }

    closeSplashScreen();
    return runEventLoop(false);
}
