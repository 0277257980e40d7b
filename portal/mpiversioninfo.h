#pragma once

// Description of one MPI (or UPC, Co-Array Fortran or MPC) implementation as
// the launch side sees it for one launch configuration: its names, launcher
// commands and argument forms, message-queue support and the traits that
// decide what the front end offers. Its stream form is shared with the far
// side of a portal.

#include <QDataStream>
#include <QMetaType>
#include <QSet>
#include <QString>
#include <QStringList>

class MPIVersionInfo
{
public:
    // A default description is not valid.
    MPIVersionInfo() = default;
    // Every field in declaration order but the valid flag, which becomes true.
    MPIVersionInfo(const QString &name, const QString &family, const QString &displayName,
                   const QString &mpirunCommand, const QString &defaultLauncher,
                   const QStringList &messageQueueLibraries, const QString &messageQueueLibraryDirectory,
                   const QString &startupHandler, const QStringList &numProcsArguments,
                   const QStringList &mpmdSeparators, int stdinMode, bool isMpi, bool isUpc,
                   bool isCoArrayFortran, bool noSlowStartupWarning, bool usesDirectLaunch,
                   bool attachUsesStartupHandler, bool skipsTargetInit, bool startupAttaches,
                   bool needsSharedDirectory, bool needsSystemLibs, bool allowsNumProcs, bool allowsNumNodes,
                   bool allowsProcsPerNode, bool requiresNumProcs, bool requiresNumNodes,
                   bool requiresProcsPerNode, bool supportsPreload, bool isMpcFramework, bool usesMpcTasks,
                   bool supportsExpressLaunch, const QSet<int> &ignoredExceptionCodes,
                   const QString &startupMessage);

    QString name() const { return m_name; }
    // The display text, or the name when the display text is empty.
    QString displayName() const { return m_displayName.isEmpty() ? m_name : m_displayName; }
    QString mpirunCommand() const { return m_mpirunCommand; }
    QString defaultLauncher() const { return m_defaultLauncher; }
    QStringList messageQueueLibraries() const { return m_messageQueueLibraries; }
    QString messageQueueLibraryDirectory() const { return m_messageQueueLibraryDirectory; }
    QString startupHandler() const { return m_startupHandler; }
    QString startupMessage() const { return m_startupMessage; }
    int stdinMode() const { return m_stdinMode; }
    QSet<int> ignoredExceptionCodes() const { return m_ignoredExceptionCodes; }
    bool isValid() const { return m_valid; }

    bool isMpi() const { return m_isMpi; }
    bool isUpc() const { return m_isUpc; }
    bool isCoArrayFortran() const { return m_isCoArrayFortran; }
    bool noSlowStartupWarning() const { return m_noSlowStartupWarning; }
    bool usesDirectLaunch() const { return m_usesDirectLaunch; }
    bool attachUsesStartupHandler() const { return m_attachUsesStartupHandler; }
    bool skipsTargetInit() const { return m_skipsTargetInit; }
    bool startupAttaches() const { return m_startupAttaches; }
    bool needsSharedDirectory() const { return m_needsSharedDirectory; }
    bool needsSystemLibs() const { return m_needsSystemLibs; }
    bool allowsNumProcs() const { return m_allowsNumProcs; }
    bool allowsNumNodes() const { return m_allowsNumNodes; }
    bool allowsProcsPerNode() const { return m_allowsProcsPerNode; }
    bool requiresNumProcs() const { return m_requiresNumProcs; }
    bool requiresNumNodes() const { return m_requiresNumNodes; }
    bool requiresProcsPerNode() const { return m_requiresProcsPerNode; }
    bool supportsPreload() const { return m_supportsPreload; }
    bool isMpcFramework() const { return m_isMpcFramework; }
    bool usesMpcTasks() const { return m_usesMpcTasks; }
    bool supportsExpressLaunch() const { return m_supportsExpressLaunch; }
    // The launcher's own process table is the list to attach to: no
    // debugger starter is needed. Not part of the stream form, so a
    // description that crossed a portal has it false.
    bool attachesFromProcTable() const { return m_attachesFromProcTable; }
    void setAttachesFromProcTable(bool on) { m_attachesFromProcTable = on; }

    // The startup family equals the text exactly.
    bool familyIs(const QString &family) const { return m_family == family; }
    // The launcher's arguments that give the process count.
    QStringList numProcsArguments() const { return m_numProcsArguments; }
    // Whether the launcher-argument text holds one of the process-count
    // arguments as a whole argument.
    bool specifiesNumProcs(const QString &argumentText) const;
    // The same against the MPMD separators.
    bool specifiesMpmd(const QString &argumentText) const;
    // Whether the tools' libraries should be preloaded into programs started
    // with this implementation (the profiler's libraries when forProfiler).
    bool shouldPreloadLibraries(bool forProfiler) const;

    bool operator==(const MPIVersionInfo &other) const;
    bool operator!=(const MPIVersionInfo &other) const { return !(*this == other); }

    friend QDataStream &operator<<(QDataStream &stream, const MPIVersionInfo &info);
    friend QDataStream &operator>>(QDataStream &stream, MPIVersionInfo &info);

private:
    QString m_name = QStringLiteral("generic");
    QString m_family = QStringLiteral("generic");
    QString m_displayName = QStringLiteral("Generic");
    QString m_mpirunCommand = QStringLiteral("mpirun");
    QString m_defaultLauncher = QStringLiteral("mpirun");
    QStringList m_messageQueueLibraries;
    QString m_messageQueueLibraryDirectory;
    QString m_startupHandler;
    QStringList m_numProcsArguments = QStringList(QStringLiteral("-np"));
    QStringList m_mpmdSeparators;
    int m_stdinMode = 2;
    bool m_isMpi = true;
    bool m_isUpc = false;
    bool m_isCoArrayFortran = false;
    bool m_noSlowStartupWarning = false;
    bool m_usesDirectLaunch = false;
    bool m_attachUsesStartupHandler = false;
    bool m_skipsTargetInit = false;
    bool m_startupAttaches = false;
    bool m_needsSharedDirectory = false;
    bool m_needsSystemLibs = false;
    bool m_allowsNumProcs = true;
    bool m_allowsNumNodes = false;
    bool m_allowsProcsPerNode = false;
    bool m_requiresNumProcs = false;
    bool m_requiresNumNodes = false;
    bool m_requiresProcsPerNode = false;
    bool m_supportsPreload = false;
    bool m_isMpcFramework = false;
    bool m_usesMpcTasks = false;
    bool m_valid = false;
    bool m_supportsExpressLaunch = false;
    bool m_attachesFromProcTable = false;
    QSet<int> m_ignoredExceptionCodes;
    QString m_startupMessage;
};

// The valid flag; for a valid description then the texts, lists, the stdin
// mode as a signed 64-bit integer, the 19 flags, the express-launch flag,
// the ignored codes (32-bit count, 32-bit codes) and the startup message.
// Reading an invalid description stops after the flag and keeps the other
// fields; a stream that fails part-way leaves the description unchanged.
QDataStream &operator<<(QDataStream &stream, const MPIVersionInfo &info);
QDataStream &operator>>(QDataStream &stream, MPIVersionInfo &info);

Q_DECLARE_METATYPE(MPIVersionInfo)
