#pragma once

// "memory statistics": the heap counters of each process, the table of all
// processes (rank -6, written "*") and the free system memory of each host.
// Read in the document form, written in the stream form:
//
//   <response name="memory statistics" limit="10">
//     <statistics rank="3" host="n1" memkind="">
//       <item><name>total allocated bytes</name><value>4096</value></item>
//       <memkindtable rank="3" memkind="gpu">...</memkindtable>
//     </statistics> ...
//     <statistics rank="*" memkind="">...</statistics>
//     <hostFreeMemory><host name="n1" value="1000"/></hostFreeMemory>
//   </response>
//
// The replies of all processes merge into one: process tables are appended
// (and, above the limit, only the largest kept), the totals add up, and a
// host's free memory is counted once however many of its processes answer.

#include "protocol/replies/response.h"

#include <QMap>
#include <QString>
#include <QStringView>
#include <QVarLengthArray>
#include <QVector>

#include <vector>

class MemoryStatisticsResponse : public Response
{
public:
    enum { AllProcessesRank = -6 };

    struct StatisticsTable
    {
        int rank = 0;
        QString host;
        QMap<QString, quint64> items;
        QString memkind;
        QVector<StatisticsTable> memkindTables;

        quint64 item(const QString &name) const { return items.value(name, 0); }
    };

    MemoryStatisticsResponse();
    ~MemoryStatisticsResponse() override;

    QVector<StatisticsTable> records() const { return m_records; }
    StatisticsTable total() const;
    QMap<QString, quint64> hostFreeMemory() const;
    int limit() const { return m_limit; }
    // The most process tables kept when merging; 0 (or less) keeps all.
    void setLimit(int limit) { m_limit = limit; m_trimmed = false; }

    bool merge(const Command *command, Response *other) override;
    // merge() once the other is known to be of this kind.
    void mergeStatistics(const MemoryStatisticsResponse &other);
    void writeBody(QXmlStreamWriter &writer) const override;
    bool fromDocument(QDomElement element) override;

    // What the tables are ordered by when trimmed: larger "total allocated
    // bytes" first, then larger "all alloc", then the lower rank.
    struct SortKey
    {
        quint64 total = 0;
        quint64 alloc = 0;
        int rank = 0;
    };

    // The counters every answer carries, by a fixed place.
    enum KnownCounter {
        TotalAllocatedBytes,
        TotalFreedBytes,
        AllAlloc,
        AllFree,
        FreeSystemMemory,
        KnownCounterCount
    };

private:
    // The totals: the known counters by place (with a bit for each that
    // the table holds), every other counter by name in `m_total.items`.
    struct KnownCounters
    {
        quint64 value[KnownCounterCount] = {};
        unsigned present = 0;
    };
    // A host's name is `length` characters of `m_hostNames` from
    // `offset`; `hash` is qHash of it.
    struct HostFree
    {
        int offset = 0;
        int length = 0;
        uint hash = 0;
        quint64 value = 0;
    };

    // Takes the known counters out of `items` into `known`.
    static void splitKnownCounters(QMap<QString, quint64> &items, KnownCounters &known);
    QStringView hostName(const HostFree &host) const;
    // Adds a host whose name is `length` characters of `names` from
    // `offset`, with that name's hash.
    void recordHost(const QString &names, int offset, int length, uint hash, quint64 value);
    // The place of a host in `m_hosts`, or -1; `hash` is qHash(name).
    int hostIndex(QStringView name, uint hash);
    void addHostSlot(int host);
    // Adds one process table, keeping at most `m_limit` of them.
    void addRecord(const StatisticsTable &table, const SortKey &key);
    // Sorts the tables (stably) and keeps the first `m_limit`.
    void trimToLimit();
    void mergeTotals(const MemoryStatisticsResponse &other);
    void mergeHostFreeMemory(const MemoryStatisticsResponse &other);

    QVector<StatisticsTable> m_records;
    // The sort key of each table, in the same order, taken when it is read.
    // (Held in the response itself for a reply of one process.)
    QVarLengthArray<SortKey, 1> m_keys;
    StatisticsTable m_total{AllProcessesRank, QString(), {}, QString(), {}};
    KnownCounters m_totalKnown;
    // Each host's free memory in the order the hosts came, found by name
    // through the slots (once there are several) and the last found;
    // ordered by name when handed out or written. The names lie one after
    // another in one string (a reply's only host shares the text it was
    // read from), so that a large job's hosts cost no allocation each and
    // are freed in one go.
    QVarLengthArray<HostFree, 1> m_hosts;
    QString m_hostNames;
    // Open addressing over the hosts' hashes: a place in `m_hosts`, or -1.
    std::vector<int> m_hostSlots;
    int m_lastHost = -1;
    int m_limit = 0;
    // The tables are those of a trim to the limit, in order.
    bool m_trimmed = false;
};
