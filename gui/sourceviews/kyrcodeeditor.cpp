/*
 * Builds the debugger's source view on top of CodeEditor and keeps three things in it current: the
 * breakpoint marks, the banner over a source newer than its program, and the colours of the lines
 * where processes stand. The constructor prepares the text widget, then opens the file, which
 * sizes the control-flow table, decides on the banner and starts the helper programs. Later
 * changes arrive through slots that work marks, banner and colours out again from the model, the
 * configuration or the line buffer instead of patching what is shown. Highlighting is delayed:
 * refresh() raises a flag and queues the redraw.
 */
#include "gui/sourceviews/kyrcodeeditor.h"

#include "config/kyrconfig.h"
#include "debugger/gui/breakpoints/values/breakpoint.h"
#include "debugger/gui/breakpoints/values/breakpointmodel.h"
#include "debugger/model/vprocessgroup.h"
#include "gui/codeeditorbasewidget.h"
#include "gui/maingui.h"
#include "gui/marginicons.h"
#include "gui/sourceviews/breakpointtextmark.h"
#include "gui/sourceviews/kyrsourceviewhost.h"
#include "gui/sourceviews/sourcenewerthanbinary.h"
#include "libs/util/pathstring.h"

#include <QDebug>
#include <QPlainTextEdit>
#include <QTextBlock>

#include <algorithm>

KyrCodeEditor::KyrCodeEditor(QObject *owner, BreakpointModel *breakpointModel, const QString &debugPath,
                             const QString &localPath, bool isSource, const QString &pairedFile, QWidget *parent,
                             bool savedInSession, version_control::Manager *versionControlManager,
                             QVector<QStringList> *variablesPerLine, BinarySources *binarySources,
                             bool runStaticCheckOnOpen)
    : CodeEditor(owner, isSource, parent, QStringLiteral("KyrCodeEditor(%1)").arg(localPath).toLatin1().constData(),
                 savedInSession, versionControlManager)
    , mBreakpointModel(breakpointModel)
    , mVariablesPerLine(variablesPerLine)
    , mRunStaticCheckOnOpen(runStaticCheckOnOpen)
    , mBinarySources(binarySources)
    , mVersionControlManager(versionControlManager)
{
    // Set before open() runs, which may push the banner built from these two texts.
    mNewerThanText = tr("This file is newer than ");
    mDebugInformationText = tr("Debug information");

    CodeEditorBaseWidget *text = textWidget();
    text->setHighlightLinesEnabled(true);
    text->setMarksVisible(true);
    text->setRequestMarkEnabled(true);
    text->setSelectedLineBracketsVisible(true);
    text->setMarkPreview(new BreakpointPreviewTextMark());

    mVariablesModel = new VariablesOnLineModel(mVariablesPerLine, this);
    open(localPath, debugPath);
    setPairedFile(pairedFile);
    text->setLineAnnotationModel(2, mVariablesModel, -1);
    text->setLineAnnotationDelegate(2, nullptr, 0);

    updateBreakpointMarks();
    morph();

    if (KyrConfig *config = KyrConfig::instance())
        config->connectChanged(ConfigKeys::outdatedSourceFile, this, SLOT(configChanged(QString)));
    // Connected only after open(), so that loading the text here cannot start the helpers a second
    // time through onModificationChanged().
    connect(text, &QPlainTextEdit::modificationChanged, this, &KyrCodeEditor::onModificationChanged);
    connect(mStaticChecker, &StaticCodeChecker::warningsFound, this, &KyrCodeEditor::addStaticCheckWarnings);
}

KyrCodeEditor::~KyrCodeEditor()
{
    if (KyrConfig *config = KyrConfig::instance())
        config->disconnectChanged(ConfigKeys::outdatedSourceFile, this, SLOT(configChanged(QString)));
}

KyrSourceViewHost *KyrCodeEditor::host() const
{
    // The cast gives null for a null owner too, so callers need a single test.
    return dynamic_cast<KyrSourceViewHost *>(owner());
}

CodeEditor *KyrCodeEditor::clone(QWidget *parent)
{
    // The last argument keeps the copy from starting the static checker again when it opens; the
    // loop below hands it the line notes this view already has.
    auto *copy = new KyrCodeEditor(owner(), mBreakpointModel, getDebugPath(), getLocalPath(), isSource(),
                                   getPairedFile(), parent, savedInSession(), mVersionControlManager,
                                   mVariablesPerLine, mBinarySources, false);
    copy->shareDocumentOf(this);
    const QMultiMap<int, QString> notes = lineNotes();
    const QList<int> lines = notes.uniqueKeys();
    for (int line : lines) {
        // QMultiMap returns the values of a key with the latest insertion first. Notes A and B
        // added to a line in that order come back as B, A, and are turned round so that the copy
        // receives them as A, B.
        QList<QString> texts = notes.values(line);
        std::reverse(texts.begin(), texts.end());
        for (const QString &note : qAsConst(texts))
            copy->addLineNote(line, note);
    }

    placeCopy(copy);
    return copy;
}

void KyrCodeEditor::reopenWithNewLocalPath(const QString &newLocalPath, bool emitLocalPathChanged)
{
    CodeEditor::reopenWithNewLocalPath(newLocalPath, emitLocalPathChanged);
    updateBreakpointMarks();
}

void KyrCodeEditor::refreshMarks()
{
    CodeEditor::refreshMarks();
    updateBreakpointMarks();
}

bool KyrCodeEditor::open(const QString &localPath, const QString &debugPath)
{
    const bool opened = CodeEditor::open(localPath, debugPath);
    // Cleared first, because resize() alone would keep the entries of the file shown before. The
    // table has one entry more than there are lines, so a line number counted from 1 can be its
    // index: 200 lines give the indexes 0 to 200.
    mControlFlowPerLine.clear();
    if (QTextDocument *document = textWidget()->document()) {
        mControlFlowPerLine.resize(document->blockCount() + 1);
        updateNewerThanBinary();
    }
    if (opened && isSource())
        runSourceHelpers(localPath, mRunStaticCheckOnOpen);
    return opened;
}

void KyrCodeEditor::jumpToIdentifier(const QString &identifier)
{
    if (isSource() && !identifier.isEmpty()) {
        if (MainGUI *gui = mainGUI())
            gui->jumpToIdentifier(identifier);
    }
}

void KyrCodeEditor::configChanged(const QString &what)
{
    CodeEditor::configChanged(what);
    if (what == ConfigKeys::outdatedSourceFile)
        updateNewerThanBinary();
}

void KyrCodeEditor::breakpointChanged(Breakpoint *breakpoint)
{
    // The file is compared by debug path, the same path updateBreakpointMarks() asks the model
    // for; the local path may differ from it.
    if (breakpoint && PathString::fileNamesEqual(breakpoint->fileName(), getDebugPath()))
        updateBreakpointMarks();
}

// Asks for the checker whatever mRunStaticCheckOnOpen says, so a clone, which opens without it,
// still has its text checked after a save.
void KyrCodeEditor::onModificationChanged(bool modified)
{
    if (!isSource())
        return;
    // The warnings no longer match an edited text; the saved (or reverted)
    // text is checked again.
    if (modified)
        clearLineNotes();
    else
        runSourceHelpers(getLocalPath(), true);
}

// --- Outdated source ------------------------------------------------------------

void KyrCodeEditor::updateNewerThanBinary()
{
    KyrConfig *config = KyrConfig::instance();
    if (!config || !config->showOutdatedSourceFileMessages()) {
        removeBanner(newerThanBinaryBanner());
        return;
    }
    QString binary;
    const bool newer = mBinarySources && isSourceNewerThanBinary(*mBinarySources, getLocalPath(), binary);
    if (!newer || getLocalPath().endsWith(QLatin1String(".py")))
        removeBanner(newerThanBinaryBanner());
    else
        checkAndPushBanner(binary);
}

void KyrCodeEditor::checkAndPushBanner(const QString &binaryToRebuild)
{
    if (hasBanner(newerThanBinaryBanner()))
        return;
    const QString recompile = QStringLiteral("Please recompile then restart your debugging session.");
    const QString title = mNewerThanText + tr("%1. ").arg(binaryToRebuild) + recompile;
    const QString toolTip = tr("<p>The source code has been modified since %1 was compiled. ").arg(binaryToRebuild)
        + mDebugInformationText + tr(" may not match your source code. ") + recompile;
    const QVector<QPixmap> icons = marginIconsForHeight(16);
    // Index 12 needs at least 13 icons; with fewer, the banner appears without one.
    pushBanner(newerThanBinaryBanner(), title, toolTip, icons.size() > 12 ? QIcon(icons.at(12)) : QIcon(), true);
}

// --- Process line highlighting ------------------------------------------------------

void KyrCodeEditor::refresh()
{
    // Several calls before the event loop runs again queue several updates, but the first one
    // redraws and lowers the flag, and the others return at once.
    mLineHighlightPending = true;
    QMetaObject::invokeMethod(this, &KyrCodeEditor::maybeUpdateLineHighlighting, Qt::QueuedConnection);
}

void KyrCodeEditor::maybeUpdateLineHighlighting()
{
    if (!mLineHighlightPending)
        return;
    updateLineHighlighting();
    mLineHighlightPending = false;
}

QColor KyrCodeEditor::blendTowards(const QColor &c, const QColor &g, int d)
{
    // A depth of 1 also gives c, and larger depths approach g. With c = 220 and g = 192 in a
    // channel, d = 2 gives (192 + 220) / 2 = 206 and d = 4 gives (576 + 220) / 4 = 199.
    if (d == 0)
        return c;
    return QColor(((d - 1) * g.red() + c.red()) / d, ((d - 1) * g.green() + c.green()) / d,
                  ((d - 1) * g.blue() + c.blue()) / d);
}

void KyrCodeEditor::updateLineHighlighting()
{
    VProcessGroup *group = VProcessGroup::current();
    if (mLineHighlightingDisabled || !group || !isSource() || !owner())
        return;

    QMap<int, QColor> colours;
    KyrSourceViewHost *services = host();
    LineBuffer *buffer = services ? services->lineBufferFor(getDebugPath()) : nullptr;
    if (buffer) {
        const QColor groupColour = group->color();
        const QColor pale(240, 240, 240);
        const QColor fade(192, 192, 192);
        // Half group colour here, a third in tone2, so focus lines look paler than process lines:
        // a group red of 40 gives 140 and 173.
        const QColor tone1((pale.red() + groupColour.red()) / 2, (pale.green() + groupColour.green()) / 2,
                           (pale.blue() + groupColour.blue()) / 2);
        const QColor tone2((2 * pale.red() + groupColour.red()) / 3, (2 * pale.green() + groupColour.green()) / 3,
                           (2 * pale.blue() + groupColour.blue()) / 3);
        const int n = textWidget()->document()->lastBlock().blockNumber() + 1;
        const LineDepths *threadDepths = buffer->currentThreadDepths(n);
        const LineDepths *processDepths = buffer->currentProcessDepths(n);
        const LineDepths *focusDepths = buffer->focusDepths(n);
        for (int line = 1; line <= n; ++line) {
            const int e = line - 1;
            QColor colour;
            // The first match wins. Only a thread depth of 1 gets the full group colour; deeper
            // thread frames fall through to the process and focus depths, where 0 means that
            // nothing stands on the line.
            if (threadDepths && threadDepths->at(e) == 1)
                colour = groupColour;
            else if (processDepths && processDepths->at(e) != 0)
                colour = blendTowards(tone1, fade, processDepths->at(e));
            else if (focusDepths && focusDepths->at(e) != 0)
                colour = blendTowards(tone2, fade, focusDepths->at(e));
            else
                continue;
            colours.insert(line, colour);
            // A coloured line inside a folded region would otherwise stay hidden.
            textWidget()->unfoldLine(line);
        }
    }
    textWidget()->setHighlightLines(colours);
}

#include "moc_kyrcodeeditor.cpp"
