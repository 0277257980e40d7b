#include "profiler/data/metricvalue.h"

#include <QDataStream>
#include <QDebug>

#include <cmath>
#include <limits>

namespace {

void warnUnsupported()
{
    qWarning("unsupported datatype");
}

// The wrapping 64-bit result of an integer operation (the bits are the same
// for signed and unsigned operands).
quint64 integerResult(int operation, quint64 a, quint64 b)
{
    switch (operation) {
    case 0:
        return a + b;
    case 1:
        return a - b;
    default:
        return a * b;
    }
}

double doubleResult(int operation, double a, double b)
{
    switch (operation) {
    case 0:
        return a + b;
    case 1:
        return a - b;
    case 2:
        return a * b;
    default:
        return a / b;
    }
}

} // namespace

double MetricValue::toDouble() const
{
    switch (m_type) {
    case UInt64:
        return double(m_payload.u);
    case Int64:
        return double(m_payload.i);
    case Double:
        return m_payload.d;
    case Undefined:
        break;
    }
    warnUnsupported();
    return std::numeric_limits<double>::quiet_NaN();
}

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

bool MetricValue::isIdenticalTo(const MetricValue &other) const
{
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

QString MetricValue::toDebugString() const
{
    return toString() + QLatin1String(" of type ") + QString::number(int(m_type));
}

MetricValue MetricValue::fromString(const QString &text)
{
    if (text.contains(QLatin1Char('.')))
        return MetricValue(text.toDouble());
    if (text.startsWith(QLatin1Char('-')))
        return MetricValue(text.toLongLong(nullptr, 10));
    if (text.startsWith(QLatin1Char('<')))
        return MetricValue();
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
    if (ok)
        *ok = complete && stream.status() == QDataStream::Ok;
    return value;
}

MetricValue &MetricValue::applyScalar(Operation operation, const MetricValue &x)
{
    if (m_type == Undefined || x.m_type == Undefined)
        return *this;
    if (operation == Divide || m_type == Double || x.m_type == Double) {
        m_payload.d = doubleResult(operation, toDouble(), x.toDouble());
        m_type = Double;
        return *this;
    }
    // Both integers: unsigned stays unsigned only for an unsigned right side
    // and an addition or a product.
    const bool staysUnsigned = m_type == UInt64 && x.m_type == UInt64 && operation != Subtract;
    m_payload.u = integerResult(operation, m_payload.u, x.m_payload.u);
    m_type = staysUnsigned ? UInt64 : Int64;
    return *this;
}

MetricValue &MetricValue::operator+=(const MetricValue &other)
{
    if (m_type == Undefined) {
        *this = other;
        return *this;
    }
    return applyScalar(Add, other);
}

MetricValue &MetricValue::operator-=(const MetricValue &other)
{
    if (m_type == Undefined) {
        *this = -other;
        return *this;
    }
    return applyScalar(Subtract, other);
}

MetricValue &MetricValue::operator*=(const MetricValue &other)
{
    return applyScalar(Multiply, other);
}

MetricValue &MetricValue::operator/=(const MetricValue &other)
{
    return applyScalar(Divide, other);
}

MetricValue operator-(const MetricValue &value)
{
    MetricValue negated;
    switch (value.m_type) {
    case MetricValue::UInt64:
    case MetricValue::Int64:
        negated.m_type = MetricValue::Int64;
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

bool operator==(const MetricValue &a, const MetricValue &b)
{
    if (a.isUndefined() || b.isUndefined())
        return false;
    if (a.isDouble() || b.isDouble())
        return a.toDouble() == b.toDouble();
    if (a.m_type == b.m_type)
        return a.m_payload.u == b.m_payload.u;
    // One signed, one unsigned: a negative number equals no unsigned one.
    const MetricValue &signedSide = a.m_type == MetricValue::Int64 ? a : b;
    const MetricValue &unsignedSide = a.m_type == MetricValue::Int64 ? b : a;
    return signedSide.m_payload.i >= 0 && signedSide.m_payload.u == unsignedSide.m_payload.u;
}

bool metricValueLess(const MetricValue &a, const MetricValue &b)
{
    if (a.isUndefined() || b.isUndefined())
        return false;
    if (a.isDouble() || b.isDouble())
        return a.toDouble() < b.toDouble();
    if (a.m_type == MetricValue::Int64 && b.m_type == MetricValue::Int64)
        return a.m_payload.i < b.m_payload.i;
    if (b.m_type == MetricValue::Int64 && b.m_payload.i < 0)
        return false;
    if (a.m_type == MetricValue::Int64 && a.m_payload.i < 0)
        return true;
    return a.m_payload.u < b.m_payload.u;
}

MetricValue safeMultiply(MetricValue a, MetricValue b)
{
    if (a.isUndefined() || a.isDouble())
        return a * b;
    const double product = a.toDouble() * b.toDouble();
    const double bound = 9223372036854775808.0; // 2^63
    const bool inRange = a.type() == MetricValue::UInt64 ? (product > 0 && product < 2 * bound)
                                                         : (product > -bound && product < bound);
    if (!inRange) {
        a.convertToDouble();
        b.convertToDouble();
    }
    return a * b;
}

MetricValue sqrt(const MetricValue &value)
{
    return MetricValue(std::sqrt(value.toDouble()));
}
