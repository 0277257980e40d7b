// Parallel stack replies: the merged trees of two processes read, merged and
// written back; frame matching with and without addresses; trees built
// locally from the threads of one process, GPU threads included.

#include "datafixtures.h"
#include "protocol/replies/kyrpsvmodelitem.h"
#include "protocol/replies/psvresponse.h"
#include "protocol/replies/threadsresponse.h"
#include "testmain.h"

#include <QTest>

using namespace DataFixtures;

namespace PsvTest {

typedef QExplicitlySharedDataPointer<PSVResponse> PsvPtr;

// function:line[processes|gpu threads|marks](children)
QString itemSignature(const KyrPSVModelItem &item)
{
    QString text = item.position().function;
    if (item.position().line > 0)
        text += QLatin1Char(':') + QString::number(item.position().line);
    QString marks;
    if (item.isCurrentGroup())
        marks += QLatin1Char('g');
    if (item.isUnexpectedStop())
        marks += QLatin1Char('u');
    if (item.isOnUnexpectedStopPath())
        marks += QLatin1Char('p');
    text += QStringLiteral("[%1|%2|%3]").arg(item.processes().toString(), item.gpuThreadCounts().toString(), marks);
    QStringList children;
    for (PSVModelItem *child : item.children())
        children << itemSignature(*static_cast<KyrPSVModelItem *>(child));
    if (!children.isEmpty())
        text += QLatin1Char('(') + children.join(QLatin1Char(' ')) + QLatin1Char(')');
    return text;
}

QString signature(const PSVResponse &reply)
{
    return itemSignature(*reply.rootItem());
}

QExplicitlySharedDataPointer<ThreadsResponse> threads(const char *fixture)
{
    Response *reply = ResponseFactory::createResponse(TestSupport::fixtureText(QLatin1String(fixture)));
    return QExplicitlySharedDataPointer<ThreadsResponse>(dynamic_cast<ThreadsResponse *>(reply));
}

PsvPtr twoFrames(const char *rank, const char *address, const char *flag)
{
    return fromText<PSVResponse>(QStringLiteral("<response name=\"parallel stack model\" nodes=\"%1\" processes=\"%1=1\">"
                                                "<node function=\"main\" processes=\"%1=1\"%3>"
                                                "<node function=\"f\" address=\"%2\" processes=\"%1=1\"/></node></response>")
                                     .arg(QLatin1String(rank), QLatin1String(address), QLatin1String(flag)));
}

} // namespace PsvTest

using namespace PsvTest;

class TestPSVResponse : public QObject
{
    Q_OBJECT

private slots:
    void mergeTwoProcessesAndRoundTrip();
    void framesWithAddresses();
    void emptyAndNullReplies();
    void threadsOfOneProcess();
    void gpuThreadsByRanges();
    void countsAndMarks();
};

void TestPSVResponse::mergeTwoProcessesAndRoundTrip()
{
    PsvPtr merged = fromFixture<PSVResponse>("psv_rank0.xml");
    PsvPtr other = fromFixture<PSVResponse>("psv_rank1.xml");
    QVERIFY(merged && other);
    QVERIFY(!merged->isEmpty());
    QCOMPARE(signature(*merged), QStringLiteral("[0=2||p](main:20[0=2||p](work:8[0=1||u] MPI_Barrier[0=1||g]))"));
    QCOMPARE(merged->rootItem()->child(0)->child(0)->position().address, quint64(4198710));

    // Frames that differ only in address are one frame.
    QVERIFY(merged->merge(nullptr, other.data()));
    QCOMPARE(merged->processes().toString(), QStringLiteral("0-1"));
    QCOMPARE(signature(*merged),
             QStringLiteral("[0=2,1=1||p](main:20[0=2,1=1||p](work:8[0-1=1||u] MPI_Barrier[0=1||g]))"));
    QCOMPARE(merged->rootItem()->processCount(), 2);
    QCOMPARE(merged->rootItem()->threadCount(), qint64(3));

    PsvPtr back = roundTrip(*merged);
    QVERIFY(back);
    QCOMPARE(signature(*back), signature(*merged));
    QCOMPARE(back->processes().toString(), QStringLiteral("0-1"));
    QCOMPARE(back->rootItem()->child(0)->position().file.filePath(), QStringLiteral("/src/app.c"));
}

void TestPSVResponse::framesWithAddresses()
{
    // Addresses count once the item whose children are searched keeps them
    // apart; an address of 0 matches any.
    PsvPtr apart = twoFrames("0", "100", " merge_ignores_address=\"no\"");
    QVERIFY(!apart->rootItem()->child(0)->mergeIgnoresAddress());
    QVERIFY(apart->merge(nullptr, twoFrames("1", "200", "").data()));
    QCOMPARE(signature(*apart), QStringLiteral("[0-1=1||](main[0-1=1||](f[0=1||] f[1=1||]))"));
    QVERIFY(apart->merge(nullptr, twoFrames("2", "0", "").data()));
    QCOMPARE(signature(*apart), QStringLiteral("[0-2=1||](main[0-2=1||](f[0=1,2=1||] f[1=1||]))"));
    QVERIFY(apart->toString().contains(QStringLiteral("merge_ignores_address=\"no\"")));

    PsvPtr together = twoFrames("0", "100", "");
    QVERIFY(together->merge(nullptr, twoFrames("1", "200", "").data()));
    QCOMPARE(signature(*together), QStringLiteral("[0-1=1||](main[0-1=1||](f[0-1=1||]))"));
}

void TestPSVResponse::emptyAndNullReplies()
{
    PSVResponse fresh;
    QVERIFY(fresh.mergeIgnoresAddress());
    QVERIFY(fresh.rootItem()->mergeIgnoresAddress());
    QCOMPARE(fresh.uid(), -1);

    PsvPtr empty = fromText<PSVResponse>(QStringLiteral("<response name=\"parallel stack model\" nodes=\"7\"/>"));
    QVERIFY(empty && !empty->isEmpty());
    QCOMPARE(empty->rootItem()->childCount(), 0);
    PsvPtr tree = fromFixture<PSVResponse>("psv_rank0.xml");
    const QString before = signature(*tree);
    QVERIFY(tree->merge(nullptr, empty.data()));
    QCOMPARE(signature(*tree), before);
    QCOMPARE(tree->processes().toString(), QStringLiteral("0,7"));
    QVERIFY(!tree->merge(nullptr, nullptr));
    QCOMPARE(signature(*tree), before);
}

void TestPSVResponse::threadsOfOneProcess()
{
    QExplicitlySharedDataPointer<ThreadsResponse> process = threads("responses-core/threads-reply.xml");
    QVERIFY(process);
    PSVResponse built;
    built.addThreads(*process, true, true);
    // Rank 4: the thread in poll and the current thread stopped in work,
    // which is marked.
    QCOMPARE(signature(built), QStringLiteral("[4=2||p](poll:29[4=1||g] main:3[4=1||gp](work:7[4=1||gu]))"));
    QCOMPARE(built.rootItem()->child(0)->position().address, quint64(0x7f3a10));

    // Written and read back, the locally built tree is the same.
    PsvPtr back = roundTrip(built);
    QCOMPARE(signature(*back), signature(built));

    // Frames matched without addresses by default, with them on request.
    PSVResponse strict;
    KyrPSVModelItem *root = strict.setMergeIgnoresAddress(false);
    QVERIFY(!root->mergeIgnoresAddress());
    strict.addThreads(*process, false, false);
    QVERIFY(!strict.rootItem()->child(0)->mergeIgnoresAddress());
}

void TestPSVResponse::gpuThreadsByRanges()
{
    QExplicitlySharedDataPointer<ThreadsResponse> process = threads("responses-core/threads-gpu-reply.xml");
    QVERIFY(process);
    PSVResponse built;
    built.addThreads(*process, false, false);
    // The GPU thread counts its process once per thread and sums its GPU
    // threads over both ranges.
    QCOMPARE(signature(built), QStringLiteral("[0=2|0=64|](main:50[0=1||] saxpy:14[0=1|0=32|] saxpy:16[0=1|0=32|])"));
    QCOMPARE(built.rootItem()->gpuThreadCount(), qint64(64));
}

void TestPSVResponse::countsAndMarks()
{
    KyrPSVModelItem root;
    KyrPSVModelItem *frame = root.createChild(Position(QStringLiteral("f")));
    KyrPSVModelItem *leaf = frame->createChild(Position(QStringLiteral("g")));
    leaf->addProcessThread(5, 3, 8, false, false);
    leaf->addProcessThread(5, 3, 4, false, false);
    QCOMPARE(leaf->processes().toString(), QStringLiteral("5=1"));
    QCOMPARE(leaf->gpuThreadCounts().toString(), QStringLiteral("5=12"));
    leaf->addProcessThread(5, 4, 1, true, false);
    QCOMPARE(leaf->processes().toString(), QStringLiteral("5=2"));
    QVERIFY(leaf->isCurrentGroup());

    leaf->setUnexpectedStop(true);
    QVERIFY(leaf->isUnexpectedStop() && !leaf->isOnUnexpectedStopPath());
    QVERIFY(frame->isOnUnexpectedStopPath() && root.isOnUnexpectedStopPath());
    leaf->setUnexpectedStop(false);
    QVERIFY(leaf->isUnexpectedStop());

    // Merging adds counts of the same rank.
    KyrPSVModelItem a;
    a.addProcess(5, 2, false, false);
    KyrPSVModelItem b;
    b.addProcess(5, 2, false, false);
    a.merge(&b, nullptr);
    QCOMPARE(a.processes().toString(), QStringLiteral("5=4"));

    // A line of 0 is not written and reads back as none; "currentGroup"
    // counts only as "yes".
    PsvPtr read = fromText<PSVResponse>(QStringLiteral(
        "<response name=\"parallel stack model\"><node function=\"\" line=\"0\" currentGroup=\"YES\"/></response>"));
    const KyrPSVModelItem *node = static_cast<KyrPSVModelItem *>(read->rootItem()->child(0));
    QVERIFY(!node->isCurrentGroup());
    QCOMPARE(node->processCount(), 0);
    QVERIFY(!read->toString().contains(QStringLiteral("line=")));
}

CORVETH_TEST_GUILESS_MAIN(TestPSVResponse)
#include "tst_psvresponse.moc"
