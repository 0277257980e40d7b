/*
 * Keeps one summary per name in a vector searched from the front: reading an unknown name stores
 * nothing, while writing to one through operator[] or insert() adds it.
 */
#include "protocol/replies/tracepointvalues.h"

int TracepointValues::find(const QString &name) const
{
    for (int i = 0; i < m_entries.size(); ++i) {
        if (m_entries.at(i).name == name)
            return i;
    }
    return -1;
}

ValueSummary TracepointValues::value(const QString &name) const
{
    const int at = find(name);
    return at < 0 ? ValueSummary() : m_entries.at(at).summary;
}

ValueSummary &TracepointValues::operator[](const QString &name)
{
    int at = find(name);
    if (at < 0) {
        at = m_entries.size();
        m_entries.append(Entry{name, ValueSummary()});
    }
    // The reference points into the vector, so it holds only until an entry is added or the list
    // is cleared.
    return m_entries[at].summary;
}

void TracepointValues::insert(const QString &name, const ValueSummary &summary)
{
    (*this)[name] = summary;
}

QStringList TracepointValues::keys() const
{
    QStringList names;
    names.reserve(m_entries.size());
    for (const Entry &entry : m_entries)
        names << entry.name;
    return names;
}
