#include "platform/processinfo.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <csignal>
#include <dirent.h>
#include <sched.h>
#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

namespace PlatformProcess {

namespace {

struct StatFields
{
    char state = 0;
    int parent = -1;
    int group = -1;
};

// Reads /proc/<pid>/stat. The command name sits in parentheses and may itself
// hold blanks and parentheses, so the fields are taken after the last ')'.
bool readStat(int pid, StatFields *out)
{
    if (pid <= 0)
        return false;
    char path[64];
    snprintf(path, sizeof path, "/proc/%d/stat", pid);
    int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char buffer[1024];
    ssize_t total = 0;
    for (;;) {
        ssize_t n = ::read(fd, buffer + total, sizeof buffer - 1 - total);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        total += n;
        if (total >= ssize_t(sizeof buffer - 1))
            break;
    }
    ::close(fd);
    if (total <= 0)
        return false;
    buffer[total] = '\0';
    char *close = strrchr(buffer, ')');
    if (!close || close[1] != ' ')
        return false;
    char state = 0;
    int parent = -1;
    int group = -1;
    if (sscanf(close + 2, "%c %d %d", &state, &parent, &group) != 3)
        return false;
    out->state = state;
    out->parent = parent;
    out->group = group;
    return true;
}

bool isEnded(char state)
{
    return state == 'Z' || state == 'X' || state == 'x';
}

} // namespace

bool exists(int pid)
{
    StatFields fields;
    return readStat(pid, &fields) && !isEnded(fields.state);
}

QString executablePath(int pid)
{
    if (pid <= 0)
        return QString();
    const QByteArray link = "/proc/" + QByteArray::number(pid) + "/exe";
    char target[4096];
    const ssize_t n = ::readlink(link.constData(), target, sizeof target - 1);
    if (n <= 0)
        return QString();
    QString path = QFile::decodeName(QByteArray(target, int(n)));
    // The kernel marks an executable that was replaced or removed.
    static const QString deleted = QStringLiteral(" (deleted)");
    if (path.endsWith(deleted))
        path.chop(deleted.size());
    return path;
}

int parentId(int pid)
{
    StatFields fields;
    return readStat(pid, &fields) ? fields.parent : -1;
}

int groupId(int pid)
{
    StatFields fields;
    return readStat(pid, &fields) ? fields.group : -1;
}

QList<int> allIds()
{
    QList<int> ids;
    DIR *dir = ::opendir("/proc");
    if (!dir)
        return ids;
    while (struct dirent *entry = ::readdir(dir)) {
        const char *name = entry->d_name;
        if (*name < '1' || *name > '9')
            continue;
        char *end = nullptr;
        const long value = strtol(name, &end, 10);
        if (*end == '\0' && value > 0 && value <= 0x7fffffffL)
            ids.append(int(value));
    }
    ::closedir(dir);
    std::sort(ids.begin(), ids.end());
    return ids;
}

QList<int> groupMembers(int group)
{
    QList<int> members;
    if (group <= 0)
        return members;
    for (int pid : allIds()) {
        StatFields fields;
        if (readStat(pid, &fields) && fields.group == group && !isEnded(fields.state))
            members.append(pid);
    }
    return members;
}

int ownGroupId()
{
    return int(::getpgrp());
}

int usableCores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof(set), &set) != 0)
        return std::max(QThread::idealThreadCount(), 1);
    return std::max(CPU_COUNT(&set), 1);
}

void fitThreadPoolToUsableCores()
{
    QThreadPool *pool = QThreadPool::globalInstance();
    const int cores = usableCores();
    if (cores < pool->maxThreadCount())
        pool->setMaxThreadCount(cores);
}

namespace {

// The allocator's own padding, and a heap's whole span on 64-bit systems
// (64 MiB) as the padding a new heap is made writable with.
constexpr int usualTopPad = 128 << 10;
constexpr int heapSpan = 64 << 20;

std::mutex &heapGrowthLock()
{
    static std::mutex lock;
    return lock;
}

int heapGrowths = 0;

} // namespace

HeapGrowth::HeapGrowth()
{
    const std::lock_guard<std::mutex> locked(heapGrowthLock());
    if (heapGrowths++ == 0)
        ::mallopt(M_TOP_PAD, heapSpan);
}

HeapGrowth::~HeapGrowth()
{
    const std::lock_guard<std::mutex> locked(heapGrowthLock());
    if (--heapGrowths == 0)
        ::mallopt(M_TOP_PAD, usualTopPad);
}

void joinFreedBlocksAtOnce()
{
    ::mallopt(M_MXFAST, 0);
}

void releaseFreedMemory()
{
    ::malloc_trim(0);
}

int signalGroup(int group, int signal)
{
    // Group 0 would be our own group and 1 (-1 to kill) every process we may
    // signal; neither is ever meant.
    if (group < 2) {
        errno = EINVAL;
        return -1;
    }
    return ::kill(-pid_t(group), signal);
}

} // namespace PlatformProcess
