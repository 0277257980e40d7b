#pragma once

// Proxy of the far "launch::internal::RemoteProcessListImpl": lists the
// processes of one host (initLocal: the host the portal stands for) and
// reports the entries, the node's operating system and debugger version,
// and the end of the listing.
//
// Every call answers an invalid Maybe (or false) without contacting the
// portal when the far object could not be created or the portal is gone.

#include <QString>

#include "common/proctableentry.h"
#include "launch/values/launchconfig.h"
#include "portal/portalobject.h"

class RemoteProcessList : public PortalObject
{
    Q_OBJECT

public:
    static const char *const farClassName;

    explicit RemoteProcessList(Portal *portal, QObject *parent = nullptr);
    ~RemoteProcessList() override;

    // "finished(AttachList)", "finished(bool)", "timeout()" and
    // "nodeInfoAvailable(QString,QString)" are emitted again; other
    // signatures are ignored.
    void dispatchSignal(const QString &signature, const QVariantList &arguments) override;

    virtual bool init(const LaunchConfig &config, const QString &host);
    virtual bool init(const LaunchConfig &config, const QString &host, bool dummy);
    virtual bool initLocal();
    virtual Maybe<bool> hasSharedHomeDirectory();
    virtual Maybe<bool> start(int maxSeconds);
    virtual Maybe<bool> isRunning();
    virtual Maybe<QString> getReportedHost();
    virtual Maybe<QString> getOriginalHost();
    virtual Maybe<AttachList> getResult();
    virtual bool setShortcutLocal(bool shortcutLocal);
    virtual Maybe<qint64> pid();

signals:
    void finished(const AttachList &result);
    void finished(bool success);
    void timeout();
    void nodeInfoAvailable(const QString &os, const QString &dbgVer);
};
