#include "gui/maingui.h"

#include "gui/dialoghelpkey.h"
#include "gui/windowsonscreen.h"

#include "common/envswitches.h"
#include "common/productpaths.h"
#include "config/argparser.h"
#include "config/kyrconfig.h"
#include "config/optionsdialog.h"
#include "debugger/model/vprocessgroup.h"
#include "debugger/model/vsystem2.h"
#include "gui/argumentapplier.h"
#include "gui/featuredockwidget.h"
#include "gui/frontendapplicationproperties.h"
#include "gui/mainguiservices.h"
#include "gui/rundialog.h"
#include "gui/mainwindow.h"
#include "gui/welcomepage.h"
#include "gui/toolobjects.h"
#include "gui/morvanetoolwithlogic.h"
#include "gui/projectfiles/projectfiles.h"
#include "gui/projectfiles/projectfilesindex.h"
#include "gui/sourceviews/codeeditor.h"
#include "gui/sourceviews/editormanager.h"
#include "gui/sourceviews/findinfilesdialog.h"
#include "gui/sourceviews/gotoline.h"
#include "remote/remotelaunchuilogic.h"

#include <QActionGroup>
#include <QApplication>
#include <QDateTime>
#include <QDesktopWidget>
#include <QDialog>
#include <QDir>
#include <QDockWidget>
#include <QEvent>
#include <QFontDatabase>
#include <QHelpEvent>
#include <QMainWindow>
#include <QMenu>
#include <QScreen>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedWidget>
#include <QStatusBar>
#include <QThread>
#include <QToolBar>
#include <QToolTip>
#include <QVBoxLayout>

namespace {

MainGUIServices *s_mainGUIServices = nullptr;

} // namespace

MainGUIServices::~MainGUIServices() = default;

QString MainGUIServices::programmingModelName()
{
    return QStringLiteral("MPI");
}

void MainGUI::setServices(MainGUIServices *services)
{
    s_mainGUIServices = services;
}

MainGUIServices *MainGUI::services()
{
    return s_mainGUIServices;
}

MainGUI::MainGUI(QMainWindow *window, ArgParser *parser, QObject *parent)
    : QObject(parent), m_window(window), m_parser(parser)
{
    setObjectName(QStringLiteral("MainGUI"));
    mGroupActionGroup = new QActionGroup(this);
    mGroupActionGroup->setExclusive(true);

    mAutoSwitchTimer = new QTimer(this);
    mAutoSwitchTimer->setSingleShot(true);
    mRestartTimer = new QTimer(this);
    mRestartTimer->setSingleShot(true);
    mRestartTimer->setObjectName(QStringLiteral("RestartTimer"));
    mStatusMessageTimer.setSingleShot(true);
    mStatusMessageTimer.setInterval(1000);
    if (window)
        connect(&mStatusMessageTimer, &QTimer::timeout, window->statusBar(), &QStatusBar::clearMessage);

    mDialogHelpKey = new DialogHelpKey(window, this);
    mWindowsOnScreen = new KeepWindowsOnScreen(this);

    mLogbookNoUserOutput = envIsEnabled(envSwitchName("LOGBOOK_NO_USER_OUTPUT"));

    // Queued, so that whatever start-up connects after construction (the
    // first action, a screenshot script) sees the signal.
    QTimer::singleShot(0, this, &MainGUI::emitToolStartupOnce);
}

MainGUI::~MainGUI()
{
    if (QMainWindow *window = m_window.data()) {
        const QList<QToolBar *> toolBars = window->findChildren<QToolBar *>();
        for (QToolBar *toolBar : toolBars)
            delete toolBar;
    }
    delete mProjectFilesSearchShortcut.data();
    delete mViCommandShortcut.data();
    delete mExceptionHandler.data();
    // The start page and the code viewer hold this controller; they go
    // with it rather than outlive it in the window.
    delete mCentralWidgetContainer.data();
    if (VProcess::listener() == static_cast<VProcessListener *>(this))
        VProcess::setListener(nullptr);
}

void MainGUI::emitToolStartupOnce()
{
    if (m_started)
        return;
    m_started = true;
    emit toolStartupOnce();
}

MainWindow *MainGUI::shellWindow() const
{
    return qobject_cast<MainWindow *>(m_window.data());
}

void MainGUI::addDock(Qt::DockWidgetArea area, QDockWidget *dock)
{
    if (MainWindow *window = shellWindow())
        window->addDockWidget(area, dock);
    else
        mainWindow()->addDockWidget(area, dock);
}

bool MainGUI::isWelcomePageShowing() const
{
    return mWelcomeStack && mWelcomeStack->currentIndex() == 0;
}

// ---------------------------------------------------------------------------
// Building the window
// ---------------------------------------------------------------------------

void MainGUI::buildMainWindow()
{
    applyArguments();
    createLogDirectory();
    createProjectFilesIndex();
    if (MainGUIServices *shared = services())
        shared->connectSharedServices(this);
    setupDockOptions();
    createCentralContainer();
    createExceptionHandler();
    createRemoteLaunchUiLogic();
    createCentralStack();
    createRunDialogAndConnect();
    createEditorManager();
    createGotoLineDialog();
    createIODock();
    createViCommandLabel();
    createIdleLabel();
    createConnectedToLabel();
    createStoppedProcsManager();
    connectRemoteLaunchManager();
    createBuildManager();
    connectConfigAndListener();
    applyAltColourScheme();
}

void MainGUI::createLogDirectory()
{
    const QString configDirectory = ProductPaths::instance()->userConfigDirectory();
    mLogDirectory = QDir(configDirectory).filePath(QStringLiteral("logs"));
    if (!QFileInfo::exists(mLogDirectory))
        QDir().mkdir(mLogDirectory);
}

void MainGUI::setupDockOptions()
{
    QMainWindow *window = mainWindow();
    window->setDockOptions(QMainWindow::AllowTabbedDocks);
    window->setTabPosition(Qt::AllDockWidgetAreas, QTabWidget::North);
}

void MainGUI::createCentralContainer()
{
    mCentralWidgetContainer = new QWidget(mainWindow());
    mCentralWidgetContainer->setObjectName(QStringLiteral("MainGUI::mCentralWidgetContainer"));
    auto *layout = new QVBoxLayout(mCentralWidgetContainer);
    layout->setContentsMargins(0, 0, 0, 0);
    mainWindow()->setCentralWidget(mCentralWidgetContainer);
}

void MainGUI::createExceptionHandler()
{
    if (MainGUIServices *shared = services())
        mExceptionHandler = shared->createExceptionHandler(this);
}

void MainGUI::createCentralStack()
{
    mWelcomeStack = new QStackedWidget(mCentralWidgetContainer);
    mWelcomeStack->setObjectName(QStringLiteral("MainGUI::mWelcomeStack"));
    mCentralWidgetContainer->layout()->addWidget(mWelcomeStack);

    mWelcomePage = createWelcomePage(mWelcomeStack);
    if (mWelcomePage) {
        mWelcomePage->setObjectName(QStringLiteral("MainGUI::mWelcomePage"));
        mWelcomePage->setToolButtons(toolObjects::debuggerTool, toolObjects::profilerTool);
    }
    mWelcomePageArea = new QScrollArea;
    mWelcomePageArea->setObjectName(QStringLiteral("MainGUI::mWelcomePageArea"));
    mWelcomePageArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mWelcomePageArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mWelcomePageArea->setWidgetResizable(true);
    if (mWelcomePage)
        mWelcomePageArea->setWidget(mWelcomePage);
    mWelcomeStack->insertWidget(0, mWelcomePageArea);
    mWelcomeStack->setCurrentIndex(0);

    if (mWelcomePage) {
        connect(mWelcomePage, &WelcomePage::quitClicked, mainWindow(), &QWidget::close);
        connect(mWelcomePage, &WelcomePage::optionsClicked, this, [this] { showOptions(0); });
        connect(mWelcomePage, &WelcomePage::linkHovered, this, &MainGUI::linkHovered);
        connect(mWelcomePage, &WelcomePage::switchToKyr, this, [this] { switchToKyr(nullptr); });
        connect(mWelcomePage, &WelcomePage::switchToOrq, this, [this] { switchToOrq(nullptr); });
    }
    connect(mAutoSwitchTimer, &QTimer::timeout, this, &MainGUI::autoSwitchProcess);
    connect(mRestartTimer, &QTimer::timeout, this, &MainGUI::showWelcomePage);
}

void MainGUI::createEditorManager()
{
    mEditorManager = new EditorManager(this);
    mEditorManager->createViews(mWelcomeStack);
    // The start page stays in front until a session or a file shows code.
    mWelcomeStack->setCurrentIndex(0);
    connect(mEditorManager, &EditorManager::docsChanged, this, &MainGUI::docsChanged);
    connect(mEditorManager, &EditorManager::fileSaved, this, &MainGUI::onFileSaved);
    if (mProjectFilesIndex)
        connect(mProjectFilesIndex, &ProjectFilesIndex::filesChanged, mEditorManager,
                &EditorManager::reloadEditorsDisplayingMissingFiles);
    connectToolSignals();
    setupVersionControl();
}

void MainGUI::createIODock()
{
    auto *dock = new FeatureDockWidget(mainWindow());
    dock->setObjectName(QStringLiteral("mIODock"));
    dock->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable
                      | QDockWidget::DockWidgetFloatable);
    dock->setWindowTitle(tr("Input/Output[*]"));
    addDock(Qt::BottomDockWidgetArea, dock);
    dock->setEnabled(false);
    mIODock = dock;

    MainGUIServices *shared = services();
    if (!shared)
        return;
    QWidget *stdinPanel = nullptr;
    // The services connect the view to the dock's title and its input
    // panel to this controller.
    mProgramOutputView = shared->createProgramOutputView(this, dock, &stdinPanel);
    if (!mProgramOutputView)
        return;
    dock->setWidget(mProgramOutputView);
    mStdinPanel = stdinPanel;
}

void MainGUI::createIdleLabel()
{
    mIdleLabel = new IdleLabel(this, mainWindow(), QStringLiteral("IdleDisplay"));
    mIdleLabel->setText(tr("Ready"));
    mainWindow()->statusBar()->addPermanentWidget(mIdleLabel);
    setupIdleDisplayNoSession();
}

void MainGUI::setupIdleDisplayNoSession()
{
    mIdleLabel->setEnabled(false);
    updateWindowTitle(QString());
}

void MainGUI::createStoppedProcsManager()
{
    MainGUIServices *shared = services();
    if (!shared)
        return;
    mStoppedProcsManager = shared->createStoppedProcsManager(this);
}

void MainGUI::createBuildManager()
{
    if (MainGUIServices *shared = services())
        mBuildManager = shared->createBuildManager(this);
}

void MainGUI::connectConfigAndListener()
{
    if (KyrConfig *config = KyrConfig::instance()) {
        connect(config, &KyrConfig::changed, this, &MainGUI::configChanged);
        connect(config, &KyrConfig::settingsNotSaved, this, &MainGUI::tellSettingsNotSaved);
    }
    VProcess::setListener(this);
    if (MainWindow *window = shellWindow())
        connect(window, &MainWindow::aboutToClose, this, &MainGUI::onMainWindowAboutToClose);
}

// ---------------------------------------------------------------------------
// Window size
// ---------------------------------------------------------------------------

QSize MainGUI::limitedWindowSize(const QSize &wanted, const QSize &available, const QSize &minimum)
{
    QSize size = wanted.boundedTo(available - QSize(40, 40));
    return size.expandedTo(minimum);
}

void MainGUI::restoreWindowSize()
{
    morph();
    QMainWindow *window = mainWindow();
    // A tool switch builds this tool in the window the user already has on
    // the screen: where that window lies within the screen, it keeps the
    // size and place the user gave it, and the stored size is for the next
    // start.
    QScreen *windowScreen = window->screen();
    if (window->isVisible() && windowScreen && windowScreen->availableGeometry().contains(window->frameGeometry())
        && window->size() == window->size().expandedTo(window->minimumSizeHint()))
        return;
    QSize size = window->sizeHint();
    QScreen *screen = QGuiApplication::primaryScreen();
    const QSize available = screen ? screen->availableGeometry().size() : size;
    if (m_parser && m_parser->isInteractive()) {
        if (KyrConfig *config = KyrConfig::instance()) {
            const QSize stored = config->windowSize();
            // Written as "width,height"; parts that are not numbers read as 0.
            if (stored.isValid())
                size = stored;
        }
        size = limitedWindowSize(size, available, window->minimumSizeHint());
    } else {
        size = available;
    }
    window->resize(size);
}

// ---------------------------------------------------------------------------
// Morphable
// ---------------------------------------------------------------------------

void MainGUI::morphSingleProcessMode(bool singleProcess)
{
    Q_UNUSED(singleProcess);
    updateWindowTitle(QString());
}

void MainGUI::morphFocusMode(int mode)
{
    if (mSessionRunning && VProcessGroup::count() > 0 && mSystem) {
        if (mode != 0 && mode != 1 && mode != 2)
            qDebug("Unrecognised focus mode: %d", mode);
        else
            setFirstGroupThreadMode(mode == 2);
    }
    emit refreshDocs();
    emit focusChanged();
}

void MainGUI::setFirstGroupThreadMode(bool threadMode)
{
    // 1 puts the group's processes in thread mode, 0 takes them out.
    if (VProcessGroup *first = VProcessGroup::at(0))
        first->setThreadMode(threadMode ? 1 : 0);
}

void MainGUI::morphBlockingOperation(bool blocking, const QString &message)
{
    setMessage(blocking ? message : QString(), 0);
}

// ---------------------------------------------------------------------------
// Base behaviour of the virtual operations
// ---------------------------------------------------------------------------

bool MainGUI::isSessionActive() { return mSessionStarted; }
ConfigSummary *MainGUI::createConfigSummary(bool) { return nullptr; }

int MainGUI::sessionNodeCount() const
{
    return mSystem ? mSystem->numberOfNodes() : 0;
}
void MainGUI::autoStartTool() {}
void MainGUI::continueInOfflineMode() {}
void MainGUI::viewMenuAboutToShow() {}
void MainGUI::toolsMenuAboutToShow() {}
void MainGUI::windowMenuAboutToShow() { updateWindowMenuActions(); }
void MainGUI::handleProcessForked(const ProcessSet &, const QString &) {}
void MainGUI::connectToolSignals() {}
void MainGUI::createToolWindowMenu(KyrConfig *) { createWindowMenu(); }
void MainGUI::updateGpuControls() {}
RunDialog *MainGUI::createRunDialog(QWidget *) { return nullptr; }
CodeEditor *MainGUI::createCodeEditor(const QString &, const QString &, QWidget *) { return nullptr; }

void MainGUI::showRunDialog()
{
    if (mRunDialog)
        showAndRaise(mRunDialog);
}

void MainGUI::createFileMenu(KyrConfig *)
{
    // The tools' session entries come with their own main windows.
    mFileMenu = new QMenu(mainWindow());
    mFileMenu->setObjectName(QStringLiteral("FileMenu"));
    mFileMenu->addAction(tr("E&xit"), mainWindow(), &QWidget::close);
    installFileMenu();
}

WelcomePage *MainGUI::createWelcomePage(QWidget *parent)
{
    return new WelcomePage(this, parent);
}

OptionsDialog *MainGUI::createOptionsDialog(QWidget *parent)
{
    return new OptionsDialog(parent);
}

void MainGUI::loadStartupSession() {}
bool MainGUI::supportsStartOption() { return true; }
bool MainGUI::supportsManualLaunch() { return true; }
FrontendApplicationProperties *MainGUI::createApplicationProperties()
{
    return new FrontendApplicationProperties;
}
void MainGUI::autoLoadFile() {}
bool MainGUI::allowRunDialogOnStartup() { return true; }
bool MainGUI::showMemoryDebuggerOptions(QWidget *) { return false; }
void MainGUI::raiseDefaultDocks() {}
void MainGUI::clearThreadViews() {}
void MainGUI::refreshProcessGroups(const QString &, ProcessIndex) {}
void MainGUI::detachOfflineSupport() {}
int MainGUI::firstPluginProcessCount(const ProcessRankSet &) { return 0; }
int MainGUI::secondPluginProcessCount() { return 0; }
QString MainGUI::selectedExpression(QWidget *) { return QString(); }
void MainGUI::resetWindowLayout() {}
void MainGUI::onFileSaved(const QString &) {}
void MainGUI::createToolComponents() {}
void MainGUI::processGroupPlayed(VProcessGroup *) {}

void MainGUI::killAndClearSession()
{
    mHidePreviousOutput = false;
    killSession(true);
}

QObject *MainGUI::createExitMonitor()
{
    MainGUIServices *shared = services();
    return shared ? shared->createExitMonitor(this) : nullptr;
}

void MainGUI::editingAllowedChanged()
{
    emit editingAllowed(isSessionActive());
}

InteractiveToolArgumentApplier *MainGUI::createArgumentApplier(ArgParser *parser, KyrConfig *config,
                                                               bool nonInteractive, bool reset,
                                                               FrontendApplicationProperties *properties)
{
    return new InteractiveToolArgumentApplier(parser, config, nonInteractive, reset, properties);
}

// ---------------------------------------------------------------------------
// Small controller slots
// ---------------------------------------------------------------------------

QDockWidget *MainGUI::createBuildOutputDock(QObject *context)
{
    MainGUIServices *shared = services();
    if (!shared)
        return nullptr;
    mBuildOutputDock = shared->createBuildOutputDock(mainWindow(), context);
    if (mBuildOutputDock && mIODock) {
        if (MainWindow *window = shellWindow())
            window->tabifyDockWidget(mIODock, mBuildOutputDock);
        else
            mainWindow()->tabifyDockWidget(mIODock, mBuildOutputDock);
    }
    return mBuildOutputDock;
}

void MainGUI::appendStdin(const QString &text)
{
    mIOSummary.addText(text, 0);
    if (MainGUIServices *shared = services())
        if (mProgramOutputView)
            shared->appendProgramOutput(mProgramOutputView, text, 0);
}

void MainGUI::displayFile(const QString &debugPath)
{
    if (debugPath.isEmpty())
        return;
    const QString localPath = mProjectFilesIndex ? mProjectFilesIndex->findLocalPath(debugPath, true, true) : QString();
    displayFile(debugPath, localPath, true);
}

int MainGUI::processTotal() const
{
    return VProcess::allProcesses().size();
}

void MainGUI::finishStartup(const ProcessRankSet &ranks)
{
    setMultiProcess(true);
    const int total = processTotal();
    emit numProcsChanged(total - ranks.size(), total);
}

bool MainGUI::currentRankIn(const ProcessRankSet &ranks) const
{
    VProcessGroup *group = VProcessGroup::current();
    VProcess *current = group ? group->currentProcess() : nullptr;
    return current && ranks.contains(current->rank());
}

void MainGUI::finishedDueToCriticalError(const ProcessRankSet &ranks)
{
    if (!mSessionRunning)
        return;
    emit processesJustStopped(ranks);
    if (currentRankIn(ranks))
        emit currentProcessStopped();
    emit processesJustFinished(ranks);
    if (currentRankIn(ranks))
        emit currentProcessFinished();
}

void MainGUI::autoSwitchProcess()
{
    const int rank = mAutoSwitchRank;
    mAutoSwitchRank = -1;
    if (rank < 0)
        return;
    VProcess *process = VProcess::fromRank(rank);
    VProcessGroup *group = VProcessGroup::current();
    if (!process || !group)
        return;
    if (!group->containsRank(rank))
        group = VProcessGroup::at(0);
    if (group)
        processSelected(group->name(), process->tableIndex());
}

void MainGUI::hideWelcomePage()
{
    // A new session leaves the start page: a return to it still due from
    // the session before would cover the new one.
    if (mRestartTimer)
        mRestartTimer->stop();
    if (isWelcomePageShowing()) {
        if (MainWindow *window = shellWindow())
            window->restoreDocksAndToolBars();
    }
    if (mRemoteLaunchUiLogic)
        mRemoteLaunchUiLogic->disableReverseConnect();
    raiseDefaultDocks();
    if (mWelcomeStack)
        mWelcomeStack->setCurrentIndex(1);
    mWelcomePageReturned = false;
    if (m_parser && m_parser->isInteractive())
        mHidePreviousOutput = true;
}

void MainGUI::configChanged()
{
    setViModeEnabled(false);
    if (mViCommandLabel) {
        mViCommandLabel->setFont(QFont(codeFontFamily()));
    }
}

QString MainGUI::codeFontFamily()
{
    return QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
}

void MainGUI::forceHang()
{
    const QDateTime end = QDateTime::currentDateTime().addSecs(30);
    while (QDateTime::currentDateTime() < end)
        QThread::sleep(1);
}

// ---------------------------------------------------------------------------
// Idle label
// ---------------------------------------------------------------------------

IdleLabel::IdleLabel(MainGUI *gui, QWidget *parent, const QString &objectName) : QLabel(parent), mGui(gui)
{
    setObjectName(objectName);
}

bool IdleLabel::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip && mGui && mGui->isSessionRunning()) {
        auto *help = static_cast<QHelpEvent *>(event);
        QToolTip::showText(help->globalPos(), mGui->idleToolTipText(), this);
        return true;
    }
    return QWidget::event(event);
}

QString MainGUI::idleToolTipText() const
{
    ProcessSet all;
    ProcessSet busy;
    ProcessSet running;
    all = VProcess::allProcesses();
    running = VProcess::runningProcesses();
    if (mSystem)
        busy = mSystem->pendingProcesses().intersected(all);
    const ProcessSet idle = all.subtracted(busy);
    const ProcessSet busyNotRunning = busy.subtracted(running);
    const auto form = [](const ProcessSet &set) { return set.isEmpty() ? tr("<none>") : set.toString(); };
    return tr("Playing: %1\nBusy: %2\nIdle: %3").arg(form(running), form(busyNotRunning), form(idle));
}

#include "moc_maingui.cpp"
