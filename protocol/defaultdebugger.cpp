/*
 * Supplies one fixed debugger name, held as a compile-time string literal.
 */
#include "defaultdebugger.h"

QString defaultDebuggerName()
{
    return QStringLiteral("gdb");
}
