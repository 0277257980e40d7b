#include "libs/util/qnaturalstring.h"

#include <QRegularExpression>

namespace {

#define KYR_FLOAT_PATTERN "([-+]?[0-9]*\\.?[0-9]+(?:[eE][-+]?[0-9]+)?)"

// Complex numbers as "re + im * I" and as "(re,im)". Compiled once, on first
// use; matching the whole text.
const QRegularExpression &plusTimesIPattern()
{
    static const QRegularExpression re(QRegularExpression::anchoredPattern(
        QStringLiteral(KYR_FLOAT_PATTERN " \\+ " KYR_FLOAT_PATTERN " \\* I")));
    return re;
}

const QRegularExpression &parenthesisedPattern()
{
    static const QRegularExpression re(QRegularExpression::anchoredPattern(
        QStringLiteral("\\(" KYR_FLOAT_PATTERN "," KYR_FLOAT_PATTERN "\\)")));
    return re;
}

#undef KYR_FLOAT_PATTERN

template <typename T>
int threeWay(T a, T b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Compares the complex forms of two texts with one pattern. Returns true with
// the result when the pattern decides the order; false to go on.
bool compareComplex(const QRegularExpression &re, const QString &a, const QString &b, int *result)
{
    const QRegularExpressionMatch ma = re.match(a);
    const QRegularExpressionMatch mb = re.match(b);
    if (!ma.hasMatch() && !mb.hasMatch())
        return false;
    if (!mb.hasMatch()) {
        *result = -1;
        return true;
    }
    if (!ma.hasMatch()) {
        *result = 1;
        return true;
    }

    for (int part = 1; part <= 2; ++part) {
        bool okA = false;
        bool okB = false;
        const double va = ma.captured(part).toDouble(&okA);
        const double vb = mb.captured(part).toDouble(&okB);
        if (!okA) {
            if (okB) {
                *result = 1;
                return true;
            }
            return false;
        }
        if (!okB) {
            *result = -1;
            return true;
        }
        const int order = threeWay(va, vb);
        if (order != 0 || part == 2) {
            *result = order;
            return true;
        }
    }
    return false;
}

} // namespace

double QNaturalString::toDouble(bool *ok) const
{
    if (!m_numberValid) {
        bool parsed = false;
        m_number = m_text.toDouble(&parsed);
        m_numberValid = parsed;
    }
    if (ok)
        *ok = m_numberValid;
    return m_number;
}

int QNaturalString::compare(const QNaturalString &a, const QNaturalString &b)
{
    bool okA = false;
    bool okB = false;

    const qulonglong ua = a.m_text.toULongLong(&okA, 10);
    if (okA) {
        const qulonglong ub = b.m_text.toULongLong(&okB, 10);
        if (okB)
            return threeWay(ua, ub);
    }

    const qlonglong sa = a.m_text.toLongLong(&okA, 10);
    if (okA) {
        const qlonglong sb = b.m_text.toLongLong(&okB, 10);
        if (okB)
            return threeWay(sa, sb);
    }

    const double da = a.toDouble(&okA);
    const double db = b.toDouble(&okB);
    if (okA && okB)
        return threeWay(da, db); // NaN against anything compares as 0
    if (okA)
        return -1;
    if (okB)
        return 1;

    int result = 0;
    if (compareComplex(plusTimesIPattern(), a.m_text, b.m_text, &result))
        return result;
    if (compareComplex(parenthesisedPattern(), a.m_text, b.m_text, &result))
        return result;

    return QString::localeAwareCompare(a.m_text, b.m_text);
}
