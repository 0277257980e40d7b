// The local portal: service objects by class name, calls by slot name, far
// signals, exceptions at the caller, refused names and objects, host-level
// answers.

#include "common/tasks/taskservices.h"
#include "gui/guiservices.h"
#include "launch/values/reverseconnectrequest.h"
#include "portal/kyrprocess.h"
#include "portal/localportal.h"
#include "portal/portalobject.h"
#include "portal/portalservices.h"
#include "portal/portalutils.h"
#include "portal/sessionlaunch.h"
#include "portal/testobjectimpl.h"
#include "protocol/exceptionbase.h"
#include "remote/remoteservices.h"
#include "testmain.h"
#include "testsupport.h"

#include <QDataStream>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

struct Emission
{
    qint32 id = -1;
    QString signature;
    QVariantList arguments;
};

Emission readEmission(const QByteArray &bytes)
{
    Emission e;
    QDataStream in(bytes);
    in >> e.id >> e.signature >> e.arguments;
    return e;
}

// A local portal whose lookup table refuses every object.
class FullPortal : public LocalPortal
{
public:
    QPointer<ObjectLooker> offered;

protected:
    int registerObject(ObjectLooker *object) override
    {
        offered = object;
        return -1;
    }
};

// A local portal that hands marshalled signals to its proxies, as the front
// end's own does.
class DeliveringPortal : public LocalPortal
{
public:
    void objectEmit(const QByteArray &data) override
    {
        deliverObjectSignal(data);
        LocalPortal::objectEmit(data);
    }
};

class TestObjectProxy : public PortalObject
{
public:
    explicit TestObjectProxy(Portal *portal) : PortalObject(portal)
    {
        createFarObject("TestObjectImpl");
        if (objectId() >= 0 && !portal->proxy(objectId()))
            portal->registerProxy(this, objectId());
    }
    ~TestObjectProxy() override { releaseFarObject(); }
    void dispatchSignal(const QString &signature, const QVariantList &arguments) override
    {
        received << qMakePair(signature, arguments);
    }
    QList<QPair<QString, QVariantList>> received;
};

// A service whose slot raises the program's error.
class ThrowingService : public ObjectLooker
{
    Q_OBJECT

public slots:
    int fail(int code) { throw new ExceptionBase(code, QStringLiteral("far failure")); }
};

} // namespace

class TestLocalPortal : public QObject
{
    Q_OBJECT

private slots:
    void createsEveryServiceClass();
    void standingProxiesGoWithPortal();
    void refusedNames_data();
    void refusedNames();
    void refusedObjectIsDeleted();
    void invokeBySlotName();
    void invokeFailures();
    void signalsAreMarshalled();
    void signalsReachProxy();
    void exceptionsReachCaller();
    void hostAnswers();
    void testRemoteLaunch_data();
    void testRemoteLaunch();
};

void TestLocalPortal::createsEveryServiceClass()
{
    LocalPortal portal;
    const QStringList names = LocalPortal::serviceClassNames();
    QVERIFY(names.contains(QStringLiteral("TestObjectImpl")));
    QVERIFY(names.contains(QStringLiteral("version_control::GitImpl")));
    QVERIFY(names.contains(QStringLiteral("BackgroundTaskRunnerImpl")));
    QList<int> ids;
    for (const QString &name : names) {
        const int id = portal.createObject(name, nullptr);
        QVERIFY2(id >= 0, qPrintable(name));
        QObject *object = portal.getObjectLookup()->object(id);
        QVERIFY(object);
        QVERIFY(object->inherits("ObjectLooker"));
        QCOMPARE(object->parent(), nullptr);
        QCOMPARE(static_cast<ObjectLooker *>(object)->objectLookup(), portal.getObjectLookup());
        ids << id;
    }
    // The same class twice: two ids, two objects.
    const int a = portal.createObject(QStringLiteral("TestObjectImpl"), nullptr);
    const int b = portal.createObject(QStringLiteral("TestObjectImpl"), nullptr);
    QVERIFY(a != b);
    QVERIFY(portal.getObjectLookup()->object(a) != portal.getObjectLookup()->object(b));
    for (int id : ids)
        portal.destroyObject(id);
    QVERIFY(!portal.getObjectLookup()->object(ids.first()));
    portal.destroyObject(12345); // unknown: nothing happens
    QVERIFY(!LocalPortal::initialEnvironment().isEmpty());
}

void TestLocalPortal::refusedNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("unknown") << QStringLiteral("NoSuchServiceImpl");
    QTest::newRow("portal value type") << QStringLiteral("SystemInfo");
    QTest::newRow("error value type") << QStringLiteral("ExceptionBase");
    QTest::newRow("Qt class") << QStringLiteral("QObject");
    QTest::newRow("class of the program, not a service") << QStringLiteral("LocalPortal");
    QTest::newRow("empty") << QString();
    QTest::newRow("case differs") << QStringLiteral("testobjectimpl");
}

void TestLocalPortal::refusedNames()
{
    QFETCH(QString, name);
    LocalPortal portal;
    QCOMPARE(portal.createObject(name, nullptr), -2);
    // Nothing was entered: the next object gets id 0.
    QCOMPARE(portal.createObject(QStringLiteral("TestObjectImpl"), nullptr), 0);
}

void TestLocalPortal::refusedObjectIsDeleted()
{
    FullPortal portal;
    QCOMPARE(portal.createObject(QStringLiteral("TestObjectImpl"), nullptr), -3);
    QVERIFY(portal.offered.isNull());
}

void TestLocalPortal::invokeBySlotName()
{
    LocalPortal portal;
    const int id = portal.createObject(QStringLiteral("TestObjectImpl"), nullptr);
    QString text;
    QVERIFY(portal.invoke(id, QStringLiteral("getTestString"), Q_RETURN_ARG(QString, text)));
    QCOMPARE(text, QStringLiteral("The test string is this."));

    int n[10];
    for (int i = 0; i < 10; ++i)
        n[i] = i + 1;
    QVERIFY(portal.invoke(id, QStringLiteral("join"), Q_RETURN_ARG(QString, text), Q_ARG(int, n[0]),
                          Q_ARG(int, n[1]), Q_ARG(int, n[2]), Q_ARG(int, n[3]), Q_ARG(int, n[4]), Q_ARG(int, n[5]),
                          Q_ARG(int, n[6]), Q_ARG(int, n[7]), Q_ARG(int, n[8]), Q_ARG(int, n[9])));
    QCOMPARE(text, QStringLiteral("1 2 3 4 5 6 7 8 9 10"));

    QVERIFY(portal.invoke(id, QStringLiteral("joinStateful"), false, Q_ARG(int, n[9]), Q_ARG(int, n[8]),
                          Q_ARG(int, n[7]), Q_ARG(int, n[6]), Q_ARG(int, n[5]), Q_ARG(int, n[4]), Q_ARG(int, n[3]),
                          Q_ARG(int, n[2]), Q_ARG(int, n[1]), Q_ARG(int, n[0])));
    QVERIFY(portal.invoke(id, QStringLiteral("getLastJoinResult"), Q_RETURN_ARG(QString, text)));
    QCOMPARE(text, QStringLiteral("10 9 8 7 6 5 4 3 2 1"));
}

void TestLocalPortal::invokeFailures()
{
    LocalPortal portal;
    const int id = portal.createObject(QStringLiteral("TestObjectImpl"), nullptr);
    // Wrong return type: false, storage untouched.
    int wrong = 77;
    QVERIFY(!portal.invoke(id, QStringLiteral("getTestString"), Q_RETURN_ARG(int, wrong)));
    QCOMPARE(wrong, 77);
    // A slot the far object lacks, by name or by arguments, warns as a
    // call by name that finds nothing does.
    TestSupport::expectConnectionWarning("QMetaObject::invokeMethod: No such method TestObjectImpl::noSuchSlot()");
    QVERIFY(!portal.invoke(id, QStringLiteral("noSuchSlot"), false));
    const QString s = QStringLiteral("x");
    TestSupport::expectConnectionWarning(
        QRegularExpression(QStringLiteral("^QMetaObject::invokeMethod: No such method TestObjectImpl::getTestString\\(QString\\)")));
    QVERIFY(!portal.invoke(id, QStringLiteral("getTestString"), false, Q_ARG(QString, s)));
    portal.destroyObject(id);
    QString text = QStringLiteral("kept");
    QVERIFY(!portal.invoke(id, QStringLiteral("getTestString"), Q_RETURN_ARG(QString, text)));
    QCOMPARE(text, QStringLiteral("kept"));
}

void TestLocalPortal::signalsAreMarshalled()
{
    LocalPortal portal;
    QList<QByteArray> emitted;
    connect(&portal, &LocalPortal::objectEmitReady, this, [&](const QByteArray &b) { emitted << b; });
    portal.createObject(QStringLiteral("TestObjectImpl"), nullptr); // id 0, so ids differ from positions
    const int id = portal.createObject(QStringLiteral("TestObjectImpl"), nullptr);
    QVERIFY(portal.invoke(id, QStringLiteral("canIHaveStringPlease"), false));
    QCOMPARE(emitted.size(), 1);
    Emission e = readEmission(emitted.at(0));
    QCOMPARE(e.id, id);
    QCOMPARE(e.signature, QStringLiteral("haveMyString(QString)"));
    QCOMPARE(e.arguments, QVariantList{QStringLiteral("TestObjectImpl's string.")});

    auto *object = qobject_cast<TestObjectImpl *>(portal.getObjectLookup()->object(id));
    QVERIFY(object);
    emit object->testSignal3(QStringLiteral("s"), 1, 2, 3, 'c');
    QCOMPARE(emitted.size(), 2);
    e = readEmission(emitted.at(1));
    QCOMPARE(e.signature, QStringLiteral("testSignal3(QString,int,int,int,char)"));
    QCOMPARE(e.arguments.size(), 5);
    QCOMPARE(e.arguments.at(3).toInt(), 3);

    // A signal of a base class (QObject::destroyed) is not marshalled.
    portal.destroyObject(id);
    QCOMPARE(emitted.size(), 2);

    // A class that declares no signals gets no marshaller and is destroyed.
    const int git = portal.createObject(QStringLiteral("version_control::GitImpl"), nullptr);
    QVERIFY(git >= 0);
    portal.destroyObject(git);
    QCOMPARE(emitted.size(), 2);

    ClientMessage m(QStringLiteral("started()"));
    QSignalSpy classEmits(&portal, &LocalPortal::classEmitReady);
    portal.classEmit(m);
    QCOMPARE(classEmits.count(), 1);
}

void TestLocalPortal::signalsReachProxy()
{
    DeliveringPortal portal;
    TestObjectProxy proxy(&portal);
    QVERIFY(proxy.objectId() >= 0);
    QVERIFY(proxy.invoke(QStringLiteral("canIHaveStringPlease"), false));
    QCOMPARE(proxy.received.size(), 1);
    QCOMPARE(proxy.received.at(0).first, QStringLiteral("haveMyString(QString)"));
    QCOMPARE(proxy.received.at(0).second, QVariantList{QStringLiteral("TestObjectImpl's string.")});
}

void TestLocalPortal::exceptionsReachCaller()
{
    LocalPortal portal;
    try {
        portal.echo(QStringLiteral("exceptionally bad"));
        QFAIL("no exception");
    } catch (ExceptionBase *e) {
        QCOMPARE(e->codePath(), QStringLiteral("1"));
        QCOMPARE(e->messages(), QStringList{QStringLiteral("exceptionally bad")});
        delete e;
    }
    QCOMPARE(portal.echo(QStringLiteral("Exception, capital")), QStringLiteral("Exception, capital"));

    // A service slot's exception leaves invoke as it was raised.
    const int id = portal.getObjectLookup()->add(new ThrowingService);
    int result = 0;
    const int code = 5016;
    try {
        portal.invoke(id, QStringLiteral("fail"), Q_RETURN_ARG(int, result), Q_ARG(int, code));
        QFAIL("no exception");
    } catch (ExceptionBase *e) {
        QCOMPARE(e->firstCode(), 5016);
        delete e;
    }
}

void TestLocalPortal::hostAnswers()
{
    LocalPortal portal;
    QCOMPARE(portal.hostName(), QStringLiteral("localhost"));
    QVERIFY(portal.isConnected());
    QVERIFY(!portal.isConnectionLost());
    QCOMPARE(portal.createTunnelPortal(ReverseConnectRequest()), nullptr);
    QCOMPARE(portal.tunnelParentPortal(), nullptr);
    QVERIFY(portal.rebuildIndex(QStringLiteral("t"), QStringLiteral("/nonexistent/tags"), {}, {}));
    QVERIFY(!QFile::exists(QStringLiteral("/nonexistent/tags")));

    qputenv("PORTAL_PIPE_TEST_VAR", "value one");
    qunsetenv("PORTAL_PIPE_UNSET_VAR");
    QCOMPARE(portal.getEnvironmentVariable(QStringLiteral("PORTAL_PIPE_TEST_VAR")), QStringLiteral("value one"));
    QVERIFY(portal.getEnvironmentVariable(QStringLiteral("PORTAL_PIPE_UNSET_VAR")).isNull());

    QCOMPARE(portal.helper_exec(QStringLiteral("echo hello")), QStringList{QStringLiteral("hello")});
    QCOMPARE(portal.executeProcess(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("exit 3")}), 3);
    QVERIFY(portal.executeProcess(QStringLiteral("/nonexistent/program"), {}) < 0);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const RemoteFileInfo file = portal.getFileInfo(dir.path());
    QVERIFY(portal.fileExists(dir.path()));
    QVERIFY(!portal.fileExists(dir.filePath(QStringLiteral("missing"))));
    QVERIFY(portal.getPathChecker(QStringLiteral("sh")).success());

    QScopedPointer<KyrProcess> process(portal.createProcess());
    QVERIFY(process);
}

void TestLocalPortal::testRemoteLaunch_data()
{
    QTest::addColumn<int>("daysOld");
    QTest::addColumn<QString>("shared");
    QTest::newRow("today") << 0 << QStringLiteral("true");
    QTest::newRow("yesterday") << 1 << QStringLiteral("false");
    QTest::newRow("no file") << -1 << QStringLiteral("false");
}

void TestLocalPortal::testRemoteLaunch()
{
    QFETCH(int, daysOld);
    QFETCH(QString, shared);
    TestSupport::TemporaryHome home;
    QVERIFY(home.isValid());
    if (daysOld >= 0) {
        QVERIFY(QDir(home.path()).mkpath(QStringLiteral(".morvane/session")));
        QFile test(home.path() + QStringLiteral("/.morvane/session/test"));
        QVERIFY(test.open(QIODevice::WriteOnly));
        test.write("x");
        test.flush();
        QVERIFY(test.setFileTime(QDateTime::currentDateTime().addDays(-daysOld), QFileDevice::FileModificationTime));
    }
    LocalPortal portal;
    const QString report = portal.testRemoteLaunch();
    QVERIFY2(report.startsWith(QStringLiteral("hostname: |")), qPrintable(report));
    QVERIFY2(report.endsWith(QStringLiteral("|\nshared: |%1|\n").arg(shared)), qPrintable(report));
    QCOMPARE(report.count(QLatin1Char('\n')), 4);
}

CORVETH_TEST_SERVICES(TestLocalPortal, registerPortalServices(); registerRemoteServices(); registerTaskServices(); registerGuiServices();)
CORVETH_TEST_GUILESS_MAIN(TestLocalPortal)
void TestLocalPortal::standingProxiesGoWithPortal()
{
    struct Standing : LocalPortal
    {
        void make() { initObjects(); }
    };
    auto portal = std::make_unique<Standing>();
    portal->make();
    const QPointer<SessionLaunch> launch = portal->sessionLaunch();
    const QPointer<PortalUtils> utils = portal->portalUtils();
    QVERIFY(launch && utils);
    portal.reset();
    QVERIFY(launch.isNull());
    QVERIFY(utils.isNull());
}

#include "tst_localportal.moc"
