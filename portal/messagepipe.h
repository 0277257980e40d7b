#pragma once

// Carries portal messages over one framed XML message stream. It turns the
// stream's one-way frames into three kinds of traffic: synchronous calls
// that wait for their answer (matched by the answer's "MessagePipe response
// id"), commands from the far side that are handled at once (inside a wait
// too), and notifications that are delivered later from the event loop.
// Every message can be traced to a file; a password never shows there nor
// in the stream's communications log.

#include "portal/clientmessage.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QVector>

class QFile;
#include "protocol/stream/qiodevicexmlstream.h"
class QTextStream;

class MessagePipe : public QObject
{
    Q_OBJECT

public:
    explicit MessagePipe(QObject *parent = nullptr);
    ~MessagePipe() override;

    // Sends the message and, unless it is asynchronous ("async" true), waits
    // up to timeoutMs (-1: no limit) for its answer. The empty message when
    // the call timed out, the stream has no open device, or the connection
    // of the caller's hop (or a nearer one) went away.
    ClientMessage sendSync(const ClientMessage &message, int timeoutMs = -1);

    // Waits for an inbound message that the filter and the predicate
    // accept; queued messages are looked at first. Every message the filter
    // accepts is emitted with ready. The empty message on time-out.
    ClientMessage waitFor(const ClientMessagePredicateBase &predicate, int timeoutMs,
                          const ClientMessagePredicateBase &filter);

    // Starts a trace of every message into the file (replaced); an empty
    // path, or a file that cannot be opened, leaves tracing off.
    void setTraceFile(const QString &path);
    bool isTracing() const { return m_trace != nullptr; }

    QString closeReason() const;
    void close();
    // Unbinds the stream; the pipe can be bound again with init. Queues and
    // counters survive.
    void detach();

    QIODeviceXmlStream *stream() const { return m_stream; }
    int syncDepth() const { return m_syncDepth; }
    int emitDepth() const { return m_emitDepth; }

signals:
    void ready(ClientMessage data);
    void queuedEventsNotLongerEmpty();
    void disconnected();

public slots:
    void init(QIODeviceXmlStream *xmlStream);

private slots:
    void received(const QString &msg);
    void processTheQueue();

private:
    void write(const ClientMessage &message);
    void enqueue(const ClientMessage &message);
    void trace(const QString &prefix, const ClientMessage &message);
    // The answer to the call with this id, taken off the answers, or the
    // empty message.
    ClientMessage takeAnswer(int id);
    bool disconnectedAtOrBefore(int hop) const;
    void deliverEmits(const ClientMessage &answer, bool queued);

    QPointer<QIODeviceXmlStream> m_stream;
    QTextStream *m_trace = nullptr;
    QFile *m_traceFile = nullptr;
    int m_syncDepth = 0;
    int m_emitDepth = 0;
    quint32 m_nextCommandId = 0;
    QVector<ClientMessage> m_answers;
    QList<ClientMessage> m_queue;
    QSet<int> m_waitingIds;          // calls now waiting for their answer
    QList<int> m_disconnectedHops;   // hops gone while calls wait
};
