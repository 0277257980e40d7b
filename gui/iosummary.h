#pragma once

// A bounded summary of a run's program output: the first lines (the
// prologue), the last lines (the epilogue, which drops its oldest line for
// each new one once it holds its capacity), each line with its channel and
// cut to a maximum length, and whether lines in between were dropped.
//
// Channels: 0 the program's input, 1 its output, 2 its errors, 3 the front
// end's own notes. The capacities come from KYR_KEEP_OUTPUT_LINES (half for
// each end; default 1000) and KYR_KEEP_OUTPUT_LINE_LENGTH (default 2048).
//
// A text that does not end with a line feed leaves its last line open: the
// next text of the same channel continues it.

#include <QList>
#include <QString>
#include <QStringList>

#include <list>

class OutputBlock;
class QXmlStreamReader;
class QXmlStreamWriter;

class IOSummary
{
public:
    // One line of output: its channel and its text (without the newline).
    struct IOLine
    {
        int channel = 1;
        QString text;

        // An element "text" with the attribute "channel".
        void writeXml(QXmlStreamWriter &writer) const;
        // Reads the next start element, which must be "text", and leaves
        // the reader on its end tag.
        bool readXml(QXmlStreamReader &reader, QString *error = nullptr);
        bool operator==(const IOLine &other) const { return channel == other.channel && text == other.text; }
    };

    // The lines of one end of the output, in output order, and the most
    // lines it is meant to hold. Lives inside IOSummary by value.
    template <typename Container, typename Capacity>
    class BaseStorage
    {
    public:
        virtual bool isFull() const { return false; }
        // Appends the line and returns it.
        virtual IOLine *append(int channel, const QString &text);
        virtual void clear() { lines.clear(); }
        // One "line" element per line; no enclosing element.
        virtual void writeXml(QXmlStreamWriter &writer) const;
        // Inside the element that holds the lines: reads "line" elements
        // until the store is full or the enclosing element ends. Lines read
        // are appended as they stand (nothing is dropped while reading).
        virtual bool readXml(QXmlStreamReader &reader, QString *error = nullptr);

        Capacity capacity = 0;
        Container lines;

    protected:
        BaseStorage() = default;
        BaseStorage(const BaseStorage &) = default;
        BaseStorage &operator=(const BaseStorage &) = default;
        ~BaseStorage() = default;
    };

    // The first lines: full once it holds its capacity of lines. Its lines
    // are held apart from the list (IOLine is a large type for QList), so
    // that a line's address stays put while lines are appended.
    class Prologue : public BaseStorage<QList<IOLine>, int>
    {
    public:
        bool isFull() const override { return lines.size() >= capacity; }
    };

    // The last lines: a line added to a store at its capacity pushes the
    // oldest one out, and linesDiscarded records that it happened. A
    // capacity of 0 keeps every line.
    class Epilogue : public BaseStorage<std::list<IOLine>, quint64>
    {
    public:
        IOLine *append(int channel, const QString &text) override;
        void clear() override;

        bool linesDiscarded = false;
        // The line that the last append pushed out (its address only, to
        // be compared; null when none was).
        const IOLine *lastDropped = nullptr;
    };

    static constexpr int channelCount = 4;

    IOSummary();
    IOSummary(const IOSummary &other);
    IOSummary &operator=(const IOSummary &other);

    const Prologue &prologue() const { return mPrologue; }
    const Epilogue &epilogue() const { return mEpilogue; }
    int prologueCapacity() const { return mPrologue.capacity; }
    quint64 epilogueCapacity() const { return mEpilogue.capacity; }
    int maxLineLength() const { return mMaxLineLength; }

    void clear();
    // Each block's text on the channel of its word ("input" 0, "output" or
    // "unexpected" 1, "error" 2, any other 3).
    void addOutput(const QList<OutputBlock> &blocks);
    void addText(const QString &text, int channel);
    // A line of channel 3: empty when no line was dropped, else the notice
    // that the output was limited.
    IOLine truncationNotice() const;

    QStringList firstLines() const;
    QStringList lastLines() const;
    bool isEmpty() const { return mPrologue.lines.isEmpty(); }
    // The channel of each line of firstLines() and lastLines().
    QList<int> firstChannels() const;
    QList<int> lastChannels() const;

    // The parts of the text between line feeds (empty ones kept), each cut
    // to the maximum length.
    QStringList splitLines(const QString &text) const;
    QString truncateLine(const QString &line) const;

    // The attributes and "line" elements of an open "io_summary" element
    // (the caller writes its start and end tags).
    void writeXml(QXmlStreamWriter &writer) const;
    // On the start tag of "io_summary"; replaces the summary by what is
    // read and leaves the reader on the end tag. The first error wins: a
    // message is stored only while `error` is still empty.
    bool readXml(QXmlStreamReader &reader, QString *error = nullptr);

    bool operator==(const IOSummary &other) const;

private:
    void storeLine(int channel, const QString &text, bool &toEpilogue, IOLine *&last);
    int skipToLastLines(const QString &text, int start);
    void copyOpenLines(const IOSummary &other);

    // Per channel, its open last line (null when the channel's last text
    // ended with a line feed).
    IOLine *mUnfinishedLines[channelCount] = {};
    Prologue mPrologue;
    Epilogue mEpilogue;
    int mMaxLineLength = 0;
};
