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

#include <QGuiApplication>
#include <QPalette>

#include <vector>

namespace {

// The lines counted on the path from the root to a node (line -> 1): a
// line counts once on a call path.
using LinesOnPath = QHash<int, int>;

// Walks the tree below and including `top` depth first, parents before
// children, and hands `visit` each node whose line is not yet counted on
// the path from the root (`onPath` holds those counted above `top`); the
// node counts (and its line joins the path) when `visit` says so. A node
// `cutDepth` levels below `top` is handed to `cut` with the lines counted
// above it instead of being entered. An own work list, because runaway
// recursion makes trees very deep.
template<typename Node, typename Visit, typename Cut>
void walkCountingLinesOnce(const PSVModelItem *top, LinesOnPath onPath, Visit visit, int cutDepth, Cut cut)
{
    struct Entry
    {
        const PSVModelItem *node;
        int nextChild;
        int countedLine; // the line this node added to the path; -1 for none
    };
    std::vector<Entry> stack;
    auto enter = [&](const PSVModelItem *item) {
        if (int(stack.size()) == cutDepth) {
            cut(item, onPath);
            return;
        }
        const int line = item->position().line;
        int counted = -1;
        if (!onPath.contains(line) && visit(static_cast<const Node *>(item), line)) {
            onPath.insert(line, 1);
            counted = line;
        }
        stack.push_back({item, 0, counted});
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
    walkCountingLinesOnce<Node>(root, LinesOnPath(), visit, -1, [](const PSVModelItem *, const LinesOnPath &) {});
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

std::vector<FileProfileModel::CountedFrame> FileProfileModel::countedCpuFrames(MultiSamplePSVModelRootItem *root)
{
    // The subtrees below the first depth that holds enough of them to share
    // out are walked on the pool's threads, each from the lines counted
    // above it and with a cache of file matches of its own; their frames
    // then take their places in the walk's order. Each node is met by one
    // walk, which only reads it.
    struct Part
    {
        const PSVModelItem *top = nullptr;
        LinesOnPath onPath;
        // Where its frames go among the frames above the depth.
        std::size_t at = 0;
        std::vector<CountedFrame> frames;
        int maxLine = 0;
    };
    const auto collectInto = [this](std::vector<CountedFrame> &frames, int &maxLine, FileMatches &matches) {
        return [this, &frames, &maxLine, &matches](const MultiSamplePSVModelItem *node, int line) {
            if (!countsForItsLine(node->specialKind()) || !inFile(node->position().file, matches))
                return false;
            frames.push_back({line, node});
            maxLine = qMax(maxLine, line);
            return true;
        };
    };
    const auto noCut = [](const PSVModelItem *, const LinesOnPath &) {};
    const int depth = Restructuring::sharedDepth(root, [](const PSVModelItem *) { return true; });
    std::vector<CountedFrame> frames;
    int maxLine = 0;
    std::vector<Part> parts;
    const auto share = [&parts, &frames](const PSVModelItem *top, const LinesOnPath &onPath) {
        Part part;
        part.top = top;
        part.onPath = onPath;
        part.at = frames.size();
        parts.push_back(std::move(part));
    };
    walkCountingLinesOnce<MultiSamplePSVModelItem>(root, LinesOnPath(), collectInto(frames, maxLine, ownFileMatches()),
                                                   depth, share);
    noteLine(maxLine);
    if (parts.empty())
        return frames;
    SharedRanges::forEach(parts.size(), parts.size(), 2, [](std::size_t) { return 1; }, [&](std::size_t i) {
        Part &part = parts[i];
        FileMatches matches;
        walkCountingLinesOnce<MultiSamplePSVModelItem>(part.top, part.onPath,
                                                       collectInto(part.frames, part.maxLine, matches), -1, noCut);
    });
    std::vector<CountedFrame> walked;
    std::size_t from = 0;
    for (const Part &part : parts) {
        walked.insert(walked.end(), frames.begin() + std::ptrdiff_t(from), frames.begin() + std::ptrdiff_t(part.at));
        walked.insert(walked.end(), part.frames.begin(), part.frames.end());
        from = part.at;
        noteLine(part.maxLine);
    }
    walked.insert(walked.end(), frames.begin() + std::ptrdiff_t(from), frames.end());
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
    const FramesByLine grouped = framesByLine(countedCpuFrames(root));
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
