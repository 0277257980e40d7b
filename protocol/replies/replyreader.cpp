#include "protocol/replies/replyreader.h"

#include <QLatin1String>
#include <QXmlStreamReader>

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

} // namespace

ReplyReader::ReplyReader(const QString &text)
{
    SharedReader &shared = sharedReader();
    if (shared.inUse || declaresDocumentType(text)) {
        m_own = std::make_unique<QXmlStreamReader>();
        m_reader = m_own.get();
    } else {
        shared.inUse = true;
        m_shared = true;
        m_reader = shared.reader.get();
        m_reader->clear();
    }
    m_reader->setNamespaceProcessing(false);
    m_reader->addData(text);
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
