// The suppression window: the frames it offers from a thread list (past
// the memory debugger's own frames, the first frame outside the allocation
// functions chosen), thread lists of other processes passed over, and what
// OK hands to the memory-debugging settings.

#include "modelsession.h"

#include "debugger/gui/memory/memorydebugger.h"
#include "debugger/gui/memory/suppressiondialog.h"
#include "protocol/replies/positionresponse.h"
#include "protocol/replies/stackresponse.h"
#include "protocol/replies/threadresponse.h"
#include "protocol/replies/threadsresponse.h"
#include "testmain.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// The thread list of `rank` whose current thread has these frames,
// innermost first; `current` is the current thread's index.
std::unique_ptr<ThreadsResponse> threadsOf(int rank, const QStringList &functions, int current = 0)
{
    auto threads = std::make_unique<ThreadsResponse>();
    threads->setProcesses(ProcessSet(rank));
    // One stack is enough: the list holds a single thread, so 0 is the only index that names a
    // current thread.
    auto *stack = new StackResponse;
    // Every frame gets its own line, 10 for the innermost, 11 for its caller and so on, so
    // positions differ even where function names repeat.
    for (int i = 0; i < functions.size(); ++i)
        stack->addFrame(functions.at(i), new PositionResponse(QStringLiteral("u.c"), 10 + i, functions.at(i)));
    auto *thread = new ThreadResponse;
    thread->setStack(stack);
    threads->addThread(thread);
    // The index is set as given, even when no thread has it; the rows with 1 and -1 depend on
    // that.
    threads->setCurrentIndex(current);
    return threads;
}

// Reads the texts back from the list widget itself, so a test can compare what is displayed with
// the suppressions kept behind it.
QStringList rowsOf(const SuppressionDialog &dialog)
{
    QStringList rows;
    for (int i = 0; i < dialog.listWidget()->count(); ++i)
        rows << dialog.listWidget()->item(i)->text();
    return rows;
}

} // namespace

// Most tests hand a ready thread list straight to threadsResponseReceived(), as if a reply had
// arrived; asksForTheThreads() alone goes through a session and its scripted reply. The rows in
// the list and the entries of suppressions() must stay parallel, because the chosen row is used as
// an index into both.
class TestSuppressionDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { installScriptedLaunchSide(); }

    void framesOffered_data()
    {
        QTest::addColumn<QStringList>("functions");
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("chosen");
        QTest::addColumn<QString>("chosenFunction");
        // The two dmalloc frames are dropped, leaving malloc, fill and main as rows 0 to 2. Row 0
        // is an allocation function, so row 1, fill, is chosen.
        QTest::newRow("past the library") << QStringList{"dmalloc_check", "dmalloc_report", "malloc", "fill", "main"}
                                          << 0 << 3 << 1 << "fill";
        // Nothing is dropped here, but free and cfree both count as allocation functions, so the
        // choice moves on to row 2.
        QTest::newRow("no library frames") << QStringList{"free", "cfree", "drop"} << 0 << 3 << 2 << "drop";
        // dmalloc_x is dropped and both remaining frames are allocation functions. With no better
        // candidate the choice falls back to row 0.
        QTest::newRow("allocators only") << QStringList{"dmalloc_x", "malloc", "free"} << 0 << 2 << 0 << "malloc";
        // Index 1 is one past the only thread, so the window offers nothing and the list has no
        // current row, which Qt reports as -1.
        QTest::newRow("no current thread") << QStringList{"main"} << 1 << 0 << -1 << QString();
        QTest::newRow("negative index") << QStringList{"main"} << -1 << 0 << -1 << QString();
    }

    void framesOffered()
    {
        QFETCH(QStringList, functions);
        QFETCH(int, current);
        QFETCH(int, rows);
        QFETCH(int, chosen);
        QFETCH(QString, chosenFunction);
        SuppressionDialog dialog(3);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Suppress Memory Errors"));
        // The response is destroyed at the end of this statement, so everything compared below
        // must hold without it.
        dialog.threadsResponseReceived(threadsOf(3, functions, current).get());
        QCOMPARE(dialog.listWidget()->count(), rows);
        QCOMPARE(dialog.suppressions().size(), rows);
        QCOMPARE(dialog.listWidget()->currentRow(), chosen);
        // Rows that expect an empty window have -1 here, which is no valid index for at().
        if (chosen >= 0) {
            const Suppression &suppression = dialog.suppressions().at(chosen);
            // The frame number counts from the first frame offered, not from the top of the stack:
            // fill is fourth in its stack but has number 1 after the two dmalloc frames are
            // dropped.
            QCOMPARE(suppression.frame(), chosen);
            QCOMPARE(suppression.position().function, chosenFunction);
            QCOMPARE(suppression.position().column, -1);
            QCOMPARE(rowsOf(dialog).at(chosen), suppression.position().toString());
        }
    }

    void otherProcessesAreIgnored()
    {
        SuppressionDialog dialog(3);
        // The dialog is for rank 3, so the list of rank 5 must leave it empty; the next response
        // shows that it still accepts its own rank afterwards.
        dialog.threadsResponseReceived(threadsOf(5, {"elsewhere"}).get());
        QCOMPARE(dialog.listWidget()->count(), 0);
        dialog.threadsResponseReceived(threadsOf(3, {"malloc", "mine"}).get());
        QCOMPARE(dialog.listWidget()->count(), 2);
        QCOMPARE(dialog.suppressions().at(1).position().function, QStringLiteral("mine"));
    }

    // A process whose threads are not known yet is asked for them; its
    // answer fills the window.
    void asksForTheThreads()
    {
        ModelSession session(2, true);
        // The reply is scripted before the dialog exists because the constructor already sends the
        // request, as the check right after it shows.
        session.far->answer(QStringLiteral("get threads"), QStringLiteral("threads-one.xml"));
        SuppressionDialog dialog(1);
        QVERIFY(session.sentNames().contains(QStringLiteral("get threads")));
        // The reply arrives through the event loop, so the count is polled rather than compared at
        // once.
        QTRY_COMPARE(dialog.listWidget()->count(), 1);
        QCOMPARE(dialog.suppressions().first().position().function, QStringLiteral("work"));
        QCOMPARE(dialog.listWidget()->currentRow(), 0);
    }

    void okAddsTheChosenFrameOnce()
    {
        QWidget parent;
        MemoryDebugger debugger(&parent);
        // Each round uses a new dialog but the same debugger, so a duplicate can only be caught
        // where the suppressions are collected.
        for (int round = 0; round < 2; ++round) {
            SuppressionDialog dialog(3);
            dialog.setMemoryDebugger(&debugger);
            dialog.threadsResponseReceived(threadsOf(3, {"malloc", "mine", "main"}).get());
            dialog.buttonBox()->button(QDialogButtonBox::Ok)->click();
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
        }
        // The same frame twice is kept once.
        QCOMPARE(debugger.suppressions().size(), 1);
        // malloc is row 0 and is passed over, so the frame added is number 1, mine.
        QCOMPARE(debugger.suppressions().first().frame(), 1);
        QCOMPARE(debugger.suppressions().first().position().function, QStringLiteral("mine"));

        // OK on an empty list adds nothing and still closes.
        SuppressionDialog empty(3);
        empty.setMemoryDebugger(&debugger);
        empty.buttonBox()->button(QDialogButtonBox::Ok)->click();
        QCOMPARE(empty.result(), int(QDialog::Accepted));
        QCOMPARE(debugger.suppressions().size(), 1);
    }

    void helpAndCancel()
    {
        SuppressionDialog dialog(0);
        QSignalSpy help(&dialog, &SuppressionDialog::launchAssistant);
        dialog.buttonBox()->button(QDialogButtonBox::Help)->click();
        // value() yields an empty entry when no signal was recorded, so a missing signal fails the
        // comparison instead of reading past the end.
        QCOMPARE(help.value(0).value(0).toString(),
                 QStringLiteral("kyr/memory_debugging_kyr/pointer_error_detection_and_validity_checking.html"
                                "#suppress-an-error"));
        dialog.buttonBox()->button(QDialogButtonBox::Cancel)->click();
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }
};

CORVETH_TEST_MAIN(TestSuppressionDialog)
#include "tst_suppressiondialog.moc"
