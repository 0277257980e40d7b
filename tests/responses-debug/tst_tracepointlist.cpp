// The "tracepoints" list: reading keeps every hit apart, merging finds a
// hit's pass after the latest hit of its processes and reports the rows it
// changed, and lookup takes out the hits that no later hit can join or
// that have waited long enough.

#include "debugfixtures.h"
#include "protocol/replies/tracepointsresponse.h"
#include "testmain.h"

#include <QDateTime>
#include <QTest>

#include <memory>

using namespace DebugFixtures;

namespace TracepointListTest {

typedef QExplicitlySharedDataPointer<TracepointsResponse> ListPtr;

// "id/seq@nodes" per hit.
QStringList hitSummary(const TracepointsResponse &list)
{
    QStringList rows;
    for (const TracepointResponse &hit : list.hits())
        rows << QStringLiteral("%1/%2@%3").arg(hit.id()).arg(hit.seq()).arg(hit.processes().toString());
    return rows;
}

// A list of hits "nodes:id:seq:age" where age is "old" (long past) or
// "young" (an hour ahead).
ListPtr listOf(const QStringList &hits)
{
    QString body;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    for (const QString &hit : hits) {
        const QStringList parts = hit.split(QLatin1Char(':'));
        const qint64 time = parts.at(3) == QLatin1String("old") ? 1000 : now + 3600 * 1000;
        body += QStringLiteral("<tracepoint nodes=\"%1\" id=\"%2\" seq=\"%3\" time_last_updated=\"%4\"/>")
                    .arg(parts.at(0), parts.at(1), parts.at(2))
                    .arg(time);
    }
    return fromText<TracepointsResponse>(QStringLiteral("<response name=\"tracepoints\">%1</response>").arg(body));
}

} // namespace TracepointListTest

using namespace TracepointListTest;

class TestTracepointList : public QObject
{
    Q_OBJECT

private slots:
    void readKeepsHitsApart();
    void mergeRecordsChangedRows();
    void mergeIntoCopy();
    void lookupByOpenPosition();
    void lookupByTimeout();
    void lookupNothing();
};

void TestTracepointList::readKeepsHitsApart()
{
    ListPtr list = fromDebugFixture<TracepointsResponse>("tracepoints_passes.xml");
    QVERIFY(list && !list->isEmpty());
    // Reading stops at the first element that is no tracepoint.
    QCOMPARE(hitSummary(*list), QStringList({"1/1@0", "1/1@1", "1/2@0"}));
    QCOMPARE(list->latestPosition(ProcessSet(0)), 2);
    QCOMPARE(list->latestPosition(ProcessSet(1)), 1);
    QCOMPARE(list->latestPosition(ProcessSet(2)), -1);
    ListPtr again = roundTrip(*list);
    QCOMPARE(hitSummary(*again), hitSummary(*list));
}

void TestTracepointList::mergeRecordsChangedRows()
{
    ListPtr list = fromDebugFixture<TracepointsResponse>("tracepoints_passes.xml");
    // Rank 2 has no hit yet: it joins the earliest matching pass. Rank 1's
    // next pass joins after its latest hit; rank 0's latest hit is the last
    // one, so its hit is appended although pass 1 exists; rank 3 joins the
    // first hit again.
    ListPtr incoming = listOf({"2:1:1:old", "1:1:2:old", "0:1:1:old", "3:1:1:old"});
    QSet<int> changed;
    QVERIFY(list->mergeHits(nullptr, incoming.data(), changed, true));
    QCOMPARE(hitSummary(*list), QStringList({"1/1@0,2-3", "1/1@1", "1/2@0-1", "1/1@0"}));
    QCOMPARE(changed, QSet<int>({0, 2}));
    QCOMPARE(list->latestPosition(ProcessSet(0)), 3);
    QCOMPARE(list->latestPosition(ProcessSet(QStringLiteral("2-3"))), 0);

    // Without recording the set stays as it is.
    QSet<int> untouched;
    ListPtr more = listOf({"2:1:2:old"});
    QVERIFY(list->mergeHits(nullptr, more.data(), untouched, false));
    QVERIFY(untouched.isEmpty());
    QCOMPARE(hitSummary(*list).at(2), QStringLiteral("1/2@0-2"));
}

void TestTracepointList::mergeIntoCopy()
{
    // A copy shares the hits until one side changes; each keeps finding
    // its own latest hits.
    ListPtr list = fromDebugFixture<TracepointsResponse>("tracepoints_passes.xml");
    TracepointsResponse copy(*list);
    ListPtr incoming = listOf({"1:1:2:old"});
    QVERIFY(copy.merge(nullptr, incoming.data()));
    QCOMPARE(hitSummary(copy), QStringList({"1/1@0", "1/1@1", "1/2@0-1"}));
    QCOMPARE(hitSummary(*list), QStringList({"1/1@0", "1/1@1", "1/2@0"}));
    QCOMPARE(copy.latestPosition(ProcessSet(1)), 2);
    QCOMPARE(list->latestPosition(ProcessSet(1)), 1);
    QVERIFY(list->merge(nullptr, incoming.data()));
    QCOMPARE(hitSummary(*list), hitSummary(copy));
}

void TestTracepointList::lookupByOpenPosition()
{
    // Every expected rank has reported: the hits before the one after the
    // earliest latest hit of any rank are final, however young.
    ListPtr list = listOf({"0:1:1:young", "1:1:1:young", "0:1:2:young"});
    bool more = false;
    std::unique_ptr<TracepointsResponse> ready(list->lookup(60000, ProcessSet(QStringLiteral("0-1")), &more));
    QVERIFY(ready);
    QCOMPARE(hitSummary(*ready), QStringList({"1/1@0", "1/1@1"}));
    QCOMPARE(ready->processes().toString(), QStringLiteral("0-1"));
    QVERIFY(more);
    QCOMPARE(hitSummary(*list), QStringList({"1/2@0"}));
    // The position map was rebuilt for the hits that remain.
    QCOMPARE(list->latestPosition(ProcessSet(0)), 0);
    QCOMPARE(list->latestPosition(ProcessSet(1)), -1);
}

void TestTracepointList::lookupByTimeout()
{
    // Rank 3 has not reported, so only timed-out hits leave; the young hit
    // before the last old one goes along.
    ListPtr list = listOf({"0:1:1:old", "1:1:1:young", "2:1:1:old", "0:1:2:young"});
    bool more = false;
    std::unique_ptr<TracepointsResponse> ready(list->lookup(60000, ProcessSet(QStringLiteral("0-3")), &more));
    QVERIFY(ready);
    QCOMPARE(hitSummary(*ready), QStringList({"1/1@0", "1/1@1", "1/1@2"}));
    QVERIFY(more);
    QCOMPARE(hitSummary(*list), QStringList({"1/2@0"}));

    // A time-out of 0 delivers every hit that is not from the future.
    ListPtr old = listOf({"0:1:1:old", "0:1:2:old"});
    std::unique_ptr<TracepointsResponse> all(old->lookup(0, ProcessSet(QStringLiteral("0-7")), &more));
    QVERIFY(all);
    QCOMPARE(all->hitCount(), 2);
    QVERIFY(!more);
    QCOMPARE(old->hitCount(), 0);
}

void TestTracepointList::lookupNothing()
{
    ListPtr list = listOf({"0:1:1:young", "0:1:2:young"});
    bool more = false;
    QVERIFY(!list->lookup(60000, ProcessSet(QStringLiteral("0-1")), &more));
    QVERIFY(more);
    QCOMPARE(list->hitCount(), 2);
    QCOMPARE(list->latestPosition(ProcessSet(0)), 1);

    TracepointsResponse empty;
    more = true;
    QVERIFY(!empty.lookup(0, ProcessSet(0), &more));
    QVERIFY(!more);
}

CORVETH_TEST_GUILESS_MAIN(TestTracepointList)
#include "tst_tracepointlist.moc"
