// The models the selection makes on first use and caches: per-file line
// models, Torsamp models and metric models.

#include "profiler/gui/profilerdataselection.h"

#include "config/kyrconfig.h"
#include "profiler/data/metric.h"
#include "profiler/data/profile/gpu/multisamplegpumemorytransferpsvmodelitem.h"
#include "profiler/data/profile/metricmodel.h"
#include "profiler/data/profile/profilerdata.h"
#include "profiler/gui/source/fileprofilemodel.h"
#include "profiler/gui/source/torsampfileprofilemodel.h"
#include "profiler/gui/source/torsampmodelrootitem.h"

namespace {

// Null when there is no KyrConfig instance; torsampFileProfileModel() passes that null on to the
// model as it is.
EditorConfig *editorConfig()
{
    KyrConfig *config = KyrConfig::instance();
    return config ? config->editorConfig() : nullptr;
}

} // namespace

// Returns the cached model for the file or builds one over the current trees. The model is given
// raw pointers to those trees, so swapInTrees() takes the whole cache away and announceTrees()
// deletes its models once the views have the new trees. A caller must ask again after a rebuild or
// a change of cores, not keep the pointer.
FileProfileModel *ProfilerDataSelection::fileProfileModel(const QString &fileName)
{
    if (fileName.isEmpty())
        return nullptr;
    if (FileProfileModel *model = m_fileProfileModels.value(fileName))
        return model;
    if (!m_profilerData || !m_psvRoot)
        return nullptr;
    // The line model keeps nothing of the memory-transfer tree.
    MultiSampleGpuMemoryTransferPSVModelRootItem noTransfers(0, QList<Sample *>(), 0, 0, nullptr);
    auto *model = new FileProfileModel(this, fileName, m_psvRoot.get(), m_gpuPsvRoot.get(), &noTransfers,
                                       m_nomenclature, dataScope());
    m_fileProfileModels.insert(fileName, model);
    // The signal reports later changes only, so the present state is set by hand below. With the
    // model as receiver, Qt drops the connection when the model is deleted.
    connect(this, &ProfilerDataSelection::regionsFocusedTimeGlyphModeChanged, model,
            &FileProfileModel::setRegionsFocusedTimeGlyphModeEnabled);
    model->setRegionsFocusedTimeGlyphModeEnabled(m_regionsFocused);
    return model;
}

// The key is the file plus the current m_torsampTableName: after a change of table the same file
// gets a second model, and the first stays cached. swapInTrees() leaves these models alone.
TorsampFileProfileModel *ProfilerDataSelection::torsampFileProfileModel(const QString &fileName)
{
    if (fileName.isEmpty())
        return nullptr;
    if (TorsampFileProfileModel *model = m_torsampFileProfileModels.value(fileName).value(m_torsampTableName))
        return model;
    ProfilerData *profile = m_profilerData.data();
    if (!profile)
        return nullptr;
    const PositionMetricTables tables = profile->torsampTables();
    auto *model = new TorsampFileProfileModel(fileName, tables.table(m_torsampTableName),
                                              tables.indexOfTable(m_torsampTableName), editorConfig());
    m_torsampFileProfileModels[fileName].insert(m_torsampTableName, model);
    return model;
}

TorsampModelRootItem *ProfilerDataSelection::torsampModelRootItem(const QString &tableName)
{
    return torsampRoot(m_torsampModels, tableName, true);
}

TorsampModelRootItem *ProfilerDataSelection::torsampFlatModelRootItem(const QString &tableName)
{
    return torsampRoot(m_torsampFlatModels, tableName, false);
}

// Tree and flat roots need separate caches, because the key is the table name alone and a shared
// cache would return whichever shape was made first.
TorsampModelRootItem *ProfilerDataSelection::torsampRoot(TorsampModels &cache, const QString &tableName, bool tree)
{
    if (tableName.isEmpty())
        return nullptr;
    const auto cached = cache.find(tableName);
    if (cached != cache.end())
        return cached->second.get();
    ProfilerData *profile = m_profilerData.data();
    if (!profile)
        return nullptr;
    const PositionMetricTables tables = profile->torsampTables();
    auto root = std::make_unique<TorsampModelRootItem>(tables.indexOfTable(tableName), tables.table(tableName), tree);
    root->setSourceLinesCache(m_sourceLinesCache);
    // Taken before the move, which leaves root null.
    TorsampModelRootItem *result = root.get();
    cache.emplace(tableName, std::move(root));
    return result;
}

// Clears the map after deleting, so that no later lookup finds a dangling pointer.
void ProfilerDataSelection::deleteTorsampFileModels(TorsampFileModels &models)
{
    for (const auto &byTable : qAsConst(models))
        qDeleteAll(byTable);
    models.clear();
}

MetricModel *ProfilerDataSelection::metricModel(const QString &metricId)
{
    if (metricId.isEmpty())
        return nullptr;
    if (MetricModel *model = m_metricModels.value(metricId))
        return model;
    ProfilerData *profile = m_profilerData.data();
    if (!profile)
        return nullptr;
    MetricModel *model = profile->metricModel(metricId, this, -1, -1);
    if (!model)
        return nullptr;
    model->setCoresPerProcess(m_coresPerProcess);
    // Cached first, so that a cycle of definitions ends.
    m_metricModels.insert(metricId, model);
    // If A relates to B and B to A, metricModel(A) asks for B, which finds A cached and takes it
    // as its integral; A then takes B.
    const Metric *definition = profile->metricDefinitions().findMetric(metricId);
    const QString related = definition ? definition->relIntegral() : QString();
    // A metric that names itself is skipped, or the cache would hand it back as its own integral.
    if (!related.isEmpty() && related != metricId)
        model->setIntegralModel(metricModel(related));
    return model;
}
