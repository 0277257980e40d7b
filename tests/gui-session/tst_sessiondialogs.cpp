// The dialogs the main GUI shows for a session's system model: the steps
// of its shutdown with Terminate, and the wait for a job in the batch
// queue; and the explanation of a --jump-to argument that names no usable
// position.

#include "sessiontesting.h"
#include "testmain.h"

#include "config/launchcontext.h"
#include "debugger/model/jobsubmittedprogress.h"
#include "debugger/model/shutdownprogress.h"
#include "gui/invalidjumpto.h"
#include "gui/jobsubmitteddialog.h"
#include "gui/shutdownprogressdialog.h"

#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QtTest>

#include <memory>

// Drives the dialogs from the model side: a progress object is handed to the main GUI, its signals
// are emitted by hand, and the dialog is then looked up among the children of the shared window.
// The window and the GUI serve all the tests, so a test that shows a dialog through them waits for
// its destruction before it ends; a leftover would be found by the next lookup. The --jump-to rows
// need no dialog and compare the explanation's texts directly.
class TestSessionDialogs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The GUI is given a bare pointer to the parser, so the parser is made first and, in
        // cleanupTestCase, released last.
        m_parser = std::make_unique<SessionTestParser>(QStringList{});
        m_gui = std::make_unique<SessionTestMainGUI>(&m_window, m_parser.get());
    }
    void cleanupTestCase()
    {
        m_gui.reset();
        m_parser.reset();
    }

    void shutdownStepsAndTerminate()
    {
        ShutdownProgress progress(nullptr, QStringLiteral("srun"));
        showShutdown(&progress);
        ShutdownProgressDialog *dialog = m_window.findChild<ShutdownProgressDialog *>();
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
        QVERIFY(dialog->isModal());
        QCOMPARE(dialog->launcherText(), QStringLiteral("Waiting for srun to finish"));
        QVERIFY(!dialog->terminateButton()->isHidden());

        // Step 0 marks the first row as under way and ticks nothing.
        progress.setStepsCompleted(0);
        QVERIFY(dialog->isStepCurrent(0));
        QVERIFY(!dialog->isStepTicked(0));
        // The number is a count of finished steps, and also the index of the row now under way: 2
        // ticks rows 0 and 1, marks row 2 as current and leaves row 3 untouched.
        progress.setStepsCompleted(2);
        QVERIFY(dialog->isStepTicked(0) && dialog->isStepTicked(1));
        QVERIFY(dialog->isStepCurrent(2));
        QVERIFY(!dialog->isStepTicked(3) && !dialog->isStepCurrent(3));

        // Terminate waits for the far side, and is pressed once per enabling.
        QSignalSpy terminate(dialog, &ShutdownProgressDialog::terminate);
        QVERIFY(!dialog->terminateButton()->isEnabled());
        emit progress.shutdownDialogEnableTerminate(true);
        QVERIFY(dialog->terminateButton()->isEnabled());
        dialog->terminateButton()->click();
        QCOMPARE(terminate.count(), 1);
        // The click itself disables the button, so a second request needs another
        // shutdownDialogEnableTerminate(true).
        QVERIFY(!dialog->terminateButton()->isEnabled());

        // The end of the shutdown closes the dialog, and it goes.
        QSignalSpy gone(dialog, &QObject::destroyed);
        emit progress.done();
        QVERIFY(!dialog->isVisible());
        QVERIFY(TestSupport::waitForSignals(gone));
    }

    // Without a launcher process the waiting row and Terminate are hidden.
    void shutdownWithoutLauncher()
    {
        // This dialog stands alone, without a model or main GUI, so the steps are set on it
        // directly.
        ShutdownProgressDialog dialog;
        dialog.setLauncherName(QString());
        // The dialog is never shown, so isVisible() would be false for every child; isHidden()
        // tells that the button was hidden explicitly.
        QVERIFY(dialog.terminateButton()->isHidden());
        // An empty launcher name falls back to "mpirun" in the text, even though the row is not
        // shown.
        QCOMPARE(dialog.launcherText(), QStringLiteral("Waiting for mpirun to finish"));
        dialog.showStepsCompleted(3);
        QVERIFY(dialog.isStepTicked(2));
        QVERIFY(dialog.isStepCurrent(3));
    }

    // Another modal window keeps the dialog hidden until the far side asks.
    void shutdownBehindAModalWindow()
    {
        QDialog other(&m_window);
        other.setModal(true);
        other.show();
        // Checks the precondition: without an active modal widget the dialog would appear at once,
        // as in shutdownStepsAndTerminate.
        QVERIFY(QApplication::activeModalWidget());
        ShutdownProgress progress(nullptr, QStringLiteral("mpirun"));
        showShutdown(&progress);
        ShutdownProgressDialog *dialog = m_window.findChild<ShutdownProgressDialog *>();
        QVERIFY(dialog);
        QVERIFY(!dialog->isVisible());
        emit progress.shutdownDialogShow();
        QVERIFY(dialog->isVisible());
        other.close();
        QSignalSpy gone(dialog, &QObject::destroyed);
        emit progress.done();
        QVERIFY(TestSupport::waitForSignals(gone));
    }

    void jobSubmittedDialog()
    {
        JobSubmittedProgress progress(nullptr);
        // The spy watches the model, not the dialog, because the request to cancel the job has to
        // arrive there.
        QSignalSpy cancel(&progress, &JobSubmittedProgress::requestCancel);
        m_gui->showJobSubmittedDialog(&progress);
        JobSubmittedDialog *dialog = m_window.findChild<JobSubmittedDialog *>();
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
        QVERIFY(!dialog->isModal());
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Job Submitted"));
        QCOMPARE(dialog->statusText(), QStringLiteral("Waiting for the job to be submitted to the queue..."));
        emit progress.jobIdSet(QStringLiteral("4711.batch"));
        QCOMPARE(dialog->statusText(), QStringLiteral("Waiting for job '4711.batch' to start..."));

        // Cancel closes the dialog and asks, once the event loop runs, for
        // the job to be cancelled.
        QSignalSpy gone(dialog, &QObject::destroyed);
        dialog->reject();
        // Still zero right after reject(): the request is queued, so it must not be expected
        // before the event loop has run.
        QCOMPARE(cancel.count(), 0);
        QVERIFY(TestSupport::waitForSignals(cancel));
        QCOMPARE(cancel.count(), 1);
        QVERIFY(TestSupport::waitForSignals(gone));

        // The job's start closes the next one without a cancel.
        JobSubmittedProgress started(nullptr);
        QSignalSpy noCancel(&started, &JobSubmittedProgress::requestCancel);
        m_gui->showJobSubmittedDialog(&started);
        // The first dialog has been destroyed by now, so this lookup can only find the new one.
        JobSubmittedDialog *second = m_window.findChild<JobSubmittedDialog *>();
        QVERIFY(second);
        QSignalSpy secondGone(second, &QObject::destroyed);
        emit started.done();
        QVERIFY(TestSupport::waitForSignals(secondGone));
        // Counted after the wait, because a cancel arrives through the event loop and a zero taken
        // straight after done() would prove nothing.
        QCOMPARE(noCancel.count(), 0);
    }

    void invalidJumpToExplanation_data()
    {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("adviceStart");

        // The argument reads file\:c once C++ has resolved the escape. The backslash keeps the
        // colon from separating fields, so only one field is left.
        QTest::addRow("one field") << QStringLiteral("file\\:c")
                                   << QStringLiteral("There are not enough fields to identify a file position.")
                                   << QStringLiteral("You must specify at least a file name and a line number");
        QTest::addRow("four fields") << QStringLiteral("a.c:1:2:3")
                                     << QStringLiteral("There are too many fields for a single file position.")
                                     << QStringLiteral("Only a file name, a line number and a column number");
        // The empty field before the colon still counts: there are two fields, and the complaint
        // is about the name, not the number of fields.
        QTest::addRow("no file") << QStringLiteral(":12")
                                 << QStringLiteral("No file name was specified, or the specified name is invalid.")
                                 << QStringLiteral("Kyr cannot show a file without a name.");
        QTest::addRow("bad line") << QStringLiteral("a.c:x")
                                  << QStringLiteral("The line number was invalid or unspecified.")
                                  << QStringLiteral("You must specify a line number");
        QTest::addRow("bad column") << QStringLiteral("a.c:3:y")
                                    << QStringLiteral("The column number was invalid.")
                                    << QStringLiteral("If a column number is specified, it must be an integer.");
        // The argument parses, so there is no reason to give; only the general advice about the
        // form remains.
        QTest::addRow("readable, still unused") << QStringLiteral("a.c:3") << QString()
                                                << QStringLiteral("Please check that the argument is in the form");
    }
    void invalidJumpToExplanation()
    {
        QFETCH(QString, argument);
        QFETCH(QString, reason);
        QFETCH(QString, adviceStart);
        const InvalidJumpToExplanation explanation = explainInvalidJumpTo(PositionString(argument));
        // The heading quotes the argument as it was given, backslash included.
        QCOMPARE(explanation.heading,
                 QStringLiteral("A '--jump-to' command-line option was specified, but its argument \"%1\" could not "
                                "be parsed.")
                     .arg(argument));
        QCOMPARE(explanation.reason, reason);
        QVERIFY2(explanation.advice.startsWith(adviceStart), qPrintable(explanation.advice));
        // The message is the heading, two spaces and the reason, without the advice. For the
        // readable argument the reason is empty, so the message ends in the two spaces.
        QCOMPARE(explanation.message(), explanation.heading + QStringLiteral("  ") + reason);
        // Not every advice mentions the form, but one that does must spell out the whole pattern,
        // with the column marked as optional.
        if (explanation.advice.contains(QLatin1String("form")))
            QVERIFY(explanation.advice.contains(QLatin1String("\"FILE_NAME:LINE_NUMBER[:COLUMN_NUMBER]\"")));
        // Without a code editor there is no bar to show it in.
        m_gui->reportInvalidJumpTo(argument);
    }

private:
    // Calls the GUI's method by name through the meta-object system. The direct connection runs it
    // before this returns, so the caller can look for the dialog at once. A QVERIFY that fails
    // here leaves only this helper, not the test, so callers check the dialog pointer themselves.
    void showShutdown(ShutdownProgress *progress)
    {
        QVERIFY(QMetaObject::invokeMethod(m_gui.get(), "showShutdownProgressDialog", Qt::DirectConnection,
                                          Q_ARG(ShutdownProgress *, progress)));
    }

    // Declared first and so destroyed last: the GUI is built on this window and must be gone
    // before it.
    QMainWindow m_window;
    std::unique_ptr<SessionTestParser> m_parser;
    std::unique_ptr<SessionTestMainGUI> m_gui;
};

CORVETH_TEST_MAIN(TestSessionDialogs)
#include "tst_sessiondialogs.moc"
