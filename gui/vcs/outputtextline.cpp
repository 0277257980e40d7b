/*
 * Adds coloured lines to a list and writes a line at the end of a text view.
 */
#include "gui/vcs/outputtextline.h"

#include <QPlainTextEdit>
#include <QTextCursor>

OutputTextLine &OutputTextLine::append(QList<OutputTextLine> &lines, const ProcessSet &processes,
                                       const QString &text, const QColor &colour)
{
    lines.append(OutputTextLine(processes, text, colour));
    // The reference points into the list, so use it before the list changes again.
    return lines.last();
}

void OutputTextLine::write(QPlainTextEdit *view, QTextCursor &cursor, bool endWithLineBreak) const
{
    cursor.movePosition(QTextCursor::End);
    QTextCharFormat format = view->currentCharFormat();
    if (mColour.isValid())
        format.setForeground(QBrush(mColour, Qt::SolidPattern));
    else
        format.setForeground(view->palette().brush(QPalette::Text));
    QString text = mText;
    // Dropped before the line-break test, so "x" with a carriage return is written as "x" with a
    // line break.
    if (text.endsWith(QLatin1Char('\r')))
        text.chop(1);
    if (endWithLineBreak && !text.endsWith(QLatin1Char('\n')))
        text += QLatin1Char('\n');
    cursor.insertText(text, format);
}
