// The profiler's replies: which class the factory plug-in makes for each
// name, the sample block (reading, writing back, merging, ownership of its
// samples, the per-host completion and its store) and the block of a
// position metric table.

#include "profiler/replies/orqresponsefactoryplugin.h"
#include "profiler/replies/positionmetrictableblockresponse.h"
#include "profiler/replies/sampleblockresponse.h"
#include "protocol/replies/exception.h"
#include "testmain.h"

#include <QTest>
#include <QXmlStreamReader>

#include <functional>
#include <memory>

namespace {

// The single value fills min, max, sum and mean alike, with one measurement, rank 0 and no
// variance, so a test can predict a merge by hand: "5" merged with "7" must give count 2 and sum
// 12.
QString metricElement(const QString &name, const QString &value)
{
    return QStringLiteral("<metric name=\"%1\" num=\"1\" min=\"%2\" max=\"%2\" minRank=\"0\" maxRank=\"0\" sum=\"%2\" "
                          "exact=\"yes\" mean=\"%2\" var=\"0\" M2=\"0\"/>")
        .arg(name, value);
}

QString sampleElement(const QString &cycles)
{
    return QStringLiteral("<sample new=\"1\">") + metricElement(QStringLiteral("cycles"), cycles)
           + QStringLiteral("</sample>");
}

// Both texts go into one call of arg(), which replaces the markers in a single pass. A percent
// sign inside an attribute or the body, as in the damaged histogram of the failure rows, is
// therefore not taken for a marker.
QString blockText(const QString &attributes, const QString &body)
{
    return QStringLiteral("<response rns=\"orq\" name=\"orq_sample_block_response\" %1>%2</response>")
        .arg(attributes, body);
}

// Reads the body of a reply text into `response` as Response::parse does,
// keeping the error text.
bool readBody(Response &response, const QString &text, QString *error)
{
    // The reader has to stand on the start tag of the response before readXml is called, since the
    // attributes are read from there. Text without a start element returns false and leaves the
    // error text untouched.
    QXmlStreamReader reader(text);
    if (!reader.readNextStartElement())
        return false;
    return response.readXml(reader, error);
}

// Exceptions are thrown here as pointers, so whoever catches one has to delete it; the code is
// copied out first because it is gone after the delete. The result is 0 when nothing was thrown,
// which lets a test compare one number for both outcomes.
int raisedCode(const std::function<void()> &run)
{
    try {
        run();
    } catch (Exception *error) {
        const int code = error->firstCode();
        delete error;
        return code;
    }
    return 0;
}

// A sample that reports its deletion.
class WatchedSample : public Sample
{
public:
    // The flag belongs to the caller and must outlive the sample, because the destructor writes
    // through the pointer.
    explicit WatchedSample(bool *deleted) : m_deleted(deleted) {}
    ~WatchedSample() override { *m_deleted = true; }

private:
    bool *m_deleted;
};

// Each entry is written "function=hits", so "f=3" becomes function f with a num_hits metric of
// value 3; an entry without "=" would run past the end of the split parts. File and line are the
// same throughout, so positions differ by function alone. The number of processes goes to the
// table's num_merged, while an entry's own metric still counts one measurement.
QString tableElement(const QString &name, int processes, int lowestRank, const QStringList &entries)
{
    QString text = QStringLiteral("<metric_bundle type=\"position_metric_table\" name=\"%1\" display_name=\"D\" "
                                  "num_entries=\"%2\" num_merged=\"%3\" lowest_rank=\"%4\">")
                       .arg(name)
                       .arg(entries.size())
                       .arg(processes)
                       .arg(lowestRank);
    for (const QString &entry : entries) {
        const QStringList parts = entry.split(QLatin1Char('='));
        text += QStringLiteral("<metric_bundle_entry type=\"position_metric_table_entry\" function=\"%1\" "
                               "file=\"a.c\" line=\"3\">")
                    .arg(parts.at(0))
                + metricElement(QStringLiteral("num_hits"), parts.at(1)) + QStringLiteral("</metric_bundle_entry>");
    }
    return text + QStringLiteral("</metric_bundle>");
}

QString tableBlockText(const QString &attributes, const QString &table)
{
    return QStringLiteral("<response rns=\"orq\" name=\"orq_send_position_metric_block_response\" %1>%2</response>")
        .arg(attributes, table);
}

} // namespace

// QTest runs the private slots through the meta-object and calls a test once per row of the slot
// with the same name and the ending _data. The tests share nothing but the store of core metrics
// blocks, which lives outside the class.
class TestBlockReplies : public QObject
{
    Q_OBJECT

private slots:
    // QTest calls this after each test function and after each data row. Completions leave entries
    // in the shared store, and the later tests compare its exact size, so leftovers would make the
    // results depend on the order of the tests.
    void cleanup() { coreMetricsBlockStore().clear(); }

    void pluginNames_data();
    void pluginNames();
    void pluginNamespaces();

    void sampleBlockReads_data();
    void sampleBlockReads();
    void sampleBlockFailures_data();
    void sampleBlockFailures();
    void sampleBlockMerge();
    void sampleBlockRefusesCountsThatDoNotAddUp_data();
    void sampleBlockRefusesCountsThatDoNotAddUp();
    void sampleBlockOwnsSamples();
    void sampleBlockCompletion();
    void sampleBlockCompletionRefusesBlockNumbers_data();
    void sampleBlockCompletionRefusesBlockNumbers();

    void tableBlockMerge();
    void tableBlockWriting();
};

void TestBlockReplies::pluginNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("served");
    for (const QString &name : OrqResponseFactoryPlugin::responseNames())
        QTest::newRow(qPrintable(name)) << name << true;
    // The rows that are not served fix an exact comparison of names: no ending is added, case
    // counts and blanks are not trimmed. The sampler's reply is called plain "orq_sampler_init",
    // so the form with the usual ending must make nothing.
    QTest::newRow("sampler init with the usual ending") << "orq_sampler_init_response" << false;
    QTest::newRow("upper case") << "ORQ_PLAY_RESPONSE" << false;
    QTest::newRow("trailing blank") << "orq_play_response " << false;
    QTest::newRow("debugger name") << "stop" << false;
    QTest::newRow("empty") << "" << false;
}

void TestBlockReplies::pluginNames()
{
    QFETCH(QString, name);
    QFETCH(bool, served);
    OrqResponseFactoryPlugin plugin;
    std::unique_ptr<Response> response(plugin.createResponse(name));
    if (!served) {
        QVERIFY(!response);
        return;
    }
    // A row whose class is not built yet makes nothing; every other reply
    // carries the name it was made by, in the namespace "orq".
    const QStringList built{"orq_progress_response",    "orq_send_samples_response",
                            "orq_send_histograms_response", "orq_metric_errors_response", "orq_send_external_metrics_response",
                            "orq_sampler_init",         "orq_sample_block_response", "orq_histogram_block_response",
                            "orq_send_position_metric_block_response", "orq_send_torsamp_tables_response"};
    // A name in the list must yield an object. A name that is served but not listed may yield null
    // and still pass, so adding a class to the plug-in calls for adding its name here as well, or
    // its loss would go unnoticed.
    if (built.contains(name))
        QVERIFY(response);
    if (response) {
        QCOMPARE(response->name(), name);
        QCOMPARE(response->rns(), QStringLiteral("orq"));
    }
}

void TestBlockReplies::pluginNamespaces()
{
    OrqResponseFactoryPlugin plugin;
    // The count is fixed on purpose: the rows of pluginNames come from this same list, so a name
    // dropped from it would simply lose its row there without a failure.
    QCOMPARE(OrqResponseFactoryPlugin::responseNames().size(), 11);
    QVERIFY(plugin.handlesNamespace(QStringLiteral("orq")));
    for (const char *other : {"ORQ", "orq ", "", "kyr"})
        QVERIFY2(!plugin.handlesNamespace(QLatin1String(other)), other);
}

void TestBlockReplies::sampleBlockReads_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("written");

    // The sample nested in the unknown element must be skipped with its parent, which leaves 5 and
    // 7 and a count of 2. The histogram flag is a truth value: 2 is read as set and written back
    // as 1.
    QTest::newRow("samples around an unknown child")
        << blockText("block_size=\"4\" block_number=\"3\" num_samples=\"2\" profiled_ranks=\"0-3,8\" "
                     "collecting_histograms=\"2\"",
                     sampleElement("5") + "<future><sample/></future>" + sampleElement("7"))
        << "3/4 n=2 ranks=0-3,8 hist=1 cycles=5,7"
        << "block_size=\"4\" block_number=\"3\" num_samples=\"2\" profiled_ranks=\"0-3,8\" collecting_histograms=\"1\"";
    // The announced 9 is not kept anywhere: the count comes from the samples held, so the block
    // writes num_samples 0.
    QTest::newRow("no samples, whatever the count says")
        << blockText("block_size=\"4\" block_number=\"0\" num_samples=\"9\"", "")
        << "0/4 n=0 ranks= hist=0 cycles="
        << "block_size=\"4\" block_number=\"0\" num_samples=\"0\" profiled_ranks=\"\" collecting_histograms=\"0\"";
    // Reading does not enforce the block size, unlike addSample, which raises an exception once
    // the block is full.
    QTest::newRow("more samples than the block size")
        << blockText("block_size=\"1\" block_number=\"1\" num_samples=\"1\"", sampleElement("1") + sampleElement("2"))
        << "1/1 n=2 ranks= hist=0 cycles=1,2"
        << "block_size=\"1\" block_number=\"1\" num_samples=\"2\" profiled_ranks=\"\" collecting_histograms=\"0\"";
    // The count from the peer only reserves room: a huge or negative one
    // must not size an allocation.
    QTest::newRow("huge count and block size")
        << blockText("block_size=\"2147483647\" block_number=\"2\" num_samples=\"2147483647\"", sampleElement("4"))
        << "2/2147483647 n=1 ranks= hist=0 cycles=4"
        << "block_size=\"2147483647\" block_number=\"2\" num_samples=\"1\" profiled_ranks=\"\" collecting_histograms=\"0\"";
    QTest::newRow("negative count")
        << blockText("block_size=\"8\" block_number=\"2\" num_samples=\"-1\"", sampleElement("4"))
        << "2/8 n=1 ranks= hist=0 cycles=4"
        << "block_size=\"8\" block_number=\"2\" num_samples=\"1\" profiled_ranks=\"\" collecting_histograms=\"0\"";
}

void TestBlockReplies::sampleBlockReads()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QFETCH(QString, written);

    // Folds the state of a block into one line, so that a row can state its whole expectation as
    // text and a failure shows all the fields at once. The sample count and the cycles come from
    // the objects, not from the attributes that were read.
    const auto summary = [](const SampleBlockResponse &block) {
        QStringList cycles;
        for (Sample *sample : block.samples())
            cycles << sample->scalarMetric(QStringLiteral("cycles")).value().toString();
        return QStringLiteral("%1/%2 n=%3 ranks=%4 hist=%5 cycles=%6")
            .arg(block.blockNumber())
            .arg(block.blockSize())
            .arg(block.sampleCount())
            .arg(block.profiledRanks().toString())
            .arg(block.collectingHistograms() ? 1 : 0)
            .arg(cycles.join(QLatin1Char(',')));
    };

    SampleBlockResponse block;
    QVERIFY(block.parse(text));
    QCOMPARE(summary(block), expected);
    const QString again = block.toString();
    // The row holds only the attributes of interest, hence a search inside the text and not a
    // comparison of the whole.
    QVERIFY2(again.contains(written), qPrintable(again));

    // Writing has to be stable: what was written reads back to the same summary, and writing that
    // again gives the same text. A field that is read but not written, or the reverse, shows up
    // here.
    SampleBlockResponse reread;
    QVERIFY(reread.parse(again));
    QCOMPARE(summary(reread), expected);
    QCOMPARE(reread.toString(), again);
}

void TestBlockReplies::sampleBlockFailures_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("kept");
    QTest::newRow("a sample that does not read")
        << blockText("block_size=\"4\"", sampleElement("1") + "<sample><metric name=\"cycles\" num=\"1\" "
                                                              "histogram=\"%%\"/></sample>")
        << "Could not read the histogram of the metric \"cycles\"" << 1;
    // The text ends inside a start tag, so it is put together by hand; blockText would close the
    // response and turn this into a different error.
    QTest::newRow("a sample cut short")
        << QStringLiteral("<response rns=\"orq\" name=\"orq_sample_block_response\" block_size=\"4\">")
               + sampleElement("1") + "<sample><node"
        << "failed to read sample element" << 1;
}

void TestBlockReplies::sampleBlockFailures()
{
    QFETCH(QString, text);
    QFETCH(QString, error);
    QFETCH(int, kept);
    SampleBlockResponse block;
    QString message;
    // The samples read before the damaged one stay in the block, so a failed read leaves a partly
    // filled object: one sample in both rows. A caller must go by the return value and not by the
    // content.
    QVERIFY(!readBody(block, text, &message));
    QVERIFY2(message.startsWith(error), qPrintable(message));
    QCOMPARE(block.sampleCount(), kept);
    // The same text must also fail through the public entry point, tried on a fresh block because
    // the first one already holds a sample.
    QVERIFY(!SampleBlockResponse().parse(text));
}

void TestBlockReplies::sampleBlockMerge()
{
    const auto read = [](const QString &attributes, const QStringList &cycles) {
        auto block = std::make_unique<SampleBlockResponse>();
        QString body;
        for (const QString &value : cycles)
            body += sampleElement(value);
        block->parse(blockText(attributes + " uid=\"1\"", body));
        return block;
    };
    // The blocks agree in number, size and count of samples and differ in their node. Samples are
    // merged by position: 5 and 7 sum to 12 in the first, 1 and 2 give the second a count of 2,
    // and the nodes 0 and 1 become the range "0-1".
    auto three = read("block_size=\"2\" block_number=\"3\" nodes=\"0\"", {"5", "1"});
    auto other = read("block_size=\"2\" block_number=\"3\" nodes=\"1\"", {"7", "2"});
    QVERIFY(three->merge(nullptr, other.get()));
    QCOMPARE(three->samples().at(0)->scalarMetric("cycles").sum().toString(), QStringLiteral("12"));
    QCOMPARE(three->samples().at(1)->scalarMetric("cycles").count(), 2u);
    QCOMPARE(three->processes().toString(), QStringLiteral("0-1"));

    // Another number, size or count of samples leaves both as they were.
    for (auto *refused : {read("block_size=\"2\" block_number=\"4\"", {"1", "1"}).release(),
                          read("block_size=\"3\" block_number=\"3\"", {"1", "1"}).release(),
                          read("block_size=\"2\" block_number=\"3\"", {"1"}).release()}) {
        // An initializer list cannot hand out move-only pointers, so the blocks are released into
        // raw pointers and each is taken into ownership again at the top of its turn.
        std::unique_ptr<SampleBlockResponse> owned(refused);
        QVERIFY(!three->merge(nullptr, refused));
        QCOMPARE(three->samples().at(0)->scalarMetric("cycles").sum().toString(), QStringLiteral("12"));
        QCOMPARE(refused->samples().at(0)->scalarMetric("cycles").count(), 1u);
    }
    // The expected warning has to be announced before the call that prints it. QTest fails the
    // test if the message does not appear, so this also checks that the null reply is reported.
    QTest::ignoreMessage(QtWarningMsg, "Tried to merge NULL response");
    QVERIFY(!three->merge(nullptr, nullptr));
}

void TestBlockReplies::sampleBlockRefusesCountsThatDoNotAddUp_data()
{
    // The second sample of each block carries the count; counts that just
    // fit are summed.
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("theirs");
    QTest::addColumn<bool>("adds");
    const QString unwind = QStringLiteral("<sample new=\"1\"><unw_err code=\"3\" count=\"%1\"/></sample>");
    const QString metric = QStringLiteral("<sample new=\"1\"><metric name=\"cycles\" num=\"%1\" min=\"1\" max=\"1\" "
                                          "minRank=\"0\" maxRank=\"0\" sum=\"1\" exact=\"yes\" mean=\"1\" var=\"0\" "
                                          "M2=\"0\"/></sample>");
    // Twice 1220340674 is 2440681348, above the 2147483647 a signed 32-bit count holds. The
    // negative row passes the other end, as -2147483647 and -2 make -2147483649. The fitting row
    // lands exactly on the limit: 1073741823 + 1073741824 = 2147483647.
    QTest::newRow("new") << QStringLiteral("<sample new=\"1220340674\"/>") << QStringLiteral("<sample new=\"1220340674\"/>")
                         << false;
    QTest::newRow("new, negative") << QStringLiteral("<sample new=\"-2147483647\"/>")
                                   << QStringLiteral("<sample new=\"-2\"/>") << false;
    QTest::newRow("new, fits") << QStringLiteral("<sample new=\"1073741823\"/>")
                               << QStringLiteral("<sample new=\"1073741824\"/>") << true;
    QTest::newRow("hosts") << QStringLiteral("<sample new=\"1\" num_hosts=\"2147483647\"/>")
                           << QStringLiteral("<sample new=\"1\" num_hosts=\"1\"/>") << false;
    // 2147483000 + 1000 goes over the signed limit, while 2147483000 + 647 meets it exactly.
    QTest::newRow("unwind errors") << unwind.arg(2147483000) << unwind.arg(1000) << false;
    QTest::newRow("unwind errors, fits") << unwind.arg(2147483000) << unwind.arg(647) << true;
    // This count is unsigned, so -1 stands for 4294967295 and adding 1 no longer fits in 32 bits.
    // With -2, which is 4294967294, the sum is 4294967295 and just fits.
    QTest::newRow("metric count") << metric.arg(-1) << metric.arg(1) << false;
    QTest::newRow("metric count, fits") << metric.arg(-2) << metric.arg(1) << true;
}

// A block whose counts cannot be summed is refused with an error that
// names the block, the sample and the counts, and both blocks stay as they
// were, its earlier samples too.
void TestBlockReplies::sampleBlockRefusesCountsThatDoNotAddUp()
{
    QFETCH(QString, count);
    QFETCH(QString, theirs);
    QFETCH(bool, adds);
    const auto read = [](const QString &second) {
        auto block = std::make_unique<SampleBlockResponse>();
        block->parse(blockText("block_size=\"2\" block_number=\"9\" uid=\"1\" nodes=\"0\"",
                               sampleElement(QStringLiteral("5")) + second));
        return block;
    };
    auto mine = read(count);
    auto other = read(theirs);
    QCOMPARE(mine->sampleCount(), 2);
    // Both texts are taken before the merge, since they are the only record of the earlier state
    // to compare with after a refusal.
    const QString mineBefore = mine->toString();
    const QString otherBefore = other->toString();
    QString message;
    try {
        QVERIFY(mine->merge(nullptr, other.get()));
    } catch (Exception *error) {
        QCOMPARE(error->firstCode(), 21025);
        message = error->messages().join(QLatin1Char('\n'));
        delete error;
    }
    // The message is empty exactly when nothing was thrown, so this line catches both a refusal
    // that was not due and a missing one.
    QCOMPARE(message.isEmpty(), adds);
    if (adds) {
        QCOMPARE(mine->samples().at(0)->scalarMetric("cycles").sum().toString(), QStringLiteral("10"));
        return;
    }
    // Samples are numbered from 0, so the second one, which carries the count, is sample 1. The
    // first sample could be merged without trouble, yet the comparison below demands that its
    // cycles still stand at 5 and not at 10.
    QVERIFY2(message.startsWith(QLatin1String("Cannot merge sample 1 of sample block 9: The ")), qPrintable(message));
    QVERIFY2(message.endsWith(QLatin1String(" add up to more than a count can hold")), qPrintable(message));
    QCOMPARE(mine->toString(), mineBefore);
    QCOMPARE(other->toString(), otherBefore);
    // A sample merged on its own refuses the same counts.
    Sample copy(*mine->samples().at(1));
    QCOMPARE(raisedCode([&] { copy.merge(*other->samples().at(1)); }), 21025);
}

void TestBlockReplies::sampleBlockOwnsSamples()
{
    // A refused sample stays with the caller. The one here lives on the stack, so a block that
    // kept it or deleted it would destroy it twice.
    QCOMPARE(raisedCode([] {
                 SampleBlockResponse empty(0, 0);
                 Sample sample;
                 empty.addSample(&sample);
             }),
             21001);

    bool takenDeleted = false;
    bool keptDeleted = false;
    auto *taken = new WatchedSample(&takenDeleted);
    {
        SampleBlockResponse block(1, 0);
        block.addSample(taken);
        QCOMPARE(raisedCode([&] {
                     bool unused = false;
                     WatchedSample extra(&unused);
                     block.addSample(&extra);
                 }),
                 21001);
        QCOMPARE(block.samples(), QList<Sample *>{taken});
        // clearSamples lets go of the samples without deleting them. The flag is checked after the
        // block's scope has ended, which proves that neither this call nor the destructor touched
        // the sample; the test has to delete it itself.
        block.clearSamples();
        QCOMPARE(block.sampleCount(), 0);
    }
    QVERIFY(!takenDeleted);
    delete taken;
    {
        SampleBlockResponse block(1, 0);
        // The counterpart: a sample still held when the block goes away is deleted with it.
        block.addSample(new WatchedSample(&keptDeleted));
    }
    QVERIFY(keptDeleted);
}

void TestBlockReplies::sampleBlockCompletion()
{
    const QString thread = QStringLiteral(
        "<sample><thread type=\"main\" tid=\"1\" host=\"n1\" rank=\"0\" lcores=\"1\" cputime=\"5\">"
        "<node function=\"main\" file=\"m.c\" line=\"1\"/></thread></sample>");
    SampleBlockResponse block;
    QVERIFY(block.parse(blockText("block_size=\"2\" block_number=\"7\" profiled_ranks=\"0\" collecting_histograms=\"1\"",
                                  thread + thread)));
    // Completion moves the per-core values of the samples into the shared store at the index of
    // the block number. For number 7 the store grows to 8 entries, 0 to 6 stay empty and entry 7
    // gets one element per sample. The thread backtraces are gone from the samples afterwards.
    block.mergeFinished(QStringLiteral("n1"));
    QCOMPARE(coreMetricsBlockStore().size(), 8);
    for (int i = 0; i < 7; ++i)
        QVERIFY(coreMetricsBlockStore().at(i).isEmpty());
    QCOMPARE(coreMetricsBlockStore().at(7).size(), 2);
    QVERIFY(!block.samples().at(0)->hasThreadBacktraces());

    // Without histograms nothing is kept.
    SampleBlockResponse quiet;
    // Number 9 would need a store of 10 entries, so a size that stays at 8 shows that a block
    // without the histogram flag does not reach the store.
    QVERIFY(quiet.parse(blockText("block_size=\"1\" block_number=\"9\" profiled_ranks=\"0\"", thread)));
    quiet.mergeFinished(QStringLiteral("n1"));
    QCOMPARE(coreMetricsBlockStore().size(), 8);
}

void TestBlockReplies::sampleBlockCompletionRefusesBlockNumbers_data()
{
    QTest::addColumn<int>("blockNumber");
    QTest::newRow("negative") << -1;
    QTest::newRow("most negative") << int(0x80000000);
    // One past the limit is the smallest number that must be refused for its size; the rows around
    // it cover the ends of the int range.
    QTest::newRow("implausibly large") << SampleBlockResponse::maxBlockNumber + 1;
    QTest::newRow("largest") << 0x7fffffff;
}

void TestBlockReplies::sampleBlockCompletionRefusesBlockNumbers()
{
    QFETCH(int, blockNumber);
    // A known size other than zero makes a change in either direction visible once the completion
    // has been refused.
    coreMetricsBlockStore().resize(2);
    SampleBlockResponse block;
    QVERIFY(block.parse(blockText(QStringLiteral("block_size=\"1\" block_number=\"%1\" collecting_histograms=\"1\"")
                                      .arg(blockNumber),
                                  sampleElement("1"))));
    // Reading accepts the number as it is; it is refused only at completion, where it would become
    // an index into the store and decide how far that grows.
    QCOMPARE(block.blockNumber(), blockNumber);
    QCOMPARE(raisedCode([&] { block.mergeFinished(QStringLiteral("n1")); }), 21002);
    QCOMPARE(coreMetricsBlockStore().size(), 2);
}

void TestBlockReplies::tableBlockMerge()
{
    const auto read = [](const QString &attributes, const QString &table) {
        auto block = std::make_unique<PositionMetricTableBlockResponse>();
        QString error;
        if (!readBody(*block, tableBlockText(attributes, table), &error))
            qWarning("%s", qPrintable(error));
        return block;
    };
    auto five = read("bundle_name=\"x\" block_number=\"5\"", tableElement("t", 2, 4, {"f=3", "g=1"}));
    // A default-constructed block takes its bundle name, block number and table from the first
    // block merged into it, so a merge can start from an empty accumulator.
    PositionMetricTableBlockResponse blank;
    QVERIFY(blank.merge(nullptr, five.get()));
    QCOMPARE(blank.bundleName(), QStringLiteral("x"));
    QCOMPARE(blank.blockNumber(), 5);
    QCOMPARE(blank.table().entryCount(), 2);
    QCOMPARE(blank.table().numMerged(), 2u);

    // The other part's missing positions count as zeros for its processes
    // (each entry here holds the hits of one process).
    auto part = read("bundle_name=\"x\" block_number=\"5\"", tableElement("t", 3, 0, {"f=6"}));
    // Processes add up, 2 + 3 = 5, and the lowest rank becomes the smaller of 4 and 0. Position f
    // is in both parts: count 1 + 1 = 2, sum 3 + 6 = 9. Position g is missing from the part, whose
    // 3 processes count as zeros: count 1 + 3 = 4 while the sum stays 1.
    QVERIFY(blank.merge(nullptr, part.get()));
    QCOMPARE(blank.table().numMerged(), 5u);
    QCOMPARE(blank.table().lowestRank(), 0);
    for (const Position &position : blank.table().positions()) {
        const ScalarMetric hits = blank.table().metric(position);
        QCOMPARE(hits.count(), position.function == QLatin1String("f") ? 2u : 4u);
        QCOMPARE(hits.sum().toString(), position.function == QLatin1String("f") ? QStringLiteral("9") : QStringLiteral("1"));
    }

    // Another bundle or block number is refused and changes nothing.
    auto otherBundle = read("bundle_name=\"y\" block_number=\"5\"", tableElement("t", 1, 9, {"f=1"}));
    auto otherBlock = read("bundle_name=\"x\" block_number=\"6\"", tableElement("t", 1, 9, {"f=1"}));
    QVERIFY(!blank.merge(nullptr, otherBundle.get()));
    QVERIFY(!blank.merge(nullptr, otherBlock.get()));
    QCOMPARE(blank.table().numMerged(), 5u);

    // A blank block whose table has entries takes over nothing.
    auto unnamed = read("", tableElement("t", 1, 0, {"f=1"}));
    // Reading a block without the attribute gives number 0, whereas a block that was never read
    // has -1, as the writing test shows.
    QCOMPARE(unnamed->blockNumber(), 0);
    QVERIFY(!unnamed->merge(nullptr, five.get()));
    QCOMPARE(unnamed->bundleName(), QString());
}

void TestBlockReplies::tableBlockWriting()
{
    PositionMetricTableBlockResponse blank;
    const QString text = blank.toString();
    QVERIFY2(!text.contains(QStringLiteral("bundle_name")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("block_number=\"-1\"")), qPrintable(text));

    PositionMetricTableBlockResponse read;
    QVERIFY(read.parse(tableBlockText("bundle_name=\"b\" block_number=\"2\"", tableElement("t", 2, 1, {"f=3", "g=4"}))));
    PositionMetricTableBlockResponse again;
    QVERIFY(again.parse(read.toString()));
    QCOMPARE(again.bundleName(), QStringLiteral("b"));
    QCOMPARE(again.table().positions(), read.table().positions());
    // Each entry's mean equals its single value, so the larger of 3 and 4 must come back.
    QCOMPARE(again.table().maxMean().toString(), QStringLiteral("4"));

    // Without a table the table reader's message is the block's.
    QString error;
    PositionMetricTableBlockResponse none;
    // readBody is used because parse reports only success or failure, and the wording of the
    // message is what counts here.
    QVERIFY(!readBody(none, tableBlockText("block_number=\"1\"", "<other/>"), &error));
    QCOMPARE(error, QStringLiteral("Unexpected element other in PositionMetricTable, was expecting metric_bundle"));
}

// The generated moc file is included below because a class with Q_OBJECT is defined in this source
// file; without it the meta-object that lists the slots would be missing at link time.
CORVETH_TEST_GUILESS_MAIN(TestBlockReplies)
#include "tst_blockreplies.moc"
