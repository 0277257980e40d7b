// The launch context proxy against its far object in a local portal that
// hands far signals to the proxies, as the front end's local portal does.

#include "common/syscalls.h"
#include "config/launchcontext.h"
#include "launch/launchcontextimpl.h"
#include "launch/launchservices.h"
#include "portal/localportal.h"
#include "portal/portalservices.h"
#include "protocol/exceptionbase.h"
#include "testmain.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTest>

using launch::internal::LaunchContextImpl;

namespace {

class DeliveringPortal : public LocalPortal
{
public:
    int creates = 0;
    int destroys = 0;
    int invokes = 0;
    int forcedId = -1; // a value other than -1 replaces every id handed out
    bool failCalls = false;

    int createObject(const QString &className, PortalObject *obj) override
    {
        ++creates;
        if (forcedId != -1)
            return forcedId;
        const int id = LocalPortal::createObject(className, obj);
        if (id >= 0 && obj)
            registerProxy(obj, id);
        return id;
    }
    void destroyObject(int id) override
    {
        ++destroys;
        unregisterProxy(id);
        LocalPortal::destroyObject(id);
    }
    bool invoke(int id, const QString &slot, QGenericReturnArgument r, QGenericArgument a0 = QGenericArgument(),
                QGenericArgument a1 = QGenericArgument(), QGenericArgument a2 = QGenericArgument(),
                QGenericArgument a3 = QGenericArgument(), QGenericArgument a4 = QGenericArgument(),
                QGenericArgument a5 = QGenericArgument(), QGenericArgument a6 = QGenericArgument(),
                QGenericArgument a7 = QGenericArgument(), QGenericArgument a8 = QGenericArgument(),
                QGenericArgument a9 = QGenericArgument()) override
    {
        ++invokes;
        if (failCalls)
            return false;
        return LocalPortal::invoke(id, slot, r, a0, a1, a2, a3, a4, a5, a6, a7, a8, a9);
    }
    bool invoke(int id, const QString &slot, bool async, QGenericArgument a0 = QGenericArgument(),
                QGenericArgument a1 = QGenericArgument(), QGenericArgument a2 = QGenericArgument(),
                QGenericArgument a3 = QGenericArgument(), QGenericArgument a4 = QGenericArgument(),
                QGenericArgument a5 = QGenericArgument(), QGenericArgument a6 = QGenericArgument(),
                QGenericArgument a7 = QGenericArgument(), QGenericArgument a8 = QGenericArgument(),
                QGenericArgument a9 = QGenericArgument()) override
    {
        ++invokes;
        if (failCalls)
            return false;
        return LocalPortal::invoke(id, slot, async, a0, a1, a2, a3, a4, a5, a6, a7, a8, a9);
    }
    void objectEmit(const QByteArray &data) override
    {
        deliverObjectSignal(data);
        LocalPortal::objectEmit(data);
    }

    LaunchContextImpl *far(const LaunchContext &proxy)
    {
        return qobject_cast<LaunchContextImpl *>(getObjectLookup()->object(proxy.objectId()));
    }
};

LaunchConfig sampleConfig()
{
    LaunchConfig config;
    config.setApplication(QStringLiteral("/work/a.out"));
    config.setArguments(QStringLiteral("-n 3"));
    config.setMpiEnabled(true);
    config.setMpiName(QStringLiteral("other"));
    config.setCommWorld(QStringLiteral("&my_world"));
    HostInfoMap hosts;
    hosts.insert(QStringLiteral("node1"), true);
    config.setNodeMap(hosts);
    config.setExpressMpiRun(QStringLiteral("mpiexec"));
    config.setDryRun(true);
    return config;
}

} // namespace

class TestLaunchContext : public QObject
{
    Q_OBJECT

private slots:
    void init() { sc_unsetenv("KYR_MPI_COMM_WORLD"); }

    void initAndCachedConfiguration();
    void cachedValuesSurviveThePortal();
    void tarballNameAskedEveryTime();
    void failedCallsAreNotCached();
    void internalExceptionPassesExceptionThenTrace();
    void commWorldSwitchWins();
    void farSignalsArriveUnderTheirNames();
    void signalsNotForwarded();
    void unknownSignatureIgnored();
    void argumentsConverted();
    void farObjectDestroyedWithProxy();
    void badObjectIdWarnsAndIsKept();
};

void TestLaunchContext::initAndCachedConfiguration()
{
    DeliveringPortal portal;
    LaunchContext context(&portal);
    QVERIFY(context.objectId() >= 0);
    QVERIFY(context.init(sampleConfig()));
    LaunchContextImpl *far = portal.far(context);
    QVERIFY(far);
    QVERIFY(far->config());
    QCOMPARE(*far->pureConfig(), sampleConfig());

    const Maybe<LaunchConfig> config = context.getConfig();
    QVERIFY(config.isValid());
    QCOMPARE(config.value().expressMpiRun(), QStringLiteral("mpiexec"));
    QCOMPARE(config.value().dryRun(), true);
    QCOMPARE(config.value().application(), QStringLiteral("/work/a.out"));
    const int invokes = portal.invokes;
    QCOMPARE(context.getConfig().value(), config.value());
    const LaunchConfig pure = context.getPureConfig().value();
    QCOMPARE(pure.expressMpiRun(), QStringLiteral("mpiexec"));
    QCOMPARE(context.getPureConfig().value(), pure);
    QVERIFY(context.getMPIVersionInfo().isValid());
    QCOMPARE(context.getCommWorldStr().value(), QStringLiteral("&my_world"));
    QCOMPARE(context.getCommWorldStr().value(), QStringLiteral("&my_world"));
    // getConfig again, getPureConfig twice, the MPI description and the
    // communicator text: only the first of each went far.
    QCOMPARE(portal.invokes, invokes + 3);
}

void TestLaunchContext::cachedValuesSurviveThePortal()
{
    auto *portal = new DeliveringPortal;
    LaunchContext context(portal);
    QVERIFY(context.init(sampleConfig()));
    QVERIFY(context.getConfig().isValid());
    delete portal;
    QVERIFY(!context.portal());
    // The stored configuration is still answered; nothing else is.
    const Maybe<LaunchConfig> config = context.getConfig();
    QVERIFY(config.isValid());
    QCOMPARE(config.value().expressMpiRun(), QStringLiteral("mpiexec"));
    QVERIFY(!context.getPureConfig().isValid());
    QVERIFY(!context.getTarballFileName().isValid());
    QVERIFY(!context.init(sampleConfig()));
    QVERIFY(!context.emitTerminateAndKill());
    QVERIFY(!context.internalException(ExceptionBase(1, QStringLiteral("x")), 2));
}

void TestLaunchContext::tarballNameAskedEveryTime()
{
    DeliveringPortal portal;
    LaunchContext context(&portal);
    QVERIFY(context.init(sampleConfig()));
    LaunchContextImpl *far = portal.far(context);
    QCOMPARE(context.getTarballFileName().value(), QString());
    far->setTarballFileName(QStringLiteral("/tmp/backend.tar.gz"));
    QCOMPARE(context.getTarballFileName().value(), QStringLiteral("/tmp/backend.tar.gz"));
    far->setTarballFileName(QStringLiteral("/tmp/other.tar.gz"));
    QCOMPARE(context.getTarballFileName().value(), QStringLiteral("/tmp/other.tar.gz"));
}

void TestLaunchContext::failedCallsAreNotCached()
{
    DeliveringPortal portal;
    LaunchContext context(&portal);
    portal.failCalls = true;
    QVERIFY(!context.init(sampleConfig()));
    QVERIFY(!context.getConfig().isValid());
    QVERIFY(!context.getCommWorldStr().isValid());
    QVERIFY(!context.emitQueueJobCancelled());
    // The next calls go far again and succeed.
    portal.failCalls = false;
    QVERIFY(context.init(sampleConfig()));
    QCOMPARE(context.getConfig().value().dryRun(), true);
    QCOMPARE(context.getCommWorldStr().value(), QStringLiteral("&my_world"));
}

void TestLaunchContext::internalExceptionPassesExceptionThenTrace()
{
    DeliveringPortal portal;
    LaunchContext context(&portal);
    QVERIFY(context.init(sampleConfig()));
    QSignalSpy reports(&context, &LaunchContext::reportException);
    QVERIFY(context.internalException(ExceptionBase(4033, QStringLiteral("/tmp/topology")), 5801));
    QCOMPARE(reports.count(), 1);
    const ExceptionBase error = reports.at(0).at(0).value<ExceptionBase>();
    QVERIFY(error.codePath().contains(QStringLiteral("4033")));
    QVERIFY(error.codePath().contains(QStringLiteral("5801")));
    QVERIFY(error.codePath().indexOf(QStringLiteral("4033")) < error.codePath().indexOf(QStringLiteral("5801")));
    QVERIFY(error.messages().contains(QStringLiteral("/tmp/topology")));
}

void TestLaunchContext::commWorldSwitchWins()
{
    DeliveringPortal portal;
    sc_setenv("KYR_MPI_COMM_WORLD", "0x44000000", 1);
    LaunchContext context(&portal);
    QVERIFY(context.init(sampleConfig()));
    QCOMPARE(context.getCommWorldStr().value(), QStringLiteral("0x44000000"));
    sc_unsetenv("KYR_MPI_COMM_WORLD");

    // Implementation "other" without a communicator setting: empty.
    LaunchContext other(&portal);
    LaunchConfig config = sampleConfig();
    config.setCommWorld(QString());
    QVERIFY(other.init(config));
    const Maybe<QString> text = other.getCommWorldStr();
    QVERIFY(text.isValid());
    QCOMPARE(text.value(), QString());
}

void TestLaunchContext::farSignalsArriveUnderTheirNames()
{
    DeliveringPortal portal;
    LaunchContext context(&portal);
    QVERIFY(context.init(sampleConfig()));
    LaunchContextImpl *far = portal.far(context);

    QSignalSpy startup(&context, &LaunchContext::startupMessage);
    QSignalSpy submitted(&context, &LaunchContext::queueJobSubmitted);
    QSignalSpy jobId(&context, &LaunchContext::queueSetJobId);
    QSignalSpy attachFailed(&context, &LaunchContext::attachFailed);
    QSignalSpy attachList(&context, &LaunchContext::setAttachList);
    QSignalSpy starter(&context, &LaunchContext::beginDebuggerStarter);
    QSignalSpy hosts(&context, &LaunchContext::hostMapAvailable);
    QSignalSpy nodeInfo(&context, &LaunchContext::nodeInfoAvailable);
    QSignalSpy output(&context, &LaunchContext::receiveOutput);
    QSignalSpy show(&context, &LaunchContext::shutdownDialogShow);
    QSignalSpy terminate(&context, &LaunchContext::shutdownDialogEnableTerminate);
    QSignalSpy shutdown3(&context, &LaunchContext::shutdown3);
    QSignalSpy log(&context, &LaunchContext::logMsg);

    AttachList list;
    ProcTableEntry entry;
    entry.setHost(QStringLiteral("node7"));
    entry.setPid(4242);
    list << entry;
    HostInfoMap map;
    map.insert(QStringLiteral("node7"), false);

    far->emitStartupMessage(QStringLiteral("starting"));
    far->emitQueueJobSubmitted();
    far->emitQueueSetJobId(QStringLiteral("job.17"));
    far->emitAttachFailed(QStringLiteral("node9"));
    far->emitSetAttachList(list, true);
    far->emitBeginDebuggerStarter(list);
    far->emitHostMapAvailable(map);
    far->emitNodeInfoAvailable(QStringLiteral("Linux"), QStringLiteral("gdb 13"));
    far->emitReceiveOutput(QStringLiteral("mpirun"), QStringLiteral("error"), QByteArray("r\xc3\xa9\n"),
                           QStringLiteral("r\u00e9\n"));
    emit far->shutdownDialogShow();
    emit far->shutdownDialogEnableTerminate(true);
    QVERIFY(QMetaObject::invokeMethod(far, "emitShutdown3"));
    far->emitLogMsg(QStringLiteral("topology_file"), QStringLiteral("text"));

    QCOMPARE(startup.count(), 1);
    QCOMPARE(startup.at(0).at(0).toString(), QStringLiteral("starting"));
    QCOMPARE(submitted.count(), 1);
    QCOMPARE(jobId.at(0).at(0).toString(), QStringLiteral("job.17"));
    QCOMPARE(attachFailed.at(0).at(0).toString(), QStringLiteral("node9"));
    QCOMPARE(attachList.count(), 1);
    const AttachList received = attachList.at(0).at(0).value<AttachList>();
    QCOMPARE(received.size(), 1);
    QCOMPARE(received.at(0).host(), QStringLiteral("node7"));
    QCOMPARE(received.at(0).pid(), 4242);
    QCOMPARE(attachList.at(0).at(1).toBool(), true);
    QCOMPARE(starter.at(0).at(0).value<AttachList>().size(), 1);
    QCOMPARE(hosts.at(0).at(0).value<HostInfoMap>(), map);
    QCOMPARE(nodeInfo.at(0).at(0).toString(), QStringLiteral("Linux"));
    QCOMPARE(nodeInfo.at(0).at(1).toString(), QStringLiteral("gdb 13"));
    QCOMPARE(output.count(), 1);
    QCOMPARE(output.at(0).at(1).toString(), QStringLiteral("error"));
    QCOMPARE(output.at(0).at(2).toByteArray(), QByteArray("r\xc3\xa9\n"));
    QCOMPARE(output.at(0).at(3).toString(), QStringLiteral("r\u00e9\n"));
    QCOMPARE(show.count(), 1);
    QCOMPARE(terminate.at(0).at(0).toBool(), true);
    QCOMPARE(shutdown3.count(), 1);
    QCOMPARE(log.at(0).at(0).toString(), QStringLiteral("topology_file"));
}

void TestLaunchContext::signalsNotForwarded()
{
    DeliveringPortal portal;
    QList<QByteArray> marshalled;
    connect(&portal, &LocalPortal::objectEmitReady, this, [&](const QByteArray &b) { marshalled << b; });
    LaunchContext context(&portal);
    QVERIFY(context.init(sampleConfig()));
    LaunchContextImpl *far = portal.far(context);
    QSignalSpy cancelled(far, &LaunchContextImpl::queueJobCancelled);
    QSignalSpy destroyed(far, &LaunchContextImpl::shutdownDialogDestroyed);
    QSignalSpy kill(far, &LaunchContextImpl::terminateAndKill);

    QVERIFY(context.emitQueueJobCancelled());
    QVERIFY(context.emitShutdownDialogDestroyed());
    QVERIFY(context.emitTerminateAndKill());
    // Raised on the far side, marshalled for nobody.
    QCOMPARE(cancelled.count(), 1);
    QCOMPARE(destroyed.count(), 1);
    QCOMPARE(kill.count(), 1);
    QCOMPARE(marshalled.size(), 0);
}

void TestLaunchContext::unknownSignatureIgnored()
{
    DeliveringPortal portal;
    LaunchContext context(&portal);
    QSignalSpy startup(&context, &LaunchContext::startupMessage);
    QSignalSpy submitted(&context, &LaunchContext::queueJobSubmitted);
    context.dispatchSignal(QStringLiteral("queueJobCancelled()"), QVariantList());
    context.dispatchSignal(QStringLiteral("startupMessage(QString,int)"), QVariantList{QStringLiteral("x"), 1});
    context.dispatchSignal(QStringLiteral("startupMessage( QString )"), QVariantList{QStringLiteral("x")});
    QCOMPARE(startup.count(), 0);
    QCOMPARE(submitted.count(), 0);
}

void TestLaunchContext::argumentsConverted()
{
    DeliveringPortal portal;
    LaunchContext context(&portal);
    QSignalSpy terminate(&context, &LaunchContext::shutdownDialogEnableTerminate);
    QSignalSpy nodeInfo(&context, &LaunchContext::nodeInfoAvailable);
    QSignalSpy attachList(&context, &LaunchContext::setAttachList);
    // Converted where Qt can; default values where the variant is missing
    // or cannot become the type.
    context.dispatchSignal(QStringLiteral("shutdownDialogEnableTerminate(bool)"), QVariantList{QStringLiteral("true")});
    context.dispatchSignal(QStringLiteral("nodeInfoAvailable(QString,QString)"), QVariantList{42});
    context.dispatchSignal(QStringLiteral("setAttachList(AttachList,bool)"),
                           QVariantList{QStringLiteral("not a list"), 1});
    QCOMPARE(terminate.at(0).at(0).toBool(), true);
    QCOMPARE(nodeInfo.at(0).at(0).toString(), QStringLiteral("42"));
    QCOMPARE(nodeInfo.at(0).at(1).toString(), QString());
    QCOMPARE(attachList.at(0).at(0).value<AttachList>().size(), 0);
    QCOMPARE(attachList.at(0).at(1).toBool(), true);
}

void TestLaunchContext::farObjectDestroyedWithProxy()
{
    DeliveringPortal portal;
    int id = -1;
    {
        LaunchContext context(&portal);
        id = context.objectId();
        QVERIFY(portal.getObjectLookup()->object(id));
    }
    QCOMPARE(portal.destroys, 1);
    QVERIFY(!portal.getObjectLookup()->object(id));
}

void TestLaunchContext::badObjectIdWarnsAndIsKept()
{
    DeliveringPortal portal;
    portal.forcedId = -3;
    QTest::ignoreMessage(QtWarningMsg, "launch::internal::LaunchContextImpl given object ID -3");
    auto *context = new LaunchContext(&portal);
    QCOMPARE(context->objectId(), -3);
    // Calls go to the portal and fail there.
    QVERIFY(!context->getConfig().isValid());
    QVERIFY(!context->init(sampleConfig()));
    delete context;
    QCOMPARE(portal.destroys, 1);
}

CORVETH_TEST_SERVICES(TestLaunchContext, registerPortalServices(); registerLaunchServices();)
CORVETH_TEST_GUILESS_MAIN(TestLaunchContext)
#include "tst_launchcontext.moc"
