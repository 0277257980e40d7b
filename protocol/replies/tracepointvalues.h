#pragma once

// The values one tracepoint hit recorded: a summary per variable name, in
// the order the record gives them (the tracepoint's own order of its
// variables), so that every view, log and saved page lists them the same
// way each time. A name met again keeps its place; a merge appends the
// names new to the hit in the other hit's order.
//
// A hit records a handful of variables, so a name is found by walking the
// list, which costs a hit less than a hash table of its own would.

#include "protocol/replies/valuesummary.h"

#include <QString>
#include <QStringList>
#include <QVector>

class TracepointValues
{
public:
    struct Entry
    {
        QString name;
        ValueSummary summary;

        bool operator==(const Entry &other) const { return name == other.name && summary == other.summary; }
    };
    using const_iterator = QVector<Entry>::const_iterator;

    int size() const { return m_entries.size(); }
    bool isEmpty() const { return m_entries.isEmpty(); }
    bool contains(const QString &name) const { return find(name) >= 0; }
    // The summary recorded for the name; an empty one when there is none.
    ValueSummary value(const QString &name) const;
    // The summary of the name, a new empty one added last when the name is
    // new.
    ValueSummary &operator[](const QString &name);
    // Sets the name's summary: in its place when the name is known, else
    // last.
    void insert(const QString &name, const ValueSummary &summary);
    void clear() { m_entries.clear(); }
    // The names in order.
    QStringList keys() const;

    const_iterator begin() const { return m_entries.constBegin(); }
    const_iterator end() const { return m_entries.constEnd(); }

    // The same names in the same order with the same summaries.
    bool operator==(const TracepointValues &other) const { return m_entries == other.m_entries; }
    bool operator!=(const TracepointValues &other) const { return !(*this == other); }

private:
    int find(const QString &name) const;

    QVector<Entry> m_entries;
};
