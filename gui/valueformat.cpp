/*
 * Turns numbers into short texts with unit prefixes. Byte counts are written and read back by a
 * pair of functions that work in steps of 1000. Metric units take a longer path: autoScaleUnit
 * looks up the parsed form of the unit text in a per-thread table, asks it for the exponent that
 * suits the value, and gets the scale and the prefixed text for that exponent. Both are computed
 * from the prefix the unit came with, so a parsed unit must keep that prefix while it is in the
 * table.
 */
#include "gui/valueformat.h"

#include "profiler/data/metricvalue.h"

#include <QCoreApplication>
#include <QHash>
#include <QStringBuilder>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace {

// The prefixes of byte counts by steps of 1000.
const char *const siBytePrefixes[] = {"", "k", "M", "G", "T", "P", "E", "Z", "Y"};
// Bounds the search in parseSiBytes. formatSiBytes needs no check, as a 64-bit count reaches step
// 6 (E) at most.
const int siBytePrefixCount = int(sizeof(siBytePrefixes) / sizeof(siBytePrefixes[0]));

enum PrefixSystem { NoSystem = 0, DecimalSystem = 1, BinarySystem = 2 };
// How a prefix is written before its unit: kW, or "k samples".
enum UnitJoining { NoJoining = 0, JoinedDirectly = 1, JoinedWithBlank = 2 };

// One row of the prefix table, or an empty value when no prefix has been chosen.
struct UnitPrefix
{
    QString symbol;
    QString name;
    int exponent = 0;   // power of the system's base
    // Tells the table's row without symbol, name or system from a default-constructed prefix,
    // which is otherwise equal to it.
    int entry = 0;      // 1 in every table entry
    int system = NoSystem;

    bool isEmpty() const
    {
        return symbol.isEmpty() && name.isEmpty() && exponent == 0 && entry == 0 && system == NoSystem;
    }
};

// A unit's spellings and the exponents its prefix may move between. Seconds stop at 0, so 5000 s
// does not become 5 ks, and bytes start at 0, so there are no fractions of a byte by prefix.
struct UnitDefinition
{
    QString symbol;
    QString singular;
    QString plural;
    int lowest = 0;
    int highest = 0;
    int joining = NoJoining;
    int defaultSystem = NoSystem;

    bool isEmpty() const
    {
        return symbol.isEmpty() && singular.isEmpty() && plural.isEmpty() && lowest == 0 && highest == 0
            && joining == NoJoining && defaultSystem == NoSystem;
    }
    static UnitDefinition freeForm(const QString &text)
    {
        // All three spellings are the same text, so the singular or plural choice has no effect on
        // an unknown unit. The blank gives "k samples" rather than "ksamples".
        return UnitDefinition{text, text, text, -8, 8, JoinedWithBlank, NoSystem};
    }
};

// Order matters: lookups take the first match.
const std::vector<UnitPrefix> &unitPrefixTable()
{
    // Built on the first call and shared by all threads afterwards; C++ makes the initialization
    // of a local static thread-safe.
    static const std::vector<UnitPrefix> table = [] {
        struct Row
        {
            const char *symbol;
            const char *name;
            int exponent;
            int system;
        };
        // The blank prefix appears once per system. The NoSystem row comes first, so that a plain
        // "B" is parsed without fixing a system, while the other two let setPrefixFor find
        // exponent 0 for a decimal or binary unit.
        static const Row rows[] = {
            {"", "", 0, NoSystem},
            {"y", "yocto", -8, DecimalSystem}, {"z", "zepto", -7, DecimalSystem},
            {"a", "atto", -6, DecimalSystem},  {"f", "femto", -5, DecimalSystem},
            {"p", "pico", -4, DecimalSystem},  {"n", "nano", -3, DecimalSystem},
            {"\xc2\xb5", "micro", -2, DecimalSystem}, {"m", "milli", -1, DecimalSystem},
            {"", "", 0, DecimalSystem},
            {"k", "kilo", 1, DecimalSystem},   {"M", "mega", 2, DecimalSystem},
            {"G", "giga", 3, DecimalSystem},   {"T", "tera", 4, DecimalSystem},
            {"P", "peta", 5, DecimalSystem},   {"E", "exa", 6, DecimalSystem},
            {"Z", "zetta", 7, DecimalSystem},  {"Y", "yotta", 8, DecimalSystem},
            {"", "", 0, BinarySystem},
            {"Ki", "kibi", 1, BinarySystem},   {"Mi", "mebi", 2, BinarySystem},
            {"Gi", "gibi", 3, BinarySystem},   {"Ti", "tebi", 4, BinarySystem},
            {"Pi", "pebi", 5, BinarySystem},   {"Ei", "exbi", 6, BinarySystem},
            {"Zi", "zebi", 7, BinarySystem},   {"Yi", "yobi", 8, BinarySystem},
        };
        std::vector<UnitPrefix> prefixes;
        for (const Row &row : rows)
            prefixes.push_back(UnitPrefix{QString::fromUtf8(row.symbol), QString::fromLatin1(row.name),
                                          row.exponent, 1, row.system});
        return prefixes;
    }();
    return table;
}

const std::vector<UnitDefinition> &unitDefinitionTable()
{
    static const std::vector<UnitDefinition> table = {
        {QStringLiteral("W"), QStringLiteral("watt"), QStringLiteral("watts"), -8, 8, JoinedDirectly, DecimalSystem},
        {QStringLiteral("Wh"), QStringLiteral("watt-hour"), QStringLiteral("watt-hours"), -8, 8, JoinedDirectly,
         DecimalSystem},
        {QStringLiteral("J"), QStringLiteral("Joule"), QStringLiteral("joules"), -8, 8, JoinedDirectly, DecimalSystem},
        {QStringLiteral("s"), QStringLiteral("second"), QStringLiteral("seconds"), -8, 0, JoinedDirectly,
         DecimalSystem},
        {QStringLiteral("B"), QStringLiteral("byte"), QStringLiteral("bytes"), 0, 8, JoinedDirectly, BinarySystem},
    };
    return table;
}

// A unit with its prefix, as parsed from one part of a unit text.
class PrefixedUnit
{
public:
    // The requested system counts only where the unit text has no prefix that settles the matter;
    // see effectiveSystem.
    explicit PrefixedUnit(int requestedSystem = NoSystem) : m_requestedSystem(requestedSystem) {}

    bool isFresh() const { return m_prefix.isEmpty() && m_unit.isEmpty(); }

    // Tries a known unit first ("kW", "kilowatts"), then a prefix word before any other text ("k
    // samples"), and at last takes the whole text as a free-form unit.
    void parse(const QString &text)
    {
        if (parseToken(text))
            return;
        const QStringList parts = text.split(QLatin1Char(' '));
        if (parts.size() == 1) {
            // A single unknown word such as "samples" starts at exponent 0. With no system
            // requested this finds the table's first row, and effectiveSystem later falls back to
            // decimal.
            setPrefixFor(0, m_requestedSystem);
            m_unit = UnitDefinition::freeForm(text);
            return;
        }
        const QString &first = parts.first();
        for (const UnitPrefix &prefix : unitPrefixTable()) {
            const bool bySymbol = first == prefix.symbol;
            if (bySymbol || first == prefix.name) {
                m_prefix = prefix;
                m_abbreviated = bySymbol;
                // Skips the prefix word and the one blank after it; the rest may contain further
                // blanks.
                m_unit = UnitDefinition::freeForm(text.mid(first.size() + 1));
                return;
            }
        }
        m_unit = UnitDefinition::freeForm(text);
    }

    // The exponent of the prefix that brings the value into [1, base).
    int exponentFor(double value) const
    {
        double x = std::fabs(value);
        int exponent = m_prefix.exponent;
        const double b = base();
        // The range check ends the loop for infinity too. With 1536 and base 1024, x becomes 1.5
        // and the exponent goes from 0 to 1; 2500 with the unit kW starts at 1 and ends at 2.
        while (x >= b && exponent < m_unit.highest) {
            x /= b;
            ++exponent;
        }
        // Zero can't be brought up to 1 and would slide down to the unit's lowest prefix, so it
        // keeps the present one.
        if (x == 0)
            return exponent;
        while (x < 1 && exponent > m_unit.lowest) {
            x *= b;
            --exponent;
            if (x == 0)
                break;
        }
        return exponent;
    }
    double scaleFor(double value) const { return scaleForExponent(exponentFor(value)); }
    // Relative to the unit's own prefix, as the value is already counted in it: going from kW (1)
    // to MW (2) gives 1000, not 1000000. A smaller exponent gives a factor below 1.
    double scaleForExponent(int exponent) const { return std::pow(base(), exponent - m_prefix.exponent); }
    void choosePrefixForExponent(int exponent) { setPrefixFor(exponent, effectiveSystem()); }
    void resetPrefix() { setPrefixFor(0, effectiveSystem()); }

    // Answers in the style the unit was written in: symbols give "kW", names give "kilowatts". The
    // singular flag matters for names only.
    QString text(bool singular) const
    {
        QString result = m_abbreviated ? m_prefix.symbol : m_prefix.name;
        if (!result.isEmpty() && m_unit.joining == JoinedWithBlank)
            result += QLatin1Char(' ');
        if (m_abbreviated)
            result += m_unit.symbol;
        else
            result += singular ? m_unit.singular : m_unit.plural;
        return result;
    }

private:
    // A prefix in the unit text wins over the request, and the request over the unit's default. So
    // "kB" stays decimal and "KiB" binary whatever was asked, while a plain "B" is binary unless
    // decimal prefixes are requested. The result is never NoSystem.
    int effectiveSystem() const
    {
        for (int system : {m_prefix.system, m_requestedSystem, m_unit.defaultSystem}) {
            if (system != NoSystem)
                return system;
        }
        return DecimalSystem;
    }
    double base() const { return effectiveSystem() == BinarySystem ? 1024.0 : 1000.0; }

    void setPrefixFor(int exponent, int system)
    {
        // Both fields must match, since exponent 1 is "k" in one system and "Ki" in the other.
        // Without a match the prefix becomes empty, with exponent 0.
        for (const UnitPrefix &prefix : unitPrefixTable()) {
            if (prefix.exponent == exponent && prefix.system == system) {
                m_prefix = prefix;
                return;
            }
        }
        m_prefix = UnitPrefix();
    }

    // The whole token must be a prefix followed by a known unit, in exact case: "kWh" is "k" and
    // "Wh", not "k" and "W" with a rest. A failure leaves the members untouched, so parse can go
    // on with its other forms.
    bool parseToken(const QString &token)
    {
        for (const UnitPrefix &prefix : unitPrefixTable()) {
            for (const UnitDefinition &unit : unitDefinitionTable()) {
                if (token.startsWith(prefix.symbol) && token.midRef(prefix.symbol.size()) == unit.symbol) {
                    takeToken(prefix, unit, true);
                    return true;
                }
            }
            for (const UnitDefinition &unit : unitDefinitionTable()) {
                // The prefix name doesn't depend on the unit, so one mismatch rules out the
                // remaining units as well.
                if (!token.startsWith(prefix.name))
                    break;
                const QStringRef rest = token.midRef(prefix.name.size());
                if (rest == unit.singular || rest == unit.plural) {
                    takeToken(prefix, unit, false);
                    return true;
                }
            }
        }
        return false;
    }
    void takeToken(const UnitPrefix &prefix, const UnitDefinition &unit, bool abbreviated)
    {
        m_prefix = prefix;
        m_unit = unit;
        m_abbreviated = abbreviated;
    }

    UnitPrefix m_prefix;
    UnitDefinition m_unit;
    bool m_abbreviated = true;
    int m_requestedSystem = NoSystem;
};

// A unit text as parsed once: its numerator and denominator, and what the
// numerator's prefix choices give, made when first asked for. The texts of
// a prefix hold no translation: the fraction is joined per call.
class ParsedUnitText
{
public:
    ParsedUnitText(const QString &unit, bool decimalPrefixes)
        : m_numerator(decimalPrefixes ? DecimalSystem : NoSystem),
          m_denominator(decimalPrefixes ? DecimalSystem : NoSystem)
    {
        // Only a text with one slash is a fraction: "bytes/seconds" gives the numerator "bytes"
        // and the denominator "seconds".
        const QStringList parts = unit.split(QLatin1Char('/'));
        if (parts.size() == 2) {
            m_denominator.parse(parts.at(1));
            m_numerator.parse(parts.at(0));
        } else if (parts.size() == 1) {
            m_numerator.parse(parts.at(0));
        }
        m_hasDenominator = !m_denominator.isFresh();
        if (m_hasDenominator) {
            m_denominatorScale = m_denominator.scaleFor(1.0);
            m_denominator.resetPrefix();
            // Always singular, whatever the value: "bytes/seconds" is shown per "second".
            m_denominatorText = m_denominator.text(true);
        }
    }

    bool hasDenominator() const { return m_hasDenominator; }
    double denominatorScale() const { return m_denominatorScale; }
    const QString &denominatorText() const { return m_denominatorText; }

    // Prefixes span the exponents -8..8, and a value keeps its unit's prefix
    // or moves within that span.
    int exponentFor(double value) const { return m_numerator.exponentFor(value); }
    double scaleFor(int exponent)
    {
        if (exponent < -8 || exponent > 8)
            return m_numerator.scaleForExponent(exponent);
        // Shifts the exponents -8..8 to the indexes 0..16 of the 17 choices; the check above keeps
        // other exponents out of the array.
        Choice &choice = m_choices[std::size_t(exponent + 8)];
        if (!choice.hasScale) {
            choice.scale = m_numerator.scaleForExponent(exponent);
            choice.hasScale = true;
        }
        return choice.scale;
    }
    QString numeratorText(int exponent, bool singular)
    {
        if (exponent < -8 || exponent > 8)
            return chosenText(exponent, singular);
        Choice &choice = m_choices[std::size_t(exponent + 8)];
        // Index 1 holds the singular text and 0 the plural one, each made on its own first
        // request.
        const int form = singular ? 1 : 0;
        if (!choice.hasText[form]) {
            choice.text[form] = chosenText(exponent, singular);
            choice.hasText[form] = true;
        }
        return choice.text[form];
    }

private:
    QString chosenText(int exponent, bool singular) const
    {
        // Works on a copy: changing the prefix of m_numerator itself would shift the starting
        // point of every later exponent and scale.
        PrefixedUnit chosen = m_numerator;
        chosen.choosePrefixForExponent(exponent);
        return chosen.text(singular);
    }

    // What one exponent gives; the flags tell a value not yet made from one that happens to be 1.0
    // or an empty text.
    struct Choice
    {
        double scale = 1.0;
        bool hasScale = false;
        std::array<bool, 2> hasText{{false, false}};
        std::array<QString, 2> text;
    };

    PrefixedUnit m_numerator;
    PrefixedUnit m_denominator;
    bool m_hasDenominator = false;
    double m_denominatorScale = 1.0;
    QString m_denominatorText;
    std::array<Choice, 17> m_choices;
};

// The units this thread has formatted, by text, for binary (0) and decimal
// (1) prefixes. Views show a handful of units; a flood of distinct texts
// starts the table again.
ParsedUnitText &parsedUnitText(const QString &unit, bool decimalPrefixes)
{
    // One table per thread, so the lazy filling needs no lock. The prefix flag selects the table
    // because the same text can parse to different systems.
    thread_local std::array<QHash<QString, ParsedUnitText>, 2> units;
    QHash<QString, ParsedUnitText> &table = units[decimalPrefixes ? 1 : 0];
    auto found = table.find(unit);
    if (found == table.end()) {
        // Clearing destroys the stored units, so a reference returned earlier must not be used
        // after another call.
        if (table.size() >= 512)
            table.clear();
        found = table.insert(unit, ParsedUnitText(unit, decimalPrefixes));
    }
    return found.value();
}

// Magnitude 1 within a relative tolerance of 1e-12.
bool isSingularAmount(double value)
{
    // The tolerance absorbs rounding from the division by the scale. The sign is ignored, so -1 is
    // singular too, while 0 and 1.5 are plural.
    const double m = std::fabs(value);
    return std::min(m, 1.0) >= std::fabs(m - 1.0) * 1e12;
}

// 2^64 and above give the largest count; NaN and negative numbers 0.
quint64 byteCountFromDouble(double value)
{
    // Written as a negation so that NaN, for which every comparison is false, ends here as well.
    if (!(value > 0))
        return 0;
    // Converting a double outside the range of the integer type is undefined in C++, so this has
    // to come before the cast.
    if (value >= 18446744073709551616.0)
        return std::numeric_limits<quint64>::max();
    return quint64(value);
}

} // namespace

QString formatSiBytes(quint64 bytes)
{
    int step = 0;
    quint64 remainder = 0;
    // Each round keeps only the latest remainder: 1234567 becomes 1234 with 567 left, then 1 with
    // 234 left, which is 1.234 at step 2 and reads "1.23 MB".
    while (bytes >= 1000) {
        ++step;
        remainder = bytes % 1000;
        bytes /= 1000;
    }
    // Single precision, as the texts have always been made.
    double number = double(float(bytes) + float(remainder) / 1000.0f);
    // From 999.995 on, two decimals would round up to 1000.00, so 999995 is written as "1.00 MB".
    // A plain 999 has the remainder 0 and stays "999 B".
    if (bytes == 999 && remainder >= 995) {
        number = 1.0;
        ++step;
    }
    return QString::number(number, 'f', step > 0 ? 2 : 0) % QLatin1Char(' ') % QLatin1String(siBytePrefixes[step])
        % QLatin1Char('B');
}

quint64 parseSiBytes(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char(' '));
    if (parts.size() != 2)
        return 0;
    const QString &unit = parts.last();
    bool ok = false;
    double number = parts.first().toDouble(&ok);
    if (!ok || !unit.endsWith(QLatin1Char('B')))
        return 0;
    if (unit == QLatin1String("B"))
        return byteCountFromDouble(number);
    // Starts at 1 because the prefix at 0 is empty and every text starts with it. The number is
    // multiplied before the test to match the step: "1.50 MB" passes 1500 at "k" and returns
    // 1500000 at "M".
    for (int step = 1; step < siBytePrefixCount; ++step) {
        number *= 1000.0;
        if (unit.startsWith(QLatin1String(siBytePrefixes[step])))
            return byteCountFromDouble(number);
    }
    return 0;
}

QString autoScaleUnit(const QString &unit, const MetricValue &value, bool decimalPrefixes, double *scale)
{
    const double v = value.toDouble();
    // Set before the early return, so a caller can divide by the scale in every case.
    if (scale)
        *scale = 1.0;
    // Only the spelled-out seconds go on with small values: 0.002 "seconds" gets the scale 0.001
    // and the text "milliseconds", while 0.002 "s" stays as it is.
    if (unit != QLatin1String("second") && unit != QLatin1String("seconds") && std::fabs(v) < 1)
        return unit;

    ParsedUnitText &parsed = parsedUnitText(unit, decimalPrefixes);
    const int exponent = parsed.exponentFor(v);
    double factor = parsed.scaleFor(exponent);
    if (parsed.hasDenominator())
        factor /= parsed.denominatorScale();
    // Judged on the scaled number, the one the reader sees: 1024 "bytes" is 1 "kibibyte", 1536 is
    // 1.5 "kibibytes".
    const bool singular = isSingularAmount(v / factor);
    if (scale)
        *scale = factor;
    const QString numerator = parsed.numeratorText(exponent, singular);
    if (!parsed.hasDenominator())
        return numerator;
    // The two-argument form of arg replaces both places in one pass, so a percent sign within a
    // unit text is not taken for a placeholder.
    return QCoreApplication::translate("autoScaleUnit", "%1/%2").arg(numerator, parsed.denominatorText());
}
