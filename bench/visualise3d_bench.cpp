// bench-libs: corveth-debugger-gui
//
// The processor time an unchanged, open visualisation window takes: the
// array viewer's 3-D graph of a slice of rows x rows/2 values from 4 ranks,
// shown and left alone. Ten seconds of the event loop with the window open
// ("cpu_per_wall", processor seconds of this process, its OpenGL threads
// included, per wall second, read from /proc/self/stat; "frames_per_second")
// against ten seconds of the same event loop with no window
// ("baseline_cpu_per_wall"); "ratio" is the first over the second, and
// "idle_cpu_percent" the window's share of a core above the baseline. The X
// server's own time is not counted.
//
// OpenGL needs an X server: without a display the program starts itself
// again under `xvfb-run -a` with Mesa's software OpenGL, as the OpenGL
// tests do.

#include "bench/guibenchsupport.h"
#include "common/processset.h"
#include "debugger/gui/arrays/graph/graph3dgl.h"
#include "debugger/gui/arrays/graph/mdavisualise.h"
#include "protocol/replies/arrayresponse.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEventLoop>
#include <QStandardPaths>
#include <QWindow>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

constexpr int Ranks = 4;
constexpr int LoopMs = 10000;

// User and system time of the whole process (every thread), from
// /proc/self/stat.
double processSeconds()
{
    std::FILE *file = std::fopen("/proc/self/stat", "r");
    if (!file)
        return 0;
    char text[4096] = {};
    const size_t length = std::fread(text, 1, sizeof text - 1, file);
    std::fclose(file);
    text[length] = 0;
    // The fields after the command's closing parenthesis: state is field 3,
    // utime 14 and stime 15.
    const char *p = std::strrchr(text, ')');
    if (!p)
        return 0;
    unsigned long long utime = 0, stime = 0;
    if (std::sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &utime, &stime) != 2)
        return 0;
    return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
}

// Counts the frames the graph paints.
class FrameCounter : public QObject
{
public:
    int frames = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++frames;
        return false;
    }
};

// Runs the event loop for ten seconds; the processor seconds per wall
// second it took.
double loopCpuPerWall()
{
    QEventLoop loop;
    QTimer::singleShot(LoopMs, &loop, &QEventLoop::quit);
    const auto wallStart = benchsupport::Clock::now();
    const double cpuStart = processSeconds();
    loop.exec();
    return (processSeconds() - cpuStart) / benchsupport::secondsSince(wallStart);
}

bool waitUntilExposed(QWidget &window)
{
    const auto start = benchsupport::Clock::now();
    while (!(window.windowHandle() && window.windowHandle()->isExposed())) {
        if (benchsupport::secondsSince(start) > 30)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return true;
}

// Rank r's rows of a slice of `rows` x `columns`, row-band distributed, as
// binary doubles.
std::unique_ptr<ArrayResponse> bandAnswer(int rank, int rows, int columns)
{
    const quint64 first = quint64(rank * rows / Ranks), last = quint64((rank + 1) * rows / Ranks - 1);
    std::vector<double> values;
    for (quint64 r = first; r <= last; ++r) {
        for (int c = 0; c < columns; ++c)
            values.push_back(double(100 * r + quint64(c)));
    }
    const QByteArray bytes(reinterpret_cast<const char *>(values.data()), int(values.size() * sizeof(double)));
    ArrayBlock block(rank, {first, 0}, {last, quint64(columns - 1)});
    block.addRun(ArrayRun({first, 0}, {last, quint64(columns - 1)},
                          ArrayValues(QString::fromLatin1(bytes.toBase64()), false, false), false));
    auto answer = std::make_unique<ArrayResponse>();
    answer->addBlock(block);
    answer->setProcesses(ProcessSet(rank));
    return answer;
}

void BM_OpenGraphWindowCpu(benchmark::State &state)
{
    const int rows = int(state.range(0)), columns = rows / 2;
    double baseline = 0, ours = 0, framesPerSecond = 0;
    for (auto _ : state) {
        baseline = loopCpuPerWall();

        MDAVisualise window;
        for (int rank = 0; rank < Ranks; ++rank)
            window.addData(bandAnswer(rank, rows, columns).get());
        window.resize(900, 600);
        window.show();
        if (!waitUntilExposed(window)) {
            state.SkipWithError("the window was never shown");
            return;
        }
        FrameCounter counter;
        window.plot->installEventFilter(&counter);
        const auto wallStart = benchsupport::Clock::now();
        ours = loopCpuPerWall();
        framesPerSecond = counter.frames / benchsupport::secondsSince(wallStart);
        window.plot->removeEventFilter(&counter);
    }
    state.counters["baseline_cpu_per_wall"] = baseline;
    state.counters["cpu_per_wall"] = ours;
    state.counters["frames_per_second"] = framesPerSecond;
    // An idle loop takes less than the clock's tick over the loop; the
    // ratio is taken over at least that tick.
    const double floor = 1.0 / (double(sysconf(_SC_CLK_TCK)) * LoopMs / 1000.0);
    state.counters["ratio"] = ours / std::max(baseline, floor);
    state.counters["idle_cpu_percent"] = 100 * std::max(0.0, ours - baseline);
    state.counters["values"] = double(rows) * columns;
}

BENCHMARK(BM_OpenGraphWindowCpu)->Arg(100)->Arg(200)->Arg(400)->Unit(benchmark::kMillisecond)->Iterations(1);

// Starts this program again on an X server of its own; false when there
// is no xvfb-run.
bool restartUnderXvfb(int argc, char **argv)
{
    const QString xvfbRun = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
    if (xvfbRun.isEmpty())
        return false;
    qputenv("CORVETH_BENCH_UNDER_XVFB", "1");
    qputenv("QT_QPA_PLATFORM", "xcb");
    qputenv("LIBGL_ALWAYS_SOFTWARE", "1");
    char self[4096] = {};
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    std::vector<std::string> words = {xvfbRun.toStdString(), "-a", "-n", std::to_string(200 + int(getpid() % 20000)),
                                      "-s", "-screen 0 1280x1024x24 -nolisten tcp",
                                      length > 0 ? std::string(self, size_t(length)) : std::string(argv[0])};
    for (int i = 1; i < argc; ++i)
        words.emplace_back(argv[i]);
    std::vector<char *> pointers;
    for (std::string &word : words)
        pointers.push_back(&word[0]);
    pointers.push_back(nullptr);
    std::fflush(stdout);
    execv(pointers[0], pointers.data());
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("CORVETH_BENCH_UNDER_XVFB") && qEnvironmentVariableIsEmpty("DISPLAY")) {
        restartUnderXvfb(argc, argv);
        std::fprintf(stderr, "visualise3d_bench: no display and no xvfb-run (Debian xvfb)\n");
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    return benchsupport::runBenchmarks(argc, argv);
}
