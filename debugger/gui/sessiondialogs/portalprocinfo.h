#pragma once

// Proxy of the far "PortalProcInfoImpl": facts about one process of the
// host the portal stands for, by its pid. The service has no signals.

#include <QString>

#include "portal/portalobject.h"

class PortalProcInfo : public PortalObject
{
    Q_OBJECT

public:
    static const char *const farClassName;

    explicit PortalProcInfo(Portal *portal, QObject *parent = nullptr);
    ~PortalProcInfo() override;

    void dispatchSignal(const QString &signature, const QVariantList &arguments) override;

    virtual Maybe<int> getParent(int pid);
    virtual Maybe<QString> getName(int pid);
    virtual Maybe<QString> getExe(int pid);
    virtual Maybe<bool> exists(int pid);
    virtual Maybe<int> sendSignal(int pid, int signal);
};
