#pragma once

// Reading backend replies element by element.
//
// SaxHandler is the interface through which the reply builder (KyrSaxHandler)
// feeds a reply, or a structure nested in one, with the names, attributes,
// parameter texts and list items of the reply text. SaxAttributes is the
// attribute record handed to readAttributes(); it reads like a SAX attribute
// list (value by qualified name, index, count).
//
// The free functions below walk child elements with a QXmlStreamReader; every
// class that reads its body from a stream reader uses them.

#include <QCoreApplication>
#include <QPair>
#include <QString>
#include <QVector>
#include <QXmlStreamAttributes>

#include <memory>

class QStringRef;
class QXmlStreamAttributes;
class QXmlStreamReader;
class Response;

class SaxAttributes
{
public:
    SaxAttributes() = default;
    // Keeps the reader's attributes as they are, sharing their text: a name
    // or value becomes a string of its own only when one is asked for.
    explicit SaxAttributes(const QXmlStreamAttributes &attributes);

    void append(const QString &qName, const QString &value);
    void clear() { m_entries.clear(); }

    int count() const { return m_entries.size(); }
    int length() const { return m_entries.size(); }
    // Position of the attribute with that qualified name, or -1.
    int index(const QString &qName) const;
    int index(QLatin1String qName) const;
    bool contains(const QString &qName) const { return index(qName) >= 0; }
    bool contains(QLatin1String qName) const { return index(qName) >= 0; }
    QString qName(int index) const;
    // Part of the qualified name after any prefix.
    QString localName(int index) const;
    QString value(int index) const;
    // The value of the attribute, or a null string when it is absent.
    QString value(const QString &qName) const;
    QString value(QLatin1String qName) const;
    // The value where it lies, for reading a number or comparing a word
    // without a copy; null when the attribute is absent, empty (not null)
    // when it is present and empty.
    QStringRef valueRef(QLatin1String qName) const;
    // The same by position, for one pass over all attributes.
    QStringRef qNameRef(int index) const;
    QStringRef valueRef(int index) const;

private:
    QXmlStreamAttributes m_entries;
};

class SaxHandler
{
public:
    virtual ~SaxHandler();
    // A handler for the nested element `elementName`, or null when this
    // handler does not know it. A handler may return itself. The returned
    // handler stays this handler's (or is this handler); it is handed back
    // through nestedStructEnded() when its element ends.
    virtual SaxHandler *getNestedStruct(const QString &elementName);
    // The element of a handler that getNestedStruct() gave out has ended.
    // Nothing changes hands.
    virtual void nestedStructEnded(const QString &name, SaxHandler *child);
    // A reply nested in this element has ended and passes to this handler,
    // which keeps it or lets it go. The default keeps none.
    virtual void nestedResponse(const QString &name, std::unique_ptr<Response> child);
    virtual void readAttributes(const QString &elementName, const SaxAttributes &attributes);
    virtual void readParam(const QString &name, const QString &value);
    virtual void readListItem(const QString &name, const QString &value);
};

// Reads on to the next child start element (true, the reader on it). False
// on the enclosing element's end element (the reader on it), at the end of
// the input or on malformed input.
bool xmlNextChildElement(QXmlStreamReader &reader);

// From a start element (or from inside an element) reads to the end element
// that closes it. False at the end of the input or on malformed input.
bool xmlSkipToEndElement(QXmlStreamReader &reader);

// Skips to the closing end element and checks its name. On failure sets
// *errorText (when given) and returns false.
bool xmlReadEndElement(QXmlStreamReader &reader, QString expectedName, QString *errorText);

// Whether a name read in place (an attribute's, an element's) is the ASCII
// `text`: the lengths first, then the characters.
template <int N>
inline bool xmlNameIs(const QStringRef &name, const char (&text)[N])
{
    if (name.size() != N - 1)
        return false;
    const QChar *chars = name.unicode();
    for (int i = 0; i < N - 1; ++i) {
        if (chars[i].unicode() != ushort(uchar(text[i])))
            return false;
    }
    return true;
}

// An attribute's number as QStringRef::toInt(nullptr, 10) and
// toULongLong(nullptr, 10) read it (0 for a text that is not one); texts of
// plain digits are read directly.
int xmlDecimalInt(const QStringRef &text);
quint64 xmlDecimalUInt64(const QStringRef &text);
// Whether the text is 1 to 19 ASCII digits and nothing else; *value is then
// its value.
bool xmlPlainDecimal(const QStringRef &text, quint64 *value);

// Translation context of the reading helpers' texts.
class XmlReadingTexts
{
    Q_DECLARE_TR_FUNCTIONS(XmlReadingTexts)
};
