#include "protocol/processes/procinfo.h"

#include "platform/processinfo.h"

bool ProcInfo::exists(int pid)
{
    return PlatformProcess::exists(pid);
}

QString ProcInfo::getName(int pid)
{
    const QString exe = PlatformProcess::executablePath(pid);
    const int slash = exe.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? exe : exe.mid(slash + 1);
}

QString ProcInfo::getExe(int pid)
{
    return PlatformProcess::executablePath(pid);
}

QList<int> ProcInfo::allPids()
{
    return PlatformProcess::allIds();
}

int ProcInfo::getParent(int pid)
{
    return PlatformProcess::parentId(pid);
}

void prepareChildProcess(QProcess *)
{
}
