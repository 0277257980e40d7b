// The "block" reply (hex-encoded bytes) and the "block" element of one
// output line.

#include "protocol/replies/blockresponse.h"
#include "protocol/replies/outputline.h"
#include "testmain.h"
#include "valuesfixtures.h"

#include <QTest>

using namespace ValuesFixtures;

// Checks the conversion between bytes and hexadecimal text in BlockResponse, and the writing and
// reading of a single OutputLine. Replies come from fixtures and are passed through roundTrip,
// while lines go through written() and readRecord(), which fills an object handed in by the
// caller. Bodies without usable data and lines with child elements cover the refused input.
class TestBlockResponse : public QObject
{
    Q_OBJECT

private slots:
    void block();
    void blockBodies_data();
    void blockBodies();
    void hexDigits();
    void outputLine();
    void outputLineWithChild();
};

void TestBlockResponse::block()
{
    const auto reply = fromFixture<BlockResponse>("block_three_bytes.xml");
    QVERIFY(reply);
    QVERIFY(!reply->isEmpty());
    // The length is given because the first byte is zero, which would end a plain C string at
    // once.
    QCOMPARE(reply->data(), QByteArray("\x00\xab\xff", 3));
    QCOMPARE(reply->uid(), 12);
    QVERIFY(reply->toString().contains(QLatin1String(">00abff<")));
    const auto again = roundTrip(*reply);
    QVERIFY(again);
    QCOMPARE(again->data(), reply->data());
    QCOMPARE(again->uid(), 12);
    QCOMPARE(again->processes(), ProcessSet(1));
    // Blocks do not merge.
    QVERIFY(!reply->merge(nullptr, again.data()));
}

void TestBlockResponse::blockBodies_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QByteArray>("data");
    // The last "data" parameter counts, whatever its type; an odd last
    // digit is ignored.
    QTest::newRow("two data") << QStringLiteral("block_two_data.xml") << true << QByteArray("\x00\xab", 2);
    QTest::newRow("no data") << QStringLiteral("block_no_data.xml") << false << QByteArray();
}

void TestBlockResponse::blockBodies()
{
    QFETCH(QString, fixture);
    QFETCH(bool, accepted);
    QFETCH(QByteArray, data);
    // The expected warning has to be registered before the fixture is parsed, and the test fails
    // if it does not come. A refused body still gives a reply object, but an empty one.
    if (!accepted)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Received invalid message")));
    const auto reply = fromFixture<BlockResponse>(fixture.toLatin1().constData());
    QVERIFY(reply);
    QCOMPARE(reply->isEmpty(), !accepted);
    QCOMPARE(reply->data(), data);
}

void TestBlockResponse::hexDigits()
{
    QCOMPARE(BlockResponse::hexText(QByteArray("\x00\x0f\x10", 3)), QStringLiteral("000f10"));
    // Five digits make the pairs 00 and ab; the single f left over adds no byte.
    QCOMPARE(BlockResponse::fromHexText(QStringLiteral("00abf")), QByteArray("\x00\xab", 2));
    QCOMPARE(BlockResponse::fromHexText(QString()), QByteArray());
    // Upper-case letters are not hexadecimal here; they give other bytes.
    QVERIFY(BlockResponse::fromHexText(QStringLiteral("AB")) != QByteArray("\xab"));
}

void TestBlockResponse::outputLine()
{
    const OutputLine line{ ProcessSet(QStringLiteral("0-3,7")), QStringLiteral("error"), QStringLiteral("a < b\n") };
    const QString xml = written(line);
    QVERIFY(xml.contains(QLatin1String("channel=\"error\"")));
    QVERIFY(xml.contains(QLatin1String("ranks=\"0-3,7\"")));
    OutputLine read;
    QVERIFY(readRecord(xml, &read));
    QCOMPARE(read, line);

    // No processes: no "ranks"; read back with an empty set.
    const OutputLine bare{ ProcessSet(), QStringLiteral("output"), QStringLiteral("x") };
    QVERIFY(!written(bare).contains(QLatin1String("ranks")));
    // The target starts with process 1 so that reading must clear the set. A reader that skipped
    // the absent attribute would leave 1 behind.
    OutputLine readBare{ ProcessSet(1), QString(), QString() };
    QVERIFY(readRecord(written(bare), &readBare));
    QCOMPARE(readBare, bare);
}

void TestBlockResponse::outputLineWithChild()
{
    OutputLine line;
    QString error;
    // A child element inside the text makes the whole read fail, and the reason is returned
    // through the third argument.
    QVERIFY(!readRecord(QStringLiteral("<block channel=\"output\">a<b/>c</block>"), &line, &error));
    QVERIFY(!error.isEmpty());
}

CORVETH_TEST_GUILESS_MAIN(TestBlockResponse)
#include "tst_blockresponse.moc"
