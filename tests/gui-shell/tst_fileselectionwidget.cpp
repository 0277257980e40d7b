// The line edit with a folder button: each mode runs its chooser with the
// widget's caption, directory and filter, and shows what was chosen.

#include "gui/fileselectionwidget.h"

#include "libs/util-gui/filedialog.h"
#include "tests/util-gui-filedialog/dialogtesting.h"

#include "testmain.h"
#include "testsupport.h"

#include <QtTest>

#include <QAbstractItemView>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

// Types `typed` (names in the dialog's directory, several in double
// quotes) and accepts; a null text cancels. A dialog that stays open is
// closed, so the test fails rather than waits.
void answerFileChooser(QFileDialog *dialog, const QString &typed)
{
    // Null and empty differ: the cancel rows pass QString(), which is null, whereas an empty text
    // would be typed and accepted.
    if (typed.isNull()) {
        dialog->reject();
        return;
    }
    // Drops any entry selected in the list, so that the typed text is the one choice made.
    if (QAbstractItemView *view = dialog->findChild<QAbstractItemView *>(QStringLiteral("listView")))
        view->clearSelection();
    dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(typed);
    // QFileDialog makes accept() protected, while it is public in QDialog. The call is virtual, so
    // the file dialog's own checks of the typed name still run.
    static_cast<QDialog *>(dialog)->accept();
    if (dialog->isVisible())
        dialog->reject();
}

} // namespace

// One data-driven test covers the four modes: 0 picks a directory, 1 opens one file, 2 opens
// several and 3 names a file to save. Each mode is run once with a choice and once cancelled.
class TestFileSelectionWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void browseShowsTheChoice_data();
    void browseShowsTheChoice();

private:
    // The settings live apart from the browsed directory, so settings files never appear among the
    // choices. Both directories are removed with the test object.
    QTemporaryDir m_settings;
    QTemporaryDir m_dir;
};

void TestFileSelectionWidget::initTestCase()
{
    QVERIFY(m_settings.isValid());
    QVERIFY(m_dir.isValid());
    // Must come before any chooser runs, so that the dialogs keep their settings in the temporary
    // directory.
    DialogTesting::useSettingsIn(m_settings.path());
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("some dir")));
    QVERIFY(TestSupport::writeFile(m_dir.path() + QStringLiteral("/a blank.txt"), "x"));
    QVERIFY(TestSupport::writeFile(m_dir.path() + QStringLiteral("/plain.txt"), "x"));
}

void TestFileSelectionWidget::init()
{
    // Every chooser then runs the toolkit's local dialog.
    FileDialog::setAllFilesLocal(true);
    // This list is static and would carry over from one data row to the next.
    FileDialog::localDirectories.clear();
}

void TestFileSelectionWidget::browseShowsTheChoice_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown"); // "@" stands for the directory
    // A path with a blank is shown in double quotes, so that several paths in one line can be told
    // apart.
    QTest::newRow("directory with a blank") << 0 << "some dir" << "\"@/some dir\"";
    QTest::newRow("one file") << 1 << "plain.txt" << "@/plain.txt";
    QTest::newRow("one file with a blank") << 1 << "a blank.txt" << "\"@/a blank.txt\"";
    // Quotes go around each path that needs them, not around the whole line, and a single space
    // separates the paths. The typed names need quotes in any case, as that is how the file dialog
    // takes several.
    QTest::newRow("two files") << 2 << "\"a blank.txt\" \"plain.txt\"" << "\"@/a blank.txt\" @/plain.txt";
    QTest::newRow("save file") << 3 << "new.rep" << "@/new.rep";
    // After a cancel the earlier text must stay; an empty result must not overwrite it.
    QTest::newRow("directory cancelled") << 0 << QString() << "previous";
    QTest::newRow("open file cancelled") << 1 << QString() << "previous";
    QTest::newRow("open files cancelled") << 2 << QString() << "previous";
    QTest::newRow("save file cancelled") << 3 << QString() << "previous";
}

void TestFileSelectionWidget::browseShowsTheChoice()
{
    QFETCH(int, mode);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    const QString filter = QStringLiteral("Report files (*.rep);;Text files (*.txt)");
    FileSelectionWidget widget(mode, QStringLiteral("Choose Input"), m_dir.path(), filter);
    widget.setText(QStringLiteral("previous"));

    QString caption;
    QString directory;
    QStringList filters;
    int shownCount = 0;
    // Registered before the click, because the click returns only after the chooser has been
    // answered. The results are captured by reference and read below.
    DialogTesting::whenShown<QFileDialog>([&, typed](QFileDialog *dialog) {
        ++shownCount;
        caption = dialog->windowTitle();
        directory = dialog->directory().absolutePath();
        filters = dialog->nameFilters();
        answerFileChooser(dialog, typed);
    });
    widget.findChild<QPushButton *>()->click();

    // Without this count, a cancelled row would also pass if no chooser had opened at all, since
    // the text stays "previous" either way.
    QCOMPARE(shownCount, 1);
    // replace() changes the string in place, so it works on a copy. "@/plain.txt" becomes the
    // temporary directory's path followed by /plain.txt.
    QCOMPARE(widget.text(), QString(shown).replace(QLatin1Char('@'), m_dir.path()));
    QCOMPARE(caption, QStringLiteral("Choose Input"));
    QCOMPARE(directory, m_dir.path());
    // A directory chooser has no use for the file filters, so they are compared for the file modes
    // alone.
    if (mode != 0)
        QCOMPARE(filters, filter.split(QStringLiteral(";;")));
}

CORVETH_TEST_MAIN(TestFileSelectionWidget)
#include "tst_fileselectionwidget.moc"
