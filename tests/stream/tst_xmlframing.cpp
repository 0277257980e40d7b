// Frame format, the frame writer and both frame readers.

#include "protocol/stream/xmlframing.h"
#include "testmain.h"

#include <QBuffer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

namespace {

// Filled by captureJunk. Each feed function clears it before it starts and copies it into its
// result, so a report belongs to the run that caused it. A run that read this list without
// clearing it first would see the reports of the run before.
QStringList junkReports;
QtMessageHandler previousHandler = nullptr;

// Sorts by the text alone, not by the message type: junk reports are kept for comparison and do
// not reach the log. Everything else goes on to the handler that was there before, so the qWarning
// lines of a failing case still appear.
void captureJunk(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (text.startsWith(QLatin1String("Junk in input: ")))
        junkReports << text;
    else if (previousHandler)
        previousHandler(type, context, text);
}

// Spells the markers out instead of calling XmlFraming::frame, so that the reader tests do not
// depend on the writer. The start marker has 13 bytes and the end marker 14: framed("<a/>") is 13
// + 4 + 14 = 31 bytes. The sizes in the tests below count on this.
QByteArray framed(const QByteArray &body)
{
    return "<KYR_MESSAGE>" + body + "</KYR_MESSAGE>";
}

// What a reader made of one input stream.
struct ReaderResult
{
    // All initialData signals joined, so that it does not matter in how many portions the text was
    // handed out. It stays empty for PXmlReader, where feedPXmlReader collects only messages and
    // junk.
    QByteArray initial;
    QStringList messages;
    QStringList junk;
    bool operator==(const ReaderResult &o) const
    {
        return initial == o.initial && messages == o.messages && junk == o.junk;
    }
};

// Pull side: the caller asks for messages. It drains the reader after each piece, in a loop,
// because one piece may complete several frames.
ReaderResult feedXmlReader(const QList<QByteArray> &pieces)
{
    junkReports.clear();
    ReaderResult result;
    XmlReader reader;
    QObject::connect(&reader, &XmlReader::initialData,
                     [&](const QByteArray &data) { result.initial += data; });
    for (const QByteArray &piece : pieces) {
        reader.putBytes(piece);
        while (reader.hasMessage())
            result.messages << reader.nextMessage();
    }
    result.junk = junkReports;
    return result;
}

// Push side: getXml delivers each message while putData runs, so there is nothing to drain.
// Callers compare the fields they need and not the whole result, since the initial text is not
// recorded here.
ReaderResult feedPXmlReader(const QList<QByteArray> &pieces)
{
    junkReports.clear();
    ReaderResult result;
    PXmlReader reader;
    QObject::connect(&reader, &PXmlReader::getXml, [&](const QString &m) { result.messages << m; });
    for (const QByteArray &piece : pieces)
        reader.putData(piece);
    result.junk = junkReports;
    return result;
}

// One piece for each byte, the finest cut there is: every marker and every multi-byte character
// arrives split. Empty input gives no pieces.
QList<QByteArray> bytewise(const QByteArray &input)
{
    QList<QByteArray> pieces;
    for (char c : input)
        pieces << QByteArray(1, c);
    return pieces;
}

} // namespace

// frameSizeLimit has a column of this type, and QTest keeps column values through Qt's metatype
// system.
Q_DECLARE_METATYPE(QList<QByteArray>)

class TestXmlFraming : public QObject
{
    Q_OBJECT

private slots:
    // Must run before the first feed, or junkReports stays empty. QTest calls initTestCase ahead
    // of the test functions and cleanupTestCase after them, so one installation serves the whole
    // class.
    void initTestCase() { previousHandler = qInstallMessageHandler(captureJunk); }
    void cleanupTestCase() { qInstallMessageHandler(previousHandler); }

    void readers_data();
    void readers();
    void bodiesAcrossPieces_data();
    void bodiesAcrossPieces();
    void completeOnlyAfterLastByte();
    void frameSizeLimit_data();
    void frameSizeLimit();
    void nextMessageWithoutFrame();
    void heldBackMarkerPrefix();
    void frameBytes_data();
    void frameBytes();
    void writerRoundTrip();
    void writerClosedDevice();
};

// The readers differ in what comes before the first frame. XmlReader hands it out as initial data
// and reports nothing; PXmlReader has no such notion here and treats it as junk. That is why each
// row carries two lists of reports.
void TestXmlFraming::readers_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("initial");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QStringList>("junk");          // XmlReader's reports
    QTest::addColumn<QStringList>("pushJunk");      // PXmlReader's reports

    // Characters of two, three and four bytes in a row. Six of the two-piece cuts in readers()
    // fall inside one of them: one, two and three places.
    const QString euro = QString::fromUtf8("<m t=\"\xc3\xa4\xe2\x82\xac\xf0\x9f\x98\x80\"/>");

    QTest::newRow("one frame") << framed("<a/>") << QByteArray() << QStringList{"<a/>"}
                               << QStringList() << QStringList();
    QTest::newRow("two frames") << framed("<a/>") + framed("<b x=\"1\"/>") << QByteArray()
                                << QStringList{"<a/>", "<b x=\"1\"/>"} << QStringList() << QStringList();
    QTest::newRow("empty body") << framed("") << QByteArray() << QStringList{""} << QStringList()
                                << QStringList();
    QTest::newRow("utf-8 across pieces") << framed(euro.toUtf8()) << QByteArray() << QStringList{euro}
                                         << QStringList() << QStringList();
    // PXmlReader is silent here too: the prompt has 10 bytes, fewer than the 14 from which it
    // reports junk before a start marker.
    QTest::newRow("text before first frame")
        << "Password: " + framed("<a/>") << QByteArray("Password: ") << QStringList{"<a/>"}
        << QStringList() << QStringList();
    // The text breaks off in the middle of a marker, so a reader that has held back "<KYR_MESS"
    // must give it out again unchanged. With 3 + 9 + 3 = 15 bytes it is long enough for PXmlReader
    // to report it.
    QTest::newRow("marker prefix in initial text")
        << "abc<KYR_MESSxyz" + framed("<a/>") << QByteArray("abc<KYR_MESSxyz") << QStringList{"<a/>"}
        << QStringList() << QStringList{"Junk in input: abc<KYR_MESSxyz<KYR_MESSAGE>"};
    // This row and the next fix the threshold: 13 stray bytes before a start marker pass without a
    // report, 14 are reported, together with the marker that ended them. The frames on both sides
    // are read in either case.
    QTest::newRow("13 junk bytes between frames")
        << framed("<a/>") + "1234567890123" + framed("<b/>") << QByteArray() << QStringList{"<a/>", "<b/>"}
        << QStringList() << QStringList();
    QTest::newRow("14 junk bytes between frames")
        << framed("<a/>") + "12345678901234" + framed("<b/>") << QByteArray() << QStringList{"<a/>", "<b/>"}
        << QStringList{"Junk in input: 12345678901234<KYR_MESSAGE>"}
        << QStringList{"Junk in input: 12345678901234<KYR_MESSAGE>"};
    QTest::newRow("end marker before start, between frames")
        << framed("<a/>") + "oops</KYR_MESSAGE>" + framed("<b/>") << QByteArray()
        << QStringList{"<a/>", "<b/>"} << QStringList{"Junk in input: oops</KYR_MESSAGE>"}
        << QStringList{"Junk in input: oops</KYR_MESSAGE>"};
    QTest::newRow("end marker before any start")
        << "oops</KYR_MESSAGE>" + framed("<b/>") << QByteArray("oops</KYR_MESSAGE>") << QStringList{"<b/>"}
        << QStringList() << QStringList{"Junk in input: oops</KYR_MESSAGE>"};
    // The stray end marker has 14 bytes itself, so it is reported even with no text before it.
    QTest::newRow("bare end marker after a message")
        << framed("<a/>") + "</KYR_MESSAGE>" + framed("<b/>") << QByteArray() << QStringList{"<a/>", "<b/>"}
        << QStringList{"Junk in input: </KYR_MESSAGE>"} << QStringList{"Junk in input: </KYR_MESSAGE>"};
    // A frame that has begun but not ended is neither a message nor junk; the reader simply waits
    // for more.
    QTest::newRow("trailing partial frame") << framed("<a/>") + "<KYR_MESSAGE><b" << QByteArray()
                                            << QStringList{"<a/>"} << QStringList() << QStringList();
}

// Every split of the input into two pieces, and one byte at a time, gives
// the same messages, initial data and junk reports as the input in one piece.
void TestXmlFraming::readers()
{
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, initial);
    QFETCH(QStringList, messages);
    QFETCH(QStringList, junk);
    QFETCH(QStringList, pushJunk);

    const ReaderResult expected{initial, messages, junk};
    const ReaderResult whole = feedXmlReader({input});
    QCOMPARE(whole.initial, initial);
    QCOMPARE(whole.messages, messages);
    QCOMPARE(whole.junk, junk);
    // QCOMPARE takes a null and an empty QString as equal, so the "empty body" row needs this
    // check of its own. Null is what nextMessage() returns when there is no frame.
    for (const QString &m : whole.messages)
        QVERIFY(!m.isNull());

    // Both pieces are non-empty for each cut: the 31 bytes of "one frame" give 30 splits.
    for (int cut = 1; cut < input.size(); ++cut) {
        const ReaderResult split = feedXmlReader({input.left(cut), input.mid(cut)});
        // Compared by hand so that the failure can name the cut and show what was read.
        if (!(split == expected)) {
            qWarning() << "split at" << cut << split.initial << split.messages << split.junk;
            QFAIL("split input read differently");
        }
        const ReaderResult pushed = feedPXmlReader({input.left(cut), input.mid(cut)});
        QCOMPARE(pushed.messages, messages);
        QCOMPARE(pushed.junk, pushJunk);
    }
    const ReaderResult bytes = feedXmlReader(bytewise(input));
    QVERIFY(bytes == expected);
    const ReaderResult pushedBytes = feedPXmlReader(bytewise(input));
    QCOMPARE(pushedBytes.messages, messages);
}

// Bodies that the readers decode from several chunks of their buffer: they
// must come out as QString::fromUtf8 makes them of the whole body, however
// the frame is cut (including malformed UTF-8 and a leading byte-order
// mark, which follow QString's replacement rules).
void TestXmlFraming::bodiesAcrossPieces_data()
{
    QTest::addColumn<QByteArray>("body");

    QTest::newRow("ascii") << QByteArray("<reply name=\"x\"><item value=\"0123456789abcdef\"/></reply>");
    QTest::newRow("two, three and four bytes")
        << QByteArray("<m t=\"\xc3\xa4\xe2\x82\xac\xf0\x9f\x98\x80\"/>\xc3\xb6\xc3\xb6\xc3\xb6");
    // In turn: a byte that never occurs in UTF-8, a lead byte followed by "(", a three-byte
    // character cut short by a space, an encoded surrogate, an overlong form, and a lead byte as
    // the last byte of the body. The last one must be finished at the end of the body and must not
    // reach into the end marker.
    QTest::newRow("malformed") << QByteArray("<m>\xff\xc3(\xe2\x82 \xed\xa0\x80\xc0\xaf</m>\xe2");
    QTest::newRow("byte-order mark first") << QByteArray("\xef\xbb\xbf<m/>");
    QTest::newRow("byte-order mark inside") << QByteArray("<m>\xef\xbb\xbf</m>");
    // The length is given because the constructor would otherwise stop at the first zero byte: 3 +
    // 2 + 4 = 9.
    QTest::newRow("zero bytes") << QByteArray("<m>\0\0</m>", 9);
    QByteArray large;
    for (int i = 0; large.size() < 20000; ++i)
        large += "<line n=\"" + QByteArray::number(i) + "\">gr\xc3\xbc\xc3\x9f \xe2\x82\xac</line>\n";
    QTest::newRow("larger than a chunk") << large;
}

void TestXmlFraming::bodiesAcrossPieces()
{
    QFETCH(QByteArray, body);
    const QString expected = QString::fromUtf8(body.constData(), body.size());
    // The second frame shows that the reader found the exact end of the first body: a byte too
    // many or too few would spoil "<next/>".
    const QByteArray input = "junk" + framed(body) + framed("<next/>");
    const QStringList messages{expected, QStringLiteral("<next/>")};

    QList<QList<QByteArray>> cuttings;
    // Pieces of 1, 3 and 7 bytes are shorter than a marker, so each marker arrives in parts. With
    // 4096 the short bodies come whole and the large one in several pieces.
    for (int size : {1, 3, 7, 64, 4096}) {
        QList<QByteArray> pieces;
        for (int i = 0; i < input.size(); i += size)
            pieces << input.mid(i, size);
        cuttings << pieces;
    }
    // Every two-piece cut only for short inputs, since the work grows with the square of the size:
    // the large body would mean about 20,000 cuts of 20,000 bytes each, for both readers.
    if (input.size() < 300) {
        for (int cut = 1; cut < input.size(); ++cut)
            cuttings << QList<QByteArray>{input.left(cut), input.mid(cut)};
    }
    for (const QList<QByteArray> &pieces : cuttings) {
        const ReaderResult pulled = feedXmlReader(pieces);
        const ReaderResult pushed = feedPXmlReader(pieces);
        if (pulled.messages != messages || pushed.messages != messages || pulled.initial != "junk") {
            qWarning() << pieces.size() << "pieces of" << pieces.first().size() << "bytes";
            QFAIL("a body read differently");
        }
    }
}

void TestXmlFraming::completeOnlyAfterLastByte()
{
    const QByteArray input = framed("<a/>");
    XmlReader reader;
    for (int i = 0; i < input.size() - 1; ++i) {
        reader.putBytes(input.mid(i, 1));
        QVERIFY2(!reader.hasMessage(), qPrintable(QString::number(i)));
    }
    reader.putBytes(input.right(1));
    QVERIFY(reader.hasMessage());
    QCOMPARE(reader.nextMessage(), QStringLiteral("<a/>"));
    QVERIFY(!reader.hasMessage());
    // Taking the message also releases its bytes, markers included.
    QCOMPARE(reader.bufferedSize(), 0);
}

// With a limit of 100 body bytes: frames up to it are taken; a larger one,
// or more bytes than that without the end of a frame, makes the reader drop
// everything, report once, and take nothing more. A banner before the first
// frame is handed out as it arrives and never counts.
void TestXmlFraming::frameSizeLimit_data()
{
    QTest::addColumn<QList<QByteArray>>("pieces");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("error"); // a pattern

    const QByteArray limit(100, 'x');
    const QByteArray over(101, 'x');
    auto cut = [](const QByteArray &bytes, int size) {
        QList<QByteArray> pieces;
        for (int i = 0; i < bytes.size(); i += size)
            pieces << bytes.mid(i, size);
        return pieces;
    };
    QTest::newRow("a body at the limit") << cut(framed(limit) + framed("<b/>"), 7)
                                         << QStringList{QString(limit), "<b/>"} << "";
    QTest::newRow("a long banner first") << cut(QByteArray(1000, '-') + framed("<a/>"), 64)
                                         << QStringList{"<a/>"} << "";
    // The size named is that of the body without its markers. The frame before the large one still
    // counts, the one after it is lost.
    QTest::newRow("one byte over, whole in one piece")
        << QList<QByteArray>{framed("<a/>") + framed(over) + framed("<b/>")} << QStringList{"<a/>"}
        << "a message of 101 bytes is larger than the limit of 100 bytes";
    // Without an end marker the last 13 bytes may still begin one.
    QTest::newRow("no end marker") << cut(framed("<a/>") + "<KYR_MESSAGE>" + over + over, 10)
                                   << QStringList{"<a/>"}
                                   << "1\\d\\d bytes arrived without the end of a message, more than the limit of "
                                      "100 bytes";
    // The first piece of 114 bytes holds the 31 of the frame and 83 of junk, within the limit. The
    // second brings the junk to 101 + 13 = 114: even with the last 13 set aside as a possible
    // marker start, 101 are too many.
    QTest::newRow("junk without frames") << cut(framed("<a/>") + over + "0123456789ABC", 114) << QStringList{"<a/>"}
                                         << "114 bytes arrived without the end of a message, more than the limit "
                                            "of 100 bytes";
}

void TestXmlFraming::frameSizeLimit()
{
    QFETCH(QList<QByteArray>, pieces);
    QFETCH(QStringList, messages);
    QFETCH(QString, error);
    XmlReader reader;
    reader.setMaximumBodySize(100);
    QSignalSpy failed(&reader, &XmlReader::error);
    QStringList got;
    // The extra frame tells the two outcomes apart: a reader within its limit delivers it last, a
    // failed one must ignore it and not report a second time.
    for (const QByteArray &piece : pieces + QList<QByteArray>{framed("<late/>")}) {
        reader.putBytes(piece);
        while (reader.hasMessage())
            got << reader.nextMessage();
    }
    // An empty pattern marks a row that must be read without an error.
    if (error.isEmpty()) {
        QCOMPARE(got, messages + QStringList{"<late/>"});
        QCOMPARE(failed.count(), 0);
        QVERIFY(!reader.hasFailed());
        return;
    }
    QCOMPARE(got, messages);
    QCOMPARE(failed.count(), 1);
    QVERIFY(reader.hasFailed());
    QVERIFY2(QRegularExpression("^" + error + "$").match(reader.errorString()).hasMatch(),
             qPrintable(reader.errorString()));
    QCOMPARE(reader.bufferedSize(), 0);
}

// Null means "no complete frame", both for a new reader and for one whose end marker is cut off.
// An empty message is not null, so callers can tell them apart.
void TestXmlFraming::nextMessageWithoutFrame()
{
    XmlReader reader;
    QVERIFY(reader.nextMessage().isNull());
    reader.putBytes("<KYR_MESSAGE><a/></KYR_MES");
    QVERIFY(reader.nextMessage().isNull());
}

// Initial data ending in the start of the marker is held back until the next
// arrival shows that no marker follows.
void TestXmlFraming::heldBackMarkerPrefix()
{
    XmlReader reader;
    QSignalSpy spy(&reader, &XmlReader::initialData);
    reader.putBytes("login<KYR");
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toByteArray(), QByteArray("login"));
    reader.putBytes("ic\n");
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.at(1).at(0).toByteArray(), QByteArray("<KYRic\n"));
    // A whole marker opens a frame and is never handed out as text, so the count stays at two.
    reader.putBytes("<KYR_MESSAGE>");
    QCOMPARE(spy.count(), 2);
    reader.putBytes("<x/></KYR_MESSAGE>");
    QCOMPARE(reader.nextMessage(), QStringLiteral("<x/>"));
    // After the first message nothing more is initial data.
    reader.putBytes("later text");
    QCOMPARE(spy.count(), 2);
}

// The frame writer encodes the text itself: its bytes must be the markers
// around QString::toUtf8 of the message, for every prefix of the message
// (which moves each character across the writer's sixteen-character runs).
void TestXmlFraming::frameBytes_data()
{
    QTest::addColumn<QString>("message");

    // 46 characters: two full runs of sixteen and 14 more, so the text added after it begins
    // inside a run.
    const QString longAscii = QStringLiteral("<reply name=\"threads\"><thread id=\"1\"/></reply>");
    QTest::newRow("ascii") << longAscii;
    QTest::newRow("two and three bytes") << longAscii + QString::fromUtf8("gr\xc3\xbc\xc3\x9f \xe2\x82\xac ") + longAscii;
    QTest::newRow("surrogate pair") << longAscii + QString::fromUtf8("\xf0\x9f\x98\x80\xf4\x8f\xbf\xbf") + longAscii;
    QString lone = longAscii;
    // A high surrogate followed by an ordinary character, then a low one with no high one before
    // it, then a high one with nothing after it.
    lone.insert(20, QChar(0xd800));
    lone.append(QChar(0xdc00));
    lone.append(QChar(0xd83d));
    QTest::newRow("lone surrogates") << lone;
    // The leading mark is part of the message and must be written like any other character, and
    // the zero must not end the text.
    QTest::newRow("zero and byte-order mark") << QString(QChar(0xfeff)) + QChar(0) + longAscii + QChar(0xfffe);
    QTest::newRow("empty") << QString();
}

void TestXmlFraming::frameBytes()
{
    QFETCH(QString, message);
    // Runs up to and including the full length, so the empty message is checked once, at length 0.
    // In the surrogate pair row some prefixes end between the two halves and so test a lone high
    // surrogate at the end.
    for (int length = 0; length <= message.size(); ++length) {
        const QString prefix = message.left(length);
        if (XmlFraming::frame(prefix) != "<KYR_MESSAGE>" + prefix.toUtf8() + "</KYR_MESSAGE>")
            QFAIL(qPrintable(QStringLiteral("prefix of %1 characters").arg(length)));
    }
}

void TestXmlFraming::writerRoundTrip()
{
    const QString message = QString::fromUtf8("<say text=\"gr\xc3\xbc\xc3\x9f \xe2\x82\xac \xf0\x9f\x98\x80\"/>");
    QBuffer device;
    device.open(QIODevice::WriteOnly);
    XmlFraming::writeFrame(&device, message);
    // A null string is written as a frame with an empty body. It comes back below as empty but not
    // null, so the difference between the two does not survive the trip.
    XmlFraming::writeFrame(&device, QString());
    const QByteArray bytes = device.data();
    QVERIFY(bytes.startsWith("<KYR_MESSAGE><say"));
    QVERIFY(!bytes.contains("\xef\xbb\xbf")); // no byte-order mark
    XmlReader reader;
    reader.putBytes(bytes);
    QCOMPARE(reader.nextMessage(), message);
    const QString empty = reader.nextMessage();
    QVERIFY(!empty.isNull());
    QVERIFY(empty.isEmpty());
}

// writeFrame must accept a device that was never opened, and no device at all, by writing nothing.
void TestXmlFraming::writerClosedDevice()
{
    QBuffer device;
    XmlFraming::writeFrame(&device, QStringLiteral("<a/>"));
    XmlFraming::writeFrame(nullptr, QStringLiteral("<a/>"));
    QVERIFY(device.data().isEmpty());
}

CORVETH_TEST_GUILESS_MAIN(TestXmlFraming)
#include "tst_xmlframing.moc"
