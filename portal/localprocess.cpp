#include "portal/localprocess.h"

#include "portal/hostprocess.h"
#include "protocol/stream/processend.h"

#include <QMetaType>

namespace {

// The outer device keeps no buffer of its own: reading, writing and
// positions all live in the inner process.
QIODevice::OpenMode outerMode(QIODevice::OpenMode mode)
{
    return mode | QIODevice::Unbuffered;
}

} // namespace

LocalProcess::LocalProcess(const QString &host, const char *name, bool compatible)
    : m_process(HostProcess::create(host, name))
{
    Q_UNUSED(compatible)
    connect(m_process, &QProcess::readyReadStandardError, this, &KyrProcess::readyReadStandardError);
    connect(m_process, &QProcess::readyReadStandardOutput, this, &KyrProcess::readyReadStandardOutput);
    connect(m_process, &QIODevice::readyRead, this, &QIODevice::readyRead);
    connect(m_process, &QIODevice::bytesWritten, this, &QIODevice::bytesWritten);
    connect(m_process, &QProcess::started, this, &KyrProcess::started);
    qRegisterMetaType<QProcess::ExitStatus>("QProcess::ExitStatus");
    qRegisterMetaType<QProcess::ProcessError>("QProcess::ProcessError");
    connect(m_process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this, &KyrProcess::finished);
    connect(m_process, &QProcess::errorOccurred, this, &KyrProcess::error);
}

LocalProcess::~LocalProcess()
{
    delete m_process;
}

bool LocalProcess::isSequential() const { return m_process->isSequential(); }

bool LocalProcess::open(OpenMode mode)
{
    if (!QIODevice::open(outerMode(mode)))
        return false;
    if (m_process->open(mode))
        return true;
    // Not left half open when the inner process refuses.
    QIODevice::close();
    return false;
}

void LocalProcess::close()
{
    QIODevice::close();
    closeProcessPromptly(m_process);
}

qint64 LocalProcess::pos() const { return m_process->pos(); }
qint64 LocalProcess::size() const { return m_process->size(); }
bool LocalProcess::seek(qint64 pos) { return m_process->seek(pos); }
bool LocalProcess::atEnd() const { return m_process->atEnd(); }
bool LocalProcess::reset() { return m_process->reset(); }
qint64 LocalProcess::bytesAvailable() const { return m_process->bytesAvailable(); }
qint64 LocalProcess::bytesToWrite() const { return m_process->bytesToWrite(); }
bool LocalProcess::canReadLine() const { return m_process->canReadLine(); }
bool LocalProcess::waitForReadyRead(int msecs) { return m_process->waitForReadyRead(msecs); }
bool LocalProcess::waitForBytesWritten(int msecs) { return m_process->waitForBytesWritten(msecs); }

qint64 LocalProcess::readData(char *data, qint64 maxlen)
{
    if (!m_process->isOpen())
        return -1;
    return m_process->read(data, maxlen);
}

qint64 LocalProcess::readLineData(char *data, qint64 maxlen)
{
    if (!m_process->isOpen())
        return -1;
    return m_process->readLine(data, maxlen);
}

qint64 LocalProcess::writeData(const char *data, qint64 len)
{
    if (!m_process->isOpen())
        return -1;
    return m_process->write(data, len);
}

void LocalProcess::start(const QString &program, OpenMode mode)
{
    if (isOpen())
        setOpenMode(outerMode(mode));
    else
        QIODevice::open(outerMode(mode));
    m_process->startCommandOnHost(program, mode);
}

void LocalProcess::start(const QString &program, const QStringList &arguments, OpenMode mode)
{
    if (isOpen())
        setOpenMode(outerMode(mode));
    else
        QIODevice::open(outerMode(mode));
    m_process->startOnHost(program, arguments, mode);
}

QStringList LocalProcess::arguments() const { return m_process->commandLine(); }
QString LocalProcess::hostName() const { return m_process->hostName(); }
void LocalProcess::setShortcutLocal(bool shortcutLocal) { m_process->setShortcutLocal(shortcutLocal); }
void LocalProcess::setProcessGroup(int pgid) { m_process->setProcessGroup(pgid); }
void LocalProcess::setWorkingDirectory(const QString &directory) { m_process->setWorkingDirectory(directory); }
QString LocalProcess::workingDirectory() const { return m_process->workingDirectory(); }
void LocalProcess::setReadChannel(QProcess::ProcessChannel channel) { m_process->setReadChannel(channel); }
QProcess::ProcessChannel LocalProcess::readChannel() const { return m_process->readChannel(); }
qint64 LocalProcess::pid() const { return m_process->processId(); }
QByteArray LocalProcess::readAllStandardOutput() { return m_process->readAllStandardOutput(); }
QByteArray LocalProcess::readAllStandardError() { return m_process->readAllStandardError(); }
QProcess::ProcessState LocalProcess::state() const { return m_process->state(); }
void LocalProcess::setEnvironment(const QStringList &environment) { m_process->setEnvironment(environment); }
QStringList LocalProcess::environment() const { return m_process->environment(); }
void LocalProcess::setProcessChannelMode(QProcess::ProcessChannelMode mode) { m_process->setProcessChannelMode(mode); }
QProcess::ProcessChannelMode LocalProcess::processChannelMode() const { return m_process->processChannelMode(); }
void LocalProcess::closeWriteChannel() { m_process->closeWriteChannel(); }
QProcess::ExitStatus LocalProcess::exitStatus() const { return m_process->exitStatus(); }
int LocalProcess::exitCode() const { return m_process->exitCode(); }

void LocalProcess::stop() { m_process->stop(); }
void LocalProcess::kill() { m_process->kill(); }
void LocalProcess::terminate() { m_process->terminate(); }

#include "moc_localprocess.cpp"
