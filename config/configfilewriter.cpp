// Composing and writing the configuration files: the sections of a
// descriptor from the current settings, its text and session forms, and
// replacing a file on disk (or on the far side) by a complete new one. Also
// the node list files that go with the node map.

#include <QDir>
#include <QSaveFile>
#include <QTextCodec>
#include <QTextStream>
#include <QXmlStreamWriter>

#include "common/textexpansion.h"
#include "config/argparser.h"
#include "config/configfiledescriptor.h"
#include "config/editorconfig.h"
#include "config/kyrconfig.h"
#include "config/orqconfig.h"
#include "config/recentlyuseditemsmodel.h"
#include "config/sharedhelpers.h"
#include "config/threadfiltersetting.h"
#include "libs/util-gui/filedialog.h"
#include "portal/maybe.h"
#include "portal/portal.h"
#include "portal/portalutils.h"

namespace {

// The portal's error code when no answer came back.
constexpr int NoAnswerErrorCode = 16;

QString flagText(bool value)
{
    return ConfigFileDescriptor::flagText(value);
}

QString numberText(int value)
{
    return ConfigFileDescriptor::numberText(value);
}

QString internalDirsModeText(int mode)
{
    switch (mode) {
    case 1: return QStringLiteral("none");
    case 2: return QStringLiteral("auto");
    case 3: return QStringLiteral("auto/none");
    default: return QStringLiteral("all");
    }
}

QString threadFilterText(int filter)
{
    switch (filter) {
    case ThreadFilterSetting::HideOpenMpControl: return QStringLiteral("HideOpenMpControl");
    case ThreadFilterSetting::HideSystem: return QStringLiteral("HideSystem");
    default: return QStringLiteral("HideNone");
    }
}

void setEntries(ConfigFileDescriptor &d, const QString &section, const QMap<QString, QString> &entries)
{
    for (auto it = entries.constBegin(); it != entries.constEnd(); ++it)
        d.setValue(section, it.key(), it.value());
}

bool writesConfiguration()
{
    ArgParser *parser = ArgParser::instance();
    if (!parser)
        return true;
    return parser->isInteractive() || parser->isCleanConfig() || parser->isAutoConfig();
}

bool isCleanConfig()
{
    ArgParser *parser = ArgParser::instance();
    return parser && parser->isCleanConfig();
}

} // namespace

void KyrConfig::fillConfigDescriptor(ConfigFileDescriptor &d)
{
    const int c = d.category;
    const bool user = c == UserConfigCategory || c == AllConfigCategory;
    const bool systemOnly = c == SystemConfigCategory || c == AllConfigCategory;
    const bool system = systemOnly || c == SessionConfigCategory;

    // 1, 2: version and type.
    const QString &versionSection = ConfigFileDescriptor::versionSection();
    if (d.version <= ConfigVersion || isCleanConfig()) {
        d.sections = ConfigSections();
        d.setValue(versionSection, QStringLiteral("version"), numberText(ConfigVersion));
    } else {
        // A file of a newer release keeps every section and key as read.
        d.setValue(versionSection, QStringLiteral("version"), numberText(d.version));
    }
    d.setValue(versionSection, QStringLiteral("type"), d.typeText());

    // Group 1.
    if (user) {
        d.setValue(QStringLiteral("install"), QStringLiteral("icon"), flagText(m_iconCreated));
        d.setValue(QStringLiteral("file index"), QStringLiteral("application dirs mode"),
                   internalDirsModeText(m_internalDirsMode));
        if (m_editorConfig)
            m_editorConfig->writeConfig(d.sections);
        if (m_orqConfig)
            m_orqConfig->writeViewSettings(d.sections);
    }

    // Group 2.
    if (system) {
        const QString startup = QStringLiteral("startup");
        d.setValue(startup, QStringLiteral("default number of processes"), numberText(m_numProcesses));
        d.setValue(startup, QStringLiteral("default number of nodes"), numberText(m_numNodes));
        d.setValue(startup, QStringLiteral("default number of mpc tasks"), numberText(m_numMpcTasks));
        d.setValue(startup, QStringLiteral("default number of openmp threads"), numberText(m_numOpenMPThreads));
        if (systemOnly) {
            d.setValue(QStringLiteral("groups"), QStringLiteral("filename"), m_groupsFile);
            d.setValue(QStringLiteral("groups"), QStringLiteral("create root and workers groups"),
                       flagText(m_rootWorkersGroupsEnabled));
        }
        d.setValue(startup, QStringLiteral("application name"), application());
        d.setValue(startup, QStringLiteral("default debugger"), m_defaultDebugger);
        d.setValue(startup, QStringLiteral("arguments"), arguments());
        d.setValue(startup, QStringLiteral("mpi arguments"),
                   ConfigFileDescriptor::argumentLineText(PersistentLaunchConfig::mpiArguments()));
        d.setValue(startup, QStringLiteral("override mpirun"), flagText(overrideMpiRun()));
        d.setValue(startup, QStringLiteral("mpirun"), PersistentLaunchConfig::mpiRun());
        d.setValue(startup, QStringLiteral("mpirun is script"), flagText(mpirunIsScript()));
        d.setValue(startup, QStringLiteral("mpi enabled"), flagText(mpiEnabled()));
        d.setValue(startup, QStringLiteral("cuda enabled"), flagText(m_cudaEnabled));
        d.setValue(startup, QStringLiteral("mpi environment variables"),
                   QString(m_mpiEnvironmentVariables).replace(QLatin1Char('\n'), QLatin1String("\\n")));
        d.setValue(startup, QStringLiteral("input file"), inputFile());
        d.setValue(startup, QStringLiteral("use input file"), flagText(inputFileEnabled()));
        d.setValue(startup, QStringLiteral("core file"), m_coreFile);
        d.setValue(startup, QStringLiteral("quick restart"), flagText(m_quickRestart));
        d.setValue(startup, QStringLiteral("plugins"), ConfigFileDescriptor::commaListText(m_plugins));
        d.setValue(startup, QStringLiteral("use cuda software preemption"), flagText(useCudaSoftwarePreemption()));
        d.setValue(startup, QStringLiteral("rocm enabled"), flagText(m_rocmEnabled));
        if (systemOnly) {
            d.setValue(startup, QStringLiteral("shared directory"), PersistentLaunchConfig::sharedDirectory());
            d.setValue(startup, QStringLiteral("use session cookies"), flagText(useSessionCookies()));
            d.setValue(startup, QStringLiteral("use shared symbol cache"), flagText(m_useSharedSymbolCache));
            d.setValue(startup, QStringLiteral("copy files"), flagText(copyFiles()));
        }
        d.setValue(startup, QStringLiteral("working directory"), m_workingDirectory);
        d.setValue(startup, QStringLiteral("openmp enabled"), flagText(m_openMPEnabled));
        if (systemOnly) {
            d.setValue(startup, QStringLiteral("use findarch"), flagText(useFindArch()));
            d.setValue(startup, QStringLiteral("sys root"), m_systemRoot);
            d.setValue(startup, QStringLiteral("max debuggers per node"), numberText(m_maxDebuggersPerNode));
            if (m_orqConfig)
                m_orqConfig->writeSamplingSettings(d.sections);
        }

        const QString messages = QStringLiteral("messages");
        d.setValue(messages, QStringLiteral("default breakpoints"), flagText(m_showDefaultBreakpointMessages));
        d.setValue(messages, QStringLiteral("outdated source file"), flagText(m_showOutdatedSourceFileMessages));
        d.setValue(messages, QStringLiteral("user defined breakpoints"),
                   flagText(m_showUserDefinedBreakpointMessages));
        d.setValue(messages, QStringLiteral("signals"), flagText(m_showSignalMessages));
        d.setValue(messages, QStringLiteral("fatal signals"), flagText(m_showFatalSignalMessages));
        d.setValue(messages, QStringLiteral("memory debugging errors"), flagText(m_showMemoryDebuggingErrorMessages));
        d.setValue(messages, QStringLiteral("watchpoints"), flagText(m_showWatchpointMessages));
        d.setValue(messages, QStringLiteral("show cppcheck timeout"), flagText(m_showLintTimeout));
        d.setValue(messages, QStringLiteral("cuda kernel launch"), flagText(m_showCudaKernelLaunchMessages));

        const QString stops = QStringLiteral("default breakpoints");
        d.setValue(stops, QStringLiteral("exit"), flagText(m_stopAtExit));
        d.setValue(stops, QStringLiteral("abort"), flagText(m_stopAtAbort));
        d.setValue(stops, QStringLiteral("throw"), flagText(m_stopOnThrow));
        d.setValue(stops, QStringLiteral("catch"), flagText(m_stopOnCatch));
        d.setValue(stops, QStringLiteral("fork"), flagText(m_stopOnFork));
        d.setValue(stops, QStringLiteral("exec"), flagText(m_stopOnExec));
        d.setValue(stops, QStringLiteral("cuda kernel launch"), flagText(m_stopOnCudaKernelLaunch));

        if (systemOnly) {
            const QString mpi = QStringLiteral("mpi");
            const bool autoDetect = mpiName() == QLatin1String("auto");
            d.setValue(mpi, QStringLiteral("type"), autoDetect ? mpiVersionInfo().name() : mpiName());
            d.setValue(mpi, QStringLiteral("auto detect"), flagText(autoDetect));
            if (mpiName() == QLatin1String("other") && m_mpiVersionInfo.isValid())
                d.setValue(mpi, QStringLiteral("mpi_comm_world"), commWorld());
        }

        const QString queue = QStringLiteral("queue");
        d.setValue(queue, QStringLiteral("use queue"), flagText(queueUsed()));
        d.setValue(queue, QStringLiteral("template file"), queueTemplateFile());
        d.setValue(queue, QStringLiteral("submit"), queueSubmitCommand());
        d.setValue(queue, QStringLiteral("cancel"), queueCancelCommand());
        d.setValue(queue, QStringLiteral("job regexp"), queueJobRegExp());
        d.setValue(queue, QStringLiteral("display"), queueDisplayCommand());
        d.setValue(queue, QStringLiteral("specify num_procs"), flagText(specifyNumProcs()));
        d.setValue(queue, QStringLiteral("specify num_nodes"), flagText(specifyNumNodes()));
        d.setValue(queue, QStringLiteral("specify procs_per_node"), flagText(specifyProcsPerNode()));
        d.setValue(queue, QStringLiteral("link procs and nodes"), flagText(m_linkProcsAndNodes));
        d.setValue(queue, QStringLiteral("procs_per_node"), numberText(procsPerNode()));
        d.setValue(queue, QStringLiteral("submit scalar"), flagText(submitScalar()));

        if (systemOnly) {
            d.setValue(QStringLiteral("attach"), QStringLiteral("node list file"), m_nodeListFile);
            d.setValue(QStringLiteral("attach"), QStringLiteral("hide forked children"),
                       flagText(m_forkedChildrenHidden));
            d.setValue(QStringLiteral("node info"), QStringLiteral("node os"), m_nodeOs);
            d.setValue(QStringLiteral("node info"), QStringLiteral("kyr debugger version"), m_kyrDebuggerVersion);
        }

        const QString memory = QStringLiteral("memory debugging");
        d.setValue(memory, QStringLiteral("enabled"), flagText(m_memoryDebuggingEnabled));
        d.setValue(memory, QStringLiteral("setting"), m_memoryDebuggingSetting);
        d.setValue(memory, QStringLiteral("interval"), numberText(m_memoryDebuggingInterval));
        d.setValue(memory, QStringLiteral("preload"), m_memoryDebuggingPreload);
        d.setValue(memory, QStringLiteral("guard pages"), m_memoryDebuggingGuardPageOptions);
        d.setValue(memory, QStringLiteral("cuda memcheck"), flagText(m_cudaMemcheck));
        d.setValue(memory, QStringLiteral("backtraces"), flagText(m_memoryDebuggingBacktracesEnabled));
        d.setValue(memory, QStringLiteral("subset"), ConfigFileDescriptor::rankSetText(m_memoryDebuggingSubset));
        d.setValue(memory, QStringLiteral("custom allocators"), ConfigFileDescriptor::commaListText(m_customAllocators));
        d.setValue(memory, QStringLiteral("threshold enabled"), flagText(m_memoryDebuggingThresholdEnabled));
        d.setValue(memory, QStringLiteral("threshold"), numberText(m_memoryDebuggingThreshold));
    }

    // Group 3.
    if (user) {
        d.setValue(QStringLiteral("parallel stack view"), QStringLiteral("show threads"),
                   flagText(m_parallelStackShowThreads));
        d.setValue(QStringLiteral("parallel stack view"), QStringLiteral("preferred mode"),
                   numberText(m_parallelStackPreferredMode));
        d.setValue(QStringLiteral("cpc"), QStringLiteral("align stack frames"), flagText(m_autoAlignStackFrames));
        d.setValue(QStringLiteral("thread manager"), QStringLiteral("hide threads"),
                   threadFilterText(ThreadFilterSetting::current()));

        const QString window = QStringLiteral("window layout");
        d.setValue(window, QStringLiteral("size"),
                   m_windowSize.isValid() ? ConfigFileDescriptor::sizeText(m_windowSize) : QString());
        d.setValue(window, QStringLiteral("layout"), QString(m_dockWindows).replace(QLatin1Char('\n'), QLatin1Char('|')));
        d.setValue(window, QStringLiteral("current line variables name width"),
                   numberText(m_currentLineVariablesNameWidth));
        d.setValue(window, QStringLiteral("local variables name width"), numberText(m_localVariablesNameWidth));

        const QString appearance = QStringLiteral("appearance");
        d.setValue(appearance, QStringLiteral("style"), m_style);
        d.setValue(appearance, QStringLiteral("override font"), flagText(m_overrideSystemFontSettings));
        d.setValue(appearance, QStringLiteral("family"), m_globalFontName);
        d.setValue(appearance, QStringLiteral("size"), numberText(m_globalFontSize));
        d.setValue(appearance, QStringLiteral("output viewer uses fixed width font"),
                   flagText(m_outputViewerUsesFixedWidthFont));

        d.setValue(QStringLiteral("remote launch"), QStringLiteral("enabled"), flagText(m_olderRemoteLaunchEnabled));
        d.setValue(QStringLiteral("remote launch"), QStringLiteral("path"), m_olderRemoteLaunchPath);

        const QString hostSettings = QStringLiteral("vedavo devoze host settings");
        const EscapeMap &escapes = configValueEscapeMap();
        for (const RemoteLaunchSettings &entry : m_olderHostSettings) {
            const QString prefix = escapeCharacters(entry.hostName, escapes) + QLatin1Char('/');
            d.setValue(hostSettings, prefix + QStringLiteral("path"), escapeCharacters(entry.installDirectory, escapes));
            d.setValue(hostSettings, prefix + QStringLiteral("script"), escapeCharacters(entry.remoteScript, escapes));
            d.setValue(hostSettings, prefix + QStringLiteral("local source files"),
                       flagText(entry.alwaysLookForSourceFilesLocally));
            d.setValue(hostSettings, prefix + QStringLiteral("keepalive interval"), numberText(entry.keepAliveInterval));
            d.setValue(hostSettings, prefix + QStringLiteral("proxy through login"),
                       flagText(entry.proxyThroughLoginNode));
            if (!entry.configFilename.isNull())
                d.setValue(hostSettings, prefix + QStringLiteral("config filename"),
                           escapeCharacters(entry.configFilename, escapes));
        }

        const QString hosts = QStringLiteral("remote hosts");
        for (int i = 0; i < m_remoteLaunchSettings.size(); ++i) {
            const RemoteLaunchSettings &entry = m_remoteLaunchSettings.at(i);
            auto key = [i](const char *field) {
                return ConfigFileDescriptor::numberedGroupKey(i + 1, QLatin1String(field));
            };
            d.setValue(hosts, key("name"), entry.connectionName);
            d.setValue(hosts, key("host"), entry.hostName);
            d.setValue(hosts, key("path"), entry.installDirectory);
            d.setValue(hosts, key("private key path"), entry.privateKeyPath);
            d.setValue(hosts, key("script"), entry.remoteScript);
            d.setValue(hosts, key("config"), entry.configFilename);
            d.setValue(hosts, key("local source files"), flagText(entry.alwaysLookForSourceFilesLocally));
            d.setValue(hosts, key("keepalive interval"), numberText(entry.keepAliveInterval));
            d.setValue(hosts, key("proxy through login"), flagText(entry.proxyThroughLoginNode));
        }
    }

    // Group 4.
    if (system) {
        setEntries(d, QStringLiteral("template variables"), queueTemplateVariables());
        setEntries(d, QStringLiteral("signal dispositions"), m_signalDispositions);
        d.setValue(QStringLiteral("checkpointing"), QStringLiteral("provider"), m_checkpointProvider);
    }

    // Group 5.
    if (user) {
        d.setValue(QStringLiteral("variables"), QStringLiteral("show control flow statement variables"),
                   flagText(m_showControlFlowStatementVariables));
        d.setValue(QStringLiteral("variables"), QStringLiteral("sort members alphabetically"),
                   flagText(m_sortMembersAlphabetically));
    }

    // Group 6.
    if (systemOnly) {
        setEntries(d, QStringLiteral("remote directories"), FileDialog::remoteDirectories);
        const QList<QPair<QString, RecentlyUsedItemsModel *>> lists{
            {QStringLiteral("recently used executables"), m_recentExecutables},
            {QStringLiteral("recently used arguments"), m_recentArguments},
            {QStringLiteral("recently used mpi arguments"), m_recentMpiArguments},
            {QStringLiteral("recently used input files"), m_recentInputFiles},
            {QStringLiteral("recently used working directories"), m_recentWorkingDirectories},
            {QStringLiteral("recently used find in files"), m_recentFindInFiles}};
        for (const auto &list : lists)
            d.sections[list.first] = list.second ? list.second->toConfigMap() : ConfigSection();
    }

    // Group 7.
    if (user) {
        setEntries(d, QStringLiteral("local directories"), FileDialog::localDirectories);
        d.setValue(QStringLiteral("version control"), QStringLiteral("information enabled"),
                   flagText(m_versionControlInformationEnabled));
    }

    // 5: backed-up entries last.
    auto applyBackedUp = [&d](const QMap<QString, QMap<QString, QString>> &entries) {
        for (auto s = entries.constBegin(); s != entries.constEnd(); ++s)
            setEntries(d, s.key(), s.value());
    };
    if (c == AllConfigCategory) {
        for (auto it = m_backedUpEntries.constBegin(); it != m_backedUpEntries.constEnd(); ++it)
            applyBackedUp(it.value());
    } else {
        applyBackedUp(m_backedUpEntries.value(AllConfigCategory));
        applyBackedUp(m_backedUpEntries.value(c));
    }
}

void KyrConfig::writeConfigText(ConfigFileDescriptor &descriptor, QTextStream &stream)
{
    fillConfigDescriptor(descriptor);
    descriptor.writeText(stream);
}

QTextStream &operator<<(QTextStream &stream, KyrConfig &config)
{
    config.writeConfigText(config.inMemoryDescriptor(), stream);
    return stream;
}

void KyrConfig::save(QXmlStreamWriter &writer, bool partial)
{
    Q_UNUSED(partial)
    ConfigFileDescriptor session = m_inMemoryDescriptor;
    session.category = SessionConfigCategory;
    fillConfigDescriptor(session);
    session.writeXml(writer);
}

bool KyrConfig::writeConfigFile(ConfigFileDescriptor &descriptor)
{
    if (!writesConfiguration())
        return true;

    if (descriptor.category == SystemConfigCategory) {
        QString text;
        {
            QTextStream stream(&text, QIODevice::WriteOnly);
            writeConfigText(descriptor, stream);
            stream.flush();
        }
        Portal *portal = Portal::instance();
        QString errorText;
        int writeCode = NoAnswerErrorCode;
        int renameCode = 0;
        if (portal) {
            const QString temporaryPath = descriptor.path + QStringLiteral(".tmp");
            writeCode = portal->writeTextFile(temporaryPath, text, &errorText);
            if (writeCode == 0)
                renameCode = portal->renameFile(temporaryPath, descriptor.path, true);
        }
        if (writeCode == 0 && renameCode == 0)
            return true;
        QString detail = errorText;
        if (detail.isEmpty() && writeCode == NoAnswerErrorCode)
            detail = QStringLiteral("Connection lost.");
        QString message = QStringLiteral("Unable to write system settings to %1").arg(descriptor.path);
        if (portal && Portal::isRemoteActive())
            message += QStringLiteral(" on host %1").arg(portal->hostName());
        message += QStringLiteral(": %1").arg(detail);
        qWarning("%s", qPrintable(message));
        return false;
    }

    // A local file is replaced only by a complete new one: the text goes to
    // a temporary file beside it, which is synced and renamed over the old
    // file on commit.
    QSaveFile file(descriptor.path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qWarning("Unable to write (open) settings to %s: %s", descriptor.path.toLocal8Bit().constData(),
                 file.errorString().toLocal8Bit().constData());
        return false;
    }
    {
        QTextStream stream(&file);
        stream.setCodec(QTextCodec::codecForLocale());
        writeConfigText(descriptor, stream);
        stream.flush();
    }
    if (file.error() != QFileDevice::NoError) {
        qWarning("Unable to write settings to %s: %s", descriptor.path.toLocal8Bit().constData(),
                 file.errorString().toLocal8Bit().constData());
        return false; // not committed: the old file stays as it was
    }
    if (!file.commit()) {
        qWarning("Unable to write (rename) settings to %s: %s", descriptor.path.toLocal8Bit().constData(),
                 file.errorString().toLocal8Bit().constData());
        return false;
    }
    return true;
}

void KyrConfig::saveAll()
{
    writeConfigFile(m_systemDescriptor);
    writeConfigFile(m_userDescriptor);
}

void KyrConfig::saveSystemConfig()
{
    writeConfigFile(m_systemDescriptor);
}

void KyrConfig::writeNodeListFiles()
{
    Portal *portal = Portal::instance();
    const HostInfoMap nodes = nodeMap();
    if (m_nodeListFile.isEmpty()) {
        if (nodes.size() == 1 && nodes.contains(QStringLiteral("localhost")) && nodes.value(QStringLiteral("localhost")))
            return;
        PortalUtils *utils = portal ? portal->portalUtils() : nullptr;
        const Maybe<QString> configDirectory = utils ? utils->configDir() : Maybe<QString>();
        const QString directory = configDirectory.isValid() && !configDirectory.value().isEmpty()
            ? configDirectory.value()
            : QDir(QDir::homePath()).filePath(QStringLiteral(".morvane"));
        m_nodeListFile = QStringLiteral("%1/nodes").arg(directory);
    }
    if (!portal)
        return;
    const QString path = portal->expandVariables(m_nodeListFile);
    QStringList enabled;
    QStringList disabled;
    for (auto it = nodes.constBegin(); it != nodes.constEnd(); ++it)
        (it.value() ? enabled : disabled).append(it.key());
    if (portal->writeTextFile(QStringLiteral("%1-disabled").arg(path), disabled.join(QLatin1Char('\n'))) != 0)
        return;
    portal->writeTextFile(path, enabled.join(QLatin1Char('\n')));
}
