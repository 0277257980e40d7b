#pragma once

// The number of a sampled metric value: an unsigned or signed 64-bit
// integer or a double, tagged with its kind, or undefined. This form holds
// what the display of metric values needs: construction, the tag, the
// value as a double, negation, division by a double and the comparison with
// a plain integer.

#include <QtGlobal>

class MetricValue
{
public:
    // The numbers are fixed: they appear in the stream and debug forms.
    enum Type { Undefined = 0, UInt64 = 1, Int64 = 2, Double = 3 };

    MetricValue() = default;
    MetricValue(int value) : m_type(Int64) { m_payload.i = value; }                   // NOLINT
    MetricValue(qint64 value) : m_type(Int64) { m_payload.i = value; }                // NOLINT
    MetricValue(unsigned int value) : m_type(UInt64) { m_payload.u = value; }         // NOLINT
    MetricValue(quint64 value) : m_type(UInt64) { m_payload.u = value; }              // NOLINT
    MetricValue(double value) : m_type(Double) { m_payload.d = value; }               // NOLINT

    Type type() const { return m_type; }
    bool isUndefined() const { return m_type == Undefined; }
    bool isDouble() const { return m_type == Double; }

    // Integers convert as the C conversions do, unsigned ones as unsigned;
    // an undefined value logs "unsupported datatype" and gives a quiet NaN.
    double toDouble() const;

    // False for an undefined value or a NaN.
    bool operator>=(int value) const;

private:
    union Payload {
        quint64 u;
        qint64 i;
        double d;
    };

    Type m_type = Undefined;
    Payload m_payload{0};

    friend MetricValue operator-(const MetricValue &value);
};

// Integers become signed (two's-complement negation), doubles stay double,
// an undefined value stays undefined.
MetricValue operator-(const MetricValue &value);
// Always a double: toDouble() of the value divided by the divisor.
double operator/(const MetricValue &value, double divisor);
