#pragma once

// One selection of hardware perf events for one target host CPU: the
// CPU's event catalogue, the parsed perf metrics description, the codes
// of events named only by their catalogue name, and what is wrong with the
// selection. It turns the selection into metric definitions (a source, a
// group, and a rate and a running-total metric per event) and into the
// canonical description string that the sampler receives. It also writes
// the help, list and template texts that an information request prints
// (cpumetrictexts.cpp).

#include "profiler/data/perfevent.h"
#include "profiler/data/pmueventcatalogue.h"
#include "profiler/data/pmueventcodeextractor.h"
#include "profiler/data/pmuproberesult.h"

#include <QCoreApplication>
#include <QDir>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <memory>
#include <string>
#include <vector>

class MetricDefinitions;
class PerfMetricsSpec;

class CpuMetricConfig
{
    Q_DECLARE_TR_FUNCTIONS(CpuMetricConfig)

public:
    // The catalogue under the profiler's metrics directory.
    CpuMetricConfig();
    explicit CpuMetricConfig(const QDir &catalogueDirectory);
    ~CpuMetricConfig();
    CpuMetricConfig(const CpuMetricConfig &) = delete;
    CpuMetricConfig &operator=(const CpuMetricConfig &) = delete;

    // ---- Target and description; each true on success.

    // Loads the CPU's catalogue with the probed events of `target` (an
    // empty record when none is known) and parses the text again. False,
    // with the per-host indexes cleared, for an empty CPU id.
    bool setTargetHost(const QString &cpuId, const PmuTargetCpu &target);
    // Stores and parses the text; a target named in it then replaces the
    // current one (and the result is that of loading it).
    bool setSpecification(const QString &text, const QString &fileName);
    bool parseSpecification();

    QString specificationText() const { return m_specificationText; }
    QString specificationFileName() const { return m_specificationFileName; }
    bool hasSpecificationFile() const { return !m_specificationFileName.isEmpty(); }
    QString targetCpuId() const { return m_targetCpuId; }
    QString errorText() const { return m_errorText; }
    bool isRecognised() const { return m_recognised; }

    // ---- The request.

    bool isDefaultRequest() const;
    bool isNoRequest() const;
    bool isInformationRequest() const;
    bool needsTargetHost() const;
    // A default request, or every selected event has its codes.
    bool allEventsSpecified() const;
    bool hasUnspecifiedEvent() const;
    // The flags that differ from their defaults: "optional", "noinherit",
    // "nopinned", "noexclude=kernel", "noexclude=hv", "noexclude=idle".
    QStringList flagNames() const;

    // ---- Selection and catalogue.

    std::vector<PerfEvent> selectedEvents() const { return m_selectedEvents; }
    int indexOfEvent(const PerfEvent &event) const;
    // Appends the event to the selection as it is (no duplicate check); the
    // stored text is not changed, so eventSummary() is the selection's text.
    void addEvent(const PerfEvent &event) { m_selectedEvents.push_back(event); }
    // An index outside the selection changes nothing.
    void removeEventAt(int index);
    // An unspecified event of that name, with the catalogue's codes when
    // the catalogue knows it.
    PerfEvent makeEvent(const QString &name) const;
    QMap<QString, QStringList> categories() const { return m_categoryIndex; }
    QStringList eventsInCategory(const QString &category) const { return m_categoryIndex.value(category); }
    // The catalogue's attributes of the event (case ignored); empty when
    // it is not known.
    QVariantMap catalogueEntry(const QString &name) const;
    QVariantMap catalogueEntry(const std::string &name) const;
    QDir catalogueDirectory() const { return m_catalogueDirectory; }

    // ---- Output.

    // "default", or the flags (when asked for) and the events as the user
    // writes them; parses again to the same selection.
    QString eventSummary(bool withFlags) const;
    // What the sampler receives: target, flags, coded events and reports.
    QString specificationString() const;
    // Adds the perf source, the group of the rate metrics and a rate and a
    // total metric per distinct event.
    void addMetricsTo(MetricDefinitions &definitions) const;
    // The metric id of an event's rate (kind 0) or total (kind 1).
    static QString metricId(const QString &eventName, int kind);
    QString notRecognisedText() const;

    // ---- Texts of an information request (cpumetrictexts.cpp).

    // The text that the request asks for; empty for other requests.
    QString informationText(const QString &productName, const QString &commandName) const;
    QString usageText(const QString &commandName) const;
    QString eventListText(bool avail) const;
    QString templateText(const QString &productName, const QString &commandName) const;
    // The names in columns of a width that fits the longest, filled column
    // by column, within `totalWidth` (one column when it is not wider).
    static QString columnsText(const QStringList &names, int totalWidth);

private:
    void resolveEventCode(PerfEvent &event) const;
    void indexEvents(const PmuEventList &events);

    QString m_specificationText;
    QString m_specificationFileName;
    QString m_targetCpuId;
    QString m_errorText;
    std::vector<PerfEvent> m_selectedEvents;
    QMap<QString, QVariantMap> m_eventIndex;      // by lower-cased name
    QMap<QString, QStringList> m_categoryIndex;   // sorted names by category
    std::unique_ptr<PmuEventCodeExtractor> m_codeExtractor;
    bool m_recognised = false;
    std::unique_ptr<PerfMetricsSpec> m_specification;
    QDir m_catalogueDirectory;
};
