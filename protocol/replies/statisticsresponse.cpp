/*
 * Sorts value texts into counters and running sums, from which mean, range and variance are
 * computed on demand. addValue works out a weight and passes the text to addValueText, which hands
 * numbers on to addNumber. Because only sums, extremes and counts are kept, mergeTyped can join
 * two results without the single values. The XML methods carry the same fields, using one name
 * table for both reading and writing the counters.
 */
#include "protocol/replies/statisticsresponse.h"

#include "protocol/replies/responsecreators.h"
#include "protocol/replies/saxhandler.h"
#include "protocol/replies/value.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cmath>
#include <limits>

KYR_REGISTER_RESPONSE("statistics", StatisticsResponse)

namespace {

// The element names of the counters, in counter order.
const char *const counterNames[StatisticsResponse::CounterCount] = {
    "count",        "filtered",  "empty",       "numerical",        "aggregate",
    "errors",       "nans",      "negnans",     "infs",             "neginfs",
    "lessthanzero", "equalzero", "greatherthanzero", "equalbaseline",
};

// 53 digits after the point; infinities and NaN as "inf", "-inf", "nan".
QString doubleText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("nan");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("inf") : QStringLiteral("-inf");
    return QString::number(value, 'e', 53);
}

// C-locale conversion of a whole text, NaN and infinity spellings included.
bool toDouble(const QString &text, double *value)
{
    const QString t = text.trimmed();
    const QString lower = t.toLower();
    // The sign is split off so that "-nan" and "+inf" are recognised too. A negative NaN keeps its
    // sign bit, which addNumber uses to choose its counter.
    const bool negative = lower.startsWith(QLatin1Char('-'));
    const QString unsignedPart = (negative || lower.startsWith(QLatin1Char('+'))) ? lower.mid(1) : lower;
    if (unsignedPart == QLatin1String("nan")) {
        *value = negative ? -std::numeric_limits<double>::quiet_NaN() : std::numeric_limits<double>::quiet_NaN();
        return true;
    }
    if (unsignedPart == QLatin1String("inf") || unsignedPart == QLatin1String("infinity")) {
        *value = negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
        return true;
    }
    bool ok = false;
    *value = t.toDouble(&ok);
    return ok;
}

} // namespace

StatisticsResponse::StatisticsResponse()
    : ResponseAdaptor<StatisticsResponse>(QStringLiteral("statistics"))
{
}

StatisticsResponse::~StatisticsResponse() = default;

void StatisticsResponse::addFiltered(int n)
{
    // Filtered values count in the total as well, so Count covers them along with the classified
    // ones.
    m_counters[Count] += n;
    m_counters[Filtered] += n;
}

void StatisticsResponse::addValue(const Value &value)
{
    // The first source that is present decides: 4 ranks and 2 threads give weight 4. A value with
    // none of them counts once.
    int weight = 1;
    if (!value.ranks().isEmpty())
        weight = value.ranks().size();
    else if (!value.threads().isEmpty())
        weight = value.threads().size();
    else if (value.count() != 0)
        weight = value.count();
    addValueText(value.text(), weight, value.hasChildren());
}

void StatisticsResponse::addValueText(const QString &text, int n, bool aggregate)
{
    m_counters[Count] += n;
    // Compared before the early returns below, so texts that are not numbers can equal the
    // baseline too.
    if (!m_baselineText.isNull() && text == m_baselineText)
        m_counters[EqualBaseline] += n;
    if (text.isEmpty()) {
        m_counters[Empty] += n;
        return;
    }
    // Has to come before the test for "<", which would otherwise count "<aggregate value>" as an
    // error.
    if (aggregate || text == QLatin1String("<aggregate value>")) {
        m_counters[Aggregate] += n;
        return;
    }
    if (text.startsWith(QLatin1Char('<'))) {
        m_counters[Errors] += n;
        return;
    }
    double value = 0;
    if (toDouble(text, &value)) {
        addNumber(value, n);
        return;
    }
    const QChar first = text.at(0);
    if (first == QLatin1Char('\'') || first == QLatin1Char('"') || first == QLatin1Char('{') || first == QLatin1Char('('))
        return;  // a character, a string or a structure
    countNanAndInfinityWords(text, n);
}

// Adds one number as n equal ones: value 2 with n = 3 adds 3 to Numerical, 6 to the total and 12
// to the squares. After a NaN, min holds NaN until the next number takes its place, while max
// never takes one.
void StatisticsResponse::addNumber(double value, int n)
{
    m_counters[Numerical] += n;
    // The comparisons run in exactly these directions, so that a NaN leaves
    // min alone only where the backend's own statistics do.
    if (!(value > m_min))
        m_min = value;
    if (value > m_max)
        m_max = value;
    m_total += n * value;
    m_squares += value * value * n;
    if (std::isnan(value))
        m_counters[std::signbit(value) ? NegativeNans : Nans] += n;
    else if (std::isinf(value))
        m_counters[value < 0 ? NegativeInfinities : Infinities] += n;
    // An infinity is counted here as well as above; a NaN fails all three comparisons and is
    // counted in none of them.
    if (value < 0)
        m_counters[LessThanZero] += n;
    else if (value == 0)
        m_counters[EqualZero] += n;
    else if (value > 0)
        m_counters[GreaterThanZero] += n;
    // With a baseline text set, addValueText has already made the comparison, and a second one
    // here could count the value twice. If neither baseline was set, the number is 0 and zeros
    // count as equal.
    if (m_baselineText.isNull() && value == m_baselineNumber)
        m_counters[EqualBaseline] += n;
}

void StatisticsResponse::countNanAndInfinityWords(const QString &text, int n)
{
    const bool negative = text.startsWith(QLatin1Char('-'));
    if (text.contains(QLatin1String("nan"), Qt::CaseInsensitive))
        m_counters[negative ? NegativeNans : Nans] += n;
    if (text.contains(QLatin1String("inf"), Qt::CaseInsensitive))
        m_counters[negative ? NegativeInfinities : Infinities] += n;
}

double StatisticsResponse::mean() const
{
    return m_total / m_counters[Numerical];
}

double StatisticsResponse::range() const
{
    return m_max - m_min;
}

double StatisticsResponse::variance() const
{
    // Needs no second pass over the values: 2 and 4 give total 6 and squares 20, so (20 - 36 / 2)
    // / 2 = 1.
    const double n = m_counters[Numerical];
    return (m_squares - m_total * m_total / n) / n;
}

bool StatisticsResponse::mergeTyped(const Command *, StatisticsResponse *other)
{
    // Same comparison directions as in addNumber. A result without numbers still has min at
    // infinity and max at minus infinity, so it leaves finite extremes alone.
    if (!(other->m_min > m_min))
        m_min = other->m_min;
    if (other->m_max > m_max)
        m_max = other->m_max;
    m_total += other->m_total;
    m_squares += other->m_squares;
    for (int i = 0; i < CounterCount; ++i)
        m_counters[i] += other->m_counters[i];
    return true;
}

bool StatisticsResponse::readXml(QXmlStreamReader &reader, QString *)
{
    while (xmlNextChildElement(reader)) {
        // The name refers to the reader's own text, so it has to be compared before
        // readElementText moves the reader on.
        const QStringRef name = reader.name();
        double *number = nullptr;
        if (name == QLatin1String("min"))
            number = &m_min;
        else if (name == QLatin1String("max"))
            number = &m_max;
        else if (name == QLatin1String("total"))
            number = &m_total;
        else if (name == QLatin1String("squares"))
            number = &m_squares;
        if (number) {
            double value = 0;
            *number = toDouble(reader.readElementText(), &value) ? value : 0;
            continue;
        }
        int counter = 0;
        while (counter < CounterCount && name != QLatin1String(counterNames[counter]))
            ++counter;
        // A counter equal to CounterCount means that the name is unknown; that element is skipped
        // whole, so the loop stays among the direct children.
        if (counter < CounterCount)
            m_counters[counter] = reader.readElementText().toInt(nullptr, 10);
        else
            xmlSkipToEndElement(reader);
    }
    return true;
}

void StatisticsResponse::writeBody(QXmlStreamWriter &writer) const
{
    writer.writeTextElement(QStringLiteral("min"), doubleText(m_min));
    writer.writeTextElement(QStringLiteral("max"), doubleText(m_max));
    writer.writeTextElement(QStringLiteral("total"), doubleText(m_total));
    writer.writeTextElement(QStringLiteral("squares"), doubleText(m_squares));
    for (int i = 0; i < CounterCount; ++i)
        writer.writeTextElement(QLatin1String(counterNames[i]), QString::number(m_counters[i]));
}
