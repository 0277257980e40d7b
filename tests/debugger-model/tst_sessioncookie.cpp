// The session cookie never reaches the communications log (the support
// information included), and a session without cookies says so.

#include "modelsession.h"

#include "debugger/model/sessioncookie.h"
#include "testmain.h"

#include <QSignalSpy>
#include <QtTest>

class TestSessionCookie : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { installScriptedLaunchSide(); }

    // Each row pairs a text with what may be logged of it. Only the value is replaced: the option
    // or variable name and whatever follows, such as the port, stay readable.
    void cookiesAreHidden_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("hidden");
        QTest::newRow("option and value") << "backend --kyrsessioncookie 9f8e7d --kyrport 4242"
                                          << "backend --kyrsessioncookie <hidden> --kyrport 4242";
        QTest::newRow("option with =") << "--kyrsessioncookie=9f8e7d" << "--kyrsessioncookie=<hidden>";
        QTest::newRow("environment") << "A=1 MORVANE_SESSION_COOKIE=9f8e7d\nKYR_SESSION_COOKIE=x"
                                     << "A=1 MORVANE_SESSION_COOKIE=<hidden>\nKYR_SESSION_COOKIE=<hidden>";
        // This name also ends in SESSION_COOKIE, but its value is only a switch and must not be
        // hidden.
        QTest::newRow("the switch itself stays") << "MORVANE_NO_SESSION_COOKIE=yes" << "MORVANE_NO_SESSION_COOKIE=yes";
        QTest::newRow("no cookie") << "--kyrnosessioncookie" << "--kyrnosessioncookie";
    }
    void cookiesAreHidden()
    {
        QFETCH(QString, text);
        QFETCH(QString, hidden);
        QCOMPARE(hideSessionCookies(text), hidden);
    }

    // Covers two ways into the log: a line written directly, and the last exception's text, which
    // shutdownOnce() adds. Hence the two entries waited for.
    void theLogNeverCarriesTheCookie()
    {
        ModelSession session;
        session.system->writeToLog(QString(), QStringLiteral("started --kyrsessioncookie 9f8e7d"));
        session.system->setLastExceptionText(QStringLiteral("failed: KYR_SESSION_COOKIE=9f8e7d"));
        session.system->shutdownOnce(false);
        QTRY_VERIFY(session.far && session.far->log.size() == 2);
        for (const auto &entry : session.far->log)
            QVERIFY2(!entry.second.contains(QLatin1String("9f8e7d")), qPrintable(entry.second));
        QCOMPARE(session.far->log.first().second, QStringLiteral("started --kyrsessioncookie <hidden>"));
        ScriptedLaunchContextImpl::last()->finishShutdown();
        session.far = nullptr;
    }

    void runningWithoutCookiesWarns()
    {
        // Needed only while the session is constructed, which is when the warning is printed.
        qputenv("KYR_NO_SESSION_COOKIE", "1");
        QTest::ignoreMessage(QtWarningMsg, qPrintable(sessionCookiesOffWarning()));
        ModelSession session;
        qunsetenv("KYR_NO_SESSION_COOKIE");
        // The spy is attached after construction and still catches the message, because that is
        // sent only once the event loop runs in settle().
        QSignalSpy message(session.system.get(), &VSystem2::startupMessage);
        ModelSession::settle();
        QCOMPARE(message.count(), 1);
        QCOMPARE(message.first().first().toString(), sessionCookiesOffWarning());
    }
};

CORVETH_TEST_GUILESS_MAIN(TestSessionCookie)
#include "tst_sessioncookie.moc"
