#include "launch/values/launchconfig.h"

#include "common/argumentsplit.h"
#include "common/envswitches.h"
#include "common/productpaths.h"
#include "common/textexpansion.h"
#include "common/wirestream.h"

#include <QDir>
#include <QFileInfo>

namespace {

const char launchConfigTraceMarker[] = "%morvane_python_debug%";

} // namespace

PersistentLaunchConfig::~PersistentLaunchConfig() = default;

void PersistentLaunchConfig::reset()
{
    m_application.clear();
    m_arguments.clear();
    m_mpiEnabled = false;
    m_mpiName = QStringLiteral("auto");
    m_overrideMpiRun = false;
    m_mpiRun.clear();
    m_mpiArguments.clear();
    m_commWorld.clear();
    m_nodeMap.clear();
    m_inputFile.clear();
    m_inputFileEnabled = false;
    m_queueUsed = false;
    m_queueTemplateFile.clear();
    m_queueTemplateVariables.clear();
    m_queueSubmitCommand.clear();
    m_queueCancelCommand.clear();
    m_queueDisplayCommand.clear();
    m_queueJobRegExp.clear();
    m_specifyNumProcs = true;
    m_specifyNumNodes = false;
    m_specifyProcsPerNode = false;
    m_procsPerNode = 1;
    m_submitScalar = false;
    m_useSessionCookies = true;
    m_sharedDirectory = QStringLiteral("~");
    m_useFindArch = false;
    m_useCudaSoftwarePreemption = false;
    m_mpirunIsScript = false;
    m_copyFiles = true;
}

bool PersistentLaunchConfig::operator==(const PersistentLaunchConfig &o) const
{
    return m_application == o.m_application && m_arguments == o.m_arguments && m_mpiEnabled == o.m_mpiEnabled
        && m_mpiName == o.m_mpiName && m_overrideMpiRun == o.m_overrideMpiRun && m_mpiRun == o.m_mpiRun
        && m_mpiArguments == o.m_mpiArguments && m_commWorld == o.m_commWorld && m_nodeMap == o.m_nodeMap
        && m_inputFile == o.m_inputFile && m_inputFileEnabled == o.m_inputFileEnabled
        && m_queueUsed == o.m_queueUsed && m_queueTemplateFile == o.m_queueTemplateFile
        && m_queueTemplateVariables == o.m_queueTemplateVariables
        && m_queueSubmitCommand == o.m_queueSubmitCommand && m_queueCancelCommand == o.m_queueCancelCommand
        && m_queueDisplayCommand == o.m_queueDisplayCommand && m_queueJobRegExp == o.m_queueJobRegExp
        && m_specifyNumProcs == o.m_specifyNumProcs && m_specifyNumNodes == o.m_specifyNumNodes
        && m_specifyProcsPerNode == o.m_specifyProcsPerNode && m_procsPerNode == o.m_procsPerNode
        && m_submitScalar == o.m_submitScalar && m_useSessionCookies == o.m_useSessionCookies
        && m_sharedDirectory == o.m_sharedDirectory && m_useFindArch == o.m_useFindArch
        && m_useCudaSoftwarePreemption == o.m_useCudaSoftwarePreemption && m_mpirunIsScript == o.m_mpirunIsScript
        && m_copyFiles == o.m_copyFiles;
}

LaunchConfig::LaunchConfig()
{
    resetLaunchState();
}

LaunchConfig::~LaunchConfig() = default;

LaunchConfig &LaunchConfig::operator=(const LaunchConfig &o)
{
    setUseCudaSoftwarePreemption(o.useCudaSoftwarePreemption());
    m_expressMpiRun = o.m_expressMpiRun;
    m_expressMpiArguments = o.m_expressMpiArguments;
    m_expressLaunchMode = o.m_expressLaunchMode;
    m_attachModeEnabled = o.m_attachModeEnabled;
    m_manualLaunchModeEnabled = o.m_manualLaunchModeEnabled;
    m_coreModeEnabled = o.m_coreModeEnabled;
    m_externalLaunchMode = o.m_externalLaunchMode;
    m_attachList = o.m_attachList;
    m_singleProcessMode = o.m_singleProcessMode;
    m_delayedPreloads = o.m_delayedPreloads;
    m_preloadLibraries = o.m_preloadLibraries;
    m_preloadCompanions = o.m_preloadCompanions;
    m_metaSession = o.m_metaSession;
    m_dryRun = o.m_dryRun;
    m_forwardStdin = o.m_forwardStdin;
    m_offlineFrames = o.m_offlineFrames;
    return *this;
}

LaunchConfig &LaunchConfig::operator=(LaunchConfig &&o)
{
    static_cast<PersistentLaunchConfig &>(*this) = static_cast<const PersistentLaunchConfig &>(o);
    return *this = static_cast<const LaunchConfig &>(o);
}

void LaunchConfig::reset()
{
    PersistentLaunchConfig::reset();
    resetLaunchState();
}

void LaunchConfig::resetLaunchState()
{
    m_expressMpiRun.clear();
    m_expressMpiArguments.clear();
    m_attachList.clear();
    clearPreloads();
    m_expressLaunchMode = false;
    m_attachModeEnabled = false;
    m_manualLaunchModeEnabled = false;
    m_coreModeEnabled = false;
    m_externalLaunchMode = false;
    m_singleProcessMode = false;
    m_metaSession = false;
    m_dryRun = false;
    m_forwardStdin = false;
    m_offlineFrames = 0;
}

void LaunchConfig::clearPreloads()
{
    m_preloadLibraries.clear();
    m_preloadCompanions.clear();
}

namespace {

bool sameEntries(const AttachList &a, const AttachList &b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        const ProcTableEntry &x = a.at(i);
        const ProcTableEntry &y = b.at(i);
        if (x.pid() != y.pid() || x.parentPid() != y.parentPid() || x.name() != y.name()
            || x.executable() != y.executable() || x.host() != y.host() || x.address() != y.address()
            || x.index() != y.index() || x.addresses() != y.addresses())
            return false;
    }
    return true;
}

} // namespace

bool LaunchConfig::operator==(const LaunchConfig &o) const
{
    return PersistentLaunchConfig::operator==(o) && m_expressMpiRun == o.m_expressMpiRun
        && m_expressMpiArguments == o.m_expressMpiArguments && m_expressLaunchMode == o.m_expressLaunchMode
        && m_attachModeEnabled == o.m_attachModeEnabled && m_manualLaunchModeEnabled == o.m_manualLaunchModeEnabled
        && m_coreModeEnabled == o.m_coreModeEnabled && m_externalLaunchMode == o.m_externalLaunchMode
        && sameEntries(m_attachList, o.m_attachList) && m_singleProcessMode == o.m_singleProcessMode
        && m_delayedPreloads == o.m_delayedPreloads && m_preloadLibraries == o.m_preloadLibraries
        && m_preloadCompanions == o.m_preloadCompanions && m_metaSession == o.m_metaSession
        && m_dryRun == o.m_dryRun && m_forwardStdin == o.m_forwardStdin && m_offlineFrames == o.m_offlineFrames;
}

QDataStream &operator<<(QDataStream &s, const LaunchConfig &c)
{
    s << c.application() << c.arguments() << c.mpiEnabled() << c.mpiName() << c.overrideMpiRun() << c.mpiRun()
      << c.mpiArguments() << c.commWorld() << c.nodeMap() << c.inputFileEnabled() << c.inputFile() << c.queueUsed()
      << c.queueTemplateFile() << c.queueTemplateVariables() << c.queueSubmitCommand() << c.queueCancelCommand()
      << c.queueDisplayCommand() << c.queueJobRegExp() << c.specifyNumProcs() << c.specifyNumNodes()
      << c.specifyProcsPerNode() << c.procsPerNode() << c.submitScalar() << c.useSessionCookies()
      << c.sharedDirectory() << c.useFindArch() << c.useCudaSoftwarePreemption() << c.mpirunIsScript()
      << c.copyFiles();
    s << c.expressLaunchMode() << c.attachModeEnabled() << c.manualLaunchModeEnabled() << c.coreModeEnabled()
      << c.externalLaunchMode() << c.attachList() << c.singleProcessMode() << c.expressMpiRun()
      << c.expressMpiArguments() << c.preloadLibraries() << c.delayedPreloads() << c.preloadCompanions()
      << c.metaSession() << c.dryRun() << c.forwardStdin() << c.offlineFrames();
    return s;
}

namespace {

template <typename T, typename Setter>
void readField(QDataStream &s, LaunchConfig &c, Setter setter)
{
    T value{};
    Wire::read(s, value);
    (c.*setter)(value);
}

} // namespace

QDataStream &operator>>(QDataStream &s, LaunchConfig &config)
{
    LaunchConfig c;
    readField<QString>(s, c, &LaunchConfig::setApplication);
    readField<QString>(s, c, &LaunchConfig::setArguments);
    readField<bool>(s, c, &LaunchConfig::setMpiEnabled);
    readField<QString>(s, c, &LaunchConfig::setMpiName);
    readField<bool>(s, c, &LaunchConfig::setOverrideMpiRun);
    readField<QString>(s, c, &LaunchConfig::setMpiRun);
    readField<QStringList>(s, c, &LaunchConfig::setMpiArguments);
    readField<QString>(s, c, &LaunchConfig::setCommWorld);
    readField<PersistentLaunchConfig::NodeMap>(s, c, &LaunchConfig::setNodeMap);
    readField<bool>(s, c, &LaunchConfig::setInputFileEnabled);
    readField<QString>(s, c, &LaunchConfig::setInputFile);
    readField<bool>(s, c, &LaunchConfig::setQueueUsed);
    readField<QString>(s, c, &LaunchConfig::setQueueTemplateFile);
    readField<PersistentLaunchConfig::VariableMap>(s, c, &LaunchConfig::setQueueTemplateVariables);
    readField<QString>(s, c, &LaunchConfig::setQueueSubmitCommand);
    readField<QString>(s, c, &LaunchConfig::setQueueCancelCommand);
    readField<QString>(s, c, &LaunchConfig::setQueueDisplayCommand);
    readField<QString>(s, c, &LaunchConfig::setQueueJobRegExp);
    readField<bool>(s, c, &LaunchConfig::setSpecifyNumProcs);
    readField<bool>(s, c, &LaunchConfig::setSpecifyNumNodes);
    readField<bool>(s, c, &LaunchConfig::setSpecifyProcsPerNode);
    readField<qint32>(s, c, &LaunchConfig::setProcsPerNode);
    readField<bool>(s, c, &LaunchConfig::setSubmitScalar);
    readField<bool>(s, c, &LaunchConfig::setUseSessionCookies);
    readField<QString>(s, c, &LaunchConfig::setSharedDirectory);
    readField<bool>(s, c, &LaunchConfig::setUseFindArch);
    readField<bool>(s, c, &LaunchConfig::setUseCudaSoftwarePreemption);
    readField<bool>(s, c, &LaunchConfig::setMpirunIsScript);
    readField<bool>(s, c, &LaunchConfig::setCopyFiles);
    readField<bool>(s, c, &LaunchConfig::setExpressLaunchMode);
    readField<bool>(s, c, &LaunchConfig::setAttachModeEnabled);
    readField<bool>(s, c, &LaunchConfig::setManualLaunchModeEnabled);
    readField<bool>(s, c, &LaunchConfig::setCoreModeEnabled);
    readField<bool>(s, c, &LaunchConfig::setExternalLaunchMode);
    readField<AttachList>(s, c, &LaunchConfig::setAttachList);
    readField<bool>(s, c, &LaunchConfig::setSingleProcessMode);
    readField<QString>(s, c, &LaunchConfig::setExpressMpiRun);
    readField<QStringList>(s, c, &LaunchConfig::setExpressMpiArguments);
    readField<QStringList>(s, c, &LaunchConfig::setPreloadLibraries);
    readField<QStringList>(s, c, &LaunchConfig::setDelayedPreloads);
    readField<QStringList>(s, c, &LaunchConfig::setPreloadCompanions);
    readField<bool>(s, c, &LaunchConfig::setMetaSession);
    readField<bool>(s, c, &LaunchConfig::setDryRun);
    readField<bool>(s, c, &LaunchConfig::setForwardStdin);
    readField<qint32>(s, c, &LaunchConfig::setOfflineFrames);
    if (s.status() != QDataStream::Ok)
        return s;
    // Whole copy: LaunchConfig's own assignment takes the launch-time state
    // only.
    static_cast<PersistentLaunchConfig &>(config) = c;
    static_cast<LaunchConfig &>(config) = c;
    return s;
}

QString LaunchConfig::mpiRun(int mode) const
{
    if (mode == 0 || (mode == 2 && !expressLaunchMode()))
        return mpiRun();
    if (mode == 1 || mode == 2)
        return expressMpiRun();
    return QString();
}

QStringList LaunchConfig::mpiArguments(int mode) const
{
    if (mode == 0 || (mode == 2 && !expressLaunchMode()))
        return mpiArguments();
    if (mode == 1 || mode == 2)
        return expressMpiArguments();
    return QStringList();
}

QStringList LaunchConfig::programArguments() const
{
    return splitArguments(arguments());
}

bool LaunchConfig::isMpiJob() const
{
    if (expressLaunchMode())
        return true;
    if (singleProcessMode() || coreModeEnabled() || manualLaunchModeEnabled())
        return false;
    return attachModeEnabled() || mpiEnabled();
}

bool LaunchConfig::sessionCookiesEnabled() const
{
    return useSessionCookies() && !envIsEnabled(envSwitchName("NO_SESSION_COOKIE"));
}

bool LaunchConfig::usesPythonDebugTrace() const
{
    const QStringList words = expressLaunchMode() ? mpiArguments(2) : programArguments();
    return words.contains(QLatin1String(launchConfigTraceMarker));
}

QString LaunchConfig::pythonDebugTracePath()
{
    static const QString path = QStringLiteral("%1/share/python-debug/morvane_kyr_trace.py")
                                    .arg(ProductPaths::instance()->installationDirectory());
    return path;
}

void LaunchConfig::expand()
{
    const QString marker = QLatin1String(launchConfigTraceMarker);
    setArguments(QString(arguments()).replace(marker, pythonDebugTracePath()));
    setApplication(expandEnvironmentVariables(application()));
    setArguments(expandEnvironmentVariables(arguments()));
    setMpiRun(expandEnvironmentVariables(mpiRun()));
    QStringList launcherArguments = mpiArguments();
    for (QString &argument : launcherArguments)
        argument = expandEnvironmentVariables(argument);
    setMpiArguments(launcherArguments);
    setInputFile(expandEnvironmentVariables(inputFile()));
    setQueueTemplateFile(expandEnvironmentVariables(queueTemplateFile()));
    setQueueSubmitCommand(expandEnvironmentVariables(queueSubmitCommand()));
    setQueueCancelCommand(expandEnvironmentVariables(queueCancelCommand()));
    setQueueDisplayCommand(expandEnvironmentVariables(queueDisplayCommand()));
    VariableMap variables = queueTemplateVariables();
    for (auto it = variables.begin(); it != variables.end(); ++it)
        it.value() = expandEnvironmentVariables(it.value());
    setQueueTemplateVariables(variables);
    const QString shared = expandLocalPath(sharedDirectory());
    const QString canonical = QFileInfo(shared).canonicalFilePath();
    setSharedDirectory(canonical.isEmpty() ? shared : canonical);
    QStringList express = expressMpiArguments();
    for (QString &argument : express)
        argument.replace(marker, pythonDebugTracePath());
    setExpressMpiArguments(express);
    setExpressMpiRun(expandEnvironmentVariables(expressMpiRun()));
}
