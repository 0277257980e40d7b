#pragma once

// The keeper of a main GUI's open source documents: the code-view area (a
// splitter with two stacks of tabbed containers, the second one shown only
// while the view is split), the navigation history, and the source-file and
// editing actions the main GUI puts into its menus and tool bars, with the
// rules that enable them.

#include "common/position.h"

#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QStringList>

class CodeEditor;
class CodeViewContainerProxy;
class MainGUI;
class NavigationHistory;
class QAction;
class QActionGroup;
class QDockWidget;
class QSplitter;
class QStackedWidget;
class QWidget;

class EditorManager : public QObject
{
    Q_OBJECT

public:
    explicit EditorManager(MainGUI *mainGUI);
    ~EditorManager() override;

    // Builds the code-view area inside the main GUI's central stack; called
    // once after construction.
    void createViews(QStackedWidget *stack);

    CodeEditor *getActiveEditor() const;
    CodeEditor *activeEditor() const { return getActiveEditor(); }
    // Takes a new editor into the views (and its clone into the second
    // container when the view is split and still empty).
    void addEditor(CodeEditor *editor);
    void connectEditor(CodeEditor *editor);
    // Asks Save All / `dropButton` (Discard or Ignore) / Cancel when
    // documents have unsaved changes; true when the caller may go on.
    // False when the user cancels or a save failed (the editor says why).
    bool promptToSaveModifiedFiles(QMessageBox::StandardButton dropButton);
    // The first container's editors, then the second's.
    QList<CodeEditor *> openEditors() const;
    CodeEditor *editorForPath(const QString &debugPath) const;
    bool hasDocuments() const;
    bool hasOpenDocuments() const { return hasDocuments(); }
    bool hasModifiedEditors() const;
    // The active editor's debug path, line and column; an empty position
    // without an active editor.
    Position currentPosition() const;
    void recordJump(const QString &debugPath, int line, int column, Position from);
    void closeAllAndClearHistory();
    bool savedFilesContain(const QString &localPath) const;
    void showViewer();
    void hideViewer();
    void setAutoFoldAction(bool visible, const QString &text);
    void updateNewerThanBinaryInAllEditors();

    NavigationHistory *navigationHistory() const { return mNavigationHistory; }
    QSplitter *codeViewSplitter() const { return mCodeViewSplitter; }
    CodeViewContainerProxy *codeViewer1() const { return mCodeViewer1; }
    CodeViewContainerProxy *codeViewer2() const { return mCodeViewer2; }
    CodeViewContainerProxy *activeViewer() const { return mActiveViewer; }
    // The first stack: where the main GUI shows its information pages.
    CodeViewContainerProxy *codeViewContainer() const { return mCodeViewer1; }

    bool isSplit() const;
    bool isSplitHorizontal() const;
    bool isSplitVertical() const;

    // Action groups for the Edit and View menus, each in menu order.
    QList<QAction *> undoRedoActions() const { return {mUndoAction, mRedoAction}; }
    QList<QAction *> clipboardActions() const { return {mCutAction, mCopyAction, mPasteAction}; }
    QList<QAction *> selectAllActions() const { return {mSelectAllAction}; }
    QList<QAction *> historyActions() const { return {mBackAction, mForwardAction}; }
    QList<QAction *> foldActions() const { return {mFoldAllAction, mUnfoldAllAction, mAutoFoldAction}; }
    QList<QAction *> zoomActions() const { return {mZoomInAction, mZoomOutAction, mZoomResetAction}; }
    QList<QAction *> whitespaceActions() const { return {mShowWhitespaceAction}; }
    QList<QAction *> splitActions() const { return {mSplitOffAction, mSplitVerticalAction, mSplitHorizontalAction}; }

    // Read directly by the main GUIs for their menus and tool bars.
    QAction *mUndoAction = nullptr;
    QAction *mRedoAction = nullptr;
    QAction *mCutAction = nullptr;
    QAction *mCopyAction = nullptr;
    QAction *mPasteAction = nullptr;
    QAction *mSelectAllAction = nullptr;
    QAction *mOpenAction = nullptr;
    QAction *mSaveAction = nullptr;
    QAction *mSaveAsAction = nullptr;
    QAction *mSaveAllAction = nullptr;
    QAction *mRevertAction = nullptr;
    QAction *mCloseAction = nullptr;
    QAction *mCloseAllAction = nullptr;
    QAction *mSplitOffAction = nullptr;
    QAction *mSplitHorizontalAction = nullptr; // "&Vertical split": side by side
    QAction *mSplitVerticalAction = nullptr;   // "&Horizontal split": one above the other
    QActionGroup *mSplitActionGroup = nullptr;
    QAction *mShowWhitespaceAction = nullptr;
    QAction *mFoldAllAction = nullptr;
    QAction *mUnfoldAllAction = nullptr;
    QAction *mAutoFoldAction = nullptr;
    QAction *mZoomInAction = nullptr;
    QAction *mZoomOutAction = nullptr;
    QAction *mZoomResetAction = nullptr;
    QAction *mBackAction = nullptr;
    QAction *mForwardAction = nullptr;

signals:
    void editorChanged(CodeEditor *editor);
    void docsChanged(CodeEditor *current);
    void fileSaved(const QString &filePath);

public slots:
    // Closes every page at once, asking nothing: callers that must ask
    // call promptToSaveModifiedFiles first.
    void closeAll(bool force);
    void closeAll();
    // File > Close All Source Files.
    void closeAllSourceFiles();
    // Asks once about the unsaved text of every open document, unless
    // forced, then closes every page; Cancel, or a save that failed, keeps
    // every page, its text and the split.
    void closeAllAfterAsking(bool force);
    void reloadEditorsDisplayingMissingFiles();
    void goBackInNavigationHistory();
    void goForwardsInNavigationHistory();
    void clearSavedFilesList();
    void refreshMarksOnActiveEditor();
    void configChanged();
    void onEditorModificationChanged(bool modified);
    void updateActionsEnabled();
    void doFoldAllInActiveEditor();
    void doUnfoldAllInActiveEditor();
    void doFoldUnannotatedInActiveEditor();
    void setActiveViewer(CodeViewContainerProxy *viewer);
    void setActiveViewerFromChild(QWidget *widget);
    void increaseEditorZoom();
    void decreaseEditorZoom();
    void resetEditorZoom();
    void selectAdjacentEditor(int num);
    void currentEditorChanged(QWidget *widget);
    void lastEditorClosed();
    void openFile();
    void saveFile();
    void saveFileAs();
    void saveAllFiles();
    void revertFile();
    void closeFile();
    void undo();
    void redo();
    void cut();
    void copy();
    void paste();
    void selectAll();
    void splitCodeViewOff();
    void splitCodeViewHorizontal();
    void splitCodeViewVertical();
    void toggleSplitCodeView();
    void splitCodeViewToggleActiveView();
    void toggleSplitCodeViewOrientation();

private:
    void createActions();
    void createFileActions();
    void createEditActions();
    void createViewActions();
    QAction *makeAction(const QString &text, void (EditorManager::*slot)());
    void connectViewer(CodeViewContainerProxy *viewer);
    void goInNavigationHistory(bool back);
    void setEditorZoom(int percent);
    void cloneIntoSecondViewer(CodeEditor *editor);
    // One file is one document: an editor that has just read a file another
    // editor shows (the other pane of a split view) shows that editor's
    // document, edits and all, in place of its own.
    void shareDocumentOfSameFile(CodeEditor *editor);
    void updateTabTitle(CodeEditor *editor);
    void checkSplitActionForState();
    // The code-view area's least height: room for a few lines in each pane
    // while they lie one above the other.
    void keepRoomForLines();
    // The room of the window's docks when the split begins, given back to
    // them when it ends: what the split took for its panes returns to the
    // docks, not to the code view.
    void rememberDockRoom();
    void giveBackDockRoom();

    struct DockRoom
    {
        QPointer<QDockWidget> dock;
        Qt::DockWidgetArea area = Qt::NoDockWidgetArea;
        QSize size;
    };

    MainGUI *mMainGUI = nullptr;
    NavigationHistory *mNavigationHistory = nullptr;
    QSplitter *mCodeViewSplitter = nullptr;
    CodeViewContainerProxy *mCodeViewer1 = nullptr;
    CodeViewContainerProxy *mCodeViewer2 = nullptr;
    CodeViewContainerProxy *mActiveViewer = nullptr;
    QStringList mSavedFiles;
    QList<DockRoom> mDockRoomBeforeSplit;
};
