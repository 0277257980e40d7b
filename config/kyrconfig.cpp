/*
 * Keeps the settings of the running tool, gives them defaults, adapts values read from older files
 * and announces changes. Settings that describe a launch are mostly stored in the LaunchConfig
 * part, the rest in fields here. A setter announces its change, if at all, through the general
 * changed() signal, merged to one per burst, or through a ConfigChanged notifier found by a key
 * string. Values that depend on the far side are fetched through Portal when asked for, and a few
 * are cached until something clears them. Child objects and file descriptors must exist before the
 * defaults are applied.
 */
#include "config/kyrconfig.h"

#include <QApplication>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QMetaObject>
#include <QPalette>
#include <QProxyStyle>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleFactory>
#include <QTimer>

#include <algorithm>
#include <limits>
#include <mutex>

#include "common/environmentlist.h"
#include "common/envswitches.h"
#include "common/productpaths.h"
#include "common/textexpansion.h"
#include "common/timinglog.h"
#include "config/argparser.h"
#include "config/baseargparser.h"
#include "config/configchanged.h"
#include "config/editorconfig.h"
#include "config/interactivetoolargparser.h"
#include "config/launchcontext.h"
#include "config/morvanetool.h"
#include "config/orqconfig.h"
#include "config/recentlyuseditemsmodel.h"
#include "libs/util-gui/filedialog.h"
#include "libs/util/pathstring.h"
#include "portal/debuggers.h"
#include "portal/localportal.h"
#include "portal/portal.h"
#include "portal/portalutils.h"
#include "portal/sessionlaunch.h"
#include "portal/systeminfo.h"

namespace ConfigKeys {
// Notifiers are found by these exact strings, so a receiver and the setter must use the same
// constant; a key spelled differently gets a notifier of its own that no setter here triggers,
// without any error.
const QString memoryDebugging = QStringLiteral("memdebug");
const QString memoryDebuggingTemporary = QStringLiteral("memdebug temp");
const QString stops = QStringLiteral("stops");
const QString messages = QStringLiteral("messages");
const QString defaultBreakpoints = QStringLiteral("default breakpoints");
const QString outdatedSourceFile = QStringLiteral("outdated source file");
const QString showLintTimeout = QStringLiteral("show cppcheck timeout");
const QString showControlFlowStatementVariables = QStringLiteral("show control flow statement variables");
const QString sortMembersAlphabetically = QStringLiteral("sort members alphabetically");
const QString signalDispositions = QStringLiteral("signal dispositions");
const QString queueTemplateVariables = QStringLiteral("queue template variables");
const QString mpirunDir = QStringLiteral("mpirun dir");
const QString mpi = QStringLiteral("mpi");
const QString remoteLaunchEnabled = QStringLiteral("vedavo devoze enabled");
const QString remoteLaunchSettings = QStringLiteral("vedavo devoze settings");
const QString cudaEnabled = QStringLiteral("cuda enabled");
const QString rocmEnabled = QStringLiteral("rocm enabled");
const QString plugins = QStringLiteral("plugins");
} // namespace ConfigKeys

KyrConfig *KyrConfig::s_instance = nullptr;

namespace {

const int AllRanksEnd = 2147483647;

// False also for a plain QCoreApplication or when there is no application object yet. Widget
// fonts, styles and message boxes need a QApplication, so code that touches them asks here first.
bool isGuiApplication()
{
    return qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr;
}

// Once per process: the debugger names the far side offers.
const QStringList &farDebuggerNames()
{
    static std::once_flag once;
    static QStringList names;
    // The first call settles the list for the rest of the process. If there is no portal, no
    // debugger service or no valid answer at that moment, the list stays empty and is not asked
    // for again, so the connection should be up before defaultDebugger() is first called.
    std::call_once(once, [] {
        Debuggers *debuggers = Portal::instance() ? Portal::debuggers() : nullptr;
        if (!debuggers)
            return;
        const Maybe<QStringList> answer = debuggers->getDebuggerNames();
        if (answer.isValid())
            names = answer.value();
    });
    return names;
}

// Warned-once flags of the process.
bool s_defaultDebuggerWarned = false;
bool s_preloadWarned = false;

QString expandOnFarSide(const QString &text)
{
    Portal *portal = Portal::instance();
    return portal ? portal->expandVariables(text) : text;
}

// The slot argument of connectChanged: a signature with or without the
// code that SLOT() puts in front.
QByteArray slotMethod(const char *slot)
{
    QByteArray method(slot ? slot : "");
    if (method.isEmpty())
        return method;
    // SLOT() and SIGNAL() put a digit in front, and no C++ method name can start with a digit, so
    // the first character tells the two forms apart. A bare refresh(const QString &) is normalised
    // and becomes 1refresh(QString); a string made by SLOT() passes unchanged.
    const char code = method.at(0);
    if (code != '0' + QSLOT_CODE && code != '0' + QSIGNAL_CODE)
        method = QMetaObject::normalizedSignature(method.constData()).prepend('0' + QSLOT_CODE);
    return method;
}

} // namespace

// --- Construction -------------------------------------------------------------------

KyrConfig::KyrConfig(ArgParser *parser) : QObject(), Saveable(QStringLiteral("configuration"), 0, false)
{
    const TimingLog::Scope timed(QStringLiteral("Creating KyrConfig from ArgParser"));
    // The config option wins over the KYRCONFIG variable. The path is only remembered here;
    // importLegacyConfig reads the file when it is called. A null parser or one of another kind
    // fails the cast and leaves the variable as the one source.
    if (auto *interactive = qobject_cast<InteractiveToolArgParser *>(parser))
        m_legacyImportPath = interactive->configFile();
    if (m_legacyImportPath.isEmpty() && qEnvironmentVariableIsSet("KYRCONFIG"))
        m_legacyImportPath = QFile::decodeName(qgetenv("KYRCONFIG"));
    // Runs before the two locate calls, since initialise assigns new file descriptors and would
    // wipe out anything already stored in them.
    initialise();
    locateSystemConfig();
    locateUserConfig(parser);
}

KyrConfig::KyrConfig(const QString &systemPath, const QString &userPath)
    : QObject(), Saveable(QStringLiteral("configuration"), 0, false)
{
    const TimingLog::Scope timed(QStringLiteral("Creating KyrConfig instance from files"));
    initialise();
    // Set after initialise, which replaces both descriptors; paths stored earlier would be lost.
    m_systemDescriptor.path = systemPath;
    m_userDescriptor.path = userPath;
}

KyrConfig::~KyrConfig()
{
    // A later KyrConfig takes over s_instance. With A built before B, destroying A must leave
    // instance() returning B, so the pointer is cleared only by the object it points to.
    if (s_instance == this)
        s_instance = nullptr;
}

KyrConfig *KyrConfig::instance()
{
    return s_instance;
}

void KyrConfig::initialise()
{
    setObjectName(QStringLiteral("config"));
    // Taken before this object's applyGlobalFont() can replace the application font, so that
    // turning the override off can bring it back.
    m_font = isGuiApplication() ? QApplication::font() : QFont();
    m_notificationPending = false;
    // Set before the child objects are made, so code they run that calls instance() already finds
    // this object, though its defaults are not filled in yet.
    s_instance = this;

    m_editorConfig = new EditorConfig(this);
    connect(m_editorConfig, &EditorConfig::unrecognised, this, &KyrConfig::unrecognised);
    // Both overloads are relayed: the one without an argument ends in the merged changed() signal,
    // the one with a key in the notifier of that key.
    connect(m_editorConfig, QOverload<>::of(&EditorConfig::editorConfigChanged), this,
            QOverload<>::of(&KyrConfig::notifyOfChange));
    connect(m_editorConfig, QOverload<QString>::of(&EditorConfig::editorConfigChanged), this,
            QOverload<QString>::of(&KyrConfig::notifyOfChange));

    m_orqConfig = new OrqConfig(this);
    connect(m_orqConfig, &OrqConfig::unrecognised, this, &KyrConfig::unrecognised);
    connect(m_orqConfig, &OrqConfig::orqConfigChanged, this, QOverload<QString>::of(&KyrConfig::notifyOfChange));

    // Connected during construction, ahead of receivers that connect later, and slots run in
    // connection order. The pending flag is therefore down before they run, and a setter called
    // from one of them schedules another changed() instead of being swallowed.
    connect(this, &KyrConfig::changed, this, &KyrConfig::notificationDone);

    createRecentLists();

    m_inMemoryDescriptor = ConfigFileDescriptor(AllConfigCategory);
    m_inMemoryDescriptor.version = ConfigVersion;
    // The descriptors come before the defaults, because setSystemDefaults and setUserDefaults
    // write a version into them that a later assignment would drop.
    m_systemDescriptor = ConfigFileDescriptor(SystemConfigCategory, QStringLiteral("system.config"),
                                              QStringLiteral("config.kyr"));
    m_userDescriptor = ConfigFileDescriptor(UserConfigCategory, QStringLiteral("user.config"),
                                            QStringLiteral("config.kyr"));
    setSystemDefaults();
    // Near the end because it calls into m_editorConfig and m_orqConfig, which have to exist by
    // now.
    setUserDefaults();
}

void KyrConfig::createRecentLists()
{
    RecentlyUsedItemsModel **lists[] = {&m_recentExecutables, &m_recentArguments, &m_recentMpiArguments,
                                        &m_recentInputFiles, &m_recentWorkingDirectories, &m_recentFindInFiles};
    for (RecentlyUsedItemsModel **list : lists) {
        *list = new RecentlyUsedItemsModel(RecentlyUsedCapacity);
        (*list)->setParent(this);
    }
}

// --- Defaults ---------------------------------------------------------------------------

ProcessRankSet KyrConfig::allRanks()
{
    // Built the same way each time, so that upgradeFromVersion can compare a stored subset with it
    // and see whether the ranks were narrowed.
    ProcessRankSet ranks;
    ranks.addRange(0, AllRanksEnd);
    return ranks;
}

// Writes the fields and the LaunchConfig part directly, not through the setters of this class, so
// no notifyOfChange call is made here. A caller that restores the defaults while views are open
// has to announce it, for example with notifyOfEverything().
void KyrConfig::setSystemDefaults()
{
    m_systemDescriptor.version = ConfigVersion;
    // Comes first, as it would undo the LaunchConfig values set further down.
    LaunchConfig::reset();
    // This and the expanded directory are caches derived from the MPI name and the shared
    // directory; kept, they would answer for settings that are gone.
    m_mpiVersionInfo = MPIVersionInfo();
    m_expandedSharedDirectory.clear();

    m_mpiEnvironmentVariables.clear();
    m_numProcesses = 1;
    m_numNodes = 1;
    m_numMpcTasks = 1;
    m_numOpenMPThreads = -1;
    m_openMPEnabled = false;
    m_linkProcsAndNodes = false;
    HostInfoMap nodes;
    nodes.insert(QStringLiteral("localhost"), true);
    LaunchConfig::setNodeMap(nodes);
    m_nodeListFile.clear();
    m_coreFile.clear();
    m_workingDirectory.clear();
    m_groupsFile.clear();
    m_maxDebuggersPerNode = 128;
    m_quickRestart = true;
    LaunchConfig::setUseFindArch(false);
    LaunchConfig::setUseCudaSoftwarePreemption(false);
    LaunchConfig::setCopyFiles(false);
    m_signalDispositions.clear();
    m_useSharedSymbolCache = false;
    m_defaultDebugger = QStringLiteral("default");
    m_checkpointProvider = QStringLiteral("GDB");
    m_rootWorkersGroupsEnabled = false;

    m_cudaEnabled = false;
    m_rocmEnabled = false;
    m_nodeOs = QStringLiteral("unknown");
    m_kyrDebuggerVersion = QStringLiteral("unknown");

    m_memoryDebuggingEnabled = false;
    m_memoryDebuggingTemporarilyDisabled = false;
    m_memoryDebuggingTemporarilyEnabled = false;
    m_memoryDebuggingSetting = QStringLiteral("none");
    m_memoryDebuggingInterval = -1;
    m_memoryDebuggingPreload = QStringLiteral("dmallocthcxx");
    m_memoryDebuggingPreloadSetHere = false;
    m_memoryDebuggingGuardPageOptions.clear();
    m_memoryDebuggingBacktracesEnabled = true;
    m_memoryDebuggingSubset = allRanks();
    m_memoryDebuggingThresholdEnabled = false;
    m_memoryDebuggingThreshold = 90;
    m_customAllocators.clear();
    m_cudaMemcheck = false;
    m_leakReportTopRanks = 8;
    m_leakReportTopLocations = 8;
    m_leakReportTopCallPaths = 8;

    m_stopAtAbort = true;
    m_stopAtExit = false;
    m_stopOnThrow = false;
    m_stopOnCatch = false;
    m_stopOnFork = false;
    m_stopOnExec = false;
    m_stopOnCudaKernelLaunch = true;
    m_showOutdatedSourceFileMessages = true;
    m_showDefaultBreakpointMessages = true;
    m_showUserDefinedBreakpointMessages = true;
    m_showSignalMessages = true;
    m_showFatalSignalMessages = true;
    m_showMemoryDebuggingErrorMessages = true;
    m_showWatchpointMessages = true;
    m_showCudaKernelLaunchMessages = true;
    m_showLintTimeout = true;

    m_forkedChildrenHidden = true;
    m_needsTraceChanges = false;
    m_runOnce = false;

    m_startupLocations.clear();
    m_startupExpressions.clear();
    m_plugins.clear();
    m_oldMpiArgumentHistory.clear();
}

void KyrConfig::setUserDefaults()
{
    m_userDescriptor.version = ConfigVersion;
    m_internalDirsMode = 2;
    m_showControlFlowStatementVariables = false;
    m_sortMembersAlphabetically = false;
    m_currentLineVariablesNameWidth = 170;
    m_localVariablesNameWidth = 170;
    m_parallelStackShowThreads = false;
    m_parallelStackPreferredMode = 1;
    m_autoAlignStackFrames = true;
    m_dockWindows.clear();
    m_windowSize = QSize();

    const QDir installation(ProductPaths::instance()->installationDirectory());
    m_iconCreated = !installation.path().isEmpty()
                    && (QFile::exists(installation.filePath(QStringLiteral(".installed")))
                        || QFile::exists(installation.filePath(QStringLiteral("kyr.pro"))));

    m_overrideSystemFontSettings = false;
    const QFont applicationFont = isGuiApplication() ? QApplication::font() : m_font;
    m_globalFontName = applicationFont.family();
    if (m_globalFontName == QLatin1String("Helvetica"))
        m_globalFontName = QStringLiteral("Sans Serif");
    // pointSize() is -1 for a font sized in pixels. That is stored as 0, which applyGlobalFont
    // later hands to QFont, where a size of zero or less selects Qt's default.
    m_globalFontSize = applicationFont.pointSize() < 1 ? 0 : applicationFont.pointSize();
    m_outputViewerUsesFixedWidthFont = true;
    m_style = QStringLiteral("Default");
    m_systemStyleName = (isGuiApplication() && QApplication::style()) ? QApplication::style()->objectName()
                                                                       : QString();

    m_remoteLaunchEnabled = false;
    m_currentRemoteLaunchSettings = RemoteLaunchSettings();
    m_remoteLaunchSettings.clear();
    m_olderRemoteLaunchEnabled = false;
    m_versionControlInformationEnabled = false;

    m_editorConfig->setDefaults();
    m_orqConfig->setDefaults();
}

// Wipes what the user built up, which reaches past the user defaults: the last program, its
// arguments and files, the process counts and the GPU switches are cleared too, although
// setSystemDefaults covers several of them. Settings such as the MPI name and the queue commands
// are left alone.
void KyrConfig::resetUserSettings()
{
    setUserDefaults();
    // Has to follow setUserDefaults, which may have set it to true because of files in the
    // installation directory.
    m_iconCreated = false;
    LaunchConfig::setApplication(QString());
    LaunchConfig::setArguments(QString());
    m_coreFile.clear();
    LaunchConfig::setInputFile(QString());
    LaunchConfig::setInputFileEnabled(false);
    m_windowSize = QSize();
    m_dockWindows.clear();
    m_workingDirectory.clear();
    m_backedUpEntries.clear();
    RecentlyUsedItemsModel *lists[] = {m_recentExecutables, m_recentArguments, m_recentMpiArguments,
                                       m_recentInputFiles, m_recentWorkingDirectories, m_recentFindInFiles};
    for (RecentlyUsedItemsModel *list : lists)
        list->setStringList(QStringList());
    FileDialog::localDirectories.clear();
    FileDialog::remoteDirectories.clear();
    m_numProcesses = 1;
    m_numNodes = 1;
    m_numOpenMPThreads = -1;
    m_openMPEnabled = false;
    m_forkedChildrenHidden = true;
    m_memoryDebuggingEnabled = false;
    m_memoryDebuggingSubset = allRanks();
    m_mpiEnvironmentVariables.clear();
    m_plugins.clear();
    m_cudaEnabled = false;
    m_rocmEnabled = false;
    m_oldMpiArgumentHistory.clear();
}

// --- Change notification ---------------------------------------------------------------

ConfigChanged *KyrConfig::notifierFor(const QString &key)
{
    // Made when the first receiver connects and owned by this object; later connections under the
    // same key share it.
    ConfigChanged *notifier = m_notifiers.value(key);
    if (!notifier) {
        notifier = new ConfigChanged(key, this);
        m_notifiers.insert(key, notifier);
    }
    return notifier;
}

void KyrConfig::connectChanged(QString key, QObject *receiver, const char *slot)
{
    const QByteArray method = slotMethod(slot);
    QObject::connect(notifierFor(key), SIGNAL(changed(QString)), receiver, method.constData(), Qt::AutoConnection);
}

void KyrConfig::disconnectChanged(QString key, QObject *receiver, const char *slot)
{
    ConfigChanged *notifier = m_notifiers.value(key);
    if (!notifier)
        return;
    // Goes through slotMethod as connectChanged does, so the text matches the one that was
    // connected, whether or not the caller used SLOT().
    const QByteArray method = slotMethod(slot);
    QObject::disconnect(notifier, SIGNAL(changed(QString)), receiver, method.constData());
}

ConfigChanged *KyrConfig::changeNotifier(const QString &key) const
{
    // Null for a key without a notifier, because a lookup with value() does not create one.
    return m_notifiers.value(key);
}

void KyrConfig::notifyOfChange(QString key)
{
    if (ConfigChanged *notifier = m_notifiers.value(key))
        notifier->requestNotify();
}

void KyrConfig::notifyOfChange()
{
    // Merges a burst of changes: five setters called in a row lead to one changed(), sent when
    // control returns to the event loop. Receivers have to read the values then and cannot count
    // on one signal per change. Without a running event loop nothing is sent.
    if (m_notificationPending)
        return;
    m_notificationPending = true;
    QTimer::singleShot(0, this, [this] { emit changed(); });
}

void KyrConfig::notificationDone()
{
    m_notificationPending = false;
}

// Meant for a bulk change that went past the setters. changed() and the keyed notifiers are
// separate channels, and a receiver of one does not hear the other, so both are triggered.
void KyrConfig::notifyOfEverything()
{
    notifyOfChange();
    for (ConfigChanged *notifier : qAsConst(m_notifiers))
        notifier->requestNotify();
}

// --- Launch setters -----------------------------------------------------------------------

void KyrConfig::setArguments(QString arguments)
{
    LaunchConfig::setArguments(arguments);
}

void KyrConfig::setTargetName(QString name)
{
    m_targetName = name;
}

void KyrConfig::setMPIName(QString name)
{
    LaunchConfig::setMpiName(name);
    // The cached info belongs to the old name. mpiVersionInfo() asks again only when the cache is
    // invalid, so keeping it would describe the wrong MPI.
    m_mpiVersionInfo = MPIVersionInfo();
    notifyOfChange();
    notifyOfChange(ConfigKeys::mpi);
}

void KyrConfig::setMPIEnabled(bool on)
{
    LaunchConfig::setMpiEnabled(on);
}

QString KyrConfig::mpiRun(int mode) const
{
    // CurrentRunMode is an alias, resolved at the time of the call. Normal and express launches
    // keep separate mpirun values, so a change of launch mode switches the answer without
    // overwriting either; an unknown mode gives an empty string.
    if (mode == CurrentRunMode)
        mode = expressLaunchMode() ? ExpressRunMode : NormalRunMode;
    if (mode == ExpressRunMode)
        return expressMpiRun();
    if (mode == NormalRunMode)
        return LaunchConfig::mpiRun();
    return QString();
}

QStringList KyrConfig::mpiArguments(int mode) const
{
    if (mode == CurrentRunMode)
        mode = expressLaunchMode() ? ExpressRunMode : NormalRunMode;
    if (mode == ExpressRunMode)
        return expressMpiArguments();
    if (mode == NormalRunMode)
        return LaunchConfig::mpiArguments();
    return QStringList();
}

void KyrConfig::setMpiRun(QString mpirun, int mode)
{
    if (mode == CurrentRunMode)
        mode = expressLaunchMode() ? ExpressRunMode : NormalRunMode;
    // The new value is compared before it is stored, and with the value of the same mode. An
    // unknown mode stores nothing and sends nothing.
    bool changed = false;
    if (mode == NormalRunMode) {
        changed = LaunchConfig::mpiRun() != mpirun;
        LaunchConfig::setMpiRun(mpirun);
    } else if (mode == ExpressRunMode) {
        changed = expressMpiRun() != mpirun;
        setExpressMpiRun(mpirun);
    }
    if (changed)
        notifyOfChange(ConfigKeys::mpirunDir);
}

void KyrConfig::setOverrideMpiRun(bool on)
{
    LaunchConfig::setOverrideMpiRun(on);
}

void KyrConfig::setMpiArguments(QStringList arguments, int mode)
{
    if (mode == CurrentRunMode)
        mode = expressLaunchMode() ? ExpressRunMode : NormalRunMode;
    if (mode == NormalRunMode)
        LaunchConfig::setMpiArguments(arguments);
    else if (mode == ExpressRunMode)
        setExpressMpiArguments(arguments);
}

void KyrConfig::setMPIEnvironmentVariables(QString variables)
{
    m_mpiEnvironmentVariables = variables;
}

void KyrConfig::setNumProcesses(int count)
{
    m_numProcesses = count;
}

void KyrConfig::setNumNodes(int count)
{
    m_numNodes = count;
}

void KyrConfig::setNumMpcTasks(int count)
{
    m_numMpcTasks = count;
}

void KyrConfig::setNumOpenMPThreads(int count)
{
    m_numOpenMPThreads = count;
    notifyOfChange();
}

void KyrConfig::setOpenMPEnabled(bool on)
{
    m_openMPEnabled = on;
}

void KyrConfig::setProcsPerNode(int count)
{
    LaunchConfig::setProcsPerNode(count);
    notifyOfChange();
}

void KyrConfig::setSpecifyNumProcs(bool on)
{
    LaunchConfig::setSpecifyNumProcs(on);
    notifyOfChange();
}

void KyrConfig::setSpecifyNumNodes(bool on)
{
    LaunchConfig::setSpecifyNumNodes(on);
    notifyOfChange();
}

void KyrConfig::setSpecifyProcsPerNode(bool on)
{
    LaunchConfig::setSpecifyProcsPerNode(on);
    notifyOfChange();
}

void KyrConfig::setLinkProcsAndNodesInTheMPIConfigurationWidget(bool on)
{
    m_linkProcsAndNodes = on;
    notifyOfChange();
}

void KyrConfig::setQueueUsed(bool on)
{
    LaunchConfig::setQueueUsed(on);
    notifyOfChange();
}

void KyrConfig::setQueueTemplateFile(QString file)
{
    LaunchConfig::setQueueTemplateFile(file);
    notifyOfChange();
}

void KyrConfig::setQueueSubmitCommand(QString command)
{
    LaunchConfig::setQueueSubmitCommand(command);
    notifyOfChange();
}

void KyrConfig::setQueueCancelCommand(QString command)
{
    LaunchConfig::setQueueCancelCommand(command);
    notifyOfChange();
}

void KyrConfig::setQueueDisplayCommand(QString command)
{
    LaunchConfig::setQueueDisplayCommand(command);
    notifyOfChange();
}

void KyrConfig::setQueueJobRegExp(QString regExp)
{
    LaunchConfig::setQueueJobRegExp(regExp);
    notifyOfChange();
}

void KyrConfig::setQueueTemplateVariables(StringMap variables)
{
    // QMap equality: equal sizes and, in key order, equal keys and values.
    const bool differ = variables != queueTemplateVariables();
    // The comparison has to come before this store; afterwards queueTemplateVariables() would
    // return the new map and no difference would ever be seen.
    LaunchConfig::setQueueTemplateVariables(variables);
    if (differ)
        notifyOfChange(ConfigKeys::queueTemplateVariables);
}

void KyrConfig::setNodeMap(HostInfoMap nodes)
{
    // isSharedWith compares the data pointer, not the contents, so handing the object's own map
    // back skips a needless assignment. The files are written and changed() is requested either
    // way.
    if (!nodes.isSharedWith(nodeMap()))
        LaunchConfig::setNodeMap(nodes);
    writeNodeListFiles();
    notifyOfChange();
}

void KyrConfig::setNodeListFile(QString path)
{
    if (!path.isEmpty()) {
        // The path is resolved by the side the portal speaks for, not by a local lookup. A file
        // that does not exist there keeps its path as typed.
        if (Portal *portal = Portal::instance()) {
            const RemoteFileInfo info = portal->getFileInfo(path);
            if (info.exists && !info.absoluteFilePath.isEmpty())
                path = info.absoluteFilePath;
        }
    }
    // Stored before loadNodeList(), which takes no argument and so has to find the new path here.
    m_nodeListFile = path;
    loadNodeList();
    notifyOfChange();
}

void KyrConfig::setInputFile(QString file)
{
    LaunchConfig::setInputFile(file);
}

void KyrConfig::setInputFileEnabled(bool on)
{
    LaunchConfig::setInputFileEnabled(on);
}

void KyrConfig::setCoreFile(QString file)
{
    m_coreFile = file;
}

void KyrConfig::setSharedDirectory(QString directory)
{
    LaunchConfig::setSharedDirectory(directory);
}

void KyrConfig::setExpressLaunchMode(bool on)
{
    LaunchConfig::setExpressLaunchMode(on);
}

void KyrConfig::setAttachModeEnabled(bool on)
{
    const bool changed = attachModeEnabled() != on;
    LaunchConfig::setAttachModeEnabled(on);
    if (changed)
        notifyOfChange();
}

void KyrConfig::setManualLaunchModeEnabled(bool on)
{
    const bool changed = manualLaunchModeEnabled() != on;
    LaunchConfig::setManualLaunchModeEnabled(on);
    if (changed)
        notifyOfChange();
}

void KyrConfig::setCoreModeEnabled(bool on)
{
    LaunchConfig::setCoreModeEnabled(on);
}

void KyrConfig::setSingleProcessMode(bool on)
{
    LaunchConfig::setSingleProcessMode(on);
}

void KyrConfig::setAttachList(AttachList list)
{
    if (!list.isSharedWith(attachList()))
        LaunchConfig::setAttachList(list);
}

void KyrConfig::setEntireJobAttachList(AttachList list)
{
    if (!list.isSharedWith(m_entireJobAttachList))
        m_entireJobAttachList = list;
}

void KyrConfig::setMaxDebuggersPerNode(int count)
{
    m_maxDebuggersPerNode = count;
}

void KyrConfig::setQuickRestart(bool on)
{
    m_quickRestart = on;
}

void KyrConfig::setUseFindArch(bool on)
{
    LaunchConfig::setUseFindArch(on);
}

void KyrConfig::setUseCudaSoftwarePreemption(bool on)
{
    LaunchConfig::setUseCudaSoftwarePreemption(on);
}

void KyrConfig::setCopyFiles(bool on)
{
    LaunchConfig::setCopyFiles(on);
}

void KyrConfig::setMpirunIsScript(bool on)
{
    LaunchConfig::setMpirunIsScript(on);
}

void KyrConfig::setUseSessionCookies(bool on)
{
    LaunchConfig::setUseSessionCookies(on);
}

void KyrConfig::setIsSilent(bool on)
{
    m_isSilent = on;
}

void KyrConfig::setMetaSession(bool on)
{
    LaunchConfig::setMetaSession(on);
}

void KyrConfig::setDryRun(bool on)
{
    LaunchConfig::setDryRun(on);
}

void KyrConfig::setOfflineFrames(int frames)
{
    LaunchConfig::setOfflineFrames(frames);
}

void KyrConfig::setSignalDispositions(StringMap dispositions)
{
    m_signalDispositions = dispositions;
    notifyOfChange(ConfigKeys::signalDispositions);
}

void KyrConfig::setSystemRoot(QString root)
{
    m_systemRoot = root;
}

void KyrConfig::setInternalDirsMode(int mode)
{
    m_internalDirsMode = mode;
}

void KyrConfig::setDefaultDebugger(const QString &name)
{
    if (name.isEmpty())
        return;
    m_defaultDebugger = name;
    notifyOfChange();
}

void KyrConfig::setCheckpointProvider(QString provider)
{
    m_checkpointProvider = provider;
}

void KyrConfig::setGroupsFile(QString file)
{
    m_groupsFile = file;
    notifyOfChange();
}

void KyrConfig::setRootWorkersGroupsEnabled(bool on)
{
    m_rootWorkersGroupsEnabled = on;
}

// Single-process mode overrides everything else. Otherwise an MPI that is on and not of the family
// none makes this a multi-process launch, and failing that, manual launch, attach or core mode
// does. The call can query the far side and can turn MPI off, both through mpiVersionInfo().
bool KyrConfig::isMultiProcessLaunch()
{
    if (singleProcessMode())
        return false;
    if (mpiEnabled()) {
        const MPIVersionInfo info = mpiVersionInfo();
        // mpiEnabled() is asked again because mpiVersionInfo() switches MPI off when it gets no
        // valid answer or the family none, and the first test was made before that could happen.
        if (mpiEnabled() && !info.familyIs(QStringLiteral("none")))
            return true;
    }
    return manualLaunchModeEnabled() || attachModeEnabled() || coreModeEnabled();
}

int KyrConfig::effectiveNumProcesses()
{
    // The stored count is not changed. With 16 processes set, single-process mode yields 1 here,
    // and leaving that mode yields 16 again as long as one of the multi-process cases holds.
    return isMultiProcessLaunch() ? m_numProcesses : 1;
}

// The text goes into the list of preload libraries, not into the program's arguments;
// addExtraMpiArgument likewise feeds the preload companions. Empty text is dropped.
void KyrConfig::addExtraArgument(const QString &argument)
{
    if (!argument.isEmpty())
        setPreloadLibraries(preloadLibraries() + QStringList{argument});
}

void KyrConfig::addExtraMpiArgument(const QString &argument)
{
    if (!argument.isEmpty())
        setPreloadCompanions(preloadCompanions() + QStringList{argument});
}

void KyrConfig::clearExtraArguments()
{
    clearPreloads();
}

void KyrConfig::addCommandLinePoint(int kind, const QString &text)
{
    m_startupLocations[kind].append(text);
}

bool KyrConfig::hasStartupLocations() const
{
    return std::any_of(m_startupLocations.cbegin(), m_startupLocations.cend(),
                       [](const QStringList &list) { return !list.isEmpty(); });
}

void KyrConfig::addStartupExpression(const QString &expression)
{
    m_startupExpressions.append(expression);
}

// --- GPU and node ---------------------------------------------------------------------------

void KyrConfig::setCudaEnabled(bool on)
{
    const bool changed = m_cudaEnabled != on;
    m_cudaEnabled = on;
    if (changed)
        notifyOfChange(ConfigKeys::cudaEnabled);
}

void KyrConfig::setRocmEnabled(bool on)
{
    const bool changed = m_rocmEnabled != on;
    m_rocmEnabled = on;
    if (changed)
        notifyOfChange(ConfigKeys::rocmEnabled);
}

// Core mode masks the setting without changing it, so leaving core mode brings it back into
// effect. Code that decides what a session does should ask this and not the raw flag;
// isRocmActive() follows the same rule.
bool KyrConfig::isCudaActive() const
{
    return m_cudaEnabled && !coreModeEnabled();
}

bool KyrConfig::isRocmActive() const
{
    return m_rocmEnabled && !coreModeEnabled();
}

void KyrConfig::setNodeOs(QString os)
{
    m_nodeOs = os;
}

void KyrConfig::setKyrDebuggerVersion(QString version)
{
    m_kyrDebuggerVersion = version;
}

// Receives what a launch context from createLaunchContext() finds out. Either text may be empty,
// which keeps the value known so far.
void KyrConfig::nodeInfoAvailable(QString os, QString dbgVer)
{
    if (!os.isEmpty())
        setNodeOs(os);
    if (!dbgVer.isEmpty())
        setKyrDebuggerVersion(dbgVer);
}

// --- Memory debugging ---------------------------------------------------------------------------

bool KyrConfig::isMemoryDebuggingOn() const
{
    // The temporary disable wins over both switches. With the setting off and the temporary enable
    // on the result is true; adding the temporary disable makes it false.
    return (m_memoryDebuggingEnabled || m_memoryDebuggingTemporarilyEnabled) && !m_memoryDebuggingTemporarilyDisabled;
}

void KyrConfig::setMemoryDebuggingEnabled(bool on)
{
    const bool changed = m_memoryDebuggingEnabled != on;
    m_memoryDebuggingEnabled = on;
    // Otherwise a temporary disable left from before would keep isMemoryDebuggingOn() false after
    // memory debugging is switched on.
    if (on)
        m_memoryDebuggingTemporarilyDisabled = false;
    if (changed)
        notifyOfChange(ConfigKeys::memoryDebugging);
}

void KyrConfig::setMemoryDebuggingTemporarilyDisabled(bool on)
{
    const bool changed = m_memoryDebuggingTemporarilyDisabled != on;
    m_memoryDebuggingTemporarilyDisabled = on;
    if (changed)
        notifyOfChange(ConfigKeys::memoryDebuggingTemporary);
}

void KyrConfig::setMemoryDebuggingTemporarilyEnabled(bool on)
{
    const bool changed = m_memoryDebuggingTemporarilyEnabled != on;
    m_memoryDebuggingTemporarilyEnabled = on;
    if (changed)
        notifyOfChange(ConfigKeys::memoryDebuggingTemporary);
}

void KyrConfig::setMemoryDebuggingSetting(QString level)
{
    m_memoryDebuggingSetting = level;
    notifyOfChange(ConfigKeys::memoryDebugging);
}

void KyrConfig::setMemoryDebuggingInterval(int interval)
{
    m_memoryDebuggingInterval = interval;
    notifyOfChange(ConfigKeys::memoryDebugging);
}

void KyrConfig::setMemoryDebuggingPreload(QString preload)
{
    m_memoryDebuggingPreload = preload;
    // Marks the value as set through this setter; memoryDebuggingPreloadFor() then drops it
    // without a warning where preloading is not possible.
    m_memoryDebuggingPreloadSetHere = true;
    notifyOfChange(ConfigKeys::memoryDebugging);
}

void KyrConfig::setMemoryDebuggingGuardPageOptions(QString options)
{
    m_memoryDebuggingGuardPageOptions = options;
    notifyOfChange(ConfigKeys::memoryDebugging);
}

void KyrConfig::setMemoryDebuggingBacktracesEnabled(bool on)
{
    m_memoryDebuggingBacktracesEnabled = on;
    notifyOfChange(ConfigKeys::memoryDebugging);
}

void KyrConfig::setMemoryDebuggingSubset(ProcessRankSet ranks)
{
    m_memoryDebuggingSubset = ranks;
    notifyOfChange(ConfigKeys::memoryDebugging);
}

void KyrConfig::setMemoryDebuggingThresholdEnabled(bool on)
{
    const bool changed = m_memoryDebuggingThresholdEnabled != on;
    m_memoryDebuggingThresholdEnabled = on;
    if (changed)
        notifyOfChange(ConfigKeys::memoryDebugging);
}

void KyrConfig::setMemoryDebuggingThreshold(int percent)
{
    m_memoryDebuggingThreshold = percent;
    notifyOfChange(ConfigKeys::memoryDebugging);
}

void KyrConfig::setCustomAllocators(QStringList allocators)
{
    m_customAllocators = allocators;
}

// --- Stops and messages ------------------------------------------------------------------------

#define CORVETH_STOP_SETTER(setter, member)                                                                           \
    void KyrConfig::setter(bool on)                                                                                    \
    {                                                                                                                  \
        const bool changed = member != on;                                                                             \
        member = on;                                                                                                   \
        if (changed)                                                                                                   \
            notifyOfChange(ConfigKeys::stops);                                                                         \
    }

// The stop switches share one key, so a receiver has to reread all of them when it fires. A setter
// that repeats the present value stays quiet.
CORVETH_STOP_SETTER(setStopAtAbort, m_stopAtAbort)
CORVETH_STOP_SETTER(setStopAtExit, m_stopAtExit)
CORVETH_STOP_SETTER(setStopOnThrow, m_stopOnThrow)
CORVETH_STOP_SETTER(setStopOnCatch, m_stopOnCatch)
CORVETH_STOP_SETTER(setStopOnFork, m_stopOnFork)
CORVETH_STOP_SETTER(setStopOnExec, m_stopOnExec)
CORVETH_STOP_SETTER(setStopOnCudaKernelLaunch, m_stopOnCudaKernelLaunch)
#undef CORVETH_STOP_SETTER

// Setters that announce their key on every call.
#define CORVETH_KEYED_SETTER(setter, Type, member, key)                                                               \
    void KyrConfig::setter(Type value)                                                                                 \
    {                                                                                                                  \
        member = value;                                                                                                \
        notifyOfChange(key);                                                                                           \
    }

CORVETH_KEYED_SETTER(setShowOutdatedSourceFileMessages, bool, m_showOutdatedSourceFileMessages,
                     ConfigKeys::outdatedSourceFile)
CORVETH_KEYED_SETTER(setShowDefaultBreakpointMessages, bool, m_showDefaultBreakpointMessages,
                     ConfigKeys::defaultBreakpoints)
CORVETH_KEYED_SETTER(setShowUserDefinedBreakpointMessages, bool, m_showUserDefinedBreakpointMessages,
                     ConfigKeys::messages)
CORVETH_KEYED_SETTER(setShowSignalMessages, bool, m_showSignalMessages, ConfigKeys::messages)
CORVETH_KEYED_SETTER(setShowFatalSignalMessages, bool, m_showFatalSignalMessages, ConfigKeys::messages)
CORVETH_KEYED_SETTER(setShowMemoryDebuggingErrorMessages, bool, m_showMemoryDebuggingErrorMessages,
                     ConfigKeys::messages)
CORVETH_KEYED_SETTER(setShowWatchpointMessages, bool, m_showWatchpointMessages, ConfigKeys::messages)
CORVETH_KEYED_SETTER(setShowCudaKernelLaunchMessages, bool, m_showCudaKernelLaunchMessages, ConfigKeys::messages)
CORVETH_KEYED_SETTER(setShowLintTimeout, bool, m_showLintTimeout, ConfigKeys::showLintTimeout)
CORVETH_KEYED_SETTER(setShowControlFlowStatementVariables, bool, m_showControlFlowStatementVariables,
                     ConfigKeys::showControlFlowStatementVariables)
CORVETH_KEYED_SETTER(setSortMembersAlphabetically, bool, m_sortMembersAlphabetically,
                     ConfigKeys::sortMembersAlphabetically)
#undef CORVETH_KEYED_SETTER

// --- Views, window, appearance ---------------------------------------------------------------------

void KyrConfig::setCurrentLineVariablesNameWidth(int width)
{
    m_currentLineVariablesNameWidth = width;
}

void KyrConfig::setLocalVariablesNameWidth(int width)
{
    m_localVariablesNameWidth = width;
}

void KyrConfig::setParallelStackShowThreads(bool on)
{
    m_parallelStackShowThreads = on;
}

void KyrConfig::setParallelStackPreferredMode(int mode)
{
    m_parallelStackPreferredMode = mode;
}

void KyrConfig::setAutoAlignStackFrames(bool on)
{
    m_autoAlignStackFrames = on;
}

void KyrConfig::setForkedChildrenHidden(bool on)
{
    const bool changed = m_forkedChildrenHidden != on;
    m_forkedChildrenHidden = on;
    if (changed)
        notifyOfChange();
}

void KyrConfig::setDockWindows(QString layout)
{
    m_dockWindows = layout;
}

void KyrConfig::setWindowSize(QSize size)
{
    m_windowSize = size;
}

void KyrConfig::setIconCreated(bool on)
{
    m_iconCreated = on;
}

void KyrConfig::setOverrideSystemFontSettings(bool on)
{
    m_overrideSystemFontSettings = on;
}

void KyrConfig::setGlobalFontName(QString family)
{
    m_globalFontName = family;
}

void KyrConfig::setGlobalFontSize(int points)
{
    m_globalFontSize = points;
}

void KyrConfig::setOutputViewerUsesFixedWidthFont(bool on)
{
    m_outputViewerUsesFixedWidthFont = on;
}

void KyrConfig::setStyle(QString style)
{
    m_style = style;
}

namespace {

// QProxyStyle takes ownership of base, and applyStyle keeps no hold on the style it passes in. A
// replacement wrapper has to take over the style in the same way, or it leaks.
QStyle *plainProxyStyle(QStyle *base)
{
    return new QProxyStyle(base);
}

KyrConfig::StyleWrapper s_styleWrapper = &plainProxyStyle;

} // namespace

// Holds for the whole process and is used by the next applyStyle(); a style already in place is
// not wrapped again. Null brings back the plain proxy, so the pointer can be called without a
// check.
void KyrConfig::setStyleWrapper(StyleWrapper wrapper)
{
    s_styleWrapper = wrapper ? wrapper : &plainProxyStyle;
}

void KyrConfig::applyStyle()
{
    if (envIsEnabled(envSwitchName("NO_STYLE")))
        return;
    if (!isGuiApplication())
        return;
    const QString name = m_style == QLatin1String("Default") ? m_systemStyleName : m_style;
    // The factory returns null for a name it does not know. A name with a leading Q gets a second
    // try without it, so QFusion ends up as Fusion.
    QStyle *created = QStyleFactory::create(name);
    if (!created && name.startsWith(QLatin1Char('Q')))
        created = QStyleFactory::create(name.mid(1));
    if (!created) {
        qWarning("Warning: unrecognised style \"%s\"", qPrintable(name));
        return;
    }
    QApplication::setStyle(s_styleWrapper(created));

    // Read after setStyle, because a new style can bring its own palette.
    QPalette palette = QApplication::palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        const QColor text = palette.color(group, QPalette::ToolTipText);
        const QColor base = palette.color(group, QPalette::ToolTipBase);
        // Light tool-tip text on a base nearly as light is hard to read, so the base is made
        // black. Text 255 on base 220 differs by 35 and is changed; text 255 on base 60 differs by
        // 195 and is kept, as is text of 128 or less.
        if (text.value() > 128 && text.value() - base.value() < 64)
            palette.setColor(group, QPalette::ToolTipBase, Qt::black);
    }
    QApplication::setPalette(palette);
}

void KyrConfig::applyGlobalFont()
{
    if (!isGuiApplication())
        return;
    // A stored size of 0 lets QFont choose its default size. With the override off, the font
    // remembered at construction is put back, so the setting can be switched both ways while the
    // tool runs.
    if (m_overrideSystemFontSettings)
        QApplication::setFont(QFont(m_globalFontName, m_globalFontSize, QFont::Normal, false));
    else
        QApplication::setFont(m_font);
}

// --- Remote connections ------------------------------------------------------------------------------

void KyrConfig::setRemoteLaunchEnabled(bool on)
{
    if (m_remoteLaunchEnabled == on)
        return;
    m_remoteLaunchEnabled = on;
    notifyOfChange(ConfigKeys::remoteLaunchEnabled);
}

void KyrConfig::setRemoteLaunchSettings(QList<RemoteLaunchSettings> settings)
{
    m_remoteLaunchSettings = settings;
    notifyOfChange(ConfigKeys::remoteLaunchSettings);
}

void KyrConfig::setCurrentRemoteLaunchSettings(RemoteLaunchSettings settings)
{
    m_currentRemoteLaunchSettings = settings;
}

void KyrConfig::updateRemoteLaunchSettings(RemoteLaunchSettings settings)
{
    // The first entry with the same id is replaced and keeps its place in the list. An unknown id
    // is ignored, and no notification goes out, unlike in setRemoteLaunchSettings.
    for (RemoteLaunchSettings &entry : m_remoteLaunchSettings) {
        if (entry.id == settings.id) {
            entry = settings;
            return;
        }
    }
}

QStringList KyrConfig::remoteLaunchSettingsNames() const
{
    QStringList names;
    for (const RemoteLaunchSettings &entry : m_remoteLaunchSettings)
        names.append(entry.displayName());
    return names;
}

QList<int> KyrConfig::remoteLaunchSettingsIds() const
{
    QList<int> ids;
    for (const RemoteLaunchSettings &entry : m_remoteLaunchSettings)
        ids.append(entry.id);
    return ids;
}

QString KyrConfig::remotePrivateKeyPath() const
{
    return QDir::toNativeSeparators(m_currentRemoteLaunchSettings.privateKeyPath);
}

QString KyrConfig::remoteConfigFile(bool expand) const
{
    const QString &file = m_currentRemoteLaunchSettings.configFilename;
    return expand ? expandOnFarSide(file) : file;
}

// --- Tools and directories ------------------------------------------------------------------------------

void KyrConfig::setPlugins(const QStringList &names)
{
    m_plugins = names;
    notifyOfChange(ConfigKeys::plugins);
}

void KyrConfig::setVersionControlInformationEnabled(bool on)
{
    m_versionControlInformationEnabled = on;
}

void KyrConfig::setNeedsTraceChanges(bool on)
{
    m_needsTraceChanges = on;
}

void KyrConfig::setLocalDirectory(QString key, QString directory)
{
    // Kept in static maps of FileDialog, so the values are shared across the process and outlive
    // this object. A second directory for the same key replaces the first.
    FileDialog::localDirectories.insert(key, directory);
}

void KyrConfig::setRemoteDirectory(QString key, QString directory)
{
    FileDialog::remoteDirectories.insert(key, directory);
}

QString KyrConfig::localDirectory(const QString &key) const
{
    return FileDialog::localDirectories.value(key);
}

QString KyrConfig::remoteDirectory(const QString &key) const
{
    return FileDialog::remoteDirectories.value(key);
}

int KyrConfig::getBackedUpCount() const
{
    return m_backedUpEntries.size();
}

// --- Values resolved on the far side ------------------------------------------------------------------------

QString KyrConfig::coreFile(bool expand) const
{
    // Expansion asks the portal on each call and nothing is cached. Passing false gives the text
    // as stored, with its variables still in it; the getters below work the same way.
    return expand ? expandOnFarSide(m_coreFile) : m_coreFile;
}

QString KyrConfig::groupsFile(bool expand) const
{
    return expand ? expandOnFarSide(m_groupsFile) : m_groupsFile;
}

QString KyrConfig::nodeListFile(bool expand) const
{
    return expand ? expandOnFarSide(m_nodeListFile) : m_nodeListFile;
}

QString KyrConfig::mpiEnvironmentVariables(bool expand) const
{
    return expand ? expandOnFarSide(m_mpiEnvironmentVariables) : m_mpiEnvironmentVariables;
}

QString KyrConfig::sharedDirectory(bool expand)
{
    if (!expand)
        return LaunchConfig::sharedDirectory();
    // Expanded once and kept, as an expansion can need calls to the far side. An empty result
    // counts as not yet expanded and is tried again. After the directory or the connection
    // changes, clearExpandedSharedDirectory() has to be called, or the earlier path is returned.
    if (m_expandedSharedDirectory.isEmpty())
        m_expandedSharedDirectory = expandSharedDirectory(LaunchConfig::sharedDirectory());
    return m_expandedSharedDirectory;
}

QString KyrConfig::expandSharedDirectory(const QString &directory)
{
    Portal *portal = Portal::instance();
    // The local portal expands only %NAME%; the launch side here reads the
    // directory ("$HOME/..." for one under home) as this machine's path,
    // and so must the checks before it.
    if (qobject_cast<LocalPortal *>(portal))
        return expandLocalPath(directory);
    QString expanded = expandOnFarSide(directory);
    // The far launch side reads "~" as its home directory (the default
    // shared directory).
    if (portal && (expanded == QLatin1String("~") || expanded.startsWith(QLatin1String("~/")))) {
        PortalUtils *utils = portal->portalUtils();
        // With the home directory /home/u, ~/jobs becomes /home/u plus /jobs, as mid(1) drops only
        // the tilde. A lone ~ gives the home directory itself, and ~other/jobs never gets here. If
        // the home directory cannot be had, the tilde stays.
        const Maybe<QString> home = utils ? utils->homeDir() : Maybe<QString>();
        if (home.isValid() && !home.value().isEmpty())
            expanded = home.value() + expanded.mid(1);
    }
    return expanded;
}

void KyrConfig::clearExpandedSharedDirectory()
{
    m_expandedSharedDirectory.clear();
}

QStringList KyrConfig::mpiEnvironment() const
{
    QStringList environment;
    // An express launch leaves out the configured variables, but the thread count below still
    // applies to it.
    if (!expressLaunchMode()) {
        static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
        // The text is expanded as a whole before it is split. The lines A=1, an empty one and B=2
        // give two entries, whichever line ending they use.
        environment = mpiEnvironmentVariables(true).split(lineBreak, Qt::SkipEmptyParts);
    }
    const int threads = jobOpenMPThreads();
    // -1 stands for no thread count; the list then keeps whatever the configured variables say
    // about OMP_NUM_THREADS.
    if (threads != -1)
        setEnvironmentVariable(environment, QStringLiteral("OMP_NUM_THREADS"), QString::number(threads), true);
    return environment;
}

MPIVersionInfo KyrConfig::fetchMPIVersionInfo(const QString &name)
{
    Portal *portal = Portal::instance();
    SessionLaunch *launch = portal ? portal->sessionLaunch() : nullptr;
    if (!launch)
        return MPIVersionInfo();
    const Maybe<MPIVersionInfo> answer = launch->getMPIVersionInfo(name, launchConfig());
    return answer.isValid() ? answer.value() : MPIVersionInfo();
}

MPIVersionInfo KyrConfig::mpiVersionInfo()
{
    // A valid answer is kept, while an invalid one is asked for again at each call as long as an
    // MPI name is set. An empty name never leads to a query.
    if (!m_mpiVersionInfo.isValid() && !mpiName().isEmpty()) {
        m_mpiVersionInfo = fetchMPIVersionInfo(mpiName());
        // A side effect callers must expect: without a usable MPI the setting is switched off, so
        // mpiEnabled() can differ before and after this call. No notification is sent for it.
        if (!m_mpiVersionInfo.isValid() || m_mpiVersionInfo.familyIs(QStringLiteral("none")))
            LaunchConfig::setMpiEnabled(false);
    }
    return m_mpiVersionInfo;
}

QString KyrConfig::defaultDebugger() const
{
    const QStringList &names = farDebuggerNames();
    if (m_defaultDebugger.isEmpty())
        return QStringLiteral("default");
    // A name that is not on offer stays stored; only the answer falls back to default. If the far
    // side gave no list, every non-empty setting falls back this way.
    if (names.contains(m_defaultDebugger))
        return m_defaultDebugger;
    if (!s_defaultDebuggerWarned) {
        s_defaultDebuggerWarned = true;
        qWarning().noquote() << QStringLiteral("Warning: Ignoring unrecognised default debugger setting '%1'. Clear "
                                               "the setting or choose out of '%2' to prevent this warning")
                                    .arg(m_defaultDebugger, names.join(QStringLiteral(", ")));
    }
    return QStringLiteral("default");
}

QString KyrConfig::memoryDebuggingPreload()
{
    return memoryDebuggingPreloadFor(isMpiJob());
}

bool KyrConfig::preloadsLibrariesFor(bool mpiJob)
{
    // The switch that turns preloading off holds for every job, as the
    // launch honours it. Otherwise a job without MPI is started without the
    // MPI's launcher, which is what cannot take the preload.
    if (envSwitchEnabled("SKIP_PRELOADS"))
        return false;
    // Without MPI the first test decides, so the version info is not fetched and its side effect
    // on the MPI setting does not occur.
    return !mpiJob || mpiVersionInfo().shouldPreloadLibraries(false);
}

QString KyrConfig::memoryDebuggingPreloadFor(bool mpiJob)
{
    const bool preloads = preloadsLibrariesFor(mpiJob);
    // Where preloading is not possible the answer is empty whether or not memory debugging is on;
    // this condition only decides whether a warning is due. It is printed once per process, in a
    // debugger, and for a value that did not come through the setter.
    if (!preloads && (m_memoryDebuggingEnabled || m_memoryDebuggingTemporarilyEnabled)
        && !m_memoryDebuggingTemporarilyDisabled && !m_memoryDebuggingPreload.isEmpty()) {
        MorvaneTool *tool = MorvaneTool::current();
        if (tool && tool->isDebugger() && !m_memoryDebuggingPreloadSetHere && !s_preloadWarned) {
            s_preloadWarned = true;
            qWarning().noquote()
                << QStringLiteral("Warning: Ignoring unsupported memory debugging library preload setting '%1' in "
                                  "system configuration file with this platform. Clear the setting or set "
                                  "'%2ALLOW_CRAY_DMALLOC_PRELOAD=1' to prevent this warning.")
                       .arg(m_memoryDebuggingPreload, QStringLiteral("MORVANE_"));
        }
        return QString();
    }
    return m_memoryDebuggingPreload;
}

// --- Files: import, upgrade, default copies ------------------------------------------------------------------

bool KyrConfig::importFile(const QString &path, QString *problem, QStringList *unknown)
{
    const TimingLog::Scope timed(QStringLiteral("KyrConfig::importFile"));
    ConfigFileDescriptor descriptor(AllConfigCategory);
    descriptor.path = path;
    if (!readConfigFile(descriptor, problem))
        return false;
    if (unknown) {
        // In the order they stand in the file.
        QMap<int, QString> byLine;
        for (const auto &entry : qAsConst(m_unrecognisedEntries)) {
            const int line = descriptor.lines.value(entry.first).value(entry.second);
            byLine.insert(line, tr("Line %1: configuration key \"%2\" in block \"%3\" is not recognised.")
                                    .arg(line)
                                    .arg(entry.second, entry.first));
        }
        *unknown << byLine.values();
    }
    // Emptied so that the next import does not report these entries again, even when the caller
    // passed no list to fill.
    m_unrecognisedEntries.clear();
    return true;
}

void KyrConfig::importLegacyConfig()
{
    const TimingLog::Scope timed(QStringLiteral("KyrConfig::importLegacyConfig"));
    if (m_legacyImportPath.isEmpty())
        return;
    ConfigFileDescriptor descriptor(AllConfigCategory);
    descriptor.path = m_legacyImportPath;
    if (!readConfigFile(descriptor))
        return;
    const QString message =
        tr("The %1 command line argument and KYRCONFIG environment variable have been deprecated.  They should only "
           "be used to import configuration from versions of Tavik Kyr prior to 4.0.")
            .arg(BaseArgParser::dashedName(QStringLiteral("config")));
    ArgParser *parser = ArgParser::instance();
    // A message box waits for a click, so it is kept for interactive tools that have a
    // QApplication; other runs print the text and go on.
    const bool interactive = isGuiApplication() && parser && parser->isInteractive();
    if (interactive)
        QMessageBox::warning(nullptr, tr("Legacy Configuration Detected"), message);
    else
        qWarning().noquote() << message;
}

void KyrConfig::upgradeFromVersion(const ConfigFileDescriptor &descriptor)
{
    // Changes the values now in memory, so it has to run after the file they came from was read.
    // Category and version together select the steps. For a user file of version 40, old and wide
    // are both false, which leaves the steps for the editor and profiler, for copying files and
    // for the connection list.
    const int c = descriptor.category;
    const int v = descriptor.version;
    const bool old = c == AllConfigCategory || v < 35;
    const bool wide = c == SystemConfigCategory || old;

    // 1. The editor and profiler settings.
    if (c == UserConfigCategory || old) {
        m_editorConfig->upgrade(v);
        m_orqConfig->upgrade(v);
    }
    // 2. A default debugger that names the far side's own default.
    if (v < 5 && (wide || c == SessionConfigCategory)) {
        Portal *portal = Portal::instance();
        PortalUtils *utils = portal ? portal->portalUtils() : nullptr;
        if (utils) {
            const Maybe<SystemInfo> info = utils->getSystemInfo();
            // Stored as default, the setting follows the far side if that later prefers another
            // debugger. Without a portal or system info the name is kept.
            if (info.isValid() && m_defaultDebugger == info.value().defaultDebugger())
                m_defaultDebugger = QStringLiteral("default");
        }
    }
    // 3. The older MPI argument history joins the recently used arguments.
    if (v < 20 && wide) {
        for (int i = m_oldMpiArgumentHistory.size() - 1; i >= 0; --i)
            m_recentMpiArguments->addItem(m_oldMpiArgumentHistory.at(i));
    }
    // 4. Fork and exec stops came later.
    if (v < 22 && (wide || c == SessionConfigCategory)) {
        m_stopOnFork = false;
        m_stopOnExec = false;
    }
    // 5. A configured MPI that is what detection finds becomes "auto".
    if (v < 31 && wide) {
        const MPIVersionInfo detected = fetchMPIVersionInfo(QStringLiteral("auto"));
        if (detected.isValid() && mpiName() == detected.name()) {
            LaunchConfig::setMpiName(QStringLiteral("auto"));
            // Drops the info cached for the explicit name, so that mpiVersionInfo() asks again for
            // auto.
            m_mpiVersionInfo = MPIVersionInfo();
        }
    }
    // 6. The untouched old memory-debugging block gets the threaded preload.
    if (v < 39 && wide && !m_memoryDebuggingEnabled) {
        // All of these values must still be those of the old block. One that differs shows that
        // the block was edited, and then its preload is left alone.
        if (m_memoryDebuggingSetting == QLatin1String("low") && m_memoryDebuggingInterval == -1
            && m_memoryDebuggingPreload == QLatin1String("dmalloc") && m_memoryDebuggingBacktracesEnabled
            && m_memoryDebuggingSubset == allRanks() && !m_cudaMemcheck)
            m_memoryDebuggingPreload = QStringLiteral("dmallocthcxx");
    }
    // 7. Queue counts were per node.
    if (v < 35 && queueUsed()) {
        // The old process count was really a number of nodes. With 4 stored there and 8 processes
        // per node, the result is 4 nodes and 4 * 8 = 32 processes. The node count is taken first,
        // before m_numProcesses is overwritten.
        m_numNodes = m_numProcesses;
        // Counts read from a file can be anything: the product is capped
        // rather than allowed to wrap into a negative count.
        const qint64 product = qint64(std::max(1, procsPerNode())) * qint64(std::max(1, m_numNodes));
        // 100000 nodes with 100000 processes each give 10000000000, which fits the 64-bit product
        // and is stored as 2147483647. Counts of zero or less enter the product as 1.
        m_numProcesses = int(std::min<qint64>(product, std::numeric_limits<int>::max()));
    }
    // 8. Copying files is off for files of older releases.
    if (v < 47)
        LaunchConfig::setCopyFiles(false);
    // 9. The older per-host list becomes the remote connection list.
    if (v <= 47 && m_remoteLaunchSettings.isEmpty() && !m_olderHostSettings.isEmpty())
        m_remoteLaunchSettings = m_olderHostSettings;
}

// Provides a starting file by copying a default one to the place the descriptor names, with the
// file work done through the portal. A condition that is not met ends the attempt silently, and a
// file already there is left as it is.
void KyrConfig::ensureConfigFileExists(const ConfigFileDescriptor &descriptor)
{
    QString source;
    QString defaultName;
    if (descriptor.category == UserConfigCategory) {
        // The variable with TOOLS in its name is preferred and the other is the fallback; only if
        // both are empty does the file in the installation directory serve. They come from this
        // process's environment, while the path they hold is looked up through the portal.
        source = qEnvironmentVariable("MORVANE_TOOLS_DEFAULT_USER_CONFIG");
        if (source.isEmpty())
            source = qEnvironmentVariable("MORVANE_DEFAULT_USER_CONFIG");
        defaultName = QStringLiteral("user.config");
    } else if (descriptor.category == SystemConfigCategory) {
        source = qEnvironmentVariable("MORVANE_TOOLS_DEFAULT_SYSTEM_CONFIG");
        if (source.isEmpty())
            source = qEnvironmentVariable("MORVANE_DEFAULT_SYSTEM_CONFIG");
        defaultName = QStringLiteral("system.config");
    } else {
        return;
    }
    Portal *portal = Portal::instance();
    if (!portal || descriptor.path.isEmpty())
        return;
    if (source.isEmpty()) {
        const QString installation = portal->installDirectory();
        if (installation.isEmpty())
            return;
        source = PathString(installation).filePath(defaultName);
    }
    if (portal->fileExists(descriptor.path))
        return;
    // Checked before any directory is made, so a missing or unreadable default leaves no empty
    // directories behind.
    const RemoteFileInfo sourceInfo = portal->getFileInfo(source);
    if (!sourceInfo.exists || !sourceInfo.isReadable)
        return;
    // The directory and any missing parents, outermost first.
    QStringList missing;
    for (QString directory = PathString(descriptor.path).path(); !directory.isEmpty();) {
        // For /home/u/.cfg/kyr/user.config with only /home/u present, missing becomes
        // /home/u/.cfg, then /home/u/.cfg/kyr. The walk also ends at an empty path or where the
        // parent is the directory itself, as at the root; without that test it would not stop.
        if (portal->fileExists(directory))
            break;
        missing.prepend(directory);
        const QString parent = PathString(directory).path();
        if (parent == directory)
            break;
        directory = parent;
    }
    for (const QString &directory : qAsConst(missing))
        portal->makeDirectory(directory);
    portal->copyFile(source, descriptor.path);
}

// --- Shutdown ---------------------------------------------------------------------------------------------------

void KyrConfig::shutdown(bool autoDelete)
{
    Q_UNUSED(autoDelete);
    // Saving comes first, so that the attempt to write the settings is over before
    // shutdownFinished() is called.
    saveAll();
    shutdownFinished();
}

LaunchContext *KyrConfig::createLaunchContext(QObject *parent)
{
    Q_UNUSED(parent)
    auto *context = new LaunchContext(Portal::instance());
    context->init(LaunchConfig(launchConfig()));
    // The launch reports back through these two connections. A host map goes to setNodeMap, which
    // also calls writeNodeListFiles() and requests changed(), so a launch can alter the node
    // settings of this object.
    connect(context, &LaunchContext::nodeInfoAvailable, this, &KyrConfig::nodeInfoAvailable);
    connect(context, &LaunchContext::hostMapAvailable, this, &KyrConfig::setNodeMap);
    return context;
}

#include "moc_kyrconfig.cpp"
