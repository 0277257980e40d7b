#pragma once

// The configuration summary of a profiling run: the common lines and the
// profiler's own (how the sampler and the MPI wrapper reach the program,
// the sampling window, the selected ranks, the Python version, the CUDA
// analyses and the configured Linux perf events). Also the sentences that
// describe a sampling window.

#include <QPointer>

#include "gui/configsummary.h"
#include "profiler/workflow/orqworkflow.h"

class OrqMainGUI;
class OrqPreloads;

class ProfilerConfigSummary : public ConfigSummary
{
public:
    // The main GUI's preloads describe the program; the lines that need
    // them are left out once the main GUI is gone.
    ProfilerConfigSummary(KyrConfig *configuration, ArgParser *parser, MorvaneTool *tool,
                          const CpuMetricsSummary &cpuMetrics, OrqMainGUI *mainGui, bool detailed);
    ~ProfilerConfigSummary() override;

    QList<SummaryLine> lines() const override;

    // An event text with each event on a line of its own.
    static QString eventsAsList(const QString &events);

private:
    OrqPreloads *preloads() const;
    // The MPI configuration lets libraries be preloaded.
    bool preloadAllowed() const;
    void addSamplerLine(QList<SummaryLine> &lines, const OrqPreloads *preloads) const;
    void addSamplingLines(QList<SummaryLine> &lines) const;
    void addWrapperLine(QList<SummaryLine> &lines, const OrqPreloads *preloads) const;
    void addCudaLines(QList<SummaryLine> &lines) const;
    void addPerfEventLines(QList<SummaryLine> &lines) const;

    QPointer<OrqMainGUI> mMainGui;
    CpuMetricsSummary mCpuMetrics;
};

// "Sampled from 5s to 30s", "Sampled first 30s", "Sampled entire program"
// ...; the numbers in bold when asked for.
QString samplingRangeText(bool hasStart, unsigned startSeconds, bool hasStop, unsigned stopSeconds, bool bold);
// The same while the run goes on: "Sampling from 5s to 30s" ...
QString samplingRangeTextRunning(bool hasStart, unsigned startSeconds, bool hasStop, unsigned stopSeconds, bool bold);
