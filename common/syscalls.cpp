#include "common/syscalls.h"

#include "common/argumentsplit.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QProcess>
#include <QtGlobal>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

int sc_access(const char *path, int mode)
{
    return ::access(path, mode);
}

int sc_chmod(const QString &path, mode_t mode)
{
    return ::chmod(QFile::encodeName(path).constData(), mode);
}

int sc_close(int fd)
{
    return ::close(fd);
}

int sc_execl(const char *path, const char *arg)
{
    return ::execl(path, arg, static_cast<char *>(nullptr));
}

int sc_execv(const char *path, char *const argv[])
{
    return ::execv(path, argv);
}

int sc_execvp(const char *file, char *const argv[])
{
    return ::execvp(file, argv);
}

struct hostent *sc_gethostbyname(const char *name)
{
    if (!name)
        return nullptr;
    return ::gethostbyname(name);
}

int sc_gethostname(char *buffer, size_t size)
{
    return ::gethostname(buffer, size);
}

int sc_isatty(int fd)
{
    return ::isatty(fd);
}

namespace {

// The environment is changed through Qt, whose setters hold the lock that
// its readers take (qgetenv, QProcessEnvironment, a QProcess start), so a
// thread reading the environment through Qt never meets it half rewritten.
int setVariable(const char *name, const char *value)
{
    errno = 0;
    if (qputenv(name, QByteArray(value)))
        return 0;
    if (errno == 0)
        errno = ENOMEM;
    return -1;
}

} // namespace

int sc_putenv(const char *text)
{
    if (!text || !*text) {
        errno = EINVAL;
        return -1;
    }
    const char *equals = std::strchr(text, '=');
    if (!equals)
        return sc_unsetenv(text);
    if (equals == text) {
        errno = EINVAL;
        return -1;
    }
    // Both parts are copied; putenv would keep a pointer to the caller's text.
    const QByteArray name(text, int(equals - text));
    return setVariable(name.constData(), equals + 1);
}

int sc_unlink(const char *path)
{
    return ::unlink(path);
}

ssize_t sc_write(int fd, const void *data, size_t length)
{
    return ::write(fd, data, length);
}

int sc_open(const char *path, int flags, mode_t mode)
{
    return ::open(path, flags, mode);
}

int sc_mkdir(const QString &path, mode_t mode)
{
    const QByteArray encoded = QFile::encodeName(path);
    if (::mkdir(encoded.constData(), mode) != 0)
        return -1;
    return ::chmod(encoded.constData(), mode);
}

pid_t sc_fork()
{
    return ::fork();
}

uid_t sc_getuid()
{
    return ::getuid();
}

struct passwd *sc_getpwuid(uid_t uid)
{
    return ::getpwuid(uid);
}

int sc_mkfifo(const char *path, mode_t mode)
{
    return ::mkfifo(path, mode);
}

pid_t sc_waitpid(pid_t pid, int *status, int options)
{
    pid_t result;
    do {
        result = ::waitpid(pid, status, options);
    } while (result < 0 && errno == EINTR);
    return result;
}

pid_t sc_getppid()
{
    return ::getppid();
}

int sc_kill(int pid, int signal)
{
    // Always one process: kill(2) would read 0 and negative ids as process
    // groups (and -1 as every process of the user).
    if (pid == INT_MIN || pid == 0) {
        errno = ESRCH;
        return -1;
    }
    if (pid < 0)
        pid = -pid;
    if (::kill(pid, signal) == 0)
        return 0;
    const int error = errno;
    if (error == EINVAL)
        qDebug("sc_kill called with unsupported signal %d", signal);
    errno = error;
    return -1;
}

int sc_setenv(const char *name, const char *value, int overwrite)
{
    if (!name || !*name || std::strchr(name, '=')) {
        errno = EINVAL;
        return -1;
    }
    if (!overwrite && !qEnvironmentVariableIsEmpty(name))
        return 0;
    return setVariable(name, value ? value : "");
}

int sc_unsetenv(const char *name)
{
    if (!name || !*name || std::strchr(name, '=')) {
        errno = EINVAL;
        return -1;
    }
    return qunsetenv(name) ? 0 : -1;
}

namespace {

void syncDirectoryOf(const QByteArray &path)
{
    const QByteArray directory = QFile::encodeName(QFileInfo(QFile::decodeName(path)).absolutePath());
    const int fd = ::open(directory.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

// Moves a regular file to another file system: copy into a temporary file
// beside the target, flush it, rename it over the target, remove the source.
int copyAcross(const QByteArray &from, const QByteArray &to)
{
    struct stat status;
    if (::stat(from.constData(), &status) != 0)
        return errno;
    if (!S_ISREG(status.st_mode))
        return EXDEV;
    const int in = ::open(from.constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return errno;
    QByteArray temporary = to + ".XXXXXX";
    const int out = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (out < 0) {
        const int error = errno;
        ::close(in);
        return error;
    }
    int error = 0;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(in, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            error = errno;
            break;
        }
        if (got == 0)
            break;
        ssize_t done = 0;
        while (done < got) {
            const ssize_t put = ::write(out, buffer + done, size_t(got - done));
            if (put < 0 && errno == EINTR)
                continue;
            if (put < 0) {
                error = errno;
                break;
            }
            done += put;
        }
        if (error)
            break;
    }
    ::close(in);
    if (!error && ::fchmod(out, status.st_mode & 07777) != 0)
        error = errno;
    if (!error && ::fsync(out) != 0)
        error = errno;
    if (::close(out) != 0 && !error)
        error = errno;
    if (!error && ::rename(temporary.constData(), to.constData()) != 0)
        error = errno;
    if (error) {
        ::unlink(temporary.constData());
        return error;
    }
    ::unlink(from.constData());
    return 0;
}

} // namespace

int sc_rename(const QString &oldPath, const QString &newPath)
{
    const QByteArray from = QFile::encodeName(oldPath);
    const QByteArray to = QFile::encodeName(newPath);
    if (::rename(from.constData(), to.constData()) != 0) {
        if (errno != EXDEV)
            return errno;
        if (const int error = copyAcross(from, to))
            return error;
    }
    // The move has happened; a directory that cannot be flushed does not undo it.
    syncDirectoryOf(to);
    return 0;
}

bool setModificationTime(const QString &path, const QDateTime &time)
{
    const QByteArray encoded = QFile::encodeName(path);
    struct stat status;
    if (::stat(encoded.constData(), &status) != 0)
        return false;
    struct timespec times[2];
    times[0] = status.st_atim;
    times[1].tv_sec = time_t(time.toMSecsSinceEpoch() / 1000);
    times[1].tv_nsec = 0;
    return ::utimensat(AT_FDCWD, encoded.constData(), times, 0) == 0;
}

namespace {

void sleepFor(struct timespec duration)
{
    while (::nanosleep(&duration, &duration) != 0 && errno == EINTR) {
    }
}

} // namespace

int sc_sleep(unsigned int seconds)
{
    if (seconds > 0)
        sleepFor({time_t(seconds), 0});
    return 0;
}

int sleepMicroseconds(qint64 microseconds)
{
    if (microseconds > 0)
        sleepFor({time_t(microseconds / 1000000), long((microseconds % 1000000) * 1000)});
    return 0;
}

namespace {

// Waits until fd is writable; false after printing the error of poll.
bool waitWritable(int fd)
{
    struct pollfd entry;
    entry.fd = fd;
    entry.events = POLLOUT;
    for (;;) {
        entry.revents = 0;
        const int result = ::poll(&entry, 1, -1);
        if (result >= 0)
            return true;
        if (errno != EINTR) {
            std::perror("select");
            return false;
        }
    }
}

} // namespace

ssize_t writeFully(int fd, const void *data, size_t length)
{
    const char *bytes = static_cast<const char *>(data);
    size_t total = 0;
    while (total < length) {
        const ssize_t written = sc_write(fd, bytes + total, length - total);
        if (written >= 0) {
            total += size_t(written);
            if (total >= length)
                break;
            if (!waitWritable(fd))
                return ssize_t(total);
            continue;
        }
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            ssize_t one;
            do {
                one = sc_write(fd, bytes + total, 1);
            } while (one < 0 && errno == EINTR);
            if (one >= 0) {
                total += size_t(one);
                if (total >= length)
                    break;
                if (!waitWritable(fd))
                    return ssize_t(total);
                continue;
            }
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                if (!waitWritable(fd))
                    return ssize_t(total);
                continue;
            }
        }
        std::perror("write");
        return -1;
    }
    return ssize_t(total);
}

QStringList runCommandOutput(const QString &commandLine, bool mergeErrorOutput, bool quiet,
                             const QString &standardInputFile)
{
    QProcess process;
    process.setProcessChannelMode(mergeErrorOutput ? QProcess::MergedChannels : QProcess::SeparateChannels);
    if (!standardInputFile.isEmpty())
        process.setStandardInputFile(standardInputFile);

    QStringList words = QProcess::splitCommand(commandLine);
    bool started = false;
    if (!words.isEmpty()) {
        const QString program = words.takeFirst();
        process.start(program, words, QIODevice::ReadOnly);
        started = process.waitForStarted(30000);
    }
    if (!started) {
        if (!quiet)
            qWarning("%s", qPrintable(QObject::tr("Failed to run '%1'").arg(commandLine)));
        return QStringList();
    }
    process.waitForFinished(-1);
    const QString output = QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    return output.split(QLatin1Char('\n'));
}

bool isScriptFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return file.read(2) == "#!";
}

QStringList scriptInterpreter(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringList();
    QString line = QFile::decodeName(file.readLine(1024));
    if (!line.startsWith(QLatin1String("#!")))
        return QStringList();
    line.remove(0, 2);
    line.remove(QLatin1Char('\n'));
    return splitArguments(line);
}

bool isValidHandle(int handle, int)
{
    return handle >= 0 && ::fcntl(handle, F_GETFD) != -1;
}

void platformStartup(int, char **)
{
}
