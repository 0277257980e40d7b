/*
 * Reads the heap counters of processes, adds up the replies of many processes and writes the
 * result. fromDocument fills the process tables, their sort keys, the totals and the hosts;
 * mergeStatistics then takes the same four parts from another reply, and writeBody puts them out.
 * m_records and m_keys run in step, one key per table, so ordering and trimming compare keys
 * without opening the tables. Five common counters of the total live in a plain array and are put
 * back into the named map only when total() is asked for. Host names lie in one shared string,
 * found by a linear search at first and through hash slots later.
 */
#include "protocol/replies/memorystatisticsresponse.h"

#include "protocol/replies/responsecreators.h"

#include <QDomElement>
#include <QHashFunctions>
#include <QXmlStreamWriter>

#include <algorithm>
#include <cstddef>
#include <cstring>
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
    // Trimmed first because the conversion skips leading white space: " -5" has to be caught just
    // as "-5" is.
    if (ok && text.trimmed().startsWith(QLatin1Char('-')))
        ok = false;
    return ok;
}

// The counters every answer carries, in the order of
// MemoryStatisticsResponse::KnownCounter; each name is one shared string, so
// that comparing them mostly finds the same string.
const QString &knownCounterName(int counter)
{
    static const QString known[MemoryStatisticsResponse::KnownCounterCount] = {
        QLatin1String(totalAllocatedBytesCounter), QStringLiteral("total freed bytes"),
        QLatin1String(allAllocCounter), QStringLiteral("all free"), QLatin1String(freeSystemMemoryCounter)};
    return known[counter];
}

// Hands back the static string for a known name, so that tables of different replies share one
// buffer per such name. Any other name is returned as it came.
QString sharedCounterName(const QString &name)
{
    for (int counter = 0; counter < MemoryStatisticsResponse::KnownCounterCount; ++counter) {
        if (knownCounterName(counter) == name)
            return knownCounterName(counter);
    }
    return name;
}

// Equal buffer and length settle the common case without reading characters. The text comparison
// behind it is still needed, since names outside the known five have a buffer of their own in each
// reply.
bool sameCounter(const QString &a, const QString &b)
{
    return (a.constData() == b.constData() && a.size() == b.size()) || a == b;
}

// The same characters, as QString's == compares them.
bool sameHostName(QStringView a, QStringView b)
{
    // The sizes must agree before memcmp runs, as it reads that many characters from both sides.
    return a.size() == b.size()
           && (a.data() == b.data()
               || std::memcmp(a.data(), b.data(), std::size_t(a.size()) * sizeof(QChar)) == 0);
}

// A reply names one host or a few; past this many they are found through
// the hash slots.
constexpr int linearHostSearch = 8;
// Must be a power of two, and growth by doubling keeps it one: a hash is cut down to a slot by
// masking with the slot count minus 1.
constexpr int minimumHostSlots = 64;

// Reads the attributes and counters of one element, for process tables, the total and kind tables
// alike. Nested "memkindtable" elements are left to fromDocument. On false the table may be half
// filled, so callers read into a local one and drop it.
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
    // A missing host stays a null string, which is how writeStatisticsTable knows to leave the
    // attribute out again.
    table->host = element.hasAttribute(QStringLiteral("host")) ? element.attribute(QStringLiteral("host")) : QString();
    for (QDomElement item = element.firstChildElement(QStringLiteral("item")); !item.isNull();
         item = item.nextSiblingElement(QStringLiteral("item"))) {
        const QDomElement name = item.firstChildElement(QStringLiteral("name"));
        const QDomElement value = item.firstChildElement(QStringLiteral("value"));
        quint64 number = 0;
        if (name.isNull() || value.isNull() || !readStatisticsUnsigned(value.text(), &number))
            return false;
        // A counter named twice in one table keeps its last value; the two are not added.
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
    // The attributes have to be written before the first child element, because the stream writer
    // closes the start tag there.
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
    // A kind table has the same form as its parent, so the function calls itself with another tag,
    // inside the still open parent element.
    for (const MemoryStatisticsTable &kind : table.memkindTables)
        writeStatisticsTable(writer, "memkindtable", kind);
    writer.writeEndElement();
}

// A counter the table lacks counts as 0 here, so such a table sorts behind those that have it.
MemoryStatisticsResponse::SortKey sortKeyOf(const MemoryStatisticsTable &table)
{
    static const QString total = QLatin1String(totalAllocatedBytesCounter);
    static const QString alloc = QLatin1String(allAllocCounter);
    return {table.item(total), table.item(alloc), table.rank};
}

// Gives false both ways for equal keys, as the sort and the binary search require. Written as
// total, alloc, rank: {500, 20, 3} comes before {500, 10, 1}, because alloc decides before the
// rank is looked at.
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
    // The names are copied out of m_hostNames, so the map outlives this response; as a QMap it
    // also brings the hosts into name order.
    for (const HostFree &host : m_hosts)
        hosts.insert(hostName(host).toString(), host.value);
    return hosts;
}

MemoryStatisticsResponse::StatisticsTable MemoryStatisticsResponse::total() const
{
    StatisticsTable table = m_total;
    for (int counter = 0; counter < KnownCounterCount; ++counter) {
        // The bit tells a counter sent as 0, which is shown, from one never sent, which is not.
        // With only the places 0 and 2 present the mask is 1 + 4 = 5.
        if (m_totalKnown.present & (1u << counter))
            table.items.insert(knownCounterName(counter), m_totalKnown.value[counter]);
    }
    return table;
}

void MemoryStatisticsResponse::splitKnownCounters(QMap<QString, quint64> &items, KnownCounters &known)
{
    // Cleared first, so that values of an earlier total do not linger and a counter without its
    // bit has the value 0; mergeTotals relies on that.
    known = KnownCounters();
    for (int counter = 0; counter < KnownCounterCount; ++counter) {
        const auto it = items.find(knownCounterName(counter));
        if (it == items.end())
            continue;
        known.value[counter] = it.value();
        known.present |= 1u << counter;
        items.erase(it);
    }
    // An empty map is the shared one, so that a merge need not look at it.
    if (items.isEmpty())
        items = QMap<QString, quint64>();
}

// The view points into m_hostNames and holds only until the next recordHost, which may move the
// text. That is why a host stores an offset and not a pointer.
QStringView MemoryStatisticsResponse::hostName(const HostFree &host) const
{
    return QStringView(m_hostNames.constData() + host.offset, host.length);
}

int MemoryStatisticsResponse::hostIndex(QStringView name, uint hash)
{
    // Answers come host by host, mostly: the last host found is tried
    // first.
    if (m_lastHost >= 0 && sameHostName(hostName(m_hosts.at(m_lastHost)), name))
        return m_lastHost;
    int found = -1;
    if (m_hostSlots.empty()) {
        // While there are no slots, the few hosts are walked in turn; the stored hash rules out
        // most names before their characters are compared.
        for (int i = 0; i < m_hosts.size() && found < 0; ++i) {
            if (m_hosts.at(i).hash == hash && sameHostName(hostName(m_hosts.at(i)), name))
                found = i;
        }
    } else {
        // Linear probing: with 64 slots the mask is 63, so hash 130 starts at slot 2 and goes on
        // to 3 if another host sits there. The walk ends at a free slot, which exists because
        // recordHost keeps at least half of them empty.
        const std::size_t mask = m_hostSlots.size() - 1;
        for (std::size_t slot = hash & mask; m_hostSlots[slot] >= 0; slot = (slot + 1) & mask) {
            const HostFree &host = m_hosts.at(m_hostSlots[slot]);
            if (host.hash == hash && sameHostName(hostName(host), name)) {
                found = m_hostSlots[slot];
                break;
            }
        }
    }
    // A miss leaves the remembered host alone; recordHost sets it once the new host is added.
    if (found >= 0)
        m_lastHost = found;
    return found;
}

// Expects the host to be in m_hosts already and a slot to be free. It does not look for
// duplicates: hosts are recorded only after hostIndex has found none.
void MemoryStatisticsResponse::addHostSlot(int host)
{
    const std::size_t mask = m_hostSlots.size() - 1;
    std::size_t slot = m_hosts.at(host).hash & mask;
    while (m_hostSlots[slot] >= 0)
        slot = (slot + 1) & mask;
    m_hostSlots[slot] = host;
}

void MemoryStatisticsResponse::recordHost(const QString &names, int offset, int length, uint hash, quint64 value)
{
    // The length of the names so far is where the appended name will begin.
    HostFree host{m_hostNames.size(), length, hash, value};
    // The first host, when its name is the whole string given, takes over that string by sharing
    // instead of copying characters. A later append gives this response its own copy, so the
    // source string does not change.
    if (m_hosts.isEmpty() && offset == 0 && length == names.size()) {
        m_hostNames = names;
        host.offset = 0;
    } else {
        m_hostNames.append(names.constData() + offset, length);
    }
    m_hosts.append(host);
    m_lastHost = m_hosts.size() - 1;
    if (m_hosts.size() <= linearHostSearch)
        return;
    // At most half the slots in use.
    if (std::size_t(m_hosts.size()) * 2 > m_hostSlots.size()) {
        // The ninth host creates the first 64 slots. The 33rd needs more, since 66 is above 64: at
        // least 132 are wanted, and doubling arrives at 256.
        std::size_t slotCount = minimumHostSlots;
        while (slotCount < std::size_t(m_hosts.size()) * 4)
            slotCount *= 2;
        m_hostSlots.assign(slotCount, -1);
        // A host's slot depends on the mask, so a new slot count means entering every host again,
        // the one just added included.
        for (int i = 0; i < m_hosts.size(); ++i)
            addHostSlot(i);
    } else {
        addHostSlot(m_lastHost);
    }
}

// Called with a positive limit and more tables than that, as the loop below reads the first
// m_limit places. Sorting indices spares moving whole tables: with limit 2 and totals 10, 30, 20
// the order becomes 1, 2, 0, and the tables with 30 and 20 stay.
void MemoryStatisticsResponse::trimToLimit()
{
    const int count = m_records.size();
    std::vector<int> order(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        order[size_t(i)] = i;
    std::stable_sort(order.begin(), order.end(),
                     [this](int a, int b) { return sortKeyBefore(m_keys.at(a), m_keys.at(b)); });
    QVector<StatisticsTable> records;
    QVarLengthArray<SortKey, 1> keys;
    records.reserve(m_limit);
    keys.reserve(m_limit);
    for (int i = 0; i < m_limit; ++i) {
        records.append(m_records.at(order[size_t(i)]));
        keys.append(m_keys.at(order[size_t(i)]));
    }
    m_records = records;
    m_keys = keys;
    // From here on addRecord may rely on sorted tables and place a new one by binary search.
    m_trimmed = true;
}

// Works in two modes: tables are simply appended until the limit is first exceeded, which sorts
// and cuts them; after that each new one is inserted at its place and the last drops out.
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
    // With limit 3, totals 90, 50, 20 and a new 50 that ties in alloc and rank, the place is 2:
    // behind the equal 50, while the 20 goes. The check above ensures the place is at most m_limit
    // - 1, so it is still valid after the last entry is removed.
    const int place = int(std::upper_bound(m_keys.cbegin(), m_keys.cend(), key, sortKeyBefore) - m_keys.cbegin());
    m_keys.removeLast();
    m_keys.insert(m_keys.cbegin() + place, key);
    m_records.removeLast();
    m_records.insert(place, table);
}

void MemoryStatisticsResponse::mergeTotals(const MemoryStatisticsResponse &other)
{
    // A counter the other side lacks has the value 0, so adding needs no look at the bits.
    for (int counter = 0; counter < KnownCounterCount; ++counter)
        m_totalKnown.value[counter] += other.m_totalKnown.value[counter];
    m_totalKnown.present |= other.m_totalKnown.present;
    if (other.m_total.items.isEmpty())
        return;
    // Both maps are ordered by name, and the answers mostly carry the same
    // counters: walk them side by side.
    QMap<QString, quint64> &items = m_total.items;
    // With a, c here and b, c there: the walk passes a, stops at c, inserts b before it with 0 and
    // adds to it, then finds c in place. The position doubles as the insertion hint, so matching
    // maps are merged without a search per name.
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

// Has to run after mergeTotals, which has already added the other side's whole "free system
// memory". If two processes on n1 each report 1000, the total then stands at 2000, and taking 1000
// off for the known host gives the right 1000.
void MemoryStatisticsResponse::mergeHostFreeMemory(const MemoryStatisticsResponse &other)
{
    for (const HostFree &host : other.m_hosts) {
        if (hostIndex(other.hostName(host), host.hash) < 0) {
            recordHost(other.m_hostNames, host.offset, host.length, host.hash, host.value);
            continue;
        }
        // The host's free memory is already in the total once. The total
        // cannot hold less than one host's share unless the backend's
        // counters disagree; it then stops at 0 rather than wrapping round
        // to an absurd amount.
        quint64 &free = m_totalKnown.value[FreeSystemMemory];
        m_totalKnown.present |= 1u << FreeSystemMemory;
        free = free > host.value ? free - host.value : 0;
    }
}

bool MemoryStatisticsResponse::merge(const Command *, Response *other)
{
    auto *typed = dynamic_cast<MemoryStatisticsResponse *>(other);
    if (!typed)
        return false;
    mergeStatistics(*typed);
    return true;
}

void MemoryStatisticsResponse::mergeStatistics(const MemoryStatisticsResponse &other)
{
    mergeFrom(other);
    // A table that a full, trimmed list would not keep is not looked at:
    // most answers of a large job end here, their tables left unread.
    const bool fullList = m_limit > 0 && m_trimmed && m_records.size() == m_limit;
    for (int i = 0; i < other.m_keys.size(); ++i) {
        // The flag can be taken once before the loop, because addRecord keeps a full, trimmed list
        // full and trimmed. The last key is fetched anew each time, since an insertion may have
        // changed it.
        if (fullList && !sortKeyBefore(other.m_keys.at(i), m_keys.last()))
            continue;
        addRecord(other.m_records.at(i), other.m_keys.at(i));
    }
    // Totals come first, as the host step takes its correction from the sum.
    mergeTotals(other);
    mergeHostFreeMemory(other);
}

void MemoryStatisticsResponse::writeBody(QXmlStreamWriter &writer) const
{
    if (m_limit != 0)
        writer.writeAttribute(QStringLiteral("limit"), QString::number(m_limit));
    for (const MemoryStatisticsTable &table : m_records)
        writeStatisticsTable(writer, "statistics", table);
    writeStatisticsTable(writer, "statistics", total());
    writer.writeStartElement(QStringLiteral("hostFreeMemory"));
    // Kept in a local because the function returns a new map per call; begin and end of two calls
    // would not belong together.
    const QMap<QString, quint64> hosts = hostFreeMemory();
    for (auto it = hosts.constBegin(); it != hosts.constEnd(); ++it) {
        writer.writeStartElement(QStringLiteral("host"));
        writer.writeAttribute(QStringLiteral("name"), it.key());
        writer.writeAttribute(QStringLiteral("value"), QString::number(it.value()));
        writer.writeEndElement();
    }
    writer.writeEndElement();
}

// Hosts come first, then the tables. A false return in the middle leaves what was read up to there
// in the object.
bool MemoryStatisticsResponse::fromDocument(QDomElement element)
{
    if (element.tagName() != QLatin1String("response")
        || element.attribute(QStringLiteral("name")) != QLatin1String("memory statistics"))
        return false;
    // Text that is no number reads as 0, which keeps all tables. Reading itself does not trim; the
    // limit takes effect when tables are merged.
    if (element.hasAttribute(QStringLiteral("limit")))
        m_limit = element.attribute(QStringLiteral("limit")).toInt(nullptr, 10);

    const QDomElement hosts = element.firstChildElement(QStringLiteral("hostFreeMemory"));
    for (QDomElement host = hosts.firstChildElement(QStringLiteral("host")); !host.isNull();
         host = host.nextSiblingElement(QStringLiteral("host"))) {
        quint64 value = 0;
        if (!host.hasAttribute(QStringLiteral("name"))
            || !readStatisticsUnsigned(host.attribute(QStringLiteral("value")), &value))
            return false;
        const QString name = host.attribute(QStringLiteral("name"));
        // Stored with the host and used again when another response takes it in, so a name has to
        // hash alike in every reply.
        const uint hash = qHash(name);
        const int known = hostIndex(name, hash);
        // A host listed twice keeps its last value and gets no second entry.
        if (known >= 0)
            m_hosts[known].value = value;
        else
            recordHost(name, 0, name.size(), hash, value);
    }

    for (QDomElement statistics = element.firstChildElement(QStringLiteral("statistics")); !statistics.isNull();
         statistics = statistics.nextSiblingElement(QStringLiteral("statistics"))) {
        MemoryStatisticsTable table;
        if (!readStatisticsTable(statistics, &table))
            return false;
        MemoryStatisticsTable *stored = nullptr;
        if (table.rank == AllProcessesRank) {
            // A later "*" table replaces an earlier one, counters and kind tables alike.
            m_total = table;
            splitKnownCounters(m_total.items, m_totalKnown);
            stored = &m_total;
        } else {
            m_records.append(table);
            // Taken before the kind tables are read: only the process's own counters decide its
            // place.
            m_keys.append(sortKeyOf(table));
            m_trimmed = false;
            // The pointer holds for the kind tables below, since nothing is appended to m_records
            // until the next "statistics" element.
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
