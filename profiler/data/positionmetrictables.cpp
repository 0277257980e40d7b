/*
 * Holds position metric tables in a hash keyed by each table's own name and carries them to and
 * from XML. Tables enter through insert, insertTruncated or merge, which differ in what happens
 * when the name is already taken: the first two refuse, the last combines. Because a hash has no
 * dependable order, indexes and written XML are based on sorted names. readXml relies on the entry
 * count that writeXml puts in the start element, so the two must change together.
 */
#include "profiler/data/positionmetrictables.h"

#include "common/envswitches.h"
#include "protocol/replies/saxhandler.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>

namespace {

const QString bundleElementName = QStringLiteral("metric_bundle");

} // namespace

PositionMetricTables::PositionMetricTables(const QString &bundleName)
    : m_bundleName(bundleName.isEmpty() ? QStringLiteral("position_metric_tables") : bundleName)
{
}

bool PositionMetricTables::insert(const PositionMetricTable &table)
{
    if (m_tables.contains(table.name()))
        return false;
    m_tables.insert(table.name(), table);
    return true;
}

// The table is the caller's own object and is cut in place, so after a successful call the caller
// holds the shortened table too.
bool PositionMetricTables::insertTruncated(PositionMetricTable &table, int defaultLimit)
{
    // Checked before truncating, although insert() checks again, so that a refused table goes back
    // to the caller uncut.
    if (m_tables.contains(table.name()))
        return false;
    const int limit = envInt(envSwitchName("TRUNCATE_TORSAMP_TABLES"), defaultLimit);
    // A limit of 0 or below is raised to 1; for example -5 keeps one entry.
    table.truncate(std::max(limit, 1));
    return insert(table);
}

void PositionMetricTables::merge(const PositionMetricTable &table)
{
    // The non-const iterator refers to the stored table, so the merge below changes it in place;
    // table() would only give a copy.
    auto it = m_tables.find(table.name());
    if (it == m_tables.end())
        m_tables.insert(table.name(), table);
    else
        it->merge(table, false);
}

QSet<QString> PositionMetricTables::tableNameSet() const
{
    QSet<QString> names;
    for (auto it = m_tables.constBegin(); it != m_tables.constEnd(); ++it)
        names.insert(it.key());
    return names;
}

QStringList PositionMetricTables::sortedTableNames() const
{
    QStringList names = m_tables.keys();
    std::sort(names.begin(), names.end());
    return names;
}

int PositionMetricTables::indexOfTable(const QString &name) const
{
    if (m_tables.size() == 1)
        return 0;
    // Positions follow the sorted names and so shift when a table with an earlier name is added:
    // with "b" and "c", "c" is 1, and adding "a" makes it 2.
    return sortedTableNames().indexOf(name);
}

int PositionMetricTables::entryCount() const
{
    int count = 0;
    for (const PositionMetricTable &table : m_tables)
        count += table.entryCount();
    return count;
}

// The reader must already stand on the bundle's start element.
bool PositionMetricTables::readXml(QXmlStreamReader &reader, QString *error)
{
    const auto fail = [error](const QString &found, const QString &expected) {
        if (error)
            *error = QStringLiteral("Unexpected element %1 in PositionMetricTables, was expecting %2")
                         .arg(found, expected);
        return false;
    };
    if (reader.name() != bundleElementName)
        return fail(reader.name().toString(), bundleElementName);
    const QString readName = reader.attributes().value(QLatin1String("bundle_name")).toString();
    if (readName != m_bundleName)
        return fail(readName, m_bundleName);
    // A missing or non-numeric count converts to 0, which leaves the bundle empty without reading
    // a table.
    const int count = reader.attributes().value(QLatin1String("num_entries")).toInt();
    // Cleared only after both name checks, so a wrong element or bundle name leaves the present
    // tables untouched.
    m_tables.clear();
    for (int i = 0; i < count; ++i) {
        PositionMetricTable table;
        reader.readNextStartElement();
        if (!table.readXml(reader, error))
            return false;
        // A later table with the same name replaces the earlier one; unlike merge(), nothing is
        // combined.
        m_tables.insert(table.name(), table);
    }
    return xmlReadEndElement(reader, bundleElementName, error);
}

void PositionMetricTables::writeXml(QXmlStreamWriter &writer) const
{
    writer.writeStartElement(bundleElementName);
    writer.writeAttribute(QStringLiteral("bundle_name"), m_bundleName);
    // Must equal the number of tables written below, since readXml loops exactly this many times.
    writer.writeAttribute(QStringLiteral("num_entries"), QString::number(m_tables.size()));
    // By name, not in the hash's order.
    QStringList names = m_tables.keys();
    std::sort(names.begin(), names.end());
    for (const QString &name : qAsConst(names))
        m_tables.value(name).writeXml(writer);
    writer.writeEndElement();
}
