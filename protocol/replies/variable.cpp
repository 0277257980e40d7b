/*
 * Keeps the values of one expression in two stores: those without children in a map under their
 * text, those with children in a list. addValue() makes that choice for the constructor and the
 * XML reader, while copying and merging clone from store to store. Where one value stands for the
 * record, it is the first of the map, and the summary code falls back to the first aggregate.
 * Summaries come from spreading process numbers over a fixed row of buckets through bucketOf().
 */
#include "protocol/replies/variable.h"

#include "protocol/replies/pointervalue.h"
#include "protocol/replies/saxhandler.h"
#include "protocol/replies/statisticsresponse.h"
#include "protocol/replies/value.h"
#include "protocol/replies/variablesresponse.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

Variable::Variable() = default;

Variable::Variable(const QString &name, int tag, const QNaturalString &valueText, VariablesResponse *children,
                   const QString &type, const QString &rttiType, int language, int pointerLocation)
    : m_name(name), m_tag(tag)
{
    std::unique_ptr<Value> value;
    if (pointerLocation == PointerNotPointer)
        value = std::make_unique<Value>(valueText, children, type, rttiType, language);
    else
        value = std::make_unique<PointerValue>(pointerLocation, valueText, children, type, rttiType, language);
    addValue(std::move(value));
}

Variable::Variable(const Variable &other)
    : m_name(other.m_name),
      m_tag(other.m_tag),
      m_summary(other.m_summary),
      m_changed(other.m_changed),
      m_notEqual(other.m_notEqual)
{
    if (other.m_statistics)
        m_statistics = std::make_unique<StatisticsResponse>(*other.m_statistics);
    // A stored value may be a PointerValue, so it is duplicated through clone(); copying it as a
    // Value would slice it.
    for (const auto &entry : other.m_values)
        m_values.emplace(entry.first, std::unique_ptr<Value>(entry.second->clone()));
    for (const auto &aggregate : other.m_aggregates)
        m_aggregates.emplace_back(aggregate->clone());
}

Variable::~Variable() = default;

// The store is chosen once, on arrival. A value that loses its children later is not moved, so
// collapsed aggregates stay in the list.
void Variable::addValue(std::unique_ptr<Value> value)
{
    if (!value)
        return;
    if (value->hasChildren()) {
        m_aggregates.push_back(std::move(value));
        return;
    }
    // A second value of the same text destroys the first along with its threads; merge() is the
    // way to join two. Changing a stored value's scalar later does not move it to another key.
    const QNaturalString key = value->scalar();
    m_values[key] = std::move(value);
}

std::unique_ptr<Value> Variable::takeLeafValues()
{
    std::unique_ptr<Value> first;
    if (!m_values.empty())
        first = std::move(m_values.begin()->second);
    // The first slot now holds a null pointer, which firstValueText() would follow, so the map
    // must not keep it.
    m_values.clear();
    return first;
}

QList<Value *> Variable::allValues() const
{
    QList<Value *> all;
    for (const auto &entry : m_values)
        all.append(entry.second.get());
    for (const auto &aggregate : m_aggregates)
        all.append(aggregate.get());
    return all;
}

void Variable::setStatistics(std::unique_ptr<StatisticsResponse> statistics)
{
    m_statistics = std::move(statistics);
}

QString Variable::firstValueText() const
{
    if (m_values.empty())
        return QString(QLatin1String(""));
    return m_values.begin()->second->text();
}

void Variable::deleteValues()
{
    m_values.clear();
    m_aggregates.clear();
    m_statistics.reset();
    m_summary.clearBuckets();
}

bool Variable::merge(const Variable &other)
{
    // Aggregates are appended without looking for an equal one: two merged into a record with one
    // leave three.
    for (const auto &aggregate : other.m_aggregates)
        m_aggregates.emplace_back(aggregate->clone());
    // With "5" here and "5" and "7" in the other record, the two "5" values merge and "7" is
    // cloned in. The other record keeps its own.
    for (const auto &entry : other.m_values) {
        auto found = m_values.find(entry.first);
        if (found != m_values.end())
            found->second->merge(*entry.second);
        else
            m_values.emplace(entry.first, std::unique_ptr<Value>(entry.second->clone()));
    }
    if (other.m_statistics) {
        if (m_statistics)
            m_statistics->merge(nullptr, other.m_statistics.get());
        else
            m_statistics = std::make_unique<StatisticsResponse>(*other.m_statistics);
    }
    mergeRanges(other);
    return true;
}

void Variable::mergeRanges(const Variable &other)
{
    m_summary.merge(other.m_summary);
}

// The mark is sticky: once set, it stays. Only the first leaf of each record is compared, so the
// sets 1, 5 and 1, 7 count as equal, since both begin with 1.
void Variable::mergeNotEqual(const Variable &other)
{
    if (m_notEqual)
        return;
    if (other.m_notEqual || firstValueText() != other.firstValueText())
        m_notEqual = true;
}

bool Variable::hasTruncatedValue() const
{
    for (const auto &aggregate : m_aggregates) {
        if (aggregate->isTruncated())
            return true;
    }
    for (const auto &entry : m_values) {
        if (entry.second->isTruncated())
            return true;
    }
    return false;
}

// ------------------------------------------------------------ XML

bool Variable::readXml(QXmlStreamReader &reader, QString *errorText)
{
    const QXmlStreamAttributes attributes = reader.attributes();
    m_changed = attributes.value(QLatin1String("changed")) == QLatin1String("yes");
    m_notEqual = attributes.value(QLatin1String("not_equal")) == QLatin1String("yes");

    while (xmlNextChildElement(reader)) {
        // This is a view into the reader's own data, so the comparisons, including the one that
        // picks the value class, come before the reader advances.
        const QStringRef name = reader.name();
        if (name == QLatin1String("name")) {
            m_name = reader.readElementText();
        } else if (name == QLatin1String("tag")) {
            m_tag = reader.readElementText().toInt(nullptr, 10);
        } else if (name == QLatin1String("value") || name == QLatin1String("pointer_value")) {
            std::unique_ptr<Value> value;
            if (name == QLatin1String("value"))
                value = std::make_unique<Value>();
            else
                value = std::make_unique<PointerValue>();
            if (!value->readXml(reader, errorText))
                return false;
            // The store depends on whether the value has children, not on which of the two element
            // names was used.
            addValue(std::move(value));
        } else if (name == QLatin1String("statistics")) {
            auto statistics = std::make_unique<StatisticsResponse>();
            if (!statistics->readXml(reader, errorText))
                return false;
            m_statistics = std::move(statistics);
        } else if (name == QLatin1String("ranges")) {
            m_summary.readAttributes(reader.attributes());
            if (!xmlSkipToEndElement(reader))
                return false;
        } else if (!xmlSkipToEndElement(reader)) {
            return false;
        }
    }
    return !reader.hasError();
}

void Variable::writeXml(QXmlStreamWriter &writer) const
{
    writer.writeStartElement(QStringLiteral("variable"));
    // Attributes can only be added while the start tag is open, so both flags go out before the
    // first child.
    if (m_changed)
        writer.writeAttribute(QStringLiteral("changed"), QStringLiteral("yes"));
    if (m_notEqual)
        writer.writeAttribute(QStringLiteral("not_equal"), QStringLiteral("yes"));
    writer.writeTextElement(QStringLiteral("name"), m_name);
    if (m_tag != 0)
        writer.writeTextElement(QStringLiteral("tag"), QString::number(m_tag));
    for (const auto &entry : m_values)
        entry.second->writeXml(writer);
    for (const auto &aggregate : m_aggregates)
        aggregate->writeXml(writer);
    if (m_statistics) {
        writer.writeStartElement(QStringLiteral("statistics"));
        m_statistics->writeBody(writer);
        writer.writeEndElement();
    }
    m_summary.writeXml(writer);
    writer.writeEndElement();
}

// ------------------------------------------------------------ views' helpers

void Variable::clear()
{
    deleteValues();
    m_name = QString();
    m_tag = 0;
}

void Variable::takeValuesFrom(Variable &other)
{
    if (&other == this)
        return;
    m_values = std::move(other.m_values);
    m_aggregates = std::move(other.m_aggregates);
    m_statistics = std::move(other.m_statistics);
    m_summary = other.m_summary;
    m_changed = other.m_changed;
    m_notEqual = other.m_notEqual;
    // A moved-from container is only promised to be valid, not empty, so both are cleared. The
    // statistics pointer needs no such step: moving a unique_ptr leaves it null.
    other.m_values.clear();
    other.m_aggregates.clear();
}

void Variable::collapseAggregates()
{
    for (const auto &aggregate : m_aggregates) {
        // An elided text such as "{1, 2, ...}" is replaced, while a complete "{1, 2}" is kept.
        const QString text = aggregate->text();
        if (text.isEmpty() || text.contains(QLatin1String("...")))
            aggregate->setScalar(QNaturalString(QStringLiteral("<aggregate value>")));
        aggregate->setChildren(nullptr);
    }
}

ProcessSet Variable::threads() const
{
    ProcessSet all;
    for (const Value *value : allValues())
        all.unite(value->threads());
    return all;
}

bool Variable::logicalValue(const QString &text, int *number)
{
    const QString word = text.toLower();
    // -1 stands for no match: ".TRUE." stores 1 and returns true, "maybe" stores 0 and returns
    // false.
    int value = -1;
    if (word == QLatin1String("true") || word == QLatin1String(".true."))
        value = 1;
    else if (word == QLatin1String("false") || word == QLatin1String(".false."))
        value = 0;
    if (number)
        *number = value < 0 ? 0 : value;
    return value >= 0;
}

namespace {

// A value text as a number: decimal floating point, else the text up to the
// first space as a hexadecimal integer ("0x" allowed), else a logical.
bool variableNumber(const QString &text, double *number)
{
    // The order decides how ambiguous text reads: "10" is ten, not sixteen. "0x1f main" fails as a
    // decimal, is cut to "1f" and gives 31. Bare hexadecimal digits pass too, so "abc" gives 2748.
    bool ok = false;
    *number = text.toDouble(&ok);
    if (ok)
        return true;
    QString head = text.section(QLatin1Char(' '), 0, 0);
    if (head.startsWith(QLatin1String("0x")) || head.startsWith(QLatin1String("0X")))
        head = head.mid(2);
    const qulonglong hex = head.toULongLong(&ok, 16);
    if (ok) {
        *number = double(hex);
        return true;
    }
    int logical = 0;
    if (Variable::logicalValue(text, &logical)) {
        *number = logical;
        return true;
    }
    return false;
}

// Puts the reading of one value text into a bucket: its number, or an
// error mark.
void fillVariableBucket(SummaryBucket &bucket, const QString &text)
{
    double number = 0;
    if (!text.isNull() && variableNumber(text, &number)) {
        bucket.min = number;
        bucket.max = number;
        bucket.minMaxSet = true;
        bucket.errors = false;
    } else {
        bucket.errors = true;
    }
}

} // namespace

int Variable::bucketOf(int member, const ProcessSet &all)
{
    const int size = all.count();
    // Rules out a division by zero, and also a member outside the set: its position would add up
    // to the full size and give bucket 24, one past the last.
    if (size <= 0 || !all.contains(member))
        return -1;
    // The position of the member: the members of the ranges below it, then
    // its place in its own range.
    qint64 position = 0;
    // Ranges exclude their end. For members 0 to 3 and 8 to 11, member 9 passes the four of the
    // first range and adds 1, so its position is 5 and its bucket 5 * 24 / 8 = 15.
    for (auto range = all.rangesBegin(); range != all.rangesEnd(); ++range) {
        if (member >= range->first && member < range->second) {
            position += member - range->first;
            break;
        }
        position += range->second - range->first;
    }
    // The position is below the size, so the result stays within 0 to 23. With more than 24
    // members, some share a bucket; with fewer, some buckets stay unused.
    return int(position * ValueSummary::BucketCount / size);
}

void Variable::fillBucket(int bucket)
{
    if (bucket < 0 || bucket >= ValueSummary::BucketCount)
        return;
    m_summary.resize(ValueSummary::BucketCount);
    SummaryBucket &entry = m_summary.bucket(bucket);
    const Value *value = !m_values.empty() ? m_values.begin()->second.get()
                         : !m_aggregates.empty() ? m_aggregates.front().get()
                                                 : nullptr;
    if (!value) {
        entry.errors = true;
        return;
    }
    fillVariableBucket(entry, value->text());
    m_summary.setTexts(value->text(), value->text());
}

void Variable::fillSummary(const ProcessSet &all)
{
    m_summary.resize(ValueSummary::BucketCount);
    // Aggregates are used only when the record has no leaf at all; a mix is summarized from the
    // leaves alone.
    QList<const Value *> sources;
    if (!m_values.empty()) {
        for (const auto &entry : m_values)
            sources.append(entry.second.get());
    } else {
        for (const auto &aggregate : m_aggregates)
            sources.append(aggregate.get());
    }
    for (const Value *value : sources) {
        const ProcessSet members = value->threads().intersected(all);
        for (const int member : members) {
            const int bucket = bucketOf(member, all);
            if (bucket >= 0)
                fillVariableBucket(m_summary.bucket(bucket), value->text());
        }
    }
    // Runs last because the texts follow from the numbers in the buckets.
    m_summary.updateTexts();
}
