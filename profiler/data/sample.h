#pragma once

// One sampling window of a profile over the profiled processes: its CPU,
// GPU kernel and GPU memory-transfer stack trees, the statistics of every
// metric in the window, unwind-error counts and, while it is still the raw
// data of one host, one backtrace per sampled thread.
//
// XML: a "sample" element with "new", "num_hosts" and "ignore_sample", the
// CPU root's attributes beside them and its "node" children; then
// "gpu-profile" and "gpu_mem_psv" (each only when the tree has children),
// "live_threads" (comma-separated ids), "unw_err" (code, count), the
// "metric" elements in name order and the "thread" elements in tid order.
//
// A tree server sends one raw sample per window; convertThreadsToCores()
// turns its thread backtraces into per-core counts and merge() combines
// the converted samples of one window from several hosts.

#include "common/processset.h"
#include "profiler/data/gpuprofilepsvmodelitem.h"
#include "profiler/data/orqpsvmodelitem.h"
#include "profiler/data/samplehistogram.h"
#include "profiler/data/scalarmetric.h"
#include "profiler/data/scalarmetricspsvmodelitem.h"

#include <QCoreApplication>
#include <QList>
#include <QMap>
#include <QMetaType>
#include <QPair>
#include <QSet>
#include <QString>

#include <map>
#include <memory>
#include <set>

class MetricDefinitions;

class QRandomGenerator;
class QXmlStreamReader;
class QXmlStreamWriter;
class XmlAttributeList;

using ScalarMetricMap = QMap<QString, ScalarMetric>;

enum class ThreadKind { Main = 0, Pthread = 1, OpenMP = 2 };

// "main", "pthread", "openmp"; any other text reads as pthread.
QString threadKindToString(ThreadKind kind);
ThreadKind threadKindFromString(const QString &text);

// Where a sampled thread ran: its process and the cores of its host.
struct ThreadHostInfo
{
    int rank = -1;
    int pid = 0;
    quint32 lcores = 0;
    quint32 rcores = 0;
    QString host;
};

struct ThreadLabel
{
    QString text;
    bool flag = false;
};

// The raw record of one sampled thread: its backtrace (a chain of nodes,
// the leaf frame last) and what the sampler measured of it. Copies share
// the backtrace tree.
class ThreadBacktrace
{
    Q_DECLARE_TR_FUNCTIONS(ThreadBacktrace)

public:
    ThreadBacktrace();
    ThreadBacktrace(std::shared_ptr<OrqPSVModelItem> tree, int tid, const ThreadHostInfo &host,
                    const ThreadLabel &label, ThreadKind kind, quint64 cputime, bool sleeping);

    ThreadHostInfo hostInfo() const;
    int tid() const { return m_tid; }
    ThreadKind kind() const { return m_kind; }
    int rank() const { return m_rank; }
    QString host() const { return m_host; }
    quint64 cputime() const { return m_cputime; }
    void setCputime(quint64 cputime) { m_cputime = cputime; }
    bool isSleeping() const { return m_sleeping; }
    quint64 footprint() const { return m_footprint; }
    void setFootprint(quint64 footprint) { m_footprint = footprint; }
    const std::shared_ptr<OrqPSVModelItem> &tree() const { return m_tree; }
    ThreadLabel label() const { return m_label; }
    void setLabel(const ThreadLabel &label) { m_label = label; }
    qint64 accumulatedTime() const { return m_accumulatedTime; }
    void addTime(qint64 time) { m_accumulatedTime += time; }
    const ScalarMetricMap &metrics() const { return m_metrics; }

    void setMetric(int rank, const QString &name, qint64 value);
    // Raises Exception 21006 for a value above the largest signed 64-bit
    // number.
    void setMetric(int rank, const QString &name, quint64 value);

    // On a "thread" element.
    bool readXml(QXmlStreamReader &reader, QString *errorText);
    void writeXml(QXmlStreamWriter &writer) const;

private:
    std::shared_ptr<OrqPSVModelItem> m_tree = std::make_shared<OrqPSVModelItem>();
    int m_tid = 0;
    ThreadKind m_kind = ThreadKind::Pthread;
    int m_rank = -1;
    int m_pid = 0;
    quint32 m_lcores = 0;
    quint32 m_rcores = 0;
    QString m_host;
    ThreadLabel m_label;
    ScalarMetricMap m_metrics;
    quint64 m_cputime = 0;
    qint64 m_accumulatedTime = 0;
    bool m_sleeping = false;
    quint64 m_footprint = 0;
};

class Sample
{
    Q_DECLARE_TR_FUNCTIONS(Sample)

public:
    Sample();
    // A deep copy: the trees are cloned; the backtraces keep their trees
    // (cloned), ids, kinds, hosts, labels, CPU times and sleeping flags, but
    // not their metrics, footprints or accumulated times.
    Sample(const Sample &other);
    // A shallow copy sharing the trees; newCount becomes 0 when `notNew`,
    // else 1.
    Sample(const Sample &other, bool notNew);
    // One metric for every identifier of the definitions.
    Sample(const MetricDefinitions &definitions, int rank);
    Sample &operator=(const Sample &other);
    virtual ~Sample();

    // The trees; Exception 21007 when one is missing.
    virtual OrqPSVModelItem *cpuTree() const;
    virtual ScalarMetricsPSVModelItem *gpuMemoryTransferTree() const;
    GpuProfilePSVModelItem *gpuTree() const;
    const std::shared_ptr<ScalarMetricsPSVModelItem> &gpuMemoryTransferTreePointer() const
    {
        return m_gpuMemoryTransferTree;
    }
    void setGpuTree(std::unique_ptr<GpuProfilePSVModelItem> root);
    void setGpuMemoryTransferTree(std::unique_ptr<ScalarMetricsPSVModelItem> root);

    int numHosts() const { return m_numHosts; }
    int rank() const { return m_rank; }
    int newCount() const { return m_newCount; }
    bool isNotNew() const { return m_newCount == 0; }
    qint64 tag() const { return m_tag; }
    void setTag(qint64 tag) { m_tag = tag; }
    bool isTagSet() const { return m_tag != -1; }
    bool ignoreSample() const { return m_ignoreSample; }
    void setIgnoreSample(bool ignore) { m_ignoreSample = ignore; }

    QStringList metricNames() const;
    bool hasMetric(const QString &name) const { return m_metrics.contains(name); }
    bool hasValidMetric(const QString &name) const;
    // The metric of that name, created for the sample's rank when absent.
    ScalarMetric &scalarMetric(const QString &name);
    const ScalarMetricMap &metrics() const { return m_metrics; }
    void setMetricValue(const QString &name, const MetricValue &value);

    // Each metric takes the histogram of its name (an empty one when the
    // map has none).
    void setHistograms(const QMap<QString, MetricHistogram> &histograms);
    // A copy of each metric's histogram, and the ignore flag.
    SampleHistogram histograms() const;
    // Each metric's histogram of its own value with `numBins` bins, over the
    // range the map gives for its name, else over the metric's minimum and
    // maximum.
    void initHistograms(int numBins, const QMap<QString, QPair<MetricValue, MetricValue>> &ranges);

    // Thread backtraces, by thread id.
    bool hasThreadBacktraces() const { return !m_threadBacktraces.empty(); }
    void clearThreadBacktraces() { m_threadBacktraces.clear(); }
    // Stores a new backtrace under `tid`, replacing any with that id.
    void addThreadBacktrace(std::shared_ptr<OrqPSVModelItem> tree, int tid, const ThreadHostInfo &host,
                            const ThreadLabel &label, ThreadKind kind, quint64 cputime, bool sleeping);
    bool hasThread(int tid) const { return m_threadBacktraces.count(tid) != 0; }
    QSet<int> threadIds() const;
    ThreadKind threadKind(int tid) const;
    quint64 threadCpuTime(int tid) const;
    bool isThreadSleeping(int tid) const;
    std::shared_ptr<OrqPSVModelItem> threadTree(int tid) const;
    qint64 threadTimeAccumulator(int tid) const;
    ThreadLabel threadLabel(int tid) const;
    QList<ThreadLabel> threadLabels() const;
    void addThreadTime(int tid, qint64 time);
    void setThreadCpuTime(int tid, quint64 cputime);
    void setThreadFootprint(int tid, quint64 footprint);
    void setThreadLabel(int tid, const QString &text, bool flag);
    void setThreadMetric(int tid, const QString &name, qint64 value);
    void setThreadMetric(int tid, const QString &name, quint64 value);
    const std::map<int, ThreadBacktrace> &threadBacktraces() const { return m_threadBacktraces; }

    std::set<int> liveThreads() const { return m_liveThreads; }
    void setLiveThreads(const std::set<int> &threads) { m_liveThreads = threads; }
    // Records the code as seen once; code 0 is no error.
    void addUnwindError(int code);
    QMap<int, int> unwindErrors() const { return m_unwindErrors; }

    // On a "sample" element; what was read before a failure stays.
    bool readXml(QXmlStreamReader &reader, QString *errorText);
    // What readXml() takes from the element's attributes, from a list read
    // without the stream reader.
    void readPlainAttributes(const XmlAttributeList &attributes);
    // What readXml() reads after the attributes: the element's children, up
    // to its end element.
    bool readChildren(QXmlStreamReader &reader, QString *errorText);
    void writeXml(QXmlStreamWriter &writer) const;
    QString toXmlString() const;

    // Gives each core of the host one thread, chosen at random weighted by
    // CPU time (awake threads first, then sleeping ones, none twice), and
    // counts the chosen backtraces per core in the CPU tree, every main
    // thread's backtrace as a main thread. The chosen threads' metrics are
    // merged into the sample's; one map per core whose thread passed the
    // rank filter is returned, in core order. Afterwards the sample holds
    // no backtraces or live threads and counts one more host. Raises
    // Exception 21008 when a chosen thread ran on another host than the
    // one with the lowest thread id.
    QList<ScalarMetricMap> convertThreadsToCores(const QString &hostName, const ProcessSet &profiledRanks);
    // The same with the given random source (the process-wide one above).
    QList<ScalarMetricMap> convertThreadsToCores(const QString &hostName, const ProcessSet &profiledRanks,
                                                 QRandomGenerator &random);
    // Spreads the power measurement over the leaf frames of the chosen
    // awake threads, by CPU time.
    void distributeEnergy(const std::set<int> &chosen);
    // Merges the converted sample of the same window from another host.
    // The other sample is left as it was: its trees are merged from copies,
    // and a tree this sample shares is copied before it changes. Raises
    // Exception 21025 with mergeProblem()'s text, before anything changes,
    // when the counts cannot be added.
    void merge(const Sample &other);
    // Why merge() cannot add the other's counts to this sample's: a count
    // (the "new" count, the hosts, an unwind error's, a metric's) whose sum
    // leaves its type, which only a damaged reply gives. Empty when it can.
    QString mergeProblem(const Sample &other) const;

private:
    template <typename Attributes>
    void readOwnAttributes(const Attributes &attributes);

    void copyBacktracesOf(const Sample &other);
    ThreadBacktrace &backtrace(int tid);
    const ThreadBacktrace *findBacktrace(int tid) const;
    bool readChild(QXmlStreamReader &reader, QString *errorText);

    std::shared_ptr<OrqPSVModelItem> m_cpuTree = std::make_shared<OrqPSVModelItem>();
    std::shared_ptr<GpuProfilePSVModelItem> m_gpuTree = std::make_shared<GpuProfilePSVModelItem>();
    std::shared_ptr<ScalarMetricsPSVModelItem> m_gpuMemoryTransferTree = std::make_shared<ScalarMetricsPSVModelItem>();
    std::map<int, ThreadBacktrace> m_threadBacktraces;
    qint64 m_tag = -1;
    ScalarMetricMap m_metrics;
    QMap<int, int> m_unwindErrors;
    std::set<int> m_liveThreads;
    int m_numHosts = 0;
    int m_newCount = -1;
    int m_rank = -1;
    bool m_ignoreSample = false;
};

Q_DECLARE_METATYPE(Sample)

// Merges every metric of `source` into the metric of the same name in
// `target`, or copies it in when `target` has none.
void mergeMetricMaps(ScalarMetricMap &target, const ScalarMetricMap &source);

// The number of histogram bins to ask the backend for: the switch
// SAMPLER_NUM_HISTOGRAM_BINS, 20 when unset or not positive.
int numHistogramBins();
