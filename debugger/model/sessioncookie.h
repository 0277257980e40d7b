#pragma once

// The session cookie authenticates the backend's connections to the front
// end. It must never reach a log or the support information; and running
// without it (KYR_NO_SESSION_COOKIE) is allowed but never silent.

#include <QString>

// The text with every session-cookie value replaced by "<hidden>": the
// value after "--kyrsessioncookie" (as the next word or after "=") and the
// value of a KYR_, ORQ_ or MORVANE_SESSION_COOKIE environment entry.
QString hideSessionCookies(const QString &text);

// Whether KYR_NO_SESSION_COOKIE (three-prefix lookup) is in force.
bool sessionCookiesSwitchedOff();

// What the user is told while it is.
QString sessionCookiesOffWarning();
