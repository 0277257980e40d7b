// The message pipe behind its stream: bytes arrive in pieces on the
// stream's device (the first input byte says how many of the following
// bytes steer the cutting), the stream cuts frames and answers its control
// messages, and the pipe decodes, queues and delivers the portal messages.
// Frames whose body is not XML-like are wrapped as the far side frames a
// portal message (the body as Base64), so that mutations reach the decoder.

#include "feeddevice.h"
#include "fuzzsupport.h"
#include "fuzzvalues.h"
#include "portal/messagepipe.h"
#include "protocol/stream/qiodevicexmlstream.h"
#include "protocol/stream/xmlframing.h"

#include <QObject>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzSupport::initialise(argc, argv);
    FuzzValues::registerAll();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::Input input(data, size);
    const QByteArray steering = input.take(input.takeByte() % 32);
    QByteArray stream = input.rest();
    // Raw portal bytes become one framed message of their Base64 text.
    if (!stream.contains('<'))
        stream = XmlFraming::startMarker + stream.toBase64() + XmlFraming::endMarker;

    FeedDevice device;
    QIODeviceXmlStream xml(QStringLiteral("fuzz"));
    xml.setDevices(&device, &device);
    MessagePipe pipe;
    pipe.init(&xml);
    QObject::connect(&pipe, &MessagePipe::ready, [](const ClientMessage &message) { message.traceText(); });
    for (const QByteArray &piece : FuzzSupport::chunks(stream, steering)) {
        device.feed(piece);
        FuzzSupport::drainEvents(1);
    }
    FuzzSupport::drainEvents();
    pipe.detach();
    return 0;
}
