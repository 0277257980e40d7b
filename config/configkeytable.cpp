// The table of the configuration files' plain keys: for each its section,
// which files write it, how a value read from a file is applied and how the
// current setting is written. Older names of a key are read and never
// written; keys of older releases that no longer mean anything are accepted
// and dropped. Sections whose keys are open (hosts, directories, variables)
// have readers and writers of their own.

#include "common/argumentsplit.h"
#include "config/configfiledescriptor.h"
#include "config/kyrconfig.h"
#include "config/threadfiltersetting.h"

#include <QHash>
#include <QtDebug>

namespace {

using Key = KyrConfig::ConfigKey;
using Written = KyrConfig::ConfigKey::Written;
using ValueReader = std::function<void(KyrConfig &, const QString &)>;

// A key whose reading needs only the value.
Key key(const char *section, const char *name, Written written, ValueReader read, Key::Writer write)
{
    // The common base of the key helpers below that store or produce a value. It leaves
    // writtenWhen unset, which writeConfigKeys() takes as "no further condition", so a key that is
    // written only in some states has to set it on the returned entry, as "mpi_comm_world" does.
    Key entry;
    entry.section = QLatin1String(section);
    entry.key = QLatin1String(name);
    entry.written = written;
    // The wrapper drops the descriptor and the key name, so a reader that needs either must assign
    // entry.read itself, as backedUp() does. The reader is captured by value because the entry
    // lives on in the static table long after this call has returned; a captured reference would
    // dangle.
    entry.read = [read](KyrConfig &config, const ConfigFileDescriptor &, const QString &, const QString &value) {
        read(config, value);
    };
    // May be nullptr, which leaves the function empty. writeConfigKeys() tests for that before it
    // calls a writer.
    entry.write = std::move(write);
    return entry;
}

// A yes/no key, through the settings' own setter and getter.
Key flagKey(const char *section, const char *name, Written written, std::function<void(KyrConfig &, bool)> set,
            std::function<bool(KyrConfig &)> get)
{
    // Text is turned into a bool on the way in and back into text on the way out, so the setter
    // and getter passed here never see the file's spelling of yes and no.
    return key(section, name, written, [set](KyrConfig &c, const QString &v) { set(c, configFlag(v)); },
               [get](KyrConfig &c) { return configFlagText(get(c)); });
}

// A text key, through the settings' own setter and getter.
Key textKey(const char *section, const char *name, Written written, std::function<void(KyrConfig &, const QString &)> set,
            std::function<QString(KyrConfig &)> get)
{
    // No conversion is needed: the setter already has the shape of a reader and the getter that of
    // a writer, so both are passed straight on and the text reaches the setter exactly as read, an
    // empty value included.
    return key(section, name, written, std::move(set), std::move(get));
}

// A yes/no, number or text key stored in one member.
Key flagMember(const char *section, const char *name, Written written, bool KyrConfig::*member)
{
    // The value is assigned straight to the member and no setter runs. A setting whose change has
    // to trigger something else therefore belongs in flagKey() or in a reader of its own.
    return key(section, name, written, [member](KyrConfig &c, const QString &v) { c.*member = configFlag(v); },
               [member](KyrConfig &c) { return configFlagText(c.*member); });
}

// Stores whatever configNumber() returns, with no range check. A number with limits needs its own
// reader, as "threshold" in "memory debugging" has for 1 to 99.
Key numberMember(const char *section, const char *name, Written written, int KyrConfig::*member)
{
    return key(section, name, written, [member](KyrConfig &c, const QString &v) { c.*member = configNumber(v); },
               [member](KyrConfig &c) { return configNumberText(c.*member); });
}

// The text is stored and written unchanged, with no trimming, case folding or check against known
// values. Keys that need one of these use lowerTextMember() or a reader of their own.
Key textMember(const char *section, const char *name, Written written, QString KyrConfig::*member)
{
    return key(section, name, written, [member](KyrConfig &c, const QString &v) { c.*member = v; },
               [member](KyrConfig &c) { return c.*member; });
}

// A text member kept in lower case as read.
Key lowerTextMember(const char *section, const char *name, Written written, QString KyrConfig::*member)
{
    // Only reading folds the case, so "Fast" in a file is held as "fast". The writer returns the
    // member as it stands, so code that sets the member by other means decides the case that ends
    // up in the file.
    return key(section, name, written, [member](KyrConfig &c, const QString &v) { c.*member = v.toLower(); },
               [member](KyrConfig &c) { return c.*member; });
}

// An older name of a yes/no member, read and never written; `inverted`
// for the "... disabled" names of "... enabled" settings.
Key olderFlagName(const char *section, const char *name, bool KyrConfig::*member, bool inverted = false)
{
    // Comparing with `inverted` flips the flag only when `inverted` is true. For "cuda disabled" a
    // yes gives true != true, so m_cudaEnabled becomes false, and a no gives false != true, so it
    // becomes true. With `inverted` false the flag is stored as read. The setting is written by
    // the row with the current name, which shares the member.
    return key(section, name, Written::Never,
               [member, inverted](KyrConfig &c, const QString &v) { c.*member = configFlag(v) != inverted; }, nullptr);
}

// An older name read by a reader of its own.
Key olderName(const char *section, const char *name, ValueReader read)
{
    // For older names whose value goes through a setter or needs extra steps. The reader has to do
    // the same as the one of the current name, including any inversion, as "mpi disabled" does
    // with its negated flag.
    return key(section, name, Written::Never, std::move(read), nullptr);
}

// A key of an older release, accepted and dropped.
Key accepted(const char *section, const char *name)
{
    // Both read and write stay empty. Without a writer the entry is skipped by writeConfigKeys()
    // whatever its `written` holds, and code that applies an entry has to test `read` first,
    // because calling an empty std::function throws.
    Key entry;
    entry.section = QLatin1String(section);
    entry.key = QLatin1String(name);
    return entry;
}

// A key kept verbatim and written back as read.
Key backedUp(const char *section, const char *name)
{
    // Starts from an entry without a writer and adds only a reader, so writeConfigKeys() passes
    // the key by. Its text is kept through backUpEntry(), not in a setting.
    Key entry = accepted(section, name);
    // The lambda keeps the bare `section` pointer for as long as the table lives, so callers must
    // pass a string literal or other storage that lasts as long. The reader is set directly
    // because it needs the descriptor and the key name that key() would drop.
    entry.read = [section](KyrConfig &c, const ConfigFileDescriptor &d, const QString &k, const QString &v) {
        c.backUpEntry(d, QLatin1String(section), k, v);
    };
    return entry;
}

// The "application dirs mode" names, by mode number.
const char *const InternalDirsModeNames[] = {"all", "none", "auto", "auto/none"};

// The reverse of the lookup in the "application dirs mode" reader: the position in
// InternalDirsModeNames is the mode number.
QString internalDirsModeText(int mode)
{
    // The bounds keep the array index valid. Mode 2 gives "auto", while 0 and numbers outside the
    // array, such as -1 or 4, give "all". A name added to the array needs the upper bound raised
    // here and the loop limit raised in the reader.
    return QLatin1String(mode >= 1 && mode <= 3 ? InternalDirsModeNames[mode] : InternalDirsModeNames[0]);
}

// Each text returned here must begin with the name that threadFilterFromName() looks for, or a
// saved filter would come back as HideNone.
QString threadFilterText(int filter)
{
    switch (filter) {
    case ThreadFilterSetting::HideOpenMpControl: return QStringLiteral("HideOpenMpControl");
    case ThreadFilterSetting::HideSystem: return QStringLiteral("HideSystem");
    // Covers HideNone itself and any number that is not a known filter, so the written text can be
    // read back in every case.
    default: return QStringLiteral("HideNone");
    }
}

} // namespace

// Kept outside the unnamed namespace, so that code in other files can use it too; the "hide
// threads" reader in the table below calls it.
int threadFilterFromName(const QString &name)
{
    // Only the start of the name is compared, without regard to case, so "hidesystem" and
    // "HideSystem threads" both give HideSystem. The order of the three tests is free because none
    // of the names is the beginning of another. A new name that starts with an existing one would
    // have to be tested before it.
    if (name.startsWith(QLatin1String("HideNone"), Qt::CaseInsensitive))
        return ThreadFilterSetting::HideNone;
    if (name.startsWith(QLatin1String("HideOpenMpControl"), Qt::CaseInsensitive))
        return ThreadFilterSetting::HideOpenMpControl;
    if (name.startsWith(QLatin1String("HideSystem"), Qt::CaseInsensitive))
        return ThreadFilterSetting::HideSystem;
    // Unknown and empty names hide nothing and raise no warning.
    return ThreadFilterSetting::HideNone;
}

// The table is built inside a member function so that the lambdas and the &K::m_... expressions
// may name members that are not public; the helpers above only use the member pointers handed to
// them. The order of the rows is the order in which writeConfigKeys() sets the values.
const QVector<KyrConfig::ConfigKey> &KyrConfig::configKeys()
{
    using K = KyrConfig;
    using PLC = PersistentLaunchConfig;
    // These three match the three switches of writeConfigKeys(). The class chosen for a row
    // decides only where the key is written; it sets no limit on which file the key may be read
    // from.
    const Written User = Written::User;
    const Written System = Written::System;
    const Written SystemOnly = Written::SystemOnly;

    // Built on the first call and constant from then on, which configKeyIndex() relies on for its
    // pointers. In the rows, a call qualified with PLC:: runs that class's own function even where
    // KyrConfig has one of the same name, so dropping the qualifier can change what a row does.
    static const QVector<ConfigKey> keys = {
        // The version section is written by the writer itself.
        accepted("version", "version"),
        accepted("version", "type"),

        flagMember("install", "icon", User, &K::m_iconCreated),
        key("file index", "application dirs mode", User,
            [](K &c, const QString &v) {
                // The names in the array are all lower case, so "Auto/None" is matched as
                // "auto/none" and gives mode 3.
                const QString mode = v.toLower();
                // The limit is the number of names in InternalDirsModeNames and has to change with
                // it.
                for (int i = 0; i < 4; ++i) {
                    if (mode == QLatin1String(InternalDirsModeNames[i])) {
                        c.m_internalDirsMode = i;
                        return;
                    }
                }
                // Reached only when no name matched, since a match returns from the loop. The mode
                // keeps the value it had before, and the message quotes the text as it stood in
                // the file, not the lowered copy.
                qWarning("%s", qPrintable(QStringLiteral("Ignoring unexpected value '%1' for '%2' in config file.")
                                              .arg(v, QStringLiteral("application dirs mode"))));
            },
            [](K &c) { return internalDirsModeText(c.m_internalDirsMode); }),

        textMember("groups", "filename", SystemOnly, &K::m_groupsFile),
        flagMember("groups", "create root and workers groups", SystemOnly, &K::m_rootWorkersGroupsEnabled),

        numberMember("startup", "default number of processes", System, &K::m_numProcesses),
        numberMember("startup", "default number of nodes", System, &K::m_numNodes),
        numberMember("startup", "default number of mpc tasks", System, &K::m_numMpcTasks),
        numberMember("startup", "default number of openmp threads", System, &K::m_numOpenMPThreads),
        textKey("startup", "application name", System, [](K &c, const QString &v) { c.PLC::setApplication(v); },
                [](K &c) { return c.application(); }),
        textMember("startup", "default debugger", System, &K::m_defaultDebugger),
        textKey("startup", "arguments", System, [](K &c, const QString &v) { c.PLC::setArguments(v); },
                [](K &c) { return c.arguments(); }),
        textKey("startup", "mpi arguments", System,
                [](K &c, const QString &v) { c.PLC::setMpiArguments(splitArguments(v)); },
                [](K &c) { return ConfigFileDescriptor::argumentLineText(c.PLC::mpiArguments()); }),
        flagKey("startup", "override mpirun", System, [](K &c, bool b) { c.PLC::setOverrideMpiRun(b); },
                [](K &c) { return c.overrideMpiRun(); }),
        textKey("startup", "mpirun", System, [](K &c, const QString &v) { c.PLC::setMpiRun(v); },
                [](K &c) { return c.PLC::mpiRun(); }),
        flagKey("startup", "mpirun is script", System, [](K &c, bool b) { c.PLC::setMpirunIsScript(b); },
                [](K &c) { return c.mpirunIsScript(); }),
        flagKey("startup", "mpi enabled", System, [](K &c, bool b) { c.PLC::setMpiEnabled(b); },
                [](K &c) { return c.mpiEnabled(); }),
        olderName("startup", "mpi disabled", [](K &c, const QString &v) { c.PLC::setMpiEnabled(!configFlag(v)); }),
        flagMember("startup", "cuda enabled", System, &K::m_cudaEnabled),
        olderFlagName("startup", "cuda disabled", &K::m_cudaEnabled, true),
        flagMember("startup", "rocm enabled", System, &K::m_rocmEnabled),
        olderFlagName("startup", "rocm disabled", &K::m_rocmEnabled, true),
        key("startup", "mpi environment variables", System,
            [](K &c, const QString &v) {
                // The variables are separated by line breaks in memory but have to fit on one line
                // in the file, so a backslash followed by "n" stands for a break: A=1\nB=2 is read
                // as two lines, and the writer turns them back. The copy is needed because
                // replace() changes the string it is called on and `v` is const.
                c.m_mpiEnvironmentVariables = QString(v).replace(QLatin1String("\\n"), QLatin1String("\n"));
            },
            [](K &c) { return QString(c.m_mpiEnvironmentVariables).replace(QLatin1Char('\n'), QLatin1String("\\n")); }),
        textKey("startup", "input file", System, [](K &c, const QString &v) { c.PLC::setInputFile(v); },
                [](K &c) { return c.inputFile(); }),
        flagKey("startup", "use input file", System, [](K &c, bool b) { c.PLC::setInputFileEnabled(b); },
                [](K &c) { return c.inputFileEnabled(); }),
        textMember("startup", "core file", System, &K::m_coreFile),
        flagMember("startup", "quick restart", System, &K::m_quickRestart),
        key("startup", "plugins", System,
            [](K &c, const QString &v) { c.setPlugins(ConfigFileDescriptor::readCommaList(v)); },
            [](K &c) { return ConfigFileDescriptor::commaListText(c.m_plugins); }),
        flagKey("startup", "use cuda software preemption", System,
                [](K &c, bool b) { c.PLC::setUseCudaSoftwarePreemption(b); },
                [](K &c) { return c.useCudaSoftwarePreemption(); }),
        textKey("startup", "shared directory", SystemOnly, [](K &c, const QString &v) { c.PLC::setSharedDirectory(v); },
                [](K &c) { return c.PLC::sharedDirectory(); }),
        flagKey("startup", "use session cookies", SystemOnly, [](K &c, bool b) { c.PLC::setUseSessionCookies(b); },
                [](K &c) { return c.useSessionCookies(); }),
        flagMember("startup", "use shared symbol cache", SystemOnly, &K::m_useSharedSymbolCache),
        flagKey("startup", "copy files", SystemOnly, [](K &c, bool b) { c.PLC::setCopyFiles(b); },
                [](K &c) { return c.copyFiles(); }),
        textMember("startup", "working directory", System, &K::m_workingDirectory),
        flagMember("startup", "openmp enabled", System, &K::m_openMPEnabled),
        flagKey("startup", "use findarch", SystemOnly, [](K &c, bool b) { c.PLC::setUseFindArch(b); },
                [](K &c) { return c.useFindArch(); }),
        textMember("startup", "sys root", SystemOnly, &K::m_systemRoot),
        olderName("startup", "sys-root", [](K &c, const QString &v) { c.m_systemRoot = v; }),
        numberMember("startup", "max debuggers per node", SystemOnly, &K::m_maxDebuggersPerNode),
        // Older homes of keys that now live in "attach", "messages" and
        // "default breakpoints".
        olderName("startup", "node list file",
                  [](K &c, const QString &v) {
                      // The same two steps as the reader of "node list file" in "attach"; a change
                      // to one has to be made in the other.
                      c.m_nodeListFile = v;
                      c.loadNodeList();
                  }),
        olderFlagName("startup", "show default breakpoint messages", &K::m_showDefaultBreakpointMessages),
        olderFlagName("startup", "show user defined breakpoint messages", &K::m_showUserDefinedBreakpointMessages),
        olderFlagName("startup", "show signal messages", &K::m_showSignalMessages),
        olderFlagName("startup", "show fatal signal messages", &K::m_showFatalSignalMessages),
        olderFlagName("startup", "show memory debugging error messages", &K::m_showMemoryDebuggingErrorMessages),
        olderFlagName("startup", "show watchpoint messages", &K::m_showWatchpointMessages),
        olderFlagName("startup", "show cppcheck timeout", &K::m_showLintTimeout),
        olderFlagName("startup", "stop at exit", &K::m_stopAtExit),
        olderFlagName("startup", "stop at abort", &K::m_stopAtAbort),
        accepted("startup", "show cuda step time warning"),
        accepted("startup", "solib search path"),
        accepted("startup", "solib-search-path"),
        accepted("startup", "gdbserver host"),
        accepted("startup", "gdbserver port"),

        textKey("mpi", "type", SystemOnly, [](K &c, const QString &v) { c.setMPIName(v); },
                [](K &c) { return c.mpiName() == QLatin1String("auto") ? c.mpiVersionInfo().name() : c.mpiName(); }),
        key("mpi", "auto detect", SystemOnly,
            [](K &c, const QString &v) {
                // Only a yes has an effect. A no leaves the name set by "type" alone. In automatic
                // mode "type" is written as the detected name, so the yes that follows it in table
                // order is what restores "auto" when the keys are read in that order. Read the
                // other way round, the detected name would replace "auto" and end the detection.
                if (configFlag(v))
                    c.setMPIName(QStringLiteral("auto"));
            },
            [](K &c) { return configFlagText(c.mpiName() == QLatin1String("auto")); }),
        [] {
            // textKey() has no parameter for a condition, so the entry is built and completed in a
            // lambda that is called on the spot.
            Key entry = textKey("mpi", "mpi_comm_world", SystemOnly,
                                [](K &c, const QString &v) { c.PLC::setCommWorld(v); },
                                [](K &c) { return c.commWorld(); });
            // Restricts writing only: the key is written while the MPI name is "other" and the
            // version information is valid, but a value found in a file is applied whatever the
            // name is.
            entry.writtenWhen = [](K &c) {
                return c.mpiName() == QLatin1String("other") && c.m_mpiVersionInfo.isValid();
            };
            return entry;
        }(),

        flagKey("queue", "use queue", System, [](K &c, bool b) { c.PLC::setQueueUsed(b); },
                [](K &c) { return c.queueUsed(); }),
        textKey("queue", "template file", System, [](K &c, const QString &v) { c.PLC::setQueueTemplateFile(v); },
                [](K &c) { return c.queueTemplateFile(); }),
        textKey("queue", "submit", System, [](K &c, const QString &v) { c.PLC::setQueueSubmitCommand(v); },
                [](K &c) { return c.queueSubmitCommand(); }),
        textKey("queue", "cancel", System, [](K &c, const QString &v) { c.PLC::setQueueCancelCommand(v); },
                [](K &c) { return c.queueCancelCommand(); }),
        textKey("queue", "job regexp", System, [](K &c, const QString &v) { c.PLC::setQueueJobRegExp(v); },
                [](K &c) { return c.queueJobRegExp(); }),
        textKey("queue", "display", System, [](K &c, const QString &v) { c.PLC::setQueueDisplayCommand(v); },
                [](K &c) { return c.queueDisplayCommand(); }),
        flagKey("queue", "specify num_procs", System, [](K &c, bool b) { c.PLC::setSpecifyNumProcs(b); },
                [](K &c) { return c.specifyNumProcs(); }),
        olderName("queue", "use num_procs", [](K &c, const QString &v) { c.PLC::setSpecifyNumProcs(configFlag(v)); }),
        flagKey("queue", "specify num_nodes", System, [](K &c, bool b) { c.PLC::setSpecifyNumNodes(b); },
                [](K &c) { return c.specifyNumNodes(); }),
        olderName("queue", "use num_nodes", [](K &c, const QString &v) { c.PLC::setSpecifyNumNodes(configFlag(v)); }),
        flagKey("queue", "specify procs_per_node", System, [](K &c, bool b) { c.PLC::setSpecifyProcsPerNode(b); },
                [](K &c) { return c.specifyProcsPerNode(); }),
        olderName("queue", "use procs_per_node",
                  [](K &c, const QString &v) { c.PLC::setSpecifyProcsPerNode(configFlag(v)); }),
        flagMember("queue", "link procs and nodes", System, &K::m_linkProcsAndNodes),
        key("queue", "procs_per_node", System, [](K &c, const QString &v) { c.PLC::setProcsPerNode(configNumber(v)); },
            [](K &c) { return configNumberText(c.procsPerNode()); }),
        flagKey("queue", "submit scalar", System, [](K &c, bool b) { c.PLC::setSubmitScalar(b); },
                [](K &c) { return c.submitScalar(); }),
        accepted("queue", "show num_procs"),
        accepted("queue", "show num_nodes"),
        accepted("queue", "show procs_per_node"),
        accepted("queue", "calculate procs_per_node"),

        textKey("node info", "node os", SystemOnly, [](K &c, const QString &v) { c.setNodeOs(v); },
                [](K &c) { return c.m_nodeOs; }),
        textMember("node info", "kyr debugger version", SystemOnly, &K::m_kyrDebuggerVersion),
        key("attach", "node list file", SystemOnly,
            [](K &c, const QString &v) {
                // The name is stored before loadNodeList() runs, since that call is given no file
                // name. The list is thus loaded while the configuration is being read. When both
                // this key and its older name in "startup" occur, the one read last decides.
                c.m_nodeListFile = v;
                c.loadNodeList();
            },
            [](K &c) { return c.m_nodeListFile; }),
        flagMember("attach", "hide forked children", SystemOnly, &K::m_forkedChildrenHidden),
        accepted("attach", "use launchmon if detected"),
        olderName("attach", "node os", [](K &c, const QString &v) { c.setNodeOs(v); }),
        olderName("attach", "kyr debugger version", [](K &c, const QString &v) { c.m_kyrDebuggerVersion = v; }),

        flagMember("memory debugging", "enabled", System, &K::m_memoryDebuggingEnabled),
        lowerTextMember("memory debugging", "setting", System, &K::m_memoryDebuggingSetting),
        numberMember("memory debugging", "interval", System, &K::m_memoryDebuggingInterval),
        lowerTextMember("memory debugging", "preload", System, &K::m_memoryDebuggingPreload),
        lowerTextMember("memory debugging", "guard pages", System, &K::m_memoryDebuggingGuardPageOptions),
        flagMember("memory debugging", "cuda memcheck", System, &K::m_cudaMemcheck),
        flagMember("memory debugging", "backtraces", System, &K::m_memoryDebuggingBacktracesEnabled),
        key("memory debugging", "subset", System,
            [](K &c, const QString &v) { c.m_memoryDebuggingSubset = ConfigFileDescriptor::readRankSet(v); },
            [](K &c) { return ConfigFileDescriptor::rankSetText(c.m_memoryDebuggingSubset); }),
        key("memory debugging", "custom allocators", System,
            [](K &c, const QString &v) { c.m_customAllocators = ConfigFileDescriptor::readCommaList(v); },
            [](K &c) { return ConfigFileDescriptor::commaListText(c.m_customAllocators); }),
        flagMember("memory debugging", "threshold enabled", System, &K::m_memoryDebuggingThresholdEnabled),
        key("memory debugging", "threshold", System,
            [](K &c, const QString &v) {
                // Both ends are allowed: 1 and 99 are kept, 0 and 100 are not.
                const int percent = configNumber(v);
                if (percent >= 1 && percent <= 99) {
                    c.m_memoryDebuggingThreshold = percent;
                } else {
                    // A value out of range is replaced by a fixed 90, so whatever threshold was
                    // set before is lost. This differs from "application dirs mode", which keeps
                    // its earlier value.
                    c.m_memoryDebuggingThreshold = 90;
                    qWarning("invalid memory threshold value in system.config file");
                }
            },
            [](K &c) { return configNumberText(c.m_memoryDebuggingThreshold); }),

        flagMember("parallel stack view", "show threads", User, &K::m_parallelStackShowThreads),
        numberMember("parallel stack view", "preferred mode", User, &K::m_parallelStackPreferredMode),
        flagMember("cpc", "align stack frames", User, &K::m_autoAlignStackFrames),
        key("thread manager", "hide threads", User,
            [](K &, const QString &v) { ThreadFilterSetting::set(threadFilterFromName(v)); },
            [](K &) { return threadFilterText(ThreadFilterSetting::current()); }),

        flagMember("messages", "default breakpoints", System, &K::m_showDefaultBreakpointMessages),
        flagMember("messages", "outdated source file", System, &K::m_showOutdatedSourceFileMessages),
        flagMember("messages", "user defined breakpoints", System, &K::m_showUserDefinedBreakpointMessages),
        flagMember("messages", "signals", System, &K::m_showSignalMessages),
        flagMember("messages", "fatal signals", System, &K::m_showFatalSignalMessages),
        flagMember("messages", "memory debugging errors", System, &K::m_showMemoryDebuggingErrorMessages),
        flagMember("messages", "watchpoints", System, &K::m_showWatchpointMessages),
        flagMember("messages", "show cppcheck timeout", System, &K::m_showLintTimeout),
        flagMember("messages", "cuda kernel launch", System, &K::m_showCudaKernelLaunchMessages),
        accepted("messages", "show cuda step time warning"),
        backedUp("messages", "mic offload"),

        flagMember("default breakpoints", "exit", System, &K::m_stopAtExit),
        flagMember("default breakpoints", "abort", System, &K::m_stopAtAbort),
        flagMember("default breakpoints", "throw", System, &K::m_stopOnThrow),
        flagMember("default breakpoints", "catch", System, &K::m_stopOnCatch),
        flagMember("default breakpoints", "fork", System, &K::m_stopOnFork),
        flagMember("default breakpoints", "exec", System, &K::m_stopOnExec),
        flagMember("default breakpoints", "cuda kernel launch", System, &K::m_stopOnCudaKernelLaunch),
        backedUp("default breakpoints", "mic offload"),
        accepted("default breakpoints", "spe program start"),
        accepted("default breakpoints", "spe program exit"),
        accepted("default breakpoints", "spe mailbox write"),
        accepted("default breakpoints", "spe send signal"),

        key("window layout", "size", User,
            [](K &c, const QString &v) {
                // "800,600" splits into two parts and becomes 800 by 600. "800" gives one part and
                // "800,600,1" gives three, and neither is taken as a size.
                const QStringList parts = v.split(QLatin1Char(','));
                // A default QSize is invalid, and that marks "no size stored". The writer turns it
                // into empty text, which splits into a single part when read and so gives an
                // invalid size again.
                c.m_windowSize = parts.size() == 2 ? QSize(configNumber(parts.at(0)), configNumber(parts.at(1))) : QSize();
            },
            [](K &c) { return c.m_windowSize.isValid() ? ConfigFileDescriptor::sizeText(c.m_windowSize) : QString(); }),
        key("window layout", "layout", User,
            [](K &c, const QString &v) { c.m_dockWindows = QString(v).replace(QLatin1Char('|'), QLatin1Char('\n')); },
            [](K &c) { return QString(c.m_dockWindows).replace(QLatin1Char('\n'), QLatin1Char('|')); }),
        numberMember("window layout", "current line variables name width", User, &K::m_currentLineVariablesNameWidth),
        numberMember("window layout", "local variables name width", User, &K::m_localVariablesNameWidth),

        textMember("appearance", "style", User, &K::m_style),
        flagMember("appearance", "override font", User, &K::m_overrideSystemFontSettings),
        textMember("appearance", "family", User, &K::m_globalFontName),
        numberMember("appearance", "size", User, &K::m_globalFontSize),
        flagMember("appearance", "output viewer uses fixed width font", User, &K::m_outputViewerUsesFixedWidthFont),

        // The older section of the remote launch is read under its old name
        // and written under the new one.
        flagMember("remote launch", "enabled", User, &K::m_olderRemoteLaunchEnabled),
        textMember("remote launch", "path", User, &K::m_olderRemoteLaunchPath),
        olderFlagName("vedavo devoze", "enabled", &K::m_olderRemoteLaunchEnabled),
        olderName("vedavo devoze", "path", [](K &c, const QString &v) { c.m_olderRemoteLaunchPath = v; }),

        textMember("checkpointing", "provider", System, &K::m_checkpointProvider),

        flagMember("variables", "show control flow statement variables", User, &K::m_showControlFlowStatementVariables),
        flagMember("variables", "sort members alphabetically", User, &K::m_sortMembersAlphabetically),

        accepted("visit", "visit enabled"),
        accepted("visit", "visit launch command"),
        accepted("visit", "visit launch args"),
        accepted("visit", "visit library search path"),
        accepted("visit", "visit launch small"),
        accepted("visit", "visit capture domains"),
        accepted("visit", "visit preload libsim"),
        accepted("visit", "visit backend command"),
        accepted("visit", "visit use hw accel"),
        accepted("visit", "visit pick raises window"),
        accepted("visit", "visit close at session end"),
        accepted("visit", "visit automatically plot"),

        flagMember("version control", "information enabled", User, &K::m_versionControlInformationEnabled),
    };
    // The reference stays good until the program ends, so callers may keep it or pointers to its
    // entries.
    return keys;
}

// Finds an entry by section and then by key name. Older names and dropped keys are in it as well,
// so "sys-root" is found just as "sys root" is, each with its own entry.
const KyrConfig::ConfigKeyIndex &KyrConfig::configKeyIndex()
{
    // The lambda runs once, on the first call, and lets the finished index be const.
    static const ConfigKeyIndex index = [] {
        // insert() replaces an earlier entry with the same name, so a section and key pair should
        // have one row only. With two, the lookup would find the later one while writeConfigKeys()
        // would still go through both.
        ConfigKeyIndex built;
        // The loop variable must be a reference, because its address is stored. With a copy, each
        // pointer would refer to an object that is gone after its pass through the loop.
        for (const ConfigKey &entry : configKeys())
            built[entry.section].insert(entry.key, &entry);
        return built;
    }();
    return index;
}

// The switches are independent and may be combined; with all three off nothing is set. The method
// is not const because the writers and writtenWhen take a KyrConfig they could change.
void KyrConfig::writeConfigKeys(ConfigFileDescriptor &descriptor, bool user, bool system, bool systemOnly)
{
    for (const ConfigKey &entry : configKeys()) {
        // Written::Never matches none of the three, so older names are left out whatever the
        // caller asks for.
        const bool writtenHere = (entry.written == ConfigKey::Written::User && user)
            || (entry.written == ConfigKey::Written::System && system)
            || (entry.written == ConfigKey::Written::SystemOnly && systemOnly);
        // The order of the tests matters: an empty writer or an empty condition must be ruled out
        // before it could be called. A skipped key is not passed to the descriptor at all, so this
        // loop neither sets it nor clears a value the descriptor may already hold.
        if (!writtenHere || !entry.write || (entry.writtenWhen && !entry.writtenWhen(*this)))
            continue;
        // The value is taken from the current setting and goes under the row's own name. A setting
        // that was read as "mpi disabled" is therefore written as "mpi enabled", with the opposite
        // flag.
        descriptor.setValue(entry.section, entry.key, entry.write(*this));
    }
}
