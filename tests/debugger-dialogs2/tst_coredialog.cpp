// The "Open Core Files" dialog over real files in a folder of the test's
// own: when OK is enabled, which rows are added and removed, and the
// question about core files that are missing or older than the executable.

#include "scriptedlaunchside.h"

#include "debugger/gui/control/coredialog.h"
#include "config/morvanetool.h"
#include "modalanswers.h"
#include "sampletool.h"
#include "testmain.h"
#include "testsupport.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QShortcut>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace TestSupport;

// The tests fill a CoreDialog through its setters or its child widgets, found by object name, then
// read back the rows, the OK button and the openCores signal. The helpers make the paths: file
// writes a small file with a chosen age, missing only names one. Ages count back from one moment
// fixed for the run, so which file is older never depends on how fast the test runs. Boxes and
// file choosers are modal, so whenModal must register the answer before the click that opens them.
// The folder is shared by all tests, so a file written by one is still there for the next.
class TestCoreDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void okNeedsCoresAndAnExecutable();
    void rowsAreAddedOnceAndRemoved();
    void typingReplacesTheOfferedExecutable();
    void questionNamesMissingBeforeOlder_data();
    void questionNamesMissingBeforeOlder();
    void cancelledQuestionKeepsTheDialogOpen();
    void browsingAddsCoresFromTheFirstOnesFolder();
    void browsingWarnsOfANonExecutable_data();
    void browsingWarnsOfANonExecutable();

private:
    // A file of the folder whose last change lies `age` seconds before the
    // fixed moment; executable when asked.
    QString file(const QString &name, int age, bool executable = false)
    {
        const QString path = m_dir.filePath(name);
        QFile out(path);
        // The flush has to come before the time is set: a byte still in the buffer would be
        // written when the file closes and move the modification time to the present.
        if (!out.open(QIODevice::WriteOnly) || out.write("x") != 1 || !out.flush())
            qFatal("cannot write %s", qPrintable(path));
        // The file must still be open here, as setFileTime works on an open file. A program of age
        // 100 and a core of age 10 make the core 90 seconds newer; a core of age 1000 is 900
        // seconds older.
        out.setFileTime(m_now.addSecs(-age), QFileDevice::FileModificationTime);
        // This only adds the bit. A file written again under the same name keeps its permissions,
        // so a name used for an executable can't serve later as a plain file; hence the two names
        // "runs" and "plain" below.
        if (executable)
            out.setPermissions(out.permissions() | QFileDevice::ExeOwner);
        return path;
    }
    // Creates nothing, so the name must be one that no test passes to file, in whatever order the
    // tests run.
    QString missing(const QString &name) const { return m_dir.filePath(name); }
    // The button belongs to the dialog, so the pointer is good only while the dialog lives.
    static QPushButton *ok(CoreDialog &dialog) { return dialog.buttonBox()->button(QDialogButtonBox::Ok); }

    // The file choosers keep their settings in a home of the test's own.
    TemporaryHome m_home;
    QTemporaryDir m_dir;
    // A day back, so that the times given to files lie well in the past. It is set once, when the
    // test object is built, and two calls of file with the same age give the same time.
    const QDateTime m_now = QDateTime::currentDateTimeUtc().addDays(-1);
};

void TestCoreDialog::initTestCase()
{
    // A failure here makes Qt Test skip the test functions, which could not write their files
    // without the folder.
    QVERIFY(m_home.isValid() && m_dir.isValid());
    installScriptedLaunchSide();
}

void TestCoreDialog::okNeedsCoresAndAnExecutable()
{
    CoreDialog dialog(nullptr);
    QCOMPARE(dialog.objectName(), QStringLiteral("MultipleCoreDialog"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Open Core Files"));
    const QString program = file(QStringLiteral("program"), 100, true);
    // Without a core file OK stays off, whatever the executable.
    QVERIFY(!ok(dialog)->isEnabled());
    dialog.setApplication(program);
    QVERIFY(!ok(dialog)->isEnabled());
    dialog.setCores({file(QStringLiteral("core.1"), 10)});
    QVERIFY(ok(dialog)->isEnabled());
    // Typing an executable that does not exist turns it off...
    dialog.findChild<QLineEdit *>(QStringLiteral("appName"))->setText(missing(QStringLiteral("nothing")));
    QVERIFY(!ok(dialog)->isEnabled());
    // ...and adding a core file turns it on again: only the rows count then.
    dialog.setCores({file(QStringLiteral("core.1"), 10), file(QStringLiteral("core.2"), 10)});
    QVERIFY(ok(dialog)->isEnabled());
    // setCores replaces the rows, so an empty list clears them, and OK goes off with the last row.
    dialog.setCores({});
    QVERIFY(!ok(dialog)->isEnabled());
}

// The executable offered when the dialog opens is selected: what the user
// types replaces it instead of being added to its end.
void TestCoreDialog::typingReplacesTheOfferedExecutable()
{
    CoreDialog dialog(nullptr);
    // No such file is made: only the text in the field matters here.
    dialog.setApplication(QStringLiteral("/work/last-run-program"));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QApplication::setActiveWindow(&dialog);
    auto *name = dialog.findChild<QLineEdit *>(QStringLiteral("appName"));
    // setText leaves the cursor at the end, so without the selection the field would read
    // "/work/last-run-program/work/crashed".
    QTest::keyClicks(name, QStringLiteral("/work/crashed"));
    QCOMPARE(name->text(), QStringLiteral("/work/crashed"));
}

void TestCoreDialog::rowsAreAddedOnceAndRemoved()
{
    CoreDialog dialog(nullptr);
    const QString a = file(QStringLiteral("core.a"), 10);
    const QString b = file(QStringLiteral("core.b"), 10);
    const QString c = file(QStringLiteral("core.c"), 10);
    // Of the five entries the empty one and the second a are dropped; the rest keep the order of
    // their first appearance.
    dialog.setCores({a, QString(), b, a, c});
    QCOMPARE(dialog.coreFiles(), (QStringList{a, b, c}));

    auto *list = dialog.findChild<QListWidget *>(QStringLiteral("cores"));
    auto *remove = dialog.findChild<QPushButton *>(QStringLiteral("deleteButton"));
    QVERIFY(!remove->isEnabled());
    list->item(0)->setSelected(true);
    QVERIFY(remove->isEnabled());
    remove->click();
    QCOMPARE(dialog.coreFiles(), (QStringList{b, c}));
    // The selection went with the removed row, so there is nothing left to delete and the button
    // is off again.
    QVERIFY(!remove->isEnabled());

    // The Delete key removes the selected rows while the dialog's window is
    // active.
    auto *key = list->findChild<QShortcut *>();
    QVERIFY(key);
    QCOMPARE(key->key(), QKeySequence(Qt::Key_Delete));
    QCOMPARE(key->context(), Qt::WindowShortcut);
    // With a gone the rows are b and c, so index 1 is c and b is what remains.
    list->item(1)->setSelected(true);
    // Emitting the signal takes the place of a key press, which would need the dialog shown and
    // active.
    emit key->activated();
    QCOMPARE(dialog.coreFiles(), (QStringList{b}));
}

void TestCoreDialog::questionNamesMissingBeforeOlder_data()
{
    QTest::addColumn<QStringList>("cores"); // name: "new", "old" or "gone"
    QTest::addColumn<QString>("question"); // empty: none asked

    const QString gone = QStringLiteral("Some of the core files cannot be found:\n\n");
    const QString old = QStringLiteral("Some of the core files are older than the chosen executable.\nIf you have "
                                       "changed the program since these were generated then they will not work "
                                       "correctly:\n\n");
    const QString tail = QStringLiteral("\n\nUse these files anyway?");
    // A name is its kind and one digit: the test picks the file's age by the prefix and finds the
    // names in the question by prefix and digit.
    QTest::newRow("all newer") << QStringList{"new1", "new2"} << QString();
    QTest::newRow("older") << QStringList{"new1", "old1", "old2"} << old + "old1, old2" + tail;
    QTest::newRow("three of five missing named")
        << QStringList{"gone1", "gone2", "gone3", "gone4", "gone5"} << gone + "gone1, gone2, gone3" + tail;
    // One missing file is enough to change the question: the older ones go unmentioned, even old1,
    // which heads the list.
    QTest::newRow("missing beats older")
        << QStringList{"old1", "gone1", "old2", "gone2"} << gone + "gone1, gone2" + tail;
}

// Makes the files a row names, presses OK and compares the question asked, if one was, and the
// signal sent after it.
void TestCoreDialog::questionNamesMissingBeforeOlder()
{
    QFETCH(QStringList, cores);
    QFETCH(QString, question);
    const QString program = file(QStringLiteral("program"), 100, true);
    QStringList paths;
    for (const QString &name : qAsConst(cores)) {
        if (name.startsWith(QLatin1String("gone")))
            paths << missing(name);
        else
            paths << file(name, name.startsWith(QLatin1String("old")) ? 1000 : 10);
    }
    // Turns the bare names into full paths, so "gone1, gone2" becomes both names with the folder
    // in front. The digit in the pattern keeps the "old" in the word "older" from being replaced.
    question.replace(QRegularExpression(QStringLiteral("((?:new|old|gone)\\d)")), m_dir.path() + QStringLiteral("/\\1"));

    CoreDialog dialog(nullptr);
    dialog.setApplication(program);
    dialog.setCores(paths);
    dialog.show();
    QSignalSpy opened(&dialog, &CoreDialog::openCores);
    QString asked;
    QString okText;
    // In the row without a question no answer is registered; asked stays empty and so equals the
    // empty question.
    if (!question.isEmpty()) {
        whenModal<QMessageBox>([&](QMessageBox *box) {
            asked = box->text();
            okText = box->button(QMessageBox::Ok)->text();
            QCOMPARE(box->windowTitle(), QStringLiteral("Open Core Files"));
            // Pressed last, because the box closes on it and its texts have to be read before.
            pressButton(box, QMessageBox::Ok);
        });
    }
    ok(dialog)->click();
    QCOMPARE(asked, question);
    if (!question.isEmpty())
        QCOMPARE(okText, QStringLiteral("Use these anyway"));
    QCOMPARE(opened.count(), 1);
    QCOMPARE(opened.first().at(0).toString(), program);
    // The question filters nothing: after OK the missing and older files are handed on too, in the
    // order given.
    QCOMPARE(opened.first().at(1).toStringList(), paths);
    QVERIFY(!dialog.isVisible());
}

void TestCoreDialog::cancelledQuestionKeepsTheDialogOpen()
{
    CoreDialog dialog(nullptr);
    dialog.setApplication(file(QStringLiteral("program"), 100, true));
    dialog.setCores({missing(QStringLiteral("gone"))});
    dialog.show();
    QSignalSpy opened(&dialog, &CoreDialog::openCores);
    bool asked = false;
    whenModal<QMessageBox>([&](QMessageBox *box) {
        asked = true;
        pressButton(box, QMessageBox::Cancel);
    });
    ok(dialog)->click();
    // Without this check the two below would also pass if the click on OK had done nothing.
    QVERIFY(asked);
    QVERIFY(opened.isEmpty());
    QVERIFY(dialog.isVisible());
}

void TestCoreDialog::browsingAddsCoresFromTheFirstOnesFolder()
{
    QTemporaryDir elsewhere;
    const QString first = file(QStringLiteral("core.first"), 10);
    const QString second = file(QStringLiteral("core.second"), 10);
    CoreDialog dialog(nullptr);
    dialog.show();
    QString startedIn;
    whenModal<QFileDialog>([&](QFileDialog *chooser) {
        QCOMPARE(chooser->windowTitle(), QStringLiteral("Choose Core Files"));
        answerFileDialog(chooser, first);
    });
    // The click returns only when the chooser has closed, so the new row can be checked right
    // after it.
    dialog.findChild<QPushButton *>(QStringLiteral("fileSelectCores"))->click();
    QCOMPARE(dialog.coreFiles(), QStringList{first});

    // With a row listed, the chooser opens in the first row's folder.
    dialog.setCores({first});
    whenModal<QFileDialog>([&](QFileDialog *chooser) {
        startedIn = chooser->directory().absolutePath();
        answerFileDialog(chooser, second);
    });
    dialog.findChild<QPushButton *>(QStringLiteral("fileSelectCores"))->click();
    QCOMPARE(startedIn, QFileInfo(m_dir.path()).absoluteFilePath());
    QCOMPARE(dialog.coreFiles(), (QStringList{first, second}));

    // Cancelling adds nothing.
    whenModal<QFileDialog>([](QFileDialog *chooser) { chooser->reject(); });
    dialog.findChild<QPushButton *>(QStringLiteral("fileSelectCores"))->click();
    QCOMPARE(dialog.coreFiles(), (QStringList{first, second}));
}

void TestCoreDialog::browsingWarnsOfANonExecutable_data()
{
    QTest::addColumn<bool>("executable");
    QTest::newRow("executable") << true;
    QTest::newRow("not executable") << false;
}

void TestCoreDialog::browsingWarnsOfANonExecutable()
{
    QFETCH(bool, executable);
    SampleTool tool = SampleTool(QStringLiteral("kyr")).withProduct(QStringLiteral("Tavik Kyr"), QStringLiteral("Kyr"));
    // The warning takes its title and the name in its text from the current tool, so the tool has
    // to be set before the dialog is used.
    MorvaneTool::setCurrent(&tool);
    const QString program = file(executable ? QStringLiteral("runs") : QStringLiteral("plain"), 100, executable);
    CoreDialog dialog(nullptr);
    dialog.show();
    QString warning;
    whenModal<QFileDialog>([&](QFileDialog *chooser) {
        QCOMPARE(chooser->windowTitle(), QStringLiteral("Choose Application"));
        // The chooser lists executables; a name typed is taken as it is.
        whenModal<QMessageBox>([&](QMessageBox *box) {
            // Title and text are joined so that one comparison covers both, and an empty string
            // means that no box came up.
            warning = box->windowTitle() + QLatin1Char('|') + box->text();
            pressButton(box, QMessageBox::Ok);
        });
        // The warning opens in answer to this choice, while the chooser's callback is still at
        // work, so its own answer is registered first.
        answerFileDialog(chooser, program);
    });
    dialog.findChild<QPushButton *>(QStringLiteral("fileSelectApplication"))->click();
    // The tool is a local object. It is unset before the checks below, since a failing check
    // returns at once and would leave it current after its end.
    MorvaneTool::setCurrent(nullptr);
    // The choice stands either way.
    QCOMPARE(dialog.findChild<QLineEdit *>(QStringLiteral("appName"))->text(), program);
    if (executable)
        QVERIFY2(warning.isEmpty(), qPrintable(warning));
    else
        QCOMPARE(warning, QStringLiteral("Tavik Kyr|The file \"%1\" is not executable on this machine.\nTavik Kyr may be "
                                         "unable to start this application unless it exists as a file on the nodes.")
                              .arg(program));
}

CORVETH_TEST_MAIN(TestCoreDialog)
#include "tst_coredialog.moc"
