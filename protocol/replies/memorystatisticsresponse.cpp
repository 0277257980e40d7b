#include "protocol/replies/memorystatisticsresponse.h"

#include "protocol/replies/responsecreators.h"

#include <QDomElement>
#include <QXmlStreamWriter>

#include <algorithm>

KYR_REGISTER_RESPONSE("memory statistics", MemoryStatisticsResponse)

namespace {

typedef MemoryStatisticsResponse::StatisticsTable MemoryStatisticsTable;

const char totalAllocatedBytesCounter[] = "total allocated bytes";
const char allAllocCounter[] = "all alloc";
const char freeSystemMemoryCounter[] = "free system memory";

// An unsigned decimal; a sign is refused (the conversion would negate).
bool readStatisticsUnsigned(const QString &text, quint64 *value)
{
    bool ok = false;
    *value = text.toULongLong(&ok, 10);
    if (ok && text.trimmed().startsWith(QLatin1Char('-')))
        ok = false;
    return ok;
}

bool readStatisticsTable(const QDomElement &element, MemoryStatisticsTable *table)
{
    if (!element.hasAttribute(QStringLiteral("rank")))
        return false;
    const QString rank = element.attribute(QStringLiteral("rank"));
    if (rank == QLatin1String("*")) {
        table->rank = MemoryStatisticsResponse::AllProcessesRank;
    } else {
        bool ok = false;
        table->rank = rank.toInt(&ok, 10);
        if (!ok)
            return false;
    }
    table->memkind = element.attribute(QStringLiteral("memkind"), QLatin1String(""));
    table->host = element.hasAttribute(QStringLiteral("host")) ? element.attribute(QStringLiteral("host")) : QString();
    for (QDomElement item = element.firstChildElement(QStringLiteral("item")); !item.isNull();
         item = item.nextSiblingElement(QStringLiteral("item"))) {
        const QDomElement name = item.firstChildElement(QStringLiteral("name"));
        const QDomElement value = item.firstChildElement(QStringLiteral("value"));
        quint64 number = 0;
        if (name.isNull() || value.isNull() || !readStatisticsUnsigned(value.text(), &number))
            return false;
        table->items.insert(name.text(), number);
    }
    return true;
}

void writeStatisticsTable(QXmlStreamWriter &writer, const char *tag, const MemoryStatisticsTable &table)
{
    // A table without counters is left out whole, so that every written
    // element is complete.
    if (table.items.isEmpty())
        return;
    writer.writeStartElement(QLatin1String(tag));
    writer.writeAttribute(QStringLiteral("rank"), table.rank == MemoryStatisticsResponse::AllProcessesRank
                                                      ? QStringLiteral("*")
                                                      : QString::number(table.rank));
    if (!table.host.isNull())
        writer.writeAttribute(QStringLiteral("host"), table.host);
    writer.writeAttribute(QStringLiteral("memkind"), table.memkind);
    for (auto it = table.items.constBegin(); it != table.items.constEnd(); ++it) {
        writer.writeStartElement(QStringLiteral("item"));
        writer.writeTextElement(QStringLiteral("name"), it.key());
        writer.writeTextElement(QStringLiteral("value"), QString::number(it.value()));
        writer.writeEndElement();
    }
    for (const MemoryStatisticsTable &kind : table.memkindTables)
        writeStatisticsTable(writer, "memkindtable", kind);
    writer.writeEndElement();
}

// Larger "total allocated bytes" first, then larger "all alloc", then the
// lower rank.
bool statisticsTableBefore(const MemoryStatisticsTable &a, const MemoryStatisticsTable &b)
{
    static const QString total = QLatin1String(totalAllocatedBytesCounter);
    static const QString alloc = QLatin1String(allAllocCounter);
    const quint64 totalA = a.item(total);
    const quint64 totalB = b.item(total);
    if (totalA != totalB)
        return totalA > totalB;
    const quint64 allocA = a.item(alloc);
    const quint64 allocB = b.item(alloc);
    if (allocA != allocB)
        return allocA > allocB;
    return a.rank < b.rank;
}

} // namespace

MemoryStatisticsResponse::MemoryStatisticsResponse()
    : Response(QStringLiteral("memory statistics"))
{
}

MemoryStatisticsResponse::~MemoryStatisticsResponse() = default;

bool MemoryStatisticsResponse::trimToLimit(bool keptSorted)
{
    // 0 keeps every table; so does a negative limit, which a reply from the
    // wire may carry and which no table count could meet.
    if (m_limit <= 0 || m_records.size() <= m_limit)
        return false;
    if (!keptSorted) {
        std::stable_sort(m_records.begin(), m_records.end(), statisticsTableBefore);
        m_records.resize(m_limit);
        return true;
    }
    // The first `m_limit` tables are the kept ones, in order: each added
    // table goes after its equals among them, or nowhere when it comes
    // after the last, as a stable sort of all would place it.
    for (int added = m_limit; added < m_records.size(); ++added) {
        if (!statisticsTableBefore(m_records.at(added), m_records.at(m_limit - 1)))
            continue;
        const auto kept = m_records.begin();
        const auto place = std::upper_bound(kept, kept + m_limit, m_records.at(added), statisticsTableBefore);
        std::rotate(place, kept + added, kept + added + 1);
    }
    m_records.resize(m_limit);
    return true;
}

bool MemoryStatisticsResponse::merge(const Command *, Response *other)
{
    auto *typed = dynamic_cast<MemoryStatisticsResponse *>(other);
    if (!typed)
        return false;
    mergeFrom(*typed);
    // Once trimmed, the kept tables stay in order.
    const bool keptSorted = m_trimmed && m_records.size() == m_limit;
    m_records += typed->m_records;
    if (trimToLimit(keptSorted))
        m_trimmed = true;
    for (auto it = typed->m_total.items.constBegin(); it != typed->m_total.items.constEnd(); ++it)
        m_total.items[it.key()] += it.value();
    for (auto it = typed->m_hostFreeMemory.constBegin(); it != typed->m_hostFreeMemory.constEnd(); ++it) {
        if (!m_hostFreeMemory.contains(it.key())) {
            m_hostFreeMemory.insert(it.key(), it.value());
            continue;
        }
        // The host's free memory is already in the total once. The total
        // cannot hold less than one host's share unless the backend's
        // counters disagree; it then stops at 0 rather than wrapping round
        // to an absurd amount.
        quint64 &free = m_total.items[QLatin1String(freeSystemMemoryCounter)];
        free = free > it.value() ? free - it.value() : 0;
    }
    return true;
}

void MemoryStatisticsResponse::writeBody(QXmlStreamWriter &writer) const
{
    if (m_limit != 0)
        writer.writeAttribute(QStringLiteral("limit"), QString::number(m_limit));
    for (const MemoryStatisticsTable &table : m_records)
        writeStatisticsTable(writer, "statistics", table);
    writeStatisticsTable(writer, "statistics", m_total);
    writer.writeStartElement(QStringLiteral("hostFreeMemory"));
    for (auto it = m_hostFreeMemory.constBegin(); it != m_hostFreeMemory.constEnd(); ++it) {
        writer.writeStartElement(QStringLiteral("host"));
        writer.writeAttribute(QStringLiteral("name"), it.key());
        writer.writeAttribute(QStringLiteral("value"), QString::number(it.value()));
        writer.writeEndElement();
    }
    writer.writeEndElement();
}

bool MemoryStatisticsResponse::fromDocument(QDomElement element)
{
    if (element.tagName() != QLatin1String("response")
        || element.attribute(QStringLiteral("name")) != QLatin1String("memory statistics"))
        return false;
    if (element.hasAttribute(QStringLiteral("limit")))
        m_limit = element.attribute(QStringLiteral("limit")).toInt(nullptr, 10);

    const QDomElement hosts = element.firstChildElement(QStringLiteral("hostFreeMemory"));
    for (QDomElement host = hosts.firstChildElement(QStringLiteral("host")); !host.isNull();
         host = host.nextSiblingElement(QStringLiteral("host"))) {
        quint64 value = 0;
        if (!host.hasAttribute(QStringLiteral("name"))
            || !readStatisticsUnsigned(host.attribute(QStringLiteral("value")), &value))
            return false;
        m_hostFreeMemory.insert(host.attribute(QStringLiteral("name")), value);
    }

    for (QDomElement statistics = element.firstChildElement(QStringLiteral("statistics")); !statistics.isNull();
         statistics = statistics.nextSiblingElement(QStringLiteral("statistics"))) {
        MemoryStatisticsTable table;
        if (!readStatisticsTable(statistics, &table))
            return false;
        MemoryStatisticsTable *stored = nullptr;
        if (table.rank == AllProcessesRank) {
            m_total = table;
            stored = &m_total;
        } else {
            m_records.append(table);
            m_trimmed = false;
            stored = &m_records.last();
        }
        for (QDomElement kind = statistics.firstChildElement(QStringLiteral("memkindtable")); !kind.isNull();
             kind = kind.nextSiblingElement(QStringLiteral("memkindtable"))) {
            MemoryStatisticsTable kindTable;
            if (!readStatisticsTable(kind, &kindTable))
                return false;
            stored->memkindTables.append(kindTable);
        }
    }
    return true;
}
