#include "portal/buildcommand.h"

const char *const BuildCommand::farClassName = "BuildCommandImpl";

BuildCommand::BuildCommand(Portal *portal, QObject *parent) : PortalObject(portal, parent)
{
    createFarObject(farClassName);
}

BuildCommand::~BuildCommand()
{
    releaseFarObject();
}

void BuildCommand::dispatchSignal(const QString &signature, const QVariantList &arguments)
{
    if (signature == QLatin1String("started()"))
        emit started();
    else if (signature == QLatin1String("finished()"))
        emit finished();
    else if (signature == QLatin1String("failed(QString)"))
        emit failed(signalArgument<QString>(arguments, 0));
    else if (signature == QLatin1String("aborted()"))
        emit aborted();
    else if (signature == QLatin1String("buildStdout(QString)"))
        emit buildStdout(signalArgument<QString>(arguments, 0));
    else if (signature == QLatin1String("buildStderr(QString)"))
        emit buildStderr(signalArgument<QString>(arguments, 0));
}

void BuildCommand::executeBuild(const QString &workingDir, const QString &shellCommand)
{
    callSlotNoResult("executeBuild", true, PORTAL_ARG(QString, workingDir), PORTAL_ARG(QString, shellCommand));
}

void BuildCommand::abortBuild()
{
    callSlotNoResult("abortBuild", true);
}
