/*
 * Turns a watchpoint's record into the command that sets it, identifying what to watch either by
 * pinned address and type or by the watched expression, not by both.
 */
#include "gui/watchaddcommand.h"

#include "common/sourcelanguage.h"
#include "debugger/gui/breakpoints/values/simplebreakpoint.h"

Command buildAddWatchCommand(const SimpleBreakpoint &record, Action *action)
{
    Command command(QStringLiteral("add watch"), QStringLiteral("debugger"), action);
    command.setResponseRequired(true);
    command.setArgument(QStringLiteral("id"), record.id());
    command.setArgument(QStringLiteral("language"), languageName(record.language()));
    command.setArgument(QStringLiteral("type"), record.watchpointType());
    // Independent of the branch below: a pinned record without a pinned address sends "pin"
    // together with "condition".
    if (record.isPinned())
        command.setArgument(QStringLiteral("pin"), true);
    if (record.hasPinnedAddress()) {
        command.setArgument(QStringLiteral("pin address"), record.pinAddress());
        command.setArgument(QStringLiteral("pin type"), record.pinType());
    } else {
        // A watchpoint keeps its watched expression as its condition.
        command.setArgument(QStringLiteral("condition"), record.condition());
    }
    return command;
}
