#pragma once

// The number of a sampled metric value: an unsigned or signed 64-bit
// integer or a double, tagged with its kind, or undefined.
//
// Arithmetic keeps integers exact as long as the operands are integers and
// falls back to double as soon as a double takes part; division always
// gives a double. Integer arithmetic wraps; only safeMultiply() watches for
// overflow. Comparisons work across the kinds by value and are false
// whenever a side is undefined or a NaN.
//
// A right operand may be another MetricValue or a plain number. The two
// differ only for an undefined left side: adding or subtracting a
// MetricValue to an undefined value takes the right side (negated for the
// subtraction), while a plain number leaves it undefined.

#include <QString>
#include <QtGlobal>

#include <type_traits>

class QDataStream;

class MetricValue
{
public:
    // The numbers are fixed: they appear in the stream and debug forms.
    enum Type { Undefined = 0, UInt64 = 1, Int64 = 2, Double = 3 };

    MetricValue() = default;
    MetricValue(int value) : m_type(Int64) { m_payload.i = value; }                       // NOLINT
    MetricValue(long value) : m_type(Int64) { m_payload.i = value; }                      // NOLINT
    MetricValue(long long value) : m_type(Int64) { m_payload.i = value; }                 // NOLINT
    MetricValue(unsigned int value) : m_type(UInt64) { m_payload.u = value; }             // NOLINT
    MetricValue(unsigned long value) : m_type(UInt64) { m_payload.u = value; }            // NOLINT
    MetricValue(unsigned long long value) : m_type(UInt64) { m_payload.u = value; }       // NOLINT
    MetricValue(double value) : m_type(Double) { m_payload.d = value; }                   // NOLINT

    Type type() const { return m_type; }
    bool isUndefined() const { return m_type == Undefined; }
    bool isDouble() const { return m_type == Double; }

    // Integers convert as the C conversions do, unsigned ones as unsigned;
    // an undefined value logs "unsupported datatype" and gives a quiet NaN.
    double toDouble() const;
    // Integers become the double of the same value; an undefined value logs
    // "unsupported datatype" and becomes the double 0.
    void convertToDouble();

    // Same tag and same payload: the integer bits, or doubles that compare
    // equal (so NaN is identical to nothing). Two undefined values are
    // identical.
    bool isIdenticalTo(const MetricValue &other) const;

    // Integers in decimal; a double in the 'g' format with 15 significant
    // digits (2.0 gives "2", 1e20 gives "1e+20"); "<undefined>".
    QString toString() const;
    // toString(), " of type " and the tag number ("42 of type 1").
    QString toDebugString() const;
    // A text holding a '.' reads as a double (C locale); one starting with
    // '-' as a signed integer; one starting with '<' as undefined; anything
    // else as an unsigned integer. Text that does not parse gives 0 of the
    // chosen kind.
    static MetricValue fromString(const QString &text);

    // The tag as one byte, then the 8-byte payload for the three defined
    // kinds.
    void toDataStream(QDataStream &stream) const;
    // Fails (ok false) on a tag above 3, without reading a payload, and when
    // the stream's status is not Ok after the read.
    static MetricValue fromDataStream(QDataStream &stream, bool *ok = nullptr);

    MetricValue &operator+=(const MetricValue &other);
    MetricValue &operator-=(const MetricValue &other);
    MetricValue &operator*=(const MetricValue &other);
    MetricValue &operator/=(const MetricValue &other);

    template <typename T, typename = std::enable_if_t<std::is_arithmetic<T>::value>>
    MetricValue &operator+=(T x) { return applyScalar(Add, MetricValue(x)); }
    template <typename T, typename = std::enable_if_t<std::is_arithmetic<T>::value>>
    MetricValue &operator-=(T x) { return applyScalar(Subtract, MetricValue(x)); }
    template <typename T, typename = std::enable_if_t<std::is_arithmetic<T>::value>>
    MetricValue &operator*=(T x) { return applyScalar(Multiply, MetricValue(x)); }
    template <typename T, typename = std::enable_if_t<std::is_arithmetic<T>::value>>
    MetricValue &operator/=(T x) { return applyScalar(Divide, MetricValue(x)); }

private:
    enum Operation { Add, Subtract, Multiply, Divide };

    union Payload {
        quint64 u;
        qint64 i;
        double d;
    };

    // The rule for a defined right operand: the left side's kind and the
    // right side's kind decide the kind of the result.
    MetricValue &applyScalar(Operation operation, const MetricValue &x);

    Type m_type = Undefined;
    Payload m_payload{0};

    friend MetricValue operator-(const MetricValue &value);
    friend bool metricValueLess(const MetricValue &a, const MetricValue &b);
    friend bool operator==(const MetricValue &a, const MetricValue &b);
};

// Integers become signed (two's-complement negation), doubles stay double,
// an undefined value stays undefined.
MetricValue operator-(const MetricValue &value);

inline MetricValue operator+(MetricValue a, const MetricValue &b) { return a += b; }
inline MetricValue operator-(MetricValue a, const MetricValue &b) { return a -= b; }
inline MetricValue operator*(MetricValue a, const MetricValue &b) { return a *= b; }
inline MetricValue operator/(MetricValue a, const MetricValue &b) { return a /= b; }

template <typename T, typename = std::enable_if_t<std::is_arithmetic<T>::value>>
MetricValue operator+(MetricValue a, T x) { return a += x; }
template <typename T, typename = std::enable_if_t<std::is_arithmetic<T>::value>>
MetricValue operator-(MetricValue a, T x) { return a -= x; }
template <typename T, typename = std::enable_if_t<std::is_arithmetic<T>::value>>
MetricValue operator*(MetricValue a, T x) { return a *= x; }
template <typename T, typename = std::enable_if_t<std::is_arithmetic<T>::value>>
MetricValue operator/(MetricValue a, T x) { return a /= x; }

// Numeric comparisons across the kinds; every one is false when a side is
// undefined or a NaN, except != which is then true.
bool operator==(const MetricValue &a, const MetricValue &b);
bool metricValueLess(const MetricValue &a, const MetricValue &b);
inline bool operator!=(const MetricValue &a, const MetricValue &b) { return !(a == b); }
inline bool operator<(const MetricValue &a, const MetricValue &b) { return metricValueLess(a, b); }
inline bool operator>(const MetricValue &a, const MetricValue &b) { return metricValueLess(b, a); }
inline bool operator<=(const MetricValue &a, const MetricValue &b) { return a == b || a < b; }
inline bool operator>=(const MetricValue &a, const MetricValue &b) { return a == b || a > b; }

// The product a × b, done in double when the integer product would leave
// the range of a's type (strictly: an unsigned product of 0 counts as out
// of range too).
MetricValue safeMultiply(MetricValue a, MetricValue b);
// The double square root of toDouble().
MetricValue sqrt(const MetricValue &value);
// b when b > a, else a (so the first argument wins ties and undefined
// comparisons).
inline MetricValue max(const MetricValue &a, const MetricValue &b) { return b > a ? b : a; }
inline MetricValue min(const MetricValue &a, const MetricValue &b) { return b < a ? b : a; }
