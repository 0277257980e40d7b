// The file dialogs' listing thread on local directories: batches of a
// directory's entries, named-file requests, and how a changed path is
// turned into a request.

#include "libs/util-gui/remotefileinfogatherer.h"
#include "testmain.h"
#include "queuedsignalspy.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QTest>

namespace {

// Records the requests it is given instead of queuing them.
class RecordingGatherer : public RemoteFileInfoGatherer
{
public:
    // Keeps the calls in the order they were made, so a test can check both their number and their
    // arguments.
    QList<QPair<QString, QStringList>> requests;
    // The override takes the path without calling the base class, so no watch is set up for it.
    QStringList added;
    void fetchExtendedInformation(const QString &path, const QStringList &files) override
    {
        requests.append(qMakePair(path, files));
    }
    void addPath(const QString &path) override { added.append(path); }
};

// Counts the watch requests of the thread and passes requests on.
class WatchCountingGatherer : public RemoteFileInfoGatherer
{
public:
    // Atomic because the gatherer's thread calls addPath while the test reads the count from its
    // own thread.
    QAtomicInt addCalls;
    void addPath(const QString &path) override
    {
        // Counted before the base class runs, so the call is counted whatever the base class then
        // does with the path.
        addCalls.ref();
        RemoteFileInfoGatherer::addPath(path);
    }
};

} // namespace

// The first three tests run a real gatherer thread and wait for directoryLoaded, the signal that
// closes a request, before looking at what the other signals carried. The path splitting tests
// need no thread: the recording subclass catches the request inside the call to updateFile.
class tst_FileGatherer : public QObject
{
    Q_OBJECT

private slots:
    void batchesOfALargeDirectory();
    void namedFilesOnly();
    void emptyDirectory();
    void updateFileSplitsThePath_data();
    void updateFileSplitsThePath();
};

void tst_FileGatherer::batchesOfALargeDirectory()
{
    // Declared before the gatherer, so the directory is deleted only after the gatherer has been
    // destroyed.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // 248 files plus "." and "..".
    for (int i = 0; i < 248; ++i) {
        QFile file(dir.filePath(QStringLiteral("f%1").arg(i)));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    WatchCountingGatherer gatherer;
    // The spies must exist before list() is called, otherwise an early batch from the thread could
    // be missed.
    TestSupport::QueuedSignalSpy updates(&gatherer, &RemoteFileInfoGatherer::updates);
    TestSupport::QueuedSignalSpy names(&gatherer, &RemoteFileInfoGatherer::newListOfFiles);
    TestSupport::QueuedSignalSpy loaded(&gatherer, &RemoteFileInfoGatherer::directoryLoaded);
    gatherer.list(dir.path());
    QVERIFY(TestSupport::waitForSignals(loaded));

    // The names come in one signal for the whole directory, while the file information is split
    // over several batches.
    QCOMPARE(names.size(), 1);
    QCOMPARE(names.first().at(1).toStringList().size(), 250);
    QVERIFY(names.first().at(1).toStringList().contains(QStringLiteral("..")));
    // Summing the batches shows that none of the 248 + 2 = 250 entries is lost or sent twice at a
    // batch border.
    int total = 0;
    for (const QList<QVariant> &batch : qAsConst(updates))
        total += batch.at(1).value<RemoteFileInfoGatherer::UpdateList>().size();
    QCOMPARE(total, 250);
    // The first batch leaves as soon as it holds 101 entries (unless the
    // listing took over a second, when it may leave earlier).
    QVERIFY(updates.size() >= 2);
    // With at most 101 of the 250 entries in the first batch, at least 149 are left for later
    // ones, hence the two or more updates above.
    QVERIFY(updates.first().at(1).value<RemoteFileInfoGatherer::UpdateList>().size() <= 101);
    QCOMPARE(gatherer.addCalls.loadAcquire(), 1);

    // A watched directory is not added again.
    gatherer.list(dir.path());
    // The spy still holds the signal of the first listing, so the second listing is complete when
    // there are two.
    QVERIFY(TestSupport::waitForSignals(loaded, 2));
    QCOMPARE(gatherer.addCalls.loadAcquire(), 1);
}

void tst_FileGatherer::namedFilesOnly()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile file(dir.filePath(QStringLiteral("named.txt")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    WatchCountingGatherer gatherer;
    TestSupport::QueuedSignalSpy updates(&gatherer, &RemoteFileInfoGatherer::updates);
    TestSupport::QueuedSignalSpy names(&gatherer, &RemoteFileInfoGatherer::newListOfFiles);
    TestSupport::QueuedSignalSpy loaded(&gatherer, &RemoteFileInfoGatherer::directoryLoaded);
    // The second name was never created. It is requested to show that a missing file is still
    // reported and not dropped from the batch.
    gatherer.fetchExtendedInformation(dir.path(), {QStringLiteral("named.txt"), QStringLiteral("absent")});
    QVERIFY(TestSupport::waitForSignals(loaded));
    // A request with explicit names does not announce a directory's contents and, as the next
    // check shows, does not start a watch either.
    QCOMPARE(names.size(), 0);
    QCOMPARE(gatherer.addCalls.loadAcquire(), 0);
    QCOMPARE(updates.size(), 1);
    const auto batch = updates.first().at(1).value<RemoteFileInfoGatherer::UpdateList>();
    QCOMPARE(batch.size(), 2);
    // The batch keeps the order of the requested names, which is why index 0 is the existing file
    // and index 1 the absent one.
    QCOMPARE(batch.at(0).first, QStringLiteral("named.txt"));
    QCOMPARE(batch.at(0).second.filePath(), dir.path() + QStringLiteral("/named.txt"));
    QVERIFY(batch.at(0).second.exists());
    QVERIFY(!batch.at(1).second.exists());
}

void tst_FileGatherer::emptyDirectory()
{
    // The directory asked for does not exist, and directoryLoaded must still arrive, since a
    // caller waiting for it would otherwise never finish.
    WatchCountingGatherer gatherer;
    TestSupport::QueuedSignalSpy updates(&gatherer, &RemoteFileInfoGatherer::updates);
    TestSupport::QueuedSignalSpy names(&gatherer, &RemoteFileInfoGatherer::newListOfFiles);
    TestSupport::QueuedSignalSpy loaded(&gatherer, &RemoteFileInfoGatherer::directoryLoaded);
    QTemporaryDir dir;
    gatherer.list(dir.filePath(QStringLiteral("missing")));
    QVERIFY(TestSupport::waitForSignals(loaded));
    QCOMPARE(names.size(), 0);
    QCOMPARE(updates.size(), 0);
}

void tst_FileGatherer::updateFileSplitsThePath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("directory");
    QTest::addColumn<QString>("name");
    // The split is at the last slash, and the slash itself belongs to neither part.
    QTest::newRow("directory and name") << "/a/b/c.txt" << "/a/b" << "c.txt";
    QTest::newRow("remote path") << "cluster:/x" << "cluster:" << "x";
    // Without a slash the whole text is taken as the directory, and the name is an empty string
    // rather than missing.
    QTest::newRow("no slash") << "plain" << "plain" << "";
}

void tst_FileGatherer::updateFileSplitsThePath()
{
    QFETCH(QString, path);
    QFETCH(QString, directory);
    QFETCH(QString, name);
    RecordingGatherer gatherer;
    gatherer.updateFile(path);
    // The override runs inside updateFile, so the request is there on return and no waiting is
    // needed.
    QCOMPARE(gatherer.requests.size(), 1);
    QCOMPARE(gatherer.requests.first().first, directory);
    // The list holds exactly one name even when that name is empty, as in the row without a slash.
    QCOMPARE(gatherer.requests.first().second, QStringList{name});
}

CORVETH_TEST_MAIN(tst_FileGatherer)
#include "tst_filegatherer.moc"
