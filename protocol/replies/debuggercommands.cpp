#include "protocol/replies/debuggercommands.h"

#include "common/sourcelanguage.h"

#include <QVariant>

namespace DebuggerCommands {

namespace {

Command debuggerCommand(const char *name, Action *owner, bool replyRequired)
{
    Command command(QString::fromLatin1(name), QStringLiteral("debugger"), owner);
    command.setResponseRequired(replyRequired);
    return command;
}

} // namespace

Command disassembleCommand(const QString &symbol, Action *owner)
{
    Command command = debuggerCommand("disassemble", owner, true);
    command.setArgument(QStringLiteral("symbol"), symbol.isNull() ? QString(QLatin1String("")) : symbol);
    return command;
}

Command interleavedDisassembleCommand(Action *owner)
{
    return debuggerCommand("disassemble /m", owner, true);
}

Command mainPositionCommand(Action *owner)
{
    return debuggerCommand("get main position", owner, true);
}

Command setLanguageCommand(int language)
{
    Command command = debuggerCommand("set language", nullptr, false);
    if (language != LanguageAuto)
        command.setArgument(QStringLiteral("language"), languageName(language));
    return command;
}

Command setThreadByStackCommand(const QList<Position> &stack)
{
    registerPositionMetaTypes();
    Command command = debuggerCommand("set thread by stack", nullptr, false);
    command.setArgument(QStringLiteral("stack"), QVariant::fromValue(stack));
    return command;
}

Command threadsHiddenCommand(int hidden)
{
    Command command = debuggerCommand("threads hidden", nullptr, false);
    command.setArgument(QStringLiteral("hidden"), hidden);
    return command;
}

Command threadModeCommand(int mode)
{
    Command command = debuggerCommand("thread mode", nullptr, false);
    command.setArgument(QStringLiteral("mode"), mode);
    return command;
}

} // namespace DebuggerCommands
