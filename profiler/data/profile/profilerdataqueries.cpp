// What the views ask of a profile: whole-run metric look-ups, metric error
// texts, the guessed number of cores per process, the OpenMP thread counts
// and the entry functions of the program.

#include "profiler/data/profile/profilerdata.h"

#include "profiler/data/baseorqpsvmodelitem.h"
#include "profiler/data/orqpsvmodelitem.h"
#include "profiler/data/sample.h"
#include "protocol/replies/exception.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

// A metric that is stored but not valid gives false here, while scalarMetric() still returns it.
bool ProfilerData::hasValidMetric(const QString &name) const
{
    const auto found = m_wholeRunMetrics.constFind(name);
    return found != m_wholeRunMetrics.constEnd() && found->isValid();
}

// The reference points into m_wholeRunMetrics or at m_emptyMetric, so it holds only while that map
// is left unchanged. An unknown name is reported and the call still returns.
const ScalarMetric &ProfilerData::scalarMetric(const QString &name) const
{
    const auto found = m_wholeRunMetrics.constFind(name);
    if (found != m_wholeRunMetrics.constEnd())
        return *found;
    Exception missing(22002, tr("The metric '%1' is not contained within the profiler data. Available metrics are: %2")
                                 .arg(name, QStringList(m_wholeRunMetrics.keys()).join(QStringLiteral(", "))));
    // The exception is a local: a slot must be done with the pointer before the emit returns.
    emit const_cast<ProfilerData *>(this)->reportException(&missing);
    return m_emptyMetric;
}

// Unlike scalarMetric(), an unknown name is not reported: the caller gets a default-constructed
// metric by value.
ScalarMetric ProfilerData::wholeRunMetric(const QString &name) const
{
    return m_wholeRunMetrics.value(name);
}

quint64 ProfilerData::runtimeMs() const
{
    return wholeRunMetric(QStringLiteral("runtime_ms")).max().toUInt64();
}

QString ProfilerData::metricErrorText(const QString &metricId) const
{
    const auto byType = m_metricErrors.constFind(metricId);
    if (byType == m_metricErrors.constEnd())
        return QString();
    // The message comes from the lowest id of the first map that has entries; empty maps are
    // passed over.
    for (const QMap<int, MetricError> &byId : *byType)
        if (!byId.isEmpty())
            return byId.first().message();
    return QString();
}

// The window must be a valid index into m_samples. A metric the window lacks gives m_emptyMetric,
// without a report.
const ScalarMetric &ProfilerData::sampleScalarMetric(int window, const QString &name) const
{
    const ScalarMetricMap &metrics = m_samples.at(window)->metrics();
    const auto found = metrics.constFind(name);
    return found != metrics.constEnd() ? *found : m_emptyMetric;
}

int ProfilerData::estimatedCoresPerProcess() const
{
    if (!m_hasThreadActivity)
        return 1;
    if (m_cachedThreadEstimate > 0)
        return m_cachedThreadEstimate;
    // A profile read without targetProcs still divides by at least one
    // process, so no infinity or NaN becomes an integer.
    const double processes = std::max(m_targetProcs, 1);
    // Keys are cores per process, rounded up, and iterate in ascending order, which the running
    // total below relies on.
    std::map<int, int> histogram;
    for (const Sample *sample : m_samples) {
        const double active = double(sample->cpuTree()->sampleCounts().activeCores);
        histogram[int(std::ceil(active / processes))] += 1;
    }
    // The estimate is the smallest count that covers 95% of the windows, so rare peaks are
    // ignored. With 20 windows the limit is 19: if 18 need 4 cores, one 5 and one 10, the total
    // reaches 19 at 5.
    const int limit = int(numSampleWindows() * 0.95);
    int covered = 0;
    for (const auto &entry : histogram) {
        covered += entry.second;
        if (covered >= limit) {
            // Raising 0 to 1 also keeps the cached value above zero, which marks it as set.
            m_cachedThreadEstimate = entry.first < 2 ? 1 : entry.first;
            return m_cachedThreadEstimate;
        }
    }
    return 1;
}

// No value gives "0", a single value stands bare, and values 4 and 8 give "[[4], [8]]".
QString ProfilerData::ompNumThreadsText() const
{
    if (m_ompNumThreadsValues.isEmpty())
        return QStringLiteral("0");
    if (m_ompNumThreadsValues.size() == 1)
        return *m_ompNumThreadsValues.constBegin();
    QStringList values;
    for (const QString &value : m_ompNumThreadsValues)
        values << QLatin1Char('[') + value + QLatin1Char(']');
    return QLatin1Char('[') + values.join(QStringLiteral(", ")) + QLatin1Char(']');
}

void ProfilerData::collectEntryFunctions(const PSVModelItem *node)
{
    // Children are visited in order through an explicit stack, so a deep
    // tree cannot overflow the call stack.
    std::vector<const PSVModelItem *> pending{node};
    while (!pending.empty()) {
        const PSVModelItem *item = pending.back();
        pending.pop_back();
        const auto *orqItem = dynamic_cast<const BaseOrqPSVModelItem *>(item);
        const quint32 kind = orqItem ? orqItem->specialKind() : quint32(OrqSpecialNone);
        if (kind == OrqSpecialMain) {
            const Position &position = item->position();
            if ((!position.function.isEmpty() || !position.file.filePath().isEmpty())
                && !m_entryFunctions.contains(position))
                m_entryFunctions.append(position);
            // Nothing below an entry function is searched, so a main frame nested in another is
            // not collected.
            continue;
        }
        if (kind == OrqSpecialPartial || isThreadSpecial(kind))
            continue;
        // Pushed last to first, so that the first child is popped first. The order matters:
        // buildCpuTree() and requestSourceLines() use the first entry function found.
        for (int i = item->childCount() - 1; i >= 0; --i)
            pending.push_back(item->child(i));
    }
}
