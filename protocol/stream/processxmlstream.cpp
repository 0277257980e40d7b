#include "protocol/stream/processxmlstream.h"

#include "common/replyvocabulary.h"
#include "libs/util/qpipe.h"

#include <unistd.h>

// ------------------------------------------------------- QProcessXmlStream

QProcessXmlStream::QProcessXmlStream(const QString &name, QObject *parent)
    : QIODeviceXmlStream(name, parent)
{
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
    m_pipeClosed = false;
    if (process->state() == QProcess::Running)
        streamConnected();
    return true;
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
        m_process->close();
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
