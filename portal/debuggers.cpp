#include "portal/debuggers.h"

const char *const Debuggers::farClassName = "portal::internal::DebuggersImpl";

Debuggers::Debuggers(Portal *portal, QObject *parent) : PortalObject(portal, parent)
{
    createFarObject(farClassName);
}

Debuggers::~Debuggers()
{
    releaseFarObject();
}

void Debuggers::dispatchSignal(const QString &, const QVariantList &) {}

Maybe<QStringList> Debuggers::getFriendlyNames()
{
    return callSlot<QStringList>("getFriendlyNames", "QStringList");
}

Maybe<QStringList> Debuggers::getDebuggerNames()
{
    return callSlot<QStringList>("getDebuggerNames", "QStringList");
}

Maybe<QString> Debuggers::getDebuggerName(const QString &friendly)
{
    return callSlot<QString>("getDebuggerName", "QString", PORTAL_ARG(QString, friendly));
}

Maybe<QString> Debuggers::getFirstRealName()
{
    return callSlot<QString>("getFirstRealName", "QString");
}

Maybe<QStringList> Debuggers::userDebuggerView()
{
    return callSlot<QStringList>("userDebuggerView", "QStringList");
}

Maybe<QList<bool>> Debuggers::userAvailabilityView()
{
    return callSlot<QList<bool>>("userAvailabilityView", "QList<bool>");
}

Maybe<int> Debuggers::userDebuggerIndex(const QString &real)
{
    return callSlot<int>("userDebuggerIndex", "int", PORTAL_ARG(QString, real));
}

#include "moc_debuggers.cpp"
