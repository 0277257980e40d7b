// Memory statistics, pointer lists and memory devices: read through the
// reply factory, merged where they merge, written back and read again.

#include "debugfixtures.h"
#include "protocol/replies/memorystatisticsresponse.h"
#include "protocol/replies/memorytypesresponse.h"
#include "protocol/replies/pointerlistresponse.h"
#include "testmain.h"

#include <QRandomGenerator>
#include <QTest>

#include <algorithm>
#include <numeric>
#include <random>

using namespace DebugFixtures;

namespace MemoryRepliesTest {

typedef QExplicitlySharedDataPointer<MemoryStatisticsResponse> StatisticsPtr;
// A short name for the tests below; mergeKeepsTheLargestOfManyAnswers() declares a local struct of
// the same name that hides it.
typedef MemoryStatisticsResponse::StatisticsTable Table;

// A reply of one process table with two counters on host "n1".
StatisticsPtr processReply(int rank, quint64 total, quint64 allocs)
{
    // The marker %1 occurs twice and one arg() call fills both, so the reply's process and the
    // rank of its table agree. There is no "*" table, and the host is the same for every rank.
    return fromText<MemoryStatisticsResponse>(
        QStringLiteral("<response name=\"memory statistics\" nodes=\"%1\"><statistics rank=\"%1\" host=\"n1\">"
                       "<item><name>total allocated bytes</name><value>%2</value></item>"
                       "<item><name>all alloc</name><value>%3</value></item></statistics></response>")
            .arg(rank)
            .arg(total)
            .arg(allocs));
}

// Wraps the given elements without escaping them. Neither nodes nor limit is set, so a test that
// needs a process number or a limit has to add it by other means.
QString statisticsBody(const QString &table)
{
    return QStringLiteral("<response name=\"memory statistics\">%1</response>").arg(table);
}

} // namespace MemoryRepliesTest

using namespace MemoryRepliesTest;

class TestMemoryReplies : public QObject
{
    Q_OBJECT

private slots:
    void readStatistics();
    void invalidStatistics_data();
    void invalidStatistics();
    void mergeKeepsLargest();
    void mergeKeepsTheLargestOfManyAnswers();
    void mergeCountsHostOnce();
    void mergeCountsEachOfManyHostsOnce();
    void mergeAddsTotalsOfDifferingCounters();
    void writeStatistics();
    void readPointerList();
    void writePointerList();
    void invalidPointerList_data();
    void invalidPointerList();
    void memoryDevices();
};

void TestMemoryReplies::readStatistics()
{
    StatisticsPtr reply = fromDebugFixture<MemoryStatisticsResponse>("memory_statistics_rank0.xml");
    QVERIFY(reply && !reply->isEmpty());
    QCOMPARE(reply->records().size(), 1);
    const Table table = reply->records().at(0);
    QCOMPARE(table.rank, 0);
    QCOMPARE(table.host, QStringLiteral("n1"));
    QCOMPARE(table.item("total allocated bytes"), quint64(5));
    QCOMPARE(table.memkindTables.size(), 1);
    QCOMPARE(table.memkindTables.at(0).memkind, QStringLiteral("gpu"));
    // The total belongs to no single process, which shows in a rank of -6 and a null host.
    QCOMPARE(reply->total().rank, -6);
    QVERIFY(reply->total().host.isNull());
    QCOMPARE(reply->hostFreeMemory().value("n1"), quint64(100));

    // Only the "*" table: no process tables, and its kind tables are the total's.
    StatisticsPtr total = fromDebugFixture<MemoryStatisticsResponse>("memory_statistics_total_only.xml");
    QVERIFY(total && !total->isEmpty());
    QVERIFY(total->records().isEmpty());
    QCOMPARE(total->limit(), 2);
    // This is 2^64 - 1, the largest quint64; reading the value through a signed type would refuse
    // or change it.
    QCOMPARE(total->total().item("big"), Q_UINT64_C(18446744073709551615));
    QCOMPARE(total->total().memkindTables.size(), 1);
    QCOMPARE(total->total().memkindTables.at(0).memkind, QStringLiteral("pmem"));
}

// Each row breaks one rule. A table needs a rank that is a number or "*", so "all" is refused. An
// item needs both name and value, and values are unsigned, so -1 fails.
void TestMemoryReplies::invalidStatistics_data()
{
    QTest::addColumn<QString>("table");
    QTest::newRow("no rank") << "<statistics/>";
    QTest::newRow("rank not a number") << "<statistics rank=\"all\"/>";
    QTest::newRow("item without value") << "<statistics rank=\"1\"><item><name>x</name></item></statistics>";
    QTest::newRow("negative value")
        << "<statistics rank=\"1\"><item><name>x</name><value>-1</value></item></statistics>";
    // The outer table is valid here; the empty rank of the nested one is enough to make the whole
    // reply invalid.
    QTest::newRow("bad kind table") << "<statistics rank=\"1\"><memkindtable rank=\"\"/></statistics>";
    QTest::newRow("host without name") << "<hostFreeMemory><host value=\"1\"/></hostFreeMemory>";
    QTest::newRow("host value not a number") << "<hostFreeMemory><host name=\"a\" value=\"lots\"/></hostFreeMemory>";
}

// For invalid text the factory logs a warning and returns a reply that is empty but not null, so a
// null check alone does not reveal the failure. The pattern fixes the start of the warning and
// leaves its remainder open.
void TestMemoryReplies::invalidStatistics()
{
    QFETCH(QString, table);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Received invalid message"));
    StatisticsPtr reply = fromText<MemoryStatisticsResponse>(statisticsBody(table));
    QVERIFY(reply);
    QVERIFY(reply->isEmpty());
}

void TestMemoryReplies::mergeKeepsLargest()
{
    MemoryStatisticsResponse merged;
    // The limit belongs to the receiving reply; the merged answers carry none of their own.
    merged.setLimit(2);
    const StatisticsPtr replies[] = {processReply(0, 5, 1), processReply(1, 9, 3), processReply(2, 9, 7)};
    for (const StatisticsPtr &reply : replies)
        QVERIFY(merged.merge(nullptr, reply.data()));
    QCOMPARE(merged.records().size(), 2);
    // Ranks 1 and 2 tie with 9 allocated bytes, and the second counter decides: 7 is more than 3,
    // so rank 2 comes first. Rank 0 with 5 bytes falls out of the two places.
    QCOMPARE(merged.records().at(0).rank, 2);
    QCOMPARE(merged.records().at(1).rank, 1);
    // Rank 0 lost its table but still counts as having answered: the limit cuts the tables, not
    // the set of processes.
    QCOMPARE(merged.processes().toString(), QStringLiteral("0-2"));

    // Without a limit every table stays, in arrival order.
    MemoryStatisticsResponse unlimited;
    // The same replies are merged again here and once more below, which relies on merge() leaving
    // its argument as it was.
    for (const StatisticsPtr &reply : replies)
        QVERIFY(unlimited.merge(nullptr, reply.data()));
    QCOMPARE(unlimited.records().size(), 3);
    QCOMPARE(unlimited.records().at(0).rank, 0);

    // A negative limit read from a reply keeps every table too.
    StatisticsPtr negative = fromText<MemoryStatisticsResponse>(
        QStringLiteral("<response name=\"memory statistics\" limit=\"-2\"/>"));
    // The reply has no tables at all and is still not empty in the sense of isEmpty(), which tells
    // a reply that was read from one that was refused.
    QVERIFY(negative && !negative->isEmpty());
    QCOMPARE(negative->limit(), -2);
    for (const StatisticsPtr &reply : replies)
        QVERIFY(negative->merge(nullptr, reply.data()));
    QCOMPARE(negative->records().size(), 3);
}

// Many answers, one or several tables each, totals that often tie: the kept
// tables are the first of all of them in order, as one sort of all gives.
void TestMemoryReplies::mergeKeepsTheLargestOfManyAnswers()
{
    // Fixed seeds give the same numbers on each run. The order std::shuffle produces may differ
    // between standard libraries, but the expected result is computed from the same data, so the
    // test does not depend on it.
    QRandomGenerator random(42);
    QVector<int> ranks(300);
    std::iota(ranks.begin(), ranks.end(), 0);
    std::shuffle(ranks.begin(), ranks.end(), std::mt19937(7));
    // Holds the three values that decide the order, so the expected ranking can be worked out
    // without the code under test.
    struct Table { int rank; quint64 total; quint64 allocs; };
    QVector<Table> all;
    MemoryStatisticsResponse merged;
    merged.setLimit(5);
    // The header has no increment: the inner loop advances "at" by one for each table it builds,
    // up to three in one pass.
    for (int at = 0; at < ranks.size();) {
        // Every fourth answer is itself a merge of three ranks.
        const int tables = at % 4 == 3 ? 3 : 1;
        // This reply has no limit, so a merge of three ranks passes on all of its tables and the
        // outer merge alone chooses among them.
        MemoryStatisticsResponse answer;
        for (int i = 0; i < tables && at < ranks.size(); ++i, ++at) {
            // The totals run from 0 to 5 and the allocations from 0 to 2, 18 combinations for 300
            // tables, so ties are certain. The unsigned arguments matter: bounded() with an int
            // returns an int, and braces do not allow narrowing that to quint64.
            const Table table{ranks.at(at), random.bounded(6u), random.bounded(3u)};
            all.append(table);
            const StatisticsPtr reply = processReply(table.rank, table.total, table.allocs);
            QVERIFY(reply);
            QVERIFY(answer.merge(nullptr, reply.data()));
        }
        // The answer lives on the stack and is gone after this pass, so merge() must copy what it
        // keeps and may not hold on to the object.
        QVERIFY(merged.merge(nullptr, &answer));
    }
    // Larger total first, then more allocations, then the lower rank. Ranks are distinct, so no
    // two tables compare equal and the five expected ones are unambiguous whatever the order of
    // arrival.
    std::stable_sort(all.begin(), all.end(), [](const Table &a, const Table &b) {
        if (a.total != b.total)
            return a.total > b.total;
        if (a.allocs != b.allocs)
            return a.allocs > b.allocs;
        return a.rank < b.rank;
    });
    // The size is checked first so that the loop below cannot read past the end of the records.
    QCOMPARE(merged.records().size(), 5);
    for (int i = 0; i < 5; ++i)
        QCOMPARE(merged.records().at(i).rank, all.at(i).rank);
}

void TestMemoryReplies::mergeCountsHostOnce()
{
    StatisticsPtr first = fromDebugFixture<MemoryStatisticsResponse>("memory_statistics_rank0.xml");
    StatisticsPtr second = fromDebugFixture<MemoryStatisticsResponse>("memory_statistics_rank0.xml");
    // Both replies come from the same fixture; the new process number makes the second one the
    // answer of another process on the same host.
    second->setProcess(1);
    QVERIFY(first->merge(nullptr, second.data()));
    QCOMPARE(first->hostFreeMemory().size(), 1);
    QCOMPARE(first->hostFreeMemory().value("n1"), quint64(100));
    QCOMPARE(first->total().item("free system memory"), quint64(100)); // 100 + 100 - 100
    // Ordinary counters are simply added, 5 + 5. The correction for a shared host applies to the
    // free memory counter.
    QCOMPARE(first->total().item("total allocated bytes"), quint64(10));
    QCOMPARE(first->records().size(), 2);

    // A host's share larger than the total left stops the total at 0
    // instead of wrapping round.
    StatisticsPtr skewed = fromText<MemoryStatisticsResponse>(statisticsBody(QStringLiteral(
        "<statistics rank=\"*\"><item><name>free system memory</name><value>0</value></item></statistics>"
        "<hostFreeMemory><host name=\"n1\" value=\"500\"/></hostFreeMemory>")));
    // The total stands at 100 + 0 and n1 is already known, so its share of 500 has to come off
    // again. An unsigned 100 - 500 would wrap to an enormous number.
    QVERIFY(first->merge(nullptr, skewed.data()));
    QCOMPARE(first->total().item("free system memory"), quint64(0));
}

// Hundreds of hosts whose names are prefixes of one another ("h1",
// "h10", "h100"), each named by several answers out of order, answers that
// name several hosts (one of them twice) and answers that are themselves
// merges: every host is listed once with its value, its free memory is in
// the total once, and a written copy reads back the same.
void TestMemoryReplies::mergeCountsEachOfManyHostsOnce()
{
    // Three rounds over 300 hosts give 900 visits, so each host turns up three times and two of
    // its three mentions must not add to the total.
    const int hosts = 300;
    std::vector<int> visits;
    for (int round = 0; round < 3; ++round) {
        for (int host = 0; host < hosts; ++host)
            visits.push_back(host);
    }
    std::shuffle(visits.begin(), visits.end(), std::mt19937(7));
    // Each host gets a value of its own, so mixing up two hosts with similar names changes the
    // result instead of passing unnoticed.
    const auto freeOf = [](int host) { return quint64(1000 + host); };
    const auto answerOf = [&freeOf](const std::vector<int> &named) {
        // The answer's total counts each of its hosts once.
        QString list;
        quint64 total = 0;
        for (std::size_t i = 0; i < named.size(); ++i) {
            const int host = named[i];
            list += QStringLiteral("<host name=\"h%1\" value=\"%2\"/>").arg(host).arg(freeOf(host));
            // The search covers the entries before i, and reaching the end of that part means that
            // the host is new. For hosts 4, 7, 4 the list has three elements, but the total is
            // 1004 + 1007 = 2011.
            if (std::find(named.begin(), named.begin() + std::ptrdiff_t(i), host) == named.begin() + std::ptrdiff_t(i))
                total += freeOf(host);
        }
        return fromText<MemoryStatisticsResponse>(statisticsBody(
            QStringLiteral("<statistics rank=\"*\"><item><name>free system memory</name><value>%1</value></item>"
                           "</statistics><hostFreeMemory>%2</hostFreeMemory>")
                .arg(total)
                .arg(list)));
    };

    MemoryStatisticsResponse merged;
    for (std::size_t at = 0; at < visits.size();) {
        // One, two or three hosts an answer; every fifth answer is a merge
        // of two.
        const std::size_t count = std::min<std::size_t>(1 + at % 3, visits.size() - at);
        // The count was capped at the number of visits left, so the end iterator stays within the
        // vector.
        const std::vector<int> named(visits.begin() + std::ptrdiff_t(at), visits.begin() + std::ptrdiff_t(at + count));
        at += count;
        StatisticsPtr answer = answerOf(named);
        QVERIFY(answer);
        // This tests the position after it has moved on. The answers start at 0, 1, 3, 4, 6, 7 and
        // 9 with one and two hosts in turn. At 10 a second answer takes one more visit, and from
        // 11 on, as 11 % 3 = 2, answers of three hosts occur. The size check protects the read of
        // the next visit.
        if (at % 5 == 0 && at < visits.size()) {
            StatisticsPtr second = answerOf({visits.at(at)});
            ++at;
            // The second answer may name a host that the first has too; the pair then has to be
            // corrected here already, before it goes into the overall merge.
            QVERIFY(answer->merge(nullptr, second.data()));
        }
        QVERIFY(merged.merge(nullptr, answer.data()));
    }

    QMap<QString, quint64> expected;
    quint64 total = 0;
    for (int host = 0; host < hosts; ++host) {
        expected.insert(QStringLiteral("h%1").arg(host), freeOf(host));
        total += freeOf(host);
    }
    QCOMPARE(merged.hostFreeMemory(), expected);
    // The hosts add up to 300 * 1000 + 44850 = 344850. Counting every mention would give three
    // times as much.
    QCOMPARE(merged.total().item("free system memory"), total);
    const StatisticsPtr again = roundTrip(merged);
    QVERIFY(again);
    QCOMPARE(again->hostFreeMemory(), expected);

    // One answer naming a host twice keeps the later value.
    StatisticsPtr twice = fromText<MemoryStatisticsResponse>(statisticsBody(QStringLiteral(
        "<hostFreeMemory><host name=\"h1\" value=\"5\"/><host name=\"h10\" value=\"6\"/>"
        "<host name=\"h1\" value=\"7\"/></hostFreeMemory>")));
    QVERIFY(twice);
    // Within one answer the later value replaces the earlier one, 7 for 5, and is not added to it.
    // The extra parentheses keep the macro from splitting the map at its commas.
    QCOMPARE(twice->hostFreeMemory(), (QMap<QString, quint64>{{QStringLiteral("h1"), 7}, {QStringLiteral("h10"), 6}}));
}

void TestMemoryReplies::mergeAddsTotalsOfDifferingCounters()
{
    // Answers whose totals name other counters, fewer or more: each counter
    // adds up under its own name, and those named once keep their value.
    const QStringList answers{QStringLiteral("c=1 e=2"), QStringLiteral("a=10 c=20 f=30"), QStringLiteral("b=100"),
                              QStringLiteral("a=1000 b=1000 c=1000 d=1000 e=1000 f=1000 g=1000"),
                              QStringLiteral("g=5")};
    MemoryStatisticsResponse merged;
    QMap<QString, quint64> expected;
    for (const QString &counters : answers) {
        QString items;
        for (const QString &counter : counters.split(QLatin1Char(' '))) {
            const QStringList nameValue = counter.split(QLatin1Char('='));
            items += QStringLiteral("<item><name>%1</name><value>%2</value></item>").arg(nameValue.at(0), nameValue.at(1));
            // A counter not seen before is inserted with 0 by operator[], so the first value needs
            // no special case.
            expected[nameValue.at(0)] += nameValue.at(1).toULongLong();
        }
        const StatisticsPtr reply = fromText<MemoryStatisticsResponse>(
            statisticsBody(QStringLiteral("<statistics rank=\"*\">%1</statistics>").arg(items)));
        QVERIFY(reply);
        QVERIFY(merged.merge(nullptr, reply.data()));
    }
    // The whole maps are compared, so a missing or surplus counter fails as well as a wrong sum.
    // For example c is 1 + 20 + 1000 = 1021 and g is 1000 + 5 = 1005, while d, named once, stays
    // at 1000.
    QCOMPARE(merged.total().items, expected);
}

void TestMemoryReplies::writeStatistics()
{
    StatisticsPtr reply = fromDebugFixture<MemoryStatisticsResponse>("memory_statistics_rank0.xml");
    StatisticsPtr again = roundTrip(*reply);
    QVERIFY(again && !again->isEmpty());
    QCOMPARE(again->records().size(), 1);
    QCOMPARE(again->records().at(0).items, reply->records().at(0).items);
    QCOMPARE(again->records().at(0).host, QStringLiteral("n1"));
    QCOMPARE(again->records().at(0).memkindTables.at(0).items, reply->records().at(0).memkindTables.at(0).items);
    QCOMPARE(again->total().items, reply->total().items);
    QCOMPARE(again->hostFreeMemory(), reply->hostFreeMemory());
    // Without a limit the attribute is left out, so reading the text again does not bring in a
    // limit that was not set.
    QVERIFY(!reply->toString().contains("limit="));

    // Tables without counters are left out whole; the text stays well formed.
    MemoryStatisticsResponse empty;
    empty.setLimit(3);
    StatisticsPtr emptyAgain = roundTrip(empty);
    QVERIFY(emptyAgain && !emptyAgain->isEmpty());
    // The angle bracket matters in this search: the reply's own name contains the word
    // "statistics" as well.
    QVERIFY(!empty.toString().contains("<statistics"));
    QCOMPARE(emptyAgain->limit(), 3);
    QVERIFY(emptyAgain->records().isEmpty());
}

typedef QExplicitlySharedDataPointer<PointerListResponse> PointerListPtr;

void TestMemoryReplies::readPointerList()
{
    PointerListPtr reply = fromDebugFixture<PointerListResponse>("pointer_list.xml");
    QVERIFY(reply && !reply->isEmpty());
    QCOMPARE(reply->rank(), 3);
    const PointerListResponse::Site &root = reply->rootSite();
    QVERIFY(root.position.isEmpty());
    // The size is above 4294967295 and therefore needs 64 bits, unlike the count of a site, which
    // is a quint32.
    QCOMPARE(root.size, Q_UINT64_C(5000000128));
    // QCOMPARE needs both sides to have the same type, hence the size_t.
    QCOMPARE(root.children.size(), size_t(2));
    const PointerListResponse::Site &site = *root.children.at(0);
    QVERIFY(site.incomplete);
    QCOMPARE(site.count, quint32(2));
    QCOMPARE(site.pointers.size(), 2);
    // Hexadecimal and decimal addresses; children of any name are pointers.
    QCOMPARE(site.pointers.at(0).address, quint64(0x1000));
    QCOMPARE(site.pointers.at(0).size, Q_UINT64_C(5000000000));
    // Sent in decimal, 4097 is 0x1001, the form in which writePointerList() expects it.
    QCOMPARE(site.pointers.at(1).address, quint64(4097));
    QCOMPARE(site.pointers.at(1).memkind, QStringLiteral("gpu"));
    // A site without size and count is valid and reads as 0 for both, and a missing mark means
    // that it is not incomplete.
    const PointerListResponse::Site &bare = *root.children.at(1);
    QCOMPARE(bare.size, quint64(0));
    QCOMPARE(bare.count, quint32(0));
    QVERIFY(!bare.incomplete);
    // merge() returns false here although both sides are of the same type, so callers cannot count
    // on lists of several ranks being joined.
    QVERIFY(!reply->merge(nullptr, reply.data()));
}

void TestMemoryReplies::writePointerList()
{
    PointerListPtr reply = fromDebugFixture<PointerListResponse>("pointer_list.xml");
    const QString text = reply->toString();
    // Addresses are written in hexadecimal whichever way they arrived, so the text may differ from
    // what was read while the value is the same.
    QVERIFY(text.contains("<address>0x1001</address>"));
    // The root site has no position, and the element is then left out instead of being written
    // empty.
    QVERIFY(!text.contains("<position></position>"));
    PointerListPtr again = fromText<PointerListResponse>(text);
    QVERIFY(again && !again->isEmpty());
    QCOMPARE(again->rank(), 3);
    const PointerListResponse::Site &site = *again->rootSite().children.at(0);
    QVERIFY(site.incomplete);
    QCOMPARE(site.position, QStringLiteral("alloc_a (a.c:10)"));
    QCOMPARE(site.pointers.at(1).address, quint64(4097));
    QCOMPARE(again->rootSite().children.at(1)->position, QStringLiteral("bare"));
}

void TestMemoryReplies::invalidPointerList_data()
{
    QTest::addColumn<QString>("body");
    QTest::newRow("no site") << "<rank>1</rank>";
    QTest::newRow("rank not a number") << "<rank>x</rank><site/>";
    // 5000000000 does not fit into 32 bits; it must be refused, not cut to a smaller count.
    QTest::newRow("count above 32 bits") << "<site><count>5000000000</count></site>";
    QTest::newRow("pointer without memkind")
        << "<site><pointers><pointer><address>1</address><size>1</size></pointer></pointers></site>";
    // A fault in a nested site makes the whole reply invalid; the bad branch is not just dropped.
    QTest::newRow("bad child site") << "<site><site><size>-4</size></site></site>";
}

void TestMemoryReplies::invalidPointerList()
{
    QFETCH(QString, body);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Received invalid message"));
    PointerListPtr reply =
        fromText<PointerListResponse>(QStringLiteral("<response name=\"pointer list\">%1</response>").arg(body));
    // The pointer is set even for a refused text, and isEmpty() carries the failure, just as for
    // the statistics.
    QVERIFY(reply && reply->isEmpty());
}

void TestMemoryReplies::memoryDevices()
{
    typedef QExplicitlySharedDataPointer<MemoryTypesResponse> TypesPtr;
    TypesPtr reply = fromDebugFixture<MemoryTypesResponse>("memory_devices_twice.xml");
    QVERIFY(reply && !reply->isEmpty());
    // Sets are compared, so neither the order of the devices nor a repeated one matters.
    QCOMPARE(reply->memoryTypes(), QSet<MemoryType>({MemoryType(1, 1), MemoryType(0, 0)}));
    TypesPtr other = fromDebugFixture<MemoryTypesResponse>("memory_devices_twice.xml");
    QVERIFY(reply->merge(nullptr, other.data()));
    // Merging a reply with the same devices adds nothing, so the number stays at two.
    QCOMPARE(reply->memoryTypes().size(), 2);
    TypesPtr again = roundTrip(*reply);
    QCOMPARE(again->memoryTypes(), reply->memoryTypes());
}

CORVETH_TEST_GUILESS_MAIN(TestMemoryReplies)
#include "tst_memoryreplies.moc"
