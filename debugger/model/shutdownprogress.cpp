#include "debugger/model/shutdownprogress.h"

#include "config/launchcontext.h"

ShutdownProgress::ShutdownProgress(LaunchContext *launchContext, const QString &commandName, QObject *parent)
    : QObject(parent), m_launchContext(launchContext), m_commandName(commandName)
{
    setObjectName(QStringLiteral("ShutdownProgress"));
}

void ShutdownProgress::setStepsCompleted(int step)
{
    m_stepsCompleted = step;
    emit stepsCompleted(step);
}

void ShutdownProgress::connectToLaunchContext()
{
    if (!m_launchContext)
        return;
    connect(m_launchContext.data(), &LaunchContext::shutdownDialogShow, this, &ShutdownProgress::shutdownDialogShow);
    connect(m_launchContext.data(), &LaunchContext::shutdownDialogEnableTerminate, this,
            &ShutdownProgress::shutdownDialogEnableTerminate);
}

#include "moc_shutdownprogress.cpp"
