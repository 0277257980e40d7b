#include "launch/remotedebuggerprocess.h"

#include "common/envswitches.h"
#include "common/hostnames.h"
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
    const QString host = localHostName();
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

RemoteExecTest::~RemoteExecTest()
{
    if (!m_testFilePath.isNull())
        QFile::remove(m_testFilePath);
    m_listing.reset();
}

// One zero byte in ~/.morvane/session/test; failures are left to the
// listing's verdict.
void RemoteExecTest::writeSharedHomeTestFile()
{
    QDir home = QDir::home();
    const QString configDirectory = QStringLiteral(".morvane");
    if (!home.exists(configDirectory))
        home.mkdir(configDirectory);
    if (home.cd(configDirectory) && !home.exists(QStringLiteral("session")))
        home.mkdir(QStringLiteral("session"));
    m_testFilePath = QDir::home().filePath(QStringLiteral(".morvane/session/test"));
    QFile file(m_testFilePath);
    if (file.open(QIODevice::WriteOnly)) {
        file.write("", 1);
        file.close();
    }
}

void RemoteExecTest::start()
{
    if (m_listing)
        return;
    m_listing.reset(new RemoteProcessListImpl(config() ? *config() : LaunchConfig(), m_host, true));
    connect(m_listing.get(), &RemoteProcessListImpl::nodeInfoAvailable, this, &RemoteExecTest::onNodeInfoAvailable);
    if (m_checkSharedHome)
        writeSharedHomeTestFile();
    m_listing->setShortcutLocal(false);
    if (!m_listing->start(30)) {
        QTimer::singleShot(0, this, [this] { finish(&RemoteExecTest::failure); });
        return;
    }
    if (m_checkSharedHome)
        m_expectedHost = m_host;
    connect(m_listing.get(), QOverload<bool>::of(&RemoteProcessListImpl::finished), this, &RemoteExecTest::checkResult);
    connect(m_listing.get(), &RemoteProcessListImpl::timeout, this, &RemoteExecTest::listingTimedOut);
}

bool RemoteExecTest::hasSharedHomeDirectory() const
{
    return m_listing && m_listing->hasSharedHomeDirectory();
}

void RemoteExecTest::onNodeInfoAvailable(QString os, QString dbgVer)
{
    if (context())
        context()->emitNodeInfoAvailable(os, dbgVer);
}

void RemoteExecTest::finish(void (RemoteExecTest::*result)())
{
    if (m_done)
        return;
    m_done = true;
    emit(this->*result)();
}

// A host that answers with no name, or under the name of another host,
// fails the test whatever the exit.
void RemoteExecTest::checkResult(bool successfulExit)
{
    if (m_done)
        return;
    if (!m_expectedHost.isEmpty()) {
        const QString reported = m_listing ? m_listing->getReportedHost().trimmed() : QString();
        if (reported.isEmpty()) {
            finish(&RemoteExecTest::failure);
            return;
        }
        if (!sameHost(reported, m_expectedHost)) {
            m_done = true;
            emit wrongHostName(reported);
            return;
        }
    }
    finish(successfulExit ? &RemoteExecTest::success : &RemoteExecTest::failure);
}

void RemoteExecTest::listingTimedOut()
{
    finish(&RemoteExecTest::failure);
}

} // namespace internal
} // namespace launch

#include "moc_remotedebuggerprocess.cpp"
