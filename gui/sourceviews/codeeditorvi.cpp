// The code editor's answers to its vi-style handler: ex commands, window
// commands, search, indentation, parenthesis matching, block selection and
// messages.

#include "editor/fakevimhandler.h"
#include "editor/find.h"
#include "editor/textblockuserdata.h"
#include "gui/codeeditorbasewidget.h"
#include "gui/maingui.h"
#include "gui/sourceviews/codeeditor.h"
#include "gui/sourceviews/editormanager.h"

#include <QMessageBox>
#include <QMetaObject>
#include <QTextBlock>

namespace {

using Scrivel::FakeVim::FakeVimHandler;

// What a command does, apart from how it is spelled: several rules of the table may lead to one
// value, as "prev" and "N" both do to Previous.
enum class ExCommand {
    Write,
    WriteQuit,
    WriteAll,
    Quit,
    QuitAll,
    Split,
    VerticalSplit,
    Make,
    Set,
    Next,
    Previous,
    BufferNext,
    BufferPrevious,
    Only,
    PairedFile,
    PairedFileInSplit,
};

// A command of the table: an abbreviation of `full` at least as long as
// `shortest` (both case-sensitive), or exactly `full` when `exact` is set.
struct ExCommandRule
{
    const char *shortest;
    const char *full;
    bool exact;
    ExCommand command;
};

// The first matching rule wins. No command matches two rules as the table stands, so its order is
// free; a new entry must keep that or be placed with care.
const ExCommandRule exCommandRules[] = {
    {"w", "write", false, ExCommand::Write},
    {"wq", "wq", true, ExCommand::WriteQuit},
    {"wa", "wall", false, ExCommand::WriteAll},
    {"q", "quit", false, ExCommand::Quit},
    {"qa", "qall", false, ExCommand::QuitAll},
    {"sp", "split", false, ExCommand::Split},
    {"vs", "vsplit", false, ExCommand::VerticalSplit},
    {"mak", "make", false, ExCommand::Make},
    {"se", "set", false, ExCommand::Set},
    {"n", "next", false, ExCommand::Next},
    {"prev", "previous", false, ExCommand::Previous},
    {"N", "Next", false, ExCommand::Previous},
    {"bn", "bnext", false, ExCommand::BufferNext},
    {"bp", "bprevious", false, ExCommand::BufferPrevious},
    {"bN", "bNext", false, ExCommand::BufferPrevious},
    {"on", "only", false, ExCommand::Only},
    {"AS", "AS", true, ExCommand::PairedFile},
    {"AV", "AV", true, ExCommand::PairedFileInSplit},
};

bool matchesRule(const QString &cmd, const ExCommandRule &rule)
{
    const QString full = QString::fromLatin1(rule.full);
    if (rule.exact)
        return cmd == full;
    // Both tests are needed: "wri" begins with "w" and "write" begins with "wri", so it matches.
    // "wx" passes the first test but not the second, and "s" is too short for "sp".
    return cmd.startsWith(QLatin1String(rule.shortest)) && full.startsWith(cmd);
}

const ExCommandRule *findExCommand(const QString &cmd)
{
    for (const ExCommandRule &rule : exCommandRules)
        if (matchesRule(cmd, rule))
            return &rule;
    // Null tells receiveFakeVimExCommand to report the command as not handled.
    return nullptr;
}

// The letter of a window command's key, accepted as upper-case code,
// lower-case code and lower-case code plus 256; 0 for any other key.
char windowCommandLetter(int key)
{
    // For 'c', code 99, the accepted keys are 99, 67 (99 - 97 + 65) and 355 (99 + 256).
    for (const char letter : {'c', 'n', 'o', 'p', 's', 'w'})
        if (key == letter || key == letter - 'a' + 'A' || key == letter + 256)
            return letter;
    return 0;
}

} // namespace

// Several of these signals carry pointers that the slot fills in. They need direct calls, which
// Qt's default connection gives within one thread: a queued slot would write its answer after the
// handler had gone on.
void CodeEditor::connectFakeVimHandler()
{
    FakeVimHandler *h = mFakeVimHandler;
    Scrivel::BaseScrivelWidget *w = mTextWidget;
    connect(h, &FakeVimHandler::extraInformationChanged, this, &CodeEditor::receiveFakeVimShowExtrainformation);
    connect(h, &FakeVimHandler::commandBufferChanged, this, &CodeEditor::updateFakeVimCommandBuffer);
    connect(h, &FakeVimHandler::selectionChanged, this, &CodeEditor::receiveFakeVimChangeSelection);
    connect(h, &FakeVimHandler::moveToMatchingParenthesis, this,
            &CodeEditor::receiveFakeVimMoveToMatchingParenthesis);
    connect(h, &FakeVimHandler::indentRegion, this, &CodeEditor::receiveFakeVimIndentRegion);
    connect(h, &FakeVimHandler::checkForElectricCharacter, this,
            &CodeEditor::receiveFakeVimCheckForElectricCharacter);
    connect(h, &FakeVimHandler::requestSetBlockSelection, w, &Scrivel::BaseScrivelWidget::setBlockSelection);
    connect(h, &FakeVimHandler::requestHasBlockSelection, this, &CodeEditor::receiveFakeVimHasBlockSelection);
    connect(h, &FakeVimHandler::windowCommandRequested, this, &CodeEditor::receiveFakeVimWindowCommand);
    connect(h, &FakeVimHandler::findRequested, this, &CodeEditor::receiveFakeVimFind);
    connect(h, &FakeVimHandler::findNextRequested, Scrivel::FindSystem::instance(), &Scrivel::FindSystem::find);
    connect(h, &FakeVimHandler::handleExCommandRequested, this, &CodeEditor::receiveFakeVimExCommand);
    // A read-only document that was changed is loaded again, while one changed only for a time
    // just gets its marks rebuilt from the kept line notes.
    connect(h, &FakeVimHandler::readOnlyDocumentModified, this, &CodeEditor::reload);
    connect(h, &FakeVimHandler::readOnlyDocumentTemporarilyModified, this, &CodeEditor::refreshMarks);
}

void CodeEditor::startCommandInput()
{
    mFakeVimHandler->startCommandInput();
}

void CodeEditor::receiveFakeVimShowExtrainformation(const QString &text)
{
    QMessageBox::information(mTextWidget, tr("FakeVim Information"), text, QMessageBox::Ok);
}

void CodeEditor::receiveFakeVimChangeSelection(const QList<QTextEdit::ExtraSelection> &selection)
{
    // The handler's selections have a kind of their own, so setting them replaces only the earlier
    // ones of that kind.
    mTextWidget->setExtraSelections(Scrivel::BaseScrivelWidget::FakeVimSelection, selection);
}

void CodeEditor::receiveFakeVimCheckForElectricCharacter(bool *result, QChar c)
{
    *result = mTextWidget->indenter()->isElectricCharacter(c);
}

void CodeEditor::receiveFakeVimHasBlockSelection(bool *on)
{
    *on = mTextWidget->hasBlockSelection();
}

void CodeEditor::receiveFakeVimFind(bool reverse)
{
    Scrivel::FindSystem *find = Scrivel::FindSystem::instance();
    // The find system is switched to FakeVim before the tool bar opens, so that the bar opens in
    // that mode.
    find->setUseFakeVim(true);
    find->openFindToolBarInDirection(reverse);
}

void CodeEditor::receiveFakeVimWindowCommand(int key)
{
    // A key without a known letter gives 0 and falls through to the arrow keys below.
    switch (windowCommandLetter(key)) {
    case 'c': emit pleaseCloseMe(false); return;
    // The sign gives the direction among the open editors: 1 for the next, -1 for the previous.
    case 'n': emit switchToSiblingEditor(1); return;
    case 'o': emit splitNone(); return;
    case 'p': emit switchToSiblingEditor(-1); return;
    case 's': emit splitHorizontal(); return;
    case 'w': emit focusOnOtherSplit(); return;
    default: break;
    }
    // The four arrows aren't told apart; each moves the focus to the other split.
    if (key == Qt::Key_Left || key == Qt::Key_Up || key == Qt::Key_Right || key == Qt::Key_Down)
        emit focusOnOtherSplit();
}

void CodeEditor::receiveFakeVimIndentRegion(int beginLine, int endLine, QChar typedChar)
{
    if (mTextWidget->isReadOnly()) {
        mFakeVimHandler->showBlackMessage(tr("Code viewer is read only"));
        return;
    }
    // A reversed range returns before the edit block is opened, so it leaves no trace in the undo
    // history.
    if (endLine < beginLine)
        return;
    QTextDocument *doc = mTextWidget->document();
    Scrivel::Indenter *indenter = mTextWidget->indenter();
    const Scrivel::TabSettings tabs = mTextWidget->tabSettings();
    QTextCursor edit(doc);
    // The block makes the changes to all the lines one undo step. It must be closed on every path,
    // which is why the early returns come before it.
    edit.beginEditBlock();
    // The lines count from 0 here, unlike those of getLine and jumpTo.
    QTextBlock block = doc->findBlockByNumber(beginLine);
    // Both ends are included: 3 to 5 runs for i = 0, 1 and 2. A range that goes past the document
    // stops at the last block.
    for (int i = 0; i <= endLine - beginLine && block.isValid(); ++i) {
        // Without a typed character, blank lines are emptied instead of indented, so that no
        // trailing blanks build up. After a typed character even a blank line is indented, as that
        // is where the typing goes on.
        if (typedChar.isNull() && block.text().trimmed().isEmpty()) {
            QTextCursor cursor(block);
            // The selection stops before the block's separator, so the line loses its blanks but
            // stays a line.
            cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
        } else {
            indenter->indentBlock(doc, block, typedChar, tabs);
        }
        block = block.next();
    }
    edit.endEditBlock();
}

void CodeEditor::receiveFakeVimMoveToMatchingParenthesis(bool *moved, bool *forward, QTextCursor *cursor)
{
    *moved = false;
    // The direction is written only together with a true *moved; after a failed match the caller
    // must not read *forward.
    const QTextBlock block = cursor->block();
    bool undoLeft = false;
    // At the end of a line the last character is the one meant, so the cursor steps onto it. The
    // length counts the separator, so an empty line has 1 and is left out.
    if (cursor->atBlockEnd() && block.length() > 1) {
        cursor->movePosition(QTextCursor::Left, QTextCursor::KeepAnchor);
        undoLeft = true;
    }
    const Scrivel::TextBlockUserData::MatchType forwardMatch = Scrivel::TextBlockUserData::matchCursorForward(cursor);
    if (forwardMatch == Scrivel::TextBlockUserData::Match) {
        *moved = true;
        *forward = true;
        return;
    }
    // The step is taken back before the backward search. In "f(a)" with the cursor at 4, the
    // forward search looks from 3; back at 4, the ")" already lies behind the cursor for the
    // search below.
    if (undoLeft)
        cursor->movePosition(QTextCursor::Right, QTextCursor::KeepAnchor);
    // Only a plain lack of a match goes on to the backward search; for any other result the cursor
    // stays and *moved remains false.
    if (forwardMatch != Scrivel::TextBlockUserData::NoMatch)
        return;
    bool undoRight = false;
    if (!cursor->atBlockEnd()) {
        // Stepping over the character under the cursor puts it behind the cursor, so that a
        // closing parenthesis there takes part in the backward search.
        cursor->movePosition(QTextCursor::Right, QTextCursor::KeepAnchor);
        undoRight = true;
    }
    if (Scrivel::TextBlockUserData::matchCursorBackward(cursor) == Scrivel::TextBlockUserData::Match) {
        *moved = true;
        *forward = false;
    } else if (undoRight) {
        // A failed search leaves the cursor where the caller had it, but only a step really made
        // may be undone.
        cursor->movePosition(QTextCursor::Left, QTextCursor::KeepAnchor);
    }
}

// Returns whether this document is written, which decides if a write-and-quit may close the
// editor.
bool CodeEditor::writeFromFakeVim(bool all)
{
    if (mTextWidget->isReadOnly()) {
        mFakeVimHandler->showBlackMessage(tr("Code viewer is read only"));
        return false;
    }
    // Every open document is the editor manager's to write; without one
    // this document is the only one there is.
    MainGUI *gui = mainGUI();
    EditorManager *manager = gui ? gui->editorManager() : nullptr;
    if (all && manager) {
        manager->saveAllFiles();
        // Saving all files gives no result to use here, so this document's own modified state
        // tells whether it was written.
        return !isModified();
    }
    // A failed save has already shown its warning, so no message is added.
    if (!save())
        return false;
    mFakeVimHandler->showBlackMessage(tr("\"%1\" written").arg(fileName()));
    return true;
}

void CodeEditor::receiveFakeVimExCommand(bool *handled, const QString &cmd, bool hasBang, const QString &args,
                                         int count)
{
    *handled = true;
    // An unknown command changes nothing and clears *handled, as do arguments a known command
    // doesn't take.
    const ExCommandRule *rule = findExCommand(cmd);
    if (!rule) {
        *handled = false;
        return;
    }
    switch (rule->command) {
    case ExCommand::Write:
    case ExCommand::WriteQuit:
    case ExCommand::WriteAll:
        // Writing to another file than the document's is not offered.
        if (!args.isEmpty()) {
            *handled = false;
            return;
        }
        // The write comes first and the close needs its success, so a failed save keeps the editor
        // open. A write-and-quit saves this document only, as its flag for all is false.
        if (writeFromFakeVim(rule->command == ExCommand::WriteAll) && rule->command == ExCommand::WriteQuit)
            emit pleaseCloseMe(false);
        return;
    // A bang becomes the force flag, which in CodeViewContainer closes the page without asking
    // about unsaved text.
    case ExCommand::Quit: emit pleaseCloseMe(hasBang); return;
    case ExCommand::QuitAll: emit pleaseCloseAllEditors(hasBang); return;
    case ExCommand::Split: emit splitVertical(); return;
    case ExCommand::VerticalSplit: emit splitHorizontal(); return;
    case ExCommand::Make: *handled = false; return;
    case ExCommand::Set:
        // Without arguments the options are shown. Otherwise only the two spellings each of
        // ignoring and respecting case are known, and they set the search for the whole find
        // system.
        if (args.isEmpty())
            emit showEditorOptions();
        else if (args == QLatin1String("ic") || args == QLatin1String("ignorecase"))
            Scrivel::FindSystem::instance()->setCaseSensitive(false);
        else if (args == QLatin1String("noic") || args == QLatin1String("noignorecase"))
            Scrivel::FindSystem::instance()->setCaseSensitive(true);
        else
            *handled = false;
        return;
    case ExCommand::Next:
    case ExCommand::BufferNext: emit switchToSiblingEditor(count); return;
    case ExCommand::Previous:
    // The count's sign is turned: 2 asks for the second editor back, where the next commands send
    // 2 for the second one on.
    case ExCommand::BufferPrevious: emit switchToSiblingEditor(-count); return;
    case ExCommand::Only: emit splitNone(); return;
    case ExCommand::PairedFile: openPairedFile(); return;
    case ExCommand::PairedFileInSplit:
        // The split is asked for before the jump, so that it is there when the paired file opens.
        emit splitHorizontal();
        openPairedFile();
        return;
    }
}
