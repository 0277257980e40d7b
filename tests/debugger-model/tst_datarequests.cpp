// The master's requests that carry a memory kind or an array: how each is
// named, addressed and given its arguments.

#include "modelsession.h"

#include "protocol/replies/arrayexpression.h"
#include "protocol/replies/memorytype.h"
#include "debugger/model/action.h"
#include "testmain.h"

#include <QSignalSpy>

#include <QtTest>

#include <functional>

// A pointer, unlike the master-request table's type: the tests share one
// build batch.
typedef std::function<void(VMaster *)> DataRequest;
// Lets Qt Test keep a DataRequest in a data column and fetch it again. It has to stand outside the
// unnamed namespace and before the first addColumn<DataRequest>().
Q_DECLARE_METATYPE(DataRequest)

namespace {

// An array with different values for each dimension, so that swapped lists show up in the written
// text: minimums 0 and -2, maximums 9 and 2, axes 1 and 0. The expression contains a line break on
// purpose, which the expected texts show as a space.
ArrayExpression twoDimensions()
{
    return ArrayExpression(QStringLiteral("a[$i]\n[$j]"), QStringList{QStringLiteral("$i"), QStringLiteral("$j")}, 1,
                           QVector<qint64>{0, -2}, QVector<qint64>{9, 2}, QVector<int>{1, 0}, true,
                           QStringList{QStringLiteral("lo")}, QStringList(), QString(), QStringLiteral("hi($i)"));
}

} // namespace

class TestDataRequests : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { installScriptedLaunchSide(); }

    // Each row holds a request and the text that describeLast() should give for it. requests()
    // makes a fresh session per row and passes in the master of rank 2.
    void requests_data()
    {
        QTest::addColumn<DataRequest>("request");
        QTest::addColumn<QString>("written");
        // The parameter type turns each lambda into a DataRequest before it is stored. The column
        // expects exactly that type, and a lambda has a type of its own.
        const auto row = [](const char *name, DataRequest request, const char *written) {
            QTest::newRow(name) << request << QString::fromUtf8(written);
        };
        // The lambdas capture the set by value because they run in requests(), after this function
        // has returned.
        const ProcessSet set(QStringLiteral("0-1"));
        row("memory statistics: the limit as a text",
            [set](VMaster *m) { m->getMemoryStatistics(MemoryType(MemoryType::Gpu, 1), set, 20); },
            "get memory statistics debugger 0-1 yes: device_id=1; kind=gpu; limit=20");
        // The two optional limits are missing from the text when they are not passed, whereas
        // leakReport is written even when false.
        row("memory usage without the optional limits",
            [set](VMaster *m) { m->getMemoryUsage(MemoryType(), set, 5, QStringList{QStringLiteral("my_alloc")}); },
            "get memory usage debugger 0-1 yes: customAllocators=my_alloc; device_id=0; kind=host; leakReport=false; "
            "limit=5");
        // Here 5, 3 and 4 become limit, locationLimit and traceLimit. An empty allocator list is
        // still written, as a key without a value.
        row("memory usage with limits",
            [set](VMaster *m) { m->getMemoryUsage(MemoryType(), set, 5, QStringList(), nullptr, true, 3, 4); },
            "get memory usage debugger 0-1 yes: customAllocators=; device_id=0; kind=host; leakReport=true; "
            "limit=5; locationLimit=3; traceLimit=4");
        // This request takes no process set and goes to the master's own rank, hence 2 where the
        // other rows have 0-1.
        row("pointers of an address", [](VMaster *m) { m->getPointersForAddress(MemoryType(), QStringLiteral("0x10"), 7, 2); },
            "get pointers debugger 2 yes: device_id=0; key=0x10; kind=host; limit=7; siteLimit=2");
        // Shows what is written even for a bare expression: sparse, z column major and the lists
        // replacees, zmaxs and zmins. The remaining flags, the y lists and the filter are left out
        // when false or empty.
        row("array without flags or y lists",
            [set](VMaster *m) {
                m->evaluateArrayExpression(set, QString(), ArrayExpression(QStringLiteral("a")), {}, {}, {}, {}, false,
                                          false, false, false, false, false, false);
            },
            "evaluate array expression debugger 0-1 yes: expression=a; replacees=; sparse=false; z column major=false; "
            "zmaxs=; zmins=");
        // The four short lists arrive as ymins=0, ymaxs=9, yorigin=1 and yextents=4. All flags are
        // true, so each of their names has to appear.
        row("array with everything",
            [set](VMaster *m) {
                m->evaluateArrayExpression(set, QStringLiteral("$i > 2"), twoDimensions(), {0}, {9}, {1}, {4}, true,
                                          true, true, true, true, true, true);
            },
            "evaluate array expression debugger 0-1 yes: axes=1,0; binary=true; convert to double=true; "
            "distributed dimension count=1; expression=a[$i] [$j]; extend=true; filter=$i > 2; "
            "force row major=true; replacees=$i,$j; send progress=true; single dimension blocks=true; sparse=true; "
            "yextents=4; ymaxs=9; ymins=0; yorigin=1; z column major=true; zmaxexprdep=hi($i); zmaxs=9,2; "
            "zminexprsindep=lo; zmins=0,-2");
        // Uses the same array as the row above, but a statistics request writes neither its axes
        // nor any of the flags.
        row("array statistics",
            [set](VMaster *m) { m->evaluateArrayExpressionStatistics(set, QString(), twoDimensions()); },
            "evaluate array expression statistics debugger 0-1 yes: distributed dimension count=1; "
            "expression=a[$i] [$j]; replacees=$i,$j; zmaxexprdep=hi($i); zmaxs=9,2; zminexprsindep=lo; zmins=0,-2");
    }
    // Requests of the process model to a set: the paused members, or the
    // whole set where the request does not wait for a pause.
    void setRequests_data()
    {
        QTest::addColumn<DataRequest>("request");
        QTest::addColumn<QString>("written");
        const auto row = [](const char *name, DataRequest request, const char *written) {
            QTest::newRow(name) << request << QString::fromUtf8(written);
        };
        // setRequests() marks rank 1 as running before it makes the request. An expected "0,2"
        // therefore means that the running member was left out, and "0-2" that the request went to
        // the whole set.
        const ProcessSet all(QStringLiteral("0-2"));
        row("array of the paused members",
            [all](VMaster *) {
                VProcess::evaluateArrayExpression(all, QString(), ArrayExpression(QStringLiteral("a")), {}, {}, {}, {},
                                                  false, false, false, false, false, false, false, nullptr);
            },
            "evaluate array expression debugger 0,2 yes: expression=a; replacees=; sparse=false; "
            "z column major=false; zmaxs=; zmins=");
        row("kernel dimensions", [all](VMaster *) { VProcess::getMaxKernelDimensions(all, nullptr); },
            "max_kernel_dimensions debugger 0,2 yes: ");
        row("memory debugging settings to the whole set",
            [all](VMaster *) {
                VProcess::setMemoryDebuggingSettings(all, QLatin1String(""), QStringList{QStringLiteral("leak")});
            },
            "set memory debugging settings debugger 0-2 -: cuda=false; settings=; suppressions=leak");
        row("memory debugging settings without settings",
            [all](VMaster *) { VProcess::setMemoryDebuggingSettings(all, QString(), QStringList()); },
            "set memory debugging settings debugger 0-2 -: cuda=false");
        // The six numbers are three block and three thread coordinates in the order bx, by, bz,
        // tx, ty, tz. A default index, as in the next row, leaves all six out.
        row("a gpu thread by index",
            [all](VMaster *) { VProcess::setGpuThread(all, QStringLiteral("k"), GpuThreadIdx(1, 0, 0, 2, 0, 0), nullptr); },
            "set gpu thread debugger 0,2 yes: bx=1; by=0; bz=0; current proc=0; kernel=k; tx=2; ty=0; tz=0");
        row("a gpu thread without an index",
            [all](VMaster *) { VProcess::setGpuThread(all, QStringLiteral("k"), GpuThreadIdx(), nullptr); },
            "set gpu thread debugger 0,2 yes: current proc=0; kernel=k");
        // Asked of a single process, the request goes out although rank 1 is running, so the pause
        // filter of the set requests does not apply here.
        row("disassembly of a symbol", [](VMaster *) { VProcess::fromRank(1)->disassemble(QStringLiteral("main"), nullptr, false); },
            "disassemble debugger 1 yes: symbol=main");
        // The interleaved form has a command name of its own, and the symbol is not written as an
        // argument.
        row("interleaved disassembly", [](VMaster *) { VProcess::fromRank(1)->disassemble(QStringLiteral("main"), nullptr, true); },
            "disassemble /m debugger 1 yes: ");
    }
    void setRequests()
    {
        QFETCH(DataRequest, request);
        QFETCH(QString, written);
        ModelSession session(3, true);
        VProcess::setProcessesRunning(ProcessSet(1), true);
        // The rows for sets go through VProcess and ignore the master, so null is enough. A new
        // row in that table must not use its parameter.
        request(nullptr);
        QCOMPARE(session.describeLast(), written);
        session.system->cancelOutstandingCommands(VProcess::allProcesses());
    }

    // With both processes running, no paused member is left to ask. The action has to complete
    // within the call itself, since there is no settle() before the check, and no command may be
    // sent. Otherwise a caller would wait for a reply that cannot come.
    void anArrayOfNoPausedProcessSettlesItsAction()
    {
        ModelSession session(2);
        VProcess::setProcessesRunning(ProcessSet(QStringLiteral("0-1")), true);
        auto *action = new Action;
        QSignalSpy completed(action, &Action::actionCompleted);
        VProcess::evaluateArrayExpressionStatistics(ProcessSet(QStringLiteral("0-1")), QString(),
                                                    ArrayExpression(QStringLiteral("a")), action);
        QCOMPARE(completed.count(), 1);
        QVERIFY(!session.sentNames().contains(QStringLiteral("evaluate array expression statistics")));
    }

    void requests()
    {
        QFETCH(DataRequest, request);
        QFETCH(QString, written);
        // Three processes are needed for rank 2 to exist.
        ModelSession session(3);
        request(VMaster::fromRank(2));
        QCOMPARE(session.describeLast(), written);
        // No answer is scripted for these commands, so the wait for a reply is cancelled before
        // the session ends.
        session.system->cancelOutstandingCommands(VProcess::allProcesses());
    }
};

CORVETH_TEST_GUILESS_MAIN(TestDataRequests)
#include "tst_datarequests.moc"
