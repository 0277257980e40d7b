#include "profiler/examples/exampleprofiles.h"

#include "profiler/examples/examplerun.h"

#include <QDir>
#include <QMap>

namespace {

using Thread = ExampleRun::Thread;

// As a sampler records them, a program's main frame ("{main}", at the
// function's first line) marks where the main thread starts and stands
// above a frame of its function at the line being run; an OpenMP region's
// frame ("{omp}") is the frame of the function that opens the region, at
// the region's line, above the region's body at the line being run; the
// workers' samples in a region come with the stack of the thread that
// opened it. Each example's metrics, stacks,
// regions and GPU views tell one story: the time in MPI calls is the
// stacks' (ExampleRun::addMpiCallTime), and a memory transfer takes the
// windows the stacks find its call in.
const QString kExamples = QStringLiteral("/home/user/tavik/tools/examples");
constexpr int kWindows = 100;

// The run of examples/slow.f90 on 4 processes: filling, the slow product
// (most of the run), the fast one, the transpose and the reduction.
ExampleRun slowRun(const QString &programDirectory, const QString &sourceDirectory)
{
    ExampleRun run(programDirectory + QStringLiteral("/slow"), 4, 1, kWindows);
    run.setSourceDirectory(sourceDirectory);
    run.setCommandLine(QStringLiteral("mpirun -n 4 ./slow"));
    const auto during = [](double cores, double from, double to) {
        return ExampleRun::during(cores, from, to, kWindows);
    };
    const QString main = QStringLiteral("slow@slow.f90:9{main} > slow@slow.f90:12 > run_experiment@slow.f90:");
    run.addStack(main + QStringLiteral("85 > fill@slow.f90:22"), during(4, 0, 0.04));
    run.addStack(main + QStringLiteral("86 > fill@slow.f90:22"), during(4, 0.04, 0.08));
    run.addStack(main + QStringLiteral("87 > slow_multiply@slow.f90:41"), during(3.6, 0.08, 0.64));
    run.addStack(main + QStringLiteral("87 > slow_multiply@slow.f90:40"), during(0.4, 0.08, 0.64));
    run.addStack(main + QStringLiteral("88 > fast_multiply@slow.f90:59"), during(3.8, 0.64, 0.8));
    run.addStack(main + QStringLiteral("88 > fast_multiply@slow.f90:58"), during(0.2, 0.64, 0.8));
    run.addStack(main + QStringLiteral("89 > transpose_in_place@slow.f90:114"), during(4, 0.8, 0.93));
    run.addStack(main + QStringLiteral("90 > exchange@slow.f90:72"), during(1, 0.93, 1.0));
    run.addStack(main + QStringLiteral("90 > exchange@slow.f90:73 > MPI_ALLREDUCE@[libmpi.so.40]"),
                 during(3, 0.93, 1.0));
    run.addMetric(QStringLiteral("cpu_time"), ExampleRun::wave(97, 0.02, 9));
    run.addMetric(QStringLiteral("instr_fp"), [](int window) {
        return window < 8 ? 5.0 : window < 64 ? 9.0 + (window % 3) : window < 80 ? 38.0 + (window % 4) : 2.0;
    });
    run.addMpiCallTime(QStringLiteral("mpi_call_time"));
    run.addMetric(QStringLiteral("rss"), [](int window) { return window < 8 ? 40.0 + 45.0 * window : 390.0; }, 0.02);
    run.addLibrary(QStringLiteral("libmpi.so.40"), QStringLiteral("/usr/lib/x86_64-linux-gnu/libmpi.so.40"));
    return run;
}

// The program built beside its source.
std::unique_ptr<ProfilerData> slowProfile(const QString &directory, QString *error)
{
    ExampleRun run = slowRun(directory, directory);
    if (!run.loadMetricDefinitions(error))
        return nullptr;
    return run.gather(error);
}

// The slow run with the cache-miss table of its sampling units.
std::unique_ptr<ProfilerData> slowCacheProfile(QString *error)
{
    ExampleRun run = slowRun(kExamples, QStringLiteral("/home/user/code/slow_f"));
    if (!run.loadMetricDefinitions(error))
        return nullptr;
    const QString misses = QStringLiteral("l1d_cache_refill");
    const QString name = QStringLiteral("L1 data cache misses");
    // Most functions miss on more than one line, so that grouping the
    // table by function shows more than the flat list.
    run.addTableEntry(misses, name, QStringLiteral("slow_multiply@slow.f90:41"), 91200);
    run.addTableEntry(misses, name, QStringLiteral("slow_multiply@slow.f90:33"), 2300);
    run.addTableEntry(misses, name, QStringLiteral("transpose_in_place@slow.f90:114"), 40400);
    run.addTableEntry(misses, name, QStringLiteral("transpose_in_place@slow.f90:113"), 1200);
    run.addTableEntry(misses, name, QStringLiteral("fast_multiply@slow.f90:59"), 3100);
    run.addTableEntry(misses, name, QStringLiteral("fast_multiply@slow.f90:53"), 2100);
    run.addTableEntry(misses, name, QStringLiteral("fill@slow.f90:22"), 900);
    const QString cycles = QStringLiteral("cpu_cycles");
    run.addTableEntry(cycles, QStringLiteral("CPU cycles"), QStringLiteral("slow_multiply@slow.f90:41"), 410000);
    run.addTableEntry(cycles, QStringLiteral("CPU cycles"), QStringLiteral("fast_multiply@slow.f90:59"), 120000);
    run.addTableEntry(cycles, QStringLiteral("CPU cycles"), QStringLiteral("transpose_in_place@slow.f90:114"), 95000);
    return run.gather(error);
}

// The slow run with its phases marked as annotated regions.
std::unique_ptr<ProfilerData> slowRegionsProfile(QString *error)
{
    ExampleRun run(kExamples + QStringLiteral("/slow"), 4, 1, kWindows);
    if (!run.loadMetricDefinitions(error))
        return nullptr;
    run.setCommandLine(QStringLiteral("mpirun -n 4 ./slow"));
    const struct
    {
        const char *hash;
        const char *label;
        const char *stack;
        double from;
        double to;
    } phases[] = {
        {"a1", "setup", "85 > fill@slow.f90:22", 0, 0.08},
        {"a2", "slow", "87 > slow_multiply@slow.f90:41", 0.08, 0.64},
        {"a3", "fast", "88 > fast_multiply@slow.f90:59", 0.64, 0.8},
        {"a4", "transpose", "89 > transpose_in_place@slow.f90:114", 0.8, 0.93},
        {"a5", "checksum", "90 > exchange@slow.f90:73 > MPI_ALLREDUCE@[libmpi.so.40]", 0.93, 1.0},
    };
    for (const auto &phase : phases) {
        run.addFootprint(QLatin1String(phase.hash),
                         {QStringLiteral("experiment"), QLatin1String(phase.label)});
        run.addStack(QStringLiteral("slow@slow.f90:9{main} > slow@slow.f90:12 > run_experiment@slow.f90:") + QLatin1String(phase.stack),
                     ExampleRun::during(4, phase.from, phase.to, kWindows), Thread::Main, QLatin1String(phase.hash));
    }
    run.addMetric(QStringLiteral("cpu_time"), ExampleRun::wave(97, 0.02, 9));
    run.addMetric(QStringLiteral("instr_fp"), ExampleRun::wave(12, 0.3, 20));
    run.addMpiCallTime(QStringLiteral("mpi_call_time"));
    run.addMetric(QStringLiteral("rss"), ExampleRun::level(390), 0.02);
    return run.gather(error);
}

// examples/wave_openmp.c on 4 processes of 4 OpenMP threads each, on one
// node of 16 cores; the program was built beside its source.
std::unique_ptr<ProfilerData> waveOpenMpProfile(const QString &directory, QString *error)
{
    ExampleRun run(directory + QStringLiteral("/wave_openmp"), 4, 1, kWindows);
    if (!run.loadMetricDefinitions(error))
        return nullptr;
    run.setCoresPerNode(32, 16);
    run.setOmpThreadsPerProcess(4);
    run.setCommandLine(QStringLiteral("OMP_NUM_THREADS=4 mpirun -n 4 ./wave_openmp"));
    const QString loop = QStringLiteral("main@wave_openmp.c:233{main} > main@wave_openmp.c:253 > run@wave_openmp.c:");
    // The update loop's region, opened by run() at line 210. The workers'
    // samples in it come with the main thread's stack above the region, as
    // the sampler stitches them; between regions they wait in the
    // runtime's thread pool.
    const QString update = loop + QStringLiteral("210{omp} > run._omp_fn.1@wave_openmp.c:");
    run.addStack(update + QStringLiteral("216"), ExampleRun::wave(3.1, 0.05, 13));
    run.addStack(update + QStringLiteral("213"), ExampleRun::level(0.5));
    run.addStack(update + QStringLiteral("216"), ExampleRun::wave(9.0, 0.05, 11), Thread::Worker);
    run.addStack(update + QStringLiteral("213"), ExampleRun::level(1.5), Thread::Worker);
    run.addStack(QStringLiteral("gomp_thread_start@[libgomp.so.1]{omp_thread} > gomp_barrier_wait_end@[libgomp.so.1]"),
                 ExampleRun::level(0.9), Thread::Worker);
    const QString energy = loop + QStringLiteral("222 > energy@wave_openmp.c:");
    run.addStack(energy + QStringLiteral("124{omp} > energy._omp_fn.0@wave_openmp.c:127"), ExampleRun::level(0.1));
    run.addStack(energy + QStringLiteral("130 > MPI_Allreduce@[libmpi.so.40]"), ExampleRun::level(0.1));
    run.addStack(loop + QStringLiteral("208 > exchange_edges@wave_openmp.c:109 > MPI_Waitall@[libmpi.so.40]"),
                 ExampleRun::wave(0.15, 0.5, 7));
    run.addStack(loop + QStringLiteral("228 > MPI_Bcast@[libmpi.so.40]"), ExampleRun::level(0.05));
    run.addMetric(QStringLiteral("cpu_time"), ExampleRun::wave(96, 0.02, 9));
    run.addMetric(QStringLiteral("instr_fp"), ExampleRun::wave(31, 0.05, 17));
    run.addMpiCallTime(QStringLiteral("mpi_call_time"));
    run.addMetric(QStringLiteral("rss"), ExampleRun::level(52), 0.02);
    run.addLibrary(QStringLiteral("libgomp.so.1"), QStringLiteral("/usr/lib/x86_64-linux-gnu/libgomp.so.1"));
    run.addLibrary(QStringLiteral("libmpi.so.40"), QStringLiteral("/usr/lib/x86_64-linux-gnu/libmpi.so.40"));
    return run.gather(error);
}

// python-profiling.py: Python frames above the interpreter's native ones.
std::unique_ptr<ProfilerData> pythonProfile(QString *error)
{
    ExampleRun run(QStringLiteral("/usr/bin/python3"), 1, 1, kWindows);
    if (!run.loadMetricDefinitions(error))
        return nullptr;
    run.header().pythonRootScriptName = QStringLiteral("python-profiling.py");
    run.setCommandLine(QStringLiteral("python3 python-profiling.py"));
    // The main thread enters the script's main() (the frame at its
    // definition); below it, the lines of main() and what they call.
    const QString main = QStringLiteral("main@././python-profiling.py:29{main} > main@././python-profiling.py:");
    const auto during = [](double cores, double from, double to) {
        return ExampleRun::during(cores, from, to, kWindows);
    };
    run.addStack(main + QStringLiteral("31{python_node} > <listcomp>@././python-profiling.py:31{python_node}"),
                 during(1, 0, 0.12));
    run.addStack(main + QStringLiteral("32{python_node} > distance@././python-profiling.py:19{python_node}"),
                 during(0.7, 0.12, 0.5));
    run.addStack(main + QStringLiteral("32{python_node} > list_sort_impl@[libpython3.11.so.1.0]"), during(0.3, 0.12, 0.5));
    run.addStack(main + QStringLiteral("33{python_node} > PyArray_FromAny@[_multiarray_umath.so]"), during(1, 0.5, 0.58));
    run.addStack(main + QStringLiteral("34{python_node} > npy_aquicksort@[_multiarray_umath.so]"), during(1, 0.58, 0.64));
    run.addStack(main + QStringLiteral("36{python_node} > series@././python-profiling.py:25{python_node}"),
                 during(1, 0.64, 1.0));
    run.addMetric(QStringLiteral("cpu_time"), ExampleRun::wave(99, 0.01, 9), 0);
    run.addMetric(QStringLiteral("instr_fp"), ExampleRun::wave(2.0, 0.2, 11), 0.1);
    run.addMpiCallTime(QStringLiteral("mpi_call_time"));
    run.addMetric(QStringLiteral("rss"), [](int window) { return window < 12 ? 20.0 + 25.0 * window : 330.0; }, 0);
    return run.gather(error);
}

// One hit in every nth window from `first` to before `last`, counting from
// `offset`: a process samples a kernel at most once a window.
ExampleRun::Shape everyNth(int n, int first, int last, int offset)
{
    return [=](int window) { return window >= first && window < last && (window + offset) % n == 0 ? 1.0 : 0.0; };
}

// The shares of a kernel line's samples by the reason its warp waited
// ("none": the warp was selected and issued).
const QMap<QString, double> kStalls = {
    {QStringLiteral("none"), 0.1},
    {QStringLiteral("mem_throttle"), 0.1},
    {QStringLiteral("mem_dep"), 0.5},
    {QStringLiteral("exec_dep"), 0.18},
    {QStringLiteral("not_selected"), 0.12},
};

// The run of device.cu on its one process, as the stacks find it: filling
// the field, copying it to the GPU once (line 89), the smoothing steps while
// the host launches the kernels and waits for them, copying it back once
// (line 99) and summing it.
void addDeviceRunStacks(ExampleRun &run)
{
    const auto during = [](double cores, double from, double to) {
        return ExampleRun::during(cores, from, to, kWindows);
    };
    const QString main = QStringLiteral("main@device.cu:76{main} > main@device.cu:");
    run.addStack(main + QStringLiteral("83 > fillField@device.cu:39"), during(1, 0, 0.1));
    run.addStack(main + QStringLiteral("89 > cudaMemcpy@[libcudart.so.12]"), during(1, 0.1, 0.14));
    run.addStack(main + QStringLiteral("94 > smooth@device.cu:94 > cudaLaunchKernel@[libcudart.so.12]"),
                 during(0.2, 0.14, 0.9));
    run.addStack(main + QStringLiteral("98 > cudaDeviceSynchronize@[libcudart.so.12]"), during(0.8, 0.14, 0.9));
    run.addStack(main + QStringLiteral("99 > cudaMemcpy@[libcudart.so.12]"), during(1, 0.9, 0.95));
    run.addStack(main + QStringLiteral("100 > fieldSum@device.cu:47"), during(1, 0.95, 1.0));
}

// The kernels of that run, sampled while the smoothing steps run, and the
// GPU's utilisation then. Kernel analysis samples the lines in the kernels
// and why their warps stalled; without it the kernels' hits are all there
// is.
void addDeviceKernels(ExampleRun &run, bool kernelAnalysis)
{
    const QMap<QString, double> stalls = kernelAnalysis ? kStalls : QMap<QString, double>();
    const auto inKernel = [kernelAnalysis](const char *kernel, const char *line) {
        return QLatin1String(kernel) + (kernelAnalysis ? QLatin1String(line) : QLatin1String());
    };
    run.addKernel(inKernel("smooth@device.cu:66{cuda}", " > smooth@device.cu:73"),
                  [](int window) { return window >= 14 && window < 90 && (window + 2) % 5 && (window + 4) % 9 ? 1.0 : 0.0; },
                  stalls);
    run.addKernel(inKernel("smooth@device.cu:66{cuda}", " > smooth@device.cu:70"), everyNth(5, 14, 90, 2), stalls);
    run.addKernel(inKernel("clearBorder@device.cu:54{cuda}", " > clearBorder@device.cu:57"), everyNth(9, 14, 90, 4),
                  stalls);
    run.addMetric(QStringLiteral("gpu_utilisation"), ExampleRun::during(97, 0.14, 0.9, kWindows), 0);
}

// The metrics of a run of device.cu that every profile of it records.
void addDeviceRunMetrics(ExampleRun &run)
{
    run.addMetric(QStringLiteral("cpu_time"), ExampleRun::wave(98, 0.01, 9), 0);
    run.addMetric(QStringLiteral("instr_fp"), ExampleRun::wave(0.5, 0.2, 11), 0.1);
    run.addMpiCallTime(QStringLiteral("mpi_call_time"));
    run.addMetric(QStringLiteral("rss"), ExampleRun::level(190), 0);
}

// A profile of that run on one process with one GPU, as every profile of
// it begins: the job, its metric definitions and its stacks.
bool startDeviceRun(ExampleRun &run, QString *error)
{
    if (!run.loadMetricDefinitions(error))
        return false;
    run.setSourceDirectory(QStringLiteral("/home/user/code/gpu"));
    ProfilerData::GatheredRun &header = run.header();
    header.gpuProfilingEnabled = true;
    header.cudaUsed = true;
    run.setCommandLine(QStringLiteral("./device 4096 200"));
    addDeviceRunStacks(run);
    return true;
}

const QString kDeviceProgram = QStringLiteral("/home/user/code/gpu/device");

// device.cu on one process with one GPU: the host waits while the
// smoothing kernel runs.
std::unique_ptr<ProfilerData> cudaProfile(bool kernelAnalysis, QString *error)
{
    ExampleRun run(kDeviceProgram, 1, 1, kWindows);
    if (!startDeviceRun(run, error))
        return nullptr;
    run.header().pcSampling = kernelAnalysis;
    addDeviceKernels(run, kernelAnalysis);
    addDeviceRunMetrics(run);
    return run.gather(error);
}

// The same run of device.cu with its memory transfers analysed: the field
// (4096 x 4096 floats) goes to the GPU in the one call of line 89 and
// comes back in the one call of line 99, each taking the windows the stacks
// find the process in it; with or without the kernels' samples.
std::unique_ptr<ProfilerData> transfersProfile(bool withKernels, QString *error)
{
    ExampleRun run(kDeviceProgram, 1, 1, kWindows);
    if (!startDeviceRun(run, error))
        return nullptr;
    run.header().memcpyAnalysis = true;
    if (withKernels)
        addDeviceKernels(run, false);
    constexpr double fieldBytes = 4096.0 * 4096.0 * 4;
    run.addTransfer(QStringLiteral("main@device.cu:89{main} > cudaMemcpy@[libcudart.so.12]"),
                    ExampleRun::during(1, 0.1, 0.14, kWindows), fieldBytes,
                    QStringLiteral("gpu_htod_bytes_transferred_per_second"));
    run.addTransfer(QStringLiteral("main@device.cu:99{main} > cudaMemcpy@[libcudart.so.12]"),
                    ExampleRun::during(1, 0.9, 0.95, kWindows), fieldBytes,
                    QStringLiteral("gpu_dtoh_bytes_transferred_per_second"));
    // Nothing moves between GPUs.
    run.addMetric(QStringLiteral("gpu_offdevice_bytes_transferred_per_second"), ExampleRun::level(0), 0);
    addDeviceRunMetrics(run);
    return run.gather(error);
}

// device_hip.cpp on one process with one AMD GPU.
std::unique_ptr<ProfilerData> rocmProfile(QString *error)
{
    ExampleRun run(QStringLiteral("/home/user/code/gpu/device_hip"), 1, 1, kWindows);
    if (!run.loadMetricDefinitions(error))
        return nullptr;
    run.setSourceDirectory(QStringLiteral("/home/user/code/gpu"));
    ProfilerData::GatheredRun &header = run.header();
    header.gpuProfilingEnabled = true;
    header.rocmUsed = true;
    run.setCommandLine(QStringLiteral("./device_hip 4096 200"));
    run.addStack(QStringLiteral("main@device_hip.cpp:82{main} > main@device_hip.cpp:88 > fillField@device_hip.cpp:51"),
                 ExampleRun::during(1, 0, 0.1, kWindows));
    run.addStack(QStringLiteral("main@device_hip.cpp:82{main} > main@device_hip.cpp:99 > hipDeviceSynchronize@[libamdhip64.so.5]"),
                 ExampleRun::during(0.85, 0.1, 0.92, kWindows));
    run.addStack(QStringLiteral("main@device_hip.cpp:82{main} > main@device_hip.cpp:95 > hipLaunchKernel@[libamdhip64.so.5]"),
                 ExampleRun::during(0.15, 0.1, 0.92, kWindows));
    run.addStack(QStringLiteral("main@device_hip.cpp:82{main} > main@device_hip.cpp:100 > hipMemcpy@[libamdhip64.so.5]"),
                 ExampleRun::during(1, 0.92, 1.0, kWindows));
    run.addKernel(QStringLiteral("smooth@device_hip.cpp:11{cuda} > smooth@device_hip.cpp:17"),
                  [](int window) { return window >= 10 && window < 92 && (window + 1) % 4 && (window + 3) % 11 ? 1.0 : 0.0; },
                  kStalls);
    run.addKernel(QStringLiteral("smooth@device_hip.cpp:11{cuda} > smooth@device_hip.cpp:13"), everyNth(4, 10, 92, 1),
                  kStalls);
    run.addKernel(QStringLiteral("clearBorder@device_hip.cpp:20{cuda} > clearBorder@device_hip.cpp:25"),
                  everyNth(11, 10, 92, 3), kStalls);
    run.addMetric(QStringLiteral("rocm.gpu_busy"), ExampleRun::during(96, 0.1, 0.92, kWindows), 0);
    run.addMetric(QStringLiteral("rocm.gpu_power"), [](int window) {
        return window >= 10 && window < 92 ? 240.0 + 15.0 * ((window * 7) % 5) : 38.0;
    }, 0);
    run.addMetric(QStringLiteral("cpu_time"), ExampleRun::wave(98, 0.01, 9), 0);
    run.addMetric(QStringLiteral("instr_fp"), ExampleRun::wave(0.5, 0.2, 11), 0.1);
    run.addMpiCallTime(QStringLiteral("mpi_call_time"));
    run.addMetric(QStringLiteral("rss"), ExampleRun::level(210), 0);
    return run.gather(error);
}

// examples/hello.c on 4 processes, with its program output.
std::unique_ptr<ProfilerData> helloProfile(QString *error)
{
    ExampleRun run(kExamples + QStringLiteral("/hello"), 4, 1, 20);
    if (!run.loadMetricDefinitions(error))
        return nullptr;
    run.setCommandLine(QStringLiteral("mpirun -n 4 ./hello"));
    IOSummary &output = run.header().ioSummary;
    for (int rank = 1; rank < 4; ++rank)
        output.addText(QStringLiteral("Greetings from process %1 of 4!\n").arg(rank), 1);
    output.addText(QStringLiteral("hello: all greetings received\n"), 1);
    output.addText(QStringLiteral("hello: warning: 2 processes ran on the same node\n"), 2);
    run.addStack(QStringLiteral("main@hello.c:99{main} > main@hello.c:131 > MPI_Init@[libmpi.so.40]"), ExampleRun::during(4, 0, 0.6, 20));
    run.addStack(QStringLiteral("main@hello.c:99{main} > main@hello.c:146 > MPI_Recv@[libmpi.so.40]"), ExampleRun::during(1, 0.6, 1, 20));
    run.addStack(QStringLiteral("main@hello.c:99{main} > main@hello.c:155 > MPI_Finalize@[libmpi.so.40]"), ExampleRun::during(3, 0.6, 1, 20));
    // The ranks wait in MPI busily: their cores stay active.
    run.addMetric(QStringLiteral("cpu_time"), ExampleRun::wave(98, 0.01, 5));
    run.addMetric(QStringLiteral("instr_fp"), ExampleRun::wave(0.2, 0.2, 11), 0.1);
    run.addMpiCallTime(QStringLiteral("mpi_call_time"));
    run.addMetric(QStringLiteral("rss"), ExampleRun::level(24), 0.05);
    return run.gather(error);
}

// A run of slow.f90 that reads its input (or writes its results) in bursts.
std::unique_ptr<ProfilerData> fileIoProfile(bool reading, QString *error)
{
    ExampleRun run = slowRun(kExamples, kExamples);
    if (!run.loadMetricDefinitions(error))
        return nullptr;
    const QString metric = reading ? QStringLiteral("bytes_read") : QStringLiteral("bytes_written");
    run.addMetric(metric, [reading](int window) {
        const int phase = window % 20;
        const double burst = reading ? 2.4e8 : 1.6e8;
        return phase < 3 ? burst * (1.0 - 0.2 * phase) : 2.0e6;
    }, 0.2);
    return run.gather(error);
}

} // namespace

QList<ExampleProfiles::Entry> ExampleProfiles::all(const QString &installationRoot)
{
    const QString screenshots = QStringLiteral("orq/frontend/screenshots/");
    const QString docs = QStringLiteral("kyrdocs/userguide/screenshot-src/");
    // The examples a user opens name their sources where the build puts
    // them; the documentation scenes' canned runs keep their jobs' paths.
    const QString examples = QDir::cleanPath(QDir(installationRoot).absoluteFilePath(QStringLiteral("examples")));
    return {
        {QStringLiteral("examples/slow.orq"), [examples](QString *e) { return slowProfile(examples, e); }},
        {screenshots + QStringLiteral("wave_openmp.orq"), [examples](QString *e) { return waveOpenMpProfile(examples, e); }},
        {screenshots + QStringLiteral("python_profiling.orq"), &pythonProfile},
        {screenshots + QStringLiteral("rocm.orq"), &rocmProfile},
        {screenshots + QStringLiteral("hello.orq"), &helloProfile},
        {screenshots + QStringLiteral("gpu-memory-transfers.orq"), [](QString *e) { return transfersProfile(true, e); }},
        {screenshots + QStringLiteral("only_transfers.orq"), [](QString *e) { return transfersProfile(false, e); }},
        {screenshots + QStringLiteral("file-read.orq"), [](QString *e) { return fileIoProfile(true, e); }},
        {screenshots + QStringLiteral("file-write.orq"), [](QString *e) { return fileIoProfile(false, e); }},
        {docs + QStringLiteral("gpu/singlegpu.orq"), [](QString *e) { return cudaProfile(true, e); }},
        {docs + QStringLiteral("gpu/noanalysis.orq"), [](QString *e) { return cudaProfile(false, e); }},
        {docs + QStringLiteral("torsamp/slow_f_cache.orq"), &slowCacheProfile},
        {docs + QStringLiteral("caliper/slow_caliper.orq"), &slowRegionsProfile},
    };
}
