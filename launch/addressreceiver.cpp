#include "launch/addressreceiver.h"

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

AddressReceiver *AddressReceiver::instance()
{
    static AddressReceiver *receiver = new AddressReceiver;
    return receiver;
}

void AddressReceiver::lookup(const QString &name)
{
    if (m_cache.contains(name))
        return;
    for (const QString &pending : qAsConst(m_pending)) {
        if (pending == name)
            return;
    }
    const int id = QHostInfo::lookupHost(name, this, SLOT(lookedUp(QHostInfo)));
    m_pending.insert(id, name);
}

void AddressReceiver::lookedUp(const QHostInfo &info)
{
    const QString name = m_pending.take(info.lookupId());
    if (!name.isNull())
        m_cache.insert(name, info);
    if (m_pending.isEmpty())
        emit lookupsFinished();
}

void AddressReceiver::waitForLookups()
{
    if (m_pending.isEmpty())
        return;
    QEventLoop loop;
    connect(this, &AddressReceiver::lookupsFinished, &loop, &QEventLoop::quit);
    loop.exec();
}

AttachList resolveAttachListAddresses(const AttachList &attachList)
{
    AttachList result = attachList;
    AddressReceiver *receiver = AddressReceiver::instance();
    for (const ProcTableEntry &entry : qAsConst(result)) {
        if (QHostAddress(entry.host()).isNull())
            receiver->lookup(entry.host());
    }
    receiver->waitForLookups();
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
