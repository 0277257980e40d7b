#pragma once

// A histogram whose bins are separated by explicit limits, each bin holding
// two statistics over processes: of the number of calls that fell into it
// and of the total of the measured quantity (bytes or seconds) over those
// calls. The MPI call metrics keep one over message sizes (unsigned limits)
// and one over call times (double limits). The backend fills the bins; the
// front end only reads, merges and writes them back as the
// "metric_histogram" element.
//
// A histogram is valid with 2 to 32 bins and one limit fewer; populated
// (holding data) implies valid.
//
// The bins are kept as plain statistics (PlainStatistic): a run's merge
// folds hundreds of millions of them. One process's histogram, as the
// backend sends it, keeps only its counts and totals and its rank: each
// bin is then a one-value statistic, made when read or merged into.
// While one process after another merges into a histogram whose bins are
// all plain statistics of one count, the figures those merges change are
// kept packed (PlainBins) and go back into the bins when anything else
// touches them. They read and write as ScalarMetric.

#include "profiler/data/plainstatistic.h"
#include "profiler/data/scalarmetric.h"
#include "protocol/replies/saxhandler.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cstdint>
#include <limits>
#include <vector>

namespace ScalarMetricHistogramLimits {
constexpr std::size_t MaxBins = 32;
constexpr std::size_t MaxLimits = MaxBins - 1;
} // namespace ScalarMetricHistogramLimits

template <typename T>
class ScalarMetricHistogram
{
public:
    // Empty and invalid; the zero statistic stands for one process at rank.
    explicit ScalarMetricHistogram(int rank = 0) : m_zeroMetric(PlainStatistic::zeros(rank, QString(), 1)) {}

    // Valid with 1 to 31 limits (default bins and totals); else empty.
    explicit ScalarMetricHistogram(const std::vector<T> &limits) { initFromLimits(limits.data(), limits.size()); }
    ScalarMetricHistogram(const T *limits, std::size_t count) { initFromLimits(limits, count); }

    // One process's figures: per-bin call counts and totals. Populated when
    // the limits give 2 to 30 bins and both lists cover every bin.
    template <typename Total>
    ScalarMetricHistogram(int rank, const QString &name, const std::vector<T> &limits,
                          const std::vector<quint64> &counts, const std::vector<Total> &totals)
    {
        initFromLimits(limits.data(), limits.size());
        m_name = name;
        m_zeroMetric = PlainStatistic::zeros(rank, QString(), 1);
        if (!m_valid || m_numBins < 2 || m_numBins > 30 || counts.size() < m_numBins || totals.size() < m_numBins)
            return;
        m_singleCounts.resize(m_numBins);
        m_singleTotals.resize(m_numBins);
        for (std::size_t i = 0; i < m_numBins; ++i) {
            const MetricValue count(counts[i]);
            const MetricValue total(totals[i]);
            m_singleCounts[i] = PlainStatistic::bitsOf(count);
            m_singleTotals[i] = PlainStatistic::bitsOf(total);
            m_singleCountKind = PlainStatistic::Kind(count.type());
            m_singleTotalKind = PlainStatistic::Kind(total.type());
        }
        m_singleRank = rank;
        m_single = true;
        m_histBins.clear();
        m_binTotals.clear();
        m_populated = true;
    }

    bool isValid() const { return m_valid; }
    quint64 numBins() const { return m_numBins; }
    bool isPopulated() const { return m_populated; }
    QString name() const { return m_name; }
    const std::vector<T> &limits() const { return m_limits; }
    // The statistics as ScalarMetrics, made when asked for.
    std::vector<ScalarMetric> histBins() const { return statistics(false); }
    std::vector<ScalarMetric> binTotals() const { return statistics(true); }
    ScalarMetric zeroMetric() const { return m_zeroMetric.toScalarMetric(); }
    // Out-of-range indices raise std::out_of_range.
    T limit(std::size_t i) const { return m_limits.at(i); }
    ScalarMetric histBin(std::size_t i) const { return statistic(false, i).toScalarMetric(); }
    ScalarMetric binTotal(std::size_t i) const { return statistic(true, i).toScalarMetric(); }

    void setName(const QString &name) { m_name = name; }

    // Size-limited setters: a refused size only clears validity.
    bool resizeHistBins(std::size_t n) { expand(); return resizeChecked(m_histBins, n, 2, ScalarMetricHistogramLimits::MaxBins); }
    bool resizeBinTotals(std::size_t n) { expand(); return resizeChecked(m_binTotals, n, 2, ScalarMetricHistogramLimits::MaxBins); }
    bool resizeLimits(std::size_t n) { return resizeChecked(m_limits, n, 1, ScalarMetricHistogramLimits::MaxLimits); }
    void setHistBins(const std::vector<ScalarMetric> &bins) { expand(); setChecked(m_histBins, plain(bins), ScalarMetricHistogramLimits::MaxBins); }
    void setBinTotals(const std::vector<ScalarMetric> &totals) { expand(); setChecked(m_binTotals, plain(totals), ScalarMetricHistogramLimits::MaxBins); }
    void setLimits(const std::vector<T> &limits) { setChecked(m_limits, limits, ScalarMetricHistogramLimits::MaxLimits); }

    // Single entries inside the vectors (out of range raises); validity is
    // not re-checked.
    void setLimit(std::size_t i, T value) { m_limits.at(i) = value; }
    void setHistBin(std::size_t i, const ScalarMetric &bin) { expand(); m_histBins.at(i) = PlainStatistic(bin); }
    void setBinTotal(std::size_t i, const ScalarMetric &total) { expand(); m_binTotals.at(i) = PlainStatistic(total); }
    void clearLimits() { m_limits.clear(); }
    void clearHistBins() { expand(); m_histBins.clear(); }
    void clearBinTotals() { expand(); m_binTotals.clear(); }

    // Takes the other's data; the zero statistic stays this one's.
    void assign(const ScalarMetricHistogram &other)
    {
        m_populated = other.m_populated;
        m_name = other.m_name;
        if (other.m_packed) {
            // The other's bins as the statistics they stand for.
            ScalarMetricHistogram unpacked(other);
            unpacked.expand();
            assign(unpacked);
            return;
        }
        if (other.m_single) {
            m_packed = false;
            m_histBins.clear();
            m_binTotals.clear();
            m_singleCounts = other.m_singleCounts;
            m_singleTotals = other.m_singleTotals;
            m_singleCountKind = other.m_singleCountKind;
            m_singleTotalKind = other.m_singleTotalKind;
            m_singleRank = other.m_singleRank;
            m_single = true;
            updateValidity();
        } else {
            expand();
            setChecked(m_histBins, other.m_histBins, ScalarMetricHistogramLimits::MaxBins);
            setChecked(m_binTotals, other.m_binTotals, ScalarMetricHistogramLimits::MaxBins);
        }
        setLimits(other.m_limits);
        updateValidity();
        if (!m_valid)
            m_populated = false;
    }

    // A side without data counts its processes as zero in every bin. Both
    // populated: bin i merges bin i over the bins both sides have; limits
    // and names are not compared.
    void merge(const ScalarMetricHistogram &other)
    {
        if (!m_populated) {
            if (!other.m_populated)
                return;
            const PlainStatistic zero = m_zeroMetric;
            assign(other);
            mergeZeroIntoBins(zero);
        } else if (!other.m_populated) {
            mergeZeroIntoBins(other.m_zeroMetric);
        } else if (other.m_single) {
            if (mergePacked(other))
                return;
            // One process's values, each merged as a one-value statistic.
            expand();
            const std::size_t bins = std::min(m_histBins.size(), other.m_singleCounts.size());
            PlainStatistic::mergeSingles(m_histBins.data(), bins, other.m_singleRank, other.m_singleCounts.data(),
                                         other.m_singleCountKind);
            const std::size_t totals = std::min(m_binTotals.size(), other.m_singleTotals.size());
            PlainStatistic::mergeSingles(m_binTotals.data(), totals, other.m_singleRank, other.m_singleTotals.data(),
                                         other.m_singleTotalKind);
        } else if (other.m_packed) {
            ScalarMetricHistogram unpacked(other);
            unpacked.expand();
            merge(unpacked);
        } else {
            expand();
            const std::size_t bins = std::min(m_histBins.size(), other.m_histBins.size());
            for (std::size_t i = 0; i < bins; ++i)
                m_histBins[i].merge(other.m_histBins[i]);
            const std::size_t totals = std::min(m_binTotals.size(), other.m_binTotals.size());
            for (std::size_t i = 0; i < totals; ++i)
                m_binTotals[i].merge(other.m_binTotals[i]);
        }
    }

    void writeXml(QXmlStreamWriter &writer) const
    {
        writer.writeStartElement(QStringLiteral("metric_histogram"));
        writer.writeAttribute(QStringLiteral("name"), m_name);
        if (m_populated) {
            writer.writeAttribute(QStringLiteral("num_bins"), QString::number(m_numBins));
            QStringList parts;
            for (const T &limit : m_limits)
                parts.append(limitText(limit));
            writer.writeAttribute(QStringLiteral("hist_limits"), parts.join(QLatin1Char(',')));
            writeStatistics(writer, QStringLiteral("hist_bins"), histBins());
            writeStatistics(writer, QStringLiteral("bin_totals"), binTotals());
        }
        writer.writeEndElement();
    }

    // The reader stands on the element's start. Never raises; a failure
    // leaves the histogram unpopulated.
    bool readXml(QXmlStreamReader &reader, QString *error = nullptr)
    {
        if (!reader.isStartElement())
            return false;
        expand();
        const bool ok = readElement(reader, error);
        if (!ok)
            m_populated = false;
        return ok;
    }

private:
    static QString tr(const char *text) { return QCoreApplication::translate("ScalarMetricHistogram", text); }

    std::size_t histBinCount() const { return m_single ? m_singleCounts.size() : m_histBins.size(); }
    std::size_t binTotalCount() const { return m_single ? m_singleTotals.size() : m_binTotals.size(); }

    // Bin i of the totals or of the counts (std::out_of_range beyond them).
    PlainStatistic statistic(bool totals, std::size_t i) const
    {
        if (m_packed)
            return totals ? m_packedTotals.bin(m_binTotals.at(i), i) : m_packedCounts.bin(m_histBins.at(i), i);
        if (!m_single)
            return totals ? m_binTotals.at(i) : m_histBins.at(i);
        return totals ? PlainStatistic::single(m_singleRank, m_singleTotals.at(i), m_singleTotalKind)
                      : PlainStatistic::single(m_singleRank, m_singleCounts.at(i), m_singleCountKind);
    }
    std::vector<ScalarMetric> statistics(bool totals) const
    {
        std::vector<ScalarMetric> out;
        const std::size_t count = totals ? binTotalCount() : histBinCount();
        out.reserve(count);
        for (std::size_t i = 0; i < count; ++i)
            out.push_back(statistic(totals, i).toScalarMetric());
        return out;
    }
    // One process's values, or the packed figures, become the statistics
    // they stand for.
    void expand()
    {
        if (m_packed) {
            m_packedCounts.unpack(m_histBins);
            m_packedTotals.unpack(m_binTotals);
            m_packed = false;
        }
        if (!m_single)
            return;
        m_histBins.clear();
        m_binTotals.clear();
        for (quint64 bits : m_singleCounts)
            m_histBins.push_back(PlainStatistic::single(m_singleRank, bits, m_singleCountKind));
        for (quint64 bits : m_singleTotals)
            m_binTotals.push_back(PlainStatistic::single(m_singleRank, bits, m_singleTotalKind));
        m_singleCounts.clear();
        m_singleTotals.clear();
        m_single = false;
    }
    static std::vector<PlainStatistic> plain(const std::vector<ScalarMetric> &list)
    {
        return std::vector<PlainStatistic>(list.begin(), list.end());
    }

    static void setError(QString *error, const QString &text)
    {
        if (error)
            *error = text;
    }

    static QString limitText(quint64 limit) { return QString::number(limit); }
    static QString limitText(double limit) { return QString::number(limit, 'g', 6); }

    // A limit text read as a double: unsigned limits take 0 for a negative
    // or unreadable text and the largest value beyond the range.
    static void setLimitFrom(double value, double &limit) { limit = value; }
    static void setLimitFrom(double value, quint64 &limit)
    {
        if (!(value > 0))
            limit = 0;
        else if (value >= 18446744073709551616.0)
            limit = std::numeric_limits<quint64>::max();
        else
            limit = quint64(value);
    }

    void initFromLimits(const T *limits, std::size_t count)
    {
        if (count < 1 || count > ScalarMetricHistogramLimits::MaxLimits)
            return;
        m_limits.assign(limits, limits + count);
        m_histBins.assign(count + 1, PlainStatistic());
        m_binTotals.assign(count + 1, PlainStatistic());
        updateValidity();
    }

    void updateValidity()
    {
        m_numBins = histBinCount();
        const std::size_t bins = histBinCount();
        const std::size_t limits = m_limits.size();
        m_valid = bins >= 1 && bins <= ScalarMetricHistogramLimits::MaxBins && limits >= 1
            && limits <= ScalarMetricHistogramLimits::MaxLimits && binTotalCount() == bins
            && limits + 1 == bins;
    }

    template <typename V>
    bool resizeChecked(std::vector<V> &vector, std::size_t n, std::size_t least, std::size_t most)
    {
        if (n < least || n > most) {
            m_valid = false;
            return false;
        }
        vector.resize(n, V());
        updateValidity();
        return true;
    }

    template <typename V>
    void setChecked(std::vector<V> &vector, const std::vector<V> &values, std::size_t most)
    {
        if (values.empty() || values.size() > most) {
            m_valid = false;
            return;
        }
        vector = values;
        updateValidity();
    }

    // One more process's values into bins that are, or can be, packed;
    // false with nothing merged when they cannot take them so.
    bool mergePacked(const ScalarMetricHistogram &other)
    {
        if (m_single)
            return false;
        if (!m_packed) {
            if (!m_packedCounts.pack(m_histBins) || !m_packedTotals.pack(m_binTotals))
                return false;
            m_packed = true;
        }
        if (!m_packedCounts.takes(other.m_singleCounts, other.m_singleCountKind)
            || !m_packedTotals.takes(other.m_singleTotals, other.m_singleTotalKind))
            return false;
        m_packedCounts.mergeSingles(other.m_singleRank, other.m_singleCounts.data());
        m_packedTotals.mergeSingles(other.m_singleRank, other.m_singleTotals.data());
        return true;
    }

    void mergeZeroIntoBins(const PlainStatistic &zero)
    {
        expand();
        for (std::size_t i = 0; i < m_histBins.size(); ++i)
            m_histBins[i].merge(zero);
        for (std::size_t i = 0; i < m_binTotals.size(); ++i)
            m_binTotals[i].merge(zero);
    }

    static void writeStatistics(QXmlStreamWriter &writer, const QString &element, const std::vector<ScalarMetric> &list)
    {
        writer.writeStartElement(element);
        for (const ScalarMetric &metric : list)
            metric.writeXml(writer);
        writer.writeEndElement();
    }

    // Reads `count` statistics into `list` from the element the reader
    // stands on, then its end.
    bool readStatistics(QXmlStreamReader &reader, std::vector<PlainStatistic> &list, std::size_t count,
                        const QString &element, QString *error)
    {
        list.assign(count, PlainStatistic());
        updateValidity();
        for (std::size_t i = 0; i < count; ++i) {
            if (!xmlNextChildElement(reader)) {
                setError(error, tr("ScalarMetricHistogram: Unexpectedly reached end of XML"));
                return false;
            }
            ScalarMetric metric;
            const bool read = metric.readXml(reader, error);
            list[i] = PlainStatistic(metric);
            if (!read)
                return false;
        }
        return xmlReadEndElement(reader, element, error);
    }

    bool readElement(QXmlStreamReader &reader, QString *error)
    {
        const QString element = reader.name().toString();
        if (element != QLatin1String("metric_histogram")) {
            setError(error, tr("ScalarMetricHistogram: Trying to read a ScalarMetricHistogram from an element "
                               "which is not a ScalarMetricHistogram: \"%1\"")
                                .arg(element));
            return false;
        }
        const QXmlStreamAttributes attributes = reader.attributes();
        m_name = attributes.value(QLatin1String("name")).toString();
        if (!attributes.hasAttribute(QLatin1String("num_bins"))) {
            m_populated = false;
            return xmlSkipToEndElement(reader);
        }
        const quint64 count = attributes.value(QLatin1String("num_bins")).toUInt();
        const QStringList parts = attributes.value(QLatin1String("hist_limits")).toString().split(QLatin1Char(','));
        const quint64 partCount = quint64(parts.size());
        if (count != partCount + 1) {
            setError(error, tr("ScalarMetricHistogram: The number of histogram bin limits found (%1) does not match "
                               "the expected (%2)")
                                .arg(partCount)
                                .arg(qint64(count) - 1));
            return false;
        }
        m_limits.clear();
        if (partCount < 1 || partCount > ScalarMetricHistogramLimits::MaxLimits) {
            m_valid = false;
            setError(error, tr("ScalarMetricHistogram: Unable to resize the histogram bin limits. %1 is not a valid "
                               "size (may be too large or too small)")
                                .arg(partCount));
            return false;
        }
        m_limits.resize(parts.size());
        for (int i = 0; i < parts.size(); ++i)
            setLimitFrom(parts.at(i).toDouble(), m_limits[std::size_t(i)]);
        updateValidity();

        if (!readSection(reader, QStringLiteral("hist_bins"), m_histBins, count, error,
                         tr("ScalarMetricHistogram: Expected \"hist_bins\" tag, but found \"%1\"")))
            return false;
        if (!readSection(reader, QStringLiteral("bin_totals"), m_binTotals, count, error,
                         tr("ScalarMetricHistogram: Expected \"bin_totals\" tag, but found \"%1\"")))
            return false;
        if (!xmlReadEndElement(reader, element, error))
            return false;
        m_populated = m_valid;
        if (!m_valid) {
            setError(error, tr("ScalarMetricHistogram: Histogram read from XML is not valid. The number of bin "
                               "limits and histogram bins passed is incorrect"));
            return false;
        }
        return true;
    }

    bool readSection(QXmlStreamReader &reader, const QString &section, std::vector<PlainStatistic> &list,
                     quint64 count, QString *error, const QString &wrongTag)
    {
        if (!xmlNextChildElement(reader)) {
            setError(error, tr("ScalarMetricHistogram: Unexpectedly reached end of XML"));
            return false;
        }
        const QString found = reader.name().toString();
        if (found != section) {
            setError(error, wrongTag.arg(found));
            return false;
        }
        list.clear();
        // The count was checked against the limits, so it is small here;
        // the size check still guards the allocation.
        if (count < 2 || count > ScalarMetricHistogramLimits::MaxBins) {
            m_valid = false;
            setError(error, tr("ScalarMetricHistogram: Unable to resize histogram to given size. %1 is not a valid "
                               "size (may be too large or too small)")
                                .arg(count));
            return false;
        }
        return readStatistics(reader, list, std::size_t(count), section, error);
    }

    bool m_valid = false;
    quint64 m_numBins = 0;
    std::vector<T> m_limits;
    std::vector<PlainStatistic> m_histBins;
    std::vector<PlainStatistic> m_binTotals;
    QString m_name;
    bool m_populated = false;
    PlainStatistic m_zeroMetric;
    // One process's bins: the payload bits of its counts and totals, their
    // kinds and its rank, while m_single; m_histBins and m_binTotals are
    // then empty.
    bool m_single = false;
    std::vector<quint64> m_singleCounts;
    std::vector<quint64> m_singleTotals;
    PlainStatistic::Kind m_singleCountKind = 0;
    PlainStatistic::Kind m_singleTotalKind = 0;
    int m_singleRank = 0;
    // The bins' changing figures, while m_packed; m_histBins and
    // m_binTotals then hold the rest.
    bool m_packed = false;
    PlainBins m_packedCounts;
    PlainBins m_packedTotals;
};
