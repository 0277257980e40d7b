// The example profiles that the profiler's screenshot scenes open, made as
// the build makes them (profiler/examples), hold what their scenes show:
// every source line they name holds code in the example source the
// installation stages beside them, and each scene finds its own data in
// its profile.

#include "profiler/data/metricgroup.h"
#include "profiler/data/positionmetrictable.h"
#include "profiler/data/profile/profilerdata.h"
#include "profiler/data/sample.h"
#include "profiler/data/scalarmetricspsvmodelitem.h"
#include "profiler/examples/exampleprofiles.h"
#include "testmain.h"
#include "testsupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSet>
#include <QtTest>

#include <memory>

using namespace TestSupport;

namespace {

// Looks the example up by its exact path in the list for the stage directory and gathers just that
// one. A null result comes with a reason in `error`, set here for an unknown path and otherwise
// left to gather(), so callers test the pointer before they use it.
std::unique_ptr<ProfilerData> exampleProfile(const QString &path, QString *error)
{
    for (const ExampleProfiles::Entry &entry : ExampleProfiles::all(stageDirectory())) {
        if (entry.path == path)
            return entry.gather(error);
    }
    *error = QStringLiteral("no example profile %1").arg(path);
    return nullptr;
}

// The staged example sources by file name (the same file may be staged in
// several folders; the copies are the same).
QMap<QString, QString> stagedSources()
{
    // Inserting a name a second time replaces its path, so of several staged copies the one
    // visited last is kept.
    QMap<QString, QString> sources;
    for (const char *folder : {"examples", "kyrdocs/userguide/screenshot-src"}) {
        QDirIterator it(QDir(stageDirectory()).filePath(QLatin1String(folder)), QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            // The folders also hold the profiles themselves. They are left out because their
            // contents are not source lines.
            if (!path.endsWith(QLatin1String(".orq")))
                sources.insert(QFileInfo(path).fileName(), path);
        }
    }
    return sources;
}

QStringList linesOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
}

// Depth first over a sample tree, with an explicit stack.
template <typename Visit>
void forEachNode(const PSVModelItem *root, Visit visit)
{
    // The root must not be null, as its children are read right after the visit.
    std::vector<const PSVModelItem *> pending{root};
    while (!pending.empty()) {
        const PSVModelItem *item = pending.back();
        pending.pop_back();
        visit(item);
        // Pushed from last to first, so that the first child is on top of the stack and is visited
        // next. For children A and B the stack gets B, then A, and A's whole subtree is done
        // before B.
        for (int i = item->childCount() - 1; i >= 0; --i)
            pending.push_back(item->child(i));
    }
}

} // namespace

class TestOrqShotProfiles : public QObject
{
    Q_OBJECT

private slots:
    void everyNamedLineHoldsCode_data();
    void everyNamedLineHoldsCode();
    void theGpuProfileListsTheWarpStallRow();
    void theTransfersHaveTheirCallsAndTime();
    void thePythonProfileEntersMainAtItsDefinition();
    void theTorsampTableGroupsLinesByFunction();
    void theRegionOfTimeHoldsItsLine();
};

void TestOrqShotProfiles::everyNamedLineHoldsCode_data()
{
    QTest::addColumn<QString>("path");
    // One row for each profile, named by its path, so a failure tells which example is wrong.
    for (const ExampleProfiles::Entry &entry : ExampleProfiles::all(stageDirectory()))
        QTest::newRow(qPrintable(entry.path)) << entry.path;
}

void TestOrqShotProfiles::everyNamedLineHoldsCode()
{
    QFETCH(QString, path);
    QString error;
    const std::unique_ptr<ProfilerData> profile = exampleProfile(path, &error);
    QVERIFY2(profile, qPrintable(error));
    const QMap<QString, QString> sources = stagedSources();
    // With no staged sources the loop below would skip every file and the test would pass without
    // having looked at a line.
    QVERIFY(!sources.isEmpty());
    QStringList blank;
    const auto &named = profile->sourceLinesByFile();
    for (auto file = named.cbegin(); file != named.cend(); ++file) {
        // Matched by file name alone, since the directory recorded in a profile need not be the
        // one of the stage. Files that have no staged copy are passed over below.
        const QString staged = sources.value(QFileInfo(file.key()).fileName());
        if (file.key().isEmpty() || staged.isEmpty())
            continue;
        const QStringList lines = linesOf(staged);
        for (int line : file.value()) {
            if (line > 0 && (line > lines.size() || lines.at(line - 1).trimmed().isEmpty()))
                blank << QStringLiteral("%1:%2").arg(QFileInfo(file.key()).fileName()).arg(line);
        }
    }
    // All bad lines are collected first, so that one failure lists them together. They sort as
    // text, which puts "a.c:10" before "a.c:9".
    blank.sort();
    QVERIFY2(blank.isEmpty(), qPrintable(QStringLiteral("blank or missing lines: ") + blank.join(QStringLiteral(", "))));
}

// The metrics panel shows the row only when a group of the profile's
// metric definitions lists it.
void TestOrqShotProfiles::theGpuProfileListsTheWarpStallRow()
{
    QString error;
    const auto profile = exampleProfile(QStringLiteral("kyrdocs/userguide/screenshot-src/gpu/singlegpu.orq"), &error);
    QVERIFY2(profile, qPrintable(error));
    QStringList listing;
    const QMap<QString, MetricGroup> groups = profile->metricDefinitions().metricGroups();
    for (const MetricGroup &group : groups) {
        if (group.metricIds().contains(QStringLiteral("bigglyph_cuda_kernel_activity")))
            listing << group.id();
    }
    QVERIFY(!listing.isEmpty());
}

void TestOrqShotProfiles::theTransfersHaveTheirCallsAndTime()
{
    QString error;
    const auto profile = exampleProfile(QStringLiteral("orq/frontend/screenshots/only_transfers.orq"), &error);
    QVERIFY2(profile, qPrintable(error));
    // Sums by metric name over all samples. Every node adds its own figure, parents as well as
    // children, so a total can be tested against zero but is not the amount transferred.
    QMap<QString, double> totals;
    for (const Sample *sample : profile->samples()) {
        forEachNode(sample->gpuMemoryTransferTree(), [&totals](const PSVModelItem *item) {
            // Nodes of another type carry no scalar metrics and are passed over.
            const auto *node = dynamic_cast<const ScalarMetricsPSVModelItem *>(item);
            if (!node)
                return;
            for (const ScalarMetric &metric : node->scalarMetrics())
                totals[metric.name()] += metric.sum().toDouble();
        });
    }
    // value() gives 0 for a name that was not met, so a metric that is absent fails in the same
    // way as one that sums to zero.
    for (const char *name : {"orq_gpu_mem_bytes", "orq_gpu_mem_calls", "orq_gpu_mem_time", "orq_gpu_mem_hits"})
        QVERIFY2(totals.value(QLatin1String(name)) > 0, name);
}

// The scene collapses main's row, found at the line of its definition.
void TestOrqShotProfiles::thePythonProfileEntersMainAtItsDefinition()
{
    QString error;
    const auto profile = exampleProfile(QStringLiteral("orq/frontend/screenshots/python_profiling.orq"), &error);
    QVERIFY2(profile, qPrintable(error));
    // Without samples the loop below would have nothing to check and the test would pass.
    QVERIFY(!profile->samples().isEmpty());
    const Position main(QStringLiteral("main"), QStringLiteral("././python-profiling.py"), 29, -1, 0);
    for (const Sample *sample : profile->samples()) {
        const OrqPSVModelItem *root = sample->cpuTree();
        QVERIFY(root->childCount() > 0);
        // Every top-level row has to match, not just one of them: a single stack entered at
        // another line fails the test and prints its position.
        for (int i = 0; i < root->childCount(); ++i)
            QVERIFY2(root->child(i)->position().matches(main), qPrintable(root->child(i)->position().toString()));
    }
}

// The region-of-time scene selects the windows from 70 % to 90 % of the slow
// example and shows fast_multiply's loop, line 59 of slow.f90: the stacks
// of that range pass through it, and not through slow_multiply's line 41.
void TestOrqShotProfiles::theRegionOfTimeHoldsItsLine()
{
    QString error;
    const auto profile = exampleProfile(QStringLiteral("examples/slow.orq"), &error);
    QVERIFY2(profile, qPrintable(error));
    const int windows = profile->numSampleWindows();
    QVERIFY(windows > 0);
    QSet<int> lines;
    const QList<Sample *> samples = profile->samples();
    // Both ends are cut to whole numbers and both are included: 15 windows give 10.5 and 13.5, so
    // windows 10 to 13 are read. The second condition keeps the index inside the sample list if
    // that is shorter than the number of windows.
    for (int window = int(windows * 0.7); window <= int(windows * 0.9) && window < samples.size(); ++window) {
        forEachNode(samples.at(window)->cpuTree(), [&lines](const PSVModelItem *item) {
            if (QFileInfo(item->position().file.filePath()).fileName() == QLatin1String("slow.f90"))
                lines.insert(item->position().line);
        });
    }
    QVERIFY2(lines.contains(59), qPrintable(QString::number(lines.size())));
    QVERIFY(!lines.contains(41));
}

void TestOrqShotProfiles::theTorsampTableGroupsLinesByFunction()
{
    QString error;
    const auto profile = exampleProfile(QStringLiteral("kyrdocs/userguide/screenshot-src/torsamp/slow_f_cache.orq"), &error);
    QVERIFY2(profile, qPrintable(error));
    const PositionMetricTables tables = profile->torsampTables();
    QVERIFY(!tables.tableNames().isEmpty());
    for (const QString &name : tables.tableNames()) {
        QMap<QString, int> linesByFunction;
        // The counter of a function starts at 0 when it is first met, so after the loop it holds
        // the number of the table's positions in that function.
        for (const Position &position : tables.table(name).positions())
            ++linesByFunction[position.function];
        const QList<int> counts = linesByFunction.values();
        // One table with such a function is enough: the return ends the test as passed, and QFAIL
        // is reached after all tables were searched in vain.
        if (std::any_of(counts.begin(), counts.end(), [](int lines) { return lines > 1; }))
            return;
    }
    QFAIL("no Torsamp table has a function with more than one line");
}

CORVETH_TEST_MAIN(TestOrqShotProfiles)
#include "tst_orqshotprofiles.moc"
