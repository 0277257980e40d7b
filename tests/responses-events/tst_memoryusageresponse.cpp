// Memory usage replies: rows read from the document form, the row limit of
// the accumulating reply, the stream form written back, and malformed rows.

#include "protocol/replies/memoryusageresponse.h"
#include "replyfixtures.h"
#include "testmain.h"

#include <QRegularExpression>
#include <QTest>

using namespace ReplyFixtures;

// Shares one reply through a reference count kept in the reply itself. A raw pointer from data()
// is valid only while some UsagePtr holds the reply, and a reply on the stack must not be put into
// a UsagePtr, since the last release would delete it.
typedef QExplicitlySharedDataPointer<MemoryUsageResponse> UsagePtr;

namespace {

UsagePtr usage(const char *fixture)
{
    return fromFixture<MemoryUsageResponse>(QString::fromLatin1(fixture) + QStringLiteral(".xml"));
}

// Takes the ranks in the order of items(), unsorted and with repeats kept, so one comparison
// checks which rows are there, their order and their duplicates.
QList<int> ranks(const MemoryUsageResponse &response)
{
    QList<int> list;
    for (const MemoryUsageRow &row : response.items())
        list << row.rank;
    return list;
}

// A failing QCOMPARE returns from the function it stands in. The size check therefore keeps the
// loop from indexing past the end of a shorter list, but a failure ends only this helper: the test
// is marked failed and the caller goes on.
void compareItems(const QVector<MemoryUsageResponse::UsageItem> &a, const QVector<MemoryUsageResponse::UsageItem> &b)
{
    QCOMPARE(a.size(), b.size());
    for (int i = 0; i < a.size(); ++i) {
        QCOMPARE(a[i].key, b[i].key);
        QCOMPARE(a[i].prettyAddress, b[i].prettyAddress);
        QCOMPARE(a[i].size, b[i].size);
        QCOMPARE(a[i].count, b[i].count);
        QCOMPARE(a[i].cumulativeSize, b[i].cumulativeSize);
        QCOMPARE(a[i].cumulativeCount, b[i].cumulativeCount);
        QCOMPARE(a[i].memkind, b[i].memkind);
        // Has to come before the inner loop, which indexes both lists by the length of the first.
        QCOMPARE(a[i].backtraces.size(), b[i].backtraces.size());
        for (int j = 0; j < a[i].backtraces.size(); ++j) {
            QCOMPARE(a[i].backtraces[j].frames, b[i].backtraces[j].frames);
            QCOMPARE(a[i].backtraces[j].size, b[i].backtraces[j].size);
            QCOMPARE(a[i].backtraces[j].count, b[i].backtraces[j].count);
        }
    }
}

// Compares rows by position, so the same rows in another order count as different. It does not
// look at limit(), uid(), processes() or the full flag of the replies; those need checks of their
// own.
void compareRows(const MemoryUsageResponse &a, const MemoryUsageResponse &b)
{
    QCOMPARE(a.items().size(), b.items().size());
    for (int i = 0; i < a.items().size(); ++i) {
        const MemoryUsageRow &x = a.items().at(i);
        const MemoryUsageRow &y = b.items().at(i);
        QCOMPARE(x.rank, y.rank);
        QCOMPARE(x.totalSize, y.totalSize);
        QCOMPARE(x.totalCount, y.totalCount);
        QCOMPARE(x.otherSize, y.otherSize);
        QCOMPARE(x.otherCount, y.otherCount);
        QCOMPARE(x.funcLimit, y.funcLimit);
        QCOMPARE(x.traceLimit, y.traceLimit);
        compareItems(x.usageItems, y.usageItems);
        compareItems(x.memkindItems, y.memkindItems);
    }
}

} // namespace

// QtTest runs each private slot as a test, except that a slot ending in _data fills the table for
// the slot of the same name, which then runs once per row. A helper that is no test must stay out
// of this section, which is why the helpers above are free functions.
class TestMemoryUsageResponse : public QObject
{
    Q_OBJECT

private slots:
    void readRow();
    void roundTrip();
    void mergeKeepsLargestRows();
    void mergeWithoutLimit();
    void fullIsReadAndWritten();
    void otherWithoutCount();
    void malformedRows_data();
    void malformedRows();
};

void TestMemoryUsageResponse::otherWithoutCount()
{
    // Must stand before the reading, because the warning is given while the reply is read. QTest
    // also fails the test when an announced message never arrives, so this line checks the warning
    // as well.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Received invalid message"));
    UsagePtr u = usage("memory_usage_other_without_count");
    QVERIFY(u);
    // isEmpty() tells here that the reading failed, not that there are no rows: the row of rank 4
    // and the process set are still held.
    QVERIFY(u->isEmpty());
    QCOMPARE(ranks(*u), QList<int>({4}));
    QCOMPARE(u->processes().toString(), QStringLiteral("4-5"));
}

void TestMemoryUsageResponse::readRow()
{
    UsagePtr u = usage("memory_usage_rank0");
    QVERIFY(u);
    QVERIFY(!u->isEmpty());
    QCOMPARE(u->uid(), 9);
    QCOMPARE(u->funcLimit(), 5);
    QCOMPARE(u->traceLimit(), 3);
    QCOMPARE(u->limit(), 0);
    QCOMPARE(u->items().size(), 1);
    const MemoryUsageRow &row = u->items().first();
    QCOMPARE(row.rank, 0);
    QCOMPARE(row.totalSize, quint64(100));
    QCOMPARE(row.totalCount, quint32(4));
    QCOMPARE(row.otherSize, quint64(10));
    QCOMPARE(row.funcLimit, 5);
    QCOMPARE(row.traceLimit, 3);
    QCOMPARE(row.usageItems.size(), 1);
    const MemoryUsageResponse::UsageItem &item = row.usageItems.first();
    QCOMPARE(item.key, QStringLiteral("alloc.c:12"));
    QCOMPARE(item.cumulativeSize, quint64(900));
    QVERIFY(item.memkind.isEmpty());
    // Two backtraces with the frames a, b are one, with the later size.
    QCOMPARE(item.backtraces.size(), 2);
    QCOMPARE(item.backtraces[0].frames, QStringList({"a", "b"}));
    QCOMPARE(item.backtraces[0].size, quint64(20));
    QCOMPARE(item.backtraces[0].count, quint32(2));
    QCOMPARE(item.backtraces[1].frames, QStringList({"a", "c"}));
    QCOMPARE(row.memkindItems.size(), 1);
    QCOMPARE(row.memkindItems.first().memkind, QStringLiteral("HBW"));
    QVERIFY(row.memkindItems.first().backtraces.isEmpty());
}

void TestMemoryUsageResponse::roundTrip()
{
    UsagePtr u = usage("memory_usage_rank0");
    const QString text = u->toString();
    // A row limit of 0, which readRow() finds in this fixture, is left out of the text instead of
    // being written as 0.
    QVERIFY(!text.contains("limit=\"0\""));
    UsagePtr again = fromText<MemoryUsageResponse>(text);
    QVERIFY(again);
    QVERIFY(!again->isEmpty());
    QCOMPARE(again->funcLimit(), 5);
    QCOMPARE(again->traceLimit(), 3);
    QCOMPARE(again->uid(), 9);
    compareRows(*again, *u);
    // Writing the reread reply has to give the same text again, which also covers written fields
    // that compareRows() does not look at.
    QCOMPARE(again->toString(), text);
}

void TestMemoryUsageResponse::mergeKeepsLargestRows()
{
    MemoryUsageResponse all;
    all.setLimit(2);
    // With two rows allowed, the row of rank 0, whose total size is 100, has no place beside ranks
    // 1 and 2. The merge still returns true for each reply: losing a row to the limit is no
    // failure.
    for (const char *fixture : {"memory_usage_rank0", "memory_usage_rank1", "memory_usage_rank2"})
        QVERIFY(all.merge(nullptr, usage(fixture).data()));
    QCOMPARE(ranks(all), QList<int>({1, 2}));
    // The process set keeps rank 0 although its row is gone, so it tells which processes were
    // merged, not whose rows are held.
    QCOMPARE(all.processes().toString(), QStringLiteral("0-2"));

    // The limit survives the text form and a later merge.
    UsagePtr back = fromText<MemoryUsageResponse>(all.toString());
    QCOMPARE(back->limit(), 2);
    QVERIFY(back->merge(nullptr, usage("memory_usage_rank0").data()));
    QCOMPARE(ranks(*back), QList<int>({1, 2}));
}

void TestMemoryUsageResponse::mergeWithoutLimit()
{
    MemoryUsageResponse all;
    for (const char *fixture : {"memory_usage_rank2", "memory_usage_rank0", "memory_usage_rank1",
                                "memory_usage_full_rank3", "memory_usage_rank0"}) {
        UsagePtr answer = usage(fixture);
        // The fixture's file name decides what is expected, so a fixture added to this list may
        // have "full" in its name only if its reply is marked full.
        QCOMPARE(answer->isFull(), QByteArray(fixture).contains("full"));
        QVERIFY(all.merge(nullptr, answer.data()));
    }
    // Without a limit the rows stay in order of arrival, neither sorted nor joined by rank: rank 0
    // was merged second and last and is listed twice.
    QCOMPARE(ranks(all), QList<int>({2, 0, 1, 3, 0}));
    // One full answer among the five marks the whole accumulated reply, and the rank 0 answer
    // merged after it does not clear the mark.
    QVERIFY(all.isFull());
}

// A process's table that overflowed says "full"; it is read, so that the
// view can say the table it shows is cut off, and written back.
void TestMemoryUsageResponse::fullIsReadAndWritten()
{
    UsagePtr full = usage("memory_usage_full_rank3");
    QVERIFY(full->isFull());
    const QString text = full->toString();
    QVERIFY(text.contains("full=\"yes\""));
    QVERIFY(fromText<MemoryUsageResponse>(text)->isFull());
    UsagePtr notFull = usage("memory_usage_rank0");
    QVERIFY(!notFull->isFull());
    // The attribute is left out when the flag is not set, and its absence has to read back as not
    // full.
    QVERIFY(!notFull->toString().contains("full="));
    QVERIFY(!fromText<MemoryUsageResponse>(notFull->toString())->isFull());
}

void TestMemoryUsageResponse::malformedRows_data()
{
    QTest::addColumn<QString>("row");
    // Valid in itself, so a row built with it can fail only through the part that its tag names.
    const QString totals = "<total><size>1</size><count>1</count></total><other><size>0</size><count>0</count></other>";
    const QString item = "<key>k</key><prettyaddress>p</prettyaddress><size>1</size><count>1</count>"
                         "<cumulativeSize>1</cumulativeSize><cumulativeCount>1</cumulativeCount>";
    QTest::newRow("no rank") << "<memoryusage>" + totals + "</memoryusage>";
    QTest::newRow("rank not a number") << "<memoryusage rank=\"x\">" + totals + "</memoryusage>";
    QTest::newRow("no total") << "<memoryusage rank=\"9\"><other><size>0</size><count>0</count></other></memoryusage>";
    QTest::newRow("negative size")
        << "<memoryusage rank=\"9\"><total><size>-1</size><count>1</count></total>"
           "<other><size>0</size><count>0</count></other></memoryusage>";
    // 4294967296 is 2 to the power of 32, one more than a quint32 can hold, so the count must be
    // refused and not wrap round to 0.
    QTest::newRow("count beyond 32 bits")
        << "<memoryusage rank=\"9\"><total><size>1</size><count>4294967296</count></total>"
           "<other><size>0</size><count>0</count></other></memoryusage>";
    QTest::newRow("item without memkind") << "<memoryusage rank=\"9\">" + totals + "<item>" + item + "</item></memoryusage>";
    // The memkind element is present though empty, which is allowed; only the missing frames make
    // this row fail.
    QTest::newRow("backtrace without frames element")
        << "<memoryusage rank=\"9\">" + totals + "<item>" + item
               + "<memkind/><backtraceitems><item><size>1</size><count>1</count></item></backtraceitems></item>"
                 "</memoryusage>";
    QTest::newRow("memkind item without key")
        << "<memoryusage rank=\"9\">" + totals + "<memkinditem><prettyaddress/></memkinditem></memoryusage>";
}

void TestMemoryUsageResponse::malformedRows()
{
    QFETCH(QString, row);
    // A good row first: it stays when the bad one fails the reply.
    const QString text = "<response name=\"memory usage\" nodes=\"8-9\"><memoryusage rank=\"8\"><total><size>5</size>"
                         "<count>1</count></total><other><size>0</size><count>0</count></other></memoryusage>"
        + row + "</response>";
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Received invalid message"));
    UsagePtr u = fromText<MemoryUsageResponse>(text);
    QVERIFY(u);
    QVERIFY(u->isEmpty());
    // Rank 8 was read before the bad row and stays; the bad row, rank 9 in most cases, must not be
    // added even in part.
    QCOMPARE(ranks(*u), QList<int>({8}));
}

CORVETH_TEST_GUILESS_MAIN(TestMemoryUsageResponse)
#include "tst_memoryusageresponse.moc"
