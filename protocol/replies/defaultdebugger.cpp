#include "protocol/replies/defaultdebugger.h"

QString defaultDebuggerName()
{
    return QStringLiteral("gdb");
}
