/*
 * Wraps the text widget that shows one file, together with its banner, find bar, vim handler and
 * version control annotations. The constructor builds and connects the parts; open then reads the
 * file through the active portal and shows either its text or a panel for a missing file. Settings
 * come from the shared editor configuration through configChanged. Two editors can show one
 * document: shareDocumentOf swaps it in and restores the view, while placeCopy gives a copy the
 * cursor and scroll position of its source. The syntax settings and the MIME database are made
 * once for the whole process.
 */
#include "gui/sourceviews/codeeditor.h"

#include "gui/sourceviews/codeeditorsupport.h"

#include "editor/editordocument.h"
#include "editor/editorsettings.h"
#include "editor/fakevimhandler.h"
#include "editor/find.h"
#include "editor/textblockuserdata.h"
#include "gui/codeeditorbasewidget.h"
#include "gui/maingui.h"
#include "gui/marginicons.h"
#include "gui/projectfiles/projectfiles.h"
#include "gui/projectfiles/sourcefileclassification.h"
#include "gui/missingfilewidget.h"
#include "gui/vcs/annotationcontroller.h"
#include "gui/vcs/versioncontrolmanager.h"
#include "portal/remotefileinfo.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTextBlock>
#include <QVBoxLayout>
#include <QtMath>

#include <utility>

namespace {

// Both live for the whole process once made.
Scrivel::HighlighterSettings *s_highlighterSettings = nullptr;
Scrivel::MimeDatabase *s_mimeDatabase = nullptr;

// The configuration section this editor follows; connecting, filtering in configChanged and
// disconnecting must all use the same name.
const char editorConfigKey[] = "editor";
const int minimumFontZoom = 20;

// Reads a document's file through the active portal, as open() does.
bool readThroughPortal(const QString &fileName, QString &text, QString *errorString)
{
    Portal *portal = Portal::activePortal();
    return portal && portal->readTextFile(fileName, text, errorString) == 0;
}

} // namespace

using codeeditor_support::activePortalIsRemote;
using codeeditor_support::currentEditorConfig;

CodeEditor::CodeEditor(QObject *mainGUI, bool isSource, QWidget *parent, const char *name, bool savedInSession,
                       version_control::Manager *versionControlManager)
    : QWidget(parent), mIsSource(isSource), mVersionControlManager(versionControlManager), mMainGUI(mainGUI),
      mSavedInSession(savedInSession)
{
    // The manager is dereferenced below to create the annotation controller, so null is not
    // allowed.
    Q_ASSERT(versionControlManager);
    setObjectName(QString::fromLatin1(name));
    // An accepted close() deletes the editor, so whoever keeps a pointer to it must expect it to
    // go.
    setAttribute(Qt::WA_DeleteOnClose);

    auto *outer = new QHBoxLayout;
    auto *column = new QVBoxLayout;
    // Both pointers are cast to one type because the braced list of a range-for needs entries of a
    // single type.
    for (QBoxLayout *box : {static_cast<QBoxLayout *>(outer), static_cast<QBoxLayout *>(column)}) {
        box->setContentsMargins(0, 0, 0, 0);
        box->setSpacing(0);
    }

    // Must come before the text widget, which is given the database, and before
    // applyHighlighterSettings, which does nothing without settings.
    if (!s_mimeDatabase)
        initSyntaxDefinitions(QString());
    mTextWidget = new CodeEditorBaseWidget(s_mimeDatabase, this);
    mTextWidget->setReadOnly(true);
    mTextWidget->setScrollWheelZoomingEnabled(true);
    mTextWidget->editorDocument()->setReader(readThroughPortal);
    applyHighlighterSettings();

    auto *find = new Scrivel::BaseTextFind(mTextWidget);
    connect(find, &Scrivel::BaseTextFind::highlightAllRequested, mTextWidget,
            &Scrivel::BaseScrivelWidget::highlightSearchResults);
    connect(find, &Scrivel::BaseTextFind::findScopeChanged, mTextWidget, &Scrivel::BaseScrivelWidget::setFindScope);
    auto *aggregate = new Scrivel::Aggregate(mTextWidget);
    aggregate->add(find);
    aggregate->add(mTextWidget);

    buildActions();
    connectTextWidget();

    mMissingFilePanel = new QWidget(this);
    auto *panelBox = new QVBoxLayout(mMissingFilePanel);
    panelBox->setContentsMargins(0, 0, 0, 0);
    panelBox->setSpacing(0);
    mMissingFilePanel->hide();
    mRule = new QFrame(this);
    mRule->setFrameStyle(QFrame::HLine | QFrame::Raised);
    buildBanner();

    // The panel and the text widget take turns in the column: showText and showMissingFile hide
    // one and show the other. The banner is shown or hidden independently of them.
    column->addWidget(mMissingFilePanel);
    column->addWidget(mBanner);
    column->addWidget(mTextWidget);
    column->addWidget(new Scrivel::FindToolBarPlaceHolder(mTextWidget, this));
    column->addWidget(mRule);
    outer->addLayout(column);
    setLayout(outer);

    mFakeVimHandler = new Scrivel::FakeVim::FakeVimHandler(mTextWidget, this);
    connectFakeVimHandler();
    mFakeVimHandler->installEventFilter();

    // The widget starts read-only; here only source editors become editable and report changes.
    // open makes the widget read-only again for a file that is not writable.
    if (mIsSource) {
        mTextWidget->setReadOnly(false);
        connect(mTextWidget, &Scrivel::BaseScrivelWidget::contentsChanged, this, &CodeEditor::receiveContentsChanged);
    }
    connectDocument();
    mTextWidget->setLineAnnotationVisible(true);
    mAnnotationController = mVersionControlManager->createAnnotationController(this, mTextWidget);
    connect(mTextWidget, &QPlainTextEdit::selectionChanged, this, &CodeEditor::selectionChanged);

    if (KyrConfig *config = KyrConfig::instance())
        config->connectChanged(QString::fromLatin1(editorConfigKey), this, SLOT(configChanged(QString)));
    // Applies the current settings once, through the same path as later changes.
    configChanged(QString::fromLatin1(editorConfigKey));
}

CodeEditor::~CodeEditor()
{
    if (KyrConfig *config = KyrConfig::instance())
        config->disconnectChanged(QString::fromLatin1(editorConfigKey), this, SLOT(configChanged(QString)));
}

void CodeEditor::buildActions()
{
    mCloseAction = new QAction(tr("Close"), this);
    mCloseAction->setShortcutContext(Qt::WidgetShortcut);
    mCloseAction->setShortcut(QKeySequence::Close);
    connect(mCloseAction, &QAction::triggered, this, &CodeEditor::receiveCloseEditorActionTriggered);

    mExternalEditorAction = new QAction(tr("Open in external editor"), this);
    // The portal is asked here only, when the editor is built.
    mExternalEditorAction->setEnabled(!activePortalIsRemote());
    connect(mExternalEditorAction, &QAction::triggered, this, &CodeEditor::openInExternalEditor);
}

// These connections hang on the widget and outlive a change of document, so they are made once.
// Those that hang on the document are in connectDocument.
void CodeEditor::connectTextWidget()
{
    CodeEditorBaseWidget *w = mTextWidget;
    connect(w, &QPlainTextEdit::selectionChanged, this, &CodeEditor::selectionPositionChanged);
    connect(w, &QPlainTextEdit::cursorPositionChanged, this, &CodeEditor::selectionPositionChanged);
    connect(w, &Scrivel::BaseScrivelWidget::requestFontZoom, this, &CodeEditor::receiveRequestFontZoom);
    connect(w, &Scrivel::BaseScrivelWidget::requestZoomReset, this, &CodeEditor::receiveRequestFontZoomReset);
    connect(w, &CodeEditorBaseWidget::editorGainedFocus, this, &CodeEditor::editorGainedFocus);
    connect(w, &CodeEditorBaseWidget::editorGainedFocus, this, &CodeEditor::makeFindCurrent);
    connect(w, &Scrivel::BaseScrivelWidget::escapeKeyPressed, Scrivel::FindSystem::instance(),
            &Scrivel::FindSystem::closeFindToolBar);
    connect(w, &Scrivel::BaseScrivelWidget::goBackInNavigationHistory, this, &CodeEditor::goBackInNavigationHistory);
    connect(w, &Scrivel::BaseScrivelWidget::goForwardInNavigationHistory, this,
            &CodeEditor::goForwardInNavigationHistory);
    connect(w, &QPlainTextEdit::cursorPositionChanged, this, &CodeEditor::cursorPositionChanged);
    connect(w, &CodeEditorBaseWidget::clickRequestJumpToIdentifier, this, &CodeEditor::clickRequestJumpToIdentifier);
    connect(w, &CodeEditorBaseWidget::updateCursorOnIdentifier, this, &CodeEditor::updateCursorOnIdentifier);
    connect(w, &CodeEditorBaseWidget::restoreCachedIdentifier, this, &CodeEditor::restoreCachedIdentifier);
    connect(w, &CodeEditorBaseWidget::contextMenuRequested, this, &CodeEditor::contextMenuRequested);
    connect(w, &Scrivel::BaseScrivelWidget::markRequested, this, &CodeEditor::markRequested);
    connect(w, &Scrivel::BaseScrivelWidget::markContextMenuRequested, this, &CodeEditor::markContextMenuRequested);
    connect(w, &Scrivel::BaseScrivelWidget::markTooltipRequested, this, &CodeEditor::markToolTipRequested);
    connect(w, &Scrivel::BaseScrivelWidget::tooltipRequested, this, &CodeEditor::toolTipRequested);
    connect(w, &Scrivel::BaseScrivelWidget::annotationContextMenuRequested, this,
            &CodeEditor::annotationContextMenuRequested);
    connect(w, &Scrivel::BaseScrivelWidget::annotationClicked, this, &CodeEditor::annotationClicked);
}

// Called by the constructor and again by shareDocumentOf, since the shared document and its layout
// are other objects, whose signals do not reach this editor yet.
void CodeEditor::connectDocument()
{
    QTextDocument *document = mTextWidget->document();
    connect(document->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            &CodeEditor::selectionPositionChanged);
    if (mIsSource)
        connect(document, &QTextDocument::modificationChanged, this, &CodeEditor::modificationChanged);
}

void CodeEditor::shareDocumentOf(CodeEditor *original)
{
    // A missing file on either side leaves no text to share.
    if (!original || original == this || isShowingMissingFile() || original->isShowingMissingFile())
        return;
    // A file found after a jump was read at the jump's line: the same file
    // in another pane is that line too.
    const QTextCursor before = mTextWidget->textCursor();
    // Line, column and scroll values are read before the swap; afterwards the cursor and the bars
    // belong to the new document.
    const int line = before.blockNumber();
    const int column = before.positionInBlock();
    const int horizontal = mTextWidget->horizontalScrollBar()->value();
    const int vertical = mTextWidget->verticalScrollBar()->value();
    mTextWidget->shareDocumentOf(original->mTextWidget);
    connectDocument();
    const QTextBlock block = mTextWidget->document()->findBlockByNumber(line);
    if (block.isValid()) {
        QTextCursor cursor(block);
        // A block's length counts its separator, so length() - 1 is the end of the line: column 12
        // in a line of 5 characters becomes 5.
        cursor.setPosition(block.position() + qMin(column, block.length() - 1));
        mTextWidget->setTextCursor(cursor);
        // The scroll bars come after the cursor, since setTextCursor can itself scroll the view to
        // make the cursor visible.
        mTextWidget->horizontalScrollBar()->setValue(horizontal);
        mTextWidget->verticalScrollBar()->setValue(vertical);
        // A scroll bar clamps to its range. If the old value is out of reach, the cursor is
        // centred instead, so that it is in view.
        if (mTextWidget->verticalScrollBar()->value() != vertical)
            mTextWidget->centerCursor();
    }
    // The marks were made on the editor's own text, which has gone with
    // them: the breakpoints and notes are marked again on the shared one.
    refreshMarks();
    // The document was modified before this editor connected to it, so no change signal announces
    // that state here.
    if (original->isModified())
        showFileEditedMessages();
}

void CodeEditor::placeCopy(CodeEditor *copy) const
{
    if (!copy)
        return;
    // A copy that lacks its file as well takes over the waiting jump, which reopenWithNewLocalPath
    // performs once a file is chosen.
    if (mPendingJump && copy->isShowingMissingFile()) {
        copy->mPendingJump = true;
        copy->mPendingJumpLine = mPendingJumpLine;
        copy->mPendingJumpColumn = mPendingJumpColumn;
    }
    CodeEditorBaseWidget *to = copy->mTextWidget;
    const int position = mTextWidget->textCursor().position();
    // characterCount() includes the final separator: a text of 5 characters has a count of 6 and
    // the positions 0 to 5. A copy whose text is too short keeps its own cursor.
    if (position < to->document()->characterCount()) {
        QTextCursor cursor = to->textCursor();
        cursor.setPosition(position);
        to->setTextCursor(cursor);
    }
    const std::pair<QScrollBar *, QScrollBar *> bars[] = {
        {mTextWidget->horizontalScrollBar(), to->horizontalScrollBar()},
        {mTextWidget->verticalScrollBar(), to->verticalScrollBar()}};
    for (const auto &[from, into] : bars) {
        // A value at or past the copy's maximum leaves that bar where it is.
        if (from->value() < into->maximum())
            into->setValue(from->value());
    }
}

// Adds up the text and what surrounds it. With 10 lines of 15 pixels, a document margin of 4, a
// frame of 1 and a scroll bar of 14, the text part is 150 + 8 + 2 + 14 = 174. The banner's height
// is added even while the banner is hidden.
int CodeEditor::heightForLines(int lines) const
{
    const QTextDocument *document = mTextWidget->document();
    const int text = lines * mTextWidget->fontMetrics().lineSpacing() + 2 * qCeil(document->documentMargin())
                     + 2 * mTextWidget->frameWidth() + mTextWidget->horizontalScrollBar()->sizeHint().height();
    return mBanner->sizeHint().height() + text + mRule->sizeHint().height();
}

void CodeEditor::buildBanner()
{
    mBanner = new QWidget(this);
    mBanner->setObjectName(QStringLiteral("banner"));
    auto *box = new QHBoxLayout(mBanner);
    box->setContentsMargins(5, 5, 5, 5);
    box->setSpacing(10);
    mBannerIcon = new QLabel(mBanner);
    mBannerText = new QLabel(mBanner);
    mBannerDismissButton = new QPushButton(tr("Dismiss"), mBanner);
    mBannerDismissButton->setIcon(QIcon::fromTheme(QStringLiteral("window-close")).pixmap(16, 16));
    connect(mBannerDismissButton, &QPushButton::clicked, this, &CodeEditor::bannerCloseButtonClicked);
    box->addWidget(mBannerIcon);
    box->addWidget(mBannerText);
    box->addStretch(1);
    box->addWidget(mBannerDismissButton);
    // A plain child widget does not fill its background by default; without this the Window brush
    // set below would not show.
    mBanner->setAutoFillBackground(true);
    QPalette pal = mBanner->palette();
    const QBrush window = pal.brush(QPalette::ToolTipBase);
    const QBrush text = pal.brush(QPalette::ToolTipText);
    // Set for all three groups, so that the banner keeps its tooltip colours when the window loses
    // focus or the widget is disabled.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        pal.setBrush(group, QPalette::Window, window);
        pal.setBrush(group, QPalette::WindowText, text);
    }
    mBanner->setPalette(pal);
    mBanner->hide();
}

// Creates whichever of the two objects is still missing and does nothing once both exist.
// `directory` therefore counts only in the call that creates the settings: a caller with a
// directory of its own must come before the first editor is built.
void CodeEditor::initSyntaxDefinitions(const QString &directory)
{
    if (s_highlighterSettings && s_mimeDatabase)
        return;
    if (!s_highlighterSettings) {
        s_highlighterSettings = new Scrivel::HighlighterSettings;
        s_highlighterSettings->setAlertWhenNoDefinition(true);
        s_highlighterSettings->setDefinitionFilesPath(directory);
        s_highlighterSettings->guessFallbackDefinitionFilesPath();
    }
    if (!s_mimeDatabase)
        s_mimeDatabase = new Scrivel::MimeDatabase;
    Scrivel::initSyntaxHighlighter(s_mimeDatabase, *s_highlighterSettings);
}

Scrivel::MimeDatabase *CodeEditor::mimeDatabase()
{
    // Null until initSyntaxDefinitions has run.
    return s_mimeDatabase;
}

MainGUI *CodeEditor::mainGUI() const
{
    // Null when the stored object is not a MainGUI, so callers must check.
    return qobject_cast<MainGUI *>(mMainGUI.data());
}

// --- Queries ------------------------------------------------------------------

bool CodeEditor::isReadOnly() const
{
    return mTextWidget->isReadOnly();
}

void CodeEditor::setReadOnly(bool readOnly)
{
    mTextWidget->setReadOnly(readOnly);
}

bool CodeEditor::isModified() const
{
    // While open runs, replacing the text must not look like an edit by the user.
    return !mLoading && mTextWidget->document()->isModified();
}

bool CodeEditor::isEdited() const
{
    // An editor marked as saved in the session counts as edited even while its document is
    // unmodified.
    return mSavedInSession || isModified();
}

bool CodeEditor::isUndoAvailable() const
{
    return mTextWidget->document()->isUndoAvailable();
}

bool CodeEditor::isRedoAvailable() const
{
    return mTextWidget->document()->isRedoAvailable();
}

bool CodeEditor::hasSelection() const
{
    return mTextWidget->textCursor().hasSelection();
}

bool CodeEditor::isShowingMissingFile() const
{
    // isHidden() tells whether the panel itself was hidden. isVisible() would also be false
    // whenever a parent is not shown, as in a background tab.
    return !mMissingFilePanel->isHidden() && mMissingFileWidget;
}

bool CodeEditor::isPythonSource() const
{
    return mIsSource && fileName().endsWith(QLatin1String(".py"));
}

QIcon CodeEditor::fileIcon() const
{
    return fileTypeIcon(mLocalPath.isEmpty() ? mDebugPath : mLocalPath, false);
}

// The name comes from the portal, so without an active one it is empty and isPythonSource answers
// false.
QString CodeEditor::fileName() const
{
    const QString path = mLocalPath.isEmpty() ? mDebugPath : mLocalPath;
    Portal *portal = Portal::activePortal();
    if (path.isEmpty() || !portal)
        return QString();
    return portal->getFileInfo(path).fileName;
}

// --- Settings -------------------------------------------------------------------

void CodeEditor::configChanged(const QString &what)
{
    if (what != QLatin1String(editorConfigKey))
        return;
    EditorConfig *config = currentEditorConfig();
    applyDisplaySettings(config);
    applyFontSettings(config);
    Scrivel::TabSettings tabs = mTextWidget->tabSettings();
    // Without a configuration the tab size goes back to the default of TabSettings instead of
    // keeping the last value.
    tabs.tabSize = config ? config->tabSize() : Scrivel::TabSettings().tabSize;
    mTextWidget->setTabSettings(tabs);
}

void CodeEditor::applyDisplaySettings(EditorConfig *config)
{
    // Every editor shows the same fixed values; only the whitespace
    // visualisation is a setting.
    Scrivel::DisplaySettings display;
    display.displayLineNumbers = true;
    display.textWrapping = false;
    display.showWrapColumn = false;
    display.wrapColumn = 80;
    display.displayFoldingMarkers = true;
    display.highlightCurrentLine = true;
    display.visualizeWhitespace = config && config->showWhitespace();
    mTextWidget->setDisplaySettings(display);
}

void CodeEditor::applyFontSettings(EditorConfig *config)
{
    Scrivel::FontSettings fonts;
    if (config) {
        fonts.antialias = config->antiAliasCodeViewer();
        fonts.fontSize = config->fontSize();
        fonts.fontZoom = config->fontZoom();
        fonts.family = config->fontFamily();
        fonts.colourScheme = config->colourScheme();
    }
    // Runs between reading the configuration and handing the fonts to the widget, so a change made
    // by this hook overrides the configured value.
    adjustFontSettings(fonts);
    mTextWidget->setBaseFontSettings(fonts);
    mTextWidget->configure();
}

void CodeEditor::applyHighlighterSettings()
{
    if (s_highlighterSettings)
        mTextWidget->setHighlighterSettings(*s_highlighterSettings);
}

void CodeEditor::adjustFontSettings(Scrivel::FontSettings &) {}

// Changes the shared configuration, not this widget. From a zoom of 25 a step of -10 would give 15
// and is held at 20; from 100 a step of 10 gives 110.
void CodeEditor::receiveRequestFontZoom(int step)
{
    if (EditorConfig *config = currentEditorConfig())
        config->setFontZoom(qMax(minimumFontZoom, config->fontZoom() + step));
}

void CodeEditor::receiveRequestFontZoomReset()
{
    if (EditorConfig *config = currentEditorConfig())
        config->setFontZoom(100);
}

// --- Opening --------------------------------------------------------------------

bool CodeEditor::open(const QString &localPath, const QString &debugPath)
{
    // The old value is put back at the end instead of plain false, so that a nested call leaves
    // the outer one still loading.
    const bool wasLoading = mLoading;
    mLoading = true;
    mLocalPath = localPath.isEmpty() ? debugPath : localPath;
    mDebugPath = debugPath.isEmpty() ? localPath : debugPath;
    const bool pseudoDocument = mLocalPath == disassemblyDocument();

    // The state a missing file left is the missing file's, not the
    // editor's: a file found in its place starts as the editor does.
    bool readOnly = isShowingMissingFile() ? !mIsSource : mTextWidget->isReadOnly();
    bool loaded = false;
    Portal *portal = Portal::activePortal();
    if (!mLocalPath.isEmpty() && portal && !pseudoDocument) {
        const RemoteFileInfo info = portal->getFileInfo(mLocalPath);
        // This only tightens: a writable file does not lift a read-only state the text widget
        // already had.
        if (!info.isWritable)
            readOnly = true;
        QString text;
        if (info.isReadable && portal->readTextFile(mLocalPath, text) == 0)
            loaded = mTextWidget->openBuffer(QStringList(text), mDebugPath);
        if (loaded)
            mTextWidget->editorDocument()->setFileName(mLocalPath);
    }
    mTextWidget->setReadOnly(readOnly);

    if (loaded) {
        mTextWidget->setMarksVisible(mIsSource);
        showText();
    } else if (!pseudoDocument) {
        showMissingFile();
    }
    mFakeVimHandler->setCurrentFileName(localPath.isEmpty() ? debugPath : localPath);
    setWindowTitle(mLocalPath);
    mAnnotationController->setFilePath(mLocalPath);
    mLoading = wasLoading;
    return loaded;
}

void CodeEditor::showText()
{
    mTextWidget->show();
    mMissingFilePanel->hide();
    // deleteLater, because this can run inside the panel widget's own localPathSelected signal, by
    // way of reopenWithNewLocalPath and open; a direct delete would destroy the sender in the
    // middle of its signal.
    if (mMissingFileWidget)
        mMissingFileWidget->deleteLater();
    mMissingFileWidget = nullptr;
}

void CodeEditor::showMissingFile()
{
    mTextWidget->hide();
    mMissingFilePanel->show();
    // A panel left from an earlier failure is replaced.
    if (mMissingFileWidget)
        mMissingFileWidget->deleteLater();
    // Made anew with the debug path as it is now, since open may have changed it after an earlier
    // failure.
    mMissingFileWidget = new MissingFileWidget(mDebugPath, this);
    mMissingFilePanel->layout()->addWidget(mMissingFileWidget);
    // The user chose the file to read it: the keyboard goes to its text,
    // from the banner that had it.
    connect(mMissingFileWidget, &MissingFileWidget::localPathSelected, this, [this](const QString &path) {
        reopenWithNewLocalPath(path);
        if (!isShowingMissingFile())
            mTextWidget->setFocus(Qt::OtherFocusReason);
    });
    connect(mMissingFileWidget, &MissingFileWidget::goBackInNavigationHistory, this,
            &CodeEditor::goBackInNavigationHistory);
    connect(mMissingFileWidget, &MissingFileWidget::goForwardInNavigationHistory, this,
            &CodeEditor::goForwardInNavigationHistory);
    connect(mMissingFileWidget, &MissingFileWidget::launchAssistant, this, &CodeEditor::launchAssistant);
}

// Tries another local file for the same debug path. The signal carries mLocalPath instead of the
// argument, because open replaces an empty path by the debug path.
void CodeEditor::reopenWithNewLocalPath(const QString &newLocalPath, bool emitLocalPathChanged)
{
    open(newLocalPath, mDebugPath);
    if (mPendingJump) {
        // Cleared before the jump, so that a pending jump recorded during jumpTo would not be
        // wiped afterwards.
        mPendingJump = false;
        jumpTo(mPendingJumpLine, mPendingJumpColumn, true);
    }
    if (emitLocalPathChanged)
        emit localPathChanged(mLocalPath);
}

void CodeEditor::reload()
{
    QString ignored;
    // The document reads its file through the reader set in the constructor. The marks belong to
    // the text as it was, so they are refreshed after the reload and not before.
    mTextWidget->editorDocument()->reload(&ignored);
    refreshMarks();
}

void CodeEditor::revert()
{
    // The saved text is read again where the user was in it: the cursor's
    // line and column and the lines in view, as far as the saved text
    // reaches.
    int line = 0;
    int column = 0;
    getLineAndColumn(line, column);
    const int firstShown = mTextWidget->verticalScrollBar()->value();
    const int across = mTextWidget->horizontalScrollBar()->value();
    // On failure open has already dealt with the missing file, and there is no text in which to
    // restore a place.
    if (!open(mLocalPath, mDebugPath))
        return;
    QTextDocument *document = mTextWidget->document();
    const QTextBlock block = document->findBlockByNumber(qMin(line, document->blockCount()) - 1);
    if (!block.isValid())
        return;
    QTextCursor cursor(block);
    cursor.setPosition(block.position() + qBound(0, column, block.length() - 1));
    mTextWidget->setTextCursor(cursor);
    // The view is restored after the cursor, whose placement may have scrolled it.
    mTextWidget->verticalScrollBar()->setValue(firstShown);
    mTextWidget->horizontalScrollBar()->setValue(across);
}

void CodeEditor::updateNewerThanBinary() {}

void CodeEditor::receiveCloseEditorActionTriggered()
{
    emit pleaseCloseMe(false);
}

// --- Hooks of the subclasses ------------------------------------------------------

void CodeEditor::contextMenuRequested(int, int, QMenu *) {}
// These hooks do nothing here, yet connectTextWidget connects them for every editor. A subclass
// only has to override one, as AssemblyViewer does with markRequested, and needs no connection of
// its own.
void CodeEditor::markRequested(int, Qt::KeyboardModifiers, Qt::MouseButton) {}
void CodeEditor::markContextMenuRequested(int, QMenu *) {}
void CodeEditor::markToolTipRequested(const QPoint &, int) {}
void CodeEditor::toolTipRequested(const QPoint &, int, int, int) {}
void CodeEditor::annotationClicked(int, int, const QModelIndex &, Qt::KeyboardModifiers, Qt::MouseButton) {}
void CodeEditor::annotationContextMenuRequested(int, int, const QModelIndex &, QMenu *) {}

QColor CodeEditor::getLineHighlight(int line) const
{
    const QTextBlock block = mTextWidget->document()->findBlockByNumber(line - 1);
    const Scrivel::TextBlockUserData *data = Scrivel::BaseTextDocumentLayout::testUserData(block);
    return data ? data->highlightColour() : QColor();
}

#include "moc_codeeditor.cpp"
