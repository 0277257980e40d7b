// The checks before a launch: the shared directory (asked for when missing,
// stored in portable form; an empty answer means the home directory and
// leaves the session cookie alone), the target program (missing, script),
// and the options a reverse connection may bring.

#include "sessiontesting.h"
#include "launch/launchservices.h"
#include "portal/portalservices.h"
#include "modalanswers.h"
#include "testmain.h"

#include "gui/shareddirectorydialog.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QtTest>

namespace {

// Answers the next shared-directory dialog with the text, once.
void answerSharedDirectoryDialog(const QString &text, QString *messageSeen)
{
    // The check blocks inside the dialog's own event loop, so the answer has to be queued before
    // the check is called. The timer fires once that loop, or an earlier one, is running.
    // messageSeen must stay alive until then, which holds for a local of the calling test.
    QTimer::singleShot(0, [text, messageSeen] {
        const auto find = [] {
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                if (auto *dialog = qobject_cast<SharedDirectoryDialog *>(widget))
                    if (dialog->isVisible())
                        return dialog;
            }
            // The cast gives both return statements the same type, which the deduced return type
            // of the lambda requires.
            return static_cast<SharedDirectoryDialog *>(nullptr);
        };
        SharedDirectoryDialog *dialog = nullptr;
        TestSupport::waitUntil([&] { return (dialog = find()) != nullptr; });
        // If no dialog turns up, the message stays empty and the caller's startsWith() check
        // fails.
        if (!dialog)
            return;
        *messageSeen = dialog->message();
        dialog->setDirectory(text);
        dialog->accept();
        TestSupport::closeIfStillOpen(dialog);
    });
}

// Answers the shared-directory questions as they come: the first with the
// text, any later one with Cancel; records what each said.
void answerSharedDirectoryQuestions(const QString &text, QStringList *messages)
{
    TestSupport::whenChildShown<SharedDirectoryDialog>(
        MainWindow::instance(), [text, messages](SharedDirectoryDialog *dialog) {
            messages->append(dialog->message());
            // The message has already been added, so the size is 1 for the first question and 2
            // for the second. The second is cancelled without waiting for another, which ends the
            // chain.
            if (messages->size() > 1) {
                dialog->reject();
                return;
            }
            // Set up again before accept(), because accepting lets the check go on, and it may ask
            // the next question right away.
            answerSharedDirectoryQuestions(text, messages);
            dialog->setDirectory(text);
            dialog->accept();
        });
}

} // namespace

// World, configuration and GUI are shared by all tests, so settings carry over from one to the
// next. Each test therefore sets the values it depends on, and the directory tests also clear the
// expanded form.
class TestPrelaunchChecks : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The world has to exist first: the configuration pointer and the parser for the GUI are
        // both taken from it.
        m_world = std::make_unique<SessionTestWorld>();
        m_config = m_world->config.get();
        m_gui = std::make_unique<SessionTestMainGUI>(MainWindow::instance(), m_world->parser);
    }
    void cleanupTestCase()
    {
        // The GUI goes first, since it uses the parser that came from the world.
        m_gui.reset();
        m_world.reset();
    }

    void anEmptySharedDirectoryBecomesHomeAndKeepsTheCookie()
    {
        m_config->setSharedDirectory(QString());
        // The expanded path is held apart from the configured one, so it is cleared as well;
        // otherwise a path worked out for an earlier test could be used.
        m_config->clearExpandedSharedDirectory();
        m_config->setUseSessionCookies(true);
        QString seen;
        answerSharedDirectoryDialog(QString(), &seen);
        QVERIFY(m_gui->checkSharedDirectory(true, false));
        QVERIFY2(seen.startsWith(QStringLiteral("No shared directory configured.\nSelect a directory ")), qPrintable(seen));
        // With false, the getter returns the stored, portable text; with true, it returns the
        // expanded path, as aTypedDirectoryUnderHomeIsTheHomeFolders() checks.
        QCOMPARE(m_config->sharedDirectory(false), QStringLiteral("$HOME"));
        QVERIFY(m_config->launchConfig().useSessionCookies());
    }

    void anEnteredDirectoryLosesItsSlashAndGetsHome()
    {
        QVERIFY(QDir(m_world->home.path()).mkpath(QStringLiteral("shared/run")));
        const QString home = QDir(m_world->home.path()).canonicalPath();
        m_config->setSharedDirectory(QStringLiteral("/no/such/shared/dir"));
        m_config->clearExpandedSharedDirectory();
        QString seen;
        // The home part is replaced by the variable and the last slash is dropped, so
        // "<home>/shared/run/" is stored as "$HOME/shared/run".
        answerSharedDirectoryDialog(home + QStringLiteral("/shared/run/"), &seen);
        QVERIFY(m_gui->checkSharedDirectory(false, true));
        QVERIFY2(seen.startsWith(QStringLiteral("The shared directory '/no/such/shared/dir' does not exist.\n")), qPrintable(seen));
        QCOMPARE(m_config->sharedDirectory(false), QStringLiteral("$HOME/shared/run"));
    }

    // A directory under home typed as the user writes it is the one the
    // launch will use: accepted at the first answer and stored in portable
    // form, which the launch reads as that folder.
    void aTypedDirectoryUnderHomeIsTheHomeFolders_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("tilde") << QStringLiteral("~/shared/run");
        QTest::newRow("variable") << QStringLiteral("$HOME/shared/run");
        QTest::newRow("braced variable, trailing slash") << QStringLiteral("${HOME}/shared/run/");
    }
    void aTypedDirectoryUnderHomeIsTheHomeFolders()
    {
        QFETCH(QString, typed);
        QVERIFY(QDir(m_world->home.path()).mkpath(QStringLiteral("shared/run")));
        m_config->setSharedDirectory(QStringLiteral("/no/such/shared/dir"));
        m_config->clearExpandedSharedDirectory();
        // A second question would say why the answer was refused.
        QStringList asked;
        answerSharedDirectoryQuestions(typed, &asked);
        // The result is kept and checked after the number of questions, so a refused answer shows
        // up first as a second question.
        const bool passed = m_gui->checkSharedDirectory(false, true);
        QCOMPARE(asked.size(), 1);
        QVERIFY(passed);
        QVERIFY2(asked.value(0).startsWith(QStringLiteral("The shared directory '/no/such/shared/dir' does not exist.\n")),
                 qPrintable(asked.value(0)));
        QCOMPARE(m_config->sharedDirectory(false), QStringLiteral("$HOME/shared/run"));
        QCOMPARE(m_config->sharedDirectory(true),
                 QDir(QDir(m_world->home.path()).canonicalPath()).filePath(QStringLiteral("shared/run")));
    }

    void aRequiredDirectoryThatIsFineNeedsNoQuestion_data()
    {
        QTest::addColumn<QString>("configured");
        // Empty stands for the path of the temporary home, which the test fills in.
        QTest::newRow("absolute") << QString();
        QTest::newRow("the default, home") << QStringLiteral("~");
        // As the check stores one chosen under home.
        QTest::newRow("under home, stored") << QStringLiteral("$HOME/shared/run");
        QTest::newRow("under home, braced") << QStringLiteral("${HOME}/shared/run");
    }
    void aRequiredDirectoryThatIsFineNeedsNoQuestion()
    {
        QFETCH(QString, configured);
        QVERIFY(QDir(m_world->home.path()).mkpath(QStringLiteral("shared/run")));
        m_config->setSharedDirectory(configured.isEmpty() ? m_world->home.path() : configured);
        m_config->clearExpandedSharedDirectory();
        // Neither a message box nor a directory dialog is expected. Both are still answered with a
        // cancel, so an unwanted question fails the test instead of blocking it.
        BoxAnswerer never(QMessageBox::Cancel);
        QString seen;
        TestSupport::whenChildShown<SharedDirectoryDialog>(
            MainWindow::instance(), [&seen](SharedDirectoryDialog *dialog) {
                seen = dialog->message();
                dialog->reject();
            });
        QVERIFY2(m_gui->checkSharedDirectory(false, true), qPrintable(seen));
        QCOMPARE(never.answered, 0);
        QCOMPARE(seen, QString());
        // Applies to the two rows that name the subfolder, one with and one without braces; both
        // must expand to the same real path.
        if (configured.contains(QLatin1String("shared/run")))
            QCOMPARE(m_config->sharedDirectory(true), QDir(m_world->home.path()).filePath(QStringLiteral("shared/run")));
    }

    void aCancelledQuestionEndsTheStartWith5045()
    {
        m_config->setSharedDirectory(QStringLiteral("/no/such/shared/dir"));
        m_config->clearExpandedSharedDirectory();
        QSignalSpy reported(m_gui.get(), &MainGUI::reportException);
        // Queued before the blocking call. The search is repeated until a visible dialog has been
        // found and rejected.
        QTimer::singleShot(0, [] {
            TestSupport::waitUntil([] {
                for (QWidget *widget : QApplication::topLevelWidgets()) {
                    if (auto *dialog = qobject_cast<SharedDirectoryDialog *>(widget)) {
                        if (dialog->isVisible()) {
                            dialog->reject();
                            return true;
                        }
                    }
                }
                return false;
            });
        });
        QVERIFY(!m_gui->checkSharedDirectory(false, true));
        QCOMPARE(reported.count(), 1);
        // Cancelling leaves the configured directory as it was, even though it does not exist.
        QCOMPARE(m_config->sharedDirectory(false), QStringLiteral("/no/such/shared/dir"));
    }

    void aMissingOrScriptTargetIsQuestioned_data()
    {
        QTest::addColumn<QByteArray>("contents"); // empty: no file
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("starts");
        QTest::addColumn<QString>("said");
        QTest::newRow("missing, no") << QByteArray() << int(QMessageBox::No) << false << "does not exist on this machine";
        QTest::newRow("missing, yes") << QByteArray() << int(QMessageBox::Yes) << true << "does not exist on this machine";
        QTest::newRow("script, no") << QByteArray("#!/bin/sh\n") << int(QMessageBox::No) << false << "looks like a script";
    }
    void aMissingOrScriptTargetIsQuestioned()
    {
        QFETCH(QByteArray, contents);
        QFETCH(int, answer);
        QFETCH(bool, starts);
        QFETCH(QString, said);
        // The row's tag is part of the name, so the file written for the script row cannot make
        // the target of a "missing" row exist.
        const QString path = QDir(m_world->home.path()).filePath(QStringLiteral("target-%1").arg(QTest::currentDataTag()));
        if (!contents.isEmpty())
            QVERIFY(TestSupport::writeFile(path, contents));
        m_config->setApplicationPath(path);
        BoxAnswerer answerer(static_cast<QMessageBox::StandardButton>(answer));
        bool result = false;
        // Called by name through the meta-object. The direct connection runs it in this call, so
        // the result is filled in before the next line reads it.
        QMetaObject::invokeMethod(m_gui.get(), "checkTargetApp", Qt::DirectConnection, Q_RETURN_ARG(bool, result));
        QCOMPARE(result, starts);
        // Exactly one question per row; this also catches a call that never ran, which the rows
        // expecting false would not notice from the result alone.
        QCOMPARE(answerer.answered, 1);
        QVERIFY2(answerer.lastText.contains(said), qPrintable(answerer.lastText));
    }

    void aProgramThatExistsNeedsNoQuestion()
    {
        m_config->setApplicationPath(QStringLiteral("/bin/true"));
        // If a box did appear, "No" would make the check fail, so an unwanted question shows in
        // the result as well as in the count.
        BoxAnswerer answerer(QMessageBox::No);
        bool result = false;
        QMetaObject::invokeMethod(m_gui.get(), "checkTargetApp", Qt::DirectConnection, Q_RETURN_ARG(bool, result));
        QVERIFY(result);
        QCOMPARE(answerer.answered, 0);
    }

    // A reverse connection's command line is parsed again without the
    // options it may not set; the user is told which.
    void aReverseConnectionAppliesOnlyJobOptions()
    {
        auto *requested = new SessionTestParser(
            QStringList{"--user-config=/tmp/other.ini", "--processes=3", "/bin/true"});
        ArgParser::setInstance(requested);
        BoxAnswerer answerer(QMessageBox::Ok);
        // Emptied so that the comparison sees just the parse started by the call below.
        m_world->tool.parsed.clear();
        bool applied = false;
        QMetaObject::invokeMethod(m_gui.get(), "applyReverseConnectArgs", Qt::DirectConnection,
                                  Q_RETURN_ARG(bool, applied));
        // The new command line starts with the program's own path, followed by the permitted
        // option and the target; --user-config is gone and is named in the message box instead.
        QCOMPARE(m_world->tool.parsed, (QStringList{"/inst/libexec/corveth.bin", "--processes=3", "/bin/true"}));
        QCOMPARE(answerer.answered, 1);
        QVERIFY(answerer.lastText.contains(QLatin1String("--user-config=/tmp/other.ini")));
        // Puts an empty command line back and stores the same parser in the world, so that
        // ArgParser and the world agree on the current one.
        ArgParser::setInstance(m_world->parser = new SessionTestParser(QStringList{}));
    }

private:
    std::unique_ptr<SessionTestWorld> m_world;
    // Not owned; it points into m_world and must not be used after cleanupTestCase().
    KyrConfig *m_config = nullptr;
    std::unique_ptr<SessionTestMainGUI> m_gui;
};

CORVETH_TEST_SERVICES(TestPrelaunchChecks, registerPortalServices(); registerSessionLaunchService();)
CORVETH_TEST_MAIN(TestPrelaunchChecks)
#include "tst_prelaunchchecks.moc"
