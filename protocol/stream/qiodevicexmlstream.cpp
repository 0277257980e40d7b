#include "protocol/stream/qiodevicexmlstream.h"

#include "protocol/stream/xmlframing.h"

#include <QElapsedTimer>
#include <QIODevice>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <climits>

// --------------------------------------------------------- AbstractXmlStream

AbstractXmlStream::AbstractXmlStream(const QString &name, QObject *parent)
    : XmlStream(name, parent)
{
}

AbstractXmlStream::~AbstractXmlStream() = default;

bool AbstractXmlStream::hasQueuedMessages() const
{
    return !m_queue.isEmpty();
}

void AbstractXmlStream::setQuantum(int quantum)
{
    m_quantum = quantum;
}

void AbstractXmlStream::setNoDelay(bool)
{
}

void AbstractXmlStream::holdWrites(bool)
{
}

bool AbstractXmlStream::sync()
{
    flush();
    return true;
}

void AbstractXmlStream::flush()
{
}

void AbstractXmlStream::sendMessage(const QString &message, bool noDelay)
{
    logMessage(message, -1);
    if (noDelay != m_noDelay) {
        m_noDelay = noDelay;
        setNoDelay(noDelay);
    }
    writeMessage(message);
    if (noDelay)
        flush();
}

void AbstractXmlStream::sendQuotaLimitedMessage(const QString &message, bool limited)
{
    if (!limited) {
        sendMessage(message, true);
        return;
    }
    if (m_quota <= 0) {
        // Ask once: only the first message that finds no quota asks.
        if (m_queue.isEmpty())
            emit quotaExceeded();
        m_queue.append(message);
        return;
    }
    if (m_quota != INT_MAX)
        m_quota -= message.size();
    sendMessage(message, false);
}

void AbstractXmlStream::setQuota(int quota)
{
    m_quota = quota;
    if (m_queue.isEmpty()) {
        emit quotaReplenished();
        return;
    }
    if (m_noDelay)
        setNoDelay(false);
    m_noDelay = false;
    holdWrites(true);
    while (m_quota > 0 && !m_queue.isEmpty()) {
        const QString message = m_queue.takeFirst();
        m_quota -= message.size();
        sendMessage(message, false);
    }
    holdWrites(false);
    if (!m_queue.isEmpty()) {
        emit quotaExceeded();
        return;
    }
    emit sentAllQueuedMessages();
    emit quotaReplenished();
}

void AbstractXmlStream::sendAllQueuedMessages()
{
    if (m_queue.isEmpty())
        return;
    if (m_noDelay)
        setNoDelay(false);
    m_noDelay = false;
    holdWrites(true);
    while (!m_queue.isEmpty()) {
        const QString message = m_queue.takeFirst();
        m_quota -= message.size();
        sendMessage(message, false);
    }
    if (m_quota < 0)
        m_quota = 0;
    holdWrites(false);
    if (m_queue.isEmpty())
        emit sentAllQueuedMessages();
    else
        emit quotaExceeded();
}

void AbstractXmlStream::streamConnected()
{
    emit connected();
}

void AbstractXmlStream::streamDisconnected()
{
    close();
    if (m_firstMessagePending)
        emit disconnectedEarly();
    else
        emit disconnected();
}

void AbstractXmlStream::streamMessageReceived(const QString &message)
{
    if (isQuiesced())
        return;
    logMessage(message, -1);
    if (m_firstMessagePending) {
        m_firstMessagePending = false;
        emit firstMessageReceived();
    }
    emit receiveMessage(message);
}

// -------------------------------------------------------- QIODeviceXmlStream

namespace {
const QString quotaExceededMessage = QStringLiteral("<quotaExceeded/>");
const QString ackMessage = QStringLiteral("<ack/>");
const QString closePrefix = QStringLiteral("<close");
const QString replenishPrefix = QStringLiteral("<replenishQuota ");
} // namespace

QIODeviceXmlStream::QIODeviceXmlStream(const QString &name, QObject *parent)
    : AbstractXmlStream(name, parent), m_reader(new XmlReader(this))
{
    connect(m_reader, &XmlReader::initialData, this, &QIODeviceXmlStream::initialData);
    connect(m_reader, &XmlReader::junkDropped, this, &QIODeviceXmlStream::readerDroppedJunk);
    connect(m_reader, &XmlReader::error, this, &QIODeviceXmlStream::readerFailed);
    connect(this, &XmlStream::quotaExceeded, this, &QIODeviceXmlStream::askForMoreQuota);
}

QIODeviceXmlStream::~QIODeviceXmlStream()
{
    // The device stream's own close, not a transport's.
    QIODeviceXmlStream::close();
}

void QIODeviceXmlStream::setDevices(QIODevice *readDevice, QIODevice *writeDevice)
{
    if (m_readDevice)
        disconnect(m_readDevice.data(), &QIODevice::readyRead, this, &QIODeviceXmlStream::streamReadyRead);
    m_readDevice = readDevice;
    m_writeDevice = writeDevice;
    if (m_readDevice)
        connect(m_readDevice.data(), &QIODevice::readyRead, this, &QIODeviceXmlStream::streamReadyRead);
}

bool QIODeviceXmlStream::isOpen() const
{
    return m_readDevice && m_writeDevice && m_readDevice->isOpen() && m_writeDevice->isOpen();
}

void QIODeviceXmlStream::writeMessage(const QString &message)
{
    XmlFraming::writeFrame(m_writeDevice, message);
}

void QIODeviceXmlStream::close()
{
    closeWithReason();
    closeDevices();
}

void QIODeviceXmlStream::closeDevices()
{
    if (m_readDevice)
        m_readDevice->close();
    if (m_writeDevice && m_writeDevice != m_readDevice)
        m_writeDevice->close();
}

bool QIODeviceXmlStream::sync()
{
    if (!isOpen())
        return true;
    flush();
    m_writeDevice->waitForBytesWritten(10000);
    return m_writeDevice->bytesToWrite() == 0;
}

void QIODeviceXmlStream::replenishQuota(int quantum)
{
    const int n = quantum == 0 ? this->quantum() : quantum;
    QString text;
    QXmlStreamWriter writer(&text);
    writer.writeStartElement(QStringLiteral("replenishQuota"));
    writer.writeAttribute(QStringLiteral("quota"), QString::number(n));
    writer.writeEndElement();
    writeMessage(text);
}

void QIODeviceXmlStream::askForMoreQuota()
{
    writeMessage(quotaExceededMessage);
}

QString QIODeviceXmlStream::peerDescription() const
{
    return name();
}

// A frame too large to take ends the stream as a lost connection does; the
// reason names the peer and the size.
void QIODeviceXmlStream::readerDroppedJunk(const QByteArray &junk)
{
    if (isQuiesced())
        return;
    emit junkReceived(QString::fromUtf8(junk));
}

void QIODeviceXmlStream::readerFailed()
{
    const QString reason = QStringLiteral("the message stream from %1 ended: %2")
                               .arg(peerDescription(), m_reader->errorString());
    qWarning("%s", qPrintable(reason));
    if (closeReason().isNull())
        setCloseReason(reason);
    streamDisconnected();
}

void QIODeviceXmlStream::reportCutOffMessage()
{
    const int bytes = m_reader->unfinishedFrameBytes();
    if (bytes >= 0)
        qWarning("%s: the stream from %s ended inside a message: %d bytes of a cut-off message were dropped",
                 qPrintable(name()), qPrintable(peerDescription()), bytes);
}

bool QIODeviceXmlStream::waitForReadDevice(int msecs)
{
    return m_readDevice && m_readDevice->waitForReadyRead(msecs);
}

void QIODeviceXmlStream::putBytes(const QByteArray &bytes)
{
    m_reader->putBytes(bytes);
}

// What the device holds, as a piece of exactly that size: the spare room
// that readAll leaves in its array would stay with every piece the reader
// holds (a quarter more memory for a large frame arriving from a pipe).
static QByteArray readAvailable(QIODevice *device)
{
    const qint64 available = device->bytesAvailable();
    if (available <= 0)
        return device->readAll();
    return device->read(qMin<qint64>(available, 64 * 1024 * 1024));
}

void QIODeviceXmlStream::streamReadyRead()
{
    if (!m_readDevice || !m_readDevice->isOpen())
        return;
    bool complete = false;
    do {
        m_reader->putBytes(readAvailable(m_readDevice));
        complete = complete || m_reader->hasMessage();
        while (m_reader->hasMessage())
            QIODeviceXmlStream::streamMessageReceived(m_reader->nextMessage());
    } while (m_readDevice && m_readDevice->isOpen() && m_readDevice->bytesAvailable() > 0 && !m_reader->hasFailed());
    m_messageArrived = complete;
}

void QIODeviceXmlStream::streamMessageReceived(const QString &message)
{
    if (message.startsWith(closePrefix)) {
        QXmlStreamReader xml(message);
        while (!xml.atEnd()) {
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("close")
                && xml.attributes().hasAttribute(QLatin1String("reason")))
                setCloseReason(xml.attributes().value(QLatin1String("reason")).toString());
        }
        if (isOpen()) {
            QString ack;
            QXmlStreamWriter writer(&ack);
            writer.writeStartElement(QStringLiteral("ack"));
            writer.writeEndElement();
            writeMessage(ack);
        }
        return;
    }
    if (message == quotaExceededMessage) {
        emit quotaNeedsReplenishing();
        return;
    }
    if (message.startsWith(replenishPrefix)) {
        QXmlStreamReader xml(message);
        while (!xml.atEnd()) {
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("replenishQuota")) {
                bool ok = false;
                int quota = xml.attributes().value(QLatin1String("quota")).toInt(&ok, 10);
                if (!ok)
                    quota = 0;
                setQuota(quota);
            }
        }
        return;
    }
    AbstractXmlStream::streamMessageReceived(message);
}

void QIODeviceXmlStream::closeWithReason()
{
    if (m_closing)
        return;
    m_closing = true;
    if (isOpen()) {
        QString text;
        QXmlStreamWriter writer(&text);
        writer.writeStartElement(QStringLiteral("close"));
        if (!closeReason().isNull())
            writer.writeAttribute(QStringLiteral("reason"), closeReason());
        writer.writeEndElement();
        writeMessage(text);
        if (sync()) {
            // From here on incoming bytes are handled by this wait only.
            disconnect(m_readDevice.data(), &QIODevice::readyRead, this, &QIODeviceXmlStream::streamReadyRead);
            bool acknowledged = false;
            while (!acknowledged && isOpen()) {
                if (!m_readDevice->waitForReadyRead(200))
                    break;
                m_reader->putBytes(readAvailable(m_readDevice));
                while (m_reader->hasMessage()) {
                    // Anything but the acknowledgement is discarded.
                    if (m_reader->nextMessage() == ackMessage) {
                        acknowledged = true;
                        break;
                    }
                }
            }
        }
    }
    m_closing = false;
}

bool QIODeviceXmlStream::waitForMessage(int msecs)
{
    if (!m_readDevice || !m_readDevice->isOpen())
        return false;
    QElapsedTimer timer;
    int remaining = msecs;
    if (msecs != -1)
        timer.start();
    if (m_readDevice->bytesAvailable() > 0) {
        streamReadyRead();
        const bool arrived = m_messageArrived;
        m_messageArrived = false;
        if (arrived)
            return true;
    }
    for (;;) {
        if (!m_readDevice)
            return false;
        RaiiDecrementableIntIncrementor depth(&m_waitDepth);
        const bool ready = waitForReadDevice(remaining);
        depth.decrement();
        if (!ready)
            return false;
        // A device does not emit readyRead again while a slot connected to
        // it runs, so a wait entered from such a slot (a nested wait, or a
        // synchronous call made by a message handler) reads for itself.
        if (m_waitDepth > 1 || (m_readDevice && m_readDevice->bytesAvailable() > 0))
            streamReadyRead();
        const bool arrived = m_messageArrived;
        m_messageArrived = false;
        if (arrived)
            return true;
        if (msecs != -1) {
            const qint64 elapsed = timer.elapsed();
            if (elapsed > msecs)
                return false;
            remaining = int(msecs - elapsed);
        }
    }
}

#include "moc_qiodevicexmlstream.cpp"
