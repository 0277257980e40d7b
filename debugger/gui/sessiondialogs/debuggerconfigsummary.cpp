#include "debugger/gui/sessiondialogs/debuggerconfigsummary.h"

#include "config/argparser.h"
#include "config/kyrconfig.h"
#include "config/morvanetool.h"
#include "gui/maingui.h"

DebuggerConfigSummary::DebuggerConfigSummary(KyrConfig *configuration, ArgParser *parser, MorvaneTool *tool,
                                             MainGUI *mainGUI, int mode)
    : mConfiguration(configuration), mParser(parser), mTool(tool), mMainGUI(mainGUI)
{
    mDetailed = mode != 0 || (parser && parser->isSet(QStringLiteral("verbose")));
}

QString DebuggerConfigSummary::commandLine() const
{
    if (!mConfiguration)
        return QString();
    // One step, so that a %1 or %2 inside the values stays as it is.
    return QStringLiteral("%1 %2").arg(mConfiguration->applicationPath(), mConfiguration->arguments());
}

QList<DebuggerConfigSummary::SummaryLine> DebuggerConfigSummary::lines() const
{
    QList<SummaryLine> result;
    const QString activity = mTool ? mTool->activityName(true) : tr("Debugging");
    result << SummaryLine(activity, commandLine());
    if (!mConfiguration)
        return result;
    const QString input = mConfiguration->inputFileEnabled() && !mConfiguration->inputFile().isEmpty()
                              ? mConfiguration->inputFile()
                              : QStringLiteral("<stdin>");
    result << SummaryLine(tr("Input file"), input);
    result << SummaryLine(tr("Working directory"), mConfiguration->workingDirectory());
    return result;
}

QString DebuggerConfigSummary::text() const
{
    const QList<SummaryLine> summary = lines();
    int width = 0;
    for (const SummaryLine &line : summary)
        width = qMax(width, line.first.size());
    QStringList rows;
    for (const SummaryLine &line : summary)
        rows << QStringLiteral("%1 : %2").arg(line.first.leftJustified(width), line.second);
    return rows.join(QLatin1Char('\n'));
}
