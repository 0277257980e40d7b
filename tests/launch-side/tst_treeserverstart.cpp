// The start of the root tree server: its command line, the two-line start
// handshake against a fake tree server (the stream peer behind a script in
// the staged libexec directory), the message relay and the communications
// log.

#include "launchsidetesting.h"

#include "common/productpaths.h"
#include "launch/sessiondetails.h"
#include "protocol/exceptionbase.h"
#include "protocol/stream/processxmlstream.h"
#include "testmain.h"

#include <QFileInfo>
#include <memory>
#include <QSignalSpy>
#include <QtTest>

using namespace LaunchSideTesting;
using launch::internal::LSystem2Impl;

class TestTreeServerStart : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        for (const char *name : { "NO_SESSION_COOKIE", "ROOT_TREESERVER_LOG", "SPONTANEOUS_QUANTUM",
                                  "SPONTANEOUS_INITIAL_QUOTA", "DEBUG", "LOG", "LOGS", "HOST" })
            TestSupport::unsetSwitch(name);
        traits() = TestTraits();
    }

    void commandLineOfADefaultStart()
    {
        Stage stage;
        Session session(testConfig());
        const QStringList line = session.system()->treeServerCommandLine({ 4242, 4243 });
        QCOMPARE(line.first(), stage.file(QStringLiteral("corveth-treeserver")));
        QCOMPARE(line.mid(1), (QStringList{ "--root", "--listenport", "4242,4243" }));
    }

    void cookiesTurnedOffStillStartButWarn()
    {
        Stage stage;
        qputenv("KYR_NO_SESSION_COOKIE", "1");
        Session session(testConfig());
        // The warning is given once a process; whichever call comes first
        // gives it.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Session cookies are turned off")));
        const QStringList line = session.system()->treeServerCommandLine({ 4242 });
        QVERIFY(line.contains(QStringLiteral("--kyrnosessioncookie")));
        qunsetenv("KYR_NO_SESSION_COOKIE");
        QVERIFY(!session.system()->treeServerCommandLine({ 4242 }).contains(QStringLiteral("--kyrnosessioncookie")));
    }

    void cookiesTurnedOffInTheSettingsAreShownToTheUser()
    {
        Stage stage;
        stage.useTreeServerScript(QStringLiteral("treeserver-ok.script"), 4242);
        LaunchConfig config = testConfig();
        config.setUseSessionCookies(false);
        Session session(config);
        QSignalSpy shown(session.context(), &launch::internal::LaunchContextImpl::startupMessage);
        QVERIFY(session.system()->startTreeServer({ 4242 }, QString(), QString(), QString()));
        QVERIFY(stage.treeServerArguments().contains(QStringLiteral("--kyrnosessioncookie")));
        QCOMPARE(shown.count(), 1);
        QVERIFY(shown.first().first().toString().contains(QLatin1String("session cookies are turned off")));
        QVERIFY(session.system()->getKyrDebuggerArguments().contains(QStringLiteral("--kyrnosessioncookie")));
        // No cookie file for a session without cookies.
        QVERIFY(!QFileInfo::exists(stage.sessionFile() + QStringLiteral(".cookie")));
    }

    void oneLogSwitchNamesBothLogs()
    {
        Stage stage;
        qputenv("KYR_ROOT_TREESERVER_LOG", QFile::encodeName(stage.file(QStringLiteral("ts.log"))));
        Session session(testConfig());
        const QStringList line = session.system()->treeServerCommandLine({ 1 });
        qunsetenv("KYR_ROOT_TREESERVER_LOG");
        const int log = line.indexOf(QStringLiteral("--log"));
        const int client = line.indexOf(QStringLiteral("--clientlog"));
        QVERIFY(log > 0 && client > 0);
        QCOMPARE(line.at(log + 1), stage.file(QStringLiteral("ts.log")));
        QCOMPARE(line.at(client + 1), line.at(log + 1));
    }

    void quantum_data()
    {
        QTest::addColumn<QByteArray>("quantum");
        QTest::addColumn<QByteArray>("initialQuota");
        QTest::addColumn<int>("expected");
        QTest::newRow("neither") << QByteArray() << QByteArray() << 262144;
        QTest::newRow("initial quota") << QByteArray() << QByteArray("1000") << 1000;
        QTest::newRow("quantum first") << QByteArray("77") << QByteArray("1000") << 77;
        QTest::newRow("not a number") << QByteArray("lots") << QByteArray() << 262144;
    }

    void quantum()
    {
        QFETCH(QByteArray, quantum);
        QFETCH(QByteArray, initialQuota);
        QFETCH(int, expected);
        if (!quantum.isNull())
            qputenv("KYR_SPONTANEOUS_QUANTUM", quantum);
        if (!initialQuota.isNull())
            qputenv("KYR_SPONTANEOUS_INITIAL_QUOTA", initialQuota);
        QCOMPARE(LSystem2Impl::spontaneousQuantum(), expected);
    }

    void acceptedHandshakeCarriesTheSessionTraffic()
    {
        Stage stage;
        stage.useTreeServerScript(QStringLiteral("treeserver-ok.script"), 4242);
        Session session(testConfig());
        QVERIFY(session.system()->initFileNames());
        QCOMPARE(session.system()->getSession(), -1);
        QVERIFY(session.system()->getUserConnectionDetails().isNull());

        QVERIFY(session.system()->startTreeServer({ 4242, 4243 }, QString(), QString(), QString()));
        QCOMPARE(stage.treeServerArguments(), (QStringList{ "--root", "--listenport", "4242,4243" }));
        QCOMPARE(session.context()->treeServerPort(), quint16(4242));
        QCOMPARE(session.system()->getSession(), 7);
        QCOMPARE(session.system()->getUserPort(), 4242u);
        QCOMPARE(session.system()->getSessionFileName(), stage.sessionFile());
        QCOMPARE(session.system()->getUserConnectionDetails(), QStringLiteral("(node1:4242)"));
        QCOMPARE(session.context()->sessionDirectories()->cookie(), QString::fromLatin1(Stage::cookieText));

        // The daemons' cookie file: the user's alone.
        const QFileInfo cookieFile(stage.sessionFile() + QStringLiteral(".cookie"));
        QVERIFY(cookieFile.exists());
        QCOMPARE(cookieFile.permissions() & 0x0077, QFileDevice::Permissions());
        QCOMPARE(readText(cookieFile.filePath()), QString::fromLatin1(Stage::cookieText));

        QSignalSpy replies(session.system(), &LSystem2Impl::receiveMessage);
        session.system()->sendMessage(QStringLiteral("<command name=\"ping\" uid=\"11\"/>"));
        QVERIFY(TestSupport::waitForSignals(replies));
        QVERIFY(replies.first().first().toString().contains(QLatin1String("name=\"ack\"")));
    }

    // What the stream drops between frames goes on to the front end, which
    // may find a reply in it that lost its frame.
    void junkBetweenFramesGoesOn()
    {
        Stage stage;
        stage.useTreeServerScript(QStringLiteral("treeserver-junk.script"), 4242);
        Session session(testConfig());
        QVERIFY(session.system()->initFileNames());
        QVERIFY(session.system()->startTreeServer({ 4242 }, QString(), QString(), QString()));
        QSignalSpy replies(session.system(), &LSystem2Impl::receiveMessage);
        QSignalSpy junk(session.system(), &LSystem2Impl::receiveJunk);
        session.system()->sendMessage(QStringLiteral("<command name=\"ping\" uid=\"11\"/>"));
        QVERIFY(TestSupport::waitForSignals(replies, 2));
        QCOMPARE(junk.count(), 1);
        QVERIFY2(junk.first().first().toString().startsWith(QLatin1String("<response name=\"status\" uid=\"12\"")),
                 qPrintable(junk.first().first().toString()));
        QVERIFY(replies.at(1).first().toString().contains(QLatin1String("uid=\"13\"")));
    }

    void handshakeOnAPortNotAskedForFailsTheStart()
    {
        Stage stage;
        stage.useTreeServerScript(QStringLiteral("treeserver-wrongport.script"), 0);
        Session session(testConfig());
        QVERIFY(session.system()->initFileNames());
        QSignalSpy reports(session.context(), &launch::internal::LaunchContextImpl::reportException);
        QVERIFY(!session.system()->startTreeServer({ 4242 }, QString(), QString(), QString()));
        QCOMPARE(reports.count(), 1);
        QCOMPARE(reports.first().first().value<ExceptionBase>().codePath(), QStringLiteral("16007, 5801"));
        QVERIFY(!QFileInfo::exists(stage.sessionFile() + QStringLiteral(".cookie")));
    }

    // Without the suite's remote programs the start names the one that is
    // missing, as the installation holds it.
    void missingTreeServerIsNamed()
    {
        Stage stage;
        QVERIFY(QFile::remove(stage.file(QStringLiteral("corveth-treeserver"))));
        const QString installation = ProductPaths::instance()->installationDirectory();
        Session session(testConfig());
        ExceptionBase *thrown = nullptr;
        try {
            session.system()->startTreeServer({ 4242 }, QString(), QString(), QString());
        } catch (ExceptionBase *e) {
            thrown = e;
        }
        QVERIFY(thrown);
        const std::unique_ptr<ExceptionBase> error(thrown);
        QCOMPARE(error->codePath(), QStringLiteral("16001"));
        QCOMPARE(error->messages(),
                 QStringList(QStringLiteral("corveth-treeserver is not installed in %1: the Tavik Corveth remote "
                                            "programs are not installed.")
                                 .arg(installation)));
    }

    void unexpectedFirstLineFailsTheStart()
    {
        Stage stage;
        stage.useTreeServerScript(QStringLiteral("treeserver-garbage.script"), 0);
        Session session(testConfig());
        QSignalSpy reports(session.context(), &launch::internal::LaunchContextImpl::reportException);
        QVERIFY(!session.system()->startTreeServer({ 4242 }, QString(), QString(), QString()));
        QCOMPARE(reports.count(), 1);
        const ExceptionBase error = reports.first().first().value<ExceptionBase>();
        QCOMPARE(error.codePath(), QStringLiteral("16006, 5801"));
        QVERIFY(error.messages().first().startsWith(QLatin1String("Welcome to some other program\n")));
    }

    void framedExceptionInsteadOfTheSessionLine()
    {
        Stage stage;
        stage.useTreeServerScript(QStringLiteral("treeserver-exception.script"), 0);
        Session session(testConfig());
        QSignalSpy exceptions(session.system(), &LSystem2Impl::treeServerRawXmlException);
        QVERIFY(!session.system()->startTreeServer({ 4242 }, QString(), QString(), QString()));
        QCOMPARE(exceptions.count(), 1);
        QVERIFY(exceptions.first().first().toString().startsWith(QLatin1String("<response name=\"exception\">")));
    }

    void debugFramesAheadOfTheSessionLineAreLoggedAndCutOff()
    {
        Stage stage;
        stage.useTreeServerScript(QStringLiteral("treeserver-debugframes.script"), 4242);
        Session session(testConfig());
        QSignalSpy logged(session.context(), &launch::internal::LaunchContextImpl::logMsg);
        QSignalSpy reports(session.context(), &launch::internal::LaunchContextImpl::reportException);
        QVERIFY(session.system()->startTreeServer({ 4242 }, QString(), QString(), QString()));
        // The start line, then the two frames; what follows them is the
        // session line.
        QCOMPARE(logged.count(), 3);
        QCOMPARE(logged.at(1).at(1).toString(), QStringLiteral("<debug a=\"1\">one</debug>"));
        QCOMPARE(logged.at(2).at(1).toString(), QStringLiteral("<debug a=\"2\">two</debug>"));
        QCOMPARE(reports.count(), 0);
        QCOMPARE(session.system()->getSession(), 7);
    }

    void communicationsLogShowsNoCookie()
    {
        Stage stage;
        stage.useTreeServerScript(QStringLiteral("treeserver-ok.script"), 4242);
        Session session(testConfig());
        const QString log = stage.file(QStringLiteral("comms.log"));
        QVERIFY(session.system()->startTreeServer({ 4242 }, log, QStringLiteral("extended info"), QString()));
        session.context()->emitLogMsg(QStringLiteral("launcher.command"),
                                      QStringLiteral("mpirun --kyrsessioncookie ") + QString::fromLatin1(Stage::cookieText));
        session.system()->writeToLog(QStringLiteral("auth_mode extra=\"1\""), QStringLiteral("cram"));
        session.system()->shutdown(ShutdownStep::DeleteTreeServerStream);
        const QString text = readText(log);
        QVERIFY(text.contains(QLatin1String("extended info")));
        QVERIFY(text.contains(QLatin1String("<ssl_info>TLS-PSK unavailable.</ssl_info>")));
        QVERIFY(text.contains(QLatin1String("<launcher.command>mpirun --kyrsessioncookie ****</launcher.command>")));
        QVERIFY(text.contains(QLatin1String("<auth_mode extra=\"1\">cram</auth_mode>")));
        QVERIFY(!text.contains(QLatin1String(Stage::cookieText)));
    }

    void relaySlotsWithoutAStreamDoNothing()
    {
        Session session(testConfig());
        session.system()->sendMessage(QStringLiteral("<command/>"));
        session.system()->replenishQuota();
        session.system()->quiesce();
        session.system()->writeToLog(QString(), QStringLiteral("text"));
        QVERIFY(!session.system()->hasTreeServerStream());
        QCOMPARE(session.system()->getUserPort(), 0u);
    }
};

CORVETH_TEST_GUILESS_MAIN(TestTreeServerStart)
#include "tst_treeserverstart.moc"
