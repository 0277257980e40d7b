/*
 * Answers each request with a fixed placeholder text, walking no stack.
 */
#include "libs/util/backtrace.h"

QString Backtrace::backtrace()
{
    return QStringLiteral("<backtrace not available on this platform>");
}
