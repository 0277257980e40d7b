#include "launch/remoteprocesslistimpl.h"

#include "common/hostnames.h"
#include "common/productpaths.h"
#include "remote/sshprocess.h"

#include <QDir>
#include <QRegularExpression>
#include <QTextStream>

#include <limits>

namespace launch {
namespace internal {

namespace {

const int startWaitMs = 30000;
const char processTableMarker[] = "process finder:\n";

// The text between the first and the second "|" of a header line.
QString headerValue(const QString &line)
{
    return line.section(QLatin1Char('|'), 1, 1);
}

} // namespace

RemoteProcessListImpl::RemoteProcessListImpl(QObject *parent) : ObjectLooker(parent)
{
    m_timer.setSingleShot(true);
}

RemoteProcessListImpl::RemoteProcessListImpl(const LaunchConfig &config, const QString &host, bool dummy,
                                             QObject *parent)
    : RemoteProcessListImpl(parent)
{
    init(config, host, dummy);
}

RemoteProcessListImpl::~RemoteProcessListImpl()
{
    // A process still running is killed by its own destructor.
    delete m_process;
}

void RemoteProcessListImpl::init(const LaunchConfig &config, const QString &host, bool dummy)
{
    m_useFindarch = config.useFindArch();
    delete m_process;
    m_process = new SshProcess(host, "RemoteProcessList");
    m_originalHost = host;
    m_dummy = dummy;
    m_sharedHome = false;
}

void RemoteProcessListImpl::initLocal()
{
    m_useFindarch = false;
    delete m_process;
    const QString host = localHostAddress();
    m_process = new SshProcess(host, "RemoteProcessList");
    m_process->setShortcutLocal(true);
    m_originalHost = host;
    m_sharedHome = false;
    m_dummy = false;
}

void RemoteProcessListImpl::setShortcutLocal(bool shortcutLocal)
{
    if (m_process)
        m_process->setShortcutLocal(shortcutLocal);
}

bool RemoteProcessListImpl::start(int maxSeconds)
{
    if (!m_process)
        return false;
    qRegisterMetaType<QProcess::ExitStatus>("QProcess::ExitStatus");
    connect(&m_timer, &QTimer::timeout, this, &RemoteProcessListImpl::abandon, Qt::UniqueConnection);
    connect(m_process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            &RemoteProcessListImpl::finish, Qt::UniqueConnection);
    m_timer.setSingleShot(true);
    // A limit too long for the timer is cut to the longest it can count; a
    // negative one ends at once.
    m_timer.start(qBound(0, maxSeconds, std::numeric_limits<int>::max() / 1000) * 1000);

    QStringList arguments;
    if (m_dummy)
        arguments << QStringLiteral("--kyr-debugger-hello");
    else
        arguments << QStringLiteral("--kyr-debugger-show-processes") << QStringLiteral("--kyryourname")
                  << m_process->hostName();

    const QDir libexec(ProductPaths::instance()->libexecDirectory());
    QString program = libexec.filePath(QStringLiteral("corveth-backend"));
    if (m_useFindarch) {
        program = libexec.filePath(QStringLiteral("findarch"));
        arguments.prepend(QStringLiteral("libexec/corveth-backend"));
    }

    // The SSH process checks the host name, puts "--" before it and quotes
    // every word for the far shell.
    m_process->start(program, arguments, QIODevice::ReadWrite);
    return m_process->waitForStarted(startWaitMs);
}

bool RemoteProcessListImpl::isRunning() const
{
    return m_process && m_process->state() == QProcess::Running;
}

QStringList RemoteProcessListImpl::commandLine() const
{
    return m_process ? m_process->arguments() : QStringList();
}

QString RemoteProcessListImpl::startError() const
{
    return m_process ? m_process->errorString() : QString();
}

void RemoteProcessListImpl::abandon()
{
    // A busy thread (starting other listings, or a loaded machine) may get to
    // the time-out before it has looked at a process that ended in time. One
    // last look without waiting: a process that has ended is read as usual
    // (finish() runs from within the look) instead of being dropped.
    if (m_process && m_process->state() == QProcess::Running && m_process->waitForFinished(0))
        return;
    if (m_process) {
        disconnect(m_process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
                   &RemoteProcessListImpl::finish);
        m_process->stop();
    }
    emit timeout();
}

void RemoteProcessListImpl::finish(int exitCode, QProcess::ExitStatus exitStatus)
{
    m_timer.stop();
    const QByteArray output = m_process->readAllStandardOutput();
    m_errorOutput = QString::fromLocal8Bit(m_process->readAllStandardError()).trimmed();
    if (readOutput(output)) {
        emit finished(m_result);
    } else if (m_dummy) {
        m_result.clear();
        emit finished(m_result);
    } else {
        // A listing that printed no table counts as failed.
        emit timeout();
    }
    emit finished(exitCode == 0 && exitStatus == QProcess::NormalExit);
}

bool RemoteProcessListImpl::readOutput(const QByteArray &output)
{
    const QString text = QString::fromLocal8Bit(output);

    if (text.contains(QLatin1String("hostname:"))) {
        const QStringList lines = text.split(QRegularExpression(QStringLiteral("[\r\n]")), Qt::SkipEmptyParts);
        if (!lines.isEmpty())
            m_reportedHost = headerValue(lines.first());
        QString os;
        QString version;
        if (lines.size() > 1 && lines.at(1).startsWith(QLatin1String("os:")))
            os = headerValue(lines.at(1));
        if (lines.size() > 2 && lines.at(2).startsWith(QLatin1String("version:")))
            version = headerValue(lines.at(2));
        if (lines.size() > 3 && lines.at(3).startsWith(QLatin1String("shared:")))
            m_sharedHome = headerValue(lines.at(3)) == QLatin1String("true");
        emit nodeInfoAvailable(os, version);
    }

    const int marker = text.indexOf(QLatin1String(processTableMarker));
    if (marker < 0)
        return false;

    QByteArray table = text.mid(marker + int(qstrlen(processTableMarker))).toLocal8Bit();
    QTextStream stream(&table, QIODevice::ReadOnly);
    AttachList entries;
    while (!stream.atEnd()) {
        ProcTableEntry entry;
        stream >> entry;
        if (entry.pid() >= 0 || !entry.address().isEmpty())
            entries.append(entry);
    }
    m_result = entries;
    return true;
}

} // namespace internal
} // namespace launch

#include "moc_remoteprocesslistimpl.cpp"
