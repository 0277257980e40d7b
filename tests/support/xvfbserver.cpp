/*
 * Runs a private Xvfb for tests, with its own authority file and log in a temporary folder. start
 * writes the authority file, forks the server and waits on a pipe until the server reports its
 * display number; environment then gives clients the display and the matching cookie file. m_pid
 * marks a server that has not been collected yet, and stop clears it. The destructor calls stop,
 * so a server does not outlive its object.
 */
#include "xvfbserver.h"

#include "testsupport.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <csignal>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace TestSupport {

namespace {

const char authorityName[] = "Xauthority";
const char logName[] = "server.log";

// One field of an authority file entry: its length (two bytes, most
// significant first), then its bytes.
void appendField(QByteArray &entry, const QByteArray &bytes)
{
    // A length of 300 is written as the bytes 1 and 44. Two bytes hold at most 65535, far above
    // the fields used here.
    entry.append(char((bytes.size() >> 8) & 0xff));
    entry.append(char(bytes.size() & 0xff));
    entry.append(bytes);
}

// waitpid, again when a signal interrupts it.
pid_t waitForChild(pid_t pid, int *status, int options)
{
    pid_t result;
    do
        result = waitpid(pid, status, options);
    while (result < 0 && errno == EINTR);
    return result;
}

} // namespace

XvfbServer::~XvfbServer()
{
    stop();
}

QString XvfbServer::program()
{
    return findProgram(QStringLiteral("Xvfb"));
}

QString XvfbServer::authority() const
{
    return m_dir.filePath(QString::fromLatin1(authorityName));
}

QString XvfbServer::log() const
{
    QFile file(m_dir.filePath(QString::fromLatin1(logName)));
    // Empty when the file cannot be read, for instance before the first start.
    return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
}

QProcessEnvironment XvfbServer::environment(QProcessEnvironment environment) const
{
    // Works on its own copy of the caller's environment. The display name is set by a start that
    // succeeded, so call this afterwards.
    environment.insert(QStringLiteral("DISPLAY"), m_display);
    environment.insert(QStringLiteral("XAUTHORITY"), authority());
    return environment;
}

// One entry of the family that matches any host and display, so that the
// file can be written before the server has picked its display: the server
// loads every cookie in its file, and clients take a wild entry for any
// display.
bool XvfbServer::writeAuthority(QString *error) const
{
    quint32 cookie[4];
    QRandomGenerator::system()->fillRange(cookie);
    // The fields follow in a fixed order: address, display number, protocol name, cookie. The
    // first two are empty, two zero bytes each. With the 18-byte name and the 16-byte cookie the
    // entry has 2 + 2 + 2 + 20 + 18 = 44 bytes.
    QByteArray entry("\xff\xff", 2);
    appendField(entry, QByteArray());
    appendField(entry, QByteArray());
    appendField(entry, QByteArrayLiteral("MIT-MAGIC-COOKIE-1"));
    appendField(entry, QByteArray(reinterpret_cast<const char *>(cookie), sizeof cookie));
    QFile file(authority());
    // The permissions are narrowed to the owner before the cookie is written. The flush brings out
    // a write error here, while it can still be reported, and not at closing.
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(QFile::ReadOwner | QFile::WriteOwner)
        || file.write(entry) != entry.size() || !file.flush()) {
        *error = QStringLiteral("cannot write the X authority file %1: %2").arg(file.fileName(), file.errorString());
        return false;
    }
    return true;
}

bool XvfbServer::start(const QString &screen, QString *error)
{
    // A server that ended by itself still counts as running until stop has collected it, so call
    // stop before starting again.
    if (m_pid >= 0) {
        *error = QStringLiteral("the X server %1 runs already").arg(m_display);
        return false;
    }
    const QString server = program();
    if (server.isEmpty()) {
        *error = QStringLiteral("no Xvfb on the search path (Debian xvfb)");
        return false;
    }
    if (!m_dir.isValid()) {
        *error = QStringLiteral("no temporary folder for the X server: %1").arg(m_dir.errorString());
        return false;
    }
    if (!writeAuthority(error))
        return false;

    // Everything the child needs is made before it is forked: it only moves
    // file descriptors and starts the server.
    int displayPipe[2];
    // Close-on-exec keeps the pipe out of other programs this process may start. A stray copy of
    // the write end would hide the end of file that tells of a server that died.
    if (pipe2(displayPipe, O_CLOEXEC) != 0) {
        *error = QStringLiteral("pipe: %1").arg(QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    const int input = open("/dev/null", O_RDONLY | O_CLOEXEC);
    const int output = open(QFile::encodeName(m_dir.filePath(QString::fromLatin1(logName))).constData(),
                            O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    std::vector<QByteArray> words = {QFile::encodeName(server),
                                     "-displayfd",
                                     QByteArray::number(displayPipe[1]),
                                     "-screen",
                                     "0",
                                     screen.toLocal8Bit(),
                                     "-nolisten",
                                     "tcp",
                                     "-noreset",
                                     "-auth",
                                     QFile::encodeName(authority())};
    std::vector<char *> arguments;
    // The loop must go by reference: the pointers lead into the arrays held by `words`, which has
    // to stay unchanged until the fork. execv needs the null pointer at the end.
    for (QByteArray &word : words)
        arguments.push_back(word.data());
    arguments.push_back(nullptr);

    // If either file could not be opened, nothing is forked and -1 takes the same error path as a
    // failed fork.
    const pid_t pid = input >= 0 && output >= 0 ? fork() : -1;
    if (pid == 0) {
        // Descriptors made by dup2 do not carry close-on-exec, so the three standard streams stay
        // open in the server while the originals close.
        dup2(input, STDIN_FILENO);
        dup2(output, STDOUT_FILENO);
        dup2(output, STDERR_FILENO);
        // Clears close-on-exec on the write end, since the server must inherit it under the number
        // given after -displayfd.
        fcntl(displayPipe[1], F_SETFD, 0);
        // The signal mask survives execv. A SIGTERM blocked in the test program would stay blocked
        // in the server, and terminate would have to wait for its limit.
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        execv(arguments[0], arguments.data());
        // Leaves without running the exit handlers copied from the test program. The pipe closes
        // with the child, so the parent sees a server that ended early.
        _exit(127);
    }
    // Saved before the close calls below, which may overwrite errno.
    const int startError = errno;
    // The parent must give up its write end, or read would never report end of file after the
    // server ends.
    close(displayPipe[1]);
    if (input >= 0)
        close(input);
    if (output >= 0)
        close(output);
    if (pid < 0) {
        close(displayPipe[0]);
        *error = QStringLiteral("cannot start %1: %2").arg(server, QString::fromLocal8Bit(strerror(startError)));
        return false;
    }
    m_pid = pid;
    const bool ready = waitForDisplay(displayPipe[0], error);
    close(displayPipe[0]);
    if (!ready) {
        // Ends and collects the server before its log is read, so the log has its last output. It
        // also clears m_pid, which lets start be tried again.
        stop();
        *error += QStringLiteral("\n") + log();
    }
    return ready;
}

// The server writes its display's number and a new line once it accepts
// clients; it closes the pipe unwritten when it ends first.
bool XvfbServer::waitForDisplay(int displayPipe, QString *error)
{
    const int limit = scaledTimeout(60000);
    const QDeadlineTimer deadline(limit);
    QByteArray number;
    // The number may arrive in pieces: "1" and then "7\n" make ":17". The new line marks it as
    // complete.
    while (!number.endsWith('\n')) {
        pollfd readable = {displayPipe, POLLIN, 0};
        // The time left is worked out anew each round, so neither interrupted calls nor partial
        // reads extend the limit. Once it has passed, poll gets 0 and returns at once.
        const int polled = poll(&readable, 1, int(qMax<qint64>(0, deadline.remainingTime())));
        if (polled < 0 && errno == EINTR)
            continue;
        if (polled <= 0) {
            *error = QStringLiteral("Xvfb took no display within %1 s").arg(limit / 1000);
            return false;
        }
        char buffer[32];
        const ssize_t got = read(displayPipe, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            *error = QStringLiteral("Xvfb ended before it took a display");
            return false;
        }
        number.append(buffer, int(got));
    }
    bool isNumber = false;
    // Checked because the text becomes part of DISPLAY; an empty line or other words are reported
    // as an error.
    number.trimmed().toUInt(&isNumber);
    if (!isNumber) {
        *error = QStringLiteral("Xvfb named no display: \"%1\"").arg(QString::fromLocal8Bit(number.trimmed()));
        return false;
    }
    m_display = QLatin1Char(':') + QString::fromLatin1(number.trimmed());
    return true;
}

// Returns true if the server was still running and had to be ended here, false if there was none
// or it had ended already. A test can thus tell whether its server lasted.
bool XvfbServer::stop()
{
    if (m_pid < 0)
        return false;
    const pid_t pid = m_pid;
    // Cleared first, so whichever way this call returns, a second stop does nothing and start is
    // allowed again.
    m_pid = -1;
    // Collected already: the server ended by itself.
    if (waitForChild(pid, nullptr, WNOHANG) != 0)
        return false;
    terminate(pid);
    return true;
}

void XvfbServer::terminate(pid_t pid)
{
    // A process descriptor becomes readable when the process ends, which
    // bounds the wait without polling its state.
    const int descriptor = int(syscall(SYS_pidfd_open, pid, 0));
    // The descriptor is opened before this signal. The process number cannot pass to another
    // process meanwhile, because the child has not been collected.
    kill(pid, SIGTERM);
    bool ended = false;
    if (descriptor >= 0) {
        pollfd readable = {descriptor, POLLIN, 0};
        int polled;
        do
            polled = poll(&readable, 1, scaledTimeout(10000));
        while (polled < 0 && errno == EINTR);
        ended = polled > 0;
        close(descriptor);
    }
    // Reached when the wait ran out, or at once when no descriptor could be opened, as there is
    // then no bounded wait.
    if (!ended)
        kill(pid, SIGKILL);
    // Collects the child so that no zombie remains. This wait has no limit, but by now the process
    // has ended or has been sent SIGKILL, which it cannot ignore.
    waitForChild(pid, nullptr, 0);
}

} // namespace TestSupport
