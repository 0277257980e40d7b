#include "common/proctableentry.h"

#include "common/replyvocabulary.h"
#include "common/wirestream.h"

#include <QDataStream>
#include <QTextStream>

ProcTableEntry::ProcTableEntry() = default;

ProcTableEntry::ProcTableEntry(int pid, int parentPid, const QString &name,
                               const QString &executable, const QString &host,
                               const QString &address, int index)
    : m_name(name), m_executable(executable), m_host(host), m_address(address), m_index(index),
      m_pid(pid), m_parentPid(parentPid)
{
}

int ProcTableEntry::port() const
{
    const int colon = m_address.lastIndexOf(QLatin1Char(':'));
    if (colon < 0)
        return -1;
    bool ok = false;
    const int number = m_address.midRef(colon + 1).toInt(&ok, 10);
    return ok ? number : 0;
}

namespace {

int readNumber(QTextStream &stream, int fallback, bool *read = nullptr)
{
    bool ok = false;
    const int value = stream.readLine().toInt(&ok, 10);
    if (read)
        *read = ok;
    return ok ? value : fallback;
}

} // namespace

QTextStream &operator<<(QTextStream &stream, const ProcTableEntry &entry)
{
    stream << entry.pid() << '\n'
           << entry.parentPid() << '\n'
           << entry.name() << '\n'
           << entry.executable() << '\n'
           << entry.host() << '\n'
           << entry.address() << '\n'
           << entry.index() << '\n';
    const QList<QHostAddress> addresses = entry.addresses();
    stream << addresses.size() << '\n';
    for (const QHostAddress &a : addresses)
        stream << a.toString() << '\n';
    return stream;
}

QTextStream &operator>>(QTextStream &stream, ProcTableEntry &entry)
{
    entry.m_pid = readNumber(stream, -1);
    entry.m_parentPid = readNumber(stream, 0);
    entry.m_name = stream.readLine();
    entry.m_executable = stream.readLine();
    entry.m_host = stream.readLine();
    entry.m_address = stream.readLine();
    entry.m_index = readNumber(stream, -6);
    entry.m_addresses.clear();
    bool haveCount = false;
    const int count = readNumber(stream, 0, &haveCount);
    if (!haveCount)
        return stream;
    // The count comes from outside: stop at the end of the text rather than
    // trusting it.
    for (int i = 0; i < count && !stream.atEnd(); ++i) {
        const QHostAddress address(stream.readLine());
        if (!address.isNull())
            entry.m_addresses.append(address);
    }
    return stream;
}

QDataStream &operator<<(QDataStream &stream, const ProcTableEntry &entry)
{
    QString text;
    {
        QTextStream out(&text, QIODevice::WriteOnly);
        out << entry;
    }
    return stream << text;
}

QDataStream &operator>>(QDataStream &stream, ProcTableEntry &entry)
{
    QString text;
    stream >> text;
    if (stream.status() != QDataStream::Ok) {
        entry = ProcTableEntry();
        return stream;
    }
    QTextStream in(&text, QIODevice::ReadOnly);
    ProcTableEntry read;
    in >> read;
    entry = read;
    return stream;
}

QDataStream &operator<<(QDataStream &stream, const AttachList &list)
{
    stream << quint32(list.size());
    for (const ProcTableEntry &entry : list)
        stream << entry;
    return stream;
}

QDataStream &operator>>(QDataStream &stream, AttachList &list)
{
    list.clear();
    quint32 count = 0;
    stream >> count;
    // An entry is one text.
    Wire::countFits(stream, count, Wire::minBytes<QString>());
    for (quint32 i = 0; i < count && stream.status() == QDataStream::Ok; ++i) {
        ProcTableEntry entry;
        stream >> entry;
        if (stream.status() != QDataStream::Ok)
            break;
        list.append(entry);
    }
    if (stream.status() != QDataStream::Ok)
        list.clear();
    return stream;
}

int registerAttachListMetaType()
{
    static const int id = [] {
        const int typeId = qRegisterMetaType<AttachList>("AttachList");
        qRegisterMetaTypeStreamOperators<AttachList>("AttachList");
        return typeId;
    }();
    return id;
}

Q_CONSTRUCTOR_FUNCTION(registerAttachListMetaType)

// ------------------------------------------------------- launcher addresses

bool hasFixedPrefix(const QString &address)
{
    return address.startsWith(LauncherPrefixes::pals);
}

QString stripPrefix(const QString &address)
{
    if (!hasFixedPrefix(address))
        return QString();
    return address.mid(LauncherPrefixes::pals.size());
}

bool hasPmixPrefix(const QString &address)
{
    return address.startsWith(LauncherPrefixes::pmix);
}

QString pmixHost(const QString &address)
{
    if (!hasPmixPrefix(address))
        return QString();
    const QString rest = address.mid(LauncherPrefixes::pmix.size());
    const int colon = rest.indexOf(QLatin1Char(':'));
    return colon < 0 ? rest : rest.left(colon);
}

QString pmixServer(const QString &address)
{
    if (!hasPmixPrefix(address))
        return QString();
    const QString rest = address.mid(LauncherPrefixes::pmix.size());
    const int first = rest.indexOf(QLatin1Char(':'));
    if (first < 0 || first == rest.size() - 1)
        return QString();
    const int second = rest.indexOf(QLatin1Char(':'), first + 1);
    return second < 0 ? rest.mid(first + 1) : rest.mid(first + 1, second - first - 1);
}

QString pmixNamespace(const QString &address)
{
    if (!hasPmixPrefix(address))
        return QString();
    const QString rest = address.mid(LauncherPrefixes::pmix.size());
    const int first = rest.indexOf(QLatin1Char(':'));
    if (first < 0 || first == rest.size() - 1)
        return QString();
    const int second = rest.indexOf(QLatin1Char(':'), first + 1);
    if (second < 0 || second == rest.size() - 1)
        return QString();
    return rest.mid(second + 1);
}

QString plainAddress(const QString &host, int number)
{
    return host + QLatin1Char(':') + QString::number(number);
}

QString pmixAddress(const QString &host, int server, const QString &nameSpace)
{
    return LauncherPrefixes::pmix + host + QLatin1Char(':') + QString::number(server)
           + QLatin1Char(':') + nameSpace;
}

QString palsAddress(const QString &identifier)
{
    return LauncherPrefixes::pals + identifier;
}
