#pragma once

#include "libs/util/kyrutil_global.h"

#include <QString>

// A text backtrace of the calling thread for crash reports and fatal
// messages.
class KYR_UTIL_EXPORT Backtrace
{
public:
    static QString backtrace();
};
