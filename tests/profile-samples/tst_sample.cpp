// A profile's sample: its XML form read and written back (defaults, trees,
// live threads, unwind errors, metrics, thread backtraces), readers that
// fail, a window read without the stream reader as the stream reader reads
// it and the texts left to the stream reader, copies, thread metrics beyond
// the signed range and the histogram bin count.

#include "common/envswitches.h"
#include "common/syscalls.h"
#include "profiler/data/plainwindowreader.h"
#include "sampletesting.h"
#include "testmain.h"

#include <QTest>

using namespace SampleTesting;

namespace {

// What a sample holds, in one line.
QString summary(const Sample &sample)
{
    // Builds the text that the tests compare in place of the samples. Parts are appended in a
    // fixed order and joined by single spaces, so a change of order or wording here breaks the
    // expected strings in roundTrip_data.
    QStringList parts;
    parts << QStringLiteral("new=%1 hosts=%2 ignore=%3")
                 .arg(sample.newCount())
                 .arg(sample.numHosts())
                 .arg(sample.ignoreSample() ? "yes" : "no");
    QStringList live;
    for (int tid : sample.liveThreads())
        live << QString::number(tid);
    // The part is left out when no thread is live, so rows without live threads carry no "live="
    // in their expected text. Unwind errors, metrics and threads vanish the same way when there
    // are none, while "cpu=", "gpu=" and "mem=" are written for every sample.
    if (!live.isEmpty())
        parts << QStringLiteral("live=") + live.join(QLatin1Char(','));
    // Held in a local so that cbegin and cend belong to one container, whether or not the getter
    // returns a copy.
    const QMap<int, int> errors = sample.unwindErrors();
    for (auto it = errors.cbegin(); it != errors.cend(); ++it)
        parts << QStringLiteral("unw%1=%2").arg(it.key()).arg(it.value());
    for (const ScalarMetric &metric : sample.metrics())
        parts << QStringLiteral("%1:%2x%3").arg(metric.name(), metric.value().toString()).arg(metric.count());
    for (const auto &[tid, thread] : sample.threadBacktraces()) {
        // Key and metric name are shown side by side because they can differ: a thread metric read
        // as "L1 misses" keeps that key but is named L1_misses. The quotes make a space in the key
        // visible. The value is not shown.
        QStringList metrics;
        for (auto it = thread.metrics().cbegin(); it != thread.metrics().cend(); ++it)
            metrics << QStringLiteral("'%1'=%2").arg(it.key(), it.value().name());
        const ThreadHostInfo host = thread.hostInfo();
        // The calls with two strings fill two markers at once: %2 and %3 take kind and host, %11
        // and %12 the tree and the metrics. A thread without metrics leaves %12 empty, so its part
        // ends in a space and the join adds another; expected texts need two spaces there.
        parts << QStringLiteral("t%1:%2@%3/%4/%5/%6/%7 cpu=%8 sleep=%9 fp=%10 %11 %12")
                     .arg(tid)
                     .arg(threadKindToString(thread.kind()), host.host)
                     .arg(host.pid)
                     .arg(host.rank)
                     .arg(host.lcores)
                     .arg(host.rcores)
                     .arg(thread.cputime())
                     .arg(thread.isSleeping() ? "y" : "n")
                     .arg(thread.footprint())
                     .arg(countsText(*thread.tree()), metrics.join(QLatin1Char(',')));
    }
    parts << QStringLiteral("cpu=") + countsText(*sample.cpuTree());
    // The two GPU trees appear only by the number of their first-level children, so a difference
    // deeper inside them does not show here. roundTrip and plainReadAsTheStreamReader also compare
    // the written XML for that reason.
    parts << QStringLiteral("gpu=%1 mem=%2").arg(sample.gpuTree()->childCount()).arg(sample.gpuMemoryTransferTree()->childCount());
    return parts.join(QLatin1Char(' '));
}

} // namespace

// Qt Test runs the private slots as test functions. A slot ending in _data fills a table, and the
// slot of the same name without that ending runs once per row, fetching the columns by name and
// type. The class has no fields, so each test builds its own samples; only histogramBins changes
// state of the process, through an environment variable.
class TestSample : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip_data();
    void roundTrip();
    void defaultSampleWritesNoChildren();
    void readFailures_data();
    void readFailures();
    void plainReadAsTheStreamReader_data();
    void plainReadAsTheStreamReader();
    void plainReadLeavesOtherTexts_data();
    void plainReadLeavesOtherTexts();
    void copies();
    void threadMetricRange();
    void histograms();
    void histogramBins_data();
    void histogramBins();
};

// "expected" is the summary after the first read. Where writing and reading again changes
// something, the row still states the first result and roundTrip adjusts the text.
void TestSample::roundTrip_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<QString>("expected");

    // A window read without a "new" attribute counts 0, unlike a default-constructed sample, whose
    // count is -1.
    QTest::newRow("no attributes") << "<sample/>" << "new=0 hosts=0 ignore=no cpu=[0,0/0,0] gpu=0 mem=0";
    // Footprint hashes are read as hexadecimal and shown in decimal: "1f" becomes #31. The
    // window's own active_cores and footprint go to the root of the CPU tree, ahead of the
    // parenthesis that holds its children.
    QTest::newRow("attributes, root counts and CPU nodes")
        << "<sample new=\"3\" num_hosts=\"2\" ignore_sample=\"true\" active_cores=\"4\">"
           "<footprint hash=\"2\" sleeping_cores=\"1\"/>"
           "<node function=\"main\" file=\"m.c\" line=\"1\" active_cores=\"4\" ac_cycles=\"7\">"
           "<footprint hash=\"1f\" active_cores=\"1\"/></node></sample>"
        << "new=3 hosts=2 ignore=yes cpu=[4,0/0,0]#2=active=0(0) sleeping=1(0)(main[4,0/0,0]{ac:cycles=7}#31=active=1(0) "
           "sleeping=0(0)) gpu=0 mem=0";
    QTest::newRow("ignore_sample is case-sensitive") << "<sample ignore_sample=\"True\"/>"
                                                     << "new=0 hosts=0 ignore=no cpu=[0,0/0,0] gpu=0 mem=0";
    // Here and in the rows below, + binds more tightly than <<, so the literals and the metric
    // element become one cell before the row takes them.
    QTest::newRow("GPU trees")
        << "<sample><gpu-profile process-hits=\"1\" kernel-hits=\"1\"><node function=\"k\" process-hits=\"1\" "
           "kernel-hits=\"1\"/></gpu-profile><gpu_mem_psv><node function=\"copy\">" + metricElement("bytes", "8")
               + "</node></gpu_mem_psv></sample>"
        << "new=0 hosts=0 ignore=no cpu=[0,0/0,0] gpu=1 mem=1";
    // The empty part between the commas is read as thread 0, and the ids come out in ascending
    // order: "5,,7" gives 0,5,7.
    QTest::newRow("live threads with an empty part")
        << "<sample><live_threads><![CDATA[5,,7]]></live_threads></sample>"
        << "new=0 hosts=0 ignore=no live=0,5,7 cpu=[0,0/0,0] gpu=0 mem=0";
    // Code 3 is given twice, first with 2 and then with 5, and 5 remains instead of a sum of 7.
    // Code 9 is kept with its count of 0 until the sample is written.
    QTest::newRow("unwind errors: the later count wins, a zero count is not written")
        << "<sample><unw_err code=\"3\" count=\"2\"/><unw_err code=\"3\" count=\"5\"/>"
           "<unw_err code=\"9\" count=\"0\"/></sample>"
        << "new=0 hosts=0 ignore=no unw3=5 unw9=0 cpu=[0,0/0,0] gpu=0 mem=0";
    QTest::newRow("metric names with spaces")
        << "<sample>" + metricElement("L1 misses", "40") + metricElement("cycles", "9") + "</sample>"
        << "new=0 hosts=0 ignore=no L1_misses:40x1 cycles:9x1 cpu=[0,0/0,0] gpu=0 mem=0";
    // Nothing of the first thread 7 survives, neither host "a" nor cputime 1. The footprint is the
    // largest unsigned 64-bit value, which a signed type on the way would spoil. Thread 2 comes
    // first although it is read last, and shows the values used when attributes are missing.
    QTest::newRow("threads: a later tid replaces, unknown kinds are pthreads, metric keys keep spaces")
        << "<sample><thread type=\"main\" tid=\"7\" host=\"a\" cputime=\"1\"/>"
           "<thread type=\"gpu\" tid=\"7\" host=\"n1\" pid=\"99\" rank=\"3\" lcores=\"8\" rcores=\"4\" "
           "cputime=\"250\" sleep=\"yes\" footprint=\"18446744073709551615\">"
           "<node function=\"main\" file=\"m.c\" line=\"1\"><node function=\"poll\" file=\"m.c\" line=\"9\"/></node>"
           + metricElement("L1 misses", "3") + "</thread>"
           "<thread tid=\"2\"/></sample>"
        << "new=0 hosts=0 ignore=no t2:pthread@/0/0/0/0 cpu=0 sleep=n fp=0 [0,0/0,0]  "
           "t7:pthread@n1/99/3/8/4 cpu=250 sleep=y fp=18446744073709551615 [0,0/0,0](main[0,0/0,0](poll[0,0/0,0])) "
           "'L1 misses'=L1_misses cpu=[0,0/0,0] gpu=0 mem=0";
    // The unexpected element has a child of its own, so the reader has to skip the whole subtree;
    // stopping at the inner end tag would lose the place, and the metric behind it would not be
    // read as the window's.
    QTest::newRow("unexpected elements are skipped")
        << "<sample new=\"1\"><future a=\"b\"><inner/></future>" + metricElement("cycles", "2") + "</sample>"
        << "new=1 hosts=0 ignore=no cycles:2x1 cpu=[0,0/0,0] gpu=0 mem=0";
}

// Reads, writes, reads again and writes again. The first summary checks the reader against the
// row, the second that writing lost nothing but the known exceptions.
void TestSample::roundTrip()
{
    QFETCH(QString, xml);
    QFETCH(QString, expected);
    Sample sample;
    QString error;
    QVERIFY2(readSample(sample, xml, &error), qPrintable(error));
    QCOMPARE(summary(sample), expected);

    const QString written = sample.toXmlString();
    Sample again;
    QVERIFY2(readSample(again, written, &error), qPrintable(error));
    // A count of 0 is not written, so that error is gone after the trip;
    // a thread metric is written under its own name, which has no spaces.
    QCOMPARE(summary(again),
             QString(expected).remove(QStringLiteral(" unw9=0")).replace(QStringLiteral("'L1 misses'"), QStringLiteral("'L1_misses'")));
    // The second text must equal the first byte for byte, which also covers what the writer emits
    // but the summary leaves out, such as the inside of the GPU trees.
    QCOMPARE(again.toXmlString(), written);
}

void TestSample::defaultSampleWritesNoChildren()
{
    const Sample sample;
    QCOMPARE(sample.newCount(), -1);
    QCOMPARE(sample.rank(), -1);
    // Compared as a whole text, so it fixes the order of the attributes too, and that zero core
    // counts, empty trees and empty maps add nothing.
    QCOMPARE(sample.toXmlString(), QStringLiteral("<sample new=\"-1\" num_hosts=\"0\" ignore_sample=\"false\"/>"));
}

// An empty "error" cell means that any message will do; a filled one must match exactly.
void TestSample::readFailures_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<QString>("error");

    QTest::newRow("a CPU node whose footprint does not end")
        << "<sample><node function=\"f\"><footprint hash=\"1\">" << "failed to read 'footprint' end element";
    // The message is the same as in the row above: an error raised deep in a thread's tree comes
    // up through the thread's reader unchanged.
    QTest::newRow("a thread whose node fails")
        << "<sample><thread tid=\"4\"><node function=\"f\"><footprint hash=\"1\">"
        << "failed to read 'footprint' end element";
    QTest::newRow("live threads holding an element") << "<sample><live_threads>1<b/></live_threads></sample>" << "";
    // This text ends within a start tag, the next one after a complete node with only the window
    // still open. Both have to fail, since a partly read sample must not pass for a whole one.
    QTest::newRow("text that breaks off inside a node")
        << "<sample new=\"1\"><node function=\"main\" active_cores=\"1\"><node function=\"f\"" << "";
    QTest::newRow("text that breaks off between children")
        << "<sample new=\"1\"><node function=\"main\" active_cores=\"1\"/>" << "";
}

void TestSample::readFailures()
{
    QFETCH(QString, xml);
    QFETCH(QString, error);
    Sample sample;
    QString text;
    // The result and the message go together: a failing read has to return false and also fill in
    // the text, even where the row does not name it.
    QVERIFY(!readSample(sample, xml, &text));
    QVERIFY(!text.isEmpty());
    if (!error.isEmpty())
        QCOMPARE(text, error);
}

void TestSample::plainReadAsTheStreamReader_data()
{
    QTest::addColumn<QByteArray>("xml");
    // Whether the stream reader reads the window.
    QTest::addColumn<bool>("reads");

    QTest::newRow("an empty window") << QByteArray("<sample new=\"2\" num_hosts=\"1\"/>") << true;
    // Varies what XML allows in layout: single and double quotes, tabs and line breaks between
    // attributes, spaces around "=", and an empty node written both as one tag and as a pair.
    QTest::newRow("trees, counts, metrics, kinds and libraries")
        << QByteArray("<sample new=\"3\" num_hosts=\"2\" ignore_sample=\"true\" active_cores=\"4\">\n"
                      "  <node function=\"main\" file=\"/src/m.c\" line=\"12\" address=\"4096\" active_cores=\"4\"\n"
                      "\tactive_main_threads=\"2\" ac_cycles=\"7\" mt_cycles=\"3\" special=\"main\">\r\n"
                      "    <node function='f' file='/src/f.c' line='3' library=\"libf.so\" sleeping_cores=\"2\"/>\n"
                      "    <node function=\"g\" merge_ignores_address=\"yes\" processes=\"0-3\" special=\"omp\"></node>\n"
                      "  </node>\n"
                      "  <node function=\"start_thread\" special=\"openmp_thread\"  active_cores = \"1\" />\n"
                      "</sample>")
        << true;
    // The same node has two footprints and then a child, and the first footprint holds only white
    // space before its end tag. None of these may send the window to the stream reader.
    QTest::newRow("footprints of the root and of a node, empty or closed")
        << QByteArray("<sample><footprint hash=\"2\" sleeping_cores=\"1\"/>"
                      "<node function=\"main\" active_cores=\"4\"><footprint hash=\"1f\" active_cores=\"1\">  "
                      "</footprint><footprint hash=\"20\" active_cores=\"2\"/><node function=\"f\"/></node></sample>")
        << true;
    // Mixes raw UTF-8 with named, decimal and hexadecimal references, also within a number:
    // "&#49;&#x32;" stands for the characters 1 and 2, so the line is 12. 0x1F600 and 128512 are
    // the same code point, beyond the 16-bit range, so it takes two UTF-16 units in a QString.
    QTest::newRow("references and characters beyond ASCII")
        << QByteArray("<sample><node function=\"std::vector&lt;int&gt;::operator&amp;&amp;\" "
                      "file=\"/home/j\xc3\xbcrgen/\xe2\x82\xac.c\" library='&quot;q&apos;' line=\"&#49;&#x32;\">"
                      "<node function=\"smile \xf0\x9f\x98\x80 &#x1F600; &#128512; &#xe9;&#233; &#60;\"/>"
                      "</node></sample>")
        << true;
    // 2000 nested nodes with a leaf below them; the names repeat f0 to f6. The second loop has to
    // write as many end tags as the first wrote start tags.
    QByteArray deep("<sample>");
    for (int i = 0; i < 2000; ++i)
        deep += "<node function=\"f" + QByteArray::number(i % 7) + "\" active_cores=\"1\">";
    deep += "<node function=\"leaf\"/>";
    for (int i = 0; i < 2000; ++i)
        deep += "</node>";
    deep += "</sample>";
    QTest::newRow("a deep tree") << deep << true;

    // The rest of the window after what the stream reader is needed for,
    // read by it: what the writer puts after the trees, and what the
    // reader without it leaves at the window's level.
    const QByteArray trees = "<sample new=\"1\" active_cores=\"2\"><node function=\"main\" active_cores=\"2\">"
                             "<node function=\"f\" active_cores=\"2\"/></node>";
    // "trees" leaves the window open, so each row that is to be read must bring its own
    // "</sample>".
    QTest::newRow("metrics, live threads, unwind errors and threads after the trees")
        << trees + metricElement("L1 misses", "40").toUtf8()
               + "<live_threads><![CDATA[5,7]]></live_threads><unw_err code=\"3\" count=\"2\"/>"
                 "<thread type=\"main\" tid=\"7\" host=\"n1\" cputime=\"250\"><node function=\"main\"/></thread>"
                 "</sample>"
        << true;
    QTest::newRow("GPU trees after the trees")
        << trees + "<gpu-profile process-hits=\"1\" kernel-hits=\"1\"><node function=\"k\" process-hits=\"1\" "
                   "kernel-hits=\"1\"/></gpu-profile></sample>"
        << true;
    QTest::newRow("a comment, then more trees")
        << trees + "<!-- later --><node function=\"g\" active_cores=\"1\"/></sample>" << true;
    // The tab alone does not make the whole window go to the stream reader, because it comes after
    // complete trees: the trees already read are kept and only the rest is handed over. Node "c"
    // shows that reading goes on past it.
    QTest::newRow("a first-level node with a tab in a value, and one after it")
        << trees + "<node function=\"a\tb\"/><node function=\"c\"/></sample>" << true;
    QTest::newRow("a footprint that holds an element")
        << trees + "<footprint hash=\"3\" active_cores=\"1\"><x/></footprint></sample>" << true;
    // The rest fails where the stream reader fails the whole window.
    QTest::newRow("a rest that breaks off") << trees + "<metric name=\"cycles\"" << false;
    QTest::newRow("a rest with an undeclared prefix") << trees + "<a:b/></sample>" << false;
    // White space after the root element is well-formed XML, whereas the text in the next row is
    // not.
    QTest::newRow("space after the window") << trees + "</sample> " << true;
    QTest::newRow("text after the window") << trees + "</sample>x" << false;
    // The end is missing at the window's level, which counts as Failed. A break inside a tree is
    // NotPlain instead, as a row of plainReadLeavesOtherTexts shows.
    QTest::newRow("a window that breaks off between trees") << trees << false;
}

// The window reads as the stream reader's readers read it, to the last
// attribute of every node, or fails where the stream reader fails.
void TestSample::plainReadAsTheStreamReader()
{
    QFETCH(QByteArray, xml);
    QFETCH(bool, reads);
    std::unique_ptr<Sample> plain;
    // NotPlain would fail either kind of row, so each text here also has to be one that
    // readPlainWindow takes on itself.
    QCOMPARE(readPlainWindow(xml, &plain), reads ? PlainWindow::Read : PlainWindow::Failed);
    Sample streamed;
    QXmlStreamReader reader(xml);
    QString error;
    // The order matters: move to the window's start tag, let the sample read up to its end, then
    // demand that the next token ends the document. Without that last step "</sample>x" would
    // count as read.
    const bool streamedReads = reader.readNextStartElement() && streamed.readXml(reader, &error)
                               && reader.readNext() == QXmlStreamReader::EndDocument && !reader.hasError();
    // Checks the row's own flag against the stream reader, so a wrong "reads" cell shows up here.
    QCOMPARE(streamedReads, reads);
    if (!reads) {
        // A failed read leaves no half-filled sample behind.
        QVERIFY(!plain);
        return;
    }
    QVERIFY(plain);
    QCOMPARE(summary(*plain), summary(streamed));
    QCOMPARE(plain->toXmlString(), streamed.toXmlString());
    // Lists every CPU node, parents first, with the address, file path, library and flags. The
    // explicit stack avoids recursion on the deep row. Children are pushed last to first so that
    // they are popped in order: for "main" with f and g, g goes in first and f comes out first.
    // The lines hold no depth; the XML comparison above covers the shape.
    const auto frames = [](const Sample &sample) {
        QStringList lines;
        std::vector<const PSVModelItem *> pending{sample.cpuTree()};
        while (!pending.empty()) {
            const auto *item = static_cast<const OrqPSVModelItem *>(pending.back());
            pending.pop_back();
            lines << QStringLiteral("%1|%2|%3|%4|%5")
                         .arg(item->position().toStringWithAddress(), item->position().file.filePath(),
                              item->library())
                         .arg(item->specialKind())
                         .arg(item->mergeIgnoresAddress());
            for (int i = item->childCount() - 1; i >= 0; --i)
                pending.push_back(item->child(i));
        }
        return lines;
    };
    QCOMPARE(frames(*plain), frames(streamed));
}

void TestSample::plainReadLeavesOtherTexts_data()
{
    QTest::addColumn<QByteArray>("xml");

    // Inside a tree, or in the window's start tag: the stream reader reads
    // the whole window, as it takes these differently or alone reads them.
    const auto tree = [](const QByteArray &inner) {
        // Puts the text under test inside a node of an otherwise readable window, so that it alone
        // decides the result; "node" does the same for the attributes of an inner node.
        return "<sample><node function=\"f\" active_cores=\"1\">" + inner + "</node></sample>";
    };
    const auto node = [&tree](const QByteArray &attributes) { return tree("<node " + attributes + "/>"); };
    QTest::newRow("a comment") << tree("<!-- c -->");
    QTest::newRow("character data") << tree("<![CDATA[x]]>");
    QTest::newRow("a processing instruction") << tree("<?pi x?>");
    QTest::newRow("text") << tree("text");
    QTest::newRow("another element") << tree("<metric name=\"cycles\"/>");
    // The same element in a footprint after the trees hands over only the rest of the window;
    // below a node the whole window is left.
    QTest::newRow("an element below a footprint") << tree("<footprint hash=\"1\"><x/></footprint>");
    QTest::newRow("a prefixed element") << tree("<a:node xmlns:a=\"u\"/>");
    QTest::newRow("a prefixed attribute") << node("a:function=\"f\"");
    QTest::newRow("a namespace declaration") << node("xmlns=\"u\" function=\"f\"");
    // Only the entities predefined by XML have a meaning without a document type, and "ent" is not
    // one of them.
    QTest::newRow("an entity of a document type") << node("function=\"&ent;\"");
    QTest::newRow("a tab, which a value's normalisation turns into a space") << node("function=\"a\tb\"");
    QTest::newRow("a line break in a value") << node("function=\"a\nb\"");
    // In XML a referenced line feed is exempt from the normalisation that turns a literal one into
    // a space.
    QTest::newRow("a referenced line feed") << node("function=\"a&#10;b\"");
    QTest::newRow("a reference to no character") << node("function=\"&#0;\"");
    QTest::newRow("an empty reference") << node("function=\"&#x;\"");
    QTest::newRow("an upper-case hexadecimal mark") << node("function=\"&#X41;\"");
    QTest::newRow("a reference without its semicolon") << node("function=\"&amp\"");
    QTest::newRow("a control character") << node("function=\"a\x01\"");
    // Left to the stream reader although XML 1.0 permits this character.
    QTest::newRow("delete") << node("function=\"a\x7f\"");
    QTest::newRow("an overlong sequence") << node("function=\"\xc0\x80\"");
    QTest::newRow("a lone continuation byte") << node("function=\"\x80\"");
    QTest::newRow("a surrogate") << node("function=\"\xed\xa0\x80\"");
    QTest::newRow("a noncharacter") << node("function=\"\xef\xbf\xbe\"");
    // The first two bytes of the three-byte sequence E2 82 AC that the row with characters beyond
    // ASCII reads; the closing quote comes where the third is due.
    QTest::newRow("a sequence cut short") << node("function=\"\xe2\x82\"");
    QTest::newRow("a '<' in a value") << node("function=\"a<b\"");
    QTest::newRow("an attribute given twice") << node("function=\"f\" function=\"g\"");
    QTest::newRow("attributes without space between") << node("function=\"f\"line=\"1\"");
    QTest::newRow("an unquoted value") << node("function=f");
    QTest::newRow("an end tag of another name") << QByteArray("<sample><node function=\"f\"></nodes></sample>");
    QTest::newRow("a window that breaks off in a tree") << QByteArray("<sample><node function=\"f\">");
    QTest::newRow("a namespace declared by the window") << QByteArray("<sample xmlns:a=\"u\"><a:x/></sample>");
    // A tab in the window's own tag comes before any tree, so there is nothing to keep and the
    // whole text is left.
    QTest::newRow("a tab in a value of the window") << QByteArray("<sample new=\"1\t\"/>");
    QTest::newRow("space before the window") << QByteArray(" <sample/>");
    // After "</sample>" a trailing space is read, but after a window written as a single empty tag
    // it is not taken.
    QTest::newRow("space after an empty window") << QByteArray("<sample/> ");
    QTest::newRow("another root") << QByteArray("<window/>");
}

// Each is left to the stream reader, which reads it or says what is wrong.
void TestSample::plainReadLeavesOtherTexts()
{
    QFETCH(QByteArray, xml);
    std::unique_ptr<Sample> plain;
    // With NotPlain there is no result at all, so a caller can start again from the beginning of
    // the text.
    QCOMPARE(readPlainWindow(xml, &plain), PlainWindow::NotPlain);
    QVERIFY(!plain);
}

void TestSample::copies()
{
    Sample sample;
    QVERIFY(readSample(sample, QStringLiteral("<sample new=\"2\" num_hosts=\"1\"><node function=\"main\" "
                                              "active_cores=\"1\"/></sample>")));
    sample.setTag(42);
    // ThreadHostInfo is filled by position, so the values differ enough for the checks below to
    // tell the pid, 77, from its neighbours.
    sample.addThreadBacktrace(chain({QStringLiteral("main"), QStringLiteral("work")}), 5,
                              ThreadHostInfo{2, 77, 4, 2, QStringLiteral("n1")}, ThreadLabel{QStringLiteral("w"), true},
                              ThreadKind::OpenMP, 300, true);
    // Metric and footprint are set only so that their absence from the copy means something.
    sample.setThreadMetric(5, QStringLiteral("cycles"), qint64(12));
    sample.setThreadFootprint(5, 99);

    // The deep copy clones the trees; its backtraces keep all but their
    // metrics and footprints.
    const Sample copy(sample);
    // Different pointers with equal contents show a clone; either check alone would also pass for
    // a shared or an empty tree.
    QVERIFY(copy.cpuTree() != sample.cpuTree());
    QCOMPARE(countsText(*copy.cpuTree()), countsText(*sample.cpuTree()));
    QCOMPARE(copy.tag(), qint64(42));
    QVERIFY(copy.threadTree(5) != sample.threadTree(5));
    QCOMPARE(countsText(*copy.threadTree(5)), countsText(*sample.threadTree(5)));
    const ThreadBacktrace &thread = copy.threadBacktraces().at(5);
    QCOMPARE(thread.hostInfo().host, QStringLiteral("n1"));
    QCOMPARE(thread.hostInfo().pid, 77);
    QCOMPARE(thread.kind(), ThreadKind::OpenMP);
    QCOMPARE(thread.cputime(), quint64(300));
    QVERIFY(thread.isSleeping());
    QCOMPARE(thread.label().text, QStringLiteral("w"));
    QVERIFY(thread.metrics().isEmpty());
    QCOMPARE(thread.footprint(), quint64(0));
    // The source keeps its footprint of 99, so the 0 in the copy was not caused by a change to the
    // original.
    QCOMPARE(sample.threadBacktraces().at(5).footprint(), quint64(99));

    // The flag copy shares the trees.
    const Sample shallow(sample, true);
    QCOMPARE(shallow.cpuTree(), sample.cpuTree());
    // Neither form takes over the source's count of 2: the flag gives 0 when true and 1 when
    // false.
    QCOMPARE(shallow.newCount(), 0);
    QCOMPARE(Sample(sample, false).newCount(), 1);

    // Assignment copies deeply, as the copy constructor does.
    Sample assigned;
    // Declared first and assigned afterwards, because "Sample assigned = sample" would call the
    // copy constructor instead of operator=.
    assigned = sample;
    QVERIFY(assigned.cpuTree() != sample.cpuTree());
    // Compared with the copy and not with the source, whose summary still has the thread's metric
    // and fp=99.
    QCOMPARE(summary(assigned), summary(copy));
}

void TestSample::threadMetricRange()
{
    Sample sample;
    const quint64 largest = quint64(std::numeric_limits<qint64>::max());
    // Thread 1 is not known before this call; setting the metric creates its entry, which at(1)
    // then finds. A code of 0 means that nothing was raised.
    QCOMPARE(raisedCode([&] { sample.setThreadMetric(1, QStringLiteral("m"), largest); }), 0);
    QCOMPARE(sample.threadBacktraces().at(1).metrics().value(QStringLiteral("m")).value().toString(),
             QString::number(largest));
    QString message;
    // The sum is unsigned, so it does not overflow: it is 2^63, the first value past the signed
    // range.
    QCOMPARE(raisedCode([&] { sample.setThreadMetric(1, QStringLiteral("m"), largest + 1); }, &message), 21006);
    QCOMPARE(message, QStringLiteral("Sample thread metric 'm' value '9223372036854775808' does not fit within qint64"));
}

void TestSample::histograms()
{
    Sample sample;
    QVERIFY(readSample(sample, QStringLiteral("<sample ignore_sample=\"true\">%1%2</sample>")
                                   .arg(metricElement(QStringLiteral("a"), QStringLiteral("5")),
                                        metricElement(QStringLiteral("b"), QStringLiteral("7")))));
    // "a" over the range given, "b" (whose given range is undefined) over
    // its own minimum and maximum.
    sample.initHistograms(4, {{QStringLiteral("a"), {MetricValue(0), MetricValue(8)}},
                              {QStringLiteral("b"), {MetricValue(), MetricValue(9)}}});
    const SampleHistogram histograms = sample.histograms();
    QVERIFY(histograms.ignoreSample());
    // The parentheses keep the comma inside the braces from splitting the macro's arguments.
    QCOMPARE(histograms.histograms().keys(), (QStringList{"a", "b"}));
    const MetricHistogram a = histograms.histograms().value(QStringLiteral("a"));
    QCOMPARE(a.bins().size(), 4);
    // Four bins over 0 to 8 are 2 wide each, so the value 5 falls into the third, index 2, which
    // covers 4 to 6.
    QCOMPARE(a.bins().at(2).count, 1);
    QCOMPARE(a.max().toString(), QStringLiteral("8"));
    // One undefined bound discards the whole given range: the maximum is b's only value, 7, and
    // not the 9 passed in.
    QCOMPARE(histograms.histograms().value(QStringLiteral("b")).max().toString(), QStringLiteral("7"));

    // Set back: a name the map lacks gets an empty histogram.
    sample.setHistograms({{QStringLiteral("a"), a}});
    // (Compared by their forms: a histogram with an empty bin equals none.)
    const MetricHistogram setBack = sample.metrics().value(QStringLiteral("a")).histogram();
    QCOMPARE(setBack.encode(), a.encode());
    QCOMPARE(setBack.max().toString(), a.max().toString());
    // "b" had a histogram from initHistograms, so being empty now shows that it was replaced and
    // not merely left alone.
    QVERIFY(sample.metrics().value(QStringLiteral("b")).histogram().isEmpty());
}

// Unset, zero, negative and unreadable values all fall back to 20 bins. A null QByteArray stands
// for an unset variable.
void TestSample::histogramBins_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<int>("bins");

    QTest::newRow("unset") << QByteArray() << 20;
    QTest::newRow("0") << QByteArray("0") << 20;
    QTest::newRow("-3") << QByteArray("-3") << 20;
    QTest::newRow("not a number") << QByteArray("many") << 20;
    QTest::newRow("64") << QByteArray("64") << 64;
}

void TestSample::histogramBins()
{
    QFETCH(QByteArray, value);
    QFETCH(int, bins);
    const QByteArray name = envSwitchName("SAMPLER_NUM_HISTOGRAM_BINS");
    // Each row sets or removes the variable itself, so none depends on the row before it.
    if (value.isNull())
        sc_unsetenv(name.constData());
    else
        sc_setenv(name.constData(), value.constData(), 1);
    // The count has to be read from the environment at each call: a value kept from the first row
    // would still be 20 in the row that expects 64.
    QCOMPARE(numHistogramBins(), bins);
    sc_unsetenv(name.constData());
}

// The class with Q_OBJECT is defined in a .cpp file, so its generated moc code has to be included
// here, after the definition.
CORVETH_TEST_GUILESS_MAIN(TestSample)
#include "tst_sample.moc"
