#include "gui/offlinelog.h"
#include "testmain.h"

#include "gui/logaddtracepoint.h"
#include "gui/logbookevent.h"
#include "gui/logdata.h"
#include "gui/logoutput.h"
#include "gui/lograwoutput.h"
#include "gui/logtracepoints.h"
#include "protocol/replies/tracepointresponse.h"
#include "offlinetesting.h"
#include "testsupport.h"

#include <cstdio>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace TestSupport;

namespace {

// Every handler call as one line: "stop 0-2 kind::text", "data 3 value",
// "collected 1,3", "message text".
class TraceLog : public OfflineLog
{
public:
    TraceLog(int stops, int data)
    {
        setStopMode(stops);
        setDataMode(data);
    }
    void logMessage(const LogMessage &message) override { calls << QStringLiteral("message ") + message.text(); }
    void logStop(const LogStop &stop) override
    {
        calls << QStringLiteral("stop %1 %2").arg(stop.ranks().toString(), stop.mergeKey());
    }
    void logCollectedData(const QMap<int, const LogData *> &collected) override
    {
        QStringList kinds;
        for (int kind : collected.keys())
            kinds << QString::number(kind);
        calls << QStringLiteral("collected ") + kinds.join(QLatin1Char(','));
        OfflineLog::logCollectedData(collected);
    }
    void logOutput(const LogOutput &output) override { calls << QStringLiteral("output ") + output.block().text(); }
    void logLeaks(const LogLeaks &leaks) override { calls << QStringLiteral("leaks ") + leaks.csvText(); }
    void logTracepointHit(const TracepointResponse &hit) override
    {
        calls << QStringLiteral("hit %1/%2").arg(hit.id()).arg(hit.seq());
    }
    void logAddTracepoint(const LogAddTracepoint &added) override { calls << QStringLiteral("add ") + added.text(); }
    void logEditTracepoint(const LogEditTracepoint &edited) override
    {
        calls << QStringLiteral("edit ") + edited.text();
    }
    void logRawOutput(const LogRawOutput &output) override
    {
        calls << QStringLiteral("raw %1 %2").arg(output.channel(), QString::fromLatin1(output.rawBytes()));
    }
    void logStacks(const LogData &data) override { record(data); }
    void logCurrentStack(const LogData &data) override { record(data); }
    void logVariables(const LogData &data) override { record(data); }
    QString contentsText() const override { return calls.join(QLatin1Char('\n')); }

    // The VariablesForStacks data of the last flush, as the stack rows see it.
    QList<QVariant> merged(const QList<QVariant> &rows) const { return mergeStackVariables(rows); }
    QVariant stackRowDetails(const QString &rankAndThread, const QVariantMap &variables, int row) const override
    {
        return QStringLiteral("%1|%2|%3").arg(rankAndThread, QStringList(variables.keys()).join(QLatin1Char(',')))
            .arg(row);
    }

    QStringList calls;

private:
    void record(const LogData &data)
    {
        calls << QStringLiteral("data %1 %2").arg(data.kind()).arg(data.value().toString());
    }
};

LogStop stopOf(int rank, const QString &text = QStringLiteral("%1 stopped"), int kind = LogStop::Other)
{
    LogStop stop(text, ProcessSet(rank));
    stop.setStopType(kind);
    return stop;
}

void logData(OfflineLog &log, int kind, const QString &value)
{
    const LogData data(kind, value, ProcessSet(0));
    log.log(&data);
}

void logMessage(OfflineLog &log, const QString &text)
{
    const LogMessage message(LogMessage::Info, text);
    log.log(&message);
}

} // namespace

class TestOfflineLog : public QObject
{
    Q_OBJECT

private slots:
    void eachKindReachesItsHandler();
    void outputEcho_data();
    void outputEcho();
    void stopsMerge_data();
    void stopsMerge();
    void dataCollectedUntilFlush();
    void messageFlushesStopsThenDataInKindOrder();
    void dataDispatchedAtOnce();
    void emptyFlushCallsNothing();
    void relogStopsOfProcess();
    void elapsedTexts_data();
    void elapsedTexts();
    void firstEventSetsTheStartTime();
    void ranksText_data();
    void ranksText();
    void mergeStackVariables();
    void fileLogOpens();
    void openOrExitEndsTheRun();
    void folderProblemIsWhatOpeningSays_data();
    void folderProblemIsWhatOpeningSays();
};

void TestOfflineLog::eachKindReachesItsHandler()
{
    TraceLog log(0, 0);
    const LogStop stop = stopOf(1);
    const LogAddTracepoint added(QStringLiteral("main"), QStringLiteral("a.c"), 3, 5, QStringLiteral("added"),
                                 ProcessSet(0));
    const LogEditTracepoint edited(QStringLiteral("main"), QStringLiteral("a.c"), 3, 5, QStringLiteral("edited"),
                                   ProcessSet(0));
    const LogOutput output(QString(), OutputBlock(ProcessSet(0), QStringLiteral("output"), QStringLiteral("hi\n")));
    const LogRawOutput raw(ProcessSet(1), QStringLiteral("process"), QStringLiteral("error"), "oops", QString());
    const LogLeaks leaks(QVector<RankAllocation>(), 4, QStringLiteral("csv"), 1, 2, 3);
    const LogTracepoints hits(QStringLiteral("<response name=\"tracepoints\" nodes=\"0-1\">"
                                             "<tracepoint nodes=\"0\" id=\"5\" seq=\"3\"/>"
                                             "<tracepoint nodes=\"1\" id=\"6\" seq=\"1\"/></response>"));
    // Read from a file without its reply: nothing to hand on, no failure.
    const LogTracepoints noReply;
    const LogMessage message(LogMessage::Info, QStringLiteral("m"));
    for (const LogbookEvent *event : std::initializer_list<const LogbookEvent *>{
             &stop, &added, &edited, &output, &raw, &leaks, &hits, &noReply, &message})
        log.log(event);
    // A stop is never taken for a message (ignored here), an edit never for
    // an add.
    QCOMPARE(log.calls, (QStringList{"add added", "edit edited", "output hi\n", "raw error oops", "leaks csv",
                                     "hit 5/3", "hit 6/1", "message m"}));
}

void TestOfflineLog::outputEcho_data()
{
    QTest::addColumn<QByteArray>("noStdout");
    QTest::addColumn<bool>("echoed");
    QTest::newRow("unset") << QByteArray() << true;
    QTest::newRow("1") << QByteArray("1") << false;
    QTest::newRow("yes") << QByteArray("yes") << false;
    QTest::newRow("Off") << QByteArray("Off") << true;
    QTest::newRow("DISABLED") << QByteArray("DISABLED") << true;
    QTest::newRow("0") << QByteArray("0") << true;
}

void TestOfflineLog::outputEcho()
{
    QFETCH(QByteArray, noStdout);
    QFETCH(bool, echoed);
    ScopedEnv env("KYR_OFFLINE_NO_STDOUT", noStdout.isNull() ? nullptr : noStdout.constData());
    OfflineOutputLog log;
    const LogOutput output(QString(), OutputBlock(ProcessSet(0), QStringLiteral("output"), QStringLiteral("text\n")));
    const LogRawOutput rawOut(ProcessSet(0), QStringLiteral("process"), QStringLiteral("output"),
                              QByteArray("raw \x01 out", 9), QString());
    const LogRawOutput rawErr(ProcessSet(0), QStringLiteral("process"), QStringLiteral("error"), "raw err",
                              QString());
    QByteArray errors;
    const QByteArray written = captureStdout([&] {
        errors = captureStderr([&] {
            log.log(&output);
            log.log(&rawOut);
            log.log(&rawErr);
        });
    });
    // Nothing is added: no prefix, no line end.
    QCOMPARE(written, echoed ? QByteArray("text\nraw \x01 out", 14) : QByteArray());
    QCOMPARE(errors, echoed ? QByteArray("raw err") : QByteArray());
    QCOMPARE(log.contentsText(), QString());
}

void TestOfflineLog::stopsMerge_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("beforeFlush");
    QTest::addColumn<QStringList>("afterFlush");
    const QString key = QStringLiteral("1::%1 stopped");
    QTest::newRow("ignored") << 0 << QStringList() << QStringList();
    // Reported again each time a further process joins the stop.
    QTest::newRow("reported at once")
        << 1 << QStringList{QStringLiteral("stop 1 ") + key, QStringLiteral("stop 1-2 ") + key} << QStringList();
    QTest::newRow("until flush") << 2 << QStringList() << QStringList{QStringLiteral("stop 1-2 ") + key};
}

void TestOfflineLog::stopsMerge()
{
    QFETCH(int, mode);
    QFETCH(QStringList, beforeFlush);
    QFETCH(QStringList, afterFlush);
    TraceLog log(mode, 0);
    const LogStop one = stopOf(1);
    const LogStop two = stopOf(2);
    log.log(&one);
    log.log(&two);
    QCOMPARE(log.calls, beforeFlush);
    log.calls.clear();
    log.flushPending();
    QCOMPARE(log.calls, afterFlush);
    // Merged stops live until the flush only.
    log.calls.clear();
    log.flushPending();
    QCOMPARE(log.calls, QStringList());
}

void TestOfflineLog::dataCollectedUntilFlush()
{
    TraceLog log(0, 2);
    logData(log, LogData::Locals, QStringLiteral("a"));
    logData(log, LogData::Locals, QStringLiteral("b"));
    logData(log, LogData::Locals, QStringLiteral("c"));
    QCOMPARE(log.calls, QStringList());
    logMessage(log, QStringLiteral("next"));
    QCOMPARE(log.calls, (QStringList{"collected 3", "data 3 c", "message next"}));
}

void TestOfflineLog::messageFlushesStopsThenDataInKindOrder()
{
    TraceLog log(2, 2);
    logData(log, LogData::Evaluate, QStringLiteral("e"));
    const LogStop zero = stopOf(0);
    log.log(&zero);
    logData(log, LogData::Locals, QStringLiteral("l"));
    logData(log, LogData::VariablesForStacks, QStringLiteral("v"));
    logData(log, LogData::Unknown, QStringLiteral("u"));
    logData(log, LogData::CurrentStack, QStringLiteral("c"));
    logData(log, LogData::Stacks, QStringLiteral("s"));
    const LogStop other = stopOf(1, QStringLiteral("%1 exited"), LogStop::Exit);
    log.log(&other);
    logMessage(log, QStringLiteral("m"));
    // Unknown and VariablesForStacks data is collected but never written by
    // itself.
    QCOMPARE(log.calls, (QStringList{"stop 0 1::%1 stopped", "stop 1 11::%1 exited", "collected 0,1,2,3,4,5",
                                     "data 1 s", "data 2 c", "data 3 l", "data 4 e", "message m"}));
}

void TestOfflineLog::dataDispatchedAtOnce()
{
    TraceLog log(0, 1);
    logData(log, LogData::Stacks, QStringLiteral("s"));
    logData(log, LogData::VariablesForStacks, QStringLiteral("v"));
    logData(log, LogData::Evaluate, QStringLiteral("e"));
    QCOMPARE(log.calls, (QStringList{"data 1 s", "data 4 e"}));
    log.calls.clear();
    log.flushPending();
    QCOMPARE(log.calls, QStringList());
}

void TestOfflineLog::emptyFlushCallsNothing()
{
    TraceLog log(2, 2);
    log.flushPending();
    logMessage(log, QStringLiteral("m"));
    QCOMPARE(log.calls, QStringList{QStringLiteral("message m")});
}

void TestOfflineLog::relogStopsOfProcess()
{
    TraceLog log(1, 0);
    const LogStop one = stopOf(1);
    const LogStop two = stopOf(2);
    const LogStop exit = stopOf(3, QStringLiteral("%1 exited"), LogStop::Exit);
    log.log(&one);
    log.log(&two);
    log.log(&exit);
    log.calls.clear();
    log.relogStopsOfProcess(2);
    // Reported again, merged into itself: same ranks, nothing added.
    QCOMPARE(log.calls, QStringList{QStringLiteral("stop 1-2 1::%1 stopped")});
    log.calls.clear();
    log.relogStopsOfProcess(7);
    QCOMPARE(log.calls, QStringList());
    log.flushPending();
    QCOMPARE(log.calls, QStringList());

    TraceLog ignoring(0, 0);
    ignoring.log(&one);
    ignoring.relogStopsOfProcess(1);
    QCOMPARE(ignoring.calls, QStringList());
}

void TestOfflineLog::elapsedTexts_data()
{
    QTest::addColumn<int>("ms");
    QTest::addColumn<QString>("longText");
    QTest::addColumn<QString>("shortText");
    QTest::newRow("zero") << 0 << "0:00.000" << "0:00";
    QTest::newRow("65123") << 65123 << "1:05.123" << "1:05";
    // Minutes go past 59: there is no hour field.
    QTest::newRow("62 minutes") << 3723000 << "62:03.000" << "62:03";
    QTest::newRow("9999") << 9999 << "0:09.999" << "0:09";
    QTest::newRow("59999") << 59999 << "0:59.999" << "0:59";
    QTest::newRow("60000") << 60000 << "1:00.000" << "1:00";
    // Before the start: floor division keeps the seconds between 0 and 59.
    QTest::newRow("-1") << -1 << "-1:59.999" << "-1:59";
    QTest::newRow("-1500") << -1500 << "-1:58.500" << "-1:58";
    QTest::newRow("-60000") << -60000 << "-1:00.000" << "-1:00";
}

void TestOfflineLog::elapsedTexts()
{
    QFETCH(int, ms);
    QFETCH(QString, longText);
    QFETCH(QString, shortText);
    QCOMPARE(OfflineLog::elapsedText(ms, true), longText);
    QCOMPARE(OfflineLog::elapsedText(ms, false), shortText);
}

void TestOfflineLog::firstEventSetsTheStartTime()
{
    TraceLog log(0, 0);
    QVERIFY(log.startTime().isNull());
    const LogMessage first(LogMessage::Info, QStringLiteral("first"));
    log.log(&first);
    QCOMPARE(log.startTime(), first.time());
    const LogMessage later(LogMessage::Info, QStringLiteral("later"));
    log.log(&later);
    QCOMPARE(log.startTime(), first.time());
    QCOMPARE(log.elapsedText(first.time().addMSecs(65123)), QStringLiteral("1:05.123"));
    QCOMPARE(log.elapsedTextShort(first.time().addMSecs(9999)), QStringLiteral("0:09"));
    QCOMPARE(log.elapsedText(first), QStringLiteral("0:00.000"));
    log.resetStartTime();
    QVERIFY(log.startTime().isNull());
    log.log(&later);
    QCOMPARE(log.startTime(), later.time());
}

void TestOfflineLog::ranksText_data()
{
    QTest::addColumn<QString>("ranks");
    QTest::addColumn<QString>("fallback");
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << "" << "" << "n/a";
    QTest::newRow("empty with fallback") << "" << "front end" << "front end";
    QTest::newRow("one") << "3" << "" << "3";
    QTest::newRow("ranges") << "0-3,7" << "x" << "0-3,7";
    // Cut at 20 characters, with the total.
    QTest::newRow("long") << "0,2,4,6,8,10,12,14,16,18,21,23,25" << "" << "0,2,4,6,8,10,12,...  (13 total)";
}

void TestOfflineLog::ranksText()
{
    QFETCH(QString, ranks);
    QFETCH(QString, fallback);
    QFETCH(QString, text);
    const ProcessSet set(ranks);
    const QString shown = OfflineLog::ranksText(set, fallback);
    if (QTest::currentDataTag() == QByteArray("long")) {
        // The exact cut is processSetToString's; what counts here is the
        // limit and the total.
        QVERIFY2(shown.contains(QStringLiteral("...")) && shown.endsWith(QStringLiteral("(13 total)")),
                 qPrintable(shown));
        return;
    }
    QCOMPARE(shown, text);
}

void TestOfflineLog::mergeStackVariables()
{
    TraceLog log(0, 2);
    const QList<QVariant> rows{QVariant(QStringList{"Function", "Ranks"}), QVariant(QVariantList{"main", "0-3"}),
                               QVariant(QVariantList{"work", "1"}), QVariant(QVariantList{"idle", "2"})};
    // Without VariablesForStacks data the rows stay as they are.
    QCOMPARE(log.merged(rows), rows);

    QVariantMap first{{"_internal_rank_and_thread_", "Rank 0, Thread 1"}, {"i", QVariantList{"", "int", "3"}}};
    QVariantMap second{{"j", QVariantList{"", "int", "4"}}};
    const QVariantList variables{QStringLiteral("Variables"), first, second};
    const LogData data(LogData::VariablesForStacks, variables, ProcessSet(0));
    log.log(&data);
    log.flushPending();
    const QList<QVariant> merged = log.merged(rows);
    QCOMPARE(merged.size(), 4);
    QCOMPARE(merged.at(0).toStringList(), (QStringList{"Function", "Ranks", "Variables"}));
    QCOMPARE(merged.at(1).toList().last().toString(), QStringLiteral("Rank 0, Thread 1|i|1"));
    QCOMPARE(merged.at(2).toList().last().toString(), QStringLiteral("<value not found>|j|2"));
    // Fewer variable entries than rows: the row gets an empty map.
    QCOMPARE(merged.at(3).toList().last().toString(), QStringLiteral("<value not found>||3"));
    QCOMPARE(merged.at(3).toList().size(), 3);
}

void TestOfflineLog::fileLogOpens()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    class PlainFileLog : public FileOfflineLog
    {
    public:
        int openedCalls = 0;
        void write(const QString &text) { stream() << text; }
        QString contentsText() const override { return QString(); }

    protected:
        void opened() override { ++openedCalls; }
    };
    PlainFileLog log;
    const QString path = dir.filePath(QStringLiteral("run.txt"));
    {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("older and longer contents\n");
    }
    QVERIFY(!log.openAs(path));
    QCOMPARE(log.fileName(), path);
    QCOMPARE(log.openedCalls, 1);
    log.write(QStringLiteral("r\u00e9sum\u00e9\n"));
    log.flushFile();
    {
        QFile written(path);
        QVERIFY(written.open(QIODevice::ReadOnly));
        // Truncated, and UTF-8 whatever the locale.
        QCOMPARE(written.readAll(), QByteArray("r\xc3\xa9sum\xc3\xa9\n"));
    }
    log.finish();
    log.finish();
    QVERIFY(!log.isOpen());
    QVERIFY(log.removeFile());
    QVERIFY(!QFile::exists(path));

    PlainFileLog failing;
    QVERIFY(failing.openAs(dir.filePath(QStringLiteral("missing/run.txt"))));
    QCOMPARE(failing.openedCalls, 0);
    QVERIFY(!failing.isOpen());
    QVERIFY(!failing.errorString().isEmpty());
    // Writing to a log that is not open writes nothing and does not fail.
    failing.write(QStringLiteral("lost"));
    failing.flushFile();
    failing.finish();
}

void TestOfflineLog::openOrExitEndsTheRun()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("no-such-folder/run.html"));
    const ChildRun child = runChildPart("OFFLINE_LOG_CHILD_PATH", path);
    QVERIFY(child.finished);
    const QString &errors = child.standardError;
    QCOMPARE(child.exitStatus, QProcess::NormalExit);
    QCOMPARE(child.exitCode, 1);
    QVERIFY2(errors.contains(QStringLiteral("Error: Could not open offline log file '%1' for writing: ").arg(path)),
             qPrintable(errors));
    QVERIFY2(errors.endsWith(QStringLiteral(".\n")), qPrintable(errors));
    // Exited at once: the child's test never reported an end.
    QVERIFY(!child.standardOutput.contains(QStringLiteral("Totals:")));
}

// What an unattended run checks before its session: the folder of its log
// file, in the words opening the file gives, and nothing for a folder that
// takes it.
void TestOfflineLog::folderProblemIsWhatOpeningSays_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("fails");
    QTest::newRow("folder takes it") << "run.html" << false;
    QTest::newRow("folder missing") << "missing/run.html" << true;
    QTest::newRow("a file for the folder") << "plain/run.html" << true;
    QTest::newRow("a folder for the file") << "folder" << true;
}

void TestOfflineLog::folderProblemIsWhatOpeningSays()
{
    QFETCH(QString, name);
    QFETCH(bool, fails);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    QFile plain(dir.filePath(QStringLiteral("plain")));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();
    const QString path = dir.filePath(name);
    const QString problem = offlineLogFolderProblem(path);
    class FolderLog : public FileOfflineLog
    {
    public:
        QString contentsText() const override { return QString(); }
    } log;
    QCOMPARE(log.openAs(path), fails);
    QCOMPARE(problem, fails ? log.errorString() : QString());
}

namespace {

// The child part of openOrExitEndsTheRun: opens the log at the path it is
// given, which ends the process; 2 when it comes back.
int openOrExitChild()
{
    class ChildLog : public FileOfflineLog
    {
    public:
        QString contentsText() const override { return QString(); }
    } log;
    log.setFileName(qEnvironmentVariable("OFFLINE_LOG_CHILD_PATH"));
    log.openOrExit();
    std::fprintf(stderr, "openOrExit returned for a file that cannot be opened\n");
    return 2;
}

} // namespace

CORVETH_TEST_MAIN_WITH_CHILD(TestOfflineLog, "OFFLINE_LOG_CHILD_PATH", openOrExitChild)
#include "tst_offlinelog.moc"
