// A session's start: the tool's start-up sequencing, the user-facing start
// with its checks, the session-start routine that creates the system model,
// the start-up progress and the log, and the moment the session goes live.

#include "gui/maingui.h"

#include "common/envswitches.h"
#include "common/environmentlist.h"
#include "common/messagelisteners.h"
#include "common/productpaths.h"
#include "common/textexpansion.h"
#include "config/argparser.h"
#include "config/kyrconfig.h"
#include "config/kyrsettingsfile.h"
#include "config/morvanetool.h"
#include "config/sharedhelpers.h"
#include "debugger/model/jobsubmittedprogress.h"
#include "debugger/model/vprocess.h"
#include "debugger/model/vprocessgroup.h"
#include "debugger/model/vsystem2.h"
#include "gui/configsummary.h"
#include "gui/invalidjumpto.h"
#include "gui/iosummary.h"
#include "gui/jobsubmitteddialog.h"
#include "gui/logbookevent.h"
#include "gui/mainguiservices.h"
#include "gui/marginicons.h"
#include "gui/positionstring.h"
#include "gui/sourceviews/codeeditor.h"
#include "gui/sourceviews/editormanager.h"
#include "gui/startupprogressdialog.h"
#include "gui/featuredockwidget.h"
#include "gui/offlinesupport.h"
#include "gui/rundialogcalls.h"
#include "gui/sessionstarttexts.h"
#include "libs/util-gui/remotefiledialog.h"
#include "portal/debuggers.h"
#include "portal/filesystemerror.h"
#include "portal/portal.h"
#include "portal/portalutils.h"
#include "portal/remotefileinfo.h"
#include "protocol/replies/exception.h"
#include "protocol/replies/outputresponse.h"
#include "remote/remotelaunchmanager.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenuBar>

#include <climits>
#include <cstdio>

namespace {

// The configuration; the session road runs only with one.
KyrConfig &sessionConfig()
{
    // The pointer is dereferenced without a test, so code that may run before the configuration
    // exists has to test KyrConfig::instance() itself, as connectToolStartup does.
    return *KyrConfig::instance();
}

// Without ranks the message carries an empty process set, which is how text about no particular
// process is logged. The message lives on this stack frame, so its address is valid only while
// OfflineSupport::log runs.
void logSessionInfo(const QString &text, const ProcessSet &ranks = ProcessSet())
{
    LogMessage message(LogMessage::Info, text);
    message.setRanks(ranks);
    OfflineSupport::log(&message);
}

// Shared by the progress dialog's title and the logbook entry, so both show the same launch
// command: the launcher, one space, then its joined arguments.
QString expressLaunchTitle(const KyrConfig &config)
{
    return config.mpiRun(2) + QLatin1Char(' ') + joinArguments(config.mpiArguments(2));
}

} // namespace

// This body creates no handler and ignores both arguments; beginSession passes the null result on
// to setStringExceptionHandler.
QObject *MainGUIServices::createStringExceptionHandler(QObject *, bool)
{
    return nullptr;
}

// --- Tool start-up sequencing ---------------------------------------------------------

void MainGUI::setupStartupActions()
{
    connectToolStartup();
}

// The cast picks the QObject overload below. Without it the call would match this overload again
// and recurse without end.
bool MainGUI::connectToolStartupOnce(MainGUI *mainGUI, QObject *receiver, const char *slot)
{
    return connectToolStartupOnce(static_cast<QObject *>(mainGUI), receiver, slot);
}

// True means the action was connected or queued, false that an argument was null or Qt refused it.
// Both routes are queued, so the slot runs from the event loop and not inside the caller or the
// emitting code.
bool MainGUI::connectToolStartupOnce(QObject *sender, QObject *receiver, const char *slot)
{
    if (!sender || !receiver || !slot)
        return false;
    // Building the window runs pending events (restoring its layout), so the
    // start-up signal may already have gone when the start-up actions are
    // connected: then the action is queued at once instead of waiting for a
    // signal that does not come again.
    const auto *gui = qobject_cast<const MainGUI *>(sender);
    if (gui && gui->hasStarted()) {
        // SLOT() puts a one-character code before the signature, and invokeMethod wants the bare
        // method name. For SLOT(autoLoadFile()) the text "1autoLoadFile()" loses its first
        // character and then everything from the bracket on, leaving "autoLoadFile".
        const QByteArray signature = QMetaObject::normalizedSignature(slot + 1);
        const QByteArray name = signature.left(signature.indexOf('('));
        return QMetaObject::invokeMethod(receiver, name.constData(), Qt::QueuedConnection);
    }
    return QObject::connect(sender, SIGNAL(toolStartupOnce()), receiver, slot, Qt::QueuedConnection);
}


// Turns the command line into at most one deferred start-up action. The first matching case wins,
// so the order matters: an attach that also names a file starts the session and does not load the
// file.
void MainGUI::connectToolStartup()
{
    ArgParser *parser = m_parser;
    KyrConfig *config = KyrConfig::instance();
    if (!parser || !config)
        return;
    const bool interactive = parser->isInteractive();
    const char *slot = nullptr;
    if (parser->isAttach() && supportsStartOption()) {
        slot = SLOT(doStartSession());
    } else if (parser->isManualLaunch() && supportsManualLaunch()) {
        // Set now, because the slot runs later and the session start reads the mode from the
        // configuration. cleanupSession switches it off again unless the session is restarting.
        config->setManualLaunchModeEnabled(true);
        slot = SLOT(doStartSession());
    } else if (!parser->positionalFileName().isEmpty()) {
        slot = SLOT(autoLoadFile());
    } else if (parser->isExpressLaunch()) {
        // The run dialog needs a user and is skipped when "start" was given. Interactive without
        // "start" shows the dialog; interactive with "start", or any non-interactive run, starts
        // directly.
        slot = !parser->isSet(QStringLiteral("start")) && interactive ? SLOT(showRunDialog()) : SLOT(autoStartTool());
    } else if (parser->isSet(QStringLiteral("start")) || config->runOnce()
               || OfflineSupport::isAutoActionEnabled(QStringLiteral("RUN"))) {
        slot = SLOT(autoStartTool());
    } else if (!parser->programName().isEmpty() && allowRunDialogOnStartup()) {
        slot = SLOT(showRunDialog());
    }
    if (slot)
        connectToolStartupOnce(this, this, slot);
}

// --- The user-facing start ---------------------------------------------------------------

void MainGUI::doStartSession(bool fromAutoStartTool)
{
    KyrConfig &config = sessionConfig();
    if (m_parser && !m_parser->isInteractive() && m_parser->isManualLaunch())
        printManualLaunchHelp();
    // -1 stands for a count that is not known here, as in express launch mode, where the run
    // dialog is not asked. It passes startSession's test, which refuses only 0, and beginSession
    // adds no plugin processes to it.
    int processes = -1;
    if (!config.launchConfig().expressLaunchMode()) {
        config.saveAll();
        processes = RunDialogCalls::numProcesses(mRunDialog, config.effectiveNumProcesses());
    }
    // The flag becomes checkTarget, so the target program is checked here only for a start made by
    // autoStartTool; a start from elsewhere skips checkTargetApp.
    startSession(processes, fromAutoStartTool);
}

void MainGUI::printManualLaunchHelp()
{
    MorvaneTool *tool = MorvaneTool::current();
    const QString client = QStringLiteral("corveth-client");
    const QString install = Portal::instance() ? Portal::instance()->installDirectory() : QString();
    const QString example = tr("job-launcher %1 myprogram").arg(QDir(install).filePath(QStringLiteral("bin/") + client));
    // The three values go into one arg() call, which replaces all markers in a single pass; a "%2"
    // inside the install path would stay as it is.
    const QString text =
        tr("The Manual Launch feature allows you to start multi-process programs that don't use a traditional MPI "
           "launching command such as mpirun.\nYou must run each process you want to %1 manually using the %2 "
           "command.\nExample:\n\n%3\n")
            .arg(tool ? tool->verb() : QString(), client, example);
    std::fputs(qPrintable(text), stdout);
    // Standard output may be fully buffered when it is redirected; the flush gets the instructions
    // out before the session starts waiting for the user's processes.
    std::fflush(stdout);
}

// Runs the checks in order, and each one that fails goes through abortStartSession and returns
// before a system model is created. Exceptions thrown as pointers by the checks or by beginSession
// end up in the catch block, which owns them.
void MainGUI::startSession(int numProcesses, bool checkTarget)
{
    try {
        if (mainWindow())
            mainWindow()->show();
        if (MainGUIServices *shared = mExceptionHandler ? services() : nullptr)
            shared->clearExceptionHandler(mExceptionHandler);
        // Emptied before beginSession, because startSessionLog already adds its "Logging to" line
        // to the new session's summary.
        mIOSummary.clear();
        if (!checkSharedDirectory(false, false)) {
            abortStartSession();
            return;
        }
        const char *crayVariable = nullptr;
        MorvaneTool *tool = MorvaneTool::current();
        if (tool && tool->isDebugger() && !crayCudaServiceAllowed(&crayVariable)) {
            abortStartSession();
            // The error is a local object passed by address, so receivers must be done with it
            // when the emit returns. The session is aborted first, so they already find the start
            // undone.
            Exception error(4032, QString::fromLatin1(crayVariable));
            emit reportException(&error);
            return;
        }
        if (checkTarget && !checkTargetApp()) {
            abortStartSession();
            return;
        }
        // Only zero is refused. A negative count means "not known" and goes on.
        if (numProcesses == 0) {
            abortStartSession();
            Exception error(5004, QStringLiteral("startSession: size returned zero"));
            emit reportException(&error);
            return;
        }
        // Replaces whatever count came in, -1 included. It follows the zero test, so a count of
        // zero is still an error in single-process mode.
        if (sessionConfig().singleProcessMode())
            numProcesses = 1;
        hideWelcomePage();
        emit sessionInitiating();
        // Lets pending work such as repaints happen before the model is built. User input and
        // socket events are held back, so that a click or arriving data cannot re-enter the start
        // halfway through.
        if (m_active)
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers);
        beginSession(numProcesses);
    } catch (Exception *e) {
        // Once a model exists it reports the failure itself; before that the signal is the only
        // way to tell the user. The exception is deleted only after either has returned.
        if (mSystem)
            mSystem->internalException(e, nullptr, true);
        else
            emit reportException(e);
        delete e;
    }
}

// --- The session-start routine ------------------------------------------------------------

void MainGUI::beginSession(int numProcesses)
{
    mStarting = true;
    mSharedDirectoryVerified = false;
    // Plugin processes are added on top of the user's count. With 8 requested and plugins needing
    // 2 and 1, the session is created for 11; an unknown count of -1 stays -1.
    const int first = firstPluginProcessCount(ProcessRankSet());
    const int second = secondPluginProcessCount();
    if (numProcesses > 0)
        numProcesses += first + second;
    const int secondOrNone = second < 1 ? INT_MIN : second;
    Q_UNUSED(secondOrNone);

    // Has to come before the launch parameters are collected, so that extra arguments left from an
    // earlier session are gone by then.
    configureLaunch();
    LaunchParams params = sessionLaunchParams(numProcesses);
    const QString debugger = sessionDebuggerName();
    prepareSessionInput();

    createToolComponents();
    if (MainGUIServices *shared = mProgramOutputView ? services() : nullptr)
        shared->clearProgramOutput(mProgramOutputView);
    if (mIODock)
        mIODock->setEnabled(true);
    KyrConfig &config = sessionConfig();
    // Both overrides are temporary: attaching forces memory debugging on, opening core files
    // forces it off, and attach wins if both modes are set. cleanupSession lifts them when the
    // session ends without a restart.
    if (config.attachModeEnabled())
        config.setMemoryDebuggingTemporarilyEnabled(true);
    else if (config.coreModeEnabled())
        config.setMemoryDebuggingTemporarilyDisabled(true);

    // A session before this one may still be ending: its end goes on by
    // itself (systemModelDestroyed), and this session is not ending.
    mSessionEnding = false;
    // From here on mSystem identifies this session. systemModelDestroyed compares the destroyed
    // object with it, which is how the late end of an earlier model is told apart from the end of
    // this one.
    mSystem = new VSystem2(params, debugger, this);
    if (MainGUIServices *shared = services())
        mSystem->setStringExceptionHandler(shared->createStringExceptionHandler(mSystem, m_parser && m_parser->isInteractive()));
    // The order is needed: the dialog's title may ask the model for the program name, the
    // connections need both objects, and startSessionLog starts the model, whose first signals
    // would be lost if nothing were connected yet.
    createStartupProgress(numProcesses);
    connectSystemSignals();
    connectStartupProgress();
    startSessionLog(numProcesses);
    // Starting can fail and end the session at once, which may leave no model. The steps below
    // dereference mSystem, so they must not run then.
    if (!mSystem)
        return;
    logSessionStart(numProcesses);
    // If killSession was called during the start, mSessionEnding is true again and the window is
    // not put into the state of a running session.
    if (!mSessionEnding)
        applySessionStartState();
}

// Gathers what the model needs to launch. The count already includes plugin processes and may be
// -1, and the MPC task count is 0 for other MPI versions.
LaunchParams MainGUI::sessionLaunchParams(int numProcesses)
{
    KyrConfig &config = sessionConfig();
    LaunchParams params;
    params.processCount = numProcesses;
    params.nodeCount = config.numNodes();
    // Processes per node travel in the launch configuration.
    params.mpcTaskCount = config.mpiVersionInfo().isMpcFramework() ? config.numMpcTasks() : 0;
    params.openMpThreads = config.jobOpenMPThreads();
    params.environment = collectLaunchEnvironment();
    // Without a configured directory the far side's working directory.
    params.workingDirectory = config.workingDirectory();
    if (params.workingDirectory.isEmpty()) {
        // If there is no portal or its query fails, the directory stays empty; that does not stop
        // the start.
        PortalUtils *utils = Portal::instance() ? Portal::instance()->portalUtils() : nullptr;
        if (utils)
            params.workingDirectory = utils->workingDirectory().valueOr(QString());
    }
    return params;
}

// A debugger forced through the environment is used only if the known list contains it; without a
// list no name counts as known, and the default is used after a warning. The forced name is
// returned as given, while a configured "gdb-82" becomes "gdb-121" in tools that are not a
// debugger.
QString MainGUI::sessionDebuggerName() const
{
    KyrConfig &config = sessionConfig();
    const QString forced = envString(envSwitchName("FORCE_DEBUGGER"));
    if (!forced.isEmpty()) {
        const Maybe<QStringList> known = Portal::debuggers() ? Portal::debuggers()->getDebuggerNames()
                                                             : Maybe<QStringList>();
        if (known.isValid() && known.value().contains(forced))
            return forced;
        qWarning("%s is not a valid debugger name", qPrintable(forced));
        return config.defaultDebugger();
    }
    QString name = config.defaultDebugger();
    MorvaneTool *tool = MorvaneTool::current();
    if (tool && !tool->isDebugger() && (name == QLatin1String("default") || name == QLatin1String("gdb-82")))
        name = QStringLiteral("gdb-121");
    return name;
}

void MainGUI::prepareSessionInput()
{
    KyrConfig &config = sessionConfig();
    const bool inputFile = config.inputFileEnabled() && !config.inputFile().isEmpty();
    const bool interactive = m_parser && m_parser->isInteractive();
    bool forward = false;
    // An input file rules out forwarding the tool's own standard input. Otherwise an interactive
    // run forwards only with ALWAYS_FORWARD_STDIN, and a non-interactive one forwards unless
    // NEVER_FORWARD_STDIN is set. ALWAYS beats NEVER: with both set the result is true, with NEVER
    // alone it is false.
    if (!inputFile) {
        const bool always = envIsEnabled(envSwitchName("ALWAYS_FORWARD_STDIN"));
        if (interactive)
            forward = always;
        else
            forward = envIsEnabled(envSwitchName("NEVER_FORWARD_STDIN")) ? always : true;
    }
    config.setForwardStdin(forward);

    const MPIVersionInfo mpi = config.mpiVersionInfo();
    const bool offersInput = RunDialogCalls::offersProgramInput(mRunDialog);
    // Typed input is offered only if the run dialog offers it and nothing stands against it:
    // forwarded standard input, attaching, core files, or an MPI version whose stdin mode is 2.
    // Needs the forward decision made above.
    mSessionInputEnabled = offersInput && !forward && !config.attachModeEnabled() && !config.coreModeEnabled()
        && !(mpi.isValid() && mpi.isMpi() && mpi.stdinMode() == 2);
    setInputEnabled(mSessionInputEnabled);
    setRocmDebugging(config.isRocmActive());
    // The environment switch turns the CUDA side on even when the configuration does not have CUDA
    // active.
    setCudaDebugging(config.isCudaActive() || envIsEnabled(envSwitchName("CUDA_FAKE_KERNEL")));
}

void MainGUI::createStartupProgress(int numProcesses)
{
    KyrConfig &config = sessionConfig();
    QString title;
    // Manual launch is tested first and leaves the title empty even if express launch is on too.
    // Express launch shows the full command line; otherwise only the file name is shown, so
    // "/work/bin/solver" becomes "solver".
    if (config.manualLaunchModeEnabled()) {
        // The user starts the processes; no program to name.
    } else if (config.launchConfig().expressLaunchMode()) {
        title = config.mpiEnabled() ? expressLaunchTitle(config)
                                      : config.applicationPath() + QLatin1Char(' ') + config.arguments();
    } else {
        title = QFileInfo(mSystem->programName()).fileName();
    }
    mStartupProgressDialog = new StartupProgressDialog(mainWindow(), title, numProcesses);
    mStartupProgressDialog->setWindowFlags(mStartupProgressDialog->windowFlags() & ~Qt::WindowContextHelpButtonHint);
}

// Ties the dialog to the model for the length of the start. The dialog is shown only when the
// model reports that debuggers are starting, so a start that fails earlier does not flash it up.
void MainGUI::connectStartupProgress()
{
    StartupProgressDialog *dialog = mStartupProgressDialog;
    VSystem2 *system = mSystem;
    connect(system, &VSystem2::debuggersStarting, dialog, &QWidget::show);
    connect(dialog, &StartupProgressDialog::cancel, system, &VSystem2::cancelStartup);
    connect(dialog, &StartupProgressDialog::pause, system, &VSystem2::pauseAll);
    connect(system, &VSystem2::processesConnected, dialog, &StartupProgressDialog::processesConnected);
    connect(system, &VSystem2::processesReady, dialog, &StartupProgressDialog::processesReady);
    connect(system, &VSystem2::processesDisconnected, dialog, &StartupProgressDialog::processesDisconnected);
    connect(system, &VSystem2::processesUnready, dialog, &StartupProgressDialog::processesUnready);
    connect(system, &VSystem2::startupMessage, dialog, &StartupProgressDialog::showUserMessage);
    connect(this, &MainGUI::sessionStartupOutputReceived, dialog, &StartupProgressDialog::appendOutput);
    // Success and session end both dispose of the dialog. Whichever comes first does it, and Qt
    // drops the remaining connections when the dialog is destroyed.
    connect(this, &MainGUI::sessionStartupComplete, dialog, &StartupProgressDialog::safeDeleteLater);
    connect(this, &MainGUI::sessionTerminating, dialog, &StartupProgressDialog::safeDeleteLater);
}

void MainGUI::startSessionLog(int numProcesses)
{
    KyrConfig &config = sessionConfig();
    // This launch time goes into the automatic log file name and the logbook's start entry.
    // finishStartup later replaces it with the time the session went live.
    mSessionStartTime = QDateTime::currentDateTime();
    bool debugLogging = ProductPaths::instance()->isDebugMode();
    QString logPath = mLogFilePath;
    // The local portal counts as connected: a local session logs as a
    // remote one does.
    Portal *portal = Portal::instance();
    const bool connected = portal && portal->isConnected();
    const bool remote = RemoteLaunchManager::isConnected();
    const bool loggingOn = SessionStartTexts::isLoggingOn(connected, remote, mLoggingMode);
    // With mode 0 the path set by the user and the product's debug setting stand. Mode 3 forces
    // debug logging; mode 1 allows it up to 64 processes, so 64 logs in debug mode, 65 does not,
    // and an unknown count of -1 does. Other modes keep the product's setting but still get an
    // automatic file name.
    if (mLoggingMode != 0) {
        if (mLoggingMode == 3)
            debugLogging = true;
        else if (mLoggingMode == 1)
            debugLogging = numProcesses <= 64;
        const QString name = SessionStartTexts::automaticLogFileName(
            config.applicationPath(), config.launchConfig().expressLaunchMode(), numProcesses, mSessionStartTime);
        logPath = QDir(mLogDirectory).filePath(name);
        const QString line = (debugLogging ? QStringLiteral("Logging to: %1 (debug mode)")
                                           : QStringLiteral("Logging to: %1"))
                                 .arg(logPath)
            + QLatin1Char('\n');
        appendProgramOutput(line, 3);
    }
    // Only a session without a remote connection falls back to the debug log path; a remote one
    // passes the empty path on to the model.
    if (logPath.isEmpty() && !remote)
        logPath = debugLogFilePath("LOG", QStringLiteral("kyr"), QString());
    mSessionLogPath = logPath;
    try {
        mSystem->startSession(logPath, debugLogging, loggingOn);
    } catch (Exception *e) {
        // Handled here and not in startSession, so beginSession carries on and decides by mSystem
        // and mSessionEnding whether there is still a session to set up.
        mSystem->internalException(e, nullptr, true);
        delete e;
    }
}

void MainGUI::logSessionStart(int numProcesses)
{
    KyrConfig &config = sessionConfig();
    const QString startText = mSessionStartTime.toString(Qt::TextDate);
    if (config.launchConfig().expressLaunchMode()) {
        logSessionInfo(tr("Launching %1\nat %2").arg(expressLaunchTitle(config), startText));
        return;
    }
    const bool attach = config.attachModeEnabled();
    // Nothing is logged when there is no program to name: the user launches it by hand, or the
    // attach was made without a program path. The working directory and environment entries are
    // left out as well.
    if (config.manualLaunchModeEnabled() || (attach && config.applicationPath().isEmpty()))
        return;
    // An unknown count of -1 is raised to 0 here, so the set is not built from a negative number.
    const ProcessSet ranks(0, qMax(0, numProcesses));
    const QString program = mSystem->programName().isEmpty() ? config.applicationPath() : mSystem->programName();
    Portal *active = Portal::activePortal();
    const RemoteFileInfo info = active ? active->getFileInfo(program) : RemoteFileInfo();
    const QString modified = info.lastModified.isValid() ? info.lastModified.toString(Qt::TextDate) : tr("Unknown");
    const QString text = attach ? tr("Attaching to program %1 %2\nat %3\nExecutable modified on %4")
                                : tr("Launching %1 %2\nat %3\nExecutable modified on %4");
    // All four values are filled in together. Replaced one after another, a program argument such
    // as "%3" would be taken for a marker and swallow the start time.
    logSessionInfo(text.arg(program, config.arguments(), startText, modified), ranks);
    if (!config.workingDirectory().isEmpty())
        logSessionInfo(tr("Working directory set to %1").arg(config.workingDirectory()), ranks);
    const QString environment = config.mpiEnvironmentVariables();
    if (!environment.isEmpty()) {
        // The logbook is shown, saved and shared: values that look like
        // secrets stay out of it.
        logSessionInfo(tr("Adding environment variables:\n%1").arg(SessionStartTexts::maskedEnvironment(environment)),
                       ranks);
    }
}

void MainGUI::applySessionStartState()
{
    KyrConfig &config = sessionConfig();
    setCoreMode(config.coreModeEnabled());
    // The multi-process wording is dropped only in single-process mode or when exactly one process
    // is visible; 4 processes, or a count of 0, keep it.
    Morphable::setMultiProcess(!config.singleProcessMode() && mSystem->visibleProcessCount() != 1);
    StartupProgressDialog *dialog = mStartupProgressDialog;
    if (!dialog)
        return;
    dialog->setDebugStarterProcess(mSystem->isDebugStarterProcess());
    dialog->setManualLaunch(config.manualLaunchModeEnabled());
    QString launcher = config.launchConfig().expressLaunchMode() ? config.mpiRun(2)
                                                                 : config.mpiVersionInfo().mpirunCommand();
    // Only the file name is shown: "/usr/lib/mpi/bin/mpiexec" becomes "mpiexec", and an empty
    // command becomes "mpirun".
    launcher = launcher.isEmpty() ? QStringLiteral("mpirun") : QFileInfo(launcher).fileName();
    dialog->setMpirunName(launcher);
    if (!config.manualLaunchModeEnabled())
        return;
    const QString install = Portal::instance()->installDirectory();
    QString command = QDir(install).filePath(QStringLiteral("bin/corveth-client")) + QLatin1Char(' ');
    // The user has to copy this command to start each process. With session cookies it points to
    // the session file; otherwise it names host and session, for example "--kyrhost node1
    // --kyrsession 7".
    if (config.launchConfig().sessionCookiesEnabled())
        command += QStringLiteral(" --kyrsessionfile ") + mSystem->sessionFileName();
    else
        command += QStringLiteral("--kyrhost ") + mSystem->hostName() + QStringLiteral(" --kyrsession ")
            + QString::number(mSystem->sessionId());
    dialog->setKyrDebuggerCommandLine(command);
}

// --- The session goes live ---------------------------------------------------------------

void MainGUI::finishStartup()
{
    // With no processes there is no session to show. The kill is queued so that the teardown does
    // not run inside the call that reported the end of the start-up; false means the start page is
    // not asked for.
    if (VProcess::processCount() == 0) {
        QMetaObject::invokeMethod(this, [this] { killSession(false); }, Qt::QueuedConnection);
        return;
    }
    try {
        if (mainWindow() && mainWindow()->menuBar())
            mainWindow()->menuBar()->update();
        // Both flags are set before setupSession and the signals, so receivers already see a
        // running session. killSession uses the first to decide whether there is a session worth
        // saving.
        mSessionRunning = true;
        mSessionStarted = true;
        setupSession();
        emit sessionInitiated();
        emit numProcsChanged(0, VProcess::processCount());
        // Also closes the start-up progress dialog, which is connected to this signal, so it comes
        // after the session has been set up.
        emit sessionStartupComplete(mSystem);
        mSessionStartTime = QDateTime::currentDateTime();
        autoSaveSession();
        // The job is played once it is idle (at once when nothing is owed).
        if (OfflineSupport::isAutoActionEnabled(QStringLiteral("START")))
            OfflineSupport::invokeWhenNotBusy(this, SLOT(continueInOfflineMode()));
    } catch (Exception *e) {
        emit reportException(e);
        delete e;
    }
}

void MainGUI::abortStartSession()
{
    // A start that waits for a background step (the profiler's preloads)
    // must not go on once it was ended.
    mStarting = false;
    // showWelcomePage hides the previous-output button while this flag is set, so an aborted start
    // must not leave it on.
    mHidePreviousOutput = false;
    RunDialogCalls::setRunning(mRunDialog, false);
    killAndClearSession();
}

void MainGUI::startupCancelled()
{
    mHidePreviousOutput = false;
    // Unlike the kill in finishStartup, a cancelled start asks for the start page once the session
    // has ended.
    killSession(true);
}

void MainGUI::showJobSubmittedDialog(JobSubmittedProgress *progress)
{
    if (!progress)
        return;
    auto *dialog = new JobSubmittedDialog(mainWindow());
    // Deleted once it has told what closed it: a deletion on close would
    // drop the queued cancel request.
    connect(dialog, &JobSubmittedDialog::cancelled, dialog, &QObject::deleteLater);
    connect(dialog, &QDialog::accepted, dialog, &QObject::deleteLater);
    connect(dialog, &JobSubmittedDialog::launchAssistant, this, &MainGUI::launchAssistantAutoParent);
    // The progress object is the receiver, so Qt drops this connection if it is destroyed before
    // the dialog.
    connect(dialog, &JobSubmittedDialog::cancelled, progress, &JobSubmittedProgress::requestCancel);
    connect(dialog, &JobSubmittedDialog::exception, this, &MainGUI::reportException);
    // QDialog already has done(int); the empty qOverload selects the dialog's version without
    // arguments to match the signal.
    connect(progress, &JobSubmittedProgress::done, dialog, qOverload<>(&JobSubmittedDialog::done));
    connect(progress, &JobSubmittedProgress::jobIdSet, dialog, &JobSubmittedDialog::setJobId);
    dialog->displayQueue(progress->context());
    dialog->setModal(false);
    dialog->show();
}

void MainGUI::reportInvalidJumpTo(const QString &position)
{
    EditorManager *editors = mEditorManager;
    CodeEditor *editor = editors ? editors->activeEditor() : nullptr;
    if (!editor)
        return;
    const InvalidJumpToExplanation explanation = explainInvalidJumpTo(PositionString(position));
    const QIcon icon(marginIconsForHeight(16).value(12));
    // Removed under the same key first, so a second bad position replaces the banner and does not
    // stack another one.
    editor->removeBanner(invalidJumpToBannerKey());
    editor->pushBanner(invalidJumpToBannerKey(), explanation.message(), explanation.advice, icon, true);
}

void MainGUI::printConfigSummary()
{
    const std::unique_ptr<ConfigSummary> summary(createConfigSummary(false));
    if (summary)
        printAndLogAsInformation(summary->toString());
}

void MainGUI::printToolBanner()
{
    if (MorvaneTool *tool = MorvaneTool::current())
        printAndLogAsInformation(tool->versionBanner().trimmed());
}

void MainGUI::printAndLogAsInformation(const QString &text)
{
    // The text is passed as an argument and not as the format, so percent signs in a summary or
    // banner are printed as they are.
    std::fprintf(stderr, "%s\n", qPrintable(text));
    std::fflush(stderr);
    logSessionInfo(text);
}

// An empty reason means success. A read code other than 0 gives a file problem, and a missing
// portal is treated the same way through NoResult; text that was read must still pass the settings
// file's own check. The problem pointer may be null, and on success it receives an empty string.
bool MainGUI::readSessionDocument(Portal *portal, const QString &path, QString &text, QString *problem)
{
    QString why;
    QString reason;
    const int code = portal ? portal->readTextFile(path, text, &reason) : int(FileSystemError::NoResult);
    if (code != 0)
        why = fileReadProblem(code, reason);
    else
        why = KyrSettingsFile::problem(text);
    if (problem)
        *problem = why;
    return why.isEmpty();
}

bool MainGUI::loadSessionFile(const QString &path, QString *problem)
{
    // Checked before anything changes: a file of another kind leaves the
    // pending session as it was.
    QString text;
    if (readSessionDocument(Portal::instance(), path, text, problem)) {
        // The text is kept as the pending session until killSession clears it. Both load passes, 0
        // and then 1, work from this same copy.
        mPendingSessionText = text;
        KyrSettingsFile::load(mPendingSessionText, 0);
        KyrSettingsFile::load(mPendingSessionText, 1);
        return true;
    }
    // A warning for the log: the caller tells the user in the window.
    qWarning("Can't open session '%s'", qPrintable(path));
    return false;
}

QStringList MainGUI::collectLaunchEnvironment()
{
    // The run dialog's environment section writes this list.
    return sessionConfig().mpiEnvironment();
}

void MainGUI::configureLaunch()
{
    sessionConfig().clearExtraArguments();
}

// Takes in the processes that exist at the time of the call, so it is of use only once they have
// been created; later ones are not added here.
void MainGUI::createAllGroup()
{
    auto *all = new VProcessGroup(tr("All"), QColor());
    all->addProcesses(VProcess::allProcesses());
    VProcessGroup::setCurrent(all);
}

void MainGUI::appendProgramOutput(const QString &text, int channel)
{
    // The summary receives the text even when there are no services to show it in the output view,
    // so the session's output record does not depend on the view.
    mIOSummary.addText(text, channel);
    if (MainGUIServices *shared = services())
        shared->appendProgramOutput(mProgramOutputView, text, channel);
}
