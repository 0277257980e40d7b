#include "platform/namedpipe.h"

#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace NamedPipe {

namespace {

int openFifo(const QByteArray &name, int flags, bool *createdNode)
{
    if (createdNode)
        *createdNode = false;
    if (name.isEmpty()) {
        errno = ENOENT;
        return -1;
    }
    int rc;
    do {
        rc = ::mkfifo(name.constData(), 0600);
    } while (rc != 0 && errno == EINTR);
    if (rc == 0) {
        if (createdNode)
            *createdNode = true;
    } else if (errno != EEXIST) {
        return -1;
    }

    int fd;
    do {
        fd = ::open(name.constData(), flags | O_NONBLOCK | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return -1;

    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISFIFO(st.st_mode)) {
        ::close(fd);
        errno = EEXIST;
        return -1;
    }
    return fd;
}

} // namespace

int createInbound(const QByteArray &name, bool *createdNode)
{
    return openFifo(name, O_RDONLY, createdNode);
}

int createOutbound(const QByteArray &name, bool *createdNode)
{
    return openFifo(name, O_WRONLY, createdNode);
}

void removeNode(const QByteArray &name)
{
    struct stat st;
    if (::lstat(name.constData(), &st) == 0 && S_ISFIFO(st.st_mode))
        ::unlink(name.constData());
}

qint64 read(int fd, char *data, qint64 maxSize)
{
    ssize_t n;
    do {
        n = ::read(fd, data, size_t(maxSize));
    } while (n < 0 && errno == EINTR);
    return qint64(n);
}

qint64 write(int fd, const char *data, qint64 size)
{
    // Block SIGPIPE for this thread around the write and take away a
    // SIGPIPE that the write raised, so a gone reader is only an EPIPE.
    sigset_t pipeSet, oldSet;
    sigemptyset(&pipeSet);
    sigaddset(&pipeSet, SIGPIPE);
    sigset_t pending;
    sigemptyset(&pending);
    sigpending(&pending);
    const bool wasPending = sigismember(&pending, SIGPIPE) == 1;
    pthread_sigmask(SIG_BLOCK, &pipeSet, &oldSet);

    ssize_t n;
    do {
        n = ::write(fd, data, size_t(size));
    } while (n < 0 && errno == EINTR);
    const int savedErrno = errno;

    if (n < 0 && savedErrno == EPIPE && !wasPending) {
        const struct timespec zero = {0, 0};
        while (sigtimedwait(&pipeSet, nullptr, &zero) < 0 && errno == EINTR) {
        }
    }
    pthread_sigmask(SIG_SETMASK, &oldSet, nullptr);
    errno = savedErrno;
    return qint64(n);
}

qint64 bytesAvailable(int fd)
{
    int n = 0;
    if (::ioctl(fd, FIONREAD, &n) != 0)
        return -1;
    return qint64(n);
}

bool isReadable(int fd)
{
    struct pollfd p = {fd, POLLIN, 0};
    int rc;
    do {
        rc = ::poll(&p, 1, 0);
    } while (rc < 0 && errno == EINTR);
    return rc > 0 && (p.revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL));
}

bool isHungUp(int fd)
{
    struct pollfd p = {fd, POLLIN, 0};
    int rc;
    do {
        rc = ::poll(&p, 1, 0);
    } while (rc < 0 && errno == EINTR);
    return rc > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL));
}

int close(int fd)
{
    // A close interrupted by a signal has still released the descriptor.
    return ::close(fd);
}

} // namespace NamedPipe
