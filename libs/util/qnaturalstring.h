#pragma once

#include "libs/util/kyrutil_global.h"

#include <QLatin1String>
#include <QString>

// A string that sorts by what it means: integers and other numbers by value,
// then complex numbers written "re + im * I", then complex numbers written
// "(re,im)", then every other text in the user's locale order.
//
// Comparison is not thread-safe: it fills the number caches of its
// arguments. Compare on one thread at a time.
class KYR_UTIL_EXPORT QNaturalString
{
public:
    QNaturalString() = default;
    QNaturalString(const QString &text) : m_text(text) {} // NOLINT(google-explicit-constructor)
    QNaturalString(const QLatin1String &text) : m_text(text) {} // NOLINT(google-explicit-constructor)
    QNaturalString(const QNaturalString &other) = default;
    QNaturalString &operator=(const QNaturalString &other) = default;
    ~QNaturalString() = default;

    // The text the value was made from.
    const QString &text() const { return m_text; }

    // The text as a floating-point number; a successful parse is cached.
    double toDouble(bool *ok = nullptr) const;

    static int compare(const QNaturalString &a, const QNaturalString &b);

    bool operator==(const QNaturalString &other) const { return compare(*this, other) == 0; }
    bool operator!=(const QNaturalString &other) const { return compare(*this, other) != 0; }
    bool operator<(const QNaturalString &other) const { return compare(*this, other) < 0; }
    bool operator<=(const QNaturalString &other) const { return compare(*this, other) <= 0; }
    bool operator>(const QNaturalString &other) const { return compare(*this, other) > 0; }
    bool operator>=(const QNaturalString &other) const { return compare(*this, other) >= 0; }

private:
    friend class tst_NaturalString;

    QString m_text;
    mutable bool m_numberValid = false;
    mutable double m_number = 0;
};
