#include "protocol/replies/replyreader.h"

#include <QLatin1String>
#include <QXmlStreamReader>

#include <cstring>

namespace {

struct SharedReader
{
    std::unique_ptr<QXmlStreamReader> reader = std::make_unique<QXmlStreamReader>();
    bool inUse = false;
};

SharedReader &sharedReader()
{
    thread_local SharedReader shared;
    return shared;
}

// Whether the text's prologue (before its first element) holds a document
// type: white space, a byte-order mark, the XML declaration, processing
// instructions and comments are passed over.
bool declaresDocumentType(const QString &text)
{
    int at = 0;
    const int size = text.size();
    for (;;) {
        while (at < size && (text.at(at).isSpace() || text.at(at) == QChar(0xfeff)))
            ++at;
        const QStringRef rest = text.midRef(at);
        if (rest.startsWith(QLatin1String("<?"))) {
            const int end = text.indexOf(QLatin1String("?>"), at + 2);
            if (end < 0)
                return false;
            at = end + 2;
        } else if (rest.startsWith(QLatin1String("<!--"))) {
            const int end = text.indexOf(QLatin1String("-->"), at + 4);
            if (end < 0)
                return false;
            at = end + 3;
        } else {
            return rest.startsWith(QLatin1String("<!DOCTYPE"));
        }
    }
}

// Whether the bytes are UTF-8 as the reader's decoder takes it: no
// overlong forms, surrogates, code points past U+10FFFF, stray or missing
// continuation bytes (the reader stops at those where the text form holds
// a replacement character).
bool isValidUtf8(const uchar *bytes, std::size_t size)
{
    std::size_t at = 0;
    while (at < size) {
        // Eight ASCII bytes at a time.
        if (at + 8 <= size) {
            quint64 word;
            std::memcpy(&word, bytes + at, 8);
            if (!(word & 0x8080808080808080ull)) {
                at += 8;
                continue;
            }
        }
        const uchar lead = bytes[at];
        if (lead < 0x80) {
            ++at;
            continue;
        }
        int more = 0;
        uchar low = 0x80;
        uchar high = 0xbf;
        if (lead >= 0xc2 && lead <= 0xdf) {
            more = 1;
        } else if (lead >= 0xe0 && lead <= 0xef) {
            more = 2;
            if (lead == 0xe0)
                low = 0xa0;
            else if (lead == 0xed)
                high = 0x9f;
        } else if (lead >= 0xf0 && lead <= 0xf4) {
            more = 3;
            if (lead == 0xf0)
                low = 0x90;
            else if (lead == 0xf4)
                high = 0x8f;
        } else {
            return false;
        }
        if (size - at <= std::size_t(more))
            return false;
        for (int i = 1; i <= more; ++i) {
            const uchar c = bytes[at + std::size_t(i)];
            if (c < (i == 1 ? low : 0x80) || c > (i == 1 ? high : 0xbf))
                return false;
        }
        at += std::size_t(more) + 1;
    }
    return true;
}

} // namespace

ReplyReader::ReplyReader(const QString &text)
{
    lend(declaresDocumentType(text));
    m_reader->addData(text);
}

ReplyReader::ReplyReader(const QByteArray &utf8)
{
    if (!readsBytesAsTheyStand(utf8)) {
        const QString text = QString::fromUtf8(utf8);
        lend(declaresDocumentType(text));
        m_reader->addData(text);
        return;
    }
    lend(false);
    m_reader->addData(utf8);
}

bool ReplyReader::readsBytesAsTheyStand(const QByteArray &utf8)
{
    const int size = utf8.size();
    if (size < 4)
        return false;
    int at = 0;
    while (at < size && (utf8.at(at) == ' ' || utf8.at(at) == '\t' || utf8.at(at) == '\n' || utf8.at(at) == '\r'))
        ++at;
    if (at + 1 >= size || utf8.at(at) != '<')
        return false;
    const char next = utf8.at(at + 1);
    if (!((next >= 'a' && next <= 'z') || (next >= 'A' && next <= 'Z')))
        return false;
    return isValidUtf8(reinterpret_cast<const uchar *>(utf8.constData()), std::size_t(size));
}

void ReplyReader::lend(bool ownReader)
{
    SharedReader &shared = sharedReader();
    if (shared.inUse || ownReader) {
        m_own = std::make_unique<QXmlStreamReader>();
        m_reader = m_own.get();
    } else {
        shared.inUse = true;
        m_shared = true;
        m_reader = shared.reader.get();
        m_reader->clear();
    }
    m_reader->setNamespaceProcessing(false);
}

ReplyReader::~ReplyReader()
{
    if (!m_shared)
        return;
    SharedReader &shared = sharedReader();
    if (m_reader->hasError())
        shared.reader = std::make_unique<QXmlStreamReader>();
    else
        m_reader->clear(); // the text is let go now rather than at the next read
    shared.inUse = false;
}
