#include "gui/htmllog.h"
#include "testmain.h"

#include "gui/projectfiles/projectfilesindex.h"
#include "portal/localportal.h"
#include "portal/portal.h"
#include "portal/portalservices.h"
#include "testsupport.h"

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

#include <memory>

namespace {

QString markup(const QDomNode &node)
{
    QString text;
    QTextStream stream(&text);
    node.save(stream, -1);
    return text;
}

QDomElement parsedRoot(const QString &text)
{
    QDomDocument document;
    QString error;
    int line = 0;
    if (!document.setContent(text, &error, &line))
        qWarning("not XML: %s at line %d", qPrintable(error), line);
    return document.documentElement();
}

QStringList childTags(const QDomElement &element)
{
    QStringList tags;
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
        tags << child.tagName();
    return tags;
}

} // namespace

class TestHtmlLog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void bodyOnlyDocument();
    void fullSkeleton();
    void serialisationInlinesEveryResource();
    void elementHelpers();
    void logbookXmlRoundTrip_data();
    void logbookXmlRoundTrip();
    void oldPagesStillRead();
    void htmlSuffix_data();
    void htmlSuffix();
    void linesAndValues();
    void tablesAndNumberedRows();
    void outsideTextStaysText();
    void stackRowsAndCrashes();
    void variableRowStyles();
    void sourcePreviews_data();
    void sourcePreviews();
    void sourceSummaryToggle();
    void noIndexNoSourceColumn();
    void frameDetails();

private:
    std::unique_ptr<LocalPortal> m_portal;
    QTemporaryDir m_sources;
};

void TestHtmlLog::initTestCase()
{
    QVERIFY(m_sources.isValid());
    m_portal.reset(new LocalPortal);
    Portal::setLocalPortal(m_portal.get());
}

void TestHtmlLog::bodyOnlyDocument()
{
    HtmlLog log(nullptr, QString(), QStringLiteral("ignored"), false);
    QVERIFY(log.htmlElement().isNull());
    const QString text = log.contentsText();
    QVERIFY(text.startsWith(QLatin1String("<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\"")));
    QVERIFY(text.trimmed().endsWith(QLatin1String("<body/>")));
    QVERIFY(!text.contains(QLatin1String("CDATA")));

    HtmlLog empty(nullptr, QLatin1String(""), QString(), false);
    const QDomElement root = parsedRoot(empty.contentsText());
    QCOMPARE(root.tagName(), QStringLiteral("html"));
    QCOMPARE(root.firstChildElement("head").firstChildElement("title").text(), QString());
    QCOMPARE(root.firstChildElement("body").firstChildElement("h2").text(), QString());
}

void TestHtmlLog::fullSkeleton()
{
    HtmlLog log(nullptr, QStringLiteral("Run of a.out"), QStringLiteral("4 processes"), true);
    const QString text = log.document().toString(0);
    QVERIFY(text.startsWith(QLatin1String("<?xml version=\"1.0\" encoding=\"utf-8\"?>")));
    QVERIFY(text.contains(QLatin1String("http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd")));

    const QDomElement html = log.htmlElement();
    QCOMPARE(html.attribute("xmlns"), QStringLiteral("http://www.w3.org/1999/xhtml"));
    QCOMPARE(html.attribute("xml:lang"), QStringLiteral("en"));
    const QDomElement head = html.firstChildElement("head");
    QCOMPARE(childTags(head), QStringList({ "meta", "style", "script", "script", "script", "title", "style" }));
    QCOMPARE(head.firstChildElement("meta").attribute("content"), QStringLiteral("IE=Edge"));
    QCOMPARE(head.firstChildElement("title").text(), QStringLiteral("Run of a.out"));
    QCOMPARE(head.lastChildElement("style").text(), HtmlLog::styleSheet());
    QCOMPARE(HtmlLog::styleSheet().size(), 2078);

    const QDomElement body = log.bodyElement();
    QCOMPARE(body.attribute("onload"), QStringLiteral("prettyPrint()"));
    QCOMPARE(childTags(body), QStringList({ "h2", "h3", "script" }));
    QCOMPARE(body.firstChildElement("h3").text(), QStringLiteral("4 processes"));
    QCOMPARE(body.lastChildElement("script").attribute("type"), QStringLiteral("text/javascript"));
}

void TestHtmlLog::serialisationInlinesEveryResource()
{
    HtmlLog log(nullptr, QStringLiteral("t"), QStringLiteral("h"), false);
    // A placeholder twice is inlined twice.
    QDomElement extra = log.createScript();
    log.appendChild(extra, log.createElement("offlinelog-block"));
    log.appendToBody(extra);
    const QString text = log.contentsText();
    QVERIFY(!text.contains(QLatin1String("-block/>")));
    QCOMPARE(text.count(QLatin1String("/* <![CDATA[ */")), 6);
    QCOMPARE(text.count(QLatin1String("/* ]]> */")), 6);
    QCOMPARE(text.count(QLatin1String("function selectSegment(")), 2);
    QVERIFY(text.contains(QLatin1String("jQuery v3")));
    QVERIFY(text.contains(QLatin1String("registerLangHandler")));

    // The page is still XML; the scripts are character data of their elements.
    const QDomElement root = parsedRoot(text);
    const QDomElement pageScript = root.firstChildElement("body").firstChildElement("script");
    QVERIFY(pageScript.text().contains(QLatin1String("function toggle(element, show)")));
    QVERIFY(pageScript.text().contains(QLatin1String("var selectedSegmentId = null;")));
}

void TestHtmlLog::elementHelpers()
{
    HtmlLog log(nullptr, QString(), QString(), false);
    QDomElement p = log.createElement("p");
    log.appendWithNonBreakingSpaces(p, QStringLiteral("a  b"));
    QCOMPARE(markup(p), QStringLiteral("<p>a&#160;&#160;b</p>"));
    QCOMPARE(markup(log.createClearDiv()), QStringLiteral("<div style=\"clear: both;\">&#160;</div>"));
    QCOMPARE(markup(log.createAnchor("x")), QStringLiteral("<a name=\"x\"/>"));
    QCOMPARE(markup(log.createLink("#x")), QStringLiteral("<a href=\"#x\"/>"));

    QPixmap pixmap(3, 2);
    pixmap.fill(Qt::red);
    const QDomElement image = log.createImage(pixmap, QStringLiteral("Sparkline"));
    const QString source = image.attribute("src");
    QVERIFY(source.startsWith(QLatin1String("data:image/png;base64,")));
    QImage decoded;
    QVERIFY(decoded.loadFromData(QByteArray::fromBase64(source.mid(22).toLatin1()), "PNG"));
    QCOMPARE(decoded.size(), QSize(3, 2));
    QCOMPARE(image.attribute("alt"), QStringLiteral("Sparkline"));

    QDomElement cell = log.createElement("td");
    appendAttribute(cell, "onclick", "a();");
    appendAttribute(cell, "onclick", "b();");
    QCOMPARE(cell.attribute("onclick"), QStringLiteral("a();b();"));
}

void TestHtmlLog::logbookXmlRoundTrip_data()
{
    QTest::addColumn<QString>("xml");
    QTest::newRow("two hyphens") << "<m text=\"a--b\"/>";
    QTest::newRow("three hyphens") << "<m text=\"---\"/>";
    QTest::newRow("escape already in the text") << "<m text=\"&hyphen;&hyphen;\"/>";
    QTest::newRow("one escape") << "<m text=\"x&hyphen;--\"/>";
    QTest::newRow("escaped escape") << "<m text=\"&amp;hyphen;&amp;amp;hyphen;-\"/>";
    QTest::newRow("non-ASCII") << QStringLiteral("<m text=\"Grüße -- \u2713\"/>");
}

void TestHtmlLog::logbookXmlRoundTrip()
{
    QFETCH(QString, xml);
    HtmlLog log(nullptr, QStringLiteral("t"), QString(), false);
    log.appendLogbookXml(xml);
    const QDomNode comment = log.htmlElement().lastChild();
    QVERIFY(comment.isComment());
    QVERIFY(!comment.nodeValue().contains(QLatin1String("--")));

    // Read back from the serialised page, as the logbook files do.
    const QDomElement root = parsedRoot(log.contentsText());
    QDomNode stored = root.lastChild();
    QVERIFY(stored.isComment());
    QString text = stored.nodeValue();
    unescapeLogbookXml(text);
    QCOMPARE(text, xml);
}

void TestHtmlLog::oldPagesStillRead()
{
    QString text = QStringLiteral("<m text=\"a&hyphen;&hyphen;b\"/>");
    unescapeLogbookXml(text);
    QCOMPARE(text, QStringLiteral("<m text=\"a--b\"/>"));
}

void TestHtmlLog::htmlSuffix_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<bool>("html");
    QTest::newRow("html") << "html" << true;
    QTest::newRow("HTM") << "HTM" << true;
    QTest::newRow("Html") << "Html" << true;
    QTest::newRow("xhtml") << "xhtml" << false;
    QTest::newRow("xml") << "xml" << false;
    QTest::newRow("empty") << "" << false;
}

void TestHtmlLog::htmlSuffix()
{
    QFETCH(QString, suffix);
    QFETCH(bool, html);
    QCOMPARE(isHtmlSuffix(suffix), html);
}

void TestHtmlLog::linesAndValues()
{
    HtmlLog log(nullptr, QString(), QString(), false);
    QDomElement lines = log.createElement("p");
    log.appendLines(lines, QStringLiteral("first\n\nsecond\n"));
    QCOMPARE(markup(lines), QStringLiteral("<p>first<br/>second</p>"));
    QDomElement none = log.createElement("p");
    log.appendLines(none, QString());
    QCOMPARE(markup(none), QStringLiteral("<p/>"));

    QDomElement list = log.createElement("td");
    log.appendValue(list, QVariantList{ "x", "y" });
    QCOMPARE(markup(list), QStringLiteral("<td>x y </td>"));
    QDomElement emptyList = log.createElement("td");
    log.appendValue(emptyList, QVariantList());
    log.appendValue(emptyList, QPixmap());
    QCOMPARE(markup(emptyList), QStringLiteral("<td/>"));

    QDomElement element = log.createElement("td");
    log.appendValue(element, QVariant::fromValue(log.createTextElement("b", "bold")));
    QCOMPARE(markup(element), QStringLiteral("<td><b>bold</b></td>"));

    QDomElement spaced = log.createElement("td");
    log.appendValue(spaced, 12);
    log.appendValue(spaced, QStringLiteral("  a"));
    QCOMPARE(markup(spaced), QStringLiteral("<td>12&#160;&#160;a</td>"));

    QCOMPARE(markup(log.createSourcePreview("int x;", 7, true)),
             QStringLiteral("<pre class=\"prettyprint linenums:7 lang-fortran\">int x;</pre>"));
    QCOMPARE(markup(log.createSourcePreview("x", HtmlLog::NoLineNumbers, false)),
             QStringLiteral("<pre class=\"prettyprint\">x</pre>"));
}

void TestHtmlLog::tablesAndNumberedRows()
{
    HtmlLog log(nullptr, QString(), QString(), false);
    QCOMPARE(markup(log.createTable(false, {}, QString(), QString())),
             QStringLiteral("<table><thead><tr/></thead><tbody/></table>"));
    const QDomElement table = log.createTable(true, { "A" }, "c", "i");
    QCOMPARE(table.attribute("id"), QStringLiteral("i"));
    QCOMPARE(table.attribute("class"), QStringLiteral("c"));
    QCOMPARE(markup(table.firstChild()), QStringLiteral("<thead><tr><th>#</th><th>A</th></tr></thead>"));
    QCOMPARE(markup(table.lastChild()), QStringLiteral("<tbody/>"));

    QDomElement tbody = log.createTopLevelTable({ "Type", "Message" }, "messages_table");
    QCOMPARE(tbody.parentNode().toElement().attribute("class"), QStringLiteral("toplevel"));
    QCOMPARE(tbody.parentNode().parentNode(), QDomNode(log.bodyElement()));
    quint32 counter = 0;
    for (int i = 0; i < 3; ++i)
        log.addNumberedRow(tbody, counter, true);
    QCOMPARE(counter, 3u);
    const QDomNodeList rows = tbody.childNodes();
    QCOMPARE(rows.at(0).toElement().attribute("class"), QStringLiteral("diff"));
    const QDomElement anchor = rows.at(0).firstChildElement("td").firstChildElement("a");
    QCOMPARE(anchor.attribute("name"), QStringLiteral("message-1"));
    QCOMPARE(anchor.attribute("href"), QStringLiteral("#message-1"));
    QCOMPARE(anchor.attribute("class"), QStringLiteral("unstyled-link"));
    QCOMPARE(anchor.text(), QStringLiteral("1"));
    QCOMPARE(rows.at(1).toElement().attribute("class"), QString());
    QCOMPARE(rows.at(2).toElement().attribute("class"), QStringLiteral("diff"));
    QCOMPARE(rows.at(2).firstChild().firstChild().toElement().attribute("name"), QStringLiteral("message-3"));
    QDomElement plain = log.addNumberedRow(tbody, counter, false);
    QVERIFY(!plain.hasChildNodes());

    QCOMPARE(markup(log.createTextToggle("t", log.createText("c"), HtmlLog::ToggleBreakBefore | HtmlLog::ToggleStartExpanded)),
             QStringLiteral("<div><br/><div class=\"toggle toggle_start_expanded\">&#160;t</div><div>c</div></div>"));
    QCOMPARE(markup(log.createTextToggle("t", log.createText("c"), 0)),
             QStringLiteral("<div><div class=\"toggle\">&#160;t</div><div>c</div></div>"));
}

void TestHtmlLog::outsideTextStaysText()
{
    // Names from the debugged program: markup, quotes and a script end.
    const QString name = QStringLiteral("operator<<'x' </script><b>\"&amp;");
    HtmlLog log(nullptr, QStringLiteral("t"), QStringLiteral("h"), false);
    const QVariantList rows{ QVariant(QStringList{ name }), QVariant(QVariantList{ name }) };
    QDomElement table = log.createNestedTable(rows, name);
    log.appendToBody(table);
    log.appendToBody(log.createTextToggle(name, log.createText(name), 0));
    const QString text = log.contentsText();
    QCOMPARE(text.count(QLatin1String("</script>")), 4); // the page's own scripts only
    QVERIFY(!text.contains(QLatin1String("<b>")));

    const QDomElement body = parsedRoot(text).firstChildElement("body");
    const QDomElement parsedTable = body.firstChildElement("table");
    QCOMPARE(parsedTable.attribute("id"), name);
    const QString shown = QString(name).replace(QLatin1Char(' '), QChar(0xa0)); // values keep their spaces
    QCOMPARE(parsedTable.firstChildElement("thead").text(), shown);
    QCOMPARE(parsedTable.firstChildElement("tbody").text(), shown);
    QCOMPARE(body.firstChildElement("div").text().remove(QLatin1Char('\n')), QChar(0xa0) + name + name); // parsed: the entity is a character
}

void TestHtmlLog::stackRowsAndCrashes()
{
    HtmlLog log(nullptr, QString(), QString(), false);
    QDomElement cellElement = log.createElement("span");
    const QVariantList rows{
        QVariant(QStringList{ "Frame", "Location" }),
        QVariant(QVariantList{ "  * 2", "main (a.c:3)" }),
        QVariant(QVariantList{ "1*", QVariant::fromValue(cellElement) }),
        QVariant(QVariantList()),
    };
    const QDomElement table = log.createStackTable(rows, QString());
    const QDomNodeList trs = table.firstChildElement("tbody").childNodes();
    QCOMPARE(trs.count(), 2);
    QCOMPARE(trs.at(0).firstChild().toElement().attribute("class"), QStringLiteral("toggle-row crashed"));
    QCOMPARE(trs.at(0).lastChild().toElement().attribute("class"), QStringLiteral("toggle-row crashed"));
    QCOMPARE(trs.at(1).firstChild().toElement().attribute("class"), QStringLiteral("toggle-row"));
    QVERIFY(!trs.at(1).lastChild().toElement().hasAttribute("class"));
    QCOMPARE(trs.at(1).lastChild().firstChild().toElement().tagName(), QStringLiteral("span"));

    // The nested table carries no stack classes.
    const QDomElement nested = log.createNestedTable(rows, "n");
    QCOMPARE(nested.attribute("class"), QStringLiteral("nested"));
    QVERIFY(!nested.firstChildElement("tbody").firstChild().firstChild().toElement().hasAttribute("class"));
}

void TestHtmlLog::variableRowStyles()
{
    QVariantMap variables;
    variables.insert("both", QVariantList{ "CHANGED EQUAL", "1" });
    variables.insert("changed", QVariantList{ "CHANGED", "2" });
    variables.insert("equal", QVariantList{ "EQUAL", "3" });
    variables.insert("plain", QVariantList{ "", "4", "5" });
    variables.insert("$expr", QVariantList{ "", "6" });
    HtmlLog log(nullptr, QString(), QString(), false);
    const QDomElement table = log.createNestedTable(variableRows(variables), "v");
    QCOMPARE(markup(table.firstChildElement("thead")), QStringLiteral("<thead><tr><th>Name</th><th>Value</th></tr></thead>"));
    const QDomNodeList trs = table.firstChildElement("tbody").childNodes();
    QCOMPARE(trs.count(), 4);
    QCOMPARE(markup(trs.at(0)), QStringLiteral("<tr style=\"color:#000080\"><td><b><i>both</i></b></td>"
                                               "<td><b><i>1 </i></b></td></tr>"));
    QCOMPARE(markup(trs.at(1)), QStringLiteral("<tr style=\"color:#000080\"><td><b>changed</b></td><td><b>2 </b></td></tr>"));
    QCOMPARE(markup(trs.at(2)), QStringLiteral("<tr style=\"color:#008000\"><td><i>equal</i></td><td><i>3 </i></td></tr>"));
    QCOMPARE(markup(trs.at(3)), QStringLiteral("<tr><td>plain</td><td>4 5 </td></tr>"));

    // A row of styling alone still gets its (empty) row.
    const QVariantList styled{ QVariant(QStringList{ "A" }), QVariant(QVariantList{ QColor(Qt::red) }) };
    QCOMPARE(markup(log.createNestedTable(styled, QString()).firstChildElement("tbody")),
             QStringLiteral("<tbody><tr style=\"color:#ff0000\"/></tbody>"));
}

void TestHtmlLog::sourcePreviews_data()
{
    QTest::addColumn<QString>("location");
    QTest::addColumn<int>("fileLines");
    QTest::addColumn<QString>("window"); // "first-last", or empty for no preview
    QTest::addColumn<bool>("fortran");

    QTest::newRow("Fortran line 12") << "compute (%1.f90:12)" << 20 << "9-15" << true;
    QTest::newRow("line 2") << "f (%1.c:2)" << 20 << "1-5" << false;
    QTest::newRow("last line") << "f (%1.c:6)" << 6 << "3-6" << false;
    QTest::newRow("no parentheses") << "%1.c:4" << 6 << "1-6" << false;
    QTest::newRow("line 0") << "f (%1.c:0)" << 6 << "" << false;
    QTest::newRow("beyond the end") << "f (%1.c:7)" << 6 << "" << false;
    QTest::newRow("not a number") << "f (%1.c:x)" << 6 << "" << false;
    QTest::newRow("three parts") << "f (%1.c:2:3)" << 6 << "" << false;
    QTest::newRow("drive letter") << "f (C:%1.c:2)" << 6 << "" << false;
    QTest::newRow("missing file") << "f (%1-missing.c:2)" << 6 << "" << false;
}

void TestHtmlLog::sourcePreviews()
{
    QFETCH(QString, location);
    QFETCH(int, fileLines);
    QFETCH(QString, window);
    QFETCH(bool, fortran);

    const QString base = m_sources.path() + QStringLiteral("/src") + QString::number(fileLines);
    QStringList lines;
    for (int i = 1; i <= fileLines; ++i)
        lines << QStringLiteral("  line %1 <&>").arg(i);
    const QString suffix = location.contains(QLatin1String(".f90")) ? QStringLiteral(".f90") : QStringLiteral(".c");
    QVERIFY(TestSupport::writeFile(base + suffix, lines.join('\n').toUtf8()));

    ProjectFilesIndex index(nullptr, {});
    HtmlLog log(nullptr, QStringLiteral("t"), QString(), false);
    log.setProjectFilesIndex(&index);
    const QVariantList stack{ QVariant(QStringList{ "Function" }), QVariant(QVariantList{ location.arg(base) }) };
    const QVariantList result = log.addSourceColumn(stack, false);
    QCOMPARE(result.size(), 2);
    QCOMPARE(result.at(0).toStringList(), QStringList({ "Function", "Source" }));
    QCOMPARE(stack.at(1).toList().size(), 1); // the input is left alone
    const QVariantList row = result.at(1).toList();
    QCOMPARE(row.size(), 2);
    const QDomElement cell = row.at(1).value<QDomElement>();
    if (window.isEmpty()) {
        QCOMPARE(markup(cell), QStringLiteral("<div/>"));
        return;
    }
    const int first = window.section('-', 0, 0).toInt();
    const int last = window.section('-', 1, 1).toInt();
    QCOMPARE(cell.tagName(), QStringLiteral("pre"));
    QCOMPARE(cell.attribute("class"), QStringLiteral("prettyprint linenums:%1%2").arg(first).arg(fortran ? " lang-fortran" : ""));
    QCOMPARE(cell.text(), lines.mid(first - 1, last - first + 1).join('\n'));
    QVERIFY(index.hasFileLines(base + suffix));
}

void TestHtmlLog::sourceSummaryToggle()
{
    const QString path = m_sources.path() + QStringLiteral("/toggle.c");
    QVERIFY(TestSupport::writeFile(path, "int a;\n   int b = 1 < 2;\nint c;\n"));
    ProjectFilesIndex index(nullptr, {});
    HtmlLog log(nullptr, QStringLiteral("t"), QString(), false);
    log.setProjectFilesIndex(&index);
    const QVariantList stack{ QVariant(QStringList{ "Function" }), QVariant(QVariantList{ "f (" + path + ":2)" }),
                              QVariant(QVariantList{ "g (" + path + ":3)" }) };
    const QVariantList result = log.addSourceColumn(stack, true);
    const QDomElement cell = result.at(1).toList().at(1).value<QDomElement>();
    const QDomElement summary = cell.firstChildElement("div").firstChildElement("pre");
    QCOMPARE(cell.firstChildElement("div").attribute("class"), QStringLiteral("toggle"));
    QCOMPARE(summary.attribute("class"), QStringLiteral("source-preview prettyprint"));
    QCOMPARE(summary.text(), QStringLiteral("int b = 1 < 2;"));
    QCOMPARE(cell.lastChildElement("div").firstChildElement("pre").attribute("class"),
             QStringLiteral("prettyprint linenums:1"));

    // Read once, kept for the later frames and stacks (the file is not read again).
    QVERIFY(TestSupport::writeFile(path, "changed\nchanged\nchanged\n"));
    const QVariantList again = log.addSourceColumn(stack, true);
    QCOMPARE(again.at(2).toList().at(1).value<QDomElement>().firstChildElement("div").text().trimmed(),
             QStringLiteral("int c;"));
}

void TestHtmlLog::noIndexNoSourceColumn()
{
    HtmlLog log(nullptr, QString(), QString(), false);
    QVERIFY(log.addSourceColumn({ QVariant(QStringList{ "F" }), QVariant(QVariantList{ "f (a.c:1)" }) }, true).isEmpty());
}

void TestHtmlLog::frameDetails()
{
    HtmlLog log(nullptr, QStringLiteral("t"), QString(), false);
    QCOMPARE(log.stackRowDetails("rank 0", {}, 1), QVariant(QString()));

    QVariantMap variables;
    variables.insert("i", QVariantList{ "", "42" });
    ++log.stackCounter();
    const QDomElement first = log.stackRowDetails("rank 0, thread 1", variables, 1).value<QDomElement>();
    const QDomElement second = log.stackRowDetails("rank 0, thread 1", variables, 2).value<QDomElement>();
    ++log.stackCounter();
    const QDomElement other = log.stackRowDetails("rank 1", variables, 1).value<QDomElement>();
    auto tableId = [](const QDomElement &toggle) {
        return toggle.lastChildElement("div").firstChildElement("table").attribute("id");
    };
    QCOMPARE(tableId(first), QStringLiteral("stack_1_row_1"));
    QCOMPARE(tableId(second), QStringLiteral("stack_1_row_2"));
    QCOMPARE(tableId(other), QStringLiteral("stack_2_row_1"));
    QCOMPARE(markup(first.firstChildElement("div")), QStringLiteral("<div class=\"toggle\">&#160;rank 0, thread 1</div>"));
}

CORVETH_TEST_SERVICES(TestHtmlLog, registerPortalServices();)
CORVETH_TEST_MAIN(TestHtmlLog)
#include "tst_htmllog.moc"
