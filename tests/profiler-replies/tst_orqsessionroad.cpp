// The profiler's recorded replies of several process sets through a
// debugging session's system model: the scripted launch side answers a
// command with one recorded part per set, each part arrives through the
// model's reply road and the registered plug-in as its class, and the
// action merges the parts once into the first (as the workflow's
// accumulators do). A part of another sample block is refused.

#include "modelsession.h"

#include "debugger/model/action.h"
#include "profiler/replies/orqresponsefactoryplugin.h"
#include "profiler/replies/profilerplayresponse.h"
#include "profiler/replies/sampleblockresponse.h"
#include "profiler/replies/sendmetricerrorsresponse.h"
#include "profiler/replies/sendmetricscollectedattheendresponse.h"
#include "protocol/commands/command.h"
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
// waits until the action hands on the merged result: the accumulator as R,
// when every part arrived as R.
template <typename R>
QExplicitlySharedDataPointer<R> merged(ModelSession &session, const QString &name, const QString &ranks,
                                       const QStringList &parts)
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
    const QString expected = QString::fromLatin1(typeid(R).name());
    if (seen.classes.size() != parts.size() || seen.classes.count(expected) != parts.size()) {
        qWarning("arrived as %s", qPrintable(seen.classes.join(QLatin1Char(' '))));
        return {};
    }
    return QExplicitlySharedDataPointer<R>(dynamic_cast<R *>(seen.merged.data()));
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
