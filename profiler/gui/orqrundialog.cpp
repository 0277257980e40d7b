/*
 * Turns the shared run dialog into the profiler's by hiding the debugging sections and adding its
 * own for duration, metrics, perf metrics, Torsamp and GPU. readConfig fills these from the
 * OrqConfig, updateConfig writes them back, and the configChanged overloads refresh the metric
 * parts when the settings change elsewhere. Showing the dialog may start a background Torsamp
 * check, whose result sets mTorsampAvailable and with it the warning icon. checkApplication judges
 * the probed program against the chosen settings and warns about the first problem it finds.
 */
#include "profiler/gui/orqrundialog.h"

#include "common/productinfo.h"
#include "common/tasks/gui/backgroundtaskmanager.h"
#include "common/texthelpers.h"
#include "config/configchanged.h"
#include "config/kyrconfig.h"
#include "config/morvanetool.h"
#include "config/orqconfig.h"
#include "debugger/gui/sessiondialogs/mpiconfigurationwidget.h"
#include "gui/frontendapplicationproperties.h"
#include "gui/sourceviews/sourcehelpercommands.h"
#include "libs/util-gui/detailswidget.h"
#include "portal/applicationproperties.h"
#include "portal/mpiversioninfo.h"
#include "portal/portal.h"
#include "portal/portalutils.h"
#include "portal/systeminfo.h"
#include "profiler/gui/profilerconfigsummary.h"
#include "profiler/gui/widgets/durationconfigurationwidget.h"
#include "profiler/gui/widgets/metricsenabler.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Relative to the installation directory, which torsampCheckCommand puts in front.
const char torsampCheckProgram[] = "libexec/check-torsamp";
// These keys serve twice: readConfig subscribes to their notifiers and configChanged compares the
// reported key with them, so both must use the same text.
const QString enabledMetricsKey = QStringLiteral("enabled metrics");
const QString disabledMetricsKey = QStringLiteral("disabled metrics");
const QString configurableMetricsKey = QStringLiteral("configurable metrics");

// The four event filters of the Torsamp unit, in the order a stored value
// is looked for and a checked button is read.
const char cacheEventsFilter[] = "l1d-refill";
const char branchMispredictsFilter[] = "mispredict";
const char tlbWalksFilter[] = "tlb-walk";
const char torvecFilter[] = "torvec-partial";

// Null when there is no configuration; the readers below then fall back to zero, empty or
// unchecked.
OrqConfig *orqConfig()
{
    KyrConfig *config = KyrConfig::instance();
    return config ? config->orqConfig() : nullptr;
}

QString suiteName()
{
    return QString::fromLatin1(ProductInfo::productName);
}

// Unknown system information counts as no, the opposite of the choice made in
// farSideNeedsEhFrameHdr.
bool isTavik64FarSide()
{
    Portal *portal = Portal::instance();
    PortalUtils *utils = portal ? portal->portalUtils() : nullptr;
    if (!utils)
        return false;
    const Maybe<SystemInfo> info = utils->getSystemInfo();
    return info.isValid() && info.value().targetArchitecture() == SystemInfo::Tavik64;
}

// Whether the far side's programs need an ".eh_frame_hdr" section; a
// failed question counts as a platform that needs it.
bool farSideNeedsEhFrameHdr()
{
    Portal *portal = Portal::instance();
    PortalUtils *utils = portal ? portal->portalUtils() : nullptr;
    const Maybe<SystemInfo> info = utils ? utils->getSystemInfo() : Maybe<SystemInfo>();
    return !info.isValid() || info.value().needsEhFrameHdr();
}

// Without a portal the text comes back as it was, variables unexpanded.
QString expandOnFarSide(const QString &text)
{
    Portal *portal = Portal::instance();
    return portal ? portal->expandVariables(text) : text;
}

DetailsWidget *newSection(QWidget *parent, const QString &objectName = QString())
{
    auto *section = new DetailsWidget(parent);
    if (!objectName.isEmpty())
        section->setObjectName(objectName);
    return section;
}

} // namespace

OrqRunDialog::OrqRunDialog(MainGUI *mainGUI, QWidget *parent) : MorphableRun(mainGUI, parent)
{
    // 1. Debugging-only sections.
    for (const char *name : {"cudaDetailsWidget", "rocmDetailsWidget", "memoryDebuggingDetailsWidget",
                             "pluginsDetailsWidget"})
        if (DetailsWidget *section = baseSection(name))
            section->hide();
    // 2-6.
    createDurationSection();
    // The order of these calls sets the order on screen: each section is inserted behind the one
    // made before it, so the earlier member must already exist.
    createMetricsSection();
    createPerfMetricsSection();
    createTorsampSection();
    createGpuSection();
}

OrqRunDialog::~OrqRunDialog()
{
    // The enabler deletes its widgets before the sections holding them go.
    mMetricsEnabler.reset();
}

// Looks a section up by its object name and gives null if there is none, so callers test the
// result.
DetailsWidget *OrqRunDialog::baseSection(const char *name) const
{
    return findChild<DetailsWidget *>(QLatin1String(name));
}

// --- Construction ------------------------------------------------------------

void OrqRunDialog::createDurationSection()
{
    mDurationSection = newSection(this);
    mDurationSection->setState(DetailsWidget::Collapsed);
    mDurationWidget = new DurationConfigurationWidget(samplingRangeTextRunning, mDurationSection);
    mDurationSection->setWidget(mDurationWidget);
    connect(mDurationWidget, &DurationConfigurationWidget::configurationChanged, this,
            &OrqRunDialog::updateDurationSummaryText);
    // The signal reports later changes; this call gives the section its first text.
    updateDurationSummaryText();

    const KyrConfig *config = KyrConfig::instance();
    DetailsWidget *mpi = baseSection("mpiDetailsWidget");
    DetailsWidget *application = baseSection("applicationDetailsWidget");
    // In express mode the section goes below the MPI section, otherwise, or if that one is
    // missing, below the application section. A section without a parent widget is not used, and
    // with neither to hand `after` stays null and the new section goes to the end.
    QWidget *after = nullptr;
    if (config && config->expressLaunchMode() && mpi && mpi->parentWidget())
        after = mpi;
    else if (application && application->parentWidget())
        after = application;
    insertSection(mDurationSection, after);
}

void OrqRunDialog::createMetricsSection()
{
    mMetricsSection = newSection(this);
    auto *body = new QWidget(mMetricsSection);
    auto *tree = new QTreeWidget(body);
    tree->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    tree->setMinimumSize(100, 150);
    auto *description = new QLabel(body);
    auto *errors = new QPlainTextEdit(body);
    // The enabler works on these three widgets and also deletes them, which is why the destructor
    // resets it before the sections go.
    mMetricsEnabler = std::make_unique<MetricsEnabler>(tree, description, errors);
    // The definitions arrive from the far side after the dialog has read
    // the settings (at its start, after a change of side): the kept
    // choice goes onto the list they bring.
    connect(mMetricsEnabler.get(), &MetricsEnabler::metricsListed, this, [this] {
        if (const OrqConfig *orq = orqConfig()) {
            mMetricsEnabler->setEnabledMetrics(orq->enabledMetrics());
            mMetricsEnabler->setDisabledMetrics(orq->disabledMetrics());
        }
    });
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(errors);
    layout->addWidget(tree);
    layout->addWidget(description);
    // Ignoring the width hint keeps a long summary from forcing the dialog wider.
    mMetricsSection->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    mMetricsSection->setState(DetailsWidget::Collapsed);
    mMetricsSection->setWidget(body);
    mMetricsSection->setSummaryText(tr("<b>Metrics</b>"));
    insertSection(mMetricsSection, mDurationSection);
}

void OrqRunDialog::createPerfMetricsSection()
{
    mPerfMetricsSection = newSection(this);
    mPerfMetricsSection->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    mPerfMetricsSection->setState(DetailsWidget::Collapsed);
    // This section gets no body of its own: its Details button calls cpuMetricDetailsClicked
    // instead of unfolding settings.
    connect(mPerfMetricsSection, &DetailsWidget::detailsClicked, this, &OrqRunDialog::cpuMetricDetailsClicked);
    insertSection(mPerfMetricsSection, mMetricsSection);
}

void OrqRunDialog::createTorsampSection()
{
    mTorsampSection = newSection(this, QStringLiteral("Torsamp Run Details"));
    mTorsampSection->setDetailButtonEnabled(true);
    mTorsampSection->setUseCheckBox(true);
    mTorsampSection->setSummaryToolTip(
        tr("<p>The Torsamp sampling unit (Torsamp) was introduced in Tavikv8.2. Torsamp provides a statistical view "
           "of the performance characteristics of executed instructions, which can be used by software writers to "
           "optimize their code for better performance.</p><p>This statistical view is provided by periodically "
           "capturing profiles of the characteristics of micro-operations as they are executed, and writing those "
           "profiles to memory after the corresponding instruction has retired.</p>"));
    // Ticking or unticking the section can make the warning appear or vanish, so the icon is
    // worked out again each time.
    connect(mTorsampSection, &DetailsWidget::checked, this, &OrqRunDialog::updateTorsampIcon);

    auto *body = new QWidget(mTorsampSection);
    auto *layout = new QVBoxLayout(body);
    mTorsampMessage = new QLabel(body);
    mTorsampMessage->setWordWrap(true);
    // The far program's output is text, never markup.
    mTorsampMessage->setTextFormat(Qt::PlainText);
    mTorsampMessage->hide();
    layout->addWidget(mTorsampMessage);

    // Each entry holds a reference to a member pointer, so the assignment in the loop below sets
    // mCacheEventsButton and the others directly. The order here is the order on screen and has no
    // bearing on how stored filters are matched.
    const struct {
        QRadioButton *&button;
        QString text;
        QString toolTip;
    } buttons[] = {
        {mCacheEventsButton, tr("Cache events (L1D refills and LLC misses)"),
         tr("<p>Load/store operations that caused a refill of at least the first level of data (L1D) or unified "
            "cache (a L1D refill).</p><p>Tracks in a separate table instructions that also caused an access to at "
            "least the last level cache (LLC) but was not completed by the last level cache (a LLC miss).</p>")},
        {mTlbWalksButton, tr("TLB walks"),
         tr("<p>Load/store operations that caused a refill of data or unified TLB (Translation Lookaside Buffer) "
            "involving at least one translation table walk access.</p><p>This includes each complete or partial "
            "translation table walk that caused an access to memory, including to data or translation table walk "
            "caches.</p>")},
        {mBranchMispredictsButton, tr("Branch mispredicts"),
         tr("<p>Branch instructions that caused a correction to the predicted program flow.</p>")},
        {mTorvecPredicatesButton, tr("Torvec partial/empty predicates"), tr("<p>  .</p>")},
    };
    auto *group = new QButtonGroup(body);
    // Exclusive, so checking one filter unchecks the others and torsampFilterChoice finds a single
    // answer.
    group->setExclusive(true);
    for (const auto &entry : buttons) {
        entry.button = new QRadioButton(entry.text, body);
        entry.button->setToolTip(entry.toolTip);
        group->addButton(entry.button);
        layout->addWidget(entry.button);
    }
    // An exclusive group starts with nothing checked; this gives it a choice before any settings
    // are read, the same one an empty stored filter stands for.
    mCacheEventsButton->setChecked(true);
    mTorsampSection->setWidget(body);
    insertSection(mTorsampSection, mPerfMetricsSection);
}

void OrqRunDialog::createGpuSection()
{
    mGpuSection = newSection(this, QStringLiteral("GPU Run Details"));
    mGpuSection->setDetailButtonEnabled(true);
    mGpuSection->setState(DetailsWidget::Collapsed);
    mGpuSection->setSummaryText(tr("<b>GPU</b>"));
    auto *body = new QWidget(mGpuSection);
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    mKernelAnalysisBox = new QCheckBox(tr("Kernel analysis (CUDA only)"), body);
    mKernelAnalysisBox->setObjectName(QStringLiteral("GPU Kernel Analysis"));
    mKernelAnalysisBox->setToolTip(tr("<p>Kernels may be serialized and memory usage impacted.</p><p>Compile kernels "
                                      "using \"<tt>nvcc -g -lineinfo</tt>\", but do not use <tt>-G</tt></p>"));
    mMemoryTransfersBox = new QCheckBox(tr("Memory transfers (CUDA only)"), body);
    mMemoryTransfersBox->setObjectName(QStringLiteral("GPU Transfer Analysis"));
    layout->addWidget(mKernelAnalysisBox);
    layout->addWidget(mMemoryTransfersBox);
    mGpuSection->setWidget(body);
    insertSection(mGpuSection, mTorsampSection);
}

// Places a section below `after` in the base dialog's column and then links its controls into the
// tab order at that point. Without the second part the Tab key would follow the order in which
// widgets were created and not the one on screen.
void OrqRunDialog::insertSection(QWidget *section, QWidget *after)
{
    auto *column = findChild<QVBoxLayout *>(QStringLiteral("verticalLayout"));
    // -1 covers three cases: no column, no predecessor, and a predecessor that is not in this
    // column. The section is then appended if there is a column, and its tab order is left alone.
    const int index = column && after ? column->indexOf(after) : -1;
    if (!column || !after || index < 0) {
        // 1.
        if (column)
            column->addWidget(section);
        return;
    }
    // 2.
    column->insertWidget(index + 1, section);
    // 3. The last control of the preceding section's body that takes focus.
    auto *details = qobject_cast<DetailsWidget *>(after);
    // A predecessor that is not a DetailsWidget, or has no body, offers no control to link to, so
    // the tab order stays as it is.
    QWidget *body = details ? details->widget() : nullptr;
    if (!body)
        return;
    QWidget *last = nullptr;
    // The focus chain is a ring through the whole window, so the walk must stop on returning to
    // the body or on reaching a widget outside it. Widgets that take no focus are stepped over but
    // do not end the walk.
    for (QWidget *w = body->nextInFocusChain(); w && w != body && body->isAncestorOf(w); w = w->nextInFocusChain())
        if (w->focusPolicy() != Qt::NoFocus)
            last = w;
    if (!last)
        return;
    // 4.
    QList<QWidget *> controls;
    // The controls are collected before any is moved, because setTabOrder rewrites the very chain
    // this loop follows.
    for (QWidget *w = section->nextInFocusChain(); w && w != section && section->isAncestorOf(w);
         w = w->nextInFocusChain())
        controls << w;
    // Each control is hung behind the one before it. With `last` being L and the new controls A, a
    // label and B, the calls are L to A and then A to B; the label is skipped since it takes no
    // focus.
    QWidget *previous = last;
    for (QWidget *control : qAsConst(controls)) {
        if (control->focusPolicy() == Qt::NoFocus)
            continue;
        QWidget::setTabOrder(previous, control);
        previous = control;
    }
}

// --- The settings ------------------------------------------------------------

void OrqRunDialog::readDuration()
{
    const OrqConfig *orq = orqConfig();
    // Zero means that no limit is set. A delay of 30 and a stop of 0 check the start box with 30
    // seconds, uncheck the stop box and unfold the section; with both at 0 the section is folded.
    const unsigned delay = orq ? orq->delayStartSamplingSeconds() : 0;
    const unsigned stop = orq ? orq->stopSamplingSeconds() : 0;
    mDurationWidget->setStartChecked(delay != 0);
    mDurationWidget->setStopChecked(stop != 0);
    // A zero is not written into the seconds field, which keeps the number it had.
    if (delay != 0)
        mDurationWidget->setStartSeconds(int(delay));
    if (stop != 0)
        mDurationWidget->setStopSeconds(int(stop));
    mDurationSection->setState(delay != 0 || stop != 0 ? DetailsWidget::Expanded : DetailsWidget::Collapsed);
}

// An empty filter selects the cache events. A text that matches none of the four leaves the
// current button checked.
void OrqRunDialog::readTorsampFilter(const QString &filter)
{
    if (filter.isEmpty() || filter == QLatin1String(cacheEventsFilter))
        mCacheEventsButton->setChecked(true);
    else if (filter == QLatin1String(branchMispredictsFilter))
        mBranchMispredictsButton->setChecked(true);
    else if (filter == QLatin1String(tlbWalksFilter))
        mTlbWalksButton->setChecked(true);
    else if (filter == QLatin1String(torvecFilter))
        mTorvecPredicatesButton->setChecked(true);
}

// The reverse of readTorsampFilter: gives the stored text for the checked button, or a null text
// if none is checked.
QString OrqRunDialog::torsampFilterChoice() const
{
    const struct {
        const QRadioButton *button;
        const char *filter;
    } choices[] = {
        {mCacheEventsButton, cacheEventsFilter},
        {mBranchMispredictsButton, branchMispredictsFilter},
        {mTlbWalksButton, tlbWalksFilter},
        {mTorvecPredicatesButton, torvecFilter},
    };
    for (const auto &choice : choices)
        if (choice.button->isChecked())
            return QLatin1String(choice.filter);
    return QString();
}

// The setting alone is enough: a user who had Torsamp enabled still sees the section, and can
// switch it off, when the far side is of another architecture or cannot be asked.
bool OrqRunDialog::torsampApplies() const
{
    const OrqConfig *orq = orqConfig();
    return (orq && orq->isTorsampEnabled()) || isTavik64FarSide();
}

// Loads the stored settings into the controls, the base dialog's first. It may run many times in
// the life of the dialog, so each step must be repeatable.
void OrqRunDialog::readConfig()
{
    MorphableRun::readConfig();
    KyrConfig *config = KyrConfig::instance();
    OrqConfig *orq = orqConfig();
    // 1.
    readDuration();
    // 2.
    if (orq) {
        // This takes care of a metric list that is already there; for one that arrives later, the
        // handler of metricsListed applies the same choice again.
        mMetricsEnabler->setEnabledMetrics(orq->enabledMetrics());
        mMetricsEnabler->setDisabledMetrics(orq->disabledMetrics());
    }
    // 3. Registered again on every reading; never twice at once.
    if (config) {
        for (const QString &key : {enabledMetricsKey, disabledMetricsKey, configurableMetricsKey}) {
            // The unique connection type relies on a pointer to a member function; Qt cannot
            // recognise a repeated lambda, and each reading would then add one more call per
            // change.
            connect(config->notifierFor(key), &ConfigChanged::changed, this,
                    qOverload<const QString &>(&OrqRunDialog::configChanged), Qt::UniqueConnection);
        }
    }
    // 4.
    if (torsampApplies()) {
        // Counts as unavailable until finishedTorsampScan reports otherwise, so the summary starts
        // out with that word.
        mTorsampAvailable = false;
        mTorsampSection->setChecked(orq && orq->isTorsampEnabled());
        mTorsampSection->setSummaryText(
            QStringLiteral("%0: %1").arg(tr("<b>Torsamp sampling unit</b>"), tr("Unavailable")));
        mTorsampSection->show();
    } else {
        mTorsampSection->hide();
    }
    // 5-6.
    readTorsampFilter(orq ? orq->torsampFilter() : QString());
    // Without a configuration both boxes are unchecked.
    mKernelAnalysisBox->setChecked(orq && orq->isCudaPcSamplingEnabled());
    mMemoryTransfersBox->setChecked(orq && orq->isCudaMemcpyAnalysisEnabled());
    // 7.
    updatePerfMetricsSummary();
    // Comes last because the icon depends on both the check mark and the availability set above.
    updateTorsampIcon();
}

// Writes the controls back to the settings, the base dialog's part first; without an OrqConfig the
// profiler's part is skipped.
void OrqRunDialog::updateConfig()
{
    MorphableRun::updateConfig();
    OrqConfig *orq = orqConfig();
    if (!orq)
        return;
    orq->setDelayStartSamplingSeconds(unsigned(mDurationWidget->startSeconds()));
    orq->setStopSamplingSeconds(unsigned(mDurationWidget->stopSeconds()));
    orq->setEnabledMetrics(mMetricsEnabler->enabledMetrics());
    orq->setDisabledMetrics(mMetricsEnabler->disabledMetrics());
    orq->setTorsampEnabled(mTorsampSection->isChecked());
    orq->setTorsampFilter(torsampFilterChoice());
    orq->setCudaPcSamplingEnabled(mKernelAnalysisBox->isChecked());
    orq->setCudaMemcpyAnalysisEnabled(mMemoryTransfersBox->isChecked());
}

// Refreshes just the part that the changed key concerns, so a change to the enabled metrics does
// not touch the disabled ones or the perf summary.
void OrqRunDialog::configChanged(const QString &what)
{
    const OrqConfig *orq = orqConfig();
    if (!orq)
        return;
    if (what == enabledMetricsKey)
        mMetricsEnabler->setEnabledMetrics(orq->enabledMetrics());
    else if (what == disabledMetricsKey)
        mMetricsEnabler->setDisabledMetrics(orq->disabledMetrics());
    else if (what == configurableMetricsKey)
        updatePerfMetricsSummary();
    else
        // The keys the base dialog registered for itself.
        MorphableRun::configChanged(what);
}

// The variant without a key: since it does not say what changed, both metric choices and the perf
// summary are read again after the base dialog has done its part.
void OrqRunDialog::configChanged()
{
    const OrqConfig *orq = orqConfig();
    if (!orq)
        return;
    MorphableRun::configChanged();
    mMetricsEnabler->setEnabledMetrics(orq->enabledMetrics());
    mMetricsEnabler->setDisabledMetrics(orq->disabledMetrics());
    updatePerfMetricsSummary();
}

void OrqRunDialog::updateDurationSummaryText()
{
    mDurationSection->setSummaryText(tr("<b>Duration:</b> %1").arg(mDurationWidget->summaryText()));
}

void OrqRunDialog::updatePerfMetricsSummary()
{
    static const QString pattern = tr("<b>Perf Metrics</b>: %1");
    const OrqConfig *orq = orqConfig();
    // The summary is shown as markup, so the metric text is escaped first; a "<" in it would
    // otherwise be taken for the start of a tag.
    QString metrics = htmlEscape(orq ? orq->perfMetricsString() : QString(), true);
    if (metrics.isEmpty())
        metrics = tr("None selected, click <i>Details...</i> to configure.");
    mPerfMetricsSection->setSummaryText(pattern.arg(metrics));
}

// --- Showing and the Torsamp check ---------------------------------------------

void OrqRunDialog::setVisible(bool visible)
{
    MorphableRun::setVisible(visible);
    // The check is started on showing and not on hiding, and just where the section applies.
    if (!visible || !torsampApplies())
        return;
    startTorsampCheck();
    // Removes the output of the previous check. finishedTorsampScan leaves the label alone when a
    // failed check printed nothing, and the old text would then still stand there.
    mTorsampMessage->clear();
}

// For an installation in "/opt/my tools" the single argument is "/opt/my
// tools/libexec/check-torsamp", quoted as needed so that its blank does not split it.
QString OrqRunDialog::torsampCheckCommand(const QString &installDirectory)
{
    // The task runner splits its command line into words, without a shell:
    // an installation path with blanks or quotes stays one word.
    return commandTextForArguments(
        {QStringLiteral("%0/%1").arg(installDirectory, QLatin1String(torsampCheckProgram))});
}

// Without a portal no check runs and the availability stays as it was. The slot is given by name
// as text, so finishedTorsampScan must keep its name and its parameters in step with what the task
// manager calls.
void OrqRunDialog::startTorsampCheck()
{
    Portal *portal = Portal::instance();
    if (!portal)
        return;
    BackgroundTaskManager::instance()->startTask(
        BackgroundTaskManager::TorsampCheck, torsampCheckCommand(portal->installDirectory()),
        tr("Torsamp Availability Check"), tr("Please wait whilst Torsamp compatibility is determined..."), this,
        "finishedTorsampScan");
}

void OrqRunDialog::finishedTorsampScan(const QStringList &output, int exitCode, bool normalExit)
{
    // Both conditions count: a program that crashed has no meaningful exit code, and a non-zero
    // code is the check's way of saying no.
    mTorsampAvailable = normalExit && exitCode == 0;
    if (mTorsampAvailable) {
        mTorsampSection->setSummaryText(QStringLiteral("%0").arg(tr("<b>Torsamp sampling unit</b>")));
        mTorsampSection->setIcon(QIcon());
        mTorsampMessage->hide();
    } else if (!output.isEmpty()) {
        // On failure the program's own output tells the user why, one line of output to each line
        // of the label.
        mTorsampMessage->setText(output.join(QLatin1Char('\n')));
        mTorsampMessage->show();
    }
    updateTorsampIcon();
}

// The warning appears only if the user has asked for Torsamp and it is not known to be available;
// an unticked section shows no icon.
void OrqRunDialog::updateTorsampIcon()
{
    mTorsampSection->setIcon(mTorsampSection->isChecked() && !mTorsampAvailable ? torsampWarningIcon() : QIcon());
}

QIcon OrqRunDialog::torsampWarningIcon()
{
    const QIcon warning = QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning);
    QIcon icon;
    // The normal pixmaps are stored under the disabled mode. Qt would otherwise derive a greyed
    // picture for a disabled icon, and the warning would lose its colour.
    for (const QSize &size : warning.availableSizes(QIcon::Normal, QIcon::Off))
        icon.addPixmap(warning.pixmap(size, QIcon::Normal, QIcon::Off), QIcon::Disabled, QIcon::Off);
    return icon;
}

// --- The program check -------------------------------------------------------

void OrqRunDialog::warn(const QString &message, Qt::TextFormat format)
{
    // The box of showMessage with no help link; the texts written with line
    // breaks are shown as plain text so that the breaks stay.
    MessageRequest request;
    request.title = MorvaneTool::currentProductName();
    request.text = message;
    // The caller chooses the format: a rich text message must have any path or program text in it
    // escaped beforehand, while a plain one is shown as it stands.
    request.format = format;
    request.buttons = QMessageBox::Ok;
    request.defaultButton = QMessageBox::Ok;
    showRequest(request);
}

// Runs the profiler's own program checks on the given properties; false means that a warning has
// been shown.
bool OrqRunDialog::checkMemoryDebuggingLinkage(const FrontendApplicationProperties &properties,
                                               const QString &program)
{
    return checkApplication(properties.properties(), program);
}

// The launch must be an MPI job and the MPI section must have a check box that is ticked. A
// missing section, or one without a check box, counts as no MPI.
bool OrqRunDialog::isMpiInUse() const
{
    KyrConfig *config = KyrConfig::instance();
    const DetailsWidget *mpi = baseSection("mpiDetailsWidget");
    return config && config->launchConfig().isMpiJob() && mpi && mpi->useCheckBox() && mpi->isChecked();
}

// Returns the text of the first rule that is broken, so the order of the rules decides what the
// user reads. A static program with the sampler but not the wrapper linked in is refused when MPI
// is in use; without MPI the first rule lets it pass.
QString OrqRunDialog::linkageWarning(const ApplicationProperties &p, bool mpiInUse) const
{
    // 3. A static program holds what the launch would otherwise preload.
    if ((!p.isStaticSampler || (mpiInUse && !p.isStaticWrapper)) && p.isStaticLinked && p.isStaticLinkedValid) {
        // SHMEM is asked about before MPI because its text adds a demand on the wrapper that the
        // general MPI text lacks.
        if (p.isShmem)
            return tr("Statically linked programs must be explicitly linked with the Morvane sampler and MPI wrapper "
                      "libraries.\nSince your program appears to be using SHMEM, ensure the wrapper is complied with "
                      "SHMEM support.\n\nSee the %1 User Guide for details.")
                .arg(suiteName());
        if (mpiInUse)
            return tr("Statically linked programs must be explicitly linked with the Morvane sampler and MPI wrapper "
                      "libraries.\n\nSee the %1 User Guide for details.")
                .arg(suiteName());
        return tr("Statically linked programs must be explicitly linked with the Morvane sampler library.\n\nSee the "
                  "%1 User Guide for details.")
            .arg(suiteName());
    }
    // 4.
    if (p.isStaticMpi && !p.isStaticWrapper)
        return tr("Your program is statically linked with the MPI implementation libraries.\n\nTo profile your "
                  "program with %1 it must also be explicitly statically linked with the Morvane MPI wrapper "
                  "library.\n\nSee the %2 User Guide for details.")
            .arg(MorvaneTool::currentShortProductName(QStringLiteral("Orq")), suiteName());
    // 5a. A dynamic program needs the libraries preloaded.
    const bool samplerLinked = p.isStaticSampler || p.isDynamicSampler;
    // Static or dynamic linkage will do here, since in either case the library comes along without
    // being preloaded.
    const bool wrapperLinked = p.isStaticWrapper || p.isDynamicWrapper;
    KyrConfig *config = KyrConfig::instance();
    // Applies to programs known not to be static; if the linkage could not be determined,
    // isStaticLinkedValid is false and the rule is passed over.
    if (mpiInUse && (!samplerLinked || !wrapperLinked) && !p.isStaticLinked && p.isStaticLinkedValid && config) {
        const MPIVersionInfo info = config->mpiVersionInfo();
        // Both must hold for a refusal. A dynamic MPI program without the libraries is let through
        // if the MPI supports preloading or does not use direct launch.
        if (info.usesDirectLaunch() && !info.supportsPreload())
            return tr("%1 does not support preloading the Morvane sampler or MPI wrapper with your MPI "
                      "implementation.\n\nYou must explicitly link your program with the Morvane sampler and MPI "
                      "wrapper libraries.\n\nSee the %2 user guide for details.")
                .arg(MorvaneTool::currentShortProductName(QStringLiteral("Orq")), suiteName());
    }
    // The null text means that no rule objected, which checkApplication tests with isEmpty.
    return QString();
}

// Stops at the first problem, so at most one box is shown for each call; true means that nothing
// stood in the way.
bool OrqRunDialog::checkApplication(const ApplicationProperties &p, const QString &program)
{
    Q_UNUSED(program);
    // 1.
    if (p.hasEhFrameHdrValid && !p.hasEhFrameHdr && farSideNeedsEhFrameHdr()) {
        // Sent as rich text for its tags, so the program path, once expanded on the far side, is
        // escaped before it goes in.
        warn(tr("<tt>%1</tt> is missing the <tt>.eh_frame_hdr</tt> section which is required to get correct stack "
                "traces.<p>Use the <b><tt>--eh-frame-hdr</tt></b> linker option to force the <tt>.eh_frame_hdr</tt> "
                "section to be added at link time.")
                 .arg(htmlEscape(expandOnFarSide(application()), true)),
             Qt::RichText);
        return false;
    }
    // 2-5a.
    const QString linkage = linkageWarning(p, isMpiInUse());
    if (!linkage.isEmpty()) {
        // Plain text, because these messages are laid out with line breaks that rich text would
        // fold into blanks.
        warn(linkage, Qt::PlainText);
        return false;
    }
    // 5b.
    const KyrConfig *config = KyrConfig::instance();
    const bool expressLaunch = config && config->expressLaunchMode();
    // Either box is enough to require a CUDA program. In express launch mode this rule is not
    // applied, so the boxes do not hold up the launch there.
    if (!expressLaunch && !p.isCuda && (mKernelAnalysisBox->isChecked() || mMemoryTransfersBox->isChecked())) {
        warn(tr("GPU kernel and transfer analysis can only be performed on CUDA programs.\n\nSee the %1 User Guide for "
                "details.")
                 .arg(suiteName()),
             Qt::PlainText);
        return false;
    }
    return true;
}

#include "moc_orqrundialog.cpp"
