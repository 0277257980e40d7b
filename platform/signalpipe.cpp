#include "platform/signalpipe.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

namespace SignalPipe {

namespace {

std::atomic<int> sReadFd{-1};
std::atomic<int> sWriteFd{-1};
std::atomic<ForwardCheck> sCheck{nullptr};
std::once_flag sPipeOnce;

static_assert(std::atomic<int>::is_always_lock_free, "signal handler needs lock-free atomics");

void makePipe()
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
        sReadFd.store(fds[0]);
        sWriteFd.store(fds[1]);
    }
}

extern "C" void onSignal(int signal)
{
    const int savedErrno = errno;
    const ForwardCheck check = sCheck.load();
    const int fd = sWriteFd.load();
    if (fd < 0 || (check && !check(signal))) {
        // The action is back to the default (one-shot handler).
        ::raise(signal);
    } else {
        const unsigned char byte = static_cast<unsigned char>(signal);
        ssize_t rc;
        do {
            rc = ::write(fd, &byte, 1);
        } while (rc < 0 && errno == EINTR);
    }
    errno = savedErrno;
}

} // namespace

void setForwardCheck(ForwardCheck check)
{
    sCheck.store(check);
}

int readDescriptor()
{
    std::call_once(sPipeOnce, makePipe);
    return sReadFd.load();
}

int installOneShot(int signal)
{
    if (signal == -1)
        return 0;
    if (readDescriptor() < 0)
        return -1;
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND | SA_RESTART;
    return ::sigaction(signal, &action, nullptr) == 0 ? 0 : -1;
}

int takeSignal()
{
    const int fd = readDescriptor();
    if (fd < 0)
        return 0;
    unsigned char byte = 0;
    ssize_t rc;
    do {
        rc = ::read(fd, &byte, 1);
    } while (rc < 0 && errno == EINTR);
    return rc == 1 ? int(byte) : 0;
}

} // namespace SignalPipe
