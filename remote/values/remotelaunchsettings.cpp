#include "remote/values/remotelaunchsettings.h"

#include <QStringList>
#include <QtGlobal>

namespace {

// Ids identify entries within one run only; they are never stored.
int remoteLaunchSettingsCounter = 0;

bool isInstallationSubdirectory(const QString &part)
{
    return part == QLatin1String("bin") || part == QLatin1String("lib")
        || part == QLatin1String("libexec");
}

} // namespace

RemoteLaunchSettings::RemoteLaunchSettings()
    : id(nextId())
{
}

int RemoteLaunchSettings::nextId()
{
    return ++remoteLaunchSettingsCounter;
}

QString RemoteLaunchSettings::displayName() const
{
    return connectionName.isEmpty() ? hostName : connectionName;
}

QString RemoteLaunchSettings::hostTemplate()
{
    QString user;
    for (const char *name : {"LOGNAME", "USER", "USERNAME"}) {
        user = qEnvironmentVariable(name);
        if (!user.isEmpty())
            break;
    }
    if (user.isEmpty())
        user = QStringLiteral("<user>");
    return QStringLiteral("%1@<hostname>").arg(user);
}

bool RemoteLaunchSettings::isHostEntered(const QString &host, const QString &hostTemplate)
{
    return !host.isEmpty() && host != hostTemplate;
}

QString RemoteLaunchSettings::normalizedInstallDirectory(const QString &directory)
{
    const QString trimmed = directory.trimmed();
    QStringList parts = trimmed.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (!parts.isEmpty() && isInstallationSubdirectory(parts.last())) {
        parts.removeLast();
    } else if (parts.size() >= 2 && isInstallationSubdirectory(parts.at(parts.size() - 2))) {
        parts.removeLast();
        parts.removeLast();
    } else {
        return trimmed;
    }
    // A relative path ("~/suite/bin", relative to the remote home) stays
    // relative; only an absolute path, or nothing left at all, starts with "/".
    const QString joined = parts.join(QLatin1Char('/'));
    if (trimmed.startsWith(QLatin1Char('/')) || joined.isEmpty())
        return QLatin1Char('/') + joined;
    return joined;
}

void registerRemoteLaunchSettingsMetaTypes()
{
    static const bool done = [] {
        qRegisterMetaType<RemoteLaunchSettings>("RemoteLaunchSettings");
        qRegisterMetaType<QList<RemoteLaunchSettings>>("QList<RemoteLaunchSettings>");
        return true;
    }();
    Q_UNUSED(done);
}

Q_CONSTRUCTOR_FUNCTION(registerRemoteLaunchSettingsMetaTypes)
