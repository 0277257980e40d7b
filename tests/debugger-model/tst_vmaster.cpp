// The debugger master: the rank table, hiding, and how every request is
// named, addressed and given its arguments (one table of cases, each sent
// through the system model to the scripted launch side).

#include "modelsession.h"

#include "testmain.h"

#include <QtTest>

#include <functional>
#include <memory>
#include <vector>

// Checks the debugger master from two sides. The rank table is static and is tested through
// setRank, fromRank and its size, with masters that are moved, overwritten and destroyed. Requests
// are tested by what they send: each row of requests_data carries a function and the expected
// command, and requests() picks a master with or without a process, runs the function on it and
// compares the last command sent. Request is declared as a metatype so that a test column can hold
// it.
typedef std::function<void(VMaster &)> Request;
Q_DECLARE_METATYPE(Request)

class TestVMaster : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { installScriptedLaunchSide(); }
    // Qt Test runs this after each test function and each data row, so the table sizes checked
    // below do not depend on which tests ran before.
    void cleanup() { VMaster::clearTables(); }

    void aNewMaster()
    {
        VMaster master(QStringLiteral("0.4"));
        // A master that was never given a rank reports -6, and rankTable() checks that looking up
        // -6 finds nothing.
        QCOMPARE(master.rank(), -6);
        QCOMPARE(master.pid(), -1);
        QCOMPARE(master.hostName(), QString());
        QCOMPARE(master.getDisposition(), 2);
        QVERIFY(!master.isHidden());
    }

    void rankTable()
    {
        auto *master = new VMaster(QStringLiteral("0.3"));
        master->setRank(3, true);
        // The size is the highest rank plus six: 3 gives 9 here, and 19999 gives 20005 in
        // rankTableGrowsGeometrically. That leaves five places below rank 0.
        QCOMPARE(VMaster::rankTableSize(), 9);
        QCOMPARE(VMaster::fromRank(3), master);
        // A rank past the end and one below the lowest place both give null instead of reading
        // outside the table.
        QVERIFY(!VMaster::fromRank(9));
        QVERIFY(!VMaster::fromRank(-6));
        // Hidden masters beyond the table's lowest place are kept beside it.
        VMaster low(QStringLiteral("0.9"));
        low.setRank(-7, true);
        QCOMPARE(VMaster::rankTableSize(), 9);
        QCOMPARE(VMaster::fromRank(-7), &low);
        // A destroyed master is not found any more.
        delete master;
        QVERIFY(!VMaster::fromRank(3));
    }

    // A master is found at the rank it was last registered at only, and
    // leaves no place behind when destroyed, whatever its rank became.
    void reregisteredMaster()
    {
        auto a = std::make_unique<VMaster>(QStringLiteral("0.0"));
        auto b = std::make_unique<VMaster>(QStringLiteral("0.1"));
        a->setRank(0, true);
        b->setRank(1, true);
        // Ranks swapped: each place holds the master registered there last.
        a->setRank(1, true);
        // The place b leaves is 1, where a now stands. Emptying it without looking who holds it
        // would lose a, and fromRank(1) would be null.
        b->setRank(0, true);
        QCOMPARE(VMaster::fromRank(0), b.get());
        QCOMPARE(VMaster::fromRank(1), a.get());
        // Moved to a free rank: its old place is empty.
        a->setRank(7, true);
        QVERIFY(!VMaster::fromRank(1));
        QCOMPARE(VMaster::fromRank(7), a.get());
        // This moves a out of the table to the masters kept beside it, so the place at 7 must be
        // emptied although no table place is taken in exchange.
        a->setRank(-8, true);
        QVERIFY(!VMaster::fromRank(7));
        QCOMPARE(VMaster::fromRank(-8), a.get());
        // A rank set without registering leaves the place where it is.
        b->setRank(4, false);
        QCOMPARE(VMaster::fromRank(0), b.get());
        a.reset();
        // By now b has rank 4 but is still registered at 0. Removal has to go by the registered
        // place; going by the rank would leave a pointer to a destroyed master at 0.
        b.reset();
        QVERIFY(!VMaster::fromRank(-8));
        QVERIFY(!VMaster::fromRank(0));
    }

    // Ranks registered in rising order grow the table geometrically: the
    // table moves a few times, not once every few dozen ranks.
    void rankTableGrowsGeometrically()
    {
        // The vector keeps all masters alive to the end, since a destroyed one would leave the
        // table and the last lookup needs number 12345.
        std::vector<std::unique_ptr<VMaster>> masters;
        int growths = 0;
        int capacity = VMaster::rankTableCapacity();
        for (int rank = 0; rank < 20000; ++rank) {
            masters.push_back(std::make_unique<VMaster>(QStringLiteral("0.%1").arg(rank)));
            masters.back()->setRank(rank, true);
            if (VMaster::rankTableCapacity() != capacity)
                ++growths;
            capacity = VMaster::rankTableCapacity();
        }
        QCOMPARE(VMaster::rankTableSize(), 20005);
        // Doubling from a single place passes 20005 after 15 growths, while adding 64 places at a
        // time would take more than 300. The limit of 20 tells the two apart.
        QVERIFY2(growths <= 20, qPrintable(QString::number(growths)));
        QCOMPARE(VMaster::fromRank(12345), masters[12345].get());
    }

    void hiding()
    {
        VMaster master(QStringLiteral("0.1"));
        master.setHidden(true);
        // Hiding twice counts as once: the single setHidden(false) below is enough to take the
        // master out of the hidden set.
        master.setHidden(true);
        QVERIFY(VMaster::isInHiddenSet(&master));
        QCOMPARE(master.getDisposition(), 0);
        master.setDisposition(1);
        // The master is hidden already, so this leaves the disposition of 1 set in between alone
        // and does not put it back to 0. Showing the master then gives 2, the value of a new one.
        master.setHidden(true);
        QCOMPARE(master.getDisposition(), 1);
        master.setHidden(false);
        QCOMPARE(master.getDisposition(), 2);
        QVERIFY(!VMaster::isInHiddenSet(&master));
    }

    void requests_data()
    {
        QTest::addColumn<bool>("withProcess");
        QTest::addColumn<Request>("request");
        QTest::addColumn<QString>("written");

        // Taking the request as a Request turns the lambda into the column's type here; streamed
        // directly, each lambda would have a type of its own that does not match the column.
        const auto row = [](const char *name, bool withProcess, Request request, const char *written) {
            QTest::newRow(name) << withProcess << request << QString::fromUtf8(written);
        };
        // A master without a process is addressed by its path, written @0.2, and one with a
        // process by its rank, written 2.
        row("pause without a process", false, [](VMaster &m) { m.pause(); }, "pause debugger @0.2 -: ");
        row("pause of a process", true, [](VMaster &m) { m.pause(); }, "pause debugger 2 -: ");
        row("play by path", false, [](VMaster &m) { m.play(); }, "play debugger @0.2 yes: ");
        // A step type of 0 is written as instruction, and no depth appears since none is given.
        row("step into by instruction", true, [](VMaster &m) { m.stepInto(nullptr, 0); },
            "step into debugger 2 yes: step type=instruction");
        row("step over depth", true, [](VMaster &m) { m.stepOverDepth(4); },
            "step over debugger 2 yes: depth=4; step type=sourceline");
        row("step out", true, [](VMaster &m) { m.stepOut(); }, "step out debugger 2 yes: ");
        row("get threads", true, [](VMaster &m) { m.getThreads(); }, "get threads debugger 2 yes: ");
        row("get threads without stacks", true, [](VMaster &m) { m.getThreads(nullptr, 0, false); },
            "get threads debugger 2 yes: disable frame adjust=yes; stacks=no");
        row("checkpoint of a set", true, [](VMaster &m) { m.checkpoint(ProcessSet(QStringLiteral("0-2")), 7); },
            "checkpoint debugger 0-2 yes: checkpoint id=7");
        row("signal to the process", true, [](VMaster &m) { m.sendSignal(15, true); },
            "send_signal zozaz 2 -: all threads=yes; signal_target=process; signum=15");
        // The line break stays in input for the target, whereas in the condition below it becomes
        // a space: "i >\n2" is sent as "i > 2".
        row("target input unchanged", false, [](VMaster &m) { m.sendToTarget(QStringLiteral("a\nb")); },
            "send_to_target zozaz @0.2 -: target input=a\nb");
        row("condition without file and line", true,
            [](VMaster &m) { m.setCondition(3, QString(), -1, QStringLiteral("i >\n2")); },
            "set condition debugger 2 yes: breakpoint=3; condition=i > 2");
        row("condition at line 0", true, [](VMaster &m) { m.setCondition(3, QStringLiteral("a.c"), 0, QString()); },
            "set condition debugger 2 yes: breakpoint=3; condition=; file=a.c; line=0");
        row("language auto", true, [](VMaster &m) { m.setLanguage(0); }, "set language debugger 2 -: ");
        row("language fortran", true, [](VMaster &m) { m.setLanguage(3); },
            "set language debugger 2 -: language=fortran");
        row("stop on fork", true, [](VMaster &m) { m.setStopOnFork(false); }, "set stop on fork debugger 2 -: on=no");
        // A limit of 0 is sent as such; only the -1 of the next row means no limit and drops the
        // argument.
        row("expression with limit 0", true, [](VMaster &m) { m.getExpressionWithLimits(QStringLiteral("x"), 0, nullptr); },
            "evaluate expression debugger 2 yes: expression=x; limit=0");
        row("expression without limit", true,
            [](VMaster &m) { m.getExpressionWithLimits(QStringLiteral("x"), -1, nullptr); },
            "evaluate expression debugger 2 yes: expression=x");
        // Line breaks inside an expression become spaces before the list is joined with commas.
        row("expression list on one line each", true,
            [](VMaster &m) { m.getExpressionListSilent(QStringList{QStringLiteral("a\nb"), QStringLiteral("c")}, nullptr); },
            "evaluate expression list debugger 2 yes: expressions=a b,c; lazy=yes; silent=true");
        row("compare with nothing optional", true,
            [](VMaster &m) { m.getExpressionForCPC(QStringLiteral("x"), QString(), QString(), 0, nullptr); },
            "evaluate expression debugger 2 yes: aggregates=no; expression=x; statistics=yes; want_ptr_loc=yes");
        row("compare with an empty minimum", true,
            [](VMaster &m) {
                // The minimum is empty but not null, so "min=" is written, while the null QString
                // after it adds nothing. With true for the ranks, "ranks=yes" is sent and
                // "statistics=yes" is not.
                m.getExpressionForCPC(ProcessSet(QStringLiteral("0-1")), QStringLiteral("x"), QString(),
                                      QLatin1String(""), QString(), 0, true, nullptr);
            },
            "evaluate expression debugger 0-1 yes: aggregates=no; expression=x; min=; ranks=yes; want_ptr_loc=yes");
        // Here a null filter is written all the same, as "filter=", unlike the null limits of the
        // compare rows.
        row("sample with an empty filter", true,
            [](VMaster &m) { m.sampleExpression(ProcessSet(2), QStringLiteral("x"), QString(), 0.25, nullptr); },
            "sample expression debugger 2 yes: aggregates=no; expression=x; filter=; probability=0.25; statistics=yes");
        row("buckets unchanged", true,
            [](VMaster &m) {
                m.fillCPCBuckets(ProcessSet(2), QStringLiteral("x"), QString(), QStringList{QStringLiteral("1\n2")}, nullptr);
            },
            "fill cpc buckets debugger 2 yes: aggregates=no; buckets=1\n2; counts=yes; expression=x");
        row("messages with the master's rank", true,
            [](VMaster &m) { m.getMessages(QStringList{QStringLiteral("/lib")}); },
            "get messages debugger 2 yes: rank=2; search path=/lib");
    }
    void requests()
    {
        QFETCH(bool, withProcess);
        QFETCH(Request, request);
        QFETCH(QString, written);
        // Three processes give the ranks 0 to 2, so fromRank(2) finds the last one; with none, the
        // hidden master at -1 takes the requests.
        ModelSession session(withProcess ? 3 : 0);
        VMaster hidden(QStringLiteral("0.2"));
        hidden.setRank(-1, true);
        VMaster &master = withProcess ? *VMaster::fromRank(2) : hidden;
        request(master);
        QCOMPARE(session.describeLast(), written);
        // No answer is scripted for these commands, so those still waiting for one are cancelled
        // before the session ends.
        session.system->cancelOutstandingCommands(VProcess::allProcesses());
    }

    void nodeIdIsWrittenDirectly()
    {
        ModelSession session;
        VMaster master(QStringLiteral("0.7"));
        master.setNodeId(12);
        const QString text = session.lastSent().text;
        // The values stand as attributes of the command element itself, so the raw text is
        // searched instead of using describeLast().
        QVERIFY(text.contains(QLatin1String("<command target=\"zozaz\" name=\"set node id\" nodeid=\"12\" path=\"0.7\"/>")));
        QCOMPARE(session.lastSent().uid, -1);
    }
};

CORVETH_TEST_GUILESS_MAIN(TestVMaster)
#include "tst_vmaster.moc"
