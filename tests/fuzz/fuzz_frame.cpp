// The frame readers of the message streams: the pull reader (XmlReader) and
// the push reader (PXmlReader) over bytes that arrive in pieces. The first
// input byte says how many of the following bytes steer the cutting; the
// rest is the stream. However the bytes are cut, both readers must find the
// same messages as when the stream arrives whole.

#include "fuzzsupport.h"
#include "protocol/stream/xmlframing.h"

#include <QObject>
#include <QStringList>

#include <cstdlib>

namespace {

QStringList pulled(const QList<QByteArray> &pieces)
{
    XmlReader reader;
    QStringList messages;
    for (const QByteArray &piece : pieces) {
        reader.putBytes(piece);
        while (reader.hasMessage())
            messages << reader.nextMessage();
    }
    return messages;
}

QStringList pushed(const QList<QByteArray> &pieces)
{
    PXmlReader reader;
    QStringList messages;
    QObject::connect(&reader, &PXmlReader::getXml, [&messages](const QString &m) { messages << m; });
    for (const QByteArray &piece : pieces)
        reader.putData(piece);
    return messages;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzSupport::initialise(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::Input input(data, size);
    const QByteArray steering = input.take(input.takeByte() % 32);
    const QByteArray stream = input.rest();
    const QList<QByteArray> whole{stream};
    const QList<QByteArray> pieces = FuzzSupport::chunks(stream, steering);

    if (pulled(pieces) != pulled(whole))
        std::abort();
    if (pushed(pieces) != pushed(whole))
        std::abort();
    return 0;
}
