// Every way a session ends closes the code views; before that the user is
// asked what becomes of unsaved changes (Save, Discard, Cancel). A
// cancelled question keeps the views and their changes; where the session
// can be kept (a restart), it is kept.

#include "sessiontesting.h"
#include "launch/launchservices.h"
#include "portal/portalservices.h"
#include "testmain.h"

#include "debugger/model/vprocess.h"
#include "debugger/model/vsystem2.h"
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
        installScriptedLaunchSide();
        qRegisterMetaType<VSystem2 *>("VSystem2*");
        m_home = std::make_unique<TestSupport::TemporaryHome>();
        m_config = std::make_unique<KyrConfig>(m_home->path() + QStringLiteral("/system.conf"),
                                               m_home->path() + QStringLiteral("/user.conf"));
        m_config->setSharedDirectory(m_home->path());
        m_config->setApplicationPath(QStringLiteral("/bin/true"));
        m_tool.asDebugger();
        MorvaneTool::setCurrent(&m_tool);
        m_parser = new SessionTestParser(QStringList{});
        ArgParser::setInstance(m_parser);
    }
    void cleanupTestCase()
    {
        MorvaneTool::setCurrent(nullptr);
        ArgParser::setInstance(nullptr);
        m_config.reset();
    }

    void eachEndAsksFirst_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("answer");
        const QStringList paths{"restart", "tool switch", "cancelled start-up", "no processes"};
        for (const QString &path : paths) {
            QTest::newRow(qPrintable(path + ", save")) << path << int(QMessageBox::Save);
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
            makeLive(*gui);

        const QString file = QDir(m_home->path()).filePath(QStringLiteral("edited.c"));
        QVERIFY(TestSupport::writeFile(file, "int main() { return 0; }\n"));
        auto *document = new QTextDocument(QStringLiteral("int main() { return 1; }\n"));
        document->setModified(true);
        QPointer<QTextDocument> watched(document);
        gui->editorManager()->addDocument(document, file);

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
            QVERIFY(gui->editorManager()->modifiedFiles().contains(file));
            if (path == QLatin1String("restart")) {
                QVERIFY(gui->isSessionRunning());
                QVERIFY(!gui->runDialog->restart);
            }
        } else {
            QCOMPARE(onDisk, answer == QMessageBox::Save ? QByteArray("int main() { return 1; }\n")
                                                         : QByteArray("int main() { return 0; }\n"));
            QVERIFY(gui->editorManager()->modifiedFiles().isEmpty());
            QVERIFY(!watched);
        }
        endAndWait(*gui);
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
        auto *document = new QTextDocument(QStringLiteral("b\n"));
        document->setModified(true);
        gui->editorManager()->addDocument(document, file);
        BoxAnswerer answerer(QMessageBox::Discard);
        gui->killSessionFromFileButton();
        QCOMPARE(answerer.answered, 1);
        QVERIFY(gui->editorManager()->modifiedFiles().isEmpty());
        endAndWait(*gui);
    }

private:
    void makeLive(SessionTestMainGUI &gui)
    {
        QSignalSpy complete(&gui, &MainGUI::sessionStartupComplete);
        ScriptedLSystem2Impl *far = ScriptedLSystem2Impl::last();
        far->playText(QStringLiteral("<response name=\"connection established\"><host path=\"0.1\" "
                                     "names=\"node1\"/><host path=\"0.2\" names=\"node2\"/></response>"));
        far->play(QStringLiteral("init-succeeded-two.xml"), -1, QString());
        QVERIFY(TestSupport::waitForSignals(complete));
        gui.system()->cancelOutstandingCommands(VProcess::allProcesses());
    }
    // Lets the system model finish its shutdown.
    void endAndWait(SessionTestMainGUI &gui)
    {
        if (!gui.system())
            return;
        BoxAnswerer answerer(QMessageBox::Discard);
        if (!gui.isSessionEnding())
            gui.killSession(false);
        ScriptedLSystem2Impl *far = ScriptedLSystem2Impl::last();
        QVERIFY(TestSupport::waitUntil([far] { return far->calls.contains(QStringLiteral("shutdown 10")); }));
        ScriptedLaunchContextImpl::last()->finishShutdown();
        QVERIFY(TestSupport::waitUntil([&gui] { return !gui.system(); }));
    }

    std::unique_ptr<TestSupport::TemporaryHome> m_home;
    std::unique_ptr<KyrConfig> m_config;
    SampleTool m_tool{QStringLiteral("kyr")};
    SessionTestParser *m_parser = nullptr;
};

CORVETH_TEST_SERVICES(TestSessionEndPrompts, registerPortalServices(); registerSessionLaunchService();)
CORVETH_TEST_MAIN(TestSessionEndPrompts)
#include "tst_sessionendprompts.moc"
