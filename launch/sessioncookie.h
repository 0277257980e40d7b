#pragma once

// The session cookie is the secret the backend daemons present when they
// connect to the session's tree. It is handed to them through the
// environment ("MORVANE_SESSION_COOKIE") or a file only the user can read;
// it never stands on a command line, and a command line or log line that is
// shown or written has it replaced by "****".

#include <QString>
#include <QStringList>

class LaunchConfig;

namespace launch {
namespace internal {

// The "use session cookies" setting on and the NO_SESSION_COOKIE switch
// off. When cookies are turned off this warns (once a process) that the
// session's connections are not authenticated.
bool sessionCookiesInUse(const LaunchConfig *config);

// `text` with every occurrence of the cookie replaced by "****".
QString maskSessionCookie(const QString &text, const QString &cookie);

// The argument list without any "--kyrsessioncookie" switch and the value
// that follows it.
QStringList withoutSessionCookieSwitch(const QStringList &arguments);

// Writes the cookie to `path`, readable and writable by the user alone
// (created that way, so it is never readable by others). False on failure.
bool writeSessionCookieFile(const QString &path, const QString &cookie);

} // namespace internal
} // namespace launch
