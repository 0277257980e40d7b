// Output and debug output replies: read through the reply factory, cut into
// lines, written back and read again; the text filters they use.

#include "protocol/replies/outputresponse.h"
#include "testmain.h"
#include "valuesfixtures.h"

#include <QTest>

using namespace ValuesFixtures;

// Checks that output replies keep their raw bytes and decoded text, cut them into OutputLine
// records and survive being written and read again. Lines are taken from the raw bytes when there
// is no decoded text, with bytes outside the printable range shown as question marks. Each line
// carries the processes of the reply. The remaining tests cover the two filters, xmlSafeText for
// decoded text and printableAscii for raw bytes, and fields that are empty or absent.
class TestOutputReplies : public QObject
{
    Q_OBJECT

private slots:
    void launcherOutput();
    void debugOutput();
    void emptyFields();
    void safeText();
    void lines_data();
    void lines();
    void printable();
};

void TestOutputReplies::launcherOutput()
{
    const auto reply = fromFixture<OutputResponse>("output_mpirun.xml");
    QVERIFY(reply);
    QCOMPARE(reply->source(), QStringLiteral("mpirun"));
    QCOMPARE(reply->channel(), QStringLiteral("error"));
    // The accented letter takes two bytes in UTF-8, c3 and a9, which is why the second line below
    // ends in two question marks.
    QCOMPARE(reply->raw(), QByteArray("hello\nw'\xc3\xa9\n"));
    QVERIFY(reply->decoded().isEmpty());
    // Only "no process": the lines have no processes; the raw text shows a
    // "?" per byte of the non-ASCII character.
    const QList<OutputLine> lines = reply->lines();
    QCOMPARE(lines.size(), 2);
    QVERIFY(lines.at(0).processes.isEmpty());
    QCOMPARE(lines.at(0).channel, QStringLiteral("error"));
    QCOMPARE(lines.at(0).text, QStringLiteral("hello\n"));
    QCOMPARE(lines.at(1).text, QStringLiteral("w'??\n"));

    const auto again = roundTrip(*reply);
    QVERIFY(again);
    QCOMPARE(again->raw(), reply->raw());
    QCOMPARE(again->source(), reply->source());
    QCOMPARE(again->processes(), reply->processes());
    // Output replies do not merge.
    QVERIFY(!reply->merge(nullptr, again.data()));
}

void TestOutputReplies::debugOutput()
{
    const auto reply = fromFixture<DebugOutputResponse>("debug_output.xml");
    QVERIFY(reply);
    QCOMPARE(reply->commandName(), QStringLiteral("info frame"));
    QCOMPARE(reply->input(), QStringLiteral("info frame <&>"));
    QCOMPARE(reply->decoded(), QStringLiteral("Stack level 0\nrip = 0x4011f6"));
    const QList<OutputLine> lines = reply->lines();
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines.at(0).processes, ProcessSet(3));
    // The last line has no newline, since the decoded text does not end in one; a newline would
    // otherwise stay part of its line.
    QCOMPARE(lines.at(1).text, QStringLiteral("rip = 0x4011f6"));

    const QString written = reply->toString();
    QVERIFY(written.contains(QLatin1String("debug=\"yes\"")));
    QVERIFY(written.indexOf(QLatin1String("<command")) < written.indexOf(QLatin1String("<input")));
    const auto again = roundTrip(*reply);
    QVERIFY(again);
    QCOMPARE(again->commandName(), reply->commandName());
    QCOMPARE(again->input(), reply->input());
    QCOMPARE(again->decoded(), reply->decoded());

    // No "command" element: none written; an empty but present name is.
    DebugOutputResponse bare;
    QVERIFY(!bare.toString().contains(QLatin1String("<command")));
    // Built from an empty Latin-1 string, this QString is empty but not null. A plain QString()
    // would be null and count as no command.
    bare.setCommandName(QString(QLatin1String("")));
    QVERIFY(bare.toString().contains(QLatin1String("<command name=\"\"/>")));
    const auto emptyName = roundTrip(bare);
    QVERIFY(emptyName);
    // The difference between null and empty must survive the round trip: the name comes back
    // empty, the input that was not set comes back null.
    QVERIFY(!emptyName->commandName().isNull());
    QVERIFY(emptyName->input().isNull());
}

void TestOutputReplies::emptyFields()
{
    // The raw element inside the other element is not a direct child of the response, so its
    // content must not be taken for the output.
    const auto reply = ReplyFixtures::fromText<OutputResponse>(
        QStringLiteral("<response name=\"output\" nodes=\"0\"><raw></raw><other><raw>eA==</raw></other></response>"));
    QVERIFY(reply);
    QVERIFY(reply->source().isEmpty());
    QVERIFY(reply->channel().isEmpty());
    QVERIFY(reply->raw().isEmpty());
    QVERIFY(reply->lines().isEmpty());
    const QString written = reply->toString();
    // Source and channel are written even when empty, while empty raw and decoded parts are left
    // out.
    QVERIFY(written.contains(QLatin1String("source=\"\"")));
    QVERIFY(written.contains(QLatin1String("channel=\"\"")));
    QVERIFY(!written.contains(QLatin1String("<raw")));
    QVERIFY(!written.contains(QLatin1String("<decoded")));
}

void TestOutputReplies::safeText()
{
    // Outside the 16-bit range, so QString stores it as a surrogate pair. It must stay whole while
    // single surrogates are removed.
    const QString emoji = QString::fromUtf8("\xf0\x9f\x98\x80");
    // Holds a carriage return, a form feed, a high and a low surrogate without partners, and
    // U+FFFE, all of which must go. Tab and newline stay, so the CR LF pair becomes a single
    // newline.
    const QString input = QStringLiteral("a\tb\r\nc") + QChar(0x0C) + QChar(0xD800) + QStringLiteral("d") + emoji
                        + QChar(0xFFFE) + QChar(0xDC00);
    QCOMPARE(xmlSafeText(input), QStringLiteral("a\tb\nc") + QStringLiteral("d") + emoji);

    OutputResponse reply;
    reply.setOutput(QStringLiteral("gdb"), QStringLiteral("output"), QByteArray("x"), input);
    // The filter is applied when the output is set, so decoded() already returns the cleaned text
    // before anything is written.
    QCOMPARE(reply.decoded(), xmlSafeText(input));
    // The written text is well formed and reads back the same.
    const auto again = roundTrip(reply);
    QVERIFY(again);
    QCOMPARE(again->decoded(), reply.decoded());
    QCOMPARE(again->raw(), QByteArray("x"));
}

void TestOutputReplies::lines_data()
{
    QTest::addColumn<QString>("decoded");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("two lines") << QStringLiteral("a\nb") << QStringList({ QStringLiteral("a\n"), QStringLiteral("b") });
    QTest::newRow("final newline") << QStringLiteral("a\n") << QStringList({ QStringLiteral("a\n") });
    // A newline ends a line and does not start another: two newlines give two lines, without an
    // empty third one.
    QTest::newRow("empty lines") << QStringLiteral("\n\n") << QStringList({ QStringLiteral("\n"), QStringLiteral("\n") });
    QTest::newRow("empty") << QString() << QStringList();
}

void TestOutputReplies::lines()
{
    QFETCH(QString, decoded);
    QFETCH(QStringList, lines);
    OutputResponse reply;
    // The negative entry is no real process and must not reach the lines, which are expected to
    // carry just 2 and 3.
    reply.setProcesses(ProcessSet(QStringLiteral("-6,2-3")));
    // The raw bytes are empty here, so the lines can come from the decoded text alone.
    reply.setOutput(QStringLiteral("mpirun"), QStringLiteral("output"), QByteArray(), decoded);
    QStringList texts;
    for (const OutputLine &line : reply.lines()) {
        texts << line.text;
        QCOMPARE(line.processes, ProcessSet(2, 4));
    }
    QCOMPARE(texts, lines);
}

void TestOutputReplies::printable()
{
    QByteArray bytes;
    for (int i = 0; i < 256; ++i)
        bytes.append(char(i));
    // Replacement is byte for byte, so the length stays 256 and each position can be compared with
    // its own value.
    const QByteArray printable = printableAscii(bytes);
    QCOMPARE(printable.size(), 256);
    for (int i = 0; i < 256; ++i) {
        // Newline and 0x20 to 0x7F inclusive stay. Tab (0x09) and carriage return (0x0D) are
        // replaced, unlike in xmlSafeText, which keeps the tab and drops the carriage return.
        const bool kept = i == 0x0A || (i >= 0x20 && i <= 0x7F);
        QCOMPARE(printable.at(i), kept ? char(i) : '?');
    }
}

CORVETH_TEST_GUILESS_MAIN(TestOutputReplies)
#include "tst_outputreplies.moc"
