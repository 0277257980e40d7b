// The page script of the HTML logs at work: a complete page loaded by a
// headless browser (Debian's chromium), whose document after the load
// shows what the script did, on a page of its own and on a memory-leak
// report as the log writes it. Skipped without chromium, except under CI.

#include "gui/completehtmllog.h"
#include "gui/logbookevent.h"
#include "testmain.h"

#include "testsupport.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

const QString collapsedMark = QString(QChar(0x25B6));
const QString expandedMark = QString(QChar(0x25BC));

// The text at the start of the element with that id.
QString leadingText(const QString &dom, const QString &id)
{
    const QRegularExpression text(QStringLiteral("id=\"%1\"[^>]*>([^<]*)<").arg(QRegularExpression::escape(id)));
    return text.match(dom).captured(1);
}

// The opening tag of the element with that id.
QString openingTag(const QString &dom, const QString &id)
{
    const QRegularExpression tag(QStringLiteral("<[a-z]+[^>]*id=\"%1\"[^>]*>").arg(QRegularExpression::escape(id)));
    return tag.match(dom).captured(0);
}

} // namespace

class TestHtmlLogScript : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void pageAfterLoad();
    void clicks();
    void segmentSelection();
    void leakLegendFollowsTheSelection();

private:
    QString loadedDom(const QString &page);
    QString writePage(const QString &probe);
    QString writeLeakPage(const QString &probe);

    QString m_chromium;
    QTemporaryDir m_dir;
};

void TestHtmlLogScript::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_chromium = TestSupport::findProgram(QStringLiteral("chromium"));
    if (m_chromium.isEmpty()) {
        SKIP_FOR_MISSING_PROGRAM("chromium is needed to run the page script (scripts/dev installs it)");
    }
}

QString TestHtmlLogScript::loadedDom(const QString &page)
{
    QProcess browser;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), m_dir.path());
    environment.remove(QStringLiteral("DISPLAY"));
    browser.setProcessEnvironment(environment);
    browser.start(m_chromium, { "--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
                                "--user-data-dir=" + m_dir.path() + "/profile", "--virtual-time-budget=5000",
                                "--dump-dom", QUrl::fromLocalFile(page).toString() });
    // A browser's start-up on a loaded machine can take many seconds.
    if (!browser.waitForFinished(TestSupport::scaledTimeout(120000))) {
        TestSupport::endProcess(browser);
        return QString();
    }
    return QString::fromUtf8(browser.readAllStandardOutput());
}

QString TestHtmlLogScript::writePage(const QString &probeText)
{
    static int pages = 0;
    const QString page = m_dir.path() + QStringLiteral("/run%1.html").arg(++pages);
    std::unique_ptr<CompleteHtmlLog> log(createCompleteHtmlLog(QFileInfo(page), nullptr, "Run", "h", false));
    if (!log->open())
        return QString();

    const QString name = QStringLiteral("f'x'</script><b>");
    QDomElement row = log->addNumberedRow(log->messagesElement(), log->messageCount(), true);
    QDomElement cell = log->createElement("td");
    QDomElement collapsed = log->createTextToggle("closed", log->createTextElement("span", "hidden text"), 0);
    collapsed.firstChildElement("div").setAttribute("id", "closed-toggle");
    collapsed.lastChildElement("div").setAttribute("id", "closed-body");
    cell.appendChild(collapsed);
    QDomElement open = log->createTextToggle("open", log->createText("shown"), HtmlLog::ToggleStartExpanded);
    open.firstChildElement("div").setAttribute("id", "open-toggle");
    cell.appendChild(open);
    row.appendChild(cell);

    // A stack whose crashed row holds a block: the script highlights and opens it.
    QDomElement crashBlock = log->createTextToggle("locals", log->createText("x = 1"), 0);
    crashBlock.firstChildElement("div").setAttribute("id", "crash-toggle");
    const QVariantList stack{ QVariant(QStringList{ "Frame", "Function", "Details" }),
                              QVariant(QVariantList{ "* 1", name, QVariant::fromValue(crashBlock) }) };
    QDomElement stackRow = log->addNumberedRow(log->messagesElement(), log->messageCount(), true);
    stackRow.appendChild(log->createCell(log->createStackTable(stack, "stack_1")));

    // Leak segments, and a probe that greys them as hovering segment 2 would.
    for (int i = 0; i < 4; ++i) {
        QDomElement segment = log->createTextElement("span", QString::number(i));
        segment.setAttribute("id", QStringLiteral("segment%1").arg(i));
        segment.setAttribute("class", QStringLiteral("LeakTableSegment%1").arg(i));
        log->appendToBody(segment);
    }
    QDomElement probe = log->createScript();
    probe.appendChild(log->createText(probeText));
    log->appendToBody(probe);
    return log->commitPage() ? page : QString();
}

// Two ranks leaking at two locations, and a third location small enough
// to be folded into "Other" on each.
QString TestHtmlLogScript::writeLeakPage(const QString &probeText)
{
    const auto rankOf = [](int rank, quint64 a, quint64 b) {
        RankAllocation allocation;
        allocation.rank = rank;
        allocation.totalsSize = a + b + 1;
        allocation.totalsCount = 3;
        for (const auto &place : { qMakePair(QStringLiteral("alloc_a"), a), qMakePair(QStringLiteral("alloc_b"), b),
                                   qMakePair(QStringLiteral("tiny"), quint64(1)) }) {
            FunctionAllocation function;
            function.function = place.first;
            function.size = place.second;
            function.count = 1;
            function.callPaths = { BacktraceAllocation{ place.second, 1, { place.first + QStringLiteral(" (a.c:1)") } } };
            allocation.functions << function;
        }
        return allocation;
    };
    const LogLeaks leaks({ rankOf(0, 600, 300), rankOf(1, 200, 400) }, 2, QStringLiteral("rank,bytes\n"), 8, 10, 5);
    static int pages = 0;
    const QString page = m_dir.path() + QStringLiteral("/leaks%1.html").arg(++pages);
    std::unique_ptr<CompleteHtmlLog> log(createCompleteHtmlLog(QFileInfo(page), nullptr, "Run", "h", true));
    if (!log->open())
        return QString();
    log->log(&leaks);
    QDomElement probe = log->createScript();
    probe.appendChild(log->createText(probeText));
    log->appendToBody(probe);
    return log->commitPage() ? page : QString();
}

void TestHtmlLogScript::pageAfterLoad()
{
    const QString page = writePage(QStringLiteral("$(function () { greyOutSegments(2, 4); });"));
    QVERIFY(!page.isEmpty());
    const QString dom = loadedDom(page);
    QVERIFY2(dom.contains(QLatin1String("</html>")), qPrintable(dom.left(2000)));

    // The expand bar is shown.
    QVERIFY2(!openingTag(dom, "expand-bar").contains(QLatin1String("none")), qPrintable(openingTag(dom, "expand-bar")));
    // The toggles carry their marks; the closed one's body is hidden.
    // (The mark takes the place of the block's first character; the title follows.)
    QVERIFY2(leadingText(dom, "closed-toggle").startsWith(collapsedMark), qPrintable(leadingText(dom, "closed-toggle")));
    QVERIFY(leadingText(dom, "closed-toggle").endsWith(QLatin1String("closed")));
    QVERIFY(openingTag(dom, "closed-body").contains(QLatin1String("display: none")));
    QVERIFY(leadingText(dom, "open-toggle").startsWith(expandedMark));
    // The crashed row: red, bold, its block opened.
    QVERIFY(dom.contains(QRegularExpression(QStringLiteral("class=\"toggle-row crashed\"[^>]*color: red"))));
    QVERIFY(leadingText(dom, "crash-toggle").startsWith(expandedMark));
    // The program's name stayed text.
    QVERIFY2(dom.contains(QLatin1String("f'x'&lt;/script&gt;&lt;b&gt;")), qPrintable(dom.right(3000)));
    // Hovering segment 2 greys the others.
    for (int i = 0; i < 4; ++i) {
        const QString tag = openingTag(dom, QStringLiteral("segment%1").arg(i));
        QCOMPARE(tag.contains(QLatin1String("221, 221, 221")), i != 2);
    }
}

void TestHtmlLogScript::clicks()
{
    // After the page's own start: a toggle clicked twice, Collapse All, a
    // click on a cell of the crashed row; what each step left is noted on the body.
    const QString page = writePage(QStringLiteral(
        "$(function () {"
        " $('#closed-toggle').click(); $('body').attr('data-first', $('#closed-body').is(':visible'));"
        " $('#closed-toggle').click(); $('body').attr('data-second', $('#closed-body').is(':visible'));"
        " $('#expand-all').click(); $('body').attr('data-expanded', $('#closed-body').is(':visible'));"
        " $('#collapse-all').click(); $('body').attr('data-collapsed', $('#crash-toggle').next().is(':visible'));"
        " $('td.crashed').first().click(); $('body').attr('data-row', $('#crash-toggle').next().is(':visible'));"
        " });"));
    QVERIFY(!page.isEmpty());
    const QString dom = loadedDom(page);
    const QRegularExpression bodyTag(QStringLiteral("<body[^>]*>"));
    const QString body = bodyTag.match(dom).captured(0);
    for (const char *state : { "data-first=\"true\"", "data-second=\"false\"", "data-expanded=\"true\"",
                               "data-collapsed=\"false\"", "data-row=\"true\"" })
        QVERIFY2(body.contains(QLatin1String(state)), qPrintable(QLatin1String(state) + QLatin1Char(' ') + body));
    QVERIFY(leadingText(dom, "crash-toggle").startsWith(expandedMark));
    QVERIFY(leadingText(dom, "closed-toggle").startsWith(collapsedMark));
}

void TestHtmlLogScript::segmentSelection()
{
    // A selected segment keeps the others grey while hovering changes
    // nothing; clicking it again restores them all.
    const QString page = writePage(QStringLiteral(
        "function shade(i) { return $('#segment' + i).css('background-color'); }"
        "$(function () {"
        " selectSegment('segment1', 4);"
        " greyOutSegments(3, 4); restoreSegments(4);"
        " $('body').attr('data-selected', [shade(0), shade(1), shade(2), shade(3), String(selectedSegmentId)].join('/'));"
        " selectSegment('segment1', 4);"
        " $('body').attr('data-cleared', [shade(0), shade(1), shade(2), shade(3), String(selectedSegmentId)].join('/'));"
        " });"));
    QVERIFY(!page.isEmpty());
    const QString dom = loadedDom(page);
    const QString body = QRegularExpression(QStringLiteral("<body[^>]*>")).match(dom).captured(0);
    const QString grey = QStringLiteral("rgb(221, 221, 221)");
    const QString none = QStringLiteral("rgba(0, 0, 0, 0)");
    QVERIFY2(body.contains(QStringLiteral("data-selected=\"%1/%2/%1/%1/segment1\"").arg(grey, none)), qPrintable(body));
    QVERIFY2(body.contains(QStringLiteral("data-cleared=\"%1/%1/%1/%1/null\"").arg(none)), qPrintable(body));
}

void TestHtmlLogScript::leakLegendFollowsTheSelection()
{
    // Segments of the written report clicked as a user would: after each
    // click the legend's swatches (alloc_a, alloc_b, Other) are noted as
    // coloured (c) or grey (g).
    const QString page = writeLeakPage(QStringLiteral(
        "function legend() {"
        " return [1, 2, 0].map(function (i) {"
        "  var shade = $('#LeakTableLegendSegment' + i).css('background-color');"
        "  return shade === 'rgb(221, 221, 221)' ? 'g' : 'c'; }).join('');"
        "}"
        "function click(id) { document.getElementById(id).onclick(); return legend(); }"
        "$(function () {"
        " var steps = [legend(), click('LeakTableSegment1_2'), click('LeakTableSegment1_2'),"
        "              click('LeakTableSegment0_1'), click('LeakTableSegment1_0')];"
        " $('body').attr('data-legend', steps.join('/'));"
        " });"));
    QVERIFY(!page.isEmpty());
    const QString dom = loadedDom(page);
    const QString body = QRegularExpression(QStringLiteral("<body[^>]*>")).match(dom).captured(0);
    QVERIFY2(!body.isEmpty(), qPrintable(dom.left(2000)));
    // Nothing selected; alloc_b on rank 1 selected; the same click again
    // clears it; alloc_a on rank 0; then Other on rank 1 in its place.
    QVERIFY2(body.contains(QLatin1String("data-legend=\"ccc/gcg/ccc/cgg/ggc\"")), qPrintable(body));
}

CORVETH_TEST_MAIN(TestHtmlLogScript)
#include "tst_htmllogscript.moc"

