/*
 * Matches the events named in a CPU metrics specification with the event catalogue of a target
 * CPU, and turns the chosen events into metric definitions. setTargetHost() loads and indexes a
 * catalogue and then parses the stored specification text again; setSpecification() stores new
 * text and goes through setTargetHost() when the text names a target, so the two can be called in
 * either order. Both lead to parseSpecification(), which rebuilds the list of selected events and
 * fills in their codes. The text forms and addMetricsTo() work from that list and from the parsed
 * specification.
 */
#include "profiler/data/cpumetricconfig.h"

#include "common/productpaths.h"
#include "profiler/data/metricdefinitions.h"
#include "profiler/data/perfmetricsspec.h"

#include <QSet>

#include <algorithm>

namespace {

const QString SourceId = QStringLiteral("perf_event_src");

QString text(const std::string &bytes)
{
    return QString::fromStdString(bytes);
}

// The fields that the rate and the total metric of an event share.
void setCommonFields(Metric &metric)
{
    metric.setSignificantFigures(3);
    metric.setDecimalPlaces(2);
    metric.setDisplayFactor(1.0);
    metric.setAutoDisplayFactor(true);
    metric.setType(QStringLiteral("cpu_events"));
    metric.setColour(QStringLiteral("SpecialLine6"));
    metric.setNormalizePercentagesToCoresPerProcess(false);
    metric.setClampPercentages(false);
    metric.setEnabled(true);
    metric.setSourceId(SourceId);
    metric.setDataType(QStringLiteral("double"));
    metric.setBackfill(false);
    metric.setOnePerNode(false);
    metric.setConfigEnv(QString());
    metric.setConfigFile(QString());
    metric.setCustomData(QString());
}

} // namespace

CpuMetricConfig::CpuMetricConfig() : CpuMetricConfig(pmuEventsDirectory(ProductPaths::instance()->metricsDirectory()))
{
}

CpuMetricConfig::CpuMetricConfig(const QDir &catalogueDirectory)
    : m_specification(std::make_unique<PerfMetricsSpec>()), m_catalogueDirectory(catalogueDirectory)
{
}

CpuMetricConfig::~CpuMetricConfig() = default;

bool CpuMetricConfig::setTargetHost(const QString &cpuId, const PmuTargetCpu &target)
{
    // An empty id drops the known names and both indices and stops there, without a new parse, so
    // the events selected earlier stay.
    m_targetCpuId = cpuId;
    m_specification->clearKnownNames();
    m_categoryIndex.clear();
    m_eventIndex.clear();
    if (cpuId.isEmpty())
        return false;

    PmuArchitecture architecture = PmuArchitectureUnknown;
    PmuEventList events;
    if (!target.perfEvents.isEmpty()) {
        // The target's own events go first. indexEvents() inserts in order and a later entry
        // replaces an earlier one of the same name, so the file catalogue wins where both have an
        // event.
        events = target.perfEvents;
        events << loadEventCatalogue(m_catalogueDirectory, cpuId, true, architecture);
    } else {
        events = loadEventCatalogue(m_catalogueDirectory, cpuId, false, architecture);
    }
    // The order matters from here on: the architecture is known only once a catalogue is loaded,
    // and parseSpecification() needs the extractor, the recognised flag and the index in place to
    // resolve codes.
    m_codeExtractor = makePmuEventCodeExtractor(architecture);
    m_recognised = architecture != PmuArchitectureUnknown;
    indexEvents(events);
    return parseSpecification();
}

void CpuMetricConfig::indexEvents(const PmuEventList &events)
{
    static const QString Category = QStringLiteral("Category");
    static const QString FileCategory = QStringLiteral("Morvane/Category");
    for (const QVariantMap &event : events) {
        const QString name = eventName(event);
        if (name.isEmpty() || isPebsOnlyEvent(event))
            continue;
        m_specification->addKnownName(name.toStdString());
        // Keyed in lower case, matching the lookups in resolveEventCode() and catalogueEntry(), so
        // "INST_RETIRED.ANY" and "inst_retired.any" find one entry. The category lists and the
        // known names keep the original spelling.
        m_eventIndex.insert(name.toLower(), event);
        const QString category = event.contains(Category) ? event.value(Category).toString()
                                                          : event.value(FileCategory).toString();
        m_categoryIndex[category].append(name);
    }
    for (QStringList &names : m_categoryIndex)
        std::sort(names.begin(), names.end());
}

bool CpuMetricConfig::setSpecification(const QString &text, const QString &fileName)
{
    m_specificationText = text;
    m_specificationFileName = fileName;
    // The first parse is needed to learn whether the text names a target. If it does, its result
    // is dropped and setTargetHost() parses again with the new catalogue.
    const bool parsed = parseSpecification();
    if (m_specification->hasTarget())
        return setTargetHost(QString::fromStdString(m_specification->target()), PmuTargetCpu());
    return parsed;
}

bool CpuMetricConfig::parseSpecification()
{
    m_errorText.clear();
    m_selectedEvents.clear();
    const int result = m_specification->parse(m_specificationText.toStdString());
    m_selectedEvents = m_specification->events();
    // Works on the copy in m_selectedEvents. Must precede the check below, which asks
    // hasUnspecifiedEvent() whether a code is still lacking.
    if (!m_targetCpuId.isEmpty())
        for (PerfEvent &event : m_selectedEvents)
            if (!event.specified)
                resolveEventCode(event);
    m_errorText = text(m_specification->errorText());
    // On an unrecognised CPU, events given with their codes still pass; one event left without a
    // code adds the text, and the error text then makes the parse fail even if the parser returned
    // 0.
    if (!m_recognised && (hasUnspecifiedEvent() || !m_errorText.isEmpty()))
        m_errorText.prepend(notRecognisedText());
    return result == 0 && m_errorText.isEmpty();
}

void CpuMetricConfig::resolveEventCode(PerfEvent &event) const
{
    if (event.specified || !m_codeExtractor)
        return;
    const auto entry = m_eventIndex.constFind(text(event.name).toLower());
    if (entry == m_eventIndex.cend())
        return;
    event.setCode(uint64_t(eventPerfType(*entry)), m_codeExtractor->eventCode(*entry), eventMsrValue(*entry), 0);
}

bool CpuMetricConfig::isDefaultRequest() const
{
    return m_specification->requestKind() == PerfMetricsRequest::Default;
}

bool CpuMetricConfig::isNoRequest() const
{
    return m_specification->requestKind() == PerfMetricsRequest::None;
}

bool CpuMetricConfig::isInformationRequest() const
{
    switch (m_specification->requestKind()) {
    case PerfMetricsRequest::Help:
    case PerfMetricsRequest::List:
    case PerfMetricsRequest::Avail:
    case PerfMetricsRequest::Template:
        return true;
    default:
        return false;
    }
}

bool CpuMetricConfig::needsTargetHost() const
{
    const PerfMetricsRequest kind = m_specification->requestKind();
    // List, Avail and Template count as information requests yet still need a host, unlike Help.
    return kind != PerfMetricsRequest::Help && kind != PerfMetricsRequest::None;
}

bool CpuMetricConfig::allEventsSpecified() const
{
    // A default request counts as specified whatever the list holds, and so does an empty list.
    return isDefaultRequest() || !hasUnspecifiedEvent();
}

bool CpuMetricConfig::hasUnspecifiedEvent() const
{
    return std::any_of(m_selectedEvents.begin(), m_selectedEvents.end(),
                       [](const PerfEvent &event) { return !event.specified; });
}

QStringList CpuMetricConfig::flagNames() const
{
    // "optional" is listed when it is on, the other five when they are off, so an empty list
    // stands for not optional with those five on.
    QStringList names;
    if (m_specification->isOptional())
        names << QStringLiteral("optional");
    if (!m_specification->inherit())
        names << QStringLiteral("noinherit");
    if (!m_specification->pinned())
        names << QStringLiteral("nopinned");
    if (!m_specification->excludeKernel())
        names << QStringLiteral("noexclude=kernel");
    if (!m_specification->excludeHv())
        names << QStringLiteral("noexclude=hv");
    if (!m_specification->excludeIdle())
        names << QStringLiteral("noexclude=idle");
    return names;
}

int CpuMetricConfig::indexOfEvent(const PerfEvent &event) const
{
    const auto found = std::find(m_selectedEvents.begin(), m_selectedEvents.end(), event);
    return found == m_selectedEvents.end() ? -1 : int(found - m_selectedEvents.begin());
}

void CpuMetricConfig::removeEventAt(int index)
{
    // Takes the -1 of indexOfEvent() without effect. The removal lasts until the next parse, which
    // fills the list from the specification again.
    if (index >= 0 && size_t(index) < m_selectedEvents.size())
        m_selectedEvents.erase(m_selectedEvents.begin() + index);
}

PerfEvent CpuMetricConfig::makeEvent(const QString &name) const
{
    PerfEvent event(name.toStdString());
    resolveEventCode(event);
    return event;
}

QVariantMap CpuMetricConfig::catalogueEntry(const QString &name) const
{
    return m_eventIndex.value(name.toLower());
}

QVariantMap CpuMetricConfig::catalogueEntry(const std::string &name) const
{
    return catalogueEntry(text(name));
}

QString CpuMetricConfig::eventSummary(bool withFlags) const
{
    if (isDefaultRequest())
        return QStringLiteral("default");
    QStringList parts;
    const QStringList flags = flagNames();
    // With the flags optional and noinherit and the one event "cycles", the summary reads
    // "[optional,noinherit]; cycles". An event without a canonical name is shown in its display
    // form.
    if (withFlags && !flags.isEmpty())
        parts << QStringLiteral("[%1]").arg(flags.join(QLatin1Char(',')));
    for (const PerfEvent &event : m_selectedEvents) {
        const std::string canonical = m_specification->canonicalEventName(event.name);
        parts << text(canonical.empty() ? m_specification->displayForm(event) : canonical);
    }
    return parts.join(QLatin1String("; "));
}

QString CpuMetricConfig::specificationString() const
{
    QStringList parts;
    if (!m_targetCpuId.isEmpty())
        parts << QStringLiteral("[target='%1']").arg(m_targetCpuId);
    // A default request is written as "[optional]" alone, leaving out events and reports.
    if (isDefaultRequest()) {
        parts << QStringLiteral("[optional]");
    } else {
        const QStringList flags = flagNames();
        if (!flags.isEmpty())
            parts << QStringLiteral("[%1]; ").arg(flags.join(QLatin1Char(',')));
        for (const PerfEvent &event : m_selectedEvents)
            parts << text(event.toString());
        for (const ReportDefinition &report : m_specification->reports())
            parts << QStringLiteral("[%1]").arg(text(report.toString()));
    }
    return parts.join(QLatin1String("; "));
}

QString CpuMetricConfig::metricId(const QString &eventName, int kind)
{
    // Both values go in with one arg() call, so a "%2" inside an event name is left alone. For
    // "cache-misses:u" and kind 0 the id ends in "perf_event.cache_misses.u.rate"; kinds other
    // than 0 give "total".
    QString id = QStringLiteral("com.tavik.corveth.metrics.perf_event.%1.%2")
                     .arg(eventName, kind == 0 ? QStringLiteral("rate") : QStringLiteral("total"));
    return id.replace(QLatin1Char(':'), QLatin1Char('.')).replace(QLatin1Char('-'), QLatin1Char('_'));
}

void CpuMetricConfig::addMetricsTo(MetricDefinitions &definitions) const
{
    MetricSource source(SourceId, QStringLiteral("lib-perf_event.so"));
    source.setPreload(QStringList());
    source.setStart(QStringLiteral("morvane_perf_event_start_profiling"));
    source.setStop(QStringLiteral("morvane_perf_event_stop_profiling"));
    source.setData(MetricDataValue(specificationString()));
    definitions.addSource(source);

    MetricGroup group(QStringLiteral("ConfiguredCpuMetrics"), tr("Linux perf CPU events"),
                      tr("CPU metrics obtained via perf_event_open"));
    QSet<QString> handled;
    for (const PerfEvent &event : m_selectedEvents) {
        const QString name = text(event.name);
        // Ids are built from the name alone, so a second event of the same name would define the
        // same two ids again.
        if (handled.contains(name))
            continue;
        handled.insert(name);
        const QString rateId = metricId(name, 0);
        const QString totalId = metricId(name, 1);
        // The group lists just the rate; the total is tied to it through setRelIntegral() below.
        group.addMetricId(rateId);

        Metric rate(rateId, 0);
        rate.setFunctionName(QStringLiteral("morvane_perf_event_getEventsSinceLastSample"));
        rate.setInitFunctionName(QStringLiteral("morvane_perf_event_init_getEventsSinceLastSample"));
        rate.setData(MetricDataValue(name));
        rate.setDivideBySampleTime(true);
        rate.setUnits(QStringLiteral("/s"));
        rate.setRelIntegral(totalId);
        rate.setAccumulate(false);
        rate.setDisplayName(name);
        rate.setDisplayUnits(tr("events /s"));
        rate.setDescription(eventDescription(catalogueEntry(name)));
        setCommonFields(rate);

        Metric total(totalId, 0);
        total.setFunctionName(QStringLiteral("morvane_perf_event_getTotalEvents"));
        total.setInitFunctionName(QStringLiteral("morvane_perf_event_init_getTotalEvents"));
        total.setData(MetricDataValue(name));
        total.setDivideBySampleTime(false);
        total.setUnits(QStringLiteral("events"));
        total.setRelIntegral(QString());
        total.setAccumulate(true);
        total.setDisplayName(tr("Total %1 events").arg(name));
        total.setDisplayUnits(QString());
        total.setDescription(tr("Total number of %1 events since sampling started").arg(name));
        setCommonFields(total);

        definitions.addMetric(rate);
        definitions.addMetric(total);
    }
    // An empty selection still adds the source and an empty group.
    definitions.addMetricGroup(group);
}

QString CpuMetricConfig::notRecognisedText() const
{
    // Ends in a line feed because parseSpecification() puts it in front of other error text.
    return tr("The CPU id '%1' of the target host is not recognised. Only the generalized metrics known to Linux "
              "Perf are supported on this hardware.\n")
        .arg(m_targetCpuId);
}
