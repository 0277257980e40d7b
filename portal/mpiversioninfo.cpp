#include "portal/mpiversioninfo.h"

#include "common/argumentsplit.h"
#include "common/envswitches.h"
#include "common/wirestream.h"
#include "portal/streamcodes.h"

MPIVersionInfo::MPIVersionInfo(const QString &name, const QString &family, const QString &displayName,
                               const QString &mpirunCommand, const QString &defaultLauncher,
                               const QStringList &messageQueueLibraries,
                               const QString &messageQueueLibraryDirectory, const QString &startupHandler,
                               const QStringList &numProcsArguments, const QStringList &mpmdSeparators,
                               int stdinMode, bool isMpi, bool isUpc, bool isCoArrayFortran,
                               bool noSlowStartupWarning, bool usesDirectLaunch, bool attachUsesStartupHandler,
                               bool skipsTargetInit, bool startupAttaches, bool needsSharedDirectory,
                               bool needsSystemLibs, bool allowsNumProcs, bool allowsNumNodes,
                               bool allowsProcsPerNode, bool requiresNumProcs, bool requiresNumNodes,
                               bool requiresProcsPerNode, bool supportsPreload, bool isMpcFramework,
                               bool usesMpcTasks, bool supportsExpressLaunch,
                               const QSet<int> &ignoredExceptionCodes, const QString &startupMessage)
    : m_name(name),
      m_family(family),
      m_displayName(displayName),
      m_mpirunCommand(mpirunCommand),
      m_defaultLauncher(defaultLauncher),
      m_messageQueueLibraries(messageQueueLibraries),
      m_messageQueueLibraryDirectory(messageQueueLibraryDirectory),
      m_startupHandler(startupHandler),
      m_numProcsArguments(numProcsArguments),
      m_mpmdSeparators(mpmdSeparators),
      m_stdinMode(stdinMode),
      m_isMpi(isMpi),
      m_isUpc(isUpc),
      m_isCoArrayFortran(isCoArrayFortran),
      m_noSlowStartupWarning(noSlowStartupWarning),
      m_usesDirectLaunch(usesDirectLaunch),
      m_attachUsesStartupHandler(attachUsesStartupHandler),
      m_skipsTargetInit(skipsTargetInit),
      m_startupAttaches(startupAttaches),
      m_needsSharedDirectory(needsSharedDirectory),
      m_needsSystemLibs(needsSystemLibs),
      m_allowsNumProcs(allowsNumProcs),
      m_allowsNumNodes(allowsNumNodes),
      m_allowsProcsPerNode(allowsProcsPerNode),
      m_requiresNumProcs(requiresNumProcs),
      m_requiresNumNodes(requiresNumNodes),
      m_requiresProcsPerNode(requiresProcsPerNode),
      m_supportsPreload(supportsPreload),
      m_isMpcFramework(isMpcFramework),
      m_usesMpcTasks(usesMpcTasks),
      m_valid(true),
      m_supportsExpressLaunch(supportsExpressLaunch),
      m_ignoredExceptionCodes(ignoredExceptionCodes),
      m_startupMessage(startupMessage)
{
}

static bool holdsAnyArgument(const QString &argumentText, const QStringList &wanted)
{
    if (wanted.isEmpty())
        return false;
    const QStringList arguments = splitArguments(argumentText);
    for (const QString &argument : wanted) {
        if (arguments.contains(argument, Qt::CaseSensitive))
            return true;
    }
    return false;
}

bool MPIVersionInfo::specifiesNumProcs(const QString &argumentText) const
{
    return holdsAnyArgument(argumentText, m_numProcsArguments);
}

bool MPIVersionInfo::specifiesMpmd(const QString &argumentText) const
{
    return holdsAnyArgument(argumentText, m_mpmdSeparators);
}

bool MPIVersionInfo::shouldPreloadLibraries(bool forProfiler) const
{
    if (envIsEnabled(envSwitchName("SKIP_PRELOADS")))
        return false;
    if (m_usesDirectLaunch && !m_supportsPreload)
        return false;
    if (forProfiler)
        return true;
    if (familyIs(QStringLiteral("craycnl")))
        return envIsEnabled(envSwitchName("ALLOW_CRAY_DMALLOC_PRELOAD"));
    return true;
}

bool MPIVersionInfo::operator==(const MPIVersionInfo &other) const
{
    return m_name == other.m_name && m_family == other.m_family && m_displayName == other.m_displayName
        && m_mpirunCommand == other.m_mpirunCommand && m_defaultLauncher == other.m_defaultLauncher
        && m_messageQueueLibraries == other.m_messageQueueLibraries
        && m_messageQueueLibraryDirectory == other.m_messageQueueLibraryDirectory
        && m_startupHandler == other.m_startupHandler && m_numProcsArguments == other.m_numProcsArguments
        && m_mpmdSeparators == other.m_mpmdSeparators && m_stdinMode == other.m_stdinMode
        && m_isMpi == other.m_isMpi && m_isUpc == other.m_isUpc && m_isCoArrayFortran == other.m_isCoArrayFortran
        && m_noSlowStartupWarning == other.m_noSlowStartupWarning && m_usesDirectLaunch == other.m_usesDirectLaunch
        && m_attachUsesStartupHandler == other.m_attachUsesStartupHandler
        && m_skipsTargetInit == other.m_skipsTargetInit && m_startupAttaches == other.m_startupAttaches
        && m_needsSharedDirectory == other.m_needsSharedDirectory && m_needsSystemLibs == other.m_needsSystemLibs
        && m_allowsNumProcs == other.m_allowsNumProcs && m_allowsNumNodes == other.m_allowsNumNodes
        && m_allowsProcsPerNode == other.m_allowsProcsPerNode && m_requiresNumProcs == other.m_requiresNumProcs
        && m_requiresNumNodes == other.m_requiresNumNodes && m_requiresProcsPerNode == other.m_requiresProcsPerNode
        && m_supportsPreload == other.m_supportsPreload && m_isMpcFramework == other.m_isMpcFramework
        && m_usesMpcTasks == other.m_usesMpcTasks && m_valid == other.m_valid
        && m_supportsExpressLaunch == other.m_supportsExpressLaunch
        && m_ignoredExceptionCodes == other.m_ignoredExceptionCodes && m_startupMessage == other.m_startupMessage;
}

QDataStream &operator<<(QDataStream &stream, const MPIVersionInfo &info)
{
    stream << info.m_valid;
    if (!info.m_valid)
        return stream;
    stream << info.m_name << info.m_family << info.m_displayName << info.m_mpirunCommand << info.m_defaultLauncher;
    stream << info.m_messageQueueLibraries;
    stream << info.m_messageQueueLibraryDirectory << info.m_startupHandler;
    stream << info.m_numProcsArguments << info.m_mpmdSeparators;
    writeCode(stream, info.m_stdinMode);
    stream << info.m_isMpi << info.m_isUpc << info.m_isCoArrayFortran << info.m_noSlowStartupWarning
           << info.m_usesDirectLaunch << info.m_attachUsesStartupHandler << info.m_skipsTargetInit
           << info.m_startupAttaches << info.m_needsSharedDirectory << info.m_needsSystemLibs
           << info.m_allowsNumProcs << info.m_allowsNumNodes << info.m_allowsProcsPerNode
           << info.m_requiresNumProcs << info.m_requiresNumNodes << info.m_requiresProcsPerNode
           << info.m_supportsPreload << info.m_isMpcFramework << info.m_usesMpcTasks;
    stream << info.m_supportsExpressLaunch;
    stream << qint32(info.m_ignoredExceptionCodes.size());
    for (int code : info.m_ignoredExceptionCodes)
        stream << qint32(code);
    stream << info.m_startupMessage;
    return stream;
}

QDataStream &operator>>(QDataStream &stream, MPIVersionInfo &info)
{
    // Filled field by field into a copy, taken only when all of it was read.
    MPIVersionInfo read(info);
    stream >> read.m_valid;
    if (stream.status() != QDataStream::Ok)
        return stream;
    if (!read.m_valid) {
        info.m_valid = false;
        return stream;
    }
    stream >> read.m_name >> read.m_family >> read.m_displayName >> read.m_mpirunCommand >> read.m_defaultLauncher;
    Wire::read(stream, read.m_messageQueueLibraries);
    stream >> read.m_messageQueueLibraryDirectory >> read.m_startupHandler;
    Wire::read(stream, read.m_numProcsArguments);
    Wire::read(stream, read.m_mpmdSeparators);
    read.m_stdinMode = readCode(stream);
    stream >> read.m_isMpi >> read.m_isUpc >> read.m_isCoArrayFortran >> read.m_noSlowStartupWarning
        >> read.m_usesDirectLaunch >> read.m_attachUsesStartupHandler >> read.m_skipsTargetInit
        >> read.m_startupAttaches >> read.m_needsSharedDirectory >> read.m_needsSystemLibs
        >> read.m_allowsNumProcs >> read.m_allowsNumNodes >> read.m_allowsProcsPerNode
        >> read.m_requiresNumProcs >> read.m_requiresNumNodes >> read.m_requiresProcsPerNode
        >> read.m_supportsPreload >> read.m_isMpcFramework >> read.m_usesMpcTasks;
    stream >> read.m_supportsExpressLaunch;
    read.m_ignoredExceptionCodes.clear();
    qint32 count = 0;
    stream >> count;
    if (count < 0)
        stream.setStatus(QDataStream::ReadCorruptData);
    Wire::countFits(stream, quint32(count), Wire::minBytes<qint32>());
    for (qint32 i = 0; i < count && stream.status() == QDataStream::Ok; ++i) {
        qint32 code = 0;
        stream >> code;
        if (stream.status() != QDataStream::Ok) {
            read.m_ignoredExceptionCodes.clear();
            break;
        }
        read.m_ignoredExceptionCodes.insert(code);
    }
    stream >> read.m_startupMessage;
    if (stream.status() == QDataStream::Ok)
        info = read;
    return stream;
}
