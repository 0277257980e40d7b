/*
 * Reads Subversion's XML through SAX callbacks, which keep their state in handler fields between
 * calls. For praise output, an entry's start tag gives the line number, the nested commit and date
 * fill in the revision and date text, and the entry's end tag adds one line to the annotation and
 * resets those fields. A callback that returns false stops the reader, and the handler's own error
 * text then tells why. The log handler collects path texts in the same manner but accepts any
 * element.
 */
#include "gui/vcs/subversionsaxhandlers.h"

#include <QCoreApplication>

// Qt marks its SAX classes as deprecated; the matching pop at the end of the file restores the
// warnings.
QT_WARNING_PUSH
QT_WARNING_DISABLE_DEPRECATED

namespace {

QString svnXmlTr(const char *text)
{
    return QCoreApplication::translate("SubversionPraiseSaxHandler", text);
}

// A decimal number that takes the whole text.
bool svnDecimal(const QString &text, int &value)
{
    bool read = false;
    value = text.toInt(&read, 10);
    return read;
}

} // namespace

bool SubversionLogSaxHandler::startElement(const QString &, const QString &, const QString &qName,
                                           const QXmlAttributes &)
{
    if (qName == QLatin1String("path"))
        inPath = true;
    return true;
}

bool SubversionLogSaxHandler::endElement(const QString &, const QString &, const QString &qName)
{
    if (qName != QLatin1String("path"))
        return true;
    inPath = false;
    // "/trunk/a.cpp" is stored as "trunk/a.cpp". The text is cleared afterwards, or the next path
    // would be appended to this one.
    if (text.startsWith(QLatin1Char('/')))
        text.remove(0, 1);
    paths << text;
    text.clear();
    return true;
}

bool SubversionLogSaxHandler::characters(const QString &characters)
{
    // The reader may deliver one element's text in several pieces, so they are joined until the
    // end tag.
    if (inPath)
        text += characters;
    return true;
}

bool SubversionPraiseSaxHandler::startElement(const QString &, const QString &, const QString &qName,
                                              const QXmlAttributes &attributes)
{
    if (qName == QLatin1String("blame") || qName == QLatin1String("target") || qName == QLatin1String("author"))
        return true;
    if (qName == QLatin1String("entry")) {
        // A missing attribute reads as an empty string, which is not a number, so it fails here
        // too.
        if (!svnDecimal(attributes.value(QStringLiteral("line-number")), lineNumber)) {
            errorText = svnXmlTr("Bad line number.");
            return false;
        }
        return true;
    }
    if (qName == QLatin1String("commit")) {
        // A missing attribute leaves the revision empty, and endEntry then records the line as -1.
        revision = attributes.value(QStringLiteral("revision"));
        return true;
    }
    if (qName == QLatin1String("date")) {
        inDate = true;
        return true;
    }
    errorText = svnXmlTr("Starting element not recognised: %1").arg(qName);
    return false;
}

bool SubversionPraiseSaxHandler::endElement(const QString &, const QString &, const QString &qName)
{
    if (qName == QLatin1String("blame") || qName == QLatin1String("target") || qName == QLatin1String("commit")
        || qName == QLatin1String("author"))
        return true;
    if (qName == QLatin1String("date")) {
        inDate = false;
        return true;
    }
    if (qName == QLatin1String("entry"))
        return endEntry();
    errorText = svnXmlTr("Ending element not recognised: %1").arg(qName);
    return false;
}

bool SubversionPraiseSaxHandler::characters(const QString &characters)
{
    // Author names and the white space between elements arrive here as well and are dropped.
    if (inDate)
        dateText += characters;
    return true;
}

QString SubversionPraiseSaxHandler::errorString() const
{
    return errorText.isEmpty() ? QXmlDefaultHandler::errorString() : errorText;
}

// "YYYY-MM-DDThh:mm:ss.ffffffZ", Subversion's UTC form.
bool SubversionPraiseSaxHandler::readDate(QDateTime &date)
{
    // "2020-03-04T05:06:07.123456Z" splits at "T" into a date and a time. Splitting always yields
    // at least one part, so the first access is valid even without a "T".
    const QStringList parts = dateText.split(QLatin1Char('T'));
    const QStringList ymd = parts.at(0).split(QLatin1Char('-'));
    int year = 0, month = 0, day = 0;
    if (ymd.size() != 3 || !svnDecimal(ymd.at(0), year) || !svnDecimal(ymd.at(1), month)
        || !svnDecimal(ymd.at(2), day) || !QDate(year, month, day).isValid()) {
        errorText = svnXmlTr("Year-month-day parse failed.");
        return false;
    }
    const QStringList hms = parts.size() > 1 ? parts.at(1).split(QLatin1Char(':')) : QStringList();
    int hours = 0, minutes = 0, seconds = 0;
    // The size test comes first, so the indexed reads stay in range. Of "07.123456Z" only "07" is
    // kept, which drops the fraction and the "Z".
    if (hms.size() != 3 || !svnDecimal(hms.at(0), hours) || !svnDecimal(hms.at(1), minutes)
        || !svnDecimal(hms.at(2).section(QLatin1Char('.'), 0, 0), seconds) || !QTime(hours, minutes, seconds).isValid()) {
        errorText = svnXmlTr("Hour-minute-second parse failed.");
        return false;
    }
    date = QDateTime(QDate(year, month, day), QTime(hours, minutes, seconds), Qt::UTC);
    return true;
}

bool SubversionPraiseSaxHandler::endEntry()
{
    // Lines count from 1 and must come without gaps: after two stored lines only number 3 is
    // accepted.
    if (lineNumber != info.lineRevisions.size() + 1) {
        errorText = svnXmlTr("Out-of-order line information.");
        return false;
    }
    if (!revision.isEmpty() && !dateText.isEmpty()) {
        // Each revision is stored once and lines refer to it by index: lines from revisions 12, 9
        // and 12 give revisions {12, 9} and lineRevisions {0, 1, 0}. The date is parsed only when
        // a revision first appears.
        const auto found = known.constFind(revision);
        if (found == known.constEnd()) {
            QDateTime date;
            if (!readDate(date))
                return false;
            const int index = info.revisions.size();
            info.revisions.append(revision);
            info.revisionDates.insert(revision, date);
            known.insert(revision, index);
            info.lineRevisions.append(index);
            info.noteRevisionDate(index, date);
        } else {
            info.lineRevisions.append(found.value());
        }
    } else {
        info.lineRevisions.append(-1);
    }
    // Without this reset, an entry that has no commit would inherit the revision and date of the
    // line before it.
    lineNumber = -1;
    revision.clear();
    dateText.clear();
    return true;
}

bool parseSubversionXml(const QByteArray &bytes, QXmlDefaultHandler &handler, bool asOnlyHandler)
{
    QXmlInputSource source;
    source.setData(bytes);
    QXmlSimpleReader reader;
    reader.setContentHandler(&handler);
    // When false, the handler receives only content events; when true, it also takes the reader's
    // error, DTD, entity, lexical and declaration callbacks.
    if (asOnlyHandler) {
        reader.setErrorHandler(&handler);
        reader.setDTDHandler(&handler);
        reader.setEntityResolver(&handler);
        reader.setLexicalHandler(&handler);
        reader.setDeclHandler(&handler);
    }
    // Parses the whole document in this one call instead of incrementally, so the local source and
    // reader need not outlive it.
    return reader.parse(&source, false);
}

QT_WARNING_POP
