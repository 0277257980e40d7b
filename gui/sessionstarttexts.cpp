#include "gui/sessionstarttexts.h"

#include "common/environmentlist.h"

#include <QFileInfo>
#include <QStringList>

namespace SessionStartTexts {

QString maskedEnvironment(const QString &environmentText)
{
    return maskSecretEnvironment(environmentText.split(QLatin1Char('\n'))).join(QLatin1Char('\n'));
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
