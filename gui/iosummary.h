#pragma once

// The first and last lines of the program's input and output, kept for the
// logbook's summary of a session. Channel 0 is the program's input (what
// the user typed), 1 its standard output, 2 its standard error.

#include <QString>
#include <QStringList>

class IOSummary
{
public:
    static constexpr int headLines = 10;
    static constexpr int tailLines = 10;

    void clear();
    void append(const QString &text, int channel);

    QStringList firstLines() const { return mHead; }
    QStringList lastLines() const { return mTail; }
    bool isEmpty() const { return mHead.isEmpty(); }
    // How the output was limited: a line saying how many lines between the
    // first and the last ones were dropped; empty when none was.
    QString limitNote() const;

private:
    void addLine(const QString &line);

    QStringList mHead;
    QStringList mTail;
    QString mPartial;
    int mLastChannel = -1;
    int mDropped = 0;
};
