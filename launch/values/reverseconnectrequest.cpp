#include "launch/values/reverseconnectrequest.h"

#include "common/wirestream.h"

QDataStream &operator<<(QDataStream &stream, const ReverseConnectRequest &request)
{
    const RemoteParams::PreTcp &connection = request.connection();
    return stream << request.status() << request.commandLine() << connection.arguments << connection.requestFile
                  << connection.portRange << request.tool();
}

QDataStream &operator>>(QDataStream &stream, ReverseConnectRequest &request)
{
    qint32 status = 0;
    QString commandLine;
    RemoteParams::PreTcp connection;
    QString tool;
    stream >> status >> commandLine;
    Wire::read(stream, connection.arguments);
    stream >> connection.requestFile >> connection.portRange >> tool;
    if (stream.status() != QDataStream::Ok)
        return stream;
    ReverseConnectRequest read;
    read.setStatus(status);
    read.setCommandLine(commandLine);
    read.setConnection(connection);
    read.setTool(tool);
    request = read;
    return stream;
}
