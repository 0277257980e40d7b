// Decoding UTF-8 that lies in pieces: whatever the decoder accepts must
// come out as QString::fromUtf8 makes it of the whole text, wherever the
// pieces are cut; what it cannot promise that for, it refuses.

#include "libs/util/utf8piecedecoder.h"
#include "testmain.h"

#include <QTest>

#include <random>

namespace {

QString decodeInPieces(const QByteArray &text, const QList<int> &cuts)
{
    Utf8PieceDecoder decoder(text.size());
    int from = 0;
    for (int cut : cuts + QList<int>{text.size()}) {
        decoder.feed(text.constData() + from, cut - from);
        from = cut;
    }
    return decoder.finish();
}

QString wholeText(const QByteArray &text)
{
    return QString::fromUtf8(text.constData(), text.size());
}

} // namespace

class TestUtf8PieceDecoder : public QObject
{
    Q_OBJECT

private slots:
    void everyCut_data();
    void everyCut();
    void randomTextAgreesWithQString();
    void refusesExactlyWhatIsNotWellFormed();
};

void TestUtf8PieceDecoder::everyCut_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("ascii, longer than a block") << QByteArray("<response name=\"x\">0123456789abcdef</response>")
                                                << true;
    QTest::newRow("two, three and four bytes")
        << QByteArray("a\xc3\xa4" "b\xe2\x82\xac" "c\xf0\x9f\x98\x80" "d\xf4\x8f\xbf\xbf") << true;
    QTest::newRow("non-ASCII after a long ASCII run")
        << QByteArray("0123456789abcdefghijklmnop\xc3\xb6" "0123456789abcdefghijklmnop") << true;
    QTest::newRow("zero bytes") << QByteArray("a\0b\0\0c", 6) << true;
    QTest::newRow("noncharacters") << QByteArray("\xef\xbf\xbe\xef\xb7\x90") << true;
    QTest::newRow("byte-order mark inside") << QByteArray("a\xef\xbb\xbf" "b") << true;
    QTest::newRow("byte-order mark first") << QByteArray("\xef\xbb\xbf" "ab") << false;
    QTest::newRow("lone continuation byte") << QByteArray("ab\x80" "cd") << false;
    QTest::newRow("truncated before ASCII") << QByteArray("a\xe2\x82" "z") << false;
    QTest::newRow("truncated at the end") << QByteArray("abc\xe2\x82") << false;
    QTest::newRow("overlong") << QByteArray("a\xc0\xaf" "b") << false;
    QTest::newRow("overlong three bytes") << QByteArray("a\xe0\x80\xaf" "b") << false;
    QTest::newRow("encoded surrogate") << QByteArray("a\xed\xa0\x80" "b") << false;
    QTest::newRow("past U+10FFFF") << QByteArray("a\xf4\x90\x80\x80" "b") << false;
    QTest::newRow("invalid lead byte") << QByteArray("a\xf8\x88\x80\x80\x80" "b") << false;
}

// Cut into two pieces at every position, and into single bytes.
void TestUtf8PieceDecoder::everyCut()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, accepted);

    const QString expected = accepted ? wholeText(text) : QString();
    QList<int> single;
    for (int cut = 0; cut <= text.size(); ++cut) {
        const QString got = decodeInPieces(text, {cut});
        QVERIFY2(got == expected && got.isNull() == expected.isNull(), qPrintable(QString::number(cut)));
        if (cut > 0 && cut < text.size())
            single << cut;
    }
    QCOMPARE(decodeInPieces(text, single), expected);
}

// Random byte strings, mostly well-formed UTF-8 with some damage, in random
// pieces: a text the decoder accepts equals QString::fromUtf8 of the whole,
// and every well-formed text (without a leading byte-order mark) is
// accepted.
void TestUtf8PieceDecoder::randomTextAgreesWithQString()
{
    std::mt19937 rng(4242);
    const QByteArray pieces[] = {"a", "<", "\xc3\xa4", "\xe2\x82\xac", "\xf0\x9f\x98\x80", "\xef\xbb\xbf",
                                 QByteArray("\0", 1), "0123456789abcdef"};
    const char damage[] = {'\x80', '\xbf', '\xc0', '\xe2', '\xed', '\xf4', '\xf5', '\xff'};
    for (int round = 0; round < 3000; ++round) {
        QByteArray text;
        const int parts = int(rng() % 20);
        for (int i = 0; i < parts; ++i)
            text += pieces[rng() % 8];
        const bool damaged = rng() % 3 == 0;
        if (damaged && !text.isEmpty())
            text[int(rng() % text.size())] = damage[rng() % 8];
        QList<int> cuts;
        for (int cut = 0; cut < text.size(); cut += 1 + int(rng() % 5))
            cuts << cut;
        const QString got = decodeInPieces(text, cuts);
        if (!got.isNull())
            QCOMPARE(got, wholeText(text));
        else
            QVERIFY2(damaged || text.startsWith("\xef\xbb\xbf"), text.toHex().constData());
    }
}

// Random bytes, dense in lead, continuation and invalid bytes, cut at
// random and into single bytes: the text is accepted exactly when it is
// well-formed UTF-8 without a leading byte-order mark, that is when
// QString::fromUtf8 of the whole gives back the same bytes.
void TestUtf8PieceDecoder::refusesExactlyWhatIsNotWellFormed()
{
    std::mt19937 rng(4848);
    const char bytes[] = {'a',    '\0',   '\x80', '\x8f', '\x90', '\x9f', '\xa0', '\xbb', '\xbf', '\xc0',
                          '\xc2', '\xdf', '\xe0', '\xe2', '\xed', '\xef', '\xf0', '\xf4', '\xf5', '\xff'};
    const QByteArray sequences[] = {"\xc3\xa4", "\xe2\x82\xac", "\xf0\x9f\x98\x80", "\xef\xbb\xbf", "\xef\xbf\xbd"};
    int accepted = 0;
    for (int round = 0; round < 20000; ++round) {
        QByteArray text;
        const int parts = 1 + int(rng() % 12);
        for (int i = 0; i < parts; ++i) {
            if (rng() % 2)
                text += sequences[rng() % 5];
            else
                text += bytes[rng() % sizeof(bytes)];
        }
        const bool wellFormed = wholeText(text).toUtf8() == text;
        QList<int> cuts;
        QList<int> single;
        for (int cut = 1 + int(rng() % 3); cut < text.size(); cut += 1 + int(rng() % 3))
            cuts << cut;
        for (int cut = 1; cut < text.size(); ++cut)
            single << cut;
        for (const QList<int> &at : {cuts, single}) {
            const QString got = decodeInPieces(text, at);
            QVERIFY2(got.isNull() == !wellFormed, text.toHex().constData());
            if (wellFormed)
                QCOMPARE(got, wholeText(text));
        }
        accepted += wellFormed ? 1 : 0;
    }
    // The inputs reach both sides.
    QVERIFY(accepted > 1000 && accepted < 19000);
}

CORVETH_TEST_GUILESS_MAIN(TestUtf8PieceDecoder)
#include "tst_utf8piecedecoder.moc"
