#include "portal/buildcommandimpl.h"

#include <QRegularExpression>
#include <QTextCodec>

#include "common/productpaths.h"
#include "platform/processinfo.h"
#include "protocol/stream/processend.h"

#include <csignal>

BuildCommandImpl::BuildCommandImpl() : ObjectLooker(nullptr), m_process(new QProcessGroupProcess(this))
{
    m_process->setProcessGroup(0);
    qRegisterMetaType<QProcess::ExitStatus>("QProcess::ExitStatus");
    qRegisterMetaType<QProcess::ProcessState>("QProcess::ProcessState");
    connect(m_process, &QProcess::stateChanged, this, &BuildCommandImpl::changedProcessState);
    connect(m_process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            &BuildCommandImpl::finishedCommand);
    connect(m_process, &QProcess::readyReadStandardOutput, this, &BuildCommandImpl::onReadyReadStandardOutput);
    connect(m_process, &QProcess::readyReadStandardError, this, &BuildCommandImpl::onReadyReadStandardError);
    m_process->setProcessEnvironment(
        buildEnvironment(QProcessEnvironment::systemEnvironment(), ProductPaths::instance()->dataDirectory()));
}

BuildCommandImpl::~BuildCommandImpl()
{
    m_process->disconnect(this);
    killBuildGroup();
}

QProcessEnvironment BuildCommandImpl::buildEnvironment(const QProcessEnvironment &system, const QString &dataDirectory)
{
    QProcessEnvironment environment = system;
    const QString name = QStringLiteral("LD_LIBRARY_PATH");
    QString value = environment.value(name);
    // The directory is literal text in the pattern; without one there is
    // nothing of the suite's to take out.
    if (!dataDirectory.isEmpty()) {
        const QRegularExpression suitePaths(QRegularExpression::escape(dataDirectory)
                                            + QStringLiteral("[\\w/]*:?"));
        const bool endedInColon = value.endsWith(QLatin1Char(':'));
        value.remove(suitePaths);
        // Taking out the last entry leaves its separator behind; an empty
        // last entry would make the loader search the current directory.
        if (!endedInColon && value.endsWith(QLatin1Char(':')))
            value.chop(1);
    }
    environment.insert(name, value);
    return environment;
}

void BuildCommandImpl::executeBuild(const QString &workingDir, const QString &shellCommand)
{
    m_process->setWorkingDirectory(workingDir);
    // Running the user's own command line through the shell is the feature.
    m_process->start(QStringLiteral("sh"), QStringList{QStringLiteral("-c"), shellCommand}, QIODevice::ReadWrite);
    if (!m_process->waitForStarted(3000))
        emit failed(QStringLiteral("Start failed: %1").arg(m_process->errorString()));
}

void BuildCommandImpl::abortBuild()
{
    killBuildGroup();
    closeProcessPromptly(m_process);
    emit aborted();
}

void BuildCommandImpl::killBuildGroup()
{
    // A running shell has made its group (before it ran the command line),
    // and the group keeps the shell's id while the shell lives.
    if (m_process->state() == QProcess::Running)
        PlatformProcess::signalGroup(int(m_process->processId()), SIGKILL);
}

void BuildCommandImpl::finishedCommand(int exitCode, QProcess::ExitStatus)
{
    // Whatever the build wrote is delivered before its end is reported.
    onReadyReadStandardOutput();
    onReadyReadStandardError();
    if (exitCode == 0)
        emit finished();
    else
        emit failed(QStringLiteral("Build failed with exit code: %1").arg(exitCode));
}

void BuildCommandImpl::onReadyReadStandardOutput()
{
    const QByteArray bytes = m_process->readAllStandardOutput();
    if (!bytes.isEmpty())
        emit buildStdout(QTextCodec::codecForLocale()->toUnicode(bytes));
}

void BuildCommandImpl::onReadyReadStandardError()
{
    const QByteArray bytes = m_process->readAllStandardError();
    if (!bytes.isEmpty())
        emit buildStderr(QTextCodec::codecForLocale()->toUnicode(bytes));
}

void BuildCommandImpl::changedProcessState(QProcess::ProcessState newstate)
{
    if (newstate == QProcess::Running)
        emit started();
}

#include "moc_buildcommandimpl.cpp"
