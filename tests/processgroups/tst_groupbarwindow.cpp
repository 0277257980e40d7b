// The process-group bar inside the debugger's main window: the group of
// all processes and the comparison window's groups become rows of the bar,
// each with exactly one model group of the same name; relabelled ranks
// renumber the rows, mark the bar and restore the session that waited for
// them.

#include "debuggerwindow.h"
#include "groupbartesting.h"

#include "config/kyrsettingsfile.h"
#include "debugger/gui/breakpoints/values/breakpoint.h"
#include "debugger/gui/breakpoints/values/breakpointmodel.h"
#include "debugger/gui/control/relabelranksdialog.h"
#include "debugger/gui/processes/kyrgroupdockwindow.h"
#include "debugger/gui/variables/cpcactor.h"
#include "gui/morphable.h"
#include "testmain.h"

#include <QPushButton>
#include <QtTest>

using namespace TestSupport;

namespace {

// The window's session system and its parked session text, which a real
// session sets while it starts.
struct WindowAccess : KyrMainGUI {
    static VSystem2 *&system(KyrMainGUI *gui) { return gui->*(&WindowAccess::mSystem); }
    static QString &pendingSession(KyrMainGUI *gui) { return gui->*(&WindowAccess::mPendingSessionText); }
};

QStringList barRows(const KyrProcessGroupWidget *bar)
{
    QStringList rows;
    for (const QString &name : bar->groupNames())
        rows << name + QLatin1Char('=') + bar->groupRanks(name).toString();
    return rows;
}

} // namespace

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

    void theRelabelDialogOpensTheComparisonAcrossProcesses()
    {
        ModelSession session(4);
        m_gui->createAllGroup();
        m_gui->cpcActor()->compareAcrossThreads();
        m_gui->showRelabelRanksDialog();
        auto *dialog = m_gui->mainWindow()->findChild<RelabelRanksDialog *>();
        QVERIFY(dialog && dialog->isVisible());
        dialog->findChild<QPushButton *>(QStringLiteral("cpcPushButton"))->click();
        QCOMPARE(m_gui->cpcActor()->mode(), 0);
        QVERIFY(m_gui->cpcActor()->isVisible());
        m_gui->cpcActor()->hide();
    }

    // The system renumbers the processes: the rows follow, the bar keeps
    // the mark with the expression, and the session parked for the
    // relabelling is restored, once.
    void relabelledRanksRenumberTheRowsAndRestoreTheSession()
    {
        ModelSession session(4, false);
        Morphable::setMultiProcess(true);
        KyrProcessGroupWidget *bar = m_gui->groupDockWindow()->processGroupWidget();
        m_gui->createAllGroup();
        bar->addGroup(QStringLiteral("Parked"), ProcessRankSet(QStringLiteral("2-3")));
        const QString parked = KyrSettingsFile::save(false);
        bar->removeRow(QStringLiteral("Parked"));
        bar->addGroup(QStringLiteral("Pair"), ProcessRankSet(QStringLiteral("0-1")));

        WindowAccess::system(m_gui) = session.system.get();
        m_gui->connectSystemSignals();
        WindowAccess::pendingSession(m_gui) = parked;
        session.system->assignNewRanks(QStringLiteral("$rank + 10"), {{0, 10}, {1, 11}});

        QVERIFY(bar->isRanksChanged());
        QCOMPARE(bar->manualRanksExpression(), QStringLiteral("$rank + 10"));
        QVERIFY(WindowAccess::pendingSession(m_gui).isEmpty());
        // The parked session's groups replace the rows made since.
        QCOMPARE(barRows(bar), QStringList({QStringLiteral("All=2-3,10-11"), QStringLiteral("Parked=2-3")}));

        // A map whose new numbers are old ones elsewhere: the model's groups
        // are renumbered once, not twice.
        bar->addGroup(QStringLiteral("Pair"), ProcessRankSet(QStringLiteral("10-11")));
        session.system->assignNewRanks(QStringLiteral("$rank"), {{10, 0}, {11, 10}});
        QCOMPARE(barRows(bar), QStringList({QStringLiteral("All=0,2-3,10"), QStringLiteral("Parked=2-3"),
                                            QStringLiteral("Pair=0,10")}));
        QCOMPARE(ProcessSet(VProcessGroup::find(QStringLiteral("Pair"))->processes()),
                 ProcessSet(QStringLiteral("0,10")));
        QCOMPARE(bar->manualRanksExpression(), QStringLiteral("$rank"));
        WindowAccess::system(m_gui) = nullptr;
    }

    // Relabelled ranks renumber the breakpoints' processes too, those that
    // hold one and those that refused it: taking the breakpoint out
    // afterwards addresses the new numbers.
    void relabelledRanksRenumberTheBreakpoints()
    {
        ModelSession session(3);
        m_gui->createAllGroup();
        BreakpointModel *model = m_gui->breakpointModel();
        Breakpoint *breakpoint = Breakpoint::createBreakpoint(QStringLiteral("/src/m.c"), 4, QString(), 0, true, true);
        breakpoint->parseScope(QStringLiteral("All"));
        QVERIFY(model->addBreakpoint(breakpoint));
        ModelSession::settle();
        breakpoint->markFailed(ProcessSet(2));
        QCOMPARE(breakpoint->addedTo(), ProcessSet(QStringLiteral("0-1")));

        WindowAccess::system(m_gui) = session.system.get();
        m_gui->connectSystemSignals();
        session.system->assignNewRanks(QStringLiteral("$rank + 10"), {{0, 10}, {1, 11}, {2, 12}});
        QCOMPARE(breakpoint->addedTo(), ProcessSet(QStringLiteral("10-11")));
        QCOMPARE(breakpoint->failedProcesses(), ProcessSet(12));
        session.far->sent.clear();
        breakpoint->setEnabled(false);
        QCOMPARE(session.sentNames(), QStringList{QStringLiteral("delete breakpoint")});
        QCOMPARE(session.lastSent().nodes, QStringLiteral("10-11"));
        WindowAccess::system(m_gui) = nullptr;
        model->clear(false, true, 3);
    }

    // A group file replaces the rows; the breakpoints of a group it
    // brings again are kept and bound to the new group of that name.
    void loadingGroupsKeepsTheirBreakpoints()
    {
        ModelSession session(4);
        KyrProcessGroupWidget *bar = m_gui->groupDockWindow()->processGroupWidget();
        m_gui->createAllGroup();
        bar->addGroup(QStringLiteral("Evens"), ProcessRankSet(QStringLiteral("0,2")));
        const QString file = bar->saveToString().replace(QLatin1String("<processes>0,2</processes>"),
                                                         QLatin1String("<processes>1,3</processes>"));
        QVERIFY(file.contains(QLatin1String("<processes>1,3</processes>")));

        BreakpointModel *model = m_gui->breakpointModel();
        QVERIFY(model && BreakpointModel::hasInstance());
        auto breakpointAt = [](int line, const QString &scope, bool enabled) {
            Breakpoint *breakpoint =
                Breakpoint::createBreakpoint(QStringLiteral("/src/m.c"), line, QString(), 0, true, enabled);
            breakpoint->parseScope(scope);
            return breakpoint;
        };
        QVERIFY(model->addBreakpoint(breakpointAt(3, QStringLiteral("Evens"), true)));
        QVERIFY(model->addBreakpoint(breakpointAt(5, QStringLiteral("All"), true)));
        QVERIFY(model->addBreakpoint(breakpointAt(7, QStringLiteral("All"), false)));
        ModelSession::settle();
        session.far->sent.clear();

        QVERIFY(bar->loadFromString(file));
        QCOMPARE(barRows(bar), QStringList({QStringLiteral("All=0-3"), QStringLiteral("Evens=1,3")}));
        const QList<Breakpoint *> kept = model->breakpoints();
        QCOMPARE(kept.size(), 3);
        QCOMPARE(kept.at(0)->line(), 3);
        QCOMPARE(kept.at(0)->group(), VProcessGroup::find(QStringLiteral("Evens")));
        QCOMPARE(ProcessSet(kept.at(0)->group()->processes()), ProcessSet(QStringLiteral("1,3")));
        QCOMPARE(kept.at(1)->scopeText(false), QStringLiteral("All"));
        QVERIFY(!kept.at(2)->isEnabled());
        // The enabled ones are set in the processes of their scope again.
        QStringList sent;
        for (const SentText &entry : session.far->sent) {
            if (entry.name == QLatin1String("add breakpoint"))
                sent << entry.nodes + QLatin1Char(' ')
                        + ModelSession::describe(entry.text).section(QLatin1String("line="), 1).section(QLatin1Char(';'), 0, 0);
        }
        QCOMPARE(sent, QStringList({QStringLiteral("1,3 3"), QStringLiteral("0-3 5")}));
        model->clear(false, true, 3);
    }

private:
    std::unique_ptr<TemporaryHome> m_home;
    KyrMainGUI *m_gui = nullptr;
};

CORVETH_TEST_MAIN(TestGroupBarWindow)
#include "tst_groupbarwindow.moc"
