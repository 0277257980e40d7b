/*
 * Feeds logbook events to a TextLog and checks the lines that come out, both in the file on disk
 * and in the copy the log keeps in test mode. A table pairs functions that feed a log with the
 * text expected from them, and one data-driven test takes each pair through create, open, feed and
 * finish. Further tests check when the target file is replaced, how open and commit report
 * failure, and how tracepoints and stack variables are worded. The exit on a file that cannot be
 * opened runs in a child process, since it would end the test program itself.
 */
#include "gui/textlog.h"
#include "testmain.h"

#include "debugger/gui/breakpoints/values/breakpoint.h"
#include "debugger/gui/breakpoints/values/breakpointmodel.h"
#include "gui/logaddtracepoint.h"
#include "gui/logbookevent.h"
#include "gui/logdata.h"
#include "gui/logoutput.h"
#include "gui/lograwoutput.h"
#include "gui/logtracepoints.h"
#include "gui/offlinesupport.h"
#include "offlinetesting.h"
#include "testsupport.h"

#include <cstdio>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>
#include <vector>

using namespace TestSupport;

namespace {

// A file that cannot be opened gives a marker text instead of an empty string, so a missing log is
// not taken for an empty one and the failed comparison shows what happened.
QString readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("<unreadable>");
    return QString::fromUtf8(file.readAll());
}

using Feed = std::function<void(TextLog &)>;

// One row of the event table. The feed gets a log that is already open and need not finish it,
// because eventLines does both.
struct TextCase
{
    const char *name;
    Feed feed;
    // The whole file as UTF-8, down to the last line feed. The comparison is exact, so column
    // padding and the absence of trailing spaces count too.
    const char *expected;
};

// Takes a reference so that a case can pass a temporary event. The temporary is gone when the
// statement ends, so a log that holds a stop back for merging cannot go on using the pointer it
// was given.
void logEvent(TextLog &log, const LogbookEvent &event)
{
    log.log(&event);
}

// The text is the same for each rank, so the stops differ in their process set alone and can be
// merged into one line.
LogStop stopAt(int rank)
{
    return LogStop(QStringLiteral("Process stopped at breakpoint 1 in main"), ProcessSet(rank));
}

// The status goes in front of the items: an empty status with the items x and 5 gives the list "",
// "x", "5". The value of a named variable is therefore at index 2.
QVariantList variable(const QString &status, const QVariantList &items)
{
    return QVariantList{status} + items;
}

// Builds the list afresh at each call. eventLines_data and eventLines both call it and share only
// an index, so the order has to be the same each time.
std::vector<TextCase> textCases()
{
    std::vector<TextCase> cases;
    // The text splits into "first", "" and "second", and the empty piece gives no line. An empty
    // process set is written as n/a.
    cases.push_back({"message without ranks, empty line dropped",
                     [](TextLog &log) {
                         logEvent(log, LogMessage(LogMessage::Info, QStringLiteral("first\n\nsecond"), ProcessSet()));
                     },
                     "message (n/a): first\nmessage (n/a): second\n"});
    // This form of LogMessage gets no process set, so its lines say n/a too. The details follow
    // the title, and the line feed at their end adds no further line.
    cases.push_back({"message with details",
                     [](TextLog &log) {
                         logEvent(log, LogMessage(LogMessage::MsgBoxWarning, QStringLiteral("Warning"),
                                                  QStringLiteral("line one\nline two\n")));
                     },
                     "message (n/a): Warning\nmessage (n/a): line one\nmessage (n/a): line two\n"});
    // The stream's name becomes the label, and each line of the block repeats it together with the
    // ranks.
    cases.push_back({"output block with ranks",
                     [](TextLog &log) {
                         logEvent(log, LogOutput(QStringLiteral("job"),
                                                 OutputBlock(ProcessSet(2), QStringLiteral("stderr"),
                                                             QStringLiteral("a\nb\n"))));
                     },
                     "stderr (2): a\nstderr (2): b\n"});
    // Without ranks the parentheses hold the first argument of LogOutput, job, where a message
    // would say n/a.
    cases.push_back({"output block without ranks shows its prefix",
                     [](TextLog &log) {
                         logEvent(log, LogOutput(QStringLiteral("job"),
                                                 OutputBlock(ProcessSet(), QStringLiteral("stdout"),
                                                             QStringLiteral("hello\n"))));
                     },
                     "stdout (job): hello\n"});
    // The stops of ranks 0, 1 and 2 are held back, and the message that follows forces them out
    // ahead of itself as one line for 0-2. That is why no flushPending is needed here.
    cases.push_back({"three stops merged before the next message",
                     [](TextLog &log) {
                         for (int rank = 0; rank < 3; ++rank)
                             logEvent(log, stopAt(rank));
                         logEvent(log, LogMessage(LogMessage::Info, QStringLiteral("next"), ProcessSet(1)));
                     },
                     "message (0-2): Process stopped at breakpoint 1 in main\nmessage (1): next\n"});
    // The first row is the heading. "Processes" has 9 characters, so "0-3" is filled up to 9 and
    // one separating space follows, seven spaces in all. The last column is not padded, so "main"
    // ends its line.
    cases.push_back({"stacks as a padded table",
                     [](TextLog &log) {
                         const QVariantList rows{QVariant(QVariantList{QStringLiteral("Processes"),
                                                                       QStringLiteral("Function")}),
                                                 QVariant(QVariantList{QStringLiteral("0-3"), QStringLiteral("main")})};
                         // The process set given here does not show up in the result: the lines of
                         // a LogData event start with a bare "message:" and have no parentheses.
                         logEvent(log, LogData(LogData::Stacks, rows, ProcessSet(0)));
                         log.flushPending();
                     },
                     "message: Stacks\nmessage: Processes Function\nmessage: 0-3       main\n"});
    cases.push_back({"stacks with the variables column",
                     [](TextLog &log) {
                         const QVariantList rows{QVariant(QVariantList{QStringLiteral("Processes"),
                                                                       QStringLiteral("Function")}),
                                                 QVariant(QVariantList{QStringLiteral("0"), QStringLiteral("main")})};
                         // The key with the leading underscore is not a variable. Its text
                         // supplies the bracketed part, where "Process 0 Thread 1" turns into
                         // "[Process=0 Thread=1]", while x becomes "x=5" from its name and value.
                         QVariantMap variables{{QStringLiteral("_internal_rank_and_thread_"),
                                                QStringLiteral("Process 0 Thread 1")},
                                               {QStringLiteral("x"),
                                                variable(QString(), {QStringLiteral("x"), QStringLiteral("5")})}};
                         // The variables are logged before the stacks they belong to, and the log
                         // keeps them until the table arrives. The list runs parallel to the
                         // table's rows: "Variables" lands in the heading and the map in the line
                         // of process 0.
                         logEvent(log, LogData(LogData::VariablesForStacks,
                                               QVariantList{QStringLiteral("Variables"), variables}, ProcessSet(0)));
                         logEvent(log, LogData(LogData::Stacks, rows, ProcessSet(0)));
                         log.flushPending();
                     },
                     "message: Stacks\nmessage: Processes Function Variables\n"
                     "message: 0         main     [Process=0 Thread=1], x=5\n"});
    // The stack comes as one text. It is split like a message's details, with a title line in
    // front and no extra line for the final line feed.
    cases.push_back({"current stack",
                     [](TextLog &log) {
                         logEvent(log, LogData(LogData::CurrentStack, QStringLiteral("main (a.c:3)\nfoo (b.c:9)\n"),
                                               ProcessSet(0)));
                         log.flushPending();
                     },
                     "message: Current Stack\nmessage: main (a.c:3)\nmessage: foo (b.c:9)\n"});
    cases.push_back({"locals, EQUAL-marked pair gets (different)",
                     [](TextLog &log) {
                         // A QVariantMap is ordered by key, so a is written before b although b is
                         // listed first. Both have the same status, but only b has exactly two
                         // items and gets the suffix. The empty list of c leaves just its name and
                         // colon.
                         const QVariantMap locals{
                             {QStringLiteral("b"), variable(QStringLiteral("EQUAL"),
                                                            {QStringLiteral("1"), QStringLiteral("2")})},
                             {QStringLiteral("a"), variable(QStringLiteral("EQUAL"),
                                                            {QStringLiteral("1"), QStringLiteral("2"),
                                                             QStringLiteral("3")})},
                             {QStringLiteral("c"), QVariantList()}};
                         logEvent(log, LogData(LogData::Locals, locals, ProcessSet(0)));
                         log.flushPending();
                     },
                     "message: Locals\nmessage: a: 1 2 3 b: 1 2 (different) c:\n"});
    cases.push_back({"leak report",
                     [](TextLog &log) {
                         // Sizes are shown in decimal units: 3000 bytes are 3.00 kB, made up of
                         // 2000 for alloc and 1000 for the others.
                         RankAllocation first;
                         first.rank = 0;
                         first.totalsSize = 3000;
                         first.othersSize = 1000;
                         FunctionAllocation function;
                         function.size = 2000;
                         function.function = QStringLiteral("alloc");
                         // The values are size, count and frames, in that order. The frames are
                         // numbered from 0 in the order given, so malloc is #0 and main #1.
                         function.callPaths = {BacktraceAllocation{2000, 2, {QStringLiteral("malloc"),
                                                                             QStringLiteral("main")}}};
                         first.functions = {function};
                         // A rank with no functions still gets its line, with 0 B and two empty
                         // fields, but no backtrace section.
                         RankAllocation empty;
                         empty.rank = 1;
                         // The CSV text is copied as it is, so its lines carry no "message:"
                         // label, unlike the heading above them.
                         logEvent(log, LogLeaks({first, empty}, 2, QStringLiteral("rank,size\n0,3000"), 1, 1, 1));
                     },
                     "message: Leak Report\n"
                     "message: Rank 0 : 3.00 kB | 2.00 kB alloc | 1.00 kB Others |\n"
                     "message: Rank 1 : 0 B |  |\n"
                     "message: Backtraces for [alloc] on [rank 0]\n"
                     "message: Size : 2.00 kB Count : 2\n"
                     "message: #0 malloc\nmessage: #1 main\n"
                     "message: Raw CSV data from the Leak Report:\nrank,size\n0,3000\n"});
    // No breakpoint is set up here that could lend id 5 a label, so the number itself stands in
    // the brackets. The limits 1 and 4 differ and are written as a range; tracepointNamedByLabel
    // has the case where they are equal.
    cases.push_back({"tracepoint hit",
                     [](TextLog &log) {
                         logEvent(log, LogTracepoints(QStringLiteral(
                                           "<response name=\"tracepoints\" nodes=\"0-1\">"
                                           "<tracepoint nodes=\"0-1\" id=\"5\" seq=\"3\">"
                                           "<variable name=\"x\"><ranges min=\"1\" max=\"4\"/></variable>"
                                           "</tracepoint></response>")));
                     },
                     "tracepoint (0-1): [5] x: from 1 to 4\n"});
    // Although the event is about a tracepoint, it gets the message label. Only its text and ranks
    // are written; the function, the file and the two numbers are left out.
    cases.push_back({"tracepoint added is a message",
                     [](TextLog &log) {
                         logEvent(log, LogAddTracepoint(QStringLiteral("main"), QStringLiteral("a.c"), 3, 5,
                                                        QStringLiteral("Tracepoint added"), ProcessSet(0)));
                     },
                     "message (0): Tracepoint added\n"});
    // Raw output gets neither a label nor a line feed from the log, so "abc" and "def\n" meet on
    // one line of the file. The copy in memory differs, which eventLines allows for.
    cases.push_back({"raw output continues the file line",
                     [](TextLog &log) {
                         logEvent(log, LogRawOutput(ProcessSet(0), QStringLiteral("process"), QStringLiteral("output"),
                                                    "abc", QString()));
                         logEvent(log, LogRawOutput(ProcessSet(0), QStringLiteral("process"), QStringLiteral("output"),
                                                    "def\n", QString()));
                     },
                     "abcdef\n"});
    return cases;
}

} // namespace

class TestTextLog : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and each data row. The flag belongs to a
    // singleton, and a check that fails in progressMessageEndsSnapshot returns early and would
    // leave it set for later tests.
    void init() { OfflineSupport::instance()->setSnapshotInProgress(false); }

    void eventLines_data()
    {
        // The column holds an index, since the feed is a std::function and has not been registered
        // as a type that a data table can carry.
        QTest::addColumn<int>("index");
        const std::vector<TextCase> cases = textCases();
        for (int i = 0; i < int(cases.size()); ++i)
            QTest::newRow(cases.at(size_t(i)).name) << i;
    }

    // The file holds the lines; in test mode contentsText holds them too
    // (each raw text followed by a line feed of its own).
    void eventLines()
    {
        QFETCH(int, index);
        // Has to be a copy: the vector is a temporary, and a reference to its element would dangle
        // after this line.
        const TextCase testCase = textCases().at(size_t(index));
        // With this variable at 1 the log keeps the copy that contentsText returns;
        // contentsOnlyInTestMode checks the other side.
        ScopedEnv testMode("KYR_OFFLINE_TEST_MODE", "1");
        // Declared before the log, so it is destroyed after it. If a check fails early, the log
        // still writes its file on deletion, and the folder must exist then.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("run.txt"));
        std::unique_ptr<TextLog> log(TextLog::create(QFileInfo(path), nullptr));
        QVERIFY(log->open());
        testCase.feed(*log);
        // The file must be read after this call, not before: until then the lines have not reached
        // the target path, as fileReplacedWhole shows.
        log->finish();
        const QString expected = QString::fromUtf8(testCase.expected);
        QCOMPARE(readAll(path), expected);
        // The raw output case is recognised by how its expected text begins, so another case
        // starting with "abc" would end up in the wrong branch. In memory "abc" and "def\n" each
        // get one more line feed, which gives "abc\ndef\n\n".
        if (!expected.startsWith(QLatin1String("abc")))
            QCOMPARE(log->contentsText(), expected);
        else
            QCOMPARE(log->contentsText(), QStringLiteral("abc\ndef\n\n"));
    }

    void contentsOnlyInTestMode()
    {
        // Set to 0 rather than left alone, so the result does not depend on the environment the
        // tests are started from.
        ScopedEnv testMode("KYR_OFFLINE_TEST_MODE", "0");
        QTemporaryDir dir;
        std::unique_ptr<TextLog> log(TextLog::create(QFileInfo(dir.filePath(QStringLiteral("a.txt"))), nullptr));
        QVERIFY(log->open());
        log->writeLine(QStringLiteral("message"), QStringLiteral("x"));
        QVERIFY(log->contentsText().isEmpty());
    }

    // The job runs again: the snapshot ends, so the next one is taken.
    void progressMessageEndsSnapshot()
    {
        QTemporaryDir dir;
        std::unique_ptr<TextLog> log(TextLog::create(QFileInfo(dir.filePath(QStringLiteral("s.txt"))), nullptr));
        QVERIFY(log->open());
        OfflineSupport *support = OfflineSupport::instance();
        // Set by hand, as no snapshot is really taken. The Info message has to leave the flag
        // alone, which shows that the kind of message clears it and not just any logging.
        support->setSnapshotInProgress(true);
        const LogMessage info(LogMessage::Info, QStringLiteral("not progress"), ProcessSet(0));
        log->log(&info);
        QVERIFY(support->snapshotInProgress());
        const LogMessage play(LogMessage::ProgressPlay, QStringLiteral("Play"), ProcessSet(0));
        log->log(&play);
        QVERIFY(!support->snapshotInProgress());
        log->finish();
    }

    // Until the log is finished the old file stays as it was; then it is
    // replaced whole, and deleting an unfinished log writes it too.
    void fileReplacedWhole()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("run.txt"));
        {
            // The inner block closes the file, so the old text is on disk before the log opens the
            // same path.
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old log\n");
        }
        // A plain pointer, because the delete further down is itself the step under test.
        auto *log = TextLog::create(QFileInfo(path), nullptr);
        QCOMPARE(log->fileName(), QFileInfo(path).absoluteFilePath());
        QVERIFY(log->open());
        const LogMessage message(LogMessage::Info, QStringLiteral("new"), ProcessSet(0));
        log->log(&message);
        // The message has been logged but the path still gives the old text, so a reader never
        // meets a half-written log here.
        QCOMPARE(readAll(path), QStringLiteral("old log\n"));
        delete log;
        QCOMPARE(readAll(path), QStringLiteral("message (0): new\n"));
        // No working file may remain visible beside the finished log.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("run.txt")});
    }

    // The two paths fail at different moments. The folder does not exist, so open already fails;
    // /dev/full on Linux can be opened but refuses writes for lack of space, so the failure comes
    // out at commit.
    void failuresReported_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("opens");
        QTest::newRow("missing folder") << QStringLiteral("/nonexistent-folder/run.txt") << false;
        QTest::newRow("full device") << QStringLiteral("/dev/full") << true;
    }

    void failuresReported()
    {
        QFETCH(QString, path);
        QFETCH(bool, opens);
        TextLog log;
        log.setFileName(path);
        QString error;
        QCOMPARE(log.open(&error), opens);
        if (!opens) {
            QVERIFY(!error.isEmpty());
            // Committing a log that never opened also fails, and it replaces the text left by open
            // with one of its own.
            QVERIFY(!log.commit(&error));
            QVERIFY2(error.contains(QLatin1String("not opened")), qPrintable(error));
            return;
        }
        // writeLine reports nothing here. The caller learns about the full device from commit,
        // whose message must name the path.
        log.writeLine(QStringLiteral("message"), QStringLiteral("x"));
        QVERIFY(!log.commit(&error));
        QVERIFY2(error.contains(path), qPrintable(error));
        // Asked again, the first answer.
        QString again;
        // A fresh string is used so that text left over from the first call cannot make the
        // comparison pass.
        QVERIFY(!log.commit(&again));
        QCOMPARE(again, error);
    }

    // An unattended run whose log cannot be written ends at once.
    void openOrExitEndsTheRun()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("no-such-folder/run.txt"));
        // The name of the variable is the link between parent and child: it carries the path and
        // is also given to the main macro at the end together with openOrExitChild.
        const ChildRun child = runChildPart("TEXT_LOG_CHILD_PATH", path);
        QVERIFY(child.finished);
        const QString &errors = child.standardError;
        // A crash would also end the child, so the normal exit is checked first. Code 1 then
        // stands for openOrExit ending the process, and 2 for its having returned.
        QCOMPARE(child.exitStatus, QProcess::NormalExit);
        QCOMPARE(child.exitCode, 1);
        QVERIFY2(errors.contains(QStringLiteral("Error: Could not open offline log file '%1' for writing: ").arg(path)),
                 qPrintable(errors));
        // Qt Test prints "Totals:" after running a test class, so its absence shows that the child
        // did not run the tests.
        QVERIFY(!child.standardOutput.contains(QStringLiteral("Totals:")));
        QVERIFY(!QFileInfo::exists(path));
    }

    // A hit names its tracepoint by the breakpoint's label.
    void tracepointNamedByLabel()
    {
        BreakpointModel model;
        // The label in the expected line is built from these values: the function io, then the
        // file without its folder and the line number, "io (io.c:7)".
        Breakpoint *tracepoint = Breakpoint::createBreakpoint(QStringLiteral("/src/io.c"), 7, QStringLiteral("io"),
                                                              0, false, true);
        tracepoint->setType(2);
        model.insertBreakpoint(tracepoint, false);
        ScopedEnv testMode("KYR_OFFLINE_TEST_MODE", "1");
        // The log is never opened or given a file name; in test mode contentsText works without
        // one.
        TextLog log;
        // The hit takes its id from the breakpoint just made, as the lookup goes by id. Equal
        // limits of 3 are written as the single value "n: 3".
        const LogTracepoints hits(QStringLiteral("<response name=\"tracepoints\" nodes=\"0\">"
                                                 "<tracepoint nodes=\"0\" id=\"%1\" seq=\"1\">"
                                                 "<variable name=\"n\"><ranges min=\"3\" max=\"3\"/></variable>"
                                                 "</tracepoint></response>")
                                      .arg(tracepoint->id()));
        log.log(&hits);
        QCOMPARE(log.contentsText(), QStringLiteral("tracepoint (0): [io (io.c:7)] n: 3\n"));
    }

    void stackRowDetails()
    {
        TextLog log;
        // With no variables the result is empty, even though a process and thread are given.
        QCOMPARE(log.stackRowDetails(QStringLiteral("Process 3 Thread 2"), QVariantMap(), 1).toString(), QString());
        // The map's order decides the order of the text: a, b, short. The last entry holds nothing
        // but its status, so there is no value to show and "short=" ends the text.
        const QVariantMap variables{{QStringLiteral("b"), variable(QString(), {QStringLiteral("b"),
                                                                               QStringLiteral("7")})},
                                    {QStringLiteral("a"), variable(QString(), {QStringLiteral("a"),
                                                                               QStringLiteral("5")})},
                                    {QStringLiteral("short"), QVariantList{QString()}}};
        QCOMPARE(log.stackRowDetails(QStringLiteral("Process 3 Thread 2"), variables, 1).toString(),
                 QStringLiteral("[Process=3 Thread=2], a=5, b=7, short="));
    }
};

namespace {

// The child part of openOrExitEndsTheRun: opens the log at the path it is
// given, which ends the process; 2 when it comes back.
int openOrExitChild()
{
    // Reads the path from the variable the parent set in runChildPart; the file name is not
    // otherwise passed on.
    std::unique_ptr<TextLog> log(TextLog::create(QFileInfo(qEnvironmentVariable("TEXT_LOG_CHILD_PATH")), nullptr));
    log->openOrExit();
    std::fprintf(stderr, "openOrExit returned for a file that cannot be opened\n");
    return 2;
}

} // namespace

// The variable name must match the one used by runChildPart and openOrExitChild. The moc include
// comes after the class because a Q_OBJECT class declared in a source file needs its generated
// code there.
CORVETH_TEST_MAIN_WITH_CHILD(TestTextLog, "TEXT_LOG_CHILD_PATH", openOrExitChild)
#include "tst_textlog.moc"
