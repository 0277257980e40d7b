#pragma once

// What a merged CPU stack tree shows of lines and functions, worked out
// from its rows as a reader of the stack views would: each line's time and
// each function's (a sample counted once on its path, at the outermost of
// its frames there; below a frame whose category claims its callees' time,
// that frame's function holds it), each function's self time, and the
// frames with a source position that no counted line holds the time of.

#include "profiler/data/baseorqpsvmodelitem.h"
#include "profiler/data/profile/merged/multisamplepsvmodelitem.h"
#include "profiler/gui/categories/categoryphylum.h"

#include <QFileInfo>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>
#include <vector>

namespace StackShares {

// The nodes of a tree, depth first, the root first.
template<typename Node>
std::vector<const Node *> allNodes(const Node *root)
{
    std::vector<const Node *> nodes;
    std::vector<const Node *> pending{root};
    while (!pending.empty()) {
        const Node *node = pending.back();
        pending.pop_back();
        nodes.push_back(node);
        for (int i = node->childCount() - 1; i >= 0; --i)
            pending.push_back(static_cast<const Node *>(node->child(i)));
    }
    return nodes;
}

using Item = MultiSamplePSVModelItem;

inline bool hasSource(const Item *node)
{
    return !node->position().file.filePath().isEmpty() && node->position().line >= 1;
}

// "file:line", the file as the profile names it.
inline QString lineKey(const QString &file, int line)
{
    return file + QLatin1Char(':') + QString::number(line);
}

inline QString lineKey(const Item *node)
{
    return lineKey(node->position().file.filePath(), node->position().line);
}

inline QString functionKey(const Item *node)
{
    return node->position().file.filePath() + QLatin1Char(':') + node->position().function;
}

// A share as the views write it: a percentage with one decimal.
inline QString percent(double time, double denominator)
{
    return QString::number(time * 100 / denominator, 'f', 1);
}

// A function's frames as the stacks show them, marker frames included.
inline bool isFunctionFrame(const Item *node)
{
    switch (node->specialKind()) {
    case OrqSpecialNone:
    case OrqSpecialMain:
    case OrqSpecialOmpThread:
    case OrqSpecialOmp:
    case OrqSpecialPythonNode:
        return !node->isRootItem() && !node->position().function.isEmpty();
    default:
        return false;
    }
}

struct Shares
{
    QMap<QString, double> lines;
    QMap<QString, double> functions;
    QMap<QString, double> functionsSelf;
    // "function at file:line: share% on no line" for the frames with a
    // source position whose time reaches no frame that counts for a line.
    QStringList unplaced;

    // `countsForLine` tells the frames whose time their line holds.
    Shares(const Item *root, int scope, double denominator, std::function<bool(const Item *)> countsForLine)
        : m_scope(scope), m_denominator(denominator), m_countsForLine(std::move(countsForLine))
    {
        walk(root);
    }

private:
    bool counts(const Item *node) const { return hasSource(node) && m_countsForLine(node); }

    // The time below `node` that reaches a frame counted for its line.
    double placedBelow(const Item *node) const
    {
        double placed = 0;
        for (int i = 0; i < node->childCount(); ++i) {
            const auto *child = static_cast<const Item *>(node->child(i));
            placed += counts(child) ? child->totalTime(m_scope) : placedBelow(child);
        }
        return placed;
    }

    void walk(const Item *node)
    {
        const double total = node->totalTime(m_scope);
        const QString line = lineKey(node);
        const QString function = functionKey(node);
        const bool countsLine = counts(node) && !m_linesOnPath.contains(line);
        const bool isFunction = isFunctionFrame(node) && m_claimedBy == nullptr;
        const bool countsFunction = isFunction && !m_functionsOnPath.contains(function);
        if (countsLine) {
            m_linesOnPath.insert(line);
            lines[line] += total;
        }
        if (isFunction)
            functionsSelf[function] += node->selfTime(m_scope);
        if (countsFunction) {
            m_functionsOnPath.insert(function);
            functions[function] += total;
        }
        if (hasSource(node) && !counts(node) && !node->isRootItem()) {
            const QString lost = percent(total - placedBelow(node), m_denominator);
            if (lost != percent(0, 1))
                unplaced << QStringLiteral("%1 at %2: %3% on no line").arg(node->position().function, line, lost);
        }
        const CategoryRef category = node->category();
        const bool claims = m_claimedBy == nullptr && category && category->includesCallees();
        if (claims)
            m_claimedBy = node;
        for (int i = 0; i < node->childCount(); ++i)
            walk(static_cast<const Item *>(node->child(i)));
        if (claims)
            m_claimedBy = nullptr;
        if (countsLine)
            m_linesOnPath.remove(line);
        if (countsFunction)
            m_functionsOnPath.remove(function);
    }

    int m_scope = 0;
    double m_denominator = 1;
    std::function<bool(const Item *)> m_countsForLine;
    // The frame above whose category claims its callees' time.
    const Item *m_claimedBy = nullptr;
    QSet<QString> m_linesOnPath;
    QSet<QString> m_functionsOnPath;
};

// The time of a range of lines of one file as the stacks hold it: every
// sample with a frame on one of the lines, once, and of that the samples
// the innermost such frame executes: its own, and all below it where its
// category claims its callees' time (the rest call on). `inFile` tells a
// frame's file.
struct RangeTime
{
    double total = 0;
    double executing = 0;

    RangeTime(const Item *root, int scope, std::function<bool(const Item *)> inFile, int first, int last)
    {
        struct Entry
        {
            const Item *node;
            bool countsLine;
        };
        // Depth first, with the lines of the range on the path.
        QMap<int, int> onPath;
        std::vector<std::pair<const Item *, int>> pending{{root, 0}};
        std::vector<Entry> path;
        while (!pending.empty()) {
            const auto [node, depth] = pending.back();
            pending.pop_back();
            while (int(path.size()) > depth) {
                if (path.back().countsLine && --onPath[path.back().node->position().line] == 0)
                    onPath.remove(path.back().node->position().line);
                path.pop_back();
            }
            const int line = node->position().line;
            const bool onLines = hasSource(node) && line >= first && line <= last && inFile(node);
            const bool countsLine = onLines && !onPath.contains(line);
            if (onLines && onPath.isEmpty())
                total += node->totalTime(scope);
            if (countsLine) {
                executing += node->selfTime(scope);
                // The innermost counted frame above holds this one's time,
                // as its own where its category claims its callees'.
                for (auto above = path.crbegin(); above != path.crend(); ++above) {
                    if (!above->countsLine)
                        continue;
                    const CategoryRef category = above->node->category();
                    if (category && category->includesCallees())
                        executing -= node->totalTime(scope);
                    break;
                }
                ++onPath[line];
            }
            path.push_back({node, countsLine});
            for (int i = node->childCount() - 1; i >= 0; --i)
                pending.push_back({static_cast<const Item *>(node->child(i)), depth + 1});
        }
    }
};

} // namespace StackShares
