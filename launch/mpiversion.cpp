/*
 * Keeps the process-wide set of MPI implementations and supplies the default answers and launcher
 * command lines that each of them starts from. Constructing an MPIVersion enters its names into
 * two static indexes, and the destructor takes out the entries that object owns. The registry is
 * filled on first use, so lookups that read the indexes touch the registry first. create() and
 * get() hand out clones, while the find functions return the shared registered instances. Launcher
 * commands come from the environment, then the configuration, then the implementation's default.
 */
#include "launch/mpiversion.h"

#include "common/envswitches.h"
#include "launch/launchhandler.h"
#include "launch/mpicatalogue.h"
#include "launch/mpidetection.h"
#include "launch/values/launchconfig.h"
#include "launch/values/launchparams.h"

#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QMutex>
#include <QtDebug>

#include <algorithm>
#include <memory>

namespace launch {
namespace internal {

namespace {

// The two process-wide name indexes: lower-cased lookup name, and display
// name, to the object that registered it first.
struct MpiNameIndexes
{
    QMap<QString, MPIVersion *> byName;
    QMap<QString, MPIVersion *> byDisplayName;
};

MpiNameIndexes &mpiNameIndexes()
{
    // Kept apart from the registry because MPIVersion constructors write here, possibly while the
    // registry's own static is still being initialised. Reaching for mpiRegistry() from a
    // constructor would re-enter that initialisation.
    static MpiNameIndexes indexes;
    return indexes;
}

struct MpiRegistry
{
    MpiRegistry() { buildMpiCatalogue(implementations); }
    // The instances live until the process ends.
    QList<MPIVersion *> implementations;
};

MpiRegistry &mpiRegistry()
{
    // Allocated and never deleted, so the list stays usable for code that runs during static
    // destruction.
    static MpiRegistry *registry = new MpiRegistry;
    return *registry;
}

MPIVersion *registeredByName(const QString &name)
{
    // Called for its side effect: the first call builds the catalogue, whose constructors fill the
    // index read below.
    mpiRegistry();
    return mpiNameIndexes().byName.value(name.toLower(), nullptr);
}

MPIVersion *registeredByDisplayName(const QString &displayName)
{
    mpiRegistry();
    // Unlike configuration names, display names are matched with their letter case.
    return mpiNameIndexes().byDisplayName.value(displayName, nullptr);
}

} // namespace

// Registration happens on every construction, clones included. The first owner keeps a name, so a
// clone made while its original lives takes over no index entry.
MPIVersion::MPIVersion(const QString &displayName, const QString &configurationName, const QString &shortName,
                       const QString &communicatorSymbol)
    : m_name(configurationName), m_displayName(displayName), m_shortName(shortName),
      m_communicatorSymbol(communicatorSymbol)
{
    registerName(m_name);
    if (!mpiNameIndexes().byDisplayName.contains(m_displayName))
        mpiNameIndexes().byDisplayName.insert(m_displayName, this);
    // The comparison is case-sensitive. A short name differing only in case adds no index key,
    // since the lower-cased key exists already, but it does appear in m_lookupNames.
    if (m_shortName != m_name)
        registerName(m_shortName);
}

// Runs the registering constructor again instead of copying members, so m_lookupNames is rebuilt
// from the two names. Names added to the source by later registerName() calls are not carried over
// here.
MPIVersion::MPIVersion(const MPIVersion &other)
    : MPIVersion(other.m_displayName, other.m_name, other.m_shortName, other.m_communicatorSymbol)
{
}

MPIVersion::~MPIVersion()
{
    MpiNameIndexes &indexes = mpiNameIndexes();
    for (const QString &name : qAsConst(m_lookupNames)) {
        const QString key = name.toLower();
        // The owner check lets a clone be destroyed without unregistering the instance it was
        // cloned from.
        if (indexes.byName.value(key, nullptr) == this)
            indexes.byName.remove(key);
    }
    for (auto it = indexes.byDisplayName.begin(); it != indexes.byDisplayName.end(); ++it) {
        if (it.value() == this) {
            indexes.byDisplayName.erase(it);
            // The constructor inserts at most one display name per object, so one match is enough;
            // the erased iterator must not be advanced either.
            break;
        }
    }
}

void MPIVersion::registerName(const QString &name)
{
    const QString key = name.toLower();
    if (!mpiNameIndexes().byName.contains(key))
        mpiNameIndexes().byName.insert(key, this);
    // Recorded even when another object owns the key, so lookupNames() may list names that resolve
    // to a different instance.
    m_lookupNames << name;
}

bool MPIVersion::isMpmdLine(const QStringList &arguments) const
{
    // A separator must be a whole argument: with the default ":", the list "a : b" matches but
    // "host:4" does not.
    for (const QString &separator : mpmdSeparators()) {
        if (arguments.contains(separator, Qt::CaseSensitive))
            return true;
    }
    return false;
}

QString MPIVersion::startupHandlerName() const
{
    return usesDirectLaunch() ? QStringLiteral("DebugMpiRunStartupHandler") : QString();
}

QString MPIVersion::defaultLauncher() const
{
    // The condition groups as (isMpi() || !isUpc()), so "upcrun" is chosen only for an
    // implementation that is UPC and not MPI.
    return isMpi() || !isUpc() ? QStringLiteral("mpirun") : QStringLiteral("upcrun");
}

QStringList MPIVersion::launcherNames() const
{
    const QString launcher = defaultLauncher();
    if (launcher.isEmpty())
        return QStringList();
    return QStringList(QFileInfo(launcher).fileName());
}

DetectionRule MPIVersion::detectionRule() const
{
    DetectionRule rule;
    rule.addCommandNames(launcherNames());
    return rule;
}

QString MPIVersion::mpirunCommand(const LaunchConfig *config) const
{
    for (const char *name : { "MORVANE_MPIRUN", "ORQ_MPIRUN", "KYRMPIRUN", "KYR_MPI_RUN", "KYR_MPIRUN" }) {
        if (qEnvironmentVariableIsSet(name))
            return QFile::decodeName(qgetenv(name));
    }
    if (!config)
        return defaultLauncher();
    // An override whose command is empty is passed over, and the choice continues with the cases
    // below.
    if ((config->overrideMpiRun() || config->expressLaunchMode()) && !config->mpiRun(2).isEmpty())
        return config->mpiRun(2);
    if (targetIsLauncher())
        return config->application();
    return defaultLauncher();
}

MPIVersionInfo MPIVersion::versionInfo(const LaunchConfig *config) const
{
    // The traits are passed in the order of the description's wire form.
    return MPIVersionInfo(name(), family(config), displayName(), mpirunCommand(config), defaultLauncher(),
                          messageQueueLibraries(), messageQueueLibraryDirectory(), startupHandlerName(),
                          processCountArguments(), mpmdSeparators(), stdinMode(), isMpi(), isUpc(),
                          isCoarrayFortran(), isSlurm(), usesDirectLaunch(), attachesThroughLauncher(),
                          skipsTargetInit(), ensuresOneBackendPerHost(), tarballInSessionDirectory(),
                          needsSystemLibraries(), acceptsProcessCount(), acceptsNodeCount(),
                          acceptsProcessesPerNode(), wantsProcessCount(), wantsNodeCount(), wantsProcessesPerNode(),
                          supportsPreload(config), launcherIsScript(), usesMpcTasks(), supportsExpressLaunch(),
                          exceptionOverrides(), startupMessage(config));
}

QString MPIVersion::hostName() const
{
    const QString host = envString(envSwitchName("HOST"));
    return host.isEmpty() ? QString() : host;
}

QStringList MPIVersion::mpirunArguments(const LaunchConfig *config, const LaunchParams &params,
                                        const QStringList &mpiArguments, const QStringList &targetArguments,
                                        const QStringList &extraTargetEnvironment, const QString &program,
                                        const QStringList &backendArguments, bool debugged) const
{
    QStringList arguments = mpiArguments;
    // With "-v" as launcher argument, 4 processes, program "a.out" and argument "x", the defaults
    // give "-v -np 4 a.out x".
    if (acceptsProcessCount() && isMpi())
        arguments << processCountArgument() << QString::number(params.processCount);
    if (!program.isEmpty())
        arguments << program;
    arguments << targetArguments;
    return arguments;
}

QStringList MPIVersion::autoMpiArguments(const LaunchConfig *config, int processes, int nodes, int tasks,
                                         const QStringList &backendArguments, const QStringList &extra) const
{
    QStringList arguments = extra;
    if (acceptsProcessCount())
        arguments << processCountArgument() << QString::number(processes);
    // The default nodeCountArgument() is null, which makes acceptsNodeCount() false, so nodes are
    // ignored unless a subclass names an option.
    if (nodes > 0 && acceptsNodeCount())
        arguments << nodeCountArgument() << QString::number(nodes);
    return arguments;
}

LaunchHandlerFactory *MPIVersion::launchHandlerFactory() const
{
    return DefaultLaunchHandlerFactory::instance();
}

void MPIVersion::registerImplementation(MPIVersion *implementation)
{
    // Duplicates are detected by address. The list holds the raw pointer and the destructor does
    // not remove it, so a registered object must stay alive from here on.
    if (implementation && !mpiRegistry().implementations.contains(implementation))
        mpiRegistry().implementations.append(implementation);
}

QList<MPIVersion *> MPIVersion::allImplementations()
{
    return mpiRegistry().implementations;
}

MPIVersion *MPIVersion::create(const QString &name)
{
    MPIVersion *found = registeredByName(name);
    return found ? found->clone() : nullptr;
}

MPIVersion *MPIVersion::createByDisplayName(const QString &displayName)
{
    MPIVersion *found = registeredByDisplayName(displayName);
    return found ? found->clone() : nullptr;
}

QString MPIVersion::displayNameFor(const QString &configurationName)
{
    MPIVersion *found = registeredByName(configurationName);
    return found ? found->displayName() : QString();
}

QString MPIVersion::configNameFor(const QString &displayName)
{
    MPIVersion *found = registeredByDisplayName(displayName);
    return found ? found->name() : QString();
}

QStringList MPIVersion::versionList(bool displayNames)
{
    mpiRegistry();
    QStringList names = displayNames ? mpiNameIndexes().byDisplayName.keys() : mpiNameIndexes().byName.keys();
    std::stable_sort(names.begin(), names.end(),
                     [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    int position = 0;
    for (const QString &first : { QStringLiteral("none"), QStringLiteral("generic") }) {
        QString entry = first;
        if (displayNames) {
            MPIVersion *found = registeredByName(first);
            entry = found ? found->displayName() : first;
        }
        // Removing before inserting moves an existing entry to the front and adds a missing one
        // without duplicates. For example "aa, generic, none" becomes "none, aa, generic" and then
        // "none, generic, aa".
        names.removeAll(entry);
        names.insert(position++, entry);
    }
    return names;
}

bool MPIVersion::useSshStartup()
{
    return envSwitchEnabled("USE_SSH_STARTUP");
}

// Express launch is decided first, then single-process mode, which ignores the name, then "auto",
// then a plain name lookup.
MPIVersion *MPIVersion::get(const QString &name, const LaunchConfig *config)
{
    QString fallback;
    if (config && config->expressLaunchMode()) {
        MPIVersion *found = nullptr;
        bool looksLikeMpi = false;
        if (name == QLatin1String("auto")) {
            MPIVersion *detected = detectFromLauncher(config->mpiRun(2), &looksLikeMpi, false, nullptr);
            // Cloned because the caller owns and may delete the result.
            found = detected ? detected->clone() : nullptr;
        } else {
            found = create(name);
            // Display names are accepted in express launch only; the ordinary path below looks up
            // by configuration or other registered name.
            if (!found)
                found = createByDisplayName(name);
            looksLikeMpi = found != nullptr;
        }
        if (found)
            return found;
        // For "auto", detection reports through looksLikeMpi whether to settle for "generic". An
        // explicit name that was not found leaves it false and gives "none", without a warning.
        fallback = looksLikeMpi ? QStringLiteral("generic") : QStringLiteral("none");
    } else if (config && config->singleProcessMode()) {
        fallback = QStringLiteral("none");
    } else if (name == QLatin1String("auto")) {
        MPIVersion *guessed = guessMpiVersion();
        return guessed ? guessed->clone() : create(QStringLiteral("none"));
    } else {
        if (MPIVersion *found = create(name))
            return found;
        qWarning("MPI implementation `%s' is invalid, falling back to `generic'.", name.toLocal8Bit().constData());
        fallback = QStringLiteral("generic");
    }
    return create(fallback);
}

MPIVersion *MPIVersion::findByDisplayName(const QString &displayName)
{
    for (MPIVersion *implementation : mpiRegistry().implementations) {
        // displayName() falls back to the configuration name, so an implementation with a null
        // display name can be found by that name here.
        if (implementation->displayName() == displayName)
            return implementation;
    }
    return nullptr;
}

MPIVersion *MPIVersion::findByName(const QString &name)
{
    for (MPIVersion *implementation : mpiRegistry().implementations) {
        if (implementation->name().compare(name, Qt::CaseInsensitive) == 0)
            return implementation;
    }
    // The loop compares only name(); the index also knows short names and names added through
    // registerName().
    return registeredByName(name);
}

MPIVersion *MPIVersion::noMpi()
{
    return findByName(QStringLiteral("none"));
}

} // namespace internal
} // namespace launch
