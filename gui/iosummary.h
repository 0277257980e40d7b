#pragma once

// The first and last lines of the program's input and output, kept for the
// logbook's summary of a session. Channel 0 is the program's input (what
// the user typed), 1 its standard output, 2 its standard error.

#include <QList>
#include <QString>
#include <QStringList>

#include <list>

class QXmlStreamReader;
class QXmlStreamWriter;

class IOSummary
{
public:
    static constexpr int headLines = 10;
    static constexpr int tailLines = 10;

    // One line of output: its channel and its text (without the newline).
    struct VIOLine
    {
        int channel = 1;
        QString text;

        // An element "text" with the attribute "channel".
        void writeXml(QXmlStreamWriter &writer) const;
        // Reads the next start element, which must be "text", and leaves
        // the reader on its end tag.
        bool readXml(QXmlStreamReader &reader, QString *error = nullptr);
        bool operator==(const VIOLine &other) const { return channel == other.channel && text == other.text; }
    };

    // The lines of one end of the output, in output order, and the most
    // lines it is meant to hold. Lives inside IOSummary by value.
    template <typename Container>
    class BaseStorage
    {
    public:
        virtual bool isFull() const { return false; }
        // Appends the line and returns it.
        virtual VIOLine *add(int channel, const QString &text);
        virtual void clear() { lines.clear(); }
        // One "line" element per line; no enclosing element.
        virtual void writeXml(QXmlStreamWriter &writer) const;
        // Inside the element that holds the lines: reads "line" elements
        // until the store is full or the enclosing element ends. Lines read
        // are appended as they stand (nothing is dropped while reading).
        virtual bool readXml(QXmlStreamReader &reader, QString *error = nullptr);

        quint64 limit = 0;
        Container lines;

    protected:
        BaseStorage() = default;
        BaseStorage(const BaseStorage &) = default;
        BaseStorage &operator=(const BaseStorage &) = default;
        ~BaseStorage() = default;
    };

    // The first lines: full once it holds `limit` lines.
    class Prologue : public BaseStorage<QList<VIOLine>>
    {
    public:
        bool isFull() const override { return quint64(lines.size()) >= limit; }
    };

    // The last lines: a line added to a store at its limit pushes the
    // oldest one out, and linesDiscarded records that it happened.
    class Epilogue : public BaseStorage<std::list<VIOLine>>
    {
    public:
        VIOLine *add(int channel, const QString &text) override;
        void clear() override;

        bool linesDiscarded = false;
    };

    IOSummary();

    const Prologue &prologue() const { return mPrologue; }
    const Epilogue &epilogue() const { return mEpilogue; }

    void clear();
    void append(const QString &text, int channel);

    QStringList firstLines() const;
    QStringList lastLines() const;
    bool isEmpty() const { return mPrologue.lines.isEmpty(); }
    // How the output was limited: a line saying how many lines between the
    // first and the last ones were dropped; empty when none was.
    QString limitNote() const;
    // The channel of each line of firstLines() and lastLines().
    QList<int> firstChannels() const;
    QList<int> lastChannels() const;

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

    Prologue mPrologue;
    Epilogue mEpilogue;
    QString mPartial;
    int mLastChannel = -1;
    int mDropped = 0;
};
