// Process groups: the list and the current group with their logbook
// texts, unique names, and a step of a group through the whole road.

#include "modelsession.h"

#include "debugger/model/modelhooks.h"
#include "debugger/model/vprocesslistener.h"
#include "protocol/replies/responsefactory.h"
#include "testmain.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// Records each logbook event as "kind text", so a test can compare the whole sequence, order
// included. The process set passed with an event is not kept. It installs itself on construction,
// which is why a test makes it before the first group.
class GroupHooks : public ModelHooks
{
public:
    GroupHooks() { install(this); }
    void logEvent(int kind, const QString &text, const ProcessSet &) override
    {
        events << QStringLiteral("%1 %2").arg(kind).arg(text);
    }
    QStringList events;
};

// Stands in for the GUI: it gives the frame depth that a step command carries and counts the stops
// that come back. It is registered only while the object lives, so a step made before its
// construction finds no listener.
class DepthListener : public VProcessListener
{
public:
    DepthListener() { VProcess::setListener(this); }
    ~DepthListener() override { VProcess::setListener(nullptr); }
    int getStackDepthOfCurrentFrame() override { return depth; }
    void receiveStop(StopResponse *) override { ++stops; }
    // With -1 the listener has no depth to give. A step then takes the depth from the stack of the
    // current process, and without a stack nothing is sent.
    int depth = -1;
    int stops = 0;
};

} // namespace

class TestProcessGroups : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { installScriptedLaunchSide(); }
    // The groups and the current group are static and would outlive a test. A group left over
    // would change the names that uniqueName() gives and which group becomes current next.
    void cleanup() { VProcessGroup::deleteAll(); }

    // Compares the full event list, so calls that must stay silent are checked as well: filling
    // "All", adding or removing an empty set, and setting the name a group already has.
    void theListAndItsLogbook()
    {
        GroupHooks hooks;
        auto *all = new VProcessGroup(QStringLiteral("All"), QColor());
        all->addProcesses(ProcessSet(QStringLiteral("0-3")));
        // Creating this group logs nothing yet. The "Create" entry comes with its first processes,
        // 0-1, and process 2 after that is logged as an addition.
        auto *workers = new VProcessGroup(QStringLiteral("workers"), Qt::red);
        QCOMPARE(VProcessGroup::current(), all);
        workers->addProcesses(ProcessSet());
        workers->addProcesses(ProcessSet(QStringLiteral("0-1")));
        workers->addProcesses(ProcessSet(2));
        workers->setName(QStringLiteral("workers"));
        workers->setName(QStringLiteral("crew"));
        workers->removeProcesses(ProcessSet());
        workers->removeProcesses(ProcessSet(0));
        // This group never gets a process, so it has no "Create" entry, though selecting and
        // deleting it are both logged.
        auto *third = new VProcessGroup(QStringLiteral("third"), QColor());
        VProcessGroup::setCurrent(third);
        QCOMPARE(hooks.events, (QStringList{
                                   QStringLiteral("11 Select process group All"),
                                   QStringLiteral("10 Create process group workers with processes 0-1"),
                                   QStringLiteral("10 Add process 2 to process group workers"),
                                   QStringLiteral("10 Rename process group workers to crew"),
                                   QStringLiteral("10 Remove process 0 from process group crew"),
                                   QStringLiteral("11 Select process group third"),
                               }));
        hooks.events.clear();
        // The newest group goes first. Deleting the current group, "third", makes "All" current,
        // and that selection is logged before "crew" is deleted. The deletion of "All" itself
        // leaves no entry.
        VProcessGroup::deleteAll();
        QCOMPARE(hooks.events, (QStringList{
                                   QStringLiteral("10 Delete process group third"),
                                   QStringLiteral("11 Select process group All"),
                                   QStringLiteral("10 Delete process group crew"),
                               }));
        QCOMPARE(VProcessGroup::count(), 0);
        QVERIFY(!VProcessGroup::current());
    }

    void uniqueNames()
    {
        QCOMPARE(VProcessGroup::uniqueName(QStringLiteral("/a/b/prog")), QStringLiteral("prog"));
        auto *made = new VProcessGroup(QStringLiteral("prog"), QColor());
        made->setExecutable(QStringLiteral("/c/prog"));
        // The name is the last part of the path. It is taken here by a group with another
        // executable, /c/prog, so a number is added; the same executable gets the plain name in
        // the next check.
        QCOMPARE(VProcessGroup::uniqueName(QStringLiteral("/a/b/prog")), QStringLiteral("prog (2)"));
        QCOMPARE(VProcessGroup::uniqueName(QStringLiteral("/c/prog")), QStringLiteral("prog"));
        // Without an executable the group no longer counts as a clash, although it is still called
        // "prog".
        made->setExecutable(QString());
        QCOMPARE(VProcessGroup::uniqueName(QStringLiteral("/a/b/prog")), QStringLiteral("prog"));
    }

    void removingTheCurrentProcess()
    {
        ModelSession session(2, true);
        VProcessGroup *all = VProcessGroup::allGroup();
        QCOMPARE(all->currentProcessRank(), 0);
        all->removeProcesses(ProcessSet(0));
        // The current process is not replaced by the remaining process 1: the group is left with
        // no current process.
        QCOMPARE(all->currentIndex(), -1);
    }

    // The user steps the current group: one "step over" to its paused
    // members with the depth of the frame the GUI shows, the processes
    // run, and the stops that come back pause them again.
    void aStepOfAGroup()
    {
        ModelSession session(4, true);
        DepthListener listener;
        listener.depth = 2;
        VProcessGroup *group = VProcessGroup::allGroup();
        QSignalSpy played(group, &VProcessGroup::played);
        // One command is answered by three replies, for processes 0-1, 2 and 3, so the pending set
        // has to empty bit by bit.
        session.far->answerSplit(QStringLiteral("step over"), QStringLiteral("stop-at-breakpoint.xml"),
                                 QStringList{QStringLiteral("0-1"), QStringLiteral("2"), QStringLiteral("3")});
        group->stepover(1);
        QCOMPARE(session.describeLast(), QStringLiteral("step over debugger 0-3 yes: depth=2; step type=sourceline"));
        QCOMPARE(played.count(), 1);
        // Checked before any reply is delivered: the processes count as running as soon as the
        // command is sent.
        QCOMPARE(VProcess::runningProcesses(), ProcessSet(QStringLiteral("0-3")));
        QCOMPARE(group->runningCount(), 4);

        ModelSession::settle();
        // Stops are counted per reply, not per process: four processes, three replies.
        QCOMPARE(listener.stops, 3);
        QVERIFY(group->allPaused());
        QVERIFY(session.system->pendingProcesses().isEmpty());
    }

    void stepDepthFromTheCurrentStack()
    {
        ModelSession session(1, true);
        DepthListener listener;
        QString text = ScriptedLSystem2Impl::fixtureText(QStringLiteral("threads-two.xml"));
        // The fixture is a template. Its placeholders must be filled before parsing, here so that
        // the reply belongs to process 0.
        text.replace(QLatin1String("{uid}"), QLatin1String("-1")).replace(QLatin1String("{nodes}"), QLatin1String("0"));
        // The cast holds only because the fixture is a threads reply. The shared pointer keeps a
        // reference to the reply for the rest of the test.
        const QExplicitlySharedDataPointer<ThreadsResponse> threads(
            static_cast<ThreadsResponse *>(ResponseFactory::createResponse(text)));
        vprocessAt(0)->setThreadsResponse(threads.data());
        VProcessGroup::allGroup()->stepout();
        QCOMPARE(session.describeLast(), QStringLiteral("step out debugger 0 yes: depth=1"));
    }

    void stepsNeedADepth()
    {
        ModelSession session(1, true);
        QSignalSpy played(VProcessGroup::allGroup(), &VProcessGroup::played);
        VProcessGroup::allGroup()->stepinto(1); // no listener
        DepthListener listener;
        VProcessGroup::allGroup()->stepinto(1); // no depth and no stack
        QCOMPARE(played.count(), 0);
        QVERIFY(session.far->sent.isEmpty());
    }

    void synchronisingWarnsWhenSomeRun()
    {
        ModelSession session(2, true);
        QString text = ScriptedLSystem2Impl::fixtureText(QStringLiteral("threads-two.xml"));
        text.replace(QLatin1String("{uid}"), QLatin1String("-1")).replace(QLatin1String("{nodes}"), QLatin1String("0"));
        const QExplicitlySharedDataPointer<ThreadsResponse> threads(
            static_cast<ThreadsResponse *>(ResponseFactory::createResponse(text)));
        vprocessAt(0)->setThreadsResponse(threads.data());
        // One process paused with a stack and one running make the group only partly paused, which
        // is the case that warns.
        vprocessAt(1)->setRunning(true);
        // Has to come before the call. Qt Test also fails the test if the announced message never
        // appears, so this line is the actual check.
        QTest::ignoreMessage(QtWarningMsg, "Can't synchronize stack frames - not all the processes are paused.");
        VProcessGroup::allGroup()->syncProcs();
    }
};

CORVETH_TEST_GUILESS_MAIN(TestProcessGroups)
#include "tst_processgroups.moc"
