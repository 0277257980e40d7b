#pragma once

// Small merged CPU trees for the restructuring tests. A stack is written as
// frames from the outermost down, each "function@file:line#kind" where the
// file, line and kind parts may be left out (no file, line -1, kind 0):
//
//     addStack(sample, {"main@m.c:1#2", "wrap", "f._omp_fn.0@a.c:3"}, 4);
//
// adds 4 active core samples (and, with `mainThread`, main-thread samples)
// to every frame of the path, as a sample's tree counts them. The samples
// are merged into a root over one window per sample, with enough processes
// that no window is rescaled: one sample weighs 1.

#include "profiler/data/orqpsvmodelitem.h"
#include "profiler/data/profile/merged/multisamplepsvmodelrootitem.h"
#include "profiler/data/profile/merged/restructuring.h"
#include "profiler/data/sample.h"

#include <QList>
#include <QRegularExpression>
#include <QStringList>

#include <memory>
#include <vector>

namespace MergedTrees {

inline Position framePosition(const QString &text, quint32 &kind)
{
    static const QRegularExpression pattern(QStringLiteral("^([^@#]*)(?:@([^:#]*)(?::(-?\\d+))?)?(?:#(\\d+))?$"));
    const QRegularExpressionMatch match = pattern.match(text);
    kind = match.captured(4).isEmpty() ? 0 : match.captured(4).toUInt();
    const int line = match.captured(3).isEmpty() ? -1 : match.captured(3).toInt();
    return Position(match.captured(1), match.captured(2), line, -1, 0);
}

inline void addStack(Sample &sample, const QStringList &frames, quint64 active, quint64 sleeping = 0,
                     bool mainThread = true, const QString &library = QString())
{
    OrqPSVModelItem *node = sample.cpuTree();
    SampleCounts added;
    added.activeCores = active;
    added.sleepingCores = sleeping;
    added.activeMainThreads = mainThread ? active : 0;
    added.sleepingMainThreads = mainThread ? sleeping : 0;
    SampleCounts rootCounts = node->sampleCounts();
    rootCounts += added;
    node->setSampleCounts(rootCounts);
    for (const QString &frame : frames) {
        quint32 kind = 0;
        const Position position = framePosition(frame, kind);
        OrqPSVModelItem *child = nullptr;
        for (PSVModelItem *item : node->children()) {
            auto *candidate = static_cast<OrqPSVModelItem *>(item);
            if (candidate->position() == position && candidate->specialKind() == kind) {
                child = candidate;
                break;
            }
        }
        if (!child) {
            child = new OrqPSVModelItem(node, position, library);
            child->setSpecial(kind);
        }
        SampleCounts counts = child->sampleCounts();
        counts += added;
        child->setSampleCounts(counts);
        node = child;
    }
}

// Owns the samples and the root merged from them.
struct Tree
{
    std::vector<std::unique_ptr<Sample>> samples;
    std::unique_ptr<MultiSamplePSVModelRootItem> root;

    Sample &window(int index)
    {
        while (int(samples.size()) <= index)
            samples.push_back(std::make_unique<Sample>());
        return *samples[std::size_t(index)];
    }
    MultiSamplePSVModelRootItem *build(int processCount = 1000,
                                       const QSharedPointer<CategoryPhylum> &regions = {},
                                       const FootprintCategoryPhylumPtr &footprints = {})
    {
        QList<Sample *> list;
        for (auto &sample : samples)
            list.append(sample.get());
        root = std::make_unique<MultiSamplePSVModelRootItem>(processCount, list, 0, int(list.size()) - 1, regions,
                                                             footprints);
        return root.get();
    }
};

// The node at the end of a path of frames (written as for addStack) in a
// sample's tree; null when the path is not there.
inline OrqPSVModelItem *sampleNode(Sample &sample, const QStringList &frames)
{
    PSVModelItem *node = sample.cpuTree();
    for (const QString &frame : frames) {
        quint32 kind = 0;
        const Position position = framePosition(frame, kind);
        PSVModelItem *next = nullptr;
        for (PSVModelItem *child : node->children())
            if (child->position() == position)
                next = child;
        if (!next)
            return nullptr;
        node = next;
    }
    return static_cast<OrqPSVModelItem *>(node);
}

inline MultiSamplePSVModelItem *childNode(const PSVModelItem *node, int index)
{
    return static_cast<MultiSamplePSVModelItem *>(node->child(index));
}

// The node at a path of child indexes below `node`.
inline MultiSamplePSVModelItem *nodeAt(const PSVModelItem *node, std::initializer_list<int> path)
{
    const PSVModelItem *at = node;
    for (int index : path)
        at = at->child(index);
    return static_cast<MultiSamplePSVModelItem *>(const_cast<PSVModelItem *>(at));
}

inline QStringList childFunctions(const PSVModelItem *node)
{
    QStringList names;
    for (int i = 0; i < node->childCount(); ++i)
        names.append(node->child(i)->position().function);
    return names;
}

inline QStringList childLabels(const PSVModelItem *node)
{
    QStringList labels;
    for (int i = 0; i < node->childCount(); ++i)
        labels.append(childNode(node, i)->label());
    return labels;
}

} // namespace MergedTrees
