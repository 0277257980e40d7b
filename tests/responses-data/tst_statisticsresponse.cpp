// Statistics replies: the answers of two processes read and merged, the
// body written and read back, and the classification of value texts.

#include "datafixtures.h"
#include "protocol/replies/statisticsresponse.h"
#include "protocol/replies/value.h"
#include "testmain.h"

#include <QTest>

#include <cmath>
#include <limits>

using namespace DataFixtures;

namespace StatisticsTest {

typedef QExplicitlySharedDataPointer<StatisticsResponse> StatisticsPtr;

// The fourteen counters, in order.
QList<int> counters(const StatisticsResponse &s)
{
    QList<int> list;
    for (int i = 0; i < StatisticsResponse::CounterCount; ++i)
        list << s.counter(StatisticsResponse::Counter(i));
    return list;
}

} // namespace StatisticsTest

using namespace StatisticsTest;

class TestStatisticsResponse : public QObject
{
    Q_OBJECT

private slots:
    void mergeTwoProcesses();
    void freshResponseRoundTrip();
    void classify_data();
    void classify();
    void weightedNumber();
    void baselines();
    void valueWeights();
};

void TestStatisticsResponse::mergeTwoProcesses()
{
    StatisticsPtr a = fromFixture<StatisticsResponse>("statistics_rank0.xml");
    StatisticsPtr b = fromFixture<StatisticsResponse>("statistics_rank1.xml");
    QVERIFY(a && b);
    QCOMPARE(a->min(), 1.0);
    QCOMPARE(a->count(), 4);
    // Elements come in any order; a counter that is no number reads 0.
    QCOMPARE(b->max(), 5.0);
    QCOMPARE(b->errors(), 0);
    QVERIFY(a->merge(nullptr, b.data()));
    QCOMPARE(a->min(), 1.0);
    QCOMPARE(a->max(), 5.0);
    QCOMPARE(a->total(), 13.0);
    QCOMPARE(a->squares(), 43.0);
    QCOMPARE(a->count(), 6);
    QCOMPARE(a->numerical(), 5);
    QCOMPARE(a->empty(), 1);
    QCOMPARE(a->greaterThanZero(), 5);
    QCOMPARE(a->processes().toString(), QStringLiteral("0-1"));
    QCOMPARE(a->mean(), 13.0 / 5);
    QCOMPARE(a->range(), 4.0);
    QCOMPARE(a->variance(), (43.0 - 13.0 * 13.0 / 5) / 5);

    StatisticsPtr back = roundTrip(*a);
    QVERIFY(back);
    QCOMPARE(back->min(), a->min());
    QCOMPARE(back->total(), a->total());
    QCOMPARE(counters(*back), counters(*a));

    QTest::ignoreMessage(QtWarningMsg, "Tried to merge NULL response");
    QVERIFY(!a->merge(nullptr, nullptr));
}

void TestStatisticsResponse::freshResponseRoundTrip()
{
    StatisticsResponse fresh;
    const QString text = fresh.toString();
    QVERIFY(text.contains(QStringLiteral("<min>inf</min>")));
    QVERIFY(text.contains(QStringLiteral("<max>-inf</max>")));
    QVERIFY(text.contains(QStringLiteral("<greatherthanzero>0</greatherthanzero>")));
    StatisticsPtr back = roundTrip(fresh);
    QVERIFY(back);
    QVERIFY(std::isinf(back->min()) && back->min() > 0);
    QVERIFY(std::isinf(back->max()) && back->max() < 0);
    QVERIFY(std::isnan(fresh.mean()));

    // Long decimals survive the written form.
    StatisticsResponse precise;
    precise.addValueText(QStringLiteral("0.1"), 1, false);
    QCOMPARE(roundTrip(precise)->min(), 0.1);
}

void TestStatisticsResponse::classify_data()
{
    // Counters: count filtered empty numerical aggregate errors nans negnans
    // infs neginfs <0 =0 >0 =baseline (no baseline set: numbers equal to 0
    // match the baseline number 0).
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("aggregate");
    QTest::addColumn<QList<int>>("expected");
    QTest::newRow("empty") << QString() << false << QList<int>{ 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 };
    QTest::newRow("aggregate text") << QStringLiteral("<aggregate value>") << false
                                    << QList<int>{ 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0 };
    QTest::newRow("aggregate flag") << QStringLiteral("{...}") << true << QList<int>{ 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0 };
    QTest::newRow("error") << QStringLiteral("<optimized out>") << false << QList<int>{ 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0 };
    QTest::newRow("string") << QStringLiteral("\"nan\"") << false << QList<int>{ 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 };
    QTest::newRow("character") << QStringLiteral("'i'") << false << QList<int>{ 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 };
    QTest::newRow("structure") << QStringLiteral("{inf}") << false << QList<int>{ 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 };
    QTest::newRow("tuple") << QStringLiteral("(1, 2)") << false << QList<int>{ 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 };
    QTest::newRow("nan with payload") << QStringLiteral("-nan(0x8000000000000)") << false
                                      << QList<int>{ 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0 };
    QTest::newRow("inf word") << QStringLiteral("INF or so") << false << QList<int>{ 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0 };
    QTest::newRow("minus inf") << QStringLiteral("-inf") << false << QList<int>{ 1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0 };
    QTest::newRow("nan") << QStringLiteral("nan") << false << QList<int>{ 1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0 };
    QTest::newRow("zero") << QStringLiteral("-0.0") << false << QList<int>{ 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1 };
}

void TestStatisticsResponse::classify()
{
    QFETCH(QString, text);
    QFETCH(bool, aggregate);
    QFETCH(QList<int>, expected);
    StatisticsResponse s;
    s.addValueText(text, 1, aggregate);
    QCOMPARE(counters(s), expected);
    if (text == QLatin1String("-inf")) {
        QVERIFY(std::isinf(s.min()) && s.min() < 0);
        QVERIFY(std::isinf(s.max()) && s.max() < 0);
    }
}

void TestStatisticsResponse::weightedNumber()
{
    StatisticsResponse s;
    s.addValueText(QStringLiteral("2.5"), 4, false);
    QCOMPARE(s.count(), 4);
    QCOMPARE(s.numerical(), 4);
    QCOMPARE(s.total(), 10.0);
    QCOMPARE(s.squares(), 25.0);
    QCOMPARE(s.greaterThanZero(), 4);
    QCOMPARE(s.min(), 2.5);
    QCOMPARE(s.max(), 2.5);
    s.addFiltered(3);
    QCOMPARE(s.count(), 7);
    QCOMPARE(s.filtered(), 3);
}

void TestStatisticsResponse::baselines()
{
    StatisticsResponse byNumber;
    byNumber.setBaselineNumber(2);
    byNumber.addValueText(QStringLiteral("2.0"), 1, false);
    byNumber.addValueText(QStringLiteral("3"), 1, false);
    QCOMPARE(byNumber.equalBaseline(), 1);

    // A baseline text compares texts only, exactly.
    StatisticsResponse byText;
    byText.setBaselineNumber(2);
    byText.setBaselineText(QStringLiteral("2"));
    byText.addValueText(QStringLiteral("2.0"), 1, false);
    byText.addValueText(QStringLiteral("2"), 2, false);
    byText.addValueText(QStringLiteral("<error>"), 1, false);
    QCOMPARE(byText.equalBaseline(), 2);
    // Merging leaves the baselines alone.
    StatisticsResponse other;
    other.setBaselineText(QStringLiteral("x"));
    byText.merge(nullptr, &other);
    QCOMPARE(byText.baselineText(), QStringLiteral("2"));
}

void TestStatisticsResponse::valueWeights()
{
    Value ranks(QStringLiteral("1"), nullptr, QString(), QString(), 0);
    ranks.setRanks(ProcessSet(QStringLiteral("0-7")));
    Value threads(QStringLiteral("1"), nullptr, QString(), QString(), 0);
    threads.setThreads(ProcessSet(QStringLiteral("0-2")));
    Value counted(QStringLiteral("1"), nullptr, QString(), QString(), 0);
    counted.setCount(5);
    Value single(QStringLiteral("1"), nullptr, QString(), QString(), 0);
    StatisticsResponse s;
    s.addValue(ranks);
    QCOMPARE(s.count(), 8);
    s.addValue(threads);
    QCOMPARE(s.count(), 11);
    s.addValue(counted);
    QCOMPARE(s.count(), 16);
    s.addValue(single);
    QCOMPARE(s.count(), 17);
    QCOMPARE(s.numerical(), 17);
}

CORVETH_TEST_GUILESS_MAIN(TestStatisticsResponse)
#include "tst_statisticsresponse.moc"
