#pragma once

// One variable's value summarised across processes: the lowest and highest
// value as the values' own texts, and 24 numeric buckets (each a minimum, a
// maximum and two flags) that the views draw as a sparkline.
//
// Travels inside tracepoint and variable replies as an empty "ranges"
// element whose "data" attribute holds the buckets that carry anything, as
// Base64 of a Qt data stream (index as signed 8-bit, minimum and maximum as
// doubles, then the two flags as bools). A new summary has no buckets and
// null texts; reading or merging gives it all 24.

#include <QString>
#include <QVector>

class QXmlStreamAttributes;
class QXmlStreamReader;
class QXmlStreamWriter;

struct SummaryBucket
{
    double min = 0;
    double max = 0;
    // The bucket holds at least one number, so min and max mean something.
    bool minMaxSet = false;
    // Some value of the bucket was an error rather than a number.
    bool errors = false;

    bool operator==(const SummaryBucket &other) const
    {
        return min == other.min && max == other.max && minMaxSet == other.minMaxSet && errors == other.errors;
    }
};

class ValueSummary
{
public:
    static constexpr int BucketCount = 24;

    ValueSummary() = default;

    const QVector<SummaryBucket> &buckets() const { return m_buckets; }
    QString minText() const { return m_minText; }
    QString maxText() const { return m_maxText; }

    // The min text alone when both texts are equal, else "from %1 to %2".
    QString text() const;
    // text() with numbers in short scientific notation: as few digits as
    // tell the two apart (at most 6), one digit for a single value.
    QString shortText() const;
    bool isRange() const { return m_minText != m_maxText; }
    // The texts from dataRange(), each with 6 significant digits.
    void updateTexts();
    // Empties the buckets; the texts stay.
    void clearBuckets() { m_buckets.clear(); }
    // Grows or cuts the buckets to `count` (new ones empty).
    void resize(int count) { m_buckets.resize(count); }
    // The bucket at `index`, which must exist.
    SummaryBucket &bucket(int index) { return m_buckets[index]; }
    void setTexts(const QString &minText, const QString &maxText)
    {
        m_minText = minText;
        m_maxText = maxText;
    }

    // Some bucket holds numbers.
    bool hasRangeData() const;
    // The lowest minimum and the highest maximum over the buckets that hold
    // numbers; (largest double, its negative) when none does.
    void dataRange(double *low, double *high) const;

    // Folds another summary of the same variable into this one. A new
    // summary becomes a copy of the other; otherwise the texts follow the
    // numeric bounds and the buckets widen.
    void merge(const ValueSummary &other);

    // The "data" attribute text: Base64 of the records of the buckets that
    // carry a flag, in index order. Empty for a summary without such buckets.
    QString dataText() const;
    // Resets the buckets to 24 empty ones and reads the records of `text`.
    // False (with a warning) when the text is not Base64 or a record is cut
    // short or names no bucket; the records read until then stay.
    bool setDataText(const QString &text);

    // Reads on to the next start element; when it is "ranges", takes the
    // texts and buckets from its attributes. The reader is left on the start
    // element where reading stopped (or at the end of the input).
    void readXml(QXmlStreamReader &reader);
    // Takes the texts and buckets from the attributes of a "ranges" element.
    void readAttributes(const QXmlStreamAttributes &attributes);
    // Writes one empty "ranges" element with "min", "max" and "data".
    void writeXml(QXmlStreamWriter &writer) const;

    bool operator==(const ValueSummary &other) const
    {
        return m_buckets == other.m_buckets && m_minText == other.m_minText && m_maxText == other.m_maxText;
    }
    bool operator!=(const ValueSummary &other) const { return !(*this == other); }

private:
    QVector<SummaryBucket> m_buckets;
    QString m_minText;
    QString m_maxText;
};
