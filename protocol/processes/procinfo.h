#pragma once

#include <QList>
#include <QString>

class QProcess;

// Static queries about processes of the local machine, by process id.
class ProcInfo
{
public:
    // True while the process exists and has not ended.
    static bool exists(int pid);
    // The base name of the process's executable; empty when it cannot be read.
    static QString getName(int pid);
    // The full path of the process's executable; empty when it cannot be read.
    static QString getExe(int pid);
    // The ids of all processes of the machine, in the system's order.
    static QList<int> allPids();
    // The id of the process's parent; -1 when the process cannot be read.
    static int getParent(int pid);
};

// Called on each child process before it is started (background tasks, MPI
// support). Nothing needs preparing on this platform.
void prepareChildProcess(QProcess *process);
