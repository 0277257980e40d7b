// The remote portal session against the scripted daemon (daemon-peer) over a
// plain child-process pipe: hand shake and version check, the standing
// objects, keep-alive, password prompts, a daemon that dies or stops
// answering mid-call, queued connection failures, object calls with their
// signals, file information and remote processes, and a far signal whose
// date-time has a zone unknown here.

#include "common/productpaths.h"
#include "common/productversion.h"
#include "launch/values/reverseconnectrequest.h"
#include "portal/localportal.h"
#include "portal/messagepipe.h"
#include "portal/portalobject.h"
#include "portal/portalservices.h"
#include "portal/portalutils.h"
#include "portal/sessionlaunch.h"
#include "protocol/replies/exception.h"
#include "protocol/stream/processxmlstream.h"
#include "remote/remoteconnector.h"
#include "remote/remoteportal.h"
#include "remote/remoteproxyprocess.h"
#include "remote/remoteservices.h"
#include "remote/tunnelconnector.h"
#include "daemonpeerconnector.h"
#include "testmain.h"
#include "testobjectproxy.h"
#include "testsupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstring>
#include <memory>
#include <new>

namespace {

// A direct transport whose far end is a daemon-peer playing the steps.
using PeerConnector = DaemonPeerConnector;

QString version()
{
    return versionWithProtocol(RemoteDaemonProtocol);
}

// The daemon's hand shake that passes the version check.
QString goodHello()
{
    return QStringLiteral("hello \"kyr-remoted version=%1\" \"kyr-remoted full version=9.9.9-far\" "
                          "\"kyr path=/far/inst\" \"reverse connect args=list:-a,b\"")
        .arg(version());
}

// One portal over a peer, with what it reported.
struct Session
{
    PeerConnector *connector;
    RemotePortal portal;
    QSignalSpy succeeded;
    QSignalSpy failed;
    QSignalSpy lost;
    QList<QPair<int, QString>> exceptions;
    std::function<void(Exception *)> onException;

    explicit Session(const QStringList &steps)
        : connector(new PeerConnector(steps))
        , portal(connector)
        , succeeded(&portal, &RemotePortal::connectionSucceeded)
        , failed(&portal, &RemotePortal::connectionFailed)
        , lost(&portal, &Portal::connectionLost)
    {
        QObject::connect(&portal, &RemotePortal::reportException, [this](Exception *e) {
            exceptions << qMakePair(e->firstCode(), e->messages().value(0));
            if (onException)
                onException(e);
        });
    }
    // Starts and waits for the outcome.
    bool start()
    {
        portal.startConnection();
        return TestSupport::waitUntil([this] { return succeeded.count() + failed.count() > 0; });
    }
    QString failure() const { return failed.isEmpty() ? QString() : failed.first().first().toString(); }
};


// A portal without a transport, for the failure queue.
class BarePortal : public RemotePortal
{
public:
    BarePortal() = default;
};

// A portal without a transport that makes its standing proxies.
class StandingPortal : public RemotePortal
{
public:
    void make() { initObjects(); }
};

// Sets the switch under the three prefixes to the value (null: unset) for
// the life of the object.
struct SwitchSetting
{
    QByteArray suffix;
    SwitchSetting(const QByteArray &s, const QByteArray &value) : suffix(s)
    {
        clear();
        if (!value.isNull())
            qputenv("KYR_" + suffix, value);
    }
    ~SwitchSetting() { clear(); }
    void clear()
    {
        qunsetenv("KYR_" + suffix);
        qunsetenv("ORQ_" + suffix);
        qunsetenv("MORVANE_" + suffix);
    }
};

// The wire text of an "object emit" for the far object `id` whose only
// argument is a date-time in the zone `zone` (written field by field: Qt
// cannot write a date-time whose zone it does not know).
QString emitWithZoneText(int id, const QString &zone)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << quint32(5);
    out << QStringLiteral("signal") << QVariant(QStringLiteral("dated(QDateTime)"));
    out << QStringLiteral("id") << QVariant(id);
    out << QStringLiteral("command name") << QVariant(QStringLiteral("object emit"));
    out << QStringLiteral("arguments") << quint32(QMetaType::QVariantList) << qint8(0) << quint32(1);
    out << quint32(QMetaType::QDateTime) << qint8(0) << QDate(2020, 1, 2) << QTime(3, 4, 5) << qint8(Qt::TimeZone) << zone;
    out << QStringLiteral("MessagePipe receiver id") << QVariant(1);
    return QString::fromLatin1(bytes.toBase64());
}

QStringList logged;
void collectMessages(QtMsgType, const QMessageLogContext &, const QString &text)
{
    logged << text;
}

} // namespace

class TestRemotePortal : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void handshake_data();
    void handshake();
    void initEnvironment_data();
    void initEnvironment();
    void tunnelPortal();
    void keepAliveTimer_data();
    void keepAliveTimer();
    void keepAliveEchoMissing();
    void scopedWaitLimit();
    void askpass_data();
    void askpass();
    void daemonDiesBeforeInit();
    void daemonDiesMidCall();
    void cancelWaitingRequest();
    void stalledCallGivenUp();
    void stalledStartGivenUp();
    void portalDeletedWhileCallWaits();
    void stalledDaemonFoundByKeepAlive();
    void queuedFailures();
    void objectCalls();
    void fileInformation();
    void remoteProcess();
    void standingProxiesGoWithPortal();
    void emitWithUnknownTimeZone();
};

void TestRemotePortal::initTestCase()
{
    qRegisterMetaType<ClientMessage>();
    qRegisterMetaType<QProcess::ExitStatus>("QProcess::ExitStatus");
    SwitchSetting("IGNORE_VERSION_MISMATCH", QByteArray()).clear();
}

void TestRemotePortal::handshake_data()
{
    QTest::addColumn<QString>("hello");
    QTest::addColumn<QByteArray>("ignoreMismatch");
    QTest::addColumn<bool>("synchronous");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("text");

    const QString good = goodHello();
    const QString missing = QStringLiteral("hello \"kyr-remoted version=del:\"");
    const QString mismatch = QStringLiteral("hello \"kyr-remoted version=0.1$8\" \"kyr-remoted full version=0.1.2\"");
    const QString mismatchShort = QStringLiteral("hello \"kyr-remoted version=0.1$8\" \"kyr-remoted full version=del:\"");
    const QString noOutput = QStringLiteral("The kyr-remoted daemon did not produce the expected output");

    // Only the short version is compared: the full one differs here.
    QTest::newRow("good") << good << QByteArray() << false << int(RemotePortal::Started) << QString();
    QTest::newRow("good, synchronous") << good << QByteArray() << true << int(RemotePortal::Started) << QString();
    QTest::newRow("missing") << missing << QByteArray() << false << int(RemotePortal::UnexpectedOutput) << noOutput;
    QTest::newRow("missing, synchronous")
        << missing << QByteArray() << true << int(RemotePortal::UnexpectedOutput) << noOutput;
    QTest::newRow("mismatch shows the full version")
        << mismatch << QByteArray() << false << int(RemotePortal::VersionMismatch)
        << QStringLiteral("is not compatible with the remote version (0.1.2).\n\nPlease ensure");
    QTest::newRow("mismatch, synchronous")
        << mismatch << QByteArray() << true << int(RemotePortal::VersionMismatch)
        << QStringLiteral("is not compatible with the remote version (0.1.2).");
    QTest::newRow("mismatch without full version")
        << mismatchShort << QByteArray() << false << int(RemotePortal::VersionMismatch)
        << QStringLiteral("is not compatible with the remote version (0.1$8).");
    // Any non-empty value skips the check, "0" too; an empty one does not.
    QTest::newRow("mismatch ignored by 0") << mismatch << QByteArray("0") << false << int(RemotePortal::Started)
                                           << QString();
    QTest::newRow("mismatch, switch empty")
        << mismatch << QByteArray("") << false << int(RemotePortal::VersionMismatch)
        << QStringLiteral("is not compatible");
}

void TestRemotePortal::handshake()
{
    QFETCH(QString, hello);
    QFETCH(QByteArray, ignoreMismatch);
    QFETCH(bool, synchronous);
    QFETCH(int, status);
    QFETCH(QString, text);
    SwitchSetting ignore("IGNORE_VERSION_MISMATCH", ignoreMismatch);

    Session s({hello, QStringLiteral("serve")});
    if (synchronous) {
        const QPair<RemotePortal::StartStatus, QString> result = s.portal.startSynchronously();
        QCOMPARE(int(result.first), status);
        QVERIFY2(result.second.contains(text), qPrintable(result.second));
        if (status != RemotePortal::Started)
            QVERIFY(TestSupport::waitForSignals(s.failed));
    } else {
        QVERIFY(s.start());
    }

    if (status == RemotePortal::Started) {
        QCOMPARE(s.succeeded.count(), 1);
        QCOMPARE(s.failed.count(), 0);
        QVERIFY(s.portal.isConnected());
        QVERIFY(!s.portal.isConnectionLost());
        QVERIFY(s.portal.hasStarted());
        QCOMPARE(s.portal.hostName(), QStringLiteral("peerhost"));
        QCOMPARE(s.portal.finalHostName(), QStringLiteral("peerhost"));
        if (hello == goodHello()) {
            QCOMPARE(s.portal.installDirectory(), QStringLiteral("/far/inst"));
            QCOMPARE(s.portal.takeReverseConnectArgs(), QStringList({QStringLiteral("-a"), QStringLiteral("b")}));
            QVERIFY(s.portal.takeReverseConnectArgs().isEmpty());
        }
        // The standing far objects were created before anyone heard of it.
        QVERIFY(s.portal.objectsInitialised());
        QVERIFY(s.portal.portalUtils());
        // A second start only announces the outcome again.
        s.portal.startConnection();
        QCOMPARE(s.succeeded.count(), 2);
        QVERIFY(s.portal.isSameConnection({QStringLiteral("peer"), QStringLiteral("peerhost")}));
    } else {
        QCOMPARE(s.succeeded.count(), 0);
        QCOMPARE(s.failed.count(), 1);
        QVERIFY2(s.failure().contains(text), qPrintable(s.failure()));
        QVERIFY(s.portal.isConnectionLost());
        QVERIFY(!s.portal.isConnected());
        // Lost: requests return at once without sending.
        QCOMPARE(s.portal.echo(QStringLiteral("x")), QString());
        QCOMPARE(s.portal.createObject(QStringLiteral("TestObjectImpl"), nullptr), -1);
        QVERIFY(s.exceptions.isEmpty());
    }
}

void TestRemotePortal::initEnvironment_data()
{
    QTest::addColumn<QByteArray>("variable");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QString>("check");
    QTest::newRow("none set") << QByteArray() << QByteArray() << QStringLiteral("environment#=0");
    // Whichever prefix supplies it, the key is the MORVANE_ form.
    QTest::newRow("text") << QByteArray("ORQ_REMOTE_DEBUG_WAIT") << QByteArray("5")
                          << QStringLiteral("environment#=1 environment/MORVANE_REMOTE_DEBUG_WAIT=5");
    QTest::newRow("file name") << QByteArray("KYR_REMOTE_DAEMON_DEBUG_LOG") << QByteArray("/tmp/far.log")
                               << QStringLiteral("environment/MORVANE_REMOTE_DAEMON_DEBUG_LOG=/tmp/far.log");
    QTest::newRow("set empty") << QByteArray("MORVANE_REMOTE_DAEMON_PING_TIMEOUT") << QByteArray("")
                               << QStringLiteral("environment#=1 environment/MORVANE_REMOTE_DAEMON_PING_TIMEOUT=");
}

void TestRemotePortal::initEnvironment()
{
    QFETCH(QByteArray, variable);
    QFETCH(QByteArray, value);
    QFETCH(QString, check);
    if (!variable.isEmpty())
        qputenv(variable.constData(), value);
    Session s({goodHello(), QStringLiteral("expect init %1").arg(check), QStringLiteral("answer"),
               QStringLiteral("serve")});
    const bool started = s.start();
    if (!variable.isEmpty())
        qunsetenv(variable.constData());
    QVERIFY(started);
    QCOMPARE(s.succeeded.count(), 1);
}

void TestRemotePortal::tunnelPortal()
{
    Session s({goodHello(), QStringLiteral("serve")});
    QVERIFY(s.start());
    ReverseConnectRequest request;
    RemoteParams::PreTcp params;
    params.arguments << QStringLiteral("node3");
    request.setConnection(params);
    QScopedPointer<Portal> tunnel(s.portal.createTunnelPortal(request));
    auto *remote = qobject_cast<RemotePortal *>(tunnel.data());
    QVERIFY(remote);
    QVERIFY(qobject_cast<TunnelConnector *>(remote->connector()));
    QCOMPARE(remote->connector()->receiverId(), 2);
    QCOMPARE(remote->tunnelParentPortal(), &s.portal);
    QCOMPARE(remote->parentPortal(), &s.portal);
    QCOMPARE(s.portal.tunnelParentPortal(), nullptr);
    QVERIFY(!remote->hasStarted());
    QCOMPARE(remote->finalHostName(), QStringLiteral("node3"));
}

void TestRemotePortal::keepAliveTimer_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<bool>("active");
    QTest::newRow("negative") << -30 << false;
    QTest::newRow("zero") << 0 << false;
    QTest::newRow("thirty") << 30 << true;
}

void TestRemotePortal::keepAliveTimer()
{
    QFETCH(int, seconds);
    QFETCH(bool, active);
    Session s({goodHello(), QStringLiteral("serve")});
    s.portal.setKeepAliveInterval(seconds);
    // Nothing ticks while the connection is being set up.
    QVERIFY(!s.portal.isKeepAliveActive());
    QVERIFY(s.start());
    QCOMPARE(s.succeeded.count(), 1);
    QCOMPARE(s.portal.isKeepAliveActive(), active);
    if (active)
        QCOMPARE(s.portal.keepAliveTimeoutMs(), 2 * seconds * 1000);
    s.portal.setKeepAliveInterval(0);
    QVERIFY(!s.portal.isKeepAliveActive());
}

void TestRemotePortal::keepAliveEchoMissing()
{
    // About three seconds: one keep-alive tick after 1 s, then its echo's
    // bounded wait of 2 s runs out because the daemon ignores it.
    Session s({goodHello(), QStringLiteral("serve ignore=echo")});
    s.portal.setKeepAliveInterval(1);
    QVERIFY(s.start());
    QCOMPARE(s.succeeded.count(), 1);
    QVERIFY(TestSupport::waitForSignals(s.lost, 1, 20000));
    QVERIFY(s.portal.isConnectionLost());
    QVERIFY(!s.portal.isKeepAliveActive());
    QCOMPARE(s.exceptions.size(), 1);
    QCOMPARE(s.exceptions.first().first, 18001);
    QVERIFY2(s.exceptions.first().second.startsWith(
                 QStringLiteral("The connection to peerhost:/far/inst/libexec/kyr-remoted timed out")),
             qPrintable(s.exceptions.first().second));
    QCOMPARE(s.failed.count(), 0);
}

// Requests without a wait of their own wait no longer than the innermost
// scope's bound; one left unanswered then is taken as the keep-alive's is.
void TestRemotePortal::scopedWaitLimit()
{
    Session s({goodHello(), QStringLiteral("serve ignore=echo")});
    QVERIFY(s.start());
    QCOMPARE(RemotePortal::ScopedWaitLimit::current(), -1);
    {
        const RemotePortal::ScopedWaitLimit outer(-1);
        const RemotePortal::ScopedWaitLimit bound(TestSupport::scaledTimeout(300));
        QCOMPARE(RemotePortal::ScopedWaitLimit::current(), TestSupport::scaledTimeout(300));
        // Answered within the bound: nothing changes.
        QVERIFY(!s.portal.unixName().isEmpty());
        QVERIFY(s.exceptions.isEmpty());
        QCOMPARE(s.portal.echo(QStringLiteral("anyone?")), QString());
    }
    QCOMPARE(RemotePortal::ScopedWaitLimit::current(), -1);
    QVERIFY(s.portal.isConnectionLost());
    QCOMPARE(s.lost.count(), 1);
    QCOMPARE(s.exceptions.size(), 1);
    QCOMPARE(s.exceptions.first().first, 18001);
    QVERIFY2(s.exceptions.first().second.startsWith(
                 QStringLiteral("The connection to peerhost:/far/inst/libexec/kyr-remoted timed out")),
             qPrintable(s.exceptions.first().second));
    QCOMPARE(s.failed.count(), 0);
}

void TestRemotePortal::askpass_data()
{
    QTest::addColumn<QString>("prompt");
    QTest::addColumn<QString>("behaviour");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("shownPrompt");
    QTest::addColumn<QString>("argumentCount");

    QTest::newRow("answered") << QStringLiteral("Password for node:") << QStringLiteral("answer")
                              << QStringLiteral("password=hunter2 \"exit code=int:0\"")
                              << QStringLiteral("peerhost:\nPassword for node:") << QStringLiteral("1");
    QTest::newRow("empty prompt") << QString() << QStringLiteral("answer")
                                  << QStringLiteral("password=hunter2 \"exit code=int:0\"") << QString()
                                  << QStringLiteral("0");
    // Control characters are dropped; markup stays text for a plain-text view.
    QTest::newRow("prompt made plain") << QStringLiteral("<b>Pass</b>\x1b[31mword:") << QStringLiteral("answer")
                                       << QStringLiteral("password=hunter2 \"exit code=int:0\"")
                                       << QStringLiteral("peerhost:\n<b>Pass</b>[31mword:") << QStringLiteral("1");
    QTest::newRow("refused") << QStringLiteral("Password:") << QStringLiteral("refuse")
                             << QStringLiteral("password= \"exit code=int:1\"") << QStringLiteral("peerhost:\nPassword:")
                             << QStringLiteral("1");
    // A crash raises both the error and the finished signal: one answer.
    QTest::newRow("crash") << QStringLiteral("Password:") << QStringLiteral("crash")
                           << QStringLiteral("password=partial \"exit code=int:1\"")
                           << QStringLiteral("peerhost:\nPassword:") << QStringLiteral("1");
}

void TestRemotePortal::askpass()
{
    QFETCH(QString, prompt);
    QFETCH(QString, behaviour);
    QFETCH(QString, expected);
    QFETCH(QString, shownPrompt);
    QFETCH(QString, argumentCount);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString program = dir.filePath(QStringLiteral("qt-ssh-askpass"));
    {
        QFile script(program);
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\n"
                     "here=$(dirname \"$0\")\n"
                     "printf '%s' \"$#\" > \"$here/argc\"\n"
                     "printf '%s' \"$1\" > \"$here/prompt\"\n"
                     "case \"$BEHAVIOUR\" in\n"
                     "  refuse) exit 1 ;;\n"
                     "  crash) printf 'partial'; kill -9 $$ ;;\n"
                     "esac\n"
                     "printf 'hunter2'\n");
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    qputenv("BEHAVIOUR", behaviour.toLatin1());
    ProductPaths::instance()->setAllDirectories(dir.path());
    const QString trace = dir.filePath(QStringLiteral("remote.log"));
    SwitchSetting log("REMOTE_DEBUG_LOG", QFile::encodeName(trace));

    logged.clear();
    QtMessageHandler previous = qInstallMessageHandler(collectMessages);
    {
        Session s({goodHello(), QStringLiteral("serve until=echo"),
                   QStringLiteral("askpass 7 \"%1\"").arg(prompt),
                   QStringLiteral("expect \"askpass response\" id=int:7 %1").arg(expected), QStringLiteral("answer"),
                   // A second answer would arrive here instead of the pong.
                   QStringLiteral("ping"), QStringLiteral("expect pong"), QStringLiteral("answer"),
                   QStringLiteral("exit 0")});
        QVERIFY(s.start());
        QCOMPARE(s.portal.echo(QStringLiteral("go")), QStringLiteral("go"));
        QCOMPARE(s.connector->exitCode(), 0);
    }
    qInstallMessageHandler(previous);
    qunsetenv("BEHAVIOUR");

    auto read = [&](const QString &name) {
        QFile f(dir.filePath(name));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("<missing>");
    };
    QCOMPARE(read(QStringLiteral("argc")), argumentCount);
    QCOMPARE(read(QStringLiteral("prompt")), shownPrompt);
    // The answer is in no log: not in the pipe's trace, not in messages.
    QVERIFY(QFile::exists(trace));
    const QString traced = read(QStringLiteral("remote.log"));
    QVERIFY(traced.contains(QStringLiteral("askpass response")));
    QVERIFY(!traced.contains(QStringLiteral("hunter2")));
    QVERIFY(!traced.contains(QStringLiteral("partial")));
    for (const QString &line : qAsConst(logged))
        QVERIFY2(!line.contains(QStringLiteral("hunter2")), qPrintable(line));
}

void TestRemotePortal::daemonDiesBeforeInit()
{
    // The daemon goes away after its hand shake, before answering "init":
    // one failed connection, never a success nor a loss.
    Session s({goodHello(), QStringLiteral("expect init"), QStringLiteral("exit 3")});
    QVERIFY(s.start());
    QCOMPARE(s.connector->exitCode(), 3);
    QCoreApplication::processEvents();
    QCOMPARE(s.succeeded.count(), 0);
    QCOMPARE(s.failed.count(), 1);
    QCOMPARE(s.lost.count(), 0);
    QVERIFY(s.exceptions.isEmpty());
    QVERIFY(s.portal.isConnectionLost());
    QVERIFY(!s.portal.isConnected());
    QVERIFY(!s.portal.hasStarted());
}

void TestRemotePortal::daemonDiesMidCall()
{
    Session s({goodHello(), QStringLiteral("serve exit-on=echo")});
    QVERIFY(s.start());
    RemoteProxyProcess earlier(QStringLiteral("localhost"), nullptr, false, &s.portal);
    earlier.start(QStringLiteral("/bin/true"), QStringList());
    QVERIFY(earlier.isOpen());
    QVERIFY(!earlier.isConnectionLost());
    QCOMPARE(s.portal.echo(QStringLiteral("x")), QString());
    // The proxy heard of the loss: closed, and it asks nothing more.
    QVERIFY(earlier.isConnectionLost());
    QVERIFY(!earlier.isOpen());
    QCOMPARE(earlier.state(), QProcess::NotRunning);
    QCOMPARE(s.lost.count(), 1);
    QVERIFY(s.portal.isConnectionLost());
    QCOMPARE(s.exceptions.size(), 1);
    const int code = s.exceptions.first().first;
    QVERIFY2(code == 18001 || code == 18002, qPrintable(QString::number(code)));
    QCOMPARE(s.connector->exitCode(), 5);
    // The stream's end, heard later, is not reported a second time.
    QCoreApplication::processEvents();
    QCOMPARE(s.lost.count(), 1);
    QCOMPARE(s.exceptions.size(), 1);
    QCOMPARE(s.failed.count(), 0);

    // A process proxy made after the loss asks nothing and gives defaults.
    RemoteProxyProcess process(QStringLiteral("localhost"), "late", false, &s.portal);
    QVERIFY(process.isConnectionLost());
    QCOMPARE(process.state(), QProcess::NotRunning);
    QCOMPARE(process.exitCode(), 1);
    QCOMPARE(process.exitStatus(), QProcess::CrashExit);
    QVERIFY(process.atEnd());
    QVERIFY(!process.open(QIODevice::ReadOnly));
    QCOMPARE(process.objectName(), QStringLiteral("late"));
    QCOMPARE(RemoteProxyProcess::execute(QStringLiteral("true"), {}, &s.portal), 1);
    QCOMPARE(s.portal.executeProcess(QStringLiteral("true"), {}), 1);
    QVERIFY(!s.portal.startDetachedProcess(QStringLiteral("true"), {}));
}

void TestRemotePortal::cancelWaitingRequest()
{
    // The daemon never answers the echo; what it sends meanwhile is handled
    // inside the wait, and that handler gives up on the call.
    Session s({goodHello(), QStringLiteral("serve stop-on=echo"),
               QStringLiteral("command oops exception=bool:true \"MessagePipe receiver id=int:1\" trace=5 msgs=list:boom"),
               QStringLiteral("wait-close")});
    QVERIFY(s.start());
    bool waitingSeen = false;
    s.onException = [&](Exception *e) {
        if (e->firstCode() == 5) {
            waitingSeen = s.portal.isWaiting();
            s.portal.cancelPendingRequests();
            delete e;
        }
    };
    QCOMPARE(s.portal.echo(QStringLiteral("hang")), QString());
    QVERIFY(waitingSeen);
    QVERIFY(s.portal.isConnectionLost());
    QCOMPARE(s.lost.count(), 1);
    QCoreApplication::processEvents();
    QCOMPARE(s.lost.count(), 1);
    QCOMPARE(s.failed.count(), 0);
    // The far exception, then the one report of the end.
    QCOMPARE(s.exceptions.size(), 2);
    QCOMPARE(s.exceptions.at(0).first, 5);
    QVERIFY(s.exceptions.at(1).first == 18001 || s.exceptions.at(1).first == 18002);
}

// The daemon stays and answers the keep-alive, but not the call: after its
// delay the box names the host and the call, and its Cancel fails the call
// as lost. (The daemon leaves by itself after 20 s, which a wait that
// cannot be given up would sit out.)
void TestRemotePortal::stalledCallGivenUp()
{
    Session s({goodHello(), QStringLiteral("serve \"ignore=unix name\" exit-after=20000")});
    QVERIFY(s.start());
    s.portal.setKeepAliveInterval(1);
    s.portal.setWaitNoticeDelay(1500);
    QString label;
    bool connectedAtNotice = false;
    QObject::connect(&s.portal, &RemotePortal::waitNoticeShown, [&] {
        QProgressDialog *notice = s.portal.waitNotice();
        QVERIFY(notice);
        label = notice->labelText();
        // The keep-alive has ticked meanwhile, and found the link alive.
        connectedAtNotice = s.portal.isConnected();
        auto *cancel = notice->findChild<QPushButton *>();
        QVERIFY(cancel);
        QCOMPARE(cancel->text(), QStringLiteral("Cancel"));
        cancel->click();
    });
    QCOMPARE(s.portal.unixName(), QString());
    QCOMPARE(label, QStringLiteral("Waiting for peerhost to answer \"unix name\"."));
    QVERIFY(connectedAtNotice);
    QVERIFY(!s.portal.waitNotice());
    QVERIFY(s.portal.isConnectionLost());
    QCOMPARE(s.lost.count(), 1);
    QCOMPARE(s.exceptions.size(), 1);
    QCOMPARE(s.exceptions.first().first, 18001);
    QVERIFY2(s.exceptions.first().second.contains(QStringLiteral("\"unix name\"")),
             qPrintable(s.exceptions.first().second));
    // A file helper's call after that fails with words, not an empty text.
    QString error;
    QCOMPARE(s.portal.writeTextFile(QStringLiteral("/tmp/x"), QStringLiteral("x"), &error),
             int(FileSystemError::NoResult));
    QCOMPARE(error, QStringLiteral("The connection to peerhost is lost: the call got no answer."));
    QCoreApplication::processEvents();
    QCOMPARE(s.exceptions.size(), 1);
    QCOMPARE(s.failed.count(), 0);
}

// The same while the connection starts: the daemon never answers "init".
// Given up, the start fails (and is not left waiting for a success).
void TestRemotePortal::stalledStartGivenUp()
{
    Session s({goodHello(), QStringLiteral("expect init"), QStringLiteral("pause 20000"), QStringLiteral("exit 0")});
    s.portal.setWaitNoticeDelay(200);
    QObject::connect(&s.portal, &RemotePortal::waitNoticeShown, [&] {
        QVERIFY(s.portal.waitNotice());
        s.portal.waitNotice()->findChild<QPushButton *>()->click();
    });
    QVERIFY(s.start());
    QCOMPARE(s.succeeded.count(), 0);
    QCOMPARE(s.failed.count(), 1);
    QCOMPARE(s.failure(), QStringLiteral("Gave up waiting for peerhost to answer \"init\". The remote connection to "
                                         "peerhost is lost."));
    QVERIFY(s.portal.isConnectionLost());
    QVERIFY(s.exceptions.isEmpty());
}

// Going back or turning remote launch off from inside a call's wait deletes
// the portal while the call waits behind its box. The call ends, failed as
// lost, and touches nothing of the portal again: the portal lives in memory
// of the test's own, which is overwritten once the portal is deleted, so
// that any later use of it fails at once.
void TestRemotePortal::portalDeletedWhileCallWaits()
{
    alignas(RemotePortal) static unsigned char storage[sizeof(RemotePortal)];
    auto *connector = new PeerConnector({goodHello(), QStringLiteral("serve \"ignore=unix name\" exit-after=20000")});
    RemotePortal *portal = new (storage) RemotePortal(connector);
    QSignalSpy succeeded(portal, &RemotePortal::connectionSucceeded);
    portal->startConnection();
    QVERIFY(TestSupport::waitUntil([&] { return succeeded.count() > 0; }));
    portal->setWaitNoticeDelay(200);
    QPointer<QProgressDialog> notice;
    bool deleted = false;
    QObject::connect(portal, &RemotePortal::waitNoticeShown, [&] {
        notice = portal->waitNotice();
        // As the connection manager does: queued, so it runs in the wait.
        QTimer::singleShot(0, [&] {
            portal->~RemotePortal();
            std::memset(storage, 0xa5, sizeof storage);
            deleted = true;
        });
    });
    QElapsedTimer waited;
    waited.start();
    QCOMPARE(portal->unixName(), QString());
    QVERIFY(deleted);
    QVERIFY(!notice);
    // Ended by the deletion, not by the daemon leaving.
    QVERIFY2(waited.elapsed() < 15000, qPrintable(QString::number(waited.elapsed())));
}

// The daemon stays but answers nothing more: the keep-alive, ticking during
// the call's wait, finds the link dead (after 1 s and its echo's 2 s), and
// the call ends while the daemon still runs.
void TestRemotePortal::stalledDaemonFoundByKeepAlive()
{
    Session s({goodHello(), QStringLiteral("serve \"stop-on=unix name\""), QStringLiteral("pause 20000"),
               QStringLiteral("exit 0")});
    QVERIFY(s.start());
    s.portal.setKeepAliveInterval(1);
    s.portal.setWaitNoticeDelay(60000);
    QCOMPARE(s.portal.unixName(), QString());
    QVERIFY(s.connector->peerRunning());
    QVERIFY(s.portal.isConnectionLost());
    QCOMPARE(s.lost.count(), 1);
    QCOMPARE(s.exceptions.size(), 1);
    QCOMPARE(s.exceptions.first().first, 18001);
    QVERIFY2(s.exceptions.first().second.startsWith(
                 QStringLiteral("The connection to peerhost:/far/inst/libexec/kyr-remoted timed out")),
             qPrintable(s.exceptions.first().second));
    QCoreApplication::processEvents();
    QCOMPARE(s.exceptions.size(), 1);
}

void TestRemotePortal::queuedFailures()
{
    {
        // SSH error (2) before a missing version (1): the SSH text wins.
        BarePortal p;
        QSignalSpy failed(&p, &RemotePortal::connectionFailed);
        p.queueConnectionFailedError(QStringLiteral("ssh error"), RemotePortal::SshErrorPriority);
        p.queueConnectionFailedError(QStringLiteral("no version"), RemotePortal::NoVersionPriority);
        QVERIFY(p.hasQueuedConnectionFailedError());
        QVERIFY(!p.isConnectionLost());
        QVERIFY(TestSupport::waitForSignals(failed));
        QCoreApplication::processEvents();
        QCOMPARE(failed.count(), 1);
        QCOMPARE(failed.first().first().toString(), QStringLiteral("ssh error"));
        QVERIFY(p.isConnectionLost());
        QVERIFY(!p.hasQueuedConnectionFailedError());
    }
    {
        // A mismatch (4) after an SSH exit (3), before the report: replaced.
        BarePortal p;
        QSignalSpy failed(&p, &RemotePortal::connectionFailed);
        p.queueConnectionFailedError(QStringLiteral("ssh exit"), RemotePortal::SshFinishedPriority);
        p.queueConnectionFailedError(QStringLiteral("mismatch"), RemotePortal::VersionMismatchPriority);
        QVERIFY(TestSupport::waitForSignals(failed));
        QCoreApplication::processEvents();
        QCOMPARE(failed.count(), 1);
        QCOMPARE(failed.first().first().toString(), QStringLiteral("mismatch"));
    }
    {
        // ... and after the report: a second report.
        BarePortal p;
        QSignalSpy failed(&p, &RemotePortal::connectionFailed);
        p.queueConnectionFailedError(QStringLiteral("ssh exit"), RemotePortal::SshFinishedPriority);
        QVERIFY(TestSupport::waitForSignals(failed));
        p.queueConnectionFailedError(QStringLiteral("lower"), RemotePortal::SshErrorPriority);
        p.queueConnectionFailedError(QStringLiteral("mismatch"), RemotePortal::VersionMismatchPriority);
        QVERIFY(TestSupport::waitForSignals(failed, 2));
        QCOMPARE(failed.at(1).first().toString(), QStringLiteral("mismatch"));
    }
}

void TestRemotePortal::objectCalls()
{
    Session s({goodHello(), QStringLiteral("serve")});
    QVERIFY(s.start());

    auto *proxy = new TestObjectProxy(&s.portal);
    const int id = proxy->objectId();
    QVERIFY(id >= 0);
    QCOMPARE(s.portal.proxy(id), proxy);

    QString joined;
    QVERIFY(proxy->invoke(QStringLiteral("join"), Q_RETURN_ARG(QString, joined), Q_ARG(int, 1), Q_ARG(int, 2),
                          Q_ARG(int, 3), Q_ARG(int, 4), Q_ARG(int, 5), Q_ARG(int, 6), Q_ARG(int, 7), Q_ARG(int, 8),
                          Q_ARG(int, 9), Q_ARG(int, 10)));
    QCOMPARE(joined, QStringLiteral("1 2 3 4 5 6 7 8 9 10"));

    // An unknown slot fails without a value.
    QString none = QStringLiteral("untouched");
    QVERIFY(!proxy->invoke(QStringLiteral("noSuchSlot"), Q_RETURN_ARG(QString, none)));
    QCOMPARE(none, QStringLiteral("untouched"));

    // The emission made during the call arrives before the call returns.
    QVERIFY(proxy->invoke(QStringLiteral("canIHaveStringPlease"), false));
    QCOMPARE(proxy->received.size(), 1);
    QCOMPARE(proxy->received.first().first, QStringLiteral("haveMyString(QString)"));
    QCOMPARE(proxy->received.first().second, QVariantList({QStringLiteral("TestObjectImpl's string.")}));

    // An asynchronous call returns at once; its emission comes later.
    QVERIFY(proxy->invoke(QStringLiteral("canIHaveStringPlease"), true));
    QVERIFY(TestSupport::waitUntil([&] { return proxy->received.size() == 2; }));

    // A far exception reaches the caller.
    bool thrown = false;
    try {
        s.portal.echo(QStringLiteral("exception boom"));
    } catch (Exception *e) {
        thrown = e->messages().contains(QStringLiteral("exception boom"));
        delete e;
    }
    QVERIFY(thrown);
    QVERIFY(s.portal.isConnected());

    // Unknown classes come back with the daemon's code, registered under it.
    QCOMPARE(s.portal.createObject(QStringLiteral("NoSuchImpl"), proxy), -2);
    QCOMPARE(s.portal.proxy(-2), proxy);
    s.portal.unregisterProxy(-2);

    delete proxy;
    QCOMPARE(s.portal.proxy(id), nullptr);
    QCOMPARE(s.portal.echo(QStringLiteral("still here")), QStringLiteral("still here"));
    QCOMPARE(s.portal.expandVariables(QStringLiteral("/home/user/app")), QStringLiteral("/home/user/app"));
    QVERIFY(!s.portal.unixName().isEmpty());
    QCOMPARE(s.failed.count() + s.lost.count(), 0);
}

void TestRemotePortal::fileInformation()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("data.txt"));
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("12345");
    }
    Session s({goodHello(), QStringLiteral("serve")});
    QVERIFY(s.start());

    const RemoteFileInfo info = s.portal.getFileInfo(file);
    QVERIFY(info.exists);
    QVERIFY(!info.isDir);
    QVERIFY(s.portal.fileExists(file));
    QVERIFY(!s.portal.fileExists(dir.filePath(QStringLiteral("missing"))));

    // No drive letters here: such a path is the far side's to answer.
    LocalPortal here;
    const RemoteFileInfo drive = s.portal.getFileInfo(QStringLiteral("C:/Users/x"));
    QCOMPARE(drive, here.getFileInfo(QStringLiteral("C:/Users/x")));
    QVERIFY(drive != RemoteFileInfo());

    const RemoteDirectoryInfo listing = s.portal.getDirectoryInfo(dir.path());
    QVERIFY(listing.isDir);
    QStringList names;
    for (const RemoteFileInfo &entry : listing.contents)
        names << entry.fileName;
    QVERIFY2(names.contains(QStringLiteral("data.txt")), qPrintable(names.join(QLatin1Char(','))));
}

void TestRemotePortal::remoteProcess()
{
    Session s({goodHello(), QStringLiteral("serve")});
    QVERIFY(s.start());

    KyrProcess *kp = s.portal.createProcess(QStringLiteral("localhost"), "worker");
    auto *process = qobject_cast<RemoteProxyProcess *>(kp);
    QVERIFY(process);
    RemoteProxyProcess second(QStringLiteral("localhost"), nullptr, false, &s.portal);
    QCOMPARE(second.processId(), process->processId() + 1);

    QSignalSpy started(process, &KyrProcess::started);
    QSignalSpy finished(process, &KyrProcess::finished);
    QSignalSpy otherFinished(&second, &KyrProcess::finished);
    process->start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("echo hi; exit 3")});
    QVERIFY(process->isOpen());
    QVERIFY(TestSupport::waitForSignals(finished));
    QCOMPARE(started.count(), 1);
    QCOMPARE(finished.first().at(0).toInt(), 3);
    QCOMPARE(finished.first().at(1).value<QProcess::ExitStatus>(), QProcess::NormalExit);
    QCOMPARE(otherFinished.count(), 0);
    QCOMPARE(process->exitCode(), 3);
    QCOMPARE(process->exitStatus(), QProcess::NormalExit);
    QCOMPARE(process->state(), QProcess::NotRunning);
    QCOMPARE(process->readAllStandardOutput(), QByteArray("hi\n"));

    // A signal for an id without a proxy is dropped.
    ClientMessage stray(QStringLiteral("started()"));
    stray.insert(QStringLiteral("mId"), -77);
    QVERIFY(RemoteProxyProcess::receiveSignal(stray).isEmpty());

    // Codes outside QProcess's enums arrive as a crash and an unknown error.
    qRegisterMetaType<QProcess::ProcessError>();
    QSignalSpy errors(&second, &KyrProcess::error);
    ClientMessage oddFinish(QStringLiteral("finished(int,QProcess::ExitStatus)"));
    oddFinish.insert(QStringLiteral("mId"), second.processId());
    oddFinish.insert(QStringLiteral("exitCode"), 1);
    oddFinish.insert(QStringLiteral("exitStatus"), 262145);
    RemoteProxyProcess::receiveSignal(oddFinish);
    ClientMessage oddError(QStringLiteral("error(QProcess::ProcessError)"));
    oddError.insert(QStringLiteral("mId"), second.processId());
    oddError.insert(QStringLiteral("err"), -3);
    RemoteProxyProcess::receiveSignal(oddError);
    QCOMPARE(otherFinished.count(), 1);
    QCOMPARE(otherFinished.first().at(1).value<QProcess::ExitStatus>(), QProcess::CrashExit);
    QCOMPARE(errors.count(), 1);
    QCOMPARE(errors.first().at(0).value<QProcess::ProcessError>(), QProcess::UnknownError);
    otherFinished.clear();

    delete kp;
    QCOMPARE(RemoteProxyProcess::execute(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("exit 4")},
                                         &s.portal),
             4);
    QCOMPARE(s.failed.count() + s.lost.count(), 0);
}

CORVETH_TEST_SERVICES(TestRemotePortal, registerPortalServices(); registerRemoteServices();)
void TestRemotePortal::emitWithUnknownTimeZone()
{
    const QString text = emitWithZoneText(77, QStringLiteral("x"));
    Session s({goodHello(), QStringLiteral("serve until=echo"), QStringLiteral("frame ") + text, QStringLiteral("serve")});
    QVERIFY(s.start());
    auto *proxy = new TestObjectProxy(&s.portal);
    s.portal.registerProxy(proxy, 77);
    QCOMPARE(s.portal.echo(QStringLiteral("go")), QStringLiteral("go"));

    // The signal reaches its proxy, the date-time whose zone is unknown here
    // as a null one (the limit only guards against a hang).
    QVERIFY(TestSupport::waitUntil([&] { return !proxy->received.isEmpty(); }, 60000));
    QCOMPARE(proxy->received.first().first, QStringLiteral("dated(QDateTime)"));
    QVERIFY(proxy->received.first().second.value(0).toDateTime().isNull());
    QVERIFY(s.portal.isConnected());

    // Decoded and written again as a whole (a message passed on), it keeps
    // everything but that date-time, which goes as a null one.
    const ClientMessage message = ClientMessage::decode(text);
    QVERIFY(!message.isEmpty());
    QVERIFY(!ClientMessage::objectEmitBytes(message).isEmpty());
    const ClientMessage again = ClientMessage::decode(message.encode());
    QCOMPARE(again.commandName(), QStringLiteral("object emit"));
    const QVariantList arguments = again.map().value(QStringLiteral("arguments")).toList();
    QCOMPARE(arguments.size(), 1);
    QCOMPARE(arguments.first().userType(), int(QMetaType::QDateTime));
    QVERIFY(arguments.first().toDateTime().isNull());

    s.portal.unregisterProxy(77);
    delete proxy;
}

CORVETH_TEST_MAIN(TestRemotePortal)
void TestRemotePortal::standingProxiesGoWithPortal()
{
    auto portal = std::make_unique<StandingPortal>();
    portal->make();
    const QPointer<SessionLaunch> launch = portal->sessionLaunch();
    const QPointer<PortalUtils> utils = portal->portalUtils();
    QVERIFY(launch && utils);
    portal.reset();
    QVERIFY(launch.isNull());
    QVERIFY(utils.isNull());
}

#include "tst_remoteportal.moc"
