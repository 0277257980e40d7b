#pragma once

// One variable or expression of a variables reply: its name, the tag of the
// request item it answers, and the distinct values the processes reported
// for it. Values without children are kept by their text in natural order
// (so answers of many processes merge into one value per text); values with
// children (aggregates) are kept in arrival order and never combined. A
// record also carries the statistics of its values and a summary of them
// across the processes for the views' value charts.
//
// XML: <variable changed="yes" not_equal="yes"> with the children "name",
// "tag", "value"/"pointer_value" (see value.h), "statistics" (the body of a
// statistics reply) and "ranges" (see valuesummary.h).

#include "common/processset.h"
#include "libs/util/qnaturalstring.h"
#include "protocol/replies/valuesummary.h"

#include <QList>
#include <QString>

#include <map>
#include <memory>
#include <vector>

class QXmlStreamReader;
class QXmlStreamWriter;
class StatisticsResponse;
class Value;
class VariablesResponse;

class Variable
{
public:
    typedef std::map<QNaturalString, std::unique_ptr<Value>> ValueMap;
    typedef std::vector<std::unique_ptr<Value>> ValueList;

    Variable();
    // One value: a PointerValue unless `pointerLocation` is "not pointer";
    // with children it is an aggregate. The children are shared.
    Variable(const QString &name, int tag, const QNaturalString &valueText, VariablesResponse *children,
             const QString &type, const QString &rttiType, int language, int pointerLocation);
    // Deep: values and statistics are copied.
    Variable(const Variable &other);
    Variable &operator=(const Variable &) = delete;
    ~Variable();

    const QString &name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }
    bool isChanged() const { return m_changed; }
    void setChanged(bool changed) { m_changed = changed; }
    bool isNotEqual() const { return m_notEqual; }
    void setNotEqual(bool notEqual) { m_notEqual = notEqual; }

    // The values without children, by text; the record owns them.
    const ValueMap &values() const { return m_values; }
    // The values with children, in order; the record owns them.
    const ValueList &aggregates() const { return m_aggregates; }
    bool hasValues() const { return !m_values.empty() || !m_aggregates.empty(); }
    // Every value: by text first, then the aggregates.
    QList<Value *> allValues() const;
    // Stores a value (taking ownership): an aggregate is appended, any
    // other value replaces the one of the same text.
    void addValue(std::unique_ptr<Value> value);
    // Removes every value without children and returns the first of them
    // (null when there were none).
    std::unique_ptr<Value> takeLeafValues();

    // The record keeps ownership; null when there are none.
    StatisticsResponse *statistics() const { return m_statistics.get(); }
    // Replaces the earlier statistics.
    void setStatistics(std::unique_ptr<StatisticsResponse> statistics);

    const ValueSummary &summary() const { return m_summary; }
    ValueSummary &summary() { return m_summary; }

    // The text of the first value by text, or "" when there is none.
    QString firstValueText() const;

    // Deletes the values and statistics and empties the summary's buckets
    // (its texts stay).
    void deleteValues();
    // deleteValues(), then a null name and tag 0.
    void clear();
    // Takes over the other record's values, aggregates, summary, statistics
    // and flags (the other keeps no values and no statistics); name and tag
    // stay. Call deleteValues() first.
    void takeValuesFrom(Variable &other);
    // Drops the children of every aggregate; an empty text or one that
    // holds "..." becomes "<aggregate value>".
    void collapseAggregates();
    // The union of the threads of every value.
    ProcessSet threads() const;
    // Fills summary bucket `bucket` (0 to 23; any other index changes
    // nothing) from the first value's text.
    void fillBucket(int bucket);
    // Spreads the members of `all` over the 24 buckets and fills each from
    // the values whose threads it holds; then the lowest and highest texts
    // follow the numbers.
    void fillSummary(const ProcessSet &all);
    // A Fortran or C logical in any case: "true"/".true." give 1,
    // "false"/".false." give 0; false (and 0) for any other text.
    static bool logicalValue(const QString &text, int *number);
    // The bucket of `member` among the members of `all`, or -1 when `all`
    // does not hold it.
    static int bucketOf(int member, const ProcessSet &all);
    // Joins the other record's values (same texts merge), aggregates,
    // statistics and summary into this one. Name, tag and flags stay.
    bool merge(const Variable &other);
    void mergeRanges(const Variable &other);
    // Marks this record not equal when the other one is, or when their first
    // values by text differ.
    void mergeNotEqual(const Variable &other);
    bool hasTruncatedValue() const;

    // The reader stands on the "variable" start element and ends on its end
    // element; false (with *errorText) on a value or statistics that cannot
    // be read.
    bool readXml(QXmlStreamReader &reader, QString *errorText);
    void writeXml(QXmlStreamWriter &writer) const;

private:
    QString m_name;
    std::unique_ptr<StatisticsResponse> m_statistics;
    ValueMap m_values;
    ValueList m_aggregates;
    int m_tag = 0;
    ValueSummary m_summary;
    bool m_changed = false;
    bool m_notEqual = false;
};
