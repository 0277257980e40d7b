/*
 * Puts the challenge-response login in front of the message streams, with peer names and a client
 * type carried in the login lines. Each side gathers bytes in its line buffer until a line feed,
 * checks the peer's digest, and then attaches the socket to the stream for messages. Bytes that
 * came in behind the last login line are handed to the stream before anything newer is read from
 * the socket. The accepting side gets one login per stream and clears its cookie afterwards; the
 * connecting side keeps its cookie and can log in again with each connectToHost. Signals sent on
 * the way may delete a stream, so guarded pointers are checked after them.
 */
#include "protocol/stream/cramlogin.h"

#include "common/envswitches.h"

#include <QList>
#include <QTcpSocket>
#include <QtDebug>

namespace {

// Splits a login line at every space, keeping empty fields.
QList<QByteArray> loginFields(const QByteArray &line)
{
    // A doubled space yields an empty field instead of shifting the later ones, so name and type
    // keep their positions.
    return line.split(' ');
}

void writeLoginLine(QTcpSocket *socket, const QByteArray &line)
{
    socket->write(line);
    socket->write("\n", 1);
    socket->flush();
}

const char *const TooLongServerReason = "server failed to authenticate client: login line too long";
const char *const TooLongClientReason = "client failed to authenticate server: login line too long";

} // namespace

// ---------------------------------------------------------------------------
// Making the login streams

CramTcpServerClientXmlStream *AuthSettings::createServerStream(const QString &name, QTcpSocket *socket,
                                                               QObject *parent) const
{
    auto *stream = new CramTcpServerClientXmlStream(name, socket, parent);
    // Setting these after construction is early enough: the constructor only queues its first
    // read, so no line is handled before control returns to the event loop.
    stream->setAuthSettings(*this);
    if (!isEnabled())
        warnAuthenticationOff(QStringLiteral("the stream server \"%1\"").arg(name));
    return stream;
}

CramTcpClientXmlStream *AuthSettings::createClientStream(const QString &name, QObject *parent) const
{
    // Callers must expect null here. createServerStream has no such refusal.
    if (m_mode == AuthModeTlsPsk) {
        qCritical("%s", TlsPskUnavailableMessage);
        return nullptr;
    }
    auto *stream = new CramTcpClientXmlStream(name, parent);
    stream->setAuthSettings(*this);
    return stream;
}

// ---------------------------------------------------------------------------
// Accepting side

CramTcpServerClientXmlStream::CramTcpServerClientXmlStream(const QString &name, QTcpSocket *socket,
                                                           QObject *parent)
    : TcpServerClientXmlStream(name, parent), m_loginSocket(socket)
{
    m_loginTimer.setSingleShot(true);
    connect(&m_loginTimer, &QTimer::timeout, this, &CramTcpServerClientXmlStream::loginTimedOut);
    // Without a socket the stream starts out failed: no timer runs, nothing is connected, and
    // loginFailed is not emitted.
    if (!socket) {
        m_state = FailedAborted;
        return;
    }
    // The handles are kept so that exactly these login connections can be cut later, without
    // touching others on the same socket.
    m_readConnection = connect(socket, &QIODevice::readyRead, this,
                               &CramTcpServerClientXmlStream::socketReadyRead);
    m_disconnectConnection = connect(socket, &QAbstractSocket::disconnected, this,
                                     &CramTcpServerClientXmlStream::loginSocketDisconnected);
    m_loginTimer.start(m_loginTimeout);
    // Bytes that arrived before this stream was made raise no new readyRead.
    if (socket->bytesAvailable() > 0)
        QMetaObject::invokeMethod(this, &CramTcpServerClientXmlStream::socketReadyRead, Qt::QueuedConnection);
}

CramTcpServerClientXmlStream::~CramTcpServerClientXmlStream()
{
    m_clientChallenge.clear();
    m_serverChallenge.clear();
}

void CramTcpServerClientXmlStream::setLoginTimeout(int msecs)
{
    // Restarts a running wait with the full new time; once the login has ended, the timer is left
    // alone.
    m_loginTimeout = qMax(0, msecs);
    if (m_state == WaitingForChallenge || m_state == WaitingForResponse)
        m_loginTimer.start(m_loginTimeout);
}

quint16 CramTcpServerClientXmlStream::localPort() const
{
    // In "cram-port" mode this number goes into the key and must equal the port the client
    // dialled. If a port mapping turns 5000 into 6000, the two keys differ and the login fails.
    return m_loginSocket ? m_loginSocket->localPort() : 0;
}

void CramTcpServerClientXmlStream::socketReadyRead()
{
    // A queued or late call can arrive after the login has ended; it must not read bytes that now
    // belong to the messages.
    if (!m_loginSocket || (m_state != WaitingForChallenge && m_state != WaitingForResponse))
        return;
    m_lineBuffer += m_loginSocket->readAll();
    const int lineFeed = m_lineBuffer.indexOf('\n');
    if (lineFeed < 0) {
        // 4096 bytes without a line feed cannot become an acceptable line any more, so the buffer
        // stops growing here.
        if (m_lineBuffer.size() >= MaxLoginLineLength)
            failLogin(FailedAborted, QLatin1String(TooLongServerReason), false);
        return;
    }
    // Catches a long line that arrived together with its end: a line feed at index 4095 is still
    // accepted, one at 4096 is not.
    if (lineFeed + 1 > MaxLoginLineLength) {
        failLogin(FailedAborted, QLatin1String(TooLongServerReason), false);
        return;
    }
    const QByteArray line = m_lineBuffer.left(lineFeed);
    // One line is taken per call. What remains is junk after a challenge line, but may be the
    // first message after a response line.
    m_lineBuffer.remove(0, lineFeed + 1);
    if (m_state == WaitingForChallenge)
        handleChallengeLine(line);
    else
        handleResponseLine(line);
}

// Expects "challenge [name [type]]", stores the peer's details and answers with this side's digest
// and challenge, plus a name if one is announced.
void CramTcpServerClientXmlStream::handleChallengeLine(const QByteArray &line)
{
    const bool trace = cramTraceEnabled();
    if (trace)
        qDebug("Server: Message from client: %s", line.constData());

    const QList<QByteArray> fields = loginFields(line);
    const QByteArray challenge = fields.value(0);
    if (!isValidChallenge(challenge)) {
        failLogin(FailedAborted, QStringLiteral("server failed to authenticate client: bad client challenge"),
                  false);
        return;
    }
    m_clientChallenge = challenge;
    m_serverChallenge = makeSessionCookie();

    if (fields.size() > 1) {
        const QString name = QString::fromUtf8(fields.at(1));
        // "-" holds the place of an absent name, so that the type can still be the third field.
        if (!name.isEmpty() && name != QLatin1String("-"))
            setPeerName(name);
    }
    if (fields.size() > 2)
        setClientType(QString::fromUtf8(fields.at(2)));

    // The server's challenge comes first in this digest; the client's response is checked with the
    // two swapped.
    const QByteArray response = cramDigest(m_serverChallenge, m_clientChallenge, authSettings().key(localPort()));
    if (trace) {
        qDebug("Server: Using server challenge: %s", m_serverChallenge.constData());
        qDebug("Server: Received client challenge: %s", m_clientChallenge.constData());
        qDebug("Server: Sending server response: %s", response.constData());
        qDebug("Server: Sending server challenge: %s", m_serverChallenge.constData());
    }

    QByteArray answer = response + ' ' + m_serverChallenge;
    if (!announcedName().isEmpty())
        answer += ' ' + announcedName().toUtf8();
    writeLoginLine(m_loginSocket, answer);

    // The client cannot compute its response before it has seen the server's challenge, so
    // anything already behind its first line is not part of a login. The answer has been written
    // by then all the same.
    if (!m_lineBuffer.isEmpty()) {
        failLogin(FailedJunk,
                  QStringLiteral("server failed to authenticate client: junk from client during authentication"),
                  false);
        return;
    }
    m_state = WaitingForResponse;
}

// Checks the client's digest and either fails the login or turns the socket over to the message
// stream.
void CramTcpServerClientXmlStream::handleResponseLine(const QByteArray &line)
{
    // Timer and read handler go first, so that neither can interfere while the stream changes
    // over. Bytes arriving from now on wait in the socket.
    stopLogin();
    // A client may send its first message right behind the response; those bytes were already
    // taken from the socket and would be lost if not kept.
    const QByteArray keptBytes = m_lineBuffer;
    m_lineBuffer.clear();

    const bool trace = cramTraceEnabled();
    // Must be computed before the cookie is cleared, since the key is built from it.
    const bool good = !authSettings().isEnabled()
        || digestsEqual(line, cramDigest(m_clientChallenge, m_serverChallenge, authSettings().key(localPort())));
    // The stream keeps no secret once the response has been checked.
    authSettingsRef().clearCookie();
    if (trace) {
        qDebug("Server: Message from client: %s", line.constData());
        qDebug("Server: Actual client response: %s", line.constData());
        qDebug("Server: %s", good ? "authentication suceeded" : "authentication failed");
    }
    if (!good) {
        failLogin(FailedBadResponse, QStringLiteral("server failed to authenticate client: bad client response"),
                  true);
        return;
    }

    m_state = Authenticated;
    // From here a closed connection is no longer a failed login.
    disconnect(m_disconnectConnection);
    QPointer<CramTcpServerClientXmlStream> self(this);
    attachSocket(m_loginSocket);
    if (!self)
        return;
    // Receivers learn of the login before the first message bytes are passed on, and may delete
    // the stream in response.
    emit accepted();
    if (!self)
        return;
    if (!keptBytes.isEmpty())
        putBytes(keptBytes);
    // Called directly because bytes that are already waiting in the socket raise no new readyRead.
    streamReadyRead();
}

void CramTcpServerClientXmlStream::stopLogin()
{
    m_loginTimer.stop();
    disconnect(m_readConnection);
}

// Common end of failed logins. `reject` is true just for a wrong response, which emits rejected()
// before loginFailed(); the other failures emit loginFailed() alone.
void CramTcpServerClientXmlStream::failLogin(int state, const QString &reason, bool reject)
{
    // The new state comes first: the time-out and disconnect handlers return at once when they
    // find the login over, so a failure is not reported twice.
    m_state = state;
    stopLogin();
    // The abort() below would otherwise call the login's own disconnect handler.
    disconnect(m_disconnectConnection);
    m_lineBuffer.clear();
    m_clientChallenge.clear();
    m_serverChallenge.clear();
    authSettingsRef().clearCookie();

    // Set before streamDisconnected(), so that the reason is in place when the end of the stream
    // is handled.
    setCloseReason(reason);
    QPointer<CramTcpServerClientXmlStream> self(this);
    streamDisconnected();
    if (!self)
        return;
    // A peer that failed its login keeps no connection to us.
    if (m_loginSocket)
        m_loginSocket->abort();
    if (reject) {
        emit rejected();
        if (!self)
            return;
    }
    emit loginFailed();
}

void CramTcpServerClientXmlStream::loginTimedOut()
{
    if (m_state != WaitingForChallenge && m_state != WaitingForResponse)
        return;
    failLogin(FailedAborted, QStringLiteral("server failed to authenticate client: login timed out"), false);
}

void CramTcpServerClientXmlStream::loginSocketDisconnected()
{
    // Only a connection lost in the middle of a login is a login failure.
    if (m_state != WaitingForChallenge && m_state != WaitingForResponse)
        return;
    failLogin(FailedAborted,
              QStringLiteral("server failed to authenticate client: connection closed during authentication"),
              false);
}

// ---------------------------------------------------------------------------
// Connecting side

CramTcpClientXmlStream::CramTcpClientXmlStream(const QString &name, QObject *parent)
    : TcpClientXmlStream(name, parent), m_socket(new MyTcpSocket(this))
{
    connectLoginHandlers();
    connect(m_socket, &QIODevice::readyRead, this, &CramTcpClientXmlStream::socketReadyRead,
            Qt::UniqueConnection);
}

CramTcpClientXmlStream::~CramTcpClientXmlStream()
{
    m_clientChallenge.clear();
}

// Called by the constructor and again for each new attempt; Qt::UniqueConnection keeps repeated
// calls from doubling the handlers. On `connected`, socketConnected runs before startHandshake, as
// Qt calls slots in the order of connection.
void CramTcpClientXmlStream::connectLoginHandlers()
{
    connect(m_socket, &QAbstractSocket::connected, this, &TcpClientXmlStream::socketConnected,
            Qt::UniqueConnection);
    connect(m_socket, &QAbstractSocket::connected, this, &CramTcpClientXmlStream::startHandshake,
            Qt::UniqueConnection);
    connect(m_socket, &QAbstractSocket::disconnected, this, &CramTcpClientXmlStream::streamDisconnected,
            Qt::UniqueConnection);
    connect(m_socket, &QAbstractSocket::errorOccurred, this, &CramTcpClientXmlStream::streamDisconnected,
            Qt::UniqueConnection);
}

// Undoes the four connections made by connectLoginHandlers, so the two lists must stay in step.
// The readyRead handlers are cut separately.
void CramTcpClientXmlStream::disconnectLoginHandlers()
{
    disconnect(m_socket, &QAbstractSocket::disconnected, this, &CramTcpClientXmlStream::streamDisconnected);
    disconnect(m_socket, &QAbstractSocket::errorOccurred, this, &CramTcpClientXmlStream::streamDisconnected);
    disconnect(m_socket, &QAbstractSocket::connected, this, &TcpClientXmlStream::socketConnected);
    disconnect(m_socket, &QAbstractSocket::connected, this, &CramTcpClientXmlStream::startHandshake);
}

// Starts an attempt and returns true at once; success or failure shows later through the socket's
// signals. Old login state is removed before the socket begins to connect.
bool CramTcpClientXmlStream::connectToHost(const QString &host, quint16 port)
{
    resetDisconnectedFlag();
    resetHandshake();
    // Kept for the key in "cram-port" mode.
    m_port = port;
    m_socket->connectToHost(host, port, QIODevice::ReadWrite, QAbstractSocket::AnyIPProtocol);
    return true;
}

void CramTcpClientXmlStream::abort()
{
    m_socket->abort();
    // Drops the error of the abandoned connection, leaving no text and the code a new Qt socket
    // starts with.
    m_socket->setSocketErrorText(QString());
    m_socket->setSocketErrorCode(QAbstractSocket::UnknownSocketError);
}

void CramTcpClientXmlStream::resetHandshake()
{
    // An earlier attempt may have stopped while waiting for its first message; left connected,
    // this handler would switch to messages on the next server's login answer.
    disconnect(m_socket, &QIODevice::readyRead, this, &CramTcpClientXmlStream::socketReadyReadFirstMessage);
    // A connection that had gone live is taken back into login mode, so
    // that the next attempt logs in afresh.
    if (readDevice() == m_socket || writeDevice() == m_socket) {
        setDevices(nullptr, nullptr);
        disconnect(m_socket, &QAbstractSocket::connected, this, &CramTcpClientXmlStream::streamConnected);
        // This also removes the login's handler for the same signal, so the block has to run
        // before connectLoginHandlers(), which puts it back.
        disconnect(m_socket, &QAbstractSocket::disconnected, this, &CramTcpClientXmlStream::streamDisconnected);
        disconnect(m_socket, &QAbstractSocket::errorOccurred, this, &CramTcpClientXmlStream::streamError);
    }
    connectLoginHandlers();
    connect(m_socket, &QIODevice::readyRead, this, &CramTcpClientXmlStream::socketReadyRead,
            Qt::UniqueConnection);
    // Remains of the old connection would otherwise stand in front of the new server's answer.
    m_lineBuffer.clear();
}

void CramTcpClientXmlStream::startHandshake()
{
    // A new challenge for each attempt keeps an answer from an earlier connection from fitting.
    m_clientChallenge = makeSessionCookie();
    if (!authSettings().isEnabled())
        warnAuthenticationOff(QStringLiteral("the stream \"%1\"").arg(name()));
    if (cramTraceEnabled())
        qDebug("Client: Sending client challenge: %s", m_clientChallenge.constData());

    const QByteArray announced = announcedName().toUtf8();
    const QByteArray type = clientType().toUtf8();
    QByteArray line = m_clientChallenge;
    // With name "ide" and type "gui" the line is "C ide gui", with the type alone "C - gui", with
    // the name alone "C ide", and with neither just "C", where C is the challenge.
    if (!type.isEmpty())
        line += ' ' + (announced.isEmpty() ? QByteArray("-") : announced) + ' ' + type;
    else if (!announced.isEmpty())
        line += ' ' + announced;
    writeLoginLine(m_socket, line);
}

// Collects the server's answer line, checks it and sends the client's response. The answer has the
// form "digest challenge [name]".
void CramTcpClientXmlStream::socketReadyRead()
{
    m_lineBuffer += m_socket->readAll();
    const int lineFeed = m_lineBuffer.indexOf('\n');
    if (lineFeed < 0) {
        if (m_lineBuffer.size() >= MaxLoginLineLength)
            failLogin(QLatin1String(TooLongClientReason));
        return;
    }
    if (lineFeed + 1 > MaxLoginLineLength) {
        failLogin(QLatin1String(TooLongClientReason));
        return;
    }
    // A single line is expected from the server, so whatever follows it must not come back to this
    // method.
    disconnect(m_socket, &QIODevice::readyRead, this, &CramTcpClientXmlStream::socketReadyRead);

    const QByteArray line = m_lineBuffer.left(lineFeed);
    // Bytes behind the answer line belong to the message stream; they have left the socket and
    // must be carried along.
    const QByteArray keptBytes = m_lineBuffer.mid(lineFeed + 1);
    m_lineBuffer.clear();

    const QList<QByteArray> fields = loginFields(line);
    const QByteArray response = fields.value(0);
    // Empty when the field is missing, which then fails the challenge check.
    const QByteArray serverChallenge = fields.value(1);
    if (fields.size() > 2) {
        const QString name = QString::fromUtf8(fields.at(2));
        if (!name.isEmpty() && name != QLatin1String("-"))
            setPeerName(name);
    }

    const bool trace = cramTraceEnabled();
    const bool wellFormed = isValidChallenge(serverChallenge);
    const bool good = wellFormed
        && (!authSettings().isEnabled()
            || digestsEqual(response, cramDigest(serverChallenge, m_clientChallenge, authSettings().key(m_port))));
    if (trace) {
        qDebug("Client: Message from server %d: %s", int(m_port), line.constData());
        qDebug("Client: Received server challenge: %s", serverChallenge.constData());
        qDebug("Client: Using client challenge: %s", m_clientChallenge.constData());
        qDebug("Client: Actual server response: %s", response.constData());
        qDebug("Client: %s", good ? "authenticiation suceeded" : "authentication failed");
    }
    // Tested apart from the digest to give its own reason; it applies in "off" mode too.
    if (!wellFormed) {
        failLogin(QStringLiteral("client failed to authenticate server: bad server challenge"));
        return;
    }
    if (!good) {
        failLogin(QStringLiteral("client failed to authenticate server: bad server response"));
        return;
    }

    // Sent only to a server whose answer was accepted. The challenges are swapped compared with
    // the server's digest, which makes this a different value.
    const QByteArray clientResponse = cramDigest(m_clientChallenge, serverChallenge, authSettings().key(m_port));
    if (trace)
        qDebug("Client: Sending client response: %s", clientResponse.constData());
    writeLoginLine(m_socket, clientResponse);

    // The server sends no word of acceptance, so its next bytes are taken as the sign to go over
    // to messages. Until then the login handlers stay connected and notice a server that closes
    // the connection instead.
    if (!keptBytes.isEmpty())
        switchToMessageMode(keptBytes);
    else
        connect(m_socket, &QIODevice::readyRead, this, &CramTcpClientXmlStream::socketReadyReadFirstMessage,
                Qt::UniqueConnection);
}

void CramTcpClientXmlStream::socketReadyReadFirstMessage()
{
    // Runs once per login. The bytes that triggered it are left in the socket for
    // streamReadyRead() to fetch.
    disconnect(m_socket, &QIODevice::readyRead, this, &CramTcpClientXmlStream::socketReadyReadFirstMessage);
    switchToMessageMode(QByteArray());
}

void CramTcpClientXmlStream::switchToMessageMode(const QByteArray &keptBytes)
{
    // The login handlers go before the socket is attached, so that they do not act on a live
    // message connection.
    disconnectLoginHandlers();
    QPointer<CramTcpClientXmlStream> self(this);
    attachSocket(m_socket);
    if (!self)
        return;
    // Kept bytes are older than those still in the socket, so they go in first to preserve the
    // order of the stream.
    if (!keptBytes.isEmpty())
        putBytes(keptBytes);
    streamReadyRead();
}

void CramTcpClientXmlStream::failLogin(const QString &reason)
{
    // Later bytes from this server are not read as login lines; resetHandshake connects the
    // handler again for the next attempt.
    disconnect(m_socket, &QIODevice::readyRead, this, &CramTcpClientXmlStream::socketReadyRead);
    m_lineBuffer.clear();
    setCloseReason(reason);
    streamDisconnected();
}

#include "moc_cramlogin.cpp"
