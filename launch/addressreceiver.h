#pragma once

// Host addresses for a batch of names: one asynchronous lookup per name,
// literal addresses answered at once, and a local event loop that waits for
// every answer. Successful answers stay cached for the life of the receiver;
// failed ones answer the round that asked and are looked up afresh next
// time.

#include "common/proctableentry.h"

#include <QHash>
#include <QHostInfo>
#include <QMap>
#include <QObject>
#include <QString>

class QEventLoop;

namespace launch {
namespace internal {

struct HostEntry;

class AddressReceiver : public QObject
{
    Q_OBJECT

public:
    AddressReceiver() = default;
    ~AddressReceiver() override;

    // Created on first use, kept for the life of the process.
    static AddressReceiver *instance();

    // Starts the lookup of one name unless it has a usable answer already;
    // with literalOnly a name that is no literal address is answered with
    // one null address.
    void lookup(const QString &name, bool literalOnly);
    void lookup(const QString &name) { lookup(name, false); }
    // Runs a local event loop until every requested name has an answer.
    void wait();
    void waitForLookups() { wait(); }
    // The stored answer; an empty one with lookup id -1 when there is none.
    QHostInfo hostInfo(const QString &name) const;

    int requested() const { return m_requested; }
    int answered() const { return m_answered; }

    struct Selection {
        int code = 0; // 0 usable addresses, 2 none or a bad one
        QString hostName;
    };
    // Fills the entry's addresses from the receiver's answer for its host:
    // loopback addresses are left out unless there are no others.
    static Selection selectAddresses(HostEntry &entry, const AddressReceiver *receiver);

signals:
    void lookupsFinished();

private slots:
    void lookedUp(const QHostInfo &hostInfo);

private:
    static bool isUsable(const QHostInfo &info);

    QMap<QString, QHostInfo> m_results;
    QHash<int, QString> m_pendingNames; // lookup id -> name
    QEventLoop *m_loop = nullptr;        // the running wait, if any
    int m_requested = 0;
    int m_answered = 0;
};

// The attach list with every entry's addresses resolved on this host,
// loopback addresses left out ("127.42.42." addresses stay).
AttachList resolveAttachListAddresses(const AttachList &attachList);

} // namespace internal
} // namespace launch
