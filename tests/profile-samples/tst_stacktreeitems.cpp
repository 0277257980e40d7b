// The profiler's stack-tree items: the kinds and libraries of the CPU-side
// items and their merge, the CPU item's counts, footprints and metric
// attributes in XML, its merge by frame and kind, the adding of thread
// backtraces, its checks and text dumps; the GPU kernel item's hits, stall
// weights, sample adders and dump; the memory-transfer item's metric
// elements; reads of damaged trees.

#include "profiler/data/gpuprofilepsvmodelitem.h"
#include "profiler/data/gpuprofilerstallreason.h"
#include "profiler/data/orqpsvmodelitem.h"
#include "profiler/data/scalarmetricspsvmodelitem.h"
#include "sampletesting.h"
#include "testmain.h"
#include "testsupport.h"

#include <QRegularExpression>
#include <QTest>

#include <limits>
#include <sstream>

using namespace SampleTesting;

// A slot ending in _data fills the table for the slot of the same name. Many tests compare trees
// through countsText, which prints a frame as f[active cores,sleeping cores/active main
// threads,sleeping main threads], then metrics as {ac:name=value} for cores and {mt:name=value}
// for main threads, then footprints as #hash, then the children in parentheses.
class TestStackTreeItems : public QObject
{
    Q_OBJECT

private slots:
    void orqReadWrite_data();
    void orqReadWrite();
    void orqMerge();
    void addThreadBacktrace();
    void addThreadBacktraceErrors_data();
    void addThreadBacktraceErrors();
    void gpuReadWrite_data();
    void gpuReadWrite();
    void scalarMetricsItem();
    void specialKinds();
    void mergeLibraryAndKind_data();
    void mergeLibraryAndKind();
    void deprecatedReplyHandlerEntryPoints();
    void openMpRuntime();
    void countArithmetic();
    void treeAssertion();
    void orqTextForms();
    void gpuSampleAdders();
    void gpuTextsAndEquality();
    void damagedTrees_data();
    void damagedTrees();
};

void TestStackTreeItems::orqReadWrite_data()
{
    QTest::addColumn<QString>("node");
    QTest::addColumn<QString>("counts");

    const QString frame = QStringLiteral("function=\"f\" file=\"f.c\" line=\"3\" ");
    // The range 0-3 names four processes, and each stands for one active core and one active main
    // thread.
    QTest::newRow("processes stand for active cores and main threads")
        << QStringLiteral("<node %1processes=\"0-3\"/>").arg(frame) << "f[4,0/4,0]";
    // One count attribute is enough to set processes aside: the main threads read 0 here, not 4.
    QTest::newRow("counts win over processes, missing ones read 0")
        << QStringLiteral("<node %1processes=\"0-3\" active_cores=\"2\"/>").arg(frame) << "f[2,0/0,0]";
    QTest::newRow("all four counts")
        << QStringLiteral("<node %1active_cores=\"5\" sleeping_cores=\"1\" active_main_threads=\"2\" "
                          "sleeping_main_threads=\"3\"/>")
               .arg(frame)
        << "f[5,1/2,3]";
    // "ff" is 255 in the printed form. The second element replaces the first and is not added to
    // it, so the 9 active cores are gone.
    QTest::newRow("footprints: hexadecimal hash, the later of two wins")
        << QStringLiteral("<node %1active_cores=\"1\"><footprint hash=\"ff\" active_cores=\"9\"/>"
                          "<footprint hash=\"ff\" sleeping_cores=\"2\"/></node>")
               .arg(frame)
        << "f[1,0/0,0]#255=active=0(0) sleeping=2(0)";
    // The values lie on both sides of 2^32, and the last one is 2^64 - 1, so a count that passed
    // through a 32-bit or signed type on the way would come out different.
    QTest::newRow("counts past 32 bits, beside a metric and a footprint")
        << QStringLiteral("<node %1active_cores=\"4294967296\" sleeping_cores=\"4294967295\" "
                          "active_main_threads=\"4294967294\" sleeping_main_threads=\"18446744073709551615\" "
                          "ac_cycles=\"7\"><footprint hash=\"ff\" active_cores=\"1\"/></node>")
               .arg(frame)
        << "f[4294967296,4294967295/4294967294,18446744073709551615]{ac:cycles=7}#255=active=1(0) sleeping=0(0)";
    // The prefix picks the map, ac_ for cores and mt_ for main threads, and the rest is the
    // metric's name. Negative and fractional values are kept.
    QTest::newRow("metric attributes of both maps")
        << QStringLiteral("<node %1active_cores=\"1\" ac_cycles=\"12\" mt_cycles=\"2.5\" ac_x=\"-3\"/>").arg(frame)
        << "f[1,0/0,0]{ac:cycles=12}{ac:x=-3}{mt:cycles=2.5}";
    // Skipping has to take the nested element along with the unknown one, or the following node g
    // would be read at the wrong depth.
    QTest::newRow("unknown child skipped, children still read")
        << QStringLiteral("<node %1active_cores=\"2\"><junk><deep/></junk>"
                          "<node function=\"g\" file=\"f.c\" line=\"4\" active_cores=\"1\"/></node>")
               .arg(frame)
        << "f[2,0/0,0](g[1,0/0,0])";
}

void TestStackTreeItems::orqReadWrite()
{
    QFETCH(QString, node);
    QFETCH(QString, counts);
    OrqPSVModelItem root;
    QString error;
    // The node is wrapped in a tree element because readItem fills the root from the outer
    // element, and the node under test becomes its first child.
    QVERIFY2(readItem(root, QStringLiteral("<tree>%1</tree>").arg(node), &error), qPrintable(error));
    QCOMPARE(root.childCount(), 1);
    QCOMPARE(countsText(*static_cast<OrqPSVModelItem *>(root.child(0))), counts);

    // Written and read back, the tree is the same.
    const QString text = writtenItem(root);
    OrqPSVModelItem again;
    QVERIFY(readItem(again, text));
    QCOMPARE(countsText(again), countsText(root));
    // Comparing the second text with the first shows that writing is stable, beyond what the
    // printed counts cover.
    QCOMPARE(writtenItem(again), text);
    // The rows with footprints use the hash 255, which must be written in hexadecimal again, as it
    // was read.
    if (counts.contains(QLatin1Char('#')))
        QVERIFY(text.contains(QLatin1String("hash=\"ff\"")));
}

void TestStackTreeItems::orqMerge()
{
    // An OpenMP region finds the frame of no kind; a thread kind does not.
    OrqPSVModelItem mine;
    QVERIFY(readItem(mine, QStringLiteral(
        "<tree><node function=\"f\" file=\"f.c\" line=\"3\" special=\"omp\" library=\"liba.so\" active_cores=\"1\" "
        "ac_t=\"18446744073709551615\"/></tree>")));
    OrqPSVModelItem theirs;
    QVERIFY(readItem(theirs, QStringLiteral(
        "<tree><node function=\"f\" file=\"f.c\" line=\"3\" library=\"libb.so\" active_cores=\"2\" ac_t=\"1\">"
        "<footprint hash=\"10\" active_cores=\"1\"/></node>"
        "<node function=\"f\" file=\"f.c\" line=\"3\" special=\"thread\" active_cores=\"4\"/></tree>")));
    // The first node of theirs falls on mine although one has the OpenMP kind and the other none.
    // The second has the same frame but a thread kind, so it becomes a child of its own.
    mine.merge(&theirs, nullptr);
    QCOMPARE(mine.childCount(), 2);
    auto *merged = static_cast<OrqPSVModelItem *>(mine.child(0));
    QCOMPARE(merged->specialKind(), quint32(OrqSpecialOmp));
    QCOMPARE(merged->library(), QStringLiteral("[multiple libraries]"));
    // The sum of the two unsigned values leaves the unsigned range, so it
    // is taken in double.
    QCOMPARE(countsText(*merged), QStringLiteral("f[3,0/0,0]{ac:t=1.84467440737096e+19}#16=active=1(0) sleeping=0(0)"));
    QCOMPARE(static_cast<OrqPSVModelItem *>(mine.child(1))->specialKind(), quint32(OrqSpecialThread));
}

// Adds three chains that share main. The second argument says whether the thread sleeps, the third
// whether the count goes to the main threads instead of the cores, and the last is a footprint
// hash.
void TestStackTreeItems::addThreadBacktrace()
{
    OrqPSVModelItem tree;
    const auto a = chain({QStringLiteral("main"), QStringLiteral("work")});
    const auto b = chain({QStringLiteral("main"), QStringLiteral("wait")});
    tree.addThreadBacktrace(a.get(), false, false, 0x20);
    // A hash of 0 records no footprint, so wait is printed without one.
    tree.addThreadBacktrace(b.get(), true, false, 0);
    // The same path again, now for the main thread: work keeps its one active core and gains one
    // active main thread, in its counts and in footprint 0x20, which is 32. The footprint stays on
    // the leaf and does not reach main.
    tree.addThreadBacktrace(a.get(), false, true, 0x20);
    QCOMPARE(countsText(tree), QStringLiteral("[1,1/1,0](main[1,1/1,0](work[1,0/1,0]#32=active=1(1) sleeping=0(0) "
                                              "wait[0,1/0,0]))"));
}

void TestStackTreeItems::addThreadBacktraceErrors_data()
{
    QTest::addColumn<QString>("backtrace");
    QTest::addColumn<int>("code");

    // A backtrace has to be a single path, so an item with two children is refused with its own
    // code.
    QTest::newRow("a chain item with two children")
        << "<tree><node function=\"a\" file=\"f.c\" line=\"1\"/><node function=\"b\" file=\"f.c\" line=\"2\"/></tree>"
        << 21013;
    QTest::newRow("a first frame that is not the target's")
        << "<tree function=\"other\" file=\"g.c\" line=\"7\"/>" << 21015;
    // The frame has another function and line, yet without a file it is accepted; code 0 stands
    // for no error raised.
    QTest::newRow("a frame without file matches any") << "<tree function=\"other\" line=\"7\"/>" << 0;
}

void TestStackTreeItems::addThreadBacktraceErrors()
{
    QFETCH(QString, backtrace);
    QFETCH(int, code);
    // The target has the frame main at m.c:1, against which the first frame of the chain is
    // checked.
    OrqPSVModelItem target(Position(QStringLiteral("main"), QStringLiteral("m.c"), 1, -1, 0), QString());
    OrqPSVModelItem chainRoot;
    QVERIFY(readItem(chainRoot, backtrace));
    // The root of a tree read from an element takes that element's frame.
    QCOMPARE(raisedCode([&] { target.addThreadBacktrace(&chainRoot, false, false, 0); }), code);
    // A refused backtrace must leave the target's counts as they were; an accepted one adds one
    // active core.
    QCOMPARE(target.sampleCounts().activeCores, quint64(code == 0 ? 1 : 0));
}

void TestStackTreeItems::gpuReadWrite_data()
{
    QTest::addColumn<QString>("node");
    QTest::addColumn<QString>("written");

    // Without the process-hits attribute the kernel hits, the kind and the stall weight are all
    // dropped, and the node is written with two zeros.
    QTest::newRow("without process hits nothing else is read")
        << "<node function=\"k\" kernel-hits=\"3\" special=\"cuda\" sync=\"2\"/>"
        << "<node function=\"k\" process-hits=\"0\" kernel-hits=\"0\"/>";
    // 1500000 is written as 1.5e+06 and 0.00001 as 1e-05. invalid_last is not written back.
    QTest::newRow("weights with six significant digits")
        << "<node function=\"k\" process-hits=\"1\" kernel-hits=\"2\" special=\"cuda\" unknown=\"0.125\" "
           "inst_fetch=\"1500000\" dropped=\"0.00001\" invalid_last=\"4\"/>"
        << "<node function=\"k\" process-hits=\"1\" kernel-hits=\"2\" special=\"cuda\" unknown=\"0.125\" "
           "inst_fetch=\"1.5e+06\" dropped=\"1e-05\"/>";
}

void TestStackTreeItems::gpuReadWrite()
{
    QFETCH(QString, node);
    QFETCH(QString, written);
    GpuProfilePSVModelItem root;
    // The root carries process hits of its own, as without them its kernel hits would not be read
    // either.
    QVERIFY(readItem(root, QStringLiteral("<tree process-hits=\"1\" kernel-hits=\"1\">%1</tree>").arg(node)));
    QCOMPARE(writtenItem(root), QStringLiteral("<tree process-hits=\"1\" kernel-hits=\"1\">%1</tree>").arg(written));

    // Merged with itself, hits and weights double and the kernel stays one node.
    std::unique_ptr<PSVModelItem> copy(root.clone());
    root.merge(copy.get(), nullptr);
    QCOMPARE(root.childCount(), 1);
    auto *kernel = static_cast<GpuProfilePSVModelItem *>(root.child(0));
    // Read afresh as the measure, since root already holds the doubled values. The row without
    // process hits compares 0 with 0.
    GpuProfilePSVModelItem single;
    QVERIFY(readItem(single, QStringLiteral("<tree process-hits=\"1\" kernel-hits=\"1\">%1</tree>").arg(node)));
    auto *one = static_cast<GpuProfilePSVModelItem *>(single.child(0));
    QCOMPARE(kernel->kernelHits(), 2 * one->kernelHits());
    // Doubling a floating-point number is exact, so the sums can be compared even for weights such
    // as 0.00001.
    QCOMPARE(kernel->stallReasonCounts().total(), 2 * one->stallReasonCounts().total());
}

void TestStackTreeItems::scalarMetricsItem()
{
    // %2 fills minimum, maximum, sum and mean alike, which is consistent for a metric made of a
    // single value.
    const QString metric = QStringLiteral("<metric name=\"%1\" num=\"1\" min=\"%2\" max=\"%2\" minRank=\"0\" "
                                          "maxRank=\"0\" sum=\"%2\" exact=\"yes\" mean=\"%2\" var=\"0\" M2=\"0\"/>");
    ScalarMetricsPSVModelItem root;
    QString error;
    // The node names bytes twice with an unknown element between them. The later one, 30, replaces
    // the first, and the unknown element is skipped.
    QVERIFY2(readItem(root, QStringLiteral("<gpu_mem_psv><node function=\"copy\" file=\"c.cu\" line=\"5\">%1<junk/>%2"
                                           "</node></gpu_mem_psv>")
                                .arg(metric.arg(QStringLiteral("bytes"), QStringLiteral("10")),
                                     metric.arg(QStringLiteral("bytes"), QStringLiteral("30"))),
                            &error),
             qPrintable(error));
    QCOMPARE(root.childCount(), 1);
    auto *node = static_cast<ScalarMetricsPSVModelItem *>(root.child(0));
    QCOMPARE(node->scalarMetrics().size(), 1);
    QCOMPARE(node->scalarMetrics().first().max().toString(), QStringLiteral("30"));

    ScalarMetricsPSVModelItem other;
    QVERIFY(readItem(other, QStringLiteral("<gpu_mem_psv><node function=\"copy\" file=\"c.cu\" line=\"5\">%1%2</node>"
                                           "</gpu_mem_psv>")
                                .arg(metric.arg(QStringLiteral("bytes"), QStringLiteral("50")),
                                     metric.arg(QStringLiteral("calls"), QStringLiteral("2")))));
    // bytes occurs in both trees and combines 30 and 50 into a count of 2 with the maximum 50;
    // calls is new and is added. node still points at root's own child, which the merge updates in
    // place.
    root.merge(&other, nullptr);
    QCOMPARE(node->scalarMetrics().size(), 2);
    QCOMPARE(node->scalarMetricMap().value(QStringLiteral("bytes")).count(), quint64(2));
    QCOMPARE(node->scalarMetricMap().value(QStringLiteral("bytes")).max().toString(), QStringLiteral("50"));

    // Written and read back, the same metrics stand before the children.
    ScalarMetricsPSVModelItem again;
    QVERIFY(readItem(again, writtenItem(root)));
    QCOMPARE(writtenItem(again), writtenItem(root));
}

void TestStackTreeItems::specialKinds()
{
    QCOMPARE(specialKindName(OrqSpecialMain), QStringLiteral("main"));
    QCOMPARE(specialKindName(0), QString());
    QCOMPARE(specialKindName(15), QStringLiteral("special-count"));
    QCOMPARE(specialKindName(16), QStringLiteral("[unknown special: 16"));
    // Starts at 1 because kind 0 has an empty name.
    for (quint32 kind = 1; kind < OrqSpecialCount; ++kind)
        QCOMPARE(specialKindFromName(specialKindName(kind)), kind);
    // The marker after the last kind can be printed but not read: its name gives 0, like an
    // unknown one. Names are case-sensitive, so "Main" gives 0 as well.
    QCOMPARE(specialKindFromName(QStringLiteral("special-count")), 0u);
    QCOMPARE(specialKindFromName(QStringLiteral("Main")), 0u);
    QList<quint32> threads;
    // Runs up to and including the marker, to show that it does not count as a thread kind.
    for (quint32 kind = 0; kind <= OrqSpecialCount; ++kind) {
        if (isThreadSpecial(kind))
            threads << kind;
    }
    QCOMPARE(threads, (QList<quint32>{2, 3, 4, 5, 10, 12}));

    // Kind 0 and an empty library write neither attribute; a misspelt kind
    // reads as 0.
    OrqPSVModelItem root;
    QVERIFY(readItem(root, QStringLiteral("<tree><node function=\"f\" special=\"Thread\"/>"
                                          "<node function=\"g\" special=\"mpi_monitor\" library=\"m.so\"/></tree>")));
    QCOMPARE(writtenItem(root), QStringLiteral("<tree><node function=\"f\"/>"
                                               "<node function=\"g\" special=\"mpi_monitor\" library=\"m.so\"/></tree>"));
    // mpi_monitor belongs to the thread kinds although its name does not say so.
    QVERIFY(static_cast<OrqPSVModelItem *>(root.child(1))->isThreadSpecial());
}

void TestStackTreeItems::mergeLibraryAndKind_data()
{
    QTest::addColumn<QString>("mine");
    QTest::addColumn<QString>("theirs");
    QTest::addColumn<QString>("result");

    // "library/kind" of the two roots, and of the merged one.
    QTest::newRow("empty takes the other's") << "/0" << "libfoo.so/0" << "libfoo.so/0";
    QTest::newRow("an empty other changes nothing") << "libfoo.so/0" << "/0" << "libfoo.so/0";
    QTest::newRow("equal libraries stay") << "libfoo.so/0" << "libfoo.so/0" << "libfoo.so/0";
    // Two different names give way to a fixed text, which then stays whatever is merged into it,
    // as the next row shows.
    QTest::newRow("different libraries") << "libfoo.so/0" << "libbar.so/0" << "[multiple libraries]/0";
    QTest::newRow("multiple stays multiple") << "[multiple libraries]/0" << "libfoo.so/0" << "[multiple libraries]/0";
    // Kind 7 is the OpenMP region and 3 a thread kind. In these rows the kind changes just from 0
    // to 7; an item that has a kind keeps it, and a thread kind is not passed on.
    QTest::newRow("none merged with omp becomes omp") << "/0" << "/7" << "/7";
    QTest::newRow("omp merged with none stays omp") << "/7" << "/0" << "/7";
    QTest::newRow("thread merged with omp stays thread") << "/3" << "/7" << "/3";
    QTest::newRow("none merged with thread stays none") << "/0" << "/3" << "/0";
}

void TestStackTreeItems::mergeLibraryAndKind()
{
    QFETCH(QString, mine);
    QFETCH(QString, theirs);
    QFETCH(QString, result);
    // Splits the text at the slash. This works because no library name in the table contains one.
    const auto make = [](const QString &text) {
        auto item = std::make_unique<OrqPSVModelItem>();
        item->setLibrary(text.section(QLatin1Char('/'), 0, 0));
        item->setSpecial(text.section(QLatin1Char('/'), 1).toUInt());
        return item;
    };
    auto a = make(mine);
    auto b = make(theirs);
    // The two roots merge their own library and kind directly, with no search for a matching
    // frame.
    a->merge(b.get(), nullptr);
    QCOMPARE(QStringLiteral("%1/%2").arg(a->library()).arg(a->specialKind()), result);
}

void TestStackTreeItems::deprecatedReplyHandlerEntryPoints()
{
    OrqPSVModelItem cpu;
    ScalarMetricsPSVModelItem transfers;
    GpuProfilePSVModelItem gpu;
    const QString x = QStringLiteral("x");
    // The casts bring the three item classes to one pointer type, which the list in the loop
    // needs.
    for (SaxHandler *handler : {static_cast<SaxHandler *>(&cpu), static_cast<SaxHandler *>(&transfers),
                                static_cast<SaxHandler *>(&gpu)}) {
        // The lambdas hold handler and x by reference, so they must run within this pass of the
        // loop. Their order has to match that of the names below, since both are indexed by i.
        const std::function<void()> calls[] = {
            [&] { handler->getNestedStruct(x); },
            [&] { handler->nestedResponse(x, nullptr); },
            [&] { handler->readAttributes(x, SaxAttributes()); },
            [&] { handler->readParam(x, x); },
            [&] { handler->readListItem(x, x); },
        };
        const char *const names[] = {"getNestedStruct", "nestedResponse", "readAttributes", "readParam",
                                     "readListItem"};
        for (int i = 0; i < 5; ++i) {
            QString message;
            QCOMPARE(raisedCode(calls[i], &message), 21011);
            QVERIFY2(message.startsWith(QLatin1String("Use of deprecated SaxHandler method "))
                         && message.contains(QLatin1String(names[i])),
                     qPrintable(message));
        }
    }
}

// Checks the number that stands for the OpenMP runtime found in a tree, 0 meaning none.
void TestStackTreeItems::openMpRuntime()
{
    // A runtime function answers for itself without its children.
    OrqPSVModelItem own;
    // The root's name alone decides for 2, although its child belongs to another runtime. As the
    // child is not consulted, no conflict arises.
    QVERIFY(readItem(own, QStringLiteral("<tree function=\"__kmp_launch_worker\"><node function=\"gomp_thread_start\"/>"
                                         "</tree>")));
    QCOMPARE(detectOpenMpRuntime(&own), 2);

    // Subtrees of two different runtimes: one warning for the one change,
    // the later runtime wins.
    OrqPSVModelItem mixed;
    // Read in order, a brings the first runtime, b none, c a second one two levels down, and the
    // last child the same second one. Neither b nor the repeat counts as a change, so one warning
    // is due.
    QVERIFY(readItem(mixed, QStringLiteral(
        "<tree><node function=\"a\"><node function=\"gomp_thread_start\"/></node><node function=\"b\"/>"
        "<node function=\"c\"><node function=\"d\"><node function=\"_mp_slave\"/></node></node>"
        "<node function=\"_mp_pcpu_wait\"/></tree>")));
    {
        // Records the warnings in this block, around the one call that is expected to warn.
        const TestSupport::WarningRecorder warnings;
        QCOMPARE(detectOpenMpRuntime(&mixed), 3);
        QCOMPARE(warnings.messages().filter(QStringLiteral("Morvane Sampler: Multiple OpenMP compilers detected.")).size(),
                 1);
    }

    OrqPSVModelItem none;
    QVERIFY(readItem(none, QStringLiteral("<tree><node function=\"a\"/></tree>")));
    QCOMPARE(detectOpenMpRuntime(&none), 0);
}

void TestStackTreeItems::countArithmetic()
{
    OrqPSVModelItem a(Position(), 5, 1, 5, 1);
    OrqPSVModelItem b(Position(), 2, 0, 2, 0);
    // 5 - 2 leaves 3 active cores and 3 active main threads. The text puts the main threads in
    // parentheses after the cores.
    a.subtractSampleCounts(b);
    QCOMPARE(a.sampleCounts().toString(), QStringLiteral("active=3(3) sleeping=1(1)"));
    // Footprints are subtracted only when both items have some.
    FootprintCounts prints;
    prints[7].activeCores = 4;
    b.setFootprints(prints);
    // b has footprints now but a has none, and none may appear in a, not even with negative
    // counts. The sample counts still go down, from 3 active cores to 1.
    a.subtractSampleCounts(b);
    QVERIFY(a.footprints().isEmpty());
    a.setFootprints(prints);
    // With 1 as the second argument the footprints stay at 4 while the sample counts are still
    // reduced.
    a.subtractSampleCounts(b, 1);
    QCOMPARE(a.footprints().value(7).activeCores, quint64(4));
    a.subtractSampleCounts(b);
    QCOMPARE(a.footprints().value(7).activeCores, quint64(0));
    // Four subtractions of 2 from 5 give -3, which the unsigned count holds as 2^64 - 3. The
    // subtraction wraps and does not stop at zero.
    QCOMPARE(a.sampleCounts().activeCores, quint64(18446744073709551613ULL));
    // Sums past 32 bits keep every bit, and what is subtracted again
    // leaves the counts they came from.
    const OrqPSVModelItem part(Position(), std::numeric_limits<int>::max(), 1, std::numeric_limits<int>::max(), 0);
    OrqPSVModelItem sum(Position(), 0, 0, 0, 0);
    for (int i = 0; i < 3; ++i)
        sum.addSampleCounts(part);
    // The cast comes before the product, which would overflow an int: 3 * 2147483647 = 6442450941.
    const quint64 large = 3 * quint64(std::numeric_limits<int>::max());
    QCOMPARE(sum.sampleCounts(), (SampleCounts{large, 3, large, 0}));
    // Two of the three parts are taken away again, which must leave exactly one.
    sum.subtractSampleCounts(part);
    sum.subtractSampleCounts(part);
    QCOMPARE(sum.sampleCounts(), part.sampleCounts());

    // Core samples beyond the main-thread ones anywhere in the tree.
    OrqPSVModelItem tree;
    // In the root and f the cores equal the main threads. The deciding sample is the sleeping core
    // of g, two levels down, so the check has to walk the whole tree.
    QVERIFY(readItem(tree, QStringLiteral("<tree active_cores=\"1\" active_main_threads=\"1\"><node function=\"f\" "
                                          "active_cores=\"1\" active_main_threads=\"1\"><node function=\"g\" "
                                          "sleeping_cores=\"1\" active_main_threads=\"0\"/></node></tree>")));
    QVERIFY(tree.hasNonMainThreadSamples());
    // Main-thread counts without core counts are not samples of other threads.
    OrqPSVModelItem mainOnly(Position(), 0, 0, 3, 0);
    QVERIFY(!mainOnly.hasNonMainThreadSamples());

    SampleCounts counts;
    QString message;
    QCOMPARE(raisedCode([&] { counts.addCoreStatus(2, false); }, &message), 21014);
    QCOMPARE(message, QStringLiteral("Unexpected CoreStatus value '2', expected 0 or 1"));
    // The status is checked before something is counted, so a refused value leaves the counts at
    // zero.
    QVERIFY(counts.isZero());
    // The same from a backtrace: the frames already counted keep nothing,
    // as the first frame fails.
    const auto backtrace = chain({QStringLiteral("main")});
    QCOMPARE(raisedCode([&] { OrqPSVModelItem::addThreadBacktrace(&mainOnly, backtrace.get(), CoreStatus(2), false, 0); }),
             21014);
    // No child for the frame main may be left behind by the refused backtrace.
    QCOMPARE(mainOnly.childCount(), 0);
}

void TestStackTreeItems::treeAssertion()
{
    OrqPSVModelItem root;
    // Created with root as its parent, which makes it part of root's tree and leaves its deletion
    // to root.
    auto *f = new OrqPSVModelItem(&root, Position(QStringLiteral("f"), QStringLiteral("f.c"), 3, -1, 0), QString());
    QVERIFY(root.assertIsOrqPSVModelItemTree());
    // An item of the base class put into the tree, which the assertion must find two levels down.
    new PSVModelItem(f, Position(QStringLiteral("plain"), QStringLiteral("p.c"), 9, -1, 0));
    // Has to be announced before the call that prints it, and the test fails if it does not come.
    // The message lists the path from the offending item up to the root, whose empty position
    // prints as an unknown frame.
    QTest::ignoreMessage(QtDebugMsg,
                         QRegularExpression(QStringLiteral("assertIsOrqPSVModelItemTree.* : Plain PSVModelItem found in "
                                                           "OrqPSVModelItem tree:\n      plain \\(p.c:9\\)\n"
                                                           "     f \\(f.c:3\\)\n     <unknown stack frame>$")));
    QVERIFY(!root.assertIsOrqPSVModelItemTree());
}

void TestStackTreeItems::orqTextForms()
{
    OrqPSVModelItem root;
    QVERIFY(readItem(root, QStringLiteral("<tree active_cores=\"2\"><node function=\"f\" file=\"f.c\" line=\"3\" "
                                          "library=\"l.so\" active_cores=\"2\" sleeping_main_threads=\"1\">"
                                          "<footprint hash=\"ff\" active_cores=\"1\"/><node function=\"g\"/></node>"
                                          "</tree>")));
    // The expected text takes the frame's wording from the position itself, so the test does not
    // fix how a position is printed.
    const Position f = root.child(0)->position();
    // The second number of each pair, in parentheses, counts main threads. Footprint hashes are
    // decimal here, while the XML writes them in hexadecimal.
    QCOMPARE(root.toDebugString(),
             QStringLiteral("|-    <active=2(0) sleeping=0(0)>\n"
                            "  |-  %1l.so  <active=2(0) sleeping=0(1)>  footprintHashes={255:active=1(0) sleeping=0(0)}\n"
                            "    |-  g  <active=0(0) sleeping=0(0)>\n")
                 .arg(f.toString()));

    QString text;
    // The temporary QDebug ends with this statement, so text is complete before it is split into
    // lines.
    QDebug(&text) << root;
    const QStringList lines = text.split(QLatin1Char('\n'));
    QVERIFY2(lines.value(0).startsWith(QLatin1String("PSVModelItem(Position")) && lines.value(0).endsWith(",numChildren=1)"),
             qPrintable(text));
    // The arrow grows by one dash with each level. The first number in brackets is the depth and
    // the second the place among the siblings.
    QVERIFY2(lines.value(1).startsWith(QLatin1String("--> [1][0] Position")), qPrintable(text));
    QVERIFY2(lines.value(1).endsWith(QLatin1String(", library=l.so, numChildren=1, numFootprints=1")), qPrintable(text));
    QVERIFY2(lines.value(2).startsWith(QLatin1String("---> [2][0] Position")), qPrintable(text));
}

void TestStackTreeItems::gpuSampleAdders()
{
    GpuProfilePSVModelItem root;
    GpuProfilePSVModelItem *program = GpuProfilePSVModelItem::programChild(&root, Position(QStringLiteral("main"),
                                                                                           QString(), 0, -1, 0));
    QVERIFY(program->isProgram());
    // Asking again for the same position finds the existing child and adds no second one.
    QCOMPARE(GpuProfilePSVModelItem::programChild(&root, program->position()), program);
    const Position kernelAt(QStringLiteral("kernel"), QStringLiteral("k.cu"), 4, -1, 0);
    GpuProfilePSVModelItem *kernel = GpuProfilePSVModelItem::addCudaKernelSample(program, kernelAt);
    QVERIFY(kernel->isCuda());
    QCOMPARE(GpuProfilePSVModelItem::addCudaKernelSample(program, kernelAt), kernel);
    // The parent and each ancestor: seen once, one kernel hit per sample.
    QCOMPARE(root.processHits(), quint64(1));
    // Two kernel samples reach the root, which started at zero. An item created without hits
    // starts with one of each, so the program shows 1 + 2 = 3. The kernel was created by the first
    // sample and has 2.
    QCOMPARE(root.kernelHits(), quint64(2));
    QCOMPARE(program->kernelHits(), quint64(3));
    QCOMPARE(kernel->kernelHits(), quint64(2));
    QCOMPARE(kernel->processHits(), quint64(1));

    StallReasonCounts stalls;
    stalls.add(GpuStallMemDep, 3);
    GpuProfilePSVModelItem *line =
        GpuProfilePSVModelItem::addStallSample(kernel, Position(QStringLiteral("kernel"), QStringLiteral("k.cu"), 9, -1, 0),
                                               stalls);
    QVERIFY(!line->isSpecial());
    QCOMPARE(line->gpuParent(), kernel);
    // A stall sample carries weight, not a hit, so the kernel still has its two.
    QCOMPARE(kernel->kernelHits(), quint64(2));
    // Weights climb from the item they are given to through its ancestors and do not go down. The
    // line therefore lacks the unknown weight given to the kernel, while the root holds 0.5 + 3 +
    // 1 = 4.5.
    GpuProfilePSVModelItem::addDroppedStallWeight(line, 1);
    GpuProfilePSVModelItem::addUnknownStallWeight(kernel, 0.5);
    QCOMPARE(line->stallReasonCounts().toString(), QStringLiteral("mem_dep=3, dropped=1"));
    QCOMPARE(root.stallReasonCounts().toString(), QStringLiteral("unknown=0.5, mem_dep=3, dropped=1"));
    QCOMPARE(root.totalStallWeight(), 4.5);

    // Kinds must match exactly in the kind search, but not when merging.
    QCOMPARE(program->findChildWithSpecial(kernelAt, GpuSpecialCuda), kernel);
    QVERIFY(!program->findChildWithSpecial(kernelAt, GpuSpecialNone));
    GpuProfilePSVModelItem other;
    // The same frame without a kind merges into the CUDA kernel, so the program keeps one child.
    // The exact search above would not have found it.
    new GpuProfilePSVModelItem(&other, kernelAt, GpuSpecialNone);
    program->merge(&other, nullptr);
    QCOMPARE(program->childCount(), 1);
}

void TestStackTreeItems::gpuTextsAndEquality()
{
    StallReasonCounts stalls;
    stalls.set(GpuStallInstFetch, 1);
    stalls.set(GpuStallMemDep, 3);
    GpuProfilePSVModelItem root(Position(), GpuSpecialNone, 1, 2, StallReasonCounts());
    GpuProfilePSVModelItem *kernel = new GpuProfilePSVModelItem(&root, Position(QStringLiteral("k"), QString(), 0, -1, 0),
                                                                GpuSpecialCuda);
    // Gives reason 2 the weight 1 and reason 4 the weight 3, printed below as {2=1, 4=3} with the
    // total 4.
    kernel->addStallReasonCounts(stalls);
    QCOMPARE(root.toDebugString(),
             QStringLiteral("|-    <1, 2>  {}=0\n  |-  k  <1, 1>  {2=1, 4=3}=4  special=cuda\n"));
    // The argument true leaves out the single reasons but keeps the total.
    QCOMPARE(root.toDebugString(true), QStringLiteral("|-    <1, 2>  {}=0\n  |-  k  <1, 1>  {}=4  special=cuda\n"));

    QString debug;
    QDebug(&debug) << stalls;
    // The blank at the end comes with the QDebug form; the stream form below uses braces and has
    // none.
    QCOMPARE(debug, QStringLiteral("StallReasonCounts(inst_fetch=1, mem_dep=3) "));
    std::ostringstream stream;
    stream << stalls;
    QCOMPARE(QString::fromStdString(stream.str()), QStringLiteral("{inst_fetch=1, mem_dep=3}"));

    // Explicit zeros and reason 14 do not count; NaN equals nothing.
    StallReasonCounts same = stalls;
    same.set(GpuStallSync, 0);
    same.set(GpuStallInvalidLast, 5);
    QVERIFY(same == stalls);
    StallReasonCounts zeros;
    QVERIFY(zeros.isZero());
    zeros.set(GpuStallSync, 0);
    QVERIFY(zeros.isZero());
    StallReasonCounts nan;
    nan.set(GpuStallSync, std::numeric_limits<double>::quiet_NaN());
    QVERIFY(!nan.isZero());
    // Both sides are the same object, so the comparison must not take a shortcut by address.
    QVERIFY(nan != nan);
    QCOMPARE(gpuSpecialKindName(9), QStringLiteral("[unknown special: 9"));
    QCOMPARE(gpuSpecialKindFromName(QStringLiteral("special-count")), 0u);
}

void TestStackTreeItems::damagedTrees_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error");
    // What the CPU tree still holds after the failed read, in the form printed by countsText.
    QTest::addColumn<QString>("kept");

    // a was closed before the text broke off and stays. b was still open and goes, together with
    // c.
    QTest::newRow("a tree cut short")
        << "<tree><node function=\"a\" active_cores=\"1\"/><node function=\"b\"><node function=\"c\">"
        << "Premature end of document." << "[0,0/0,0](a[1,0/0,0])";
    // The wrong end tag sits below a, so a itself is on the failing path and the root is left
    // without children.
    QTest::newRow("malformed below a node")
        << "<tree><node function=\"a\"><node function=\"b\"></nod></node></tree>"
        << "Opening and ending tag mismatch." << "[0,0/0,0]";
    // The text breaks off inside the footprint. Its node b is removed, while the finished sibling
    // a stays.
    QTest::newRow("a footprint that does not end as one")
        << "<tree><node function=\"a\"/><node function=\"b\"><footprint hash=\"1\"><x>"
        << "failed to read 'footprint' end element" << "[0,0/0,0](a[0,0/0,0])";
    QTest::newRow("an unknown element that does not end")
        << "<tree><node function=\"a\"/><node function=\"b\"><junk>" << "failed to read junk end element"
        << "[0,0/0,0](a[0,0/0,0])";
}

void TestStackTreeItems::damagedTrees()
{
    QFETCH(QString, text);
    QFETCH(QString, error);
    QFETCH(QString, kept);
    OrqPSVModelItem root;
    QString message;
    // The read reports failure, but the root remains usable and keeps the children finished before
    // the error.
    QVERIFY(!readItem(root, text, &message));
    QCOMPARE(message, error);
    // The child on the failing path is gone with all below it.
    QCOMPARE(countsText(root), kept);

    GpuProfilePSVModelItem gpu;
    QString gpuMessage;
    // Footprints belong to the CPU items, so that row's message is expected of them alone. In the
    // other rows the GPU item must fail with the same text.
    if (!text.contains(QLatin1String("footprint"))) {
        QVERIFY(!readItem(gpu, text, &gpuMessage));
        QCOMPARE(gpuMessage, error);
    }
}

CORVETH_TEST_GUILESS_MAIN(TestStackTreeItems)
#include "tst_stacktreeitems.moc"
