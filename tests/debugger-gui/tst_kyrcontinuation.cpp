// Carrying a session start on: the unattended (offline) run presses Play by
// itself once the start-up is complete, unless switched off or waiting for
// trace changes; automatic session files only in interactive runs; the
// attach dialog's choice becomes the configured job; a start that waited
// is repeated with its arguments.

#include "kyrguitesting.h"
#include "offlinetesting.h"
#include "gui/vcs/kyrversioncontrolmanager.h"
#include "testmain.h"

#include "protocol/replies/exception.h"
#include "common/errors/gui/guiexceptionhandler.h"
#include "debugger/gui/control/attachdialog.h"
#include "debugger/gui/kyrrun.h"
#include "gui/offlinesupport.h"
#include "gui/vcs/versioncontrolmanager.h"
#include "portal/portal.h"
#include "profiler/data/metricdefinitions.h"

#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QXmlStreamReader>
#include <QtTest>

namespace {

// A version-control manager that reports when the trace changes are done.
// The debugger's version-control manager without a far side: the test
// says when the trace of changes is done.
class TraceChangesManager : public KyrVersionControlManager
{
public:
    TraceChangesManager() : KyrVersionControlManager(nullptr, nullptr, nullptr, nullptr, nullptr) {}
};

} // namespace

class TestKyrContinuation : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { OfflineSupport::instance()->setStartedSession(false); }

    // Each row: interactive run, silent configuration, the offline
    // auto-action switch-off, and what happens: Play pressed, summary
    // printed, the session marked as started by offline mode.
    void offlineContinuation_data()
    {
        QTest::addColumn<bool>("interactive");
        QTest::addColumn<bool>("silent");
        QTest::addColumn<QByteArray>("disableAuto");
        QTest::addColumn<int>("plays");
        QTest::addColumn<int>("summaries");
        QTest::addColumn<bool>("started");
        QTest::newRow("interactive: nothing") << true << false << QByteArray() << 0 << 0 << false;
        QTest::newRow("offline") << false << false << QByteArray() << 1 << 1 << true;
        QTest::newRow("offline, silent") << false << true << QByteArray() << 1 << 0 << false;
        QTest::newRow("offline, START switched off") << false << false << QByteArray("1") << 0 << 0 << false;
    }
    void offlineContinuation()
    {
        QFETCH(bool, interactive);
        QFETCH(bool, silent);
        QFETCH(QByteArray, disableAuto);
        QFETCH(int, plays);
        QFETCH(int, summaries);
        QFETCH(bool, started);
        TestSupport::ScopedEnv off("MORVANE_OFFLINE_DISABLE_AUTOSTART",
                                   disableAuto.isEmpty() ? nullptr : disableAuto.constData());
        KyrTestWorld world(interactive);
        world.config->setIsSilent(silent);
        KyrTestGUI gui(world.parser);
        RecordingViews views;
        gui.setSessionViews(&views);
        gui.continueInOfflineMode();
        QCOMPARE(views.plays, plays);
        QCOMPARE(gui.summaries, summaries);
        QCOMPARE(OfflineSupport::instance()->hasStartedSession(), started);
    }

    void aReportedErrorDefersTheContinuation()
    {
        KyrTestWorld world(false);
        KyrTestGUI gui(world.parser);
        RecordingViews views;
        gui.setSessionViews(&views);
        GuiExceptionHandler handler(false, nullptr);
        Exception error(5074, QStringLiteral("reported"));
        handler.handleException(&error);
        QVERIFY(GuiExceptionHandler::wasExceptionReported());
        gui.continueInOfflineMode();
        QCOMPARE(views.plays, 0);
        QVERIFY(TestSupport::waitUntil([&] { return views.plays == 1; }));
        handler.clear();
    }

    void traceChangesAreWaitedFor()
    {
        KyrTestWorld world(false);
        world.config->setNeedsTraceChanges(true);
        KyrTestGUI gui(world.parser);
        RecordingViews views;
        gui.setSessionViews(&views);
        // Nothing could report them done: no waiting for ever.
        gui.continueInOfflineMode();
        QCOMPARE(views.plays, 1);
        TraceChangesManager manager;
        gui.mVersionControlManager = &manager;
        gui.continueInOfflineMode();
        gui.continueInOfflineMode();
        QCOMPARE(views.plays, 1);
        emit manager.doneTraceChanges();
        QCOMPARE(views.plays, 2); // once, however often it was asked
        gui.mTraceChangesDone = true;
        gui.continueInOfflineMode();
        QCOMPARE(views.plays, 3);
        gui.mVersionControlManager = nullptr;
    }

    void autoSessions_data()
    {
        QTest::addColumn<bool>("interactive");
        QTest::addColumn<QByteArray>("disable");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("interactive") << true << QByteArray() << true;
        QTest::newRow("offline") << false << QByteArray() << false;
        QTest::newRow("interactive, switched off") << true << QByteArray("1") << false;
    }
    void autoSessions()
    {
        QFETCH(bool, interactive);
        QFETCH(QByteArray, disable);
        QFETCH(bool, enabled);
        TestSupport::ScopedEnv off("KYR_DISABLE_AUTO_SESSIONS", disable.isEmpty() ? nullptr : disable.constData());
        KyrTestWorld world(interactive);
        KyrTestGUI gui(world.parser);
        QCOMPARE(gui.autoSessionsEnabled(), enabled);
    }

    void acceptingTheAttachDialogStartsTheChosenJob()
    {
        KyrTestWorld world;
        KyrTestGUI gui(world.parser);
        RecordingViews views;
        gui.setSessionViews(&views);
        for (int pid : {101, 102, 103})
            views.chosen << ProcTableEntry(pid, 1, QStringLiteral("prog"), QStringLiteral("/bin/prog"),
                                           QStringLiteral("node1"), QString(), pid - 101);
        views.wholeJob = views.chosen;
        views.wholeJob << ProcTableEntry(104, 1, QStringLiteral("prog"), QStringLiteral("/bin/prog"),
                                         QStringLiteral("node2"), QString(), 3);
        views.application = QStringLiteral("/bin/prog");
        KyrRun run(nullptr, nullptr);
        gui.mRunDialog = &run;

        gui.attachDialogAccepted();
        QCOMPARE(run.numProcesses(), 3);
        QCOMPARE(run.application(), QStringLiteral("/bin/prog"));
        QCOMPARE(world.config->numProcesses(), 3);
        QVERIFY(world.config->attachModeEnabled());
        QCOMPARE(world.config->attachList().size(), 3);
        QCOMPARE(world.config->entireJobAttachList().size(), 4);
        QCOMPARE(world.config->applicationPath(), QStringLiteral("/bin/prog"));
        QCOMPARE(gui.starts, QStringList{QStringLiteral("3 0")});
        gui.mRunDialog = nullptr;
    }

    // Without docks the choice is the main GUI's own attach dialog's.
    void theAttachDialogItselfGivesTheChoice()
    {
        KyrTestWorld world;
        KyrTestGUI gui(world.parser);
        gui.createAttachDialog();
        auto *field = gui.attachDialog()->findChild<QLineEdit *>(QStringLiteral("mAppNameProcesses"));
        QVERIFY(field);
        field->setText(QStringLiteral("/bin/attached"));
        gui.attachDialogAccepted();
        QCOMPARE(world.config->applicationPath(), QStringLiteral("/bin/attached"));
        QCOMPARE(world.config->numProcesses(), 0);
        QVERIFY(world.config->attachModeEnabled());
        QCOMPARE(gui.starts, QStringList{QStringLiteral("0 0")});
    }

    void unreadableMetricDefinitionsGiveTheStartUp()
    {
        KyrTestWorld world;
        KyrTestGUI gui(world.parser);
        QPointer<QObject> reader = new QObject(&gui);
        gui.mMetricDefinitionsReader = reader;
        BoxPresser presser(QMessageBox::Ok);
        gui.defaultMetricDefinitionsReaderError(QStringLiteral("no such directory"));
        QCOMPARE(presser.boxes, 1);
        QCOMPARE(presser.lastText, QStringLiteral("Failed to load default metrics definitions: no such directory"));
        QVERIFY(!gui.mMetricDefinitionsReader);
        // The queued kill (it may run while the box is open) and the
        // aborted start's kill.
        QVERIFY(TestSupport::waitUntil([&] { return gui.kills.size() == 2 && !reader; }));
        QCOMPARE(gui.kills.count(false), 1);
        QCOMPARE(gui.kills.count(true), 1);
    }

    void loadedMetricDefinitionsLetTheStartGoOn_data()
    {
        QTest::addColumn<bool>("coreOnly");
        QTest::newRow("all metrics") << false;
        QTest::newRow("core metrics only, one always enabled") << true;
    }
    void loadedMetricDefinitionsLetTheStartGoOn()
    {
        QFETCH(bool, coreOnly);
        KyrTestWorld world;
        KyrTestGUI gui(world.parser);
        QPointer<QObject> reader = new QObject(&gui);
        gui.mMetricDefinitionsReader = reader;
        gui.mPendingStartProcesses = 4;
        QXmlStreamReader xml(QStringLiteral(
            "<metricdefinitions><metric id=\"pinned\"><enabled>always</enabled></metric>"
            "<metric id=\"rss\"/></metricdefinitions>"));
        QVERIFY(xml.readNextStartElement());
        MetricDefinitions definitions;
        QVERIFY(definitions.readXml(xml));
        if (coreOnly)
            qputenv("KYR_CORE_METRICS_ONLY", "1");
        BoxPresser presser(QMessageBox::Ok);
        gui.defaultMetricDefinitionsLoaded(definitions);
        qunsetenv("KYR_CORE_METRICS_ONLY");
        QVERIFY(!gui.mMetricDefinitionsReader);
        QVERIFY(gui.mMetricDefinitions);
        if (!coreOnly) {
            // Nothing to disable, no preloads to wait for: the start goes on.
            QCOMPARE(gui.starts, QStringList{QStringLiteral("4 0")});
            QCOMPARE(presser.boxes, 0);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY(!reader);
            return;
        }
        // The always-enabled metric cannot be left out: the start is given up.
        QCOMPARE(presser.boxes, 1);
        QVERIFY(presser.lastText.contains(QStringLiteral("Could not disable metric: pinned.")));
        QVERIFY(gui.starts.isEmpty());
        QVERIFY(TestSupport::waitUntil([&] { return gui.kills.size() == 2 && !reader; }));
    }

    void aWaitingStartIsRepeated()
    {
        KyrTestWorld world;
        KyrTestGUI gui(world.parser);
        gui.mPendingStartProcesses = 5;
        gui.mPendingStartFromAutoStart = true;
        gui.continueStartSession();
        QCOMPARE(gui.starts, QStringList{QStringLiteral("5 1")});
    }
};

CORVETH_TEST_MAIN(TestKyrContinuation)
#include "tst_kyrcontinuation.moc"
