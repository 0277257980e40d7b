#include "common/envswitches.h"
#include "common/productpaths.h"
#include "common/syscalls.h"
#include "common/tasks/loadtagsindextask.h"
#include "common/tasks/rebuildindextask.h"
#include "common/tasks/taskservices.h"
#include "gui/guiservices.h"
#include "launch/launchservices.h"
#include "portal/portalservices.h"
#include "protocol/indexentry.h"
#include "remote/remoteservices.h"
#include "taskrun.h"
#include "testmain.h"
#include "testsupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMultiMap>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QTest>

#include <signal.h>

namespace {

// Returns an empty array both for an empty file and for one that cannot be opened, so tests that
// want to see a file unchanged compare it with content that is not empty.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// setFileTime() needs an open file. ReadWrite keeps the content, where WriteOnly alone would
// truncate the file whose time is being set.
bool setModified(const QString &path, const QDateTime &time)
{
    QFile file(path);
    return file.open(QIODevice::ReadWrite) && file.setFileTime(time, QFileDevice::FileModificationTime);
}

// Files beside the index that a rebuild left behind.
QStringList leftovers(const QString &tagsFile)
{
    // A rebuild writes to a name such as program.tags.tmp-x beside the index. Hidden and System
    // widen the listing, so that special entries are not passed over. A directory that does not
    // exist gives an empty list.
    const QFileInfo info(tagsFile);
    return info.absoluteDir().entryList({info.fileName() + QStringLiteral(".tmp-*")},
                                        QDir::AllEntries | QDir::Hidden | QDir::System);
}

// "path|name|text|line|type" for every entry of the partial results.
QStringList entryTexts(const QVariantList &partials, QList<QVariant> *ids = nullptr)
{
    // A partial result is one map from file path to IndexEntry, with several values under the same
    // path, plus one key that holds the task's id. The id is no entry, so it is split off and
    // handed out only if the caller passes ids.
    QStringList texts;
    for (const QVariant &partial : partials) {
        const QVariantMap chunk = partial.toMap();
        for (auto it = chunk.cbegin(); it != chunk.cend(); ++it) {
            if (it.key() == QLatin1String(LoadTagsIndexTask::PartialIdKey)) {
                if (ids)
                    ids->append(it.value());
                continue;
            }
            const IndexEntry entry = it.value().value<IndexEntry>();
            // The first arg() call fills %1 to %3 together, and the later ones fill %4 and %5.
            texts << QStringLiteral("%1|%2|%3|%4|%5")
                         .arg(it.key(), entry.name, entry.label)
                         .arg(entry.line)
                         .arg(IndexEntry::typeToString(entry.type));
        }
    }
    // The order in the map is not that of the tags file, so the texts are sorted, and callers have
    // to sort their expectation as well.
    texts.sort();
    return texts;
}

int entryCount(const QVariant &partial)
{
    // One value is the task's id, so a chunk without entries has size 1. Entries that share a path
    // count one by one: 256 tags in 26 files give a size of 257, not 27.
    return partial.toMap().size() - 1;
}

// A stand-in for ctags, run instead of the real one from the test's own
// libexec directory.
bool installStandIn(const QString &libexec, const QByteArray &script)
{
    // In the scripts "$2" is the output file, because the arguments start with -o and the file's
    // name. The file has to be called ctags and be executable, or the task could not run it from
    // this directory.
    const QString path = QDir(libexec).filePath(QStringLiteral("ctags"));
    if (!TestSupport::writeFile(path, "#!/bin/sh\n" + script))
        return false;
    return QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                           | QFileDevice::ExeOwner | QFileDevice::ReadGroup
                                           | QFileDevice::ExeGroup);
}

// Whether the process has ended: gone, or a zombie waiting for whoever
// adopted it to reap it.
bool processEnded(int pid)
{
    // Signal 0 delivers nothing; it only tests whether the process is there to be signalled. A
    // zombie still passes this test, which is why its state is read below.
    if (::kill(pid, 0) != 0)
        return true;
    const QByteArray stat = readFile(QStringLiteral("/proc/%1/stat").arg(pid));
    // In "123 (sleep) Z 1" the state follows the program name, which may itself contain blanks or
    // parentheses, hence the search for the last one. Here that is index 10, and the state is at
    // 12. If the file cannot be read the result is false, and the caller's next poll decides.
    const int close = stat.lastIndexOf(')');
    return close > 0 && stat.mid(close + 2, 1) == "Z";
}

// An index in the layout that the rebuild task accepts, with its fields spelled out as in
// kind:function. outOfDate() expects it to stay when it is newer than the target, although the
// file it lists is not among the requested ones.
const char *const currentIndex =
    "!_TAG_FILE_FORMAT\t2\t/extended format/\n"
    "!_FILE\t/somewhere/a.c\n"
    "foo\tsrc/a.c\t/^int foo(void)$/;\"\tkind:function\tline:1\tsignature:(void)\n";

} // namespace

class TagIndexTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void loadChunks_data();
    void loadChunks();
    void loadEntries();
    void loadMalformed();
    void loadMissingFile();
    void loadCancel();

    void indexerArguments_data();
    void indexerArguments();
    void rebuildAndLoad();
    void outOfDate_data();
    void outOfDate();
    void standInFailures_data();
    void standInFailures();
    void cancelKeepsOldIndex();
    void hangingIndexerIsKilled();
    void indexerMissing();
    void failedRenameKeepsOldIndex();
    void noTemporaryFile();

private:
    // init() sets up a libexec directory without ctags, so the tests that need real output depend
    // on one installed elsewhere and skip if there is none.
    bool haveCtags() const { return !TestSupport::findProgram(QStringLiteral("ctags")).isEmpty(); }

    QTemporaryDir *mDir = nullptr;
    QString mLibexec;
    // Not reset by init(), so tasks started through a runner in different tests do not share an
    // id.
    int mNextId = 1;
};

void TagIndexTest::initTestCase()
{
    // Both steps are done once for the whole run, before a test takes an IndexEntry out of a
    // partial result.
    BackgroundTaskThread::installInRunner();
    registerIndexEntryType();
}

void TagIndexTest::init()
{
    mDir = new QTemporaryDir;
    QVERIFY(mDir->isValid());
    // An installation of the test's own; its libexec holds no ctags unless a
    // test puts a stand-in there.
    mLibexec = mDir->filePath(QStringLiteral("libexec"));
    QVERIFY(QDir().mkpath(mLibexec));
    // The product paths belong to the whole process. After the first test they still point into
    // the directory that cleanup() has deleted, so they are set anew each time.
    ProductPaths::instance()->setAllDirectories(mLibexec);
    // Half an hour in milliseconds. The limit is static and hangingIndexerIsKilled() lowers it.
    // Setting it here restores it even after a failed check has left that test early.
    RebuildIndexTask::setIndexerTimeLimit(1800000);
}

void TagIndexTest::cleanup()
{
    delete mDir;
    mDir = nullptr;
}

void TagIndexTest::loadChunks_data()
{
    QTest::addColumn<int>("tagLines");
    QTest::addColumn<bool>("quick");
    // One number for each partial result; progress has one percentage for each of them.
    QTest::addColumn<QList<int>>("chunkEntries");
    QTest::addColumn<QList<int>>("progress");
    QTest::addColumn<QString>("status");

    // A closing chunk is sent even with nothing in it, so an empty file still gives one partial
    // result that holds just the id.
    QTest::newRow("empty file") << 0 << false << QList<int>{0} << QList<int>{0}
                                << "Loading index...";
    // A chunk is full at 256 entries, which leaves 44. The percentages are 25600 / 301 = 85 and
    // 30000 / 301 = 99. The divisor is one more than the number of lines, so 100 is not reached.
    QTest::newRow("300 functions") << 300 << false << QList<int>{256, 44}
                                   << QList<int>{256 * 100 / 301, 300 * 100 / 301}
                                   << "Loading index...";
    // The first chunk takes all 256 lines and the closing one is empty. The percentage is 25600 /
    // 257 = 99 both times.
    QTest::newRow("exactly one chunk") << 256 << false << QList<int>{256, 0}
                                       << QList<int>{99, 99} << "Loading index...";
    // Quick mode gives no entries, but the lines read still count towards the progress: 100000 /
    // 1001 = 99.
    QTest::newRow("quick mode") << 1000 << true << QList<int>{0} << QList<int>{99}
                                << "Loading file list...";
}

void TagIndexTest::loadChunks()
{
    QFETCH(int, tagLines);
    QFETCH(bool, quick);
    QFETCH(QList<int>, chunkEntries);
    QFETCH(QList<int>, progress);
    QFETCH(QString, status);

    // Every tenth tag is in a file of its own, so quick mode has files to list.
    QByteArray content;
    QSet<QString> files;
    for (int i = 0; i < tagLines; ++i) {
        const QString file = QStringLiteral("/src/f%1.c").arg(i / 10);
        files.insert(file);
        // For i = 12 this is the tag fn12 in /src/f1.c. The first arg() replaces every %1, the
        // second the single %2. The file names are absolute, so they are expected back unchanged.
        content += QStringLiteral("fn%1\t%2\t/^int fn%1(void)$/;\"\tkind:function\tline:%1\n")
                       .arg(i)
                       .arg(file)
                       .toUtf8();
    }
    const QString tags = mDir->filePath(QStringLiteral("tags"));
    QVERIFY(TestSupport::writeFile(tags, content));

    LoadTagsIndexTask task;
    task.setTagsFilename(tags);
    task.setId(7);
    task.setQuick(quick);
    QSignalSpy statusSpy(&task, &BackgroundTask::statusTextUpdate);
    QSignalSpy partialSpy(&task, &BackgroundTask::partialResult);
    QSignalSpy progressSpy(&task, QOverload<int, const QString &, const QString &>::of(
                                      &BackgroundTask::progressUpdate));
    const QVariantMap result = task.doTask().toMap();

    QCOMPARE(statusSpy.count(), 1);
    QCOMPARE(statusSpy.at(0).at(0).toString(), status);
    QCOMPARE(partialSpy.count(), chunkEntries.size());
    // Progress texts give the running total and not the size of the chunk: "Loaded 256 entries",
    // then "Loaded 300 entries".
    int kept = 0;
    for (int i = 0; i < chunkEntries.size(); ++i) {
        const QVariantMap chunk = partialSpy.at(i).at(0).value<QVariant>().toMap();
        QCOMPARE(chunk.value(QLatin1String(LoadTagsIndexTask::PartialIdKey)).toInt(), 7);
        QCOMPARE(entryCount(chunk), chunkEntries.at(i));
        kept += chunkEntries.at(i);
        QCOMPARE(progressSpy.at(i).at(0).toInt(), progress.at(i));
        QCOMPARE(progressSpy.at(i).at(1).toString(), QStringLiteral("Loaded %1 entries").arg(kept));
        QVERIFY(progressSpy.at(i).at(2).toString().isNull());
    }
    // One progress report for each chunk and none besides.
    QCOMPARE(progressSpy.count(), chunkEntries.size());
    QCOMPARE(result.value(QStringLiteral("loadTagsIndexTaskId")).toInt(), 7);
    // Quick mode has to list the same files as a full load, although it gives no entries. The
    // order is left open, so both sides are sorted.
    QStringList listed = result.value(QStringLiteral("filesInTagsIndex")).toStringList();
    listed.sort();
    QStringList expected = files.values();
    expected.sort();
    QCOMPARE(listed, expected);
}

void TagIndexTest::loadEntries()
{
    // Relative paths in the index count from the directory of the tags file, so src/a.c becomes
    // src/a.c below idx. No sources are written there: loading works from the tag lines alone.
    const QString base = mDir->filePath(QStringLiteral("idx"));
    const QString a = base + QStringLiteral("/src/a.c");
    const QString cpp = base + QStringLiteral("/src/c.cpp");
    const QString f90 = base + QStringLiteral("/src/b.f90");
    const QString py = base + QStringLiteral("/p.py");
    // Storage words, extern "C" and __attribute__ are left out of the return type, "( )" is
    // shortened to "()", and a trailing const stays in front of the type. The second sum line
    // repeats the first and is dropped; the third has another line number and stays. line:abc
    // reads as 0, and the kind Function counts as function. The !_FILE line adds a file to the
    // list without giving an entry.
    const QByteArray content =
        "!_TAG_FILE_FORMAT\t2\t/extended format; --format=1 will not append ;\" to lines/\n"
        "!_TAG_PROGRAM_NAME\tsomething\t//\n"
        "!_FILE\t/elsewhere/listed-only.c\n"
        // A C function, its duplicate, and the same declared another way.
        "sum\tsrc/a.c\t/^static inline int sum(int a, int b) {$/;\"\tkind:function\tline:4\tsignature:(int a, int b)\n"
        "sum\tsrc/a.c\t/^static inline int sum(int a, int b) {$/;\"\tkind:function\tline:4\tsignature:(int a, int b)\n"
        "sum\tsrc/a.c\t/^int sum(int a, int b)$/;\"\tkind:function\tline:9\tsignature:(int a, int b)\n"
        "dsum\tsrc/a.c\t/^extern \"C\" double dsum(double a)$/;\"\tkind:function\tline:10\tsignature:(double a)\n"
        "lsum\tsrc/a.c\t/^__attribute__((noinline)) static long lsum(void)$/;\"\tkind:function\tline:11\tsignature:(void)\n"
        "point\tsrc/a.c\t/^struct point {$/;\"\tkind:struct\tline:2\n"
        "twice\tsrc/a.c\t/^int twice(int x)$/;\"\tkind:Function\tline:abc\tsignature:(int x)\n"
        // Members: only the qualified tag is kept.
        "m\tsrc/c.cpp\t/^  void m( );$/;\"\tkind:function\tline:3\tclass:C\tsignature:( )\n"
        "C::m\tsrc/c.cpp\t/^  void m( );$/;\"\tkind:function\tline:3\tclass:C\tsignature:( )\n"
        "area\tsrc/c.cpp\t/^int Shape::area() const { return 0; }$/;\"\tkind:function\tline:6\tclass:ns::Shape\tsignature:() const\n"
        "ns::Shape::area\tsrc/c.cpp\t/^int Shape::area() const { return 0; }$/;\"\tkind:function\tline:6\tclass:ns::Shape\tsignature:() const\n"
        "S.m\tp.py\t/^    def m(self):$/;\"\tkind:member\tline:2\tstruct:S\n"
        // Fortran: a module's function is shown by its plain name; short
        // names that are part of a keyword get no return type.
        "geometry\tsrc/b.f90\t/^module geometry$/;\"\tkind:module\tline:1\n"
        "area\tsrc/b.f90\t/^  function area(/;\"\tkind:function\tline:3\tmodule:geometry\n"
        "f2\tsrc/b.f90\t/^integer function f2(x)$/;\"\tkind:function\tline:20\tsignature:(x)\n"
        "f\tsrc/b.f90\t/^integer function f(x)$/;\"\tkind:function\tline:21\tsignature:(x)\n"
        "fun\tsrc/b.f90\t/^real function fun()$/;\"\tkind:function\tline:22\n"
        "sub\tsrc/b.f90\t/^double sub(x)$/;\"\tkind:function\tline:23\tsignature:(x)\n"
        "show\tsrc/b.f90\t/^  subroutine show(/;\"\tkind:subroutine\tline:7\tmodule:geometry\tsignature:(x)\n"
        // An absolute path stays as it is.
        "zed\t/abs/z.c\t42;\"\tkind:variable\tline:42\n";
    const QString tags = base + QStringLiteral("/tags");
    QVERIFY(TestSupport::writeFile(tags, content));

    BackgroundTaskRunnerImpl runner;
    TaskRun run(runner);
    QVERIFY(run.start(mNextId++, QStringLiteral("LoadTagsIndexTask"),
                      {{QStringLiteral("tagsFilename"), tags}, {QStringLiteral("id"), 3}}));
    QVERIFY(run.waitForFinished());
    QVERIFY(run.success);
    QVERIFY(run.aborts.isEmpty());

    QList<QVariant> ids;
    const QStringList entries = entryTexts(run.partials, &ids);
    // There are fewer than 256 entries, so one partial result with one id is expected.
    QCOMPARE(ids, QList<QVariant>{3});
    // Of each pair in c.cpp only the qualified name is listed. fun has no signature field and
    // still ends in "()", while show has one and appears without it, since it belongs to a module.
    QStringList expected{
        a + "|sum|sum(int a, int b) : int|4|Function",
        a + "|sum|sum(int a, int b) : int|9|Function",
        a + "|dsum|dsum(double a) : double|10|Function",
        a + "|lsum|lsum(void) : long|11|Function",
        a + "|point|point|2|Struct",
        a + "|twice|twice(int x) : int|0|Function",
        cpp + "|C::m|C::m() : void|3|Function",
        cpp + "|ns::Shape::area|ns::Shape::area() const : int|6|Function",
        py + "|S.m|S.m|2|Member",
        f90 + "|geometry|geometry|1|Module",
        f90 + "|area|area|3|Function",
        f90 + "|f2|f2(x) : integer|20|Function",
        f90 + "|f|f(x)|21|Function",
        f90 + "|fun|fun()|22|Function",
        f90 + "|sub|sub(x)|23|Function",
        f90 + "|show|show|7|Subroutine",
        "/abs/z.c|zed|zed|42|Variable",
    };
    expected.sort();
    QCOMPARE(entries, expected);

    const QVariantMap result = run.output.toMap();
    QCOMPARE(result.value(QStringLiteral("loadTagsIndexTaskId")).toInt(), 3);
    QStringList files = result.value(QStringLiteral("filesInTagsIndex")).toStringList();
    files.sort();
    QStringList expectedFiles{a, cpp, f90, py, QStringLiteral("/abs/z.c"),
                              QStringLiteral("/elsewhere/listed-only.c")};
    expectedFiles.sort();
    QCOMPARE(files, expectedFiles);
    QCOMPARE(run.statusTexts.first(), QStringLiteral("Loading index..."));
}

void TagIndexTest::loadMalformed()
{
    // A file cut off in the middle of a line, lines without tabs or without
    // the field separator, binary junk and unknown kinds: no error, only the
    // lines that make sense give entries.
    QByteArray content("no tabs at all\n");
    // The length is given for the raw bytes, and the NUL is appended as a single character. Inside
    // one string literal the NUL would end the text, and the junk after it would not reach the
    // file.
    content.append("\x01\x02\xff\xfe", 4);
    content.append('\0');
    content.append("junk\n"
                   "\t\t\n"
                   "odd\tsrc/a.c\t/^enum { odd };$/;\"\tkind:enumerator\tline:7\n"
                   "nokind\tsrc/a.c\t12;\"\tline:12\n"
                   "good\tsrc/a.c\t/^int good(void)$/;\"\tkind:function\tline:3\tsignature:(void)\n"
                   "cut\tsrc/cut.c\t/^int cut(vo");
    // The cut-off line has no field separator and gives no entry. Its second column is complete,
    // though, so src/cut.c is still expected among the files.
    const QString tags = mDir->filePath(QStringLiteral("tags"));
    QVERIFY(TestSupport::writeFile(tags, content));

    LoadTagsIndexTask task;
    task.setTagsFilename(tags);
    QSignalSpy partialSpy(&task, &BackgroundTask::partialResult);
    // ignoreMessage() also demands the message: the test fails if the unknown kind is not
    // reported. The line without any kind becomes Unknown as well, but no message is expected for
    // it.
    QTest::ignoreMessage(QtDebugMsg,
                         QRegularExpression("^Unknown tag from indexer: odd\tsrc/a.c\t.*enumerator"));
    const QVariantMap result = task.doTask().toMap();

    QVariantList partials;
    for (const QList<QVariant> &args : partialSpy)
        partials << args.at(0).value<QVariant>();
    const QString a = mDir->filePath(QStringLiteral("src/a.c"));
    QStringList expected{
        a + "|odd|odd|7|Unknown",
        a + "|nokind|nokind|12|Unknown",
        a + "|good|good(void) : int|3|Function",
    };
    expected.sort();
    QCOMPARE(entryTexts(partials), expected);
    QStringList files = result.value(QStringLiteral("filesInTagsIndex")).toStringList();
    // Only contains() is used, so what the junk lines may add to the list is left open.
    QVERIFY(files.contains(a));
    QVERIFY(files.contains(mDir->filePath(QStringLiteral("src/cut.c"))));
}

void TagIndexTest::loadMissingFile()
{
    const QString tags = mDir->filePath(QStringLiteral("missing/tags"));
    BackgroundTaskRunnerImpl runner;
    TaskRun run(runner);
    QVERIFY(run.start(mNextId++, QStringLiteral("LoadTagsIndexTask"),
                      {{QStringLiteral("tagsFilename"), tags}}));
    QVERIFY(run.waitForFinished());
    QVERIFY(!run.success);
    QVERIFY(!run.output.isValid());
    // An abort carries two strings, the text and a second one that is empty here. A load that
    // cannot open its file sends no partial result, not even the closing chunk that an empty file
    // gives.
    QCOMPARE(run.aborts.size(), 1);
    QCOMPARE(run.aborts.at(0).at(0), QStringLiteral("Could not open the source file index:\n") + tags);
    QVERIFY(run.aborts.at(0).at(1).isEmpty());
    QVERIFY(run.partials.isEmpty());
}

void TagIndexTest::loadCancel()
{
    QByteArray content;
    // Enough lines for four full chunks. Without the cancel there would be five partial results,
    // the last one empty.
    for (int i = 0; i < 256 * 4; ++i)
        content += QStringLiteral("v%1\t/src/v.c\t%1;\"\tkind:variable\tline:%1\n").arg(i).toUtf8();
    const QString tags = mDir->filePath(QStringLiteral("tags"));
    QVERIFY(TestSupport::writeFile(tags, content));

    // Cancelled as the first chunk goes out: the chunk being read then is
    // not sent, and the result holds only the id.
    LoadTagsIndexTask task;
    task.setTagsFilename(tags);
    task.setId(11);
    int partials = 0;
    // The task runs in this thread, so the connection is direct: cancel() is called inside the
    // emission, before the task goes on to the second chunk.
    connect(&task, &BackgroundTask::partialResult, this, [&] {
        if (++partials == 1)
            task.cancel();
    });
    const QVariant result = task.doTask();
    QCOMPARE(partials, 1);
    // The whole map is compared, so filesInTagsIndex has to be absent and not merely empty.
    QCOMPARE(result.toMap(), (QVariantMap{{QStringLiteral("loadTagsIndexTaskId"), 11}}));
}

void TagIndexTest::indexerArguments_data()
{
    QTest::addColumn<QByteArray>("kyr");
    QTest::addColumn<QByteArray>("orq");
    QTest::addColumn<QByteArray>("morvane");
    QTest::addColumn<QString>("option");
    // An empty variable is a setting of its own and differs from no variable, so unset needs a
    // marker.
    const QByteArray unset("<unset>");
    QTest::newRow("default") << unset << unset << unset << "--c-kinds=fgst";
    QTest::newRow("one letter") << QByteArray("f") << unset << unset << "--c-kinds=f";
    // The first variable is set, if only to nothing, and so hides the g of the second. ctags then
    // gets an empty list of kinds.
    QTest::newRow("empty") << QByteArray("") << QByteArray("g") << unset << "--c-kinds=";
    // With both later variables set, g wins over s: they are consulted in the order in which
    // indexerArguments() lists them.
    QTest::newRow("second prefix") << unset << QByteArray("g") << QByteArray("s") << "--c-kinds=g";
    QTest::newRow("third prefix") << unset << unset << QByteArray("s") << "--c-kinds=s";
}

void TagIndexTest::indexerArguments()
{
    QFETCH(QByteArray, kyr);
    QFETCH(QByteArray, orq);
    QFETCH(QByteArray, morvane);
    QFETCH(QString, option);
    const QList<QPair<const char *, QByteArray>> switches{
        {"KYR_CTAGS_CKINDS", kyr}, {"ORQ_CTAGS_CKINDS", orq}, {"MORVANE_CTAGS_CKINDS", morvane}};
    // Each variable is set or removed in every row, so values from the environment of the test run
    // have no influence.
    for (const auto &s : switches) {
        if (s.second == "<unset>")
            qunsetenv(s.first);
        else
            qputenv(s.first, s.second);
    }
    const QStringList arguments = RebuildIndexTask::indexerArguments(QStringLiteral("/t/tags.tmp-x"));
    // Removed before the comparison, because a failing QCOMPARE returns at once and would leave
    // the values to later tests, some of which run ctags.
    for (const auto &s : switches)
        qunsetenv(s.first);

    const QStringList expected{
        "-o", "/t/tags.tmp-x", "--fields=nsSzK", "--extras=+q",
        "--languages=asm,cpreprocessor,c++,c,fortran,python",
        "--langmap=c++:+.cu,fortran:+.inc,c++:+.upc", option, "--c++-kinds=cfgstn",
        "--python-kinds=cfIivmx", "--fortran-kinds=fpsmt", "--asm-kinds=ml", "--sort=no",
        "--tag-relative=yes", "-L", "-"};
    QCOMPARE(arguments, expected);
}

void TagIndexTest::rebuildAndLoad()
{
    if (!haveCtags())
        SKIP_FOR_MISSING_PROGRAM("ctags (Debian package universal-ctags) is not installed");

    const QString src = mDir->filePath(QStringLiteral("src"));
    const QString a = src + QStringLiteral("/a.c");
    const QString f90 = src + QStringLiteral("/geometry.f90");
    QVERIFY(TestSupport::writeFile(a, "#include <stdio.h>\n"
                         "struct point { int x; int y; };\n"
                         "typedef struct point point_t;\n"
                         "static inline int sum(int a, int b) { return a + b; }\n"
                         "int main(void) { return sum(1, 2); }\n"));
    QVERIFY(TestSupport::writeFile(f90, "module geometry\n"
                           "contains\n"
                           "  function area(r) result(a)\n"
                           "    real :: r, a\n"
                           "    a = 3.14 * r * r\n"
                           "  end function area\n"
                           "  subroutine show(x)\n"
                           "    real :: x\n"
                           "    print *, x\n"
                           "  end subroutine show\n"
                           "end module geometry\n"
                           "program main\n"
                           "  use geometry\n"
                           "  call show(area(2.0))\n"
                           "end program main\n"));
    const QString target = mDir->filePath(QStringLiteral("program"));
    QVERIFY(TestSupport::writeFile(target, "binary"));
    const QString tags = mDir->filePath(QStringLiteral("idx/program.tags"));
    // The rebuild does not create this directory itself; noTemporaryFile() shows what happens
    // without it.
    QVERIFY(QDir().mkpath(QFileInfo(tags).path()));
    // a.c is listed twice to show that it is indexed once, while the task's output still returns
    // the list with its duplicate.
    const QStringList localPaths{a, f90, a};

    BackgroundTaskRunnerImpl runner;
    TaskRun rebuild(runner);
    QVERIFY(rebuild.start(mNextId++, QStringLiteral("RebuildIndexTask"),
                          {{QStringLiteral("target"), target},
                           {QStringLiteral("tagsFilename"), tags},
                           {QStringLiteral("localPaths"), localPaths},
                           {QStringLiteral("forceRebuild"), false}}));
    QVERIFY(rebuild.waitForFinished());
    // value() gives an empty string when there is no abort, where at() would be out of range,
    // since the message may be built even if the check holds.
    QVERIFY2(rebuild.aborts.isEmpty(), qPrintable(rebuild.aborts.value(0).value(0)));
    QVERIFY(rebuild.success);
    // No index yet: no up-to-date check.
    QCOMPARE(rebuild.statusTexts, QStringList{QStringLiteral("Rebuilding index...")});
    QCOMPARE(rebuild.output.toStringList(), localPaths);
    QVERIFY(rebuild.partials.isEmpty());
    QVERIFY(leftovers(tags).isEmpty());

    // The duplicate went to ctags once and got one file line.
    const QList<QByteArray> lines = readFile(tags).split('\n');
    // count() compares whole lines, so nothing may follow the path.
    QCOMPARE(lines.count("!_FILE\t" + a.toUtf8()), 1);
    QCOMPARE(lines.count("!_FILE\t" + f90.toUtf8()), 1);
    int sumLines = 0;
    for (const QByteArray &line : lines)
        sumLines += line.startsWith("sum\t") ? 1 : 0;
    QCOMPARE(sumLines, 1);

    TaskRun load(runner);
    QVERIFY(load.start(mNextId++, QStringLiteral("LoadTagsIndexTask"),
                       {{QStringLiteral("tagsFilename"), tags}, {QStringLiteral("id"), 5}}));
    QVERIFY(load.waitForFinished());
    QVERIFY(load.success);
    QStringList files = load.output.toMap().value(QStringLiteral("filesInTagsIndex")).toStringList();
    files.sort();
    QCOMPARE(files, (QStringList{a, f90}));

    const QStringList entries = entryTexts(load.partials);
    // ctags writes no blank after the comma of a signature, unlike the hand-written text in
    // loadEntries(). The struct members x and y are absent because the default C kinds, fgst, have
    // no m. The Fortran variables are absent because fpsmt has no v.
    QStringList expected{
        a + "|main|main(void) : int|5|Function",
        a + "|point_t|point_t|3|Typedef",
        a + "|point|point|2|Struct",
        a + "|sum|sum(int a,int b) : int|4|Function",
        f90 + "|area|area|3|Function",
        f90 + "|geometry|geometry|1|Module",
        f90 + "|main|main|12|Program",
        f90 + "|show|show|7|Subroutine",
    };
    expected.sort();
    QCOMPARE(entries, expected);

    // Up to date now: a second run checks and leaves the index alone.
    const QByteArray before = readFile(tags);
    TaskRun again(runner);
    QVERIFY(again.start(mNextId++, QStringLiteral("RebuildIndexTask"),
                        {{QStringLiteral("target"), target},
                         {QStringLiteral("tagsFilename"), tags},
                         {QStringLiteral("localPaths"), localPaths}}));
    QVERIFY(again.waitForFinished());
    QVERIFY(again.success);
    QVERIFY(!again.output.isValid());
    QCOMPARE(again.statusTexts, QStringList{QStringLiteral("Checking index is up to date...")});
    QCOMPARE(readFile(tags), before);
}

void TagIndexTest::outOfDate_data()
{
    QTest::addColumn<QByteArray>("index");
    // The number is added to the target's time: 1 makes the index an hour newer, -1 an hour older.
    QTest::addColumn<int>("indexAgeHours"); // relative to the target
    QTest::addColumn<bool>("beforeEpoch");
    QTest::addColumn<bool>("force");
    QTest::addColumn<bool>("rebuilt");

    QTest::newRow("current") << QByteArray(currentIndex) << 1 << false << false << false;
    // This index would be kept; the force flag alone causes the rebuild.
    QTest::newRow("current, forced") << QByteArray(currentIndex) << 1 << false << true << true;
    QTest::newRow("older than the target") << QByteArray(currentIndex) << -1 << false << false
                                           << true;
    // The index is an hour newer than its target, but both date from 2016. Comparing the two times
    // alone would keep it.
    QTest::newRow("older than the format") << QByteArray(currentIndex) << 1 << true << false
                                           << true;
    // The kind is the bare letter f instead of kind:function, so the index is redone although it
    // is newer than the target.
    QTest::newRow("older layout")
        << QByteArray("!_TAG_FILE_FORMAT\t2\t//\nfoo\tsrc/a.c\t/^int foo(void)$/;\"\tf\n") << 1
        << false << false << true;
    // Header lines and a file line without a single tag do not count as a current index.
    QTest::newRow("no tag lines")
        << QByteArray("!_TAG_FILE_FORMAT\t2\t//\n!_FILE\t/somewhere/a.c\n") << 1 << false
        << false << true;
}

void TagIndexTest::outOfDate()
{
    if (!haveCtags())
        SKIP_FOR_MISSING_PROGRAM("ctags (Debian package universal-ctags) is not installed");
    QFETCH(QByteArray, index);
    QFETCH(int, indexAgeHours);
    QFETCH(bool, beforeEpoch);
    QFETCH(bool, force);
    QFETCH(bool, rebuilt);

    const QString source = mDir->filePath(QStringLiteral("src/a.c"));
    QVERIFY(TestSupport::writeFile(source, "int foo(void) { return 1; }\n"));
    const QString target = mDir->filePath(QStringLiteral("program"));
    const QString tags = mDir->filePath(QStringLiteral("program.tags"));
    QVERIFY(TestSupport::writeFile(target, "binary"));
    QVERIFY(TestSupport::writeFile(tags, index));
    // Four hours back keeps the index time in the past for both offsets: three hours ago for 1,
    // five hours ago for -1.
    const QDateTime targetTime = beforeEpoch
        ? QDateTime(QDate(2016, 4, 10), QTime(12, 0))
        : QDateTime::currentDateTime().addSecs(-4 * 3600);
    // The times are set after both files have been written, since a later write would change them
    // again.
    QVERIFY(setModified(target, targetTime));
    QVERIFY(setModified(tags, targetTime.addSecs(indexAgeHours * 3600)));

    RebuildIndexTask task;
    task.setTarget(target);
    task.setTagsFilename(tags);
    task.setLocalPaths({source});
    task.setForceRebuild(force);
    QSignalSpy statusSpy(&task, &BackgroundTask::statusTextUpdate);
    const QVariant result = task.doTask();

    // The check is announced even when the rebuild is forced. In rebuildAndLoad(), where no index
    // exists yet, it is left out.
    QCOMPARE(statusSpy.value(0).value(0).toString(), QStringLiteral("Checking index is up to date..."));
    QCOMPARE(result.isValid(), rebuilt);
    // A rebuild adds a second status text; an index that is kept leaves it at the one for the
    // check.
    QCOMPARE(statusSpy.count(), rebuilt ? 2 : 1);
    if (rebuilt) {
        QCOMPARE(result.toStringList(), QStringList{source});
        const QByteArray now = readFile(tags);
        QVERIFY(now.contains("\tkind:function"));
        QVERIFY(now.contains("!_FILE\t" + source.toUtf8() + "\n"));
    } else {
        QCOMPARE(readFile(tags), index);
    }
}

void TagIndexTest::standInFailures_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<QString>("reason");
    // What the script prints on standard error is expected after the exit code. The next row shows
    // that the line is otherwise simply left without text.
    QTest::newRow("exit code 1") << QByteArray("echo 'ctags: bad option' >&2\nexit 1\n")
                                 << "ctags failed with exit code 1:\nctags: bad option\n";
    QTest::newRow("exit code 3, no text") << QByteArray("exit 3\n")
                                          << "ctags failed with exit code 3:\n";
    // $$ is the shell's own process. It has written half a line by then, which must not become the
    // index. Only the start of the text is given, so the number in it is left open.
    QTest::newRow("killed") << QByteArray("printf 'half\\t' > \"$2\"\nkill -KILL $$\n")
                            << "ctags failed with exit code ";
}

void TagIndexTest::standInFailures()
{
    QFETCH(QByteArray, script);
    QFETCH(QString, reason);
    QVERIFY(installStandIn(mLibexec, script));
    const QString tags = mDir->filePath(QStringLiteral("program.tags"));
    QVERIFY(TestSupport::writeFile(tags, "old index\n"));

    BackgroundTaskRunnerImpl runner;
    TaskRun run(runner);
    QVERIFY(run.start(mNextId++, QStringLiteral("RebuildIndexTask"),
                      {{QStringLiteral("tagsFilename"), tags},
                       {QStringLiteral("localPaths"), QStringList{QStringLiteral("/x/a.c")}},
                       {QStringLiteral("forceRebuild"), true}}));
    QVERIFY(run.waitForFinished());
    QVERIFY(!run.success);
    QCOMPARE(run.aborts.size(), 1);
    QVERIFY2(run.aborts.at(0).at(0).startsWith(reason), qPrintable(run.aborts.at(0).at(0)));
    QVERIFY(run.aborts.at(0).at(1).isEmpty());
    // The script may have written to its output file, but that was the temporary one. After a
    // failure it is removed and the old index stays.
    QCOMPARE(readFile(tags), QByteArray("old index\n"));
    QVERIFY(leftovers(tags).isEmpty());
}

void TagIndexTest::cancelKeepsOldIndex()
{
    // The stand-in writes part of an index, starts a child and waits.
    const QString pidFile = mDir->filePath(QStringLiteral("child.pid"));
    // $! is the process id of the sleep. It is written after the partial output, so a filled pid
    // file shows that both are in place. The final wait keeps the shell running until it is
    // stopped from outside.
    QVERIFY(installStandIn(mLibexec, QStringLiteral("printf 'partial\\tjunk\\n' > \"$2\"\n"
                                                    "sleep 300 &\n"
                                                    "echo $! > '%1'\n"
                                                    "wait\n")
                                         .arg(pidFile)
                                         .toUtf8()));
    const QString tags = mDir->filePath(QStringLiteral("program.tags"));
    QVERIFY(TestSupport::writeFile(tags, "old index\n"));

    BackgroundTaskRunnerImpl runner;
    TaskRun run(runner);
    const int id = mNextId++;
    QVERIFY(run.start(id, QStringLiteral("RebuildIndexTask"),
                      {{QStringLiteral("tagsFilename"), tags},
                       {QStringLiteral("localPaths"), QStringList{QStringLiteral("/x/a.c")}},
                       {QStringLiteral("forceRebuild"), true}}));
    // The size is tested and not just existence, because the shell creates the file before echo
    // fills it. A new QFileInfo in each poll avoids a cached size.
    QVERIFY(TestSupport::waitUntil([&] { return QFileInfo(pidFile).size() > 0; }));
    const int child = readFile(pidFile).trimmed().toInt();
    QVERIFY(child > 0);
    runner.cancelTask(id);
    QVERIFY(run.waitForFinished());
    QVERIFY(!run.success);
    QVERIFY(!run.output.isValid());
    // A cancelled run ends without success but also without an abort, unlike the time limit in
    // hangingIndexerIsKilled(), which is reported.
    QVERIFY(run.aborts.isEmpty());
    QCOMPARE(readFile(tags), QByteArray("old index\n"));
    QVERIFY(leftovers(tags).isEmpty());
    // The sleep has to end as well; stopping only the shell would leave it running for up to 300
    // seconds. Its end may come a little later than that of the task, hence the wait.
    QVERIFY(TestSupport::waitUntil([&] { return processEnded(child); }));
}

void TagIndexTest::hangingIndexerIsKilled()
{
    const QString pidFile = mDir->filePath(QStringLiteral("child.pid"));
    // The same script as in cancelKeepsOldIndex(), but nothing cancels the run, so it takes the
    // time limit to end it before the sleep is over.
    QVERIFY(installStandIn(mLibexec, QStringLiteral("printf 'partial\\tjunk\\n' > \"$2\"\n"
                                                    "sleep 300 &\n"
                                                    "echo $! > '%1'\n"
                                                    "wait\n")
                                         .arg(pidFile)
                                         .toUtf8()));
    const QString tags = mDir->filePath(QStringLiteral("program.tags"));
    QVERIFY(TestSupport::writeFile(tags, "old index\n"));
    // The run is given two seconds instead of half an hour.
    RebuildIndexTask::setIndexerTimeLimit(2000);

    BackgroundTaskRunnerImpl runner;
    TaskRun run(runner);
    QVERIFY(run.start(mNextId++, QStringLiteral("RebuildIndexTask"),
                      {{QStringLiteral("tagsFilename"), tags},
                       {QStringLiteral("localPaths"), QStringList{QStringLiteral("/x/a.c")}},
                       {QStringLiteral("forceRebuild"), true}}));
    QVERIFY(TestSupport::waitUntil([&] { return QFileInfo(pidFile).size() > 0; }));
    const int child = readFile(pidFile).trimmed().toInt();
    QVERIFY(child > 0);
    QVERIFY(run.waitForFinished());
    QVERIFY(!run.success);
    QCOMPARE(run.aborts.size(), 1);
    // The seconds in the text come from the limit: 2000 milliseconds give 2.
    QCOMPARE(run.aborts.at(0).at(0),
             QStringLiteral("ctags was still running after 2 seconds and was stopped. The source "
                            "file index was not rebuilt."));
    QCOMPARE(readFile(tags), QByteArray("old index\n"));
    QVERIFY(leftovers(tags).isEmpty());
    QVERIFY(TestSupport::waitUntil([&] { return processEnded(child); }));
}

void TagIndexTest::indexerMissing()
{
    // Neither in libexec nor on PATH.
    const QByteArray oldPath = qgetenv("PATH");
    qputenv("PATH", mLibexec.toLocal8Bit());
    const QString tags = mDir->filePath(QStringLiteral("program.tags"));
    RebuildIndexTask task;
    task.setTagsFilename(tags);
    task.setLocalPaths({QStringLiteral("/x/a.c")});
    QString reason;
    try {
        task.doTask();
    } catch (BackgroundTaskInternal::AbortedException *e) {
        // The task is called directly, so its abort arrives here as an exception. It is thrown as
        // a pointer and belongs to whoever catches it, so it is deleted once the reason has been
        // copied.
        reason = e->reason();
        delete e;
    }
    // PATH belongs to the whole process. It is put back before the checks, because a failing one
    // returns at once and later tests would not find ctags.
    qputenv("PATH", oldPath);
    // The reason quotes the command line. The name of the temporary file in it is not known to the
    // test, so only the text before and after that name is compared.
    QVERIFY2(reason.startsWith(QStringLiteral(
                 "Could not find or run the ctags program to index your files. Functions will not "
                 "be listed in the Project Files index.\nctags -o ")),
             qPrintable(reason));
    QVERIFY(reason.contains(QStringLiteral(" --sort=no --tag-relative=yes -L -\n")));
    QVERIFY(!QFileInfo::exists(tags));
    QVERIFY(leftovers(tags).isEmpty());
}

void TagIndexTest::failedRenameKeepsOldIndex()
{
    if (!haveCtags())
        SKIP_FOR_MISSING_PROGRAM("ctags (Debian package universal-ctags) is not installed");
    // The index's name is taken by a directory, which no file can replace.
    const QString source = mDir->filePath(QStringLiteral("src/a.c"));
    QVERIFY(TestSupport::writeFile(source, "int foo(void) { return 1; }\n"));
    const QString tags = mDir->filePath(QStringLiteral("program.tags"));
    // A directory with a file in it cannot be replaced by renaming a file over it. The file keep
    // later shows that its content was left alone.
    QVERIFY(TestSupport::writeFile(tags + QStringLiteral("/keep"), "kept"));

    RebuildIndexTask task;
    task.setTagsFilename(tags);
    task.setLocalPaths({source});
    task.setForceRebuild(true);
    QString reason;
    try {
        task.doTask();
    } catch (BackgroundTaskInternal::AbortedException *e) {
        reason = e->reason();
        delete e;
    }
    // ctags itself succeeds here, so the failure comes at the last step, when a complete temporary
    // file exists. That file has to be removed too. What follows the newline in the reason is not
    // compared.
    QVERIFY2(reason.startsWith(QStringLiteral("Could not replace the source file index %1:\n")
                                   .arg(tags)),
             qPrintable(reason));
    QCOMPARE(readFile(tags + QStringLiteral("/keep")), QByteArray("kept"));
    QVERIFY(leftovers(tags).isEmpty());
}

void TagIndexTest::noTemporaryFile()
{
    const QString dir = mDir->filePath(QStringLiteral("absent"));
    RebuildIndexTask task;
    task.setTagsFilename(dir + QStringLiteral("/program.tags"));
    task.setLocalPaths({QStringLiteral("/x/a.c")});
    QTest::ignoreMessage(QtWarningMsg,
                         qPrintable(QStringLiteral("Error: cannot create a temporary file in %1. A "
                                                   "source file index will not be created.")
                                        .arg(dir)));
    // An index that cannot be started gives a warning and an invalid result; an exception from
    // doTask() would fail the test. The directory must not be created along the way either.
    QVERIFY(!task.doTask().isValid());
    QVERIFY(!QFileInfo::exists(dir));
}

// TagIndexTest has Q_OBJECT and is defined in this source file, so the moc output has to be
// included after it.
CORVETH_TEST_SERVICES(TagIndexTest, registerPortalServices(); registerRemoteServices(); registerLaunchServices(); registerTaskServices(); registerGuiServices();)
CORVETH_TEST_GUILESS_MAIN(TagIndexTest)
#include "tst_tagindex.moc"
