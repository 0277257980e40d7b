#pragma once

// The backend command that sets a watchpoint ("add watch"), built from the
// watchpoint's record. The caller restricts it to its processes and sends
// it; the reply goes to the owning action.

#include "protocol/commands/command.h"

class Action;
class SimpleBreakpoint;

// "id", "language" and "type" always; "pin" true when the record is
// pinned; then "pin address" and "pin type" when it has a usable pinned
// address, else "condition" (the watched expression).
Command buildAddWatchCommand(const SimpleBreakpoint &record, Action *action);
