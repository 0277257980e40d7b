#pragma once

// A file's line glyphs by the plain rule, against which the line model's are
// checked bit for bit: every frame of the file that counts for its line,
// once on a call path, its CPU and regions glyphs added to its line's in
// walk order.

#include "common/position.h"
#include "profiler/data/profile/glyphs/cputimeglyphdata.h"
#include "profiler/data/profile/glyphs/regionstimeglyphdata.h"
#include "profiler/data/profile/merged/multisamplepsvmodelitem.h"
#include "profiler/gui/source/fileprofilemodel.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <QVariant>

namespace PlainLineGlyphs {

struct Lines
{
    QHash<int, CpuTimeGlyphData> cpu;
    QHash<int, RegionsTimeGlyphData> regions;
};

inline void add(const MultiSamplePSVModelItem *node, const PathString &file, int scope, QSet<int> &onPath,
                Lines &lines)
{
    const int line = node->position().line;
    const bool counts = !onPath.contains(line) && FileProfileModel::countsForItsLine(node->specialKind())
        && sameSourceFile(node->position().file, file);
    if (counts) {
        lines.cpu[line].add(node->cpuTimeGlyphData(scope, true));
        lines.regions[line].add(node->regionsTimeGlyphData(scope));
        onPath.insert(line);
    }
    for (int i = 0; i < node->childCount(); ++i)
        add(node->multiChild(i), file, scope, onPath, lines);
    if (counts)
        onPath.remove(line);
}

inline Lines of(const MultiSamplePSVModelItem *root, const QString &file, int scope)
{
    Lines lines;
    QSet<int> onPath;
    add(root, PathString(file), scope, onPath, lines);
    return lines;
}

// What differs between two glyphs, their bins as stored included; empty
// when nothing does.
inline QString difference(const TimeGlyphData &made, const TimeGlyphData &plain)
{
    if (made.expectedSamples != plain.expectedSamples)
        return QStringLiteral("expected samples %1, %2").arg(made.expectedSamples).arg(plain.expectedSamples);
    if (!(made.totals == plain.totals))
        return QStringLiteral("totals %1, %2").arg(made.totals.total).arg(plain.totals.total);
    if (made.binCount() != plain.binCount())
        return QStringLiteral("%1 windows, %2").arg(made.binCount()).arg(plain.binCount());
    const auto madeRuns = made.bins.runs();
    const auto plainRuns = plain.bins.runs();
    if (madeRuns.size() != plainRuns.size())
        return QStringLiteral("%1 runs, %2").arg(madeRuns.size()).arg(plainRuns.size());
    for (int r = 0; r < madeRuns.size(); ++r) {
        const auto &a = madeRuns[r];
        const auto &b = plainRuns[r];
        if (a.firstWindow != b.firstWindow || a.size() != b.size())
            return QStringLiteral("run %1: windows %2-%3, %4-%5")
                .arg(r)
                .arg(a.firstWindow)
                .arg(a.lastWindow())
                .arg(b.firstWindow)
                .arg(b.lastWindow());
        for (int i = 0; i < a.size(); ++i)
            if (!(a.values[std::size_t(i)] == b.values[std::size_t(i)]))
                return QStringLiteral("window %1").arg(a.firstWindow + i);
    }
    return QString();
}

// Each line of the model whose glyphs differ from the plain rule's over the
// tree, with what differs. Leaves the model showing its CPU glyphs.
inline QStringList faults(FileProfileModel &model, const MultiSamplePSVModelItem *root, const QString &file,
                          int scope)
{
    const Lines plain = of(root, file, scope);
    QStringList found;
    for (auto it = plain.cpu.cbegin(); it != plain.cpu.cend(); ++it) {
        const CpuTimeGlyphData made = model.cpuTimeGlyphData(it.key());
        QString differs = difference(made, *it);
        if (differs.isEmpty()
            && (made.childSamples != it->childSamples || made.selfSamples != it->selfSamples
                || made.threadKind != it->threadKind || made.scope != it->scope))
            differs = QStringLiteral("child, self, thread kind or scope");
        if (!differs.isEmpty())
            found << QStringLiteral("%1:%2 CPU: %3").arg(file).arg(it.key()).arg(differs);
    }
    model.setRegionsFocusedTimeGlyphModeEnabled(true);
    for (auto it = plain.regions.cbegin(); it != plain.regions.cend(); ++it) {
        const QVariant shown = model.index(it.key(), 0).data();
        const RegionsTimeGlyphData made = shown.value<RegionsTimeGlyphData>();
        QString differs =
            shown.canConvert<RegionsTimeGlyphData>() ? difference(made, *it) : QStringLiteral("no glyph");
        if (differs.isEmpty() && (made.regionsPhylum != it->regionsPhylum || made.scope != it->scope))
            differs = QStringLiteral("family or scope");
        if (!differs.isEmpty())
            found << QStringLiteral("%1:%2 regions: %3").arg(file).arg(it.key()).arg(differs);
    }
    model.setRegionsFocusedTimeGlyphModeEnabled(false);
    return found;
}

} // namespace PlainLineGlyphs
