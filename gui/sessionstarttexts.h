#pragma once

// Texts and small decisions of a session's start that do not need the
// controller: the logbook's environment entry, the automatic log file's
// name, whether the session's log is written at all.

#include <QDateTime>
#include <QString>

namespace SessionStartTexts {

// The environment text (NAME=value entries, one a line) with the values
// of secret-looking names written as "****".
QString maskedEnvironment(const QString &environmentText);

// "<application>_<n>p_<yyyy-MM-dd_hh-mm>.log": the application's file
// name, or "express-launch" for an express launch or when none is set.
QString automaticLogFileName(const QString &application, bool expressLaunch, int processes,
                             const QDateTime &start);

// Whether the session's log is written: the current portal is connected
// (the local portal counts) and it is local, or a logging mode is chosen.
bool isLoggingOn(bool portalConnected, bool remote, int loggingMode);

} // namespace SessionStartTexts
