#pragma once

// A profiling run composed in code, gathered as the profiler gathers a live
// one: the header of the run, then a play reply and one sample block built
// as backend replies from what the run declares (call stacks and how many
// cores each holds in every sample window, metrics, GPU kernels, memory
// transfers, footprint regions), read back with the profiler's own reply
// classes and added to a profile.
//
// Like a live run, it also reports the node's cores and the sampling
// interval with the whole-run metrics, and every metric of its definitions
// that it records no values for comes back as a metric error (the sampler
// has no such source on this system), so that no metric is left without
// either.
//
// A stack is written as its frames from the outermost, separated by " > ".
// A frame is "function@file:line" (the file below the run's source
// directory), "function@[library]" for a frame without source, and may end
// in "{kind}" for a special frame ("{omp}" an OpenMP region).

#include "profiler/data/profile/profilerdata.h"

#include <QByteArray>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <memory>

class ExampleRun
{
public:
    // Cores (or hits) in one sample window, numbered from 0.
    using Shape = std::function<double(int window)>;

    enum class Thread { Main, Worker, Sleeping };

    ExampleRun(const QString &target, int processes, int nodes, int windows);

    // The header of the run, for the flags and texts a profile needs.
    ProfilerData::GatheredRun &header() { return m_run; }
    int windows() const { return m_windows; }
    int processes() const { return m_processes; }

    // Where the stacks' files are on the profiled machine.
    void setSourceDirectory(const QString &directory) { m_sourceDirectory = directory; }
    QString debugPath(const QString &file) const;
    // The run's metric definitions, from the examples' definitions.
    bool loadMetricDefinitions(QString *error);

    void addStack(const QString &frames, const Shape &cores, Thread thread = Thread::Main,
                  const QString &footprint = QString());
    // A per-window metric over the ranks: each rank's value is the shape's
    // value spread by up to `spread` (a share) from rank to rank.
    void addMetric(const QString &name, const Shape &value, double spread = 0.1);
    // A GPU kernel's stack below the program, "kernel@file:line{cuda} >
    // kernel@file:line" (the kernel, then the line sampled in it), its hits
    // and the shares of their stall reasons.
    void addKernel(const QString &frames, const Shape &hits, const QMap<QString, double> &stallWeights = {});
    // The time in MPI calls, as a metric the run records: in each window,
    // the share of the processes' main threads that its stacks find in an
    // MPI function.
    void addMpiCallTime(const QString &name);
    // One memory-transfer call at a call site, moving `bytes` in the share
    // of each window that `busy` gives (1: a process's whole window), as
    // the stacks find the process in it; its hits follow from those
    // shares. `rateMetric` names the metric that shows the bytes it moves
    // per second.
    void addTransfer(const QString &frames, const Shape &busy, double bytes, const QString &rateMetric);
    // A footprint (regions) label chain, outermost first, for addStack.
    void addFootprint(const QString &hash, const QStringList &labels);
    void addLibrary(const QString &baseName, const QString &path);
    // An entry of a sampling-unit table: the hits of one source line.
    void addTableEntry(const QString &table, const QString &displayName, const QString &frame, double hits);
    void setCommandLine(const QString &commandLine) { m_commandLine = commandLine; }
    // The logical and physical cores of each compute node (8 and 4 unless
    // set) and the OpenMP threads of each process (none unless set).
    void setCoresPerNode(int logical, int physical)
    {
        m_logicalCoresPerNode = logical;
        m_physicalCoresPerNode = physical;
    }
    void setOmpThreadsPerProcess(int threads) { m_ompThreadsPerProcess = threads; }

    // The run gathered into a profile; null with the reason in `error`.
    std::unique_ptr<ProfilerData> gather(QString *error) const;

    // Shapes: a level, a level that waves (amplitude a share of the level),
    // and a level only within a part of the run (from and to as shares).
    static Shape level(double value);
    static Shape wave(double value, double amplitude, double period, double offset = 0);
    static Shape during(double value, double from, double to, int windows);

private:
    struct Frame
    {
        QString function;
        QString file;
        int line = 0;
        QString library;
        QString special;
    };
    struct Stack
    {
        QVector<Frame> frames;
        Shape cores;
        Thread thread = Thread::Main;
        QString footprint;
    };
    // Where a metric's values come from: its shape, the stacks' MPI calls
    // or the transfers that name it.
    enum class Source { Shape, MpiStacks, Transfers };
    struct Metric
    {
        QString name;
        Shape value;
        double spread = 0;
        Source source = Source::Shape;
    };
    struct Kernel
    {
        QVector<Frame> frames;
        Shape hits;
        QMap<QString, double> stalls;
    };

    QVector<Frame> parseFrames(const QString &text) const;
    QByteArray playReply() const;
    QByteArray sampleBlock() const;
    QByteArray metricErrorsReply() const;
    void writeSample(class QXmlStreamWriter &writer, int window) const;
    // A metric's value in a window, before its spread from rank to rank.
    double metricValue(const Metric &metric, int window) const;
    double windowSeconds() const;

    ProfilerData::GatheredRun m_run;
    int m_processes = 1;
    int m_windows = 1;
    QString m_sourceDirectory;
    QString m_commandLine;
    int m_logicalCoresPerNode = 8;
    int m_physicalCoresPerNode = 4;
    int m_ompThreadsPerProcess = 0;
    QVector<Stack> m_stacks;
    QVector<Metric> m_metrics;
    QVector<Kernel> m_kernels;
    struct Transfer
    {
        QVector<Frame> frames;
        Shape busy;
        double bytes = 0;
        QString rateMetric;
        // The first window it takes part of, and its shares summed over
        // the windows.
        int firstWindow = -1;
        double busyWindows = 0;
    };
    // The bytes the transfer moves in a window.
    double transferBytes(const Transfer &transfer, int window) const;
    void writeTransfer(class QXmlStreamWriter &writer, const Transfer &transfer, int window) const;
    QVector<Transfer> m_transfers;
    QVector<QPair<QString, QStringList>> m_footprints;
    QVector<QPair<QString, QString>> m_libraries;
    struct TableEntry
    {
        QString table;
        QString displayName;
        Frame frame;
        double hits = 0;
    };
    QVector<TableEntry> m_tableEntries;
    QByteArray tableBlock() const;
};
