// The readers of the configuration file sections: every entry of a file
// (or of the configuration part of a session file) being applied goes to
// the reader of its section, which stores the value into the settings
// directly (the apply step announces once at the end), accepts the keys of
// older versions, keeps a few entries verbatim for writing back and reports
// everything else as unrecognised.

#include <QHash>
#include <QRegularExpression>

#include "common/argumentsplit.h"
#include "common/textexpansion.h"
#include "config/configfiledescriptor.h"
#include "config/editorconfig.h"
#include "config/kyrconfig.h"
#include "config/orqconfig.h"
#include "config/recentlyuseditemsmodel.h"
#include "config/sharedhelpers.h"
#include "config/threadfiltersetting.h"
#include "libs/util-gui/filedialog.h"
#include "portal/portal.h"

namespace {

// The highest connection number taken from the section "remote hosts".
// Larger numbers would make the list grow to that size from one line.
constexpr int MaxRemoteHostNumber = 1000;

bool flag(const QString &value)
{
    return ConfigFileDescriptor::readFlag(value);
}

int number(const QString &value)
{
    return ConfigFileDescriptor::readNumber(value);
}

// Node names of a node list file: lines without the empty ones, each cut to
// its first 255 characters (not trimmed).
QStringList nodeLines(const QString &text)
{
    QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (QString &line : lines)
        line.truncate(255);
    return lines;
}

} // namespace

int threadFilterFromName(const QString &name)
{
    if (name.startsWith(QLatin1String("HideNone"), Qt::CaseInsensitive))
        return ThreadFilterSetting::HideNone;
    if (name.startsWith(QLatin1String("HideOpenMpControl"), Qt::CaseInsensitive))
        return ThreadFilterSetting::HideOpenMpControl;
    if (name.startsWith(QLatin1String("HideSystem"), Qt::CaseInsensitive))
        return ThreadFilterSetting::HideSystem;
    return ThreadFilterSetting::HideNone;
}

void KyrConfig::backUpEntry(const ConfigFileDescriptor &descriptor, const QString &section, const QString &key,
                            const QString &value)
{
    m_backedUpEntries[descriptor.category][section][key] = value;
}

void KyrConfig::loadNodeList()
{
    if (m_nodeListFile.isEmpty())
        return;
    Portal *portal = Portal::instance();
    const QString path = portal ? portal->expandVariables(m_nodeListFile) : m_nodeListFile;
    HostInfoMap nodes;
    QStringList disabled;
    QString text;
    if (portal && portal->readTextFile(QStringLiteral("%1-disabled").arg(path), text) == 0)
        disabled = nodeLines(text);
    text.clear();
    if (!portal || portal->readTextFile(path, text) != 0) {
        nodes.insert(QStringLiteral("localhost"), true);
    } else {
        for (const QString &node : nodeLines(text))
            nodes.insert(node, !disabled.contains(node));
    }
    PersistentLaunchConfig::setNodeMap(nodes);
}

void KyrConfig::dispatchConfigEntry(const ConfigFileDescriptor &descriptor, const QString &section,
                                    const QString &key, const QString &value)
{
    // A reader takes (config, descriptor, key, value) and answers whether it
    // knew the key; an unknown key is reported with the reader's section.
    using Reader = bool (*)(KyrConfig &, const ConfigFileDescriptor &, const QString &, const QString &);

    static const QHash<QString, Reader> readers = [] {
        QHash<QString, Reader> r;
        r.insert(QStringLiteral("version"), [](KyrConfig &, const ConfigFileDescriptor &, const QString &k,
                                               const QString &) {
            return k == QLatin1String("version") || k == QLatin1String("type");
        });
        r.insert(QStringLiteral("install"), [](KyrConfig &c, const ConfigFileDescriptor &, const QString &k,
                                               const QString &v) {
            if (k != QLatin1String("icon"))
                return false;
            c.m_iconCreated = flag(v);
            return true;
        });
        r.insert(QStringLiteral("file index"), [](KyrConfig &c, const ConfigFileDescriptor &, const QString &k,
                                                  const QString &v) {
            if (k != QLatin1String("application dirs mode"))
                return false;
            const QString mode = v.toLower();
            if (mode == QLatin1String("auto"))
                c.m_internalDirsMode = 2;
            else if (mode == QLatin1String("all"))
                c.m_internalDirsMode = 0;
            else if (mode == QLatin1String("none"))
                c.m_internalDirsMode = 1;
            else if (mode == QLatin1String("auto/none"))
                c.m_internalDirsMode = 3;
            else
                qWarning("%s", qPrintable(QStringLiteral("Ignoring unexpected value '%1' for '%2' in config file.").arg(v, k)));
            return true;
        });
        r.insert(QStringLiteral("groups"), [](KyrConfig &c, const ConfigFileDescriptor &, const QString &k,
                                              const QString &v) {
            if (k == QLatin1String("filename"))
                c.m_groupsFile = v;
            else if (k == QLatin1String("create root and workers groups"))
                c.m_rootWorkersGroupsEnabled = flag(v);
            else
                return false;
            return true;
        });
        r.insert(QStringLiteral("startup"), [](KyrConfig &c, const ConfigFileDescriptor &, const QString &k,
                                               const QString &v) {
            if (k == QLatin1String("default number of processes"))
                c.m_numProcesses = number(v);
            else if (k == QLatin1String("default number of nodes"))
                c.m_numNodes = number(v);
            else if (k == QLatin1String("default number of mpc tasks"))
                c.m_numMpcTasks = number(v);
            else if (k == QLatin1String("default number of openmp threads"))
                c.m_numOpenMPThreads = number(v);
            else if (k == QLatin1String("application name"))
                c.PersistentLaunchConfig::setApplication(v);
            else if (k == QLatin1String("default debugger"))
                c.m_defaultDebugger = v;
            else if (k == QLatin1String("arguments"))
                c.PersistentLaunchConfig::setArguments(v);
            else if (k == QLatin1String("mpi arguments"))
                c.PersistentLaunchConfig::setMpiArguments(splitArguments(v));
            else if (k == QLatin1String("override mpirun"))
                c.PersistentLaunchConfig::setOverrideMpiRun(flag(v));
            else if (k == QLatin1String("mpirun"))
                c.PersistentLaunchConfig::setMpiRun(v);
            else if (k == QLatin1String("mpirun is script"))
                c.PersistentLaunchConfig::setMpirunIsScript(flag(v));
            else if (k == QLatin1String("mpi enabled"))
                c.PersistentLaunchConfig::setMpiEnabled(flag(v));
            else if (k == QLatin1String("mpi disabled"))
                c.PersistentLaunchConfig::setMpiEnabled(!flag(v));
            else if (k == QLatin1String("cuda enabled"))
                c.m_cudaEnabled = flag(v);
            else if (k == QLatin1String("cuda disabled"))
                c.m_cudaEnabled = !flag(v);
            else if (k == QLatin1String("rocm enabled"))
                c.m_rocmEnabled = flag(v);
            else if (k == QLatin1String("rocm disabled"))
                c.m_rocmEnabled = !flag(v);
            else if (k == QLatin1String("mpi environment variables"))
                c.m_mpiEnvironmentVariables = QString(v).replace(QLatin1String("\\n"), QLatin1String("\n"));
            else if (k == QLatin1String("input file"))
                c.PersistentLaunchConfig::setInputFile(v);
            else if (k == QLatin1String("use input file"))
                c.PersistentLaunchConfig::setInputFileEnabled(flag(v));
            else if (k == QLatin1String("core file"))
                c.m_coreFile = v;
            else if (k == QLatin1String("quick restart"))
                c.m_quickRestart = flag(v);
            else if (k == QLatin1String("plugins"))
                c.setPlugins(ConfigFileDescriptor::readCommaList(v));
            else if (k == QLatin1String("use cuda software preemption"))
                c.PersistentLaunchConfig::setUseCudaSoftwarePreemption(flag(v));
            else if (k == QLatin1String("shared directory"))
                c.PersistentLaunchConfig::setSharedDirectory(v);
            else if (k == QLatin1String("use session cookies"))
                c.PersistentLaunchConfig::setUseSessionCookies(flag(v));
            else if (k == QLatin1String("use shared symbol cache"))
                c.m_useSharedSymbolCache = flag(v);
            else if (k == QLatin1String("copy files"))
                c.PersistentLaunchConfig::setCopyFiles(flag(v));
            else if (k == QLatin1String("working directory"))
                c.m_workingDirectory = v;
            else if (k == QLatin1String("openmp enabled"))
                c.m_openMPEnabled = flag(v);
            else if (k == QLatin1String("use findarch"))
                c.PersistentLaunchConfig::setUseFindArch(flag(v));
            else if (k == QLatin1String("sys root") || k == QLatin1String("sys-root"))
                c.m_systemRoot = v;
            else if (k == QLatin1String("max debuggers per node"))
                c.m_maxDebuggersPerNode = number(v);
            else if (k == QLatin1String("node list file")) {
                c.m_nodeListFile = v;
                c.loadNodeList();
            } else if (k == QLatin1String("show default breakpoint messages"))
                c.m_showDefaultBreakpointMessages = flag(v);
            else if (k == QLatin1String("show user defined breakpoint messages"))
                c.m_showUserDefinedBreakpointMessages = flag(v);
            else if (k == QLatin1String("show signal messages"))
                c.m_showSignalMessages = flag(v);
            else if (k == QLatin1String("show fatal signal messages"))
                c.m_showFatalSignalMessages = flag(v);
            else if (k == QLatin1String("show memory debugging error messages"))
                c.m_showMemoryDebuggingErrorMessages = flag(v);
            else if (k == QLatin1String("show watchpoint messages"))
                c.m_showWatchpointMessages = flag(v);
            else if (k == QLatin1String("show cppcheck timeout"))
                c.m_showLintTimeout = flag(v);
            else if (k == QLatin1String("stop at exit"))
                c.m_stopAtExit = flag(v);
            else if (k == QLatin1String("stop at abort"))
                c.m_stopAtAbort = flag(v);
            else if (k == QLatin1String("show cuda step time warning") || k == QLatin1String("solib search path")
                     || k == QLatin1String("solib-search-path") || k == QLatin1String("gdbserver host")
                     || k == QLatin1String("gdbserver port"))
                ; // accepted, no longer used
            else
                return false;
            return true;
        });
        r.insert(QStringLiteral("mpi"), [](KyrConfig &c, const ConfigFileDescriptor &, const QString &k,
                                           const QString &v) {
            if (k == QLatin1String("type"))
                c.setMPIName(v);
            else if (k == QLatin1String("auto detect")) {
                if (flag(v))
                    c.setMPIName(QStringLiteral("auto"));
            } else if (k == QLatin1String("mpi_comm_world"))
                c.PersistentLaunchConfig::setCommWorld(v);
            else
                return false;
            return true;
        });
        r.insert(QStringLiteral("arguments"), [](KyrConfig &c, const ConfigFileDescriptor &, const QString &k,
                                                 const QString &v) {
            if (k.startsWith(QLatin1String("mpi")))
                c.m_oldMpiArgumentHistory.append(v);
            return true;
        });
        r.insert(QStringLiteral("queue"), [](KyrConfig &c, const ConfigFileDescriptor &, const QString &k,
                                             const QString &v) {
            if (k == QLatin1String("use queue"))
                c.PersistentLaunchConfig::setQueueUsed(flag(v));
            else if (k == QLatin1String("template file"))
                c.PersistentLaunchConfig::setQueueTemplateFile(v);
            else if (k == QLatin1String("submit"))
                c.PersistentLaunchConfig::setQueueSubmitCommand(v);
            else if (k == QLatin1String("cancel"))
                c.PersistentLaunchConfig::setQueueCancelCommand(v);
            else if (k == QLatin1String("job regexp"))
                c.PersistentLaunchConfig::setQueueJobRegExp(v);
            else if (k == QLatin1String("display"))
                c.PersistentLaunchConfig::setQueueDisplayCommand(v);
            else if (k == QLatin1String("specify num_procs") || k == QLatin1String("use num_procs"))
                c.PersistentLaunchConfig::setSpecifyNumProcs(flag(v));
            else if (k == QLatin1String("specify num_nodes") || k == QLatin1String("use num_nodes"))
                c.PersistentLaunchConfig::setSpecifyNumNodes(flag(v));
            else if (k == QLatin1String("specify procs_per_node") || k == QLatin1String("use procs_per_node"))
                c.PersistentLaunchConfig::setSpecifyProcsPerNode(flag(v));
            else if (k == QLatin1String("link procs and nodes"))
                c.m_linkProcsAndNodes = flag(v);
            else if (k == QLatin1String("procs_per_node"))
                c.PersistentLaunchConfig::setProcsPerNode(number(v));
            else if (k == QLatin1String("submit scalar"))
                c.PersistentLaunchConfig::setSubmitScalar(flag(v));
            else if (k == QLatin1String("show num_procs") || k == QLatin1String("show num_nodes")
                     || k == QLatin1String("show procs_per_node") || k == QLatin1String("calculate procs_per_node"))
                ; // accepted, no longer used
            else
                return false;
            return true;
        });
        const Reader nodeInfo = [](KyrConfig &c, const ConfigFileDescriptor &, const QString &k, const QString &v) {
            if (k == QLatin1String("node os"))
                c.setNodeOs(v);
            else if (k == QLatin1String("kyr debugger version"))
                c.m_kyrDebuggerVersion = v;
            else
                return false;
            return true;
        };
        r.insert(QStringLiteral("node info"), nodeInfo);
        r.insert(QStringLiteral("attach"), [](KyrConfig &c, const ConfigFileDescriptor &d, const QString &k,
                                              const QString &v) {
            if (k == QLatin1String("node list file")) {
                c.m_nodeListFile = v;
                c.loadNodeList();
            } else if (k == QLatin1String("hide forked children"))
                c.m_forkedChildrenHidden = flag(v);
            else if (k == QLatin1String("use launchmon if detected"))
                ; // accepted, no longer used
            else if (k == QLatin1String("node os"))
                c.setNodeOs(v);
            else if (k == QLatin1String("kyr debugger version"))
                c.m_kyrDebuggerVersion = v;
            else
                return false;
            Q_UNUSED(d)
            return true;
        });
        r.insert(QStringLiteral("memory debugging"), [](KyrConfig &c, const ConfigFileDescriptor &,
                                                        const QString &k, const QString &v) {
            if (k == QLatin1String("enabled"))
                c.m_memoryDebuggingEnabled = flag(v);
            else if (k == QLatin1String("setting"))
                c.m_memoryDebuggingSetting = v.toLower();
            else if (k == QLatin1String("interval"))
                c.m_memoryDebuggingInterval = number(v);
            else if (k == QLatin1String("preload"))
                c.m_memoryDebuggingPreload = v.toLower();
            else if (k == QLatin1String("guard pages"))
                c.m_memoryDebuggingGuardPageOptions = v.toLower();
            else if (k == QLatin1String("cuda memcheck"))
                c.m_cudaMemcheck = flag(v);
            else if (k == QLatin1String("backtraces"))
                c.m_memoryDebuggingBacktracesEnabled = flag(v);
            else if (k == QLatin1String("subset"))
                c.m_memoryDebuggingSubset = ConfigFileDescriptor::readRankSet(v);
            else if (k == QLatin1String("custom allocators"))
                c.m_customAllocators = ConfigFileDescriptor::readCommaList(v);
            else if (k == QLatin1String("threshold enabled"))
                c.m_memoryDebuggingThresholdEnabled = flag(v);
            else if (k == QLatin1String("threshold")) {
                const int percent = number(v);
                if (percent >= 1 && percent <= 99) {
                    c.m_memoryDebuggingThreshold = percent;
                } else {
                    c.m_memoryDebuggingThreshold = 90;
                    qWarning("invalid memory threshold value in system.config file");
                }
            } else
                return false;
            return true;
        });
        r.insert(QStringLiteral("parallel stack view"), [](KyrConfig &c, const ConfigFileDescriptor &,
                                                           const QString &k, const QString &v) {
            if (k == QLatin1String("show threads"))
                c.m_parallelStackShowThreads = flag(v);
            else if (k == QLatin1String("preferred mode"))
                c.m_parallelStackPreferredMode = number(v);
            else
                return false;
            return true;
        });
        r.insert(QStringLiteral("cpc"), [](KyrConfig &c, const ConfigFileDescriptor &, const QString &k,
                                           const QString &v) {
            if (k != QLatin1String("align stack frames"))
                return false;
            c.m_autoAlignStackFrames = flag(v);
            return true;
        });
        r.insert(QStringLiteral("thread manager"), [](KyrConfig &, const ConfigFileDescriptor &, const QString &k,
                                                      const QString &v) {
            if (k != QLatin1String("hide threads"))
                return false;
            ThreadFilterSetting::set(threadFilterFromName(v));
            return true;
        });
        r.insert(QStringLiteral("messages"), [](KyrConfig &c, const ConfigFileDescriptor &d, const QString &k,
                                                const QString &v) {
            if (k == QLatin1String("default breakpoints"))
                c.m_showDefaultBreakpointMessages = flag(v);
            else if (k == QLatin1String("outdated source file"))
                c.m_showOutdatedSourceFileMessages = flag(v);
            else if (k == QLatin1String("user defined breakpoints"))
                c.m_showUserDefinedBreakpointMessages = flag(v);
            else if (k == QLatin1String("signals"))
                c.m_showSignalMessages = flag(v);
            else if (k == QLatin1String("fatal signals"))
                c.m_showFatalSignalMessages = flag(v);
            else if (k == QLatin1String("memory debugging errors"))
                c.m_showMemoryDebuggingErrorMessages = flag(v);
            else if (k == QLatin1String("watchpoints"))
                c.m_showWatchpointMessages = flag(v);
            else if (k == QLatin1String("show cppcheck timeout"))
                c.m_showLintTimeout = flag(v);
            else if (k == QLatin1String("cuda kernel launch"))
                c.m_showCudaKernelLaunchMessages = flag(v);
            else if (k == QLatin1String("show cuda step time warning"))
                ; // accepted, no longer used
            else if (k == QLatin1String("mic offload"))
                c.backUpEntry(d, QStringLiteral("messages"), k, v);
            else
                return false;
            return true;
        });
        r.insert(QStringLiteral("default breakpoints"), [](KyrConfig &c, const ConfigFileDescriptor &d,
                                                           const QString &k, const QString &v) {
            if (k == QLatin1String("exit"))
                c.m_stopAtExit = flag(v);
            else if (k == QLatin1String("abort"))
                c.m_stopAtAbort = flag(v);
            else if (k == QLatin1String("throw"))
                c.m_stopOnThrow = flag(v);
            else if (k == QLatin1String("catch"))
                c.m_stopOnCatch = flag(v);
            else if (k == QLatin1String("fork"))
                c.m_stopOnFork = flag(v);
            else if (k == QLatin1String("exec"))
                c.m_stopOnExec = flag(v);
            else if (k == QLatin1String("cuda kernel launch"))
                c.m_stopOnCudaKernelLaunch = flag(v);
            else if (k == QLatin1String("mic offload"))
                c.backUpEntry(d, QStringLiteral("default breakpoints"), k, v);
            else if (k == QLatin1String("spe program start") || k == QLatin1String("spe program exit")
                     || k == QLatin1String("spe mailbox write") || k == QLatin1String("spe send signal"))
                ; // accepted, no longer used
            else
                return false;
            return true;
        });
        r.insert(QStringLiteral("window layout"), [](KyrConfig &c, const ConfigFileDescriptor &, const QString &k,
                                                     const QString &v) {
            if (k == QLatin1String("size")) {
                const QStringList parts = v.split(QLatin1Char(','));
                if (parts.size() == 2)
                    c.m_windowSize = QSize(number(parts.at(0)), number(parts.at(1)));
                else
                    c.m_windowSize = QSize();
            } else if (k == QLatin1String("layout"))
                c.m_dockWindows = QString(v).replace(QLatin1Char('|'), QLatin1Char('\n'));
            else if (k == QLatin1String("current line variables name width"))
                c.m_currentLineVariablesNameWidth = number(v);
            else if (k == QLatin1String("local variables name width"))
                c.m_localVariablesNameWidth = number(v);
            else
                return false;
            return true;
        });
        r.insert(QStringLiteral("appearance"), [](KyrConfig &c, const ConfigFileDescriptor &, const QString &k,
                                                  const QString &v) {
            if (k == QLatin1String("style"))
                c.m_style = v;
            else if (k == QLatin1String("override font"))
                c.m_overrideSystemFontSettings = flag(v);
            else if (k == QLatin1String("family"))
                c.m_globalFontName = v;
            else if (k == QLatin1String("size"))
                c.m_globalFontSize = number(v);
            else if (k == QLatin1String("output viewer uses fixed width font"))
                c.m_outputViewerUsesFixedWidthFont = flag(v);
            else
                return false;
            return true;
        });
        const Reader remoteLaunch = [](KyrConfig &c, const ConfigFileDescriptor &, const QString &k,
                                       const QString &v) {
            if (k == QLatin1String("enabled"))
                c.m_olderRemoteLaunchEnabled = flag(v);
            else if (k == QLatin1String("path"))
                c.m_olderRemoteLaunchPath = v;
            else
                return false;
            return true;
        };
        // The older section keeps both names: the one it was read under and
        // the one it is written under.
        r.insert(QStringLiteral("vedavo devoze"), remoteLaunch);
        r.insert(QStringLiteral("remote launch"), remoteLaunch);
        r.insert(QStringLiteral("vedavo devoze host settings"), [](KyrConfig &c, const ConfigFileDescriptor &,
                                                                   const QString &k, const QString &v) {
            const int slash = k.lastIndexOf(QLatin1Char('/'));
            if (slash < 0)
                return true;
            // The host was written through the escape table as well.
            const QString host = expandEscapes(k.left(slash), configValueEscapeMap());
            const QString field = k.mid(slash + 1);
            const QString text = expandEscapes(v, configValueEscapeMap());
            QList<RemoteLaunchSettings> &list = c.m_olderHostSettings;
            int index = -1;
            for (int i = 0; i < list.size(); ++i) {
                if (list.at(i).hostName == host) {
                    index = i;
                    break;
                }
            }
            if (index < 0) {
                RemoteLaunchSettings entry;
                entry.hostName = host;
                list.append(entry);
                index = list.size() - 1;
            }
            RemoteLaunchSettings &entry = list[index];
            if (field == QLatin1String("path"))
                entry.installDirectory = text;
            else if (field == QLatin1String("script"))
                entry.remoteScript = text;
            else if (field == QLatin1String("config filename"))
                entry.configFilename = text;
            else if (field == QLatin1String("local source files"))
                entry.alwaysLookForSourceFilesLocally = flag(text);
            else if (field == QLatin1String("proxy through login"))
                entry.proxyThroughLoginNode = flag(text);
            else if (field == QLatin1String("keepalive interval"))
                entry.keepAliveInterval = number(text);
            return true;
        });
        r.insert(QStringLiteral("remote hosts"), [](KyrConfig &c, const ConfigFileDescriptor &, const QString &k,
                                                    const QString &v) {
            static const QRegularExpression pattern(QStringLiteral("^host(\\d+)/(.+)$"));
            const QRegularExpressionMatch match = pattern.match(k);
            if (!match.hasMatch())
                return true;
            bool ok = false;
            const int n = match.captured(1).toInt(&ok, 10);
            if (!ok || n < 1)
                return true;
            if (n > MaxRemoteHostNumber) {
                qWarning("Ignoring \"%s\" in the remote hosts of the configuration file: connections are numbered "
                         "1 to %d.", k.toLocal8Bit().constData(), MaxRemoteHostNumber);
                return true;
            }
            QList<RemoteLaunchSettings> &list = c.m_remoteLaunchSettings;
            while (list.size() < n)
                list.append(RemoteLaunchSettings());
            RemoteLaunchSettings &entry = list[n - 1];
            const QString field = match.captured(2);
            if (field == QLatin1String("name"))
                entry.connectionName = v;
            else if (field == QLatin1String("host"))
                entry.hostName = v;
            else if (field == QLatin1String("path"))
                entry.installDirectory = v;
            else if (field == QLatin1String("private key path"))
                entry.privateKeyPath = v;
            else if (field == QLatin1String("script"))
                entry.remoteScript = v;
            else if (field == QLatin1String("config"))
                entry.configFilename = v;
            else if (field == QLatin1String("local source files"))
                entry.alwaysLookForSourceFilesLocally = flag(v);
            else if (field == QLatin1String("proxy through login"))
                entry.proxyThroughLoginNode = flag(v);
            else if (field == QLatin1String("keepalive interval"))
                entry.keepAliveInterval = number(v);
            return true;
        });
        r.insert(QStringLiteral("template variables"), [](KyrConfig &c, const ConfigFileDescriptor &,
                                                          const QString &k, const QString &v) {
            StringMap variables = c.queueTemplateVariables();
            variables.insert(k, v);
            c.PersistentLaunchConfig::setQueueTemplateVariables(variables);
            return true;
        });
        r.insert(QStringLiteral("signal dispositions"), [](KyrConfig &c, const ConfigFileDescriptor &,
                                                           const QString &k, const QString &v) {
            c.m_signalDispositions.insert(k, v);
            return true;
        });
        r.insert(QStringLiteral("checkpointing"), [](KyrConfig &c, const ConfigFileDescriptor &, const QString &k,
                                                     const QString &v) {
            if (k != QLatin1String("provider"))
                return false;
            c.m_checkpointProvider = v;
            return true;
        });
        r.insert(QStringLiteral("directories"), [](KyrConfig &, const ConfigFileDescriptor &, const QString &k,
                                                   const QString &v) {
            FileDialog::localDirectories.insert(k, v);
            FileDialog::remoteDirectories.insert(k, v);
            return true;
        });
        r.insert(QStringLiteral("local directories"), [](KyrConfig &, const ConfigFileDescriptor &,
                                                         const QString &k, const QString &v) {
            FileDialog::localDirectories.insert(k, v);
            return true;
        });
        r.insert(QStringLiteral("remote directories"), [](KyrConfig &, const ConfigFileDescriptor &,
                                                          const QString &k, const QString &v) {
            FileDialog::remoteDirectories.insert(k, v);
            return true;
        });
        r.insert(QStringLiteral("variables"), [](KyrConfig &c, const ConfigFileDescriptor &, const QString &k,
                                                 const QString &v) {
            if (k == QLatin1String("show control flow statement variables"))
                c.m_showControlFlowStatementVariables = flag(v);
            else if (k == QLatin1String("sort members alphabetically"))
                c.m_sortMembersAlphabetically = flag(v);
            else
                return false;
            return true;
        });
        r.insert(QStringLiteral("visit"), [](KyrConfig &, const ConfigFileDescriptor &, const QString &k,
                                             const QString &) {
            static const QStringList known{
                QStringLiteral("visit enabled"), QStringLiteral("visit launch command"),
                QStringLiteral("visit launch args"), QStringLiteral("visit library search path"),
                QStringLiteral("visit launch small"), QStringLiteral("visit capture domains"),
                QStringLiteral("visit preload libsim"), QStringLiteral("visit backend command"),
                QStringLiteral("visit use hw accel"), QStringLiteral("visit pick raises window"),
                QStringLiteral("visit close at session end"), QStringLiteral("visit automatically plot")};
            return known.contains(k);
        });
        r.insert(QStringLiteral("version control"), [](KyrConfig &c, const ConfigFileDescriptor &,
                                                       const QString &k, const QString &v) {
            if (k != QLatin1String("information enabled"))
                return false;
            c.m_versionControlInformationEnabled = flag(v);
            return true;
        });
        return r;
    }();

    const auto reader = readers.constFind(section);
    if (reader != readers.constEnd()) {
        if (!(*reader)(*this, descriptor, key, value))
            unrecognised(section, key, value);
        return;
    }
    if (m_editorConfig && m_editorConfig->readConfigValue(section, key, value))
        return;
    if (m_orqConfig && m_orqConfig->readConfigValue(section, key, value))
        return;

    RecentlyUsedItemsModel *recent = nullptr;
    if (section == QLatin1String("recently used executables"))
        recent = m_recentExecutables;
    else if (section == QLatin1String("recently used arguments"))
        recent = m_recentArguments;
    else if (section == QLatin1String("recently used mpi arguments"))
        recent = m_recentMpiArguments;
    else if (section == QLatin1String("recently used input files"))
        recent = m_recentInputFiles;
    else if (section == QLatin1String("recently used working directories"))
        recent = m_recentWorkingDirectories;
    else if (section == QLatin1String("recently used find in files"))
        recent = m_recentFindInFiles;
    if (recent) {
        if (recent->readConfigEntry(key, value))
            return;
    } else {
        if (section == QLatin1String("recently used gdbserver hosts") || section == QLatin1String("attach list"))
            return;
        if (key == QLatin1String("set advanceoff"))
            return;
    }
    unrecognised(section, key, value);
}
