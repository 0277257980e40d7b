#include "debugger/model/sessioncookie.h"

#include "common/envswitches.h"

#include <QCoreApplication>
#include <QRegularExpression>

QString hideSessionCookies(const QString &text)
{
    static const QRegularExpression option(QStringLiteral("(--kyrsessioncookie(?:=|\\s+))([^\\s\"']+)"));
    static const QRegularExpression environment(
        QStringLiteral("\\b((?:KYR|ORQ|MORVANE)_SESSION_COOKIE=)([^\\s\"']+)"));
    QString hidden = text;
    hidden.replace(option, QStringLiteral("\\1<hidden>"));
    hidden.replace(environment, QStringLiteral("\\1<hidden>"));
    return hidden;
}

bool sessionCookiesSwitchedOff()
{
    return envIsEnabled(envSwitchName("NO_SESSION_COOKIE"));
}

QString sessionCookiesOffWarning()
{
    return QCoreApplication::translate(
        "VSystem2", "Warning: session cookies are switched off (NO_SESSION_COOKIE is set): the backend's "
                    "connections to this session are not authenticated.");
}
