#include "protocol/stream/processxmlstream.h"

#include "common/replyvocabulary.h"
#include "protocol/stream/processend.h"
#include "libs/util/privateclassaccess.h"
#include "libs/util/qpipe.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QSocketNotifier>

// QProcess says nothing when the standard output of a running process ends:
// it only closes its end of the pipe. Its private side is the only place
// that shows it.
#include <private/qprocess_p.h>

#include <unistd.h>

namespace {

// The two readings of the private side below are left out of the checked
// build's dynamic-type check (libs/util/privateclassaccess.h).

// The notifier that watches the process's standard output, or none when
// the output is not a pipe of QProcess's own.
CORVETH_NO_VPTR_CHECK QSocketNotifier *outputNotifier(QProcess *process)
{
    auto *d = reinterpret_cast<QProcessPrivate *>(QObjectPrivate::get(process));
    if (d->stdoutChannel.type != QProcessPrivate::Channel::Normal)
        return nullptr;
    return d->stdoutChannel.notifier;
}

// Whether QProcess has closed its end of the output pipe of a process that
// is not being torn down: the sign that the output reached its end.
CORVETH_NO_VPTR_CHECK bool outputPipeClosed(QProcess *process)
{
    auto *d = reinterpret_cast<QProcessPrivate *>(QObjectPrivate::get(process));
    return !d->dying && d->stdoutChannel.type == QProcessPrivate::Channel::Normal
        && d->stdoutChannel.pipe[0] == INVALID_Q_PIPE;
}

// How often a blocking wait looks whether the output has ended.
constexpr int outputCheckMs = 50;

} // namespace

// ------------------------------------------------------- QProcessXmlStream

QProcessXmlStream::QProcessXmlStream(const QString &name, QObject *parent)
    : QIODeviceXmlStream(name, parent)
{
    m_exitGrace.setSingleShot(true);
    m_exitGrace.setInterval(exitGraceMs);
    connect(&m_exitGrace, &QTimer::timeout, this, &QProcessXmlStream::endAfterOutputEnd);
}

QProcessXmlStream::~QProcessXmlStream()
{
    if (isOpen())
        close();
    else if (m_process)
        m_process->kill();
    setDevices(nullptr, nullptr);
}

bool QProcessXmlStream::setProcess(QProcess *process)
{
    if (!process)
        return false;
    if (m_process)
        disconnect(m_process, nullptr, this, nullptr);
    m_process = process;
    setDevices(process, process);
    connect(process, &QProcess::started, this, &QProcessXmlStream::streamConnected);
    connect(process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this,
            &QProcessXmlStream::processFinished);
    connect(process, &QProcess::errorOccurred, this, &QProcessXmlStream::error);
    connect(process, &QProcess::started, this, &QProcessXmlStream::watchOutput);
    m_pipeClosed = false;
    if (process->state() == QProcess::Running) {
        watchOutput();
        streamConnected();
    }
    return true;
}

// When the output's pipe reaches its end, QProcess reads nothing from it
// and closes its end of the pipe; the notifier's activation that found it
// is the only sign. The stream looks after QProcess's own slot has run.
void QProcessXmlStream::watchOutput()
{
    if (!m_process || m_process->state() != QProcess::Running)
        return;
    // A process started again is a new peer.
    m_disconnectReported = false;
    m_outputEnded = false;
    m_exitGrace.stop();
    if (QSocketNotifier *notifier = outputNotifier(m_process))
        connect(notifier, &QSocketNotifier::activated, this, &QProcessXmlStream::checkOutput, Qt::UniqueConnection);
    checkOutput();
}

// Notes the end of a running process's output and gives the process a
// moment to exit. A process that is exiting closes its output first.
void QProcessXmlStream::checkOutput()
{
    if (m_outputEnded || m_disconnectReported || !m_process || m_process->state() != QProcess::Running)
        return;
    if (!outputPipeClosed(m_process))
        return;
    m_outputEnded = true;
    m_exitGrace.start();
}

// The output ended and the process did not exit: it is hung, or went on
// without its side of the stream.
void QProcessXmlStream::endAfterOutputEnd()
{
    m_exitGrace.stop();
    if (m_disconnectReported || !m_process || m_process->state() == QProcess::NotRunning)
        return;
    if (closeReason().isNull())
        setCloseReason(CloseReasons::clientClosedReadPipe);
    m_pipeClosed = true;
    streamDisconnected();
}

// QProcess's own wait goes on when the output ends while the process runs,
// so the wait is cut into slices with a look at the output between them.
bool QProcessXmlStream::waitForReadDevice(int msecs)
{
    if (!m_process)
        return false;
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        if (m_outputEnded) {
            // A process that exits within the grace reports its own end.
            const int grace = m_exitGrace.isActive() ? m_exitGrace.remainingTime() : 0;
            if (grace > 0 && m_process->state() == QProcess::Running)
                m_process->waitForFinished(grace);
            endAfterOutputEnd();
            return false;
        }
        int slice = outputCheckMs;
        if (msecs >= 0) {
            const qint64 left = msecs - timer.elapsed();
            if (left <= 0)
                return false;
            slice = int(qMin<qint64>(left, outputCheckMs));
        }
        if (m_process->waitForReadyRead(slice))
            return true;
        if (!m_process || m_process->state() == QProcess::NotRunning)
            return false;
        checkOutput();
    }
}

QString QProcessXmlStream::peerDescription() const
{
    if (!m_process)
        return QIODeviceXmlStream::peerDescription();
    return QStringLiteral("%1 (process %2)")
        .arg(QFileInfo(m_process->program()).fileName())
        .arg(m_process->processId());
}

void QProcessXmlStream::streamDisconnected()
{
    if (m_disconnectReported)
        return;
    m_disconnectReported = true;
    m_exitGrace.stop();
    reportCutOffMessage();
    // A process that is still running is ended here, before anything
    // waits for it to read what is still queued for it.
    if (m_process && m_process->state() != QProcess::NotRunning)
        m_process->kill();
    QIODeviceXmlStream::streamDisconnected();
}

bool QProcessXmlStream::isOpen() const
{
    if (m_pipeClosed)
        return false;
    return m_process && m_process->state() == QProcess::Running && QIODeviceXmlStream::isOpen();
}

void QProcessXmlStream::close()
{
    if (m_process && m_process->state() != QProcess::NotRunning)
        closeProcessPromptly(m_process);
}

void QProcessXmlStream::processFinished(int exitCode, QProcess::ExitStatus exitStatus)
{
    if (closeReason().isNull()) {
        if (exitStatus == QProcess::CrashExit)
            setCloseReason(CloseReasons::clientProcessCrashed);
        else if (exitCode != 0)
            setCloseReason(CloseReasons::clientProcessExitedWithError);
        else
            setCloseReason(CloseReasons::clientProcessExited);
    }
    if (writeDevice())
        writeDevice()->close();
    streamDisconnected();
}

void QProcessXmlStream::error(QProcess::ProcessError error)
{
    QString text;
    if (error == QProcess::ReadError)
        text = CloseReasons::clientClosedReadPipe;
    else if (error == QProcess::WriteError)
        text = CloseReasons::clientClosedWritePipe;
    else
        return;
    if (closeReason().isNull())
        setCloseReason(text);
    m_pipeClosed = true;
}

// ---------------------------------------------------------- StdioXmlStream

StdioXmlStream::StdioXmlStream(const QString &name, QObject *parent)
    : QIODeviceXmlStream(name, parent)
{
}

StdioXmlStream::~StdioXmlStream() = default;

bool StdioXmlStream::open()
{
    auto *reader = new QPipeReader(this);
    connect(reader, &QPipeReader::eof, this, &StdioXmlStream::streamDisconnected);
    connect(reader, &QPipeReader::readError, this, &StdioXmlStream::streamReadError);
    if (!reader->open(STDIN_FILENO, QIODevice::ReadOnly)) {
        delete reader;
        return false;
    }
    auto *writer = new QPipeWriter(this);
    connect(writer, &QPipeWriter::eof, this, &StdioXmlStream::streamDisconnected);
    connect(writer, &QPipeWriter::writeError, this, &StdioXmlStream::streamWriteError);
    if (!writer->open(STDOUT_FILENO, QIODevice::WriteOnly)) {
        delete writer;
        delete reader;
        return false;
    }
    setDevices(reader, writer);
    streamConnected();
    return true;
}

void StdioXmlStream::flush()
{
    if (auto *writer = qobject_cast<QPipeWriter *>(writeDevice()))
        writer->flush();
}

void StdioXmlStream::streamReadError()
{
    if (closeReason().isNull() && readDevice())
        setCloseReason(readDevice()->errorString());
    streamDisconnected();
}

void StdioXmlStream::streamWriteError()
{
    if (closeReason().isNull() && writeDevice())
        setCloseReason(writeDevice()->errorString());
    streamDisconnected();
}

#include "moc_processxmlstream.cpp"
