#pragma once

// OpenSSH's sshd on 127.0.0.1, started by a test with a host key and a
// user key of its own in a temporary directory: it takes the user key
// only (no password, no keyboard-interactive), and ends with the object.

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace TestSupport {

class LocalSshd
{
public:
    LocalSshd() = default;
    ~LocalSshd();
    LocalSshd(const LocalSshd &) = delete;
    LocalSshd &operator=(const LocalSshd &) = delete;

    // Whether sshd, ssh and ssh-keygen are installed (a test skips, or
    // fails in a CI run, without them).
    static bool programsInstalled();

    // Makes the keys (the user key protected by `passphrase` when one is
    // given) and starts the server; empty once it answers, else what went
    // wrong.
    QString start(const QString &passphrase = QString());

    quint16 port() const { return m_port; }
    // The user key's private half.
    QString userKey() const { return path(QStringLiteral("user key")); }
    // "user@127.0.0.1:port" for the user running the test.
    QString destination() const;
    // A file of the server's temporary directory.
    QString path(const QString &name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
    QProcess m_sshd;
    quint16 m_port = 0;
};

} // namespace TestSupport
