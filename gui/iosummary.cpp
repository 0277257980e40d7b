#include "gui/iosummary.h"

#include "gui/channelnames.h"

#include <QCoreApplication>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

QString ioSummaryText(const char *text)
{
    return QCoreApplication::translate("IOSummary", text);
}

void setIOSummaryError(QString *error, const QString &text)
{
    if (error && error->isEmpty())
        *error = text;
}

QString unexpectedIOSummaryStart(const QString &found, const QString &expected)
{
    return ioSummaryText("unexpected %1 start element, expected %2 start element").arg(found, expected);
}

} // namespace

// ---- One line

void IOSummary::VIOLine::writeXml(QXmlStreamWriter &writer) const
{
    writer.writeStartElement(QStringLiteral("text"));
    writer.writeAttribute(QStringLiteral("channel"), channelName(OutputChannel(channel)));
    writer.writeCharacters(text);
    writer.writeEndElement();
}

bool IOSummary::VIOLine::readXml(QXmlStreamReader &reader, QString *error)
{
    if (!reader.readNextStartElement() || reader.name() != QLatin1String("text")) {
        setIOSummaryError(error, unexpectedIOSummaryStart(reader.name().toString(), QStringLiteral("text")));
        return false;
    }
    if (!reader.attributes().hasAttribute(QStringLiteral("channel"))) {
        setIOSummaryError(error, ioSummaryText("failed to read IO text channel attribute"));
        return false;
    }
    channel = int(channelFromName(reader.attributes().value(QStringLiteral("channel")).toString()));
    text = reader.readElementText();
    if (reader.hasError()) {
        setIOSummaryError(error, ioSummaryText("failed to read IO text"));
        return false;
    }
    return true;
}

// ---- The two stores

template <typename Container>
IOSummary::VIOLine *IOSummary::BaseStorage<Container>::add(int channel, const QString &text)
{
    lines.push_back(VIOLine{channel, text});
    return &lines.back();
}

template <typename Container>
void IOSummary::BaseStorage<Container>::writeXml(QXmlStreamWriter &writer) const
{
    for (const VIOLine &line : lines) {
        writer.writeStartElement(QStringLiteral("line"));
        line.writeXml(writer);
        writer.writeEndElement();
    }
}

template <typename Container>
bool IOSummary::BaseStorage<Container>::readXml(QXmlStreamReader &reader, QString *error)
{
    if (isFull())
        return true;
    while (reader.readNextStartElement()) {
        if (reader.name() != QLatin1String("line")) {
            setIOSummaryError(error, unexpectedIOSummaryStart(reader.name().toString(), QStringLiteral("line")));
            return false;
        }
        VIOLine line;
        if (!line.readXml(reader, error))
            return false;
        reader.readNext();
        while (reader.isWhitespace() || reader.isComment())
            reader.readNext();
        if (!reader.isEndElement() || reader.name() != QLatin1String("line")) {
            setIOSummaryError(error, ioSummaryText("missing expected %1 end element").arg(QStringLiteral("line")));
            return false;
        }
        lines.push_back(line);
        if (isFull())
            return true;
    }
    return !reader.hasError();
}

template class IOSummary::BaseStorage<QList<IOSummary::VIOLine>>;
template class IOSummary::BaseStorage<std::list<IOSummary::VIOLine>>;

IOSummary::VIOLine *IOSummary::Epilogue::add(int channel, const QString &text)
{
    if (limit > 0 && lines.size() >= limit) {
        lines.pop_front();
        linesDiscarded = true;
    }
    return BaseStorage::add(channel, text);
}

void IOSummary::Epilogue::clear()
{
    BaseStorage::clear();
    linesDiscarded = false;
}

// ---- The summary

IOSummary::IOSummary()
{
    mPrologue.limit = headLines;
    mEpilogue.limit = tailLines;
}

namespace {

// One field of every line of a store, in order.
template <typename Lines, typename Field>
QList<Field> fieldOfLines(const Lines &lines, Field IOSummary::VIOLine::*field)
{
    QList<Field> values;
    for (const IOSummary::VIOLine &line : lines)
        values << line.*field;
    return values;
}

} // namespace

QStringList IOSummary::firstLines() const
{
    return fieldOfLines(mPrologue.lines, &VIOLine::text);
}

QStringList IOSummary::lastLines() const
{
    return fieldOfLines(mEpilogue.lines, &VIOLine::text);
}

QList<int> IOSummary::firstChannels() const
{
    return fieldOfLines(mPrologue.lines, &VIOLine::channel);
}

QList<int> IOSummary::lastChannels() const
{
    return fieldOfLines(mEpilogue.lines, &VIOLine::channel);
}

void IOSummary::clear()
{
    mPrologue.clear();
    mEpilogue.clear();
    mPartial.clear();
    mLastChannel = -1;
    mDropped = 0;
}

void IOSummary::append(const QString &text, int channel)
{
    // A line never mixes two channels: a change of channel ends the line.
    if (channel != mLastChannel && !mPartial.isEmpty()) {
        addLine(mPartial, mLastChannel);
        mPartial.clear();
    }
    mLastChannel = channel;
    mPartial += text;
    int start = 0;
    for (int end = mPartial.indexOf(QLatin1Char('\n')); end >= 0; end = mPartial.indexOf(QLatin1Char('\n'), start)) {
        addLine(mPartial.mid(start, end - start), channel);
        start = end + 1;
    }
    mPartial.remove(0, start);
}

void IOSummary::addLine(const QString &line, int channel)
{
    if (!mPrologue.isFull()) {
        mPrologue.add(channel, line);
        return;
    }
    if (quint64(mEpilogue.lines.size()) >= mEpilogue.limit)
        ++mDropped;
    mEpilogue.add(channel, line);
}

bool IOSummary::operator==(const IOSummary &other) const
{
    return mPrologue.lines == other.mPrologue.lines && mEpilogue.lines == other.mEpilogue.lines
           && mDropped == other.mDropped;
}

void IOSummary::writeXml(QXmlStreamWriter &writer) const
{
    writer.writeAttribute(QStringLiteral("linesDiscarded"),
                          mDropped > 0 ? QStringLiteral("true") : QStringLiteral("false"));
    writer.writeAttribute(QStringLiteral("prologueMaxLines"), QString::number(mPrologue.limit));
    writer.writeAttribute(QStringLiteral("epilogueMaxLines"), QString::number(mEpilogue.limit));
    mPrologue.writeXml(writer);
    mEpilogue.writeXml(writer);
}

bool IOSummary::readXml(QXmlStreamReader &reader, QString *error)
{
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
    const QString discarded = attributes.value(QStringLiteral("linesDiscarded")).toString();
    if (attributes.hasAttribute(QStringLiteral("linesDiscarded")) && discarded != QLatin1String("true")
        && discarded != QLatin1String("false")) {
        setIOSummaryError(error, ioSummaryText("unexpected value '%1' for attribute '%2'. Expected 'true' or 'false'")
                            .arg(discarded, QStringLiteral("linesDiscarded")));
        return false;
    }
    for (const char *name : {"prologueMaxLines", "epilogueMaxLines"}) {
        const QString key = QLatin1String(name);
        bool ok = true;
        if (attributes.hasAttribute(key))
            attributes.value(key).toUInt(&ok);
        if (!ok) {
            setIOSummaryError(error, ioSummaryText("unable to read attribute '%2'. Expected unsigned integer").arg(key));
            return false;
        }
    }
    if (!readLines(reader, error))
        return false;
    if (discarded == QLatin1String("true")) {
        mEpilogue.linesDiscarded = true;
        if (mDropped == 0)
            mDropped = 1;
    }
    if (!reader.isEndElement() || reader.name() != element) {
        setIOSummaryError(error, ioSummaryText("missing expected %1 end element (type = %2, name = %3)")
                            .arg(element, reader.tokenString(), reader.name().toString()));
        return false;
    }
    return true;
}

bool IOSummary::readLines(QXmlStreamReader &reader, QString *error)
{
    // The lines fill the first lines up to their capacity, the rest are the
    // last lines (all of them: they were kept by the writer's limit).
    if (!mPrologue.readXml(reader, error))
        return false;
    if (reader.isEndElement() && reader.name() == QLatin1String("io_summary"))
        return true;
    return mEpilogue.readXml(reader, error);
}

QString IOSummary::limitNote() const
{
    if (mDropped == 0)
        return QString();
    return QCoreApplication::translate("IOSummary", "(%n line(s) of output left out)", nullptr, mDropped);
}
