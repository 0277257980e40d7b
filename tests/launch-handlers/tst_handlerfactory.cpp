// The default factory's choice of launch handler for each launch mode and
// MPI implementation, and the answers of the handler it chose that shape
// the backend start-up and the shutdown.

#include "handlertesting.h"

#include "launch/attachlaunchhandler.h"
#include "launch/queuelaunchhandler.h"
#include "launch/spawnlaunchhandler.h"
#include "testmain.h"

#include <QFile>
#include <QtTest>

using namespace HandlerTesting;
using namespace launch::internal;

namespace {

// Launch modes and traits, one letter each: d dry run, m manual, e external
// launch, a attach, x attach list headed by a PMIx address, q queue, c core
// mode, E express launch, s configured launcher is a script; D direct
// launch, P proc-table support, S launcher is a script, L attaches through
// the launcher, C CTI attach.
LaunchConfig factoryConfig(const QString &flags)
{
    LaunchConfig config = handlerConfig();
    config.setDryRun(flags.contains(QLatin1Char('d')));
    config.setManualLaunchModeEnabled(flags.contains(QLatin1Char('m')));
    config.setExternalLaunchMode(flags.contains(QLatin1Char('e')));
    config.setAttachModeEnabled(flags.contains(QLatin1Char('a')));
    if (flags.contains(QLatin1Char('x')))
        config.setAttachList({ ProcTableEntry(7, -1, QStringLiteral("p"), QStringLiteral("/bin/p"),
                                              QStringLiteral("n1"), QStringLiteral("[pmix]n1:srv:ns"), 0) });
    config.setQueueUsed(flags.contains(QLatin1Char('q')));
    config.setCoreModeEnabled(flags.contains(QLatin1Char('c')));
    config.setExpressLaunchMode(flags.contains(QLatin1Char('E')));
    config.setMpirunIsScript(flags.contains(QLatin1Char('s')));
    HandlerTraits &traits = handlerTraits();
    traits.directLaunch = flags.contains(QLatin1Char('D'));
    traits.procTable = flags.contains(QLatin1Char('P'));
    traits.launcherIsScript = flags.contains(QLatin1Char('S'));
    traits.attachesThroughLauncher = flags.contains(QLatin1Char('L'));
    traits.ctiAttach = flags.contains(QLatin1Char('C'));
    return config;
}

} // namespace

class TestHandlerFactory : public QObject
{
    Q_OBJECT

private slots:
    void choice_data()
    {
        QTest::addColumn<QString>("flags");
        QTest::addColumn<QString>("handler");
        QTest::newRow("dry run wins over attach") << "daLx" << "DryRunLaunchHandler";
        QTest::newRow("manual") << "mq" << "ManualLaunchHandler";
        QTest::newRow("external launch") << "ea" << "ManualLaunchHandler";
        QTest::newRow("attach through the launcher, even for PMIx") << "axLC" << "DebugMpiRunAttachLaunchHandler";
        QTest::newRow("attach to a PMIx job") << "axC" << "PMIxAttachLaunchHandler";
        QTest::newRow("attach through CTI") << "aC" << "CtiAttachLaunchHandler";
        QTest::newRow("plain attach") << "a" << "AttachLaunchHandler";
        QTest::newRow("queue") << "q" << "QueueLaunchHandler";
        QTest::newRow("queue in core mode") << "qc" << "MpiRunLaunchHandler";
        QTest::newRow("proc table, express") << "EPD" << "ExpressMpiRunLaunchHandler";
        QTest::newRow("proc table") << "PD" << "MpiRunLaunchHandler";
        QTest::newRow("no direct launch") << "E" << "MpiRunLaunchHandler";
        QTest::newRow("debugged launcher") << "ED" << "DebugMpiRunLaunchHandler";
        QTest::newRow("script launcher, express") << "EDS" << "ExpressMpiRunLaunchHandler";
        QTest::newRow("script launcher") << "DS" << "MpiRunLaunchHandler";
        QTest::newRow("configured script, express") << "EDs" << "ExpressMpiRunLaunchHandler";
    }

    void choice()
    {
        QFETCH(QString, flags);
        QFETCH(QString, handler);
        Stage stage;
        Session session(factoryConfig(flags));
        QVERIFY(session.handler());
        QCOMPARE(QString::fromLatin1(session.handler()->metaObject()->className()),
                 QStringLiteral("launch::internal::") + handler);
    }

    void noConfigurationNoHandler()
    {
        LaunchContextImpl context;
        QVERIFY(!DefaultLaunchHandlerFactory::instance()->create(&context));
        QVERIFY(!DefaultLaunchHandlerFactory::instance()->create(nullptr));
    }

    // One letter per answer, "y" or "-": startup handler, bulk launch,
    // immediate launch, spawns a process, finishes MPI, manual launch, proc
    // table needed (the implementation's answer: with a direct launch, as a
    // debugged launcher makes, it is needed), broadcast init;
    // then "d" or "x" for the destroy action "default" or "detach".
    void answers_data()
    {
        QTest::addColumn<QString>("flags");
        QTest::addColumn<QString>("answers");
        QTest::newRow("mpirun") << "" << "yyyyy--yd";
        QTest::newRow("debugged launcher") << "D" << "yyyyy-yyd";
        QTest::newRow("manual") << "m" << "--y-yy-yd";
        QTest::newRow("dry run") << "d" << "-yy-----d";
        QTest::newRow("queue, no quick restart requested") << "q" << "yy-yy--yd";
        QTest::newRow("attach") << "a" << "-yy-----x";
        QTest::newRow("attach through the launcher") << "aL" << "-yyy----x";
        QTest::newRow("attach through CTI") << "aC" << "-yyy----x";
    }

    void answers()
    {
        QFETCH(QString, flags);
        QFETCH(QString, answers);
        Stage stage;
        Session session(factoryConfig(flags));
        const LaunchHandler *handler = session.handler();
        QVERIFY(handler);
        const bool values[] = { handler->isStartupLaunchHandler(), handler->isBulkLaunch(),
                                handler->isImmediateLaunch(),      handler->spawnsProcess(),
                                handler->finishesMpi(),            handler->isManualLaunch(),
                                handler->isProcTableNeeded(),      handler->letVSystemBroadcastInit() };
        QString got;
        for (bool value : values)
            got += value ? QLatin1Char('y') : QLatin1Char('-');
        got += handler->destroyAction() == QLatin1String("detach") ? QLatin1Char('x') : QLatin1Char('d');
        QCOMPARE(got, answers);
    }

    void resetWithoutRestartFilesDoesNothing()
    {
        Stage stage;
        Session session(factoryConfig(QString()));
        QSignalSpy errors(session.context(), &LaunchContextImpl::reportException);
        session.handler()->resetRestartFiles();
        QCOMPARE(errors.count(), 0);
        QVERIFY(!QFile::exists(session.context()->restartFilePath(QString())));
    }
};

CORVETH_TEST_GUILESS_MAIN(TestHandlerFactory)
#include "tst_handlerfactory.moc"
