// Commands of the debugger's window that act at a session's edges, over
// the scripted launch side: the launch carries the memory debugger's
// library and the ticked plug-ins' preloads to the launch side; relabelling
// ranks from a comparison waits for the session's busy processes; a
// shutdown that the launch side does not finish in time is told in the
// window.

#include "../comparison/comparisontesting.h"
#include "../gui-main/shellfixture.h"
#include "../gui-main/shellsession.h"
#include "modelsession.h"
#include "offlinetesting.h"
#include "testplugins.h"
#include "testmain.h"
#include "testsupport.h"

#include "config/kyrconfig.h"
#include "debugger/gui/kyrmaingui.h"
#include "debugger/gui/kyrrun.h"
#include "debugger/gui/processes/kyrgroupdockwindow.h"
#include "debugger/gui/processes/kyrparallelstackview.h"
#include "debugger/gui/processes/kyrprocessgroupwidget.h"
#include "debugger/gui/processes/plistrow.h"
#include "debugger/gui/variables/cpcactor.h"
#include "debugger/gui/variables/cpcitemmodel.h"
#include "debugger/gui/variables/kyrcpcwidget.h"
#include "debugger/model/action.h"
#include "debugger/model/idlewatcher.h"
#include "debugger/model/vmaster.h"
#include "debugger/model/vprocess.h"
#include "debugger/model/vprocessgroup.h"
#include "debugger/model/vsystem2.h"
#include "portal/portal.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QtTest>

#include <memory>

using namespace TestSupport;
using ComparisonTesting::Held;
using ComparisonTesting::variablesReply;

namespace SessionCommandsTesting {

// The commands of that name the far side was sent from `from` on.
QList<SentText> sentSince(int from, const QString &name)
{
    QList<SentText> found;
    const ScriptedLSystem2Impl *far = ScriptedLSystem2Impl::last();
    for (int i = from; far && i < far->sent.size(); ++i)
        if (far->sent.at(i).name == name)
            found << far->sent.at(i);
    return found;
}

int sentCount()
{
    const ScriptedLSystem2Impl *far = ScriptedLSystem2Impl::last();
    return far ? far->sent.size() : 0;
}

// The visible message box of that title, or null.
QMessageBox *visibleBox(const QString &title)
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *box = qobject_cast<QMessageBox *>(widget); box && box->isVisible() && box->windowTitle() == title)
            return box;
    return nullptr;
}

} // namespace SessionCommandsTesting

using namespace SessionCommandsTesting;

class TestSessionCommands : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_home = std::make_unique<TemporaryHome>();
        m_config = ShellFixture::prepareScriptedSession(m_home->path());
        // A plug-in with a library to preload, and one with two.
        QVERIFY(TestPlugins::install());
    }
    void init()
    {
        m_config->setMemoryDebuggingEnabled(false);
        m_config->setPlugins({});
    }
    void cleanup()
    {
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (auto *box = qobject_cast<QMessageBox *>(widget); box && box->isVisible())
                box->done(QMessageBox::Ok);
        QVERIFY(ShellFixture::closeWindow(m_gui));
        ModelSession::settle();
    }

    void theLaunchCarriesTheExtraArguments_data();
    void theLaunchCarriesTheExtraArguments();
    void relabellingWaitsForTheSessionsBusyProcesses();
    void aShutdownPastItsBoundIsToldInTheWindow();
    void aNewGroupFromTheStacksUnderATakenNameIsTheOneSelected();

private:
    void startWindow()
    {
        m_gui = qobject_cast<KyrMainGUI *>(ShellFixture::startTool(DebuggerTool::instance()));
        QVERIFY(m_gui);
    }

    std::unique_ptr<TemporaryHome> m_home;
    std::unique_ptr<KyrConfig> m_config;
    KyrMainGUI *m_gui = nullptr;
};

void TestSessionCommands::theLaunchCarriesTheExtraArguments_data()
{
    QTest::addColumn<bool>("memoryDebugging");
    QTest::addColumn<QStringList>("plugins");
    QTest::addColumn<QStringList>("preloads");
    QTest::newRow("nothing ticked") << false << QStringList() << QStringList();
    // The setting names the library's base.
    QTest::newRow("memory debugging") << true << QStringList() << QStringList{"libdmallocthcxx.so"};
    QTest::newRow("a plug-in") << false << QStringList{"probe"} << QStringList{"libprobe.so"};
    QTest::newRow("both") << true << QStringList{"probe"} << QStringList{"libdmallocthcxx.so", "libprobe.so"};
    // Each library is an entry of its own, whichever plug-in it comes from.
    QTest::newRow("two plug-ins") << false << QStringList{"probe", "tracer"}
                                  << QStringList{"libprobe.so", "libtracer.so", "libtracer-io.so"};
    QTest::newRow("both, two plug-ins")
        << true << QStringList{"tracer", "probe"}
        << QStringList{"libdmallocthcxx.so", "libprobe.so", "libtracer.so", "libtracer-io.so"};
}

// What the Run dialog ticked reaches the launch side with the launch part
// of the configuration it launches the job with.
void TestSessionCommands::theLaunchCarriesTheExtraArguments()
{
    QFETCH(bool, memoryDebugging);
    QFETCH(QStringList, plugins);
    QFETCH(QStringList, preloads);
    m_config->setMemoryDebuggingEnabled(memoryDebugging);
    m_config->setPlugins(plugins);
    startWindow();
    auto *run = qobject_cast<KyrRun *>(m_gui->runDialog());
    QVERIFY(run);
    QStringList pluginPreloads = preloads;
    if (memoryDebugging)
        pluginPreloads.removeFirst();
    QCOMPARE(run->pluginPreloadLibraries(), pluginPreloads.join(QLatin1Char(' ')));

    QVERIFY(ShellFixture::goLive(m_gui));
    const ScriptedLSystem2Impl *far = ScriptedLSystem2Impl::last();
    const ScriptedLaunchContextImpl *context = ScriptedLaunchContextImpl::last();
    QVERIFY(far && context);
    QCOMPARE(context->config.preloadLibraries(), preloads);
}

// Relabelling from a comparison while another view still waits for an
// answer: nothing is relabelled until the session's processes are idle,
// then the ranks are remapped without a question.
void TestSessionCommands::relabellingWaitsForTheSessionsBusyProcesses()
{
    startWindow();
    // The views' requests while the session runs are answered.
    QVERIFY(ShellFixture::goLive(m_gui, {{QStringLiteral("get files"), QStringLiteral("files-solver.xml")},
                                         {QStringLiteral("get variables"), QStringLiteral("variables-locals.xml")},
                                         {QStringLiteral("evaluate expression list"),
                                          QStringLiteral("variables-evaluate-tagged.xml")}}));
    CPCActor *actor = m_gui->cpcActor();
    QVERIFY(actor);
    QStringList boxes;
    actor->widget()->setMessageBoxFunction(
        [&boxes](QMessageBox::Icon, const QString &title, const QString &text, QMessageBox::StandardButtons) {
            boxes << title + QLatin1String(": ") + text;
            return int(QMessageBox::Ok);
        });
    actor->compareAcrossProcs();
    int mark = sentCount();
    actor->setExpressionText(QStringLiteral("1 - rank"));
    actor->startComparison();
    QVERIFY(waitUntil([mark] { return !sentSince(mark, QStringLiteral("evaluate expression")).isEmpty(); }, 10000));
    const SentText asked = sentSince(mark, QStringLiteral("evaluate expression")).first();
    actor->model()->setAllRanks(true);
    ScriptedLSystem2Impl::last()->playText(variablesReply(QStringLiteral("evaluate expression"), asked.uid,
                                                          QStringLiteral("0-1"), {Held("1", "0"), Held("0", "1")}));
    QVERIFY(waitUntil([actor] { return actor->model()->rowCount() == 2; }, 10000));
    actor->model()->setAllRanks(true);
    // The requests left unanswered (the script has no answer to them) are
    // done with: the session is idle.
    m_gui->system()->cancelOutstandingCommands(VProcess::allProcesses());
    IdleWatcher *watcher = m_gui->idleWatcher();
    QVERIFY(watcher);
    QVERIFY(waitUntil([watcher] { return watcher->isIdle(); }, 10000));

    // A request of another view owes an answer; the system model deletes
    // the action once it is answered.
    QPointer<Action> other = new Action;
    VProcess::fromRank(0)->master()->getExpressionForCPC(QStringLiteral("y"), QString(), QString(), 0, other.data());
    mark = sentCount();
    actor->assignNewRanks();
    QVERIFY(sentSince(mark, QStringLiteral("remap node ids")).isEmpty());
    QVERIFY(!actor->widget()->compareButton()->isEnabled());

    const SentText pending = sentSince(0, QStringLiteral("evaluate expression")).last();
    ScriptedLSystem2Impl::last()->playText(
        variablesReply(QStringLiteral("evaluate expression"), pending.uid, QStringLiteral("0"), {Held("1", "0")}));
    QVERIFY(waitUntil([&other] { return !other; }, 10000));
    QVERIFY(waitUntil([mark] { return sentSince(mark, QStringLiteral("remap node ids")).size() == 1; }, 10000));
    QCOMPARE(boxes, QStringList());
}

// The launch side never reports the end of its shutdown: once the bound
// has passed, the session ends and a box in the window says why.
void TestSessionCommands::aShutdownPastItsBoundIsToldInTheWindow()
{
    ScopedEnv bound("KYR_SHUTDOWN_TIMEOUT", "200");
    startWindow();
    QVERIFY(ShellFixture::goLive(m_gui));
    const QPointer<ScriptedLSystem2Impl> far = ScriptedLSystem2Impl::last();
    m_gui->killSession(false);
    QVERIFY(waitUntil([far] { return far && far->calls.contains(QStringLiteral("shutdown 10")); }, 10000));
    QVERIFY(waitUntil([this] { return !m_gui->system(); }, 10000));
    QMessageBox *box = nullptr;
    QVERIFY(waitUntil([&box] { return (box = visibleBox(QStringLiteral("End Session"))) != nullptr; }, 10000));
    QVERIFY2(box->text().startsWith(QStringLiteral("The launch side did not report the end of its shutdown within "
                                                   "0.2 seconds.")),
             qPrintable(box->text()));
    QCOMPARE(box->icon(), QMessageBox::Warning);
    box->done(QMessageBox::Ok);
}

// "New Group" in the stack view asks the group bar for a group under a
// name a row already bears: the bar numbers the new row, and that row, the
// one just made, is selected and becomes the current group with its lowest
// process (not the older row of the name asked for).
void TestSessionCommands::aNewGroupFromTheStacksUnderATakenNameIsTheOneSelected()
{
    startWindow();
    QVERIFY(ShellFixture::goLive(m_gui));
    KyrParallelStackView *view = m_gui->parallelStackView();
    KyrProcessGroupWidget *bar = m_gui->groupDockWindow()->processGroupWidget();
    QVERIFY(view && bar);
    const QString name = QStringLiteral("Group");
    emit view->addGroupAndSetCurrent(name, ProcessRankSet(QStringLiteral("1")));
    QVERIFY(bar->getCurrentRow());
    QCOMPARE(bar->getCurrentRow()->getName(), name);
    QVERIFY(waitUntil([&name] { return VProcessGroup::current() && VProcessGroup::current()->name() == name; }, 10000));

    const QString numbered = QStringLiteral("Group (2)");
    emit view->addGroupAndSetCurrent(name, ProcessRankSet(QStringLiteral("0-1")));
    QVERIFY(bar->groupNames().contains(numbered));
    QCOMPARE(ProcessSet(bar->groupRanks(numbered)), ProcessSet(QStringLiteral("0-1")));
    QCOMPARE(ProcessSet(bar->groupRanks(name)), ProcessSet(QStringLiteral("1")));
    QVERIFY(bar->getCurrentRow());
    QCOMPARE(bar->getCurrentRow()->getName(), numbered);
    QVERIFY(waitUntil([&numbered] { return VProcessGroup::current() && VProcessGroup::current()->name() == numbered; },
                      10000));
    QVERIFY(VProcess::current());
    QCOMPARE(VProcess::current()->rank(), 0);
}

CORVETH_TEST_MAIN(TestSessionCommands)
#include "tst_sessioncommands.moc"
