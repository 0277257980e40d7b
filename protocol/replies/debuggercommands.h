#pragma once

// Ready-made debugger commands: the disassembly requests, the request for
// the program's main position, and four settings that the front end pushes
// to the debuggers without waiting for an answer. Each is addressed to the
// target "debugger"; the caller sets the processes and sends it.

#include "common/position.h"
#include "protocol/commands/command.h"

#include <QList>
#include <QString>

class Action;

namespace DebuggerCommands {

// "disassemble" with the argument "symbol"; answered by "disassembly".
Command disassembleCommand(const QString &symbol, Action *owner);
// "disassemble /m"; answered by "interleaved disassembly".
Command interleavedDisassembleCommand(Action *owner);
// "get main position".
Command mainPositionCommand(Action *owner);
// "set language"; the argument "language" only for a language other than
// the automatic one.
Command setLanguageCommand(int language);
// "set thread by stack" with the frame positions as "stack".
Command setThreadByStackCommand(const QList<Position> &stack);
// "threads hidden" with the integer "hidden".
Command threadsHiddenCommand(int hidden);
// "thread mode" with the integer "mode".
Command threadModeCommand(int mode);

} // namespace DebuggerCommands
