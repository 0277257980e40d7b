// The profiler window's menus and what they write, in process: the File
// menu's entries and their enabled states through the phases of a session,
// and its question about modified sources before a profile is closed;
// the View, Metrics and Window entries on the start page and while
// profiles of several kinds are explored; saving the explored profile and
// its JSON export from the File menu; and the functions exports of an
// unattended run, with their console lines and exit codes.

#include "orqguitesting.h"
#include "testprofiles.h"

#include "app/debuggertool.h"
#include "app/services.h"
#include "common/productpaths.h"
#include "config/argparser.h"
#include "config/kyrconfig.h"
#include "debugger/gui/shellservices.h"
#include "debugger/gui/stacks/parallelstackviewmodel.h"
#include "gui/codeeditorbasewidget.h"
#include "gui/maingui.h"
#include "gui/sourceviews/codeeditor.h"
#include "gui/sourceviews/editormanager.h"
#include "gui/mainwindow.h"
#include "gui/openmemory.h"
#include "gui/morvanetoolwithlogic.h"
#include "libs/util/qshutdown.h"
#include "portal/portal.h"
#include "profiler/data/profile/profilefilewriter.h"
#include "profiler/data/profile/profilejsonexporter.h"
#include "profiler/gui/orqfilemenu.h"
#include "profiler/gui/orqmaingui.h"
#include "profiler/gui/profilerdataselection.h"
#include "profiler/gui/profilertool.h"
#include "profiler/gui/stacks/orqparallelstackview.h"
#include "profiler/workflow/orqworkflow.h"
#include "modalanswers.h"
#include "testmain.h"
#include "testsupport.h"

#include <QAction>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/resource.h>
#include <csignal>
#include <cstdio>
#include <unistd.h>

#include <memory>

using namespace TestSupport;

namespace {

QStringList actionTexts(const QMenu *menu)
{
    QStringList texts;
    for (const QAction *action : menu->actions())
        if (!action->isSeparator())
            texts << action->text();
    return texts;
}

// The texts of the enabled entries among `wanted`, in menu order.
QStringList enabledEntries(const QMenu *menu, const QStringList &wanted)
{
    QStringList enabled;
    for (const QAction *action : menu->actions())
        if (!action->isSeparator() && wanted.contains(action->text()) && action->isEnabled())
            enabled << action->text();
    return enabled;
}

void aboutToShow(QMenu *menu)
{
    QMetaObject::invokeMethod(menu, "aboutToShow");
}

// What the program writes on standard error while it lives (through a
// pipe, which a file size limit does not cut; a few lines fit in it).
class StandardErrorCapture
{
public:
    StandardErrorCapture()
    {
        if (::pipe(m_pipe) != 0)
            return;
        std::fflush(stderr);
        m_saved = ::dup(STDERR_FILENO);
        ::dup2(m_pipe[1], STDERR_FILENO);
    }
    ~StandardErrorCapture()
    {
        restore();
        if (m_pipe[0] >= 0)
            ::close(m_pipe[0]);
    }
    QString text()
    {
        restore();
        QByteArray bytes;
        char buffer[4096];
        for (ssize_t n; m_pipe[0] >= 0 && (n = ::read(m_pipe[0], buffer, sizeof buffer)) > 0;)
            bytes.append(buffer, int(n));
        return QString::fromLocal8Bit(bytes);
    }

private:
    void restore()
    {
        if (m_saved < 0)
            return;
        std::fflush(stderr);
        ::dup2(m_saved, STDERR_FILENO);
        ::close(m_saved);
        ::close(m_pipe[1]);
        m_saved = -1;
    }
    int m_pipe[2] = {-1, -1};
    int m_saved = -1;
};

// A file size limit for this process while it lives: writes past it fail
// (EFBIG) as on a full disk.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
};

const QStringList fileEntries = {
    QStringLiteral("&Load Profile Data..."),  QStringLiteral("Sa&ve Profile Data As..."),
    QStringLiteral("E&xport Profile Data As JSON"), QStringLiteral("Clos&e Profile"),
    QStringLiteral("&Restart Profiling..."),  QStringLiteral("Co&nfigure Perf Metrics..."),
};

const QStringList viewEntries = {
    QStringLiteral("Pro&gram Details"), QStringLiteral("Processes and &Cores"), QStringLiteral("&Thread View"),
    QStringLiteral("&OpenMP View"),     QStringLiteral("&Main Thread Only View"), QStringLiteral("R&egions Focused View"),
};

// The toggles of the line information and Torsamp tables docks are left
// out: those docks are not disabled between profiles yet, and the toggles
// follow their docks while a profile is explored.
const QStringList windowEntries = {
    QStringLiteral("&Take Screenshot"),       QStringLiteral("&OpenMP Regions"),
    QStringLiteral("Pro&ject Files"),         QStringLiteral("&Functions"),
    QStringLiteral("&GPU Kernels"),           QStringLiteral("GPU &Memory Transfers"),
    QStringLiteral("&Regions"),               QStringLiteral("&Stacks (pthreads)"),
    QStringLiteral("&Stacks (main thread)"), QStringLiteral("&Stacks (OpenMP)"),
    QStringLiteral("Stacks"),
};

} // namespace

class TestOrqMenus : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void fileMenuFollowsThePhases_data();
    void fileMenuFollowsThePhases();
    void menusFollowTheExploredProfile_data();
    void menusFollowTheExploredProfile();
    void closingAsksAboutModifiedSources();
    void closingKeepsNothingOfTheOpenRows();
    void loadingReplacesTheExploredProfile();
    void saveAsWritesTheExploredProfile();
    void exportJsonFromTheFileMenu_data();
    void exportJsonFromTheFileMenu();
    void theFileMenusAccessKeysRunTheirOwnEntries();
    void functionsExports_data();
    void functionsExports();

private:
    OrqMainGUI *start(const QStringList &arguments);
    OrqMainGUI *exploreProfile(TestProfiles::Kind kind);

    std::unique_ptr<TemporaryHome> m_home;
    std::unique_ptr<KyrConfig> m_config;
    QTemporaryDir m_dir;
    QString m_profiles[3];
};

void TestOrqMenus::initTestCase()
{
    m_home = std::make_unique<TemporaryHome>();
    QVERIFY(m_dir.isValid());
    m_config = OrqGuiTesting::prepareHome(m_home->path());
    QString error;
    QVERIFY2(TestProfiles::writeEachKind(m_dir.path(), m_profiles, &error), qPrintable(error));
}

void TestOrqMenus::cleanup()
{
    ProfileFileWriter::setWarningPresenter(ProfileFileWriter::WarningPresenter());
    OrqGuiTesting::stop();
    QShutdownGroup::globalInstance()->setExitCode(0);
}

OrqMainGUI *TestOrqMenus::start(const QStringList &arguments)
{
    return OrqGuiTesting::startWithWelcomePage(arguments);
}

OrqMainGUI *TestOrqMenus::exploreProfile(TestProfiles::Kind kind)
{
    OrqMainGUI *gui = start({QStringLiteral("corveth"), QStringLiteral("--tool=orq"), m_profiles[kind]});
    if (!gui)
        return nullptr;
    return OrqGuiTesting::waitForExploring(gui) ? gui : nullptr;
}

void TestOrqMenus::fileMenuFollowsThePhases_data()
{
    QTest::addColumn<bool>("expressLaunch");
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<QStringList>("enabled");

    const QString load = fileEntries[0];
    const QString save = fileEntries[1];
    const QString json = fileEntries[2];
    const QString close = fileEntries[3];
    const QString restart = fileEntries[4];
    const QString perf = fileEntries[5];
    const QStringList run = {"sessionInitiating", "sessionStarted"};
    QTest::newRow("start page") << false << QStringList{} << QStringList{load, perf};
    QTest::newRow("run dialog shown") << false << QStringList{"runDialogShowing"} << QStringList{perf};
    QTest::newRow("run dialog hidden") << false << QStringList{"runDialogShowing", "runDialogHiding"}
                                       << QStringList{load, perf};
    QTest::newRow("session starting") << false << QStringList{"sessionInitiating"} << QStringList{};
    QTest::newRow("session started") << false << run << QStringList{};
    // A run that ends in the explore phase keeps loading off until the
    // session has gone.
    QTest::newRow("run explored") << false << run + QStringList{"explorePhaseStarted"}
                                  << QStringList{save, json, close, restart};
    QTest::newRow("run explored, session gone")
        << false << run + QStringList{"explorePhaseStarted", "sessionFinished"}
        << QStringList{load, save, json, close, restart};
    QTest::newRow("profile being read") << false << QStringList{"loadProfilePhaseStarted"} << QStringList{};
    QTest::newRow("loaded profile explored")
        << false << QStringList{"loadProfilePhaseStarted", "loadProfilePhaseFinished", "explorePhaseStarted"}
        << QStringList{load, save, json, close, restart};
    QTest::newRow("exploring ended") << false << QStringList{"explorePhaseStarted", "explorePhaseFinished"}
                                     << QStringList{load, perf};
    QTest::newRow("express launch") << true << QStringList{} << QStringList{perf};
    QTest::newRow("express launch, explored") << true << QStringList{"explorePhaseStarted"}
                                              << QStringList{save, json, close, restart};
}

void TestOrqMenus::fileMenuFollowsThePhases()
{
    QFETCH(bool, expressLaunch);
    QFETCH(QStringList, events);
    QFETCH(QStringList, enabled);

    OrqFileMenu menu(nullptr, expressLaunch, nullptr);
    QCOMPARE(menu.objectName(), QStringLiteral("SessionMenu"));
    const QStringList texts = fileEntries.mid(0, 5)
                              + QStringList{QStringLiteral("O&ptions..."), fileEntries[5], QStringLiteral("&Quit")};
    QCOMPARE(actionTexts(&menu), texts);
    for (const QString &event : events)
        QVERIFY(QMetaObject::invokeMethod(&menu, event.toLatin1().constData()));
    QCOMPARE(enabledEntries(&menu, fileEntries), enabled);
}

void TestOrqMenus::menusFollowTheExploredProfile_data()
{
    QTest::addColumn<int>("kind"); // -1: the start page
    QTest::addColumn<QStringList>("view");
    QTest::addColumn<QStringList>("window");

    const QStringList noThreads = {"Pro&gram Details", "Processes and &Cores", "&Main Thread Only View"};
    // Until a phase hides the session widgets, the regions entry is usable.
    QTest::newRow("start page") << -1 << QStringList{"R&egions Focused View"} << QStringList{};
    QTest::newRow("CPU only") << int(TestProfiles::CpuOnly) << noThreads
                              << QStringList{"&Take Screenshot", "&Stacks (main thread)", "Pro&ject Files",
                                             "&Functions"};
    QTest::newRow("GPU without kernels")
        << int(TestProfiles::GpuNoKernels) << noThreads
        << QStringList{"&Take Screenshot", "&Stacks (main thread)", "Pro&ject Files", "&Functions", "&GPU Kernels"};
    QTest::newRow("OpenMP regions")
        << int(TestProfiles::OpenMpRegions)
        << QStringList{"Pro&gram Details", "Processes and &Cores", "&Thread View", "&OpenMP View",
                       "&Main Thread Only View"}
        << QStringList{"&Take Screenshot", "&Stacks (OpenMP)", "&OpenMP Regions", "Pro&ject Files", "&Functions"};
}

void TestOrqMenus::menusFollowTheExploredProfile()
{
    QFETCH(int, kind);
    QFETCH(QStringList, view);
    QFETCH(QStringList, window);

    OrqMainGUI *gui = nullptr;
    if (kind < 0) {
        gui = start({QStringLiteral("corveth"), QStringLiteral("--tool=orq")});
        QVERIFY(gui);
        QVERIFY(waitUntil([gui] { return gui->isWelcomePageShowing(); }));
    } else {
        gui = exploreProfile(TestProfiles::Kind(kind));
        QVERIFY(gui);
    }
    const bool exploring = kind >= 0;

    // Menu bar order: the profiler's File menu, Edit, View, Metrics before
    // Window.
    QStringList titles;
    for (const QAction *action : MainWindow::instance()->menuBar()->actions())
        titles << action->text();
    QCOMPARE(titles.mid(0, 5), (QStringList{"&File", "&Edit", "&View", "&Metrics", "&Window"}));
    QCOMPARE(gui->fileMenu(), static_cast<QMenu *>(gui->orqFileMenu()));
    QCOMPARE(gui->metricsMenuAction()->isEnabled(), exploring);

    aboutToShow(gui->viewMenu());
    aboutToShow(gui->windowMenu());
    QCOMPARE(enabledEntries(gui->viewMenu(), viewEntries), view);
    QCOMPARE(enabledEntries(gui->windowMenu(), windowEntries), window);
    const QStringList files = exploring ? fileEntries.mid(0, 5) : QStringList{fileEntries[0], fileEntries[5]};
    QCOMPARE(enabledEntries(gui->fileMenu(), fileEntries), files);

    if (!exploring)
        return;
    // The toggles follow their docks; the "Stacks" entry its view mode's.
    aboutToShow(gui->windowMenu());
    for (QAction *action : gui->windowMenu()->actions()) {
        if (action->text() == QLatin1String("&Functions")) {
            QVERIFY(action->isChecked());
            action->trigger();
            aboutToShow(gui->windowMenu());
            QVERIFY(!action->isChecked());
        }
    }
    // Closing the profile puts every entry back.
    gui->orqFileMenu()->closeAction()->trigger();
    QVERIFY(!gui->isExploring());
    aboutToShow(gui->viewMenu());
    aboutToShow(gui->windowMenu());
    QCOMPARE(enabledEntries(gui->viewMenu(), viewEntries), QStringList{});
    QCOMPARE(enabledEntries(gui->windowMenu(), windowEntries), QStringList{});
    QVERIFY(!gui->metricsMenuAction()->isEnabled());
    QCOMPARE(enabledEntries(gui->fileMenu(), fileEntries), (QStringList{fileEntries[0], fileEntries[5]}));
}

void TestOrqMenus::loadingReplacesTheExploredProfile()
{
    OrqMainGUI *gui = exploreProfile(TestProfiles::OpenMpRegions);
    QVERIFY(gui);
    // Back and forth between two kinds, so that each load replaces trees
    // that the views were showing.
    for (TestProfiles::Kind kind : {TestProfiles::CpuOnly, TestProfiles::OpenMpRegions, TestProfiles::CpuOnly}) {
        QSignalSpy exploring(gui, &OrqMainGUI::explorePhaseStarted);
        const QString path = m_profiles[kind];
        whenModal<QFileDialog>([path](QFileDialog *dialog) { answerFileDialog(dialog, path); });
        gui->orqFileMenu()->loadAction()->trigger();
        QVERIFY(waitForSignals(exploring));
        QCoreApplication::processEvents();
        QCOMPARE(gui->workflow()->currentFile(), path);
        QCOMPARE(gui->selection()->profilerData()->target(), QFileInfo(path).dir().filePath(QStringLiteral("app")));
    }
}

void TestOrqMenus::closingAsksAboutModifiedSources()
{
    OrqMainGUI *gui = exploreProfile(TestProfiles::CpuOnly);
    QVERIFY(gui);
    CodeEditor *editor = gui->editorManager()->getActiveEditor();
    QVERIFY(editor);
    editor->textWidget()->document()->setModified(true);
    QVERIFY(editor->isModified());

    QString asked;
    whenModal<QMessageBox>([&asked](QMessageBox *box) {
        asked = box->windowTitle();
        pressButton(box, QMessageBox::Cancel);
    });
    gui->orqFileMenu()->closeAction()->trigger();
    QCOMPARE(asked, QStringLiteral("Unsaved Changes"));
    QVERIFY(gui->isExploring());

    whenModal<QMessageBox>([](QMessageBox *box) { pressButton(box, QMessageBox::Discard); });
    gui->orqFileMenu()->closeAction()->trigger();
    QVERIFY(!gui->isExploring());
}

namespace {

// The functions of the rows the view shows open, depth first.
QStringList openRows(const QTreeView *view)
{
    QStringList open;
    QVector<QModelIndex> pending{QModelIndex()};
    while (!pending.isEmpty()) {
        const QModelIndex at = pending.takeLast();
        if (at.isValid() && !view->isExpanded(at))
            continue;
        if (at.isValid())
            open << ParallelStackViewModel::itemOf(at)->position().function;
        for (int row = view->model()->rowCount(at) - 1; row >= 0; --row)
            pending.append(view->model()->index(row, 0, at));
    }
    return open;
}

// The rows each stack view's display memory holds a record of.
QStringList recordedRows(QWidget *window)
{
    QStringList recorded;
    for (ParallelStackView *view : window->findChildren<ParallelStackView *>()) {
        const OpenMemory *memory = view->findChild<OpenMemory *>(QString(), Qt::FindDirectChildrenOnly);
        if (memory && memory->recordedRows() > 0)
            recorded << QStringLiteral("%1: %2").arg(view->objectName()).arg(memory->recordedRows());
    }
    return recorded;
}

} // namespace

// "*" on the root row opens every row of the stacks; File > Close Profile
// then resets the views to no rows without recording the rows open (a
// profile of a million rows opened whole took seconds and gigabytes for
// it), and no view holds such a record on the start page. A rebuild of the
// same profile gives the open rows back and lets its record go.
void TestOrqMenus::closingKeepsNothingOfTheOpenRows()
{
    OrqMainGUI *gui = exploreProfile(TestProfiles::OpenMpRegions);
    QVERIFY(gui);
    OrqParallelStackView *view = nullptr;
    for (OrqParallelStackView *stacks : {gui->psv(), gui->mainThreadOnlyPSV(), gui->mainThreadStretchedPSV()})
        if (!view && stacks && stacks->isVisible() && stacks->model()->rowCount() > 0)
            view = stacks;
    QVERIFY(view);
    view->setFocus();
    view->setCurrentIndex(view->model()->index(0, 0));
    QTest::keyClick(view, Qt::Key_Asterisk);
    const QStringList open = openRows(view);
    QVERIFY2(open.size() > 2, qPrintable(open.join(QLatin1Char(' '))));

    gui->selection()->selectAll(true);
    QCOMPARE(openRows(view), open);
    QCOMPARE(recordedRows(gui->mainWindow()), QStringList());

    int recordedAtReset = -1;
    connect(view->model(), &QAbstractItemModel::modelAboutToBeReset, view, [&recordedAtReset, view] {
        recordedAtReset = view->findChild<OpenMemory *>(QString(), Qt::FindDirectChildrenOnly)->recordedRows();
    });
    gui->orqFileMenu()->closeAction()->trigger();
    QVERIFY(!gui->isExploring());
    QCOMPARE(recordedAtReset, 0);
    QCOMPARE(view->model()->rowCount(), 0);
    QCOMPARE(recordedRows(gui->mainWindow()), QStringList());
}

void TestOrqMenus::saveAsWritesTheExploredProfile()
{
    OrqMainGUI *gui = exploreProfile(TestProfiles::CpuOnly);
    QVERIFY(gui);
    const QString path = m_dir.filePath(QStringLiteral("saved.orq"));

    // Cancelled: nothing is written.
    whenModal<QFileDialog>([](QFileDialog *dialog) { dialog->reject(); });
    gui->orqFileMenu()->saveAction()->trigger();
    QVERIFY(!QFileInfo::exists(path));

    whenModal<QFileDialog>([path](QFileDialog *dialog) { answerFileDialog(dialog, path); });
    gui->orqFileMenu()->saveAction()->trigger();
    QVERIFY(QFileInfo::exists(path));
    const std::unique_ptr<ProfilerData> saved = ProfilerData::loadFromFile(path);
    QVERIFY(saved);
    QCOMPARE(saved->numSampleWindows(), TestProfiles::windows);
    QCOMPARE(saved->target(), gui->selection()->profilerData()->target());
    QCOMPARE(saved->commandLine(), QStringLiteral("mpirun -n 4 ./app"));
}

// Every File menu entry has an access key that no other entry has: the
// JSON export's is one the menu shows (X; E stays Close Profile's), and
// the code viewer's Close All Source Files and the build's Configure Build...
// have F and U. Alt+F from the window, then X, opens the export's chooser.
void TestOrqMenus::theFileMenusAccessKeysRunTheirOwnEntries()
{
    OrqMainGUI *gui = exploreProfile(TestProfiles::CpuOnly);
    QVERIFY(gui);
    OrqFileMenu *menu = gui->orqFileMenu();
    // Every entry has a key, the code viewer's, build and version-control
    // entries among them, and no other entry has it.
    QMap<QString, QStringList> entriesByKey;
    for (QAction *action : menu->actions()) {
        const QKeySequence key = QKeySequence::mnemonic(action->text());
        if (action->isSeparator())
            continue;
        QVERIFY2(!key.isEmpty(), qPrintable(action->text()));
        entriesByKey[key.toString()] << action->text();
    }
    const auto entryTitled = [menu](const QString &text) {
        const QList<QAction *> actions = menu->actions();
        const auto found = std::find_if(actions.cbegin(), actions.cend(),
                                        [&text](QAction *action) { return QString(action->text()).remove(QLatin1Char('&')) == text; });
        return found != actions.cend() ? *found : nullptr;
    };
    const struct
    {
        QAction *action;
        Qt::Key key;
    } entries[] = {{menu->exportJsonAction(), Qt::Key_X},
                   {menu->closeAction(), Qt::Key_E},
                   {gui->editorManager()->mCloseAllAction, Qt::Key_F},
                   {entryTitled(QStringLiteral("Configure Build...")), Qt::Key_U}};
    for (const auto &entry : entries) {
        QVERIFY(entry.action);
        const QString key = QKeySequence::mnemonic(entry.action->text()).toString();
        QCOMPARE(key, QKeySequence(Qt::ALT | entry.key).toString());
        QVERIFY2(entriesByKey.value(key).size() == 1, qPrintable(entriesByKey.value(key).join(QStringLiteral(", "))));
    }

    // The window is the user's: the menu bar's keys reach it.
    MainWindow *window = MainWindow::instance();
    QApplication::setActiveWindow(window);
    QVERIFY(QTest::qWaitForWindowActive(window));
    QString chooser;
    whenModal<QFileDialog>([&chooser](QFileDialog *dialog) {
        chooser = dialog->windowTitle();
        dialog->reject();
    });
    QTest::keyClick(window, Qt::Key_F, Qt::AltModifier);
    QTRY_COMPARE(QApplication::activePopupWidget(), static_cast<QWidget *>(menu));
    QTest::keyClick(menu, Qt::Key_X);
    QTRY_COMPARE(chooser, QStringLiteral("Export Profile Data as JSON"));
    QVERIFY(gui->selection()->profilerData());
}

void TestOrqMenus::exportJsonFromTheFileMenu_data()
{
    QTest::addColumn<QString>("answer"); // "cancel", "new" or "full"
    QTest::newRow("written") << "new";
    QTest::newRow("cancelled") << "cancel";
    QTest::newRow("full disk") << "full";
}

void TestOrqMenus::exportJsonFromTheFileMenu()
{
    QFETCH(QString, answer);

    OrqMainGUI *gui = exploreProfile(TestProfiles::CpuOnly);
    QVERIFY(gui);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(answer == QLatin1String("full") ? "full.json" : "menu.json");
    if (answer == QLatin1String("full")) {
        QVERIFY(QFile::link(QStringLiteral("/dev/full"), path));
        // The dialog asks before replacing what is there.
        whenModal<QMessageBox>([](QMessageBox *box) { pressButton(box, QMessageBox::Yes); });
    }
    QStringList warnings;
    ProfileFileWriter::setWarningPresenter([&warnings](const QString &text) { warnings << text; });
    const QString before = MainWindow::instance()->statusBar()->currentMessage();
    whenModal<QFileDialog>([path, answer](QFileDialog *dialog) {
        if (answer == QLatin1String("cancel"))
            dialog->reject();
        else
            answerFileDialog(dialog, path);
    });
    gui->orqFileMenu()->exportJsonAction()->trigger();
    const QString message = MainWindow::instance()->statusBar()->currentMessage();

    if (answer == QLatin1String("cancel")) {
        QVERIFY(!QFileInfo::exists(path));
        QCOMPARE(message, before);
        QVERIFY(warnings.isEmpty());
    } else if (answer == QLatin1String("new")) {
        QCOMPARE(fileContentsOf(path), ProfileJsonExporter(gui->selection()).toJson());
        QCOMPARE(message, QStringLiteral("JSON successfully exported to %1").arg(path));
        QVERIFY(warnings.isEmpty());
        // Its two seconds over, the sample counts come back.
        QVERIFY(before.startsWith(QLatin1String("Showing data from ")));
        QVERIFY(waitUntil([&before] { return MainWindow::instance()->statusBar()->currentMessage() == before; }));
    } else {
        QCOMPARE(warnings.size(), 1);
        QVERIFY2(warnings.first().startsWith(QStringLiteral("Error writing file (")), qPrintable(warnings.first()));
        QVERIFY2(warnings.first().contains(QStringLiteral("No space left on device")), qPrintable(warnings.first()));
        QCOMPARE(message, QString());
    }
    // The explored profile is untouched.
    QVERIFY(gui->isExploring());
    QVERIFY(gui->selection()->profilerData());
}

void TestOrqMenus::functionsExports_data()
{
    QTest::addColumn<QString>("name"); // relative to the test's directory, or absolute
    QTest::addColumn<int>("format");
    QTest::addColumn<bool>("written");
    QTest::addColumn<QString>("begins");
    QTest::addColumn<int>("limitBytes");
    // The system's reason the failed line gives, where the file did not open.
    QTest::addColumn<QString>("reason");

    QTest::newRow("CSV") << "functions.csv" << int(ParallelStackView::CsvFormat) << true << "" << 0 << QString();
    QTest::newRow("XML") << "functions.xml" << int(ParallelStackView::XmlFormat) << true << "<?xml" << 0
                         << QString();
    QTest::newRow("directory that does not exist")
        << "none/functions.csv" << int(ParallelStackView::CsvFormat) << false << "" << 0
        << "No such file or directory";
    QTest::newRow("full disk") << "/dev/full" << int(ParallelStackView::CsvFormat) << false << "" << 0 << QString();
    QTest::newRow("file size limit over an older file")
        << "old.csv" << int(ParallelStackView::CsvFormat) << false << "" << 64 << QString();
}

void TestOrqMenus::functionsExports()
{
    QFETCH(QString, name);
    QFETCH(int, format);
    QFETCH(bool, written);
    QFETCH(QString, begins);
    QFETCH(int, limitBytes);
    QFETCH(QString, reason);

    // An unattended run without a profile to open: the export is asked for
    // here as the explore phase asks for it.
    OrqMainGUI *gui = start({QStringLiteral("corveth"), QStringLiteral("--tool=orq"), QStringLiteral("--export"),
                             QStringLiteral("unused.json")});
    QVERIFY(gui);
    QVERIFY(!ArgParser::instance()->isInteractive());
    // The unattended run starts itself, has no program to profile here and
    // fails; only the export's outcome counts below.
    QTRY_COMPARE(QShutdownGroup::globalInstance()->exitCode(), 1);
    QShutdownGroup::globalInstance()->setExitCode(0);
    std::unique_ptr<ProfilerData> profile = ProfilerData::loadFromFile(m_profiles[TestProfiles::OpenMpRegions]);
    QVERIFY(profile);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = QDir(dir.path()).absoluteFilePath(name);
    const QByteArray old = "an older export\n";
    if (limitBytes > 0)
        QVERIFY(writeFile(path, old));
    QString err;
    {
        StandardErrorCapture capture;
        std::unique_ptr<FileSizeLimit> limit;
        if (limitBytes > 0)
            limit = std::make_unique<FileSizeLimit>(rlim_t(limitBytes));
        gui->offlineModeExportFunctions(profile.get(), path, ParallelStackView::ExportFormat(format));
        limit.reset();
        err = capture.text();
    }
    QVERIFY2(QShutdownGroup::globalInstance()->exitCode() == (written ? 0 : 1), qPrintable(err));
    const QString line = written            ? QStringLiteral(" generated %1\n")
                         : reason.isEmpty() ? QStringLiteral(" failed to write to %1\n")
                                            : QStringLiteral(" failed to write to %1: ") + reason + QLatin1Char('\n');
    QVERIFY2(err.contains(line.arg(path)), qPrintable(err));
    // The selection holds no profile afterwards.
    QVERIFY(!gui->selection()->profilerData());
    QVERIFY(!gui->isExploring());

    if (written) {
        const QString text = QString::fromUtf8(fileContentsOf(path));
        QVERIFY2(text.startsWith(begins), qPrintable(text.left(200)));
        QVERIFY2(text.contains(QStringLiteral("compute._omp_fn.0")), qPrintable(text.left(400)));
    } else if (limitBytes > 0) {
        QCOMPARE(fileContentsOf(path), old);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{name});
    } else if (!path.startsWith(QLatin1String("/dev/"))) {
        QVERIFY(!QFileInfo::exists(path));
    }
}

CORVETH_TEST_SERVICES(TestOrqMenus, registerProgramServices();)
CORVETH_TEST_MAIN(TestOrqMenus)
#include "tst_orqmenus.moc"
