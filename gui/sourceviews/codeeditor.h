#pragma once

// The widget of one source document in the code view: the text widget,
// a banner strip of notices above it, the panel shown instead when the file
// cannot be read, the find tool bar's place below it, the vi-style handler
// and the version-control annotations. The debugger's source view, the
// assembly viewer and the profiler's source view derive from it.
//
// A document has a debug path (the name the debugger knows it by, used to
// find open editors) and a local path (the file read and written). Lines
// count from 1, columns and positions from 0.

#include <QIcon>
#include <QModelIndex>
#include <QMultiMap>
#include <QPointer>
#include <QString>
#include <QTextEdit>
#include <QWidget>

class CodeEditorBaseWidget;
class JumpCentring;
class MainGUI;
class MissingFileWidget;
class QAction;
class QFrame;
class QLabel;
class QMenu;
class QPushButton;

namespace Scrivel {
class FontSettings;
class HighlighterSettings;
class MimeDatabase;
namespace FakeVim {
class FakeVimHandler;
}
} // namespace Scrivel

namespace version_control {
class AnnotationController;
class Manager;
} // namespace version_control

class EditorConfig;

class CodeEditor : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(int currentLine READ currentLine)
    Q_PROPERTY(QString fileName READ fileName)

public:
    struct BannerEntry
    {
        QString key;
        QString title;
        QString toolTip;
        QIcon icon;
        bool dismissible = false;
    };

    CodeEditor(QObject *mainGUI, bool isSource, QWidget *parent, const char *name, bool savedInSession,
               version_control::Manager *versionControlManager);
    ~CodeEditor() override;

    // The pseudo-document of the assembly viewer; never read as a file.
    static QString disassemblyDocument() { return QStringLiteral("Disassembly"); }

    // Creates the shared highlighter settings and file-type database once;
    // `directory` holds syntax definitions to add to the built-in ones.
    static void initSyntaxDefinitions(const QString &directory);
    static Scrivel::MimeDatabase *mimeDatabase();

    QString getDebugPath() const { return mDebugPath; }
    QString getLocalPath() const { return mLocalPath; }
    QString getPairedFile() const { return mPairedFile; }
    void setPairedFile(const QString &path) { mPairedFile = path; }
    bool isSource() const { return mIsSource; }
    CodeEditorBaseWidget *textWidget() const { return mTextWidget; }
    bool isReadOnly() const;
    void setReadOnly(bool readOnly);
    bool isModified() const;
    bool isEdited() const;
    bool isUndoAvailable() const;
    bool isRedoAvailable() const;
    bool hasSelection() const;
    bool isShowingMissingFile() const;
    // The line a jump asked for while the file is missing, shown once the
    // file is found; 0 when none waits.
    int pendingLine() const { return mPendingJump ? mPendingJumpLine : 0; }
    bool isPythonSource() const;
    QIcon fileIcon() const;
    QString fileName() const;
    bool savedInSession() const { return mSavedInSession; }
    version_control::AnnotationController *annotationController() const { return mAnnotationController; }
    QAction *closeAction() const { return mCloseAction; }
    QAction *externalEditorAction() const { return mExternalEditorAction; }

    // Calls open() again with both paths.
    void revert();

    // --- Saving, external editor, context menu ---
    // Writes the text to the local path; false (with a warning box) when
    // the write failed.
    bool save();
    void saveAs();
    void addStandardContextMenuItems(QMenu *menu);

    // --- Cursor, lines, identifiers ---
    int getLine() const;
    int currentLine() const;
    int getColumn() const;
    void getLineAndColumn(int &line, int &column) const;
    void selectedLines(int &first, int &last) const;
    bool jumpTo(int line, int column, bool announce);
    // From now on a jump's line stays centred while the view's size
    // changes after it, until the user scrolls or moves the cursor.
    void keepJumpedLinesCentred();
    QString currentWord() const;
    QString identifierAt(int pos) const;
    QString selectedText() const;
    // Makes this editor's text the one the find bar searches.
    void makeFindCurrent();
    Q_INVOKABLE QColor getLineHighlight(int line) const;

    // --- Banner and line notes ---
    void pushBanner(const QString &key, const QString &title, const QString &toolTip, const QIcon &icon,
                    bool dismissible);
    void removeBanner(const QString &key);
    void dismissBanner();
    void updateBanner();
    bool hasBanner(const QString &key) const;
    bool isBannerVisible() const;
    // Puts the "This file has been edited." notice in front of the banner
    // and shows it (once; the notice is not stacked twice).
    void showFileEditedMessages();
    // The banner strip above the text.
    QWidget *bannerWidget() const { return mBanner; }
    // The height the editor takes to show `lines` whole lines of its text
    // below the banner, with the sideways scroll bar under them.
    int heightForLines(int lines) const;
    QList<BannerEntry> banners() const { return mBanners; }
    void clearLineNotes();
    // The notes by the line each is marked on now (marks follow their
    // lines through edits).
    QMultiMap<int, QString> lineNotes() const;

    virtual CodeEditor *clone(QWidget *parent) = 0;
    // A clone shows its original's document, edits and all, where both
    // show the file's text: the two panes of a split view are one document.
    // The editor keeps the line it shows.
    void shareDocumentOf(CodeEditor *original);
    // The copy shows where this editor shows: its cursor and scroll bars,
    // or, while the file is missing, the line a jump asked for.
    void placeCopy(CodeEditor *copy) const;

    // --- vi-style commands ---
    Scrivel::FakeVim::FakeVimHandler *fakeVimHandler() const { return mFakeVimHandler; }
    // Opens the vi command line.
    void startCommandInput();

public slots:
    virtual void reopenWithNewLocalPath(const QString &newLocalPath, bool emitLocalPathChanged = true);
    virtual void updateNewerThanBinary();
    virtual void refreshMarks();
    virtual bool open(const QString &localPath, const QString &debugPath);
    virtual void addLineNote(int line, const QString &text);

    void openInExternalEditor();
    void grabFocus();
    void jumpToIdentifierUnderCursor();
    void openPairedFile();
    void foldAll();
    void unfoldAll();
    void foldUnannotated();
    void undo();
    void redo();
    void cut();
    void copy();
    void paste();
    void selectAll();
    void editFile(int line, int column, const QString &content);

signals:
    void selectedLineChanged();
    void cursorPositionChanged();
    void pleaseCloseMe(bool forced);
    void pleaseCloseAllEditors(bool forced);
    void localPathChanged(const QString &localPath);
    void debugPathChanged(const QString &oldPath, const QString &newPath);
    void editorGainedFocus(QWidget *widget);
    void goForwardInNavigationHistory();
    void goBackInNavigationHistory();
    void switchToSiblingEditor(int offset);
    void splitNone();
    void splitHorizontal();
    void splitVertical();
    void focusOnOtherSplit();
    void showEditorOptions();
    void updateFakeVimCommandBuffer(const QString &contents, int cursorPos);
    void requestJumpTo(const QString &file);
    void requestJumpTo(const QString &file, int line);
    void requestFindInFiles(const QString &identifier);
    void modificationChanged(bool modified);
    void launchAssistant(const QString &page);
    void selectionChanged();

protected:
    virtual void applyDisplaySettings(EditorConfig *config);
    virtual void applyHighlighterSettings();
    virtual void adjustFontSettings(Scrivel::FontSettings &settings);
    virtual void jumpToIdentifier(const QString &identifier) = 0;

    MainGUI *mainGUI() const;
    // The main window that made the editor; null once it is gone.
    QObject *owner() const { return mMainGUI.data(); }

protected slots:
    virtual void configChanged(const QString &what);
    virtual void reload();
    virtual void contextMenuRequested(int line, int pos, QMenu *contextMenu);
    virtual void markRequested(int line, Qt::KeyboardModifiers modifiers, Qt::MouseButton button);
    virtual void markContextMenuRequested(int line, QMenu *contextMenu);
    virtual void markToolTipRequested(const QPoint &point, int line);
    virtual void toolTipRequested(const QPoint &point, int textPosition, int line, int charnum);
    virtual void annotationClicked(int annotationId, int line, const QModelIndex &index,
                                   Qt::KeyboardModifiers modifiers, Qt::MouseButton button);
    virtual void annotationContextMenuRequested(int annotationId, int line, const QModelIndex &index,
                                                QMenu *contextMenu);

    void clickRequestJumpToIdentifier(int line, int pos);
    void updateCursorOnIdentifier(int pos);
    void restoreCachedIdentifier();

private slots:
    void receiveCloseEditorActionTriggered();
    void selectionPositionChanged();
    void receiveRequestFontZoom(int step);
    void receiveRequestFontZoomReset();
    void receiveContentsChanged();
    void bannerCloseButtonClicked();

    void receiveFakeVimShowExtrainformation(const QString &text);
    void receiveFakeVimChangeSelection(const QList<QTextEdit::ExtraSelection> &selection);
    void receiveFakeVimMoveToMatchingParenthesis(bool *moved, bool *forward, QTextCursor *cursor);
    void receiveFakeVimIndentRegion(int beginLine, int endLine, QChar typedChar);
    void receiveFakeVimCheckForElectricCharacter(bool *result, QChar c);
    void receiveFakeVimHasBlockSelection(bool *on);
    void receiveFakeVimWindowCommand(int key);
    void receiveFakeVimFind(bool reverse);
    void receiveFakeVimExCommand(bool *handled, const QString &cmd, bool hasBang, const QString &args, int count);

private:
    void buildActions();
    void connectTextWidget();
    void connectDocument();
    void buildBanner();
    void showMissingFile();
    void showText();
    void addNoteMark(int line, const QString &text);
    void followNoteMarks();
    void clearNoteMarks();
    void applyFontSettings(EditorConfig *config);
    void connectFakeVimHandler();
    // The ":w" family: writes this document, or every open one.
    bool writeFromFakeVim(bool all);

    CodeEditorBaseWidget *mTextWidget = nullptr;
    QAction *mCloseAction = nullptr;
    QAction *mExternalEditorAction = nullptr;
    bool mIsSource = false;
    bool mLoading = false;
    QString mDebugPath;
    QString mLocalPath;
    QString mPairedFile;
    QString mCachedIdentifier;
    int mFirstSelectedLine = -1;
    int mLastSelectedLine = -1;
    Scrivel::FakeVim::FakeVimHandler *mFakeVimHandler = nullptr;
    QMultiMap<int, QString> mLineNotes;
    QWidget *mMissingFilePanel = nullptr;
    QPointer<MissingFileWidget> mMissingFileWidget;
    QWidget *mBanner = nullptr;
    // The line below the text.
    QFrame *mRule = nullptr;
    QLabel *mBannerIcon = nullptr;
    QLabel *mBannerText = nullptr;
    QPushButton *mBannerDismissButton = nullptr;
    QList<BannerEntry> mBanners;
    bool mPendingJump = false;
    JumpCentring *mJumpCentring = nullptr;
    int mPendingJumpLine = 0;
    int mPendingJumpColumn = 0;
    version_control::AnnotationController *mAnnotationController = nullptr;
    version_control::Manager *mVersionControlManager = nullptr;
    QPointer<QObject> mMainGUI;
    bool mSavedInSession = false;
};
