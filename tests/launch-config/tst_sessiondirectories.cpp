// A session's directory and file names, and the permissions of what the
// launch side creates there: a 0700 directory of the user's own, 0600
// "latest" copies, and files under TMPDIR used only when they are the
// user's own.

#include "common/syscalls.h"
#include "launch/sessiondetails.h"
#include "testmain.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using launch::internal::SessionDetails;

namespace {

int modeOf(const QString &path)
{
    struct stat info;
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    return int(info.st_mode & 07777);
}

bool isLink(const QString &path)
{
    struct stat info;
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISLNK(info.st_mode);
}

QString textOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

SessionDetails sessionOn(const QString &hosts, int session, const QString &cookie = QString())
{
    SessionDetails details;
    QString element = QStringLiteral("<session host=\"%1\" port=\"4000\" session=\"%2\"").arg(hosts).arg(session);
    if (!cookie.isNull())
        element += QStringLiteral(" cookie=\"%1\"").arg(cookie);
    details.load(QStringLiteral("/nonexistent/session-file"), element + QStringLiteral("/>"));
    return details;
}

} // namespace

class TestSessionDirectories : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        sc_unsetenv("KYR_SESSION_PATH");
        sc_unsetenv("TMPDIR");
    }
    void cleanup() { init(); }

    void namesFollowOneScheme()
    {
        TestSupport::TemporaryHome home;
        const SessionDetails withCookie = sessionOn(QStringLiteral("login1,login2"), 12, QStringLiteral("abc"));
        QCOMPARE(withCookie.prefix(), QStringLiteral("login1-12-00017862"));
        const QString directory = home.path() + QStringLiteral("/.morvane/session");
        QCOMPARE(withCookie.sessionDirectory(false), directory);
        QCOMPARE(withCookie.topologyFile(false), directory + QStringLiteral("/topology-login1-12-00017862"));
        QCOMPARE(withCookie.hostsFile(), directory + QStringLiteral("/hosts-login1-12-00017862"));
        QCOMPARE(withCookie.pidFileName(QStringLiteral("backend"), QStringLiteral("n3")),
                 QStringLiteral("backend-login1-12-00017862-n3.pid"));
        QCOMPARE(withCookie.restartFile(QStringLiteral("x")), directory + QStringLiteral("/restart-x"));
        QCOMPARE(withCookie.procTableFile(), QStringLiteral("/nonexistent/session-file.proctable"));

        SessionDetails noCookie = sessionOn(QStringLiteral("node1"), 3, QStringLiteral("abc"));
        noCookie.setUseCookie(false);
        QCOMPARE(noCookie.fileName(QStringLiteral("topology")), QStringLiteral("topology-node1-3"));
        QCOMPARE(SessionDetails().prefix(), QStringLiteral("--1"));
        QVERIFY(SessionDetails::installationSessionDirectory().endsWith(QLatin1String("/session")));
    }

    void sessionFileNames()
    {
        TestSupport::TemporaryHome home;
        const QString directory = home.path() + QStringLiteral("/.morvane/session");
        const SessionDetails details = sessionOn(QStringLiteral("login1"), 5);
        QCOMPARE(details.sessionFileName(0, false), directory + QStringLiteral("/login1-latest"));
        QCOMPARE(SessionDetails().sessionFileName(0, false), directory + QStringLiteral("/latest"));
        QCOMPARE(details.sessionFileName(7, false), directory + QStringLiteral("/login1-7"));
    }

    void createdDirectoriesAreTheUsersOwn()
    {
        TestSupport::TemporaryHome home;
        const QString config = home.path() + QStringLiteral("/.morvane");
        QVERIFY(QDir().mkdir(config));
        QVERIFY(::chmod(QFile::encodeName(config).constData(), 0755) == 0);
        const QString directory = SessionDetails::sessionDirectory(QString(), true);
        QCOMPARE(directory, config + QStringLiteral("/session"));
        QCOMPARE(modeOf(config), 0700);
        QCOMPARE(modeOf(directory), 0700);

        // "~" is the home directory, not a folder of that name.
        QCOMPARE(SessionDetails::sessionDirectory(QStringLiteral("~"), false), directory);
    }

    void linkedDirectoryIsNotUsed()
    {
        TestSupport::TemporaryHome home;
        QTemporaryDir elsewhere;
        QVERIFY(QFile::link(elsewhere.path(), home.path() + QStringLiteral("/.morvane")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("is a link or cannot be opened")));
        SessionDetails::sessionDirectory(QString(), true);
        QVERIFY(!QFile::exists(elsewhere.filePath(QStringLiteral("session"))));
    }

    void sessionPathSwitchCreatesNothing()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("given"));
        qputenv("KYR_SESSION_PATH", QFile::encodeName(path));
        SessionDetails details = sessionOn(QStringLiteral("h"), 1);
        QCOMPARE(details.sessionDirectory(true), path);
        QCOMPARE(details.topologyFile(true), path + QStringLiteral("/topology-h-1"));
        QVERIFY(!QFile::exists(path));
    }

    // The copies are 0600 whatever the session file's mode, and a link
    // planted under a "latest" name is replaced, not written through.
    void latestCopiesArePrivate()
    {
        TestSupport::TemporaryHome home;
        QTemporaryDir elsewhere;
        const SessionDetails details = sessionOn(QStringLiteral("login1"), 9);
        const QString directory = details.sessionDirectory(true);
        const QString sessionFile = directory + QStringLiteral("/login1-9");
        QVERIFY(TestSupport::writeFile(sessionFile, "<session host=\"login1\"/>"));
        QVERIFY(::chmod(QFile::encodeName(sessionFile).constData(), 0644) == 0);
        const QString victim = elsewhere.filePath(QStringLiteral("victim"));
        QVERIFY(TestSupport::writeFile(victim, "keep"));
        QVERIFY(QFile::link(victim, directory + QStringLiteral("/latest")));

        QCOMPARE(details.sessionFileName(9, true), sessionFile);
        for (const QString &copy : {QStringLiteral("/latest"), QStringLiteral("/login1-latest")}) {
            QVERIFY(!isLink(directory + copy));
            QCOMPARE(modeOf(directory + copy), 0600);
            QCOMPARE(textOf(directory + copy), QStringLiteral("<session host=\"login1\"/>"));
        }
        QCOMPARE(textOf(victim), QStringLiteral("keep"));
    }

    void temporaryDirectoryFilesMustBeTheUsersOwn_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("link");
        QTest::addColumn<bool>("used");
        QTest::newRow("private") << 0600 << false << true;
        QTest::newRow("group readable") << 0640 << false << true;
        QTest::newRow("group writable") << 0620 << false << false;
        QTest::newRow("world writable") << 0666 << false << false;
        QTest::newRow("link") << 0600 << true << false;
    }

    void temporaryDirectoryFilesMustBeTheUsersOwn()
    {
        QFETCH(int, mode);
        QFETCH(bool, link);
        QFETCH(bool, used);
        TestSupport::TemporaryHome home;
        QTemporaryDir tmp;
        qputenv("TMPDIR", QFile::encodeName(tmp.path()));
        const SessionDetails details = sessionOn(QStringLiteral("h"), 2);
        for (const QString &kind : {QStringLiteral("topology"), QStringLiteral("tarball")}) {
            const QString candidate = tmp.filePath(details.fileName(kind));
            const QString real = link ? tmp.filePath(QStringLiteral("real-") + kind) : candidate;
            QVERIFY(TestSupport::writeFile(real, "x"));
            QVERIFY(::chmod(QFile::encodeName(real).constData(), mode_t(mode)) == 0);
            if (link)
                QVERIFY(QFile::link(real, candidate));
        }
        if (!used)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Ignoring .*topology-h-2")));
        const QString topology = details.topologyFile(false);
        QCOMPARE(topology == tmp.filePath(QStringLiteral("topology-h-2")), used);
        if (!used) {
            QCOMPARE(topology, details.sessionDirectory(false) + QStringLiteral("/topology-h-2"));
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Ignoring .*tarball-h-2")));
        }
        QCOMPARE(details.tarballFile(false) == tmp.filePath(QStringLiteral("tarball-h-2")), used);
    }

    // A name in the session directory is remembered; one under TMPDIR is
    // looked for afresh every time.
    void tarballNameIsCachedOnlyInTheSessionDirectory()
    {
        TestSupport::TemporaryHome home;
        QTemporaryDir tmp;
        qputenv("TMPDIR", QFile::encodeName(tmp.path()));
        const SessionDetails details = sessionOn(QStringLiteral("h"), 2);
        const QString inTmp = tmp.filePath(QStringLiteral("tarball-h-2"));
        QVERIFY(TestSupport::writeFile(inTmp, "x"));
        QVERIFY(::chmod(QFile::encodeName(inTmp).constData(), 0600) == 0);
        QCOMPARE(details.tarballFile(false), inTmp);
        QVERIFY(QFile::remove(inTmp));
        const QString inSession = details.sessionDirectory(false) + QStringLiteral("/tarball-h-2");
        QCOMPARE(details.tarballFile(false), inSession);
        QVERIFY(TestSupport::writeFile(inTmp, "x"));
        QVERIFY(::chmod(QFile::encodeName(inTmp).constData(), 0600) == 0);
        QCOMPARE(details.tarballFile(false), inSession);
    }
};

CORVETH_TEST_GUILESS_MAIN(TestSessionDirectories)
#include "tst_sessiondirectories.moc"
