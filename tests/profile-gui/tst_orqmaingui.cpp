// A saved profile opened with no cluster, in the profiler's whole window:
// the command line names the file as `corveth --tool=orq FILE` does, the
// window starts as the program starts it, and the profile is explored with
// the docks its kind asks for, its file name in the title and the run's
// summary in the metrics panel and the status bar, the program's output
// (or that there was none) in the Input/Output tab. The window is grabbed
// once exploring has begun and must not be blank. Files that do not read
// (truncated, damaged, cut short, not compressed, missing) give the
// loader's message and leave the window on the start page. The trees are
// built off the GUI thread: a Cancel during the build, on the loading page
// or in the progress window of a range selection, is heard while it runs
// (the graphs return to the windows the views show), leaves the steps that
// had finished with their ticks, and the user's other input is dropped then,
// not replayed once the build is over; project files that change during a
// build are built for after it. The status bar's sample counts stay over
// the menus.

#include "../gui-main/shellfixture.h"
#include "imagecolours.h"
#include "orqguitesting.h"
#include "testprofiles.h"

#include "app/services.h"
#include "common/texthelpers.h"
#include "common/productpaths.h"
#include "config/argparser.h"
#include "config/editorconfig.h"
#include "config/kyrconfig.h"
#include "debugger/gui/shellservices.h"
#include "debugger/gui/stacks/parallelstackviewmodel.h"
#include "gui/featuredockwidget.h"
#include "libs/util/kyrgzip.h"
#include "libs/util/qshutdown.h"
#include "gui/sourceviews/codeeditor.h"
#include "gui/sourceviews/editormanager.h"
#include "gui/maingui.h"
#include "gui/mainwindow.h"
#include "gui/morvanetoolwithlogic.h"
#include "gui/projectfiles/projectfilesindex.h"
#include "libs/util-gui/detailswidget.h"
#include "portal/portal.h"
#include "common/tasks/gui/progresswidget.h"
#include "common/tasks/progressobject.h"
#include "debugger/gui/kyroutputview.h"
#include "profiler/data/profile/merged/multisamplepsvmodelprogress.h"
#include "profiler/data/profile/merged/multisamplepsvmodelrootitem.h"
#include "profiler/gui/graphs/abstractmetricviewgraph.h"
#include "profiler/gui/graphs/metricview.h"
#include "profiler/gui/graphs/metricviewentry.h"
#include "profiler/gui/loadorqfilepage.h"
#include "profiler/gui/orqmaingui.h"
#include "profiler/gui/profilerdataselection.h"
#include "profiler/gui/profilertool.h"
#include "profiler/gui/stacks/multisamplepsvmodelprogresswidget.h"
#include "profiler/gui/stacks/orqparallelstackview.h"
#include "profiler/workflow/orqworkflow.h"
#include "protocol/replies/psvmodelitem.h"
#include "app/debuggertool.h"
#include "modalanswers.h"
#include "testmain.h"
#include "testsupport.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDockWidget>
#include <QFileDialog>
#include <QScopeGuard>
#include <QTextEdit>
#include <QFontDatabase>
#include <QPushButton>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QSet>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QStatusBar>
#include <QThread>
#include <QTimer>
#include <QTemporaryDir>
#include <QDirIterator>
#include <QFontInfo>
#include <QStandardPaths>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QtEndian>
#include <QElapsedTimer>
#include <QtTest>

#include <algorithm>
#include <cstring>

#include <qpa/qwindowsysteminterface.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

using namespace TestSupport;
using OrqGuiTesting::onceWhen;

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

// Builds the trees as the profile's own builder does, then holds them on
// the build's thread until the test lets them go (or, if asked, until the
// build is cancelled, as the profile's own builder stops): the window is
// caught in the middle of its tree build. A build on the GUI thread, where
// nothing could act meanwhile, is not held.
class HeldTreeBuilder : public SelectionTreeBuilder
{
public:
    enum Hold { UntilReleased, UntilReleasedOrCancelled };
    explicit HeldTreeBuilder(Hold hold) : m_hold(hold) {}

    CpuTrees buildCpuTrees(const ProfilerData &profile, ProjectFilesIndex *index, DataScope::Enum scope,
                           int coresPerProcess, int first, int last, bool derivedTrees,
                           RegionsCategorisationPolicy *regionsPolicy, MultiSamplePSVModelProgress *progress) override
    {
        CpuTrees trees = SelectionTreeBuilder::buildCpuTrees(profile, index, scope, coresPerProcess, first, last,
                                                             derivedTrees, regionsPolicy, progress);
        if (QThread::currentThread() == QCoreApplication::instance()->thread())
            return trees;
        std::unique_lock<std::mutex> lock(m_mutex);
        m_holding = true;
        const auto ends = [this, progress] {
            return m_release || (m_hold == UntilReleasedOrCancelled && progress->isCancelled());
        };
        // The deadline is only a safety net: a failed test must not hang.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(scaledTimeout(60000));
        const int windows = profile.samples().size();
        while (!ends() && std::chrono::steady_clock::now() < deadline)
            m_released.wait_for(lock, std::chrono::milliseconds(5), ends);
        m_holding = false;
        // A build goes on reading the profile until it has seen that it is
        // cancelled.
        m_profileWholeAfterHold = profile.samples().size() == windows;
        return trees;
    }
    // The last build found the profile's windows as they were once its
    // hold ended.
    bool profileWholeAfterHold() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_profileWholeAfterHold;
    }
    // A build waits for release() now.
    bool holding() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_holding;
    }
    void release()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_release = true;
        m_released.notify_all();
    }

private:
    const Hold m_hold;
    mutable std::mutex m_mutex;
    std::condition_variable m_released;
    bool m_holding = false;
    bool m_release = false;
    bool m_profileWholeAfterHold = false;
};

HeldTreeBuilder *holdTreeBuilds(ProfilerDataSelection *selection,
                                HeldTreeBuilder::Hold hold = HeldTreeBuilder::UntilReleased)
{
    auto owned = std::make_unique<HeldTreeBuilder>(hold);
    HeldTreeBuilder *builder = owned.get();
    selection->setTreeBuilder(std::move(owned));
    return builder;
}

// A click as the user makes it: pressed and released through the window
// system's queue, delivered whenever the GUI thread takes such input.
void queueClick(QWidget *widget, const QPoint &position)
{
    QWindow *window = widget->window()->windowHandle();
    const QPoint global = widget->mapToGlobal(position);
    const QPointF local = window->mapFromGlobal(global);
    QWindowSystemInterface::handleMouseEvent<QWindowSystemInterface::AsynchronousDelivery>(
        window, local, global, Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress);
    QWindowSystemInterface::handleMouseEvent<QWindowSystemInterface::AsynchronousDelivery>(
        window, local, global, Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease);
}

// Every widget a mouse press reaches while it lives.
class PressRecorder : public QObject
{
public:
    PressRecorder() { QCoreApplication::instance()->installEventFilter(this); }
    QList<QPointer<QWidget>> pressed;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType())
            pressed << static_cast<QWidget *>(watched);
        return false;
    }
};

// A copy of an installed font file whose maker (the OS/2 table's vendor
// code) is "CRVT": its family then comes from two makers, and the font
// database lists it once for each, as "Family [maker]", the form the
// Options list offers such a family in. The listed name of the copy, or
// empty where no installed file serves; `id` is the copy's application
// font. Families in `avoid` are passed over.
QString familyOfASecondMaker(const QStringList &avoid, int *id)
{
    QStringList files;
    for (const QString &data : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
        QDirIterator it(data + QStringLiteral("/fonts"), {QStringLiteral("*.ttf"), QStringLiteral("*.otf")},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
    }
    files.sort();
    for (const QString &path : qAsConst(files)) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        QByteArray bytes = file.readAll();
        // The table directory: twelve bytes of header, then a tag, a check
        // sum, an offset and a length for each table.
        const auto *data = reinterpret_cast<const uchar *>(bytes.constData());
        const int tables = bytes.size() >= 12 ? qFromBigEndian<quint16>(data + 4) : 0;
        bool patched = false;
        for (int i = 0; i < tables && 12 + 16 * (i + 1) <= bytes.size(); ++i) {
            const uchar *entry = data + 12 + 16 * i;
            const quint32 offset = qFromBigEndian<quint32>(entry + 8);
            if (std::memcmp(entry, "OS/2", 4) == 0 && qFromBigEndian<quint32>(entry + 12) >= 62
                && offset + 62 <= quint32(bytes.size())) {
                std::memcpy(bytes.data() + offset + 58, "CRVT", 4);
                patched = true;
            }
        }
        if (!patched)
            continue;
        *id = QFontDatabase::addApplicationFontFromData(bytes);
        const QStringList families = QFontDatabase::applicationFontFamilies(*id);
        if (!families.isEmpty() && !avoid.contains(families.first())) {
            const QString name = families.first() + QStringLiteral(" [CRVT]");
            for (const QString &listed : QFontDatabase().families())
                if (listed.compare(name, Qt::CaseInsensitive) == 0)
                    return listed;
        }
        if (*id >= 0)
            QFontDatabase::removeApplicationFont(*id);
    }
    *id = -1;
    return QString();
}

// The family without the maker that the database may add to it.
QString familyOnly(const QString &name)
{
    const int bracket = name.indexOf(QStringLiteral(" ["));
    return bracket < 0 ? name : name.left(bracket);
}

// Whether the font the text resolves to is the configured family: the
// very maker where the name gives one.
bool showsFamily(const QFont &font, const QString &configured)
{
    const QString shown = QFontInfo(font).family();
    return configured.contains(QLatin1Char('[')) ? shown.compare(configured, Qt::CaseInsensitive) == 0
                                                  : familyOnly(shown) == configured;
}

// Where the lines of the text area wrap, each as the two sides of the
// break; "inside a word: " begins a break between two letters or digits of
// a word that would have fit on a line of its own (a path may break after
// a slash or a hyphen).
QStringList lineBreaks(QTextEdit *text)
{
    QStringList breaks;
    for (QTextBlock block = text->document()->begin(); block.isValid(); block = block.next()) {
        const QTextLayout *layout = block.layout();
        const QString line = block.text();
        for (int i = 1; layout && i < layout->lineCount(); ++i) {
            const QTextLine previous = layout->lineAt(i - 1);
            const int at = layout->lineAt(i).textStart();
            const QString before = line.mid(previous.textStart(), at - previous.textStart());
            const bool lineIsOneWord = !before.trimmed().contains(QLatin1Char(' '));
            const bool insideAWord = at > 0 && line.at(at - 1).isLetterOrNumber() && line.at(at).isLetterOrNumber();
            breaks << (insideAWord && !lineIsOneWord ? QStringLiteral("inside a word: ") : QString()) + before
                           + QLatin1Char('|') + line.mid(at, 8);
        }
    }
    return breaks;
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
    void theViewModesSwitchTheStackDocks();
    void theSummaryFollowsTheRun_data();
    void theSummaryFollowsTheRun();
    void theInputOutputTabShowsTheRunsOutput_data();
    void theInputOutputTabShowsTheRunsOutput();
    void theLoadingPageCancels();
    void theLoadingPageAndProgramDetailsUseTheCodeViewersFont_data();
    void theLoadingPageAndProgramDetailsUseTheCodeViewersFont();
    void aCancelDuringTheTreeBuildReturnsToTheStartPage();
    void aCancelDuringTheLoadLeavesTheFinishedStepsTicked();
    void aCancelledRangeSelectionKeepsThePreviousViews();
    void aCancelledDragLeavesTheGraphsOnTheShownWindows();
    void aRangeWhoseViewsTakeLongShowsItIsWorking();
    void projectFilesChangedDuringATreeBuildAreBuiltAfterIt();
    void theSampleCountsStayInTheStatusBarOverTheMenus();
    void theExplorePhaseEndingDuringTheTreeBuildStopsItFirst_data();
    void theExplorePhaseEndingDuringTheTreeBuildStopsItFirst();
    void automaticSessionsAreTheProfilersOwn();
    void aProfileOpenedFromTheStartPageIsExplored();
    void aProfileChosenWhileTheStartPageIsDueStaysOpen();
    void aProfileOpenedOverAModalWindowStaysOpen();
    void aFileThatDoesNotReadLeavesTheStartPage_data();
    void aFileThatDoesNotReadLeavesTheStartPage();
    void aConvertedLogIsWrittenAndOpened();
    void aLogThatCannotBeConvertedEndsTheRun_data();
    void aLogThatCannotBeConvertedEndsTheRun();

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
    m_config = OrqGuiTesting::prepareHome(m_home->path());
    QString error;
    QVERIFY2(TestProfiles::writeEachKind(m_dir.path(), m_profiles, &error), qPrintable(error));
}

void TestOrqMainGUI::cleanup()
{
    OrqGuiTesting::stop();
}

OrqMainGUI *TestOrqMainGUI::start(const QStringList &arguments)
{
    return OrqGuiTesting::startWithWelcomePage(arguments);
}

OrqMainGUI *TestOrqMainGUI::exploreProfile(TestProfiles::Kind kind)
{
    OrqMainGUI *gui = start({QStringLiteral("corveth"), QStringLiteral("--tool=orq"), m_profiles[kind]});
    if (!gui)
        return nullptr;
    return OrqGuiTesting::waitForExploring(gui) ? gui : nullptr;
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
    // (A line that calls nothing has no name of its own: its frame tells.)
    PSVModelItem *hottest = ParallelStackViewModel::itemOf(stacks->currentIndex());
    QVERIFY(hottest);
    QVERIFY2(hottest->position().function.contains(QStringLiteral("compute")),
             qPrintable(hottest->position().function));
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
    // In the test's own folder: the test program's may not be writable.
    const QString path = m_dir.filePath(QStringLiteral("explored.png"));
    QVERIFY2(image.save(path), qPrintable(path));
    // The views, panels and texts give many colours; a blank window one.
    QVERIFY2(ImageColours::count(QImage(path), 20) >= 20, qPrintable(path));
}

void TestOrqMainGUI::theViewModesSwitchTheStackDocks()
{
    OrqMainGUI *gui = exploreProfile(TestProfiles::OpenMpRegions);
    QVERIFY(gui);
    auto *mainThreadOnly = gui->findChild<QAction *>(QStringLiteral("mMainThreadOnlyViewAction"));
    auto *threads = gui->findChild<QAction *>(QStringLiteral("mThreadViewAction"));
    QVERIFY(mainThreadOnly && threads);
    mainThreadOnly->trigger();
    QCOMPARE(int(gui->selection()->viewMode()), int(OrqViewMode::MainThreadOnlyView));
    QVERIFY(dockShown(QStringLiteral("mMainThreadOnlyPSVDockWidget")));
    QVERIFY(!dockShown(QStringLiteral("mMainThreadStretchedPSVDockWidget")));
    QVERIFY(!dockShown(QStringLiteral("mOmpRegionsPSVDockWidget")));
    auto *indicator = MainWindow::instance()->findChild<QLabel *>(QStringLiteral("mViewModeDisplay_text"));
    QVERIFY(indicator);
    QCOMPARE(indicator->text(), QStringLiteral("Main Thread View"));
    threads->trigger();
    QCOMPARE(int(gui->selection()->viewMode()), int(OrqViewMode::ThreadView));
    QVERIFY(dockShown(QStringLiteral("mPSVDockWidget")));
    QVERIFY(!dockShown(QStringLiteral("mMainThreadOnlyPSVDockWidget")));
    QCOMPARE(indicator->text(), QStringLiteral("Thread View"));
    // The window's saved layout holds the docks by their names.
    QVERIFY(MainWindow::instance()->restoreState(MainWindow::instance()->saveState(OrqMainGUI::savedLayoutVersion),
                                                 OrqMainGUI::savedLayoutVersion));
}

void TestOrqMainGUI::theSummaryFollowsTheRun_data()
{
    QTest::addColumn<QList<qint64>>("runtimes");
    QTest::addColumn<QString>("ranks");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("notShown");

    const QList<qint64> constant = {59600, 59600, 59600, 59600};
    QTest::newRow("a minute rounded up") << constant << QString()
                                         << QStringList{QStringLiteral("for <strong>59.6s</strong> (1m 0s)")}
                                         << QStringList{QStringLiteral("Mean sampled runtime"), QStringLiteral("Profiled ranks")};
    QTest::newRow("under a minute") << QList<qint64>{59400, 59400, 59400, 59400} << QString()
                                    << QStringList{QStringLiteral("for <strong>59.4s</strong>")}
                                    << QStringList{QStringLiteral("(0m"), QStringLiteral("(59s")};
    QTest::newRow("a mean below the longest")
        << QList<qint64>{3725000, 1000000, 1000000, 1000000} << QString()
        << QStringList{QStringLiteral("(1h 2m 5s)"), QStringLiteral("Mean sampled runtime was <strong>1,681s</strong>")}
        << QStringList();
    QTest::newRow("ranks of 30 characters")
        << constant << QStringLiteral("0-1,3-4,6-7,9-10,12-13,15-16,1")
        << QStringList{QStringLiteral("Profiled ranks: 0-1,3-4,6-7,9-10,12-13,15-16,1")} << QStringList{QStringLiteral(" ...")};
    QTest::newRow("ranks cut at a comma")
        << constant << QStringLiteral("0-1,3-4,6-7,9-10,12-13,15-16,18-19")
        << QStringList{QStringLiteral("Profiled ranks: <a href=\"#metadata_summary\">0-1,3-4,6-7,9-10,12-13,15-16 ...</a>")}
        << QStringList();
    QTest::newRow("ranks without a comma") << constant << QStringLiteral("0-1000000000000000000000000000000")
                                           << QStringList{QStringLiteral("0-1000000000000000000000000000 ...</a>")}
                                           << QStringList();
}

void TestOrqMainGUI::theSummaryFollowsTheRun()
{
    QFETCH(QList<qint64>, runtimes);
    QFETCH(QString, ranks);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, notShown);

    OrqMainGUI *gui = start({QStringLiteral("corveth"), QStringLiteral("--tool=orq")});
    QVERIFY(gui);
    QString error;
    const QString dir = m_dir.filePath(TestProfiles::kindName(TestProfiles::CpuOnly));
    std::unique_ptr<ProfilerData> profile = TestProfiles::gather(TestProfiles::CpuOnly, dir, &error);
    QVERIFY2(profile, qPrintable(error));
    profile->addWholeRunMetric(TestProfiles::wholeRun(QStringLiteral("runtime_ms"), runtimes));
    profile->setProfiledRanks(ranks);
    gui->selection()->setProfilerData(profile.get());
    QVERIFY(QMetaObject::invokeMethod(gui, "updateMetricSummary"));
    QString summary = gui->metricsDetails()->summaryText();
    // The tool tip sits on the panel's summary labels.
    for (const QLabel *label : gui->metricsDetails()->findChildren<QLabel *>())
        summary += label->toolTip();
    for (const QString &text : shown)
        QVERIFY2(summary.contains(text), qPrintable(summary));
    for (const QString &text : notShown)
        QVERIFY2(!summary.contains(text), qPrintable(summary));
    gui->selection()->setProfilerData(nullptr);
    QVERIFY(gui->metricsDetails()->summaryText().isEmpty());
}

// The Input/Output tab shows what the profiled program wrote, and says so
// when it wrote nothing.
void TestOrqMainGUI::theInputOutputTabShowsTheRunsOutput_data()
{
    QTest::addColumn<bool>("withOutput");
    QTest::addColumn<QString>("shown");
    QTest::newRow("output recorded") << true << QStringLiteral("app: 100 steps\n");
    QTest::newRow("no output recorded") << false << QStringLiteral("No output was recorded.\n");
}

void TestOrqMainGUI::theInputOutputTabShowsTheRunsOutput()
{
    QFETCH(bool, withOutput);
    QFETCH(QString, shown);
    QString error;
    const QString dir = m_dir.filePath(TestProfiles::kindName(TestProfiles::CpuOnly));
    const std::unique_ptr<ProfilerData> profile =
        TestProfiles::gather(TestProfiles::CpuOnly, dir, &error, nullptr, TestProfiles::windows, withOutput);
    QVERIFY2(profile, qPrintable(error));
    const QString path =
        QDir(dir).filePath(withOutput ? QStringLiteral("talkative.orq") : QStringLiteral("silent.orq"));
    QVERIFY(profile->writeToFile(path));
    OrqMainGUI *gui = start({QStringLiteral("corveth"), QStringLiteral("--tool=orq"), path});
    QVERIFY(gui);
    QVERIFY(OrqGuiTesting::waitForExploring(gui));
    auto *dock = MainWindow::instance()->findChild<QDockWidget *>(QStringLiteral("mIODock"));
    QVERIFY(dock);
    auto *output = qobject_cast<KyrOutputView *>(dock->widget());
    QVERIFY(output);
    QCOMPARE(output->outputText(), shown);
}

void TestOrqMainGUI::theLoadingPageCancels()
{
    LoadOrqFilePage page(nullptr, false);
    QSignalSpy cancels(&page, &LoadOrqFilePage::requestCancelLoadOrqFile);
    auto *cancel = page.findChild<QPushButton *>(QStringLiteral("LoadOrqFilePage::mCancelButton"));
    QVERIFY(cancel);
    cancel->click();
    cancel->click();
    QCOMPARE(cancels.count(), 2);
    QVERIFY(page.cancelled());
    ProgressObject progress(QStringLiteral("Loading"), QStringLiteral("Loading file..."));
    page.setLoadFileProgress(&progress);
    progress.receiveConsoleText(QStringLiteral("Loading file a.orq\n"));
    QCOMPARE(page.consoleText(), QStringLiteral("Loading file a.orq\n"));
}

// The font the user chose for the code viewer in Options: its family and
// point size on the loading page, its family in View > Program Details
// (whose size is the window's), read from the fonts the texts resolve to.
// A family that two makers share is named with its maker. The loading
// page's lines break between words.
void TestOrqMainGUI::theLoadingPageAndProgramDetailsUseTheCodeViewersFont_data()
{
    QTest::addColumn<bool>("withMaker");
    QTest::newRow("a family") << false;
    QTest::newRow("a family two makers share") << true;
}

void TestOrqMainGUI::theLoadingPageAndProgramDetailsUseTheCodeViewersFont()
{
    QFETCH(bool, withMaker);
    EditorConfig *editor = m_config->editorConfig();
    const QString oldFamily = editor->fontFamily();
    const int oldSize = editor->fontSize();
    int added = -1;
    const auto restore = qScopeGuard([&] {
        editor->setFontFamily(oldFamily);
        editor->setFontSize(oldSize);
        if (added >= 0)
            QFontDatabase::removeApplicationFont(added);
    });
    // An installed family other than the one the texts had before.
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    const QStringList before = {fixed.family(), familyOnly(QFontInfo(fixed).family()), familyOnly(oldFamily)};
    QString family;
    if (withMaker) {
        family = familyOfASecondMaker(before, &added);
        QVERIFY2(!family.isEmpty(), "no installed TrueType or OpenType font file to copy");
    } else {
        for (const QString &candidate : QFontDatabase().families()) {
            if (!candidate.contains(QLatin1Char('[')) && !before.contains(candidate)) {
                family = candidate;
                break;
            }
        }
        QVERIFY2(!family.isEmpty(), "the font database lists a single family");
    }
    const int size = std::max(fixed.pointSize(), oldSize) + 7;
    editor->setFontFamily(family);
    editor->setFontSize(size);

    OrqMainGUI *gui = start({QStringLiteral("corveth"), QStringLiteral("--tool=orq")});
    QVERIFY(gui);
    QVERIFY(waitUntil([gui] { return gui->hasStarted() && gui->isWelcomePageShowing(); }));
    // The page is read while the trees are built, once the file's lines
    // are on it.
    HeldTreeBuilder *builder = holdTreeBuilds(gui->selection());
    QFont pageFont;
    QString pageText;
    QStringList pageBreaks;
    onceWhen(gui, [builder] { return builder->holding(); }, [&] {
        LoadOrqFilePage *page = gui->loadOrqFilePage();
        auto *text = page ? page->findChild<QTextEdit *>() : nullptr;
        if (text && waitUntil([text] { return text->isVisible() && text->document()->textWidth() > 0; })) {
            pageFont = text->font();
            pageText = text->toPlainText();
            pageBreaks = lineBreaks(text);
        }
        builder->release();
    });
    QSignalSpy exploring(gui, &OrqMainGUI::explorePhaseStarted);
    QVERIFY(gui->openProfileFile(m_profiles[TestProfiles::CpuOnly]));
    QVERIFY(waitForSignals(exploring));
    QVERIFY2(showsFamily(pageFont, family), qPrintable(QFontInfo(pageFont).family() + QStringLiteral(" for ") + family));
    QCOMPARE(pageFont.pointSize(), size);
    // At that size some of the file's lines are wider than the page.
    QVERIFY2(!pageBreaks.isEmpty(), qPrintable(pageText));
    QVERIFY2(pageBreaks.filter(QLatin1String("inside a word: ")).isEmpty(),
             qPrintable(pageBreaks.join(QLatin1String(" / "))));

    QFont detailsFont;
    QString details;
    whenModal<QMessageBox>([&](QMessageBox *box) {
        details = box->text();
        const auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
        QTextDocument document;
        document.setDefaultFont(label ? label->font() : box->font());
        document.setHtml(details);
        QTextCursor cursor(&document);
        cursor.setPosition(1);
        detailsFont = cursor.charFormat().font().resolve(document.defaultFont());
        box->close();
    });
    gui->programDetailsAction()->trigger();
    QVERIFY(!details.isEmpty());
    QVERIFY2(showsFamily(detailsFont, family),
             qPrintable(QFontInfo(detailsFont).family() + QStringLiteral(" for ") + family + QLatin1Char('\n') + details));
    QCOMPARE(detailsFont.pointSize(), QApplication::font().pointSize());
}

void TestOrqMainGUI::aCancelDuringTheTreeBuildReturnsToTheStartPage()
{
    OrqMainGUI *gui = start({QStringLiteral("corveth"), QStringLiteral("--tool=orq")});
    QVERIFY(gui);
    // Opened from the start page, once the window has started.
    QVERIFY(waitUntil([gui] { return gui->hasStarted() && gui->isWelcomePageShowing(); }));
    HeldTreeBuilder *builder = holdTreeBuilds(gui->selection());
    QSignalSpy exploring(gui, &OrqMainGUI::explorePhaseStarted);
    QSignalSpy ended(gui->workflow(), &OrqWorkflow::exploreComplete);
    PressRecorder presses;
    QPointer<QPushButton> cancel;
    bool onThePage = false;
    bool heardWhileHeld = false;
    onceWhen(gui, [builder] { return builder->holding(); }, [&] {
        QPointer<LoadOrqFilePage> page = gui->loadOrqFilePage();
        cancel = page ? page->findChild<QPushButton *>(QStringLiteral("LoadOrqFilePage::mCancelButton")) : nullptr;
        QMenuBar *bar = MainWindow::instance()->menuBar();
        onThePage = page && cancel && page->isVisible() && !bar->actions().isEmpty();
        if (!onThePage) {
            builder->release();
            return;
        }
        // A click on the File menu, then one on Cancel.
        queueClick(bar, bar->actionGeometry(bar->actions().first()).center());
        queueClick(cancel, cancel->rect().center());
        onceWhen(gui, [page] { return !page || page->cancelled(); }, [&, page] {
            heardWhileHeld = page && builder->holding();
            builder->release();
        });
    });
    QVERIFY(gui->openProfileFile(m_profiles[TestProfiles::CpuOnly]));
    QVERIFY(waitUntil([&] {
        return !exploring.isEmpty() || (!ended.isEmpty() && !gui->isExploring() && !gui->loadOrqFilePage());
    }));
    QVERIFY(onThePage);
    QVERIFY(heardWhileHeld);
    QCOMPARE(exploring.count(), 0);
    QVERIFY(!gui->selection()->profilerData());
    QVERIFY(!gui->workflow()->profilerData());
    QVERIFY(gui->isWelcomePageShowing());
    // The click on the menu was dropped, not kept for later: the Cancel
    // button is all a press reached, and no menu opened.
    QCoreApplication::processEvents();
    QCOMPARE(presses.pressed.size(), 1);
    QCOMPARE(presses.pressed.first().data(), static_cast<QWidget *>(cancel.data()));
    QVERIFY(!QApplication::activePopupWidget());

    // The window explores the next profile.
    gui->selection()->setTreeBuilder(nullptr);
    QVERIFY(gui->openProfileFile(m_profiles[TestProfiles::CpuOnly]));
    QVERIFY(waitForSignals(exploring));
}

// A Cancel while the trees are built leaves the loading page's finished
// steps with their ticks: only what had not ended is cancelled.
void TestOrqMainGUI::aCancelDuringTheLoadLeavesTheFinishedStepsTicked()
{
    OrqMainGUI *gui = start({QStringLiteral("corveth"), QStringLiteral("--tool=orq")});
    QVERIFY(gui);
    QVERIFY(waitUntil([gui] { return gui->hasStarted() && gui->isWelcomePageShowing(); }));
    HeldTreeBuilder *builder = holdTreeBuilds(gui->selection());
    QSignalSpy ended(gui->workflow(), &OrqWorkflow::exploreComplete);
    // The mark each step of the page shows, by its title.
    const auto marks = [](LoadOrqFilePage *page) {
        QStringList shown;
        for (const ProgressWidget *step : page->findChildren<ProgressWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
            const auto *title = step->findChild<QLabel *>(QStringLiteral("labelPleaseWait"));
            const auto *mark = step->findChild<QStackedWidget *>(QStringLiteral("finishedTickStack"));
            shown << (title ? title->text() : QString()) + QStringLiteral(": ")
                         + (mark && mark->currentWidget() ? mark->currentWidget()->objectName() : QString());
        }
        return shown;
    };
    const QString aggregate = QStringLiteral("<strong>Collecting aggregate samples...</strong>: finishedTickDonePage");
    const QString calculate = QStringLiteral("<strong>Calculating...</strong>: finishedTickDonePage");
    QStringList before;
    QStringList after;
    onceWhen(gui, [builder] { return builder->holding(); }, [&] {
        const QPointer<LoadOrqFilePage> page = gui->loadOrqFilePage();
        // The build's reports reach the page as queued calls.
        if (page && waitUntil([&] {
                return !page || (marks(page).contains(aggregate) && marks(page).contains(calculate));
            }) && page) {
            before = marks(page);
            page->findChild<QPushButton *>(QStringLiteral("LoadOrqFilePage::mCancelButton"))->click();
            after = marks(page);
        }
        builder->release();
    });
    QVERIFY(gui->openProfileFile(m_profiles[TestProfiles::CpuOnly]));
    QVERIFY(waitUntil([&] { return !ended.isEmpty() && !gui->isExploring() && !gui->loadOrqFilePage(); }));
    QVERIFY2(before.contains(aggregate) && before.contains(calculate), qPrintable(before.join(QLatin1String(" | "))));
    // (Whether the search for sources had ended by then is the search's
    // own affair.)
    for (const QString &step : qAsConst(before)) {
        if (step.endsWith(QLatin1String("finishedTickDonePage")))
            QVERIFY2(after.contains(step), qPrintable(after.join(QLatin1String(" | "))));
    }
    QVERIFY(gui->isWelcomePageShowing());
}

void TestOrqMainGUI::aCancelledRangeSelectionKeepsThePreviousViews()
{
    OrqMainGUI *gui = exploreProfile(TestProfiles::CpuOnly);
    QVERIFY(gui);
    ProfilerDataSelection *selection = gui->selection();
    QVERIFY(selection->numSamples() >= 3);
    QVERIFY(selection->allSamplesSelected());
    MultiSamplePSVModelRootItem *tree = selection->psvRootItem();
    QCOMPARE(gui->psv()->rootItem(), static_cast<PSVModelItem *>(tree));
    HeldTreeBuilder *builder = holdTreeBuilds(selection);
    QSignalSpy changes(selection, qOverload<int, int>(&ProfilerDataSelection::selectionChanged));
    const auto progressWindow = [] {
        return MainWindow::instance()->findChild<MultiSamplePSVModelProgressWidget *>();
    };
    bool shownWhileHeld = false;
    onceWhen(
        gui, [&] { return builder->holding() && progressWindow() && progressWindow()->isVisible(); },
        [&] {
            shownWhileHeld = true;
            QTest::mouseClick(progressWindow()->cancelButton(), Qt::LeftButton);
            builder->release();
        });
    // Returns once the build has ended.
    selection->select(1, 2);
    QVERIFY(shownWhileHeld);
    QCOMPARE(changes.count(), 0);
    QVERIFY(selection->allSamplesSelected());
    QCOMPARE(selection->psvRootItem(), tree);
    QCOMPARE(gui->psv()->rootItem(), static_cast<PSVModelItem *>(tree));
    QTRY_VERIFY(!progressWindow());
}

// A range whose trees are built at once but whose views take long to take
// them in (a big profile's stacks, on the GUI thread, which runs no events
// meanwhile): the progress window shows once half a second has gone, while
// the views are still being updated, and goes when the range is done.
void TestOrqMainGUI::aRangeWhoseViewsTakeLongShowsItIsWorking()
{
    OrqMainGUI *gui = exploreProfile(TestProfiles::CpuOnly);
    QVERIFY(gui);
    ProfilerDataSelection *selection = gui->selection();
    QVERIFY(selection->numSamples() >= 3);
    const auto progressWindow = [] {
        return MainWindow::instance()->findChild<MultiSamplePSVModelProgressWidget *>();
    };
    QObject listeners;
    QElapsedTimer sinceSelect;
    const auto shown = [&progressWindow] {
        MultiSamplePSVModelProgressWidget *window = progressWindow();
        return window && window->isVisible();
    };
    // The stacks' update takes 600 ms of the GUI thread's time.
    bool shownEarly = false;
    connect(selection, &ProfilerDataSelection::psvDataChanged, &listeners, [&] {
        shownEarly = shown() && sinceSelect.elapsed() < 500;
        QElapsedTimer busy;
        busy.start();
        while (busy.elapsed() < 600) {
        }
    });
    bool shownDuringUpdate = false;
    connect(selection, &ProfilerDataSelection::functionProfileModelChanged, &listeners,
            [&] { shownDuringUpdate = shown(); });
    sinceSelect.start();
    // Returns once the views have the range.
    selection->select(1, 2);
    QCOMPARE(selection->startIndex(), 1);
    QVERIFY2(!shownEarly, "the progress window showed before half a second had gone");
    QVERIFY2(shownDuringUpdate, "no progress window while the views took the range in");
    QTRY_VERIFY(!progressWindow());
}

// A drag in a graph whose build the user cancels: the graphs and the
// panel's details text show again the windows the views show, and the next
// drag is taken.
void TestOrqMainGUI::aCancelledDragLeavesTheGraphsOnTheShownWindows()
{
    OrqMainGUI *gui = exploreProfile(TestProfiles::CpuOnly);
    QVERIFY(gui);
    ProfilerDataSelection *selection = gui->selection();
    const int last = selection->numSamples() - 1;
    QVERIFY(last >= 3);
    AbstractMetricViewGraph *graph = OrqGuiTesting::shownMetricGraph(gui->metricView());
    QVERIFY(graph);
    const QString message = MainWindow::instance()->statusBar()->currentMessage();
    auto *details = gui->metricView()->findChild<QLabel *>(QStringLiteral("MetricView::mDetailsLabel"));
    QVERIFY(details);
    const QString detailsText = details->text();
    const auto graphsShow = [gui](int start, int end) {
        QStringList wrong;
        for (MetricViewEntry *entry : gui->metricView()->entries()) {
            if (entry->graph && (entry->graph->selectionStart() != start || entry->graph->selectionEnd() != end))
                wrong << QStringLiteral("%1 shows %2..%3")
                             .arg(entry->id)
                             .arg(entry->graph->selectionStart())
                             .arg(entry->graph->selectionEnd());
        }
        return wrong.join(QStringLiteral("; "));
    };
    HeldTreeBuilder *builder = holdTreeBuilds(selection);
    const auto progressWindow = [] {
        return MainWindow::instance()->findChild<MultiSamplePSVModelProgressWidget *>();
    };
    bool cancelled = false;
    onceWhen(
        gui, [&] { return builder->holding() && progressWindow() && progressWindow()->isVisible(); },
        [&] {
            cancelled = true;
            QTest::mouseClick(progressWindow()->cancelButton(), Qt::LeftButton);
            builder->release();
        });

    OrqGuiTesting::drag(graph, 1, 2);
    QVERIFY(cancelled);
    QVERIFY(selection->allSamplesSelected());
    QString fault = graphsShow(0, last);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    QCOMPARE(details->text(), detailsText);
    QCOMPARE(MainWindow::instance()->statusBar()->currentMessage(), message);

    OrqGuiTesting::drag(graph, 1, 2);
    QCOMPARE(selection->startIndex(), 1);
    QCOMPARE(selection->endIndex(), 2);
    fault = graphsShow(1, 2);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

// The application's folders chosen anew while a range's trees are built:
// that build groups the frames as they were when it began, and the trees
// are built again for the new folders once it has ended.
void TestOrqMainGUI::projectFilesChangedDuringATreeBuildAreBuiltAfterIt()
{
    OrqMainGUI *gui = exploreProfile(TestProfiles::CpuOnly);
    QVERIFY(gui);
    ProfilerDataSelection *selection = gui->selection();
    ProjectFilesIndex *index = gui->projectFilesIndex();
    QVERIFY(index);
    // The frames with a source file, and how many of them count as external.
    const auto externalOfFramed = [selection] {
        int framed = 0;
        int external = 0;
        std::vector<const PSVModelItem *> pending{selection->psvRootItem()};
        while (!pending.empty()) {
            const PSVModelItem *item = pending.back();
            pending.pop_back();
            const auto *frame = dynamic_cast<const MultiSamplePSVModelItem *>(item);
            if (frame && !frame->position().file.filePath().isEmpty()) {
                ++framed;
                external += frame->isExternal() ? 1 : 0;
            }
            for (PSVModelItem *child : item->children())
                pending.push_back(child);
        }
        return qMakePair(framed, external);
    };
    QVERIFY(externalOfFramed().first > 0);
    QCOMPARE(externalOfFramed().second, 0);
    HeldTreeBuilder *builder = holdTreeBuilds(selection);
    QTemporaryDir elsewhere;
    QVERIFY(elsewhere.isValid());
    bool changedWhileHeld = false;
    onceWhen(gui, [builder] { return builder->holding(); }, [&] {
        changedWhileHeld = true;
        index->setInternalDirs({elsewhere.path()});
        builder->release();
    });

    selection->select(1, 2);
    QVERIFY(changedWhileHeld);
    QVERIFY(waitUntil([&] {
        const QPair<int, int> counts = externalOfFramed();
        return counts.first > 0 && counts.second == counts.first;
    }));
    QCOMPARE(selection->startIndex(), 1);
    QCOMPARE(selection->endIndex(), 2);
    QCOMPARE(gui->psv()->rootItem(), static_cast<PSVModelItem *>(selection->psvRootItem()));
}

// The status bar's sample counts stay while the menus are gone through,
// from one title to the next with their entries pointed at, and closed.
void TestOrqMainGUI::theSampleCountsStayInTheStatusBarOverTheMenus()
{
    OrqMainGUI *gui = exploreProfile(TestProfiles::CpuOnly);
    QVERIFY(gui);
    QStatusBar *bar = MainWindow::instance()->statusBar();
    const QString message = bar->currentMessage();
    QVERIFY2(message.startsWith(QStringLiteral("Showing data from 16 samples taken over 4 ")), qPrintable(message));
    QMenuBar *menuBar = MainWindow::instance()->menuBar();
    const auto titled = [menuBar](const QString &title) -> QAction * {
        for (QAction *action : menuBar->actions()) {
            if (action->text() == title && action->menu())
                return action;
        }
        return nullptr;
    };
    const auto pointAt = [](QWidget *widget, const QPoint &position) {
        QMouseEvent move(QEvent::MouseMove, position, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &move);
    };
    const QStringList titles = {QStringLiteral("&Help"), QStringLiteral("&View"), QStringLiteral("&Metrics")};
    for (const QString &title : titles) {
        QAction *entry = titled(title);
        QVERIFY2(entry && entry->isEnabled(), qPrintable(title));
    }

    const QPoint firstTitle = menuBar->actionGeometry(titled(titles.first())).center();
    QTest::mouseClick(menuBar, Qt::LeftButton, Qt::NoModifier, firstTitle);
    QMenu *open = nullptr;
    for (const QString &title : titles) {
        QAction *entry = titled(title);
        pointAt(menuBar, menuBar->actionGeometry(entry).center());
        open = entry->menu();
        QVERIFY2(waitUntil([open] { return open->isVisible(); }), qPrintable(title));
        // The entries that open no menu of their own.
        for (QAction *action : open->actions()) {
            if (!action->isSeparator() && action->isVisible() && !action->menu())
                pointAt(open, open->actionGeometry(action).center());
        }
    }
    QTest::keyClick(open, Qt::Key_Escape);
    QVERIFY(waitUntil([open] { return !open->isVisible(); }));
    QCOMPARE(bar->currentMessage(), message);
}

// Not the user (whose input the build keeps back) but the window's own
// timers and replies may end the explore phase while the trees are built:
// the build stops before the profile and the selection's regions policy,
// which it reads, are freed. Whether the first build or a later selection.
void TestOrqMainGUI::theExplorePhaseEndingDuringTheTreeBuildStopsItFirst_data()
{
    QTest::addColumn<bool>("firstBuild");
    QTest::newRow("the profile's first build") << true;
    QTest::newRow("a range selection") << false;
}

void TestOrqMainGUI::theExplorePhaseEndingDuringTheTreeBuildStopsItFirst()
{
    QFETCH(bool, firstBuild);
    OrqMainGUI *gui = nullptr;
    if (firstBuild) {
        gui = start({QStringLiteral("corveth"), QStringLiteral("--tool=orq")});
        QVERIFY(gui);
        QVERIFY(waitUntil([gui] { return gui->hasStarted() && gui->isWelcomePageShowing(); }));
    } else {
        gui = exploreProfile(TestProfiles::CpuOnly);
        QVERIFY(gui);
    }
    ProfilerDataSelection *selection = gui->selection();
    HeldTreeBuilder *builder = holdTreeBuilds(selection, HeldTreeBuilder::UntilReleasedOrCancelled);
    QSignalSpy exploring(gui, &OrqMainGUI::explorePhaseStarted);
    bool endedWhileHeld = false;
    bool freed = false;
    onceWhen(gui, [builder] { return builder->holding(); }, [&] {
        ProfilerData *profile = gui->workflow()->profilerData();
        endedWhileHeld = profile && selection->profilerData() == profile;
        if (!endedWhileHeld) {
            builder->release();
            return;
        }
        connect(profile, &QObject::destroyed, gui, [&] { freed = true; });
        gui->endExplorePhase(true);
        builder->release();
    });
    if (firstBuild)
        QVERIFY(gui->openProfileFile(m_profiles[TestProfiles::CpuOnly]));
    else
        selection->select(1, 2);
    QVERIFY(waitUntil([&] { return freed && !gui->loadOrqFilePage(); }));
    QVERIFY(endedWhileHeld);
    QVERIFY(builder->profileWholeAfterHold());
    QCOMPARE(exploring.count(), 0);
    QVERIFY(!gui->isExploring());
    QVERIFY(!selection->profilerData());
    QVERIFY(!gui->workflow()->profilerData());
    QVERIFY(gui->isWelcomePageShowing());
    QCOMPARE(selection->numSamples(), 0);

    // The window explores the next profile.
    selection->setTreeBuilder(nullptr);
    QVERIFY(gui->openProfileFile(m_profiles[TestProfiles::CpuOnly]));
    QVERIFY(waitForSignals(exploring));
}

void TestOrqMainGUI::automaticSessionsAreTheProfilersOwn()
{
    OrqMainGUI *gui = exploreProfile(TestProfiles::CpuOnly);
    QVERIFY(gui);
    QVERIFY(gui->autoSessionsEnabled());
    QVERIFY2(gui->autoSessionFiles().endsWith(QStringLiteral("-orq")), qPrintable(gui->autoSessionFiles()));
    // The off words keep them on; any other value switches them off.
    qputenv("KYR_DISABLE_AUTO_SESSIONS", "no");
    QVERIFY(gui->autoSessionsEnabled());
    qputenv("KYR_DISABLE_AUTO_SESSIONS", "1");
    QVERIFY(!gui->autoSessionsEnabled());
    unsetSwitch("DISABLE_AUTO_SESSIONS");
}

void TestOrqMainGUI::aProfileOpenedFromTheStartPageIsExplored()
{
    OrqMainGUI *gui = start({QStringLiteral("corveth"), QStringLiteral("--tool=orq")});
    QVERIFY(gui);
    // Before the window's start-up has run: the loading page is still
    // being set up when the start-up's configuration request arrives.
    QVERIFY(!gui->hasStarted());
    QSignalSpy exploring(gui, &OrqMainGUI::explorePhaseStarted);
    QVERIFY(gui->openProfileFile(m_profiles[TestProfiles::CpuOnly]));
    QVERIFY(waitForSignals(exploring));
    // A second profile replaces the first.
    QVERIFY(gui->openProfileFile(m_profiles[TestProfiles::OpenMpRegions]));
    QVERIFY(waitForSignals(exploring, 2));
    QCOMPARE(int(gui->selection()->viewMode()), int(OrqViewMode::OpenMPView));
}

void TestOrqMainGUI::aProfileChosenWhileTheStartPageIsDueStaysOpen()
{
    OrqMainGUI *gui = start({QStringLiteral("corveth"), QStringLiteral("--tool=orq")});
    QVERIFY(gui);
    auto *due = gui->findChild<QTimer *>(QStringLiteral("RestartTimer"));
    QAction *load = ShellFixture::windowAction(gui, QStringLiteral("&Load Profile Data..."));
    QVERIFY(due);
    QVERIFY(load);
    // A run that ended without a profile goes back to the start page a
    // second later, and waits while a dialog is open.
    gui->killSession(true);
    QVERIFY(due->isActive());
    QVERIFY(load->isEnabled());
    const QString path = m_profiles[TestProfiles::CpuOnly];
    bool waited = false;
    whenModal<QFileDialog>([&](QFileDialog *dialog) {
        QTest::qWait(due->remainingTime() + 100);
        waited = due->isActive();
        answerFileDialog(dialog, path);
    });
    QSignalSpy exploring(gui, &OrqMainGUI::explorePhaseStarted);
    QSignalSpy ended(gui, &OrqMainGUI::explorePhaseFinished);
    load->trigger();
    QVERIFY(waited);
    // The profile chosen meanwhile is what the window shows now: the
    // return to the start page is not still to come.
    QVERIFY(!due->isActive());
    QVERIFY(exploring.count() == 1 || waitForSignals(exploring));
    QTest::qWait(due->interval() + 100);
    QVERIFY(gui->isExploring());
    QCOMPARE(ended.count(), 0);
}

// A profile opened in place of another while a modal window stands (a
// tree build's progress window, whose build has just ended): ending the
// first profile's exploring puts its return to the start page off while
// the window is up, and that return, still due, would close the profile
// opened meanwhile once the window has gone.
void TestOrqMainGUI::aProfileOpenedOverAModalWindowStaysOpen()
{
    OrqMainGUI *gui = start({QStringLiteral("corveth"), QStringLiteral("--tool=orq")});
    QVERIFY(gui);
    auto *due = gui->findChild<QTimer *>(QStringLiteral("RestartTimer"));
    QVERIFY(due);
    QSignalSpy exploring(gui, &OrqMainGUI::explorePhaseStarted);
    QVERIFY(gui->openProfileFile(m_profiles[TestProfiles::CpuOnly]));
    QVERIFY(exploring.count() == 1 || waitForSignals(exploring));
    QDialog modal(gui->mainWindow());
    modal.setModal(true);
    modal.show();
    QCOMPARE(QApplication::activeModalWidget(), &modal);
    // However long the load takes, no return to the start page is due
    // while it runs.
    bool dueWhileLoading = false;
    const QMetaObject::Connection loading = connect(gui, &OrqMainGUI::loadProfilePhaseStarted, this,
                                                    [&] { dueWhileLoading = dueWhileLoading || due->isActive(); });
    QVERIFY(gui->openProfileFile(m_profiles[TestProfiles::OpenMpRegions]));
    QVERIFY(exploring.count() == 2 || waitForSignals(exploring, 2));
    disconnect(loading);
    modal.hide();
    QVERIFY(!dueWhileLoading);
    QVERIFY(!due->isActive());
    QVERIFY(gui->isExploring());
}

void TestOrqMainGUI::aFileThatDoesNotReadLeavesTheStartPage_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QString>("message");

    QFile good(m_profiles[TestProfiles::CpuOnly]);
    QVERIFY(good.open(QIODevice::ReadOnly));
    const QByteArray bytes = good.readAll();
    QTest::newRow("truncated") << bytes.left(bytes.size() / 2) << QStringLiteral("File is cut short: %1");
    QByteArray damaged = bytes;
    for (int i = bytes.size() / 2; i < bytes.size() / 2 + 32; ++i)
        damaged[i] = char(damaged.at(i) ^ 0xA5);
    QTest::newRow("damaged") << damaged << QStringLiteral("An error occurred uncompressing the data in: %1");
    // A document written whole but stored cut: its end is missing.
    const QByteArray document = gzip::ungzip(bytes);
    QVERIFY(document.startsWith("<?xml"));
    QTest::newRow("cut short") << document.left(document.size() / 2) << QStringLiteral("File is cut short: %1");
    QTest::newRow("not a profile") << QByteArray("This is no profile.\n") << QStringLiteral("File is not a profile: %1");
    // Viewing a profile, nobody was asked for a profile to write.
    QTest::newRow("missing") << QByteArray() << QStringLiteral("File does not exist: %1.");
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

void TestOrqMainGUI::aConvertedLogIsWrittenAndOpened()
{
    const QString log = m_dir.filePath(QStringLiteral("replay/two-sessions.log"));
    QVERIFY(writeFile(log, fileContentsOf(fixturePath(QStringLiteral("profiler-session/two-sessions.log")))));
    QString note;
    whenModal<QMessageBox>([&note](QMessageBox *box) {
        note = box->text();
        pressButton(box, QMessageBox::Ok);
    });
    OrqMainGUI *gui = start({QStringLiteral("corveth"), QStringLiteral("--tool=orq"), QStringLiteral("--log2orq"), log});
    QVERIFY(gui);
    QSignalSpy exploring(gui, &OrqMainGUI::explorePhaseStarted);
    QVERIFY(waitForSignals(exploring));
    const QString written = log + QStringLiteral(".orq");
    QCOMPARE(note, QStringLiteral("<p>Converted first session (of 2) from log file to <tt>%1</tt>\n\n<p>Remember this is a "
                                  "rough conversion for internal use only. Some metadata in particular may be "
                                  "inaccurate - if in doubt check the original log file.")
                       .arg(written));
    QVERIFY(MainWindow::instance()->windowTitle().startsWith(written + QStringLiteral(" - ")));
    QCOMPARE(gui->selection()->profilerData()->numProcesses(), 4);
    QCOMPARE(QShutdownGroup::globalInstance()->exitCode(), 0);
}

void TestOrqMainGUI::aLogThatCannotBeConvertedEndsTheRun_data()
{
    QTest::addColumn<QString>("log");
    QTest::addColumn<QString>("message");

    const QString unwritable = m_dir.filePath(QStringLiteral("unwritable/two-sessions.log"));
    QVERIFY(writeFile(unwritable, fileContentsOf(fixturePath(QStringLiteral("profiler-session/two-sessions.log")))));
    // A folder where the profile would go: the write fails even for root.
    QVERIFY(QDir().mkpath(unwritable + QStringLiteral(".orq")));
    const QString noSamples = m_dir.filePath(QStringLiteral("empty.log"));
    QVERIFY(writeFile(noSamples, "<all_communications>\n</all_communications>\n"));
    const QString missing = m_dir.filePath(QStringLiteral("missing.log"));

    QTest::newRow("missing") << missing << QStringLiteral("Unable to open log file: file does not exist: %1").arg(missing);
    QTest::newRow("no session") << noSamples
                                << QStringLiteral("Unable to open log file: error loading / parsing file %1.\n\n").arg(noSamples);
    // The warning box of the failed write, then no note of a conversion.
    QTest::newRow("profile not written") << unwritable << QString();
}

void TestOrqMainGUI::aLogThatCannotBeConvertedEndsTheRun()
{
    QFETCH(QString, log);
    QFETCH(QString, message);

    // Every box of the run is answered, for as long as this case runs.
    QStringList texts;
    QTimer answers;
    answers.setInterval(5);
    connect(&answers, &QTimer::timeout, this, [&texts] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            texts << box->text();
            pressButton(box, QMessageBox::Ok);
        }
    });
    answers.start();
    OrqMainGUI *gui = start({QStringLiteral("corveth"), QStringLiteral("--tool=orq"), QStringLiteral("--log2orq"), log});
    QVERIFY(gui);
    QVERIFY(waitUntil([] { return QShutdownGroup::globalInstance()->exitCode() == 1; }));
    QShutdownGroup::globalInstance()->setExitCode(0);
    QVERIFY(!MainWindow::instance()->isVisible());
    QVERIFY(!gui->isExploring());
    QVERIFY(!texts.isEmpty());
    if (!message.isEmpty())
        QVERIFY2(texts.first().startsWith(message), qPrintable(texts.join(QLatin1Char('|'))));
    for (const QString &text : qAsConst(texts))
        QVERIFY2(!text.contains(QStringLiteral("Converted")), qPrintable(text));
}

CORVETH_TEST_SERVICES(TestOrqMainGUI, registerProgramServices();)
CORVETH_TEST_MAIN(TestOrqMainGUI)
#include "tst_orqmaingui.moc"
