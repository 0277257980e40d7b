// The back and forward lists of the code view: what a recording keeps,
// the limit, and where each step leads.

#include "gui/sourceviews/navigationhistory.h"
#include "testmain.h"

#include <QTest>

namespace {

// The column defaults to 0 for the tests in which only the file and line matter.
Position at(const char *file, int line, int column = 0)
{
    return Position(QString::fromLatin1(file), line, column);
}

// Writes each position as file:line:column, for example a.c:3:0, so that whole lists can be
// compared at once and a failure prints readable text.
QStringList spots(const QVector<Position> &list)
{
    QStringList out;
    for (const Position &p : list)
        out << QStringLiteral("%1:%2:%3").arg(p.file.filePath()).arg(p.line).arg(p.column);
    return out;
}

} // namespace

class TestNavigationHistory : public QObject
{
    Q_OBJECT

private slots:
    void recordingTheSameLineKeepsOne();
    void theOldestRecordingsGoPastTheLimit();
    void stepsLeadBackAndForth();
    void aStepFromTheOnlyEntryLeadsNowhere();
    void canGoBack_data();
    void canGoBack();
    void aRecordingAfterGoingBackDropsTheForwardList();
};

void TestNavigationHistory::recordingTheSameLineKeepsOne()
{
    NavigationHistory history(nullptr);
    // The three recordings differ in column or in the way the file is written, but not in line.
    // The first one is kept, which is why the list still reads a.c:3:0 at the end.
    history.putLocation(at("a.c", 3, 0));
    history.putLocation(at("a.c", 3, 7));
    // A relative name and an absolute path that ends in it name one file.
    history.putLocation(at("/src/a.c", 3, 1));
    QCOMPARE(history.backList().size(), 1);

    history.putLocation(at("a.c", 5));
    // The first argument true means back, and the second is where the cursor stands now. That
    // spot, a.c:5, moves to the forward list, while the target a.c:3 stays as the last back entry.
    QCOMPARE(history.step(true, at("a.c", 5)).line, 3);
    QCOMPARE(spots(history.forwardList()), QStringList{"a.c:5:0"});
    // Repeating the last back entry changes nothing, the forward list stays.
    history.putLocation(at("a.c", 3, 4));
    QCOMPARE(spots(history.forwardList()), QStringList{"a.c:5:0"});
    QCOMPARE(spots(history.backList()), QStringList{"a.c:3:0"});
}

void TestNavigationHistory::theOldestRecordingsGoPastTheLimit()
{
    NavigationHistory history(nullptr);
    for (int line = 1; line <= 151; ++line)
        history.putLocation(at("a.c", line));
    const QVector<Position> back = history.backList();
    QCOMPARE(back.size(), 150);
    QCOMPARE(back.first().line, 2);
    QCOMPARE(back.last().line, 151);
}

void TestNavigationHistory::stepsLeadBackAndForth()
{
    NavigationHistory history(nullptr);
    history.putLocation(at("a.c", 1));
    history.putLocation(at("b.c", 2));
    history.putLocation(at("c.c", 3));

    // At C: back to B, then A, then nowhere.
    Position here = at("c.c", 3);
    here = history.step(true, here);
    QCOMPARE(spots({here}), QStringList{"b.c:2:0"});
    QCOMPARE(spots(history.forwardList()), QStringList{"c.c:3:0"});
    // The inner parentheses keep the preprocessor from splitting the macro argument at the comma
    // between the braces.
    QCOMPARE(spots(history.backList()), (QStringList{"a.c:1:0", "b.c:2:0"}));
    here = history.step(true, here);
    QCOMPARE(spots({here}), QStringList{"a.c:1:0"});
    QCOMPARE(spots(history.backList()), QStringList{"a.c:1:0"});
    QVERIFY(!history.canGoBack(here));
    // The only back entry is the spot the user is on, so the step finds no target and returns a
    // position with an empty file.
    QVERIFY(history.step(true, here).file.filePath().isEmpty());

    // Forward again: B, then C, without recording any spot twice.
    here = at("a.c", 1);
    // Going forward puts the spot being left on the back list: a.c on the first step, b.c on the
    // second. The list ends as a.c, b.c, without c.c, where the user now stands.
    here = history.step(false, here);
    QCOMPARE(spots({here}), QStringList{"b.c:2:0"});
    here = history.step(false, here);
    QCOMPARE(spots({here}), QStringList{"c.c:3:0"});
    QVERIFY(!history.canGoForward(here));
    QCOMPARE(spots(history.backList()), (QStringList{"a.c:1:0", "b.c:2:0"}));
}

void TestNavigationHistory::aStepFromTheOnlyEntryLeadsNowhere()
{
    NavigationHistory history(nullptr);
    history.putLocation(at("a.c", 1));
    history.putLocation(at("b.c", 2));
    // This leaves a.c:1 as the only back entry and b.c:2 as the only forward entry, the starting
    // point for the step that fails.
    history.step(true, at("b.c", 2));
    const QStringList forward = spots(history.forwardList());

    const Position none = history.step(true, at("a.c", 1));
    QVERIFY(none.file.filePath().isEmpty());
    QCOMPARE(none.line, -1);
    QCOMPARE(none.column, -1);
    // Even a step that leads nowhere takes the entry equal to the cursor off the back list. The
    // forward list is left as it was.
    QVERIFY(history.backList().isEmpty());
    QCOMPARE(spots(history.forwardList()), forward);
}

// Going back is possible once some entry differs from the cursor's spot in file, line or column.
// An entry equal to it in all three does not count.
void TestNavigationHistory::canGoBack_data()
{
    QTest::addColumn<QStringList>("back");
    QTest::addColumn<bool>("expected");
    // The cursor stands at a.c:4:2.
    QTest::newRow("empty") << QStringList{} << false;
    QTest::newRow("only the cursor's spot") << QStringList{"a.c:4:2"} << false;
    QTest::newRow("another column") << QStringList{"a.c:4:0"} << true;
    QTest::newRow("another line") << QStringList{"a.c:5:2"} << true;
    QTest::newRow("another file") << QStringList{"b.c:4:2"} << true;
    // Entries are listed oldest first. The newest equals the cursor's spot, so the answer has to
    // come from the older one behind it.
    QTest::newRow("an older entry differs") << QStringList{"b.c:9:0", "a.c:4:2"} << true;
}

void TestNavigationHistory::canGoBack()
{
    QFETCH(QStringList, back);
    QFETCH(bool, expected);
    NavigationHistory history(nullptr);
    for (const QString &spot : back) {
        const QStringList parts = spot.split(QLatin1Char(':'));
        history.putLocation(Position(parts[0], parts[1].toInt(), parts[2].toInt()));
    }
    QCOMPARE(history.canGoBack(at("a.c", 4, 2)), expected);
    // Recording fills only the back list. Without a step back there is nothing to go forward to,
    // whatever the row.
    QVERIFY(!history.canGoForward(at("a.c", 4, 2)));
}

void TestNavigationHistory::aRecordingAfterGoingBackDropsTheForwardList()
{
    NavigationHistory history(nullptr);
    history.putLocation(at("a.c", 1));
    history.putLocation(at("b.c", 2));
    history.step(true, at("b.c", 2));
    QVERIFY(history.canGoForward(at("a.c", 1)));
    // A new spot starts a new branch, so the way forward to b.c is lost. Repeating the last back
    // entry, as in the first test, does not have this effect.
    history.putLocation(at("c.c", 7));
    QVERIFY(history.forwardList().isEmpty());
    QVERIFY(!history.canGoForward(at("c.c", 7)));
}

CORVETH_TEST_MAIN(TestNavigationHistory)
#include "tst_navigationhistory.moc"
