/*
 * Drives a SourceDirectorySelector through its child widgets, which are found by object name, and
 * checks the directory list, the selection and the button states that follow. A new dialog is
 * built before each test function and each data row and destroyed after it, so no list or
 * selection passes from one to the next. Typed directories and row moves are data-driven; the
 * remaining tests cover given lists, deletion, the folder chooser, the recursive setting and the
 * help signal. The answer to a modal chooser has to be registered before the click that opens it,
 * because that click returns only when the chooser has closed.
 */
#include "gui/projectfiles/sourcedirectoryselector.h"
#include "modalanswers.h"
#include "testmain.h"
#include "testsupport.h"

#include "libs/util-gui/filedialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace TestSupport;

class TestSourceDirectorySelector : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void typedDirectories_data();
    void typedDirectories();
    void givenListStaysAsItIs();
    void moveRows_data();
    void moveRows();
    void deleteAndClear();
    void folderButton();
    void recursiveAndHelp();

private:
    // A name that no child of type T carries gives a null pointer, and the callers use the result
    // unchecked. Renaming a widget in the dialog, or changing its class, therefore breaks these
    // tests at run time and not at compile time.
    template <typename T>
    T *child(const char *name) const
    {
        return m_selector->findChild<T *>(QString::fromLatin1(name));
    }
    QListWidget *list() const { return child<QListWidget>("dirList"); }
    void select(const QList<int> &rows);

    std::unique_ptr<SourceDirectorySelector> m_selector;
};

void TestSourceDirectorySelector::init()
{
    m_selector = std::make_unique<SourceDirectorySelector>(nullptr, nullptr, true);
}

void TestSourceDirectorySelector::cleanup()
{
    m_selector.reset();
}

void TestSourceDirectorySelector::select(const QList<int> &rows)
{
    // setSelected() adds to what is selected already, so the old selection has to go first for the
    // rows to be exactly the given ones. Rows must lie within the list, as item() returns null for
    // others.
    list()->clearSelection();
    for (int row : rows)
        list()->item(row)->setSelected(true);
}

void TestSourceDirectorySelector::typedDirectories_data()
{
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<QStringList>("listed");
    // All three trailing slashes go, so "/src///" is listed as "/src".
    QTest::newRow("trailing separators") << QStringList{"/src///"} << QStringList{"/src"};
    // "/" consists of a separator alone, and the expected list stays empty.
    QTest::newRow("root alone") << QStringList{"/"} << QStringList{};
    // The second entry "/src/" is reduced to "/src" first and then recognized as listed already.
    QTest::newRow("listed once") << QStringList{"/src", "/src/"} << QStringList{"/src"};
    QTest::newRow("case counts") << QStringList{"/Src", "/src"} << QStringList{"/Src", "/src"};
    // A backslash is an ordinary character here, so it is kept even at the end.
    QTest::newRow("backslash stays") << QStringList{"C:\\src\\"} << QStringList{"C:\\src\\"};
}

void TestSourceDirectorySelector::typedDirectories()
{
    QFETCH(QStringList, typed);
    QFETCH(QStringList, listed);
    auto *name = child<QLineEdit>("dirName");
    auto *add = child<QPushButton>("addButton");
    QVERIFY(!add->isEnabled());
    for (const QString &text : typed) {
        // Key events are sent, as from a user, and the add button must follow the text of the
        // field without further help.
        QTest::keyClicks(name, text);
        QVERIFY(add->isEnabled());
        add->click();
        QVERIFY(name->text().isEmpty());
        QVERIFY(!add->isEnabled());
    }
    QCOMPARE(m_selector->getDirectories(), listed);
}

void TestSourceDirectorySelector::givenListStaysAsItIs()
{
    QVERIFY(!child<QPushButton>("clearButton")->isEnabled());
    // Unlike typed text, a list handed over in code is neither trimmed nor freed of duplicates:
    // "/a/" keeps its slash and stays in twice.
    m_selector->addStringList({"/a/", "/a/", "/b"});
    QCOMPARE(m_selector->getDirectories(), QStringList({"/a/", "/a/", "/b"}));
    QVERIFY(child<QPushButton>("clearButton")->isEnabled());
    // Filling the list selects no row, so there is nothing to delete yet, although clearing is
    // possible.
    QVERIFY(!child<QPushButton>("deleteButton")->isEnabled());
    QVERIFY(child<QLabel>("statusLabel")->isHidden());
    QCOMPARE(m_selector->objectName(), QStringLiteral("SourceDirectorySelector"));
    QCOMPARE(m_selector->windowTitle(), QStringLiteral("Source Directory Selector"));
    QVERIFY(m_selector->isModal());
}

void TestSourceDirectorySelector::moveRows_data()
{
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<bool>("up");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<QList<int>>("selectedAfter");
    const QStringList four{"a", "b", "c", "d"};
    // Row 0 has no place to go, and that holds back the whole selection: row 2 does not move
    // either.
    QTest::newRow("up with the first selected") << four << QList<int>{0, 2} << true << four << QList<int>{0, 2};
    // b and c move as a block past a, and the selection moves with them from rows 1 and 2 to rows
    // 0 and 1.
    QTest::newRow("two rows up") << four << QList<int>{1, 2} << true << QStringList{"b", "c", "a", "d"}
                                 << QList<int>{0, 1};
    // b changes places with a and d with c, so the gap between the selected rows remains.
    QTest::newRow("apart, up") << four << QList<int>{1, 3} << true << QStringList{"b", "a", "d", "c"}
                               << QList<int>{0, 2};
    QTest::newRow("down with the last selected") << four << QList<int>{1, 3} << false << four << QList<int>{1, 3};
    QTest::newRow("two rows down") << four << QList<int>{1, 2} << false << QStringList{"a", "d", "b", "c"}
                                   << QList<int>{2, 3};
    QTest::newRow("up on an empty list") << QStringList() << QList<int>() << true << QStringList() << QList<int>();
    QTest::newRow("down on an empty list") << QStringList() << QList<int>() << false << QStringList()
                                           << QList<int>();
}

void TestSourceDirectorySelector::moveRows()
{
    QFETCH(QStringList, rows);
    QFETCH(QList<int>, selected);
    QFETCH(bool, up);
    QFETCH(QStringList, after);
    QFETCH(QList<int>, selectedAfter);
    m_selector->addStringList(rows);
    select(selected);
    child<QPushButton>(up ? "upButton" : "downButton")->click();
    QCOMPARE(m_selector->getDirectories(), after);
    QList<int> nowSelected;
    // The rows are collected in ascending order, which is the order the expected lists are written
    // in.
    for (int row = 0; row < list()->count(); ++row) {
        if (list()->item(row)->isSelected())
            nowSelected << row;
    }
    QCOMPARE(nowSelected, selectedAfter);
}

void TestSourceDirectorySelector::deleteAndClear()
{
    m_selector->addStringList({"/a", "/b", "/c"});
    auto *remove = child<QPushButton>("deleteButton");
    auto *clear = child<QPushButton>("clearButton");

    // The Delete key without a current row deletes nothing and is consumed.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(m_selector.get(), &press);
    QVERIFY(press.isAccepted());
    QCOMPARE(m_selector->getDirectories().size(), 3);

    // The current row and the selection are separate states of the list, so both are put on "/b".
    list()->setCurrentRow(1);
    select({1});
    // The delete button follows the current row once the selection settles.
    QVERIFY(waitUntil([remove] { return remove->isEnabled(); }));
    QKeyEvent again(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(m_selector.get(), &again);
    QCOMPARE(m_selector->getDirectories(), QStringList({"/a", "/c"}));
    QVERIFY(clear->isEnabled());

    clear->click();
    QVERIFY(m_selector->getDirectories().isEmpty());
    QVERIFY(!clear->isEnabled());
    QVERIFY(!remove->isEnabled());
}

void TestSourceDirectorySelector::folderButton()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    FileDialog::setAllFilesLocal(true);
    // Cancelling the chooser changes nothing.
    whenModal<QFileDialog>([](QFileDialog *chooser) { chooser->reject(); });
    child<QPushButton>("dirSelect")->click();
    QVERIFY(m_selector->getDirectories().isEmpty());

    // A chosen folder is added at once and the field emptied.
    whenModal<QFileDialog>([&dir](QFileDialog *chooser) {
        // The title is checked inside the callback because the chooser is open only while the
        // click below is still running.
        QCOMPARE(chooser->windowTitle(), QStringLiteral("Select a directory"));
        answerFileDialog(chooser, dir.path());
    });
    child<QPushButton>("dirSelect")->click();
    QCOMPARE(m_selector->getDirectories(), QStringList({dir.path()}));
    QVERIFY(child<QLineEdit>("dirName")->text().isEmpty());
}

void TestSourceDirectorySelector::recursiveAndHelp()
{
    QVERIFY(m_selector->recursive());
    m_selector->setRecursive(false);
    QVERIFY(!child<QCheckBox>("recursive")->isChecked());
    QVERIFY(!m_selector->recursive());
    QSignalSpy help(m_selector.get(), &SourceDirectorySelector::launchAssistant);
    child<QDialogButtonBox>("buttonBox")->button(QDialogButtonBox::Help)->click();
    // value() yields an empty list or an invalid variant when the signal did not come, so the
    // comparison fails instead of reading out of range.
    QCOMPARE(help.value(0).value(0).toString(),
             QStringLiteral("kyr/source_code/finding_lost_source_files.html#finding-lost-source-files"));
    QCOMPARE(help.count(), 1);
}

CORVETH_TEST_MAIN(TestSourceDirectorySelector)
#include "tst_sourcedirectoryselector.moc"
