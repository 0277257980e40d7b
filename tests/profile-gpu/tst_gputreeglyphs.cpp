// The time glyphs of the merged GPU trees: the kernel tree's stall weights
// per window, the memory-transfer tree's hits against the window capacity
// with and without the zoom switch, and the 64-bit denominators.

#include "gputreetesting.h"

#include "profiler/data/profile/glyphs/gpumemorytransfertimeglyphdata.h"
#include "profiler/data/profile/glyphs/gputimeglyphdata.h"
#include "profiler/data/profile/gpu/multisamplegpumemorytransferpsvmodelitem.h"
#include "profiler/data/profile/gpu/multisamplegpupsvmodelitem.h"
#include "profiler/gui/categories/gpumemorytransfercategoryphylum.h"
#include "profiler/gui/categories/gpustallreasoncategoryphylum.h"
#include "tests/support/testmain.h"

#include <QtTest>

using namespace GpuTreeTesting;

namespace {

using KernelItem = MultiSampleGpuPSVModelItem;
using KernelRoot = MultiSampleGpuPSVModelRootItem;
using TransferItem = MultiSampleGpuMemoryTransferPSVModelItem;
using TransferRoot = MultiSampleGpuMemoryTransferPSVModelRootItem;



// Sets one environment variable for the life of the object.
class ScopedEnv
{
public:
    // The name is kept as a pointer, not copied, so it has to outlive the object; the callers here
    // pass string literals.
    ScopedEnv(const char *name, const QByteArray &value) : m_name(name) { qputenv(name, value); }
    // Unsets the variable instead of putting an earlier value back, so two nested objects for one
    // name would leave it unset once the inner one ends.
    ~ScopedEnv() { qunsetenv(m_name); }
    // A copy would unset the variable at the end of its own life, while the first object still
    // relies on it.
    ScopedEnv(const ScopedEnv &) = delete;
    ScopedEnv &operator=(const ScopedEnv &) = delete;

private:
    const char *m_name;
};

// Writes a stored bin as "window:value/total", so 30 hits against a capacity of 2000 in window 0
// read "0:30/2000". Windows without a stored bin leave no entry, which lets a test see the gaps.
QString transferBins(const GpuMemoryTransferTimeGlyphData &glyph)
{
    const CategoryRef transfer = GpuMemoryTransferCategoryPhylum::instance()->memoryTransfer;
    QStringList parts;
    for (auto bin = glyph.bins.begin(); bin != glyph.bins.end(); ++bin)
        parts.append(QStringLiteral("%1:%2/%3").arg(bin.window()).arg(bin->value(transfer)).arg(bin->total));
    return parts.join(QLatin1Char(' '));
}

} // namespace

class TestGpuTreeGlyphs : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void kernelGlyphHasOneBinPerWindowWithWeights();
    void transferGlyphZoom_data();
    void transferGlyphZoom();
    void transferGlyphZoomSwitchPrefixes();
    void transferGlyphOfEmptyCapacityAndOfTheRoot();
    void denominatorsAre64BitProducts();
};

// Qt Test calls this before each test function and data row, so a zoom switch inherited from the
// process environment can't change the expected numbers.
void TestGpuTreeGlyphs::init()
{
    for (const char *name : {"KYR_ZOOM_GPU_MEMORY_TRANSFER_GLYPHS", "ORQ_ZOOM_GPU_MEMORY_TRANSFER_GLYPHS",
                             "MORVANE_ZOOM_GPU_MEMORY_TRANSFER_GLYPHS"})
        qunsetenv(name);
}

void TestGpuTreeGlyphs::kernelGlyphHasOneBinPerWindowWithWeights()
{
    SampleWindows samples;
    // Windows 0 and 2 hold kernelA with weights 2 and 3. Window 1 has only the program and launch
    // frames, so kernelA gets no bin there.
    samples.add()->setGpuTree(gpuTree(kernelWindowXml({"kernelA 2 cuda"})));
    samples.add()->setGpuTree(gpuTree(kernelWindowXml({})));
    samples.add()->setGpuTree(gpuTree(kernelWindowXml({"kernelA 3 cuda"})));
    KernelRoot root(4, false, samples.list(), 0, 2, nullptr);
    const GpuTimeGlyphData glyph = static_cast<KernelItem *>(launchNodeOf(root)->child(0))->gpuTimeGlyphData();
    // 4 processes x 3 windows = 12 samples over the range, 4 of them per bin.
    QCOMPARE(glyph.expectedSamples, qint64(12));
    QCOMPARE(glyph.binCapacity, qint64(4));
    QVERIFY(!glyph.hasWarpStalls);
    // Counts the windows of the range, not the stored bins, of which the text below shows two.
    QCOMPARE(glyph.binCount(), 3);
    const CategoryRef execDependency = GpuStallReasonCategoryPhylum::instance()->execDependency;
    QStringList bins;
    for (auto bin = glyph.bins.begin(); bin != glyph.bins.end(); ++bin)
        bins.append(QStringLiteral("%1:%2/%3").arg(bin.window()).arg(bin->value(execDependency)).arg(bin->total));
    QCOMPARE(bins.join(QLatin1Char(' ')), QStringLiteral("0:2/4 2:3/4"));
    QCOMPARE(glyph.totals.sumOfValues(), 5.0f);

    // The empty tree of a selection without data: no denominator, an empty glyph.
    const KernelRoot empty(0, false, {}, 0, 0, nullptr);
    QCOMPARE(empty.expectedSamples(), 0.0);
    QVERIFY(empty.gpuTimeGlyphData().isEmpty());
}

void TestGpuTreeGlyphs::transferGlyphZoom_data()
{
    QTest::addColumn<QByteArray>("zoom"); // empty: unset
    QTest::addColumn<QString>("expected");
    // The one window holds 30 hits, and 2 processes x 1000 hits give the capacity of 2000.
    QTest::newRow("unset") << QByteArray() << "0:30/2000";
    // 30 x 100 = 3000 is cut to 2000.
    QTest::newRow("100, capped at the capacity") << QByteArray("100") << "0:2000/2000";
    QTest::newRow("10") << QByteArray("10") << "0:300/2000";
    // A factor of 0 differs from an unset switch: the bin stays stored, with the value 0.
    QTest::newRow("0") << QByteArray("0") << "0:0/2000";
    // Text that is not a whole number leaves the hits unscaled.
    QTest::newRow("not a whole number") << QByteArray("2.5") << "0:30/2000";
    // The cap limits only the upper end: 30 x -2 = -60 comes through as it is.
    QTest::newRow("negative") << QByteArray("-2") << "0:-60/2000";
}

void TestGpuTreeGlyphs::transferGlyphZoom()
{
    QFETCH(QByteArray, zoom);
    QFETCH(QString, expected);
    std::unique_ptr<ScopedEnv> env;
    // A null array stands for "leave unset". The pointer lives outside the if, so the variable
    // stays set until the test returns.
    if (!zoom.isNull())
        env = std::make_unique<ScopedEnv>("MORVANE_ZOOM_GPU_MEMORY_TRANSFER_GLYPHS", zoom);
    SampleWindows samples;
    samples.add()->setGpuMemoryTransferTree(transferWindowTree({"copyIn 30"}));
    TransferRoot root(2, samples.list(), 0, 0, nullptr);
    const GpuMemoryTransferTimeGlyphData glyph = static_cast<TransferItem *>(transferFrameOf(root)->child(0))->timeGlyphData();
    QCOMPARE(transferBins(glyph), expected);
    QCOMPARE(glyph.expectedSamples, qint64(2000));
    QCOMPARE(glyph.binCount(), 1);
    // With a single bin the totals must equal it, so they carry the scaled and capped hits, not
    // the raw 30.
    QCOMPARE(glyph.totals.sumOfValues(), glyph.bins.begin()->sumOfValues());
}

void TestGpuTreeGlyphs::transferGlyphZoomSwitchPrefixes()
{
    SampleWindows samples;
    // Only windows 0 and 5 have a copyIn node; the other eight hold the program and transfer
    // frames with no hits.
    for (int window = 0; window < 10; ++window)
        samples.add()->setGpuMemoryTransferTree(transferWindowTree(window == 0 || window == 5 ? QStringList{"copyIn 3"}
                                                                                      : QStringList{}));
    TransferRoot root(1, samples.list(), 0, 9, nullptr);
    const TransferItem *copyIn = static_cast<TransferItem *>(transferFrameOf(root)->child(0));
    // Read again on every call; KYR_ comes before ORQ_, ORQ_ before MORVANE_.
    QCOMPARE(transferBins(copyIn->timeGlyphData()), QStringLiteral("0:3/1000 5:3/1000"));
    const ScopedEnv morvane("MORVANE_ZOOM_GPU_MEMORY_TRANSFER_GLYPHS", "2");
    QCOMPARE(transferBins(copyIn->timeGlyphData()), QStringLiteral("0:6/1000 5:6/1000"));
    {
        // The lower-ranked switch stays set while a higher one is added, so the changed factor
        // proves the order. Leaving the block unsets both inner switches and brings the factor 2
        // back.
        const ScopedEnv orq("ORQ_ZOOM_GPU_MEMORY_TRANSFER_GLYPHS", "3");
        QCOMPARE(transferBins(copyIn->timeGlyphData()), QStringLiteral("0:9/1000 5:9/1000"));
        const ScopedEnv kyr("KYR_ZOOM_GPU_MEMORY_TRANSFER_GLYPHS", "4");
        QCOMPARE(transferBins(copyIn->timeGlyphData()), QStringLiteral("0:12/1000 5:12/1000"));
    }
    const GpuMemoryTransferTimeGlyphData glyph = copyIn->timeGlyphData();
    QCOMPARE(glyph.binCount(), 10);
    QCOMPARE(glyph.expectedSamples, qint64(10000));
    // Two windows of 3 hits, both doubled: 6 + 6 = 12.
    QCOMPARE(glyph.totals.sumOfValues(), 12.0f);
}

void TestGpuTreeGlyphs::transferGlyphOfEmptyCapacityAndOfTheRoot()
{
    SampleWindows samples;
    samples.add()->setGpuMemoryTransferTree(transferWindowTree({"copyIn 3", "copyOut 4"}));
    // No processes means a capacity of 0 although the window does hold hits, so there is nothing
    // to divide by.
    const TransferRoot none(0, samples.list(), 0, 0, nullptr);
    const GpuMemoryTransferTimeGlyphData empty = transferFrameOf(none)->timeGlyphData();
    QCOMPARE(empty.expectedSamples, qint64(0));
    QVERIFY(empty.bins.begin() == empty.bins.end()); // the stored bin is null
    QVERIFY(empty.isEmpty());

    // The root's own cells: the merged maps of the samples' roots.
    const TransferRoot root(1, samples.list(), 0, 0, nullptr);
    // 3 + 4 = 7 hits, the total that transferWindowTree() merges into the root it returns.
    QCOMPARE(transferBins(root.timeGlyphData()), QStringLiteral("0:7/1000"));
}

// Both trees get an empty sample list: the denominators come from the process count and the window
// range alone, so the large numbers need no large trees.
void TestGpuTreeGlyphs::denominatorsAre64BitProducts()
{
    // 100000 processes over 50000 windows: 5e9 samples, past 2^32.
    QCOMPARE(KernelRoot(100000, true, {}, 0, 49999, nullptr).gpuTimeGlyphData().expectedSamples,
             qint64(5000000000));
    // 3,000,000 processes hold 3e9 hits a window; 1000 windows 3e12.
    QCOMPARE(TransferRoot(3000000, {}, 0, 999, nullptr).timeGlyphData().expectedSamples, qint64(3000000000000));
}

// Q_OBJECT in a .cpp file needs the generated .moc included after the class, hence the last line.
CORVETH_TEST_GUILESS_MAIN(TestGpuTreeGlyphs)
#include "tst_gputreeglyphs.moc"
