// The automatic session file's name: it follows the program (its file name
// and a hash of its whole path), ignores the batch system's job directory,
// and lives in "autosave" of the configuration directory, which is made
// when missing.

#include "gui/autosession.h"
#include "portal/portal.h"
#include "scriptedlaunchside.h"
#include "launch/launchservices.h"
#include "portal/portalservices.h"
#include "testmain.h"
#include "testsupport.h"

#include <QDir>
#include <QFileInfo>
#include <QtTest>

class TestAutoSession : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { installScriptedLaunchSide(); }

    void theNameFollowsTheProgram_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<bool>("same");
        // The file name is the same, so only the hash over the whole path keeps the two sessions
        // apart.
        QTest::newRow("same name, other directory") << "/home/u/a/prog" << "/home/u/b/prog" << false;
        // The job number directory is dropped before hashing, so 11 and 12 lead to the same
        // session file.
        QTest::newRow("other spool job") << "/var/spool/alps/11/a.out" << "/var/spool/alps/12/a.out" << true;
        QTest::newRow("other alps spool job") << "/x/alps/spool/9/a.out" << "/x/alps/spool/123/a.out" << true;
        // Only a number counts as a job directory: "x" stays in the path and changes the hash.
        QTest::newRow("spool without job number") << "/var/spool/alps/a.out" << "/var/spool/alps/x/a.out" << false;
        QTest::newRow("same program") << "/home/u/run/prog" << "/home/u/run/prog" << true;
    }
    void theNameFollowsTheProgram()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(bool, same);
        const QString a = AutoSession::fileNameIn(QStringLiteral("/d"), first);
        const QString b = AutoSession::fileNameIn(QStringLiteral("/d"), second);
        QCOMPARE(a == b, same);
        // The visible part is the program's own file name followed by a hyphen, as in "prog-",
        // which keeps the files recognisable.
        QVERIFY(QFileInfo(a).fileName().startsWith(QFileInfo(first).fileName() + QLatin1Char('-')));
        QCOMPARE(QFileInfo(a).path(), QStringLiteral("/d"));
    }

    // The hash is the 32-bit string hash (h = 31 h + c) in base 36.
    void theHashIsTheStringHashInBase36()
    {
        QCOMPARE(AutoSession::pathHash(QString()), QStringLiteral("0"));
        // In base 36, 97 is 2 * 36 + 25, and the digit for 25 is "p". In the same way 3105 is 2 *
        // 1296 + 14 * 36 + 9, which reads "2e9".
        QCOMPARE(AutoSession::pathHash(QStringLiteral("a")), QStringLiteral("2p")); // 97
        // "ab" = 97 * 31 + 98 = 3105
        QCOMPARE(AutoSession::pathHash(QStringLiteral("ab")), QString::number(3105, 36));
        // Wraps modulo 2^32 and stays unsigned.
        quint32 h = 0;
        const QString path = QStringLiteral("/home/u/run/prog");
        for (QChar c : path)
            h = 31u * h + c.unicode();
        // h is a quint32, so the unsigned overload of number() is used and a hash with the top bit
        // set gets no minus sign.
        QCOMPARE(AutoSession::pathHash(path), QString::number(h, 36));
        QCOMPARE(AutoSession::fileNameIn(QStringLiteral("/d"), path),
                 QStringLiteral("/d/prog-") + QString::number(h, 36));
        // Just the number is cut out; directories below it, here "bin", remain.
        QCOMPARE(AutoSession::stableExecutablePath(QStringLiteral("/var/spool/alps/123/bin/a.out")),
                 QStringLiteral("/var/spool/alps/bin/a.out"));
    }

    void theDirectoryIsMadeOnTheProgramsSide()
    {
        // Replaces the home directory before fileFor() runs, so "autosave" is not made in the real
        // one.
        TestSupport::TemporaryHome home;
        Portal *portal = Portal::instance();
        QVERIFY(portal);
        // Without a program or without a portal there is no name to build, and the result is a
        // null string.
        QVERIFY(AutoSession::fileFor(QStringList(), portal).isNull());
        QVERIFY(AutoSession::fileFor(QStringList{QStringLiteral("/p")}, nullptr).isNull());
        // With several programs, the first one names the file.
        const QString file = AutoSession::fileFor(QStringList{QStringLiteral("/opt/job/solver"),
                                                              QStringLiteral("/opt/job/helper")}, portal);
        QVERIFY2(QFileInfo(file).fileName().startsWith(QStringLiteral("solver-")), qPrintable(file));
        const QFileInfo directory(QFileInfo(file).path());
        QCOMPARE(directory.fileName(), QStringLiteral("autosave"));
        QVERIFY(directory.isDir());
        // Both sides are made canonical, because the temporary home may itself be reached through
        // a symbolic link.
        QCOMPARE(directory.canonicalFilePath(),
                 QDir(QDir(home.path()).filePath(QStringLiteral(".morvane/autosave"))).canonicalPath());
    }
};

CORVETH_TEST_SERVICES(TestAutoSession, registerPortalServices(); registerSessionLaunchService();)
CORVETH_TEST_MAIN(TestAutoSession)
#include "tst_autosession.moc"
