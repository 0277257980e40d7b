#pragma once

// The service behind the standing Debuggers proxy: the fixed table of
// debugger back ends a user can choose, which of them are offered to users
// and whether each offered one is found on this host.

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include "protocol/objectlooker.h"

namespace portal {
namespace internal {

class DebuggersImpl : public ObjectLooker
{
    Q_OBJECT

public:
    DebuggersImpl();
    ~DebuggersImpl() override;

public slots:
    QStringList getFriendlyNames();
    QStringList getDebuggerNames();
    QString getDebuggerName(const QString &friendly);
    QString getFirstRealName();
    virtual QStringList userDebuggerView();

public:
    // Whether the debugger's program is found on the search path ("default"
    // stands for the default debugger program).
    virtual bool isDebuggerAvailable(const QString &debuggerName);
    // Whether the entry is offered to users.
    virtual bool isUserVisible(const QString &friendlyName);

public slots:
    QList<bool> userAvailabilityView();
    int userDebuggerIndex(const QString &real);

private:
    // Friendly name to debugger name, ordered by friendly name.
    QMap<QString, QString> m_debuggers;
};

} // namespace internal
} // namespace portal
