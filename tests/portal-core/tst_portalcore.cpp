/*
 * Tests proxies and portals against TestPortal, which runs the far side in the same process. A
 * typical test builds a portal with makePortal, puts a Counter on it or creates the three standing
 * proxies with callInitObjects, and then compares the answers, the portal's record of calls and
 * the static records of the fakes. Standing proxies are deleted with deleteObjects while their
 * portal still exists. Other tests send values through QDataStream and compare what comes back.
 * Because the remote portal and the local-files choice belong to the whole process, they are put
 * back after each test.
 */
#include <QMetaMethod>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

#include <memory>

#include "launch/values/expresslaunchdetectionresult.h"
#include "launch/values/launchparams.h"
#include "launch/values/shutdownstep.h"
#include "portal/debuggers.h"
#include "portal/portal.h"
#include "portal/portalservices.h"
#include "portal/portalutils.h"
#include "portal/sessionlaunch.h"
#include "protocol/replies/exception.h"
#include "testmain.h"
#include "testportal.h"
#include "testservices.h"

// The static members declared in testservices.h get their storage here, so that header cannot
// serve a second program without the same definitions.
int CountedError::alive = 0;
SystemInfo FakeUtilsImpl::systemInfo;
QStringList FakeUtilsImpl::printed;
QStringList FakeUtilsImpl::renames;
QStringList FakeSessionLaunchImpl::listCalls;
QString FakeSessionLaunchImpl::seenApplication;

namespace {

// A test portal that knows the counter and the three standing services.
std::unique_ptr<TestPortal> makePortal(const QString &host = QStringLiteral("testhost"))
{
    // Held by unique_ptr so that a test can destroy the portal early with reset() or hand it over
    // with release().
    auto portal = std::make_unique<TestPortal>(host);
    portal->addClass<CounterImpl>(QStringLiteral("test::CounterImpl"));
    // The fakes are registered under the names the standing proxies ask for; with no factory under
    // a name, createObject would answer -2.
    portal->addClass<FakeUtilsImpl>(QString::fromLatin1(PortalUtils::farClassName));
    portal->addClass<FakeSessionLaunchImpl>(QString::fromLatin1(SessionLaunch::farClassName));
    portal->addClass<FakeDebuggersImpl>(QString::fromLatin1(Debuggers::farClassName));
    return portal;
}

// The tag moc recorded for the proxy slot with this signature.
QByteArray tagOf(const QMetaObject &meta, const char *signature)
{
    // The signature must be in normalised form or the lookup gives -1. The text <missing> keeps a
    // renamed slot apart from a slot that has no tag.
    const int index = meta.indexOfMethod(signature);
    return index < 0 ? QByteArray("<missing>") : QByteArray(meta.method(index).tag());
}

} // namespace

class TestPortalCore : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void createsObjectsByClassName_data();
    void createsObjectsByClassName();
    void callsNamedSlotsWithTypedArguments();
    void lostConnectionLeavesProxyInert();
    void portalDestroyedBeforeProxy();
    void farExceptionRethrownAsException();
    void farSignalsReachTheProxy();
    void deliveryRulesForMarshalledEmissions();
    void slotTags();
    void asyncFlagReachesThePortal();
    void cachedAnswers();
    void standingProxyCalls();
    void reverseConnectSignal();
    void registeredValueTypes_data();
    void registeredValueTypes();
    void launchValueStreamForms();
    void launchConfig();
    void processWidePortalSwitching();
    void standingProxiesCreatedOnce();
    void fileHelpers();
    void fileHelperConversions();
    void fileHelpersWithoutStandingProxies();
    void toolSupport_data();
    void toolSupport();
    void parentPortal();
};

// Runs before each data row too, so a row cannot see what an earlier one recorded.
void TestPortalCore::init()
{
    CountedError::alive = 0;
    // By default the far host is neither Mac nor Windows and supports profiling. A test that wants
    // another host must set it before the first getSystemInfo call, because the proxy keeps the
    // answer.
    FakeUtilsImpl::systemInfo = makeSystemInfo(false, false, true, QStringLiteral("far"));
    FakeUtilsImpl::printed.clear();
    FakeUtilsImpl::renames.clear();
    FakeSessionLaunchImpl::listCalls.clear();
}

// Passing false drops the remote portal without deleting it, so this cannot free a portal that a
// test still owns.
void TestPortalCore::cleanup()
{
    // Leave no remote portal or local-files choice behind for the next test.
    Portal::setRemotePortal(nullptr, false);
    Portal::setUseLocalPortal(false);
}

// The ids follow the order of the checks in TestPortal::createObject: a lost connection gives -1,
// then an unknown class -2, then a lack of free ids -3. The first object of a new portal gets 0.
void TestPortalCore::createsObjectsByClassName_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<bool>("lost");
    QTest::addColumn<bool>("noFreeIds");
    QTest::addColumn<int>("expectedId");
    QTest::addColumn<QString>("warning");

    QTest::newRow("known class") << "test::CounterImpl" << false << false << 0 << QString();
    QTest::newRow("unknown class") << "test::MissingImpl" << false << false << -2
                                   << "test::MissingImpl given object ID -2";
    QTest::newRow("no free id") << "test::CounterImpl" << false << true << -3
                                << "test::CounterImpl given object ID -3";
    // The one failure that is expected to pass without a warning.
    QTest::newRow("connection lost") << "test::CounterImpl" << true << false << -1 << QString();
}

void TestPortalCore::createsObjectsByClassName()
{
    QFETCH(QString, className);
    QFETCH(bool, lost);
    QFETCH(bool, noFreeIds);
    QFETCH(int, expectedId);
    QFETCH(QString, warning);

    auto portal = makePortal();
    if (lost)
        portal->loseConnection();
    portal->setNoFreeIds(noFreeIds);
    // Has to come before the proxy is constructed, since that is when the warning appears. Qt Test
    // also fails the row if an announced message never arrives.
    if (!warning.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, warning.toLatin1().constData());

    {
        // The character data lives only until the end of this statement, so the proxy must not
        // keep the pointer. The enclosing block ends the proxy's life before the record of
        // destroyed ids is compared.
        Counter counter(portal.get(), className.toLatin1().constData());
        QCOMPARE(counter.objectId(), expectedId);
        if (expectedId >= 0) {
            QVERIFY(portal->object<CounterImpl>(expectedId));
            QCOMPARE(portal->proxy(expectedId), &counter);
        }
        // With -1 the proxy refuses by itself, so the portal's record stays empty. Lower ids are
        // not filtered out.
        if (expectedId == -1) {
            QVERIFY(!counter.add(1, 2).isValid());
            QVERIFY(!counter.ping(QStringLiteral("x")));
            QVERIFY(portal->calls.isEmpty());
        } else if (expectedId < -1) {
            // The portal is still asked and finds no such object.
            QVERIFY(!counter.add(1, 2).isValid());
            // The call is on record although it failed, because invoke notes the slot name before
            // it looks for the object.
            QCOMPARE(portal->calls, QStringList{QStringLiteral("add")});
        }
    }
    // Every proxy with an id other than -1 asks for its object's destruction.
    QCOMPARE(portal->destroyed, expectedId == -1 ? QList<int>() : QList<int>{expectedId});
    // Both entries under the id must be gone: the proxy's registration and the far object itself.
    if (expectedId >= 0) {
        QVERIFY(!portal->proxy(expectedId));
        QVERIFY(!portal->object<CounterImpl>(expectedId));
    }
}

void TestPortalCore::callsNamedSlotsWithTypedArguments()
{
    auto portal = makePortal();
    Counter counter(portal.get());

    const Maybe<int> sum = counter.add(40, 2);
    QVERIFY(sum.isValid());
    QCOMPARE(sum.value(), 42);

    // An empty answer is still a valid one.
    const Maybe<QString> text = counter.emptyText();
    QVERIFY(text.isValid());
    QVERIFY(text.value().isEmpty());
    const Maybe<QStringList> list = counter.emptyList();
    QVERIFY(list.isValid());
    QVERIFY(list.value().isEmpty());

    // A slot the far object lacks: the call is not carried out.
    TestSupport::expectConnectionWarning(QRegularExpression("No such method"));
    // The far object is found, but Qt finds no slot of that name and invokeMethod returns false,
    // which reaches the caller as an answer without a value.
    const Maybe<QString> missing = counter.missing();
    QVERIFY(!missing.isValid());
    QCOMPARE(missing.valueOr(QStringLiteral("fallback")), QStringLiteral("fallback"));

    QVERIFY(counter.ping(QStringLiteral("hello")));
    // Looks at the far object directly, since ping has no result that could show whether the text
    // arrived.
    QCOMPARE(portal->object<CounterImpl>(counter.objectId())->pings, QStringList{QStringLiteral("hello")});
}

// Unlike the row with -1 above, this proxy got a valid id before the connection went, so the id
// alone does not tell whether a call can succeed.
void TestPortalCore::lostConnectionLeavesProxyInert()
{
    auto portal = makePortal();
    Counter counter(portal.get());
    portal->loseConnection();
    QVERIFY(!counter.add(1, 1).isValid());
    QVERIFY(!counter.ping(QStringLiteral("x")));
}

void TestPortalCore::portalDestroyedBeforeProxy()
{
    auto portal = makePortal();
    auto counter = std::make_unique<Counter>(portal.get());
    QVERIFY(counter->objectId() >= 0);
    QVERIFY(counter->portal());
    portal.reset();
    // The proxy notices the portal's end by itself: portal() turns null and does not dangle. The
    // calls below depend on that.
    QVERIFY(!counter->portal());
    QVERIFY(!counter->add(1, 1).isValid());
    QVERIFY(!counter->ping(QStringLiteral("x")));
    // Goes round the typed helpers, so invoke itself has to cope with the missing portal too.
    QVERIFY(!counter->invoke(QStringLiteral("ping"), true));
    counter.reset(); // sends nothing and does not crash
}

void TestPortalCore::farExceptionRethrownAsException()
{
    auto portal = makePortal();
    Counter counter(portal.get());
    // Declared outside the try block so that the checks can run after the handler has ended.
    Exception *caught = nullptr;
    try {
        counter.fail(QStringLiteral("target exited"));
    } catch (Exception *error) {
        caught = error;
    } catch (ExceptionBase *) {
        QFAIL("the far exception must arrive as an Exception");
    }
    QVERIFY(caught);
    // The catcher owns the exception. Taking ownership at once frees it even if a comparison below
    // fails and returns early.
    std::unique_ptr<Exception> owned(caught);
    // The numeric code 5016 of the far error arrives as the text of a code path.
    QCOMPARE(caught->codePath(), QStringLiteral("5016"));
    QCOMPARE(caught->messages(), QStringList{QStringLiteral("target exited")});
    QCOMPARE(CountedError::alive, 0); // the far object was freed

    // The proxy still works afterwards.
    QCOMPARE(counter.add(2, 3).value(), 5);
}

// Both proxies have the same class, so only the id can tell them apart. An emission carries the id
// of the far object it came from, and just the proxy registered under that id may emit.
void TestPortalCore::farSignalsReachTheProxy()
{
    auto portal = makePortal();
    Counter first(portal.get());
    Counter second(portal.get());
    QSignalSpy firstProgress(&first, &Counter::progress);
    QSignalSpy secondProgress(&second, &Counter::progress);
    QSignalSpy secondHit(&second, &Counter::hit);

    // Call, emission and delivery all run directly in this thread, so the signal has arrived when
    // fire returns and no event loop is needed.
    QVERIFY(second.fire(3, 10));
    QVERIFY(second.fireHit(QStringLiteral("main.c"), 42, QStringLiteral("breakpoint")));

    QCOMPARE(firstProgress.count(), 0);
    QCOMPARE(secondProgress.count(), 1);
    QCOMPARE(secondProgress.at(0), (QVariantList{3, 10}));
    QCOMPARE(secondHit.count(), 1);
    QCOMPARE(secondHit.at(0), (QVariantList{QStringLiteral("main.c"), 42, QStringLiteral("breakpoint")}));
}

// Hands self-made emissions straight to deliverObjectSignal, so that ids, signatures and bytes can
// be given which a real far object would not produce.
void TestPortalCore::deliveryRulesForMarshalledEmissions()
{
    auto portal = makePortal();
    Counter first(portal.get());
    Counter second(portal.get());
    QSignalSpy firstProgress(&first, &Counter::progress);
    QSignalSpy secondProgress(&second, &Counter::progress);

    // An id registered twice goes to the proxy registered last.
    portal->registerProxy(&second, first.objectId());
    // The emission carries the id of first, yet second gets it: delivery goes by the portal's
    // table and not by the id a proxy holds.
    portal->deliverObjectSignal(marshalEmission(first.objectId(), QStringLiteral("progress(int,int)"), {1, 2}));
    QCOMPARE(firstProgress.count(), 0);
    QCOMPARE(secondProgress.count(), 1);
    // Puts first back in the table; otherwise its spy would stay at 0 below whether or not the
    // emissions were ignored.
    portal->registerProxy(&first, first.objectId());

    // A signature differing only in spacing is ignored; so is an unknown id.
    portal->deliverObjectSignal(marshalEmission(first.objectId(), QStringLiteral("progress(int, int)"), {1, 2}));
    portal->deliverObjectSignal(marshalEmission(99, QStringLiteral("progress(int,int)"), {1, 2}));
    QCOMPARE(firstProgress.count(), 0);

    // Bytes that do not read are ignored.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("does not read"));
    // Two bytes are fewer than the 32-bit id at the front needs, so reading fails at the first
    // field.
    portal->deliverObjectSignal(QByteArray("\x00\x00", 2));
    // The 1 is the delivery to second from the first step; nothing has been added since.
    QCOMPARE(firstProgress.count() + secondProgress.count(), 1);

    // After unregistering, nothing arrives.
    portal->unregisterProxy(first.objectId());
    portal->deliverObjectSignal(marshalEmission(first.objectId(), QStringLiteral("progress(int,int)"), {1, 2}));
    QCOMPARE(firstProgress.count(), 0);
}

// The tags are words before a slot's return type, which moc stores as text. Comparing them here
// catches a tag lost from the header, which would still compile.
void TestPortalCore::slotTags()
{
    const QMetaObject &utils = PortalUtils::staticMetaObject;
    QCOMPARE(tagOf(utils, "printToStdErr(QString)"), QByteArray("ASYNC"));
    QCOMPARE(tagOf(utils, "printToStdOut(QString)"), QByteArray("ASYNC"));
    QCOMPARE(tagOf(utils, "getSystemInfo()"), QByteArray("CACHED"));
    QCOMPARE(tagOf(utils, "homeDir()"), QByteArray("CACHED"));
    QCOMPARE(tagOf(utils, "configDir()"), QByteArray("CACHED"));
    QCOMPARE(tagOf(utils, "getHostAddress()"), QByteArray("CACHED"));
    // Empty means that the slot exists and has no tag; a slot that is not there would give
    // <missing>.
    QCOMPARE(tagOf(utils, "workingDirectory()"), QByteArray());
    QCOMPARE(tagOf(SessionLaunch::staticMetaObject, "printMpiList()"), QByteArray());

    // Overloads: the one with fewer arguments first.
    QVERIFY(utils.indexOfMethod("createTempFile()") < utils.indexOfMethod("createTempFile(QString)"));
    // Method indexes follow the order of declaration, so swapping the two overloads in the header
    // makes this fail.
    QVERIFY(utils.indexOfMethod("findArch(QString)") < utils.indexOfMethod("findArch(QString,QString)"));
    const QMetaObject &launch = SessionLaunch::staticMetaObject;
    QVERIFY(launch.indexOfMethod("getMPIVersionList()") < launch.indexOfMethod("getMPIVersionList(bool)"));
}

void TestPortalCore::asyncFlagReachesThePortal()
{
    auto portal = makePortal();
    // Creating the standing proxies goes through createObject and not through invoke, so
    // asyncFlags is still empty after this.
    portal->callInitObjects();
    PortalUtils *utils = portal->portalUtils();
    QVERIFY(utils->printToStdErr(QStringLiteral("to stderr")));
    QVERIFY(portal->sessionLaunch()->setReverseConnectEnabled(true));
    // One flag for each of the two calls, in order. Calls with a result go through the other
    // invoke, which records no flag.
    QCOMPARE(portal->asyncFlags, (QList<bool>{true, false}));
    QCOMPARE(FakeUtilsImpl::printed, QStringList{QStringLiteral("to stderr")});
    portal->deleteObjects();

    // A proxy whose portal is gone answers false without any call.
    auto other = makePortal();
    // Made directly and not as a standing proxy, so the test owns it and can keep it longer than
    // its portal.
    auto kept = std::make_unique<PortalUtils>(other.get());
    other.reset();
    QVERIFY(!kept->portal());
    QVERIFY(!kept->printToStdErr(QStringLiteral("lost")));
    // Slots with a result must cope with the missing portal as well, here one whose answer would
    // be cached.
    QVERIFY(!kept->getSystemInfo().isValid());
}

// The portal's record tells a cached answer from a fresh one: the count for a slot rises only when
// the proxy really asks.
void TestPortalCore::cachedAnswers()
{
    auto portal = makePortal();
    portal->callInitObjects();
    PortalUtils *utils = portal->portalUtils();

    // A failed first call leaves the cache empty; the next call asks again.
    portal->failingSlots << QStringLiteral("getSystemInfo");
    QVERIFY(!utils->getSystemInfo().isValid());
    portal->failingSlots.clear();
    const Maybe<SystemInfo> info = utils->getSystemInfo();
    QVERIFY(info.isValid());
    QCOMPARE(info.value().hostName(), QStringLiteral("far"));
    // One failed and one successful call. The failed one counts because invoke records the name
    // before it refuses.
    QCOMPARE(portal->calls.count(QStringLiteral("getSystemInfo")), 2);

    // Once valid, the answer is kept even when the far side would fail.
    portal->failingSlots << QStringLiteral("getSystemInfo") << QStringLiteral("homeDir");
    QVERIFY(utils->getSystemInfo().isValid());
    // Still 2, so the third request was answered without reaching the portal.
    QCOMPARE(portal->calls.count(QStringLiteral("getSystemInfo")), 2);
    QVERIFY(!utils->homeDir().isValid());
    portal->failingSlots.clear();
    QCOMPARE(utils->homeDir().value(), QStringLiteral("/home/far"));
    QCOMPARE(utils->homeDir().value(), QStringLiteral("/home/far"));
    // Three requests but two calls: the first failed, the second filled the cache and the third
    // was served from it.
    QCOMPARE(portal->calls.count(QStringLiteral("homeDir")), 2);
    QCOMPARE(utils->configDir().value(), QStringLiteral("/home/far/.corveth"));
    QCOMPARE(utils->configDir().value(), QStringLiteral("/home/far/.corveth"));
    QCOMPARE(portal->calls.count(QStringLiteral("configDir")), 1);

    // An uncached slot asks every time.
    utils->getEnvironmentVariables({QStringLiteral("A")});
    utils->getEnvironmentVariables({QStringLiteral("A")});
    QCOMPARE(portal->calls.count(QStringLiteral("getEnvironmentVariables")), 2);
    portal->deleteObjects();
}

void TestPortalCore::standingProxyCalls()
{
    auto portal = makePortal();
    portal->callInitObjects();
    SessionLaunch *launch = portal->sessionLaunch();

    // Both overloads call the far slot of that name, with no argument and
    // with one bool.
    QCOMPARE(launch->getMPIVersionList().value(), QStringList{QStringLiteral("openmpi")});
    QCOMPARE(launch->getMPIVersionList(true).value(), QStringList{QStringLiteral("Open MPI")});
    // The mark none shows that the version without an argument was reached, and not the bool
    // version with false.
    QCOMPARE(FakeSessionLaunchImpl::listCalls, (QStringList{QStringLiteral("none"), QStringLiteral("true")}));

    // The far slot changes the caller's list when the portal passes it by
    // address.
    QStringList names{QStringLiteral("mpich")};
    const Maybe<QString> formatted = launch->getFormattedMpiList(names, QStringLiteral("MPI: "));
    // The text already holds the added name, because the far slot extends the list before it joins
    // it.
    QCOMPARE(formatted.value(), QStringLiteral("MPI: mpich,added"));
    QCOMPARE(names, (QStringList{QStringLiteral("mpich"), QStringLiteral("added")}));

    const Maybe<BoolQStringQPair> pair = launch->checkAttachNodeList(QStringLiteral("nodes.txt"));
    QVERIFY(pair.isValid());
    QCOMPARE(pair.value(), BoolQStringQPair(false, QStringLiteral("cannot read nodes.txt")));

    // A slot the far side does not offer gives an invalid answer.
    TestSupport::expectConnectionWarning(QRegularExpression("No such method"));
    // Checks validity and not the value: a far side that answered false would still give a valid
    // result.
    QVERIFY(!launch->isCrayWorkloadManagerSlurm().isValid());

    PortalUtils *utils = portal->portalUtils();
    const Maybe<StringMap> env = utils->getEnvironmentVariables({QStringLiteral("HOME"), QStringLiteral("PATH")});
    // The fake answers with the variable's name in lower case, so the value also shows that the
    // right name was sent.
    QCOMPARE(env.value().value(QStringLiteral("PATH")), QStringLiteral("path"));

    // A second Debuggers proxy beside the standing one, with a far object of its own. As a local
    // declared after the portal it is destroyed before it, so its release still finds the portal.
    Debuggers standing(portal.get());
    QCOMPARE(standing.getFriendlyNames().value(), QStringList{QStringLiteral("GDB")});
    QCOMPARE(standing.userAvailabilityView().value(), (QList<bool>{true, false}));
    // Whatever the far slot answers for an unknown name is a valid answer.
    const Maybe<int> index = standing.userDebuggerIndex(QStringLiteral("lldb"));
    QVERIFY(index.isValid());
    QCOMPARE(index.value(), -1);
    portal->deleteObjects();
}

void TestPortalCore::reverseConnectSignal()
{
    auto portal = makePortal();
    portal->callInitObjects();
    SessionLaunch *launch = portal->sessionLaunch();
    // The spy has to know the type of the signal's argument, which is registered when the first
    // portal is made, so it comes after makePortal.
    QSignalSpy spy(launch, &SessionLaunch::reverseConnectionsAvailable);

    ReverseConnectRequest request;
    request.setCommandLine(QStringLiteral("mpirun -n 4 ./a.out"));
    RemoteParams::PreTcp connection;
    connection.arguments = QStringList{QStringLiteral("node1")};
    connection.portRange = QStringLiteral("4201-4240");
    connection.requestFile = QStringLiteral("/tmp/x.request");
    request.setConnection(connection);
    // Starts at the far object and not at the proxy. The forwarder writes the list into a byte
    // array and the portal reads it back, so the comparison below also covers the stream operators
    // of the request and its connection.
    portal->object<FakeSessionLaunchImpl>(launch->objectId())->announce({request});

    QCOMPARE(spy.count(), 1);
    const auto list = qvariant_cast<ReverseConnectRequestList>(spy.at(0).at(0));
    QCOMPARE(list, ReverseConnectRequestList{request});
    portal->deleteObjects();
}

void TestPortalCore::registeredValueTypes_data()
{
    QTest::addColumn<QByteArray>("name");
    // Types are looked up by this exact text, so an alias such as StringMap has to be registered
    // under its own name.
    const char *names[] = {"AttachList", "BoolQStringQPair", "ExceptionBase", "ExpressLaunchDetectionResult",
                           "FileOperation", "FileSystemError", "HostInfoMap", "LaunchConfig", "LaunchParams", "MPIVersionInfo",
                           "PmuProbeResult", "RemoteDirectoryInfo", "ReverseConnectRequest", "ReverseConnectRequestList",
                           "ShutdownStep::Enum", "StringMap", "SystemInfo", "SystemInfo::TargetArchitecture",
                           "MetricDefinitions",
                           "QSet<QString>", "QList<int>", "QList<bool>"};
    for (const char *name : names)
        QTest::newRow(name) << QByteArray(name);
}

void TestPortalCore::registeredValueTypes()
{
    QFETCH(QByteArray, name);
    TestPortal portal; // the first portal registers the types
    const int id = QMetaType::type(name.constData());
    QVERIFY2(id != QMetaType::UnknownType, name.constData());

    // Each one travels in a QVariant through a data stream.
    QVariant value(id, nullptr);
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        // A custom type is written with its name in front and can be read back only if stream
        // operators were registered for it, so this needs more than a known id.
        out << value;
        QCOMPARE(out.status(), QDataStream::Ok);
    }
    QDataStream in(bytes);
    QVariant back;
    in >> back;
    QCOMPARE(in.status(), QDataStream::Ok);
    // The name in the stream must lead back to the same id. The content is a default value and is
    // not compared.
    QCOMPARE(back.userType(), id);
}

// For the two small types the bytes themselves are checked, so a change of width or order shows
// even if writing and reading still agree with each other.
void TestPortalCore::launchValueStreamForms()
{
    // ShutdownStep::Enum: sign-extended to 64 bits, low 32 bits read back.
    {
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << ShutdownStep::RunKillerWithTimeout;
        // The enumerator has the value 11, hence 0b in the last of eight bytes: QDataStream writes
        // the highest byte first unless told otherwise.
        QCOMPARE(bytes, QByteArray::fromHex("000000000000000b"));
        // The upper half is all ones and the lower half is 4. Only the lower half may count, so
        // the step read is the one with value 4.
        QDataStream in(QByteArray::fromHex("ffffffff00000004"));
        // Starts from another step than the expected one, so a read that changed nothing would be
        // noticed.
        ShutdownStep::Enum step = ShutdownStep::DisconnectTreeServer;
        in >> step;
        QCOMPARE(step, ShutdownStep::CleanSessionDirectories);
    }
    // ExpressLaunchDetectionResult: 32-bit status, then the message.
    {
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << ExpressLaunchDetectionResult(2, QString());
        // Looks at the first four bytes only; how the message is written after them is left open.
        QCOMPARE(bytes.left(4), QByteArray::fromHex("00000002"));
    }
    // Requests and launch parameters come back whole; a truncated stream
    // leaves the target alone.
    {
        ReverseConnectRequest request;
        request.setStatus(ReverseConnectRequest::VersionMismatch);
        request.setCommandLine(QStringLiteral("1.2-2"));
        request.setTool(QStringLiteral("kyr"));
        RemoteParams::PreTcp connection;
        connection.arguments = QStringList{QStringLiteral("node7"), QStringLiteral("extra")};
        connection.requestFile = QStringLiteral("/r/a.request");
        connection.portRange = QStringLiteral("4201-4210");
        request.setConnection(connection);
        LaunchParams params;
        params.processCount = 8;
        params.nodeCount = 2;
        params.workingDirectory = QStringLiteral("/work");
        params.environment = QStringList{QStringLiteral("A=1")};

        QByteArray bytes;
        {
            QDataStream out(&bytes, QIODevice::WriteOnly);
            // Both values share one stream, so a request that read too many or too few bytes would
            // also spoil the parameters after it.
            out << request << params;
        }
        QDataStream in(bytes);
        ReverseConnectRequest requestBack;
        LaunchParams paramsBack;
        in >> requestBack >> paramsBack;
        QCOMPARE(requestBack, request);
        QCOMPARE(paramsBack, params);

        QDataStream truncated(bytes.left(bytes.size() / 3));
        ReverseConnectRequest untouched;
        // The data ends before the request is complete. The operator must not leave the target
        // half filled, so fields cannot simply be read straight into it.
        truncated >> untouched;
        QCOMPARE(untouched, ReverseConnectRequest());
    }
}

void TestPortalCore::launchConfig()
{
    // Serves twice: for the check of the default values and as the first configuration sent
    // through the stream below.
    const LaunchConfig defaults;
    QCOMPARE(defaults.mpiName(), QStringLiteral("auto"));
    QCOMPARE(defaults.sharedDirectory(), QStringLiteral("~"));
    QVERIFY(defaults.specifyNumProcs() && defaults.useSessionCookies() && defaults.copyFiles());

    LaunchConfig config;
    config.setApplication(QStringLiteral("./a.out"));
    config.setMpiName(QStringLiteral("openmpi"));
    config.setNodeMap(HostInfoMap{{QStringLiteral("n1"), true}, {QStringLiteral("n2"), false}});
    config.setQueueTemplateVariables(StringMap{{QStringLiteral("WALL"), QStringLiteral("1:00")}});
    config.setAttachModeEnabled(true);
    config.setAttachList(AttachList{ProcTableEntry(42, 1, QStringLiteral("a.out"), QStringLiteral("/bin/a.out"),
                                                   QStringLiteral("n1"), QStringLiteral("n1:4000"), 0)});
    config.setDelayedPreloads({QStringLiteral("libdelay.so")});
    config.setPreloadLibraries({QStringLiteral("libpre.so")});
    config.setOfflineFrames(3);

    // Streamed and read back whole, defaults included.
    for (const LaunchConfig &original : {defaults, config}) {
        QByteArray bytes;
        {
            QDataStream out(&bytes, QIODevice::WriteOnly);
            out << original;
        }
        QDataStream in(bytes);
        LaunchConfig back;
        // With defaults as the original, a reader that passed over default values would leave
        // stale standing here.
        back.setMpiName(QStringLiteral("stale"));
        in >> back;
        QCOMPARE(in.status(), QDataStream::Ok);
        QVERIFY(back == original);
        // Bytes left over would mean that the writer has a field the reader does not take.
        QVERIFY(in.atEnd());
    }

    // Assignment takes the launch-time state, not the persistent settings.
    LaunchConfig target;
    // A separate statement is needed, because initialising target from config would call the copy
    // constructor and not the assignment being tested.
    target = config;
    // config has openmpi here, so auto shows that the setting stayed behind, while the attach mode
    // and the list below came across.
    QCOMPARE(target.mpiName(), QStringLiteral("auto"));
    QVERIFY(target.application().isEmpty());
    QVERIFY(target.attachModeEnabled());
    QCOMPARE(target.attachList().size(), 1);

    // Reset keeps the delayed preloads only.
    config.reset();
    QCOMPARE(config.mpiName(), QStringLiteral("auto"));
    // Both lists had an entry before the reset, so these checks do not pass by chance.
    QVERIFY(config.attachList().isEmpty() && config.preloadLibraries().isEmpty());
    QCOMPARE(config.delayedPreloads(), QStringList{QStringLiteral("libdelay.so")});

    // Carried by address to the far slot.
    auto portal = makePortal();
    portal->callInitObjects();
    config.setApplication(QStringLiteral("./b.out"));
    QVERIFY(portal->sessionLaunch()->getMPIVersionInfo(QStringLiteral("mpich"), config).isValid());
    // The far slot joins its first argument and the application, so this text shows that the
    // configuration arrived with the value set just before the call.
    QCOMPARE(FakeSessionLaunchImpl::seenApplication, QStringLiteral("mpich:./b.out"));
    portal->deleteObjects();
}

// One long sequence on the static state of Portal. The steps start from what the one before left
// installed, so they cannot be reordered or run singly.
void TestPortalCore::processWidePortalSwitching()
{
    auto local = makePortal(QStringLiteral("localhost"));
    // Installed at most once.
    if (!Portal::setLocalPortal(local.get()))
        QSKIP("another local portal is installed");
    // Even the portal that is already installed is refused the second time.
    QVERIFY(!Portal::setLocalPortal(local.get()));

    // instance() gives the local portal its standing proxies.
    QCOMPARE(Portal::instance(), local.get());
    QVERIFY(local->objectsInitialised());
    QVERIFY(local->sessionLaunch() && local->portalUtils() && Portal::debuggers());
    QCOMPARE(Portal::activePortal(), local.get());
    QVERIFY(!Portal::isRemoteActive());

    // Installing a remote portal switches instance() and activePortal().
    TestPortal *remote = makePortal(QStringLiteral("cluster")).release();
    // A QPointer turns null when its object is deleted, which lets the test check deletion without
    // touching a dangling pointer. The portal was released from its unique_ptr because
    // setRemotePortal may delete it.
    QPointer<Portal> remoteGuard(remote);
    remote->callInitObjects();
    Portal::setRemotePortal(remote, true);
    QCOMPARE(Portal::instance(), remote);
    QCOMPARE(Portal::activePortal(), remote);
    QVERIFY(Portal::isRemoteActive());
    QCOMPARE(Portal::instance()->hostName(), QStringLiteral("cluster"));

    // Local files: instance() stays remote, activePortal() is local.
    Portal::setUseLocalPortal(true);
    QCOMPARE(Portal::instance(), remote);
    QCOMPARE(Portal::activePortal(), local.get());
    QVERIFY(!Portal::isRemoteActive());
    Portal::setUseLocalPortal(false);

    // A tunnelled portal replaces it without deleting it.
    TestPortal *tunnel = makePortal(QStringLiteral("compute")).release();
    QPointer<Portal> tunnelGuard(tunnel);
    tunnel->setTunnelParent(remote);
    // false keeps the previous remote portal alive, which is necessary here because it is the
    // tunnel's parent.
    Portal::setRemotePortal(tunnel, false);
    QCOMPARE(Portal::instance(), tunnel);
    QVERIFY(remoteGuard);
    QVERIFY(remote->objectsInitialised());
    QCOMPARE(tunnel->parentPortal(), remote);

    // Installing the same portal again keeps it.
    Portal::setRemotePortal(tunnel, true);
    // true asks for the old portal's deletion, but old and new are the same object here, so
    // deleting it would leave a dead portal installed.
    QVERIFY(tunnelGuard);

    // Going back deletes the current remote portal after its standing
    // proxies; the tunnel parent is the caller's to delete.
    Portal::setRemotePortal(nullptr, true);
    QVERIFY(!tunnelGuard);
    QCOMPARE(Portal::instance(), local.get());
    QVERIFY(remoteGuard);
    // Taken just before, so the difference counts only what deleteObjects releases: one id for
    // each of the three standing proxies.
    const int destroyedBefore = remote->destroyed.size();
    remote->deleteObjects();
    QCOMPARE(remote->destroyed.size(), destroyedBefore + 3);
    // Never deleted by the switches above, so it still belongs to the test.
    delete remote;

    // With no remote portal, resetting only clears and chooses local files.
    Portal::setRemotePortal(nullptr, true);
    TestPortal *another = makePortal(QStringLiteral("other")).release();
    QPointer<Portal> anotherGuard(another);
    another->callInitObjects();
    Portal::setRemotePortal(another, true);
    // Deletes the remote portal, returns the local one and also turns local files on, which is why
    // that choice is switched off again at the end of this step.
    QCOMPARE(Portal::resetToLocalPortal(true), local.get());
    QVERIFY(!anotherGuard);
    QCOMPARE(Portal::instance(), local.get());
    QCOMPARE(Portal::activePortal(), local.get());
    QVERIFY(!Portal::isRemoteActive());
    Portal::setUseLocalPortal(false);

    // The local portal is uninstalled when it goes, so a new one can come.
    local->deleteObjects();
    // The standing proxies went first, so they could still hand their ids to destroyObject.
    // Destroying the portal then makes room for another local one.
    local.reset();
    auto replacement = makePortal();
    QVERIFY(Portal::setLocalPortal(replacement.get()));
    QCOMPARE(Portal::instance(), replacement.get());
    replacement->deleteObjects();
    replacement.reset();
}

void TestPortalCore::standingProxiesCreatedOnce()
{
    auto portal = makePortal();
    portal->deleteObjects(); // nothing to delete
    // No proxies had been created, so no id may have been handed back.
    QVERIFY(portal->destroyed.isEmpty());
    portal->callInitObjects();
    SessionLaunch *first = portal->sessionLaunch();
    portal->callInitObjects();
    // Two set-ups but three objects: the second call found the proxies in place and kept them.
    QCOMPARE(portal->created, 3);
    QCOMPARE(portal->sessionLaunch(), first);
    // Created in the order SessionLaunch, PortalUtils, Debuggers.
    QCOMPARE(portal->sessionLaunch()->objectId(), 0);
    QCOMPARE(portal->portalUtils()->objectId(), 1);
    portal->deleteObjects();
    // Deletion follows the order of creation and does not reverse it. The 2 also confirms the id
    // of the Debuggers proxy.
    QCOMPARE(portal->destroyed, (QList<int>{0, 1, 2}));
    QVERIFY(!portal->sessionLaunch() && !portal->portalUtils() && !portal->objectsInitialised());
}

// The helpers return a number, 0 for success, and put data and error text into the caller's
// variables. Old content is set first at several places to show whether a helper overwrites it.
void TestPortalCore::fileHelpers()
{
    auto portal = makePortal();
    portal->callInitObjects();

    QString buffer = QStringLiteral("old");
    QString error;
    QCOMPARE(portal->readTextFile(QStringLiteral("/missing"), buffer, &error), int(FileSystemError::NotFound));
    // A failed read empties the buffer, so a caller cannot mistake old content for the file's.
    QVERIFY(buffer.isEmpty());
    QCOMPARE(error, QStringLiteral("No such file"));

    QCOMPARE(portal->readTextFile(QStringLiteral("/etc/motd"), buffer, &error), 0);
    QCOMPARE(buffer, QStringLiteral("text of /etc/motd"));
    QByteArray bytes;
    QCOMPARE(portal->readBinaryFile(QStringLiteral("/bin/x"), bytes), 0);
    // The data begins with a zero byte, so it has to be carried by length and not as a C string.
    QCOMPARE(bytes, QByteArray("\x00\x01", 2));

    // The side cannot be reached: NoResult, and the error text says so.
    const QString unanswered = QStringLiteral("testhost gave no answer to the call.");
    // The slots exist but are not carried out, so no FileSystemError comes back. The code and the
    // text, which names the host, must then come from the helper itself.
    portal->failingSlots << QStringLiteral("readFile") << QStringLiteral("writeTextFile");
    error = QStringLiteral("untouched");
    QCOMPARE(portal->readTextFile(QStringLiteral("/etc/motd"), buffer, &error), int(FileSystemError::NoResult));
    QVERIFY(buffer.isEmpty());
    QCOMPARE(error, unanswered);
    error.clear();
    QCOMPARE(portal->writeTextFile(QStringLiteral("/x"), QStringLiteral("data"), &error),
             int(FileSystemError::NoResult));
    QCOMPARE(error, unanswered);
    portal->failingSlots.clear();
    QCOMPARE(portal->writeTextFile(QStringLiteral("/readonly"), QStringLiteral("data"), &error),
             int(FileSystemError::WriteFailed));
    QCOMPARE(error, QStringLiteral("Permission denied"));
    error = QStringLiteral("stale");
    QCOMPARE(portal->writeTextFile(QStringLiteral("/ok"), QStringLiteral("data"), &error), 0);
    // Success clears an error text left over from an earlier call.
    QVERIFY(error.isEmpty());

    QCOMPARE(portal->removeFile(QStringLiteral("/missing")), int(FileSystemError::NotFound));
    QCOMPARE(portal->removeFile(QStringLiteral("/present")), 0);
    // Without a third argument a rename does not overwrite.
    QCOMPARE(portal->renameFile(QStringLiteral("/a"), QStringLiteral("/b")), 0);
    QCOMPARE(portal->renameFile(QStringLiteral("/a"), QStringLiteral("/c"), true), 0);
    // The first entry ends in no although the call gave no third argument, which pins the default.
    QCOMPARE(FakeUtilsImpl::renames, (QStringList{QStringLiteral("/a>/b:no"), QStringLiteral("/a>/c:yes")}));
    // A slot the far side lacks counts as unreached.
    TestSupport::expectConnectionWarning(QRegularExpression("No such method"));
    QCOMPARE(portal->copyFile(QStringLiteral("/a"), QStringLiteral("/b")), int(FileSystemError::NoResult));

    QString tmp = QStringLiteral("old");
    QCOMPARE(portal->createTempFile(tmp, QStringLiteral("kyr")), 0);
    // The name arrives in the first argument and replaces what it held; the return value is only
    // the code.
    QCOMPARE(tmp, QStringLiteral("/tmp/kyr-1"));
    portal->deleteObjects();
}

void TestPortalCore::fileHelperConversions()
{
    auto portal = makePortal();
    portal->callInitObjects();
    QString text;
    // Data of another type is converted; what cannot be converted is empty.
    QCOMPARE(portal->readTextFile(QStringLiteral("/number"), text), 0);
    QCOMPARE(text, QStringLiteral("42"));
    text = QStringLiteral("old");
    // A list cannot become text, yet the code is 0. Success with an empty buffer therefore does
    // not prove that the data was empty.
    QCOMPARE(portal->readTextFile(QStringLiteral("/list"), text), 0);
    QVERIFY(text.isEmpty());
    portal->deleteObjects();
}

void TestPortalCore::fileHelpersWithoutStandingProxies()
{
    // A portal whose standing proxies do not exist yet answers as an
    // unreachable side.
    auto portal = makePortal();
    QString buffer = QStringLiteral("old");
    QString error = QStringLiteral("untouched");
    QCOMPARE(portal->readTextFile(QStringLiteral("/a"), buffer, &error), int(FileSystemError::NoResult));
    QVERIFY(buffer.isEmpty());
    QCOMPARE(error, QStringLiteral("testhost gave no answer to the call."));
    // This call has no place for an error text, so the code alone has to tell an unreachable side
    // from a failed removal.
    QCOMPARE(portal->removeFile(QStringLiteral("/a")), int(FileSystemError::NoResult));
    error.clear();
    QCOMPARE(portal->writeBinaryFile(QStringLiteral("/a"), QByteArray("x"), &error),
             int(FileSystemError::NoResult));
    QCOMPARE(error, QStringLiteral("testhost gave no answer to the call."));
    // Without system information a tool counts as unsupported, so an unreachable host never looks
    // capable.
    QVERIFY(!portal->isToolSupported(QStringLiteral("kyr")));
    // The helpers must notice the missing proxies before they try a call, so nothing is on record.
    QVERIFY(portal->calls.isEmpty());
}

// The rows show a chain of conditions: an unreachable, Mac or Windows host refuses even with
// profiling on, while a missing profiling flag stops orq and quillet but not kyr.
void TestPortalCore::toolSupport_data()
{
    QTest::addColumn<bool>("reachable");
    QTest::addColumn<bool>("mac");
    QTest::addColumn<bool>("windows");
    QTest::addColumn<bool>("profiling");
    QTest::addColumn<QString>("tool");
    QTest::addColumn<bool>("supported");

    QTest::newRow("unreachable orq") << false << false << false << true << "orq" << false;
    QTest::newRow("orq with profiling") << true << false << false << true << "orq" << true;
    QTest::newRow("orq without profiling") << true << false << false << false << "orq" << false;
    QTest::newRow("quillet without profiling") << true << false << false << false << "quillet" << false;
    QTest::newRow("other tool") << true << false << false << false << "kyr" << true;
    QTest::newRow("mac host") << true << true << false << true << "kyr" << false;
    QTest::newRow("windows host") << true << false << true << true << "orq" << false;
}

void TestPortalCore::toolSupport()
{
    QFETCH(bool, reachable);
    QFETCH(bool, mac);
    QFETCH(bool, windows);
    QFETCH(bool, profiling);
    QFETCH(QString, tool);
    QFETCH(bool, supported);

    // Replaces the host set by init. This works because the proxy, which would keep an earlier
    // answer, does not exist yet.
    FakeUtilsImpl::systemInfo = makeSystemInfo(mac, windows, profiling, QStringLiteral("far"));
    auto portal = makePortal();
    portal->callInitObjects();
    // An unreachable side is imitated by letting only getSystemInfo fail; the standing proxies
    // themselves were created normally.
    if (!reachable)
        portal->failingSlots << QStringLiteral("getSystemInfo");
    QCOMPARE(portal->isToolSupported(tool), supported);
    portal->deleteObjects();
}

void TestPortalCore::parentPortal()
{
    auto local = makePortal(QStringLiteral("localhost"));
    if (!Portal::setLocalPortal(local.get()))
        QSKIP("another local portal is installed");
    auto top = makePortal(QStringLiteral("login"));
    auto middle = makePortal(QStringLiteral("gateway"));
    auto bottom = makePortal(QStringLiteral("compute"));
    // top is given no parent, so its chain ends at the local portal. The portals are destroyed in
    // reverse order of declaration, bottom first and local last.
    middle->setTunnelParent(top.get());
    bottom->setTunnelParent(middle.get());
    // One step up only, and the local portal at the top.
    QCOMPARE(bottom->parentPortal(), middle.get());
    // The parent is the next portal up and not the far end of the chain, which is why bottom gave
    // middle above.
    QCOMPARE(top->parentPortal(), local.get());
    // No test code has set up the local portal here, so asking for it through parentPortal must
    // have created its standing proxies, as instance() does.
    QVERIFY(local->objectsInitialised());
    // TestPortal answers from its existingFiles list without a far object, so bottom needs no
    // standing proxies for this.
    QVERIFY(bottom->fileExists(QStringLiteral("/nope")) == false);
    bottom->existingFiles << QStringLiteral("/yes");
    QVERIFY(bottom->fileExists(QStringLiteral("/yes")));
    local->deleteObjects();
}

// The set-up statement is handed to the macro complete with its semicolon. The moc file follows at
// the end because the Q_OBJECT test class is defined in this source file.
CORVETH_TEST_SERVICES(TestPortalCore, registerPortalServices();)
CORVETH_TEST_GUILESS_MAIN(TestPortalCore)
#include "tst_portalcore.moc"
