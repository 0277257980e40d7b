#pragma once

// One coloured line of an output view: its text, its colour (invalid for
// the view's text colour) and the processes that wrote it (empty unless
// given).

#include "common/processset.h"

#include <QColor>
#include <QList>
#include <QString>

class QPlainTextEdit;
class QTextCursor;

class OutputTextLine
{
public:
    OutputTextLine() = default;
    OutputTextLine(const ProcessSet &processes, const QString &text, const QColor &colour)
        : mText(text), mColour(colour), mProcesses(processes)
    {
    }

    QString text() const { return mText; }
    QColor colour() const { return mColour; }
    ProcessSet processes() const { return mProcesses; }

    // Appends a new line to `lines` and returns it.
    static OutputTextLine &append(QList<OutputTextLine> &lines, const ProcessSet &processes, const QString &text,
                                  const QColor &colour);

    // Writes the line at the end of the view's document through `cursor`,
    // in the view's current character format with the line's colour. One
    // trailing carriage return is dropped; with `endWithLineBreak` a line
    // break is added unless the text ends with one.
    void write(QPlainTextEdit *view, QTextCursor &cursor, bool endWithLineBreak) const;

private:
    QString mText;
    QColor mColour;
    ProcessSet mProcesses;
};
