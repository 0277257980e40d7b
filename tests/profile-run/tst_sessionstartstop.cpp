// The profiler window's session operations around a run, without a job:
// the launch preparation under numactl (the wrapper preloaded late through
// the sampler's environment, and nothing left of it for a later launch
// without numactl), the restart question of a run started here and of a
// profile opened, the one stop message of a session, and the perf metric
// selection dialog over the probe files of the local portal (cancelled:
// nothing changes; accepted: the host's CPU and metrics are stored).

#include "modelsession.h"
#include "profilerwindow.h"

#include "app/services.h"
#include "config/orqconfig.h"
#include "gui/mainwindow.h"
#include "profiler/cpumetrics/cpumetricconfigdialog.h"
#include "profiler/gui/orqpreloads.h"
#include "protocol/replies/statusresponse.h"
#include "protocol/replies/stopresponse.h"
#include "modalanswers.h"
#include "testmain.h"
#include "testsupport.h"

#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

#include <memory>

using namespace TestSupport;

class TestSessionStartStop : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_home = std::make_unique<TemporaryHome>();
        m_config = ProfilerWindow::homeConfig(m_home->path());
        ProfilerWindow::prepare(m_home->path());
        m_config->setSharedDirectory(m_home->path());
        m_wrapper = m_home->path() + QStringLiteral("/liborq-sampler-pmpi.so");
        QVERIFY(writeFile(m_wrapper, "a wrapper"));
        qputenv("ORQ_MPI_WRAPPER", m_wrapper.toLocal8Bit());
        m_config->setMPIName(QStringLiteral("mpich 2"));
        m_config->setMPIEnabled(true);
        m_config->setNumProcesses(4);
        m_config->setApplicationPath(m_home->path() + QStringLiteral("/app"));
        m_gui = ProfilerWindow::start({QStringLiteral("corveth"), QStringLiteral("--tool=orq")});
        QVERIFY(m_gui);
        ModelSession::settle();
    }

    void cleanupTestCase()
    {
        ProfilerWindow::stop();
        qunsetenv("ORQ_MPI_WRAPPER");
    }

    void numactlPreloadsTheWrapperLate_data()
    {
        QTest::addColumn<QStringList>("launcherArguments");
        QTest::addColumn<QString>("application");
        QTest::addColumn<bool>("late");
        const QString app = m_home->path() + QStringLiteral("/app");
        QTest::newRow("plain launch") << QStringList{QStringLiteral("-v")} << app << false;
        QTest::newRow("numactl as an argument") << QStringList{QStringLiteral("numactl"), QStringLiteral("-l")} << app
                                                << true;
        QTest::newRow("numactl by its path") << QStringList{QStringLiteral("/usr/bin/numactl")} << app << true;
        QTest::newRow("numactl followed by more") << QStringList{QStringLiteral("numactl2")} << app << false;
        QTest::newRow("the program is numactl") << QStringList() << QStringLiteral("/usr/bin/numactl") << true;
        QTest::newRow("the program merely names it") << QStringList() << QStringLiteral("/opt/numactl/app") << false;
    }

    void numactlPreloadsTheWrapperLate()
    {
        QFETCH(QStringList, launcherArguments);
        QFETCH(QString, application);
        QFETCH(bool, late);
        LaunchConfig &launch = m_config->launchConfig();
        // What an earlier launch under numactl left.
        launch.setDelayedPreloads({QStringLiteral("/old/wrapper.so")});
        launch.setMpiArguments(launcherArguments);
        m_config->setApplicationPath(application);
        auto *preloads = m_gui->findChild<OrqPreloads *>(QStringLiteral("OrqPreloads"));
        QVERIFY(preloads);
        preloads->prepare();
        QVERIFY(preloads->setUpMpiWrapper());
        QCOMPARE(preloads->wrapperLibraryPaths(), QStringList{m_wrapper});

        m_gui->configureLaunch();
        const QString variable = QStringLiteral("MORVANE_SAMPLER_DELAYED_PRELOADS=") + m_wrapper;
        const QStringList environment = m_gui->collectLaunchEnvironment();
        QCOMPARE(launch.delayedPreloads(), late ? QStringList{m_wrapper} : QStringList());
        QCOMPARE(environment.contains(variable), late);
        QCOMPARE(environment.filter(QStringLiteral("MORVANE_SAMPLER_DELAYED_PRELOADS=")).size(), late ? 1 : 0);
        // The sampler is always preloaded; the wrapper at the start only
        // without numactl.
        QCOMPARE(launch.preloadLibraries().contains(m_wrapper), !late);
        QVERIFY2(!launch.preloadLibraries().filter(QStringLiteral("liborq-sampler.so")).isEmpty(),
                 qPrintable(launch.preloadLibraries().join(QLatin1Char(','))));
        launch.setMpiArguments({});
        m_config->setApplicationPath(m_home->path() + QStringLiteral("/app"));
    }

    // Without a run started here the restart only offers the welcome page,
    // and No leaves everything as it is.
    void restartAsksTheRightQuestion()
    {
        QVERIFY(!m_gui->isProfilingStartedHere());
        QStringList asked;
        whenModal<QMessageBox>([&asked](QMessageBox *box) {
            asked << box->windowTitle() + QLatin1Char('|') + box->text();
            QVERIFY(!box->defaultButton());
            pressButton(box, QMessageBox::No);
        });
        m_gui->restartProfiling();
        QCOMPARE(asked, QStringList{QStringLiteral("Restart Profiling|Would you like to return to the Welcome screen?")});
        QVERIFY(!m_gui->system());
    }

    // One stop message per session; none while the job is being finished.
    void oneStopMessagePerSession()
    {
        auto boxes = std::make_shared<QStringList>();
        const auto answerBox = [boxes] {
            whenModal<QMessageBox>([boxes](QMessageBox *box) {
                *boxes << box->text();
                pressButton(box, QMessageBox::Ok);
            });
        };
        const auto stopOf = [](int state) {
            auto stop = std::make_unique<StopResponse>();
            auto *status = new StatusResponse;
            status->setState(state);
            stop->setPositionAndStatus(nullptr, status);
            return stop;
        };
        // A process that ended is no stop to tell of.
        m_gui->receiveStop(stopOf(1).get());
        QVERIFY(boxes->isEmpty());
        answerBox();
        m_gui->receiveStop(stopOf(3).get());
        QCOMPARE(boxes->size(), 1);
        m_gui->receiveStop(stopOf(3).get());
        QCOMPARE(boxes->size(), 1);
        closeIfStillOpen(QApplication::activeModalWidget());
    }

    // The perf metric dialog over the known hosts the installation probed.
    void perfMetricSelection()
    {
        const QString probe = m_home->path() + QStringLiteral("/install/orq/metrics/pmu-events/known-hosts/node.json");
        QVERIFY(writeFile(probe, "{\"Hostname\": \"node01\", \"Cpu ID\": \"GenuineIntel-6-55\", \"PerfEvents\": []}"));
        OrqConfig *orq = m_config->orqConfig();
        orq->setTargetHostProbeFile(probe);
        orq->setTargetHostCpuId(QString());
        orq->setPerfMetricsString(QStringLiteral("cycles"));

        bool cancelled = false;
        whenModal<CpuMetricConfigDialog>([&cancelled](CpuMetricConfigDialog *dialog) {
            cancelled = true;
            dialog->reject();
        });
        m_gui->showCpuMetricConfigDialog();
        QVERIFY(cancelled);
        QCOMPARE(orq->targetHostCpuId(), QString());

        bool accepted = false;
        whenModal<CpuMetricConfigDialog>([&accepted](CpuMetricConfigDialog *dialog) {
            accepted = true;
            dialog->accept();
        });
        m_gui->showCpuMetricConfigDialog();
        QVERIFY(accepted);
        QCOMPARE(orq->targetHostProbeFile(), probe);
        QCOMPARE(orq->targetHostCpuId(), QStringLiteral("GenuineIntel-6-55"));
        QCOMPARE(orq->perfMetricsString(), QStringLiteral("cycles"));
    }

private:
    std::unique_ptr<TemporaryHome> m_home;
    std::unique_ptr<KyrConfig> m_config;
    QString m_wrapper;
    OrqMainGUI *m_gui = nullptr;
};

CORVETH_TEST_SERVICES(TestSessionStartStop, registerProgramServices();)
CORVETH_TEST_MAIN(TestSessionStartStop)
#include "tst_sessionstartstop.moc"
