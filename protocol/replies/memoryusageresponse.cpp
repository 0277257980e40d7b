/*
 * Holds one row of memory usage per process, reads the rows from a document, merges those of other
 * replies and writes them out. A row consists of totals and two lists of items, by usage and by
 * memory kind; an item may carry backtraces, and each level reads and writes its own part through
 * readDom and writeXml. fromDocument takes the limits before the rows, because readRow copies them
 * into each row. merge joins the rows and, once they exceed the limit, keeps the largest.
 */
#include "protocol/replies/memoryusageresponse.h"

#include "protocol/replies/responsecreators.h"

#include <QDomElement>
#include <QSet>
#include <QXmlStreamWriter>

#include <algorithm>

KYR_REGISTER_RESPONSE("memory usage", MemoryUsageResponse)

namespace {

QDomElement childElement(const QDomElement &parent, const char *name)
{
    return parent.firstChildElement(QLatin1String(name));
}

bool readText(const QDomElement &parent, const char *name, QString *value)
{
    const QDomElement child = childElement(parent, name);
    if (child.isNull())
        return false;
    *value = child.text();
    return true;
}

// The target is written only when the whole text converts, so a missing element or bad number
// leaves the old value in place.
bool readUInt64(const QDomElement &parent, const char *name, quint64 *value)
{
    const QDomElement child = childElement(parent, name);
    if (child.isNull())
        return false;
    bool ok = false;
    const quint64 number = child.text().toULongLong(&ok, 10);
    if (ok)
        *value = number;
    return ok;
}

bool readUInt32(const QDomElement &parent, const char *name, quint32 *value)
{
    const QDomElement child = childElement(parent, name);
    if (child.isNull())
        return false;
    bool ok = false;
    // A count above 4294967295 does not fit and fails the read instead of being cut down.
    const uint number = child.text().toUInt(&ok, 10);
    if (ok)
        *value = number;
    return ok;
}

// "size" and "count" of a "total" or "other" element.
bool readSizeAndCount(const QDomElement &parent, const char *name, quint64 *size, quint32 *count)
{
    const QDomElement element = childElement(parent, name);
    // The size may already be stored when the count fails; readRow then drops the whole row.
    return !element.isNull() && readUInt64(element, "size", size) && readUInt32(element, "count", count);
}

void writeSizeAndCount(QXmlStreamWriter &writer, const char *name, quint64 size, quint32 count)
{
    writer.writeStartElement(QLatin1String(name));
    writer.writeTextElement(QStringLiteral("size"), QString::number(size));
    writer.writeTextElement(QStringLiteral("count"), QString::number(count));
    writer.writeEndElement();
}

} // namespace

// ------------------------------------------------------------ items

void MemoryUsageResponse::ItemBase::writeXml(QXmlStreamWriter &writer) const
{
    writer.writeTextElement(QStringLiteral("size"), QString::number(size));
    writer.writeTextElement(QStringLiteral("count"), QString::number(count));
}

// Writes straight into the members, so after false the size may be new and the count old. Callers
// give up the item in that case.
bool MemoryUsageResponse::ItemBase::readDom(const QDomElement &element)
{
    return readUInt64(element, "size", &size) && readUInt32(element, "count", &count);
}

MemoryUsageResponse::BacktraceItem::~BacktraceItem() = default;

void MemoryUsageResponse::BacktraceItem::writeXml(QXmlStreamWriter &writer) const
{
    ItemBase::writeXml(writer);
    writer.writeStartElement(QStringLiteral("backtrace"));
    for (const QString &frame : frames)
        writer.writeTextElement(QStringLiteral("line"), frame);
    writer.writeEndElement();
}

bool MemoryUsageResponse::BacktraceItem::readDom(const QDomElement &element)
{
    if (!ItemBase::readDom(element))
        return false;
    const QDomElement backtrace = childElement(element, "backtrace");
    // The "backtrace" element must be there, but it may be empty: no lines simply give an empty
    // frame list.
    if (backtrace.isNull())
        return false;
    frames.clear();
    for (QDomElement line = backtrace.firstChildElement(QStringLiteral("line")); !line.isNull();
         line = line.nextSiblingElement(QStringLiteral("line")))
        frames.append(line.text());
    return true;
}

MemoryUsageResponse::UsageItem::~UsageItem() = default;

// A backtrace is identified by its exact list of frames. A new entry has only the frames set,
// leaving size and count to the caller. The reference points into the vector and holds until the
// next entry is appended.
MemoryUsageResponse::BacktraceItem &MemoryUsageResponse::UsageItem::findOrAddBacktrace(const QStringList &frames)
{
    for (BacktraceItem &item : backtraces) {
        if (item.frames == frames)
            return item;
    }
    BacktraceItem item;
    item.frames = frames;
    backtraces.append(item);
    return backtraces.last();
}

void MemoryUsageResponse::UsageItem::writeXml(QXmlStreamWriter &writer) const
{
    writer.writeTextElement(QStringLiteral("key"), key);
    writer.writeTextElement(QStringLiteral("prettyaddress"), prettyAddress);
    ItemBase::writeXml(writer);
    writer.writeTextElement(QStringLiteral("cumulativeSize"), QString::number(cumulativeSize));
    writer.writeTextElement(QStringLiteral("cumulativeCount"), QString::number(cumulativeCount));
    writer.writeTextElement(QStringLiteral("memkind"), memkind);
    // Left out when there are none, which readDom accepts as an item without backtraces.
    if (!backtraces.isEmpty()) {
        writer.writeStartElement(QStringLiteral("backtraceitems"));
        for (const BacktraceItem &item : backtraces) {
            writer.writeStartElement(QStringLiteral("item"));
            item.writeXml(writer);
            writer.writeEndElement();
        }
        writer.writeEndElement();
    }
}

bool MemoryUsageResponse::UsageItem::readDom(const QDomElement &element)
{
    // The texts may be empty, but their elements must be present; the same goes for "memkind"
    // below.
    if (!readText(element, "key", &key) || !readText(element, "prettyaddress", &prettyAddress))
        return false;
    if (!ItemBase::readDom(element))
        return false;
    if (!readUInt64(element, "cumulativeSize", &cumulativeSize)
        || !readUInt32(element, "cumulativeCount", &cumulativeCount))
        return false;
    if (!readText(element, "memkind", &memkind))
        return false;
    const QDomElement list = childElement(element, "backtraceitems");
    if (list.isNull())
        return true;
    for (QDomElement itemElement = list.firstChildElement(QStringLiteral("item")); !itemElement.isNull();
         itemElement = itemElement.nextSiblingElement(QStringLiteral("item"))) {
        BacktraceItem read;
        if (!read.readDom(itemElement))
            return false;
        // If the same frames appear twice in one item, the later size and count replace the
        // earlier ones and are not added to them.
        BacktraceItem &stored = findOrAddBacktrace(read.frames);
        stored.size = read.size;
        stored.count = read.count;
    }
    return true;
}

// ------------------------------------------------------------ the reply

MemoryUsageResponse::MemoryUsageResponse()
    : Response(QStringLiteral("memory usage"))
{
}

MemoryUsageResponse::~MemoryUsageResponse() = default;

const QVector<MemoryUsageRow> &MemoryUsageResponse::items() const
{
    return m_items;
}

// Sizes 300 for rank 4, 300 for rank 2 and 500 for rank 9 sort as ranks 9, 2, 4. Rows equal in
// both compare false either way, as the sort requires.
bool MemoryUsageResponse::compareRowsBySize(const MemoryUsageRow &a, const MemoryUsageRow &b)
{
    if (a.totalSize != b.totalSize)
        return a.totalSize > b.totalSize;
    return a.rank < b.rank;
}

bool MemoryUsageResponse::merge(const Command *, Response *other)
{
    auto *usage = dynamic_cast<MemoryUsageResponse *>(other);
    // Only another memory usage reply has rows to take in.
    if (!usage || usage == this)
        return false;
    mergeFrom(*usage);
    m_items += usage->m_items;
    // Rows stay in the order they came until the limit is exceeded; 0 keeps them all. With limit
    // 2, rows of 10 and 30 joined by one of 20 leave 30 and 20. The stable sort puts rows already
    // held before added ones that tie in size and rank.
    if (m_limit != 0 && m_items.size() > m_limit) {
        std::stable_sort(m_items.begin(), m_items.end(), compareRowsBySize);
        m_items.resize(m_limit);
    }
    // One overflowed process is enough to mark the merged reply, and no later merge clears the
    // mark.
    m_full = m_full || usage->m_full;
    return true;
}

void MemoryUsageResponse::writeBody(QXmlStreamWriter &writer) const
{
    // Attributes belong to the still open start tag of the reply, so they precede the first row. A
    // limit of 0 is left out, and reading leaves the member untouched when the attribute is
    // absent.
    if (m_limit != 0)
        writer.writeAttribute(QStringLiteral("limit"), QString::number(m_limit));
    if (m_funcLimit != 0)
        writer.writeAttribute(QStringLiteral("funclimit"), QString::number(m_funcLimit));
    if (m_traceLimit != 0)
        writer.writeAttribute(QStringLiteral("tracelimit"), QString::number(m_traceLimit));
    if (m_full)
        writer.writeAttribute(QStringLiteral("full"), QStringLiteral("yes"));

    for (const MemoryUsageRow &row : m_items) {
        writer.writeStartElement(QStringLiteral("memoryusage"));
        writer.writeAttribute(QStringLiteral("rank"), QString::number(row.rank));
        writeSizeAndCount(writer, "total", row.totalSize, row.totalCount);
        writeSizeAndCount(writer, "other", row.otherSize, row.otherCount);
        for (const UsageItem &item : row.usageItems) {
            writer.writeStartElement(QStringLiteral("item"));
            item.writeXml(writer);
            writer.writeEndElement();
        }
        // Same content as the items above; only the tag tells readRow which of the two lists an
        // item belongs to.
        for (const UsageItem &item : row.memkindItems) {
            writer.writeStartElement(QStringLiteral("memkinditem"));
            item.writeXml(writer);
            writer.writeEndElement();
        }
        writer.writeEndElement();
    }
}

bool MemoryUsageResponse::fromDocument(QDomElement element)
{
    if (element.tagName() != QLatin1String("response")
        || element.attribute(QStringLiteral("name")) != QLatin1String("memory usage"))
        return false;
    // Pairs each attribute with the member it sets, so one loop serves all three. An unreadable
    // number becomes 0.
    const QPair<const char *, int *> limits[] = {
        {"limit", &m_limit}, {"funclimit", &m_funcLimit}, {"tracelimit", &m_traceLimit}};
    for (const auto &limit : limits) {
        if (element.hasAttribute(QLatin1String(limit.first)))
            *limit.second = element.attribute(QLatin1String(limit.first)).toInt(nullptr, 10);
    }
    // A process whose allocation table overflowed says so; the view tells the
    // user that the table it shows is cut off.
    if (element.attribute(QStringLiteral("full")) == QLatin1String("yes"))
        m_full = true;
    // Every process names the same few sites: equal keys and location texts
    // share one string, instead of one string per process and site.
    QSet<QString> texts;
    for (QDomElement row = element.firstChildElement(QStringLiteral("memoryusage")); !row.isNull();
         row = row.nextSiblingElement(QStringLiteral("memoryusage"))) {
        // A row that fails ends the read with false, but the rows before it remain in m_items.
        if (!readRow(row, texts))
            return false;
    }
    return true;
}

// Builds the row in a local and appends it only when every part was read, so m_items never
// receives half a row.
bool MemoryUsageResponse::readRow(const QDomElement &element, QSet<QString> &texts)
{
    MemoryUsageRow row;
    if (!element.hasAttribute(QStringLiteral("rank")))
        return false;
    bool ok = false;
    row.rank = element.attribute(QStringLiteral("rank")).toInt(&ok, 10);
    if (!ok)
        return false;
    if (!readSizeAndCount(element, "total", &row.totalSize, &row.totalCount))
        return false;
    if (!readSizeAndCount(element, "other", &row.otherSize, &row.otherCount))
        return false;
    row.funcLimit = m_funcLimit;
    row.traceLimit = m_traceLimit;
    // The two lists differ only in tag and target, so one loop reads both, first the usage items
    // and then the memory kinds.
    const QPair<const char *, QVector<UsageItem> *> lists[] = {{"item", &row.usageItems},
                                                               {"memkinditem", &row.memkindItems}};
    for (const auto &list : lists) {
        for (QDomElement itemElement = element.firstChildElement(QLatin1String(list.first)); !itemElement.isNull();
             itemElement = itemElement.nextSiblingElement(QLatin1String(list.first))) {
            UsageItem item;
            if (!item.readDom(itemElement))
                return false;
            // insert returns the position of the equal string already in the set, if there is one.
            // Assigning it back makes the item share that buffer and frees its own copy, so a key
            // found in 1000 rows is held once.
            item.key = *texts.insert(item.key);
            item.prettyAddress = *texts.insert(item.prettyAddress);
            list.second->append(item);
        }
    }
    m_items.append(row);
    return true;
}
