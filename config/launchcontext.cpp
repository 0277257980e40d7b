#include "config/launchcontext.h"

#include "protocol/replies/exception.h"

#include <QMetaMethod>

const char *const LaunchContext::farClassName = "launch::internal::LaunchContextImpl";

namespace {

void warnFarException(const char *slot, Exception *error)
{
    qWarning("LaunchContext: %s failed on the far side: %s", slot, qPrintable(error->messages().join(QStringLiteral("; "))));
    delete error;
}

} // namespace

LaunchContext::LaunchContext(Portal *portal, QObject *parent) : PortalObject(portal, parent)
{
    Portal::registerValueTypes();
    createFarObject(farClassName);
}

LaunchContext::~LaunchContext()
{
    releaseFarObject();
}

void LaunchContext::dispatchSignal(const QString &signature, const QVariantList &a)
{
    if (signature == QLatin1String("reportException(ExceptionBase)")) {
        emit reportException(signalArgument<ExceptionBase>(a, 0));
    } else if (signature == QLatin1String("startupMessage(QString)")) {
        emit startupMessage(signalArgument<QString>(a, 0));
    } else if (signature == QLatin1String("queueJobSubmitted()")) {
        emit queueJobSubmitted();
    } else if (signature == QLatin1String("queueSetJobId(QString)")) {
        emit queueSetJobId(signalArgument<QString>(a, 0));
    } else if (signature == QLatin1String("attachFailed(QString)")) {
        emit attachFailed(signalArgument<QString>(a, 0));
    } else if (signature == QLatin1String("setAttachList(AttachList,bool)")) {
        emit setAttachList(signalArgument<AttachList>(a, 0), signalArgument<bool>(a, 1));
    } else if (signature == QLatin1String("beginDebuggerStarter(AttachList)")) {
        emit beginDebuggerStarter(signalArgument<AttachList>(a, 0));
    } else if (signature == QLatin1String("hostMapAvailable(HostInfoMap)")) {
        emit hostMapAvailable(signalArgument<HostInfoMap>(a, 0));
    } else if (signature == QLatin1String("nodeInfoAvailable(QString,QString)")) {
        emit nodeInfoAvailable(signalArgument<QString>(a, 0), signalArgument<QString>(a, 1));
    } else if (signature == QLatin1String("receiveOutput(QString,QString,QByteArray,QString)")) {
        emit receiveOutput(signalArgument<QString>(a, 0), signalArgument<QString>(a, 1), signalArgument<QByteArray>(a, 2),
                           signalArgument<QString>(a, 3));
    } else if (signature == QLatin1String("shutdownDialogShow()")) {
        emit shutdownDialogShow();
    } else if (signature == QLatin1String("shutdownDialogEnableTerminate(bool)")) {
        emit shutdownDialogEnableTerminate(signalArgument<bool>(a, 0));
    } else if (signature == QLatin1String("shutdown3()")) {
        emit shutdown3();
    } else if (signature == QLatin1String("logMsg(QString,QString)")) {
        emit logMsg(signalArgument<QString>(a, 0), signalArgument<QString>(a, 1));
    }
}

template <typename T>
Maybe<T> LaunchContext::call(const char *slot, const char *typeName)
{
    try {
        return callSlot<T>(slot, typeName);
    } catch (Exception *error) {
        warnFarException(slot, error);
        return Maybe<T>();
    }
}

template <typename T>
Maybe<T> LaunchContext::cachedCall(std::unique_ptr<T> &cache, const char *slot, const char *typeName)
{
    if (cache)
        return Maybe<T>(*cache);
    const Maybe<T> result = call<T>(slot, typeName);
    if (result.isValid())
        cache.reset(new T(result.value()));
    return result;
}

bool LaunchContext::callNoResult(const char *slot, QGenericArgument a0, QGenericArgument a1)
{
    try {
        return callSlotNoResult(slot, false, a0, a1);
    } catch (Exception *error) {
        warnFarException(slot, error);
        return false;
    }
}

bool LaunchContext::init(const LaunchConfig &config)
{
    return callNoResult("init", PORTAL_ARG(LaunchConfig, config));
}

Maybe<LaunchConfig> LaunchContext::getConfig()
{
    return cachedCall(m_config, "getConfig", "LaunchConfig");
}

Maybe<LaunchConfig> LaunchContext::getPureConfig()
{
    return cachedCall(m_pureConfig, "getPureConfig", "LaunchConfig");
}

Maybe<MPIVersionInfo> LaunchContext::getMPIVersionInfo()
{
    return cachedCall(m_mpiVersionInfo, "getMPIVersionInfo", "MPIVersionInfo");
}

Maybe<QString> LaunchContext::getCommWorldStr()
{
    return cachedCall(m_commWorld, "getCommWorldStr", "QString");
}

bool LaunchContext::internalException(const ExceptionBase &exception, int trace)
{
    return callNoResult("internalException", PORTAL_ARG(ExceptionBase, exception), PORTAL_ARG(int, trace));
}

bool LaunchContext::emitQueueJobCancelled()
{
    return callNoResult("emitQueueJobCancelled");
}

bool LaunchContext::emitShutdownDialogDestroyed()
{
    return callNoResult("emitShutdownDialogDestroyed");
}

bool LaunchContext::emitTerminateAndKill()
{
    return callNoResult("emitTerminateAndKill");
}

Maybe<QString> LaunchContext::getTarballFileName()
{
    return call<QString>("getTarballFileName", "QString");
}

#include "moc_launchcontext.cpp"
