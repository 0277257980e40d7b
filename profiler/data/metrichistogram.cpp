#include "profiler/data/metrichistogram.h"

#include "protocol/replies/exception.h"

#include <QByteArray>
#include <QDataStream>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>

void MetricHistogramBin::merge(const MetricHistogramBin &other)
{
    count += other.count;

    if (other.min == min) {
        if (minRank < 0)
            minRank = other.minRank;
        else if (other.minRank >= 0)
            minRank = std::min(minRank, other.minRank);
    } else if (other.min < min || min.isUndefined()) {
        min = other.min;
        if (other.minRank >= 0)
            minRank = other.minRank;
    }

    if (other.max == max) {
        maxRank = std::max(maxRank, other.maxRank);
    } else if (other.max > max || max.isUndefined()) {
        max = other.max;
        if (other.maxRank >= 0)
            maxRank = other.maxRank;
    }
}

bool MetricHistogramBin::operator==(const MetricHistogramBin &other) const
{
    return count == other.count && minRank == other.minRank && maxRank == other.maxRank && min == other.min
        && max == other.max;
}

void MetricHistogram::setRange(const MetricValue &min, const MetricValue &max)
{
    m_min = min;
    m_max = max;
}

void MetricHistogram::clear()
{
    m_bins.clear();
    m_min = MetricValue();
    m_max = MetricValue();
}

void MetricHistogram::checkMergeable(const MetricHistogram &other) const
{
    const int n = m_bins.size();
    const int m = other.m_bins.size();
    if (n != m) {
        if (n == 0 || m == 0)
            return;
        throw new Exception(21020, QStringLiteral("Histograms numbers of bins do not match in merge: %0 != %1")
                                       .arg(n)
                                       .arg(m));
    }
    if (n == 0)
        return;
    if (m_min.isUndefined() != other.m_min.isUndefined() || m_max.isUndefined() != other.m_max.isUndefined())
        throw new Exception(21022, QStringLiteral("Trying to merge valid and invalid histograms together"));
    if (!m_min.isUndefined() && !m_max.isUndefined() && (m_min != other.m_min || m_max != other.m_max)) {
        throw new Exception(21021, QStringLiteral("Histograms ranges do not match in merge: (%0, %1) != (%2, %3)")
                                       .arg(m_min.toString(), m_max.toString(), other.m_min.toString(),
                                            other.m_max.toString()));
    }
}

void MetricHistogram::merge(const MetricHistogram &other)
{
    checkMergeable(other);
    if (m_bins.isEmpty()) {
        if (!other.m_bins.isEmpty())
            *this = other;
        return;
    }
    if (other.m_bins.isEmpty())
        return;
    for (int i = 0; i < m_bins.size(); ++i)
        m_bins[i].merge(other.m_bins.at(i));
}

bool MetricHistogram::readXml(QXmlStreamReader &reader, QString *error)
{
    const QXmlStreamAttributes attributes = reader.attributes();
    m_min = MetricValue::fromString(attributes.value(QLatin1String("min")).toString());
    m_max = MetricValue::fromString(attributes.value(QLatin1String("max")).toString());
    const QString text = attributes.value(QStringLiteral("histogram")).toString();
    if (m_min.isUndefined() || m_max.isUndefined() || text.isEmpty()) {
        if (error)
            *error = tr("there is no metric histogram information");
        return false;
    }
    bool ok = false;
    const MetricHistogram decoded = decode(text, &ok);
    if (!ok) {
        if (error)
            *error = tr("metric histogram information invalid");
        return false;
    }
    m_bins = decoded.m_bins;
    return true;
}

void MetricHistogram::writeXml(QXmlStreamWriter &writer) const
{
    writer.writeAttribute(QStringLiteral("histogram"), encode());
}

QString MetricHistogram::encode() const
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << qint32(m_bins.size());
    for (const MetricHistogramBin &bin : m_bins) {
        stream << bin.count << bin.minRank << bin.maxRank;
        bin.min.toDataStream(stream);
        bin.max.toDataStream(stream);
    }
    return QString::fromLatin1(bytes.toBase64());
}

MetricHistogram MetricHistogram::decode(const QString &text, bool *ok)
{
    MetricHistogram histogram;
    if (ok)
        *ok = false;
    const QByteArray bytes = QByteArray::fromBase64(text.toLatin1());
    QDataStream stream(bytes);
    qint32 binCount = 0;
    stream >> binCount;
    if (stream.status() != QDataStream::Ok)
        return histogram;
    // Each bin takes at least 14 bytes, so a count beyond what the bytes can
    // hold fails at the first short read; nothing is reserved up front.
    for (qint32 i = 0; i < binCount; ++i) {
        MetricHistogramBin bin;
        stream >> bin.count >> bin.minRank >> bin.maxRank;
        bool minOk = false;
        bool maxOk = false;
        if (stream.status() == QDataStream::Ok)
            bin.min = MetricValue::fromDataStream(stream, &minOk);
        if (minOk)
            bin.max = MetricValue::fromDataStream(stream, &maxOk);
        if (!maxOk) {
            histogram.m_bins.clear();
            return histogram;
        }
        histogram.m_bins.append(bin);
    }
    if (ok)
        *ok = true;
    return histogram;
}

bool MetricHistogram::operator==(const MetricHistogram &other) const
{
    if (m_bins.size() != other.m_bins.size() || m_min.isUndefined() != other.m_min.isUndefined()
        || m_max.isUndefined() != other.m_max.isUndefined())
        return false;
    if (!m_min.isUndefined() && m_min != other.m_min)
        return false;
    if (!m_max.isUndefined() && m_max != other.m_max)
        return false;
    return m_bins == other.m_bins;
}
