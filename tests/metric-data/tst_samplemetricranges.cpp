/*
 * Checks the per-sample minimum and maximum of each metric: the round trip through base64 text,
 * what is kept of damaged text, and access by sample index. Ranges are compared as text that
 * includes the kind of each bound, so an unsigned value that came back signed would show. A
 * fixture has to be resized before its ranges are set, because writable access does not add
 * samples.
 */
#include "profiler/data/samplemetricranges.h"
#include "protocol/replies/exception.h"
#include "testmain.h"

#include <QByteArray>
#include <QDataStream>
#include <QTest>

#include <functional>

namespace {

MetricRange range(const MetricValue &minimum, const MetricValue &maximum)
{
    return MetricRange{minimum, maximum};
}

// A sample's ranges as one comparable line (undefined bounds included).
QString summary(const SampleMetricRanges::Ranges &ranges)
{
    QStringList entries;
    // Entries come in name order, and a bound is shown with its kind, as in "a=[1 of type 1,2 of
    // type 1]".
    for (auto it = ranges.constBegin(); it != ranges.constEnd(); ++it)
        entries << QStringLiteral("%1=[%2,%3]").arg(it.key(), it->minimum.toDebugString(), it->maximum.toDebugString());
    return entries.join(QLatin1Char(' '));
}

QStringList summaries(const SampleMetricRanges &ranges)
{
    QStringList result;
    for (int i = 0; i < ranges.size(); ++i)
        result << summary(ranges.sampleAt(i));
    return result;
}

SampleMetricRanges threeSamples()
{
    SampleMetricRanges ranges;
    // Sample 1 gets no entries, so the text must also carry an empty sample between two filled
    // ones.
    ranges.resize(3);
    // The upper bound does not fit in 32 bits, so a narrower write or read would change it.
    ranges.range(0, QStringLiteral("cycles")) = range(MetricValue(10u), MetricValue(quint64(1) << 40));
    ranges.range(0, QStringLiteral("time")) = range(MetricValue(-0.5), MetricValue(2.25));
    ranges.range(2, QStringLiteral("µ-ops")) = range(MetricValue(), MetricValue(-7));
    return ranges;
}

// Returns the first code of the exception the call raises, or 0 if it raises none.
int caughtCode(const std::function<void()> &call)
{
    try {
        call();
    } catch (Exception *error) {
        const int code = error->firstCode();
        delete error;
        return code;
    }
    return 0;
}

} // namespace

class SampleMetricRangesTest : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip();
    void manyMetrics();
    void damagedText_data();
    void damagedText();
    void access();
};

// Samples of 2, 0 and 1 entries, with unsigned, signed, double and
// undefined bounds and a name outside Latin-1, read back the same.
void SampleMetricRangesTest::roundTrip()
{
    const SampleMetricRanges original = threeSamples();
    const QString text = original.toBase64String();
    bool ok = false;
    const SampleMetricRanges read = SampleMetricRanges::fromBase64String(text, &ok);
    QVERIFY(ok);
    QCOMPARE(summaries(read), summaries(original));
    QVERIFY(read.minimum(2, QStringLiteral("µ-ops")).isUndefined());

    // The byte form: no header, a one-byte count, and an undefined bound as
    // its tag byte alone.
    const QByteArray bytes = QByteArray::fromBase64(text.toLatin1());
    // Sample 0 has two entries, cycles and time, and cycles is written first because it sorts
    // first.
    QCOMPARE(int(quint8(bytes.at(0))), 2);
    QDataStream stream(bytes);
    qint8 count = 0;
    QString name;
    stream >> count >> name;
    QCOMPARE(name, QStringLiteral("cycles"));

    // No samples at all give an empty text, and reading that is a success, not damage.
    QCOMPARE(SampleMetricRanges().toBase64String(), QString());
    QVERIFY(SampleMetricRanges::fromBase64String(QString(), &ok).size() == 0);
    QVERIFY(ok);
}

// 200 entries read back with the count byte taken unsigned; past 255 the
// further entries of that sample are left out, and the next sample still
// reads.
void SampleMetricRangesTest::manyMetrics()
{
    SampleMetricRanges ranges;
    ranges.resize(3);
    // Taken as a signed byte, a count of 200 would read as -56. The padding to three digits makes
    // name order the same as number order; without it m10 would come before m2.
    for (int i = 0; i < 200; ++i)
        ranges.range(0, QStringLiteral("m%1").arg(i, 3, 10, QLatin1Char('0'))) = range(MetricValue(i), MetricValue(i + 1));
    for (int i = 0; i < 300; ++i)
        ranges.range(1, QStringLiteral("n%1").arg(i, 3, 10, QLatin1Char('0'))) = range(MetricValue(0u), MetricValue(1u));
    ranges.range(2, QStringLiteral("last")) = range(MetricValue(1.5), MetricValue(2.5));

    bool ok = false;
    const SampleMetricRanges read = SampleMetricRanges::fromBase64String(ranges.toBase64String(), &ok);
    QVERIFY(ok);
    QCOMPARE(read.size(), 3);
    QCOMPARE(summary(read.sampleAt(0)), summary(ranges.sampleAt(0)));
    QCOMPARE(read.sampleAt(1).size(), 255);
    // The first 255 names in order are kept, n000 to n254.
    QCOMPARE(read.sampleAt(1).lastKey(), QStringLiteral("n254"));
    // Sample 2 reads correctly only if the entries left out of sample 1 were not written either;
    // otherwise the reader would stand in the middle of them.
    QCOMPARE(summary(read.sampleAt(2)), summary(ranges.sampleAt(2)));
}

void SampleMetricRangesTest::damagedText_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("samples");

    SampleMetricRanges two;
    two.resize(2);
    two.range(0, QStringLiteral("a")) = range(MetricValue(1u), MetricValue(2u));
    two.range(1, QStringLiteral("bb")) = range(MetricValue(3u), MetricValue(4u));
    const QByteArray whole = QByteArray::fromBase64(two.toBase64String().toLatin1());
    // Damage anywhere in sample 1 must leave just this one, without a partly read second sample.
    const QStringList first{QStringLiteral("a=[1 of type 1,2 of type 1]")};
    // Sample 0: count 1, name 4+2 bytes, two bounds of 9 bytes: 25 bytes.
    QTest::newRow("cut inside a name") << whole.left(25 + 1 + 5) << first;
    // The last bound takes up the final 9 bytes, so 3 fewer end inside it.
    QTest::newRow("cut inside a bound") << whole.left(whole.size() - 3) << first;
    // Leaves the count and two of the four bytes of the name's length.
    QTest::newRow("cut before the first name") << whole.left(3) << QStringList();
    QByteArray badTag = whole;
    // Past sample 0 come the count byte and 4 + 4 bytes for the name "bb", so this is the tag byte
    // of sample 1's lower bound.
    badTag[25 + 1 + 8] = 9;
    QTest::newRow("bound of an unknown kind") << badTag << first;
    // Names are stored as two-byte characters, so a length of 3 cannot be right. The size is
    // passed because the bytes contain zeros, and the literal is split so that "abc" is not taken
    // as part of the hex escape.
    QTest::newRow("name of an odd byte length") << QByteArray("\x01\x00\x00\x00\x03" "abc", 8) << QStringList();
    // This length is even, so it has to be refused because only two bytes follow it.
    QTest::newRow("huge name length") << QByteArray("\x01\x7f\xff\xff\xfe" "ab", 7) << QStringList();
}

// A damaged text keeps the samples read whole before the damage.
void SampleMetricRangesTest::damagedText()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, samples);
    // Starts as true, so the check below passes only if the reader sets it to false.
    bool ok = true;
    // The bytes are encoded again after the damage, so the base64 itself is well formed and the
    // fault lies in the contents.
    const SampleMetricRanges read = SampleMetricRanges::fromBase64String(QString::fromLatin1(bytes.toBase64()), &ok);
    QVERIFY(!ok);
    QCOMPARE(summaries(read), samples);
}

void SampleMetricRangesTest::access()
{
    SampleMetricRanges ranges;
    ranges.resize(5);
    ranges.range(4, QStringLiteral("x")) = range(MetricValue(1u), MetricValue(2u));
    // Shrinking discards sample 4 for good: after growing again it is empty, and x does not come
    // back.
    ranges.resize(3);
    QCOMPARE(ranges.size(), 3);
    ranges.resize(5);
    QVERIFY(ranges.sampleAt(4).isEmpty());

    QCOMPARE(caughtCode([&] { ranges.range(-1, QStringLiteral("x")); }), 20023);
    QCOMPARE(caughtCode([&] { ranges.range(5, QStringLiteral("x")); }), 20023);
    QCOMPARE(caughtCode([&] { ranges.sampleAt(5); }), 20023);
    // The const overloads give an undefined range or an empty sample for a bad index, where the
    // calls above raise 20023.
    const SampleMetricRanges &readOnly = ranges;
    QVERIFY(readOnly.range(5, QStringLiteral("x")).minimum.isUndefined());
    QVERIFY(readOnly.sampleAt(-1).isEmpty());
    // None of the failed accesses may have added a sample.
    QCOMPARE(ranges.size(), 5);

    const SampleMetricRanges three = threeSamples();
    // The entry of sample 2, µ-ops, is not in this list; the two names are those of sample 0.
    QCOMPARE(three.metricNames(), QStringList({QStringLiteral("cycles"), QStringLiteral("time")}));
    // Samples keep their places even when nothing is left in them, and a name found nowhere adds
    // no entry.
    const SampleMetricRanges kept = three.restrictedTo({QStringLiteral("time"), QStringLiteral("µ-ops"), QStringLiteral("none")});
    QCOMPARE(kept.size(), 3);
    QCOMPARE(kept.sampleAt(0).keys(), QStringList{QStringLiteral("time")});
    QCOMPARE(kept.sampleAt(2).keys(), QStringList{QStringLiteral("µ-ops")});
}

CORVETH_TEST_GUILESS_MAIN(SampleMetricRangesTest)
#include "tst_samplemetricranges.moc"
