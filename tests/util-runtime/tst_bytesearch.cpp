/*
 * Checks the raw-pointer searches kyrFindChar() and kyrFindByteArray() against fixed expectations
 * and against QByteArray::indexOf(). Hand-written rows pin down the handling of start offsets,
 * empty input and bytes above 0x7f. Random and exhaustive runs then cover lengths and positions at
 * which a search working in blocks could miss a match or read a wrong one. Both functions return
 * the index from the start of the data, or -1.
 */
#include <QTest>

#include "libs/util/bytesearch.h"
#include "testmain.h"

#include <random>

class TestByteSearch : public QObject
{
    Q_OBJECT

private slots:
    void findChar_data();
    void findChar();
    void findByteArray_data();
    void findByteArray();
    void agreesWithQByteArray_data();
    void agreesWithQByteArray();
    void everyPositionAndLength_data();
    void everyPositionAndLength();
};

void TestByteSearch::findChar_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<char>("ch");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("expected");

    QTest::newRow("first") << QByteArray("abcabc") << 'b' << 0 << 1;
    QTest::newRow("from after first") << QByteArray("abcabc") << 'b' << 2 << 4;
    // A negative start counts from the end: -3 + 6 = 3, where the second a is.
    QTest::newRow("negative from") << QByteArray("abcabc") << 'a' << -3 << 3;
    // -100 + 6 is still negative, so the search starts at 0.
    QTest::newRow("very negative from clamps to 0") << QByteArray("abcabc") << 'a' << -100 << 0;
    QTest::newRow("from at length") << QByteArray("abc") << 'c' << 3 << -1;
    QTest::newRow("absent") << QByteArray("abc") << 'z' << 0 << -1;
    // The length is given because the literal would otherwise end at its zero byte.
    QTest::newRow("zero byte") << QByteArray("ab\0cd", 5) << '\0' << 0 << 2;
    QTest::newRow("high byte") << QByteArray("ab\xff") << '\xff' << 0 << 2;
    QTest::newRow("empty") << QByteArray() << 'a' << 0 << -1;
}

void TestByteSearch::findChar()
{
    QFETCH(QByteArray, data);
    QFETCH(char, ch);
    QFETCH(int, from);
    QFETCH(int, expected);
    QCOMPARE(kyrFindChar(data.constData(), data.size(), ch, from), expected);
}

void TestByteSearch::findByteArray_data()
{
    QTest::addColumn<QByteArray>("haystack");
    QTest::addColumn<int>("from");
    QTest::addColumn<QByteArray>("needle");
    QTest::addColumn<int>("expected");

    const QByteArray ten("0123456789");
    // -1 + 10 = 9, so the last byte is the only possible start.
    QTest::newRow("from -1 searches last byte only") << ten << -1 << QByteArray("9") << 9;
    QTest::newRow("from -1 misses earlier byte") << ten << -1 << QByteArray("8") << -1;
    // An empty needle matches at the start offset, up to and including the length; from 11 on
    // there is no match.
    QTest::newRow("empty needle at length") << ten << 10 << QByteArray() << 10;
    QTest::newRow("empty needle at from") << ten << 4 << QByteArray() << 4;
    QTest::newRow("empty needle past end") << ten << 11 << QByteArray() << -1;
    // Only two bytes are left from index 8, too few for a needle of three.
    QTest::newRow("needle longer than rest") << ten << 8 << QByteArray("789") << -1;
    QTest::newRow("needle fits exactly at end") << ten << 7 << QByteArray("789") << 7;
    // -11 + 10 = -1 is not clamped here, unlike in kyrFindChar(): the 0 at index 0 is not found.
    QTest::newRow("start before beginning") << ten << -11 << QByteArray("0") << -1;
    QTest::newRow("empty haystack") << QByteArray() << 0 << QByteArray("a") << -1;
    // The abc at index 2 differs from the needle only in its last byte.
    QTest::newRow("hash path") << QByteArray("xxabcabd") << 0 << QByteArray("abd") << 5;
    // These bytes are negative where char is signed, so they must be treated alike in the haystack
    // and the needle.
    QTest::newRow("hash path signed bytes") << QByteArray("\x80\xfe\x01\x80\xfe\x02") << 1
                                            << QByteArray("\x80\xfe\x02") << 3;
    // 139 times a and then b: the only 40 bytes ending in b start at 140 - 40 = 100.
    QTest::newRow("hash path needle of 40 bytes")
        << (QByteArray(100, 'a') + QByteArray(39, 'a') + 'b') << 0 << (QByteArray(39, 'a') + 'b') << 100;

    // Boyer-Moore-Horspool: haystack over 500 bytes, needle over 5 bytes.
    QByteArray big(2000, 'x');
    // Seven bytes replace seven, so the haystack keeps its 2000 bytes.
    big.replace(1500, 7, "needle!");
    QTest::newRow("bmh found") << big << 0 << QByteArray("needle!") << 1500;
    QTest::newRow("bmh from after hit") << big << 1501 << QByteArray("needle!") << -1;
    QTest::newRow("bmh at start") << (QByteArray("needle!") + QByteArray(600, '.')) << 0
                                  << QByteArray("needle!") << 0;
    QTest::newRow("bmh at end") << (QByteArray(600, '.') + "needle!") << 0 << QByteArray("needle!") << 600;
    // An earlier start matches five times a and fails only at the b, so skipping too far on such a
    // failure would miss the hit.
    QTest::newRow("bmh partial matches") << (QByteArray(600, 'a') + "aaaaab") << 0 << QByteArray("aaaaab") << 600;
    QByteArray longNeedle;
    // i * 7 cut to a byte runs through all 256 values before it repeats at i = 256, so the needle
    // holds every byte value and is longer than a byte can count. The filler 0x07 in front equals
    // its second byte.
    for (int i = 0; i < 300; ++i)
        longNeedle.append(char(i * 7));
    QTest::newRow("bmh needle over 255 bytes")
        << (QByteArray(1000, '\x07') + longNeedle + QByteArray(10, 'z')) << 0 << longNeedle << 1000;
}

void TestByteSearch::findByteArray()
{
    QFETCH(QByteArray, haystack);
    QFETCH(int, from);
    QFETCH(QByteArray, needle);
    QFETCH(int, expected);
    QCOMPARE(kyrFindByteArray(haystack.constData(), haystack.size(), from, needle.constData(), needle.size()),
             expected);
}

// Random haystacks over a small alphabet, so that partial matches are
// frequent, checked against QByteArray::indexOf for both search methods.
void TestByteSearch::agreesWithQByteArray_data()
{
    QTest::addColumn<int>("haystackLength");
    QTest::addColumn<int>("needleLength");
    QTest::newRow("hash, short needle") << 200 << 3;
    QTest::newRow("hash, long haystack short needle") << 3000 << 5;
    QTest::newRow("bmh") << 3000 << 6;
    QTest::newRow("bmh long needle") << 5000 << 40;
}

void TestByteSearch::agreesWithQByteArray()
{
    QFETCH(int, haystackLength);
    QFETCH(int, needleLength);
    // The seed depends only on the two lengths, so a failing row repeats with the same data.
    std::mt19937 rng(haystackLength * 31 + needleLength);
    for (int round = 0; round < 200; ++round) {
        QByteArray hay(haystackLength, Qt::Uninitialized);
        for (char &c : hay)
            c = "ab\x90"[rng() % 3];
        QByteArray needle;
        // Odd rounds cut the needle out of the haystack, so it occurs there, though perhaps before
        // the start offset. Even rounds make it up, and a long one is then almost surely absent.
        if (round % 2) {
            // The modulus keeps the needle whole: with 200 and 3 the start is at most 196.
            needle = hay.mid(int(rng() % (haystackLength - needleLength)), needleLength);
        } else {
            for (int i = 0; i < needleLength; ++i)
                needle.append("ab\x90"[rng() % 3]);
        }
        // The start may lie so near the end that the needle no longer fits, where both searches
        // must give -1.
        const int from = int(rng() % haystackLength);
        QCOMPARE(kyrFindByteArray(hay.constData(), hay.size(), from, needle.constData(), needle.size()),
                 hay.indexOf(needle, from));
    }
}

// The search looks at sixteen starts at a time and finishes the last few
// one by one: a needle at every position of haystacks of every length
// around those blocks, behind decoys that share its first and last bytes.
void TestByteSearch::everyPositionAndLength_data()
{
    QTest::addColumn<QByteArray>("needle");
    QTest::newRow("2 bytes") << QByteArray("<K");
    // The explicit length keeps the zero byte inside the needle.
    QTest::newRow("3 bytes") << QByteArray("a\0b", 3);
    QTest::newRow("start marker") << QByteArray("<KYR_MESSAGE>");
    QTest::newRow("end marker") << QByteArray("</KYR_MESSAGE>");
    QTest::newRow("17 bytes") << QByteArray("0123456789abcdef!");
    QTest::newRow("high bytes") << QByteArray("\xc3\xa4\xe2\x82\xac\xff\x80");
}

void TestByteSearch::everyPositionAndLength()
{
    QFETCH(QByteArray, needle);
    // Same first and last byte as the needle, different in between (or,
    // for a two-byte needle, shifted by one).
    QByteArray decoy = needle;
    if (decoy.size() > 2)
        decoy[1] = char(decoy.at(1) ^ 0x20);
    else
        decoy = needle.left(1) + needle.left(1);
    // 48 lengths, starting with a haystack that is just the needle. For the 13-byte start marker
    // they run from 13 to 60.
    for (int length = needle.size(); length < needle.size() + 48; ++length) {
        for (int at = 0; at + needle.size() <= length; ++at) {
            QByteArray hay(length, '.');
            // Decoys are set three dots apart and stop short of the needle. With 13 bytes and the
            // needle at 30 they start at 0 and 16, as one at 32 would no longer fit.
            for (int d = 0; d + decoy.size() <= at; d += decoy.size() + 3)
                hay.replace(d, decoy.size(), decoy);
            hay.replace(at, needle.size(), needle);
            // From 0 the search must pass the decoys, from at it must hit at once, and from at + 1
            // only dots and the tail of the needle are left.
            for (int from : {0, at, at + 1}) {
                const int got = kyrFindByteArray(hay.constData(), hay.size(), from, needle.constData(), needle.size());
                // Compared by hand so that a failure names the length, position and start that led
                // to it.
                if (got != hay.indexOf(needle, from))
                    QFAIL(qPrintable(QStringLiteral("length %1, needle at %2, from %3: %4").arg(length).arg(at).arg(from).arg(got)));
            }
        }
        const QByteArray without(length, '.');
        QCOMPARE(kyrFindByteArray(without.constData(), without.size(), 0, needle.constData(), needle.size()), -1);
    }
}

CORVETH_TEST_GUILESS_MAIN(TestByteSearch)
#include "tst_bytesearch.moc"
