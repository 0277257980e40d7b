#pragma once

// "connection established" and "connection closed": the backend announces
// debugger connections that were made or lost. Each child element "host"
// is one connection record. Read element by element.

#include "protocol/replies/response.h"

#include <QList>
#include <QStringList>

struct ConnectionRecord
{
    QString path;
    QStringList names;
    QString reason; // null when absent; "ignore" marks a closing that is no failure
    int count = 1;
};

class ConnectionEstablishedResponse : public Response
{
public:
    explicit ConnectionEstablishedResponse(const QString &name = QStringLiteral("connection established"));
    ~ConnectionEstablishedResponse() override;

    const QList<ConnectionRecord> &records() const { return m_records; }
    void addRecord(const ConnectionRecord &record) { m_records.append(record); }

    SaxHandler *getNestedStruct(const QString &elementName) override;
    void nestedResponse(const QString &name, SaxHandler *child) override;

private:
    QList<ConnectionRecord> m_records;
};

class ConnectionClosedResponse : public ConnectionEstablishedResponse
{
public:
    ConnectionClosedResponse() : ConnectionEstablishedResponse(QStringLiteral("connection closed")) {}
};
