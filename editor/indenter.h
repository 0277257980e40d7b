#pragma once

// The indenter of a text widget: works out a line's indentation from the
// lines above it, brace by brace, and rewrites the line's leading blanks
// by the widget's tab settings.

#include "editor/editorsettings.h"

#include <QChar>

class QTextBlock;
class QTextDocument;

namespace Scrivel {

class Indenter
{
public:
    virtual ~Indenter();

    // Characters after which the line they were typed in is indented
    // again: the braces.
    virtual bool isElectricCharacter(const QChar &c) const;
    // One indentation level more after a line that opens a brace or
    // parenthesis, one less for a line that starts by closing a brace.
    // `typedChar` is the character just typed, null when none.
    virtual void indentBlock(QTextDocument *document, const QTextBlock &block, const QChar &typedChar,
                             const TabSettings &tabSettings);

    // The column that a line's leading blanks reach.
    static int indentationColumn(const QString &text, const TabSettings &tabSettings);
    // Leading blanks that reach `column`: tabs and spaces, or spaces only.
    static QString indentationString(int column, const TabSettings &tabSettings);
};

} // namespace Scrivel
