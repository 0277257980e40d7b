#pragma once

#include "protocol/stream/xmlstream.h"

#include <QByteArray>
#include <QIODevice>
#include <QPointer>
#include <QStringList>

class XmlReader;

// Adds a send queue and a quota to the stream interface. Limited messages
// are written only while the peer has granted quota (counted in characters
// of message text, before framing); the rest wait in the queue.
class AbstractXmlStream : public XmlStream
{
    Q_OBJECT

public:
    explicit AbstractXmlStream(const QString &name, QObject *parent = nullptr);
    ~AbstractXmlStream() override;

    bool hasQueuedMessages() const override;

    void setQuantum(int quantum) override;
    int quantum() const { return m_quantum; }
    int quota() const { return m_quota; }
    void setQuota(int quota) override;

    // Writes one message to the peer, bypassing log, queue and quota.
    virtual void writeMessage(const QString &message) = 0;
    // Hooks for transports (a TCP stream switches TCP_NODELAY here).
    virtual void setNoDelay(bool on);
    virtual void holdWrites(bool on);

public slots:
    void sendMessage(const QString &message, bool noDelay = true) override;
    bool sync() override;
    void flush() override;
    void sendQuotaLimitedMessage(const QString &message, bool limited) override;
    void sendAllQueuedMessages() override;

protected slots:
    // Transports whose device may report its end more than once override it
    // to report the end once.
    virtual void streamDisconnected();
    void streamConnected();
    void streamMessageReceived(const QString &message);

private:
    QStringList m_queue;
    int m_quantum = 0;
    int m_quota = 0;
    bool m_firstMessagePending = true;
    bool m_noDelay = true;
};

// Raises an int when made and lowers it exactly once: early when asked, or
// when destroyed.
class RaiiDecrementableIntIncrementor
{
public:
    explicit RaiiDecrementableIntIncrementor(int *value) : m_value(value) { ++*m_value; }
    virtual ~RaiiDecrementableIntIncrementor() { decrement(); }
    void decrement()
    {
        if (!m_done) {
            m_done = true;
            --*m_value;
        }
    }

    RaiiDecrementableIntIncrementor(const RaiiDecrementableIntIncrementor &) = delete;
    RaiiDecrementableIntIncrementor &operator=(const RaiiDecrementableIntIncrementor &) = delete;

private:
    int *m_value;
    bool m_done = false;
};

// A stream over a read device and a write device (possibly one object). It
// frames messages, reads frames with an XmlReader and speaks the control
// messages: "<quotaExceeded/>", <replenishQuota quota="N"/>,
// <close reason="R"/> and "<ack/>".
class QIODeviceXmlStream : public AbstractXmlStream
{
    Q_OBJECT

public:
    explicit QIODeviceXmlStream(const QString &name, QObject *parent = nullptr);
    ~QIODeviceXmlStream() override;

    // Binds the devices (not owned; a device destroyed first counts as
    // missing). Neither opens nor closes anything.
    void setDevices(QIODevice *readDevice, QIODevice *writeDevice);
    QIODevice *readDevice() const { return m_readDevice; }
    QIODevice *writeDevice() const { return m_writeDevice; }

    bool isOpen() const override;
    void writeMessage(const QString &message) override;

    // Sends the close message and waits (at most 200 ms of silence) for the
    // peer's acknowledgement.
    virtual void closeWithReason();

    // Blocks until a message has been received (true), the time-out passes
    // or the device fails (false). msecs -1 waits without limit.
    bool waitForMessage(int msecs);

    // Hands bytes to the reader without reading the device.
    void putBytes(const QByteArray &bytes);

    XmlReader *reader() const { return m_reader; }

    // Who is on the other side, for messages about the stream: the stream's
    // name unless a transport knows better.
    virtual QString peerDescription() const;

signals:
    void initialData(const QByteArray &data);

public slots:
    bool sync() override;
    void close() override;
    void replenishQuota(int quantum = 0) override;

protected slots:
    void streamReadyRead();
    void streamMessageReceived(const QString &message);

protected:
    // Waits for the read device to have bytes (waitForMessage's device
    // wait). False on a time-out or when the device cannot deliver more.
    virtual bool waitForReadDevice(int msecs);
    // Logs the end of the stream inside a frame: the bytes of a message
    // cut off by the end are dropped, and said so.
    void reportCutOffMessage();

private slots:
    void askForMoreQuota();
    void readerFailed();
    void readerDroppedJunk(const QByteArray &junk);

private:
    void closeDevices();

    XmlReader *m_reader;
    QPointer<QIODevice> m_readDevice;
    QPointer<QIODevice> m_writeDevice;
    bool m_closing = false;
    bool m_messageArrived = false;
    int m_waitDepth = 0;
};
