// The texts that describe the explored run: the summary line and tool tip
// of the metrics panel, the sample counts in the status bar and the
// metadata summary box.

#include "profiler/gui/orqmaingui.h"

#include "common/texthelpers.h"
#include "config/sharedhelpers.h"
#include "debugger/gui/nomenclature/nomenclature.h"
#include "gui/messageboxes.h"
#include "config/morvanetool.h"
#include "libs/util-gui/detailswidget.h"
#include "profiler/data/profile/durationtexts.h"
#include "profiler/data/profile/merged/multisamplepsvmodelrootitem.h"
#include "profiler/data/profile/profilerdata.h"
#include "profiler/gui/codeviewerfont.h"
#include "profiler/gui/profilerdataselection.h"
#include "profiler/gui/widgets/processesandcoresdialog.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLocale>
#include <QMessageBox>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

const QString runtimeMetric = QStringLiteral("runtime_ms");

// Milliseconds as whole seconds, halves away from zero.
qint64 runtimeSeconds(double milliseconds)
{
    // For example 2500 ms gives 3 and 1499 ms gives 1.
    return qint64(std::round(milliseconds / 1000.0));
}

QString processesText(int count)
{
    // The "%1" stays in both patterns for pluralText() to fill in. The two calls for the term
    // differ in their second argument, which selects the plural.
    return pluralText(count, QStringLiteral("%1 ") + Nomenclature::processesTerm(false, false, false, true),
                      QStringLiteral("%1 ") + Nomenclature::processesTerm(false, true, false, true));
}

// The profiled-ranks part of the summary line; empty without ranks.
QString profiledRanksText(const QString &ranks)
{
    if (ranks.isEmpty())
        return QString();
    QString shown = ranks;
    // Lists of up to 30 characters are shown whole; longer ones are cut and become a link to the
    // metadata summary.
    if (shown.size() > 30) {
        QString cut;
        if (!shown.contains(QLatin1Char(','))) {
            cut = shown.left(30);
        } else {
            // Cutting at a comma keeps a rank number from being split. For the ranks 0 to 19
            // written out, the last comma at or before index 30 is at index 28, so the text ends
            // after "12". If the first comma comes later than that, nothing but the dots is shown.
            const int comma = shown.lastIndexOf(QLatin1Char(','), 30);
            cut = comma >= 0 ? shown.left(comma) : QString();
        }
        // The three-argument form of arg() replaces all markers in one pass, so text inserted for
        // one is not searched for the others.
        shown = QStringLiteral("%1%2 ...%3").arg(QStringLiteral("<a href=\"#metadata_summary\">"), cut,
                                                 QStringLiteral("</a>"));
    }
    return OrqMainGUI::tr("Profiled ranks: %1").arg(shown);
}

} // namespace

// Builds two texts from the same figures: the summary line with links, and the tool tip with the
// full path and the sampling details.
void OrqMainGUI::updateMetricSummary()
{
    MultiSamplePSVModelRootItem *root = mSelection->psvRootItem();
    // A negative value means that no share is known, and the MPI line is then left out. The test
    // for a positive total also prevents a division by zero.
    double mpiPercent = -1;
    if (root && root->totalTime(0) > 0)
        mpiPercent = 100.0 * std::min(root->mpiTime(0) / root->totalTime(0), 1.0);
    ProfilerData *data = mSelection->profilerData();
    if (!data) {
        onProfilerDataCleared();
        return;
    }
    // Sampling may begin later than the program, so the offset is added here, while the tool tip's
    // "Started at" uses the plain start time.
    const QDateTime samplingStart = data->startTime().addSecs(data->samplerStartOffset());

    QString duration;
    QString sampled;
    if (data->hasValidMetric(runtimeMetric)) {
        const ScalarMetric &runtime = data->scalarMetric(runtimeMetric);
        const double maximum = runtime.max().toDouble();
        const qint64 longest = runtimeSeconds(maximum);
        duration = formatSecondsFixed(maximum / 1000.0, 1);
        sampled = tr("Sampled from %1 for %2").arg(htmlBold(samplingStart.toString(QStringLiteral("hh:mm:ss"))),
                                                    htmlBold(duration));
        // From one minute on the hours form is added: a maximum of 75400 ms reads as 75.4 seconds,
        // rounds to 75 and gets it, while 59400 ms does not.
        if (longest > 59)
            sampled += QStringLiteral(" (") + formatHoursMinutesSeconds(longest) + QStringLiteral(")");
        const qint64 mean = runtimeSeconds(runtime.mean().toDouble());
        // The mean is worth a line only if it differs visibly from the maximum. With a maximum of
        // 10400 ms and a mean of 9800 ms both round to 10 and the line is left out.
        if (!runtime.isConstant() && mean < longest)
            sampled += QStringLiteral("<br/>")
                       + tr("Mean sampled runtime was %1").arg(htmlBold(formatSeconds(mean)));
        if (data->samplerStoppedEarly())
            sampled += QStringLiteral("<br/>") + tr("Sampling stopped by the user before the program completed execution");
    } else {
        // Reported through the profile's own channel; the texts stay empty.
        data->scalarMetric(runtimeMetric);
    }

    QString processes = processesText(data->numProcesses());
    processes += QStringLiteral(", ") + pluralText(data->numNodes(), tr("%1 node"), tr("%1 nodes"));
    // Copied before the link is added, since the tool tip gets the core count as plain text.
    QString toolTipProcesses = processes;
    if (data->hasThreadActivity() && root) {
        const qint64 cores = root->processCount() * root->coresPerProcess();
        const QString coresText = tr("%1 (%2 per process)")
                                      .arg(pluralText(int(cores), tr("%1 core"), tr("%1 cores")))
                                      .arg(mSelection->coresPerProcess());
        processes += QStringLiteral(", <a href=\"#process_cores_dialog\">") + coresText + QStringLiteral("</a>");
        toolTipProcesses += QStringLiteral(", ") + coresText;
    }
    // The part after the last slash: "/opt/app/sim" gives "sim", and a name without a slash stays
    // whole.
    const QString program = data->target().section(QLatin1Char('/'), -1);
    // Measured in the font of the widget that shows it and shortened in the middle beyond 200
    // pixels; the tool tip still has the full target.
    const QString name = QFontMetrics(mMetricsDetails->font()).elidedText(program, Qt::ElideMiddle, 200);
    const QString when = tr("Sampled from: %1 for %2").arg(samplingStart.toString(), htmlBold(duration));
    const QString spaces = QStringLiteral("&nbsp;&nbsp;&nbsp;");
    mMetricsDetails->setSummaryText(tr("Profiled: <a href=\"#metadata_summary\">") + name + QStringLiteral("</a>")
                                    + tr(" on ") + processes + spaces + when + spaces
                                    + profiledRanksText(data->profiledRanks()));

    const QString started = tr("Started at %1").arg(data->startTime().toString());
    QString mpi;
    if (mpiPercent >= 0)
        mpi = tr("<br><font color=blue>%0</font>% of the time processes were in MPI calls")
                  .arg(htmlBold(QString::number(mpiPercent, 'f', 2)));
    mMetricsDetails->setSummaryToolTip(htmlMonospace(data->target())
                                       + htmlNoWrapParagraph(tr("Run on ") + toolTipProcesses + QStringLiteral("<br/>")
                                                             + started + QStringLiteral("<br/>") + sampled
                                                             + QStringLiteral("<br/>") + mpi));
}

void OrqMainGUI::showNumSamplesSelected(int numSamples, int numProcs)
{
    // With no processes selected there is nothing to count, so an empty message replaces the
    // earlier one.
    if (numProcs < 1) {
        setMessage(QString(), 2000);
        return;
    }
    const QString perProcess =
        tr("%1 per %2").arg(numSamples).arg(Nomenclature::processesTerm(false, false, false, true));
    // numSamples is the figure for one process, so the total is the product: 1000 samples on 8
    // processes read as "8,000". The English locale fixes the grouping whatever the system's
    // locale is.
    setMessage(tr("Showing data from %1 samples taken over %2 (%3)")
                   .arg(QLocale(QLocale::English).toString(qint32(numSamples * numProcs)), processesText(numProcs),
                        perProcess),
               0);
}

void OrqMainGUI::showMetadataSummary()
{
    ProfilerData *data = mSelection->profilerData();
    if (!data)
        return;
    // A family named with its maker ("Nimbus Mono PS [urw]") reads in a
    // style only between quotes.
    QString family = codeViewerFont().family();
    if (family.contains(QLatin1Char('[')))
        family = QLatin1Char('\'') + family + QLatin1Char('\'');
    const QString summary = data->metadataSummary(100, false);
    // The summary is escaped because it is placed inside markup; a "<" in it would otherwise be
    // read as the start of a tag.
    const QString text = QStringLiteral("<pre style=\"font-family: %1; font-size: %2pt\">")
                             .arg(family)
                             .arg(QApplication::font().pointSize())
                         + htmlEscape(summary) + QStringLiteral("</pre>");
    // Where no value was cut to fit, the whole summary is the text shown:
    // the box then offers no details that would repeat it.
    QString details = data->metadataSummary(std::numeric_limits<int>::max(), false);
    if (details == summary)
        details.clear();
    // The title names what the box shows, then the tool.
    informationBox(mainWindow(), tr("Program Details - %1").arg(MorvaneTool::currentProductName()), text,
                   Qt::AutoText, details);
}

void OrqMainGUI::showProcessesAndCoresDialog()
{
    ProfilerData *data = mSelection->profilerData();
    if (!data)
        return;
    ProcessesAndCoresDialog dialog(mainWindow());
    connect(&dialog, &ProcessesAndCoresDialog::launchAssistant, this, &MainGUI::launchAssistantAutoParent);
    dialog.setProgramName(data->target());
    dialog.setNumProcesses(data->numProcesses());
    dialog.setNumNodes(data->numNodes());
    dialog.setCoresPerProcess(mSelection->coresPerProcess());
    int largest = 1;
    if (data->hasValidMetric(QStringLiteral("num_cores_per_node"))) {
        const qint64 perNode = data->scalarMetric(QStringLiteral("num_cores_per_node")).max().toInt64();
        // At least 1, because the count is the divisor below.
        const qint64 processes = std::max(data->numProcesses(), 1);
        // Rounds up, so that a remainder still counts as a core: 64 cores on each of 3 nodes with
        // 10 processes give (192 + 9) / 10 = 20. The figure per node is the largest of all nodes,
        // so uneven nodes are counted as if each had that many.
        largest = int((perNode * data->numNodes() + processes - 1) / processes);
        // The dialog gets the node's core counts only if both metrics are present; otherwise this
        // call is skipped and just the limit is derived.
        if (data->hasValidMetric(QStringLiteral("num_physical_cores_per_node")))
            dialog.setCoresPerNode(
                int(perNode),
                int(data->scalarMetric(QStringLiteral("num_physical_cores_per_node")).max().toInt64()));
    }
    // The largest value never falls below the count the views show: without
    // the nodes' core figure it would be 1, and OK without a change would
    // have set the views to one core a process.
    dialog.setMaxCoresPerProcess(std::max({largest, 1, mSelection->coresPerProcess()}));
    dialog.setRecordedCoresPerProcess(data->meanCoresPerProcess());
    dialog.setConfiguredCoresPerProcess(data->estimatedCoresPerProcess());
    // The choice is stored in the selection, where updateMetricSummary() reads the cores per
    // process; cancelling leaves it unchanged.
    if (dialog.exec() == QDialog::Accepted)
        mSelection->setCoresPerProcess(dialog.coresPerProcess());
}
