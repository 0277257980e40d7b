#include "launch/remotedebuggerprocess.h"

#include "common/envswitches.h"
#include "common/productpaths.h"
#include "launch/launchcontextimpl.h"
#include "launch/remoteprocesslistimpl.h"
#include "launch/values/launchconfig.h"

#include <QDir>
#include <QFile>
#include <QTextCodec>
#include <QTextDecoder>

namespace launch {
namespace internal {

RemoteDebuggerProcess::RemoteDebuggerProcess(LaunchContextImpl *context, const QString &host,
                                             const QStringList &backendArguments)
    : SshProcess(host, "RemoteDebuggerProcess"), LaunchPart(context),
      m_backendArguments(backendArguments + QStringList({ QStringLiteral("--kyryourname"), host })),
      m_outputDecoder(QTextCodec::codecForLocale()->makeDecoder()),
      m_errorDecoder(QTextCodec::codecForLocale()->makeDecoder())
{
    connect(this, &QProcess::readyReadStandardOutput, this, &RemoteDebuggerProcess::forwardOutput);
    connect(this, &QProcess::readyReadStandardError, this, &RemoteDebuggerProcess::forwardError);
}

// The SSH process's destructor waits for a running process, which can still
// deliver output: it must not reach this object's decoders once they are
// gone.
RemoteDebuggerProcess::~RemoteDebuggerProcess()
{
    disconnect(this, nullptr, this, nullptr);
}

void RemoteDebuggerProcess::start()
{
    QString program = LaunchContextImpl::programPath(QString(), true);
    QStringList arguments = m_backendArguments;
    if (config() && config()->useFindArch()) {
        program = LaunchContextImpl::programPath(QStringLiteral("findarch"), true);
        arguments.prepend(QStringLiteral("libexec/corveth-backend"));
    }
    wrapInTools(program, arguments);
    SshProcess::start(program, arguments, QIODevice::ReadWrite);
}

// The debug wrappers, innermost first: strace inside callgrind inside
// memcheck when all are on.
void RemoteDebuggerProcess::wrapInTools(QString &program, QStringList &arguments) const
{
    static int straceCounter = 0;
    const QString host = hostName();
    const bool children = envSwitchEnabled("DEBUGGER_TRACE_CHILDREN");
    const QStringList childWords = children
        ? QStringList({ QStringLiteral("--trace-children-skip=*gdb*"), QStringLiteral("--trace-children=yes") })
        : QStringList();
    if (envSwitchEnabled("DEBUGGER_STRACE")) {
        QStringList options(QStringLiteral("-T"));
        if (children)
            options << QStringLiteral("-f");
        options << QStringLiteral("-o")
                << QStringLiteral("corveth-backend.strace-%1-%2").arg(straceCounter).arg(host);
        ++straceCounter;
        arguments = options + QStringList(program) + arguments;
        program = QStringLiteral("strace");
    }
    if (envSwitchEnabled("DEBUGGER_PROFILE")) {
        arguments = QStringList(QStringLiteral("--tool=callgrind")) + childWords
            + QStringList(QStringLiteral("--callgrind-out-file=corveth-backend.callgrind-%1-%p").arg(host))
            + QStringList(program) + arguments;
        program = QStringLiteral("valgrind");
    }
    if (envSwitchEnabled("DEBUGGER_MEMCHECK")) {
        arguments = QStringList(QStringLiteral("--tool=memcheck")) + childWords
            + QStringList(QStringLiteral("--log-file=corveth-backend.memcheck-%1-%p").arg(host))
            + QStringList(program) + arguments;
        program = QStringLiteral("valgrind");
    }
}

void RemoteDebuggerProcess::forwardOutput()
{
    const QByteArray data = readAllStandardOutput();
    if (!data.isEmpty() && context())
        context()->emitReceiveOutput(QStringLiteral("target"), QStringLiteral("output"), data,
                                     m_outputDecoder->toUnicode(data));
}

void RemoteDebuggerProcess::forwardError()
{
    const QByteArray data = readAllStandardError();
    if (data.isEmpty())
        return;
    const QString text = m_errorDecoder->toUnicode(data);
    m_gatheredStderr += text;
    if (context())
        context()->emitReceiveOutput(QStringLiteral("target"), QStringLiteral("error"), data, text);
}

RemoteExecTest::RemoteExecTest(LaunchContextImpl *context, const QString &host, bool checkSharedHome)
    : LaunchPart(context), m_host(host), m_checkSharedHome(checkSharedHome)
{
}

RemoteExecTest::~RemoteExecTest() = default;

void RemoteExecTest::start()
{
    if (m_checkSharedHome) {
        const QDir directory(ProductPaths::instance()->userConfigDirectory());
        directory.mkpath(QStringLiteral("session"));
        QFile marker(directory.filePath(QStringLiteral("session/test")));
        if (marker.open(QIODevice::WriteOnly))
            marker.close();
    }
    m_listing.reset(new RemoteProcessListImpl(config() ? *config() : LaunchConfig(), m_host, true));
    m_listing->setShortcutLocal(false);
    connect(m_listing.get(), &RemoteProcessListImpl::finishedStatus, this, &RemoteExecTest::listingFinished);
    connect(m_listing.get(), &RemoteProcessListImpl::timeout, this, &RemoteExecTest::listingTimedOut);
    if (context())
        connect(m_listing.get(), &RemoteProcessListImpl::nodeInfoAvailable, context(),
                &LaunchContextImpl::emitNodeInfoAvailable);
    if (!m_listing->start(30) && !m_done) {
        m_done = true;
        emit failure();
    }
}

void RemoteExecTest::listingFinished(bool cleanExit)
{
    if (m_done)
        return;
    m_done = true;
    if (!cleanExit)
        emit failure();
    else if (!m_expectedHost.isEmpty() && m_listing->getReportedHost() != m_expectedHost)
        emit wrongHostName();
    else
        emit success();
}

void RemoteExecTest::listingTimedOut()
{
    // A hello answer without a table ends with a list, not a time-out; this
    // is the time limit.
    if (m_done)
        return;
    m_done = true;
    emit failure();
}

} // namespace internal
} // namespace launch

#include "moc_remotedebuggerprocess.cpp"
