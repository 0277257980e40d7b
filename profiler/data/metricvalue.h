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

#include <QMetaType>
#include <QString>

#include <QtGlobal>

#include <type_traits>

class QDataStream;
class QVariant;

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
    // The 64 bits of an integer's payload (a signed one in two's
    // complement); meaningless for the other kinds.
    quint64 integerBits() const { return m_payload.u; }
    // The number of a Double; meaningless for the other kinds.
    double doublePayload() const { return m_payload.d; }
    // toDouble() of a defined value (meaningless for an undefined one),
    // without the warning's call.
    double definedToDouble() const
    {
        return m_type == Double ? m_payload.d : m_type == UInt64 ? double(m_payload.u) : double(m_payload.i);
    }
    bool isUndefined() const { return m_type == Undefined; }
    bool isDouble() const { return m_type == Double; }

    // Integers convert as the C conversions do, unsigned ones as unsigned;
    // an undefined value logs "unsupported datatype" and gives a quiet NaN.
    double toDouble() const;
    // Integers become the double of the same value; an undefined value logs
    // "unsupported datatype" and becomes the double 0.
    void convertToDouble();

    // Conversions that never fail: a value that does not fit logs "type
    // conversion would overflow" (an undefined one "unsupported datatype")
    // and gives 0. Doubles are truncated toward zero; a double beyond the
    // target's range gives the nearest bound (a negative one 0 for the
    // unsigned form), and a NaN gives 0, each with the overflow warning.
    qint64 toInt64() const;
    quint64 toUInt64() const;
    // Integers only: a double logs "invalid type conversion" and gives 0.
    int toInt() const;
    // A QVariant of the payload's own type; an invalid one for an undefined
    // value (with "unsupported datatype").
    QVariant toVariant() const;
    // Only the 64-bit integer types and double are taken; any other variant
    // (32-bit integers and texts too) logs "unsupported datatype" and gives
    // an undefined value.
    static MetricValue fromVariant(const QVariant &variant);
    // A double becomes the signed integer rounded half away from zero (2.5
    // gives 3, -2.5 gives -3; beyond the range the nearest bound, NaN 0);
    // other kinds are returned as they are.
    MetricValue rounded() const;

    // Same tag and same payload: the integer bits, or doubles that compare
    // equal (so NaN is identical to nothing). Two undefined values are
    // identical.
    bool isIdenticalTo(const MetricValue &other) const;

    // Integers in decimal; a double in the 'g' format with 15 significant
    // digits (2.0 gives "2", 1e20 gives "1e+20"); "<undefined>".
    QString toString() const;
    // A double in English fixed notation with exactly that many decimals and
    // group separators (1234.5 with 2 gives "1,234.50"); other kinds as
    // toString().
    QString toString(int decimals) const;
    // The same with that many significant digits.
    QString toStringSignificant(int digits) const;
    // toString() of an integer or undefined value; a double logs "invalid
    // type conversion" and gives an empty text.
    QString toIntegerString() const;
    // toString(), " of type " and the tag number ("42 of type 1").
    QString toDebugString() const;
    // A text holding a '.' reads as a double (C locale), and so does one
    // that reads whole as a double in exponent form or as an infinity or
    // NaN, so that every text toString() writes reads back as its value;
    // otherwise one starting with '-' as a signed integer; one starting
    // with '<' as undefined; anything else as an unsigned integer. Text that
    // does not parse gives 0 of the chosen kind.
    static MetricValue fromString(const QString &text);
    static MetricValue fromString(const QStringRef &text);

    // The tag as one byte, then the payload for the three defined kinds:
    // integers as 64-bit integers, a double as the stream's floating-point
    // form. With the stream's defaults the unsigned 5 is 01 00 00 00 00 00 00
    // 00 05 and undefined the single byte 00.
    void toDataStream(QDataStream &stream) const;
    // Fails (ok false) on a tag above 3, without reading a payload, and when
    // the stream's status is not Ok after the read; a failed read gives an
    // undefined value.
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
    // toDouble() of an undefined value: the warning and a quiet NaN.
    static double undefinedToDouble();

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
inline bool operator==(const MetricValue &a, const MetricValue &b);
inline bool metricValueLess(const MetricValue &a, const MetricValue &b);
inline bool operator!=(const MetricValue &a, const MetricValue &b) { return !(a == b); }
Q_ALWAYS_INLINE bool operator<(const MetricValue &a, const MetricValue &b) { return metricValueLess(a, b); }
Q_ALWAYS_INLINE bool operator>(const MetricValue &a, const MetricValue &b) { return metricValueLess(b, a); }
inline bool operator<=(const MetricValue &a, const MetricValue &b) { return a == b || a < b; }
inline bool operator>=(const MetricValue &a, const MetricValue &b) { return a == b || a > b; }

// The product a × b, done in double when the integer product would leave
// the range of a's type (strictly: an unsigned product of 0 counts as out
// of range too).
inline MetricValue safeMultiply(MetricValue a, MetricValue b);
// The double square root of toDouble().
MetricValue sqrt(const MetricValue &value);
// b when b > a, else a (so the first argument wins ties and undefined
// comparisons).
inline MetricValue max(const MetricValue &a, const MetricValue &b) { return b > a ? b : a; }
inline MetricValue min(const MetricValue &a, const MetricValue &b) { return b < a ? b : a; }

// The arithmetic and the comparisons run for every figure of every merged
// statistic, so they are defined here, where the compiler can inline them.

Q_ALWAYS_INLINE double MetricValue::toDouble() const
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
    return undefinedToDouble();
}

inline MetricValue &MetricValue::applyScalar(Operation operation, const MetricValue &x)
{
    if (m_type == Undefined || x.m_type == Undefined)
        return *this;
    if (operation == Divide || m_type == Double || x.m_type == Double) {
        const double a = toDouble();
        const double b = x.toDouble();
        switch (operation) {
        case Add:
            m_payload.d = a + b;
            break;
        case Subtract:
            m_payload.d = a - b;
            break;
        case Multiply:
            m_payload.d = a * b;
            break;
        case Divide:
            m_payload.d = a / b;
            break;
        }
        m_type = Double;
        return *this;
    }
    // Both integers: unsigned stays unsigned only for an unsigned right side
    // and an addition or a product. The wrapping 64-bit result has the same
    // bits for signed and unsigned operands.
    const bool staysUnsigned = m_type == UInt64 && x.m_type == UInt64 && operation != Subtract;
    const quint64 a = m_payload.u;
    const quint64 b = x.m_payload.u;
    m_payload.u = operation == Add ? a + b : operation == Subtract ? a - b : a * b;
    m_type = staysUnsigned ? UInt64 : Int64;
    return *this;
}

inline MetricValue &MetricValue::operator+=(const MetricValue &other)
{
    if (m_type == Undefined) {
        *this = other;
        return *this;
    }
    return applyScalar(Add, other);
}

inline MetricValue &MetricValue::operator-=(const MetricValue &other)
{
    if (m_type == Undefined) {
        *this = -other;
        return *this;
    }
    return applyScalar(Subtract, other);
}

inline MetricValue &MetricValue::operator*=(const MetricValue &other)
{
    return applyScalar(Multiply, other);
}

inline MetricValue &MetricValue::operator/=(const MetricValue &other)
{
    return applyScalar(Divide, other);
}

inline bool operator==(const MetricValue &a, const MetricValue &b)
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

Q_ALWAYS_INLINE bool metricValueLess(const MetricValue &a, const MetricValue &b)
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

inline MetricValue safeMultiply(MetricValue a, MetricValue b)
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

Q_DECLARE_METATYPE(MetricValue)
