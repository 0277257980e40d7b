/*
 * Decides in three stages which libraries a profiled job is given. prepare stores what the probe
 * found, setUpMpiWrapper uses it to settle where the MPI wrapper comes from, and
 * addPreloadsToLaunch writes the result into the launch configuration, so they must run in that
 * order. A wrapper build ends in mpiWrapperFinished and the metric definitions arrive in
 * defaultMetricDefinitionsLoaded. Each of these sets a flag, and whichever comes second emits
 * startSession, which clears both flags again.
 */
#include "profiler/gui/orqpreloads.h"

#include <QDir>
#include <QFileDevice>

#include "common/envswitches.h"
#include "common/tasks/gui/backgroundtaskmanager.h"
#include "common/tasks/gui/backgroundtaskprogress.h"
#include "config/kyrconfig.h"
#include "config/morvanetool.h"
#include "gui/maingui.h"
#include "gui/messageboxes.h"
#include "portal/applicationproperties.h"
#include "portal/mpiversioninfo.h"
#include "portal/portal.h"
#include "portal/portalcontainers.h"
#include "portal/portalutils.h"
#include "portal/sessionlaunch.h"
#include "profiler/data/metricsource.h"

namespace {

// The probe of the program's linkage: sampler and wrapper linkage, static
// linking, SHMEM.
const ApplicationProperties::Types LinkageProbe = 52;
// The background task kind of the wrapper build.
const int WrapperTaskKind = 3;
const int PleaseWaitAfterMs = 5000;

const QString SamplerLibrary = QStringLiteral("liborq-sampler.so");
const QString WrapperSubdirectory = QStringLiteral(".morvane");
// The order is the precedence: setUpMpiWrapper takes the first of these that is set and ignores
// the other.
const char *const WrapperVariables[] = {"ORQ_MPI_WRAPPER", "MORVANE_MPI_WRAPPER"};

KyrConfig *config()
{
    return KyrConfig::instance();
}

// Null while there is no portal, so callers must test the result before using it.
PortalUtils *farUtils()
{
    Portal *portal = Portal::instance();
    return portal ? portal->portalUtils() : nullptr;
}

// Without a configuration nothing is preloaded.
bool shouldPreload(KyrConfig *configuration)
{
    return configuration && configuration->mpiVersionInfo().shouldPreloadLibraries(true);
}

} // namespace

// The owner is also kept in a QPointer, which turns null when the owner is destroyed, so a
// background result arriving late finds no window instead of a dangling one.
OrqPreloads::OrqPreloads(QObject *owner) : KyrSamplerPreloads(owner), mOwner(owner)
{
    setObjectName(QStringLiteral("OrqPreloads"));
    // Made before any owner's connection, so both flags are clear by the
    // time the owner goes on with the start.
    connect(this, &OrqPreloads::startSession, this, &OrqPreloads::resetReceivedDataFlags);
}

OrqPreloads::~OrqPreloads()
{
    // The QPointer is null if the progress object has already gone, and deleting null does
    // nothing.
    delete mWrapperProgress.data();
}

KyrSamplerPreloads *OrqPreloads::create(QObject *parent)
{
    return new OrqPreloads(parent);
}

// Null when the owner is gone or is some other kind of object, which create allows since it takes
// any QObject. Callers then do without a parent window, the shared directory check or the clean-up
// of wrapper files.
MainGUI *OrqPreloads::ownerGui() const
{
    return qobject_cast<MainGUI *>(mOwner.data());
}

void OrqPreloads::showCritical(const QString &text)
{
    MainGUI *gui = ownerGui();
    criticalBox(gui ? gui->mainWindow() : nullptr, MorvaneTool::currentProductName(), text);
}

void OrqPreloads::prepare()
{
    KyrConfig *configuration = config();
    // A missing configuration counts as express mode, so the block below can use the pointer
    // without testing it again. In express mode the program is not probed and the default
    // properties are used.
    const bool express = !configuration || configuration->launchConfig().expressLaunchMode();
    ApplicationProperties properties;
    if (!express) {
        if (Portal *portal = Portal::instance())
            properties = portal->probeApplicationProperties(configuration->launchConfig().application(), LinkageProbe);
    }
    // Each linkage answer counts only together with its own validity flag, so an unknown linkage
    // reads as not linked and the library stays a candidate for preloading. With isStaticSampler
    // true but isValid false, mSamplerStatic is false.
    mSamplerStatic = properties.isValid && properties.isStaticSampler;
    mWrapperStatic = properties.isValid && properties.isStaticWrapper;
    mSamplerDynamic = properties.isDynamicValid && properties.isDynamicSampler;
    mWrapperDynamic = properties.isDynamicValid && properties.isDynamicWrapper;
    mDynamicLinkageKnown = properties.isDynamicValid;
    mStaticLinked = properties.isStaticLinkedValid && properties.isStaticLinked;
    mStaticLinkageKnown = properties.isStaticLinkedValid;
    mStaticMpi = properties.isStaticMpi;
    mShmem = properties.isShmem;
    mPythonVersion = express ? QString() : properties.pythonVersion;
    // Later steps append to both lists; without clearing them here a second start would preload
    // the libraries of the first one too.
    mWrapperLibraries.clear();
    mMetricPreloads.clear();
}

bool OrqPreloads::setUpMpiWrapper()
{
    KyrConfig *configuration = config();
    // No wrapper has to be found for a job without MPI, for a program that already holds or links
    // the wrapper, or where nothing is to be preloaded.
    if (!configuration || !configuration->launchConfig().isMpiJob() || mWrapperStatic || mWrapperDynamic
        || !shouldPreload(configuration))
        return true;

    QStringList names;
    for (const char *name : WrapperVariables)
        names << QLatin1String(name);
    PortalUtils *utils = farUtils();
    const Maybe<StringMap> environment = utils ? utils->getEnvironmentVariables(names) : Maybe<StringMap>();
    if (!environment.isValid()) {
        // Without a signal the start would hang: tell the user and stop.
        showCritical(tr("Unable to read the environment of the remote system to look for a user-compiled MPI "
                        "wrapper (%1 or %2).")
                         .arg(names.at(0), names.at(1)));
        emit abortStartSession();
        return false;
    }

    // An unset variable is either left out of the answer or answered with a
    // null text; a variable set to nothing is the empty text.
    QString variable;
    // The test is for null and not for empty, so a variable set to nothing still wins. With
    // ORQ_MPI_WRAPPER set to the empty text and MORVANE_MPI_WRAPPER set to a path, the first is
    // chosen and the path is never looked at.
    for (const QString &name : names) {
        if (!environment.value().value(name).isNull()) {
            variable = name;
            break;
        }
    }
    // Neither variable is set, so a wrapper has to be built, which needs the shared directory. The
    // directory check is skipped when the owner is not a MainGUI.
    if (variable.isEmpty()) {
        MainGUI *gui = ownerGui();
        if (gui && !gui->checkSharedDirectory(false, true)) {
            emit abortStartSession();
            return false;
        }
        const MPIVersionInfo mpi = configuration->mpiVersionInfo();
        createMpiWrapper(isCray(), mpi.mpirunCommand(), mpi.name());
        // False in both outcomes: either the build has been started and mpiWrapperFinished will
        // follow, or createMpiWrapper has already emitted abortStartSession.
        return false;
    }

    const QString wrapper = environment.value().value(variable);
    // An empty or one-character value, such as "0", names no library: the start goes on at once
    // with no wrapper added and none built.
    if (wrapper.size() <= 1)
        return true;
    Portal *portal = Portal::instance();
    if (!portal || !portal->fileExists(wrapper)) {
        showCritical(tr("User-compiled MPI wrapper '%1' does not exist (set by the environment variable %2).\nUse "
                        "the 'orq/wrapper/build_wrapper' script to create a MPI wrapper for your system.")
                         .arg(wrapper, variable));
        emit abortStartSession();
        return false;
    }
    // The portal cannot be null here, as the check above returned in that case.
    mWrapperLibraries << portal->getFileInfo(wrapper);
    return true;
}

QString OrqPreloads::wrapperDirectory()
{
    const QString shared = config() ? config()->sharedDirectory(false) : QString();
    PortalUtils *utils = farUtils();
    // A failed request and a missing portal both end as the empty text, which the caller reports
    // as an error.
    const QString directory =
        utils ? utils->ensureSharedDirectorySubdir(shared, WrapperSubdirectory).valueOr(QString()) : QString();
    if (directory.isEmpty())
        return QString();
    // The libraries built there are loaded into the user's job: nobody else
    // may be able to put files there.
    Portal *portal = Portal::instance();
    const RemoteFileInfo info = portal ? portal->getFileInfo(directory) : RemoteFileInfo();
    // Either write bit is enough to refuse the directory: rwxr-xr-x passes, rwxrwxr-x does not.
    const qint32 othersWrite = qint32(QFileDevice::WriteGroup | QFileDevice::WriteOther);
    if (!info.exists || !info.isDir || (info.permissions & othersWrite) != 0)
        return QString();
    return directory;
}

// Returns false only after the user has been told and abortStartSession emitted; after true the
// outcome comes through mpiWrapperFinished.
bool OrqPreloads::createMpiWrapper(bool cray, const QString &mpiExecutable, const QString &mpiName)
{
    const QString directory = wrapperDirectory();
    if (directory.isEmpty()) {
        const QString shared = config() ? config()->sharedDirectory(false) : QString();
        showCritical(tr("Unable to create shared directory for the MPI wrapper: %0")
                         .arg(QDir(shared).filePath(WrapperSubdirectory)));
        emit abortStartSession();
        return false;
    }

    Portal *portal = Portal::instance();
    QVariantMap properties;
    properties.insert(QStringLiteral("wrapperDir"), directory);
    properties.insert(QStringLiteral("isCray"), cray);
    properties.insert(QStringLiteral("kyrDir"), portal ? portal->installDirectory() : QString());
    properties.insert(QStringLiteral("mpiExecutable"), mpiExecutable);
    properties.insert(QStringLiteral("mpiName"), mpiName);

    // The receiving slot is given by name as text, so renaming mpiWrapperFinished would not be
    // caught at compile time.
    BackgroundTaskProgress *progress = BackgroundTaskManager::instance()->startTask(
        WrapperTaskKind, QStringLiteral("MPIWrapperTask"), properties, QStringLiteral("MPI Wrapper Creator"),
        tr("Please wait while %1 creates an MPI wrapper library for your system...")
            .arg(MorvaneTool::currentShortProductName()),
        this, "mpiWrapperFinished", nullptr, true);
    // Drops the progress display of an earlier build before the new one takes its place.
    delete mWrapperProgress.data();
    mWrapperProgress = progress;
    if (progress)
        progress->showPleaseWaitAfter(PleaseWaitAfterMs);
    return true;
}

// The MPI name is tried first, without regard to case, so "Cray MPT" is enough. Otherwise the
// workload manager is asked, and an answer that cannot be had counts as no.
bool OrqPreloads::isCray()
{
    KyrConfig *configuration = config();
    if (configuration && configuration->launchConfig().isMpiJob()
        && configuration->mpiVersionInfo().name().contains(QLatin1String("cray"), Qt::CaseInsensitive))
        return true;
    Portal *portal = Portal::instance();
    SessionLaunch *launch = portal ? portal->sessionLaunch() : nullptr;
    if (!launch)
        return false;
    const Maybe<bool> slurm = launch->isCrayWorkloadManagerSlurm();
    return slurm.isValid() && slurm.value();
}

void OrqPreloads::addWrapperFile(const QString &path)
{
    Portal *portal = Portal::instance();
    const RemoteFileInfo info = portal ? portal->getFileInfo(path) : RemoteFileInfo();
    // Unless the switch asks to keep the wrapper, its files are registered for deletion at the end
    // of the session. For a library "w.so" that means "w.so", "w.so.1", "w.so.1.0" and
    // "w.so.1.0.0".
    if (!envIsEnabled(envSwitchName("PRESERVE_WRAPPER"))) {
        if (MainGUI *gui = ownerGui()) {
            const QString absolute = info.absoluteFilePath;
            for (const char *suffix : {"", ".1", ".1.0", ".1.0.0"})
                gui->deleteWhenSessionEnds(absolute + QLatin1String(suffix));
        }
    }
    mWrapperLibraries << info;
}

void OrqPreloads::mpiWrapperFinished(QVariant result, bool success)
{
    delete mWrapperProgress.data();
    mWrapperProgress = nullptr;
    // A failed build, or a result that is not a map, stops the start before any library is added
    // or flag set.
    if (!success || result.type() != QVariant::Map) {
        emit abortStartSession();
        return;
    }
    const QVariantMap map = result.toMap();
    const QString main = QStringLiteral("wrapperLib");
    const QString mic = QStringLiteral("wrapperLib-mic");
    // The main library decides the precompiled flag when it is present; the "-mic" one is then
    // added beside it. The flag of the "-mic" library counts only when that library came alone.
    if (map.contains(main)) {
        mUsedPrecompiledWrapper = map.value(QStringLiteral("usedPrecompiled")).toBool();
        addWrapperFile(map.value(main).toString());
        if (map.contains(mic))
            addWrapperFile(map.value(mic).toString());
    } else if (map.contains(mic)) {
        mUsedPrecompiledWrapper = map.value(QStringLiteral("usedPrecompiled-mic")).toBool();
        addWrapperFile(map.value(mic).toString());
    }
    // If the metric definitions came first, their flag is set and the start goes on from here; if
    // not, defaultMetricDefinitionsLoaded emits the signal when they arrive.
    mWrapperReceived = true;
    if (mMetricDefinitionsReceived)
        emit startSession();
}

void OrqPreloads::defaultMetricDefinitionsLoaded(MetricDefinitions metricDefinitions)
{
    const QMap<QString, MetricSource> sources = metricDefinitions.sources();
    // A QMap is walked in key order, so the preloads are listed by source key and not in the order
    // the definitions name them.
    for (const MetricSource &source : sources)
        mMetricPreloads << source.preload();
    mMetricDefinitionsReceived = true;
    if (mWrapperReceived)
        emit startSession();
}

void OrqPreloads::resetReceivedDataFlags()
{
    mMetricDefinitionsReceived = false;
    mWrapperReceived = false;
}

QStringList OrqPreloads::wrapperLibraryPaths() const
{
    QStringList paths;
    for (const RemoteFileInfo &info : mWrapperLibraries)
        paths << info.absoluteFilePath;
    return paths;
}

// A false result means "not linked" only if `known` comes back true; otherwise the linkage could
// not be determined. The two functions below work the same way.
bool OrqPreloads::isSamplerDynamicallyLinked(bool *known) const
{
    if (known)
        *known = mDynamicLinkageKnown;
    return mSamplerDynamic;
}

bool OrqPreloads::isWrapperDynamicallyLinked(bool *known) const
{
    if (known)
        *known = mDynamicLinkageKnown;
    return mWrapperDynamic;
}

bool OrqPreloads::isStaticallyLinked(bool *known) const
{
    if (known)
        *known = mStaticLinkageKnown;
    return mStaticLinked;
}

void OrqPreloads::addPreloadsToLaunch(bool addSampler, bool addWrapper)
{
    KyrConfig *configuration = config();
    if (!configuration)
        return;
    LaunchConfig &launch = configuration->launchConfig();
    // Cleared before the early returns, so that a launch which must not preload keeps nothing from
    // an earlier one.
    launch.clearPreloads();
    PortalUtils *utils = farUtils();
    if (!utils || !utils->getSystemInfo().isValid())
        return;
    if (!shouldPreload(configuration))
        return;

    QStringList preloads;
    // Empty names are dropped here, so a metric source without a library leaves no blank entry in
    // the list.
    const auto add = [&preloads](const QString &library) {
        if (!library.isEmpty())
            preloads << library;
    };
    // The list is built as sampler, then wrappers, then metric libraries. A library linked
    // statically into the program is left out, since the program already contains it.
    if (addSampler && !mSamplerStatic)
        add(SamplerLibrary);
    if (addWrapper && !mWrapperStatic) {
        // No MPI description here names its preloads by file name alone, so
        // each wrapper goes into the list by its full path.
        for (const RemoteFileInfo &info : mWrapperLibraries)
            add(info.absoluteFilePath);
    }
    for (const QString &library : mMetricPreloads)
        add(library);
    launch.setPreloadLibraries(preloads);
}
