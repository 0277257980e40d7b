// The text forms of a parsed description: the error text with its source
// line quoted and marked, and the display form of an event.

#include "profiler/data/perfeventtypes.h"
#include "profiler/data/perfmetricsspec.h"

#include <algorithm>
#include <sstream>

namespace {

// Line `number` (from 1) of `text`, split at line feeds; empty when the
// text has fewer lines.
std::string lineOf(const std::string &text, uint32_t number)
{
    size_t begin = 0;
    for (uint32_t line = 1; line < number; ++line) {
        const size_t feed = text.find('\n', begin);
        if (feed == std::string::npos)
            return std::string();
        begin = feed + 1;
    }
    const size_t end = text.find('\n', begin);
    return text.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

} // namespace

std::string PerfMetricsSpec::errorText() const
{
    if (m_errorMessage.empty())
        return std::string();
    std::ostringstream out;
    out << m_errorLocation << ": " << m_errorMessage << '\n';
    const SpecPosition &begin = m_errorLocation.begin;
    if (begin.line < 1)
        return out.str();
    const std::string line = lineOf(m_text, begin.line);
    if (!line.empty())
        out << "      | " << line << '\n';
    if (begin.column <= line.size()) {
        // The caret under the first byte, tildes under the rest of the
        // range on this line.
        const size_t end = m_errorLocation.end.line == begin.line
                               ? std::min<size_t>(line.size() + 1, m_errorLocation.end.column)
                               : size_t(begin.column) + 1;
        const size_t tildes = end > size_t(begin.column) + 1 ? end - begin.column - 1 : 0;
        out << std::string(8 + begin.column - 1, ' ') << '^' << std::string(tildes, '~') << '\n';
    }
    return out.str();
}

std::string PerfMetricsSpec::displayForm(const PerfEvent &event) const
{
    if (!event.specified)
        return event.name;
    std::string text = event.name + "{" + std::to_string(event.config);
    if (event.type != defaultEventType()) {
        const std::map<std::string, uint64_t> &types = perfTypeByName();
        text += ',';
        if (event.type == types.at("hw"))
            text += "hw";
        else if (event.type == types.at("sw"))
            text += "sw";
        else if (event.type == types.at("cache"))
            text += "cache";
        else
            text += std::to_string(event.type);
    }
    return text + "}";
}
