#pragma once

// The XML reader a reply is read with, lent for the length of one read.
//
// Making a QXmlStreamReader builds its tables anew, which costs a short
// reply about as much as reading it; the replies read one after another on
// a thread share one reader instead. A read that starts while another is
// reading on the same thread (a reply whose reading reads another) gets a
// reader of its own. A text with a document type may declare entities,
// which a reader keeps through clear(): such a text gets a reader of its
// own too, and a shared reader that stopped at an error is made anew.

#include <QByteArray>
#include <QString>

#include <memory>

class QXmlStreamReader;
class Response;

class ReplyReader
{
public:
    // The reader stands before the first token of `text`, with namespace
    // processing off (element names as written).
    explicit ReplyReader(const QString &text);
    // The same over UTF-8 bytes. Bytes that begin (after ASCII white space)
    // with a start tag are read as they stand; others are decoded first, so
    // that a declaration's encoding or a byte-order mark is treated as the
    // text form treats it.
    explicit ReplyReader(const QByteArray &utf8);
    // Whether `utf8` is read as it stands: at least four bytes of valid
    // UTF-8, ASCII white space and then "<" and a letter (no declaration,
    // document type or byte-order mark before the first element).
    static bool readsBytesAsTheyStand(const QByteArray &utf8);
    ~ReplyReader();
    ReplyReader(const ReplyReader &) = delete;
    ReplyReader &operator=(const ReplyReader &) = delete;

    QXmlStreamReader &reader() { return *m_reader; }

private:
    // Lends the shared reader, or makes one of its own when the shared one
    // is reading or `ownReader` asks for it.
    void lend(bool ownReader);

    std::unique_ptr<QXmlStreamReader> m_own;
    QXmlStreamReader *m_reader = nullptr;
    bool m_shared = false;
};

// Reads `reply`'s header and body (Response::readXml) with the lent reader,
// as Response::parse does for a reply that uses the stream reader; a failed
// body leaves the reply empty.
bool readStreamReply(Response &reply, ReplyReader &lent);
