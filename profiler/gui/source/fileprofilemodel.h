#pragma once

// The per-line model of one source file, made from the merged trees of the
// profiler selection: row n is line n of the file (row 0 only collects
// frames at line 0), with the line's time glyph in the display role, its
// tooltip, and in role 256 the line's background colour, which runs from
// the editor's plain background (no time) to its highlight (the whole
// run). The code editor shows it as its first annotation column; the line
// information panel sums its CPU glyphs.
//
// The glyphs are collected once, when the model is made: each tree is
// walked from the root, and a line counts only at its outermost frame on a
// call path, so recursion on one line is not counted twice, while the same
// line on different paths is summed. Only the colours and the regions mode
// change later. Several lines together (a range chosen in the editor, a
// folded block) count a sample once however many of them its call path
// passes: the model walks the CPU tree again for the frames it counted the
// first time such lines are asked for, and keeps them; the selection's
// tree lives as long as the model (the selection deletes its models with
// the trees they were made of).

#include "libs/util/pathstring.h"
#include "profiler/data/profile/glyphs/cputimeglyphdata.h"
#include "profiler/data/profile/glyphs/gpumemorytransfertimeglyphdata.h"
#include "profiler/data/profile/glyphs/gputimeglyphdata.h"
#include "profiler/data/profile/glyphs/regionstimeglyphdata.h"
#include "profiler/gui/datascope.h"
#include "profiler/gui/graphs/linerunglyphs.h"
#include "profiler/gui/graphs/timeglyphdelegate.h"

#include <QAbstractListModel>
#include <QColor>
#include <QHash>
#include <QPair>
#include <QPointer>
#include <QString>

#include <array>
#include <cstddef>
#include <memory>
#include <vector>

class EditorConfig;
class MultiSampleGpuMemoryTransferPSVModelRootItem;
class MultiSampleGpuPSVModelRootItem;
class MultiSamplePSVModelItem;
class MultiSamplePSVModelRootItem;
class OrqNomenclature;

class FileProfileModel : public QAbstractListModel, public LineRunGlyphs
{
    Q_OBJECT
    Q_DISABLE_COPY(FileProfileModel)

public:
    // The role of the line colour.
    static constexpr int LineColourRole = Qt::UserRole;

    // Of the trees only the CPU tree is read later, by lines chosen
    // together; the GPU roots may be null (no GPU tree).
    FileProfileModel(QObject *parent, const QString &fileName, MultiSamplePSVModelRootItem *psvRoot,
                     MultiSampleGpuPSVModelRootItem *gpuRoot, MultiSampleGpuMemoryTransferPSVModelRootItem *gpuMemRoot,
                     OrqNomenclature *nomenclature, DataScope::Enum scope);
    ~FileProfileModel() override;

    QString fileName() const { return m_filePath.filePath(); }
    DataScope::Enum dataScope() const { return m_scope; }
    bool isRegionsFocusedTimeGlyphModeEnabled() const { return m_regionsFocused; }
    int maxLine() const { return m_maxLine; }
    // Recomputes the line colours from the palette and the editor's colour
    // scheme (null: the palette alone). Emits nothing.
    void updateColours(EditorConfig *config);
    QColor baseColour() const { return m_baseColour; }
    QColor highlightColour() const { return m_highlightColour; }

    // Whether a CPU frame of this special kind counts for its own line: an
    // ordinary frame, a Python frame, the program's entry frame and an
    // OpenMP region's frame do; the frames that stand for the program, a
    // thread of another kind, the runtime's overhead and the like do not.
    static bool countsForItsLine(quint32 specialKind);

    // A copy of the line's CPU glyph; an empty glyph for a line without one.
    CpuTimeGlyphData cpuTimeGlyphData(int line) const { return m_cpuGlyphs.value(line); }

    // The CPU time spent on the lines first..last, in the glyphs' samples:
    // a sample counts once when any of its frames lies on one of them, in
    // the part its innermost frame there gives it: executing when that
    // frame is the sample's innermost or its category claims its callees'
    // time, else calling. One line gives its glyph's self and child
    // samples.
    struct LinesTime
    {
        double executing = 0;
        double calling = 0;
    };
    LinesTime cpuTime(int first, int last) const;
    // How many of the file's counted frames the model holds a record of:
    // none until lines chosen together first need them.
    std::size_t recordedFrameCount() const { return m_frames.size(); }
    // The CPU glyph of the lines first..last, or in the regions mode their
    // regions glyph, each sample once; false when the lines' glyphs add up
    // to it (no frame of the file lies below a frame of another line).
    bool runGlyph(int first, int last, QVariant &glyph) const override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    void regionFocusedTimeGlyphModeToggled();

public slots:
    void setRegionsFocusedTimeGlyphModeEnabled(bool enabled);

private:
    enum GlyphKind { NoGlyph, Cpu, Gpu, GpuMemoryTransfer, Regions };
    // A CPU frame counted for its line, in the walk's order.
    struct CountedFrame
    {
        int line = 0;
        const MultiSamplePSVModelItem *node = nullptr;
        // The innermost counted frame above it (its index); -1 for none.
        int enclosing = -1;
    };
    // The counted frames of the tree in walk order, and in `maxLine` the
    // last of their lines.
    std::vector<CountedFrame> countedCpuFrames(const MultiSamplePSVModelRootItem *root, int &maxLine) const;
    // A counted line: its two glyphs, its frames' place among the nodes of
    // all lines and their stored windows.
    struct LineFrames
    {
        CpuTimeGlyphData *cpu = nullptr;
        RegionsTimeGlyphData *regions = nullptr;
        std::size_t firstFrame = 0;
        std::size_t frames = 0;
        std::size_t weight = 0;
    };
    struct FramesByLine
    {
        std::vector<LineFrames> lines;
        // Line by line, each line's frames in walk order.
        std::vector<const MultiSamplePSVModelItem *> nodes;
        std::size_t weight = 0;
    };
    // The frames by line; every counted line has its two glyphs, made in
    // the order the lines were first met.
    FramesByLine framesByLine(const std::vector<CountedFrame> &frames);
    void collectCpu(MultiSamplePSVModelRootItem *root);
    // Whether a counted frame on the lines first..last can lie below
    // another one there: some frame lies below another of the file, and two
    // of the lines have time.
    bool holdsNestedFrames(int first, int last) const;
    // The counted frames, walked again on first use.
    const std::vector<CountedFrame> &nestedFrames() const;
    // For each frame the innermost frame above it that lies on the lines
    // first..last (its index), -1 for none.
    static std::vector<int> chosenAbove(const std::vector<CountedFrame> &frames, int first, int last);
    void collectGpu(MultiSampleGpuPSVModelRootItem *root);
    void collectGpuMemoryTransfer(MultiSampleGpuMemoryTransferPSVModelRootItem *root);
    // Whether a frame's file is this file, by the frame's file text: the
    // answers found so far, and in front of them the latest few by the
    // text's address. A profile's paths are interned, so the frames of one
    // file share one text, and a walk over every node hashes a path only
    // when its slot last held another text. A slot holds a copy of its
    // text, so that the text is neither freed nor its address reused while
    // the slot answers for it.
    struct FileMatches
    {
        struct Slot
        {
            QString path;
            bool filled = false;
            bool matches = false;
        };
        static constexpr std::size_t Slots = 64;
        std::array<Slot, Slots> latest;
        QHash<QString, bool> byPath;
    };
    // The answers of this thread's walks, made on first use.
    FileMatches &ownFileMatches() const;
    bool inFile(const PathString &file) const;
    // The same with a cache of the answers of one's own (another thread's).
    bool inFile(const PathString &file, FileMatches &matches) const;
    void noteLine(int line);
    GlyphKind shownGlyph(int line) const;
    const TimeGlyphData *glyph(GlyphKind kind, int line) const;
    QColor lineColour(const TimeGlyphData &glyph) const;

    int m_maxLine = 0;
    PathString m_filePath;
    QHash<int, CpuTimeGlyphData> m_cpuGlyphs;
    QHash<int, GpuTimeGlyphData> m_gpuGlyphs;
    QHash<int, GpuMemoryTransferTimeGlyphData> m_gpuMemoryTransferGlyphs;
    QHash<int, RegionsTimeGlyphData> m_regionsGlyphs;
    // The tree whose counted CPU frames lie below each other (null when
    // none does), and those frames in walk order once a run of lines has
    // asked for them: a record of each counted frame, which on a profile
    // whose frames lie in one file is a record of most of the tree, is kept
    // only for a user who chooses lines together. And the run glyphs asked
    // for so far (lines, regions mode).
    const MultiSamplePSVModelRootItem *m_nestedRoot = nullptr;
    mutable std::vector<CountedFrame> m_frames;
    mutable QHash<QPair<QPair<int, int>, bool>, QVariant> m_runGlyphs;
    QColor m_baseColour;
    QColor m_highlightColour;
    TimeGlyphDelegate m_timeGlyphDelegate;
    bool m_regionsFocused = false;
    DataScope::Enum m_scope = DataScope::AllThreads;
    QPointer<OrqNomenclature> m_nomenclature;
    // Dropped once the tree's frames are collected.
    mutable std::unique_ptr<FileMatches> m_fileMatches;
};
