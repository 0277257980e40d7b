#include "launch/launchpart.h"

#include "common/envswitches.h"
#include "launch/launchcontextimpl.h"
#include "protocol/exceptionbase.h"

#include <QtDebug>

#include <cstdarg>

namespace launch {
namespace internal {

LaunchPart::~LaunchPart()
{
    if (m_ownsContext)
        delete m_context;
}

LaunchConfig *LaunchPart::config() const
{
    return m_context ? m_context->config() : nullptr;
}

LaunchConfig *LaunchPart::pureConfig() const
{
    return m_context ? m_context->pureConfig() : nullptr;
}

LaunchHandler *LaunchPart::launchHandler() const
{
    return m_context ? m_context->launchHandler() : nullptr;
}

MPIVersion *LaunchPart::mpiVersion() const
{
    return m_context ? m_context->mpiVersion() : nullptr;
}

SystemInfo LaunchPart::systemInfo() const
{
    return m_context ? m_context->systemInfo() : SystemInfo();
}

SessionDetails *LaunchPart::sessionDirectories() const
{
    return m_context ? m_context->sessionDirectories() : nullptr;
}

void LaunchPart::reportException(ExceptionBase *exception, int trace) const
{
    if (!exception)
        return;
    if (m_context)
        m_context->internalException(*exception, trace == 0 ? 5801 : trace);
    else
        qWarning("Launch error without a launch context: %s: %s", qPrintable(exception->codePath()),
                 qPrintable(exception->messages().join(QStringLiteral("; "))));
    delete exception;
}

bool LaunchPart::launchDebugEnabled()
{
    return debugEnabled(envSwitchName("DEBUG_LAUNCH"));
}

void LaunchPart::launchDebug(const char *format, ...)
{
    if (!launchDebugEnabled())
        return;
    va_list arguments;
    va_start(arguments, format);
    const QString text = QString::vasprintf(format, arguments);
    va_end(arguments);
    qDebug() << text;
}

} // namespace internal
} // namespace launch
