/*
 * Turns host names into addresses through one shared store of answers. A lookup counts itself as
 * requested and is answered at once for a literal address, or later through the event loop for a
 * name. The wait holds its caller in a nested loop until the answered count reaches the requested
 * one. Addresses are then read from the store, so names must be looked up first, then waited for,
 * then read.
 */
#include "launch/addressreceiver.h"

#include "common/hostnames.h"
#include "launch/topologyfile.h"

#include <QEventLoop>
#include <QHostAddress>

namespace launch {
namespace internal {

namespace {

bool resolvedAddressIsLoopback(const QHostAddress &address)
{
    if (address.toString().startsWith(QLatin1String("127.42.42.")))
        return false;
    if (address.isLoopback())
        return true;
    return address.isInSubnet(QHostAddress(QStringLiteral("::ffff:127.0.0.1")), 104);
}

} // namespace

AddressReceiver::~AddressReceiver() = default;

AddressReceiver *AddressReceiver::instance()
{
    static AddressReceiver *receiver = new AddressReceiver;
    return receiver;
}

bool AddressReceiver::isUsable(const QHostInfo &info)
{
    return info.error() == QHostInfo::NoError && !info.addresses().isEmpty() && !info.addresses().first().isNull();
}

void AddressReceiver::lookup(const QString &name, bool literalOnly)
{
    static const int hostInfoType = qRegisterMetaType<QHostInfo>("QHostInfo");
    Q_UNUSED(hostInfoType)
    const auto cached = m_results.constFind(name);
    if (cached != m_results.constEnd()) {
        // A failed answer is not kept: the name is asked for again.
        if (isUsable(cached.value()))
            return;
        m_results.remove(name);
    }
    ++m_requested;
    const QHostAddress literal(name);
    if (literal.isNull() && !literalOnly) {
        const int id = QHostInfo::lookupHost(name, this, &AddressReceiver::lookedUp);
        // A name asked for again while pending gets a second id, and both answers count.
        m_pendingNames.insert(id, name);
        return;
    }
    // With `literalOnly`, a name that is no literal stores a null address, which isUsable()
    // rejects, so the next lookup tries afresh.
    QHostInfo info(-1);
    info.setHostName(name);
    info.setAddresses(QList<QHostAddress>() << literal);
    m_results.insert(name, info);
    ++m_answered;
}

void AddressReceiver::lookedUp(const QHostInfo &hostInfo)
{
    // Answered ids are dropped: a receiver that serves many sessions does not
    // keep growing.
    const QString name = m_pendingNames.take(hostInfo.lookupId());
    m_results.insert(name, hostInfo);
    // Failed answers count too, or the wait would not end. With 3 requested and 2 answered, this
    // one makes them equal and ends the loop.
    if (m_answered < m_requested)
        ++m_answered;
    if (m_answered == m_requested) {
        emit lookupsFinished();
        if (m_loop)
            m_loop->exit(0);
    }
}

void AddressReceiver::wait()
{
    if (m_answered == m_requested || m_loop)
        return;
    QEventLoop loop;
    m_loop = &loop;
    // User input stays queued meanwhile; the lookups' answers arrive as posted events, which these
    // flags let through. No time limit applies.
    loop.exec(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers
              | QEventLoop::X11ExcludeTimers);
    m_loop = nullptr;
}

QHostInfo AddressReceiver::hostInfo(const QString &name) const
{
    const auto found = m_results.constFind(name);
    // The empty answer reports no error either: only its lack of addresses tells it apart.
    return found != m_results.constEnd() ? found.value() : QHostInfo(-1);
}

AddressReceiver::Selection AddressReceiver::selectAddresses(HostEntry &entry, const AddressReceiver *receiver)
{
    const QList<QHostAddress> addresses = receiver->hostInfo(entry.hostName).addresses();
    bool allLoopback = true;
    for (const QHostAddress &address : addresses)
        allLoopback = allLoopback && isLoopbackAddress(address);
    bool bad = false;
    for (const QHostAddress &address : addresses) {
        // Loopback addresses are dropped only beside another kind; a host with nothing else keeps
        // them.
        if (isLoopbackAddress(address) && !allLoopback)
            continue;
        const QAbstractSocket::NetworkLayerProtocol protocol = address.protocol();
        if (protocol == QAbstractSocket::IPv4Protocol || protocol == QAbstractSocket::IPv6Protocol)
            entry.addresses.append(address);
        else
            bad = true;
    }
    Selection selection;
    // Code 2 can come with usable addresses already appended to the entry.
    selection.code = (!addresses.isEmpty() && !bad) ? 0 : 2;
    selection.hostName = entry.hostName;
    return selection;
}

AttachList resolveAttachListAddresses(const AttachList &attachList)
{
    AttachList result = attachList;
    AddressReceiver *receiver = AddressReceiver::instance();
    for (const ProcTableEntry &entry : qAsConst(result)) {
        if (QHostAddress(entry.host()).isNull())
            receiver->lookup(entry.host());
    }
    // All lookups are started before this one wait, so they overlap instead of adding up.
    receiver->wait();
    for (ProcTableEntry &entry : result) {
        QList<QHostAddress> addresses;
        for (const QHostAddress &address : receiver->hostInfo(entry.host()).addresses()) {
            if (!resolvedAddressIsLoopback(address))
                addresses.append(address);
        }
        entry.setAddresses(addresses);
    }
    return result;
}

} // namespace internal
} // namespace launch

#include "moc_addressreceiver.cpp"
