#pragma once

// Where the far side of a reverse connection is to connect: this machine's
// host names (the first preferred), a port (0: unset) and the session
// cookie of the listening server.

#include "protocol/stream/authsettings.h"

#include <QDataStream>
#include <QString>
#include <QStringList>

struct ConnectionTarget
{
    QStringList hostNames;
    quint16 port = 0;
    QString text;

    const QStringList &hosts() const { return hostNames; }
    const QString &cookie() const { return text; }
    // The preferred host; null without hosts.
    QString host() const { return hostNames.isEmpty() ? QString() : hostNames.first(); }
    // A host and a port.
    bool isComplete() const { return !hostNames.isEmpty() && port != 0; }
    bool isValid() const { return isComplete(); }
    void reset() { *this = ConnectionTarget(); }
    // "host:port" with the first host; ":port" without one.
    QString toString() const
    {
        return QStringLiteral("%1:%2").arg(host()).arg(port);
    }
    // "tcp", the host names, the port in decimal.
    QStringList toArguments() const
    {
        return QStringList(QStringLiteral("tcp")) + hostNames + QStringList(QString::number(port));
    }
    // The environment's authentication mode with the cookie as the session
    // cookie.
    AuthSettings authSettings() const
    {
        AuthSettings settings = AuthSettings::fromEnvironment(true);
        settings.setCookie(text);
        return settings;
    }

    bool operator==(const ConnectionTarget &other) const
    {
        return hostNames == other.hostNames && port == other.port && text == other.text;
    }
};

// The current remote launch settings as a connection: "ssh" and the four
// texts in order.
struct SshTarget
{
    QString first;
    QString second;
    QString third;
    QString fourth;

    QStringList toArguments() const { return QStringList{QStringLiteral("ssh"), first, second, third, fourth}; }
};

// The host names, the port (16-bit) and the cookie. A stream that fails
// part-way leaves the target unchanged.
QDataStream &operator<<(QDataStream &stream, const ConnectionTarget &target);
QDataStream &operator>>(QDataStream &stream, ConnectionTarget &target);
