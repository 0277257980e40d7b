/*
 * Maps channels to the logbook's names and back, so that a channel written by channelName() is
 * read by channelFromName() as the same one.
 */
#include "gui/channelnames.h"

#include "common/sessionnames.h"

QString channelName(OutputChannel channel)
{
    switch (channel) {
    case OutputChannel::Stdin:
        return LogbookNames::stdinChannel;
    case OutputChannel::Stdout:
        return LogbookNames::stdoutChannel;
    case OutputChannel::Stderr:
        return LogbookNames::stderrChannel;
    case OutputChannel::Tool:
        return LogbookNames::toolChannel;
    }
    // Reached only by a number cast to the enum that is none of its four values.
    return QString();
}

OutputChannel channelFromName(const QString &name)
{
    if (name == LogbookNames::stdinChannel)
        return OutputChannel::Stdin;
    if (name == LogbookNames::stderrChannel)
        return OutputChannel::Stderr;
    if (name == LogbookNames::toolChannel)
        return OutputChannel::Tool;
    return OutputChannel::Stdout;
}
