// A saved profile opened with no cluster, in the profiler's whole window:
// the command line names the file as `corveth --tool=orq FILE` does, the
// window starts as the program starts it, and the profile is explored with
// the docks its kind asks for, its file name in the title and the run's
// summary in the metrics panel and the status bar. The window is grabbed
// once exploring has begun and must not be blank. Files that do not read
// (truncated, not compressed, missing) give the loader's message and leave
// the window on the start page.

#include "testprofiles.h"

#include "app/services.h"
#include "common/texthelpers.h"
#include "common/productpaths.h"
#include "config/argparser.h"
#include "config/kyrconfig.h"
#include "debugger/gui/shellservices.h"
#include "gui/featuredockwidget.h"
#include "gui/sourceviews/codeeditor.h"
#include "gui/sourceviews/editormanager.h"
#include "gui/maingui.h"
#include "gui/mainwindow.h"
#include "gui/morvanetoolwithlogic.h"
#include "libs/util-gui/detailswidget.h"
#include "portal/portal.h"
#include "profiler/gui/graphs/metricview.h"
#include "profiler/gui/orqmaingui.h"
#include "profiler/gui/profilerdataselection.h"
#include "profiler/gui/profilertool.h"
#include "profiler/gui/stacks/orqparallelstackview.h"
#include "app/debuggertool.h"
#include "modalanswers.h"
#include "testmain.h"
#include "testsupport.h"

#include <QDockWidget>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QSet>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace TestSupport;

namespace {

// The docks a profile may show, by object name.
const QStringList profilerDocks = {
    QStringLiteral("mPSVDockWidget"),         QStringLiteral("mMainThreadOnlyPSVDockWidget"),
    QStringLiteral("mMainThreadStretchedPSVDockWidget"), QStringLiteral("mOmpRegionsPSVDockWidget"),
    QStringLiteral("mFunctionsDockWidget"),   QStringLiteral("mGpuPSVDockWidget"),
    QStringLiteral("mGpuMemPSVDockWidget"),   QStringLiteral("mRegionsWidget"),
    QStringLiteral("MetricsDock"),            QStringLiteral("TorsampTablesWidget"),
};

// Shown in its dock area (a dock tabbed behind another still counts).
bool dockShown(const QString &name)
{
    auto *dock = MainWindow::instance()->findChild<QDockWidget *>(name);
    return dock && !dock->isHidden() && dock->isEnabled();
}

QStringList shownDocks()
{
    QStringList shown;
    for (const QString &name : profilerDocks) {
        if (dockShown(name))
            shown << name;
    }
    return shown;
}

// How many distinct colours the image holds (counting stops at `enough`).
int colourCount(const QImage &image, int enough)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 2) {
        for (int x = 0; x < image.width(); x += 2) {
            colours.insert(image.pixel(x, y));
            if (colours.size() >= enough)
                return int(colours.size());
        }
    }
    return int(colours.size());
}

} // namespace

class TestOrqMainGUI : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void exploringShowsTheDocksOfTheProfilesKind_data();
    void exploringShowsTheDocksOfTheProfilesKind();
    void theExploredWindowIsNotBlank();
    void aFileThatDoesNotReadLeavesTheStartPage_data();
    void aFileThatDoesNotReadLeavesTheStartPage();

private:
    // The window as the program starts it for this command line.
    OrqMainGUI *start(const QStringList &arguments);
    OrqMainGUI *exploreProfile(TestProfiles::Kind kind);

    std::unique_ptr<TemporaryHome> m_home;
    std::unique_ptr<KyrConfig> m_config;
    QTemporaryDir m_dir;
    QString m_profiles[3];
};

void TestOrqMainGUI::initTestCase()
{
    m_home = std::make_unique<TemporaryHome>();
    QVERIFY(m_dir.isValid());
    ProductPaths::instance()->setUserConfigDirectory(m_home->path() + QStringLiteral("/.morvane"));
    m_config = std::make_unique<KyrConfig>(m_home->path() + QStringLiteral("/system.conf"),
                                           m_home->path() + QStringLiteral("/user.conf"));
    MainGUI::setDebuggerTool(DebuggerTool::instance());
    MainGUI::setProfilerTool(ProfilerTool::instance());
    ShellServices::install();
    Portal::localPortal(true);
    for (TestProfiles::Kind kind : {TestProfiles::CpuOnly, TestProfiles::GpuNoKernels, TestProfiles::OpenMpRegions}) {
        const QString dir = m_dir.filePath(TestProfiles::kindName(kind));
        QVERIFY(QDir().mkpath(dir));
        QString error;
        m_profiles[kind] = TestProfiles::write(kind, dir, &error);
        QVERIFY2(!m_profiles[kind].isEmpty(), qPrintable(error));
    }
}

void TestOrqMainGUI::cleanup()
{
    if (MorvaneToolWithLogic *tool = MorvaneToolWithLogic::current())
        tool->deleteMainGUI();
    if (MainWindow *window = MainWindow::existingInstance())
        window->clearContents();
    MorvaneTool::setCurrent(nullptr);
}

OrqMainGUI *TestOrqMainGUI::start(const QStringList &arguments)
{
    MorvaneTool::setCurrent(ProfilerTool::instance());
    ArgParser::setInstance(ProfilerTool::instance()->createArgParser(arguments, 0));
    auto *gui = qobject_cast<OrqMainGUI *>(MorvaneToolWithLogic::createCurrentMainGUI(ArgParser::instance()));
    if (!gui)
        return nullptr;
    MainWindow::instance()->resize(1200, 800);
    MainWindow::instance()->show();
    gui->setupStartupActions();
    QMetaObject::invokeMethod(gui, "showWelcomePage", Qt::QueuedConnection);
    return gui;
}

OrqMainGUI *TestOrqMainGUI::exploreProfile(TestProfiles::Kind kind)
{
    OrqMainGUI *gui = start({QStringLiteral("corveth"), QStringLiteral("--tool=orq"), m_profiles[kind]});
    if (!gui)
        return nullptr;
    QSignalSpy exploring(gui, &OrqMainGUI::explorePhaseStarted);
    if (!waitForSignals(exploring))
        return nullptr;
    // What the exploration queued (the docks' raising) has run.
    QCoreApplication::processEvents();
    return gui;
}

void TestOrqMainGUI::exploringShowsTheDocksOfTheProfilesKind_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("docks");
    QTest::addColumn<int>("viewMode");

    // Without thread activity only the main thread's stacks make sense.
    const QStringList cpu = {QStringLiteral("mMainThreadOnlyPSVDockWidget"), QStringLiteral("mFunctionsDockWidget"),
                             QStringLiteral("MetricsDock")};
    QTest::newRow("CPU only") << int(TestProfiles::CpuOnly) << cpu << int(OrqViewMode::MainThreadOnlyView);
    QTest::newRow("GPU without kernels")
        << int(TestProfiles::GpuNoKernels)
        << QStringList{QStringLiteral("mMainThreadOnlyPSVDockWidget"), QStringLiteral("mFunctionsDockWidget"),
                       QStringLiteral("mGpuPSVDockWidget"), QStringLiteral("MetricsDock")}
        << int(OrqViewMode::MainThreadOnlyView);
    QTest::newRow("OpenMP regions")
        << int(TestProfiles::OpenMpRegions)
        << QStringList{QStringLiteral("mMainThreadStretchedPSVDockWidget"), QStringLiteral("mOmpRegionsPSVDockWidget"),
                       QStringLiteral("mFunctionsDockWidget"), QStringLiteral("MetricsDock")}
        << int(OrqViewMode::OpenMPView);
}

void TestOrqMainGUI::exploringShowsTheDocksOfTheProfilesKind()
{
    QFETCH(int, kind);
    QFETCH(QStringList, docks);
    QFETCH(int, viewMode);

    OrqMainGUI *gui = exploreProfile(TestProfiles::Kind(kind));
    QVERIFY(gui);
    QVERIFY(gui->isExploring());
    QCOMPARE(shownDocks(), docks);
    QCOMPARE(int(gui->selection()->viewMode()), viewMode);
    QVERIFY(!gui->isWelcomePageShowing());

    const QString fileName = m_profiles[kind];
    QVERIFY2(MainWindow::instance()->windowTitle().startsWith(fileName + QStringLiteral(" - ")),
             qPrintable(MainWindow::instance()->windowTitle()));

    // The run: 4 processes on 1 node, sampled for the longest runtime.
    const QString summary = gui->metricsDetails()->summaryText();
    QVERIFY2(summary.startsWith(QStringLiteral("Profiled: <a href=\"#metadata_summary\">app</a> on 4 ")), qPrintable(summary));
    QVERIFY2(summary.contains(QStringLiteral(", 1 node")), qPrintable(summary));
    QVERIFY2(summary.contains(QStringLiteral("for <strong>65.4s</strong>")), qPrintable(summary));
    QCOMPARE(summary.contains(QStringLiteral("#process_cores_dialog")), kind == TestProfiles::OpenMpRegions);
    const QString message = MainWindow::instance()->statusBar()->currentMessage();
    QVERIFY2(message.startsWith(QStringLiteral("Showing data from 16 samples taken over 4 ")), qPrintable(message));
    QCOMPARE(gui->metricView()->visibleMetricIds(),
             (QStringList{QStringLiteral("cycles"), QStringLiteral("memory_usage")}));
    // The hottest frame is chosen in the shown stacks.
    OrqParallelStackView *stacks =
        kind == TestProfiles::OpenMpRegions ? gui->mainThreadStretchedPSV() : gui->mainThreadOnlyPSV();
    QVERIFY(stacks->currentIndex().isValid());
    QVERIFY2(stacks->currentIndex().data().toString().contains(QStringLiteral("compute")),
             qPrintable(stacks->currentIndex().data().toString()));
    // ... and the code viewer shows its line of the source beside the profile.
    CodeEditor *editor = gui->editorManager()->getActiveEditor();
    QVERIFY(editor);
    QCOMPARE(editor->getDebugPath(), QFileInfo(fileName).dir().filePath(QStringLiteral("compute.c")));
    QCOMPARE(editor->getLine(), 7);

    if (kind == TestProfiles::GpuNoKernels) {
        auto *label = MainWindow::instance()->findChild<QLabel *>(QStringLiteral("mGpuPSVDockWidgetEmptyLabel"));
        QVERIFY(label);
        QCOMPARE(label->text(),
                 QStringLiteral("No GPU kernels were recorded.\n Note that very short running kernels may not be profiled."));
    }

    // Ending the exploration returns to the start page.
    gui->endExplorePhase(false);
    QVERIFY(!gui->isExploring());
    QVERIFY(shownDocks().isEmpty());
}

void TestOrqMainGUI::theExploredWindowIsNotBlank()
{
    QVERIFY(exploreProfile(TestProfiles::OpenMpRegions));
    const QImage image = MainWindow::instance()->grab().toImage();
    QVERIFY(!image.isNull());
    // Kept beside the test program, to be looked at.
    const QString path = QCoreApplication::applicationDirPath() + QStringLiteral("/tst_orqmaingui-explored.png");
    QVERIFY(image.save(path));
    // The views, panels and texts give many colours; a blank window one.
    QVERIFY2(colourCount(QImage(path), 20) >= 20, qPrintable(path));
}

void TestOrqMainGUI::aFileThatDoesNotReadLeavesTheStartPage_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QString>("message");

    QFile good(m_profiles[TestProfiles::CpuOnly]);
    QVERIFY(good.open(QIODevice::ReadOnly));
    const QByteArray bytes = good.readAll();
    QTest::newRow("truncated") << bytes.left(bytes.size() / 2)
                               << QStringLiteral("An error occured uncompressing the data in: %1");
    QTest::newRow("not compressed") << QByteArray("This is no profile.\n")
                                    << QStringLiteral("An error occured uncompressing the data in: %1");
    QTest::newRow("missing") << QByteArray()
                             << QStringLiteral("File does not exist: %1.\nDid you mean to use the -o option?");
}

void TestOrqMainGUI::aFileThatDoesNotReadLeavesTheStartPage()
{
    QFETCH(QByteArray, contents);
    QFETCH(QString, message);

    const QString path = m_dir.filePath(QStringLiteral("%1.orq").arg(QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_'))));
    if (!contents.isEmpty())
        QVERIFY(writeFile(path, contents));
    QString shown;
    whenModal<QMessageBox>([&shown](QMessageBox *box) {
        shown = box->text();
        pressButton(box, QMessageBox::Ok);
    });
    OrqMainGUI *gui = start({QStringLiteral("corveth"), QStringLiteral("--tool=orq"), path});
    QVERIFY(gui);
    QVERIFY(waitUntil([&shown] { return !shown.isEmpty(); }));
    // The box shows the loader's text as written.
    QCOMPARE(shown, htmlEscape(message.arg(path), true));
    QVERIFY(waitUntil([gui] { return !gui->loadOrqFilePage(); }));
    QVERIFY(!gui->isExploring());
    QVERIFY(gui->isWelcomePageShowing());
    QVERIFY(gui->welcomeStack()->isVisible());
    QVERIFY(shownDocks().isEmpty());
}

CORVETH_TEST_SERVICES(TestOrqMainGUI, registerProgramServices();)
CORVETH_TEST_MAIN(TestOrqMainGUI)
#include "tst_orqmaingui.moc"
