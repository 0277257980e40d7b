// A profiling run end to end through the profiler's whole window, against
// the scripted launch side and the profiler's replies (the scenario of the
// backend session's tests): `--profile` on sixteen processes of a program
// built here starts by itself, passes the start checks, reads the installed
// metric definitions, preloads the user's MPI wrapper, plays the job,
// gathers 1,000 samples in 100 blocks with their histograms and four
// Torsamp tables, saves the profile under its default name with the
// console lines of an unattended run, finishes the job, shuts the session
// down and ends with exit code 0. Then the ways such a run fails: the
// session killed while the job runs, a profile that cannot be written, too
// few samples (the box answered by the offline support), and a start whose
// metric definitions do not load. Interactively, a timed stop asks the
// backend to stop once however many ticks follow, and the profile is then
// explored. The start checks also run on real programs built here, one
// dynamic and one static, probed through the local portal.

#include "profilerwindow.h"
#include "scriptedprofilerrun.h"

#include "app/services.h"
#include "common/errors/gui/guiexceptionhandler.h"
#include "common/errors/gui/parallelmessagebox.h"
#include "common/productpaths.h"
#include "common/tasks/gui/backgroundtaskprogressdialog.h"
#include "config/orqconfig.h"
#include "debugger/model/vsystem2.h"
#include "gui/mainwindow.h"
#include "gui/morvanetoolwithlogic.h"
#include "gui/projectfiles/projectfilesindex.h"
#include "libs/util/qshutdown.h"
#include "profiler/data/profile/profilerdata.h"
#include "profiler/gui/widgets/runtimecontrolwidget.h"
#include "profiler/workflow/orqworkflow.h"
#include "protocol/replies/exception.h"
#include "modalanswers.h"
#include "offlinetesting.h"
#include "testmain.h"
#include "testsupport.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <memory>

using namespace TestSupport;

namespace {

const int processCount = 16;

int exitCode()
{
    return QShutdownGroup::globalInstance()->exitCode();
}

// The backend of one run: the profiler's replies of the session's
// scenario, the job's processes ending when they are played on, and, when
// asked, the play replies held back until the user's stop.
class RunBackend : public ScriptedProfilerScenario
{
public:
    using ScriptedProfilerScenario::ScriptedProfilerScenario;

    void follow(ScriptedLSystem2Impl *target, OrqMainGUI *gui)
    {
        far = target;
        attach(far, [gui] {
            ProfilerSystem *session = gui->workflow() ? gui->workflow()->profilerSystem() : nullptr;
            return session ? session->numSamples() : 0;
        });
        far->onSent = [this](const SentText &command) { handle(command); };
    }

    // The play replies come when the test releases them.
    void releasePlay()
    {
        const SentText play = held;
        held = SentText();
        if (!play.name.isEmpty())
            answer(play);
    }
    bool isPlayHeld() const { return !held.name.isEmpty(); }

    bool holdPlay = false;
    // The job's file list is sent, late: as the job starts to play, as
    // from a backend slow to read the programs' debug information.
    bool answerFiles = false;
    int stops = 0;
    // Every command the far side received, kept past the session's end.
    QList<SentText> received;
    QPointer<ScriptedLSystem2Impl> far;

private:
    void handle(const SentText &command)
    {
        received << command;
        if (command.name == QLatin1String("orq_play") && !files.name.isEmpty()) {
            far->play(QStringLiteral("files-solver.xml"), files.uid, files.nodes);
            files = SentText();
        }
        if (command.name == QLatin1String("orq_play") && holdPlay) {
            held = command;
            return;
        }
        if (command.name == QLatin1String("orq_stop")) {
            ++stops;
            return;
        }
        if (command.name == QLatin1String("play")) {
            far->play(QStringLiteral("stop-exited.xml"), command.uid, command.nodes);
            return;
        }
        if (command.name == QLatin1String("get files") && answerFiles) {
            files = command;
            return;
        }
        answer(command);
    }

    SentText held;
    SentText files;
};

// A dialog as "class|title" (and "|text" for a message box).
QString describe(QDialog *dialog)
{
    QString what = QString::fromLatin1(dialog->metaObject()->className()) + QLatin1Char('|') + dialog->windowTitle();
    if (auto *box = qobject_cast<QMessageBox *>(dialog))
        what += QLatin1Char('|') + box->text();
    return what;
}

// Closes every modal dialog that opens until the test function ends, each
// recorded as described.
void closeEveryModal(const std::shared_ptr<QStringList> &seen)
{
    whenModal<QDialog>([seen](QDialog *dialog) {
        *seen << describe(dialog);
        closeEveryModal(seen);
    });
}

// Follows one model's destruction from its start (this watch hears its
// destroyed() before every receiver connected later) to its end (the
// deletion of its children, which comes after every receiver of
// destroyed()), and what runs meanwhile: passes of an event loop, which
// would hand the half-destroyed model what was queued for it, and the
// window's end of the session.
class DestructionWatch : public QObject
{
public:
    explicit DestructionWatch(QObject *model)
    {
        connect(model, &QObject::destroyed, this, [this] { m_destroying = true; });
        connect(new QObject(model), &QObject::destroyed, this, [this] {
            m_destroying = false;
            over = true;
        });
        connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::awake, this, [this] {
            if (m_destroying)
                ++loopPasses;
        });
    }
    void follow(MainGUI *gui)
    {
        connect(gui, &MainGUI::sessionTerminated, this, [this] { endedAfterModel = over; });
    }

    bool over = false;
    int loopPasses = 0;
    bool endedAfterModel = false;

private:
    bool m_destroying = false;
};

// As closeEveryModal, but leaves the backend archive's progress dialog to
// its task's end, which closes it: closing it first is the user's cancel.
void closeEveryModalButTheArchivesProgress(const std::shared_ptr<QStringList> &seen)
{
    whenModal<QDialog>(
        [seen](QDialog *dialog) {
            *seen << describe(dialog);
            closeEveryModalButTheArchivesProgress(seen);
        },
        [](QDialog *dialog) { return !qobject_cast<BackgroundTaskProgressDialog *>(dialog); });
}

QString compile(const QString &directory, const QString &name, const QByteArray &source, const QStringList &flags,
                QString *error)
{
    const QString compiler = findProgram(QStringLiteral("g++"));
    if (compiler.isEmpty()) {
        *error = QStringLiteral("no g++");
        return QString();
    }
    const QString program = QDir(directory).filePath(name);
    writeFile(program + QStringLiteral(".cpp"), source);
    QProcess build;
    build.setProcessChannelMode(QProcess::MergedChannels);
    build.start(compiler, flags + QStringList{QStringLiteral("-o"), program, program + QStringLiteral(".cpp")});
    if (!build.waitForFinished(120000) || build.exitCode() != 0) {
        *error = QString::fromLocal8Bit(build.readAll());
        return QString();
    }
    return program;
}

} // namespace

class TestProfilingRun : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void unattendedRunEndToEnd();
    void theRunLeavesTheProjectFilesIndexAlone();
    void unattendedRunFailures_data();
    void unattendedRunFailures();
    void theDefaultMetricsMustLoad();
    void unreadableMetricsAreToldOnce();
    void aRefusedUnattendedStartFails();
    void theAutomaticStartChoosesMpi_data();
    void theAutomaticStartChoosesMpi();
    void timedStopSendsOneStopThenExplores();
    void aWrapperThatCannotBeBuiltSaysWhyFirst();
    void aCriticalErrorEndsTheRun();
    void theRunsModelHasTheWindowsHooks();
    void startChecksOnRealPrograms_data();
    void startChecksOnRealPrograms();

private:
    // The window for the command line, configured for the test's program.
    OrqMainGUI *startWindow(bool unattended, const QString &program = QString(), bool mpi = true,
                            const QStringList &options = QStringList());
    // The launch started: the far side connects and reports the sixteen
    // processes, and the backend follows the run.
    bool launch(RunBackend &backend);
    // The launch side's process killer ends, so the session goes.
    bool endSession();
    // An interactive run started from the window, launched and shown with
    // its runtime controls while the backend holds the job's play.
    bool startInteractiveRun(RunBackend &backend);

    std::unique_ptr<TemporaryHome> m_home;
    std::unique_ptr<KyrConfig> m_config;
    QTemporaryDir m_work;
    QString m_oldCurrent;
    QString m_solver;
    QString m_staticProgram;
    QString m_staticSampled;
    QString m_buildError;
    OrqMainGUI *m_gui = nullptr;
    int m_quits = 0;
};

void TestProfilingRun::initTestCase()
{
    qRegisterMetaType<ProfilerData *>();
    qRegisterMetaType<ProfilerSystem *>();
    qRegisterMetaType<VSystem2 *>("VSystem2*");
    m_home = std::make_unique<TemporaryHome>();
    QVERIFY(m_work.isValid());
    m_config = ProfilerWindow::homeConfig(m_home->path());
    ProfilerWindow::prepare(m_home->path());
    m_config->setSharedDirectory(m_home->path());
    m_oldCurrent = QDir::currentPath();
    // A real quit would end the test's own event loops.
    OrqWorkflow::setQuitFunction([this] { ++m_quits; });
    // The user's own MPI wrapper, so that none is built.
    const QString wrapper = m_home->path() + QStringLiteral("/liborq-sampler-pmpi.so");
    QVERIFY(writeFile(wrapper, "not loaded by the scripted job"));
    qputenv("ORQ_MPI_WRAPPER", wrapper.toLocal8Bit());
    qputenv("ORQ_ENABLE_HISTOGRAMS", "1");

    // The programs: one dynamic, one static, one static that carries the
    // sampler's marker symbol.
    m_solver = compile(m_home->path(), QStringLiteral("solver"), "int main() { return 0; }\n", {}, &m_buildError);
    if (!m_solver.isEmpty())
        m_staticProgram = compile(m_home->path(), QStringLiteral("static-solver"), "int main() { return 0; }\n",
                                  {QStringLiteral("-static")}, &m_buildError);
    if (!m_staticProgram.isEmpty())
        m_staticSampled = compile(m_home->path(), QStringLiteral("static-sampled"),
                                  "extern \"C\" int morvane_sampling_finished() { return 1; }\n"
                                  "int main() { return morvane_sampling_finished() ? 0 : 1; }\n",
                                  {QStringLiteral("-static")}, &m_buildError);
}

void TestProfilingRun::init()
{
    QShutdownGroup::globalInstance()->setExitCode(0);
    m_quits = 0;
    m_config->setIsSilent(false);
    QVERIFY(QDir::setCurrent(m_work.path()));
    for (const QString &entry : QDir(m_work.path()).entryList(QDir::Files))
        QFile::remove(m_work.filePath(entry));
}

void TestProfilingRun::cleanup()
{
    if (m_gui && m_gui->system()) {
        m_gui->killSession(false);
        const QPointer<ScriptedLSystem2Impl> far = ScriptedLSystem2Impl::last();
        QVERIFY2(endSession(), far ? qPrintable(far->calls.join(QLatin1Char(','))) : "no far system");
    }
    m_gui = nullptr;
    ProfilerWindow::stop();
    QDir::setCurrent(m_oldCurrent);
    ModelSession::settle();
}

OrqMainGUI *TestProfilingRun::startWindow(bool unattended, const QString &program, bool mpi,
                                          const QStringList &options)
{
    if (m_solver.isEmpty())
        return nullptr;
    const QString target = program.isEmpty() ? m_solver : program;
    // An interactive window is started without a program, which would open
    // the run dialog.
    QStringList arguments{QStringLiteral("corveth"), QStringLiteral("--tool=orq")};
    if (unattended)
        arguments << QStringLiteral("--profile") << QStringLiteral("--np") << QString::number(processCount) << options
                  << target;
    m_config->setMPIName(QStringLiteral("mpich 2"));
    m_config->setApplicationPath(target);
    m_config->setNumProcesses(mpi ? processCount : 1);
    m_config->setMPIEnabled(mpi);
    m_config->setSingleProcessMode(!mpi);
    m_gui = ProfilerWindow::start(arguments);
    return m_gui;
}

bool TestProfilingRun::launch(RunBackend &backend)
{
    OrqMainGUI *gui = m_gui;
    if (!waitUntil([gui] { return gui->system() != nullptr; }, 20000))
        return false;
    ScriptedLSystem2Impl *far = ScriptedLSystem2Impl::last();
    if (!far)
        return false;
    backend.follow(far, gui);
    QSignalSpy complete(gui, &MainGUI::sessionStartupComplete);
    far->play(QStringLiteral("connected-sixteen.xml"), -1, QString());
    far->play(QStringLiteral("init-succeeded-sixteen.xml"), -1, QString());
    return waitForSignals(complete, 1, 20000);
}

bool TestProfilingRun::endSession()
{
    OrqMainGUI *gui = m_gui;
    const QPointer<ScriptedLSystem2Impl> far = ScriptedLSystem2Impl::last();
    if (!waitUntil([far] { return far && far->calls.contains(QStringLiteral("shutdown 10")); }, 20000))
        return false;
    if (ScriptedLaunchContextImpl *context = ScriptedLaunchContextImpl::last())
        context->finishShutdown();
    return waitUntil([gui] { return !gui->system(); }, 20000);
}

// ---- The unattended run

void TestProfilingRun::unattendedRunEndToEnd()
{
    if (m_solver.isEmpty())
        SKIP_FOR_MISSING_PROGRAM("g++ (and libc6-dev for -static) are needed to build the programs to profile");
    ScriptedRunOptions options;
    options.processes = processCount;
    options.torsampTables = 4;
    options.torsampEventLines = 600;
    RunBackend backend(options);
    QByteArray console;
    console = captureStderr([&] {
        QVERIFY(startWindow(true));
        QVERIFY(launch(backend));
        // The job is played to its end once the profile is saved, and the
        // session is shut down; an unattended run then quits.
        QVERIFY(endSession());
        QVERIFY(waitUntil([this] { return m_quits > 0; }, 20000));
    });
    QCOMPARE(m_quits, 1);
    QCOMPARE(exitCode(), 0);

    // The session's conversation: the play with the run's parameters, then
    // the blocks of samples and histograms and the Torsamp tables.
    const QStringList profilerCommands = backend.answered.filter(QRegularExpression(QStringLiteral("^(orq_|init plugin)")));
    QCOMPARE(profilerCommands,
             (QStringList{"init plugin", "orq_play", "orq_send_external_metrics", "orq_send_samples",
                          "orq_metric_errors", "orq_send_histogram", "orq_send_torsamp_tables"}));
    QString play;
    QString samples;
    for (const SentText &sent : qAsConst(backend.received)) {
        if (sent.name == QLatin1String("orq_play"))
            play = ModelSession::describe(sent.text);
        else if (sent.name == QLatin1String("orq_send_samples"))
            samples = ModelSession::describe(sent.text);
    }
    QVERIFY2(play.startsWith(QLatin1String("orq_play profiler 0-15 ")), qPrintable(play));
    for (const char *parameter : {"numSamples=2000", "samplerType=SharedSampler", "wrapperType=SharedWrapper",
                                  "staticLinked=no", "startOffset=0", "stopOffset=0", "printUnwindErrors=yes"})
        QVERIFY2(play.contains(QLatin1String(parameter)), qPrintable(play));
    for (const char *parameter : {"blockSize=10", "numBlocks=100", "collectHistograms=true"})
        QVERIFY2(samples.contains(QLatin1String(parameter)), qPrintable(samples));

    // The profile under its default name in the working directory, whole.
    const QStringList written = QDir(m_work.path()).entryList({QStringLiteral("*.orq")}, QDir::Files);
    QCOMPARE(written.size(), 1);
    QVERIFY2(QRegularExpression(QStringLiteral("\\Asolver_16p_2n_4t_\\d{4}-\\d\\d-\\d\\d_\\d\\d-\\d\\d\\.orq\\z"))
                 .match(written.first())
                 .hasMatch(),
             qPrintable(written.first()));
    const QString path = m_work.filePath(written.first());
    const std::unique_ptr<ProfilerData> profile = ProfilerData::loadFromFile(path);
    QVERIFY(profile);
    QCOMPARE(profile->numProcesses(), processCount);
    QCOMPARE(profile->numSampleWindows(), 1000);
    QCOMPARE(profile->torsampTables().tableNames().size(), 4);

    // What an unattended run tells on the console, in order.
    const QString text = QString::fromLocal8Bit(console);
    int at = 0;
    // The tool's banner first, as the start prints it.
    for (const QString &line : {QStringLiteral(" - Tavik Orq\n"), QStringLiteral("Orq analysing program..."), QStringLiteral("Orq gathering samples..."),
                                QStringLiteral("Orq generated ") + QDir(m_work.path()).filePath(written.first())}) {
        const int found = text.indexOf(line, at);
        QVERIFY2(found >= 0, qPrintable(QStringLiteral("\"%1\" not after %2 in:\n%3").arg(line).arg(at).arg(text)));
        at = found + line.size();
    }
}

// The project files index gets a profile's files when the profile is
// shown: the job's programs and the backend's file list at the session's
// set-up go nowhere, and no search starts during the run.
void TestProfilingRun::theRunLeavesTheProjectFilesIndexAlone()
{
    if (m_solver.isEmpty())
        SKIP_FOR_MISSING_PROGRAM("g++ is needed to build the program to profile");
    ScriptedRunOptions options;
    options.processes = processCount;
    RunBackend backend(options);
    backend.answerFiles = true;
    captureStderr([&] {
        QVERIFY(startWindow(true));
        ProjectFilesIndex *index = m_gui->projectFilesIndex();
        QVERIFY(index);
        QSignalSpy tasks(index, &ProjectFilesIndex::backgroundTaskProgress);
        QVERIFY(launch(backend));
        QCOMPARE(index->reportedFilePaths(), QSet<QString>());
        QVERIFY(endSession());
        QVERIFY(waitUntil([this] { return m_quits > 0; }, 20000));
        QCOMPARE(index->reportedFilePaths(), QSet<QString>());
        QCOMPARE(index->targetPaths(), QStringList());
        QCOMPARE(tasks.count(), 0);
    });
    QCOMPARE(exitCode(), 0);
    // The file list did reach the window: the run's profile names its
    // source.
    const ProfilerData *profile = m_gui->workflow()->profilerData();
    QVERIFY(profile);
    const QSet<QString> sources = profile->sourceFiles();
    QVERIFY(std::any_of(sources.cbegin(), sources.cend(),
                        [](const QString &path) { return path.endsWith(QLatin1String("/solver.c")); }));
}

void TestProfilingRun::unattendedRunFailures_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("recordedSamples");
    QTest::addColumn<QList<int>>("sampleBlockOrder");
    QTest::addColumn<int>("code");
    QTest::addColumn<QStringList>("exceptions");
    QList<int> disordered{0, 1, 1, 3};
    for (int block = 2; block < 100; ++block)
        disordered << block;
    QTest::newRow("the session killed while the job runs") << "killed" << 1000 << QList<int>() << 1 << QStringList();
    QTest::newRow("the profile cannot be written") << "unwritable" << 1000 << QList<int>() << 1 << QStringList();
    // The warning is answered by the offline support; the run still ends
    // well.
    QTest::newRow("too few samples") << "few" << 3 << QList<int>() << 0 << QStringList();
    // Told as warnings about the backend's replies: the profile is made of
    // the blocks that arrived whole, and the run ends well.
    QTest::newRow("sample blocks duplicated and out of order")
        << "disordered" << 1000 << disordered << 0
        << QStringList{"22001: Received two SampleBlockResponses with blockIndex 1",
                       "22001: Unexpected SampleBlockResponses order. Last received was #1. Expected #2, received #3."};
}

void TestProfilingRun::unattendedRunFailures()
{
    QFETCH(QString, how);
    QFETCH(int, recordedSamples);
    QFETCH(QList<int>, sampleBlockOrder);
    QFETCH(int, code);
    QFETCH(QStringList, exceptions);
    if (m_solver.isEmpty())
        SKIP_FOR_MISSING_PROGRAM("g++ is needed to build the program to profile");

    ScriptedRunOptions options;
    options.processes = processCount;
    options.recordedSamples = recordedSamples;
    options.sampleBlockOrder = sampleBlockOrder;
    RunBackend backend(options);
    QStringList reported;
    backend.holdPlay = how == QLatin1String("killed");
    // The configured output file lies under a plain file: no directory to
    // write it in, whoever the user is.
    const QString blocker = m_work.filePath(QStringLiteral("not-a-directory"));
    QStringList extra;
    if (how == QLatin1String("unwritable")) {
        QVERIFY(writeFile(blocker, "a file"));
        extra << QStringLiteral("--output=") + blocker + QStringLiteral("/profile.orq");
    }
    const QByteArray console = captureStderr([&] {
        QVERIFY(startWindow(true, QString(), true, extra));
        connect(m_gui, &MainGUI::reportException, this, [&reported](Exception *e) {
            if (e->firstCode() == 22001)
                reported << QStringLiteral("%1: %2").arg(e->firstCode()).arg(e->messages().value(0));
        });
        QVERIFY(launch(backend));
        if (how == QLatin1String("killed")) {
            QVERIFY(waitUntil([&backend] { return backend.isPlayHeld(); }));
            m_gui->killSession(false);
        }
        QVERIFY(endSession());
        // No hang: the run ends by itself.
        QVERIFY(waitUntil([this] { return m_quits > 0; }, 20000));
    });
    QCOMPARE(reported, exceptions);
    QCOMPARE(exitCode(), code);
    const QString text = QString::fromLocal8Bit(console);
    if (how == QLatin1String("killed"))
        QVERIFY2(text.contains(QLatin1String("Orq lost the profiling session before the profile was gathered")),
                 qPrintable(text));
    else if (how == QLatin1String("unwritable"))
        QVERIFY2(!text.contains(QLatin1String("Orq generated"))
                     && QDir(m_work.path()).entryList({QStringLiteral("*.orq")}, QDir::Files).isEmpty(),
                 qPrintable(text));
    else
        QVERIFY2(text.contains(QLatin1String("Orq generated")), qPrintable(text));
}

// The start needs the default metric definitions: when the reader fails
// (here: a metric to enable that is not installed) the run is refused with
// the reader's message and 22005, and nothing is launched.
void TestProfilingRun::theDefaultMetricsMustLoad()
{
    if (m_solver.isEmpty())
        SKIP_FOR_MISSING_PROGRAM("g++ is needed to build the program to profile");
    QStringList boxes;
    whenModal<QMessageBox>([&boxes](QMessageBox *box) {
        boxes << box->text();
        pressButton(box, QMessageBox::Ok);
    });
    QVERIFY(startWindow(false));
    ModelSession::settle();
    QStringList exceptions;
    connect(m_gui, &MainGUI::reportException, this, [&exceptions](Exception *e) {
        exceptions << QStringLiteral("%1: %2").arg(e->firstCode()).arg(e->messages().value(0));
    });
    m_config->orqConfig()->setEnabledMetrics({QStringLiteral("nosuch")});
    m_gui->startSession(processCount, false);
    m_config->orqConfig()->setEnabledMetrics({});
    QVERIFY(waitUntil([&boxes] { return !boxes.isEmpty(); }, 5000));
    QCOMPARE(boxes.size(), 1);
    QVERIFY2(boxes.first().startsWith(QLatin1String("Failed to load default metrics definitions: ")),
             qPrintable(boxes.first()));
    // The workflow holds no definitions: both sentences.
    QCOMPARE(exceptions, QStringList{QStringLiteral("22005: An error occurred when loading the default metrics. Metrics "
                                                    "were enabled/disabled, but the metric definition list is empty.")});
    QVERIFY(!m_gui->system());
    ModelSession::settle();
    QCOMPARE(m_gui->workflow()->currentStateId(), int(OrqWorkflow::ConfigState));
}

// When no metrics folder reads whole, the reader's own message ends the
// start: one box that says why, and no second report on top of it.
void TestProfilingRun::unreadableMetricsAreToldOnce()
{
    if (m_solver.isEmpty())
        SKIP_FOR_MISSING_PROGRAM("g++ is needed to build the program to profile");
    const QString broken = m_home->path() + QStringLiteral("/install/orq/metrics/zcut.xml");
    QVERIFY(writeFile(broken, "<metricdefinitions>\n<metric id=\"cut_short\">\n<display>"));
    const auto removeBroken = qScopeGuard([&broken] { QFile::remove(broken); });
    QStringList boxes;
    whenModal<QMessageBox>([&boxes](QMessageBox *box) {
        boxes << box->text();
        pressButton(box, QMessageBox::Ok);
    });
    QVERIFY(startWindow(false));
    ModelSession::settle();
    QStringList exceptions;
    connect(m_gui, &MainGUI::reportException, this, [&exceptions](Exception *e) {
        exceptions << QStringLiteral("%1: %2").arg(e->firstCode()).arg(e->messages().value(0));
    });
    m_gui->startSession(processCount, false);
    QVERIFY(waitUntil([&boxes] { return !boxes.isEmpty(); }, 5000));
    ModelSession::settle();
    QCOMPARE(boxes.size(), 1);
    QVERIFY2(boxes.first().startsWith(QStringLiteral("Failed to load default metrics definitions: ") + broken),
             qPrintable(boxes.first()));
    QCOMPARE(exceptions, QStringList());
    QVERIFY(!m_gui->system());
    QCOMPARE(m_gui->workflow()->currentStateId(), int(OrqWorkflow::ConfigState));
}

// An unattended run that the checks refuse ends with exit code 1; its box
// is answered by the offline support.
void TestProfilingRun::aRefusedUnattendedStartFails()
{
    if (m_staticProgram.isEmpty())
        SKIP_FOR_MISSING_PROGRAM("g++ and libc6-dev are needed to build a static program");
    QVERIFY(startWindow(true, m_staticProgram));
    QVERIFY(waitUntil([] { return exitCode() == 1; }, 20000));
    QVERIFY(!m_gui->system());
    QCOMPARE(m_gui->workflow()->currentStateId(), int(OrqWorkflow::ConfigState));
}

void TestProfilingRun::theAutomaticStartChoosesMpi_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<bool>("mpi");
    // The program built here uses no MPI: the probe says so.
    QTest::newRow("no process count: the program is probed") << QStringList() << false;
    QTest::newRow("a process count") << QStringList{QStringLiteral("--np"), QStringLiteral("4")} << true;
    QTest::newRow("--no-mpi") << QStringList{QStringLiteral("--no-mpi")} << false;
}

void TestProfilingRun::theAutomaticStartChoosesMpi()
{
    QFETCH(QStringList, options);
    QFETCH(bool, mpi);
    if (m_solver.isEmpty())
        SKIP_FOR_MISSING_PROGRAM("g++ is needed to build the program to profile");
    m_config->setApplicationPath(m_solver);
    m_config->setMPIEnabled(!mpi);
    m_config->setSingleProcessMode(false);
    m_gui = ProfilerWindow::start(QStringList{QStringLiteral("corveth"), QStringLiteral("--tool=orq"),
                                              QStringLiteral("--profile")}
                                  + options + QStringList{m_solver});
    QVERIFY(m_gui);
    QVERIFY(waitUntil([this] { return m_gui->system() != nullptr; }, 20000));
    QCOMPARE(m_config->mpiEnabled(), mpi);
}

// ---- Interactive

// A clock the test moves itself.
class MovedClock : public RuntimeControlClock
{
public:
    explicit MovedClock(std::shared_ptr<qint64> offsetMs) : m_offsetMs(std::move(offsetMs)) {}
    QDateTime now() const override { return RuntimeControlClock::now().addMSecs(*m_offsetMs); }
    qint64 elapsedMilliseconds() const override { return RuntimeControlClock::elapsedMilliseconds() + *m_offsetMs; }

private:
    std::shared_ptr<qint64> m_offsetMs;
};

// PROFILE on an MPI job with no wrapper of the user's own: the wrapper is
// to be built, and the installation lacks the suite's remote programs. The
// report's box says so first; the script it could not find is its details.
void TestProfilingRun::aWrapperThatCannotBeBuiltSaysWhyFirst()
{
    if (m_solver.isEmpty())
        SKIP_FOR_MISSING_PROGRAM("g++ is needed to build the program to profile");
    const QByteArray wrapper = qgetenv("ORQ_MPI_WRAPPER");
    qunsetenv("ORQ_MPI_WRAPPER");
    const auto restore = qScopeGuard([&wrapper] { qputenv("ORQ_MPI_WRAPPER", wrapper); });
    QVERIFY(startWindow(false));
    m_config->setNumProcesses(2);
    auto *handler = qobject_cast<GuiExceptionHandler *>(m_gui->exceptionHandler());
    QVERIFY(handler);
    const auto reportBox = [handler]() -> ParallelMessageBox * {
        for (ParallelMessageBox *box : handler->openDialogs())
            if ((box->text() + box->detailedText()).contains(QLatin1String("build_wrapper")))
                return box;
        return nullptr;
    };
    ModelSession::settle();
    m_gui->runAndProfile(true);
    QVERIFY(waitUntil([&] { return reportBox() != nullptr; }, 20000));
    ParallelMessageBox *box = reportBox();
    const QString install = ProductPaths::instance()->installationDirectory();
    QCOMPARE(box->text(), QStringLiteral("orq/wrapper/build_wrapper is not installed in %1: the Tavik Corveth remote "
                                         "programs are not installed.")
                              .arg(install));
    QCOMPARE(box->detailedText(), QStringLiteral("Unable to locate the build_wrapper script in '%1/orq/wrapper'\n\n"
                                                 "This script is needed to compile an MPI wrapper library for your "
                                                 "system. Please check this script exists and is readable.")
                                      .arg(install));
    box->close();
    QVERIFY(!m_gui->system());
}

void TestProfilingRun::timedStopSendsOneStopThenExplores()
{
    if (m_solver.isEmpty())
        SKIP_FOR_MISSING_PROGRAM("g++ is needed to build the program to profile");
    ScriptedRunOptions options;
    options.processes = processCount;
    RunBackend backend(options);
    backend.holdPlay = true;
    QVERIFY(startWindow(false));
    QSignalSpy exploring(m_gui, &OrqMainGUI::explorePhaseStarted);
    // The user starts the run once the window has come up.
    ModelSession::settle();
    m_gui->runAndProfile(true);
    QVERIFY(launch(backend));

    // The runtime controls show while the job runs.
    QVERIFY(waitUntil([this] { return m_gui->runControls() && m_gui->runControls()->state() == 1; }));
    RuntimeControlWidget *controls = m_gui->runControls();
    QCOMPARE(controls->objectName(), QStringLiteral("OrqMainGUI::mRunControls"));
    QVERIFY(controls->isVisible());
    auto offset = std::make_shared<qint64>(0);
    controls->setClock(std::make_unique<MovedClock>(offset));

    DestructionWatch destruction(m_gui->system());
    destruction.follow(m_gui);

    // The user asks for a stop after one minute; the minute passes and
    // several ticks follow before the program has stopped.
    controls->findChild<QRadioButton *>(QStringLiteral("radioTimedStop"))->setChecked(true);
    controls->findChild<QSpinBox *>(QStringLiteral("spinTimeDelay"))->setValue(1);
    controls->findChild<QPushButton *>(QStringLiteral("buttonStop"))->click();
    QCOMPARE(backend.stops, 0);
    *offset = 61000;
    QVERIFY(waitUntil([&backend] { return backend.stops > 0; }, 10000));
    // The ticks go on (each one finds the stop time passed) until the
    // program has stopped; the backend is told once.
    auto *tick = controls->findChild<QTimer *>();
    QVERIFY(tick && tick->isActive());
    QSignalSpy ticks(tick, &QTimer::timeout);
    QVERIFY(waitForSignals(ticks, 4, 10000));
    QCOMPARE(backend.stops, 1);
    backend.releasePlay();

    // The job is stopped and analysed; the profile is explored.
    QVERIFY(waitUntil([this] { return m_gui->workflow()->currentStateId() >= OrqWorkflow::FinishState; }, 20000));
    QVERIFY(endSession());
    QVERIFY(waitForSignals(exploring, 1, 20000));
    QVERIFY(m_gui->isExploring());
    // The explore phase began once the model was gone, and no event loop
    // ran while it went.
    QVERIFY(destruction.over);
    QVERIFY(destruction.endedAfterModel);
    QCOMPARE(destruction.loopPasses, 0);
    QCOMPARE(m_quits, 0);
    QCOMPARE(backend.stops, 1);
    QCOMPARE(QDir(m_work.path()).entryList({QStringLiteral("*.orq")}, QDir::Files).size(), 1);
}

bool TestProfilingRun::startInteractiveRun(RunBackend &backend)
{
    backend.holdPlay = true;
    if (!startWindow(false))
        return false;
    ModelSession::settle();
    m_gui->runAndProfile(true);
    if (!launch(backend))
        return false;
    OrqMainGUI *gui = m_gui;
    return waitUntil([gui] { return gui->runControls() && gui->runControls()->isVisible(); });
}

// A critical error of the session (here: the model's own end of the
// processes it concerns) ends the run: the session is shut down and the
// window leaves the runtime controls for the start page.
void TestProfilingRun::aCriticalErrorEndsTheRun()
{
    if (m_solver.isEmpty())
        SKIP_FOR_MISSING_PROGRAM("g++ is needed to build the program to profile");
    ScriptedRunOptions options;
    options.processes = processCount;
    RunBackend backend(options);
    QVERIFY(startInteractiveRun(backend));
    const QPointer<RuntimeControlWidget> controls = m_gui->runControls();
    // The job's shutdown shows its progress, and the run's end is told.
    auto seen = std::make_shared<QStringList>();
    closeEveryModal(seen);

    m_gui->system()->criticalError(ProcessRankSet(0, processCount));
    QVERIFY(endSession());
    QVERIFY(waitUntil([controls] { return !controls || !controls->isVisible(); }));
    QVERIFY(waitUntil([this] { return m_gui->workflow()->currentStateId() == OrqWorkflow::ConfigState; }));
    QVERIFY(waitUntil([this] { return m_gui->isWelcomePageShowing(); }));
    QVERIFY2(seen->filter(QStringLiteral("QMessageBox|")).size() == 1, qPrintable(seen->join(QLatin1Char('\n'))));
}

// The model of a profiling run asks the window, as a debugging session's
// does: the backend archive that the launch side asks for is built by the
// window's background task, whose end the model hears (here the archiver's
// failure: the installation has none of the backend's programs) before it
// launches, and a critical error waits for its batch.
void TestProfilingRun::theRunsModelHasTheWindowsHooks()
{
    if (m_solver.isEmpty())
        SKIP_FOR_MISSING_PROGRAM("g++ is needed to build the program to profile");
    QHash<QString, QVariant> &preset = ScriptedLSystem2Impl::presetAnswers();
    const QHash<QString, QVariant> before = preset;
    preset.insert(QStringLiteral("startTreeServer"), true);
    preset.insert(QStringLiteral("initFileNames"), true);
    preset.insert(QStringLiteral("needsBackendTarball"), true);
    preset.insert(QStringLiteral("getTarballFileName"), m_work.filePath(QStringLiteral("backend.tar")));
    const auto unset = qScopeGuard([&preset, before] { preset = before; });

    ScriptedRunOptions options;
    options.processes = processCount;
    RunBackend backend(options);
    backend.holdPlay = true;
    auto seen = std::make_shared<QStringList>();
    closeEveryModalButTheArchivesProgress(seen);
    QVERIFY(startWindow(false));
    QStringList reported;
    connect(m_gui, &MainGUI::reportException, this, [&reported](Exception *e) {
        reported << QStringLiteral("%1: %2").arg(e->firstCode()).arg(e->messages().value(0));
    });
    ModelSession::settle();
    m_gui->runAndProfile(true);
    QVERIFY(launch(backend));
    const QPointer<ScriptedLSystem2Impl> far = ScriptedLSystem2Impl::last();
    // The model tells the task's failure as its own.
    const QString failure = QStringLiteral("5060: Could not create a tarball of the backend files required on the "
                                           "compute nodes:\nRequired file '");
    QVERIFY2(waitUntil([&] { return !reported.filter(failure).isEmpty(); }),
             qPrintable(reported.join(QLatin1Char('\n'))));
    QVERIFY(far && far->calls.contains(QStringLiteral("launch")));

    Exception lost(1054, QStringLiteral("a debugger was lost"));
    m_gui->system()->internalException(&lost, nullptr, false);
    QVERIFY(m_gui->system()->isCriticalBatchRunning());
}

// ---- The start checks over programs built here

void TestProfilingRun::startChecksOnRealPrograms_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<bool>("mpi");
    QTest::addColumn<QString>("message");
    QTest::newRow("dynamic, MPI") << "solver" << true << "";
    QTest::newRow("static, no sampler") << "static-solver" << false
                                        << "Statically linked programs must be explicitly linked with the Morvane "
                                           "sampler library.\n\nSee the Tavik Corveth User Guide for details.";
    QTest::newRow("static, MPI job") << "static-solver" << true
                                     << "Statically linked programs must be explicitly linked with the Morvane "
                                        "sampler and MPI wrapper libraries.\n\nSee the Tavik Corveth User Guide "
                                        "for details.";
    QTest::newRow("static with the sampler") << "static-sampled" << false << "";
}

void TestProfilingRun::startChecksOnRealPrograms()
{
    QFETCH(QString, program);
    QFETCH(bool, mpi);
    QFETCH(QString, message);
    if (m_solver.isEmpty() || m_staticProgram.isEmpty() || m_staticSampled.isEmpty())
        SKIP_FOR_MISSING_PROGRAM(qPrintable(QStringLiteral("g++ and libc6-dev are needed to build the programs: ")
                                            + m_buildError));
    // Kept by the answer, which outlives this function when no box comes.
    auto boxes = std::make_shared<QStringList>();
    if (!message.isEmpty()) {
        whenModal<QMessageBox>([boxes](QMessageBox *box) {
            *boxes << box->windowTitle() + QLatin1Char('|') + box->text();
            pressButton(box, QMessageBox::Ok);
        });
    }
    QVERIFY(startWindow(false, m_home->path() + QLatin1Char('/') + program, mpi));
    ModelSession::settle();
    m_gui->startSession(mpi ? processCount : 1, false);
    if (message.isEmpty()) {
        // The checks pass (a refusal's box would block here): the launch
        // begins.
        QVERIFY(m_gui->system());
        QVERIFY(waitUntil([this] { return m_gui->workflow()->currentStateId() == OrqWorkflow::StartupState; }));
        return;
    }
    QVERIFY(waitUntil([boxes] { return !boxes->isEmpty(); }, 5000));
    QCOMPARE(*boxes, QStringList{QStringLiteral("Tavik Orq|") + message});
    QVERIFY(!m_gui->system());
    QCOMPARE(m_gui->workflow()->currentStateId(), int(OrqWorkflow::ConfigState));
}

CORVETH_TEST_SERVICES(TestProfilingRun, registerProgramServices();)
CORVETH_TEST_MAIN(TestProfilingRun)
#include "tst_profilingrun.moc"
