// Processes that join a running session: every one joins the "All" group,
// and once the job runs more than one executable each executable gets a
// group of its own, named after it and bound to its path.

#include "kyrguitesting.h"
#include "testmain.h"

#include "debugger/model/vmaster.h"
#include "gui/projectfiles/projectfilesindex.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// "name=ranks@executable" for every model group, in list order.
QStringList groupTexts()
{
    QStringList texts;
    for (int i = 0; i < VProcessGroup::count(); ++i) {
        VProcessGroup *group = VProcessGroup::at(i);
        texts << QStringLiteral("%1=%2@%3").arg(group->name(), group->processes().toString(), group->executable());
    }
    return texts;
}

// Processes of the given executables join the model with the next ranks;
// their ranks are returned.
ProcessRankSet addProcesses(ModelSession &session, const QStringList &executables)
{
    const int first = VProcess::tableCount();
    VProcess::createProcesses(first + executables.size());
    for (int i = 0; i < executables.size(); ++i) {
        const int rank = first + i;
        auto *master = new VMaster(QStringLiteral("0.%1").arg(rank));
        master->setRank(rank, false);
        master->setExecutable(executables.at(i));
        session.system->addMaster(master);
        VProcess::setVMaster(vprocessAt(rank), master);
    }
    return executables.isEmpty() ? ProcessRankSet() : ProcessRankSet(first, first + executables.size());
}

// The first start-up's state: the "All" group of the processes there and
// their executables known.
ProcessRankSet startWith(KyrTestGUI &gui, ModelSession &session, const QStringList &executables)
{
    const ProcessRankSet first = addProcesses(session, executables);
    gui.createAllGroup();
    gui.mKnownExecutables = QSet<QString>(executables.begin(), executables.end());
    return first;
}

} // namespace

class TestKyrStartup : public QObject
{
    Q_OBJECT

private slots:
    void init() { m_world = std::make_unique<KyrTestWorld>(); }
    void cleanup() { m_world.reset(); }

    void theAllGroupHoldsEveryProcess()
    {
        ModelSession session;
        addProcesses(session, {"/bin/a", "/bin/a", "/bin/a"});
        KyrTestGUI gui(m_world->parser);
        gui.createAllGroup();
        QCOMPARE(groupTexts(), QStringList{QStringLiteral("All=0-2@")});
        QCOMPARE(VProcessGroup::current(), VProcessGroup::at(0));
    }

    // Each row: the executables of the processes of the first start-up, of
    // those that join, and the groups afterwards.
    void joiningProcessesAreGrouped_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("joining");
        QTest::addColumn<QStringList>("groups");
        const QString a = QStringLiteral("/bin/a");
        const QString b = QStringLiteral("/bin/b");
        QTest::newRow("one executable: All only") << QStringList{a, a} << QStringList{a, a} << QStringList{"All=0-3@"};
        QTest::newRow("a second executable groups the earlier processes")
            << QStringList{a, a} << QStringList{b, b} << QStringList{"All=0-3@", "a=0-1@/bin/a", "b=2-3@/bin/b"};
        // The smallest new path is the known one: the unknown one still
        // makes the job one of several executables at once.
        QTest::newRow("known path first among the new")
            << QStringList{a, a} << QStringList{a, b} << QStringList{"All=0-3@", "a=0-2@/bin/a", "b=3@/bin/b"};
        QTest::newRow("unknown path first among the new")
            << QStringList{b, b} << QStringList{a, b} << QStringList{"All=0-3@", "b=0-1,3@/bin/b", "a=2@/bin/a"};
        QTest::newRow("already several executables")
            << QStringList{a, b} << QStringList{a, b} << QStringList{"All=0-3@", "a=2@/bin/a", "b=3@/bin/b"};
        QTest::newRow("same file name, other directory")
            << QStringList{a, a} << QStringList{"/opt/a", "/opt/a"}
            << QStringList{"All=0-3@", "a=0-1@/bin/a", "a (2)=2-3@/opt/a"};
    }
    void joiningProcessesAreGrouped()
    {
        QFETCH(QStringList, before);
        QFETCH(QStringList, joining);
        QFETCH(QStringList, groups);
        ModelSession session;
        KyrTestGUI gui(m_world->parser);
        RecordingViews views;
        gui.setSessionViews(&views);
        startWith(gui, session, before);

        gui.finishStartup(addProcesses(session, joining));
        QCOMPARE(groupTexts(), groups);
        QCOMPARE(views.detailFills, 1);
        const QStringList every = before + joining;
        QCOMPARE(gui.mKnownExecutables, QSet<QString>(every.begin(), every.end()));
    }

    void laterJoinersReuseTheGroups()
    {
        ModelSession session;
        KyrTestGUI gui(m_world->parser);
        startWith(gui, session, {"/bin/a", "/bin/a"});
        gui.finishStartup(addProcesses(session, {"/bin/b", "/bin/b"}));
        gui.finishStartup(addProcesses(session, {"/bin/a", "/bin/c"}));
        QCOMPARE(groupTexts(), (QStringList{"All=0-5@", "a=0-1,4@/bin/a", "b=2-3@/bin/b", "c=5@/bin/c"}));
    }

    void aRowOfThatNameTakesTheRanks()
    {
        ModelSession session;
        KyrTestGUI gui(m_world->parser);
        startWith(gui, session, {"/bin/a", "/bin/a"});
        // A group the user made with the executable's name, bound to nothing.
        auto *mine = new VProcessGroup(QStringLiteral("b"), Qt::red);
        mine->addProcesses(ProcessRankSet(0));
        gui.finishStartup(addProcesses(session, {"/bin/b", "/bin/b"}));
        QCOMPARE(groupTexts(), (QStringList{"All=0-3@", "b=0,2-3@/bin/b", "a=0-1@/bin/a"}));
    }

    void executablesJoinTheProjectFiles()
    {
        ModelSession session;
        KyrTestGUI gui(m_world->parser);
        ProjectFilesIndex index(&gui, QStringList());
        gui.mProjectFilesIndex = &index;
        startWith(gui, session, {"/bin/a"});
        gui.finishStartup(addProcesses(session, {"/bin/b"}));
        QCOMPARE(index.targetPaths(), QStringList{QStringLiteral("/bin/b")});
        gui.mProjectFilesIndex = nullptr;
    }

    void noRanksStillReportsAndRefills()
    {
        ModelSession session;
        KyrTestGUI gui(m_world->parser);
        RecordingViews views;
        gui.setSessionViews(&views);
        startWith(gui, session, {"/bin/a", "/bin/a"});
        QSignalSpy totals(&gui, &MainGUI::numProcsChanged);
        gui.finishStartup(ProcessRankSet());
        QCOMPARE(totals.size(), 1);
        QCOMPARE(totals.at(0).at(0).toInt(), 2);
        QCOMPARE(totals.at(0).at(1).toInt(), 2);
        QCOMPARE(views.detailFills, 1);
        QCOMPARE(groupTexts(), QStringList{"All=0-1@"});
    }

private:
    std::unique_ptr<KyrTestWorld> m_world;
};

CORVETH_TEST_MAIN(TestKyrStartup)
#include "tst_kyrstartup.moc"
