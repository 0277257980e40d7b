// The page script of the HTML logs at work: a complete page loaded by a
// headless browser (Debian's chromium), whose document after the load
// shows what the script did. Skipped without chromium, except under CI.

#include "gui/completehtmllog.h"
#include "testmain.h"

#include "testsupport.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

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

private:
    QString loadedDom(const QString &page);
    QString writePage(const QString &probe);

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

CORVETH_TEST_MAIN(TestHtmlLogScript)
#include "tst_htmllogscript.moc"
