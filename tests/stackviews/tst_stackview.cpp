// The parallel stack view over small trees: the expansion it chooses for a
// new tree and the user's expansion and scroll position it keeps across
// one, its context and header menus, choosing rows, and the clipboard, CSV
// and XML exports with their failures.

#include "stacktree.h"

#include "debugger/gui/stacks/parallelstackview.h"
#include "debugger/gui/stacks/parallelstackviewmodel.h"

#include "dialogtesting.h"
#include "tests/support/testmain.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <memory>

using StackTree::frame;
using StackTree::rowOf;

namespace {

// A view with a count column and a hidden "Secret" column that records
// the rows chosen and may add a menu entry of its own.
class TestView : public ParallelStackView
{
public:
    // The tests hand in a freshly allocated model and reach it afterwards through stackModel().
    explicit TestView(ParallelStackViewModel *model) : ParallelStackView(model) {}

    // Records the item before looking at addEntry, so a menu opened off any row shows up in
    // hookItems as a null entry. No separator is added here; contextMenuEntries() expects the view
    // to put one after the entry.
    void addItemActions(QMenu *menu, PSVModelItem *item) override
    {
        hookItems << item;
        if (addEntry)
            menu->addAction(QStringLiteral("Own Entry"));
    }
    // Plain indexes are kept, not persistent ones, so they compare correctly only until the next
    // setPsvData().
    void indexChosen(const QModelIndex &index) override { chosen << index; }

    // Off by default, because contextMenuEntries() compares whole entry lists and an extra entry
    // would change each of them.
    bool addEntry = false;
    QList<PSVModelItem *> hookItems;
    QList<QModelIndex> chosen;
};

// Builds the model for the export tests. Function is column 0, so Count becomes column 1 and
// Secret column 2; tableTexts() hides Secret by that number. The column is not hidden here.
ParallelStackViewModel *modelWithColumns()
{
    auto *model = new ParallelStackViewModel;
    // The cell is the number of direct children: in tableTexts() "main" shows 1 and its leaf 0.
    model->addColumn(
        QStringLiteral("Count"),
        [](PSVModelItem *item, PSVModelItem *, const ParallelStackViewModel *) { return item->childCount(); },
        nullptr, 40);
    model->addColumn(
        QStringLiteral("Secret"),
        [](PSVModelItem *, PSVModelItem *, const ParallelStackViewModel *) { return QStringLiteral("s"); }, nullptr,
        40);
    return model;
}

// The texts of the menu's entries, "-" for a separator.
QStringList entries(const QMenu &menu)
{
    // Mapping separators to "-" lets one list comparison check the labels, their order and where
    // the separators stand.
    QStringList texts;
    for (QAction *action : menu.actions())
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

// Gives the first action with exactly this text, or null. Callers dereference the result at once,
// so the label must be in the menu.
QAction *entry(const QMenu &menu, const QString &text)
{
    for (QAction *action : menu.actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// Popups stack and activePopupWidget() gives just the topmost, so one close() could leave another
// open.
void closePopups()
{
    while (QWidget *popup = QApplication::activePopupWidget())
        popup->close();
}

// A chain of `length` frames without source under `parent`; the last one
// has source when `sourceAtEnd`.
PSVModelItem *chain(PSVModelItem *parent, const QString &name, int length, bool sourceAtEnd)
{
    // The unnumbered head comes on top of `length`: chain(top, "only", 5, true) makes six frames,
    // "only" and then "only1" to "only5", each the child of the one before.
    PSVModelItem *item = frame(parent, name);
    for (int i = 1; i <= length; ++i) {
        const bool last = i == length;
        // Just the deepest frame can get a file, and its line then equals `length`, as in
        // /src/x.c:5 for a length of 5. The others have an empty file and line -1.
        item = frame(item, name + QString::number(i), last && sourceAtEnd ? QStringLiteral("/src/x.c") : QString(),
                     last && sourceAtEnd ? i : -1);
    }
    return item;
}

// Answers the next save dialog with `path` and the filter that contains
// `filterPart`.
void answerSaveDialog(const QString &path, const QString &filterPart)
{
    // Call this before exportToFile(), so that the handler is waiting when the dialog appears.
    // Path and filter are captured by value because the handler runs after this function has
    // returned.
    DialogTesting::whenShown<QFileDialog>([path, filterPart](QFileDialog *dialog) {
        for (const QString &filter : dialog->nameFilters()) {
            if (filter.contains(filterPart))
                dialog->selectNameFilter(filter);
        }
        TestSupport::answerFileDialog(dialog, path);
    });
}

QByteArray fileContents(const QString &path)
{
    // The marker keeps a file that cannot be opened apart from one that is empty, and shows up as
    // such in a failed comparison.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace

// Qt Test runs the slots in the order they are declared, with initTestCase() first and cleanup()
// after each test. Every test builds its own view and tree; the shared state is m_dir, the
// clipboard and whatever popups are open.
class TestStackView : public QObject
{
    Q_OBJECT

private slots:
    // If a check fails here, Qt Test runs none of the test functions, so the export tests can rely
    // on m_dir.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        DialogTesting::useSettingsIn(m_dir.path());
    }

    // A failed check returns from its test at once and may leave a menu open; closing it here
    // keeps it out of the next test.
    void cleanup() { closePopups(); }

    // Gives one view three trees in turn and reads the expansion it picks for each. The view is
    // never shown, so the choice must not depend on layout.
    void sensibleExpansion()
    {
        TestView view(new ParallelStackViewModel);
        const ParallelStackViewModel &model = *view.stackModel();
        // Looks the row up afresh on each call, since an index from the previous tree is no use
        // after setPsvData().
        const auto expanded = [&view, &model](const char *function) {
            return view.isExpanded(rowOf(model, function));
        };

        // One large subtree alone stays open down to its source.
        PSVModelItem single;
        PSVModelItem *top = frame(&single, QStringLiteral("top"), QStringLiteral("/src/a.c"), 1);
        chain(top, QStringLiteral("only"), 5, true);
        view.setPsvData(&single);
        QVERIFY(expanded("top"));
        QVERIFY(expanded("only"));
        // "only4" is the parent of "only5", the frame with source, so this checks the last step of
        // the path down to it.
        QVERIFY(expanded("only4"));

        // Two large subtrees fold, and their parent still opens for the
        // source in one of them.
        PSVModelItem pair;
        top = frame(&pair, QStringLiteral("top"), QStringLiteral("/src/a.c"), 1);
        chain(top, QStringLiteral("left"), 5, true);
        chain(top, QStringLiteral("right"), 5, false);
        view.setPsvData(&pair);
        QVERIFY(expanded("top"));
        QVERIFY(!expanded("left"));
        QVERIFY(!expanded("right"));

        // An allocator frame never opens; nothing with source below, no
        // opening either.
        PSVModelItem mixed;
        // Its child has source, which would open it just as it opens "lit" below; being an
        // allocator frame is what keeps it closed.
        PSVModelItem *alloc = frame(&mixed, QStringLiteral("internal_alloc"), QStringLiteral("/libc/malloc.c"), 3);
        frame(alloc, QStringLiteral("caller"), QStringLiteral("/src/a.c"), 4);
        PSVModelItem *dark = frame(&mixed, QStringLiteral("dark"));
        frame(dark, QStringLiteral("darker"));
        // Has no source itself. It opens for its child's, so what counts is the source below a
        // row, not its own.
        PSVModelItem *lit = frame(&mixed, QStringLiteral("lit"));
        frame(lit, QStringLiteral("lighter"), QStringLiteral("/src/a.c"), 9);
        view.setPsvData(&mixed);
        QVERIFY(!expanded("internal_alloc"));
        QVERIFY(!expanded("dark"));
        QVERIFY(expanded("lit"));
    }

    // Changes expansion, current row and scroll position as a user would, then sets a cloned tree
    // with one extra branch and checks that all three survive.
    void keepsUserExpansionAndScrollAcrossNewTree()
    {
        PSVModelItem first;
        for (int i = 0; i < 40; ++i) {
            // Two digits with a leading zero: i = 3 gives "top03", the name looked up below. The
            // inner names are not padded, as in "inner5".
            PSVModelItem *top = frame(&first, QStringLiteral("top%1").arg(i, 2, 10, QLatin1Char('0')),
                                      QStringLiteral("/src/a.c"), i + 1);
            frame(top, QStringLiteral("inner%1").arg(i), QStringLiteral("/src/b.c"), i + 1);
        }
        TestView view(new ParallelStackViewModel);
        // Kept small so that the 80 rows do not fit. With everything visible the scroll range
        // would be empty and the value 15 would be clamped to 0.
        view.resize(300, 200);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.setPsvData(&first);
        const ParallelStackViewModel &model = *view.stackModel();
        // Makes sure the row starts out open; otherwise the collapse would change nothing and the
        // later check would prove nothing.
        QVERIFY(view.isExpanded(rowOf(model, "top03")));
        view.collapse(rowOf(model, "top03"));
        view.setCurrentIndex(rowOf(model, "inner5"));
        // Set after the current index, because making a row current can itself scroll the view to
        // it.
        view.verticalScrollBar()->setValue(15);

        // The same frames again, plus one the view has not seen.
        std::unique_ptr<PSVModelItem> second(first.clone());
        PSVModelItem *added = frame(second.get(), QStringLiteral("zz_new"), QStringLiteral("/src/c.c"), 1);
        frame(added, QStringLiteral("zz_inner"), QStringLiteral("/src/c.c"), 2);
        // The clone consists of new items, so the old state cannot be matched by pointer or index,
        // just by what the frames contain.
        view.setPsvData(second.get());

        // The three rows differ in origin: closed by the user, left as it was, and new to the
        // view, which gets the default expansion.
        QVERIFY(!view.isExpanded(rowOf(model, "top03")));
        QVERIFY(view.isExpanded(rowOf(model, "top04")));
        QVERIFY(view.isExpanded(rowOf(model, "zz_new")));
        // Compared by function name, since the current index now belongs to the new tree.
        QCOMPARE(ParallelStackViewModel::itemOf(view.currentIndex())->position().function, QStringLiteral("inner5"));
        QCOMPARE(view.verticalScrollBar()->value(), 15);
    }

    // Opens the context menu at several places, compares its entries with the exact lists
    // expected, and triggers them to see the rows react.
    void contextMenuEntries()
    {
        PSVModelItem root;
        PSVModelItem *main = frame(&root, QStringLiteral("main"), QStringLiteral("/src/a.c"), 1);
        frame(main, QStringLiteral("leaf"), QStringLiteral("/src/a.c"), 2);
        TestView view(new ParallelStackViewModel);
        view.resize(400, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.setPsvData(&root);
        const QModelIndex mainIndex = rowOf(*view.stackModel(), "main");
        const QModelIndex leafIndex = rowOf(*view.stackModel(), "leaf");
        // sendEvent() delivers synchronously and the menu does not block, so its entries can be
        // read as soon as this returns. The event needs both the viewport position, which finds
        // the row, and the global one.
        const auto openAt = [&view](const QPoint &pos) {
            closePopups();
            QContextMenuEvent event(QContextMenuEvent::Mouse, pos, view.viewport()->mapToGlobal(pos));
            QApplication::sendEvent(view.viewport(), &event);
        };
        const QStringList exports{QStringLiteral("Copy to clipboard"), QStringLiteral("Export as CSV/XML...")};

        // Outside any row: only the exports, and the hook sees no item.
        openAt(QPoint(5, view.viewport()->height() - 5));
        // Two rows do not reach the bottom of a 300 pixel view, so a point 5 pixels above the
        // lower edge is on no row.
        QCOMPARE(entries(view.contextMenu()), exports);
        QCOMPARE(view.hookItems.last(), nullptr);
        view.addEntry = true;
        openAt(QPoint(5, view.viewport()->height() - 5));
        QCOMPARE(entries(view.contextMenu()), (QStringList{"Own Entry", "-"} + exports));
        view.addEntry = false;

        // On an open row with an open leaf below it.
        openAt(view.visualRect(mainIndex).center());
        QCOMPARE(entries(view.contextMenu()), (QStringList{"Show Children", "Hide Children", "-"} + exports));
        QCOMPARE(view.hookItems.last(), ParallelStackViewModel::itemOf(mainIndex));
        QVERIFY(!entry(view.contextMenu(), "Show Children")->isEnabled());
        QVERIFY(entry(view.contextMenu(), "Hide Children")->isEnabled());
        entry(view.contextMenu(), "Hide Children")->trigger();
        QVERIFY(!view.isExpanded(mainIndex));
        // The menu is opened again because the enabled states have to reflect the row as it is
        // now, collapsed.
        openAt(view.visualRect(mainIndex).center());
        QVERIFY(entry(view.contextMenu(), "Show Children")->isEnabled());
        QVERIFY(!entry(view.contextMenu(), "Hide Children")->isEnabled());
        entry(view.contextMenu(), "Show Children")->trigger();
        QVERIFY(view.isExpanded(mainIndex));
        // The leaf is visible again because the entry just triggered reopened its parent. Having
        // no children, it offers nothing to show.
        openAt(view.visualRect(leafIndex).center());
        QVERIFY(!entry(view.contextMenu(), "Show Children")->isEnabled());

        // A new tree disables the entries of the open menu.
        openAt(view.visualRect(mainIndex).center());
        // The pointer is used again after the new tree is set, so the view must disable the
        // entries of an open menu and not delete them.
        QAction *hide = entry(view.contextMenu(), "Hide Children");
        QVERIFY(hide->isEnabled());
        // Even the same root counts as a new tree. mainIndex and leafIndex are stale from here on
        // and are not used again.
        view.setPsvData(&root);
        QVERIFY(!hide->isEnabled());
        QVERIFY(!view.menuIndex().isValid());

        // The header menu has no children entries, whatever is under it.
        closePopups();
        // In viewport coordinates (5, 5) would fall on the first row, so taking the header's
        // position for a row would bring up the children entries.
        emit view.header()->customContextMenuRequested(QPoint(5, 5));
        QCOMPARE(entries(view.contextMenu()), exports);
        QCOMPARE(view.hookItems.last(), nullptr);
    }

    // Follows the current depth from an empty tree to a nested row, and checks that mouse clicks
    // and Return report the chosen row.
    void choosingRowsAndDepth()
    {
        PSVModelItem root;
        TestView view(new ParallelStackViewModel);
        view.setPsvData(&root);
        // No row is current in an empty tree, which gives -1; depth 0 is a top-level frame such as
        // "main".
        QCOMPARE(view.currentDepth(), -1);

        // These frames are added to a root the view already has, hence the second setPsvData()
        // below.
        PSVModelItem *main = frame(&root, QStringLiteral("main"), QStringLiteral("/src/a.c"), 1);
        frame(main, QStringLiteral("leaf"), QStringLiteral("/src/a.c"), 2);
        view.resize(400, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.setPsvData(&root);
        // Showing the view and setting a tree do not count as user interaction; the click below
        // does.
        QVERIFY(!view.userInteractedRecently());
        const QModelIndex mainIndex = rowOf(*view.stackModel(), "main");
        const QPoint mainPoint = view.visualRect(mainIndex).center();
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, mainPoint);
        QVERIFY(!view.chosen.isEmpty());
        QCOMPARE(view.chosen.last(), mainIndex);
        QCOMPARE(view.currentDepth(), 0);
        QVERIFY(view.userInteractedRecently());
        // The first click also changes the current row, so its number of reports is left open. The
        // second hits the row that is already current and must report exactly once more.
        const int chosenBefore = view.chosen.size();
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, mainPoint);
        QCOMPARE(view.chosen.size(), chosenBefore + 1);

        view.setCurrentIndex(rowOf(*view.stackModel(), "leaf"));
        QCOMPARE(view.currentDepth(), 1);
        // Drops whatever setCurrentIndex() may have reported, so that the list holds the result of
        // the key press alone.
        view.chosen.clear();
        QTest::keyClick(&view, Qt::Key_Return);
        QCOMPARE(view.chosen, (QList<QModelIndex>{rowOf(*view.stackModel(), "leaf")}));
    }

    // Checks the table in quoted, plain and list form. The quotes and comma in the second function
    // name show where escaping applies.
    void tableTexts()
    {
        PSVModelItem root;
        PSVModelItem *main = frame(&root, QStringLiteral("main"), QStringLiteral("/src/a.c"), 1);
        frame(main, QStringLiteral("say \"hi\", now"), QStringLiteral("/src/a.c"), 5);
        TestView view(modelWithColumns());
        view.setPsvData(&root);
        view.changeColumnVisibility(2, false);
        // Where the user drags a column does not change the export.
        view.header()->moveSection(view.header()->visualIndex(2), 0);

        // The first argument asks for the quoted form with a depth column, in which inner quotes
        // are doubled. Function comes last although it is column 0 of the model.
        QCOMPARE(view.toString(true, false), QStringLiteral("\"depth\",\"Count\",\"Function\"\n"
                                                            "\"0\",\"1\",\"main (a.c:1)\"\n"
                                                            "\"1\",\"0\",\"say \"\"hi\"\", now (a.c:5)\"\n"));
        // The second argument brings in hidden columns, here Secret.
        QCOMPARE(view.toString(true, true), QStringLiteral("\"depth\",\"Count\",\"Secret\",\"Function\"\n"
                                                           "\"0\",\"1\",\"s\",\"main (a.c:1)\"\n"
                                                           "\"1\",\"0\",\"s\",\"say \"\"hi\"\", now (a.c:5)\"\n"));
        // The plain form has no depth column and shows nesting by two spaces before the function,
        // so the leaf's row starts "0,  say". Quotes and commas stay as they are.
        const QString plain = QStringLiteral("Count,Function\n"
                                             "1,main (a.c:1)\n"
                                             "0,  say \"hi\", now (a.c:5)\n");
        QCOMPARE(view.toString(), plain);

        QApplication::clipboard()->clear();
        view.copyToClipboard();
        QCOMPARE(QApplication::clipboard()->text(), plain);
        // Without this the text from copyToClipboard() would still be there and the shortcut check
        // would pass whatever the key did.
        QApplication::clipboard()->clear();
        QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(QApplication::clipboard()->text(), plain);

        // One header row and two frames, so index 2 is the leaf. Its cells are those of the plain
        // form.
        QCOMPARE(view.tableAsVariantList().size(), 3);
        QCOMPARE(view.tableAsVariantList().at(2).toStringList(),
                 (QStringList{"0", QStringLiteral("  say \"hi\", now (a.c:5)")}));
    }

    void xmlExport()
    {
        PSVModelItem root;
        PSVModelItem *main = frame(&root, QStringLiteral("main"), QStringLiteral("/src/a.c"), 1);
        frame(main, QString(), QStringLiteral("/src/b.c"), 0);
        frame(main, QStringLiteral("helper"));
        TestView view(modelWithColumns());

        // No tree is set yet, so the root element is written as an empty tag.
        QBuffer empty;
        QVERIFY(empty.open(QIODevice::WriteOnly));
        QVERIFY(view.writeExport(&empty, ParallelStackView::XmlFormat, true));
        // writeExport() closes the device it is given. The bytes stay readable through data().
        QVERIFY(!empty.isOpen());
        QCOMPARE(empty.data(), QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                          "<!DOCTYPE stacks SYSTEM \"stacks.dtd\">\n"
                                          "<stacks/>\n"));

        view.setPsvData(&root);
        QBuffer buffer;
        QVERIFY(buffer.open(QIODevice::WriteOnly));
        // Count and Secret leave no trace in the result: the XML holds positions and nesting, not
        // table columns. "helper" has no file and so gets neither a file nor a line element.
        QVERIFY(view.writeExport(&buffer, ParallelStackView::XmlFormat, false));
        // Rows in the view's order: the known function before the nameless frame.
        QCOMPARE(buffer.data(), QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                           "<!DOCTYPE stacks SYSTEM \"stacks.dtd\">\n"
                                           "<stacks>\n"
                                           "    <frame>\n"
                                           "        <position>\n"
                                           "            <function>main</function>\n"
                                           "            <file>/src/a.c</file>\n"
                                           "            <line>1</line>\n"
                                           "        </position>\n"
                                           "        <frame>\n"
                                           "            <position>\n"
                                           "                <function>helper</function>\n"
                                           "            </position>\n"
                                           "        </frame>\n"
                                           "        <frame>\n"
                                           "            <position>\n"
                                           "                <file>/src/b.c</file>\n"
                                           "                <line>0</line>\n"
                                           "            </position>\n"
                                           "        </frame>\n"
                                           "    </frame>\n"
                                           "</stacks>\n"));
    }

    // Writes to /dev/full, a Linux device that opens normally but fails each write with ENOSPC,
    // first directly and then through the save dialog.
    void writeFailuresAreReported()
    {
        PSVModelItem root;
        frame(&root, QStringLiteral("main"), QStringLiteral("/src/a.c"), 1);
        TestView view(new ParallelStackViewModel);
        view.setPsvData(&root);
        for (int format : {int(ParallelStackView::CsvFormat), int(ParallelStackView::XmlFormat)}) {
            QFile full(QStringLiteral("/dev/full"));
            QVERIFY(full.open(QIODevice::WriteOnly));
            // QFile buffers small writes, so the error may surface as late as the flush. The
            // export must not count as successful before that.
            QVERIFY2(!view.writeExport(&full, format, false), qPrintable(QString::number(format)));
            // The device is closed after a failure as well, just as after a success.
            QVERIFY(!full.isOpen());
        }

        // Through the menu entry: the replace question, then the error.
        DialogTesting::MessageBoxAnswers answers({QMessageBox::Yes, QMessageBox::Ok});
        answerSaveDialog(QStringLiteral("/dev/full"), QStringLiteral("*.csv"));
        view.exportToFile();
        // /dev/full already exists, so the replace question comes first and the error text is at
        // index 1.
        QCOMPARE(answers.texts.size(), 2);
        // The reason as the file device gives it: Qt's own text, which for
        // some errors stays English in any locale.
        QCOMPARE(answers.texts.at(1),
                 QStringLiteral("Could not write the exported data.\nMake sure there is enough space on the disk.\n")
                     + qt_error_string(ENOSPC));
    }

    // Exports through the save dialog in both formats, then once from a view whose tree is marked
    // as incomplete.
    void exportToChosenFile()
    {
        PSVModelItem root;
        frame(&root, QStringLiteral("main"), QStringLiteral("/src/a.c"), 1);
        TestView view(new ParallelStackViewModel);
        view.setPsvData(&root);

        const QString xml = m_dir.filePath(QStringLiteral("stacks.xml"));
        answerSaveDialog(xml, QStringLiteral("*.xml"));
        view.exportToFile();
        // The start is enough to tell the format; xmlExport() compares the whole document.
        QVERIFY(fileContents(xml).startsWith("<?xml version=\"1.0\""));

        const QString csv = m_dir.filePath(QStringLiteral("stacks.csv"));
        answerSaveDialog(csv, QStringLiteral("*.csv"));
        view.exportToFile();
        // The file gets the quoted form with the depth column. This model has no added columns, so
        // just Function follows.
        QCOMPARE(fileContents(csv), QByteArray("\"depth\",\"Function\"\n\"0\",\"main (a.c:1)\"\n"));

        // A view that cannot fetch a complete tree writes nothing: no file
        // is made.
        view.setPsvData(&root, false);
        const QString partial = m_dir.filePath(QStringLiteral("partial.csv"));
        answerSaveDialog(partial, QStringLiteral("*.csv"));
        // Has to be registered before the export. Qt Test fails the test if the warning never
        // comes, so this also proves that the export asked for a complete tree.
        QTest::ignoreMessage(QtWarningMsg, "ParallelStackView::updateModelNow() is not a supported operation");
        view.exportToFile();
        // The dialog did return a path, so the export must give up before it opens the file.
        QVERIFY(!QFileInfo::exists(partial));
        // The cast picks ActorBase::actions(), since QWidget has a function of the same name.
        QVERIFY(static_cast<ActorBase &>(view).actions().isEmpty());
    }

private:
    // Holds the settings and the exported files, and is deleted with its contents when the test
    // object goes.
    QTemporaryDir m_dir;
};

CORVETH_TEST_MAIN(TestStackView)

#include "tst_stackview.moc"
