/*
 * Drives the two CSV exports, the table form and the list form, with answers built by hand and
 * compares the bytes of the files they leave. A test opens the destination, names the processes it
 * expects, delivers their answers and reads the file after the action is gone. The table form
 * parks answers in piece files until the last one is in, then joins them in row order; the list
 * form writes in order of arrival. The piece folder is shared by the tests through TMPDIR, so
 * cleanup puts that variable back and checks that no piece is left.
 */
#include "debugger/gui/arrays/mdaexportcsvaction.h"
#include "debugger/gui/arrays/mdaexportlistaction.h"

#include "exporttesting.h"
#include "gui/actor.h"
#include "tests/support/testmain.h"
#include "tests/support/testsupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace ExportTesting;

namespace {

// The second argument of addRange is not itself a rank here: ranks(4) stands for 0 to 3, and the
// exports below are complete once those four have answered.
ProcessSet ranks(int count)
{
    ProcessSet set;
    set.addRange(0, count);
    return set;
}

// Row band `rank` of an 8 x 3 table whose cell (i, j) holds 100 i + j:
// rows 2 rank and 2 rank + 1, in one run.
QExplicitlySharedDataPointer<ArrayResponse> rowBand(int rank)
{
    // Rank 2 gets rows 4 and 5, so its text is 400,401,402,500,501,502 and its box runs from (4,
    // 0) to (5, 2). The end corners of boxes and runs are inclusive.
    QStringList values;
    for (int i = 2 * rank; i < 2 * rank + 2; ++i) {
        for (int j = 0; j < 3; ++j)
            values.append(QString::number(100 * i + j));
    }
    const quint64 first = quint64(2 * rank);
    return answer(rank, { block(rank, index({ first, 0 }), index({ first + 1, 2 }),
                                { textRun(index({ first, 0 }), index({ first + 1, 2 }), values.join(',')) }) });
}

const char rowBandsFile[] = "0,1,2\n100,101,102\n200,201,202\n300,301,302\n"
                            "400,401,402\n500,501,502\n600,601,602\n700,701,702\n";

} // namespace

class TestMDAExportCSVAction : public QObject
{
    Q_OBJECT

private:
    // Pieces and exported files get folders of their own, so that a finished CSV file is never
    // counted as a piece. Both last as long as the test object, across its tests.
    QTemporaryDir m_pieceDir;
    QTemporaryDir m_outDir;

    QString outPath(const QString &name) const { return m_outDir.filePath(name); }
    QStringList piecesLeft() const
    {
        // If the piece names changed, this list would be empty and the checks for leftovers would
        // pass for nothing; the tests that count 3 and 2 pieces in mid-export would then fail and
        // show it.
        return QDir(m_pieceDir.path()).entryList({ QStringLiteral("morvane*.csv") }, QDir::Files);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_pieceDir.isValid() && m_outDir.isValid());
        // The piece files go to the temporary folder: this test's own.
        qputenv("TMPDIR", QFile::encodeName(m_pieceDir.path()));
        // Proves that the variable took effect before an export makes its first piece. The
        // canonical path is compared because the temporary folder may itself be reached through a
        // link.
        QCOMPARE(QDir::tempPath(), QDir(m_pieceDir.path()).canonicalPath());
    }

    void cleanup()
    {
        // Boxes and TMPDIR are put right before the check, because a failing QVERIFY returns at
        // once and would hand the leftovers to the next test. Tests that count exactly one box
        // depend on starting with none.
        dropQueuedBoxes();
        qputenv("TMPDIR", QFile::encodeName(m_pieceDir.path()));
        QVERIFY(piecesLeft().isEmpty());
    }

    void tableOfOneBlock_data()
    {
        QTest::addColumn<bool>("commaSpace");
        QTest::addColumn<QByteArray>("expected");
        // The separator at the end of a row gives way to the line break as a whole, blank
        // included: "3, 4" across the row end becomes "3", a line break and "4".
        QTest::newRow(",") << false << QByteArray("1,2,3\n4,5,6\n");
        QTest::newRow(", ") << true << QByteArray("1, 2, 3\n4, 5, 6\n");
    }

    void tableOfOneBlock()
    {
        QFETCH(bool, commaSpace);
        QFETCH(QByteArray, expected);
        Actor actor;
        auto *action = new MDAExportCSVAction(&actor);
        const QString path = outPath(QStringLiteral("one.csv"));
        QVERIFY(action->open(path));
        action->addExpectedProcesses(ProcessSet(0));
        const QString text = commaSpace ? QStringLiteral("1, 2, 3, 4, 5, 6") : QStringLiteral("1,2,3,4,5,6");
        deliver(action, answer(0, { block(0, index({ 0, 0 }), index({ 1, 2 }),
                                          { textRun(index({ 0, 0 }), index({ 1, 2 }), text, commaSpace) }) }));
        QVERIFY(action->isComplete());
        // The file is read only after the action is destroyed, so the comparison does not depend
        // on when the action writes out or closes it.
        delete action;
        QCOMPARE(TestSupport::fileContentsOf(path), expected);
        QVERIFY(queuedBoxes().isEmpty());
    }

    // Four ranks answer row bands in any order; the file has them in row
    // order. Nothing reaches the file before the last answer.
    void rowBandsInRowOrder()
    {
        Actor actor;
        auto *action = new MDAExportCSVAction(&actor);
        const QString path = outPath(QStringLiteral("bands.csv"));
        QVERIFY(TestSupport::writeFile(path, "old\n"));
        QVERIFY(action->open(path));
        action->addExpectedProcesses(ranks(4));
        // Rank 1 is held back, so the export already has later bands and must neither write them
        // nor leave out the missing one.
        for (int rank : { 2, 0, 3 })
            deliver(action, rowBand(rank));
        QCOMPARE(piecesLeft().size(), 3);
        QCOMPARE(TestSupport::fileContentsOf(path), QByteArray("old\n"));
        // The last expected answer starts the joining by itself: the pieces are gone while the
        // action is still alive.
        deliver(action, rowBand(1));
        QVERIFY(action->isComplete());
        QVERIFY(piecesLeft().isEmpty());
        delete action;
        QCOMPARE(TestSupport::fileContentsOf(path), QByteArray(rowBandsFile));
    }

    // Blocks that start on the same row stand side by side; runs that end
    // inside a row and a row split across runs keep their separators.
    void blocksSideBySide()
    {
        Actor actor;
        auto *action = new MDAExportCSVAction(&actor);
        const QString path = outPath(QStringLiteral("side.csv"));
        QVERIFY(action->open(path));
        action->addExpectedProcesses(ranks(2));
        // The right half comes first. Its second run goes on in the order of the block, not of the
        // table: after (0, 3) comes (1, 2), so d ends row 0 and g and h fill row 1.
        deliver(action, answer(1, { block(1, index({ 0, 2 }), index({ 1, 3 }),
                                          { textRun(index({ 0, 2 }), index({ 0, 2 }), "c"),
                                            textRun(index({ 0, 3 }), index({ 1, 3 }), "d, g, h", true) }) }));
        deliver(action, answer(0, { block(0, index({ 0, 0 }), index({ 1, 1 }),
                                          { textRun(index({ 0, 0 }), index({ 1, 1 }), "a,b,e,f") }) }));
        delete action;
        QCOMPARE(TestSupport::fileContentsOf(path), QByteArray("a,b, c, d\ne,f, g, h\n"));
    }

    // Quoted values holding a quote or a comma, in a run split across rows
    // and in a whole one.
    void quotedValueHoldingAQuote()
    {
        Actor actor;
        auto *action = new MDAExportCSVAction(&actor);
        const QString path = outPath(QStringLiteral("quoted.csv"));
        QVERIFY(action->open(path));
        action->addExpectedProcesses(ranks(2));
        // Split across two rows, and whole.
        deliver(action, answer(0, { block(0, index({ 0, 0 }), index({ 1, 1 }),
                                          { textRun(index({ 0, 0 }), index({ 1, 1 }),
                                                    "\"say \"\"hi\"\"\",\"x\",\"y\",\"z\"", false, true) }) }));
        // The first value reads a",x once unquoted. Its doubled quote does not end it and its
        // comma does not part it, so the row still has two values.
        deliver(action, answer(1, { block(1, index({ 2, 0 }), index({ 2, 1 }),
                                          { textRun(index({ 2, 0 }), index({ 2, 1 }), "\"a\"\",x\",\"b\"", false,
                                                    true) }) }));
        delete action;
        QCOMPARE(TestSupport::fileContentsOf(path),
                 QByteArray("\"say \"\"hi\"\"\",\"x\"\n\"y\",\"z\"\n\"a\"\",x\",\"b\"\n"));
    }

    void oneDimensionalSliceOneValuePerLine()
    {
        Actor actor;
        auto *action = new MDAExportCSVAction(&actor);
        const QString path = outPath(QStringLiteral("vector.csv"));
        QVERIFY(action->open(path));
        action->addExpectedProcesses(ProcessSet(0));
        // With a single dimension there are no columns to put side by side, so each ", " of the
        // run turns into a line break.
        deliver(action, answer(0, { block(0, index({ 0 }), index({ 2 }),
                                          { textRun(index({ 0 }), index({ 2 }), "7, 8, 9", true) }) }));
        delete action;
        QCOMPARE(TestSupport::fileContentsOf(path), QByteArray("7\n8\n9\n"));
    }

    // A cancelled export and one whose viewer closes leave no piece file and
    // the old destination as it was.
    void unfinishedExportLeavesNothing_data()
    {
        QTest::addColumn<bool>("closeViewer");
        QTest::newRow("cancelled") << false;
        QTest::newRow("viewer closed") << true;
    }

    void unfinishedExportLeavesNothing()
    {
        QFETCH(bool, closeViewer);
        // Held by a pointer so that the actor can be destroyed in the middle of the export, as
        // happens when its viewer closes.
        auto actor = std::make_unique<Actor>();
        auto *action = new MDAExportCSVAction(actor.get());
        // A folder of its own lets the listing at the end name the one file that may be there;
        // hidden files are listed too, to find a temporary file left beside the destination.
        QTemporaryDir outDir;
        const QString path = outDir.filePath(QStringLiteral("unfinished.csv"));
        QVERIFY(TestSupport::writeFile(path, "old\n"));
        QVERIFY(action->open(path));
        action->addExpectedProcesses(ranks(4));
        deliver(action, rowBand(0));
        deliver(action, rowBand(3));
        QCOMPARE(piecesLeft().size(), 2);
        if (closeViewer) {
            // The actor takes its action with it, so the action must not be used or deleted after
            // this. Cancelling does not destroy the action, which is why the other branch deletes
            // it.
            actor.reset();
        } else {
            action->cancel();
            delete action;
        }
        QVERIFY(piecesLeft().isEmpty());
        QCOMPARE(TestSupport::fileContentsOf(path), QByteArray("old\n"));
        QCOMPARE(QDir(outDir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{ "unfinished.csv" });
    }

    void devFullIsAnExportError()
    {
        Actor actor;
        auto *action = new MDAExportCSVAction(&actor);
        // The device opens like a file but refuses each write for lack of space, so the failure
        // can only come up while the table is written.
        QVERIFY(action->open(QStringLiteral("/dev/full")));
        action->addExpectedProcesses(ranks(4));
        for (int rank : { 0, 1, 2, 3 })
            deliver(action, rowBand(rank));
        QVERIFY(action->hasFailed());
        const QStringList boxes = queuedBoxes();
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes.first().startsWith("Export Error|"), qPrintable(boxes.first()));
        QVERIFY2(boxes.first().contains("No space left on device"), qPrintable(boxes.first()));
        delete action;
        QVERIFY(QFileInfo(QStringLiteral("/dev/full")).exists());
        // An export that put a new file in the place of its destination would have left a plain
        // file here instead of the device.
        QVERIFY(!QFileInfo(QStringLiteral("/dev/full")).isFile());
    }

    // A piece that cannot be made, or that is gone when the pieces are
    // joined, ends the export in one "Export Error"; the old file stays.
    void brokenPieceIsAnExportError_data()
    {
        QTest::addColumn<bool>("pieceRemoved");
        QTest::newRow("cannot be made") << false;
        QTest::newRow("cannot be read back") << true;
    }

    void brokenPieceIsAnExportError()
    {
        QFETCH(bool, pieceRemoved);
        Actor actor;
        auto *action = new MDAExportCSVAction(&actor);
        const QString path = outPath(QStringLiteral("broken.csv"));
        QVERIFY(TestSupport::writeFile(path, "old\n"));
        QVERIFY(action->open(path));
        action->addExpectedProcesses(ranks(4));
        deliver(action, rowBand(0));
        // Only rank 0 has answered, so the first piece is its piece. Either that file vanishes
        // before the joining, or TMPDIR now names a folder that does not exist and ranks 1 to 3
        // cannot make theirs. Three failing answers must still give one box, and cleanup checks
        // that the piece of rank 0 is gone.
        if (pieceRemoved)
            QVERIFY(QFile::remove(action->pieces().first().first()));
        else
            qputenv("TMPDIR", QFile::encodeName(m_pieceDir.filePath("missing/folder")));
        for (int rank : { 1, 2, 3 })
            deliver(action, rowBand(rank));
        QVERIFY(action->hasFailed());
        const QStringList boxes = queuedBoxes();
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes.first().startsWith("Export Error|"), qPrintable(boxes.first()));
        delete action;
        QCOMPARE(TestSupport::fileContentsOf(path), QByteArray("old\n"));
    }

    void openFailsWithoutAFolder()
    {
        // The actor is declared first and so destroyed last: an actor deletes the actions it still
        // has, which must not happen to these two on the stack.
        Actor actor;
        MDAExportCSVAction csv(&actor);
        QVERIFY(!csv.open(outPath(QStringLiteral("no/such/folder/x.csv"))));
        MDAExportListAction list(&actor, ArrayExpression(QStringLiteral("a[$i]")));
        QVERIFY(!list.open(outPath(QStringLiteral("no/such/folder/x.csv"))));
    }

    // --------------------------------------------------------- list form

    void listOfTwoByTwo_data()
    {
        QTest::addColumn<bool>("columnMajor");
        QTest::addColumn<QByteArray>("expected");
        // The second value, 20, sits at (0, 1) of the answer. Row major makes that i = 1, j = 2;
        // column major lets the first index run fastest and makes it i = 2, j = 1.
        QTest::newRow("row major") << false << QByteArray("\"i\",\"j\",\"value\"\n1,1,10\n1,2,20\n2,1,30\n2,2,40\n");
        QTest::newRow("column major") << true
                                      << QByteArray("\"i\",\"j\",\"value\"\n1,1,10\n2,1,20\n1,2,30\n2,2,40\n");
    }

    void listOfTwoByTwo()
    {
        QFETCH(bool, columnMajor);
        QFETCH(QByteArray, expected);
        Actor actor;
        // The bounds 1 to 2 are those of the program's array, while boxes count from 0: the list
        // adds the lower bound, so place (0, 0) is written as 1,1.
        const ArrayExpression definition(QStringLiteral("a[$i][$j]"), { "i", "j" }, 0, { 1, 1 }, { 2, 2 }, {},
                                         false, {}, {}, QString(), QString());
        auto *action = new MDAExportListAction(&actor, definition);
        const QString path = outPath(QStringLiteral("list.csv"));
        QVERIFY(action->open(path));
        action->addExpectedProcesses(ProcessSet(0));
        deliver(action, answer(0, { block(0, index({ 0, 0 }), index({ 1, 1 }),
                                          { textRun(index({ 0, 0 }), index({ 1, 1 }), "10,20,30,40") }) },
                               columnMajor));
        delete action;
        QCOMPARE(TestSupport::fileContentsOf(path), expected);
    }

    void listOfBlanksAndQuotes()
    {
        Actor actor;
        const ArrayExpression definition(QStringLiteral("s[$k]"), { "k" }, 0, { 0 }, { 4 }, {}, false, {}, {},
                                         QString(), QString());
        auto *action = new MDAExportListAction(&actor, definition);
        const QString path = outPath(QStringLiteral("blanks.csv"));
        QVERIFY(action->open(path));
        action->addExpectedProcesses(ranks(2));
        // A run made from a count instead of a text stands for values that are missing: each of
        // its three places gets a line with its index and nothing after the comma.
        deliver(action, answer(1, { block(1, index({ 2 }), index({ 4 }),
                                          { ArrayRun(index({ 2 }), index({ 4 }), 3, false) }) }));
        // Rank 0 answers second and its lines come second, after indexes 2 to 4: the list form
        // does not sort, since each line carries its own index.
        deliver(action, answer(0, { block(0, index({ 0 }), index({ 1 }),
                                          { textRun(index({ 0 }), index({ 1 }), "\"say \"\"hi\"\"\",\"x\"", false,
                                                    true) }) }));
        delete action;
        QCOMPARE(TestSupport::fileContentsOf(path),
                 QByteArray("\"k\",\"value\"\n2,\n3,\n4,\n0,\"say \"\"hi\"\"\"\n1,\"x\"\n"));
    }

    void listToDevFullIsAnExportError()
    {
        Actor actor;
        auto *action = new MDAExportListAction(&actor, ArrayExpression(QStringLiteral("a[$i]"), { "i" }, 0, { 0 },
                                                                       { 2 }, {}, false, {}, {}, {}, {}));
        QVERIFY(action->open(QStringLiteral("/dev/full")));
        action->addExpectedProcesses(ProcessSet(0));
        deliver(action, answer(0, { block(0, index({ 0 }), index({ 2 }),
                                          { textRun(index({ 0 }), index({ 2 }), "1,2,3") }) }));
        // Looked at before the action is deleted, so the write error has to come out with the last
        // answer and not only when the file is closed by the destructor.
        const QStringList boxes = queuedBoxes();
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes.first().startsWith("Export Error|"), qPrintable(boxes.first()));
        delete action;
    }
};

// The form with a GUI is needed, because the exports queue message boxes and queuedBoxes looks
// through the widgets of QApplication.
CORVETH_TEST_MAIN(TestMDAExportCSVAction)
#include "tst_mdaexportcsvaction.moc"
