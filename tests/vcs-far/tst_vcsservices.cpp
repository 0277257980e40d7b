// The three version-control back ends with the real git, hg and svn, on
// repositories made here (an author "é"; files "-x.c", "a b.c", "é.c" and
// "v@2.c", which Subversion would read as a peg revision, in a tracked
// directory; two commits in two zones, the first at a wall clock that falls
// into this test's daylight-saving gap; an uncommitted change), reached as the front end reaches them: through the in-process portal,
// the client proxies and the system registry. Also the program runner's
// failures and the environments the programs get.
//
// The repositories are made once and the last two tests commit into them.
// The whole takes 10 to 20 seconds: it runs the three programs a few hundred
// times (each start of hg, a Python program, takes about a tenth of a
// second), which is what makes it a test of the real programs.

#include "gui/guiservices.h"
#include "gui/vcs/gitimplworker.h"
#include "gui/vcs/gitproxy.h"
#include "gui/vcs/mercurialimplworker.h"
#include "gui/vcs/subversionimplworker.h"
#include "gui/vcs/systemregistry.h"
#include "gui/vcs/vcsprogram.h"
#include "offlinetesting.h"
#include "portal/portalservices.h"
#include "remote/frontendlocalportal.h"
#include "testmain.h"
#include "testsupport.h"

#include <QDir>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace TestSupport;
using version_control::Info;
using version_control::SystemRegistry;

namespace {

// Spelled as its two UTF-8 bytes, so that the letter does not hang on the encoding the compiler
// assumes for this source. It goes into file names, commit messages and the author, where a wrong
// decoding shows up as a failed comparison.
const QString Eacute = QString::fromUtf8("\xc3\xa9");
// Central European time; its gap is 02:00-03:00 on the last Sunday of
// March. Written as a rule, so that no zone database is needed.
const char *const TestZone = "CET-1CEST,M3.5.0,M10.5.0/3";

// 28 March 2021 is the last Sunday of March, so under TestZone the clock jumps from 02:00 to 03:00
// that day. Code that took 02:30 for local time would have no such time to return, and the
// comparison in annotation() would fail.
QDateTime firstCommitDate()
{
    return QDateTime(QDate(2021, 3, 28), QTime(2, 30), Qt::UTC); // 02:30 +0000, in the gap here
}

// 01:00 at eight hours behind UTC is 09:00 UTC. Ordered by wall clock (02:30 against 01:00) the
// two commits would swap places; ordered by instant this one is the newer.
QDateTime secondCommitDate()
{
    return QDateTime(QDate(2021, 3, 28), QTime(9, 0), Qt::UTC); // 01:00 -0800: earlier wall clock, later instant
}

// Bare names; Repository::file() puts them under dir(). "a b.c" is the one that initTestCase()
// changes afterwards, so tests that need an unmodified file have to use one of the others.
QStringList fixtureFileNames()
{
    return {QStringLiteral("-x.c"), QStringLiteral("a b.c"), Eacute + QStringLiteral(".c"), QStringLiteral("v@2.c")};
}

// What the tests expect of one system. A make function fills it and puts it into m_repositories
// after its last command has succeeded, so an entry stands for a complete repository.
struct Repository
{
    int type = version_control::NoSystem;
    // Compared for equality with getRootDirectory(), so symbolic links in the temporary path have
    // to be resolved first.
    QString root;            // working copy root (canonical)
    // Oldest first: annotation() takes positions in this list as the expected line revisions.
    QStringList revisions;   // first and second commit
    // Written down by the make functions before the change exists, so each of them has to foresee
    // how its system will report a modified working copy.
    QString currentRevision; // as the back end reports it, the change made
    QString dir() const { return root + QStringLiteral("/dir"); }
    QString file(const QString &name) const { return dir() + QLatin1Char('/') + name; }
};

} // namespace

// Qt Test runs the slots in the order of their declaration, and the order matters here. The tests
// before commitAndStatus() rely on the uncommitted change in "a b.c", commitAndStatus() uses it
// up, and deletedFiles() counts on the revision made there. A new test that needs the change
// belongs above commitAndStatus().
class TestVcsServices : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void trackedPaths_data() { systemRows(); }
    void trackedPaths();
    void annotation_data() { systemRows(); }
    void annotation();
    void annotationOfMissingFileFails_data() { systemRows(); }
    void annotationOfMissingFileFails();
    void commitMessages_data() { systemRows(); }
    void commitMessages();
    void changedFilesRootAndRevision_data() { systemRows(); }
    void changedFilesRootAndRevision();
    void localChanges_data() { systemRows(); }
    void localChanges();
    void nothingRunsInTheCurrentDirectory_data() { systemRows(); }
    void nothingRunsInTheCurrentDirectory();
    void registry();
    void proxyWithoutPortal();
    void programRunnerFailures();
    void programEnvironments();
    void commitAndStatus_data() { systemRows(); }
    void commitAndStatus();
    void deletedFiles_data() { systemRows(); }
    void deletedFiles();

private:
    void systemRows();
    Repository &repository();
    // The registry's standing proxy for the current row, not owned by the caller. Tests that count
    // signals make their own with createSystem(), so that answers to other requests cannot mix
    // with theirs.
    version_control::System *proxy() { return m_registry->system(repository().type); }
    bool run(const QString &dir, const QString &program, const QStringList &args, QString *output = nullptr,
             const QStringList &env = QStringList());
    bool makeGit();
    bool makeMercurial();
    bool makeSubversion();
    bool writeLines(const QString &path, const QByteArray &lines);
    Info annotate(const QString &path);

    std::unique_ptr<TemporaryHome> m_home;
    std::unique_ptr<QTemporaryDir> m_tmp;
    std::unique_ptr<ScopedEnv> m_tz, m_lcAll, m_lang, m_language, m_noSystemGitConfig;
    // Handed to Portal::setLocalPortal() and not deleted by this class.
    FrontendLocalPortal *m_portal = nullptr;
    std::unique_ptr<SystemRegistry> m_registry;
    // Keyed by the row names of systemRows(): "git", "hg" and "svn".
    QMap<QString, Repository> m_repositories;
};

// Shared by all the _data slots. The column name has to match the variable that repository()
// fetches, and each row name is also the key under which a make function stored its repository.
void TestVcsServices::systemRows()
{
    QTest::addColumn<QString>("system");
    for (const char *name : {"git", "hg", "svn"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

// QFETCH reads the current data row, so this and proxy() work only in tests that have a _data
// slot; registry() has none and walks the map instead. An unknown key would quietly insert an
// empty Repository of type NoSystem, because operator[] creates what it does not find.
Repository &TestVcsServices::repository()
{
    QFETCH(QString, system);
    return m_repositories[system];
}

// Runs a program directly, without a shell, to build fixtures and to check results independently
// of the back ends. Any failure gives a warning and false, and leaves the caller's output string
// untouched.
bool TestVcsServices::run(const QString &dir, const QString &program, const QStringList &args, QString *output,
                          const QStringList &env)
{
    QProcess process;
    // Starts from this process's environment, so the settings made in initTestCase() reach the
    // program. The locale is put back for these calls alone: initTestCase() removes it, and the
    // arguments and file names contain a letter outside ASCII.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    // Each entry is split at its first "=", and the rest stays whole even if it has another one.
    // "GIT_COMMITTER_DATE=2021-03-28T01:00:00-0800" gives the name before the sign and the date
    // after it. Entries come after LC_ALL and could therefore replace it.
    for (const QString &entry : env)
        environment.insert(entry.section(QLatin1Char('='), 0, 0), entry.section(QLatin1Char('='), 1));
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(dir);
    process.start(program, args);
    // waitForFinished() is false both for a program that could not be started and for one that ran
    // out of time, so the exit code is looked at only after a real end.
    if (!process.waitForFinished(scaledTimeout(60000)) || process.exitCode() != 0) {
        qWarning("%s %s failed: %s", qPrintable(program), qPrintable(args.join(' ')),
                 process.readAllStandardError().constData());
        return false;
    }
    // Trimmed because a hash printed with its line end would not equal the revision a back end
    // reports.
    if (output)
        *output = QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    return true;
}

// The make functions write into dir() without creating it, so they count on the parent directory
// being made on the way.
bool TestVcsServices::writeLines(const QString &path, const QByteArray &lines)
{
    return TestSupport::writeFile(path, lines);
}

bool TestVcsServices::makeGit()
{
    Repository repo;
    repo.type = version_control::GitSystem;
    const QString root = m_tmp->filePath(QStringLiteral("git"));
    if (!QDir().mkpath(root) || !run(root, "git", {"init", "-q", "."}))
        return false;
    // Taken after mkpath(), since canonicalFilePath() is empty for a path that does not exist.
    repo.root = QFileInfo(root).canonicalFilePath();
    for (const QString &name : fixtureFileNames())
        writeLines(repo.file(name), "one\ntwo\n");
    // Author and committer date get the same instant in both commits, so the expected dates hold
    // whichever of the two is read.
    const QString first = "GIT_COMMITTER_DATE=2021-03-28T02:30:00+0000";
    // Adding from the root with -A keeps "-x.c" off the command line, where Git would take it for
    // an option.
    if (!run(root, "git", {"add", "-A"})
        || !run(root, "git", {"commit", "-q", "-m", "first " + Eacute}, nullptr,
                {first, "GIT_AUTHOR_DATE=2021-03-28T02:30:00+0000"}))
        return false;
    // The first two lines are repeated unchanged, so that annotation keeps them with the first
    // commit.
    for (const QString &name : fixtureFileNames())
        writeLines(repo.file(name), "one\ntwo\nthree\n");
    QString rev1, rev2;
    if (!run(root, "git", {"commit", "-q", "-a", "-m", "second " + Eacute}, nullptr,
             {"GIT_COMMITTER_DATE=2021-03-28T01:00:00-0800", "GIT_AUTHOR_DATE=2021-03-28T01:00:00-0800"})
        || !run(root, "git", {"rev-parse", "HEAD~1"}, &rev1) || !run(root, "git", {"rev-parse", "HEAD"}, &rev2))
        return false;
    repo.revisions = QStringList{rev1, rev2};
    // Git reports the bare hash of HEAD even when files are modified, unlike Mercurial below.
    repo.currentRevision = rev2;
    m_repositories.insert(QStringLiteral("git"), repo);
    return true;
}

bool TestVcsServices::makeMercurial()
{
    Repository repo;
    repo.type = version_control::MercurialSystem;
    const QString root = m_tmp->filePath(QStringLiteral("hg"));
    if (!QDir().mkpath(root) || !run(root, "hg", {"init"}))
        return false;
    repo.root = QFileInfo(root).canonicalFilePath();
    for (const QString &name : fixtureFileNames())
        writeLines(repo.file(name), "one\ntwo\n");
    if (!run(root, "hg", {"add", "-q"}) || !run(root, "hg", {"commit", "-d", "2021-03-28 02:30:00 +0000", "-m", "first " + Eacute}))
        return false;
    for (const QString &name : fixtureFileNames())
        writeLines(repo.file(name), "one\ntwo\nthree\n");
    QString rev1, rev2;
    // 0 and 1 are the local numbers of the two commits. They are turned into short hashes because
    // that is the form the back end's revisions are compared in. The commit stands first in the
    // chain, since revision 1 exists only after it.
    if (!run(root, "hg", {"commit", "-d", "2021-03-28 01:00:00 -0800", "-m", "second " + Eacute})
        || !run(root, "hg", {"log", "-r", "0", "--template", "{node|short}"}, &rev1)
        || !run(root, "hg", {"log", "-r", "1", "--template", "{node|short}"}, &rev2))
        return false;
    repo.revisions = QStringList{rev1, rev2};
    repo.currentRevision = rev2 + QLatin1Char('+'); // the working copy has a change
    m_repositories.insert(QStringLiteral("hg"), repo);
    return true;
}

// Creating trunk takes revision 1, so the two commits of files become 2 and 3. Any extra commit
// put in here would shift the numbers written out below and in the last two tests.
bool TestVcsServices::makeSubversion()
{
    Repository repo;
    repo.type = version_control::SubversionSystem;
    const QString server = m_tmp->filePath(QStringLiteral("svnrepo"));
    if (!run(m_tmp->path(), "svnadmin", {"create", server}))
        return false;
    // Dates are the server's; the hook lets the test set them.
    const QString hook = server + QStringLiteral("/hooks/pre-revprop-change");
    writeLines(hook, "#!/bin/sh\nexit 0\n");
    // Subversion refuses to change a revision property unless this hook exists and can be
    // executed; without the permission the two svn:date calls below would fail.
    QFile(hook).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString url = QUrl::fromLocalFile(server).toString();
    // Over a file URL the given name is recorded as the author. Without --non-interactive a
    // question from svn would hang until the time limit in run().
    const QStringList user{"--non-interactive", "--username", Eacute};
    const QString root = m_tmp->filePath(QStringLiteral("svn"));
    if (!run(m_tmp->path(), "svn", QStringList{"mkdir", "-m", "trunk", url + "/trunk"} + user)
        || !run(m_tmp->path(), "svn", {"checkout", "-q", url + "/trunk", root}))
        return false;
    repo.root = QFileInfo(root).canonicalFilePath();
    for (const QString &name : fixtureFileNames())
        writeLines(repo.file(name), "one\ntwo\n");
    if (!run(root, "svn", {"add", "-q", "--", "dir"})
        || !run(root, "svn", QStringList{"commit", "-q", "-m", "first " + Eacute} + user))
        return false;
    for (const QString &name : fixtureFileNames())
        writeLines(repo.file(name), "one\ntwo\nthree\n");
    // After a commit only the committed files stand at revision 3. The update brings the
    // directories up too, so that the working copy is at 3 throughout, as currentRevision says.
    // The dates come last because a revision has to exist before its properties can be set; they
    // are the instants of firstCommitDate() and secondCommitDate().
    if (!run(root, "svn", QStringList{"commit", "-q", "-m", "second " + Eacute} + user)
        || !run(root, "svn", {"update", "-q"})
        || !run(root, "svn", {"propset", "-q", "svn:date", "--revprop", "-r", "2", "2021-03-28T02:30:00.000000Z", url})
        || !run(root, "svn", {"propset", "-q", "svn:date", "--revprop", "-r", "3", "2021-03-28T09:00:00.000000Z", url}))
        return false;
    repo.revisions = QStringList{"2", "3"};
    repo.currentRevision = QStringLiteral("3");
    m_repositories.insert(QStringLiteral("svn"), repo);
    return true;
}

// The order counts: environment and configuration first, because the programs inherit them when
// the repositories are made; then the repositories; then the uncommitted change; the portal and
// the registry last.
void TestVcsServices::initTestCase()
{
    for (const char *program : {"git", "hg", "svn", "svnadmin"}) {
        if (findProgram(QString::fromLatin1(program)).isEmpty())
            SKIP_FOR_MISSING_PROGRAM("git, hg (mercurial) and svn, svnadmin (subversion) are needed");
    }
    m_home = std::make_unique<TemporaryHome>();
    m_tmp = std::make_unique<QTemporaryDir>();
    QVERIFY(m_home->isValid() && m_tmp->isValid());
    m_tz = std::make_unique<ScopedEnv>("TZ", TestZone);
    // The far programs must not need the caller's locale: none is given,
    // and a translated one is asked for.
    m_lcAll = std::make_unique<ScopedEnv>("LC_ALL", nullptr);
    m_lang = std::make_unique<ScopedEnv>("LANG", nullptr);
    m_language = std::make_unique<ScopedEnv>("LANGUAGE", "de");
    // Git then ignores the machine's system-wide configuration, whose settings could change what
    // the commands print or do.
    m_noSystemGitConfig = std::make_unique<ScopedEnv>("GIT_CONFIG_NOSYSTEM", "1");
    // Git does not commit without an identity. The name carries the accented letter, so the
    // programs' output does as well.
    QVERIFY(writeFile(m_home->path() + "/.gitconfig",
                      ("[user]\n\tname = " + Eacute + "\n\temail = e@example.org\n[init]\n\tdefaultBranch = main\n").toUtf8()));
    QVERIFY(writeFile(m_home->path() + "/.hgrc", ("[ui]\nusername = " + Eacute + " <e@example.org>\n").toUtf8()));
    QVERIFY(makeGit());
    QVERIFY(makeMercurial());
    QVERIFY(makeSubversion());
    // The uncommitted change and an untracked file.
    for (Repository &repo : m_repositories) {
        QVERIFY(writeLines(repo.file("a b.c"), "one\ntwo\nthree\nfour\n"));
        QVERIFY(writeLines(repo.root + "/untracked.c", "x\n"));
    }
    m_portal = new FrontendLocalPortal;
    QVERIFY(Portal::setLocalPortal(m_portal));
    // The registry's proxies reach their far objects through the portal, so the portal has to be
    // in place before it.
    m_registry = std::make_unique<SystemRegistry>(m_portal);
}

void TestVcsServices::cleanupTestCase()
{
    // Releases the proxies while the portal still exists. After a skipped initTestCase() the
    // pointer is null and this does nothing.
    m_registry.reset();
}

// Annotates one file through a proxy of its own and waits for the answer. A refused request, a
// time-out and a reported failure all give an empty Info, which then fails the caller's comparison
// of revisions.
Info TestVcsServices::annotate(const QString &path)
{
    std::unique_ptr<version_control::System> fresh(m_registry->createSystem(repository().type));
    // Both spies are connected before the request, so that not even an immediate answer is missed.
    QSignalSpy ready(fresh.get(), SIGNAL(annotationReady(version_control::Info)));
    QSignalSpy failed(fresh.get(), SIGNAL(gatherInfoFailed(QString)));
    if (!fresh->gatherInfoForFile(path))
        return Info();
    // Waits for either signal; waiting for success alone would turn each failure into a full
    // time-out and lose its message.
    if (!waitUntil([&] { return ready.count() + failed.count() > 0; }))
        return Info();
    if (!failed.isEmpty()) {
        qWarning("annotation failed: %s", qPrintable(failed.at(0).at(0).toString()));
        return Info();
    }
    return ready.at(0).at(0).value<Info>();
}

void TestVcsServices::trackedPaths()
{
    const Repository &repo = repository();
    // A Maybe without a value means that no answer came, as proxyWithoutPortal() shows. Comparing
    // with Maybe<bool>(false) elsewhere therefore tells a real "no" from silence.
    QCOMPARE(proxy()->isInstalled(), Maybe<bool>(true));
    for (const QString &path : QStringList{repo.root, repo.dir()} + [&] {
             QStringList files;
             for (const QString &name : fixtureFileNames())
                 files << repo.file(name);
             return files;
         }())
        QVERIFY2(proxy()->isPathTracked(path) == Maybe<bool>(true), qPrintable(path));
    // The last path is the directory that holds the repositories and lies in none of them.
    for (const QString &path : {repo.root + "/untracked.c", repo.root + "/missing", repo.root + "/missing/f.c",
                                m_tmp->path()})
        QVERIFY2(proxy()->isPathTracked(path) == Maybe<bool>(false), qPrintable(path));
}

void TestVcsServices::annotation()
{
    const Repository &repo = repository();
    // "a b.c" is left out because of its uncommitted line: Mercurial and Subversion decline such a
    // file, and Git reports one line more.
    for (const QString &name : {QStringLiteral("-x.c"), Eacute + QStringLiteral(".c"), QStringLiteral("v@2.c")}) {
        const Info info = annotate(repo.file(name));
        QCOMPARE(QStringList(info.revisions.toList()), repo.revisions);
        QCOMPARE(info.lineRevisions, QVector<qint32>({0, 0, 1}));
        // Instants, whatever the zone they were made in or the zone here.
        QCOMPARE(info.revisionDates.value(repo.revisions.at(0)), firstCommitDate());
        QCOMPARE(info.revisionDates.value(repo.revisions.at(1)), secondCommitDate());
        // With two revisions the oldest is also the second newest. Going by wall clock, oldest and
        // newest would be exchanged.
        QCOMPARE(info.oldestRevision, 0);
        QCOMPARE(info.newestRevision, 1);
        QCOMPARE(info.secondNewestRevision, 0);
        QVERIFY2(info.newestCommitMessage.contains("second " + Eacute), qPrintable(info.newestCommitMessage));
        QVERIFY2(info.secondNewestCommitMessage.contains("first " + Eacute), qPrintable(info.secondNewestCommitMessage));
    }
    if (repo.type == version_control::GitSystem) {
        // Git annotates the file as it is: the uncommitted line has no revision.
        const Info info = annotate(repo.file("a b.c"));
        QCOMPARE(info.lineRevisions, QVector<qint32>({0, 0, 1, -1}));
    }
}

void TestVcsServices::annotationOfMissingFileFails()
{
    const Repository &repo = repository();
    std::unique_ptr<version_control::System> fresh(m_registry->createSystem(repo.type));
    QSignalSpy failed(fresh.get(), SIGNAL(gatherInfoFailed(QString)));
    // A missing file, a missing directory, and a relative path. The last exists below the root but
    // is refused with the same message, because it is not absolute.
    for (const QString &path : {repo.root + "/missing.c", repo.root + "/missing/f.c", QStringLiteral("dir/-x.c")}) {
        failed.clear();
        // True means only that the request was accepted; that the file is missing is reported
        // later by the signal.
        QVERIFY(fresh->gatherInfoForFile(path));
        QVERIFY(waitForSignals(failed));
        QVERIFY2(failed.at(0).at(0).toString().contains("does not exist"), qPrintable(failed.at(0).at(0).toString()));
    }
}

void TestVcsServices::commitMessages()
{
    const Repository &repo = repository();
    std::unique_ptr<version_control::System> fresh(m_registry->createSystem(repo.type));
    QSignalSpy ready(fresh.get(), SIGNAL(commitMessagesReady(StringMap)));
    QSignalSpy failed(fresh.get(), SIGNAL(gatherCommitMessagesFailed(QString)));
    QVERIFY(fresh->gatherCommitMessages(repo.revisions, repo.dir()));
    QVERIFY(waitForSignals(ready));
    const StringMap messages = ready.at(0).at(0).value<StringMap>();
    // The map returns its keys in sorted order, and hashes need not sort in the order of the
    // commits.
    QStringList sorted = repo.revisions;
    sorted.sort();
    QCOMPARE(QStringList(messages.keys()), sorted);
    QVERIFY(messages.value(repo.revisions.at(0)).contains("first " + Eacute));
    // An empty request is answered too, with an empty map, so a caller waiting for the signal does
    // not wait for good.
    QVERIFY(fresh->gatherCommitMessages({}, repo.dir()));
    QVERIFY(waitForSignals(ready, 2));
    QVERIFY(ready.at(1).at(0).value<StringMap>().isEmpty());
    // An option in place of a revision is refused, not run.
    QVERIFY(fresh->gatherCommitMessages({"--output=" + repo.root + "/written"}, repo.dir()));
    QVERIFY(waitForSignals(failed));
    QVERIFY(failed.at(0).at(0).toString().contains("Invalid revision"));
    // Had the option reached the program, this file could have been written. The refusal comes as
    // a failure signal, and the count of ready answers stays at two.
    QVERIFY(!QFile::exists(repo.root + "/written"));
    QCOMPARE(ready.count(), 2);
}

void TestVcsServices::changedFilesRootAndRevision()
{
    const Repository &repo = repository();
    QStringList expected;
    for (const QString &name : fixtureFileNames())
        expected << repo.file(name);
    expected.sort();
    // The second commit touched all four files. Both lists are sorted because the order of the
    // answer is no part of what is tested.
    QStringList files = proxy()->getFilesForRevision(repo.revisions.at(1), repo.dir(), false).value();
    files.sort();
    QCOMPARE(files, expected);
    QCOMPARE(proxy()->getRootDirectory(repo.dir()), Maybe<QString>(repo.root));
    QCOMPARE(proxy()->getCurrentRevision(repo.dir()), Maybe<QString>(repo.currentRevision));
    // Text that is not a revision gives a valid but empty list, not the lines of a help page read
    // as file names.
    QCOMPARE(proxy()->getFilesForRevision("--help", repo.dir(), false), Maybe<QStringList>(QStringList()));
    QCOMPARE(proxy()->getRootDirectory(repo.root + "/missing"), Maybe<QString>(QString()));
    QCOMPARE(proxy()->getCurrentRevision(repo.root + "/missing"), Maybe<QString>(QString()));
}

void TestVcsServices::localChanges()
{
    const Repository &repo = repository();
    // Git can annotate the file as it lies on disk, so it accepts a modified one; the other two
    // decline until the change is committed.
    const bool byFile = repo.type != version_control::GitSystem;
    QCOMPARE(proxy()->canGatherInfoForFile(repo.file("a b.c")), Maybe<bool>(!byFile)); // modified
    QCOMPARE(proxy()->canGatherInfoForFile(repo.file(Eacute + ".c")), Maybe<bool>(true));
    // The working copy has a change, so no revision run may start.
    QCOMPARE(proxy()->revisionIsValidAndCheckoutHasNoUncommittedChanges(repo.revisions.at(0), repo.dir()),
             Maybe<bool>(false));
    // The pair holds success first and the program's text second, or the reason when it failed.
    const Maybe<BoolQStringQPair> status = proxy()->status(repo.root);
    QVERIFY(status.isValid() && status.value().first);
    QVERIFY2(status.value().second.contains("a b.c"), qPrintable(status.value().second));
    QVERIFY(!status.value().second.contains("untracked.c"));
}

// A relative path would be read from the serving process's own directory.
void TestVcsServices::nothingRunsInTheCurrentDirectory()
{
    const Repository &repo = repository();
    const QString previous = QDir::currentPath();
    // From here "dir" and "." would name tracked places if they were resolved against the current
    // directory. Run from anywhere else, the negative answers below would prove nothing.
    QVERIFY(QDir::setCurrent(repo.root));
    const Maybe<bool> tracked = proxy()->isPathTracked(QStringLiteral("dir"));
    const Maybe<QString> root = proxy()->getRootDirectory(QStringLiteral("."));
    const Maybe<BoolQStringQPair> status = proxy()->status(QString());
    // Had this run here, it would have committed the change in "a b.c" that commitAndStatus()
    // still needs.
    const Maybe<BoolQStringQPair> commit = proxy()->commit(QString(), QStringLiteral("not here"));
    // Restored before the first comparison of results, because a failing QCOMPARE leaves the
    // function at once and later tests would inherit the directory.
    QVERIFY(QDir::setCurrent(previous));
    QCOMPARE(tracked, Maybe<bool>(false));
    QCOMPARE(root, Maybe<QString>(QString()));
    QVERIFY(status.isValid() && !status.value().first);
    QVERIFY(commit.isValid() && !commit.value().first);
    QVERIFY2(commit.value().second.contains("does not exist"), qPrintable(commit.value().second));
}

void TestVcsServices::registry()
{
    for (const Repository &repo : qAsConst(m_repositories)) {
        QCOMPARE(int(m_registry->systemTypeForPath(repo.file("-x.c"))), repo.type);
        QCOMPARE(int(m_registry->systemTypeForPath(repo.dir())), repo.type);
    }
    QCOMPARE(m_registry->systemTypeForPath(m_tmp->path()), version_control::NoSystem);
    QCOMPARE(m_registry->system(0), nullptr);
    // Subversion is number 3; the numbers on either side of the valid ones, 0 and 4, give null.
    QCOMPARE(m_registry->system(4), nullptr);
    QCOMPARE(m_registry->createSystem(0), nullptr);
    QCOMPARE(SystemRegistry::systemName(0), QString());
    QCOMPARE(SystemRegistry::systemName(3), QStringLiteral("Subversion"));
    // A fresh proxy has a far object of its own; deleting it leaves the
    // standing one working.
    std::unique_ptr<version_control::System> fresh(m_registry->createSystem(version_control::GitSystem));
    QVERIFY(fresh->objectId() >= 0);
    QVERIFY(fresh->objectId() != m_registry->system(version_control::GitSystem)->objectId());
    QVERIFY(m_portal->getObjectLookup()->object(fresh->objectId()));
    // Kept aside because the proxy is gone by the time its far object is looked up.
    const int id = fresh->objectId();
    fresh.reset();
    QVERIFY(!m_portal->getObjectLookup()->object(id));
    QCOMPARE(m_registry->system(version_control::GitSystem)->isInstalled(), Maybe<bool>(true));
}

void TestVcsServices::proxyWithoutPortal()
{
    // A portal of its own, so that deleting it leaves m_portal and the registry's proxies
    // untouched. The proxy outlives it on purpose: queries then return a Maybe without a value,
    // and the gather calls return false instead of promising a signal.
    auto *portal = new FrontendLocalPortal;
    auto proxy = std::make_unique<Git>(portal, nullptr);
    QVERIFY(proxy->objectId() >= 0);
    QSignalSpy ready(proxy.get(), SIGNAL(annotationReady(version_control::Info)));
    delete portal;
    QCOMPARE(proxy->isInstalled(), Maybe<bool>());
    QCOMPARE(proxy->getRootDirectory(m_tmp->path()), Maybe<QString>());
    QVERIFY(!proxy->gatherInfoForFile(m_tmp->path()));
    QVERIFY(!proxy->gatherCommitMessages({}, m_tmp->path()));
    // Another signature changes nothing.
    proxy->dispatchSignal(QStringLiteral("other(QString)"), {QStringLiteral("x")});
    QCOMPARE(ready.count(), 0);
    proxy.reset(); // contacts nobody
}

void TestVcsServices::programRunnerFailures()
{
    const version_control::Program missing{QStringLiteral("corveth-no-such-vcs"), {}, nullptr};
    QString output;
    QVERIFY(!version_control::runForOutput(missing, {"x"}, m_tmp->path(), output));
    // A program that never started is reported with exit code 0, so success cannot be judged by
    // the code alone.
    QCOMPARE(output, QStringLiteral("'corveth-no-such-vcs x' failed.\nExit code: 0\n"));
    QVERIFY(!version_control::runForExitCode(missing, {"x"}, m_tmp->path()));
    // Leading arguments go before those of the call: "-c" here and the script from each call make
    // up one sh command, as the message below shows.
    const version_control::Program sh{QStringLiteral("sh"), {QStringLiteral("-c")}, nullptr};
    QVERIFY(!version_control::runForOutput(sh, {"echo problem >&2; exit 128"}, m_tmp->path(), output));
    QCOMPARE(output, QStringLiteral("'sh -c echo problem >&2; exit 128' failed.\nExit code: 128\nproblem\n"));
    // Output is taken up to a zero byte.
    QVERIFY(version_control::runForOutput(sh, {"printf 'a\\0b'"}, m_tmp->path(), output));
    QCOMPARE(output, QStringLiteral("a"));
    // Nothing starts without an existing, absolute working directory.
    QVERIFY(!version_control::runForExitCode(sh, {"exit 0"}, QString()));
    QVERIFY(!version_control::runForExitCode(sh, {"exit 0"}, m_tmp->path() + "/missing"));
    QVERIFY(!version_control::runForExitCode(sh, {"exit 0"}, QStringLiteral(".")));
    // The same command succeeds in a proper directory, so the three refusals above are due to the
    // directory.
    QVERIFY(version_control::runForExitCode(sh, {"exit 0"}, m_tmp->path()));
}

void TestVcsServices::programEnvironments()
{
    const ScopedEnv all("LC_ALL", "de_DE.UTF-8");
    const ScopedEnv language("LANGUAGE", "de");
    const QProcessEnvironment svn = SubversionImplWorker::program().environment();
    // LC_ALL overrides the single categories and LANGUAGE picks translations, so both have to go
    // before the two settings below can work. Messages become untranslated, while LC_CTYPE
    // inherits the old value, de_DE.UTF-8, and keeps file names outside ASCII readable.
    QVERIFY(!svn.contains("LC_ALL"));
    QVERIFY(!svn.contains("LANGUAGE"));
    QCOMPARE(svn.value("LC_MESSAGES"), QStringLiteral("C"));
    QCOMPARE(svn.value("LC_CTYPE"), QStringLiteral("de_DE.UTF-8"));
    const QProcessEnvironment hg = MercurialImplWorker::program().environment();
    // HGPLAIN makes Mercurial ignore translations and output settings of the user, so its locale
    // can stay.
    QCOMPARE(hg.value("HGPLAIN"), QStringLiteral("1"));
    QCOMPARE(hg.value("LC_ALL"), QStringLiteral("de_DE.UTF-8")); // left as it is
    // core.fsmonitor can name a program for Git to start; given as an argument, the value
    // overrides the repository's own configuration.
    QVERIFY(GitImplWorker::program().leadingArguments.contains("core.fsmonitor=false"));
}

void TestVcsServices::commitAndStatus()
{
    const Repository &repo = repository();
    // The message ends in something that looks like an option and has to arrive as plain text.
    const QString message = "third " + Eacute + " -m";
    const Maybe<BoolQStringQPair> committed = proxy()->commit(repo.dir(), message);
    QVERIFY(committed.isValid());
    QVERIFY2(committed.value().first, qPrintable(committed.value().second));
    QString log;
    // The programs themselves are asked, not the back ends. In Subversion the new commit is
    // revision 4, after trunk and the two fixture commits.
    if (repo.type == version_control::GitSystem)
        QVERIFY(run(repo.root, "git", {"log", "-1", "--format=%s"}, &log));
    else if (repo.type == version_control::MercurialSystem)
        QVERIFY(run(repo.root, "hg", {"log", "-r", "tip", "--template", "{desc}"}, &log));
    else
        QVERIFY(run(repo.root, "svn", {"log", "-q", "-r", "4", "--xml", "--with-revprop", "svn:log"}, &log));
    QVERIFY2(log.contains(message), qPrintable(log));
    const Maybe<BoolQStringQPair> status = proxy()->status(repo.root);
    QVERIFY(status.isValid() && status.value().first);
    // Empty although untracked.c is still there, since untracked files are not reported.
    QCOMPARE(status.value().second, QString());
    QCOMPARE(proxy()->revisionIsValidAndCheckoutHasNoUncommittedChanges(repo.revisions.at(0), repo.dir()),
             Maybe<bool>(true));
    // The working copy is unmodified now, so this "no" can come only from the revision, which has
    // the form of an option.
    QCOMPARE(proxy()->revisionIsValidAndCheckoutHasNoUncommittedChanges("-1", repo.dir()), Maybe<bool>(false));
}

// A revision that only deletes a file names it, unless only existing files
// are wanted.
void TestVcsServices::deletedFiles()
{
    const Repository &repo = repository();
    const QString removed = repo.file("-x.c");
    const QString program = repo.type == version_control::GitSystem ? "git"
        : repo.type == version_control::MercurialSystem             ? "hg"
                                                                    : "svn";
    QVERIFY(run(repo.root, program, {"rm", "-q", "--", removed}));
    const Maybe<BoolQStringQPair> committed = proxy()->commit(repo.root, QStringLiteral("remove"));
    QVERIFY(committed.isValid() && committed.value().first);
    QString revision;
    // Subversion's number is written out: 5 follows the 4 made by commitAndStatus(), so this test
    // cannot run without that one.
    if (repo.type == version_control::GitSystem)
        QVERIFY(run(repo.root, "git", {"rev-parse", "HEAD"}, &revision));
    else if (repo.type == version_control::MercurialSystem)
        QVERIFY(run(repo.root, "hg", {"log", "-r", "tip", "--template", "{node|short}"}, &revision));
    else
        revision = QStringLiteral("5");
    QCOMPARE(proxy()->getFilesForRevision(revision, repo.dir(), false), Maybe<QStringList>(QStringList{removed}));
    // The commit did nothing but delete the file, so asking for existing files leaves a valid,
    // empty list.
    QCOMPARE(proxy()->getFilesForRevision(revision, repo.dir(), true), Maybe<QStringList>(QStringList()));
}

CORVETH_TEST_SERVICES(TestVcsServices, registerPortalServices(); registerGuiServices();)
CORVETH_TEST_GUILESS_MAIN(TestVcsServices)
#include "tst_vcsservices.moc"
