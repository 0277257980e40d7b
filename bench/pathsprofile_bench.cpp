// bench-libs: corveth-app ZLIB::ZLIB Qt5::GuiPrivate
//
// A profile shaped like a big application's: 10^4 processes, 7,000 distinct
// call paths in every sample window, each 17 frames deep: a chain of 10
// frames that every path shares, six levels that branch tenfold, and a leaf
// kernel. The windows take different paths out of the 10^6 the levels
// allow, so the merged tree grows with the windows: 5, 30 and 100 windows
// make 1.1·10^5, 5.2·10^5 and 1.5·10^6 merged nodes (28, 170 and 567 MB of
// XML). Each file is written by the profile's own writer in
// a child process (this program run with --write-paths-profile), so that
// the writing leaves nothing in this process's memory.
//
// Two shapes of the same profile: the writer's own document, indented by
// four spaces a level, and a compact one, indented by a tab a level as
// other writers do: the same elements, attributes and texts in 19, 112 and
// 375 MB, about 250 bytes of XML a merged node at 100 windows where the
// writer's own takes about 380, so that reading the file leaves the
// window's work a larger share of the open. A third shape is the same tree
// with every frame in one source file, as a big application's hot code
// often lies in a few files: 1,070 framed lines of 270 functions, each
// path's leaf kernel one of 1,000 lines of their own, compact as the
// second (18, 108 and 359 MB). The file is written beside the profile, so
// that the code viewer opens it at the hottest row and its per-line
// figures cover every node of the tree.
//
// - BM_OpenPathsProfile/W, BM_OpenCompactPathsProfile/W,
//   BM_OpenOneFilePathsProfile/W:
//   OrqMainGUI::openProfileFile until exploring has started ("open_s"),
//   then the selection rebuilt over all windows
//   (ProfilerDataSelection::selectAll(true), "select_all_s"), then a range
//   of the first half of the windows selected ("range_s"), each with the
//   window's first paint of what it shows then; the open and the select
//   against the floor of reading the file at all: the file inflated in
//   1 MiB pieces and each piece handed to a bare QXmlStreamReader token
//   pass ("ratio_open_floor", goal 1.5; "ratio_select_floor", goal 1.0).
//   "ratio_peak_xml": the peak resident memory of the whole run (the open,
//   the select and the range, where the trees shown and the new ones live
//   together) above that of the empty window, over the bytes of the XML
//   (goal 2.5); "ratio_select_peak_xml" the same up to the end of the
//   select, as the benchmark measured before it selected a range;
//   "open_peak_MB" the peak of the open alone (absolute, as "peak_MB").
//   "ms_per_knode": the open's time per thousand merged nodes (flat when
//   linear).
// - BM_CloseExpandedPathsProfile/W: a range of the one-file shape and its
//   close (File > Close Profile) once its stacks were opened whole with "*"
//   on the root row, against the same range and close of the profile as it
//   opened ("ratio_range_plain", "ratio_close_plain"), with the memory they
//   take and leave; "rows_open_after_range" counts the rows the range's
//   views opened again, "rows_could_be_open" the rows of the range's tree
//   that were open before it and have rows below them (a row known by its
//   frame, or as its parent's others row, and by the rows above it), and
//   "rows_open_elsewhere" the rows open after the range that were not
//   open before (goal: none, and every row that could be open open).
// - BM_RangeEveryRowExpandedPathsProfile/W: the same with every row of the
//   stacks shown (OMIT_INSIGNIFICANT_ITEMS=0), so that after "*" the view
//   lays out every merged node's row: millions at 100 windows, each with
//   rows below it open ("rows_open") (goal: the range within twice the
//   range of the profile as it opened, "ratio_range_plain").
// - BM_RangeAfterExpandAllInWindow/W/S: the same range in the window as a
//   user has it: the window filling a screen of 1600x1000 (S 0) or
//   1280x800 (1), its docks, line panel and code viewer shown, each range
//   timed until the window has done all it does for it (its events run
//   until 300 ms pass without a run of 2 ms or more): the range after "*"
//   on the stacks' root row ("range_s") against the range of the profile
//   as it opened ("plain_range_s"), "ratio_range_plain" (goal 2).
//
// The biggest size takes a minute or more with its file's writing; it runs
// with the others unless the filter leaves it out
// (--benchmark_filter='PathsProfile/(5|30)/').

#include "app/services.h"
#include "bench/benchsupport.h"
#include "bench/profilerwindow.h"
#include "debugger/gui/stacks/parallelstackviewmodel.h"
#include "portal/portal.h"
#include "profiler/data/orqpsvmodelitem.h"
#include "profiler/data/profile/merged/multisamplepsvmodelitem.h"
#include "profiler/data/profile/profilerdata.h"
#include "profiler/data/sample.h"
#include "profiler/gui/orqmaingui.h"
#include "profiler/gui/profilerdataselection.h"
#include "profiler/gui/stacks/orqparallelstackview.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QProcess>
#include <QScopeGuard>
#include <QScreen>
#include <QTimer>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <qpa/qwindowsysteminterface.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <tuple>
#include <unordered_set>
#include <vector>

#include <utility>

#include <unistd.h>
#include <zlib.h>

namespace {

constexpr int Processes = 10000;
constexpr int PathsPerWindow = 7000;
constexpr int ChainFrames = 10;
constexpr int Levels = 6;
constexpr int PathSpace = 1000000; // 10^Levels
// Spreads the windows' paths over the path space; coprime to 10^6, so the
// first 10^6 paths of the run are all distinct.
constexpr qint64 Spread = 123457;

// ---- The frames -------------------------------------------------------------

enum class Shape { Indented, Compact, OneFile };

// Each frame in a file of its own (a chain frame, a branch) or in the one
// kernels' file.
Position chainPosition(int depth)
{
    if (depth == 0)
        return Position(QStringLiteral("main"), QStringLiteral("/home/user/src/app/main.cpp"), 27, -1, 0);
    return Position(QStringLiteral("app::driver::step_%1").arg(depth),
                    QStringLiteral("/home/user/src/app/driver/step_%1.cpp").arg(depth), 40 + 3 * depth, -1, 0);
}

Position levelPosition(int level, int branch)
{
    return Position(QStringLiteral("app::stage_%1::branch_%2").arg(level).arg(branch),
                    QStringLiteral("/home/user/src/app/stage_%1/branch_%2.cpp").arg(level).arg(branch),
                    100 + 10 * branch + level, -1, 0);
}

Position kernelPosition()
{
    return Position(QStringLiteral("app::kernels::update_cells"), QStringLiteral("/home/user/src/app/kernels.cpp"),
                    212, -1, 0);
}

// Every frame in one file of 1,119 lines, 1,070 of them framed: 1,000 leaf
// kernels on lines of their own, five to each of 200 functions, then the
// branches' 60 lines and the chain's 10; 270 function names. The file lies
// beside the profile, so that the code viewer shows it as a user's would.
constexpr int OneFileKernels = 1000;
constexpr int KernelLinesPerFunction = 5;
constexpr int KernelsFrom = 10;
constexpr int BranchesFrom = KernelsFrom + OneFileKernels;
constexpr int ChainFrom = BranchesFrom + 10 * Levels + 40;
constexpr int OneFileLines = ChainFrom + ChainFrames;

QString kernelName(int kernel)
{
    return QStringLiteral("app::kernels::kernel_%1").arg(kernel / KernelLinesPerFunction);
}

QString branchName(int level, int branch)
{
    return QStringLiteral("app::stage_%1::branch_%2").arg(level).arg(branch);
}

QString chainName(int depth)
{
    return depth == 0 ? QStringLiteral("main") : QStringLiteral("app::driver::step_%1").arg(depth);
}

// The one file's text: line n (from 1) holds the call its frames name.
QByteArray oneFileText()
{
    QByteArray text;
    for (int line = 1; line <= OneFileLines; ++line) {
        QString code;
        if (line >= KernelsFrom && line < BranchesFrom)
            code = QStringLiteral("void %1_%2(Cells &c) { c.update(%2); }")
                       .arg(kernelName(line - KernelsFrom))
                       .arg(line - KernelsFrom);
        else if (line >= BranchesFrom && line < BranchesFrom + 10 * Levels)
            code = QStringLiteral("void %1(Cells &c) { next(c); }")
                       .arg(branchName((line - BranchesFrom) / 10 + 1, (line - BranchesFrom) % 10));
        else if (line >= ChainFrom)
            code = QStringLiteral("void %1() { step(); }").arg(chainName(line - ChainFrom));
        else
            code = QStringLiteral("// solver");
        text += code.toUtf8() + '\n';
    }
    return text;
}

// The frames of a shape; `file` is the one file's path. A path's kernel in
// the one file follows from the whole path, so that the paths under one
// branch reach many kernels.
struct Frames
{
    Shape shape;
    QString file;

    Position chain(int depth) const
    {
        return shape == Shape::OneFile ? Position(chainName(depth), file, ChainFrom + depth, -1, 0)
                                       : chainPosition(depth);
    }
    Position level(int level, int branch) const
    {
        return shape == Shape::OneFile
            ? Position(branchName(level, branch), file, BranchesFrom + 10 * (level - 1) + branch, -1, 0)
            : levelPosition(level, branch);
    }
    int kernels() const { return shape == Shape::OneFile ? OneFileKernels : 1; }
    int kernelOf(int path) const { return int(qint64(path) * 7919 % kernels()); }
    Position kernel(int kernel) const
    {
        return shape == Shape::OneFile ? Position(kernelName(kernel), file, KernelsFrom + kernel, -1, 0)
                                       : kernelPosition();
    }
};

// ---- One window's tree -------------------------------------------------------

// The paths of a window, each a number of six decimal digits (one branch a
// level), sorted, with their samples: 10^4 processes over 7,000 paths.
struct WindowPaths
{
    std::vector<int> paths;
    std::vector<int> samples;
};

WindowPaths windowPaths(int window)
{
    WindowPaths made;
    made.paths.resize(PathsPerWindow);
    for (int i = 0; i < PathsPerWindow; ++i)
        made.paths[std::size_t(i)] = int((qint64(window) * PathsPerWindow + i) * Spread % PathSpace);
    std::sort(made.paths.begin(), made.paths.end());
    made.samples.assign(PathsPerWindow, 1);
    for (int i = 0; i < Processes - PathsPerWindow; ++i)
        made.samples[std::size_t((i * 7 + window) % PathsPerWindow)] += 1;
    return made;
}

int digit(int path, int level)
{
    static const std::array<int, Levels> powers = {100000, 10000, 1000, 100, 10, 1};
    return path / powers[std::size_t(level)] % 10;
}

void fillWindow(OrqPSVModelItem *root, int window, const Frames &frames)
{
    const WindowPaths w = windowPaths(window);
    // The frames made once each: a profile's frames share their texts.
    std::vector<Position> chain;
    for (int d = 0; d < ChainFrames; ++d)
        chain.push_back(frames.chain(d));
    std::vector<Position> branches;
    for (int level = 0; level < Levels; ++level)
        for (int branch = 0; branch < 10; ++branch)
            branches.push_back(frames.level(level + 1, branch));
    std::vector<Position> kernels;
    for (int k = 0; k < frames.kernels(); ++k)
        kernels.push_back(frames.kernel(k));
    // The branch node made last at each level.
    struct Pending
    {
        OrqPSVModelItem *item;
        int prefix;
    };
    const auto make = [](OrqPSVModelItem *parent, const Position &position, int samples) {
        auto item = std::make_unique<OrqPSVModelItem>(position, samples, 0, samples, 0);
        OrqPSVModelItem *made = item.get();
        parent->appendChild(std::move(item));
        return made;
    };
    root->addSampleCounts(OrqPSVModelItem(Position(), Processes, 0, Processes, 0), 1);
    OrqPSVModelItem *top = root;
    for (int d = 0; d < ChainFrames; ++d)
        top = make(top, chain[std::size_t(d)], Processes);
    // The samples under each prefix of each level.
    std::vector<std::vector<std::pair<int, int>>> prefixSamples(Levels);
    for (int level = 0; level < Levels; ++level) {
        int divisor = 1;
        for (int l = level + 1; l < Levels; ++l)
            divisor *= 10;
        auto &counts = prefixSamples[std::size_t(level)];
        for (std::size_t i = 0; i < w.paths.size(); ++i) {
            const int prefix = w.paths[i] / divisor;
            if (counts.empty() || counts.back().first != prefix)
                counts.emplace_back(prefix, 0);
            counts.back().second += w.samples[i];
        }
    }
    std::array<Pending, Levels> open;
    std::array<std::size_t, Levels> next{};
    for (std::size_t i = 0; i < w.paths.size(); ++i) {
        const int path = w.paths[i];
        int divisor = PathSpace;
        OrqPSVModelItem *parent = top;
        for (int level = 0; level < Levels; ++level) {
            divisor /= 10;
            const int prefix = path / divisor;
            Pending &slot = open[std::size_t(level)];
            // A prefix holds the branches above it: a new one at a level is
            // new at every level below.
            if (i == 0 || slot.prefix != prefix) {
                const int samples = prefixSamples[std::size_t(level)][next[std::size_t(level)]++].second;
                slot = {make(parent, branches[std::size_t(level * 10 + digit(path, level))], samples), prefix};
            }
            parent = slot.item;
        }
        make(parent, kernels[std::size_t(frames.kernelOf(path))], w.samples[i]);
    }
}

ScalarMetric uniform(const QString &name, qint64 value)
{
    ScalarMetric metric(0, name, MetricValue(value));
    metric.merge(ScalarMetric(Processes - 1, name, MetricValue(value)));
    return metric;
}

// The document at `from` written again to `to` with a tab for each four
// spaces that indent a line: the texts of this profile hold no line break.
bool indentWithTabs(const QString &from, const QString &to)
{
    gzFile in = gzopen(QFile::encodeName(from).constData(), "rb");
    gzFile out = gzopen(QFile::encodeName(to).constData(), "wb");
    bool ok = in && out;
    std::vector<char> piece(1 << 20);
    std::vector<char> made;
    made.reserve(piece.size());
    bool lineStart = true;
    int spaces = 0;
    while (ok) {
        const int got = gzread(in, piece.data(), unsigned(piece.size()));
        if (got <= 0) {
            ok = got == 0;
            break;
        }
        made.clear();
        for (int i = 0; i < got; ++i) {
            const char c = piece[std::size_t(i)];
            if (lineStart && c == ' ') {
                if (++spaces == 4) {
                    made.push_back('\t');
                    spaces = 0;
                }
                continue;
            }
            made.insert(made.end(), std::size_t(spaces), ' ');
            spaces = 0;
            made.push_back(c);
            lineStart = c == '\n';
        }
        ok = gzwrite(out, made.data(), unsigned(made.size())) == int(made.size());
    }
    if (in)
        gzclose(in);
    if (out && gzclose(out) != Z_OK)
        ok = false;
    return ok;
}

// The shapes by the name the child process is given.
const char *shapeName(Shape shape)
{
    switch (shape) {
    case Shape::Compact:
        return "compact";
    case Shape::OneFile:
        return "onefile";
    default:
        return "indented";
    }
}

// The child process's work: the profile of that many windows written to
// the path, indented with tabs but in the writer's own shape.
int writeProfile(int windows, const QString &path, const Frames &frames)
{
    ProfilerData::GatheredRun run;
    run.expectedSamples = windows;
    run.target = QStringLiteral("/home/user/src/app/app");
    run.targetProcs = Processes;
    run.nodes = Processes / 64;
    run.timestamp = QDateTime(QDate(2026, 3, 1), QTime(9, 30), Qt::UTC);
    run.finishedTimestamp = run.timestamp.addSecs(windows);
    ProfilerData data(run);
    data.addWholeRunMetric(uniform(QStringLiteral("runtime_ms"), 1000LL * windows));
    data.addWholeRunMetric(uniform(QStringLiteral("num_samples"), windows));
    for (int w = 0; w < windows; ++w) {
        auto sample = std::make_unique<Sample>();
        fillWindow(sample->cpuTree(), w, frames);
        data.addSample(sample.release());
    }
    if (frames.shape == Shape::Indented)
        return data.writeToFile(path) ? 0 : 1;
    const QString written = path + QStringLiteral(".indented");
    const bool ok = data.writeToFile(written) && indentWithTabs(written, path);
    QFile::remove(written);
    return ok ? 0 : 1;
}

// The merged tree's nodes: the shared chain, then every distinct prefix of
// every level and one kernel under each path.
qint64 mergedNodes(int windows)
{
    std::vector<char> seen(PathSpace, 0);
    for (int w = 0; w < windows; ++w)
        for (int path : windowPaths(w).paths)
            seen[std::size_t(path)] = 1;
    qint64 nodes = ChainFrames;
    // Per level: the prefixes of the paths seen.
    for (int level = 0; level < Levels; ++level) {
        int divisor = 1;
        for (int l = level + 1; l < Levels; ++l)
            divisor *= 10;
        qint64 prefixes = 0;
        int last = -1;
        for (int path = 0; path < PathSpace; ++path) {
            if (!seen[std::size_t(path)] || path / divisor == last)
                continue;
            last = path / divisor;
            ++prefixes;
        }
        nodes += prefixes;
    }
    for (char s : seen)
        nodes += s;
    return nodes;
}

struct BenchFile
{
    // A short name, as a user's source folder has: the one file's path is
    // written in every node.
    QTemporaryDir dir{QDir::tempPath() + QStringLiteral("/ppb-XXXXXX")};
    QString path;
    qint64 nodes = 0;
    double writeSeconds = 0;

    BenchFile(int windows, Shape shape)
    {
        path = dir.filePath(QStringLiteral("paths.orq"));
        nodes = mergedNodes(windows);
        std::fprintf(stderr, "pathsprofile_bench: %d windows, %lld merged nodes; writing %s\n", windows, nodes,
                     shapeName(shape));
        const auto start = benchsupport::Clock::now();
        const QString source = dir.filePath(QStringLiteral("src/solver.cpp"));
        if (shape == Shape::OneFile) {
            QDir().mkpath(dir.filePath(QStringLiteral("src")));
            QFile text(source);
            if (!text.open(QIODevice::WriteOnly) || text.write(oneFileText()) < 0)
                std::abort();
        }
        const QStringList arguments = {QStringLiteral("--write-paths-profile"), QString::number(windows), path,
                                       QString::fromLatin1(shapeName(shape)), source};
        const int status = QProcess::execute(QCoreApplication::applicationFilePath(), arguments);
        if (status != 0)
            std::abort();
        writeSeconds = benchsupport::secondsSince(start);
    }
};

BenchFile &file(int windows, Shape shape)
{
    static std::map<std::pair<int, Shape>, std::unique_ptr<BenchFile>> made;
    std::unique_ptr<BenchFile> &entry = made[{windows, shape}];
    if (!entry)
        entry = std::make_unique<BenchFile>(windows, shape);
    return *entry;
}

// The floor: the file read and inflated in 1 MiB pieces, each piece handed
// to a bare token pass as it comes; the XML's bytes.
qint64 readingFloor(const QString &path)
{
    return benchsupport::streamedInflateAndTokenPass(path).xmlBytes;
}

// A field of /proc/self/status in bytes ("VmRSS", "VmHWM").
double statusBytes(const char *field)
{
    FILE *status = std::fopen("/proc/self/status", "r");
    if (!status)
        return 0;
    char line[256];
    double bytes = 0;
    const std::size_t length = std::strlen(field);
    while (std::fgets(line, sizeof line, status)) {
        if (std::strncmp(line, field, length) == 0 && line[length] == ':') {
            bytes = std::atof(line + length + 1) * 1024;
            break;
        }
    }
    std::fclose(status);
    return bytes;
}

// The peak resident memory starts again from the present one.
void resetPeak()
{
    if (FILE *refs = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", refs);
        std::fclose(refs);
    }
}

// The profiler's window, which notes when exploring starts.
using Window = benchsupport::ExploringProfilerWindow;

// Made on first use, ended by main() while the application still runs.
std::unique_ptr<Window> theWindow;
// The resident memory once the window stood, before any profile.
double windowResident = 0;

Window &profilerWindow()
{
    if (!theWindow) {
        theWindow = std::make_unique<Window>();
        windowResident = statusBytes("VmRSS");
    }
    return *theWindow;
}

void openPathsProfile(benchmark::State &state, Shape shape)
{
    const int windows = int(state.range(0));
    BenchFile &made = file(windows, shape);
    Window &window = profilerWindow();
    if (!window.gui) {
        state.SkipWithError("no profiler window");
        return;
    }
    double open = 0;
    double select = 0;
    double range = 0;
    double floor = 0;
    double peak = 0;
    double selectPeak = 0;
    double openPeak = 0;
    qint64 xmlBytes = 0;
    for (auto _ : state) {
        window.gui->endExplorePhase(false);
        resetPeak();
        auto start = benchsupport::Clock::now();
        if (!window.open(made.path) || !window.gui->selection()) {
            state.SkipWithError("exploring did not start");
            return;
        }
        const double opened = benchsupport::secondsSince(start);
        openPeak = std::max(openPeak, statusBytes("VmHWM"));
        std::fprintf(stderr, "pathsprofile_bench: %d windows open in %.2f s, peak %.0f MB, then %.0f MB\n", windows,
                     opened, statusBytes("VmHWM") / (1 << 20), statusBytes("VmRSS") / (1 << 20));

        start = benchsupport::Clock::now();
        window.gui->selection()->selectAll(true);
        Window::settle();
        const double selected = benchsupport::secondsSince(start);
        std::fprintf(stderr, "pathsprofile_bench: select all %.2f s, peak %.0f MB, then %.0f MB\n", selected,
                     statusBytes("VmHWM") / (1 << 20), statusBytes("VmRSS") / (1 << 20));
        selectPeak = std::max(selectPeak, statusBytes("VmHWM"));

        // The trees of all windows are shown while those of the first half
        // are built.
        start = benchsupport::Clock::now();
        window.gui->selection()->select(0, windows / 2 - 1);
        Window::settle();
        const double ranged = benchsupport::secondsSince(start);
        std::fprintf(stderr, "pathsprofile_bench: range of %d windows %.2f s, peak %.0f MB, then %.0f MB\n",
                     windows / 2, ranged, statusBytes("VmHWM") / (1 << 20), statusBytes("VmRSS") / (1 << 20));
        peak = std::max(peak, statusBytes("VmHWM"));
        window.gui->endExplorePhase(false);

        start = benchsupport::Clock::now();
        xmlBytes = readingFloor(made.path);
        floor += benchsupport::secondsSince(start);
        open += opened;
        select += selected;
        range += ranged;
        state.SetIterationTime(opened);
    }
    const double n = double(state.iterations());
    state.counters["ratio_open_floor"] = floor > 0 ? open / floor : 0;
    state.counters["ratio_select_floor"] = floor > 0 ? select / floor : 0;
    state.counters["ratio_peak_xml"] = xmlBytes > 0 ? (peak - windowResident) / double(xmlBytes) : 0;
    state.counters["ratio_select_peak_xml"] = xmlBytes > 0 ? (selectPeak - windowResident) / double(xmlBytes) : 0;
    state.counters["open_s"] = open / n;
    state.counters["select_all_s"] = select / n;
    state.counters["range_s"] = range / n;
    state.counters["floor_s"] = floor / n;
    state.counters["peak_MB"] = peak / (1 << 20);
    state.counters["select_peak_MB"] = selectPeak / (1 << 20);
    state.counters["open_peak_MB"] = openPeak / (1 << 20);
    state.counters["xml_MB"] = double(xmlBytes) / (1 << 20);
    state.counters["merged_nodes"] = double(made.nodes);
    state.counters["ms_per_knode"] = made.nodes > 0 ? 1e6 * open / n / double(made.nodes) : 0;
    state.counters["write_s"] = made.writeSeconds;
}

void BM_OpenPathsProfile(benchmark::State &state)
{
    openPathsProfile(state, Shape::Indented);
}

void BM_OpenCompactPathsProfile(benchmark::State &state)
{
    openPathsProfile(state, Shape::Compact);
}

void BM_OpenOneFilePathsProfile(benchmark::State &state)
{
    openPathsProfile(state, Shape::OneFile);
}

// The stacks view the window shows the profile in: the first of the CPU
// stacks views that is visible.
OrqParallelStackView *shownStacks(OrqMainGUI *gui)
{
    for (OrqParallelStackView *view : {gui->psv(), gui->mainThreadOnlyPSV(), gui->mainThreadStretchedPSV()})
        if (view && view->isVisible() && view->model()->rowCount() > 0)
            return view;
    return nullptr;
}

// The rows open in the view: every row walked below an open one.
qint64 openRowsNow(const OrqParallelStackView *view)
{
    qint64 open = 0;
    std::vector<QModelIndex> pending{QModelIndex()};
    while (!pending.empty()) {
        const QModelIndex at = pending.back();
        pending.pop_back();
        if (at.isValid() && !view->isExpanded(at))
            continue;
        open += at.isValid();
        for (int row = 0; row < view->model()->rowCount(at); ++row)
            pending.push_back(view->model()->index(row, 0, at));
    }
    return open;
}

// What a row is, whatever its text says (its frame, or the others row of
// its parent), and what the rows above it are, as one number.
quint64 rowIdentity(quint64 parent, const QModelIndex &index)
{
    const PSVModelItem *item = ParallelStackViewModel::itemOf(index);
    const auto *row = dynamic_cast<const MultiSamplePSVModelItem *>(item);
    const Position &position = item->position();
    quint64 id = parent * 0x9E3779B97F4A7C15ULL + qHash(position.function);
    id = id * 1000003 + qHash(position.file.text());
    id = id * 1000003 + quint64(quint32(position.line));
    id = id * 1000003 + (row && row->isOthersNode() ? 1 : 0);
    return id;
}

// The identities of the rows open in the view.
std::unordered_set<quint64> openRowIdentities(const OrqParallelStackView *view)
{
    std::unordered_set<quint64> open;
    std::vector<std::pair<QModelIndex, quint64>> pending{{QModelIndex(), 0}};
    while (!pending.empty()) {
        const auto [at, id] = pending.back();
        pending.pop_back();
        if (at.isValid() && !view->isExpanded(at))
            continue;
        if (at.isValid())
            open.insert(id);
        for (int row = 0; row < view->model()->rowCount(at); ++row) {
            const QModelIndex child = view->model()->index(row, 0, at);
            pending.emplace_back(child, rowIdentity(id, child));
        }
    }
    return open;
}

// The rows of the view's tree that were open (`before`) and can be open
// (they have rows below them), and those open now that were not open
// before.
std::pair<qint64, qint64> rowsThatCouldBeOpen(const OrqParallelStackView *view,
                                              const std::unordered_set<quint64> &before)
{
    qint64 could = 0;
    qint64 elsewhere = 0;
    std::vector<std::pair<QModelIndex, quint64>> pending{{QModelIndex(), 0}};
    while (!pending.empty()) {
        const auto [at, id] = pending.back();
        pending.pop_back();
        const bool wasOpen = !at.isValid() || before.count(id) > 0;
        if (at.isValid() && wasOpen && view->model()->hasChildren(at))
            ++could;
        if (at.isValid() && !wasOpen && view->isExpanded(at))
            ++elsewhere;
        if (!wasOpen && !view->isExpanded(at))
            continue;
        for (int row = 0; row < view->model()->rowCount(at); ++row) {
            const QModelIndex child = view->model()->index(row, 0, at);
            pending.emplace_back(child, rowIdentity(id, child));
        }
    }
    return {could, elsewhere};
}

// "*" on the view's root row, as the user presses it; the rows then open.
qint64 openAllRows(OrqParallelStackView *view)
{
    view->setFocus();
    view->setCurrentIndex(view->model()->index(0, 0));
    QKeyEvent star(QEvent::KeyPress, Qt::Key_Asterisk, Qt::NoModifier, QStringLiteral("*"));
    QCoreApplication::sendEvent(view, &star);
    Window::settle();
    return openRowsNow(view);
}

// File > Close Profile: the window back on its start page.
double closeProfile(Window &window)
{
    const auto start = benchsupport::Clock::now();
    window.gui->endExplorePhase(true);
    Window::settle();
    return benchsupport::secondsSince(start);
}

// The one-file shape opened, every row of its stacks opened with "*" on the
// root row, a range of the first half of the windows selected ("range_s")
// and the profile closed ("close_s"), against the same range and close of
// the profile as it opened ("plain_range_s", "plain_close_s"), in the same
// run ("ratio_range_plain", "ratio_close_plain", goals about 1). The
// resident memory the range and the close reach above what each began with
// ("range_peak_MB", "close_peak_MB") and what stays on the start page above
// the plain close's ("held_MB").
void closeExpandedPathsProfile(benchmark::State &state, Shape shape)
{
    const int windows = int(state.range(0));
    BenchFile &made = file(windows, shape);
    Window &window = profilerWindow();
    if (!window.gui) {
        state.SkipWithError("no profiler window");
        return;
    }
    double plain = 0;
    double plainRange = 0;
    double expanded = 0;
    double expandedRange = 0;
    double rangePeak = 0;
    double expanding = 0;
    double closePeak = 0;
    double plainPeak = 0;
    double held = 0;
    qint64 openRows = 0;
    qint64 reopened = 0;
    qint64 couldBeOpen = 0;
    qint64 openElsewhere = 0;
    for (auto _ : state) {
        window.gui->endExplorePhase(false);
        if (!window.open(made.path)) {
            state.SkipWithError("exploring did not start");
            return;
        }
        auto start = benchsupport::Clock::now();
        window.gui->selection()->select(0, windows / 2 - 1);
        Window::settle();
        plainRange += benchsupport::secondsSince(start);
        double before = statusBytes("VmRSS");
        resetPeak();
        plain += closeProfile(window);
        plainPeak = std::max(plainPeak, statusBytes("VmHWM") - before);
        const double plainResident = statusBytes("VmRSS");

        if (!window.open(made.path)) {
            state.SkipWithError("exploring did not start");
            return;
        }
        OrqParallelStackView *view = shownStacks(window.gui);
        if (!view) {
            state.SkipWithError("no stacks view shows the profile");
            return;
        }
        start = benchsupport::Clock::now();
        openRows = openAllRows(view);
        expanding += benchsupport::secondsSince(start);
        const std::unordered_set<quint64> openBefore = openRowIdentities(view);
        // The same range with every row open: the views give the rows of
        // the new tree that were open before their open state back.
        before = statusBytes("VmRSS");
        resetPeak();
        start = benchsupport::Clock::now();
        window.gui->selection()->select(0, windows / 2 - 1);
        Window::settle();
        expandedRange += benchsupport::secondsSince(start);
        reopened = openRowsNow(view);
        std::tie(couldBeOpen, openElsewhere) = rowsThatCouldBeOpen(view, openBefore);
        rangePeak = std::max(rangePeak, statusBytes("VmHWM") - before);
        before = statusBytes("VmRSS");
        resetPeak();
        const double closed = closeProfile(window);
        closePeak = std::max(closePeak, statusBytes("VmHWM") - before);
        held = std::max(held, statusBytes("VmRSS") - plainResident);
        std::fprintf(stderr,
                     "pathsprofile_bench: %d windows, %lld rows open: range %.2f s (as opened %.2f s), "
                     "%.0f MB above its start, %lld rows open again of %lld that could be (%lld others); "
                     "close %.2f s (as opened %.2f s), %.0f MB above its start, %.0f MB held\n",
                     windows, openRows, expandedRange, plainRange, rangePeak / (1 << 20), reopened, couldBeOpen,
                     openElsewhere, closed, plain,
                     (statusBytes("VmHWM") - before) / (1 << 20), held / (1 << 20));
        expanded += closed;
        state.SetIterationTime(closed);
    }
    const double n = double(state.iterations());
    state.counters["ratio_close_plain"] = plain > 0 ? expanded / plain : 0;
    state.counters["close_s"] = expanded / n;
    state.counters["plain_close_s"] = plain / n;
    state.counters["expand_all_s"] = expanding / n;
    state.counters["ratio_range_plain"] = plainRange > 0 ? expandedRange / plainRange : 0;
    state.counters["range_s"] = expandedRange / n;
    state.counters["plain_range_s"] = plainRange / n;
    state.counters["range_peak_MB"] = rangePeak / (1 << 20);
    state.counters["rows_open"] = double(openRows);
    state.counters["rows_open_after_range"] = double(reopened);
    state.counters["rows_could_be_open"] = double(couldBeOpen);
    state.counters["rows_open_elsewhere"] = double(openElsewhere);
    state.counters["close_peak_MB"] = closePeak / (1 << 20);
    state.counters["plain_close_peak_MB"] = plainPeak / (1 << 20);
    state.counters["held_MB"] = held / (1 << 20);
    state.counters["merged_nodes"] = double(made.nodes);
}

void BM_CloseExpandedPathsProfile(benchmark::State &state)
{
    closeExpandedPathsProfile(state, Shape::OneFile);
}

// The same with every row of the stacks shown, as the label of a row of
// rows left out tells a user to ask for (OMIT_INSIGNIFICANT_ITEMS=0):
// after "*" the view lays out every merged node's row, 111,800, 520,200
// and 1.5 million at 5, 30 and 100 windows, as a big application's profile
// does, each row with rows below it open.
void BM_RangeEveryRowExpandedPathsProfile(benchmark::State &state)
{
    const QByteArray name = "MORVANE_OMIT_INSIGNIFICANT_ITEMS";
    qputenv(name.constData(), "0");
    closeExpandedPathsProfile(state, Shape::OneFile);
    qunsetenv(name.constData());
}

// ---- The range in the window as a user has it

// The screen the window fills, as a user's desktop gives it: the offscreen
// screen made that size and the window sized to its room, as the program
// sizes it at its start on such a screen.
void useScreen(Window &window, const QSize &size)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    if (screen->availableGeometry().size() != size) {
        const QRect native(QPoint(0, 0), size * screen->devicePixelRatio());
        QWindowSystemInterface::handleScreenGeometryChange(screen, native, native);
        QWindowSystemInterface::flushWindowSystemEvents();
    }
    if (QMainWindow *main = window.gui->mainWindow())
        main->setGeometry(screen->availableGeometry());
    Window::settle();
}

// Runs the events until the window has had nothing to do for a while and
// returns the seconds from `start` to the end of its last work: what the
// window still did after the call that asked for it (queued layouts and
// fits, the docks' and the code viewer's updates, the paints) is part of
// what the user waits for. Work is a run of the events of 2 ms or more;
// the quiet that ends the wait is 300 ms without one (a blinking cursor
// does less).
double secondsUntilQuiet(benchsupport::Clock::time_point start)
{
    using benchsupport::Clock;
    QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
    Clock::time_point awake = Clock::now();
    Clock::time_point lastWork = awake;
    const QMetaObject::Connection woke =
        QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, [&awake] { awake = Clock::now(); });
    const QMetaObject::Connection blocking = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock,
                                                              [&awake, &lastWork] {
                                                                  const Clock::time_point now = Clock::now();
                                                                  if (now - awake >= std::chrono::milliseconds(2))
                                                                      lastWork = now;
                                                              });
    // The loop waits for its events as the program's does, so that the
    // dispatcher tells each run of them from the waits between.
    QEventLoop loop;
    QTimer quiet;
    quiet.setInterval(10);
    QObject::connect(&quiet, &QTimer::timeout, &loop, [&loop, &lastWork] {
        if (Clock::now() - lastWork >= std::chrono::milliseconds(300))
            loop.quit();
    });
    quiet.start();
    loop.exec();
    QObject::disconnect(woke);
    QObject::disconnect(blocking);
    return std::chrono::duration<double>(lastWork - start).count();
}

// The range of the first half of the windows in the window, until the
// window is quiet.
double rangeInWindow(Window &window, int windows)
{
    const auto start = benchsupport::Clock::now();
    window.gui->selection()->select(0, windows / 2 - 1);
    return secondsUntilQuiet(start);
}

// The one-file shape with every row of the stacks shown, in the window
// filling a screen of 1600x1000 (second argument 0) or 1280x800 (1), with
// the docks, the line panel and the code viewer as the window shows them:
// the range of the first half of the windows of the profile as it opened
// ("plain_range_s") and the same range after "*" on the stacks' root row
// ("range_s"), each until the window has done all it does for it
// ("ratio_range_plain", goal 2).
void BM_RangeAfterExpandAllInWindow(benchmark::State &state)
{
    const int windows = int(state.range(0));
    const QSize screen = state.range(1) == 0 ? QSize(1600, 1000) : QSize(1280, 800);
    const QByteArray name = "MORVANE_OMIT_INSIGNIFICANT_ITEMS";
    qputenv(name.constData(), "0");
    const auto unset = qScopeGuard([&name] { qunsetenv(name.constData()); });
    BenchFile &made = file(windows, Shape::OneFile);
    Window &window = profilerWindow();
    if (!window.gui) {
        state.SkipWithError("no profiler window");
        return;
    }
    useScreen(window, screen);
    double plain = 0;
    double expanded = 0;
    qint64 openRows = 0;
    for (auto _ : state) {
        window.gui->endExplorePhase(false);
        if (!window.open(made.path)) {
            state.SkipWithError("exploring did not start");
            return;
        }
        secondsUntilQuiet(benchsupport::Clock::now());
        const double plainRange = rangeInWindow(window, windows);
        window.gui->endExplorePhase(false);
        if (!window.open(made.path)) {
            state.SkipWithError("exploring did not start");
            return;
        }
        secondsUntilQuiet(benchsupport::Clock::now());
        OrqParallelStackView *view = shownStacks(window.gui);
        if (!view) {
            state.SkipWithError("no stacks view shows the profile");
            return;
        }
        openRows = openAllRows(view);
        secondsUntilQuiet(benchsupport::Clock::now());
        const double range = rangeInWindow(window, windows);
        std::fprintf(stderr, "pathsprofile_bench: in the window at %dx%d, %d windows, %lld rows open: range %.3f s, "
                             "as opened %.3f s (%.2f)\n",
                     screen.width(), screen.height(), windows, openRows, range, plainRange, range / plainRange);
        plain += plainRange;
        expanded += range;
        state.SetIterationTime(range);
    }
    window.gui->endExplorePhase(false);
    const double n = double(state.iterations());
    state.counters["ratio_range_plain"] = plain > 0 ? expanded / plain : 0;
    state.counters["range_s"] = expanded / n;
    state.counters["plain_range_s"] = plain / n;
    state.counters["rows_open"] = double(openRows);
}

} // namespace

BENCHMARK(BM_OpenPathsProfile)->Arg(5)->Arg(30)->Arg(100)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenCompactPathsProfile)->Arg(5)->Arg(30)->Arg(100)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenOneFilePathsProfile)->Arg(5)->Arg(30)->Arg(100)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CloseExpandedPathsProfile)->Arg(5)->Arg(30)->Arg(100)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RangeEveryRowExpandedPathsProfile)->Arg(5)->Arg(30)->Arg(100)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RangeAfterExpandAllInWindow)
    ->ArgsProduct({{5, 30, 100}, {0, 1}})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    if (argc == 6 && std::strcmp(argv[1], "--write-paths-profile") == 0) {
        QCoreApplication app(argc, argv);
        Frames frames{Shape::Indented, QString::fromLocal8Bit(argv[5])};
        for (Shape named : {Shape::Compact, Shape::OneFile})
            if (std::strcmp(argv[4], shapeName(named)) == 0)
                frames.shape = named;
        return writeProfile(std::atoi(argv[2]), QString::fromLocal8Bit(argv[3]), frames);
    }
    // Offscreen, unless another platform is named (xcb, to measure the
    // window on an X server under a window manager).
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    registerProgramServices();
    Portal::localPortal(true);
    const int result = benchsupport::runBenchmarks(argc, argv);
    theWindow.reset();
    return result;
}
