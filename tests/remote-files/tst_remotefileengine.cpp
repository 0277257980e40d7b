// The remote file engine: path names by kind, the caches and their
// invalidation, information and listings through Qt's own file classes,
// the mutating operations, and what happens off the GUI thread. The far
// side is the in-process local portal, so a host path is a path of this
// machine (under a temporary directory) and the prefix "cluster:" in front
// of it makes it remote.

#include "filetestportal.h"
#include "libs/util-gui/remotefiledialog.h"
#include "portal/portalservices.h"
#include "remote/remotefileengine.h"
#include "remote/remoteservices.h"
#include "testmain.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <thread>

namespace {

// Smallest entry that counts as an answer: the file name is set because a null fileName is how a
// failed lookup is recognized in failedLookupReplacesEntry.
RemoteFileInfo namedInfo(const QString &name)
{
    RemoteFileInfo info;
    info.fileName = name;
    info.exists = true;
    return info;
}

// Counterpart for the directory cache, whose values are of a type of their own.
RemoteDirectoryInfo namedDirectory(const QString &name)
{
    RemoteDirectoryInfo info;
    info.fileName = name;
    info.exists = true;
    return info;
}

} // namespace

// The tests share one portal and one temporary directory, and compare what the engine says about a
// prefixed path with what the same path without the prefix shows on disk. The portal records the
// host paths it is asked for, so a test can tell an answer from the caches from one that went to
// the far side. Those records and the caches are process-wide state, so init() empties them before
// each test.
class tst_RemoteFileEngine : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void names_data();
    void names();
    void hostAndRemotePaths_data();
    void hostAndRemotePaths();
    void claimAndRoot();
    void fileInformationThroughQt();
    void listingAnswersEntries();
    void invalidation();
    void failedLookupReplacesEntry();
    void makeAndRemoveDirectories();
    void removeAndRename();
    void offGuiThread();
    void openingFails();
    void localAndRemoteInOneSession();

private:
    std::unique_ptr<RemoteFileEngineHandler> m_engineHandler;
    // Handed to Portal in initTestCase and not deleted here; the tests use the pointer to read the
    // recorded requests and to make chosen paths fail.
    FileTestPortal *m_portal = nullptr;
    QTemporaryDir m_dir;
    // An empty argument gives the directory itself without a trailing slash. This matters because
    // the results are compared as text with cache keys and recorded requests, where "/tmp/d" and
    // "/tmp/d/" would differ.
    QString host(const QString &relative = QString()) const
    {
        return relative.isEmpty() ? m_dir.path() : m_dir.path() + QLatin1Char('/') + relative;
    }
    // The prefix goes directly in front of the absolute host path, so "/tmp/d/f" becomes
    // "cluster:/tmp/d/f".
    QString remote(const QString &relative = QString()) const { return remotePrefix + host(relative); }
};

void tst_RemoteFileEngine::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Set before any engine is created, because the prefix decides which paths are remote.
    RemoteFileDialog::setRemotePrefix(remotePrefix);
    m_portal = new FileTestPortal;
    QVERIFY(Portal::setLocalPortal(m_portal));
    // Registered with Qt while the test object lives.
    m_engineHandler = std::make_unique<RemoteFileEngineHandler>();
}

void tst_RemoteFileEngine::init()
{
    // The caches outlive a test, and an entry left over from one would hide a request that the
    // next expects to see.
    clearRemoteCaches();
    m_portal->resetCounts();
    // A failing check leaves a test function at once, so failedLookupReplacesEntry may end before
    // it has emptied this list itself.
    m_portal->failingPaths.clear();
}

void tst_RemoteFileEngine::names_data()
{
    QTest::addColumn<QString>("path");
    // The kind travels as an int in the table and is cast back to the engine's enum in names().
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("expected");

    const int def = QAbstractFileEngine::DefaultName;
    const int base = QAbstractFileEngine::BaseName;
    const int dir = QAbstractFileEngine::PathName;
    // The slash after the prefix is dropped for the root, so both spellings of the root give one
    // name. The path "cluster:/home" below keeps its slash, as it is part of the host path.
    QTest::newRow("default of prefix/") << "cluster:/" << def << "cluster:";
    QTest::newRow("default of prefix") << "cluster:" << def << "cluster:";
    QTest::newRow("default of a path") << "cluster:/home" << def << "cluster:/home";
    // The root has no last component, so its base name is empty; names() also demands that it is
    // not null.
    QTest::newRow("base of prefix") << "cluster:" << base << "";
    QTest::newRow("base of a file") << "cluster:/home/src/main.c" << base << "main.c";
    QTest::newRow("base without slash") << "home" << base << "home";
    QTest::newRow("dir of prefix/home") << "cluster:/home" << dir << "cluster:";
    // The doubled slash must not leave "cluster:/" behind as the directory: both slashes go, and
    // the result is the same as for a single one.
    QTest::newRow("dir of prefix//home") << "cluster://home" << dir << "cluster:";
    // The root is its own parent, so walking upwards ends there.
    QTest::newRow("dir of prefix") << "cluster:" << dir << "cluster:";
    // Paths without the prefix follow the usual rules: the parent of a top-level name is "/", and
    // that of a bare name is ".".
    QTest::newRow("dir of /home") << "/home" << dir << "/";
    QTest::newRow("dir of home") << "home" << dir << ".";
    QTest::newRow("dir of a deeper file") << "cluster:/home/src/main.c" << dir << "cluster:/home/src";
}

void tst_RemoteFileEngine::names()
{
    QFETCH(QString, path);
    QFETCH(int, kind);
    QFETCH(QString, expected);
    RemoteFileEngine engine(path);
    const QString name = engine.fileName(QAbstractFileEngine::FileName(kind));
    QCOMPARE(name, expected);
    // Needs a check of its own, because QString compares a null and an empty string as equal and
    // QCOMPARE would let a null name pass.
    QVERIFY(!name.isNull());
    // Name kinds 0 to 2 come from the path alone.
    QVERIFY(m_portal->fileInfoRequests.isEmpty());
}

void tst_RemoteFileEngine::hostAndRemotePaths_data()
{
    // Chooses the direction, so one table serves both conversions.
    QTest::addColumn<bool>("toHost");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");

    // The bare prefix must become "/" and not an empty string, since the host path of the root is
    // "/".
    QTest::newRow("host of prefix") << true << "cluster:" << "/";
    QTest::newRow("host of prefix/") << true << "cluster:/" << "/";
    QTest::newRow("host of a remote path") << true << "cluster:/home/a" << "/home/a";
    // Text without the prefix comes back unchanged, so a host path may be converted again without
    // harm.
    QTest::newRow("host of another text") << true << "/home/a" << "/home/a";
    // The prefix is compared with case, so this is not a remote path and nothing is cut off.
    QTest::newRow("host with other case") << true << "Cluster:/home" << "Cluster:/home";
    // The reverse of the first row: the root is written as the bare prefix, without a slash.
    QTest::newRow("remote of /") << false << "/" << "cluster:";
    QTest::newRow("remote of a host path") << false << "/home/a" << "cluster:/home/a";
    // A path that already has the prefix does not get a second one.
    QTest::newRow("remote of a remote path") << false << "cluster:/home/a" << "cluster:/home/a";
}

void tst_RemoteFileEngine::hostAndRemotePaths()
{
    QFETCH(bool, toHost);
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(toHost ? toHostPath(input) : toRemotePath(input), expected);
}

void tst_RemoteFileEngine::claimAndRoot()
{
    // create() is called directly on this handler, so the result shows its own decision and not
    // that of another registered handler.
    RemoteFileEngineHandler handler;
    // The caller owns the engine that create() returns, hence the scoped pointers.
    QScopedPointer<QAbstractFileEngine> other(handler.create(QStringLiteral("Cluster:/home")));
    // A null result means that the handler does not claim the path, and Qt goes on to look for
    // another engine.
    QVERIFY(other.isNull());
    QScopedPointer<QAbstractFileEngine> claimed(handler.create(QStringLiteral("cluster:/home")));
    QVERIFY(!claimed.isNull());

    // A null path stays null and is not turned into the root "cluster:".
    QVERIFY(toRemotePath(QString()).isNull());

    for (const QString &root : {QStringLiteral("cluster:"), QStringLiteral("cluster:/")}) {
        RemoteFileEngine engine(root);
        QVERIFY2(engine.fileFlags() & QAbstractFileEngine::RootFlag, qPrintable(root));
        QVERIFY(engine.fileFlags() & QAbstractFileEngine::DirectoryType);
        // The bare prefix has no slash at all, yet it must count as absolute, or Qt would put the
        // current directory in front of it.
        QVERIFY(!engine.isRelativePath());
    }
    // An ordinary remote directory must not carry the root flag.
    QVERIFY(!(RemoteFileEngine(remote()).fileFlags() & QAbstractFileEngine::RootFlag));
    QVERIFY(RemoteFileEngine(QStringLiteral("home")).isRelativePath());
    // Unlike the names, the flags need a lookup, and the portal is asked for "/" although the
    // engines were given prefixed spellings.
    QVERIFY(m_portal->fileInfoRequests.contains(QStringLiteral("/")));
}

void tst_RemoteFileEngine::fileInformationThroughQt()
{
    // The contents do not matter; 1234 bytes is a size that no default value would match by
    // chance.
    QVERIFY(TestSupport::writeFile(host(QStringLiteral("info.txt")), QByteArray(1234, 'x')));
    // Both objects describe the same file on disk, so the local one supplies the expected values
    // for the remote one.
    const QFileInfo local(host(QStringLiteral("info.txt")));
    const QFileInfo far(remote(QStringLiteral("info.txt")));

    QVERIFY(far.exists());
    QVERIFY(far.isFile());
    QVERIFY(!far.isDir());
    QVERIFY(far.isReadable());
    QCOMPARE(far.size(), qint64(1234));
    QCOMPARE(far.fileName(), QStringLiteral("info.txt"));
    // The prefixed path is taken as absolute: neither the current directory is added nor the
    // prefix lost.
    QCOMPARE(far.absoluteFilePath(), remote(QStringLiteral("info.txt")));
    // Compared with the local canonical path and not with host(), because the temporary directory
    // may itself lie behind a symbolic link.
    QCOMPARE(far.canonicalFilePath(), remotePrefix + local.canonicalFilePath());
    QCOMPARE(far.lastModified(), local.lastModified());
    QVERIFY(far.symLinkTarget().isEmpty());
    QVERIFY(QFileInfo(remote()).isDir());

    const QFileInfo missing(remote(QStringLiteral("missing.txt")));
    QVERIFY(!missing.exists());
    // The name comes from the path, so it is available for a file that does not exist.
    QCOMPARE(missing.fileName(), QStringLiteral("missing.txt"));
}

void tst_RemoteFileEngine::listingAnswersEntries()
{
    QVERIFY(QDir(host()).mkpath(QStringLiteral("list/sub")));
    QVERIFY(TestSupport::writeFile(host(QStringLiteral("list/b.c")), "data\n"));
    QVERIFY(TestSupport::writeFile(host(QStringLiteral("list/A.h")), "data\n"));
    QVERIFY(TestSupport::writeFile(host(QStringLiteral("list/.hidden")), "data\n"));

    // Hidden is needed for ".hidden" to appear in the lists, and the dot entries are left out to
    // keep to the created ones.
    const QDir::Filters filters = QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot;
    // The local listing uses the same filters and sort order, so the two lists can be compared
    // element by element, including where "A.h" and "b.c" end up.
    const QStringList expected = QDir(host(QStringLiteral("list"))).entryList(filters, QDir::Name);
    const QStringList listed = QDir(remote(QStringLiteral("list"))).entryList(filters, QDir::Name);
    QCOMPARE(listed, expected);
    // One request for the whole listing, made with the host path and without the prefix.
    QCOMPARE(m_portal->directoryInfoRequests, QStringList{host(QStringLiteral("list"))});

    // Every entry of the listing is answered from it, never asked alone.
    QCOMPARE(QFileInfo(remote(QStringLiteral("list/b.c"))).size(), qint64(5));
    QVERIFY(QFileInfo(remote(QStringLiteral("list/sub"))).isDir());
    QVERIFY(QFileInfo(remote(QStringLiteral("list/.hidden"))).isHidden());
    // Three entries have been looked at by now, and still no single file was requested nor, as the
    // next line shows, the directory a second time.
    QVERIFY(m_portal->fileInfoRequests.isEmpty());
    QCOMPARE(m_portal->directoryInfoRequests.size(), 1);

    // A file the cached listing does not hold goes to the portal.
    QVERIFY(TestSupport::writeFile(host(QStringLiteral("list/late.txt")), "data\n"));
    // Absence from a cached listing is not taken as proof that the file is missing, since the
    // listing may be older than the file.
    QVERIFY(QFileInfo(remote(QStringLiteral("list/late.txt"))).exists());
    QCOMPARE(m_portal->fileInfoRequests, QStringList{host(QStringLiteral("list/late.txt"))});
}

void tst_RemoteFileEngine::invalidation()
{
    // The keys cover the path itself, a child, a grandchild, an unrelated path, and "/ab", which
    // merely starts with the same text.
    for (const char *key : {"/a", "/a/x", "/a/x/y", "/b", "/ab"})
        remoteFileInfoCache().insert(QLatin1String(key), namedInfo(QLatin1String(key)));
    for (const char *key : {"/a", "/a/x"})
        remoteDirectoryInfoCache().insert(QLatin1String(key), namedDirectory(QLatin1String(key)));

    // Drops the file entries of the path and its direct children, and the listing of the path
    // itself. Here "/a" and "/a/x" go while "/a/x/y" stays.
    invalidateRemoteCaches(QStringLiteral("/a"));

    QVERIFY(!remoteFileInfoCache().contains(QStringLiteral("/a")));
    QVERIFY(!remoteFileInfoCache().contains(QStringLiteral("/a/x")));
    QVERIFY(remoteFileInfoCache().contains(QStringLiteral("/a/x/y")));
    QVERIFY(remoteFileInfoCache().contains(QStringLiteral("/b")));
    // A plain text comparison with "/a" would wrongly hit this key; a child needs the slash after
    // the parent's path.
    QVERIFY(remoteFileInfoCache().contains(QStringLiteral("/ab")));
    QVERIFY(!remoteDirectoryInfoCache().contains(QStringLiteral("/a")));
    // The file entry of "/a/x" is gone, but its listing stays: a change in "/a" says nothing about
    // the contents of its subdirectories.
    QVERIFY(remoteDirectoryInfoCache().contains(QStringLiteral("/a/x")));

    // The proxy slot that directory changes reach does the same.
    remoteFileInfoCache().insert(QStringLiteral("/b/c"), namedInfo(QStringLiteral("c")));
    RemoteFileEngineProxy *proxy = remoteFileEngineProxy();
    QVERIFY(proxy);
    // Called directly, so the effect can be checked at once. The entry for "/b" is still there
    // from the first half of the test.
    proxy->directoryChanged(QStringLiteral("/b"));
    QVERIFY(!remoteFileInfoCache().contains(QStringLiteral("/b")));
    QVERIFY(!remoteFileInfoCache().contains(QStringLiteral("/b/c")));
}

void tst_RemoteFileEngine::failedLookupReplacesEntry()
{
    const QString file = host(QStringLiteral("flaky.txt"));
    // The file really exists, so the failures below come from the portal and not from a missing
    // file.
    QVERIFY(TestSupport::writeFile(file, "data\n"));
    m_portal->failingPaths << file << host();

    for (int i = 0; i < 3; ++i) {
        // A null fileName marks a lookup that got no answer, as distinct from an answer saying
        // that the file does not exist.
        QVERIFY(cachedRemoteFileInfo(file).fileName.isNull());
        QVERIFY(cachedRemoteDirectoryInfo(host()).fileName.isNull());
    }
    // Each failed lookup asked again, but the caches hold one pair per key.
    QCOMPARE(m_portal->fileInfoRequests.size(), 3);
    QCOMPARE(m_portal->directoryInfoRequests.size(), 3);
    // Three failures under the same key must leave one entry; a cache that added a pair each time
    // would hold three.
    QCOMPARE(remoteFileInfoCache().size(), 1);
    QCOMPARE(remoteDirectoryInfoCache().size(), 1);

    // Once the far side answers, its answer replaces the failed one.
    m_portal->failingPaths.clear();
    QVERIFY(cachedRemoteFileInfo(file).exists);
    // The first of the two calls makes the fourth request and stores the answer. The second is
    // served from the cache, so the count below is 4 and not 5.
    QVERIFY(cachedRemoteFileInfo(file).exists);
    QCOMPARE(m_portal->fileInfoRequests.size(), 4);
    QCOMPARE(remoteFileInfoCache().size(), 1);
}

void tst_RemoteFileEngine::makeAndRemoveDirectories()
{
    QVERIFY(QDir(host()).mkpath(QStringLiteral("mk")));
    QVERIFY(QDir(host()).mkpath(QStringLiteral("rm/inner")));
    // Fills the cache with the listings that the operations below must drop; without this the
    // checks for missing entries would pass trivially.
    cachedRemoteDirectoryInfo(host(QStringLiteral("mk")));
    cachedRemoteDirectoryInfo(host(QStringLiteral("rm")));
    cachedRemoteDirectoryInfo(host(QStringLiteral("rm/inner")));

    // The engine stands on the temporary directory, while mkdir and rmdir work on the path passed
    // to them.
    RemoteFileEngine engine(remote());
    const QString made = remote(QStringLiteral("mk/new"));
    // Must be announced before the call. It also makes the warning mandatory, because QTest fails
    // a test whose expected message never comes.
    QTest::ignoreMessage(QtWarningMsg, qPrintable(QStringLiteral("mkdir: createParentDirectories not supported: ") + made));
    // The request for parent directories is answered with a warning only; the call still succeeds
    // because "mk" already exists.
    QVERIFY(engine.mkdir(made, true));
    QVERIFY(QFileInfo(host(QStringLiteral("mk/new"))).isDir());
    // A new directory changes the listing of its parent, so that listing must not be served any
    // longer.
    QVERIFY(!remoteDirectoryInfoCache().contains(host(QStringLiteral("mk"))));
    // Through QDir, as the file dialogs make folders.
    QVERIFY(QDir(remote(QStringLiteral("mk"))).mkdir(QStringLiteral("other")));
    QVERIFY(QFileInfo(host(QStringLiteral("mk/other"))).isDir());

    const QString removed = remote(QStringLiteral("rm/inner"));
    QTest::ignoreMessage(QtWarningMsg,
                         qPrintable(QStringLiteral("rmdir: recurseParentDirectories not supported: ") + removed));
    QVERIFY(engine.rmdir(removed, true));
    QVERIFY(!QFileInfo::exists(host(QStringLiteral("rm/inner"))));
    QVERIFY(QFileInfo(host(QStringLiteral("rm"))).isDir()); // only the named directory
    // Removal touches two listings: that of the removed directory and that of its parent, which
    // still names it.
    QVERIFY(!remoteDirectoryInfoCache().contains(host(QStringLiteral("rm/inner"))));
    QVERIFY(!remoteDirectoryInfoCache().contains(host(QStringLiteral("rm"))));

    // A directory that is not there makes the call fail, so the result is not just a sign that the
    // request was sent.
    QVERIFY(!engine.rmdir(remote(QStringLiteral("rm/never-there")), false));
}

void tst_RemoteFileEngine::removeAndRename()
{
    QVERIFY(QDir(host()).mkpath(QStringLiteral("from")));
    QVERIFY(QDir(host()).mkpath(QStringLiteral("to")));
    QVERIFY(TestSupport::writeFile(host(QStringLiteral("from/f.txt")), "moved\n"));
    QVERIFY(TestSupport::writeFile(host(QStringLiteral("to/kept.txt")), "kept\n"));
    QVERIFY(TestSupport::writeFile(host(QStringLiteral("from/gone.txt")), "data\n"));
    // Both listings are cached first, so that the checks after the rename have something to miss.
    cachedRemoteDirectoryInfo(host(QStringLiteral("from")));
    cachedRemoteDirectoryInfo(host(QStringLiteral("to")));

    // The engine is built on the old name, and rename() takes the new one as a full remote path.
    RemoteFileEngine moving(remote(QStringLiteral("from/f.txt")));
    QVERIFY(moving.rename(remote(QStringLiteral("to/g.txt"))));
    QVERIFY(!QFileInfo::exists(host(QStringLiteral("from/f.txt"))));
    QVERIFY(QFileInfo::exists(host(QStringLiteral("to/g.txt"))));
    // Both parent directories lost their listings.
    QVERIFY(!remoteDirectoryInfoCache().contains(host(QStringLiteral("from"))));
    QVERIFY(!remoteDirectoryInfoCache().contains(host(QStringLiteral("to"))));

    // Never overwriting.
    RemoteFileEngine clash(remote(QStringLiteral("to/g.txt")));
    // The source exists, having just been moved there, so the refusal can only come from the
    // existing target.
    QVERIFY(!clash.rename(remote(QStringLiteral("to/kept.txt"))));
    QFile kept(host(QStringLiteral("to/kept.txt")));
    QVERIFY(kept.open(QIODevice::ReadOnly));
    // Reading the contents shows that the target was left as it was, which the return value alone
    // would not.
    QCOMPARE(kept.readAll(), QByteArray("kept\n"));

    // The rename above dropped this listing, so it is fetched again before the removal is tested.
    cachedRemoteDirectoryInfo(host(QStringLiteral("from")));
    // The static QFile function reaches the engine by way of the prefix, the way ordinary Qt code
    // would.
    QVERIFY(QFile::remove(remote(QStringLiteral("from/gone.txt"))));
    QVERIFY(!QFileInfo::exists(host(QStringLiteral("from/gone.txt"))));
    QVERIFY(!remoteDirectoryInfoCache().contains(host(QStringLiteral("from"))));
    // The second removal of the same file must fail, as there is nothing left to remove.
    QVERIFY(!RemoteFileEngine(remote(QStringLiteral("from/gone.txt"))).remove());
}

void tst_RemoteFileEngine::offGuiThread()
{
    QVERIFY(QDir(host()).mkpath(QStringLiteral("thread")));
    QVERIFY(TestSupport::writeFile(host(QStringLiteral("thread/cached.txt")), "data\n"));
    QVERIFY(TestSupport::writeFile(host(QStringLiteral("thread/victim.txt")), "data\n"));
    // Looked up here on the GUI thread, so that the worker later finds the entry in the cache.
    cachedRemoteFileInfo(host(QStringLiteral("thread/cached.txt")));
    // Forgets the request that the line above caused; the checks at the end expect none.
    m_portal->resetCounts();

    // Each flag starts with the opposite of the expected result, so an assignment that never
    // happens shows up as a failure.
    bool removed = true, renamed = true, made = true, rmd = true, uncachedExists = true, cachedExists = false;
    QAbstractFileEngine::FileFlags uncachedFlags;
    // The worker only stores results, and the checks run after the join, because a failing QVERIFY
    // merely returns from the function it stands in. Capturing by reference works since the join
    // comes before the locals go out of scope.
    std::thread worker([&] {
        // First, while the caches still hold it: a cached file is served.
        cachedExists = QFileInfo(remote(QStringLiteral("thread/cached.txt"))).exists();
        removed = RemoteFileEngine(remote(QStringLiteral("thread/victim.txt"))).remove();
        renamed = RemoteFileEngine(remote(QStringLiteral("thread/victim.txt")))
                      .rename(remote(QStringLiteral("thread/renamed.txt")));
        RemoteFileEngine dir(remote(QStringLiteral("thread")));
        made = dir.mkdir(remote(QStringLiteral("thread/made")), false);
        rmd = dir.rmdir(remote(QStringLiteral("thread")), false);
        uncachedFlags = RemoteFileEngine(remote(QStringLiteral("thread/victim.txt"))).fileFlags();
        uncachedExists = QFileInfo(remote(QStringLiteral("thread/victim.txt"))).exists();
    });
    // The GUI thread runs no event loop while it waits here, so an operation that needed it to
    // answer would hang the test instead of failing cleanly. The join also makes the worker's
    // results visible to this thread.
    worker.join();

    QVERIFY(!removed);
    QVERIFY(!renamed);
    QVERIFY(!made);
    QVERIFY(!rmd);
    QVERIFY(!(uncachedFlags & QAbstractFileEngine::ExistsFlag));
    QVERIFY(!uncachedExists);
    QVERIFY(cachedExists);
    // Nothing reached the far side.
    QVERIFY(m_portal->fileInfoRequests.isEmpty());
    QVERIFY(m_portal->directoryInfoRequests.isEmpty());
    // The disk is checked through host paths as well, so a change that bypassed the portal's
    // records would still be noticed.
    QVERIFY(QFileInfo::exists(host(QStringLiteral("thread/victim.txt"))));
    QVERIFY(!QFileInfo::exists(host(QStringLiteral("thread/renamed.txt"))));
    QVERIFY(!QFileInfo::exists(host(QStringLiteral("thread/made"))));
    QVERIFY(QFileInfo(host(QStringLiteral("thread"))).isDir());
}

void tst_RemoteFileEngine::openingFails()
{
    QVERIFY(TestSupport::writeFile(host(QStringLiteral("closed.txt")), "unchanged\n"));
    // The remote engine provides information and directory operations but no file contents, so
    // opening fails in either direction.
    QFile reading(remote(QStringLiteral("closed.txt")));
    QVERIFY(!reading.open(QIODevice::ReadOnly));
    QFile writing(remote(QStringLiteral("closed.txt")));
    QVERIFY(!writing.open(QIODevice::WriteOnly));
    QFile local(host(QStringLiteral("closed.txt")));
    QVERIFY(local.open(QIODevice::ReadOnly));
    // Opening for writing normally truncates a file, so unchanged contents show that the refused
    // call had no effect.
    QCOMPARE(local.readAll(), QByteArray("unchanged\n"));
}

void tst_RemoteFileEngine::localAndRemoteInOneSession()
{
    QVERIFY(TestSupport::writeFile(host(QStringLiteral("both.txt")), "data\n"));
    // The local path is served by Qt's own engine, the remote one by ours.
    QVERIFY(QFileInfo(host(QStringLiteral("both.txt"))).isFile());
    // The local lookup must not have reached the portal. Checking it before the remote one keeps
    // the two apart.
    QVERIFY(m_portal->fileInfoRequests.isEmpty());
    QVERIFY(QFileInfo(remote(QStringLiteral("both.txt"))).isFile());
    QCOMPARE(m_portal->fileInfoRequests, QStringList{host(QStringLiteral("both.txt"))});
}

CORVETH_TEST_SERVICES(tst_RemoteFileEngine, registerPortalServices(); registerRemoteServices();)
CORVETH_TEST_MAIN(tst_RemoteFileEngine)
#include "tst_remotefileengine.moc"
