// The tracepoint log's table: how hits of successive messages merge into
// rows, what the cells show and when they change, the model under Qt's
// model tester while it grows and clears, the HTML export read back as
// XML, and an export that cannot be written.

#include "tracepointmessages.h"

#include "debugger/gui/breakpoints/values/breakpointmodel.h"
#include "debugger/gui/breakpoints/values/simplebreakpoint.h"
#include "debugger/gui/logbook/tracepointlogmodel.h"
#include "debugger/gui/logbook/tracepointprocessfilter.h"
#include "debugger/gui/logbook/tracepointtextfilter.h"
#include "debugger/gui/nomenclature/nomenclature.h"
#include "gui/logtracepoints.h"
#include "gui/offlinelog.h"
#include "gui/offlinesupport.h"
#include "protocol/replies/tracepointsresponse.h"
#include "testmain.h"
#include "testsupport.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QDomDocument>
#include <QMessageBox>
#include <QPixmap>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

using namespace TracepointMessages;

namespace {

// Plot data for the hits that are to get a sparkline. Variables given an empty data text get none,
// even in a row of several processes.
const QString sparkData = QStringLiteral("Aj/gAAAAAAAAP/gAAAAAAAABAAVAHAAAAAAAAEAiAAAAAAAAAQA=");

// A Processes text written with "process"/"processes", in the words of
// the session's programming model ("rank"/"ranks" for MPI).
QString inWords(QString text)
{
    // The two calls differ only in the second argument, which selects the plural. Both terms are
    // lowered because they stand in the middle of the text.
    const QString plural = Nomenclature::ranksTerm(false, true, false, true).toLower();
    const QString singular = Nomenclature::ranksTerm(false, false, false, true).toLower();
    // The plural has to be tried first, since "processes" contains "process". With the MPI terms,
    // replacing the singular first would turn "2, processes 0-1" into "2, rankes 0-1".
    if (text.contains(QLatin1String("processes")))
        return text.replace(QLatin1String("processes"), plural);
    return text.replace(QLatin1String("process"), singular);
}

QStringList inWords(const QStringList &texts)
{
    QStringList words;
    for (const QString &text : texts)
        words << inWords(text);
    return words;
}

// Every row's Processes text.
QStringList rowTexts(const TracepointLogModel &model)
{
    // Reading the texts also makes the model compute them, which mergeRule uses to fill the cache
    // before each message.
    QStringList rows;
    for (int row = 0; row < model.rowCount(); ++row)
        rows << model.index(row, 1).data().toString();
    return rows;
}

// The types of the items of each variable's entry: "s" text, "p" pixmap.
QString itemShapes(const QVariant &values)
{
    // An entry is a list whose first item is the name with its colon. A name, a sparkline and a
    // text under x thus give "x:sps", and a name with a text gives "x:ss". The results are sorted,
    // so this check leaves the order of variables to valuesKeepTheirRecordsOrder.
    QStringList shapes;
    for (const QVariant &entry : values.toList()) {
        QString shape;
        for (const QVariant &item : entry.toList())
            shape += item.userType() == QMetaType::QPixmap ? QLatin1Char('p') : QLatin1Char('s');
        shapes << entry.toList().value(0).toString() + shape;
    }
    shapes.sort();
    return shapes.join(QLatin1Char(' '));
}

// Records the hits that reach the offline logs.
class HitCountingLog : public OfflineLog
{
public:
    void logTracepoints(const LogTracepoints &tracepoints) override
    {
        // The response may be null, in which case the event counts as no hits.
        hits += tracepoints.response() ? tracepoints.response()->hitCount() : 0;
    }
    QString contentsText() const override { return QString(); }
    int hits = 0;
};

// Finds matching elements at any depth, in document order. The result is a plain list, so callers
// can index it with value(), which gives a null element instead of failing when the page has fewer
// than expected.
QList<QDomElement> elements(const QDomNode &under, const QString &tag)
{
    QList<QDomElement> found;
    const QDomNodeList list = under.toElement().elementsByTagName(tag);
    for (int i = 0; i < list.size(); ++i)
        found << list.at(i).toElement();
    return found;
}

} // namespace

// Each test builds its own model, so rows and caches do not carry over. What they do share is the
// OfflineSupport singleton and the application's top-level widgets, and the tests that touch these
// clean up after themselves.
class TestTracepointLogModel : public QObject
{
    Q_OBJECT

private slots:
    void mergeRule_data();
    void mergeRule();
    void growingTableUnderModelTester();
    void cellsFollowTheRow();
    void labelsHeadersAndRoles();
    void valuesKeepTheirRecordsOrder();
    void valuesText_data();
    void valuesText();
    void hitsReachTheOfflineLogs();
    void exportReadsBackAsXml();
    void exportThatCannotBeWrittenSaysSo_data();
    void exportThatCannotBeWrittenSaysSo();
};

// Hits are written as process, tracepoint and pass. A hit joins a row of the same tracepoint and
// pass that does not yet hold its processes and lies after the latest row they appear in;
// otherwise it starts a new row at the end.
void TestTracepointLogModel::mergeRule_data()
{
    QTest::addColumn<QList<QStringList>>("messages");
    // Per message: rows inserted (first-last, or "-"), rows changed.
    QTest::addColumn<QStringList>("notifications");
    QTest::addColumn<QStringList>("rows");

    // The second message has the same tracepoint and pass but a new process, so row 0 changes and
    // nothing is inserted.
    QTest::newRow("two processes of one pass join")
        << QList<QStringList>{{"0/1/1"}, {"1/1/1"}} << QStringList{"0-0 ", "- 0"} << QStringList{"2, processes 0-1"};
    // Process 0 is already in row 0, so its second hit cannot join there and becomes row 1.
    QTest::newRow("a second hit of a process starts a row")
        << QList<QStringList>{{"0/1/1"}, {"1/1/1"}, {"0/1/1"}} << QStringList{"0-0 ", "- 0", "1-1 "}
        << QStringList{"2, processes 0-1", "1, process 0"};
    // All three hits are new rows, announced together as one insertion of rows 0 to 2.
    QTest::newRow("another pass or tracepoint is another row")
        << QList<QStringList>{{"0/1/1", "1/1/2", "2/2/1"}} << QStringList{"0-2 "}
        << QStringList{"1, process 0", "1, process 1", "1, process 2"};
    // Row 0 has the right tracepoint and pass for the last hit, but process 1 was last seen in row
    // 1. Joining row 0 would put its hits out of order, so row 2 is added.
    QTest::newRow("only rows after the latest row of the processes")
        << QList<QStringList>{{"0/1/1", "1/1/2"}, {"1/1/1"}} << QStringList{"0-1 ", "2-2 "}
        << QStringList{"1, process 0", "1, process 1", "1, process 1"};
    // Process 1 goes into row 0 with its first hit and, being there now, into row 1 with its
    // second. Processes 2 and 3 have no row yet and take the first one, row 0. That row changes
    // twice but is announced once.
    QTest::newRow("a pass joins the first open row")
        << QList<QStringList>{{"0/1/1", "0/1/1"}, {"1/1/1", "1/1/1", "2-3/1/1"}} << QStringList{"0-1 ", "- 0 1"}
        << QStringList{"4, processes 0-3", "2, processes 0-1"};
    // Process 1 joins row 0 while the first message is still being handled, so only the insertion
    // is announced and no change for the same row.
    QTest::newRow("hits of one message join each other")
        << QList<QStringList>{{"0/1/1", "1/1/1"}, {"2/1/1"}} << QStringList{"0-0 ", "- 0"}
        << QStringList{"3, processes 0-2"};
    // The first hit of process 1 joins row 0 and its hit of pass 2 is appended as row 1, so one
    // message causes both kinds of notification.
    QTest::newRow("one message joins and appends")
        << QList<QStringList>{{"0/1/1"}, {"1/1/1", "1/1/2"}} << QStringList{"0-0 ", "1-1 0"}
        << QStringList{"2, processes 0-1", "1, process 1"};
}

void TestTracepointLogModel::mergeRule()
{
    QFETCH(QList<QStringList>, messages);
    QFETCH(QStringList, notifications);
    QFETCH(QStringList, rows);

    TracepointLogModel model;
    // The spies record from here on and are cleared before each message, so each entry of seen
    // covers the notifications of one message.
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QStringList seen;
    for (const QStringList &hits : messages) {
        rowTexts(model); // fills the display cache, which a merge must renew
        inserted.clear();
        changed.clear();
        model.addTracepoints(message(hits));
        // However many rows a message adds, they have to come in a single insertion, because the
        // text below reads just the first one.
        QVERIFY(inserted.size() <= 1);
        // The arguments of rowsInserted are parent, first and last, so positions 1 and 2 give the
        // range.
        QString text = inserted.isEmpty()
            ? QStringLiteral("-")
            : QStringLiteral("%1-%2").arg(inserted.at(0).at(1).toInt()).arg(inserted.at(0).at(2).toInt());
        QStringList changedRows;
        for (const QList<QVariant> &args : qAsConst(changed)) {
            const QModelIndex from = args.at(0).toModelIndex();
            const QModelIndex to = args.at(1).toModelIndex();
            // A change covers one row and only the columns of processes and values. The label in
            // column 0 stays as it was.
            QCOMPARE(from.row(), to.row());
            QCOMPARE(from.column(), 1);
            QCOMPARE(to.column(), 2);
            // An empty role list tells views that any role may have changed, so the tool tips are
            // renewed along with the texts.
            QVERIFY(args.at(2).value<QVector<int>>().isEmpty());
            changedRows << QString::number(from.row());
        }
        // The order in which changed rows are announced is not part of the rule. They are sorted
        // as text, which suits the one-digit row numbers used here.
        changedRows.sort();
        seen << text + QLatin1Char(' ') + changedRows.join(QLatin1Char(' '));
    }
    QCOMPARE(seen, notifications);
    QCOMPARE(rowTexts(model), inWords(rows));
}

void TestTracepointLogModel::growingTableUnderModelTester()
{
    TracepointLogModel model;
    // Has to be attached before the first hit, since it checks the model at each signal. In this
    // mode a broken rule counts as a test failure instead of only being logged.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    for (int seq = 1; seq <= 20; ++seq) {
        model.addTracepoints(message({QStringLiteral("0-1/3/%1").arg(seq)}));
        // Process 2 joins the row just made for tracepoint 3, and process 3 starts one for
        // tracepoint 4. Each pass adds two rows, so 20 passes give 40.
        model.addTracepoints(message({QStringLiteral("2/3/%1").arg(seq), QStringLiteral("3/4/%1").arg(seq)}));
    }
    QCOMPARE(model.rowCount(), 40);
    // Row 38 is the first row of pass 20, since 19 passes of two rows lie before it. It holds
    // processes 0 and 1 from the first message and 2 from the second.
    QCOMPARE(model.index(38, 1).data().toString(), inWords("3, processes 0-2"));
    // Neither a response of another name nor text that is not XML may add a row or disturb the
    // ones there.
    model.addTracepoints(QStringLiteral("<response name=\"other\"/>"));
    model.addTracepoints(QStringLiteral("not a message"));
    QCOMPARE(model.rowCount(), 40);
    model.clear();
    QCOMPARE(model.rowCount(), 0);
    // This tracepoint and pass had a row before the clearing. A row that holds process 5 alone
    // shows that the merge no longer finds the old one.
    model.addTracepoints(message({"5/3/1"}));
    QCOMPARE(rowTexts(model), inWords(QStringList{"1, process 5"}));
}

void TestTracepointLogModel::cellsFollowTheRow()
{
    TracepointLogModel model;
    // One variable of each sort: x has a range and plot data, s has no range at all, and y has
    // equal limits.
    const QString values = variable("x", "0.5", "9", sparkData) + QStringLiteral("<variable name=\"s\"/>")
        + variable("y", "1.23456", "1.23456", QString());
    model.addTracepoints(QStringLiteral("<response name=\"tracepoints\">%1</response>").arg(hit("0", 2, 1, values)));
    // One process: compact texts, no sparkline, no marker.
    QCOMPARE(itemShapes(model.index(0, 2).data()), QStringLiteral("s:ss x:ss y:ss"));
    QVariantList entries = model.index(0, 2).data().toList();
    QStringList texts;
    for (const QVariant &entry : entries)
        texts << entry.toList().value(0).toString() + entry.toList().value(1).toString();
    texts.sort();
    // The view's form keeps two digits, so 0.5 becomes 5.0e-01 and 1.23456 becomes 1.2e+00. Equal
    // limits give one value instead of a range, and s has only its name.
    QCOMPARE(texts, (QStringList{"s:", "x:from 5.0e-01 to 9.0e+00", "y:1.2e+00"}));

    // A second process joins: sparklines where there is plot data, the
    // marker where the value has no text.
    model.addTracepoints(QStringLiteral("<response name=\"tracepoints\">%1</response>")
                             .arg(hit("1", 2, 1, variable("x", "2", "3", sparkData))));
    QCOMPARE(model.rowCount(), 1);
    QCOMPARE(model.index(0, 1).data().toString(), inWords("2, processes 0-1"));
    // x now has a pixmap between its name and its text. y has no plot data and keeps its two
    // items, and s keeps two as well, the second now being the marker.
    QCOMPARE(itemShapes(model.index(0, 2).data()), QStringLiteral("s:ss x:sps y:ss"));
    // Looks through the entries for the marker instead of fixing its place, since only its
    // presence matters here.
    bool marked = false;
    for (const QVariant &entry : model.index(0, 2).data().toList())
        marked = marked || entry.toList().last().toString() == QLatin1String("<non-scalar>");
    QVERIFY(marked);

    // Tool tips: exact values, one variable a line, no marker.
    QStringList tip = model.index(0, 0).data(Qt::ToolTipRole).toString().split(QLatin1Char('\n'));
    tip.sort();
    QCOMPARE(tip, (QStringList{"s:", "x: from 0.5 to 9", "y: 1.23456"}));
    // Each column shows the same tip, so the exact values can be read wherever the pointer is in
    // the row.
    QCOMPARE(model.index(0, 1).data(Qt::ToolTipRole), model.index(0, 2).data(Qt::ToolTipRole));
}

void TestTracepointLogModel::labelsHeadersAndRoles()
{
    // Declared first, so it outlives both breakpoints. They are not inserted by hand, yet their
    // labels are found from the ids in the hits.
    BreakpointModel breakpoints;
    SimpleBreakpoint place(QStringLiteral("/src/solver.c"), 12, QStringLiteral("relax"), QString(),
                           SimpleBreakpoint::TracepointType);
    SimpleBreakpoint line(QStringLiteral("/src/main.c"), 7, QString(), QString(), SimpleBreakpoint::TracepointType);
    TracepointLogModel model;
    // The three hits name different tracepoints and so become three rows, even though process 0 is
    // in two of them. The last id is meant to belong to no breakpoint and is shown as the bare
    // number.
    model.addTracepoints(message({QStringLiteral("0-3/%1/1").arg(place.id()), QStringLiteral("0/%1/1").arg(line.id()),
                                  QStringLiteral("1/%1/1").arg(99999)}));
    // A breakpoint with a function is labelled by it, with the place in brackets; one without is
    // labelled by file name and line. The folder is dropped in both.
    QCOMPARE(model.index(0, 0).data().toString(), QStringLiteral("relax (solver.c:12)"));
    QCOMPARE(model.index(1, 0).data().toString(), QStringLiteral("main.c:7"));
    QCOMPARE(model.index(2, 0).data().toString(), QStringLiteral("99999"));
    QCOMPARE(model.index(0, 1).data().toString(), inWords("4, processes 0-3"));

    // Callers get the row's process set from the Processes column through this role, without
    // having to read it out of the text. The other two columns give an invalid value.
    QCOMPARE(model.index(0, 1).data(Qt::UserRole).value<ProcessSet>(), ProcessSet(QStringLiteral("0-3")));
    QVERIFY(!model.index(0, 0).data(Qt::UserRole).isValid());
    QVERIFY(!model.index(0, 2).data(Qt::UserRole).isValid());
    QVERIFY(!model.index(0, 1).data(Qt::EditRole).isValid());
    QCOMPARE(model.rowProcesses(0), ProcessSet(QStringLiteral("0-3")));
    // There are three rows, so 3 is just past the end: the answer is an empty set, not a failed
    // access.
    QVERIFY(model.rowProcesses(3).isEmpty());

    QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Tracepoint"));
    QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Processes"));
    QCOMPARE(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("Values logged"));
    QVERIFY(!model.headerData(3, Qt::Horizontal).isValid());
    QVERIFY(!model.headerData(0, Qt::Vertical).isValid());
    QVERIFY(!model.headerData(0, Qt::Horizontal, Qt::ToolTipRole).isValid());
    // The table is flat. Cells must report no children, or a tree view or the model tester would
    // look for some.
    QCOMPARE(model.columnCount(model.index(0, 0)), 0);
    QCOMPARE(model.rowCount(model.index(0, 0)), 0);

    // The label first shown stays when the breakpoint changes.
    place.setFunction(QStringLiteral("smooth"));
    // Process 4 joins row 0 and renews its cells, so this is where a label read afresh from the
    // breakpoint would show up as "smooth".
    model.addTracepoints(message({QStringLiteral("4/%1/1").arg(place.id())}));
    QCOMPARE(model.index(0, 1).data().toString(), inWords("5, processes 0-4"));
    QCOMPARE(model.index(0, 0).data().toString(), QStringLiteral("relax (solver.c:12)"));

    // showVariableDetails changes nothing.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.showVariableDetails(model.index(0, 2), 0);
    QCOMPARE(changed.size(), 0);
    QCOMPARE(model.rowCount(), 3);
}

// Ten names in an order neither sorted nor any hash table's: every place
// that lists a hit's values lists them as the record gives them, and a
// second process's hit that names them otherwise, with one more, moves
// none of them and puts the new one last.
void TestTracepointLogModel::valuesKeepTheirRecordsOrder()
{
    // With a hash or a sorted container inside the model, this order would be lost, and the
    // comparisons below would fail.
    const QStringList names = {"my_rank", "x", "tag", "dest", "source", "p", "i", "message", "argc", "y"};
    QString values;
    for (const QString &name : names)
        values += variable(name, "1", "2", QString());
    TracepointLogModel model;
    model.addTracepoints(QStringLiteral("<response name=\"tracepoints\">%1</response>").arg(hit("0", 2, 1, values)));

    // Each entry starts with the name and its colon, so cutting off the last character leaves the
    // bare name.
    const auto shownNames = [&model] {
        QStringList shown;
        for (const QVariant &entry : model.index(0, 2).data().toList())
            shown << entry.toList().value(0).toString().chopped(1);
        return shown;
    };
    // Takes any word followed by a colon for a name. That works on the tool tip and the exported
    // cell because the values, from 1 to 2, contain no colon.
    const auto namesOf = [](const QString &text) {
        QStringList found;
        const QRegularExpression name(QStringLiteral("(\\w+):"));
        for (auto match = name.globalMatch(text); match.hasNext();)
            found << match.next().captured(1);
        return found;
    };
    QCOMPARE(shownNames(), names);
    QCOMPARE(namesOf(model.index(0, 2).data(Qt::ToolTipRole).toString()), names);
    QDomDocument page;
    QVERIFY(page.setContent(model.exportText(QDateTime())));
    // The values are in the fifth cell of the exported row, hence index 4. This and the two checks
    // above compare the cells, the tool tip and the export with one list.
    QCOMPARE(namesOf(elements(elements(page.documentElement(), "tbody").value(0), "td").value(4).text()), names);

    // Reversing puts y first and my_rank last, and the new name goes into the middle at index 3.
    // If the second hit could set the order, or new names were placed where they occur, the last
    // comparison would fail.
    QStringList otherOrder = names;
    std::reverse(otherOrder.begin(), otherOrder.end());
    otherOrder.insert(3, QStringLiteral("extra"));
    QString otherValues;
    for (const QString &name : qAsConst(otherOrder))
        otherValues += variable(name, "3", "4", QString());
    model.addTracepoints(QStringLiteral("<response name=\"tracepoints\">%1</response>").arg(hit("1", 2, 1, otherValues)));
    // Same tracepoint and pass but another process, so the hit merges into the row and its names
    // meet those already there.
    QCOMPARE(model.rowCount(), 1);
    QCOMPARE(shownNames(), names + QStringList{"extra"});
}

void TestTracepointLogModel::valuesText_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("multiLine");
    QTest::addColumn<QString>("singleLine");

    const QVariant pixmap = QVariant::fromValue(QPixmap(4, 4));
    // A value that is not a list is taken as text and trimmed.
    QTest::newRow("plain") << QVariant(QStringLiteral(" 7 ")) << "7" << "7";
    // Pixmaps have no text and are passed over, so the parts of x are just its name and 3. Entries
    // are separated by a line feed or a space, depending on the flag.
    QTest::newRow("two variables")
        << QVariant(QVariantList{QVariantList{"x:", pixmap, "3"}, QVariantList{"y:", "from 1 to 2"}}) << "x: 3\ny: from 1 to 2"
        << "x: 3 y: from 1 to 2";
    // The empty list, the empty text after "z:" and the pixmap that is no list leave neither a
    // separator nor a trailing space.
    QTest::newRow("empty entries dropped")
        << QVariant(QVariantList{QVariantList{}, QVariantList{"z:", ""}, pixmap}) << "z:" << "z:";
    QTest::newRow("nothing") << QVariant(QVariantList{}) << "" << "";
}

void TestTracepointLogModel::valuesText()
{
    QFETCH(QVariant, value);
    QFETCH(QString, multiLine);
    QFETCH(QString, singleLine);
    QCOMPARE(TracepointLogModel::valuesText(value, true), multiLine);
    QCOMPARE(TracepointLogModel::valuesText(value, false), singleLine);
}

void TestTracepointLogModel::hitsReachTheOfflineLogs()
{
    HitCountingLog log;
    // The singleton now holds a pointer to a local object. It is removed before the first check,
    // because a failed check returns at once and would leave the pointer dangling.
    OfflineSupport::instance()->registerLog(&log);
    TracepointLogModel model;
    model.addTracepoints(message({"0/1/1", "1/1/1", "0/1/2"}));
    OfflineSupport::instance()->removeLog(&log);
    // The log gets the hits before merging: three are counted, while processes 0 and 1 share a row
    // and the table has two.
    QCOMPARE(log.hits, 3);
    QCOMPARE(model.rowCount(), 2);
}

void TestTracepointLogModel::exportReadsBackAsXml()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    TracepointLogModel model;
    // The filters form a chain, from the model through the process filter to the text filter. The
    // model is given the end of it and exports the rows that pass, as the second export shows.
    TracepointProcessFilter processes(nullptr, &model);
    TracepointTextFilter text(nullptr, &processes);
    model.setTextFilter(&text);
    // The name's value is escaped here because the message is XML itself; the model receives a<b.
    const QString hits = hit("0-1", 7, 1, variable("x", "0.5", "9", sparkData) + variable("name", "a&lt;b", "a&lt;b", QString()))
        + hit("2", 8, 1, variable("count", "1.23456", "1.23456", QString()));
    model.addTracepoints(QStringLiteral("<response name=\"tracepoints\">%1</response>").arg(hits));

    const QString all = dir.filePath(QStringLiteral("all.html"));
    QVERIFY(model.exportToFile(all));
    QDomDocument page;
    QString error;
    // The page is read by a strict XML parser, so an unclosed tag or an unescaped "<" from the
    // value a<b would already fail here.
    QVERIFY2(page.setContent(TestSupport::fileContentsOf(all), &error), qPrintable(error));
    QCOMPARE(elements(page.documentElement(), "title").value(0).text(), QStringLiteral("Tracepoint Log"));
    QList<QDomElement> rows;
    // Only table bodies are searched, so heading rows outside them are not counted.
    for (const QDomElement &table : elements(page.documentElement(), "tbody"))
        rows << elements(table, "tr");
    QCOMPARE(rows.size(), 2);
    const QList<QDomElement> cells = elements(rows.at(0), "td");
    QCOMPARE(cells.size(), 5);
    QCOMPARE(cells.at(0).text(), QStringLiteral("1"));
    // No breakpoint has been created for id 7, so the label column shows the number.
    QCOMPARE(cells.at(2).text(), QStringLiteral("7"));
    QCOMPARE(cells.at(3).text(), QStringLiteral("0-1"));
    QCOMPARE(cells.at(4).attribute(QStringLiteral("nowrap")), QStringLiteral("nowrap"));
    QVERIFY2(cells.at(4).text().contains(QStringLiteral("a<b")), qPrintable(cells.at(4).text()));
    // Only x has plot data, and the row covers two processes, so the cell holds one picture and
    // none for name.
    QCOMPARE(elements(cells.at(4), "img").size(), 1);

    // The text filter's expression judges the exact values: 1.23456, not
    // the view's 1e+00.
    text.setFilterRegExp(QStringLiteral("1\\.23456"));
    const QString some = dir.filePath(QStringLiteral("some.html"));
    QVERIFY(model.exportToFile(some));
    QVERIFY(page.setContent(TestSupport::fileContentsOf(some)));
    rows.clear();
    for (const QDomElement &table : elements(page.documentElement(), "tbody"))
        rows << elements(table, "tr");
    // Of the two rows only the one with count passes the filter; the next line identifies it by
    // its tracepoint, 8.
    QCOMPARE(rows.size(), 1);
    QCOMPARE(elements(rows.at(0), "td").value(2).text(), QStringLiteral("8"));
    // Just the two exports may be in the folder. Hidden files are counted as well, so a leftover
    // working file would be noticed.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);

    // Times count from the session's start (the hit's time is 1 s after).
    QVERIFY(page.setContent(model.exportText(QDateTime::fromMSecsSinceEpoch(qint64(1700000000000)))));
    // hit() stamps a record with 1700000000000 plus 1000 ms per pass. Pass 1 less the start given
    // here is 1000 ms, shown as minutes, seconds and milliseconds.
    QCOMPARE(elements(elements(page.documentElement(), "tbody").value(0), "td").value(1).text(),
             QStringLiteral("0:01.000"));
}

void TestTracepointLogModel::exportThatCannotBeWrittenSaysSo_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("missing folder") << QStringLiteral("missing/log.html");
    QTest::newRow("full device") << QStringLiteral("/dev/full");
}

void TestTracepointLogModel::exportThatCannotBeWrittenSaysSo()
{
    QFETCH(QString, path);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // A relative path is placed in the test's own empty folder, where the subfolder "missing" does
    // not exist. /dev/full is used as it stands: it opens but takes no data.
    const QString target = path.startsWith(QLatin1Char('/')) ? path : dir.filePath(path);
    TracepointLogModel model;
    model.addTracepoints(message({"0/1/1"}));
    QSignalSpy failed(&model, &TracepointLogModel::exportFailed);
    QVERIFY(!model.exportToFile(target));
    // The failure is reported once, with the path first and a reason that is not empty.
    QCOMPARE(failed.size(), 1);
    QCOMPARE(failed.at(0).at(0).toString(), target);
    QVERIFY(!failed.at(0).at(1).toString().isEmpty());
    // The box is still open after exportToFile has returned, so the call does not wait for the
    // user. It has to be looked up among the top-level windows because the model does not hand it
    // out.
    QMessageBox *box = nullptr;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *found = qobject_cast<QMessageBox *>(widget))
            box = found;
    }
    QVERIFY(box);
    QCOMPARE(box->windowTitle(), QStringLiteral("Export Error"));
    QVERIFY2(box->text().contains(target), qPrintable(box->text()));
    // Deleted here so that the next data row cannot find this box and pass without one of its own.
    delete box;
    QCOMPARE(model.rowCount(), 1);
    // A failed export leaves nothing behind, neither a working file nor the missing folder, and
    // the check above shows that the rows stay too.
    QVERIFY(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
}

// The moc include has to follow the class, since its generated code refers to the Q_OBJECT class
// declared in this source file.
CORVETH_TEST_MAIN(TestTracepointLogModel)
#include "tst_tracepointlogmodel.moc"
