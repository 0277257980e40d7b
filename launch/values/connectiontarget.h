#pragma once

// Where the far side of a reverse connection is to connect: this machine's
// host names, a port (0: unset) and a text (the session cookie of the
// listening server).

#include <QString>
#include <QStringList>

struct ConnectionTarget
{
    QStringList hostNames;
    quint16 port = 0;
    QString text;

    // A host and a port.
    bool isValid() const { return !hostNames.isEmpty() && port != 0; }
    // "host:port" with the first host; ":port" without one.
    QString toString() const
    {
        return QStringLiteral("%1:%2").arg(hostNames.value(0)).arg(port);
    }
    // "tcp", the host names, the port in decimal.
    QStringList toArguments() const
    {
        return QStringList(QStringLiteral("tcp")) + hostNames + QStringList(QString::number(port));
    }
};
