/*
 * Drives the welcome page through the widgets of its form and checks the signals and states that
 * result. One MainGUI and one launch logic are made in initTestCase() and shared, while makePage()
 * builds a new page for each test. The current tool, the portal and the output hooks are static
 * state that outlives a page, so the tests that change them put them back, the tool through
 * cleanup(). The session output window is replaced by a small fake that the page reaches through
 * the hooks.
 */
#include "gui/fixedheightproxywidget.h"
#include "gui/maingui.h"
#include "gui/welcomepage.h"
#include "libs/util-gui/flatbutton.h"
#include "portal/localportal.h"
#include "portal/portal.h"
#include "portal/portalservices.h"
#include "remote/remotelaunchuilogic.h"

#include "sampletool.h"
#include "testmain.h"

#include <QtTest>

#include <QComboBox>
#include <QDialog>
#include <QPushButton>

class TestWelcomePage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void sessionButtonsWaitForThePortal();
    void buttonsEmitTheirSignals_data();
    void buttonsEmitTheirSignals();
    void returnClicksRunOrProfile_data();
    void returnClicksRunOrProfile();
    void remoteRowRefillsWithoutActing();
    void toolButtonsFollowTheCurrentTool();
    void disabledPageKeepsOnlyNothingEnabled();
    void previousOutputWindowIsMadeOnceAndCleared();

private:
    std::unique_ptr<WelcomePage> makePage(bool kyr);

    // The current tool is set by address, so both tools are members and live as long as the test
    // object.
    SampleTool m_debugger = SampleTool(QStringLiteral("kyr")).asDebugger().withColour(QColor(28, 117, 188));
    SampleTool m_profiler = SampleTool(QStringLiteral("orq")).asProfiler().withColour(QColor(200, 40, 40));
    // Declared after the tools and therefore destroyed before them.
    std::unique_ptr<MainGUI> m_mainGUI;
    // Null until initTestCase() builds the logic on m_mainGUI; the tests use it to see what the
    // page's remote row shows and asks for.
    RemoteLaunchUiLogic *m_logic = nullptr;
};

// Chooses between the debugger's page and the plain one and shows it, as the simulated clicks and
// keys need a visible page. The caller owns the page, which is gone at the end of the test.
std::unique_ptr<WelcomePage> TestWelcomePage::makePage(bool kyr)
{
    std::unique_ptr<WelcomePage> page(kyr ? new KyrWelcomePage(m_mainGUI.get()) : new WelcomePage(m_mainGUI.get()));
    page->show();
    return page;
}

void TestWelcomePage::initTestCase()
{
    MorvaneTool::setCurrent(&m_debugger);
    m_mainGUI = std::make_unique<MainGUI>(nullptr, nullptr);
    m_logic = new RemoteLaunchUiLogic(m_mainGUI.get());
    m_logic->update();
}

// QtTest calls this after each test function and each data row. It matters after
// toolButtonsFollowTheCurrentTool(), which leaves the profiler as the current tool.
void TestWelcomePage::cleanup()
{
    MorvaneTool::setCurrent(&m_debugger);
}

void TestWelcomePage::sessionButtonsWaitForThePortal()
{
    // A portal that has not made its standing services yet.
    std::unique_ptr<LocalPortal> fresh = std::make_unique<LocalPortal>();
    // Must come before makePage(), so that the page finds a portal without services when it sets
    // up its buttons.
    Portal::setRemotePortal(fresh.get(), false);
    QVERIFY(!Portal::instance()->objectsInitialised());
    std::unique_ptr<WelcomePage> page = makePage(false);
    const WelcomePageForm &ui = page->form();
    for (QWidget *w : std::initializer_list<QWidget *>{ui.runButton, ui.profileButton, ui.attachButton, ui.coreButton,
                                                        ui.manualLaunchButton})
        QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
    // These work without a session and must stay enabled while the portal is not ready.
    for (QWidget *w : std::initializer_list<QWidget *>{ui.optionsButton, ui.quitButton, ui.loadProfileFileButton,
                                                        ui.connectedTo})
        QVERIFY2(w->isEnabled(), qPrintable(w->objectName()));

    // Goes back to a portal that has its services. It also takes the fresh one out of use before
    // its unique_ptr deletes it at the end of the function.
    Portal::setRemotePortal(nullptr, false);
    QVERIFY(Portal::instance()->objectsInitialised());
    // The page is told to look at the portal again; only then are its session buttons checked
    // anew.
    page->connectionChanged();
    QVERIFY(ui.runButton->isEnabled());
    QVERIFY(ui.manualLaunchButton->isEnabled());
}

void TestWelcomePage::buttonsEmitTheirSignals_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QByteArray>("signal");
    // The signal is kept as the string that SIGNAL() makes, so it can be compared directly with
    // the list of spied signals.
    QTest::newRow("run") << "runButton" << QByteArray(SIGNAL(runClicked()));
    QTest::newRow("profile") << "profileButton" << QByteArray(SIGNAL(profileClicked()));
    QTest::newRow("attach") << "attachButton" << QByteArray(SIGNAL(attachClicked()));
    QTest::newRow("core") << "coreButton" << QByteArray(SIGNAL(coreClicked()));
    QTest::newRow("manual") << "manualLaunchButton" << QByteArray(SIGNAL(manualLaunchClicked()));
    QTest::newRow("load") << "loadProfileFileButton" << QByteArray(SIGNAL(loadProfileFileClicked()));
    QTest::newRow("quit") << "quitButton" << QByteArray(SIGNAL(quitClicked()));
    QTest::newRow("options") << "optionsButton" << QByteArray(SIGNAL(optionsClicked()));
    QTest::newRow("kyr") << "kyrButton" << QByteArray(SIGNAL(switchToKyr()));
    QTest::newRow("orq") << "orqButton" << QByteArray(SIGNAL(switchToOrq()));
}

void TestWelcomePage::buttonsEmitTheirSignals()
{
    QFETCH(QString, button);
    QFETCH(QByteArray, signal);
    // The portal comes first, because the page sets its buttons by the portal's state, and a
    // disabled button would emit nothing when clicked.
    Portal::localPortal(true);
    std::unique_ptr<WelcomePage> page = makePage(false);
    QList<QSignalSpy *> spies;
    // All ten signals are watched on every row, so a click must emit its own signal once and none
    // of the others. For "run" the counts are 1 followed by nine zeros.
    const char *all[] = {SIGNAL(runClicked()),   SIGNAL(profileClicked()),      SIGNAL(attachClicked()),
                         SIGNAL(coreClicked()),  SIGNAL(manualLaunchClicked()), SIGNAL(loadProfileFileClicked()),
                         SIGNAL(quitClicked()),  SIGNAL(optionsClicked()),      SIGNAL(switchToKyr()),
                         SIGNAL(switchToOrq())};
    std::vector<std::unique_ptr<QSignalSpy>> owned;
    for (const char *s : all)
        owned.push_back(std::make_unique<QSignalSpy>(page.get(), s));
    // Buttons are found by object name, so renaming one in the form makes its row fail at the next
    // check.
    auto *target = page->findChild<QAbstractButton *>(button);
    QVERIFY(target);
    QTest::mouseClick(target, Qt::LeftButton);
    for (size_t i = 0; i < owned.size(); ++i)
        QCOMPARE(owned[i]->count(), QByteArray(all[i]) == signal ? 1 : 0);
}

void TestWelcomePage::returnClicksRunOrProfile_data()
{
    QTest::addColumn<bool>("kyr");
    QTest::addColumn<bool>("runEnabled");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("runs");
    QTest::addColumn<int>("profiles");
    QTest::newRow("return runs") << true << true << int(Qt::Key_Return) << 0 << 1 << 0;
    // Run is visible but disabled here. Return must then do nothing at all and not move on to
    // Profile.
    QTest::newRow("disabled run: nothing") << false << false << int(Qt::Key_Return) << 0 << 0 << 0;
    QTest::newRow("shift return ignored") << true << true << int(Qt::Key_Return) << int(Qt::ShiftModifier) << 0 << 0;
    // Shift blocks Return in the row above but not Enter on the keypad, so this row expects one
    // run.
    QTest::newRow("keypad enter with shift") << true << true << int(Qt::Key_Enter)
                                             << int(Qt::KeypadModifier | Qt::ShiftModifier) << 1 << 0;
    QTest::newRow("profiler page: profile") << false << true << int(Qt::Key_Return) << 0 << 0 << 1;
}

void TestWelcomePage::returnClicksRunOrProfile()
{
    QFETCH(bool, kyr);
    QFETCH(bool, runEnabled);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, runs);
    QFETCH(int, profiles);
    Portal::localPortal(true);
    std::unique_ptr<WelcomePage> page = makePage(kyr);
    const WelcomePageForm &ui = page->form();
    // On the plain page a true runEnabled stands for the hidden Run button: in the last row Return
    // must pass over it and click Profile.
    if (!kyr && runEnabled)
        ui.runButton->hide(); // the profiler's page hides Run
    if (!runEnabled)
        ui.runButton->setEnabled(false);
    QSignalSpy run(page.get(), &WelcomePage::runClicked);
    QSignalSpy profile(page.get(), &WelcomePage::profileClicked);
    // The key goes to the page itself, not to a button that has the focus.
    QTest::keyClick(page.get(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(run.count(), runs);
    QCOMPARE(profile.count(), profiles);
}

void TestWelcomePage::remoteRowRefillsWithoutActing()
{
    std::unique_ptr<WelcomePage> page = makePage(true);
    QComboBox *combo = page->form().connectedTo;
    const QStringList items = m_logic->items();
    QCOMPARE(combo->count(), items.size());
    // The combo box mirrors the logic in both the number of entries and the chosen one.
    QCOMPARE(combo->currentIndex(), m_logic->currentIndex());
    QSignalSpy configure(m_logic, &RemoteLaunchUiLogic::configureClicked);
    m_logic->update();
    emit m_logic->changed(); // refill: the index changes, nothing is asked of the logic
    QCOMPARE(configure.count(), 0);
    // The same kind of index change, made on the combo box itself, does reach the logic. This
    // shows that the silence above comes from the refill and not from a missing connection.
    combo->setCurrentIndex(m_logic->itemIndexOf(RemoteLaunchUiLogic::Configure));
    QCOMPARE(configure.count(), 1);
}

void TestWelcomePage::toolButtonsFollowTheCurrentTool()
{
    std::unique_ptr<WelcomePage> page = makePage(true);
    // isHidden() reports the button's own hidden flag and does not depend on whether the page is
    // on screen.
    QVERIFY(page->form().profileButton->isHidden());
    QVERIFY(page->form().loadProfileFileButton->isHidden());
    page->setToolButtons(&m_debugger, &m_profiler);
    QVERIFY(page->form().kyrButton->isChecked());
    QVERIFY(!page->form().orqButton->isChecked());
    // The colours come from the tools given: the button's line and the Run description both take
    // the debugger's.
    QCOMPARE(page->form().kyrButton->lineColour(), QColor(28, 117, 188));
    QCOMPARE(page->form().runButton->descriptionColour(), QColor(28, 117, 188));
    MorvaneTool::setCurrent(&m_profiler);
    // After the change of tool the page is updated by the same call with the same two tools; only
    // the current one differs.
    page->setToolButtons(&m_debugger, &m_profiler);
    QVERIFY(!page->form().kyrButton->isChecked());
    QVERIFY(page->form().orqButton->isChecked());
}

void TestWelcomePage::disabledPageKeepsOnlyNothingEnabled()
{
    Portal::localPortal(true);
    std::unique_ptr<WelcomePage> page = makePage(true);
    const WelcomePageForm &ui = page->form();
    page->disableButtons();
    // Unlike a portal that is not ready, disableButtons() also takes away Options, Quit and the
    // remote row.
    for (QWidget *w : std::initializer_list<QWidget *>{ui.runButton, ui.optionsButton, ui.quitButton, ui.connectedTo})
        QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
    page->enableAllButtons();
    QVERIFY(ui.runButton->isEnabled());
    QVERIFY(ui.quitButton->isEnabled());
    // The second round checks that enableButtons() brings Run back as well, just as
    // enableAllButtons() did.
    page->disableButtons();
    page->enableButtons();
    QVERIFY(ui.runButton->isEnabled());
    page->hidePreviousOutputButton();
    QVERIFY(ui.showPreviousOutput->isHidden());
    page->showPreviousOutputButton();
    QVERIFY(!ui.showPreviousOutput->isHidden());
    // The proxy passes on the hint of the button inside it, so the two must agree.
    QCOMPARE(ui.showPreviousOutputProxyWidget->sizeHint(), ui.showPreviousOutput->sizeHint());
}

namespace {

// The session dialogs' output window, as far as the page sees it.
class FakeOutputWindow : public QDialog
{
public:
    using QDialog::QDialog;
    // Deliberately narrower than the 600 pixels expected of the window later: the page widens it
    // to 600 by 500 and keeps the height.
    QSize sizeHint() const override { return QSize(400, 500); }
    // Filled by showFakeOutput() and emptied by clearFakeOutput(), which makes the calls of those
    // hooks visible to the test.
    QString output;
};

// The MainGUI last handed to the show hook; the test compares it with the one its page was built
// on.
MainGUI *g_shownFor = nullptr;

// The page passes itself as parent, so the window is deleted together with the page.
QWidget *makeFakeOutputWindow(QWidget *parent)
{
    return new FakeOutputWindow(parent);
}

void showFakeOutput(QWidget *window, MainGUI *mainGUI)
{
    g_shownFor = mainGUI;
    // The cast holds because the windows given to this hook come from makeFakeOutputWindow(),
    // installed in the same set of hooks.
    static_cast<FakeOutputWindow *>(window)->output = QStringLiteral("output of the last session");
}

void clearFakeOutput(QWidget *window)
{
    static_cast<FakeOutputWindow *>(window)->output.clear();
}

} // namespace

void TestWelcomePage::previousOutputWindowIsMadeOnceAndCleared()
{
    std::unique_ptr<WelcomePage> page = makePage(true);
    page->showPreviousSessionOutput(); // no hooks: nothing happens
    QVERIFY(!page->previousOutputWindow());

    WelcomePage::PreviousOutputHooks hooks;
    hooks.create = &makeFakeOutputWindow;
    hooks.showOutputOf = &showFakeOutput;
    hooks.clear = &clearFakeOutput;
    // The hooks are static, so they also take effect for the page made before this call.
    WelcomePage::setPreviousOutputHooks(hooks);
    QTest::mouseClick(page->form().showPreviousOutput, Qt::LeftButton);
    auto *window = static_cast<FakeOutputWindow *>(page->previousOutputWindow());
    QVERIFY(window);
    QCOMPARE(window->parentWidget(), page.get());
    QCOMPARE(window->size(), QSize(600, 500));
    QVERIFY(window->isVisible());
    QCOMPARE(g_shownFor, m_mainGUI.get());

    // Disabling the page must both hide the output window and empty it through the clear hook, but
    // not delete it.
    page->disableButtons();
    QVERIFY(!window->isVisible());
    QVERIFY(window->output.isEmpty());
    page->enableButtons();
    page->showPreviousSessionOutput();
    QCOMPARE(page->previousOutputWindow(), static_cast<QWidget *>(window)); // reused
    // The show hook runs each time the output is shown and not just at creation, so the emptied
    // window is filled again.
    QCOMPARE(window->output, QStringLiteral("output of the last session"));
    // An empty set of hooks restores the state that the beginning of this test relies on.
    WelcomePage::setPreviousOutputHooks(WelcomePage::PreviousOutputHooks());
}

CORVETH_TEST_SERVICES(TestWelcomePage, registerPortalServices();)
CORVETH_TEST_MAIN(TestWelcomePage)
#include "tst_welcomepage.moc"
