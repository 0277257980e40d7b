#include "portal/messagepipe.h"

#include "common/envswitches.h"
#include "protocol/stream/qiodevicexmlstream.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTextStream>
#include <QThread>
#include <QTimer>

#include <exception>

namespace {

const QString CommandIdKey = QStringLiteral("MessagePipe command id");
const QString ResponseIdKey = QStringLiteral("MessagePipe response id");
const QString ReceiverIdKey = QStringLiteral("MessagePipe receiver id");
const QString EmitsKey = QStringLiteral("MessagePipe emits");
const QString PasswordKey = QStringLiteral("password");
const QString Disconnected = QStringLiteral("disconnected");

bool debugRemoteDaemon()
{
    return envIsEnabled(envSwitchName("DEBUG_REMOTE_DAEMON"));
}

// Time left of a wait; -1 for no limit.
int remaining(int timeoutMs, bool unbounded, const QElapsedTimer &timer)
{
    if (timeoutMs == -1 || unbounded)
        return -1;
    return int(qMax<qint64>(0, timeoutMs - timer.elapsed()));
}

} // namespace

MessagePipe::MessagePipe(QObject *parent) : QObject(parent)
{
    qRegisterMetaType<ClientMessage>("ClientMessage");
    connect(this, &MessagePipe::queuedEventsNotLongerEmpty, this, &MessagePipe::processTheQueue,
            Qt::QueuedConnection);
}

MessagePipe::~MessagePipe()
{
    delete m_trace;
    delete m_traceFile;
}

void MessagePipe::init(QIODeviceXmlStream *xmlStream)
{
    m_stream = xmlStream;
    if (!xmlStream)
        return;
    connect(xmlStream, &XmlStream::receiveMessage, this, &MessagePipe::received, Qt::DirectConnection);
    connect(xmlStream, &XmlStream::disconnected, this, &MessagePipe::disconnected);
    connect(xmlStream, &XmlStream::disconnectedEarly, this, &MessagePipe::disconnected);
}

void MessagePipe::detach()
{
    if (m_stream)
        disconnect(m_stream, nullptr, this, nullptr);
    m_stream = nullptr;
}

QString MessagePipe::closeReason() const
{
    return m_stream ? m_stream->closeReason() : QString();
}

void MessagePipe::close()
{
    if (m_stream)
        m_stream->close();
    emit waitsWoken();
}

MessagePipe::WaitCheck MessagePipe::swapWaitCheck(WaitCheck check)
{
    std::swap(m_waitCheck, check);
    return check;
}

void MessagePipe::setWaitsInEventLoop(bool on)
{
    if (m_waitsInEventLoop == on)
        return;
    m_waitsInEventLoop = on;
    if (m_syncDepth > 0)
        emit waitsWoken();
}

void MessagePipe::endWaits(int hop)
{
    if (m_syncDepth == 0)
        return;
    m_disconnectedHops.append(hop);
    emit waitsWoken();
}

void MessagePipe::setTraceFile(const QString &path)
{
    if (path.isEmpty())
        return;
    auto *file = new QFile(path);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        delete file;
        return;
    }
    delete m_trace;
    delete m_traceFile;
    m_traceFile = file;
    m_trace = new QTextStream(file);
}

void MessagePipe::trace(const QString &prefix, const ClientMessage &message)
{
    if (!m_trace)
        return;
    const int depth = m_syncDepth + m_emitDepth - 1;
    QString line;
    for (int i = 0; i < depth; ++i)
        line += QLatin1String("__");
    line += QStringLiteral("@%1 %2").arg(QTime::currentTime().toString(QStringLiteral("hh:mm:ss.zzz")), prefix);
    line += message.traceText();
    *m_trace << line << Qt::endl;
}

void MessagePipe::write(const ClientMessage &message)
{
    trace(QStringLiteral(" Sending: "), message);
    if (m_stream) {
        const QString text = message.encode();
        if (message.contains(PasswordKey)) {
            // The communications log gets the message with the password
            // masked; only the stream itself carries the real one.
            ClientMessage masked = message;
            masked.insert(PasswordKey, QStringLiteral("***"));
            m_stream->logMessage(masked.encode(), -1);
            m_stream->writeMessage(text);
            m_stream->flush();
        } else {
            m_stream->sendMessage(text, true);
        }
    }
    trace(QStringLiteral("    Sent: "), message);
}

void MessagePipe::enqueue(const ClientMessage &message)
{
    const bool wasEmpty = m_queue.isEmpty();
    m_queue.append(message);
    if (wasEmpty)
        emit queuedEventsNotLongerEmpty();
}

void MessagePipe::received(const QString &msg)
{
    QString error;
    ClientMessage message;
    try {
        message = ClientMessage::decode(msg, &error);
    } catch (const std::exception &e) {
        // The readers bound what they allocate; should one still throw,
        // the message is refused like any other that does not decode.
        message = ClientMessage();
        error = QStringLiteral("Portal message refused (%1 characters): %2")
                    .arg(msg.size())
                    .arg(QString::fromLocal8Bit(e.what()));
    }
    if (!error.isEmpty())
        qWarning("%s", qPrintable(error));
    trace(QStringLiteral("Received: "), message);
    if (message.contains(CommandIdKey)) {
        ++m_emitDepth;
        trace(QStringLiteral("Emitting: "), message);
        emit ready(message);
        trace(QStringLiteral(" Emitted: "), message);
        --m_emitDepth;
    } else if (message.contains(ResponseIdKey)) {
        if (m_waitingIds.contains(message.value(ResponseIdKey).toInt())) {
            m_answers.append(message);
        } else {
            // The call gave up (or never was): its answer is no one's. The
            // notifications it carries still reach the owner.
            trace(QStringLiteral(" Dropped: "), message);
            deliverEmits(message, true);
        }
    } else if (message.commandName() == Disconnected && m_syncDepth > 0) {
        m_disconnectedHops.append(message.value(ReceiverIdKey).toInt());
        enqueue(message);
    } else {
        enqueue(message);
    }
    emit waitsWoken();
}

void MessagePipe::processTheQueue()
{
    // Not inside a call's wait (its event loop runs this too): the queue
    // is delivered again once the outermost call has returned.
    if (m_syncDepth > 0)
        return;
    while (!m_queue.isEmpty())
        emit ready(m_queue.takeFirst());
}

bool MessagePipe::waitInEventLoop(int timeoutMs)
{
    if (!m_stream || !m_stream->isOpen())
        return false;
    // Bytes the device holds already are read first; readyRead would not
    // announce them again.
    if (m_stream->waitForMessage(0))
        return true;
    bool arrived = false;
    // What runs in the loop may delete this pipe (its portal deleted on
    // going back or turning off): the wait then ends at once.
    const QPointer<MessagePipe> alive(this);
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
    connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    connect(this, &MessagePipe::waitsWoken, &loop, [&] {
        arrived = true;
        loop.quit();
    });
    connect(m_stream.data(), &XmlStream::disconnected, &loop, &QEventLoop::quit);
    connect(m_stream.data(), &XmlStream::disconnectedEarly, &loop, &QEventLoop::quit);
    if (timeoutMs >= 0)
        limit.start(timeoutMs);
    loop.exec();
    if (!alive)
        return false;
    return arrived && m_stream && m_stream->isOpen();
}

ClientMessage MessagePipe::takeAnswer(int id)
{
    for (int i = m_answers.size() - 1; i >= 0; --i) {
        if (m_answers.at(i).value(ResponseIdKey).toInt() == id)
            return m_answers.takeAt(i);
    }
    return ClientMessage();
}

bool MessagePipe::disconnectedAtOrBefore(int hop) const
{
    for (int gone : m_disconnectedHops) {
        if (gone <= hop)
            return true;
    }
    return false;
}

void MessagePipe::deliverEmits(const ClientMessage &answer, bool queued)
{
    if (!answer.contains(EmitsKey))
        return;
    const QVariantMap emits = answer.value(EmitsKey).toMap();
    for (int i = 0; i < emits.size(); ++i) {
        const QVariant entry = emits.value(QString::number(i));
        if (!entry.isValid())
            continue;
        if (queued)
            enqueue(ClientMessage(entry.toMap()));
        else
            emit ready(ClientMessage(entry.toMap()));
    }
}

ClientMessage MessagePipe::sendSync(const ClientMessage &message, int timeoutMs)
{
    const bool unbounded = debugRemoteDaemon();
    // The pipe may be deleted by what runs during the wait (its portal
    // deleted from inside the call): the call then fails as lost, and
    // nothing of the pipe is touched again.
    const QPointer<MessagePipe> alive(this);
    struct Depth {
        QPointer<MessagePipe> pipe;
        explicit Depth(MessagePipe *p) : pipe(p) { ++pipe->m_syncDepth; }
        ~Depth()
        {
            if (pipe && --pipe->m_syncDepth == 0)
                pipe->m_disconnectedHops.clear();
        }
    } depth(this);

    ClientMessage request = message;
    const int id = int(m_nextCommandId++);
    const bool async = request.value(QStringLiteral("async")).toBool();
    if (!async)
        request.insert(CommandIdKey, id);
    const int hop = request.value(ReceiverIdKey).toInt();

    if (async) {
        write(request);
        ClientMessage answer;
        answer.insert(QStringLiteral("return"), true);
        trace(QStringLiteral("Sent asynchronously: "), answer);
        return answer;
    }

    m_waitingIds.insert(id);
    write(request);
    QElapsedTimer timer;
    timer.start();
    const bool onOwnThread = QCoreApplication::instance() && QThread::currentThread() == thread();
    ClientMessage answer;
    bool checkDue = false;
    for (;;) {
        answer = takeAnswer(id);
        if (!answer.isEmpty())
            break;
        if (disconnectedAtOrBefore(hop))
            break;
        if (timeoutMs != -1 && !unbounded && timer.elapsed() >= timeoutMs)
            break;
        const bool checked = onOwnThread && m_waitCheck;
        if (checked && checkDue) {
            // The check may bring the answer, or end the wait.
            checkDue = false;
            const WaitCheck check = m_waitCheck;
            check();
            if (!alive)
                return ClientMessage();
            continue;
        }
        const bool inEventLoop = onOwnThread && m_waitsInEventLoop && m_emitDepth == 0;
        int left = remaining(timeoutMs, unbounded, timer);
        if (checked && (left == -1 || left > WaitCheckEveryMs))
            left = WaitCheckEveryMs;
        bool more = false;
        if (inEventLoop) {
            const bool arrived = waitInEventLoop(left);
            if (!alive)
                return ClientMessage();
            more = arrived || (m_stream && m_stream->isOpen());
        } else {
            QElapsedTimer slice;
            slice.start();
            more = m_stream && m_stream->waitForMessage(left);
            if (!alive)
                return ClientMessage();
            // A slice that ends early without a message found the stream
            // failed; one that ran its time waits on.
            if (!more && checked && m_stream && m_stream->isOpen() && slice.elapsed() >= left)
                more = true;
        }
        if (!more) {
            // Nothing more can arrive in time; an answer routed during the
            // last wait is still taken.
            answer = takeAnswer(id);
            break;
        }
        checkDue = true;
    }
    m_waitingIds.remove(id);
    // Notifications that came during the wait go out from the event loop.
    if (m_syncDepth == 1 && !m_queue.isEmpty())
        emit queuedEventsNotLongerEmpty();
    if (answer.isEmpty()) {
        trace(QStringLiteral("Returned: "), ClientMessage());
        return ClientMessage();
    }
    deliverEmits(answer, false);
    trace(QStringLiteral("Returned: "), answer);
    return answer;
}

ClientMessage MessagePipe::waitFor(const ClientMessagePredicateBase &predicate, int timeoutMs,
                                   const ClientMessagePredicateBase &filter)
{
    const bool unbounded = debugRemoteDaemon();
    QElapsedTimer timer;
    int i = 0;
    for (;;) {
        while (i < m_queue.size()) {
            if (!filter.test(m_queue.at(i))) {
                ++i;
                continue;
            }
            const ClientMessage message = m_queue.takeAt(i);
            emit ready(message);
            if (predicate.test(message))
                return message;
        }
        if (!timer.isValid())
            timer.start();
        if (timeoutMs != -1 && !unbounded && timer.elapsed() >= timeoutMs)
            return ClientMessage();
        if (!m_stream || !m_stream->waitForMessage(remaining(timeoutMs, unbounded, timer)))
            return ClientMessage();
    }
}

#include "moc_messagepipe.cpp"
