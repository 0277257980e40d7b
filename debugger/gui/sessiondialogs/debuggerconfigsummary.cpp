#include "debugger/gui/sessiondialogs/debuggerconfigsummary.h"

#include "config/argparser.h"
#include "config/kyrconfig.h"
#include "debugger/gui/breakpoints/values/breakpointmodel.h"
#include "debugger/gui/memory/guardpageoptions.h"
#include "debugger/gui/memory/memorydebugger.h"

#include <QCoreApplication>

namespace {

QString trGeneral(const char *text)
{
    return QCoreApplication::translate("General", text);
}

// "N after" or "N before", or "Off".
QString guardPageText(const QString &options)
{
    const GuardPageOptions guard(options);
    if (!guard.enabled)
        return QStringLiteral("Off");
    return QStringLiteral("%1 %2").arg(QString::number(guard.pageCount),
                                       guard.checkTop ? QStringLiteral("after") : QStringLiteral("before"));
}

} // namespace

DebuggerConfigSummary::DebuggerConfigSummary(KyrConfig *configuration, ArgParser *parser, MorvaneTool *tool,
                                             MainGUI *mainGUI, bool detailed)
    : ConfigSummary(configuration, parser, tool, mainGUI, detailed)
{
}

QList<SummaryLine> DebuggerConfigSummary::lines() const
{
    QList<SummaryLine> result;
    addTargetLine(result);
    addMpiLines(result);
    if (!configuration())
        return result;
    addMemoryDebuggingLines(result);
    // Only "verbose" opens these lines, not the constructor's flag.
    if (isVerbose())
        addVerboseLines(result);
    return result;
}

void DebuggerConfigSummary::addMemoryDebuggingLines(QList<SummaryLine> &lines) const
{
    KyrConfig *config = configuration();
    const bool on = (config->memoryDebuggingEnabled() || config->memoryDebuggingTemporarilyEnabled())
                    && !config->memoryDebuggingTemporarilyDisabled();
    addLine(lines, trGeneral("Memory debugging enabled"), yesNo(on));
    if (!on)
        return;
    addLine(lines, trGeneral("* setting"), MemoryDebugger::levelDisplayName(config->memoryDebuggingSetting()));
    addLine(lines, trGeneral("* check bounds"), guardPageText(config->memoryDebuggingGuardPageOptions()));
    if (config->memoryDebuggingThresholdEnabled()) {
        addLine(lines, trGeneral("* threshold enabled"), yesNo(true));
        addLine(lines, trGeneral("* threshold percentage"), QString::number(config->memoryDebuggingThreshold()));
    }
}

QString DebuggerConfigSummary::gpuDebuggingText() const
{
    if (parser() && parser()->isGpuAutoDetect())
        return trGeneral("auto detect");
    KyrConfig *config = configuration();
    if (config->isCudaActive())
        return trGeneral("CUDA");
    if (config->isRocmActive())
        return trGeneral("ROCm");
    return yesNo(false);
}

void DebuggerConfigSummary::addVerboseLines(QList<SummaryLine> &lines) const
{
    KyrConfig *config = configuration();
    addLine(lines, trGeneral("Leak Report"), QString());
    addLine(lines, trGeneral("* top ranks"), QString::number(config->leakReportTopRanks()));
    addLine(lines, trGeneral("* top locations"), QString::number(config->leakReportTopLocations()));
    addLine(lines, trGeneral("* top call paths"), QString::number(config->leakReportTopCallPaths()));
    if (config->snapshotInterval() > 0)
        addLine(lines, trGeneral("Snapshot interval"), QString::number(config->snapshotInterval()) + trGeneral(" min"));
    addInputFileLine(lines);
    addWorkingDirectoryLine(lines);
    addOpenMPLine(lines);
    addLine(lines, trGeneral("GPU debugging enabled"), gpuDebuggingText());
    addPluginsLine(lines);
    addQueueLine(lines);
    addSystemConfigFileLine(lines);
    const QString sessionFile = parser() ? parser()->sessionFile() : QString();
    addLine(lines, trGeneral("Session file"), sessionFile);
    if (!sessionFile.isEmpty() && BreakpointModel::hasInstance()) {
        const BreakpointModel *model = BreakpointModel::instance();
        addLine(lines, trGeneral("* breakpoints loaded"), QString::number(model->loadedBreakpointCount()));
        addLine(lines, trGeneral("* tracepoints loaded"), QString::number(model->loadedTracepointCount()));
        addLine(lines, trGeneral("* watchpoints loaded"), QString::number(model->loadedWatchpointCount()));
    }
}

void DebuggerConfigSummary::addPluginsLine(QList<SummaryLine> &lines) const
{
    if (omitsQueueAndPlugins() || !configuration())
        return;
    const QStringList names = configuration()->plugins();
    if (!names.isEmpty() || isDetailed())
        addLine(lines, trGeneral("Plugins"), names.join(QLatin1Char(',')));
}
