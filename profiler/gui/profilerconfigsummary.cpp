/*
 * Builds the label and value lines that summarise a profiling run, and the sentences that describe
 * its sampling window. The lines() method fixes the order and hands one result list to the add
 * helpers, each of which appends its own lines or none. Values come from the configuration, from
 * the CPU metrics summary copied at construction and from the preloads object found under the main
 * GUI. The configuration, the main GUI and the preloads can each be absent, so the helpers test
 * for null before reading them. The two sentence functions at the end are independent of the class
 * and share one chooser.
 */
#include "profiler/gui/profilerconfigsummary.h"

#include <QCoreApplication>

#include "common/envswitches.h"
#include "common/texthelpers.h"
#include "config/argparser.h"
#include "config/kyrconfig.h"
#include "config/morvanetool.h"
#include "config/orqconfig.h"
#include "debugger/gui/nomenclature/nomenclature.h"
#include "portal/mpiversioninfo.h"
#include "portal/portal.h"
#include "portal/portalcontainers.h"
#include "portal/portalutils.h"
#include "profiler/gui/orqmaingui.h"
#include "profiler/gui/orqpreloads.h"

namespace {

// Free functions have no class context of their own, so the class name is passed explicitly; the
// QT_TRANSLATE_NOOP entries below must use the same context for their lookup to succeed.
QString tr(const char *text)
{
    return QCoreApplication::translate("ProfilerConfigSummary", text);
}

QString secondsText(unsigned seconds)
{
    // The count fills %n and also selects the plural form in a translation.
    return QCoreApplication::translate("ProfilerConfigSummary", "%n second(s)", nullptr, int(seconds));
}

// The switch MPI_WRAPPER as the far side, where the job runs, has it: the
// first of KYR_MPI_WRAPPER and ORQ_MPI_WRAPPER that is set, else
// MORVANE_MPI_WRAPPER; on when set to none of the off words.
bool farWrapperSwitchOn()
{
    const QStringList names{QStringLiteral("KYR_MPI_WRAPPER"), QStringLiteral("ORQ_MPI_WRAPPER"),
                            QStringLiteral("MORVANE_MPI_WRAPPER")};
    Portal *portal = Portal::instance();
    PortalUtils *utils = portal ? portal->portalUtils() : nullptr;
    // A missing portal, missing utilities or a failed query all end in an empty map, which makes
    // the switch read as off.
    const StringMap environment = utils ? utils->getEnvironmentVariables(names).valueOr(StringMap()) : StringMap();
    QString value;
    for (const QString &name : names) {
        value = environment.value(name);
        // Null means the name was not found. A value that is empty but not null still ends the
        // search and hides the later names.
        if (!value.isNull())
            break;
    }
    return !value.isNull() && !isNegativeSwitchWord(value.toLocal8Bit().constData());
}

QString expressLaunchText()
{
    return tr("Express Launch");
}

QString number(unsigned seconds, bool bold)
{
    const QString text = QString::number(seconds);
    return bold ? htmlBold(text) : text;
}

// The four sentences of one tense, in the order start and stop, start only,
// stop only, neither.
QString rangeText(const char *const sentences[4], bool hasStart, unsigned start, bool hasStop, unsigned stop,
                  bool bold)
{
    // Both numbers go into one arg call, which fills %1 and %2 together: 5 and 30 give "from 5s to
    // 30s". The case with both limits must be tested first, or the start-only sentence would
    // swallow it.
    if (hasStart && hasStop)
        return tr(sentences[0]).arg(number(start, bold), number(stop, bold));
    if (hasStart)
        return tr(sentences[1]).arg(number(start, bold));
    if (hasStop)
        return tr(sentences[2]).arg(number(stop, bold));
    // With neither limit the sentence has no placeholder, so the seconds passed in are ignored.
    return tr(sentences[3]);
}

} // namespace

ProfilerConfigSummary::ProfilerConfigSummary(KyrConfig *configuration, ArgParser *parser, MorvaneTool *tool,
                                             const CpuMetricsSummary &cpuMetrics, OrqMainGUI *mainGui, bool detailed)
    : ConfigSummary(configuration, parser, tool, mainGui, detailed), mMainGui(mainGui), mCpuMetrics(cpuMetrics)
{
}

ProfilerConfigSummary::~ProfilerConfigSummary() = default;

OrqPreloads *ProfilerConfigSummary::preloads() const
{
    // The object is looked up among the main GUI's children on each call rather than cached, so no
    // stale pointer is kept here. The result is null when the GUI is gone or has no such child.
    return mMainGui ? mMainGui->findChild<OrqPreloads *>() : nullptr;
}

bool ProfilerConfigSummary::preloadAllowed() const
{
    KyrConfig *config = configuration();
    if (!config)
        return false;
    const MPIVersionInfo mpi = config->mpiVersionInfo();
    // Both answers are needed: that the libraries should be preloaded and that this MPI supports
    // it. Without a configuration the answer is no.
    return mpi.shouldPreloadLibraries(true) && mpi.supportsPreload();
}

QString ProfilerConfigSummary::eventsAsList(const QString &events)
{
    QString text = events;
    // The separator with a space goes first; otherwise "a; b" would leave a blank at the start of
    // the second line. "a; b;c" becomes three lines: a, b and c.
    text.replace(QLatin1String("; "), QLatin1String("\n"));
    text.replace(QLatin1Char(';'), QLatin1Char('\n'));
    return text;
}

QList<SummaryLine> ProfilerConfigSummary::lines() const
{
    QList<SummaryLine> result;
    addTargetLine(result);
    // Null here does not drop the sampler and wrapper lines; they fall back to what the
    // configuration alone says. The Python line does need the object and a version that is not
    // null.
    const OrqPreloads *programFacts = mMainGui ? preloads() : nullptr;
    if (mMainGui)
        addSamplerLine(result, programFacts);
    addSamplingLines(result);
    addMpiLines(result);
    if (mMainGui && programFacts && !programFacts->pythonVersion().isNull())
        addLine(result, tr("Python Version"), tr("Auto-Detect (%1)").arg(programFacts->pythonVersion()));
    if (mMainGui && configuration() && configuration()->mpiEnabled())
        addWrapperLine(result, programFacts);
    addCudaLines(result);
    if (mMainGui)
        addPerfEventLines(result);
    if (isDetailed()) {
        addInputFileLine(result);
        addWorkingDirectoryLine(result);
        addOpenMPLine(result);
        addQueueLine(result);
        addSystemConfigFileLine(result);
    }
    return result;
}

void ProfilerConfigSummary::addSamplerLine(QList<SummaryLine> &lines, const OrqPreloads *preloads) const
{
    const QString label = tr("Morvane sampler");
    const bool allowed = preloadAllowed();
    const bool express = configuration() && configuration()->launchConfig().expressLaunchMode();
    // Express launch returns before any linkage is looked at, so the value depends on
    // preloadAllowed() alone.
    if (express) {
        addLine(lines, label, (allowed ? tr("preload (%1)") : tr("not preloading (%1)")).arg(expressLaunchText()));
        return;
    }
    bool staticKnown = false;
    // The call fills staticKnown before the right-hand operand reads it, so this order must stay.
    // An undetermined linkage counts as not static.
    const bool staticExecutable = preloads && preloads->isStaticallyLinked(&staticKnown) && staticKnown;
    QString value;
    // Actual linkage outranks preloading: a sampler already linked in is reported as such even
    // when preloading is allowed. A static executable without it shows "not linked", whatever
    // preloadAllowed() says.
    if (preloads && preloads->isSamplerStatic())
        value = tr("statically linked");
    else if (preloads && preloads->isSamplerDynamicallyLinked())
        value = tr("dynamically linked");
    else if (staticExecutable)
        value = tr("not linked");
    else if (allowed)
        value = tr("preload");
    else
        value = tr("not preloading");
    addLine(lines, label, value);
}

void ProfilerConfigSummary::addSamplingLines(QList<SummaryLine> &lines) const
{
    KyrConfig *config = configuration();
    const OrqConfig *orq = config ? config->orqConfig() : nullptr;
    if (!orq)
        return;
    // Zero means no limit was set, so a run without a delay or a stop time gets no line for it.
    if (orq->delayStartSamplingSeconds() != 0)
        addLine(lines, tr("Sampler starts after"), secondsText(orq->delayStartSamplingSeconds()));
    if (orq->stopSamplingSeconds() != 0)
        addLine(lines, tr("Sampler stops after"), secondsText(orq->stopSamplingSeconds()));
    if (!orq->selectedRanks().isEmpty())
        addLine(lines, tr("Profile selected %1").arg(Nomenclature::ranksTerm(false, true, false, true)),
                orq->selectedRanks());
}

void ProfilerConfigSummary::addWrapperLine(QList<SummaryLine> &lines, const OrqPreloads *preloads) const
{
    const QString label = tr("* Morvane MPI wrapper");
    const bool allowed = preloadAllowed();
    QString preloadText = tr("not preloading");
    if (allowed) {
        // The precompiled wrapper is tested first, so the far side's environment is queried only
        // when that does not settle the text. JIT compilation is what remains when neither
        // applies.
        if (preloads && preloads->usedPrecompiledWrapper())
            preloadText = tr("preload (precompiled)");
        else if (farWrapperSwitchOn())
            preloadText = tr("preload (MORVANE_MPI_WRAPPER set)");
        else
            preloadText = tr("preload (JIT compiled)");
    }
    const bool express = configuration() && configuration()->launchConfig().expressLaunchMode();
    if (express) {
        // Unlike the sampler line, this keeps the full preload text and appends the launch mode,
        // as in "preload (precompiled) (Express Launch)".
        addLine(lines, label, QStringLiteral("%1 (%2)").arg(preloadText, expressLaunchText()));
        return;
    }
    bool staticKnown = false;
    const bool staticExecutable = preloads && preloads->isStaticallyLinked(&staticKnown) && staticKnown;
    QString value;
    // Same precedence as for the sampler, with one more case: a program with a statically linked
    // MPI also shows "not linked", even if the executable itself is dynamic and preloading is
    // allowed.
    if (preloads && preloads->isWrapperStatic())
        value = tr("statically linked");
    else if (preloads && preloads->isWrapperDynamicallyLinked())
        value = tr("dynamically linked");
    else if (staticExecutable || (preloads && preloads->isStaticMpi()))
        value = tr("not linked");
    else
        value = preloadText;
    addLine(lines, label, value);
}

void ProfilerConfigSummary::addCudaLines(QList<SummaryLine> &lines) const
{
    KyrConfig *config = configuration();
    const OrqConfig *orq = config ? config->orqConfig() : nullptr;
    if (!orq)
        return;
    // The two analyses are independent, so a run may show both lines, one or none.
    if (orq->isCudaPcSamplingEnabled())
        addLine(lines, tr("CUDA kernel analysis"), tr("Enabled (kernels may be serialized)"));
    if (orq->isCudaMemcpyAnalysisEnabled())
        addLine(lines, tr("CUDA transfer analysis"), tr("Enabled"));
}

void ProfilerConfigSummary::addPerfEventLines(QList<SummaryLine> &lines) const
{
    // No configured events means no perf section at all, not even its heading line.
    if (mCpuMetrics.events.isEmpty())
        return;
    KyrConfig *config = configuration();
    const OrqConfig *orq = config ? config->orqConfig() : nullptr;
    addLine(lines, tr("Configured Linux perf events:"), tr("enabled"));
    // The host CPU line is always added under the heading; without a profiler configuration its
    // value is left empty.
    addLine(lines, tr("* target host cpu"), orq ? orq->targetHostCpuId() : QString());
    if (!mCpuMetrics.modifiers.isEmpty())
        addLine(lines, tr("* configuration flags"), mCpuMetrics.modifiers);
    addLine(lines, tr("* events"), eventsAsList(mCpuMetrics.events));
    if (mCpuMetrics.fromFile)
        addLine(lines, tr("* from file"), mCpuMetrics.source);
    // The full specification appears in a detailed summary, or in a short one when the parser
    // reports debug mode.
    if (isDetailed() || (parser() && parser()->isDebug()))
        addLine(lines, tr("* events (full details)"), eventsAsList(mCpuMetrics.fullSpecification));
}

QString samplingRangeText(bool hasStart, unsigned startSeconds, bool hasStop, unsigned stopSeconds, bool bold)
{
    // The order must match the indexes in rangeText(): both limits, start only, stop only,
    // neither. The macro only marks the literals for extraction; the translation happens when
    // rangeText() picks one.
    static const char *const sentences[4] = {
        QT_TRANSLATE_NOOP("ProfilerConfigSummary", "Sampled from %1s to %2s"),
        QT_TRANSLATE_NOOP("ProfilerConfigSummary", "Sampled from %1s"),
        QT_TRANSLATE_NOOP("ProfilerConfigSummary", "Sampled first %1s"),
        QT_TRANSLATE_NOOP("ProfilerConfigSummary", "Sampled entire program")};
    return rangeText(sentences, hasStart, startSeconds, hasStop, stopSeconds, bold);
}

QString samplingRangeTextRunning(bool hasStart, unsigned startSeconds, bool hasStop, unsigned stopSeconds, bool bold)
{
    // Same index order as the finished-run table above, so a change to the order in rangeText()
    // must be made in both.
    static const char *const sentences[4] = {
        QT_TRANSLATE_NOOP("ProfilerConfigSummary", "Sampling from %1s to %2s"),
        QT_TRANSLATE_NOOP("ProfilerConfigSummary", "Sampling from %1s"),
        QT_TRANSLATE_NOOP("ProfilerConfigSummary", "Sampling first %1s"),
        QT_TRANSLATE_NOOP("ProfilerConfigSummary", "Sampling entire program")};
    return rangeText(sentences, hasStart, startSeconds, hasStop, stopSeconds, bold);
}
