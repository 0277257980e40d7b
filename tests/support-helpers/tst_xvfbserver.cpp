// The X server that the suite's tests start for themselves (xvfbserver.h):
// it outlives the comings and goings of its clients, servers started
// together each get a display and a cookie of their own, and one that
// cannot start says why.

#include "testmain.h"
#include "testsupport.h"
#include "xvfbserver.h"

#include <QProcess>
#include <QSet>
#include <QTest>

#include <memory>
#include <thread>
#include <vector>

using namespace TestSupport;

namespace {

struct ClientRun
{
    int exitCode = -1;
    QString output;
};

// Runs an X client to its end; exitCode stays -1 when it did not end by itself.
ClientRun runClient(const QProcessEnvironment &environment, const QString &program, const QStringList &arguments)
{
    QProcess client;
    client.setProcessEnvironment(environment);
    client.setProcessChannelMode(QProcess::MergedChannels);
    client.setStandardInputFile(QProcess::nullDevice());
    client.start(program, arguments);
    ClientRun run;
    if (client.waitForFinished(scaledTimeout(30000)) && client.exitStatus() == QProcess::NormalExit)
        run.exitCode = client.exitCode();
    else
        endProcess(client);
    run.output = QString::fromLocal8Bit(client.readAll());
    return run;
}

} // namespace

class TestXvfbServer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void theServerKeepsItsStateWhenItsLastClientLeaves();
    void serversStartedTogetherHaveADisplayAndACookieEachOfTheirOwn();
    void aServerThatCannotStartSaysWhy();
};

void TestXvfbServer::initTestCase()
{
    if (XvfbServer::program().isEmpty() || findProgram(QStringLiteral("xprop")).isEmpty()
        || findProgram(QStringLiteral("xwininfo")).isEmpty())
        SKIP_FOR_MISSING_PROGRAM("Xvfb (Debian xvfb), xprop and xwininfo (x11-utils)");
}

// A server that reset when its last client left would lose what the client
// left on the root window, and close any connection still being set up at
// that moment: the next program of a test would now and then be refused.
void TestXvfbServer::theServerKeepsItsStateWhenItsLastClientLeaves()
{
    XvfbServer server;
    QString error;
    QVERIFY2(server.start(QStringLiteral("640x480x24"), &error), qPrintable(error));
    QVERIFY(server.display().startsWith(QLatin1Char(':')));
    const QProcessEnvironment environment = server.environment();
    const ClientRun set = runClient(environment, QStringLiteral("xprop"),
                                    {QStringLiteral("-root"), QStringLiteral("-f"), QStringLiteral("CORVETH_TEST_MARK"),
                                     QStringLiteral("8s"), QStringLiteral("-set"), QStringLiteral("CORVETH_TEST_MARK"),
                                     QStringLiteral("kept")});
    QVERIFY2(set.exitCode == 0, qPrintable(set.output));
    const ClientRun get =
        runClient(environment, QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("CORVETH_TEST_MARK")});
    QVERIFY2(get.output.contains(QStringLiteral("\"kept\"")), qPrintable(get.output));
    QVERIFY2(server.stop(), qPrintable(server.log()));
}

// Started at the same moment, as the suite's parallel tests start them: no
// two share a display, and each lets in only the clients with its cookie.
void TestXvfbServer::serversStartedTogetherHaveADisplayAndACookieEachOfTheirOwn()
{
    constexpr size_t count = 6;
    std::vector<std::unique_ptr<XvfbServer>> servers;
    std::vector<QString> errors(count);
    std::vector<char> started(count, 0);
    for (size_t i = 0; i < count; ++i)
        servers.push_back(std::make_unique<XvfbServer>());
    std::vector<std::thread> starts;
    for (size_t i = 0; i < count; ++i)
        starts.emplace_back([&servers, &errors, &started, i] {
            started[i] = servers[i]->start(QStringLiteral("640x480x24"), &errors[i]);
        });
    for (std::thread &start : starts)
        start.join();
    QSet<QString> displays;
    for (size_t i = 0; i < count; ++i) {
        QVERIFY2(started[i], qPrintable(errors[i]));
        displays.insert(servers[i]->display());
    }
    QCOMPARE(size_t(displays.size()), count);
    for (size_t i = 0; i < count; ++i) {
        const QProcessEnvironment own = servers[i]->environment();
        const ClientRun admitted = runClient(own, QStringLiteral("xwininfo"), {QStringLiteral("-root")});
        QVERIFY2(admitted.exitCode == 0, qPrintable(admitted.output));
        QProcessEnvironment another = own;
        another.insert(QStringLiteral("XAUTHORITY"), servers[(i + 1) % count]->authority());
        const ClientRun refused = runClient(another, QStringLiteral("xwininfo"), {QStringLiteral("-root")});
        QVERIFY2(refused.exitCode > 0, qPrintable(refused.output));
    }
}

// At once, not after the wait for a display runs out, with the server's own
// words.
void TestXvfbServer::aServerThatCannotStartSaysWhy()
{
    XvfbServer server;
    QString error;
    QVERIFY(!server.start(QStringLiteral("nonsense"), &error));
    QVERIFY2(error.contains(QStringLiteral("ended before it took a display")), qPrintable(error));
    QVERIFY2(error.contains(QStringLiteral("Invalid screen configuration nonsense")), qPrintable(error));
    QVERIFY(server.display().isEmpty());
    QVERIFY(!server.stop());
}

CORVETH_TEST_MAIN(TestXvfbServer)
#include "tst_xvfbserver.moc"
