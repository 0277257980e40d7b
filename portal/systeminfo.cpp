#include "portal/systeminfo.h"

#include "common/hostnames.h"
#include "common/productversion.h"
#include "common/wirestream.h"
#include "portal/streamcodes.h"

#include <QScopedPointer>

#include <csignal>

namespace {

struct SignalName {
    int number;
    const char *name;
    const char *description;
    bool ignoredByDefault; // the system's default action is to ignore it
};

// The host's own signal numbers, with what each signal means in the words
// the C library describes it with (its texts in the plain "C" locale, so
// that the table reads the same in every locale). Where two names share a
// number the first listed is the one used.
const SignalName hostSignals[] = {
    { SIGHUP, "SIGHUP", "Hangup", false },
    { SIGINT, "SIGINT", "Interrupt", false },
    { SIGQUIT, "SIGQUIT", "Quit", false },
    { SIGILL, "SIGILL", "Illegal instruction", false },
    { SIGTRAP, "SIGTRAP", "Trace/breakpoint trap", false },
    { SIGABRT, "SIGABRT", "Aborted", false },
    { SIGBUS, "SIGBUS", "Bus error", false },
    { SIGFPE, "SIGFPE", "Floating point exception", false },
    { SIGKILL, "SIGKILL", "Killed", false },
    { SIGUSR1, "SIGUSR1", "User defined signal 1", false },
    { SIGSEGV, "SIGSEGV", "Segmentation fault", false },
    { SIGUSR2, "SIGUSR2", "User defined signal 2", false },
    { SIGPIPE, "SIGPIPE", "Broken pipe", false },
    { SIGALRM, "SIGALRM", "Alarm clock", false },
    { SIGTERM, "SIGTERM", "Terminated", false },
#ifdef SIGSTKFLT
    { SIGSTKFLT, "SIGSTKFLT", "Stack fault", false },
#endif
    { SIGCHLD, "SIGCHLD", "Child exited", true },
    { SIGCONT, "SIGCONT", "Continued", false },
    { SIGSTOP, "SIGSTOP", "Stopped (signal)", false },
    { SIGTSTP, "SIGTSTP", "Stopped", false },
    { SIGTTIN, "SIGTTIN", "Stopped (tty input)", false },
    { SIGTTOU, "SIGTTOU", "Stopped (tty output)", false },
    { SIGURG, "SIGURG", "Urgent I/O condition", true },
    { SIGXCPU, "SIGXCPU", "CPU time limit exceeded", false },
    { SIGXFSZ, "SIGXFSZ", "File size limit exceeded", false },
    { SIGVTALRM, "SIGVTALRM", "Virtual timer expired", false },
    { SIGPROF, "SIGPROF", "Profiling timer expired", false },
#ifdef SIGWINCH
    { SIGWINCH, "SIGWINCH", "Window changed", true },
#endif
#ifdef SIGIO
    { SIGIO, "SIGIO", "I/O possible", false },
#endif
#ifdef SIGPWR
    { SIGPWR, "SIGPWR", "Power failure", false },
#endif
    { SIGSYS, "SIGSYS", "Bad system call", false },
};

const SignalName *hostSignal(int number)
{
    for (const SignalName &entry : hostSignals) {
        if (entry.number == number)
            return &entry;
    }
    return nullptr;
}

QScopedPointer<SystemInfo> localInfo;

} // namespace

SystemInfo::~SystemInfo() = default;

SystemInfo *SystemInfo::local()
{
    if (!localInfo) {
        auto *info = new SystemInfo;
        info->initLocal();
        localInfo.reset(info);
    }
    return localInfo.data();
}

const SystemInfo &SystemInfo::fallback()
{
    static const SystemInfo defaults;
    return defaults;
}

void SystemInfo::initLocal()
{
    m_isLocal = true;
    // A Linux host: the debugger and the profiler both run here.
    m_hideAttachApplication = false;
    m_isMacHost = false;
    m_isWindowsHost = false;
    m_supportsProfiling = true;
    // The launch code replaces the placeholder with the installation
    // directory when it uses these paths.
    m_librarySearchPaths.append(QStringLiteral("$MORVANE_CORVETH_PATH/lib/64"));
    m_librarySearchPaths.append(QStringLiteral("$MORVANE_CORVETH_PATH/orq/metrics"));
    m_isCray = isCrayNode();
    m_relaxedTargetChecks = false;
    m_targetArchitecture = architectureForName(systemArchitectureName());
    m_processorType = localProcessorType();
    initSignals();
    m_defaultDebugger = QStringLiteral("gdb");
    m_hostName = localHostName();
}

QList<Signal> SystemInfo::localSignals()
{
    QList<Signal> list;
    list.reserve(31);
    for (int number = 1; number <= 31; ++number) {
        const SignalName *entry = hostSignal(number);
        Signal signal;
        if (entry) {
            signal.shortName = QString::fromLatin1(entry->name);
            signal.description = QString::fromLatin1(entry->description);
        } else {
            signal.shortName = QStringLiteral("SIG%1").arg(number);
            signal.description = QString(QLatin1String(""));
        }
        signal.defaultDisposition = entry && entry->ignoredByDefault ? QStringLiteral("ignore") : QStringLiteral("stop");
        list.append(signal);
    }
    return list;
}

void SystemInfo::initSignals()
{
    m_signalList.append(localSignals());
}

QString SystemInfo::architectureName(int architecture)
{
    switch (architecture) {
    case X86: return QStringLiteral("x86");
    case X86_64: return QStringLiteral("x86_64");
    case Ppc: return QStringLiteral("ppc");
    case Ppc64: return QStringLiteral("ppc64");
    case S64fx: return QStringLiteral("s64fx");
    case IA64: return QStringLiteral("IA64");
    case Tavik64: return QStringLiteral("tavik64");
    default: return QStringLiteral("unknown");
    }
}

SystemInfo::TargetArchitecture SystemInfo::architectureForName(const QString &machine)
{
    if (machine == QLatin1String("x86"))
        return X86;
    if (machine == QLatin1String("x86_64"))
        return X86_64;
    if (machine == QLatin1String("ppc"))
        return Ppc;
    if (machine.startsWith(QLatin1String("ppc64")))
        return Ppc64;
    if (machine.compare(QLatin1String("ia64"), Qt::CaseInsensitive) == 0)
        return IA64;
    return NoArchitecture;
}

QString SystemInfo::sharedLibraryName(const QString &base)
{
    if (base.isEmpty())
        return QString();
    return QLatin1String("lib") + base + QLatin1String(".so");
}

QString SystemInfo::joinWithColons(const QStringList &list)
{
    return list.join(QLatin1Char(':'));
}

bool SystemInfo::operator==(const SystemInfo &other) const
{
    return m_isLocal == other.m_isLocal && m_librarySearchPaths == other.m_librarySearchPaths
        && m_hideAttachApplication == other.m_hideAttachApplication && m_isMacHost == other.m_isMacHost
        && m_isWindowsHost == other.m_isWindowsHost && m_supportsProfiling == other.m_supportsProfiling
        && m_isCray == other.m_isCray && m_relaxedTargetChecks == other.m_relaxedTargetChecks
        && m_targetArchitecture == other.m_targetArchitecture && m_processorType == other.m_processorType
        && m_signalList == other.m_signalList && m_defaultDebugger == other.m_defaultDebugger
        && m_hostName == other.m_hostName;
}

QDataStream &operator<<(QDataStream &stream, const SystemInfo &info)
{
    stream << info.m_librarySearchPaths;
    stream << info.m_hideAttachApplication << info.m_isMacHost << info.m_isWindowsHost << info.m_supportsProfiling
           << info.m_isCray << info.m_relaxedTargetChecks;
    writeCode(stream, info.m_targetArchitecture);
    writeCode(stream, info.m_processorType);
    stream << info.m_signalList;
    stream << info.m_defaultDebugger << info.m_hostName;
    return stream;
}

QDataStream &operator>>(QDataStream &stream, SystemInfo &info)
{
    // Filled field by field into a copy, taken only when all of it was read.
    SystemInfo read(info);
    Wire::read(stream, read.m_librarySearchPaths);
    stream >> read.m_hideAttachApplication >> read.m_isMacHost >> read.m_isWindowsHost >> read.m_supportsProfiling
        >> read.m_isCray >> read.m_relaxedTargetChecks;
    read.m_targetArchitecture = SystemInfo::TargetArchitecture(readCode(stream));
    read.m_processorType = readCode(stream);
    // A signal is three texts.
    Wire::readList(stream, read.m_signalList, 3 * Wire::minBytes<QString>());
    stream >> read.m_defaultDebugger >> read.m_hostName;
    if (stream.status() == QDataStream::Ok) {
        read.m_isLocal = false;
        info = read;
    }
    return stream;
}

QDataStream &operator<<(QDataStream &stream, SystemInfo::TargetArchitecture architecture)
{
    writeCode(stream, architecture);
    return stream;
}

QDataStream &operator>>(QDataStream &stream, SystemInfo::TargetArchitecture &architecture)
{
    const int code = readCode(stream);
    if (stream.status() == QDataStream::Ok)
        architecture = SystemInfo::TargetArchitecture(code);
    return stream;
}
