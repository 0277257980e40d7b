// The per-core conversion of a host's raw sample and the merge of the
// converted samples of one window.

#include "common/envswitches.h"
#include "common/processset.h"
#include "profiler/data/sample.h"
#include "protocol/replies/exception.h"

#include <QRandomGenerator>

#include <typeinfo>
#include <vector>

namespace {

// What a candidate weighs in the choice of a core's thread.
quint64 choiceWeight(const ThreadBacktrace &thread)
{
    return thread.isSleeping() ? 1 : thread.cputime();
}

// A point drawn uniformly from [0, totalWeight): u / 2^32 of the way,
// rounded down. Computed exactly in two halves, so that no weight is
// lost to rounding however large the total is.
quint64 scaledTarget(quint32 u, quint64 totalWeight)
{
    const quint64 high = totalWeight >> 32;
    const quint64 low = totalWeight & 0xffffffffu;
    return quint64(u) * high + ((quint64(u) * low) >> 32);
}

// Each candidate owns the half-open stretch [sum before it, sum after it)
// of the weights, so a candidate is chosen in proportion to its weight, and
// one of weight 0 only when every candidate weighs nothing (then the first
// one is taken).
int weightedChoice(const std::set<int> &candidates, const std::map<int, ThreadBacktrace> &threads,
                   quint64 totalWeight, quint32 u)
{
    if (totalWeight == 0)
        return *candidates.begin();
    const quint64 target = scaledTarget(u, totalWeight);
    quint64 sum = 0;
    for (int tid : candidates) {
        sum += choiceWeight(threads.at(tid));
        if (target < sum)
            return tid;
    }
    return *candidates.rbegin();
}

bool energyDistributionWanted()
{
    const QString level = envString(envSwitchName("ENERGY_METRIC_LEVEL"));
    const QStringList parts = level.split(QLatin1Char('|'));
    return parts.contains(QStringLiteral("function"));
}

const OrqPSVModelItem *leafOf(const OrqPSVModelItem *item)
{
    while (item->childCount() > 0) {
        auto *next = dynamic_cast<const OrqPSVModelItem *>(item->child(0));
        if (!next)
            break;
        item = next;
    }
    return item;
}

// Merges the tree `theirs` into `mine`. The merge of stack trees moves the
// unmatched subtrees out of the other tree, so it takes them from a copy;
// a tree that another sample shares is copied before it changes.
template <typename T>
void mergeTree(std::shared_ptr<T> &mine, const std::shared_ptr<T> &theirs)
{
    if (!theirs)
        return;
    if (!mine) {
        mine = theirs;
        return;
    }
    if (mine.use_count() > 1)
        mine.reset(static_cast<T *>(mine->clone()));
    std::unique_ptr<T> source(static_cast<T *>(theirs->clone()));
    mine->merge(source.get(), nullptr);
}

// The merge of stack trees for two plain CPU trees, leaving `theirs` as it
// is: the same steps in the same order as PSVModelItem::merge (each matched
// pair's data, then its children one by one, a matched child's subtree
// right after it), with a copy of each subtree that finds no match where
// that merge would move the subtree itself out of a copy of the whole tree.
void mergeCopyingUnmatched(OrqPSVModelItem *mine, const OrqPSVModelItem *theirs)
{
    struct Step
    {
        PSVModelItem *mine;
        PSVModelItem *theirs;
        int next;
    };
    std::vector<Step> steps;
    const auto begin = [&steps](PSVModelItem *into, PSVModelItem *from) {
        into->mergeData(from, nullptr);
        steps.push_back({into, from, 0});
    };
    begin(mine, const_cast<OrqPSVModelItem *>(theirs));
    while (!steps.empty()) {
        Step &step = steps.back();
        if (PSVModelItem *child = step.theirs->child(step.next)) {
            ++step.next;
            auto *into = static_cast<OrqPSVModelItem *>(step.mine);
            auto *orqChild = dynamic_cast<OrqPSVModelItem *>(child);
            const quint32 kind = orqChild ? orqChild->specialKind() : quint32(OrqSpecialNone);
            if (PSVModelItem *match = into->findChildWithSpecial(child->position(), kind))
                begin(match, child);
            else
                into->appendChild(std::unique_ptr<PSVModelItem>(child->clone()));
            continue;
        }
        PSVModelItem *into = step.mine;
        PSVModelItem *from = step.theirs;
        steps.pop_back();
        into->mergeFinished(from, nullptr);
    }
}

// Whether both trees are plain CPU trees, whose nodes merge by the rules
// mergeCopyingUnmatched() follows.
bool plainCpuTrees(const OrqPSVModelItem &mine, const OrqPSVModelItem &theirs)
{
    return typeid(mine) == typeid(OrqPSVModelItem) && typeid(theirs) == typeid(OrqPSVModelItem);
}

void mergeCpuTree(std::shared_ptr<OrqPSVModelItem> &mine, const std::shared_ptr<OrqPSVModelItem> &theirs)
{
    if (!theirs || !mine || !plainCpuTrees(*mine, *theirs)) {
        mergeTree(mine, theirs);
        return;
    }
    if (mine.use_count() > 1)
        mine.reset(static_cast<OrqPSVModelItem *>(mine->clone()));
    mergeCopyingUnmatched(mine.get(), theirs.get());
}

} // namespace

void mergeMetricMaps(ScalarMetricMap &target, const ScalarMetricMap &source)
{
    for (auto it = source.cbegin(); it != source.cend(); ++it) {
        auto found = target.find(it.key());
        if (found == target.end())
            target.insert(it.key(), it.value());
        else
            found->merge(it.value());
    }
}

QList<ScalarMetricMap> Sample::convertThreadsToCores(const QString &hostName, const ProcessSet &profiledRanks)
{
    return convertThreadsToCores(hostName, profiledRanks, *QRandomGenerator::global());
}

QList<ScalarMetricMap> Sample::convertThreadsToCores(const QString &hostName, const ProcessSet &profiledRanks,
                                                     QRandomGenerator &random)
{
    QList<ScalarMetricMap> result;
    if (m_threadBacktraces.empty())
        return result;

    const ThreadHostInfo reference = m_threadBacktraces.begin()->second.hostInfo();
    const quint32 numCores =
        envIsEnabled(envSwitchName("NO_HYPERTHREADING_SUPPORT")) ? reference.rcores : reference.lcores;

    std::set<int> candidates;
    std::set<int> sleepers;
    for (const auto &[tid, thread] : m_threadBacktraces)
        (thread.isSleeping() ? sleepers : candidates).insert(tid);
    quint64 totalWeight = 0;
    for (int tid : candidates)
        totalWeight += m_threadBacktraces.at(tid).cputime();

    const bool allRanks = profiledRanks.isEmpty();
    const auto passesFilter = [&](const ThreadBacktrace &thread) {
        return allRanks || profiledRanks.contains(thread.rank());
    };
    std::set<int> chosen;

    for (quint32 core = 0; core < numCores; ++core) {
        if (candidates.empty()) {
            if (sleepers.empty())
                break;
            candidates.swap(sleepers);
            totalWeight = candidates.size();
        }
        const int pick = weightedChoice(candidates, m_threadBacktraces, totalWeight, random.generate());
        const ThreadBacktrace &thread = m_threadBacktraces.at(pick);
        if (thread.host() != reference.host) {
            throw new Exception(21008, tr("Hostname mismatch when converting per-thread data into per-core "
                                          "data.Treeserver running on host '%1'' but thread samples are from '%2'.")
                                           .arg(hostName, thread.host()));
        }
        if (passesFilter(thread)) {
            result.append(thread.metrics());
            mergeMetricMaps(m_metrics, thread.metrics());
        }
        candidates.erase(pick);
        chosen.insert(pick);
        totalWeight -= choiceWeight(thread);
    }

    if (energyDistributionWanted())
        distributeEnergy(chosen);

    OrqPSVModelItem perCore;
    for (int tid : chosen) {
        const ThreadBacktrace &thread = m_threadBacktraces.at(tid);
        if (passesFilter(thread))
            perCore.addThreadBacktrace(thread.tree().get(), thread.isSleeping(), false, thread.footprint());
    }
    OrqPSVModelItem *cpu = cpuTree();
    for (const auto &[tid, thread] : m_threadBacktraces) {
        if (thread.kind() == ThreadKind::Main && passesFilter(thread))
            cpu->addThreadBacktrace(thread.tree().get(), thread.isSleeping(), true, thread.footprint());
    }
    cpu->merge(&perCore, nullptr);

    m_threadBacktraces.clear();
    m_liveThreads.clear();
    ++m_numHosts;
    return result;
}

void Sample::distributeEnergy(const std::set<int> &chosen)
{
    static const QStringList energyMetrics{QStringLiteral("rapl_power")};
    quint64 awakeTime = 0;
    for (int tid : chosen) {
        const ThreadBacktrace *thread = findBacktrace(tid);
        if (thread && !thread->isSleeping())
            awakeTime += thread->cputime();
    }
    // No awake CPU time to divide the power by: nothing is attached.
    if (awakeTime == 0)
        return;
    for (int tid : chosen) {
        const ThreadBacktrace *thread = findBacktrace(tid);
        if (!thread || thread->isSleeping())
            continue;
        for (const QString &name : energyMetrics) {
            if (!hasValidMetric(name))
                continue;
            const double share =
                m_metrics.value(name).value().toDouble() / double(awakeTime) * double(thread->cputime());
            CompactScalarMetricMap values;
            values.insert(name, CompactScalarMetric(name, MetricValue(share)));
            auto *leaf = const_cast<OrqPSVModelItem *>(leafOf(thread->tree().get()));
            leaf->mergeCompactMetrics(values);
            if (thread->kind() == ThreadKind::Main)
                leaf->mergeMainThreadCompactMetrics(values);
        }
    }
}

QString Sample::mergeProblem(const Sample &other) const
{
    // Counts are added only when neither sample is ignored.
    if (other.m_ignoreSample || m_ignoreSample)
        return QString();
    if (!countsAddUp(m_newCount, other.m_newCount))
        return countSumProblem(QStringLiteral("\"new\" counts"), m_newCount, other.m_newCount);
    if (!countsAddUp(m_numHosts, other.m_numHosts))
        return countSumProblem(QStringLiteral("host counts"), m_numHosts, other.m_numHosts);
    for (auto it = other.m_unwindErrors.cbegin(); it != other.m_unwindErrors.cend(); ++it) {
        const int mine = m_unwindErrors.value(it.key(), 0);
        if (!countsAddUp(mine, it.value()))
            return countSumProblem(QStringLiteral("counts of unwind error %1").arg(it.key()), mine, it.value());
    }
    return metricCountsProblem(m_metrics, other.m_metrics);
}

void Sample::merge(const Sample &other)
{
    const QString problem = mergeProblem(other);
    if (!problem.isEmpty())
        throw new Exception(21025, problem);
    if (!other.m_ignoreSample) {
        if (m_ignoreSample) {
            m_ignoreSample = false;
            m_cpuTree = other.m_cpuTree;
            m_tag = other.m_tag;
            m_metrics = other.m_metrics;
            m_unwindErrors = other.m_unwindErrors;
            m_liveThreads = other.m_liveThreads;
            m_numHosts = other.m_numHosts;
            m_newCount = other.m_newCount;
            m_rank = other.m_rank;
        } else {
            mergeCpuTree(m_cpuTree, other.m_cpuTree);
            mergeTree(m_gpuTree, other.m_gpuTree);
            mergeTree(m_gpuMemoryTransferTree, other.m_gpuMemoryTransferTree);
            mergeMetricMaps(m_metrics, other.m_metrics);
            for (auto it = other.m_unwindErrors.cbegin(); it != other.m_unwindErrors.cend(); ++it)
                m_unwindErrors[it.key()] += it.value();
            m_newCount += other.m_newCount;
            m_numHosts += other.m_numHosts;
        }
    }
    for (const auto &[tid, thread] : other.m_threadBacktraces) {
        m_threadBacktraces.erase(tid);
        m_threadBacktraces.emplace(tid, thread);
    }
}
