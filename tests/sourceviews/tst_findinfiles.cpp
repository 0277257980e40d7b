// Find in Files: the find tool proxy against the in-process portal (signal
// order, counters, cancel, a missing far object, a vanished portal) and the
// dialog over a temporary tree of indexed files (matching options, indexed
// files only, cancel, a new search over a running one, clicks, sorting,
// close, a search service that cannot be made or started).

#include "codeeditortesting.h"
#include "gui/projectfiles/projectfilesindex.h"
#include "gui/sourceviews/findinfilesdialog.h"
#include "gui/sourceviews/findtool.h"
#include "portal/portalservices.h"
#include "protocol/exceptionbase.h"
#include "remote/frontendlocalportal.h"
#include "testmain.h"
#include "testsupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStringListModel>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <memory>

using namespace TestSupport;

namespace {

// The front end's in-process portal, which can refuse to make the find
// tool's far object or fail every call, and which records each "init".
class FindTestPortal : public FrontendLocalPortal
{
public:
    // Zero lets creation go ahead. Any other value is what the proxy then returns from objectId(),
    // such as -2 in toolWithoutFarObject.
    int refuseWith = 0; // an error id to answer instead of creating
    bool failCalls = false;
    bool throwOnInit = false; // as a far slot that raised an error
    // The three last* fields hold the arguments of the latest "init" that was let through. Nothing
    // resets them between tests, so a test has to run its own search before it reads them.
    QString lastPattern;
    bool lastRegExp = false;
    bool lastCaseSensitive = false;

    // The refusal applies to FindToolImpl alone, so other far objects can still be made while
    // refuseWith is set.
    int createObject(const QString &className, PortalObject *obj) override
    {
        if (refuseWith != 0 && className == QLatin1String("FindToolImpl"))
            return refuseWith;
        return FrontendLocalPortal::createObject(className, obj);
    }

    // The order of the checks matters: failCalls wins over throwOnInit, and both leave before the
    // arguments are recorded, so a failed "init" never changes the last* fields.
    bool invoke(int id, const QString &slot, bool async, QGenericArgument a0, QGenericArgument a1,
                QGenericArgument a2, QGenericArgument a3, QGenericArgument a4, QGenericArgument a5,
                QGenericArgument a6, QGenericArgument a7, QGenericArgument a8, QGenericArgument a9) override
    {
        if (failCalls)
            return false;
        // The exception is thrown as a pointer, so a handler for ExceptionBase by value or by
        // reference would not catch it. Its text is what the "far error" row looks for in the
        // message box.
        if (throwOnInit && slot == QLatin1String("init"))
            throw new ExceptionBase(1, QStringLiteral("no search on this host"));
        if (slot == QLatin1String("init")) {
            // QGenericArgument hands over untyped addresses, so these casts hold only while "init"
            // passes a QString, a bool and another bool in positions 1 to 3. A changed signature
            // has to be followed here, as the compiler cannot notice a mismatch.
            lastPattern = *static_cast<const QString *>(a1.data());
            lastRegExp = *static_cast<const bool *>(a2.data());
            lastCaseSensitive = *static_cast<const bool *>(a3.data());
        }
        return FrontendLocalPortal::invoke(id, slot, async, a0, a1, a2, a3, a4, a5, a6, a7, a8, a9);
    }
};

// Every signal of a find tool, in order, as text; paths by file name.
void recordFindSignals(FindTool *tool, QStringList *log)
{
    // The tool is the context object as well as the sender, so the connections end with it. The
    // log is held as a plain pointer and must exist whenever a signal is emitted. Directories are
    // dropped because the temporary one differs in each run.
    QObject::connect(tool, &FindTool::hit, tool, [log](const QString &path, int line, const QString &text) {
        log->append(QStringLiteral("hit %1:%2 %3").arg(QFileInfo(path).fileName()).arg(line).arg(text));
    });
    QObject::connect(tool, &FindTool::progress, tool, [log](int done, int total) {
        log->append(QStringLiteral("progress %1 %2").arg(done).arg(total));
    });
    QObject::connect(tool, &FindTool::finished, tool, [log](int hits, int lines, int files) {
        log->append(QStringLiteral("finished %1 %2 %3").arg(hits).arg(lines).arg(files));
    });
}

// The rows of the result list as "name:line", sorted.
QStringList resultRows(const FindInFilesDialog &dialog)
{
    // Column 0 holds the file name and column 1 the line. Sorting is done on the joined text, so
    // the comparison does not depend on the order shown; "main.c:10" would come before "main.c:2".
    const auto *results = dialog.findChild<QTreeWidget *>(QStringLiteral("results"));
    QStringList rows;
    for (int i = 0; i < results->topLevelItemCount(); ++i)
        rows << results->topLevelItem(i)->text(0) + QLatin1Char(':') + results->topLevelItem(i)->text(1);
    rows.sort();
    return rows;
}

// Widgets are looked up by object name, so a renamed widget in the form needs the same change
// here. findChild() gives null for an unknown name, and the callers use the result directly.
QPushButton *searchButton(const FindInFilesDialog &dialog)
{
    return dialog.findChild<QPushButton *>(QStringLiteral("mSearchButton"));
}

QProgressBar *progressBar(const FindInFilesDialog &dialog)
{
    return dialog.findChild<QProgressBar *>(QStringLiteral("progressBar"));
}

// The name is the check box's object name: "caseSensitive", "regExp" or "wholeWordsOnly" in these
// tests.
void setOption(const FindInFilesDialog &dialog, const char *name, bool on)
{
    dialog.findChild<QCheckBox *>(QLatin1String(name))->setChecked(on);
}

const char mainSource[] = "int Foo = 1;\n"
                          "foo();\n"
                          "x a+b y\n"
                          "aab\n"
                          "foo.bar\n"
                          "fooxbar\n";

} // namespace

// One portal serves the whole run, while the directory and the index are made anew for each test.
// A test indexes files first, then builds a tool or a dialog, and steers failures through the
// portal's switches.
class tst_FindInFiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void toolReportsFileByFile();
    void toolEmptyListFinishesAtOnce();
    void toolCancelTakesEffectAtNextFile();
    void toolWithoutFarObject();
    void toolAfterPortalIsGone();
    void toolFarSignalsByExactSignature();

    void searchOptions_data();
    void searchOptions();
    void cancelStopsTheSearch();
    void newSearchStopsTheRunningOne();
    void closeStopsTheSearch();
    void emptyIndexFinishesAtOnce();
    void emptyStringKeepsRecentList();
    void clickJumpsToTheLine();
    void sortsLinesAsNumbersAndNamesByCodeUnits();
    void unavailableServiceReportedAndIdle_data();
    void unavailableServiceReportedAndIdle();

private:
    // This builds the path and creates nothing, which toolReportsFileByFile uses to name a file
    // that does not exist.
    QString path(const QString &name) const { return m_dir->filePath(name); }
    // Files f0.c ... f<n-1>.c, each with "foo" on line 1 and "bar" on line 2,
    // all indexed.
    void indexSeveralFiles(int count);

    // Created in initTestCase() and handed to Portal::setLocalPortal(). The test object keeps the
    // pointer to set the switches and never deletes it.
    FindTestPortal *m_portal = nullptr;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ProjectFilesIndex> m_index;
};

void tst_FindInFiles::initTestCase()
{
    // The tests create their tools with Portal::activePortal() but set the switches through
    // m_portal, so both have to be the same object before the first test runs.
    m_portal = new FindTestPortal;
    QVERIFY(Portal::setLocalPortal(m_portal));
}

void tst_FindInFiles::init()
{
    // The switches are cleared before each test because a failed check leaves a test function at
    // once, before it could put them back itself.
    m_portal->refuseWith = 0;
    m_portal->failCalls = false;
    m_portal->throwOnInit = false;
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // The index starts without files; whatever a dialog may search has to be added by the test.
    m_index = std::make_unique<ProjectFilesIndex>(nullptr, QStringList());
}

void tst_FindInFiles::cleanup()
{
    // The index goes first, while the files it maps still exist.
    m_index.reset();
    m_dir.reset();
}

// A failed QVERIFY returns from this helper alone. The calling test is marked as failed but
// carries on, possibly with fewer files than it asked for.
void tst_FindInFiles::indexSeveralFiles(int count)
{
    for (int i = 0; i < count; ++i) {
        const QString file = path(QStringLiteral("f%1.c").arg(i));
        QVERIFY(writeFile(file, "foo\nbar\n"));
        // Each path is mapped to itself, so the path the index knows is also the one that can be
        // opened.
        QVERIFY(m_index->addPathMapping(file, file));
    }
}

// ------------------------------------------------------------ the proxy

void tst_FindInFiles::toolReportsFileByFile()
{
    QVERIFY(writeFile(path("a.txt"), "foo\nbar\nfoo again\n"));
    // The file ends its lines with CR LF. The hit is expected as "foo", without a trailing
    // carriage return.
    QVERIFY(writeFile(path("b.txt"), "nothing\r\nfoo\r\n"));
    // The name in the middle is never written to disk. It gives no hit, yet it still takes its
    // progress step and is counted at the end.
    const QStringList files = {path("a.txt"), path("missing.txt"), path("b.txt")};

    FindTool tool(Portal::activePortal());
    QVERIFY(tool.objectId() >= 0);
    QStringList log;
    recordFindSignals(&tool, &log);
    QSignalSpy finished(&tool, &FindTool::finished);
    QVERIFY(tool.init(files, QStringLiteral("foo"), false, true));
    // init() only hands over the search; nothing may be reported before start().
    QVERIFY(log.isEmpty());
    QVERIFY(tool.start());
    // The first file is read within start(), the others one per loop turn.
    QCOMPARE(log, QStringList({"hit a.txt:1 foo", "hit a.txt:3 foo again", "progress 1 3"}));
    // The wait runs the event loop, which the remaining two files need in order to be read.
    QVERIFY(waitForSignals(finished));
    // The totals are 3 hits (two in a.txt, one in b.txt), 5 lines (3 + 0 + 2) and 3 files, the
    // missing one included.
    QCOMPARE(log, QStringList({"hit a.txt:1 foo", "hit a.txt:3 foo again", "progress 1 3", "progress 2 3",
                               "hit b.txt:2 foo", "progress 3 3", "finished 3 5 3"}));
}

void tst_FindInFiles::toolEmptyListFinishesAtOnce()
{
    FindTool tool(Portal::activePortal());
    QStringList log;
    recordFindSignals(&tool, &log);
    QVERIFY(tool.init({}, QStringLiteral("foo"), false, false));
    QVERIFY(tool.start());
    // The end is reported inside start(), so no event loop is needed before the check. There is no
    // progress line either, as there is no file to count.
    QCOMPARE(log, QStringList({"finished 0 0 0"}));
}

void tst_FindInFiles::toolCancelTakesEffectAtNextFile()
{
    QVERIFY(writeFile(path("a.txt"), "foo\nfoo\n"));
    QVERIFY(writeFile(path("b.txt"), "foo\n"));
    FindTool tool(Portal::activePortal());
    QStringList log;
    recordFindSignals(&tool, &log);
    QSignalSpy finished(&tool, &FindTool::finished);
    QVERIFY(tool.init({path("a.txt"), path("b.txt")}, QStringLiteral("foo"), false, false));
    QVERIFY(tool.start());
    // By now start() has read a.txt, so its two hits and its progress stand. The file b.txt adds
    // nothing, and the end reports 2 hits, 2 lines and 1 file although the list named 2 files.
    QVERIFY(tool.cancel());
    QVERIFY(waitForSignals(finished));
    QCOMPARE(log, QStringList({"hit a.txt:1 foo", "hit a.txt:2 foo", "progress 1 2", "finished 2 2 1"}));
}

void tst_FindInFiles::toolWithoutFarObject()
{
    m_portal->refuseWith = -2;
    // The expected warning has to be announced before the constructor that logs it. An announced
    // message that never arrives fails the test.
    QTest::ignoreMessage(QtWarningMsg, "FindToolImpl given object ID -2");
    FindTool tool(Portal::activePortal());
    QCOMPARE(tool.objectId(), -2);
    QSignalSpy finished(&tool, &FindTool::finished);
    // Each call says by its result that it did nothing, and no end signal follows. A caller that
    // waits for finished() must therefore look at these results first.
    QVERIFY(!tool.init({path("a.txt")}, QStringLiteral("foo"), false, false));
    QVERIFY(!tool.start());
    QVERIFY(!tool.cancel());
    // A queued signal gets its chance to arrive before the count is taken as zero.
    QCoreApplication::processEvents();
    QCOMPARE(finished.count(), 0);
}

void tst_FindInFiles::toolAfterPortalIsGone()
{
    // This test deletes its portal, so it makes one of its own; the shared one has to last for the
    // other tests.
    auto *portal = new FrontendLocalPortal;
    auto tool = std::make_unique<FindTool>(portal);
    QVERIFY(tool->objectId() >= 0);
    QVERIFY(tool->init({}, QStringLiteral("foo"), false, false));
    delete portal;
    QVERIFY(!tool->init({}, QStringLiteral("foo"), false, false));
    QVERIFY(!tool->start());
    QVERIFY(!tool->cancel());
    tool.reset(); // sends nothing to the deleted portal
}

void tst_FindInFiles::toolFarSignalsByExactSignature()
{
    FindTool tool(Portal::activePortal());
    QStringList log;
    recordFindSignals(&tool, &log);
    // The space after the comma makes this a different signature text, so the signal is dropped
    // and the log starts with the next one.
    tool.dispatchSignal(QStringLiteral("progress(int, int)"), {1, 2});
    // Arguments are converted to the parameter types: the text "3" becomes 3, and "x", which is no
    // number, becomes 0.
    tool.dispatchSignal(QStringLiteral("progress(int,int)"), {QStringLiteral("3"), QStringLiteral("x")});
    tool.dispatchSignal(QStringLiteral("hit(QString,int,QString)"), {QStringLiteral("/d/m.c"), 7, "t"});
    // A 64-bit 4 and a floating-point 5.0 arrive as the ints 4 and 5.
    tool.dispatchSignal(QStringLiteral("finished(int,int,int)"), {qint64(4), 5.0, 6});
    // The parameters fit finished(), but the name is unknown, so nothing is emitted.
    tool.dispatchSignal(QStringLiteral("done(int,int,int)"), {1, 2, 3});
    QCOMPARE(log, QStringList({"progress 3 0", "hit m.c:7 t", "finished 4 5 6"}));
}

// ------------------------------------------------------------ the dialog

void tst_FindInFiles::searchOptions_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("caseSensitive");
    QTest::addColumn<bool>("regExp");
    QTest::addColumn<bool>("wholeWords");
    // The last three columns are results. Whole words are searched by wrapping the text in a
    // pattern, so sentRegExp can be true in a row where regExp is false.
    QTest::addColumn<QString>("sentPattern");
    QTest::addColumn<bool>("sentRegExp");
    QTest::addColumn<QStringList>("rows");

    // The file util.h holds "FOO", so it appears here and drops out as soon as case counts.
    QTest::newRow("text, any case") << "foo" << false << false << false << "foo" << false
                                    << QStringList({"main.c:1", "main.c:2", "main.c:5", "main.c:6", "util.h:1"});
    QTest::newRow("text, case") << "foo" << true << false << false << "foo" << false
                                << QStringList({"main.c:2", "main.c:5", "main.c:6"});
    QTest::newRow("dot as text") << "foo.bar" << false << false << false << "foo.bar" << false
                                 << QStringList({"main.c:5"});
    QTest::newRow("dot as pattern") << "foo.bar" << false << true << false << "foo.bar" << true
                                    << QStringList({"main.c:5", "main.c:6"});
    // Taken as text, "fo*" needs a literal star, which no file contains.
    QTest::newRow("star as text") << "fo*" << false << false << false << "fo*" << false << QStringList();
    QTest::newRow("pattern, any case") << "^F" << false << true << false << "^F" << true
                                       << QStringList({"main.c:2", "main.c:5", "main.c:6", "util.h:1"});
    QTest::newRow("whole word, text escaped") << "a+b" << false << false << true << "\\b(a\\+b)\\b" << true
                                              << QStringList({"main.c:3"});
    QTest::newRow("whole word, pattern as is") << "a+b" << false << true << true << "\\b(a+b)\\b" << true
                                               << QStringList({"main.c:4"});
    QTest::newRow("whole word, case") << "foo" << true << false << true << "\\b(foo)\\b" << true
                                      << QStringList({"main.c:2", "main.c:5"});
}

void tst_FindInFiles::searchOptions()
{
    QFETCH(QString, text);
    QFETCH(bool, caseSensitive);
    QFETCH(bool, regExp);
    QFETCH(bool, wholeWords);
    QFETCH(QString, sentPattern);
    QFETCH(bool, sentRegExp);
    QFETCH(QStringList, rows);

    QVERIFY(writeFile(path("main.c"), mainSource));
    QVERIFY(writeFile(path("inc/util.h"), "FOO\n"));
    QVERIFY(writeFile(path("gone.c"), "foo\n"));
    // This file would match but is left out of the index below, so a row for it would show that
    // the dialog searched the directory instead of the index.
    QVERIFY(writeFile(path("unindexed.c"), "foo\n"));
    for (const char *name : {"main.c", "inc/util.h", "gone.c"})
        QVERIFY(m_index->addPathMapping(path(name), path(name)));
    // Indexed, then gone: counted for the progress, no hits.
    QVERIFY(QFile::remove(path("gone.c")));

    FindInFilesDialog dialog(m_index.get(), nullptr);
    setOption(dialog, "caseSensitive", caseSensitive);
    setOption(dialog, "regExp", regExp);
    setOption(dialog, "wholeWordsOnly", wholeWords);
    // The spy has to exist before the start, because a search can end inside
    // startSearchForString(), as it does for an empty index.
    QSignalSpy ended(&dialog, &FindInFilesDialog::searchFinished);
    dialog.startSearchForString(text);
    QVERIFY(waitForSignals(ended));

    QCOMPARE(m_portal->lastPattern, sentPattern);
    QCOMPARE(m_portal->lastRegExp, sentRegExp);
    QCOMPARE(m_portal->lastCaseSensitive, caseSensitive);
    QCOMPARE(resultRows(dialog), rows);
    QCOMPARE(ended.count(), 1);
    QCOMPARE(searchButton(dialog)->text(), QStringLiteral("&Search"));
    QVERIFY(progressBar(dialog)->isHidden());
    // A completed search leaves the hidden bar at 100, even with one of its files gone. A
    // cancelled one leaves it below its minimum.
    QCOMPARE(progressBar(dialog)->value(), 100);
    const auto *results = dialog.findChild<QTreeWidget *>(QStringLiteral("results"));
    for (int i = 0; i < results->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *row = results->topLevelItem(i);
        // Column 3 holds the folder of the file without its name, and column 2 the text of the
        // line.
        QCOMPARE(row->text(3), row->text(0) == QLatin1String("util.h") ? path("inc") : m_dir->path());
        QVERIFY(!row->text(2).isEmpty());
    }
}

void tst_FindInFiles::cancelStopsTheSearch()
{
    indexSeveralFiles(4);
    FindInFilesDialog dialog(m_index.get(), nullptr);
    QSignalSpy ended(&dialog, &FindInFilesDialog::searchFinished);
    QSignalSpy cancelled(&dialog, &FindInFilesDialog::cancelFind);
    dialog.startSearchForString(QStringLiteral("foo"));
    // Searching: the first file has been read.
    QCOMPARE(resultRows(dialog).size(), 1);
    QCOMPARE(searchButton(dialog)->text(), QStringLiteral("Cancel"));
    QVERIFY(progressBar(dialog)->isVisible());
    // One of four files has been read: 1 * 100 / 4 = 25.
    QCOMPARE(progressBar(dialog)->value(), 25);

    // The same button starts and cancels a search; its text tells which of the two a click will
    // do.
    QTest::mouseClick(searchButton(dialog), Qt::LeftButton);
    QCOMPARE(cancelled.count(), 1);
    QCOMPARE(searchButton(dialog)->text(), QStringLiteral("&Search"));
    QVERIFY(progressBar(dialog)->isHidden());
    // One below the minimum is where QProgressBar stands after a reset, with no progress to show.
    QCOMPARE(progressBar(dialog)->value(), progressBar(dialog)->minimum() - 1);
    // The far search went with its proxy: nothing more arrives.
    QCoreApplication::processEvents();
    // Files are read one per turn of the event loop, so a search still alive would add rows during
    // these turns.
    QCoreApplication::processEvents();
    QCOMPARE(resultRows(dialog).size(), 1);
    // A cancelled search never reports searchFinished; cancelFind is the signal that marks its
    // end.
    QCOMPARE(ended.count(), 0);
}

void tst_FindInFiles::newSearchStopsTheRunningOne()
{
    indexSeveralFiles(3);
    FindInFilesDialog dialog(m_index.get(), nullptr);
    QSignalSpy ended(&dialog, &FindInFilesDialog::searchFinished);
    dialog.startSearchForString(QStringLiteral("foo"));
    QCOMPARE(resultRows(dialog).size(), 1);
    // The second search starts without a cancel in between. Remains of the first would show as the
    // row "f0.c:1" or as a second end signal.
    dialog.startSearchForString(QStringLiteral("bar"));
    QVERIFY(waitForSignals(ended));
    QCOMPARE(ended.count(), 1);
    QCOMPARE(resultRows(dialog), QStringList({"f0.c:2", "f1.c:2", "f2.c:2"}));
}

void tst_FindInFiles::closeStopsTheSearch()
{
    indexSeveralFiles(3);
    FindInFilesDialog dialog(m_index.get(), nullptr);
    QSignalSpy ended(&dialog, &FindInFilesDialog::searchFinished);
    QSignalSpy cancelled(&dialog, &FindInFilesDialog::cancelFind);
    dialog.startSearchForString(QStringLiteral("foo"));
    QVERIFY(dialog.isVisible());
    // Closing during a search acts like the cancel button: one cancelFind, no searchFinished, and
    // the button is back at its idle text.
    QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("closePushButton")), Qt::LeftButton);
    QVERIFY(dialog.isHidden());
    QCOMPARE(cancelled.count(), 1);
    QCOMPARE(searchButton(dialog)->text(), QStringLiteral("&Search"));
    QCoreApplication::processEvents();
    QCOMPARE(ended.count(), 0);
    // Hiding clears nothing.
    QCOMPARE(resultRows(dialog).size(), 1);
}

void tst_FindInFiles::emptyIndexFinishesAtOnce()
{
    FindInFilesDialog dialog(m_index.get(), nullptr);
    QSignalSpy ended(&dialog, &FindInFilesDialog::searchFinished);
    dialog.startSearchForString(QStringLiteral("foo"));
    // The end arrives before startSearchForString() returns, so the test does not wait. The bar
    // never gets going and stays one below its minimum instead of at 100.
    QCOMPARE(ended.count(), 1);
    QCOMPARE(progressBar(dialog)->value(), progressBar(dialog)->minimum() - 1);
    QVERIFY(progressBar(dialog)->isHidden());
    QCOMPARE(searchButton(dialog)->text(), QStringLiteral("&Search"));
}

void tst_FindInFiles::emptyStringKeepsRecentList()
{
    FindInFilesDialog dialog(m_index.get(), nullptr);
    QComboBox *field = dialog.searchComboBox();
    // The list gets one entry and the field a different text, so that clearing the field can be
    // told apart from changing the list.
    field->addItem(QStringLiteral("earlier"));
    field->setEditText(QStringLiteral("typed"));
    QSignalSpy cancelled(&dialog, &FindInFilesDialog::cancelFind);
    dialog.startSearchForString(QString());
    QVERIFY(field->currentText().isEmpty());
    // The empty string empties the field and opens the dialog, but it is not added to the recent
    // entries.
    QCOMPARE(field->count(), 1);
    QVERIFY(dialog.isVisible());
    // The search button does nothing for an empty field.
    QTest::mouseClick(searchButton(dialog), Qt::LeftButton);
    QCOMPARE(searchButton(dialog)->text(), QStringLiteral("&Search"));
    QVERIFY(progressBar(dialog)->isHidden());
}

void tst_FindInFiles::clickJumpsToTheLine()
{
    QVERIFY(writeFile(path("main.c"), mainSource));
    QVERIFY(m_index->addPathMapping(path("main.c"), path("main.c")));
    FindInFilesDialog dialog(m_index.get(), nullptr);
    QSignalSpy ended(&dialog, &FindInFilesDialog::searchFinished);
    dialog.startSearchForString(QStringLiteral("a+b"));
    QVERIFY(waitForSignals(ended));
    // The position of the cell is needed next, and it is settled once the window has been shown.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    auto *results = dialog.findChild<QTreeWidget *>(QStringLiteral("results"));
    QCOMPARE(results->topLevelItemCount(), 1);
    QSignalSpy jumps(&dialog, &FindInFilesDialog::jumpTo);
    // The click goes to the text column, yet the jump still has to carry the full path and the
    // line number.
    const QRect cell = results->visualRect(results->model()->index(0, 2));
    // Item views take mouse events through their viewport, and visualRect() gives its coordinates
    // relative to it.
    QTest::mouseClick(results->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    QCOMPARE(jumps.count(), 1);
    QCOMPARE(jumps.first().at(0).toString(), QDir(m_dir->path()).absolutePath() + QStringLiteral("/main.c"));
    QCOMPARE(jumps.first().at(1).toInt(), 3);
}

void tst_FindInFiles::sortsLinesAsNumbersAndNamesByCodeUnits()
{
    FindInFilesDialog dialog(m_index.get(), nullptr);
    auto *results = dialog.findChild<QTreeWidget *>(QStringLiteral("results"));
    // Rows are added directly, without a search. Sorted as text the lines would come as 10, 100,
    // 9; sorted as numbers they come as 9, 10, 100.
    dialog.addHit(QStringLiteral("/d/a.c"), 10, QStringLiteral("x"));
    dialog.addHit(QStringLiteral("/d/B.c"), 9, QStringLiteral("y"));
    dialog.addHit(QStringLiteral("/d/a.c"), 100, QStringLiteral("z"));
    results->sortByColumn(1, Qt::AscendingOrder);
    QCOMPARE(results->topLevelItem(0)->text(1), QStringLiteral("9"));
    QCOMPARE(results->topLevelItem(1)->text(1), QStringLiteral("10"));
    QCOMPARE(results->topLevelItem(2)->text(1), QStringLiteral("100"));
    results->sortByColumn(0, Qt::AscendingOrder);
    // The code unit of "B" is 66 and that of "a" is 97, so the capital comes first. An order by
    // language rules would put a.c on top.
    QCOMPARE(results->topLevelItem(0)->text(0), QStringLiteral("B.c"));
    QCOMPARE(results->topLevelItem(0)->text(3), QStringLiteral("/d"));
    // Unlike closing the dialog, reset() removes the rows.
    dialog.reset();
    QCOMPARE(results->topLevelItemCount(), 0);
}

void tst_FindInFiles::unavailableServiceReportedAndIdle_data()
{
    QTest::addColumn<int>("refuseWith");
    QTest::addColumn<bool>("failCalls");
    QTest::addColumn<bool>("throwOnInit");
    QTest::addColumn<QString>("reason");
    // The first two rows refuse the far object. The number answered in place of an id has to
    // reappear in the message shown to the user.
    QTest::newRow("unknown class") << -2 << false << false << "(error -2)";
    QTest::newRow("no free id") << -3 << false << false << "(error -3)";
    QTest::newRow("calls fail") << 0 << true << false << "did not answer";
    QTest::newRow("far error") << 0 << false << true << "no search on this host";
}

void tst_FindInFiles::unavailableServiceReportedAndIdle()
{
    QFETCH(int, refuseWith);
    QFETCH(bool, failCalls);
    QFETCH(bool, throwOnInit);
    QFETCH(QString, reason);
    indexSeveralFiles(2);
    FindInFilesDialog dialog(m_index.get(), nullptr);
    QSignalSpy ended(&dialog, &FindInFilesDialog::searchFinished);
    // The switches are set after the dialog has been built, so the failure belongs to the start of
    // the search and not to the dialog's construction.
    m_portal->refuseWith = refuseWith;
    m_portal->failCalls = failCalls;
    m_portal->throwOnInit = throwOnInit;
    // This warning comes only with a refused object. The other rows must not announce it, since an
    // announced message that stays away fails the test.
    if (refuseWith)
        QTest::ignoreMessage(QtWarningMsg, qPrintable(QStringLiteral("FindToolImpl given object ID %1").arg(refuseWith)));

    QString reported;
    // The handler goes in along with the call that brings up the box, so the box is read and
    // accepted without a user.
    answerNextModal(
        [&](QWidget *modal) {
            if (auto *box = qobject_cast<QMessageBox *>(modal)) {
                reported = box->text();
                box->accept();
            }
        },
        [&] { dialog.startSearchForString(QStringLiteral("foo")); });

    QVERIFY2(reported.contains(QStringLiteral("could not be started")), qPrintable(reported));
    QVERIFY2(reported.contains(reason), qPrintable(reported));
    QCOMPARE(searchButton(dialog)->text(), QStringLiteral("&Search"));
    QVERIFY(progressBar(dialog)->isHidden());
    // A search that never started does not count as finished.
    QCOMPARE(ended.count(), 0);

    // The next search, with the service back, runs.
    m_portal->refuseWith = 0;
    m_portal->failCalls = false;
    m_portal->throwOnInit = false;
    dialog.startSearchForString(QStringLiteral("bar"));
    QVERIFY(waitForSignals(ended));
    QCOMPARE(resultRows(dialog), QStringList({"f0.c:2", "f1.c:2"}));
}

CORVETH_TEST_MAIN(tst_FindInFiles)
CORVETH_TEST_SERVICES(tst_FindInFiles, registerPortalServices();)
#include "tst_findinfiles.moc"
