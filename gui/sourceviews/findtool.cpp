/*
 * Passes calls and signals between local code and the far object: init(), start() and cancel() go
 * out as slot calls by name, and what the far side emits comes back through dispatchSignal() as an
 * ordinary Qt signal.
 */
#include "gui/sourceviews/findtool.h"

const char *const FindTool::farClassName = "FindToolImpl";

FindTool::FindTool(Portal *portal, QObject *parent) : PortalObject(portal, parent)
{
    // The result is left in objectId(), which the creator checks before calling init().
    createFarObject(farClassName);
}

FindTool::~FindTool()
{
    releaseFarObject();
}

void FindTool::dispatchSignal(const QString &signature, const QVariantList &arguments)
{
    // Signatures are compared as exact text, without spaces after the commas, and arguments are
    // taken by position: a hit's line is argument 1.
    if (signature == QLatin1String("progress(int,int)")) {
        emit progress(signalArgument<int>(arguments, 0), signalArgument<int>(arguments, 1));
    } else if (signature == QLatin1String("hit(QString,int,QString)")) {
        emit hit(signalArgument<QString>(arguments, 0), signalArgument<int>(arguments, 1),
                 signalArgument<QString>(arguments, 2));
    } else if (signature == QLatin1String("finished(int,int,int)")) {
        emit finished(signalArgument<int>(arguments, 0), signalArgument<int>(arguments, 1),
                      signalArgument<int>(arguments, 2));
    }
}

bool FindTool::init(const QStringList &localPaths, const QString &exp, bool re_, bool cs_)
{
    return callSlotNoResult("init", false, PORTAL_ARG(QStringList, localPaths), PORTAL_ARG(QString, exp),
                            PORTAL_ARG(bool, re_), PORTAL_ARG(bool, cs_));
}

bool FindTool::start()
{
    return callSlotNoResult("start", false);
}

bool FindTool::cancel()
{
    return callSlotNoResult("cancel", false);
}

#include "moc_findtool.cpp"
