// The merged trees and metric models of a window range. Each builder
// clamps the range into the profile's windows, makes the model over the
// samples, runs the finishing passes the model needs and gives up cleanly
// when the progress object was cancelled: the half-built tree is deleted
// and null comes back. Nothing is cached in the profile.

#include "profiler/data/profile/profilerdata.h"

#include "config/kyrconfig.h"
#include "config/orqconfig.h"
#include "platform/processinfo.h"
#include "profiler/data/profile/gpu/multisamplegpumemorytransferpsvmodelitem.h"
#include "profiler/data/profile/gpu/multisamplegpupsvmodelitem.h"
#include "profiler/data/profile/merged/multisamplepsvmodelprogress.h"
#include "profiler/data/profile/merged/multisamplepsvmodelrootitem.h"
#include "profiler/data/profile/metricmodel.h"
#include "profiler/gui/categories/footprintcategoryphylum.h"
#include "profiler/gui/categories/regionscategorisationpolicy.h"

namespace {


bool isCancelled(const MultiSamplePSVModelProgress *progress)
{
    return progress && progress->isCancelled();
}

// The text of a definition's "type" names an integer type ("uint64_t").
bool isIntegerType(const Metric &definition)
{
    return definition.type().contains(QLatin1String("int"));
}

} // namespace

void ProfilerData::clampWindowRange(int &first, int &last) const
{
    const int n = numSampleWindows();
    if (first < 0 || first >= n)
        first = 0;
    if (last < 0 || last >= n)
        last = n - 1;
}

MultiSamplePSVModelRootItem *ProfilerData::buildCpuTree(ProjectFilesIndex *index, int scope, int coresPerProcess,
                                                       int first, int last,
                                                       MultiSamplePSVModelRootItem **ompRegionTree,
                                                       MultiSamplePSVModelRootItem **functionsTree,
                                                       RegionsCategorisationPolicy *regionsPolicy,
                                                       MultiSamplePSVModelProgress *progress) const
{
    clampWindowRange(first, last);
    const QSharedPointer<CategoryPhylum> regionsPhylum =
        regionsPolicy ? regionsPolicy->phylum() : QSharedPointer<CategoryPhylum>();

    // The weights are worked out once, when the threads per process are set.
    // The merge makes most of the tree's memory, on the pool's threads; the
    // passes after it free much of what they find.
    std::unique_ptr<MultiSamplePSVModelRootItem> root;
    {
        const PlatformProcess::HeapGrowth growth;
        root = std::make_unique<MultiSamplePSVModelRootItem>(m_profiledRankCount, m_samples, first, last,
                                                             regionsPhylum, m_footprintCategories, progress, nullptr,
                                                             MultiSamplePSVModelRootItem::Weighing::OnCoresSet);
    }
    if (isCancelled(progress))
        return nullptr;

    if (m_hasEntryFunction) {
        // The program's entry function heads the tree: the merged root
        // becomes its "main" frame under a new root of its own.
        root->setSpecial(OrqSpecialMain);
        if (!m_entryFunctions.isEmpty())
            root->promoteMainPosition(m_entryFunctions.first());
        root = std::make_unique<MultiSamplePSVModelRootItem>(std::move(root));
    }
    root->setCoresPerProcess(coresPerProcess);
    MultiSamplePSVModelRootItem::finishTree(root.get(), OrqConfig::configuredInsignificantNodeThreshold(), index, scope, ompRegionTree,
                                            functionsTree, regionsPolicy, progress);
    if (isCancelled(progress))
        return nullptr;
    return root.release();
}

MultiSampleGpuPSVModelRootItem *ProfilerData::buildGpuTree(int first, int last,
                                                           MultiSamplePSVModelProgress *progress) const
{
    clampWindowRange(first, last);
    auto root = std::make_unique<MultiSampleGpuPSVModelRootItem>(m_targetProcs, m_cudaUsed, m_samples, first, last,
                                                                 progress);
    root->foldInsignificant(OrqConfig::configuredInsignificantNodeThreshold());
    if (isCancelled(progress))
        return nullptr;
    return root.release();
}

MultiSampleGpuMemoryTransferPSVModelRootItem *ProfilerData::buildGpuMemoryTransferTree(
    int first, int last, MultiSamplePSVModelProgress *progress) const
{
    clampWindowRange(first, last);
    auto root = std::make_unique<MultiSampleGpuMemoryTransferPSVModelRootItem>(m_targetProcs, m_samples, first, last,
                                                                               progress);
    root->foldInsignificant(OrqConfig::configuredInsignificantNodeThreshold());
    if (isCancelled(progress))
        return nullptr;
    return root.release();
}

MetricModel *ProfilerData::metricModel(const QString &metricName, QObject *parent, int first, int last) const
{
    clampWindowRange(first, last);
    const Metric *definition = m_metricDefinitions.findMetric(metricName);
    if (!definition)
        return nullptr;

    MetricModelInfo info;
    info.metricName = metricName;
    info.displayName = definition->displayName();
    info.displayNameCopy = definition->displayName();
    info.description = definition->description();
    info.units = definition->displayUnits();
    info.displayFactor = definition->displayFactor();
    info.significantFigures = int(definition->significantFigures());
    info.decimalPlaces = int(definition->decimalPlaces());
    info.isInteger = isIntegerType(*definition);
    info.errorText = metricErrorText(metricName);
    info.normalizePercentages = definition->normalizePercentagesToCoresPerProcess();
    info.clampPercentages = definition->clampPercentages();

    MetricModelFlags flags;
    flags.accumulate = definition->accumulate();
    flags.bytesNotInSI = !definition->bytesInSI();
    flags.notOnePerNode = !definition->onePerNode();
    flags.isPercent = definition->units() == QLatin1String("%");

    auto *model = new MetricModel(numSampleWindows(), info, flags, m_orqFileVersion, parent);
    for (int window = first; window <= last; ++window) {
        const ScalarMetric &metric = sampleScalarMetric(window, metricName);
        model->addRow(metric.isValid(), metric.min(), metric.max(), metric.minRank(), metric.maxRank(),
                      metric.mean(), metric.standardDeviation(), metric.histogram(), metric.sum());
    }
    if (definition->autoDisplayFactor())
        model->autoScaleUnits(model->overallMaximum());
    return model;
}
