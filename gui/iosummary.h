#pragma once

// The first and last lines of the program's input and output, kept for the
// logbook's summary of a session. Channel 0 is the program's input (what
// the user typed), 1 its standard output, 2 its standard error.

#include <QList>
#include <QString>
#include <QStringList>

class QXmlStreamReader;
class QXmlStreamWriter;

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
    // The channel of each line of firstLines() and lastLines().
    QList<int> firstChannels() const { return mHeadChannels; }
    QList<int> lastChannels() const { return mTailChannels; }

    // The attributes and "line" elements of an open "io_summary" element
    // (the caller writes its start and end tags).
    void writeXml(QXmlStreamWriter &writer) const;
    // On the start tag of "io_summary"; replaces the summary by what is
    // read and leaves the reader on the end tag. The first error wins: a
    // message is stored only while `error` is still empty.
    bool readXml(QXmlStreamReader &reader, QString *error = nullptr);

    bool operator==(const IOSummary &other) const;

private:
    void addLine(const QString &line, int channel);
    bool readLines(QXmlStreamReader &reader, QString *error);

    QStringList mHead;
    QStringList mTail;
    QList<int> mHeadChannels;
    QList<int> mTailChannels;
    QString mPartial;
    int mLastChannel = -1;
    int mDropped = 0;
};
