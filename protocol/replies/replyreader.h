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

#include <QString>

#include <memory>

class QXmlStreamReader;

class ReplyReader
{
public:
    // The reader stands before the first token of `text`, with namespace
    // processing off (element names as written).
    explicit ReplyReader(const QString &text);
    ~ReplyReader();
    ReplyReader(const ReplyReader &) = delete;
    ReplyReader &operator=(const ReplyReader &) = delete;

    QXmlStreamReader &reader() { return *m_reader; }

private:
    std::unique_ptr<QXmlStreamReader> m_own;
    QXmlStreamReader *m_reader = nullptr;
    bool m_shared = false;
};
