#pragma once

// A parsed perf metrics description: which hardware events to count, on
// which target CPU and with which perf options, or which information the
// text asks for instead (help, event lists, a template, the sampler's
// default events). The CPU metric configuration owns one, fills its known
// event names from the target CPU's catalogue and parses the user's text
// with it.

#include "profiler/data/perfevent.h"
#include "profiler/data/perfspeclocation.h"
#include "profiler/data/perfspecvalues.h"

#include <deque>
#include <memory>
#include <set>
#include <string>
#include <vector>

class PerfSpecScanner;

class PerfMetricsSpec
{
public:
    explicit PerfMetricsSpec(bool traceScanning = false, bool traceParsing = false);
    ~PerfMetricsSpec();
    PerfMetricsSpec(const PerfMetricsSpec &) = delete;
    PerfMetricsSpec &operator=(const PerfMetricsSpec &) = delete;

    // 0 when the whole text was accepted, 1 after a syntax error or a failed
    // check (errorText says which), -1 when another failure interrupted the
    // parse. The text is read up to its first NUL byte. The results describe
    // this parse alone; the known event names stay.
    int parse(const std::string &text, const std::string &fileName = std::string());

    // The event names of the target CPU's catalogue. With none, any name is
    // taken as an event.
    void addKnownName(const std::string &name) { m_knownNames.insert(name); }
    void clearKnownNames() { m_knownNames.clear(); }
    const std::set<std::string> &knownNames() const { return m_knownNames; }

    // The known name that `name` stands for (the same name, or the first
    // known one that equals it ignoring ASCII case); empty when none.
    std::string canonicalEventName(const std::string &name) const;
    // Up to six known names close to `name`, closest first.
    std::vector<std::string> similarEventNames(const std::string &name) const;
    // Edit distance between `typed` and `known`, ignoring ASCII case.
    static unsigned editDistance(const std::string &typed, const std::string &known);

    PerfMetricsRequest requestKind() const { return m_requestKind; }
    const std::vector<PerfEvent> &events() const { return m_events; }
    const std::vector<ReportDefinition> &reports() const { return m_reports; }
    std::string target() const { return m_target; }
    bool hasTarget() const { return !m_target.empty(); }
    bool isOptional() const { return m_optional; }
    bool inherit() const { return m_inherit; }
    bool pinned() const { return m_pinned; }
    bool excludeKernel() const { return m_excludeKernel; }
    bool excludeHv() const { return m_excludeHv; }
    bool excludeIdle() const { return m_excludeIdle; }

    const SpecLocation &errorLocation() const { return m_errorLocation; }
    const std::string &errorMessage() const { return m_errorMessage; }
    // The error of the last parse with its source line quoted and marked
    // under it; empty when the last parse found none.
    std::string errorText() const;
    // The event as the event summary shows it: "name", or "name{config}"
    // with ",type" when the type is not the raw one.
    std::string displayForm(const PerfEvent &event) const;

    // What the grammar's productions record.
    void setRequestKind(PerfMetricsRequest kind) { m_requestKind = kind; }
    void addEvent(const std::string &name, uint64_t type, uint64_t config, uint64_t config1, uint64_t config2);
    // Adds the known event that `name` stands for; a syntax error at
    // `location`, with suggestions, when there is none.
    void addNamedEvent(const std::string &name, const SpecLocation &location);
    void addReport(const std::string &name, morvane::CpuMetricParserTypes::QuilletLineSampleValue sampleValue,
                   morvane::CpuMetricParserTypes::QuilletLineAggregation aggregation,
                   const std::string &expression);
    uint64_t defaultEventType() const;
    // The number of a named event type; a syntax error at the scanner's
    // location when perf has no type of that name.
    uint64_t eventTypeByName(const std::string &name) const;
    void pushEventName(const std::string &name) { m_currentEventNames.push_back(name); }
    void popEventName();
    // The event whose attribute list is being read; empty outside one.
    std::string currentEventName() const;
    // A target is a global attribute given at most once; a syntax error at
    // the "target" keyword otherwise.
    void checkTarget(const SpecLocation &keyword) const;
    void setTarget(const std::string &target) { m_target = target; }
    void setOptional(bool on) { m_optional = on; }
    void setInherit(bool on) { m_inherit = on; }
    void setPinned(bool on) { m_pinned = on; }
    void setExcludeKernel(bool on) { m_excludeKernel = on; }
    void setExcludeHv(bool on) { m_excludeHv = on; }
    void setExcludeIdle(bool on) { m_excludeIdle = on; }
    void setError(const SpecLocation &location, const std::string &message);

    // The scanner of the text being parsed, and where it stands.
    PerfSpecScanner *scanner() const { return m_scanner.get(); }
    SpecLocation &scannerLocation() { return m_scannerLocation; }
    const SpecLocation &scannerLocation() const { return m_scannerLocation; }

private:
    void reset();
    void openScanner();
    void closeScanner();
    // Reports a failure other than a syntax error in the error message.
    void recordFailure(const std::string &text) noexcept;

    std::string m_fileName;
    std::string m_text;
    bool m_scanning = false;
    std::unique_ptr<PerfSpecScanner> m_scanner;
    bool m_traceScanning = false;
    bool m_traceParsing = false;
    SpecLocation m_scannerLocation;
    std::vector<PerfEvent> m_events;
    std::vector<ReportDefinition> m_reports;
    PerfMetricsRequest m_requestKind = PerfMetricsRequest::None;
    SpecLocation m_errorLocation;
    std::string m_errorMessage;
    std::set<std::string> m_knownNames;
    std::deque<std::string> m_currentEventNames;
    std::string m_target;
    bool m_optional = false;
    bool m_inherit = true;
    bool m_excludeKernel = true;
    bool m_excludeHv = true;
    bool m_excludeIdle = true;
    bool m_pinned = true;
};
