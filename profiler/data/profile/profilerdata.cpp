// The profile's construction, setters and derived times.

#include "profiler/data/profile/profilerdata.h"

#include "common/productversion.h"
#include "portal/portal.h"
#include "portal/portalutils.h"
#include "portal/systeminfo.h"
#include "profiler/data/sample.h"
#include "profiler/gui/categories/footprintcategoryphylum.h"

// Everything rests on the initialisers in the class: file version -1, regions Unknown,
// architecture empty, until the reader fills them in.
ProfilerData::ProfilerData(QObject *parent) : QObject(parent)
{
}

// Copies the run's header and fixes the file version at 13. Wrapper kinds other than 0 and 2 leave
// both wrapper flags false. The profiled rank count starts as all processes, matching the still
// empty rank text; setProfiledRanks() narrows it later. Command line, footprints, metrics and
// samples are not part of the run and have to be added afterwards.
ProfilerData::ProfilerData(const GatheredRun &run, QObject *parent)
    : QObject(parent),
      m_target(run.target),
      m_targetProcs(run.targetProcs),
      m_nodes(run.nodes),
      m_timestamp(run.timestamp),
      m_finishedTimestamp(run.finishedTimestamp),
      m_samplerStartOffset(run.samplerStartOffset),
      m_samplerStoppedEarly(run.samplerStoppedEarly),
      m_orqVersion(productVersion()),
      m_orqFileVersion(13),
      m_notes(run.notes),
      m_staticSampler(run.samplerKind == 1),
      m_staticWrapper(run.wrapperKind == 2),
      m_precompiledWrapper(run.wrapperKind == 0),
      m_launchHost(run.launchHost),
      m_ompNumThreadsValues(run.ompNumThreadsValues),
      m_ompRuntimes(run.ompRuntimes),
      m_ioSummary(run.ioSummary),
      m_gpuProfilingEnabled(run.gpuProfilingEnabled),
      m_pcSampling(run.pcSampling),
      m_memcpyAnalysis(run.memcpyAnalysis),
      m_cudaUsed(run.cudaUsed),
      m_rocmUsed(run.rocmUsed),
      m_hasRegions(run.hasRegions),
      m_profiledRankCount(run.targetProcs),
      m_pythonRootScriptName(run.pythonRootScriptName),
      m_libraries(run.libraries)
{
    // Only reserves room; the list stays empty, so numSampleWindows() is 0 until samples are
    // added.
    if (run.expectedSamples > 0)
        m_samples.reserve(run.expectedSamples);
    settleSystemArch(run.metricDefinitions);
    m_metricDefinitions = run.metricDefinitions;
}

ProfilerData::~ProfilerData()
{
    qDeleteAll(m_samples);
    m_samples.clear();
}

// The far side's architecture when the portal knows it, else the one the
// metric definitions were made for, else this machine's.
void ProfilerData::settleSystemArch(const MetricDefinitions &definitions)
{
    // Stays invalid when there is no portal or it has no utilities, which sends the choice below
    // to the next source.
    Maybe<SystemInfo> info;
    if (Portal *portal = Portal::instance())
        if (PortalUtils *utils = portal->portalUtils())
            info = utils->getSystemInfo();
    // An answer of NoArchitecture counts as not knowing. Each branch sets the name and the
    // processor type together, so the two do not come from different sources.
    if (info.isValid() && info.value().targetArchitecture() != SystemInfo::NoArchitecture) {
        m_systemArch = SystemInfo::architectureName(info.value().targetArchitecture());
        m_processorType = processorTypeFromInt(info.value().processorType());
    } else if (definitions.hasSystemArch()) {
        m_systemArch = definitions.systemArch();
        m_processorType = definitions.processorType();
    } else {
        m_systemArch = systemArchitectureName();
        m_processorType = MetricDefinitions::Unknown;
    }
}

// Only the listed values are cast, so a number outside the enumeration cannot end up in
// m_processorType.
ProfilerData::ProcessorType ProfilerData::processorTypeFromInt(int type)
{
    switch (type) {
    case MetricDefinitions::Power8:
    case MetricDefinitions::Power9:
    case MetricDefinitions::KNL: return ProcessorType(type);
    default: return MetricDefinitions::Unknown;
    }
}

ProfilerData::ProcessorType ProfilerData::processorTypeFromString(const QString &text)
{
    return MetricDefinitions::processorTypeFromText(text);
}

QString ProfilerData::processorTypeName(ProcessorType type)
{
    return MetricDefinitions::processorTypeText(type);
}

QString ProfilerData::hasRegionsName(HasRegions regions)
{
    switch (regions) {
    case HasRegions::Yes: return QStringLiteral("yes");
    case HasRegions::No: return QStringLiteral("no");
    // Leaves the switch so that Unknown and a value outside the enumeration share the final
    // return.
    case HasRegions::Unknown: break;
    }
    return QStringLiteral("unknown");
}

void ProfilerData::setSystemArch(const QString &arch, ProcessorType type)
{
    m_systemArch = arch;
    m_processorType = type;
}

void ProfilerData::setCommandLine(const QString &commandLine)
{
    m_commandLine = commandLine;
}

// A set, so adding the same path again changes nothing. It is separate from the source files,
// which setSourceFiles() replaces.
void ProfilerData::addFile(const QString &path)
{
    m_files.insert(path);
}

void ProfilerData::setMetricErrors(const ProfileMetricErrors &errors)
{
    m_metricErrors = errors;
}

void ProfilerData::setMpiCallMetrics(const MpiCallMetricBundle &metrics)
{
    m_mpiCallMetrics = metrics;
}

void ProfilerData::setPrologue(const SummaryLines &prologue)
{
    m_prologue = prologue;
}

// For "0-3,7" the count is 5. Empty text falls back to m_targetProcs as it is at this moment, so
// the process count must be set before this call; a later change does not update the count.
void ProfilerData::setProfiledRanks(const QString &text)
{
    m_profiledRanks = text;
    m_profiledRankCount = text.isEmpty() ? m_targetProcs : ProcessSet(text).count();
}

void ProfilerData::setFootprints(const FootprintHashTable &footprints)
{
    // The table is stored first because the categories are built from the member, not from the
    // argument.
    m_footprints = footprints;
    // Holders of the previous categorisation keep it until they let go.
    m_footprintCategories = FootprintCategoryPhylumPtr::create(m_footprints);
}

// The offset is in whole seconds, while the runtime used for the end time is in milliseconds.
QDateTime ProfilerData::samplerStartTime() const
{
    return m_timestamp.addSecs(m_samplerStartOffset);
}

// Uses the maximum of the metric, so the end is that of the longest recorded runtime.
QDateTime ProfilerData::samplerEndTime() const
{
    const auto runtime = m_wholeRunMetrics.constFind(QStringLiteral("runtime_ms"));
    if (runtime == m_wholeRunMetrics.constEnd())
        return samplerStartTime();
    return samplerStartTime().addMSecs(qint64(runtime->max().toUInt64()));
}

// Splits the runtime evenly over the windows rather than reading times from the samples. With a
// runtime of 60000 ms and 100 samples, index 25 gives 60000 * 25 / 100 = 15000, and index 100
// gives the full runtime. The result therefore shifts while samples are still being added. The
// early return also keeps the division from meeting a count of zero.
qint64 ProfilerData::sampleTimeMs(int index) const
{
    const auto runtime = m_wholeRunMetrics.constFind(QStringLiteral("runtime_ms"));
    if (m_samples.isEmpty() || runtime == m_wholeRunMetrics.constEnd())
        return 0;
    MetricValue offset = runtime->max();
    offset *= index;
    offset /= int(m_samples.size());
    return offset.rounded().toInt64();
}
