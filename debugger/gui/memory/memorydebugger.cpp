#include "debugger/gui/memory/memorydebugger.h"

#include <QCoreApplication>
#include <QDebug>

MemoryDebugger::MemoryDebugger(QObject *parent) : QObject(parent) { setObjectName(QStringLiteral("MemoryDebugger")); }

void MemoryDebugger::showAllocationStack(const QString &expression) { Q_UNUSED(expression) }

void MemoryDebugger::numProcsChanged(int oldTotal, int newTotal)
{
    Q_UNUSED(oldTotal)
    m_processCount = newTotal;
}

QString MemoryDebugger::levelDisplayName(const QString &level)
{
    static const struct {
        const char *level;
        const char *displayName;
    } levels[] = {
        {"none", QT_TRANSLATE_NOOP("MemoryDebugger", "Fast")},
        {"runtime", QT_TRANSLATE_NOOP("MemoryDebugger", "Fast / Balanced")},
        {"low", QT_TRANSLATE_NOOP("MemoryDebugger", "Balanced")},
        {"medium", QT_TRANSLATE_NOOP("MemoryDebugger", "Balanced / Thorough")},
        {"high", QT_TRANSLATE_NOOP("MemoryDebugger", "Thorough")},
    };
    for (const auto &entry : levels)
        if (level == QLatin1String(entry.level))
            return QCoreApplication::translate("MemoryDebugger", entry.displayName);
    if (level.startsWith(QLatin1String("custom:")))
        return QCoreApplication::translate("MemoryDebugger", "Custom");
    qDebug("Unrecognised memory debugging level: %s", level.toLocal8Bit().constData());
    return QString();
}
