// bench-libs: corveth-debugger-gui
//
// The processor time an unchanged, open visualisation window takes: the
// array viewer's 3-D graph of a 100 x 50 slice from 4 ranks repaints every
// frame while it is shown. Two seconds of the event loop with the window
// open ("cpu_per_wall", processor seconds of this process, its OpenGL
// threads included, per wall second; "frames_per_second") against two
// seconds of the same event loop with no window ("baseline_cpu_per_wall");
// "ratio" is the first over the second. The X server's own time is not
// counted.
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

#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

constexpr int Rows = 100;
constexpr int Columns = 50;
constexpr int Ranks = 4;
constexpr int LoopMs = 2000;

double processSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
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

// Runs the event loop for two seconds; the processor seconds per wall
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

// Rank r's rows of the slice, row-band distributed, as binary doubles.
std::unique_ptr<ArrayResponse> bandAnswer(int rank)
{
    const quint64 first = quint64(rank * Rows / Ranks), last = quint64((rank + 1) * Rows / Ranks - 1);
    std::vector<double> values;
    for (quint64 r = first; r <= last; ++r) {
        for (int c = 0; c < Columns; ++c)
            values.push_back(double(100 * r + quint64(c)));
    }
    const QByteArray bytes(reinterpret_cast<const char *>(values.data()), int(values.size() * sizeof(double)));
    ArrayBlock block(rank, {first, 0}, {last, quint64(Columns - 1)});
    block.addRun(ArrayRun({first, 0}, {last, quint64(Columns - 1)},
                          ArrayValues(QString::fromLatin1(bytes.toBase64()), false, false), false));
    auto answer = std::make_unique<ArrayResponse>();
    answer->addBlock(block);
    answer->setProcesses(ProcessSet(rank));
    return answer;
}

void BM_OpenGraphWindowCpu(benchmark::State &state)
{
    double baseline = 0, ours = 0, framesPerSecond = 0;
    for (auto _ : state) {
        baseline = loopCpuPerWall();

        MDAVisualise window;
        for (int rank = 0; rank < Ranks; ++rank)
            window.addData(bandAnswer(rank).get());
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
    state.counters["ratio"] = baseline > 0 ? ours / baseline : 0;
}

BENCHMARK(BM_OpenGraphWindowCpu)->Unit(benchmark::kMillisecond)->Iterations(1);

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
