#pragma once

// The backend reply "memory usage": the current heap usage of processes.
//
// Each process answers with one row: its rank, its total and "other"
// allocation size and count, and the allocation sites (usage items) that
// account for most of it, each with the distinct backtraces that allocated
// there. The memory views merge the answers of all processes into one reply
// made with a row limit; the merge then keeps only the largest rows.
//
// Read from its document form (fromDocument, through parse()); written with a
// stream writer (writeBody, through toString()).

#include "protocol/replies/response.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

class QDomElement;
class QXmlStreamWriter;

struct MemoryUsageRow;

class MemoryUsageResponse : public Response
{
public:
    class ItemBase
    {
    public:
        // Writes the item's child elements.
        virtual void writeXml(QXmlStreamWriter &writer) const;
        // Reads them from an item element; false when a required element is
        // missing or a number does not read.
        virtual bool readDom(const QDomElement &element);

        quint64 size = 0;
        quint32 count = 0;
    };

    // One distinct backtrace of an allocation site.
    class BacktraceItem : public ItemBase
    {
    public:
        void writeXml(QXmlStreamWriter &writer) const override;
        bool readDom(const QDomElement &element) override;
        virtual ~BacktraceItem();

        QStringList frames;
    };

    // One allocation site.
    class UsageItem : public ItemBase
    {
    public:
        void writeXml(QXmlStreamWriter &writer) const override;
        bool readDom(const QDomElement &element) override;
        virtual ~UsageItem();

        // The backtrace item with exactly these frames, appended (size and
        // count 0) when there is none yet.
        BacktraceItem &findOrAddBacktrace(const QStringList &frames);

        QString key;
        QString prettyAddress;
        quint64 cumulativeSize = 0;
        quint32 cumulativeCount = 0;
        // Kept with the item for the views; neither XML form carries them.
        quint64 extraValue1 = 0;
        quint64 extraValue2 = 0;
        QVector<BacktraceItem> backtraces;
        QString memkind;
    };

    MemoryUsageResponse();
    ~MemoryUsageResponse() override;

    const QVector<MemoryUsageRow> &items() const;
    int limit() const { return m_limit; }
    void setLimit(int limit) { m_limit = limit; }
    int funcLimit() const { return m_funcLimit; }
    int traceLimit() const { return m_traceLimit; }
    bool isFull() const { return m_full; }
    void setFull(bool full) { m_full = full; }

    // Appends the other reply's rows and, over the limit, keeps the largest.
    bool merge(const Command *command, Response *other) override;
    void writeBody(QXmlStreamWriter &writer) const override;
    bool fromDocument(QDomElement element) override;

    // Larger total size first; equal sizes by lower rank.
    static bool compareRowsBySize(const MemoryUsageRow &a, const MemoryUsageRow &b);

private:
    // `texts` holds the texts read so far, which equal texts share.
    bool readRow(const QDomElement &element, QSet<QString> &texts);

    QVector<MemoryUsageRow> m_items;
    int m_limit = 0;
    int m_funcLimit = 0;
    int m_traceLimit = 0;
    bool m_full = false;
};

// One process's answer.
struct MemoryUsageRow
{
    int rank = -1;
    QVector<MemoryUsageResponse::UsageItem> usageItems;
    QVector<MemoryUsageResponse::UsageItem> memkindItems;
    quint64 totalSize = 0;
    quint32 totalCount = 0;
    quint64 otherSize = 0;
    quint32 otherCount = 0;
    int funcLimit = 0;
    int traceLimit = 0;
};
