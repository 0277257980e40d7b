/*
 * Runs the generated grammar over a description text and collects what its productions record.
 * parse() clears the previous results, opens a scanner on its own copy of the text and lets the
 * parser pull tokens through yylex, which reaches the scanner through the spec object. Checks that
 * fail inside a production throw the parser's syntax_error with a location, while other exceptions
 * end in parse() itself. Event names are matched against the known names, and an unknown one is
 * answered with the closest of them by edit distance.
 */
#include "profiler/data/perfmetricsspec.h"

#include "profiler/data/perfeventtypes.h"
#include "profiler/data/perfspecscanner.h"

#include <algorithm>

using cpumetric_yy::parser;
using morvane::CpuMetricParserTypes::QuilletLineAggregation;
using morvane::CpuMetricParserTypes::QuilletLineSampleValue;

namespace cpumetric_yy {

parser::symbol_type yylex(PerfMetricsSpec &spec)
{
    // The parser reads only while parse() has the scanner open.
    if (!spec.scanner())
        throw std::logic_error("perf metrics scanner: no text is open");
    return spec.scanner()->next();
}

} // namespace cpumetric_yy

namespace {

char upper(char c)
{
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool equalIgnoringCase(const std::string &a, const std::string &b)
{
    // The sizes are compared first because std::equal reads as many characters of b as a has.
    return a.size() == b.size()
           && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lower(x) == lower(y); });
}

std::string joinedTypeNames()
{
    std::string names;
    for (const auto &entry : perfTypeByName()) {
        if (!names.empty())
            names += ", ";
        names += entry.first;
    }
    return names;
}

const size_t MaxSuggestions = 6;

} // namespace

PerfMetricsSpec::PerfMetricsSpec(bool traceScanning, bool traceParsing)
    : m_traceScanning(traceScanning), m_traceParsing(traceParsing)
{
    // defaultEventType and displayForm look names up with at(), which throws while the table is
    // empty, so it is filled before any member can run.
    fillPerfTypeByName();
}

// Defined here, where PerfSpecScanner is a complete type; the header only declares it, and
// unique_ptr needs the full type to delete it.
PerfMetricsSpec::~PerfMetricsSpec() = default;

int PerfMetricsSpec::parse(const std::string &text, const std::string &fileName)
{
    int result = -1;
    try {
        reset();
        // The text and file name are kept as members because they are needed after the call:
        // errorText quotes m_text, and locations point at m_fileName instead of copying it.
        m_text = text;
        m_fileName = fileName;
        m_scannerLocation = SpecLocation(SpecPosition(m_fileName.empty() ? nullptr : &m_fileName, 1, 1));
        openScanner();
        parser grammar(*this);
        grammar.set_debug_level(m_traceParsing ? 1 : 0);
        result = grammar.parse();
    } catch (...) {
        // Anything but a syntax error (exhausted memory, a scanner that
        // lost its input) ends the parse here, never the program.
        recordFailure(text);
        result = -1;
    }
    // Reached after success and failure alike, so no scanner outlives its parse and a later yylex
    // call throws.
    closeScanner();
    return result;
}

// Puts everything a parse can record back to its default. The event name stack matters too: a
// parse that stopped inside an attribute list may leave names on it, and checkTarget would then
// refuse a global target in the next text. The known names are left alone.
void PerfMetricsSpec::reset()
{
    m_events.clear();
    m_reports.clear();
    m_currentEventNames.clear();
    m_errorMessage.clear();
    m_errorLocation = SpecLocation();
    m_requestKind = PerfMetricsRequest::None;
    m_optional = false;
    m_inherit = true;
    m_excludeKernel = true;
    m_excludeHv = true;
    m_excludeIdle = true;
    m_pinned = true;
    m_target.clear();
}

void PerfMetricsSpec::openScanner()
{
    m_scanner = std::make_unique<PerfSpecScanner>(m_text, m_scannerLocation, m_traceScanning);
    m_scanning = true;
}

void PerfMetricsSpec::closeScanner()
{
    m_scanner.reset();
    m_scanning = false;
}

// Runs inside the catch block of parse(), so a second exception must not escape from it. The text
// is appended, which keeps a message that was recorded before the failure.
void PerfMetricsSpec::recordFailure(const std::string &text) noexcept
{
    try {
        if (!m_errorMessage.empty())
            m_errorMessage += '\n';
        m_errorMessage += "Exception when parsing " + toString(m_scannerLocation) + " :\n    " + text + '\n';
    } catch (...) {
        // Without memory for the text the result alone reports the failure.
    }
}

void PerfMetricsSpec::addEvent(const std::string &name, uint64_t type, uint64_t config, uint64_t config1,
                               uint64_t config2)
{
    PerfEvent event(name);
    event.setCode(type, config, config1, config2);
    m_events.push_back(event);
    m_requestKind = PerfMetricsRequest::Events;
}

void PerfMetricsSpec::addNamedEvent(const std::string &name, const SpecLocation &location)
{
    // An empty result means unknown. Without known names each non-empty name comes back unchanged
    // and is accepted.
    const std::string canonical = canonicalEventName(name);
    if (!canonical.empty()) {
        m_events.push_back(PerfEvent(canonical));
        m_requestKind = PerfMetricsRequest::Events;
        return;
    }
    const std::vector<std::string> similar = similarEventNames(name);
    std::string message = "unknown event '" + name + "'";
    // Three suggestions read ", did you mean a, b or c?", a single one reads ", did you mean a?".
    for (size_t i = 0; i < similar.size(); ++i) {
        if (i == 0)
            message += ", did you mean ";
        else if (i + 1 < similar.size())
            message += ", ";
        else
            message += " or ";
        message += similar[i];
    }
    if (!similar.empty())
        message += '?';
    throw parser::syntax_error(location, message);
}

void PerfMetricsSpec::addReport(const std::string &name, QuilletLineSampleValue sampleValue,
                                QuilletLineAggregation aggregation, const std::string &expression)
{
    m_reports.emplace_back(name, static_cast<int>(sampleValue), static_cast<int>(aggregation), expression);
}

uint64_t PerfMetricsSpec::defaultEventType() const
{
    return perfTypeByName().at("PERF_TYPE_RAW");
}

uint64_t PerfMetricsSpec::eventTypeByName(const std::string &name) const
{
    // The lookup is exact, case included: "hw" is found, "HW" is not.
    const auto found = perfTypeByName().find(name);
    if (found == perfTypeByName().end())
        throw parser::syntax_error(m_scannerLocation,
                                   "unsupported event type, expected one of (" + joinedTypeNames() + ")");
    return found->second;
}

void PerfMetricsSpec::popEventName()
{
    if (!m_currentEventNames.empty())
        m_currentEventNames.pop_back();
}

std::string PerfMetricsSpec::currentEventName() const
{
    return m_currentEventNames.empty() ? std::string() : m_currentEventNames.back();
}

void PerfMetricsSpec::checkTarget(const SpecLocation &keyword) const
{
    // A name on the stack means that an event's attribute list is being read.
    if (!m_currentEventNames.empty())
        throw parser::syntax_error(keyword, "'target' can only be used as a global attribute, it can not be "
                                            "associated with a specific event");
    if (!m_target.empty())
        throw parser::syntax_error(keyword, "'target' can not be specified multiple times");
}

void PerfMetricsSpec::setError(const SpecLocation &location, const std::string &message)
{
    m_errorLocation = location;
    m_errorMessage = message;
}

std::string PerfMetricsSpec::canonicalEventName(const std::string &name) const
{
    // An exact match wins over one that differs in case. With both "CYCLES" and "cycles" known,
    // "cycles" stays as it is, while "Cycles" becomes "CYCLES", the first in the set's order.
    if (m_knownNames.empty() || m_knownNames.count(name))
        return name;
    for (const std::string &known : m_knownNames) {
        if (equalIgnoringCase(known, name))
            return known;
    }
    return std::string();
}

std::vector<std::string> PerfMetricsSpec::similarEventNames(const std::string &name) const
{
    std::vector<std::pair<unsigned, std::string>> distances;
    distances.reserve(m_knownNames.size());
    for (const std::string &known : m_knownNames)
        distances.emplace_back(editDistance(name, known), known);
    // A stable sort keeps names at equal distance in the set's alphabetical order, so the
    // suggestions come out the same on each run.
    std::stable_sort(distances.begin(), distances.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });

    // The closest name always, then each next one while it is at most one
    // step further than the one taken before it.
    std::vector<std::string> similar;
    for (const auto &entry : distances) {
        // The names taken so far are the front of distances, so index size() - 1 is the one taken
        // last. Distances 1, 2, 3, 5 yield three names: 5 is not below 3 + 2.
        if (!similar.empty() && entry.first >= distances[similar.size() - 1].first + 2)
            break;
        similar.push_back(entry.second);
        if (similar.size() == MaxSuggestions)
            break;
    }
    return similar;
}

unsigned PerfMetricsSpec::editDistance(const std::string &typed, const std::string &known)
{
    if (typed == known)
        return 0;
    if (typed.empty())
        return static_cast<unsigned>(known.size());
    if (known.empty())
        return static_cast<unsigned>(typed.size());
    // Two rows of the Levenshtein table are enough. above[j] is the distance from the typed
    // characters handled so far to the first j characters of known; before any are handled, that
    // takes j insertions.
    std::vector<unsigned> above(known.size() + 1);
    std::vector<unsigned> row(known.size() + 1);
    for (size_t j = 0; j <= known.size(); ++j)
        above[j] = static_cast<unsigned>(j);
    for (size_t i = 0; i < typed.size(); ++i) {
        row[0] = static_cast<unsigned>(i + 1);
        for (size_t j = 0; j < known.size(); ++j) {
            const unsigned substitution = above[j] + (upper(typed[i]) == upper(known[j]) ? 0 : 1);
            // The cheapest of dropping typed[i], inserting known[j], or pairing the two, which is
            // free when they match. Swapped letters cost 2, as in "cycels" for "cycles".
            row[j + 1] = std::min({above[j + 1] + 1, row[j] + 1, substitution});
        }
        std::swap(above, row);
    }
    // The last swap left the finished row in above.
    return above[known.size()];
}
