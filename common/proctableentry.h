#pragma once

// One process of a job as the launch and attach code sees it, and the lists
// of them that travel through the portal and in signals.

#include <QHostAddress>
#include <QList>
#include <QMetaType>
#include <QString>

class QDataStream;
class QTextStream;

class ProcTableEntry
{
public:
    // Index -6 (no place in the process table), pid and parent pid -1.
    ProcTableEntry();
    ProcTableEntry(int pid, int parentPid, const QString &name, const QString &executable,
                   const QString &host, const QString &address, int index);

    QString name() const { return m_name; }
    QString executable() const { return m_executable; }
    QString host() const { return m_host; }
    QString address() const { return m_address; }
    QList<QHostAddress> addresses() const { return m_addresses; }
    int index() const { return m_index; }
    int pid() const { return m_pid; }
    int parentPid() const { return m_parentPid; }

    void setName(const QString &name) { m_name = name; }
    void setExecutable(const QString &executable) { m_executable = executable; }
    void setHost(const QString &host) { m_host = host; }
    void setAddresses(const QList<QHostAddress> &addresses) { m_addresses = addresses; }
    void setIndex(int index) { m_index = index; }
    void setPid(int pid) { m_pid = pid; }
    void setParentPid(int parentPid) { m_parentPid = parentPid; }

    // The number after the last ":" of the address (0 when it is not a
    // number); -1 when the address has no ":".
    int port() const;

private:
    friend QTextStream &operator>>(QTextStream &stream, ProcTableEntry &entry);

    QString m_name;
    QString m_executable;
    QString m_host;
    QString m_address;
    QList<QHostAddress> m_addresses;
    int m_index = -6;
    int m_pid = -1;
    int m_parentPid = -1;
};

typedef QList<ProcTableEntry> AttachList;

// Text form: pid, parent pid, name, executable, host, address, index, the
// number of host addresses and each host address, one per line.
QTextStream &operator<<(QTextStream &stream, const ProcTableEntry &entry);
QTextStream &operator>>(QTextStream &stream, ProcTableEntry &entry);
// Data-stream form: the text form as one QString.
QDataStream &operator<<(QDataStream &stream, const ProcTableEntry &entry);
QDataStream &operator>>(QDataStream &stream, ProcTableEntry &entry);

// A list goes as Qt writes any list: the entry count (32-bit), then each
// entry. Reading does not trust the count for its allocation and, on an
// error part-way, leaves an empty list with the stream's error status.
QDataStream &operator<<(QDataStream &stream, const AttachList &list);
QDataStream &operator>>(QDataStream &stream, AttachList &list);

Q_DECLARE_METATYPE(AttachList)

// Registers AttachList under "AttachList" with its data-stream operators.
// Safe to call repeatedly; it also runs once at start-up. Returns the id.
int registerAttachListMetaType();

// Launcher address forms: "host:number", "[pmix]host:server:namespace" and
// "[pals]identifier". Prefix tests are case-sensitive; helpers give empty
// text for addresses of the wrong form.
bool hasFixedPrefix(const QString &address);
QString stripPrefix(const QString &address);
bool hasPmixPrefix(const QString &address);
QString pmixHost(const QString &address);
QString pmixServer(const QString &address);
QString pmixNamespace(const QString &address);
QString plainAddress(const QString &host, int number);
QString pmixAddress(const QString &host, int server, const QString &nameSpace);
QString palsAddress(const QString &identifier);
