#include "debugger/model/shutdownprogress.h"

#include "config/launchcontext.h"

ShutdownProgress::ShutdownProgress(LaunchContext *context, const QString &launcherName, QObject *parent)
    : QObject(parent), m_launchContext(context), m_launcherName(launcherName)
{
    setObjectName(QStringLiteral("ShutdownProgress"));
}

void ShutdownProgress::setStepsCompleted(int step)
{
    m_stepsCompleted = step;
    emit stepsCompleted(step);
}

void ShutdownProgress::emitDone()
{
    emit done();
}

void ShutdownProgress::forwardContextSignals()
{
    if (!m_launchContext)
        return;
    connect(m_launchContext.data(), &LaunchContext::shutdownDialogShow, this, &ShutdownProgress::shutdownDialogShow);
    connect(m_launchContext.data(), &LaunchContext::shutdownDialogEnableTerminate, this,
            &ShutdownProgress::shutdownDialogEnableTerminate);
}

#include "moc_shutdownprogress.cpp"
