// The process-group bar inside the debugger's main window: the group of
// all processes and the comparison window's groups become rows of the bar,
// each with exactly one model group of the same name.

#include "debuggerwindow.h"
#include "groupbartesting.h"

#include "debugger/gui/processes/kyrgroupdockwindow.h"
#include "debugger/gui/variables/cpcactor.h"
#include "testmain.h"

#include <QtTest>

using namespace TestSupport;

class TestGroupBarWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_home = std::make_unique<TemporaryHome>();
        DebuggerWindow::prepare(m_home->path());
    }
    void init()
    {
        m_gui = DebuggerWindow::start();
        QVERIFY(m_gui);
        QVERIFY(m_gui->groupDockWindow());
    }
    void cleanup()
    {
        VProcessGroup::deleteAll();
        DebuggerWindow::stop();
        m_gui = nullptr;
    }

    void theWindowsGroupsAreRowsOfTheBar()
    {
        ModelSession session(4);
        KyrProcessGroupWidget *bar = m_gui->groupDockWindow()->processGroupWidget();
        m_gui->createAllGroup();
        QCOMPARE(bar->groupNames(), QStringList({QStringLiteral("All")}));
        QVERIFY(bar->getRow(0)->isFixed());
        QCOMPARE(bar->groupRanks(QStringLiteral("All")), ProcessRankSet(0, 4));
        QCOMPARE(GroupBarSession::groupsText(), QStringList({QStringLiteral("All=0-3")}));

        emit m_gui->cpcActor()->addGroups({{QStringLiteral("x = 2"), ProcessRankSet(QStringLiteral("1,3"))}});
        const QStringList rows = {QStringLiteral("All=0-3"), QStringLiteral("x = 2=1,3")};
        QStringList barRows;
        for (const QString &name : bar->groupNames())
            barRows << name + QLatin1Char('=') + bar->groupRanks(name).toString();
        QCOMPARE(barRows, rows);
        QCOMPARE(GroupBarSession::groupsText(), rows);
    }

private:
    std::unique_ptr<TemporaryHome> m_home;
    KyrMainGUI *m_gui = nullptr;
};

CORVETH_TEST_MAIN(TestGroupBarWindow)
#include "tst_groupbarwindow.moc"
