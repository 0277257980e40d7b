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
    for (const auto &entry : other.m_values)
        m_values.emplace(entry.first, std::unique_ptr<Value>(entry.second->clone()));
    for (const auto &aggregate : other.m_aggregates)
        m_aggregates.emplace_back(aggregate->clone());
}

Variable::~Variable() = default;

void Variable::addValue(std::unique_ptr<Value> value)
{
    if (!value)
        return;
    if (value->hasChildren()) {
        m_aggregates.push_back(std::move(value));
        return;
    }
    const QNaturalString key = value->scalar();
    m_values[key] = std::move(value);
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
    for (const auto &aggregate : other.m_aggregates)
        m_aggregates.emplace_back(aggregate->clone());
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
