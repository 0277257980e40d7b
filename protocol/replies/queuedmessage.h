#pragma once

// One pending operation of an MPI message queue: a send, a receive or an
// unexpected message with its ranks, tag, length and status.
//
// XML: a "message" element with sixteen children ("type" as "Send",
// "Receive" or "Unexpected", "communicator", "text", "pointer", then the
// ranks, tag, length, status and the "actual_" fields in decimal). The
// pointer is written in hexadecimal with a "0x" prefix; reading takes a
// "0x" text as hexadecimal and any other as decimal.

#include <QCoreApplication>
#include <QString>
#include <QtGlobal>

#include <QDomElement>

class QDomDocument;

// The raw record of a pending operation as the message-queue library lists
// it (screenshot data).
struct PendingOperationRecord
{
    static constexpr int LineCount = 5;
    static constexpr int LineLength = 64;

    qint32 status = 0;
    qint32 toLocalRank = 0;
    qint32 toGlobalRank = 0;
    qint32 reserved = 0;
    qint32 tag = 0;
    qint32 length = 0;
    qint32 systemBuffer = 0;
    qint32 bufferAddress = 0;
    qint32 actualLocalRank = 0;
    qint32 actualGlobalRank = 0;
    qint32 actualTag = 0;
    qint32 actualLength = 0;
    char lines[LineCount][LineLength] = {};
};

class QueuedMessage
{
    Q_DECLARE_TR_FUNCTIONS(QueuedMessage)

public:
    enum Type { Send = 0, Receive = 1, Unexpected = 2 };
    enum Status { Pending = 0, Matched = 1, Complete = 2 };

    QueuedMessage() = default;
    QueuedMessage(const PendingOperationRecord &record, int type, const QString &communicator,
                  int fromGlobalRank, int fromLocalRank);

    QString statusText() const;
    static QString typeName(int type);

    // The element must be named "message"; false (nothing changed) else.
    bool fromDocument(const QDomElement &element);
    QDomDocument *toDocument() const;
    // A new "message" element of `document`.
    QDomElement toElement(QDomDocument &document) const;

    quint64 pointer = 0;
    QString communicator;
    QString text;
    int type = Unexpected;
    int fromLocalRank = -1;
    int fromGlobalRank = -1;
    int toLocalRank = -1;
    int toGlobalRank = -1;
    int tag = -1;
    int length = 0;
    int status = Pending;
    int actualLocalRank = 0;
    int actualGlobalRank = 0;
    int actualTag = 0;
    int actualLength = 0;
    int systemBuffer = 0;
};
