#include "profiler/gui/stacks/orqgpuparallelstackview.h"

#include "profiler/data/profile/gpu/multisamplegpumemorytransferpsvmodelitem.h"
#include "profiler/data/profile/gpu/multisamplegpupsvmodelitem.h"

OrqGpuParallelStackView::OrqGpuParallelStackView(QWidget *parent, ProfilerDataSelection *selection,
                                                 ProjectFilesIndex *projectFiles, OrqNomenclature *nomenclature)
    : OrqParallelStackView(parent, selection, projectFiles, nomenclature, 0, false, 0)
{
}

QString OrqGpuParallelStackView::tabTitle() const
{
    return OrqParallelStackView::tabTitle();
}

double OrqGpuParallelStackView::totalShare(PSVModelItem *item) const
{
    auto *node = dynamic_cast<MultiSampleGpuPSVModelItem *>(item);
    MultiSampleGpuPSVModelRootItem *root = node ? node->root() : nullptr;
    const double expected = root ? root->expectedSamples() : 0;
    return expected > 0 ? 100.0 * node->weight() / expected : 0;
}

double OrqGpuParallelStackView::selfShare(PSVModelItem *item) const
{
    return item && item->childCount() == 0 ? totalShare(item) : 0;
}

OrqGpuMemoryTransferParallelStackView::OrqGpuMemoryTransferParallelStackView(QWidget *parent,
                                                                             ProfilerDataSelection *selection,
                                                                             ProjectFilesIndex *projectFiles,
                                                                             OrqNomenclature *nomenclature)
    : OrqParallelStackView(parent, selection, projectFiles, nomenclature, 0, false, 0)
{
}

QString OrqGpuMemoryTransferParallelStackView::tabTitle() const
{
    return OrqParallelStackView::tabTitle();
}

double OrqGpuMemoryTransferParallelStackView::totalShare(PSVModelItem *item) const
{
    auto *node = dynamic_cast<MultiSampleGpuMemoryTransferPSVModelItem *>(item);
    MultiSampleGpuMemoryTransferPSVModelItem *root = node ? node->root() : nullptr;
    const double total = root ? root->transferTime() : 0;
    return total > 0 ? 100.0 * node->transferTime() / total : 0;
}

double OrqGpuMemoryTransferParallelStackView::selfShare(PSVModelItem *item) const
{
    return item && item->childCount() == 0 ? totalShare(item) : 0;
}
