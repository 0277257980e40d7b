// The file dialog core over temporary local directories: titles, modes,
// name filters, typed names, acceptance with its questions, new folders,
// renaming, deleting, the navigation history, completion, keys and the
// saved state.

#include "dialogtesting.h"

#include "libs/util-gui/remotefiledialogbase.h"
#include "libs/util-gui/remotefilesystemmodel.h"
#include "libs/util-gui/remotesidebar.h"

#include "tests/support/testmain.h"
#include "tests/support/testsupport.h"

#include <QAction>
#include <QComboBox>
#include <QCompleter>
#include <QDataStream>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QShortcut>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

namespace {

namespace {

// The Delete key of the list view, as its shortcut takes it.
void pressDelete(QWidget &dialog)
{
    // Looks the shortcut up by its key and by its parent being a QListView, so a Delete shortcut
    // that hangs on another kind of widget is passed over. If several match, the last one found is
    // used.
    QShortcut *shortcut = nullptr;
    for (QShortcut *candidate : dialog.findChildren<QShortcut *>())
        if (candidate->key() == QKeySequence(QKeySequence::Delete) && qobject_cast<QListView *>(candidate->parent()))
            shortcut = candidate;
    QVERIFY(shortcut);
    // Emitting the signal directly needs neither focus nor a visible window. Slots connected
    // directly have run when this returns, so a caller can check the disk at once and must have
    // its message box answers in place beforehand.
    emit shortcut->activated();
}

} // namespace

// Opens the dialog to the tests: the using declarations make two helpers of the base callable from
// outside, and the accessors find the child widgets by object name. Those names are thereby a
// contract with the dialog; renaming a widget there breaks the lookup here.
class BaseDialog : public RemoteFileDialogBase
{
public:
    using RemoteFileDialogBase::RemoteFileDialogBase;
    using RemoteFileDialogBase::getEnvironmentVariable;
    using RemoteFileDialogBase::typedFiles;

    RemoteFileSystemModel *model() const
    {
        // The lookup needs a non-const parent, hence the cast in these const accessors; the dialog
        // itself is not changed by it.
        return TestSupport::namedChild<RemoteFileSystemModel>(const_cast<BaseDialog *>(this), "qt_filesystem_model");
    }
    QLineEdit *lineEdit() const { return TestSupport::namedChild<QLineEdit>(const_cast<BaseDialog *>(this), "fileNameEdit"); }
    QListView *listView() const { return TestSupport::namedChild<QListView>(const_cast<BaseDialog *>(this), "listView"); }
    QComboBox *typeCombo() const { return TestSupport::namedChild<QComboBox>(const_cast<BaseDialog *>(this), "fileTypeCombo"); }
    QToolButton *button(const char *name) const { return TestSupport::namedChild<QToolButton>(const_cast<BaseDialog *>(this), name); }
    QPushButton *acceptButton() const
    {
        // The box holds a different standard button for each accept mode, so fetch the button
        // again after setAcceptMode instead of keeping the pointer. Its label is no guide: in save
        // mode the Save button can read "&Open".
        auto *box = TestSupport::namedChild<QDialogButtonBox>(const_cast<BaseDialog *>(this), "buttonBox");
        return box->button(acceptMode() == QFileDialog::AcceptSave ? QDialogButtonBox::Save : QDialogButtonBox::Open);
    }

    // Waits until the model has listed the current directory.
    bool waitForListing(int rows) const
    {
        // The listing arrives asynchronously, so a test that needs rows must wait first. The
        // comparison is "at least", and the count takes in directories as well as files: the
        // fixture of init() gives 5 + 3 = 8.
        return TestSupport::waitUntil([this, rows] {
            return model()->rowCount(model()->index(model()->rootPath())) >= rows;
        });
    }

    // Selects the row of `name` in the current directory.
    bool selectName(const QString &name) const
    {
        // The index comes from the file-system model and goes to the view's selection model
        // unmapped. That holds as long as the view shows this very model; with a proxy between
        // them it would have to be mapped first.
        const QModelIndex index = model()->index(model()->rootPath() + QLatin1Char('/') + name);
        if (!index.isValid())
            return false;
        // ClearAndSelect drops any earlier selection, so exactly this name is selected afterwards.
        listView()->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        return true;
    }
};

} // namespace

// Every test function builds its own dialog over a new directory tree, while the settings
// directory is shared by the whole run. State stored by a dialog in one test can thus reach a
// dialog in a later one, which is why the tests pass a start directory unless they are about the
// restored state.
class TestRemoteFileDialogBase : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Qt Test calls this once, before the first test. The settings have to be redirected
        // before any dialog exists, because dialogs load and store their state through them.
        QVERIFY(m_settings.isValid());
        DialogTesting::useSettingsIn(m_settings.path());
    }

    void init()
    {
        // Runs before each test function and each data row. Assigning the new object destroys the
        // previous QTemporaryDir and its tree with it, so tests may rename and delete freely.
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        // Five directories here and three files below make the eight rows that the
        // waitForListing(8) calls count on. Another entry added here would let those waits end
        // before the listing is complete.
        for (const char *name : {"A", "B", "C", "D", "sub"})
            QVERIFY(QDir(m_dir->path()).mkpath(QLatin1String(name)));
        for (const char *name : {"a.txt", "b.txt", "c.csv"})
            QVERIFY(TestSupport::writeFile(path(name), "x\n"));
    }

    void titlesFollowModes()
    {
        // With an empty caption the title is derived from the file mode and the accept mode, and
        // changes with either of them.
        BaseDialog plain(nullptr, QString(), m_dir->path());
        QCOMPARE(plain.windowTitle(), QStringLiteral("Open"));
        plain.setFileMode(QFileDialog::Directory);
        QCOMPARE(plain.windowTitle(), QStringLiteral("Find Directory"));
        QCOMPARE(plain.labelText(QFileDialog::Accept), QStringLiteral("&Choose"));
        QCOMPARE(plain.labelText(QFileDialog::FileName), QStringLiteral("Directory:"));
        // Choosing directories leaves the name filters without a use, so the combo shows one fixed
        // row in their place.
        QCOMPARE(plain.typeCombo()->count(), 1);
        QCOMPARE(plain.typeCombo()->itemText(0), QStringLiteral("Directories"));
        QVERIFY(plain.typeCombo()->isEnabled());
        // DirectoryOnly goes further than Directory: the combo is disabled, ShowDirsOnly is
        // switched on and files leave the directory filter.
        plain.setFileMode(QFileDialog::DirectoryOnly);
        QVERIFY(!plain.typeCombo()->isEnabled());
        QVERIFY(plain.testOption(QFileDialog::ShowDirsOnly));
        QVERIFY(!(plain.filter() & QDir::Files));
        plain.setFileMode(QFileDialog::AnyFile);
        plain.setAcceptMode(QFileDialog::AcceptSave);
        QCOMPARE(plain.windowTitle(), QStringLiteral("Save As"));
        QCOMPARE(plain.labelText(QFileDialog::Accept), QStringLiteral("&Save"));
        // A title set by hand ends the derivation. Without that rule the switch to AcceptOpen on
        // the next line would turn "Mine" back into a derived title.
        plain.setWindowTitle(QStringLiteral("Mine"));
        plain.setAcceptMode(QFileDialog::AcceptOpen);
        QCOMPARE(plain.windowTitle(), QStringLiteral("Mine"));

        // A caption passed to the constructor counts as set by hand too, so neither mode change
        // may touch it.
        BaseDialog captioned(nullptr, QStringLiteral("Pick one"), m_dir->path());
        captioned.setFileMode(QFileDialog::Directory);
        captioned.setAcceptMode(QFileDialog::AcceptSave);
        QCOMPARE(captioned.windowTitle(), QStringLiteral("Pick one"));
    }

    void nameFilters()
    {
        // Two semicolons separate the filters. The first one takes effect at once, so the model
        // gets the patterns *.png and *.jpg, split at the blank.
        BaseDialog dialog(nullptr, QString(), m_dir->path(), QStringLiteral("Images (*.png *.jpg);;All Files (*)"));
        QCOMPARE(dialog.typeCombo()->count(), 2);
        QCOMPARE(dialog.model()->nameFilters(), QStringList({"*.png", "*.jpg"}));
        // Hiding the details shortens the texts in the combo and nothing else: the filter is still
        // selected below by its full string, patterns included.
        dialog.setNameFilterDetailsVisible(false);
        QCOMPARE(dialog.typeCombo()->itemText(0), QStringLiteral("Images"));
        QCOMPARE(dialog.typeCombo()->itemText(1), QStringLiteral("All Files"));
        dialog.selectNameFilter(QStringLiteral("All Files (*)"));
        QCOMPARE(dialog.typeCombo()->currentIndex(), 1);
        QCOMPARE(dialog.model()->nameFilters(), QStringList({"*"}));

        dialog.setNameFilterDetailsVisible(true);
        // A line break separates filters as well, and runs of blanks shrink to one: "CSV  files
        // (*.csv)" is stored as "CSV files (*.csv)".
        dialog.setNameFilter(QStringLiteral("Text (*.txt)\nCSV  files   (*.csv)"));
        QCOMPARE(dialog.nameFilters(), QStringList({"Text (*.txt)", "CSV files (*.csv)"}));
        // An empty string has to give an empty list, not a list with one empty filter.
        dialog.setNameFilter(QString());
        QVERIFY(dialog.nameFilters().isEmpty());

        // In save mode a chosen filter replaces the typed name's suffix.
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setNameFilter(QStringLiteral("CSV (*.csv);;Text (*.txt)"));
        // The name is typed while the CSV filter is current, so the change to Text has an old
        // suffix to replace: data.csv becomes data.txt.
        dialog.lineEdit()->setText(QStringLiteral("data.csv"));
        dialog.selectNameFilter(QStringLiteral("Text (*.txt)"));
        QCOMPARE(dialog.lineEdit()->text(), QStringLiteral("data.txt"));
        // A name typed without a suffix stays as it is; a change of filter does not add one.
        dialog.lineEdit()->setText(QStringLiteral("data"));
        dialog.selectNameFilter(QStringLiteral("CSV (*.csv)"));
        QCOMPARE(dialog.lineEdit()->text(), QStringLiteral("data"));
    }

    void typedNames()
    {
        BaseDialog dialog(nullptr, QString(), m_dir->path());
        dialog.setFileMode(QFileDialog::ExistingFiles);
        // Quotes delimit several names in one line. Each is resolved against the current
        // directory, so the result holds two absolute paths.
        dialog.lineEdit()->setText(QStringLiteral("\"a.txt\" \"b.txt\""));
        QCOMPARE(dialog.typedFiles(), QStringList({path("a.txt"), path("b.txt")}));
        QCOMPARE(dialog.selectedFiles().size(), 2);

        // The default suffix is appended just where the name has none: report becomes report.txt,
        // while report.v2 already ends in a suffix and is kept.
        dialog.setDefaultSuffix(QStringLiteral("txt"));
        dialog.lineEdit()->setText(QStringLiteral("report"));
        QCOMPARE(dialog.typedFiles(), QStringList(path("report.txt")));
        dialog.lineEdit()->setText(QStringLiteral("report.v2"));
        QCOMPARE(dialog.typedFiles(), QStringList(path("report.v2")));
        // An absolute path is not joined to the current directory. B is an existing directory, and
        // although its name has no dot it gets no .txt.
        dialog.lineEdit()->setText(path("B"));
        QCOMPARE(dialog.typedFiles(), QStringList(path("B")));

        // Without a typed name the current directory is the selection,
        // except where existing files are required.
        dialog.lineEdit()->clear();
        // A selected row could supply a file name as well, so the view is cleared along with the
        // line edit to leave nothing chosen.
        dialog.listView()->clearSelection();
        QVERIFY(dialog.selectedFiles().isEmpty());
        dialog.setFileMode(QFileDialog::Directory);
        QCOMPARE(dialog.selectedFiles(), QStringList(m_dir->path()));

        // The variable is set in the test's own process, where the lookup reads it. A name between
        // percent signs is replaced by its value; "%%" encloses no name and comes back unchanged.
        QVERIFY(qputenv("FILEDIALOG_TEST_DIR", path("C").toLocal8Bit()));
        QCOMPARE(dialog.getEnvironmentVariable(QStringLiteral("%FILEDIALOG_TEST_DIR%")), path("C"));
        QCOMPARE(dialog.getEnvironmentVariable(QStringLiteral("%%")), QStringLiteral("%%"));
    }

    void selectFileInAnotherDirectory()
    {
        BaseDialog dialog(nullptr, QString(), m_dir->path());
        QVERIFY(TestSupport::writeFile(path("sub/inner.txt"), "x"));
        // Selecting a file elsewhere moves the dialog to that file's directory and leaves the bare
        // name in the line edit, not the whole path.
        dialog.selectFile(path("sub/inner.txt"));
        QCOMPARE(dialog.directory().path(), path("sub"));
        QCOMPARE(dialog.lineEdit()->text(), QStringLiteral("inner.txt"));
    }

    void acceptButtonState()
    {
        BaseDialog dialog(nullptr, QString(), m_dir->path());
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // The checks below type names of entries that exist, such as sub and a.txt, so the listing
        // is awaited before the button state is read.
        QVERIFY(dialog.waitForListing(8));
        dialog.lineEdit()->setText(QStringLiteral("new.txt"));
        QVERIFY(dialog.acceptButton()->isEnabled());
        // A name longer than this file system allows.
        dialog.lineEdit()->setText(QString(300, QLatin1Char('n')));
        // 300 characters exceed the 255 that common Unix file systems allow for one name. On a
        // file system with a higher limit this check would not hold.
        QVERIFY(!dialog.acceptButton()->isEnabled());
        dialog.lineEdit()->setText(QStringLiteral("//host/share"));
        QVERIFY(dialog.acceptButton()->isEnabled());
        // Typing the name of an existing directory in save mode relabels the button, since
        // pressing it would enter sub instead of saving over it. It is still the box's Save
        // button, which is how acceptButton() finds it.
        dialog.lineEdit()->setText(QStringLiteral("sub"));
        QCOMPARE(dialog.acceptButton()->text(), QStringLiteral("&Open"));

        // From here acceptButton() returns the box's Open button, and ExistingFile makes the
        // enabled state depend on whether the typed file exists.
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        // Typing "sub" selected it; without focus the selection stays.
        dialog.listView()->clearSelection();
        dialog.lineEdit()->setText(QStringLiteral("missing.txt"));
        QVERIFY(!dialog.acceptButton()->isEnabled());
        dialog.lineEdit()->setText(QStringLiteral("a.txt"));
        QVERIFY(dialog.acceptButton()->isEnabled());
    }

    void acceptance_data()
    {
        // Each row gives the modes, the typed text and the buttons that answer the message boxes
        // in order. An empty question means that no box may appear at all, whatever the outcome.
        QTest::addColumn<int>("fileMode");
        QTest::addColumn<bool>("save");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("question");

        using Buttons = QList<int>;
        QTest::newRow("open existing") << int(QFileDialog::ExistingFile) << false << "a.txt" << Buttons() << true
                                       << "";
        QTest::newRow("open missing") << int(QFileDialog::ExistingFile) << false << "missing.txt"
                                      << Buttons({QMessageBox::Ok}) << false
                                      << "missing.txt\nFile not found.\nPlease verify the correct file name was given.";
        // Neither file exists. Acceptance stops at the first missing name, so one box reports
        // gone.txt and a single answer is enough; lost.txt is never mentioned.
        QTest::newRow("open two, one missing")
            << int(QFileDialog::ExistingFiles) << false << "\"gone.txt\" \"lost.txt\"" << Buttons({QMessageBox::Ok})
            << false << "gone.txt\nFile not found.\nPlease verify the correct file name was given.";
        QTest::newRow("save new") << int(QFileDialog::AnyFile) << true << "new.txt" << Buttons() << true << "";
        // The same question is answered both ways: No keeps the dialog unaccepted, Yes in the next
        // row lets the save go through.
        QTest::newRow("replace, no") << int(QFileDialog::AnyFile) << true << "a.txt" << Buttons({QMessageBox::No})
                                     << false << "a.txt already exists.\nDo you want to replace it?";
        QTest::newRow("replace, yes") << int(QFileDialog::AnyFile) << true << "a.txt"
                                      << Buttons({QMessageBox::Yes}) << true
                                      << "a.txt already exists.\nDo you want to replace it?";
        QTest::newRow("directory") << int(QFileDialog::Directory) << false << "sub" << Buttons() << true << "";
        QTest::newRow("missing directory")
            << int(QFileDialog::Directory) << false << "nodir" << Buttons({QMessageBox::Ok}) << false
            << "nodir\nDirectory not found.\nPlease verify the correct directory name was given.";
        // A file typed where a directory is wanted is refused without a message, so this row has
        // neither an answer nor a question and still is not accepted.
        QTest::newRow("directory, file given") << int(QFileDialog::Directory) << false << "a.txt" << Buttons()
                                               << false << "";
    }

    void acceptance()
    {
        QFETCH(int, fileMode);
        QFETCH(bool, save);
        QFETCH(QString, typed);
        QFETCH(QList<int>, answers);
        QFETCH(bool, accepted);
        QFETCH(QString, question);

        BaseDialog dialog(nullptr, QString(), m_dir->path());
        dialog.setFileMode(QFileDialog::FileMode(fileMode));
        if (save)
            dialog.setAcceptMode(QFileDialog::AcceptSave);
        // Both signals are sent during accept(), so the spies must be connected before it.
        QSignalSpy selected(&dialog, &RemoteFileDialogBase::filesSelected);
        QSignalSpy one(&dialog, &RemoteFileDialogBase::fileSelected);
        dialog.show();
        dialog.lineEdit()->setText(typed);
        // A message box would block inside accept(), so its answers must be waiting before the
        // call, and this object must live until the texts are compared.
        DialogTesting::MessageBoxAnswers boxes(DialogTesting::buttons(answers));
        dialog.accept();
        // Compares the whole list, so a second, unexpected box fails the test as surely as a wrong
        // text.
        QCOMPARE(boxes.texts, question.isEmpty() ? QStringList() : QStringList(question));
        QCOMPARE(dialog.result() == QDialog::Accepted, accepted);
        QCOMPARE(!selected.isEmpty(), accepted);
        if (accepted) {
            // Works because the accepted rows each type one plain name, for example new.txt, which
            // becomes its path in the directory. An accepted row with several quoted names would
            // need another expectation.
            QCOMPARE(selected.constFirst().at(0).toStringList(), QStringList(path(typed.toLatin1())));
            QCOMPARE(one.constFirst().at(0).toString(), path(typed.toLatin1()));
        }
    }

    void dotDotGoesUp()
    {
        BaseDialog dialog(nullptr, QString(), path("sub"));
        QSignalSpy entered(&dialog, &RemoteFileDialogBase::directoryEntered);
        dialog.show();
        dialog.lineEdit()->setText(QStringLiteral(".."));
        // Return on ".." navigates instead of accepting: the dialog stays open in the parent
        // directory. The text is left selected, so the next key typed replaces it.
        QTest::keyClick(dialog.lineEdit(), Qt::Key_Return);
        QCOMPARE(dialog.directory().path(), m_dir->path());
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.lineEdit()->selectedText(), QStringLiteral(".."));
        // Counted before the setDirectory() call below, so the one signal belongs to the Return
        // key alone.
        QCOMPARE(entered.count(), 1);

        // Backspace in a view goes up; Escape in the line edit rejects.
        dialog.setDirectory(path("sub"));
        // The key goes to the list view, not to the line edit, where Backspace would delete text.
        QTest::keyClick(dialog.listView(), Qt::Key_Backspace);
        QCOMPARE(dialog.directory().path(), m_dir->path());
        QTest::keyClick(dialog.lineEdit(), Qt::Key_Escape);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }

    void history()
    {
        BaseDialog dialog(nullptr, QString(), m_dir->path());
        QToolButton *back = dialog.button("backButton");
        QToolButton *forward = dialog.button("forwardButton");
        // The history is now start, A, B, C with C current, so there is something behind and
        // nothing ahead.
        for (const char *name : {"A", "B", "C"})
            dialog.setDirectory(path(name));
        QVERIFY(back->isEnabled());
        QVERIFY(!forward->isEnabled());
        // Two steps back lead from C over B to A, with B and C still ahead.
        back->click();
        back->click();
        QCOMPARE(dialog.directory().path(), path("A"));
        QVERIFY(forward->isEnabled());
        forward->click();
        QCOMPARE(dialog.directory().path(), path("B"));
        back->click();
        // Going somewhere new from the middle cuts off what lay ahead: B and C are dropped and the
        // history becomes start, A, D. Without the cut, forward would lead to B, which no longer
        // follows.
        dialog.setDirectory(path("D"));
        QVERIFY(!forward->isEnabled());
        back->click();
        QCOMPARE(dialog.directory().path(), path("A"));
        back->click();
        QCOMPARE(dialog.directory().path(), m_dir->path());
        QVERIFY(!back->isEnabled());
        // Entering the current directory adds nothing.
        dialog.setDirectory(m_dir->path() + QStringLiteral("/."));
        // The trailing "/." names the directory already shown. Had it counted as a new entry, A
        // and D would have been cut off and forward disabled.
        QVERIFY(forward->isEnabled());
        forward->click();
        QCOMPARE(dialog.directory().path(), path("A"));
        forward->click();
        QCOMPARE(dialog.directory().path(), path("D"));
        QVERIFY(!forward->isEnabled());

        // Alt+Left does the same as the back button, from D to A. The step to the parent then
        // leaves A for the start directory.
        QTest::keyClick(dialog.listView(), Qt::Key_Left, Qt::AltModifier);
        QCOMPARE(dialog.directory().path(), path("A"));
        dialog.button("toParentButton")->click();
        QCOMPARE(dialog.directory().path(), m_dir->path());
    }

    void lookInList()
    {
        BaseDialog dialog(nullptr, QString(), path("A"));
        auto *combo = TestSupport::namedChild<QComboBox>(&dialog, "lookInCombo");
        QCOMPARE(combo->currentText(), path("A"));
        // B is given twice. The list shows a place once, at its later position, so B, C, B is
        // expected as C, B under the heading.
        dialog.setHistory({path("B"), path("C"), path("B")});
        dialog.show();
        // The rows are copied while the popup is open, so the checks see what the opened list
        // shows.
        combo->showPopup();
        QStringList rows;
        for (int row = 0; row < combo->count(); ++row)
            rows.append(combo->itemText(row));
        combo->hidePopup();
        // indexOf() gives -1 when the heading is missing; the check for more than 0 also protects
        // the access to the row before it.
        const int recent = rows.indexOf(QStringLiteral("Recent Places"));
        QVERIFY(recent > 0);
        // Above the heading the rows climb from the current directory to the computer entry, which
        // is the last one before the recent places.
        QCOMPARE(rows.first(), path("A"));
        QCOMPARE(rows.at(recent - 1), dialog.findChild<RemoteFileSystemModel *>()->myComputer().toString());
        QCOMPARE(rows.mid(recent + 1), QStringList({path("C"), path("B")}));
        // The heading is a row like the others for the combo, so it must be disabled to keep it
        // from being chosen as a directory.
        QVERIFY(!(combo->model()->flags(combo->model()->index(recent, 0)) & Qt::ItemIsEnabled));
    }

    void newFolders()
    {
        BaseDialog dialog(nullptr, QString(), path("sub"));
        QToolButton *newFolder = dialog.button("newFolderButton");
        QVERIFY(newFolder->isEnabled());
        // Three clicks meet a name already taken twice. The first folder has no number and
        // counting starts at 2: New Folder, New Folder2, New Folder3.
        for (int i = 0; i < 3; ++i)
            newFolder->click();
        for (const char *name : {"sub/New Folder", "sub/New Folder2", "sub/New Folder3"})
            QVERIFY2(QFileInfo(path(name)).isDir(), name);
        // Read-only takes away the actions that change the disk, here creating and deleting, on a
        // dialog already built.
        dialog.setReadOnly(true);
        QVERIFY(!newFolder->isEnabled());
        QVERIFY(!dialog.findChild<QAction *>(QStringLiteral("qt_delete_action"))->isEnabled());
    }

    void renameInDirectoryMode()
    {
        BaseDialog dialog(nullptr, QString(), m_dir->path());
        dialog.setFileMode(QFileDialog::Directory);
        QVERIFY(dialog.waitForListing(8));
        // The line edit names the directory that is about to be renamed; that match is what makes
        // the text follow.
        dialog.lineEdit()->setText(QStringLiteral("D"));
        const QModelIndex index = dialog.model()->index(path("D"));
        // Setting the data of a model index renames the entry on disk. The line edit must then
        // read E, or accepting would refer to a directory that is gone.
        QVERIFY(dialog.model()->setData(index, QStringLiteral("E")));
        QVERIFY(QFileInfo(path("E")).isDir());
        QCOMPARE(dialog.lineEdit()->text(), QStringLiteral("E"));
    }

    void deleting()
    {
        BaseDialog dialog(nullptr, QString(), m_dir->path());
        QVERIFY(dialog.waitForListing(8));
        QVERIFY(dialog.selectName(QStringLiteral("a.txt")));
        {
            // The block limits the answers to one deletion, so the next one starts with its own
            // answers and an empty list of texts.
            DialogTesting::MessageBoxAnswers boxes({QMessageBox::No});
            dialog.findChild<QAction *>(QStringLiteral("qt_delete_action"))->trigger();
            QCOMPARE(boxes.texts, QStringList("Are sure you want to delete 'a.txt'?"));
        }
        QVERIFY(QFileInfo::exists(path("a.txt")));
        // Selects the file anew, so the second attempt does not depend on what the refused one
        // left selected.
        QVERIFY(dialog.selectName(QStringLiteral("a.txt")));
        {
            DialogTesting::MessageBoxAnswers boxes({QMessageBox::Yes});
            pressDelete(dialog);
            QCOMPARE(boxes.texts.size(), 1);
        }
        QVERIFY(!QFileInfo::exists(path("a.txt")));
        // Directories go the same way as files; C is empty here.
        QVERIFY(dialog.selectName(QStringLiteral("C")));
        {
            DialogTesting::MessageBoxAnswers boxes({QMessageBox::Yes});
            pressDelete(dialog);
        }
        QVERIFY(!QFileInfo::exists(path("C")));
    }

    void deletingInWriteProtectedDirectory()
    {
        QVERIFY(TestSupport::writeFile(path("sub/kept.txt"), "x"));
        // Read and execute still allow the directory to be listed and entered. What is missing is
        // write permission, which POSIX systems ask of the directory, not of the file, when an
        // entry is removed.
        QFile::setPermissions(path("sub"), QFile::ReadOwner | QFile::ExeOwner);
        BaseDialog dialog(nullptr, QString(), path("sub"));
        QVERIFY(dialog.waitForListing(1));
        QVERIFY(dialog.selectName(QStringLiteral("kept.txt")));
        DialogTesting::MessageBoxAnswers boxes({QMessageBox::No});
        pressDelete(dialog);
        // The permissions return before the comparisons, because a failing comparison leaves the
        // function at once and the temporary directory could then not remove kept.txt.
        QFile::setPermissions(path("sub"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(boxes.texts, QStringList("'kept.txt' is write protected.\nDo you want to delete it anyway?"));
        QVERIFY(QFileInfo::exists(path("sub/kept.txt")));
    }

    void selectionWritesQuotedNames()
    {
        BaseDialog dialog(nullptr, QString(), m_dir->path());
        dialog.setFileMode(QFileDialog::ExistingFiles);
        dialog.show();
        // The names are picked in the list, so the focus is put there and not in the line edit.
        dialog.listView()->setFocus();
        QVERIFY(dialog.waitForListing(8));
        QItemSelectionModel *selection = dialog.listView()->selectionModel();
        // Three rows are selected but two names are written: B is a directory and does not belong
        // to a choice of existing files. The quoted form is the one that typedFiles() splits
        // again.
        for (const char *name : {"a.txt", "b.txt", "B"})
            selection->select(dialog.model()->index(path(name)), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QCOMPARE(dialog.lineEdit()->text(), QStringLiteral("\"a.txt\" \"b.txt\""));
    }

    // The detail view shows the sizes, types and dates of the folder whole.
    void detailColumnsShowTheirTexts()
    {
        // Adds a ninth entry to the eight of init(), with a longer name and a size of three
        // digits, so the columns have wider texts to fit.
        QVERIFY(TestSupport::writeFile(path("logbook.html"), QByteArray(355, 'x')));
        BaseDialog dialog(nullptr, QString(), m_dir->path());
        dialog.setViewMode(QFileDialog::Detail);
        dialog.show();
        QVERIFY(dialog.waitForListing(9));
        auto *view = TestSupport::namedChild<QTreeView>(&dialog, "treeView");
        QVERIFY(view);
        QStringList cut;
        // The column widths may settle after the listing, so the cells are examined again for up
        // to ten seconds. The result is kept outside the lambda, so a failure prints the cells
        // that are still cut.
        TestSupport::waitUntil(
            [&] {
                cut = DialogTesting::cutCells(view, 9);
                return cut.isEmpty();
            },
            10000);
        QCOMPARE(cut, QStringList());
    }

    void completion()
    {
        BaseDialog dialog(nullptr, QString(), path("A"));
        QCompleter *completer = dialog.lineEdit()->completer();
        QVERIFY(completer);
        // Split paths start with the root as a part of its own. These parts of A serve as the
        // prefix for the relative cases below.
        QStringList root = completer->splitPath(path("A"));
        QCOMPARE(root.constFirst(), QStringLiteral("/"));
        QCOMPARE(completer->splitPath(QStringLiteral("proj")), root + QStringList("proj"));
        // The ".." takes away the last part, A, before "other" is added.
        QStringList up = root;
        up.removeLast();
        QCOMPARE(completer->splitPath(QStringLiteral("../other")), up + QStringList("other"));
        QCOMPARE(completer->splitPath(QStringLiteral("/etc/x")), QStringList({"/", "etc", "x"}));
        // A prefix with a colon is a root of its own only when a slash follows. "remote:x" has
        // none and is treated as an ordinary name in the current directory.
        QCOMPARE(completer->splitPath(QStringLiteral("remote:/x")), QStringList({"remote:", "x"}));
        QCOMPARE(completer->splitPath(QStringLiteral("remote:x")), root + QStringList("remote:x"));

        dialog.setDirectory(m_dir->path());
        QVERIFY(dialog.waitForListing(8));
        // A completion within the current directory is the bare name, matching what a user types
        // there, and not the full path.
        QCOMPARE(completer->pathFromIndex(dialog.model()->index(path("b.txt"))), QStringLiteral("b.txt"));
        QCOMPARE(completer->pathFromIndex(dialog.model()->index(path("B"))), QStringLiteral("B"));
    }

    void savedStateRoundTrip()
    {
        const QList<QUrl> places = {QUrl(QStringLiteral("file:")), QUrl::fromLocalFile(path("A")),
                                    QUrl::fromLocalFile(path("B"))};
        // A1 to A9 do not exist on disk; the history is expected to keep them all the same. With
        // the directory C they make ten entries, of which the last five return: A6 to A9 and C.
        QStringList nine;
        for (int i = 1; i <= 9; ++i)
            nine.append(path("A") + QString::number(i));
        {
            // The block ends the first dialog's life before the settings are read, so that its
            // state is stored by then.
            BaseDialog first(nullptr, QString(), path("C"));
            first.setSidebarUrls(places);
            first.setHistory(nine);
            first.setViewMode(QFileDialog::Detail);
            auto *tree = TestSupport::namedChild<QTreeView>(&first, "treeView");
            // The header has three actions, none for the name column. Action 1 therefore belongs
            // to section 2, and triggering it hides that section.
            QList<QAction *> columns = tree->header()->actions();
            QCOMPARE(columns.size(), 3);
            columns.at(1)->trigger();
            QVERIFY(tree->header()->isSectionHidden(2));
        }
        const QByteArray stored =
            QSettings(QStringLiteral("Morvane"), QString()).value(QStringLiteral("RemoteFileDialog/state")).toByteArray();
        QVERIFY(!stored.isEmpty());
        // The state begins with two 32-bit integers, eight bytes in all. A change of either value
        // makes states that users already have stored unreadable or misread.
        QDataStream stream(stored);
        qint32 magic = 0;
        qint32 version = 0;
        stream >> magic >> version;
        QCOMPARE(magic, 190);
        QCOMPARE(version, 3);

        // Built without a directory, so what it shows comes from the stored state.
        BaseDialog second;
        QCOMPARE(second.sidebarUrls(), places);
        QCOMPARE(second.viewMode(), QFileDialog::Detail);
        auto *tree = TestSupport::namedChild<QTreeView>(&second, "treeView");
        QVERIFY(tree->header()->isSectionHidden(2));
        // A checked action stands for a visible column; the menu must agree with the restored
        // header.
        QVERIFY(!tree->header()->actions().at(1)->isChecked());
        // The first dialog stored the nine entries and its directory; the
        // last five of those come back.
        QCOMPARE(second.history(), nine.mid(5) + QStringList(path("C")));
        QCOMPARE(second.directory().path(), path("C"));

        // The version is right and the leading number is one off, so the refusal can come from
        // that number alone.
        QByteArray foreign;
        QDataStream out(&foreign, QIODevice::WriteOnly);
        out << qint32(191) << qint32(3);
        QVERIFY(!second.restoreState(foreign));
        QVERIFY(!second.restoreState(QByteArray()));
        // Twelve bytes hold the two leading integers, which are valid, and four bytes more. The
        // refusal must therefore come from the data ending early.
        QVERIFY(!second.restoreState(stored.left(12)));
        // The failed attempts must not keep the same dialog from taking the whole state.
        QVERIFY(second.restoreState(stored));
    }

private:
    // Joins a name to the current test's directory without checking that it exists. The result is
    // void after the next init(), and names have to be Latin-1.
    QString path(const char *relative) const
    {
        return m_dir->path() + QLatin1Char('/') + QLatin1String(relative);
    }

    QTemporaryDir m_settings;
    // Held by pointer so that init() can replace it; QTemporaryDir itself cannot be assigned.
    std::unique_ptr<QTemporaryDir> m_dir;
};

CORVETH_TEST_MAIN(TestRemoteFileDialogBase)

#include "tst_remotefiledialogbase.moc"
