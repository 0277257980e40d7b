// The code viewer's text walked with keys pressed as a keyboard presses them
// (through the X server, to the window the window manager activated) in the
// profiler's whole window, on a laptop's screen and a desktop's: a source
// file the user may not write takes the cursor, Shift's selection and the
// line panel with them as a writable one does, and refuses only the letters
// typed; and a file located with the missing-file banner's Browse... has the
// keyboard at once, the user never clicking into it. A read-only file is one
// the portal says the user may not write (readonlyfilesportal.h), so that the
// super-user meets it too. A larger code font chosen in Options keeps the
// window, framed by the window manager, within its screen.

#include "orqguitesting.h"
#include "modalanswers.h"
#include "readonlyfilesportal.h"
#include "realinput.h"
#include "xvfbtesting.h"

#include "config/editorconfig.h"
#include "config/optionsdialog.h"
#include "gui/codeeditorbasewidget.h"
#include "gui/missingfilewidget.h"
#include "gui/sourceviews/codeviewcontainerproxy.h"
#include "gui/sourceviews/editormanager.h"
#include "gui/windowgrowth.h"
#include "profiler/gui/orqfilemenu.h"
#include "profiler/gui/profilerdataselection.h"
#include "profiler/gui/source/lineinformationwidget.h"
#include "profiler/gui/source/orqcodeeditor.h"
#include "testsupport.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QScopeGuard>
#include <QSpinBox>
#include <QStatusBar>
#include <QTest>
#include <QTextBlock>

#include <memory>

using namespace TestSupport;

// The folder's test classes share one translation unit: the helpers have a
// namespace of their own.
namespace SourceKeys {

QString stagedFile(const QString &relative)
{
    return QDir(stageDirectory()).filePath(relative);
}

QString describeFocus()
{
    QWidget *focus = QApplication::focusWidget();
    if (!focus)
        return QStringLiteral("nothing");
    return QStringLiteral("%1 \"%2\"").arg(QLatin1String(focus->metaObject()->className()), focus->objectName());
}

// What is wrong with the place of the cursor: empty when it is on `line`
// (1-based) with the chosen lines `first` to `last`, framed, and explained by
// the line panel.
QString cursorFault(OrqCodeEditor *editor, LineInformationWidget *panel, int line, int first, int last)
{
    CodeEditorBaseWidget *text = editor->textWidget();
    QStringList faults;
    if (editor->currentLine() != line)
        faults << QStringLiteral("the cursor is on line %1, not %2").arg(editor->currentLine()).arg(line);
    const QTextCursor cursor = text->textCursor();
    const int from = text->document()->findBlock(cursor.selectionStart()).blockNumber() + 1;
    const int to = text->document()->findBlock(cursor.selectionEnd()).blockNumber() + 1;
    if (from != first || to != last || cursor.hasSelection() != (first != last))
        faults << QStringLiteral("lines %1-%2 are chosen (a selection: %3), not %4-%5")
                      .arg(from)
                      .arg(to)
                      .arg(cursor.hasSelection())
                      .arg(first)
                      .arg(last);
    const QRect frame = text->currentLineFrameRect();
    if (!frame.isValid() || !frame.contains(frame.left(), text->cursorRect().center().y()))
        faults << QStringLiteral("the frame is not on the cursor's line");
    const QString title = first == last ? QStringLiteral("Time spent on line %1").arg(first)
                                        : QStringLiteral("Time spent on lines %1-%2").arg(first).arg(last);
    if (panel->windowTitle() != title)
        faults << QStringLiteral("the line panel says \"%1\"").arg(panel->windowTitle());
    if (!faults.isEmpty())
        faults << QStringLiteral("the keyboard is in %1").arg(describeFocus());
    return faults.join(QStringLiteral("; "));
}

} // namespace SourceKeys

using namespace SourceKeys;

class TestSourceKeys : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void theKeysWalkEveryFileTheViewerShows_data();
    void theKeysWalkEveryFileTheViewerShows();
    void aLargerCodeFontKeepsTheWindowOnItsScreen();

private:
    OrqMainGUI *open(const QString &example, bool withSources);

    std::unique_ptr<ReadOnlyFilesPortal> m_portal = std::make_unique<ReadOnlyFilesPortal>();
    std::unique_ptr<TemporaryHome> m_home;
    std::unique_ptr<KyrConfig> m_config;
};

void TestSourceKeys::initTestCase()
{
    QVERIFY(RealInput::available());
    QVERIFY2(QFileInfo(stagedFile(QStringLiteral("examples/slow.orq"))).isFile(),
             "the staged installation holds no example profiles");
    QVERIFY(Portal::setLocalPortal(m_portal.get()));
    m_home = std::make_unique<TemporaryHome>();
    m_config = OrqGuiTesting::prepareHome(m_home->path());
}

void TestSourceKeys::cleanup()
{
    OrqGuiTesting::stop();
    m_portal->clearReadOnlyFiles();
}

// The example in the whole window filling the screen, active, over the
// staged sources or none.
OrqMainGUI *TestSourceKeys::open(const QString &example, bool withSources)
{
    QStringList arguments{QStringLiteral("corveth"), QStringLiteral("--tool=orq")};
    if (withSources)
        arguments << QStringLiteral("--source-dirs=") + stagedFile(QStringLiteral("examples"));
    OrqMainGUI *gui = OrqGuiTesting::startWithWelcomePage(arguments << stagedFile(example));
    if (!gui || !OrqGuiTesting::waitForExploring(gui))
        return nullptr;
    ProfilerDataSelection *selection = gui->selection();
    if (!waitUntil([selection] { return selection->hasBackgroundTasksFinished(); }))
        return nullptr;
    MainWindow::instance()->showMaximized();
    if (!RealInput::waitForActive(MainWindow::instance()))
        return nullptr;
    return gui;
}

void TestSourceKeys::theKeysWalkEveryFileTheViewerShows_data()
{
    QTest::addColumn<bool>("located");
    QTest::addColumn<bool>("readOnly");
    QTest::newRow("slow.f90, read-only") << false << true;
    QTest::newRow("device.cu located") << true << false;
    QTest::newRow("device.cu located, read-only") << true << true;
}

// slow.f90 is clicked at line 42; a located device.cu is walked from the
// line the viewer went to, as the file dialog left it. Down moves the
// cursor, and the frame and the line panel with it; Shift+Down chooses two
// lines; a letter then goes into a writable text and never into a
// read-only one, whose tab says so.
void TestSourceKeys::theKeysWalkEveryFileTheViewerShows()
{
    QFETCH(bool, located);
    QFETCH(bool, readOnly);
    const QDir home(m_home->path());
    QString path = stagedFile(QStringLiteral("examples/slow.f90"));
    if (located) {
        // A copy of the user's own, writable unless the row says otherwise.
        const QString folder = readOnly ? QStringLiteral("read-only") : QStringLiteral("writable");
        QVERIFY(home.mkpath(folder));
        path = home.filePath(folder + QStringLiteral("/device.cu"));
        if (!QFile::exists(path))
            QVERIFY(QFile::copy(stagedFile(QStringLiteral("kyrdocs/userguide/screenshot-src/gpu/device.cu")), path));
        QVERIFY(QFile::setPermissions(path, readOnly ? QFileDevice::ReadOwner | QFileDevice::ReadUser
                                                     : QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    }
    if (readOnly)
        m_portal->addReadOnlyFile(path);

    OrqMainGUI *gui = open(located ? QStringLiteral("orq/frontend/screenshots/gpu-memory-transfers.orq")
                                   : QStringLiteral("examples/slow.orq"),
                           !located);
    QVERIFY(gui);
    auto *editor = qobject_cast<OrqCodeEditor *>(gui->editorManager()->getActiveEditor());
    QVERIFY(editor);
    CodeEditorBaseWidget *text = editor->textWidget();
    LineInformationWidget *panel = gui->lineInformationWidget();
    int line = 42;
    if (located) {
        auto *banner = editor->findChild<MissingFileWidget *>();
        QVERIFY(banner && banner->isVisible());
        // Answered once the window manager has given the dialog the
        // keyboard, as a user sees it before choosing.
        bool dialogActive = false;
        whenModal<QFileDialog>([path, &dialogActive](QFileDialog *dialog) {
            dialogActive = RealInput::waitForActive(dialog);
            answerFileDialog(dialog, path);
        });
        QTest::mouseClick(banner->findChild<QPushButton *>(QStringLiteral("browsePushButton")), Qt::LeftButton);
        QVERIFY(waitUntil([editor] { return !editor->isShowingMissingFile(); }));
        QVERIFY(dialogActive);
        QVERIFY(RealInput::waitForActive(MainWindow::instance()));
        // The file's folder joins the project files, and the views take in
        // what the index finds there: the keys wait for that as a user
        // waits for the window to settle (the views' build drops them).
        QVERIFY(OrqGuiTesting::waitForProjectFiles(gui));
        ProfilerDataSelection *selection = gui->selection();
        QVERIFY(waitUntil([selection] { return selection->hasBackgroundTasksFinished(); }));
        line = editor->currentLine();
    } else {
        QCOMPARE(editor->getLocalPath(), path);
        // Scrolled to, as the viewer opened elsewhere in the file.
        text->verticalScrollBar()->setValue(line - 5);
        const QTextBlock block = text->document()->findBlockByNumber(line - 1);
        QTest::mouseClick(text->viewport(), Qt::LeftButton, Qt::NoModifier,
                          text->cursorRect(QTextCursor(block)).center());
        QCOMPARE(cursorFault(editor, panel, line, line, line), QString());
    }
    QCOMPARE(editor->getLocalPath(), path);
    QCOMPARE(editor->isReadOnly(), readOnly);
    CodeViewContainerProxy *viewer = gui->editorManager()->activeViewer();
    QCOMPARE(viewer->tabText(editor), editor->fileName() + (readOnly ? QStringLiteral(" [read-only]") : QString()));
    QVERIFY(line > 0 && line + 2 < text->document()->blockCount());

    QVERIFY(RealInput::press(Qt::Key_Down));
    QCOMPARE(cursorFault(editor, panel, line + 1, line + 1, line + 1), QString());
    QVERIFY(RealInput::press(Qt::Key_Down, Qt::ShiftModifier));
    QCOMPARE(cursorFault(editor, panel, line + 2, line + 1, line + 2), QString());

    const QString before = text->toPlainText();
    QVERIFY(RealInput::press(Qt::Key_Right));
    QVERIFY(RealInput::press(Qt::Key_X));
    QCOMPARE(text->toPlainText() != before, !readOnly);
    QCOMPARE(editor->isModified(), !readOnly);
    if (readOnly)
        return;
    QVERIFY(viewer->tabText(editor).endsWith(QLatin1Char('*')));
    // Taken back, so that the window closes without asking.
    text->document()->undo();
    QVERIFY(!editor->isModified());
}

// slow.orq's window as large as its screen leaves it (not maximised), its
// code viewer split one above the other, and the code font made larger in
// Options, 14, then 24, then 36 points: each pane keeps room for its lines
// only as far as the screen lets the window have it, so that the window's
// frame, its title bar and its status bar stay on the screen. The room for
// the panes' lines was two thirds of the window, which grew the window's
// least height with each font until it passed the screen's edge (at
// 1280x800 at the second font).
void TestSourceKeys::aLargerCodeFontKeepsTheWindowOnItsScreen()
{
    EditorConfig *fonts = m_config->editorConfig();
    const int before = fonts->fontSize();
    const auto restore = qScopeGuard([fonts, before] { fonts->setFontSize(before); });
    OrqMainGUI *gui = OrqGuiTesting::startWithWelcomePage(
        {QStringLiteral("corveth"), QStringLiteral("--tool=orq"),
         QStringLiteral("--source-dirs=") + stagedFile(QStringLiteral("examples")),
         stagedFile(QStringLiteral("examples/slow.orq"))});
    QVERIFY(gui && OrqGuiTesting::waitForExploring(gui));
    ProfilerDataSelection *selection = gui->selection();
    QVERIFY(waitUntil([selection] { return selection->hasBackgroundTasksFinished(); }));
    MainWindow *window = MainWindow::instance();
    QVERIFY(RealInput::waitForActive(window));
    const QRect room = window->screen()->availableGeometry();
    window->resize(screenRoom(window));
    placeFrameAt(window, room.topLeft());
    QVERIFY(waitUntil([window, room] { return frameRectOf(window) == room; }));
    EditorManager *editors = gui->editorManager();
    // "&Horizontal split": one pane above the other.
    editors->splitActions().at(1)->trigger();
    QVERIFY(editors->isSplitVertical());
    const auto outside = [window, room] {
        const QStatusBar *bar = window->statusBar();
        const QRect shownBar(bar->mapToGlobal(QPoint(0, 0)), bar->size());
        if (room.contains(frameRectOf(window)) && room.contains(shownBar))
            return QString();
        const QRect frame = frameRectOf(window);
        return QStringLiteral("the frame at %1,%2 %3x%4 (least height %5), the status bar at %6..%7, on a screen of "
                              "%8x%9")
            .arg(frame.x())
            .arg(frame.y())
            .arg(frame.width())
            .arg(frame.height())
            .arg(window->minimumSizeHint().height())
            .arg(shownBar.top())
            .arg(shownBar.bottom())
            .arg(room.width())
            .arg(room.height());
    };
    for (int size : {14, 24, 36}) {
        gui->orqFileMenu()->optionsAction()->trigger();
        OptionsDialog *dialog = gui->optionsDialog();
        QVERIFY(waitUntil([dialog] { return dialog->isVisible(); }));
        dialog->findChild<QSpinBox *>(QStringLiteral("fontSize"))->setValue(size);
        dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
        CodeEditor *editor = editors->getActiveEditor();
        QVERIFY(editor);
        // The editors take the font, the panes ask their room for it, and
        // the window is laid out and framed for that.
        QVERIFY(waitUntil([editor, size] { return editor->textWidget()->font().pointSize() == size; }));
        QCoreApplication::processEvents();
        QVERIFY(waitUntil([window] { return window->height() >= window->minimumSizeHint().height(); }));
        QCoreApplication::processEvents();
        const QString fault = outside();
        QVERIFY2(fault.isEmpty(), qPrintable(QStringLiteral("at %1 points: ").arg(size) + fault));
    }
}

CORVETH_TEST_XVFB_WM_MAIN_ON_SCREENS(TestSourceKeys, "1600x1000x24", "1280x800x24")

#include "tst_sourcekeys.moc"
