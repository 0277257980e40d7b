#include "portal/repeatcommandimpl.h"

#include <QTextCodec>

namespace {

RepeatCommandImpl::Schedule s_schedule;

} // namespace

void RepeatCommandImpl::setSchedule(const Schedule &schedule)
{
    s_schedule = schedule;
}

RepeatCommandImpl::Schedule RepeatCommandImpl::schedule()
{
    return s_schedule;
}

RepeatCommandImpl::RepeatCommandImpl() : ObjectLooker(nullptr), m_timer(new QTimer(this)) {}

RepeatCommandImpl::~RepeatCommandImpl()
{
    if (m_process) {
        m_process->disconnect(this);
        if (m_process->state() != QProcess::NotRunning) {
            m_process->terminate();
            if (!m_process->waitForFinished(3000)) {
                m_process->kill();
                m_process->waitForFinished(3000);
            }
        }
        delete m_process;
    }
}

void RepeatCommandImpl::init(const QString &cmd, bool autoStart)
{
    // A second init replaces the command and restarts the schedule.
    this->cmd = cmd;
    this->autoStart = autoStart;
    m_clock.start();
    if (!m_process) {
        m_process = new QProcess;
        m_process->setProcessChannelMode(QProcess::MergedChannels);
        qRegisterMetaType<QProcess::ExitStatus>("QProcess::ExitStatus");
        connect(m_process, &QProcess::errorOccurred, this, &RepeatCommandImpl::processError);
        connect(m_process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
                &RepeatCommandImpl::transferOutput);
        connect(m_timer, &QTimer::timeout, this, &RepeatCommandImpl::timeout);
    }
    m_timer->start(m_schedule.first);
    timeout();
}

void RepeatCommandImpl::timeout()
{
    const Schedule &s = m_schedule;
    if (m_timer->interval() == s.first && m_clock.elapsed() >= s.firstFor) {
        m_clock.restart();
        m_timer->setInterval(s.second);
    } else if (m_timer->interval() == s.second && m_clock.elapsed() >= s.secondFor) {
        m_timer->setInterval(s.third);
    }
    if (autoStart)
        startProcess();
    else
        emit requestProcessStart();
}

void RepeatCommandImpl::startProcess()
{
    // Nothing to run before init; runs never overlap.
    if (!m_process || m_process->state() != QProcess::NotRunning)
        return;
    QStringList words = QProcess::splitCommand(cmd);
    if (words.isEmpty()) {
        // No program to start counts as a start failure.
        processError(QProcess::FailedToStart);
        return;
    }
    const QString program = words.takeFirst();
    m_process->start(program, words, QIODevice::ReadWrite);
}

void RepeatCommandImpl::transferOutput()
{
    emit output(QTextCodec::codecForLocale()->toUnicode(m_process->readAll()));
}

void RepeatCommandImpl::processError(QProcess::ProcessError error)
{
    if (error != QProcess::FailedToStart)
        return;
    m_timer->stop();
    emit output(QStringLiteral("error: could not execute \"") + cmd + QStringLiteral("\"."));
    emit failedToStart();
}

#include "moc_repeatcommandimpl.cpp"
