/*
 * Keeps the CUDA, ROCm and memory-debugging sections of the run dialog consistent and describes
 * the memory-debugging settings in one summary line. Ticks on the sections arrive as signals
 * connected in the constructor; the handlers untick a conflicting section, switch the preload or
 * ask the user. The memory settings live in KyrConfig rather than in the dialog, so
 * applyRunSettings writes them there and the summary is built from there. The summary is rebuilt
 * on section ticks and on configuration changes.
 */
#include "debugger/gui/sessiondialogs/kyrrundialog.h"

#include "common/optionnames.h"
#include "common/processset.h"
#include "config/kyrconfig.h"
#include "config/morvanetool.h"
#include "config/sharedhelpers.h"
#include "debugger/gui/memory/guardpageoptions.h"
#include "debugger/gui/memory/memorydebugger.h"
#include "gui/maingui.h"
#include "gui/offlinesupport.h"
#include "libs/util-gui/detailswidget.h"

#include "ui_kyrrun.h"

namespace {

// The memory-debugging libraries without thread support.
bool lacksThreadSupport(const QString &preload)
{
    // Names are compared whole, so the threaded "dmallocthcxx" does not match although it begins
    // like the others.
    return preload == QLatin1String("dmalloc") || preload == QLatin1String("dmallocxx");
}

QString translated(const char *text)
{
    // The context string is part of the key under which translations are looked up; with another
    // context these texts would appear untranslated.
    return QCoreApplication::translate("MorphableRun", text);
}

} // namespace

KyrRunDialog::KyrRunDialog(MainGUI *mainGUI, QWidget *parent) : MorphableRun(mainGUI, parent), mMainGUI(mainGUI)
{
    // The conflict can be completed from either side, by ticking CUDA last or memory debugging
    // last, so both sections lead to the same check.
    connect(ui->cudaDetailsWidget, &DetailsWidget::checked, this, &KyrRunDialog::checkMemoryLanguage);
    connect(ui->memoryDebuggingDetailsWidget, &DetailsWidget::checked, this, &KyrRunDialog::checkMemoryLanguage);
    // Whether the preload is taken follows the MPI tick as it stands.
    connect(ui->mpiDetailsWidget, &DetailsWidget::checked, this, &KyrRunDialog::updateMemoryDebuggingSummaryText);
    connect(ui->cudaDetailsWidget, &DetailsWidget::checked, this, &KyrRunDialog::onCudaChecked);
    connect(ui->rocmDetailsWidget, &DetailsWidget::checked, this, &KyrRunDialog::onRocmChecked);
    if (mainGUI)
        connect(ui->memoryDebuggingDetailsWidget, &DetailsWidget::detailsClicked, mainGUI,
                [this, mainGUI] { mainGUI->showMemoryDebuggerOptions(this); });
    // The signals report later changes only, so the first summary has to be set by hand.
    updateMemoryDebuggingSummaryText();
}

MainGUI *KyrRunDialog::mainGUI() const
{
    return mMainGUI.data();
}

void KyrRunDialog::onCudaChecked(bool checked)
{
    // Acting on a tick alone ends the exchange between the two sections: unticking ROCm from here
    // cannot come back and tick or untick CUDA.
    if (checked)
        ui->rocmDetailsWidget->setChecked(false);
}

void KyrRunDialog::onRocmChecked(bool checked)
{
    if (!checked) {
        ui->rocmDetailsWidget->setAdditionalSummaryText(QString());
        return;
    }
    // The note stays beside the section for as long as ROCm is ticked; the branch above clears it
    // again.
    ui->rocmDetailsWidget->setAdditionalSummaryText(translated("This option cannot be used alongside CUDA."));
    ui->cudaDetailsWidget->setChecked(false);
}

void KyrRunDialog::checkMemoryLanguage(bool checked)
{
    if (!checked)
        return;
    KyrConfig *c = KyrConfig::instance();
    if (!c || !ui->cudaDetailsWidget->isChecked() || !ui->memoryDebuggingDetailsWidget->isChecked()
        || !lacksThreadSupport(memoryDebuggingPreload()))
        return;
    // Nobody can answer a question offline, so the threaded C++ library is put into the
    // configuration and both sections stay ticked.
    if (OfflineSupport::isOffline()) {
        c->setMemoryDebuggingPreload(QStringLiteral("dmallocthcxx"));
        return;
    }
    // The section whose check started this is the one given up.
    auto *starter = qobject_cast<DetailsWidget *>(sender());
    MessageRequest request;
    request.icon = QMessageBox::Question;
    request.title = MorvaneTool::currentProductName();
    request.text = translated("The currently selected memory debugging 'language' option cannot be used with CUDA. To "
                              "enable both CUDA support and memory debugging please change the 'Language' in the "
                              "'Memory Debugging Options' dialog to one including thread support i.e. \"C++, "
                              "threads\".\n\nDo you want to continue?");
    request.format = Qt::PlainText;
    request.buttons = QMessageBox::Ok | QMessageBox::Cancel;
    request.defaultButton = QMessageBox::Cancel;
    if (showRequest(request) == QMessageBox::Ok) {
        // The pointer is read again after the message box, because the main GUI may have been
        // destroyed while the box was open. Memory debugging stays ticked only if the options
        // dialog could be shown and returned true.
        MainGUI *gui = mMainGUI.data();
        ui->memoryDebuggingDetailsWidget->setChecked(gui && gui->showMemoryDebuggerOptions(this));
    } else if (starter) {
        starter->setChecked(false);
    }
}

void KyrRunDialog::applyRunSettings(const QVariantMap &settings)
{
    MorphableRun::applyRunSettings(settings);
    KyrConfig *c = KyrConfig::instance();
    const auto memoryDebugging = settings.constFind(QStringLiteral("memdebug"));
    // The other memory keys count only beside "memdebug", but they are stored even when its value
    // is false. A key that is absent leaves its stored setting as it was.
    if (memoryDebugging != settings.constEnd()) {
        ui->memoryDebuggingDetailsWidget->setChecked(memoryDebugging->toBool());
        if (c) {
            const auto found = [&settings](const char *key) { return settings.constFind(QLatin1String(key)); };
            if (auto it = found("mem_setting"); it != settings.constEnd())
                c->setMemoryDebuggingSetting(it->toString());
            if (auto it = found("mem_backtraces"); it != settings.constEnd())
                c->setMemoryDebuggingBacktracesEnabled(it->toBool());
            // Guard pages only when asked for; false turns them off.
            if (auto it = found("guard_pages"); it != settings.constEnd())
                c->setMemoryDebuggingGuardPageOptions(it->toBool() ? QStringLiteral("check-guard-top,guard-pages=1")
                                                                   : QStringLiteral("off"));
            if (auto it = found("mem_interval"); it != settings.constEnd())
                c->setMemoryDebuggingInterval(it->toInt());
            if (auto it = found("mem_subset"); it != settings.constEnd()) {
                ProcessRankSet ranks;
                ranks.parse(it->toString());
                c->setMemoryDebuggingSubset(ranks);
            }
        }
    }
    if (auto it = settings.constFind(QStringLiteral("cuda")); it != settings.constEnd())
        ui->cudaDetailsWidget->setChecked(it->toBool());
    if (auto it = settings.constFind(QStringLiteral("rocm")); it != settings.constEnd())
        ui->rocmDetailsWidget->setChecked(it->toBool());
}

void KyrRunDialog::configChanged(const QString &what)
{
    MorphableRun::configChanged(what);
    // Other keys do not appear in the summary; the overload without a key cannot tell what changed
    // and rebuilds it each time.
    if (what == ConfigKeys::memoryDebugging)
        updateMemoryDebuggingSummaryText();
}

void KyrRunDialog::configChanged()
{
    MorphableRun::configChanged();
    updateMemoryDebuggingSummaryText();
}

void KyrRunDialog::updateMemoryDebuggingSummaryText()
{
    // With the section off the title stands alone and the configuration is not consulted.
    if (!ui->memoryDebuggingDetailsWidget->isChecked()) {
        ui->memoryDebuggingDetailsWidget->setSummaryText(QStringLiteral("<b>Memory Debugging</b>"));
        return;
    }
    KyrConfig *c = KyrConfig::instance();
    if (!c)
        return;
    const QString level = MemoryDebugger::levelDisplayName(c->memoryDebuggingSetting());
    const GuardPageOptions guard(c->memoryDebuggingGuardPageOptions());
    // One page with checkTop set reads "1 guard page after"; without checkTop the same page reads
    // "1 guard page before".
    const QString guardText = guard.enabled
        ? translated("%1 %2").arg(pluralText(guard.pageCount, translated("%1 guard page"), translated("%1 guard pages")),
                                  guard.checkTop ? translated("after") : translated("before"))
        : translated("No guard pages");
    QString summary = translated("<b>Memory Debugging:</b> %1, %2").arg(level, guardText);
    // From here on a setting is mentioned only when it departs from the plain case: a subset other
    // than all ranks, backtraces switched on, an interval above 0. An interval of 100 adds ",
    // Interval: 100", while 0 adds nothing.
    if (c->memoryDebuggingSubset() != ProcessConstants::allRanks)
        summary += translated(", Processes: %1").arg(c->memoryDebuggingSubset().toDisplayString());
    if (c->memoryDebuggingBacktracesEnabled())
        summary += translated(", Backtraces");
    if (c->memoryDebuggingInterval() > 0)
        summary += translated(", Interval: %1").arg(c->memoryDebuggingInterval());
    if (c->memoryDebuggingThresholdEnabled())
        summary += translated(", Threshold: %1%").arg(c->memoryDebuggingThreshold());
    if (!memoryDebuggingPreload().isEmpty())
        summary += translated(", Preload");
    ui->memoryDebuggingDetailsWidget->setSummaryText(summary);
}
