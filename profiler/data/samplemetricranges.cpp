#include "profiler/data/samplemetricranges.h"

#include "protocol/replies/exception.h"

#include <QByteArray>
#include <QDataStream>

namespace {

const SampleMetricRanges::Ranges &emptyRanges()
{
    static const SampleMetricRanges::Ranges empty;
    return empty;
}

const MetricRange &undefinedRange()
{
    static const MetricRange undefined;
    return undefined;
}

bool readRangeEntry(QDataStream &stream, QString *name, MetricRange *range)
{
    stream >> *name;
    if (stream.status() != QDataStream::Ok)
        return false;
    bool ok = false;
    range->minimum = MetricValue::fromDataStream(stream, &ok);
    if (!ok)
        return false;
    range->maximum = MetricValue::fromDataStream(stream, &ok);
    return ok;
}

} // namespace

void SampleMetricRanges::resize(int n)
{
    if (n < 0)
        n = 0;
    if (n > m_samples.size())
        m_samples.reserve(n);
    m_samples.resize(n);
}

void SampleMetricRanges::checkSampleNumber(int sample) const
{
    if (sample < 0 || sample >= m_samples.size()) {
        throw new Exception(20023, QStringLiteral("Sample number %1 is out of range: the last sample is %2")
                                       .arg(sample)
                                       .arg(m_samples.size() - 1));
    }
}

MetricRange &SampleMetricRanges::range(int sample, const QString &name)
{
    return sampleAt(sample)[name];
}

const MetricRange &SampleMetricRanges::range(int sample, const QString &name) const
{
    const Ranges &ranges = sampleAt(sample);
    const auto it = ranges.constFind(name);
    return it == ranges.constEnd() ? undefinedRange() : *it;
}

SampleMetricRanges::Ranges &SampleMetricRanges::sampleAt(int sample)
{
    checkSampleNumber(sample);
    return m_samples[sample];
}

const SampleMetricRanges::Ranges &SampleMetricRanges::sampleAt(int sample) const
{
    if (sample < 0 || sample >= m_samples.size())
        return emptyRanges();
    return m_samples.at(sample);
}

QStringList SampleMetricRanges::metricNames() const
{
    return m_samples.isEmpty() ? QStringList() : m_samples.first().keys();
}

SampleMetricRanges SampleMetricRanges::restrictedTo(const QStringList &names) const
{
    SampleMetricRanges result;
    result.m_samples.reserve(m_samples.size());
    for (const Ranges &ranges : m_samples) {
        Ranges kept;
        for (const QString &name : names) {
            const auto it = ranges.constFind(name);
            if (it != ranges.constEnd())
                kept.insert(name, *it);
        }
        result.m_samples.append(kept);
    }
    return result;
}

QString SampleMetricRanges::toBase64String() const
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    for (int sample = 0; sample < m_samples.size(); ++sample) {
        const Ranges &ranges = m_samples.at(sample);
        const int count = qMin(ranges.size(), MaxMetricsPerSample);
        if (count < ranges.size()) {
            qWarning("Sample %d has %d metric ranges; only the first %d are sent", sample, ranges.size(),
                     MaxMetricsPerSample);
        }
        stream << qint8(quint8(count));
        auto it = ranges.constBegin();
        for (int i = 0; i < count; ++i, ++it) {
            stream << it.key();
            it->minimum.toDataStream(stream);
            it->maximum.toDataStream(stream);
        }
    }
    return QString::fromLatin1(bytes.toBase64());
}

SampleMetricRanges SampleMetricRanges::fromBase64String(const QString &text, bool *ok)
{
    SampleMetricRanges result;
    const QByteArray bytes = QByteArray::fromBase64(text.toLatin1());
    QDataStream stream(bytes);
    bool complete = true;
    while (!stream.atEnd()) {
        qint8 countByte = 0;
        stream >> countByte;
        if (stream.status() != QDataStream::Ok) {
            complete = false;
            break;
        }
        const int count = quint8(countByte);
        Ranges ranges;
        for (int i = 0; i < count && complete; ++i) {
            QString name;
            MetricRange range;
            complete = readRangeEntry(stream, &name, &range);
            if (complete)
                ranges.insert(name, range);
        }
        if (!complete)
            break;
        result.m_samples.append(ranges);
    }
    if (ok)
        *ok = complete;
    return result;
}
