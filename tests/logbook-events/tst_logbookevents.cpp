/*
 * Checks the event classes of the logbook one by one: their XML form, their copies, the visitor
 * call they lead to and the words, texts and pictures they give. The usual path is to build an
 * event, turn it into an element with eventXml(), wrap and parse that with readBook(), and compare
 * the event read with the one written. Elements written by hand cover what the classes do not
 * write themselves, such as unknown words, missing attributes and malformed numbers.
 * initTestCase() runs before the tests and registers the map type that the evaluated values need.
 */
#include "gui/logbookevent.h"
#include "testmain.h"

#include "gui/logaddtracepoint.h"
#include "gui/logbook.h"
#include "gui/logdata.h"
#include "gui/logoutput.h"
#include "gui/lograwoutput.h"
#include "gui/logtracepoints.h"
#include "gui/variableofflinemap.h"
#include "protocol/replies/tracepointsresponse.h"

#include <QTest>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <memory>

// Rows of the data-driven tests carry events; declared before any row.
Q_DECLARE_METATYPE(std::shared_ptr<LogbookEvent>)

namespace {

// Gives the bare element, without an XML declaration or a surrounding logbook. The writer's
// automatic formatting is off by default, so no line breaks or indentation come between the tags
// and tests can search for runs such as "<Locals><map>".
QString eventXml(const LogbookEvent &event)
{
    QString text;
    QXmlStreamWriter writer(&text);
    event.writeXml(writer);
    return text;
}

// The one event of a logbook document made of `body`.
std::unique_ptr<Logbook> readBook(const QString &body)
{
    auto book = std::make_unique<Logbook>();
    // The result of reading is not looked at here; callers check the number of events or the event
    // itself. The body is put in by a single arg() call, so percent signs within it are left
    // alone.
    book->fromXml(QStringLiteral("<?xml version=\"1.0\"?><logbook><tracepoint-names/>%1</logbook>").arg(body));
    return book;
}

// Which visit overload an event reaches.
class KindVisitor : public LogbookEvent::Visitor
{
public:
    QString seen;
    void visit(const LogLeaks *) override { seen += QLatin1String("leaks "); }
    void visit(const LogRawOutput *) override { seen += QLatin1String("raw "); }
    void visit(const LogEditTracepoint *) override { seen += QLatin1String("edit "); }
    void visit(const LogAddTracepoint *) override { seen += QLatin1String("add "); }
    void visit(const LogTracepoints *event) override
    {
        // Tells a missing reply from a present one, because a tracepoints event may have none and
        // visitors have to cope with a null response().
        seen += event->response() ? QLatin1String("hits ") : QLatin1String("no-hits ");
    }
    void visit(const LogData *) override { seen += QLatin1String("data "); }
    void visit(const LogStop *) override { seen += QLatin1String("stop "); }
    void visit(const LogOutput *) override { seen += QLatin1String("output "); }
    void visit(const LogMessage *) override { seen += QLatin1String("message "); }
};

// Each word ends in a space, which trimmed() takes off again.
QString visitName(const LogbookEvent &event)
{
    KindVisitor visitor;
    event.accept(visitor);
    return visitor.seen.trimmed();
}

// A reply with a single tracepoint element covering two nodes. It counts as one hit, as
// tracepointsWithoutReply() checks.
const QString hitsXml = QStringLiteral(
    "<response name=\"tracepoints\"><tracepoint id=\"4\" seq=\"1\" nodes=\"0-1\" time_last_updated=\"1000\"/>"
    "</response>");

} // namespace

// Qt Test runs the private slots as tests, and initTestCase() once ahead of them. roundTrip() and
// unknownWordsAndKinds() run once for each row of their _data slot.
class TestLogbookEvents : public QObject
{
    Q_OBJECT

private slots:
    // dataValues() puts a VariableOfflineMap into a QVariant and writes it, so the type is
    // registered before any test runs.
    void initTestCase() { registerVariableOfflineMapType(); }
    void roundTrip_data();
    void roundTrip();
    void unknownWordsAndKinds_data();
    void unknownWordsAndKinds();
    void childLoop();
    void stopText();
    void dataValues();
    void rawOutputText();
    void leakNumbers();
    void tracepointsWithoutReply();
    void copiesKeepEverything();
};

// Each kind written, read back in a logbook document and written again
// gives the same element, and is visited as its own class.
void TestLogbookEvents::roundTrip_data()
{
    // Test rows store their values as copyable metatypes. A shared pointer can be copied with the
    // row while the event itself stays a single object, deleted with the last pointer.
    QTest::addColumn<std::shared_ptr<LogbookEvent>>("event");
    QTest::addColumn<QString>("visited");

    auto stop = std::make_shared<LogStop>(QStringLiteral("<what> stopped by SIGSEGV"), ProcessSet(3));
    stop->setStopType(LogStop::Signal);
    stop->setThreadUniqueId(7);
    stop->setThreadName(QStringLiteral("Thread 12"));

    RankAllocation record;
    record.rank = 2;
    // The size is above 4294967295 and so needs 64 bits. The count below is above 2147483647 and
    // fits in 32 bits only when unsigned.
    record.totalsSize = Q_UINT64_C(5000000000);
    record.totalsCount = 4000000000u;
    record.othersSize = 12;
    record.othersCount = 1;
    // One function with one call path of two lines, so that every level of nesting in a leak
    // record is written and read.
    record.functions.append({300, 3, QStringLiteral("solve"), {{300, 3, {QStringLiteral("solve (a.c:3)"),
                                                                       QStringLiteral("main (a.c:9)")}}}});

    // Quotes, & and angle brackets have to be escaped on writing and restored on reading, and
    // &hyphen; must remain ordinary text.
    QTest::newRow("message") << std::shared_ptr<LogbookEvent>(new LogMessage(
        LogMessage::Info, QStringLiteral("Saved \"x\" & <y> -- &hyphen;&hyphen; é ✓"), ProcessSet(0, 3)))
                             << "message";
    // This constructor takes details in place of ranks, so the row also covers an event whose rank
    // set is empty.
    QTest::newRow("message box with details") << std::shared_ptr<LogbookEvent>(new LogMessage(
        LogMessage::MsgBoxWarning, QStringLiteral("Low memory"), QStringLiteral("1 MB left")))
                                              << "message";
    QTest::newRow("stop") << std::shared_ptr<LogbookEvent>(stop) << "stop";
    QTest::newRow("add tracepoint") << std::shared_ptr<LogbookEvent>(new LogAddTracepoint(
        QStringLiteral("solve"), QStringLiteral("/src/a.c"), 12, 4, QStringLiteral("Add tracepoint"), ProcessSet(1)))
                                    << "add";
    QTest::newRow("edit tracepoint") << std::shared_ptr<LogbookEvent>(new LogEditTracepoint(
        QStringLiteral("solve"), QStringLiteral("/src/a.c"), 13, 4, QStringLiteral("Edit tracepoint"), ProcessSet()))
                                     << "edit";
    QTest::newRow("data") << std::shared_ptr<LogbookEvent>(new LogData(
        LogData::CurrentStack, QStringLiteral("main\n  solve"), ProcessSet(0))) << "data";
    // The byte 01 is not a legal character in XML 1.0, so the raw bytes cannot be written as plain
    // text. The decoded text contains "]]>", which would end a CDATA section too early if it were
    // written into one unchanged.
    QTest::newRow("raw output") << std::shared_ptr<LogbookEvent>(new LogRawOutput(
        ProcessSet(0, 1), QStringLiteral("program"), QStringLiteral("error"), QByteArray("a\tb\n\x01"),
        QStringLiteral("a b ]]> end\n"))) << "raw";
    QTest::newRow("old output") << std::shared_ptr<LogbookEvent>(new LogOutput(
        QStringLiteral("0: "), OutputBlock(ProcessSet(0), QStringLiteral("stdout"), QStringLiteral("hello\n"))))
                                << "output";
    // Both the prefix and the rank set are empty here, which must not be mistaken for a missing
    // block.
    QTest::newRow("old output without ranks") << std::shared_ptr<LogbookEvent>(new LogOutput(
        QString(), OutputBlock(ProcessSet(), QStringLiteral("stderr"), QStringLiteral("x")))) << "output";
    // The numbers 4, 8, 7 and 6 all differ, so a reader that mixed up two of them would write a
    // different element.
    QTest::newRow("leaks") << std::shared_ptr<LogbookEvent>(new LogLeaks(
        {record}, 4, QStringLiteral("rank,size\n2,5000000000\n"), 8, 7, 6)) << "leaks";
    QTest::newRow("tracepoint hits") << std::shared_ptr<LogbookEvent>(new LogTracepoints(hitsXml)) << "hits";
    QTest::newRow("tracepoint hits without a reply") << std::shared_ptr<LogbookEvent>(new LogTracepoints)
                                                     << "no-hits";
}

// The written text serves as the measure: whatever the second writing loses or changes shows as a
// difference. Time and ranks are also compared as values, and the visitor confirms the class.
void TestLogbookEvents::roundTrip()
{
    QFETCH(std::shared_ptr<LogbookEvent>, event);
    QFETCH(QString, visited);

    const QString written = eventXml(*event);
    const auto book = readBook(written);
    // Checked before at(0) is used, since an event that could not be read would leave the logbook
    // empty.
    QCOMPARE(book->count(), 1);
    QCOMPARE(eventXml(*book->at(0)), written);
    QCOMPARE(book->at(0)->time(), event->time());
    QCOMPARE(book->at(0)->ranks(), event->ranks());
    QCOMPARE(visitName(*book->at(0)), visited);

    // The copy is made from the event that was read, not from the row's own, so clone() is tested
    // on an object filled by the reader. The caller owns the copy.
    const std::unique_ptr<LogbookEvent> copy(book->at(0)->clone());
    QCOMPARE(eventXml(*copy), written);
    QCOMPARE(visitName(*copy), visited);
}

// A word or number not in a table reads as -1 (or its number), is shown as
// the table's "none" entry and is written back as it was read.
void TestLogbookEvents::unknownWordsAndKinds_data()
{
    QTest::addColumn<QString>("element");
    QTest::addColumn<QString>("shown");

    QTest::newRow("message kind") << "<message-event time=\"5\" ranks=\"\" type=\"future-kind\"><text>t</text>"
                                     "<details></details></message-event>"
                                  << "undefined";
    // A stop has two words: type names the kind of message and stop-reason the kind of stop. Only
    // the second is unknown here.
    QTest::newRow("stop type") << "<stop-event time=\"5\" ranks=\"1\" type=\"stop\" stop-reason=\"future-stop\">"
                                  "<text>t</text><details></details><thread-unique-id>-1</thread-unique-id>"
                                  "<thread-name></thread-name></stop-event>"
                               << "other";
    // For data events the kind is a number, and 9 lies outside the known ones. It is kept as 9 and
    // not turned into -1, while its title falls back to "Unknown".
    QTest::newRow("data kind") << "<data-event time=\"5\" ranks=\"\" type=\"9\"><Unknown><string>v</string>"
                                  "</Unknown></data-event>"
                               << "Unknown";
    // A negative number is kept in the same way, and the self-closed kind element leaves the event
    // without a value.
    QTest::newRow("negative data kind") << "<data-event time=\"5\" ranks=\"\" type=\"-3\"><Unknown/></data-event>"
                                        << "Unknown";
}

void TestLogbookEvents::unknownWordsAndKinds()
{
    QFETCH(QString, element);
    QFETCH(QString, shown);

    const auto book = readBook(element);
    QCOMPARE(book->count(), 1);
    const LogbookEvent *event = book->at(0);
    // The stop is tried before the message, because a stop has a message kind as well and needs
    // the checks on its stop type.
    if (const auto *stop = dynamic_cast<const LogStop *>(event)) {
        QCOMPARE(stop->stopType(), -1);
        QCOMPARE(LogStop::kindName(stop->stopType()), QString());
        QVERIFY(!stop->pixmap().isNull()); // the Information icon
        // The word is taken from a fresh stop whose type was never set. The stop that was read
        // keeps "future-stop" for writing, as the end of this test checks.
        QCOMPARE(LogStop(QString(), ProcessSet()).stopWord(), shown);
    } else if (const auto *message = dynamic_cast<const LogMessage *>(event)) {
        QCOMPARE(message->kind(), -1);
        QCOMPARE(LogMessage::kindName(message->kind()), QString());
        QVERIFY(message->pixmap().isNull());
        // The braces matter: with round brackets this line would declare a function instead of a
        // variable.
        LogMessage bare{QString(), ProcessSet()};
        // Setting the kind to -1 by hand gives the table's own word, "undefined", as there is no
        // word from a file to keep.
        bare.setKind(-1);
        QCOMPARE(bare.kindWord(), shown);
    } else if (const auto *data = dynamic_cast<const LogData *>(event)) {
        QVERIFY(data->kind() > 5 || data->kind() < 0);
        QCOMPARE(data->kindTitle(), shown);
        QCOMPARE(LogData::kindName(data->kind()), shown);
    }
    // Written back with its own word or number.
    QXmlStreamReader original(element);
    QXmlStreamReader again(eventXml(*event));
    original.readNextStartElement();
    again.readNextStartElement();
    // An attribute that an element lacks has an empty value, so the same two comparisons serve for
    // messages, stops and data.
    QCOMPARE(again.attributes().value(QLatin1String("type")), original.attributes().value(QLatin1String("type")));
    QCOMPARE(again.attributes().value(QLatin1String("stop-reason")),
             original.attributes().value(QLatin1String("stop-reason")));
}

// Children of no interest are passed over; self-closing events and a
// missing time read.
void TestLogbookEvents::childLoop()
{
    // The first event has neither a time nor children; the second has a foreign child ahead of its
    // text. If that child were not skipped up to its own end tag, the text and details after it
    // would be lost.
    const auto book = readBook(QStringLiteral(
        "<message-event ranks=\"2\" type=\"info\"/>"
        "<message-event time=\"77\" ranks=\"0-1,5\" type=\"pause\"><comment>skip me</comment><text>after</text>"
        "<details>d</details></message-event>"));
    QCOMPARE(book->count(), 2);
    const auto *first = dynamic_cast<const LogMessage *>(book->at(0));
    QVERIFY(first);
    // Without a time attribute the event gets the start of the epoch, not the current time.
    QCOMPARE(first->time().toMSecsSinceEpoch(), qint64(0));
    QCOMPARE(first->ranks().toString(), QStringLiteral("2"));
    QCOMPARE(first->kind(), int(LogMessage::Info));
    const auto *second = dynamic_cast<const LogMessage *>(book->at(1));
    QVERIFY(second);
    QCOMPARE(second->text(), QStringLiteral("after"));
    QCOMPARE(second->details(), QStringLiteral("d"));
    QCOMPARE(second->ranks().toString(), QStringLiteral("0-1,5"));
}

void TestLogbookEvents::stopText()
{
    LogStop many(QStringLiteral("<what> stopped at <what>"), ProcessSet(0, 3));
    many.setThreadUniqueId(5);
    // With more than one rank the thread id plays no part, and both placeholders become "Process".
    QCOMPARE(many.updateText(), QStringLiteral("Process stopped at Process"));
    // The key holds the text with its placeholders, not the text made by updateText(), so filling
    // them in does not change which stops belong together.
    QCOMPARE(many.mergeKey(), QStringLiteral("1::<what> stopped at <what>"));

    // One rank, a thread, no process known: the word "Thread".
    LogStop one(QStringLiteral("<what> stopped"), ProcessSet(2));
    one.setThreadUniqueId(5);
    QCOMPARE(one.updateText(), QStringLiteral("Thread stopped"));
    // Once a name is known it replaces the bare word. The id 5 does not appear in the text in
    // either case.
    one.setThreadName(QStringLiteral("Thread 41"));
    QCOMPARE(one.updateText(), QStringLiteral("Thread 41 stopped"));

    LogStop other(QStringLiteral("<what> stopped"), ProcessSet(7));
    other.setText(QStringLiteral("newer"));
    // Merging joins the ranks, so 2 and 7 give "2,7", and takes the text of the other stop. The
    // thread id of the receiving stop stays at 5.
    one.mergeFrom(other);
    QCOMPARE(one.ranks().toString(), QStringLiteral("2,7"));
    QCOMPARE(one.text(), QStringLiteral("newer"));
    QCOMPARE(one.threadUniqueId(), 5);

    // Types 1 and 15 keep the pixmap; a written stop loses its raw message.
    LogStop snapshot(QStringLiteral("x"), ProcessSet(0));
    snapshot.setStopType(LogStop::Snapshot);
    // No earlier type had given this stop a picture, so after Snapshot there is still none.
    // FatalSignal then sets one.
    QVERIFY(snapshot.pixmap().isNull());
    snapshot.setStopType(LogStop::FatalSignal);
    QVERIFY(!snapshot.pixmap().isNull());
    const auto book = readBook(eventXml(snapshot));
    const auto *read = dynamic_cast<const LogStop *>(book->at(0));
    QVERIFY(read);
    QCOMPARE(read->stopType(), int(LogStop::FatalSignal));
    // The text "x" is absent from the key of the stop that was read, which ends after the colons.
    QCOMPARE(read->mergeKey(), QStringLiteral("6::"));

    LogStop memory(QStringLiteral("m"), ProcessSet(0));
    memory.setStopType(LogStop::MemoryError);
    // The detail text is set along with the type before the limit is asked about.
    memory.setDetail(QStringLiteral("over node memory threshold limit"));
    QVERIFY(memory.isOverNodeMemoryLimit());
}

// Values of every type a data event holds, nested, read back alike.
void TestLogbookEvents::dataValues()
{
    QVariantMap map;
    map.insert(QStringLiteral("x"), QStringLiteral("1"));
    map.insert(QStringLiteral("y"), QStringList{QStringLiteral("a"), QStringLiteral("b")});
    QPixmap pixmap(4, 3);
    pixmap.fill(Qt::red);
    map.insert(QStringLiteral("spark"), pixmap);
    const LogData locals(LogData::Locals, map, ProcessSet(0));
    const QString written = eventXml(locals);
    // A QVariantMap is sorted by key, not by order of insertion. "spark" comes before "x" and "y"
    // and is therefore the first value in the element.
    QVERIFY(written.contains(QLatin1String("<Locals><map><value key=\"spark\"><pixmap>")));

    const auto book = readBook(written);
    const auto *read = dynamic_cast<const LogData *>(book->at(0));
    QVERIFY(read);
    const QVariantMap back = read->value().toMap();
    QCOMPARE(back.keys(), map.keys());
    QCOMPARE(back.value(QStringLiteral("x")).toString(), QStringLiteral("1"));
    QCOMPARE(back.value(QStringLiteral("y")).toStringList(), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    // Only the size of the picture is compared, not its pixels.
    QCOMPARE(back.value(QStringLiteral("spark")).value<QPixmap>().size(), QSize(4, 3));

    // An integer is no value: an empty kind element, an invalid value.
    const LogData number(LogData::Stacks, 42, ProcessSet());
    QVERIFY(eventXml(number).contains(QLatin1String("<Stacks/>")));
    // The temporary logbook lasts until the end of the full expression, so value() is called while
    // it still exists.
    QVERIFY(!dynamic_cast<const LogData *>(readBook(eventXml(number))->at(0))->value().isValid());

    // An evaluated expression keeps its leaves' texts.
    VariableOfflineMap leaf;
    leaf.setText(QStringLiteral("5"));
    VariableOfflineMap inner;
    inner.insert(QStringLiteral("n"), leaf);
    VariableOfflineMap root;
    root.insert(QStringLiteral("s"), inner);
    const LogData evaluate(LogData::Evaluate, QVariant::fromValue(root), ProcessSet());
    const auto evaluated = readBook(eventXml(evaluate));
    const QVariantMap tree = dynamic_cast<const LogData *>(evaluated->at(0))->value().toMap();
    QCOMPARE(tree.value(QStringLiteral("s")).toMap().value(QStringLiteral("n")).toString(), QStringLiteral("5"));
    QCOMPARE(evaluate.kindTitle(), QStringLiteral("Evaluate"));
    // The static form takes the kind as an argument and needs no event. A title can contain
    // spaces.
    QCOMPARE(LogData::kindTitle(LogData::VariablesForStacks), QStringLiteral("Variables for Stacks"));
}

void TestLogbookEvents::rawOutputText()
{
    const LogRawOutput bare(ProcessSet(0), QString(), QString(), QByteArray("a\tb\n"), QString());
    // Without decoded text the raw bytes are shown instead: the tab becomes a question mark and
    // the line feed stays.
    QCOMPARE(bare.text(), QStringLiteral("a?b\n"));
    const LogRawOutput decoded(ProcessSet(0), QString(), QString(), QByteArray("a\tb\n"), QStringLiteral("ä b\n"));
    // Decoded text takes precedence over the raw bytes as soon as there is some.
    QCOMPARE(decoded.text(), QStringLiteral("ä b\n"));
    const LogRawOutput empty(ProcessSet(0), QStringLiteral("s"), QStringLiteral("c"), QByteArray(), QString());
    const QString written = eventXml(empty);
    // Empty parts are left out altogether and not written as empty elements.
    QVERIFY(!written.contains(QLatin1String("<raw")));
    QVERIFY(!written.contains(QLatin1String("<decoded")));
    const auto book = readBook(eventXml(decoded));
    const auto *read = dynamic_cast<const LogRawOutput *>(book->at(0));
    QVERIFY(read);
    QCOMPARE(read->rawBytes(), decoded.rawBytes());
    QCOMPARE(read->decodedText(), decoded.decodedText());
}

// Sizes above 32 bits read back; a record with a number that is not
// decimal is dropped, the next one kept.
void TestLogbookEvents::leakNumbers()
{
    // The size 0x10 makes the whole first record invalid, though its other numbers are fine. The
    // second has 9000000000, more than 32 bits can hold, so a narrower type on the way would
    // change it.
    const QString body = QStringLiteral(
        "<leaks-event time=\"1\" ranks=\"\"><rank-limit>8</rank-limit><location-limit>8</location-limit>"
        "<trace-limit>8</trace-limit><csv-text>a,b</csv-text>"
        "<rank-allocations><rank>1</rank><totals><size>0x10</size><count>1</count></totals>"
        "<others><size>0</size><count>0</count></others></rank-allocations>"
        "<rank-allocations><rank>3</rank><totals><size>9000000000</size><count>2</count></totals>"
        "<others><size>1</size><count>1</count></others>"
        "<function-allocations><size>9000000000</size><count>2</count><function>f</function>"
        "<backtrace-allocations><size>9000000000</size><count>2</count>"
        "<backtrace><line>f (a.c:1)</line><line>main</line></backtrace></backtrace-allocations>"
        "</function-allocations></rank-allocations></leaks-event>");
    const auto book = readBook(body);
    QCOMPARE(book->count(), 1);
    const auto *leaks = dynamic_cast<const LogLeaks *>(book->at(0));
    QVERIFY(leaks);
    QCOMPARE(leaks->rankLimit(), 8);
    QCOMPARE(leaks->csvText(), QStringLiteral("a,b"));
    // One of the two records is left. Its rank is 3, so it is the later one, and dropping the
    // first did not disturb the reading of the next.
    QCOMPARE(leaks->rankAllocations().size(), 1);
    const RankAllocation &record = leaks->rankAllocations().first();
    QCOMPARE(record.rank, 3);
    QCOMPARE(record.totalsSize, Q_UINT64_C(9000000000));
    QCOMPARE(record.functions.size(), 1);
    // The lines of a call path keep the order they have in the file.
    QCOMPARE(record.functions.first().callPaths.first().lines,
             (QStringList{QStringLiteral("f (a.c:1)"), QStringLiteral("main")}));
    // The limits are written ahead of the csv text, in the same order as in the element above.
    QVERIFY(eventXml(*leaks).indexOf(QLatin1String("<rank-limit>")) < eventXml(*leaks).indexOf(QLatin1String("<csv")));
}

// An event without a reply is visited, copied and written without one.
void TestLogbookEvents::tracepointsWithoutReply()
{
    const auto book = readBook(QStringLiteral("<tracepoints-event time=\"3\" ranks=\"\"/>"));
    QCOMPARE(book->count(), 1);
    const auto *event = dynamic_cast<const LogTracepoints *>(book->at(0));
    QVERIFY(event);
    // The event itself is kept when it has no reply; the null pointer is the sign that there is
    // none. clone() has to carry that over without following it.
    QVERIFY(!event->response());
    const std::unique_ptr<LogbookEvent> copy(event->clone());
    QVERIFY(!dynamic_cast<const LogTracepoints *>(copy.get())->response());
    // A missing reply gives no child element, so reading it back ends in the same state and not in
    // an empty reply.
    QVERIFY(!eventXml(*copy).contains(QLatin1String("<tracepoints>")));

    const LogTracepoints hits(hitsXml);
    QVERIFY(hits.response());
    QCOMPARE(hits.response()->hitCount(), 1);
    LogTracepoints assigned;
    // Assignment to an event that had no reply gives it one of its own. Both then count one hit,
    // but the pointers differ, so neither event depends on the lifetime of the other.
    assigned = hits;
    QCOMPARE(assigned.response()->hitCount(), 1);
    QVERIFY(assigned.response() != hits.response());
}

void TestLogbookEvents::copiesKeepEverything()
{
    LogAddTracepoint add(QStringLiteral("f"), QStringLiteral("a.c"), 3, 9, QStringLiteral("t"), ProcessSet(1));
    // Details and time are set after construction, so a copy made only from the constructor's
    // arguments would lose them. A fixed time also keeps the check independent of the clock.
    add.setDetails(QStringLiteral("more"));
    add.setTime(QDateTime::fromMSecsSinceEpoch(1234));
    const std::unique_ptr<LogbookEvent> copy(add.clone());
    const auto *same = dynamic_cast<const LogAddTracepoint *>(copy.get());
    QVERIFY(same);
    QCOMPARE(same->time().toMSecsSinceEpoch(), qint64(1234));
    QCOMPARE(same->details(), QStringLiteral("more"));
    QCOMPARE(same->tracepointId(), 9);
    QCOMPARE(visitName(*copy), QStringLiteral("add"));

    LogStop stop(QStringLiteral("s"), ProcessSet(1));
    // A stop carries the message kind Stop, yet it is visited and written as a class of its own.
    QCOMPARE(visitName(stop), QStringLiteral("stop"));
    QCOMPARE(stop.kind(), int(LogMessage::Stop));
    QCOMPARE(stop.elementName(), QStringLiteral("stop-event"));

    // The process controls' pictures, once registered, mark their kinds.
    QPixmap picture(5, 5);
    picture.fill(Qt::green);
    // The picture belongs to the kind, not to one message: it is registered by a static call, and
    // messages of that kind made afterwards show it. Group has none registered, so its pixmap is
    // null.
    LogMessage::setKindImage(LogMessage::Pause, picture);
    QCOMPARE(LogMessage(LogMessage::Pause, QStringLiteral("Pause"), ProcessSet()).pixmap().size(), QSize(5, 5));
    QVERIFY(LogMessage(LogMessage::Group, QStringLiteral("g"), ProcessSet()).pixmap().isNull());

    // The annotation is created on the heap and belongs to the caller, hence the unique_ptr.
    const std::unique_ptr<LogMessage> note(LogMessage::createAnnotation(QStringLiteral("mine")));
    QCOMPARE(note->kind(), int(LogMessage::UserAnnotation));
    QCOMPARE(note->kindWord(), QStringLiteral("user-annotation"));
}

CORVETH_TEST_MAIN(TestLogbookEvents)
#include "tst_logbookevents.moc"
