#pragma once

#include "libs/util/kyrutil_global.h"

#include <QObject>

// Connects `signal` of `sender` to `method` of `receiver` for one emission.
// The signatures are those made by SIGNAL() and SLOT(); the signal's
// arguments are not passed on, so the method takes none. The connection is
// dropped at the next deferred-deletion point after the first emission, or
// when either end is destroyed. The connections are always automatic ones;
// `type` is accepted for the callers' convenience and not used.
KYR_UTIL_EXPORT void singleshot_connect(const QObject *sender, const char *signal, const QObject *receiver,
                                        const char *method, Qt::ConnectionType type = Qt::AutoConnection);
