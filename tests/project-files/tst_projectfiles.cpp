/*
 * Operates the project files pane as a user would, through its menu, search fields, tree clicks
 * and dialogs, and checks the effect on the index behind it and on the jumps it requests. The
 * tests mostly fill the index by hand or emit its signals themselves; the pane reacts partly
 * through queued calls, so they let the event loop run before they look up rows. The view shows a
 * filter model on top of the pane's own model, and an index has to be mapped before it is used
 * with the other one. Dialogs run modally inside the call that opens them, so their answers are
 * registered beforehand.
 */
#include "gui/projectfiles/findfileorfunction.h"
#include "gui/projectfiles/internaldirsdialog.h"
#include "gui/projectfiles/projectfiles.h"
#include "gui/projectfiles/projectfilesindex.h"
#include "gui/projectfiles/projectfilesmodel.h"
#include "gui/projectfiles/projectfilesmodelfilter.h"
#include "gui/projectfiles/projectfilestreeview.h"
#include "gui/projectfiles/sourcedirectoryselector.h"
#include "gui/projectfiles/sourcefileclassification.h"
#include "libs/util-gui/filedialog.h"
#include "modalanswers.h"
#include "projectfilestree.h"
#include "shellfixture.h"
#include "testmain.h"
#include "testsupport.h"

#include "protocol/replies/exception.h"

#include <QAction>
#include <QCompleter>
#include <QContextMenuEvent>
#include <QDockWidget>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFrame>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace ProjectFilesTree;
using namespace TestSupport;

namespace {

// These are the names of the two top rows, where the paths given to paneIndexAt() start.
const QString paneApplication = QStringLiteral("Application Code");
const QString paneExternal = QStringLiteral("External Code");

// Looks at direct children only and returns the first with this name, or an invalid index.
QModelIndex paneChild(const QAbstractItemModel *model, const QModelIndex &parent, const QString &name)
{
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex child = model->index(row, 0, parent);
        if (child.data().toString() == name)
            return child;
    }
    return QModelIndex();
}

// Follows the names down from the root, as in "Application Code", "Sources", "manual.c". It has to
// stop at the first missing name: an invalid index stands for the root, so going on would search
// the next name among the top rows.
QModelIndex paneIndexAt(const QAbstractItemModel *model, const QStringList &names)
{
    QModelIndex index;
    for (const QString &name : names) {
        index = paneChild(model, index, name);
        if (!index.isValid())
            break;
    }
    return index;
}

// Lets the queued resets and calls run.
void settlePane()
{
    // A queued call may itself queue another one, for example a reset followed by restoring the
    // selection, so the events are processed several times.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// Separators appear as "-", so one list comparison covers the entries, their order and the
// grouping.
QStringList menuTexts(QMenu *menu)
{
    QStringList texts;
    for (QAction *action : menu->actions())
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

} // namespace

// The pane works on the index by pointer, so the index must live longer. Both are replaced for
// each test, while the temporary home is shared by all of them.
class TestProjectFiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void contextMenu();
    void busyIndexOffersOnlyCancel();
    void progressStrip();
    void searchFieldAndCompletions();
    void clicksAndExpansion();
    void afterAResetAndSelection();
    void menuDialogs();
    void anotherIndex();
    void floatingSearchBoxWhileTheDockIsHidden();
    void refusedFileIsReported();

private:
    ProjectFilesTreeView *view() const { return m_pane->treeView(); }
    // This is the filter model that the view displays. Its indexes fit the view and nodeClicked(),
    // but need mapToSource() before they are passed to m_pane->model().
    QAbstractItemModel *shown() const { return m_pane->treeView()->model(); }
    QLineEdit *fixedField() const;
    void rightClick(const QModelIndex &viewIndex);

    std::unique_ptr<TemporaryHome> m_home;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ProjectFilesIndex> m_index;
    std::unique_ptr<ProjectFiles> m_pane;
};

// The home directory has to exist before the fixture is prepared with its path, and it stays for
// the whole run.
void TestProjectFiles::initTestCase()
{
    m_home = std::make_unique<TemporaryHome>();
    ShellFixture::prepare(m_home->path());
}

// The widgets are created before the index is set, because setting it connects them to the models.
// The pane gets a size and must be exposed, since the tests measure rows, scroll the view and ask
// whether widgets are visible.
void TestProjectFiles::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_index = std::make_unique<ProjectFilesIndex>(nullptr, QStringList());
    m_pane = std::make_unique<ProjectFiles>(nullptr);
    m_pane->createWidgets();
    m_pane->setProjectFilesIndex(m_index.get());
    m_pane->resize(400, 600);
    m_pane->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_pane.get()));
}

// The pane is deleted before its index. Stopping the tool belongs here and not in the test that
// starts one, so that it also happens when a check there fails and returns early.
void TestProjectFiles::cleanup()
{
    m_pane.reset();
    m_index.reset();
    m_dir.reset();
    ShellFixture::stopTool();
}

QLineEdit *TestProjectFiles::fixedField() const
{
    // The field of the pane's own row, not the floating box's.
    for (QLineEdit *field : m_pane->findChildren<QLineEdit *>()) {
        // The floating box is hidden in the tests that use this helper, so the first visible field
        // is the pane's own one. The result is null when the pane itself is not shown.
        if (field->isVisible())
            return field;
    }
    return nullptr;
}

// Builds the event a right click would cause. A valid index is hit at the middle of its row; an
// invalid one stands for empty space and uses a point 5 pixels from the lower left corner, which
// holds only while the rows do not reach that far down.
void TestProjectFiles::rightClick(const QModelIndex &viewIndex)
{
    const QPoint inViewport = viewIndex.isValid() ? view()->visualRect(viewIndex).center()
                                                  : QPoint(5, view()->viewport()->height() - 5);
    const QPoint global = view()->viewport()->mapToGlobal(inViewport);
    // The event goes to the pane and not to the viewport, so the position is converted to the
    // pane's coordinates by way of the screen.
    QContextMenuEvent event(QContextMenuEvent::Mouse, m_pane->mapFromGlobal(global), global);
    QApplication::sendEvent(m_pane.get(), &event);
    // sendEvent() returns after the menu is filled. Hiding it closes the popup but keeps its
    // actions, which the tests then read or trigger.
    m_pane->contextMenu()->hide();
}

// Opens the menu on empty space, on a manually added file and on external code. The common entries
// stay the same; what differs is the remove entry and the data of the entry for adding a file.
void TestProjectFiles::contextMenu()
{
    const QString manual = m_dir->filePath(QStringLiteral("manual.c"));
    QVERIFY(writeFile(manual, "int m;\n"));
    fill(*m_index, {m_dir->path()}, {m_dir->filePath(QStringLiteral("other.c")), manual});
    m_index->addManualFile(QStringLiteral("manual.c"), manual, false);
    QVERIFY(m_index->manualFilePaths().contains(manual));
    // Whatever background work the new file started ends first.
    QVERIFY(waitUntil([this] { return !m_index->isBusy(); }));
    settlePane();

    // Empty space: no remove entry, no leading separator.
    rightClick(QModelIndex());
    const QStringList common{"&Add file...", "A&dd/view source directories...",
                             "Choose a&pplication/external directories...", "-", "&Scan for more files",
                             "Re&build Index"};
    QCOMPARE(menuTexts(m_pane->contextMenu()), common);
    // The add entry carries whether the file goes to external code, decided by the row under the
    // mouse. Empty space means application code.
    QCOMPARE(m_pane->contextMenu()->actions().first()->data().toBool(), false);
    for (QAction *action : m_pane->contextMenu()->actions())
        QVERIFY(action->shortcut().isEmpty());

    // The manually added file.
    const QModelIndex row = paneIndexAt(shown(), {paneApplication, "Sources", "manual.c"});
    QVERIFY(row.isValid());
    // A row outside the visible part has no usable rectangle, so the click would miss it without
    // scrolling.
    view()->scrollTo(row);
    rightClick(row);
    QCOMPARE(menuTexts(m_pane->contextMenu()), QStringList({"&Remove manually added file", "-"}) + common);
    // The remove entry carries the path, so triggering it does not depend on the row still being
    // there.
    QCOMPARE(m_pane->contextMenu()->actions().first()->data().toString(), manual);
    m_pane->contextMenu()->actions().first()->trigger();
    QVERIFY(!m_index->manualFilePaths().contains(manual));

    // A row of external code adds to external code.
    emit m_index->beginChangingTreeModel();
    // The application directories are set to the temporary directory alone, so a file in /usr/lib
    // falls under external code and creates that top row.
    m_index->addFileToTree(QStringLiteral("/usr/lib/x.c"), QStringLiteral("/usr/lib/x.c"));
    emit m_index->endChangingTreeModel();
    // The view's rows follow the reset from the event loop, so indexes are looked up only after
    // this.
    settlePane();
    const QModelIndex externalRow = paneIndexAt(shown(), {paneExternal});
    QVERIFY(externalRow.isValid());
    rightClick(externalRow);
    QCOMPARE(menuTexts(m_pane->contextMenu()), common);
    QCOMPARE(m_pane->contextMenu()->actions().first()->data().toBool(), true);
}

// The signal is emitted by hand, so the pane is tested without any work running. The strip with
// the bar appears while the index is busy, and the menu is cut down to Cancel; both must return to
// normal afterwards.
void TestProjectFiles::busyIndexOffersOnlyCancel()
{
    emit m_index->busy(true);
    auto *frame = m_pane->findChild<QProgressBar *>()->parentWidget();
    QVERIFY(frame->isVisible());
    rightClick(QModelIndex());
    QCOMPARE(menuTexts(m_pane->contextMenu()), QStringList({"Cancel"}));
    emit m_index->busy(false);
    QVERIFY(!frame->isVisible());
    rightClick(QModelIndex());
    // Six actions are the common entries of the menu: five commands and one separator.
    QCOMPARE(m_pane->contextMenu()->actions().size(), 6);
}

// A progress of -1 means that the amount is unknown. The pane then sets the maximum to 0, which Qt
// shows as a bar moving back and forth; a real value such as 40 must bring back the range up to
// 100, and a later -1 takes it away again.
void TestProjectFiles::progressStrip()
{
    auto *bar = m_pane->findChild<QProgressBar *>();
    emit m_index->busy(true);
    emit m_index->busyProgress(-1);
    QCOMPARE(bar->maximum(), 0);
    emit m_index->busyProgress(40);
    QCOMPARE(bar->maximum(), 100);
    QCOMPARE(bar->value(), 40);
    emit m_index->busyProgress(-1);
    QCOMPARE(bar->maximum(), 0);
    emit m_index->busyStatusText(QStringLiteral("Searching"));
    // The label is found by its place in the strip's layout, so this line has to follow if the
    // strip is rearranged.
    auto *status = qobject_cast<QLabel *>(bar->parentWidget()->layout()->itemAt(1)->widget());
    QVERIFY(status);
    QCOMPARE(status->text(), QStringLiteral("Searching"));
    emit m_index->busy(false);
    // The end of the work clears the text, so the next run does not start with an old message.
    QVERIFY(status->text().isEmpty());
}

// Covers the two ways from a typed text to a file: picking a completion, which jumps directly, and
// pressing Return, which goes through the find dialog.
void TestProjectFiles::searchFieldAndCompletions()
{
    const QString main = m_dir->filePath(QStringLiteral("main.c"));
    QVERIFY(writeFile(main, "int main;\n"));
    m_index->addPathMapping(main, main);
    QLineEdit *field = fixedField();
    QVERIFY(field);
    QCOMPARE(field->placeholderText(),
             QStringLiteral("Search (%1)").arg(QKeySequence(QStringLiteral("Ctrl+K")).toString(QKeySequence::NativeText)));
    FindFileOrFunction *find = m_pane->findFileOrFunctionDialog();
    QVERIFY(find);

    // Return in an empty field opens nothing.
    QTest::keyClick(field, Qt::Key_Return);
    QVERIFY(!find->isVisible());

    // A completion that names nothing leaves the field as it is.
    QSignalSpy jumps(m_pane.get(), &ProjectFiles::requestJumpTo);
    field->setText(QStringLiteral("zzz"));
    // The completion's slot is called directly, which avoids opening a completer popup and
    // choosing from it.
    m_pane->receiveFilesOrFunctionsCompleterActivated(QStringLiteral("zzz"));
    QCOMPARE(jumps.count(), 0);
    QCOMPARE(field->text(), QStringLiteral("zzz"));
    // A file name jumps to the file and empties the fields.
    m_pane->receiveFilesOrFunctionsCompleterActivated(QStringLiteral("main.c"));
    QCOMPARE(jumps.count(), 1);
    QCOMPARE(jumps.first().at(0).toString(), main);
    QCOMPARE(jumps.first().at(1).toInt(), -1);
    QVERIFY(field->text().isEmpty());
    // Emptying the field must not remove its completer, or the next text would get no suggestions.
    QVERIFY(field->completer());

    // Return with a text opens the find dialog, which searches once shown;
    // its single match is chosen and forwarded.
    field->setText(QStringLiteral("mai"));
    QTest::keyClick(field, Qt::Key_Return);
    QVERIFY(find->isVisible());
    QCOMPARE(find->searchText(), QStringLiteral("mai"));
    // The spy still holds the jump from the completion, so the one forwarded from the dialog is
    // the second.
    QVERIFY(waitUntil([&jumps] { return jumps.count() == 2; }));
    QCOMPARE(jumps.last().at(0).toString(), main);

    m_pane->focusOnSearchBox();
    // The pane's own focus widget is asked for, which does not need the window to be the active
    // one.
    QCOMPARE(m_pane->focusWidget(), field);
    field->setText(QStringLiteral("x"));
    m_pane->clearSearchText();
    QVERIFY(field->text().isEmpty());
}

// The tree holds one deep file with one function, so it offers a group, a file and a symbol to
// click as well as a chain of single directories to expand.
void TestProjectFiles::clicksAndExpansion()
{
    const QString deep = m_dir->filePath(QStringLiteral("a/b/c/deep.c"));
    fill(*m_index, {m_dir->filePath("a/b/c")}, {deep}, {{deep, "solve", 14, IndexEntry::Function}});
    settlePane();
    QSignalSpy jumps(m_pane.get(), &ProjectFiles::requestJumpTo);

    const QModelIndex sources = paneIndexAt(shown(), {paneApplication, "Sources"});
    m_pane->nodeClicked(sources);
    // A group or directory has no place in a source, so clicking it requests no jump.
    QCOMPARE(jumps.count(), 0);
    const QModelIndex file = paneChild(shown(), sources, QStringLiteral("deep.c"));
    m_pane->nodeClicked(file);
    QCOMPARE(jumps.count(), 1);
    QCOMPARE(jumps.last().at(0).toString(), deep);
    QCOMPARE(jumps.last().at(1).toInt(), -1);
    m_pane->nodeClicked(paneChild(shown(), file, QStringLiteral("solve")));
    // A symbol jumps to its own line, while the file row above gave -1.
    QCOMPARE(jumps.last().at(1).toInt(), 14);

    // Expanding the top of a chain of single directories opens the whole
    // chain, but not the file at its end.
    QModelIndex top = paneIndexAt(shown(), {paneApplication, "/"});
    QVERIFY(top.isValid());
    // Setting up the tree may have opened rows already. Closing them all makes sure that what is
    // open later comes from this one expand().
    view()->collapseAll();
    view()->expand(top);
    QModelIndex at = top;
    // Goes down while a row has exactly one child and that child is not a file. The pane's model
    // has to be asked about files, hence the mapping. The walk ends at "c", whose only child is
    // deep.c.
    while (shown()->rowCount(at) == 1 && !m_pane->model()->isFile(
                                              m_pane->filterModel()->mapToSource(shown()->index(0, 0, at)))) {
        at = shown()->index(0, 0, at);
        QVERIFY2(view()->isExpanded(at), qPrintable(at.data().toString()));
    }
    QCOMPARE(at.data().toString(), QStringLiteral("c"));
    QVERIFY(!view()->isExpanded(shown()->index(0, 0, at)));
    // The folder picture follows the expansion.
    const QModelIndex source = m_pane->filterModel()->mapToSource(at);
    QVERIFY(m_pane->isExpanded(source));
    // Pixmaps cannot be compared by value, but copies of one pixmap share a cache key, so equal
    // keys mean the picture from the strip is used.
    QCOMPARE(at.data(Qt::DecorationRole).value<QPixmap>().cacheKey(),
             fileIconStrip().at(OpenFolderIcon).cacheKey());
    view()->collapse(at);
    QCOMPARE(at.data(Qt::DecorationRole).value<QPixmap>().cacheKey(), fileIconStrip().at(FolderIcon).cacheKey());
}

// Checks what the pane opens and selects by itself after a reset. The 80 files make the list
// taller than the pane, so scrolling can be observed.
void TestProjectFiles::afterAResetAndSelection()
{
    QStringList files;
    // The numbers are padded to two digits, so sorting by name keeps them in order and
    // files.at(70) is "f70.c".
    for (int i = 0; i < 80; ++i)
        files << m_dir->filePath(QStringLiteral("f%1.c").arg(i, 2, 10, QLatin1Char('0')));
    files << QStringLiteral("/usr/lib/x.c");
    fill(*m_index, {m_dir->path()}, files);
    settlePane();
    const QModelIndex app = paneIndexAt(shown(), {paneApplication});
    const QModelIndex ext = paneIndexAt(shown(), {paneExternal});
    QVERIFY(view()->isExpanded(app));
    QVERIFY(!view()->isExpanded(ext));

    m_pane->selectFile(files.at(70));
    // value(0) gives an invalid index when nothing is selected, so a failure shows as an empty
    // name and not as a crash.
    const QModelIndex selected = view()->selectionModel()->selectedRows().value(0);
    QCOMPARE(selected.data().toString(), QStringLiteral("f70.c"));
    QCOMPARE(selected.parent().data().toString(), QStringLiteral("Sources"));
    QVERIFY(view()->isExpanded(selected.parent()));
    // Selecting it again does not scroll back to it.
    view()->verticalScrollBar()->setValue(0);
    m_pane->selectFile(files.at(70));
    // The file is already the selected one, so the pane must leave the user's scroll position
    // alone.
    QCOMPARE(view()->verticalScrollBar()->value(), 0);

    // A reset restores the expansion and the selection, expanded.
    emit m_index->beginChangingTreeModel();
    // Nothing changes between the two signals, yet the reset makes the old indexes invalid. The
    // rows are therefore looked up again below instead of reusing app and selected.
    emit m_index->endChangingTreeModel();
    settlePane();
    QVERIFY(view()->isExpanded(paneIndexAt(shown(), {paneApplication})));
    const QModelIndex again = view()->selectionModel()->selectedRows().value(0);
    QCOMPARE(again.data().toString(), QStringLiteral("f70.c"));

    // The cleared index closes the find dialog.
    m_pane->findFileOrFunctionDialog()->show();
    emit m_index->cleared();
    QVERIFY(!m_pane->findFileOrFunctionDialog()->isVisible());
}

// Goes through the dialogs behind the menu entries. Each whenModal() stands before the call that
// opens its dialog, because that call returns only after the dialog is closed.
void TestProjectFiles::menuDialogs()
{
    // The source directories editor, accepted.
    const QString source = m_dir->filePath(QStringLiteral("src"));
    QVERIFY(QDir().mkpath(source));
    whenModal<SourceDirectorySelector>([&source](SourceDirectorySelector *selector) {
        selector->addItem(source);
        selector->setRecursive(false);
        selector->accept();
    });
    m_pane->clickedAddSourceDirectory();
    QCOMPARE(m_index->sourceDirectories(), QStringList({source}));
    QVERIFY(!m_index->recursiveSourceDirectories());
    // Rejected: nothing changes.
    whenModal<SourceDirectorySelector>([](SourceDirectorySelector *selector) {
        // The editor starts with the directories already in the index, so the one accepted before
        // is listed.
        QCOMPARE(selector->getDirectories().size(), 1);
        selector->addItem(QStringLiteral("/elsewhere"));
        selector->reject();
    });
    m_pane->clickedAddSourceDirectory();
    // The added "/elsewhere" was dropped with the rejected dialog.
    QCOMPARE(m_index->sourceDirectories().size(), 1);

    // The menu's application directories entry opens without Cancel (once
    // the search of the new directories has ended).
    QVERIFY(waitUntil([this] { return !m_index->isBusy(); }));
    settlePane();
    rightClick(QModelIndex());
    // A busy index would offer a single Cancel entry, so the full size is checked before an entry
    // is taken by position. Position 2 is the one for the application and external directories.
    QCOMPARE(m_pane->contextMenu()->actions().size(), 6);
    QAction *internal = m_pane->contextMenu()->actions().at(2);
    // Starts with the value the test must not end with, so the check fails if the dialog never
    // opens.
    bool cancelShown = true;
    whenModal<InternalDirsDialog>([&cancelShown](InternalDirsDialog *dialog) {
        cancelShown = dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel)->isVisible();
        dialog->reject();
    });
    internal->trigger();
    QVERIFY(!cancelShown);
    whenModal<InternalDirsDialog>([&cancelShown](InternalDirsDialog *dialog) {
        cancelShown = dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel)->isVisible();
        dialog->reject();
    });
    m_pane->showInternalDirsDialog();
    // Called directly, the same dialog does have Cancel. The variable was false before, so here
    // too the value comes from the dialog just opened.
    QVERIFY(cancelShown);

    // A cancelled file chooser adds nothing.
    whenModal<QFileDialog>([](QFileDialog *chooser) { chooser->reject(); });
    m_pane->clickedAddSourceFile();
    QVERIFY(m_index->manualFilePaths().isEmpty());
}

// Replacing the index must rebuild what hangs on it and cut the connections to the old one.
// QPointer turns null when its object is deleted, which shows when each of the old objects goes.
void TestProjectFiles::anotherIndex()
{
    QPointer<ProjectFilesModel> oldModel = m_pane->model();
    QPointer<FindFileOrFunction> oldFind = m_pane->findFileOrFunctionDialog();
    QPointer<QCompleter> oldCompleter = fixedField()->completer();
    QVERIFY(oldModel && oldFind && oldCompleter);
    ProjectFilesIndex second(nullptr, QStringList());
    m_pane->setProjectFilesIndex(&second);
    QVERIFY(!oldModel);
    QVERIFY(!oldCompleter);
    // The find dialog is released later than the model and the completer, so it must still exist
    // at this point. That also makes the comparison below meaningful, since a living object's
    // address cannot be used again.
    QVERIFY(oldFind);
    QVERIFY(m_pane->findFileOrFunctionDialog() && m_pane->findFileOrFunctionDialog() != oldFind);
    // Deleted from the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!oldFind);
    // The old index no longer reaches the pane.
    emit m_index->busy(true);
    // A signal from the old index must not show the strip; the same signal from the new index
    // does.
    QVERIFY(!m_pane->findChild<QProgressBar *>()->parentWidget()->isVisible());
    emit second.busy(true);
    QVERIFY(m_pane->findChild<QProgressBar *>()->parentWidget()->isVisible());

    // The second index is a local variable and ends with this function, before cleanup() deletes
    // the pane, so the pane has to let go of it here.
    m_pane->setProjectFilesIndex(nullptr);
    QVERIFY(!m_pane->model() && !m_pane->findFileOrFunctionDialog());
    QCOMPARE(view()->model(), nullptr);
}

// The dock is never shown, so the pane's own field cannot take the focus and the floating box is
// used instead. This is a second pane on the same index; the dock owns it and deletes it at the
// end of the function, while the index still exists.
void TestProjectFiles::floatingSearchBoxWhileTheDockIsHidden()
{
    const QString main = m_dir->filePath(QStringLiteral("main.c"));
    QVERIFY(writeFile(main, "int main;\n"));
    m_index->addPathMapping(main, main);
    MainWindow::instance()->resize(800, 600);
    QDockWidget dock;
    auto *pane = new ProjectFiles(&dock);
    pane->createWidgets();
    pane->setProjectFilesIndex(m_index.get());
    dock.setWidget(pane);
    // The dock is closed: the search box floats over the main window.
    pane->focusOnSearchBox();
    auto *box = pane->findChild<QFrame *>(QStringLiteral("mFloatingSearchBox"));
    QVERIFY(box);
    QVERIFY(box->isVisible());
    QCOMPARE(box->minimumWidth(), 400);
    QLineEdit *floating = nullptr;
    for (QLineEdit *field : box->findChildren<QLineEdit *>())
        floating = field;
    // The loop keeps the last field found in the box, and null if there is none.
    QVERIFY(floating);
    QSignalSpy jumps(pane, &ProjectFiles::requestJumpTo);
    floating->setText(QStringLiteral("main"));
    // Return opens the find dialog with the floating field's text, then the box closes.
    QTest::keyClick(floating, Qt::Key_Return);
    // The text was set in the floating field alone, so finding it in the dialog shows that this
    // field was read and not the pane's own.
    QCOMPARE(pane->findFileOrFunctionDialog()->searchText(), QStringLiteral("main"));
    QVERIFY(waitUntil([&jumps] { return jumps.count() == 1; }));
    QVERIFY(!box->isVisible());
}

void TestProjectFiles::refusedFileIsReported()
{
    // The main GUI's own pane and index, with its error reporting.
    m_pane.reset();
    // The test works with the pane and index of the main GUI, so those made by init() are released
    // first. cleanup() then finds null pointers, which it may reset again.
    m_index.reset();
    MainGUI *gui = ShellFixture::startTool(DebuggerTool::instance());
    ProjectFiles *pane = gui->projectFilesPane();
    QVERIFY(pane && gui->projectFilesIndex());
    QStringList reported;
    // The code and the messages are joined into one text while the exception is at hand, so the
    // pointer is not kept after the signal.
    connect(gui, &MainGUI::reportException, this, [&reported](Exception *e) {
        reported << e->codePath() + QLatin1Char(' ') + e->messages().join(QLatin1Char('|'));
    });
    ShellFixture::MessageBoxCatcher boxes;

    // The file is there when chosen and gone when the index looks.
    const QString vanishing = m_dir->filePath(QStringLiteral("vanishing.c"));
    // The file has to exist at first, because the chooser is answered with it as an existing file.
    QVERIFY(writeFile(vanishing, "int v;\n"));
    FileDialog::setAllFilesLocal(true);
    whenModal<QFileDialog>([&vanishing](QFileDialog *chooser) {
        // The order matters: the chooser accepts the file, and the file is removed before the
        // chooser's call returns to the pane. The index then looks for a path that is no longer
        // there.
        answerFileDialog(chooser, vanishing);
        QFile::remove(vanishing);
    });
    pane->clickedAddSourceFile();
    // One failure must give one report, with the code at its start. The rest of the message is
    // left out of the comparison below.
    QCOMPARE(reported.size(), 1);
    QVERIFY2(reported.first().startsWith(QLatin1String("5079 Unable to add file to the index: ")),
             qPrintable(reported.first()));
    // The refused file must not stay in the list of manual files either.
    QVERIFY(gui->projectFilesIndex()->manualFilePaths().isEmpty());
}

CORVETH_TEST_MAIN(TestProjectFiles)
#include "tst_projectfiles.moc"
