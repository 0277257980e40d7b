// The tabs of one side of the code view and the stack around them: titles
// and close buttons, finding editors by debug path, moving between tabs,
// the blank page, and closing with the unsaved-changes question.

#include "gui/sourceviews/codeviewcontainer.h"
#include "testmain.h"

#include "codeeditortesting.h"
#include "editormanagertesting.h"
#include "config/kyrconfig.h"
#include "gui/codeeditorbasewidget.h"
#include "gui/findingfileswidget.h"
#include "gui/guiservices.h"
#include "gui/sourceviews/codeviewcontainerproxy.h"
#include "gui/vcs/versioncontrolmanager.h"
#include "portal/portal.h"
#include "portal/portalservices.h"
#include "testsupport.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace TestSupport;

// Containers are locals of each test. Editors are made on the heap by openEditor() and handed over
// with addEditor(), after which the tests delete none of them by hand; where an editor's end
// matters, a QPointer watches for it.
class TestCodeViewContainer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void tabTitlesAndTips();
    void theDisassemblyTabHasNoCloseButton();
    void selectAdjacentEditor_data();
    void selectAdjacentEditor();
    void theLastClosedPageBlanksTheStack();
    void editorsAreFoundByTheirDebugPath();
    void closingAsksAboutUnsavedChanges_data();
    void closingAsksAboutUnsavedChanges();
    void closeKeysWantControl();

private:
    TestCodeEditor *openEditor(const QString &name, bool isSource = true);

    std::unique_ptr<TemporaryHome> m_home;
    std::unique_ptr<KyrConfig> m_config;
    std::unique_ptr<version_control::Manager> m_manager;
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestCodeViewContainer::initTestCase()
{
    Portal::localPortal(true);
}

void TestCodeViewContainer::init()
{
    m_home = std::make_unique<TemporaryHome>();
    m_config = std::make_unique<KyrConfig>(m_home->path() + QStringLiteral("/system.config"),
                                           m_home->path() + QStringLiteral("/user.config"));
    m_manager = std::make_unique<version_control::Manager>();
    m_dir = std::make_unique<QTemporaryDir>();
    // All three files have the same two lines, so a test can tell them apart only by name or path.
    for (const char *name : {"a.c", "b.c", "c.c"})
        QVERIFY(writeFile(m_dir->filePath(QString::fromLatin1(name)), "int a;\nint b;\n"));
}

void TestCodeViewContainer::cleanup()
{
    // The manager was handed to the editors, and these went with the containers when the test
    // returned. The home goes last, since the configuration was built on files inside it.
    m_manager.reset();
    m_config.reset();
    m_dir.reset();
    m_home.reset();
}

// The disassembly document is known by its name alone and gets no path in the directory. For a
// real file the same path is passed twice, also as the debug path, so that editorForPath() finds
// the editor by its place on disk. The editor has no owner until the caller adds it to a
// container.
TestCodeEditor *TestCodeViewContainer::openEditor(const QString &name, bool isSource)
{
    auto *editor = new TestCodeEditor(isSource, m_manager.get());
    const QString path = name == CodeEditor::disassemblyDocument() ? name : m_dir->filePath(name);
    editor->open(path, path);
    return editor;
}

void TestCodeViewContainer::tabTitlesAndTips()
{
    CodeViewContainer container(nullptr);
    TestCodeEditor *source = openEditor(QStringLiteral("a.c"));
    TestCodeEditor *view = openEditor(QStringLiteral("b.c"), false); // read-only
    container.addEditor(source);
    container.addEditor(view);
    QCOMPARE(container.objectName(), QStringLiteral("CodeViewContainer"));
    QVERIFY(container.tabsClosable());
    QCOMPARE(container.tabText(0), QStringLiteral("a.c"));
    QCOMPARE(container.tabToolTip(0), m_dir->filePath(QStringLiteral("a.c")));
    QCOMPARE(container.tabText(1), QStringLiteral("b.c [read-only]"));
    QCOMPARE(container.currentIndex(), 0); // adding selects nothing itself

    // A change of the modified state retitles the tab without the mark.
    emit view->modificationChanged(false);
    QCOMPARE(container.tabText(1), QStringLiteral("b.c"));
    // Line and column differ in their base: the line counts from one and the column from zero, so
    // this puts "x" at the very start of the file.
    source->editFile(1, 0, QStringLiteral("x"));
    QCOMPARE(container.tabText(0), QStringLiteral("a.c*"));
    // Clears the flag on the document without saving, which shows that the star follows the
    // modified state and not the file.
    source->textWidget()->document()->setModified(false);
    QCOMPARE(container.tabText(0), QStringLiteral("a.c"));
}

void TestCodeViewContainer::theDisassemblyTabHasNoCloseButton()
{
    CodeViewContainer container(nullptr);
    container.resize(600, 300);
    container.addEditor(openEditor(QStringLiteral("a.c")));
    // Watches the editor, which the container is to delete after the click.
    QPointer<TestCodeEditor> disassembly = openEditor(CodeEditor::disassemblyDocument(), false);
    container.addEditor(disassembly);
    // Added second but found at index 0: the disassembly tab goes to the front and moves "a.c" to
    // index 1.
    QCOMPARE(container.indexOf(disassembly), 0);
    QCOMPARE(container.tabText(0), CodeEditor::disassemblyDocument());
    QVERIFY(!container.tabBar()->tabButton(0, QTabBar::LeftSide));
    QVERIFY(!container.tabBar()->tabButton(0, QTabBar::RightSide));
    QVERIFY(container.tabBar()->tabButton(1, QTabBar::RightSide));

    // A middle click still closes it: it never has unsaved changes.
    QVERIFY(QTest::qWaitForWindowExposed(&container));
    // Tab rectangles are in the tab bar's own coordinates, as is the click that follows.
    const QPoint centre = container.tabBar()->tabRect(0).center();
    QTest::mouseClick(container.tabBar(), Qt::MiddleButton, Qt::NoModifier, centre);
    QCOMPARE(container.count(), 1);
    // The tab is gone at once, but the editor may be deleted only when the event loop runs, hence
    // the polling.
    QTRY_VERIFY(!disassembly);
}

// With three tabs the target is start plus step, wrapped into 0 to 2: 0 - 1 gives 2, 0 + 4 gives
// 1, and 1 - 4 = -3 gives 0. Steps longer than the row and negative sums matter because the %
// operator in C++ keeps the sign of a negative left side.
void TestCodeViewContainer::selectAdjacentEditor_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("expected");
    QTest::newRow("left of the first wraps") << 0 << -1 << 2;
    QTest::newRow("four to the right of three") << 0 << 4 << 1;
    QTest::newRow("right of the last wraps") << 2 << 1 << 0;
    QTest::newRow("far to the left") << 1 << -4 << 0;
}

void TestCodeViewContainer::selectAdjacentEditor()
{
    QFETCH(int, start);
    QFETCH(int, step);
    QFETCH(int, expected);
    CodeViewContainer container(nullptr);
    container.selectAdjacentEditor(1); // no tab: nothing happens
    for (const char *name : {"a.c", "b.c", "c.c"})
        container.addEditor(openEditor(QString::fromLatin1(name)));
    container.setCurrentIndex(start);
    container.selectAdjacentEditor(step);
    QCOMPARE(container.currentIndex(), expected);
}

void TestCodeViewContainer::theLastClosedPageBlanksTheStack()
{
    CodeViewContainerProxy proxy(nullptr);
    QCOMPARE(proxy.count(), 0);
    // The qualified call asks the stack which page it shows. The proxy's own currentWidget(), used
    // further down, gives the page of the current tab instead.
    QCOMPARE(proxy.QStackedWidget::currentWidget(), proxy.blankPage());

    QSignalSpy lastClosed(&proxy, &CodeViewContainerProxy::lastDocClosed);
    proxy.addEditor(openEditor(QStringLiteral("a.c")));
    proxy.addMessagePage(QStringLiteral("<p>No source yet</p>"), QString());
    QCOMPARE(proxy.QStackedWidget::currentWidget(), proxy.container());
    // A message page is a tab like an editor and counts as one. It is also made current, which the
    // cast below relies on.
    QCOMPARE(proxy.count(), 2);
    auto *message = qobject_cast<FindingFilesWidget *>(proxy.currentWidget());
    QVERIFY(message);
    QCOMPARE(proxy.tabText(message), QStringLiteral("Missing Debugging Information"));
    QVERIFY(message->text().contains(QStringLiteral("No source yet")));

    proxy.removePage(proxy.widget(0));
    // The editor is gone but the message tab remains, so the signal must not have come yet.
    QCOMPARE(lastClosed.count(), 0);
    // The message page is the last tab: removing it ends the documents too.
    proxy.removePage(message);
    QCOMPARE(lastClosed.count(), 1);
    QCOMPARE(lastClosed.at(0).at(0).value<CodeViewContainerProxy *>(), &proxy);
    QCOMPARE(proxy.QStackedWidget::currentWidget(), proxy.blankPage());
    // Removing the page leaves the object valid, so it is compared with nothing further and
    // deleted here by hand.
    delete message;
}

// Two areas are built so that a lookup can miss: each one finds only the editors in its own tabs.
void TestCodeViewContainer::editorsAreFoundByTheirDebugPath()
{
    CodeViewContainerProxy left(nullptr);
    CodeViewContainerProxy right(nullptr);
    TestCodeEditor *a = openEditor(QStringLiteral("a.c"));
    left.addEditor(a);
    right.addEditor(openEditor(QStringLiteral("b.c")));
    const QString aPath = m_dir->filePath(QStringLiteral("a.c"));
    const QString bPath = m_dir->filePath(QStringLiteral("b.c"));
    QCOMPARE(left.editorForPath(aPath), a);
    QVERIFY(!left.editorForPath(bPath)); // open only in the other area

    // Only the signal is sent; the editor is not reopened. The container has to act on the two
    // paths it carries: the old one stops matching, the new one leads to the same editor, and no
    // second entry appears.
    emit a->debugPathChanged(aPath, QStringLiteral("/moved/a.c"));
    QVERIFY(!left.editorForPath(aPath));
    QCOMPARE(left.editorForPath(QStringLiteral("/moved/a.c")), a);
    QCOMPARE(left.editors(), QList<CodeEditor *>{a});
}

// Each of the three ways to close is paired with each answer, so they must all ask the same
// question and treat its answer alike. "onDisk" is what the file must hold afterwards: the edited
// text only after a save, the original after discard or cancel. A null array, used for the failed
// save, means that there must be no file at all.
void TestCodeViewContainer::closingAsksAboutUnsavedChanges_data()
{
    QTest::addColumn<QString>("road");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("failingSave");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<QByteArray>("onDisk");
    const QByteArray edited("xint a;\nint b;\n");
    const QByteArray original("int a;\nint b;\n");
    for (const char *road : {"close button", "control+W", "middle click"}) {
        const QString r = QString::fromLatin1(road);
        QTest::newRow(qPrintable(r + ", save")) << r << int(QMessageBox::Save) << false << true << edited;
        QTest::newRow(qPrintable(r + ", discard")) << r << int(QMessageBox::Discard) << false << true << original;
        QTest::newRow(qPrintable(r + ", cancel")) << r << int(QMessageBox::Cancel) << false << false << original;
    }
    QTest::newRow("close button, failed save") << "close button" << int(QMessageBox::Save) << true << false
                                               << QByteArray();
}

void TestCodeViewContainer::closingAsksAboutUnsavedChanges()
{
    QFETCH(QString, road);
    QFETCH(int, answer);
    QFETCH(bool, failingSave);
    QFETCH(bool, closes);
    QFETCH(QByteArray, onDisk);

    CodeViewContainer container(nullptr);
    container.resize(600, 300);
    QVERIFY(QTest::qWaitForWindowExposed(&container));
    container.addEditor(openEditor(QStringLiteral("b.c")));
    // A QPointer, because the editor is deleted in the rows that close it and still has to be
    // tested for null.
    QPointer<TestCodeEditor> editor = openEditor(QStringLiteral("a.c"));
    container.addEditor(editor);
    // Adding a tab does not select it, and Ctrl+W closes the current one, so "a.c" is selected
    // here.
    container.setCurrentWidget(editor);
    editor->editFile(1, 0, QStringLiteral("x"));
    // Taken now, since the editor may no longer exist when the path is needed for the checks.
    const QString path = editor->getLocalPath();
    if (failingSave) {
        // The file's directory goes away: the write cannot succeed.
        QVERIFY(m_dir->remove());
    }

    // Pairs the title of the expected box with the button to press. The "Save Failed" box has no
    // entry here, but its title is still recorded in the answers.
    BoxAnswers answers({{QStringLiteral("Unsaved Changes"), QMessageBox::StandardButton(answer)}});
    answers.run([&] {
        const int index = container.indexOf(editor);
        if (road == QLatin1String("close button"))
            emit container.tabBar()->tabCloseRequested(index);
        else if (road == QLatin1String("control+W"))
            QTest::keyClick(&container, Qt::Key_W, Qt::ControlModifier);
        else
            QTest::mouseClick(container.tabBar(), Qt::MiddleButton, Qt::NoModifier,
                              container.tabBar()->tabRect(index).center());
    });

    // The order counts: the question comes first, and the failure can follow only after Save has
    // been chosen.
    QStringList titles{QStringLiteral("Unsaved Changes")};
    if (failingSave)
        titles << QStringLiteral("Save Failed");
    QCOMPARE(answers.titles, titles);
    QCOMPARE(answers.texts.first(), QStringLiteral("<p>The file <tt>a.c</tt> has unsaved changes.</p><p>Would you "
                                                   "like to save before closing?</p>"));
    if (closes) {
        QCOMPARE(container.count(), 1);
        QVERIFY(!container.editorForPath(path));
        // The tab count drops at once, while the editor itself may live on until the event loop
        // runs.
        QTRY_VERIFY(!editor);
    } else {
        // Cancel and a failed save end alike: the tab stays, stays current and keeps its change,
        // so nothing typed is lost.
        QCOMPARE(container.count(), 2);
        QCOMPARE(container.currentWidget(), editor.data());
        QVERIFY(editor->isModified());
    }
    QFile file(path);
    // Tests for null and not for empty, since an empty array would stand for an existing file
    // without content.
    if (onDisk.isNull()) {
        QVERIFY(!file.exists());
    } else {
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), onDisk);
    }
}

// W and F4 close a tab only while Ctrl is held. Shift alone does nothing, but Shift added to Ctrl
// does no harm. The editors are unmodified, so no question comes up and the count changes at once,
// down to an empty container.
void TestCodeViewContainer::closeKeysWantControl()
{
    CodeViewContainer container(nullptr);
    container.addEditor(openEditor(QStringLiteral("a.c")));
    container.addEditor(openEditor(QStringLiteral("b.c")));
    QTest::keyClick(&container, Qt::Key_W);
    QTest::keyClick(&container, Qt::Key_F4, Qt::ShiftModifier);
    QCOMPARE(container.count(), 2);
    QTest::keyClick(&container, Qt::Key_F4, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(container.count(), 1);
    QTest::keyClick(&container, Qt::Key_W, Qt::ControlModifier);
    QCOMPARE(container.count(), 0);
}

CORVETH_TEST_MAIN(TestCodeViewContainer)
CORVETH_TEST_SERVICES(TestCodeViewContainer, registerPortalServices(); registerGuiServices();)
#include "tst_codeviewcontainer.moc"
