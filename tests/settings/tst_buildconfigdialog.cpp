// The build command dialog as its owner uses it: the choosers' results
// filling the two fields (a table of chosen paths), Ok handing both texts
// back unchecked, Cancel handing back nothing, and the error label staying
// empty.

#include "config/buildconfigdialog.h"
#include "modalanswers.h"
#include "testmain.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

class TestBuildConfigDialog : public QObject
{
    Q_OBJECT

private slots:
    void chosenCommand_data();
    void chosenCommand();
    void chosenWorkingDirectory();
    void okAndCancel_data();
    void okAndCancel();
};

// Every row starts with the command "make". The expected command therefore shows whether the
// chosen path replaced it.
void TestBuildConfigDialog::chosenCommand_data()
{
    QTest::addColumn<QString>("directory");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("workingDirectory");
    QTest::addRow("absolute, no directory") << "" << "/home/user/project/build.sh" << "build.sh"
                                            << "/home/user/project";
    // The directory of the script is used only to fill an empty field; one that is already set
    // stays.
    QTest::addRow("directory already set") << "/w" << "/home/user/project/build.sh" << "build.sh" << "/w";
    // A path without a leading separator does not give "project" as the directory but the root,
    // the same as for a script that lies in the root.
    QTest::addRow("no leading separator") << "" << "project/build.sh" << "build.sh" << "/";
    QTest::addRow("in the root") << "" << "/build.sh" << "build.sh" << "/";
    // An empty path is how a cancelled chooser reports itself, and it changes neither field.
    QTest::addRow("cancelled") << "/w" << "" << "make" << "/w";
}

void TestBuildConfigDialog::chosenCommand()
{
    QFETCH(QString, directory);
    QFETCH(QString, chosen);
    QFETCH(QString, command);
    QFETCH(QString, workingDirectory);
    BuildConfigDialog dialog;
    dialog.setCommand(QStringLiteral("make"));
    dialog.setWorkingDirectory(directory);
    // Hands over the path directly, without opening a file dialog, so paths that do not exist on
    // this machine can be used.
    dialog.takeChosenCommand(chosen);
    QCOMPARE(dialog.command(), command);
    QCOMPARE(dialog.workingDirectory(), workingDirectory);
    QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("mErrorMessage"))->text(), QString());
}

// The real chooser, answered as a user would.
void TestBuildConfigDialog::chosenWorkingDirectory()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString script = dir.filePath(QStringLiteral("build.sh"));
    // The chooser selects among files on disk, so the script has to exist, though it may be empty.
    QFile file(script);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    BuildConfigDialog dialog;
    dialog.show();
    // The answer is set up before the click because the click does not return until the chooser
    // has closed. That is also why the captures by reference stay valid.
    TestSupport::whenChildShown<QFileDialog>(&dialog, [&](QFileDialog *chooser) {
        QCOMPARE(chooser->windowTitle(), QStringLiteral("Select Build Command"));
        TestSupport::answerFileDialog(chooser, script);
    });
    dialog.findChild<QPushButton *>(QStringLiteral("mCommandOpenFileDialogButton"))->click();
    QCOMPARE(dialog.command(), QStringLiteral("build.sh"));
    // A temporary directory may be reached through a symbolic link, and the chooser may give back
    // either form, so the canonical paths are compared.
    QCOMPARE(QDir(dialog.workingDirectory()).canonicalPath(), QDir(dir.path()).canonicalPath());
}

void TestBuildConfigDialog::okAndCancel_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("directory");
    QTest::addColumn<bool>("ok");
    QTest::addRow("ok") << "make -j4" << "/src" << true;
    QTest::addRow("ok, both empty") << "" << "" << true;
    // The leading spaces come back as typed and the directory need not exist: the dialog passes on
    // text and runs nothing.
    QTest::addRow("ok, unchecked text") << "  ; rm" << "no such dir" << true;
    QTest::addRow("cancel") << "make" << "/src" << false;
}

void TestBuildConfigDialog::okAndCancel()
{
    QFETCH(QString, command);
    QFETCH(QString, directory);
    QFETCH(bool, ok);
    BuildConfigDialog dialog;
    dialog.setCommand(command);
    dialog.setWorkingDirectory(directory);
    dialog.show();
    // Both spies are in place before the click, since the signals are sent while it is handled.
    QSignalSpy requested(&dialog, &BuildConfigDialog::requestBuildConfiguration);
    QSignalSpy finished(&dialog, &QDialog::finished);
    dialog.findChild<QPushButton *>(ok ? QStringLiteral("mApplyButton") : QStringLiteral("mCancelButton"))->click();
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.first().first().toInt(), int(ok ? QDialog::Accepted : QDialog::Rejected));
    if (ok) {
        QCOMPARE(requested.count(), 1);
        // The command comes first and the directory second. The outer parentheses keep the comma
        // between the braces from splitting the macro's arguments.
        QCOMPARE(requested.first(), (QVariantList{command, directory}));
    } else {
        QCOMPARE(requested.count(), 0);
    }
    QVERIFY(!dialog.isVisible());
}

CORVETH_TEST_MAIN(TestBuildConfigDialog)

#include "tst_buildconfigdialog.moc"
