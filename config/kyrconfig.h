#pragma once

// The process-wide configuration of the front end: launch settings (the
// LaunchConfig part travels to the far side), memory debugging, stop rules
// and stop messages, views, appearance, remote connections, and the editor
// and profiler settings. Created once at start-up, filled from the system
// and user configuration files, changed through the setter slots, written
// back at shutdown and saved into session files. Everything else reads it
// through KyrConfig::instance(). GUI thread only.
//
// Change notification: setters either announce a change key through its
// per-key notifier (connectChanged), request the coalesced changed() signal,
// or store silently. Both kinds are coalesced and delivered from the event
// loop, once per pass however many setters ran.
//
// Getters that take an "expand" flag return the stored text unchanged
// without it, and the text expanded on the far side (the current portal)
// with it. mpiVersionInfo(), defaultDebugger() and memoryDebuggingPreload()
// check the stored values against what the far side reports.
//
// The members are defined in three places: kyrconfig.cpp (the object, its
// settings, setters, notification and far-side getters), the configuration
// file code (locating, reading, section readers, composing and writing
// files; see "Configuration files" below) and the session-file code (load).

#include <QFont>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <type_traits>

#include "common/processset.h"
#include "common/proctableentry.h"
#include "config/configchanged.h"
#include "config/configfiledescriptor.h"
#include "config/saveable.h"
#include "launch/values/launchconfig.h"
#include "libs/util/qshutdown.h"
#include "portal/mpiversioninfo.h"
#include "portal/portalcontainers.h"
#include "remote/values/remotelaunchsettings.h"

#include <initializer_list>

class ArgParser;
class EditorConfig;
class LaunchContext;
class OrqConfig;
class QDomElement;
class QTextStream;
class QXmlStreamWriter;
class RecentlyUsedItemsModel;

// The change keys KyrConfig announces.
namespace ConfigKeys {
extern const QString memoryDebugging;            // "memdebug"
extern const QString memoryDebuggingTemporary;   // "memdebug temp"
extern const QString stops;                      // "stops"
extern const QString messages;                   // "messages"
extern const QString defaultBreakpoints;         // "default breakpoints"
extern const QString outdatedSourceFile;         // "outdated source file"
extern const QString showLintTimeout;            // "show cppcheck timeout"
extern const QString showControlFlowStatementVariables; // "show control flow statement variables"
extern const QString sortMembersAlphabetically;  // "sort members alphabetically"
extern const QString signalDispositions;         // "signal dispositions"
extern const QString queueTemplateVariables;     // "queue template variables"
extern const QString mpirunDir;                  // "mpirun dir"
extern const QString mpi;                        // "mpi"
extern const QString remoteLaunchEnabled;        // "vedavo devoze enabled"
extern const QString remoteLaunchSettings;       // "vedavo devoze settings"
extern const QString cudaEnabled;                // "cuda enabled"
extern const QString rocmEnabled;                // "rocm enabled"
extern const QString plugins;                    // "plugins"
} // namespace ConfigKeys

class QStyle;

class KyrConfig : public QObject, public LaunchConfig, public Saveable, public QShutdown
{
    Q_OBJECT

public:
    // The format version of the configuration files this program writes.
    static constexpr int ConfigVersion = 59;
    // Capacity of each recently used list.
    static constexpr int RecentlyUsedCapacity = 16;

    // Which of the launch part's two mpirun texts and MPI argument lists a
    // setter or getter means: the ordinary launch, the express launch, or
    // the current one (express when the express-launch flag is on).
    enum RunMode { NormalRunMode = 0, ExpressRunMode = 1, CurrentRunMode = 2 };

    // Kinds of the command-line start-up locations.
    enum StartupLocationKind { BreakpointLocation = 0, TracepointLocation = 2 };

    // From the process-wide parser: takes the legacy import path from the
    // "config" option or KYRCONFIG, runs the common initialisation, then
    // locates the system and user files (locateSystemConfig,
    // locateUserConfig). The files are read later, by read().
    explicit KyrConfig(ArgParser *parser);
    // From two file paths (screenshot mode): locates nothing.
    KyrConfig(const QString &systemPath, const QString &userPath);
    ~KyrConfig() override;

    // The process-wide object; null before construction and after destruction.
    static KyrConfig *instance();

    // --- Change notification -------------------------------------------------

    // Connects the key's notifier (created on first use, never removed) to
    // the receiver's slot, given as a slot signature ("configChanged(QString)"
    // or SLOT(configChanged(QString))), with automatic connection.
    void connectChanged(QString key, QObject *receiver, const char *slot);
    // The same for a member function of the receiver or a functor run in
    // its thread, checked when compiled; it takes the key or nothing.
    template <typename Receiver, typename Slot,
              std::enable_if_t<!std::is_convertible<Slot, const char *>::value, int> = 0>
    QMetaObject::Connection connectChanged(const QString &key, const Receiver *receiver, Slot slot)
    {
        return QObject::connect(notifierFor(key), &ConfigChanged::changed, receiver, slot);
    }
    // The counterpart: disconnects the receiver's slot from the key's
    // notifier; a key without a notifier is ignored (none is created).
    void disconnectChanged(QString key, QObject *receiver, const char *slot);
    // The notifier of a key, or null when nobody connected to it.
    ConfigChanged *changeNotifier(const QString &key) const;
    // The notifier of a key, made on first use (as connectChanged makes it),
    // for connections to its changed(QString) by member pointer or functor.
    ConfigChanged *notifierFor(const QString &key);
    // Announces every key at once: the coalesced changed() signal and every
    // existing per-key notifier that is not pending already (after a file
    // or a session has been applied).
    void notifyOfEverything();
    // Schedules the coalesced changed() signal alone (a dialog that put
    // back the values it had shown).
    void announceChanged() { notifyOfChange(); }

    // --- Sub-configurations and lists -----------------------------------------

    EditorConfig *editorConfig() const { return m_editorConfig; }
    OrqConfig *orqConfig() const { return m_orqConfig; }

    RecentlyUsedItemsModel *recentExecutablesModel() const { return m_recentExecutables; }
    RecentlyUsedItemsModel *recentArgumentsModel() const { return m_recentArguments; }
    RecentlyUsedItemsModel *recentMpiArgumentsModel() const { return m_recentMpiArguments; }
    RecentlyUsedItemsModel *recentInputFilesModel() const { return m_recentInputFiles; }
    RecentlyUsedItemsModel *recentWorkingDirectoriesModel() const { return m_recentWorkingDirectories; }
    RecentlyUsedItemsModel *recentFindInFilesModel() const { return m_recentFindInFiles; }

    // The launch part, as it travels to the far side.
    LaunchConfig &launchConfig() { return *this; }
    const LaunchConfig &launchConfig() const { return *this; }
    // A launch context on the current portal, initialised with a copy of the
    // launch part, whose node and host answers come back into this
    // configuration. It has no Qt parent: the caller owns it.
    LaunchContext *createLaunchContext(QObject *parent = nullptr);

    // --- Launch ---------------------------------------------------------------

    // arguments(), mpiName(), mpiEnabled(), overrideMpiRun(), nodeMap(),
    // inputFile(), inputFileEnabled(), queue settings, specify flags,
    // procsPerNode(), submitScalar(), useSessionCookies(), useFindArch(),
    // useCudaSoftwarePreemption(), mpirunIsScript(), copyFiles(), commWorld(),
    // expressLaunchMode(), attachModeEnabled(), manualLaunchModeEnabled(),
    // coreModeEnabled(), attachList(), singleProcessMode(), metaSession(),
    // dryRun(), offlineFrames() come from the launch part.
    QString applicationPath() const { return application(); }
    void setApplicationPath(const QString &path) { setApplication(path); }
    QString targetName() const { return m_targetName; }
    QString mpiRun(int mode = CurrentRunMode) const;
    QStringList mpiArguments(int mode = CurrentRunMode) const;
    int numProcesses() const { return m_numProcesses; }
    int numNodes() const { return m_numNodes; }
    int numMpcTasks() const { return m_numMpcTasks; }
    int numOpenMPThreads() const { return m_numOpenMPThreads; }
    bool openMPEnabled() const { return m_openMPEnabled; }
    // The OpenMP thread count the job takes: -1 when OpenMP is off or no
    // count is set, in attach mode, and in manual-launch mode, whose programs
    // the user starts (the stored setting waits for the next Run).
    int jobOpenMPThreads() const
    {
        return m_openMPEnabled && !attachModeEnabled() && !manualLaunchModeEnabled() ? m_numOpenMPThreads : -1;
    }
    bool linkProcsAndNodesInTheMPIConfigurationWidget() const { return m_linkProcsAndNodes; }
    QString workingDirectory() const { return m_workingDirectory; }
    void setWorkingDirectory(const QString &directory) { m_workingDirectory = directory; }
    AttachList entireJobAttachList() const { return m_entireJobAttachList; }
    int maxDebuggersPerNode() const { return m_maxDebuggersPerNode; }
    bool quickRestart() const { return m_quickRestart; }
    bool isSilent() const { return m_isSilent; }
    // The "norun" option: the job is not launched. Set by the debugger's
    // argument applier; not part of the launch part's stream form.
    bool noRunModeEnabled() const { return m_noRunModeEnabled; }
    void setNoRunModeEnabled(bool on) { m_noRunModeEnabled = on; }
    // "use queue" is set and the launch is neither an attach, a manual
    // launch nor a no-run launch: the job goes to the queue.
    bool queueSubmissionInEffect() const
    {
        return queueUsed() && !attachModeEnabled() && !manualLaunchModeEnabled() && !m_noRunModeEnabled;
    }
    QString systemRoot() const { return m_systemRoot; }
    int internalDirsMode() const { return m_internalDirsMode; }
    bool useSharedSymbolCache() const { return m_useSharedSymbolCache; }
    void setUseSharedSymbolCache(bool on) { m_useSharedSymbolCache = on; }
    QString checkpointProvider() const { return m_checkpointProvider; }
    bool rootWorkersGroupsEnabled() const { return m_rootWorkersGroupsEnabled; }
    StringMap signalDispositions() const { return m_signalDispositions; }
    // The default debugger as stored (defaultDebugger() checks it).
    QString storedDefaultDebugger() const { return m_defaultDebugger; }
    // Stores a non-empty name and requests changed(); an empty text is ignored.
    void setDefaultDebugger(const QString &name);

    bool isMultiProcessLaunch();
    int effectiveNumProcesses();

    // The extra launch arguments of one session and their companion list,
    // kept in the launch part (its preload libraries and their companions)
    // so that they travel to the launch side with it; empty texts are not
    // added.
    QStringList extraArguments() const { return preloadLibraries(); }
    QStringList extraMpiArguments() const { return preloadCompanions(); }
    void addExtraArgument(const QString &argument);
    void addExtraMpiArgument(const QString &argument);
    void clearExtraArguments();

    // Command-line start-up locations by kind, and expressions evaluated at
    // every stop; filled by the debugger's command-line applier.
    void addCommandLinePoint(int kind, const QString &text);
    QStringList commandLineBreakpoints(int kind) const { return m_startupLocations.value(kind); }
    QMap<int, QStringList> startupLocations() const { return m_startupLocations; }
    bool hasStartupLocations() const;
    void addStartupExpression(const QString &expression);
    QStringList startupExpressions() const { return m_startupExpressions; }
    void clearStartupExpressions() { m_startupExpressions.clear(); }

    // --- GPU, node --------------------------------------------------------------

    bool cudaEnabled() const { return m_cudaEnabled; }
    bool rocmEnabled() const { return m_rocmEnabled; }
    void setCudaEnabled(bool on);
    void setRocmEnabled(bool on);
    // The GPU flag set and the launch part not in core-file mode.
    bool isCudaActive() const;
    bool isRocmActive() const;
    bool isGpuDebuggingActive() const { return isCudaActive() || isRocmActive(); }
    QString nodeOs() const { return m_nodeOs; }
    QString kyrDebuggerVersion() const { return m_kyrDebuggerVersion; }

    // --- Memory debugging -------------------------------------------------------

    bool memoryDebuggingEnabled() const { return m_memoryDebuggingEnabled; }
    bool memoryDebuggingTemporarilyDisabled() const { return m_memoryDebuggingTemporarilyDisabled; }
    bool memoryDebuggingTemporarilyEnabled() const { return m_memoryDebuggingTemporarilyEnabled; }
    // Enabled or temporarily enabled, and not temporarily disabled.
    bool isMemoryDebuggingOn() const;
    QString memoryDebuggingSetting() const { return m_memoryDebuggingSetting; }
    int memoryDebuggingInterval() const { return m_memoryDebuggingInterval; }
    // The preload as stored (memoryDebuggingPreload() checks it).
    QString storedMemoryDebuggingPreload() const { return m_memoryDebuggingPreload; }
    QString memoryDebuggingGuardPageOptions() const { return m_memoryDebuggingGuardPageOptions; }
    bool memoryDebuggingBacktracesEnabled() const { return m_memoryDebuggingBacktracesEnabled; }
    ProcessRankSet memoryDebuggingSubset() const { return m_memoryDebuggingSubset; }
    bool memoryDebuggingThresholdEnabled() const { return m_memoryDebuggingThresholdEnabled; }
    int memoryDebuggingThreshold() const { return m_memoryDebuggingThreshold; }
    QStringList customAllocators() const { return m_customAllocators; }
    bool cudaMemcheck() const { return m_cudaMemcheck; }
    void setCudaMemcheck(bool on) { m_cudaMemcheck = on; }
    int leakReportTopRanks() const { return m_leakReportTopRanks; }
    int leakReportTopLocations() const { return m_leakReportTopLocations; }
    int leakReportTopCallPaths() const { return m_leakReportTopCallPaths; }
    void setLeakReportTopRanks(int count) { m_leakReportTopRanks = count; }
    void setLeakReportTopLocations(int count) { m_leakReportTopLocations = count; }
    void setLeakReportTopCallPaths(int count) { m_leakReportTopCallPaths = count; }
    // The rank set of all ranks: 0 up to 2147483647 (exclusive).
    static ProcessRankSet allRanks();

    // --- Stops and messages -----------------------------------------------------

    bool stopAtAbort() const { return m_stopAtAbort; }
    bool stopAtExit() const { return m_stopAtExit; }
    bool stopOnThrow() const { return m_stopOnThrow; }
    bool stopOnCatch() const { return m_stopOnCatch; }
    bool stopOnFork() const { return m_stopOnFork; }
    bool stopOnExec() const { return m_stopOnExec; }
    bool stopOnCudaKernelLaunch() const { return m_stopOnCudaKernelLaunch; }
    bool showOutdatedSourceFileMessages() const { return m_showOutdatedSourceFileMessages; }
    bool showDefaultBreakpointMessages() const { return m_showDefaultBreakpointMessages; }
    bool showUserDefinedBreakpointMessages() const { return m_showUserDefinedBreakpointMessages; }
    bool showSignalMessages() const { return m_showSignalMessages; }
    bool showFatalSignalMessages() const { return m_showFatalSignalMessages; }
    bool showMemoryDebuggingErrorMessages() const { return m_showMemoryDebuggingErrorMessages; }
    bool showWatchpointMessages() const { return m_showWatchpointMessages; }
    bool showCudaKernelLaunchMessages() const { return m_showCudaKernelLaunchMessages; }
    bool showLintTimeout() const { return m_showLintTimeout; }

    // --- Views, window, appearance ------------------------------------------------

    bool showControlFlowStatementVariables() const { return m_showControlFlowStatementVariables; }
    bool sortMembersAlphabetically() const { return m_sortMembersAlphabetically; }
    int currentLineVariablesNameWidth() const { return m_currentLineVariablesNameWidth; }
    int localVariablesNameWidth() const { return m_localVariablesNameWidth; }
    bool parallelStackShowThreads() const { return m_parallelStackShowThreads; }
    int parallelStackPreferredMode() const { return m_parallelStackPreferredMode; }
    bool autoAlignStackFrames() const { return m_autoAlignStackFrames; }
    bool forkedChildrenHidden() const { return m_forkedChildrenHidden; }
    QString dockWindows() const { return m_dockWindows; }
    QSize windowSize() const { return m_windowSize; }
    bool iconCreated() const { return m_iconCreated; }
    bool overrideSystemFontSettings() const { return m_overrideSystemFontSettings; }
    QString globalFontName() const { return m_globalFontName; }
    int globalFontSize() const { return m_globalFontSize; }
    bool outputViewerUsesFixedWidthFont() const { return m_outputViewerUsesFixedWidthFont; }
    QString style() const { return m_style; }
    QString systemStyleName() const { return m_systemStyleName; }
    // The font taken from the application at construction.
    QFont originalFont() const { return m_font; }

    // Applies the configured style (nothing when KYR_NO_STYLE is on),
    // wrapped by the application style that the GUI shell installs here.
    void applyStyle();
    typedef QStyle *(*StyleWrapper)(QStyle *base);
    static void setStyleWrapper(StyleWrapper wrapper);
    // Applies the configured font, or the one taken at construction.
    void applyGlobalFont();

    // --- Remote connections -------------------------------------------------------

    bool remoteLaunchEnabled() const { return m_remoteLaunchEnabled; }
    QList<RemoteLaunchSettings> remoteLaunchSettings() const { return m_remoteLaunchSettings; }
    RemoteLaunchSettings currentRemoteLaunchSettings() const { return m_currentRemoteLaunchSettings; }
    QStringList remoteLaunchSettingsNames() const;
    QList<int> remoteLaunchSettingsIds() const;
    // Fields of the current entry.
    QString remoteLaunchDisplayName() const { return m_currentRemoteLaunchSettings.displayName(); }
    QString remoteHost() const { return m_currentRemoteLaunchSettings.hostName; }
    int remoteLaunchId() const { return m_currentRemoteLaunchSettings.id; }
    QString remoteInstallDirectory() const { return m_currentRemoteLaunchSettings.installDirectory; }
    // In native form.
    QString remotePrivateKeyPath() const;
    QString remoteScript() const { return m_currentRemoteLaunchSettings.remoteScript; }
    QString remoteConfigFile(bool expand = false) const;
    bool useLocalSourceFiles() const { return m_currentRemoteLaunchSettings.alwaysLookForSourceFilesLocally; }
    bool proxyThroughLoginNode() const { return m_currentRemoteLaunchSettings.proxyThroughLoginNode; }
    int remoteKeepAliveInterval() const { return m_currentRemoteLaunchSettings.keepAliveInterval; }
    // The older remote-launch flag and installation path ("remote launch").
    bool olderRemoteLaunchEnabled() const { return m_olderRemoteLaunchEnabled; }
    QString olderRemoteLaunchPath() const { return m_olderRemoteLaunchPath; }
    void setOlderRemoteLaunchEnabled(bool on) { m_olderRemoteLaunchEnabled = on; }
    void setOlderRemoteLaunchPath(const QString &path) { m_olderRemoteLaunchPath = path; }
    // The older per-host list ("vedavo devoze host settings"), filled only
    // by reading; keyed by host name, in the order read.
    QList<RemoteLaunchSettings> &olderHostSettings() { return m_olderHostSettings; }
    const QList<RemoteLaunchSettings> &olderHostSettings() const { return m_olderHostSettings; }

    // --- Tools, directories ---------------------------------------------------------

    QStringList plugins() const { return m_plugins; }
    void setPlugins(const QStringList &names);
    bool versionControlInformationEnabled() const { return m_versionControlInformationEnabled; }
    bool needsTraceChanges() const { return m_needsTraceChanges; }
    bool runOnce() const { return m_runOnce; }
    void setRunOnce(bool on) { m_runOnce = on; }
    // Minutes between the logbook snapshots of an unattended run; 0: none.
    int snapshotInterval() const { return m_snapshotInterval; }
    void setSnapshotInterval(int minutes) { m_snapshotInterval = minutes; }
    // Session-only values of the command line, never saved: the run is
    // unattended ("offline") and the file its log is written to (absolute;
    // empty for none).
    bool isOffline() const { return m_offline; }
    void setOffline(bool on) { m_offline = on; }
    QString offlineOutputFile() const { return m_offlineOutputFile; }
    void setOfflineOutputFile(const QString &path) { m_offlineOutputFile = path; }
    // The older MPI argument history ("arguments"), filled only by reading.
    QStringList &oldMpiArgumentHistory() { return m_oldMpiArgumentHistory; }

    // --- Values resolved on the far side ------------------------------------------------

    QString coreFile(bool expand = false) const;
    QString groupsFile(bool expand = false) const;
    QString nodeListFile(bool expand = false) const;
    QString mpiEnvironmentVariables(bool expand = false) const;
    // Expanded once and cached until clearExpandedSharedDirectory().
    QString sharedDirectory(bool expand = false);
    // A shared directory as the launch reads it (expandSharedDirectory of
    // the stored one is what sharedDirectory(true) gives): with the local
    // portal as this machine's path ("~", "$HOME/...", %NAME%); with a far
    // portal expanded there, a leading "~" being the far home directory.
    // The check before a launch reads a typed directory the same way.
    static QString expandSharedDirectory(const QString &directory);
    // NAME=value texts for MPI launches (OMP_NUM_THREADS added when the job
    // takes a thread count, jobOpenMPThreads()).
    QStringList mpiEnvironment() const;
    // The cached description of the configured MPI implementation, fetched
    // when the cache is not valid; MPI is switched off (silently) when the
    // answer is not valid or its family is "none".
    MPIVersionInfo mpiVersionInfo();
    // Asks the far side; a default (not valid) record when the call fails.
    MPIVersionInfo fetchMPIVersionInfo(const QString &name);
    // The stored default debugger when the far side lists it, else "default".
    QString defaultDebugger() const;
    // The stored preload as this configuration's job would use it: none
    // while memory debugging is in force for a job under an MPI whose launch
    // cannot preload it. A job without MPI starts the program itself and
    // takes the preload; memoryDebuggingPreloadFor() asks for a job with or
    // without MPI as given (the Run dialog's tick before it is saved).
    QString memoryDebuggingPreload();
    QString memoryDebuggingPreloadFor(bool mpiJob);
    // Whether a job takes a preloaded library at all: none while the
    // switch SKIP_PRELOADS is on; otherwise one without MPI always, one
    // under MPI when the configured MPI's launch can take it.
    // What every check of a preload asks, with the job's MPI as it stands
    // where it is asked.
    bool preloadsLibrariesFor(bool mpiJob);
    QString localDirectory(const QString &key) const;
    QString remoteDirectory(const QString &key) const;

    // --- Other operations -------------------------------------------------------------

    // Sets again what the clean-configuration mode and offline start-up reset.
    void resetUserSettings();
    // Reads the file (any category) into the configuration; when it cannot
    // be read, or is no configuration file, false and `problem` (when
    // given) says why, and nothing is applied. Read, its entries that the
    // configuration does not know (those `unrecognised` reports) go to
    // `unknown` (when given), one line of text each naming the key, its
    // block and its line in the file; the rest is applied.
    bool importFile(const QString &path, QString *problem = nullptr, QStringList *unknown = nullptr);
    void importLegacyConfig();
    QString legacyImportPath() const { return m_legacyImportPath; }
    // Brings values read from an older file up to date (after applying it).
    void upgradeFromVersion(const ConfigFileDescriptor &descriptor);
    // Copies the default file to the descriptor's path on the far side when
    // the descriptor's file does not exist there (user and system only).
    void ensureConfigFileExists(const ConfigFileDescriptor &descriptor);

    // The three descriptors and the version of the file being applied.
    ConfigFileDescriptor &inMemoryDescriptor() { return m_inMemoryDescriptor; }
    ConfigFileDescriptor &systemDescriptor() { return m_systemDescriptor; }
    ConfigFileDescriptor &userDescriptor() { return m_userDescriptor; }
    int applyingVersion() const { return m_applyingVersion; }
    void setApplyingVersion(int version) { m_applyingVersion = version; }

    // Backed-up entries: category -> section -> key -> value.
    typedef QMap<int, QMap<QString, QMap<QString, QString>>> BackedUpEntries;
    BackedUpEntries &backedUpEntries() { return m_backedUpEntries; }

    // QShutdown: writes both files (saveAll) and reports finished at once.
    void shutdown(bool autoDelete) override;

    // --- Configuration files (defined with the configuration file code) ------------

    // Reads the user, then the system file; whether the system file (or a
    // legacy import) was read.
    bool read();
    bool loadSystemConfig();
    void locateUserConfig(ArgParser *parser);
    void locateSystemConfig();
    // False when no file could be read or it is no configuration file;
    // `problem`, when given, then says why.
    bool readConfigFile(ConfigFileDescriptor &descriptor, QString *problem = nullptr);
    void applyConfigFile(ConfigFileDescriptor &descriptor);
    void applyEnvironmentOverrides();
    void dispatchConfigEntry(const ConfigFileDescriptor &descriptor, const QString &section, const QString &key,
                             const QString &value);
    void backUpEntry(const ConfigFileDescriptor &descriptor, const QString &section, const QString &key,
                     const QString &value);
    // Reads the node list file into the node map.
    void loadNodeList();
    void fillConfigDescriptor(ConfigFileDescriptor &descriptor);

    // One plain key of the configuration files: its section and name, the
    // files that write it, how a value read is applied and how the setting
    // is written (configkeytable.cpp holds them all).
    struct ConfigKey {
        // Which files write the key: none (an older name, read only), the
        // user's, the system's and sessions', or the system's only.
        enum class Written { Never, User, System, SystemOnly };
        using Reader = std::function<void(KyrConfig &, const ConfigFileDescriptor &, const QString &key,
                                          const QString &value)>;
        using Writer = std::function<QString(KyrConfig &)>;
        QString section;
        QString key;
        Written written = Written::Never;
        Reader read;                                 // null: accepted and dropped
        Writer write;                                // null: never written
        std::function<bool(KyrConfig &)> writtenWhen; // null: whenever its files are
    };
    void writeConfigText(ConfigFileDescriptor &descriptor, QTextStream &stream);
    // False when the file was not written; `problem`, when given, then says
    // why (the detail of the warning it logs).
    bool writeConfigFile(ConfigFileDescriptor &descriptor, QString *problem = nullptr);
    // Both files, or the system file alone. A save that fails tells
    // settingsNotSaved, once for the same failures until a save succeeds.
    void saveAll();
    void saveSystemConfig();
    void writeNodeListFiles();
    // Saveable: the session form (save with the file code, load with the
    // session-file code).
    void save(QXmlStreamWriter &writer, bool partial) override;
    bool load(const QDomElement &element, bool partial) override;

public slots:
    // Launch.
    void setArguments(QString arguments);
    void setTargetName(QString name);
    void setMPIName(QString name);
    void setMPIEnabled(bool on);
    void setMpiRun(QString mpirun, int mode = CurrentRunMode);
    void setOverrideMpiRun(bool on);
    void setMpiArguments(QStringList arguments, int mode = CurrentRunMode);
    void setMPIEnvironmentVariables(QString variables);
    void setNumProcesses(int count);
    void setNumNodes(int count);
    void setNumMpcTasks(int count);
    void setNumOpenMPThreads(int count);
    void setOpenMPEnabled(bool on);
    void setProcsPerNode(int count);
    void setSpecifyNumProcs(bool on);
    void setSpecifyNumNodes(bool on);
    void setSpecifyProcsPerNode(bool on);
    void setLinkProcsAndNodesInTheMPIConfigurationWidget(bool on);
    void setQueueUsed(bool on);
    void setQueueTemplateFile(QString file);
    void setQueueSubmitCommand(QString command);
    void setQueueCancelCommand(QString command);
    void setQueueDisplayCommand(QString command);
    void setQueueJobRegExp(QString regExp);
    void setQueueTemplateVariables(StringMap variables);
    void setNodeMap(HostInfoMap nodes);
    void setNodeListFile(QString path);
    void setInputFile(QString file);
    void setInputFileEnabled(bool on);
    void setCoreFile(QString file);
    void setSharedDirectory(QString directory);
    void setExpressLaunchMode(bool on);
    void setAttachModeEnabled(bool on);
    void setManualLaunchModeEnabled(bool on);
    void setCoreModeEnabled(bool on);
    void setSingleProcessMode(bool on);
    void setAttachList(AttachList list);
    void setEntireJobAttachList(AttachList list);
    void setMaxDebuggersPerNode(int count);
    void setQuickRestart(bool on);
    void setUseFindArch(bool on);
    void setUseCudaSoftwarePreemption(bool on);
    void setCopyFiles(bool on);
    void setMpirunIsScript(bool on);
    void setUseSessionCookies(bool on);
    void setIsSilent(bool on);
    void setMetaSession(bool on);
    void setDryRun(bool on);
    void setOfflineFrames(int frames);
    void setSignalDispositions(StringMap dispositions);
    void setSystemRoot(QString root);
    void setInternalDirsMode(int mode);
    void setCheckpointProvider(QString provider);
    void setGroupsFile(QString file);
    void setRootWorkersGroupsEnabled(bool on);

    // Node.
    void setNodeOs(QString os);
    void setKyrDebuggerVersion(QString version);
    // Sets the node OS and the debugger version, each only when non-empty.
    void nodeInfoAvailable(QString os, QString dbgVer);

    // Memory debugging.
    void setMemoryDebuggingEnabled(bool on);
    void setMemoryDebuggingTemporarilyDisabled(bool on);
    void setMemoryDebuggingTemporarilyEnabled(bool on);
    void setMemoryDebuggingSetting(QString level);
    void setMemoryDebuggingInterval(int interval);
    void setMemoryDebuggingPreload(QString preload);
    void setMemoryDebuggingGuardPageOptions(QString options);
    void setMemoryDebuggingBacktracesEnabled(bool on);
    void setMemoryDebuggingSubset(ProcessRankSet ranks);
    void setMemoryDebuggingThresholdEnabled(bool on);
    void setMemoryDebuggingThreshold(int percent);
    void setCustomAllocators(QStringList allocators);

    // Stops.
    void setStopAtAbort(bool on);
    void setStopAtExit(bool on);
    void setStopOnThrow(bool on);
    void setStopOnCatch(bool on);
    void setStopOnFork(bool on);
    void setStopOnExec(bool on);
    void setStopOnCudaKernelLaunch(bool on);

    // Messages.
    void setShowOutdatedSourceFileMessages(bool on);
    void setShowDefaultBreakpointMessages(bool on);
    void setShowUserDefinedBreakpointMessages(bool on);
    void setShowSignalMessages(bool on);
    void setShowFatalSignalMessages(bool on);
    void setShowMemoryDebuggingErrorMessages(bool on);
    void setShowWatchpointMessages(bool on);
    void setShowCudaKernelLaunchMessages(bool on);
    void setShowLintTimeout(bool on);

    // Views.
    void setShowControlFlowStatementVariables(bool on);
    void setSortMembersAlphabetically(bool on);
    void setCurrentLineVariablesNameWidth(int width);
    void setLocalVariablesNameWidth(int width);
    void setParallelStackShowThreads(bool on);
    void setParallelStackPreferredMode(int mode);
    void setAutoAlignStackFrames(bool on);
    void setForkedChildrenHidden(bool on);

    // Window and appearance.
    void setDockWindows(QString layout);
    void setWindowSize(QSize size);
    void setIconCreated(bool on);
    void setOverrideSystemFontSettings(bool on);
    void setGlobalFontName(QString family);
    void setGlobalFontSize(int points);
    void setOutputViewerUsesFixedWidthFont(bool on);
    void setStyle(QString style);

    // Remote connections.
    void setRemoteLaunchEnabled(bool on);
    void setRemoteLaunchSettings(QList<RemoteLaunchSettings> settings);
    void setCurrentRemoteLaunchSettings(RemoteLaunchSettings settings);
    void updateRemoteLaunchSettings(RemoteLaunchSettings settings);

    // Tools and directories.
    void setVersionControlInformationEnabled(bool on);
    void setNeedsTraceChanges(bool on);
    void setLocalDirectory(QString key, QString directory);
    void setRemoteDirectory(QString key, QString directory);

    // Defaults and caches.
    void setSystemDefaults();
    void setUserDefaults();
    void clearExpandedSharedDirectory();
    // The number of categories that hold backed-up entries.
    int getBackedUpCount() const;

signals:
    // Something changed (coalesced; one emission per event-loop pass).
    void changed();
    // A save of the files failed: a line for each reason, the paths of the
    // files not written for it and the reason ("PATH, PATH: reason").
    // Emitted only while someone listens, and not again for the same lines
    // until a save has succeeded.
    void settingsNotSaved(const QString &problems);

private slots:
    void notificationDone();
    void notifyOfChange();
    void notifyOfChange(QString key);
    // Reports an unknown block or key of a file being applied.
    void unrecognised(QString block, QString key, QString value);

private:
    void initialise();
    void createRecentLists();

    // The plain keys, and by section and name.
    using ConfigKeyIndex = QHash<QString, QHash<QString, const ConfigKey *>>;
    static const QVector<ConfigKey> &configKeys();
    static const ConfigKeyIndex &configKeyIndex();
    // Writes the plain keys that the descriptor's kind of file holds.
    void writeConfigKeys(ConfigFileDescriptor &descriptor, bool user, bool system, bool systemOnly);
    // Reads an entry of a section whose keys are open (hosts, directories,
    // variables); false when the section is not one of them.
    bool readOpenSection(const QString &section, const QString &key, const QString &value);
    void writeOpenSections(ConfigFileDescriptor &descriptor, bool user, bool system, bool systemOnly);
    void writeBackedUpEntries(ConfigFileDescriptor &descriptor);
    // Makes the program's own settings folder again when the descriptor's
    // file lies there and it has gone (or could not be made at start-up);
    // false, with the reason, when it cannot be made.
    bool ensureSettingsFolder(const ConfigFileDescriptor &descriptor, QString *reason) const;
    // Tells settingsNotSaved about the failed writes of a save, each a path
    // and its reason (see there); none clear what was told.
    void reportSaveProblems(const QVector<QPair<QString, QString>> &problems);
    // Writes each file and tells the window what could not be saved, once.
    void saveFiles(std::initializer_list<ConfigFileDescriptor *> descriptors);

    static KyrConfig *s_instance;

    // Notification.
    QMap<QString, ConfigChanged *> m_notifiers;
    bool m_notificationPending = false;

    // Caches of far-side values.
    MPIVersionInfo m_mpiVersionInfo;
    QString m_expandedSharedDirectory;

    QFont m_font;
    EditorConfig *m_editorConfig = nullptr;
    OrqConfig *m_orqConfig = nullptr;
    RecentlyUsedItemsModel *m_recentExecutables = nullptr;
    RecentlyUsedItemsModel *m_recentArguments = nullptr;
    RecentlyUsedItemsModel *m_recentMpiArguments = nullptr;
    RecentlyUsedItemsModel *m_recentInputFiles = nullptr;
    RecentlyUsedItemsModel *m_recentWorkingDirectories = nullptr;
    RecentlyUsedItemsModel *m_recentFindInFiles = nullptr;

    QMap<int, QStringList> m_startupLocations;
    QStringList m_startupExpressions;
    BackedUpEntries m_backedUpEntries;

    ConfigFileDescriptor m_inMemoryDescriptor;
    ConfigFileDescriptor m_systemDescriptor;
    ConfigFileDescriptor m_userDescriptor;
    // The problems settingsNotSaved told last; empty after a save that
    // succeeded.
    QString m_toldSaveProblems;
    int m_applyingVersion = ConfigVersion;
    // The blocks and keys `unrecognised` reported for the file applied
    // last.
    QList<QPair<QString, QString>> m_unrecognisedEntries;
    QString m_legacyImportPath;

    // Launch.
    QString m_targetName;
    QString m_mpiEnvironmentVariables;
    int m_numProcesses = 1;
    int m_numNodes = 1;
    int m_numMpcTasks = 1;
    int m_numOpenMPThreads = -1;
    bool m_openMPEnabled = false;
    bool m_linkProcsAndNodes = false;
    QString m_nodeListFile;
    QString m_coreFile;
    QString m_workingDirectory;
    AttachList m_entireJobAttachList;
    int m_maxDebuggersPerNode = 128;
    bool m_quickRestart = true;
    bool m_isSilent = false;
    bool m_noRunModeEnabled = false;
    StringMap m_signalDispositions;
    QString m_systemRoot;
    int m_internalDirsMode = 2;
    bool m_useSharedSymbolCache = false;
    QString m_defaultDebugger;
    QString m_checkpointProvider;
    QString m_groupsFile;
    bool m_rootWorkersGroupsEnabled = false;

    // GPU and node.
    bool m_cudaEnabled = false;
    bool m_rocmEnabled = false;
    QString m_nodeOs;
    QString m_kyrDebuggerVersion;

    // Memory debugging.
    bool m_memoryDebuggingEnabled = false;
    bool m_memoryDebuggingTemporarilyDisabled = false;
    bool m_memoryDebuggingTemporarilyEnabled = false;
    QString m_memoryDebuggingSetting;
    int m_memoryDebuggingInterval = -1;
    QString m_memoryDebuggingPreload;
    // The preload was set in this run (the memory debugging options), not
    // read from a file: an MPI that cannot take it is then the options'
    // note to tell, not a warning about the system configuration file.
    bool m_memoryDebuggingPreloadSetHere = false;
    QString m_memoryDebuggingGuardPageOptions;
    bool m_memoryDebuggingBacktracesEnabled = true;
    ProcessRankSet m_memoryDebuggingSubset;
    bool m_memoryDebuggingThresholdEnabled = false;
    int m_memoryDebuggingThreshold = 90;
    QStringList m_customAllocators;
    bool m_cudaMemcheck = false;
    int m_leakReportTopRanks = 8;
    int m_leakReportTopLocations = 8;
    int m_leakReportTopCallPaths = 8;

    // Stops and messages.
    bool m_stopAtAbort = true;
    bool m_stopAtExit = false;
    bool m_stopOnThrow = false;
    bool m_stopOnCatch = false;
    bool m_stopOnFork = false;
    bool m_stopOnExec = false;
    bool m_stopOnCudaKernelLaunch = true;
    bool m_showOutdatedSourceFileMessages = true;
    bool m_showDefaultBreakpointMessages = true;
    bool m_showUserDefinedBreakpointMessages = true;
    bool m_showSignalMessages = true;
    bool m_showFatalSignalMessages = true;
    bool m_showMemoryDebuggingErrorMessages = true;
    bool m_showWatchpointMessages = true;
    bool m_showCudaKernelLaunchMessages = true;
    bool m_showLintTimeout = true;

    // Views, window, appearance.
    bool m_showControlFlowStatementVariables = false;
    bool m_sortMembersAlphabetically = false;
    int m_currentLineVariablesNameWidth = 170;
    int m_localVariablesNameWidth = 170;
    bool m_parallelStackShowThreads = false;
    int m_parallelStackPreferredMode = 1;
    bool m_autoAlignStackFrames = true;
    bool m_forkedChildrenHidden = true;
    QString m_dockWindows;
    QSize m_windowSize;
    bool m_iconCreated = false;
    bool m_overrideSystemFontSettings = false;
    QString m_globalFontName;
    int m_globalFontSize = 0;
    bool m_outputViewerUsesFixedWidthFont = true;
    QString m_style;
    QString m_systemStyleName;

    // Remote connections.
    bool m_remoteLaunchEnabled = false;
    QList<RemoteLaunchSettings> m_remoteLaunchSettings;
    RemoteLaunchSettings m_currentRemoteLaunchSettings;
    bool m_olderRemoteLaunchEnabled = false;
    QString m_olderRemoteLaunchPath;
    QList<RemoteLaunchSettings> m_olderHostSettings;

    // Tools.
    QStringList m_plugins;
    bool m_versionControlInformationEnabled = false;
    bool m_needsTraceChanges = false;
    bool m_runOnce = false;
    int m_snapshotInterval = 0;
    bool m_offline = false;
    QString m_offlineOutputFile;
    QStringList m_oldMpiArgumentHistory;
};

// Writes the in-memory descriptor's text form (writeConfigText).
QTextStream &operator<<(QTextStream &stream, KyrConfig &config);
