/*
 * Runs a private sshd for a test. start() makes a host key and a user key in the object's
 * temporary directory, authorises the user key, picks a port, writes the settings and launches the
 * server, and the first step to fail ends it with that step's message. The port it settles on is
 * the one destination() names to a client. The destructor ends the server.
 */
#include "localsshd.h"

#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

#include <pwd.h>
#include <unistd.h>

namespace TestSupport {

namespace {

QString sshdProgram()
{
    // sshd lives in a directory that an ordinary user's PATH often leaves out, so the usual place
    // is tried before a search by name.
    return QFileInfo::exists(QStringLiteral("/usr/sbin/sshd")) ? QStringLiteral("/usr/sbin/sshd")
                                                               : findProgram(QStringLiteral("sshd"));
}

bool run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    // waitForFinished() is false both for a program that never started and for one that runs past
    // 20 seconds, so either counts as a failure, like a crash or a nonzero exit code.
    return process.waitForFinished(20000) && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0;
}

} // namespace

LocalSshd::~LocalSshd()
{
    if (m_sshd.state() != QProcess::NotRunning) {
        m_sshd.terminate();
        // The wait lets sshd go before the members do: m_sshd is destroyed ahead of m_dir, so the
        // keys and settings are removed last.
        m_sshd.waitForFinished(10000);
    }
}

bool LocalSshd::programsInstalled()
{
    return !sshdProgram().isEmpty() && !findProgram(QStringLiteral("ssh")).isEmpty()
        && !findProgram(QStringLiteral("ssh-keygen")).isEmpty();
}

QString LocalSshd::destination() const
{
    // The port is 0 until start() has chosen one.
    return QStringLiteral("%1@127.0.0.1:%2").arg(QString::fromLocal8Bit(getpwuid(getuid())->pw_name)).arg(m_port);
}

QString LocalSshd::start(const QString &passphrase)
{
    // Run as root, sshd wants its privilege separation directory, which
    // its package leaves to the system's service to make: a machine that
    // never started that service (a fresh container, a CI run) lacks it.
    if (getuid() == 0 && !QFileInfo::exists(QStringLiteral("/run/sshd")) && !QDir().mkpath(QStringLiteral("/run/sshd")))
        return QStringLiteral("sshd run as root needs its privilege separation directory /run/sshd");
    if (!m_dir.isValid())
        return QStringLiteral("no temporary directory");
    const QString keygen = QStringLiteral("ssh-keygen");
    // An empty -N makes a key without a passphrase and without a prompt: the host key needs that,
    // as sshd loads it with nobody there to type. The arguments go as a list with no shell
    // between, so the space in the user key's file name needs no quoting.
    if (!run(keygen, {QStringLiteral("-q"), QStringLiteral("-t"), QStringLiteral("ed25519"), QStringLiteral("-N"),
                      QString(), QStringLiteral("-f"), path(QStringLiteral("host_key"))})
        || !run(keygen, {QStringLiteral("-q"), QStringLiteral("-t"), QStringLiteral("ed25519"), QStringLiteral("-N"),
                         passphrase, QStringLiteral("-f"), userKey()}))
        return QStringLiteral("ssh-keygen made no keys");
    if (!QFile::copy(userKey() + QStringLiteral(".pub"), path(QStringLiteral("authorized_keys"))))
        return QStringLiteral("the user key could not be authorised");
    {
        // Port 0 lets the system pick a free one. The block's end closes the probe, as sshd could
        // not bind the port while it still listened.
        QTcpServer probe;
        if (!probe.listen(QHostAddress::LocalHost, 0))
            return QStringLiteral("no free port");
        m_port = probe.serverPort();
    }
    // StrictModes is off because sshd would otherwise refuse an authorized_keys file below a
    // directory that others can write to, as the system's temporary directory usually is.
    const QString config = QStringLiteral("ListenAddress 127.0.0.1\nPort %1\nHostKey %2\nAuthorizedKeysFile %3\n"
                                          "PidFile none\nUsePAM no\nStrictModes no\nPasswordAuthentication no\n"
                                          "KbdInteractiveAuthentication no\nPermitRootLogin prohibit-password\n")
                               .arg(m_port)
                               .arg(path(QStringLiteral("host_key")), path(QStringLiteral("authorized_keys")));
    if (!writeFile(path(QStringLiteral("sshd_config")), config.toLocal8Bit()))
        return QStringLiteral("the server's settings could not be written");
    m_sshd.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // -D keeps sshd in the foreground, so that m_sshd follows the server itself and not a parent
    // that exits at once; -e sends its log to stderr, which the forwarded channel passes on to the
    // test's output.
    m_sshd.start(sshdProgram(), {QStringLiteral("-D"), QStringLiteral("-e"), QStringLiteral("-f"),
                                 path(QStringLiteral("sshd_config"))});
    if (!m_sshd.waitForStarted(10000))
        return QStringLiteral("sshd did not start");
    // Tries to connect until the server accepts. A server that has ended stops the wait too, so
    // bad settings are reported without running out the timeout.
    waitUntil([this] {
        if (m_sshd.state() == QProcess::NotRunning)
            return true;
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, m_port);
        return socket.waitForConnected(200);
    });
    return m_sshd.state() == QProcess::Running ? QString() : QStringLiteral("sshd ended at start");
}

} // namespace TestSupport
