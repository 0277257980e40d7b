// A session whose cookies are turned off says so in its launch log when the
// root tree server's session is accepted; one with cookies says nothing.

#include "launchsidetesting.h"
#include "launch/launchcontextimpl.h"
#include "launch/lsystem2impl.h"
#include "testmain.h"

#include <QSignalSpy>
#include <QtTest>

using namespace LaunchSideTesting;
using launch::internal::LaunchContextImpl;

// The same launch runs once with session cookies and once without, and the log messages sent
// during the start of the tree server are counted. The switch goes into the configuration before
// the session is built from it, and the spy is in place before the start.
class TestSessionCookieWarning : public QObject
{
    Q_OBJECT

private slots:
    void cookiesOffAreLogged_data()
    {
        QTest::addColumn<bool>("cookies");
        QTest::newRow("on") << true;
        QTest::newRow("off") << false;
    }

    void cookiesOffAreLogged()
    {
        QFETCH(bool, cookies);
        Stage stage;
        LaunchConfig config = testConfig();
        config.setUseSessionCookies(cookies);
        Session session(config);
        QSignalSpy log(session.context(), &LaunchContextImpl::logMsg);
        stage.useTreeServerScript(QStringLiteral("treeserver-ok.script"), 4242);
        QVERIFY(session.system()->initFileNames());
        QVERIFY(session.system()->startTreeServer({4242}, QString(), QString(), QString()));
        int warnings = 0;
        for (const QList<QVariant> &entry : qAsConst(log)) {
            // Only the fixed part of the entry's heading is compared, because the time that
            // follows differs from run to run.
            if (entry.at(0).toString().startsWith(QLatin1String("LSystem2Impl.acceptSession time=\""))
                && entry.at(1).toString().contains(QLatin1String("session cookies are turned off")))
                ++warnings;
        }
        // Exactly one warning is wanted: a repeated one fails the test just as a missing one does.
        QCOMPARE(warnings, cookies ? 0 : 1);
    }
};

CORVETH_TEST_GUILESS_MAIN(TestSessionCookieWarning)
#include "tst_sessioncookiewarning.moc"
