// Metric definition files: the input as a definitions file read with
// MetricDefinitions::loadFile, then the definitions written as XML and read
// again, and through their map and stream forms.

#include "fuzzsupport.h"
#include "profiler/data/metricdefinitions.h"

#include <QDataStream>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzSupport::initialise(argc, argv);
    registerMetricDefinitionsType();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = FuzzSupport::writeScratchFile(QStringLiteral("definitions.xml"), FuzzSupport::bytes(data, size));
    MetricDefinitions definitions;
    QString error;
    definitions.setSystemArch(QStringLiteral("x86_64"), MetricDefinitions::Unknown);
    definitions.loadFile(path, &error);
    QByteArray xml;
    {
        QXmlStreamWriter writer(&xml);
        definitions.writeXml(writer);
    }
    QXmlStreamReader reader(xml);
    if (reader.readNextStartElement()) {
        MetricDefinitions reread;
        reread.readXml(reader, &error);
    }
    const MetricDefinitions copy = MetricDefinitions::fromVariantMap(definitions.toVariantMap());
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << copy;
    QDataStream in(bytes);
    MetricDefinitions back;
    in >> back;
    return 0;
}
