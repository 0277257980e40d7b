#include "libs/util/childprocesses.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <ctime>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// An entry is what kill() takes to reach the child: its id, or for one that
// leads its group the group's id negated. Zero is a free slot. Far more
// than a session starts at once.
const int kSlots = 256;
std::atomic<int> s_children[kSlots];

qint64 monotonicMs()
{
    struct timespec now = {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Whether anything of the entry is left. The child is reaped once it has
// ended: its zombie would count otherwise.
bool left(int entry)
{
    const pid_t pid = entry < 0 ? -entry : entry;
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) < 0 && errno == EINTR) {
    }
    return ::kill(entry, 0) == 0;
}

} // namespace

namespace ChildProcesses {

bool add(qint64 pid, bool leadsGroup)
{
    if (pid <= 0 || pid > INT_MAX)
        return false;
    const int entry = leadsGroup ? -int(pid) : int(pid);
    for (std::atomic<int> &slot : s_children) {
        int free = 0;
        if (slot.compare_exchange_strong(free, entry))
            return true;
    }
    return false;
}

void remove(qint64 pid)
{
    if (pid <= 0 || pid > INT_MAX)
        return;
    for (std::atomic<int> &slot : s_children) {
        for (int entry : {int(pid), -int(pid)}) {
            int expected = entry;
            slot.compare_exchange_strong(expected, 0);
        }
    }
}

int endAll(int graceMs)
{
    int reached[kSlots];
    int count = 0;
    for (std::atomic<int> &slot : s_children) {
        const int entry = slot.load();
        if (entry != 0 && ::kill(entry, SIGTERM) == 0)
            reached[count++] = entry;
    }
    const qint64 deadline = monotonicMs() + graceMs;
    for (;;) {
        bool anyLeft = false;
        for (int i = 0; i < count; ++i)
            anyLeft = left(reached[i]) || anyLeft;
        if (!anyLeft)
            break;
        if (monotonicMs() >= deadline) {
            for (int i = 0; i < count; ++i)
                ::kill(reached[i], SIGKILL);
            break;
        }
        struct timespec pause = {0, 20 * 1000 * 1000};
        ::nanosleep(&pause, nullptr);
    }
    return count;
}

} // namespace ChildProcesses
