#include "debugger/model/slotguard.h"

#include "libs/util/qshutdown.h"
#include "protocol/exceptionbase.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <exception>

namespace {

void exitLater()
{
    QShutdownGroup::globalInstance()->setExitCode(1);
    if (QCoreApplication *application = QCoreApplication::instance())
        QMetaObject::invokeMethod(application, [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
}

} // namespace

bool runGuarded(const char *slotName, const std::function<void()> &work)
{
    try {
        work();
        return true;
    } catch (ExceptionBase *exception) {
        QString messages;
        for (const QString &message : exception->messages())
            messages += message + QLatin1Char('\n');
        qCritical("%s", qPrintable(QStringLiteral("Trace: %1\nMessage: %2").arg(exception->codePath(), messages)));
        delete exception;
    } catch (const std::exception &exception) {
        qCritical("%s: %s", slotName, exception.what());
    } catch (...) {
        qCritical("%s: unknown exception", slotName);
    }
    exitLater();
    return false;
}
