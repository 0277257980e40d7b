// The run dialog's section summaries: the one line each panel shows while
// it is collapsed, rebuilt whenever something it shows changes. Texts the
// user typed or the far side gave are escaped, since the summaries are
// rich text.

#include "debugger/gui/kyrrun.h"

#include "common/texthelpers.h"
#include "config/kyrconfig.h"
#include "config/sharedhelpers.h"
#include "config/templateparser.h"
#include "debugger/gui/sessiondialogs/mpiconfigurationwidget.h"
#include "debugger/gui/sessiondialogs/pluginlist.h"
#include "launch/templatefiller.h"
#include "portal/portal.h"

#include "ui_kyrrun.h"

#include <QCoreApplication>

void KyrRun::updateApplicationSummaryText()
{
    // Only the user's two texts are escaped; the translated label carries the markup and goes in
    // as it is. With no arguments the line still ends in the separating space.
    ui->applicationDetailsWidget->setSummaryText(tr("<b>Application:</b> ")
                                                 + htmlEscape(ui->appName->currentText()) + QLatin1Char(' ')
                                                 + htmlEscape(ui->arguments->currentText()));
}

void KyrRun::onRuntimeSummaryTextNeedsUpdate()
{
    const MPIConfigurationWidget *mpi = mpiSection();
    // The MPI section may be absent, and the panel then keeps the summary it had.
    if (!mpi)
        return;
    DetailsWidget *section = ui->mpiDetailsWidget;
    // The flag is true only when the section has a check box and that box is off. A section
    // without a check box therefore counts as switched on, whatever isChecked() says.
    section->setSummaryText(mpi->summaryText(section->useCheckBox() && !section->isChecked()));
}

void KyrRun::updateOpenMPSummaryText()
{
    // An unticked section shows its bare title, because the thread count does not apply then.
    if (!ui->openmpDetailsWidget->isChecked()) {
        ui->openmpDetailsWidget->setSummaryText(tr("<b>OpenMP</b>"));
        return;
    }
    const int threads = ui->numOpenMPThreads->value();
    // arg() fills the lowest-numbered marker, so %0 works here just as %1 would.
    ui->openmpDetailsWidget->setSummaryText(
        tr("<b>OpenMP:</b> %0").arg(pluralText(threads, tr("%0 thread"), tr("%0 threads"))));
}

void KyrRun::updateCUDASummaryText()
{
    // Enabled and ticked are separate states: a greyed-out section can still be ticked, and it
    // must not list options as if they were in force.
    if (!ui->cudaDetailsWidget->isEnabled() || !ui->cudaDetailsWidget->isChecked()) {
        ui->cudaDetailsWidget->setSummaryText(tr("<b>CUDA</b>"));
        return;
    }
    // These words are looked up under the empty translation context, not under the KyrRun context
    // that tr() uses, so switching to tr() would need matching catalogue entries.
    const auto state = [](bool on) {
        return on ? QCoreApplication::translate("", "enabled") : QCoreApplication::translate("", "disabled");
    };
    ui->cudaDetailsWidget->setSummaryText(tr("<b>CUDA:</b> Track allocations: %1, Detect invalid accesses: %2")
                                              .arg(state(ui->cudaTrackAllocsCheckBox->isChecked()),
                                                   state(ui->cudaMemCheckCheckBox->isChecked())));
}

void KyrRun::updateEnvironmentSummaryText()
{
    const QString text = ui->environmentVariables->toPlainText();
    // The text is escaped before the separators go in. Two lines A=1 and B=2 come out as "A=1,
    // B=2".
    const QString shown = text.isEmpty() ? tr("none") : htmlEscape(text).replace(QLatin1Char('\n'), QStringLiteral(", "));
    ui->environmentDetailsWidget->setSummaryText(tr("<b>Environment Variables:</b> ") + shown);
}

void KyrRun::updatePluginsSummaryText()
{
    // Without a plugin list there is nothing to read, and the old summary stays.
    if (!mPluginList)
        return;
    QStringList names;
    for (const PluginDefinition &plugin : mPluginList->enabledPlugins())
        names.append(htmlEscape(plugin.name));
    ui->pluginsDetailsWidget->setSummaryText(tr("<b>Plugins:</b> ")
                                             + (names.isEmpty() ? tr("none") : names.join(QStringLiteral(", "))));
}

namespace {

// The summary's pairs and the tool tip's lines of one queue template.
class QueuePairs
{
public:
    // Each call adds one pair to both texts. Adding Nodes with 4 and then Queue with short gives
    // the summary "Nodes=4, Queue=short" and the tool tip lines "Nodes: 4" and "Queue: short".
    // Only the summary is escaped; the tool tip takes the texts as given.
    void add(const QString &name, const QString &value)
    {
        if (!summary.isEmpty())
            summary += QStringLiteral(", ");
        summary += htmlEscape(name) + QLatin1Char('=') + htmlEscape(value);
        if (!toolTip.isEmpty())
            toolTip += QLatin1Char('\n');
        toolTip += name + QStringLiteral(": ") + value;
    }
    QString summary;
    QString toolTip;
};

} // namespace

// Shows the value each template variable currently has. A value stored in mTemplateVariables wins;
// after that a variable the template defines takes its default, and a tag without a definition
// takes the environment's value. What is left reads as undefined.
void KyrRun::updateTemplateVariablesSummary()
{
    DetailsWidget *section = ui->queueSubmissionDetailsWidget;
    const KyrConfig *c = KyrConfig::instance();
    const LaunchConfig launch = c ? c->launchConfig() : LaunchConfig();
    if (!section->isChecked() || launch.queueTemplateFile().isEmpty()) {
        section->setSummaryText(tr("<b>Submit to Queue</b>"));
        // The tool tip is cleared too, or the pairs of an earlier template would linger on the
        // bare title.
        section->setSummaryToolTip(QString());
        return;
    }
    Portal *portal = Portal::instance();
    const QString path = portal ? portal->expandVariables(launch.queueTemplateFile()) : launch.queueTemplateFile();
    TemplateParser parser;
    QueuePairs pairs;
    // A path that expands to nothing counts as not found and never reaches the parser. No pair is
    // added on this branch, so the tool tip ends up empty.
    if (path.isEmpty() || !parser.parseFile(path)) {
        pairs.summary = tr("Template file not found");
    } else {
        // Starts as the template's tags; built-in tags and those with a definition are struck off,
        // which leaves the ones to look up in the environment below.
        QStringList remaining = parser.tags();
        for (const QString &builtIn : launch::internal::TemplateFiller::knownTags())
            remaining.removeOne(builtIn);
        for (const TemplateParser::Attributes &definition : parser.definitions()) {
            const QString tag = definition.value(QStringLiteral("tag"));
            const QString label = definition.value(QStringLiteral("label"));
            remaining.removeOne(tag);
            QString value;
            // The test is for presence, not for content: a variable stored as empty text shows as
            // empty and still beats the default.
            if (mTemplateVariables.contains(tag))
                value = mTemplateVariables.value(tag);
            else if (definition.contains(QStringLiteral("default")))
                value = definition.value(QStringLiteral("default"));
            else
                value = tr("(undefined)");
            pairs.add(label.isEmpty() ? tag : label, value);
        }
        for (const QString &tag : qAsConst(remaining)) {
            QString value = mTemplateVariables.value(tag);
            if (!mTemplateVariables.contains(tag)) {
                value = portal ? portal->getEnvironmentVariable(tag) : QString();
                // Null means no value was found, which is also the case without a portal. An empty
                // but non-null value is shown as it is.
                if (value.isNull())
                    value = tr("(undefined)");
            }
            pairs.add(tag, value);
        }
        // The tool tip has text as soon as one pair was added, so an empty one means the template
        // has no variables to show.
        if (pairs.toolTip.isEmpty())
            pairs.summary = tr("(none)");
    }
    section->setSummaryText(tr("<b>Submit to Queue:</b> ") + pairs.summary);
    section->setSummaryToolTip(pairs.toolTip);
}
