#include "protocol/replies/memorystatisticsresponse.h"

#include "protocol/replies/responsecreators.h"

#include <QDomElement>
#include <QXmlStreamWriter>

#include <algorithm>
#include <utility>
#include <vector>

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

// The counters every answer carries share one name string, so that
// comparing them mostly finds the same string.
QString sharedCounterName(const QString &name)
{
    static const QString known[] = {QLatin1String(totalAllocatedBytesCounter), QStringLiteral("total freed bytes"),
                                    QLatin1String(allAllocCounter), QStringLiteral("all free"),
                                    QLatin1String(freeSystemMemoryCounter)};
    for (const QString &counter : known) {
        if (counter == name)
            return counter;
    }
    return name;
}

bool sameCounter(const QString &a, const QString &b)
{
    return (a.constData() == b.constData() && a.size() == b.size()) || a == b;
}

// The counter `name` of `items`, found by its shared name string first.
quint64 &counterIn(QMap<QString, quint64> &items, const QString &name)
{
    for (auto it = items.begin(); it != items.end(); ++it) {
        if (it.key().constData() == name.constData())
            return it.value();
    }
    return items[name];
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
        table->items.insert(sharedCounterName(name.text()), number);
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

MemoryStatisticsResponse::SortKey sortKeyOf(const MemoryStatisticsTable &table)
{
    static const QString total = QLatin1String(totalAllocatedBytesCounter);
    static const QString alloc = QLatin1String(allAllocCounter);
    return {table.item(total), table.item(alloc), table.rank};
}

bool sortKeyBefore(const MemoryStatisticsResponse::SortKey &a, const MemoryStatisticsResponse::SortKey &b)
{
    if (a.total != b.total)
        return a.total > b.total;
    if (a.alloc != b.alloc)
        return a.alloc > b.alloc;
    return a.rank < b.rank;
}

} // namespace

MemoryStatisticsResponse::MemoryStatisticsResponse()
    : Response(QStringLiteral("memory statistics"))
{
}

MemoryStatisticsResponse::~MemoryStatisticsResponse() = default;

QMap<QString, quint64> MemoryStatisticsResponse::hostFreeMemory() const
{
    QMap<QString, quint64> hosts;
    for (auto it = m_hostFreeMemory.constBegin(); it != m_hostFreeMemory.constEnd(); ++it)
        hosts.insert(it.key(), it.value());
    return hosts;
}

void MemoryStatisticsResponse::trimToLimit()
{
    const int count = m_records.size();
    std::vector<int> order(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        order[size_t(i)] = i;
    std::stable_sort(order.begin(), order.end(),
                     [this](int a, int b) { return sortKeyBefore(m_keys.at(a), m_keys.at(b)); });
    QVector<StatisticsTable> records;
    QVector<SortKey> keys;
    records.reserve(m_limit);
    keys.reserve(m_limit);
    for (int i = 0; i < m_limit; ++i) {
        records.append(m_records.at(order[size_t(i)]));
        keys.append(m_keys.at(order[size_t(i)]));
    }
    m_records = records;
    m_keys = keys;
    m_trimmed = true;
}

void MemoryStatisticsResponse::addRecord(const StatisticsTable &table, const SortKey &key)
{
    // 0 keeps every table; so does a negative limit, which a reply from the
    // wire may carry and which no table count could meet.
    if (m_limit <= 0 || !m_trimmed || m_records.size() != m_limit) {
        // Below the limit the tables stay in the order they came.
        m_records.append(table);
        m_keys.append(key);
        if (m_limit > 0 && m_records.size() > m_limit)
            trimToLimit();
        return;
    }
    // The kept tables are in order: an added one goes after its equals
    // among them, or nowhere when it comes after the last, as a stable sort
    // of all would place it.
    if (!sortKeyBefore(key, m_keys.last()))
        return;
    const int place = int(std::upper_bound(m_keys.cbegin(), m_keys.cend(), key, sortKeyBefore) - m_keys.cbegin());
    m_keys.removeLast();
    m_keys.insert(place, key);
    m_records.removeLast();
    m_records.insert(place, table);
}

void MemoryStatisticsResponse::mergeTotals(const MemoryStatisticsResponse &other)
{
    // Both maps are ordered by name, and the answers mostly carry the same
    // counters: walk them side by side.
    QMap<QString, quint64> &items = m_total.items;
    auto into = items.begin();
    for (auto it = other.m_total.items.constBegin(); it != other.m_total.items.constEnd(); ++it) {
        if (into == items.end() || !sameCounter(into.key(), it.key())) {
            while (into != items.end() && into.key() < it.key())
                ++into;
            if (into == items.end() || into.key() != it.key())
                into = items.insert(into, it.key(), 0);
        }
        into.value() += it.value();
        ++into;
    }
}

void MemoryStatisticsResponse::mergeHostFreeMemory(const MemoryStatisticsResponse &other)
{
    quint64 *free = nullptr;
    for (auto it = other.m_hostFreeMemory.constBegin(); it != other.m_hostFreeMemory.constEnd(); ++it) {
        auto known = m_hostFreeMemory.find(it.key());
        if (known == m_hostFreeMemory.end()) {
            m_hostFreeMemory.insert(it.key(), it.value());
            continue;
        }
        // The host's free memory is already in the total once. The total
        // cannot hold less than one host's share unless the backend's
        // counters disagree; it then stops at 0 rather than wrapping round
        // to an absurd amount.
        if (!free) {
            static const QString freeCounter = sharedCounterName(QLatin1String(freeSystemMemoryCounter));
            free = &counterIn(m_total.items, freeCounter);
        }
        *free = *free > it.value() ? *free - it.value() : 0;
    }
}

bool MemoryStatisticsResponse::merge(const Command *, Response *other)
{
    auto *typed = dynamic_cast<MemoryStatisticsResponse *>(other);
    if (!typed)
        return false;
    mergeFrom(*typed);
    for (int i = 0; i < typed->m_records.size(); ++i)
        addRecord(typed->m_records.at(i), typed->m_keys.at(i));
    mergeTotals(*typed);
    mergeHostFreeMemory(*typed);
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
    const QMap<QString, quint64> hosts = hostFreeMemory();
    for (auto it = hosts.constBegin(); it != hosts.constEnd(); ++it) {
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
            m_keys.append(sortKeyOf(table));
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
