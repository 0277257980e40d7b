/*
 * Runs the code editor against a real source file in a temporary directory, with a portal that can
 * declare chosen files read-only. Each test gets a new home, configuration, version control
 * manager and sample file from init(), then usually opens the file through openSample(). From
 * there it drives the editor by key presses, emitted signals or direct calls and looks at the
 * text, paths, banners, signals and files on disk that result. Editors hold a plain pointer to the
 * manager, so they live inside the test functions and are gone before cleanup() frees it.
 */
#include "gui/sourceviews/codeeditor.h"
#include "testmain.h"

#include "codeeditortesting.h"
#include "config/editorconfig.h"
#include "config/kyrconfig.h"
#include "editor/plainscrivelwidget.h"
#include "gui/codeeditorbasewidget.h"
#include "gui/guiservices.h"
#include "gui/missingfilewidget.h"
#include "gui/offlinesupport.h"
#include "gui/sourceviews/breakpointtextmark.h"
#include "gui/vcs/versioncontrolmanager.h"
#include "offlinetesting.h"
#include "portal/portal.h"
#include "portal/portalservices.h"
#include "readonlyfilesportal.h"
#include "testsupport.h"

#include <QAction>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>

#include <memory>

using namespace TestSupport;

namespace {

const char sampleSource[] = "#include <stdio.h>\n"
                            "int main(void)\n"
                            "{\n"
                            "    int x = obj->member.field;\n"
                            "    std::vector<int> v;\n"
                            "    return 3abc + x;\n"
                            "}\n";

} // namespace

class TestCodeEditorClass : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void openShowsTheFile();
    void openChoosesReadOnly();
    void missingFileWaitsForALocalCopy();
    void disassemblyIsNeverReadAsAFile();
    void reloadShowsTheNotesAgain();
    void saveWritesThroughThePortal();
    void saveThatFailsSaysWhy();
    void saveAsMovesTheEditor();
    void zoomGoesThroughTheConfiguration();
    void jumpTo_data();
    void jumpTo();
    void jumpToTheSameLine();
    void identifierAt_data();
    void identifierAt();
    void ctrlClickAsksForTheIdentifier();
    void foldingAfterTheSelectionExtendsIt();
    void editedBannerFollowsTheText();
    void bannerStack();
    void externalEditorArguments_data();
    void externalEditorArguments();
    void standardContextMenu();

private:
    // Passing false opens the same file as a document that is not source, which makes it
    // read-only, hides its marks and turns identifier lookup off.
    std::unique_ptr<TestCodeEditor> openSample(bool isSource = true);

    // One portal serves the whole run. initTestCase() hands out its plain pointer, so cleanup()
    // only empties its list of read-only files and does not replace it.
    std::unique_ptr<ReadOnlyFilesPortal> m_portal = std::make_unique<ReadOnlyFilesPortal>();
    std::unique_ptr<TemporaryHome> m_home;
    std::unique_ptr<KyrConfig> m_config;
    std::unique_ptr<version_control::Manager> m_manager;
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
};

void TestCodeEditorClass::initTestCase()
{
    // The portal is installed before the first call to localPortal(), so that call already meets
    // the one that knows about read-only files.
    QVERIFY(Portal::setLocalPortal(m_portal.get()));
    Portal::localPortal(true);
}

void TestCodeEditorClass::init()
{
    // The home comes first because both configuration files are placed in it. The directory must
    // likewise exist before the sample can be written to it.
    m_home = std::make_unique<TemporaryHome>();
    m_config = std::make_unique<KyrConfig>(m_home->path() + QStringLiteral("/system.config"),
                                           m_home->path() + QStringLiteral("/user.config"));
    m_manager = std::make_unique<version_control::Manager>();
    m_dir = std::make_unique<QTemporaryDir>();
    m_path = m_dir->filePath(QStringLiteral("main.cpp"));
    QVERIFY(writeFile(m_path, sampleSource));
}

void TestCodeEditorClass::cleanup()
{
    // Read-only entries would otherwise carry over into the next test. The configuration goes
    // before the home directory that holds its files.
    m_portal->clearReadOnlyFiles();
    m_manager.reset();
    m_config.reset();
    m_dir.reset();
    m_home.reset();
}

std::unique_ptr<TestCodeEditor> TestCodeEditorClass::openSample(bool isSource)
{
    auto editor = std::make_unique<TestCodeEditor>(isSource, m_manager.get());
    // The returned pointer owns the editor. If closing deleted it as well, it would be freed
    // twice.
    editor->setAttribute(Qt::WA_DeleteOnClose, false);
    editor->resize(600, 400);
    // With an empty debug path the local path stands in for it, so both getters return m_path.
    editor->open(m_path, QString());
    return editor;
}

void TestCodeEditorClass::openShowsTheFile()
{
    auto editor = openSample();
    QCOMPARE(editor->getLocalPath(), m_path);
    QCOMPARE(editor->getDebugPath(), m_path);
    QCOMPARE(editor->textWidget()->toPlainText(), QString::fromLatin1(sampleSource));
    QCOMPARE(editor->fileName(), QStringLiteral("main.cpp"));
    QVERIFY(!editor->isShowingMissingFile());
    QVERIFY(!editor->isReadOnly());
    QVERIFY(!editor->isModified());
    QVERIFY(editor->textWidget()->marksVisible());
    QCOMPARE(editor->windowTitle(), m_path);

    // Only a debug path: it is the local path too.
    TestCodeEditor second(true, m_manager.get());
    QVERIFY(second.open(QString(), m_path));
    QCOMPARE(second.getLocalPath(), m_path);
    QCOMPARE(second.getDebugPath(), m_path);
}

void TestCodeEditorClass::openChoosesReadOnly()
{
    // A view of a file that is not source (output, assembly) stays read
    // only even when the file could be written.
    auto view = openSample(false);
    QVERIFY(view->isReadOnly());
    QVERIFY(!view->textWidget()->marksVisible());

    // A file the user may not write is shown read-only; its text is still
    // walked and chosen with the keys, and only typing is refused.
    QVERIFY(QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::ReadUser));
    // File modes do not bind a superuser, so the portal is told about the path too.
    m_portal->addReadOnlyFile(m_path);
    auto editor = openSample(true);
    QVERIFY(editor->isReadOnly());
    CodeEditorBaseWidget *text = editor->textWidget();
    QTest::keyClick(text, Qt::Key_Down);
    QCOMPARE(editor->currentLine(), 2);
    QTest::keyClick(text, Qt::Key_End, Qt::ShiftModifier);
    QCOMPARE(text->textCursor().selectedText(), QStringLiteral("int main(void)"));
    // With text selected, a letter would replace it and Backspace would delete it, so an unchanged
    // document shows that both keys were refused.
    QTest::keyClick(text, Qt::Key_X);
    QTest::keyClick(text, Qt::Key_Backspace);
    QCOMPARE(text->toPlainText(), QString::fromLatin1(sampleSource));
    QVERIFY(!editor->isModified());
}

void TestCodeEditorClass::missingFileWaitsForALocalCopy()
{
    TestCodeEditor editor(true, m_manager.get());
    const QString debugPath = m_dir->filePath(QStringLiteral("elsewhere/main.cpp"));
    QVERIFY(!editor.open(QString(), debugPath));
    QVERIFY(editor.isShowingMissingFile());
    QVERIFY(editor.textWidget()->isHidden());

    // A second failure leaves one panel.
    QVERIFY(!editor.open(QString(), debugPath));
    // No event loop runs between these calls, so a panel dropped with deleteLater() would still be
    // found as a child. Sending the deferred deletes first makes the count true.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(editor.findChildren<MissingFileWidget *>().size(), 1);

    QVERIFY(!editor.jumpTo(5, 4, true));
    QSignalSpy localPath(&editor, &CodeEditor::localPathChanged);
    editor.reopenWithNewLocalPath(m_path);
    QVERIFY(!editor.isShowingMissingFile());
    QCOMPARE(editor.getLocalPath(), m_path);
    // Only the local path changes here. The debug path still names the file as the debugger knows
    // it.
    QCOMPARE(editor.getDebugPath(), debugPath);
    QCOMPARE(localPath.count(), 1);
    int line = 0;
    int column = 0;
    editor.getLineAndColumn(line, column);
    QCOMPARE(line, 5);
    QCOMPARE(column, 4);
}

void TestCodeEditorClass::disassemblyIsNeverReadAsAFile()
{
    TestCodeEditor editor(false, m_manager.get());
    // A false result from open() does not by itself mean a missing file: the disassembly document
    // is refused too, but without a panel asking for a local copy.
    QVERIFY(!editor.open(CodeEditor::disassemblyDocument(), CodeEditor::disassemblyDocument()));
    QVERIFY(!editor.isShowingMissingFile());
    QVERIFY(editor.findChildren<MissingFileWidget *>().isEmpty());
}

void TestCodeEditorClass::reloadShowsTheNotesAgain()
{
    auto editor = openSample();
    editor->addLineNote(2, QStringLiteral("first"));
    editor->addLineNote(2, QStringLiteral("second"));
    editor->addLineNote(4, QStringLiteral("third"));
    // Marks come back as the base type, so the cast picks out the kind that carries notes. A line
    // without a mark and a line whose first mark is of another kind both give an empty list.
    auto notesAt = [&](int line) {
        const Scrivel::TextMarks marks = editor->textWidget()->marksAt(line);
        auto *mark = marks.isEmpty() ? nullptr : dynamic_cast<BreakpointTextMark *>(marks.first());
        return mark ? mark->notes() : QStringList();
    };
    QCOMPARE(notesAt(2), (QStringList{QStringLiteral("first"), QStringLiteral("second")}));
    // Notes on the same line share a mark, so three notes on two lines make two marks.
    QCOMPARE(editor->textWidget()->marks().size(), 2);
    // The debugger refreshes the marks at each process, thread or focus
    // change: the notes stay listed once.
    editor->refreshMarks();
    editor->refreshMarks();
    QCOMPARE(notesAt(2), (QStringList{QStringLiteral("first"), QStringLiteral("second")}));
    QCOMPARE(notesAt(4), QStringList{QStringLiteral("third")});

    QVERIFY(writeFile(m_path, "changed\nsecond line\nthird\nfourth\n"));
    // Called by name through the meta-object, so reload must stay a slot or an invokable method.
    // In the same thread the call has finished when it returns.
    QMetaObject::invokeMethod(editor.get(), "reload");
    QCOMPARE(editor->textWidget()->toPlainText(), QStringLiteral("changed\nsecond line\nthird\nfourth\n"));
    QCOMPARE(notesAt(2), (QStringList{QStringLiteral("first"), QStringLiteral("second")}));
    QCOMPARE(notesAt(4), QStringList{QStringLiteral("third")});
    QCOMPARE(editor->textWidget()->marks().size(), 2);

    editor->clearLineNotes();
    // The refresh after clearing proves that the notes are gone from the editor's own list and are
    // not just missing from the marks.
    editor->refreshMarks();
    QVERIFY(notesAt(2).isEmpty());
    QVERIFY(notesAt(4).isEmpty());
    QVERIFY(editor->lineNotes().isEmpty());
}

void TestCodeEditorClass::saveWritesThroughThePortal()
{
    auto *log = new RecordingLog;
    OfflineSupport::instance()->addLog(log);
    auto editor = openSample();
    QSignalSpy modified(editor.get(), &CodeEditor::modificationChanged);
    // Lines count from 1 and columns from 0, so this puts the text at the very start of the file.
    editor->editFile(1, 0, QStringLiteral("// edited\n"));
    QVERIFY(editor->isModified());
    QCOMPARE(modified.count(), 1);

    QVERIFY(editor->save());
    QCOMPARE(fileContentsOf(m_path), QByteArray("// edited\n") + sampleSource);
    QVERIFY(!editor->isModified());
    QCOMPARE(modified.count(), 2);
    QCOMPARE(modified.last().at(0).toBool(), false);
    // Modified and edited are separate states. Saving ends the first, but the file still differs
    // from what was first opened.
    QVERIFY(editor->isEdited());
    QCOMPARE(log->messages.size(), 1);
    QCOMPARE(log->messages.first().text(), QStringLiteral("Saved file '%1'.").arg(m_path));
    // The log is taken off the list before it is deleted, or OfflineSupport would keep a dangling
    // pointer.
    OfflineSupport::instance()->removeLog(log);
    delete log;
}

void TestCodeEditorClass::saveThatFailsSaysWhy()
{
    auto editor = openSample();
    editor->editFile(1, 0, QStringLiteral("x"));
    // The file's directory goes away: the write cannot succeed.
    QVERIFY(m_dir->remove());

    QString title;
    QString text;
    // Starts as true, so the check below can only pass if save() really ran and returned false.
    bool saved = true;
    // save() blocks inside the message box, so the first function reads the box and closes it
    // while the second is still waiting.
    answerNextModal(
        [&](QWidget *modal) {
            if (auto *box = qobject_cast<QMessageBox *>(modal)) {
                title = box->windowTitle();
                text = box->text();
            }
            modal->close();
        },
        [&] { saved = editor->save(); });
    QVERIFY(!saved);
    QCOMPARE(title, QStringLiteral("Save Failed"));
    QVERIFY2(text.startsWith(QStringLiteral("<p>The file <tt>%1</tt> could not be saved.</p><p>").arg(m_path)),
             qPrintable(text));
    // An empty last paragraph would mean that the box gives no reason for the failure.
    QVERIFY2(!text.endsWith(QStringLiteral("<p></p>")), qPrintable(text));
    QVERIFY(editor->isModified());
    // A failed write must not count as a save in this session, because that flag keeps the edited
    // banner up after an undo.
    QVERIFY(!editor->savedInSession());
}

void TestCodeEditorClass::saveAsMovesTheEditor()
{
    auto editor = openSample();
    const QString newPath = m_dir->filePath(QStringLiteral("copy.cpp"));
    QSignalSpy localPath(editor.get(), &CodeEditor::localPathChanged);
    QSignalSpy debugPath(editor.get(), &CodeEditor::debugPathChanged);
    QString dialogTitle;
    // Builds a handler for one path. The handler runs after this function has returned, so it
    // copies the path, while the title is taken by reference from the test, which lives longer.
    auto chooseFile = [&dialogTitle](const QString &path) {
        return [path, &dialogTitle](QWidget *modal) {
            auto *dialog = qobject_cast<QFileDialog *>(modal);
            // A modal of another kind is closed, since saveAs() would otherwise wait on it. The
            // title then stays empty and the comparison after the call fails.
            if (!dialog) {
                modal->close();
                return;
            }
            dialogTitle = dialog->windowTitle();
            TestSupport::answerFileDialog(dialog, path);
        };
    };

    answerNextModal(chooseFile(newPath), [&] { editor->saveAs(); });
    QCOMPARE(dialogTitle, QStringLiteral("Save Source File"));
    QCOMPARE(editor->getLocalPath(), newPath);
    // Saving under a new name moves both paths, unlike reopenWithNewLocalPath(), which leaves the
    // debug path alone.
    QCOMPARE(editor->getDebugPath(), newPath);
    QCOMPARE(localPath.count(), 1);
    QCOMPARE(debugPath.count(), 1);
    // The signal carries the old debug path, so a listener can find what it had stored under that
    // name.
    QCOMPARE(debugPath.first().at(0).toString(), m_path);
    QCOMPARE(fileContentsOf(newPath), QByteArray(sampleSource));

    // The same name again writes nothing.
    QVERIFY(QFile::remove(newPath));
    // The copy was deleted just before, so if saveAs() wrote to its present path again the file
    // would reappear.
    answerNextModal(chooseFile(newPath), [&] { editor->saveAs(); });
    QVERIFY(!QFile::exists(newPath));
    QCOMPARE(localPath.count(), 1);
}

void TestCodeEditorClass::zoomGoesThroughTheConfiguration()
{
    auto editor = openSample();
    EditorConfig *config = m_config->editorConfig();
    const qreal normalSize = editor->textWidget()->font().pointSizeF();

    // The request is a change in percent added to the present zoom: 100 + 100 gives 200.
    emit editor->textWidget()->requestFontZoom(100);
    QCOMPARE(config->fontZoom(), 200);
    // The configuration changes at once, but the font may follow later, so it is polled. A factor
    // of 1.5 instead of 2 leaves room for rounding.
    QVERIFY(waitUntil([&] { return editor->textWidget()->font().pointSizeF() > normalSize * 1.5; }));

    // 200 - 500 would be -300, and the zoom stops at its lower limit of 20.
    emit editor->textWidget()->requestFontZoom(-500);
    QCOMPARE(config->fontZoom(), 20);

    emit editor->textWidget()->requestZoomReset();
    QCOMPARE(config->fontZoom(), 100);
    QVERIFY(waitUntil([&] { return qFuzzyCompare(editor->textWidget()->font().pointSizeF(), normalSize); }));

    // Another key changes nothing.
    config->readConfigValue(QStringLiteral("editor"), QStringLiteral("tab size"), QStringLiteral("3"));
    // The configuration already holds a tab size of 3, yet the editor keeps 8 until the change is
    // announced under the "editor" name.
    QMetaObject::invokeMethod(editor.get(), "configChanged", Q_ARG(QString, QStringLiteral("fonts")));
    QCOMPARE(editor->textWidget()->tabSettings().tabSize, 8);
    QMetaObject::invokeMethod(editor.get(), "configChanged", Q_ARG(QString, QStringLiteral("editor")));
    QCOMPARE(editor->textWidget()->tabSettings().tabSize, 3);
}

void TestCodeEditorClass::jumpTo_data()
{
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("expectedLine");
    QTest::addColumn<int>("expectedColumn");

    QTest::newRow("inside") << 4 << 8 << 4 << 8;
    // The seven lines end in a newline, so the document has an eighth, empty line and 99 is cut
    // down to it.
    QTest::newRow("past the end") << 99 << 0 << 8 << 0;
    // A column beyond the end of the line falls back to 0, not to the last column.
    QTest::newRow("column outside the line") << 2 << 500 << 2 << 0;
    QTest::newRow("negative column") << 3 << -1 << 3 << 0;
}

void TestCodeEditorClass::jumpTo()
{
    QFETCH(int, line);
    QFETCH(int, column);
    QFETCH(int, expectedLine);
    QFETCH(int, expectedColumn);

    auto editor = openSample();
    QVERIFY(editor->jumpTo(line, column, false));
    int l = 0;
    int c = 0;
    editor->getLineAndColumn(l, c);
    QCOMPARE(l, expectedLine);
    QCOMPARE(c, expectedColumn);
    QCOMPARE(editor->currentLine(), expectedLine);
    int first = 0;
    int last = 0;
    // Without a selection or a fold, the first and last line are both the cursor's line.
    editor->selectedLines(first, last);
    QCOMPARE(first, expectedLine);
    QCOMPARE(last, expectedLine);
}

void TestCodeEditorClass::jumpToTheSameLine()
{
    auto editor = openSample();
    editor->jumpTo(3, 0, false);
    QSignalSpy selected(editor.get(), &CodeEditor::selectedLineChanged);
    QVERIFY(!editor->jumpTo(3, 1, false));
    QCOMPARE(selected.count(), 0);
    // The last argument forces the signal although the line stays the same. The result is still
    // false.
    QVERIFY(!editor->jumpTo(3, 0, true));
    QCOMPARE(selected.count(), 1);
    // A real change of line together with the forced signal still emits once, not twice.
    QVERIFY(editor->jumpTo(4, 0, true));
    QCOMPARE(selected.count(), 2);
}

void TestCodeEditorClass::identifierAt_data()
{
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("inside");
    QTest::addColumn<QString>("expected");

    // The name reaches left through "->" and "." but ends with the word that was hit, so ".field"
    // is left out here. Across "::" it reaches right as well: "std" gives "std::vector".
    QTest::newRow("member of a pointer") << 4 << "member" << "obj->member";
    QTest::newRow("field of the member") << 4 << "field" << "obj->member.field";
    QTest::newRow("scoped name") << 5 << "vector" << "std::vector";
    QTest::newRow("scope part") << 5 << "std" << "std::vector";
    // The word under the position is "3abc", which cannot be an identifier, so the answer is empty
    // and not "abc".
    QTest::newRow("starts with a digit") << 6 << "abc" << "";
    QTest::newRow("space") << 6 << " +" << "";
}

void TestCodeEditorClass::identifierAt()
{
    QFETCH(int, line);
    QFETCH(QString, inside);
    QFETCH(QString, expected);

    auto editor = openSample();
    const QTextBlock block = editor->textWidget()->document()->findBlockByNumber(line - 1);
    // Table lines count from 1 and block numbers from 0. The added 1 moves the position past the
    // first character, so it lies within the word and not at its edge.
    const int pos = block.position() + block.text().indexOf(inside) + 1;
    QCOMPARE(editor->identifierAt(pos), expected);

    // Documents that are not source have no identifiers.
    auto view = openSample(false);
    // The same position is valid here because both editors show the same text. Only the kind of
    // document differs.
    QCOMPARE(view->identifierAt(pos), QString());
}

void TestCodeEditorClass::ctrlClickAsksForTheIdentifier()
{
    auto editor = openSample();
    QTextDocument *doc = editor->textWidget()->document();
    const QTextBlock block = doc->findBlockByNumber(4);
    const int pos = block.position() + block.text().indexOf(QStringLiteral("vector")) + 2;
    // Emitting the signal stands in for the Ctrl+click itself. TestCodeEditor records the names
    // asked for in its jumps list.
    emit editor->textWidget()->clickRequestJumpToIdentifier(5, pos);
    QCOMPARE(editor->jumps, QStringList{QStringLiteral("std::vector")});

    // A selection under the position is taken whole, up to its first line.
    QTextCursor c(doc);
    c.setPosition(doc->findBlockByNumber(1).position() + 4);
    c.setPosition(doc->findBlockByNumber(2).position() + 1, QTextCursor::KeepAnchor);
    editor->textWidget()->setTextCursor(c);
    QCOMPARE(editor->identifierAt(c.selectionStart()), QStringLiteral("main(void)"));
    QCOMPARE(editor->currentWord(), QStringLiteral("main(void)"));
}

void TestCodeEditorClass::foldingAfterTheSelectionExtendsIt()
{
    auto editor = openSample();
    editor->jumpTo(2, 0, false);
    int first = 0;
    int last = 0;
    editor->selectedLines(first, last);
    QCOMPARE(last, 2);

    // Line 3 opens the function body; folding it hides lines 4 to 7.
    editor->jumpTo(3, 0, false);
    // The spy starts after the jump, so the signals it counts come from the fold.
    QSignalSpy selected(editor.get(), &CodeEditor::selectedLineChanged);
    editor->textWidget()->fold(3);
    // The cursor has not moved, but the selected lines now take in the hidden ones, so an action
    // on the selection covers the whole folded body.
    editor->selectedLines(first, last);
    QCOMPARE(first, 3);
    QCOMPARE(last, 7);
    QVERIFY(selected.count() >= 1);
}

void TestCodeEditorClass::editedBannerFollowsTheText()
{
    auto editor = openSample();
    QVERIFY(!editor->isBannerVisible());
    // Two keys are typed, yet the list holds one banner: it is found by its key and not added
    // again for each change.
    QTest::keyClicks(editor->textWidget(), QStringLiteral("ab"));
    QVERIFY(editor->isBannerVisible());
    QCOMPARE(editor->banners().size(), 1);
    QCOMPARE(editor->banners().first().key, QStringLiteral("file-edited-key"));
    QCOMPARE(editor->banners().first().title, QStringLiteral("This file has been edited."));
    QVERIFY(!editor->banners().first().dismissible);

    // Characters typed in a row merge into one undo step, so a single undo removes both and brings
    // back the opened text.
    editor->undo();
    QVERIFY(!editor->isModified());
    QVERIFY(!editor->hasBanner(QStringLiteral("file-edited-key")));
    QVERIFY(!editor->isBannerVisible());

    // After a save in this session the file stays edited.
    QTest::keyClicks(editor->textWidget(), QStringLiteral("c"));
    QVERIFY(editor->save());
    editor->undo();
    QVERIFY(editor->hasBanner(QStringLiteral("file-edited-key")));
}

void TestCodeEditorClass::bannerStack()
{
    auto editor = openSample();
    editor->show();
    // Takes the first push button found in the editor, so the test relies on the dismiss button
    // coming before any other.
    auto *dismiss = editor->findChild<QPushButton *>();
    QVERIFY(dismiss);
    QTest::keyClicks(editor->textWidget(), QStringLiteral("x"));
    // The edited banner cannot be dismissed, so the button stays hidden while that banner is on
    // top.
    QVERIFY(dismiss->isHidden());

    // The new banner goes on top of the edited one. The first entry of banners() is the one shown,
    // and it decides the tooltip and whether the button appears.
    editor->pushBanner(QStringLiteral("notice"), QStringLiteral("Notice"), QStringLiteral("tip"), QIcon(), true);
    QVERIFY(!dismiss->isHidden());
    QCOMPARE(editor->findChild<QWidget *>(QStringLiteral("banner"))->toolTip(), QStringLiteral("tip"));

    // Removing an unknown key must leave the stack as it is.
    editor->removeBanner(QStringLiteral("not there"));
    QCOMPARE(editor->banners().first().key, QStringLiteral("notice"));

    // Only the top banner goes. The edited one beneath shows again, and the button hides with it.
    dismiss->click();
    QCOMPARE(editor->banners().size(), 1);
    QCOMPARE(editor->banners().first().key, QStringLiteral("file-edited-key"));
    QVERIFY(dismiss->isHidden());
    QVERIFY(editor->isBannerVisible());
}

void TestCodeEditorClass::externalEditorArguments_data()
{
    QTest::addColumn<QString>("programName");
    QTest::addColumn<bool>("takesLine");

    QTest::newRow("vim") << "vim" << true;
    QTest::newRow("emacs") << "emacs" << true;
    QTest::newRow("another editor") << "myeditor" << false;
}

void TestCodeEditorClass::externalEditorArguments()
{
    QFETCH(QString, programName);
    QFETCH(bool, takesLine);

    const QString program = m_dir->filePath(programName);
    const QString record = m_dir->filePath(QStringLiteral("arguments.txt"));
    QVERIFY(writeFile(program, QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > \"%1.part\"\n"
                                              "mv \"%1.part\" \"%1\"\n")
                                   .arg(record)
                                   .toLocal8Bit()));
    QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    auto editor = openSample();
    editor->jumpTo(4, 2, false);
    // Set before the launch, which takes the program from this variable. The value is a full path,
    // so a known editor has to be told by its file name.
    ScopedEnv editorVariable("EDITOR", program.toLocal8Bit().constData());
    editor->openInExternalEditor();
    QVERIFY(waitUntil([&] { return QFile::exists(record); }));
    const QByteArray expected = takesLine ? (m_path + QStringLiteral("\n+4\n")).toLocal8Bit()
                                          : (m_path + QStringLiteral("\n")).toLocal8Bit();
    QCOMPARE(fileContentsOf(record), expected);
}

void TestCodeEditorClass::standardContextMenu()
{
    auto editor = openSample();
    auto texts = [](const QMenu &menu) {
        QStringList list;
        for (QAction *a : menu.actions())
            list.append(a->text());
        return list;
    };
    QMenu plain;
    editor->addStandardContextMenuItems(&plain);
    QVERIFY(texts(plain).contains(QStringLiteral("Open in external editor")));
    QCOMPARE(texts(plain).last(), QStringLiteral("Close"));
    // The filter looks for "Open main" because the external editor entry also starts with "Open".
    QVERIFY(!texts(plain).filter(QStringLiteral("Open main")).size());

    editor->setPairedFile(m_dir->filePath(QStringLiteral("main.h")));
    // requestJumpTo is overloaded, so the spy has to name the version that takes a string.
    QSignalSpy jump(editor.get(), QOverload<const QString &>::of(&CodeEditor::requestJumpTo));
    QMenu paired;
    editor->addStandardContextMenuItems(&paired);
    // The list has one text for each action in the same order, so an index into it also fits
    // actions().
    const int open = texts(paired).indexOf(QStringLiteral("Open main.h"));
    QVERIFY(open >= 0);
    paired.actions().at(open)->trigger();
    QCOMPARE(jump.count(), 1);

    TestCodeEditor assembly(false, m_manager.get());
    assembly.open(CodeEditor::disassemblyDocument(), CodeEditor::disassemblyDocument());
    QMenu menu;
    assembly.addStandardContextMenuItems(&menu);
    // The disassembly has no file that another program could open, so that entry is left out while
    // "Close" stays last.
    QVERIFY(!texts(menu).contains(QStringLiteral("Open in external editor")));
    QCOMPARE(texts(menu).last(), QStringLiteral("Close"));
}

// As the class is declared in this source file, its moc output is included after it.
CORVETH_TEST_MAIN(TestCodeEditorClass)
CORVETH_TEST_SERVICES(TestCodeEditorClass, registerPortalServices(); registerGuiServices();)
#include "tst_codeeditor.moc"
