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

void IOSummary::clear()
{
    mHead.clear();
    mTail.clear();
    mHeadChannels.clear();
    mTailChannels.clear();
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
    if (mHead.size() < headLines) {
        mHead.append(line);
        mHeadChannels.append(channel);
        return;
    }
    mTail.append(line);
    mTailChannels.append(channel);
    if (mTail.size() > tailLines) {
        mTail.removeFirst();
        mTailChannels.removeFirst();
        ++mDropped;
    }
}

bool IOSummary::operator==(const IOSummary &other) const
{
    return mHead == other.mHead && mTail == other.mTail && mHeadChannels == other.mHeadChannels
           && mTailChannels == other.mTailChannels && mDropped == other.mDropped;
}

void IOSummary::writeXml(QXmlStreamWriter &writer) const
{
    writer.writeAttribute(QStringLiteral("linesDiscarded"),
                          mDropped > 0 ? QStringLiteral("true") : QStringLiteral("false"));
    writer.writeAttribute(QStringLiteral("prologueMaxLines"), QString::number(headLines));
    writer.writeAttribute(QStringLiteral("epilogueMaxLines"), QString::number(tailLines));
    const auto writeLine = [&writer](const QString &text, int channel) {
        writer.writeStartElement(QStringLiteral("line"));
        writer.writeStartElement(QStringLiteral("text"));
        writer.writeAttribute(QStringLiteral("channel"), channelName(OutputChannel(channel)));
        writer.writeCharacters(text);
        writer.writeEndElement();
        writer.writeEndElement();
    };
    for (int i = 0; i < mHead.size(); ++i)
        writeLine(mHead.at(i), mHeadChannels.value(i, 1));
    for (int i = 0; i < mTail.size(); ++i)
        writeLine(mTail.at(i), mTailChannels.value(i, 1));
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
    if (discarded == QLatin1String("true") && mDropped == 0)
        mDropped = 1;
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
    while (reader.readNextStartElement()) {
        if (reader.name() != QLatin1String("line")) {
            setIOSummaryError(error, unexpectedIOSummaryStart(reader.name().toString(), QStringLiteral("line")));
            return false;
        }
        if (!reader.readNextStartElement() || reader.name() != QLatin1String("text")) {
            setIOSummaryError(error, unexpectedIOSummaryStart(reader.name().toString(), QStringLiteral("text")));
            return false;
        }
        if (!reader.attributes().hasAttribute(QStringLiteral("channel"))) {
            setIOSummaryError(error, ioSummaryText("failed to read IO text channel attribute"));
            return false;
        }
        const int channel = int(channelFromName(reader.attributes().value(QStringLiteral("channel")).toString()));
        const QString text = reader.readElementText();
        if (reader.hasError()) {
            setIOSummaryError(error, ioSummaryText("failed to read IO text"));
            return false;
        }
        reader.readNext();
        while (reader.isWhitespace() || reader.isComment())
            reader.readNext();
        if (!reader.isEndElement() || reader.name() != QLatin1String("line")) {
            setIOSummaryError(error, ioSummaryText("missing expected %1 end element").arg(QStringLiteral("line")));
            return false;
        }
        if (mHead.size() < headLines) {
            mHead.append(text);
            mHeadChannels.append(channel);
        } else {
            mTail.append(text);
            mTailChannels.append(channel);
        }
    }
    return !reader.hasError();
}

QString IOSummary::limitNote() const
{
    if (mDropped == 0)
        return QString();
    return QCoreApplication::translate("IOSummary", "(%n line(s) of output left out)", nullptr, mDropped);
}
