#pragma once

// The keeper of the open source documents and their code views. The main
// GUI places its code-view containers into the central stack and takes the
// editing, folding, zoom, split and history actions for its menus from it.
// The documents themselves come with the editor layer; this form holds the
// containers, the actions and the signals the shell connects to.

#include <QList>
#include <QMessageBox>
#include <QPair>
#include <QStringList>
#include <QObject>
#include <QPointer>

class CodeEditor;
class MainGUI;
class QAction;
class QTextDocument;
class QWidget;

class EditorManager : public QObject
{
    Q_OBJECT

public:
    explicit EditorManager(MainGUI *gui);
    ~EditorManager() override;

    // The code-view containers (created on first call, parented to
    // `parent`); the main GUI puts them into its central stack.
    QList<QWidget *> codeViewContainers(QWidget *parent);
    QWidget *codeViewContainer() const { return mContainer.data(); }

    CodeEditor *activeEditor() const { return mActiveEditor; }
    bool hasOpenDocuments() const { return false; }
    void connectEditor(CodeEditor *editor);

    // The open documents and the files they are saved to (least form of
    // the editor layer's documents: the manager owns them).
    void addDocument(QTextDocument *document, const QString &path);
    // The files of the documents with unsaved changes, in the order opened.
    QStringList modifiedFiles() const;
    // Asks Save / `alternative` (Discard or Ignore) / Cancel when documents
    // have unsaved changes. Save writes them; false when the user cancels or
    // a file cannot be written (then nothing more is saved). True at once
    // without changes.
    bool promptToSaveModifiedFiles(QMessageBox::StandardButton alternative);
    // Closes every document.
    void closeAll();

    // Action groups for the Edit and View menus, each in menu order.
    QList<QAction *> undoRedoActions() const { return {mUndo, mRedo}; }
    QList<QAction *> clipboardActions() const { return {mCut, mCopy, mPaste}; }
    QList<QAction *> selectAllActions() const { return {mSelectAll}; }
    QList<QAction *> historyActions() const { return {mBack, mForward}; }
    QList<QAction *> foldActions() const { return {mFoldAll, mUnfoldAll, mAutoFold}; }
    QList<QAction *> zoomActions() const { return {mZoomIn, mZoomOut, mZoomReset}; }
    QList<QAction *> whitespaceActions() const { return {mWhitespace}; }
    QList<QAction *> splitActions() const { return {mNoSplit, mHorizontalSplit, mVerticalSplit}; }

signals:
    void docsChanged(CodeEditor *current);
    void editorChanged(CodeEditor *editor);
    void fileSaved(const QString &fileName);

public slots:
    void reloadEditorsDisplayingMissingFiles();

private:
    QAction *makeAction(const QString &text, bool enabled = false);

    MainGUI *mGui = nullptr;
    QList<QPair<QPointer<QTextDocument>, QString>> mDocuments;
    QPointer<QWidget> mContainer;
    CodeEditor *mActiveEditor = nullptr;
    QAction *mUndo = nullptr;
    QAction *mRedo = nullptr;
    QAction *mCut = nullptr;
    QAction *mCopy = nullptr;
    QAction *mPaste = nullptr;
    QAction *mSelectAll = nullptr;
    QAction *mBack = nullptr;
    QAction *mForward = nullptr;
    QAction *mFoldAll = nullptr;
    QAction *mUnfoldAll = nullptr;
    QAction *mAutoFold = nullptr;
    QAction *mZoomIn = nullptr;
    QAction *mZoomOut = nullptr;
    QAction *mZoomReset = nullptr;
    QAction *mWhitespace = nullptr;
    QAction *mNoSplit = nullptr;
    QAction *mHorizontalSplit = nullptr;
    QAction *mVerticalSplit = nullptr;
};
