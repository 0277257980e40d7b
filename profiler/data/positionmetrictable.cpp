/*
 * Keeps a hash from code position to hit statistic and library, and combines such tables across
 * processes. Entries arrive through addEntry(), from reading as well as from most merging, and it
 * refuses them while the lowest rank is negative, so the rank has to be set first. The largest
 * mean is cached: changes either update it or reset it to undefined, and maxMean() then computes
 * it on demand. Merging can fill in zeros so that means of different positions cover the same
 * processes.
 */
#include "profiler/data/positionmetrictable.h"

#include "protocol/replies/saxhandler.h"

#include <QVector>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <tuple>

namespace {

// These texts are the XML format itself: reading compares against them and writing emits them, so
// changing one makes files written before unreadable. The hits name also decides which statistics
// addEntry() accepts.
const QString hitsName = QStringLiteral("num_hits");
const QString tableElementName = QStringLiteral("metric_bundle");
const QString tableTypeText = QStringLiteral("position_metric_table");
const QString entryElementName = QStringLiteral("metric_bundle_entry");
const QString entryTypeText = QStringLiteral("position_metric_table_entry");

// A library seen again adds nothing; a new one is appended.
QString mergedLibrary(const QString &existing, const QString &added)
{
    if (added.isEmpty() || existing.contains(added))
        return existing;
    if (existing.isEmpty())
        return added;
    // The two-argument arg() replaces both markers in one pass, so a "%2" inside a library name
    // stays as it is. "a.so" and "b.so" give "a.so, b.so".
    return QStringLiteral("%1, %2").arg(existing, added);
}

// A statistic standing for the given number of processes that all had no hits here. It bears the
// hits name because addEntry() would refuse it otherwise.
ScalarMetric zeroHits(int rank, quint64 processes)
{
    ScalarMetric zeros;
    zeros.initWithZeros(rank, hitsName, int(processes));
    return zeros;
}

// The order in which truncation keeps entries: most hits on average first,
// then by position so that the result does not depend on the hash.
bool keptBefore(const MetricValue &meanA, const Position &a, const MetricValue &meanB, const Position &b)
{
    // A defined mean goes before an undefined one; two equal or two undefined means fall through
    // to the position.
    if (meanA > meanB || (meanB.isUndefined() && !meanA.isUndefined()))
        return true;
    if (meanB > meanA || (meanA.isUndefined() && !meanB.isUndefined()))
        return false;
    if (a.function != b.function)
        return a.function < b.function;
    if (a.file.filePath() != b.file.filePath())
        return a.file.filePath() < b.file.filePath();
    if (a.line != b.line)
        return a.line < b.line;
    return a.address < b.address;
}

} // namespace

void PositionMetricTable::addEntry(const Position &position, const QString &library, const ScalarMetric &hits)
{
    if (m_lowestRank < 0 || hits.name() != hitsName)
        return;
    // A new position is stored as given, while a known one has its statistic merged, which can
    // lower its mean as well as raise it.
    auto it = m_entries.find(position);
    if (it == m_entries.end()) {
        // Taken before the insertion: the first entry's mean is the maximum by itself, whereas an
        // undefined cache beside existing entries means "not computed" and must stay undefined.
        const bool wasEmpty = m_entries.isEmpty();
        m_entries.insert(position, PositionMetricTableEntry{hits, library});
        if (wasEmpty)
            m_maxMean = hits.mean();
        else if (!m_maxMean.isUndefined())
            m_maxMean = max(m_maxMean, hits.mean());
        return;
    }
    // The entry held the maximum and may lose it.
    const bool mayLoseMaximum =
        !m_maxMean.isUndefined() && it->hits.mean() == m_maxMean && hits.mean() < m_maxMean;
    it->hits.merge(hits);
    it->library = mergedLibrary(it->library, library);
    if (mayLoseMaximum || m_maxMean.isUndefined())
        m_maxMean = MetricValue();
    else
        m_maxMean = max(m_maxMean, it->hits.mean());
}

void PositionMetricTable::merge(const PositionMetricTable &other, bool fillMissing)
{
    // A table without data, without processes or without a name contributes nothing, not even its
    // descriptions.
    if (other.m_lowestRank < 0 || other.m_numMerged == 0 || other.m_name.isEmpty())
        return;
    // The four descriptive texts are taken together, and only by a table that has no name yet;
    // otherwise the existing ones stay.
    if (m_name.isEmpty()) {
        m_name = other.m_name;
        m_displayName = other.m_displayName;
        m_briefDescription = other.m_briefDescription;
        m_fullDescription = other.m_fullDescription;
    }
    if (fillMissing) {
        // First half of the filling: positions only this table has get zeros for the other side's
        // processes. It runs before the other's entries come in, while the keys are still this
        // table's own. The empty library leaves the entry's library unchanged.
        const ScalarMetric othersZeros = zeroHits(other.m_lowestRank, other.m_numMerged);
        const QList<Position> own = m_entries.keys();
        for (const Position &position : own) {
            if (!other.m_entries.contains(position))
                addEntry(position, QString(), othersZeros);
        }
    }
    // Without a rank this table would have every addEntry() call refused, so the entries are
    // inserted directly and the maximum is left to be computed later.
    if (m_lowestRank < 0) {
        for (auto it = other.m_entries.constBegin(); it != other.m_entries.constEnd(); ++it)
            m_entries.insert(it.key(), it.value());
        m_maxMean = MetricValue();
    } else {
        // Second half of the filling: positions only the other table has get zeros for this
        // table's processes. With 2 processes here and 3 there, a position averaging 10 over the 3
        // is completed to 30 hits over 5, a mean of 6.
        const ScalarMetric ownZeros = zeroHits(m_lowestRank, m_numMerged);
        for (auto it = other.m_entries.constBegin(); it != other.m_entries.constEnd(); ++it) {
            if (m_entries.contains(it.key()) || !fillMissing) {
                addEntry(it.key(), it->library, it->hits);
            } else {
                ScalarMetric completed = it->hits;
                completed.merge(ownZeros);
                addEntry(it.key(), it->library, completed);
            }
        }
    }
    // Updated last, because the zeros above are built from the rank and process count that this
    // table had before the merge.
    m_lowestRank = m_lowestRank >= 0 ? std::min(m_lowestRank, other.m_lowestRank) : other.m_lowestRank;
    m_numMerged += other.m_numMerged;
}

void PositionMetricTable::truncate(int n)
{
    // Zero and negative limits count as 1, so a table with entries never becomes empty here.
    n = std::max(n, 1);
    if (m_entries.size() <= n)
        return;
    QVector<Position> order;
    order.reserve(m_entries.size());
    for (auto it = m_entries.constBegin(); it != m_entries.constEnd(); ++it)
        order.append(it.key());
    // Only the first n places need to be in order; the rest are dropped. The process count and
    // lowest rank stay, since truncation removes positions and not processes.
    std::partial_sort(order.begin(), order.begin() + n, order.end(), [this](const Position &a, const Position &b) {
        return keptBefore(m_entries.value(a).hits.mean(), a, m_entries.value(b).hits.mean(), b);
    });
    QHash<Position, PositionMetricTableEntry> kept;
    kept.reserve(n);
    for (int i = 0; i < n; ++i)
        kept.insert(order.at(i), m_entries.value(order.at(i)));
    m_entries.swap(kept);
    m_maxMean = MetricValue();
}

MetricValue PositionMetricTable::maxMean() const
{
    if (m_entries.isEmpty())
        return MetricValue();
    // Undefined doubles as the "not computed" mark, so a table whose means are all undefined is
    // scanned on each call. The cache is written from a const method, so threads sharing a table
    // must synchronise even for this read.
    if (m_maxMean.isUndefined()) {
        MetricValue largest;
        for (const PositionMetricTableEntry &entry : m_entries) {
            if (largest.isUndefined() || largest < entry.hits.mean())
                largest = entry.hits.mean();
        }
        m_maxMean = largest;
    }
    return m_maxMean;
}

ScalarMetric PositionMetricTable::metric(const Position &position) const
{
    const auto it = m_entries.constFind(position);
    return it == m_entries.constEnd() ? ScalarMetric() : it->hits;
}

QString PositionMetricTable::library(const Position &position) const
{
    // An unknown position gives an empty string, as value() returns a default entry without
    // inserting one.
    return m_entries.value(position).library;
}

QSet<Position> PositionMetricTable::positions() const
{
    QSet<Position> result;
    result.reserve(m_entries.size());
    for (auto it = m_entries.constBegin(); it != m_entries.constEnd(); ++it)
        result.insert(it.key());
    return result;
}

// Expects the reader to stand on the table's start element. A wrong element or type leaves the
// table unchanged; a failure further on returns false with the attributes and the entries read so
// far already in place.
bool PositionMetricTable::readXml(QXmlStreamReader &reader, QString *error)
{
    const auto fail = [error](const QString &found, const QString &expected) {
        if (error)
            *error = tr("Unexpected element %1 in PositionMetricTable, was expecting %2").arg(found, expected);
        return false;
    };
    if (reader.name() != tableElementName)
        return fail(reader.name().toString(), tableElementName);
    const QXmlStreamAttributes attributes = reader.attributes();
    if (attributes.value(QLatin1String("type")) != tableTypeText)
        return fail(attributes.value(QLatin1String("type")).toString(), tableTypeText);
    m_displayName = attributes.value(QLatin1String("display_name")).toString();
    m_name = attributes.value(QLatin1String("name")).toString();
    m_briefDescription = attributes.value(QLatin1String("brief_description")).toString();
    m_fullDescription = attributes.value(QLatin1String("full_description")).toString();
    // A missing or malformed number reads as 0, so without a usable num_entries no entry is read.
    const int entryCount = attributes.value(QLatin1String("num_entries")).toInt();
    m_numMerged = attributes.value(QLatin1String("num_merged")).toULongLong();
    // Has to be set before the entry loop, because addEntry() drops entries while the rank is
    // negative.
    m_lowestRank = attributes.value(QLatin1String("lowest_rank")).toInt();
    m_entries.clear();
    m_maxMean = MetricValue();

    // The announced count drives the loop: exactly that many entry elements must follow, and then
    // the table's end element.
    for (int i = 0; i < entryCount; ++i) {
        xmlNextChildElement(reader);
        if (reader.name() != entryElementName)
            return fail(reader.name().toString(), entryElementName);
        if (reader.attributes().value(QLatin1String("type")) != entryTypeText)
            return fail(reader.attributes().value(QLatin1String("type")).toString(), entryTypeText);
        if (!readEntry(reader, error))
            return false;
    }
    return xmlReadEndElement(reader, tableElementName, error);
}

bool PositionMetricTable::readEntry(QXmlStreamReader &reader, QString *error)
{
    const QXmlStreamAttributes attributes = reader.attributes();
    Position position;
    const QString file = attributes.value(QLatin1String("file")).toString();
    if (!file.isEmpty())
        position.file = PathString(file);
    const QString function = attributes.value(QLatin1String("function")).toString();
    // The whole position is replaced here, so the file is handed over again and the line is set
    // only afterwards.
    if (!function.isEmpty())
        position = Position(function, position.file, -1, -1, 0);
    const QStringRef line = attributes.value(QLatin1String("line"));
    if (!line.isEmpty())
        position.line = line.toInt();
    const QString library = attributes.value(QLatin1String("library")).toString();

    // Moves on to the statistic, the entry's one child. The entry's attributes were copied
    // beforehand because the reader now shows those of the child.
    xmlNextChildElement(reader);
    ScalarMetric hits;
    if (!hits.readXml(reader, error))
        return false;
    addEntry(position, library, hits);
    // Null is passed so that the message set here, which names the table, is the one reported. The
    // entry has already been added at this point.
    if (!xmlReadEndElement(reader, entryElementName, nullptr)) {
        if (error)
            *error = tr("Unexpected end element for %1 in PositionMetricTable").arg(entryElementName);
        return false;
    }
    return true;
}

void PositionMetricTable::writeXml(QXmlStreamWriter &writer) const
{
    writer.writeStartElement(tableElementName);
    writer.writeAttribute(QStringLiteral("type"), tableTypeText);
    writer.writeAttribute(QStringLiteral("display_name"), m_displayName);
    writer.writeAttribute(QStringLiteral("name"), m_name);
    writer.writeAttribute(QStringLiteral("brief_description"), m_briefDescription);
    writer.writeAttribute(QStringLiteral("full_description"), m_fullDescription);
    // The reader relies on this count to know how many entries to expect, so it must equal the
    // number of elements written below.
    writer.writeAttribute(QStringLiteral("num_entries"), QString::number(m_entries.size()));
    writer.writeAttribute(QStringLiteral("num_merged"), QString::number(m_numMerged));
    writer.writeAttribute(QStringLiteral("lowest_rank"), QString::number(m_lowestRank));
    // In the order of the positions, not of the hash: a table read back is
    // written as it was.
    QVector<QHash<Position, PositionMetricTableEntry>::const_iterator> entries;
    entries.reserve(m_entries.size());
    for (auto it = m_entries.constBegin(); it != m_entries.constEnd(); ++it)
        entries.append(it);
    std::sort(entries.begin(), entries.end(), [](const auto &a, const auto &b) {
        const Position &x = a.key();
        const Position &y = b.key();
        // The tuples hold references, possibly to temporaries, so they are built and compared
        // within one expression.
        return std::forward_as_tuple(x.file.filePath(), x.line, x.function, x.column, x.address)
               < std::forward_as_tuple(y.file.filePath(), y.line, y.function, y.column, y.address);
    });
    for (const auto &it : qAsConst(entries)) {
        const Position &position = it.key();
        writer.writeStartElement(entryElementName);
        writer.writeAttribute(QStringLiteral("type"), entryTypeText);
        // Empty or unset parts are left out, and the reader takes a missing attribute as not set;
        // a line is written only when it is above 0.
        if (!position.file.isEmpty())
            writer.writeAttribute(QStringLiteral("file"), position.file.filePath());
        if (!position.function.isEmpty())
            writer.writeAttribute(QStringLiteral("function"), position.function);
        if (position.line > 0)
            writer.writeAttribute(QStringLiteral("line"), QString::number(position.line));
        if (!it->library.isEmpty())
            writer.writeAttribute(QStringLiteral("library"), it->library);
        it->hits.writeXml(writer);
        writer.writeEndElement();
    }
    writer.writeEndElement();
}
