// The profiler's docks and the current-layout indicator around exploring:
// before a profile is explored every profiler dock is disabled and so are
// their Window menu toggles; exploring enables the docks it shows and puts
// the view mode's picture beside its name in the status bar.

#include "orqguitesting.h"
#include "testprofiles.h"
#include "tests/profile-torsamp/torsampprofile.h"

#include "app/debuggertool.h"
#include "app/services.h"
#include "common/productpaths.h"
#include "config/argparser.h"
#include "config/kyrconfig.h"
#include "config/orqconfig.h"
#include "debugger/gui/shellservices.h"
#include "gui/maingui.h"
#include "gui/mainwindow.h"
#include "gui/projectfiles/projectfilesindex.h"
#include "gui/morvanetoolwithlogic.h"
#include "portal/portal.h"
#include "profiler/gui/orqmaingui.h"
#include "profiler/gui/profilerdataselection.h"
#include "profiler/gui/profilertool.h"
#include "testmain.h"
#include "testsupport.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDockWidget>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPixmap>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace TestSupport;

namespace DockRule {

// Runs the profiler's main window through five scenarios and reads the outcome from its widgets,
// finding docks by object name and menu entries by their text. One temporary home, one
// configuration and one OpenMP profile are made up front and shared, so a setting changed by one
// test is still there in the next. Each test starts its own window through start(), and cleanup()
// stops it. Tests that load a profile wait for explorePhaseStarted before they look at the
// selection, the icon or the file index.
const QStringList profilerDocks = {
    QStringLiteral("mPSVDockWidget"),       QStringLiteral("mMainThreadOnlyPSVDockWidget"),
    QStringLiteral("mMainThreadStretchedPSVDockWidget"), QStringLiteral("mOmpRegionsPSVDockWidget"),
    QStringLiteral("mFunctionsDockWidget"), QStringLiteral("mGpuPSVDockWidget"),
    QStringLiteral("mGpuMemPSVDockWidget"), QStringLiteral("mRegionsWidget"),
    QStringLiteral("LineInformationWidget"), QStringLiteral("TorsampTablesWidget"),
};

// The ampersands belong to the texts: QAction::text() returns the mnemonic marker too, and
// menuAction() compares whole strings. "Functions" without its marker would find nothing.
const QStringList dockToggles = {
    QStringLiteral("&OpenMP Regions"), QStringLiteral("&Functions"), QStringLiteral("&GPU Kernels"),
    QStringLiteral("GPU &Memory Transfers"), QStringLiteral("&Regions"), QStringLiteral("Selected &Line(s)"),
    QStringLiteral("Torsamp Ta&bles"),
};

// Looks only at the menu's own entries, not into submenus, and returns the first exact match. The
// result is null when no entry has that text.
QAction *menuAction(QMenu *menu, const QString &text)
{
    const QList<QAction *> actions = menu->actions();
    for (QAction *action : actions) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

} // namespace DockRule

using namespace DockRule;

class TestOrqMainGUIDocks : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void everyDockWaitsForAProfile();
    void theIndicatorShowsTheViewModesPicture();
    void theTorsampWarningsChoiceIsKept();
    void theTimeSubsetWarningLeavesTheWindowFree();
    void theProjectFilesLastUntilExploringEnds();

private:
    OrqMainGUI *start(const QStringList &arguments);

    // Members are destroyed in reverse order, so the configuration goes before the temporary home
    // it was prepared in.
    std::unique_ptr<TemporaryHome> m_home;
    std::unique_ptr<KyrConfig> m_config;
    QTemporaryDir m_dir;
    QString m_profile;
};

void TestOrqMainGUIDocks::initTestCase()
{
    m_home = std::make_unique<TemporaryHome>();
    QVERIFY(m_dir.isValid());
    // Kept for the whole run, not renewed per test. That is why the tests about the Torsamp
    // warning set its hidden flag themselves before relying on it.
    m_config = OrqGuiTesting::prepareHome(m_home->path());
    QString error;
    m_profile = TestProfiles::write(TestProfiles::OpenMpRegions, m_dir.path(), &error);
    QVERIFY2(!m_profile.isEmpty(), qPrintable(error));
}

// Qt Test calls this after each test function, also after one that failed half way, so a window
// left by an early return is stopped before the next start.
void TestOrqMainGUIDocks::cleanup()
{
    OrqGuiTesting::stop();
}

OrqMainGUI *TestOrqMainGUIDocks::start(const QStringList &arguments)
{
    return OrqGuiTesting::startWithWelcomePage(arguments);
}

void TestOrqMainGUIDocks::everyDockWaitsForAProfile()
{
    OrqMainGUI *gui = start({QStringLiteral("corveth"), QStringLiteral("--tool=orq")});
    QVERIFY(gui);
    // Events posted during the start are delivered first, so the docks are judged in the state a
    // user would find.
    QCoreApplication::processEvents();
    for (const QString &name : DockRule::profilerDocks) {
        auto *dock = MainWindow::instance()->findChild<QDockWidget *>(name);
        QVERIFY2(dock, qPrintable(name));
        QVERIFY2(!dock->isEnabled(), qPrintable(name));
    }
    QMenu *menu = gui->windowMenu();
    QVERIFY(menu);
    // Emits the menu's signal by name, without popping the menu up, so that whatever is connected
    // to it runs before the toggles are read.
    QMetaObject::invokeMethod(menu, "aboutToShow");
    for (const QString &text : dockToggles) {
        QAction *toggle = menuAction(menu, text);
        QVERIFY2(toggle, qPrintable(text));
        QVERIFY2(!toggle->isEnabled(), qPrintable(text));
        // Alt+W and a letter reach each toggle.
        QVERIFY2(!QKeySequence::mnemonic(toggle->text()).isEmpty(), qPrintable(text));
    }
}

void TestOrqMainGUIDocks::theIndicatorShowsTheViewModesPicture()
{
    // Checked first, so that a picture missing from the resources is reported by its name and not
    // as a wrong icon further down.
    for (const char *name : {":/psv/thread.png", ":/psv/openmp.png", ":/psv/exec.png"})
        QVERIFY2(!QPixmap(QString::fromLatin1(name)).isNull(), name);

    OrqMainGUI *gui = start({QStringLiteral("corveth"), QStringLiteral("--tool=orq"), m_profile});
    QVERIFY(gui);
    // The spy counts only what is emitted after its construction, so it has to exist before
    // waitForSignals() lets events run.
    QSignalSpy exploring(gui, &OrqMainGUI::explorePhaseStarted);
    QVERIFY(waitForSignals(exploring));
    QCOMPARE(int(gui->selection()->viewMode()), 2);
    auto *icon = MainWindow::instance()->findChild<QLabel *>(QStringLiteral("mViewModeDisplay_icon"));
    QVERIFY(icon);
    QVERIFY(!icon->pixmap(Qt::ReturnByValue).isNull());
    QCOMPARE(icon->pixmap(Qt::ReturnByValue).toImage(), QPixmap(QStringLiteral(":/psv/openmp.png")).toImage());
    QMenu *menu = gui->windowMenu();
    QMetaObject::invokeMethod(menu, "aboutToShow");
    QVERIFY(menuAction(menu, QStringLiteral("&Functions"))->isEnabled());
}

void TestOrqMainGUIDocks::theTorsampWarningsChoiceIsKept()
{
    OrqMainGUI *gui = start({QStringLiteral("corveth"), QStringLiteral("--tool=orq")});
    QVERIFY(gui);
    OrqConfig *orq = m_config->orqConfig();
    orq->setTorsampPopUpHidden(false);
    // The first pass starts from the stored false: the box comes up unchecked, and checking it
    // stores true. The second pass finds that true as a checked box and clears it, which shows
    // that a new box reads the stored choice. The setting ends as false.
    for (bool hidden : {true, false}) {
        QPointer<QMessageBox> box = gui->createTorsampPopUpWarning();
        QVERIFY(box && box->checkBox());
        QCOMPARE(box->informativeText(), QStringLiteral("Torsamp source-code time glyphs are not displayed."));
        QCOMPARE(box->checkBox()->isChecked(), !hidden);
        // The choice is kept as soon as it is made, before the box closes.
        box->checkBox()->setChecked(hidden);
        QCOMPARE(orq->isTorsampPopUpHidden(), hidden);
        delete box;
    }
}

// Narrowing the selection of a profile with Torsamp tables to a time subset
// warns once, in a box that leaves the window taking input: the drag that
// narrowed the selection goes on under it.
void TestOrqMainGUIDocks::theTimeSubsetWarningLeavesTheWindowFree()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString error;
    QVERIFY2(TorsampProfile::saveAndLoad(dir.path(), QStringLiteral("full"), &error), qPrintable(error));
    m_config->orqConfig()->setTorsampPopUpHidden(false);
    OrqMainGUI *gui = start({QStringLiteral("corveth"), QStringLiteral("--tool=orq"),
                             dir.filePath(QStringLiteral("torsamp.orq"))});
    QVERIFY(gui);
    QSignalSpy exploring(gui, &OrqMainGUI::explorePhaseStarted);
    QVERIFY(waitForSignals(exploring));
    // A precondition: the warning concerns profiles with Torsamp tables, so without them the wait
    // below would fail for the wrong reason.
    QVERIFY(gui->selection()->profilerData()->hasTorsampTables());

    // Searches afresh on each call. Filtering by visibility and title keeps hidden boxes and other
    // messages out of the count.
    auto shownWarnings = [] {
        QList<QMessageBox *> shown;
        for (QMessageBox *box : MainWindow::instance()->findChildren<QMessageBox *>()) {
            if (box->isVisible() && box->windowTitle() == QLatin1String("Time subset selected"))
                shown << box;
        }
        return shown;
    };
    gui->selection()->select(1, 2);
    QTRY_COMPARE_WITH_TIMEOUT(shownWarnings().size(), 1, 30000);
    // The guarded pointer turns null when the box is deleted. The last check of this test waits
    // for that, so closing must destroy the box and not just hide it.
    QPointer<QMessageBox> box = shownWarnings().constFirst();
    QCOMPARE(box->windowModality(), Qt::NonModal);
    QVERIFY(!box->isModal());
    // Covers the whole application: no other window may be modal either while the warning is up.
    QCOMPARE(QApplication::activeModalWidget(), static_cast<QWidget *>(nullptr));

    // Once per profile: a second narrowing adds no box.
    gui->selection()->select(0, 1);
    QCoreApplication::processEvents();
    QCOMPARE(shownWarnings().size(), 1);
    box->close();
    QTRY_VERIFY(!box);
}

// The explored profile's source files stay listed after the run's session
// is cleaned up, and go when exploring ends.
void TestOrqMainGUIDocks::theProjectFilesLastUntilExploringEnds()
{
    OrqMainGUI *gui = start({QStringLiteral("corveth"), QStringLiteral("--tool=orq"), m_profile});
    QVERIFY(gui);
    QSignalSpy exploring(gui, &OrqMainGUI::explorePhaseStarted);
    QVERIFY(waitForSignals(exploring));
    ProjectFilesIndex *index = gui->projectFilesIndex();
    QVERIFY(index);
    const QSet<QString> files = index->reportedFilePaths();
    // Without this, two empty sets would compare equal after the cleanup and prove nothing.
    QVERIFY(!files.isEmpty());
    // The order matters: the session is cleaned up while exploring goes on, and only
    // endExplorePhase() may empty the list.
    gui->cleanupSession();
    QCOMPARE(index->reportedFilePaths(), files);
    gui->endExplorePhase(false);
    QVERIFY(index->reportedFilePaths().isEmpty());
}

CORVETH_TEST_SERVICES(TestOrqMainGUIDocks, registerProgramServices();)
CORVETH_TEST_MAIN(TestOrqMainGUIDocks)
#include "tst_orqmainguidocks.moc"
