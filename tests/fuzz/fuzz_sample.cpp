// Profile samples: the input's text read with Sample::readXml, as a
// sample block or a profile file gives it; a sample that reads is written
// and read back, copied, converted from threads to cores with a fixed random
// source and merged with its copy. The records' own errors (Exception) are
// what bad input may raise there; anything else is a fault. A window that
// the reader without the stream reader takes must read the same with the
// stream reader alone, to its end, or fail with it.

#include "fuzzsupport.h"
#include "profiler/data/plainwindowreader.h"
#include "profiler/data/sample.h"
#include "protocol/replies/exception.h"

#include <QRandomGenerator>
#include <QXmlStreamReader>

#include <cstdlib>
#include <memory>

namespace {

bool readSample(Sample &sample, const QString &text)
{
    QXmlStreamReader reader(text);
    if (!reader.readNextStartElement())
        return false;
    QString error;
    return sample.readXml(reader, &error);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzSupport::initialise(argc, argv);
    return 0;
}

// The bytes as a window the profile's reader cut out: read without the
// stream reader (its rest with it), it reads as the stream reader alone
// reads it, or fails where that fails.
void comparePlainWindow(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    std::unique_ptr<Sample> plain;
    PlainWindow outcome = PlainWindow::NotPlain;
    try {
        outcome = readPlainWindow(bytes, &plain);
    } catch (Exception *error) {
        delete error;
        return;
    }
    if (outcome == PlainWindow::NotPlain)
        return;
    QXmlStreamReader reader(bytes);
    Sample streamed;
    QString error;
    bool reads = false;
    try {
        reads = reader.readNextStartElement() && streamed.readXml(reader, &error)
                && reader.readNext() == QXmlStreamReader::EndDocument && !reader.hasError();
    } catch (Exception *raised) {
        delete raised;
    }
    if (reads != (outcome == PlainWindow::Read) || (reads && streamed.toXmlString() != plain->toXmlString()))
        std::abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    comparePlainWindow(data, size);
    Sample sample;
    if (!readSample(sample, FuzzSupport::text(data, size)))
        return 0;
    Sample again;
    readSample(again, sample.toXmlString());
    try {
        Sample copy(sample);
        QRandomGenerator random(1);
        sample.convertThreadsToCores(QStringLiteral("fuzz"), ProcessSet(), random);
        copy.convertThreadsToCores(QStringLiteral("fuzz"), ProcessSet(QStringLiteral("0-3")), random);
        sample.merge(copy);
        sample.toXmlString();
    } catch (Exception *error) {
        delete error;
    }
    return 0;
}
