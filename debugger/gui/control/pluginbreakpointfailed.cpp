#include "debugger/gui/control/pluginbreakpointfailed.h"

#include "protocol/replies/exception.h"

PluginBreakpointFailed::PluginBreakpointFailed(QObject *parent, const QString &message)
    : QObject(parent), m_message(message)
{
}

PluginBreakpointFailed::~PluginBreakpointFailed() = default;

void PluginBreakpointFailed::breakpointFailed()
{
    // Kept, not deleted after the emission: a receiver may be queued.
    m_reported.push_back(std::make_unique<Exception>(ErrorCode, m_message));
    emit reportException(m_reported.back().get());
}
