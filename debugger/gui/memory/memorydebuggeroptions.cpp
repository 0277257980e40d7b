/*
 * Shows the memory-debugging settings in a dialog and stores them in the configuration on OK. The
 * constructor wires the widgets, fills the library list and the level tables, and then loads the
 * configuration through the setters; the matching getters turn the widgets back into stored values
 * for accept(). The level slider and the check list follow each other: moving the slider fills in
 * the list, and editing the list moves the slider to the custom level. m_preloadPossible and
 * m_subsetAsShown help decide whether the library and the subset are written back. OK and Cancel
 * both announce a configuration change once the event loop runs again.
 */
#include "debugger/gui/memory/memorydebuggeroptions.h"

#include "common/envswitches.h"
#include "common/texthelpers.h"
#include "config/kyrconfig.h"
#include "debugger/gui/kyrmaingui.h"
#include "debugger/gui/memory/guardpageoptions.h"
#include "debugger/gui/memory/memorydebugger.h"
#include "gui/rankswidget.h"

#include "ui_memorydebuggeroptions.h"

#include <QEvent>
#include <QScreen>
#include <QTimer>

namespace {

// The slider's last position and also the last index of the constructor's level array; the two
// must change together.
const int customLevelPosition = 5;
// Callers append the anchor of the section they want.
const char *const optionsHelpPage = "kyr/memory_debugging_kyr/memory_debugging_options.html";

} // namespace

MemoryDebuggerOptions::MemoryDebuggerOptions(const ProcessRankSet &allowedRanks, QWidget *parent, bool cudaActive,
                                             bool preloadPossible)
    : QDialog(parent),
      ui(std::make_unique<Ui::MemoryDebuggerOptions>()),
      m_allowedRanks(allowedRanks),
      m_preloadPossible(preloadPossible),
      m_recommended(tr("Recommended")),
      m_cNoThreads(tr("C/Fortran, no threads")),
      m_cThreads(tr("C/Fortran, threads")),
      m_cxxNoThreads(tr("C++, no threads")),
      m_cxxThreads(tr("C++, threads"))
{
    ui->setupUi(this);
    // Connected before the configuration is loaded, so the slider and the check list already
    // follow each other while the stored level is set.
    connect(ui->levelSlider, &QAbstractSlider::valueChanged, this, &MemoryDebuggerOptions::levelChanged);
    connect(ui->mAdvancedOptionsEdit, &QLineEdit::textChanged, this, &MemoryDebuggerOptions::checksEdited);
    connect(ui->moreDetails, &QLabel::linkActivated, this, &MemoryDebuggerOptions::moreDetailsLinkActivated);
    connect(ui->buttonBox, &QDialogButtonBox::helpRequested, this, &MemoryDebuggerOptions::helpRequested);
    setAllToolTips();
    // The list must be filled before loadConfiguration(), because setPreload() looks up the stored
    // library in it.
    fillLibraryTypes(cudaActive);
    // The index is the slider position. The two maps hold the same pairs in opposite directions:
    // setSelected() goes from name to position, levelSetting() from position to name.
    const char *levels[] = {"none", "runtime", "low", "medium", "high", "custom"};
    for (int position = 0; position <= customLevelPosition; ++position) {
        m_levelByPosition.insert(position, QLatin1String(levels[position]));
        m_positionByLevel.insert(QLatin1String(levels[position]), position);
    }
    // setPreload() does the same with the stored choice, but it is not reached when there is no
    // configuration.
    if (isSessionActive()) {
        ui->mPreload->setEnabled(false);
        ui->mLibraryType->setEnabled(false);
    }
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &MemoryDebuggerOptions::accept);
    connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &MemoryDebuggerOptions::reject);
    // activated is emitted for a choice by the user, not when setPreload() sets the index.
    connect(ui->mLibraryType, QOverload<int>::of(&QComboBox::activated), this, &MemoryDebuggerOptions::recalculate);
    connectFollowers();

    // The widget must know its mode and the allowed ranks before loadConfiguration(), since
    // setSubset() asks it whether the stored ranks are valid.
    ui->mSubsetWidget->setAbsolute(ranksAreAbsolute());
    ui->mSubsetWidget->setAllowedRanks(m_allowedRanks);
    loadConfiguration();
    // From here on a change of the subset is the user's.
    connect(ui->mSubsetCheckBox, &QCheckBox::toggled, this, [this] { m_subsetAsShown = true; });
    connect(ui->mSubsetWidget, &RanksWidget::ranksChanged, this, [this] { m_subsetAsShown = true; });
}

MemoryDebuggerOptions::~MemoryDebuggerOptions() = default;

void MemoryDebuggerOptions::fillLibraryTypes(bool cudaActive)
{
    ui->mLibraryType->clear();
    // This entry carries the same library as the threaded C++ one below. findData() returns the
    // first match, so a stored "dmallocthcxx" always shows as recommended.
    ui->mLibraryType->addItem(m_recommended, QStringLiteral("dmallocthcxx"));
    // With CUDA the recommended library is the only entry; setPreload() then shows it for any
    // other stored library as well.
    if (cudaActive)
        return;
    ui->mLibraryType->addItem(m_cNoThreads, QStringLiteral("dmalloc"));
    ui->mLibraryType->addItem(m_cThreads, QStringLiteral("dmallocth"));
    ui->mLibraryType->addItem(m_cxxNoThreads, QStringLiteral("dmallocxx"));
    ui->mLibraryType->addItem(m_cxxThreads, QStringLiteral("dmallocthcxx"));
}

void MemoryDebuggerOptions::connectFollowers()
{
    const struct {
        QCheckBox *box;
        QWidget *follower;
    } followers[] = {
        {ui->mPreload, ui->mLibraryTypeTextLabel},
        {ui->mPreload, ui->mLibraryType},
        {ui->mGuardPagesEnabled, ui->mGuardPageCountLabel},
        {ui->mGuardPagesEnabled, ui->mGuardPageCount},
        {ui->mGuardPagesEnabled, ui->mGuardPageLocationLabel},
        {ui->mGuardPagesEnabled, ui->mGuardPageLocation},
        {ui->mMemThresholdEnabled, ui->mMemThreshold},
        {ui->mSpecifyInterval, ui->mInterval},
        {ui->mSubsetCheckBox, ui->mSubsetWidget},
    };
    // toggled is emitted only when a box changes. A setter that leaves its box as it was must
    // therefore set the follower's state itself, as setInterval() and setMemoryThreshold() do.
    for (const auto &pair : followers)
        connect(pair.box, &QCheckBox::toggled, pair.follower, &QWidget::setEnabled);
}

void MemoryDebuggerOptions::loadConfiguration()
{
    // Without a configuration the widgets keep the state the form gives them.
    KyrConfig *config = KyrConfig::instance();
    if (!config)
        return;
    setSelected(config->memoryDebuggingSetting());
    setInterval(config->memoryDebuggingInterval());
    // The library the user chose, whether or not the configured MPI takes
    // it: the opener says whether the job to come can preload, and where it
    // cannot the note says so while the choice stays in view.
    setPreload(config->storedMemoryDebuggingPreload());
    // Has to come before the threshold's value: setMemoryThreshold() reads this check box to
    // enable the number field.
    setMemoryThresholdEnabled(config->memoryDebuggingThresholdEnabled());
    setMemoryThreshold(config->memoryDebuggingThreshold());
    setGuardPageOptions(config->memoryDebuggingGuardPageOptions());
    setBacktracesEnabled(config->memoryDebuggingBacktracesEnabled());
    setSubset(config->memoryDebuggingSubset());
}

bool MemoryDebuggerOptions::isSessionActive()
{
    // Having no main window counts as having no session.
    const KyrMainGUI *gui = KyrMainGUI::instance();
    return gui && gui->isSessionStarted();
}

bool MemoryDebuggerOptions::ranksAreAbsolute()
{
    // Absolute ranks apply only in express launch mode and only before a session has started. Both
    // setSubset() and subset() depend on this, so a subset is shown and read back by the same
    // rule.
    const KyrConfig *config = KyrConfig::instance();
    return config && config->expressLaunchMode() && !isSessionActive();
}

// --- Level, slider and check list ----------------------------------------------------------------

void MemoryDebuggerOptions::setSelected(const QString &level)
{
    // The colon is not part of the test, so a bare "custom" also selects the last position, with
    // an empty check list. "custom:basic,free-blank" puts "basic,free-blank" into the edit field.
    if (level.startsWith(QLatin1String("custom"))) {
        ui->levelSlider->setValue(customLevelPosition);
        const int colon = level.indexOf(QLatin1Char(':'));
        ui->mAdvancedOptionsEdit->setText(colon < 0 ? QString() : level.mid(colon + 1));
    } else {
        // A level not in the map falls back to position 0, "none".
        ui->levelSlider->setValue(m_positionByLevel.value(level, 0));
    }
    // The slider emits nothing when it already stands at the wanted position, so the check list is
    // filled in here explicitly.
    recalculate();
}

QString MemoryDebuggerOptions::levelSetting() const
{
    // The custom level has no fixed text: it is put together from the prefix and whatever the edit
    // field holds now, even if that is empty.
    if (ui->levelSlider->value() == customLevelPosition)
        return QStringLiteral("custom:") + ui->mAdvancedOptionsEdit->text();
    return m_levelByPosition.value(ui->levelSlider->value());
}

void MemoryDebuggerOptions::recalculate()
{
    const QString level = levelSetting();
    // At the custom level the edit field is the source of the checks, so it must not be
    // overwritten.
    if (level.startsWith(QLatin1String("custom:")))
        return;
    // Without the block, setText() would reach checksEdited() and push the slider to custom as
    // soon as a named level was picked. The earlier blocking state is put back, not simply
    // cleared.
    const bool blocked = ui->mAdvancedOptionsEdit->blockSignals(true);
    ui->mAdvancedOptionsEdit->setText(MemoryDebugger::checksForLevel(level));
    ui->mAdvancedOptionsEdit->blockSignals(blocked);
}

void MemoryDebuggerOptions::levelChanged(int) { recalculate(); }

void MemoryDebuggerOptions::checksEdited(const QString &)
{
    // Any edit turns the level into a custom one. The slider's change leads back to recalculate(),
    // which leaves a custom list alone, so the typed text survives and the two do not chase each
    // other.
    ui->levelSlider->setValue(customLevelPosition);
}

// --- Preloading -------------------------------------------------------------------------------------

void MemoryDebuggerOptions::setPreload(const QString &preload)
{
    const bool active = isSessionActive();
    // The library chosen stays in view, greyed where it cannot be preloaded.
    const int index = ui->mLibraryType->findData(preload, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // A library that is not in the list, or none at all, shows the first entry.
    ui->mLibraryType->setCurrentIndex(index >= 0 ? index : 0);
    if (!m_preloadPossible) {
        ui->mPreload->setChecked(false);
        // The disabled box does more than grey the choice: accept() looks at it and then leaves
        // the stored library untouched.
        ui->mPreload->setEnabled(false);
        ui->mLibraryType->setEnabled(false);
        ui->mLibraryTypeTextLabel->setEnabled(false);
        showPreloadNote();
        return;
    }
    ui->mPreload->setChecked(!preload.isEmpty());
    ui->mPreload->setEnabled(!active);
    // Must follow setChecked() above, whose toggled signal enables the library list on its own
    // account, even in a running session. The explicit calls below put that right.
    const bool libraryChoice = !active && ui->mPreload->isChecked();
    ui->mLibraryType->setEnabled(libraryChoice);
    ui->mLibraryTypeTextLabel->setEnabled(libraryChoice);
    showPreloadNote();
    recalculate();
}

void MemoryDebuggerOptions::showPreloadNote()
{
    // Exactly one of three notes is shown: the general one where preloading is possible, otherwise
    // the environment switch if it is set, otherwise the MPI in use.
    if (m_preloadPossible) {
        ui->mPreloadNoteLabel->setText(tr("<b>Note:</b> Preloading only works for programs linked against shared "
                                          "libraries. If your program is statically linked, you must relink it "
                                          "against the dmalloc library manually."));
        return;
    }
    // The switch turns preloading off for every job, with or without MPI:
    // where it is on, it is the reason.
    if (envSwitchEnabled("SKIP_PRELOADS")) {
        ui->mPreloadNoteLabel->setText(
            tr("<p><b>Note:</b> Preloading is turned off by the environment variable %1. You must manually link "
               "your program against the dmalloc library. Please see the user guide for details.</p>")
                .arg(QString::fromLatin1(envSwitchName("SKIP_PRELOADS"))));
        return;
    }
    KyrConfig *config = KyrConfig::instance();
    const QString mpi = config ? config->mpiVersionInfo().displayName() : QString();
    // The label shows rich text, so the MPI's name is escaped; a "<" in it would otherwise be read
    // as markup.
    ui->mPreloadNoteLabel->setText(
        tr("<p><b>Note:</b> Preloading is not supported with %1. You must manually link your program against the "
           "dmalloc library. Please see the user guide for details.</p>")
            .arg(htmlEscape(mpi, true)));
}

QString MemoryDebuggerOptions::preload() const
{
    // Returns the library name held as the entry's data, not the translated text on show. An empty
    // string stands for no preloading, and setPreload() reads it the same way.
    return ui->mPreload->isChecked() ? ui->mLibraryType->currentData().toString() : QString();
}

// --- Other settings ---------------------------------------------------------------------------------

void MemoryDebuggerOptions::setInterval(int interval)
{
    // A negative interval clears the box and leaves the number field's value alone. The field is
    // enabled here directly because toggled stays silent when the box does not change.
    ui->mSpecifyInterval->setChecked(interval >= 0);
    ui->mInterval->setEnabled(interval >= 0);
    if (interval >= 0)
        ui->mInterval->setValue(interval);
}

// The -1 is what MemoryDebugger::allocatorOptions() takes as having no interval.
int MemoryDebuggerOptions::interval() const { return ui->mSpecifyInterval->isChecked() ? ui->mInterval->value() : -1; }

void MemoryDebuggerOptions::setMemoryThresholdEnabled(bool enabled) { ui->mMemThresholdEnabled->setChecked(enabled); }

void MemoryDebuggerOptions::setMemoryThreshold(int threshold)
{
    // Follows the check box as it stands now, so setMemoryThresholdEnabled() has to be called
    // first.
    ui->mMemThreshold->setEnabled(ui->mMemThresholdEnabled->isChecked());
    ui->mMemThreshold->setValue(threshold);
}

bool MemoryDebuggerOptions::memoryThresholdEnabled() const { return ui->mMemThresholdEnabled->isChecked(); }

// Returned whether or not the threshold is switched on; the two are stored separately, so the
// number outlives switching it off.
int MemoryDebuggerOptions::memoryThreshold() const { return ui->mMemThreshold->value(); }

void MemoryDebuggerOptions::setBacktracesEnabled(bool enabled) { ui->mBacktraceCheckBox->setChecked(enabled); }

bool MemoryDebuggerOptions::backtracesEnabled() const { return ui->mBacktraceCheckBox->isChecked(); }

void MemoryDebuggerOptions::setGuardPageOptions(const QString &text)
{
    const GuardPageOptions options(text);
    // "check-guard-bottom,guard-pages=2" ticks the box, selects location 1 (before the block) and
    // sets the count to 2. Location 0 means after the block, and guardPageOptions() relies on the
    // same order.
    ui->mGuardPagesEnabled->setChecked(options.enabled);
    ui->mGuardPageLocation->setCurrentIndex(options.checkTop == 1 ? 0 : 1);
    ui->mGuardPageCount->setValue(options.pageCount);
}

QString MemoryDebuggerOptions::guardPageOptions() const
{
    // An empty text reads back as switched off, with the default of one page after the block.
    if (!ui->mGuardPagesEnabled->isChecked())
        return QString();
    const QString place = ui->mGuardPageLocation->currentIndex() == 0 ? QStringLiteral("check-guard-top")
                                                                     : QStringLiteral("check-guard-bottom");
    return place + QStringLiteral(",guard-pages=") + ui->mGuardPageCount->text();
}

// --- Subset ------------------------------------------------------------------------------------------

void MemoryDebuggerOptions::setSubset(const ProcessRankSet &subset)
{
    // All ranks are shown by an unticked box. The rank field is given a value even then, since it
    // is what appears once the user ticks the box.
    const bool all = subset == KyrConfig::allRanks();
    ui->mSubsetCheckBox->setChecked(!all);
    ui->mSubsetWidget->setRanks(all && ranksAreAbsolute() ? ProcessRankSet(0) : subset);
    if (!ui->mSubsetWidget->isValid()) {
        // None of the ranks is in the job: all processes are shown, and OK
        // means them.
        ui->mSubsetWidget->setRanks(KyrConfig::allRanks());
        ui->mSubsetCheckBox->setChecked(false);
        // Marks the subset for writing; otherwise accept() would keep the stored ranks although
        // the dialog shows all processes.
        m_subsetAsShown = true;
    }
}

ProcessRankSet MemoryDebuggerOptions::subset() const
{
    if (!ui->mSubsetCheckBox->isChecked())
        return KyrConfig::allRanks();
    bool ok = false;
    // ok tells whether the whole list could be read; the ranks alone would not show that a part
    // was dropped.
    const ProcessRankSet ranks = ui->mSubsetWidget->ranks(&ok);
    // A rank list that does not read keeps the subset the configuration has
    // rather than saving whatever part of it did read.
    if (!ok) {
        const KyrConfig *config = KyrConfig::instance();
        return config ? config->memoryDebuggingSubset() : KyrConfig::allRanks();
    }
    // Naming every allowed rank is stored as all ranks. With 0 to 7 allowed, entering 0 to 7 still
    // covers a later job of 16 processes. Absolute ranks are kept exactly as entered.
    if (ranks == ui->mSubsetWidget->allowedRanks() && !ranksAreAbsolute())
        return KyrConfig::allRanks();
    return ranks;
}

// --- Closing ------------------------------------------------------------------------------------------

namespace {

// The configuration's whole-change signal, once control is back in the
// event loop.
void announceMemoryOptionsClosed()
{
    // The configuration is the timer's context object, so if it is destroyed before the timer
    // fires the lambda is not run and the captured pointer is not used.
    if (KyrConfig *config = KyrConfig::instance())
        QTimer::singleShot(0, config, [config] { emit config->changed(); });
}

} // namespace

void MemoryDebuggerOptions::accept()
{
    // Without a configuration nothing is stored, but the dialog still closes as accepted.
    if (KyrConfig *config = KyrConfig::instance()) {
        config->setMemoryDebuggingSetting(levelSetting());
        config->setMemoryDebuggingInterval(interval());
        // Only what the user can change is written: a library shown greyed
        // (the job to come cannot preload, or a session runs) stays as
        // stored, for the jobs that can take it.
        if (ui->mPreload->isEnabled())
            config->setMemoryDebuggingPreload(preload());
        config->setMemoryDebuggingGuardPageOptions(guardPageOptions());
        config->setMemoryDebuggingBacktracesEnabled(backtracesEnabled());
        // The subset shows within the ranks of the job to come (one process
        // without MPI, say); left as it opened it stays as stored, for the
        // jobs it was chosen for.
        if (m_subsetAsShown)
            config->setMemoryDebuggingSubset(subset());
        config->setMemoryDebuggingThresholdEnabled(memoryThresholdEnabled());
        config->setMemoryDebuggingThreshold(memoryThreshold());
    }
    // Only queued here: the signal goes out after all the values above are set, so listeners do
    // not see half of them.
    announceMemoryOptionsClosed();
    QDialog::accept();
}

void MemoryDebuggerOptions::reject()
{
    // Cancel writes no setting but still sends the change signal, as OK does.
    announceMemoryOptionsClosed();
    QDialog::reject();
}

// --- Help ------------------------------------------------------------------------------------------------

void MemoryDebuggerOptions::helpRequested()
{
    emit launchAssistant(QLatin1String(optionsHelpPage) + QStringLiteral("#memory-debugging-options"));
}

void MemoryDebuggerOptions::moreDetailsLinkActivated(const QString &link)
{
    // Only the "#checks" link opens a help page; any other link is ignored.
    if (link == QLatin1String("#checks"))
        emit launchAssistant(QLatin1String(optionsHelpPage) + QStringLiteral("#available-checks"));
}

// --- Texts and size ----------------------------------------------------------------------------------------

void MemoryDebuggerOptions::setAllToolTips()
{
    // The tips are only marked for translation in this table and looked up by tr() in the loop
    // below. Calling the function again after a language change therefore gives the new texts.
    const struct {
        QWidget *widget;
        const char *tip;
    } tips[] = {
        {ui->mPreload, QT_TR_NOOP("Automatically load the memory debugging library")},
        {ui->mLibraryTypeTextLabel, QT_TR_NOOP("Select the programming language")},
        {ui->mLibraryType, QT_TR_NOOP("Select the programming language")},
        {ui->buttonGroup2, QT_TR_NOOP("Select the heap debugging level")},
        {ui->labelFast, QT_TR_NOOP("Perform basic checks for fast debugging")},
        {ui->labelBetweenFastBalanced, QT_TR_NOOP("Fast/Balanced debugging")},
        {ui->labelBalanced, QT_TR_NOOP("Fairly fast debugging that catches most errors")},
        {ui->labelBetweenBalancedThorough, QT_TR_NOOP("Slower debugging that catches most errors")},
        {ui->labelThorough, QT_TR_NOOP("Fairly slow debugging time that catches errors earlier")},
        {ui->labelCustom, QT_TR_NOOP("Set custom debug level")},
        {ui->labelEnabledChecks, QT_TR_NOOP("Settings enabled for each debug level")},
        {ui->mAdvancedOptionsEdit, QT_TR_NOOP("Settings enabled for each debug level")},
        {ui->groupBox4, QT_TR_NOOP("Detect out-of-bounds heap access")},
        {ui->mGuardPageCountLabel, QT_TR_NOOP("Select the number of guard pages")},
        {ui->mGuardPageCount, QT_TR_NOOP("Select the number of guard pages")},
        {ui->mGuardPageLocationLabel, QT_TR_NOOP("Add guard pages before or after an allocated block")},
        {ui->mGuardPageLocation, QT_TR_NOOP("Add guard pages before or after an allocated block")},
        {ui->mMemThresholdEnabled,
         QT_TR_NOOP("Enable node memory threshold debugging and specify threshold percentage")},
        {ui->mMemThreshold, QT_TR_NOOP("Enable node memory threshold debugging and specify threshold percentage")},
        {ui->labelMemThresholdPercent,
         QT_TR_NOOP("Enable node memory threshold debugging and specify threshold percentage")},
        {ui->mSpecifyInterval, QT_TR_NOOP("Enable heap consistency checking and specify the frequency")},
        {ui->mInterval, QT_TR_NOOP("Enable heap consistency checking and specify the frequency")},
        {ui->labelHeapOperations, QT_TR_NOOP("Enable heap consistency checking and specify the frequency")},
        {ui->mBacktraceCheckBox,
         QT_TR_NOOP("<p>Enable stack backtraces in the View Pointer Details and Current Memory Usage windows, "
                    "support for custom allocators, and cumulative allocation totals</p>")},
        {ui->mSubsetCheckBox, QT_TR_NOOP("Enable memory debugging only for the specified MPI ranks")},
    };
    for (const auto &entry : tips)
        entry.widget->setToolTip(tr(entry.tip));
}

void MemoryDebuggerOptions::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        ui->retranslateUi(this);
        // The form's texts come back as designed; the note is this dialog's.
        showPreloadNote();
        setAllToolTips();
    }
    // The base class gets the event in every case, after the texts have been renewed.
    QDialog::changeEvent(event);
}

bool MemoryDebuggerOptions::event(QEvent *event)
{
    // Fitted on the way to the screen, before the dialog centres itself,
    // when no layout request came before: the request that comes once it
    // is shown would make it jump to its size in front of the user.
    const bool showing = event->type() == QEvent::Show && !event->spontaneous();
    // A spontaneous show comes from the window system, for example when a minimised window is
    // restored, and does not count. The fit happens once, so a size the user chooses later is
    // kept.
    if ((event->type() == QEvent::LayoutRequest || showing) && !m_fitted) {
        // Set before fitting, because resizing can bring further events through here, which would
        // otherwise start another fit.
        m_fitted = true;
        fitToScreen();
    }
    return QDialog::event(event);
}

void MemoryDebuggerOptions::fitToScreen()
{
    const QScreen *shown = screen();
    // Without a screen there is nothing to measure against, and the dialog keeps its size.
    if (!shown)
        return;
    const QSize hint = sizeHint();
    const QSize available = shown->availableGeometry().size();
    const QSize least = minimumSizeHint();
    // Each dimension is the preferred size cut down to the screen, but not below the minimum. A
    // preferred height of 900 on 768 available gives 768; with a minimum of 800 it gives 800, so
    // the minimum wins over the screen.
    resize(qMax(qMin(hint.width(), available.width()), least.width()),
           qMax(qMin(hint.height(), available.height()), least.height()));
}
