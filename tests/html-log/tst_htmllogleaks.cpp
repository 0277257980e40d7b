// The memory-leak report of the HTML pages: the bar chart's rows and
// segments, the legend and colours, folding into Other, the call-path
// tables, the CSV export, and a function name full of quotes and markup
// that stays text (read back as XML, and in a headless browser when
// chromium is there).

#include "gui/completehtmllog.h"
#include "testmain.h"

#include "common/texthelpers.h"
#include "gui/projectfiles/projectfilesindex.h"
#include "offlinetesting.h"
#include "portal/localportal.h"
#include "portal/portal.h"
#include "testsupport.h"

#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// The same setting under three prefixes. All of them have to be unset, or a value from the
// developer's shell would change which locations are folded.
const char *const toleranceNames[] = { "KYR_LEAK_REPORT_MIN_SEGMENT", "ORQ_LEAK_REPORT_MIN_SEGMENT",
                                       "MORVANE_LEAK_REPORT_MIN_SEGMENT" };

void clearTolerance()
{
    for (const char *name : toleranceNames)
        qunsetenv(name);
}

// A name from the debugged program that would end a script string, the
// script element or the attribute if it were pasted in.
const QString evilName = QStringLiteral("f'o\"o\\\n</script><b>x</b>');document.body.setAttribute('data-pwned','1');('");

// The size is the total of the call path in bytes and the count is its number of allocations; the
// lines run from the innermost frame outwards.
BacktraceAllocation path(quint64 size, quint32 count, const QStringList &lines)
{
    BacktraceAllocation allocation;
    allocation.size = size;
    allocation.count = count;
    allocation.lines = lines;
    return allocation;
}

// The count is fixed at 1, and the size is not derived from the paths, so a location may have a
// size and no call path at all.
FunctionAllocation function(const QString &name, quint64 size, const QVector<BacktraceAllocation> &paths)
{
    FunctionAllocation allocation;
    allocation.function = name;
    allocation.size = size;
    allocation.count = 1;
    allocation.callPaths = paths;
    return allocation;
}

// The total is taken as given and not summed from the functions, which lets zeroSizedLocations()
// pair a total of 100 with a location of size 0. The total count is the number of functions.
RankAllocation rankOf(int rank, quint64 total, const QVector<FunctionAllocation> &functions)
{
    RankAllocation allocation;
    allocation.rank = rank;
    allocation.totalsSize = total;
    allocation.totalsCount = quint32(functions.size());
    allocation.functions = functions;
    return allocation;
}

// Rank 2 leaks most; "tiny" is below 1 % of the largest total on every
// rank; the evil name has call paths on rank 0 and an empty list on rank 2.
LogLeaks fixtureLeaks(int processCount)
{
    // The sizes add up: 600 + 395 + 5 = 1000 on rank 2 and 300 + 195 + 5 = 500 on rank 0. One
    // percent of the largest total is 10, so "tiny" with 5 bytes falls below it on both ranks.
    const QVector<RankAllocation> ranks{
        rankOf(2, 1000,
               { function("alloc_a", 600, { path(600, 3, { "malloc (m.c:1)", "main (a.c:7)" }) }),
                 function(evilName, 395, {}), function("tiny", 5, { path(5, 1, { "tiny (t.c:2)" }) }) }),
        rankOf(0, 500,
               { function("alloc_a", 300, { path(300, 1, { "malloc (m.c:1)" }) }),
                 function(evilName, 195, { path(195, 1, { evilName }) }), function("tiny", 5, {}) }),
    };
    // With one process only rank 2 is kept. The CSV text holds a closing textarea tag and a
    // script, so it would break out of its text area if it were written unescaped.
    return LogLeaks(processCount == 1 ? QVector<RankAllocation>{ ranks.first() } : ranks, processCount,
                    QStringLiteral("rank,bytes\n2,1000</textarea><script>x</script>\n"), 8, 10, 5);
}

// Every element below the root, in document order.
QList<QDomElement> descendants(const QDomElement &root)
{
    // Each child is followed at once by its own subtree, which gives document order. Text nodes
    // are not included.
    QList<QDomElement> all;
    for (QDomElement child = root.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        all << child;
        all << descendants(child);
    }
    return all;
}

// A search by hand, since QDomDocument::elementById() does not know which attributes are ids and
// always returns a null element. The first match wins, and no match gives a null element.
QDomElement elementById(const QDomElement &root, const QString &id)
{
    for (const QDomElement &element : descendants(root)) {
        if (element.attribute("id") == id)
            return element;
    }
    return QDomElement();
}

// Ids come back in document order, so callers can check the sequence as well as the set. The
// legend's "LeakTableLegendSegment" ids do not match the prefix "LeakTableSegment".
QStringList idsStartingWith(const QDomElement &root, const QString &prefix)
{
    QStringList ids;
    for (const QDomElement &element : descendants(root)) {
        if (element.attribute("id").startsWith(prefix))
            ids << element.attribute("id");
    }
    return ids;
}

// The first single-quoted JavaScript string literal after `after`,
// decoded; null when the literal does not end properly.
QString scriptStringAfter(const QString &code, const QString &after)
{
    int i = code.indexOf(after);
    if (i < 0)
        return QString();
    // The search text has to end with the literal's opening quote, because reading starts right
    // behind it.
    i += after.size();
    // Empty but not null, so that an empty literal can be told from a malformed one.
    QString value = QLatin1String("");
    for (; i < code.size(); ++i) {
        const QChar c = code.at(i);
        if (c == '\'')
            return value;
        // A raw line end is not allowed in such a literal. A raw double quote would be legal in
        // script but is refused here as well, so the page has to escape it.
        if (c == '\n' || c == '\r' || c == '"')
            return QString();
        if (c != '\\') {
            value += c;
            continue;
        }
        const QChar e = code.at(++i);
        // For "\x27" the index stands on the x, the two digits give 0x27, a single quote, and
        // adding 2 leaves the index on the last digit for the loop to step past. Any other escaped
        // character, such as a quote or a backslash, stands for itself.
        if (e == 'n')
            value += '\n';
        else if (e == 'r')
            value += '\r';
        else if (e == 'x')
            value += QChar(code.mid(i + 1, 2).toUShort(nullptr, 16)), i += 2;
        else if (e == 'u')
            value += QChar(code.mid(i + 1, 4).toUShort(nullptr, 16)), i += 4;
        else
            value += e;
    }
    // The code ended before a closing quote, so the literal is malformed.
    return QString();
}

// Cells joined by "|". (The XML reader drops text that is only a
// no-break space, so the swatches and segments read as empty.)
QStringList rowTexts(const QDomElement &tbody)
{
    QStringList rows;
    for (QDomElement tr = tbody.firstChildElement("tr"); !tr.isNull(); tr = tr.nextSiblingElement("tr")) {
        QStringList cells;
        // Empty cells are kept, so a row's text shows its cell count: "Rank|2:|1.00|kB|" is five
        // cells, the last being the bar.
        for (QDomElement td = tr.firstChildElement("td"); !td.isNull(); td = td.nextSiblingElement("td"))
            cells << td.text();
        rows << cells.join('|');
    }
    return rows;
}

} // namespace

// Most tests pass a LogLeaks to report(), which writes a page through writePage(), parses the file
// back and returns the leak section. The checks therefore see what a reader of the finished file
// gets, after all escaping, and not the log's own DOM.
class TestHtmlLogLeaks : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Runs before each data row as well, so a variable set by one row of tolerance() does not
    // reach the next.
    void init() { clearTolerance(); }
    void cleanupTestCase() { clearTolerance(); }
    void noLeaks();
    void chartAndLegend();
    void zeroSizedLocations();
    void segmentsAndCallPaths();
    void programNamesStayText();
    void oneProcess();
    void tolerance_data();
    void tolerance();
    void sourceColumnInUnattendedRuns();
    void namesInBrowser();

private:
    QString writePage(const LogLeaks &leaks, const QString &probe = QString());
    QDomElement report(const LogLeaks &leaks);

    QTemporaryDir m_dir;
    // Not owned. It is null except while sourceColumnInUnattendedRuns() points it at its local
    // index.
    ProjectFilesIndex *m_index = nullptr;
    // Kept beside the returned section because chartAndLegend() also reads the colour rules from
    // the page's head.
    QDomDocument m_document;
    // The page as written, before parsing. Parsing resolves entities, so a check for raw markup
    // has to search this text.
    QString m_pageText;
    int m_pages = 0;
};

void TestHtmlLogLeaks::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

QString TestHtmlLogLeaks::writePage(const LogLeaks &leaks, const QString &probe)
{
    // All tests share one folder, so the running number gives each page its own file.
    const QString page = m_dir.filePath(QStringLiteral("leaks%1.html").arg(++m_pages));
    std::unique_ptr<CompleteHtmlLog> log(createCompleteHtmlLog(QFileInfo(page), nullptr, "Run", "h", true));
    if (!log->open())
        return QString();
    log->setProjectFilesIndex(m_index);
    log->log(&leaks);
    if (!probe.isEmpty()) {
        // The probe script is added after the report, as the last step before the page is
        // committed. It is put in as a text node of a script element.
        QDomElement script = log->createScript();
        script.appendChild(log->createText(probe));
        log->appendToBody(script);
    }
    // An empty string stands for a failed open or commit, so callers have to check it before they
    // use the path.
    return log->commitPage() ? page : QString();
}

// The leak section of the written page, parsed back.
QDomElement TestHtmlLogLeaks::report(const LogLeaks &leaks)
{
    const QString page = writePage(leaks);
    QFile file(page);
    if (page.isEmpty() || !file.open(QIODevice::ReadOnly))
        return QDomElement();
    m_pageText = QString::fromUtf8(file.readAll());
    QString error;
    int line = 0;
    // The page is read as strict XML, so a name that closed an element or an attribute early would
    // normally fail here and give a null section.
    if (!m_document.setContent(m_pageText, &error, &line)) {
        qWarning() << "page does not parse:" << error << line;
        return QDomElement();
    }
    const QDomElement body = m_document.documentElement().firstChildElement("body");
    // The section has no id of its own to look for; it is the div that follows the heading with
    // this text.
    for (QDomElement h3 = body.firstChildElement("h3"); !h3.isNull(); h3 = h3.nextSiblingElement("h3")) {
        if (h3.text() == QLatin1String("Memory Leak Report"))
            return h3.nextSiblingElement("div");
    }
    return QDomElement();
}

void TestHtmlLogLeaks::noLeaks()
{
    const LogLeaks none;
    QDomElement section = report(none);
    QVERIFY(!section.isNull());
    QCOMPARE(section.text(), QStringLiteral("No memory leaks found."));

    // A rank is listed but its total is 0, which must read the same as an event without any rank.
    LogLeaks zero({ rankOf(0, 0, {}) }, 2, QString(), 8, 10, 5);
    section = report(zero);
    // The note is the only child: no chart, legend or CSV link is drawn.
    QCOMPARE(section.childNodes().count(), 1);
    QCOMPARE(section.text(), QStringLiteral("No memory leaks found."));
}

void TestHtmlLogLeaks::zeroSizedLocations()
{
    // A total but no sized location: the bar is drawn empty, not "nan%" wide.
    const LogLeaks leaks({ rankOf(3, 100, { function("z", 0, {}) }) }, 2, QString(), 8, 10, 5);
    const QDomElement section = report(leaks);
    QVERIFY(!section.isNull());
    // The width is set on the wrapper around the coloured segment, hence the step to the parent.
    // The id is made of the rank, 3, and the location number, 1.
    QCOMPARE(elementById(section, "LeakTableSegment3_1").parentNode().toElement().attribute("style"),
             QStringLiteral("float:left;width:0%;min-width:6px;"));
}

void TestHtmlLogLeaks::chartAndLegend()
{
    const LogLeaks leaks = fixtureLeaks(4);
    const QDomElement section = report(leaks);
    QVERIFY(!section.isNull());

    // Note, heading, chart, clear, CSV link and box, clear, call paths.
    QStringList outline;
    // Each child is written as tag.class#id@style, so one comparison covers the order and these
    // attributes of the whole section.
    for (QDomElement e = section.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        outline << e.tagName() + '.' + e.attribute("class") + '#' + e.attribute("id") + '@' + e.attribute("style");
    QCOMPARE(outline, QStringList({ "p.note#@", "div.#@", "div.#@", "div.#@clear: both;", "p.#leakReportExportLink@",
                                    "div.#leakReportExportContainer@display:none; clear:both;", "div.#@clear: both;",
                                    "div.#@clear:both;" }));
    const QDomElement heading = section.firstChildElement("div");
    // The 4 is the process count given to the event, not the number of ranks with leaks, which is
    // two here.
    QCOMPARE(heading.text(), QStringLiteral("All 4 ranks:"));
    QVERIFY(heading.firstChildElement("a").attribute("onmouseover").contains("--leak-report-top-ranks=X"));

    // One colour rule per location left after folding, then Other's grey.
    const QDomElement head = m_document.documentElement().firstChildElement("head");
    // The leak colours are in the last style element of the head.
    const QString rules = head.lastChildElement("style").text();
    const QStringList lines = rules.split('\n');
    // Two locations and Other give three rules. A fourth would mean that "tiny" had been given a
    // colour before it was folded.
    QCOMPARE(lines.size(), 3);
    // The colours of the two locations share saturation and brightness and lie half the colour
    // circle apart, at hue 0 and 0.5.
    QCOMPARE(lines.at(0), QStringLiteral("div.LeakTableSegment1 {background-color:%1;}")
                              .arg(QColor::fromHsvF(0, 0.47, 0.83).name()));
    QCOMPARE(lines.at(1), QStringLiteral("div.LeakTableSegment2 {background-color:%1;}")
                              .arg(QColor::fromHsvF(0.5, 0.47, 0.83).name()));
    QCOMPARE(lines.at(2), QStringLiteral("div.LeakTableSegment0 {background-color:#878787;}"));

    // Rank rows in list order; the legend has no "tiny" (folded everywhere).
    const QDomElement chart = heading.nextSiblingElement("div");
    const QDomElement table = chart.firstChildElement("table");
    QCOMPARE(table.attribute("class"), QStringLiteral("LeakTable"));
    // Units are decimal: 1000 bytes read as 1.00 kB, while 500 stays in bytes.
    QCOMPARE(rowTexts(table.firstChildElement("tbody")),
             QStringList({ "Rank|2:|1.00|kB|", "Rank|0:|500|B|" }));
    const QDomElement legend = chart.lastChildElement("table");
    QCOMPARE(legend.attribute("class"), QStringLiteral("LeakTableLegend"));
    QCOMPARE(rowTexts(legend.firstChildElement("tbody")),
             QStringList({ "|alloc_a", '|' + evilName, "|Other" }));
    const QDomElement otherLink = legend.firstChildElement("tbody").lastChildElement("tr").lastChildElement("td")
                                      .firstChildElement("a");
    QCOMPARE(otherLink.attribute("class"), QStringLiteral("text-with-tooltip"));
    // The note sits inside a script string in the attribute, so it has to be decoded before its
    // wording can be compared.
    const QString otherNote = scriptStringAfter(otherLink.attribute("onmouseover"), "createTooltip('otherTooltip', '");
    QVERIFY2(otherNote.contains(QLatin1String("lower than 1% of the largest total are counted in the 'Other' segment")),
             qPrintable(otherNote));
    const QDomElement swatch = elementById(legend, "LeakTableLegendSegment2");
    QCOMPARE(swatch.attribute("class"), QStringLiteral("LeakTableSegment2"));
    // The first argument is the location number shared by the swatch, the segments and the colour
    // class. The 3 equals the number of classes, 0 to 2, with Other as 0.
    QCOMPARE(swatch.attribute("onmouseover"), QStringLiteral("greyOutSegments(2, 3);"));
    QCOMPARE(swatch.attribute("onmouseout"), QStringLiteral("restoreSegments(3);"));

    // The CSV stays text in its text area; the event was not folded.
    QCOMPARE(elementById(section, "leakReportCsv").text(), leaks.csvText());
    // Folding must work on a copy: the caller's event still lists "tiny" as a location of its own.
    QCOMPARE(leaks.rankAllocations().first().functions.size(), 3);
}

void TestHtmlLogLeaks::segmentsAndCallPaths()
{
    const QDomElement section = report(fixtureLeaks(4));
    QVERIFY(!section.isNull());

    // Every rank ends with Other; widths are shares of the largest total.
    QCOMPARE(idsStartingWith(section, "LeakTableSegment"),
             QStringList({ "LeakTableSegment2_1", "LeakTableSegment2_2", "LeakTableSegment2_0", "LeakTableSegment0_1",
                           "LeakTableSegment0_2", "LeakTableSegment0_0" }));
    QStringList widths;
    for (const QString &id : idsStartingWith(section, "LeakTableSegment"))
        widths << elementById(section, id).parentNode().toElement().attribute("style");
    // Both ranks are measured against 1000 bytes: 395 gives 39.5% on rank 2, and 195 gives 19.5%
    // on rank 0. The bar of rank 0 thus fills only half the width, and bars can be compared across
    // ranks.
    QCOMPARE(widths, QStringList({ "float:left;width:60%;min-width:6px;", "float:left;width:39.5%;min-width:6px;",
                                   "float:left;width:0.5%;min-width:6px;", "float:left;width:30%;min-width:6px;",
                                   "float:left;width:19.5%;min-width:6px;", "float:left;width:0.5%;min-width:6px;" }));

    const QDomElement withPaths = elementById(section, "LeakTableSegment2_1");
    // The class carries the location number alone, so a location has the same colour on each rank;
    // the id adds the rank in front.
    QCOMPARE(withPaths.attribute("class"), QStringLiteral("LeakTableSegment1"));
    QCOMPARE(withPaths.attribute("style"), QStringLiteral("cursor: pointer;; margin-right:3px;"));
    // The block to open has the same "rank_location" ending as the segment's id.
    QCOMPARE(withPaths.attribute("onclick"), QStringLiteral("toggleTable('LeakStacks2_1');selectSegment(this.id, 3);"));
    QCOMPARE(withPaths.attribute("onmouseover"),
             QStringLiteral("greyOutSegments(1, 3);createTooltip('leaksTableTooltip', '600 B alloc_a');"));
    QCOMPARE(withPaths.attribute("onmousemove"), QStringLiteral("moveTooltip('leaksTableTooltip', event);"));
    QCOMPARE(withPaths.attribute("onmouseout"),
             QStringLiteral("restoreSegments(3);destroyTooltip('leaksTableTooltip');"));

    // An empty call-path list: no pointer, no block, a note in the tooltip.
    const QDomElement noPaths = elementById(section, "LeakTableSegment2_2");
    // Without call paths the pointer part in front is left out, and the style begins with the
    // semicolon that joined the two parts.
    QCOMPARE(noPaths.attribute("style"), QStringLiteral("; margin-right:3px;"));
    QVERIFY(scriptStringAfter(noPaths.attribute("onmouseover"), "'leaksTableTooltip', '")
                .endsWith(QLatin1String(" (no backtraces available)")));
    const QDomElement other = elementById(section, "LeakTableSegment2_0");
    // Other shows its size alone. The 5 bytes are those of "tiny", the only location folded on
    // this rank.
    QCOMPARE(scriptStringAfter(other.attribute("onmouseover"), "'leaksTableTooltip', '"), QStringLiteral("5 B"));
    // Three blocks for six segments: the long name has no call path on rank 2, and Other gets no
    // block, although "tiny" does have a call path on rank 2.
    QCOMPARE(idsStartingWith(section, "LeakStacks"), QStringList({ "LeakStacks2_1", "LeakStacks0_1", "LeakStacks0_2" }));

    const QDomElement block = elementById(section, "LeakStacks2_1");
    QCOMPARE(block.attribute("class"), QStringLiteral("BacktraceDiv"));
    QCOMPARE(block.attribute("style"), QStringLiteral("display:none;"));
    QCOMPARE(block.firstChildElement("p").text(), QStringLiteral("Largest allocation call path at [alloc_a] on [rank 2]:"));
    QVERIFY(block.firstChildElement("p").firstChildElement("a").attribute("onmouseover").contains("topZTooltip"));
    const QDomElement container = block.firstChildElement("div");
    QCOMPARE(container.attribute("class"), QStringLiteral("backtrace-container"));
    // Count and size are those of the call path. The block LeakStacks0_1 below covers the singular
    // wording for a count of 1.
    QCOMPARE(container.firstChildElement("p").text(), QStringLiteral("3 unfreed allocations (600 B in total)"));
    const QDomElement table = container.firstChildElement("table");
    QCOMPARE(table.attribute("class"), QStringLiteral("backtrace"));
    QCOMPARE(table.firstChildElement("thead").text(), QStringLiteral("Function"));
    // Frames are numbered from 0, and their spaces become no-break spaces, so the expected text
    // has to be converted in the same way.
    QCOMPARE(rowTexts(table.firstChildElement("tbody")),
             QStringList({ QString("#0 malloc (m.c:1)").replace(' ', QChar(0xA0)),
                           QString("#1 main (a.c:7)").replace(' ', QChar(0xA0)) }));
    QCOMPARE(elementById(section, "LeakStacks0_1").firstChildElement("div").firstChildElement("p").text(),
             QStringLiteral("1 unfreed allocation (300 B in total)"));
}

void TestHtmlLogLeaks::programNamesStayText()
{
    const QDomElement section = report(fixtureLeaks(4));
    QVERIFY(!section.isNull());
    // The page parsed, so nothing in the name ended an element. As text:
    // in the legend, the call-path heading and the call-path table.
    const QDomElement block = elementById(section, "LeakStacks0_2");
    QCOMPARE(block.firstChildElement("p").text(), QStringLiteral("Largest allocation call path at [%1] on [rank 0]:").arg(evilName));
    // Line ends are removed on both sides, so the check does not depend on how the cell shows the
    // line break inside the name.
    QVERIFY(block.firstChildElement("div").firstChildElement("table").firstChildElement("tbody").text().remove('\n')
                .contains(QString(evilName).replace(' ', QChar(0xA0)).remove('\n')));
    // In the tooltip: HTML-escaped, inside one well-formed script string.
    for (const QString &id : { QStringLiteral("LeakTableSegment2_2"), QStringLiteral("LeakTableSegment0_2") }) {
        // Both segments of the name are covered, the one without call paths on rank 2 and the one
        // with them on rank 0. Their tooltips differ in the note at the end.
        const QString handler = elementById(section, id).attribute("onmouseover");
        const QString html = scriptStringAfter(handler, "createTooltip('leaksTableTooltip', '");
        // Two layers are checked. Decoding the script string must leave HTML-escaped text, because
        // the tooltip takes that string as HTML.
        QVERIFY2(html.contains(htmlEscape(evilName, true)), qPrintable(handler));
        // The literal is the whole rest of the call: nothing of the name is code.
        const QString literalEnd = handler.mid(handler.indexOf("', '") + 4);
        // The handler ends in a quote, a bracket and a semicolon. The first quote without a
        // backslash before it must therefore be the third character from the end; an earlier one
        // would mean that the name had closed the string.
        QVERIFY2(literalEnd.indexOf(QRegularExpression("(?<!\\\\)'")) == literalEnd.size() - 3, qPrintable(handler));
        // The attribute is already decoded here, so a "<" must not even be present as an entity in
        // the page; it has to be escaped within the script string.
        QVERIFY(!handler.contains('<'));
        QVERIFY(!handler.contains('\n'));
    }
    // This has to search the raw text: in the parsed document the correctly escaped name would
    // contain the same characters again.
    QVERIFY(!m_pageText.contains(QLatin1String("</script><b>x")));
}

void TestHtmlLogLeaks::oneProcess()
{
    const QDomElement section = report(fixtureLeaks(1));
    QVERIFY(!section.isNull());
    QCOMPARE(section.firstChildElement("div").text(), QStringLiteral("Top 10 locations with the greatest memory leakage:"));
    const QDomElement chart = section.firstChildElement("div").nextSiblingElement("div");
    // With one process the rows have no rank cells, so the first cell is something other than
    // "Rank".
    QVERIFY(!rowTexts(chart.firstChildElement("table").firstChildElement("tbody")).first().startsWith("Rank"));
    // The id keeps the rank number 2, but the heading does not mention a rank.
    QCOMPARE(elementById(section, "LeakStacks2_1").firstChildElement("p").text(),
             QStringLiteral("Largest allocation call path at [alloc_a]:"));
}

void TestHtmlLogLeaks::tolerance_data()
{
    // Only the prefix of the variable's name; tolerance() adds the rest. An empty prefix means
    // that nothing is set.
    QTest::addColumn<QByteArray>("variable");
    QTest::addColumn<QByteArray>("value");
    // The variable is given in percent and the result is a fraction, so "5" is expected as 0.05.
    QTest::addColumn<double>("minSegment");
    QTest::addColumn<QStringList>("legend");
    QTest::addColumn<bool>("noteHasTolerance");

    const QStringList all{ "alloc_a", evilName, "tiny" };
    const QStringList withoutTiny{ "alloc_a", evilName, "Other" };
    QTest::newRow("unset") << QByteArray() << QByteArray() << 0.01 << withoutTiny << true;
    // Zero turns folding off: "tiny" gets its own legend entry, Other disappears, and the note no
    // longer mentions the tolerance.
    QTest::newRow("zero") << QByteArray("KYR_") << QByteArray("0") << 0.0 << all << false;
    // 5 % of 1000 is 50: tiny and nothing else folds.
    QTest::newRow("five") << QByteArray("MORVANE_") << QByteArray("5") << 0.05 << withoutTiny << true;
    // 40 % folds the evil name on both ranks, alloc_a only on rank 0.
    QTest::newRow("forty") << QByteArray("ORQ_") << QByteArray("40") << 0.4 << QStringList{ "alloc_a", "Other" } << true;
    // Text that is not a number must give the default of 1%. Qt's number conversion returns 0 on
    // failure, and taking that value as it is would turn folding off, as in the row "zero".
    QTest::newRow("not a number") << QByteArray("KYR_") << QByteArray("lots") << 0.01 << withoutTiny << true;
    // Set but empty, unlike "unset", where the variable does not exist. Both must give the
    // default.
    QTest::newRow("empty") << QByteArray("KYR_") << QByteArray("") << 0.01 << withoutTiny << true;
}

void TestHtmlLogLeaks::tolerance()
{
    QFETCH(QByteArray, variable);
    QFETCH(QByteArray, value);
    QFETCH(double, minSegment);
    QFETCH(QStringList, legend);
    QFETCH(bool, noteHasTolerance);
    if (!variable.isEmpty())
        qputenv(variable + "LEAK_REPORT_MIN_SEGMENT", value);
    QCOMPARE(leakReportMinSegment(), minSegment);
    // The note names the variable with this one prefix, even in the rows that set the tolerance
    // through another.
    QCOMPARE(leakLocationLimitNote(10).contains(QLatin1String("MORVANE_LEAK_REPORT_MIN_SEGMENT")), noteHasTolerance);
    QVERIFY(leakLocationLimitNote(10).contains(QLatin1String("the 10 locations")));
    // With a limit of one the note changes to the singular.
    QVERIFY(leakLocationLimitNote(1).contains(QLatin1String("the location with")));

    const QDomElement section = report(fixtureLeaks(4));
    QVERIFY(!section.isNull());
    const QDomElement chart = section.firstChildElement("div").nextSiblingElement("div");
    QStringList labels;
    // The swatch cell reads as empty, so "|alloc_a" becomes "alloc_a". section() takes everything
    // from the second field on and so returns the whole label.
    for (const QString &row : rowTexts(chart.lastChildElement("table").firstChildElement("tbody")))
        labels << row.section('|', 1);
    QCOMPARE(labels, legend);
}

void TestHtmlLogLeaks::sourceColumnInUnattendedRuns()
{
    LocalPortal portal;
    Portal::setLocalPortal(&portal);
    const QString source = m_dir.filePath("leak.c");
    QVERIFY(TestSupport::writeFile(source, "int a;\nvoid *p = malloc(8);\nint c;\n"));
    const LogLeaks leaks({ rankOf(1, 8, { function("f", 8, { path(8, 1, { "f (" + source + ":2)" }) }) }) }, 2,
                         QString(), 8, 10, 5);
    ProjectFilesIndex index(nullptr, {});
    m_index = &index;
    // A failing QCOMPARE returns at once, so the shared state is put back by a guard. It is
    // declared after the portal and the index and so runs before they are destroyed, leaving no
    // pointer to a local variable behind.
    const auto restore = qScopeGuard([this] {
        m_index = nullptr;
        ArgParser::setInstance(nullptr);
        Portal::setLocalPortal(nullptr);
    });
    // The parameter hides the method of the same name, hence this->report(). Each call writes and
    // parses a new page and replaces m_pageText.
    const auto headersOf = [this](const LogLeaks &report) {
        const QDomElement block = elementById(this->report(report), "LeakStacks1_1");
        return block.firstChildElement("div").firstChildElement("table").firstChildElement("thead").text();
    };

    // Interactive: the call path alone, even with an index.
    ArgParser::setInstance(new TestSupport::RunModeParser(true));
    QCOMPARE(headersOf(leaks), QStringLiteral("Function"));
    // Unattended: a Source column around the frame's line.
    ArgParser::setInstance(new TestSupport::RunModeParser(false));
    QCOMPARE(headersOf(leaks), QStringLiteral("FunctionSource"));
    // This must come before the next headersOf() call, which replaces the page text with that of a
    // page without a preview.
    QVERIFY(m_pageText.contains(QLatin1String("void *p = malloc(8);")));
    // Unattended without an index: none.
    m_index = nullptr;
    // The unattended parser is still set, so the missing index is the only difference from the
    // case before.
    QCOMPARE(headersOf(leaks), QStringLiteral("Function"));
}

void TestHtmlLogLeaks::namesInBrowser()
{
    const QString chromium = TestSupport::findProgram(QStringLiteral("chromium"));
    if (chromium.isEmpty()) {
        SKIP_FOR_MISSING_PROGRAM("chromium is needed to run the page script (scripts/dev installs it)");
    }
    // Hover the evil segment and note what the tooltip shows; click another.
    const QString page = writePage(fixtureLeaks(4), QStringLiteral(
        "$(function () {"
        " var segment = document.getElementById('LeakTableSegment0_2');"
        " segment.onmouseover();"
        " $('body').attr('data-tooltip', encodeURIComponent($('#leaksTableTooltip').text()));"
        " $('body').attr('data-bold', $('#leaksTableTooltip b').length);"
        " document.getElementById('LeakTableSegment2_1').onclick();"
        " $('body').attr('data-open', $('#LeakStacks2_1').is(':visible') + '/' + $('#LeakStacks0_1').is(':visible'));"
        " });"));
    // The browser would open an empty path without a clear error, so a page that was not written
    // is caught here.
    QVERIFY(!page.isEmpty());

    QProcess browser;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // With the home folder and the profile both in the temporary folder, the run neither reads nor
    // changes the user's own browser settings.
    environment.insert(QStringLiteral("HOME"), m_dir.path());
    // Without a display the browser cannot open a window on the developer's desktop.
    environment.remove(QStringLiteral("DISPLAY"));
    browser.setProcessEnvironment(environment);
    // The browser prints the DOM as it is after the scripts have run. The virtual time budget
    // gives the page's ready handlers time to run before that.
    browser.start(chromium, { "--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
                              "--user-data-dir=" + m_dir.path() + "/profile", "--virtual-time-budget=5000",
                              "--dump-dom", QUrl::fromLocalFile(page).toString() });
    // A browser's start-up on a loaded machine can take many seconds.
    if (!browser.waitForFinished(TestSupport::scaledTimeout(120000))) {
        TestSupport::endProcess(browser);
        QFAIL("the browser did not finish");
    }
    const QString dom = QString::fromUtf8(browser.readAllStandardOutput());
    // The probe leaves its results as attributes of the body, so its start tag is all that is
    // needed. The pattern stops at the first ">", which works because the tooltip text is
    // percent-encoded and cannot contain one.
    const QString body = QRegularExpression(QStringLiteral("<body[^>]*>")).match(dom).captured(0);
    QVERIFY2(!body.isEmpty(), qPrintable(dom.left(2000)));
    // The name carries a call that sets this attribute. If it is there, some part of the name ran
    // as script.
    QVERIFY2(!body.contains(QRegularExpression(QStringLiteral("\\sdata-pwned="))), qPrintable(body));
    // The name contains a b element. None may exist in the tooltip, which shows that the markup
    // was displayed as text.
    QVERIFY2(body.contains(QLatin1String("data-bold=\"0\"")), qPrintable(body));
    // A click on a segment opens its call paths only.
    QVERIFY2(body.contains(QLatin1String("data-open=\"true/false\"")), qPrintable(body));
    // The tooltip reads the size and the name as written (its line end a line break).
    const QString tooltip = QRegularExpression(QStringLiteral("data-tooltip=\"([^\"]*)\"")).match(body).captured(1);
    // The segment is location 2 on rank 0, hence 195 bytes. The line end is removed from the
    // expected name because a line break element adds nothing to the text that the probe reads.
    QCOMPARE(QUrl::fromPercentEncoding(tooltip.toLatin1()), QStringLiteral("195 B ") + QString(evilName).remove('\n'));
}

CORVETH_TEST_MAIN(TestHtmlLogLeaks)
#include "tst_htmllogleaks.moc"
