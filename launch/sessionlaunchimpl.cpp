/*
 * Offers launch-related queries as methods of one object and watches a directory for
 * reverse-connect requests. Most of the queries hand over to free functions or to MPIVersion and
 * adapt the result, for example by turning null strings into empty ones. The watching is driven by
 * a timer: once enabled, each tick lists the request files, compares them with the previous
 * listing and emits the newly accepted requests in one signal.
 */
#include "launch/sessionlaunchimpl.h"

#include <memory>

#include "common/envswitches.h"
#include "launch/expresslaunchdetection.h"
#include "launch/mpidetection.h"
#include "launch/mpiversion.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostInfo>
#include <QTextStream>

namespace launch {
namespace internal {

// The timer is only prepared here, with a tick every 2 seconds; setReverseConnectEnabled() starts
// it. The list type is registered so that it can travel through queued signal connections.
SessionLaunchImpl::SessionLaunchImpl()
{
    qRegisterMetaType<ReverseConnectRequestList>("ReverseConnectRequestList");
    m_reverseConnectTimer.setInterval(2000);
    connect(&m_reverseConnectTimer, &QTimer::timeout, this, &SessionLaunchImpl::checkForReverseConnectRequestFiles);
}

SessionLaunchImpl::~SessionLaunchImpl() = default;

BoolQStringQPair SessionLaunchImpl::checkAttachNodeList(QString listFileName)
{
    QString message;
    const bool passed = launch::internal::checkAttachHostList(listFileName, message);
    return BoolQStringQPair(passed, message);
}

ExpressLaunchDetectionResult SessionLaunchImpl::detectExpressLaunch(QString mpiNameFromArgs, QString mpirunCommand,
                                                                    bool forceMpiexec, QString friendlyToolName,
                                                                    QString launcherFilename,
                                                                    QStringList mpirunArguments)
{
    // The qualified name is needed: without it the call would find this method again and recurse.
    return launch::internal::detectExpressLaunch(mpiNameFromArgs, mpirunCommand, forceMpiexec, friendlyToolName,
                                                 launcherFilename, mpirunArguments);
}

MPIVersionInfo SessionLaunchImpl::getMPIVersionInfo(QString mpiName, LaunchConfig launchConfig)
{
    // The unique_ptr deletes the object on return, and a null one leads to a default
    // MPIVersionInfo. The config is this call's own copy.
    const std::unique_ptr<MPIVersion> mpi(MPIVersion::get(mpiName, &launchConfig));
    return mpi ? mpi->versionInfo(&launchConfig) : MPIVersionInfo();
}

QStringList SessionLaunchImpl::getMPIVersionList(bool displayNames)
{
    return MPIVersion::versionList(displayNames);
}

QString SessionLaunchImpl::getMPIVersionDisplayNameToConfigName(QString mpiDisplayName)
{
    const QString name = MPIVersion::configNameFor(mpiDisplayName);
    return name.isNull() ? QString(QLatin1String("")) : name;
}

QString SessionLaunchImpl::getMPIVersionConfigNameToDisplayName(QString mpiConfigName)
{
    const QString name = MPIVersion::displayNameFor(mpiConfigName);
    return name.isNull() ? QString(QLatin1String("")) : name;
}

// Sorts the caller's list in place, upper case before lower case. The heading is underlined to its
// own length, so a prefix of 32 characters gets 32 dashes; an empty list gives no heading at all.
QString SessionLaunchImpl::getFormattedMpiList(QStringList &mpiNames, QString prefix)
{
    if (mpiNames.isEmpty())
        return QString(QLatin1String(""));
    mpiNames.sort(Qt::CaseSensitive);
    return QStringLiteral("%1\n%2\n").arg(prefix, QString(prefix.size(), QLatin1Char('-')))
        + mpiNames.join(QLatin1Char('\n')) + QStringLiteral("\n\n");
}

void SessionLaunchImpl::printMpiList()
{
    QStringList supporting;
    QStringList others;
    for (const QString &name : getMPIVersionList(true)) {
        // The lookup uses the display name, but the short name is what gets printed.
        MPIVersion *mpi = MPIVersion::findByDisplayName(name);
        if (!mpi)
            continue;
        (mpi->supportsExpressLaunch() ? supporting : others) << mpi->shortName();
    }
    QTextStream out(stdout);
    out << getFormattedMpiList(supporting, QStringLiteral("MPIs that support Express Launch"))
        << getFormattedMpiList(others, QStringLiteral("MPIs that do not support Express Launch"));
    out.flush();
}

void SessionLaunchImpl::resetQuickRestart()
{
}

// Stopping keeps the list of known files, so requests seen before are not reported again after a
// restart of the timer.
void SessionLaunchImpl::setReverseConnectEnabled(bool enabled)
{
    if (enabled)
        m_reverseConnectTimer.start();
    else
        m_reverseConnectTimer.stop();
}

bool SessionLaunchImpl::isCrayWorkloadManagerSlurm()
{
    // Qualified for the same reason as in detectExpressLaunch().
    return launch::internal::isCrayWorkloadManagerSlurm();
}

QString SessionLaunchImpl::requestDirectory()
{
    QString base = envString(envSwitchName("REVERSE_CONNECT_DIR"));
    // A variable that is set but empty also falls back to the home directory.
    if (base.isEmpty())
        base = QDir::homePath();
    return QDir(base).filePath(QStringLiteral(".morvane/connect"));
}

void SessionLaunchImpl::checkForReverseConnectRequestFiles()
{
    const QString directory = requestDirectory();
    QDir dir(directory);
    dir.refresh();
    // Sorting by time puts the newest first, and Reversed turns that round, so older requests are
    // handled first.
    const QStringList listing =
        dir.entryList(QStringList(QStringLiteral("*.request")), QDir::Files | QDir::System | QDir::Hidden,
                      QDir::Time | QDir::Reversed);
    // Names and their order are compared, not contents. A missing directory lists as empty, which
    // equals the initial state and ends the tick here.
    if (listing == m_knownRequestFiles)
        return;
    ReverseConnectRequestList requests;
    for (const QString &name : listing) {
        // With a known and a, b listed, only b is read.
        if (m_knownRequestFiles.contains(name))
            continue;
        const QString path = dir.filePath(name);
        // A request that another user could have planted or changed would
        // make this front end connect where they want: it is skipped.
        ReverseConnectRequest request;
        QString reason;
        if (!request.readTrusted(path, &reason)) {
            qWarning("Reverse-connect request %s skipped: %s.", qPrintable(path), qPrintable(reason));
            continue;
        }
        requests.append(request);
    }
    // Skipped files are recorded too, so their warning is not repeated every tick; such a name is
    // read again only after a scan in which it was absent.
    m_knownRequestFiles = listing;
    // The list can be empty, for instance when a request file has merely disappeared, so receivers
    // must cope with that.
    emit reverseConnectionsAvailable(requests);
}

} // namespace internal
} // namespace launch

#include "moc_sessionlaunchimpl.cpp"
