// The run dialog's section summaries: the one line each panel shows while
// it is collapsed, rebuilt whenever something it shows changes. Texts the
// user typed or the far side gave are escaped, since the summaries are
// rich text.

#include "debugger/gui/kyrrun.h"

#include "common/texthelpers.h"
#include "config/sharedhelpers.h"
#include "debugger/gui/sessiondialogs/pluginlist.h"

#include "ui_kyrrun.h"

#include <QCoreApplication>

void KyrRun::updateApplicationSummaryText()
{
    ui->applicationDetailsWidget->setSummaryText(tr("<b>Application:</b> ")
                                                 + htmlEscape(ui->appName->currentText()) + QLatin1Char(' ')
                                                 + htmlEscape(ui->arguments->currentText()));
}

void KyrRun::onRuntimeSummaryTextNeedsUpdate()
{
    // The MPI section's own summary replaces this once its widget fills the
    // MPI panel.
}

void KyrRun::updateOpenMPSummaryText()
{
    if (!ui->openmpDetailsWidget->isChecked()) {
        ui->openmpDetailsWidget->setSummaryText(tr("<b>OpenMP</b>"));
        return;
    }
    const int threads = ui->numOpenMPThreads->value();
    ui->openmpDetailsWidget->setSummaryText(
        tr("<b>OpenMP:</b> %0").arg(pluralText(threads, tr("%0 thread"), tr("%0 threads"))));
}

void KyrRun::updateCUDASummaryText()
{
    if (!ui->cudaDetailsWidget->isEnabled() || !ui->cudaDetailsWidget->isChecked()) {
        ui->cudaDetailsWidget->setSummaryText(tr("<b>CUDA</b>"));
        return;
    }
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
    const QString shown = text.isEmpty() ? tr("none") : htmlEscape(text).replace(QLatin1Char('\n'), QStringLiteral(", "));
    ui->environmentDetailsWidget->setSummaryText(tr("<b>Environment Variables:</b> ") + shown);
}

void KyrRun::updatePluginsSummaryText()
{
    if (!mPluginList)
        return;
    QStringList names;
    for (const PluginDefinition &plugin : mPluginList->enabledPlugins())
        names.append(htmlEscape(plugin.name));
    ui->pluginsDetailsWidget->setSummaryText(tr("<b>Plugins:</b> ")
                                             + (names.isEmpty() ? tr("none") : names.join(QStringLiteral(", "))));
}

void KyrRun::updateTemplateVariablesSummary()
{
    // The queue template's parameters are listed here once the template
    // reader exists.
    ui->queueSubmissionDetailsWidget->setSummaryText(tr("<b>Submit to Queue</b>"));
    ui->queueSubmissionDetailsWidget->setSummaryToolTip(QString());
}
