#include "backgroundtaskrunner.h"

#include "exception.h"

const char *const BackgroundTaskRunner::farClassName = "BackgroundTaskRunnerImpl";

namespace {

// The argument at `index` as T, converted the way qvariant_cast converts;
// a default T when that fails.
template <typename T>
T argument(const QVariantList &arguments, int index)
{
    const QVariant value = arguments.value(index);
    if (value.userType() == qMetaTypeId<T>())
        return value.value<T>();
    QVariant converted = value;
    if (converted.isValid() && converted.convert(qMetaTypeId<T>()))
        return converted.value<T>();
    return T();
}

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
        emit processTaskFinished(argument<int>(a, 0), argument<QStringList>(a, 1), argument<int>(a, 2),
                                 argument<bool>(a, 3));
    } else if (signature == QLatin1String("threadTaskFinished(int,QVariant,bool)")) {
        emit threadTaskFinished(argument<int>(a, 0), variantArgument(a, 1), argument<bool>(a, 2));
    } else if (signature == QLatin1String("errorReport(int,QString,QString)")) {
        emit errorReport(argument<int>(a, 0), argument<QString>(a, 1), argument<QString>(a, 2));
    } else if (signature == QLatin1String("exceptionReport(int,ExceptionBase)")) {
        emit exceptionReport(argument<int>(a, 0), argument<ExceptionBase>(a, 1));
    } else if (signature == QLatin1String("abortReport(int,QString,QString)")) {
        emit abortReport(argument<int>(a, 0), argument<QString>(a, 1), argument<QString>(a, 2));
    } else if (signature == QLatin1String("progressUpdate(int,int,QString,QString)")) {
        emit progressUpdate(argument<int>(a, 0), argument<int>(a, 1), argument<QString>(a, 2),
                            argument<QString>(a, 3));
    } else if (signature == QLatin1String("partialResult(int,QVariant)")) {
        emit partialResult(argument<int>(a, 0), variantArgument(a, 1));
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
