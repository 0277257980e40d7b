// The shared-directory question: OK only with a directory, the way out
// without one, the explanation with the problem found, and Help.

#include "testmain.h"

#include "gui/shareddirectorydialog.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

// Drives the dialog without ever showing it: each test builds its own on the stack, finds the
// buttons and the line edit by object name, and clicks or types into them. The outcome is then
// read from the dialog's result code, its directory and message, or a signal spy. No state passes
// between the tests.
class TestSharedDirectory : public QObject
{
    Q_OBJECT

private slots:
    void okNeedsADirectory()
    {
        SharedDirectoryDialog dialog;
        auto *ok = dialog.findChild<QPushButton *>(QStringLiteral("buttonOk"));
        // A new dialog has no directory, so OK has to start disabled; the pointer is tested first
        // because isEnabled() on a null button would crash the run.
        QVERIFY(ok && !ok->isEnabled());
        dialog.setDirectory(QStringLiteral("/shared"));
        QVERIFY(ok->isEnabled());
        dialog.setDirectory(QString());
        QVERIFY(!ok->isEnabled());
        // Typing goes through the line edit, so this covers the user's path to an enabled button
        // besides setDirectory(). The field was emptied just before, which is why the directory
        // read below is exactly "/s".
        QTest::keyClicks(dialog.findChild<QLineEdit *>(QStringLiteral("lineEdit1")), QStringLiteral("/s"));
        QVERIFY(ok->isEnabled());
        ok->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.directory(), QStringLiteral("/s"));
    }

    // "I don't have a shared directory" accepts with an empty directory.
    void noSharedDirectory()
    {
        SharedDirectoryDialog dialog;
        // A directory is set first, so the empty one read at the end shows that the button dropped
        // it.
        dialog.setDirectory(QStringLiteral("/shared"));
        dialog.findChild<QPushButton *>(QStringLiteral("pushButton4"))->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.directory(), QString());
    }

    // The problem comes first; a language change brings back the general
    // explanation alone.
    void messageAndHelp()
    {
        SharedDirectoryDialog dialog;
        // Taken before setMessage(), as the reference for the text after the language change.
        const QString general = dialog.message();
        dialog.setMessage(QStringLiteral("The shared directory '/x' is not writable by you."));
        QCOMPARE(dialog.message(), QStringLiteral("The shared directory '/x' is not writable by you.\nSelect a directory "
                                                  "which is mounted at the same place on all the nodes you want to "
                                                  "run MPI programs on."));
        QEvent change(QEvent::LanguageChange);
        // sendEvent() delivers before it returns and does not take ownership, so an event on the
        // stack is right here.
        QCoreApplication::sendEvent(&dialog, &change);
        QCOMPARE(dialog.message(), general);

        QSignalSpy help(&dialog, &SharedDirectoryDialog::launchAssistant);
        dialog.findChild<QPushButton *>(QStringLiteral("pushButton"))->click();
        QCOMPARE(help.count(), 1);
        QCOMPARE(help.first().at(0).toString(),
                 QStringLiteral("general_troubleshooting_appendix/starting_a_program/"
                                "no_shared_home_directory.html#no-shared-home-directory"));
    }
};

CORVETH_TEST_MAIN(TestSharedDirectory)

#include "tst_shareddirectory.moc"
