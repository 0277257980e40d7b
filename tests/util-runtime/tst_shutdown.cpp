/*
 * Drives shutdown groups and their participants through start, completion, deletion and signals,
 * and checks what happened and in which order. Participants write their starts and destructions
 * into one QStringList per test, so that a single list shows the whole sequence, while signal
 * spies count completions. Most results depend on the event loop: the tests either run it through
 * exec() or push pending work through with processDeferred(). Cases that must end the process by a
 * signal run in a child: the binary starts itself with "--child" and a mode, shutdownTestMain()
 * passes that on to childMain(), and the parent compares exit status and output.
 */
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "libs/util/qshutdown.h"
#include "testmain.h"
#include "testsupport.h"

#include <csignal>
#include <cstdio>
#include <cstring>

namespace {

// When a participant reports its end: inside shutdown(), from a timer 10 ms later, or only when a
// test calls finishNow() or deletes it.
enum class Finish { Now, Later, Never };

// Logs "name:auto" or "name:keep" when started and "~name" when destroyed, so a participant "a"
// started without deletion leaves "a:keep".
class Participant : public QShutdown
{
public:
    // The log is not owned and may be null for no logging. It has to outlive the participant,
    // because the destructor still appends to it; the tests therefore declare the log first.
    Participant(const QString &name, Finish finish, QStringList *log) : m_name(name), m_finish(finish), m_log(log) {}
    ~Participant() override
    {
        if (m_log)
            m_log->append(QStringLiteral("~") + m_name);
    }

    void shutdown(bool autoDelete) override
    {
        if (m_log)
            m_log->append(m_name + (autoDelete ? QStringLiteral(":auto") : QStringLiteral(":keep")));
        // With Now the report arrives while shutdownOnce() is still on the stack, so the group
        // sees a member leave while it may still be starting the others.
        if (m_finish == Finish::Now)
            shutdownFinished();
        else if (m_finish == Finish::Later)
            QTimer::singleShot(10, &m_context, [this] { shutdownFinished(); });
    }

    // Lets a test report at any moment, including before the start or a second time.
    void finishNow() { shutdownFinished(); }

private:
    QString m_name;
    Finish m_finish;
    QStringList *m_log;
    // Context of the timer in shutdown(). It dies with the participant, and Qt then drops the
    // pending call, so the captured this is not used after destruction.
    QObject m_context;
};

// Copyable: finishes at once and counts its destructions.
class Plain : public QShutdown
{
public:
    // Shared by all instances, copies included, so a test has to reset it before it counts.
    static int destroyed;
    Plain() = default;
    Plain(const Plain &) = default;
    ~Plain() override { ++destroyed; }
    void shutdown(bool) override { shutdownFinished(); }
};
int Plain::destroyed = 0;

// Outside a running loop, processEvents() leaves DeferredDelete events alone, so they are sent
// explicitly. Several rounds are made because handling one event can post the next.
void processDeferred()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace

// Qt Test runs the private slots in the order declared here; signalEndsProcess_data() is not a
// test but supplies the rows for signalEndsProcess().
class TestShutdown : public QObject
{
    Q_OBJECT

private slots:
    void emptyGroupDoesNothing();
    void groupWithSeveralParticipants();
    void synchronousFinishCompletesInsideShutdownOnce();
    void membershipCounts();
    void destroyingLastParticipantCompletes();
    void destroyedWhileShuttingDownCountsAsFinished();
    void deleteAllAfterCompletion();
    void finishedWhileIdle();
    void errorAndSignalShutdown();
    void execReturnsLoopResult();
    void copiesAndGroupLifetime();
    void signalReachesGroup();
    void signalEndsProcess_data();
    void signalEndsProcess();
};

// Completion is tied to a participant leaving, so a group that has none emits nothing when it is
// started.
void TestShutdown::emptyGroupDoesNothing()
{
    QShutdownGroup group;
    group.setQuitOnShutdown(true);
    QSignalSpy finished(&group, &QShutdownGroup::shutdownFinished);
    QVERIFY(group.isEmpty());
    group.shutdownOnce(true);
    QCOMPARE(finished.count(), 0);
}

// Several participants finishing now and later, with the exit code of the
// group leaving the event loop, each started once and deleted afterwards.
void TestShutdown::groupWithSeveralParticipants()
{
    QStringList log;
    QShutdownGroup group;
    group.setQuitOnShutdown(true);
    group.setExitCode(5);
    // Allocated on the heap because shutdownOnce(true) has them deleted after they finish; the
    // test must not delete them itself.
    auto *now = new Participant("now", Finish::Now, &log);
    auto *later = new Participant("later", Finish::Later, &log);
    auto *last = new Participant("last", Finish::Later, &log);
    group.add(now);
    group.add(later);
    group.add(last);
    QSignalSpy finished(&group, &QShutdownGroup::shutdownFinished);

    // Started from inside the loop, since the exit that follows completion needs a running loop to
    // act on.
    QTimer::singleShot(0, &group, [&] {
        group.shutdownOnce(true);
        group.shutdownOnce(false); // ignored: the first call's flag holds
        later->shutdownOnce(false);
    });
    QCOMPARE(group.exec(QCoreApplication::instance()), 5);
    QCOMPARE(finished.count(), 1);
    // Starts follow the order of add(). Only these three entries are compared by position; the
    // destructions are looked up without relying on their order.
    QCOMPARE(log.mid(0, 3), (QStringList{"now:auto", "later:auto", "last:auto"}));

    processDeferred();
    QVERIFY(log.contains("~now"));
    QVERIFY(log.contains("~later"));
    QVERIFY(log.contains("~last"));
    // Three starts and three destructions; a repeated start would add a seventh entry.
    QCOMPARE(log.size(), 6);
    QCOMPARE(finished.count(), 1);
}

void TestShutdown::synchronousFinishCompletesInsideShutdownOnce()
{
    QStringList log;
    QShutdownGroup group;
    Participant a("a", Finish::Now, &log), b("b", Finish::Now, &log), c("c", Finish::Now, &log);
    group.add(&a);
    group.add(&b);
    group.add(&c);
    QSignalSpy finished(&group, &QShutdownGroup::shutdownFinished);
    // Each report comes from within this call. The group must not complete when "a" leaves while
    // "b" and "c" still wait to be started, hence one signal and three log entries.
    group.shutdownOnce();
    QCOMPARE(finished.count(), 1);
    QCOMPARE(log, (QStringList{"a:keep", "b:keep", "c:keep"}));
    QVERIFY(group.isEmpty());
}

// Membership is counted per add(). Here "one" holds p twice, then once after remove(), then twice
// again; a single report drops both entries, and the one in "two", and completes each group once.
void TestShutdown::membershipCounts()
{
    QShutdownGroup one, two;
    QSignalSpy oneFinished(&one, &QShutdownGroup::shutdownFinished);
    QSignalSpy twoFinished(&two, &QShutdownGroup::shutdownFinished);
    Participant p("p", Finish::Never, nullptr);
    one.add(&p);
    one.add(&p); // twice in one group
    two.add(&p);

    // remove takes out one occurrence only and never completes the group.
    one.remove(&p);
    QVERIFY(!one.isEmpty());
    QCOMPARE(oneFinished.count(), 0);

    one.add(&p);
    p.shutdownOnce(false);
    p.finishNow(); // one report leaves both groups entirely
    QVERIFY(one.isEmpty());
    QVERIFY(two.isEmpty());
    QCOMPARE(oneFinished.count(), 1);
    QCOMPARE(twoFinished.count(), 1);
    p.finishNow(); // a second report is ignored
    QCOMPARE(oneFinished.count(), 1);

    // Removing the last participant does not complete a group.
    QShutdownGroup three;
    QSignalSpy threeFinished(&three, &QShutdownGroup::shutdownFinished);
    Participant q("q", Finish::Never, nullptr);
    three.add(&q);
    three.remove(&q);
    QVERIFY(three.isEmpty());
    QCOMPARE(threeFinished.count(), 0);
}

// Nothing else ends the loop here, so a group that missed the destruction would leave exec()
// running instead of failing a comparison.
void TestShutdown::destroyingLastParticipantCompletes()
{
    QShutdownGroup group;
    group.setQuitOnShutdown(true);
    group.setExitCode(9);
    QSignalSpy finished(&group, &QShutdownGroup::shutdownFinished);
    auto *p = new Participant("p", Finish::Never, nullptr);
    group.add(p);
    // Never started: destroying the participant still completes the group,
    // which asks the running loop to end with the exit code.
    QTimer::singleShot(0, &group, [p] { delete p; });
    QCOMPARE(group.exec(QCoreApplication::instance()), 9);
    QCOMPARE(finished.count(), 1);
}

void TestShutdown::destroyedWhileShuttingDownCountsAsFinished()
{
    QStringList log;
    QShutdownGroup group;
    QSignalSpy finished(&group, &QShutdownGroup::shutdownFinished);
    auto *stuck = new Participant("stuck", Finish::Never, &log);
    auto *done = new Participant("done", Finish::Now, &log);
    group.add(stuck);
    group.add(done);
    group.shutdownOnce(true);
    // "done" has already reported, but "stuck" is still a member and holds the completion back.
    QCOMPARE(finished.count(), 0);
    delete stuck; // no deleter is made for it: nothing runs twice
    QCOMPARE(finished.count(), 1);
    processDeferred();
    QCOMPARE(log.count("~stuck"), 1);
    QCOMPARE(log.count("~done"), 1); // deleted by its deleter
}

void TestShutdown::deleteAllAfterCompletion()
{
    QStringList log;
    QShutdownGroup group;
    group.setAutoDelete(true);
    // May live on the stack despite the group's auto deletion: it reports inside shutdownOnce()
    // and has left the group before the queued deletion looks at the members.
    Participant only("only", Finish::Now, &log);
    group.add(&only);
    group.shutdownOnce(false);
    QVERIFY(group.isEmpty());
    // Added between completion and the queued deleteAll: deleted by it.
    auto *late = new Participant("late", Finish::Never, &log);
    group.add(late);
    processDeferred();
    QVERIFY(log.contains("~late"));
    QVERIFY(group.isEmpty());
    QVERIFY(!log.contains("~only"));
}

void TestShutdown::finishedWhileIdle()
{
    QStringList log;
    QShutdownGroup group;
    Participant p("p", Finish::Never, &log);
    group.add(&p);
    // A report before any start empties the group but does not mark p as shutting down, so the
    // later shutdownOnce() still calls shutdown().
    p.finishNow();
    QVERIFY(group.isEmpty());
    QVERIFY(!p.shuttingDown());
    p.shutdownOnce(false); // the hook still runs once
    QVERIFY(p.shuttingDown());
    p.shutdownOnce(false);
    QCOMPARE(log, QStringList{"p:keep"});
}

void TestShutdown::errorAndSignalShutdown()
{
    QStringList log;
    {
        QShutdownGroup group;
        Participant p("p", Finish::Never, &log);
        group.add(&p);
        group.errorShutdown();
        QCOMPARE(group.exitCode(), 1);
        QVERIFY(p.shuttingDown());
        group.errorShutdown(4); // the code changes, the start does not repeat
        QCOMPARE(group.exitCode(), 4);
        // Checked before the next block, whose participant logs the same text into the same list.
        QCOMPARE(log.count("p:keep"), 1);
    }
    {
        QShutdownGroup group;
        Participant p("p", Finish::Never, &log);
        group.add(&p);
        group.signalShutdown(SIGTERM);
        QCOMPARE(group.signalNumber(), SIGTERM);
        QVERIFY(p.shuttingDown());
    }
}

// With no signal recorded, exec() passes the loop's own result through; compare the "exec-signal"
// mode in childMain().
void TestShutdown::execReturnsLoopResult()
{
    QShutdownGroup group;
    QTimer::singleShot(0, [] { QCoreApplication::exit(42); });
    QCOMPARE(group.exec(QCoreApplication::instance()), 42);
}

void TestShutdown::copiesAndGroupLifetime()
{
    QStringList log;
    auto *group = new QShutdownGroup;
    auto *p = new Plain;
    group->add(p);
    // Plain reports at once, so the group is complete here, but the deletion waits for the event
    // loop and p can still be copied.
    group->shutdownOnce(true); // a deleter is pending for p
    Plain::destroyed = 0;
    {
        Plain copy(*p); // must not take over p's deleter
    }
    // Only the copy is gone; p follows when its queued deletion runs and brings the count to 2.
    QCOMPARE(Plain::destroyed, 1);
    processDeferred();
    QCOMPARE(Plain::destroyed, 2); // p deleted by its own deleter

    // A group destroyed before its participant is simply forgotten.
    Participant q("q", Finish::Never, &log);
    auto *shortLived = new QShutdownGroup;
    shortLived->add(&q);
    delete shortLived;
    delete group;
    // Both calls would reach the destroyed group if q still kept a link to it.
    q.shutdownOnce(false);
    q.finishNow();
}

// SIGTERM to this process with a participant in the target group starts
// the group's shutdown from the event loop.
void TestShutdown::signalReachesGroup()
{
    QStringList log;
    QShutdownGroup group;
    Participant p("p", Finish::Later, &log);
    group.add(&p);
    QSignalSpy finished(&group, &QShutdownGroup::shutdownFinished);
    // Has to come before raise(), as the default action of SIGTERM would end the test process.
    group.installShutdownSignalHandler(SIGTERM);
    ::raise(SIGTERM);
    // The wait runs the event loop, which the start of the shutdown and the participant's 10 ms
    // timer both need.
    QVERIFY(TestSupport::waitForSignals(finished));
    QCOMPARE(group.signalNumber(), SIGTERM);
    QCOMPARE(log.first(), QStringLiteral("p:keep"));
    // The handler was one-shot.
    struct sigaction current;
    // A null new action only reads the current one.
    sigaction(SIGTERM, nullptr, &current);
    QVERIFY(current.sa_handler == SIG_DFL);
}

// QCoreApplication::exit() outside QCoreApplication::exec() would stop every
// later local loop of this process, so exec() with its local loop is tried
// in a child.
void TestShutdown::signalEndsProcess_data()
{
    // "signal" is the signal that must end the child and "output" its exact standard output.
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("signal");
    QTest::addColumn<QByteArray>("output");
    QTest::newRow("signal with an empty group") << "empty-group" << SIGTERM << QByteArray();
    QTest::newRow("exec raises the recorded signal") << "exec-signal" << SIGTERM << QByteArray();
    QTest::newRow("interrupt shuts down, then the signal ends the process")
        << "interrupt" << SIGINT << QByteArray("shutdown\nloop ended 6\n");
}

void TestShutdown::signalEndsProcess()
{
    QFETCH(QString, mode);
    QFETCH(int, signal);
    QFETCH(QByteArray, output);
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), TestSupport::selfArguments({QStringLiteral("--child"), mode}));
    // Longer than the 10 s after which the child gives up by itself, so a signal that is not
    // delivered shows up as a normal exit.
    QVERIFY(child.waitForFinished(20000));
    // On Unix, QProcess reports a child ended by a signal as CrashExit with the signal number as
    // exit code, so a plain return from childMain() fails here.
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);
    QCOMPARE(child.exitCode(), signal);
    QCOMPARE(child.readAllStandardOutput(), output);
}

namespace {

class ChildParticipant : public QShutdown
{
public:
    void shutdown(bool) override
    {
        std::printf("shutdown\n");
        // The output goes to a pipe and is buffered, and a process ended by a signal does not
        // flush it, so the text would be lost.
        std::fflush(stdout);
        QTimer::singleShot(10, [this] { shutdownFinished(); });
    }
};

// In each mode a signal should end the process before a return is reached. The differing return
// values tell what happened instead, such as 2 for an unknown mode.
int childMain(int argc, char **argv, const char *mode)
{
    QCoreApplication app(argc, argv);
    QTimer::singleShot(10000, [] { QCoreApplication::exit(3); }); // the signal never came
    if (std::strcmp(mode, "empty-group") == 0) {
        QShutdownGroup group;
        // No participant is there to wait for, so the signal itself has to end the process.
        group.installDefaultShutdownSignalHandlers();
        QTimer::singleShot(0, [] { ::raise(SIGTERM); });
        return app.exec();
    }
    if (std::strcmp(mode, "exec-signal") == 0) {
        QShutdownGroup group;
        group.setSignalNumber(SIGTERM);
        QTimer::singleShot(0, [] { QCoreApplication::exit(4); });
        // Returns only if exec() did not raise the recorded signal; the loop result 4 then gives
        // 14.
        return 10 + group.exec();
    }
    if (std::strcmp(mode, "interrupt") == 0) {
        QShutdownGroup *group = QShutdownGroup::globalInstance();
        group->setQuitOnShutdown(true);
        group->setAutoDelete(true);
        group->setExitCode(6);
        // Nothing here adds it to the group by hand; the expected "shutdown" line depends on the
        // global instance reaching it anyway.
        new ChildParticipant;
        group->installDefaultShutdownSignalHandlers();
        QTimer::singleShot(0, [] { ::kill(::getpid(), SIGINT); });
        QEventLoop loop;
        // QCoreApplication::exit() also ends a local loop like this one, so the result is the
        // group's exit code 6.
        const int result = loop.exec();
        std::printf("loop ended %d\n", result);
        std::fflush(stdout);
        // The signal is raised again after the orderly end, so that the parent sees a process
        // ended by SIGINT and not a normal exit.
        if (group->signalNumber() != 0)
            ::raise(group->signalNumber());
        return 20;
    }
    return 2;
}

int shutdownTestMain(int argc, char **argv)
{
    // Decided before a QCoreApplication is created, because childMain() creates its own and a
    // process may hold only one at a time.
    if (argc == 3 && std::strcmp(argv[1], "--child") == 0)
        return childMain(argc, argv, argv[2]);
    QCoreApplication app(argc, argv);
    TestShutdown test;
    return TestSupport::execTest(&test, argc, argv);
}

} // namespace

CORVETH_TEST_CUSTOM_MAIN(shutdownTestMain)

#include "tst_shutdown.moc"
