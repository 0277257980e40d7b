/*
 * Builds, copies, queries and serialises samples and their per-thread records. Reading takes the
 * attributes first, which also empties the thread records and live threads, and then hands each
 * child element to readChild(), which fills the matching tree or map; writeXml() produces the same
 * elements. Thread setters go through backtrace(), which creates a missing record, while the
 * getters use findBacktrace() and answer a default instead. Trees are held by shared pointers, so
 * it matters which copy is made: the plain copy constructor and assignment clone them, the
 * constructor with `notNew` shares them.
 */
#include "profiler/data/sample.h"

#include "common/envswitches.h"
#include "profiler/data/metricdefinitions.h"
#include "protocol/replies/exception.h"
#include "protocol/replies/saxhandler.h"
#include "protocol/replies/xmlattributelist.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <limits>

namespace {

// Indexed by the numeric value of ThreadKind, so the order must follow the enum.
const char *const kThreadKindNames[] = {"main", "pthread", "openmp"};

// The new shared pointer takes over the raw pointer from clone(), and the cast relies on the clone
// being a T. A null tree stays null.
template <typename T>
std::shared_ptr<T> cloneTree(const std::shared_ptr<T> &tree)
{
    if (!tree)
        return nullptr;
    return std::shared_ptr<T>(static_cast<T *>(tree->clone()));
}

// Reads a "node" child into a new item of the root's class and appends it
// to `root`; the item is dropped when its read fails.
bool readNodeInto(PSVModelItem &root, QXmlStreamReader &reader, QString *errorText, const QString &failure)
{
    PSVModelItem *child = root.createChild();
    if (child->readXml(reader, errorText))
        return true;
    child->removeFromParent();
    // A message set by the failed child is more specific and is kept; the general one only fills a
    // null string.
    if (errorText && errorText->isNull())
        *errorText = failure;
    return false;
}

// Warns about an element the reader does not know and passes over it.
bool skipUnexpectedElement(QXmlStreamReader &reader, QString *errorText, const QString &failure)
{
    // Copied to a string because name() refers to the reader's own buffer, which changes once the
    // skip below moves on.
    const QString name = reader.name().toString();
    qWarning("Skipping unexpected element: %s", qPrintable(name));
    // An unknown element does not fail the read; only an end element that cannot be reached does.
    if (xmlSkipToEndElement(reader))
        return true;
    if (errorText)
        *errorText = failure.arg(name);
    return false;
}

} // namespace

QString threadKindToString(ThreadKind kind)
{
    const int index = int(kind);
    // A number cast from outside the enum must not index past the array, so 7, for example, is
    // written as "pthread".
    if (index < 0 || index > 2)
        return QString::fromLatin1(kThreadKindNames[int(ThreadKind::Pthread)]);
    return QString::fromLatin1(kThreadKindNames[index]);
}

ThreadKind threadKindFromString(const QString &text)
{
    if (text == QLatin1String("main"))
        return ThreadKind::Main;
    if (text == QLatin1String("openmp"))
        return ThreadKind::OpenMP;
    return ThreadKind::Pthread;
}

// ------------------------------------------------------------ ThreadBacktrace

ThreadBacktrace::ThreadBacktrace() = default;

ThreadBacktrace::ThreadBacktrace(std::shared_ptr<OrqPSVModelItem> tree, int tid, const ThreadHostInfo &host,
                                 const ThreadLabel &label, ThreadKind kind, quint64 cputime, bool sleeping)
    : m_tree(std::move(tree)),
      m_tid(tid),
      m_kind(kind),
      m_rank(host.rank),
      m_pid(host.pid),
      m_lcores(host.lcores),
      m_rcores(host.rcores),
      m_host(host.host),
      m_label(label),
      m_cputime(cputime),
      m_sleeping(sleeping)
{
    // readXml() and writeXml() use the tree without a check, so a null argument, as backtrace()
    // passes it, becomes an empty root here.
    if (!m_tree)
        m_tree = std::make_shared<OrqPSVModelItem>();
}

ThreadHostInfo ThreadBacktrace::hostInfo() const
{
    ThreadHostInfo info;
    info.rank = m_rank;
    info.pid = m_pid;
    info.lcores = m_lcores;
    info.rcores = m_rcores;
    info.host = m_host;
    return info;
}

// The rank matters only when the metric is created; a later call with another rank changes just
// the value.
void ThreadBacktrace::setMetric(int rank, const QString &name, qint64 value)
{
    auto found = m_metrics.find(name);
    if (found != m_metrics.end()) {
        found->setValue(MetricValue(value));
        return;
    }
    ScalarMetric metric;
    metric.init(rank, name, MetricValue(value));
    m_metrics.insert(name, metric);
}

void ThreadBacktrace::setMetric(int rank, const QString &name, quint64 value)
{
    // The check has to come before the cast, which would turn larger values negative:
    // 9223372036854775807 passes, 9223372036854775808 raises. The exception is thrown as a
    // pointer, so handlers must catch it as one.
    if (value > quint64(std::numeric_limits<qint64>::max())) {
        throw new Exception(
            21006, tr("Sample thread metric '%1' value '%2' does not fit within qint64").arg(name).arg(value));
    }
    setMetric(rank, name, qint64(value));
}

bool ThreadBacktrace::readXml(QXmlStreamReader &reader, QString *errorText)
{
    // The label is not part of the XML, so one left from earlier use is dropped instead of being
    // paired with the thread read now.
    m_label = ThreadLabel();
    const QXmlStreamAttributes attributes = reader.attributes();
    const auto text = [&attributes](const char *name) { return attributes.value(QLatin1String(name)); };
    m_kind = threadKindFromString(text("type").toString());
    m_tid = text("tid").toInt(nullptr, 10);
    m_pid = text("pid").toInt(nullptr, 10);
    m_rank = text("rank").toInt(nullptr, 10);
    m_lcores = text("lcores").toUInt(nullptr, 10);
    m_rcores = text("rcores").toUInt(nullptr, 10);
    m_cputime = text("cputime").toULongLong(nullptr, 10);
    m_footprint = text("footprint").toULongLong(nullptr, 10);
    m_host = text("host").toString();
    m_sleeping = text("sleep") == QLatin1String("yes");
    // The tree's root has no element of its own; its attributes stand on the "thread" element and
    // must be taken before the loop moves the reader on.
    m_tree->readXmlAttributes(attributes);

    while (xmlNextChildElement(reader)) {
        const QStringRef name = reader.name();
        if (name == QLatin1String("node")) {
            if (!readNodeInto(*m_tree, reader, errorText, tr("failed to read child node element")))
                return false;
        } else if (name == QLatin1String("metric")) {
            const QString key = reader.attributes().value(QLatin1String("name")).toString();
            // The entry is created when absent, so a second element of the same name is read into
            // the same metric.
            ScalarMetric &metric = m_metrics[key];
            if (!metric.readXml(reader, errorText)) {
                if (errorText && errorText->isNull())
                    *errorText = tr("failed to read metric element");
                return false;
            }
        } else if (!skipUnexpectedElement(reader, errorText, tr("failed to read %1 end element"))) {
            return false;
        }
    }
    return true;
}

void ThreadBacktrace::writeXml(QXmlStreamWriter &writer) const
{
    writer.writeStartElement(QStringLiteral("thread"));
    writer.writeAttribute(QStringLiteral("type"), threadKindToString(m_kind));
    writer.writeAttribute(QStringLiteral("tid"), QString::number(m_tid));
    writer.writeAttribute(QStringLiteral("host"), m_host);
    writer.writeAttribute(QStringLiteral("pid"), QString::number(m_pid));
    writer.writeAttribute(QStringLiteral("rank"), QString::number(m_rank));
    writer.writeAttribute(QStringLiteral("lcores"), QString::number(m_lcores));
    writer.writeAttribute(QStringLiteral("rcores"), QString::number(m_rcores));
    writer.writeAttribute(QStringLiteral("cputime"), QString::number(m_cputime));
    writer.writeAttribute(QStringLiteral("sleep"), m_sleeping ? QStringLiteral("yes") : QStringLiteral("no"));
    writer.writeAttribute(QStringLiteral("footprint"), QString::number(m_footprint));
    // The root's attributes belong to the "thread" start tag, which the first child element
    // closes, so the tree has to be written before the metrics.
    m_tree->writeXml(writer);
    for (const ScalarMetric &metric : m_metrics)
        metric.writeXml(writer);
    writer.writeEndElement();
}

// ------------------------------------------------------------ Sample

Sample::Sample() = default;

Sample::Sample(const Sample &other)
    : m_cpuTree(cloneTree(other.m_cpuTree)),
      m_gpuTree(cloneTree(other.m_gpuTree)),
      m_gpuMemoryTransferTree(cloneTree(other.m_gpuMemoryTransferTree)),
      m_tag(other.m_tag),
      m_metrics(other.m_metrics),
      m_unwindErrors(other.m_unwindErrors),
      m_liveThreads(other.m_liveThreads),
      m_numHosts(other.m_numHosts),
      m_newCount(other.m_newCount),
      m_rank(other.m_rank),
      m_ignoreSample(other.m_ignoreSample)
{
    // Copying the map itself would share every thread's tree, since a copied ThreadBacktrace
    // copies only the pointer. The records are therefore rebuilt around cloned trees.
    copyBacktracesOf(other);
}

// The thread records are copied whole here, so unlike in the deep copy their metrics, footprints
// and accumulated times survive. A change made to a tree through one sample shows in the other.
Sample::Sample(const Sample &other, bool notNew)
    : m_cpuTree(other.m_cpuTree),
      m_gpuTree(other.m_gpuTree),
      m_gpuMemoryTransferTree(other.m_gpuMemoryTransferTree),
      m_threadBacktraces(other.m_threadBacktraces),
      m_tag(other.m_tag),
      m_metrics(other.m_metrics),
      m_unwindErrors(other.m_unwindErrors),
      m_liveThreads(other.m_liveThreads),
      m_numHosts(other.m_numHosts),
      m_newCount(notNew ? 0 : 1),
      m_rank(other.m_rank),
      m_ignoreSample(other.m_ignoreSample)
{
}

Sample::Sample(const MetricDefinitions &definitions, int rank)
    : m_rank(rank)
{
    const QMap<QString, Metric> metrics = definitions.metricIds();
    // The metrics exist from the start but are given no value here, only their rank and name.
    for (auto it = metrics.cbegin(); it != metrics.cend(); ++it)
        m_metrics[it.key()].init(rank, it.key());
}

Sample &Sample::operator=(const Sample &other)
{
    if (this != &other) {
        // The deep copy is finished before anything here changes, so an exception while cloning
        // leaves this sample as it was. The swapped-out trees are released with `copy`. Assignment
        // loses the same thread details as the copy constructor.
        Sample copy(other);
        std::swap(m_cpuTree, copy.m_cpuTree);
        std::swap(m_gpuTree, copy.m_gpuTree);
        std::swap(m_gpuMemoryTransferTree, copy.m_gpuMemoryTransferTree);
        std::swap(m_threadBacktraces, copy.m_threadBacktraces);
        m_tag = copy.m_tag;
        std::swap(m_metrics, copy.m_metrics);
        std::swap(m_unwindErrors, copy.m_unwindErrors);
        std::swap(m_liveThreads, copy.m_liveThreads);
        m_numHosts = copy.m_numHosts;
        m_newCount = copy.m_newCount;
        m_rank = copy.m_rank;
        m_ignoreSample = copy.m_ignoreSample;
    }
    return *this;
}

Sample::~Sample()
{
    m_threadBacktraces.clear();
}

void Sample::copyBacktracesOf(const Sample &other)
{
    for (const auto &[tid, thread] : other.m_threadBacktraces) {
        addThreadBacktrace(cloneTree(thread.tree()), tid, thread.hostInfo(), thread.label(), thread.kind(),
                           thread.cputime(), thread.isSleeping());
    }
}

OrqPSVModelItem *Sample::cpuTree() const
{
    if (!m_cpuTree)
        throw new Exception(21007, tr("Sample has a null OrqPSVModel"));
    return m_cpuTree.get();
}

GpuProfilePSVModelItem *Sample::gpuTree() const
{
    // setGpuTree() accepts a null pointer, and a copy of such a sample is null as well, so the
    // tree is checked on each access. writeXml() raises this exception too, because it goes
    // through this method.
    if (!m_gpuTree)
        throw new Exception(21007, tr("Sample has a null GpuProfilePSVModel"));
    return m_gpuTree.get();
}

ScalarMetricsPSVModelItem *Sample::gpuMemoryTransferTree() const
{
    if (!m_gpuMemoryTransferTree)
        throw new Exception(21007, tr("Sample has a null GPU memory transfer ScalarMetricsPSVModelItem"));
    return m_gpuMemoryTransferTree.get();
}

void Sample::setGpuTree(std::unique_ptr<GpuProfilePSVModelItem> root)
{
    // Only this sample's pointer is replaced; a sample sharing the old tree keeps it.
    m_gpuTree = std::move(root);
}

void Sample::setGpuMemoryTransferTree(std::unique_ptr<ScalarMetricsPSVModelItem> root)
{
    m_gpuMemoryTransferTree = std::move(root);
}

QStringList Sample::metricNames() const
{
    return m_metrics.keys();
}

bool Sample::hasValidMetric(const QString &name) const
{
    const auto found = m_metrics.constFind(name);
    // False both for an unknown name and for a metric that exists without a valid value; the
    // look-up inserts nothing.
    return found != m_metrics.cend() && found->isValid();
}

// The reference points into an implicitly shared map. Do not hold it across a copy of the sample:
// a write through it would then reach the data both samples share.
ScalarMetric &Sample::scalarMetric(const QString &name)
{
    auto found = m_metrics.find(name);
    if (found == m_metrics.end()) {
        found = m_metrics.insert(name, ScalarMetric());
        found->init(m_rank, name);
    }
    return *found;
}

void Sample::setMetricValue(const QString &name, const MetricValue &value)
{
    auto found = m_metrics.find(name);
    if (found != m_metrics.end()) {
        found->setValue(value);
        return;
    }
    m_metrics[name].init(m_rank, name, value);
}

void Sample::setHistograms(const QMap<QString, MetricHistogram> &histograms)
{
    // The loop runs over the sample's own metrics, so histograms for names it does not have are
    // ignored.
    for (auto it = m_metrics.begin(); it != m_metrics.end(); ++it)
        it->setHistogram(histograms.value(it.key()));
}

SampleHistogram Sample::histograms() const
{
    SampleHistogram result;
    result.setIgnoreSample(m_ignoreSample);
    for (auto it = m_metrics.cbegin(); it != m_metrics.cend(); ++it)
        result.setHistogram(it.key(), it->histogram());
    return result;
}

void Sample::initHistograms(int numBins, const QMap<QString, QPair<MetricValue, MetricValue>> &ranges)
{
    for (auto it = m_metrics.begin(); it != m_metrics.end(); ++it) {
        MetricValue rangeMin = it->min();
        MetricValue rangeMax = it->max();
        const auto range = ranges.constFind(it.key());
        // The given range counts only when both ends are defined. With a minimum of 0 and an
        // undefined maximum, both ends come from the metric itself, never one from each source.
        if (range != ranges.cend() && !range->first.isUndefined() && !range->second.isUndefined()) {
            rangeMin = range->first;
            rangeMax = range->second;
        }
        it->initHistogram(numBins, m_rank, rangeMin, rangeMax);
    }
}

void Sample::addThreadBacktrace(std::shared_ptr<OrqPSVModelItem> tree, int tid, const ThreadHostInfo &host,
                                const ThreadLabel &label, ThreadKind kind, quint64 cputime, bool sleeping)
{
    // emplace() leaves an existing entry untouched, so the old record must be erased for the new
    // one to take its place.
    m_threadBacktraces.erase(tid);
    m_threadBacktraces.emplace(tid, ThreadBacktrace(std::move(tree), tid, host, label, kind, cputime, sleeping));
}

const ThreadBacktrace *Sample::findBacktrace(int tid) const
{
    const auto found = m_threadBacktraces.find(tid);
    return found == m_threadBacktraces.end() ? nullptr : &found->second;
}

ThreadBacktrace &Sample::backtrace(int tid)
{
    auto found = m_threadBacktraces.find(tid);
    if (found == m_threadBacktraces.end()) {
        // A record made on demand starts as an awake pthread with rank -1, no host and an empty
        // tree. Setting the CPU time of an unknown thread 42 thus turns isThreadSleeping(42) from
        // true to false.
        ThreadHostInfo host;
        found = m_threadBacktraces.emplace(tid, ThreadBacktrace(nullptr, tid, host, ThreadLabel(),
                                                                ThreadKind::Pthread, 0, false)).first;
    }
    return found->second;
}

QSet<int> Sample::threadIds() const
{
    QSet<int> ids;
    for (const auto &entry : m_threadBacktraces)
        ids.insert(entry.first);
    return ids;
}

ThreadKind Sample::threadKind(int tid) const
{
    const ThreadBacktrace *thread = findBacktrace(tid);
    return thread ? thread->kind() : ThreadKind::Pthread;
}

quint64 Sample::threadCpuTime(int tid) const
{
    const ThreadBacktrace *thread = findBacktrace(tid);
    return thread ? thread->cputime() : 0;
}

bool Sample::isThreadSleeping(int tid) const
{
    const ThreadBacktrace *thread = findBacktrace(tid);
    // A thread without a record counts as sleeping.
    return thread ? thread->isSleeping() : true;
}

std::shared_ptr<OrqPSVModelItem> Sample::threadTree(int tid) const
{
    const ThreadBacktrace *thread = findBacktrace(tid);
    // The tree is shared with the record, not cloned, so changes to it change the sample. An
    // unknown thread gives null.
    return thread ? thread->tree() : nullptr;
}

qint64 Sample::threadTimeAccumulator(int tid) const
{
    const ThreadBacktrace *thread = findBacktrace(tid);
    return thread ? thread->accumulatedTime() : 0;
}

ThreadLabel Sample::threadLabel(int tid) const
{
    const ThreadBacktrace *thread = findBacktrace(tid);
    return thread ? thread->label() : ThreadLabel();
}

QList<ThreadLabel> Sample::threadLabels() const
{
    QList<ThreadLabel> labels;
    // The labels come in ascending thread id order, but without the ids, and a thread with no
    // label contributes an empty one.
    for (const auto &entry : m_threadBacktraces)
        labels.append(entry.second.label());
    return labels;
}

void Sample::addThreadTime(int tid, qint64 time)
{
    backtrace(tid).addTime(time);
}

void Sample::setThreadCpuTime(int tid, quint64 cputime)
{
    backtrace(tid).setCputime(cputime);
}

void Sample::setThreadFootprint(int tid, quint64 footprint)
{
    backtrace(tid).setFootprint(footprint);
}

void Sample::setThreadLabel(int tid, const QString &text, bool flag)
{
    backtrace(tid).setLabel(ThreadLabel{text, flag});
}

void Sample::setThreadMetric(int tid, const QString &name, qint64 value)
{
    // The sample's own rank is passed on, not the rank stored in the thread's record.
    backtrace(tid).setMetric(m_rank, name, value);
}

void Sample::setThreadMetric(int tid, const QString &name, quint64 value)
{
    backtrace(tid).setMetric(m_rank, name, value);
}

void Sample::addUnwindError(int code)
{
    if (code != 0)
        m_unwindErrors[code] = 1;
}

// ------------------------------------------------------------ XML

template <typename Attributes>
void Sample::readOwnAttributes(const Attributes &attributes)
{
    // The template lets the stream reader's attributes and the plain list go through the same
    // code. A missing "new" reads as 0, which isNotNew() reports as not new.
    m_newCount = attributes.value(QLatin1String("new")).toInt(nullptr, 10);
    m_numHosts = attributes.hasAttribute(QLatin1String("num_hosts"))
                     ? attributes.value(QLatin1String("num_hosts")).toInt(nullptr, 10)
                     : 0;
    m_ignoreSample = attributes.value(QLatin1String("ignore_sample")) == QLatin1String("true");
    // Only the per-thread data is emptied. Metrics, unwind errors and CPU tree nodes from earlier
    // use stay, so a complete read needs a fresh sample.
    m_threadBacktraces.clear();
    m_liveThreads.clear();
}

void Sample::readPlainAttributes(const XmlAttributeList &attributes)
{
    readOwnAttributes(attributes);
    // The CPU root's attributes share the "sample" element with the sample's own. Following this
    // call with readChildren() does the same work as readXml().
    cpuTree()->readPlainAttributes(attributes);
}

bool Sample::readXml(QXmlStreamReader &reader, QString *errorText)
{
    // Taken before readChildren() moves the reader off the start element, after which these
    // attributes are gone.
    const QXmlStreamAttributes attributes = reader.attributes();
    readOwnAttributes(attributes);
    cpuTree()->readXmlAttributes(attributes);
    return readChildren(reader, errorText);
}

bool Sample::readChildren(QXmlStreamReader &reader, QString *errorText)
{
    while (xmlNextChildElement(reader)) {
        if (!readChild(reader, errorText))
            return false;
    }
    // A document that ends inside the sample (or is damaged there) ends the
    // loop as its end element would.
    if (reader.hasError()) {
        if (errorText && errorText->isNull())
            *errorText = tr("failed to read sample element: %1").arg(reader.errorString());
        return false;
    }
    return true;
}

bool Sample::readChild(QXmlStreamReader &reader, QString *errorText)
{
    const QStringRef name = reader.name();
    // Returns false so that it can end an `ok || fail(...)` expression, and keeps a message that a
    // nested read has already set.
    const auto fail = [errorText](const QString &text) {
        if (errorText && errorText->isNull())
            *errorText = text;
        return false;
    };
    if (name == QLatin1String("node"))
        return readNodeInto(*cpuTree(), reader, errorText, tr("failed to read child (PSV) node element"));
    // The CPU root's own footprint counts (a backtrace of the root frame
    // alone) stand beside its "node" children.
    if (name == QLatin1String("footprint"))
        return cpuTree()->readXmlElement(reader, errorText);
    if (name == QLatin1String("gpu-profile")) {
        // Read into a separate root and installed only on success, so a failed read leaves the
        // sample's previous GPU tree in place.
        auto root = std::make_unique<GpuProfilePSVModelItem>();
        if (!root->readXml(reader, errorText))
            return fail(tr("failed to read child (GPU PSV) node element"));
        setGpuTree(std::move(root));
        return true;
    }
    if (name == QLatin1String("gpu_mem_psv")) {
        auto root = std::make_unique<ScalarMetricsPSVModelItem>();
        if (!root->readXml(reader, errorText))
            return fail(tr("failed to read child (GPU memory transfer ScalarMetrics PSV) node element"));
        setGpuMemoryTransferTree(std::move(root));
        return true;
    }
    if (name == QLatin1String("live_threads")) {
        // A nested element raises a reader error here, which the return below turns into a
        // failure.
        const QString text = reader.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        // "3,7" gives the ids 3 and 7, while a part that is not a number gives 0. Even an empty
        // text has one part and would insert 0, which is why writeXml() must leave the element out
        // when there are no live threads.
        for (const QString &part : text.split(QLatin1Char(',')))
            m_liveThreads.insert(part.toInt(nullptr, 10));
        return !reader.hasError() || fail(tr("failed to read live_threads element"));
    }
    if (name == QLatin1String("metric")) {
        QString key = reader.attributes().value(QLatin1String("name")).toString();
        // Spaces become underscores before the look-up, so "a b" and "a_b" end up in one metric.
        key.replace(QLatin1Char(' '), QLatin1Char('_'));
        auto found = m_metrics.find(key);
        if (found == m_metrics.end()) {
            found = m_metrics.insert(key, ScalarMetric());
            found->init(-1, key);
        }
        return found->readXml(reader, errorText) || fail(tr("failed to read metric element"));
    }
    if (name == QLatin1String("unw_err")) {
        // Both values are taken before the skip below leaves the element. A code met again
        // replaces the earlier count and does not add to it.
        const QXmlStreamAttributes attributes = reader.attributes();
        const int count = attributes.value(QLatin1String("count")).toInt(nullptr, 10);
        const int code = attributes.value(QLatin1String("code")).toInt(nullptr, 10);
        m_unwindErrors[code] = count;
        if (xmlSkipToEndElement(reader))
            return true;
        if (errorText)
            *errorText = tr("failed to read unwind error end element");
        return false;
    }
    if (name == QLatin1String("thread")) {
        ThreadBacktrace thread;
        const bool read = thread.readXml(reader, errorText);
        // The id is saved before the record is moved away. The record is stored even when its read
        // failed, so the part that arrived is kept, and it replaces any earlier record of that id.
        const int tid = thread.tid();
        m_threadBacktraces.erase(tid);
        m_threadBacktraces.emplace(tid, std::move(thread));
        return read;
    }
    return skipUnexpectedElement(reader, errorText, tr("failed to read %1 end element"));
}

void Sample::writeXml(QXmlStreamWriter &writer) const
{
    writer.writeStartElement(QStringLiteral("sample"));
    writer.writeAttribute(QStringLiteral("new"), QString::number(m_newCount));
    writer.writeAttribute(QStringLiteral("num_hosts"), QString::number(m_numHosts));
    writer.writeAttribute(QStringLiteral("ignore_sample"), m_ignoreSample ? QStringLiteral("true") : QStringLiteral("false"));
    // Must directly follow the sample's attributes: the CPU root adds its own to the start tag
    // that is still open, and its "node" children then close it.
    cpuTree()->writeXml(writer);
    // gpuTree() raises for a null tree, so the member can be used unchecked inside the block. This
    // tree gets an element of its own to hold its root's attributes, unlike the CPU tree.
    if (gpuTree()->childCount() > 0) {
        writer.writeStartElement(QStringLiteral("gpu-profile"));
        m_gpuTree->writeXml(writer);
        writer.writeEndElement();
    }
    if (gpuMemoryTransferTree()->childCount() > 0) {
        writer.writeStartElement(QStringLiteral("gpu_mem_psv"));
        m_gpuMemoryTransferTree->writeXml(writer);
        writer.writeEndElement();
    }
    if (!m_liveThreads.empty()) {
        QStringList ids;
        // The set is ordered, so the ids 7 and 3 are written as "3,7".
        for (int tid : m_liveThreads)
            ids.append(QString::number(tid));
        writer.writeStartElement(QStringLiteral("live_threads"));
        writer.writeCDATA(ids.join(QLatin1Char(',')));
        writer.writeEndElement();
    }
    for (auto it = m_unwindErrors.cbegin(); it != m_unwindErrors.cend(); ++it) {
        // An entry with count 0 stands for no error and is not written, so it does not survive a
        // write and a read.
        if (it.value() == 0)
            continue;
        writer.writeEmptyElement(QStringLiteral("unw_err"));
        writer.writeAttribute(QStringLiteral("code"), QString::number(it.key()));
        writer.writeAttribute(QStringLiteral("count"), QString::number(it.value()));
    }
    for (const ScalarMetric &metric : m_metrics)
        metric.writeXml(writer);
    // The map is ordered by thread id, which keeps the output order independent of the order in
    // which threads were added.
    for (const auto &entry : m_threadBacktraces)
        entry.second.writeXml(writer);
    writer.writeEndElement();
}

QString Sample::toXmlString() const
{
    // No document start is written, so the text is a bare "sample" element without an XML
    // declaration.
    QString text;
    QXmlStreamWriter writer(&text);
    writeXml(writer);
    return text;
}

int numHistogramBins()
{
    const int bins = envInt(envSwitchName("SAMPLER_NUM_HISTOGRAM_BINS"), 20);
    // Guards against a switch set to 0 or less: -5 gives 20, while 8 is used as it is.
    return bins > 0 ? bins : 20;
}
