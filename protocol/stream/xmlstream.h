#pragma once

#include "protocol/stream/xmllog.h"

#include <QObject>
#include <QString>

// A stream of XML messages: each message is one piece of XML text, sent
// whole and received whole. This is the interface every transport (child
// process, standard streams, TCP) implements; the send queue and quota live
// in AbstractXmlStream, the device handling in QIODeviceXmlStream.
//
// Every stream can keep a communications log (XmlLog).
class XmlStream : public QObject, public XmlLog
{
    Q_OBJECT

public:
    explicit XmlStream(const QString &name, QObject *parent = nullptr);
    ~XmlStream() override;

    // Why the stream closed or was disconnected; null while nothing is known.
    // setCloseReason overwrites unconditionally: callers that want to keep an
    // earlier reason test closeReason().isNull() first.
    QString closeReason() const { return m_closeReason; }
    void setCloseReason(const QString &reason) { m_closeReason = reason; }

    // A quiesced stream drops ordinary incoming messages; control messages
    // (close requests, quota) are still handled.
    void setQuiesced(bool on) { m_quiesced = on; }
    bool isQuiesced() const { return m_quiesced; }

    virtual bool hasQueuedMessages() const;

signals:
    void firstMessageReceived();
    void receiveMessage(const QString &message);
    // Text dropped between frames (see XmlReader::junkDropped), for the
    // receiver to look for a reply that lost its frame.
    void junkReceived(const QString &junk);
    void sentAllQueuedMessages();
    void quotaExceeded();
    void quotaReplenished();
    void quotaNeedsReplenishing();
    void connected();
    void disconnected();
    void disconnectedEarly();
    void error(int code);

public slots:
    virtual bool sync() = 0;
    virtual void flush() = 0;
    virtual void sendMessage(const QString &message, bool noDelay = true) = 0;
    virtual void setQuota(int quota) = 0;
    virtual void setQuantum(int quantum) = 0;
    virtual void sendQuotaLimitedMessage(const QString &message, bool limited) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    virtual void sendAllQueuedMessages() = 0;
    virtual void replenishQuota(int quantum = 0) = 0;

private:
    QString m_closeReason;
    bool m_quiesced = false;
};
