// The process-control dock of the debugger's window in a session over the
// scripted launch side: the group bar shows the groups the session's
// set-up makes (Root and Workers, or one group per program) and follows a
// process that executes another program; assembly mode ends with the
// disassembly viewer, also when the session ends.

#include "../gui-main/shellfixture.h"
#include "../gui-main/shellsession.h"
#include "modelsession.h"
#include "testmain.h"
#include "testsupport.h"

#include "config/kyrconfig.h"
#include "debugger/gui/kyrmaingui.h"
#include "debugger/gui/processes/kyrgroupdockwindow.h"
#include "debugger/gui/processes/kyrprocessgroupwidget.h"
#include "debugger/model/vprocess.h"
#include "debugger/model/vprocessgroup.h"
#include "gui/featuredockwidget.h"
#include "gui/mainwindow.h"
#include "gui/sourceviews/codeviewcontainerproxy.h"
#include "gui/sourceviews/editormanager.h"

#include <QAction>
#include <QApplication>
#include <QMessageBox>
#include <QtTest>

#include <memory>

using namespace TestSupport;

namespace {

// The backend's report of four processes on one host, rank n running
// programs[n].
QString fourProcesses(const QStringList &programs)
{
    QString processes;
    for (int rank = 0; rank < programs.size(); ++rank)
        processes += QStringLiteral("<process path=\"0.%1\" names=\"node1\" pid=\"%2\" rank=\"%3\" executable=\"%4\"/>")
                         .arg(rank + 1)
                         .arg(300 + rank)
                         .arg(rank)
                         .arg(programs.at(rank));
    return QStringLiteral("<response name=\"init succeeded\" path=\"0\">%1"
                          "<parameter name=\"executable\" type=\"QString\">%2</parameter>"
                          "<parameter name=\"language\" type=\"QString\">c</parameter></response>")
        .arg(processes, programs.first());
}

// Each row of the bar and each group of the model as "name ranks", in order.
QStringList barRows(KyrMainGUI *gui)
{
    QStringList rows;
    KyrProcessGroupWidget *bar = gui->groupDockWindow()->processGroupWidget();
    for (const QString &name : bar->groupNames())
        rows << name + QLatin1Char(' ') + ProcessSet(bar->groupRanks(name)).toString();
    return rows;
}

QStringList modelGroups()
{
    QStringList groups;
    for (int i = 0; i < VProcessGroup::count(); ++i) {
        const VProcessGroup *group = VProcessGroup::at(i);
        groups << group->name() + QLatin1Char(' ') + ProcessSet(group->processes()).toString();
    }
    return groups;
}

QAction *dockAction(KyrMainGUI *gui, const char *name)
{
    for (QAction *action : gui->groupDockWindow()->controlActions())
        if (action && action->objectName() == QLatin1String(name))
            return action;
    return nullptr;
}

} // namespace

class TestProcessDockSession : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_home = std::make_unique<TemporaryHome>();
        m_config = ShellFixture::prepareScriptedSession(m_home->path());
    }
    void init()
    {
        m_config->setRootWorkersGroupsEnabled(false);
        m_gui = qobject_cast<KyrMainGUI *>(ShellFixture::startTool(DebuggerTool::instance()));
        QVERIFY(m_gui);
        QVERIFY(m_gui->groupDockWindow());
    }
    void cleanup()
    {
        // The stop reports a row left open.
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (auto *box = qobject_cast<QMessageBox *>(widget); box && box->isVisible())
                box->done(QMessageBox::Ok);
        QVERIFY(ShellFixture::closeWindow(m_gui));
        ModelSession::settle();
    }

    void theBarShowsTheDefaultGroups_data();
    void theBarShowsTheDefaultGroups();
    void aProgramChangeMovesItsRankBetweenRows();
    void assemblyModeEndsWithTheViewer();

private:
    std::unique_ptr<TemporaryHome> m_home;
    std::unique_ptr<KyrConfig> m_config;
    KyrMainGUI *m_gui = nullptr;
};

void TestProcessDockSession::theBarShowsTheDefaultGroups_data()
{
    QTest::addColumn<QStringList>("programs");
    QTest::addColumn<bool>("rootAndWorkers");
    QTest::addColumn<QStringList>("rows");
    const QString solver = QStringLiteral("/home/user/solver");
    QTest::newRow("one program: root and workers")
        << QStringList{solver, solver, solver, solver} << true
        << QStringList{"All 0-3", "Root 0", "Workers 1-3"};
    // In program order; a file name another program's group has is
    // numbered.
    QTest::newRow("a group per program")
        << QStringList{solver, solver, "/home/user/io", "/opt/solver"} << true
        << QStringList{"All 0-3", "io 2", "solver 0-1", "solver (2) 3"};
}

// The set-up's groups are the bar's rows, each the model's group of the
// same name and ranks (made once, by the bar).
void TestProcessDockSession::theBarShowsTheDefaultGroups()
{
    QFETCH(QStringList, programs);
    QFETCH(bool, rootAndWorkers);
    QFETCH(QStringList, rows);
    m_config->setRootWorkersGroupsEnabled(rootAndWorkers);
    QVERIFY(ShellFixture::goLive(m_gui, {}, fourProcesses(programs)));
    QCOMPARE(barRows(m_gui), rows);
    QCOMPARE(modelGroups(), rows);
}

// A process that executes another program leaves its old program's row
// (the row goes with its last process) and joins the new program's.
void TestProcessDockSession::aProgramChangeMovesItsRankBetweenRows()
{
    const QString solver = QStringLiteral("/home/user/solver");
    QVERIFY(ShellFixture::goLive(m_gui, {}, fourProcesses({solver, solver, solver, solver})));
    ScriptedLSystem2Impl *far = ScriptedLSystem2Impl::last();
    QVERIFY(far);
    const struct
    {
        int rank;
        const char *target;
        QStringList rows;
    } steps[] = {
        {2, "/home/user/io", {"All 0-3", "solver 0-1,3", "io 2"}},
        {2, "/home/user/post", {"All 0-3", "solver 0-1,3", "post 2"}},
        {1, "/home/user/post", {"All 0-3", "solver 0,3", "post 1-2"}},
    };
    for (const auto &step : steps) {
        const QString target = QString::fromLatin1(step.target);
        far->playText(QStringLiteral("<response name=\"stop\" command=\"continue\" uid=\"-1\" nodes=\"%1\">"
                                     "<response name=\"status\"><parameter name=\"state\" type=\"int\">7</parameter>"
                                     "<parameter name=\"new target\" type=\"QString\">%2</parameter></response>"
                                     "</response>")
                          .arg(step.rank)
                          .arg(target));
        QVERIFY2(waitUntil([&step, &target] { return VProcess::fromRank(step.rank)->executable() == target; }, 10000),
                 step.target);
        QCOMPARE(barRows(m_gui), step.rows);
        QCOMPARE(modelGroups(), step.rows);
    }
}

// Assembly Mode opens the disassembly tab with the Registers; unticked, both
// go. Left on when the session ends, it ends with the viewer: the step
// actions read as source steps again and frames are adjusted after stops.
void TestProcessDockSession::assemblyModeEndsWithTheViewer()
{
    QVERIFY(ShellFixture::goLive(m_gui, {{QStringLiteral("get files"), QStringLiteral("files-solver.xml")}}));
    QAction *assembly = dockAction(m_gui, "assemblymode");
    QAction *stepInto = dockAction(m_gui, "stepinto");
    QVERIFY(assembly && stepInto);
    QVERIFY(waitUntil([assembly] { return assembly->isEnabled(); }, 10000));
    auto *window = qobject_cast<MainWindow *>(m_gui->mainWindow());
    QVERIFY(window);
    CodeViewContainerProxy *container = m_gui->editorManager()->codeViewContainer();
    QVERIFY(container);
    const QString disassembly = QStringLiteral("Disassembly");

    assembly->trigger();
    QVERIFY(assembly->isChecked());
    QVERIFY(container->editorForPath(disassembly));
    QVERIFY(window->wantedVisibility(m_gui->registersDock()));
    QCOMPARE(stepInto->text(), QStringLiteral("Nex&t Instruction"));

    assembly->trigger();
    QVERIFY(!container->editorForPath(disassembly));
    QVERIFY(!window->wantedVisibility(m_gui->registersDock()));
    QCOMPARE(stepInto->text(), QStringLiteral("Step In&to"));

    assembly->trigger();
    QVERIFY(!m_gui->isFrameAdjustAllowed());
    m_gui->killSession(false);
    QVERIFY(ShellFixture::endSession(m_gui));
    QVERIFY(!assembly->isChecked());
    QVERIFY(!m_gui->groupDockWindow()->isAssemblyMode());
    QCOMPARE(stepInto->text(), QStringLiteral("Step In&to"));
    QVERIFY(m_gui->isFrameAdjustAllowed());
    QVERIFY(!container->editorForPath(disassembly));
    QVERIFY(!window->wantedVisibility(m_gui->registersDock()));
}

CORVETH_TEST_MAIN(TestProcessDockSession)
#include "tst_processdocksession.moc"
