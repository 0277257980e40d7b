/*
 * Decides whether a session uses a cookie, keeps that cookie out of shown text and argument lists,
 * and stores it in a file. The functions do not call each other; the only state kept between calls
 * is whether the warning has been given.
 */
#include "launch/sessioncookie.h"

#include "common/envswitches.h"
#include "launch/values/launchconfig.h"

#include <QFile>
#include <QtDebug>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace launch {
namespace internal {

bool sessionCookiesInUse(const LaunchConfig *config)
{
    const bool switchedOff = envIsEnabled(envSwitchName("NO_SESSION_COOKIE"));
    // A null config counts as cookies turned off; the switch read above only chooses the wording
    // of the warning.
    const bool inUse = config && config->sessionCookiesEnabled();
    static bool warned = false;
    if (!inUse && !warned) {
        warned = true;
        qWarning("Session cookies are turned off%s: the backend daemons' connections to this session are "
                 "not authenticated, so any local user can join the session.",
                 switchedOff ? " by NO_SESSION_COOKIE" : "");
    }
    return inUse;
}

QString maskSessionCookie(const QString &text, const QString &cookie)
{
    // Replacing an empty string would put asterisks between all the characters.
    if (cookie.isEmpty())
        return text;
    QString masked = text;
    masked.replace(cookie, QStringLiteral("****"));
    return masked;
}

QStringList withoutSessionCookieSwitch(const QStringList &arguments)
{
    QStringList result;
    for (int i = 0; i < arguments.size(); ++i) {
        if (arguments.at(i) == QLatin1String("--kyrsessioncookie")) {
            // Steps over the value as well: a, --kyrsessioncookie, x, b gives a, b. A switch in
            // last place simply ends the loop.
            ++i;
            continue;
        }
        result << arguments.at(i);
    }
    return result;
}

bool writeSessionCookieFile(const QString &path, const QString &cookie)
{
    const QByteArray name = QFile::encodeName(path);
    ::unlink(name.constData());
    // With O_EXCL the open fails if something reappears at the path after the unlink.
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, S_IRUSR | S_IWUSR);
    if (fd < 0)
        return false;
    const QByteArray bytes = cookie.toUtf8();
    // The umask can take bits from the mode passed to open, so the mode is set again before the
    // first byte is written.
    bool ok = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0;
    qint64 written = 0;
    while (ok && written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (n <= 0)
            ok = false;
        else
            written += n;
    }
    // close comes first in the expression so that it also runs after a failed write.
    ok = ::close(fd) == 0 && ok;
    return ok;
}

} // namespace internal
} // namespace launch
