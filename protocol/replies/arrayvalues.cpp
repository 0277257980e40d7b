/*
 * Holds one run's values as items or packed text and converts between the two on demand. values()
 * unpacks the text into m_items and keeps it there, so later calls to count(), values() and
 * slice() work from the items, while packedText() still returns the original text. These const
 * methods write the mutable m_items and m_count. Two scanners handle double-quoted text, one
 * counting and one unpacking, and both must split a text in the same way.
 */
#include "protocol/replies/arrayvalues.h"

ArrayValues::ArrayValues(bool commaSpace, bool quoted)
    : m_commaSpace(commaSpace), m_quoted(quoted), m_count(0)
{
}

ArrayValues::ArrayValues(const QString &text, bool commaSpace, bool quoted)
    : m_text(text), m_commaSpace(commaSpace), m_quoted(quoted)
{
}

ArrayValues::ArrayValues(const QStringList &items, bool commaSpace, bool quoted)
    : m_items(items), m_commaSpace(commaSpace), m_quoted(quoted)
{
}

// m_count is left out on purpose of the list and starts at -1 from its member initializer.
ArrayValues::ArrayValues(const ArrayValues &other)
    : m_items(other.m_items), m_text(other.m_text), m_commaSpace(other.m_commaSpace), m_quoted(other.m_quoted)
{
}

ArrayValues &ArrayValues::operator=(const ArrayValues &other)
{
    m_items = other.m_items;
    m_text = other.m_text;
    m_commaSpace = other.m_commaSpace;
    m_quoted = other.m_quoted;
    m_count = -1;
    return *this;
}

namespace {

// The number of values in a packed text whose values are each in double
// quotes: a separator inside a value does not count.
int quotedArrayValueCount(const QString &text)
{
    int values = 0;
    const int size = text.size();
    int i = text.indexOf(QLatin1Char('"'));
    while (i >= 0 && i < size) {
        int j = i + 1;
        // Stops at a quote that is not followed by another one; a doubled quote is stepped over as
        // a pair. In "a,b","c" the first value closes at index 4, the next opens at 6, and the
        // result is 2. A value with no closing quote runs to the end and still counts.
        while (j < size && (text.at(j) != QLatin1Char('"') || (j + 1 < size && text.at(j + 1) == QLatin1Char('"'))))
            j += text.at(j) == QLatin1Char('"') ? 2 : 1;
        ++values;
        i = j + 1 < size ? text.indexOf(QLatin1Char('"'), j + 1) : -1;
    }
    return values;
}

} // namespace

int ArrayValues::count() const
{
    if (m_count >= 0)
        return m_count;
    // The choice of branch mirrors values(): an empty but non-null text counts as 1 here and
    // splits into one empty piece there.
    if (!m_items.isEmpty())
        m_count = m_items.size();
    else if (m_text.isNull())
        m_count = 0;
    else if (m_text.startsWith(QLatin1Char('"')))
        m_count = quotedArrayValueCount(m_text);
    else
        m_count = m_text.count(m_commaSpace ? QStringLiteral(", ") : QStringLiteral(",")) + 1;
    return m_count;
}

QString ArrayValues::packedText() const
{
    if (!m_text.isNull() || m_items.isEmpty())
        return m_text;
    QStringList pieces;
    for (QString item : m_items) {
        if (m_quoted)
            item = QLatin1Char('"') + item.replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
        pieces.append(item);
    }
    return pieces.join(m_commaSpace ? QStringLiteral(", ") : QStringLiteral(","));
}

namespace {

// The values of a packed text whose values are each in double quotes.
QStringList unquotedArrayValues(const QString &text)
{
    QStringList values;
    const int size = text.size();
    int i = 0;
    while (true) {
        const int open = text.indexOf(QLatin1Char('"'), i);
        if (open < 0)
            break;
        QString value;
        int j = open + 1;
        for (; j < size; ++j) {
            if (text.at(j) != QLatin1Char('"')) {
                value.append(text.at(j));
            } else if (j + 1 < size && text.at(j + 1) == QLatin1Char('"')) {
                // The first quote of a pair is kept and the extra step skips the second, so "a""b"
                // yields a"b.
                value.append(QLatin1Char('"'));
                ++j;
            } else {
                break;
            }
        }
        values.append(value);
        i = j + 1;
        if (i >= size)
            break;
    }
    return values;
}

} // namespace

QStringList ArrayValues::values() const
{
    // A null text means no values, so the empty item list is returned; splitting it would give one
    // empty value instead.
    if (!m_items.isEmpty() || m_text.isNull())
        return m_items;
    if (!m_text.isEmpty() && m_text.at(0) == QLatin1Char('"'))
        m_items = unquotedArrayValues(m_text);
    else
        m_items = m_text.split(m_commaSpace ? QStringLiteral(", ") : QStringLiteral(","));
    return m_items;
}

ArrayValues ArrayValues::slice(int position, int length) const
{
    // Returning a copy keeps the packed text as it is and avoids unpacking it when the whole run
    // is wanted.
    if (position == 0 && length >= count())
        return *this;
    // The part is held as items without a text, so its packedText() joins them again with the same
    // flags.
    return ArrayValues(values().mid(position, length), m_commaSpace, m_quoted);
}
