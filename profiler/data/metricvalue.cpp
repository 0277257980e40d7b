/*
 * Converts a tagged 64-bit number between its integer, double, text, QVariant and stream forms.
 * The methods switch on the tag and read the union member that belongs to it, so tag and payload
 * have to change together. Conversions that cannot deliver a value log through the warn helpers
 * and return a fallback. Doubles reach 64-bit integers through the two truncating helpers, because
 * a plain cast is undefined outside the target's range. toString() and fromString(), like
 * toDataStream() and fromDataStream(), form pairs whose formats must stay in step.
 */
#include "profiler/data/metricvalue.h"

#include <QDataStream>
#include <QDebug>
#include <QLocale>
#include <QVariant>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

void warnUnsupported()
{
    qWarning("unsupported datatype");
}

void warnOverflow()
{
    qWarning("type conversion would overflow");
}

void warnInvalid()
{
    qWarning("invalid type conversion");
}

// 2^63 and 2^64, the first doubles beyond the 64-bit integer ranges.
constexpr double twoTo63 = 9223372036854775808.0;
constexpr double twoTo64 = 18446744073709551616.0;

// A double truncated toward zero into the signed range: beyond it the
// nearest bound, NaN 0; `fits` tells whether the value was in range.
qint64 truncatedSigned(double x, bool *fits)
{
    *fits = false;
    // NaN has to be caught first: it compares false with both bounds below and would reach the
    // cast, which is undefined for it.
    if (std::isnan(x))
        return 0;
    // The largest qint64, 2^63 - 1, has no exact double and would round up to 2^63, so the test is
    // >= against 2^63. The lower bound -2^63 is exact and fits, hence the strict < there.
    if (x >= twoTo63)
        return std::numeric_limits<qint64>::max();
    if (x < -twoTo63)
        return std::numeric_limits<qint64>::min();
    *fits = true;
    return qint64(x);
}

// The same for the unsigned range, where a negative value gives 0.
quint64 truncatedUnsigned(double x, bool *fits)
{
    *fits = false;
    if (std::isnan(x) || x < 0)
        return 0;
    if (x >= twoTo64)
        return std::numeric_limits<quint64>::max();
    *fits = true;
    return quint64(x);
}

} // namespace

double MetricValue::undefinedToDouble()
{
    warnUnsupported();
    return std::numeric_limits<double>::quiet_NaN();
}

namespace {

const QLocale &englishLocale()
{
    static const QLocale locale(QLocale::English, QLocale::AnyCountry);
    return locale;
}



} // namespace


void MetricValue::convertToDouble()
{
    switch (m_type) {
    case UInt64:
    case Int64:
        m_payload.d = toDouble();
        break;
    case Double:
        return;
    case Undefined:
        warnUnsupported();
        m_payload.d = 0.0;
        break;
    }
    m_type = Double;
}

qint64 MetricValue::toInt64() const
{
    switch (m_type) {
    case UInt64:
        // An unsigned value from 2^63 up gives 0, unlike a double that large, which gives the
        // nearest bound. Below that, the signed and unsigned readings of the bits agree, so the
        // payload can be read through i.
        if (m_payload.u > quint64(std::numeric_limits<qint64>::max())) {
            warnOverflow();
            return 0;
        }
        return m_payload.i;
    case Int64:
        return m_payload.i;
    case Double: {
        bool fits = false;
        const qint64 value = truncatedSigned(m_payload.d, &fits);
        if (!fits)
            warnOverflow();
        return value;
    }
    case Undefined:
        break;
    }
    warnUnsupported();
    return 0;
}

quint64 MetricValue::toUInt64() const
{
    switch (m_type) {
    case UInt64:
        return m_payload.u;
    case Int64:
        if (m_payload.i < 0) {
            warnOverflow();
            return 0;
        }
        return m_payload.u;
    case Double: {
        bool fits = false;
        const quint64 value = truncatedUnsigned(m_payload.d, &fits);
        if (!fits)
            warnOverflow();
        return value;
    }
    case Undefined:
        break;
    }
    warnUnsupported();
    return 0;
}

int MetricValue::toInt() const
{
    switch (m_type) {
    case UInt64:
        if (m_payload.u > quint64(std::numeric_limits<int>::max())) {
            warnOverflow();
            return 0;
        }
        return int(m_payload.u);
    case Int64:
        if (m_payload.i < std::numeric_limits<int>::min() || m_payload.i > std::numeric_limits<int>::max()) {
            warnOverflow();
            return 0;
        }
        return int(m_payload.i);
    case Double:
        warnInvalid();
        return 0;
    case Undefined:
        break;
    }
    warnUnsupported();
    return 0;
}

QVariant MetricValue::toVariant() const
{
    switch (m_type) {
    case UInt64:
        return QVariant(qulonglong(m_payload.u));
    case Int64:
        return QVariant(qlonglong(m_payload.i));
    case Double:
        return QVariant(m_payload.d);
    case Undefined:
        break;
    }
    warnUnsupported();
    return QVariant();
}

MetricValue MetricValue::fromVariant(const QVariant &variant)
{
    switch (int(variant.type())) {
    case QMetaType::LongLong:
        return MetricValue(qint64(variant.toLongLong()));
    case QMetaType::ULongLong:
        return MetricValue(quint64(variant.toULongLong()));
    case QMetaType::Double:
        return MetricValue(variant.toDouble());
    default:
        warnUnsupported();
        return MetricValue();
    }
}

MetricValue MetricValue::rounded() const
{
    if (m_type != Double)
        return *this;
    const double x = m_payload.d;
    bool fits = false;
    // Moving x half a unit away from zero and truncating rounds it: -2.5 becomes -3.0 and then -3,
    // 2.4 becomes 2.9 and then 2. fits is ignored, so a value out of range is clamped without a
    // warning, unlike in toInt64().
    return MetricValue(qint64(truncatedSigned(x < 0 ? x - 0.5 : x + 0.5, &fits)));
}

bool MetricValue::isIdenticalTo(const MetricValue &other) const
{
    // Stricter than ==: a signed 5 and an unsigned 5 are equal there but not identical here.
    if (m_type != other.m_type)
        return false;
    switch (m_type) {
    case Undefined:
        return true;
    case UInt64:
    case Int64:
        return m_payload.u == other.m_payload.u;
    case Double:
        return m_payload.d == other.m_payload.d;
    }
    return false;
}

QString MetricValue::toString() const
{
    switch (m_type) {
    case UInt64:
        return QString::number(m_payload.u);
    case Int64:
        return QString::number(m_payload.i);
    case Double:
        return QString::number(m_payload.d, 'g', 15);
    case Undefined:
        return QStringLiteral("<undefined>");
    }
    return QStringLiteral("<unknown>");
}

QString MetricValue::toString(int decimals) const
{
    if (m_type == Double)
        return englishLocale().toString(m_payload.d, 'f', decimals);
    return toString();
}

QString MetricValue::toStringSignificant(int digits) const
{
    if (m_type == Double)
        return englishLocale().toString(m_payload.d, 'g', digits);
    return toString();
}

QString MetricValue::toIntegerString() const
{
    if (m_type == Double) {
        warnInvalid();
        return QString();
    }
    return toString();
}

QString MetricValue::toDebugString() const
{
    return toString() + QLatin1String(" of type ") + QString::number(int(m_type));
}

MetricValue MetricValue::fromString(const QString &text)
{
    return fromString(QStringRef(&text));
}

namespace {

// A double that toString() writes without a '.': one in exponent form
// ("2e+15", "1e-05") and the infinities and NaN ("inf", "-inf", "nan").
// Only a text that reads whole as a double counts, so stray letters keep
// reading as the integer 0.
bool readsAsDoubleWithoutPoint(const QStringRef &text, double *value)
{
    // Plain digits must not go through double, which would round large integers: 9007199254740993
    // would come back as 9007199254740992. toLatin1() gives 0 for a character outside Latin-1,
    // which matches none of these letters.
    const bool hasLetter = std::any_of(text.cbegin(), text.cend(), [](QChar c) {
        const char latin = c.toLatin1();
        return latin == 'e' || latin == 'E' || latin == 'i' || latin == 'I' || latin == 'n' || latin == 'N';
    });
    if (!hasLetter)
        return false;
    bool ok = false;
    *value = text.toDouble(&ok);
    return ok;
}

} // namespace

MetricValue MetricValue::fromString(const QStringRef &text)
{
    // The order of the tests matters: "-2.5" and "-1e+20" must be taken as doubles before the '-'
    // test sees them. "<undefined>" holds an 'n' but does not parse as a double, so it falls
    // through to the '<' test.
    if (text.contains(QLatin1Char('.')))
        return MetricValue(text.toDouble());
    double number = 0;
    if (readsAsDoubleWithoutPoint(text, &number))
        return MetricValue(number);
    if (text.startsWith(QLatin1Char('-')))
        return MetricValue(text.toLongLong(nullptr, 10));
    if (text.startsWith(QLatin1Char('<')))
        return MetricValue();
    // The kind is not always kept: the double 2.0 and the signed 2 are both written as "2" and
    // come back as the unsigned 2, which is equal but not identical.
    return MetricValue(text.toULongLong(nullptr, 10));
}

void MetricValue::toDataStream(QDataStream &stream) const
{
    stream << qint8(m_type);
    switch (m_type) {
    case UInt64:
    case Int64:
        stream << m_payload.u;
        break;
    case Double:
        stream << m_payload.d;
        break;
    case Undefined:
        break;
    }
}

MetricValue MetricValue::fromDataStream(QDataStream &stream, bool *ok)
{
    MetricValue value;
    // Read unsigned, so that a byte above 127 lands in the default case and not on a negative tag.
    quint8 tag = 0;
    stream >> tag;
    bool complete = true;
    switch (tag) {
    case Undefined:
        break;
    case UInt64:
    case Int64:
        value.m_type = Type(tag);
        stream >> value.m_payload.u;
        break;
    case Double:
        value.m_type = Double;
        stream >> value.m_payload.d;
        break;
    default:
        complete = false;
        break;
    }
    // QDataStream keeps an error status until it is reset, so a failure before this call makes ok
    // false too.
    if (ok)
        *ok = complete && stream.status() == QDataStream::Ok;
    return value;
}






MetricValue operator-(const MetricValue &value)
{
    MetricValue negated;
    switch (value.m_type) {
    case MetricValue::UInt64:
    case MetricValue::Int64:
        negated.m_type = MetricValue::Int64;
        // Unsigned subtraction wraps by definition, where negating the smallest qint64 would be
        // undefined: 5 becomes 2^64 - 5, the bits of -5, and -2^63 stays itself.
        negated.m_payload.u = quint64(0) - value.m_payload.u;
        break;
    case MetricValue::Double:
        negated.m_type = MetricValue::Double;
        negated.m_payload.d = -value.m_payload.d;
        break;
    case MetricValue::Undefined:
        break;
    }
    return negated;
}




MetricValue sqrt(const MetricValue &value)
{
    return MetricValue(std::sqrt(value.toDouble()));
}
