// The Current Stack list: backtrace lines with the address moved to the
// end, rows ordered outermost first, the current frame selected quietly,
// the frame description, copying, the logbook entry, and a click whose
// handling asks for a refill.

#include "debugger/gui/stacks/stackargslistview.h"
#include "gui/logdata.h"
#include "gui/offlinelog.h"
#include "gui/offlinesupport.h"
#include "protocol/replies/positionresponse.h"
#include "protocol/replies/stackresponse.h"
#include "testmain.h"

#include <QApplication>
#include <QClipboard>
#include <QSignalSpy>
#include <QTest>

namespace {

// Turns each data event into one "kind:value" string, so that a test can compare the whole log
// with a list; other kinds of event are ignored.
class RecordingLog : public OfflineLog
{
public:
    void log(const LogbookEvent *event) override
    {
        if (const auto *data = dynamic_cast<const LogData *>(event))
            entries << QStringLiteral("%1:%2").arg(data->kind()).arg(data->value().toString());
    }
    QString contentsText() const override { return entries.join(QLatin1Char('|')); }
    QStringList entries;
};

// Lines and function names, innermost first.
void fill(StackResponse &stack, const QList<QPair<QString, QString>> &frames, int current = 0)
{
    for (const auto &frame : frames)
        stack.addFrame(frame.first, new PositionResponse(QStringLiteral("a.c"), 1, frame.second));
    // The index counts from the innermost frame, so 1 in a stack of inner, mid and main means mid.
    stack.setCurrentFrame(current);
}

} // namespace

class TestStackArgsList : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void reformat_data();
    void reformat();
    void fillsOutermostFirst();
    void emptyStack();
    void frameDescription_data();
    void frameDescription();
    void clickSurvivesARefill();

private:
    RecordingLog m_log;
};

void TestStackArgsList::initTestCase()
{
    OfflineSupport::instance()->registerLog(&m_log);
}

void TestStackArgsList::cleanupTestCase()
{
    // The log is a member of this object and was registered by address, so it must be taken out
    // before the object is destroyed.
    OfflineSupport::instance()->removeLog(&m_log);
}

void TestStackArgsList::init()
{
    // The tests compare the complete list of entries, so what an earlier test logged must be gone.
    m_log.entries.clear();
}

void TestStackArgsList::reformat_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("shown");
    // The address and the word "in" leave their place, the two blanks after the number become one,
    // and the address returns in brackets at the end.
    QTest::newRow("double blank") << "#1  0x00000000004005d6 in foo (x=1) at a.c:12"
                                  << "#1 foo (x=1) at a.c:12 (at 0x00000000004005d6)";
    QTest::newRow("no address") << "#0 main () at a.c:3" << "#0 main () at a.c:3";
    // With an interpreted frame the address after "interpreted by" is the one that moves; the
    // first, 0x1234, stays where it was.
    QTest::newRow("interpreted")
        << "#2 0x1234 in f at s.py:10 interpreted by 0x7f00 in eval (x=2) at ceval.c:5"
        << "#2 0x1234 in f at s.py:10 interpreted by eval (x=2) at ceval.c:5 (at 0x7f00)";
    QTest::newRow("interpreted without address after")
        << "#3 0xab in g interpreted by python" << "#3 0xab in g interpreted by  (at )";
}

void TestStackArgsList::reformat()
{
    QFETCH(QString, line);
    QFETCH(QString, shown);
    QCOMPARE(StackArgsListViewItem::reformat(line), shown);
}

void TestStackArgsList::fillsOutermostFirst()
{
    StackArgsListView list(nullptr, QStringLiteral("StackArgs"));
    QCOMPARE(list.objectName(), QStringLiteral("StackArgs"));
    QCOMPARE(list.headerItem()->text(0), QStringLiteral("Stack Arguments"));
    // Attached before the fill, so that any signal sent while rows are added or the current one is
    // selected would be counted.
    QSignalSpy currentChanged(&list, &QTreeWidget::currentItemChanged);
    StackResponse stack;
    fill(stack, {{"#0 0x10 in inner () at a.c:3", "inner"}, {"#1 0x20 in mid () at a.c:6", "mid"}, {"#2 main () at a.c:9", "main"}},
         1);
    list.setStack(&stack);
    QCOMPARE(list.topLevelItemCount(), 3);
    // Frame numbers and rows run in opposite directions: with three frames, row 0 holds frame 2
    // and row 2 holds frame 0.
    QCOMPARE(list.topLevelItem(0)->text(0), QStringLiteral("#2 main () at a.c:9"));
    QCOMPARE(list.topLevelItem(2)->text(0), QStringLiteral("#0 inner () at a.c:3 (at 0x10)"));
    // This is the frame number and not the row. The two coincide for the middle frame; selecting
    // frame 2 at the end, which is row 0, tells them apart.
    QCOMPARE(list.currentFrame(), 1);
    QCOMPARE(currentChanged.count(), 0);
    QCOMPARE(list.currentFrameDescription(), QStringLiteral("#1 mid"));

    const QString rows = QStringLiteral("#2 main () at a.c:9\n#1 mid () at a.c:6 (at 0x20)\n#0 inner () at a.c:3 (at 0x10)\n");
    // One fill makes one entry: the kind, a colon, then the rows from top to bottom, each ended by
    // a newline.
    QCOMPARE(m_log.entries, QStringList{QStringLiteral("2:") + rows});
    // Copying takes all the rows and not just the selected one, and gives the same text as the
    // log.
    QTest::keyClick(&list, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), rows);

    // There is no frame 7, so the call must leave the selection on frame 1.
    list.selectFrame(7);
    QCOMPARE(list.currentFrame(), 1);
    list.selectFrame(2);
    QCOMPARE(list.currentFrameDescription(), QStringLiteral("#2 main"));
}

void TestStackArgsList::emptyStack()
{
    StackArgsListView list;
    StackResponse stack;
    list.setStack(&stack);
    QCOMPARE(list.topLevelItemCount(), 0);
    // The refill is logged all the same, with no rows.
    QCOMPARE(m_log.entries, QStringList{QStringLiteral("2:")});
    QCOMPARE(list.currentFrame(), -1);
    QVERIFY(list.currentFrameDescription().isEmpty());
    // Puts something on the clipboard first, so that the check can see the empty list overwrite it
    // with an empty text rather than skip the copy.
    QApplication::clipboard()->setText(QStringLiteral("before"));
    QTest::keyClick(&list, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), QString());
    // Without a current process a refill leaves the list empty.
    list.updateStackCombo();
    QCOMPARE(list.topLevelItemCount(), 0);
}

void TestStackArgsList::frameDescription_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("function");
    QTest::addColumn<QString>("description");
    // The number is found in brackets as well, but is always shown with a hash sign: [3] becomes
    // #3.
    QTest::newRow("bracketed number") << "[3] main at a.c:1" << "main" << "#3 main";
    // Without a function name the number stands alone, with no blank after it.
    QTest::newRow("leading blanks") << "  #12 x" << "" << "#12";
    // Without a number the name stands alone.
    QTest::newRow("no number") << "frame main" << "main" << "main";
}

void TestStackArgsList::frameDescription()
{
    QFETCH(QString, line);
    QFETCH(QString, function);
    QFETCH(QString, description);
    StackArgsListView list;
    StackResponse stack;
    fill(stack, {{line, function}});
    list.setStack(&stack);
    QCOMPARE(list.currentFrameDescription(), description);
}

void TestStackArgsList::clickSurvivesARefill()
{
    StackArgsListView list;
    StackResponse stack;
    fill(stack, {{"#0 inner", "inner"}, {"#1 main", "main"}});
    StackResponse other;
    // Has one row where the first stack has two, so the row count tells which of them is shown.
    fill(other, {{"#0 elsewhere", "elsewhere"}});
    list.setStack(&stack);
    QSignalSpy clicked(&list, &StackArgsListView::stackClicked);
    // The handler runs inside frameClicked() and asks for a refill in both ways, through the
    // current process and with a stack given directly. Either would delete the clicked item while
    // the click is still being handled.
    connect(&list, &StackArgsListView::stackClicked, &list, [&list, &other] {
        list.updateStackCombo();
        list.setStack(&other);
    });
    QTreeWidgetItem *outermost = list.topLevelItem(0);
    list.frameClicked(outermost, 0);
    QCOMPARE(clicked.count(), 1);
    // The clicked row 0 holds the outermost frame, number 1 of two, and the signal carries the
    // frame number.
    QCOMPARE(clicked.at(0).at(0).toInt(), 1);
    QCOMPARE(list.topLevelItemCount(), 2);
    // Compares pointers, so the row must be the very item that was clicked and not a new one with
    // the same text.
    QCOMPARE(list.topLevelItem(0), outermost);
    // Outside a click the refill goes ahead.
    list.setStack(&other);
    QCOMPARE(list.topLevelItemCount(), 1);
}

CORVETH_TEST_MAIN(TestStackArgsList)
#include "tst_stackargslist.moc"
