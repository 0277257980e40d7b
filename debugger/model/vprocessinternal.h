#pragma once

// What the files of VProcess share: the process model's state and the
// helpers that send requests and tell the listener.

#include "debugger/model/vprocess.h"
#include "protocol/commands/command.h"

#include <QList>
#include <QStringList>
#include <QVector>

class Action;
class Breakpoint;
class VProcessListener;

namespace VProcessInternal {

// The process model's state, kept between sessions.
struct ProcessModel
{
    QVector<VProcess *> table;
    int count = 0;
    ProcessSet all;
    ProcessSet running;
    ProcessSet pausePending;
    ProcessSet finished;
    ProcessSet failed;
    ProcessSet interrupted;
    ProcessSet threadsValid;
    int highestRank = -1;
    int timeout = -1;
    QChar bracket = QLatin1Char('(');
    VProcessListener *listener = nullptr;
    // The summary of a session whose processes are not modelled.
    int summaryCount = 0;
    int summaryFinished = 0;
    int summaryAwaited = 0;
};

ProcessModel &model();
// The registered listener, or one that does nothing.
VProcessListener &listenerOrNone();
// The requests a process that plays no longer wants answered.
const QStringList &withdrawnRequests();
void sendCommand(Command &command);
Command setCommand(const char *name, const ProcessSet &set, bool response, Action *action = nullptr,
                   const char *target = "debugger");
void removeBreakpointsFromModel(const QList<Breakpoint *> &breakpoints);

} // namespace VProcessInternal
