// The Additional Information row of the complete HTML page: what a stop's
// collected data (stacks, current stack, locals, evaluations) becomes.

#include "gui/completehtmllog.h"
#include "testmain.h"

#include "gui/logdata.h"
#include "gui/projectfiles/projectfilesindex.h"
#include "gui/variableofflinemap.h"
#include "portal/localportal.h"
#include "portal/portal.h"
#include "portal/portalservices.h"
#include "testsupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// The first entry is the header row and each later entry is one table row. Both are wrapped in
// QVariant so that each stays a single nested element of the outer list.
QVariantList stackRows(const QString &location)
{
    return { QVariant(QStringList{ "Processes", "Function" }), QVariant(QVariantList{ "0-3", location }) };
}

// A node with text and no children, which the page shows as a plain name and value row.
VariableOfflineMap leaf(const QString &text)
{
    VariableOfflineMap map;
    map.setText(text);
    return map;
}

// The block titles of an Additional Information cell with their classes.
QStringList blocks(const QDomElement &div)
{
    // Each entry reads "title|class", so one comparison checks the order of the blocks, their
    // titles and whether they start expanded. Only direct child divs count, so toggles nested
    // inside a block's content are not picked up.
    QStringList titles;
    for (QDomElement block = div.firstChildElement("div"); !block.isNull(); block = block.nextSiblingElement("div")) {
        const QDomElement toggle = block.firstChildElement("div");
        titles << toggle.text() + QLatin1Char('|') + toggle.attribute("class");
    }
    return titles;
}

} // namespace

// The portal is set up once for the whole run, while the folder and the log are replaced for each
// test. The tests feed events through logData(), write them out with flushPending() and then read
// the log's live DOM through lastDataCell().
class TestHtmlLogData : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void blocksInKindOrder();
    void perFrameVariablesReplaceLocals();
    void idsGrowOverStops();
    void sourcePreviewsWithAnIndex();
    void evaluatedExpressions();

private:
    QDomElement lastDataCell();
    void logData(int kind, const QVariant &value);

    // Members are destroyed in reverse order, so the log goes before its folder, and both go
    // before the portal.
    std::unique_ptr<LocalPortal> m_portal;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<CompleteHtmlLog> m_log;
};

void TestHtmlLogData::initTestCase()
{
    m_portal.reset(new LocalPortal);
    // Only the raw pointer is handed over; m_portal still owns the object and must outlive its use
    // through Portal.
    Portal::setLocalPortal(m_portal.get());
}

void TestHtmlLogData::init()
{
    // A new folder and log for each test make message counts and table ids start again, which the
    // literal ids such as "stack_1" rely on.
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
    m_log.reset(createCompleteHtmlLog(QFileInfo(m_dir->path() + "/run.html"), nullptr, "Run", "h", false));
    QVERIFY(m_log->open());
}

void TestHtmlLogData::cleanup()
{
    // The page is committed while its folder still exists.
    QVERIFY(m_log->commitPage());
    m_log.reset();
    // Hidden files are listed too, so a leftover temporary file beside the page fails the test.
    // Folders are not listed, which lets a test create "src" in there.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList{ "run.html" });
}

void TestHtmlLogData::logData(int kind, const QVariant &value)
{
    // The event lives only until this function returns, but its row is written at a later
    // flushPending(), so the log must take what it needs during the call.
    const LogData data(kind, value, ProcessSet(0));
    m_log->log(&data);
}

QDomElement TestHtmlLogData::lastDataCell()
{
    // A missing row or cell gives a null element instead of a crash, because QDom lookups on a
    // null node return null again. The comparison in the caller then fails.
    return m_log->messagesElement().lastChildElement("tr").lastChildElement("td").firstChildElement("div");
}

void TestHtmlLogData::blocksInKindOrder()
{
    QVariantMap locals;
    locals.insert("i", QVariantList{ "", "1" });
    // The events arrive in the reverse of the expected block order, so the check on blocks() below
    // proves that the kind decides the order and not the arrival.
    logData(LogData::Evaluate, locals);
    logData(LogData::Locals, locals);
    logData(LogData::CurrentStack, QStringLiteral("#0 main () at a.c:3"));
    logData(LogData::Stacks, stackRows("main (a.c:3)"));
    QCOMPARE(m_log->messageCount(), 0u); // collected until the flush
    m_log->flushPending();
    QCOMPARE(m_log->messageCount(), 1u);

    const QDomElement row = m_log->messagesElement().lastChildElement("tr");
    QCOMPARE(row.childNodes().count(), 5); // number, three empty cells, the data
    QCOMPARE(row.attribute("class"), QStringLiteral("diff"));
    const QDomElement div = lastDataCell();
    // The title is a bare text node before the blocks. Calling text() on the div would return the
    // content of all blocks as well.
    QCOMPARE(div.firstChild().nodeValue(), QStringLiteral("Additional Information"));
    QCOMPARE(blocks(div), QStringList({ "Stacks|toggle toggle_start_expanded", "Current Stack|toggle",
                                        "Locals|toggle toggle_start_expanded", "Evaluate|toggle" }));
    // A block holds its toggle div first and its content div last; the table sits in the content
    // div.
    const QDomElement stack = div.firstChildElement("div").lastChildElement("div").firstChildElement("table");
    QCOMPARE(stack.attribute("id"), QStringLiteral("stack_1"));
    QCOMPARE(stack.firstChildElement("tbody").firstChildElement("tr").firstChildElement("td").attribute("class"),
             QStringLiteral("toggle-row"));
    // No index: no Source column.
    QCOMPARE(stack.firstChildElement("thead").firstChildElement("tr").childNodes().count(), 2);

    // The block's first child is a br (a break before the block).
    QCOMPARE(div.firstChildElement("div").firstChild().nodeName(), QStringLiteral("br"));
}

void TestHtmlLogData::perFrameVariablesReplaceLocals()
{
    QVariantMap locals;
    locals.insert("i", QVariantList{ "", "1" });
    QVariantMap frame;
    // This entry becomes the heading over the frame's variables, as checked below.
    frame.insert("_internal_rank_and_thread_", "rank 0, thread 1");
    frame.insert("x", QVariantList{ "CHANGED", "7" });
    logData(LogData::Stacks, stackRows("main (a.c:3)"));
    logData(LogData::Locals, locals);
    // The list starts with the column title, followed by one map for each stack row; here one map
    // goes with the single row.
    logData(LogData::VariablesForStacks, QVariantList{ "Variables", frame });
    m_log->flushPending();

    const QDomElement div = lastDataCell();
    // Locals were logged too, but no block appears for them once the stack table has its own
    // variables column.
    QCOMPARE(blocks(div), QStringList{ "Stacks|toggle toggle_start_expanded" });
    const QDomElement table = div.firstChildElement("div").lastChildElement("div").firstChildElement("table");
    // text() joins the header cells without a separator, so this checks all three columns and
    // their order at once.
    QCOMPARE(table.firstChildElement("thead").text(), QStringLiteral("ProcessesFunctionVariables"));
    const QDomElement details = table.firstChildElement("tbody").firstChildElement("tr").lastChildElement("td");
    QCOMPARE(details.firstChildElement("div").firstChildElement("div").text(), QStringLiteral("rank 0, thread 1"));
    // The nested table's id is the stack table's id plus the row number, counted from 1.
    QCOMPARE(details.firstChildElement("div").lastChildElement("div").firstChildElement("table").attribute("id"),
             QStringLiteral("stack_1_row_1"));
}

void TestHtmlLogData::idsGrowOverStops()
{
    QVariantMap locals;
    locals.insert("i", QVariantList{ "", "1" });
    logData(LogData::Stacks, stackRows("f (a.c:1)"));
    m_log->flushPending();
    // The same stack is logged again on purpose: equal content still gets a new row and a new id.
    logData(LogData::Stacks, stackRows("f (a.c:1)"));
    m_log->flushPending();
    logData(LogData::Locals, locals);
    m_log->flushPending();
    QCOMPARE(m_log->messageCount(), 3u);
    QStringList ids;
    for (QDomElement tr = m_log->messagesElement().firstChildElement("tr"); !tr.isNull(); tr = tr.nextSiblingElement("tr"))
        ids << tr.lastChildElement("td").firstChildElement("div").firstChildElement("div").lastChildElement("div")
                   .firstChildElement("table").attribute("id");
    // Stacks and locals are numbered separately, so the first locals table is number 1 although
    // two stack tables came before it.
    QCOMPARE(ids, QStringList({ "stack_1", "stack_2", "locals_1" }));
}

void TestHtmlLogData::sourcePreviewsWithAnIndex()
{
    QVERIFY(QDir(m_dir->path()).mkdir("src"));
    const QString source = m_dir->path() + "/src/a.c";
    QVERIFY(TestSupport::writeFile(source, "int a;\nint b;\nint c;\n"));
    ProjectFilesIndex index(nullptr, {});
    m_log->setProjectFilesIndex(&index);
    // The location ends in ":2", so the preview must show the second line of the file, "int b;".
    logData(LogData::Stacks, stackRows("main (" + source + ":2)"));
    m_log->flushPending();
    const QDomElement table =
        lastDataCell().firstChildElement("div").lastChildElement("div").firstChildElement("table");
    QCOMPARE(table.firstChildElement("thead").text(), QStringLiteral("ProcessesFunctionSource"));
    const QDomElement sourceCell = table.firstChildElement("tbody").firstChildElement("tr").lastChildElement("td");
    QVERIFY(!sourceCell.hasAttribute("class")); // an element, not text: no toggle-row
    QCOMPARE(sourceCell.firstChildElement("div").firstChildElement("div").firstChildElement("pre").text(),
             QStringLiteral("int b;"));
    // The index is a local variable, while cleanup() still uses the log after this function has
    // returned, so the log must let go of it here.
    m_log->setProjectFilesIndex(nullptr);
}

void TestHtmlLogData::evaluatedExpressions()
{
    VariableOfflineMap inner;
    inner.insert("y", leaf("2"));
    VariableOfflineMap s;
    s.insert("x", leaf("1"));
    s.insert("inner", inner);
    VariableOfflineMap expression;
    // The finished tree is n = 5 and s = { x = 1, inner = { y = 2 } }, which gives a plain row, a
    // block and a block within a block.
    expression.insert("n", leaf("5"));
    expression.insert("s", s);

    QVariantMap evaluate;
    evaluate.insert("plain", QVariantList{ "", "3" });
    // The fourth list entry carries the expression tree; an entry with only two values, such as
    // "plain", is an ordinary variable row.
    evaluate.insert("$s", QVariantList{ "", "", "", QVariant::fromValue(expression) });
    // A string in the place of the tree must be passed over: it adds neither a row in the tbody
    // nor one after it.
    evaluate.insert("$bad", QVariantList{ "", "", "", QStringLiteral("not a map") });
    logData(LogData::Evaluate, evaluate);
    m_log->flushPending();

    const QDomElement table =
        lastDataCell().firstChildElement("div").lastChildElement("div").firstChildElement("table");
    QCOMPARE(table.firstChildElement("tbody").childNodes().count(), 1); // "plain"
    QStringList after;
    // The expression rows are direct children of the table behind the tbody, and
    // firstChildElement("tr") does not look inside the tbody.
    for (QDomElement tr = table.firstChildElement("tr"); !tr.isNull(); tr = tr.nextSiblingElement("tr"))
        after << tr.firstChildElement("td").text();
    QCOMPARE(after, QStringList({ "n", "s" }));

    const QDomElement n = table.firstChildElement("tr");
    QCOMPARE(n.lastChildElement("td").text(), QStringLiteral("5"));
    // "s": a closed block titled with its name; its children are rows, and
    // "inner" again a closed block over a table carrying the top name as id.
    const QDomElement block = n.nextSiblingElement("tr").lastChildElement("td").firstChildElement("div");
    QCOMPARE(block.firstChildElement("div").attribute("class"), QStringLiteral("toggle"));
    QCOMPARE(block.firstChildElement("div").text(), QStringLiteral("s"));
    const QDomElement children = block.lastChildElement("div").firstChildElement("table");
    QVERIFY(!children.hasAttribute("id"));
    // The row for a plain child is nested as a tr inside the td of the outer row, hence the second
    // step to "tr".
    const QDomElement xRow = children.firstChildElement("tr").firstChildElement("td").firstChildElement("tr");
    QCOMPARE(xRow.text(), QStringLiteral("x1"));
    // "x" is expected first and "inner" last, which is not alphabetical order.
    const QDomElement innerBlock = children.lastChildElement("tr").firstChildElement("td").firstChildElement("div");
    QCOMPARE(innerBlock.firstChildElement("div").text(), QStringLiteral("inner"));
    const QDomElement innerTable = innerBlock.lastChildElement("div").firstChildElement("table");
    QCOMPARE(innerTable.attribute("id"), QStringLiteral("s"));
    QCOMPARE(innerTable.firstChildElement("tr").text(), QStringLiteral("y2"));
}

CORVETH_TEST_SERVICES(TestHtmlLogData, registerPortalServices();)
CORVETH_TEST_MAIN(TestHtmlLogData)
#include "tst_htmllogdata.moc"
