/*
 * Reads, writes and merges the whole-run facts of a profiling run. Reading takes the attributes
 * first and then dispatches each child element by its name; writing follows the same layout and
 * sorts whatever has no fixed order. Merging first checks that the counts can be added and only
 * then changes the accumulator. The result depends on the order of the parts in two places: the
 * first non-zero stop reason stays, but the last non-empty Python script name wins.
 */
#include "profiler/replies/profilerplayresponse.h"

#include "protocol/replies/exception.h"
#include "protocol/replies/saxhandler.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>

namespace {

// The constructor makes one empty statistic for each of these names. The list does not limit what
// a reply can hold: a metric with another name is stored too when it is read or merged.
const char *const builtInNames[] = {
    "num_samples",
    "runtime_ms",
    "num_missing_backtraces",
    "interval_measured",
    "rchar_total",
    "wchar_total",
    "lustre_rchar_total",
    "lustre_wchar_total",
    "num_phdr_cache_rebuilds",
    "num_phdr_cache_check_for_changes",
    "num_downsamples",
    "num_samples_skipped_while_suspended",
    "num_samples_taken_while_resuming",
    "num_samples_taken_in_total",
    "num_cores_per_node",
    "num_physical_cores_per_node",
    "peak_num_non_main_threads_per_process",
    "num_mpi_helper_threads_per_process",
    "num_omp_threads_per_process",
    "num_omp_threads_with_regions_per_process",
    "num_monitor_threads_per_process",
    "num_torsamp_event_lines",
    "num_torsamp_tables",
    "cuda_runtime_version",
    "rocm_runtime_version",
    "gpu_num_kernels_launched_per_process",
    "gpu_kernel_duration_ms_min",
    "gpu_kernel_duration_ms_max",
    "gpu_kernel_duration_ms_mean",
    "cuda_kernel_sampling_period_cycles_min",
    "cuda_kernel_sampling_period_cycles_max",
};

const QString attrStopReason = QStringLiteral("stop_reason");
const QString attrNumUnknownInstructions = QStringLiteral("num_unknown_instructions");
const QString attrNumOmpNumThreadsStrings = QStringLiteral("num_omp_num_threads_strings");
const QString attrOmpRuntime = QStringLiteral("omp_runtime");
const QString attrPythonRootScriptName = QStringLiteral("python_root_scriptname");
const QString attrArchitecture = QStringLiteral("architecture");
const QString attrProcessorType = QStringLiteral("processor_type");

const QString elementMetric = QStringLiteral("metric");
const QString elementUnknownInstruction = QStringLiteral("unknown_instruction");
const QString elementOmpNumThreads = QStringLiteral("omp_num_threads");
const QString elementLibrary = QStringLiteral("library");
const QString elementFootprints = QStringLiteral("footprints_hash_table");

// The runtimes' texts joined with ",", in the order of their numbers, so
// that equal sets write equal texts.
QString sortedRuntimesText(const QSet<OmpRuntime> &runtimes)
{
    QList<OmpRuntime> sorted = runtimes.values();
    std::sort(sorted.begin(), sorted.end());
    QStringList names;
    for (OmpRuntime runtime : sorted)
        names.append(ompRuntimeToString(runtime));
    return names.join(QLatin1Char(','));
}

// Two equal sets may list their values in different orders, so a set is copied into a list and
// sorted before it is written.
template <typename T>
QList<T> sortedValues(const QSet<T> &set)
{
    QList<T> sorted = set.values();
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

// Only the exact text "yes" counts as true. A missing attribute, "no" or "YES" all give false.
bool readYes(const QXmlStreamAttributes &attributes, const char *name)
{
    return attributes.value(QLatin1String(name)) == QLatin1String("yes");
}

} // namespace

// The yes/no attributes, in the order written: five before the two counts,
// two after them.
const ProfilerPlayResponse::Flag ProfilerPlayResponse::flagsBeforeCounts[] = {
    {"interrupted", &ProfilerPlayResponse::m_interrupted},
    {"mpi_thread_multiple", &ProfilerPlayResponse::m_mpiThreadMultiple},
    {"gpu_profiling_enabled", &ProfilerPlayResponse::m_gpuProfilingEnabled},
    {"cuda_used", &ProfilerPlayResponse::m_cudaUsed},
    {"rocm_used", &ProfilerPlayResponse::m_rocmUsed},
};
// The class declares both tables with a fixed size, so a further row also needs the size in the
// header raised. Reading and writing follow the tables, but mergeTyped names the flags one by one.
const ProfilerPlayResponse::Flag ProfilerPlayResponse::flagsAfterCounts[] = {
    {"ignore_profile", &ProfilerPlayResponse::m_ignoreProfile},
    {"has_omp_regions", &ProfilerPlayResponse::m_hasOmpRegions},
};

ProfilerPlayResponse::ProfilerPlayResponse()
    : ResponseAdaptor(QStringLiteral("orq"), QStringLiteral("orq_play_response"))
{
    setMergeAllRequired(true);
    // The metrics are kept in a map, so they are later written in the order of their names and not
    // in the order of this list.
    for (const char *name : builtInNames) {
        ScalarMetric empty;
        empty.init(-1, QLatin1String(name));
        m_metrics.insert(QLatin1String(name), empty);
    }
}

ProfilerPlayResponse::~ProfilerPlayResponse() = default;

QStringList ProfilerPlayResponse::builtInMetricNames()
{
    QStringList names;
    for (const char *name : builtInNames)
        names.append(QLatin1String(name));
    return names;
}

QString ProfilerPlayResponse::multipleLocations()
{
    return QStringLiteral("[multiple locations]");
}

void ProfilerPlayResponse::readPlayAttributes(const QXmlStreamReader &reader)
{
    const QXmlStreamAttributes attributes = reader.attributes();
    // A missing or unreadable stop reason becomes 0, which mergeTyped takes as no reason given
    // yet.
    m_stopReason = attributes.value(attrStopReason).toInt();
    // Each flag is assigned whether or not its attribute is there, so reading into a used reply
    // resets the flags that the new text leaves out.
    for (const Flag &flag : flagsBeforeCounts)
        this->*flag.member = readYes(attributes, flag.name);
    for (const Flag &flag : flagsAfterCounts)
        this->*flag.member = readYes(attributes, flag.name);
    // The two counts are only written for the reader's eyes; the children
    // say how many there are.
    m_ompRuntimes.clear();
    // The runtimes were cleared above, so without the attribute the set stays empty. The texts and
    // the processor type below differ: they keep their former value when their attribute is
    // missing.
    if (attributes.hasAttribute(attrOmpRuntime))
        m_ompRuntimes = ompRuntimesFromString(attributes.value(attrOmpRuntime).toString());
    if (attributes.hasAttribute(attrPythonRootScriptName))
        m_pythonRootScriptName = attributes.value(attrPythonRootScriptName).toString();
    if (attributes.hasAttribute(attrArchitecture))
        m_architecture = attributes.value(attrArchitecture).toString();
    if (attributes.hasAttribute(attrProcessorType))
        m_processorType = MetricDefinitions::processorTypeFromText(attributes.value(attrProcessorType).toString());
}

bool ProfilerPlayResponse::readXml(QXmlStreamReader &reader, QString *errorText)
{
    readPlayAttributes(reader);
    // Metrics and instruction counts keep what is not read again (the empty
    // built-in statistics of a new reply); the sets start over.
    m_ompNumThreadsStrings.clear();
    m_libraries.clear();
    while (xmlNextChildElement(reader)) {
        if (!readChild(reader, errorText))
            return false;
    }
    // The loop ends both after the last child and when the reader fails, so only the reader's
    // error state tells a complete reply from a broken one.
    if (reader.hasError()) {
        // A text that is already set comes from deeper down and says more, so it is not
        // overwritten.
        if (errorText && errorText->isNull())
            *errorText = reader.errorString();
        return false;
    }
    return true;
}

bool ProfilerPlayResponse::readChild(QXmlStreamReader &reader, QString *errorText)
{
    // The name refers to the reader's own memory and may no longer hold once the reader moves on.
    // Each branch therefore compares it before reading further, and returns without using it
    // again.
    const QStringRef name = reader.name();
    const QXmlStreamAttributes attributes = reader.attributes();
    if (name == elementMetric) {
        ScalarMetric metric;
        if (!metric.readXml(reader, errorText)) {
            if (errorText && errorText->isNull())
                *errorText = tr("failed to read child metric element");
            return false;
        }
        // Replaces the empty built-in statistic of that name, or an earlier element with the same
        // name. Nothing is merged while reading.
        m_metrics.insert(metric.name(), metric);
        return true;
    }
    if (name == elementUnknownInstruction) {
        // A repeated name replaces the earlier count: two elements for one instruction with counts
        // 2 and 3 leave 3, not 5. A count that is not a valid unsigned number becomes 0.
        m_unknownInstructions.insert(attributes.value(QLatin1String("name")).toString(),
                                     attributes.value(QLatin1String("count")).toUInt());
        return xmlReadEndElement(reader, elementUnknownInstruction, errorText);
    }
    if (name == elementOmpNumThreads) {
        m_ompNumThreadsStrings.insert(attributes.value(QLatin1String("value")).toString());
        return xmlReadEndElement(reader, elementOmpNumThreads, errorText);
    }
    if (name == elementLibrary) {
        m_libraries.insert(attributes.value(QLatin1String("basename")).toString(),
                           attributes.value(QLatin1String("path")).toString());
        return xmlReadEndElement(reader, elementLibrary, errorText);
    }
    if (name == elementFootprints)
        return readFootprintHashTable(m_footprints, reader, errorText);
    // An element with an unfamiliar name is passed over with all its content, so it does not make
    // the reply unreadable.
    return xmlSkipToEndElement(reader);
}

void ProfilerPlayResponse::writeAttributes(QXmlStreamWriter &writer) const
{
    writer.writeAttribute(attrStopReason, QString::number(m_stopReason));
    for (const Flag &flag : flagsBeforeCounts)
        writer.writeAttribute(QLatin1String(flag.name), yesNo(this->*flag.member));
    writer.writeAttribute(attrNumUnknownInstructions, QString::number(m_unknownInstructions.size()));
    writer.writeAttribute(attrNumOmpNumThreadsStrings, QString::number(m_ompNumThreadsStrings.size()));
    for (const Flag &flag : flagsAfterCounts)
        writer.writeAttribute(QLatin1String(flag.name), yesNo(this->*flag.member));
    writer.writeAttribute(attrOmpRuntime, sortedRuntimesText(m_ompRuntimes));
    if (!m_pythonRootScriptName.isEmpty())
        writer.writeAttribute(attrPythonRootScriptName, m_pythonRootScriptName);
    // The processor type is only written together with an architecture. A reply without one
    // therefore reads back, into a new reply, with the type Unknown.
    if (!m_architecture.isEmpty()) {
        writer.writeAttribute(attrArchitecture, m_architecture);
        writer.writeAttribute(attrProcessorType, MetricDefinitions::processorTypeText(m_processorType));
    }
}

void ProfilerPlayResponse::writeBody(QXmlStreamWriter &writer) const
{
    // Attributes must come before the first child, because the writer can only add them while the
    // start tag is still open.
    writeAttributes(writer);
    for (const ScalarMetric &metric : m_metrics)
        metric.writeXml(writer);
    for (auto it = m_unknownInstructions.cbegin(); it != m_unknownInstructions.cend(); ++it) {
        writer.writeStartElement(elementUnknownInstruction);
        writer.writeAttribute(QStringLiteral("name"), it.key());
        writer.writeAttribute(QStringLiteral("count"), QString::number(it.value()));
        writer.writeEndElement();
    }
    // Sets and hashes written in a fixed order, so that equal replies write
    // equal texts.
    for (const QString &value : sortedValues(m_ompNumThreadsStrings)) {
        writer.writeStartElement(elementOmpNumThreads);
        writer.writeAttribute(QStringLiteral("value"), value);
        writer.writeEndElement();
    }
    // The keys of a hash come in no fixed order, so the names are sorted and each path is looked
    // up again.
    QStringList baseNames = m_libraries.keys();
    std::sort(baseNames.begin(), baseNames.end());
    for (const QString &baseName : baseNames) {
        writer.writeStartElement(elementLibrary);
        writer.writeAttribute(QStringLiteral("basename"), baseName);
        writer.writeAttribute(QStringLiteral("path"), m_libraries.value(baseName));
        writer.writeEndElement();
    }
    writeFootprintHashTable(m_footprints, writer);
}

// A reply whose counts cannot be added is refused before anything changes.
void ProfilerPlayResponse::throwIfCountsDoNotAddUp(const ProfilerPlayResponse &other) const
{
    for (auto it = other.m_unknownInstructions.cbegin(); it != other.m_unknownInstructions.cend(); ++it) {
        // An instruction that is not counted here yet gives 0, without an entry being made for it.
        const quint32 mine = m_unknownInstructions.value(it.key());
        if (!countsAddUp(mine, it.value()))
            throw new Exception(21025, countSumProblem(QStringLiteral("counts of unknown instruction %1").arg(it.key()),
                                                       mine, it.value()));
    }
    // The statistics are checked here as well, although they are merged later, so that a problem
    // in them is found before the instruction counts have grown.
    const QString problem = metricCountsProblem(m_metrics, other.m_metrics);
    if (!problem.isEmpty())
        throw new Exception(21025, problem);
}

bool ProfilerPlayResponse::mergeTyped(const Command *command, ProfilerPlayResponse *other)
{
    Q_UNUSED(command);
    // This test comes before the count check, so a part to be ignored cannot raise the exception
    // either. It is still reported as merged.
    if (other->m_ignoreProfile)
        return true;
    throwIfCountsDoNotAddUp(*other);
    // A name that is new here starts from 0. The sums are 32 bits wide, so without the check above
    // 4294967295 + 1 would wrap round to 0.
    for (auto it = other->m_unknownInstructions.cbegin(); it != other->m_unknownInstructions.cend(); ++it)
        m_unknownInstructions[it.key()] += it.value();
    // Parts with the reasons 0, 4 and 7, merged in this order, leave 4.
    if (m_stopReason == 0)
        m_stopReason = other->m_stopReason;
    // A flag once set stays set. A new flag needs its own line here besides its table row. The
    // ignore flag is left out on purpose of the early return: a part that carries it never gets
    // this far.
    m_interrupted = m_interrupted || other->m_interrupted;
    m_mpiThreadMultiple = m_mpiThreadMultiple || other->m_mpiThreadMultiple;
    m_gpuProfilingEnabled = m_gpuProfilingEnabled || other->m_gpuProfilingEnabled;
    m_cudaUsed = m_cudaUsed || other->m_cudaUsed;
    m_rocmUsed = m_rocmUsed || other->m_rocmUsed;
    m_hasOmpRegions = m_hasOmpRegions || other->m_hasOmpRegions;
    // A metric that only the other part knows is copied as it is. One known to both is merged in
    // place, so its entry in the map stays.
    for (auto it = other->m_metrics.cbegin(); it != other->m_metrics.cend(); ++it) {
        auto mine = m_metrics.find(it.key());
        if (mine == m_metrics.end())
            m_metrics.insert(it.key(), it.value());
        else
            mine->merge(it.value());
    }
    m_ompNumThreadsStrings.unite(other->m_ompNumThreadsStrings);
    m_ompRuntimes.unite(other->m_ompRuntimes);
    mergeFootprintHashTables(m_footprints, other->m_footprints);
    // Unlike the stop reason, a later name replaces an earlier one, but a part without a name does
    // not erase it.
    if (!other->m_pythonRootScriptName.isEmpty())
        m_pythonRootScriptName = other->m_pythonRootScriptName;
    // The placeholder differs from every real path, so it stays once it is set. A library found at
    // /a, /a and /b keeps /a after the second part and becomes the placeholder with the third; a
    // fourth part with /a sets the placeholder again.
    for (auto it = other->m_libraries.cbegin(); it != other->m_libraries.cend(); ++it) {
        auto mine = m_libraries.find(it.key());
        if (mine == m_libraries.end())
            m_libraries.insert(it.key(), it.value());
        else if (*mine != it.value())
            *mine = multipleLocations();
    }
    return true;
}
