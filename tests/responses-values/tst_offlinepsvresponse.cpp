// The merged stack tree of unattended sessions: answers of two processes
// read through the reply factory and merged with the command's current
// rank, which decides whose variables a node keeps; written back and read
// again; trees built locally from threads.

#include "protocol/commands/command.h"
#include "protocol/replies/offlinepsvresponse.h"
#include "protocol/replies/threadsresponse.h"
#include "protocol/replies/variable.h"
#include "protocol/replies/variablesresponse.h"
#include "testmain.h"
#include "valuesfixtures.h"

#include <QTest>

using namespace ValuesFixtures;

namespace {

// Checks how OfflinePSVResponse keeps, for each node of the stack tree, one thread and the
// variables seen there, and what becomes of them in a merge. Fixtures of two ranks are read, the
// second is merged into the first with a command that may name the current rank, and the nodes are
// then reached from offlineRoot() by child index. An unexpected stop decides first, then the
// current rank, then the lower rank. The cast gives null for a node of another kind, so tests can
// check the kind along with the position.
OfflinePSVModelItem *offlineChild(PSVModelItem *item, int index)
{
    return dynamic_cast<OfflinePSVModelItem *>(item->child(index));
}

// The variable names of a node's variables, with their value texts.
QString variablesText(const OfflinePSVModelItem *item)
{
    // A null node and a node without variables both read as "none", so the helper can be given the
    // result of offlineChild() directly.
    if (!item || !item->variables())
        return QStringLiteral("none");
    QStringList parts;
    for (const Variable *variable : item->variables()->values()) {
        // The values of one variable are joined with a bar and the variables with a blank: i with
        // the values 0 and 1 gives i=0|1.
        QStringList texts;
        for (const Value *value : variable->allValues())
            texts << value->text();
        parts << variable->name() + QLatin1Char('=') + texts.join(QLatin1Char('|'));
    }
    return parts.join(QLatin1Char(' '));
}

} // namespace

class TestOfflinePSVResponse : public QObject
{
    Q_OBJECT

private slots:
    void readAndWrite();
    void unexpectedStopWins();
    void currentRank_data();
    void currentRank();
    void nullMerge();
    void builtFromThreads();
};

void TestOfflinePSVResponse::readAndWrite()
{
    const auto reply = fromFixture<OfflinePSVResponse>("offline_psv_rank0.xml");
    QVERIFY(reply);
    OfflinePSVModelItem *main = offlineChild(reply->offlineRoot(), 0);
    QVERIFY(main);
    QCOMPARE(main->variablesThread(), 1);
    QCOMPARE(variablesText(main), QStringLiteral("i=0"));
    QCOMPARE(main->variablesRank(), 0);
    // The root carries a rank as well, and further down its thread is compared after the round
    // trip.
    QCOMPARE(reply->offlineRoot()->variablesRank(), 0);
    QCOMPARE(variablesText(offlineChild(main, 0)), QStringLiteral("step=3"));

    const auto again = roundTrip(*reply);
    QVERIFY(again);
    OfflinePSVModelItem *readMain = offlineChild(again->offlineRoot(), 0);
    QVERIFY(readMain);
    QCOMPARE(variablesText(readMain), QStringLiteral("i=0"));
    QCOMPARE(readMain->variablesThread(), 1);
    QCOMPARE(variablesText(offlineChild(readMain, 0)), QStringLiteral("step=3"));
    QCOMPARE(again->offlineRoot()->variablesThread(), 1);
}

void TestOfflinePSVResponse::unexpectedStopWins()
{
    const auto merged = fromFixture<OfflinePSVResponse>("offline_psv_rank0.xml");
    const auto other = fromFixture<OfflinePSVResponse>("offline_psv_rank1.xml");
    QVERIFY(merged && other);
    Command command(QStringLiteral("get parallel stack model"), QStringLiteral("debugger"));
    // Naming rank 0 makes the two rules disagree: by current rank thread 1 would stay, by the
    // unexpected stop thread 2 does.
    command.setArgument(QStringLiteral("current_rank"), 0);
    QVERIFY(merged->merge(&command, other.data()));
    // Rank 1 stopped unexpectedly below "main": its thread is kept there,
    // even though rank 0 is the current rank; the values of both meet.
    OfflinePSVModelItem *main = offlineChild(merged->offlineRoot(), 0);
    QVERIFY(main);
    QCOMPARE(main->variablesThread(), 2);
    // The choice of thread does not discard values: those of both ranks are listed under the one
    // variable.
    QCOMPARE(variablesText(main), QStringLiteral("i=0|1"));
    // One thread from each of the two processes has reached this node.
    QCOMPARE(main->threadCount(), qint64(2));
    QCOMPARE(merged->processes(), ProcessSet(0, 2));
    // Each value is counted once.
    for (const Value *value : main->variables()->values().first()->allValues())
        QCOMPARE(value->count(), 1);
}

// The thread number shows which rank was chosen: 1 stands for rank 0 and 2 for rank 1.
void TestOfflinePSVResponse::currentRank_data()
{
    QTest::addColumn<QVariant>("currentRank");
    QTest::addColumn<int>("thread");
    QTest::newRow("rank 1") << QVariant(1) << 2;
    QTest::newRow("rank 0") << QVariant(0) << 1;
    QTest::newRow("none given (rank 0)") << QVariant() << 1;
    // Rank 5 has no part in the merge, so the current rank cannot decide and rank 0 keeps its
    // thread.
    QTest::newRow("neither: the lower rank") << QVariant(5) << 1;
}

void TestOfflinePSVResponse::currentRank()
{
    QFETCH(QVariant, currentRank);
    QFETCH(int, thread);
    const auto merged = fromFixture<OfflinePSVResponse>("offline_psv_rank0.xml");
    // The mark of the unexpected stop is taken out, as it would win over the current rank in every
    // row. The blank before it is removed too, which leaves the rest of the tag as it was.
    const auto other = ReplyFixtures::fromText<OfflinePSVResponse>(
        text("offline_psv_rank1.xml").remove(QStringLiteral(" unexpectedStop=\"yes\"")));
    QVERIFY(merged && other);
    Command command(QStringLiteral("get parallel stack model"), QStringLiteral("debugger"));
    // An invalid QVariant stands for "none given": the argument is then left out of the command
    // altogether instead of being set to an empty value.
    if (currentRank.isValid())
        command.setArgument(QStringLiteral("current_rank"), currentRank);
    QVERIFY(merged->merge(&command, other.data()));
    OfflinePSVModelItem *main = offlineChild(merged->offlineRoot(), 0);
    QVERIFY(main);
    QCOMPARE(main->variablesThread(), thread);
    // The node below main must follow the same choice, so the rule holds further down the tree
    // too.
    QCOMPARE(offlineChild(main, 0)->variablesThread(), thread);
}

void TestOfflinePSVResponse::nullMerge()
{
    const auto reply = fromFixture<OfflinePSVResponse>("offline_psv_rank0.xml");
    // Without another reply the merge returns false, and processes and variables stay as read.
    QVERIFY(!reply->merge(nullptr, nullptr));
    QCOMPARE(reply->processes(), ProcessSet(0));
    QCOMPARE(variablesText(offlineChild(reply->offlineRoot(), 0)), QStringLiteral("i=0"));
}

void TestOfflinePSVResponse::builtFromThreads()
{
    const auto threads = ReplyFixtures::fromText<ThreadsResponse>(
        TestSupport::fixtureText(QStringLiteral("responses-core/threads-reply.xml")));
    QVERIFY(threads);
    OfflinePSVResponse reply;
    // The tree is filled straight from a threads reply, without parsing an offline reply first.
    reply.addThreads(*threads, true, false);
    QVERIFY(reply.offlineRoot()->childCount() > 0);
    // Frames made locally are nodes of the offline kind.
    QVERIFY(offlineChild(reply.offlineRoot(), 0));
}

CORVETH_TEST_GUILESS_MAIN(TestOfflinePSVResponse)
#include "tst_offlinepsvresponse.moc"
