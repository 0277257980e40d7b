/*
 * Cuts the text into parser tokens on demand, one for each call of next(), which leaves the work
 * to scan() and can trace the result. scan() decides by the byte at m_at: it skips blanks and
 * comments itself and hands words, numbers and punctuation to methods that build the token. Two
 * positions move together, m_at in the text and the caller's location, which tokens and syntax
 * errors carry. Bytes are therefore consumed before a token is made or an error thrown.
 */
#include "profiler/data/perfspecscanner.h"

#include <cstring>
#include <iostream>

using cpumetric_yy::parser;

namespace {

bool isLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isHexDigit(char c)
{
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// A ':', '.' or '-' inside a word belongs to it: "a:b" is one identifier, while "a :b" gives an
// identifier, a colon and an identifier.
bool isWordByte(char c)
{
    return isLetter(c) || isDigit(c) || c == '_' || c == '-' || c == '.' || c == ':';
}

// The line feed is left out because it makes a token. "\r\n" reads as "\n", but "\r\n\r\n" gives
// two line-end tokens, as the second '\r' splits the run.
bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r';
}

typedef parser::symbol_type (*KeywordMaker)(parser::location_type);

struct Keyword
{
    const char *text;
    KeywordMaker make;
};

const Keyword keywords[] = {
    {"help", parser::make_HELP},       {"list", parser::make_LIST},
    {"avail", parser::make_AVAIL},     {"template", parser::make_TEMPLATE},
    {"default", parser::make_DEFAULT}, {"none", parser::make_NONE},
    {"disable", parser::make_DISABLE}, {"report", parser::make_REPORT},
    {"target", parser::make_TARGET},   {"min", parser::make_MIN},
    {"max", parser::make_MAX},         {"mean", parser::make_MEAN},
    {"sum", parser::make_SUM},         {"optional", parser::make_OPTIONAL},
    {"noinherit", parser::make_NOINHERIT}, {"nopinned", parser::make_NOPINNED},
    {"noexclude", parser::make_NOEXCLUDE}, {"kernel", parser::make_KERNEL},
    {"hv", parser::make_HV},           {"idle", parser::make_IDLE},
};

// The value of `digits` in `base` (10 or 16); false beyond 64 bits.
bool readNumber(const std::string &digits, unsigned base, uint64_t *value)
{
    uint64_t result = 0;
    for (char c : digits) {
        // The digits must already be valid in the base. Setting bit 0x20 folds upper case to
        // lower, so 'F' becomes 'f' and gives 15.
        const unsigned digit = isDigit(c) ? unsigned(c - '0') : unsigned((c | 0x20) - 'a' + 10);
        // Tested before multiplying, as the product could wrap. In base 10 with result
        // 1844674407370955161, digit 5 passes and gives UINT64_MAX, while digit 6 lowers the bound
        // to 1844674407370955160 and is refused.
        if (result > (UINT64_MAX - digit) / base)
            return false;
        result = result * base + digit;
    }
    *value = result;
    return true;
}

} // namespace

// Without a NUL byte, find() gives npos and substr() keeps the whole text. The location is held by
// reference and must outlive the scanner.
PerfSpecScanner::PerfSpecScanner(const std::string &text, SpecLocation &location, bool trace)
    : m_text(text.substr(0, text.find('\0'))), m_location(location), m_trace(trace)
{
}

parser::symbol_type PerfSpecScanner::next()
{
    parser::symbol_type token = scan();
    if (m_trace)
        std::cerr << "scanned " << token.name() << " at " << token.location << '\n';
    return token;
}

parser::symbol_type PerfSpecScanner::scan()
{
    for (;;) {
        // Run again after each skipped blank or comment, so that the next token's location does
        // not include them.
        m_location.step();
        if (m_at >= m_text.size())
            return parser::make_END(m_location);
        const char c = m_text[m_at];
        if (isBlank(c)) {
            size_t length = 1;
            while (m_at + length < m_text.size() && isBlank(m_text[m_at + length]))
                ++length;
            take(length);
            continue;
        }
        if (c == '#') {
            // Stops before the line feed, so a line that ends in a comment still yields its
            // line-end token.
            const size_t lineEnd = m_text.find('\n', m_at);
            take((lineEnd == std::string::npos ? m_text.size() : lineEnd) - m_at);
            continue;
        }
        if (c == '\n') {
            size_t count = 1;
            while (m_at + count < m_text.size() && m_text[m_at + count] == '\n')
                ++count;
            // Not done with take(), which would count the line feeds as columns.
            m_at += count;
            m_location.lines(static_cast<int64_t>(count));
            m_location.step();
            return parser::make_LINE_END(m_location);
        }
        // strchr() also matches the terminator of its list, so a NUL byte would pass as
        // punctuation; the constructor's cut keeps one from getting here.
        if (std::strchr(",:;()[]{}/=", c))
            return punctuation(c);
        if (isLetter(c) || c == '_') {
            size_t length = 1;
            while (m_at + length < m_text.size() && isWordByte(m_text[m_at + length]))
                ++length;
            return word(length);
        }
        if (isDigit(c))
            return number();
        if (c == '\'') {
            // A length of 0 falls through to the invalid-character error, reported at the opening
            // quote. An empty pair of quotes has length 2 and gives an empty string.
            if (const size_t length = quotedLength()) {
                const std::string value = m_text.substr(m_at + 1, length - 2);
                take(length);
                return parser::make_STRING(value, m_location);
            }
        }
        take(1);
        fail(std::string("invalid character: ") + c);
    }
}

parser::symbol_type PerfSpecScanner::word(size_t length)
{
    const std::string text = m_text.substr(m_at, length);
    take(length);
    // The whole word must match, case included: "min" is a keyword, but "minimum", "Min" and
    // "min:" are identifiers.
    for (const Keyword &keyword : keywords) {
        if (text == keyword.text)
            return keyword.make(m_location);
    }
    return parser::make_IDENTIFIER(text, m_location);
}

// Stops at the first byte that is not a digit: "12ab" gives 12 and then the identifier "ab". Only
// a lower-case "0x" marks hexadecimal, and a leading zero does not mean octal, so "010" is 10.
parser::symbol_type PerfSpecScanner::number()
{
    // "0x" needs a hexadecimal digit after it; else "0" is a number of its own.
    const bool hex = m_text.compare(m_at, 2, "0x") == 0 && m_at + 2 < m_text.size() && isHexDigit(m_text[m_at + 2]);
    size_t length = hex ? 2 : 0;
    while (m_at + length < m_text.size() && (hex ? isHexDigit(m_text[m_at + length]) : isDigit(m_text[m_at + length])))
        ++length;
    const std::string text = m_text.substr(m_at, length);
    take(length);
    uint64_t value = 0;
    if (!readNumber(hex ? text.substr(2) : text, hex ? 16 : 10, &value))
        fail("integer is out of range: " + text);
    return parser::make_NUMBER(value, m_location);
}

parser::symbol_type PerfSpecScanner::punctuation(char byte)
{
    take(1);
    switch (byte) {
    case ',': return parser::make_COMMA(m_location);
    case ':': return parser::make_COLON(m_location);
    case ';': return parser::make_SEMICOLON(m_location);
    case '(': return parser::make_LPAREN(m_location);
    case ')': return parser::make_RPAREN(m_location);
    case '[': return parser::make_LBRACKET(m_location);
    case ']': return parser::make_RBRACKET(m_location);
    case '{': return parser::make_LBRACE(m_location);
    case '}': return parser::make_RBRACE(m_location);
    case '/': return parser::make_SLASH(m_location);
    // Stands for '=' alone, because scan() passes only bytes from its list. A byte added there
    // needs a case here, or it becomes an equals token.
    default: return parser::make_EQUALS(m_location);
    }
}

// The length of a quoted string at the current byte, quotes included; 0
// when no closing quote follows the bytes a string may hold.
size_t PerfSpecScanner::quotedLength() const
{
    // Only looks ahead and moves nothing. For 'a b' the closing quote is 4 bytes on, so the result
    // is 5; a tab or line feed before it gives 0.
    for (size_t at = m_at + 1; at < m_text.size(); ++at) {
        const char c = m_text[at];
        if (c == '\'')
            return at - m_at + 1;
        if (!isWordByte(c) && c != ' ')
            return 0;
    }
    return 0;
}

// For bytes without a line feed only, since the length is added to the location as columns.
void PerfSpecScanner::take(size_t length)
{
    m_at += length;
    m_location.columns(static_cast<int64_t>(length));
}

void PerfSpecScanner::fail(const std::string &message) const
{
    throw parser::syntax_error(m_location, message);
}
