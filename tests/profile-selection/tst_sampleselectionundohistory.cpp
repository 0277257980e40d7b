// The undo history of the visible ranges, as scripts of calls and the
// signals they give, in one list per script.

#include "profiler/gui/graphs/sampleselectionundohistory.h"
#include "testmain.h"

#include <QTest>

class SampleSelectionUndoHistoryTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before scripts() and then calls scripts() once for each row added here.
    void scripts_data();
    void scripts();
};

void SampleSelectionUndoHistoryTest::scripts_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("expected");

    // Calls: "clear N" (or "clear"), "push S E", "undo", "redo", "in I".
    // Signals: undo:B, redo:B, show:S-E; "in" answers I=B.
    QTest::newRow("whole run") << "clear 100; in 0; in 99; in 100"
                               << "undo:0 redo:0 | 0=1 | 99=1 | 100=0";
    // A count of 0 answers like a count of 1: index 0 is still within the range and 1 is not.
    QTest::newRow("no windows") << "clear 0; in 0; in 1" << "undo:0 redo:0 | 0=1 | 1=0";
    QTest::newRow("one window") << "clear 1; in 0; in 1" << "undo:0 redo:0 | 0=1 | 1=0";
    // The second push gives no signal, so its step is empty and nothing follows the last bar.
    QTest::newRow("same range twice") << "push 10 20; push 10 20" << "undo:1 redo:0 |";
    // The two undos step back from 12-15 to 10-20 and then to the whole run, 0-99. The redo
    // returns to 10-20 and gives no redo:0, since 12-15 can still be redone.
    QTest::newRow("undo and redo")
        << "clear 100; push 10 20; push 12 15; undo; undo; redo"
        << "undo:0 redo:0 | undo:1 redo:0 | undo:1 redo:0 | show:10-20 redo:1 | show:0-99 redo:1 undo:0 "
           "| show:10-20 undo:1";
    // The last redo finds nothing to show and only repeats redo:0, so the range stays 5-6: 5 is in
    // it, 7 is not.
    QTest::newRow("push drops the redo history")
        << "clear 100; push 10 20; undo; push 5 6; redo; in 5; in 7"
        << "undo:0 redo:0 | undo:1 redo:0 | show:0-99 redo:1 undo:0 | undo:1 redo:0 | redo:0 | 5=1 | 7=0";
    QTest::newRow("empty stacks") << "undo; redo" << "undo:0 | redo:0";
    // Without a number, clear goes back to 0-99 from the earlier 100 and forgets 1-2, so the undo
    // shows nothing.
    QTest::newRow("clear again uses the remembered count")
        << "clear 100; push 1 2; clear; in 99; undo"
        << "undo:0 redo:0 | undo:1 redo:0 | undo:0 redo:0 | 99=1 | undo:0";
}

void SampleSelectionUndoHistoryTest::scripts()
{
    QFETCH(QString, script);
    QFETCH(QString, expected);

    SampleSelectionUndoHistory history;
    QStringList step;
    // Sender and receiver share a thread, so the lambdas run inside the call and step is complete,
    // in signal order, when it returns.
    connect(&history, &SampleSelectionUndoHistory::undoAvailableChanged, this,
            [&](bool on) { step << QStringLiteral("undo:%1").arg(int(on)); });
    connect(&history, &SampleSelectionUndoHistory::redoAvailableChanged, this,
            [&](bool on) { step << QStringLiteral("redo:%1").arg(int(on)); });
    connect(&history, &SampleSelectionUndoHistory::changeVisibleRange, this,
            [&](int start, int end) { step << QStringLiteral("show:%1-%2").arg(start).arg(end); });

    QStringList steps;
    for (const QString &call : script.split(QStringLiteral("; "))) {
        const QStringList words = call.split(QLatin1Char(' '));
        // Emptied before each call, so that an entry holds that call's signals alone.
        step.clear();
        const QString &name = words.first();
        if (name == QLatin1String("clear"))
            words.size() > 1 ? history.clear(words.at(1).toInt()) : history.clear();
        else if (name == QLatin1String("push"))
            history.pushVisibleRange(words.at(1).toInt(), words.at(2).toInt());
        else if (name == QLatin1String("undo"))
            history.undo();
        else if (name == QLatin1String("redo"))
            history.redo();
        else if (name == QLatin1String("in"))
            step << QStringLiteral("%1=%2").arg(words.at(1)).arg(int(history.isWithinVisibleRange(words.at(1).toInt())));
        // A silent call still adds an empty entry, which keeps the steps in line with the calls.
        steps << step.join(QLatin1Char(' '));
        // The answers agree with the signals.
        if (step.contains(QStringLiteral("undo:1")))
            QVERIFY(history.canUndo());
        if (step.contains(QStringLiteral("undo:0")))
            QVERIFY(!history.canUndo());
        if (step.contains(QStringLiteral("redo:0")))
            QVERIFY(!history.canRedo());
    }
    // Trimming drops the space a silent last call leaves: "undo:1 redo:0 | " becomes "undo:1
    // redo:0 |".
    QCOMPARE(steps.join(QStringLiteral(" | ")).trimmed(), expected);
}

CORVETH_TEST_GUILESS_MAIN(SampleSelectionUndoHistoryTest)

#include "tst_sampleselectionundohistory.moc"
