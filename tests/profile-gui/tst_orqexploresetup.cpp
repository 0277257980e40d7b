// The profiler's window setting up the exploration of a profile around the
// project files index, which searches for the profile's sources in the
// background: exploring waits for that search, on the loading page (whose
// Cancel ends the explore phase and the index's task the page shows) or,
// without the page, in the index's own progress dialog; and when none of
// the profile's source files counts as application code, the window asks
// which directories hold it, without a Cancel button, except in an export.
//
// The index's file search is held running by the task service below until
// a test lets it end, as a search over a large tree runs; the Cancel case
// holds the task manager's own task instead (TaskGate). The waits nest
// event loops, so each test acts from a timer inside them.

#include "orqguitesting.h"
#include "testprofiles.h"

#include "app/services.h"
#include "gui/projectfiles/internaldirsdialog.h"
#include "gui/projectfiles/projectfiles.h"
#include "gui/projectfiles/projectfilesindex.h"
#include "gui/projectfiles/projectfilestaskservice.h"
#include "gui/projectfiles/taskprogressdialog.h"
#include "common/tasks/backgroundtaskrunnerimpl.h"
#include "common/tasks/backgroundtaskthread.h"
#include "common/tasks/canceller.h"
#include "common/tasks/progressobject.h"
#include "libs/util/qshutdown.h"
#include "modalanswers.h"
#include "profiler/data/profile/profilerdata.h"
#include "profiler/gui/loadorqfilepage.h"
#include "profiler/gui/orqfilemenu.h"
#include "profiler/gui/orqmaingui.h"
#include "profiler/workflow/orqworkflow.h"
#include "testmain.h"
#include "testsupport.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

using namespace TestSupport;
using OrqGuiTesting::onceWhen;

namespace {

// The program's task service, except that while `holding` is set the
// index's file search is not started: it stays running until release().
class HeldSearchService : public ProjectFilesTaskService
{
public:
    explicit HeldSearchService(ProjectFilesTaskService *program) : m_program(program) {}

    bool holding = true;
    QPointer<ProgressObject> held;
    QPointer<TaskProgressDialog> dialog;

    ProgressObject *startTask(const QString &taskClass, const QVariantMap &properties, const QString &title,
                              const QString &pleaseWaitText, QObject *receiver, const char *finishedSlot,
                              const char *partialSlot) override
    {
        if (!holding || taskClass != QLatin1String("SearchForFilesTask"))
            return m_program->startTask(taskClass, properties, title, pleaseWaitText, receiver, finishedSlot,
                                        partialSlot);
        auto *progress = new ProgressObject(title, pleaseWaitText);
        progress->isRunning = true;
        held = progress;
        m_receiver = receiver;
        m_finishedSlot = finishedSlot;
        return progress;
    }
    void cancelTask(ProgressObject *progress) override
    {
        if (progress == held)
            progress->isCancelled = true;
        else
            m_program->cancelTask(progress);
    }
    TaskProgressDialog *createProgressDialog(QWidget *parent) override
    {
        dialog = m_program->createProgressDialog(parent);
        return dialog;
    }

    // Ends the held search as one that found nothing: its result comes as a
    // task's result comes, through a queued call.
    void release()
    {
        if (!held)
            return;
        held->isRunning = false;
        held->isFinished = true;
        held = nullptr;
        QMetaObject::invokeMethod(m_receiver, m_finishedSlot, Qt::QueuedConnection, Q_ARG(QVariant, QVariant()),
                                  Q_ARG(bool, false));
    }

private:
    ProjectFilesTaskService *m_program = nullptr;
    QPointer<QObject> m_receiver;
    const char *m_finishedSlot = nullptr;
};

// Holds the task manager's thread tasks of one class before they start,
// each until the manager cancels it or the gate is opened; the other
// classes run as the program runs them. One gate at a time; a task still
// held when the gate goes is let through.
class TaskGate
{
public:
    explicit TaskGate(const QString &taskClass) : m_state(std::make_shared<State>())
    {
        m_state->taskClass = taskClass;
        s_state = m_state;
        BackgroundTaskRunnerImpl::setThreadTaskFactory(&TaskGate::create);
    }
    ~TaskGate()
    {
        BackgroundTaskThread::installInRunner();
        s_state.reset();
        open();
    }

    // A task of the class has come to the gate.
    bool reached() const { return m_state->reached.loadAcquire() != 0; }
    // The manager has cancelled one of them.
    bool cancelled() const { return m_state->cancelled.loadAcquire() != 0; }
    // Lets every task of the class through, now and later.
    void open()
    {
        m_state->opened.storeRelease(1);
        m_state->passage.release(1000);
    }

private:
    // Shared with the held tasks, which may outlive the gate.
    struct State
    {
        QString taskClass;
        QSemaphore passage;
        QAtomicInt reached;
        QAtomicInt cancelled;
        QAtomicInt opened;
    };

    class HeldThread : public BackgroundTaskThread
    {
    public:
        HeldThread(int taskId, const QString &className, const QVariantMap &properties,
                   const std::shared_ptr<State> &state)
            : BackgroundTaskThread(taskId, className, properties), m_state(state)
        {
            // The manager's cancel reaches a thread task through its
            // canceller, as the task starts or while it runs.
            auto *canceller = findChild<Canceller *>();
            connect(canceller, &Canceller::cancelled, canceller, [state] {
                state->cancelled.storeRelease(1);
                state->passage.release();
            }, Qt::DirectConnection);
        }
        void run() override
        {
            m_state->reached.storeRelease(1);
            if (!m_state->opened.loadAcquire())
                m_state->passage.acquire();
            BackgroundTaskThread::run();
        }

    private:
        const std::shared_ptr<State> m_state;
    };

    static BackgroundTaskThread *create(int taskId, const QString &className, const QVariantMap &properties)
    {
        if (s_state && className == s_state->taskClass)
            return new HeldThread(taskId, className, properties, s_state);
        return new BackgroundTaskThread(taskId, className, properties);
    }

    static std::shared_ptr<State> s_state;
    const std::shared_ptr<State> m_state;
};

std::shared_ptr<TaskGate::State> TaskGate::s_state;

} // namespace

class TestOrqExploreSetup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void exploringWaitsOnTheLoadingPageForTheIndex();
    void cancelOnTheLoadingPageEndsTheTaskItShows_data();
    void cancelOnTheLoadingPageEndsTheTaskItShows();
    void anExplorePhaseEndedDuringTheWaitIsNotExplored();
    void closingTheProfileLeavesOnlyTheCommandLinesFolders_data();
    void closingTheProfileLeavesOnlyTheCommandLinesFolders();
    void withoutTheLoadingPageTheIndexShowsItsWait();
    void theApplicationsDirectoriesAreAskedForWhenNoneIsKnown();
    void anExportDoesNotAsk();

private:
    OrqMainGUI *start(const QString &profile);

    std::unique_ptr<TemporaryHome> m_home;
    std::unique_ptr<KyrConfig> m_config;
    QTemporaryDir m_dir;
    QString m_profiles[3];
    ProjectFilesTaskService *m_program = nullptr;
    std::unique_ptr<HeldSearchService> m_service;
    std::unique_ptr<ProfilerData> m_data;
};

void TestOrqExploreSetup::initTestCase()
{
    m_home = std::make_unique<TemporaryHome>();
    QVERIFY(m_dir.isValid());
    m_config = OrqGuiTesting::prepareHome(m_home->path());
    // A choice of directories would be kept in the program's automatic
    // session and answer the question in the next case.
    qputenv("KYR_DISABLE_AUTO_SESSIONS", "1");
    QString error;
    QVERIFY2(TestProfiles::writeEachKind(m_dir.path(), m_profiles, &error), qPrintable(error));
    m_program = ProjectFilesTaskService::installed();
    QVERIFY(m_program);
}

void TestOrqExploreSetup::init()
{
    m_service = std::make_unique<HeldSearchService>(m_program);
    ProjectFilesTaskService::install(m_service.get());
}

void TestOrqExploreSetup::cleanup()
{
    if (m_service)
        m_service->release();
    OrqGuiTesting::stop();
    m_data.reset();
    ProjectFilesTaskService::install(m_program);
    m_service.reset();
    KyrConfig::instance()->setInternalDirsMode(ProjectFilesIndex::Auto);
}

OrqMainGUI *TestOrqExploreSetup::start(const QString &profile)
{
    QStringList arguments{QStringLiteral("corveth"), QStringLiteral("--tool=orq")};
    if (!profile.isEmpty())
        arguments << profile;
    return OrqGuiTesting::startWithWelcomePage(arguments);
}

void TestOrqExploreSetup::exploringWaitsOnTheLoadingPageForTheIndex()
{
    OrqMainGUI *gui = start(m_profiles[TestProfiles::CpuOnly]);
    QVERIFY(gui);
    QSignalSpy exploring(gui, &OrqMainGUI::explorePhaseStarted);
    // While the search runs the window waits, still on the loading page:
    // the selection has not been given the profile and nothing is explored.
    bool waited = false;
    onceWhen(
        gui, [this, gui] { return m_service->held && gui->isExploring(); },
        [&] {
            waited = gui->loadOrqFilePage() && !gui->selection()->profilerData() && exploring.isEmpty()
                     && gui->projectFilesIndex()->isBusy();
            m_service->release();
        });
    QVERIFY(waitForSignals(exploring));
    QVERIFY(waited);
    QVERIFY(!gui->loadOrqFilePage());
    QVERIFY(gui->selection()->profilerData());
}

void TestOrqExploreSetup::cancelOnTheLoadingPageEndsTheTaskItShows_data()
{
    QTest::addColumn<QString>("taskClass");
    QTest::addColumn<bool>("commandLineDirs");
    QTest::newRow("the search for the profile's files") << "SearchForFilesTask" << false;
    QTest::newRow("the listing of the source directories") << "ListSourceDirsTask" << true;
}

// The task manager runs the index's real task, held before its first step
// until it is cancelled: without the cancel the wait would not end.
void TestOrqExploreSetup::cancelOnTheLoadingPageEndsTheTaskItShows()
{
    QFETCH(QString, taskClass);
    QFETCH(bool, commandLineDirs);
    m_service->holding = false;
    TaskGate gate(taskClass);
    QStringList arguments{QStringLiteral("corveth"), QStringLiteral("--tool=orq")};
    if (commandLineDirs)
        arguments << QStringLiteral("--source-dirs=") + m_dir.path();
    arguments << m_profiles[TestProfiles::CpuOnly];
    OrqMainGUI *gui = OrqGuiTesting::startWithWelcomePage(arguments);
    QVERIFY(gui);
    QSignalSpy exploring(gui, &OrqMainGUI::explorePhaseStarted);
    QSignalSpy ended(gui->workflow(), &OrqWorkflow::exploreComplete);
    bool clicked = false;
    bool cancelReachedTheTask = false;
    int endedBefore = -1;
    onceWhen(
        gui, [&gate, gui] { return gate.reached() && gui->isExploring() && gui->loadOrqFilePage(); },
        [&] {
            auto *cancel = gui->loadOrqFilePage()->findChild<QPushButton *>(QStringLiteral("LoadOrqFilePage::mCancelButton"));
            QVERIFY(cancel);
            endedBefore = ended.count();
            cancel->click();
            clicked = true;
            // The task manager hands the cancel to the task at once.
            cancelReachedTheTask = gate.cancelled();
            if (!cancelReachedTheTask)
                gate.open();
        });
    QVERIFY(waitUntil([&] { return clicked && !gui->isExploring() && !gui->loadOrqFilePage(); }));
    QVERIFY(cancelReachedTheTask);
    QVERIFY(waitUntil([gui] { return !gui->projectFilesIndex()->isBusy(); }));
    QCOMPARE(ended.count(), endedBefore + 1);
    QCOMPARE(exploring.count(), 0);
    QVERIFY(!gui->workflow()->profilerData());
    QVERIFY(!gui->selection()->profilerData());
    // The window can explore again.
    gate.open();
    QVERIFY(gui->openProfileFile(m_profiles[TestProfiles::CpuOnly]));
    QVERIFY(waitForSignals(exploring));
}

void TestOrqExploreSetup::anExplorePhaseEndedDuringTheWaitIsNotExplored()
{
    // The explore phase ends from elsewhere (File > Close) while the window
    // waits for the index: the workflow has dropped the profile, and once
    // the search ends the window explores nothing of it.
    OrqMainGUI *gui = start(m_profiles[TestProfiles::CpuOnly]);
    QVERIFY(gui);
    QSignalSpy exploring(gui, &OrqMainGUI::explorePhaseStarted);
    QSignalSpy finished(gui, &OrqMainGUI::explorePhaseFinished);
    bool ended = false;
    onceWhen(
        gui, [this, gui] { return m_service->held && gui->isExploring() && gui->loadOrqFilePage(); },
        [&] {
            gui->endExplorePhase(true);
            ended = !gui->workflow()->profilerData();
            m_service->release();
        });
    QVERIFY(waitUntil([gui, &ended] { return ended && !gui->loadOrqFilePage() && !gui->projectFilesIndex()->isBusy(); }));
    QCoreApplication::processEvents();
    QCOMPARE(exploring.count(), 0);
    QCOMPARE(finished.count(), 1);
    QVERIFY(!gui->isExploring());
    QVERIFY(!gui->selection()->profilerData());
    // The window can explore again.
    m_service->holding = false;
    QVERIFY(gui->openProfileFile(m_profiles[TestProfiles::CpuOnly]));
    QVERIFY(waitForSignals(exploring));
    QVERIFY(gui->selection()->profilerData());
}

void TestOrqExploreSetup::closingTheProfileLeavesOnlyTheCommandLinesFolders_data()
{
    QTest::addColumn<bool>("commandLineDirs");
    QTest::addColumn<bool>("profileAddsAFolder");
    QTest::newRow("no folders on the command line") << false << true;
    QTest::newRow("the command line's folders and the profile's") << true << true;
    QTest::newRow("the command line's folders alone") << true << false;
}

// The profile's folders, the choice of the application's folders and a
// listing of them go when the profile is closed, so that the next
// profile's files are not searched for there; the folders given on the
// command line stay, and a listing of them alone goes on.
void TestOrqExploreSetup::closingTheProfileLeavesOnlyTheCommandLinesFolders()
{
    QFETCH(bool, commandLineDirs);
    QFETCH(bool, profileAddsAFolder);
    m_service->holding = false;
    const QString given = QDir(m_dir.path()).filePath(QStringLiteral("given"));
    const QString added = QDir(m_dir.path()).filePath(QStringLiteral("added"));
    QVERIFY(QDir().mkpath(given) && QDir().mkpath(added));
    QStringList arguments{QStringLiteral("corveth"), QStringLiteral("--tool=orq")};
    if (commandLineDirs)
        arguments << QStringLiteral("--source-dirs=") + given;
    arguments << m_profiles[TestProfiles::CpuOnly];
    OrqMainGUI *gui = OrqGuiTesting::startWithWelcomePage(arguments);
    QVERIFY(gui);
    QVERIFY(OrqGuiTesting::waitForExploring(gui));
    ProjectFilesIndex *index = gui->projectFilesIndex();

    // While the profile is explored its folder is added (as for a file the
    // user located) or the folders are listed again, held running, and the
    // user chooses the application's folders.
    TaskGate gate(QStringLiteral("ListSourceDirsTask"));
    if (profileAddsAFolder)
        index->addSourceDirectory(added);
    else
        index->scheduleListSourceDirsTask();
    QVERIFY(waitUntil([&gate] { return gate.reached(); }));
    index->setInternalDirs({added});

    gui->orqFileMenu()->closeAction()->trigger();
    QVERIFY(!gui->isExploring());
    const QStringList kept = commandLineDirs ? QStringList{given} : QStringList();
    QCOMPARE(index->sourceDirectories(), kept);
    QVERIFY(index->internalDirectories().isEmpty());
    QCOMPARE(gate.cancelled(), profileAddsAFolder);
    // What is listed from now on is the command line's folders alone.
    gate.open();
    QVERIFY(waitUntil([index] { return !index->isBusy() && !index->taskProgress(ProjectFilesIndex::ListSourceDirs); }));
    QCOMPARE(index->expandedSourceDirectories(), kept);
}

void TestOrqExploreSetup::withoutTheLoadingPageTheIndexShowsItsWait()
{
    OrqMainGUI *gui = start(QString());
    QVERIFY(gui);
    m_data = ProfilerData::loadFromFile(m_profiles[TestProfiles::CpuOnly]);
    QVERIFY(m_data);
    QVERIFY(!gui->loadOrqFilePage());
    // The profile's folder to search (the profile's program does not exist).
    QVERIFY(gui->projectFilesIndex()->setSourceDirectories({m_dir.path()}, false));
    QSignalSpy exploring(gui, &OrqMainGUI::explorePhaseStarted);
    bool dialogShown = false;
    onceWhen(
        gui, [this] { return m_service->held && m_service->dialog && m_service->dialog->isVisible(); },
        [&] {
            dialogShown = exploring.isEmpty();
            m_service->release();
        });
    QVERIFY(gui->showExplorationGUI(m_data.get()));
    QVERIFY(dialogShown);
    QCOMPARE(exploring.count(), 1);
}

void TestOrqExploreSetup::theApplicationsDirectoriesAreAskedForWhenNoneIsKnown()
{
    // With "application dirs mode" none every file of the profile counts as
    // external code.
    KyrConfig::instance()->setInternalDirsMode(ProjectFilesIndex::None);
    m_service->holding = false;
    OrqMainGUI *gui = start(m_profiles[TestProfiles::CpuOnly]);
    QVERIFY(gui);
    QSignalSpy exploring(gui, &OrqMainGUI::explorePhaseStarted);
    bool asked = false;
    bool cancelHidden = false;
    whenChildShown<InternalDirsDialog>(gui->projectFilesPane(), [&](InternalDirsDialog *dialog) {
        asked = exploring.isEmpty();
        auto *buttons = dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
        QVERIFY(buttons);
        cancelHidden = buttons->button(QDialogButtonBox::Cancel)->isHidden();
        auto *all = dialog->findChild<QPushButton *>(QStringLiteral("buttonSelectAll"));
        QVERIFY(all);
        all->click();
        buttons->button(QDialogButtonBox::Ok)->click();
    });
    QVERIFY(waitForSignals(exploring));
    QVERIFY(asked);
    QVERIFY(cancelHidden);
    // The ticked directories now hold the application's code.
    QVERIFY(gui->projectFilesIndex()->hasApplicationFiles());
    QVERIFY(!gui->projectFilesIndex()->autoInternalDirectories());

    // Where the profile's files are application code, nothing is asked.
    OrqGuiTesting::stop();
    KyrConfig::instance()->setInternalDirsMode(ProjectFilesIndex::Auto);
    bool askedAgain = false;
    gui = start(m_profiles[TestProfiles::CpuOnly]);
    QVERIFY(gui);
    whenChildShown<InternalDirsDialog>(gui->projectFilesPane(), [&](InternalDirsDialog *) { askedAgain = true; });
    QVERIFY(OrqGuiTesting::waitForExploring(gui));
    QVERIFY(gui->projectFilesIndex()->hasApplicationFiles());
    QVERIFY(!askedAgain);
}

void TestOrqExploreSetup::anExportDoesNotAsk()
{
    KyrConfig::instance()->setInternalDirsMode(ProjectFilesIndex::None);
    m_service->holding = false;
    // An unattended run with nothing to profile ends at once (and fails);
    // the export is then asked for as its explore phase asks.
    OrqMainGUI *gui = OrqGuiTesting::start(
        {QStringLiteral("corveth"), QStringLiteral("--tool=orq"), QStringLiteral("--export"), QStringLiteral("unused.json")});
    QVERIFY(gui);
    QVERIFY(waitUntil([] { return QShutdownGroup::globalInstance()->exitCode() == 1; }));
    QShutdownGroup::globalInstance()->setExitCode(0);
    m_data = ProfilerData::loadFromFile(m_profiles[TestProfiles::CpuOnly]);
    QVERIFY(m_data);
    bool asked = false;
    whenChildShown<InternalDirsDialog>(gui->projectFilesPane(), [&](InternalDirsDialog *) { asked = true; });
    const QString json = QDir(m_dir.path()).filePath(QStringLiteral("exported.json"));
    gui->offlineModeExportJson(m_data.get(), json);
    QVERIFY(QFile::exists(json));
    QVERIFY(!gui->projectFilesIndex()->hasApplicationFiles());
    QVERIFY(!asked);
}

CORVETH_TEST_SERVICES(TestOrqExploreSetup, registerProgramServices();)
CORVETH_TEST_MAIN(TestOrqExploreSetup)
#include "tst_orqexploresetup.moc"
