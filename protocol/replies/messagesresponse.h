#pragma once

// The backend reply "messages": the MPI message queues of one process: the
// communicators it belongs to (with sizes and member ranks), whether the
// message-queue library could be loaded ("dll"), and the pending
// operations. Replies that carry queue data stay apart per process; those
// of processes whose library failed to load merge.
//
// Document form: <response name="messages" dll="yes"><communicators>
// <communicator name="..." size="4" ranks="0-3"/></communicators>
// <messages><message>...</message></messages></response>.

#include "common/processset.h"
#include "protocol/replies/queuedmessage.h"
#include "protocol/replies/response.h"

#include <QMap>
#include <QStringList>
#include <QVector>

class MessagesResponse : public Response
{
public:
    MessagesResponse();
    ~MessagesResponse() override;

    const QVector<QueuedMessage> &messages() const { return m_messages; }
    const QStringList &communicatorNames() const { return m_communicatorNames; }
    const QMap<QString, int> &communicatorSizes() const { return m_communicatorSizes; }
    const QMap<QString, ProcessSet> &communicatorRanks() const { return m_communicatorRanks; }
    bool libraryLoaded() const { return m_libraryLoaded; }

    void setLibraryLoaded(bool loaded) { m_libraryLoaded = loaded; }
    void addMessage(const QueuedMessage &message) { m_messages.append(message); }
    void addCommunicator(const QString &name, int size, const ProcessSet &ranks);

    bool merge(const Command *command, Response *other) override;
    QDomDocument *toDocument() const override;
    bool fromDocument(QDomElement element) override;

private:
    bool readMessages(const QDomElement &messages);
    bool readCommunicators(const QDomElement &communicators);

    QVector<QueuedMessage> m_messages;
    QStringList m_communicatorNames;
    QMap<QString, int> m_communicatorSizes;
    QMap<QString, ProcessSet> m_communicatorRanks;
    bool m_libraryLoaded = false;
};
