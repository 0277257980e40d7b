// The "Memory Debugging Options" dialog: what it shows of the configured
// memory-debugging settings and what OK and Cancel write back. The dialog is
// made and answered here directly, never through a modal event loop.

#include "dockfixture.h"

#include "config/kyrconfig.h"
#include "debugger/gui/memory/memorydebuggeroptions.h"
#include "gui/rankswidget.h"
#include "testmain.h"
#include "testsupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTest>

namespace {

// The dialog is not handed a configuration either; it reads and writes the one held here. The home
// directory is declared first because the paths of config are built from it during construction.
class OptionsWorld
{
public:
    OptionsWorld() : config(home.path() + QStringLiteral("/system.conf"), home.path() + QStringLiteral("/user.conf")) {}
    TestSupport::TemporaryHome home;
    KyrConfig config;
};

// Finds a widget by type and object name together, so a name that exists on another type of widget
// counts as missing. A miss ends the whole run through qFatal, which is why callers use the result
// without checking it. The names are plain strings: renaming a widget in the form shows up only
// when the tests run.
template <typename T>
T *part(const QObject &dialog, const char *name)
{
    T *child = dialog.findChild<T *>(QLatin1String(name));
    if (!child)
        qFatal("no %s", name);
    return child;
}

// findChild() returns a modifiable child even from a const parent, so these helpers accept a const
// dialog and still let a test operate its widgets.
QLineEdit *checksEdit(const MemoryDebuggerOptions &dialog) { return part<QLineEdit>(dialog, "mAdvancedOptionsEdit"); }
QSlider *levelSlider(const MemoryDebuggerOptions &dialog) { return part<QSlider>(dialog, "levelSlider"); }
QCheckBox *box(const MemoryDebuggerOptions &dialog, const char *name) { return part<QCheckBox>(dialog, name); }
RanksWidget *subsetWidget(const MemoryDebuggerOptions &dialog) { return part<RanksWidget>(dialog, "mSubsetWidget"); }

} // namespace

// Each test sets up the configuration first and makes the dialog afterwards, since the form is
// filled from the configuration when it is constructed. The setters of the dialog and direct
// access to its widgets then stand in for the user.
class TestMemoryDebuggerOptions : public QObject
{
    Q_OBJECT

private slots:
    void theFormAsConfigured();
    void okWritesEverySettingBack();
    void cancelWritesNothing();
    void theThresholdBoxTakesWhatTheConfigurationKeeps();
    void levelsAndTheCheckList();
    void libraryChoices_data();
    void libraryChoices();
    void preloadingNotPossible();
    void intervalAndGuardPages();
    void subsets_data();
    void subsets();
    void expressLaunchShowsRankZero();
    void duringASessionTheLibraryStays();
    void helpPages();
};

void TestMemoryDebuggerOptions::theFormAsConfigured()
{
    OptionsWorld world;
    // The arguments are the ranks the job allows, here 0 to 3, the parent, whether CUDA is in use,
    // and whether the library can be preloaded at all.
    MemoryDebuggerOptions dialog(ProcessRankSet(0, 4), nullptr, false, true);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Memory Debugging Options"));
    QCOMPARE(dialog.size(), QSize(556, 520));
    QVERIFY(dialog.isSizeGripEnabled());
    // Defaults: Fast, backtraces, preloading the recommended library.
    QCOMPARE(levelSlider(dialog)->value(), 0);
    // The edit shows the checks behind the level, not its stored name: "none" is displayed as
    // basic.
    QCOMPARE(checksEdit(dialog)->text(), QStringLiteral("basic"));
    QVERIFY(box(dialog, "mPreload")->isChecked());
    QCOMPARE(part<QComboBox>(dialog, "mLibraryType")->currentText(), QStringLiteral("Recommended"));
    QVERIFY(box(dialog, "mBacktraceCheckBox")->isChecked());
    QVERIFY(!box(dialog, "mSpecifyInterval")->isChecked());
    // No interval is configured, so the box is unticked, but the greyed field already offers 100
    // as the value that applies once it is ticked.
    QCOMPARE(part<QSpinBox>(dialog, "mInterval")->value(), 100);
    QCOMPARE(part<QSpinBox>(dialog, "mMemThreshold")->value(), 90);
    QVERIFY(part<QLabel>(dialog, "mPreloadNoteLabel")->text().startsWith(QLatin1String("<b>Note:</b> Preloading only")));
    // Followers go with their check boxes.
    const char *followers[] = {"mGuardPageCount", "mGuardPageLocation", "mMemThreshold", "mInterval", "mSubsetWidget"};
    // Runs before any box is touched. The name is passed as the message so that a failure tells
    // which widget was enabled.
    for (const char *name : followers)
        QVERIFY2(!part<QWidget>(dialog, name)->isEnabled(), name);
    // Ticking a box from code emits the same toggled signal as a click, so the widgets depending
    // on it follow at once without events being processed.
    box(dialog, "mGuardPagesEnabled")->setChecked(true);
    box(dialog, "mSubsetCheckBox")->setChecked(true);
    QVERIFY(part<QWidget>(dialog, "mGuardPageLocationLabel")->isEnabled());
    QVERIFY(subsetWidget(dialog)->isEnabled());
    // The same link in the other direction: clearing the box greys the list of libraries.
    box(dialog, "mPreload")->setChecked(false);
    QVERIFY(!part<QWidget>(dialog, "mLibraryType")->isEnabled());
    QCOMPARE(box(dialog, "mBacktraceCheckBox")->toolTip(),
             QStringLiteral("<p>Enable stack backtraces in the View Pointer Details and Current Memory Usage windows, "
                            "support for custom allocators, and cumulative allocation totals</p>"));
}

void TestMemoryDebuggerOptions::okWritesEverySettingBack()
{
    OptionsWorld world;
    KyrConfig &config = world.config;
    // The stored values differ from the defaults, so a widget that is not filled from the
    // configuration is noticed.
    config.setMemoryDebuggingSetting(QStringLiteral("medium"));
    config.setMemoryDebuggingInterval(100);
    config.setMemoryDebuggingPreload(QStringLiteral("dmallocth"));
    config.setMemoryDebuggingGuardPageOptions(QStringLiteral("check-guard-bottom,guard-pages=2"));
    config.setMemoryDebuggingBacktracesEnabled(false);
    config.setMemoryDebuggingSubset(ProcessRankSet(QStringLiteral("1,3")));
    config.setMemoryDebuggingThresholdEnabled(true);
    config.setMemoryDebuggingThreshold(80);
    // The setters above have a change notice waiting in the event loop. It is delivered here,
    // before the spy exists; otherwise it could be mistaken for the one that OK causes.
    QCoreApplication::processEvents();

    MemoryDebuggerOptions dialog(ProcessRankSet(0, 4), nullptr, false, true);
    // The slider's positions follow the strength of the levels: "medium" is 3 and "high" is 4.
    // "low" is 2, and 5 is the custom level.
    QCOMPARE(levelSlider(dialog)->value(), 3);
    QCOMPARE(checksEdit(dialog)->text(),
             QStringLiteral("check-fence,check-heap,realloc-copy,free-protect,free-blank,alloc-blank"));
    QCOMPARE(dialog.interval(), 100);
    QCOMPARE(part<QComboBox>(dialog, "mLibraryType")->currentText(), QStringLiteral("C/Fortran, threads"));
    // The stored guard options are taken apart for two widgets: check-guard-bottom selects
    // "Before" and guard-pages=2 fills the count. OK has to put them together again to the same
    // text.
    QCOMPARE(part<QComboBox>(dialog, "mGuardPageLocation")->currentText(), QStringLiteral("Before"));
    QCOMPARE(part<QSpinBox>(dialog, "mGuardPageCount")->value(), 2);
    QVERIFY(!box(dialog, "mBacktraceCheckBox")->isChecked());
    QVERIFY(box(dialog, "mSubsetCheckBox")->isChecked());
    QVERIFY(box(dialog, "mMemThresholdEnabled")->isChecked());
    QVERIFY(part<QSpinBox>(dialog, "mMemThreshold")->isEnabled());
    QCOMPARE(part<QSpinBox>(dialog, "mMemThreshold")->value(), 80);

    // Changed here and there, then OK: everything back in the configuration,
    // and one whole-configuration change once the event loop runs.
    levelSlider(dialog)->setValue(4);
    part<QSpinBox>(dialog, "mMemThreshold")->setValue(75);
    part<QSpinBox>(dialog, "mInterval")->setValue(7);
    // Created before accept() so that a signal emitted during the call would be recorded as well.
    QSignalSpy changed(&config, &KyrConfig::changed);
    dialog.accept();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(config.memoryDebuggingSetting(), QStringLiteral("high"));
    QCOMPARE(config.memoryDebuggingInterval(), 7);
    // The settings that were not touched in the dialog are written back too and have to come out
    // exactly as they were stored.
    QCOMPARE(config.storedMemoryDebuggingPreload(), QStringLiteral("dmallocth"));
    QCOMPARE(config.memoryDebuggingGuardPageOptions(), QStringLiteral("check-guard-bottom,guard-pages=2"));
    QVERIFY(!config.memoryDebuggingBacktracesEnabled());
    QCOMPARE(config.memoryDebuggingSubset(), ProcessRankSet(QStringLiteral("1,3")));
    QVERIFY(config.memoryDebuggingThresholdEnabled());
    QCOMPARE(config.memoryDebuggingThreshold(), 75);
    // The values are in the configuration as soon as accept() returns, while the signal about them
    // follows only from the event loop.
    QVERIFY(TestSupport::waitForSignals(changed));
}

// The box and the configuration file's reader share one range: whatever the
// box accepts reads back from the saved file as it was entered.
void TestMemoryDebuggerOptions::theThresholdBoxTakesWhatTheConfigurationKeeps()
{
    OptionsWorld world;
    world.config.setMemoryDebuggingThresholdEnabled(true);
    MemoryDebuggerOptions dialog(ProcessRankSet(0, 4), nullptr, false, true);
    QSpinBox *threshold = part<QSpinBox>(dialog, "mMemThreshold");
    // The list goes past both ends of the range. setValue() clamps, so 0 becomes 1, and 100 and
    // 150 become 99; the comparison therefore uses the value the box ended up with.
    for (const int entered : {0, 1, 99, 100, 150}) {
        threshold->setValue(entered);
        // The same dialog is accepted on every pass. Accepting writes the present state of the
        // widgets each time, so no new dialog is needed.
        dialog.accept();
        world.config.saveSystemConfig();
        // Overwrites the value in memory with one that is not in the list. If reading the file did
        // not bring the threshold back, the 50 would remain and the comparison would fail.
        world.config.setMemoryDebuggingThreshold(50);
        QVERIFY(world.config.readConfigFile(world.config.systemDescriptor()));
        QCOMPARE(world.config.memoryDebuggingThreshold(), threshold->value());
    }
    QCOMPARE(threshold->minimum(), 1);
    QCOMPARE(threshold->maximum(), 99);
}

void TestMemoryDebuggerOptions::cancelWritesNothing()
{
    OptionsWorld world;
    MemoryDebuggerOptions dialog(ProcessRankSet(0, 4), nullptr, false, true);
    // Moving the slider changes only the dialog. The configuration hears of it when the dialog is
    // accepted, so rejecting has nothing to undo.
    levelSlider(dialog)->setValue(2);
    box(dialog, "mSpecifyInterval")->setChecked(true);
    QSignalSpy changed(&world.config, &KyrConfig::changed);
    dialog.reject();
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(world.config.memoryDebuggingSetting(), QStringLiteral("none"));
    QCOMPARE(world.config.memoryDebuggingInterval(), -1);
    // Nothing is emitted while reject() runs; the wait that follows lets the event loop turn.
    QVERIFY(changed.isEmpty());
    QVERIFY(TestSupport::waitForSignals(changed));
}

void TestMemoryDebuggerOptions::levelsAndTheCheckList()
{
    OptionsWorld world;
    world.config.setMemoryDebuggingSetting(QStringLiteral("custom:check-heap"));
    MemoryDebuggerOptions dialog(ProcessRankSet(0, 4), nullptr, false, true);
    // Whatever follows "custom:" in the setting goes into the edit, and levelSetting() puts the
    // prefix back in front of it.
    QCOMPARE(levelSlider(dialog)->value(), 5);
    QCOMPARE(checksEdit(dialog)->text(), QStringLiteral("check-heap"));
    QCOMPARE(dialog.levelSetting(), QStringLiteral("custom:check-heap"));

    // Moving the slider away from custom replaces the list in the edit, so the former check-heap
    // is gone.
    levelSlider(dialog)->setValue(2);
    QCOMPARE(checksEdit(dialog)->text(), QStringLiteral("basic,check-fence,free-protect,free-blank,alloc-blank"));
    QCOMPARE(dialog.levelSetting(), QStringLiteral("low"));
    // Typing turns the level into a custom one that starts from the list shown.
    checksEdit(dialog)->end(false);
    // Real key events are used because QLineEdit reports typing through textEdited, which a call
    // of setText() does not emit.
    QTest::keyClicks(checksEdit(dialog), QStringLiteral(",x"));
    QCOMPARE(levelSlider(dialog)->value(), 5);
    QCOMPARE(dialog.levelSetting(), QStringLiteral("custom:basic,check-fence,free-protect,free-blank,alloc-blank,x"));

    // "custom" without a colon is custom with an empty list; an unknown
    // level opens at Fast.
    dialog.setSelected(QStringLiteral("custom"));
    // The colon is added on the way out, so the result is a form that MemoryDebugger accepts;
    // there "custom" without a colon is not a known level.
    QCOMPARE(dialog.levelSetting(), QStringLiteral("custom:"));
    dialog.setSelected(QStringLiteral("thorough"));
    QCOMPARE(levelSlider(dialog)->value(), 0);
    QCOMPARE(checksEdit(dialog)->text(), QStringLiteral("basic"));
}

void TestMemoryDebuggerOptions::libraryChoices_data()
{
    QTest::addColumn<bool>("cuda");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown"); // empty: not preloaded
    QTest::addColumn<QString>("saved");
    // A library other than the recommended one is shown by its description and saved again under
    // its stored name.
    QTest::newRow("C++ without threads") << false << "dmallocxx" << "C++, no threads" << "dmallocxx";
    QTest::newRow("the recommended one") << false << "dmallocthcxx" << "Recommended" << "dmallocthcxx";
    // A name the list does not know falls back to the recommended library, and OK then writes that
    // one over the unknown name.
    QTest::newRow("unknown library") << false << "dmallocfoo" << "Recommended" << "dmallocthcxx";
    // An empty stored name means no preloading. After OK it is a null string, not just an empty
    // one, which is why the last column is QString() here.
    QTest::newRow("no preloading") << false << "" << "" << QString();
    // With CUDA the stored choice is not on offer, so OK replaces it with the recommended library.
    // This holds only while the box can be used; a greyed box keeps what is stored.
    QTest::newRow("CUDA offers only the recommended one") << true << "dmallocxx" << "Recommended" << "dmallocthcxx";
}

void TestMemoryDebuggerOptions::libraryChoices()
{
    QFETCH(bool, cuda);
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    QFETCH(QString, saved);
    OptionsWorld world;
    world.config.setMemoryDebuggingPreload(stored);
    MemoryDebuggerOptions dialog(ProcessRankSet(0, 4), nullptr, cuda, true);
    auto *library = part<QComboBox>(dialog, "mLibraryType");
    // CUDA cuts the list down to a single entry; otherwise there are five.
    QCOMPARE(library->count(), cuda ? 1 : 5);
    QCOMPARE(box(dialog, "mPreload")->isChecked(), !shown.isEmpty());
    QCOMPARE(library->isEnabled(), !shown.isEmpty());
    if (!shown.isEmpty())
        QCOMPARE(library->currentText(), shown);
    dialog.accept();
    QCOMPARE(world.config.storedMemoryDebuggingPreload(), saved);
    // QCOMPARE treats a null and an empty QString as equal, so whether the string is null has to
    // be compared separately.
    QCOMPARE(world.config.storedMemoryDebuggingPreload().isNull(), saved.isNull());
}

void TestMemoryDebuggerOptions::preloadingNotPossible()
{
    OptionsWorld world;
    world.config.setMemoryDebuggingPreload(QStringLiteral("dmallocxx"));
    // The last argument says that the library cannot be preloaded. The box is then clear and
    // greyed although the configuration names a library.
    MemoryDebuggerOptions dialog(ProcessRankSet(0, 4), nullptr, false, false);
    QVERIFY(!box(dialog, "mPreload")->isChecked());
    QVERIFY(!box(dialog, "mPreload")->isEnabled());
    // The library chosen stays in view, greyed.
    QCOMPARE(part<QComboBox>(dialog, "mLibraryType")->currentText(), QStringLiteral("C++, no threads"));
    QVERIFY(!part<QWidget>(dialog, "mLibraryType")->isEnabled());
    QVERIFY(!part<QWidget>(dialog, "mLibraryTypeTextLabel")->isEnabled());
    const QString mpi = world.config.mpiVersionInfo().displayName();
    // With an empty name the comparison below would also pass for a note that lacks the MPI name.
    QVERIFY(!mpi.isEmpty());
    // The label shows rich text, so the name is escaped before it goes in; a "<" or "&" in it
    // would otherwise be taken for markup.
    QCOMPARE(part<QLabel>(dialog, "mPreloadNoteLabel")->text(),
             QStringLiteral("<p><b>Note:</b> Preloading is not supported with %1. You must manually link your program "
                            "against the dmalloc library. Please see the user guide for details.</p>")
                 .arg(mpi.toHtmlEscaped()));
    // A change of language brings the form's texts back, the note stays.
    const QString note = part<QLabel>(dialog, "mPreloadNoteLabel")->text();
    // Sent directly, so the dialog has handled it when sendEvent() returns. Setting the form's
    // texts anew would bring back the standard note about preloading, so the dialog has to put its
    // own note in again afterwards.
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(&dialog, &change);
    QCOMPARE(part<QLabel>(dialog, "mPreloadNoteLabel")->text(), note);
    QCOMPARE(box(dialog, "mPreload")->toolTip(), QStringLiteral("Automatically load the memory debugging library"));
    // The entries are translated in place or rebuilt, but not added a second time.
    QCOMPARE(part<QComboBox>(dialog, "mLibraryType")->count(), 5);
    // OK keeps the greyed library for the jobs that can preload it.
    dialog.accept();
    QCOMPARE(world.config.storedMemoryDebuggingPreload(), QStringLiteral("dmallocxx"));
}

void TestMemoryDebuggerOptions::intervalAndGuardPages()
{
    OptionsWorld world;
    world.config.setMemoryDebuggingGuardPageOptions(QStringLiteral("check-guard-bottom,guard-pages=4"));
    MemoryDebuggerOptions dialog(ProcessRankSet(0, 4), nullptr, false, true);
    QVERIFY(box(dialog, "mGuardPagesEnabled")->isChecked());
    QVERIFY(part<QWidget>(dialog, "mGuardPageCount")->isEnabled());
    QCOMPARE(dialog.guardPageOptions(), QStringLiteral("check-guard-bottom,guard-pages=4"));
    // An unticked box reads as -1, whatever number the greyed field holds.
    QCOMPARE(dialog.interval(), -1);
    box(dialog, "mSpecifyInterval")->setChecked(true);
    QCOMPARE(dialog.interval(), 100);
    // Setting an interval of 0 or more leaves the box ticked. The 0 itself is below the field's
    // range and comes back as 1.
    dialog.setInterval(0);
    QCOMPARE(dialog.interval(), 1); // the spin box starts at 1
    // A negative interval clears the box, which in turn greys the field.
    dialog.setInterval(-1);
    QVERIFY(!part<QWidget>(dialog, "mInterval")->isEnabled());
    // The count stays within the spin box's range.
    dialog.setGuardPageOptions(QStringLiteral("check-guard-top,guard-pages=250000"));
    // The 250000 asked for is cut to 99999, the highest count the box takes; the location is not
    // affected by that.
    QCOMPARE(dialog.guardPageOptions(), QStringLiteral("check-guard-top,guard-pages=99999"));
    box(dialog, "mGuardPagesEnabled")->setChecked(false);
    dialog.accept();
    // Guard pages that are switched off are stored as a null string, with neither the location nor
    // the count left in it.
    QVERIFY(world.config.memoryDebuggingGuardPageOptions().isNull());
    QCOMPARE(world.config.memoryDebuggingInterval(), -1);
}

void TestMemoryDebuggerOptions::subsets_data()
{
    QTest::addColumn<QString>("stored"); // empty: all ranks
    QTest::addColumn<QString>("typed"); // null: as shown
    QTest::addColumn<bool>("checked");
    QTest::addColumn<QString>("saved"); // empty: all ranks
    QTest::newRow("all ranks") << "" << QString() << false << "";
    QTest::newRow("some") << "0-7" << QString() << true << "0-7";
    // The job has 16 ranks, so typing 0-15 covers all of them. That is saved as the set of all
    // ranks, which still fits when a later job is larger.
    QTest::newRow("every allowed rank is all ranks") << "0-7" << "0-15" << true << "";
    // None of the stored ranks exists in this job, so the box opens unticked, and OK then saves
    // all ranks in place of 20-30.
    QTest::newRow("ranks past the allowed ones") << "20-30" << QString() << false << "";
    // Shown within the job (12-15), left alone: kept for a larger job.
    QTest::newRow("ranks partly past the allowed ones") << "12-20" << QString() << true << "12-20";
    // A list that does not read keeps the configured subset.
    QTest::newRow("unreadable list") << "2-5" << "3-" << true << "2-5";
}

void TestMemoryDebuggerOptions::subsets()
{
    QFETCH(QString, stored);
    QFETCH(QString, typed);
    QFETCH(bool, checked);
    QFETCH(QString, saved);
    OptionsWorld world;
    const ProcessRankSet all = KyrConfig::allRanks();
    // An empty column stands for all ranks, both in what is stored here and in what is expected at
    // the end.
    world.config.setMemoryDebuggingSubset(stored.isEmpty() ? all : ProcessRankSet(stored));
    MemoryDebuggerOptions dialog(ProcessRankSet(0, 16), nullptr, false, true);
    QCOMPARE(box(dialog, "mSubsetCheckBox")->isChecked(), checked);
    // Only a null string means that nothing is typed, so the subset shown goes back through OK
    // untouched.
    if (!typed.isNull()) {
        // The edit belongs to a widget that is greyed while the box is clear, and a disabled
        // widget ignores key events, so the box is ticked first.
        box(dialog, "mSubsetCheckBox")->setChecked(true);
        auto *edit = subsetWidget(dialog)->findChild<QLineEdit *>();
        QVERIFY(edit);
        // The edit already shows the configured ranks; without clearing it the typed text would be
        // mixed into them.
        edit->clear();
        QTest::keyClicks(edit, typed);
    }
    dialog.accept();
    QCOMPARE(world.config.memoryDebuggingSubset(), saved.isEmpty() ? all : ProcessRankSet(saved));
}

void TestMemoryDebuggerOptions::expressLaunchShowsRankZero()
{
    OptionsWorld world;
    // Set before the dialog is made, because the launch mode decides how the form is filled.
    world.config.setExpressLaunchMode(true);
    MemoryDebuggerOptions dialog(ProcessRankSet(0, 4), nullptr, false, true);
    QVERIFY(!box(dialog, "mSubsetCheckBox")->isChecked());
    // Rank 0 is shown as a starting value although the box is clear and no subset is configured.
    QCOMPARE(subsetWidget(dialog)->ranks(), ProcessRankSet(0));
    QVERIFY(subsetWidget(dialog)->isAbsolute());
    // Absolute ranks are kept even where they cover the allowed ones.
    box(dialog, "mSubsetCheckBox")->setChecked(true);
    subsetWidget(dialog)->setRanks(ProcessRankSet(0, 4));
    // Outside this mode a subset that covers ranks 0 to 3 of a job of four would come back as all
    // ranks.
    QCOMPARE(dialog.subset(), ProcessRankSet(0, 4));
    subsetWidget(dialog)->setRanks(ProcessRankSet(2, 40));
    // Ranks 2 to 39 reach well past the four allowed ones and are still returned uncut.
    QCOMPARE(dialog.subset(), ProcessRankSet(2, 40));
}

void TestMemoryDebuggerOptions::duringASessionTheLibraryStays()
{
    ControlWorld world;
    // Makes the front end appear to be in a running session. The processes already have their
    // library then, so the dialog may show the choice but not change it.
    world.gui->setActive(true);
    world.config->setExpressLaunchMode(true);
    world.config->setMemoryDebuggingPreload(QStringLiteral("dmallocxx"));
    MemoryDebuggerOptions dialog(ProcessRankSet(0, 4), nullptr, false, true);
    // The box is greyed but keeps its tick. That differs from a job that cannot preload, where it
    // is shown clear.
    QVERIFY(box(dialog, "mPreload")->isChecked());
    QVERIFY(!box(dialog, "mPreload")->isEnabled());
    QVERIFY(!part<QWidget>(dialog, "mLibraryType")->isEnabled());
    QVERIFY(!part<QWidget>(dialog, "mLibraryTypeTextLabel")->isEnabled());
    QCOMPARE(dialog.preload(), QStringLiteral("dmallocxx"));
    // The session's ranks are not absolute, whatever the launch mode.
    QVERIFY(!subsetWidget(dialog)->isAbsolute());
    box(dialog, "mSubsetCheckBox")->setChecked(true);
    // The widget shows the whole session, so ticking the box without choosing ranks still gives
    // all ranks and no list of 0-3.
    QCOMPARE(dialog.subset(), KyrConfig::allRanks());
    dialog.accept();
    QCOMPARE(world.config->storedMemoryDebuggingPreload(), QStringLiteral("dmallocxx"));
    // With CUDA the list offers only "Recommended", which the greyed box
    // then shows: OK still keeps the library stored.
    MemoryDebuggerOptions cuda(ProcessRankSet(0, 4), nullptr, true, true);
    QCOMPARE(part<QComboBox>(cuda, "mLibraryType")->currentText(), QStringLiteral("Recommended"));
    // Taking the text shown would store dmallocthcxx, as happens with CUDA outside a session.
    // Because the box is greyed, the stored dmallocxx has to survive.
    cuda.accept();
    QCOMPARE(world.config->storedMemoryDebuggingPreload(), QStringLiteral("dmallocxx"));
    world.gui->setActive(false);
}

void TestMemoryDebuggerOptions::helpPages()
{
    OptionsWorld world;
    MemoryDebuggerOptions dialog(ProcessRankSet(0, 4), nullptr, false, true);
    QSignalSpy help(&dialog, &MemoryDebuggerOptions::launchAssistant);
    // The button is found through its standard role, so the test does not depend on its label.
    part<QDialogButtonBox>(dialog, "buttonBox")->button(QDialogButtonBox::Help)->click();
    // The signal is emitted in place of a click on the link. The dialog translates the anchor:
    // "#checks" opens the page at available-checks.
    emit part<QLabel>(dialog, "moreDetails")->linkActivated(QStringLiteral("#checks"));
    emit part<QLabel>(dialog, "moreDetails")->linkActivated(QStringLiteral("#elsewhere"));
    // Three actions give two requests: the anchor "#elsewhere" is not known to the dialog and
    // opens nothing.
    QCOMPARE(help.count(), 2);
    QCOMPARE(help.at(0).at(0).toString(),
             QStringLiteral("kyr/memory_debugging_kyr/memory_debugging_options.html#memory-debugging-options"));
    QCOMPARE(help.at(1).at(0).toString(),
             QStringLiteral("kyr/memory_debugging_kyr/memory_debugging_options.html#available-checks"));
}

CORVETH_TEST_MAIN(TestMemoryDebuggerOptions)
#include "tst_memorydebuggeroptions.moc"
