#include "profiler/gui/source/fileprofilemodel.h"

#include "common/position.h"
#include "common/texthelpers.h"
#include "config/editorconfig.h"
#include "config/kyrconfig.h"
#include "editor/colorscheme.h"
#include "profiler/data/profile/gpu/multisamplegpumemorytransferpsvmodelitem.h"
#include "profiler/data/profile/gpu/multisamplegpupsvmodelitem.h"
#include "profiler/data/profile/merged/multisamplepsvmodelrootitem.h"
#include "profiler/data/profile/merged/restructuring.h"
#include "profiler/data/profile/merged/sharedranges.h"
#include "profiler/data/profile/orqnomenclature.h"
#include "profiler/gui/categories/categoryphylum.h"

#include <QGuiApplication>
#include <QPalette>

#include <algorithm>
#include <vector>

namespace {

// The lines counted on the path from the root to a node (line -> 1): a
// line counts once on a call path.
using LinesOnPath = QHash<int, int>;

// Walks the tree below and including `top` depth first, parents before
// children, and hands `visit` each node whose line is not yet counted on
// the path from the root (`onPath` holds those counted above `top`),
// with the tag of the innermost node counted above it (`enclosing` above
// `top`): the node counts (and its line joins the path) when `visit`
// gives it a tag of 0 or more. A node `cutDepth` levels below `top` is
// handed to `cut` with the lines counted above it and the innermost tag
// instead of being entered. An own work list, because runaway recursion
// makes trees very deep.
template<typename Node, typename Visit, typename Cut>
void walkCountingLinesOnce(const PSVModelItem *top, LinesOnPath onPath, int enclosing, Visit visit, int cutDepth,
                           Cut cut)
{
    struct Entry
    {
        const PSVModelItem *node;
        int nextChild;
        int countedLine; // the line this node added to the path; -1 for none
        int enclosing;   // the tag its children get
    };
    std::vector<Entry> stack;
    auto enter = [&](const PSVModelItem *item) {
        const int above = stack.empty() ? enclosing : stack.back().enclosing;
        if (int(stack.size()) == cutDepth) {
            cut(item, onPath, above);
            return;
        }
        const int line = item->position().line;
        int counted = -1;
        int tag = -1;
        if (!onPath.contains(line))
            tag = visit(static_cast<const Node *>(item), line, above);
        if (tag >= 0) {
            onPath.insert(line, 1);
            counted = line;
        }
        stack.push_back({item, 0, counted, tag >= 0 ? tag : above});
    };
    enter(top);
    while (!stack.empty()) {
        Entry &entry = stack.back();
        if (entry.nextChild < entry.node->childCount()) {
            const PSVModelItem *child = entry.node->child(entry.nextChild++);
            enter(child);
            continue;
        }
        if (entry.countedLine >= 0)
            onPath.remove(entry.countedLine);
        stack.pop_back();
    }
}

template<typename Node, typename Visit>
void walkCountingLinesOnce(Node *root, Visit visit)
{
    walkCountingLinesOnce<Node>(
        root, LinesOnPath(), -1, [&visit](const Node *node, int line, int) { return visit(node, line) ? 0 : -1; }, -1,
        [](const PSVModelItem *, const LinesOnPath &, int) {});
}

// Below this many stored windows a file's lines are summed on this thread:
// a window's bin costs a fraction of a microsecond, starting the pool tens.
constexpr std::size_t SharedFrom = std::size_t(1) << 10;

} // namespace

FileProfileModel::FileProfileModel(QObject *parent, const QString &fileName, MultiSamplePSVModelRootItem *psvRoot,
                                   MultiSampleGpuPSVModelRootItem *gpuRoot,
                                   MultiSampleGpuMemoryTransferPSVModelRootItem *gpuMemRoot,
                                   OrqNomenclature *nomenclature, DataScope::Enum scope)
    : QAbstractListModel(parent), m_filePath(fileName), m_timeGlyphDelegate(nullptr, nullptr), m_scope(scope),
      m_nomenclature(nomenclature)
{
    updateColours(KyrConfig::instance() ? KyrConfig::instance()->editorConfig() : nullptr);
    if (psvRoot)
        collectCpu(psvRoot);
    if (gpuRoot)
        collectGpu(gpuRoot);
    if (gpuMemRoot)
        collectGpuMemoryTransfer(gpuMemRoot);
    m_fileMatches.reset();
}

FileProfileModel::~FileProfileModel() = default;

FileProfileModel::FileMatches &FileProfileModel::ownFileMatches() const
{
    if (!m_fileMatches)
        m_fileMatches = std::make_unique<FileMatches>();
    return *m_fileMatches;
}

bool FileProfileModel::inFile(const PathString &file) const
{
    return inFile(file, ownFileMatches());
}

bool FileProfileModel::inFile(const PathString &file, FileMatches &matches) const
{
    const QString &path = file.text();
    FileMatches::Slot &slot = matches.latest[(quintptr(path.constData()) >> 4) % FileMatches::Slots];
    if (slot.filled && slot.path.constData() == path.constData() && slot.path.size() == path.size())
        return slot.matches;
    auto it = matches.byPath.constFind(path);
    if (it == matches.byPath.constEnd())
        it = matches.byPath.insert(path, sameSourceFile(file, m_filePath));
    slot.path = path;
    slot.filled = true;
    slot.matches = it.value();
    return it.value();
}

bool FileProfileModel::countsForItsLine(quint32 specialKind)
{
    switch (specialKind) {
    case OrqSpecialNone:
    case OrqSpecialMain:
    case OrqSpecialOmp:
    case OrqSpecialPythonNode:
        return true;
    default:
        return false;
    }
}

void FileProfileModel::noteLine(int line)
{
    m_maxLine = qMax(m_maxLine, line);
}

std::vector<FileProfileModel::CountedFrame> FileProfileModel::countedCpuFrames(const MultiSamplePSVModelRootItem *root,
                                                                                int &maxLine) const
{
    // The subtrees below the first depth that holds enough of them to share
    // out are walked on the pool's threads, each from the lines counted
    // above it and with a cache of file matches of its own; their frames
    // then take their places in the walk's order. Each node is met by one
    // walk, which only reads it. A frame's enclosing frame is its index
    // among the frames of its own walk (-1 in a subtree: the frame counted
    // above the subtree) until the frames are put in order.
    struct Part
    {
        const PSVModelItem *top = nullptr;
        LinesOnPath onPath;
        // Where its frames go among the frames above the depth, and the
        // frame counted above it there.
        std::size_t at = 0;
        int enclosing = -1;
        std::vector<CountedFrame> frames;
        int maxLine = 0;
    };
    const auto collectInto = [this](std::vector<CountedFrame> &frames, int &deepest, FileMatches &matches) {
        return [this, &frames, &deepest, &matches](const MultiSamplePSVModelItem *node, int line, int enclosing) {
            if (!countsForItsLine(node->specialKind()) || !inFile(node->position().file, matches))
                return -1;
            frames.push_back({line, node, enclosing});
            deepest = qMax(deepest, line);
            return int(frames.size() - 1);
        };
    };
    const auto noCut = [](const PSVModelItem *, const LinesOnPath &, int) {};
    const int depth = Restructuring::sharedDepth(root, [](const PSVModelItem *) { return true; });
    std::vector<CountedFrame> frames;
    maxLine = 0;
    std::vector<Part> parts;
    const auto share = [&parts, &frames](const PSVModelItem *top, const LinesOnPath &onPath, int enclosing) {
        Part part;
        part.top = top;
        part.onPath = onPath;
        part.at = frames.size();
        part.enclosing = enclosing;
        parts.push_back(std::move(part));
    };
    walkCountingLinesOnce<MultiSamplePSVModelItem>(root, LinesOnPath(), -1,
                                                   collectInto(frames, maxLine, ownFileMatches()), depth, share);
    if (parts.empty())
        return frames;
    SharedRanges::forEach(parts.size(), parts.size(), 2, [](std::size_t) { return 1; }, [&](std::size_t i) {
        Part &part = parts[i];
        FileMatches matches;
        walkCountingLinesOnce<MultiSamplePSVModelItem>(part.top, part.onPath, -1,
                                                       collectInto(part.frames, part.maxLine, matches), -1, noCut);
    });
    std::vector<CountedFrame> walked;
    std::size_t count = frames.size();
    for (const Part &part : parts)
        count += part.frames.size();
    walked.reserve(count);
    // Where each frame above the depth went.
    std::vector<int> placed(frames.size(), -1);
    std::size_t from = 0;
    const auto placeAbove = [&](std::size_t to) {
        for (std::size_t k = from; k < to; ++k) {
            CountedFrame frame = frames[k];
            if (frame.enclosing >= 0)
                frame.enclosing = placed[std::size_t(frame.enclosing)];
            placed[k] = int(walked.size());
            walked.push_back(frame);
        }
        from = to;
    };
    for (const Part &part : parts) {
        placeAbove(part.at);
        const int offset = int(walked.size());
        const int outside = part.enclosing >= 0 ? placed[std::size_t(part.enclosing)] : -1;
        for (CountedFrame frame : part.frames) {
            frame.enclosing = frame.enclosing >= 0 ? offset + frame.enclosing : outside;
            walked.push_back(frame);
        }
        maxLine = qMax(maxLine, part.maxLine);
    }
    placeAbove(frames.size());
    return walked;
}

FileProfileModel::FramesByLine FileProfileModel::framesByLine(const std::vector<CountedFrame> &frames)
{
    FramesByLine grouped;
    std::vector<std::size_t> lineOfFrame(frames.size());
    QHash<int, std::size_t> lineIndex;
    for (std::size_t k = 0; k < frames.size(); ++k) {
        const int line = frames[k].line;
        auto known = lineIndex.constFind(line);
        if (known == lineIndex.constEnd()) {
            known = lineIndex.insert(line, grouped.lines.size());
            grouped.lines.emplace_back();
            m_cpuGlyphs[line];
            m_regionsGlyphs[line];
        }
        lineOfFrame[k] = known.value();
        ++grouped.lines[known.value()].frames;
    }
    // The hashes hold every line now: their values stay where they are.
    for (auto it = lineIndex.cbegin(); it != lineIndex.cend(); ++it) {
        LineFrames &line = grouped.lines[it.value()];
        line.cpu = &m_cpuGlyphs[it.key()];
        line.regions = &m_regionsGlyphs[it.key()];
    }
    std::size_t at = 0;
    for (LineFrames &line : grouped.lines) {
        line.firstFrame = at;
        at += line.frames;
        line.frames = 0;
    }
    const int scope = int(m_scope);
    grouped.nodes.resize(frames.size());
    for (std::size_t k = 0; k < frames.size(); ++k) {
        LineFrames &line = grouped.lines[lineOfFrame[k]];
        const MultiSamplePSVModelItem *node = frames[k].node;
        grouped.nodes[line.firstFrame + line.frames++] = node;
        const std::size_t weight = std::size_t(node->scopeWindowCounts(scope).storedWindowCount())
            + std::size_t(node->scopeWindowRegionCounts(scope).storedWindowCount()) + 1;
        line.weight += weight;
        grouped.weight += weight;
    }
    return grouped;
}

void FileProfileModel::collectCpu(MultiSamplePSVModelRootItem *root)
{
    int maxLine = 0;
    const std::vector<CountedFrame> frames = countedCpuFrames(root, maxLine);
    noteLine(maxLine);
    const FramesByLine grouped = framesByLine(frames);
    // Frames of one line never lie below each other: the lines' glyphs add
    // up to any run of them. Where one lies below another, the frames are
    // walked again when a run of lines first needs them.
    if (std::any_of(frames.cbegin(), frames.cend(), [](const CountedFrame &frame) { return frame.enclosing >= 0; }))
        m_nestedRoot = root;
    const int scope = int(m_scope);
    // A line's sum reads its frames' records and the root's weights, and
    // adds them in walk order without a glyph of each frame: the lines
    // share the thread pool.
    SharedRanges::forEach(
        grouped.lines.size(), grouped.weight, SharedFrom,
        [&grouped](std::size_t i) { return grouped.lines[i].weight; },
        [&grouped, scope](std::size_t i) {
            const LineFrames &line = grouped.lines[i];
            MultiSamplePSVModelItem::GlyphSumSpace space;
            for (std::size_t k = line.firstFrame; k < line.firstFrame + line.frames; ++k) {
                grouped.nodes[k]->addCpuTimeGlyphTo(*line.cpu, scope, true, space);
                grouped.nodes[k]->addRegionsTimeGlyphTo(*line.regions, scope, space);
            }
        });
}

bool FileProfileModel::holdsNestedFrames(int first, int last) const
{
    if (!m_nestedRoot || first >= last)
        return false;
    // A frame lies below another counted frame of the run only where two of
    // its lines have time.
    int sampled = 0;
    if (std::size_t(last - first) >= std::size_t(m_cpuGlyphs.size())) {
        for (auto it = m_cpuGlyphs.cbegin(); it != m_cpuGlyphs.cend() && sampled < 2; ++it)
            sampled += it.key() >= first && it.key() <= last;
    } else {
        for (int line = first; line <= last && sampled < 2; ++line)
            sampled += m_cpuGlyphs.contains(line);
    }
    return sampled >= 2;
}

const std::vector<FileProfileModel::CountedFrame> &FileProfileModel::nestedFrames() const
{
    if (m_frames.empty()) {
        int maxLine = 0;
        m_frames = countedCpuFrames(m_nestedRoot, maxLine);
        m_fileMatches.reset();
    }
    return m_frames;
}

std::vector<int> FileProfileModel::chosenAbove(const std::vector<CountedFrame> &frames, int first, int last)
{
    // The enclosing frame comes before its frames in walk order.
    std::vector<int> above(frames.size(), -1);
    for (std::size_t k = 0; k < frames.size(); ++k) {
        const int up = frames[k].enclosing;
        if (up < 0)
            continue;
        const int line = frames[std::size_t(up)].line;
        above[k] = line >= first && line <= last ? up : above[std::size_t(up)];
    }
    return above;
}

FileProfileModel::LinesTime FileProfileModel::cpuTime(int first, int last) const
{
    LinesTime time;
    for (int line = first; line <= last; ++line) {
        const auto glyph = m_cpuGlyphs.constFind(line);
        if (glyph == m_cpuGlyphs.cend())
            continue;
        time.executing += glyph->selfSamples;
        time.calling += glyph->childSamples;
    }
    if (!holdsNestedFrames(first, last))
        return time;
    // A frame below another frame on the lines: the innermost of those above
    // it holds its samples already, as time in what it calls, or as its own
    // where its category claims its callees' time.
    const std::vector<CountedFrame> &frames = nestedFrames();
    const std::vector<int> above = chosenAbove(frames, first, last);
    const int scope = int(m_scope);
    double inExecuting = 0;
    double inCalling = 0;
    for (std::size_t k = 0; k < frames.size(); ++k) {
        const CountedFrame &frame = frames[k];
        if (above[k] < 0 || frame.line < first || frame.line > last)
            continue;
        const double nested = frame.node->summedTotalTime(scope);
        if (categoryIncludesCallees(frames[std::size_t(above[k])].node->category()))
            inExecuting += nested;
        else
            inCalling += nested;
    }
    // The lines' sums are single precision: where all of a bucket's time is
    // below them, what is left is rounding, not time.
    time.executing = qMax(0.0, time.executing - inExecuting);
    time.calling = qMax(0.0, time.calling - inCalling);
    return time;
}

bool FileProfileModel::runGlyph(int first, int last, QVariant &glyph) const
{
    if (!holdsNestedFrames(first, last))
        return false;
    const QPair<QPair<int, int>, bool> key(qMakePair(first, last), m_regionsFocused);
    const auto known = m_runGlyphs.constFind(key);
    if (known != m_runGlyphs.cend()) {
        glyph = *known;
        return true;
    }
    // The outermost frames on the lines, in walk order, as a line sums its
    // own.
    const std::vector<CountedFrame> &frames = nestedFrames();
    const std::vector<int> above = chosenAbove(frames, first, last);
    const int scope = int(m_scope);
    MultiSamplePSVModelItem::GlyphSumSpace space;
    CpuTimeGlyphData cpu;
    RegionsTimeGlyphData regions;
    for (std::size_t k = 0; k < frames.size(); ++k) {
        const CountedFrame &frame = frames[k];
        if (above[k] >= 0 || frame.line < first || frame.line > last)
            continue;
        if (m_regionsFocused)
            frame.node->addRegionsTimeGlyphTo(regions, scope, space);
        else
            frame.node->addCpuTimeGlyphTo(cpu, scope, true, space);
    }
    if (m_regionsFocused) {
        glyph = regions.isEmpty() ? QVariant() : regions.toVariant();
    } else {
        // Its split is the lines' own, each nested frame's time taken from
        // the frame above it that holds it, not the outermost frames'.
        const LinesTime time = cpuTime(first, last);
        cpu.selfSamples = float(time.executing);
        cpu.childSamples = float(time.calling);
        glyph = cpu.isEmpty() ? QVariant() : cpu.toVariant();
    }
    m_runGlyphs.insert(key, glyph);
    return true;
}

void FileProfileModel::collectGpu(MultiSampleGpuPSVModelRootItem *root)
{
    walkCountingLinesOnce<MultiSampleGpuPSVModelItem>(root, [&](const MultiSampleGpuPSVModelItem *node, int line) {
        // A CUDA frame counts only as a leaf.
        if ((node->isCuda() && node->childCount() > 0) || !inFile(node->position().file))
            return false;
        m_gpuGlyphs[line].add(node->gpuTimeGlyphData());
        noteLine(line);
        return true;
    });
}

void FileProfileModel::collectGpuMemoryTransfer(MultiSampleGpuMemoryTransferPSVModelRootItem *root)
{
    walkCountingLinesOnce<MultiSampleGpuMemoryTransferPSVModelItem>(
        root, [&](const MultiSampleGpuMemoryTransferPSVModelItem *node, int line) {
            if (!inFile(node->position().file))
                return false;
            m_gpuMemoryTransferGlyphs[line].add(node->timeGlyphData());
            noteLine(line);
            return true;
        });
}

void FileProfileModel::updateColours(EditorConfig *config)
{
    const QPalette palette = QGuiApplication::palette();
    m_baseColour = palette.color(QPalette::Active, QPalette::Base);
    m_highlightColour = palette.color(QPalette::Active, QPalette::Highlight);
    if (config) {
        const Scrivel::ColorScheme &scheme = config->colourScheme();
        if (scheme.contains(Scrivel::C_TEXT) && scheme.formatFor(Scrivel::C_TEXT).background().isValid())
            m_baseColour = scheme.formatFor(Scrivel::C_TEXT).background();
        if (scheme.contains(Scrivel::C_PROFILER_HIGHLIGHT)
            && scheme.formatFor(Scrivel::C_PROFILER_HIGHLIGHT).background().isValid())
            m_highlightColour = scheme.formatFor(Scrivel::C_PROFILER_HIGHLIGHT).background();
    }
    m_baseColour = m_baseColour.toHsv();
    m_highlightColour = m_highlightColour.toHsv();
}

int FileProfileModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_maxLine + 1;
}

FileProfileModel::GlyphKind FileProfileModel::shownGlyph(int line) const
{
    if (m_regionsFocused)
        return m_regionsGlyphs.contains(line) ? Regions : NoGlyph;
    if (m_cpuGlyphs.contains(line))
        return Cpu;
    if (m_gpuGlyphs.contains(line))
        return Gpu;
    if (m_gpuMemoryTransferGlyphs.contains(line))
        return GpuMemoryTransfer;
    return NoGlyph;
}

const TimeGlyphData *FileProfileModel::glyph(GlyphKind kind, int line) const
{
    switch (kind) {
    case Cpu:
        return &*m_cpuGlyphs.constFind(line);
    case Gpu:
        return &*m_gpuGlyphs.constFind(line);
    case GpuMemoryTransfer:
        return &*m_gpuMemoryTransferGlyphs.constFind(line);
    case Regions:
        return &*m_regionsGlyphs.constFind(line);
    default:
        return nullptr;
    }
}

// From the base colour at 0 % to the highlight at 100 % and more, in the
// highlight's hue.
QColor FileProfileModel::lineColour(const TimeGlyphData &glyph) const
{
    const double f = qMin(double(TimeGlyphDelegate::share(glyph)) / 100.0, 1.0);
    const int s = m_baseColour.hsvSaturation()
        - int((m_baseColour.hsvSaturation() - m_highlightColour.hsvSaturation()) * f);
    const int v = m_baseColour.value() - int((m_baseColour.value() - m_highlightColour.value()) * f);
    return QColor::fromHsv(m_highlightColour.hsvHue(), s, v, 255);
}

QVariant FileProfileModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole && role != LineColourRole)
        return QVariant();
    const int line = index.row();
    const GlyphKind kind = shownGlyph(line);
    const TimeGlyphData *shown = glyph(kind, line);
    if (!shown)
        return QVariant();
    if (role == LineColourRole)
        return lineColour(*shown);
    if (role == Qt::ToolTipRole) {
        const QString text = shown->tooltip(m_nomenclature.data(), TimeGlyphSiteLine);
        return kind == Cpu ? htmlNoWrapParagraph(text) : text;
    }
    switch (kind) {
    case Cpu:
        return m_cpuGlyphs.value(line).toVariant();
    case Gpu:
        return m_gpuGlyphs.value(line).toVariant();
    case GpuMemoryTransfer:
        return m_gpuMemoryTransferGlyphs.value(line).toVariant();
    default:
        return m_regionsGlyphs.value(line).toVariant();
    }
}

QVariant FileProfileModel::headerData(int section, Qt::Orientation, int role) const
{
    if (section != 0)
        return QVariant();
    if (role == Qt::DisplayRole)
        return tr("Time Glyph");
    if (role == LineColourRole)
        return tr("Line Colour");
    return QVariant();
}

void FileProfileModel::setRegionsFocusedTimeGlyphModeEnabled(bool enabled)
{
    if (enabled == m_regionsFocused)
        return;
    m_regionsFocused = enabled;
    emit regionFocusedTimeGlyphModeToggled();
}
