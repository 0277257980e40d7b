// Remote files through a remote portal: a scripted daemon in a child
// process serves the portal's requests with a real local portal on its
// side (the same machine, so a host path is a path under a temporary
// directory). The engine, the dialogs' listing and the watcher all reach
// the far side through the daemon, while local paths in the same session
// stay with Qt's own engine.

#include "common/productversion.h"
#include "filetestportal.h"
#include "pipeconnector.h"
#include "libs/util-gui/remotefiledialog.h"
#include "portal/messagepipe.h"
#include "portal/portalservices.h"
#include "protocol/stream/processxmlstream.h"
#include "remote/myremotefileinfogatherer.h"
#include "remote/remoteconnector.h"
#include "remote/remotefileengine.h"
#include "remote/remotefilesystemwatcher.h"
#include "remote/remoteportal.h"
#include "remote/remoteservices.h"
#include "testmain.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QTest>

#include <memory>

// The tests share one daemon process and one connection, set up once in initTestCase, so their
// order matters: the last one kills the daemon. Files are prepared and checked through host paths,
// which do not involve the daemon, and the operations under test use the prefixed paths.
class tst_RemoteFilesDaemon : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void engineThroughDaemon();
    void mutatingThroughDaemon();
    void listingThroughDaemon();
    void watcherThroughDaemon();
    // Last: it ends the connection.
    void localAndRemoteInOneSession();

private:
    std::unique_ptr<RemoteFileEngineHandler> m_engineHandler;
    QTemporaryDir m_dir;
    // The process and the stream are members because the portal uses them for as long as it lives.
    QProcess m_process;
    QProcessXmlStream m_stream{QStringLiteral("daemon")};
    // Owned by this test and deleted in cleanupTestCase.
    RemotePortal *m_portal = nullptr;

    QString host(const QString &relative) const { return m_dir.path() + QLatin1Char('/') + relative; }
    QString remote(const QString &relative) const { return remotePrefix + host(relative); }
};

void tst_RemoteFilesDaemon::initTestCase()
{
    QVERIFY(m_dir.isValid());
    RemoteFileDialog::setRemotePrefix(remotePrefix);
    // Registered with Qt while the test object lives.
    m_engineHandler = std::make_unique<RemoteFileEngineHandler>();

    // The result is checked before use, since nothing below works without a portal.
    m_portal = servingDaemonPortal(m_process, m_stream);
    QVERIFY(m_portal);
    // Waits for the outcome of the start, so the tests begin with a working connection. The first
    // part of the pair is the result.
    const auto started = m_portal->startSynchronously();
    QCOMPARE(started.first, RemotePortal::Started);
    QVERIFY(m_portal->isConnected());
    Portal::setRemotePortal(m_portal, false);
    // From here on, code that asks for the current portal gets the remote one.
    QCOMPARE(Portal::instance(), m_portal);
}

void tst_RemoteFilesDaemon::cleanupTestCase()
{
    // The portal is withdrawn before it is deleted, so that Portal::instance() does not hand out a
    // dangling pointer.
    Portal::setRemotePortal(nullptr, false);
    delete m_portal;
    m_stream.close();
    // Closing the stream lets the daemon end by itself. If it has not done so after five seconds
    // it is killed, and the second wait collects it before the QProcess is destroyed.
    if (!m_process.waitForFinished(5000))
        m_process.kill();
    m_process.waitForFinished(5000);
}

void tst_RemoteFilesDaemon::init()
{
    // The caches live in this process, not in the daemon, so emptying them makes the next test ask
    // the far side again.
    clearRemoteCaches();
}

void tst_RemoteFilesDaemon::engineThroughDaemon()
{
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("eng/sub")));
    QVERIFY(TestSupport::writeFile(host(QStringLiteral("eng/f.txt")), QByteArray(77, 'y')));

    const QFileInfo info(remote(QStringLiteral("eng/f.txt")));
    QVERIFY(info.exists());
    QVERIFY(info.isFile());
    QCOMPARE(info.size(), qint64(77));
    QCOMPARE(info.absoluteFilePath(), remote(QStringLiteral("eng/f.txt")));
    // The key is the host path; the prefix is removed before the cache is used.
    QVERIFY(remoteFileInfoCache().contains(host(QStringLiteral("eng/f.txt"))));
    QVERIFY(!QFileInfo(remote(QStringLiteral("eng/none"))).exists());

    const QDir::Filters filters = QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot;
    // The same directory is listed through the daemon and directly, so names and order must agree.
    QCOMPARE(QDir(remote(QStringLiteral("eng"))).entryList(filters, QDir::Name),
             QDir(host(QStringLiteral("eng"))).entryList(filters, QDir::Name));
    QVERIFY(QFileInfo(remote(QStringLiteral("eng/sub"))).isDir());
}

void tst_RemoteFilesDaemon::mutatingThroughDaemon()
{
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("mut")));
    QVERIFY(TestSupport::writeFile(host(QStringLiteral("mut/a.txt")), "far\n"));
    QVERIFY(TestSupport::writeFile(host(QStringLiteral("mut/b.txt")), "far\n"));

    QVERIFY(QDir(remote(QStringLiteral("mut"))).mkdir(QStringLiteral("made")));
    QVERIFY(QFileInfo(host(QStringLiteral("mut/made"))).isDir());
    // Here the rename also moves the file to another directory, one that was itself made through
    // the daemon.
    QVERIFY(RemoteFileEngine(remote(QStringLiteral("mut/a.txt"))).rename(remote(QStringLiteral("mut/made/a.txt"))));
    QVERIFY(QFileInfo::exists(host(QStringLiteral("mut/made/a.txt"))));
    // The target exists from the rename above, so the refusal to overwrite has to come back
    // through the connection as a failure.
    QVERIFY(!RemoteFileEngine(remote(QStringLiteral("mut/b.txt"))).rename(remote(QStringLiteral("mut/made/a.txt"))));
    // Needed before the rmdir below, because a directory must be empty to be removed.
    QVERIFY(QFile::remove(remote(QStringLiteral("mut/made/a.txt"))));
    QVERIFY(!QFileInfo::exists(host(QStringLiteral("mut/made/a.txt"))));
    QVERIFY(QDir(remote(QStringLiteral("mut"))).rmdir(QStringLiteral("made")));
    QVERIFY(!QFileInfo::exists(host(QStringLiteral("mut/made"))));
    QVERIFY(!QDir(remote(QStringLiteral("mut"))).rmdir(QStringLiteral("never")));
}

void tst_RemoteFilesDaemon::listingThroughDaemon()
{
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("lst")));
    QVERIFY(TestSupport::writeFile(host(QStringLiteral("lst/one")), "far\n"));
    QVERIFY(TestSupport::writeFile(host(QStringLiteral("lst/.two")), "far\n"));

    MyRemoteFileInfoGatherer gatherer;
    QVERIFY(gatherer.remoteWatcher()->objectId() >= 0);
    QSignalSpy names(&gatherer, &RemoteFileInfoGatherer::newListOfFiles);
    QSignalSpy loaded(&gatherer, &RemoteFileInfoGatherer::directoryLoaded);
    // An empty list of names asks for the whole directory; with names only those files would be
    // reported.
    gatherer.fetchExtendedInformation(remote(QStringLiteral("lst")), QStringList());
    QVERIFY(TestSupport::waitForSignals(loaded));
    QCOMPARE(names.size(), 1);
    QStringList listed = names.first().at(1).toStringList();
    // Unlike in the engine test, the dot entries are not filtered out, because the gatherer
    // reports them too.
    QStringList expected = QDir(host(QStringLiteral("lst"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::System);
    // Both lists are sorted, so the comparison does not depend on the order in which entries were
    // delivered.
    listed.sort();
    expected.sort();
    QCOMPARE(listed, expected);
    QVERIFY(remoteDirectoryInfoCache().contains(host(QStringLiteral("lst"))));
}

void tst_RemoteFilesDaemon::watcherThroughDaemon()
{
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("wat")));
    RemoteFileSystemWatcher watcher(m_portal);
    QVERIFY(watcher.objectId() >= 0);
    QSignalSpy changed(&watcher, &RemoteFileSystemWatcher::directoryChanged);
    // The watcher takes host paths without the prefix. The path is added before the file is
    // written, or the change would go unseen.
    QVERIFY(watcher.addPath(host(QStringLiteral("wat"))));
    QVERIFY(TestSupport::writeFile(host(QStringLiteral("wat/new")), "far\n"));
    // The change is sent by the daemon on its own, outside any call.
    QVERIFY(TestSupport::waitForSignals(changed));
    // The signal names the watched directory, not the file that was created in it.
    QCOMPARE(changed.first().first().toString(), host(QStringLiteral("wat")));
    QVERIFY(watcher.clear());
}

void tst_RemoteFilesDaemon::localAndRemoteInOneSession()
{
    QVERIFY(TestSupport::writeFile(host(QStringLiteral("both-a")), "far\n"));
    QVERIFY(TestSupport::writeFile(host(QStringLiteral("both-b")), "far\n"));
    // Puts "both-a" in the cache while the daemon still runs. The other file is left out on
    // purpose, so its first lookup happens after the daemon is gone.
    QVERIFY(QFileInfo(remote(QStringLiteral("both-a"))).exists());
    QVERIFY(QFileInfo(host(QStringLiteral("both-a"))).exists());

    // Without the daemon, the remote side knows nothing new while the local
    // side is untouched; what the caches hold is still served.
    QSignalSpy lost(m_portal, &Portal::connectionLost);
    m_process.kill();
    // The process must really have ended before the next lookup, which could otherwise still get
    // an answer.
    QVERIFY(m_process.waitForFinished(10000));
    QVERIFY(!QFileInfo(remote(QStringLiteral("both-b"))).exists());
    QVERIFY(m_portal->isConnectionLost());
    // The loss is announced once, however many lookups follow on the dead connection.
    QCOMPARE(lost.size(), 1);
    // Asking again after the failed answer replaces it; pairs do not pile up.
    const int pairs = remoteFileInfoCache().size();
    QVERIFY(!QFileInfo(remote(QStringLiteral("both-b"))).exists());
    // The failed answer for "both-b" is already counted in the size taken before, so a repeated
    // failure must leave it unchanged.
    QCOMPARE(remoteFileInfoCache().size(), pairs);
    // The file exists the whole time; the negative remote answer above is due to the lost
    // connection.
    QVERIFY(QFileInfo(host(QStringLiteral("both-b"))).exists());
    // Still true without a daemon, because this answer was cached before the kill.
    QVERIFY(QFileInfo(remote(QStringLiteral("both-a"))).exists());
    // A change can not be served from a cache, so it fails, and the file must still be on disk
    // afterwards.
    QVERIFY(!RemoteFileEngine(remote(QStringLiteral("both-b"))).remove());
    QVERIFY(QFileInfo::exists(host(QStringLiteral("both-b"))));
}

CORVETH_TEST_SERVICES(tst_RemoteFilesDaemon, registerPortalServices(); registerRemoteServices();)
CORVETH_TEST_MAIN(tst_RemoteFilesDaemon)
#include "tst_remotefilesdaemon.moc"
