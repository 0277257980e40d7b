// Start-up handlers: the MPI starter is held until every expected process
// has reported that its initialisation started, and is let run once the
// backend has identified it. The replies are read from their XML texts as
// the backend sends them.

#include "config/startuphandler.h"
#include "debugger/model/vmaster.h"
#include "debugger/model/vsystem2.h"
#include "protocol/commands/command.h"
#include "protocol/replies/exception.h"
#include "protocol/replies/initstartedresponse.h"
#include "protocol/replies/initsucceededresponse.h"
#include "protocol/replies/responsefactory.h"
#include "testmain.h"

#include <QExplicitlySharedDataPointer>
#include <QTest>

namespace {

// Holds copies taken at the moment of sending, so the checks read plain values and keep no pointer
// to a Command.
struct SentCommand
{
    QString name;
    QString target;
    QString path;
    bool responseRequired;
};

// Stands in for the system model: what a handler sends ends up in a list instead of going to a
// backend. The process count travels through LaunchParams, and a handler created over this system
// takes it as its expected count.
class RecordingSystem : public VSystem2
{
public:
    explicit RecordingSystem(int processCount) : VSystem2(paramsFor(processCount)) {}

    void sendCommand(Command *command) override
    {
        sent.append({command->name(), command->target(), command->path(), command->responseRequired()});
    }

    // Has to be static, because it builds the argument of the base class constructor, before this
    // object exists.
    static LaunchParams paramsFor(int processCount)
    {
        LaunchParams params;
        params.processCount = processCount;
        return params;
    }

    // Kept in sending order. The tests use its size as the number of plays so far.
    QList<SentCommand> sent;
};

// The returned pointer shares ownership of the parsed reply. Callers keep it in a local variable
// while a handler works on the raw pointer taken from it; the static_cast applied there relies on
// the name attribute in the text having chosen the class.
QExplicitlySharedDataPointer<Response> reply(const QString &text)
{
    return QExplicitlySharedDataPointer<Response>(ResponseFactory::createResponse(text));
}

QString initStartedText(int count)
{
    return QStringLiteral("<response name=\"init started\" path=\"0\" count=\"%1\" backend_version=\"x\"/>")
        .arg(count);
}

// The argument goes in as raw text, so a test can supply any spelling. "yes" is the one that makes
// the reply identify the starter.
QString initSucceededText(const QString &special)
{
    return QStringLiteral("<response name=\"init succeeded\" path=\"0\">"
                          "<process path=\"0\" names=\"node1\" pid=\"17\" rank=\"-1\" executable=\"/usr/bin/mpirun\"/>"
                          "<parameter name=\"hidden\" type=\"bool\">yes</parameter>"
                          "<parameter name=\"special_first_init\" type=\"bool\">%1</parameter>"
                          "</response>")
        .arg(special);
}

} // namespace

// Each test builds its own system, masters and handler, so no handler state passes between them.
// The hidden set and VSystem2::instance() are static, however, and hiddenMasters() relies on no
// system being left alive.
class TestStartupHandler : public QObject
{
    Q_OBJECT

private slots:
    void createByName();
    void baseReactsToNothing();
    void scriptedStartUp_data();
    void scriptedStartUp();
    void secondIdentificationKeepsTheFirstMaster();
    void initStartedReply();
    void initSucceededReply_data();
    void initSucceededReply();
    void hiddenMasters();
};

void TestStartupHandler::createByName()
{
    // The count of 4 must come out again as the handler's expected count, without a call to
    // setExpectedProcessCount().
    RecordingSystem system(4);
    std::unique_ptr<StartupHandler> handler(StartupHandler::create(&system, QStringLiteral("DebugMpiRunStartupHandler")));
    QVERIFY(handler);
    auto *mpirun = qobject_cast<DebugMpiRunStartupHandler *>(handler.get());
    QVERIFY(mpirun);
    QCOMPARE(mpirun->expectedProcessCount(), 4);
    // Names must match exactly: other letter case, the base class's own name and an empty name
    // each give null, not a default handler.
    QVERIFY(!StartupHandler::create(&system, QStringLiteral("debugmpirunstartuphandler")));
    QVERIFY(!StartupHandler::create(&system, QStringLiteral("StartupHandler")));
    QVERIFY(!StartupHandler::create(&system, QString()));
}

void TestStartupHandler::baseReactsToNothing()
{
    // The base handler gets input that would release the derived one: an expected count of 1, a
    // report of 5, an identifying reply and an error from elsewhere. It must neither send a
    // command nor hide the starter.
    RecordingSystem system(1);
    VMaster starter(QStringLiteral("0"));
    system.setStarterMaster(&starter);
    StartupHandler handler(&system);
    const auto started = reply(initStartedText(5));
    const auto succeeded = reply(initSucceededText(QStringLiteral("yes")));
    handler.setExpectedProcessCount(1);
    handler.initStarted(static_cast<InitStartedResponse *>(started.data()));
    handler.initCompleted(static_cast<InitSucceededResponse *>(succeeded.data()));
    Exception error(18001, QStringLiteral("x"));
    handler.criticalException(&error, false);
    handler.allDone();
    handler.beginShutdown();
    handler.beforeProcessKill();
    QVERIFY(system.sent.isEmpty());
    QVERIFY(!starter.isHidden());
}

// A script of start-up events, one word each:
//   expectN    setExpectedProcessCount(N)
//   startedN   an "init started" reply with count N
//   identify   an "init succeeded" reply with special_first_init "yes"
//   plain      an "init succeeded" reply with special_first_init "no"
//   errStarter an exception from the starter process
//   errOther   an exception from elsewhere
// and after each event the number of "play" commands sent so far.
void TestStartupHandler::scriptedStartUp_data()
{
    // Both lists of a row need the same length, and the plays are running totals: {0, 1, 1} means
    // one play, sent at the second event.
    QTest::addColumn<int>("processCount");
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<QList<int>>("plays");

    // Identification alone holds the starter. The reports add up to 1, 2 and then 3, which reaches
    // the expected 3 and sends the play; a fourth report must not send another.
    QTest::newRow("starter known before the count completes")
        << 3 << QStringList{"identify", "started1", "started1", "started1", "started1"} << QList<int>{0, 0, 0, 1, 1};
    // Here the count is complete first, at 2 of 2, but there is no master to play yet. The "plain"
    // reply does not supply one; "identify" does, and the waiting play goes out at once.
    QTest::newRow("all started before the starter is known")
        << 2 << QStringList{"started2", "plain", "identify", "started1"} << QList<int>{0, 0, 1, 1};
    // Reports are summed, not counted as one each: 2 + 2 = 4 is still short of 5, and the last one
    // completes it.
    QTest::newRow("counts are added up")
        << 5 << QStringList{"identify", "started2", "started2", "started1"} << QList<int>{0, 0, 0, 1};
    // Setting the expected count checks for release by itself. With 2 already started, expecting 3
    // changes nothing, while lowering it to 2 sends the play without a further report.
    QTest::newRow("expected count set later")
        << 0 << QStringList{"identify", "started2", "expect3", "expect2"} << QList<int>{0, 0, 0, 1};
    // Four reports do not satisfy an expected count of zero. An error from the starter itself does
    // not release it either; the first error from elsewhere does, and the second adds nothing.
    QTest::newRow("expected zero never releases by counting")
        << 0 << QStringList{"identify", "started4", "errStarter", "errOther", "errOther"}
        << QList<int>{0, 0, 0, 1, 1};
    // A sum of 3 is greater than -1, yet no play follows: a plain "sum >= expected" comparison
    // would break this row.
    QTest::newRow("negative expected count")
        << 2 << QStringList{"expect-1", "identify", "started3"} << QList<int>{0, 0, 0};
    // An error that arrives before identification is not remembered as a reason to play. The
    // starter is still held after "identify" and goes only when 4 of 4 have started.
    QTest::newRow("error elsewhere before the starter is known")
        << 4 << QStringList{"errOther", "identify", "started4"} << QList<int>{0, 0, 1};
    QTest::newRow("after the release nothing changes")
        << 1 << QStringList{"identify", "started1", "started1", "errOther", "expect1", "identify"}
        << QList<int>{0, 1, 1, 1, 1, 1};
    // Neither a complete count nor an error can play a starter that was never identified.
    QTest::newRow("never identified")
        << 1 << QStringList{"started1", "plain", "errOther", "started1"} << QList<int>{0, 0, 0, 0};
}

void TestStartupHandler::scriptedStartUp()
{
    QFETCH(int, processCount);
    QFETCH(QStringList, events);
    QFETCH(QList<int>, plays);
    // Guards the plays.at(i) lookup below against a row whose lists differ in length.
    QCOMPARE(events.size(), plays.size());

    RecordingSystem system(processCount);
    VMaster starter(QStringLiteral("0.1"));
    // Must precede the events, since the handler takes the system's starter at the moment the
    // identifying reply arrives.
    system.setStarterMaster(&starter);
    std::unique_ptr<StartupHandler> handler(StartupHandler::create(&system, QStringLiteral("DebugMpiRunStartupHandler")));
    // As the system model connects them.
    connect(&system, &VSystem2::initStarted, handler.get(), &StartupHandler::initStarted);
    connect(&system, &VSystem2::initCompleted, handler.get(), &StartupHandler::initCompleted);
    connect(&system, &VSystem2::allDone, handler.get(), &StartupHandler::allDone);

    for (int i = 0; i < events.size(); ++i) {
        const QString &event = events.at(i);
        if (event.startsWith(QLatin1String("expect"))) {
            // mid(6) cuts off "expect" and keeps a sign, so "expect-1" gives -1; mid(7) does the
            // same for "started".
            handler->setExpectedProcessCount(event.mid(6).toInt());
        } else if (event.startsWith(QLatin1String("started"))) {
            const auto r = reply(initStartedText(event.mid(7).toInt()));
            QVERIFY(r);
            // Sender and receiver live in one thread, so the slot runs inside this emit, while r
            // still owns the reply.
            emit system.initStarted(static_cast<InitStartedResponse *>(r.data()));
        } else if (event == QLatin1String("identify") || event == QLatin1String("plain")) {
            const auto r = reply(initSucceededText(event == QLatin1String("identify") ? QStringLiteral("yes")
                                                                                       : QStringLiteral("no")));
            QVERIFY(r);
            emit system.initCompleted(static_cast<InitSucceededResponse *>(r.data()));
        } else if (event.startsWith(QLatin1String("err"))) {
            Exception error(18002, QStringLiteral("failed"));
            // Called directly instead of through a signal; the flag tells whether the error came
            // from the starter.
            handler->criticalException(&error, event == QLatin1String("errStarter"));
        } else {
            QFAIL(qPrintable(QStringLiteral("unknown event ") + event));
        }
        QVERIFY2(system.sent.size() == plays.at(i),
                 qPrintable(QStringLiteral("after event %1 (%2): %3 plays").arg(i).arg(event).arg(system.sent.size())));
    }
    emit system.allDone();

    // Checks the address of each play: it goes to the debugger at the starter's own path and asks
    // for a response.
    for (const SentCommand &c : qAsConst(system.sent)) {
        QCOMPARE(c.name, QStringLiteral("play"));
        QCOMPARE(c.target, QStringLiteral("debugger"));
        QCOMPARE(c.path, QStringLiteral("0.1"));
        QVERIFY(c.responseRequired);
    }
    // Hiding follows from identification, not from the play: the row with the negative count never
    // plays, yet its starter must be hidden too. Disposition 1 is more than setHidden(true) gives,
    // which by itself leaves 0.
    if (events.contains(QStringLiteral("identify"))) {
        // The starter is hidden and played by its owner.
        QVERIFY(starter.isHidden());
        QCOMPARE(starter.getDisposition(), 1);
        QVERIFY(VMaster::isInHiddenSet(&starter));
    }
}

void TestStartupHandler::secondIdentificationKeepsTheFirstMaster()
{
    RecordingSystem system(2);
    VMaster first(QStringLiteral("0.1"));
    VMaster second(QStringLiteral("0.2"));
    DebugMpiRunStartupHandler handler(&system);

    // An identifying reply before the system model marked a starter holds
    // nothing and does not fail.
    auto r = reply(initSucceededText(QStringLiteral("yes")));
    handler.initCompleted(static_cast<InitSucceededResponse *>(r.data()));
    auto started = reply(initStartedText(2));
    handler.initStarted(static_cast<InitStartedResponse *>(started.data()));
    // The count is complete at 2 of 2 with no master held, so the play is remembered as pending
    // instead of being sent or dropped.
    QVERIFY(handler.isPlayPending());
    QVERIFY(system.sent.isEmpty());

    system.setStarterMaster(&first);
    // The same reply delivered again now finds a starter, and the pending play goes out to it
    // immediately.
    handler.initCompleted(static_cast<InitSucceededResponse *>(r.data()));
    QCOMPARE(system.sent.size(), 1);
    QCOMPARE(system.sent.at(0).path, QStringLiteral("0.1"));

    system.setStarterMaster(&second);
    // Once played, the handler ignores a new starter: the second master stays visible with its
    // initial disposition of 2.
    handler.initCompleted(static_cast<InitSucceededResponse *>(r.data()));
    QVERIFY(!second.isHidden());
    QCOMPARE(second.getDisposition(), 2);
    Exception error(18001, QStringLiteral("x"));
    handler.criticalException(&error, false);
    QCOMPARE(system.sent.size(), 1);
    QVERIFY(handler.hasPlayed());
}

void TestStartupHandler::initStartedReply()
{
    // The version contains "$1", which must come through parsing unchanged.
    const auto r = reply(QStringLiteral("<response name=\"init started\" targetpid=\"812\" "
                                        "backend_version=\"9.1$1\" count=\"3\"/>"));
    auto *started = dynamic_cast<InitStartedResponse *>(r.data());
    QVERIFY(started);
    QCOMPARE(started->targetPid(), 812);
    QCOMPARE(started->backendVersion(), QStringLiteral("9.1$1"));
    QCOMPARE(started->count(), 3);

    // Without attributes: no pid, an empty version, the count of one.
    const auto bare = reply(QStringLiteral("<response name=\"init started\"/>"));
    auto *b = dynamic_cast<InitStartedResponse *>(bare.data());
    QVERIFY(b);
    QCOMPARE(b->targetPid(), 0);
    QVERIFY(b->backendVersion().isEmpty());
    QCOMPARE(b->count(), 1);
    // A pid of 0 is left out of the written text, whereas an empty version is still written.
    QVERIFY(!b->toString().contains(QStringLiteral("targetpid")));
    QVERIFY(b->toString().contains(QStringLiteral("backend_version")));

    // Equal versions merge (pids differ: 0, paths cleared); others do not.
    InitStartedResponse one;
    InitStartedResponse two;
    one.setTargetPid(1);
    two.setTargetPid(2);
    one.setPath(QStringLiteral("0"));
    two.setPath(QStringLiteral("1"));
    // Both replies are default-constructed and so carry equal versions. The merge adds their
    // counts, 1 + 1 = 2, and drops the pid and path that no longer describe a single process.
    QVERIFY(one.merge(nullptr, &two));
    QCOMPARE(one.targetPid(), 0);
    QCOMPARE(one.path(), QString());
    QCOMPARE(one.count(), 2);
    // The parsed reply has an empty version, so the merge is refused, and a refusal must leave the
    // count at 2.
    QVERIFY(!one.merge(nullptr, b));
    QCOMPARE(one.count(), 2);
}

void TestStartupHandler::initSucceededReply_data()
{
    QTest::addColumn<QString>("parameter");
    QTest::addColumn<bool>("special");
    QTest::newRow("yes") << QStringLiteral("<parameter name=\"special_first_init\" type=\"bool\">yes</parameter>")
                         << true;
    QTest::newRow("no") << QStringLiteral("<parameter name=\"special_first_init\" type=\"bool\">no</parameter>")
                        << false;
    // The value is compared with its case: "Yes" does not count as "yes".
    QTest::newRow("Yes") << QStringLiteral("<parameter name=\"special_first_init\" type=\"bool\">Yes</parameter>")
                         << false;
    // The declared type matters as well as the value, so a "yes" typed as QString reads as false.
    QTest::newRow("wrong type")
        << QStringLiteral("<parameter name=\"special_first_init\" type=\"QString\">yes</parameter>") << false;
    QTest::newRow("absent") << QString() << false;
}

void TestStartupHandler::initSucceededReply()
{
    QFETCH(QString, parameter);
    QFETCH(bool, special);
    const auto r = reply(QStringLiteral("<response name=\"init succeeded\"><process path=\"0\" pid=\"1\" rank=\"0\"/>%1"
                                        "</response>")
                             .arg(parameter));
    auto *succeeded = dynamic_cast<InitSucceededResponse *>(r.data());
    QVERIFY(succeeded);
    QCOMPARE(succeeded->specialFirstInit(), special);

    // Written and read back.
    const auto again = reply(succeeded->toString());
    auto *copy = dynamic_cast<InitSucceededResponse *>(again.data());
    QVERIFY(copy);
    QCOMPARE(copy->specialFirstInit(), special);
}

void TestStartupHandler::hiddenMasters()
{
    // Allocated on the heap because the test deletes it midway, to see that destruction takes it
    // out of the hidden set.
    auto *master = new VMaster(QStringLiteral("0"));
    QCOMPARE(master->getDisposition(), 2);
    QCOMPARE(master->rank(), -6);
    master->setHidden(true);
    // Repeating the call has no further effect; the disposition goes from 2 to 0 once.
    master->setHidden(true);
    QCOMPARE(master->getDisposition(), 0);
    master->setDisposition(1);
    // Hiding a master that is already hidden must not reset a disposition set in between, so 1
    // stays 1.
    master->setHidden(true);
    QCOMPARE(master->getDisposition(), 1);
    master->setHidden(false);
    // Showing it again restores 2, not the 1 it had while hidden.
    QCOMPARE(master->getDisposition(), 2);
    QVERIFY(!VMaster::isInHiddenSet(master));
    master->setHidden(true);
    QVERIFY(VMaster::isInHiddenSet(master));
    // Kept for its address alone; the object it points to is gone by the time the set is searched.
    const VMaster *gone = master;
    delete master;
    QVERIFY(!VMaster::isInHiddenSet(gone));

    // Without a system model a play goes nowhere.
    VMaster lone(QStringLiteral("1"));
    // Holds because the systems of the earlier tests were local variables and are destroyed by
    // now.
    QVERIFY(!VSystem2::instance());
    lone.play();
}

CORVETH_TEST_GUILESS_MAIN(TestStartupHandler)
#include "tst_startuphandler.moc"
