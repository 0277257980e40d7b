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
    if (!m_parser || !m_parser->isInteractive() || !mEditorManager || debugPath.isEmpty())
        return;
    CodeViewContainerProxy *viewer = mEditorManager->activeViewer();
    if (!viewer)
        return;
    CodeEditor *editor = mEditorManager->editorForPath(debugPath);
    if (editor) {
        viewer->showPage(editor);
        viewer->setFocus(Qt::OtherFocusReason);
    } else {
        editor = createCodeEditor(debugPath, localPath, viewer);
        if (!editor)
            return;
        // A factory that left its editor to the caller: the manager takes it.
        if (!mEditorManager->openEditors().contains(editor))
            mEditorManager->addEditor(editor);
    }
    editor->grabFocus();
    emit fileDisplayed(debugPath);
}

void MainGUI::jumpTo(const QString &debugPath, int line, int character, bool forceSelectedLineChangedSignal)
{
    if (debugPath.isEmpty() || !mEditorManager)
        return;
    // The place the user leaves, taken before the target file is shown:
    // afterwards the active editor is already the target's.
    const Position from = mEditorManager->currentPosition();
    const QString localPath = mProjectFilesIndex ? mProjectFilesIndex->findLocalPath(debugPath, true, true) : QString();
    if (!envSwitchEnabled("DISABLE_AUTO_FILE_LOADING"))
        displayFile(debugPath, localPath, true);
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
