/*
 * Turns plain method calls into slot calls on an object behind the portal and turns that object's
 * signals back into Qt signals of its own. Requests go out through callSlot, which brings back a
 * value, or callSlotNoResult, which reports only whether the call went through; far signals come
 * in through dispatchSignal. The far object is created in the constructor and released in the
 * destructor, and the one state kept here is a handful of remembered answers filled by cached.
 */
#include "debugger/model/lsystem2.h"

const char *const LSystem2::farClassName = "launch::internal::LSystem2Impl";

LSystem2::LSystem2(Portal *portal, QObject *parent) : PortalObject(portal, parent)
{
    createFarObject(farClassName);
}

LSystem2::~LSystem2()
{
    releaseFarObject();
}

void LSystem2::dispatchSignal(const QString &signature, const QVariantList &arguments)
{
    // Read before the signature is known, since six of the seven signals carry one string; for
    // quotaNeedsReplenishing() the value goes unused.
    const QString text = signalArgument<QString>(arguments, 0);
    // The text must match to the letter, argument type included: "receiveMessage" without
    // "(QString)" would fall through all branches and emit nothing.
    if (signature == QLatin1String("treeServerRawXmlException(QString)"))
        emit treeServerRawXmlException(text);
    else if (signature == QLatin1String("treeServerFinished(QString)"))
        emit treeServerFinished(text);
    else if (signature == QLatin1String("treeServerForwardStderr(QString)"))
        emit treeServerForwardStderr(text);
    else if (signature == QLatin1String("receiveMessage(QString)"))
        emit receiveMessage(text);
    else if (signature == QLatin1String("receiveJunk(QString)"))
        emit receiveJunk(text);
    else if (signature == QLatin1String("quotaNeedsReplenishing()"))
        emit quotaNeedsReplenishing();
    else if (signature == QLatin1String("treeServerLogName(QString)"))
        emit treeServerLogName(text);
}

// Asks the far slot once and remembers what it said. The body can stay in this source file because
// the template is private and used only here, with bool and QString.
template <typename T>
Maybe<T> LSystem2::cached(Maybe<T> &cache, const char *slot, const char *typeName)
{
    // Validity means that an answer came, not that it was yes: a far false is kept and returned as
    // false without another call.
    if (cache.isValid())
        return cache;
    const Maybe<T> answer = callSlot<T>(slot, typeName);
    // A failed call is not stored, so the next request tries again instead of failing for good.
    if (answer.isValid())
        cache = answer;
    return answer;
}

bool LSystem2::init(int launchContextId)
{
    // The second argument says whether to return without waiting; false blocks until the far slot
    // is done. The returned bool speaks of the call and not of what init achieved there.
    return callSlotNoResult("init", false, PORTAL_ARG(int, launchContextId));
}

Maybe<bool> LSystem2::isQuickRestartSupported()
{
    return callSlot<bool>("isQuickRestartSupported", "bool");
}

Maybe<bool> LSystem2::isQuickRestartAvailable()
{
    // Asked afresh on every call, unlike the answers that go through cached, so a change on the
    // launch side is seen.
    return callSlot<bool>("isQuickRestartAvailable", "bool");
}

bool LSystem2::initLaunchHandler()
{
    return callSlotNoResult("initLaunchHandler", false);
}

Maybe<bool> LSystem2::isStartupLaunchHandler()
{
    return cached(m_isStartupLaunchHandler, "isStartupLaunchHandler", "bool");
}

Maybe<bool> LSystem2::isImmediateLaunch()
{
    return cached(m_isImmediateLaunch, "isImmediateLaunch", "bool");
}

Maybe<bool> LSystem2::isBulkLaunch()
{
    return callSlot<bool>("isBulkLaunch", "bool");
}

Maybe<bool> LSystem2::isProcTableNeeded()
{
    return callSlot<bool>("isProcTableNeeded", "bool");
}

Maybe<bool> LSystem2::startQuickRestart()
{
    return callSlot<bool>("startQuickRestart", "bool");
}

Maybe<bool> LSystem2::needsBackendTarball()
{
    return callSlot<bool>("needsBackendTarball", "bool");
}

bool LSystem2::checkMpiRunExists()
{
    // True means that the check could be run, not that an mpirun was found; no finding comes back
    // through this value.
    return callSlotNoResult("checkMpiRunExists", false);
}

bool LSystem2::checkForUnsupportedMPIs()
{
    return callSlotNoResult("checkForUnsupportedMPIs", false);
}

Maybe<QString> LSystem2::getUdaPluginLibrary()
{
    return cached(m_udaPluginLibrary, "getUdaPluginLibrary", "QString");
}

bool LSystem2::detectUdaPluginLibrary(const QString &target)
{
    // Cleared before the call, so that the old library is forgotten even when the call fails or
    // throws; the next getUdaPluginLibrary then asks the far side again.
    m_udaPluginLibrary = Maybe<QString>();
    return callSlotNoResult("detectUdaPluginLibrary", false, PORTAL_ARG(QString, target));
}

bool LSystem2::decideOnTargetArchitecture(const QString &realTarget)
{
    return callSlotNoResult("decideOnTargetArchitecture", false, PORTAL_ARG(QString, realTarget));
}

Maybe<SystemInfo::TargetArchitecture> LSystem2::getTargetArchitecture()
{
    // The type is named twice, for the compiler and as text for the portal, and the two must be
    // kept in step when one is changed.
    return callSlot<SystemInfo::TargetArchitecture>("getTargetArchitecture", "SystemInfo::TargetArchitecture");
}

Maybe<QString> LSystem2::getDebuggerName()
{
    return callSlot<QString>("getDebuggerName", "QString");
}

bool LSystem2::setDebuggerName(const QString &debuggerName)
{
    return callSlotNoResult("setDebuggerName", false, PORTAL_ARG(QString, debuggerName));
}

Maybe<bool> LSystem2::initFileNames()
{
    return callSlot<bool>("initFileNames", "bool");
}

Maybe<bool> LSystem2::debugStarterProcess()
{
    return cached(m_debugStarterProcess, "debugStarterProcess", "bool");
}

Maybe<bool> LSystem2::hasExperimentalProctableSupport()
{
    return cached(m_hasExperimentalProctableSupport, "hasExperimentalProctableSupport", "bool");
}

bool LSystem2::launch(const LaunchParams &launchParams, const QStringList &extraTargetEnvironment)
{
    return callSlotNoResult("launch", false, PORTAL_ARG(LaunchParams, launchParams),
                            PORTAL_ARG(QStringList, extraTargetEnvironment));
}

Maybe<int> LSystem2::getSession()
{
    return callSlot<int>("getSession", "int");
}

Maybe<QString> LSystem2::getSessionFileName()
{
    return callSlot<QString>("getSessionFileName", "QString");
}

Maybe<uint> LSystem2::getUserPort()
{
    return callSlot<uint>("getUserPort", "uint");
}

Maybe<QString> LSystem2::getUserConnectionDetails()
{
    return callSlot<QString>("getUserConnectionDetails", "QString");
}

bool LSystem2::writeTopologyFile(const AttachList &attachList)
{
    return callSlotNoResult("writeTopologyFile", false, PORTAL_ARG(AttachList, attachList));
}

Maybe<QString> LSystem2::getHostName()
{
    return callSlot<QString>("getHostName", "QString");
}

Maybe<QStringList> LSystem2::getEnvironment(const QStringList &baseEnv)
{
    return callSlot<QStringList>("getEnvironment", "QStringList", PORTAL_ARG(QStringList, baseEnv));
}

Maybe<QStringList> LSystem2::getKyrDebuggerEnvironment()
{
    return callSlot<QStringList>("getKyrDebuggerEnvironment", "QStringList");
}

Maybe<QStringList> LSystem2::getKyrDebuggerArguments()
{
    return callSlot<QStringList>("getKyrDebuggerArguments", "QStringList");
}

Maybe<bool> LSystem2::hasTreeServerStream()
{
    return callSlot<bool>("hasTreeServerStream", "bool");
}

Maybe<bool> LSystem2::startTreeServer(const QList<int> &ports, const QString &log, const QString &extendedLogInfo,
                                      const QString &remoteLogDir)
{
    // An invalid result means that the call failed, a valid false that the far side answered no.
    // PORTAL_ARG is given the bare type, PORTAL_NAMED_ARG the type's name as a string, which is
    // how the template types are passed here.
    return callSlot<bool>("startTreeServer", "bool", PORTAL_NAMED_ARG("QList<int>", ports), PORTAL_ARG(QString, log),
                          PORTAL_ARG(QString, extendedLogInfo), PORTAL_ARG(QString, remoteLogDir));
}

bool LSystem2::writeToLog(const QString &header, const QString &message)
{
    return callSlotNoResult("writeToLog", true, PORTAL_ARG(QString, header), PORTAL_ARG(QString, message));
}

Maybe<AttachList> LSystem2::resolveHostNames(const AttachList &attachList)
{
    return callSlot<AttachList>("resolveHostNames", "AttachList", PORTAL_ARG(AttachList, attachList));
}

Maybe<bool> LSystem2::needToResolveHostNames()
{
    return callSlot<bool>("needToResolveHostNames", "bool");
}

Maybe<bool> LSystem2::letVSystemBroadcastInit()
{
    return callSlot<bool>("letVSystemBroadcastInit", "bool");
}

Maybe<QVariantMap> LSystem2::getBroadcastInitParameters(bool firstProcess, bool manualLaunch,
                                                        const LaunchParams &launchParams,
                                                        const QStringList &extraTargetEnvironment)
{
    return callSlot<QVariantMap>("getBroadcastInitParameters", "QVariantMap", PORTAL_ARG(bool, firstProcess),
                                 PORTAL_ARG(bool, manualLaunch), PORTAL_ARG(LaunchParams, launchParams),
                                 PORTAL_ARG(QStringList, extraTargetEnvironment));
}

Maybe<QVariantMap> LSystem2::getBroadcastInitialDataParameters()
{
    return callSlot<QVariantMap>("getBroadcastInitialDataParameters", "QVariantMap");
}

bool LSystem2::startDebuggerStarter(const AttachList &attachList, const QSet<QString> &hostsWithDebuggers)
{
    return callSlotNoResult("startDebuggerStarter", false, PORTAL_ARG(AttachList, attachList),
                            PORTAL_NAMED_ARG("QSet<QString>", hostsWithDebuggers));
}

Maybe<bool> LSystem2::isDebuggerStarterNull()
{
    return callSlot<bool>("isDebuggerStarterNull", "bool");
}

Maybe<bool> LSystem2::hasMpiRunProcess()
{
    return callSlot<bool>("hasMpiRunProcess", "bool");
}

Maybe<QString> LSystem2::getMpiRunProcessCommandName()
{
    return callSlot<QString>("getMpiRunProcessCommandName", "QString");
}

bool LSystem2::sendMessage(const QString &message)
{
    return callSlotNoResult("sendMessage", true, PORTAL_ARG(QString, message));
}

bool LSystem2::quiesce()
{
    // Waits for the far slot, unlike sendMessage above, so the far quiesce has run by the time
    // this returns true.
    return callSlotNoResult("quiesce", false);
}

bool LSystem2::shutdown2(ShutdownStep::Enum step1, ShutdownStep::Enum step2)
{
    // Hands over both steps in one call, so the caller waits once where two calls of shutdown
    // would wait twice.
    return callSlotNoResult("shutdown2", false, PORTAL_ARG(ShutdownStep::Enum, step1),
                            PORTAL_ARG(ShutdownStep::Enum, step2));
}

bool LSystem2::shutdown(ShutdownStep::Enum step)
{
    return callSlotNoResult("shutdown", false, PORTAL_ARG(ShutdownStep::Enum, step));
}

bool LSystem2::replenishQuota()
{
    return callSlotNoResult("replenishQuota", true);
}

Maybe<bool> LSystem2::wasBackendOutOfMemory()
{
    // Still needs the portal and the far object, so it must be asked before either goes;
    // afterwards the answer is invalid rather than false.
    return callSlot<bool>("wasBackendOutOfMemory", "bool");
}

#include "moc_lsystem2.cpp"
