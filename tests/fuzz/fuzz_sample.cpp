// Profile samples: the input's text read with Sample::readXml, as a
// sample block or a profile file gives it; a sample that reads is written
// and read back, copied, converted from threads to cores with a fixed random
// source and merged with its copy. The records' own errors (Exception) are
// what bad input may raise there; anything else is a fault.

#include "fuzzsupport.h"
#include "profiler/data/sample.h"
#include "protocol/replies/exception.h"

#include <QRandomGenerator>
#include <QXmlStreamReader>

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

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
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
