#include "common/tasks/backgroundtaskrunner.h"

#include "protocol/replies/exception.h"

const char *const BackgroundTaskRunner::farClassName = "BackgroundTaskRunnerImpl";

namespace {

// A QVariant parameter: a variant that holds a variant is unwrapped.
QVariant variantArgument(const QVariantList &arguments, int index)
{
    const QVariant value = arguments.value(index);
    if (value.userType() == QMetaType::QVariant)
        return value.value<QVariant>();
    return value;
}

} // namespace

BackgroundTaskRunner::BackgroundTaskRunner(Portal *portal, QObject *parent) : PortalObject(portal, parent)
{
    registerExceptionBaseMetaType();
    createFarObject(farClassName);
}

BackgroundTaskRunner::~BackgroundTaskRunner()
{
    // No exception may leave a destructor: a far failure to destroy the
    // object is only logged.
    try {
        releaseFarObject();
    } catch (ExceptionBase *error) {
        qWarning("BackgroundTaskRunner: destroying the far runner failed: %s",
                 qPrintable(error->messages().join(QStringLiteral("; "))));
        delete error;
    }
}

void BackgroundTaskRunner::dispatchSignal(const QString &signature, const QVariantList &a)
{
    if (signature == QLatin1String("processTaskFinished(int,QStringList,int,bool)")) {
        emit processTaskFinished(signalArgument<int>(a, 0), signalArgument<QStringList>(a, 1), signalArgument<int>(a, 2),
                                 signalArgument<bool>(a, 3));
    } else if (signature == QLatin1String("threadTaskFinished(int,QVariant,bool)")) {
        emit threadTaskFinished(signalArgument<int>(a, 0), variantArgument(a, 1), signalArgument<bool>(a, 2));
    } else if (signature == QLatin1String("errorReport(int,QString,QString)")) {
        emit errorReport(signalArgument<int>(a, 0), signalArgument<QString>(a, 1), signalArgument<QString>(a, 2));
    } else if (signature == QLatin1String("exceptionReport(int,ExceptionBase)")) {
        emit exceptionReport(signalArgument<int>(a, 0), signalArgument<ExceptionBase>(a, 1));
    } else if (signature == QLatin1String("abortReport(int,QString,QString)")) {
        emit abortReport(signalArgument<int>(a, 0), signalArgument<QString>(a, 1), signalArgument<QString>(a, 2));
    } else if (signature == QLatin1String("progressUpdate(int,int,QString,QString)")) {
        emit progressUpdate(signalArgument<int>(a, 0), signalArgument<int>(a, 1), signalArgument<QString>(a, 2),
                            signalArgument<QString>(a, 3));
    } else if (signature == QLatin1String("partialResult(int,QVariant)")) {
        emit partialResult(signalArgument<int>(a, 0), variantArgument(a, 1));
    }
}

Maybe<bool> BackgroundTaskRunner::doProcessTask(int id, const QString &cmd)
{
    return callSlot<bool>("doProcessTask", "bool", PORTAL_ARG(int, id), PORTAL_ARG(QString, cmd));
}

Maybe<bool> BackgroundTaskRunner::doThreadTask(int id, const QString &bgTaskName, const QVariantMap &properties)
{
    return callSlot<bool>("doThreadTask", "bool", PORTAL_ARG(int, id), PORTAL_ARG(QString, bgTaskName),
                          PORTAL_ARG(QVariantMap, properties));
}

bool BackgroundTaskRunner::cancelTask(int id)
{
    return callSlotNoResult("cancelTask", false, PORTAL_ARG(int, id));
}

bool BackgroundTaskRunner::shutdown()
{
    return callSlotNoResult("shutdown", false);
}

#include "moc_backgroundtaskrunner.cpp"
