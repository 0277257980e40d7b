/*
 * Summarises values in two parallel forms, the bound texts and the numeric buckets, which are set
 * separately and joined only in updateTexts() and merge(). dataRange() reduces the buckets to two
 * bounds, and merge() uses those bounds to decide whose texts survive. For transport the buckets
 * become binary records in Base64, and setDataText() checks each record before storing it.
 */
#include "protocol/replies/valuesummary.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <limits>

namespace {

// Supplies tr() with the translation context "ValueSummary" for the helpers outside the class.
class SummaryTexts
{
    Q_DECLARE_TR_FUNCTIONS(ValueSummary)
};

QString rangeText(const QString &low, const QString &high)
{
    return SummaryTexts::tr("from %1 to %2").arg(low, high);
}

// A decimal number with a fraction part, optionally with an exponent.
bool isDecimalWithFraction(const QString &text)
{
    // The fraction is required: "2.50" and "1.5e+3" match, "42" and "1e5" do not. Whole numbers
    // thus keep their full text in shortText().
    static const QRegularExpression pattern(QStringLiteral("^[+-]?[0-9]+\\.[0-9]+(e[+-]?[0-9]+)?$"));
    return pattern.match(text).hasMatch();
}

QString scientific(double value, int precision)
{
    return QString::number(value, 'e', precision);
}

} // namespace

QString ValueSummary::text() const
{
    if (m_minText == m_maxText)
        return m_minText;
    return rangeText(m_minText, m_maxText);
}

QString ValueSummary::shortText() const
{
    // One decimal bound is enough to go on, so "3" and "4.5" are both put in scientific form.
    if (!isDecimalWithFraction(m_minText) && !isDecimalWithFraction(m_maxText))
        return text();
    bool minOk = false;
    bool maxOk = false;
    const double low = m_minText.toDouble(&minOk);
    const double high = m_maxText.toDouble(&maxOk);
    // A single value needs no telling apart, so one digit will do: "0.12345" gives "1.2e-01".
    if (m_minText == m_maxText && minOk)
        return scientific(low, 1);
    if (minOk && maxOk) {
        // Digits are added until the two bounds look different. For 1.234 and 1.241 one digit
        // gives 1.2e+00 twice, and two digits give 1.23e+00 and 1.24e+00. Bounds that still agree
        // at six digits fall through to the full texts.
        for (int precision = 1; precision <= 6; ++precision) {
            const QString lowText = scientific(low, precision);
            const QString highText = scientific(high, precision);
            if (lowText != highText)
                return rangeText(lowText, highText);
        }
    }
    return text();
}

void ValueSummary::updateTexts()
{
    double low = 0;
    double high = 0;
    // Meaningful only when hasRangeData() holds: without numbers the starting bounds of
    // dataRange() come through, and the texts become 1.79769e+308 and -1.79769e+308.
    dataRange(&low, &high);
    m_minText = QString::number(low, 'g', 6);
    m_maxText = QString::number(high, 'g', 6);
}

bool ValueSummary::hasRangeData() const
{
    for (const SummaryBucket &bucket : m_buckets) {
        if (bucket.minMaxSet)
            return true;
    }
    return false;
}

void ValueSummary::dataRange(double *low, double *high) const
{
    double lo = std::numeric_limits<double>::max();
    // The negated maximum is the lowest finite double; numeric_limits<double>::min() is the
    // smallest positive normal one and would hide negative maxima.
    double hi = -std::numeric_limits<double>::max();
    for (const SummaryBucket &bucket : m_buckets) {
        if (!bucket.minMaxSet)
            continue;
        lo = qMin(lo, bucket.min);
        hi = qMax(hi, bucket.max);
    }
    *low = lo;
    *high = hi;
}

void ValueSummary::merge(const ValueSummary &other)
{
    // A new summary (no buckets, no texts) becomes a copy of the other, so
    // that the texts of values that are not numbers survive as well.
    if (m_buckets.isEmpty() && m_minText.isNull() && m_maxText.isNull()) {
        if (!other.m_buckets.isEmpty())
            *this = other;
        return;
    }
    if (m_buckets.size() != other.m_buckets.size()) {
        // Makes room for the other's buckets, since the loop below covers only indexes that both
        // sides have.
        if (m_buckets.isEmpty())
            m_buckets.resize(BucketCount);
        else if (other.m_buckets.isEmpty())
            return;
    }

    double low = 0;
    double high = 0;
    double otherLow = 0;
    double otherHigh = 0;
    // Both ranges are taken before the buckets widen; afterwards this range would already include
    // the other's and no text would change. With 2 to 5 here and 1 to 4 there, the other's min
    // text is taken and the max text stays. A side without numbers has inverted bounds, so it
    // never replaces a text.
    dataRange(&low, &high);
    other.dataRange(&otherLow, &otherHigh);
    if (otherLow < low)
        m_minText = other.m_minText;
    if (otherHigh > high)
        m_maxText = other.m_maxText;

    const int common = qMin(m_buckets.size(), other.m_buckets.size());
    for (int i = 0; i < common; ++i) {
        SummaryBucket &mine = m_buckets[i];
        const SummaryBucket &theirs = other.m_buckets.at(i);
        // Errors are joined before the test for numbers, because a bucket may hold errors alone.
        mine.errors = mine.errors || theirs.errors;
        if (!theirs.minMaxSet)
            continue;
        if (mine.minMaxSet) {
            mine.min = qMin(mine.min, theirs.min);
            mine.max = qMax(mine.max, theirs.max);
        } else {
            // An unset bucket has 0 for both bounds, so taking minimum and maximum would turn 5 to
            // 7 into 0 to 7.
            mine.min = theirs.min;
            mine.max = theirs.max;
            mine.minMaxSet = true;
        }
    }
}

QString ValueSummary::dataText() const
{
    QByteArray bytes;
    {
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        for (int i = 0; i < m_buckets.size(); ++i) {
            const SummaryBucket &bucket = m_buckets.at(i);
            if (!bucket.minMaxSet && !bucket.errors)
                continue;
            // Each record takes 19 bytes: one for the index, eight for each bound and one for each
            // flag. The stored index lets empty buckets be left out. The order must match
            // setDataText().
            stream << qint8(i) << bucket.min << bucket.max << bucket.minMaxSet << bucket.errors;
        }
    }
    return QString::fromLatin1(bytes.toBase64());
}

bool ValueSummary::setDataText(const QString &text)
{
    // Resetting first means that rejected text also leaves 24 buckets and nothing of the earlier
    // data.
    m_buckets = QVector<SummaryBucket>(BucketCount);
    const QByteArray::FromBase64Result decoded =
        QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) {
        qWarning("ValueSummary: ignoring range data that is not Base64");
        return false;
    }
    QDataStream stream(decoded.decoded);
    while (!stream.atEnd()) {
        qint8 index = 0;
        SummaryBucket bucket;
        stream >> index >> bucket.min >> bucket.max >> bucket.minMaxSet >> bucket.errors;
        // Checked before the index is used, as a failed read yields zeros and could overwrite
        // bucket 0. From 20 bytes, the first record is stored and the stray byte ends the reading.
        if (stream.status() != QDataStream::Ok) {
            qWarning("ValueSummary: range data ends inside a record");
            return false;
        }
        // The index is a signed byte from the input and may be negative, so both ends are checked
        // before it selects a bucket.
        if (index < 0 || index >= BucketCount) {
            qWarning("ValueSummary: range data names bucket %d of %d", int(index), BucketCount);
            return false;
        }
        m_buckets[index] = bucket;
    }
    return true;
}

void ValueSummary::readXml(QXmlStreamReader &reader)
{
    for (;;) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::NoToken || token == QXmlStreamReader::Invalid
            || token == QXmlStreamReader::EndDocument)
            return;
        if (token == QXmlStreamReader::StartElement)
            break;
    }
    if (reader.qualifiedName() != QLatin1String("ranges"))
        return;
    readAttributes(reader.attributes());
}

void ValueSummary::readAttributes(const QXmlStreamAttributes &attributes)
{
    m_minText = attributes.value(QLatin1String("min")).toString();
    m_maxText = attributes.value(QLatin1String("max")).toString();
    // An absent attribute gives a null string, which merge() takes as a sign of a new summary; the
    // empty string keeps a summary that was read distinct even after clearBuckets().
    if (m_minText.isNull())
        m_minText = QLatin1String("");
    if (m_maxText.isNull())
        m_maxText = QLatin1String("");
    // The result is not passed on: with malformed data the texts stay, along with the records read
    // before the fault.
    setDataText(attributes.value(QLatin1String("data")).toString());
}

void ValueSummary::writeXml(QXmlStreamWriter &writer) const
{
    writer.writeStartElement(QStringLiteral("ranges"));
    writer.writeAttribute(QStringLiteral("min"), m_minText);
    writer.writeAttribute(QStringLiteral("max"), m_maxText);
    // A summary without buckets reads back with 24 empty ones, so it does not compare equal to the
    // one written.
    writer.writeAttribute(QStringLiteral("data"), dataText());
    writer.writeEndElement();
}
