/*
 * Runs the registration functions of five parts of the program, and separately keeps a fixed list
 * of type names. The list is written by hand and not drawn from the registrations, so a type added
 * to or renamed in one has to be matched in the other.
 */
#include "fuzzvalues.h"

#include "common/position.h"
#include "portal/portal.h"
#include "protocol/commands/commandargs.h"
#include "protocol/indexentry.h"
#include "remote/values/remotelaunchsettings.h"

#include <QMetaType>

void FuzzValues::registerAll()
{
    // Nothing here remembers an earlier call, so a second one runs all five registrations again.
    Portal::registerValueTypes();
    registerCommandArgumentTypes();
    registerPositionMetaTypes();
    registerIndexEntryType();
    registerRemoteLaunchSettingsMetaTypes();
}

const QStringList &FuzzValues::streamableNames()
{
    // Built on the first call and kept until the program exits, so the returned reference stays
    // valid between calls. The names stand in byte order, capitals before small letters:
    // MPIVersionInfo comes before MetricDefinitions. A name inserted in the middle moves the index
    // of those after it.
    static const QStringList names{
        QStringLiteral("AttachList"),
        QStringLiteral("BoolQStringQPair"),
        QStringLiteral("CompactSet<int>"),
        QStringLiteral("ExceptionBase"),
        QStringLiteral("ExpressLaunchDetectionResult"),
        QStringLiteral("FileOperation"),
        QStringLiteral("FileSystemError"),
        QStringLiteral("HostInfoMap"),
        QStringLiteral("IndexEntry"),
        QStringLiteral("LaunchConfig"),
        QStringLiteral("LaunchParams"),
        QStringLiteral("MPIVersionInfo"),
        QStringLiteral("MetricDefinitions"),
        QStringLiteral("PmuProbeResult"),
        QStringLiteral("QList<bool>"),
        QStringLiteral("QList<int>"),
        QStringLiteral("QSet<QString>"),
        QStringLiteral("RemoteDirectoryInfo"),
        QStringLiteral("ReverseConnectRequest"),
        QStringLiteral("ReverseConnectRequestList"),
        QStringLiteral("ShutdownStep::Enum"),
        QStringLiteral("StringMap"),
        QStringLiteral("SystemInfo"),
        QStringLiteral("SystemInfo::TargetArchitecture"),
    };
    return names;
}
