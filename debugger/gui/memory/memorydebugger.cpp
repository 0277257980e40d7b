#include "debugger/gui/memory/memorydebugger.h"

#include <QtGlobal>

MemoryDebugger::MemoryDebugger(QObject *parent) : QObject(parent) { setObjectName(QStringLiteral("MemoryDebugger")); }

void MemoryDebugger::showAllocationStack(const QString &expression) { Q_UNUSED(expression) }

void MemoryDebugger::numProcsChanged(int oldTotal, int newTotal)
{
    Q_UNUSED(oldTotal)
    m_processCount = newTotal;
}

QString MemoryDebugger::levelDisplayName(const QString &setting)
{
    static const struct {
        const char *setting;
        const char *name;
    } levels[] = {
        {"none", QT_TR_NOOP("Fast")},
        {"runtime", QT_TR_NOOP("Fast / Balanced")},
        {"low", QT_TR_NOOP("Balanced")},
        {"medium", QT_TR_NOOP("Balanced / Thorough")},
        {"high", QT_TR_NOOP("Thorough")},
    };
    for (const auto &level : levels)
        if (setting == QLatin1String(level.setting))
            return tr(level.name);
    if (setting.startsWith(QLatin1String("custom:")))
        return tr("Custom");
    qDebug("Unrecognised memory debugging level: %s", qPrintable(setting));
    return QString();
}
