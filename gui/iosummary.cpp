/*
 * Keeps the first and the last lines of a program's output in two stores and drops what lies
 * between. addOutput hands each block to addText, which first continues the channel's open line
 * and then cuts the rest at line feeds; storeLine fills the prologue and, once that is full, the
 * epilogue, where the oldest line gives way. Open lines are remembered as pointers into the
 * stores, so lines must keep their addresses while others are added, and copying has to re-aim the
 * pointers. The XML form lists both stores in sequence, and reading divides them again by the
 * prologue's capacity.
 */
#include "gui/iosummary.h"

#include "common/envswitches.h"
#include "gui/channelnames.h"
#include "protocol/replies/outputblock.h"

#include <QCoreApplication>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <climits>
#include <iterator>
#include <vector>

// A prologue line's address must survive appends (see Prologue).
static_assert(bool(QTypeInfo<IOSummary::IOLine>::isLarge) || bool(QTypeInfo<IOSummary::IOLine>::isStatic),
              "QList must hold IOLine indirectly");

namespace {

QString ioSummaryText(const char *text)
{
    return QCoreApplication::translate("IOSummary", text);
}

// The first message wins: an outer reader that fails because an inner one did cannot overwrite the
// more exact text. The string must therefore be empty on entry, and a null pointer means that the
// caller wants no message.
void setIOSummaryError(QString *error, const QString &text)
{
    if (error && error->isEmpty())
        *error = text;
}

QString unexpectedIOSummaryStart(const QString &found, const QString &expected)
{
    return ioSummaryText("unexpected %1 start element, expected %2 start element").arg(found, expected);
}

// The numbers index mUnfinishedLines. "unexpected" shares channel 1 with "output", so text of one
// can continue an open line of the other; any unknown word falls to 3.
int ioSummaryChannelOfWord(const QString &word)
{
    if (word == QLatin1String("input"))
        return 0;
    if (word == QLatin1String("output") || word == QLatin1String("unexpected"))
        return 1;
    if (word == QLatin1String("error"))
        return 2;
    return 3;
}

// The position of a line in a store, or -1.
template <typename Lines>
int ioSummaryLineIndex(const Lines &lines, const IOSummary::IOLine *line)
{
    // Compares addresses, not contents, because two lines with equal text and channel are common
    // and only one of them is the open line.
    int index = 0;
    for (const IOSummary::IOLine &each : lines) {
        if (&each == line)
            return index;
        ++index;
    }
    return -1;
}

} // namespace

// ---- One line

void IOSummary::IOLine::writeXml(QXmlStreamWriter &writer) const
{
    writer.writeStartElement(QStringLiteral("text"));
    writer.writeAttribute(QStringLiteral("channel"), channelName(OutputChannel(channel)));
    writer.writeCharacters(text);
    writer.writeEndElement();
}

// Expects the reader on the enclosing element and moves it to the text element itself. On success
// the reader is left on the closing tag of that element, from where BaseStorage::readXml goes on
// to the end of the line element.
bool IOSummary::IOLine::readXml(QXmlStreamReader &reader, QString *error)
{
    if (!reader.readNextStartElement() || reader.name() != QLatin1String("text")) {
        setIOSummaryError(error, unexpectedIOSummaryStart(reader.name().toString(), QStringLiteral("text")));
        return false;
    }
    if (!reader.attributes().hasAttribute(QStringLiteral("channel"))) {
        setIOSummaryError(error, ioSummaryText("failed to read IO text channel attribute"));
        return false;
    }
    // The attributes have to be read before readElementText, which moves the reader off the start
    // element.
    channel = int(channelFromName(reader.attributes().value(QStringLiteral("channel")).toString()));
    text = reader.readElementText();
    if (reader.hasError()) {
        setIOSummaryError(error, ioSummaryText("failed to read IO text"));
        return false;
    }
    return true;
}

// ---- The two stores

template <typename Container, typename Capacity>
IOSummary::IOLine *IOSummary::BaseStorage<Container, Capacity>::append(int channel, const QString &text)
{
    // The address returned here may be kept as an open line, so the container must not move its
    // elements when it grows.
    lines.push_back(IOLine{channel, text});
    return &lines.back();
}

template <typename Container, typename Capacity>
void IOSummary::BaseStorage<Container, Capacity>::writeXml(QXmlStreamWriter &writer) const
{
    for (const IOLine &line : lines) {
        writer.writeStartElement(QStringLiteral("line"));
        line.writeXml(writer);
        writer.writeEndElement();
    }
}

template <typename Container, typename Capacity>
bool IOSummary::BaseStorage<Container, Capacity>::readXml(QXmlStreamReader &reader, QString *error)
{
    // A full store consumes nothing, which leaves the reader in place for whatever reads next.
    if (isFull())
        return true;
    while (reader.readNextStartElement()) {
        if (reader.name() != QLatin1String("line")) {
            setIOSummaryError(error, unexpectedIOSummaryStart(reader.name().toString(), QStringLiteral("line")));
            return false;
        }
        IOLine line;
        if (!line.readXml(reader, error))
            return false;
        // Steps from the end of the text element to the end of the line element, tolerating white
        // space and comments only. The reader must stop exactly there, or the next
        // readNextStartElement would look for a sibling at the wrong depth.
        reader.readNext();
        while (reader.isWhitespace() || reader.isComment())
            reader.readNext();
        if (!reader.isEndElement() || reader.name() != QLatin1String("line")) {
            setIOSummaryError(error, ioSummaryText("missing expected %1 end element").arg(QStringLiteral("line")));
            return false;
        }
        lines.push_back(line);
        // Returning on the closing tag of this line lets the other store carry on with the
        // following one.
        if (isFull())
            return true;
    }
    // The loop ends both at the parent's end tag and on malformed input; only the error state
    // tells them apart.
    return !reader.hasError();
}

// The member templates are defined in this source file, so the two kinds of store are instantiated
// here for code elsewhere to link against.
template class IOSummary::BaseStorage<QList<IOSummary::IOLine>, int>;
template class IOSummary::BaseStorage<std::list<IOSummary::IOLine>, quint64>;

// A capacity of 0 means no limit. With capacity 3 and lines a, b, c, appending d moves the node of
// a to the end and overwrites it, leaving b, c, d. lastDropped then holds the same address as the
// returned line, so it tells which pointers are stale and must not be read for the old text.
IOSummary::IOLine *IOSummary::Epilogue::append(int channel, const QString &text)
{
    // Reset on each call, so that an append which drops nothing does not make storeLine act on an
    // earlier drop.
    lastDropped = nullptr;
    if (capacity > 0 && lines.size() >= capacity) {
        // The oldest line's node becomes the newest line: output that goes
        // on for long reuses the same nodes.
        lastDropped = &lines.front();
        lines.splice(lines.end(), lines, lines.begin());
        lines.back() = IOLine{channel, text};
        linesDiscarded = true;
        return &lines.back();
    }
    return BaseStorage::append(channel, text);
}

void IOSummary::Epilogue::clear()
{
    BaseStorage::clear();
    linesDiscarded = false;
    lastDropped = nullptr;
}

// ---- The summary

IOSummary::IOSummary()
{
    const int lineCount = envInt(envSwitchName("KEEP_OUTPUT_LINES"), 1000);
    const int lineLength = envInt(envSwitchName("KEEP_OUTPUT_LINE_LENGTH"), 2048);
    // The default 1000 gives 500 and 500, and 7 gives 3 and 4. A setting of 1 gives a prologue of
    // 24 and an epilogue of 1. Zero gives a prologue of 24 and an epilogue of 0, which
    // Epilogue::append treats as unlimited, so nothing is dropped.
    const int half = lineCount / 2;
    mPrologue.capacity = half > 0 ? half : 24;
    mEpilogue.capacity = lineCount - half > 0 ? quint64(lineCount - half) : 0;
    // Zero or less switches off the cutting in truncateLine.
    mMaxLineLength = lineLength > 0 ? lineLength : 0;
}

IOSummary::IOSummary(const IOSummary &other)
    : mPrologue(other.mPrologue), mEpilogue(other.mEpilogue), mMaxLineLength(other.mMaxLineLength)
{
    copyOpenLines(other);
}

IOSummary &IOSummary::operator=(const IOSummary &other)
{
    // The check is more than a shortcut: copyOpenLines clears each slot before reading the
    // other's, so assigning a summary to itself would forget its open lines.
    if (this != &other) {
        mPrologue = other.mPrologue;
        mEpilogue = other.mEpilogue;
        mMaxLineLength = other.mMaxLineLength;
        copyOpenLines(other);
    }
    return *this;
}

// The open lines of a copy are the copy's own lines at the same places.
void IOSummary::copyOpenLines(const IOSummary &other)
{
    // The copied pointer still refers to a node in the other summary's list.
    mEpilogue.lastDropped = nullptr;
    for (int channel = 0; channel < channelCount; ++channel) {
        mUnfinishedLines[channel] = nullptr;
        const IOLine *open = other.mUnfinishedLines[channel];
        if (!open)
            continue;
        const int first = ioSummaryLineIndex(other.mPrologue.lines, open);
        if (first >= 0) {
            // Indexing the non-const list detaches it from the data it shares with the other
            // summary, so the address belongs to this copy. An address taken through a const view
            // could still be the other's line.
            mUnfinishedLines[channel] = &mPrologue.lines[first];
            continue;
        }
        const int last = ioSummaryLineIndex(other.mEpilogue.lines, open);
        if (last >= 0)
            mUnfinishedLines[channel] = &*std::next(mEpilogue.lines.begin(), last);
    }
}

namespace {

// One field of every line of a store, in order.
template <typename Lines, typename Field>
QList<Field> ioSummaryFieldOfLines(const Lines &lines, Field IOSummary::IOLine::*field)
{
    QList<Field> values;
    for (const IOSummary::IOLine &line : lines)
        values << line.*field;
    return values;
}

} // namespace

QStringList IOSummary::firstLines() const
{
    return ioSummaryFieldOfLines(mPrologue.lines, &IOLine::text);
}

QStringList IOSummary::lastLines() const
{
    return ioSummaryFieldOfLines(mEpilogue.lines, &IOLine::text);
}

QList<int> IOSummary::firstChannels() const
{
    return ioSummaryFieldOfLines(mPrologue.lines, &IOLine::channel);
}

QList<int> IOSummary::lastChannels() const
{
    return ioSummaryFieldOfLines(mEpilogue.lines, &IOLine::channel);
}

void IOSummary::clear()
{
    // These point into the stores and would dangle once the lines are gone.
    for (IOLine *&open : mUnfinishedLines)
        open = nullptr;
    mEpilogue.clear();
    mPrologue.clear();
}

void IOSummary::addOutput(const QList<OutputBlock> &blocks)
{
    for (const OutputBlock &block : blocks)
        addText(block.text(), ioSummaryChannelOfWord(block.channel()));
}

QString IOSummary::truncateLine(const QString &line) const
{
    // A line of exactly the limit passes unchanged. With the limit 2048 a longer one keeps 2044
    // characters plus the four of " ...", so cutting an already cut line again is harmless. qMax
    // matters for limits below 4, because left() with a negative count returns the whole string.
    if (mMaxLineLength <= 0 || line.size() <= mMaxLineLength)
        return line;
    return line.left(qMax(0, mMaxLineLength - 4)) + QLatin1String(" ...");
}

QStringList IOSummary::splitLines(const QString &text) const
{
    // Unlike addText, this keeps the empty part after a closing line feed: "a\nb\n" gives three
    // parts.
    QStringList parts = text.split(QLatin1Char('\n'));
    for (QString &part : parts)
        part = truncateLine(part);
    return parts;
}

// Text arrives in arbitrary pieces, so a line may span several calls. On channel 1, "ab" stores an
// open line; a following "c\nd" completes it to "abc" and stores "d" as the new open line. The
// open line is extended where it stands, even if other channels have added lines since.
void IOSummary::addText(const QString &text, int channel)
{
    if (text.isEmpty())
        return;
    // A channel outside the four has no open line of its own; it shares
    // the front end's.
    const int slot = channel >= 0 && channel < channelCount ? channel : 3;
    int start = 0;
    if (IOLine *open = mUnfinishedLines[slot]) {
        const int end = text.indexOf(QLatin1Char('\n'));
        // Cut again after joining, so that output that never ends its line
        // still takes bounded memory.
        open->text = truncateLine(open->text + truncateLine(text.left(end < 0 ? text.size() : end)));
        // Without a line feed the whole text went into the open line, which stays open.
        if (end < 0)
            return;
        mUnfinishedLines[slot] = nullptr;
        start = end + 1;
    }
    bool toEpilogue = false;
    bool skipped = false;
    IOLine *last = nullptr;
    // A closing line feed ends the last line without starting an empty one, because start then
    // equals the size. A line feed on its own closes an open line, or stores an empty line if
    // there is none.
    while (start < text.size()) {
        // Tested for each line because the text's own lines may fill the prologue midway. Once is
        // enough, since what remains after the skip fits the epilogue. The capacity must be above
        // 0 here: skipToLastLines takes remainders by it.
        if (!skipped && mEpilogue.capacity > 0 && (toEpilogue || mPrologue.isFull())) {
            start = skipToLastLines(text, start);
            toEpilogue = true;
            skipped = true;
        }
        const int end = text.indexOf(QLatin1Char('\n'), start);
        storeLine(channel, truncateLine(text.mid(start, (end < 0 ? text.size() : end) - start)), toEpilogue, last);
        // The text ended within this line, so the channel's next text has to continue it.
        if (end < 0) {
            mUnfinishedLines[slot] = last;
            return;
        }
        start = end + 1;
    }
}

// Where the lines of text from `start` on that the epilogue can keep begin:
// lines before them would be pushed out by the text's own later lines, so
// they are passed over (and counted as dropped) without being stored.
int IOSummary::skipToLastLines(const QString &text, int start)
{
    // A closing line feed ends the last line and begins no other, so it is left out of the count.
    const int tailEnd = text.endsWith(QLatin1Char('\n')) ? text.size() - 1 : text.size();
    const quint64 capacity = mEpilogue.capacity;
    // The text holds at most one part more than it holds characters.
    if (capacity >= quint64(tailEnd - start) + 1)
        return start;
    // One pass for the line feeds, keeping the positions of the last
    // `capacity` of them.
    std::vector<int> lineFeeds(size_t(capacity), 0);
    // The vector works as a ring. With capacity 2 and "a\nb\nc\nd" the line feeds at 1, 3 and 5
    // leave 5 and 3 in it, and count is 3. That makes four lines, two too many; index (3 - 2) % 2
    // = 1 holds 3, so storing resumes at 4, the start of "c".
    quint64 count = 0;
    for (int at = text.indexOf(QLatin1Char('\n'), start); at >= 0 && at < tailEnd;
         at = text.indexOf(QLatin1Char('\n'), at + 1))
        lineFeeds[size_t(count++ % capacity)] = at;
    if (count + 1 <= capacity)
        return start;
    // The lines passed over would have pushed out lines of their own.
    mEpilogue.linesDiscarded = true;
    return lineFeeds[size_t((count - capacity) % capacity)] + 1;
}

void IOSummary::storeLine(int channel, const QString &text, bool &toEpilogue, IOLine *&last)
{
    // The flag goes back to the caller and stays set, so once a line of a text has gone to the
    // epilogue its later lines follow.
    toEpilogue = toEpilogue || mPrologue.isFull();
    if (!toEpilogue) {
        last = mPrologue.append(channel, text);
        return;
    }
    last = mEpilogue.append(channel, text);
    // A continuation never reaches a line the epilogue let go: the next
    // text of that channel starts a line of its own.
    if (const IOLine *dropped = mEpilogue.lastDropped) {
        // This has to happen before addText records the new line as open, since the new line
        // reuses the dropped one's address. All channels are checked because the dropped line may
        // belong to a different one than the text being added.
        for (IOLine *&open : mUnfinishedLines) {
            if (open == dropped)
                open = nullptr;
        }
    }
}

IOSummary::IOLine IOSummary::truncationNotice() const
{
    IOLine notice{3, QString()};
    // Nothing was dropped, so the notice has empty text.
    if (!mEpilogue.linesDiscarded)
        return notice;
    static const QString text = [] {
        const QString rule(76, QLatin1Char('-'));
        return rule + QLatin1Char('\n')
            + ioSummaryText("Program output has been limited to the first %1 and last %2 lines.") + QLatin1Char('\n')
            + ioSummaryText("To record a different number of lines set the environment variable") + QLatin1Char('\n')
            + ioSummaryText("MORVANE_KEEP_OUTPUT_LINES. Setting this to %3 will disable limiting.") + QLatin1Char('\n')
            + rule;
    }();
    // Each arg() fills the lowest marker left, so the order is prologue, epilogue, then the 0 that
    // lifts the limit. After readXml the numbers are those stored in the file, where given.
    notice.text = text.arg(mPrologue.capacity).arg(mEpilogue.capacity).arg(0);
    return notice;
}

// Capacities, line length limit and open lines do not count, so two summaries with equal lines can
// still treat further text differently.
bool IOSummary::operator==(const IOSummary &other) const
{
    return mPrologue.lines == other.mPrologue.lines && mEpilogue.lines == other.mEpilogue.lines
           && mEpilogue.linesDiscarded == other.mEpilogue.linesDiscarded;
}

// The caller must have just written the start element, as attributes cannot follow its content,
// and must close it afterwards. Nothing marks where the prologue ends and the epilogue begins;
// readXml relies on prologueMaxLines for that.
void IOSummary::writeXml(QXmlStreamWriter &writer) const
{
    writer.writeAttribute(QStringLiteral("linesDiscarded"),
                          mEpilogue.linesDiscarded ? QStringLiteral("true") : QStringLiteral("false"));
    writer.writeAttribute(QStringLiteral("prologueMaxLines"), QString::number(mPrologue.capacity));
    writer.writeAttribute(QStringLiteral("epilogueMaxLines"), QString::number(mEpilogue.capacity));
    mPrologue.writeXml(writer);
    mEpilogue.writeXml(writer);
}

bool IOSummary::readXml(QXmlStreamReader &reader, QString *error)
{
    // Cleared before any check, so a failed read leaves the lines and settings read up to that
    // point, not the earlier contents.
    clear();
    const QString element = QStringLiteral("io_summary");
    if (!reader.isStartElement()) {
        setIOSummaryError(error, ioSummaryText("failed to read IO summary start element"));
        return false;
    }
    if (reader.name() != element) {
        setIOSummaryError(error, unexpectedIOSummaryStart(reader.name().toString(), element));
        return false;
    }
    const QXmlStreamAttributes attributes = reader.attributes();
    if (attributes.hasAttribute(QStringLiteral("linesDiscarded"))) {
        const QString discarded = attributes.value(QStringLiteral("linesDiscarded")).toString();
        if (discarded != QLatin1String("true") && discarded != QLatin1String("false")) {
            setIOSummaryError(error,
                              ioSummaryText("unexpected value '%1' for attribute '%2'. Expected 'true' or 'false'")
                                  .arg(discarded, QStringLiteral("linesDiscarded")));
            return false;
        }
        if (discarded == QLatin1String("true"))
            mEpilogue.linesDiscarded = true;
    }
    for (const char *name : {"prologueMaxLines", "epilogueMaxLines"}) {
        const QString key = QLatin1String(name);
        // A missing attribute keeps the capacity this summary already has.
        if (!attributes.hasAttribute(key))
            continue;
        bool ok = false;
        const uint value = attributes.value(key).toUInt(&ok, 10);
        // The prologue's capacity is an int.
        if (!ok || (key == QLatin1String("prologueMaxLines") && value > uint(INT_MAX))) {
            setIOSummaryError(error, ioSummaryText("unable to read attribute '%2'. Expected unsigned integer").arg(key));
            return false;
        }
        if (key == QLatin1String("prologueMaxLines"))
            mPrologue.capacity = int(value);
        else
            mEpilogue.capacity = value;
    }
    // The lines fill the prologue up to its capacity; the rest are the
    // epilogue's, all of them (the writer's capacity kept them).
    if (!mPrologue.readXml(reader, error))
        return false;
    // A prologue that is not full has read up to the closing tag of the summary, and reading on
    // from there would run past it. If it is exactly full with no lines left, the epilogue's read
    // finds that closing tag at once and succeeds.
    if (mPrologue.isFull() && !mEpilogue.readXml(reader, error))
        return false;
    if (!reader.isEndElement() || reader.name() != element) {
        setIOSummaryError(error, ioSummaryText("missing expected %1 end element (type = %2, name = %3)")
                                     .arg(element, reader.tokenString(), reader.name().toString()));
        return false;
    }
    return true;
}
