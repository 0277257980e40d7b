/*
 * Tests the task that reads single source lines and the task that finds local files for debug
 * paths, both against small files in a temporary directory. The table-driven tests set a task's
 * properties directly, call doTask() in the test's own thread and compare the returned map. The
 * runner tests instead hand a class name and a property map to runFor(), which waits until the
 * result has reached a Receiver slot. init() and cleanup() give each test function and data row a
 * new directory, while the counter for task ids runs on across tests.
 */
#include "common/tasks/readsourcelinestask.h"
#include "common/tasks/searchforfilestask.h"
#include "common/tasks/taskservices.h"
#include "gui/guiservices.h"
#include "launch/launchservices.h"
#include "portal/portalservices.h"
#include "remote/remoteservices.h"
#include "taskrun.h"
#include "testmain.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QTest>

namespace {

qint64 encoded(qint64 line, int fileIndex)
{
    return line * 1000000 + fileIndex;
}

} // namespace

// Stands in for the objects that ask for these tasks: its slots have the
// signature by which finished tasks are delivered, and are called by name.
class Receiver : public QObject
{
    Q_OBJECT
public:
    // Stays 0 until a slot has run. runFor() waits on it, and the tests then compare it with
    // exactly 1, so a second delivery in that time is noticed.
    int calls = 0;
    QVariant result;
    bool success = false;

public slots:
    void receiveReadSourceLinesFinished(QVariant value, bool ok) { keep(value, ok); }
    void receiveSearchForFilesFinished(QVariant value, bool ok) { keep(value, ok); }

private:
    void keep(const QVariant &value, bool ok)
    {
        ++calls;
        result = value;
        success = ok;
    }
};

class SourceFilesTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void readSourceLines_data();
    void readSourceLines();
    void readSourceLinesThroughRunner();

    void searchForFiles_data();
    void searchForFiles();
    void searchProgressAndCancel();
    void directoryCacheIsKept();
    void searchThroughRunner();

private:
    // Runs a task through the runner service and delivers its result to the
    // receiver's slot by name.
    bool runFor(Receiver &receiver, const char *slot, const QString &className,
                const QVariantMap &properties);

    QTemporaryDir *mDir = nullptr;
    int mNextId = 1;
};

void SourceFilesTest::initTestCase()
{
    // Qt Test runs this once, before the first init(), so the installation is in place for both
    // tests that start tasks through a runner.
    BackgroundTaskThread::installInRunner();
}

void SourceFilesTest::init()
{
    // Qt Test calls init() before each test function and each data row. The new directory matters
    // to SearchForFilesTask in particular: its directory listings outlive a search, and a tree at
    // a new path is not answered from an earlier listing.
    mDir = new QTemporaryDir;
    QVERIFY(mDir->isValid());
}

void SourceFilesTest::cleanup()
{
    // Deleting the object also removes the directory with all that the test wrote into it.
    delete mDir;
    mDir = nullptr;
}

bool SourceFilesTest::runFor(Receiver &receiver, const char *slot, const QString &className,
                             const QVariantMap &properties)
{
    BackgroundTaskRunnerImpl runner;
    const int id = mNextId++;
    // Connected before the task starts, so a quick finish is not missed. The receiver is the
    // context object, which has the lambda run in the receiver's thread. The slot is looked up by
    // its bare name, and its parameters have to be QVariant and bool to match the two arguments.
    connect(&runner, &BackgroundTaskRunnerImpl::threadTaskFinished, &receiver,
            [&receiver, slot, id](int taskId, const QVariant &output, bool success) {
                if (taskId == id)
                    QMetaObject::invokeMethod(&receiver, slot, Q_ARG(QVariant, output),
                                              Q_ARG(bool, success));
            });
    // A refused start gives false at once instead of a wait for a result that will not come.
    if (!runner.doThreadTask(id, className, properties))
        return false;
    // The condition already holds for a receiver that has been called before, so each call of
    // runFor() needs a new Receiver.
    return TestSupport::waitUntil([&] { return receiver.calls > 0; });
}

void SourceFilesTest::readSourceLines_data()
{
    QTest::addColumn<QVariantList>("positions");
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("line 3 of file 2") << QVariantList{encoded(3, 2)}
                                      << QStringList{"third line of c"};
    // Runs of white space become one space and the ends are trimmed: the first line of a.c has
    // leading blanks, three blanks after int and a tab at the end. In b.c the carriage return goes
    // together with the trailing blanks.
    QTest::newRow("simplified, CRLF, each file") << QVariantList{encoded(1, 0), encoded(2, 1), encoded(1, 2)}
        << QStringList{"int main ( void )", "return 0;", "first of c"};
    QTest::newRow("line 0 and one beyond the end")
        << QVariantList{qint64(2), encoded(11, 3)}
        << QStringList{"invalid line number: 0", "invalid line number: 11"};
    QTest::newRow("last line") << QVariantList{encoded(10, 3)} << QStringList{"ten"};
    // Index 4 is gone.c, which has a local path but is not written to disk. Each message repeats
    // the line number that was asked for.
    QTest::newRow("missing file") << QVariantList{encoded(1, 4), encoded(5, 4), encoded(0, 4)}
        << QStringList{"invalid line number: 1", "invalid line number: 5",
                       "invalid line number: 0"};
    // readSourceLines() builds lists of six names, indices 0 to 5, so 6 is the first one outside
    // and 999999 the largest that the encoding can hold. The answer is an empty string here, not a
    // message.
    QTest::newRow("file index outside the list") << QVariantList{encoded(1, 6), encoded(1, 999999)}
                                                  << QStringList{QString(), QString()};
    // Index 5 is inside the list, but its local path is empty. That gives an empty string, unlike
    // the unreadable gone.c at index 4.
    QTest::newRow("empty local path") << QVariantList{encoded(1, 5)} << QStringList{QString()};
    QTest::newRow("negative") << QVariantList{qint64(-1), qint64(-2000002)}
                              << QStringList{QString(), QString()};
    QTest::newRow("digits in a string") << QVariantList{QStringLiteral("3000002")}
                                        << QStringList{"third line of c"};
    QTest::newRow("not a number") << QVariantList{QStringLiteral("three"), QVariantList{}}
        << QStringList{"invalid line number: 0", "invalid line number: 0"};
    QTest::newRow("no positions") << QVariantList{} << QStringList{};
}

void SourceFilesTest::readSourceLines()
{
    QFETCH(QVariantList, positions);
    QFETCH(QStringList, lines);

    const QString a = mDir->filePath(QStringLiteral("a.c"));
    const QString b = mDir->filePath(QStringLiteral("b.c"));
    const QString c = mDir->filePath(QStringLiteral("c.c"));
    const QString ten = mDir->filePath(QStringLiteral("ten.txt"));
    QVERIFY(TestSupport::writeFile(a, "  int   main ( void )\t\n{\n"));
    QVERIFY(TestSupport::writeFile(b, "{\r\n    return 0;   \r\n}\r\n"));
    QVERIFY(TestSupport::writeFile(c, "first of c\nsecond\n   third  line   of\tc  \n"));
    QVERIFY(TestSupport::writeFile(ten, "1\n2\n3\n4\n5\n6\n7\n8\n9\nten\n"));
    // The two lists run in parallel: one index gives both the debug name and the local path of a
    // file. Text is read through the local path, while the result hands back the debug names.
    const QStringList debugFiles{"/build/a.c", "/build/b.c", "/build/c.c", "/build/ten.txt",
                                 "/build/gone.c", "/build/nowhere.c"};
    const QStringList localFiles{a, b, c, ten, mDir->filePath(QStringLiteral("gone.c")), QString()};

    ReadSourceLinesTask task;
    task.setDebugFileList(debugFiles);
    task.setLocalFileList(localFiles);
    task.setEncodedPositions(positions);
    QCOMPARE(task.localFileList(), localFiles);
    // QOverload picks the three-argument form of the signal, which a bare member pointer would
    // leave ambiguous.
    QSignalSpy progress(&task, QOverload<int, const QString &, const QString &>::of(
                                   &BackgroundTask::progressUpdate));
    const QVariantMap result = task.doTask().toMap();
    // An expected QString() matches an empty string of either kind, since Qt treats null and empty
    // strings as equal.
    QCOMPARE(result.value(QStringLiteral("sourceLines")).toStringList(), lines);
    QCOMPARE(result.value(QStringLiteral("fileList")).toStringList(), debugFiles);
    QCOMPARE(result.value(QStringLiteral("encodedPositions")).toList(), positions);
    // An extra key in the result fails the test too. The task is also expected to report no
    // progress at all.
    QCOMPARE(result.size(), 3);
    QVERIFY(progress.isEmpty());
}

void SourceFilesTest::readSourceLinesThroughRunner()
{
    const QString a = mDir->filePath(QStringLiteral("a.c"));
    QVERIFY(TestSupport::writeFile(a, "one\ntwo\n"));
    const QVariantList positions{encoded(2, 0), encoded(1, 0), qint64(-1)};
    Receiver receiver;
    QVERIFY(runFor(receiver, "receiveReadSourceLinesFinished", QStringLiteral("ReadSourceLinesTask"),
                   {{QStringLiteral("debugFileList"), QStringList{"/build/a.c"}},
                    {QStringLiteral("localFileList"), QStringList{a}},
                    {QStringLiteral("encodedPositions"), positions}}));
    QCOMPARE(receiver.calls, 1);
    QVERIFY(receiver.success);
    const QVariantMap result = receiver.result.toMap();
    QCOMPARE(result.value(QStringLiteral("sourceLines")).toStringList(),
             (QStringList{"two", "one", QString()}));
    QCOMPARE(result.value(QStringLiteral("fileList")).toStringList(), QStringList{"/build/a.c"});
    QCOMPARE(result.value(QStringLiteral("encodedPositions")).toList(), positions);
}

void SourceFilesTest::searchForFiles_data()
{
    // Paths are relative to the test's tree, written as "@/..."; the tree:
    //   proj/lib/x.c  proj/src/x.c  proj/src/X.h  proj/src/only.c  other/y.c
    QTest::addColumn<QStringList>("fileList");
    QTest::addColumn<QStringList>("searchDirs");
    // cachedDebug and cachedLocal are pairs by index: a debug path and the local file found for it
    // earlier.
    QTest::addColumn<QStringList>("cachedDebug");
    QTest::addColumn<QStringList>("cachedLocal");
    QTest::addColumn<QStringList>("cachedMissing");
    QTest::addColumn<bool>("onlySearchDirs");
    // found and local are pairs in the same way. In each row a requested path is expected either
    // in found or in missing.
    QTest::addColumn<QStringList>("found");
    QTest::addColumn<QStringList>("local");
    QTest::addColumn<QStringList>("missing");

    const QStringList both{"@/proj/lib", "@/proj/src"};
    // Both directories hold an x.c. Compared from the end, the request shares one component with
    // @/proj/lib/x.c and two with @/proj/src/x.c, so the second directory wins although it is
    // listed later.
    QTest::newRow("most shared trailing components wins")
        << QStringList{"/build/a/src/x.c"} << both << QStringList() << QStringList()
        << QStringList() << false << QStringList{"/build/a/src/x.c"}
        << QStringList{"@/proj/src/x.c"} << QStringList();
    // Only the file name matches in either directory, one component each, so the order of the
    // search directories decides.
    QTest::newRow("equal scores: first directory wins")
        << QStringList{"/build/a/x.c"} << both << QStringList() << QStringList() << QStringList()
        << false << QStringList{"/build/a/x.c"} << QStringList{"@/proj/lib/x.c"} << QStringList();
    // The path cleans to @/other/y.c, which exists, so the earlier result stored for it is not
    // used. The found list keeps the spelling of the request; only the local path is cleaned.
    QTest::newRow("existing path, cleaned, before an earlier result")
        << QStringList{"@/other/../other/./y.c"} << both << QStringList{"@/other/y.c"}
        << QStringList{"@/proj/src/only.c"} << QStringList() << false
        << QStringList{"@/other/../other/./y.c"} << QStringList{"@/other/y.c"} << QStringList();
    // No search directories are given, so only.c can come from nowhere but the earlier result.
    QTest::newRow("earlier result")
        << QStringList{"/build/gone/only.c"} << QStringList() << QStringList{"/build/gone/only.c"}
        << QStringList{"@/proj/src/only.c"} << QStringList() << false
        << QStringList{"/build/gone/only.c"} << QStringList{"@/proj/src/only.c"} << QStringList();
    // The stored local file is gone, so the directories are searched after all: lib/x.c shares two
    // components with the request, src/x.c only one.
    QTest::newRow("earlier result that no longer exists, then a search")
        << QStringList{"/build/lib/x.c"} << both << QStringList{"/build/lib/x.c"}
        << QStringList{"@/proj/gone/x.c"} << QStringList() << false
        << QStringList{"/build/lib/x.c"} << QStringList{"@/proj/lib/x.c"} << QStringList();
    // With the restriction on, a file that exists under the requested name is missing all the same
    // when it lies outside the search directories. They hold no y.c of their own either.
    QTest::newRow("only search directories: existing path outside them")
        << QStringList{"@/other/y.c"} << both << QStringList() << QStringList() << QStringList()
        << true << QStringList() << QStringList() << QStringList{"@/other/y.c"};
    QTest::newRow("only search directories: earlier result outside them")
        << QStringList{"/build/y.c"} << both << QStringList{"/build/y.c"}
        << QStringList{"@/other/y.c"} << QStringList() << true << QStringList() << QStringList()
        << QStringList{"/build/y.c"};
    QTest::newRow("only search directories: earlier result inside them")
        << QStringList{"/build/only.c"} << both << QStringList{"/build/only.c"}
        << QStringList{"@/proj/src/only.c"} << QStringList() << true
        << QStringList{"/build/only.c"} << QStringList{"@/proj/src/only.c"} << QStringList();
    // The list of known missing paths outranks existence on disk. The other file of the same
    // request is still searched for.
    QTest::newRow("known missing, though it exists")
        << QStringList{"@/other/y.c", "/build/src/x.c"} << both << QStringList() << QStringList()
        << QStringList{"@/other/y.c"} << false << QStringList{"/build/src/x.c"}
        << QStringList{"@/proj/src/x.c"} << QStringList{"@/other/y.c"};
    // The tree has x.c and X.h, so only /build/src/X.h matches exactly. The missing paths keep the
    // order of the request.
    QTest::newRow("case matters")
        << QStringList{"/build/src/X.c", "/build/src/x.h", "/build/src/X.h"} << both
        << QStringList() << QStringList() << QStringList() << false
        << QStringList{"/build/src/X.h"} << QStringList{"@/proj/src/X.h"}
        << QStringList{"/build/src/X.c", "/build/src/x.h"};
    // The search directory @/absent does not exist and merely contributes nothing. An empty path
    // is reported as missing and not skipped.
    QTest::newRow("missing, empty and directory-less paths")
        << QStringList{"/build/none.c", QString(), "none.c"} << QStringList{"@/proj/src", "@/absent"}
        << QStringList() << QStringList() << QStringList() << false << QStringList()
        << QStringList() << QStringList{"/build/none.c", QString(), "none.c"};
    // Even with no files the closing report is expected, "0 / 0 files found" at 100, so a
    // percentage must not be divided by the number of files here.
    QTest::newRow("nothing to find") << QStringList() << both << QStringList() << QStringList()
                                     << QStringList() << false << QStringList() << QStringList()
                                     << QStringList();
}

void SourceFilesTest::searchForFiles()
{
    QFETCH(QStringList, fileList);
    QFETCH(QStringList, searchDirs);
    QFETCH(QStringList, cachedDebug);
    QFETCH(QStringList, cachedLocal);
    QFETCH(QStringList, cachedMissing);
    QFETCH(bool, onlySearchDirs);
    QFETCH(QStringList, found);
    QFETCH(QStringList, local);
    QFETCH(QStringList, missing);

    const QString root = mDir->path();
    // No directory is created first; the loop relies on writeFile() to make the parent
    // directories.
    for (const char *file : {"proj/lib/x.c", "proj/src/x.c", "proj/src/X.h", "proj/src/only.c",
                             "other/y.c"})
        QVERIFY(TestSupport::writeFile(mDir->filePath(QLatin1String(file)), "int x;\n"));
    // Takes the list by value, so the fetched row stays as it is and one helper serves both input
    // and expectation.
    auto place = [&](QStringList list) {
        for (QString &path : list)
            path.replace(QLatin1String("@/"), root + QLatin1Char('/'));
        return list;
    };

    SearchForFilesTask task;
    task.setFileList(place(fileList));
    task.setSearchDirs(place(searchDirs));
    task.setCachedCanonicalDebugPaths(place(cachedDebug));
    task.setCachedAbsoluteLocalPaths(place(cachedLocal));
    task.setCachedMissingPaths(place(cachedMissing));
    task.setOnlySearchSearchDirs(onlySearchDirs);
    QSignalSpy progress(&task, QOverload<int, const QString &, const QString &>::of(
                                   &BackgroundTask::progressUpdate));
    const QVariantMap result = task.doTask().toMap();
    QCOMPARE(result.value(QStringLiteral("canonicalDebugPaths")).toStringList(), place(found));
    QCOMPARE(result.value(QStringLiteral("absoluteLocalPaths")).toStringList(), place(local));
    QCOMPARE(result.value(QStringLiteral("missingPaths")).toStringList(), place(missing));

    // The opening and the closing report at least; longer lists add more in between, as
    // searchProgressAndCancel() shows.
    QVERIFY(progress.count() >= 2);
    QCOMPARE(progress.first().at(0).toInt(), 0);
    QVERIFY(progress.first().at(1).toString().isNull());
    QCOMPARE(progress.last().at(0).toInt(), 100);
    QCOMPARE(progress.last().at(1).toString(),
             QStringLiteral("%1 / %2 files found").arg(found.size()).arg(fileList.size()));
    QVERIFY(progress.last().at(2).toString().isNull());
}

void SourceFilesTest::searchProgressAndCancel()
{
    QStringList files;
    for (int i = 0; i < 70; ++i)
        files << QStringLiteral("/build/f%1.c").arg(i);

    SearchForFilesTask task;
    task.setFileList(files);
    QSignalSpy progress(&task, QOverload<int, const QString &, const QString &>::of(
                                   &BackgroundTask::progressUpdate));
    task.doTask();
    QList<int> values;
    for (const QList<QVariant> &args : progress)
        values << args.at(0).toInt();
    // One opening report, then one for every 32nd file from file 0 on: 0, 3200 / 70 = 45 and 6400
    // / 70 = 91, then the closing 100. Index 2 is therefore the report for file 32.
    QCOMPARE(values, (QList<int>{0, 0, 32 * 100 / 70, 64 * 100 / 70, 100}));
    QCOMPARE(progress.at(2).at(1).toString(), QStringLiteral("/build/f32.c"));

    // Cancelled before it starts: the opening reports, then an invalid result.
    SearchForFilesTask cancelled;
    cancelled.setFileList(files);
    // The flag is set before doTask() and has to survive its start. It takes effect after the
    // report for the first file, hence exactly two reports.
    cancelled.cancel();
    QSignalSpy cancelledProgress(&cancelled, QOverload<int, const QString &, const QString &>::of(
                                                 &BackgroundTask::progressUpdate));
    QVERIFY(!cancelled.doTask().isValid());
    QCOMPARE(cancelledProgress.count(), 2);
    QCOMPARE(cancelledProgress.at(1).at(1).toString(), QStringLiteral("/build/f0.c"));
}

void SourceFilesTest::directoryCacheIsKept()
{
    // Listings outlive a search: a file added later is seen only once a
    // search empties the cache.
    const QString dir = mDir->filePath(QStringLiteral("src"));
    QVERIFY(TestSupport::writeFile(dir + QStringLiteral("/a.c"), "a\n"));
    // Every call makes a new task, so a listing that carries over is shared between tasks and not
    // held by one. No missing paths are handed to the next search, which leaves the kept listing
    // as the reason for b.c to stay missing.
    auto search = [&](bool clear) {
        SearchForFilesTask task;
        task.setFileList({QStringLiteral("/build/a.c"), QStringLiteral("/build/b.c")});
        task.setSearchDirs({dir});
        task.setClearStaticCache(clear);
        return task.doTask().toMap().value(QStringLiteral("missingPaths")).toStringList();
    };
    QCOMPARE(search(false), QStringList{"/build/b.c"});
    QVERIFY(TestSupport::writeFile(dir + QStringLiteral("/b.c"), "b\n"));
    QCOMPARE(search(false), QStringList{"/build/b.c"});
    QCOMPARE(search(true), QStringList());
}

void SourceFilesTest::searchThroughRunner()
{
    const QString src = mDir->filePath(QStringLiteral("src"));
    QVERIFY(TestSupport::writeFile(src + QStringLiteral("/main.c"), "int main;\n"));
    Receiver receiver;
    // The keys correspond to the setters used in searchForFiles(); here the runner creates the
    // task from its class name and fills it from the map.
    QVERIFY(runFor(receiver, "receiveSearchForFilesFinished", QStringLiteral("SearchForFilesTask"),
                   {{QStringLiteral("fileList"), QStringList{"/build/main.c", "/build/lost.c"}},
                    {QStringLiteral("searchDirs"), QStringList{src}},
                    {QStringLiteral("cachedMissingPaths"), QStringList{"/build/old.c"}},
                    {QStringLiteral("clearStaticCache"), true},
                    {QStringLiteral("onlySearchSearchDirs"), false}}));
    QCOMPARE(receiver.calls, 1);
    QVERIFY(receiver.success);
    const QVariantMap result = receiver.result.toMap();
    QCOMPARE(result.value(QStringLiteral("canonicalDebugPaths")).toStringList(),
             QStringList{"/build/main.c"});
    QCOMPARE(result.value(QStringLiteral("absoluteLocalPaths")).toStringList(),
             QStringList{src + QStringLiteral("/main.c")});
    // /build/old.c was handed in as known missing but not asked for, so it does not appear in the
    // answer.
    QCOMPARE(result.value(QStringLiteral("missingPaths")).toStringList(),
             QStringList{"/build/lost.c"});
}

// The Q_OBJECT classes are defined in this source file and not in a header, so the moc output has
// to be included after them.
CORVETH_TEST_SERVICES(SourceFilesTest, registerPortalServices(); registerRemoteServices(); registerLaunchServices(); registerTaskServices(); registerGuiServices();)
CORVETH_TEST_GUILESS_MAIN(SourceFilesTest)
#include "tst_sourcefiles.moc"
