/*
 * Checks how a breakpoint mark picks and places its icons, and how edits to the text travel
 * through the mark to the breakpoints it holds. Breakpoints are built from short letter specs, and
 * a focus test installed for the whole run answers from a property set on each of them. The icon
 * tests call the mark directly. The edit tests first hand it to a real editor widget and then
 * change the document with a cursor, so that line moves and removals arrive the way they do in
 * use.
 */
#include "gui/sourceviews/breakpointtextmark.h"
#include "testmain.h"

#include "debugger/gui/breakpoints/values/breakpoint.h"
#include "debugger/gui/breakpoints/values/breakpointmodel.h"
#include "editor/editorsettings.h"
#include "editor/plainscrivelwidget.h"

#include <QPainter>
#include <QSignalSpy>
#include <QTest>

using Placements = QVector<BreakpointTextMark::IconPlacement>;
// QTest keeps table values in QVariant, so the placement list must be a known metatype before
// addColumn() and QFETCH can use it.
Q_DECLARE_METATYPE(Placements)

namespace {

// A breakpoint described by letters: b breakpoint, t tracepoint, w
// watchpoint; then d disabled, c conditional, o outside the current focus.
Breakpoint *makeBreakpoint(const QString &spec, QObject *parent)
{
    // The spec must not be empty, since its first letter is read unchecked. A letter other than t
    // or w gives a plain breakpoint. The later letters may come in any order: "bco" is a
    // conditional breakpoint of another focus.
    auto *bp = new Breakpoint(parent);
    const QChar kind = spec.at(0);
    bp->setType(kind == QLatin1Char('t') ? Breakpoint::TracepointType
                : kind == QLatin1Char('w') ? Breakpoint::WatchpointType
                                           : Breakpoint::BreakpointType);
    bp->setEnabled(!spec.contains(QLatin1Char('d')));
    if (spec.contains(QLatin1Char('c')))
        bp->setCondition(QStringLiteral("i > 3"));
    // A dynamic property carries the focus to inFocusForTest(). A breakpoint built without this
    // helper has no such property and reads as out of focus.
    bp->setProperty("inFocus", !spec.contains(QLatin1Char('o')));
    return bp;
}

bool inFocusForTest(const Breakpoint *bp)
{
    return bp->property("inFocus").toBool();
}

} // namespace

class TestBreakpointTextMark : public QObject
{
    Q_OBJECT

private slots:
    // The focus test is shared by all breakpoints, so it is set once before the first test and
    // taken away after the last one.
    void initTestCase() { Breakpoint::setFocusTest(inFocusForTest); }
    void cleanupTestCase() { Breakpoint::setFocusTest(nullptr); }
    void combineState();
    void placements_data();
    void placements();
    void hitCountIsACondition();
    void lineMovesReachTheBreakpoints();
    void removedLineRemovesTheBreakpoints();
};

void TestBreakpointTextMark::combineState()
{
    // The row is the state so far, the column the flag folded into it. State 0 means nothing seen
    // yet, 1 only false, 3 only true and 2 both. Folding true then false goes 0, 3, 2, and once at
    // 2 it stays there.
    const int expected[4][2] = {{1, 3}, {1, 2}, {2, 2}, {2, 3}};
    for (int state = 0; state < 4; ++state) {
        QCOMPARE(BreakpointTextMark::combineState(state, false), expected[state][0]);
        QCOMPARE(BreakpointTextMark::combineState(state, true), expected[state][1]);
    }
    // These numbers come back in the placement table: 2 for a plain breakpoint, 3 for its disabled
    // form, 0 for one of another focus and 11 for a pale tracepoint.
    QCOMPARE(BreakpointTextMark::iconFor(0, true, false), 3);
    QCOMPARE(BreakpointTextMark::iconFor(1, true, true), 0);
    QCOMPARE(BreakpointTextMark::iconFor(2, true, true), 11);
    QCOMPARE(BreakpointTextMark::iconFor(7, false, false), 2);
}

void TestBreakpointTextMark::placements_data()
{
    QTest::addColumn<QStringList>("breakpoints");
    QTest::addColumn<bool>("note");
    QTest::addColumn<Placements>("expected");

    // The rectangle is 20 wide: mixed states shift by 4.
    QTest::newRow("enabled and disabled") << QStringList{"b", "bd"} << false << Placements{{3, -4}, {2, 4}};
    QTest::newRow("breakpoint then pale tracepoint") << QStringList{"b", "td"} << false << Placements{{2, 0}, {11, 0}};
    QTest::newRow("tracepoint alone") << QStringList{"t"} << false << Placements{{6, 0}};
    QTest::newRow("other focus only") << QStringList{"bo"} << false << Placements{{0, 0}};
    QTest::newRow("other focus and a note") << QStringList{"bo"} << true << Placements{{0, 0}, {12, 0}};
    QTest::newRow("note over a breakpoint") << QStringList{"b"} << true << Placements{{2, 0}, {13, 0}};
    QTest::newRow("conditional of another focus") << QStringList{"bco"} << false << Placements{{0, 0}};
    QTest::newRow("conditional in focus") << QStringList{"bc"} << false << Placements{{2, 0}, {8, 0}};
    // An empty list here does not mean an empty mark: the watchpoint is still held, so isEmpty()
    // must be false although there is no icon to place.
    QTest::newRow("watchpoint in focus") << QStringList{"w"} << false << Placements{};
    QTest::newRow("note alone") << QStringList{} << true << Placements{{12, 0}};
}

void TestBreakpointTextMark::placements()
{
    QFETCH(QStringList, breakpoints);
    QFETCH(bool, note);
    QFETCH(Placements, expected);

    // The owner is declared before the mark, so the breakpoints outlive the mark that points to
    // them.
    QObject owner;
    BreakpointTextMark mark(3);
    for (const QString &spec : breakpoints)
        mark.addBreakpoint(makeBreakpoint(spec, &owner));
    if (note)
        mark.addNote(QStringLiteral("unused variable"));
    QCOMPARE(mark.iconPlacements(20), expected);
    QCOMPARE(mark.isEmpty(), breakpoints.isEmpty() && !note);

    // Painting draws without fault at any size, nothing when empty.
    QImage image(20, 16, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    mark.paint(&painter, QRect(0, 0, 20, 16));
    mark.paint(&painter, QRect(0, 0, 0, 16));
}

void TestBreakpointTextMark::hitCountIsACondition()
{
    Breakpoint bp;
    QVERIFY(!bp.hasCondition());
    // Either limit is enough without any condition text: first 2 as the second argument alone,
    // then 5 as the third.
    bp.setHitCountLimits(0, 2, 0);
    QVERIFY(bp.hasCondition());
    bp.setHitCountLimits(0, 1, 5);
    QVERIFY(bp.hasCondition());
}

void TestBreakpointTextMark::lineMovesReachTheBreakpoints()
{
    Scrivel::MimeDatabase database;
    Scrivel::PlainScrivelWidget widget(&database, nullptr);
    widget.openBuffer(QStringList(QStringLiteral("a\nb\nc\n")), QStringLiteral("m.c"));
    QObject owner;
    Breakpoint *bp = makeBreakpoint(QStringLiteral("b"), &owner);
    auto *mark = new BreakpointTextMark(2);
    mark->addBreakpoint(bp);
    widget.addMark(mark);

    QTextCursor(widget.document()).insertText(QStringLiteral("new\n"));
    QCOMPARE(mark->lineNumber(), 3);
    QCOMPARE(bp->editedLine(), 3);
}

void TestBreakpointTextMark::removedLineRemovesTheBreakpoints()
{
    BreakpointModel model;
    Scrivel::MimeDatabase database;
    Scrivel::PlainScrivelWidget widget(&database, nullptr);
    widget.openBuffer(QStringList(QStringLiteral("a\nb\nc\nd\n")), QStringLiteral("m.c"));

    auto *removing = new BreakpointTextMark(2);
    Breakpoint *first = makeBreakpoint(QStringLiteral("b"), nullptr);
    Breakpoint *second = makeBreakpoint(QStringLiteral("t"), nullptr);
    model.insertBreakpoint(first, false);
    model.insertBreakpoint(second, false);
    removing->addBreakpoint(first);
    removing->addBreakpoint(second);
    widget.addMark(removing);

    // The disassembly view's marks only show the breakpoints.
    auto *showing = new BreakpointTextMark(3);
    Breakpoint *kept = makeBreakpoint(QStringLiteral("b"), nullptr);
    model.insertBreakpoint(kept, false);
    showing->addBreakpoint(kept);
    showing->setRemovesBreakpoints(false);
    widget.addMark(showing);

    QSignalSpy removed(&model, &BreakpointModel::breakpointRemoved);
    QTextCursor c(widget.document());
    c.setPosition(1);
    c.setPosition(widget.document()->findBlockByNumber(2).position() + 1, QTextCursor::KeepAnchor);
    c.removeSelectedText();

    // Both breakpoints of the first mark leave the model, while the one behind the showing mark
    // stays. Both marks leave the widget either way.
    QCOMPARE(removed.count(), 2);
    QCOMPARE(model.breakpoints().size(), 1);
    QCOMPARE(model.breakpoints().first(), kept);
    QVERIFY(widget.marks().isEmpty());
}

// The test class is declared in a source file, so its moc output is included below it.
CORVETH_TEST_MAIN(TestBreakpointTextMark)
#include "tst_breakpointtextmark.moc"
