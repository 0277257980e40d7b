// The texts a session's start writes: the logbook's environment entry keeps
// secret-looking values out, the automatic log file's name, and whether a
// log is written (a local session logs too).

#include "gui/sessionstarttexts.h"
#include "testmain.h"

#include <QtTest>

// The three functions under test are static and get all their input as arguments, so no session,
// window or clock is needed.
class TestSessionStartTexts : public QObject
{
    Q_OBJECT

private slots:
    void secretLookingValuesAreMasked_data()
    {
        QTest::addColumn<QString>("environment");
        QTest::addColumn<QString>("logged");
        QTest::newRow("plain") << "OMP_NUM_THREADS=4\nPATH=/bin" << "OMP_NUM_THREADS=4\nPATH=/bin";
        QTest::newRow("token") << "GITHUB_TOKEN=abc123" << "GITHUB_TOKEN=****";
        // A mark counts anywhere in the name and in any case, as in db_password and ApiKey. The
        // mask is four asterisks whatever the value's length, so the length is not given away
        // either.
        QTest::newRow("each mark, any case")
            << "db_password=x\nMY_SECRET=y\nApiKey=z\nSESSION_COOKIE=c\nAWS_CREDENTIALS=q"
            << "db_password=****\nMY_SECRET=****\nApiKey=****\nSESSION_COOKIE=****\nAWS_CREDENTIALS=****";
        // The first = ends the name. PASSPHRASE loses all of a=b, not just the part up to the
        // second =, and X keeps its value whole.
        QTest::newRow("value with =") << "PASSPHRASE=a=b\nX=a=b" << "PASSPHRASE=****\nX=a=b";
        // KEYRING holds a mark but has no = and so no value to mask. In =secret the mark stands in
        // the value, and the empty name matches nothing. The final line break survives too.
        QTest::newRow("no value, no name") << "KEYRING\n=secret\n" << "KEYRING\n=secret\n";
    }
    void secretLookingValuesAreMasked()
    {
        QFETCH(QString, environment);
        QFETCH(QString, logged);
        QCOMPARE(SessionStartTexts::maskedEnvironment(environment), logged);
    }

    void automaticLogNames()
    {
        // One-digit parts show the padding: March 4th at 9:05 becomes 2026-03-04_09-05.
        const QDateTime start(QDate(2026, 3, 4), QTime(9, 5));
        QCOMPARE(SessionStartTexts::automaticLogFileName(QStringLiteral("/home/u/solver"), false, 8, start),
                 QStringLiteral("solver_8p_2026-03-04_09-05.log"));
        // Express launch passes -1 processes.
        QCOMPARE(SessionStartTexts::automaticLogFileName(QStringLiteral("/home/u/solver"), true, -1, start),
                 QStringLiteral("express-launch_-1p_2026-03-04_09-05.log"));
        // With no program path there is no base name, so the express-launch name is used although
        // the flag is false.
        QCOMPARE(SessionStartTexts::automaticLogFileName(QString(), false, 2, start),
                 QStringLiteral("express-launch_2p_2026-03-04_09-05.log"));
    }

    void localSessionsLogToo()
    {
        // connected, remote, mode
        QVERIFY(SessionStartTexts::isLoggingOn(true, false, 0));
        // Mode 0 turns the log off for a remote session but not for a local one; without a
        // connection even mode 3 writes none.
        QVERIFY(SessionStartTexts::isLoggingOn(true, true, 2));
        QVERIFY(!SessionStartTexts::isLoggingOn(true, true, 0));
        QVERIFY(!SessionStartTexts::isLoggingOn(false, false, 3));
    }
};

CORVETH_TEST_GUILESS_MAIN(TestSessionStartTexts)
#include "tst_sessionstarttexts.moc"
