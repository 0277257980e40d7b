/*
 * Fills an index by hand, types a text into the find dialog and checks which rows it lists, which
 * row is current and whether it jumps without asking. Without a session the index alone answers
 * within the search call; with one, a findfunction request goes out first and its result comes
 * later through the event loop. Jumps are observed through the dialog's requestJumpTo signal, so a
 * spy has to exist before the search or click that may emit it. A pending request also holds a
 * busy cursor on the application, which is state shared by all the tests and is therefore checked
 * during cleanup.
 */
#include "gui/projectfiles/findfileorfunction.h"
#include "gui/projectfiles/projectfilesindex.h"
#include "modelsession.h"
#include "testmain.h"
#include "testsupport.h"

#include "common/position.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

using namespace TestSupport;

namespace {

// The actions the system model is done with go from the event loop.
void deleteFinishedActions()
{
    // Objects released with deleteLater() wait for a DeferredDelete event, and a test function
    // does not return to the event loop in time. Sending just this event type, for all receivers,
    // deletes them here without running other queued work.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Expected type texts come from the conversion in IndexEntry, so the tests check which type a row
// has and not how that type is worded.
QString typeName(IndexEntry::Type type)
{
    return IndexEntry::typeToString(type);
}

// Reads the top-level rows in the order the tree holds them, so comparing the result checks the
// sorting and the number of rows along with the texts.
QStringList columnTexts(QTreeWidget *tree, int column)
{
    QStringList texts;
    for (int row = 0; row < tree->topLevelItemCount(); ++row)
        texts << tree->topLevelItem(row)->text(column);
    return texts;
}

} // namespace

// Qt Test calls init() and cleanup() around each test function and around each data row of
// automaticChoice(), so no row sees files added by another.
class TestFindFileOrFunction : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void automaticChoice_data();
    void automaticChoice();
    void noMatch();
    void fileRowsAndHelp();
    void debuggerRowIsChosenWithItsTwin();
    void debuggerFindsNothing();
    void aNewSearchCancelsThePendingOne();
    void aSearchPendingAtTheSessionsEndTakesItsBusyCursor();

private:
    // A local file of the index under its own path.
    QString addFile(const QString &name);
    void search(const QString &text);
    QTreeWidget *tree() const { return m_dialog->findChild<QTreeWidget *>(QStringLiteral("treeWidget")); }
    QLabel *status() const { return m_dialog->findChild<QLabel *>(QStringLiteral("label")); }
    // The tests use the result unchecked: a standard button that the box lacks would come back as
    // null.
    QPushButton *button(QDialogButtonBox::StandardButton which) const
    {
        return m_dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))->button(which);
    }

    // The dialog is built on a plain pointer to the index, so it is declared last: members are
    // destroyed in reverse order, and the dialog goes before the index.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ProjectFilesIndex> m_index;
    std::unique_ptr<FindFileOrFunction> m_dialog;
};

void TestFindFileOrFunction::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // A failed check here makes Qt Test skip the test function, while cleanup() still runs;
    // resetting the pointers that are still null does no harm.
    QVERIFY(m_dir->isValid());
    m_index = std::make_unique<ProjectFilesIndex>(nullptr, QStringList());
    m_dialog = std::make_unique<FindFileOrFunction>(m_index.get(), nullptr);
}

void TestFindFileOrFunction::cleanup()
{
    // The dialog goes before the index it points to, and the index before the directory with its
    // files. Deferred deletions are flushed after that, because the cursor check below needs
    // finished actions to be really gone.
    m_dialog.reset();
    m_index.reset();
    m_dir.reset();
    deleteFinishedActions();
    // Every busy cursor a search pushed is gone.
    QVERIFY(!QApplication::overrideCursor());
}

// Creates a real file and maps its path to itself, so the debugger path and the local path are
// equal. The returned full path is what tags must name and what a jump reports.
QString TestFindFileOrFunction::addFile(const QString &name)
{
    const QString path = m_dir->filePath(name);
    writeFile(path, "int x;\n");
    m_index->addPathMapping(path, path);
    return path;
}

// The dialog is shown before it searches, so a test can tell a dialog that closed itself after a
// choice from one that never opened.
void TestFindFileOrFunction::search(const QString &text)
{
    m_dialog->setSearchText(text);
    m_dialog->show();
    m_dialog->search();
}

// The rows separate the cases with one clear target from those left to the user. "view.cpp" also
// matches "moc_view.cpp", yet the plain file is chosen. "view" matches two ordinary files, so no
// jump happens. For "grid" the current row is the exact name, although "agrid.c" matches too and
// sorts before it.
void TestFindFileOrFunction::automaticChoice_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("chosen"); // empty: the list stays
    QTest::addColumn<QString>("current");
    QTest::newRow("one match") << QStringList{"main.c"} << "main" << "main.c" << "main.c";
    QTest::newRow("a file and its moc twin") << QStringList{"moc_view.cpp", "view.cpp"} << "view.cpp" << "view.cpp"
                                             << "view.cpp";
    QTest::newRow("two plain matches") << QStringList{"view.cpp", "view.h"} << "view" << "" << "view.cpp";
    QTest::newRow("three matches") << QStringList{"agrid.c", "grid", "grid.h"} << "grid" << "" << "grid";
}

void TestFindFileOrFunction::automaticChoice()
{
    QFETCH(QStringList, files);
    QFETCH(QString, text);
    QFETCH(QString, chosen);
    QFETCH(QString, current);
    for (const QString &file : files)
        addFile(file);
    // With no session the choice is made inside search(), so a spy created after it would miss the
    // jump.
    QSignalSpy jumps(m_dialog.get(), &FindFileOrFunction::requestJumpTo);
    search(text);
    // No system exists here, so the result depends on the index alone.
    QVERIFY(!VSystem2::instance());
    if (chosen.isEmpty()) {
        QCOMPARE(jumps.count(), 0);
        QVERIFY(m_dialog->isVisible());
        QCOMPARE(tree()->topLevelItemCount(), files.size());
        QCOMPARE(status()->text(), QStringLiteral("%1 Matches Found").arg(files.size()));
        QCOMPARE(tree()->currentItem()->text(0), current);
        QVERIFY(button(QDialogButtonBox::Ok)->isEnabled());
        QCOMPARE(m_dialog->focusWidget(), tree());
        // "&Show" takes the current row.
        button(QDialogButtonBox::Ok)->click();
        // The count was 0 before the click, so this one jump comes from the button.
        QCOMPARE(jumps.count(), 1);
        QCOMPARE(jumps.first().at(0).toString(), m_dir->filePath(current));
    } else {
        QCOMPARE(jumps.count(), 1);
        QCOMPARE(jumps.first().at(0).toString(), m_dir->filePath(chosen));
        // A file match has no line, which the signal reports as -1.
        QCOMPARE(jumps.first().at(1).toInt(), -1);
    }
    // Both ways end here: the dialog closes after an automatic choice and after the button.
    QVERIFY(!m_dialog->isVisible());
}

// With no rows there is nothing to show, so Ok is disabled and the focus goes to Close instead of
// the tree. The dialog stays open until the user closes it.
void TestFindFileOrFunction::noMatch()
{
    addFile(QStringLiteral("main.c"));
    search(QStringLiteral("nothing"));
    QCOMPARE(status()->text(), QStringLiteral("0 Matches Found"));
    QVERIFY(!button(QDialogButtonBox::Ok)->isEnabled());
    QCOMPARE(m_dialog->focusWidget(), button(QDialogButtonBox::Close));
    QVERIFY(m_dialog->isVisible());
    button(QDialogButtonBox::Close)->click();
    QVERIFY(!m_dialog->isVisible());
}

// Three matches of two types keep the automatic choice out of the way, so the columns can be read:
// 0 is the name, 1 the type, 2 the path and 3 the line. The function's row shows its signature
// "grid_init(int n)" and not the bare "grid_init".
void TestFindFileOrFunction::fileRowsAndHelp()
{
    const QString grid = addFile(QStringLiteral("grid.c"));
    m_index->addTags(grid, {IndexEntry(QStringLiteral("grid_init"), QStringLiteral("grid_init(int n)"), 7,
                                       IndexEntry::Function)});
    // A reported file without a local copy.
    m_index->addPathMapping(QStringLiteral("/nowhere/grid.h"), QStringLiteral("/nowhere/grid.h"));
    search(QStringLiteral("grid"));
    QCOMPARE(tree()->topLevelItemCount(), 3);
    QCOMPARE(status()->text(), QStringLiteral("3 Matches Found"));
    QCOMPARE(columnTexts(tree(), 0), QStringList({"grid.c", "grid.h", "grid_init(int n)"}));
    QCOMPARE(columnTexts(tree(), 1),
             QStringList({typeName(IndexEntry::File), typeName(IndexEntry::File), typeName(IndexEntry::Function)}));
    QCOMPARE(columnTexts(tree(), 3), QStringList({"-1", "-1", "7"}));
    QTreeWidgetItem *file = tree()->topLevelItem(0);
    QCOMPARE(file->text(2), grid);
    // The tooltip joins path and line with a colon even for a file, so the missing line appears as
    // ":-1"; the function below gives ":7".
    QCOMPARE(file->toolTip(2), grid + QStringLiteral(":-1"));
    QCOMPARE(file->toolTip(0), typeName(IndexEntry::File) + QStringLiteral(": grid.c"));
    QCOMPARE(file->text(4), grid);
    QTreeWidgetItem *function = tree()->topLevelItem(2);
    QCOMPARE(function->toolTip(0), typeName(IndexEntry::Function) + QStringLiteral(": grid_init(int n)"));
    QCOMPARE(function->toolTip(2), grid + QStringLiteral(":7"));

    QSignalSpy help(m_dialog.get(), &FindFileOrFunction::launchAssistant);
    button(QDialogButtonBox::Help)->click();
    QCOMPARE(help.value(0).value(0).toString(),
             QStringLiteral("kyr/source_code/find_files_or_functions.html#find-files-or-functions"));
    // Double-clicking (activating) a row jumps to it.
    QSignalSpy jumps(m_dialog.get(), &FindFileOrFunction::requestJumpTo);
    // Emitting the tree's signal directly avoids depending on whether the platform activates rows
    // with one click or two.
    emit tree()->itemActivated(function, 0);
    QCOMPARE(jumps.count(), 1);
    QCOMPARE(jumps.first().at(1).toInt(), 7);
    m_dialog->setIndexingInProgressWarning(true);
    // isVisibleTo() leaves out whether the dialog itself is on the screen, so the check holds even
    // if the jump above has closed it.
    QVERIFY(m_dialog->findChild<QLabel *>(QStringLiteral("mIndexingInProgressLabel"))->isVisibleTo(m_dialog.get()));
}

void TestFindFileOrFunction::debuggerRowIsChosenWithItsTwin()
{
    ModelSession session(2, true);
    session.far->answer(QStringLiteral("findfunction"), QStringLiteral("position-findfunction-solve.xml"));
    const QString solver = fixturePath(QStringLiteral("debugger-model/sources/solver.c"));
    m_index->addPathMapping(solver, solver);
    m_index->addTags(solver, {IndexEntry(QStringLiteral("work"), QStringLiteral("work"), 2, IndexEntry::Function)});
    QSignalSpy jumps(m_dialog.get(), &FindFileOrFunction::requestJumpTo);
    search(QStringLiteral("work"));
    // Asked of the current paused process, with the search text.
    QCOMPARE(session.describeLast(), QStringLiteral("findfunction debugger 0 yes: function=work"));
    // A missing override cursor is mapped to the arrow shape, so the comparison fails with a
    // message instead of dereferencing null.
    QCOMPARE(QApplication::overrideCursor() ? QApplication::overrideCursor()->shape() : Qt::ArrowCursor,
             Qt::BusyCursor);
    // The answer arrives through the event loop, so the jump cannot be expected right after
    // search().
    QVERIFY(waitUntil([&jumps] { return jumps.count() == 1; }));
    // The debugger's row and the index's row show one file: the debugger's wins.
    QCOMPARE(columnTexts(tree(), 0), QStringList({"*work", "work"}));
    QCOMPARE(columnTexts(tree(), 1),
             QStringList({typeName(IndexEntry::DebuggerExpression), typeName(IndexEntry::Function)}));
    QCOMPARE(jumps.first().at(0).toString(), solver);
    QCOMPARE(jumps.first().at(1).toInt(), 2);
    QVERIFY(!m_dialog->isVisible());
    // The cursor goes away with the finished action, which takes two steps: the queued work has to
    // run, then the deferred deletion.
    ModelSession::settle();
    deleteFinishedActions();
    QVERIFY(!QApplication::overrideCursor());
}

// Two index functions match "solve", so an empty answer from the debugger must not lead to a jump.
// The exact name becomes the current row.
void TestFindFileOrFunction::debuggerFindsNothing()
{
    ModelSession session(2, true);
    session.far->answer(QStringLiteral("findfunction"), QStringLiteral("position-findfunction-unknown.xml"));
    const QString grid = addFile(QStringLiteral("grid.c"));
    m_index->addTags(grid, {IndexEntry(QStringLiteral("solve"), QStringLiteral("solve"), 3, IndexEntry::Function),
                            IndexEntry(QStringLiteral("solve2"), QStringLiteral("solve2"), 9, IndexEntry::Function)});
    search(QStringLiteral("solve"));
    // While the request is pending the status reads "Please Wait...", so a text ending in "Found"
    // marks the end of the search.
    QVERIFY(waitUntil([this] { return status()->text().endsWith(QLatin1String("Found")); }));
    // No row of the debugger's; the list waits for the user.
    QCOMPARE(columnTexts(tree(), 0), QStringList({"solve", "solve2"}));
    QCOMPARE(tree()->currentItem()->text(0), QStringLiteral("solve"));
    QVERIFY(m_dialog->isVisible());
}

// Two requests are left unanswered and then answered by hand in the order they were sent, to show
// that the dialog listens to the second alone.
void TestFindFileOrFunction::aNewSearchCancelsThePendingOne()
{
    ModelSession session(2, true);
    const QString grid = addFile(QStringLiteral("grid.c"));
    m_index->addTags(grid, {IndexEntry(QStringLiteral("solve"), QStringLiteral("solve"), 3, IndexEntry::Function),
                            IndexEntry(QStringLiteral("solve2"), QStringLiteral("solve2"), 9, IndexEntry::Function)});
    // No rule: the first request stays unanswered.
    search(QStringLiteral("solve"));
    ModelSession::settle();
    // The request is kept, because its text and nodes are needed later to play an answer to
    // exactly this one.
    const SentText first = session.lastSent();
    QCOMPARE(first.name, QStringLiteral("findfunction"));
    search(QStringLiteral("solve2"));
    ModelSession::settle();
    // The cancel is looked for among all sent names, since the last one sent is already the new
    // findfunction.
    QVERIFY(session.sentNames().contains(QStringLiteral("cancel")));
    const SentText second = session.lastSent();
    QCOMPARE(second.name, QStringLiteral("findfunction"));
    QVERIFY(second.uid != first.uid);
    QCOMPARE(status()->text(), QStringLiteral("Please Wait..."));

    // A late answer to the first search fills nothing.
    session.far->playAnswer(QStringLiteral("position-findfunction-solve.xml"), first.text, first.nodes);
    ModelSession::settle();
    QCOMPARE(status()->text(), QStringLiteral("Please Wait..."));
    // The first answer would have added a row for the debugger's match, so an empty tree shows
    // that it was dropped.
    QCOMPARE(tree()->topLevelItemCount(), 0);

    QSignalSpy jumps(m_dialog.get(), &FindFileOrFunction::requestJumpTo);
    session.far->playAnswer(QStringLiteral("position-findfunction-unknown.xml"), second.text, second.nodes);
    QVERIFY(waitUntil([&jumps] { return jumps.count() == 1; }));
    // Only the second search's single match.
    QCOMPARE(columnTexts(tree(), 0), QStringList({"solve2"}));
    QCOMPARE(jumps.first().at(1).toInt(), 9);
    ModelSession::settle();
    deleteFinishedActions();
    QVERIFY(!QApplication::overrideCursor());
}

// The inner block ends the session while its request is open. The busy cursor must go with the
// pending action, or the application would keep it although no answer can come any more.
void TestFindFileOrFunction::aSearchPendingAtTheSessionsEndTakesItsBusyCursor()
{
    {
        ModelSession session(2, true);
        // No rule: the request stays unanswered until the session ends.
        search(QStringLiteral("solve"));
        ModelSession::settle();
        QCOMPARE(session.lastSent().name, QStringLiteral("findfunction"));
        QVERIFY(QApplication::overrideCursor());
    }
    deleteFinishedActions();
    QVERIFY(!QApplication::overrideCursor());
    // Searching again without a session answers at once.
    search(QStringLiteral("solve"));
    // The index is empty and there is nobody to ask, so no busy cursor may be left when search()
    // returns.
    QVERIFY(!QApplication::overrideCursor());
}

// The class with Q_OBJECT is defined in a .cpp file, so its moc output is included below, after
// the definition it needs.
CORVETH_TEST_MAIN(TestFindFileOrFunction)
#include "tst_findfileorfunction.moc"
