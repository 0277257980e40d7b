// The window each tool's main GUI builds: the central stack with the start
// page, the input/output dock, the status bar, the shared menus and their
// actions, the logging modes, the window size and what the destructor
// takes away.

#include "app/services.h"
#include "common/productinfo.h"
#include "common/productversion.h"
#include "config/optionsdialog.h"
#include "debugger/gui/kyroutputview.h"
#include "debugger/gui/kyrrun.h"
#include "gui/featuredockwidget.h"
#include "gui/lograwoutput.h"
#include "gui/offlinelog.h"
#include "gui/offlinesupport.h"
#include "gui/welcomepage.h"
#include "modalanswers.h"
#include "protocol/replies/outputresponse.h"
#include "shellfixture.h"
#include "testmain.h"
#include "testsupport.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QFileDialog>
#include <QMessageBox>
#include <QFileInfo>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QTemporaryDir>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QScopeGuard>
#include <QScrollArea>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

using namespace TestSupport;

namespace {

QMenu *menuTitled(QMainWindow *window, const QString &title)
{
    for (QAction *action : window->menuBar()->actions()) {
        if (action->text() == title)
            return action->menu();
    }
    return nullptr;
}

QAction *actionTexted(QMenu *menu, const QString &text)
{
    for (QAction *action : menu->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

QStringList menuBarTitles(QMainWindow *window)
{
    QStringList titles;
    for (QAction *action : window->menuBar()->actions())
        titles << action->text();
    return titles;
}

} // namespace

class TestMainGUI : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void shellOfEachTool_data();
    void shellOfEachTool();
    void menusAndActions_data();
    void menusAndActions();
    void noKeyStandsForTwoActions();
    void loggingModes();
    void windowSize_data();
    void windowSize();
    void activityText_data();
    void activityText();
    void smallSlotsOutsideASession();
    void theStandingMessageComesBackAfterATimedOne();
    void stdinReachesTheOutputView();
    void errorOutputKeepsItsOwnLines();
    void outputIsLoggedAndSummarisedFromItsBytes();
    void destructionTakesToolBarsAndListener();
    void userScreenshot();
    void openMpiCompatibilityPressesRunAgain();
    void settingsThatCannotBeSavedAreToldOnce_data();
    void settingsThatCannotBeSavedAreToldOnce();

private:
    std::unique_ptr<TemporaryHome> m_home;
};

void TestMainGUI::initTestCase()
{
    m_home = std::make_unique<TemporaryHome>();
    ShellFixture::prepare(m_home->path());
}

void TestMainGUI::cleanup()
{
    ShellFixture::stopTool();
}

void TestMainGUI::shellOfEachTool_data()
{
    QTest::addColumn<bool>("debugger");
    QTest::addColumn<QString>("product");
    QTest::newRow("debugger") << true << "Tavik Kyr";
    QTest::newRow("profiler") << false << "Tavik Orq";
}

void TestMainGUI::shellOfEachTool()
{
    QFETCH(bool, debugger);
    QFETCH(QString, product);
    MorvaneToolWithLogic *tool = debugger ? static_cast<MorvaneToolWithLogic *>(DebuggerTool::instance())
                                          : static_cast<MorvaneToolWithLogic *>(ProfilerTool::instance());
    // Building the window prints no warning (a tool tip's arg() without a
    // place for its argument, a connection to a missing slot ...).
    MainGUI *gui = nullptr;
    {
        WarningRecorder warnings;
        gui = ShellFixture::startTool(tool);
        QCOMPARE(warnings.messages(), QStringList());
    }
    QVERIFY(gui);
    QVERIFY(gui->isBuilt());
    QCOMPARE(tool->mainGUI(), gui);
    // A second request returns the same controller.
    QCOMPARE(MorvaneToolWithLogic::createCurrentMainGUI(ArgParser::instance()), gui);

    MainWindow *window = MainWindow::instance();
    QCOMPARE(window->centralWidget()->objectName(), QStringLiteral("MainGUI::mCentralWidgetContainer"));
    auto *stack = window->findChild<QStackedWidget *>(QStringLiteral("MainGUI::mWelcomeStack"));
    QVERIFY(stack);
    QCOMPARE(stack->count(), 2);
    QCOMPARE(stack->currentIndex(), 0);
    auto *area = qobject_cast<QScrollArea *>(stack->widget(0));
    QVERIFY(area);
    QCOMPARE(area->objectName(), QStringLiteral("MainGUI::mWelcomePageArea"));
    QVERIFY(area->widgetResizable());
    auto *page = qobject_cast<WelcomePage *>(area->widget());
    QVERIFY(page);
    QCOMPARE(page->objectName(), QStringLiteral("MainGUI::mWelcomePage"));
    QCOMPARE(qobject_cast<KyrWelcomePage *>(page) != nullptr, debugger);
    QVERIFY(gui->isWelcomePageShowing());

    auto *dock = window->findChild<FeatureDockWidget *>(QStringLiteral("mIODock"));
    QVERIFY(dock);
    QCOMPARE(dock, gui->ioDock());
    QCOMPARE(window->dockWidgetArea(dock), Qt::BottomDockWidgetArea);
    QCOMPARE(dock->windowTitle(), QStringLiteral("Input/Output[*]"));
    QVERIFY(!dock->isEnabled());
    QVERIFY(qobject_cast<KyrOutputView *>(dock->widget()));
    QVERIFY(gui->stdinPanel());
    QVERIFY(window->dockOptions() == QMainWindow::AllowTabbedDocks);
    QCOMPARE(window->tabPosition(Qt::LeftDockWidgetArea), QTabWidget::North);

    auto *idle = window->statusBar()->findChild<QLabel *>(QStringLiteral("IdleDisplay"));
    QVERIFY(idle);
    QVERIFY(!idle->isEnabled());
    QCOMPARE(idle->text(), QStringLiteral("Tavik Corveth %1").arg(productVersion()));
    QVERIFY(gui->connectedToLabel() && gui->connectedToLabel()->isHidden());
    QCOMPARE(window->windowTitle(),
             QStringLiteral("%1 - Tavik Corveth %2").arg(product, QString::fromLatin1(ProductInfo::builtInVersion)));

    QVERIFY(gui->editorManager());
    QVERIFY(gui->projectFilesIndex());
    QVERIFY(gui->versionControlManager());
    QVERIFY(gui->remoteLaunchUiLogic());
    QVERIFY(gui->runDialog());
    QVERIFY(gui->stoppedProcsManager());
    QVERIFY(gui->buildManager());
    QVERIFY(gui->exceptionHandler());
    QVERIFY(gui->gotoLineDialog());
    QVERIFY(gui->findInFilesDialog());
    QVERIFY(window->findChild<QDockWidget *>(QStringLiteral("ProjectFilesDockWidget")));
    // The debugger adds its Control and Tools menus before the Window menu,
    // the profiler its Metrics menu.
    const QStringList titles = debugger ? QStringList{"&File", "&Edit", "&View", "&Control", "&Tools", "&Window", "&Help"}
                                        : QStringList{"&File", "&Edit", "&View", "&Metrics", "&Window", "&Help"};
    QCOMPARE(menuBarTitles(window), titles);
    QCOMPARE(VProcess::listener(), static_cast<VProcessListener *>(gui));
}

void TestMainGUI::menusAndActions_data()
{
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QKeySequence>("shortcut");
    // Without a session and without an open file.
    QTest::newRow("go to line") << "&Edit" << "Go to &Line..." << false << QKeySequence("Ctrl+L");
    QTest::newRow("jump to identifier") << "&Edit" << "Jump to i&dentifier under cursor" << false << QKeySequence(Qt::Key_F2);
    QTest::newRow("switch header") << "&Edit" << "&Switch Header/Source" << false << QKeySequence("F4");
    QTest::newRow("find") << "&Edit" << "&Find..." << false << QKeySequence(QKeySequence::Find);
    QTest::newRow("find next") << "&Edit" << "Find &Next" << false << QKeySequence(QKeySequence::FindNext);
    QTest::newRow("find previous") << "&Edit" << "Find Pre&vious" << false
                                   << QKeySequence(QKeySequence::FindPrevious);
    QTest::newRow("navigate backwards") << "&Edit" << "Navigate &backwards in source code history" << false
                                        << QKeySequence("Alt+Left");
    QTest::newRow("navigate forwards") << "&Edit" << "Navigate for&wards in source code history" << false
                                       << QKeySequence("Alt+Right");
    QTest::newRow("find in files") << "&Edit" << "Find &In Files..." << false << QKeySequence("Ctrl+Shift+F");
    QTest::newRow("undo") << "&Edit" << "&Undo" << false << QKeySequence(QKeySequence::Undo);
    QTest::newRow("fold") << "&View" << "&Fold all" << false << QKeySequence();
    QTest::newRow("version control") << "&View" << "Version Contro&l Information" << true << QKeySequence();
    QTest::newRow("default layout") << "&Window" << "Def&ault Layout" << false << QKeySequence();
    QTest::newRow("screenshot") << "&Window" << "&Take Screenshot" << true << QKeySequence();
    QTest::newRow("input/output") << "&Window" << "&Input/Output" << false << QKeySequence();
    QTest::newRow("user guide") << "&Help" << "User &Guide" << true << QKeySequence(Qt::Key_F1);
    QTest::newRow("about") << "&Help" << "&About" << true << QKeySequence();
    QTest::newRow("logging") << "&Help" << "&Logging" << true << QKeySequence();
}

void TestMainGUI::menusAndActions()
{
    QFETCH(QString, menu);
    QFETCH(QString, action);
    QFETCH(bool, enabled);
    QFETCH(QKeySequence, shortcut);
    for (MorvaneToolWithLogic *tool : {static_cast<MorvaneToolWithLogic *>(DebuggerTool::instance()),
                                       static_cast<MorvaneToolWithLogic *>(ProfilerTool::instance())}) {
        MainGUI *gui = ShellFixture::startTool(tool);
        QMenu *found = menuTitled(MainWindow::instance(), menu);
        QVERIFY2(found, qPrintable(menu));
        // The Window menu brings its entries up to date as it opens.
        if (menu == QLatin1String("&Window"))
            emit found->aboutToShow();
        QAction *entry = actionTexted(found, action);
        QVERIFY2(entry, qPrintable(action));
        // The profiler takes screenshots only of an explored profile.
        const bool profiler = tool == static_cast<MorvaneToolWithLogic *>(ProfilerTool::instance());
        QCOMPARE(entry->isEnabled(), enabled && !(profiler && action == QLatin1String("&Take Screenshot")));
        QCOMPARE(entry->shortcut(), shortcut);
        // Its access key in the menu is its own.
        const QKeySequence key = QKeySequence::mnemonic(action);
        QVERIFY2(!key.isEmpty(), qPrintable(action));
        const QList<QAction *> entries = found->actions();
        QCOMPARE(std::count_if(entries.cbegin(), entries.cend(),
                               [&key](QAction *other) { return QKeySequence::mnemonic(other->text()) == key; }),
                 1);
        Q_UNUSED(gui);
        ShellFixture::stopTool();
    }
}

// A key that two actions of the window share fires neither of them (Qt
// reports it as ambiguous): each key of each tool's window means one action.
void TestMainGUI::noKeyStandsForTwoActions()
{
    for (MorvaneToolWithLogic *tool : {static_cast<MorvaneToolWithLogic *>(DebuggerTool::instance()),
                                       static_cast<MorvaneToolWithLogic *>(ProfilerTool::instance())}) {
        ShellFixture::startTool(tool);
        QMap<QString, QStringList> actionsOfKey;
        for (QAction *action : MainWindow::instance()->findChildren<QAction *>()) {
            if (action->shortcutContext() == Qt::WidgetShortcut || action->associatedWidgets().isEmpty())
                continue;
            for (const QKeySequence &key : action->shortcuts())
                actionsOfKey[key.toString()] << action->text();
        }
        QVERIFY(actionsOfKey.contains(QKeySequence(QKeySequence::FindNext).toString()));
        for (auto it = actionsOfKey.cbegin(); it != actionsOfKey.cend(); ++it)
            QVERIFY2(it.value().size() == 1, qPrintable(it.key() + QLatin1String(": ") + it.value().join(", ")));
        ShellFixture::stopTool();
    }
}

void TestMainGUI::loggingModes()
{
    MainGUI *gui = ShellFixture::startTool(DebuggerTool::instance());
    QMenu *logging = actionTexted(gui->helpMenu(), QStringLiteral("&Logging"))->menu();
    const QStringList entries = {"&None", "&Automatic", "&Standard", "&Debug"};
    QStringList texts;
    for (QAction *action : logging->actions())
        texts << action->text();
    QCOMPARE(texts, entries);
    QVERIFY(actionTexted(logging, "&None")->isChecked());

    ShellFixture::MessageBoxCatcher catcher;
    actionTexted(logging, "&Standard")->trigger();
    QCOMPARE(gui->loggingMode(), 2);
    QVERIFY(actionTexted(logging, "&Standard")->isChecked());
    QCOMPARE(catcher.titles, QStringList{"Logging"});
    QCOMPARE(catcher.texts.value(0), QStringLiteral("Standard logging enabled.\n\nLog files will be saved to:\n\n%1")
                                         .arg(gui->logDirectory()));
    QVERIFY(gui->logDirectory().endsWith(QLatin1String("/.morvane/logs")));

    // The entry that already carries the mark shows nothing.
    gui->setLoggingMode(2);
    QCOMPARE(catcher.texts.size(), 1);

    gui->disableLogging();
    QCOMPARE(catcher.texts.value(1), QStringLiteral("Logging disabled."));
    QVERIFY(actionTexted(logging, "&None")->isChecked());
}

void TestMainGUI::windowSize_data()
{
    QTest::addColumn<QSize>("wanted");
    QTest::addColumn<QSize>("result");
    QTest::newRow("too large") << QSize(3000, 2000) << QSize(1880, 1040);
    QTest::newRow("too small") << QSize(10, 10) << QSize(300, 200);
    QTest::newRow("zero") << QSize(0, 0) << QSize(300, 200);
    QTest::newRow("fits") << QSize(800, 600) << QSize(800, 600);
    QTest::newRow("width only too large") << QSize(2500, 600) << QSize(1880, 600);
}

void TestMainGUI::windowSize()
{
    QFETCH(QSize, wanted);
    QFETCH(QSize, result);
    QCOMPARE(MainGUI::limitedWindowSize(wanted, QSize(1920, 1080), QSize(300, 200)), result);
}

void TestMainGUI::activityText_data()
{
    QTest::addColumn<int>("busy");
    QTest::addColumn<int>("running");
    QTest::addColumn<QString>("text");
    QTest::newRow("playing and busy") << 1 << 3 << "3 processes playing, 1 process busy";
    QTest::newRow("busy only") << 2 << 0 << "2 processes busy";
    QTest::newRow("one playing") << 0 << 1 << "1 process playing";
}

void TestMainGUI::activityText()
{
    QFETCH(int, busy);
    QFETCH(int, running);
    QFETCH(QString, text);
    QCOMPARE(MainGUI::activityText(busy, running), text);
}

void TestMainGUI::smallSlotsOutsideASession()
{
    MainGUI *gui = ShellFixture::startTool(DebuggerTool::instance());
    QSignalSpy stopped(gui, &MainGUI::processesJustStopped);
    QSignalSpy finished(gui, &MainGUI::processesJustFinished);
    gui->finishedDueToCriticalError(ProcessRankSet(0, 4));
    QCOMPARE(stopped.count(), 0);
    QCOMPARE(finished.count(), 0);

    // With a session the idle label explains itself; without one it does not.
    QCOMPARE(gui->idleToolTipText(), QStringLiteral("Playing: <none>\nBusy: <none>\nIdle: <none>"));

    // The code viewer replaces the start page; the start page comes back.
    gui->hideWelcomePage();
    QVERIFY(!gui->isWelcomePageShowing());
    emit gui->windowMenu()->aboutToShow();
    QVERIFY(actionTexted(gui->windowMenu(), "Def&ault Layout")->isEnabled());
    QVERIFY(actionTexted(gui->windowMenu(), "&Input/Output")->isEnabled());
    gui->showWelcomePage();
    QVERIFY(gui->isWelcomePageShowing());

    // Hovered links stay in the status bar until the pointer leaves them.
    gui->linkHovered(QStringLiteral("https://example.org/a"));
    QCOMPARE(MainWindow::instance()->statusBar()->currentMessage(), QStringLiteral("https://example.org/a"));
    gui->linkHovered(QString());
    QVERIFY(waitUntil([] { return MainWindow::instance()->statusBar()->currentMessage().isEmpty(); }));

    // The vi buffer shows a cursor mark only at a real position.
    gui->updateFakeVimCommandBuffer(QStringLiteral(":wq"), 1);
    QCOMPARE(gui->viCommandLabel()->text(), QStringLiteral("  :") + QChar(0x2759) + QStringLiteral("wq"));
    gui->updateFakeVimCommandBuffer(QStringLiteral(":wq"), -1);
    QCOMPARE(gui->viCommandLabel()->text(), QStringLiteral("  :wq"));

    // The options dialog is made once.
    gui->showOptions();
    OptionsDialog *options = gui->optionsDialog();
    gui->showOptions(0);
    QCOMPARE(gui->optionsDialog(), options);
    options->close();
}

// A timed message shows over the standing one, which comes back when it
// expires; while the code viewer's vi command label shows, the label keeps
// its place instead.
void TestMainGUI::theStandingMessageComesBackAfterATimedOne()
{
    MainGUI *gui = ShellFixture::startTool(DebuggerTool::instance());
    QStatusBar *bar = MainWindow::instance()->statusBar();
    const QString standing = QStringLiteral("Showing what stays");
    gui->setMessage(standing, 0);
    gui->setMessage(QStringLiteral("Done for a moment"), 10);
    QCOMPARE(bar->currentMessage(), QStringLiteral("Done for a moment"));
    QVERIFY(waitUntil([bar, &standing] { return bar->currentMessage() == standing; }));

    gui->setViModeEnabled(true);
    QLabel *label = gui->viCommandLabel();
    QVERIFY(label && !label->isHidden());
    QSignalSpy changed(bar, &QStatusBar::messageChanged);
    gui->setMessage(QStringLiteral("Done for a moment"), 10);
    QVERIFY(waitUntil([&changed] { return !changed.isEmpty() && changed.last().first().toString().isEmpty(); }));
    QCOMPARE(bar->currentMessage(), QString());
    QVERIFY(!label->isHidden());
    gui->setViModeEnabled(false);
    gui->setMessage(QString(), 0);
}

void TestMainGUI::stdinReachesTheOutputView()
{
    MainGUI *gui = ShellFixture::startTool(DebuggerTool::instance());
    auto *view = qobject_cast<KyrOutputView *>(gui->programOutputView());
    QVERIFY(view);
    QSignalSpy modified(view, &KyrOutputView::modifiedChanged);
    emit view->stdinPanel()->inputReceived(QStringLiteral("42\n"));
    QCOMPARE(view->text(), QStringLiteral("42\n"));
    QCOMPARE(gui->programOutputSummary().firstLines(), QStringList{"42"});
    QCOMPARE(modified.count(), 1);
    QVERIFY(gui->ioDock()->isWindowModified());
}

void TestMainGUI::destructionTakesToolBarsAndListener()
{
    MainGUI *gui = ShellFixture::startTool(DebuggerTool::instance());
    QPointer<QToolBar> toolBar = MainWindow::instance()->addToolBar(QStringLiteral("Tool"));
    QVERIFY(toolBar);
    // The start page keeps a pointer to its controller: it goes too.
    QPointer<QWidget> page = gui->welcomePage();
    QVERIFY(page);
    DebuggerTool::instance()->deleteMainGUI();
    QVERIFY(!toolBar);
    QVERIFY(!page);
    QVERIFY(!MainWindow::instance()->centralWidget());
    QVERIFY(!VProcess::listener());
    Q_UNUSED(gui);
}

namespace {

// Answers the next file dialog with `path` as a user types it.
void answerScreenshotDialog(const QString &path, QStringList *captions)
{
    whenModal<QFileDialog>([path, captions](QFileDialog *dialog) {
        *captions << dialog->windowTitle();
        // The dialog may have given its name field the keyboard focus by the
        // time it is answered; here it always has.
        QApplication::setActiveWindow(dialog);
        namedChild<QLineEdit>(dialog, "fileNameEdit")->setFocus();
        answerFileDialog(dialog, path);
    });
}

} // namespace

// A name typed with or without ".png" saves a PNG image (without it, under
// the name with the suffix added); a save that fails says why.
void TestMainGUI::userScreenshot()
{
    MainGUI *gui = ShellFixture::startTool(DebuggerTool::instance());
    // Wider than the guide's images: the user's picture keeps the
    // window's own size.
    MainWindow::instance()->resize(1260, 900);
    const QSize windowSize = MainWindow::instance()->size();
    QVERIFY(windowSize.width() > 805);
    QTemporaryDir dir;
    QAction *take = actionTexted(gui->windowMenu(), QStringLiteral("&Take Screenshot"));
    QStringList captions;
    for (const QString &typed : {QStringLiteral("shot.png"), QStringLiteral("plain")}) {
        answerScreenshotDialog(dir.filePath(typed), &captions);
        take->trigger();
    }
    QCOMPARE(captions, (QStringList{"Save Screenshot", "Save Screenshot"}));
    for (const QString &saved : {QStringLiteral("shot.png"), QStringLiteral("plain.png")}) {
        const QImage image(dir.filePath(saved), "PNG");
        QVERIFY2(!image.isNull(), qPrintable(saved));
        QCOMPARE(image.size(), windowSize);
    }
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("plain"))));

    // A folder stands where the image would go: replacing it is confirmed,
    // and the save fails with a box that names the file and the reason.
    const QString taken = dir.filePath(QStringLiteral("taken.png"));
    QVERIFY(QDir().mkpath(taken));
    QStringList boxes;
    answerScreenshotDialog(dir.filePath(QStringLiteral("taken")), &captions);
    whenModal<QMessageBox>([&boxes](QMessageBox *question) {
        boxes << question->text();
        whenModal<QMessageBox>([&boxes](QMessageBox *failure) {
            boxes << failure->windowTitle() + QLatin1String(": ") + failure->text();
            failure->accept();
        });
        pressButton(question, QMessageBox::Yes);
    });
    take->trigger();
    QCOMPARE(boxes.size(), 2);
    QVERIFY2(boxes.at(0).startsWith(QLatin1String("taken.png already exists.")), qPrintable(boxes.at(0)));
    QVERIFY2(boxes.at(1).startsWith(QStringLiteral("Save Screenshot: The screenshot could not be saved to %1:\n")
                                        .arg(taken)),
             qPrintable(boxes.at(1)));
    QVERIFY(QFileInfo(taken).isDir());
}

void TestMainGUI::openMpiCompatibilityPressesRunAgain()
{
    MainGUI *gui = ShellFixture::startTool(DebuggerTool::instance());
    auto *run = qobject_cast<KyrRun *>(gui->runDialog());
    QVERIFY(run);
    QSignalSpy pressed(run, &KyrRun::run);
    // The run checks' questions about the program are answered Yes.
    run->setMessageFunction([](const KyrRun::MessageRequest &) { return int(QMessageBox::Yes); });
    gui->switchToOpenMPICompat();
    // Queued: pressed from the event loop.
    QCOMPARE(pressed.count(), 0);
    QVERIFY(waitForSignals(pressed));
}

void TestMainGUI::settingsThatCannotBeSavedAreToldOnce_data()
{
    QTest::addColumn<bool>("debugger");
    // "file": the home is a plain file, so that no user, root included,
    // can make the settings folder in it; "read-only": a home folder the
    // user may not write, which only holds for a user who is not root.
    QTest::addColumn<QString>("home");
    QTest::addColumn<int>("error");
    QTest::newRow("debugger, a file for the home") << true << "file" << ENOTDIR;
    QTest::newRow("profiler, a file for the home") << false << "file" << ENOTDIR;
    if (::geteuid() != 0) {
        QTest::newRow("debugger, a read-only home") << true << "read-only" << EACCES;
        QTest::newRow("profiler, a read-only home") << false << "read-only" << EACCES;
    }
}

// Options, OK, where the settings folder cannot be made: the window says
// once which files were not saved and why, standard error names the folder
// that could not be made and the system's reason, and a second OK with the
// same failure says nothing new.
void TestMainGUI::settingsThatCannotBeSavedAreToldOnce()
{
    QFETCH(bool, debugger);
    QFETCH(QString, home);
    QFETCH(int, error);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString homePath = dir.filePath(QStringLiteral("home"));
    if (home == QLatin1String("file"))
        QVERIFY(writeFile(homePath, "not a folder\n"));
    else
        QVERIFY(QDir().mkdir(homePath) && ::chmod(QFile::encodeName(homePath).constData(), 0555) == 0);
    const QString folder = homePath + QStringLiteral("/.morvane");
    ProductPaths::instance()->setUserConfigDirectory(folder);
    const auto restore = qScopeGuard([this] {
        ProductPaths::instance()->setUserConfigDirectory(m_home->path() + QStringLiteral("/.morvane"));
    });
    KyrConfig config(folder + QStringLiteral("/system.config"), folder + QStringLiteral("/user.config"));
    MorvaneToolWithLogic *tool = debugger ? static_cast<MorvaneToolWithLogic *>(DebuggerTool::instance())
                                          : static_cast<MorvaneToolWithLogic *>(ProfilerTool::instance());
    MainGUI *gui = ShellFixture::startTool(tool);
    QVERIFY(gui);
    MainWindow::instance()->show();

    const auto shownBoxes = [] {
        QList<QMessageBox *> boxes;
        for (QMessageBox *box : MainWindow::instance()->findChildren<QMessageBox *>())
            if (box->isVisible() && box->windowTitle() == QLatin1String("Settings Not Saved"))
                boxes << box;
        return boxes;
    };
    const auto pressOk = [gui] {
        // Both tools' File menus name it so.
        QAction *action = ShellFixture::windowAction(gui, QStringLiteral("O&ptions..."));
        if (!action)
            return false;
        action->trigger();
        OptionsDialog *dialog = gui->optionsDialog();
        auto *buttons = dialog ? dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox")) : nullptr;
        if (!buttons || !dialog->isVisible())
            return false;
        QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
        return !dialog->isVisible();
    };

    QStringList warnings;
    {
        WarningRecorder recorder;
        QVERIFY(pressOk());
        warnings = recorder.messages().filter(QStringLiteral("settings to "));
    }
    const QString reason = QStringLiteral("Unable to create the folder %1: %2").arg(folder, qt_error_string(error));
    const QString system = folder + QStringLiteral("/system.config");
    const QString user = folder + QStringLiteral("/user.config");
    QCOMPARE(warnings, QStringList({QStringLiteral("Unable to write system settings to %1: %2").arg(system, reason),
                                    QStringLiteral("Unable to write (open) settings to %1: %2").arg(user, reason)}));
    QTRY_COMPARE(shownBoxes().size(), 1);
    QMessageBox *box = shownBoxes().first();
    QVERIFY2(box->text().contains(QStringLiteral("%1, %2: %3").arg(system, user, reason)), qPrintable(box->text()));
    box->close();

    QVERIFY(pressOk());
    QCoreApplication::processEvents();
    QCOMPARE(shownBoxes().size(), 0);
}

CORVETH_TEST_SERVICES(TestMainGUI, registerProgramServices();)
// Output replies name the standard error channel "error": the session's
// summary keeps it apart, so a line the program left open on standard
// output is not run together with its error text.
void TestMainGUI::errorOutputKeepsItsOwnLines()
{
    MainGUI *gui = ShellFixture::startTool(DebuggerTool::instance());
    OutputResponse out;
    out.setOutput(QStringLiteral("target"), QStringLiteral("output"), QByteArray(), QStringLiteral("partial"));
    OutputResponse err;
    err.setOutput(QStringLiteral("target"), QStringLiteral("error"), QByteArray(), QStringLiteral("failed\n"));
    gui->receiveOutput(&out);
    gui->receiveOutput(&err);
    QCOMPARE(gui->programOutputSummary().firstLines(), (QStringList{"partial", "failed"}));
}

namespace {

// Keeps the program output events it is given.
class OutputKeepingLog : public OfflineLog
{
public:
    QList<LogRawOutput> outputs;
    QString contentsText() const override { return QString(); }
    void log(const LogbookEvent *event) override
    {
        if (const auto *output = dynamic_cast<const LogRawOutput *>(event))
            outputs << *output;
    }
};

} // namespace

// Every output reply becomes a logbook event; bytes the backend did not
// decode still reach the summary, made printable.
void TestMainGUI::outputIsLoggedAndSummarisedFromItsBytes()
{
    MainGUI *gui = ShellFixture::startTool(DebuggerTool::instance());
    OutputKeepingLog log;
    OfflineSupport::instance()->registerLog(&log);
    OutputResponse out;
    out.setOutput(QStringLiteral("target"), QStringLiteral("output"), QByteArray("raw\tbytes\n"), QString());
    gui->receiveOutput(&out);
    OfflineSupport::instance()->removeLog(&log);
    QCOMPARE(log.outputs.size(), 1);
    QCOMPARE(log.outputs.first().source(), QStringLiteral("target"));
    QCOMPARE(log.outputs.first().rawBytes(), QByteArray("raw\tbytes\n"));
    QVERIFY(gui->programOutputSummary().firstLines().contains(QStringLiteral("raw?bytes")));
}

CORVETH_TEST_MAIN(TestMainGUI)
#include "tst_maingui.moc"
