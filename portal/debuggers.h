#pragma once

// Standing proxy of the far service "portal::internal::DebuggersImpl": the
// names of the debuggers available on the far side.

#include <QList>
#include <QString>
#include <QStringList>

#include "portal/portalobject.h"

class Debuggers : public PortalObject
{
    Q_OBJECT

public:
    static const char *const farClassName;

    explicit Debuggers(Portal *portal, QObject *parent = nullptr);
    ~Debuggers() override;

    // Debuggers has no signals.
    void dispatchSignal(const QString &signature, const QVariantList &arguments) override;

public slots:
    virtual Maybe<QStringList> getFriendlyNames();
    virtual Maybe<QStringList> getDebuggerNames();
    virtual Maybe<QString> getDebuggerName(const QString &friendly);
    virtual Maybe<QString> getFirstRealName();
    virtual Maybe<QStringList> userDebuggerView();
    virtual Maybe<QList<bool>> userAvailabilityView();
    virtual Maybe<int> userDebuggerIndex(const QString &real);
};
