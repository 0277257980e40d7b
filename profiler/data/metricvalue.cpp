#include "profiler/data/metricvalue.h"

#include <QDebug>

#include <limits>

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
    qWarning("unsupported datatype");
    return std::numeric_limits<double>::quiet_NaN();
}

bool MetricValue::operator>=(int value) const
{
    switch (m_type) {
    case UInt64:
        return value < 0 || m_payload.u >= quint64(value);
    case Int64:
        return m_payload.i >= value;
    case Double:
        return m_payload.d >= double(value);
    case Undefined:
        break;
    }
    return false;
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

double operator/(const MetricValue &value, double divisor)
{
    return value.toDouble() / divisor;
}
