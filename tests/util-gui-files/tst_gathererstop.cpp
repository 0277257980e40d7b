// The listing thread when listings hang: destroying a gatherer, or the
// model that owns it, whose listing is stuck in the file system returns
// after a bounded wait and leaves the listing behind, which then reports
// nothing; a far listing that never arrives is given up, and so are the
// listing's far calls that a daemon leaves unanswered. Also the queue's
// duplicate rule, seen while the thread is held by a hanging listing, and
// the details of an entry.

#include "modeltesting.h"
#include "tests/remote-files/daemonportal.h"
#include "tests/remote-files/filetestportal.h"
#include "libs/util-gui/remotefiledialog.h"
#include "portal/portalservices.h"
#include "portal/serviceregistry.h"
#include "protocol/objectlooker.h"
#include "protocol/replies/exception.h"
#include "remote/myremotefileinfogatherer.h"
#include "remote/remotefileengine.h"
#include "remote/remoteservices.h"
#include "testmain.h"
#include "queuedsignalspy.h"

#include <QDir>
#include <QFileIconProvider>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <thread>

// A far listing worker that accepts every request and never answers.
class SilentDirectoryWorkerImpl : public ObjectLooker
{
    Q_OBJECT

public:
    SilentDirectoryWorkerImpl() : ObjectLooker(nullptr) {}

signals:
    void remoteDirectoryInfo(const RemoteDirectoryInfo &info);

public slots:
    void getRemoteDirectoryInfo(const QString &) {}
};

class tst_GathererStop : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void stuckListingIsLeftBehind();
    void modelClosesOverStuckListing();
    void listingEndingWithinTheWaitReports();
    void queueDropsDuplicates();
    void detailsOfAnEntry();
    // It installs the local portal of its choice, and so must come before
    // any test that makes a portal.
    void farListingTimesOut();
    void unansweredListingCallEnds_data();
    void unansweredListingCallEnds();
    void unansweredWatcherCallEnds_data();
    void unansweredWatcherCallEnds();

private:
    QTemporaryDir m_dir;
};

void tst_GathererStop::initTestCase()
{
    QVERIFY(m_dir.isValid());
    RemoteFileInfoGatherer::setAbandonTimeout(100);
}

void tst_GathererStop::stuckListingIsLeftBehind()
{
    const QString stuck = m_dir.filePath(QStringLiteral("stuck-a"));
    QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("stuck-a")));
    QVERIFY(TestSupport::writeFile(stuck + QStringLiteral("/entry"), "x"));
    ModelTesting::ClaimingHandler handler;
    handler.hangingListing = stuck;

    auto gatherer = std::make_unique<RemoteFileInfoGatherer>();
    TestSupport::QueuedSignalSpy loaded(gatherer.get(), &RemoteFileInfoGatherer::directoryLoaded);
    gatherer->list(stuck);
    QVERIFY(handler.listingEntered.tryAcquire(1, TestSupport::scaledTimeout(60000)));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("leaving the listing of .*stuck-a behind")));
    gatherer.reset();

    // The listing goes on without its gatherer and ends quietly.
    handler.listingRelease.release();
    QVERIFY(TestSupport::waitUntil([] { return RemoteFileInfoGatherer::runningJobs() == 0; }));
    QCoreApplication::processEvents();
    QCOMPARE(loaded.size(), 0);
}

void tst_GathererStop::modelClosesOverStuckListing()
{
    const QString stuck = m_dir.filePath(QStringLiteral("stuck-b"));
    QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("stuck-b")));
    ModelTesting::ClaimingHandler handler;
    handler.hangingListing = stuck;

    auto model = std::make_unique<RemoteFileSystemModel>();
    model->setRootPath(stuck);
    QVERIFY(handler.listingEntered.tryAcquire(1, TestSupport::scaledTimeout(60000)));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("leaving the listing of .*stuck-b behind")));
    model.reset();
    handler.listingRelease.release();
    // The job ends without its model (nothing is delivered to the model
    // that is gone), before the handler it uses goes.
    QVERIFY(TestSupport::waitUntil([] { return RemoteFileInfoGatherer::runningJobs() == 0; }));
    QCoreApplication::processEvents();
}

// A listing that ends while the destructor waits still sends what it has
// and its directoryLoaded; it is not left behind.
void tst_GathererStop::listingEndingWithinTheWaitReports()
{
    const QString slow = m_dir.filePath(QStringLiteral("slow"));
    QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("slow")));
    ModelTesting::ClaimingHandler handler;
    handler.hangingListing = slow;
    RemoteFileInfoGatherer::setAbandonTimeout(TestSupport::scaledTimeout(60000));

    auto gatherer = std::make_unique<RemoteFileInfoGatherer>();
    TestSupport::QueuedSignalSpy loaded(gatherer.get(), &RemoteFileInfoGatherer::directoryLoaded);
    gatherer->list(slow);
    QVERIFY(handler.listingEntered.tryAcquire(1, TestSupport::scaledTimeout(60000)));
    // Most likely lets go while the destructor waits; letting go before it
    // starts waiting gives the same reports.
    std::thread releaser([&handler] {
        QThread::msleep(20);
        handler.listingRelease.release();
    });
    gatherer.reset();
    releaser.join();
    RemoteFileInfoGatherer::setAbandonTimeout(100);
    // What the thread sent before it ended reaches the spy once the events
    // queued for it are delivered.
    QCoreApplication::processEvents();
    QCOMPARE(loaded.size(), 1);
    QCOMPARE(loaded.first().first().toString(), slow);
}

// While the thread is held, (b) queued twice after an older (a) is kept
// once; (a) again is compared with nothing older and queued again.
void tst_GathererStop::queueDropsDuplicates()
{
    const QString stuck = m_dir.filePath(QStringLiteral("stuck-c"));
    const QString a = m_dir.filePath(QStringLiteral("qa"));
    const QString b = m_dir.filePath(QStringLiteral("qb"));
    for (const QString &path : {stuck, a, b})
        QVERIFY(QDir().mkpath(path));
    ModelTesting::ClaimingHandler handler;
    handler.hangingListing = stuck;

    RemoteFileInfoGatherer gatherer;
    TestSupport::QueuedSignalSpy loaded(&gatherer, &RemoteFileInfoGatherer::directoryLoaded);
    gatherer.list(stuck);
    QVERIFY(handler.listingEntered.tryAcquire(1, TestSupport::scaledTimeout(60000)));
    gatherer.list(a);
    gatherer.list(b);
    gatherer.list(b);
    gatherer.list(a);
    handler.listingRelease.release();
    QVERIFY(TestSupport::waitForSignals(loaded, 4));
    QStringList order;
    for (const QList<QVariant> &arguments : qAsConst(loaded))
        order.append(arguments.first().toString());
    QCOMPARE(order, (QStringList{stuck, a, b, a}));
}

void tst_GathererStop::detailsOfAnEntry()
{
    const QString file = m_dir.filePath(QStringLiteral("detail.txt"));
    QVERIFY(TestSupport::writeFile(file, "12345"));
    RemoteFileInfoGatherer gatherer;
    const RemoteExtendedInformation details = gatherer.getInfo(QFileInfo(file));
    QFileIconProvider provider;
    QCOMPARE(details.typeText, provider.type(QFileInfo(file)));
    QCOMPARE(details.kind(), RemoteExtendedInformation::RegularFile);
    QCOMPARE(details.size(), qint64(5));
    QCOMPARE(gatherer.getInfo(QFileInfo(m_dir.path())).size(), qint64(0));
    QCOMPARE(gatherer.getInfo(QFileInfo(m_dir.filePath(QStringLiteral("none")))).size(), qint64(-1));
    QVERIFY(details == gatherer.getInfo(QFileInfo(file)));

    gatherer.setResolveSymlinks(true);
    QVERIFY(!gatherer.resolveSymlinks());
    gatherer.setIconProvider(&provider);
    QCOMPARE(gatherer.iconProvider(), &provider);
}

// A daemon that stops answering one of the listing's far calls (making
// the far worker, asking it for the listing, destroying it): the call ends
// at the listing time-out, the portal takes the silence as it takes any
// unanswered request (the connection is lost, reported once with 18001),
// the directory counts as loaded, and the gatherer or the model over it
// closes.
void tst_GathererStop::unansweredListingCallEnds_data()
{
    QTest::addColumn<QString>("unanswered");
    QTest::addColumn<bool>("listed");
    QTest::addColumn<bool>("viaModel");

    for (const bool viaModel : {false, true}) {
        const char *const suffix = viaModel ? ", model" : "";
        QTest::addRow("create%s", suffix) << QStringLiteral("create object") << false << viaModel;
        QTest::addRow("invoke%s", suffix) << QStringLiteral("invoke") << false << viaModel;
        QTest::addRow("destroy%s", suffix) << QStringLiteral("destroy object") << true << viaModel;
    }
}

void tst_GathererStop::unansweredListingCallEnds()
{
    QFETCH(QString, unanswered);
    QFETCH(bool, listed);
    QFETCH(bool, viaModel);
    RemoteFileDialog::setRemotePrefix(remotePrefix);
    RemoteFileEngineHandler engineHandler;
    MyRemoteFileInfoGatherer::setListingTimeout(TestSupport::scaledTimeout(500));
    const QString remoteDir = remotePrefix + m_dir.path();
    // The daemon answers everything up to an echo, then stops answering
    // the one kind of request.
    ServedDaemonPortal daemon;
    QVERIFY(daemon.start({QStringLiteral("serve until=echo"),
                          QStringLiteral("serve \"ignore=%1\"").arg(unanswered)}));
    QSignalSpy lost(daemon.portal(), &Portal::connectionLost);
    QList<int> reported;
    connect(daemon.portal(), &RemotePortal::reportException, this,
            [&reported](Exception *error) { reported.append(error->firstCode()); });

    std::unique_ptr<RemoteFileSystemModel> model;
    std::unique_ptr<MyRemoteFileInfoGatherer> own;
    if (viaModel)
        model = std::make_unique<RemoteFileSystemModel>();
    else
        own = std::make_unique<MyRemoteFileInfoGatherer>();
    auto *gatherer =
        viaModel ? qobject_cast<MyRemoteFileInfoGatherer *>(model->privateState()->gatherer) : own.get();
    QVERIFY(gatherer);
    TestSupport::QueuedSignalSpy loaded(gatherer, &RemoteFileInfoGatherer::directoryLoaded);
    TestSupport::QueuedSignalSpy names(gatherer, &RemoteFileInfoGatherer::newListOfFiles);
    QCOMPARE(daemon.portal()->echo(QStringLiteral("from now on")), QStringLiteral("from now on"));
    if (viaModel)
        model->setRootPath(remoteDir);
    else
        gatherer->fetchExtendedInformation(remoteDir, QStringList());

    QVERIFY(TestSupport::waitForSignals(loaded));
    QCOMPARE(loaded.first().first().toString(), remoteDir);
    QVERIFY(TestSupport::waitForSignals(lost));
    QCOMPARE(reported, QList<int>{18001});
    QVERIFY(TestSupport::waitUntil([&] { return !gatherer->isBusy(); }));
    QCOMPARE(names.size(), listed ? 1 : 0);
    model.reset();
    own.reset();
    QCOMPARE(lost.size(), 1);
    daemon.stop();
}

// The remote watcher's far calls (making the far watcher with the
// gatherer, adding a path to it, destroying it with the gatherer) end at
// the listing time-out when the daemon leaves them unanswered, as the
// listing's own calls do.
void tst_GathererStop::unansweredWatcherCallEnds_data()
{
    QTest::addColumn<QString>("unanswered");
    QTest::addRow("create") << QStringLiteral("create object");
    QTest::addRow("add path") << QStringLiteral("invoke");
    QTest::addRow("destroy") << QStringLiteral("destroy object");
}

void tst_GathererStop::unansweredWatcherCallEnds()
{
    QFETCH(QString, unanswered);
    RemoteFileDialog::setRemotePrefix(remotePrefix);
    RemoteFileEngineHandler engineHandler;
    MyRemoteFileInfoGatherer::setListingTimeout(TestSupport::scaledTimeout(500));
    ServedDaemonPortal daemon;
    QVERIFY(daemon.start({QStringLiteral("serve until=echo"),
                          QStringLiteral("serve \"ignore=%1\"").arg(unanswered)}));
    QSignalSpy lost(daemon.portal(), &Portal::connectionLost);
    QList<int> reported;
    connect(daemon.portal(), &RemotePortal::reportException, this,
            [&reported](Exception *error) { reported.append(error->firstCode()); });

    std::unique_ptr<MyRemoteFileInfoGatherer> gatherer;
    const bool createdFirst = unanswered != QLatin1String("create object");
    if (createdFirst)
        gatherer = std::make_unique<MyRemoteFileInfoGatherer>();
    QCOMPARE(daemon.portal()->echo(QStringLiteral("from now on")), QStringLiteral("from now on"));
    if (!createdFirst)
        gatherer = std::make_unique<MyRemoteFileInfoGatherer>();
    if (unanswered == QLatin1String("invoke"))
        gatherer->addPath(remotePrefix + m_dir.path());
    gatherer.reset();

    QVERIFY(TestSupport::waitForSignals(lost));
    QCOMPARE(reported, QList<int>{18001});
    daemon.stop();
}

// A daemon that accepts a listing and never sends it: after the listing
// time-out the directory counts as loaded and the busy cursor goes.
void tst_GathererStop::farListingTimesOut()
{
    registerPortalServices();
    registerRemoteServices();
    ServiceRegistry::add<SilentDirectoryWorkerImpl>(QStringLiteral("GetRemoteDirectoryInfoWorkerImpl"));
    RemoteFileDialog::setRemotePrefix(remotePrefix);
    auto *portal = new FileTestPortal;
    QVERIFY(Portal::setLocalPortal(portal));
    RemoteFileEngineHandler engineHandler;
    MyRemoteFileInfoGatherer::setListingTimeout(50);
    const QString remoteDir = remotePrefix + m_dir.path();

    {
        MyRemoteFileInfoGatherer gatherer;
        TestSupport::QueuedSignalSpy loaded(&gatherer, &RemoteFileInfoGatherer::directoryLoaded);
        TestSupport::QueuedSignalSpy names(&gatherer, &RemoteFileInfoGatherer::newListOfFiles);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("listing of .* timed out")));
        gatherer.fetchExtendedInformation(remoteDir, QStringList());
        QVERIFY(gatherer.isBusy());
        QVERIFY(TestSupport::waitForSignals(loaded));
        QCOMPARE(loaded.first().first().toString(), remoteDir);
        QVERIFY(!gatherer.isBusy());
        QCOMPARE(names.size(), 0);
    }

    // The model over it: the root stays empty and the model closes.
    auto model = std::make_unique<RemoteFileSystemModel>();
    QVERIFY(qobject_cast<MyRemoteFileInfoGatherer *>(model->privateState()->gatherer));
    QSignalSpy loaded(model.get(), &RemoteFileSystemModel::directoryLoaded);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("listing of .* timed out")));
    model->setRootPath(remoteDir);
    QVERIFY(TestSupport::waitForSignals(loaded));
    QCOMPARE(model->rowCount(model->index(remoteDir)), 0);
    model.reset();
}

CORVETH_TEST_MAIN(tst_GathererStop)
#include "tst_gathererstop.moc"
