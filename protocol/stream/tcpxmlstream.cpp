/*
 * Carries the message stream over a socket and copies log records to the servers of forwarding
 * client streams. attachSocket routes the socket's signals into slots: errors and disconnections
 * both end in streamDisconnected, where a flag lets one report through until the next connected
 * signal clears it. Log records take another path: a static listener, registered with
 * MessageListeners while the shared list of streams has entries, formats a message once and hands
 * it to forwardRecord on each listed stream's own thread. A mutex guards that list.
 */
#include "protocol/stream/tcpxmlstream.h"

#include "common/messagelisteners.h"

#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

// ---------------------------------------------------------------------------
// TcpXmlStream

TcpXmlStream::TcpXmlStream(const QString &name, QObject *parent)
    : QIODeviceXmlStream(name, parent)
{
    // Without this reset a stream that connects a second time would stay silent when that
    // connection ends.
    connect(this, &XmlStream::connected, this, &TcpXmlStream::resetDisconnectedFlag);
}

TcpXmlStream::~TcpXmlStream()
{
    // Virtual calls made here stop at this class, since the subclass parts are already destroyed.
    // The socket is still bound at this point, so close() has a device to work with; unbinding
    // comes after it.
    if (isOpen())
        close();
    setDevices(nullptr, nullptr);
}

bool TcpXmlStream::attachSocket(QAbstractSocket *socket)
{
    if (!socket)
        return false;
    m_socket = socket;
    // The unique connections keep a second attach of the same socket from running each slot twice
    // per signal.
    connect(socket, &QAbstractSocket::connected, this, &TcpXmlStream::streamConnected,
            Qt::UniqueConnection);
    connect(socket, &QAbstractSocket::disconnected, this, &TcpXmlStream::streamDisconnected,
            Qt::UniqueConnection);
    connect(socket, &QAbstractSocket::errorOccurred, this, &TcpXmlStream::streamError,
            Qt::UniqueConnection);
    // The devices are bound before the connection is reported, so that code reacting to the report
    // finds them in place. An already connected socket will not emit connected() again, hence the
    // direct call.
    setDevices(socket, socket);
    if (socket->state() == QAbstractSocket::ConnectedState)
        streamConnected();
    return true;
}

void TcpXmlStream::flush()
{
    if (m_socket)
        m_socket->flush();
}

bool TcpXmlStream::isOpen() const
{
    // UnknownSocketError is the value a socket holds before an error has occurred, so here it
    // means none.
    return m_socket && m_socket->state() == QAbstractSocket::ConnectedState
        && m_socket->error() == QAbstractSocket::UnknownSocketError && QIODeviceXmlStream::isOpen();
}

void TcpXmlStream::setNoDelay(bool on)
{
    if (!m_socket)
        return;
    // The descriptor is -1 while the socket has no native socket, and there is nothing to set the
    // option on.
    const qintptr descriptor = m_socket->socketDescriptor();
    if (descriptor < 0)
        return;
    const int value = on ? 1 : 0;
    ::setsockopt(int(descriptor), IPPROTO_TCP, TCP_NODELAY, &value, sizeof value);
}

QHostAddress TcpXmlStream::peerAddress() const
{
    return m_socket ? m_socket->peerAddress() : QHostAddress();
}

QString TcpXmlStream::peerName() const
{
    if (!m_peerName.isNull())
        return m_peerName;
    if (m_socket)
        return m_socket->peerName();
    return QString(QLatin1String(""));
}

QString TcpXmlStream::peerDescription() const
{
    if (!m_socket)
        return QIODeviceXmlStream::peerDescription();
    return QStringLiteral("%1 port %2").arg(m_socket->peerAddress().toString()).arg(m_socket->peerPort());
}

void TcpXmlStream::streamError(QAbstractSocket::SocketError socketError)
{
    QString text;
    switch (socketError) {
    case QAbstractSocket::ConnectionRefusedError:
        text = QStringLiteral("the server refused the connection");
        break;
    case QAbstractSocket::RemoteHostClosedError:
        text = QStringLiteral("remote host closed the connection");
        break;
    case QAbstractSocket::HostNotFoundError:
        text = QStringLiteral("the host name / address was not found");
        break;
    default:
        text = m_socket ? m_socket->errorString() : QString();
        break;
    }
    // The first reason wins: one set before the error, for instance during an orderly close, is
    // not replaced by the generic socket text.
    if (closeReason().isNull())
        setCloseReason(text);
    // A refused connection or an unknown host never reaches the connected state, so the socket
    // emits no disconnected() and the end has to be reported from here.
    streamDisconnected();
}

void TcpXmlStream::streamDisconnected()
{
    if (m_disconnectReported)
        return;
    // When the remote host closes, the socket emits errorOccurred and then disconnected: the first
    // call sets the flag and reports, the second returns above. Setting it before the report also
    // stops a handler that closes the socket from reporting again.
    m_disconnectReported = true;
    AbstractXmlStream::streamDisconnected();
}

void TcpXmlStream::resetDisconnectedFlag()
{
    m_disconnectReported = false;
}

// ---------------------------------------------------------------------------
// TcpServerClientXmlStream

TcpServerClientXmlStream::TcpServerClientXmlStream(const QString &name, QObject *parent)
    : TcpXmlStream(name, parent), ServerClientXmlStream(this)
{
}

// ---------------------------------------------------------------------------
// Forwarding of the program's log messages to servers

// The connecting streams whose forwarding is on, in the order they were
// switched on, and the listener registered while the list is not empty.
//
// Messages may be emitted on any thread, but a stream may only be used on
// its own thread: a message from another thread is posted to the stream's
// thread. The list is locked so that a stream cannot disappear while a
// message is being posted to it.
struct LogForwarding
{
    static QMutex &mutex()
    {
        static QMutex m;
        return m;
    }
    // Callers hold mutex() for as long as they use the returned list.
    static QList<TcpClientXmlStream *> &streams()
    {
        static QList<TcpClientXmlStream *> list;
        return list;
    }

    static void listener(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        // A message emitted while a record is being forwarded (the socket's
        // own warnings, say) is not forwarded again.
        static thread_local bool forwarding = false;
        if (forwarding)
            return;
        forwarding = true;

        const QByteArray record = MessageListeners::instance()->formatRecord(type, context, text);
        // Streams of the current thread are collected here and served after the lock is released.
        // Sending under the lock could deadlock, because code it triggers may switch forwarding or
        // destroy a stream, and both take this non-recursive mutex.
        QList<QPointer<TcpClientXmlStream>> here;
        {
            QMutexLocker lock(&mutex());
            for (TcpClientXmlStream *stream : streams()) {
                if (stream->thread() == QThread::currentThread()) {
                    here.append(stream);
                } else {
                    // The stream is alive here because its destructor must take the same lock to
                    // leave the list. It may be gone by the time the posted call runs, which the
                    // guarded pointer detects.
                    QPointer<TcpClientXmlStream> target(stream);
                    QMetaObject::invokeMethod(
                        stream,
                        [target, record]() {
                            if (target)
                                target->forwardRecord(record);
                        },
                        Qt::QueuedConnection);
                }
            }
        }
        // Sending to one stream may destroy a later one, so each pointer is tested just before its
        // use.
        for (const QPointer<TcpClientXmlStream> &stream : here)
            if (stream)
                stream->forwardRecord(record);

        forwarding = false;
    }
};

// ---------------------------------------------------------------------------
// TcpClientXmlStream

TcpClientXmlStream::TcpClientXmlStream(const QString &name, QObject *parent)
    : TcpXmlStream(name, parent), ClientXmlStream(this)
{
}

TcpClientXmlStream::~TcpClientXmlStream()
{
    // Switched on twice means listed twice; a destroyed stream must leave
    // no entry behind.
    bool unregisterListener = false;
    {
        QMutexLocker lock(&LogForwarding::mutex());
        QList<TcpClientXmlStream *> &list = LogForwarding::streams();
        m_forwardLogMessages = false;
        // The count matters: a stream that was never switched on also finds an empty list, but
        // must not ask for the listener's removal.
        unregisterListener = list.removeAll(this) > 0 && list.isEmpty();
    }
    if (unregisterListener)
        MessageListeners::instance()->removeListener(&LogForwarding::listener);
}

bool TcpClientXmlStream::connectToHost(const QHostAddress &address, quint16 port)
{
    return connectToHost(address.toString(), port);
}

QHostAddress TcpClientXmlStream::localAddress() const
{
    return socket() ? socket()->localAddress() : QHostAddress();
}

QString TcpClientXmlStream::socketPeerName() const
{
    return socket() ? socket()->peerName() : QString(QLatin1String(""));
}

void TcpClientXmlStream::setForwardLogMessages(bool on)
{
    // The listener is (un)registered outside the list's lock, so that the
    // listeners' own locking never nests inside ours.
    bool registerListener = false;
    bool unregisterListener = false;
    {
        QMutexLocker lock(&LogForwarding::mutex());
        QList<TcpClientXmlStream *> &list = LogForwarding::streams();
        m_forwardLogMessages = on;
        if (on) {
            // Read before the append, as only the entry that ends the empty state registers the
            // listener. With streams A and B switched on in turn, A registers it and B does not;
            // switching A off leaves B listed, and switching B off then unregisters it.
            registerListener = list.isEmpty();
            list.append(this);
        } else {
            unregisterListener = list.removeOne(this) && list.isEmpty();
        }
    }
    if (registerListener)
        MessageListeners::instance()->addListener(&LogForwarding::listener);
    if (unregisterListener)
        MessageListeners::instance()->removeListener(&LogForwarding::listener);
}

void TcpClientXmlStream::forwardRecord(const QByteArray &record)
{
    // A posted record can run after the connection has ended; it is dropped, not kept for a later
    // connection.
    if (!isOpen())
        return;
    // Sent without the quota limit, so a record does not wait for the peer to grant quota.
    sendMessage(QString::fromUtf8(record), true);
    sync();
}

#include "moc_tcpxmlstream.cpp"
