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
    QMap<QString, quint64> hostFreeMemory() const { return m_hostFreeMemory; }
    int limit() const { return m_limit; }
    // The most process tables kept when merging; 0 (or less) keeps all.
    void setLimit(int limit) { m_limit = limit; m_trimmed = false; }

    bool merge(const Command *command, Response *other) override;
    void writeBody(QXmlStreamWriter &writer) const override;
    bool fromDocument(QDomElement element) override;

private:
    // Keeps the first `limit` tables in order; `keptSorted`: the first
    // `limit` are those of an earlier trim. True when it trimmed.
    bool trimToLimit(bool keptSorted);

    QVector<StatisticsTable> m_records;
    StatisticsTable m_total{AllProcessesRank, QString(), {}, QString(), {}};
    QMap<QString, quint64> m_hostFreeMemory;
    int m_limit = 0;
    // The tables are those of a trim to the limit, in order.
    bool m_trimmed = false;
};
