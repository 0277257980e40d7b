#pragma once

#include "common/wirestream.h"

#include <QDataStream>

// The result of a portal call: a value together with a flag that says whether
// the call was made and carried out. An invalid Maybe's value must not be
// relied on.
template <typename T>
class Maybe
{
public:
    // Invalid, with T's default value (a null string for QString).
    Maybe() : m_value(), m_valid(false) {}
    // Valid, holding the value.
    Maybe(const T &value) : m_value(value), m_valid(true) {}
    // The given flag and value.
    Maybe(bool valid, const T &value) : m_value(value), m_valid(valid) {}

    bool isValid() const { return m_valid; }
    const T &value() const { return m_value; }
    // The value, or `fallback` when this is invalid.
    T valueOr(const T &fallback) const { return m_valid ? m_value : fallback; }

    bool operator==(const Maybe &other) const
    {
        return m_valid == other.m_valid && m_value == other.m_value;
    }
    bool operator!=(const Maybe &other) const { return !(*this == other); }

private:
    T m_value;
    bool m_valid;
};

// Stream form: the flag as a bool, then the value in its own stream form.
template <typename T>
QDataStream &operator<<(QDataStream &stream, const Maybe<T> &maybe)
{
    return stream << maybe.isValid() << maybe.value();
}

template <typename T>
QDataStream &operator>>(QDataStream &stream, Maybe<T> &maybe)
{
    bool valid = false;
    T value{};
    stream >> valid;
    Wire::read(stream, value);
    // A stream that ran out part-way leaves the target as it was.
    if (stream.status() == QDataStream::Ok)
        maybe = Maybe<T>(valid, value);
    return stream;
}
