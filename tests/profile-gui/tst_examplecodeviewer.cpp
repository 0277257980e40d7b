// The installation's example profiles in the profiler's whole window at a
// laptop's screen (1280x800) and a desktop's (1600x1000), for what the user
// does in the code viewer and the metrics panel: a source file the program
// did not find, located with the missing-file banner's Browse..., takes the
// keyboard as a file the program found does; the two panes of a split view
// show one document, whichever road opened the file in each, so that ending
// the split asks nothing and keeps every edit, while every road that would
// close text no other page keeps asks about it once; a split keeps the line
// chosen in a file the program did not find, in both panes and the line
// panel, and so does the file located in either pane; the other pane keeps
// the blocks the user unfolded; a new pane opens at its first column, and
// one above the other each keeps room for its lines; ending the split by
// any road gives the docks the room they had; side by side each pane shows
// a useful width of its code; Escape in the find
// bar's field closes the bar; a metric preset fits the rows it chooses, and
// so does a view mode after it; a new profile's metric rows start at their
// top.

#include "orqguitesting.h"
#include "modalanswers.h"
#include "readonlyfilesportal.h"
#include "screenofsize.h"

#include "editor/fakevimhandler.h"
#include "editor/find.h"
#include "gui/codeeditorbasewidget.h"
#include "gui/missingfilewidget.h"
#include "gui/projectfiles/projectfiles.h"
#include "gui/windowgrowth.h"
#include "config/editorconfig.h"
#include "gui/sourceviews/codeeditor.h"
#include "gui/sourceviews/codeviewcontainer.h"
#include "gui/sourceviews/codeviewcontainerproxy.h"
#include "gui/sourceviews/editormanager.h"
#include "profiler/gui/graphs/metricviewlegend.h"
#include "profiler/gui/orqfilemenu.h"
#include "profiler/gui/profilerdataselection.h"
#include "profiler/gui/source/lineinformationwidget.h"
#include "profiler/gui/source/orqcodeeditor.h"
#include "testmain.h"
#include "testsupport.h"

#include <QAbstractButton>
#include <QAction>
#include <QDockWidget>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTabBar>
#include <QTextBlock>
#include <QtMath>
#include <QtTest>

#include <algorithm>
#include <memory>

using namespace TestSupport;

// The folder's test classes share one translation unit: the helpers have a
// namespace of their own.
namespace ExampleCodeViewer {

using OrqGuiTesting::ScreenOfSize;

const QSize laptop(1280, 800);
const QSize desktop(1600, 1000);

QString staged(const QString &relative)
{
    return QDir(stageDirectory()).filePath(relative);
}

// The scroll area the metric rows lie in.
QScrollArea *metricRows(OrqMainGUI *gui)
{
    Q_UNUSED(gui);
    return MainWindow::instance()->findChild<QScrollArea *>(QStringLiteral("OrqMainGUI::mMetricRows"));
}

// What keeps a shown metric row from lying whole in the metrics area's
// sight; empty when every one does.
QString rowsOutOfSight(OrqMainGUI *gui)
{
    QScrollArea *area = metricRows(gui);
    QWidget *viewport = area->viewport();
    QStringList faults;
    int shown = 0;
    for (MetricViewEntry *entry : gui->metricView()->entries()) {
        if (!entry->isVisible())
            continue;
        ++shown;
        QWidget *row = entry->legend;
        const QRect inSight(row->mapTo(viewport, QPoint(0, 0)), row->size());
        if (inSight.top() < 0 || inSight.bottom() >= viewport->height())
            faults << QStringLiteral("%1 at %2..%3").arg(entry->id).arg(inSight.top()).arg(inSight.bottom());
    }
    if (faults.isEmpty())
        return QString();
    return QStringLiteral("%1 of %2 shown rows are not whole in the %3 pixels in sight: %4")
        .arg(faults.size())
        .arg(shown)
        .arg(viewport->height())
        .arg(faults.join(QStringLiteral(", ")));
}

QAction *metricsMenuAction(OrqMainGUI *gui, const QString &text)
{
    for (QAction *action : gui->metricView()->metricsMenu()->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// An action of the window's menus, which the window or the profiler's
// controller holds.
QAction *windowAction(OrqMainGUI *gui, const QString &text)
{
    for (QObject *holder : {static_cast<QObject *>(gui), static_cast<QObject *>(MainWindow::instance())}) {
        for (QAction *action : holder->findChildren<QAction *>()) {
            if (action->text() == text)
                return action;
        }
    }
    return nullptr;
}

// An action of the window's View menu.
QAction *viewMenuAction(const QString &text)
{
    auto *menu = MainWindow::instance()->findChild<QMenu *>(QStringLiteral("ViewMenu"));
    for (QAction *action : menu ? menu->actions() : QList<QAction *>()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// Answers the next question with `first` and every one after it with
// Discard (which lets a window that asks again and again go on), keeping
// their texts in `asked`.
void answerQuestions(QStringList *asked, QMessageBox::StandardButton first)
{
    whenModal<QMessageBox>([asked, first](QMessageBox *box) {
        asked->append(box->text());
        pressButton(box, asked->size() == 1 ? first : QMessageBox::Discard);
        answerQuestions(asked, first);
    });
}

// The file chosen with File > Open Source File... in the active pane; null
// when no editor shows it there.
CodeEditor *openInActivePane(EditorManager *editors, const QString &path)
{
    whenModal<QFileDialog>([path](QFileDialog *dialog) { answerFileDialog(dialog, path); });
    editors->mOpenAction->trigger();
    CodeEditor *editor = editors->getActiveEditor();
    return editor && editor->getLocalPath() == path ? editor : nullptr;
}

// Locates the editor's missing file as `path` with its banner's Browse...;
// false when the editor still shows the banner.
bool locate(CodeEditor *editor, const QString &path)
{
    auto *banner = editor->findChild<MissingFileWidget *>();
    if (!banner || !banner->isVisible())
        return false;
    whenModal<QFileDialog>([path](QFileDialog *dialog) { answerFileDialog(dialog, path); });
    banner->findChild<QPushButton *>(QStringLiteral("browsePushButton"))->click();
    return waitUntil([editor] { return !editor->isShowingMissingFile(); });
}

// The debug paths of the pane's editors, in tab order.
QStringList pathsIn(CodeViewContainerProxy *pane)
{
    QStringList paths;
    for (int i = 0; i < pane->count(); ++i) {
        if (auto *editor = qobject_cast<CodeEditor *>(pane->widget(i)))
            paths << editor->getDebugPath();
    }
    return paths;
}

// The dock's height, once the queued resize a change asked for has run and
// the window has been laid out for it.
void settle()
{
    for (int round = 0; round < 3; ++round)
        QCoreApplication::processEvents();
}

// A letter typed at the end of the current line in either of two panes
// showing one file is in the other pane's line too, and both panes and
// their tabs say the file was edited.
void typeInEachPane(CodeEditor *first, CodeEditor *second, CodeViewContainerProxy *left,
                    CodeViewContainerProxy *right)
{
    for (CodeEditor *typedIn : {first, second}) {
        CodeEditor *other = typedIn == first ? second : first;
        CodeEditorBaseWidget *text = typedIn->textWidget();
        text->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(text, Qt::Key_End);
        QTest::keyClick(text, Qt::Key_Q);
        const QTextCursor cursor = text->textCursor();
        QCOMPARE(other->textWidget()->document()->findBlockByNumber(cursor.blockNumber()).text(),
                 cursor.block().text());
        for (CodeEditor *pane : {first, second}) {
            QVERIFY(pane->isModified());
            QVERIFY(pane->hasBanner(QStringLiteral("file-edited-key")));
        }
        QCOMPARE(left->tabText(first), first->fileName() + QLatin1Char('*'));
        QCOMPARE(right->tabText(second), second->fileName() + QLatin1Char('*'));
    }
}

// The lines of the editor's text that its code folding hides.
int foldedLines(CodeEditor *editor)
{
    int folded = 0;
    for (QTextBlock block = editor->textWidget()->document()->begin(); block.isValid(); block = block.next())
        folded += block.isVisible() ? 0 : 1;
    return folded;
}

// The whole lines the editor's text area has room for.
int roomInLines(CodeEditor *editor)
{
    CodeEditorBaseWidget *text = editor->textWidget();
    return text->viewport()->height() / text->fontMetrics().lineSpacing();
}

// The room of each dock the window lays out, and of the code view, by dock
// title: what a user sees of the window's layout.
QString roomOfDocks(EditorManager *editors)
{
    QStringList room;
    for (QDockWidget *dock : MainWindow::instance()->findChildren<QDockWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (dock->isVisible() && !dock->isFloating() && !dock->visibleRegion().isEmpty())
            room << QStringLiteral("%1 %2x%3").arg(dock->windowTitle()).arg(dock->width()).arg(dock->height());
    }
    const QSize code = editors->codeViewSplitter()->size();
    room << QStringLiteral("code view %1x%2").arg(code.width()).arg(code.height());
    return room.join(QStringLiteral(", "));
}

// The characters of a line the editor's text area shows across.
int charactersAcross(CodeEditor *editor)
{
    CodeEditorBaseWidget *text = editor->textWidget();
    const int room = text->viewport()->width() - 2 * qCeil(text->document()->documentMargin());
    return room / text->fontMetrics().horizontalAdvance(QLatin1Char('x'));
}

// Tells whether a widget has shown since it was watched.
class ShownOnce : public QObject
{
public:
    explicit ShownOnce(QWidget *watched) : m_watched(watched) { watched->installEventFilter(this); }
    bool wasShown() const { return m_shown; }
    QWidget *watched() const { return m_watched; }

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (object == m_watched && event->type() == QEvent::Show)
            m_shown = true;
        return false;
    }

private:
    QWidget *m_watched;
    bool m_shown = false;
};

} // namespace ExampleCodeViewer

using namespace ExampleCodeViewer;

class TestExampleCodeViewer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void aRelocatedFileTakesTheKeyboard_data();
    void aRelocatedFileTakesTheKeyboard();
    void theSplitViewsPanesShowOneDocument();
    void theSameFileInEachPaneIsOneDocument_data();
    void theSameFileInEachPaneIsOneDocument();
    void theSplitKeepsTheLineChosenInAMissingFile_data();
    void theSplitKeepsTheLineChosenInAMissingFile();
    void endingTheSplitAsksAboutNoTextTheFirstPaneShows_data();
    void endingTheSplitAsksAboutNoTextTheFirstPaneShows();
    void aRoadThatClosesTheSecondPanesTextAsksOnce_data();
    void aRoadThatClosesTheSecondPanesTextAsksOnce();
    void theOtherPaneKeepsTheBlocksTheUserUnfolded_data();
    void theOtherPaneKeepsTheBlocksTheUserUnfolded();
    void aNewPaneOpensAtItsFirstColumnWithRoomForLines_data();
    void aNewPaneOpensAtItsFirstColumnWithRoomForLines();
    void endingTheSplitGivesTheDocksTheirRoom_data();
    void endingTheSplitGivesTheDocksTheirRoom();
    void aFolderReadInAFullWindowLeavesItOnItsScreen_data();
    void aFolderReadInAFullWindowLeavesItOnItsScreen();
    void eachPaneSideBySideShowsItsCode_data();
    void eachPaneSideBySideShowsItsCode();
    void escapeInTheFindFieldClosesTheFindBar();
    void aPresetFitsTheRowsItChooses_data();
    void aPresetFitsTheRowsItChooses();
    void aNewProfilesRowsStartAtTheirTop();

private:
    OrqMainGUI *open(const QString &example, const QSize &screen, bool withSources = true);

    std::unique_ptr<ReadOnlyFilesPortal> m_portal = std::make_unique<ReadOnlyFilesPortal>();
    std::unique_ptr<TemporaryHome> m_home;
    std::unique_ptr<KyrConfig> m_config;
    std::unique_ptr<ScreenOfSize> m_screen;
};

void TestExampleCodeViewer::initTestCase()
{
    QVERIFY2(QFileInfo(staged(QStringLiteral("examples/slow.orq"))).isFile(),
             "the staged installation holds no example profiles");
    QVERIFY(Portal::setLocalPortal(m_portal.get()));
    m_home = std::make_unique<TemporaryHome>();
    m_config = OrqGuiTesting::prepareHome(m_home->path());
}

void TestExampleCodeViewer::cleanup()
{
    OrqGuiTesting::stop();
    m_screen.reset();
    m_portal->clearReadOnlyFiles();
}

// The example in the whole window, on a screen of that size, over the staged
// sources or none.
OrqMainGUI *TestExampleCodeViewer::open(const QString &example, const QSize &screen, bool withSources)
{
    // One made size at a time: each gives back the screen it found.
    m_screen.reset();
    m_screen = std::make_unique<ScreenOfSize>(screen);
    if (!m_screen->holds(screen))
        return nullptr;
    QStringList arguments{QStringLiteral("corveth"), QStringLiteral("--tool=orq")};
    if (withSources)
        arguments << QStringLiteral("--source-dirs=")
                         + QStringList{staged(QStringLiteral("examples")),
                                       staged(QStringLiteral("kyrdocs/userguide/screenshot-src/gpu")),
                                       staged(QStringLiteral("kyrdocs/userguide/screenshot-src/caliper"))}
                               .join(QLatin1Char(':'));
    OrqMainGUI *gui = OrqGuiTesting::startWithWelcomePage(arguments << staged(example));
    if (!gui || !OrqGuiTesting::waitForExploring(gui))
        return nullptr;
    ProfilerDataSelection *selection = gui->selection();
    if (!waitUntil([selection] { return selection->hasBackgroundTasksFinished(); }))
        return nullptr;
    MainWindow::instance()->resize(screen);
    settle();
    return gui;
}

void TestExampleCodeViewer::aRelocatedFileTakesTheKeyboard_data()
{
    QTest::addColumn<QString>("example");
    QTest::addColumn<QSize>("screen");
    QTest::newRow("gpu-memory-transfers, laptop") << "orq/frontend/screenshots/gpu-memory-transfers.orq" << laptop;
    QTest::newRow("only_transfers, desktop") << "orq/frontend/screenshots/only_transfers.orq" << desktop;
    QTest::newRow("singlegpu, laptop") << "kyrdocs/userguide/screenshot-src/gpu/singlegpu.orq" << laptop;
    QTest::newRow("singlegpu, desktop") << "kyrdocs/userguide/screenshot-src/gpu/singlegpu.orq" << desktop;
}

// The example opens without its sources: the code viewer shows device.cu's
// banner. The file located with Browse... takes the cursor from the keys as
// a file the program finds does: Down moves it, and the framed line and the
// line panel go with it; Shift+Down selects, the panel explaining both
// lines; a letter typed goes into the text; and the tab is marked read-only
// exactly when the file is.
void TestExampleCodeViewer::aRelocatedFileTakesTheKeyboard()
{
    QFETCH(QString, example);
    QFETCH(QSize, screen);
    OrqMainGUI *gui = open(example, screen, false);
    QVERIFY(gui);
    auto *editor = qobject_cast<OrqCodeEditor *>(gui->editorManager()->getActiveEditor());
    QVERIFY(editor);
    QCOMPARE(QFileInfo(editor->getDebugPath()).fileName(), QStringLiteral("device.cu"));
    QVERIFY(editor->isShowingMissingFile());
    auto *banner = editor->findChild<MissingFileWidget *>();
    QVERIFY(banner && banner->isVisible());

    const QString found = staged(QStringLiteral("kyrdocs/userguide/screenshot-src/gpu/device.cu"));
    whenModal<QFileDialog>([found](QFileDialog *dialog) { answerFileDialog(dialog, found); });
    banner->findChild<QPushButton *>(QStringLiteral("browsePushButton"))->click();
    QVERIFY(waitUntil([editor] { return !editor->isShowingMissingFile(); }));
    QCOMPARE(editor->getLocalPath(), found);
    const bool writable = QFileInfo(found).isWritable();
    QCOMPARE(editor->isReadOnly(), !writable);
    CodeViewContainerProxy *viewer = gui->editorManager()->activeViewer();
    QCOMPARE(viewer->tabText(editor).endsWith(QLatin1String(" [read-only]")), !writable);

    // The user clicks the line the viewer went to, then moves on with the
    // keys.
    CodeEditorBaseWidget *text = editor->textWidget();
    const int line = editor->currentLine();
    QVERIFY(line > 0 && line + 2 < text->document()->blockCount());
    const QTextBlock block = text->document()->findBlockByNumber(line - 1);
    text->setFocus(Qt::MouseFocusReason);
    QTest::mouseClick(text->viewport(), Qt::LeftButton, Qt::NoModifier,
                      text->cursorRect(QTextCursor(block)).center());
    QCOMPARE(editor->currentLine(), line);
    LineInformationWidget *panel = gui->lineInformationWidget();
    QTest::keyClick(text, Qt::Key_Down);
    QCOMPARE(editor->currentLine(), line + 1);
    QVERIFY(editor->isChosenLineFramed());
    QCOMPARE(panel->windowTitle(), QStringLiteral("Time spent on line %1").arg(line + 1));
    QTest::keyClick(text, Qt::Key_Down, Qt::ShiftModifier);
    QVERIFY(text->textCursor().hasSelection());
    QCOMPARE(panel->windowTitle(), QStringLiteral("Time spent on lines %1-%2").arg(line + 1).arg(line + 2));
    if (!writable)
        return;
    QTest::keyClick(text, Qt::Key_Right);
    QTest::keyClick(text, Qt::Key_X);
    QVERIFY(editor->isModified());
    QVERIFY(viewer->tabText(editor).endsWith(QLatin1Char('*')));
    // Taken back, so that the window closes without asking.
    text->document()->undo();
    QVERIFY(!editor->isModified());
}

// slow.f90 shown side by side: a letter typed in either pane is in the
// other pane's text too, and both panes say the file was edited; closing
// the pane that opened first asks nothing and leaves the edited text.
void TestExampleCodeViewer::theSplitViewsPanesShowOneDocument()
{
    for (const QSize &screen : {laptop, desktop}) {
        OrqMainGUI *gui = open(QStringLiteral("examples/slow.orq"), screen);
        QVERIFY(gui);
        EditorManager *editors = gui->editorManager();
        CodeEditor *first = editors->getActiveEditor();
        QVERIFY(first);
        editors->mSplitHorizontalAction->trigger();
        QVERIFY(editors->isSplit());
        auto *second = qobject_cast<CodeEditor *>(editors->codeViewer2()->currentWidget());
        QVERIFY(second && second != first);
        QCOMPARE(second->getDebugPath(), first->getDebugPath());

        typeInEachPane(first, second, editors->codeViewer1(), editors->codeViewer2());
        // Closing the first pane asks nothing: the other pane keeps the
        // changes, and so does the one pane left when the split ends.
        const QString edited = second->textWidget()->toPlainText();
        bool asked = false;
        whenModal<QMessageBox>([&asked](QMessageBox *box) {
            asked = true;
            pressButton(box, QMessageBox::Discard);
        });
        QPointer<CodeEditor> closed(first);
        editors->codeViewer1()->closeWindow();
        QTRY_VERIFY(!closed);
        QVERIFY(!asked);
        CodeEditor *left = editors->getActiveEditor();
        QVERIFY(left);
        QCOMPARE(left->textWidget()->toPlainText(), edited);
        QVERIFY(left->isModified());
        QVERIFY(editors->activeViewer()->tabText(left).endsWith(QLatin1Char('*')));
        left->textWidget()->document()->setModified(false);
        OrqGuiTesting::stop();
    }
}

void TestExampleCodeViewer::theSameFileInEachPaneIsOneDocument_data()
{
    QTest::addColumn<QString>("road");
    QTest::addColumn<QSize>("screen");
    for (const auto &[name, screen] : {std::pair("laptop", laptop), std::pair("desktop", desktop)}) {
        QTest::addRow("opened in each pane, %s", name) << "open" << screen;
        QTest::addRow("located in one pane, %s", name) << "locate" << screen;
        QTest::addRow("located read-only in one pane, %s", name) << "read-only" << screen;
    }
}

// Two roads give each pane of a side-by-side split the same file: File >
// Open Source File... of hello.c in the second pane and then in the first;
// and device.cu, which gpu-memory-transfers names but the program does not
// find, located with Browse... in the first pane (as it is staged, or as a
// copy that cannot be written), the second pane's copy finding it there.
// Either way the panes show one document: a letter typed in one is in the
// other, and both tabs are marked "*"; and a located file's tabs are titled
// as the program titles a file it found, marked read-only exactly when the
// file is.
void TestExampleCodeViewer::theSameFileInEachPaneIsOneDocument()
{
    QFETCH(QString, road);
    QFETCH(QSize, screen);
    const bool open = road == QLatin1String("open");
    const QDir home(m_home->path());
    if (open && !home.exists(QStringLiteral("hello.c")))
        QVERIFY(QFile::copy(staged(QStringLiteral("examples/hello.c")), home.filePath(QStringLiteral("hello.c"))));
    OrqMainGUI *gui = this->open(open ? QStringLiteral("examples/slow.orq")
                                      : QStringLiteral("orq/frontend/screenshots/gpu-memory-transfers.orq"),
                                 screen, open);
    QVERIFY(gui);
    EditorManager *editors = gui->editorManager();
    CodeViewContainerProxy *left = editors->codeViewer1();
    CodeViewContainerProxy *right = editors->codeViewer2();
    QAction *sideBySide = viewMenuAction(QStringLiteral("&Vertical split"));
    QVERIFY(sideBySide);
    CodeEditor *first = editors->getActiveEditor();
    QVERIFY(first);
    sideBySide->trigger();
    QVERIFY(editors->isSplit());
    CodeEditor *second = nullptr;
    if (open) {
        const QString hello = home.filePath(QStringLiteral("hello.c"));
        second = openInActivePane(editors, hello);
        QVERIFY(second);
        editors->setActiveViewer(left);
        first = openInActivePane(editors, hello);
        QVERIFY(first);
    } else {
        second = qobject_cast<CodeEditor *>(right->currentWidget());
        QVERIFY(second && second->isShowingMissingFile());
        QString found = staged(QStringLiteral("kyrdocs/userguide/screenshot-src/gpu/device.cu"));
        if (road == QLatin1String("read-only")) {
            const QString copy = home.filePath(QStringLiteral("read-only/device.cu"));
            QVERIFY(home.mkpath(QStringLiteral("read-only")));
            QVERIFY(QFile::exists(copy) || QFile::copy(found, copy));
            QVERIFY(QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::ReadUser));
            m_portal->addReadOnlyFile(copy);
            found = copy;
        }
        QVERIFY(locate(first, found));
        QTRY_VERIFY(!second->isShowingMissingFile());
    }
    QVERIFY(first != second);
    QCOMPARE(left->editorForPath(first->getDebugPath()), first);
    QCOMPARE(right->editorForPath(second->getDebugPath()), second);
    QCOMPARE(second->getLocalPath(), first->getLocalPath());
    const bool writable = road != QLatin1String("read-only") && QFileInfo(first->getLocalPath()).isWritable();
    for (const auto &[pane, editor] : {std::pair(left, first), std::pair(right, second)}) {
        QCOMPARE(editor->isReadOnly(), !writable);
        QCOMPARE(pane->tabText(editor), first->fileName() + (writable ? QString() : QStringLiteral(" [read-only]")));
    }
    QCOMPARE(second->textWidget()->document(), first->textWidget()->document());
    if (!writable)
        return;

    typeInEachPane(first, second, left, right);
    // Taken back, so that the window closes without asking.
    first->textWidget()->document()->setModified(false);
}

void TestExampleCodeViewer::theSplitKeepsTheLineChosenInAMissingFile_data()
{
    QTest::addColumn<QString>("example");
    QTest::addColumn<QString>("split");
    QTest::addColumn<bool>("locatedInSecond");
    QTest::addColumn<QSize>("screen");
    for (const auto &[name, screen] : {std::pair("laptop", laptop), std::pair("desktop", desktop)}) {
        for (const char *split : {"&Horizontal split", "&Vertical split"}) {
            for (const bool second : {false, true}) {
                const char *example = second ? "orq/frontend/screenshots/only_transfers.orq"
                                             : "orq/frontend/screenshots/gpu-memory-transfers.orq";
                QTest::addRow("%s, located in the %s pane, %s", split + 1, second ? "second" : "first", name)
                    << QString::fromLatin1(example) << QString::fromLatin1(split) << second << screen;
            }
        }
    }
}

// The example opens without its sources: the chosen stacks row is a line of
// device.cu, which the code viewer cannot show, and the line panel tells
// that line. Split either way, both panes wait for that line and the panel
// still tells it; device.cu located with Browse... in either pane opens at
// that line in both panes, and the panel tells it.
void TestExampleCodeViewer::theSplitKeepsTheLineChosenInAMissingFile()
{
    QFETCH(QString, example);
    QFETCH(QString, split);
    QFETCH(bool, locatedInSecond);
    QFETCH(QSize, screen);
    OrqMainGUI *gui = open(example, screen, false);
    QVERIFY(gui);
    EditorManager *editors = gui->editorManager();
    CodeEditor *first = editors->getActiveEditor();
    QVERIFY(first && first->isShowingMissingFile());
    const int chosen = first->pendingLine();
    QVERIFY2(chosen > 1, "the chosen row's line is not the file's first");
    LineInformationWidget *panel = gui->lineInformationWidget();
    const QString told = QStringLiteral("Time spent on line %1").arg(chosen);
    QCOMPARE(panel->windowTitle(), told);

    QAction *action = viewMenuAction(split);
    QVERIFY(action);
    action->trigger();
    settle();
    QVERIFY(editors->isSplit());
    auto *second = qobject_cast<CodeEditor *>(editors->codeViewer2()->currentWidget());
    QVERIFY(second && second != first && second->isShowingMissingFile());
    for (CodeEditor *pane : {first, second})
        QCOMPARE(pane->pendingLine(), chosen);
    QCOMPARE(panel->windowTitle(), told);

    const QString found = staged(QStringLiteral("kyrdocs/userguide/screenshot-src/gpu/device.cu"));
    CodeEditor *located = locatedInSecond ? second : first;
    CodeEditor *other = locatedInSecond ? first : second;
    QVERIFY(locate(located, found));
    QTRY_VERIFY(!other->isShowingMissingFile());
    settle();
    for (CodeEditor *pane : {located, other}) {
        QCOMPARE(pane->currentLine(), chosen);
        CodeEditorBaseWidget *text = pane->textWidget();
        QVERIFY2(text->viewport()->rect().contains(text->cursorRect().center()),
                 pane == first ? "the first pane's line is out of sight" : "the second pane's line is out of sight");
    }
    QCOMPARE(panel->windowTitle(), told);
}

void TestExampleCodeViewer::endingTheSplitAsksAboutNoTextTheFirstPaneShows_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<bool>("typed");
    for (const auto &[name, screen] : {std::pair("laptop", laptop), std::pair("desktop", desktop)}) {
        QTest::addRow("nothing typed, %s", name) << screen << false;
        QTest::addRow("typed in the second pane, %s", name) << screen << true;
    }
}

// hello.c opened in each pane of a side-by-side split is one document, and
// wave_openmp.c is open in the second pane only. View > No split asks
// nothing, with or without a letter typed in the second pane's hello.c and
// wave_openmp.c: the first pane takes every page of the second, and its
// hello.c and its new page of wave_openmp.c hold the letters typed.
void TestExampleCodeViewer::endingTheSplitAsksAboutNoTextTheFirstPaneShows()
{
    QFETCH(QSize, screen);
    QFETCH(bool, typed);
    const QDir home(m_home->path());
    for (const QString &name : {QStringLiteral("hello.c"), QStringLiteral("wave_openmp.c")}) {
        if (!home.exists(name))
            QVERIFY(QFile::copy(staged(QStringLiteral("examples/") + name), home.filePath(name)));
    }
    OrqMainGUI *gui = open(QStringLiteral("examples/slow.orq"), screen);
    QVERIFY(gui);
    EditorManager *editors = gui->editorManager();
    QAction *noSplit = viewMenuAction(QStringLiteral("&No split"));
    QAction *sideBySide = viewMenuAction(QStringLiteral("&Vertical split"));
    QVERIFY(noSplit && sideBySide);
    CodeViewContainerProxy *left = editors->codeViewer1();
    CodeViewContainerProxy *right = editors->codeViewer2();
    const QStringList profiled = pathsIn(left);
    QCOMPARE(profiled.size(), 1);

    sideBySide->trigger();
    QVERIFY(editors->isSplit());
    QCOMPARE(editors->activeViewer(), right);
    CodeEditor *wave = openInActivePane(editors, home.filePath(QStringLiteral("wave_openmp.c")));
    QVERIFY(wave);
    CodeEditor *rightHello = openInActivePane(editors, home.filePath(QStringLiteral("hello.c")));
    QVERIFY(rightHello);
    editors->setActiveViewer(left);
    CodeEditor *leftHello = openInActivePane(editors, home.filePath(QStringLiteral("hello.c")));
    QVERIFY(leftHello);
    QCOMPARE(leftHello->textWidget()->document(), rightHello->textWidget()->document());
    const QString helloPath = leftHello->getDebugPath();
    const QString wavePath = wave->getDebugPath();
    QCOMPARE(pathsIn(right).size(), 3);

    if (typed) {
        for (CodeEditor *editor : {rightHello, wave}) {
            CodeEditorBaseWidget *text = editor->textWidget();
            text->setFocus(Qt::MouseFocusReason);
            QTest::keyClick(text, Qt::Key_End);
            QTest::keyClick(text, Qt::Key_Q);
            QVERIFY(editor->isModified());
        }
    }
    const QString helloText = rightHello->textWidget()->toPlainText();
    const QString waveText = wave->textWidget()->toPlainText();
    QStringList asked;
    answerQuestions(&asked, QMessageBox::Discard);
    QVERIFY(noSplit->isEnabled());
    noSplit->trigger();
    QVERIFY2(asked.isEmpty(), qPrintable(asked.join(QLatin1Char('\n'))));

    QVERIFY(!editors->isSplit());
    QVERIFY(noSplit->isChecked());
    QCOMPARE(right->count(), 0);
    QCOMPARE(editors->activeViewer(), left);
    QStringList merged = pathsIn(left);
    merged.sort();
    QStringList expected = profiled + QStringList{helloPath, wavePath};
    expected.sort();
    QCOMPARE(merged, expected);
    QCOMPARE(left->editorForPath(helloPath), leftHello);
    CodeEditor *leftWave = left->editorForPath(wavePath);
    QVERIFY(leftWave);
    for (const auto &[editor, text] : {std::pair(leftHello, helloText), std::pair(leftWave, waveText)}) {
        QCOMPARE(editor->textWidget()->toPlainText(), text);
        QCOMPARE(editor->isModified(), typed);
        QCOMPARE(left->tabText(editor).endsWith(QLatin1Char('*')), typed);
        // Taken back, so that the window closes without asking.
        editor->textWidget()->document()->setModified(false);
    }
}

void TestExampleCodeViewer::aRoadThatClosesTheSecondPanesTextAsksOnce_data()
{
    QTest::addColumn<QString>("road");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QSize>("screen");
    const char *const roads[] = {"Close All Source Files", "vi's :qa", "the tab's close button",
                                 "Load Profile Data", "Close Profile", "Quit"};
    for (const char *road : roads) {
        QTest::addRow("%s, Cancel, laptop", road) << road << int(QMessageBox::Cancel) << laptop;
        // Quit that goes on ends the test program.
        if (QLatin1String(road) == QLatin1String("Quit"))
            QTest::addRow("%s, Cancel, desktop", road) << road << int(QMessageBox::Cancel) << desktop;
        else
            QTest::addRow("%s, Discard, desktop", road) << road << int(QMessageBox::Discard) << desktop;
    }
}

// slow.orq split side by side, hello.c opened in the second pane only and a
// letter typed in it: each road that closes its page asks about its text
// exactly once, naming it. Cancel keeps the page, its text and the split;
// Discard closes it, the file on disk as it was.
void TestExampleCodeViewer::aRoadThatClosesTheSecondPanesTextAsksOnce()
{
    QFETCH(QString, road);
    QFETCH(int, answer);
    QFETCH(QSize, screen);
    const QDir home(m_home->path());
    const QString hello = home.filePath(QStringLiteral("hello.c"));
    if (!home.exists(QStringLiteral("hello.c")))
        QVERIFY(QFile::copy(staged(QStringLiteral("examples/hello.c")), hello));
    const QByteArray onDisk = fileContentsOf(hello);
    OrqMainGUI *gui = open(QStringLiteral("examples/slow.orq"), screen);
    QVERIFY(gui);
    EditorManager *editors = gui->editorManager();
    CodeViewContainerProxy *right = editors->codeViewer2();
    QAction *sideBySide = viewMenuAction(QStringLiteral("&Vertical split"));
    QVERIFY(sideBySide);
    sideBySide->trigger();
    QCOMPARE(editors->activeViewer(), right);
    QPointer<CodeEditor> edited = openInActivePane(editors, hello);
    QVERIFY(edited);
    QVERIFY(!editors->codeViewer1()->editorForPath(edited->getDebugPath()));
    CodeEditorBaseWidget *text = edited->textWidget();
    text->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(text, Qt::Key_End);
    QTest::keyClick(text, Qt::Key_Q);
    QVERIFY(edited->isModified());
    const QString typed = text->toPlainText();

    QStringList asked;
    answerQuestions(&asked, QMessageBox::StandardButton(answer));
    QSignalSpy exploring(gui, &OrqMainGUI::explorePhaseStarted);
    if (road == QLatin1String("vi's :qa")) {
        Scrivel::FakeVim::setViSetting(Scrivel::FakeVim::ViModeOn, true);
        for (const auto key : {Qt::Key_Escape, Qt::Key_Colon, Qt::Key_Q, Qt::Key_A, Qt::Key_Return})
            QTest::keyClick(text, key);
        Scrivel::FakeVim::setViSetting(Scrivel::FakeVim::ViModeOn, false);
    } else if (road == QLatin1String("the tab's close button")) {
        QTabBar *tabs = right->container()->tabBar();
        const int index = right->container()->indexOf(edited);
        qobject_cast<QAbstractButton *>(tabs->tabButton(index, QTabBar::RightSide))->click();
    } else {
        if (road == QLatin1String("Load Profile Data")) {
            const QString next = staged(QStringLiteral("orq/frontend/screenshots/hello.orq"));
            whenModal<QFileDialog>([next](QFileDialog *dialog) { answerFileDialog(dialog, next); });
        }
        QAction *action = windowAction(gui, road == QLatin1String("Close All Source Files")
                                                ? QStringLiteral("Close All Source &Files")
                                            : road == QLatin1String("Load Profile Data")
                                                ? QStringLiteral("&Load Profile Data...")
                                            : road == QLatin1String("Close Profile") ? QStringLiteral("Clos&e Profile")
                                                                                      : QStringLiteral("&Quit"));
        QVERIFY(action && action->isEnabled());
        action->trigger();
    }
    // vi's command is queued.
    settle();
    if (road == QLatin1String("Load Profile Data") && answer != QMessageBox::Cancel)
        QVERIFY(waitForSignals(exploring));
    QVERIFY2(asked.size() == 1, qPrintable(asked.join(QLatin1Char('\n'))));
    QVERIFY2(asked.first().contains(QLatin1String("hello.c")), qPrintable(asked.first()));
    QCOMPARE(fileContentsOf(hello), onDisk);

    const QList<CodeEditor *> open = editors->openEditors();
    const bool shown = std::any_of(open.cbegin(), open.cend(),
                                   [&hello](CodeEditor *editor) { return editor->getLocalPath() == hello; });
    if (answer != QMessageBox::Cancel) {
        QVERIFY(!shown);
        return;
    }
    QVERIFY(edited);
    QVERIFY(editors->isSplit());
    QCOMPARE(right->editorForPath(edited->getDebugPath()), edited.data());
    QCOMPARE(edited->textWidget()->toPlainText(), typed);
    QVERIFY(edited->isModified());
    QCOMPARE(right->tabText(edited), edited->fileName() + QLatin1Char('*'));
    // Taken back, so that the window closes without asking.
    edited->textWidget()->document()->setModified(false);
}

void TestExampleCodeViewer::theOtherPaneKeepsTheBlocksTheUserUnfolded_data()
{
    QTest::addColumn<bool>("openedThere");
    QTest::addColumn<QSize>("screen");
    for (const auto &[name, screen] : {std::pair("laptop", laptop), std::pair("desktop", desktop)}) {
        QTest::addRow("the split turned on, %s", name) << false << screen;
        QTest::addRow("opened in the other pane, %s", name) << true << screen;
    }
}

// slow.f90 opens with its unsampled blocks folded; View > Unfold all opens
// them. The file shown in the second pane, by the split itself or opened
// there with File > Open Source File... while the first pane shows it, is
// the first pane's document: no block folds again, in either pane.
void TestExampleCodeViewer::theOtherPaneKeepsTheBlocksTheUserUnfolded()
{
    QFETCH(bool, openedThere);
    QFETCH(QSize, screen);
    const QDir home(m_home->path());
    if (!home.exists(QStringLiteral("hello.c")))
        QVERIFY(QFile::copy(staged(QStringLiteral("examples/hello.c")), home.filePath(QStringLiteral("hello.c"))));
    OrqMainGUI *gui = open(QStringLiteral("examples/slow.orq"), screen);
    QVERIFY(gui);
    EditorManager *editors = gui->editorManager();
    CodeViewContainerProxy *right = editors->codeViewer2();
    CodeEditor *first = editors->getActiveEditor();
    QVERIFY(first);
    QVERIFY2(foldedLines(first) > 0, "slow.f90 opens with no block folded");
    QAction *sideBySide = viewMenuAction(QStringLiteral("&Vertical split"));
    QVERIFY(sideBySide);
    if (openedThere) {
        // The second pane shows another file only.
        sideBySide->trigger();
        QVERIFY(openInActivePane(editors, home.filePath(QStringLiteral("hello.c"))));
        right->container()->closeWindow(right->container()->indexOf(right->editorForPath(first->getDebugPath())));
        QCOMPARE(pathsIn(right).size(), 1);
        editors->setActiveViewer(editors->codeViewer1());
    }
    editors->mUnfoldAllAction->trigger();
    QCOMPARE(foldedLines(first), 0);
    CodeEditor *second = nullptr;
    if (openedThere) {
        editors->setActiveViewer(right);
        second = openInActivePane(editors, first->getLocalPath());
    } else {
        sideBySide->trigger();
        second = qobject_cast<CodeEditor *>(right->currentWidget());
    }
    QVERIFY(second && second != first);
    QCOMPARE(second->textWidget()->document(), first->textWidget()->document());
    settle();
    QCOMPARE(foldedLines(first), 0);
}

void TestExampleCodeViewer::aNewPaneOpensAtItsFirstColumnWithRoomForLines_data()
{
    QTest::addColumn<QString>("split");
    QTest::addColumn<QSize>("screen");
    for (const auto &[name, screen] : {std::pair("laptop", laptop), std::pair("desktop", desktop)}) {
        QTest::addRow("side by side, %s", name) << "&Vertical split" << screen;
        QTest::addRow("one above the other, %s", name) << "&Horizontal split" << screen;
    }
}

// slow.orq's code viewer split either way: the new pane shows slow.f90 from
// its first column, as the first pane does; and with a letter typed, both
// panes showing "This file has been edited.", each has room for at least
// six lines of its text.
void TestExampleCodeViewer::aNewPaneOpensAtItsFirstColumnWithRoomForLines()
{
    QFETCH(QString, split);
    QFETCH(QSize, screen);
    OrqMainGUI *gui = open(QStringLiteral("examples/slow.orq"), screen);
    QVERIFY(gui);
    EditorManager *editors = gui->editorManager();
    CodeEditor *first = editors->getActiveEditor();
    QVERIFY(first);
    QAction *action = viewMenuAction(split);
    QVERIFY(action);
    action->trigger();
    settle();
    auto *second = qobject_cast<CodeEditor *>(editors->codeViewer2()->currentWidget());
    QVERIFY(second && second != first);
    for (CodeEditor *pane : {first, second})
        QCOMPARE(pane->textWidget()->horizontalScrollBar()->value(), 0);

    CodeEditorBaseWidget *text = second->textWidget();
    text->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(text, Qt::Key_Q);
    settle();
    for (CodeEditor *pane : {first, second}) {
        QVERIFY(pane->isBannerVisible());
        QVERIFY2(roomInLines(pane) >= 6, qPrintable(QStringLiteral("%1 has room for %2 lines")
                                                         .arg(pane == first ? "the first pane" : "the second pane")
                                                         .arg(roomInLines(pane))));
    }
    // Taken back, so that the window closes without asking.
    text->document()->setModified(false);
}

void TestExampleCodeViewer::endingTheSplitGivesTheDocksTheirRoom_data()
{
    QTest::addColumn<QStringList>("road");
    QTest::addColumn<QSize>("screen");
    const struct
    {
        const char *name;
        QStringList road;
    } roads[] = {
        {"one above the other", {"&Horizontal split", "&No split"}},
        {"side by side, then one above the other", {"&Vertical split", "&Horizontal split", "&No split"}},
        {"a second file opened in the second pane", {"&Horizontal split", "open", "&No split"}},
        {"the first pane's file closed", {"&Horizontal split", "close first"}},
    };
    for (const auto &[name, screen] : {std::pair("laptop", laptop), std::pair("desktop", desktop)}) {
        for (const auto &road : roads)
            QTest::addRow("%s, %s", road.name, name) << road.road << screen;
    }
}

// gpu-memory-transfers with its sources: the split that takes room from the
// metrics and the stacks for its panes, ended by No split (after turning
// the orientation, or with a second file opened in the second pane) or by
// closing the first pane's file, leaves every dock, the metrics among them,
// and the code view with the room each had before the split.
void TestExampleCodeViewer::endingTheSplitGivesTheDocksTheirRoom()
{
    QFETCH(QStringList, road);
    QFETCH(QSize, screen);
    OrqMainGUI *gui = open(QStringLiteral("orq/frontend/screenshots/gpu-memory-transfers.orq"), screen);
    QVERIFY(gui);
    EditorManager *editors = gui->editorManager();
    QVERIFY(editors->getActiveEditor());
    QVERIFY(gui->metricsDock()->isVisible());
    const QString before = roomOfDocks(editors);
    QVERIFY2(before.contains(QStringLiteral("Metrics ")), qPrintable(before));
    for (const QString &step : road) {
        if (step == QLatin1String("open")) {
            QVERIFY(openInActivePane(editors, staged(QStringLiteral("examples/hello.c"))));
        } else if (step == QLatin1String("close first")) {
            QPointer<QWidget> closed = editors->codeViewer1()->currentWidget();
            editors->codeViewer1()->closeWindow();
            QTRY_VERIFY(!closed);
        } else {
            QAction *action = viewMenuAction(step);
            QVERIFY(action);
            action->trigger();
        }
        settle();
    }
    QVERIFY(!editors->isSplit());
    QCOMPARE(roomOfDocks(editors), before);
}

void TestExampleCodeViewer::aFolderReadInAFullWindowLeavesItOnItsScreen_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<int>("fontSize");
    QTest::newRow("laptop, 12 points") << laptop << 12;
    QTest::newRow("laptop, 24 points") << laptop << 24;
    QTest::newRow("desktop, 24 points") << desktop << 24;
}

// gpu-memory-transfers split one pane above the other, its code font
// made larger, so that the window is as tall as its screen lets it be:
// hello.c opened in the second pane, the Project Files dock shows the strip
// of its folder's reading for a moment, which the window has no room for.
// Read, the window lies on its screen again: it had grown past the
// screen's edge for the strip and stayed there.
void TestExampleCodeViewer::aFolderReadInAFullWindowLeavesItOnItsScreen()
{
    QFETCH(QSize, screen);
    QFETCH(int, fontSize);
    EditorConfig *fonts = m_config->editorConfig();
    const int before = fonts->fontSize();
    const auto restore = qScopeGuard([fonts, before] { fonts->setFontSize(before); });
    fonts->setFontSize(fontSize);
    OrqMainGUI *gui = open(QStringLiteral("orq/frontend/screenshots/gpu-memory-transfers.orq"), screen);
    QVERIFY(gui);
    EditorManager *editors = gui->editorManager();
    QAction *split = viewMenuAction(QStringLiteral("&Horizontal split"));
    QVERIFY(split);
    split->trigger();
    settle();
    QWidget *window = MainWindow::instance();
    const QSize room = screenRoom(window);
    auto *projectFiles = window->findChild<ProjectFiles *>();
    QVERIFY(projectFiles && projectFiles->findChild<QProgressBar *>());
    ShownOnce strip(projectFiles->findChild<QProgressBar *>()->parentWidget());
    QVERIFY(openInActivePane(editors, staged(QStringLiteral("examples/hello.c"))));
    QVERIFY(waitUntil([&strip] { return strip.wasShown() && strip.watched()->isHidden(); }));
    QVERIFY2(waitUntil([window, room] { return window->height() <= room.height(); }),
             qPrintable(QStringLiteral("%1x%2 on a room of %3x%4")
                            .arg(window->width())
                            .arg(window->height())
                            .arg(room.width())
                            .arg(room.height())));
}

void TestExampleCodeViewer::eachPaneSideBySideShowsItsCode_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::newRow("laptop") << laptop;
    QTest::newRow("desktop") << desktop;
}

// gpu-memory-transfers with its sources split side by side: each pane shows
// at least 30 characters of device.cu's lines beside its time column, which
// keeps its share texts; with the split ended the one pane has its column
// as wide as before.
void TestExampleCodeViewer::eachPaneSideBySideShowsItsCode()
{
    QFETCH(QSize, screen);
    OrqMainGUI *gui = open(QStringLiteral("orq/frontend/screenshots/gpu-memory-transfers.orq"), screen);
    QVERIFY(gui);
    EditorManager *editors = gui->editorManager();
    auto *first = qobject_cast<OrqCodeEditor *>(editors->getActiveEditor());
    QVERIFY(first && !first->isShowingMissingFile());
    const int column = first->textWidget()->lineAnnotationWidth(OrqCodeEditor::TimeGlyphColumn);
    QAction *sideBySide = viewMenuAction(QStringLiteral("&Vertical split"));
    QVERIFY(sideBySide);
    sideBySide->trigger();
    settle();
    auto *second = qobject_cast<OrqCodeEditor *>(editors->codeViewer2()->currentWidget());
    QVERIFY(second && second != first);
    for (OrqCodeEditor *pane : {first, second}) {
        const int shown = charactersAcross(pane);
        QVERIFY2(shown >= 30, qPrintable(QStringLiteral("%1 shows %2 characters of code")
                                             .arg(pane == first ? "the first pane" : "the second pane")
                                             .arg(shown)));
        QVERIFY(pane->textWidget()->lineAnnotationWidth(OrqCodeEditor::TimeGlyphColumn)
                >= pane->timeGlyphDelegate()->leastWidth());
    }
    viewMenuAction(QStringLiteral("&No split"))->trigger();
    settle();
    QCOMPARE(first->textWidget()->lineAnnotationWidth(OrqCodeEditor::TimeGlyphColumn), column);
}

// Find... opens the bar below the code viewer with the keyboard in its
// field; Escape there closes the bar and gives the keyboard back to the
// text, as Escape in the text does.
void TestExampleCodeViewer::escapeInTheFindFieldClosesTheFindBar()
{
    for (const QSize &screen : {laptop, desktop}) {
        OrqMainGUI *gui = open(QStringLiteral("examples/slow.orq"), screen);
        QVERIFY(gui);
        CodeEditor *editor = gui->editorManager()->getActiveEditor();
        QVERIFY(editor);
        // The window is the user's: the keyboard goes where it is given.
        QApplication::setActiveWindow(MainWindow::instance());
        QVERIFY(QTest::qWaitForWindowActive(MainWindow::instance()));
        QAction *find = windowAction(gui, QStringLiteral("&Find..."));
        QVERIFY(find);
        Scrivel::FindSystem *system = Scrivel::FindSystem::instance();
        for (const bool fromField : {true, false}) {
            find->trigger();
            QVERIFY(system->isFindToolBarOpen());
            QWidget *bar = system->findToolBarWidget();
            QVERIFY(bar->isVisible());
            auto *field = bar->findChild<QLineEdit *>();
            QVERIFY(field);
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(field));
            if (!fromField)
                editor->textWidget()->setFocus(Qt::MouseFocusReason);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            QVERIFY2(!system->isFindToolBarOpen(), fromField ? "Escape in the field" : "Escape in the text");
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(editor->textWidget()));
        }
        OrqGuiTesting::stop();
    }
}

void TestExampleCodeViewer::aPresetFitsTheRowsItChooses_data()
{
    QTest::addColumn<QString>("example");
    QTest::addColumn<QString>("preset");
    QTest::addColumn<QSize>("screen");
    const struct
    {
        const char *example;
        const char *preset;
    } rows[] = {
        {"orq/frontend/screenshots/rocm.orq", "Preset: ROCm"},
        {"orq/frontend/screenshots/file-read.orq", "Preset: I/O"},
        {"kyrdocs/userguide/screenshot-src/caliper/slow_caliper.orq", "Preset: Regions"},
    };
    for (const auto &row : rows) {
        for (const auto &screen : {std::make_pair("laptop", laptop), std::make_pair("desktop", desktop)})
            QTest::newRow(qPrintable(QStringLiteral("%1, %2, %3")
                                         .arg(QFileInfo(QLatin1String(row.example)).baseName(),
                                              QLatin1String(row.preset), QLatin1String(screen.first))))
                << QString::fromLatin1(row.example) << QString::fromLatin1(row.preset) << screen.second;
    }
}

// The preset's rows lie whole in the metrics area; "Preset: All metrics"
// afterwards shows at least as many rows whole as the area showed when the
// profile opened; Main Thread Only View then shows its rows whole too.
void TestExampleCodeViewer::aPresetFitsTheRowsItChooses()
{
    QFETCH(QString, example);
    QFETCH(QString, preset);
    QFETCH(QSize, screen);
    OrqMainGUI *gui = open(example, screen);
    QVERIFY(gui);
    QScrollArea *area = metricRows(gui);
    QVERIFY(area && area->isVisible());
    const int openedHeight = area->viewport()->height();

    QAction *chosen = metricsMenuAction(gui, preset);
    QVERIFY2(chosen, qPrintable(preset));
    chosen->trigger();
    settle();
    QVERIFY(gui->metricView()->visibleMetricIds().size() > 1);
    QString fault = rowsOutOfSight(gui);
    QVERIFY2(fault.isEmpty(), qPrintable(preset + QStringLiteral(": ") + fault));

    QAction *all = metricsMenuAction(gui, QStringLiteral("Preset: All metrics"));
    QVERIFY(all);
    all->trigger();
    settle();
    QVERIFY2(area->viewport()->height() >= openedHeight,
             qPrintable(QStringLiteral("All metrics shows %1 pixels of rows, the profile opened with %2")
                            .arg(area->viewport()->height())
                            .arg(openedHeight)));

    chosen->trigger();
    settle();
    QAction *mainThread = windowAction(gui, QStringLiteral("&Main Thread Only View"));
    QVERIFY(mainThread);
    if (mainThread->isEnabled()) {
        mainThread->trigger();
        QVERIFY(waitUntil([gui] { return gui->selection()->hasBackgroundTasksFinished(); }));
        settle();
        fault = rowsOutOfSight(gui);
        QVERIFY2(fault.isEmpty(), qPrintable(QStringLiteral("Main Thread Only View: ") + fault));
    }
}

// file-write's rows scrolled to their end, then hello loaded from the File
// menu: its rows start at their top, the first row's label in sight.
void TestExampleCodeViewer::aNewProfilesRowsStartAtTheirTop()
{
    for (const QSize &screen : {laptop, desktop}) {
        OrqMainGUI *gui = open(QStringLiteral("orq/frontend/screenshots/file-write.orq"), screen);
        QVERIFY(gui);
        QScrollArea *area = metricRows(gui);
        QVERIFY(area);
        QAction *all = metricsMenuAction(gui, QStringLiteral("Preset: All metrics"));
        QVERIFY(all);
        all->trigger();
        settle();
        QScrollBar *bar = area->verticalScrollBar();
        QVERIFY2(bar->maximum() > 0, "file-write's rows all fit: nothing to scroll");
        bar->setValue(bar->maximum());

        const QString next = staged(QStringLiteral("orq/frontend/screenshots/hello.orq"));
        QSignalSpy exploring(gui, &OrqMainGUI::explorePhaseStarted);
        whenModal<QFileDialog>([next](QFileDialog *dialog) { answerFileDialog(dialog, next); });
        gui->orqFileMenu()->loadAction()->trigger();
        QVERIFY(waitForSignals(exploring));
        QVERIFY(waitUntil([gui] { return gui->selection()->hasBackgroundTasksFinished(); }));
        settle();
        QCOMPARE(bar->value(), 0);
        for (MetricViewEntry *entry : gui->metricView()->entries()) {
            if (!entry->isVisible())
                continue;
            QCOMPARE(entry->legend->mapTo(area->viewport(), QPoint(0, 0)).y() >= 0, true);
            break;
        }
        OrqGuiTesting::stop();
    }
}


CORVETH_TEST_MAIN(TestExampleCodeViewer)

#include "tst_examplecodeviewer.moc"
