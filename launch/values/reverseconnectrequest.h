#pragma once

// A request from a job on the cluster that a running front end take it over,
// with the connection parameters it gives.

#include <QDataStream>
#include <QIODevice>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

namespace RemoteParams {

// The parameters of a TCP leg.
struct PreTcp
{
    // Connection arguments; the first names the host the request comes from.
    QStringList arguments;
    // The port range for the connection.
    QString portRange;
    // The path of the request file.
    QString requestFile;

    // Usable when there are arguments and a request file.
    bool isUsable() const { return !arguments.isEmpty() && !requestFile.isEmpty(); }

    bool operator==(const PreTcp &other) const
    {
        return arguments == other.arguments && portRange == other.portRange && requestFile == other.requestFile;
    }
};

} // namespace RemoteParams

class ReverseConnectRequest
{
public:
    enum Status {
        Complete = 0,
        OpenFailed = 1,
        Malformed = 2,
        VersionMismatch = 3,
        UnknownTool = 4,
        InvalidConnection = 5
    };

    // All texts null, no arguments, status 0.
    ReverseConnectRequest() = default;

    // Fills the record from a request file and sets the status: 0
    // complete, 1 the file cannot be opened, 2 incomplete or malformed, 3
    // written by another version (unless IGNORE_VERSION_MISMATCH is on).
    void read(const QString &path);
    // Reads the request only when it can be trusted: the file lies in a
    // directory of this user's own that nobody else can write, is a regular
    // file (no link) of this user's that neither group nor others can
    // write, and names a plain host name (not beginning with "-") and a
    // port range. False, with the reason, when the request is refused; the
    // record then holds nothing of the file.
    bool readTrusted(const QString &path, QString *reason);
    // Writes the record to its request file, through a ".tmp" file that is
    // then moved to the final name (an existing request is never replaced).
    bool write();
    bool writeTo(const QString &path);
    // Marks a complete request for a tool that is not installed.
    void validateTool(const QStringList &installedTools);
    // Whether the connection data name a host and a port range that may be
    // handed to a connection command.
    static bool isSafeConnection(const RemoteParams::PreTcp &connection, QString *reason);

    QString commandLine() const { return m_commandLine; }
    void setCommandLine(const QString &commandLine) { m_commandLine = commandLine; }
    const RemoteParams::PreTcp &connection() const { return m_connection; }
    void setConnection(const RemoteParams::PreTcp &connection) { m_connection = connection; }
    QString tool() const { return m_tool; }
    void setTool(const QString &tool) { m_tool = tool; }
    qint32 status() const { return m_status; }
    void setStatus(qint32 status) { m_status = status; }

    bool operator==(const ReverseConnectRequest &other) const
    {
        return m_commandLine == other.m_commandLine && m_connection == other.m_connection && m_tool == other.m_tool
            && m_status == other.m_status;
    }

private:
    void readFrom(QIODevice *device);

    QString m_commandLine;
    RemoteParams::PreTcp m_connection;
    QString m_tool;
    qint32 m_status = 0;
};

typedef QList<ReverseConnectRequest> ReverseConnectRequestList;

// Status (32-bit), command line, the connection's arguments, request file
// and port range, then the tool. A stream that fails part-way leaves the
// request unchanged. A list is Qt's list form: a 32-bit count, then each
// request.
QDataStream &operator<<(QDataStream &stream, const ReverseConnectRequest &request);
QDataStream &operator>>(QDataStream &stream, ReverseConnectRequest &request);

Q_DECLARE_METATYPE(ReverseConnectRequest)
Q_DECLARE_METATYPE(ReverseConnectRequestList)
