/*
 * Reads, checks, writes and streams the request file, a text of one item per line: marker,
 * version, command line, argument count, the arguments, port range, tool. read() and readTrusted()
 * both hand an open file to readFrom(), which parses it and sets the status. readTrusted() puts
 * ownership and mode checks before the parsing and isSafeConnection() after it. write() produces
 * the same lines, so a change of layout has to be made in both places.
 */
#include "launch/values/reverseconnectrequest.h"

#include "common/envswitches.h"
#include "common/productversion.h"
#include "common/wirestream.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextStream>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char requestMarker[] = "reverse-connect-request";

// Opens the request file below a directory that only this user can write,
// without following a link; -1 with the reason when it may not be read.
int openTrustedRequestFile(const QString &path, QString *reason)
{
    const QFileInfo info(path);
    const QByteArray directory = QFile::encodeName(info.path());
    // The directory is held open while it is checked, and the file is then opened relative to this
    // descriptor. The checks therefore apply to the very directory that is used, even if the path
    // is renamed meanwhile.
    const int dirFd = ::open(directory.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat dirInfo;
    // The order of the conditions matters: dirInfo holds values only after fstat has succeeded on
    // an open descriptor.
    if (dirFd < 0 || ::fstat(dirFd, &dirInfo) != 0 || dirInfo.st_uid != ::getuid()
        || (dirInfo.st_mode & (S_IWGRP | S_IWOTH))) {
        if (dirFd >= 0)
            ::close(dirFd);
        *reason = QStringLiteral("its directory can be written by other users");
        return -1;
    }
    // O_NOFOLLOW makes a link as the last component fail with ELOOP. O_NONBLOCK keeps the open
    // from waiting for a writer when the name is a FIFO, which the S_ISREG test then turns away.
    const int fd = ::openat(dirFd, QFile::encodeName(info.fileName()).constData(),
                            O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    // Kept before close(), which may overwrite errno; the choice of the reason below depends on
    // it.
    const int openError = errno;
    ::close(dirFd);
    struct stat fileInfo;
    if (fd < 0 || ::fstat(fd, &fileInfo) != 0 || !S_ISREG(fileInfo.st_mode) || fileInfo.st_uid != ::getuid()
        || (fileInfo.st_mode & (S_IWGRP | S_IWOTH))) {
        // Closing does not change the number in fd, so the choice of text can still tell a failed
        // open from a failed check. A link (ELOOP) gets the second text, like a wrong type, owner
        // or mode.
        if (fd >= 0)
            ::close(fd);
        *reason = fd < 0 && openError != ELOOP
            ? QStringLiteral("it cannot be opened")
            : QStringLiteral("it is not a regular file of this user that only this user can write");
        return -1;
    }
    return fd;
}

bool isPlainHostName(const QString &name)
{
    // Colons, brackets and the percent sign admit IPv6 forms such as [fe80::1%eth0]. An empty name
    // fails because at least one character is required. The pattern also admits "-", so a leading
    // one needs its own test.
    static const QRegularExpression hostPattern(QStringLiteral("^[A-Za-z0-9_.:%\\[\\]-]+$"));
    return !name.startsWith(QLatin1Char('-')) && hostPattern.match(name).hasMatch();
}

bool isPortRange(const QString &range)
{
    // An empty range is valid and means that none was given.
    if (range.isEmpty())
        return true;
    // "5000" gives low and high 5000, "5000-5010" a real range. "0", "6000-5000" and "70000" match
    // the pattern but fail the comparison below. At most five digits are taken, so toInt() cannot
    // overflow.
    static const QRegularExpression rangePattern(QStringLiteral("^([0-9]{1,5})(?:-([0-9]{1,5}))?$"));
    const QRegularExpressionMatch match = rangePattern.match(range);
    if (!match.hasMatch())
        return false;
    const int low = match.captured(1).toInt();
    const int high = match.captured(2).isEmpty() ? low : match.captured(2).toInt();
    return low >= 1 && low <= high && high <= 65535;
}

} // namespace

bool ReverseConnectRequest::isSafeConnection(const RemoteParams::PreTcp &connection, QString *reason)
{
    // The first argument names the host that is shown and connected to;
    // no argument may pass for an option of a program it reaches.
    const QString host = connection.arguments.value(0);
    // value(0) yields an empty string for an empty list, so a connection without arguments is
    // refused here too.
    if (!isPlainHostName(host)) {
        *reason = QStringLiteral("\"%1\" is no host name").arg(host);
        return false;
    }
    for (const QString &argument : connection.arguments) {
        if (argument.startsWith(QLatin1Char('-'))) {
            *reason = QStringLiteral("the argument \"%1\" begins with \"-\"").arg(argument);
            return false;
        }
    }
    if (!isPortRange(connection.portRange)) {
        *reason = QStringLiteral("\"%1\" is no port range").arg(connection.portRange);
        return false;
    }
    return true;
}

void ReverseConnectRequest::read(const QString &path)
{
    m_connection.requestFile = path;
    // Stands only when the open fails; readFrom() replaces it at once.
    m_status = OpenFailed;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    readFrom(&file);
}

// True means that the request was not refused, not that it is complete: a file that is malformed
// or of another version also returns true, and the caller has to look at status(). The connection
// is checked only for a complete request.
bool ReverseConnectRequest::readTrusted(const QString &path, QString *reason)
{
    *this = ReverseConnectRequest();
    const int fd = openTrustedRequestFile(path, reason);
    if (fd < 0)
        return false;
    m_connection.requestFile = path;
    QFile file;
    // With AutoCloseHandle the QFile closes the descriptor when it goes out of scope, so only the
    // failure branch closes it by hand.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        m_status = OpenFailed;
        return true;
    }
    readFrom(&file);
    if (m_status == Complete && !isSafeConnection(m_connection, reason)) {
        *this = ReverseConnectRequest();
        return false;
    }
    return true;
}

void ReverseConnectRequest::readFrom(QIODevice *device)
{
    // Every early return below leaves this status unless it sets another. The atEnd() tests tell a
    // missing line from an empty one: an empty port range or tool still has its line break and is
    // accepted.
    m_status = Malformed;
    QTextStream stream(device);
    if (stream.readLine() != QLatin1String(requestMarker) || stream.atEnd())
        return;
    const QString version = stream.readLine();
    if (!envIsEnabled(envSwitchName("IGNORE_VERSION_MISMATCH")) && version != versionWithProtocol(2)) {
        m_status = VersionMismatch;
        // On a mismatch the command line carries the version found in the file, as nothing after
        // that line is parsed.
        m_commandLine = version;
        return;
    }
    if (stream.atEnd())
        return;
    m_commandLine = stream.readLine();
    if (stream.atEnd())
        return;
    // Text that is no number gives 0 and a negative count stays negative under %, so both end as
    // Malformed. The remainder also limits the loop to 65535 lines.
    const int count = stream.readLine().toInt() % 65536;
    if (count <= 0)
        return;
    // Collected apart from the record, so a file that ends among its arguments leaves no partial
    // list in m_connection.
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

// The path stays in the record, so a later write() goes to the same file.
bool ReverseConnectRequest::writeTo(const QString &path)
{
    m_connection.requestFile = path;
    return write();
}

bool ReverseConnectRequest::write()
{
    const QString temporary = m_connection.requestFile + QStringLiteral(".tmp");
    QFile file(temporary);
    if (m_connection.requestFile.isEmpty() || !file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    {
        // The inner block ends the text stream, which flushes its buffer into the file before
        // close(). Only after that does file.error() tell of a failed write, such as on a full
        // disk.
        QTextStream out(&file);
        out << requestMarker << "\n"
            << versionWithProtocol(2) << "\n"
            << m_commandLine << "\n"
            << m_connection.arguments.size() << "\n"
            << m_connection.arguments.join(QLatin1Char('\n')) << "\n"
            << m_connection.portRange << "\n"
            << m_tool << "\n";
    }
    file.close();
    if (file.error() != QFileDevice::NoError) {
        file.remove();
        return false;
    }
    // QFile::rename refuses to replace an existing request.
    if (!QFile::rename(temporary, m_connection.requestFile)) {
        QFile::remove(temporary);
        return false;
    }
    return true;
}

void ReverseConnectRequest::validateTool(const QStringList &installedTools)
{
    // Only a complete request is changed, so an earlier failure keeps its own status. A request
    // that names no tool passes.
    if (m_status == Complete && !m_tool.isEmpty() && !installedTools.contains(m_tool))
        m_status = UnknownTool;
}

QDataStream &operator<<(QDataStream &stream, const ReverseConnectRequest &request)
{
    // The request file goes before the port range here, unlike the order of the members in PreTcp;
    // the reader follows this order.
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
