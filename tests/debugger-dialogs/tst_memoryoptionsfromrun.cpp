// Memory Debugging Options as a user meets it before any session: the
// debugger's start page opens Run, and the memory debugging section's
// "Change..." opens the options. Its library list follows Run's CUDA tick
// and its preloading follows Run's MPI tick as they stand, ticked or
// unticked, before and after the options are saved, whatever the
// configuration last stored; and the library chosen there holds, in the
// options and in Run's summary, as the MPI tick turns. A subset the options
// show within a job without MPI stays stored when OK leaves it alone, across
// restarts; and Run's Submit to Queue tick stays as the user left it while
// the options, or any of Run's ways to them, change the configuration.

#include "../gui-main/shellfixture.h"

#include "app/services.h"
#include "config/kyrconfig.h"
#include "config/optionsdialog.h"
#include "debugger/gui/kyrrun.h"
#include "debugger/gui/memory/memorydebuggeroptions.h"
#include "gui/welcomepage.h"
#include "libs/util-gui/detailsbutton.h"
#include "libs/util-gui/detailswidget.h"
#include "libs/util-gui/flatbutton.h"
#include "modalanswers.h"
#include "testmain.h"
#include "screensize.h"
#include "testsupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QScopeGuard>
#include <QScreen>
#include <QTest>
#include <qpa/qwindowsysteminterface.h>

#include <functional>
#include <iterator>
#include <memory>

// Named: the folder's tests are built as one unit.
namespace memoryoptionsfromrun {

void settle()
{
    for (int round = 0; round < 4; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

DetailsWidget *section(QDialog *run, const char *name)
{
    return run->findChild<DetailsWidget *>(QLatin1String(name));
}

// Ticks or unticks the section with a click on its own box, as a user does.
bool tick(QDialog *run, const char *name, bool on)
{
    DetailsWidget *widget = section(run, name);
    auto *box = widget ? widget->findChild<QCheckBox *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    if (!box || !box->isVisible() || !box->isEnabled())
        return false;
    if (widget->isChecked() != on)
        box->click();
    settle();
    return widget->isChecked() == on;
}

// What the options showed when the memory debugging section's "Change..."
// opened them; closed with OK when `save`, else with Cancel, after `act`
// did what a user does in them.
struct Shown {
    bool opened = false;
    QStringList languages;
    bool preloadEnabled = false;
    bool preloadChecked = false;
    QString language;
    bool languageEnabled = false;
    QString note;
};

using Act = std::function<void(MemoryDebuggerOptions *)>;

Shown openOptions(QDialog *run, bool save, const Act &act = {})
{
    Shown shown;
    TestSupport::whenModal<MemoryDebuggerOptions>([&shown, save, act](MemoryDebuggerOptions *options) {
        shown.opened = true;
        auto *languages = options->findChild<QComboBox *>(QStringLiteral("mLibraryType"));
        for (int i = 0; languages && i < languages->count(); ++i)
            shown.languages << languages->itemText(i);
        if (languages) {
            shown.language = languages->currentText();
            shown.languageEnabled = languages->isEnabled();
        }
        auto *preload = options->findChild<QCheckBox *>(QStringLiteral("mPreload"));
        shown.preloadEnabled = preload && preload->isEnabled();
        shown.preloadChecked = preload && preload->isChecked();
        if (auto *note = options->findChild<QLabel *>(QStringLiteral("mPreloadNoteLabel")))
            shown.note = note->text();
        if (act)
            act(options);
        if (save)
            options->accept();
        else
            options->reject();
    });
    DetailsWidget *memory = section(run, "memoryDebuggingDetailsWidget");
    auto *change = memory ? memory->findChild<DetailsButton *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    if (change && change->isVisible() && change->isEnabled())
        change->click();
    settle();
    return shown;
}

// One opening of the options: the tick Run has, and whether it is saved.
struct Step {
    bool ticked;
    bool save;
};

// The user's ticks, before a save, after one and after another.
const Step steps[] = {{false, false}, {true, false}, {false, true}, {false, false},
                      {true, false},  {true, true},  {false, false}, {true, false}};

QString describe(const Step &step, int index)
{
    return QStringLiteral("opening %1 (%2, %3)")
        .arg(index + 1)
        .arg(QLatin1String(step.ticked ? "ticked" : "unticked"), QLatin1String(step.save ? "saved" : "cancelled"));
}

const QSize screens[] = {QSize(1600, 1000), QSize(1280, 800)};

// A data row for each screen, named by its size.
void addScreenRows()
{
    QTest::addColumn<QSize>("screen");
    for (const QSize &screen : screens)
        QTest::newRow(qPrintable(QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height()))) << screen;
}

// The warnings logged while it lives, passed on as well.
class WarningsSeen
{
public:
    WarningsSeen()
    {
        s_seen = this;
        m_previous = qInstallMessageHandler(&WarningsSeen::record);
    }
    ~WarningsSeen()
    {
        qInstallMessageHandler(m_previous);
        s_seen = nullptr;
    }
    WarningsSeen(const WarningsSeen &) = delete;
    WarningsSeen &operator=(const WarningsSeen &) = delete;

    QStringList containing(const QString &text) const { return m_warnings.filter(text); }

private:
    static void record(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (s_seen && type == QtWarningMsg)
            s_seen->m_warnings << message;
        if (s_seen && s_seen->m_previous)
            s_seen->m_previous(type, context, message);
    }

    static inline WarningsSeen *s_seen = nullptr;
    QtMessageHandler m_previous = nullptr;
    QStringList m_warnings;
};

// Presses OK or Cancel of the options, once they show.
bool closeOptions(MainGUI *gui, bool save)
{
    OptionsDialog *options = gui->optionsDialog();
    if (!options || !TestSupport::waitUntil([options] { return options->isVisible(); }, 10000))
        return false;
    auto *buttons = options->findChild<QDialogButtonBox *>();
    QAbstractButton *button = buttons ? buttons->button(save ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)
                                      : nullptr;
    if (!button)
        return false;
    button->click();
    settle();
    return !options->isVisible();
}

// A button in Run that opens the options: its name in a section, or in the
// dialog when `section` is null; the section's tool button when `name` is
// null.
bool clickIn(QDialog *run, const char *sectionName, const char *name)
{
    QWidget *within = sectionName ? static_cast<QWidget *>(section(run, sectionName)) : run;
    QAbstractButton *button = nullptr;
    if (within && name)
        button = within->findChild<QAbstractButton *>(QLatin1String(name));
    else if (auto *widget = qobject_cast<DetailsWidget *>(within))
        button = qobject_cast<QAbstractButton *>(widget->toolWidget());
    if (!button || !button->isVisible() || !button->isEnabled())
        return false;
    button->click();
    return true;
}

// Each road by which the configuration changes while Run is open.
enum class Road { Options, MpiChange, QueueConfigure, MemoryOptions };

struct RoadRow {
    const char *name;
    Road road;
    bool save;
};

const RoadRow roads[] = {
    {"Options > OK", Road::Options, true},
    {"Options > Cancel", Road::Options, false},
    {"MPI's Change... > OK", Road::MpiChange, true},
    {"MPI's Change... > Cancel", Road::MpiChange, false},
    {"Submit to Queue's Configure... > OK", Road::QueueConfigure, true},
    {"Memory Debugging's Change... > OK", Road::MemoryOptions, true},
    {"Memory Debugging's Change... > Cancel", Road::MemoryOptions, false},
};

} // namespace memoryoptionsfromrun

using namespace memoryoptionsfromrun;

class TestMemoryOptionsFromRun : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<ShellFixture::Home> m_home;
    MainGUI *m_gui = nullptr;

    // Run, as the start page's RUN opens it, with memory debugging ticked.
    QDialog *openRun()
    {
        m_gui->showWelcomePage();
        WelcomePage *page = m_gui->welcomePage();
        QDialog *run = m_gui->runDialog();
        if (!page || !run)
            return nullptr;
        // The start page's session entries wait for the portal.
        if (!TestSupport::waitUntil([page] { return page->form().runButton->isEnabled(); }, 10000))
            return nullptr;
        page->form().runButton->click();
        if (!TestSupport::waitUntil([run] { return run->isVisible(); }, 10000))
            return nullptr;
        settle();
        return tick(run, "memoryDebuggingDetailsWidget", true) ? run : nullptr;
    }

    // The program ended and started again over the same home.
    bool restart()
    {
        cleanup();
        ShellFixture::stopTool();
        m_gui = nullptr;
        if (!m_home->reopenConfiguration())
            return false;
        m_gui = ShellFixture::startTool(DebuggerTool::instance());
        if (!m_gui)
            return false;
        MainWindow::instance()->show();
        m_gui->setupStartupActions();
        settle();
        return true;
    }

private slots:
    void initTestCase()
    {
        // As the program's start-up does, before the first portal.
        registerProgramServices();
        m_home = std::make_unique<ShellFixture::Home>();
        m_gui = ShellFixture::startTool(DebuggerTool::instance());
        QVERIFY(m_gui);
        MainWindow::instance()->show();
        m_gui->setupStartupActions();
        settle();
    }

    void cleanupTestCase()
    {
        ShellFixture::stopTool();
        m_gui = nullptr;
        m_home->closeConfiguration();
    }

    void cleanup()
    {
        // Closed as Cancel closes it, which gives the start page its entries back.
        if (m_gui && m_gui->runDialog() && m_gui->runDialog()->isVisible())
            m_gui->runDialog()->reject();
        settle();
    }

    // With CUDA ticked the list offers only "Recommended", the library with
    // thread support; unticked, all five. The configuration stores CUDA on
    // to begin with, so a list that followed the stored setting would show
    // in the unticked openings.
    void languagesFollowCudaTick()
    {
        m_home->config()->setCudaEnabled(true);
        QDialog *run = openRun();
        QVERIFY(run);
        const QStringList all = {QStringLiteral("Recommended"), QStringLiteral("C/Fortran, no threads"),
                                 QStringLiteral("C/Fortran, threads"), QStringLiteral("C++, no threads"),
                                 QStringLiteral("C++, threads")};
        QStringList faults;
        for (int i = 0; i < int(std::size(steps)); ++i) {
            const Step &step = steps[i];
            if (!tick(run, "cudaDetailsWidget", step.ticked))
                QFAIL(qPrintable(describe(step, i) + QStringLiteral(": CUDA could not be ticked so")));
            const Shown shown = openOptions(run, step.save);
            QVERIFY2(shown.opened, qPrintable(describe(step, i) + QStringLiteral(": the options did not open")));
            const QStringList expected = step.ticked ? QStringList{QStringLiteral("Recommended")} : all;
            if (shown.languages != expected)
                faults << QStringLiteral("%1: the list offers \"%2\"")
                              .arg(describe(step, i), shown.languages.join(QStringLiteral("\", \"")));
            // A save leaves Run's tick as the user left it.
            if (section(run, "cudaDetailsWidget")->isChecked() != step.ticked)
                faults << describe(step, i) + QStringLiteral(": the options turned CUDA over");
        }
        QCOMPARE(faults.join(QLatin1Char('\n')), QString());
    }

    // Submit to Queue stays as the user ticked it in the open Run, whichever
    // road changes the configuration meanwhile (Options, a section's
    // Change... or Configure..., the memory debugging options; OK or
    // Cancel): unticked with queue submission stored as used, and ticked
    // with it stored unused; the title says which. A change of whether the
    // job goes to the queue is followed.
    void queueTickStaysAsTheUserLeftIt_data() { addScreenRows(); }

    void queueTickStaysAsTheUserLeftIt()
    {
        QFETCH(QSize, screen);
        QVERIFY(TestSupport::useScreen(screen));
        KyrConfig *config = m_home->config();
        config->setMPIName(QStringLiteral("openmpi"));
        config->setMPIEnabled(true);
        config->setCudaEnabled(false);
        config->setQueueSubmitCommand(QStringLiteral("qsub"));
        const auto restore = qScopeGuard([config] { config->setQueueUsed(false); });
        QStringList faults;
        for (const RoadRow &row : roads) {
            for (const bool stored : {true, false}) {
                // Configure... is there while the section is ticked.
                if (row.road == Road::QueueConfigure && stored)
                    continue;
                const QString where = QStringLiteral("%1, queue stored %2").arg(QLatin1String(row.name),
                                                                                  QLatin1String(stored ? "used" : "unused"));
                config->setQueueUsed(stored);
                settle();
                QDialog *run = openRun();
                QVERIFY2(run, qPrintable(where));
                QCOMPARE(section(run, "queueSubmissionDetailsWidget")->isChecked(), stored);
                QVERIFY2(tick(run, "queueSubmissionDetailsWidget", !stored), qPrintable(where));
                bool done = false;
                switch (row.road) {
                case Road::Options:
                    done = clickIn(run, nullptr, "optionsPushButton") && closeOptions(m_gui, row.save);
                    break;
                case Road::MpiChange:
                    done = clickIn(run, "mpiDetailsWidget", "configButton") && closeOptions(m_gui, row.save);
                    break;
                case Road::QueueConfigure:
                    done = clickIn(run, "queueSubmissionDetailsWidget", nullptr) && closeOptions(m_gui, row.save);
                    break;
                case Road::MemoryOptions:
                    done = openOptions(run, row.save).opened;
                    break;
                }
                QVERIFY2(done, qPrintable(where + QStringLiteral(": the road could not be taken")));
                settle();
                const bool ticked = section(run, "queueSubmissionDetailsWidget")->isChecked();
                const QString title = run->windowTitle();
                const QString expected = stored ? QStringLiteral("Run") : QStringLiteral("Run (queue submission mode)");
                if (ticked == stored || title != expected)
                    faults << QStringLiteral("%1: Submit to Queue %2, the title reads \"%3\"")
                                  .arg(where, QLatin1String(ticked ? "ticked" : "unticked"), title);
                run->reject();
                settle();
            }
        }
        QCOMPARE(faults.join(QLatin1Char('\n')), QString());

        // Queue submission turned on and off while Run is open: the tick
        // follows.
        config->setQueueUsed(true);
        settle();
        QDialog *run = openRun();
        QVERIFY(run);
        QVERIFY(tick(run, "queueSubmissionDetailsWidget", false));
        config->setQueueUsed(false);
        settle();
        QVERIFY(!section(run, "queueSubmissionDetailsWidget")->isChecked());
        config->setQueueUsed(true);
        settle();
        QVERIFY(section(run, "queueSubmissionDetailsWidget")->isChecked());
        QCOMPARE(run->windowTitle(), QStringLiteral("Run (queue submission mode)"));
    }

    // "Only enable for these processes" stored as 0-3 for MPI on 8
    // processes: with MPI unticked, in the open Run and then as stored
    // across a restart, the options show the subset within the one process
    // of a job without MPI; OK there, the subset untouched, keeps 0-3
    // stored, and Run's summary says so, after another restart too.
    void aSubsetShownNarrowedStaysStored_data() { addScreenRows(); }

    void aSubsetShownNarrowedStaysStored()
    {
        QFETCH(QSize, screen);
        QVERIFY(TestSupport::useScreen(screen));
        const ProcessRankSet chosen(0, 4);
        const auto setUp = [this, &chosen] {
            KyrConfig *config = m_home->config();
            config->setMPIName(QStringLiteral("openmpi"));
            config->setMPIEnabled(true);
            config->setCudaEnabled(false);
            config->setSpecifyNumProcs(true);
            config->setNumProcesses(8);
            config->setMemoryDebuggingEnabled(true);
            config->setMemoryDebuggingSubset(chosen);
        };
        setUp();
        const auto restore = qScopeGuard([this] {
            m_home->config()->setMemoryDebuggingSubset(KyrConfig::allRanks());
            m_home->config()->setMemoryDebuggingEnabled(false);
        });
        const QString processes = QStringLiteral(", Processes: 0-3");
        QDialog *run = openRun();
        QVERIFY(run);
        DetailsWidget *memory = section(run, "memoryDebuggingDetailsWidget");
        QVERIFY2(memory->summaryText().contains(processes), qPrintable(memory->summaryText()));
        QVERIFY(tick(run, "mpiDetailsWidget", false));
        QVERIFY(openOptions(run, true).opened);
        QCOMPARE(m_home->config()->memoryDebuggingSubset(), chosen);
        QVERIFY2(memory->summaryText().contains(processes), qPrintable(memory->summaryText()));

        // MPI stored unticked, after a restart.
        m_home->config()->setMPIEnabled(false);
        QVERIFY(restart());
        QCOMPARE(m_home->config()->memoryDebuggingSubset(), chosen);
        run = openRun();
        QVERIFY(run);
        memory = section(run, "memoryDebuggingDetailsWidget");
        QVERIFY(!section(run, "mpiDetailsWidget")->isChecked());
        QVERIFY(openOptions(run, true).opened);
        QCOMPARE(m_home->config()->memoryDebuggingSubset(), chosen);
        QVERIFY2(memory->summaryText().contains(processes), qPrintable(memory->summaryText()));
        QVERIFY(restart());
        QCOMPARE(m_home->config()->memoryDebuggingSubset(), chosen);
        run = openRun();
        QVERIFY(run);
        QVERIFY2(section(run, "memoryDebuggingDetailsWidget")->summaryText().contains(processes),
                 qPrintable(section(run, "memoryDebuggingDetailsWidget")->summaryText()));
    }

    // Cray X-Series launches take no preloaded library, but a job without
    // MPI starts the program itself and takes it. With that MPI configured
    // and stored ticked, and MPI unticked in Run, the library the user picks
    // holds: Run's summary shows the preload and the options show it again.
    // Ticking MPI then leaves it out, the options say why and keep it in
    // view, OK there keeps it stored, and unticking brings it back. The
    // choice was made here, so no warning blames a configuration file for
    // it.
    void aPreloadChosenHoldsWhateverTheMpiTick_data() { addScreenRows(); }

    void aPreloadChosenHoldsWhateverTheMpiTick()
    {
        QFETCH(QSize, screen);
        QVERIFY(TestSupport::useScreen(screen));
        const WarningsSeen warnings;
        KyrConfig *config = m_home->config();
        config->setMPIName(QStringLiteral("cray"));
        config->setMPIEnabled(true);
        config->setCudaEnabled(false);
        config->setMemoryDebuggingEnabled(true);
        config->setMemoryDebuggingPreload(QString());
        const auto restore = qScopeGuard([config] { config->setMemoryDebuggingEnabled(false); });
        const QString cray = QStringLiteral("Cray X-Series (MPI/shmem/CAF)");
        QCOMPARE(config->mpiVersionInfo().displayName(), cray);
        const QString library = QStringLiteral("C/Fortran, no threads");
        QDialog *run = openRun();
        QVERIFY(run);
        DetailsWidget *memory = section(run, "memoryDebuggingDetailsWidget");
        const auto summary = [memory] { return memory->summaryText(); };

        QVERIFY(tick(run, "cudaDetailsWidget", false));
        QVERIFY(tick(run, "mpiDetailsWidget", false));
        Shown shown = openOptions(run, true, [&library](MemoryDebuggerOptions *options) {
            options->findChild<QCheckBox *>(QStringLiteral("mPreload"))->click();
            auto *languages = options->findChild<QComboBox *>(QStringLiteral("mLibraryType"));
            languages->setCurrentIndex(languages->findText(library));
        });
        QVERIFY(shown.opened);
        QVERIFY(shown.preloadEnabled);
        QVERIFY(!shown.preloadChecked);
        QVERIFY2(summary().endsWith(QLatin1String(", Preload")), qPrintable(summary()));
        shown = openOptions(run, false);
        QVERIFY(shown.preloadChecked && shown.preloadEnabled && shown.languageEnabled);
        QCOMPARE(shown.language, library);

        QVERIFY(tick(run, "mpiDetailsWidget", true));
        QVERIFY2(!summary().contains(QLatin1String("Preload")), qPrintable(summary()));
        shown = openOptions(run, false);
        QVERIFY(!shown.preloadChecked && !shown.preloadEnabled && !shown.languageEnabled);
        QVERIFY2(shown.note.contains(QStringLiteral("Preloading is not supported with %1.").arg(cray)),
                 qPrintable(shown.note));
        QCOMPARE(shown.language, library);
        // OK on the greyed choice, nothing touched.
        shown = openOptions(run, true);
        QVERIFY(shown.opened && !shown.preloadEnabled);
        QCOMPARE(config->storedMemoryDebuggingPreload(), QStringLiteral("dmalloc"));

        QVERIFY(tick(run, "mpiDetailsWidget", false));
        QVERIFY2(summary().endsWith(QLatin1String(", Preload")), qPrintable(summary()));
        shown = openOptions(run, false);
        QVERIFY(shown.preloadChecked && shown.languageEnabled);
        QCOMPARE(shown.language, library);
        QCOMPARE(config->storedMemoryDebuggingPreload(), QStringLiteral("dmalloc"));

        // A change of MPI, as Options makes it, with MPI ticked: one that
        // preloads shows the choice; Cray again greys it.
        QVERIFY(tick(run, "mpiDetailsWidget", true));
        config->setMPIName(QStringLiteral("openmpi"));
        settle();
        shown = openOptions(run, false);
        QVERIFY(shown.preloadChecked && shown.languageEnabled);
        QCOMPARE(shown.language, library);
        config->setMPIName(QStringLiteral("cray"));
        settle();
        shown = openOptions(run, false);
        QVERIFY(!shown.preloadChecked && !shown.languageEnabled);
        QCOMPARE(shown.language, library);
        QCOMPARE(warnings.containing(QStringLiteral("system configuration file")), QStringList());
    }

    // Run's summary tells the preload the job takes by Run's ticks as they
    // stand: with Cray X-Series configured, memory debugging stored off and
    // a library stored to preload, ticking memory debugging in Run with MPI
    // ticked shows no preload, as the launch takes none; unticking MPI
    // shows it.
    void summaryTellsThePreloadByRunsTicks_data() { addScreenRows(); }

    void summaryTellsThePreloadByRunsTicks()
    {
        QFETCH(QSize, screen);
        QVERIFY(TestSupport::useScreen(screen));
        KyrConfig *config = m_home->config();
        config->setMPIName(QStringLiteral("cray"));
        config->setMPIEnabled(true);
        config->setCudaEnabled(false);
        config->setMemoryDebuggingEnabled(false);
        config->setMemoryDebuggingPreload(QStringLiteral("dmalloc"));
        const auto restore = qScopeGuard([config] { config->setMemoryDebuggingPreload(QString()); });
        QDialog *run = openRun();
        QVERIFY(run);
        QVERIFY(!config->memoryDebuggingEnabled());
        QVERIFY(tick(run, "mpiDetailsWidget", true));
        DetailsWidget *memory = section(run, "memoryDebuggingDetailsWidget");
        QVERIFY2(!memory->summaryText().contains(QLatin1String("Preload")), qPrintable(memory->summaryText()));
        QVERIFY(tick(run, "mpiDetailsWidget", false));
        QVERIFY2(memory->summaryText().endsWith(QLatin1String(", Preload")), qPrintable(memory->summaryText()));
        QVERIFY(tick(run, "mpiDetailsWidget", true));
        QVERIFY2(!memory->summaryText().contains(QLatin1String("Preload")), qPrintable(memory->summaryText()));
    }

    // With an MPI whose launch preloads nothing, preloading is offered only
    // while MPI is unticked. The configuration stores MPI off, so
    // preloading that followed the stored setting would show in the ticked
    // openings.
    void preloadingFollowsMpiTick()
    {
        m_home->config()->setMPIName(QStringLiteral("cray"));
        m_home->config()->setMPIEnabled(false);
        QDialog *run = openRun();
        QVERIFY(run);
        QStringList faults;
        for (int i = 0; i < int(std::size(steps)); ++i) {
            const Step &step = steps[i];
            if (!tick(run, "mpiDetailsWidget", step.ticked))
                QFAIL(qPrintable(describe(step, i) + QStringLiteral(": MPI could not be ticked so")));
            const Shown shown = openOptions(run, step.save);
            QVERIFY2(shown.opened, qPrintable(describe(step, i) + QStringLiteral(": the options did not open")));
            const bool refused = shown.note.contains(QLatin1String("Preloading is not supported with"));
            if (shown.preloadEnabled == step.ticked || refused != step.ticked)
                faults << QStringLiteral("%1: preloading %2, the note reads \"%3\"")
                              .arg(describe(step, i), QLatin1String(shown.preloadEnabled ? "offered" : "refused"),
                                   shown.note);
            if (section(run, "mpiDetailsWidget")->isChecked() != step.ticked)
                faults << describe(step, i) + QStringLiteral(": the options turned MPI over");
        }
        QCOMPARE(faults.join(QLatin1Char('\n')), QString());
    }

    // The switch that turns preloading off holds for a job without MPI as
    // for one under MPI, as the launch honours it for both: with a library
    // stored to preload, an MPI configured that takes it and memory
    // debugging ticked, Run's summary shows no preload and the options grey
    // it whichever way MPI is ticked; OK there keeps the library for when
    // the switch is off again, and the summary then shows it.
    void skippedPreloadsHoldWithoutMpi_data() { addScreenRows(); }

    void skippedPreloadsHoldWithoutMpi()
    {
        QFETCH(QSize, screen);
        QVERIFY(TestSupport::useScreen(screen));
        KyrConfig *config = m_home->config();
        config->setMPIName(QStringLiteral("openmpi"));
        config->setMPIEnabled(false);
        config->setCudaEnabled(false);
        config->setMemoryDebuggingPreload(QStringLiteral("dmalloc"));
        const auto restore = qScopeGuard([config] {
            qunsetenv("KYR_SKIP_PRELOADS");
            config->setMemoryDebuggingPreload(QString());
        });
        qputenv("KYR_SKIP_PRELOADS", "1");
        QDialog *run = openRun();
        QVERIFY(run);
        DetailsWidget *memory = section(run, "memoryDebuggingDetailsWidget");
        QStringList faults;
        for (const bool mpi : {false, true, false}) {
            const QString where = QLatin1String(mpi ? "MPI ticked" : "MPI unticked");
            if (!tick(run, "mpiDetailsWidget", mpi))
                QFAIL(qPrintable(where + QStringLiteral(": MPI could not be ticked so")));
            if (memory->summaryText().contains(QLatin1String("Preload")))
                faults << where + QStringLiteral(": the summary reads ") + memory->summaryText();
            const Shown shown = openOptions(run, true);
            QVERIFY2(shown.opened, qPrintable(where + QStringLiteral(": the options did not open")));
            // The switch is the reason, whichever MPI is configured.
            if (shown.preloadEnabled || shown.preloadChecked
                || !shown.note.contains(QLatin1String("Preloading is turned off by the environment variable "
                                                      "KYR_SKIP_PRELOADS."))
                || shown.note.contains(QLatin1String("not supported")))
                faults << where + QStringLiteral(": preloading offered, the note reads ") + shown.note;
        }
        QCOMPARE(faults.join(QLatin1Char('\n')), QString());
        QCOMPARE(config->storedMemoryDebuggingPreload(), QStringLiteral("dmalloc"));
        qunsetenv("KYR_SKIP_PRELOADS");
        QVERIFY(tick(run, "mpiDetailsWidget", true));
        QVERIFY(tick(run, "mpiDetailsWidget", false));
        QVERIFY2(memory->summaryText().endsWith(QLatin1String(", Preload")), qPrintable(memory->summaryText()));
    }
};

CORVETH_TEST_MAIN(TestMemoryOptionsFromRun)
#include "tst_memoryoptionsfromrun.moc"
