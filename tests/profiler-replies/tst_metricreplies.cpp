/*
 * Checks how profiler replies are read from XML, merged across groups of ranks and written back.
 * Most texts, taken from fixtures or built by a small helper, go through the factory plug-in to
 * become a typed reply; that reply is then merged into another and written and read once more to
 * compare the texts. Damaged input is given to a reply object directly instead, so that its state
 * after the failure can be examined. Expected warnings are registered before the call that emits
 * them, since Qt Test matches them as they arrive.
 */
#include "profiler/data/gpuprofilerstallreason.h"
#include "profiler/replies/orqresponsefactoryplugin.h"
#include "profiler/replies/profilerplayresponse.h"
#include "profiler/replies/profilerprogressresponse.h"
#include "profiler/replies/profilersamplerinitresponse.h"
#include "profiler/replies/sendhistogramsresponse.h"
#include "profiler/replies/sendmetricerrorsresponse.h"
#include "profiler/replies/sendmetricscollectedattheendresponse.h"
#include "profiler/replies/sendsamplesresponse.h"
#include "profiler/replies/sendtorsamptablesresponse.h"
#include "protocol/replies/exception.h"
#include "testmain.h"
#include "testsupport.h"

#include <QTest>
#include <QXmlStreamReader>

#include <memory>

namespace {

// A reply of class R made by the profiler's factory plug-in from R's name
// and read from its whole text; null when it is not made as R or did not
// read.
template <typename R>
std::unique_ptr<R> parsed(const QString &text)
{
    OrqResponseFactoryPlugin plugin;
    // A default-constructed R serves only to supply the name, so R needs a default constructor and
    // the plug-in must know that name.
    std::unique_ptr<Response> made(plugin.createResponse(R().name()));
    // When the cast succeeds, both pointers hold the same object until the release below, so no
    // return may come between the two. When it fails, made still owns the object and frees it.
    std::unique_ptr<R> reply(dynamic_cast<R *>(made.get()));
    if (!reply) {
        qWarning("the plug-in does not make %s as its class", qPrintable(R().name()));
        return nullptr;
    }
    made.release();
    // A reply that parses but reports itself empty also counts as not read, so callers get null
    // for both.
    if (!reply->parse(text) || reply->isEmpty())
        return nullptr;
    return reply;
}

// Written back, the reply reads again into the same text.
template <typename R>
bool roundTrips(const R &reply)
{
    // The comparison is with the reply's own first output, not with the text it came from. Skipped
    // elements and defaults filled in on reading therefore do no harm, but a field that toString
    // leaves out is not covered.
    const QString text = reply.toString();
    const auto again = parsed<R>(text);
    if (!again) {
        qWarning("did not read back: %s", qPrintable(text));
        return false;
    }
    if (again->toString() != text) {
        qWarning("read back as %s\ninstead of %s", qPrintable(again->toString()), qPrintable(text));
        return false;
    }
    return true;
}

QString reply(const QString &name, const QString &attributes, const QString &body = QString())
{
    // One arg call with three strings fills the markers in a single pass, so a percent sign with a
    // digit inside the body is not expanded again. The outer element is closed here whatever the
    // body holds; tests for cut-off text must shorten the result or build their own.
    return QStringLiteral("<response rns=\"orq\" name=\"%1\" %2>%3</response>").arg(name, attributes, body);
}

// "metric:type:id:message:ranks" per stored error, in map order.
QStringList errorLines(const MetricErrorMap &errors)
{
    QStringList lines;
    // The nesting is metric id, then error type, then error id, and this gives the order of the
    // expected lists below.
    for (const auto &byType : errors) {
        for (const auto &byId : byType) {
            for (const MetricError &error : byId) {
                // The message and rank list are filled in together and last, so a percent sign in
                // a message is not taken for a marker.
                lines.append(QStringLiteral("%1:%2:%3:%4:%5")
                                 .arg(error.metricId())
                                 .arg(int(error.errorType()))
                                 .arg(error.errorId())
                                 .arg(error.message(), error.rankList().toString()));
            }
        }
    }
    return lines;
}

} // namespace

// A slot whose name ends in _data supplies the rows for the test of the same name, which then runs
// once per row.
class MetricRepliesTest : public QObject
{
    Q_OBJECT

private slots:
    void metricsAtTheEndMergeOverParts();
    void metricsAtTheEndEmptyAndDamaged();
    void metricErrorsUniteRanksOverParts();
    void damagedMetricErrorsAreRefused();
    void progressMerges();
    void progressReadsAndWrites();
    void samplerInitNeedsEveryProcess_data();
    void samplerInitNeedsEveryProcess();
    void sendSamplesSkipsUnknownChildren();
    void emptyRepliesReadAnythingAndWriteNothing();
    void stallReasonTexts();
    void playPartsMerge();
    void playReadsAndWrites();
    void ignoredPlayPartChangesNothing();
    void damagedPlayRepliesAreRefused_data();
    void damagedPlayRepliesAreRefused();
};

void MetricRepliesTest::metricsAtTheEndMergeOverParts()
{
    // Rank 0 calls MPI_Send and also sends a bundle of an unknown kind and
    // an unknown child; rank 1 calls MPI_Recv.
    QTest::ignoreMessage(QtWarningMsg, "Skipping unexpected non-sampled metric bundle: future_metrics");
    const auto first = parsed<SendMetricsCollectedAtTheEndResponse>(
        TestSupport::fixtureText(QStringLiteral("profiler-replies/external_metrics_rank0.xml")));
    const auto second = parsed<SendMetricsCollectedAtTheEndResponse>(
        TestSupport::fixtureText(QStringLiteral("profiler-replies/external_metrics_rank1.xml")));
    // Both parts must have been read before either is dereferenced; parsed returns null on
    // failure.
    QVERIFY(first && second);
    QVERIFY(first->mergeAllRequired());
    QCOMPARE(first->selfProfileDatapoints().numMerged(), quint64(1));
    // The unknown bundle was dropped on reading, so it is absent from the first output as well and
    // the texts can still match.
    QVERIFY(roundTrips(*first));

    // The left reply is the accumulator and is changed in place, while the other part is only
    // passed as a source.
    QVERIFY(first->merge(nullptr, second.get()));
    const MpiCallMetricBundle calls = first->mpiCallMetrics();
    QCOMPARE(calls.numMerged(), quint64(2));
    QCOMPARE(calls.lowestRank(), 0);
    for (const QString &name : {QStringLiteral("MPI_Send"), QStringLiteral("MPI_Recv")}) {
        const ScalarMetric numCalls = calls.value(name).numCalls();
        // Each function was called on one rank only, yet two ranks are counted and the minimum is
        // 0. A rank that did not make the call thus contributes a zero rather than being left out.
        QCOMPARE(numCalls.count(), quint64(2));
        QCOMPARE(numCalls.min(), MetricValue(qint64(0)));
    }
    const SelfProfileDatapointBundle points = first->selfProfileDatapoints();
    QCOMPARE(points.numMerged(), quint64(2));
    QCOMPARE(points.value(QStringLiteral("gather")).duration().sum(), MetricValue(4.0));
    QCOMPARE(first->processes().toString(), QStringLiteral("0-1"));
    QVERIFY(roundTrips(*first));
}

void MetricRepliesTest::metricsAtTheEndEmptyAndDamaged()
{
    const QString name = QStringLiteral("orq_send_external_metrics_response");
    // A reply without bundles is valid. Writing it still produces both bundles, with zero counts
    // and -1 as the lowest rank because no rank has contributed.
    const auto empty = parsed<SendMetricsCollectedAtTheEndResponse>(reply(name, QString()));
    QVERIFY(empty);
    QVERIFY(empty->toString().contains(
        QLatin1String("<metric_bundle bundle_name=\"mpi_call_metrics\" num_merged=\"0\" lowest_rank=\"-1\" num_entries=\"0\"/>")));
    QVERIFY(empty->toString().contains(QLatin1String("bundle_name=\"self_profile_points\"")));
    QVERIFY(roundTrips(*empty));

    const QString open = QStringLiteral("<metric_bundle bundle_name=\"mpi_call_metrics\" num_merged=\"1\" "
                                        "lowest_rank=\"0\" num_entries=\"%1\">");
    // The bodies are, in turn, an entry of the wrong type, a declared count without the entries, a
    // point that lacks its data, and an unknown bundle with mismatched tags. The count 4000000000
    // fits an unsigned 32-bit number but not a signed one, whose largest value is 2147483647.
    for (const QString &body :
         {open.arg(1) + QStringLiteral("<metric_bundle_entry type=\"other\"/></metric_bundle>"),
          open.arg(4000000000u) + QStringLiteral("</metric_bundle>"),
          QStringLiteral("<metric_bundle bundle_name=\"self_profile_points\" num_merged=\"1\" lowest_rank=\"0\" "
                         "num_entries=\"1\"><metric_bundle_entry type=\"self_profile_point\" name=\"p\"/>"
                         "</metric_bundle>"),
          QStringLiteral("<metric_bundle bundle_name=\"x\"><a></metric_bundle>")}) {
        SendMetricsCollectedAtTheEndResponse refused;
        // The warning is expected for this body alone, because Qt Test fails a test when a
        // registered message does not arrive.
        if (body.contains(QLatin1String("\"x\"")))
            QTest::ignoreMessage(QtWarningMsg, "Skipping unexpected non-sampled metric bundle: x");
        refused.parse(reply(name, QString(), body));
        QVERIFY2(refused.isEmpty(), qPrintable(body));
    }
}

void MetricRepliesTest::metricErrorsUniteRanksOverParts()
{
    const auto low = parsed<SendMetricErrorsResponse>(TestSupport::fixtureText(QStringLiteral("profiler-replies/metric_errors_ranks0-3.xml")));
    const auto high = parsed<SendMetricErrorsResponse>(TestSupport::fixtureText(QStringLiteral("profiler-replies/metric_errors_ranks4-7.xml")));
    QVERIFY(low && high);
    // Asked of each part before merging; the play, sample and table replies also answer yes, while
    // a progress reply answers no.
    QVERIFY(low->mergeAllRequired());
    // The later of two errors under the same keys wins; ids sort
    // numerically.
    QCOMPARE(errorLines(low->errors()),
             (QStringList{QStringLiteral("cpu.cycles:3:2:counter unavailable:0-3"),
                          QStringLiteral("cpu.cycles:3:10:counter multiplexed:0-3"),
                          QStringLiteral("io.bytes:1:1:no permission:2")}));
    QVERIFY(roundTrips(*low));

    QVERIFY(low->merge(nullptr, high.get()));
    // Error 2 was reported by both halves, so its ranks 0-3 grow to 0-7. Error 10 keeps 0-3, and
    // the gpu.util error, absent from the first list, is taken over with its single rank 5.
    QCOMPARE(errorLines(low->errors()),
             (QStringList{QStringLiteral("cpu.cycles:3:2:counter unavailable:0-7"),
                          QStringLiteral("cpu.cycles:3:10:counter multiplexed:0-3"),
                          QStringLiteral("gpu.util:2:5:no device:5"), QStringLiteral("io.bytes:1:1:no permission:2")}));
    QCOMPARE(low->processes().toString(), QStringLiteral("0-7"));
    QVERIFY(roundTrips(*low));
    const QString written = low->toString();
    // The written order is numeric as well; sorted as text, "10" would precede "2".
    QVERIFY(written.indexOf(QLatin1String("error_id=\"2\"")) < written.indexOf(QLatin1String("error_id=\"10\"")));

    // A reply of another class does not merge.
    SendSamplesResponse other;
    // A reply of the wrong class is reported in the same way as a null one, and merge returns
    // false.
    QTest::ignoreMessage(QtWarningMsg, "Tried to merge NULL response");
    QVERIFY(!low->merge(nullptr, &other));
}

void MetricRepliesTest::damagedMetricErrorsAreRefused()
{
    const QString name = QStringLiteral("orq_metric_errors_response");
    // This valid entry stands before the damaged one in both texts, so an empty result shows that
    // entries already read are discarded too.
    const QString good = QStringLiteral("<metric_error metric_id=\"m\" error_id=\"1\" error_type=\"metric_error\" "
                                        "message=\"x\" rank_list=\"0\"/>");
    for (const QString &text :
         {reply(name, QString(), good + QStringLiteral("<metric_error metric_id=\"m\" error_type=\"bogus\"/>")),
          reply(name, QString(), good + QStringLiteral("<other><x></other>"))}) {
        SendMetricErrorsResponse errors;
        errors.parse(text);
        QVERIFY2(errors.isEmpty(), qPrintable(text));
    }
    // A reply cut short keeps what arrived whole and says it is damaged.
    SendMetricErrorsResponse cut;
    // The closing tag takes 11 of the 40 removed characters, and the other 29 come off the second
    // 94-character error. The first error stays whole and is the one kept; the second breaks off
    // inside its error_type attribute.
    cut.parse(reply(name, QString(), good + good).chopped(40));
    QVERIFY(!cut.damage().isEmpty());
    QCOMPARE(errorLines(cut.errors()), QStringList{QStringLiteral("m:1:1:x:0")});
}

void MetricRepliesTest::progressMerges()
{
    // The first argument selects what is set: 1 gives both loading and stopped a count of one, and
    // the second argument becomes the progress.
    ProfilerProgressResponse a(1, 10, 0);
    QCOMPARE(a.loading(), 1);
    QCOMPARE(a.stopped(), 1);
    QVERIFY(!a.mergeAllRequired());
    const auto b = parsed<ProfilerProgressResponse>(reply(QStringLiteral("orq_progress_response"),
                                                          QStringLiteral("loading=\"3\" stopped=\"0\" analysing=\"2\" "
                                                                         "progress=\"5\" sys_mem_usage=\"55\"")));
    QVERIFY(b);
    QVERIFY(a.merge(nullptr, b.get()));
    // Counts and progress add up: loading 1 + 3 = 4, stopped 1 + 0 = 1, analysing 0 + 2 = 2,
    // progress 10 + 5 = 15. Memory is not summed; the larger of 0 and 55 is taken.
    QCOMPARE(a.loading(), 4);
    QCOMPARE(a.stopped(), 1);
    QCOMPARE(a.analysing(), 2);
    QCOMPARE(a.progress(), qint64(15));
    QCOMPARE(a.sysMemUsage(), qint16(55));

    // The larger memory figure by signed comparison.
    ProfilerProgressResponse negative(3, 0, -1);
    ProfilerProgressResponse zero(3, 0, 0);
    negative.merge(nullptr, &zero);
    QCOMPARE(negative.sysMemUsage(), qint16(0));

    // Counts at the ends of their range wrap instead of overflowing.
    auto full = parsed<ProfilerProgressResponse>(
        reply(QStringLiteral("orq_progress_response"), QStringLiteral("loading=\"2147483647\"")));
    QVERIFY(full);
    ProfilerProgressResponse one(1, 0, 0);
    full->merge(nullptr, &one);
    // 2147483647 + 1 wraps to -2147483648.
    QCOMPARE(full->loading(), std::numeric_limits<qint32>::min());
}

void MetricRepliesTest::progressReadsAndWrites()
{
    // Attributes that are not numbers, or exceed the 64-bit range as this progress does, read as 0
    // without failing the reply.
    const auto none = parsed<ProfilerProgressResponse>(
        reply(QStringLiteral("orq_progress_response"), QStringLiteral("loading=\"x\" progress=\"99999999999999999999\"")));
    QVERIFY(none);
    QCOMPARE(none->loading() + none->stopped() + none->analysing() + none->finished(), 0);
    QCOMPARE(none->progress(), qint64(0));

    // With 7 as first argument no counter is raised and the third argument is dropped; only the
    // progress of 42 is kept.
    const ProfilerProgressResponse other(7, 42, 9);
    QCOMPARE(other.progress(), qint64(42));
    QCOMPARE(other.loading() + other.stopped() + other.analysing() + other.finished() + other.sysMemUsage(), 0);

    const ProfilerProgressResponse memory(3, 0, -5);
    QVERIFY(memory.toString().contains(QLatin1String("sys_mem_usage=\"-5\"")));
    QVERIFY(roundTrips(memory));
}

void MetricRepliesTest::samplerInitNeedsEveryProcess_data()
{
    // Only the exact lower-case "yes" reads as true. Other spellings and a missing attribute read
    // as false, not as an error.
    QTest::addColumn<QString>("attributes");
    QTest::addColumn<bool>("wrapped");
    QTest::newRow("yes") << QStringLiteral("wrappedMpi=\"yes\"") << true;
    QTest::newRow("Yes") << QStringLiteral("wrappedMpi=\"Yes\"") << false;
    QTest::newRow("true") << QStringLiteral("wrappedMpi=\"true\"") << false;
    QTest::newRow("missing") << QString() << false;
}

void MetricRepliesTest::samplerInitNeedsEveryProcess()
{
    QFETCH(QString, attributes);
    QFETCH(bool, wrapped);
    // A new reply starts as true, which lets it serve as the starting point of a merge in which
    // one "no" is enough to make the result false.
    QVERIFY(ProfilerSamplerInitResponse().wrappedMpi());
    const auto read = parsed<ProfilerSamplerInitResponse>(reply(QStringLiteral("orq_sampler_init"), attributes));
    QVERIFY(read);
    QCOMPARE(read->wrappedMpi(), wrapped);
    QVERIFY(roundTrips(*read));

    // Starting from true, the merged value equals the value of the part that was read.
    ProfilerSamplerInitResponse yes(true);
    yes.merge(nullptr, read.get());
    QCOMPARE(yes.wrappedMpi(), wrapped);
}

void MetricRepliesTest::sendSamplesSkipsUnknownChildren()
{
    const QString name = QStringLiteral("orq_send_samples_response");
    // The unknown element has a metric of a foreign name inside. It must be skipped with its whole
    // content: a foreign metric directly under the response refuses the reply, as shown further
    // down.
    const auto first = parsed<SendSamplesResponse>(
        reply(name, QString(),
              QStringLiteral("<unknown><metric name=\"other\"/></unknown>"
                             "<metric name=\"num_samples\" num=\"1\" min=\"40\" max=\"40\" minRank=\"3\" maxRank=\"3\" "
                             "sum=\"40\" exact=\"yes\" mean=\"40\" var=\"0\" M2=\"0\"/>")));
    QVERIFY(first);
    QCOMPARE(first->numSamples().sum(), MetricValue(quint64(40)));
    QVERIFY(roundTrips(*first));

    SendSamplesResponse second(5, 60);
    QVERIFY(second.mergeAllRequired());
    // The accumulator holds one value, 60, and takes in 40. The count becomes 2, and the minimum
    // of 40 brings its rank 3 along.
    QVERIFY(second.merge(nullptr, first.get()));
    QCOMPARE(second.numSamples().count(), quint64(2));
    QCOMPARE(second.numSamples().min(), MetricValue(qint64(40)));
    QCOMPARE(second.numSamples().minRank(), 3);

    // A metric of another name, or an element that does not close, is
    // refused.
    for (const QString &body : {QStringLiteral("<metric name=\"num_windows\" num=\"0\"/>"),
                                QStringLiteral("<unknown><x></unknown>")}) {
        SendSamplesResponse refused;
        refused.parse(reply(name, QString(), body));
        QVERIFY2(refused.isEmpty(), qPrintable(body));
    }
}

void MetricRepliesTest::emptyRepliesReadAnythingAndWriteNothing()
{
    // Content is accepted for these two reply classes but not kept, so it must not show up again
    // in the written text.
    const QString body = QStringLiteral("<table><row a=\"1\"/></table>");
    const auto histograms = parsed<SendHistogramsResponse>(reply(QStringLiteral("orq_send_histograms_response"), QString(), body));
    const auto tables = parsed<SendTorsampTablesResponse>(reply(QStringLiteral("orq_send_torsamp_tables_response"), QString(), body));
    QVERIFY(histograms && tables);
    QVERIFY(!histograms->toString().contains(QLatin1String("<row")));
    QVERIFY(!tables->toString().contains(QLatin1String("<row")));
    QVERIFY(roundTrips(*histograms));
    QVERIFY(roundTrips(*tables));
    SendTorsampTablesResponse other;
    QVERIFY(tables->merge(nullptr, &other));
    QVERIFY(tables->mergeAllRequired() && histograms->mergeAllRequired());
}

void MetricRepliesTest::stallReasonTexts()
{
    // Each value from -1 to 14 must have a text of its own, since the text has to lead back to the
    // same number.
    for (int value = -1; value <= 14; ++value) {
        const QString text = gpuProfilerStallReasonToString(GpuProfilerStallReason(value));
        QCOMPARE(int(gpuProfilerStallReasonFromString(text)), value);
    }
    QCOMPARE(gpuProfilerStallReasonToString(GpuStallInvalidLast), QStringLiteral("invalid_last"));
    // 15 and -2 lie just outside the range on either side. They give a message with the number in
    // it instead of failing.
    QCOMPARE(gpuProfilerStallReasonToString(GpuProfilerStallReason(15)),
             QStringLiteral("Internal error: unhandled GpuProfilerStallReason - 15"));
    QCOMPARE(gpuProfilerStallReasonToString(GpuProfilerStallReason(-2)),
             QStringLiteral("Internal error: unhandled GpuProfilerStallReason - -2"));
    // Names are matched exactly, so the capital in "Sync" is enough to miss, and an unmatched text
    // gives the unknown reason.
    for (const QString &text : {QStringLiteral("Sync"), QString(), QStringLiteral("unknown")})
        QCOMPARE(gpuProfilerStallReasonFromString(text), GpuStallUnknown);
}

void MetricRepliesTest::playPartsMerge()
{
    // Stop reasons 0, 2, 1; libm found at two paths; libsolve at one; the
    // last part names an architecture and a metric the others lack.
    ProfilerPlayResponse accumulator;
    // Every part covers four ranks, and the accumulator begins as a default reply, so the first
    // part goes through merge like the others.
    for (const char *part : {"play_ranks0-3.xml", "play_ranks4-7.xml", "play_ranks8-11.xml"}) {
        const auto reply = parsed<ProfilerPlayResponse>(
            TestSupport::fixtureText(QStringLiteral("profiler-replies/") + QLatin1String(part)));
        QVERIFY2(reply, part);
        QVERIFY(reply->mergeAllRequired());
        QVERIFY(accumulator.merge(nullptr, reply.get()));
    }
    QCOMPARE(accumulator.processes().toString(), QStringLiteral("0-11"));
    // The last part brings stop reason 1, yet the 2 from the part before it stays.
    QCOMPARE(accumulator.stopReason(), 2);
    QVERIFY(accumulator.isInterrupted() && accumulator.mpiThreadMultiple() && accumulator.hasOmpRegions());
    QVERIFY(accumulator.gpuProfilingEnabled() && accumulator.cudaUsed() && !accumulator.rocmUsed());
    QCOMPARE(accumulator.unknownInstructions(),
             (QMap<QString, quint32>{{QStringLiteral("vfmadd231pd"), 5}, {QStringLiteral("vpdpbusd"), 5}}));
    QCOMPARE(accumulator.ompNumThreadsStrings(), (QSet<QString>{QStringLiteral("4"), QStringLiteral("8")}));
    QCOMPARE(accumulator.ompRuntimes(), (QSet<OmpRuntime>{OmpRuntime::GCC, OmpRuntime::ICC}));
    // A library seen at two different paths gets a marker in place of a path, while one seen at a
    // single path keeps it.
    QCOMPARE(accumulator.libraries(),
             (QHash<QString, QString>{{QStringLiteral("libm.so.6"), ProfilerPlayResponse::multipleLocations()},
                                      {QStringLiteral("libsolve.so"), QStringLiteral("/work/lib/libsolve.so")}}));
    QCOMPARE(accumulator.pythonRootScriptName(), QStringLiteral("driver.py"));
    QCOMPARE(accumulator.footprints().size(), 2);
    // The architecture stays the accumulator's own.
    QVERIFY(!accumulator.hasArchitecture());
    QCOMPARE(accumulator.processorType(), MetricDefinitions::Unknown);

    // Twelve ranks with a sum of 1320 average 110, between the minimum of 90 and the maximum of
    // 130. Each extreme keeps the rank it came from.
    const ScalarMetric samples = accumulator.metric(QStringLiteral("num_samples"));
    QCOMPARE(samples.count(), quint64(12));
    QCOMPARE(samples.sum(), MetricValue(qint64(1320)));
    QCOMPARE(samples.min(), MetricValue(qint64(90)));
    QCOMPARE(samples.minRank(), 5);
    QCOMPARE(samples.max(), MetricValue(qint64(130)));
    QCOMPARE(samples.maxRank(), 6);
    // Only 4 of the 12 ranks are counted. Ranks without a value are left out here, whereas a
    // missing MPI call counts as zero in the bundle test above.
    QCOMPARE(accumulator.metric(QStringLiteral("gpu_num_kernels_launched_per_process")).count(), quint64(4));
    // Merging does not add metrics that the accumulator lacks, so its set stays as large as the
    // built-in one.
    QVERIFY(!accumulator.metric(QStringLiteral("rchar_total")).isValid());
    QCOMPARE(accumulator.metrics().size(), ProfilerPlayResponse::builtInMetricNames().size());
    QVERIFY(roundTrips(accumulator));

    // Counts that cannot be summed refuse the part, and the accumulator
    // keeps what it had.
    const QString before = accumulator.toString();
    // 4294967295 is the largest unsigned 32-bit number, so adding it to the 5 already held for
    // vpdpbusd would overflow. The second body has a negative number of values.
    const QStringList damaged = {
        QStringLiteral("<unknown_instruction name=\"vpdpbusd\" count=\"4294967295\"/>"),
        QStringLiteral("<metric name=\"num_samples\" num=\"-1\" min=\"1\" max=\"1\" minRank=\"0\" maxRank=\"0\" "
                       "sum=\"1\" exact=\"yes\" mean=\"1\" var=\"0\" M2=\"0\"/>")};
    for (const QString &body : damaged) {
        const auto part = parsed<ProfilerPlayResponse>(reply(QStringLiteral("orq_play_response"), QString(), body));
        // Such a part still reads successfully; the refusal comes only with the merge.
        QVERIFY(part);
        // Zero stands for "nothing thrown", so a merge that accepts the part fails the comparison
        // with 21025.
        int code = 0;
        try {
            accumulator.merge(nullptr, part.get());
        } catch (Exception *error) {
            // The exception is thrown as a pointer, so the handler owns it and must delete it
            // after taking the code.
            code = error->firstCode();
            delete error;
        }
        QCOMPARE(code, 21025);
        QCOMPARE(accumulator.toString(), before);
    }
}

void MetricRepliesTest::playReadsAndWrites()
{
    const QString name = QStringLiteral("orq_play_response");
    const auto bare = parsed<ProfilerPlayResponse>(reply(name, QString()));
    QVERIFY(bare);
    QCOMPARE(bare->stopReason(), 0);
    QVERIFY(!bare->isInterrupted() && !bare->ignoreProfile() && !bare->cudaUsed());
    QCOMPARE(bare->processorType(), MetricDefinitions::Unknown);
    // A reply without any metric elements still holds the built-in metrics, each with no values,
    // rank -1 and an invalid state.
    QCOMPARE(bare->metrics().keys().size(), 31);
    for (const QString &metric : ProfilerPlayResponse::builtInMetricNames()) {
        const ScalarMetric empty = bare->metric(metric);
        QCOMPARE(empty.count(), quint64(0));
        QCOMPARE(empty.minRank(), -1);
        QVERIFY(!empty.isValid());
    }
    QVERIFY(roundTrips(*bare));

    // Family names are exact; the family is written only with an
    // architecture; the counts written are those of the children; a
    // repeated instruction replaces the earlier count; flags are "yes" only.
    const auto lower = parsed<ProfilerPlayResponse>(
        reply(name, QStringLiteral("architecture=\"ppc64le\" processor_type=\"power8\" interrupted=\"Yes\"")));
    QVERIFY(lower);
    // "power8" does not match the family name "Power8" used below, so the family stays unknown and
    // the reply is still accepted.
    QCOMPARE(lower->processorType(), MetricDefinitions::Unknown);
    QVERIFY(!lower->isInterrupted());
    // An architecture was given, so the family is written even though it is unknown.
    QVERIFY(lower->toString().contains(QLatin1String("processor_type=\"Unknown\"")));
    const auto noArchitecture = parsed<ProfilerPlayResponse>(
        reply(name, QStringLiteral("processor_type=\"Power8\" num_unknown_instructions=\"7\""),
              QStringLiteral("<unknown_instruction name=\"x\" count=\"3\"/><unknown_instruction name=\"x\" count=\"4\"/>")));
    QVERIFY(noArchitecture);
    QCOMPARE(noArchitecture->processorType(), MetricDefinitions::Power8);
    // The later count of 4 replaces 3; the two are not added to 7.
    QCOMPARE(noArchitecture->unknownInstructions().value(QStringLiteral("x")), 4u);
    const QString written = noArchitecture->toString();
    QVERIFY(!written.contains(QLatin1String("processor_type")));
    // The attribute read said 7, but one distinct instruction is stored, so 1 is written.
    QVERIFY(written.contains(QLatin1String("num_unknown_instructions=\"1\"")));

    // A metric read replaces the built-in one of its name.
    const auto part = parsed<ProfilerPlayResponse>(TestSupport::fixtureText(QStringLiteral("profiler-replies/play_ranks4-7.xml")));
    QVERIFY(part);
    // The values of the part's four ranks take the place of the empty built-in metric.
    QCOMPARE(part->metric(QStringLiteral("runtime_ms")).count(), quint64(4));
    QVERIFY(part->toString().contains(QLatin1String("num_unknown_instructions=\"2\"")));
    QVERIFY(roundTrips(*part));
}

void MetricRepliesTest::ignoredPlayPartChangesNothing()
{
    const QString name = QStringLiteral("orq_play_response");
    const auto first = parsed<ProfilerPlayResponse>(
        reply(name, QString(), QStringLiteral("<library basename=\"libm.so\" path=\"/a/libm.so\"/>")));
    // The part differs from the first in every respect that a merge could carry over: stop reason,
    // flag, library path, instruction and metric. Merged normally, the second path for libm.so
    // would turn the entry into the marker for several locations.
    const auto ignored = parsed<ProfilerPlayResponse>(reply(
        name, QStringLiteral("ignore_profile=\"yes\" stop_reason=\"3\" cuda_used=\"yes\""),
        QStringLiteral("<library basename=\"libm.so\" path=\"/b/libm.so\"/><unknown_instruction name=\"x\" count=\"1\"/>"
                       "<metric name=\"num_samples\" num=\"1\" min=\"5\" max=\"5\" minRank=\"3\" maxRank=\"3\" sum=\"5\" "
                       "exact=\"yes\" mean=\"5\" var=\"0\" M2=\"0\"/>")));
    QVERIFY(first && ignored);
    ProfilerPlayResponse accumulator;
    QVERIFY(accumulator.merge(nullptr, first.get()));
    const QString before = accumulator.toString();
    // Being ignored is not a failure: the call returns true although nothing is taken over. This
    // goes to the typed merge step directly instead of through merge.
    QVERIFY(accumulator.mergeTyped(nullptr, ignored.get()));
    QCOMPARE(accumulator.toString(), before);
    QCOMPARE(accumulator.stopReason(), 0);
    QCOMPARE(accumulator.libraries().value(QStringLiteral("libm.so")), QStringLiteral("/a/libm.so"));
}

void MetricRepliesTest::damagedPlayRepliesAreRefused_data()
{
    QTest::addColumn<QString>("body");
    // An empty error column means that some error text is required but its wording is not checked.
    QTest::addColumn<QString>("error");
    QTest::newRow("metric with an unreadable histogram")
        << QStringLiteral("<metric name=\"num_samples\" num=\"1\" min=\"1\" max=\"1\" histogram=\"@@\"/>")
        << QStringLiteral("Could not read the histogram of the metric");
    QTest::newRow("library not closed") << QStringLiteral("<library basename=\"a\" path=\"b\">") << QString();
    QTest::newRow("cut short") << QStringLiteral("<omp_num_threads value=\"4\"/><library basename=") << QString();
}

void MetricRepliesTest::damagedPlayRepliesAreRefused()
{
    QFETCH(QString, body);
    QFETCH(QString, error);
    // The response element is left open, so the text ends early in every row. The first row still
    // expects the histogram message, so that error has to be reported ahead of the missing end.
    const QString text = QStringLiteral("<response rns=\"orq\" name=\"orq_play_response\">") + body;
    ProfilerPlayResponse refused;
    QVERIFY(!refused.parse(text));
    // Unlike a metric errors reply, which keeps the entries that arrived whole, a play reply cut
    // short keeps nothing, even when a complete child came first.
    QVERIFY(refused.isEmpty());
    // The same text is read again through readXml on a fresh reply, because that call hands out
    // the error text. The reader is first moved onto the response element, as readXml expects.
    QXmlStreamReader reader(text);
    reader.readNextStartElement();
    QString errorText;
    ProfilerPlayResponse direct;
    QVERIFY(!direct.readXml(reader, &errorText));
    QVERIFY2(!errorText.isEmpty(), qPrintable(body));
    if (!error.isEmpty())
        QVERIFY2(errorText.startsWith(error), qPrintable(errorText));
}

CORVETH_TEST_GUILESS_MAIN(MetricRepliesTest)
#include "tst_metricreplies.moc"
