#include "profiler/data/samplehistogram.h"

#include "protocol/replies/saxhandler.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

void SampleHistogram::merge(const SampleHistogram &other)
{
    if (other.m_ignoreSample)
        return;
    if (m_ignoreSample) {
        m_histograms = other.m_histograms;
        m_ignoreSample = false;
        return;
    }
    for (auto it = other.m_histograms.constBegin(); it != other.m_histograms.constEnd(); ++it) {
        auto own = m_histograms.find(it.key());
        if (own == m_histograms.end())
            m_histograms.insert(it.key(), *it);
        else
            own->merge(*it);
    }
}

bool SampleHistogram::readMetricHistogram(QXmlStreamReader &reader, QString *error)
{
    const QString name = reader.attributes().value(QLatin1String("name")).toString();
    if (name.isEmpty()) {
        if (error)
            *error = tr("the sample histogram has an unnamed metric histogram");
        return false;
    }
    // The backend leaves out the bins of a metric it has none for: such a
    // histogram is kept with its range, and the reading goes on.
    MetricHistogram histogram;
    histogram.readXml(reader, error);
    if (error)
        error->clear();
    m_histograms.insert(name, histogram);
    if (!xmlReadEndElement(reader, QStringLiteral("mhist"), error)) {
        if (error && error->isEmpty())
            *error = tr("failed to read %1 end element").arg(QLatin1String("mhist"));
        return false;
    }
    return true;
}

bool SampleHistogram::readXml(QXmlStreamReader &reader, QString *error)
{
    m_ignoreSample = reader.attributes().value(QLatin1String("ignore_sample")) == QLatin1String("true");
    m_histograms.clear();
    while (xmlNextChildElement(reader)) {
        if (reader.name() == QLatin1String("mhist")) {
            if (!readMetricHistogram(reader, error))
                return false;
            continue;
        }
        const QString child = reader.name().toString();
        if (!xmlReadEndElement(reader, child, error)) {
            if (error && error->isNull())
                *error = tr("failed to read %1 end element").arg(reader.name().toString());
            return false;
        }
    }
    return true;
}

void SampleHistogram::writeXml(QXmlStreamWriter &writer) const
{
    writer.writeStartElement(QStringLiteral("shist"));
    writer.writeAttribute(QStringLiteral("ignore_sample"),
                          m_ignoreSample ? QStringLiteral("true") : QStringLiteral("false"));
    for (auto it = m_histograms.constBegin(); it != m_histograms.constEnd(); ++it) {
        writer.writeStartElement(QStringLiteral("mhist"));
        writer.writeAttribute(QStringLiteral("name"), it.key());
        writer.writeAttribute(QStringLiteral("min"), it->min().toString());
        writer.writeAttribute(QStringLiteral("max"), it->max().toString());
        it->writeXml(writer);
        writer.writeEndElement();
    }
    writer.writeEndElement();
}

bool SampleHistogram::operator==(const SampleHistogram &other) const
{
    if (m_histograms.size() != other.m_histograms.size())
        return false;
    for (auto it = m_histograms.constBegin(); it != m_histograms.constEnd(); ++it) {
        const auto theirs = other.m_histograms.constFind(it.key());
        if (theirs == other.m_histograms.constEnd() || !(*it == *theirs))
            return false;
    }
    return true;
}
