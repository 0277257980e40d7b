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

#include <functional>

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

    // What a synchronous call does while it waits on the pipe's thread. By
    // default it waits on the stream alone and nothing else runs. With a
    // check set, it reads the stream in slices of at most WaitCheckEveryMs
    // and runs the check between them (the owner's checks of the link).
    // With the event loop on, it waits in a nested event loop instead, in
    // which everything of the thread runs (for a box of the owner's that
    // lets the user give up); the check still runs. A call made while a far
    // command is being handled waits on the stream: the device does not
    // announce new bytes while its announcement runs. Notifications are
    // delivered only once no call waits.
    using WaitCheck = std::function<void()>;
    static const int WaitCheckEveryMs = 200;
    // Sets the check (null: none) and returns the one it replaces.
    WaitCheck swapWaitCheck(WaitCheck check);
    // Off by default; the waits now running follow at once.
    void setWaitsInEventLoop(bool on);
    bool waitsInEventLoop() const { return m_waitsInEventLoop; }
    // Ends, at once, every call now waiting whose receiver id is `hop` or
    // above (the connection of that hop and those behind it), as if that
    // connection had gone: they return the empty message.
    void endWaits(int hop);

    QString closeReason() const;
    // Closes the stream; every call now waiting ends.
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
    // A message came in, or the waits should look again whether to end.
    void waitsWoken();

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
    // One wait in a nested event loop: true when a message came in (or the
    // waits were woken).
    bool waitInEventLoop(int timeoutMs);
    // One slice of a call's wait for its answer; false when nothing more
    // can come.
    bool waitSlice(int left, bool *gotSomething);
    void deliverEmits(const ClientMessage &answer, bool queued);

    QPointer<QIODeviceXmlStream> m_stream;
    QTextStream *m_trace = nullptr;
    QFile *m_traceFile = nullptr;
    int m_syncDepth = 0;
    int m_emitDepth = 0;
    bool m_waitsInEventLoop = false;
    WaitCheck m_waitCheck;
    quint32 m_nextCommandId = 0;
    QVector<ClientMessage> m_answers;
    QList<ClientMessage> m_queue;
    QSet<int> m_waitingIds;          // calls now waiting for their answer
    QList<int> m_disconnectedHops;   // hops gone while calls wait
};
