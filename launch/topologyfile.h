#pragma once

// The topology file: where every tree-server process of a session sits in
// the tree between the front end and the hosts of the job. The file is
// binary with fixed-size records (a header, the host entries sorted by
// name, then the address aliases sorted by address text), so that a tree
// server can find its own entry by binary search. Written once per session
// by the launch side, to a ".tmp" name first and then moved over the final
// name.

#include "common/proctableentry.h"

#include <QHostAddress>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace launch {
namespace internal {

class AddressReceiver;
class TopologyFileWorker;

struct TopologyHeader
{
    quint32 version = 0;
    quint32 n = 0;
    quint32 depth = 0;
    quint32 degree = 0;
    // The longest host name or address text, in UTF-16 code units.
    quint32 longest = 0;
    bool resolveHostNames = false;
    quint32 maxAddresses = 0;
    quint32 numAliases = 0;

    // Bytes of one text slot, one host entry, one alias entry.
    qint64 slotSize() const { return 4 + 2 * qint64(longest); }
    qint64 entrySize() const { return 2 * slotSize() + 4 + 17 * qint64(maxAddresses); }
    qint64 aliasSize() const { return 2 * slotSize(); }
    // The size a complete file with this header has.
    qint64 fileSize() const;
};

struct HostEntry
{
    QString hostName;
    qint32 procs = 0;
    // The parent's host name; null for the root.
    QString parent;
    QList<QHostAddress> addresses;
};

struct TopologyPlacement
{
    QList<QHostAddress> parentAddresses;
    qint32 procs = 0;
    qint32 degree = 0;
    qint32 depth = 0;
    bool valid = false;
    bool isRoot = false;
};

struct TopologyResult
{
    enum Code { Written = 0, OpenFailed = 1, AddressProblem = 2 };
    qint32 code = Written;
    // The host whose addresses were unusable.
    QString message;
};

struct TopologyParameters
{
    qint32 depth = 0;
    qint32 degree = 0;
    bool resolveHostNames = false;
};

class TopologyFile
{
public:
    // Without a receiver the process-wide one resolves the host names.
    explicit TopologyFile(const QString &fileName, AddressReceiver *receiver = nullptr);

    QString fileName() const { return m_fileName; }
    // The requested tree depth; -1 chooses it from the number of hosts.
    qint32 depth() const { return m_depth; }
    void setDepth(qint32 depth) { m_depth = depth; }
    // Host names count only as literal addresses: nothing is looked up.
    bool literalOnly() const { return m_literalOnly; }
    void setLiteralOnly(bool literalOnly) { m_literalOnly = literalOnly; }
    AddressReceiver *receiver() const { return m_receiver; }

    // Arranges the hosts of the process table in a tree below the root host
    // and writes the file.
    TopologyResult create(const AttachList &processTable, const QString &rootHost, bool resolve);
    // Writes the entries (their addresses are filled here) under the tree
    // parameters; the other header fields are computed.
    TopologyResult write(const QList<HostEntry> &entries, const TopologyParameters &parameters,
                         AddressReceiver *receiver);
    TopologyResult write(const QList<HostEntry> &entries, qint32 depth, qint32 degree, bool resolve);

    // The placement of the calling host, known under any of `names`.
    TopologyPlacement readEntry(const QStringList &names, bool quiet = false, bool *opened = nullptr) const;
    // All zero when the file cannot be opened, has another version or is
    // truncated or damaged.
    TopologyHeader readHeader() const;
    QString toText() const;

    // Waits until `path` exists, with warnings after 30 s, 1, 5, 10 and 30
    // minutes of sleep; false after the last one.
    static bool waitForTopologyFile(const QString &path);
    // The same with the sleeping step replaced (seconds to sleep).
    static bool waitForTopologyFile(const QString &path, const std::function<void(int)> &sleep);

private:
    // write() for the entries in a vector of their own.
    TopologyResult writeHosts(std::vector<HostEntry> hosts, const TopologyParameters &parameters,
                              AddressReceiver *receiver);

    // The file opened and mapped by the last readEntry, kept while the file
    // on disk stays the same one (a rewrite moves a new file over the name).
    struct MappedFile;
    std::shared_ptr<TopologyFileWorker> mappedFile() const;

    QString m_fileName;
    AddressReceiver *m_receiver = nullptr; // not owned
    mutable std::shared_ptr<MappedFile> m_mapped;
    qint32 m_depth = -1;
    bool m_literalOnly = false;
};

} // namespace internal
} // namespace launch
