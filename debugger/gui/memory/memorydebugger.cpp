#include "debugger/gui/memory/memorydebugger.h"

MemoryDebugger::MemoryDebugger(QObject *parent) : QObject(parent) { setObjectName(QStringLiteral("MemoryDebugger")); }

void MemoryDebugger::showAllocationStack(const QString &expression) { Q_UNUSED(expression) }

void MemoryDebugger::numProcsChanged(int oldTotal, int newTotal)
{
    Q_UNUSED(oldTotal)
    m_processCount = newTotal;
}
