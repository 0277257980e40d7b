/*
 * Turns a session file into hosts, port, cookie and session number, and derives from them the
 * names of the files belonging to that session. load() supplies the values that prefix() joins,
 * and the topology, tarball and pid names are built on prefix(), so they change with what was
 * loaded. linkMeta(), cookieFile() and cleanup() work from the path load() stored and do nothing
 * useful until there is one. The free functions check owner and mode, both for directories made
 * here and for candidates found under TMPDIR.
 */
#include "launch/sessiondetails.h"

#include "common/envswitches.h"
#include "common/hostnames.h"
#include "common/productpaths.h"
#include "common/textexpansion.h"

#include <QDate>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace launch {
namespace internal {

namespace {

const char sessionDetailsConfigDirectory[] = ".morvane";

QString sessionDetailsUserName()
{
    const QByteArray logName = qgetenv("LOGNAME");
    // A LOGNAME that is set but empty still wins over USER.
    if (qEnvironmentVariableIsSet("LOGNAME"))
        return QString::fromLocal8Bit(logName);
    return QString::fromLocal8Bit(qgetenv("USER"));
}

// A file under TMPDIR that stands in for the session directory's one.
QString sessionDetailsTemporaryCandidate(const QString &name)
{
    // A null result tells the caller to use the name in the session directory instead.
    if (!qEnvironmentVariableIsSet("TMPDIR"))
        return QString();
    const QString candidate = QDir(QFile::decodeName(qgetenv("TMPDIR"))).filePath(name);
    if (!QFileInfo::exists(candidate))
        return QString();
    if (!isPrivatelyOwnedFile(candidate)) {
        qWarning("Ignoring %s: it is not a regular file of this user that only this user can write.",
                 qPrintable(candidate));
        return QString();
    }
    return candidate;
}

} // namespace

// Makes one level only, so the parent must exist already. An existing entry is accepted at first
// and then judged through an open descriptor, so that the owner check and the mode change apply to
// the same directory even if the path is swapped meanwhile.
bool makePrivateDirectory(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    // O_NOFOLLOW refuses a link as the last part of the path and O_DIRECTORY refuses anything that
    // is not a directory.
    const int fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        qWarning("The directory %s cannot be used: it is a link or cannot be opened.", name.constData());
        return false;
    }
    struct stat info;
    bool ok = ::fstat(fd, &info) == 0 && info.st_uid == ::getuid();
    if (!ok)
        qWarning("The directory %s cannot be used: it belongs to another user.", name.constData());
    else if ((info.st_mode & 077) != 0)
        ok = ::fchmod(fd, 0700) == 0;
    ::close(fd);
    return ok;
}

bool isPrivatelyOwnedFile(const QString &path)
{
    struct stat info;
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    // lstat describes a link itself, so a link fails S_ISREG. Only write bits matter here: mode
    // 0644 passes, 0664 does not.
    return S_ISREG(info.st_mode) && info.st_uid == ::getuid() && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

bool copyPrivately(const QString &from, const QString &to)
{
    // The source is opened before the target is unlinked, so a source that cannot be opened leaves
    // the old target in place.
    const int in = ::open(QFile::encodeName(from).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (in < 0)
        return false;
    const QByteArray target = QFile::encodeName(to);
    ::unlink(target.constData());
    const int out = ::open(target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    bool ok = out >= 0;
    char buffer[8192];
    while (ok) {
        const ssize_t got = ::read(in, buffer, sizeof buffer);
        if (got <= 0) {
            // A read of 0 is the end of the file and a success; a negative one is an error.
            ok = got == 0;
            break;
        }
        // A short write counts as failure and is not continued.
        ok = ::write(out, buffer, size_t(got)) == got;
    }
    if (out >= 0)
        ok = ::close(out) == 0 && ok;
    ::close(in);
    // A partial copy is removed, so that readers do not take it for a complete one.
    if (!ok)
        ::unlink(target.constData());
    return ok;
}

// Attributes that are absent leave their members as they were, and a false return keeps the path
// and whatever was read before the bad value. The root element itself has to be "session".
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
            // Only the number format is checked here: "70000" is stored, and isValid() rejects it
            // later.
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
    // The override is returned as it stands; with it, `create` makes nothing.
    const QString override = envPath(envSwitchName("SESSION_PATH"));
    if (!override.isEmpty())
        return override;
    const QString directory = base.isEmpty() ? QDir::homePath() : expandLocalPath(base);
    const QString configDirectory = directory + QLatin1Char('/') + QLatin1String(sessionDetailsConfigDirectory);
    const QString sessions = configDirectory + QStringLiteral("/session");
    // Both levels are the user's own: nobody else may place or swap files
    // that the far side will read.
    if (create && makePrivateDirectory(configDirectory))
        makePrivateDirectory(sessions);
    return sessions;
}

// Host node1 and session 3 give "node1-3"; with a cookie in use, eight hex digits of its hash
// follow, so the name differs between cookies without containing one. The explicit seed 0 keeps
// the hash independent of Qt's per-process random seed.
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
    if (!create) {
        const QString candidate = sessionDetailsTemporaryCandidate(kindName);
        if (!candidate.isEmpty())
            return candidate;
    }
    return sessionDirectory(create) + QLatin1Char('/') + kindName;
}

QString SessionDetails::tarballFile(bool create) const
{
    if (!m_tarballFile.isNull())
        return m_tarballFile;
    const QString kindName = fileName(QStringLiteral("tarball"));
    if (!create) {
        const QString candidate = sessionDetailsTemporaryCandidate(kindName);
        if (!candidate.isEmpty())
            return candidate;
    }
    // Remembered whether or not `create` was set, so later changes to the base directory, host or
    // session no longer affect the name. A candidate from TMPDIR is not remembered and is looked
    // up again on each call.
    m_tarballFile = sessionDirectory(create) + QLatin1Char('/') + kindName;
    return m_tarballFile;
}

QString SessionDetails::pidFileName(const QString &kind, const QString &host) const
{
    return QStringLiteral("%1-%2.pid").arg(fileName(kind), host.isNull() ? localHostName() : host);
}

QString SessionDetails::sessionFileName(int id, bool create) const
{
    const ProductPaths *paths = ProductPaths::instance();
    // The mere presence of this file in the installation moves session files to /tmp; its content
    // is not read, and no "latest" copies are made on this branch.
    if (QFile::exists(paths->binDirectory() + QStringLiteral("/use_local_kyr_session"))) {
        // Kept out of the shared /tmp itself: a directory of this user's own.
        const QString user = sessionDetailsUserName();
        const QString directory = QStringLiteral("/tmp/.kyr_session_") + user;
        if (create)
            makePrivateDirectory(directory);
        return directory + QStringLiteral("/.kyr_session_") + user + QLatin1Char('_') + QString::number(id);
    }
    const QString dir = sessionDirectory(create);
    const QString first = firstHost().isNull() ? QString(QLatin1String("")) : firstHost();
    if (!create) {
        if (first.isEmpty())
            return dir + QStringLiteral("/latest");
        if (id < 1)
            return dir + QLatin1Char('/') + first + QStringLiteral("-latest");
    }
    const QString f = dir + QLatin1Char('/') + first + QLatin1Char('-') + QString::number(id);
    // The copies need a session file that has already been written. Before that, the call only
    // names it, so call again with `create` afterwards to refresh them.
    if (create && QFileInfo::exists(f)) {
        copyPrivately(f, dir + QStringLiteral("/latest"));
        copyPrivately(f, dir + QLatin1Char('/') + first + QStringLiteral("-latest"));
    }
    return f;
}

QString SessionDetails::installationSessionDirectory()
{
    return ProductPaths::instance()->installationDirectory() + QStringLiteral("/session");
}

QString SessionDetails::restartFile(const QString &suffix) const
{
    // Only a null suffix gives plain "restart"; an empty one gives "restart-".
    const QString name = suffix.isNull() ? QStringLiteral("restart") : QStringLiteral("restart-") + suffix;
    return QDir(sessionDirectory(false)).filePath(name);
}

QString SessionDetails::cookieFile() const
{
    // Without this check the name would be a bare ".cookie" in the current directory.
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
    // QFile::link does not replace an existing entry, so one left by an earlier session has to go
    // first.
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
    // Taken from the session file's own path, which may lie outside sessionDirectory().
    const QDir directory = QFileInfo(m_sessionFile).dir();
    QFile::remove(m_sessionFile);
    QFile::remove(directory.filePath(QStringLiteral("latest")));
    QFile::remove(procTableFile());
    QFile::remove(cookieFile());
    if (!m_hosts.isEmpty())
        QFile::remove(directory.filePath(firstHost() + QStringLiteral("-latest")));
    // Only a link made through this object is removed; otherwise "meta" may belong to another
    // session.
    if (m_metaLinked)
        QFile::remove(sessionDirectory(false) + QStringLiteral("/meta"));
}

AuthSettings SessionDetails::authSettings() const
{
    AuthSettings settings = AuthSettings::fromEnvironment(m_useCookie);
    // Set after the environment has been read, so the session's own cookie is applied last.
    settings.setCookie(m_cookie);
    return settings;
}

} // namespace internal
} // namespace launch
