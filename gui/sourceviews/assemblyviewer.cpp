/*
 * Lays out the debugger's listing as numbered rows and keeps jumps, colours and breakpoint marks
 * in step with it. updateViewer compares the current frame with the last one and asks mModel for a
 * new listing if needed; the answer returns through openDisassembly, which rebuilds mAddressRows
 * and mRowKeys before a row is looked up for it. These two maps link editor lines to the
 * debugger's addresses and source lines. The frame addresses gathered while highlighting also tell
 * updateViewer whether the shown listing still covers the current frame.
 */
#include "gui/sourceviews/assemblyviewer.h"

#include "config/kyrconfig.h"
#include "debugger/gui/breakpoints/values/breakpoint.h"
#include "debugger/gui/breakpoints/values/breakpointmodel.h"
#include "debugger/model/vprocess.h"
#include "debugger/model/vprocessgroup.h"
#include "gui/codeeditorbasewidget.h"
#include "gui/marginicons.h"
#include "gui/sourceviews/breakpointtextmark.h"
#include "gui/sourceviews/codeviewcontainerproxy.h"
#include "gui/sourceviews/sourcenewerthanbinary.h"
#include "libs/util/pathstring.h"
#include "portal/portal.h"
#include "protocol/replies/interleaveddisassemblyresponse.h"
#include "protocol/replies/psvmodelitem.h"

#include <QTextStream>

namespace {

// One reader serves all viewers. While it is null, updateLineHighlighting finds no stack root and
// colours only the current instruction.
AssemblyViewer::StackRootReader &assemblyStackRootReader()
{
    static AssemblyViewer::StackRootReader reader = nullptr;
    return reader;
}

const QString assemblyFileNotFoundBanner = QStringLiteral("file-not-found");

} // namespace

AssemblyViewer::AssemblyViewer(QObject *owner, BreakpointModel *breakpointModel, const QString &debugPath,
                               const QString &localPath, bool isSource, const QString &pairedFile, QWidget *parent,
                               bool savedInSession, version_control::Manager *versionControlManager,
                               QVector<QStringList> *variablesPerLine, BinarySources *binarySources,
                               bool runStaticCheckOnOpen)
    : KyrCodeEditor(owner, breakpointModel, debugPath, localPath, isSource, pairedFile, parent, savedInSession,
                    versionControlManager, variablesPerLine, binarySources, runStaticCheckOnOpen)
    , mModel(std::make_unique<AssemblyModel>(this))
{
    mNewerThanText = tr("Source code file is newer than disassembly of ");
    mDebugInformationText = tr("Disassembly");
    textWidget()->setReadOnly(true);
}

AssemblyViewer::~AssemblyViewer() = default;

void AssemblyViewer::setStackRootReader(StackRootReader reader)
{
    assemblyStackRootReader() = reader;
}

bool AssemblyViewer::open(const QString &, const QString &)
{
    // The pseudo-document has no file: the text comes with each answer.
    return true;
}

void AssemblyViewer::setCodeViewContainer(CodeViewContainerProxy *container)
{
    mCodeViewContainer = container;
}

void AssemblyViewer::setParallelStackView(KyrParallelStackView *view)
{
    mParallelStackView = view;
}

void AssemblyViewer::resetCache()
{
    // With no last function or file to compare, the next updateViewer asks for a listing even if
    // the frame has not moved.
    mLastPosition = Position();
}

// --- Laying out an answer -------------------------------------------------------------

void AssemblyViewer::openDisassembly(const QString &instructions)
{
    QString shown;
    // The layout fills the row maps first; showText then uses them to jump, colour and mark.
    // disassemblySourceFile() must already name the file of this listing, which
    // AssemblyModel::disassemblyResponse sees to.
    layoutDisassemblyText(instructions, shown);
    updateBanner(disassemblySourceFile());
    showText(shown);
}

// Rows count from 1, as the editor's lines do. For input lines starting with 10, 0x1000, 0x1004
// and 11, the source lines land on rows 1 and 5 and the instructions on rows 2 and 3. Row 4 is the
// blank line put before a source line that follows an instruction, and it has no key.
void AssemblyViewer::layoutDisassemblyText(const QString &instructions, QString &shown)
{
    mAddressRows.clear();
    mRowKeys.clear();
    mFirstSourceLine = 0;
    mLastSourceLine = 0;
    int row = 1;
    bool afterInstruction = false;
    bool sourceAvailable = true;
    QStringList cache;

    QTextStream out(&shown);
    const QStringList lines = instructions.split(QLatin1Char('\n'));
    for (const QString &input : lines) {
        if (input.isEmpty())
            continue;
        const AddressOrLine key = parseAddressOrLine(input);
        if (key.isNull())
            continue; // headers, trailers, text without a leading number
        if (key.isSourceRow()) {
            if (mFirstSourceLine <= 0)
                mFirstSourceLine = key.line;
            mLastSourceLine = key.line;
            if (afterInstruction) {
                out << '\n';
                ++row;
            }
            afterInstruction = false;
        } else {
            afterInstruction = true;
        }
        // A source line that occurs twice in the listing keeps its last row here, since insert
        // replaces the value, while mRowKeys knows both rows.
        mAddressRows.insert(key, row);
        mRowKeys.insert(row, key);
        if (key.isSourceRow() && sourceAvailable) {
            out << sourceLineText(input, key.line, cache);
            // An empty cache after the call means that the file gave no text. The remaining source
            // rows are then taken as the debugger sent them, and the portal is not asked again for
            // each one.
            sourceAvailable = !cache.isEmpty();
        } else {
            out << input;
        }
        out << '\n';
        ++row;
    }
}

QString AssemblyViewer::sourceLineText(const QString &listingLine, int line, QStringList &cache)
{
    const QString file = disassemblySourceFile();
    if (file.isEmpty())
        return listingLine;
    if (cache.isEmpty()) {
        Portal *portal = Portal::activePortal();
        if (!portal || !portal->getFileInfo(file).exists)
            return listingLine;
        QString text;
        if (portal->readTextFile(file, text) == 0)
            cache = text.split(QLatin1Char('\n'));
    }
    if (line >= 1 && cache.size() >= line)
        return QString::number(line) + QLatin1Char('\t') + cache.at(line - 1);
    return listingLine;
}

void AssemblyViewer::showText(const QString &text)
{
    CodeEditorBaseWidget *widget = textWidget();
    // Read-only mode is lifted just while the buffer is replaced, so that the user cannot type
    // into the listing.
    widget->setReadOnly(false);
    widget->openBuffer(QStringList(text), QString());
    widget->setReadOnly(true);
    jumpToCurrentInstruction();
    updateLineHighlighting();
    updateBreakpointMarks();
}

// --- Following the current frame ------------------------------------------------------

void AssemblyViewer::updateViewer()
{
    VProcess *process = VProcess::current();
    const Position pos = process ? process->currentPosition() : Position();
    // A frame without a known function neither requests a listing nor replaces the last position,
    // so the shown listing stays.
    if (!pos.function.isEmpty() && pos.function != QLatin1String("??")) {
        bool request = true;
        const bool haveLast = !mLastPosition.function.isEmpty() || !mLastPosition.file.isEmpty();
        // In the same function and file, a new listing is requested only when the frame addresses
        // from the last highlighting are known and lack the current one. An empty list proves
        // nothing and causes no request.
        if (haveLast && mLastPosition.function == pos.function && sameSourceFile(mLastPosition.file, pos.file))
            request = !mFrameAddresses.isEmpty() && !mFrameAddresses.contains(pos.address);
        if (request)
            mModel->disassemble();
        mLastPosition = pos;
    }
    updateTitle();
    jumpToCurrentInstruction();
    updateLineHighlighting();
    updateBanner(disassemblySourceFile());
}

void AssemblyViewer::updateTitle()
{
    const QString title = mLastPosition.function.isEmpty() ? tr("Disassembly")
                                                           : tr("Disassembly (%1)").arg(mLastPosition.function);
    if (mCodeViewContainer && mCodeViewContainer->editorForPath(CodeEditor::disassemblyDocument()))
        mCodeViewContainer->setTabText(0, title);
}

// Looks up the current frame's address among the instruction rows. The layout stores no null key,
// so address 0 gives row 0, the same as an address outside the listing.
int AssemblyViewer::currentInstructionLine() const
{
    VProcessGroup *group = VProcessGroup::current();
    if (!group || getLocalPath().isEmpty() || !owner())
        return 0;
    VProcess *process = group->currentProcess();
    if (!process)
        return 0;
    const qint64 address = process->currentFrameAddress();
    return mAddressRows.value(AddressOrLine(quint64(address), 0), 0);
}

void AssemblyViewer::jumpToCurrentInstruction()
{
    const int row = currentInstructionLine();
    if (row != 0)
        CodeEditor::jumpTo(row, 0, false);
}

void AssemblyViewer::refresh()
{
    jumpToCurrentInstruction();
    KyrCodeEditor::refresh();
}

QString AssemblyViewer::getAddressAtLine(int line) const
{
    // The blank separator rows have no key and yield an empty string, just as source rows do.
    const auto it = mRowKeys.constFind(line);
    if (it == mRowKeys.constEnd() || it->isSourceRow())
        return QString();
    return formatAddress(it->address);
}

// --- Highlighting ---------------------------------------------------------------------

QColor AssemblyViewer::currentFrameColour() const
{
    VProcessGroup *group = VProcessGroup::current();
    return group ? group->color() : QColor();
}

// Mixes two parts of the pale grey with one part of the group's colour: a red of 255 gives (2 *
// 240 + 255) / 3 = 245, and a red of 0 gives 160.
QColor AssemblyViewer::nonCurrentProcessColour() const
{
    const QColor pale = paleBackgroundColour();
    const QColor current = currentFrameColour();
    return QColor((2 * pale.red() + current.red()) / 3, (2 * pale.green() + current.green()) / 3,
                  (2 * pale.blue() + current.blue()) / 3, 255);
}

// Walks the tree depth first, children before their parent. Two frames at one address are both
// appended and later set the colour of the same row twice.
void AssemblyViewer::collectFrameAddresses(const PSVModelItem *item)
{
    for (const PSVModelItem *child : item->children())
        collectFrameAddresses(child);
    if (sameSourceFile(item->position().file, PathString(disassemblySourceFile())))
        mFrameAddresses.append(item->position().address);
}

void AssemblyViewer::updateLineHighlighting()
{
    VProcessGroup *group = VProcessGroup::current();
    // Without a group, a path or an owner, the old frame addresses and colours stay.
    if (!group || getLocalPath().isEmpty() || !owner())
        return;
    const QColor current = currentFrameColour();
    const QColor other = nonCurrentProcessColour();

    // Rebuilt on each run. updateViewer reads the list of the previous run before it calls this
    // method again.
    mFrameAddresses.clear();
    StackRootReader reader = assemblyStackRootReader();
    if (PSVModelItem *root = reader ? reader(mParallelStackView) : nullptr)
        collectFrameAddresses(root);

    QMap<int, QColor> colours;
    VProcess *process = group->currentProcess();
    const int depth = process ? process->currentFrameDepth() : 0;
    for (quint64 address : qAsConst(mFrameAddresses)) {
        const int row = mAddressRows.value(AddressOrLine(address, 0), 0);
        if (row == 0)
            continue;
        colours.insert(row, blendTowards(other, fadeColour(), depth));
        // The row may lie in a folded part of the text, where its colour would not be seen.
        textWidget()->unfoldLine(row);
    }
    const int row = currentInstructionLine();
    // Inserted last, so that the current instruction's colour replaces that of a frame on the same
    // row.
    if (row != 0)
        colours.insert(row, current);
    textWidget()->setHighlightLines(colours);
}

// --- Breakpoint marks and margin clicks -----------------------------------------------

bool AssemblyViewer::isAddressBreakpoint(const Breakpoint *breakpoint)
{
    return breakpoint->function().startsWith(QLatin1String("*0x"));
}

void AssemblyViewer::refreshMarks()
{
    if (disassemblySourceFile().isEmpty())
        return;
    CodeEditor::refreshMarks();
    updateBreakpointMarks();
}

void AssemblyViewer::breakpointChanged(Breakpoint *breakpoint)
{
    if (breakpoint && PathString::fileNamesEqual(breakpoint->fileName(), disassemblySourceFile()))
        updateBreakpointMarks();
}

void AssemblyViewer::updateBreakpointMarks()
{
    // Marks are dropped and built anew from the model, so a deleted breakpoint loses its mark and
    // repeated calls do not pile marks up.
    clearBreakpointMarks();
    if (!breakpointModel())
        return;
    // The listing's file is not its document.
    const QList<Breakpoint *> breakpoints = breakpointModel()->breakpointsInFile(disassemblySourceFile());
    for (Breakpoint *breakpoint : breakpoints) {
        const int line = breakpoint->line();
        if (line < mFirstSourceLine || line > mLastSourceLine)
            continue;
        // Most breakpoints are looked up as (0, line), which finds the source row. An address
        // breakpoint is looked up by instruction: "*0x401000" loses its star and gives (0x401000,
        // 0).
        AddressOrLine key(0, line);
        if (isAddressBreakpoint(breakpoint))
            key = AddressOrLine(
                InterleavedDisassemblyResponse::parseAddress(QString(breakpoint->function()).remove(QLatin1Char('*'))),
                0);
        const auto found = mAddressRows.constFind(key);
        if (found == mAddressRows.constEnd())
            continue;
        addBreakpointMark(found.value(), breakpoint, false);
    }
}

void AssemblyViewer::markRequested(int line, Qt::KeyboardModifiers modifiers, Qt::MouseButton)
{
    // Clicks on the blank rows between blocks find no key and do nothing.
    const auto found = mRowKeys.constFind(line);
    if (found == mRowKeys.constEnd() || found->isNull())
        return;
    const AddressOrLine key = found.value();

    BreakpointTextMark *mark = breakpointMarkAt(line);
    if (mark && mark->hasBreakpoints()) {
        // This is a copy of the mark's list, so the loop below still holds if a deletion leads to
        // the marks being rebuilt.
        const QList<Breakpoint *> breakpoints = mark->breakpoints();
        // Shift toggles a lone breakpoint; with several on the row it does nothing. Without Shift
        // the click deletes all of them.
        if (modifiers & Qt::ShiftModifier) {
            if (breakpoints.size() == 1)
                emit toggleBreakpoint(breakpoints.first()->id());
            return;
        }
        for (Breakpoint *breakpoint : breakpoints)
            emit deleteBreakpoint(breakpoint->id());
        return;
    }
    // A source row without breakpoints asks for one by file and line, an instruction row by
    // address, in the form "*0x0000000000401000" that isAddressBreakpoint recognises later.
    if (key.isSourceRow())
        emit requestBreakpoint(key.line, disassemblySourceFile());
    else
        emit breakAtFunction(QLatin1Char('*') + formatAddress(key.address), 0, QString());
}

// --- Banners --------------------------------------------------------------------------

void AssemblyViewer::updateBanner(const QString &path)
{
    if (path.isEmpty())
        return;
    Portal *portal = Portal::activePortal();
    // Without an active portal the file counts as not found. The hasBanner test keeps repeated
    // updates from pushing the same banner again.
    if (portal && portal->fileExists(path)) {
        removeBanner(assemblyFileNotFoundBanner);
    } else if (!hasBanner(assemblyFileNotFoundBanner)) {
        const QVector<QPixmap> icons = marginIconsForHeight(16);
        pushBanner(assemblyFileNotFoundBanner,
                   tr("The source code file could not be found, %1 may not match your source code.")
                       .arg(mDebugInformationText),
                   tr("<p>The source code file could not be found, it may have been renamed or deleted."),
                   icons.size() > 12 ? QIcon(icons.at(12)) : QIcon(), true);
    }
    KyrConfig *config = KyrConfig::instance();
    QString binary;
    // When one of these conditions fails, an earlier banner of this kind is taken down, so
    // switching the setting off clears it at the next update.
    if (config && config->showOutdatedSourceFileMessages() && binarySources()
        && isSourceNewerThanBinary(*binarySources(), path, binary))
        checkAndPushBanner(binary);
    else
        removeBanner(newerThanBinaryBanner());
}

#include "moc_assemblyviewer.cpp"
