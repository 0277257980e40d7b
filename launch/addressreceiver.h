#pragma once

// The process-wide cache of host addresses: lookups are started
// asynchronously and waited for together in a local event loop.

#include "common/proctableentry.h"

#include <QHash>
#include <QHostInfo>
#include <QObject>
#include <QSet>
#include <QString>

namespace launch {
namespace internal {

class AddressReceiver : public QObject
{
    Q_OBJECT

public:
    // Created on first use, kept for the life of the process.
    static AddressReceiver *instance();

    // Starts a lookup unless the name is cached or already being looked up.
    void lookup(const QString &name);
    // Runs a local event loop until every started lookup has finished.
    void waitForLookups();
    // The cached information; empty when the name is not cached.
    QHostInfo hostInfo(const QString &name) const { return m_cache.value(name); }

signals:
    void lookupsFinished();

private slots:
    void lookedUp(const QHostInfo &info);

private:
    AddressReceiver() = default;

    QHash<QString, QHostInfo> m_cache;
    QHash<int, QString> m_pending; // lookup id -> name
};

// The attach list with every entry's addresses resolved on this host,
// loopback addresses left out ("127.42.42." addresses stay).
AttachList resolveAttachListAddresses(const AttachList &attachList);

} // namespace internal
} // namespace launch
