#pragma once

// The tokens of a perf metrics description, read by longest match: of two
// rules that match as much, the earlier wins (a keyword before an
// identifier). Blanks and "#" comments are skipped; line feeds form one
// line-end token.

#include "profiler/data/perfspecgrammar.h"

#include <string>

class PerfSpecScanner
{
public:
    // Reads `text`, moving `location` on over each token. With `trace` on,
    // every token is written to standard error.
    PerfSpecScanner(const std::string &text, SpecLocation &location, bool trace);

    // The next token; the end-of-file token once the text is used up. A
    // byte that no rule takes, or a number beyond 64 bits, throws the
    // parser's syntax error at its own location.
    cpumetric_yy::parser::symbol_type next();

private:
    cpumetric_yy::parser::symbol_type scan();
    cpumetric_yy::parser::symbol_type word(size_t length);
    cpumetric_yy::parser::symbol_type number();
    cpumetric_yy::parser::symbol_type punctuation(char byte);
    size_t quotedLength() const;
    void take(size_t length);
    [[noreturn]] void fail(const std::string &message) const;

    const std::string m_text;
    size_t m_at = 0;
    SpecLocation &m_location;
    const bool m_trace;
};
