// Session files of the debugger window: documents written and read back,
// what applies with and without a running session, files that are no
// session documents refused before anything changes, the message that
// names such a file and says why, the session file named on the command
// line, and the configuration file imported from the File menu.

#include "debuggerwindow.h"
#include "modelsession.h"

#include "app/services.h"
#include "config/kyrconfig.h"
#include "config/saveable.h"
#include "debugger/gui/breakpoints/values/breakpoint.h"
#include "debugger/gui/breakpoints/values/breakpointmodel.h"
#include "debugger/gui/control/relabelranksdialog.h"
#include "debugger/gui/filemenu.h"
#include "debugger/gui/processes/kyrgroupdockwindow.h"
#include "debugger/gui/processes/kyrprocessgroupwidget.h"
#include "gui/mainwindow.h"
#include "portal/filesystemerror.h"
#include "modalanswers.h"
#include "screensize.h"
#include "testmain.h"

#include <QApplication>
#include <QDomDocument>
#include <QDomElement>
#include <QFileDialog>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <QXmlStreamWriter>

#include <cerrno>
#include <cstring>

using namespace TestSupport;

namespace {

// A saveable of the second pass holding a few texts.
class Notes : public Saveable
{
public:
    // The name given here is "Notes", while the element looked up in a written session file is
    // "notes" in lower case.
    Notes() : Saveable(QStringLiteral("Notes"), 1, true) {}

    // Replaces the items instead of adding to them, and counts the call first, so that a test can
    // tell an object that was left alone from one that was loaded with equal content.
    bool load(const QDomElement &element, bool) override
    {
        ++loads;
        items.clear();
        for (QDomElement e = element.firstChildElement(QStringLiteral("note")); !e.isNull();
             e = e.nextSiblingElement(QStringLiteral("note")))
            items << e.text();
        return true;
    }
    // The stream writer escapes the text, so an item such as "a & <b>" comes back unchanged
    // through text() in load().
    void save(QXmlStreamWriter &writer, bool) override
    {
        for (const QString &item : qAsConst(items))
            writer.writeTextElement(QStringLiteral("note"), item);
    }

    QStringList items;
    int loads = 0;
};

// The session state of the main GUI, which only the window's own start-up
// sets.
class SessionGUI : public KyrMainGUI
{
public:
    using MainGUI::mPendingSessionText;
    using MainGUI::mSessionStarted;
};

// Returns a reference, so a test can both read the flag and assign to it without starting a real
// session.
bool &sessionStarted(KyrMainGUI *gui)
{
    // The using declaration makes the inherited member nameable, yet the pointer's type stays that
    // of MainGUI. It can therefore be applied to the real window object, with no cast to
    // SessionGUI, which the window is not.
    bool MainGUI::*member = &SessionGUI::mSessionStarted;
    return gui->*member;
}

// Works as sessionStarted() does, for the text that a window keeps for its next session start.
QString &pendingSessionText(KyrMainGUI *gui)
{
    QString MainGUI::*member = &SessionGUI::mPendingSessionText;
    return gui->*member;
}

// Closes every message box that shows while it lives and keeps its title
// and text.
class BoxCloser : public QObject
{
public:
    // A modal box runs its own event loop inside the call under test, and this timer goes on
    // firing in that loop. The closer must therefore exist before the call that opens the box, or
    // the test would hang there.
    BoxCloser()
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            // A box that is not modal is not found this way; for such a box the tests use
            // shownBox().
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                // Title and text are joined as "title|text", so one string comparison covers both.
                seen << box->windowTitle() + QLatin1Char('|') + box->text();
                box->done(QMessageBox::Ok);
            }
        });
        m_timer.start(5);
    }
    QStringList seen;

private:
    QTimer m_timer;
};

// The message box shown over the main window, if any.
QMessageBox *shownBox()
{
    // Hidden boxes may still be children of the main window, hence the test for visibility. With
    // several visible boxes the last one found is returned, with none a null pointer.
    QMessageBox *shown = nullptr;
    for (QMessageBox *box : MainWindow::instance()->findChildren<QMessageBox *>()) {
        if (box->isVisible())
            shown = box;
    }
    return shown;
}

} // namespace

// Each test function, and each data row of one, gets a new window, session and notes from init().
// The home folder and the configuration object live through the whole run, so what one test leaves
// in them is there for the next.
class TestSessionFiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void writtenAndReadBackDuringASession();
    void afterRelabellingTheRelabelDialogOpens();
    void refusedFilesChangeNothing_data();
    void refusedFilesChangeNothing();
    void withoutASessionOnlyTheConfigurationApplies();
    void failureMessageEscapesThePath();
    void unwritablePathIsReported();
    void startupSessionFromTheCommandLine();
    void aRefusedSessionFileSaysWhy_data();
    void aRefusedSessionFileSaysWhy();
    void aRefusedConfigurationFileSaysWhy_data();
    void aRefusedConfigurationFileSaysWhy();
    void unknownKeysOfAnImportedFileAreNamedWithTheirLines_data();
    void unknownKeysOfAnImportedFileAreNamedWithTheirLines();

private:
    void addBreakpoints();
    // Valid from initTestCase() on. The folder is shared by all tests, so a test that reuses a
    // file name has to clear or overwrite what an earlier row left there.
    QString path(const QString &name) const { return m_home->path() + QLatin1Char('/') + name; }

    // Declared first and so destroyed last, after the members that may still refer to the folder.
    std::unique_ptr<TemporaryHome> m_home;
    std::unique_ptr<KyrConfig> m_config;
    std::unique_ptr<ModelSession> m_session;
    std::unique_ptr<Notes> m_notes;
    // Not owned here. DebuggerWindow::stop() ends its use, and a test that restarts the window
    // must take the new pointer from start().
    KyrMainGUI *m_gui = nullptr;
};

void TestSessionFiles::initTestCase()
{
    // The folder comes first because the two calls after it work on its path.
    m_home = std::make_unique<TemporaryHome>();
    DebuggerWindow::prepare(m_home->path());
    m_config = DebuggerWindow::homeConfig(m_home->path());
}

void TestSessionFiles::cleanupTestCase()
{
    m_config.reset();
}

// A failed check here makes Qt Test skip the test function, so the tests can use m_gui without
// checking it again.
void TestSessionFiles::init()
{
    m_gui = DebuggerWindow::start();
    QVERIFY(m_gui && m_gui->breakpointModel());
    m_session = std::make_unique<ModelSession>(4, true);
    // New for each row, so its load count starts at 0. Nothing passes it to the window: the tests
    // rely on its Saveable base to make it part of the session files.
    m_notes = std::make_unique<Notes>();
}

void TestSessionFiles::cleanup()
{
    // The notes go first, and the window is stopped while the session object still exists.
    m_notes.reset();
    DebuggerWindow::stop();
    m_session.reset();
    m_gui = nullptr;
}

// Expects an empty model, as the count must be exactly 2 afterwards. A failed comparison returns
// from this helper alone; the calling test continues, though it is marked as failed.
void TestSessionFiles::addBreakpoints()
{
    BreakpointModel *model = m_gui->breakpointModel();
    for (int line : {10, 20})
        model->insertBreakpoint(Breakpoint::createBreakpoint(QStringLiteral("main.c"), line, QString(), 0, false, true), false);
    QCOMPARE(model->breakpoints().size(), 2);
}

namespace {

// Kind, place, enabled state and variables of each breakpoint, in model
// order.
QStringList describeBreakpoints(const BreakpointModel *model)
{
    // Variables are joined with a bar since an expression may hold a comma: "n" and "f(a, b)" give
    // [n|f(a, b)]. Whether a breakpoint is pending is not part of the text and has to be checked
    // separately.
    QStringList described;
    for (const Breakpoint *b : model->breakpoints())
        described << QStringLiteral("%1 %2:%3 %4 [%5]")
                         .arg(b->type())
                         .arg(b->fileName())
                         .arg(b->line())
                         .arg(b->isEnabled() ? QStringLiteral("on") : QStringLiteral("off"))
                         .arg(b->variables().join(QLatin1Char('|')));
    return described;
}

} // namespace

void TestSessionFiles::writtenAndReadBackDuringASession()
{
    // With the flag set, loading applies the file at once; with it cleared, the breakpoints and
    // notes of the file are left for the next start.
    sessionStarted(m_gui) = true;
    addBreakpoints();
    BreakpointModel *model = m_gui->breakpointModel();
    // One breakpoint is switched off, so the comparison after loading also covers the enabled
    // state.
    model->breakpoints().last()->setEnabled(false);
    Breakpoint *tracepoint = Breakpoint::createBreakpoint(QStringLiteral("/src/io.c"), 7, QString(), 0, false, true);
    tracepoint->setType(2);
    // The second expression has a comma and a blank inside it, which would show up a list that is
    // split at commas when read back.
    tracepoint->setVariables({QStringLiteral("n"), QStringLiteral("f(a, b)")});
    model->insertBreakpoint(tracepoint, false);
    // Kept as text, because the breakpoints themselves are cleared from the model before the file
    // is loaded.
    const QStringList before = describeBreakpoints(model);
    m_notes->items = QStringList{QStringLiteral("first"), QStringLiteral("a & <b>")};
    const QString file = path(QStringLiteral("saved.session"));
    QVERIFY(m_gui->saveSessionFile(file));

    QDomDocument document;
    QVERIFY(document.setContent(fileContentsOf(file)));
    QCOMPARE(document.documentElement().tagName(), QStringLiteral("session"));
    QVERIFY(!document.documentElement().firstChildElement(QStringLiteral("notes")).isNull());
    // The two breakpoints of addBreakpoints() and the tracepoint make 3.
    QCOMPARE(document.documentElement().firstChildElement(QStringLiteral("breakpoints")).childNodes().size(), 3);

    // Everything the file holds is changed before loading. A load that did nothing would leave the
    // notes empty, and one that merged instead of replacing would leave other.c:99 in the model.
    m_notes->items.clear();
    model->clear(false, true, 3);
    model->insertBreakpoint(Breakpoint::createBreakpoint(QStringLiteral("other.c"), 99, QString(), 0, false, true), false);
    BoxCloser closer;
    QVERIFY(m_gui->loadSessionFile(file));
    QCOMPARE(m_notes->items, (QStringList{QStringLiteral("first"), QStringLiteral("a & <b>")}));
    // The running session's breakpoints are replaced by those of the file,
    // restored as pending, and the user learns that some settings wait.
    QCOMPARE(describeBreakpoints(model), before);
    for (const Breakpoint *b : model->breakpoints())
        QVERIFY(b->isPending());
    QCOMPARE(closer.seen,
             QStringList{QStringLiteral("Load Session|Some changes won't take effect until the session is restarted.")});

    // The breakpoints alone, as the window's own text.
    const QString text = m_gui->saveBreakpoints();
    // Emptied again, so what is found afterwards can come from the text alone.
    model->clear(false, true, 3);
    m_gui->loadBreakpoints(text);
    QCOMPARE(describeBreakpoints(model), before);
}

void TestSessionFiles::afterRelabellingTheRelabelDialogOpens()
{
    sessionStarted(m_gui) = true;
    const QString file = path(QStringLiteral("relabel.session"));
    QVERIFY(m_gui->saveSessionFile(file));
    QVERIFY(m_gui->groupDockWindow());
    KyrProcessGroupWidget *bar = m_gui->groupDockWindow()->processGroupWidget();
    QVERIFY(bar);
    // Marks the ranks as changed after the file was written. This mark is what sends the load
    // below down another path than in the previous test.
    bar->setRanksChanged(true, QStringLiteral("0-3"));
    // Cleared so that the comparison after loading proves that the load itself stored the text.
    pendingSessionText(m_gui).clear();

    BoxCloser closer;
    QVERIFY(m_gui->loadSessionFile(file));
    // Unlike an ordinary load during a session, no message about a restart appears; the text is
    // held back and the dialog opens instead.
    QVERIFY(closer.seen.isEmpty());
    QVERIFY(!bar->isRanksChanged());
    QCOMPARE(pendingSessionText(m_gui), QString::fromUtf8(fileContentsOf(file)));
    const QList<RelabelRanksDialog *> dialogs = MainWindow::instance()->findChildren<RelabelRanksDialog *>();
    QCOMPARE(dialogs.size(), 1);
    QVERIFY(dialogs.first()->isVisible());
    // The dialog is still open when loadSessionFile() returns. As a child of the main window it
    // would otherwise stay there after this check.
    delete dialogs.first();
}

void TestSessionFiles::refusedFilesChangeNothing_data()
{
    QTest::addColumn<bool>("running");
    QTest::addColumn<QByteArray>("content");
    // Four kinds of file, each with and without a running session, give eight rows.
    for (bool running : {true, false}) {
        const char *state = running ? "session" : "no session";
        QTest::addRow("%s, another root", state) << running << QByteArray("<?xml version=\"1.0\"?><groups/>");
        QTest::addRow("%s, not XML", state) << running << QByteArray("breakpoint main.c:10\n");
        QTest::addRow("%s, truncated", state) << running << QByteArray("<?xml version=\"1.0\"?><session><notes>");
        // Empty content stands for a file that is not there at all; the test writes nothing for
        // it.
        QTest::addRow("%s, missing", state) << running << QByteArray();
    }
}

void TestSessionFiles::refusedFilesChangeNothing()
{
    QFETCH(bool, running);
    QFETCH(QByteArray, content);
    sessionStarted(m_gui) = running;
    addBreakpoints();
    m_notes->items = QStringList{QStringLiteral("kept")};
    // A marker that must survive: a refused file may neither overwrite nor clear the text kept
    // from an earlier load.
    pendingSessionText(m_gui) = QStringLiteral("earlier");
    const QString file = path(QStringLiteral("refused.session"));
    // All rows use the same name, so the file of the row before has to go, or the "missing" rows
    // would find it.
    QFile::remove(file);
    if (!content.isEmpty())
        QVERIFY(writeFile(file, content));

    BoxCloser closer;
    QVERIFY(!m_gui->loadSessionFile(file));
    QCOMPARE(m_gui->breakpointModel()->breakpoints().size(), 2);
    // The truncated content already opens a notes element. A count of 0 shows that nothing is
    // handed to the saveables before the whole document has been accepted.
    QCOMPARE(m_notes->loads, 0);
    QCOMPARE(m_notes->items, QStringList{QStringLiteral("kept")});
    QCOMPARE(pendingSessionText(m_gui), QStringLiteral("earlier"));
    // loadSessionFile() reports a refusal by its return value; the box that tells the user comes
    // from openSessionFile().
    QVERIFY(closer.seen.isEmpty());
    // The run dialog may not have been created yet, which counts as not shown.
    QVERIFY(!m_gui->runDialog() || !m_gui->runDialog()->isVisible());
}

void TestSessionFiles::withoutASessionOnlyTheConfigurationApplies()
{
    KyrConfig *config = KyrConfig::instance();
    QVERIFY(config);
    config->setApplicationPath(QStringLiteral("/jobs/solver"));
    m_notes->items = QStringList{QStringLiteral("for the next start")};
    const QString file = path(QStringLiteral("next.session"));
    QVERIFY(m_gui->saveSessionFile(file));

    // Set to something else than the saved value, so that finding /jobs/solver again proves the
    // configuration was applied.
    config->setApplicationPath(QStringLiteral("/jobs/other"));
    m_notes->items.clear();
    sessionStarted(m_gui) = false;
    addBreakpoints();
    QVERIFY(m_gui->loadSessionFile(file));
    QCOMPARE(config->applicationPath(), QStringLiteral("/jobs/solver"));
    // The notes are in the file but are not loaded yet. The complete text is kept as pending
    // instead, as checked below.
    QCOMPARE(m_notes->loads, 0);
    QCOMPARE(m_gui->breakpointModel()->breakpoints().size(), 2);
    QCOMPARE(pendingSessionText(m_gui), QString::fromUtf8(fileContentsOf(file)));
    QVERIFY(m_gui->runDialog() && m_gui->runDialog()->isVisible());
    m_gui->runDialog()->hide();
}

void TestSessionFiles::failureMessageEscapesThePath()
{
    // The slash of the closing tag also separates folders, so this is the file "b>.session" in the
    // folder "<b>x&y<". The full path still reads as markup if it is put into rich text unescaped.
    const QString file = path(QStringLiteral("<b>x&y</b>.session"));
    QVERIFY(writeFile(file, "not a session"));
    BoxCloser closer;
    // Goes through openSessionFile() because that call turns the refusal into a message box.
    m_gui->openSessionFile(file);
    QCOMPARE(closer.seen.size(), 1);
    const QString shown = closer.seen.first();
    QVERIFY2(shown.startsWith(QLatin1String("Could not load session file|<p>Tavik Corveth could not load")),
             qPrintable(shown));
    QVERIFY2(shown.contains(QLatin1String("&lt;b&gt;x&amp;y&lt;/b&gt;.session")), qPrintable(shown));
    QVERIFY(!shown.contains(QLatin1String("<b>x")));
}

void TestSessionFiles::unwritablePathIsReported()
{
    // A directory stands where the file would go.
    const QString taken = path(QStringLiteral("taken.session"));
    QVERIFY(QDir().mkpath(taken));
    int code = 0;
    QString reason;
    // The code and the reason are filled in on failure, and sessionSaveFailureText() makes the
    // user's text from them, so the wording is checked without opening a box.
    QVERIFY(!m_gui->saveSessionFile(taken, &code, &reason));
    QCOMPARE(code, int(FileSystemError::OpenFailed));
    // The reason as the file device gives it: Qt's own text, which for
    // some errors stays English in any locale.
    QCOMPARE(reason, QStringLiteral("Unable to open file \"%1\": %2").arg(taken, qt_error_string(EISDIR)));

    QCOMPARE(KyrMainGUI::sessionSaveFailureText(taken, code, reason),
             QStringLiteral("The file could not be opened:\n%1\n%2").arg(taken, reason));

    // A full disk: the box names the file and the reason.
    const QString full = QStringLiteral("/dev/full");
    QVERIFY(!m_gui->saveSessionFile(full, &code, &reason));
    QCOMPARE(KyrMainGUI::sessionSaveFailureText(full, code, reason),
             QStringLiteral("The file could not be saved:\n%1\nUnable to write to file \"%1\": %2")
                 .arg(full, qt_error_string(ENOSPC)));
}

void TestSessionFiles::startupSessionFromTheCommandLine()
{
    m_notes->items = QStringList{QStringLiteral("from the command line")};
    const QString file = path(QStringLiteral("startup.session"));
    QVERIFY(m_gui->saveSessionFile(file));
    // The file has to be written by the first window before that one is stopped; the new window
    // then finds it through its arguments, the first of which is the program name.
    DebuggerWindow::stop();
    m_gui = DebuggerWindow::start({QStringLiteral("corveth"), QStringLiteral("--kyrsession=%1").arg(file)});
    QVERIFY(m_gui);
    // The text waits as pending for the session start.
    QCOMPARE(pendingSessionText(m_gui), QString::fromUtf8(fileContentsOf(file)));

    // An unreadable one is logged and told in the window, in a box that
    // does not hold the start up.
    DebuggerWindow::stop();
    // Announced before the start, since the warning is logged during it. Qt Test also fails the
    // test if the announced message never comes.
    QTest::ignoreMessage(QtWarningMsg, qPrintable(QStringLiteral("Can't open session '%1'").arg(path("gone"))));
    m_gui = DebuggerWindow::start({QStringLiteral("corveth"), QStringLiteral("--session=%1").arg(path("gone"))});
    QVERIFY(m_gui && m_gui->breakpointModel());
    // The box comes once the start-up has shown the window, in front of it.
    QVERIFY(!shownBox());
    MainWindow::instance()->show();
    // The box appears from the event loop and not within show(), so the check is repeated until it
    // is there.
    QTRY_VERIFY(shownBox());
    QMessageBox *shown = shownBox();
    QVERIFY(shown->windowHandle() && MainWindow::instance()->windowHandle());
    // The transient parent is what tells the window system to keep the box in front of the main
    // window.
    QCOMPARE(shown->windowHandle()->transientParent(), MainWindow::instance()->windowHandle());
    QVERIFY(!shown->isModal());
    QCOMPARE(shown->icon(), QMessageBox::Critical);
    QCOMPARE(shown->windowTitle(), QStringLiteral("Could not load session file"));
    QVERIFY(shown->text().contains(path("gone").toHtmlEscaped()));
    shown->close();
}

// A session file that is refused says why, in the box that names it: given
// on the command line (the window opens and the box comes in front of it)
// or chosen with File > Load Session. Nothing of it is kept for the next
// start.
void TestSessionFiles::aRefusedSessionFileSaysWhy_data()
{
    QTest::addColumn<bool>("fromCommandLine");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("problem");
    // Bytes of no text at all, as a damaged or foreign file holds them.
    const QByteArray junk("\x8f\x03\xd7\xfe\x11\x9c\x00\x42\xe5\x7f\x80\x1b", 12);
    const QByteArray truncated("<?xml version=\"1.0\"?>\n<session>\n <breakpoints>\n  <breakpoint>");
    // The start of the name decides what the test prepares: "gone" creates nothing, "folder"
    // creates a directory, and any other name is written with the row's content.
    QTest::newRow("command line, missing") << true << "gone.session" << QByteArray() << "The file does not exist.";
    QTest::newRow("command line, a folder")
        << true << "folder.session" << QByteArray() << "The file could not be read: file to open is a directory.";
    QTest::newRow("command line, random bytes")
        << true << "junk.session" << junk << "Reading stopped at line 1, column 1: Start tag expected.";
    QTest::newRow("Load Session, random bytes")
        << false << "junk.session" << junk << "Reading stopped at line 1, column 1: Start tag expected.";
    QTest::newRow("Load Session, truncated")
        << false << "cut.session" << truncated
        << "Reading stopped at line 4, column 14, in the element <breakpoint>: Premature end of document.";
    QTest::newRow("Load Session, another root") << false << "groups.session"
                                                << QByteArray("<?xml version=\"1.0\"?>\n<groups/>\n")
                                                << "It is not a session file: its root element is <groups>, not <session>.";
    // A lone line break counts as empty too, and is not reported as a parse error.
    QTest::newRow("Load Session, empty") << false << "empty.session" << QByteArray("\n") << "The file is empty.";
}

void TestSessionFiles::aRefusedSessionFileSaysWhy()
{
    QFETCH(bool, fromCommandLine);
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QString, problem);
    const QString file = path(name);
    if (name.startsWith(QLatin1String("folder")))
        QVERIFY(QDir().mkpath(file));
    else if (!name.startsWith(QLatin1String("gone")))
        QVERIFY(writeFile(file, content));
    // The reason is escaped like the path, since it can name elements: <groups> has to appear in
    // the rich text as &lt;groups&gt;. Both values go into one arg() call, so a percent sign in
    // the path is not taken for a placeholder.
    const QString expected = QStringLiteral("<p>Tavik Corveth could not load the session file <tt>\"%1\"</tt>.</p><p>Please "
                                            "ensure that the file is readable and is a valid session file.</p><p>%2</p>")
                                 .arg(file.toHtmlEscaped(), problem.toHtmlEscaped());
    QString shown;
    if (fromCommandLine) {
        DebuggerWindow::stop();
        QTest::ignoreMessage(QtWarningMsg, qPrintable(QStringLiteral("Can't open session '%1'").arg(file)));
        m_gui = DebuggerWindow::start({QStringLiteral("corveth"), QStringLiteral("--session=%1").arg(file)});
        QVERIFY(m_gui && m_gui->breakpointModel());
        MainWindow::instance()->show();
        QMessageBox *box = nullptr;
        // The inner parentheses hold an assignment: each try looks the box up again, and the one
        // found is used below.
        QTRY_VERIFY((box = shownBox()));
        shown = box->text();
        box->close();
        QCOMPARE(pendingSessionText(m_gui), QString());
    } else {
        BoxCloser closer;
        // Set up before the action is triggered, because the file dialog is modal and trigger()
        // does not return until it has been answered.
        whenModal<QFileDialog>([file](QFileDialog *dialog) { answerFileDialog(dialog, file); });
        m_gui->debuggerFileMenu()->loadSessionAction()->trigger();
        QCOMPARE(closer.seen.size(), 1);
        // Takes everything after the first bar, so the title is dropped and a bar within the text
        // would be kept.
        shown = closer.seen.first().section(QLatin1Char('|'), 1);
    }
    QCOMPARE(shown, expected);
}


// File > Import Configuration File refuses a file that is no configuration
// file, or that went after it was chosen, and says why.
void TestSessionFiles::aRefusedConfigurationFileSaysWhy_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("afterChoosing");
    QTest::addColumn<QString>("problem");
    QTest::newRow("random bytes") << QByteArray("\x8f\x03\xd7\xfe\x11\x9c\x42\xe5\x7f\x80\x1b\n", 12) << ""
                                  << "It is not a configuration file: its first line is not \"Config File\".";
    QTest::newRow("empty") << QByteArray() << "" << "The file is empty.";
    // This row and the next start from a file with a proper first line, so the refusal can come
    // only from what happens to it after it was chosen.
    QTest::newRow("removed") << QByteArray("Config File\n") << "removed" << "The file does not exist.";
    QTest::newRow("a folder now") << QByteArray("Config File\n") << "folder"
                                  << "The file could not be read: file to open is a directory.";
}

void TestSessionFiles::aRefusedConfigurationFileSaysWhy()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, afterChoosing);
    QFETCH(QString, problem);
    const QString file = path(QStringLiteral("import.config"));
    QVERIFY(writeFile(file, content));
    // Taken beforehand to show at the end that a refused import left this setting as it was.
    const int processes = m_config->numProcesses();
    // The file must exist while it is being chosen, so it is taken away only after the dialog has
    // its answer and before the import reads it.
    whenModal<QFileDialog>([file, afterChoosing](QFileDialog *dialog) {
        answerFileDialog(dialog, file);
        // Done for "folder" as well, since a directory cannot be made while a file has that name.
        if (!afterChoosing.isEmpty())
            QFile::remove(file);
        if (afterChoosing == QLatin1String("folder"))
            QDir().mkpath(file);
    });
    BoxCloser closer;
    m_gui->debuggerFileMenu()->importConfigurationAction()->trigger();
    // Cleared in both ways, because a row leaves either a folder or a file, or nothing, under the
    // name that the next row writes to.
    QDir(file).removeRecursively();
    QFile::remove(file);
    QCOMPARE(closer.seen, QStringList{QStringLiteral("Import Configuration Failed|The configuration file \"%1\" "
                                                     "could not be imported.\n%2")
                                          .arg(file, problem)});
    QCOMPARE(m_config->numProcesses(), processes);
}

// File > Import Configuration File of a file with keys the program does
// not know, in a known block and in an unknown one: the rest of the file
// is imported, and a box over the window names each unknown key with its
// block and its line in the file.
void TestSessionFiles::unknownKeysOfAnImportedFileAreNamedWithTheirLines_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::newRow("1600x1000") << QSize(1600, 1000);
    QTest::newRow("1280x800") << QSize(1280, 800);
}

void TestSessionFiles::unknownKeysOfAnImportedFileAreNamedWithTheirLines()
{
    QFETCH(QSize, screen);
    // The screen size is set before the window is shown, so the window and the box over it open on
    // a screen of that size.
    QVERIFY(useScreen(screen));
    MainWindow::instance()->show();
    const QString file = path(QStringLiteral("import.config"));
    QVERIFY(writeFile(file, "Config File\n"
                            "\n"
                            "[version]\n"
                            "version = 59\n"
                            "\n"
                            "[startup]\n"
                            "colour of the sky = blue\n"
                            "default number of processes = 37\n"
                            "\n"
                            "[no such block]\n"
                            "anything = at all\n"));
    whenModal<QFileDialog>([file](QFileDialog *dialog) { answerFileDialog(dialog, file); });
    // The log gets one warning for each unknown key, without a line number; the line numbers
    // appear in the box.
    for (const char *warning : {"Warning: Configuration key \"colour of the sky\" in block \"startup\" is not recognised.",
                                "Warning: Configuration key \"anything\" in block \"no such block\" is not recognised."})
        QTest::ignoreMessage(QtWarningMsg, warning);
    BoxCloser closer;
    m_gui->debuggerFileMenu()->importConfigurationAction()->trigger();
    // Both keys are listed in a single box, in the order of the file.
    QCOMPARE(closer.seen,
             QStringList{QStringLiteral("Import Configuration|The configuration file \"%1\" was imported without the "
                                        "entries below, which are not recognised.\n"
                                        "Line 7: configuration key \"colour of the sky\" in block \"startup\" is not "
                                        "recognised.\n"
                                        "Line 11: configuration key \"anything\" in block \"no such block\" is not "
                                        "recognised.")
                             .arg(file)});
    QCOMPARE(m_config->numProcesses(), 37);
}

// The moc output is included at the end because the class with Q_OBJECT is defined in this source
// file and not in a header.
CORVETH_TEST_SERVICES(TestSessionFiles, registerProgramServices();)
CORVETH_TEST_MAIN(TestSessionFiles)
#include "tst_sessionfiles.moc"
