// The profiler's recorded replies of several process sets through a
// debugging session's system model: the scripted launch side answers a
// command with one recorded part per set, each part arrives through the
// model's reply road and the registered plug-in as its class, and the
// action merges the parts once into the first (as the workflow's
// accumulators do); the merged reply written back reads again equal.
// Sample counts and sample histograms merge their bins; a part of another
// sample block is refused.

#include "modelsession.h"

#include "debugger/model/action.h"
#include "profiler/replies/histogramblockresponse.h"
#include "profiler/replies/orqresponsefactoryplugin.h"
#include "profiler/replies/profilerprogressresponse.h"
#include "profiler/replies/profilersamplerinitresponse.h"
#include "profiler/replies/profilerplayresponse.h"
#include "profiler/replies/sampleblockresponse.h"
#include "profiler/replies/sendmetricerrorsresponse.h"
#include "profiler/replies/sendmetricscollectedattheendresponse.h"
#include "profiler/replies/sendsamplesresponse.h"
#include "protocol/commands/command.h"
#include "replyreading.h"
#include "testmain.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// What the action saw; the action itself is the model's to delete.
struct Seen
{
    QStringList classes;
    QExplicitlySharedDataPointer<Response> merged;
};

// Keeps the first part as the accumulator the later parts merge into, and
// notes the class of every part.
class AccumulatingAction : public Action
{
public:
    explicit AccumulatingAction(Seen *seen) : m_seen(seen) {}
    void handleResponse(Command *, Response *response) override
    {
        m_seen->classes << QString::fromLatin1(typeid(*response).name());
        if (!mergedResponse())
            setMergedResponse(response);
    }

private:
    Seen *m_seen;
};

// Sends the command to the ranks, answered with the recorded parts, and
// waits until the action hands on the merged result: the accumulator, when
// every part arrived as the class named `expected`.
QExplicitlySharedDataPointer<Response> mergedAs(ModelSession &session, const QString &name, const QString &ranks,
                                                const QStringList &parts, const QString &expected)
{
    session.far->answerParts(name, parts);
    Seen seen;
    auto *action = new AccumulatingAction(&seen);
    QObject::connect(action, &Action::completeMergedResponse,
                     [&seen](Command *, Response *result) { seen.merged = QExplicitlySharedDataPointer<Response>(result); });
    Command command(name, QStringLiteral("orq"), action);
    command.setResponseRequired(true);
    command.setProcesses(ProcessSet(ranks));
    session.system->sendCommand(command);
    if (!QTest::qWaitFor([&seen] { return bool(seen.merged); }, 5000))
        return {};
    if (seen.classes.size() != parts.size() || seen.classes.count(expected) != parts.size()) {
        qWarning("arrived as %s", qPrintable(seen.classes.join(QLatin1Char(' '))));
        return {};
    }
    return seen.merged;
}

// The same, the accumulator as R.
template <typename R>
QExplicitlySharedDataPointer<R> merged(ModelSession &session, const QString &name, const QString &ranks,
                                       const QStringList &parts)
{
    const auto result = mergedAs(session, name, ranks, parts, QString::fromLatin1(typeid(R).name()));
    return QExplicitlySharedDataPointer<R>(dynamic_cast<R *>(result.data()));
}

// The bin counts of a metric histogram, lowest bin first.
QList<int> binCounts(const MetricHistogram &histogram)
{
    QList<int> counts;
    for (const MetricHistogramBin &bin : histogram.bins())
        counts << bin.count;
    return counts;
}

QStringList parts(const char *prefix, const QStringList &sets)
{
    QStringList paths;
    for (const QString &set : sets)
        paths << QStringLiteral("profiler-replies/%1%2.xml").arg(QLatin1String(prefix), set);
    return paths;
}

QStringList threeSets()
{
    return {QStringLiteral("0-3"), QStringLiteral("4-7"), QStringLiteral("8-11")};
}

} // namespace

class TestOrqSessionRoad : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        installScriptedLaunchSide();
        registerResponseFactoryPlugin(responseFactoryPlugins(), new OrqResponseFactoryPlugin);
    }

    // Every reply of the profiler, three parts each: each part arrives as
    // the class the plug-in makes for its name, they merge once into the
    // first, and the merged reply written back reads again equal.
    void everyReplyMergesOnceOverThreeSets_data()
    {
        QTest::addColumn<QString>("element");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("ranks");
        QTest::addColumn<QStringList>("parts");
        const QString twelve = QStringLiteral("0-11");
        const struct
        {
            const char *element;
            const char *command;
            const char *prefix;
        } rows[] = {
            {"orq_play_response", "orq_play", "play_ranks"},
            {"orq_progress_response", "orq_play", "progress_ranks"},
            {"orq_send_samples_response", "orq_send_samples", "send_samples_ranks"},
            {"orq_send_histograms_response", "orq_send_histogram", "send_histograms_ranks"},
            {"orq_metric_errors_response", "orq_get_metric_errors", "metric_errors_ranks"},
            {"orq_sampler_init", "orq_sampler_init", "sampler_init_ranks"},
            {"orq_sample_block_response", "orq_send_sample_block", "sample_block_ranks"},
            {"orq_histogram_block_response", "orq_send_histogram_block", "histogram_block_ranks"},
            {"orq_send_position_metric_block_response", "orq_send_position_metric_block", "position_block_ranks"},
            {"orq_send_torsamp_tables_response", "orq_send_torsamp_tables", "torsamp_tables_ranks"},
        };
        for (const auto &row : rows)
            QTest::newRow(row.element) << row.element << row.command << twelve << parts(row.prefix, threeSets());
        QTest::newRow("orq_send_external_metrics_response")
            << "orq_send_external_metrics_response" << "orq_send_external_metrics" << "0-2"
            << parts("external_metrics_rank", {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")});
    }

    void everyReplyMergesOnceOverThreeSets()
    {
        QFETCH(QString, element);
        QFETCH(QString, command);
        QFETCH(QString, ranks);
        QFETCH(QStringList, parts);
        QCOMPARE(parts.size(), 3);
        const std::unique_ptr<Response> probe(OrqResponseFactoryPlugin().createResponse(element));
        QVERIFY(probe);
        if (element == QLatin1String("orq_send_external_metrics_response"))
            QTest::ignoreMessage(QtWarningMsg, "Skipping unexpected non-sampled metric bundle: future_metrics");

        ModelSession session(12);
        const auto &probed = *probe;
        const auto reply = mergedAs(session, command, ranks, parts, QString::fromLatin1(typeid(probed).name()));
        QVERIFY(reply);
        QCOMPARE(reply->name(), element);
        QCOMPARE(reply->processes().toString(), ranks);

        const QString written = reply->toString();
        const auto again = ReplyReading::fromText<Response>(written);
        QVERIFY(again);
        const auto &readAgain = *again;
        QCOMPARE(typeid(readAgain).name(), typeid(probed).name());
        QCOMPARE(again->toString(), written);
    }

    void sampleCountsAndHistogramsMergeOverThreeSets()
    {
        // Twelve ranks took between 100 and 130 samples: five in the lowest
        // third of the range, two in the middle one, five in the highest.
        ModelSession session(12);
        const auto counts = merged<SendSamplesResponse>(session, QStringLiteral("orq_send_samples"), QStringLiteral("0-11"),
                                                   parts("send_samples_ranks", threeSets()));
        QVERIFY(counts);
        const ScalarMetric samples = counts->numSamples();
        QCOMPARE(samples.count(), quint64(12));
        QCOMPARE(samples.sum(), MetricValue(qint64(1365)));
        QCOMPARE(samples.min(), MetricValue(qint64(100)));
        QCOMPARE(samples.minRank(), 0);
        QCOMPARE(samples.max(), MetricValue(qint64(130)));
        QCOMPARE(binCounts(samples.histogram()), (QList<int>{5, 2, 5}));

        // The histograms of one block's two samples, over the same ranks.
        const auto block = merged<HistogramBlockResponse>(session, QStringLiteral("orq_send_histogram_block"),
                                                     QStringLiteral("0-11"), parts("histogram_block_ranks", threeSets()));
        QVERIFY(block);
        QCOMPARE(block->blockNumber(), 2);
        QCOMPARE(block->histograms().size(), 2);
        const SampleHistogram first = block->histograms().at(0);
        const SampleHistogram second = block->histograms().at(1);
        QCOMPARE(first.metricNames(), QStringList{"cycles"});
        QCOMPARE(binCounts(first.histogram(QStringLiteral("cycles"))), (QList<int>{4, 4, 4}));
        QCOMPARE(binCounts(second.histogram(QStringLiteral("cycles"))), (QList<int>{4, 4, 4}));
        QCOMPARE(binCounts(second.histogram(QStringLiteral("time"))), (QList<int>{4, 3, 5}));

        // Progress figures add up; the memory figure is the highest; MPI
        // counts as wrapped only where every part wrapped it.
        const auto progress = merged<ProfilerProgressResponse>(session, QStringLiteral("orq_play"), QStringLiteral("0-11"),
                                                          parts("progress_ranks", threeSets()));
        QVERIFY(progress);
        QCOMPARE(QList<qint64>({progress->loading(), progress->stopped(), progress->analysing(), progress->finished(),
                                progress->progress(), progress->sysMemUsage()}),
                 (QList<qint64>{1, 1, 3, 4, 165, 55}));
        const auto init = merged<ProfilerSamplerInitResponse>(session, QStringLiteral("orq_sampler_init"),
                                                         QStringLiteral("0-11"), parts("sampler_init_ranks", threeSets()));
        QVERIFY(init);
        QVERIFY(!init->wrappedMpi());
    }

    void playStatisticsMergeOverThreeSets()
    {
        ModelSession session(12);
        const auto play = merged<ProfilerPlayResponse>(session, QStringLiteral("orq_play"), QStringLiteral("0-11"),
                                                  parts("play_ranks", threeSets()));
        QVERIFY(play);
        QCOMPARE(play->processes().toString(), QStringLiteral("0-11"));
        const ScalarMetric samples = play->metric(QStringLiteral("num_samples"));
        QCOMPARE(samples.count(), quint64(12));
        QCOMPARE(samples.sum(), MetricValue(qint64(1320)));
        QCOMPARE(samples.maxRank(), 6);
        QCOMPARE(play->stopReason(), 2);
        QCOMPARE(play->libraries().value(QStringLiteral("libm.so.6")), ProfilerPlayResponse::multipleLocations());
    }

    void sampleCountsMergeAndAnotherBlockIsRefused()
    {
        // The fourth part, for ranks 12-15, belongs to block 3.
        ModelSession session(16);
        QStringList blocks = parts("sample_block_ranks", threeSets());
        blocks << QStringLiteral("profiler-replies/sample_block_wrong_number.xml");
        const auto block = merged<SampleBlockResponse>(session, QStringLiteral("orq_send_sample_block"),
                                                  QStringLiteral("0-15"), blocks);
        QVERIFY(block);
        QCOMPARE(block->blockNumber(), 2);
        QCOMPARE(block->processes().toString(), QStringLiteral("0-11"));
        const QList<Sample *> samples = block->samples();
        QCOMPARE(samples.size(), 2);
        QCOMPARE(samples.at(0)->scalarMetric("cycles").count(), 3u);
        QCOMPARE(samples.at(0)->scalarMetric("cycles").sum().toString(), QStringLiteral("60"));
        QCOMPARE(samples.at(1)->scalarMetric("cycles").sum().toString(), QStringLiteral("6"));
    }

    void mpiCallsZeroFillOverThreeRanks()
    {
        // Ranks 0 and 2 call MPI_Send, rank 1 MPI_Recv.
        ModelSession session(3);
        QTest::ignoreMessage(QtWarningMsg, "Skipping unexpected non-sampled metric bundle: future_metrics");
        const auto metrics = merged<SendMetricsCollectedAtTheEndResponse>(
            session, QStringLiteral("orq_send_external_metrics"), QStringLiteral("0-2"),
            parts("external_metrics_rank", {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")}));
        QVERIFY(metrics);
        const MpiCallMetricBundle calls = metrics->mpiCallMetrics();
        QCOMPARE(calls.numMerged(), quint64(3));
        QCOMPARE(calls.lowestRank(), 0);
        const ScalarMetric send = calls.value(QStringLiteral("MPI_Send")).numCalls();
        const ScalarMetric recv = calls.value(QStringLiteral("MPI_Recv")).numCalls();
        QCOMPARE(send.count(), quint64(3));
        QCOMPARE(send.sum(), MetricValue(qint64(24)));
        QCOMPARE(send.min(), MetricValue(qint64(0)));
        QCOMPARE(recv.count(), quint64(3));
        QCOMPARE(recv.min(), MetricValue(qint64(0)));
    }

    void metricErrorRanksUniteOverThreeSets()
    {
        ModelSession session(12);
        const auto errors = merged<SendMetricErrorsResponse>(session, QStringLiteral("orq_get_metric_errors"),
                                                        QStringLiteral("0-11"), parts("metric_errors_ranks", threeSets()));
        QVERIFY(errors);
        QStringList ranks;
        for (const auto &byType : errors->errors())
            for (const auto &byId : byType)
                for (const MetricError &error : byId)
                    ranks << QStringLiteral("%1/%2:%3").arg(error.metricId()).arg(error.errorId()).arg(error.rankList().toString());
        // An error of one id read twice in a part keeps the later one.
        QCOMPARE(ranks, (QStringList{QStringLiteral("cpu.cycles/2:0-11"), QStringLiteral("cpu.cycles/10:0-3"),
                                     QStringLiteral("gpu.util/5:5"), QStringLiteral("io.bytes/1:2,9")}));
    }
};

CORVETH_TEST_GUILESS_MAIN(TestOrqSessionRoad)
#include "tst_orqsessionroad.moc"
