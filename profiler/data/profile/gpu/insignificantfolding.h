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
#include <cmath>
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
    struct Entry
    {
        double weight;
        int index; // in the child list before sorting
    };
    const int count = node->childCount();
    std::vector<Entry> sorted;
    sorted.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
        sorted.push_back({hooks.weight(static_cast<Item *>(node->child(i))), i});
    // A weight that is not a number (a damaged file) sorts last, so that
    // the order stays a strict one.
    const auto heavierFirst = [](const Entry &a, const Entry &b) {
        return a.weight > b.weight || (std::isnan(b.weight) && !std::isnan(a.weight));
    };
    const bool inOrder = std::is_sorted(sorted.begin(), sorted.end(), heavierFirst);
    if (!inOrder)
        std::stable_sort(sorted.begin(), sorted.end(), heavierFirst);
    const bool anySignificant =
        std::any_of(sorted.begin(), sorted.end(), [limit](const Entry &e) { return e.weight >= limit; });
    const bool folds =
        anySignificant && std::any_of(sorted.begin(), sorted.end(), [limit](const Entry &e) { return e.weight < limit; });

    // The children are taken off and put back only when their order or
    // their parent changes (from the front, so that each look-up in the
    // parent's list finds the child at once).
    std::vector<std::unique_ptr<PSVModelItem>> held;
    if (!inOrder || folds) {
        held.reserve(size_t(count));
        while (node->childCount() > 0)
            held.push_back(node->child(0)->removeFromParent());
    }

    QStringList names;
    QSet<QString> named;
    for (const Entry &entry : sorted) {
        auto *item = static_cast<Item *>(held.empty() ? node->child(entry.index) : held[size_t(entry.index)].get());
        const QString &function = item->position().function;
        if (!function.isEmpty() && !named.contains(function) && (!anySignificant || entry.weight >= limit)) {
            names.append(function);
            named.insert(function);
        }
        if (anySignificant && entry.weight < limit) {
            if (!others)
                others = hooks.makeOthers();
            hooks.absorb(others.get(), item);
            others->appendChild(std::move(held[size_t(entry.index)]));
            next.emplace_back(item, 0.0);
        } else {
            if (!held.empty())
                node->appendChild(std::move(held[size_t(entry.index)]));
            next.emplace_back(item, limit);
        }
    }
    return names;
}
