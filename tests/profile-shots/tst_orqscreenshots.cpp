// The profiler's documentation screenshot scenes, every one run once in the
// profiler's whole window as the screenshot mode runs them ("all"), over a
// data root the test fills with canned profiles (written by the profile's
// own writer) and their sources. Every image the scenes save must exist and
// must not be blank.

#include "../profile-gui/imagecolours.h"
#include "../profile-gui/orqguitesting.h"
#include "../profile-gui/testprofiles.h"

#include "app/debuggertool.h"
#include "app/services.h"
#include "common/productpaths.h"
#include "config/argparser.h"
#include "config/kyrconfig.h"
#include "debugger/gui/shellservices.h"
#include "config/optionsdialog.h"
#include "debugger/gui/kyroutputview.h"
#include "gui/maingui.h"
#include "gui/mainwindow.h"
#include "gui/morvanetoolwithlogic.h"
#include "gui/projectfiles/projectfilesindex.h"
#include "gui/projectfiles/projectfilesnode.h"
#include "gui/sourceviews/codeeditor.h"
#include "gui/sourceviews/editormanager.h"
#include "gui/screenshots.h"
#include "portal/portal.h"
#include "profiler/gui/orqmaingui.h"
#include "profiler/gui/profilerdataselection.h"
#include "profiler/gui/profilertool.h"
#include "profiler/gui/screenshots/orqscreenshots.h"
#include "profiler/gui/source/lineinformationwidget.h"
#include "profiler/gui/source/torsamptableswidget.h"
#include "profiler/gui/source/torsamptreeview.h"
#include "profiler/gui/widgets/processesandcoresdialog.h"
#include "profiler/gui/widgets/runtimecontrolwidget.h"
#include "profiler/examples/exampleprofiles.h"
#include "profiler/gui/stacks/orqgpuparallelstackview.h"
#include "profiler/gui/stacks/orqparallelstackview.h"
#include "profiler/gui/stacks/orqparallelstackviewmodel.h"
#include "debugger/gui/stacks/parallelstackviewmodel.h"
#include "orqshotimages.h"
#include "shottesting.h"
#include "testmain.h"
#include "testsupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace TestSupport;

namespace {

// The canned profiles below the data root, and the kind each one is; some
// also name a source as the machine they were made on had it, which the
// scenes find below the data root.
struct CannedProfile {
    const char *path;
    TestProfiles::Kind kind;
    const char *namedSource = nullptr;
};

// The slow example names its source where a build folder beside the
// installation holds another copy (the profile was made there): a path that
// exists, below the build folder the test makes. The GPU example names a
// path of the machine it was made on, which exists nowhere here.
const char kNamedSlowSource[] = "examples/slow.f90";
const char kNamedGpuSource[] = "/home/user/code/gpu/device.cu";

const CannedProfile cannedProfiles[] = {
    {"examples/slow.orq", TestProfiles::CpuOnly, kNamedSlowSource},
    {"orq/frontend/screenshots/wave_openmp.orq", TestProfiles::OpenMpRegions},
    {"orq/frontend/screenshots/python_profiling.orq", TestProfiles::CpuOnly},
    {"orq/frontend/screenshots/rocm.orq", TestProfiles::GpuNoKernels},
    {"orq/frontend/screenshots/hello.orq", TestProfiles::CpuOnly},
    {"orq/frontend/screenshots/gpu-memory-transfers.orq", TestProfiles::GpuNoKernels},
    {"orq/frontend/screenshots/only_transfers.orq", TestProfiles::GpuNoKernels},
    {"orq/frontend/screenshots/file-read.orq", TestProfiles::CpuOnly},
    {"orq/frontend/screenshots/file-write.orq", TestProfiles::CpuOnly},
    {"kyrdocs/userguide/screenshot-src/gpu/singlegpu.orq", TestProfiles::GpuNoKernels, kNamedGpuSource},
    {"kyrdocs/userguide/screenshot-src/gpu/noanalysis.orq", TestProfiles::GpuNoKernels},
    {"kyrdocs/userguide/screenshot-src/torsamp/slow_f_cache.orq", TestProfiles::CpuOnly},
    {"kyrdocs/userguide/screenshot-src/caliper/slow_caliper.orq", TestProfiles::OpenMpRegions},
};

// Sources the scenes jump to by name.
const char *const jumpedSources[] = {
    "examples/slow.f90",
    "examples/wave_openmp.c",
    "kyrdocs/userguide/screenshot-src/gpu/device.cu",
    "kyrdocs/userguide/screenshot-src/torsamp/slow.f90",
};

// A source long enough for every line a scene asks the editor for (216
// of wave_openmp.c the longest).
QString paddedSource(const QString &head)
{
    QString text = head;
    for (int line = 1; line <= 250; ++line)
        text += QStringLiteral("/* line %1 of the example */\n").arg(line);
    return text;
}

// The smallest rectangle holding every pixel of that colour; null when
// none has it.
QRect boundingBoxOf(const QImage &image, QRgb colour)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if ((image.pixel(x, y) & 0xffffff) == (colour & 0xffffff))
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

// A named source that is no absolute path lies below the build folder.
bool writeCannedProfile(const QString &root, const QString &buildFolder, const CannedProfile &canned, QString *error)
{
    const QString path = QDir(root).filePath(QString::fromLatin1(canned.path));
    const QString dir = QFileInfo(path).path();
    if (!QDir().mkpath(dir) || !TestProfiles::writeSources(dir)) {
        *error = QStringLiteral("cannot write the sources into %1").arg(dir);
        return false;
    }
    // The profile's hottest frame lies in compute.c; the rocm scenes put
    // the editor on lines 13 and 99 of it.
    QFile compute(dir + QStringLiteral("/compute.c"));
    if (!compute.open(QIODevice::ReadOnly)) {
        *error = compute.errorString();
        return false;
    }
    const QString head = QString::fromUtf8(compute.readAll());
    compute.close();
    if (!TestProfiles::writeText(compute.fileName(), paddedSource(head))) {
        *error = QStringLiteral("cannot pad %1").arg(compute.fileName());
        return false;
    }
    // The thread activity rows over the metrics, as in every real profile.
    const MetricDefinitions definitions = TestProfiles::definitionsWithActivityRows();
    const std::unique_ptr<ProfilerData> profile = TestProfiles::gather(canned.kind, dir, error, &definitions);
    if (!profile)
        return false;
    if (canned.namedSource)
        profile->addFile(QDir(buildFolder).filePath(QString::fromLatin1(canned.namedSource)));
    if (!profile->writeToFile(path)) {
        *error = QStringLiteral("the writer failed for %1").arg(path);
        return false;
    }
    return true;
}

} // namespace

class TestOrqScreenshots : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void everySceneSavesItsImage();
    void namedScenesRunOnceInTheirOrder();
    void aSceneWhoseProfileIsMissingFailsAndTheRunGoesOn();
    void aSourceThatIsNeverFoundEndsTheSceneAfterItsWait();
    void theCannedRunsShowTheirOwnJob();
    void theOptionsScenesFillTheirFields();
    void theTorsampScenesShowTheirViews();
    void theProjectFilesSceneListsEachFileOnce();
    void theCodeViewerScenesShowTheProfilesFileAtTheirLine();
    void theMainWindowImageMarkersHideNoColumn();
    void theProcessesAndCoresDialogAddsUp();
    void theTransferCallSitesQuoteTheirLinesWhole();

private:
    // Runs the scenes of the list with the images going into `images`.
    void runScenes(const QString &list, const QString &images);

    std::unique_ptr<TemporaryHome> m_home;
    std::unique_ptr<KyrConfig> m_config;
    QTemporaryDir m_root;
    // Where the slow example's profile was made: a build folder beside the
    // installation, with its own copy of the example's source.
    QTemporaryDir m_buildFolder;
    OrqMainGUI *m_gui = nullptr;
    Screenshots *m_shots = nullptr;
    QString m_installation;
};

void TestOrqScreenshots::initTestCase()
{
    QVERIFY(m_root.isValid());
    m_home = std::make_unique<TemporaryHome>();
    m_config = OrqGuiTesting::prepareHome(m_home->path());

    const QString root = m_root.path();
    QVERIFY(m_buildFolder.isValid());
    for (const CannedProfile &canned : cannedProfiles) {
        QString error;
        QVERIFY2(writeCannedProfile(root, m_buildFolder.path(), canned, &error), qPrintable(error));
    }
    QVERIFY(QDir().mkpath(m_buildFolder.filePath(QStringLiteral("examples"))));
    QVERIFY(TestProfiles::writeText(m_buildFolder.filePath(QString::fromLatin1(kNamedSlowSource)),
                                    paddedSource(QStringLiteral("! the build folder's copy\n"))));
    for (const char *source : jumpedSources)
        QVERIFY(TestProfiles::writeText(QDir(root).filePath(QString::fromLatin1(source)),
                                        paddedSource(QStringLiteral("! %1\n").arg(QString::fromLatin1(source)))));
    // The canned run reads the installed metric definitions; none is fine.
    QVERIFY(QDir().mkpath(QDir(root).filePath(QStringLiteral("orq/metrics"))));
    for (const char *dir : {"resource", "icons"})
        QVERIFY(QDir().mkpath(QDir(root).filePath(QString::fromLatin1(dir))));

    // The window as the program starts it, with the data root installed.
    MorvaneTool::setCurrent(ProfilerTool::instance());
    ArgParser::setInstance(ProfilerTool::instance()->createArgParser({QStringLiteral("corveth"),
                                                                      QStringLiteral("--tool=orq")}, 0));
    m_gui = qobject_cast<OrqMainGUI *>(MorvaneToolWithLogic::createCurrentMainGUI(ArgParser::instance()));
    QVERIFY(m_gui);
    MainWindow *window = MainWindow::instance();
    window->resize(1280, 960);
    window->show();
    m_gui->setupStartupActions();
    m_gui->showWelcomePage();
    QCoreApplication::processEvents();
    m_installation = ProductPaths::instance()->installationDirectory();
    ProductPaths::instance()->setInstallationDirectory(root);

    m_shots = ProfilerTool::instance()->createScreenshots(window, m_gui, nullptr);
    QVERIFY(qobject_cast<OrqScreenshots *>(m_shots));
    QCOMPARE(static_cast<OrqScreenshots *>(m_shots)->dataRoot(), root);
}

void TestOrqScreenshots::cleanupTestCase()
{
    // The main GUI, and with it the selection, whose worker thread it joins.
    OrqGuiTesting::stop();
    m_gui = nullptr;
    if (!m_installation.isEmpty())
        ProductPaths::instance()->setInstallationDirectory(m_installation);
}

void TestOrqScreenshots::runScenes(const QString &list, const QString &images)
{
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(images));
    m_shots->start(list);
    QDir::setCurrent(previous);
}

void TestOrqScreenshots::namedScenesRunOnceInTheirOrder()
{
    QTemporaryDir images;
    QVERIFY(images.isValid());
    QStringList ran;
    // The driver names each scene as it starts it.
    const QtMessageHandler previous = qInstallMessageHandler(nullptr);
    static QStringList *log = nullptr;
    log = &ran;
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &text) {
        if (text.startsWith(QLatin1String("Taking screenshots for ")))
            log->append(text.mid(23));
    });
    runScenes(QStringLiteral("regionOfTime, welcomePage,regionOfTime"), images.path());
    qInstallMessageHandler(previous);
    QCOMPARE(ran, (QStringList{QStringLiteral("welcomePage"), QStringLiteral("regionOfTime")}));
    QStringList saved = QDir(images.path()).entryList(QDir::Files);
    QCOMPARE(saved, (QStringList{QStringLiteral("orq_region_of_time.png"), QStringLiteral("orq_welcome.png")}));
    // The slow example has 4 windows: 70 % to 90 % of them, truncated.
    QCOMPARE(m_gui->selection()->startIndex(), 2);
    QCOMPARE(m_gui->selection()->endIndex(), 3);
}

// The loader's message box would wait for an answer that never comes in
// screenshot mode: the scene fails at once, naming the file, and the next
// scene runs.
void TestOrqScreenshots::aSceneWhoseProfileIsMissingFailsAndTheRunGoesOn()
{
    QTemporaryDir images;
    QVERIFY(images.isValid());
    const QString profile = QDir(m_root.path()).filePath(QStringLiteral("orq/frontend/screenshots/python_profiling.orq"));
    const QString aside = profile + QStringLiteral(".aside");
    QVERIFY(QFile::rename(profile, aside));
    static QStringList *warnings = nullptr;
    QStringList seen;
    warnings = &seen;
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
        if (type == QtWarningMsg)
            warnings->append(text);
    });
    runScenes(QStringLiteral("pythonProfilingExplore,processesAndCoresDialog"), images.path());
    qInstallMessageHandler(previous);
    QVERIFY(QFile::rename(aside, profile));
    QCOMPARE(seen.filter(QStringLiteral("scene pythonProfilingExplore failed: ")).size(), 1);
    QVERIFY2(seen.filter(QStringLiteral("scene pythonProfilingExplore failed: ")).first().contains(profile),
             qPrintable(seen.join(QLatin1Char('\n'))));
    // The run as a whole failed: the driver names the scene last, and the
    // program would end with an error.
    QCOMPARE(m_shots->failedScenes(), QStringList{QStringLiteral("pythonProfilingExplore")});
    QCOMPARE(seen.last(), QStringLiteral("1 scene(s) failed: pythonProfilingExplore"));
    QCOMPARE(QDir(images.path()).entryList(QDir::Files), QStringList{QStringLiteral("orq_processes_and_cores.png")});
}

// The python scene waits for its source at most 10 s (that wait is what
// makes this test slow), then fails naming the file instead of exiting.
// Every source of the profile is gone, so whichever line it opens on (its
// hottest, or the one chosen when an earlier test showed it) is never found.
void TestOrqScreenshots::aSourceThatIsNeverFoundEndsTheSceneAfterItsWait()
{
    QTemporaryDir images;
    QVERIFY(images.isValid());
    const QDir sources(QDir(m_root.path()).filePath(QStringLiteral("orq/frontend/screenshots")));
    const QStringList gone{sources.filePath(QStringLiteral("compute.c")), sources.filePath(QStringLiteral("main.c"))};
    for (const QString &source : gone)
        QVERIFY(QFile::rename(source, source + QStringLiteral(".aside")));
    const auto putBack = qScopeGuard([&gone] {
        for (const QString &source : gone)
            QFile::rename(source + QStringLiteral(".aside"), source);
    });
    static QStringList *warnings = nullptr;
    QStringList seen;
    warnings = &seen;
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
        if (type == QtWarningMsg)
            warnings->append(text);
    });
    QElapsedTimer clock;
    clock.start();
    runScenes(QStringLiteral("pythonProfilingExplore"), images.path());
    qInstallMessageHandler(previous);
    const QStringList failed = seen.filter(QStringLiteral("scene pythonProfilingExplore failed: "));
    QCOMPARE(failed.size(), 1);
    QVERIFY2(failed.first().contains(QLatin1String("compute.c was not found below ")), qPrintable(failed.first()));
    QVERIFY(clock.elapsed() < 60000);
    QVERIFY(QDir(images.path()).entryList(QDir::Files).isEmpty());
}

// The canned runs show their own job, as a run started from the window
// does: within 800 x 600 although an explored profile's docks held the
// window taller, with the tool's own title, no output of an earlier run,
// and the same start and elapsed time in every run.
void TestOrqScreenshots::theCannedRunsShowTheirOwnJob()
{
    QTemporaryDir images;
    QVERIFY(images.isValid());
    runScenes(QStringLiteral("welcomePage,pythonProfilingExplore,runningPage"), images.path());
    MainWindow *window = MainWindow::instance();
    QVERIFY2(window->width() <= 800 && window->height() <= 600,
             qPrintable(QStringLiteral("%1 x %2").arg(window->width()).arg(window->height())));
    QVERIFY2(!window->windowTitle().contains(QLatin1Char('/')), qPrintable(window->windowTitle()));
    RuntimeControlWidget *controls = m_gui->runControls();
    QVERIFY(controls);
    // The fixed start, in the words of the locale the test runs in.
    QCOMPARE(namedChild<QLabel>(controls, "labelStartTime")->text(),
             QStringLiteral("Started on ") + QDateTime(QDate(2026, 3, 2), QTime(14, 0, 0)).toString(Qt::TextDate));
    // Its picture too, title bar and frame included.
    const QImage running(QDir(images.path()).filePath(QStringLiteral("orq_running_window.png")));
    QVERIFY2(!running.isNull() && running.width() <= 800 && running.height() <= 600,
             qPrintable(QStringLiteral("%1 x %2").arg(running.width()).arg(running.height())));
    QCOMPARE(namedChild<QLabel>(controls, "labelStopTime")->text(), QStringLiteral("Elapsed time: 30s"));

    runScenes(QStringLiteral("sendingInput"), images.path());
    auto *output = qobject_cast<KyrOutputView *>(m_gui->programOutputView());
    QVERIFY(output);
    QCOMPARE(output->text(), QStringLiteral("Enter a value for a:\n5\nEnter a value for b:\n10\nEnter a value for c:\n"));
    QCOMPARE(QDir(images.path()).entryList(QDir::Files).size(), 4);
}

void TestOrqScreenshots::theOptionsScenesFillTheirFields()
{
    QTemporaryDir images;
    QVERIFY(images.isValid());
    runScenes(QStringLiteral("customMPIScripts,substituteMPICommands"), images.path());
    QCOMPARE(QDir(images.path()).entryList(QDir::Files).size(), 2);
    OptionsDialog *options = m_gui->optionsDialog();
    QVERIFY(options);
    QCOMPARE(namedChild<QComboBox>(options, "MPIImplementation")->currentText(), QStringLiteral("Open MPI"));
    QVERIFY(namedChild<QCheckBox>(options, "overrideMpiRunCheckbox")->isChecked());
    QCOMPARE(namedChild<QComboBox>(options, "debuggerName")->itemText(0), QStringLiteral("Automatic (recommended)"));
    const std::pair<const char *, const char *> fields[] = {
        {"mpirun", "mpiexec"},
        {"templateFile", "/home/user/tavik/tools/templates/loadleveler.qtf"},
        {"submitCommand", "llsubmit"},
        {"jobRegExp", "\"([^\"]+)\".*has been submitted"},
        {"cancelCommand", "llcancel JOB_ID_TAG"},
        {"displayCommand", "llq"},
    };
    for (const auto &field : fields)
        QCOMPARE(namedChild<QLineEdit>(options, field.first)->text(), QString::fromLatin1(field.second));
}

// The flat scene shows the flat list, the tree scene the list grouped by
// function, the warnings scene both of the dock's notes.
void TestOrqScreenshots::theTorsampScenesShowTheirViews()
{
    QTemporaryDir images;
    QVERIFY(images.isValid());
    TorsampTablesWidget *tables = m_gui->torsampTablesWidget();
    QVERIFY(tables);
    const struct
    {
        const char *scene;
        bool grouped;
        bool notes;
    } scenes[] = {
        {"torsampTablesTreeView", true, false},
        {"torsampWarningMessages", true, true},
        {"torsampTablesFlatView", false, false},
    };
    for (const auto &scene : scenes) {
        runScenes(QLatin1String(scene.scene), images.path());
        QCOMPARE(tables->groupByFunctionCheckBox()->isChecked(), scene.grouped);
        QCOMPARE(tables->treeView()->isHidden(), !scene.grouped);
        QCOMPARE(tables->flatView()->isHidden(), scene.grouped);
        QCOMPARE(tables->fullRangeNote()->isHidden(), !scene.notes);
        QCOMPARE(tables->mainThreadNote()->isHidden(), !scene.notes);
    }
    QCOMPARE(QDir(images.path()).entryList(QDir::Files).size(), 3);
}

// The located copy of slow.f90 is the profile's file found again, not a
// second one.
void TestOrqScreenshots::theProjectFilesSceneListsEachFileOnce()
{
    QTemporaryDir images;
    QVERIFY(images.isValid());
    runScenes(QStringLiteral("projectFiles"), images.path());
    QStringList listed;
    std::vector<const ProjectFilesNode *> pending{m_gui->projectFilesIndex()->applicationCodeCategory()};
    while (!pending.empty()) {
        const ProjectFilesNode *node = pending.back();
        pending.pop_back();
        if (node->kind == ProjectFilesNode::File && node->parent && node->parent->kind == ProjectFilesNode::Category)
            listed << node->name;
        for (int i = 0; i < node->namedChildCount(); ++i)
            if (const ProjectFilesNode *child = node->namedChildAt(i))
                pending.push_back(child);
    }
    QCOMPARE(listed.count(QStringLiteral("slow.f90")), 1);
    // The pane shows the installation's folders, not the build folder's
    // where the profile was made.
    const QString buildName = QFileInfo(m_buildFolder.path()).fileName();
    pending.push_back(m_gui->projectFilesIndex()->applicationCodeCategory());
    while (!pending.empty()) {
        const ProjectFilesNode *node = pending.back();
        pending.pop_back();
        QVERIFY2(!node->name.contains(buildName), qPrintable(node->name));
        for (int i = 0; i < node->namedChildCount(); ++i)
            if (const ProjectFilesNode *child = node->namedChildAt(i))
                pending.push_back(child);
    }
    QCOMPARE(QDir(images.path()).entryList(QDir::Files), QStringList{QStringLiteral("orq_project_files.png")});

    // A copy located in another folder: that folder is searched as well.
    const QString located = QDir(m_root.path()).filePath(QStringLiteral("kyrdocs/userguide/screenshot-src/torsamp/slow.f90"));
    m_gui->addMissingFile(located);
    QVERIFY(m_gui->projectFilesIndex()->sourceDirectories().contains(QFileInfo(located).path()));
}

// A scene that shows a source line shows it in the file under the name the
// profile gives it (so with the profile's figures beside it) once it has
// been found, at that line.
void TestOrqScreenshots::theCodeViewerScenesShowTheProfilesFileAtTheirLine()
{
    QTemporaryDir images;
    QVERIFY(images.isValid());
    const struct
    {
        const char *scene;
        QString debugPath;
        QString localPath;
        int line;
    } scenes[] = {
        {"sourceCode", m_buildFolder.filePath(QString::fromLatin1(kNamedSlowSource)), QStringLiteral("examples/slow.f90"),
         12},
        {"gpuCudaLineMetrics", QString::fromLatin1(kNamedGpuSource),
         QStringLiteral("kyrdocs/userguide/screenshot-src/gpu/device.cu"), 73},
    };
    for (const auto &scene : scenes) {
        runScenes(QLatin1String(scene.scene), images.path());
        QCOMPARE(m_shots->failedScenes(), QStringList());
        // What it shows stands: the index has searched and the selection
        // read the source lines of what it found.
        QVERIFY(!m_gui->projectFilesIndex()->isBusy());
        QVERIFY(m_gui->selection()->hasBackgroundTasksFinished());
        CodeEditor *editor = m_gui->editorManager()->getActiveEditor();
        QVERIFY(editor);
        QCOMPARE(editor->getDebugPath(), scene.debugPath);
        // The installation's own copy, also where the path the profile
        // names exists (the build folder's copy of slow.f90).
        QCOMPARE(QFileInfo(editor->getLocalPath()), QFileInfo(QDir(m_root.path()).filePath(scene.localPath)));
        QVERIFY(!editor->isShowingMissingFile());
        QCOMPARE(editor->getLine(), scene.line);
    }
    QVERIFY(m_gui->lineInformationWidget()->windowTitle().endsWith(QLatin1String(" line 73")));
}

// The guide's picture of the main window: the numbered markers leave the
// stacks' Position and Library columns as they are.
void TestOrqScreenshots::theMainWindowImageMarkersHideNoColumn()
{
    QTemporaryDir images;
    QVERIFY(images.isValid());
    runScenes(QStringLiteral("mainWindow"), images.path());
    QCOMPARE(m_shots->failedScenes(), QStringList());
    OrqParallelStackView *stacks = m_gui->mainThreadOnlyPSV();
    QVERIFY(stacks && stacks->isVisible());

    const QImage unmarked(QDir(images.path()).filePath(QStringLiteral("orq_main_window_unmarked.png")));
    const QImage marked(QDir(images.path()).filePath(QStringLiteral("orq_main_window.png")));
    QVERIFY(!unmarked.isNull() && unmarked.size() == marked.size());
    QWidget *window = MainWindow::instance();
    const qreal scale = qreal(unmarked.width()) / (window->width() + 2);
    const int titleBar = qRound(unmarked.height() / scale) - window->height() - 1;
    for (const int column : {int(OrqParallelStackViewModel::PositionColumn), int(OrqParallelStackViewModel::LibraryColumn)}) {
        QHeaderView *head = stacks->header();
        const QPoint topLeft = head->viewport()->mapTo(window, QPoint(head->sectionViewportPosition(column), 0));
        const QRect inWindow(topLeft + QPoint(1, titleBar),
                             QSize(head->sectionSize(column), head->height() + stacks->viewport()->height()));
        const QRect inImage = QRect(qRound(inWindow.x() * scale), qRound(inWindow.y() * scale),
                                    qRound(inWindow.width() * scale), qRound(inWindow.height() * scale))
                                  .adjusted(2, 2, -2, -2)
                                  .intersected(unmarked.rect());
        QVERIFY(!inImage.isEmpty());
        QCOMPARE(marked.copy(inImage), unmarked.copy(inImage));
    }
}

// The dialog's figures add up as it is grabbed: the nodes hold the cores
// the processes use.
void TestOrqScreenshots::theProcessesAndCoresDialogAddsUp()
{
    QTemporaryDir images;
    QVERIFY(images.isValid());
    static QStringList *shown = nullptr;
    QStringList texts;
    shown = &texts;
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &text) {
        if (text != QLatin1String("  orq_processes_and_cores.png"))
            return;
        auto *dialog = MainWindow::instance()->findChild<ProcessesAndCoresDialog *>();
        if (!dialog)
            return;
        for (const char *name : {"mTextNodesValue", "mTextProcessesValue", "mTextCoresValue", "mTextGuess"})
            *shown << dialog->findChild<QLabel *>(QLatin1String(name))->text();
    });
    runScenes(QStringLiteral("processesAndCoresDialog"), images.path());
    qInstallMessageHandler(previous);
    QCOMPARE(texts.size(), 4);
    const QLocale locale;
    const qint64 nodes = locale.toLongLong(texts.at(0));
    const qint64 processes = locale.toLongLong(texts.at(1));
    const qint64 cores = locale.toLongLong(texts.at(2));
    const QRegularExpression perNode(QStringLiteral("at most <b>(\\d+)</b> physical"));
    const QRegularExpressionMatch match = perNode.match(texts.at(3));
    QVERIFY2(match.hasMatch(), qPrintable(texts.at(3)));
    const qint64 coresPerNode = match.captured(1).toLongLong();
    QVERIFY(nodes > 0 && processes >= nodes);
    QVERIFY2(cores <= nodes * coresPerNode,
             qPrintable(QStringLiteral("%1 cores on %2 nodes of %3").arg(cores).arg(nodes).arg(coresPerNode)));
    QCOMPARE(QDir(images.path()).entryList(QDir::Files), QStringList{QStringLiteral("orq_processes_and_cores.png")});
}

// The GPU memory transfers' call sites quote their source lines whole as
// the scene grabs them, with every column in view: the scene opens the example profile of the
// transfers as the build writes it, over the GPU example's own source
// (the canned copies are put back after).
void TestOrqScreenshots::theTransferCallSitesQuoteTheirLinesWhole()
{
    const QString profileName = QStringLiteral("orq/frontend/screenshots/only_transfers.orq");
    const QString sourceName = QStringLiteral("kyrdocs/userguide/screenshot-src/gpu/device.cu");
    const QString profilePath = QDir(m_root.path()).filePath(profileName);
    const QString sourcePath = QDir(m_root.path()).filePath(sourceName);
    const QString keptProfile = profilePath + QStringLiteral(".canned");
    const QString keptSource = sourcePath + QStringLiteral(".canned");
    QVERIFY(QFile::rename(profilePath, keptProfile) && QFile::rename(sourcePath, keptSource));
    const auto putBack = qScopeGuard([&] {
        QFile::remove(profilePath);
        QFile::remove(sourcePath);
        QFile::rename(keptProfile, profilePath);
        QFile::rename(keptSource, sourcePath);
    });
    QVERIFY(QFile::copy(QDir(stageDirectory()).filePath(sourceName), sourcePath));
    std::unique_ptr<ProfilerData> profile;
    for (const ExampleProfiles::Entry &entry : ExampleProfiles::all(stageDirectory())) {
        QString error;
        if (entry.path == profileName)
            QVERIFY2((profile = entry.gather(&error)), qPrintable(error));
    }
    QVERIFY(profile && profile->writeToFile(profilePath));

    QTemporaryDir images;
    QVERIFY(images.isValid());
    int width = -1;
    int needs = -1;
    int columns = -1;
    int room = -1;
    {
        const ShotTesting::GrabsWatched watched([&](const QString &file) {
            if (file != QLatin1String("orq_gpu_memory_transfer_callsites.png"))
                return;
            OrqGpuMemoryTransferParallelStackView *view = m_gui->gpuMemPSV();
            const int column = view->sourceColumn();
            width = view->columnWidth(column);
            needs = static_cast<QAbstractItemView *>(view)->sizeHintForColumn(column);
            columns = view->header()->length();
            room = view->viewport()->width();
        });
        runScenes(QStringLiteral("gpuCudaMemoryTransfersCallsites"), images.path());
    }
    QCOMPARE(m_shots->failedScenes(), QStringList());
    // The lines quoted are the example's own, some 60 characters long.
    QVERIFY2(needs > QFontMetrics(m_gui->gpuMemPSV()->font()).horizontalAdvance(QString(40, QLatin1Char('x'))),
             qPrintable(QString::number(needs)));
    QVERIFY2(width >= needs, qPrintable(QStringLiteral("the Source column is %1 px, its lines need %2")
                                            .arg(width)
                                            .arg(needs)));
    // And the columns after it are in the picture too.
    QVERIFY2(columns <= room, qPrintable(QStringLiteral("the columns take %1 px of %2").arg(columns).arg(room)));
}

void TestOrqScreenshots::everySceneSavesItsImage()
{
    QTemporaryDir images;
    QVERIFY(images.isValid());
    runScenes(QStringLiteral("all"), images.path());

    // Kept beside the test program, to be looked at.
    const QString kept = QCoreApplication::applicationDirPath() + QStringLiteral("/tst_orqscreenshots-images");
    QDir(kept).removeRecursively();
    QVERIFY(QDir().mkpath(kept));
    QStringList missing;
    QStringList blank;
    for (const QString &name : OrqShotImages::all()) {
        const QString path = QDir(images.path()).filePath(name);
        const QImage image(path);
        if (image.isNull()) {
            missing << name;
            continue;
        }
        QFile::copy(path, QDir(kept).filePath(name));
        if (image.width() < 20 || image.height() < 20 || ImageColours::count(image, 4) < 4)
            blank << name;
    }
    QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("not saved: ") + missing.join(QStringLiteral(", "))));
    QVERIFY2(blank.isEmpty(), qPrintable(QStringLiteral("blank: ") + blank.join(QStringLiteral(", "))));
    // Nothing else was saved, and every image takes the profiler's name.
    QCOMPARE(QDir(images.path()).entryList(QDir::Files).size(), OrqShotImages::all().size());
    for (const QString &name : QDir(images.path()).entryList(QDir::Files))
        QVERIFY2(name.startsWith(QLatin1String("orq_")), qPrintable(name));
    QCOMPARE(m_shots->failedScenes(), QStringList());

    // The main window image is scaled to 800; the marked copy is the same size.
    QCOMPARE(QImage(QDir(images.path()).filePath(QStringLiteral("orq_main_window_unmarked.png"))).width(), 800);
    QCOMPARE(QImage(QDir(images.path()).filePath(QStringLiteral("orq_main_window.png"))).width(), 800);
    QVERIFY(QImage(QDir(images.path()).filePath(QStringLiteral("orq_main_window_unmarked.png")))
            != QImage(QDir(images.path()).filePath(QStringLiteral("orq_main_window.png"))));
    // The welcome page is saved unscaled under its title bar: two pixels wider.
    QCOMPARE(QImage(QDir(images.path()).filePath(QStringLiteral("orq_welcome.png"))).width(), 1232);
    // The thread mode is marked by a red outline round the title of the
    // thread activity row, in the rows' titles on the left.
    const QImage selector(QDir(images.path()).filePath(QStringLiteral("orq_thread_mode_selector.png")));
    QCOMPARE(selector.width(), 805);
    const QRect frame = boundingBoxOf(selector, qRgb(255, 0, 0));
    QVERIFY(frame.isValid());
    QVERIFY2(frame.right() < selector.width() / 3 && frame.top() > 0, qPrintable(QStringLiteral("%1,%2 %3x%4")
             .arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height())));
    QVERIFY(frame.width() > 40 && frame.height() > 10);
}

CORVETH_TEST_SERVICES(TestOrqScreenshots, registerProgramServices();)
CORVETH_TEST_MAIN(TestOrqScreenshots)
#include "tst_orqscreenshots.moc"
