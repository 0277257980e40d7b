// The main GUI's road to the code views: showing a file, jumping to a line
// or an identifier (each jump recorded in the navigation history), and the
// editor wiring and document notifications that go through the editor
// manager.

#include "gui/maingui.h"

#include "common/envswitches.h"
#include "config/argparser.h"
#include "gui/projectfiles/projectfiles.h"
#include "gui/projectfiles/projectfilesindex.h"
#include "gui/sourceviews/codeeditor.h"
#include "gui/sourceviews/codeviewcontainerproxy.h"
#include "gui/sourceviews/editormanager.h"

#include <QApplication>
#include <QPointer>

QObject *MainGUI::currentCodeEditor()
{
    return mEditorManager ? mEditorManager->getActiveEditor() : nullptr;
}

bool MainGUI::isPythonFileShown()
{
    const CodeEditor *editor = mEditorManager ? mEditorManager->getActiveEditor() : nullptr;
    return editor && editor->isPythonSource();
}

void MainGUI::connectEditor(CodeEditor *editor)
{
    if (mEditorManager)
        mEditorManager->connectEditor(editor);
}

void MainGUI::updateDocs()
{
    emit docsChanged(mEditorManager ? mEditorManager->getActiveEditor() : nullptr);
}

void MainGUI::selectFileForCodeDoc(CodeEditor *editor)
{
    if (editor && mProjectFiles)
        mProjectFiles->selectFile(editor->getDebugPath());
}

void MainGUI::displayFile(const QString &debugPath, const QString &localPath, bool isSource)
{
    // The flag is the tool's to read when it builds its editor; every road
    // here shows source files.
    Q_UNUSED(isSource);
    showFile(debugPath, localPath, true);
}

void MainGUI::showFile(const QString &debugPath, const QString &localPath, bool takeFocus)
{
    if (!m_parser || !m_parser->isInteractive() || !mEditorManager || debugPath.isEmpty())
        return;
    CodeViewContainerProxy *viewer = mEditorManager->activeViewer();
    if (!viewer)
        return;
    // Where the keyboard is, to leave it there when the file is only shown:
    // a new editor's viewer takes the focus.
    const QPointer<QWidget> keyboard = takeFocus ? nullptr : QApplication::focusWidget();
    CodeEditor *editor = mEditorManager->editorForPath(debugPath);
    if (editor) {
        viewer->showPage(editor);
        if (takeFocus)
            viewer->setFocus(Qt::OtherFocusReason);
    } else {
        editor = createCodeEditor(debugPath, localPath, viewer);
        if (!editor)
            return;
        // A factory that left its editor to the caller: the manager takes it.
        if (!mEditorManager->openEditors().contains(editor))
            mEditorManager->addEditor(editor);
    }
    if (takeFocus)
        editor->grabFocus();
    else if (keyboard && QApplication::focusWidget() != keyboard)
        keyboard->setFocus(Qt::OtherFocusReason);
    emit fileDisplayed(debugPath);
}

void MainGUI::jumpTo(const QString &debugPath, int line, int character, bool forceSelectedLineChangedSignal)
{
    showLine(debugPath, line, character, forceSelectedLineChangedSignal, true);
}

void MainGUI::showInCodeViewer(const QString &debugPath, int line)
{
    showLine(debugPath, line, 0, false, false);
}

void MainGUI::showLine(const QString &debugPath, int line, int character, bool forceSelectedLineChangedSignal,
                       bool takeFocus)
{
    if (debugPath.isEmpty() || !mEditorManager)
        return;
    // The place the user leaves, taken before the target file is shown:
    // afterwards the active editor is already the target's.
    const Position from = mEditorManager->currentPosition();
    const QString localPath = mProjectFilesIndex ? mProjectFilesIndex->findLocalPath(debugPath, true, true) : QString();
    if (!envSwitchEnabled("DISABLE_AUTO_FILE_LOADING"))
        showFile(debugPath, localPath, takeFocus);
    CodeEditor *editor = mEditorManager->editorForPath(debugPath);
    if (!editor)
        return;
    if (line > 0 && character >= 0)
        editor->jumpTo(line, character, forceSelectedLineChangedSignal);
    mEditorManager->recordJump(debugPath, editor->getLine(), editor->getColumn(), from);
}

void MainGUI::jumpTo(int line)
{
    CodeEditor *editor = mEditorManager ? mEditorManager->getActiveEditor() : nullptr;
    if (!editor)
        return;
    mEditorManager->recordJump(editor->getDebugPath(), line, 0, Position());
    editor->jumpTo(line, 0, false);
}

void MainGUI::jumpToIdentifier(const QString &identifier)
{
    if (!mProjectFilesIndex)
        return;
    const Position found = mProjectFilesIndex->findFunctionDefinition(identifier);
    if (found.line > 0)
        jumpTo(found.file.filePath(), found.line);
}
