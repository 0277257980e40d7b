#include "gui/sessionstarttexts.h"

#include <QFileInfo>
#include <QStringList>

namespace SessionStartTexts {

bool isSecretName(const QString &name)
{
    static const char *const marks[] = {"TOKEN", "SECRET", "PASS", "KEY", "COOKIE", "CREDENTIAL"};
    const QString upper = name.toUpper();
    for (const char *mark : marks) {
        if (upper.contains(QLatin1String(mark)))
            return true;
    }
    return false;
}

QString maskedEnvironment(const QString &environmentText)
{
    QStringList lines = environmentText.split(QLatin1Char('\n'));
    for (QString &line : lines) {
        const int equals = line.indexOf(QLatin1Char('='));
        if (equals > 0 && isSecretName(line.left(equals).trimmed()))
            line = line.left(equals + 1) + QStringLiteral("****");
    }
    return lines.join(QLatin1Char('\n'));
}

QString automaticLogFileName(const QString &application, bool expressLaunch, int processes,
                             const QDateTime &start)
{
    const QString name = expressLaunch || application.isEmpty() ? QStringLiteral("express-launch")
                                                                : QFileInfo(application).fileName();
    return QStringLiteral("%1_%2p_%3.log")
        .arg(name, QString::number(processes), start.toString(QStringLiteral("yyyy-MM-dd_hh-mm")));
}

bool isLoggingOn(bool portalConnected, bool remote, int loggingMode)
{
    return portalConnected && (!remote || loggingMode != 0);
}

} // namespace SessionStartTexts
