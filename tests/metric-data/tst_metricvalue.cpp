/*
 * Pins down MetricValue, which is undefined (type 0), unsigned 64-bit (1), signed 64-bit (2) or
 * double (3). Stream, text and comparison rows hold the values themselves, and the first two are
 * checked in both directions. Arithmetic, conversion and formatting rows hold a Probe instead,
 * which runProbe calls once the expected warning is announced. Many probes return the debug text,
 * such as "5 of type 1", so a result with the right value but the wrong type still fails.
 */
#include "profiler/data/metricvalue.h"
#include "testmain.h"

#include <QBuffer>
#include <QDataStream>
#include <QTest>
#include <QVariant>

#include <cmath>
#include <functional>
#include <limits>

namespace {

// A row evaluates its expression only when it runs, after the expected
// warning has been announced.
using Probe = std::function<QString()>;

} // namespace

// Declared before its first use below: clang instantiates the meta-type
// where the data columns are added.
Q_DECLARE_METATYPE(Probe)

namespace {

// These constants have static storage, so the probes can use them without capturing them.
const quint64 uMax = std::numeric_limits<quint64>::max();
const qint64 iMax = std::numeric_limits<qint64>::max();
const qint64 iMin = std::numeric_limits<qint64>::min();
// One above iMax, the smallest unsigned value without a signed counterpart. iMax converted to
// double rounds to this same number, so the pair tells exact integer comparison from comparison in
// doubles.
const quint64 two63 = quint64(1) << 63;
const double notANumber = std::numeric_limits<double>::quiet_NaN();

// Keeps the type visible: an unsigned 5 and a signed 5 are equal under ==, but differ in this
// text.
QString debug(const MetricValue &value)
{
    return value.toDebugString();
}

QString number(qint64 value)
{
    return QString::number(value);
}

// Needed beside number, whose signed parameter would turn uMax into -1.
QString unsignedNumber(quint64 value)
{
    return QString::number(value);
}

// The six comparisons as one letter each (==, !=, <, <=, >, >=).
QString comparisons(const MetricValue &a, const MetricValue &b)
{
    // An ordered pair gives one of three texts: FTTTFF for less, TFFTFT for equal, FTFFTT for
    // greater. FTFFFF marks a pair without an order.
    QString text;
    for (bool result : {a == b, a != b, a < b, a <= b, a > b, a >= b})
        text += result ? QLatin1Char('T') : QLatin1Char('F');
    return text;
}

QString hex(const MetricValue &value, QDataStream::FloatingPointPrecision precision)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // Must be set before the value is written, since it decides how many bytes a double takes. The
    // byte order stays at QDataStream's default, big-endian.
    out.setFloatingPointPrecision(precision);
    value.toDataStream(out);
    return QString::fromLatin1(bytes.toHex(' '));
}

// Columns have to exist before the first row, and each row streams its cells in this order: probe,
// expected text, warning.
void addProbeColumns()
{
    QTest::addColumn<Probe>("probe");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("warning"); // empty: none
}

// Fetches from the current row by column name, so it works from any slot whose table was set up by
// addProbeColumns. A failed check returns from this function only, which is enough as long as the
// calling slot does nothing after it.
void runProbe()
{
    QFETCH(Probe, probe);
    QFETCH(QString, expected);
    QFETCH(QString, warning);
    // Qt Test fails a row whose announced message does not arrive, so a warning text in a row is a
    // demand and not just a tolerance.
    if (!warning.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
    QCOMPARE(probe(), expected);
}

} // namespace

class MetricValueTest : public QObject
{
    Q_OBJECT

private slots:
    void streamForm_data();
    void streamForm();
    void streamFailures();
    void textReadsBack_data();
    void textReadsBack();
    void comparisons_data();
    void comparisons();
    void arithmetic_data() { arithmeticRows(); }
    void arithmetic() { runProbe(); }
    void conversions_data() { conversionRows(); }
    void conversions() { runProbe(); }
    void texts_data() { textRows(); }
    void texts() { runProbe(); }

private:
    // Plain private methods, not slots, because Qt Test would run a slot of such a name as a test
    // of its own.
    void arithmeticRows();
    void conversionRows();
    void textRows();
};

void MetricValueTest::streamForm_data()
{
    QTest::addColumn<MetricValue>("value");
    QTest::addColumn<QString>("bytes");
    QTest::addColumn<int>("precision");

    // Cells must have exactly the column's type, here int, so the precision enumerators are
    // converted and streamForm casts them back.
    const int dbl = QDataStream::DoublePrecision;
    // One tag byte holds the type number. An undefined value has no payload, so the tag is all
    // there is.
    QTest::newRow("undefined") << MetricValue() << "00" << dbl;
    QTest::newRow("unsigned 5") << MetricValue(5u) << "01 00 00 00 00 00 00 00 05" << dbl;
    QTest::newRow("max unsigned") << MetricValue(uMax) << "01 ff ff ff ff ff ff ff ff" << dbl;
    // The payload is the two's complement pattern, eight bytes wide: -2 ends in fe.
    QTest::newRow("signed -2") << MetricValue(qint64(-2)) << "02 ff ff ff ff ff ff ff fe" << dbl;
    QTest::newRow("double 1.5") << MetricValue(1.5) << "03 3f f8 00 00 00 00 00 00" << dbl;
    // The stream's own precision decides the width of a double.
    QTest::newRow("single precision") << MetricValue(1.5) << "03 3f c0 00 00" << int(QDataStream::SinglePrecision);
}

void MetricValueTest::streamForm()
{
    QFETCH(MetricValue, value);
    QFETCH(QString, bytes);
    QFETCH(int, precision);

    const auto streamPrecision = QDataStream::FloatingPointPrecision(precision);
    QCOMPARE(hex(value, streamPrecision), bytes);

    QByteArray raw = QByteArray::fromHex(bytes.toLatin1());
    QDataStream in(raw);
    // The tag is 03 for either width, so nothing in the bytes tells the reader which one was used.
    // Reading the five-byte single precision row as double would run out of data.
    in.setFloatingPointPrecision(streamPrecision);
    bool ok = false;
    const MetricValue back = MetricValue::fromDataStream(in, &ok);
    QVERIFY(ok);
    // Shows that the reader took the whole payload and left nothing for a following value to
    // stumble over.
    QVERIFY(in.atEnd());
    QCOMPARE(back.type(), value.type());
    // Not ==, which is false for two undefined values and would fail the first row.
    QVERIFY(back.isIdenticalTo(value));
}

void MetricValueTest::streamFailures()
{
    // An unknown tag stops at once: the payload that follows is not read.
    QByteArray unknown = QByteArray::fromHex("07 01 02 03 04 05 06 07 08");
    // The stream reads through a buffer so that the position can be checked afterwards.
    QBuffer buffer(&unknown);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    QDataStream in(&buffer);
    // Starts as true, so the false seen below must have been set by the call. The later cases
    // reset it for the same reason.
    bool ok = true;
    QVERIFY(MetricValue::fromDataStream(in, &ok).isUndefined());
    QVERIFY(!ok);
    // Position 1 means that just the tag was consumed; the eight bytes after it are untouched.
    QCOMPARE(buffer.pos(), qint64(1));

    // A payload cut short fails too.
    QDataStream cut(QByteArray::fromHex("01 00 00 00"));
    // The tag calls for eight payload bytes and three are there.
    ok = true;
    MetricValue::fromDataStream(cut, &ok);
    QVERIFY(!ok);

    // So does an empty stream, and the out-parameter is optional.
    QDataStream empty(QByteArray{});
    ok = true;
    QVERIFY(MetricValue::fromDataStream(empty, &ok).isUndefined());
    QVERIFY(!ok);
    // Nothing is asserted here: the call passes by returning normally without an out-parameter.
    MetricValue::fromDataStream(empty);
}

// The text form is what profiles and replies store: every value written
// reads back as the same value. A whole double is written without a point
// and comes back as the integer of that value.
void MetricValueTest::textReadsBack_data()
{
    QTest::addColumn<MetricValue>("value");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("typeRead");

    const int u = MetricValue::UInt64;
    const int i = MetricValue::Int64;
    const int d = MetricValue::Double;
    const double infinity = std::numeric_limits<double>::infinity();
    QTest::newRow("unsigned") << MetricValue(42u) << "42" << u;
    QTest::newRow("max unsigned") << MetricValue(uMax) << "18446744073709551615" << u;
    QTest::newRow("min signed") << MetricValue(iMin) << "-9223372036854775808" << i;
    // Digits alone read back as unsigned, digits after a minus sign as signed. So 3.0 is written
    // as "3" and returns as UInt64, while -3.0 returns as Int64.
    QTest::newRow("whole double") << MetricValue(3.0) << "3" << u;
    QTest::newRow("negative whole double") << MetricValue(-3.0) << "-3" << i;
    QTest::newRow("fraction") << MetricValue(-0.5) << "-0.5" << d;
    // Doubles are written with up to 15 significant digits. 2e15 is whole but has 16 digits, so it
    // takes the exponent form, and the exponent makes it read back as a double.
    QTest::newRow("2e15") << MetricValue(2e15) << "2e+15" << d;
    QTest::newRow("-2e15") << MetricValue(-2e15) << "-2e+15" << d;
    QTest::newRow("1e-5") << MetricValue(1e-5) << "1e-05" << d;
    QTest::newRow("-1e-5") << MetricValue(-1e-5) << "-1e-05" << d;
    QTest::newRow("1.5e300") << MetricValue(1.5e300) << "1.5e+300" << d;
    // Has exactly 15 significant digits, so the text loses nothing and the value read back
    // compares equal.
    QTest::newRow("beyond 2^64") << MetricValue(1.23456789012345e19) << "1.23456789012345e+19" << d;
    QTest::newRow("infinity") << MetricValue(infinity) << "inf" << d;
    QTest::newRow("minus infinity") << MetricValue(-infinity) << "-inf" << d;
    QTest::newRow("nan") << MetricValue(notANumber) << "nan" << d;
    QTest::newRow("undefined") << MetricValue() << "<undefined>" << int(MetricValue::Undefined);
}

void MetricValueTest::textReadsBack()
{
    QFETCH(MetricValue, value);
    QFETCH(QString, text);
    QFETCH(int, typeRead);

    QCOMPARE(value.toString(), text);
    const MetricValue back = MetricValue::fromString(text);
    QCOMPARE(int(back.type()), typeRead);
    // Writing again must give the same text even where the type changed on the way, as with 3.0.
    QCOMPARE(back.toString(), text);
    // An undefined value equals nothing, itself included, so the type and text checks above have
    // to do.
    if (value.isUndefined())
        return;
    // NaN is not equal to itself either and needs its own test. The payload is read as a double
    // only after the type check.
    if (value.isDouble() && std::isnan(value.doublePayload()))
        QVERIFY(std::isnan(back.doublePayload()));
    else
        QVERIFY2(back == value, qPrintable(back.toDebugString()));
}

void MetricValueTest::comparisons_data()
{
    QTest::addColumn<MetricValue>("a");
    QTest::addColumn<MetricValue>("b");
    QTest::addColumn<QString>("results"); // ==, !=, <, <=, >, >=

    // Built-in operators would convert -1 to the largest unsigned value and turn this result
    // around. Here the signs decide.
    QTest::newRow("-1 < unsigned 0") << MetricValue(-1) << MetricValue(0u) << "FTTTFF";
    QTest::newRow("max unsigned > -1") << MetricValue(uMax) << MetricValue(-1) << "FTFFTT";
    QTest::newRow("-1 is not max unsigned") << MetricValue(-1) << MetricValue(uMax) << "FTTTFF";
    // Integers compare exactly, where doubles would call these equal.
    QTest::newRow("2^63 > max signed") << MetricValue(two63) << MetricValue(iMax) << "FTFFTT";
    QTest::newRow("max signed < 2^63") << MetricValue(iMax) << MetricValue(two63) << "FTTTFF";
    // Both round to 2^64 as doubles, so only an exact integer comparison can order them.
    QTest::newRow("max unsigned > max unsigned - 1") << MetricValue(uMax) << MetricValue(uMax - 1) << "FTFFTT";
    QTest::newRow("min signed < max signed") << MetricValue(iMin) << MetricValue(iMax) << "FTTTFF";
    // With a double both sides are doubles; unsigned values stay positive.
    QTest::newRow("unsigned 5 == double 5") << MetricValue(5u) << MetricValue(5.0) << "TFFTFT";
    // If the unsigned bits were taken as signed, 2^63 + 1 would be a huge negative number and
    // compare less than -1.
    QTest::newRow("2^63 + 1 > double -1") << MetricValue(two63 + 1) << MetricValue(-1.0) << "FTFFTT";
    QTest::newRow("double -0 == signed 0") << MetricValue(-0.0) << MetricValue(0) << "TFFTFT";
    QTest::newRow("signed -3 < double -2.5") << MetricValue(-3) << MetricValue(-2.5) << "FTTTFF";
    // Undefined values and NaN compare false, except !=.
    QTest::newRow("undefined, undefined") << MetricValue() << MetricValue() << "FTFFFF";
    QTest::newRow("undefined, 3") << MetricValue() << MetricValue(3) << "FTFFFF";
    QTest::newRow("3, undefined") << MetricValue(3) << MetricValue() << "FTFFFF";
    QTest::newRow("NaN, NaN") << MetricValue(notANumber) << MetricValue(notANumber) << "FTFFFF";
    QTest::newRow("NaN, unsigned 1") << MetricValue(notANumber) << MetricValue(1u) << "FTFFFF";
    QTest::newRow("signed 1, NaN") << MetricValue(1) << MetricValue(notANumber) << "FTFFFF";
}

void MetricValueTest::comparisons()
{
    QFETCH(MetricValue, a);
    QFETCH(MetricValue, b);
    QFETCH(QString, results);
    // The leading :: picks the helper function; inside the class the plain name finds this slot,
    // which takes no arguments.
    QCOMPARE(::comparisons(a, b), results);

    // A plain right operand behaves as a value of its own kind.
    const MetricValue five(5u);
    QVERIFY(five == 5 && five == 5.0 && five == qint64(5) && five == quint64(5));
    QVERIFY(five > -1 && five > qint64(-1) && five < 5.5);
    QVERIFY(MetricValue(-1) < 0u && !(MetricValue(-1) == uMax));
    QVERIFY(!(MetricValue() == 0) && MetricValue() != 0);
}

void MetricValueTest::arithmeticRows()
{
    addProbeColumns();
    // The probes capture this local by copy because they run after this function has returned,
    // when a reference would dangle.
    const MetricValue undefined;
    const char *const unsupported = "unsupported datatype";

    // Integers wrap.
    QTest::newRow("max signed + 1 wraps") << Probe([] { return debug(MetricValue(iMax) + 1); })
                                          << number(iMin) + " of type 2" << "";
    QTest::newRow("max unsigned + 1u wraps") << Probe([] { return debug(MetricValue(uMax) + 1u); }) << "0 of type 1"
                                             << "";
    // Subtraction gives a signed result even for two unsigned operands, so 0 - 1 is -1 and not the
    // largest unsigned value.
    QTest::newRow("unsigned 0 - 1u is signed") << Probe([] { return debug(MetricValue(0u) - 1u); }) << "-1 of type 2"
                                               << "";
    QTest::newRow("signed + unsigned stays signed")
        << Probe([] { return debug(MetricValue(-5) + 3u); }) << "-2 of type 2" << "";
    // Negation also turns unsigned into signed. Here the result is exact, as -2^63 is the smallest
    // signed value.
    QTest::newRow("negated 2^63") << Probe([] { return debug(-MetricValue(two63)); }) << number(iMin) + " of type 2"
                                  << "";
    QTest::newRow("negated undefined") << Probe([undefined] { return debug(-undefined); }) << "<undefined> of type 0"
                                       << "";
    // An undefined side: a MetricValue operand is taken, a plain one is not.
    QTest::newRow("undefined + plain 5") << Probe([undefined] { return debug(undefined + 5); })
                                         << "<undefined> of type 0" << "";
    // The undefined left side acts as zero: 0 - 5 is -5, signed like other differences.
    QTest::newRow("undefined - unsigned 5") << Probe([undefined] { return debug(undefined - MetricValue(5u)); })
                                            << "-5 of type 2" << "";
    // An undefined right side leaves the left operand as it was, type included.
    QTest::newRow("5 + undefined") << Probe([undefined] { return debug(MetricValue(5u) + undefined); })
                                   << "5 of type 1" << "";
    // Unlike in the subtraction above, an undefined left side stays undefined here.
    QTest::newRow("undefined / 2") << Probe([undefined] { return debug(undefined / MetricValue(2)); })
                                   << "<undefined> of type 0" << "";
    // Division is always in doubles, unsigned values converted as unsigned.
    QTest::newRow("max unsigned / 1") << Probe([] { return debug(MetricValue(uMax) / 1u); })
                                      << "1.84467440737096e+19 of type 3" << "";
    // Being done in doubles, division by an integer zero follows the floating-point rules: minus
    // infinity here, NaN for 0 / 0 below.
    QTest::newRow("-1 / 0") << Probe([] { return debug(MetricValue(-1) / 0); }) << "-inf of type 3" << "";
    QTest::newRow("0.0 / 0") << Probe([] { return debug(MetricValue(0.0) / 0u); }) << "nan of type 3" << "";
    // Products that would leave the integer range are done in doubles; the
    // range is open at both ends.
    QTest::newRow("safe 2^40 squared") << Probe([] {
        // The product is 2^80, about 1.209e24, far beyond 64 bits.
        return debug(safeMultiply(MetricValue(qint64(1) << 40), MetricValue(qint64(1) << 40)));
    }) << "1.20892581961463e+24 of type 3"
                                       << "";
    // Zero is the lower end of the unsigned range and the end is excluded, so even 0 times 5 comes
    // back as a double.
    QTest::newRow("safe unsigned 0 times 5")
        << Probe([] { return debug(safeMultiply(MetricValue(0u), MetricValue(5u))); }) << "0 of type 3" << "";
    QTest::newRow("safe 3 times 4") << Probe([] { return debug(safeMultiply(MetricValue(3), MetricValue(4))); })
                                    << "12 of type 2" << "";
    QTest::newRow("safe product of exactly -2^63") << Probe([] {
        // -2^31 times 2^32 is exactly -2^63. It would fit a signed integer, but the bound itself
        // is excluded, so the result is a double.
        return debug(safeMultiply(MetricValue(-(qint64(1) << 31)), MetricValue(qint64(1) << 32)));
    }) << "-9.22337203685478e+18 of type 3"
                                                   << "";
    QTest::newRow("safe unsigned 2^32 squared") << Probe([] {
        return debug(safeMultiply(MetricValue(quint64(1) << 32), MetricValue(quint64(1) << 32)));
    }) << "1.84467440737096e+19 of type 3"
                                                << "";
    QTest::newRow("safe unsigned below 2^64") << Probe([] {
        // 2^31 times 2^32 is 2^63, too large for a signed integer but inside the unsigned range,
        // so the result stays an exact unsigned value.
        return debug(safeMultiply(MetricValue(quint64(1) << 31), MetricValue(quint64(1) << 32)));
    }) << "9223372036854775808 of type 1"
                                              << "";
    QTest::newRow("safe with undefined") << Probe([undefined] { return debug(safeMultiply(undefined, 3)); })
                                         << "<undefined> of type 0" << "";
    // The first operand wins ties and comparisons that are false.
    QTest::newRow("max(undefined, 3)") << Probe([undefined] { return debug(max(undefined, MetricValue(3))); })
                                       << "<undefined> of type 0" << "";
    // The comparison with undefined is false, so the first operand stays. Swapping the operands,
    // as in the row before, changes the result.
    QTest::newRow("max(3, undefined)") << Probe([undefined] { return debug(max(MetricValue(3), undefined)); })
                                       << "3 of type 2" << "";
    QTest::newRow("min(1, undefined)") << Probe([undefined] { return debug(min(MetricValue(1u), undefined)); })
                                       << "1 of type 1" << "";
    QTest::newRow("min(NaN, 1)") << Probe([] { return debug(min(MetricValue(notANumber), MetricValue(1))); })
                                 << "nan of type 3" << "";
    // The values are equal, so only the type shows which one was returned: 1 is the unsigned first
    // operand, 3 would be the double.
    QTest::newRow("max tie keeps the first") << Probe([] { return debug(max(MetricValue(5u), MetricValue(5.0))); })
                                             << "5 of type 1" << "";
    QTest::newRow("sqrt 16") << Probe([] { return debug(sqrt(MetricValue(16u))); }) << "4 of type 3" << "";
    QTest::newRow("sqrt -1") << Probe([] { return debug(sqrt(MetricValue(-1))); }) << "nan of type 3" << "";
    QTest::newRow("sqrt undefined") << Probe([undefined] { return debug(sqrt(undefined)); }) << "nan of type 3"
                                    << unsupported;
    QTest::newRow("undefined to double") << Probe([undefined] {
        // A copy is needed, because the captured value is const and convertToDouble changes its
        // object.
        MetricValue value = undefined;
        value.convertToDouble();
        return debug(value);
    }) << "0 of type 3" << unsupported;
    // Rounding: half away from zero; beyond the range the nearest bound.
    QTest::newRow("round 2.5") << Probe([] { return debug(MetricValue(2.5).rounded()); }) << "3 of type 2" << "";
    QTest::newRow("round -2.5") << Probe([] { return debug(MetricValue(-2.5).rounded()); }) << "-3 of type 2" << "";
    // The result is a signed integer, so no negative zero can show up in the text.
    QTest::newRow("round -0.4") << Probe([] { return debug(MetricValue(-0.4).rounded()); }) << "0 of type 2" << "";
    QTest::newRow("round keeps integers") << Probe([] { return debug(MetricValue(7).rounded()); }) << "7 of type 2"
                                          << "";
    // Clamped to the largest signed value with no warning listed, whereas toInt64 expects one for
    // a double out of range.
    QTest::newRow("round 1e300") << Probe([] { return debug(MetricValue(1e300).rounded()); })
                                 << number(iMax) + " of type 2" << "";
    QTest::newRow("round -1e300") << Probe([] { return debug(MetricValue(-1e300).rounded()); })
                                  << number(iMin) + " of type 2" << "";
    QTest::newRow("round NaN") << Probe([] { return debug(MetricValue(notANumber).rounded()); }) << "0 of type 2" << "";
}

void MetricValueTest::conversionRows()
{
    addProbeColumns();
    // Qt Test compares an announced text with the entire message, so these must match the warnings
    // to the letter.
    const char *const overflow = "type conversion would overflow";
    const char *const unsupported = "unsupported datatype";
    const char *const invalid = "invalid type conversion";

    QTest::newRow("toInt64 max signed as unsigned") << Probe([] { return number(MetricValue(quint64(iMax)).toInt64()); })
                                                    << number(iMax) << "";
    // One above the largest signed value. An integer that does not fit gives 0, not the nearest
    // bound.
    QTest::newRow("toInt64 2^63") << Probe([] { return number(MetricValue(two63).toInt64()); }) << "0" << overflow;
    // Conversion cuts towards zero, so -2.9 becomes -2; rounded() would give -3.
    QTest::newRow("toInt64 -2.9") << Probe([] { return number(MetricValue(-2.9).toInt64()); }) << "-2" << "";
    // -2^63 is exact as a double and is the lower bound itself, so it converts without a warning.
    QTest::newRow("toInt64 -2^63 as double") << Probe([] { return number(MetricValue(-9223372036854775808.0).toInt64()); })
                                             << number(iMin) << "";
    // A double out of range gives the nearest bound, here iMax, where the same number held as an
    // unsigned integer gives 0.
    QTest::newRow("toInt64 2^63 as double") << Probe([] { return number(MetricValue(9223372036854775808.0).toInt64()); })
                                            << number(iMax) << overflow;
    QTest::newRow("toInt64 -1e19") << Probe([] { return number(MetricValue(-1e19).toInt64()); }) << number(iMin)
                                   << overflow;
    // NaN has no nearest bound, so the result is 0, under the same warning as an overflow.
    QTest::newRow("toInt64 NaN") << Probe([] { return number(MetricValue(notANumber).toInt64()); }) << "0" << overflow;
    QTest::newRow("toInt64 undefined") << Probe([] { return number(MetricValue().toInt64()); }) << "0"
                                       << unsupported;
    QTest::newRow("toUInt64 -1") << Probe([] { return unsignedNumber(MetricValue(-1).toUInt64()); }) << "0"
                                 << overflow;
    QTest::newRow("toUInt64 max signed") << Probe([] { return unsignedNumber(MetricValue(iMax).toUInt64()); })
                                         << number(iMax) << "";
    QTest::newRow("toUInt64 2.9") << Probe([] { return unsignedNumber(MetricValue(2.9).toUInt64()); }) << "2" << "";
    // Cutting towards zero would also give 0, but a negative source counts as overflow, so the
    // warning is what this row checks.
    QTest::newRow("toUInt64 -0.5") << Probe([] { return unsignedNumber(MetricValue(-0.5).toUInt64()); }) << "0"
                                   << overflow;
    // The largest unsigned value rounds to this same double, so a range check in doubles has to
    // exclude the bound itself.
    QTest::newRow("toUInt64 2^64 as double")
        << Probe([] { return unsignedNumber(MetricValue(18446744073709551616.0).toUInt64()); })
        << unsignedNumber(uMax) << overflow;
    QTest::newRow("toUInt64 NaN") << Probe([] { return unsignedNumber(MetricValue(notANumber).toUInt64()); }) << "0"
                                  << overflow;
    QTest::newRow("toInt max int") << Probe([] { return number(MetricValue(2147483647u).toInt()); }) << "2147483647"
                                   << "";
    // One above the int maximum gives 0 with a warning, like other integers that do not fit.
    QTest::newRow("toInt max int + 1") << Probe([] { return number(MetricValue(2147483648u).toInt()); }) << "0"
                                       << overflow;
    QTest::newRow("toInt min int") << Probe([] { return number(MetricValue(qint64(-2147483648LL)).toInt()); })
                                   << "-2147483648" << "";
    QTest::newRow("toInt min int - 1") << Probe([] { return number(MetricValue(qint64(-2147483649LL)).toInt()); })
                                       << "0" << overflow;
    // toInt refuses a double instead of cutting it as toInt64 does: 1.5 gives 0 and a warning of
    // its own.
    QTest::newRow("toInt 1.5") << Probe([] { return number(MetricValue(1.5).toInt()); }) << "0" << invalid;
    QTest::newRow("toInt undefined") << Probe([] { return number(MetricValue().toInt()); }) << "0" << unsupported;
    QTest::newRow("toDouble max unsigned") << Probe([] { return QString::number(MetricValue(uMax).toDouble()); })
                                           << "1.84467e+19" << "";
    // NaN marks the missing value here; the integer conversions have no such value and return 0.
    QTest::newRow("toDouble undefined") << Probe([] { return QString::number(MetricValue().toDouble()); }) << "nan"
                                        << unsupported;

    // Variants carry the payload's own type; only the 64-bit integer types
    // and double come back.
    const auto variantOf = [](const MetricValue &value) {
        // Puts both directions into one text: the variant's type name and content, then the value
        // read back. A signed -4 gives "qlonglong -4 -> -4 of type 2".
        const QVariant variant = value.toVariant();
        return QStringLiteral("%1 %2 -> %3")
            .arg(QLatin1String(variant.typeName()), variant.toString(),
                 MetricValue::fromVariant(variant).toDebugString());
    };
    QTest::newRow("variant of unsigned") << Probe([variantOf] { return variantOf(MetricValue(uMax)); })
                                         << "qulonglong 18446744073709551615 -> 18446744073709551615 of type 1" << "";
    QTest::newRow("variant of signed") << Probe([variantOf] { return variantOf(MetricValue(-4)); })
                                       << "qlonglong -4 -> -4 of type 2" << "";
    QTest::newRow("variant of double") << Probe([variantOf] { return variantOf(MetricValue(0.25)); })
                                       << "double 0.25 -> 0.25 of type 3" << "";
    // The number printed is the result of isValid, so "0" stands for an invalid variant.
    QTest::newRow("variant of undefined") << Probe([] { return QString::number(MetricValue().toVariant().isValid()); })
                                          << "0" << unsupported;
    // The variant holds a plain int. It is refused although the number would fit, so callers must
    // widen it to 64 bits first.
    QTest::newRow("from a 32-bit int") << Probe([] { return debug(MetricValue::fromVariant(QVariant(5))); })
                                       << "<undefined> of type 0" << unsupported;
    // Text in a variant is not parsed, not even a clean number; fromString is the way to read
    // text.
    QTest::newRow("from a text") << Probe([] { return debug(MetricValue::fromVariant(QVariant(QStringLiteral("5")))); })
                                 << "<undefined> of type 0" << unsupported;
}

void MetricValueTest::textRows()
{
    addProbeColumns();
    // For a double the argument fixes the number of decimals, padded with zeros, and commas group
    // the thousands.
    QTest::newRow("1234.5, 2 decimals") << Probe([] { return MetricValue(1234.5).toString(2); }) << "1,234.50" << "";
    QTest::newRow("-1234567.891, 0 decimals") << Probe([] { return MetricValue(-1234567.891).toString(0); })
                                              << "-1,234,568" << "";
    // Integers ignore the number of decimals and get no commas: 1234 stays "1234", where the
    // double above became "1,234.50".
    QTest::newRow("unsigned 1234, 2 decimals") << Probe([] { return MetricValue(1234u).toString(2); }) << "1234"
                                               << "";
    QTest::newRow("signed, 2 decimals") << Probe([] { return MetricValue(-1234567).toString(2); }) << "-1234567"
                                        << "";
    QTest::newRow("undefined, 2 decimals") << Probe([] { return MetricValue().toString(2); }) << "<undefined>"
                                           << "";
    // Seven digits before the point do not fit into four significant ones, so the text switches to
    // exponent form, rounded to 1.235.
    QTest::newRow("1234567.5, 4 significant") << Probe([] { return MetricValue(1234567.5).toStringSignificant(4); })
                                              << "1.235e+06" << "";
    // Six digits are enough for 1234.5, so it is written out with a comma and without padding
    // zeros.
    QTest::newRow("1234.5, 6 significant") << Probe([] { return MetricValue(1234.5).toStringSignificant(6); })
                                           << "1,234.5" << "";
    // An integer is never shortened: all four digits stay although two were asked for.
    QTest::newRow("unsigned, 2 significant") << Probe([] { return MetricValue(1234u).toStringSignificant(2); })
                                             << "1234" << "";
    // A double is refused even when it is whole; the result is an empty text and a warning.
    QTest::newRow("integer text of a double") << Probe([] { return MetricValue(2.0).toIntegerString(); }) << ""
                                              << "invalid type conversion";
    QTest::newRow("integer text of a signed value") << Probe([] { return MetricValue(-7).toIntegerString(); })
                                                    << "-7" << "";
}

// The test class is declared in a .cpp file with Q_OBJECT, so its moc code has to be included
// after the class definition.
CORVETH_TEST_GUILESS_MAIN(MetricValueTest)
#include "tst_metricvalue.moc"
