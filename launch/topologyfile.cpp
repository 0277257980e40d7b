#include "launch/topologyfile.h"

#include "launch/addressreceiver.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostInfo>
#include <QMap>
#include <QRandomGenerator>
#include <QTextStream>

#include <cstdio>
#include <thread>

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

// One operation on one file: the device, a stream on it and the header.
class TopologyFileWorker
{
public:
    TopologyFileWorker(const QString &fileName, bool literalOnly)
        : m_fileName(fileName), m_file(fileName), m_literalOnly(literalOnly)
    {
        m_stream.setDevice(&m_file);
    }

    enum OpenResult { Opened, Missing, Damaged };

    // Opens the file and checks the header against its size.
    OpenResult openForReading()
    {
        if (m_fileName.isEmpty() || !m_file.open(QIODevice::ReadOnly))
            return Missing;
        TopologyHeader h;
        quint8 resolve = 0;
        m_stream >> h.version >> h.n >> h.depth >> h.degree >> h.longest >> resolve >> h.maxAddresses
            >> h.numAliases;
        h.resolveHostNames = resolve != 0;
        if (m_stream.status() != QDataStream::Ok)
            return m_file.size() == 0 ? Missing : Damaged;
        if (h.version != 1)
            return Missing;
        if (resolve > 1 || h.longest > topologyLongestLimit || h.fileSize() != m_file.size()
            || (!h.resolveHostNames && (h.maxAddresses != 0 || h.numAliases != 0)))
            return Damaged;
        m_header = h;
        return Opened;
    }

    const TopologyHeader &header() const { return m_header; }
    TopologyHeader &header() { return m_header; }
    QFile &file() { return m_file; }
    QDataStream &stream() { return m_stream; }

    qint64 hostOffset(quint32 index) const { return topologyHeaderSize + qint64(index) * m_header.entrySize(); }
    qint64 aliasOffset(quint32 index) const
    {
        return hostOffset(m_header.n) + qint64(index) * m_header.aliasSize();
    }

    // Reads the text slot at the current position and leaves the position
    // after its padding; false for a slot that cannot hold a text.
    bool readSlot(QString *text)
    {
        const qint64 start = m_file.pos();
        quint32 bytes = 0;
        m_stream >> bytes;
        if (m_stream.status() != QDataStream::Ok)
            return false;
        if (bytes == 0xffffffffu) {
            *text = QString();
        } else {
            if (bytes % 2 != 0 || bytes / 2 > m_header.longest)
                return false;
            QByteArray raw(int(bytes), Qt::Uninitialized);
            if (m_stream.readRawData(raw.data(), int(bytes)) != int(bytes))
                return false;
            QString value(int(bytes / 2), Qt::Uninitialized);
            for (int i = 0; i < value.size(); ++i)
                value[i] = QChar(ushort((uchar(raw.at(2 * i)) << 8) | uchar(raw.at(2 * i + 1))));
            *text = value;
        }
        return m_file.seek(start + m_header.slotSize());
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
        QString key;
        while (lo != hi) {
            if (!seekKey(mid, aliases) || !readSlot(&key))
                return -1;
            if (name.compare(key) < 0)
                hi = mid - 1;
            else
                lo = mid;
            mid = (lo + hi + 1) / 2;
        }
        if (!seekKey(lo, aliases) || !readSlot(&key))
            return -1;
        return key == name ? lo : -1;
    }

    bool readHostEntry(quint32 index, const QStringList &names, bool quiet, HostEntry *entry)
    {
        if (!m_file.seek(hostOffset(index)) || !readSlot(&entry->hostName))
            return false;
        m_stream >> entry->procs;
        if (m_stream.status() != QDataStream::Ok || !readSlot(&entry->parent))
            return false;
        entry->addresses.clear();
        if (!m_header.resolveHostNames) {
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
    bool seekKey(qint64 index, bool aliases)
    {
        return m_file.seek(aliases ? aliasOffset(quint32(index)) : hostOffset(quint32(index)));
    }

    // False for a protocol byte that names no protocol.
    bool readAddressSlot(QHostAddress *address)
    {
        qint8 protocol = 0;
        m_stream >> protocol;
        quint8 bytes[16] = {};
        if (m_stream.readRawData(reinterpret_cast<char *>(bytes), 16) != 16)
            return false;
        if (protocol == -1) {
            *address = QHostAddress();
        } else if (protocol == 0) {
            const quint32 ip4 = (quint32(bytes[0]) << 24) | (quint32(bytes[1]) << 16) | (quint32(bytes[2]) << 8)
                | quint32(bytes[3]);
            *address = QHostAddress(ip4);
        } else if (protocol == 1) {
            *address = QHostAddress(bytes);
        } else {
            return false;
        }
        return m_stream.status() == QDataStream::Ok;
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
    QDataStream m_stream;
    TopologyHeader m_header;
    bool m_literalOnly = false;
};

void writeTopologySlot(QDataStream &stream, const QString &text, quint32 longest)
{
    stream << text;
    const int padding = 2 * int(longest - quint32(text.size()));
    stream.writeRawData(QByteArray(padding, '\0').constData(), padding);
}

// False for an address of neither protocol.
bool writeTopologyAddress(QDataStream &stream, const QHostAddress &address)
{
    char zeros[16] = {};
    if (address.protocol() == QAbstractSocket::IPv4Protocol) {
        stream << qint8(0) << quint32(address.toIPv4Address());
        stream.writeRawData(zeros, 12);
        return true;
    }
    if (address.protocol() == QAbstractSocket::IPv6Protocol) {
        const Q_IPV6ADDR ip6 = address.toIPv6Address();
        stream << qint8(1);
        stream.writeRawData(reinterpret_cast<const char *>(ip6.c), 16);
        return true;
    }
    qCritical("Warning: wrong protocol '%d'", int(address.protocol()));
    return false;
}

void writeTopologyHeader(QDataStream &stream, const TopologyHeader &h)
{
    stream << h.version << h.n << h.depth << h.degree << h.longest << quint8(h.resolveHostNames ? 1 : 0)
           << h.maxAddresses << h.numAliases;
}

// Writes the whole file to the temporary name; false after a protocol
// or device failure.
bool writeTopologyBody(QFile &file, const TopologyHeader &header, const QMap<QString, HostEntry> &hosts,
                       const QMap<QString, QString> &aliases)
{
    QDataStream stream(&file);
    writeTopologyHeader(stream, header);
    for (const HostEntry &entry : hosts) {
        writeTopologySlot(stream, entry.hostName, header.longest);
        stream << entry.procs;
        writeTopologySlot(stream, entry.parent, header.longest);
        if (!header.resolveHostNames)
            continue;
        for (const QHostAddress &address : entry.addresses) {
            if (!writeTopologyAddress(stream, address))
                return false;
        }
        for (quint32 unused = quint32(entry.addresses.size()); unused < header.maxAddresses; ++unused) {
            char zeros[16] = {};
            stream << qint8(-1);
            stream.writeRawData(zeros, 16);
        }
    }
    if (header.resolveHostNames) {
        for (auto it = aliases.constBegin(); it != aliases.constEnd(); ++it) {
            writeTopologySlot(stream, it.key(), header.longest);
            writeTopologySlot(stream, it.value(), header.longest);
        }
    }
    return stream.status() == QDataStream::Ok;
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

    QMap<QString, HostEntry> hosts;
    for (const HostEntry &given : entries) {
        HostEntry entry = given;
        entry.addresses.clear();
        if (header.resolveHostNames)
            receiver->lookup(entry.hostName, m_literalOnly);
        header.longest = qMax(header.longest, quint32(entry.hostName.size()));
        hosts.insert(entry.hostName, entry);
    }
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

    const QString temporary = m_fileName + QStringLiteral(".tmp");
    QFile file(temporary);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qWarning("%s", qPrintable(failedToOpen));
        return {TopologyResult::OpenFailed, QString()};
    }
    const bool protocolsFine = writeTopologyBody(file, header, hosts, aliases);
    file.close();
    if (!protocolsFine || file.error() != QFileDevice::NoError) {
        file.remove();
        if (protocolsFine)
            qWarning("%s", qPrintable(failedToOpen));
        return {protocolsFine ? TopologyResult::OpenFailed : TopologyResult::AddressProblem, QString()};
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

TopologyPlacement TopologyFile::readEntry(const QStringList &names, bool quiet, bool *opened) const
{
    TopologyFileWorker worker(m_fileName, m_literalOnly);
    const TopologyFileWorker::OpenResult openResult = worker.openForReading();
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
    HostEntry own;
    if (!worker.readHostEntry(quint32(self), names, quiet, &own))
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
    worker.file().seek(worker.aliasOffset(0));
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
