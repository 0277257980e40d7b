/*
 * Gives a QPlainTextEdit the keys of vi. Once installed and with ViModeOn set, eventFilter()
 * claims the keys it wants from the window's shortcuts and passes key presses to handleKey(),
 * which hands them to the handler of the current mode. In normal mode digits, operators and
 * prefixes gather in m_count, m_operatorCount and m_pending until a command is complete;
 * motionTarget() then finds a position, and moveTo() goes there or applyOperator() edits up to it.
 * Deleted and yanked text goes to one register, which put() inserts. Messages, ex commands,
 * indenting and searching are left to the owner through signals.
 */
#include "editor/fakevimhandler.h"

#include <QCoreApplication>
#include <QHash>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>

namespace Scrivel {
namespace FakeVim {

namespace {

// One table for the whole process: a setting changed here holds for every handler.
QHash<int, bool> &settings()
{
    static QHash<int, bool> values;
    return values;
}

// A key as the command tables name it: the typed character, or a name in
// angle brackets for keys without one ("<Esc>", "<C-r>", "<Left>").
QString keyName(const QKeyEvent *event)
{
    // Control and Meta are treated alike, and Shift plays no part: Ctrl+R and Ctrl+Shift+R are
    // both "<C-r>".
    const Qt::KeyboardModifiers mods = event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier);
    const int key = event->key();
    if (mods && key >= Qt::Key_A && key <= Qt::Key_Z)
        return QStringLiteral("<C-%1>").arg(QChar(key - Qt::Key_A + 'a'));
    // Looked up before the text, because keys such as Escape and Return carry control characters
    // as their text.
    switch (key) {
    case Qt::Key_Escape: return QStringLiteral("<Esc>");
    case Qt::Key_Return:
    case Qt::Key_Enter: return QStringLiteral("<CR>");
    case Qt::Key_Backspace: return QStringLiteral("<BS>");
    case Qt::Key_Delete: return QStringLiteral("<Del>");
    case Qt::Key_Left: return QStringLiteral("<Left>");
    case Qt::Key_Right: return QStringLiteral("<Right>");
    case Qt::Key_Up: return QStringLiteral("<Up>");
    case Qt::Key_Down: return QStringLiteral("<Down>");
    case Qt::Key_Home: return QStringLiteral("<Home>");
    case Qt::Key_End: return QStringLiteral("<End>");
    case Qt::Key_Tab: return QStringLiteral("<Tab>");
    default: break;
    }
    const QString text = event->text();
    if (text.size() == 1 && text.at(0).isPrint())
        return text;
    // An empty name means a key the handler has no use for, such as Shift alone.
    return QString();
}

// The code a window command passes on for the key after Ctrl-W.
int windowCommandCode(const QKeyEvent *event)
{
    // Plain letters pass as their character, so "w" gives 119 and "W" gives 87. With Ctrl held 256
    // is added to the lower-case code, so Ctrl+W gives 375. Other keys pass as their Qt key code.
    const int key = event->key();
    if (key >= Qt::Key_A && key <= Qt::Key_Z) {
        const int lower = key - Qt::Key_A + 'a';
        if (event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))
            return lower + 256;
        const QString text = event->text();
        return text.size() == 1 ? text.at(0).unicode() : lower;
    }
    return key;
}

enum CharClass { Blank, WordChar, Punctuation };

CharClass classOf(QChar c)
{
    // Line ends count as blank, which lets the word motions run on from one line to the next.
    if (c.isSpace() || c == QChar::ParagraphSeparator || c.isNull())
        return Blank;
    if (c.isLetterOrNumber() || c == QLatin1Char('_'))
        return WordChar;
    return Punctuation;
}

const QString operators = QStringLiteral("dcy<>=");

} // namespace

bool viSetting(int code)
{
    // A setting that was never set is off.
    return settings().value(code, false);
}

void setViSetting(int code, bool on)
{
    settings().insert(code, on);
}

FakeVimHandler::FakeVimHandler(QWidget *widget, QObject *parent) : QObject(parent), m_widget(widget) {}

FakeVimHandler::~FakeVimHandler() = default;

void FakeVimHandler::installEventFilter()
{
    // Repeated calls do nothing.
    if (m_widget && !m_installed) {
        m_widget->installEventFilter(this);
        m_installed = true;
    }
}

QPlainTextEdit *FakeVimHandler::editor() const
{
    // Null when there is no widget or it is of another class. eventFilter() checks this before any
    // key is handled, so the key handlers use the result unchecked.
    return qobject_cast<QPlainTextEdit *>(m_widget.data());
}

void FakeVimHandler::setBuffer(const QString &text, int cursorPos)
{
    m_shownBuffer = text;
    emit commandBufferChanged(text, cursorPos);
}

void FakeVimHandler::showBlackMessage(const QString &message)
{
    // A cursor position of -1 marks a message that is not being edited.
    setBuffer(message, -1);
}

void FakeVimHandler::startCommandInput(const QString &text)
{
    // Leaving visual mode properly withdraws the highlighted selection and the block selection
    // before the mode is overwritten.
    if (m_mode == VisualMode || m_mode == VisualLineMode || m_mode == VisualBlockMode)
        enterNormalMode();
    resetPending();
    m_mode = CommandLineMode;
    m_commandLine = text;
    m_commandCursor = text.size();
    showCommandLine();
}

void FakeVimHandler::showCommandLine()
{
    // The cursor counts the colon too: with "wq" typed and the cursor at 2, the owner is told
    // ":wq" and 3.
    setBuffer(QLatin1Char(':') + m_commandLine, m_commandCursor + 1);
}

void FakeVimHandler::showModeMessage()
{
    switch (m_mode) {
    case InsertMode: showBlackMessage(tr("-- INSERT --")); break;
    case VisualMode: showBlackMessage(tr("-- VISUAL --")); break;
    case VisualLineMode: showBlackMessage(tr("-- VISUAL LINE --")); break;
    case VisualBlockMode: showBlackMessage(tr("-- VISUAL BLOCK --")); break;
    default: showBlackMessage(QString()); break;
    }
}

void FakeVimHandler::resetPending()
{
    m_count.clear();
    m_pending.clear();
    m_operatorCount.clear();
}

bool FakeVimHandler::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_widget || !viSetting(ViModeOn) || !editor())
        return QObject::eventFilter(watched, event);
    // Only these two types are key events; every other event passes on.
    if (event->type() == QEvent::ShortcutOverride) {
        // Keys the handler takes must not trigger the window's shortcuts.
        if (wantsKey(static_cast<QKeyEvent *>(event))) {
            // An accepted override makes Qt deliver the key to the widget as an ordinary key
            // press, which arrives here again and is then handled.
            event->accept();
            return true;
        }
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    return handleKey(static_cast<QKeyEvent *>(event));
}

bool FakeVimHandler::wantsKey(QKeyEvent *event) const
{
    // While inserting, the widget keeps its own shortcuts; Escape alone is claimed.
    if (m_mode == InsertMode)
        return event->key() == Qt::Key_Escape;
    const QString key = keyName(event);
    if (key.isEmpty())
        return false;
    // Of the Ctrl keys only those of commands: the others stay the
    // window's shortcuts (Ctrl+S saves, Ctrl+C copies).
    if (m_mode != CommandLineMode && key.startsWith(QLatin1String("<C-")))
        return m_pending == QLatin1String("<C-w>") || key == QLatin1String("<C-r>") ||
               key == QLatin1String("<C-v>") || key == QLatin1String("<C-w>");
    return true;
}

bool FakeVimHandler::handleKey(QKeyEvent *event)
{
    // Insert mode is let through whatever the key, because handleInsertKey() also has to see the
    // typed characters.
    if (m_mode != InsertMode && !wantsKey(event))
        return false;
    // A slot run by one of the signals below may delete this handler, after which no member may be
    // touched.
    QPointer<FakeVimHandler> alive(this);
    // Counts the edits this key makes.
    int changes = 0;
    // Joined to a local counter, so the connection must be cut before this call returns; if the
    // handler is deleted, the connection goes with it.
    const QMetaObject::Connection watch = connect(editor()->document(), &QTextDocument::contentsChange, this,
                                                  [&changes](int, int removed, int added) {
                                                      if (removed || added)
                                                          ++changes;
                                                  });
    bool taken = false;
    switch (m_mode) {
    case InsertMode: taken = handleInsertKey(event); break;
    case CommandLineMode: taken = handleCommandLineKey(event); break;
    case VisualMode:
    case VisualLineMode:
    case VisualBlockMode:
    case NormalMode: {
        // Each command is one step of the undo history.
        const QString key = keyName(event);
        // Undo and redo walk the history and so stay outside the edit block. The test for
        // m_pending matters: in "ru" the "u" is the replacement character, not an undo.
        const bool history = m_pending.isEmpty() && (key == QLatin1String("u") || key == QLatin1String("<C-r>"));
        QTextCursor step(editor()->document());
        if (!history)
            step.beginEditBlock();
        // Edit blocks nest, so the blocks opened by the single commands merge into this one.
        taken = m_mode == NormalMode ? handleNormalKey(event) : handleVisualKey(event);
        if (!history)
            step.endEditBlock();
        break;
    }
    }
    // The owner may have closed the editor (and this handler) meanwhile.
    if (!alive)
        return true;
    disconnect(watch);
    // A read-only editor stops typing but not edits made through a cursor, so those are reported
    // to the owner. Insert-mode keys not taken here reach the widget later and are not counted.
    if (changes && editor() && editor()->isReadOnly())
        emit readOnlyDocumentModified();
    return taken;
}

// True means refused: the message is shown, the half-typed command is dropped, and the caller has
// to return without editing.
bool FakeVimHandler::refuseWhenReadOnly()
{
    if (!editor()->isReadOnly())
        return false;
    showBlackMessage(tr("The document is read only"));
    resetPending();
    return true;
}

// --- Positions ---

int FakeVimHandler::lineStart(int pos) const
{
    return editor()->document()->findBlock(pos).position();
}

int FakeVimHandler::lineEnd(int pos) const
{
    const QTextBlock block = editor()->document()->findBlock(pos);
    // A block's length includes its line break. "abc" at position 10 has length 4, so its end is
    // 13, the place just after the "c".
    return block.position() + block.length() - 1;
}

int FakeVimHandler::firstNonBlank(int pos) const
{
    const QTextBlock block = editor()->document()->findBlock(pos);
    const QString text = block.text();
    int column = 0;
    // On a line of blanks alone this runs to the line's end.
    while (column < text.size() && text.at(column).isSpace())
        ++column;
    return block.position() + column;
}

int FakeVimHandler::clampToLine(int pos) const
{
    // In normal mode the cursor stands on a character, never after the
    // last one of a line that has any.
    const int start = lineStart(pos);
    // With "abc" at 10 to 12 the end is 13, and a position of 13 becomes 12. An empty line has its
    // start as the one possible place.
    const int end = lineEnd(pos);
    return end > start ? qMin(pos, end - 1) : start;
}

int FakeVimHandler::positionOfLine(int blockNumber, int column) const
{
    QTextDocument *doc = editor()->document();
    // Line and column are both forced into range, so callers may pass a line before the first or
    // after the last. The column stops at the last character: "abc" has length 4 and allows
    // columns up to 2.
    const QTextBlock block = doc->findBlockByNumber(qBound(0, blockNumber, doc->blockCount() - 1));
    return block.position() + qBound(0, column, qMax(0, block.length() - 2));
}

int FakeVimHandler::wordForward(int pos, int count) const
{
    QTextDocument *doc = editor()->document();
    // The position of the final line end, the highest one a cursor can take.
    const int last = doc->characterCount() - 1;
    for (int i = 0; i < count && pos < last; ++i) {
        // Skips the rest of the current run, then the blanks after it. In "foo, bar" it goes from
        // 0 to the comma at 3, and from there to the "b" at 5.
        const CharClass start = classOf(doc->characterAt(pos));
        if (start != Blank)
            while (pos < last && classOf(doc->characterAt(pos)) == start)
                ++pos;
        while (pos < last && classOf(doc->characterAt(pos)) == Blank)
            ++pos;
    }
    return pos;
}

int FakeVimHandler::wordBackward(int pos, int count) const
{
    QTextDocument *doc = editor()->document();
    for (int i = 0; i < count && pos > 0; ++i) {
        // Steps off the present character first; otherwise a cursor at the start of a word would
        // stay there. From the "b" at 5 in "foo, bar" it passes the space and stops at the comma.
        --pos;
        while (pos > 0 && classOf(doc->characterAt(pos)) == Blank)
            --pos;
        const CharClass cls = classOf(doc->characterAt(pos));
        while (pos > 0 && classOf(doc->characterAt(pos - 1)) == cls && cls != Blank)
            --pos;
    }
    return pos;
}

int FakeVimHandler::wordEnd(int pos, int count) const
{
    QTextDocument *doc = editor()->document();
    const int last = doc->characterCount() - 1;
    for (int i = 0; i < count && pos < last - 1; ++i) {
        // The first step leaves a word end already reached. In "foo, bar" repeated calls from 0
        // give 2, 3 and 7.
        ++pos;
        while (pos < last && classOf(doc->characterAt(pos)) == Blank)
            ++pos;
        const CharClass cls = classOf(doc->characterAt(pos));
        while (pos + 1 < last && classOf(doc->characterAt(pos + 1)) == cls)
            ++pos;
    }
    return pos;
}

int FakeVimHandler::matchingParenthesis(int pos) const
{
    // The owner knows the language; ask it first.
    bool moved = false;
    bool forward = false;
    QTextCursor cursor(editor()->document());
    cursor.setPosition(pos);
    // The slot answers through the pointers, so it has to run before emit returns. The cast is
    // needed because the signal is not const.
    emit const_cast<FakeVimHandler *>(this)->moveToMatchingParenthesis(&moved, &forward, &cursor);
    // After a forward move the cursor stands behind the bracket, so the bracket itself is one
    // position back.
    if (moved)
        return forward ? cursor.position() - 1 : cursor.position();

    QTextDocument *doc = editor()->document();
    static const QString opening = QStringLiteral("([{");
    static const QString closing = QStringLiteral(")]}");
    const QChar c = doc->characterAt(pos);
    int index = opening.indexOf(c);
    // An opening bracket is followed forwards; anything else is looked up among the closing ones
    // and followed backwards.
    const int step = index >= 0 ? 1 : -1;
    if (index < 0)
        index = closing.indexOf(c);
    if (index < 0)
        return -1;
    // When searching backwards the two swap roles, so the same counting serves both ways. In
    // "(a(b))" from 0 the depth goes 1, 2, 1, 0 and the match is at 5.
    const QChar open = step > 0 ? opening.at(index) : closing.at(index);
    const QChar close = step > 0 ? closing.at(index) : opening.at(index);
    int depth = 0;
    for (int at = pos; at >= 0 && at < doc->characterCount(); at += step) {
        const QChar here = doc->characterAt(at);
        if (here == open)
            ++depth;
        else if (here == close && --depth == 0)
            return at;
    }
    return -1;
}

// Returns the position a motion leads to without moving there, or -1 when the key is no motion or
// "%" finds no match. The two flags tell an operator how to turn the position into a range:
// inclusive takes the character at the target too, linewise takes whole lines.
int FakeVimHandler::motionTarget(const QString &key, int count, bool *inclusive, bool *linewise)
{
    QTextCursor cursor = editor()->textCursor();
    const int pos = cursor.position();
    const int blockNumber = cursor.blockNumber();
    const int column = pos - lineStart(pos);
    *inclusive = false;
    *linewise = false;
    if (key == QLatin1String("h") || key == QLatin1String("<Left>") || key == QLatin1String("<BS>"))
        return qMax(lineStart(pos), pos - count);
    // May return the line's end, one past the last character, so that "dl" can delete that
    // character; for a plain move, moveTo() pulls it back.
    if (key == QLatin1String("l") || key == QLatin1String("<Right>") || key == QLatin1String(" "))
        return qMin(lineEnd(pos), pos + count);
    if (key == QLatin1String("j") || key == QLatin1String("<Down>") || key == QLatin1String("k") ||
        key == QLatin1String("<Up>")) {
        *linewise = true;
        const int step = (key == QLatin1String("j") || key == QLatin1String("<Down>")) ? count : -count;
        // The first vertical move remembers the column and later ones aim for it again, so passing
        // a short line does not lose it. moveTo() forgets it unless told to keep it.
        if (m_desiredColumn < 0)
            m_desiredColumn = column;
        return positionOfLine(blockNumber + step, m_desiredColumn);
    }
    if (key == QLatin1String("w"))
        return wordForward(pos, count);
    if (key == QLatin1String("b"))
        return wordBackward(pos, count);
    if (key == QLatin1String("e")) {
        *inclusive = true;
        return wordEnd(pos, count);
    }
    if (key == QLatin1String("0") || key == QLatin1String("<Home>"))
        return lineStart(pos);
    if (key == QLatin1String("^"))
        return firstNonBlank(pos);
    if (key == QLatin1String("$") || key == QLatin1String("<End>")) {
        *inclusive = true;
        // A count goes down first: "2$" is the end of the next line.
        const int target = positionOfLine(blockNumber + count - 1, 0);
        return qMax(lineStart(target), lineEnd(target) - 1);
    }
    if (key == QLatin1String("G") || key == QLatin1String("gg")) {
        *linewise = true;
        const int lastLine = editor()->document()->blockCount() - 1;
        int line = key == QLatin1String("G") ? lastLine : 0;
        // Reads m_count, because the count alone cannot tell "G", the last line, from "1G", the
        // first. "5G" gives line index 4.
        if (hasCount())
            line = count - 1;
        return firstNonBlank(positionOfLine(line, 0));
    }
    if (key == QLatin1String("%")) {
        *inclusive = true;
        return matchingParenthesis(pos);
    }
    return -1;
}

void FakeVimHandler::moveTo(int pos, bool keepDesiredColumn)
{
    QTextCursor cursor = editor()->textCursor();
    // The mode must already be the new one when this is called: insert mode may stand after the
    // last character, the other modes may not.
    cursor.setPosition(m_mode == InsertMode ? pos : clampToLine(pos));
    editor()->setTextCursor(cursor);
    if (!keepDesiredColumn)
        m_desiredColumn = -1;
}

// --- Edits ---

void FakeVimHandler::yankRange(const Range &range)
{
    QTextCursor cursor(editor()->document());
    const int last = editor()->document()->characterCount() - 1;
    // Whole lines at the end of the document reach one past the last valid cursor position, hence
    // the limits.
    cursor.setPosition(qMin(range.begin, last));
    cursor.setPosition(qMin(range.end, last), QTextCursor::KeepAnchor);
    // Qt gives line breaks in a selection as paragraph separators.
    m_register.text = cursor.selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    m_register.linewise = range.linewise;
    // A linewise register always ends in a line break, also when taken from the last line; put()
    // relies on this.
    if (range.linewise && !m_register.text.endsWith(QLatin1Char('\n')))
        m_register.text += QLatin1Char('\n');
}

void FakeVimHandler::deleteRange(const Range &range, bool yank)
{
    // Yanked from the range as given, before the beginning is moved below, so the register does
    // not start with a foreign line break.
    if (yank)
        yankRange(range);
    QTextCursor cursor(editor()->document());
    int begin = range.begin;
    // The last line of a document has no line break to remove with it:
    // take the one before it instead.
    if (range.linewise && range.end >= editor()->document()->characterCount() - 1 && begin > 0)
        --begin;
    // In "a\nb" the second line spans 2 to 4, one past the last cursor position of 3. Beginning
    // moves to 1, the line break goes along, and "a" remains without an empty line after it.
    cursor.setPosition(begin);
    cursor.setPosition(qMin(range.end, editor()->document()->characterCount() - 1), QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
}

void FakeVimHandler::shiftLines(int firstBlock, int lastBlock, int direction)
{
    QTextDocument *doc = editor()->document();
    QTextCursor cursor(doc);
    cursor.beginEditBlock();
    for (int n = firstBlock; n <= lastBlock; ++n) {
        // Looked up by number each time, as the edits to earlier lines shift the positions.
        const QTextBlock block = doc->findBlockByNumber(n);
        if (!block.isValid())
            break;
        const QString text = block.text();
        int indent = 0;
        int width = 0;
        while (indent < text.size() && (text.at(indent) == QLatin1Char(' ') || text.at(indent) == QLatin1Char('\t'))) {
            // A tab leads to the next multiple of 8, so two spaces and a tab are 8 columns wide.
            width = text.at(indent) == QLatin1Char('\t') ? (width / 8 + 1) * 8 : width + 1;
            ++indent;
        }
        // Lines without text are not given an indent when shifting right.
        if (text.trimmed().isEmpty() && direction > 0)
            continue;
        // The whole indent is rewritten in spaces: a tab shifted right becomes 12 spaces, and two
        // spaces shifted left become none.
        const int newWidth = qMax(0, width + direction * 4);
        cursor.setPosition(block.position());
        cursor.setPosition(block.position() + indent, QTextCursor::KeepAnchor);
        cursor.insertText(QString(newWidth, QLatin1Char(' ')));
    }
    cursor.endEditBlock();
}

// Carries out an operator on a range whose end is exclusive, or on all lines it touches when
// linewise. It yanks, shifts, asks the owner to indent, or deletes, and leaves the cursor where vi
// would; "c" ends in insert mode.
void FakeVimHandler::applyOperator(QChar op, const Range &given)
{
    Range range = given;
    QTextDocument *doc = editor()->document();
    if (range.linewise) {
        range.begin = lineStart(range.begin);
        const QTextBlock last = doc->findBlock(range.end);
        // The end is now the start of the following line, so the line break is part of the range.
        range.end = last.position() + last.length();
    }
    // Comes before the read-only test, since yanking changes nothing.
    if (op == QLatin1Char('y')) {
        yankRange(range);
        moveTo(given.begin);
        return;
    }
    if (refuseWhenReadOnly())
        return;
    const int firstBlock = doc->findBlock(range.begin).blockNumber();
    // One back from the exclusive end; without this a linewise range would also count the line
    // after it.
    const int lastBlock = doc->findBlock(qMax(range.begin, range.end - 1)).blockNumber();
    if (op == QLatin1Char('>') || op == QLatin1Char('<')) {
        shiftLines(firstBlock, lastBlock, op == QLatin1Char('>') ? 1 : -1);
        moveTo(firstNonBlank(positionOfLine(firstBlock, 0)));
        return;
    }
    if (op == QLatin1Char('=')) {
        // The null character tells the owner that no typed character caused this. The target line
        // is looked up again afterwards, as the indent may have changed.
        emit indentRegion(firstBlock, lastBlock, QChar());
        moveTo(firstNonBlank(positionOfLine(firstBlock, 0)));
        return;
    }
    QTextCursor edit(doc);
    edit.beginEditBlock();
    if (op == QLatin1Char('c') && range.linewise) {
        // The lines' text goes, one empty line stays to type into.
        yankRange(range);
        // No longer linewise, or deleteRange() could take a line break along. The register was
        // filled just before and is not overwritten.
        Range text = range;
        text.end = lineEnd(positionOfLine(lastBlock, 0));
        text.linewise = false;
        deleteRange(text, false);
    } else {
        deleteRange(range, true);
    }
    edit.endEditBlock();
    if (op == QLatin1Char('c')) {
        // Set directly and not through moveTo(), which in the present mode would pull the cursor
        // back from the line's end, where "C" has to insert.
        QTextCursor cursor = editor()->textCursor();
        cursor.setPosition(qMin(range.begin, doc->characterCount() - 1));
        editor()->setTextCursor(cursor);
        enterInsertMode();
    } else {
        moveTo(range.linewise ? firstNonBlank(qMin(range.begin, doc->characterCount() - 1))
                              : qMin(range.begin, doc->characterCount() - 1));
    }
}

void FakeVimHandler::put(bool before, int count)
{
    if (m_register.text.isEmpty() || refuseWhenReadOnly())
        return;
    QTextCursor cursor = editor()->textCursor();
    QString text;
    // A count repeats the text within one insertion.
    for (int i = 0; i < count; ++i)
        text += m_register.text;
    cursor.beginEditBlock();
    if (m_register.linewise) {
        const QTextBlock block = cursor.block();
        if (before) {
            cursor.setPosition(block.position());
            cursor.insertText(text);
            cursor.setPosition(block.position());
        } else if (block.next().isValid()) {
            cursor.setPosition(block.next().position());
            // Remembered because inserting carries the cursor behind the new text, while it has to
            // end on the first new line.
            const int at = cursor.position();
            cursor.insertText(text);
            cursor.setPosition(at);
        } else {
            // After the last line: the break goes first.
            cursor.setPosition(block.position() + block.length() - 1);
            const int at = cursor.position() + 1;
            // The register's own final line break would leave an empty line at the end, now that
            // one is inserted in front.
            text.chop(1);
            cursor.insertText(QLatin1Char('\n') + text);
            cursor.setPosition(at);
        }
        cursor.endEditBlock();
        moveTo(firstNonBlank(cursor.position()));
        return;
    }
    int at = cursor.position();
    // Puts after the character under the cursor; on an empty line there is none, so the position
    // stays.
    if (!before && at < lineEnd(at))
        ++at;
    cursor.setPosition(at);
    cursor.insertText(text);
    cursor.endEditBlock();
    // Ends on the last inserted character: 3 characters put at 4 leave the cursor on 6.
    moveTo(qMax(at, at + text.size() - 1));
}

void FakeVimHandler::joinLines(int count)
{
    if (refuseWhenReadOnly())
        return;
    QTextCursor cursor = editor()->textCursor();
    cursor.beginEditBlock();
    int joinAt = -1;
    // Joining N lines takes N - 1 joins, and at least one is made. The cursor stays on the joined
    // line, so each round takes the line that now follows.
    for (int i = 0; i < qMax(1, count - 1); ++i) {
        const QTextBlock block = cursor.block();
        if (!block.next().isValid())
            break;
        const int end = block.position() + block.length() - 1;
        // The next line's indent is removed together with the line break.
        const int next = firstNonBlank(block.next().position());
        cursor.setPosition(end);
        cursor.setPosition(next, QTextCursor::KeepAnchor);
        // Worked out before the edit, while the positions still hold. A space goes in when both
        // lines have text, so joining an empty line adds no trailing blank.
        const bool bothHaveText = !block.text().trimmed().isEmpty() && next < lineEnd(next);
        cursor.insertText(bothHaveText ? QStringLiteral(" ") : QString());
        joinAt = end;
    }
    cursor.endEditBlock();
    if (joinAt >= 0)
        moveTo(joinAt);
}

void FakeVimHandler::replaceCharacters(QChar c, int count)
{
    if (refuseWhenReadOnly())
        return;
    QTextCursor cursor = editor()->textCursor();
    const int pos = cursor.position();
    // All or nothing: "5rx" with three characters left on the line changes nothing.
    if (pos + count > lineEnd(pos))
        return;
    cursor.setPosition(pos + count, QTextCursor::KeepAnchor);
    cursor.insertText(QString(count, c));
    moveTo(pos + count - 1);
}

// --- Modes ---

void FakeVimHandler::enterInsertMode()
{
    m_mode = InsertMode;
    resetPending();
    showModeMessage();
}

void FakeVimHandler::enterNormalMode()
{
    // Read before the mode is overwritten, since it decides which signals withdraw the selection.
    const bool wasBlock = m_mode == VisualBlockMode;
    const bool wasVisual = m_mode == VisualMode || m_mode == VisualLineMode || wasBlock;
    m_mode = NormalMode;
    resetPending();
    if (wasVisual)
        emit selectionChanged(QList<QTextEdit::ExtraSelection>());
    if (wasBlock)
        emit requestSetBlockSelection(false);
    // Needs the new mode to be set, so that the cursor is moved back onto a character.
    if (editor())
        moveTo(editor()->textCursor().position());
    showModeMessage();
}

void FakeVimHandler::enterVisualMode(Mode mode)
{
    if (m_mode == VisualBlockMode && mode != VisualBlockMode)
        emit requestSetBlockSelection(false);
    m_mode = mode;
    // The selection starts as the character under the cursor. A caller that switches between
    // visual modes has to restore its old anchor afterwards.
    m_visualAnchor = editor()->textCursor().position();
    if (mode == VisualBlockMode)
        emit requestSetBlockSelection(true);
    showModeMessage();
    updateVisualSelection();
}

FakeVimHandler::Range FakeVimHandler::visualRange() const
{
    const int pos = editor()->textCursor().position();
    Range range;
    range.begin = qMin(pos, m_visualAnchor);
    range.linewise = m_mode == VisualLineMode;
    // Lines are taken whole from the line of the end; characters up to
    // and with the one under the end.
    range.end = qMax(pos, m_visualAnchor) + (range.linewise ? 0 : 1);
    return range;
}

// Shows the selection through extra selections sent to the owner; the editor's own cursor keeps no
// selection, so motions go on from its position.
void FakeVimHandler::updateVisualSelection()
{
    QTextDocument *doc = editor()->document();
    QList<QTextEdit::ExtraSelection> selections;
    QTextEdit::ExtraSelection selection;
    selection.format.setBackground(editor()->palette().highlight());
    selection.format.setForeground(editor()->palette().highlightedText());
    const Range range = visualRange();
    if (m_mode == VisualBlockMode) {
        const QTextBlock first = doc->findBlock(range.begin);
        // One back from the exclusive end, which may already lie on the next line.
        const QTextBlock last = doc->findBlock(range.end - 1);
        const int pos = editor()->textCursor().position();
        // The block's columns come from both corners, whichever is further left. An anchor in
        // column 6 and a cursor in column 2 of a later line give left 2 and right 7, right being
        // exclusive.
        const int left = qMin(pos - doc->findBlock(pos).position(),
                              m_visualAnchor - doc->findBlock(m_visualAnchor).position());
        const int right = qMax(pos - doc->findBlock(pos).position(),
                               m_visualAnchor - doc->findBlock(m_visualAnchor).position()) + 1;
        for (QTextBlock block = first; block.isValid() && block.blockNumber() <= last.blockNumber();
             block = block.next()) {
            const int length = block.length() - 1;
            // Lines that end before the block have nothing to mark.
            if (left >= length)
                continue;
            selection.cursor = QTextCursor(doc);
            selection.cursor.setPosition(block.position() + left);
            selection.cursor.setPosition(block.position() + qMin(right, length), QTextCursor::KeepAnchor);
            selections.append(selection);
        }
    } else {
        selection.cursor = QTextCursor(doc);
        selection.cursor.setPosition(range.linewise ? lineStart(range.begin) : range.begin);
        selection.cursor.setPosition(range.linewise ? lineEnd(range.end) : qMin(range.end, doc->characterCount() - 1),
                                     QTextCursor::KeepAnchor);
        selections.append(selection);
    }
    emit selectionChanged(selections);
}

// --- Keys by mode ---

bool FakeVimHandler::handleInsertKey(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        QTextCursor cursor = editor()->textCursor();
        // Leaving insert mode steps back one character, but not onto the line before.
        if (cursor.positionInBlock() > 0)
            cursor.movePosition(QTextCursor::Left);
        editor()->setTextCursor(cursor);
        enterNormalMode();
        return true;
    }
    const QString text = event->text();
    if (text.size() == 1 && text.at(0).isPrint()) {
        bool electric = false;
        // The owner says whether this character should re-indent the line; its slot must answer
        // before emit returns.
        emit checkForElectricCharacter(&electric, text.at(0));
        if (electric) {
            // Inserted here so that the line already holds the character when the owner indents
            // it. Returning true then keeps the widget from inserting it a second time.
            editor()->textCursor().insertText(text);
            const int block = editor()->textCursor().blockNumber();
            emit indentRegion(block, block, text.at(0));
            return true;
        }
    }
    return false;
}

bool FakeVimHandler::handleCommandLineKey(QKeyEvent *event)
{
    const QString key = keyName(event);
    // Backspace leaves the command line once nothing is typed; with text left and the cursor at
    // its start it does nothing.
    if (key == QLatin1String("<Esc>") || key == QLatin1String("<C-c>") ||
        (key == QLatin1String("<BS>") && m_commandLine.isEmpty())) {
        m_mode = NormalMode;
        showBlackMessage(QString());
        return true;
    }
    if (key == QLatin1String("<CR>")) {
        const QString line = m_commandLine;
        // The state is put back before the command runs, because that may close the editor or set
        // a new mode.
        m_mode = NormalMode;
        m_commandLine.clear();
        executeCommandLine(line);
        return true;
    }
    if (key == QLatin1String("<BS>")) {
        if (m_commandCursor > 0)
            m_commandLine.remove(--m_commandCursor, 1);
    } else if (key == QLatin1String("<Del>")) {
        m_commandLine.remove(m_commandCursor, 1);
    } else if (key == QLatin1String("<Left>")) {
        m_commandCursor = qMax(0, m_commandCursor - 1);
    } else if (key == QLatin1String("<Right>")) {
        m_commandCursor = qMin(m_commandLine.size(), m_commandCursor + 1);
    } else if (key == QLatin1String("<Home>")) {
        m_commandCursor = 0;
    } else if (key == QLatin1String("<End>")) {
        m_commandCursor = m_commandLine.size();
    } else if (key.size() == 1) {
        // Named keys without a meaning here, such as "<Up>", are longer than one character and are
        // ignored.
        m_commandLine.insert(m_commandCursor++, key);
    }
    showCommandLine();
    return true;
}

// Splits a line into count, name, bang and arguments: "3w! a.txt" gives 3, "w", true and "a.txt".
// A name is a run of letters or one other character, so "!ls" gives the name "!" and the argument
// "ls". Without a number the count is 1.
void FakeVimHandler::executeCommandLine(const QString &input)
{
    const QString line = input.trimmed();
    int at = 0;
    while (at < line.size() && line.at(at).isDigit())
        ++at;
    const QString number = line.left(at);
    const int nameStart = at;
    if (at < line.size() && line.at(at).isLetter()) {
        while (at < line.size() && line.at(at).isLetter())
            ++at;
    } else if (at < line.size()) {
        ++at;
    }
    const QString cmd = line.mid(nameStart, at - nameStart);
    bool hasBang = false;
    if (at < line.size() && line.at(at) == QLatin1Char('!')) {
        hasBang = true;
        ++at;
    }
    const QString args = line.mid(at).trimmed();
    const int count = number.isEmpty() ? 1 : number.toInt();

    if (cmd.isEmpty()) {
        // ":N" goes to line N; ":" alone does nothing.
        if (!number.isEmpty())
            moveTo(firstNonBlank(positionOfLine(count - 1, 0)));
        showBlackMessage(QString());
        return;
    }

    QPointer<FakeVimHandler> alive(this);
    // Cleared before the owner is asked, so that a message shown by the command is not wiped out.
    setBuffer(QString(), -1);
    bool handled = false;
    emit handleExCommandRequested(&handled, cmd, hasBang, args, count);
    // The order matters: a command that closed the editor has deleted this handler, and the
    // message below would use it.
    if (!alive || handled)
        return;
    showBlackMessage(tr("Not an editor command: %1").arg(line));
}

bool FakeVimHandler::handleVisualKey(QKeyEvent *event)
{
    const QString key = keyName(event);
    if (key.isEmpty())
        return true;
    // The key of the present visual mode ends it; the key of another switches to that one below.
    if (key == QLatin1String("<Esc>") || (key == QLatin1String("v") && m_mode == VisualMode) ||
        (key == QLatin1String("V") && m_mode == VisualLineMode) ||
        (key == QLatin1String("<C-v>") && m_mode == VisualBlockMode)) {
        enterNormalMode();
        return true;
    }
    if (key == QLatin1String("v") || key == QLatin1String("V") || key == QLatin1String("<C-v>")) {
        // enterVisualMode() sets the anchor to the cursor, so the old one is kept and put back to
        // preserve the selection.
        const int anchor = m_visualAnchor;
        enterVisualMode(key == QLatin1String("v") ? VisualMode
                        : key == QLatin1String("V") ? VisualLineMode : VisualBlockMode);
        m_visualAnchor = anchor;
        updateVisualSelection();
        return true;
    }
    if (key == QLatin1String(":")) {
        enterNormalMode();
        startCommandInput();
        return true;
    }
    // "0" is a digit once a count has begun, and otherwise the motion to the start of the line.
    if ((key.at(0).isDigit() && key != QLatin1String("0")) || (key == QLatin1String("0") && hasCount())) {
        m_count += key;
        return true;
    }
    if (m_pending == QLatin1String("g")) {
        m_pending.clear();
        if (key != QLatin1String("g"))
            return true;
    } else if (key == QLatin1String("g")) {
        m_pending = key;
        return true;
    }
    const QString motion = key == QLatin1String("g") ? QStringLiteral("gg") : key;
    bool inclusive = false;
    bool linewise = false;
    const int target = motionTarget(motion, count(), &inclusive, &linewise);
    if (target >= 0) {
        // Moving the cursor is enough to extend the selection, as the anchor stays.
        moveTo(target, linewise);
        m_count.clear();
        updateVisualSelection();
        return true;
    }
    applyVisualOperator(key);
    return true;
}

void FakeVimHandler::applyVisualOperator(const QString &key)
{
    // The keys that act on the selection, as the operator they stand for;
    // the upper-case ones take whole lines.
    static const QHash<QString, QPair<QChar, bool>> operatorKeys = {
        {QStringLiteral("d"), {QLatin1Char('d'), false}}, {QStringLiteral("x"), {QLatin1Char('d'), false}},
        {QStringLiteral("X"), {QLatin1Char('d'), true}},  {QStringLiteral("D"), {QLatin1Char('d'), true}},
        {QStringLiteral("c"), {QLatin1Char('c'), false}}, {QStringLiteral("s"), {QLatin1Char('c'), false}},
        {QStringLiteral("S"), {QLatin1Char('c'), true}},  {QStringLiteral("C"), {QLatin1Char('c'), true}},
        {QStringLiteral("y"), {QLatin1Char('y'), false}}, {QStringLiteral("Y"), {QLatin1Char('y'), true}},
        {QStringLiteral(">"), {QLatin1Char('>'), false}}, {QStringLiteral("<"), {QLatin1Char('<'), false}},
        {QStringLiteral("="), {QLatin1Char('='), false}},
    };
    const auto found = operatorKeys.constFind(key);
    if (found == operatorKeys.constEnd())
        return;
    const QChar op = found->first;
    // Taken while the visual mode is still set, because visualRange() depends on it.
    Range range = visualRange();
    if (found->second) {
        range.linewise = true;
        // Without the extra 1 of a character range, which could reach the start of the next line
        // and take that line in as well.
        range.end = qMax(editor()->textCursor().position(), m_visualAnchor);
    }
    const Mode was = m_mode;
    if (was == VisualBlockMode && !found->second && (op == QLatin1Char('d') || op == QLatin1Char('y'))) {
        applyBlockOperator(op);
        return;
    }
    m_mode = NormalMode;
    emit selectionChanged(QList<QTextEdit::ExtraSelection>());
    if (was == VisualBlockMode)
        emit requestSetBlockSelection(false);
    showModeMessage();
    applyOperator(op, range);
}

void FakeVimHandler::applyBlockOperator(QChar op)
{
    // Column by column on each line of the block.
    if (op == QLatin1Char('d') && refuseWhenReadOnly())
        return;
    QTextDocument *doc = editor()->document();
    const Range range = visualRange();
    const int pos = editor()->textCursor().position();
    // Columns are measured from each corner's own line, as in updateVisualSelection().
    const int left = qMin(pos - lineStart(pos), m_visualAnchor - lineStart(m_visualAnchor));
    const int right = qMax(pos - lineStart(pos), m_visualAnchor - lineStart(m_visualAnchor)) + 1;
    const int first = doc->findBlock(range.begin).blockNumber();
    const int last = doc->findBlock(range.end - 1).blockNumber();
    QStringList pieces;
    QTextCursor cursor(doc);
    cursor.beginEditBlock();
    for (int n = first; n <= last; ++n) {
        const QTextBlock block = doc->findBlockByNumber(n);
        const int length = block.length() - 1;
        // Lines too short for the block add an empty piece, so the register keeps one row for each
        // line. With left 2 and right 5, "abcdef" gives "cde".
        pieces.append(block.text().mid(left, right - left));
        if (op == QLatin1Char('d') && left < length) {
            cursor.setPosition(block.position() + left);
            cursor.setPosition(block.position() + qMin(right, length), QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
        }
    }
    cursor.endEditBlock();
    m_register.text = pieces.join(QLatin1Char('\n'));
    m_register.linewise = false;
    // Comes after the last use of the visual mode and the anchor, and also ends the block
    // selection.
    enterNormalMode();
    moveTo(positionOfLine(first, left));
}

// Feeds one key into the command being typed. The order of the tests is the grammar: keys awaited
// by a prefix first, then counts, the "g" prefix, a waiting operator, motions, new operators and
// at last the single commands.
bool FakeVimHandler::handleNormalKey(QKeyEvent *event)
{
    const QString key = keyName(event);
    if (key.isEmpty())
        return true;
    if (key == QLatin1String("<Esc>")) {
        resetPending();
        return true;
    }

    // Prefixes that wait for one more key.
    if (m_pending == QLatin1String("<C-w>")) {
        m_pending.clear();
        m_count.clear();
        emit windowCommandRequested(windowCommandCode(event));
        return true;
    }
    if (m_pending == QLatin1String("r")) {
        // Fetched before resetPending() clears it. As this case precedes the counts, "r5" writes a
        // 5; a key with a name, such as "<CR>", just cancels.
        const int n = count();
        resetPending();
        if (key.size() == 1)
            replaceCharacters(key.at(0), n);
        return true;
    }

    if ((key.at(0).isDigit() && key != QLatin1String("0")) || (key == QLatin1String("0") && hasCount())) {
        m_count += key;
        return true;
    }

    QString motion = key;
    // Covers "g" alone and after an operator: in "dgg" the pending text goes from "d" to "dg" and
    // back to "d", with "gg" as the motion.
    if (m_pending.endsWith(QLatin1Char('g'))) {
        m_pending.chop(1);
        if (key != QLatin1String("g")) {
            resetPending();
            return true;
        }
        motion = QStringLiteral("gg");
    } else if (key == QLatin1String("g")) {
        m_pending += key;
        return true;
    }

    if (!m_pending.isEmpty()) {
        applyPendingOperator(key, motion);
        return true;
    }

    bool inclusive = false;
    bool linewise = false;
    const int target = motionTarget(motion, count(), &inclusive, &linewise);
    if (target >= 0) {
        // Of the linewise motions, those up and down keep the remembered column; "G" and "gg"
        // start afresh.
        moveTo(target, linewise && motion != QLatin1String("G") && motion != QLatin1String("gg"));
        m_count.clear();
        return true;
    }

    if (operators.contains(key) && key.size() == 1) {
        m_pending = key;
        // Set aside so that the motion can have a count of its own; the two are multiplied later.
        m_operatorCount = m_count;
        m_count.clear();
        return true;
    }

    const int n = count();
    // Cleared before the command runs, as "r" and "<C-w>" store it again for their next key.
    m_count.clear();
    runNormalCommand(key, n);
    return true;
}

void FakeVimHandler::applyPendingOperator(const QString &key, QString motion)
{
    // An operator waiting for its motion, or doubled for whole lines.
    const QChar op = m_pending.at(0);
    // "2d3w" works on 2 * 3 = 6 words.
    const int n = count() * (m_operatorCount.isEmpty() ? 1 : m_operatorCount.toInt());
    // Has to be noted before resetPending() clears both counts.
    const bool counted = hasCount() || !m_operatorCount.isEmpty();
    const int pos = editor()->textCursor().position();
    resetPending();
    if (key == QString(op)) {
        // "3dd" covers the cursor's line and the 2 below it, fewer at the end of the document.
        applyOperator(op, Range{pos, positionOfLine(editor()->textCursor().blockNumber() + n - 1, 0), true});
        return;
    }
    // "cw" on a word changes to its end, as "ce" does; on the word's last
    // character, that character alone.
    QTextDocument *doc = editor()->document();
    const CharClass here = classOf(doc->characterAt(pos));
    if (op == QLatin1Char('c') && motion == QLatin1String("w") && here != Blank) {
        // At a word's last character "e" would run on to the end of the next word, so this case is
        // handled by itself.
        if (n == 1 && classOf(doc->characterAt(pos + 1)) != here) {
            applyOperator(op, Range{pos, pos + 1, false});
            return;
        }
        motion = QStringLiteral("e");
    }
    // Put back for motionTarget(), which looks at m_count to tell "d5G" from "dG".
    m_count = counted ? QString::number(n) : QString();
    bool inclusive = false;
    bool linewise = false;
    const int target = motionTarget(motion, n, &inclusive, &linewise);
    m_count.clear();
    if (target < 0)
        return;
    // The motion may lead backwards, so the ends are sorted first; the character at the far end is
    // added for inclusive motions.
    const Range range{qMin(pos, target), qMax(pos, target) + (inclusive ? 1 : 0), linewise};
    if (range.end > range.begin || linewise)
        applyOperator(op, range);
}

// The end is exclusive and may lie before the cursor, as for "X". An empty range does nothing,
// which makes "x" on an empty line harmless.
void FakeVimHandler::operateFromCursor(QChar op, int end, bool linewise)
{
    const int pos = editor()->textCursor().position();
    const Range range{qMin(pos, end), qMax(pos, end), linewise};
    if (range.end > range.begin || linewise)
        applyOperator(op, range);
}

void FakeVimHandler::insertAt(int pos)
{
    if (refuseWhenReadOnly())
        return;
    QTextCursor cursor = editor()->textCursor();
    // Set without moveTo(), which would keep "A" and "a" from reaching the place after the last
    // character.
    cursor.setPosition(pos);
    editor()->setTextCursor(cursor);
    enterInsertMode();
}

void FakeVimHandler::openLine(bool above)
{
    if (refuseWhenReadOnly())
        return;
    QTextCursor cursor = editor()->textCursor();
    const QTextBlock block = cursor.block();
    // The new line takes over the blanks at the start of the present one.
    const QString indent = block.text().left(firstNonBlank(block.position()) - block.position());
    if (above) {
        cursor.setPosition(block.position());
        cursor.insertText(indent + QLatin1Char('\n'));
        // Steps back over the new line break, to the end of the copied indent.
        cursor.movePosition(QTextCursor::Left);
    } else {
        cursor.setPosition(block.position() + block.length() - 1);
        cursor.insertText(QLatin1Char('\n') + indent);
    }
    editor()->setTextCursor(cursor);
    enterInsertMode();
}

void FakeVimHandler::stepThroughHistory(bool undo, int count)
{
    if (refuseWhenReadOnly())
        return;
    // The cursor goes to the start of what changed, as far as the history
    // holds steps.
    QTextDocument *doc = editor()->document();
    int changedAt = -1;
    const QMetaObject::Connection watch =
        connect(doc, &QTextDocument::contentsChange, this, [&changedAt](int at, int, int) {
            // Keeps the smallest position over all steps and all changes within them.
            if (changedAt < 0 || at < changedAt)
                changedAt = at;
        });
    for (int i = 0; i < count; ++i) {
        // Once the history is used up, further rounds change nothing.
        if (undo)
            doc->undo();
        else
            doc->redo();
    }
    disconnect(watch);
    moveTo(changedAt >= 0 ? changedAt : editor()->textCursor().position());
}

void FakeVimHandler::waitForKey(const QString &prefix, int count)
{
    m_pending = prefix;
    // The caller has already cleared the count, so it is stored again for the next key; a count of
    // 1 is stored as none.
    m_count = count > 1 ? QString::number(count) : QString();
}

// Runs a complete command that is neither a motion nor an operator. The deletions "x", "X" and "s"
// are kept within the line by limiting their end. On an empty line "s" has nothing to delete and
// just inserts. An unknown key matches nothing and is dropped.
void FakeVimHandler::runNormalCommand(const QString &key, int n)
{
    const int pos = editor()->textCursor().position();
    const auto is = [&key](const char *name) { return key == QLatin1String(name); };
    if (is("i"))
        insertAt(pos);
    else if (is("a"))
        insertAt(qMin(pos + 1, lineEnd(pos)));
    else if (is("I"))
        insertAt(firstNonBlank(pos));
    else if (is("A"))
        insertAt(lineEnd(pos));
    else if (is("o") || is("O"))
        openLine(is("O"));
    else if (is("x") || is("<Del>"))
        operateFromCursor(QLatin1Char('d'), qMin(pos + n, lineEnd(pos)));
    else if (is("X"))
        operateFromCursor(QLatin1Char('d'), qMax(lineStart(pos), pos - n));
    else if (is("D") || is("C"))
        operateFromCursor(is("D") ? QLatin1Char('d') : QLatin1Char('c'), lineEnd(pos));
    else if (is("s") && qMin(pos + n, lineEnd(pos)) > pos)
        operateFromCursor(QLatin1Char('c'), qMin(pos + n, lineEnd(pos)));
    else if (is("s"))
        insertAt(pos);
    else if (is("Y"))
        operateFromCursor(QLatin1Char('y'), positionOfLine(editor()->textCursor().blockNumber() + n - 1, 0), true);
    else if (is("p") || is("P"))
        put(is("P"), n);
    else if (is("J"))
        joinLines(qMax(2, n));
    else if (is("r") || is("<C-w>"))
        waitForKey(key, n);
    else if (is("u") || is("<C-r>"))
        stepThroughHistory(is("u"), n);
    else if (is("v"))
        enterVisualMode(VisualMode);
    else if (is("V"))
        enterVisualMode(VisualLineMode);
    else if (is("<C-v>"))
        enterVisualMode(VisualBlockMode);
    else if (is(":"))
        startCommandInput();
    else if (is("/") || is("?"))
        emit findRequested(is("?"));
    else if (is("n") || is("N"))
        emit findNextRequested(is("N"));
}

} // namespace FakeVim
} // namespace Scrivel

#include "moc_fakevimhandler.cpp"
