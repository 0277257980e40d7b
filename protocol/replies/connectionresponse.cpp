#include "protocol/replies/connectionresponse.h"

#include "protocol/replies/responsecreators.h"

extern const int kyrResponseAnchor_ConnectionEstablishedResponse;
const int kyrResponseAnchor_ConnectionEstablishedResponse = 1;

namespace {

const ResponseRegistration establishedRegistration(QStringLiteral("connection established"), []() -> Response * {
    return new ConnectionEstablishedResponse;
});
const ResponseRegistration closedRegistration(QStringLiteral("connection closed"),
                                              []() -> Response * { return new ConnectionClosedResponse; });

// One "host" element while it is read.
class HostElement : public SaxHandler
{
public:
    void readAttributes(const QString &, const SaxAttributes &attributes) override
    {
        record.path = attributes.value(QStringLiteral("path"));
        const QString names = attributes.value(QStringLiteral("names"));
        if (!names.isEmpty())
            record.names = names.split(QLatin1Char(','));
        record.reason = attributes.value(QStringLiteral("reason"));
        if (attributes.contains(QStringLiteral("count")))
            record.count = attributes.value(QStringLiteral("count")).toInt(nullptr, 10);
    }
    ConnectionRecord record;
};

} // namespace

ConnectionEstablishedResponse::ConnectionEstablishedResponse(const QString &name) : Response(name) {}

ConnectionEstablishedResponse::~ConnectionEstablishedResponse() = default;

SaxHandler *ConnectionEstablishedResponse::getNestedStruct(const QString &elementName)
{
    if (elementName == QLatin1String("host"))
        return new HostElement;
    return nullptr;
}

void ConnectionEstablishedResponse::nestedResponse(const QString &name, SaxHandler *child)
{
    if (auto *host = dynamic_cast<HostElement *>(child)) {
        m_records.append(host->record);
        delete host;
        return;
    }
    delete child; // the parent takes nested replies over; none other is kept
}
