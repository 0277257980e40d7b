#pragma once

// Small merged CPU trees for the stack view tests, built from one sample
// window whose frames the test lays out (counts are inclusive, as a
// sample's tree holds them), merged over a capacity of 100 processes so
// that no window is rescaled and the times are the counts.

#include "common/position.h"
#include "debugger/gui/stacks/parallelstackviewmodel.h"
#include "profiler/data/baseorqpsvmodelitem.h"
#include "profiler/data/orqpsvmodelitem.h"
#include "profiler/data/profile/merged/multisamplepsvmodelitem.h"
#include "profiler/data/profile/merged/multisamplepsvmodelrootitem.h"
#include "profiler/data/sample.h"

#include <QAbstractItemModel>
#include <QList>
#include <QModelIndex>
#include <QString>

#include <memory>
#include <vector>

namespace StackTrees {

// A frame below `parent` with `active` samples; without a file it has no
// source position.
inline OrqPSVModelItem *frame(OrqPSVModelItem *parent, const QString &function, int active,
                              const QString &file = QStringLiteral("/src/app.c"), int line = 10,
                              quint32 kind = OrqSpecialNone)
{
    auto item = std::make_unique<OrqPSVModelItem>(Position(function, file, file.isEmpty() ? 0 : line, -1, 0), active,
                                                  0, active, 0);
    item->setSpecial(kind);
    OrqPSVModelItem *raw = item.get();
    parent->appendChild(std::move(item));
    return raw;
}

// One window whose tree the test fills, and the merged root over it.
struct Window
{
    std::vector<std::unique_ptr<Sample>> owned;
    QList<Sample *> samples;

    // The tree of the window; its root counts `total` samples.
    OrqPSVModelItem *tree(int total)
    {
        owned.push_back(std::make_unique<Sample>());
        samples << owned.back().get();
        OrqPSVModelItem *root = owned.back()->cpuTree();
        root->addSampleCounts(OrqPSVModelItem(Position(), total, 0, total, 0), 1);
        return root;
    }

    std::unique_ptr<MultiSamplePSVModelRootItem> merged() const
    {
        auto root = std::make_unique<MultiSamplePSVModelRootItem>(100, samples, 0, samples.size() - 1,
                                                                  QSharedPointer<CategoryPhylum>(),
                                                                  FootprintCategoryPhylumPtr());
        root->categorise(nullptr, nullptr);
        return root;
    }
};

// The first node, depth first, of that function.
inline MultiSamplePSVModelItem *node(MultiSamplePSVModelItem *below, const QString &function)
{
    QList<MultiSamplePSVModelItem *> pending{below};
    while (!pending.isEmpty()) {
        MultiSamplePSVModelItem *at = pending.takeFirst();
        if (at != below && at->position().function == function)
            return at;
        for (int i = at->childCount() - 1; i >= 0; --i)
            pending.prepend(at->multiChild(i));
    }
    return nullptr;
}

// The first row, depth first, whose frame is that function.
inline QModelIndex rowOf(const QAbstractItemModel *model, const QString &function,
                         const QModelIndex &parent = QModelIndex())
{
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex index = model->index(row, 0, parent);
        PSVModelItem *item = ParallelStackViewModel::itemOf(index);
        if (item && item->position().function == function)
            return index;
        const QModelIndex below = rowOf(model, function, index);
        if (below.isValid())
            return below;
    }
    return QModelIndex();
}

inline QString functionOf(const QModelIndex &index)
{
    PSVModelItem *item = ParallelStackViewModel::itemOf(index);
    return item ? item->position().function : QString();
}

} // namespace StackTrees
