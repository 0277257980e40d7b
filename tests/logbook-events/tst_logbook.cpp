/*
 * Checks how a Logbook keeps, filters, stores and restores its events. Most tests build a logbook
 * from the small maker functions and fill(), write it with toXml() or toUtf8(), read that into a
 * second logbook with fromXml() and compare the two. Others pass chosen sequences to add() and
 * look at which events are shown and which are held back while a snapshot lasts. The tests at the
 * end read a fixture file whole, cut short and damaged, and require that whatever was read can be
 * written and read once more. The logbooks are local to each test.
 */
#include "gui/logbook.h"
#include "testmain.h"

#include "gui/logbookevent.h"
#include "gui/logdata.h"
#include "gui/lograwoutput.h"
#include "testsupport.h"

#include <QRandomGenerator>
#include <QTest>
#include <QTextCodec>

namespace {

// Makes a message without ranks. The event is created with new and handed on to Logbook::add();
// the tests do not delete it themselves.
LogMessage *message(int kind, const QString &text = QString())
{
    return new LogMessage(kind, text, ProcessSet());
}

// The type is set after construction because the constructor takes only the text and the ranks.
// The text keeps its <what> placeholder.
LogStop *stop(int type, int rank = 0)
{
    auto *event = new LogStop(QStringLiteral("<what> stopped"), ProcessSet(rank));
    event->setStopType(type);
    return event;
}

LogData *currentStack()
{
    return new LogData(LogData::CurrentStack, QStringLiteral("main"), ProcessSet(0));
}

// Names follow the order of events(), so comparing two lists checks both the kinds and their
// order. Events held back by the snapshot filter are not among them.
QStringList elementNames(const Logbook &book)
{
    QStringList names;
    for (const LogbookEvent *event : book.events())
        names << event->elementName();
    return names;
}

// A logbook of every kind that a session writes, with text outside ASCII.
void fill(Logbook &book)
{
    // The ids are set out of numeric order, and one name is outside ASCII, so the name table is
    // tested for its text as well as its numbers.
    book.setTracepointName(4, QStringLiteral("solve (a.c:12)"));
    book.setTracepointName(2, QStringLiteral("größe ✓"));
    book.add(message(LogMessage::Info, QStringLiteral("Startup complete. ünïcødé ✓ -- &hyphen;&hyphen;")));
    LogStop *signal = stop(LogStop::Signal, 3);
    signal->setThreadUniqueId(2);
    book.add(signal);
    // The raw bytes and the decoded text say the same thing: c3 a9 is é in UTF-8. Both have to
    // survive, each in its own form.
    book.add(new LogRawOutput(ProcessSet(0, 1), QStringLiteral("program"), QStringLiteral("output"),
                              QByteArray("h\xc3\xa9llo\n"), QStringLiteral("héllo\n")));
    QVariantMap locals;
    locals.insert(QStringLiteral("naïve"), QStringLiteral("1"));
    book.add(new LogData(LogData::Locals, locals, ProcessSet(0)));
    book.add(message(LogMessage::MsgBoxWarning, QStringLiteral("Ωarning")));
}

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data is not a test of its own: it
// supplies the rows for the slot of the same name without the ending.
class TestLogbook : public QObject
{
    Q_OBJECT

private slots:
    void emptyDocument();
    void saveOpenSaveIsTheSame();
    void bytesAreUtf8WhateverTheLocale();
    void brokenInTheThirdEvent();
    void notADocument_data();
    void notADocument();
    void snapshotFilter_data();
    void snapshotFilter();
    void clearKeepsTheSnapshotState();
    void copyFromTakesShownEventsOnly();
    void copyFromKeepsTracepointNames();
    void tracepointNames();
    void everyKindFromAFile();
    void everyCutOfAFile();
    void damagedBytes();
};

void TestLogbook::emptyDocument()
{
    const Logbook book;
    // The name table is written even when it is empty. The declaration has no encoding here, as
    // the result is a QString; toUtf8() adds one.
    QCOMPARE(book.toXml(), QStringLiteral("<?xml version=\"1.0\"?>\n<logbook>\n  <tracepoint-names/>\n</logbook>\n"));
}

void TestLogbook::saveOpenSaveIsTheSame()
{
    Logbook book;
    fill(book);
    const QString first = book.toXml();
    QVERIFY(first.contains(QStringLiteral("ünïcødé ✓")));

    Logbook opened;
    QVERIFY(opened.fromXml(first));
    QCOMPARE(elementNames(opened), elementNames(book));
    QCOMPARE(opened.tracepointNames(), book.tracepointNames());
    // Comparing the whole text also covers what the checks above leave out, such as times, ranks
    // and the contents of the other events.
    QCOMPARE(opened.toXml(), first);
    const auto *text = dynamic_cast<const LogMessage *>(opened.at(0));
    // The text holds &hyphen; as plain characters. It must come back as those characters and not
    // be taken for an entity.
    QCOMPARE(text->text(), QStringLiteral("Startup complete. ünïcødé ✓ -- &hyphen;&hyphen;"));
}

// A file's bytes are UTF-8 and read back alike under a Latin-1 locale.
void TestLogbook::bytesAreUtf8WhateverTheLocale()
{
    QTextCodec *previous = QTextCodec::codecForLocale();
    // The codec is a setting of the whole process, which is why the earlier one is remembered
    // first. With Latin-1 in force, any conversion that went through the locale would give other
    // bytes than UTF-8.
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("ISO 8859-1"));
    Logbook book;
    fill(book);
    const QByteArray bytes = book.toUtf8();
    QVERIFY(bytes.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    // These are the bytes of "ünï", the start of "ünïcødé". In Latin-1 the ü would be the single
    // byte fc instead of c3 bc.
    QVERIFY(bytes.contains("\xc3\xbcn\xc3\xaf"));
    Logbook opened;
    QVERIFY(opened.fromXml(bytes));
    QCOMPARE(opened.toUtf8(), bytes);
    QTextCodec::setCodecForLocale(previous);
}

// What was read before the break stays, the broken event with it.
void TestLogbook::brokenInTheThirdEvent()
{
    Logbook book;
    fill(book);
    const QString text = book.toXml();
    const int third = text.indexOf(QLatin1String("<output-event-2"));
    QVERIFY(third > 0);
    // The tag <decoded> has 9 characters, so adding 12 cuts three characters into its content. The
    // search starts at the third event so that the tag found belongs to it.
    const QString broken = text.left(text.indexOf(QLatin1String("<decoded>"), third) + 12);

    Logbook opened;
    QVERIFY(!opened.fromXml(broken));
    QCOMPARE(elementNames(opened),
             (QStringList{QStringLiteral("message-event"), QStringLiteral("stop-event"), QStringLiteral("output-event-2")}));
    const auto *output = dynamic_cast<const LogRawOutput *>(opened.at(2));
    // The raw bytes are complete because their element ended before the cut; only the decoded text
    // was broken off.
    QCOMPARE(output->rawBytes(), QByteArray("h\xc3\xa9llo\n"));
    QCOMPARE(output->source(), QStringLiteral("program"));
}

void TestLogbook::notADocument_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QString();
    QTest::newRow("text") << QStringLiteral("not xml");
    // The event's start tag never ends, so unlike an event broken inside a child, it adds nothing
    // to the logbook.
    QTest::newRow("unclosed") << QStringLiteral("<logbook><message-event");
}

void TestLogbook::notADocument()
{
    QFETCH(QString, text);
    Logbook book;
    // An event is present beforehand to show that fromXml() drops the old contents even when
    // reading fails.
    book.add(message(LogMessage::Info));
    QVERIFY(!book.fromXml(text));
    QCOMPARE(book.count(), 0);
}

// Events in order, and the element names of the shown ones.
void TestLogbook::snapshotFilter_data()
{
    QTest::addColumn<QString>("sequence");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("heldBack");

    // s snapshot message, S snapshot stop, G signal stop, O other stop,
    // D current stack, L locals, P play message, I info message
    QTest::newRow("a snapshot shows as its message") << "sSDP" << "s" << 3;
    QTest::newRow("play after the snapshot is shown") << "sSDPP" << "sP" << 3;
    // The signal stop is shown and ends the snapshot at once, so the stack after it is shown too.
    // Only S is held back.
    QTest::newRow("a signal during a snapshot ends it") << "sSGD" << "sGD" << 1;
    QTest::newRow("other data during a snapshot") << "sSLD" << "sL" << 2;
    QTest::newRow("stops outside a snapshot") << "GODI" << "GODI" << 0;
    QTest::newRow("a second snapshot") << "sSPIsSDP" << "sIs" << 5;
}

void TestLogbook::snapshotFilter()
{
    QFETCH(QString, sequence);
    QFETCH(QString, shown);
    QFETCH(int, heldBack);

    Logbook book;
    // Maps each event's address to its letter, so that the shown events can be spelled out again
    // in the notation of the rows.
    QHash<const LogbookEvent *, QChar> letters;
    for (const QChar letter : sequence) {
        LogbookEvent *event = nullptr;
        switch (letter.toLatin1()) {
        case 's': event = message(LogMessage::Snapshot); break;
        case 'S': event = stop(LogStop::Snapshot); break;
        case 'G': event = stop(LogStop::Signal); break;
        case 'O': event = stop(LogStop::Other); break;
        case 'D': event = currentStack(); break;
        case 'L': event = new LogData(LogData::Locals, QVariantMap(), ProcessSet()); break;
        case 'P': event = message(LogMessage::ProgressPlay); break;
        default: event = message(LogMessage::Info); break;
        }
        letters.insert(event, letter);
        book.add(event);
    }
    QString got;
    for (const LogbookEvent *event : book.events())
        got += letters.value(event);
    QCOMPARE(got, shown);
    QCOMPARE(book.heldBackCount(), heldBack);
}

void TestLogbook::clearKeepsTheSnapshotState()
{
    Logbook book;
    book.add(message(LogMessage::Snapshot));
    book.clear();
    // Clearing removes the events but does not end the snapshot. The stop and the first play
    // message that follow are therefore still held back, and only the second play message counts.
    QVERIFY(book.inSnapshot());
    book.add(stop(LogStop::Snapshot));
    QCOMPARE(book.count(), 0);
    book.add(message(LogMessage::ProgressPlay));
    QCOMPARE(book.count(), 0);
    book.add(message(LogMessage::ProgressPlay));
    QCOMPARE(book.count(), 1);
}

void TestLogbook::copyFromTakesShownEventsOnly()
{
    Logbook book;
    fill(book);
    book.add(message(LogMessage::Snapshot));
    book.add(stop(LogStop::Snapshot));
    Logbook copy;
    copy.add(message(LogMessage::Info));
    copy.copyFrom(book);
    // The copy has 6 events: five from fill() and the snapshot message. The snapshot stop is held
    // back in the source and not carried over, and the message the copy had before is gone.
    QCOMPARE(copy.count(), book.count());
    QCOMPARE(copy.heldBackCount(), 0);
    // The copy holds event objects of its own, not the pointers of the source.
    QVERIFY(copy.at(0) != book.at(0));
    QCOMPARE(copy.tracepointNames(), book.tracepointNames());
}

// The compare window shows a copy of the current logbook: its tracepoint
// hits keep their names, not the ids.
void TestLogbook::copyFromKeepsTracepointNames()
{
    Logbook book;
    book.setTracepointName(4, QStringLiteral("solver.c:8"));
    Logbook copy;
    // This name must be gone afterwards: copyFrom() replaces the name table and does not merge
    // into it.
    copy.setTracepointName(9, QStringLiteral("stale"));
    copy.copyFrom(book);
    QCOMPARE(copy.tracepointName(4), QStringLiteral("solver.c:8"));
    QCOMPARE(copy.tracepointNames().size(), 1);
}

void TestLogbook::tracepointNames()
{
    Logbook book;
    QVERIFY(book.fromXml(QStringLiteral("<?xml version=\"1.0\"?><logbook><tracepoint-names>"
                                        "<tracepoint id=\"7\" name=\"seven\"/><tracepoint name=\"none\" id=\"3\"/>"
                                        "<tracepoint id=\"x\" name=\"zero\"/></tracepoint-names>"
                                        "<message-event time=\"1\" ranks=\"\" type=\"info\"/>"
                                        "<leaks-event time=\"2\" ranks=\"\"><csv-text>r</csv-text></leaks-event>"
                                        "<message-event time=\"3\" ranks=\"\" type=\"info\"/></logbook>")));
    QCOMPARE(book.tracepointName(7), QStringLiteral("seven"));
    // The name met before the id is stored under -1.
    QCOMPARE(book.tracepointName(-1), QStringLiteral("none"));
    // The id "x" is not a number and is read as 0.
    QCOMPARE(book.tracepointName(0), QStringLiteral("zero"));
    // The leaks event stands between two messages to show that reading its child leaves the reader
    // at the right place for the next event.
    QCOMPARE(book.count(), 3);
    QCOMPARE(dynamic_cast<const LogLeaks *>(book.at(1))->csvText(), QStringLiteral("r"));

    // Only a missing name is filled in, with the id as its text. The name known for 7 stays.
    book.ensureTracepointName(12);
    QCOMPARE(book.tracepointName(12), QStringLiteral("12"));
    book.ensureTracepointName(7);
    QCOMPARE(book.tracepointName(7), QStringLiteral("seven"));
}

// A file with one event of every kind reads whole and writes back whole.
void TestLogbook::everyKindFromAFile()
{
    Logbook book;
    QVERIFY(book.fromXml(TestSupport::fileContentsOf(TestSupport::fixturePath(QStringLiteral("logbook-events/every-kind.xml")))));
    QCOMPARE(elementNames(book),
             (QStringList{"message-event", "stop-event", "output-event-2", "output-event", "data-event",
                          "add-tracepoint-event", "tracepoints-event", "leaks-event"}));
    QCOMPARE(book.tracepointName(4), QStringLiteral("solve (a.c:12)"));
    Logbook again;
    QVERIFY(again.fromXml(book.toUtf8()));
    QCOMPARE(again.toXml(), book.toXml());
}

// The file cut at every byte: never more events than a longer cut, what was
// read always writes a logbook that reads back.
void TestLogbook::everyCutOfAFile()
{
    const QByteArray whole =
        TestSupport::fileContentsOf(TestSupport::fixturePath(QStringLiteral("logbook-events/every-kind.xml")));
    QVERIFY(!whole.isEmpty());
    // The closing tag has 10 characters, so this is the size at which the document is complete.
    // The loop stays below it, and even the longest cut lacks the final ">".
    const int complete = whole.indexOf("</logbook>") + 10;
    int previous = 0;
    for (int size = 0; size < complete; ++size) {
        Logbook book;
        QVERIFY2(!book.fromXml(whole.left(size)), qPrintable(QString::number(size)));
        QVERIFY2(book.count() >= previous, qPrintable(QString::number(size)));
        previous = book.count();
        Logbook again;
        // This holds from size 0 on, where nothing was read and an empty logbook is written.
        QVERIFY2(again.fromXml(book.toUtf8()), qPrintable(QString::number(size)));
        QCOMPARE(again.count(), book.count());
    }
    // The longest cut has lost only part of the closing tag, so all eight events of the file are
    // there.
    QCOMPARE(previous, 8);
}

// Bytes of the file replaced at random (a fixed seed): the reader never
// fails to stop, and what it read always writes a logbook that reads back.
void TestLogbook::damagedBytes()
{
    const QByteArray whole =
        TestSupport::fileContentsOf(TestSupport::fixturePath(QStringLiteral("logbook-events/every-kind.xml")));
    QRandomGenerator random(37);
    // Mostly characters that mean something in markup, to break tags, quotes, entities and
    // numbers. The terminating null is left out by the - 1 below.
    const char replacements[] = "<>/&\"'=-0x9 \n]";
    for (int round = 0; round < 2000; ++round) {
        QByteArray damaged = whole;
        // Up to three bytes change in a round: a position can be drawn twice, and a replacement
        // can equal the byte it replaces.
        for (int i = 0; i < 3; ++i)
            damaged[int(random.bounded(damaged.size()))] = replacements[random.bounded(int(sizeof replacements - 1))];
        Logbook book;
        // The result is ignored, since some damage leaves a readable document and some does not.
        // The checks below must hold in both cases.
        book.fromXml(damaged);
        Logbook again;
        QVERIFY2(again.fromXml(book.toUtf8()), damaged.constData());
        QCOMPARE(again.count(), book.count());
    }
}

CORVETH_TEST_MAIN(TestLogbook)
#include "tst_logbook.moc"
