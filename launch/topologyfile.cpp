#include "launch/topologyfile.h"

#include "launch/addressreceiver.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostInfo>
#include <QMap>
#include <QRandomGenerator>
#include <QTextStream>
#include <QVarLengthArray>
#include <QtEndian>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <sys/stat.h>
#include <thread>
#include <vector>

namespace launch {
namespace internal {

namespace {

const qint64 topologyHeaderSize = 29;
const qint64 topologyAddressSlotSize = 17;
// A longest name beyond this is no host name: the file is damaged.
const quint32 topologyLongestLimit = 65536;

QString topologyJoinedNames(const QStringList &names)
{
    return names.join(QStringLiteral(", "));
}

} // namespace

// One operation on one file: the device, its bytes mapped into memory (or
// read whole where the file cannot be mapped), a read position and the
// header. Searching reads the mapped slots in place: a probe is a few
// loads, not a seek and a read.
class TopologyFileWorker
{
public:
    TopologyFileWorker(const QString &fileName, bool literalOnly)
        : m_fileName(fileName), m_file(fileName), m_literalOnly(literalOnly)
    {
    }

    enum OpenResult { Opened, Missing, Damaged };

    // Opens the file and checks the header against its size.
    OpenResult openForReading()
    {
        if (m_fileName.isEmpty() || !m_file.open(QIODevice::ReadOnly))
            return Missing;
        if (!mapBytes())
            return Missing;
        TopologyHeader h;
        quint8 resolve = 0;
        const bool complete = readU32(&h.version) && readU32(&h.n) && readU32(&h.depth) && readU32(&h.degree)
            && readU32(&h.longest) && readU8(&resolve) && readU32(&h.maxAddresses) && readU32(&h.numAliases);
        h.resolveHostNames = resolve != 0;
        if (!complete)
            return m_size == 0 ? Missing : Damaged;
        if (h.version != 1)
            return Missing;
        if (resolve > 1 || h.longest > topologyLongestLimit || h.fileSize() != m_size
            || (!h.resolveHostNames && (h.maxAddresses != 0 || h.numAliases != 0)))
            return Damaged;
        m_header = h;
        return Opened;
    }

    const TopologyHeader &header() const { return m_header; }
    TopologyHeader &header() { return m_header; }
    QFile &file() { return m_file; }
    void seek(qint64 position) { m_pos = position; }

    qint64 hostOffset(quint32 index) const { return topologyHeaderSize + qint64(index) * m_header.entrySize(); }
    qint64 aliasOffset(quint32 index) const
    {
        return hostOffset(m_header.n) + qint64(index) * m_header.aliasSize();
    }

    // Reads the text slot at the current position and leaves the position
    // after its padding; false for a slot that cannot hold a text.
    bool readSlot(QString *text)
    {
        const qint64 start = m_pos;
        const ushort *units = nullptr;
        int length = 0;
        if (!slotText(&units, &length))
            return false;
        if (!units) {
            *text = QString();
        } else {
            QString value(length, Qt::Uninitialized);
            QChar *out = value.data();
            const uchar *raw = reinterpret_cast<const uchar *>(units);
            for (int i = 0; i < length; ++i)
                out[i] = QChar(ushort((raw[2 * i] << 8) | raw[2 * i + 1]));
            *text = value;
        }
        m_pos = start + m_header.slotSize();
        return true;
    }

    // The index of `name` among the hosts or the aliases, or -1; after a hit
    // the position is just after the key slot.
    qint64 find(const QString &name, bool aliases)
    {
        const quint32 count = aliases ? m_header.numAliases : m_header.n;
        if (count == 0)
            return -1;
        qint64 lo = 0;
        qint64 hi = qint64(count) - 1;
        qint64 mid = (hi + 1) / 2;
        int order = 0;
        Key key;
        keyBytes(name, &key);
        while (lo != hi) {
            if (!compareKey(mid, aliases, key, &order))
                return -1;
            if (order < 0)
                hi = mid - 1;
            else
                lo = mid;
            mid = (lo + hi + 1) / 2;
        }
        if (!compareKey(lo, aliases, key, &order))
            return -1;
        return order == 0 ? lo : -1;
    }

    // Without `withAddresses` a file of unresolved names leaves the
    // addresses empty (they would be looked up now); the addresses a
    // resolved file holds are always read.
    bool readHostEntry(quint32 index, const QStringList &names, bool quiet, HostEntry *entry,
                       bool withAddresses = true)
    {
        m_pos = hostOffset(index);
        quint32 procs = 0;
        if (!readSlot(&entry->hostName) || !readU32(&procs) || !readSlot(&entry->parent))
            return false;
        entry->procs = qint32(procs);
        entry->addresses.clear();
        if (!m_header.resolveHostNames) {
            if (withAddresses)
                entry->addresses = addressesAtReadingTime(entry->hostName);
            return true;
        }
        for (quint32 slot = 0; slot < m_header.maxAddresses; ++slot) {
            QHostAddress address;
            if (!readAddressSlot(&address)) {
                if (!quiet)
                    qDebug("TopologyFile::readEntry - unexpected address protocol for host name %s when reading %s, "
                           "returning none",
                           qPrintable(topologyJoinedNames(names)), qPrintable(m_fileName));
                entry->addresses.clear();
                return true;
            }
            if (!address.isNull())
                entry->addresses.append(address);
        }
        if (entry->addresses.isEmpty() && !quiet)
            qDebug("TopologyFile::readEntry - host name %s has no addresses in %s",
                   qPrintable(topologyJoinedNames(names)), qPrintable(m_fileName));
        return true;
    }

private:
    // The file's bytes: a mapping, or a copy where the file cannot be mapped.
    bool mapBytes()
    {
        m_size = m_file.size();
        if (m_size == 0)
            return true;
        m_data = m_file.map(0, m_size);
        if (m_data)
            return true;
        m_copy = m_file.readAll();
        m_size = m_copy.size();
        m_data = reinterpret_cast<const uchar *>(m_copy.constData());
        return true;
    }

    bool readU32(quint32 *value)
    {
        if (m_pos < 0 || m_size - m_pos < 4)
            return false;
        const uchar *p = m_data + m_pos;
        *value = (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
        m_pos += 4;
        return true;
    }

    bool readU8(quint8 *value)
    {
        if (m_pos < 0 || m_size - m_pos < 1)
            return false;
        *value = m_data[m_pos++];
        return true;
    }

    // The text of the slot at the current position, in place (big-endian
    // UTF-16): null units for a null text. Leaves the position inside the
    // slot; false for a slot that cannot hold a text.
    bool slotText(const ushort **units, int *length)
    {
        quint32 bytes = 0;
        if (!readU32(&bytes))
            return false;
        *units = nullptr;
        *length = 0;
        if (bytes == 0xffffffffu)
            return true;
        if (bytes % 2 != 0 || bytes / 2 > m_header.longest || m_size - m_pos < qint64(bytes))
            return false;
        *units = reinterpret_cast<const ushort *>(m_data + m_pos);
        *length = int(bytes / 2);
        return true;
    }

    // A name in the keys' form, big-endian UTF-16: its bytes compare in the
    // order of the code units (the order of QString::compare).
    using Key = QVarLengthArray<uchar, 256>;
    static void keyBytes(const QString &name, Key *bytes)
    {
        bytes->resize(2 * name.size());
        uchar *out = bytes->data();
        for (int i = 0; i < name.size(); ++i)
            qToBigEndian(name.at(i).unicode(), out + 2 * i);
    }

    // `name` (keyBytes()) against the key of entry `index`, in the order
    // of QString::compare; the position is left after the key slot. False
    // for a key slot that cannot hold a text.
    bool compareKey(qint64 index, bool aliases, const Key &name, int *order)
    {
        const qint64 start = aliases ? aliasOffset(quint32(index)) : hostOffset(quint32(index));
        m_pos = start;
        const ushort *units = nullptr;
        int length = 0;
        if (!slotText(&units, &length))
            return false;
        const int nameLength = name.size() / 2;
        const int common = qMin(length, nameLength);
        const int bytes = common > 0 ? memcmp(name.constData(), units, size_t(2 * common)) : 0;
        *order = bytes != 0 ? bytes : nameLength - length;
        m_pos = start + m_header.slotSize();
        return true;
    }

    // False for a protocol byte that names no protocol.
    bool readAddressSlot(QHostAddress *address)
    {
        if (m_pos < 0 || m_size - m_pos < 1 + 16)
            return false;
        const qint8 protocol = qint8(m_data[m_pos]);
        const uchar *bytes = m_data + m_pos + 1;
        m_pos += 1 + 16;
        if (protocol == -1) {
            *address = QHostAddress();
        } else if (protocol == 0) {
            const quint32 ip4 = (quint32(bytes[0]) << 24) | (quint32(bytes[1]) << 16) | (quint32(bytes[2]) << 8)
                | quint32(bytes[3]);
            *address = QHostAddress(ip4);
        } else if (protocol == 1) {
            quint8 ip6[16];
            memcpy(ip6, bytes, 16);
            *address = QHostAddress(ip6);
        } else {
            return false;
        }
        return true;
    }

    QList<QHostAddress> addressesAtReadingTime(const QString &hostName) const
    {
        const QHostAddress literal(hostName);
        if (!literal.isNull() || m_literalOnly)
            return QList<QHostAddress>() << literal;
        return QHostInfo::fromName(hostName).addresses();
    }

    QString m_fileName;
    QFile m_file;
    QByteArray m_copy;
    const uchar *m_data = nullptr;
    qint64 m_size = 0;
    qint64 m_pos = 0;
    TopologyHeader m_header;
    bool m_literalOnly = false;
};

namespace {

// The file's bytes as QDataStream writes them (big-endian), gathered in
// a buffer and written to the file in large pieces.
class TopologyBytes
{
public:
    // `total`: the bytes the whole file will hold.
    TopologyBytes(QFile &file, qint64 total)
        : m_file(file), m_capacity(size_t(qBound<qint64>(4096, total, Piece))), m_buffer(new uchar[m_capacity])
    {
    }

    // Room for `n` more bytes at the end (n at most a slot's bytes, far
    // below a piece).
    uchar *grow(size_t n)
    {
        if (m_used + n > m_capacity) {
            flush();
            if (n > m_capacity) {
                m_capacity = n;
                m_buffer.reset(new uchar[n]);
            }
        }
        uchar *at = m_buffer.get() + m_used;
        m_used += n;
        return at;
    }
    void u8(quint8 value) { *grow(1) = value; }
    void u32(quint32 value) { qToBigEndian(value, grow(4)); }
    // False once a write to the file failed.
    bool flush()
    {
        if (!m_failed && m_used > 0
            && m_file.write(reinterpret_cast<const char *>(m_buffer.get()), qint64(m_used)) != qint64(m_used))
            m_failed = true;
        m_used = 0;
        return !m_failed;
    }

private:
    static constexpr qint64 Piece = 1 << 20;
    QFile &m_file;
    size_t m_capacity;
    std::unique_ptr<uchar[]> m_buffer;
    size_t m_used = 0;
    bool m_failed = false;
};

// One text slot as QDataStream writes a QString (a big-endian byte count,
// all ones for a null text, then big-endian UTF-16), padded with zeros to
// the longest text.
void writeTopologySlot(TopologyBytes &out, const QString &text, quint32 longest)
{
    uchar *slot = out.grow(4 + 2 * size_t(longest));
    qToBigEndian(text.isNull() ? 0xffffffffu : quint32(2 * text.size()), slot);
    const QChar *units = text.constData();
    const int length = text.size();
    for (int i = 0; i < length; ++i)
        qToBigEndian(units[i].unicode(), slot + 4 + 2 * i);
    memset(slot + 4 + 2 * length, 0, size_t(2 * (int(longest) - length)));
}

// False for an address of neither protocol.
bool writeTopologyAddress(TopologyBytes &out, const QHostAddress &address)
{
    if (address.protocol() == QAbstractSocket::IPv4Protocol) {
        uchar *slot = out.grow(1 + 16);
        slot[0] = 0;
        qToBigEndian(quint32(address.toIPv4Address()), slot + 1);
        memset(slot + 5, 0, 12);
        return true;
    }
    if (address.protocol() == QAbstractSocket::IPv6Protocol) {
        const Q_IPV6ADDR ip6 = address.toIPv6Address();
        uchar *slot = out.grow(1 + 16);
        slot[0] = 1;
        memcpy(slot + 1, ip6.c, 16);
        return true;
    }
    qCritical("Warning: wrong protocol '%d'", int(address.protocol()));
    return false;
}

void writeTopologyHeader(TopologyBytes &out, const TopologyHeader &h)
{
    out.u32(h.version);
    out.u32(h.n);
    out.u32(h.depth);
    out.u32(h.degree);
    out.u32(h.longest);
    out.u8(h.resolveHostNames ? 1 : 0);
    out.u32(h.maxAddresses);
    out.u32(h.numAliases);
}

enum class TopologyBody { Written, BadAddress, WriteFailed };

// Writes the whole file to the temporary name.
TopologyBody writeTopologyBody(QFile &file, const TopologyHeader &header, const std::vector<HostEntry> &hosts,
                               const QMap<QString, QString> &aliases)
{
    TopologyBytes out(file, header.fileSize());
    writeTopologyHeader(out, header);
    for (const HostEntry &entry : hosts) {
        writeTopologySlot(out, entry.hostName, header.longest);
        out.u32(quint32(entry.procs));
        writeTopologySlot(out, entry.parent, header.longest);
        if (!header.resolveHostNames)
            continue;
        for (const QHostAddress &address : entry.addresses) {
            if (!writeTopologyAddress(out, address))
                return TopologyBody::BadAddress;
        }
        for (quint32 unused = quint32(entry.addresses.size()); unused < header.maxAddresses; ++unused) {
            uchar *slot = out.grow(1 + 16);
            slot[0] = 0xff;
            memset(slot + 1, 0, 16);
        }
    }
    if (header.resolveHostNames) {
        for (auto it = aliases.constBegin(); it != aliases.constEnd(); ++it) {
            writeTopologySlot(out, it.key(), header.longest);
            writeTopologySlot(out, it.value(), header.longest);
        }
    }
    return out.flush() ? TopologyBody::Written : TopologyBody::WriteFailed;
}

// The entries in name order, one for each name: the last given wins.
void sortHostEntries(std::vector<HostEntry> *hosts)
{
    const auto byName = [](const HostEntry &a, const HostEntry &b) { return a.hostName < b.hostName; };
    if (hosts->size() > 1 && std::is_sorted(hosts->begin() + 1, hosts->end(), byName)) {
        // The root first, the others in order (as the tree is laid out):
        // the root moves in before the names equal to its own, as a stable
        // sort would place it.
        const auto place = std::lower_bound(hosts->begin() + 1, hosts->end(), hosts->front(), byName);
        std::rotate(hosts->begin(), hosts->begin() + 1, place);
    } else {
        std::stable_sort(hosts->begin(), hosts->end(), byName);
    }
    size_t kept = 0;
    for (size_t i = 0; i < hosts->size(); ++i) {
        if (i + 1 < hosts->size() && (*hosts)[i + 1].hostName == (*hosts)[i].hostName)
            continue;
        if (kept != i)
            (*hosts)[kept] = std::move((*hosts)[i]);
        ++kept;
    }
    hosts->erase(hosts->begin() + qint64(kept), hosts->end());
}

} // namespace

qint64 TopologyHeader::fileSize() const
{
    // The counts come from the file itself: a hostile header must not wrap
    // the size into one that matches. No size fits past 2^63, so -1.
    qint64 entries = 0;
    qint64 aliasBytes = 0;
    qint64 total = 0;
    if (__builtin_mul_overflow(qint64(n), entrySize(), &entries)
        || __builtin_mul_overflow(qint64(numAliases), aliasSize(), &aliasBytes)
        || __builtin_add_overflow(qint64(topologyHeaderSize), entries, &total)
        || __builtin_add_overflow(total, aliasBytes, &total))
        return -1;
    return total;
}

TopologyFile::TopologyFile(const QString &fileName, AddressReceiver *receiver)
    : m_fileName(fileName), m_receiver(receiver ? receiver : AddressReceiver::instance())
{
}

TopologyResult TopologyFile::write(const QList<HostEntry> &entries, qint32 depth, qint32 degree, bool resolve)
{
    TopologyParameters parameters;
    parameters.depth = depth;
    parameters.degree = degree;
    parameters.resolveHostNames = resolve;
    return write(entries, parameters, m_receiver);
}

TopologyResult TopologyFile::write(const QList<HostEntry> &entries, const TopologyParameters &parameters,
                                   AddressReceiver *receiver)
{
    return writeHosts(std::vector<HostEntry>(entries.cbegin(), entries.cend()), parameters, receiver);
}

TopologyResult TopologyFile::writeHosts(std::vector<HostEntry> hosts, const TopologyParameters &parameters,
                                        AddressReceiver *receiver)
{
    const QString failedToOpen =
        QCoreApplication::translate("TopologyFile", "Failed to open '%0' for writing.").arg(m_fileName);
    // A file without a name can never be written; say so before any lookup.
    if (m_fileName.isEmpty()) {
        qWarning("%s", qPrintable(failedToOpen));
        return {TopologyResult::OpenFailed, QString()};
    }
    if (!receiver)
        receiver = m_receiver;
    TopologyHeader header;
    header.version = 1;
    header.depth = quint32(parameters.depth);
    header.degree = quint32(parameters.degree);
    header.resolveHostNames = parameters.resolveHostNames;

    for (HostEntry &entry : hosts) {
        entry.addresses.clear();
        if (header.resolveHostNames)
            receiver->lookup(entry.hostName, m_literalOnly);
        header.longest = qMax(header.longest, quint32(entry.hostName.size()));
    }
    sortHostEntries(&hosts);
    header.n = quint32(hosts.size());

    QMap<QString, QString> aliases;
    if (header.resolveHostNames) {
        receiver->wait();
        for (HostEntry &entry : hosts) {
            const AddressReceiver::Selection selected = AddressReceiver::selectAddresses(entry, receiver);
            if (selected.code != 0)
                return {TopologyResult::AddressProblem, selected.hostName};
            header.maxAddresses = qMax(header.maxAddresses, quint32(entry.addresses.size()));
            for (const QHostAddress &address : qAsConst(entry.addresses)) {
                const QString text = address.toString();
                header.longest = qMax(header.longest, quint32(text.size()));
                if (text != entry.hostName)
                    aliases.insert(text, entry.hostName);
            }
        }
    }
    header.numAliases = quint32(aliases.size());

    m_mapped.reset();
    const QString temporary = m_fileName + QStringLiteral(".tmp");
    QFile file(temporary);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qWarning("%s", qPrintable(failedToOpen));
        return {TopologyResult::OpenFailed, QString()};
    }
    const TopologyBody body = writeTopologyBody(file, header, hosts, aliases);
    file.close();
    // A device that does not take the bytes is a file that cannot be
    // written, like one that cannot be opened.
    if (body != TopologyBody::Written || file.error() != QFileDevice::NoError) {
        file.remove();
        const bool badAddress = body == TopologyBody::BadAddress;
        if (!badAddress)
            qWarning("%s", qPrintable(failedToOpen));
        return {badAddress ? TopologyResult::AddressProblem : TopologyResult::OpenFailed, QString()};
    }
    // rename(2) replaces an existing file in one step; a failure leaves
    // the final name untouched and is reported like an unwritable file.
    if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(m_fileName).constData()) != 0) {
        QFile::remove(temporary);
        qWarning("%s", qPrintable(failedToOpen));
        return {TopologyResult::OpenFailed, QString()};
    }
    return {TopologyResult::Written, QString()};
}

TopologyHeader TopologyFile::readHeader() const
{
    TopologyFileWorker worker(m_fileName, m_literalOnly);
    return worker.openForReading() == TopologyFileWorker::Opened ? worker.header() : TopologyHeader();
}

struct TopologyFile::MappedFile
{
    std::shared_ptr<TopologyFileWorker> worker;
    QByteArray encodedName;
    dev_t device = 0;
    ino_t inode = 0;
    qint64 size = -1;
    qint64 modifiedSeconds = 0;
    qint64 modifiedNanoseconds = 0;
    bool literalOnly = false;
};

// The worker of the last lookup when the name still leads to the same file,
// unchanged, else none.
std::shared_ptr<TopologyFileWorker> TopologyFile::mappedFile() const
{
    struct stat info = {};
    if (!m_mapped || m_fileName.isEmpty() || ::stat(m_mapped->encodedName.constData(), &info) != 0)
        return nullptr;
    const MappedFile &m = *m_mapped;
    if (m.device != info.st_dev || m.inode != info.st_ino || m.size != qint64(info.st_size)
        || m.modifiedSeconds != qint64(info.st_mtim.tv_sec) || m.modifiedNanoseconds != qint64(info.st_mtim.tv_nsec)
        || m.literalOnly != m_literalOnly)
        return nullptr;
    return m.worker;
}

TopologyPlacement TopologyFile::readEntry(const QStringList &names, bool quiet, bool *opened) const
{
    std::shared_ptr<TopologyFileWorker> kept = mappedFile();
    TopologyFileWorker::OpenResult openResult = TopologyFileWorker::Opened;
    if (!kept) {
        m_mapped.reset();
        kept = std::make_shared<TopologyFileWorker>(m_fileName, m_literalOnly);
        openResult = kept->openForReading();
        struct stat info = {};
        if (openResult == TopologyFileWorker::Opened && ::fstat(kept->file().handle(), &info) == 0) {
            auto mapped = std::make_shared<MappedFile>();
            mapped->worker = kept;
            mapped->encodedName = QFile::encodeName(m_fileName);
            mapped->device = info.st_dev;
            mapped->inode = info.st_ino;
            mapped->size = qint64(info.st_size);
            mapped->modifiedSeconds = qint64(info.st_mtim.tv_sec);
            mapped->modifiedNanoseconds = qint64(info.st_mtim.tv_nsec);
            mapped->literalOnly = m_literalOnly;
            m_mapped = mapped;
        }
    }
    TopologyFileWorker &worker = *kept;
    if (opened)
        *opened = openResult == TopologyFileWorker::Opened;
    if (openResult != TopologyFileWorker::Opened) {
        if (openResult == TopologyFileWorker::Damaged && !quiet)
            qDebug("TopologyFile::readEntry - %s is truncated or damaged", qPrintable(m_fileName));
        return TopologyPlacement();
    }
    qint64 self = -1;
    for (const QString &name : names) {
        self = worker.find(name, false);
        if (self >= 0)
            break;
    }
    if (self < 0 && worker.header().resolveHostNames) {
        for (const QString &name : names) {
            QString hostName;
            if (worker.find(name, true) < 0 || !worker.readSlot(&hostName))
                continue;
            self = worker.find(hostName, false);
            if (self >= 0)
                break;
        }
    }
    if (self < 0) {
        if (!quiet)
            qDebug("TopologyFile::readEntry - couldn't find self (%s) in file %s",
                   qPrintable(topologyJoinedNames(names)), qPrintable(m_fileName));
        return TopologyPlacement();
    }
    // Only the parent's addresses are handed back.
    HostEntry own;
    if (!worker.readHostEntry(quint32(self), names, quiet, &own, false))
        return TopologyPlacement();
    TopologyPlacement placement;
    placement.procs = own.procs;
    placement.degree = qint32(worker.header().degree);
    placement.depth = qint32(worker.header().depth);
    if (own.parent.isNull()) {
        placement.valid = true;
        placement.isRoot = true;
        return placement;
    }
    const qint64 parentIndex = worker.find(own.parent, false);
    if (parentIndex < 0) {
        if (!quiet)
            qDebug("TopologyFile::readEntry - couldn't find parent (%s) of host (%s) in file %s",
                   qPrintable(own.parent), qPrintable(topologyJoinedNames(names)), qPrintable(m_fileName));
        return TopologyPlacement();
    }
    HostEntry parent;
    if (!worker.readHostEntry(quint32(parentIndex), names, quiet, &parent))
        return TopologyPlacement();
    if (worker.header().resolveHostNames && parent.addresses.isEmpty()) {
        if (!quiet)
            qDebug("TopologyFile::readEntry - no addresses for host name %s when reading %s, returning none",
                   qPrintable(topologyJoinedNames(names)), qPrintable(m_fileName));
        return TopologyPlacement();
    }
    placement.parentAddresses = parent.addresses;
    placement.valid = true;
    return placement;
}

QString TopologyFile::toText() const
{
    TopologyFileWorker worker(m_fileName, m_literalOnly);
    const TopologyFileWorker::OpenResult openResult = worker.openForReading();
    if (openResult == TopologyFileWorker::Damaged)
        return QStringLiteral("Topology file %1 is truncated or damaged.").arg(m_fileName);
    if (openResult != TopologyFileWorker::Opened)
        return QStringLiteral("Topology file %1 not found.").arg(m_fileName);
    const TopologyHeader &h = worker.header();
    QString text;
    QTextStream out(&text);
    out << "[Header]\n"
        << "version: " << h.version << "\n"
        << "n: " << h.n << "\n"
        << "depth: " << h.depth << "\n"
        << "degree: " << h.degree << "\n"
        << "longest: " << h.longest << "\n"
        << "resolveHostNames: " << (h.resolveHostNames ? 1 : 0) << "\n"
        << "maxAddresses: " << h.maxAddresses << "\n"
        << "numAliases: " << h.numAliases << "\n";
    out << "[Hosts]\n";
    for (quint32 i = 0; i < h.n; ++i) {
        HostEntry entry;
        if (!worker.readHostEntry(i, QStringList(), true, &entry))
            break;
        out << "hostName: " << entry.hostName << "\n"
            << "procs: " << entry.procs << "\n"
            << "parent: " << entry.parent << "\n"
            << "addresses: ";
        for (const QHostAddress &address : qAsConst(entry.addresses))
            out << address.toString() << " ";
        out << "\n";
    }
    out << "[Aliases]\n";
    worker.seek(worker.aliasOffset(0));
    for (quint32 j = 0; j < h.numAliases; ++j) {
        QString key;
        QString value;
        if (!worker.readSlot(&key) || !worker.readSlot(&value))
            break;
        out << key << "=" << value << "\n";
    }
    out.flush();
    return text;
}

bool TopologyFile::waitForTopologyFile(const QString &path)
{
    return waitForTopologyFile(path, [](int seconds) { std::this_thread::sleep_for(std::chrono::seconds(seconds)); });
}

bool TopologyFile::waitForTopologyFile(const QString &path, const std::function<void(int)> &sleep)
{
    struct Mark {
        int seconds;
        const char *warning;
    };
    static const Mark marks[] = {
        {30, "Topology file `%s' was not created within 30 seconds."},
        {60, "Topology file `%s' was not created within 1 minute."},
        {300, "Topology file `%s' was not created within 5 minutes."},
        {600, "Topology file `%s' was not created within 10 minutes."},
        {1800, "Topology file `%s' was not created within 30 minutes."},
    };
    QDir directory = QFileInfo(path).dir();
    qint64 slept = 0;
    qint64 before = 0;
    qint64 step = 1;
    for (;;) {
        if (QFile::exists(path))
            return true;
        for (const Mark &mark : marks) {
            if (before < mark.seconds && mark.seconds <= slept) {
                qWarning(mark.warning, qPrintable(path));
                if (mark.seconds == 1800)
                    return false;
            }
        }
        const int d = step == 1 ? 1 : QRandomGenerator::global()->bounded(1, int(step));
        sleep(d);
        directory.refresh();
        directory.entryList();
        before = slept;
        slept += d;
        step = qMin<qint64>(step * 2, qint64(1) << 30);
    }
}

} // namespace internal
} // namespace launch
