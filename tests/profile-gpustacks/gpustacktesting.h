#pragma once

// What the GPU stack tests share: merged GPU kernel and memory-transfer
// trees of one window, built from samples as the profile's builder builds
// them, and the index of a row found by its name.

#include "tests/profile-gpu/gputreetesting.h"

#include "debugger/gui/stacks/parallelstackviewmodel.h"

#include <QAbstractItemModel>
#include <QModelIndex>

#include <memory>

namespace GpuStackTesting {

using KernelNode = MultiSampleGpuPSVModelItem;
using KernelRoot = MultiSampleGpuPSVModelRootItem;
using TransferNode = MultiSampleGpuMemoryTransferPSVModelItem;
using TransferRoot = MultiSampleGpuMemoryTransferPSVModelRootItem;

// A merged kernel tree of one window whose sample tree is the
// "gpu-profile" element `xml`, folded with `threshold`; shares are taken of
// `processes` samples.
inline std::unique_ptr<KernelRoot> kernelTree(const QString &xml, int processes = 100, double threshold = 0)
{
    GpuTreeTesting::SampleWindows samples;
    samples.add()->setGpuTree(GpuTreeTesting::gpuTree(xml));
    auto root = std::make_unique<KernelRoot>(processes, true, samples.list(), 0, 0, nullptr);
    root->foldInsignificant(threshold);
    return root;
}

// "<node .../>" of a kernel sample tree; `attributes` holds the frame and
// the stall weights ("function=\"k\" none=\"2\"").
inline QString kernelNode(const QString &attributes, const QString &children = QString())
{
    const QString open = QStringLiteral("<node process-hits=\"1\" kernel-hits=\"1\" ") + attributes;
    return children.isEmpty() ? open + QStringLiteral("/>") : open + QStringLiteral(">") + children + QStringLiteral("</node>");
}

inline QString kernelProfile(const QString &children)
{
    return QStringLiteral("<gpu-profile process-hits=\"1\" kernel-hits=\"1\">") + children + QStringLiteral("</gpu-profile>");
}

// A merged memory-transfer tree of one window whose sample tree `build`
// fills below its root.
template <typename Build>
std::unique_ptr<TransferRoot> transferTree(Build build, int processes = 1)
{
    GpuTreeTesting::SampleWindows samples;
    auto sampleRoot = std::make_unique<ScalarMetricsPSVModelItem>();
    build(sampleRoot.get());
    samples.add()->setGpuMemoryTransferTree(std::move(sampleRoot));
    auto root = std::make_unique<TransferRoot>(processes, samples.list(), 0, 0, nullptr);
    root->foldInsignificant(0);
    return root;
}

// The first row, depth first, whose item's function is `function`.
inline QModelIndex rowOf(const QAbstractItemModel &model, const QString &function,
                         const QModelIndex &parent = QModelIndex())
{
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        PSVModelItem *item = ParallelStackViewModel::itemOf(index);
        if (item && item->position().function == function)
            return index;
        const QModelIndex below = rowOf(model, function, index);
        if (below.isValid())
            return below;
    }
    return QModelIndex();
}

} // namespace GpuStackTesting
