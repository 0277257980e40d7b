// The host daemon: port choice, refusals reported without ending the
// program, the greeting of the first client and the watch of the ready file.

#include "portal/hostdaemon.h"
#include "protocol/stream/authsettings.h"
#include "protocol/stream/cramlogin.h"
#include "protocol/stream/qiodevicexmlstream.h"
#include "testmain.h"
#include "testsupport.h"

#include <QFile>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QTest>

namespace {

// A port that was free a moment ago.
quint16 freePort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::Any, 0))
        return 0;
    return probe.serverPort();
}

} // namespace

class TestHostDaemon : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void portsToTry_data();
    void portsToTry();
    void noFreePort();
    void noRequestWriter();
    void firstPortThatBinds();
    void greetsFirstClientOnly();
    void readyFileDeleted();
    void stopWhenIdle();
};

void TestHostDaemon::init()
{
    qunsetenv("KYR_REMOTED_PORTS");
    qunsetenv("ORQ_REMOTED_PORTS");
    qunsetenv("MORVANE_REMOTED_PORTS");
}

void TestHostDaemon::portsToTry_data()
{
    QTest::addColumn<QString>("ports");
    QTest::addColumn<QList<int>>("expected");
    QList<int> defaults;
    for (int p = 4201; p <= 4240; ++p)
        defaults << p;
    QTest::newRow("empty: 4201 to 4240") << QString() << defaults;
    QTest::newRow("ranges and numbers") << QStringLiteral("5000-5002,6000") << QList<int>{5000, 5001, 5002, 6000};
    QTest::newRow("ascending") << QStringLiteral("6000,5000") << QList<int>{5000, 6000};
}

void TestHostDaemon::portsToTry()
{
    QFETCH(QString, ports);
    QFETCH(QList<int>, expected);
    QCOMPARE(HostDaemon::portsToTry(ports), expected);
}

void TestHostDaemon::noFreePort()
{
    QTcpServer holder;
    QVERIFY(holder.listen(QHostAddress::Any, 0));
    const quint16 taken = holder.serverPort();
    qputenv("ORQ_REMOTED_PORTS", "");
    HostDaemon daemon;
    QSignalSpy failed(&daemon, &HostDaemon::failed);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Unable to listen on port")));
    daemon.start(QStringLiteral("here"), QString::number(taken));
    // Reported, not fatal: the test program is still running.
    QCOMPARE(failed.count(), 1);
    QCOMPARE(failed.at(0).at(0).toString(),
             QStringLiteral("Unable to listen on port(s) %1.\nYou can change the ports with ORQ_REMOTED_PORTS=range (e.g. 4100-4200)")
                 .arg(taken));
    QVERIFY(!daemon.isListening());
}

void TestHostDaemon::noRequestWriter()
{
    const quint16 port = freePort();
    QVERIFY(port != 0);
    HostDaemon daemon;
    QSignalSpy failed(&daemon, &HostDaemon::failed);
    QTest::ignoreMessage(QtWarningMsg, "Unable to write request file securely. This feature is not supported on Windows.");
    daemon.start(QStringLiteral("here"), QString::number(port));
    QCOMPARE(failed.count(), 1);
    QVERIFY(!daemon.isListening());
    // The port is free again.
    QTcpServer again;
    QVERIFY(again.listen(QHostAddress::Any, port));
}

void TestHostDaemon::firstPortThatBinds()
{
    QTcpServer holder;
    QVERIFY(holder.listen(QHostAddress::Any, 0));
    const quint16 free = freePort();
    QVERIFY(free != 0 && free != holder.serverPort());
    HostDaemon daemon;
    HostDaemon::Request written;
    daemon.setRequestWriter([&](const QString &, const HostDaemon::Request &r, QString *, QString *) {
        written = r;
        return true;
    });
    daemon.start(QStringLiteral("here"), QStringLiteral("%1,%2").arg(holder.serverPort()).arg(free));
    QVERIFY(daemon.isListening());
    QCOMPARE(daemon.port(), free);
    QCOMPARE(written.port, free);
    QCOMPARE(written.cookie.size(), 64);
    QVERIFY(isValidChallenge(written.cookie.toLatin1()));
}

void TestHostDaemon::greetsFirstClientOnly()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString readyPath = dir.filePath(QStringLiteral("request.ready"));
    HostDaemon daemon;
    QString location;
    daemon.setRequestWriter([&](const QString &where, const HostDaemon::Request &, QString *ready, QString *) {
        location = where;
        QFile f(readyPath);
        f.open(QIODevice::WriteOnly);
        *ready = readyPath;
        return true;
    });
    QList<QIODeviceXmlStream *> streamReady;
    connect(&daemon, &HostDaemon::streamReady, this, [&](QIODeviceXmlStream *s) { streamReady << s; });
    daemon.start(QStringLiteral("/some/where"), QString::number(freePort()));
    QVERIFY(daemon.isListening());
    QCOMPARE(location, QStringLiteral("/some/where"));
    QCOMPARE(daemon.readyFile(), readyPath);

    // The batch node proves it knows the cookie (KYR_AUTH_MODE=cram).
    AuthSettings settings(1);
    settings.setCookie(daemon.request().cookie);
    QScopedPointer<CramTcpClientXmlStream> first(settings.createClientStream(QStringLiteral("node"), nullptr));
    QVERIFY(first);
    QSignalSpy greeting(first.data(), &XmlStream::receiveMessage);
    QVERIFY(first->connectToHost(QStringLiteral("127.0.0.1"), daemon.port()));
    QVERIFY(TestSupport::waitForSignals(greeting, 1));
    QCOMPARE(greeting.at(0).at(0).toString(), QStringLiteral("Hello BatchNode"));
    QCOMPARE(streamReady.count(), 1);
    QVERIFY(streamReady.at(0) != nullptr);
    // The request is withdrawn.
    QVERIFY(!QFile::exists(readyPath));
    QVERIFY(daemon.readyFile().isEmpty());

    // A second node is turned away.
    QScopedPointer<CramTcpClientXmlStream> second(settings.createClientStream(QStringLiteral("node2"), nullptr));
    QSignalSpy gone(second.data(), &XmlStream::disconnected);
    QSignalSpy goneEarly(second.data(), &XmlStream::disconnectedEarly);
    QSignalSpy secondGreeting(second.data(), &XmlStream::receiveMessage);
    QVERIFY(second->connectToHost(QStringLiteral("127.0.0.1"), daemon.port()));
    QVERIFY(TestSupport::waitUntil([&] { return gone.count() + goneEarly.count() > 0; }));
    QCOMPARE(secondGreeting.count(), 0);
    QCOMPARE(streamReady.count(), 1);
}

void TestHostDaemon::readyFileDeleted()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString readyPath = dir.filePath(QStringLiteral("request.ready"));
    HostDaemon daemon;
    daemon.setPollInterval(20);
    daemon.setRequestWriter([&](const QString &, const HostDaemon::Request &, QString *ready, QString *) {
        QFile f(readyPath);
        f.open(QIODevice::WriteOnly);
        *ready = readyPath;
        return true;
    });
    daemon.start(QString(), QString::number(freePort()));
    QVERIFY(daemon.isListening());
    QTest::ignoreMessage(QtWarningMsg, "The reverse connect request ready has been deleted.");
    QVERIFY(QFile::remove(readyPath));
    QVERIFY(TestSupport::waitUntil([&] { return !daemon.isListening(); }));
}

void TestHostDaemon::stopWhenIdle()
{
    HostDaemon daemon;
    daemon.stop();
    QVERIFY(!daemon.isListening());
    QVERIFY(daemon.readyFile().isEmpty());
}

CORVETH_TEST_GUILESS_MAIN(TestHostDaemon)
#include "tst_hostdaemon.moc"
