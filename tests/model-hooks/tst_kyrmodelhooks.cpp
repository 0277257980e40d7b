// The debugger window's model hooks: installed for the session's life,
// what the process controls do reaching the logbook's offline logs, the
// main window as parent, the unattended-run flag, the words of the
// programming model and the debugger features the session state follows.

#include "sessiontesting.h"
#include "testmain.h"

#include "common/errors/stringexceptionhandler.h"
#include "debugger/gui/kyrmodelhooks.h"
#include "debugger/gui/nomenclature/nomenclature.h"
#include "debugger/gui/nomenclature/processsetdescription.h"
#include "gui/morphable.h"

#include <QMainWindow>
#include <QtTest>

namespace {

// Keeps the kind, text and ranks of every message event it is offered.
class MessageLog : public OfflineLog
{
public:
    // Registration lasts exactly as long as the object, so a log on a test's stack gets no further
    // events once that test returns.
    MessageLog() { OfflineSupport::instance()->registerLog(this); }
    ~MessageLog() override { OfflineSupport::instance()->removeLog(this); }

    void log(const LogbookEvent *event) override
    {
        // The cast yields null for an event of another type, which is then dropped. A play message
        // of kind 1 over ranks 0 and 1 is kept as "1 Play 0-1". Text and ranks go into one arg()
        // call, so a percent sign in the text is not taken for a later placeholder.
        if (auto *message = dynamic_cast<const LogMessage *>(event))
            messages << QStringLiteral("%1 %2 %3").arg(message->kind()).arg(message->text(),
                                                         message->ranks().toString());
    }
    QString contentsText() const override { return QString(); }

    QStringList messages;
};

// The debugger's main GUI over a main window of its own.
class HooksGUI : public KyrMainGUI
{
    Q_OBJECT

public:
    HooksGUI(QMainWindow *window, ArgParser *parser) : KyrMainGUI(window, parser) {}
    // Does nothing, so a request to kill the session leaves the test's objects alone.
    void killSession(bool) override {}

    using KyrMainGUI::cleanupSession;
    using KyrMainGUI::createToolComponents;
    using KyrMainGUI::mSystem;
    using KyrMainGUI::setupSession;
};

} // namespace

class TestKyrModelHooks : public QObject
{
    Q_OBJECT

private:
    // Builds the fixture in dependency order: the GUI needs the world's parser and the window, and
    // setupSession() runs only once the views and the model are in place. mSystem points into
    // m_session, which keeps ownership, so each test must clear mSystem before it resets
    // m_session.
    void start(bool interactive = true, int processes = 2)
    {
        m_world = std::make_unique<KyrTestWorld>(interactive);
        m_session = std::make_unique<ModelSession>(processes, true);
        m_window = std::make_unique<QMainWindow>();
        m_gui = std::make_unique<HooksGUI>(m_window.get(), m_world->parser);
        m_views = std::make_unique<SessionViews>();
        m_gui->setSessionViews(m_views.get());
        m_gui->mSystem = m_session->system.get();
        m_gui->setupSession();
    }
    ModelHooks *hooks() const { return ModelHooks::instance(); }

private slots:
    // QtTest runs this after each test function and each data row, also after a failed one. Some
    // tests have already reset m_gui or m_session, hence the check on m_gui. The pointer to the
    // model is cleared first, then the GUI goes before the views, model and window it was given.
    void cleanup()
    {
        SessionTesting::closeTopLevels();
        if (m_gui)
            m_gui->mSystem = nullptr;
        m_gui.reset();
        m_views.reset();
        m_session.reset();
        m_window.reset();
        m_world.reset();
        // The hooks and the Morphable settings are global and outlive the fixture, so they are put
        // back here or the next test would inherit them.
        ModelHooks::install(nullptr);
        Morphable::setFocusMode(0);
        Morphable::resetSessionState(false);
    }

    void installedForTheSessionsLife()
    {
        start();
        QVERIFY(dynamic_cast<KyrModelHooks *>(hooks()));
        QCOMPARE(KyrModelHooks::installedFor(m_gui.get()), hooks());

        // The ending session's model still shuts down: the hooks stay until
        // it is gone.
        m_gui->cleanupSession();
        // m_session still holds the model at this point, so cleanupSession() alone must not remove
        // the hooks.
        QCOMPARE(KyrModelHooks::installedFor(m_gui.get()), hooks());
        m_gui->mSystem = nullptr;
        m_session.reset();
        QVERIFY(!dynamic_cast<KyrModelHooks *>(hooks()));
        // No main window and the plain word "processes" are the signs of the default hooks.
        QVERIFY(!hooks()->mainWindow());
        QCOMPARE(hooks()->processesTerm(true), QStringLiteral("processes"));

        // Without a model left, clean-up restores the defaults at once.
        m_gui->setupSession();
        QVERIFY(KyrModelHooks::installedFor(m_gui.get()));
        m_gui->cleanupSession();
        QVERIFY(!dynamic_cast<KyrModelHooks *>(hooks()));
    }

    void hooksGoWithTheirMainGUI()
    {
        start();
        QVERIFY(KyrModelHooks::installedFor(m_gui.get()));
        // Only the pointer is cleared and m_session keeps its model alive, so it is the
        // destruction of the main GUI that takes the hooks away.
        m_gui->mSystem = nullptr;
        m_gui.reset();
        QVERIFY(!dynamic_cast<KyrModelHooks *>(hooks()));
    }

    void sessionStartInstallsBeforeTheModel()
    {
        // The hooks from the full start are removed first, so the last check can only be met by
        // createToolComponents().
        start();
        m_gui->cleanupSession();
        m_gui->mSystem = nullptr;
        m_session.reset();
        QVERIFY(!dynamic_cast<KyrModelHooks *>(hooks()));
        // The step of the session's start that comes before its model.
        m_gui->createToolComponents();
        QCOMPARE(KyrModelHooks::installedFor(m_gui.get()), hooks());
    }

    void processControlsReachTheLogs()
    {
        start();
        MessageLog log;
        // The qualified name calls this class's own playClicked(), even if a derived class
        // overrides it.
        m_views->KyrModelSessionViews::playClicked();
        QVERIFY2(log.messages.contains(QStringLiteral("1 Play 0-1")), qPrintable(log.messages.join('|')));
        log.messages.clear();
        // Pause is given to the current process group directly, without going through the views,
        // and must reach the log all the same.
        VProcessGroup::current()->pause();
        QVERIFY2(log.messages.contains(QStringLiteral("7 Pause 0-1")), qPrintable(log.messages.join('|')));
    }

    void mainWindowIsTheParent()
    {
        start();
        QCOMPARE(hooks()->mainWindow(), static_cast<QWidget *>(m_window.get()));
    }

    void offlineFollowsTheConfiguration_data()
    {
        QTest::addColumn<bool>("offline");
        QTest::newRow("unattended") << true;
        QTest::newRow("attended") << false;
    }
    void offlineFollowsTheConfiguration()
    {
        QFETCH(bool, offline);
        // The world is interactive exactly when the run is not offline, so both settings agree in
        // each row.
        start(!offline);
        m_world->config->setOffline(offline);
        QCOMPARE(hooks()->isOffline(), offline);
        QCOMPARE(hooks()->isAutoActionEnabled(QStringLiteral("QUIT")), offline);
    }

    void wordsFollowTheNomenclature()
    {
        start();
        // The expected words come from Nomenclature with fixed flags, so a change of wording there
        // needs no change here.
        QCOMPARE(hooks()->processesTerm(false), Nomenclature::processesTerm(false, false, false, true));
        QCOMPARE(hooks()->processesTerm(true), Nomenclature::processesTerm(false, true, false, true));
        QCOMPARE(hooks()->groupsTerm(), Nomenclature::groupsTerm(false, false, true));
        ProcessSet many;
        // The ranks 0, 2, ... 198 are 100 values with no two adjacent, so none merge into a range.
        // Written one by one their digits alone take 245 characters, far above the limit of 80.
        for (int rank = 0; rank < 200; rank += 2)
            many.add(rank);
        const QString described = hooks()->describeProcessSet(many, 80);
        QCOMPARE(described, describeProcessSet(many, false, 80));
        // The GUI cuts the list; the model's default writes it whole.
        QVERIFY2(described.size() < many.toString().size(), qPrintable(described));
        QCOMPARE(hooks()->describeProcessSet(ProcessSet(3), 80), describeProcessSet(ProcessSet(3), false, 80));
    }

    void focusFollowsTheProcessControls()
    {
        start();
        Morphable::setFocusMode(2);
        QCOMPARE(hooks()->focusMode(), 2);
        // A second value shows that the hooks read the mode at each call and do not return a
        // constant or the first one seen.
        Morphable::setFocusMode(1);
        QCOMPARE(hooks()->focusMode(), 1);
    }

    void theSessionsStringExceptionHandlerIsReached()
    {
        start();
        StringExceptionHandler handler(false);
        const std::shared_ptr<SessionExceptionHandler> access = hooks()->stringExceptionHandler(&handler);
        QVERIFY(access);
        QCOMPARE(access->primaryCriticalCodes(), handler.primaryCriticalCodes());
        QCOMPARE(access->reportPriorityCodes(), handler.reportPriorityCodes());
        // Without this check, two empty lists would satisfy the comparisons above.
        QVERIFY(!access->primaryCriticalCodes().isEmpty());
        // An object that is no such handler gives none.
        QObject other;
        QVERIFY(!hooks()->stringExceptionHandler(&other));
    }

    void missingDebuggerFeaturesSwitchTheStateOff()
    {
        start();
        // Both start as supported, so that a switch to off can be seen.
        Morphable::setWatchesSupported(true);
        Morphable::setSchedulerLockingSupported(true);
        // The list lacks "watches" but names scheduler locking, so only the first of the two
        // settings above goes off.
        m_session->system->setDebuggerFeatures({QStringLiteral("scheduler locking"), QStringLiteral("catch fork/exec"),
                                               QStringLiteral("signal disposition")});
        QVERIFY(!Morphable::areWatchesSupported());
        QVERIFY(Morphable::isSchedulerLockingSupported());
        // A feature present again switches nothing back on.
        m_session->system->setDebuggerFeatures({QStringLiteral("watches")});
        QVERIFY(!Morphable::areWatchesSupported());
        QVERIFY(!Morphable::isSchedulerLockingSupported());
        QVERIFY(!Morphable::areSignalDispositionsSupported());
    }

private:
    std::unique_ptr<KyrTestWorld> m_world;
    std::unique_ptr<ModelSession> m_session;
    std::unique_ptr<QMainWindow> m_window;
    std::unique_ptr<HooksGUI> m_gui;
    std::unique_ptr<SessionViews> m_views;
};

// The .moc include below is needed because classes with Q_OBJECT are declared in this source file
// and not in a header.
CORVETH_TEST_MAIN(TestKyrModelHooks)
#include "tst_kyrmodelhooks.moc"
