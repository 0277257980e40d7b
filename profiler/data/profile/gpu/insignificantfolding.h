#pragma once

// The folding step the merged GPU trees share: one node's children are put
// in order, heaviest first (equal weights keep their order); when some child
// reaches the limit, the children below it move, in that order, under one
// new others node that becomes the node's last child. The names of the
// children that stay (or of all, when none is significant) are collected
// for the node's label.
//
// The tree calls it once per node from a work list: the children that
// stayed come back with the same limit, the moved ones with limit 0 (they
// are only sorted and named), and the others node is not folded again.

#include "protocol/replies/psvmodelitem.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

// Hooks of one tree kind:
//   double weight(const Item *) const;
//   std::unique_ptr<Item> makeOthers() const;        // empty, no parent
//   void absorb(Item *others, const Item *moved) const;  // the moved node's data
template <typename Item, typename Hooks>
QStringList foldInsignificantChildrenOf(Item *node, double limit, const Hooks &hooks,
                                        std::vector<std::pair<Item *, double>> &next,
                                        std::unique_ptr<Item> &others)
{
    std::vector<std::pair<double, std::unique_ptr<PSVModelItem>>> sorted;
    sorted.reserve(size_t(node->childCount()));
    // Taken off from the front, so that each look-up in the parent's list
    // finds the child at once.
    while (node->childCount() > 0) {
        PSVModelItem *first = node->child(0);
        sorted.emplace_back(hooks.weight(static_cast<Item *>(first)), first->removeFromParent());
    }
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto &a, const auto &b) { return a.first > b.first; });

    const bool anySignificant = std::any_of(sorted.begin(), sorted.end(),
                                            [limit](const auto &entry) { return entry.first >= limit; });
    QStringList names;
    QSet<QString> named;
    for (auto &[weight, owned] : sorted) {
        auto *item = static_cast<Item *>(owned.get());
        const QString &function = item->position().function;
        if (!function.isEmpty() && !named.contains(function) && (!anySignificant || weight >= limit)) {
            names.append(function);
            named.insert(function);
        }
        if (anySignificant && weight < limit) {
            if (!others)
                others = hooks.makeOthers();
            hooks.absorb(others.get(), item);
            others->appendChild(std::move(owned));
            next.emplace_back(item, 0.0);
        } else {
            node->appendChild(std::move(owned));
            next.emplace_back(item, limit);
        }
    }
    return names;
}
