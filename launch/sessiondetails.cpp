#include "launch/sessiondetails.h"

#include "common/envswitches.h"

#include <QDate>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>

namespace launch {
namespace internal {

namespace {

const char sessionDetailsConfigDirectory[] = ".morvane";

} // namespace

bool SessionDetails::load(const QString &path, const QString &text)
{
    m_sessionFile = path;
    QDomDocument document;
    if (text.isNull()) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly) || !document.setContent(&file))
            return false;
    } else {
        document.setContent(text);
    }
    for (QDomElement element = document.documentElement(); !element.isNull();
         element = element.nextSiblingElement()) {
        if (element.tagName() != QLatin1String("session"))
            continue;
        if (element.hasAttribute(QStringLiteral("port"))) {
            bool ok = false;
            const uint port = element.attribute(QStringLiteral("port")).toUInt(&ok);
            if (!ok)
                return false;
            m_port = port;
            m_fromToday = QFileInfo(path).lastModified().date() == QDate::currentDate();
        }
        if (element.hasAttribute(QStringLiteral("host")))
            m_hosts = element.attribute(QStringLiteral("host")).split(QLatin1Char(','));
        if (element.hasAttribute(QStringLiteral("cookie")))
            m_cookie = element.attribute(QStringLiteral("cookie"));
        if (element.hasAttribute(QStringLiteral("session"))) {
            bool ok = false;
            const uint session = element.attribute(QStringLiteral("session")).toUInt(&ok);
            if (!ok)
                return false;
            m_session = qint32(session);
        }
    }
    return true;
}

QString SessionDetails::sessionDirectory(const QString &base, bool create)
{
    const QString override = envPath(envSwitchName("SESSION_PATH"));
    if (!override.isEmpty())
        return override;
    const QString directory = base.isEmpty() ? QDir::homePath() : base;
    if (create) {
        QDir dir(directory);
        if (dir.mkpath(QLatin1String(sessionDetailsConfigDirectory)))
            dir.mkpath(QLatin1String(sessionDetailsConfigDirectory) + QStringLiteral("/session"));
    }
    return directory + QLatin1Char('/') + QLatin1String(sessionDetailsConfigDirectory) + QStringLiteral("/session");
}

QString SessionDetails::prefix() const
{
    if (!m_useCookie || m_cookie.isNull())
        return QStringLiteral("%1-%2").arg(firstHost()).arg(m_session);
    return QStringLiteral("%1-%2-%3")
        .arg(firstHost())
        .arg(m_session)
        .arg(QString::asprintf("%08x", uint(qHash(m_cookie, 0))));
}

QString SessionDetails::fileName(const QString &kind) const
{
    return QStringLiteral("%1-%2").arg(kind, prefix());
}

QString SessionDetails::topologyFile(bool create) const
{
    const QString kindName = fileName(QStringLiteral("topology"));
    if (!create && qEnvironmentVariableIsSet("TMPDIR")) {
        const QString candidate = QDir(QFile::decodeName(qgetenv("TMPDIR"))).filePath(kindName);
        if (QFile::exists(candidate))
            return candidate;
    }
    return QDir(sessionDirectory(create)).filePath(kindName);
}

QString SessionDetails::restartFile(const QString &suffix) const
{
    const QString name = suffix.isNull() ? QStringLiteral("restart") : QStringLiteral("restart-") + suffix;
    return QDir(sessionDirectory(false)).filePath(name);
}

QString SessionDetails::cookieFile() const
{
    if (m_sessionFile.isEmpty())
        return QString();
    return m_sessionFile + QStringLiteral(".cookie");
}

bool SessionDetails::linkMeta()
{
    if (m_metaLinked)
        return true;
    if (m_sessionFile.isEmpty())
        return false;
    const QString link = sessionDirectory(false) + QStringLiteral("/meta");
    QFile::remove(link);
    m_metaLinked = QFile::link(m_sessionFile, link);
    return m_metaLinked;
}

void SessionDetails::cleanup()
{
    // Without a session file there is nothing of this session to remove
    // (and no directory to take "latest" from).
    if (m_sessionFile.isEmpty())
        return;
    const QDir directory = QFileInfo(m_sessionFile).dir();
    QFile::remove(m_sessionFile);
    QFile::remove(directory.filePath(QStringLiteral("latest")));
    QFile::remove(procTableFile());
    QFile::remove(cookieFile());
    if (!m_hosts.isEmpty())
        QFile::remove(directory.filePath(firstHost() + QStringLiteral("-latest")));
    if (m_metaLinked)
        QFile::remove(sessionDirectory(false) + QStringLiteral("/meta"));
}

AuthSettings SessionDetails::authSettings() const
{
    AuthSettings settings = AuthSettings::fromEnvironment(m_useCookie);
    settings.setCookie(m_cookie);
    return settings;
}

} // namespace internal
} // namespace launch
