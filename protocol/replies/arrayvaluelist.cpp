/*
 * Holds values as separate items or as one packed text, and joins items into text on request. The
 * count is worked out when first asked for, from the items if there are any, while packedText()
 * prefers the text.
 */
#include "protocol/replies/arrayvaluelist.h"

ArrayValueList::ArrayValueList(bool commaSpace, bool quoted)
    : m_commaSpace(commaSpace), m_quoted(quoted), m_count(0)
{
}

ArrayValueList::ArrayValueList(const QString &text, bool commaSpace, bool quoted)
    : m_text(text), m_commaSpace(commaSpace), m_quoted(quoted)
{
}

ArrayValueList::ArrayValueList(const QStringList &items, bool commaSpace, bool quoted)
    : m_items(items), m_commaSpace(commaSpace), m_quoted(quoted)
{
}

ArrayValueList::ArrayValueList(const ArrayValueList &other)
    : m_items(other.m_items), m_text(other.m_text), m_commaSpace(other.m_commaSpace), m_quoted(other.m_quoted)
{
}

ArrayValueList &ArrayValueList::operator=(const ArrayValueList &other)
{
    m_items = other.m_items;
    m_text = other.m_text;
    m_commaSpace = other.m_commaSpace;
    m_quoted = other.m_quoted;
    // The other list's count is not taken over; the next count() call works it out from the
    // members just copied.
    m_count = -1;
    return *this;
}

int ArrayValueList::count() const
{
    if (m_count >= 0)
        return m_count;
    // A text that is empty but not null counts as one empty value; "1,2,3" has two separators and
    // gives 3.
    if (!m_items.isEmpty())
        m_count = m_items.size();
    else if (m_text.isNull())
        m_count = 0;
    else
        m_count = m_text.count(m_commaSpace ? QStringLiteral(", ") : QStringLiteral(",")) + 1;
    return m_count;
}

QString ArrayValueList::packedText() const
{
    if (!m_text.isNull() || m_items.isEmpty())
        return m_text;
    QStringList pieces;
    for (QString item : m_items) {
        // The loop variable is a copy, so doubling its quotes leaves m_items unchanged: a"b is
        // packed as "a""b".
        if (m_quoted)
            item = QLatin1Char('"') + item.replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
        pieces.append(item);
    }
    return pieces.join(m_commaSpace ? QStringLiteral(", ") : QStringLiteral(","));
}
