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

#include <QHash>
#include <QMap>
#include <QString>
#include <QVector>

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
    StatisticsTable total() const { return m_total; }
    QMap<QString, quint64> hostFreeMemory() const;
    int limit() const { return m_limit; }
    // The most process tables kept when merging; 0 (or less) keeps all.
    void setLimit(int limit) { m_limit = limit; m_trimmed = false; }

    bool merge(const Command *command, Response *other) override;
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

private:
    // Adds one process table, keeping at most `m_limit` of them.
    void addRecord(const StatisticsTable &table, const SortKey &key);
    // Sorts the tables (stably) and keeps the first `m_limit`.
    void trimToLimit();
    void mergeTotals(const MemoryStatisticsResponse &other);
    void mergeHostFreeMemory(const MemoryStatisticsResponse &other);

    QVector<StatisticsTable> m_records;
    // The sort key of each table, in the same order, taken when it is read.
    QVector<SortKey> m_keys;
    StatisticsTable m_total{AllProcessesRank, QString(), {}, QString(), {}};
    // Looked up once per answer; ordered by name when handed out or written.
    QHash<QString, quint64> m_hostFreeMemory;
    int m_limit = 0;
    // The tables are those of a trim to the limit, in order.
    bool m_trimmed = false;
};
