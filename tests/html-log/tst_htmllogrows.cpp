// The rows of the complete HTML page: messages, merged stops and
// tracepoint changes in the messages table, program output in the output
// section, tracepoint hits in the tracepoints table. Each page is written,
// then read back as XML.

#include "gui/completehtmllog.h"
#include "testmain.h"

#include "debugger/gui/breakpoints/values/simplebreakpoint.h"
#include "gui/logaddtracepoint.h"
#include "gui/logoutput.h"
#include "gui/lograwoutput.h"
#include "gui/logtracepoints.h"
#include "protocol/replies/outputblock.h"

#include <QPixmap>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Base of every event and hit time. Each test that logs events puts its first one at offset 0, so
// the expected time cells read as plain offsets from here.
const qint64 startMs = 1700000000000;

// Fixes the event's time so that the time cells can be compared exactly: an offset of 61234 ms
// shows as 1:01.234. As a template it serves messages, stops, output and tracepoint events alike.
template <typename Event>
Event &at(Event &event, qint64 msAfterStart)
{
    event.setTime(QDateTime::fromMSecsSinceEpoch(startMs + msAfterStart));
    return event;
}

// The markers are filled in order, so variables, put in last, may hold percent signs. It is
// inserted as raw XML and must be well formed. The time attribute is absolute, hence startMs is
// added here and callers pass offsets only.
QString hitXml(int id, int seq, const QString &nodes, qint64 msAfterStart, const QString &variables)
{
    return QStringLiteral("<tracepoint id=\"%1\" seq=\"%2\" nodes=\"%3\" time_last_updated=\"%4\">%5</tracepoint>")
        .arg(id)
        .arg(seq)
        .arg(nodes)
        .arg(startMs + msAfterStart)
        .arg(variables);
}

QString tracepointsXml(const QString &hits)
{
    return QStringLiteral("<response name=\"tracepoints\">%1</response>").arg(hits);
}

// The text of every cell of every body row, cells joined by "|"; images
// read as "[img WxH]".
QStringList tableRows(const QDomElement &table)
{
    QStringList rows;
    // A null table or one without a tbody gives a null body, the loops do not run and the result
    // is an empty list. Rows outside the tbody are not read.
    const QDomElement body = table.firstChildElement("tbody");
    for (QDomElement tr = body.firstChildElement("tr"); !tr.isNull(); tr = tr.nextSiblingElement("tr")) {
        QStringList cells;
        for (QDomElement td = tr.firstChildElement("td"); !td.isNull(); td = td.nextSiblingElement("td")) {
            // Only an img directly inside the td counts. Such a cell reads as the bare marker, and
            // any text beside the image is left out.
            const QDomElement image = td.firstChildElement("img");
            // Line ends are the serialiser's indentation, except in details.
            cells << (image.isNull() ? td.text().remove('\n') : QStringLiteral("[img]"));
        }
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

// QDomDocument's own elementById finds nothing, since it does not know which attributes are ids,
// so the elements are searched by hand. Returns the first match below root in document order, or a
// null element.
QDomElement findById(const QDomElement &root, const QString &tag, const QString &id)
{
    const QDomNodeList all = root.elementsByTagName(tag);
    for (int i = 0; i < all.count(); ++i) {
        const QDomElement element = all.at(i).toElement();
        if (element.attribute("id") == id)
            return element;
    }
    return QDomElement();
}

// The tables of the page's body in order (top-level tables only).
QList<QDomElement> topLevelTables(const QDomElement &body)
{
    // Only direct children of the body are taken, so a table nested in a cell does not shift the
    // positions the tests index by: 0 for messages, 1 for tracepoint hits.
    QList<QDomElement> tables;
    for (QDomElement t = body.firstChildElement("table"); !t.isNull(); t = t.nextSiblingElement("table"))
        tables << t;
    return tables;
}

const QChar nbsp(0xA0);

} // namespace

class TestHtmlLogRows : public QObject
{
    Q_OBJECT

private slots:
    // A failure here makes Qt Test skip the test functions, none of which could write a page
    // without the directory.
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    void messageRows();
    void outputLines();
    void tracepointRows();
    void tracepointHitsMergedAcrossFlushes();
    void emptySectionsStillParse();

private:
    // Writes the page of the events (the log flushed after each batch) and
    // reads it back as XML.
    QDomElement writePage(const QList<QList<const LogbookEvent *>> &batches);

    QTemporaryDir m_dir;
    // A member, so that the parsed tree outlives writePage and the tests can walk it. The next
    // page replaces its content, so finish with one page's elements before writing another.
    QDomDocument m_document;
    // Incremented before use, giving each page of the run its own name, from rows1.html on.
    int m_pages = 0;
};

// Batches decide what is still pending at a flush, which is what the merging tests depend on. Any
// failure gives a null element, which callers must check: QVERIFY returns without a value, so it
// cannot be used in this function.
QDomElement TestHtmlLogRows::writePage(const QList<QList<const LogbookEvent *>> &batches)
{
    const QString path = m_dir.filePath(QStringLiteral("rows%1.html").arg(++m_pages));
    std::unique_ptr<CompleteHtmlLog> log(createCompleteHtmlLog(QFileInfo(path), nullptr, "Run", "Heading", false));
    QString error;
    if (!log->open(&error)) {
        qWarning() << error;
        return QDomElement();
    }
    for (const QList<const LogbookEvent *> &batch : batches) {
        for (const LogbookEvent *event : batch)
            log->log(event);
        // Runs for an empty batch too, so {} in a list of batches means one more flush with
        // nothing new logged.
        log->flushPending();
    }
    if (!log->commitPage(&error)) {
        qWarning() << error;
        return QDomElement();
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QDomElement();
    QString parseError;
    int line = 0;
    // The XML parser is strict: an unclosed tag or a bare ampersand anywhere in the page ends the
    // test here, with the place in the warning.
    if (!m_document.setContent(file.readAll(), &parseError, &line)) {
        qWarning() << "page does not parse:" << parseError << line;
        return QDomElement();
    }
    return m_document.documentElement().firstChildElement("body");
}

void TestHtmlLogRows::messageRows()
{
    // The blank line in the text is there to be dropped, and the angle brackets in the details
    // below must come back as text, not as an element.
    LogMessage first(LogMessage::Info, QStringLiteral("first line\n\nsecond line"), ProcessSet(2));
    at(first, 0);
    QPixmap icon(48, 32);
    icon.fill(Qt::red);
    first.setPixmap(icon);
    first.setDetails(QStringLiteral("the <details>\nin two lines"));
    LogMessage plain(LogMessage::Info, QStringLiteral("no icon"), ProcessSet());
    at(plain, 61234);
    // A null pixmap leaves the type cell empty, seen as two bars in a row in the expected
    // "4||1:01.234|n/a|no icon".
    plain.setPixmap(QPixmap());
    // Two processes report the same stop: one row, at the flush, with both,
    // at the time of the first report.
    LogStop stop0(QStringLiteral("Process stopped at breakpoint 1"), ProcessSet(0));
    LogStop stop1(QStringLiteral("Process stopped at breakpoint 1"), ProcessSet(1));
    at(stop0, 1500);
    at(stop1, 1600);
    stop0.setPixmap(QPixmap());
    stop1.setPixmap(QPixmap());
    LogAddTracepoint added(QStringLiteral("main"), QStringLiteral("a.c"), 3, 7, QStringLiteral("Tracepoint added"),
                           ProcessSet());
    at(added, 2000);
    added.setPixmap(QPixmap());

    // Both stops are logged before the flush that writes them; their row takes 0:01.500 from the
    // first and the processes 0-1 from both.
    const QDomElement body = writePage({ { &first }, { &stop0, &stop1 }, { &added, &plain } });
    QVERIFY(!body.isNull());
    const QDomElement table = findById(body, "table", "messages_table");
    QVERIFY(!table.isNull());
    // A br adds nothing to an element's text, so "first line" and "second line" run together here;
    // the br itself is checked further down. An empty ProcessSet shows as n/a.
    QCOMPARE(tableRows(table), QStringList({
                                   "1|[img]|0:00.000|2|first linesecond line" + QString(nbsp) + "Details"
                                       + "the <details>in two lines",
                                   "2||0:01.500|0-1|Process stopped at breakpoint 1",
                                   "3||0:02.000|n/a|Tracepoint added",
                                   "4||1:01.234|n/a|no icon",
                               }));

    const QDomElement row1 = table.firstChildElement("tbody").firstChildElement("tr");
    const QDomElement row2 = row1.nextSiblingElement("tr");
    QCOMPARE(row1.attribute("class"), QStringLiteral("diff"));
    QVERIFY(!row2.hasAttribute("class"));
    QCOMPARE(row1.firstChildElement("td").firstChildElement("a").attribute("name"), QStringLiteral("message-1"));
    QCOMPARE(row2.firstChildElement("td").firstChildElement("a").attribute("name"), QStringLiteral("message-2"));

    // The icon fits 24 x 24 and keeps its shape; a cell without one has no align.
    const QDomElement typeCell = row1.firstChildElement("td").nextSiblingElement("td");
    QCOMPARE(typeCell.attribute("align"), QStringLiteral("center"));
    QImage shown;
    const QString source = typeCell.firstChildElement("img").attribute("src");
    // The src is a data URI: everything after its first comma is the base64 of the PNG.
    QVERIFY(shown.loadFromData(QByteArray::fromBase64(source.section(',', 1).toLatin1()), "PNG"));
    // The 48 x 32 icon is halved to bring its longer side to 24, which makes the height 16.
    QCOMPARE(shown.size(), QSize(24, 16));
    QVERIFY(!row2.firstChildElement("td").nextSiblingElement("td").hasAttribute("align"));

    // Lines become text nodes with a br between, empty lines dropped; the
    // details are a closed block after a br; no details, no block.
    const QDomElement text1 = row1.lastChildElement("td").firstChildElement("div");
    // Counts at any depth: one br between the two text lines and one that starts the details
    // block. It is a lower bound, so further breaks within the details do not matter.
    QCOMPARE(text1.elementsByTagName("br").count() >= 2, true);
    QCOMPARE(text1.firstChild().toText().data(), QStringLiteral("first line"));
    QCOMPARE(text1.firstChild().nextSibling().nodeName(), QStringLiteral("br"));
    const QDomElement details = text1.firstChildElement("div");
    QCOMPARE(details.firstChildElement("br").isNull(), false);
    QCOMPARE(details.firstChildElement("div").attribute("class"), QStringLiteral("toggle"));
    const QDomElement text2 = row2.lastChildElement("td").firstChildElement("div");
    QVERIFY(text2.firstChildElement("br").isNull());
    QVERIFY(text2.firstChildElement("div").isNull());
}

void TestHtmlLogRows::outputLines()
{
    // The three block outputs cover the choice of label: a process set wins over the prefix ("3:",
    // not "prefix:"), without processes the prefix is used ("all:"), and with neither it is
    // "n/a:".
    LogOutput error(QStringLiteral("prefix"), OutputBlock(ProcessSet(3), QStringLiteral("error"),
                                                          QStringLiteral("bad\n\nworse")));
    at(error, 0);
    LogOutput prefixed(QStringLiteral("all"), OutputBlock(ProcessSet(), QStringLiteral("output"), QStringLiteral("ok")));
    at(prefixed, 10);
    LogOutput bare(QString(), OutputBlock(ProcessSet(), QStringLiteral("output"), QStringLiteral("x")));
    at(bare, 20);
    LogRawOutput raw(ProcessSet(1), QStringLiteral("stdio"), QStringLiteral("error"), QByteArray("caf\xe9\n"), QString());
    at(raw, 30);
    // When decoded text is given, it is shown in place of the bytes.
    LogRawOutput decoded(ProcessSet(1), QStringLiteral("stdio"), QStringLiteral("output"), QByteArray("raw"),
                         QStringLiteral("decoded \u00e9"));
    at(decoded, 40);

    const QDomElement body = writePage({ { &error, &prefixed, &bare, &raw, &decoded } });
    QVERIFY(!body.isNull());
    QDomElement output;
    for (QDomElement div = body.firstChildElement("div"); !div.isNull(); div = div.nextSiblingElement("div")) {
        if (div.attribute("style") == QLatin1String("font-family:monospace"))
            output = div;
    }
    QVERIFY(!output.isNull());
    QStringList lines;
    // Lines are div or span, so children are taken whatever their tag, to check the order across
    // both kinds. Styles are compared as exact strings, spaces included.
    for (QDomElement line = output.firstChildElement(); !line.isNull(); line = line.nextSiblingElement())
        lines << line.tagName() + '|' + line.attribute("style") + '|' + line.text()
                     + '|' + QString::number(line.elementsByTagName("br").count());
    QCOMPARE(lines, QStringList({
                        "div|white-space: nowrap; color:red; |(0:00.000) 3: badworse|1",
                        "div|white-space: nowrap; |(0:00.010) all: ok|0",
                        "div|white-space: nowrap; |(0:00.020) n/a: x|0",
                        QStringLiteral("span|white-space: pre;color:red; |caf\u00e9|0"),
                        QStringLiteral("span|white-space: pre;|decoded \u00e9|0"),
                    }));
}

void TestHtmlLogRows::tracepointRows()
{
    // A message first, so that both tables start at message-1.
    LogMessage message(LogMessage::Info, QStringLiteral("go"), ProcessSet());
    at(message, 0);
    message.setPixmap(QPixmap());
    LogTracepoints hits(tracepointsXml(
        hitXml(9041, 1, "0-1", 2500, "<variable name=\"i\"><ranges min=\"1\" max=\"4\"/></variable>")
        + hitXml(9042, 1, "2", 3000, "<variable name=\"s\"><ranges min=\"\" max=\"\"/></variable>")));
    // Differs from both hit times on purpose of the check: the rows must show 0:02.500 and
    // 0:03.000 from the hits themselves, not 0:02.600 from the event.
    at(hits, 2600);
    // A tracepoint that exists is shown by its label.
    SimpleBreakpoint tracepoint(QStringLiteral("/src/a.c"), 12, QStringLiteral("main"), QString(), 2);
    // The label is found through this id alone, as the object is never handed to the log. It must
    // stay alive until the page is written.
    tracepoint.setId(9041);

    const QDomElement body = writePage({ { &message, &hits } });
    QVERIFY(!body.isNull());
    const QList<QDomElement> tables = topLevelTables(body);
    QCOMPARE(tables.size(), 2);
    // A deleted (here: never made) tracepoint shows its bare id.
    QCOMPARE(tableRows(tables.at(1)),
             QStringList({ "1|0:02.500|main (a.c:12)|0-1|i: " + QString("from 1 to 4").replace(' ', nbsp) + ' ',
                           "2|0:03.000|9042|2|s: <non-scalar> " }));
    const QDomElement firstHit = tables.at(1).firstChildElement("tbody").firstChildElement("tr");
    QCOMPARE(firstHit.firstChildElement("td").firstChildElement("a").attribute("name"), QStringLiteral("message-1"));
    QCOMPARE(tables.at(0).firstChildElement("tbody").firstChildElement("tr").firstChildElement("td")
                 .firstChildElement("a").attribute("name"),
             QStringLiteral("message-1"));
    QCOMPARE(firstHit.lastChildElement("td").attribute("nowrap"), QStringLiteral("nowrap"));
    QCOMPARE(firstHit.attribute("class"), QStringLiteral("diff"));
}

void TestHtmlLogRows::tracepointHitsMergedAcrossFlushes()
{
    // A hit of rank 0 rendered at the first flush takes in rank 1's share
    // of the same pass later: still one row, now for both ranks. Flushing
    // again (at every message) adds no copy.
    const QString variable = QStringLiteral("<variable name=\"n\"><ranges min=\"5\" max=\"5\"/></variable>");
    LogTracepoints rank0(tracepointsXml(hitXml(9051, 1, "0", 100, variable)));
    // The first hit has the id and seq of rank 0's, so it joins that row; seq 2 is another pass
    // and gets its own row.
    LogTracepoints rank1(tracepointsXml(hitXml(9051, 1, "1", 200, variable) + hitXml(9051, 2, "0", 300, variable)));
    LogTracepoints noReply;
    LogMessage message(LogMessage::Info, QStringLiteral("later"), ProcessSet());
    message.setPixmap(QPixmap());
    at(rank0, 0);
    at(rank1, 50);
    at(noReply, 60);
    at(message, 70);

    // Four flushes, the last with nothing new: row 1 is written at the first and has to be updated
    // in place at the second.
    const QDomElement body = writePage({ { &rank0 }, { &rank1, &noReply }, { &message }, {} });
    QVERIFY(!body.isNull());
    const QList<QDomElement> tables = topLevelTables(body);
    QCOMPARE(tables.size(), 2);
    // The merged row moves to the later time, from 0:00.100 to 0:00.200. Equal bounds show as the
    // single value 5, and id 9051 stays bare because no tracepoint object has it.
    QCOMPARE(tableRows(tables.at(1)), QStringList({ "1|0:00.200|9051|0-1|n: 5 ", "2|0:00.300|9051|0|n: 5 " }));
}

void TestHtmlLogRows::emptySectionsStillParse()
{
    const QDomElement body = writePage({ {} });
    QVERIFY(!body.isNull());
    // Without rows a section has a sentence in place of its table, so no table may be left in the
    // body.
    QVERIFY(topLevelTables(body).isEmpty());
    QVERIFY(body.text().contains(QLatin1String("No messages.")));
    QVERIFY(body.text().contains(QLatin1String("No tracepoints set or hit.")));
}

CORVETH_TEST_MAIN(TestHtmlLogRows)
#include "tst_htmllogrows.moc"
