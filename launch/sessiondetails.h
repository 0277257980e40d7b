#pragma once

// What a session's session file says (host names, port, cookie, session
// number) and the names of the files a session keeps beside it. The launch
// context holds one per session, filled when the root tree server has
// reported its session file.

#include "protocol/stream/authsettings.h"

#include <QString>
#include <QStringList>

namespace launch {
namespace internal {

class SessionDetails
{
public:
    SessionDetails() = default;

    // Reads the "session" element from `text`, or from the file at `path`
    // when `text` is null. False for a missing or unreadable file and for a
    // "port" or "session" value that is no number.
    bool load(const QString &path, const QString &text);

    void setBaseDirectory(const QString &directory) { m_baseDirectory = directory; }
    QString baseDirectory() const { return m_baseDirectory; }

    // The session directory under `base` (the home directory when empty),
    // or the SESSION_PATH switch when set; `create` makes it when missing.
    static QString sessionDirectory(const QString &base, bool create);
    QString sessionDirectory(bool create) const { return sessionDirectory(m_baseDirectory, create); }
    QString prefix() const;
    // Kind first, then the prefix: "topology-node1-3".
    QString fileName(const QString &kind) const;
    // The topology file; without `create` one under TMPDIR is preferred
    // when it exists, belongs to this user and no one else can write it.
    QString topologyFile(bool create) const;
    // The backend archive, found as the topology file is; a name in the
    // session directory is remembered.
    QString tarballFile(bool create) const;
    QString hostsFile() const { return sessionDirectory(true) + QLatin1Char('/') + fileName(QStringLiteral("hosts")); }
    // "<kind>-<prefix>-<host>.pid", this host's name for a null host.
    QString pidFileName(const QString &kind, const QString &host) const;
    // The session file of session `id`; with `create` the "latest" copies
    // are made from it (0600). Without `create` and an id below 1 the latest
    // copy is named.
    QString sessionFileName(int id, bool create) const;
    static QString installationSessionDirectory();
    QString procTableFile() const { return m_sessionFile + QStringLiteral(".proctable"); }
    QString restartFile(const QString &suffix) const;
    // The 0600 file in the session directory through which a daemon that
    // cannot be given the environment reads the session cookie.
    QString cookieFile() const;

    bool linkMeta();
    void cleanup();
    AuthSettings authSettings() const;
    bool isValid() const { return !m_hosts.isEmpty() && m_port < 65536; }

    QStringList hosts() const { return m_hosts; }
    QString firstHost() const { return m_hosts.isEmpty() ? QString() : m_hosts.first(); }
    QString cookie() const { return m_cookie; }
    QString sessionFile() const { return m_sessionFile; }
    quint32 port() const { return m_port; }
    qint32 session() const { return m_session; }
    bool useCookie() const { return m_useCookie; }
    void setUseCookie(bool use) { m_useCookie = use; }
    bool fromToday() const { return m_fromToday; }

private:
    QStringList m_hosts;
    QString m_cookie;
    QString m_sessionFile;
    QString m_baseDirectory;
    quint32 m_port = 0;
    qint32 m_session = -1;
    bool m_fromToday = false;
    bool m_useCookie = true;
    bool m_metaLinked = false;
    mutable QString m_tarballFile; // null until first named
};

// Makes (when missing) and checks a directory private to this user: not a
// link, owned by the user, mode 0700 (tightened when it is looser). False
// when the directory cannot be made or belongs to someone else.
bool makePrivateDirectory(const QString &path);
// Whether an existing file may be trusted: a regular file (not a link)
// owned by this user that neither group nor others can write.
bool isPrivatelyOwnedFile(const QString &path);
// Replaces `to` with a 0600 copy of `from`, without following links.
bool copyPrivately(const QString &from, const QString &to);

} // namespace internal
} // namespace launch
