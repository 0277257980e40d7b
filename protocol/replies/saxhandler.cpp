/*
 * Supplies the attribute record, the do-nothing handler defaults and the stream-reader helpers for
 * reading replies element by element. An attribute lookup turns a qualified name into a position,
 * and the position into a copied string or a reference to the stored text. A null value means the
 * attribute is absent, an empty one that it is present without text. The walking helpers advance
 * the caller's reader and leave it on the token that decided their result, so the order of calls
 * has to follow the nesting of the elements.
 */
#include "protocol/replies/saxhandler.h"

#include "protocol/replies/response.h"

#include <QXmlStreamAttributes>
#include <QXmlStreamReader>

// ------------------------------------------------------------ attributes

SaxAttributes::SaxAttributes(const QXmlStreamAttributes &attributes)
    : m_entries(attributes)
{
}

void SaxAttributes::append(const QString &qName, const QString &value)
{
    m_entries.append(qName, value);
}

int SaxAttributes::index(const QString &qName) const
{
    // The first match wins: if append() added the same name twice, the later value can be reached
    // by position only.
    for (int i = 0; i < m_entries.size(); ++i) {
        if (m_entries.at(i).qualifiedName() == qName)
            return i;
    }
    return -1;
}

int SaxAttributes::index(QLatin1String qName) const
{
    for (int i = 0; i < m_entries.size(); ++i) {
        if (m_entries.at(i).qualifiedName() == qName)
            return i;
    }
    return -1;
}

QString SaxAttributes::qName(int index) const
{
    // The lower bound matters as much as the upper one, since index() gives -1 for an absent name.
    if (index < 0 || index >= m_entries.size())
        return QString();
    return m_entries.at(index).qualifiedName().toString();
}

QString SaxAttributes::localName(int index) const
{
    const QString name = qName(index);
    // Cuts at the first colon, so "a:b" gives "b" and a name without a prefix comes back whole.
    const int colon = name.indexOf(QLatin1Char(':'));
    return colon < 0 ? name : name.mid(colon + 1);
}

QString SaxAttributes::value(int index) const
{
    if (index < 0 || index >= m_entries.size())
        return QString();
    QString text = m_entries.at(index).value().toString();
    // Keeps a present but empty attribute distinct from an absent one, which callers recognise by
    // the null string.
    if (text.isNull())
        text = QLatin1String("");
    return text;
}

QString SaxAttributes::value(const QString &qName) const
{
    const int i = index(qName);
    return i < 0 ? QString() : value(i);
}

QString SaxAttributes::value(QLatin1String qName) const
{
    const int i = index(qName);
    return i < 0 ? QString() : value(i);
}

QStringRef SaxAttributes::valueRef(QLatin1String qName) const
{
    // An absent name arrives as -1 and comes back null through the range check of the overload by
    // position.
    return valueRef(index(qName));
}

QStringRef SaxAttributes::qNameRef(int index) const
{
    if (index < 0 || index >= m_entries.size())
        return QStringRef();
    // The reference points into this record's entries, so use it only while the record exists and
    // is unchanged.
    return m_entries.at(index).qualifiedName();
}

QStringRef SaxAttributes::valueRef(int index) const
{
    // Static because a QStringRef keeps a pointer to its string; a local string would be gone when
    // the caller reads the reference.
    static const QString empty = QLatin1String("");
    if (index < 0 || index >= m_entries.size())
        return QStringRef();
    const QStringRef value = m_entries.at(index).value();
    return value.isNull() ? QStringRef(&empty) : value;
}

// ------------------------------------------------------------ handler

SaxHandler::~SaxHandler() = default;

SaxHandler *SaxHandler::getNestedStruct(const QString &)
{
    return nullptr;
}

void SaxHandler::nestedStructEnded(const QString &, SaxHandler *)
{
}

// The reply is owned by the parameter and destroyed as the call ends, so an override that keeps it
// must move it out.
void SaxHandler::nestedResponse(const QString &, std::unique_ptr<Response>)
{
}

void SaxHandler::readAttributes(const QString &, const SaxAttributes &)
{
}

void SaxHandler::readParam(const QString &, const QString &)
{
}

void SaxHandler::readListItem(const QString &, const QString &)
{
}

// ------------------------------------------------------------ stream helpers

namespace {

// The value of a text of 1 to `maxDigits` ASCII digits and nothing else;
// false for any other text.
bool plainDigits(const QStringRef &text, int maxDigits, quint64 *value)
{
    const int size = text.size();
    // The digit limit rules out overflow in the loop below. On a false return *value is left
    // untouched.
    if (size == 0 || size > maxDigits)
        return false;
    const QChar *chars = text.unicode();
    quint64 result = 0;
    for (int i = 0; i < size; ++i) {
        // Characters below '0' wrap round to a huge unsigned number, so the one comparison with 9
        // rejects both sides of the digit range.
        const unsigned digit = unsigned(chars[i].unicode()) - unsigned('0');
        if (digit > 9)
            return false;
        // For "42" the result goes from 0 to 4, then to 4 * 10 + 2 = 42.
        result = result * 10 + digit;
    }
    *value = result;
    return true;
}

} // namespace

// Nine digits always fit an int, nineteen a quint64; longer texts, signs,
// blanks and other digits take Qt's own reading.
int xmlDecimalInt(const QStringRef &text)
{
    quint64 value = 0;
    // "999999999" is read directly, while "2147483648" has ten digits and goes to toInt(), which
    // gives 0 because it does not fit.
    return plainDigits(text, 9, &value) ? int(value) : text.toInt(nullptr, 10);
}

quint64 xmlDecimalUInt64(const QStringRef &text)
{
    quint64 value = 0;
    return plainDigits(text, 19, &value) ? value : text.toULongLong(nullptr, 10);
}

bool xmlPlainDecimal(const QStringRef &text, quint64 *value)
{
    // There is no fallback here: a number of twenty digits gives false even where a quint64 could
    // hold it.
    return plainDigits(text, 19, value);
}

bool xmlNextChildElement(QXmlStreamReader &reader)
{
    for (;;) {
        // Text and comments between children are passed over. The caller must read each child to
        // its end before the next call; otherwise a grandchild is returned as a child, or the
        // child's end tag is taken for the parent's.
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            return true;
        case QXmlStreamReader::EndElement:
        case QXmlStreamReader::NoToken:
        case QXmlStreamReader::Invalid:
        case QXmlStreamReader::EndDocument:
            return false;
        default:
            break;
        }
    }
}

bool xmlSkipToEndElement(QXmlStreamReader &reader)
{
    // Positioned on a start element, that element is the one to close;
    // anywhere else, the element we are inside of.
    int depth = 1;
    for (;;) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            ++depth;
            break;
        case QXmlStreamReader::EndElement:
            // From the start of a in <a><b/></a>, depth goes to 2 at b, back to 1 at its end and
            // to 0 at the end of a.
            if (--depth == 0)
                return true;
            break;
        case QXmlStreamReader::NoToken:
        case QXmlStreamReader::Invalid:
        case QXmlStreamReader::EndDocument:
            return false;
        default:
            break;
        }
    }
}

bool xmlReadEndElement(QXmlStreamReader &reader, QString expectedName, QString *errorText)
{
    if (!xmlSkipToEndElement(reader)) {
        if (errorText)
            *errorText = XmlReadingTexts::tr("failed to read '%1' end element").arg(expectedName);
        return false;
    }
    // The stream reader itself rejects wrongly paired tags, so another name here means the caller
    // stood at a different depth than it assumed. The reader has moved past the content by then.
    const QString actual = reader.name().toString();
    if (actual != expectedName) {
        if (errorText) {
            *errorText = XmlReadingTexts::tr("failed to match '%1' start element with '%2' end element")
                             .arg(expectedName, actual);
        }
        return false;
    }
    return true;
}
