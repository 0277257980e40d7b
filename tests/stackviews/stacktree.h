#pragma once

// Small merged stack trees for the stack model and view tests.

#include "common/position.h"
#include "protocol/replies/psvmodelitem.h"

#include <QModelIndex>
#include <QStringList>

#include <memory>

namespace StackTree {

// Appends a frame under `parent` and returns it.
inline PSVModelItem *frame(PSVModelItem *parent, const QString &function, const QString &file = QString(),
                           int line = -1, quint64 address = 0)
{
    auto child = std::make_unique<PSVModelItem>(Position(function, file, line, -1, address));
    PSVModelItem *raw = child.get();
    parent->appendChild(std::move(child));
    return raw;
}

// The function names of the rows under `parent`, in row order.
inline QStringList functionsUnder(const QAbstractItemModel &model, const QModelIndex &parent = QModelIndex())
{
    QStringList names;
    for (int row = 0; row < model.rowCount(parent); ++row) {
        auto *item = static_cast<PSVModelItem *>(model.index(row, 0, parent).internalPointer());
        names << item->position().function;
    }
    return names;
}

// The column-0 index of the first row whose function is `function`,
// searched depth first.
inline QModelIndex rowOf(const QAbstractItemModel &model, const QString &function,
                         const QModelIndex &parent = QModelIndex())
{
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        if (static_cast<PSVModelItem *>(index.internalPointer())->position().function == function)
            return index;
        const QModelIndex below = rowOf(model, function, index);
        if (below.isValid())
            return below;
    }
    return QModelIndex();
}

} // namespace StackTree
