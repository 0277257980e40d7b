#pragma once

// The backend replies "connection established" and "connection closed":
// the backend connections (masters, named by their tree path) that have just
// been made or lost, one empty <host> element each with the attributes
// "path", "names" (host names joined by ","), "reason" (of a closure) and
// "count" (1 unless given). Read element by element; every child element is
// handed back to the reply itself, and elements other than <host> are
// absorbed without a warning.

#include "protocol/replies/response.h"

#include <QList>
#include <QString>
#include <QStringList>

struct ConnectionHost
{
    QString path;        // null when the attribute was absent
    QStringList names;
    QString reason;      // null when absent
    int count = 1;

    bool operator==(const ConnectionHost &other) const
    {
        return path == other.path && names == other.names && reason == other.reason && count == other.count;
    }
};

class ConnectionEstablishedResponse : public Response
{
public:
    explicit ConnectionEstablishedResponse(const QString &name = QStringLiteral("connection established"));
    ~ConnectionEstablishedResponse() override;

    QList<ConnectionHost> hosts() const { return m_hosts; }
    void addHost(const QString &path, const QStringList &names, int count, const QString &reason);

    // Every child element comes back to the reply itself.
    SaxHandler *getNestedStruct(const QString &elementName) override;
    // Reads <host> elements only.
    void readAttributes(const QString &elementName, const SaxAttributes &attributes) override;
    // Appends the other reply's hosts after this one's; always true.
    bool merge(const Command *command, Response *other) override;
    void writeBody(QXmlStreamWriter &writer) const override;

private:
    QList<ConnectionHost> m_hosts;
};

// The same reply under the name "connection closed".
class ConnectionClosedResponse : public ConnectionEstablishedResponse
{
public:
    ConnectionClosedResponse();
    ~ConnectionClosedResponse() override;
};
