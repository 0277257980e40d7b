// The code editor's cursor, selected lines and identifiers.

#include "editor/find.h"
#include "gui/codeeditorbasewidget.h"
#include "gui/maingui.h"
#include "gui/projectfiles/projectfilesindex.h"
#include "gui/sourceviews/codeeditor.h"
#include "gui/sourceviews/jumpcentring.h"

#include <QApplication>
#include <QTextBlock>

namespace {

bool isIdentifierCharacter(QChar c)
{
    // Digits pass here as well, so a number scans like a name; identifierAt drops a result that
    // begins with one.
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// The end (exclusive) of the identifier that runs forward from i: names
// and their "::" scope.
int scanIdentifierForward(const QString &text, int i)
{
    // The scan starts on the character at i itself, so the result equals i when that character
    // can't belong to a name.
    const int n = text.size();
    while (i < n) {
        const QChar c = text.at(i);
        if (isIdentifierCharacter(c)) {
            ++i;
        } else if (c == QLatin1Char(':') && i + 1 < n && text.at(i + 1) == QLatin1Char(':')) {
            // Both colons are taken at once: in "a::b" from 0, i goes 1, 3, 4 and the whole text
            // is the span.
            i += 2;
        } else if (c == QLatin1Char(':') && i > 0 && text.at(i - 1) == QLatin1Char(':')) {
            // Reached when the scan starts on the second colon of a scope: in "a::b" from 2, the
            // colon at 1 lets i go on to "b". A lone colon, as in "x:", ends the name.
            ++i;
        } else {
            break;
        }
    }
    return i;
}

// The index before the identifier that runs backward from n: names, "::"
// scopes and the member-access prefixes "." and "->".
int scanIdentifierBackward(const QString &text, int n, int spanEnd)
{
    // The result is -1 when the name reaches the start of the line, so callers add 1 to get its
    // first character.
    while (n >= 0) {
        const QChar c = text.at(n);
        if (isIdentifierCharacter(c)) {
            --n;
        } else if (c == QLatin1Char(':') && n > 0 && text.at(n - 1) == QLatin1Char(':')) {
            n -= 2;
        } else if (c == QLatin1Char(':') && n + 1 < spanEnd && text.at(n + 1) == QLatin1Char(':')) {
            // The scan began on the first colon of a scope. The second one must lie before
            // spanEnd, the end found by the forward scan.
            --n;
        } else if (c == QLatin1Char('.') && n > 0) {
            // Only the backward scan accepts member access, so a position on "b" in "a.b.c" gives
            // "a.b": the objects before the member, not what follows it.
            --n;
        } else if (c == QLatin1Char('>') && n > 0 && text.at(n - 1) == QLatin1Char('-')) {
            // In "p->x" from 3, n goes 2, 0, -1, and the span covers the whole text.
            n -= 2;
        } else {
            break;
        }
    }
    return n;
}

} // namespace

int CodeEditor::getLine() const
{
    // Blocks count from 0 and editor lines from 1. Columns, in getColumn and getLineAndColumn,
    // stay counted from 0.
    return mTextWidget->textCursor().blockNumber() + 1;
}

int CodeEditor::currentLine() const
{
    return mTextWidget->textCursor().block().blockNumber() + 1;
}

int CodeEditor::getColumn() const
{
    return mTextWidget->textCursor().positionInBlock();
}

void CodeEditor::getLineAndColumn(int &line, int &column) const
{
    const QTextCursor c = mTextWidget->textCursor();
    line = c.blockNumber() + 1;
    column = c.positionInBlock();
}

void CodeEditor::selectedLines(int &first, int &last) const
{
    // These are the values selectionPositionChanged stored last, not a fresh reading of the
    // cursor.
    first = mFirstSelectedLine;
    last = mLastSelectedLine;
}

void CodeEditor::selectionPositionChanged()
{
    if (!mIsSource)
        return;
    const QTextCursor c = mTextWidget->textCursor();
    QTextDocument *doc = mTextWidget->document();
    // The start is the smaller position whichever way the selection was dragged, so first never
    // exceeds last.
    const int first = doc->findBlock(c.selectionStart()).blockNumber() + 1;
    QTextBlock lastBlock = doc->findBlock(c.selectionEnd());
    // Folded lines after the selection count as selected.
    while (lastBlock.next().isValid() && !lastBlock.next().isVisible())
        lastBlock = lastBlock.next();
    const int last = lastBlock.blockNumber() + 1;
    // Moves within the same lines stay silent. The fields are set before the signal, so a slot
    // that calls selectedLines gets the new range.
    if (first != mFirstSelectedLine || last != mLastSelectedLine) {
        mFirstSelectedLine = first;
        mLastSelectedLine = last;
        emit selectedLineChanged();
    }
}

// Returns whether the cursor left its line or a selection not wholly on the target line; a jump
// that has to wait returns false.
bool CodeEditor::jumpTo(int line, int column, bool announce)
{
    // With no text to move in yet, the target is kept in the pending fields and the cursor stays
    // put.
    if (isShowingMissingFile()) {
        mPendingJump = true;
        mPendingJumpLine = line;
        mPendingJumpColumn = column;
        return false;
    }
    QTextDocument *doc = mTextWidget->document();
    line = qMin(line, doc->blockCount());
    mTextWidget->unfoldLine(line);
    const QTextBlock block = doc->findBlockByNumber(line - 1);
    // A line below 1 has no block and lands at the start of the document.
    int target = block.isValid() ? block.position() : 0;
    // A block's length counts its separator, so "abc" has length 4 and takes columns 0 to 3. A
    // column outside that range, -1 included, leaves the target at the line's start.
    if (column >= 0 && column < block.length())
        target += column;

    QTextCursor c = mTextWidget->textCursor();
    const int startLine = doc->findBlock(c.selectionStart()).blockNumber() + 1;
    const int endLine = doc->findBlock(c.selectionEnd()).blockNumber() + 1;
    const int targetLine = doc->findBlock(target).blockNumber() + 1;
    const bool lineChanged = targetLine != startLine || targetLine != endLine;

    c.setPosition(target);
    mTextWidget->setTextCursor(c);
    mTextWidget->centerCursor();
    if (mJumpCentring)
        mJumpCentring->follow();
    // selectionPositionChanged emits only for a new range, so a jump within the same line has to
    // raise the signal here when the caller wants it announced.
    if (mIsSource && !lineChanged && announce)
        emit selectedLineChanged();
    return lineChanged;
}

void CodeEditor::keepJumpedLinesCentred()
{
    // Made once; until then jumpTo centres the line a single time and has nothing to follow up
    // with.
    if (!mJumpCentring)
        mJumpCentring = new JumpCentring(mTextWidget);
}

void CodeEditor::grabFocus()
{
    mTextWidget->setFocus(Qt::OtherFocusReason);
}

void CodeEditor::editFile(int line, int column, const QString &content)
{
    jumpTo(line, column, false);
    mTextWidget->insertPlainText(content);
}

QString CodeEditor::currentWord() const
{
    return identifierAt(mTextWidget->position(Scrivel::BaseScrivelWidget::CurrentPosition));
}

QString CodeEditor::identifierAt(int pos) const
{
    // Views that don't show source have no identifiers, which also turns off jumping and the
    // pointing hand for them.
    if (!mIsSource)
        return QString();
    const QTextCursor cursor = mTextWidget->textCursor();
    // The selection's first line only: simplifying first would turn the
    // line separators into blanks and keep every line.
    if (cursor.hasSelection() && pos >= cursor.selectionStart() && pos <= cursor.selectionEnd())
        return cursor.selectedText().section(QChar::ParagraphSeparator, 0, 0).simplified();

    const QTextBlock block = mTextWidget->document()->findBlock(pos);
    if (!block.isValid())
        return QString();
    const QString text = block.text();
    // A position behind the last character, as when the cursor stands at the end of a line, uses
    // that last character. An empty line gives -1 and no identifier.
    int n = qMin(pos - block.position(), text.size() - 1);
    if (n < 0)
        return QString();
    const int end = scanIdentifierForward(text, n);
    const int before = scanIdentifierBackward(text, n, end);
    // The name runs from before + 1 up to end. On a blank at 3 in "foo bar" both scans stay at 3,
    // so 4 >= 3 means nothing is there.
    if (before + 1 >= end)
        return QString();
    const QString identifier = text.mid(before + 1, end - before - 1);
    if (identifier.isEmpty() || identifier.at(0).isDigit())
        return QString();
    return identifier;
}

QString CodeEditor::selectedText() const
{
    // Qt separates the lines of a selection with U+2029 rather than a newline; callers get the
    // text in that form.
    return mTextWidget->textCursor().selectedText();
}

void CodeEditor::makeFindCurrent()
{
    // The find object comes from the aggregate the text widget belongs to; without one the current
    // find stays as it was.
    if (auto *aggregate = Scrivel::Aggregate::parentAggregate(mTextWidget))
        Scrivel::FindSystem::instance()->setCurrentFind(aggregate->component<Scrivel::BaseTextFind>());
}

void CodeEditor::jumpToIdentifierUnderCursor()
{
    if (!mTextWidget)
        return;
    clickRequestJumpToIdentifier(getLine(), mTextWidget->textCursor().position());
}

void CodeEditor::clickRequestJumpToIdentifier(int, int pos)
{
    if (!mIsSource)
        return;
    const QString identifier = identifierAt(pos);
    if (!identifier.isEmpty())
        jumpToIdentifier(identifier);
}

// The pointing hand shows over an identifier whose definition the project
// files index knows, so that a Ctrl-click there jumps.
void CodeEditor::updateCursorOnIdentifier(int pos)
{
    if (!mIsSource)
        return;
    const QString identifier = identifierAt(pos);
    // The index is searched only when the identifier changes. An empty one is never taken as
    // unchanged, so leaving a name always reaches the restore below.
    if (!mCachedIdentifier.isEmpty() && mCachedIdentifier == identifier)
        return;
    mCachedIdentifier = identifier;
    MainGUI *gui = mainGUI();
    ProjectFilesIndex *index = gui ? gui->projectFilesIndex() : nullptr;
    if (!identifier.isEmpty() && index) {
        const Position definition = index->findFunctionDefinition(identifier);
        if (!definition.file.isEmpty()) {
            // Override cursors form an application-wide stack. Changing the one present instead of
            // pushing another keeps a single restore enough to undo it.
            if (QApplication::overrideCursor())
                QApplication::changeOverrideCursor(QCursor(Qt::PointingHandCursor));
            else
                QApplication::setOverrideCursor(QCursor(Qt::PointingHandCursor));
            return;
        }
    }
    if (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

void CodeEditor::restoreCachedIdentifier()
{
    // With nothing cached, the next updateCursorOnIdentifier looks the name up again even if the
    // mouse hasn't left it.
    mCachedIdentifier.clear();
}

void CodeEditor::foldAll()
{
    mTextWidget->foldAll();
}

void CodeEditor::unfoldAll()
{
    mTextWidget->unfoldAll();
}

void CodeEditor::foldUnannotated()
{
    mTextWidget->foldUnannotated();
}

void CodeEditor::undo()
{
    mTextWidget->undo();
}

void CodeEditor::redo()
{
    mTextWidget->redo();
}

void CodeEditor::cut()
{
    mTextWidget->cut();
}

void CodeEditor::copy()
{
    mTextWidget->copy();
}

void CodeEditor::paste()
{
    mTextWidget->paste();
}

void CodeEditor::selectAll()
{
    mTextWidget->selectAll();
}
