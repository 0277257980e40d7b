// The run summary of a profile: labelled lines of what was run, where and
// when, and for how long; shown while a profile loads, when a gathered one
// is saved and in the metadata dialog.

#include "profiler/data/profile/profilerdata.h"

#include "libs/util/pathstring.h"
#include "profiler/data/profile/durationtexts.h"

#include <climits>

QString ProfilerData::metadataSummary() const
{
    return metadataSummary(INT_MAX, false);
}

QString ProfilerData::metadataSummary(bool noAlign) const
{
    return metadataSummary(INT_MAX, noAlign);
}

QString ProfilerData::metadataSummary(int maxValueWidth, bool noAlign) const
{
    SummaryLines lines = m_prologue;
    lines << SummaryLine();
    bool first = true;
    for (const QString &value : m_ompNumThreadsValues) {
        lines << SummaryLine(first ? tr("OMP_NUM_THREADS (env var)") : QString(), value);
        first = false;
    }
    lines << SummaryLine(tr("Full target path"), PathString::cleanPath(m_target));
    if (!m_launchHost.isEmpty())
        lines << SummaryLine(tr("Launched from host"), m_launchHost);
    if (hasMetric(QStringLiteral("num_live_threads"))) {
        const ScalarMetric &threads = scalarMetric(QStringLiteral("num_live_threads"));
        lines << SummaryLine(tr("Threads per process"),
                             threads.isConstant() ? threads.max().toIntegerString() : threads.mean().toString(2));
    }
    lines << SummaryLine();
    lines << SummaryLine(tr("Run started"), m_timestamp.toString(Qt::TextDate));
    lines << SummaryLine(tr("Sampling started"), samplerStartTime().toString(Qt::TextDate));
    lines << SummaryLine(tr("Sampling stopped"), samplerEndTime().toString(Qt::TextDate));
    if (hasMetric(QStringLiteral("runtime_ms"))) {
        // A run whose finishing time was never set shows no "Runtime".
        const qint64 runMs = (m_timestamp.isValid() && m_finishedTimestamp.isValid())
                                 ? m_finishedTimestamp.toMSecsSinceEpoch() - m_timestamp.toMSecsSinceEpoch()
                                 : 0;
        if (runMs > 0)
            lines << SummaryLine(tr("Runtime"), formatSeconds(runMs / 1000));
        const qint64 sampledMs = scalarMetric(QStringLiteral("runtime_ms")).max().toInt64();
        lines << SummaryLine(tr("Sampled runtime"), formatSeconds(sampledMs / 1000));
    }
    if (gpuUsed()) {
        lines << SummaryLine();
        lines << SummaryLine(tr("GPU runtime"), m_cudaUsed ? tr("CUDA") : tr("ROCm"));
    }
    return ConfigSummary::formatSummaryLines(lines, maxValueWidth, noAlign);
}
