#include "launch/values/reverseconnectrequest.h"

#include "common/envswitches.h"
#include "common/productversion.h"
#include "common/wirestream.h"

#include <QFile>
#include <QTextStream>

void ReverseConnectRequest::read(const QString &path)
{
    m_connection.requestFile = path;
    m_status = OpenFailed;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    m_status = Malformed;
    QTextStream stream(&file);
    if (stream.readLine() != QLatin1String("reverse-connect-request") || stream.atEnd())
        return;
    const QString version = stream.readLine();
    if (!envIsEnabled(envSwitchName("IGNORE_VERSION_MISMATCH")) && version != versionWithProtocol(2)) {
        m_status = VersionMismatch;
        m_commandLine = version;
        return;
    }
    if (stream.atEnd())
        return;
    m_commandLine = stream.readLine();
    if (stream.atEnd())
        return;
    const int count = stream.readLine().toInt() % 65536;
    if (count <= 0)
        return;
    QStringList arguments;
    for (int i = 0; i < count; ++i) {
        if (stream.atEnd())
            return;
        arguments << stream.readLine();
    }
    m_connection.arguments = arguments;
    if (stream.atEnd())
        return;
    m_connection.portRange = stream.readLine();
    if (stream.atEnd())
        return;
    m_tool = stream.readLine();
    m_status = Complete;
}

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
