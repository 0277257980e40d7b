// The profiler's backend session over the scripted launch side: the
// commands and their parameters, the run's progress, the profile made from
// the merged play reply, the gathering of the sample, histogram and
// Torsamp blocks, in order and out of it, and the gathered profile saved
// and read back.

#include "scriptedprofilerrun.h"

#include "testmain.h"
#include "testsupport.h"

#include "gui/iosummary.h"
#include "profiler/data/baseorqpsvmodelitem.h"
#include "profiler/data/profile/merged/multisamplepsvmodelrootitem.h"
#include "profiler/data/profile/profilefilewriter.h"
#include "profiler/data/profile/profilerdata.h"
#include "profiler/data/sample.h"
#include "profiler/replies/orqresponsefactoryplugin.h"
#include "profiler/replies/profilerplayresponse.h"
#include "protocol/replies/responsefactory.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// The environment belongs to the whole process, so a switch set by one test would still be set in
// the next. init() calls this before each test function and each data row, which is why no test
// unsets what it sets.
void clearSwitches()
{
    // These names are complete variable names, while the list below holds only suffixes and leaves
    // the prefix to unsetSwitch(). A switch newly used by a test has to be added to one of the two
    // lists.
    for (const char *name : {"ORQ_NUM_SAMPLES", "MORVANE_SAMPLER_NUM_SAMPLES", "ORQ_ENABLE_HISTOGRAMS",
                             "MORVANE_SAMPLER_ENABLE_HISTOGRAMS"})
        qunsetenv(name);
    for (const char *suffix : {"SAMPLER_NUM_HISTOGRAM_BINS", "DISABLE_LINE_METRICS", "CONTINUE_JOB_UNSET_TIMEOUT_MS",
                               "CONTINUE_JOB_EXIT_TIMEOUT_MS", "MPI_FINALIZE_TIMEOUT_MS", "TIME_ORQ_BACKEND"})
        TestSupport::unsetSwitch(suffix);
}

// Takes ownership of the reply the factory creates. Callers keep the pointer alive while the
// session handles the reply, and pass text that ScriptedProfilerRun::reply() has filled in or a
// literal element.
std::unique_ptr<Response> parsed(const QString &text)
{
    return std::unique_ptr<Response>(ResponseFactory::createResponse(text));
}

// Both ends are included: range(2, 99) yields 98 values. A first value above the last yields an
// empty list.
QList<int> range(int first, int last)
{
    QList<int> values;
    for (int i = first; i <= last; ++i)
        values << i;
    return values;
}

// The merged CPU tree of every window as the stack views get it: each
// frame's function, special kind and active cores, its children after it.
QString cpuTreeText(const ProfilerData &profile)
{
    // The window range is inclusive as well, so a profile of 20 windows is asked for 0 to 19. The
    // unique_ptr owns the returned tree, and nothing of it is kept beyond the text.
    const std::unique_ptr<MultiSamplePSVModelRootItem> root(profile.buildCpuTree(
        nullptr, 0, 1, 0, profile.numSampleWindows() - 1, nullptr, nullptr, nullptr, nullptr));
    if (!root)
        return QStringLiteral("no tree");
    QString text;
    // The lambda calls itself, so it needs a named std::function that it can capture by reference;
    // a lambda held in an auto variable cannot refer to itself this way.
    const std::function<void(const MultiSamplePSVModelItem *)> add = [&](const MultiSamplePSVModelItem *node) {
        // The opening bracket is written before the children and closed after them, so nesting
        // shows in the text: a childless frame ends in "()", and a parent with one child reads
        // like main[2:40](solve[0:40]()).
        text += QStringLiteral("%1[%2:%3](").arg(node->position().function).arg(node->specialKind())
                    .arg(node->totalCounts().mActiveSelfAndChildHits.sum());
        for (int i = 0; i < node->childCount(); ++i)
            add(node->multiChild(i));
        text += QLatin1Char(')');
    };
    add(root.get());
    return text;
}

// A session of no model, fed by hand.
std::unique_ptr<ProfilerSystem> bareSession(int processes, QStringList *exceptions)
{
    // Only the process count varies between the tests. The remaining numbers and flags are fixed,
    // so the results depend on the replies a test feeds in and on the environment.
    auto system = std::make_unique<ProfilerSystem>(QStringLiteral("/work/solver"), processes, 1, 0, 0, 0,
                                                   MetricDefinitions(), 0, 0, false, false, false, QString(),
                                                   ProcessSet(), QStringLiteral("node01"));
    // The lambda keeps a bare pointer to the caller's list, so the list has to outlive the
    // session. Callers declare it first, which makes it the later one to be destroyed. Each entry
    // reads "code: first message", and value(0) gives an empty text when there is no message.
    QObject::connect(system.get(), &ProfilerSystem::reportException, [exceptions](Exception *exception) {
        exceptions->append(QStringLiteral("%1: %2").arg(exception->firstCode()).arg(exception->messages().value(0)));
    });
    return system;
}

// The debug messages printed while it lives.
class DebugRecorder
{
public:
    // The target list is set before the handler is installed, and the destructor undoes the two in
    // reverse order. Since the pointer is shared by the class, only one recorder may be alive at a
    // time.
    DebugRecorder() { s_lines = &m_lines; m_previous = qInstallMessageHandler(&DebugRecorder::record); }
    ~DebugRecorder()
    {
        qInstallMessageHandler(m_previous);
        s_lines = nullptr;
    }
    QStringList lines() const { return m_lines; }

private:
    // Qt takes a plain function pointer without user data, so the handler is static and reaches
    // the recorder's list through s_lines. Messages of other types are neither recorded nor passed
    // on to the previous handler.
    static void record(QtMsgType type, const QMessageLogContext &, const QString &text)
    {
        if (type == QtDebugMsg && s_lines)
            s_lines->append(text);
    }
    static QStringList *s_lines;
    QStringList m_lines;
    // The handler found at construction, put back by the destructor so that QtTest sees the
    // messages again.
    QtMessageHandler m_previous = nullptr;
};

QStringList *DebugRecorder::s_lines = nullptr;

// Hands the session a program-output summary, or none.
class SummaryProvider : public QObject
{
    Q_OBJECT

public:
    // The slot hands out the address of this member, not a copy, so the provider has to exist
    // while the session reads the summary.
    IOSummary summary;
    bool none = false;

public slots:
    // The session is given this slot by its name as a string, so renaming it here without changing
    // the string in playReplyMetricsAndProgramOutput() would still compile but no longer connect
    // the two.
    const IOSummary *provideIOSummary() { return none ? nullptr : &summary; }
};

} // namespace

// Lets the options travel as a QTest data column, as blocksOutOfOrder_data() and its QFETCH need.
// It has to stand outside the unnamed namespace and ahead of the first use of the type in a
// column.
Q_DECLARE_METATYPE(ScriptedRunOptions)

class TestProfilerSystem : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before all tests. The scripted launch side and the reply plugin are process-wide
    // set-up shared by the test functions below.
    void initTestCase()
    {
        installScriptedLaunchSide();
        registerResponseFactoryPlugin(responseFactoryPlugins(), new OrqResponseFactoryPlugin);
    }

    void init() { clearSwitches(); }

    void runWithHistogramsAndTorsampTables()
    {
        // The switch is in place before the run is created. Its effect is visible in two places
        // further down: collectHistograms=true in the sample request, and the orq_send_histogram
        // command itself.
        qputenv("ORQ_ENABLE_HISTOGRAMS", "1");
        ScriptedRunOptions options;
        // Four tables of 600 event lines travel in 3 blocks per table, which makes 12 blocks
        // numbered 0 to 11. The torsamp rows of blocksOutOfOrder_data() rely on the same figures.
        options.torsampTables = 4;
        options.torsampEventLines = 600;
        ScriptedProfilerRun run(options, ProcessSet(QStringLiteral("0-15")));
        QVERIFY(run.runToData());

        // The comparison covers order as well as content: each gathering stage starts after the
        // one before it, with the Torsamp tables last. The extra parentheses keep the preprocessor
        // from splitting the braced list at its commas.
        QCOMPARE(run.sentNames(),
                 (QStringList{"init plugin", "orq_play", "orq_send_external_metrics", "orq_send_samples",
                              "orq_metric_errors", "orq_send_histogram", "orq_send_torsamp_tables"}));
        // The play command asks for 2000 samples, twice the default of 1000, whereas the gathering
        // commands below work with the 1000 that were recorded.
        const QString play = run.describeSent(QStringLiteral("orq_play"));
        for (const char *parameter : {"numSamples=2000", "samplerType=SharedSampler", "wrapperType=SharedWrapper",
                                      "staticLinked=no", "startOffset=0", "stopOffset=0", "enableLineMetrics=yes",
                                      "selectedRanks=0-15", "cudaEnabled=no", "rocmEnabled=no",
                                      "enableCudaPcSampling=no", "enableCudaMemcpyAnalysis=no", "enableTorsamp=yes",
                                      "printUnwindErrors=yes"})
            QVERIFY2(play.contains(QLatin1String(parameter)), qPrintable(play));
        QVERIFY(play.startsWith(QLatin1String("orq_play profiler 0-15 ")));
        // 1000 recorded samples in blocks of 10 make 100 blocks; the histogram request uses the
        // same division, so block n of either kind covers the same samples.
        const QString samples = run.describeSent(QStringLiteral("orq_send_samples"));
        for (const char *parameter : {"blockSize=10", "numBlocks=100", "numSamples=1000", "duration=2000",
                                      "collectHistograms=true"})
            QVERIFY2(samples.contains(QLatin1String(parameter)), qPrintable(samples));
        const QString histograms = run.describeSent(QStringLiteral("orq_send_histogram"));
        for (const char *parameter : {"blockSize=10", "numBlocks=100", "numBins=20", "ranges="})
            QVERIFY2(histograms.contains(QLatin1String(parameter)), qPrintable(histograms));
        const QString torsamp = run.describeSent(QStringLiteral("orq_send_torsamp_tables"));
        QVERIFY2(torsamp.contains(QLatin1String("numBlocksPerTable=3; numTables=4")), qPrintable(torsamp));

        QCOMPARE(run.exceptions, QStringList());
        // The first progress figure is the number of processes still running: 8 of the 16, then 0.
        // Reaching 0 is what brings profilingStopped(), which comes before the analysis figures.
        QCOMPARE(run.events.mid(0, 6),
                 (QStringList{"profilingStarted()", "profilingProgressChanged(8)", "profilingProgressChanged(0)",
                              "profilingStopped()", "analysisProgressChanged(0,50)", "profilingComplete()"}));
        QVERIFY(run.events.contains(QStringLiteral("gatherSamplesStarted(2000,1000)")));
        // The tail is addressed from the end, so the test does not depend on how many gathering
        // events come in between. dataReady() has to be the last event, after the Torsamp stage is
        // finished.
        QCOMPARE(run.events.mid(run.events.size() - 4),
                 (QStringList{"gatherSamplesStopped()", "gatherTorsampTablesStarted(600)",
                              "gatherTorsampTablesStopped()", "dataReady()"}));
        QCOMPARE(run.dataReadyCount, 1);

        ProfilerData *profile = run.data.get();
        QVERIFY(profile);
        QCOMPARE(profile->numSampleWindows(), 1000);
        QCOMPARE(profile->numProcesses(), 16);
        // The scripted cycles value is the sample's index plus one, so sample 0 holds 1 and sample
        // 999 holds 1000. A sample stored in the wrong place would show the wrong value.
        QCOMPARE(profile->samples().at(0)->scalarMetric(QStringLiteral("cycles")).max().toInt(), 1);
        QCOMPARE(profile->samples().at(999)->scalarMetric(QStringLiteral("cycles")).max().toInt(), 1000);
        QCOMPARE(profile->torsampTables().tableNames().size(), 4);
        QVERIFY(!profile->metricErrors().isEmpty());
        QCOMPARE(profile->mpiCallMetrics().size(), 1);
        QCOMPARE(profile->profiledRanks(), ProcessSet(QStringLiteral("0-15")).toDisplayString(true));
        // The session no longer owns the profile it handed over.
        run.system.reset();
        QCOMPARE(run.data->numSampleWindows(), 1000);
    }

    void blocksOutOfOrder_data()
    {
        QTest::addColumn<ScriptedRunOptions>("options");
        QTest::addColumn<QStringList>("exceptions");
        ScriptedRunOptions samples;
        // The second block 1 is reported as a duplicate, and block 3 as early because 2 is due.
        // Both are dropped, so the order then resumes at 2 and brings block 3 again: 102 blocks
        // arrive and 100 are accepted.
        samples.sampleBlockOrder = QList<int>{0, 1, 1, 3} + range(2, 99);
        QTest::newRow("sample blocks") << samples
                                       << QStringList{"22001: Received two SampleBlockResponses with blockIndex 1",
                                                      "22001: Unexpected SampleBlockResponses order. Last received "
                                                      "was #1. Expected #2, received #3."};
        ScriptedRunOptions histograms;
        // Block 2 comes while 1 is due and is dropped, leaving 0 as the last block received. That
        // is why the 0 that follows counts as a duplicate, and why the sequence can go on from 1.
        histograms.histogramBlockOrder = QList<int>{0, 2, 0} + range(1, 99);
        QTest::newRow("histogram blocks")
            << histograms
            << QStringList{"22001: Unexpected HistogramBlockResponses order. Last received was #0. Expected #1, "
                           "received #2.",
                           "22001: Received two HistogramBlockResponses with blockIndex 0"};
        ScriptedRunOptions torsamp;
        torsamp.torsampTables = 4;
        torsamp.torsampEventLines = 600;
        // With blocks 0 to 11 expected, the repeated 0 and the early 5 are dropped; 1 to 11 then
        // complete the set, block 5 included.
        torsamp.torsampBlockOrder = QList<int>{0, 0, 5} + range(1, 11);
        QTest::newRow("torsamp blocks")
            << torsamp
            << QStringList{"22001: Received two PositionMetricTableBlockResponse with blockIndex 0",
                           "22001: Unexpected PositionMetricTableBlockResponse order. Last received was #0. "
                           "Expected #1, received #5."};
        // Copied from the row above to keep its 4 tables of 600 lines. The order 0 to 12 is then
        // one block longer than the 12 expected, and nothing in it is repeated or early.
        ScriptedRunOptions surplus = torsamp;
        surplus.torsampBlockOrder = range(0, 12);
        QTest::newRow("a torsamp block too many")
            << surplus
            << QStringList{"22001: Received Torsamp table / PositionMetricTableBlockResponse with id (12) greater "
                           "than the last expected block (11)"};
    }

    void blocksOutOfOrder()
    {
        QFETCH(ScriptedRunOptions, options);
        QFETCH(QStringList, exceptions);
        // Set for every row, though only the histogram row disturbs that stage; without it no
        // histogram blocks would be requested.
        qputenv("ORQ_ENABLE_HISTOGRAMS", "1");
        ScriptedProfilerRun run(options);
        // The tag is a plain char pointer, so one side has to be a QByteArray for the text to be
        // compared instead of the addresses. An ignored message that never appears fails the test,
        // hence the restriction to this row.
        if (QTest::currentDataTag() == QByteArray("a torsamp block too many"))
            // Block 11 completes the stage before the surplus arrives.
            QTest::ignoreMessage(QtWarningMsg,
                                 "Unexpected PositionMetricTableBlockResponse received after gathering deemed complete;");
        QVERIFY(run.runToData());
        // A surplus block reaches the session after dataReady.
        TestSupport::waitUntil([&] { return run.exceptions.size() >= exceptions.size(); }, 5000);
        QCOMPARE(run.exceptions, exceptions);
        // The dropped blocks left the counters as they were: every sample
        // arrived once and in order.
        QCOMPARE(run.data->numSampleWindows(), 1000);
        // Besides the two ends, the indexes sit at block edges: block 1 covers samples 10 to 19,
        // block 2 starts at 20 and block 3 ends at 39. Those are the blocks that the sample row
        // repeats or sends early.
        for (int i : {0, 19, 20, 39, 999})
            QCOMPARE(run.data->samples().at(i)->scalarMetric(QStringLiteral("cycles")).max().toInt(), i + 1);
        QCOMPARE(run.dataReadyCount, 1);
    }

    void torsampStageSkipped_data()
    {
        QTest::addColumn<int>("tables");
        QTest::addColumn<bool>("linesMetric");
        QTest::addColumn<QString>("exception");
        // A run without tables is an ordinary case: the stage is left out and no exception is
        // reported.
        QTest::newRow("no tables") << 0 << true << QString();
        // One above the limit of 1000, so the row fails if the bound moves up by even one.
        QTest::newRow("1001 tables") << 1001 << true
                                     << "22001: Torsamp tables not gathered: 1001 tables reported, at most 1000 "
                                        "supported";
        // The tables are reported but the line count is withheld, so the number of blocks per
        // table cannot be worked out.
        QTest::newRow("no line count") << 2 << false
                                       << "22001: Torsamp tables not gathered: the profile reports 2 tables but no "
                                          "\"num_torsamp_event_lines\"";
    }

    void torsampStageSkipped()
    {
        QFETCH(int, tables);
        QFETCH(bool, linesMetric);
        QFETCH(QString, exception);
        ScriptedRunOptions options;
        options.torsampTables = tables;
        options.torsampEventLines = 600;
        options.torsampLinesMetric = linesMetric;
        ScriptedProfilerRun run(options);
        QVERIFY(run.runToData());
        // An empty text in the row stands for "no exception at all", not for an exception with an
        // empty message.
        QCOMPARE(run.exceptions, exception.isEmpty() ? QStringList() : QStringList{exception});
        // Skipping means that the command is never sent. The run must still end with its data and
        // all 1000 samples, so a Torsamp problem costs only the tables.
        QVERIFY(!run.sentNames().contains(QStringLiteral("orq_send_torsamp_tables")));
        QCOMPARE(run.data->numSampleWindows(), 1000);
        QVERIFY(!run.events.contains(QStringLiteral("gatherTorsampTablesStarted(600)")));
    }

    void fewSamplesTravelInBlocksOfOne()
    {
        ScriptedRunOptions options;
        // With 99 samples each block holds one sample, so the request names 99 blocks.
        options.recordedSamples = 99;
        ScriptedProfilerRun run(options);
        QVERIFY(run.runToData());
        const QString sent = run.describeSent(QStringLiteral("orq_send_samples"));
        QVERIFY2(sent.contains(QLatin1String("blockSize=1;")) && sent.contains(QLatin1String("numBlocks=99;")),
                 qPrintable(sent));
        QCOMPARE(run.data->numSampleWindows(), 99);
        // 250 samples give blocks of 3. 83 full blocks hold 249 samples, so an 84th is needed for
        // the last one: the block count has to round up or samples would be left behind.
        QCOMPARE(ProfilerSystem::sampleBlockSize(250), 3);
        QCOMPARE(ProfilerSystem::numBlocksFor(250, 3), 84);
        QCOMPARE(ProfilerSystem::numBlocksFor(0, 1), 0);
        // A block size of 0 is treated as 1, which gives 600 blocks and avoids a division by zero.
        QCOMPARE(ProfilerSystem::numBlocksFor(600, 0), 600);
    }

    // A profile saved from a run and opened again shows what the run
    // showed: the entry function found in the samples' main frames, and
    // the same merged tree (no second "main" level above the samples').
    void savedRunReopensAsItWasShown()
    {
        ScriptedRunOptions options;
        options.recordedSamples = 20;
        // Only the outer frame is marked special="main", which makes it the entry function and
        // shows as kind 2 in the tree text; solve stays at kind 0.
        options.sampleFrames = QStringLiteral(
            "<node function=\"main\" file=\"/work/wave.c\" line=\"12\" special=\"main\" active_cores=\"2\">"
            "<node function=\"solve\" file=\"/work/wave.c\" line=\"40\" active_cores=\"2\"/></node>");
        ScriptedProfilerRun run(options);
        QVERIFY(run.runToData());
        QCOMPARE(run.exceptions, QStringList());
        // The same main frame occurs in each of the 20 samples, yet it must be listed as an entry
        // function once.
        const QList<Position> entries = run.data->entryFunctions();
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries.first().function, QStringLiteral("main"));
        QCOMPARE(entries.first().line, 12);
        const QString shown = cpuTreeText(*run.data);
        // 20 samples with 2 active cores each add up to 40. The outer brackets belong to the node
        // above and hold nothing but main, so a second child or an extra level between main and
        // solve would break the match.
        QVERIFY2(shown.contains(QLatin1String("(main[2:40](solve[0:40]()))")), qPrintable(shown));

        ProfilerData reopened;
        // The document is read back straight from memory into a fresh ProfilerData, so whatever
        // matches below must have passed through the XML.
        QXmlStreamReader reader(ProfileFileWriter::document(*run.data));
        QString error;
        QVERIFY2(reopened.readXml(reader, &error), qPrintable(error));
        QCOMPARE(reopened.entryFunctions(), entries);
        QCOMPARE(cpuTreeText(reopened), shown);
        QCOMPARE(reopened.hasEntryFunction(), run.data->hasEntryFunction());
    }

    void histogramBlocksThatFitNoSamples()
    {
        // Before the play reply, and addressing samples that never came:
        // both are reported and dropped, nothing is written beyond the list.
        QStringList exceptions;
        auto system = bareSession(4, &exceptions);
        // Block 5 with a block size of 10 starts at sample 5 * 10 = 50, and its two histograms
        // address samples 50 and 51. These are the numbers the second exception names.
        const QString block = ScriptedProfilerRun::reply(
            QStringLiteral("histogram_block.xml"),
            {{QStringLiteral("nodes"), QStringLiteral("0-3")}, {QStringLiteral("size"), QStringLiteral("10")},
             {QStringLiteral("block"), QStringLiteral("5")}, {QStringLiteral("count"), QStringLiteral("2")},
             {QStringLiteral("histograms"), QStringLiteral("<shist ignore_sample=\"false\"/><shist ignore_sample=\"false\"/>")}});
        auto early = parsed(block);
        QVERIFY(early);
        system->responseReceived(early.get());
        // An empty play reply is enough to create the profile, but with no samples in it. That
        // moves the session from the first error case to the second.
        ProfilerPlayResponse play;
        system->processCompletePlayResponse(nullptr, &play);
        QVERIFY(system->data());
        auto beyond = parsed(block);
        system->responseReceived(beyond.get());
        QCOMPARE(exceptions,
                 (QStringList{"22001: HistogramBlockResponse received before ProfilerPlayResponse",
                              "22001: HistogramBlockResponse #5 addresses samples 50 to 51, but 0 were received"}));
    }

    void analysisProgressOfAJobWithoutProcesses()
    {
        QStringList exceptions;
        // With 0 processes there is nothing to divide the progress by. The 70 of the reply must
        // come through unchanged, with 0 processes analysing.
        auto system = bareSession(0, &exceptions);
        QSignalSpy analysis(system.get(), &ProfilerSystem::analysisProgressChanged);
        auto progress = parsed(ScriptedProfilerRun::reply(
            QStringLiteral("progress.xml"), {{QStringLiteral("nodes"), QStringLiteral("0")},
                                             {QStringLiteral("stopped"), QStringLiteral("0")},
                                             {QStringLiteral("analysing"), QStringLiteral("0")},
                                             {QStringLiteral("progress"), QStringLiteral("70")}}));
        QVERIFY(progress);
        system->responseReceived(progress.get());
        QCOMPARE(analysis.size(), 1);
        QCOMPARE(analysis.at(0), (QVariantList{0, 70}));
    }

    void progressOfFourProcesses()
    {
        QStringList exceptions;
        auto system = bareSession(4, &exceptions);
        QSignalSpy running(system.get(), &ProfilerSystem::profilingProgressChanged);
        QSignalSpy stopped(system.get(), &ProfilerSystem::profilingStopped);
        QSignalSpy analysis(system.get(), &ProfilerSystem::analysisProgressChanged);
        // Each count is what has stopped since the previous reply, not a total: 1, 1 and 2 leave
        // 3, 2 and then 0 of the 4 processes running.
        for (const char *count : {"1", "1", "2"}) {
            auto progress = parsed(ScriptedProfilerRun::reply(
                QStringLiteral("progress.xml"), {{QStringLiteral("nodes"), QStringLiteral("0")},
                                                 {QStringLiteral("stopped"), QLatin1String(count)},
                                                 {QStringLiteral("analysing"), QStringLiteral("1")},
                                                 {QStringLiteral("progress"), QStringLiteral("100")}}));
            system->responseReceived(progress.get());
        }
        QCOMPARE(running.size(), 3);
        QCOMPARE((QList<int>{running.at(0).at(0).toInt(), running.at(1).at(0).toInt(), running.at(2).at(0).toInt()}),
                 (QList<int>{3, 2, 0}));
        // profilingStopped() must come once, when the running count reaches 0, and the three
        // replies must produce a single analysis signal between them.
        QCOMPARE(stopped.size(), 1);
        QCOMPARE(analysis.size(), 1);
        QCOMPARE(analysis.at(0), (QVariantList{1, 75}));
    }

    void sampleCountFromTheEnvironment_data()
    {
        QTest::addColumn<QByteArray>("variable");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<int>("samples");
        // An empty variable name means that the test sets nothing, so this row shows the plain
        // default and expects no warning.
        QTest::newRow("unset") << QByteArray() << QByteArray() << 1000;
        QTest::newRow("500") << QByteArray("ORQ_NUM_SAMPLES") << QByteArray("500") << 500;
        QTest::newRow("0") << QByteArray("ORQ_NUM_SAMPLES") << QByteArray("0") << 1000;
        QTest::newRow("-3") << QByteArray("ORQ_NUM_SAMPLES") << QByteArray("-3") << 1000;
        QTest::newRow("no number") << QByteArray("ORQ_NUM_SAMPLES") << QByteArray("many") << 1000;
        // The older variable name goes through the same check, and the warning has to name the
        // variable that was actually set.
        QTest::newRow("legacy no number") << QByteArray("MORVANE_SAMPLER_NUM_SAMPLES") << QByteArray("x") << 1000;
    }

    void sampleCountFromTheEnvironment()
    {
        QFETCH(QByteArray, variable);
        QFETCH(QByteArray, value);
        QFETCH(int, samples);
        if (!variable.isEmpty())
            qputenv(variable.constData(), value);
        // A result of 1000 with a variable set is taken to mean that the value was rejected. A new
        // row with a valid value of 1000 would therefore wait for a warning that never comes.
        if (samples == 1000 && !variable.isEmpty())
            QTest::ignoreMessage(QtWarningMsg,
                                 qPrintable(QStringLiteral("The value of \"%1\" for %2 is invalid. It should be a "
                                                           "positive integer greater than 0. Using the default "
                                                           "setting of 1000 instead.")
                                                .arg(QString::fromLatin1(value), QString::fromLatin1(variable))));
        QStringList exceptions;
        auto system = bareSession(4, &exceptions);
        QCOMPARE(system->numSamples(), samples);
    }

    void continueJobTimeouts_data()
    {
        QTest::addColumn<int>("stopReason");
        QTest::addColumn<QByteArray>("setting");
        QTest::addColumn<QString>("logged");
        // For stop reason 0 a setting of 5000 is raised to 30000, the least that is accepted.
        QTest::newRow("unset, below the floor") << 0 << QByteArray("ORQ_CONTINUE_JOB_UNSET_TIMEOUT_MS=5000")
                                                << "Stop Reason 0, timeout = 30000";
        QTest::newRow("exit, above the floor") << 1 << QByteArray("ORQ_CONTINUE_JOB_EXIT_TIMEOUT_MS=20000")
                                               << "Stop Reason 1, timeout = 20000";
        // Any setting is left out here, because a stop reason of 2 has to give a timeout of 0.
        QTest::newRow("other reason") << 2 << QByteArray() << "Stop Reason 2, timeout = 0";
    }

    void continueJobTimeouts()
    {
        QFETCH(int, stopReason);
        QFETCH(QByteArray, setting);
        QFETCH(QString, logged);
        // The row holds name and value in one text: everything before the first '=' is the
        // variable, everything after it the value.
        if (!setting.isEmpty())
            qputenv(setting.left(setting.indexOf('=')).constData(), setting.mid(setting.indexOf('=') + 1));
        ScriptedRunOptions options;
        options.stopReason = stopReason;
        ScriptedProfilerRun run(options);
        QVERIFY(run.runToData());
        QStringList lines;
        // The timeouts are not visible in the session's interface, so the test searches the texts
        // logged on the far side, joined into one so that a failure can print them all.
        for (const auto &entry : run.session.far->log)
            lines << entry.second;
        const QString text = lines.join(QLatin1Char('\n'));
        QVERIFY2(text.contains(logged), qPrintable(text));
        // A timeout of 0 must stop the timer, not start one that would run out at once.
        QVERIFY(text.contains(stopReason == 2 ? QLatin1String("Stopping timeout") : QLatin1String("Starting timeout")));
    }

    void playReplyMetricsAndProgramOutput()
    {
        // A recorded count without a run time counts as no samples at all;
        // a provider without a summary leaves the profile an empty one.
        for (bool none : {false, true}) {
            QStringList exceptions;
            auto system = bareSession(4, &exceptions);
            SummaryProvider provider;
            provider.none = none;
            provider.summary.addText(QStringLiteral("hello\n"), 1);
            // The provider is attached before the play reply is processed, because the profile
            // made from that reply already has to hold the summary.
            system->setIOSummaryProvider(&provider, "provideIOSummary");
            auto play = parsed(ScriptedProfilerRun::reply(
                QStringLiteral("play.xml"),
                {{QStringLiteral("uid"), QStringLiteral("3")}, {QStringLiteral("nodes"), QStringLiteral("0-3")},
                 {QStringLiteral("stop_reason"), QStringLiteral("1")}, {QStringLiteral("interrupted"), QStringLiteral("yes")},
                 {QStringLiteral("metrics"), ScriptedProfilerRun::metricElement(QStringLiteral("num_samples"), 40, 4)}}));
            QVERIFY(play);
            system->processCompletePlayResponse(nullptr, play.get());
            QVERIFY(system->data());
            QCOMPARE(system->numSamplesRecorded(), 0);
            // The configured count falls to 0 as well, instead of staying at the default of 1000,
            // so that nothing is asked for later.
            QCOMPARE(system->numSamples(), 0);
            QVERIFY(!system->hasDuration());
            QVERIFY(system->stopped());
            // The text was added with its line end, but firstLines() gives the line without it.
            QCOMPARE(system->data()->ioSummary().firstLines(), none ? QStringList() : QStringList{"hello"});
        }
    }

    void backendSelfProfileTable()
    {
        QStringList exceptions;
        auto system = bareSession(4, &exceptions);
        ProfilerPlayResponse play;
        system->processCompletePlayResponse(nullptr, &play);
        const QString text = ScriptedProfilerRun::reply(
            QStringLiteral("self_profile.xml"), {{QStringLiteral("uid"), QStringLiteral("5")}, {QStringLiteral("nodes"), QStringLiteral("0-3")}});
        // "off" is a set, non-empty value, yet it must not switch the table on.
        qputenv("ORQ_TIME_ORQ_BACKEND", "off");
        {
            // The braces end this recorder before the next one is created, since the two would
            // share the static list pointer.
            DebugRecorder recorder;
            auto reply = parsed(text);
            system->responseReceived(reply.get());
            QCOMPARE(recorder.lines(), QStringList());
        }
        qputenv("ORQ_TIME_ORQ_BACKEND", "1");
        DebugRecorder recorder;
        auto reply = parsed(text);
        system->responseReceived(reply.get());
        const QStringList lines = recorder.lines();
        // Title, column heading, rule and one row for each of the two phases.
        QCOMPARE(lines.size(), 5);
        QCOMPARE(lines.at(0), QStringLiteral(" ==== Backend self-profile data (initial memory +/- delta ) ===="));
        QVERIFY2(lines.at(1).startsWith(QLatin1String("   dur (ms)  |    zozaz mem   +/- (MiB)  |    debug mem")),
                 qPrintable(lines.at(1)));
        QVERIFY(lines.at(1).endsWith(QLatin1String(" |  Phase")));
        QCOMPARE(lines.at(2), QStringLiteral(" ") + QString(139, QLatin1Char('-')));
        // Phases in name order; a zero delta is a blank cell of nine spaces,
        // 2048 KiB is 2.00 MiB.
        QVERIFY2(lines.at(3).endsWith(QLatin1String("\"gather\"")), qPrintable(lines.at(3)));
        // The setup row reads 12 ms, then 2.00 MiB with a blank delta, then 4.00 MiB with a delta
        // of 0.50, which is 512 KiB.
        QVERIFY2(lines.at(4).startsWith(QLatin1String("         12  |         2.00              |         4.00        0.50  |")),
                 qPrintable(lines.at(4)));
        QVERIFY(lines.at(4).endsWith(QLatin1String("\"setup\"")));
        QCOMPARE(exceptions, QStringList());
    }

    void sessionGoneBeforeItsReplies()
    {
        // The workflow may drop a run while the job still answers: the late
        // replies of the profiler reach nobody.
        ScriptedRunOptions options;
        ScriptedProfilerRun run(options);
        run.system->start();
        // The session is destroyed right after its start, while the job on the far side goes on.
        // The run object keeps its own list of events, so it can still be checked afterwards.
        run.system.reset();
        // All 16 processes report as stopped, which would make a living session signal that 0 are
        // still running. That makes the missing event below a meaningful check.
        run.session.far->playText(ScriptedProfilerRun::reply(
            QStringLiteral("progress.xml"), {{QStringLiteral("nodes"), QStringLiteral("0-15")},
                                             {QStringLiteral("stopped"), QStringLiteral("16")},
                                             {QStringLiteral("analysing"), QStringLiteral("0")},
                                             {QStringLiteral("progress"), QStringLiteral("0")}}));
        ModelSession::settle();
        QCOMPARE(run.events.count(QStringLiteral("profilingProgressChanged(0)")), 0);
    }

    void tooManyFootprints()
    {
        // 50 labels are the most accepted without a complaint; 51 is the first count to be
        // reported, and the exception's message is the count itself.
        for (int labels : {50, 51}) {
            QStringList exceptions;
            auto system = bareSession(4, &exceptions);
            ProfilerPlayResponse play;
            QStringList names;
            // The index makes each name different, so the labels cannot collapse into fewer than
            // intended.
            for (int i = 0; i < labels; ++i)
                names << QStringLiteral("function%1").arg(i);
            insertFootprint(play.footprints(), names);
            system->processCompletePlayResponse(nullptr, &play);
            QCOMPARE(exceptions, labels > 50 ? QStringList{QStringLiteral("22004: 51")} : QStringList());
        }
    }

    void finishTimeOut()
    {
        QStringList exceptions;
        auto system = bareSession(4, &exceptions);
        QSignalSpy aborted(system.get(), &ProfilerSystem::finishAborted);
        // Set after the session was created, so the 1 ms in the expected warning also shows that
        // the variable is not read in the constructor. The short time lets the wait below end
        // quickly.
        qputenv("ORQ_MPI_FINALIZE_TIMEOUT_MS", "1");
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(
                                               "timed out after 1 ms waiting for MPI_Finalize; please inform support")));
        system->finish();
        QVERIFY(TestSupport::waitForSignals(aborted, 1, 5000));
    }

    void unrecognisedReplyOnlyLogged()
    {
        QStringList exceptions;
        auto system = bareSession(4, &exceptions);
        auto other = parsed(QStringLiteral("<response rns=\"orq\" name=\"orq_sampler_init\" nodes=\"0\" wrappedMpi=\"no\"/>"));
        QVERIFY(other);
        QSignalSpy warning(system.get(), &ProfilerSystem::noMpiWrapperWarning);
        system->responseReceived(other.get());
        system->responseReceived(other.get());
        // The warning is given once, and only when MPI is used (not here).
        QCOMPARE(warning.size(), 0);
        ProfilerPlayResponse play;
        // Replies are told apart by their name, not by their C++ type: this object is a play
        // response, but under an unknown name it must be logged and otherwise ignored.
        play.setName(QStringLiteral("orq_something_else"));
        QTest::ignoreMessage(QtWarningMsg,
                             "ProfilerSystem::responseReceived: Unrecognised response, ignoring \"orq_something_else\"");
        system->responseReceived(&play);
        QCOMPARE(exceptions, QStringList());
    }
};

// The .moc file included after this holds the meta-object code of the Q_OBJECT classes defined in
// this source, so it has to follow their definitions.
CORVETH_TEST_MAIN(TestProfilerSystem)
#include "tst_profilersystem.moc"
