#include "protocol/replies/connectionestablishedresponse.h"

#include "protocol/replies/responsecreators.h"

#include <QXmlStreamWriter>

KYR_REGISTER_RESPONSE("connection established", ConnectionEstablishedResponse)
KYR_REGISTER_RESPONSE("connection closed", ConnectionClosedResponse)

ConnectionEstablishedResponse::ConnectionEstablishedResponse(const QString &name)
    : Response(name)
{
}

ConnectionEstablishedResponse::~ConnectionEstablishedResponse() = default;

void ConnectionEstablishedResponse::addHost(const QString &path, const QStringList &names, int count,
                                            const QString &reason)
{
    ConnectionHost host;
    host.path = path;
    host.names = names;
    host.reason = reason;
    host.count = count;
    m_hosts.append(host);
}

SaxHandler *ConnectionEstablishedResponse::getNestedStruct(const QString &)
{
    return this;
}

void ConnectionEstablishedResponse::readAttributes(const QString &elementName, const SaxAttributes &attributes)
{
    if (elementName != QLatin1String("host"))
        return;
    // An absent or empty "names" gives one empty name.
    const QStringList names = attributes.value(QStringLiteral("names")).split(QLatin1Char(','), Qt::KeepEmptyParts);
    const QString count = attributes.value(QStringLiteral("count"));
    addHost(attributes.value(QStringLiteral("path")), names, count.isNull() ? 1 : count.toInt(nullptr, 10),
            attributes.value(QStringLiteral("reason")));
}

bool ConnectionEstablishedResponse::merge(const Command *, Response *other)
{
    auto *that = dynamic_cast<ConnectionEstablishedResponse *>(other);
    if (!that)
        return false;
    m_hosts += that->m_hosts;
    mergeFrom(*that);
    return true;
}

void ConnectionEstablishedResponse::writeBody(QXmlStreamWriter &writer) const
{
    for (const ConnectionHost &host : m_hosts) {
        writer.writeEmptyElement(QStringLiteral("host"));
        if (!host.path.isNull())
            writer.writeAttribute(QStringLiteral("path"), host.path);
        if (!host.names.isEmpty())
            writer.writeAttribute(QStringLiteral("names"), host.names.join(QLatin1Char(',')));
        if (!host.reason.isNull())
            writer.writeAttribute(QStringLiteral("reason"), host.reason);
        if (host.count != 1)
            writer.writeAttribute(QStringLiteral("count"), QString::number(host.count));
    }
}

ConnectionClosedResponse::ConnectionClosedResponse()
    : ConnectionEstablishedResponse(QStringLiteral("connection closed"))
{
}

ConnectionClosedResponse::~ConnectionClosedResponse() = default;
