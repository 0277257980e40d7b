// Manual Launch as a user meets it from the debugger's window: it
// shows fewer sections than Run, and the ones it hides (MPI's tick, the
// queue, OpenMP, the program) are not the user's choice there. Pressing
// Listen saves what Manual Launch shows and leaves the rest as Run stored
// it, so that the next Run opens with the user's ticks; and the session it
// starts takes none of them (no OpenMP count, no MPI job). A Run without
// MPI keeps the process count for the next job under MPI.

#include "../gui-main/shellsession.h"

#include "app/services.h"
#include "config/kyrconfig.h"
#include "debugger/gui/kyrmaingui.h"
#include "debugger/gui/logbook/logbookfiles.h"
#include "debugger/gui/memory/memorydebuggeroptions.h"
#include "libs/util-gui/detailswidget.h"
#include "modalanswers.h"
#include "testmain.h"
#include "screensize.h"
#include "testsupport.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include <functional>

#include <memory>

// Named: the folder's tests are built as one unit.
namespace manuallaunchsave {

void settle()
{
    for (int round = 0; round < 4; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

bool isTicked(QDialog *run, const char *name)
{
    auto *section = run->findChild<DetailsWidget *>(QLatin1String(name));
    return section && section->isChecked();
}

} // namespace manuallaunchsave

class TestManualLaunchSave : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestSupport::TemporaryHome> m_home;
    std::unique_ptr<KyrConfig> m_config;
    MainGUI *m_gui = nullptr;

    // The dialog as File > New Session's entry opens it.
    QDialog *open(const char *entry)
    {
        QAction *action = ShellFixture::windowAction(m_gui, QLatin1String(entry));
        QDialog *run = m_gui->runDialog();
        if (!action || !action->isEnabled() || !run)
            return nullptr;
        action->trigger();
        if (!TestSupport::waitUntil([run] { return run->isVisible(); }, 10000))
            return nullptr;
        manuallaunchsave::settle();
        return run;
    }

private slots:
    void initTestCase()
    {
        // As the program's start-up does, before the first portal.
        registerProgramServices();
        m_home = std::make_unique<TestSupport::TemporaryHome>();
        m_config = ShellFixture::prepareScriptedSession(m_home->path());
        m_config->setSingleProcessMode(false);
        m_gui = ShellFixture::startTool(DebuggerTool::instance());
        QVERIFY(m_gui);
        m_gui->mainWindow()->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_gui->mainWindow()));
    }

    // A session started from the dialog's own button (Listen or Run) and
    // ended; true once it has gone. `during` runs while it lives.
    bool startAndEnd(QDialog *dialog, const std::function<void()> &during = {})
    {
        auto *button = dialog->findChild<QPushButton *>(QStringLiteral("runButton"));
        if (!button || !button->isEnabled())
            return false;
        QTest::mouseClick(button, Qt::LeftButton);
        if (!TestSupport::waitUntil([this] { return m_gui->system() != nullptr; }, 10000))
            return false;
        manuallaunchsave::settle();
        if (during)
            during();
        m_gui->killSession(false);
        if (!ShellFixture::endSession(m_gui)
            || !TestSupport::waitUntil([this] { return !m_gui->isSessionEnding(); }, 10000))
            return false;
        manuallaunchsave::settle();
        if (dialog->isVisible())
            dialog->reject();
        manuallaunchsave::settle();
        return true;
    }

    // The program ended and started again over the same home: the
    // configuration saved, read again, and a new window.
    bool restart()
    {
        if (!ShellFixture::closeWindow(m_gui))
            return false;
        const QString home = m_home->path();
        m_config->saveAll();
        m_config.reset();
        m_config = std::make_unique<KyrConfig>(home + QStringLiteral("/system.conf"), home + QStringLiteral("/user.conf"));
        if (!m_config->read())
            return false;
        m_gui = ShellFixture::startTool(DebuggerTool::instance());
        if (!m_gui)
            return false;
        m_gui->mainWindow()->show();
        return QTest::qWaitForWindowExposed(m_gui->mainWindow());
    }

    void cleanupTestCase()
    {
        QVERIFY(ShellFixture::closeWindow(m_gui));
        m_config.reset();
    }

    // MPI and Submit to Queue ticked and saved, a thread count stored for
    // OpenMP and a node count for MPI; Manual Launch's Listen starts a
    // session, which the user ends; then Run again: the ticks and the
    // counts are as the user left them, and the process count Manual Launch
    // shows is saved.
    void listenKeepsWhatManualLaunchHides()
    {
        QVERIFY(TestSupport::useScreen(QSize(1600, 1000)));
        KyrConfig *config = m_config.get();
        config->setMPIName(QStringLiteral("openmpi"));
        config->setMPIEnabled(true);
        config->setQueueSubmitCommand(QStringLiteral("qsub"));
        config->setQueueUsed(true);
        config->setOpenMPEnabled(true);
        config->setNumOpenMPThreads(6);
        config->setSpecifyNumNodes(true);
        config->setNumNodes(2);

        QDialog *run = open("&Run...");
        QVERIFY(run);
        QCOMPARE(run->windowTitle(), QStringLiteral("Run (queue submission mode)"));
        QVERIFY(manuallaunchsave::isTicked(run, "mpiDetailsWidget"));
        QVERIFY(manuallaunchsave::isTicked(run, "queueSubmissionDetailsWidget"));
        run->reject();
        manuallaunchsave::settle();

        QDialog *manual = open("&Manual Launch...");
        QVERIFY(manual);
        QCOMPARE(manual->windowTitle(), QStringLiteral("Manual Launch"));
        auto *processes = manual->findChild<QSpinBox *>(QStringLiteral("numProc"));
        QVERIFY(processes && processes->isVisible());
        processes->setValue(3);
        auto *listen = manual->findChild<QPushButton *>(QStringLiteral("runButton"));
        QVERIFY(listen && listen->isEnabled());
        QTest::mouseClick(listen, Qt::LeftButton);
        QVERIFY(TestSupport::waitUntil([this] { return m_gui->system() != nullptr; }, 10000));
        m_gui->killSession(false);
        QVERIFY(ShellFixture::endSession(m_gui));
        QVERIFY(TestSupport::waitUntil([this] { return !m_gui->isSessionEnding(); }, 10000));
        manuallaunchsave::settle();
        if (manual->isVisible())
            manual->reject();
        manuallaunchsave::settle();

        QVERIFY(config->mpiEnabled());
        QVERIFY(config->queueUsed());
        QCOMPARE(config->numOpenMPThreads(), 6);
        QVERIFY(config->specifyNumNodes());
        QCOMPARE(config->numNodes(), 2);
        QCOMPARE(config->numProcesses(), 3);
        run = open("&Run...");
        QVERIFY(run);
        QVERIFY(manuallaunchsave::isTicked(run, "mpiDetailsWidget"));
        QVERIFY(manuallaunchsave::isTicked(run, "queueSubmissionDetailsWidget"));
        QCOMPARE(run->windowTitle(), QStringLiteral("Run (queue submission mode)"));
        run->reject();
        manuallaunchsave::settle();
    }

    // Run's OpenMP tick and count, and its MPI tick, are hidden in Manual
    // Launch and not its job's: a session Listen starts tells the tree
    // server "openmp no" and puts no OMP_NUM_THREADS in the launch
    // environment, and Memory Debugging Options in it, under an MPI whose
    // launch takes no preload, offer the preload a job without MPI takes.
    // The stored values wait for the next Run, which takes them.
    void manualLaunchTakesNoOpenMPNorMpi_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::newRow("1600x1000") << QSize(1600, 1000);
        QTest::newRow("1280x800") << QSize(1280, 800);
    }

    void manualLaunchTakesNoOpenMPNorMpi()
    {
        QFETCH(QSize, screen);
        QVERIFY(TestSupport::useScreen(screen));
        KyrConfig *config = m_config.get();
        config->setMPIName(QStringLiteral("cray"));
        config->setMPIEnabled(true);
        config->setQueueUsed(false);
        config->setOpenMPEnabled(true);
        config->setNumOpenMPThreads(6);
        // The two programs that connect below.
        config->setNumProcesses(2);
        config->setMemoryDebuggingEnabled(true);
        // No library preloaded: the scripted launch side answers for the
        // configured MPI, whose launch refuses a preload.
        const QString preload = config->storedMemoryDebuggingPreload();
        config->setMemoryDebuggingPreload(QString());
        const auto restore = qScopeGuard([config, preload] {
            config->setMemoryDebuggingPreload(preload);
            config->setMemoryDebuggingEnabled(false);
            config->setMPIName(QStringLiteral("openmpi"));
        });

        // The launch side starts the tree server and lets the session tell
        // it "init" as the start-up goes on to the launch.
        const QStringList presets = {QStringLiteral("startTreeServer"), QStringLiteral("initFileNames"),
                                     QStringLiteral("letVSystemBroadcastInit")};
        for (const QString &preset : presets)
            ScriptedLSystem2Impl::presetAnswers().insert(preset, true);
        const auto unpreset = qScopeGuard([&presets] {
            for (const QString &preset : presets)
                ScriptedLSystem2Impl::presetAnswers().remove(preset);
        });
        // The "openmp" answers of the session's "init" commands to the tree
        // server, and the launch environment it asked for.
        const auto told = [] {
            QStringList openmp;
            ScriptedLSystem2Impl *far = ScriptedLSystem2Impl::last();
            for (const SentText &sent : far ? far->sent : QList<SentText>())
                if (sent.name == QLatin1String("init"))
                    openmp << ScriptedLSystem2Impl::parametersOf(sent.text).value(QStringLiteral("openmp"));
            return openmp;
        };
        const auto initSent = [&told] { return TestSupport::waitUntil([&told] { return !told().isEmpty(); }, 10000); };
        const auto threadsInEnvironment = [] {
            ScriptedLSystem2Impl *far = ScriptedLSystem2Impl::last();
            return far ? far->environmentAsked.filter(QStringLiteral("OMP_NUM_THREADS")) : QStringList{QStringLiteral("?")};
        };

        QDialog *manual = open("&Manual Launch...");
        QVERIFY(manual);
        QString note;
        QVERIFY(startAndEnd(manual, [&note, &initSent, this] {
            QVERIFY(initSent());
            // Two programs the user started connect: the session is live.
            ScriptedLSystem2Impl *far = ScriptedLSystem2Impl::last();
            far->answer(QStringLiteral("get main position"), QStringLiteral("main-position.xml"));
            QSignalSpy complete(m_gui, &MainGUI::sessionStartupComplete);
            far->playText(QStringLiteral("<response name=\"connection established\"><host path=\"0.1\" "
                                         "names=\"node1\"/><host path=\"0.2\" names=\"node2\"/></response>"));
            far->playText(ScriptedLSystem2Impl::fixtureText(QStringLiteral("init-succeeded-two.xml")));
            QVERIFY(TestSupport::waitForSignals(complete, 1, 10000));
            manuallaunchsave::settle();
            TestSupport::whenModal<MemoryDebuggerOptions>([&note](MemoryDebuggerOptions *options) {
                note = options->findChild<QLabel *>(QStringLiteral("mPreloadNoteLabel"))->text();
                options->reject();
            });
            QAction *memory = m_gui->mainWindow()->findChild<QAction *>(QStringLiteral("memory_debugging_options"));
            QVERIFY(memory);
            memory->trigger();
            manuallaunchsave::settle();
        }));
        QStringList faults;
        if (told() != QStringList{QStringLiteral("no")})
            faults << QStringLiteral("the tree server was told openmp ") + told().join(QLatin1Char(','));
        if (!threadsInEnvironment().isEmpty())
            faults << QStringLiteral("the launch environment has ") + threadsInEnvironment().join(QLatin1Char(','));
        // The note of a job that takes the preload (a session greys the
        // choice itself).
        if (!note.contains(QLatin1String("Preloading only works for programs linked against shared libraries")))
            faults << QStringLiteral("the memory debugging options say ") + note;
        QCOMPARE(faults.join(QLatin1Char('\n')), QString());
        QVERIFY(config->openMPEnabled());
        QCOMPARE(config->numOpenMPThreads(), 6);
        QVERIFY(config->mpiEnabled());

        // Run takes them.
        config->setMPIName(QStringLiteral("openmpi"));
        config->setMemoryDebuggingEnabled(false);
        config->setMPIEnabled(false);
        QDialog *run = open("&Run...");
        QVERIFY(run);
        QVERIFY(manuallaunchsave::isTicked(run, "openmpDetailsWidget"));
        {
            // /bin/true uses no OpenMP; Run's question about it is not what
            // this shows.
            const ShellFixture::EnvironmentWhile quiet{{"KYR_NO_RUN_WARNINGS", QStringLiteral("1")}};
            QVERIFY(startAndEnd(run, [&initSent] { QVERIFY(initSent()); }));
        }
        QCOMPARE(told(), QStringList{QStringLiteral("yes")});
        QCOMPARE(threadsInEnvironment(), QStringList{QStringLiteral("OMP_NUM_THREADS=6")});
    }

    // A run without MPI keeps the process count stored for a job under MPI,
    // across restarts of the program: ticking MPI shows it again.
    void aRunWithoutMpiKeepsTheProcessCount_data() { manualLaunchTakesNoOpenMPNorMpi_data(); }

    void aRunWithoutMpiKeepsTheProcessCount()
    {
        QFETCH(QSize, screen);
        QVERIFY(TestSupport::useScreen(screen));
        m_config->setMPIName(QStringLiteral("openmpi"));
        m_config->setMPIEnabled(false);
        m_config->setQueueUsed(false);
        m_config->setOpenMPEnabled(false);
        m_config->setSpecifyNumProcs(true);
        m_config->setNumProcesses(12);
        QVERIFY(restart());
        QDialog *run = open("&Run...");
        QVERIFY(run);
        QVERIFY(!manuallaunchsave::isTicked(run, "mpiDetailsWidget"));
        QVERIFY(startAndEnd(run));
        QCOMPARE(ScriptedLSystem2Impl::last()->launchedParams.processCount, 1);
        QCOMPARE(m_config->numProcesses(), 12);
        QVERIFY(restart());
        QCOMPARE(m_config->numProcesses(), 12);
        run = open("&Run...");
        QVERIFY(run);
        auto *mpi = run->findChild<DetailsWidget *>(QStringLiteral("mpiDetailsWidget"));
        auto *box = mpi->findChild<QCheckBox *>(QString(), Qt::FindDirectChildrenOnly);
        QVERIFY(box && box->isVisible());
        box->click();
        manuallaunchsave::settle();
        QVERIFY(mpi->isChecked());
        QCOMPARE(run->findChild<QSpinBox *>(QStringLiteral("numProc"))->value(), 12);
        run->reject();
        manuallaunchsave::settle();
    }

    // A run under an implementation without tasks keeps the MPC task count
    // stored for the MPC framework, across a restart.
    void aRunWithoutMpcKeepsTheTaskCount()
    {
        QVERIFY(TestSupport::useScreen(QSize(1600, 1000)));
        m_config->setMPIName(QStringLiteral("openmpi"));
        m_config->setMPIEnabled(true);
        m_config->setQueueUsed(false);
        m_config->setOpenMPEnabled(false);
        m_config->setNumProcesses(2);
        m_config->setNumMpcTasks(6);
        QVERIFY(restart());
        QDialog *run = open("&Run...");
        QVERIFY(run);
        {
            // /bin/true uses no MPI; Run's question about it is not what
            // this shows.
            const ShellFixture::EnvironmentWhile quiet{{"KYR_NO_RUN_WARNINGS", QStringLiteral("1")}};
            QVERIFY(startAndEnd(run));
        }
        QCOMPARE(ScriptedLSystem2Impl::last()->launchedParams.mpcTaskCount, 0);
        QCOMPARE(m_config->numMpcTasks(), 6);
        m_config->setMPIName(QStringLiteral("mpc"));
        QVERIFY(restart());
        QCOMPARE(m_config->numMpcTasks(), 6);
        run = open("&Run...");
        QVERIFY(run);
        auto *tasks = run->findChild<QSpinBox *>(QStringLiteral("numMpcTasks"));
        QVERIFY(tasks && tasks->isVisibleTo(run));
        QCOMPARE(tasks->value(), 6);
        run->reject();
        manuallaunchsave::settle();
        m_config->setMPIName(QStringLiteral("openmpi"));
        m_config->setMPIEnabled(false);
    }

    // A run with OpenMP unticked takes no thread count (the launch, its
    // environment and its log's name) and keeps the one stored, across
    // restarts: ticking OpenMP shows it again. A count never set stays not
    // set.
    void aRunWithoutOpenMPKeepsTheThreadCount_data() { manualLaunchTakesNoOpenMPNorMpi_data(); }

    void aRunWithoutOpenMPKeepsTheThreadCount()
    {
        QFETCH(QSize, screen);
        QVERIFY(TestSupport::useScreen(screen));
        m_config->setMPIName(QStringLiteral("openmpi"));
        m_config->setMPIEnabled(false);
        m_config->setQueueUsed(false);
        m_config->setOpenMPEnabled(false);
        for (const int stored : {6, -1}) {
            m_config->setNumOpenMPThreads(stored);
            QVERIFY(restart());
            QDialog *run = open("&Run...");
            QVERIFY(run);
            QVERIFY(!manuallaunchsave::isTicked(run, "openmpDetailsWidget"));
            QString logName;
            QVERIFY(startAndEnd(run, [&logName] { logName = defaultOfflineLogName(); }));
            ScriptedLSystem2Impl *far = ScriptedLSystem2Impl::last();
            QVERIFY(far);
            QCOMPARE(far->launchedParams.openMpThreads, -1);
            QCOMPARE(far->launchedEnvironment.filter(QStringLiteral("OMP_NUM_THREADS")), QStringList());
            QVERIFY2(!logName.contains(QRegularExpression(QStringLiteral("_\\d+t_"))), qPrintable(logName));
            QCOMPARE(m_config->numOpenMPThreads(), stored);
            QVERIFY(restart());
            QCOMPARE(m_config->numOpenMPThreads(), stored);
            run = open("&Run...");
            QVERIFY(run);
            auto *openmp = run->findChild<DetailsWidget *>(QStringLiteral("openmpDetailsWidget"));
            auto *box = openmp->findChild<QCheckBox *>(QString(), Qt::FindDirectChildrenOnly);
            QVERIFY(box && box->isVisible());
            box->click();
            manuallaunchsave::settle();
            QVERIFY(openmp->isChecked());
            QCOMPARE(run->findChild<QSpinBox *>(QStringLiteral("numOpenMPThreads"))->value(), qMax(stored, 1));
            run->reject();
            manuallaunchsave::settle();
        }
    }
};

CORVETH_TEST_MAIN(TestManualLaunchSave)
#include "tst_manuallaunchsave.moc"
