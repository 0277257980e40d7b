// The debugger's window over the scripted launch side: what one part of
// the window hands another reaches it. The end of a session empties the
// code views' history, a new file list sends the open views back to their
// programs' dates, a process's new thread list replaces its line marks, a
// new connection reads the plug-ins there, and a session set up while a
// report is on its way knows that one is, and the Current Memory Usage
// window's pointer to a line reaches the code view.

#include "../gui-main/shellfixture.h"
#include "../gui-main/shellsession.h"
#include "modelsession.h"
#include "testmain.h"
#include "testsupport.h"

#include "common/errors/gui/guiexceptionhandler.h"
#include "common/productpaths.h"
#include "config/kyrconfig.h"
#include "debugger/gui/kyrmaingui.h"
#include "debugger/gui/kyrrun.h"
#include "debugger/gui/memory/memoryusagedialog.h"
#include "debugger/model/vprocess.h"
#include "debugger/model/vsystem2.h"
#include "gui/codeeditorbasewidget.h"
#include "gui/sourceviews/editormanager.h"
#include "gui/sourceviews/kyrcodeeditor.h"
#include "portal/portal.h"
#include "portal/portalutils.h"
#include "protocol/replies/exception.h"
#include "remote/remotelaunchmanager.h"

#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QTimer>
#include <QtTest>

#include <memory>

using namespace TestSupport;

namespace {

bool backdate(const QString &path, const QDateTime &time)
{
    QFile file(path);
    return file.open(QIODevice::ReadWrite) && file.setFileTime(time, QFileDevice::FileModificationTime);
}

} // namespace

class TestWindowLinks : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_home = std::make_unique<TemporaryHome>();
        m_config = ShellFixture::prepareScriptedSession(m_home->path());
    }
    void init()
    {
        m_gui = qobject_cast<KyrMainGUI *>(ShellFixture::startTool(DebuggerTool::instance()));
        QVERIFY(m_gui);
    }
    void cleanup()
    {
        QVERIFY(ShellFixture::closeWindow(m_gui));
        ModelSession::settle();
    }

    void theEndOfASessionForgetsWhereBackLed();
    void aSessionStartedAsTheLastOneEndsStaysInView();
    void aNewFileListChecksTheOpenViewsAgainstTheirPrograms();
    void aNewThreadListReplacesTheProcessMarks();
    void aNewConnectionReadsThePluginsThere();
    void aSessionSetUpDuringAReportKnowsOneIsShown();
    void theMemoryUsageWindowShowsALineInTheCodeView();

private:
    EditorManager *editors() const { return m_gui->editorManager(); }
    // The line numbers the code view colours for the processes there.
    QList<int> markedLines() const
    {
        CodeEditor *view = editors()->getActiveEditor();
        return view ? view->textWidget()->highlightLines().keys() : QList<int>();
    }

    std::unique_ptr<TemporaryHome> m_home;
    std::unique_ptr<KyrConfig> m_config;
    KyrMainGUI *m_gui = nullptr;
};

// Back and forward lead through the files of the session that shows them:
// once File > End Session has closed the code views, Back is off and opens
// none of the old files in the next session.
void TestWindowLinks::theEndOfASessionForgetsWhereBackLed()
{
    QVERIFY(ShellFixture::goLive(m_gui));
    for (const char *name : {"first.c", "second.c"})
        QVERIFY(writeFile(m_home->path() + QLatin1Char('/') + QLatin1String(name), "int a;\nint b;\nint c;\n"));
    m_gui->jumpTo(m_home->path() + QStringLiteral("/first.c"), 2);
    m_gui->jumpTo(m_home->path() + QStringLiteral("/second.c"), 3);
    QAction *back = editors()->mBackAction;
    QVERIFY(back->isEnabled());

    QAction *end = ShellFixture::windowAction(m_gui, QStringLiteral("&End Session"));
    QVERIFY(end && end->isEnabled());
    end->trigger();
    QVERIFY(ShellFixture::endSession(m_gui));
    QVERIFY(!editors()->hasDocuments());
    QVERIFY(!back->isEnabled());
    QVERIFY(!editors()->mForwardAction->isEnabled());

    QVERIFY(ShellFixture::goLive(m_gui));
    back->trigger();
    QVERIFY(!editors()->hasDocuments());
}

// An ended session sends the window back to the start page a second
// later; a session started within that second is what the window shows,
// then and after it.
void TestWindowLinks::aSessionStartedAsTheLastOneEndsStaysInView()
{
    auto *due = m_gui->findChild<QTimer *>(QStringLiteral("RestartTimer"));
    QVERIFY(due);
    QVERIFY(ShellFixture::goLive(m_gui));
    QAction *end = ShellFixture::windowAction(m_gui, QStringLiteral("&End Session"));
    QVERIFY(end && end->isEnabled());
    end->trigger();
    QVERIFY(ShellFixture::endSession(m_gui));
    QVERIFY(due->isActive());

    QVERIFY(ShellFixture::goLive(m_gui));
    QVERIFY(!due->isActive());
    QTest::qWait(due->interval() + 100);
    QVERIFY(!m_gui->isWelcomePageShowing());
}

// A source file opened before its program's file list came is newer than
// the program: the list's arrival puts the banner on the open view.
void TestWindowLinks::aNewFileListChecksTheOpenViewsAgainstTheirPrograms()
{
    const QString program = m_home->path() + QStringLiteral("/prog");
    const QString source = m_home->path() + QStringLiteral("/prog.c");
    QVERIFY(writeFile(program, "\x7f" "ELF"));
    QVERIFY(writeFile(source, "int main(void)\n{\n    return 0;\n}\n"));
    QVERIFY(backdate(program, QFileInfo(source).lastModified().addSecs(-3600)));
    QVERIFY(m_config->showOutdatedSourceFileMessages());

    QVERIFY(ShellFixture::goLive(m_gui));
    ScriptedLSystem2Impl *far = ScriptedLSystem2Impl::last();
    // The session asks for the files at its start; the answer comes late.
    const SentText *asked = nullptr;
    QVERIFY(waitUntil(
        [far, &asked] {
            for (const SentText &sent : far->sent)
                if (sent.name == QLatin1String("get files"))
                    asked = &sent;
            return asked != nullptr;
        },
        10000));
    const int uid = asked->uid;
    const QString nodes = asked->nodes;
    m_gui->jumpTo(source, 2);
    auto *view = qobject_cast<KyrCodeEditor *>(editors()->getActiveEditor());
    QVERIFY(view);
    QCOMPARE(view->getLocalPath(), source);
    QVERIFY(!view->hasBanner(KyrCodeEditor::newerThanBinaryBanner()));

    far->playText(QStringLiteral("<response name=\"files\" command=\"get files\" uid=\"%1\" nodes=\"%2\">"
                                 "<parameter name=\"files\" type=\"QVariantMap\" num_files=\"1\"><binary>%3"
                                 "<source_file>%4</source_file></binary></parameter></response>")
                      .arg(uid)
                      .arg(nodes, program, source));
    QVERIFY(waitUntil([view] { return view->hasBanner(KyrCodeEditor::newerThanBinaryBanner()); }, 10000));
    QCOMPARE(view->banners().first().title,
             QStringLiteral("This file is newer than prog. Please recompile then restart your debugging session."));
}

// Both processes stop in work, then in other: the code view colours the
// line each thread list puts the current thread on, and no longer the line
// of the list before.
void TestWindowLinks::aNewThreadListReplacesTheProcessMarks()
{
    QVERIFY(ShellFixture::goLive(m_gui));
    ScriptedLSystem2Impl *far = ScriptedLSystem2Impl::last();
    far->answer(QStringLiteral("get threads"), QStringLiteral("threads-in-work.xml"));
    far->play(QStringLiteral("stop-in-work.xml"), -1, QStringLiteral("0-1"));
    QTRY_VERIFY_WITH_TIMEOUT(markedLines().contains(4), 10000);
    QVERIFY(markedLines().contains(13));

    far->answer(QStringLiteral("get threads"), QStringLiteral("threads-in-other.xml"));
    far->play(QStringLiteral("stop-in-other.xml"), -1, QStringLiteral("0-1"));
    QTRY_VERIFY_WITH_TIMEOUT(markedLines().contains(8), 10000);
    QTRY_COMPARE(markedLines(), (QList<int>{8, 13}));
}

// The run dialog lists the plug-ins of the side the portal reaches; once
// the connection changed, it lists those installed there since.
void TestWindowLinks::aNewConnectionReadsThePluginsThere()
{
    auto *run = qobject_cast<KyrRun *>(m_gui->runDialog());
    QVERIFY(run);
    auto *list = run->findChild<QListWidget *>(QStringLiteral("pluginView"));
    QVERIFY(list);
    PortalUtils *utils = Portal::instance()->portalUtils();
    QVERIFY(utils);
    const Maybe<QString> configDirectory = utils->configDir();
    QVERIFY(configDirectory.isValid());
    const QString definition = configDirectory.value() + QStringLiteral("/plugins/probe.xml");
    QVERIFY(!QFile::exists(definition));
    QCOMPARE(list->count(), 0);
    QVERIFY(writeFile(definition, "<plugin name=\"probe\" description=\"the probe plug-in\"/>\n"));

    RemoteLaunchManager *manager = RemoteLaunchManager::instance();
    QVERIFY(manager);
    emit manager->connectionStateChanged(RemoteConnectionState::AboutToChange);
    emit manager->connectionStateChanged(RemoteConnectionState::Changed);
    QCOMPARE(list->count(), 1);
    QCOMPARE(list->item(0)->text(), QStringLiteral("probe - the probe plug-in"));
    QVERIFY(QFile::remove(definition));
}

// A report whose handling lets a session start (here its critical error
// starts one at once): the new session's model knows a report is shown,
// and learns when it no longer is.
void TestWindowLinks::aSessionSetUpDuringAReportKnowsOneIsShown()
{
    ScopedEnv noRestart("KYR_NO_RESTART_ON_CRITICAL_ERROR", "1");
    ShellFixture::MessageBoxCatcher boxes;
    auto *handler = qobject_cast<GuiExceptionHandler *>(m_gui->exceptionHandler());
    QVERIFY(handler);
    bool live = false;
    bool shownAtStart = false;
    const QMetaObject::Connection starting = connect(handler, &ExceptionHandler::criticalError, this, [&] {
        live = ShellFixture::goLive(m_gui);
        shownAtStart = live && m_gui->system()->isExceptionBeingShown();
    });
    // 1054 is on the critical list whatever its catalogue shows.
    Exception error(QStringLiteral("1054, 9011"), QStringList{QStringLiteral("the debugger was lost")});
    emit m_gui->reportException(&error);
    disconnect(starting);
    QVERIFY(live);
    QVERIFY(shownAtStart);
    QVERIFY(!m_gui->system()->isExceptionBeingShown());
}

// The Current Memory Usage window points at a source line: the window's
// code view shows that file with the cursor on the line.
void TestWindowLinks::theMemoryUsageWindowShowsALineInTheCodeView()
{
    QVERIFY(ShellFixture::goLive(m_gui));
    const QString source = m_home->path() + QStringLiteral("/alloc.c");
    QVERIFY(writeFile(source, "#include <stdlib.h>\nint main(void)\n{\n    return malloc(8) != 0;\n}\n"));
    MemoryUsageDialog *usage = m_gui->openMemoryUsageDialog();
    QVERIFY(usage);
    usage->indicateFileAndLine(source, 4);
    CodeEditor *view = editors()->getActiveEditor();
    QVERIFY(view);
    QCOMPARE(view->getLocalPath(), source);
    QCOMPARE(view->getLine(), 4);
}

CORVETH_TEST_MAIN(TestWindowLinks)
#include "tst_windowlinks.moc"
