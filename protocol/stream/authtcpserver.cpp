/*
 * Runs the challenge-response login directly on a TCP socket, for either side, and keeps a
 * server's new connections from its user until their login is done. Arriving bytes go from
 * socketReadyRead through takeLine to handleLine, where role and state pick the step; each login
 * ends in succeed or fail. Role, key and the authentication switch must be set before the first
 * line is handled. The server sets them itself, deletes sockets that end before login, and queues
 * the others for its user.
 */
#include "protocol/stream/authtcpserver.h"

#include "common/envswitches.h"

#include <QPointer>
#include <QtDebug>

#include <unistd.h>

// ---------------------------------------------------------------------------
// CramTcpSocket

CramTcpSocket::CramTcpSocket(QObject *parent) : QTcpSocket(parent)
{
    m_loginTimer.setSingleShot(true);
    connect(&m_loginTimer, &QTimer::timeout, this, &CramTcpSocket::loginTimedOut);
    connect(this, &QIODevice::readyRead, this, &CramTcpSocket::socketReadyRead);
    // Matters to the connecting role; startHandshake returns at once for the accepting one.
    connect(this, &QAbstractSocket::connected, this, &CramTcpSocket::startHandshake);
}

CramTcpSocket::~CramTcpSocket()
{
    clearKey();
}

void CramTcpSocket::setRole(int role)
{
    m_role = role;
    // Puts the login back at its first step. The accepting side's clock starts here, not at the
    // first byte, so a silent peer is timed as well.
    m_state = role == AcceptingRole ? WaitingForChallenge : WaitingForServer;
    if (role == AcceptingRole)
        m_loginTimer.start(m_loginTimeout);
    else
        m_loginTimer.stop();
}

void CramTcpSocket::setLoginTimeout(int msecs)
{
    // A negative time counts as 0, which ends the login at the next pass of the event loop. A
    // running wait starts over with the full new time, not with what was left.
    m_loginTimeout = qMax(0, msecs);
    if (m_role == AcceptingRole && (m_state == WaitingForChallenge || m_state == WaitingForResponse))
        m_loginTimer.start(m_loginTimeout);
}

void CramTcpSocket::clearKey()
{
    m_key.fill('\0');
    m_key.clear();
}

void CramTcpSocket::startHandshake()
{
    if (m_role != ConnectingRole || m_state != WaitingForServer)
        return;
    // A new challenge for each connection, so an answer recorded from an earlier one does not fit.
    m_clientChallenge = makeSessionCookie();
    if (!m_authenticationEnabled)
        warnAuthenticationOff(QStringLiteral("an authenticating socket"));
    if (cramTraceEnabled())
        qDebug("Client: Sending client challenge: %s", m_clientChallenge.constData());
    write(m_clientChallenge + '\n');
    flush();
}

int CramTcpSocket::takeLine(QByteArray *line)
{
    // Peeking leaves the bytes in the socket, so whatever follows the last login line is still
    // there for the user to read.
    const QByteArray head = peek(MaxLoginLineLength);
    const int lineFeed = head.indexOf('\n');
    // A line of 4095 characters and its line feed just fits. With 4096 bytes waiting and no line
    // feed among them, the line is given up.
    if (lineFeed < 0)
        return bytesAvailable() >= MaxLoginLineLength ? -1 : 0;
    QByteArray bytes = read(lineFeed + 1);
    if (bytes.size() != lineFeed + 1)
        return -1;
    bytes.chop(1);
    const int zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    *line = bytes;
    return 1;
}

void CramTcpSocket::socketReadyRead()
{
    // handleLine can emit signals whose receivers delete this socket, so the loop tests the guard
    // before it reads m_state. It loops because two lines can arrive with a single readyRead.
    QPointer<CramTcpSocket> self(this);
    while (self && m_state != Authenticated && m_state != Failed) {
        QByteArray line;
        const int taken = takeLine(&line);
        if (taken < 0)
            fail();
        // After fail() the socket may be gone; only the local result is used from here on.
        if (taken <= 0)
            return;
        handleLine(line);
    }
}

void CramTcpSocket::handleLine(const QByteArray &line)
{
    const bool trace = cramTraceEnabled();
    if (m_role == AcceptingRole && m_state == WaitingForChallenge) {
        if (trace)
            qDebug("Server: Message from client: %s", line.constData());
        if (!isValidChallenge(line)) {
            fail();
            return;
        }
        // The challenge is needed again when the response line is checked, so both challenges stay
        // in members between the two lines.
        m_clientChallenge = line;
        m_serverChallenge = makeSessionCookie();
        const QByteArray response = cramDigest(m_serverChallenge, m_clientChallenge, m_key);
        if (trace) {
            qDebug("Server: Received client challenge: %s", m_clientChallenge.constData());
            qDebug("Server: Sending server response: %s", response.constData());
            qDebug("Server: Sending server challenge: %s", m_serverChallenge.constData());
        }
        write(response + ' ' + m_serverChallenge + '\n');
        flush();
        m_state = WaitingForResponse;
        return;
    }

    if (m_role == AcceptingRole && m_state == WaitingForResponse) {
        const bool good = !m_authenticationEnabled
            || digestsEqual(line, cramDigest(m_clientChallenge, m_serverChallenge, m_key));
        // The key has done its work once the expected digest is computed; clearing it earlier
        // would make the comparison fail.
        clearKey();
        if (trace) {
            qDebug("Server: Message from client: %s", line.constData());
            qDebug("Server: Actual client response: %s", line.constData());
            qDebug("Server: %s", good ? "authenticiation suceeded" : "authentication failed");
        }
        if (good)
            succeed();
        else
            fail();
        return;
    }

    if (m_role == ConnectingRole && m_state == WaitingForServer) {
        const QList<QByteArray> fields = line.split(' ');
        // value() gives an empty array for a missing field, so a line without a second field fails
        // the challenge check below.
        const QByteArray response = fields.value(0);
        m_serverChallenge = fields.value(1);
        // The form of the challenge is checked even with authentication off.
        const bool wellFormed = isValidChallenge(m_serverChallenge);
        const bool good = wellFormed
            && (!m_authenticationEnabled
                || digestsEqual(response, cramDigest(m_serverChallenge, m_clientChallenge, m_key)));
        if (trace) {
            qDebug("Client: Message from server: %s", line.constData());
            qDebug("Client: Received server challenge: %s", m_serverChallenge.constData());
            qDebug("Client: Actual server response: %s", response.constData());
            qDebug("Client: %s", good ? "authenticiation suceeded" : "authentication failed");
        }
        if (good) {
            // The client proves itself only after the server's proof has been accepted, and needs
            // the key for it, so clearKey() has to wait until after this block.
            const QByteArray clientResponse = cramDigest(m_clientChallenge, m_serverChallenge, m_key);
            if (trace)
                qDebug("Client: Sending client response: %s", clientResponse.constData());
            write(clientResponse + '\n');
            flush();
        }
        clearKey();
        if (good)
            succeed();
        else
            fail();
        return;
    }

    // A line in any other state (a connecting socket that has not sent its
    // challenge yet) breaks the protocol.
    fail();
}

void CramTcpSocket::succeed()
{
    // State and connections change before the signal, so that bytes arriving while receivers run
    // are not taken for login lines.
    m_state = Authenticated;
    m_loginTimer.stop();
    disconnect(this, &QIODevice::readyRead, this, &CramTcpSocket::socketReadyRead);
    disconnect(this, &QAbstractSocket::connected, this, &CramTcpSocket::startHandshake);
    emit authenticated();
}

void CramTcpSocket::fail()
{
    // Failed is set first, which makes a late time-out or a read loop still in progress stop.
    m_state = Failed;
    m_loginTimer.stop();
    clearKey();
    m_clientChallenge.clear();
    m_serverChallenge.clear();
    disconnect(this, &QIODevice::readyRead, this, &CramTcpSocket::socketReadyRead);
    // A receiver may delete the socket directly. The server's own deleteLater waits for the event
    // loop, so there the connection is still closed in the normal way.
    QPointer<CramTcpSocket> self(this);
    emit authenticationFailed();
    if (self)
        disconnectFromHost();
}

void CramTcpSocket::loginTimedOut()
{
    if (m_state == Authenticated || m_state == Failed)
        return;
    fail();
}

// ---------------------------------------------------------------------------
// CramTcpServer

CramTcpServer::CramTcpServer(QObject *parent) : QTcpServer(parent)
{
}

void CramTcpServer::incomingConnection(qintptr socketDescriptor)
{
    auto *socket = new CramTcpSocket(this);
    // Time-out, role and key are in place before the descriptor is, so the socket is ready for its
    // first bytes.
    socket->setLoginTimeout(m_loginTimeout);
    socket->setRole(CramTcpSocket::AcceptingRole);
    socket->setAuthenticationEnabled(m_authenticationEnabled);
    socket->setKey(m_key);
    if (!socket->setSocketDescriptor(socketDescriptor, QAbstractSocket::ConnectedState, QIODevice::ReadWrite)) {
        qWarning("Cannot take over an incoming connection: %s", qPrintable(socket->errorString()));
        // The socket did not take the descriptor over, so it is closed here by the system call.
        delete socket;
        ::close(int(socketDescriptor));
        return;
    }
    if (!m_authenticationEnabled)
        warnAuthenticationOff(QStringLiteral("an authenticating server"));
    // Until login, any of these three endings removes the socket. They are emitted from inside the
    // socket, hence deleteLater, and more than one may come for the same connection.
    connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QAbstractSocket::errorOccurred, socket, &QObject::deleteLater);
    connect(socket, &CramTcpSocket::authenticationFailed, socket, &QObject::deleteLater);
    connect(socket, &CramTcpSocket::authenticated, this, &CramTcpServer::connectionAuthenticated);
}

void CramTcpServer::connectionAuthenticated()
{
    auto *socket = qobject_cast<CramTcpSocket *>(sender());
    if (!socket)
        return;
    // From here the connection is the user's: it no longer deletes itself
    // on a disconnection or error (a time-out of the user's own wait is an
    // error too).
    disconnect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
    disconnect(socket, &QAbstractSocket::errorOccurred, socket, &QObject::deleteLater);
    disconnect(socket, &CramTcpSocket::authenticationFailed, socket, &QObject::deleteLater);
    // Queued before the signal, so that a newConnection handler finds it with
    // nextPendingConnection(). The socket remains a child of the server and is destroyed with it
    // unless the user gives it another parent.
    addPendingConnection(socket);
    emit newConnection();
}

#include "moc_authtcpserver.cpp"
