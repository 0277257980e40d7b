// Growing a profile: samples, whole-run metrics and Torsamp tables, with
// the summaries kept on the way (node count, cores per process, source
// positions, the flags of what the data holds), and the metric errors of
// the metrics a live run did not enable.

#include "profiler/data/profile/profilerdata.h"

#include "profiler/data/orqpsvmodelitem.h"
#include "profiler/data/positionmetrictable.h"
#include "profiler/data/sample.h"

#include <algorithm>
#include <vector>

namespace {

// Depth first over a CPU tree with an explicit stack (trees can be very
// deep); true at the first node the test accepts.
template<typename Test>
bool anyNode(const OrqPSVModelItem *root, Test test)
{
    std::vector<const PSVModelItem *> pending{root};
    while (!pending.empty()) {
        const PSVModelItem *item = pending.back();
        pending.pop_back();
        if (const auto *node = dynamic_cast<const OrqPSVModelItem *>(item))
            if (test(*node))
                return true;
        for (int i = item->childCount() - 1; i >= 0; --i)
            pending.push_back(item->child(i));
    }
    return false;
}

} // namespace

bool ProfilerData::hasAnyNodeMetrics(const Sample &sample)
{
    return anyNode(sample.cpuTree(), [](const OrqPSVModelItem &node) {
        return !node.compactMetrics().isEmpty() || !node.otherCompactMetrics().isEmpty();
    });
}

bool ProfilerData::hasNodeMetric(const Sample &sample, const QString &name)
{
    return anyNode(sample.cpuTree(), [&name](const OrqPSVModelItem &node) {
        return node.compactMetrics().contains(name) || node.otherCompactMetrics().contains(name);
    });
}

bool ProfilerData::hasOmpRegionNode(const Sample &sample)
{
    return anyNode(sample.cpuTree(),
                   [](const OrqPSVModelItem &node) { return node.specialKind() == OrqSpecialOmp; });
}

void ProfilerData::addSample(Sample *sample)
{
    OrqPSVModelItem *root = sample->cpuTree();
    const SampleCounts &counts = root->sampleCounts();
    m_nodes = std::max(m_nodes, sample->numHosts());
    // A profile read without targetProcs (or profiledRanks naming none)
    // still divides by at least one process, so the sum stays finite.
    const double cores = double(counts.activeCores + counts.sleepingCores);
    m_totalCoresPerProcessSum += cores / double(std::max(m_profiledRankCount, 1));
    if (!m_hasEntryFunction)
        collectEntryFunctions(root);
    m_samples.append(sample);
    collectSourcePositions(root);
    collectSourcePositions(sample->gpuTree());
    collectSourcePositions(sample->gpuMemoryTransferTree());
    m_cachedThreadEstimate = -1;
    const bool nodeMetrics = hasAnyNodeMetrics(*sample);
    m_hasNodeMetrics = m_hasNodeMetrics || nodeMetrics;
    if (nodeMetrics && !m_hasRaplPower)
        m_hasRaplPower = hasNodeMetric(*sample, QStringLiteral("rapl_power"));
    if (m_hasRegions == HasRegions::Unknown && hasOmpRegionNode(*sample))
        m_hasRegions = HasRegions::Yes;
    if (!m_hasThreadActivity && root->hasNonMainThreadSamples())
        m_hasThreadActivity = true;
}

void ProfilerData::addWholeRunMetric(const ScalarMetric &metric)
{
    if (!metric.isValid())
        return;
    m_wholeRunMetrics.insert(metric.name(), metric);
}

void ProfilerData::addTorsampTable(const PositionMetricTable &table)
{
    collectTablePositions(table);
    m_torsampTables.merge(table);
}

void ProfilerData::collectTablePositions(const PositionMetricTable &table)
{
    const QSet<Position> positions = table.positions();
    for (const Position &position : positions) {
        const QString file = position.file.filePath();
        m_sourceFiles.insert(file);
        m_sourceLinesByFile[file].insert(position.line);
    }
}

void ProfilerData::collectSourcePositions(const PSVModelItem *item)
{
    if (!item)
        return;
    std::vector<const PSVModelItem *> pending{item};
    // A frame's callees mostly lie in its file: the file's entry is looked
    // up again only when the file changes.
    QString lastFile;
    QSet<int> *lines = nullptr;
    while (!pending.empty()) {
        const PSVModelItem *current = pending.back();
        pending.pop_back();
        const QString file = current->position().file.filePath();
        if (!lines || file != lastFile) {
            m_sourceFiles.insert(file);
            lines = &m_sourceLinesByFile[file];
            lastFile = file;
        }
        lines->insert(current->position().line);
        for (int i = current->childCount() - 1; i >= 0; --i)
            pending.push_back(current->child(i));
    }
}

void ProfilerData::addDisabledMetricErrors()
{
    const ProcessSet ranks(0, m_targetProcs);
    const QMap<QString, Metric> metrics = m_metricDefinitions.metricIds();
    for (const Metric &metric : metrics) {
        if (metric.enabledValue())
            continue;
        const QString mode = metric.enabled();
        const QString reason = (mode == QLatin1String("default_no") || mode == QLatin1String("never"))
                                   ? tr("Disabled by the configuration")
                                   : tr("Disabled by the user");
        m_metricErrors[metric.id()][MetricError::METRIC_ERROR][0] =
            MetricError(metric.id(), 0, reason, ranks, MetricError::METRIC_ERROR);
    }
}

double ProfilerData::meanCoresPerProcess() const
{
    // A profile without windows has no mean (rather than NaN).
    if (m_samples.isEmpty())
        return 0;
    return m_totalCoresPerProcessSum / double(m_samples.size());
}
