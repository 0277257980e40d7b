#pragma once

// The GPU kernel and GPU memory-transfer views: the profiler's stack view
// over the GPU trees, measuring shares their own way.

#include "profiler/gui/stacks/orqparallelstackview.h"

// The GPU kernels, with each kernel's share of the GPU samples.
class OrqGpuParallelStackView : public OrqParallelStackView
{
    Q_OBJECT

public:
    OrqGpuParallelStackView(QWidget *parent, ProfilerDataSelection *selection, ProjectFilesIndex *projectFiles,
                            OrqNomenclature *nomenclature);
    QString tabTitle() const override;

protected:
    double totalShare(PSVModelItem *item) const override;
    double selfShare(PSVModelItem *item) const override;
};

// The GPU memory transfers, with each transfer's share of the transfer time.
class OrqGpuMemoryTransferParallelStackView : public OrqParallelStackView
{
    Q_OBJECT

public:
    OrqGpuMemoryTransferParallelStackView(QWidget *parent, ProfilerDataSelection *selection,
                                          ProjectFilesIndex *projectFiles, OrqNomenclature *nomenclature);
    QString tabTitle() const override;

protected:
    double totalShare(PSVModelItem *item) const override;
    double selfShare(PSVModelItem *item) const override;
};
