#include "portal/repeatcommand.h"

const char *const RepeatCommand::farClassName = "RepeatCommandImpl";

RepeatCommand::RepeatCommand(Portal *portal, QObject *parent) : PortalObject(portal, parent)
{
    createFarObject(farClassName);
}

RepeatCommand::~RepeatCommand()
{
    releaseFarObject();
}

void RepeatCommand::dispatchSignal(const QString &signature, const QVariantList &arguments)
{
    if (signature == QLatin1String("requestProcessStart()"))
        emit requestProcessStart();
    else if (signature == QLatin1String("output(QString)"))
        emit output(signalArgument<QString>(arguments, 0));
    else if (signature == QLatin1String("failedToStart()"))
        emit failedToStart();
}

void RepeatCommand::init(const QString &cmd, bool autoStart)
{
    callSlotNoResult("init", true, PORTAL_ARG(QString, cmd), PORTAL_ARG(bool, autoStart));
}

void RepeatCommand::startProcess()
{
    callSlotNoResult("startProcess", true);
}
