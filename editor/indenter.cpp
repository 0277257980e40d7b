/*
 * Derives a line's indentation from the nearest non-blank line above it and replaces the leading
 * blanks in the document. Indentation is measured as a column, adjusted by levels, then turned
 * back into tabs and spaces, so lines with different blanks compare correctly.
 */
#include "editor/indenter.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace Scrivel {

Indenter::~Indenter() = default;

bool Indenter::isElectricCharacter(const QChar &c) const
{
    return c == QLatin1Char('{') || c == QLatin1Char('}');
}

int Indenter::indentationColumn(const QString &text, const TabSettings &tabSettings)
{
    // Keeps a tab size of zero or less from causing a division by zero.
    const int tabSize = qMax(1, tabSettings.tabSize);
    int column = 0;
    for (const QChar c : text) {
        if (c == QLatin1Char(' '))
            ++column;
        else if (c == QLatin1Char('\t'))
            column = (column / tabSize + 1) * tabSize;
        else
            break;
    }
    return column;
}

QString Indenter::indentationString(int column, const TabSettings &tabSettings)
{
    const int tabSize = qMax(1, tabSettings.tabSize);
    if (tabSettings.spacesForTabs)
        return QString(column, QLatin1Char(' '));
    // Column 10 with tab size 4 gives two tabs and two spaces.
    return QString(column / tabSize, QLatin1Char('\t')) + QString(column % tabSize, QLatin1Char(' '));
}

void Indenter::indentBlock(QTextDocument *document, const QTextBlock &block, const QChar &typedChar,
                           const TabSettings &tabSettings)
{
    Q_UNUSED(typedChar)
    if (!document || !block.isValid())
        return;
    QTextBlock previous = block.previous();
    while (previous.isValid() && previous.text().trimmed().isEmpty())
        previous = previous.previous();
    int column = 0;
    if (previous.isValid()) {
        const QString above = previous.text().trimmed();
        column = indentationColumn(previous.text(), tabSettings);
        if (above.endsWith(QLatin1Char('{')) || above.endsWith(QLatin1Char('(')))
            column += tabSettings.indentSize;
    }
    const QString text = block.text();
    // With levels of 4, a closing brace below an opening line at column 4 gets 4 + 4 - 4 = 4,
    // level with its opener.
    if (text.trimmed().startsWith(QLatin1Char('}')))
        column -= tabSettings.indentSize;
    column = qMax(0, column);

    int blanks = 0;
    while (blanks < text.size() && (text.at(blanks) == QLatin1Char(' ') || text.at(blanks) == QLatin1Char('\t')))
        ++blanks;
    const QString indentation = indentationString(column, tabSettings);
    // Leaves an already correct line untouched, so no edit or undo step arises.
    if (text.left(blanks) == indentation)
        return;
    QTextCursor cursor(document);
    cursor.setPosition(block.position());
    cursor.setPosition(block.position() + blanks, QTextCursor::KeepAnchor);
    cursor.insertText(indentation);
}

} // namespace Scrivel
