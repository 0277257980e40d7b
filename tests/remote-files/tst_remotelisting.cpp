// Remote directory listing for the file dialogs and the remote watcher,
// against the in-process portal: the gatherer fetches a listing through a
// far worker, caches it and lets its thread enumerate it through the
// remote file engine; watched directories report their changes, which drop
// the cached listing and bring a fresh one.

#include "filetestportal.h"
#include "libs/util-gui/remotefiledialog.h"
#include "libs/util-gui/remotefilesystemmodel.h"
#include "portal/portalservices.h"
#include "remote/myremotefileinfogatherer.h"
#include "remote/remotefileengine.h"
#include "remote/remotefilesystemwatcher.h"
#include "remote/remoteservices.h"
#include "testmain.h"
#include "queuedsignalspy.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <memory>

namespace {

// Takes the list by value, so a constant list or a temporary can be sorted without touching the
// original.
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

} // namespace

// Two groups of tests: the gatherer with its caches, signals and busy state, and the remote
// watcher on its own. Requests are given with prefixed paths, while cache keys, portal records and
// watcher signals use host paths, which is why remote() and host() alternate within a single test.
class tst_RemoteListing : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void handlerInstalled();
    void listsRemoteDirectory();
    void busyCursorPushedOnce();
    void linkedDirectoryCachedTwice();
    void fileNamesPrimeTheCache();
    void changeDropsCacheAndRelists();

    void watcherReportsChanges();
    void watcherClearStopsReports();
    void watcherWithoutPortal();
    void watcherFarSignals();

private:
    std::unique_ptr<RemoteFileEngineHandler> m_engineHandler;
    // Passed to Portal in initTestCase and not deleted here; kept for reading the recorded
    // requests.
    FileTestPortal *m_portal = nullptr;
    QTemporaryDir m_dir;
    QString host(const QString &relative) const { return m_dir.path() + QLatin1Char('/') + relative; }
    QString remote(const QString &relative) const { return remotePrefix + host(relative); }
};

void tst_RemoteListing::initTestCase()
{
    QVERIFY(m_dir.isValid());
    RemoteFileDialog::setRemotePrefix(remotePrefix);
    m_portal = new FileTestPortal;
    QVERIFY(Portal::setLocalPortal(m_portal));
    // Registered with Qt while the test object lives.
    m_engineHandler = std::make_unique<RemoteFileEngineHandler>();
}

void tst_RemoteListing::init()
{
    // Gives each test empty caches and zero requests, as the gatherer and the watcher tests share
    // the same portal.
    clearRemoteCaches();
    m_portal->resetCounts();
}

void tst_RemoteListing::handlerInstalled()
{
    // Nothing in this test installs the handler, so it must already be in place when the tests
    // start.
    RemoteFileInfoGathererHandler *handler = RemoteFileSystemModel::remoteFileInfoGathererHandler();
    QVERIFY(handler);
    QObject owner;
    // The owner becomes the parent and deletes the gatherer when it goes out of scope.
    RemoteFileInfoGatherer *gatherer = handler->createGatherer(&owner);
    // This check justifies the static_cast further down.
    QVERIFY(qobject_cast<MyRemoteFileInfoGatherer *>(gatherer));
    QCOMPARE(gatherer->parent(), &owner);
    auto *mine = static_cast<MyRemoteFileInfoGatherer *>(gatherer);
    QVERIFY(mine->remoteWatcher()->objectId() >= 0);
}

void tst_RemoteListing::listsRemoteDirectory()
{
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("list/sub")));
    QVERIFY(TestSupport::writeFile(host(QStringLiteral("list/a.c")), "x\n"));
    QVERIFY(TestSupport::writeFile(host(QStringLiteral("list/.hidden")), "x\n"));
    // An entry under an arbitrary key, planted to be thrown away by the constructor below. Its
    // contents play no part.
    remoteFileInfoCache().insert(QStringLiteral("/stale"), RemoteFileInfo(QFileInfo(QStringLiteral("/"))));

    // Since construction empties the caches, a test that wants a filled cache has to fill it after
    // this point, as changeDropsCacheAndRelists does.
    MyRemoteFileInfoGatherer gatherer;
    // A new gatherer starts from empty caches.
    QCOMPARE(remoteFileInfoCache().size(), 0);

    TestSupport::QueuedSignalSpy names(&gatherer, &RemoteFileInfoGatherer::newListOfFiles);
    TestSupport::QueuedSignalSpy loaded(&gatherer, &RemoteFileInfoGatherer::directoryLoaded);
    gatherer.fetchExtendedInformation(remote(QStringLiteral("list")), QStringList());
    // True as soon as the request is made, before any event has been processed.
    QVERIFY(gatherer.isBusy());
    QVERIFY(TestSupport::waitForSignals(loaded));
    // The signal carries the path as it was requested, prefix included, so a caller can match it
    // to its request.
    QCOMPARE(loaded.first().first().toString(), remote(QStringLiteral("list")));

    QCOMPARE(names.size(), 1);
    // Taken from the local directory with the dot entries kept, because the gatherer delivers "."
    // and ".." as well.
    const QStringList expected = QDir(host(QStringLiteral("list")))
                                     .entryList(QDir::AllEntries | QDir::Hidden | QDir::System);
    QCOMPARE(sorted(names.first().at(1).toStringList()), sorted(expected));
    QVERIFY(expected.contains(QStringLiteral("..")));
    QVERIFY(remoteDirectoryInfoCache().contains(host(QStringLiteral("list"))));
    // The gatherer thread was served from the listing alone.
    QVERIFY(m_portal->fileInfoRequests.isEmpty());
    // The listing came through the far worker, which the portal does not record as a directory
    // request of the engine.
    QVERIFY(m_portal->directoryInfoRequests.isEmpty());
    // The busy state may end a little after directoryLoaded, so it is awaited rather than checked
    // at once.
    QVERIFY(TestSupport::waitUntil([&] { return !gatherer.isBusy(); }));
}

void tst_RemoteListing::busyCursorPushedOnce()
{
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("busy1")));
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("busy2")));
    // A cursor left behind by an earlier test would make the checks below meaningless.
    QVERIFY(!QGuiApplication::overrideCursor());

    MyRemoteFileInfoGatherer gatherer;
    TestSupport::QueuedSignalSpy loaded(&gatherer, &RemoteFileInfoGatherer::directoryLoaded);
    // Both requests are made before events are processed, so the second one comes while the first
    // is still pending.
    gatherer.fetchExtendedInformation(remote(QStringLiteral("busy1")), QStringList());
    gatherer.fetchExtendedInformation(host(QStringLiteral("busy2")), QStringList()); // a local one
    QVERIFY(QGuiApplication::overrideCursor());
    QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::BusyCursor);

    // Waits for both directories, the remote and the local one, before the idle state is awaited.
    QVERIFY(TestSupport::waitForSignals(loaded, 2));
    QVERIFY(TestSupport::waitUntil([&] { return !gatherer.isBusy(); }));
    // One push, one restore.
    QVERIFY(!QGuiApplication::overrideCursor());
}

void tst_RemoteListing::linkedDirectoryCachedTwice()
{
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("real")));
    QVERIFY(TestSupport::writeFile(host(QStringLiteral("real/entry")), "x\n"));
    // The first argument is the existing directory, the second the name of the link to it.
    QVERIFY(QFile::link(host(QStringLiteral("real")), host(QStringLiteral("link"))));
    // Resolved through the file system, as the temporary directory may itself be reached through a
    // link.
    const QString canonical = QFileInfo(host(QStringLiteral("real"))).canonicalFilePath();

    MyRemoteFileInfoGatherer gatherer;
    TestSupport::QueuedSignalSpy loaded(&gatherer, &RemoteFileInfoGatherer::directoryLoaded);
    // Only the link is listed; the entry under the real path must appear as a by-product.
    gatherer.fetchExtendedInformation(remote(QStringLiteral("link")), QStringList());
    QVERIFY(TestSupport::waitForSignals(loaded));

    const RemoteDirectoryInfo viaLink = remoteDirectoryInfoCache().get(host(QStringLiteral("link")));
    // The entry under the requested path still describes the link.
    QVERIFY(viaLink.isSymLink);
    const RemoteDirectoryInfo copy = remoteDirectoryInfoCache().get(canonical);
    // A null name would mean that nothing usable is stored under the canonical path.
    QVERIFY(!copy.fileName.isNull());
    // The copy is rewritten to describe the real directory: its paths are the canonical ones and
    // the marks of a link are gone.
    QCOMPARE(copy.filePath, canonical);
    QCOMPARE(copy.absoluteFilePath, canonical);
    QVERIFY(!copy.isSymLink);
    QVERIFY(copy.symLinkTarget.isEmpty());
    // The copy has the same number of entries, so nothing was filtered out while the paths were
    // rewritten.
    QCOMPARE(copy.contents.size(), viaLink.contents.size());
    // Guards against a loop that finds no such entry and so checks too little.
    bool found = false;
    for (const RemoteFileInfo &entry : copy.contents) {
        QCOMPARE(entry.path, canonical);
        if (entry.fileName == QLatin1String("entry")) {
            found = true;
            // The entry was listed as "link/entry" and must read "real/entry" in the copy, so that
            // lookups through the real path fit it.
            QCOMPARE(entry.filePath, canonical + QStringLiteral("/entry"));
            QCOMPARE(entry.canonicalFilePath, canonical + QStringLiteral("/entry"));
        }
    }
    QVERIFY(found);
}

void tst_RemoteListing::fileNamesPrimeTheCache()
{
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("named")));
    QVERIFY(TestSupport::writeFile(host(QStringLiteral("named/one.txt")), "x\n"));
    QVERIFY(TestSupport::writeFile(host(QStringLiteral("named/two.txt")), "x\n"));

    MyRemoteFileInfoGatherer gatherer;
    TestSupport::QueuedSignalSpy updates(&gatherer, &RemoteFileInfoGatherer::updates);
    TestSupport::QueuedSignalSpy names(&gatherer, &RemoteFileInfoGatherer::newListOfFiles);
    TestSupport::QueuedSignalSpy loaded(&gatherer, &RemoteFileInfoGatherer::directoryLoaded);
    // Two files exist but one is named, so the checks below can tell a targeted request from a
    // full listing.
    gatherer.fetchExtendedInformation(remote(QStringLiteral("named")), QStringList{QStringLiteral("one.txt")});
    // Primed at once, before the listing is even asked for.
    QVERIFY(remoteFileInfoCache().contains(host(QStringLiteral("named/one.txt"))));
    // The lookup happens inside the call and concerns just the named file.
    QCOMPARE(m_portal->fileInfoRequests, QStringList{host(QStringLiteral("named/one.txt"))});

    QVERIFY(TestSupport::waitForSignals(loaded));
    // No list of names is announced, since the request does not claim to describe the whole
    // directory.
    QCOMPARE(names.size(), 0);
    QCOMPARE(updates.size(), 1);
    const auto batch = updates.first().at(1).value<RemoteFileInfoGatherer::UpdateList>();
    // The other file, "two.txt", must not slip into the batch.
    QCOMPARE(batch.size(), 1);
    QCOMPARE(batch.first().first, QStringLiteral("one.txt"));
    QVERIFY(batch.first().second.isFile());
}

void tst_RemoteListing::changeDropsCacheAndRelists()
{
    // The subdirectory provides a path two levels below the temporary directory, for an entry that
    // the change must not touch.
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("watched/deeper")));
    QVERIFY(TestSupport::writeFile(host(QStringLiteral("watched/old.txt")), "x\n"));

    MyRemoteFileInfoGatherer gatherer;
    TestSupport::QueuedSignalSpy names(&gatherer, &RemoteFileInfoGatherer::newListOfFiles);
    TestSupport::QueuedSignalSpy loaded(&gatherer, &RemoteFileInfoGatherer::directoryLoaded);
    gatherer.fetchExtendedInformation(remote(QStringLiteral("watched")), QStringList());
    QVERIFY(TestSupport::waitForSignals(loaded));
    // Once idle, the watch that the gatherer thread asked for has reached
    // the remote watcher too (it was posted before directoryLoaded).
    QVERIFY(TestSupport::waitUntil([&] { return !gatherer.isBusy(); }));
    // Cached after the gatherer was constructed, because its constructor empties the caches.
    cachedRemoteFileInfo(host(QStringLiteral("watched/old.txt")));
    // Only the presence of this key is checked later, so any file information will do as its
    // value.
    remoteFileInfoCache().insert(host(QStringLiteral("watched/deeper/x")), RemoteFileInfo(QFileInfo(m_dir.path())));

    // Recorded while the change is being reported: the new listing fills the cache again soon
    // after, and a check at the end would find it there.
    bool listingDropped = false, childDropped = false, deeperKept = false;
    // Qt calls directly connected slots in the order of connection, so a slot connected earlier by
    // the gatherer has run before this one looks at the caches.
    connect(gatherer.remoteWatcher(), &RemoteFileSystemWatcher::directoryChanged, this, [&](const QString &path) {
        // The watcher reports host paths; a change of another directory must not overwrite the
        // flags.
        if (path != host(QStringLiteral("watched")))
            return;
        listingDropped = !remoteDirectoryInfoCache().contains(path);
        childDropped = !remoteFileInfoCache().contains(host(QStringLiteral("watched/old.txt")));
        deeperKept = remoteFileInfoCache().contains(host(QStringLiteral("watched/deeper/x")));
    });

    QVERIFY(TestSupport::writeFile(host(QStringLiteral("watched/new.txt")), "x\n"));
    // The first list of names came from the initial request. The second can only come from the
    // change, as the test makes no further request.
    QVERIFY(TestSupport::waitForSignals(names, 2));
    QVERIFY(listingDropped);
    QVERIFY(childDropped);
    // The drop reaches the directory and its direct children; "watched/deeper/x" lies one level
    // further down and stays.
    QVERIFY(deeperKept);
    QVERIFY(names.last().at(1).toStringList().contains(QStringLiteral("new.txt")));
}

void tst_RemoteListing::watcherReportsChanges()
{
    RemoteFileSystemWatcher watcher(Portal::instance());
    QVERIFY(watcher.objectId() >= 0);
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("w1")));
    QSignalSpy changed(&watcher, &RemoteFileSystemWatcher::directoryChanged);

    // The far watcher's refusal is not reported back.
    QVERIFY(watcher.addPath(host(QStringLiteral("does-not-exist"))));
    // Added after a path that was refused, which shows that the refusal does not stop the watcher
    // from working.
    QVERIFY(watcher.addPath(host(QStringLiteral("w1"))));
    QVERIFY(TestSupport::writeFile(host(QStringLiteral("w1/f")), "x\n"));
    QVERIFY(TestSupport::waitForSignals(changed));
    // What is reported is the directory, not the file written into it.
    QCOMPARE(changed.first().first().toString(), host(QStringLiteral("w1")));
    QVERIFY(watcher.removePath(host(QStringLiteral("w1"))));
}

void tst_RemoteListing::watcherClearStopsReports()
{
    RemoteFileSystemWatcher watcher(Portal::instance());
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("c1")));
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("c2")));
    QSignalSpy changed(&watcher, &RemoteFileSystemWatcher::directoryChanged);

    QVERIFY(watcher.addPath(host(QStringLiteral("c1"))));
    // Called after the path was added and before the file is written, so the change falls into the
    // time without a watch.
    QVERIFY(watcher.clear());
    QVERIFY(TestSupport::writeFile(host(QStringLiteral("c1/f")), "x\n"));
    // A change of a directory added afterwards marks the point by which a
    // report for the cleared one would have come.
    QVERIFY(watcher.addPath(host(QStringLiteral("c2"))));
    QVERIFY(TestSupport::writeFile(host(QStringLiteral("c2/f")), "x\n"));
    // Reports for "c1" would have been caused before this one, so its arrival ends the wait
    // without a fixed delay.
    QVERIFY(TestSupport::waitForSignals(changed));
    // Delivers what is still queued, so a late report for the cleared directory would also be
    // seen.
    QCoreApplication::processEvents();
    // Several reports for "c2" are acceptable, for instance one for creating and one for writing
    // the file, so the paths are checked and not the number.
    for (const QList<QVariant> &emission : qAsConst(changed))
        QCOMPARE(emission.first().toString(), host(QStringLiteral("c2")));
}

void tst_RemoteListing::watcherWithoutPortal()
{
    // A portal of its own, because it is deleted below; the shared one must stay alive for the
    // other tests.
    auto *portal = new FileTestPortal;
    RemoteFileSystemWatcher watcher(portal);
    QVERIFY(watcher.objectId() >= 0);
    // From here on the watcher outlives its portal. It has to notice this itself and answer false,
    // and its destructor also runs without a portal.
    delete portal;
    QVERIFY(!watcher.addPath(m_dir.path()));
    QVERIFY(!watcher.removePath(m_dir.path()));
    QVERIFY(!watcher.clear());
}

void tst_RemoteListing::watcherFarSignals()
{
    RemoteFileSystemWatcher watcher(Portal::instance());
    QSignalSpy changed(&watcher, &RemoteFileSystemWatcher::directoryChanged);
    // The right signature but no argument: without a path there is nothing to report, and the call
    // must be ignored.
    watcher.dispatchSignal(QStringLiteral("directoryChanged(QString)"), QVariantList());
    // A complete call of a signal other than directoryChanged, which must not be reported as a
    // directory change.
    watcher.dispatchSignal(QStringLiteral("fileChanged(QString)"), QVariantList{QStringLiteral("/f")});
    QCOMPARE(changed.size(), 0);
    // The path arrives as a byte array and is emitted as a string. The emission happens within the
    // call, so the count can be checked directly afterwards.
    watcher.dispatchSignal(QStringLiteral("directoryChanged(QString)"), QVariantList{QByteArray("/d")});
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.first().first().toString(), QStringLiteral("/d"));
}

CORVETH_TEST_SERVICES(tst_RemoteListing, registerPortalServices(); registerRemoteServices();)
CORVETH_TEST_MAIN(tst_RemoteListing)
#include "tst_remotelisting.moc"
