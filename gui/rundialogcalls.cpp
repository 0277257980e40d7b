#include "gui/rundialogcalls.h"

#include <QMetaObject>
#include <QObject>

namespace {

template <typename T>
T askRunDialog(QObject *dialog, const char *name, T fallback)
{
    T answer = fallback;
    if (!dialog || dialog->metaObject()->indexOfMethod(QMetaObject::normalizedSignature(
                       QByteArray(name).append("()").constData())) < 0)
        return fallback;
    if (!QMetaObject::invokeMethod(dialog, name, Qt::DirectConnection, QReturnArgument<T>(QMetaType::typeName(qMetaTypeId<T>()), answer)))
        return fallback;
    return answer;
}

void tellRunDialog(QObject *dialog, const char *name, bool on)
{
    if (dialog)
        QMetaObject::invokeMethod(dialog, name, Qt::DirectConnection, Q_ARG(bool, on));
}

} // namespace

bool invokeIfPresent(QObject *object, const char *name)
{
    if (!object || object->metaObject()->indexOfMethod(QByteArray(name).append("()").constData()) < 0)
        return false;
    return QMetaObject::invokeMethod(object, name, Qt::DirectConnection);
}

namespace RunDialogCalls {

int numProcesses(QObject *dialog, int fallback)
{
    return askRunDialog<int>(dialog, "numProcesses", fallback);
}

bool autoRestart(QObject *dialog)
{
    return askRunDialog<bool>(dialog, "autoRestart", false);
}

void setAutoRestart(QObject *dialog, bool on)
{
    tellRunDialog(dialog, "setAutoRestart", on);
}

void setRunning(QObject *dialog, bool running)
{
    tellRunDialog(dialog, "setRunning", running);
}

void readConfig(QObject *dialog)
{
    invokeIfPresent(dialog, "readConfig");
}

bool offersProgramInput(QObject *dialog)
{
    return askRunDialog<bool>(dialog, "offersProgramInput", true);
}

bool isProbedApplication(QObject *dialog)
{
    return askRunDialog<bool>(dialog, "isProbedApplication", false);
}

QStringList additionalEnvironment(QObject *dialog)
{
    return askRunDialog<QStringList>(dialog, "additionalEnvironment", QStringList());
}

} // namespace RunDialogCalls
