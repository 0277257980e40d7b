#pragma once

// Per-line data of a text widget's document: the line's highlight colour,
// and parenthesis matching from a cursor.

#include <QColor>
#include <QTextBlock>
#include <QTextCursor>

namespace Scrivel {

class TextBlockUserData
{
public:
    enum MatchType { NoMatch = 0, Match = 1, Mismatch = 2 };

    QColor highlightColour() const { return m_highlightColour; }
    void setHighlightColour(const QColor &c) { m_highlightColour = c; }

    // Moves the cursor to the parenthesis matching the one after (forward)
    // or before (backward) it. Match (1) when one was found; the cursor is
    // unchanged otherwise.
    static MatchType matchCursorForward(QTextCursor *cursor);
    static MatchType matchCursorBackward(QTextCursor *cursor);

private:
    QColor m_highlightColour;
};

class BaseTextDocumentLayout
{
public:
    // The block's data, created when asked to and missing. The syntax
    // highlighter owns the blocks' QTextBlockUserData, so this data lives
    // in a store of the document, by line; it lasts as long as the
    // document.
    static TextBlockUserData *userData(const QTextBlock &block, bool create = true);
    static TextBlockUserData *testUserData(const QTextBlock &block) { return userData(block, false); }
};

} // namespace Scrivel
