// Portal messages as they come off the wire: ClientMessage::decode on the
// Base64 text of the input's bytes (or, when the first byte is odd, on the
// input itself as text), then what the pipe and the portals do with a
// decoded message: its trace, its blobs of invoke arguments, results and
// object emissions, and its wire form again.

#include "fuzzsupport.h"
#include "fuzzvalues.h"
#include "portal/clientmessage.h"

#include <QGenericReturnArgument>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzSupport::initialise(argc, argv);
    FuzzValues::registerAll();
    return 0;
}

namespace {

void useBlobs(const ClientMessage &message)
{
    for (const QVariant &value : message.map()) {
        if (value.userType() != QMetaType::QByteArray)
            continue;
        const QByteArray blob = value.toByteArray();
        QStringList names;
        QVariantList values;
        ClientMessage::decodeArguments(blob, &names, &values);
        ClientMessage::traceArguments(blob);
        ClientMessage::traceReturn(blob);
        QString text;
        ClientMessage::decodeReturn(blob, true, Q_RETURN_ARG(QString, text));
    }
    ClientMessage::objectEmitBytes(message);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::Input input(data, size);
    const bool asText = input.takeByte() & 1;
    const QByteArray body = input.rest();
    const QString wire = asText ? QString::fromLatin1(body) : QString::fromLatin1(body.toBase64());
    QString error;
    const ClientMessage message = ClientMessage::decode(wire, &error);
    message.traceText();
    useBlobs(message);
    ClientMessage::decode(message.encode());
    return 0;
}
