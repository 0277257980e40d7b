/*
 * Reads the profiler's reply classes from literal or recorded text, merges them by direct calls
 * without a debugging session, and checks what they then hold. Text mostly enters through a helper
 * that turns a failed or empty read into null, so a test checks the pointer before it uses the
 * reply. A merge folds the second reply into the object it is called on, and that object is then
 * inspected and often written out and read again. Tests of refused input parse into a fresh object
 * instead and look at its state. An expected warning is announced before the call that logs it.
 * The last test covers the text form of an enum and needs no reply.
 */
#include "profiler/data/gpuprofilerstallreason.h"
#include "profiler/data/profilerprogressresponse.h"
#include "profiler/data/profilersamplerinitresponse.h"
#include "profiler/data/sendhistogramsresponse.h"
#include "profiler/data/sendmetricerrorsresponse.h"
#include "profiler/data/sendmetricscollectedattheendresponse.h"
#include "profiler/data/sendsamplesresponse.h"
#include "profiler/data/sendtorsamptablesresponse.h"
#include "testmain.h"
#include "testsupport.h"

#include <QTest>

#include <memory>

namespace {

// A reply of class R read from its whole text; null when it did not read.
template <typename R>
std::unique_ptr<R> parsed(const QString &text)
{
    // Both conditions matter: a reply may report a successful parse and still hold nothing, and
    // callers treat the two alike. Tests that need to tell them apart, or to look at a damaged
    // reply, call parse themselves.
    auto reply = std::make_unique<R>();
    if (!reply->parse(text) || reply->isEmpty())
        return nullptr;
    return reply;
}

// Written back, the reply reads again into the same text.
template <typename R>
bool roundTrips(const R &reply)
{
    // The comparison is between two written texts, not between the objects, so a field that
    // toString leaves out goes unnoticed here and needs its own check in the test.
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

// The three arguments are filled in by one arg call, in a single pass, so a percent sign followed
// by a digit inside the attributes or the body is not taken for a placeholder. Nothing is escaped:
// the caller passes finished XML, damaged on purpose in some tests.
QString reply(const QString &name, const QString &attributes, const QString &body = QString())
{
    return QStringLiteral("<response rns=\"orq\" name=\"%1\" %2>%3</response>").arg(name, attributes, body);
}

// "metric:type:id:message:ranks" per stored error, in map order.
QStringList errorLines(const MetricErrorMap &errors)
{
    QStringList lines;
    for (const auto &byType : errors) {
        for (const auto &byId : byType) {
            for (const MetricError &error : byId) {
                // The type is printed as its number, so expected lines such as "m:1:1:x:0" mean
                // metric m, type 1, id 1, message x, rank 0. Message and ranks go in together,
                // which keeps a "%5" inside a message from being replaced by the ranks.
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

// Qt Test runs the private slots as separate tests. They share no members, so they may be
// reordered or run singly. Since the class with Q_OBJECT is declared in a .cpp, its moc output has
// to be included at the end.
class ProfilerRepliesTest : public QObject
{
    Q_OBJECT

private slots:
    void metricsAtTheEndMergeOverParts();
    void metricsAtTheEndEmptyAndDamaged();
    void metricErrorsUniteRanksOverParts();
    void damagedMetricErrorsAreRefused();
    void progressMerges();
    void progressReadsAndWrites();
    // Qt Test pairs this slot with the test of the same name without _data and runs that test once
    // per row added here.
    void samplerInitNeedsEveryProcess_data();
    void samplerInitNeedsEveryProcess();
    void sendSamplesSkipsUnknownChildren();
    void emptyRepliesReadAnythingAndWriteNothing();
    void stallReasonTexts();
};

void ProfilerRepliesTest::metricsAtTheEndMergeOverParts()
{
    // Rank 0 calls MPI_Send and also sends a bundle of an unknown kind and
    // an unknown child; rank 1 calls MPI_Recv.
    QTest::ignoreMessage(QtWarningMsg, "Skipping unexpected non-sampled metric bundle: future_metrics");
    const auto first = parsed<SendMetricsCollectedAtTheEndResponse>(
        TestSupport::fixtureText(QStringLiteral("profiler-replies/external_metrics_rank0.xml")));
    const auto second = parsed<SendMetricsCollectedAtTheEndResponse>(
        TestSupport::fixtureText(QStringLiteral("profiler-replies/external_metrics_rank1.xml")));
    QVERIFY(first && second);
    QVERIFY(first->mergeAllRequired());
    QCOMPARE(first->selfProfileDatapoints().numMerged(), quint64(1));
    QVERIFY(roundTrips(*first));

    // Merging changes the first reply in place; the second stays owned by its own pointer. The
    // counts checked above for one part therefore have to be checked before this call.
    QVERIFY(first->merge(nullptr, second.get()));
    const MpiCallMetricBundle calls = first->mpiCallMetrics();
    QCOMPARE(calls.numMerged(), quint64(2));
    QCOMPARE(calls.lowestRank(), 0);
    for (const QString &name : {QStringLiteral("MPI_Send"), QStringLiteral("MPI_Recv")}) {
        // Each call name was sent by one rank only, yet both ranks are counted: the rank that
        // lacks the name enters as zero, which gives count 2 and minimum 0.
        const ScalarMetric numCalls = calls.value(name).numCalls();
        QCOMPARE(numCalls.count(), quint64(2));
        QCOMPARE(numCalls.min(), MetricValue(qint64(0)));
    }
    const SelfProfileDatapointBundle points = first->selfProfileDatapoints();
    QCOMPARE(points.numMerged(), quint64(2));
    QCOMPARE(points.value(QStringLiteral("gather")).duration().sum(), MetricValue(4.0));
    QCOMPARE(first->processes().toString(), QStringLiteral("0-1"));
    QVERIFY(roundTrips(*first));
}

void ProfilerRepliesTest::metricsAtTheEndEmptyAndDamaged()
{
    const QString name = QStringLiteral("orq_send_external_metrics_response");
    // A reply without attributes and children is still a valid one, so parsed must not return null
    // for it. Written back, it names both bundles, with 0 merged and -1 as the lowest rank because
    // no rank contributed.
    const auto empty = parsed<SendMetricsCollectedAtTheEndResponse>(reply(name, QString()));
    QVERIFY(empty);
    QVERIFY(empty->toString().contains(
        QLatin1String("<metric_bundle bundle_name=\"mpi_call_metrics\" num_merged=\"0\" lowest_rank=\"-1\" num_entries=\"0\"/>")));
    QVERIFY(empty->toString().contains(QLatin1String("bundle_name=\"self_profile_points\"")));
    QVERIFY(roundTrips(*empty));

    const QString open = QStringLiteral("<metric_bundle bundle_name=\"mpi_call_metrics\" num_merged=\"1\" "
                                        "lowest_rank=\"0\" num_entries=\"%1\">");
    // Four kinds of damage: an entry of the wrong type, an announced count of 4000000000 (above
    // the signed 32-bit maximum of 2147483647) with no entries, a self-profile entry carrying
    // nothing but type and name, and a closing tag that does not match.
    for (const QString &body :
         {open.arg(1) + QStringLiteral("<metric_bundle_entry type=\"other\"/></metric_bundle>"),
          open.arg(4000000000u) + QStringLiteral("</metric_bundle>"),
          QStringLiteral("<metric_bundle bundle_name=\"self_profile_points\" num_merged=\"1\" lowest_rank=\"0\" "
                         "num_entries=\"1\"><metric_bundle_entry type=\"self_profile_point\" name=\"p\"/>"
                         "</metric_bundle>"),
          QStringLiteral("<metric_bundle bundle_name=\"x\"><a></metric_bundle>")}) {
        SendMetricsCollectedAtTheEndResponse refused;
        // Only the last body names an unknown bundle. ignoreMessage makes the test fail when the
        // announced warning does not appear, so it must not be set for the other three.
        if (body.contains(QLatin1String("\"x\"")))
            QTest::ignoreMessage(QtWarningMsg, "Skipping unexpected non-sampled metric bundle: x");
        // The result of parse is not looked at; what counts is that the object holds nothing
        // afterwards.
        refused.parse(reply(name, QString(), body));
        QVERIFY2(refused.isEmpty(), qPrintable(body));
    }
}

void ProfilerRepliesTest::metricErrorsUniteRanksOverParts()
{
    const auto low = parsed<SendMetricErrorsResponse>(TestSupport::fixtureText(QStringLiteral("profiler-replies/metric_errors_ranks0-3.xml")));
    const auto high = parsed<SendMetricErrorsResponse>(TestSupport::fixtureText(QStringLiteral("profiler-replies/metric_errors_ranks4-7.xml")));
    QVERIFY(low && high);
    QVERIFY(low->mergeAllRequired());
    // The later of two errors under the same keys wins; ids sort
    // numerically.
    QCOMPARE(errorLines(low->errors()),
             (QStringList{QStringLiteral("cpu.cycles:3:2:counter unavailable:0-3"),
                          QStringLiteral("cpu.cycles:3:10:counter multiplexed:0-3"),
                          QStringLiteral("io.bytes:1:1:no permission:2")}));
    QVERIFY(roundTrips(*low));

    // Error 2 of cpu.cycles occurs in both parts, so its ranks 0-3 and 4-7 unite to 0-7. Error 10
    // keeps 0-3, and gpu.util, known only to the second part, is added as a new entry.
    QVERIFY(low->merge(nullptr, high.get()));
    QCOMPARE(errorLines(low->errors()),
             (QStringList{QStringLiteral("cpu.cycles:3:2:counter unavailable:0-7"),
                          QStringLiteral("cpu.cycles:3:10:counter multiplexed:0-3"),
                          QStringLiteral("gpu.util:2:5:no device:5"), QStringLiteral("io.bytes:1:1:no permission:2")}));
    QCOMPARE(low->processes().toString(), QStringLiteral("0-7"));
    QVERIFY(roundTrips(*low));
    const QString written = low->toString();
    // Sorted as text, "10" would come before "2"; the written order has to follow the numbers too.
    QVERIFY(written.indexOf(QLatin1String("error_id=\"2\"")) < written.indexOf(QLatin1String("error_id=\"10\"")));

    // A reply of another class does not merge.
    SendSamplesResponse other;
    // The pointer passed is not null: a reply of the wrong class is reported with the same words
    // as a missing one.
    QTest::ignoreMessage(QtWarningMsg, "Tried to merge NULL response");
    QVERIFY(!low->merge(nullptr, &other));
}

void ProfilerRepliesTest::damagedMetricErrorsAreRefused()
{
    const QString name = QStringLiteral("orq_metric_errors_response");
    const QString good = QStringLiteral("<metric_error metric_id=\"m\" error_id=\"1\" error_type=\"metric_error\" "
                                        "message=\"x\" rank_list=\"0\"/>");
    // A sound error comes first in both texts, so an empty result shows that one bad element
    // discards the whole reply, including what was already read.
    for (const QString &text :
         {reply(name, QString(), good + QStringLiteral("<metric_error metric_id=\"m\" error_type=\"bogus\"/>")),
          reply(name, QString(), good + QStringLiteral("<other><x></other>"))}) {
        SendMetricErrorsResponse errors;
        errors.parse(text);
        QVERIFY2(errors.isEmpty(), qPrintable(text));
    }
    // A reply cut short keeps what arrived whole and says it is damaged.
    SendMetricErrorsResponse cut;
    // The 40 characters removed are the 11 of the closing response tag and the last 29 of the
    // second error, which then breaks off inside its error_type value. The first error is still
    // whole.
    cut.parse(reply(name, QString(), good + good).chopped(40));
    QVERIFY(!cut.damage().isEmpty());
    QCOMPARE(errorLines(cut.errors()), QStringList{QStringLiteral("m:1:1:x:0")});
}

void ProfilerRepliesTest::progressMerges()
{
    // A first argument of 1 counts the process under both loading and stopped; the second is the
    // progress and the third the memory figure.
    ProfilerProgressResponse a(1, 10, 0);
    QCOMPARE(a.loading(), 1);
    QCOMPARE(a.stopped(), 1);
    QVERIFY(!a.mergeAllRequired());
    const auto b = parsed<ProfilerProgressResponse>(reply(QStringLiteral("orq_progress_response"),
                                                          QStringLiteral("loading=\"3\" stopped=\"0\" analysing=\"2\" "
                                                                         "progress=\"5\" sys_mem_usage=\"55\"")));
    QVERIFY(b);
    // Counts and progress add up, loading to 1 + 3 = 4 and progress to 10 + 5 = 15, while memory
    // takes the larger of 0 and 55.
    QVERIFY(a.merge(nullptr, b.get()));
    QCOMPARE(a.loading(), 4);
    QCOMPARE(a.stopped(), 1);
    QCOMPARE(a.analysing(), 2);
    QCOMPARE(a.progress(), qint64(15));
    QCOMPARE(a.sysMemUsage(), qint16(55));

    // The larger memory figure by signed comparison.
    ProfilerProgressResponse negative(3, 0, -1);
    ProfilerProgressResponse zero(3, 0, 0);
    negative.merge(nullptr, &zero);
    // Compared as unsigned 16-bit values, -1 would be 65535 and would win over 0.
    QCOMPARE(negative.sysMemUsage(), qint16(0));

    // Counts at the ends of their range wrap instead of overflowing.
    auto full = parsed<ProfilerProgressResponse>(
        reply(QStringLiteral("orq_progress_response"), QStringLiteral("loading=\"2147483647\"")));
    QVERIFY(full);
    ProfilerProgressResponse one(1, 0, 0);
    // 2147483647 + 1 has to give -2147483648. A plain signed addition would be undefined behaviour
    // in C++, so the merge must not rely on one.
    full->merge(nullptr, &one);
    QCOMPARE(full->loading(), std::numeric_limits<qint32>::min());
}

void ProfilerRepliesTest::progressReadsAndWrites()
{
    // Numbers that cannot be read, here a letter and a value beyond the 64-bit range, become 0 and
    // do not cause the reply to be refused.
    const auto none = parsed<ProfilerProgressResponse>(
        reply(QStringLiteral("orq_progress_response"), QStringLiteral("loading=\"x\" progress=\"99999999999999999999\"")));
    QVERIFY(none);
    QCOMPARE(none->loading() + none->stopped() + none->analysing() + none->finished(), 0);
    QCOMPARE(none->progress(), qint64(0));

    // With 7 as first argument none of the four counts is raised and the memory figure 9 is
    // dropped, but the progress is kept. With 3, as below, the memory figure is kept, negative
    // values included.
    const ProfilerProgressResponse other(7, 42, 9);
    QCOMPARE(other.progress(), qint64(42));
    QCOMPARE(other.loading() + other.stopped() + other.analysing() + other.finished() + other.sysMemUsage(), 0);

    const ProfilerProgressResponse memory(3, 0, -5);
    QVERIFY(memory.toString().contains(QLatin1String("sys_mem_usage=\"-5\"")));
    QVERIFY(roundTrips(memory));
}

void ProfilerRepliesTest::samplerInitNeedsEveryProcess_data()
{
    QTest::addColumn<QString>("attributes");
    QTest::addColumn<bool>("wrapped");
    QTest::newRow("yes") << QStringLiteral("wrappedMpi=\"yes\"") << true;
    // Only the exact lower-case "yes" counts as wrapped; other spellings and a missing attribute
    // read as false.
    QTest::newRow("Yes") << QStringLiteral("wrappedMpi=\"Yes\"") << false;
    QTest::newRow("true") << QStringLiteral("wrappedMpi=\"true\"") << false;
    QTest::newRow("missing") << QString() << false;
}

void ProfilerRepliesTest::samplerInitNeedsEveryProcess()
{
    QFETCH(QString, attributes);
    QFETCH(bool, wrapped);
    // A newly made reply starts as true, the neutral value for a merge that needs every part to
    // agree, whereas one read without the attribute is false.
    QVERIFY(ProfilerSamplerInitResponse().wrappedMpi());
    const auto read = parsed<ProfilerSamplerInitResponse>(reply(QStringLiteral("orq_sampler_init"), attributes));
    QVERIFY(read);
    QCOMPARE(read->wrappedMpi(), wrapped);
    QVERIFY(roundTrips(*read));

    ProfilerSamplerInitResponse yes(true);
    // Starting from true, the merged value equals that of the part read, so one false part is
    // enough to turn the result false.
    yes.merge(nullptr, read.get());
    QCOMPARE(yes.wrappedMpi(), wrapped);
}

void ProfilerRepliesTest::sendSamplesSkipsUnknownChildren()
{
    const QString name = QStringLiteral("orq_send_samples_response");
    // The unknown element contains a metric of another name, which would be refused at the top
    // level. Reading succeeds only if the element is skipped together with its children.
    const auto first = parsed<SendSamplesResponse>(
        reply(name, QString(),
              QStringLiteral("<unknown><metric name=\"other\"/></unknown>"
                             "<metric name=\"num_samples\" num=\"1\" min=\"40\" max=\"40\" minRank=\"3\" maxRank=\"3\" "
                             "sum=\"40\" exact=\"yes\" mean=\"40\" var=\"0\" M2=\"0\"/>")));
    QVERIFY(first);
    // The sum is compared as an unsigned value here and the minimum as a signed one after the
    // merge; equality has to hold for either.
    QCOMPARE(first->numSamples().sum(), MetricValue(quint64(40)));
    QVERIFY(roundTrips(*first));

    SendSamplesResponse second(5, 60);
    QVERIFY(second.mergeAllRequired());
    // Rank 5 with 60 samples takes in rank 3 with 40, so the minimum becomes 40 and its rank has
    // to move along from 5 to 3.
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

void ProfilerRepliesTest::emptyRepliesReadAnythingAndWriteNothing()
{
    const QString body = QStringLiteral("<table><row a=\"1\"/></table>");
    // These two classes accept a body and keep nothing of it: the row is gone from the written
    // text, yet the reply does not count as empty.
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

void ProfilerRepliesTest::stallReasonTexts()
{
    // The way back through the text only works if each value from -1 to 14 has a text of its own;
    // two sharing one would read back as the same number.
    for (int value = -1; value <= 14; ++value) {
        const QString text = gpuProfilerStallReasonToString(GpuProfilerStallReason(value));
        QCOMPARE(int(gpuProfilerStallReasonFromString(text)), value);
    }
    QCOMPARE(gpuProfilerStallReasonToString(GpuStallInvalidLast), QStringLiteral("invalid_last"));
    // 15 and -2 lie just outside the handled range. They give an error text with the number in it
    // instead of failing.
    QCOMPARE(gpuProfilerStallReasonToString(GpuProfilerStallReason(15)),
             QStringLiteral("Internal error: unhandled GpuProfilerStallReason - 15"));
    QCOMPARE(gpuProfilerStallReasonToString(GpuProfilerStallReason(-2)),
             QStringLiteral("Internal error: unhandled GpuProfilerStallReason - -2"));
    // Text that matches no reason falls back to GpuStallUnknown, so a caller cannot tell it from a
    // reason that really was unknown.
    for (const QString &text : {QStringLiteral("Sync"), QString(), QStringLiteral("unknown")})
        QCOMPARE(gpuProfilerStallReasonFromString(text), GpuStallUnknown);
}

CORVETH_TEST_GUILESS_MAIN(ProfilerRepliesTest)
#include "tst_profilerreplies.moc"
