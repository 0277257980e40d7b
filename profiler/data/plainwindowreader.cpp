#include "profiler/data/plainwindowreader.h"

#include "profiler/data/orqpsvmodelitem.h"
#include "profiler/data/sample.h"
#include "protocol/replies/xmlattributelist.h"

#include <QString>
#include <QXmlStreamReader>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <typeinfo>
#include <vector>

namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isNameStart(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool isNameChar(char c)
{
    return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// A character the reader takes in a value: printable ASCII (the caller
// handles '&', '<' and the quotes), or beyond it what XML allows outside
// the ranges that are discouraged or not characters at all; tabs and line
// breaks, which a value's normalisation turns into spaces, are left to
// the stream reader.
bool isTakenCodePoint(uint c)
{
    if (c >= 0x20 && c < 0x7f)
        return true;
    if (c < 0xa0 || (c >= 0xd800 && c < 0xe000) || (c >= 0xfdd0 && c < 0xfdf0) || c > 0x10ffff)
        return false;
    return (c & 0xfffe) != 0xfffe;
}

enum class Element { Sample, Node, Footprint, Other };

class PlainWindowReader
{
public:
    PlainWindowReader(const char *begin, const char *end) : m_p(begin), m_end(end) {}

    PlainWindow read(std::unique_ptr<Sample> *read);

private:
    void skipSpace()
    {
        while (m_p < m_end && isSpace(*m_p))
            ++m_p;
    }
    bool take(char c)
    {
        if (m_p >= m_end || *m_p != c)
            return false;
        ++m_p;
        return true;
    }
    Element elementName();
    bool endTag(Element expected);
    bool startTagRest(bool *empty);
    bool attribute();
    bool value(char quote);
    bool reference();
    bool multiByte();
    void appendCodePoint(uint c);
    bool readRest(Sample &sample, const char *from) const;

    const char *m_p;
    const char *m_end;
    // The names and values of the element being read, one after the other,
    // which its list refers to by place (the text may grow meanwhile).
    QString m_text;
    XmlAttributeList m_attributes;
};

Element PlainWindowReader::elementName()
{
    const char *start = m_p;
    if (m_p >= m_end || !isNameStart(*m_p))
        return Element::Other;
    while (m_p < m_end && isNameChar(*m_p))
        ++m_p;
    const auto is = [start, this](const char *name) {
        const std::size_t length = std::strlen(name);
        return std::size_t(m_p - start) == length && std::memcmp(start, name, length) == 0;
    };
    if (is("node"))
        return Element::Node;
    if (is("footprint"))
        return Element::Footprint;
    if (is("sample"))
        return Element::Sample;
    return Element::Other;
}

// After "</": the name, white space and '>'.
bool PlainWindowReader::endTag(Element expected)
{
    if (elementName() != expected)
        return false;
    skipSpace();
    return take('>');
}

// After a start tag's name: its attributes and its end, "/>" for an empty
// element. The list holds the attributes once it returns true.
bool PlainWindowReader::startTagRest(bool *empty)
{
    m_text.resize(0);
    m_attributes.clear();
    for (;;) {
        const char *before = m_p;
        skipSpace();
        if (m_p >= m_end)
            return false;
        if (*m_p == '>' || *m_p == '/') {
            *empty = *m_p == '/';
            ++m_p;
            if (*empty && !take('>'))
                return false;
            break;
        }
        // Attributes stand apart.
        if (m_p == before || !attribute())
            return false;
    }
    return true;
}

bool PlainWindowReader::attribute()
{
    const char *start = m_p;
    if (!isNameStart(*m_p))
        return false;
    while (m_p < m_end && isNameChar(*m_p))
        ++m_p;
    const int nameLength = int(m_p - start);
    // A namespace declaration is no attribute to the stream reader.
    if (nameLength >= 5 && std::memcmp(start, "xmlns", 5) == 0)
        return false;
    // A name given twice makes the element malformed.
    const QLatin1String name(start, nameLength);
    if (m_attributes.hasAttribute(name))
        return false;
    const int nameStart = m_text.size();
    m_text.append(name);
    const QStringRef nameRef(&m_text, nameStart, nameLength);
    skipSpace();
    if (!take('='))
        return false;
    skipSpace();
    if (m_p >= m_end || (*m_p != '"' && *m_p != '\''))
        return false;
    const char quote = *m_p++;
    const int valueStart = m_text.size();
    if (!value(quote))
        return false;
    m_attributes.append(nameRef, QStringRef(&m_text, valueStart, m_text.size() - valueStart));
    return true;
}

// A value up to its closing quote, which it passes.
bool PlainWindowReader::value(char quote)
{
    for (;;) {
        const char *run = m_p;
        while (m_p < m_end) {
            const auto c = uchar(*m_p);
            if (c < 0x20 || c >= 0x7f || c == uchar(quote) || c == '&' || c == '<')
                break;
            ++m_p;
        }
        if (m_p > run)
            m_text.append(QLatin1String(run, int(m_p - run)));
        if (m_p >= m_end)
            return false;
        const char c = *m_p;
        if (c == quote) {
            ++m_p;
            return true;
        }
        if (c == '&') {
            if (!reference())
                return false;
        } else if (uchar(c) >= 0x80) {
            if (!multiByte())
                return false;
        } else {
            // '<', a control character, or one a value's normalisation
            // changes.
            return false;
        }
    }
}

// At '&': one of the five predefined entities or a character reference.
bool PlainWindowReader::reference()
{
    ++m_p;
    const char *semicolon = static_cast<const char *>(std::memchr(m_p, ';', std::min<std::ptrdiff_t>(m_end - m_p, 12)));
    if (!semicolon)
        return false;
    const QLatin1String name(m_p, int(semicolon - m_p));
    m_p = semicolon + 1;
    static const struct
    {
        const char *name;
        char character;
    } predefined[] = {{"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"quot", '"'}, {"apos", '\''}};
    for (const auto &entity : predefined) {
        if (name == QLatin1String(entity.name)) {
            m_text.append(QLatin1Char(entity.character));
            return true;
        }
    }
    if (name.size() < 2 || name.at(0) != QLatin1Char('#'))
        return false;
    const bool hex = name.at(1) == QLatin1Char('x');
    const int first = hex ? 2 : 1;
    if (name.size() == first || name.size() - first > 8)
        return false;
    uint code = 0;
    for (int i = first; i < name.size(); ++i) {
        const char c = name.at(i).toLatin1();
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (hex && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        if (digit < 0)
            return false;
        code = code * (hex ? 16 : 10) + uint(digit);
    }
    if (!isTakenCodePoint(code))
        return false;
    appendCodePoint(code);
    return true;
}

// At a byte above ASCII: a whole UTF-8 sequence in its shortest form.
bool PlainWindowReader::multiByte()
{
    const auto lead = uchar(*m_p);
    int length = 0;
    uint code = 0;
    uint least = 0;
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
        code = lead & 0x1f;
        least = 0x80;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        code = lead & 0x0f;
        least = 0x800;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        code = lead & 0x07;
        least = 0x10000;
    } else {
        return false;
    }
    if (m_end - m_p < length)
        return false;
    for (int i = 1; i < length; ++i) {
        const auto next = uchar(m_p[i]);
        if ((next & 0xc0) != 0x80)
            return false;
        code = (code << 6) | (next & 0x3f);
    }
    if (code < least || !isTakenCodePoint(code))
        return false;
    m_p += length;
    appendCodePoint(code);
    return true;
}

void PlainWindowReader::appendCodePoint(uint c)
{
    if (QChar::requiresSurrogates(c)) {
        m_text.append(QChar(QChar::highSurrogate(c)));
        m_text.append(QChar(QChar::lowSurrogate(c)));
    } else {
        m_text.append(QChar(ushort(c)));
    }
}

// The window's children from `from` on, read by the stream reader as the
// rest of the element: the window's start tag, read already, stands in for
// itself without the attributes.
bool PlainWindowReader::readRest(Sample &sample, const char *from) const
{
    QByteArray rest;
    rest.reserve(int(m_end - from) + 8);
    rest.append("<sample>").append(from, int(m_end - from));
    QXmlStreamReader reader(rest);
    QString error;
    return reader.readNextStartElement() && sample.readChildren(reader, &error)
           && reader.readNext() == QXmlStreamReader::EndDocument && !reader.hasError();
}

PlainWindow PlainWindowReader::read(std::unique_ptr<Sample> *read)
{
    if (!take('<') || elementName() != Element::Sample)
        return PlainWindow::NotPlain;
    auto sample = std::make_unique<Sample>();
    OrqPSVModelItem *tree = sample->cpuTree();
    // The items read as the stream reader's readers of these classes read.
    if (!tree || typeid(*tree) != typeid(OrqPSVModelItem))
        return PlainWindow::NotPlain;
    bool empty = false;
    if (!startTagRest(&empty))
        return PlainWindow::NotPlain;
    sample->readPlainAttributes(m_attributes);
    const auto done = [&sample, read] {
        *read = std::move(sample);
        return PlainWindow::Read;
    };
    if (empty)
        return m_p == m_end ? done() : PlainWindow::NotPlain;

    // The nodes from the tree's first level down to the one being read.
    std::vector<OrqPSVModelItem *> open;
    for (;;) {
        skipSpace();
        // Where the window's own level is left to the stream reader.
        const char *rest = open.empty() ? m_p : nullptr;
        const auto restOrNotPlain = [&] {
            if (!rest)
                return PlainWindow::NotPlain;
            return readRest(*sample, rest) ? done() : PlainWindow::Failed;
        };
        if (!take('<'))
            return restOrNotPlain();
        if (take('/')) {
            if (!endTag(open.empty() ? Element::Sample : Element::Node))
                return restOrNotPlain();
            if (open.empty())
                return m_p == m_end ? done() : restOrNotPlain();
            open.pop_back();
            continue;
        }
        OrqPSVModelItem *parent = open.empty() ? tree : open.back();
        switch (elementName()) {
        case Element::Node: {
            if (!startTagRest(&empty))
                return restOrNotPlain();
            auto *child = static_cast<OrqPSVModelItem *>(parent->createChild());
            child->readPlainAttributes(m_attributes);
            if (!empty)
                open.push_back(child);
            break;
        }
        case Element::Footprint:
            if (!startTagRest(&empty))
                return restOrNotPlain();
            if (!empty) {
                // Taken once its end tag is read: at the window's level the
                // stream reader may read it instead.
                skipSpace();
                if (!take('<') || !take('/') || !endTag(Element::Footprint))
                    return restOrNotPlain();
            }
            parent->readPlainFootprint(m_attributes);
            break;
        default:
            return restOrNotPlain();
        }
    }
}

} // namespace

PlainWindow readPlainWindow(const QByteArray &text, std::unique_ptr<Sample> *sample)
{
    PlainWindowReader reader(text.constData(), text.constData() + text.size());
    return reader.read(sample);
}
