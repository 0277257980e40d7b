#include "portal/debuggersimpl.h"

#include "common/environmentlist.h"
#include "protocol/replies/defaultdebugger.h"

namespace portal {
namespace internal {

namespace {

bool isHidden(const QString &debuggerName)
{
    return debuggerName == QLatin1String("gdb-762") || debuggerName == QLatin1String("rocm-gdb")
           || debuggerName == QLatin1String("cuda-gdb");
}

} // namespace

DebuggersImpl::DebuggersImpl() : ObjectLooker(nullptr)
{
    m_debuggers.insert(QStringLiteral("Automatic (recommended)"), QStringLiteral("default"));
    m_debuggers.insert(QStringLiteral("GNU 10.0 (gdb-100)"), QStringLiteral("gdb-100"));
    m_debuggers.insert(QStringLiteral("GNU 11.1 (gdb-111)"), QStringLiteral("gdb-111"));
    m_debuggers.insert(QStringLiteral("GNU 12.1 (gdb-121)"), QStringLiteral("gdb-121"));
    m_debuggers.insert(QStringLiteral("GNU 7.6.2 (gdb-762)"), QStringLiteral("gdb-762"));
    m_debuggers.insert(QStringLiteral("GNU 8.2 (gdb-82)"), QStringLiteral("gdb-82"));
    m_debuggers.insert(QStringLiteral("GNU default (gdb)"), QStringLiteral("gdb"));
    m_debuggers.insert(QStringLiteral("GNU/AMD GDB for HIP (rocm-gdb)"), QStringLiteral("rocm-gdb"));
    m_debuggers.insert(QStringLiteral("GNU/NVIDIA GDB for CUDA (cuda-gdb)"), QStringLiteral("cuda-gdb"));
}

DebuggersImpl::~DebuggersImpl() = default;

QStringList DebuggersImpl::getFriendlyNames()
{
    return m_debuggers.keys();
}

QStringList DebuggersImpl::getDebuggerNames()
{
    return m_debuggers.values();
}

QString DebuggersImpl::getDebuggerName(const QString &friendly)
{
    // A name outside the table gives an empty name and leaves the table alone.
    return m_debuggers.value(friendly);
}

QString DebuggersImpl::getFirstRealName()
{
    return m_debuggers.isEmpty() ? QString() : m_debuggers.first();
}

bool DebuggersImpl::isUserVisible(const QString &friendlyName)
{
    return !isHidden(m_debuggers.value(friendlyName));
}

bool DebuggersImpl::isDebuggerAvailable(const QString &debuggerName)
{
    const QString program = debuggerName == QLatin1String("default") ? defaultDebuggerName() : debuggerName;
    return PathChecker(program).found();
}

QStringList DebuggersImpl::userDebuggerView()
{
    QStringList view;
    for (const QString &friendly : getFriendlyNames())
        if (isUserVisible(friendly))
            view << friendly;
    return view;
}

QList<bool> DebuggersImpl::userAvailabilityView()
{
    QList<bool> available;
    for (const QString &friendly : userDebuggerView())
        available << isDebuggerAvailable(m_debuggers.value(friendly));
    return available;
}

int DebuggersImpl::userDebuggerIndex(const QString &real)
{
    QStringList names;
    for (auto it = m_debuggers.constBegin(); it != m_debuggers.constEnd(); ++it)
        if (isUserVisible(it.key()))
            names << it.value();
    return names.indexOf(real);
}

} // namespace internal
} // namespace portal

#include "moc_debuggersimpl.cpp"
