// The editor manager: its actions and their enabling, the editors it takes
// in, saving and closing. The split view and the navigation history are in
// editormanagersplit.cpp.

#include "gui/sourceviews/editormanager.h"

#include "common/productpaths.h"
#include "common/texthelpers.h"
#include "config/editorconfig.h"
#include "config/kyrconfig.h"
#include "gui/codeeditorbasewidget.h"
#include "gui/maingui.h"
#include "gui/mainwindow.h"
#include "gui/projectfiles/projectfilesindex.h"
#include "gui/sourceviews/codeeditor.h"
#include "gui/sourceviews/codeviewcontainer.h"
#include "gui/sourceviews/codeviewcontainerproxy.h"
#include "gui/sourceviews/navigationhistory.h"
#include "libs/util-gui/filedialog.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QKeySequence>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QSet>
#include <QSplitter>
#include <QStackedWidget>
#include <QTextDocument>

#include <algorithm>
#include <QTextEdit>

namespace {

// Null while there is no configuration; callers check for this and then leave zoom and whitespace
// alone.
EditorConfig *editorConfig()
{
    KyrConfig *config = KyrConfig::instance();
    return config ? config->editorConfig() : nullptr;
}

// Reads the keys as native text because the strings pass through tr(), and a translation may use
// the key names of its language.
QKeySequence nativeKeys(const QString &text)
{
    return QKeySequence::fromString(text, QKeySequence::NativeText);
}

// Zoom values are percentages of the normal font size, and setEditorZoom keeps them between the
// least and the most.
constexpr int zoomStep = 10;
constexpr int zoomLeast = 40;
constexpr int zoomMost = 220;
constexpr int zoomNormal = 100;

} // namespace

EditorManager::EditorManager(MainGUI *mainGUI) : QObject(mainGUI), mMainGUI(mainGUI)
{
    setObjectName(QStringLiteral("EditorManager"));
    if (KyrConfig *config = KyrConfig::instance())
        connect(config, &KyrConfig::changed, this, &EditorManager::configChanged);
    if (mMainGUI)
        connect(mMainGUI, &MainGUI::editingAllowed, this, &EditorManager::updateActionsEnabled);
    // The actions must exist before the next call, which sets their enabled state through the
    // member pointers. No viewer exists yet, so that call finds no active editor.
    createActions();
    currentEditorChanged(nullptr);
}

EditorManager::~EditorManager() = default;

// The action is a child of the manager, which deletes it. A null slot leaves it unconnected, for
// an action wired up in another way.
QAction *EditorManager::makeAction(const QString &text, void (EditorManager::*slot)())
{
    auto *action = new QAction(text, this);
    if (slot)
        connect(action, &QAction::triggered, this, slot);
    return action;
}

void EditorManager::createActions()
{
    createFileActions();
    createEditActions();
    createViewActions();
}

void EditorManager::createFileActions()
{
    mOpenAction = makeAction(tr("&Open Source File..."), &EditorManager::openFile);
    mOpenAction->setShortcut(QKeySequence::Open);
    mOpenAction->setIcon(QIcon(QStringLiteral(":open.png")));
    mSaveAction = makeAction(tr("&Save Source File"), &EditorManager::saveFile);
    mSaveAction->setShortcut(QKeySequence::Save);
    mSaveAction->setIcon(QIcon(QStringLiteral(":save.png")));
    mSaveAsAction = makeAction(tr("Save Source File &As..."), &EditorManager::saveFileAs);
    mSaveAsAction->setShortcut(QKeySequence::SaveAs);
    mSaveAsAction->setIcon(QIcon(QStringLiteral(":save-as.png")));
    mSaveAllAction = makeAction(tr("Save All Source Files"), &EditorManager::saveAllFiles);
    mSaveAllAction->setIcon(QIcon(QStringLiteral(":save-all.png")));
    mRevertAction = makeAction(tr("Rever&t to Saved Source File"), &EditorManager::revertFile);
    mRevertAction->setIcon(QIcon(QStringLiteral(":revert.png")));
    mCloseAction = makeAction(tr("&Close Source File"), &EditorManager::closeFile);
    mCloseAction->setShortcut(QKeySequence::Close);
    mCloseAllAction = makeAction(tr("Close All Source &Files"), &EditorManager::closeAllSourceFiles);
}

void EditorManager::createEditActions()
{
    mUndoAction = makeAction(tr("&Undo"), &EditorManager::undo);
    mUndoAction->setShortcut(QKeySequence::Undo);
    mRedoAction = makeAction(tr("&Redo"), &EditorManager::redo);
    mRedoAction->setShortcut(QKeySequence::Redo);
    mCutAction = makeAction(tr("Cu&t"), &EditorManager::cut);
    mCutAction->setShortcut(QKeySequence::Cut);
    mCopyAction = makeAction(tr("&Copy"), &EditorManager::copy);
    mCopyAction->setShortcut(QKeySequence::Copy);
    mPasteAction = makeAction(tr("&Paste"), &EditorManager::paste);
    mPasteAction->setShortcut(QKeySequence::Paste);
    mSelectAllAction = makeAction(tr("Select &All"), &EditorManager::selectAll);
    mSelectAllAction->setShortcut(QKeySequence::SelectAll);
}

void EditorManager::createViewActions()
{
    mFoldAllAction = makeAction(tr("&Fold all"), &EditorManager::doFoldAllInActiveEditor);
    mUnfoldAllAction = makeAction(tr("&Unfold all"), &EditorManager::doUnfoldAllInActiveEditor);
    mAutoFoldAction =
        makeAction(tr("Auto-fold to show annotated code"), &EditorManager::doFoldUnannotatedInActiveEditor);
    // Hidden until setAutoFoldAction supplies a text and shows it.
    mAutoFoldAction->setVisible(false);

    // Label and slot name opposite directions: "Vertical split" triggers splitCodeViewHorizontal,
    // and "Horizontal split" triggers splitCodeViewVertical.
    mSplitOffAction = makeAction(tr("&No split"), &EditorManager::splitCodeViewOff);
    mSplitHorizontalAction = makeAction(tr("&Vertical split"), &EditorManager::splitCodeViewHorizontal);
    mSplitVerticalAction = makeAction(tr("&Horizontal split"), &EditorManager::splitCodeViewVertical);
    mSplitActionGroup = new QActionGroup(this);
    // The group keeps at most one of the three checked: checking a split mode unchecks the
    // previous one.
    mSplitActionGroup->setExclusive(true);
    for (QAction *action : {mSplitOffAction, mSplitHorizontalAction, mSplitVerticalAction}) {
        action->setCheckable(true);
        mSplitActionGroup->addAction(action);
    }

    mZoomInAction = makeAction(tr("&Increase code zoom"), &EditorManager::increaseEditorZoom);
    // Setting the list replaces the shortcuts, so the standard key is repeated in it. Ctrl+= is
    // added because many keyboards have plus on the shifted equals key.
    mZoomInAction->setShortcuts({QKeySequence(QKeySequence::ZoomIn), nativeKeys(tr("Ctrl+="))});
    mZoomOutAction = makeAction(tr("&Decrease code zoom"), &EditorManager::decreaseEditorZoom);
    mZoomOutAction->setShortcut(QKeySequence::ZoomOut);
    mZoomResetAction = makeAction(tr("&Reset code zoom"), &EditorManager::resetEditorZoom);
    mZoomResetAction->setShortcut(nativeKeys(tr("Ctrl+0")));

    // This action has no slot in the manager; its toggled signal goes straight to the
    // configuration.
    mShowWhitespaceAction = makeAction(tr("Show &whitespace"), nullptr);
    mShowWhitespaceAction->setShortcut(nativeKeys(tr("Alt+.")));
    mShowWhitespaceAction->setCheckable(true);
    if (EditorConfig *config = editorConfig()) {
        // The stored state is set before the connection is made, so starting up does not write the
        // value back.
        mShowWhitespaceAction->setChecked(config->showWhitespace());
        connect(mShowWhitespaceAction, &QAction::toggled, config, &EditorConfig::setShowWhitespace);
    }

    mBackAction =
        makeAction(tr("Navigate &backwards in source code history"), &EditorManager::goBackInNavigationHistory);
    mBackAction->setShortcut(nativeKeys(tr("Alt+Left")));
    mBackAction->setIcon(QIcon(QStringLiteral(":back.png")));
    mForwardAction =
        makeAction(tr("Navigate for&wards in source code history"), &EditorManager::goForwardsInNavigationHistory);
    mForwardAction->setShortcut(nativeKeys(tr("Alt+Right")));
    mForwardAction->setIcon(QIcon(QStringLiteral(":forward.png")));
}

void EditorManager::createViews(QStackedWidget *stack)
{
    // The views are made once; a second call would replace the viewers that hold the open editors.
    if (mCodeViewSplitter)
        return;
    mNavigationHistory = new NavigationHistory(this);

    mCodeViewSplitter = new QSplitter(Qt::Horizontal, stack);
    mCodeViewSplitter->setObjectName(QStringLiteral("EditorManager::mCodeViewSplitter"));
    if (stack) {
        stack->addWidget(mCodeViewSplitter);
        stack->setCurrentWidget(mCodeViewSplitter);
    }
    mCodeViewSplitter->setOpaqueResize(true);

    mCodeViewer1 = new CodeViewContainerProxy(mCodeViewSplitter);
    mCodeViewer1->setObjectName(QStringLiteral("EditorManager::mCodeViewer1"));
    mCodeViewer2 = new CodeViewContainerProxy(mCodeViewSplitter);
    mCodeViewer2->setObjectName(QStringLiteral("EditorManager::mCodeViewer2"));
    mCodeViewSplitter->addWidget(mCodeViewer1);
    mCodeViewSplitter->addWidget(mCodeViewer2);
    // The second pane exists from the start but stays hidden while the view is not split, so no
    // code has to create it later.
    mCodeViewer2->hide();

    // This connection is made for the first pane only; those shared by both panes are in
    // connectViewer.
    if (mMainGUI)
        connect(mCodeViewer1, &QStackedWidget::currentChanged, mMainGUI, &MainGUI::setVariablesOnLine);
    connectViewer(mCodeViewer1);
    connectViewer(mCodeViewer2);

    // The active viewer has to be set before editors arrive: addEditor does nothing without one.
    mActiveViewer = mCodeViewer1;
    checkSplitActionForState();
    keepRoomForLines();
    // QSplitter treats the sizes as proportions when they do not fill the space, so equal numbers
    // give both panes the same share.
    mCodeViewSplitter->setSizes({1, 1});
    CodeEditor::initSyntaxDefinitions(ProductPaths::instance()->resourceDirectory() + QStringLiteral("/syntax"));
}

// Called once for each pane, since a repeated call would make every slot run twice per signal.
void EditorManager::connectViewer(CodeViewContainerProxy *viewer)
{
    if (mMainGUI)
        connect(viewer, &QStackedWidget::currentChanged, mMainGUI, &MainGUI::updateDocs);
    connect(viewer, &CodeViewContainerProxy::activated, this, &EditorManager::setActiveViewer);
    connect(viewer, &CodeViewContainerProxy::lastDocClosed, this, &EditorManager::lastEditorClosed);
    connect(viewer, &CodeViewContainerProxy::currentWidgetChanged, this, &EditorManager::currentEditorChanged);
}

CodeEditor *EditorManager::getActiveEditor() const
{
    // Null also when the current tab is a message page, because the cast to CodeEditor fails. The
    // editing slots therefore check the result before use.
    return mActiveViewer ? qobject_cast<CodeEditor *>(mActiveViewer->currentWidget()) : nullptr;
}

void EditorManager::addEditor(CodeEditor *editor)
{
    // Takes in a finished editor: joins it to a document already open for the same file, puts it
    // into a pane, connects it and gives it the focus.
    if (!editor || !mActiveViewer)
        return;
    const bool disassembly = editor->getLocalPath() == CodeEditor::disassemblyDocument();
    // Done before the editor enters a pane, so its tab shows the shared document from the
    // beginning.
    shareDocumentOfSameFile(editor);
    // In a split view with both panes empty, the first editor fills both: the original goes left
    // or on top as the first viewer's page, and its clone goes into the second. Once either pane
    // has a page, a new editor goes into the active pane alone.
    if (isSplit() && mCodeViewer1->count() == 0 && mCodeViewer2->count() == 0) {
        mCodeViewer1->addEditor(editor);
        cloneIntoSecondViewer(editor);
    } else {
        mActiveViewer->addEditor(editor);
    }
    if (!disassembly && mMainGUI)
        mMainGUI->connectEditor(editor);
    connect(editor, &CodeEditor::modificationChanged, this, &EditorManager::onEditorModificationChanged);
    // If the second pane is active while the original went into the first, showPage finds no such
    // page there and changes nothing.
    mActiveViewer->showPage(editor);
    mActiveViewer->setFocus(Qt::OtherFocusReason);
}

void EditorManager::cloneIntoSecondViewer(CodeEditor *editor)
{
    CodeEditor *copy = editor->clone(mCodeViewer2);
    // An editor that gives no clone leaves the second pane empty.
    if (!copy)
        return;
    if (mMainGUI)
        mMainGUI->connectEditor(copy);
    mCodeViewer2->addEditor(copy);
    emit docsChanged(copy);
}

void EditorManager::shareDocumentOfSameFile(CodeEditor *editor)
{
    // A placeholder for a missing file holds no text of that file, and the disassembly is no file,
    // so neither takes part in sharing.
    if (!editor || editor->isShowingMissingFile() || editor->getLocalPath() == CodeEditor::disassemblyDocument())
        return;
    const QList<CodeEditor *> editors = openEditors();
    // Looks for another editor with the same local path but a document of its own. The document
    // comparison makes repeated calls harmless: once two editors share, neither counts as a match
    // for the other. Example: a.cpp open in pane 1 and opened again in pane 2 matches once, and
    // then both edit one text.
    const auto sameFile = std::find_if(editors.cbegin(), editors.cend(), [editor](CodeEditor *other) {
        return other != editor && !other->isShowingMissingFile() && other->getLocalPath() == editor->getLocalPath()
               && other->textWidget()->document() != editor->textWidget()->document();
    });
    if (sameFile == editors.cend())
        return;
    editor->shareDocumentOf(*sameFile);
}

void EditorManager::updateTabTitle(CodeEditor *editor)
{
    // Both viewers are tried, as the editor's side is not known here; they are null before
    // createViews.
    for (CodeViewContainerProxy *viewer : {mCodeViewer1, mCodeViewer2}) {
        if (viewer)
            viewer->updateTabTitle(editor);
    }
}

void EditorManager::connectEditor(CodeEditor *editor)
{
    if (!editor)
        return;
    // Requests that leave the source view go to the main GUI. Without one these connections are
    // left out, and the ones to the manager below still work.
    if (mMainGUI) {
        connect(editor, &CodeEditor::localPathChanged, mMainGUI, &MainGUI::addMissingFile);
        connect(editor, &CodeEditor::showEditorOptions, mMainGUI, &MainGUI::showEditorOptions);
        connect(editor, &CodeEditor::updateFakeVimCommandBuffer, mMainGUI, &MainGUI::updateFakeVimCommandBuffer);
        MainGUI *gui = mMainGUI;
        // The GUI is the context object of the lambda, so Qt drops the connection when the GUI is
        // destroyed and the captured pointer is not used afterwards.
        connect(editor, qOverload<const QString &>(&CodeEditor::requestJumpTo), gui,
                [gui](const QString &file) { gui->jumpTo(file); });
        connect(editor, qOverload<const QString &, int>(&CodeEditor::requestJumpTo), gui,
                [gui](const QString &file, int line) { gui->jumpTo(file, line); });
        connect(editor, &CodeEditor::requestFindInFiles, mMainGUI, &MainGUI::findInFiles);
        connect(editor, &CodeEditor::launchAssistant, gui, qOverload<const QString &>(&MainGUI::launchAssistant));
    }
    // A file located in another place may be one another pane shows.
    connect(editor, &CodeEditor::localPathChanged, this, [this, editor] {
        // Sharing comes before the title, since the title shows the modified state and joining
        // another document can change it.
        shareDocumentOfSameFile(editor);
        updateTabTitle(editor);
    });
    connect(editor, &CodeEditor::editorGainedFocus, this, &EditorManager::setActiveViewerFromChild);
    connect(editor, &CodeEditor::goBackInNavigationHistory, this, &EditorManager::goBackInNavigationHistory);
    connect(editor, &CodeEditor::goForwardInNavigationHistory, this, &EditorManager::goForwardsInNavigationHistory);
    // Queued because closing deletes the editor that sent the signal. A direct call would destroy
    // it while its own code is still running.
    connect(editor, &CodeEditor::pleaseCloseAllEditors, this, &EditorManager::closeAllAfterAsking,
            Qt::QueuedConnection);
    // Queued for the same reason: ending the split closes the pages of one pane, and the sender
    // may be among them.
    connect(editor, &CodeEditor::splitNone, this, &EditorManager::splitCodeViewOff, Qt::QueuedConnection);
    connect(editor, &CodeEditor::splitHorizontal, this, &EditorManager::splitCodeViewHorizontal);
    connect(editor, &CodeEditor::splitVertical, this, &EditorManager::splitCodeViewVertical);
    connect(editor, &CodeEditor::focusOnOtherSplit, this, &EditorManager::splitCodeViewToggleActiveView);
    connect(editor, &CodeEditor::switchToSiblingEditor, this, &EditorManager::selectAdjacentEditor);
    connect(editor, &CodeEditor::selectionChanged, this, &EditorManager::updateActionsEnabled);
    connect(editor, &CodeEditor::cursorPositionChanged, this, &EditorManager::updateActionsEnabled);
}

QList<CodeEditor *> EditorManager::openEditors() const
{
    // The first pane's editors come before the second's. A file shown in both panes appears twice,
    // as two editors, so code that wants each document once has to filter, as
    // promptToSaveModifiedFiles does.
    QList<CodeEditor *> editors;
    if (mCodeViewer1)
        editors += mCodeViewer1->editors();
    if (mCodeViewer2)
        editors += mCodeViewer2->editors();
    return editors;
}

CodeEditor *EditorManager::editorForPath(const QString &debugPath) const
{
    // Searches the active pane only: a file open just in the other pane gives null.
    return mActiveViewer ? mActiveViewer->editorForPath(debugPath) : nullptr;
}

bool EditorManager::hasDocuments() const
{
    return (mCodeViewer1 && mCodeViewer1->count() > 0) || (mCodeViewer2 && mCodeViewer2->count() > 0);
}

bool EditorManager::hasModifiedEditors() const
{
    const QList<CodeEditor *> editors = openEditors();
    return std::any_of(editors.cbegin(), editors.cend(), [](CodeEditor *editor) { return editor->isModified(); });
}

bool EditorManager::savedFilesContain(const QString &localPath) const
{
    return mSavedFiles.contains(localPath, Qt::CaseSensitive);
}

void EditorManager::showViewer()
{
    if (mCodeViewSplitter)
        mCodeViewSplitter->show();
}

void EditorManager::hideViewer()
{
    if (mCodeViewSplitter)
        mCodeViewSplitter->hide();
}

void EditorManager::setAutoFoldAction(bool visible, const QString &text)
{
    mAutoFoldAction->setText(text);
    mAutoFoldAction->setVisible(visible);
}

void EditorManager::updateNewerThanBinaryInAllEditors()
{
    // Loops over a list returned by value, so the panes' own collections are not being walked.
    for (CodeEditor *editor : openEditors())
        editor->updateNewerThanBinary();
}

// ---------------------------------------------------------------------------
// Enabling the actions
// ---------------------------------------------------------------------------

void EditorManager::updateActionsEnabled()
{
    CodeEditor *editor = getActiveEditor();
    // The text actions below need just an editor; file, split, fold and zoom actions need a
    // running session as well.
    const bool active = editor != nullptr;
    const bool session = mMainGUI && mMainGUI->isSessionActive();
    // The clipboard's data may be null, which is checked before asking it for text.
    const QMimeData *clipboard = QApplication::clipboard()->mimeData();

    mUndoAction->setEnabled(active && editor->isUndoAvailable());
    mRedoAction->setEnabled(active && editor->isRedoAvailable());
    mCutAction->setEnabled(active && editor->hasSelection());
    mCopyAction->setEnabled(active && editor->hasSelection());
    mPasteAction->setEnabled(active && clipboard && clipboard->hasText());
    mSelectAllAction->setEnabled(active);

    // Opening is the one file action that works with no editor, since it is how the first one
    // arrives.
    mOpenAction->setEnabled(session);
    mSaveAction->setEnabled(session && active && editor->isModified());
    mRevertAction->setEnabled(session && active && editor->isModified());
    // Looks at both panes, so a change in the inactive pane also enables it, provided an editor is
    // active.
    mSaveAllAction->setEnabled(session && active && hasModifiedEditors());
    for (QAction *action : {mSaveAsAction, mCloseAction, mCloseAllAction, mSplitOffAction, mSplitHorizontalAction,
                            mSplitVerticalAction, mShowWhitespaceAction, mFoldAllAction, mUnfoldAllAction,
                            mAutoFoldAction, mZoomInAction, mZoomOutAction, mZoomResetAction})
        action->setEnabled(session && active);

    // Back and forward depend on where the user stands now, which is why cursor movements also
    // lead to this method. Before createViews there is no history and both stay disabled.
    const Position here = currentPosition();
    mBackAction->setEnabled(mNavigationHistory && mNavigationHistory->canGoBack(here));
    mForwardAction->setEnabled(mNavigationHistory && mNavigationHistory->canGoForward(here));
}

void EditorManager::currentEditorChanged(QWidget *widget)
{
    // The actions are updated even for a null widget, which arrives when the last tab closes. The
    // signal is sent just for a real page, and carries null when that page is a message instead of
    // an editor.
    updateActionsEnabled();
    if (widget)
        emit editorChanged(qobject_cast<CodeEditor *>(widget));
}

void EditorManager::onEditorModificationChanged(bool modified)
{
    updateActionsEnabled();
    // The editor is known only as the sender of the signal. Called directly, the method would
    // update the actions and stop there.
    auto *editor = qobject_cast<CodeEditor *>(sender());
    if (modified || !editor)
        return;
    if (!editor->isModified())
        emit fileSaved(editor->getDebugPath());
    // The signal carries the debug path, while this list keeps local paths, which
    // savedFilesContain looks up. Each path is entered once however often the file is saved, until
    // clearSavedFilesList empties the list.
    if (!mSavedFiles.contains(editor->getLocalPath(), Qt::CaseSensitive))
        mSavedFiles.append(editor->getLocalPath());
}

void EditorManager::clearSavedFilesList()
{
    mSavedFiles.clear();
}

void EditorManager::configChanged()
{
    if (EditorConfig *config = editorConfig())
        mShowWhitespaceAction->setChecked(config->showWhitespace());
    // A new font or zoom needs other room for the panes' lines, once the
    // editors have taken it.
    QMetaObject::invokeMethod(this, &EditorManager::keepRoomForLines, Qt::QueuedConnection);
}

// ---------------------------------------------------------------------------
// Opening, saving and closing
// ---------------------------------------------------------------------------

void EditorManager::openFile()
{
    const QStringList paths =
        FileDialog::getSourceCodeFileNames(MainWindow::instance(), tr("Open Source Files"), QString(), QString());
    // An empty list, as when nothing was chosen, opens nothing. Each file opens by way of the main
    // GUI's jumpTo.
    for (const QString &path : paths) {
        if (mMainGUI)
            mMainGUI->jumpTo(path, 0, 0, false);
    }
}

void EditorManager::saveFile()
{
    if (CodeEditor *editor = getActiveEditor())
        editor->save();
}

void EditorManager::saveFileAs()
{
    if (CodeEditor *editor = getActiveEditor())
        editor->saveAs();
}

void EditorManager::saveAllFiles()
{
    // Only documents with changes are written; the disassembly has no file
    // of its own and never has changes to write.
    for (CodeEditor *editor : openEditors()) {
        if (editor->isModified() && editor->getLocalPath() != CodeEditor::disassemblyDocument())
            editor->save();
    }
}

void EditorManager::revertFile()
{
    CodeEditor *editor = getActiveEditor();
    if (!editor)
        return;
    // The question names the file it reverts: with several files edited,
    // the active one is not always the one the user has in mind.
    const QString text = tr("<p>All unsaved changes will be lost. Do you want to revert the file <tt>%1</tt>?</p>")
                             .arg(htmlEscape(editor->fileName(), true));
    // The message is rich text, so the file name has been escaped: a name with "&" or "<" would
    // otherwise be read as markup. Any answer but Apply leaves the text untouched.
    const int answer = QMessageBox::question(mMainGUI ? mMainGUI->mainWindow() : nullptr, tr("Revert to Saved"), text,
                                             QMessageBox::Apply | QMessageBox::Cancel);
    if (answer == QMessageBox::Apply)
        editor->revert();
}

void EditorManager::closeFile()
{
    // The same road as the tab's close button: the unsaved-changes question
    // first, then the page goes and its editor is deleted.
    if (getActiveEditor())
        mActiveViewer->closeWindow();
}

void EditorManager::closeAll(bool force)
{
    Q_UNUSED(force);
    // Asks nothing about unsaved changes. A caller that wants the question puts it first, as
    // closeAllAfterAsking does.
    for (CodeViewContainerProxy *viewer : {mCodeViewer1, mCodeViewer2}) {
        if (!viewer)
            continue;
        // The count is read anew on each round and the first page taken, because removing a page
        // shifts the others and may move pages between the panes. An index counted upwards would
        // skip some.
        while (viewer->count() > 0) {
            QWidget *page = viewer->widget(0);
            // The page leaves its container before it is deleted, so the container holds no
            // pointer to a destroyed page.
            viewer->removePage(page);
            delete page;
        }
    }
}

void EditorManager::closeAll()
{
    closeAll(false);
}

void EditorManager::closeAllSourceFiles()
{
    closeAllAfterAsking(false);
}

void EditorManager::closeAllAfterAsking(bool force)
{
    // One question for every document before any page goes: once the
    // first pane of a split view is empty the second pane's pages move into
    // it, and a page could no longer tell that its text is kept nowhere
    // else.
    if (!force && !promptToSaveModifiedFiles(QMessageBox::Discard))
        return;
    closeAll(true);
}

void EditorManager::closeAllAndClearHistory()
{
    // The pages go first and the history after them, so entries added while pages change are
    // cleared too.
    closeAll(false);
    if (mNavigationHistory)
        mNavigationHistory->clear();
    // Back and forward follow the emptied history at once.
    updateActionsEnabled();
}

bool EditorManager::promptToSaveModifiedFiles(QMessageBox::StandardButton dropButton)
{
    // Returns true when the caller may go on: nothing was modified, every file was saved, or the
    // user chose to drop the changes. The caller picks Discard or Ignore as the button for
    // dropping them.
    QList<CodeEditor *> modified;
    QString message = tr("<p>The following files have unsaved changes. Would you like to save?</p><p><ul type=square>");
    // Documents are compared by address, so two files with the same name in different folders are
    // both listed.
    QSet<const QTextDocument *> listed;
    for (CodeEditor *editor : openEditors()) {
        // The two panes of a split view show one document: it is listed once.
        if (!editor->isModified() || listed.contains(editor->textWidget()->document()))
            continue;
        listed.insert(editor->textWidget()->document());
        modified.append(editor);
        message += tr("<li><tt>%1</tt></li>").arg(htmlEscape(editor->fileName(), true));
    }
    message += tr("</ul></p>");
    if (modified.isEmpty())
        return true;
    const int answer = QMessageBox::question(MainWindow::instance(), tr("Unsaved Changes"), message,
                                             QMessageBox::SaveAll, dropButton, QMessageBox::Cancel);
    // Both values are accepted here because dropButton decides which of them the box offers.
    if (answer == QMessageBox::Ignore || answer == QMessageBox::Discard)
        return true;
    if (answer != QMessageBox::SaveAll)
        return false;
    // A save that failed stops the caller: the editor has said why, and
    // nothing is closed with its changes.
    for (CodeEditor *editor : modified) {
        // Saving stops at the first failure, but earlier files remain written: if a.cpp succeeds
        // and b.cpp fails, a.cpp is on disk, c.cpp is not tried, and the answer is false.
        if (!editor->save())
            return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Editing, folding and zoom on the active editor
// ---------------------------------------------------------------------------

void EditorManager::undo()
{
    // The active editor is looked up at the moment of the call and may be null, with no tab or a
    // message page in front; this slot and those that follow then do nothing.
    if (CodeEditor *editor = getActiveEditor())
        editor->undo();
}

void EditorManager::redo()
{
    if (CodeEditor *editor = getActiveEditor())
        editor->redo();
}

void EditorManager::cut()
{
    if (CodeEditor *editor = getActiveEditor())
        editor->cut();
}

void EditorManager::copy()
{
    if (CodeEditor *editor = getActiveEditor())
        editor->copy();
}

void EditorManager::paste()
{
    if (CodeEditor *editor = getActiveEditor())
        editor->paste();
}

namespace {

// The code editor a widget lies in; null for none.
CodeEditor *editorHolding(QWidget *widget)
{
    // Starts with the widget itself and climbs through its parents, so the text area inside an
    // editor, or the editor itself, leads to that editor.
    for (; widget; widget = widget->parentWidget())
        if (auto *editor = qobject_cast<CodeEditor *>(widget))
            return editor;
    return nullptr;
}

// Select All in a widget other than a code editor, as its own keys do it
// (a view with single selection keeps its row).
void selectAllIn(QWidget *widget)
{
    // These widget classes share no selectAll in a common base, so each is tried in turn. A widget
    // of any other kind is left as it is, and so is a combo box that is not editable, having no
    // line edit.
    if (auto *view = qobject_cast<QAbstractItemView *>(widget))
        view->selectAll();
    else if (auto *line = qobject_cast<QLineEdit *>(widget))
        line->selectAll();
    else if (auto *text = qobject_cast<QTextEdit *>(widget))
        text->selectAll();
    else if (auto *plain = qobject_cast<QPlainTextEdit *>(widget))
        plain->selectAll();
    else if (auto *spin = qobject_cast<QAbstractSpinBox *>(widget))
        spin->selectAll();
    else if (auto *combo = qobject_cast<QComboBox *>(widget); combo && combo->lineEdit())
        combo->lineEdit()->selectAll();
}

} // namespace

void EditorManager::selectAll()
{
    // The widget that has the keyboard selects: an editor's text only when
    // the keyboard is in that editor (a field of its own aside), the active
    // editor's when it is nowhere in the program.
    QWidget *focus = QApplication::focusWidget();
    // Focus in an editor of the inactive pane selects there, not in the active editor, which is
    // used only when no widget has the focus.
    CodeEditor *editor = focus ? editorHolding(focus) : getActiveEditor();
    // Two cases go to the widget itself: focus outside every editor, such as in a tree, and focus
    // in a line edit inside an editor. In the second case only the field's text is selected, not
    // the whole source.
    if (focus && (!editor || qobject_cast<QLineEdit *>(focus))) {
        selectAllIn(focus);
        return;
    }
    if (editor)
        editor->selectAll();
}

void EditorManager::doFoldAllInActiveEditor()
{
    if (CodeEditor *editor = getActiveEditor())
        editor->foldAll();
}

void EditorManager::doUnfoldAllInActiveEditor()
{
    if (CodeEditor *editor = getActiveEditor())
        editor->unfoldAll();
}

void EditorManager::doFoldUnannotatedInActiveEditor()
{
    if (CodeEditor *editor = getActiveEditor())
        editor->foldUnannotated();
}

void EditorManager::refreshMarksOnActiveEditor()
{
    if (CodeEditor *editor = getActiveEditor())
        editor->refreshMarks();
}

void EditorManager::setEditorZoom(int percent)
{
    // Limits the value before storing it: 225 becomes 220 and 35 becomes 40. Every zoom action
    // passes through here, so none needs a check of its own.
    if (EditorConfig *config = editorConfig())
        config->setFontZoom(qBound(zoomLeast, percent, zoomMost));
}

void EditorManager::increaseEditorZoom()
{
    if (EditorConfig *config = editorConfig())
        setEditorZoom(config->fontZoom() + zoomStep);
}

void EditorManager::decreaseEditorZoom()
{
    if (EditorConfig *config = editorConfig())
        setEditorZoom(config->fontZoom() - zoomStep);
}

void EditorManager::resetEditorZoom()
{
    setEditorZoom(zoomNormal);
}

void EditorManager::reloadEditorsDisplayingMissingFiles()
{
    // Without a main GUI or its index there is nowhere to look, and the placeholders stay.
    ProjectFilesIndex *index = mMainGUI ? mMainGUI->projectFilesIndex() : nullptr;
    if (!index)
        return;
    for (CodeEditor *editor : openEditors()) {
        // Editors that already show their file are passed over, so the text the user is working on
        // is not loaded again.
        if (!editor->isShowingMissingFile())
            continue;
        const QString localPath = index->findLocalPath(editor->getDebugPath(), true, true);
        // An empty path means the index has no match. The path the editor already has brings
        // nothing new, and reopening it would be wasted work.
        if (localPath.isEmpty() || localPath == editor->getLocalPath())
            continue;
        editor->reopenWithNewLocalPath(localPath, false);
        // Found here, the file is titled and shared as one the program
        // found when it opened it.
        shareDocumentOfSameFile(editor);
        updateTabTitle(editor);
    }
}

#include "moc_editormanager.cpp"
