/*
 * Carries the debugger's command-line options over into the configuration, after the base class
 * has applied the common ones. The parser is used through two views, the common one and the
 * debugger's option interface, and nothing of the debugger's is applied when the second is absent.
 * Options that were not given either keep the stored setting, reset it, or give way to what the
 * probe found, depending on the option. Attach targets come from a list, a file or a process
 * listing that is awaited on a local event loop. Problems are reported through setError, and the
 * remaining steps still run.
 */
#include "debugger/gui/sessiondialogs/kyrargumentapplier.h"

#include "common/envswitches.h"
#include "common/optionnames.h"
#include "config/argparser.h"
#include "config/kyrconfig.h"
#include "config/morvanetool.h"
#include "debugger/gui/breakpoints/values/breakpoint.h"
#include "debugger/gui/memory/guardpageoptions.h"
#include "debugger/gui/sessiondialogs/kyrargumentoptions.h"
#include "debugger/gui/sessiondialogs/portalprocinfo.h"
#include "debugger/gui/sessiondialogs/remoteprocesslist.h"
#include "gui/frontendapplicationproperties.h"
#include "portal/portal.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>

#include <memory>

namespace {

// The class declares no Q_OBJECT, so the translation context is named explicitly here.
QString applierTr(const char *text)
{
    return QCoreApplication::translate("KyrArgumentApplier", text);
}

// Removed from the front of a listed address before it is compared with the job id.
const QLatin1String palsPrefix("[pals]");

} // namespace

KyrArgumentApplier::KyrArgumentApplier(ArgParser *parser, KyrConfig *config, bool nonInteractive, bool reset,
                                       FrontendApplicationProperties *properties)
    : InteractiveToolArgumentApplier(parser, config, nonInteractive, reset, properties),
      m_options(dynamic_cast<KyrArgumentOptions *>(parser))
{
}

KyrArgumentApplier::~KyrArgumentApplier() = default;

bool KyrArgumentApplier::isInteractiveOrManual() const
{
    // The parser may be null here, in which case the base class decides.
    if (m_parser && m_parser->isSet(OptionNames::attach))
        return true;
    return InteractiveToolArgumentApplier::isInteractiveOrManual();
}

void KyrArgumentApplier::apply()
{
    // The base class must run first, because the memory-debugging step asks the configuration
    // whether this is an MPI job. A non-null m_options also implies a parser, so the steps below
    // use m_parser without a check.
    InteractiveToolArgumentApplier::apply();
    // Another tool's parser carries none of the debugger's options.
    if (!m_options || !m_config)
        return;
    applyBreakpointOptions();
    applyEvaluateOptions();
    applyCudaOption();
    applyRocmOption();
    applyMemoryDebuggingOptions();
    applyDryRunOption();
    applyNoRunOption();
    applyAttachOptions();
    applyMetaSessionOption();
    applySnapshotIntervalOption();
    applyOfflineOptions();
}

// ---------------------------------------------------------------------------
// Points, expressions, GPU
// ---------------------------------------------------------------------------

bool KyrArgumentApplier::recordPoints(const QString &option, const QStringList &texts, int kind)
{
    for (const QString &text : texts) {
        QString reason;
        // The point is built just to test the text and is dropped again; the configuration
        // receives the text and its kind. Points recorded before a bad text stay recorded.
        std::unique_ptr<Breakpoint> point(Breakpoint::createFromString(text, kind, &reason));
        if (!point) {
            setError(m_parser->optionText(option) + QStringLiteral(": ") + reason);
            return false;
        }
        m_config->addCommandLinePoint(kind, text);
    }
    return true;
}

void KyrArgumentApplier::applyBreakpointOptions()
{
    if (MorvaneTool::current()) {
        // Trace points use kind 2 and breakpoints kind 0. A trace point that does not parse stops
        // the breakpoints from being recorded, so its error is not followed by another from them.
        if (recordPoints(OptionNames::traceAt, m_options->tracepointLocations(), 2))
            recordPoints(OptionNames::breakAt, m_options->breakpointLocations(), 0);
    }
    // Sets the flag but does not clear it when the option is absent.
    if (m_parser->isTraceChanges())
        m_config->setNeedsTraceChanges(true);
}

void KyrArgumentApplier::applyEvaluateOptions()
{
    for (const QString &value : m_options->evaluateExpressions()) {
        // One option value may hold several expressions: "x; y+1" adds "x" and "y+1".
        for (const QString &part : value.split(QLatin1Char(';'), Qt::KeepEmptyParts))
            m_config->addStartupExpression(part.trimmed());
    }
}

void KyrArgumentApplier::applyGpuOption(bool on, bool off, const char *noAutodetectSwitch, bool uses,
                                        bool usesOther, void (KyrConfig::*set)(bool))
{
    // An explicit "on" is tested first and so wins over "off". The setter comes in as a member
    // pointer so that both GPU kinds share these rules.
    if (on) {
        (m_config->*set)(true);
    } else if (off) {
        (m_config->*set)(false);
    } else if (!isExpressLaunch() && m_probed) {
        // A program found to use both kinds turns neither on by detection: each call sees the
        // other kind in use and sets false. One of the options is then needed to choose.
        const bool forbidden = envIsSet(envSwitchName(noAutodetectSwitch));
        (m_config->*set)(!forbidden && uses && !usesOther);
    }
}

void KyrArgumentApplier::applyCudaOption()
{
    // Without probe results both answers are false.
    const bool cuda = m_properties && m_properties->usesCuda();
    const bool rocm = m_properties && m_properties->usesRocm();
    applyGpuOption(m_options->isCuda(), m_options->isNoCuda(), "NO_CUDA_AUTODETECT", cuda, rocm,
                   &KyrConfig::setCudaEnabled);
}

void KyrArgumentApplier::applyRocmOption()
{
    const bool cuda = m_properties && m_properties->usesCuda();
    const bool rocm = m_properties && m_properties->usesRocm();
    // The same call as for CUDA with the two probe answers swapped, so that ROCm is the wanted
    // kind and CUDA the other.
    applyGpuOption(m_options->isRocm(), m_options->isNoRocm(), "NO_ROCM_AUTODETECT", rocm, cuda,
                   &KyrConfig::setRocmEnabled);
}

// ---------------------------------------------------------------------------
// Memory debugging
// ---------------------------------------------------------------------------

namespace {

bool isThresholdPercentage(int value)
{
    // Values outside 1 to 99, such as 0 or 100, count as no threshold given.
    return value >= 1 && value <= 99;
}

} // namespace

void KyrArgumentApplier::enableMemoryDebugging(bool on)
{
    // The order matters to the configuration's listeners.
    if (on) {
        // Each branch raises its own flag before lowering the opposite one, so there is no moment
        // between the calls with both lowered.
        m_config->setMemoryDebuggingTemporarilyEnabled(true);
        m_config->setMemoryDebuggingTemporarilyDisabled(false);
    } else {
        m_config->setMemoryDebuggingTemporarilyDisabled(true);
        m_config->setMemoryDebuggingTemporarilyEnabled(false);
    }
}

void KyrArgumentApplier::applyMemoryDebuggingOptions()
{
    const QString level = m_options->memoryDebuggingLevel();
    const QString guard = m_options->guardPages();
    const bool levelOff = level == QLatin1String("off");
    // An explicit level of "off" overrules the other memory options, even a subset or a leak
    // report count. Otherwise one of them is enough to turn memory debugging on, except a guard
    // value of "off", which is handled further down.
    const bool requested = !levelOff
        && (!level.isEmpty() || (!guard.isEmpty() && guard != QLatin1String("off"))
            || !m_options->memorySubset().isEmpty() || m_options->leakReportTopRanks() != 0
            || m_options->leakReportTopLocations() != 0 || m_options->leakReportTopCallPaths() != 0
            || isThresholdPercentage(m_options->memoryThreshold()) || m_parser->isSet(OptionNames::memory));
    if (requested) {
        applyRequestedMemoryDebugging();
        return;
    }
    // Tested before the lone guard "off", so on a reset that option does not turn memory debugging
    // on.
    if (levelOff || m_reset) {
        enableMemoryDebugging(false);
        return;
    }
    // A guard option of its own implies memory debugging.
    if (guard == QLatin1String("off")) {
        applyRequestedMemoryDebugging();
        return;
    }
    // From here no option has decided. Without a probe, or with the switch set, the user's setting
    // stays as it is.
    if (!m_probed || envIsSet(envSwitchName("NO_MEMDEBUG_AUTODETECT")) || !m_properties)
        return;
    const bool linked = m_properties->linksMemoryDebugging();
    // A program that is not linked with the library may still get it
    // preloaded: leave the user's setting alone then. Whether the job takes
    // the preload depends on its MPI as the command line has just set it.
    const bool preloaded = !m_properties->isStaticallyLinked()
        && m_config->preloadsLibrariesFor(m_config->isMpiJob()) && !m_config->memoryDebuggingPreload().isEmpty();
    if (preloaded && !linked)
        return;
    // The flags are set to opposite values. A statically linked program without the library, for
    // example, has linked false and preloaded false, and gets memory debugging disabled.
    m_config->setMemoryDebuggingTemporarilyEnabled(linked);
    m_config->setMemoryDebuggingTemporarilyDisabled(!linked);
}

void KyrArgumentApplier::applyRequestedMemoryDebugging()
{
    enableMemoryDebugging(true);

    const QString level = m_options->memoryDebuggingLevel();
    // A given level is stored; without one, a reset falls back to "none" and otherwise the user's
    // level is kept.
    if (!level.isEmpty())
        m_config->setMemoryDebuggingSetting(level);
    else if (m_reset)
        m_config->setMemoryDebuggingSetting(QStringLiteral("none"));

    const QString guard = m_options->guardPages();
    // An absent guard option writes "off" as well, so stored guard pages do not carry over into
    // this request.
    if (guard.isEmpty() || guard == QLatin1String("off")) {
        m_config->setMemoryDebuggingGuardPageOptions(QStringLiteral("off"));
    } else {
        // The command line chooses the kind of check but not the number of pages, which is taken
        // from the stored options or is 1 on a reset. With "check-guard-top" and 4 stored pages
        // the result is "check-guard-top,guard-pages=4".
        const GuardPageOptions current(m_config->memoryDebuggingGuardPageOptions());
        const int pages = m_reset ? 1 : current.pageCount;
        m_config->setMemoryDebuggingGuardPageOptions(QStringLiteral("%1,guard-pages=%2").arg(guard).arg(pages));
    }

    const ProcessSet subset = m_options->memorySubset();
    // An empty subset means none was given, and the stored one is kept.
    if (!subset.isEmpty())
        m_config->setMemoryDebuggingSubset(subset);

    const int threshold = m_options->memoryThreshold();
    if (isThresholdPercentage(threshold)) {
        m_config->setMemoryDebuggingThresholdEnabled(true);
        m_config->setMemoryDebuggingThreshold(threshold);
    }

    // Zero stands for an absent option in these three counts, so the stored count survives.
    if (const int ranks = m_options->leakReportTopRanks())
        m_config->setLeakReportTopRanks(ranks);
    if (const int locations = m_options->leakReportTopLocations())
        m_config->setLeakReportTopLocations(locations);
    if (const int paths = m_options->leakReportTopCallPaths())
        m_config->setLeakReportTopCallPaths(paths);
}

// ---------------------------------------------------------------------------
// Run flags, meta session, offline
// ---------------------------------------------------------------------------

void KyrArgumentApplier::applyDryRunOption()
{
    // Without a reset the option can turn dry run on but its absence does not turn it off; a reset
    // writes the state either way.
    if (m_reset || m_options->isDryRun())
        m_config->setDryRun(m_options->isDryRun());
}

void KyrArgumentApplier::applyNoRunOption()
{
    // Written on each call, so leaving the option out clears an earlier setting.
    m_config->setNoRunModeEnabled(m_options->isNoRun());
}

void KyrArgumentApplier::applyMetaSessionOption()
{
    // An express launch keeps the stored value.
    if (!isExpressLaunch())
        m_config->setMetaSession(m_options->isMetaSession());
}

void KyrArgumentApplier::applySnapshotIntervalOption()
{
    if (m_nonInteractive)
        m_config->setSnapshotInterval(m_options->snapshotInterval());
}

void KyrArgumentApplier::applyOfflineOptions()
{
    if (m_options->isOffline()) {
        m_config->setOffline(true);
        m_config->setOfflineFrames(m_options->offlineFrames());
        const QString output = m_parser->outputFile();
        // The path is made absolute now, so a later change of working directory does not move the
        // output. An empty name stays empty and is not resolved into a path.
        m_config->setOfflineOutputFile(output.isEmpty() ? QString() : QFileInfo(output).absoluteFilePath());
    } else {
        // The stored frame count is left alone here.
        m_config->setOffline(false);
        m_config->setOfflineOutputFile(QString());
    }
}

// ---------------------------------------------------------------------------
// Attach targets
// ---------------------------------------------------------------------------

bool KyrArgumentApplier::parseAttachTarget(const QString &text, ProcTableEntry *entry)
{
    // "1234" means localhost, "node7:1234" names its host and ":1234" has an empty host. More than
    // one colon is refused, which also excludes IPv6 addresses.
    const QStringList parts = text.split(QLatin1Char(':'), Qt::KeepEmptyParts);
    if (parts.size() > 2)
        return false;
    const QString host = parts.size() == 1 ? QStringLiteral("localhost") : parts.at(0);
    bool ok = false;
    // Trimming lets a line from a file with carriage returns pass. "node7:" fails because an empty
    // text is not a number. The entry is written after all checks, so a refused text leaves it
    // untouched.
    const int pid = parts.last().trimmed().toInt(&ok, 10);
    if (!ok)
        return false;
    *entry = ProcTableEntry(pid, 0, QStringLiteral("?"), QString(), host, QString(), -6);
    return true;
}

void KyrArgumentApplier::applyAttachOptions()
{
    const bool listed = m_parser->isSet(OptionNames::attach);
    const bool file = m_parser->isSet(OptionNames::attachFile);
    const bool mpi = m_parser->isSet(OptionNames::attachMpi);
    if (isExpressLaunch() || !(listed || file || mpi))
        return;
    // Attach mode is switched on before the targets are known, and stays on if finding them fails.
    m_config->setAttachModeEnabled(true);

    AttachList attachList;
    AttachList entireJob;
    // When several attach options are given, the listed processes win over the file, and the file
    // over the MPI job.
    if (listed)
        attachToListedProcesses(&attachList);
    else if (file)
        attachFromFile(&attachList);
    else
        attachToMpiJob(&attachList, &entireJob);

    // The MPI path is the one that can tell the whole job from the chosen ranks; for the others
    // the attach list is the whole job.
    if (entireJob.isEmpty())
        entireJob = attachList;
    m_config->setNumProcesses(attachList.size());
    m_config->setAttachList(attachList);
    m_config->setEntireJobAttachList(entireJob);
}

void KyrArgumentApplier::attachToListedProcesses(AttachList *attachList)
{
    *attachList = m_options->attachProcesses();
    QString program = m_parser->programName();
    QString executable;
    // A single local process can be asked for its executable, which then replaces the program
    // named on the command line. Several processes, or one on another host, keep the given name.
    if (attachList->size() == 1
        && (attachList->first().host() == QLatin1String("localhost") || attachList->first().host().isEmpty())) {
        const int pid = attachList->first().pid();
        PortalProcInfo info(Portal::instance());
        const Maybe<QString> exe = info.getExe(pid);
        executable = exe.isValid() ? exe.value() : QString();
        program = executable;
        if (program.isEmpty()) {
            // An empty path may just mean the executable could not be read, so existence is asked
            // separately. An invalid answer is treated like a missing process.
            const Maybe<bool> exists = info.exists(pid);
            if (!exists.isValid() || !exists.value())
                setError(applierTr("no process with pid %1").arg(pid));
        }
    }
    if (executable.isEmpty())
        executable = program;
    for (ProcTableEntry &entry : *attachList) {
        entry.setName(program);
        entry.setExecutable(executable);
    }
    m_config->setApplicationPath(program);
}

void KyrArgumentApplier::attachFromFile(AttachList *attachList)
{
    const QString path = m_options->attachFile();
    QString text;
    // Zero is the success value of this read.
    if (Portal::instance()->readTextFile(path, text) != 0) {
        setError(applierTr("could not open %1").arg(path));
        attachList->clear();
        return;
    }
    for (const QString &line : text.split(QLatin1Char('\n'), Qt::KeepEmptyParts)) {
        // Blank lines (also the empty line after a final line feed, and a
        // lone carriage return) name no target.
        if (line.trimmed().isEmpty())
            continue;
        ProcTableEntry entry;
        if (!parseAttachTarget(line, &entry)) {
            // Targets read before the bad line remain in the list, and the lines after it are not
            // read.
            setError(applierTr("'%1' isn't a valid hostname:pid in attach-file").arg(line));
            return;
        }
        attachList->append(entry);
    }
}

void KyrArgumentApplier::waitForListing(RemoteProcessList *listing)
{
    QEventLoop loop;
    // Needed beside quit(), which has no effect on a loop that is not yet running: an end reported
    // before exec() would otherwise be lost.
    bool ended = false;
    auto end = [&]() {
        ended = true;
        loop.quit();
    };
    // All connections are made before start(), so an end signalled during the start is seen. Using
    // the loop as context removes them when this method returns, which matters because the handler
    // refers to local variables.
    QObject::connect(listing, QOverload<const AttachList &>::of(&RemoteProcessList::finished), &loop, end);
    QObject::connect(listing, QOverload<bool>::of(&RemoteProcessList::finished), &loop, end);
    QObject::connect(listing, &RemoteProcessList::timeout, &loop, end);
    QObject::connect(listing, &QObject::destroyed, &loop, end);
    // A far side that is gone sends no end of its listing.
    if (Portal *portal = listing->portal())
        QObject::connect(portal, &Portal::connectionLost, &loop, end);
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, end);

    listing->start(listingLimitSeconds);
    // (600 + 30) * 1000 gives 630000 ms, so the far side's own limit runs out first and can still
    // be reported.
    deadline.start((listingLimitSeconds + listingWaitMarginSeconds) * 1000);
    // A listing that has already ended (or a far object that is gone)
    // answers anything but a plain true.
    const Maybe<bool> running = listing->isRunning();
    if (!ended && running.isValid() && running.value())
        loop.exec();
}

void KyrArgumentApplier::attachToMpiJob(AttachList *attachList, AttachList *entireJob)
{
    auto listing = std::make_unique<RemoteProcessList>(Portal::instance());
    listing->initLocal();
    // Connected before the wait, so node details that arrive while the loop runs reach the
    // configuration.
    QObject::connect(listing.get(), &RemoteProcessList::nodeInfoAvailable, m_config, &KyrConfig::nodeInfoAvailable);
    waitForListing(listing.get());

    const Maybe<AttachList> result = listing->getResult();
    // Without a valid result both lists stay empty and no error is set here.
    if (!result.isValid())
        return;

    const int mpiPid = m_options->mpiStarterPid();
    const QString jobId = m_options->wlmJobId();
    const bool allRanks = m_options->attachAllRanks();
    const ProcessSet subset = m_options->attachRanks();
    // Walks the subset in step with the job's members, which relies on the ranks coming in
    // ascending order.
    ProcessSet::ConstIterator position = subset.begin();
    bool found = false;
    int jobIndex = 0;

    attachList->clear();
    entireJob->clear();
    for (const ProcTableEntry &entry : result.value()) {
        const QString address = entry.address();
        const QString key = address.startsWith(palsPrefix) ? address.mid(palsPrefix.size()) : address;
        // Marks that the wanted entry itself was listed, separately from its members. An entry
        // matched by job id is also a member below, so "found" without members can arise just from
        // a pid.
        if ((mpiPid > 0 && entry.pid() == mpiPid) || (!key.isEmpty() && key == jobId))
            found = true;
        // Members are tied to a starter through their port value, which is compared with the
        // starter's pid, or to a job through their address.
        const bool member = (mpiPid > 0 && mpiPid == entry.port()) || (!jobId.isEmpty() && jobId == key);
        if (!member)
            continue;
        entireJob->append(entry);
        // With subset {1, 3} and four members, index 0 is skipped, 1 is attached and moves the
        // position on to 3, 2 is skipped and 3 is attached.
        if (allRanks || (position != subset.end() && *position == jobIndex)) {
            // Set again for each attached rank, so the last one's executable remains.
            m_config->setApplicationPath(entry.executable());
            attachList->append(entry);
            if (!allRanks)
                ++position;
        }
        // Counts members whether attached or not, as the subset refers to positions within the
        // whole job.
        ++jobIndex;
    }

    // An error is raised when nothing can be attached. If some of the requested ranks matched, the
    // missing ones are not reported.
    if (entireJob->isEmpty() && found)
        setError(applierTr("The specified process was found, but no MPI process details were\n contained in this "
                           "process.\nIs this an mpirun process, or is the mpirun binary stripped?"));
    else if (entireJob->isEmpty())
        setError(applierTr("The specified process was not found."));
    else if (attachList->isEmpty())
        setError(applierTr("The specified process was found - but there are no matching ranks to attach to."));
}
