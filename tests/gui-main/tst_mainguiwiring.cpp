// The collaborators the main GUI wires while it builds its window: the
// source directories and --jump-to of the project files index, the run
// dialog and the start page's buttons, the options dialog, and the
// background-work status on the idle label.

#include "app/services.h"
#include "config/optionsdialog.h"
#include "debugger/gui/kyrrun.h"
#include "gui/projectfiles/findfileorfunction.h"
#include "gui/projectfiles/projectfiles.h"
#include "gui/projectfiles/projectfilesindex.h"
#include "gui/welcomepage.h"
#include "shellfixture.h"
#include "testmain.h"
#include "testsupport.h"

#include <QLabel>
#include <QTest>

using namespace TestSupport;

// Builds the debugger's main GUI, then drives it with calls and hand-emitted signals, and checks
// what the collaborator at the other end shows. No session runs and no index is built for the
// signals: the test emits them itself, so it decides their order. The cases that need a window
// create their own and cleanup() takes it down, while the home directory prepared at the start
// serves them all.
class TestMainGUIWiring : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void sourceDirectories_data();
    void sourceDirectories();
    void jumpToAFunctionSearchesOnce();
    void runDialogAndStartPage();
    void editorOptions();
    void backgroundWorkStatusWaitsForTheSession();

private:
    std::unique_ptr<TemporaryHome> m_home;
};

void TestMainGUIWiring::initTestCase()
{
    m_home = std::make_unique<TemporaryHome>();
    ShellFixture::prepare(m_home->path());
}

// Qt Test runs this after every test function and every data row, also when a check failed and
// returned early. It therefore runs after the sourceDirectories() rows too, which start no tool.
void TestMainGUIWiring::cleanup()
{
    ShellFixture::stopTool();
}

void TestMainGUIWiring::sourceDirectories_data()
{
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QStringList>("directories");
    QTest::addColumn<int>("warnings");
    QTest::newRow("relative dropped") << QStringList{"src", "/abs"} << QStringList{"/abs"} << 1;
    // The first occurrence keeps its place: "/abs", "/other", "/abs" gives "/abs", "/other", and
    // no warning is expected.
    QTest::newRow("duplicate once") << QStringList{"/abs", "/other", "/abs"} << QStringList{"/abs", "/other"} << 0;
    QTest::newRow("none") << QStringList{} << QStringList{} << 0;
}

void TestMainGUIWiring::sourceDirectories()
{
    QFETCH(QStringList, values);
    QFETCH(QStringList, directories);
    QFETCH(int, warnings);
    // The expectation has to be set before the call. Each ignoreMessage() covers one message, and
    // one that never comes fails the row, so the count is checked as well. The text names 'src': a
    // row with another relative path needs its own message.
    for (int i = 0; i < warnings; ++i)
        QTest::ignoreMessage(QtWarningMsg, "Warning: 'src' is not an absolute path");
    QCOMPARE(MainGUI::sourceDirectoriesFromArguments(values), directories);
}

void TestMainGUIWiring::jumpToAFunctionSearchesOnce()
{
    DebuggerTool *tool = DebuggerTool::instance();
    MorvaneTool::setCurrent(tool);
    // The GUI is created for the current tool from this parser, so both are set before
    // createCurrentMainGUI().
    ArgParser::setInstance(tool->createArgParser({QStringLiteral("corveth"), QStringLiteral("--jump-to=main")}, 0));
    QVERIFY(!ArgParser::instance()->hasError());
    MainGUI *gui = MorvaneToolWithLogic::createCurrentMainGUI(ArgParser::instance());
    FindFileOrFunction *find = gui->projectFilesPane()->findFileOrFunctionDialog();
    QVERIFY(find);
    auto *status = find->findChild<QLabel *>(QStringLiteral("label"));
    QVERIFY(status);
    // The index's rebuild does not start the function search.
    status->setText(QStringLiteral("untouched"));
    emit gui->projectFilesIndex()->rebuildIndexFinished();
    // Directly connected slots ran inside the emit; this gives queued ones their turn, so that a
    // search started late would show too.
    QCoreApplication::processEvents();
    QVERIFY(!find->isVisible());
    QCOMPARE(status->text(), QStringLiteral("untouched"));
    emit gui->projectFilesIndex()->loadTagsIndexFinished();
    QVERIFY(find->isVisible());
    QCOMPARE(find->searchText(), QStringLiteral("main"));
    // The dialog is up as soon as the signal returns, but the search's result may come later, so
    // its closing text is waited for.
    QVERIFY(waitUntil([status] { return status->text().endsWith(QLatin1String("Found")); }));
    // A second load of the tags index searches no more.
    find->hide();
    // The first search left its result here; the marker is put back so that a second search would
    // be noticed.
    status->setText(QStringLiteral("untouched"));
    emit gui->projectFilesIndex()->loadTagsIndexFinished();
    QCoreApplication::processEvents();
    QVERIFY(!find->isVisible());
    QCOMPARE(status->text(), QStringLiteral("untouched"));
}

void TestMainGUIWiring::runDialogAndStartPage()
{
    MainGUI *gui = ShellFixture::startTool(DebuggerTool::instance());
    auto *run = qobject_cast<KyrRun *>(gui->runDialog());
    QVERIFY(run);
    run->show();
    // The start page's buttons are off while the run dialog is open, and rejecting the dialog
    // turns them on again.
    QVERIFY(!gui->welcomePage()->areButtonsEnabled());
    run->reject();
    QVERIFY(gui->welcomePage()->areButtonsEnabled());
    emit gui->sessionInitiating();
    QVERIFY(run->isRunning());
    QVERIFY(!namedChild<QWidget>(run, "runButton")->isEnabled());
    emit gui->sessionTerminated();
    QVERIFY(!run->isRunning());
}

void TestMainGUIWiring::editorOptions()
{
    MainGUI *gui = ShellFixture::startTool(DebuggerTool::instance());
    gui->showEditorOptions();
    OptionsDialog *options = gui->optionsDialog();
    QVERIFY(options);
    // The index is an int and QCOMPARE wants both sides of one type, hence the cast.
    QCOMPARE(options->currentPageIndex(), int(OptionsDialog::CodeViewerPage));
    QVERIFY(options->editorPage()->isVisible());
    options->close();
}

void TestMainGUIWiring::backgroundWorkStatusWaitsForTheSession()
{
    MainGUI *gui = ShellFixture::startTool(DebuggerTool::instance());
    QLabel *idle = gui->idleLabel();
    const QString noSession = idle->text();
    // Called by name, the slot runs at once in this thread; the call returns false if no such slot
    // exists, so a renamed one fails here.
    QVERIFY(QMetaObject::invokeMethod(gui, "updateBackgroundWorkStatus"));
    QCOMPARE(idle->text(), noSession);
    // Enabling the label is the only change between the two calls: before it the text stays as it
    // was, after it the same call writes "Ready".
    idle->setEnabled(true);
    QVERIFY(QMetaObject::invokeMethod(gui, "updateBackgroundWorkStatus"));
    QCOMPARE(idle->text(), QStringLiteral("Ready"));
}

CORVETH_TEST_SERVICES(TestMainGUIWiring, registerProgramServices();)
CORVETH_TEST_MAIN(TestMainGUIWiring)
#include "tst_mainguiwiring.moc"
