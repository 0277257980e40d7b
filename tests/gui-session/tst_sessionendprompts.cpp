// Every way a session ends closes the code views; before that the user is
// asked what becomes of unsaved changes (Save All, Discard, Cancel). A
// cancelled question keeps the views and their changes; where the session
// can be kept (a restart), it is kept.

#include "sessiontesting.h"
#include "launch/launchservices.h"
#include "portal/portalservices.h"
#include "testmain.h"

#include "debugger/model/vprocess.h"
#include "debugger/model/vsystem2.h"
#include "gui/morvanetoolwithlogic.h"
#include "gui/sourceviews/editormanager.h"

#include <QFile>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

class TestSessionEndPrompts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_world = std::make_unique<SessionTestWorld>();
        m_world->config->setApplicationPath(QStringLiteral("/bin/true"));
        m_parser = m_world->parser;
        m_home = &m_world->home;
    }
    void cleanupTestCase() { m_world.reset(); }

    void eachEndAsksFirst_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("answer");
        const QStringList paths{"restart", "tool switch", "cancelled start-up", "no processes"};
        for (const QString &path : paths) {
            QTest::newRow(qPrintable(path + ", save")) << path << int(QMessageBox::SaveAll);
            QTest::newRow(qPrintable(path + ", discard")) << path << int(QMessageBox::Discard);
            QTest::newRow(qPrintable(path + ", cancel")) << path << int(QMessageBox::Cancel);
        }
    }
    void eachEndAsksFirst()
    {
        QFETCH(QString, path);
        QFETCH(int, answer);
        auto gui = std::make_unique<SessionTestMainGUI>(MainWindow::instance(), m_parser);
        gui->buildMainWindow();
        gui->startSession(2, false);
        QVERIFY(gui->system());
        if (path == QLatin1String("restart"))
            QVERIFY(SessionTestWorld::makeLive(*gui));

        const QString file = QDir(m_home->path()).filePath(QStringLiteral("edited.c"));
        QVERIFY(TestSupport::writeFile(file, "int main() { return 0; }\n"));
        // Edited to read "int main() { return 1; }".
        QPointer<CodeEditor> watched(gui->openEdited(file, QString()));
        QVERIFY(watched);
        QTextCursor edit = watched->textWidget()->textCursor();
        edit.setPosition(20);
        edit.deleteChar();
        edit.insertText(QStringLiteral("1"));
        QVERIFY(watched->isModified());

        BoxAnswerer answerer(static_cast<QMessageBox::StandardButton>(answer));
        QSignalSpy terminating(gui.get(), &MainGUI::sessionTerminating);
        if (path == QLatin1String("restart")) {
            QMetaObject::invokeMethod(gui.get(), "autoRestart", Qt::DirectConnection);
        } else if (path == QLatin1String("tool switch")) {
            gui->shutdownOnce(false);
        } else if (path == QLatin1String("cancelled start-up")) {
            gui->startupCancelled();
        } else {
            gui->finishStartup(); // the job has no processes: ended, queued
            QVERIFY(TestSupport::waitForSignals(terminating));
        }
        QCOMPARE(answerer.answered, 1);
        QVERIFY(answerer.lastText.contains(QLatin1String("edited.c")));

        QFile saved(file);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        const QByteArray onDisk = saved.readAll();
        if (answer == QMessageBox::Cancel) {
            // Nothing written, nothing closed; a restart is not done.
            QCOMPARE(onDisk, QByteArray("int main() { return 0; }\n"));
            QVERIFY(watched);
            QVERIFY(gui->modifiedFiles().contains(file));
            if (path == QLatin1String("restart")) {
                QVERIFY(gui->isSessionRunning());
                QVERIFY(!gui->runDialog->restart);
            }
        } else {
            QCOMPARE(onDisk, answer == QMessageBox::SaveAll ? QByteArray("int main() { return 1; }\n")
                                                         : QByteArray("int main() { return 0; }\n"));
            QVERIFY(gui->modifiedFiles().isEmpty());
            QVERIFY(!watched);
        }
        endAndWait(*gui);
    }

    // A tool switch asks before it is queued; a cancelled question keeps
    // the tool, the session and the changes.
    void aCancelledQuestionKeepsTheTool()
    {
        auto gui = std::make_unique<SessionTestMainGUI>(MainWindow::instance(), m_parser);
        gui->buildMainWindow();
        const QString file = QDir(m_home->path()).filePath(QStringLiteral("switch.c"));
        QVERIFY(TestSupport::writeFile(file, "a\n"));
        QVERIFY(gui->openEdited(file, QStringLiteral("b")));
        SampleTool other(QStringLiteral("orq"));
        BoxAnswerer answerer(QMessageBox::Cancel);
        QVERIFY(!gui->switchToTool(&other));
        QCOMPARE(answerer.answered, 1);
        QVERIFY(!MorvaneToolWithLogic::isSwitchPending());
        QCOMPARE(gui->modifiedFiles(), QStringList{file});
    }

    // One end asks once: a question answered by the File menu's End
    // Session is not asked again when the views close.
    void theQuestionIsAskedOncePerEnd()
    {
        auto gui = std::make_unique<SessionTestMainGUI>(MainWindow::instance(), m_parser);
        gui->buildMainWindow();
        gui->startSession(2, false);
        const QString file = QDir(m_home->path()).filePath(QStringLiteral("once.c"));
        QVERIFY(TestSupport::writeFile(file, "a\n"));
        QVERIFY(gui->openEdited(file, QStringLiteral("b")));
        BoxAnswerer answerer(QMessageBox::Discard);
        gui->killSessionFromFileButton();
        QCOMPARE(answerer.answered, 1);
        QVERIFY(gui->modifiedFiles().isEmpty());
        endAndWait(*gui);
    }

private:
    // Ends the session (when it still runs) and lets the model finish.
    void endAndWait(SessionTestMainGUI &gui)
    {
        if (!gui.system())
            return;
        BoxAnswerer answerer(QMessageBox::Discard);
        if (!gui.isSessionEnding())
            gui.killSession(false);
        QVERIFY(SessionTestWorld::finishModelShutdown(gui));
    }

    std::unique_ptr<SessionTestWorld> m_world;
    TestSupport::TemporaryHome *m_home = nullptr;
    SessionTestParser *m_parser = nullptr;
};

CORVETH_TEST_SERVICES(TestSessionEndPrompts, registerPortalServices(); registerSessionLaunchService();)
CORVETH_TEST_MAIN(TestSessionEndPrompts)
#include "tst_sessionendprompts.moc"
