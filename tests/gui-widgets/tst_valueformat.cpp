// Byte counts and metric units as texts: the prefixes, the rounding at the
// edges of a prefix, reading the texts back, and the unit scaling for
// plain, named, free-form and compound units.

#include "gui/valueformat.h"
#include "profiler/data/metricvalue.h"
#include "testmain.h"

#include <QtTest>

#include <limits>

// Checks three conversions between numbers and unit texts: formatSiBytes to text, parseSiBytes
// back to a count, and autoScaleUnit, which returns a new unit text and passes the matching scale
// out through a pointer. The tables feed one call per row, and the expected values sit mostly at
// edges such as rounding into the next prefix or leaving the 64-bit range. A displayed number is
// the value divided by the scale.
class TestValueFormat : public QObject
{
    Q_OBJECT

private slots:
    void formatsByteCounts_data()
    {
        QTest::addColumn<quint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << quint64(0) << "0 B";
        QTest::newRow("below a kilobyte") << quint64(999) << "999 B";
        QTest::newRow("one kilobyte") << quint64(1000) << "1.00 kB";
        QTest::newRow("megabytes") << quint64(1234567) << "1.23 MB";
        // 1.234999 MB is 1.23 with two decimals. Rounding to 1235 kB first and then again would
        // give 1.24.
        QTest::newRow("lower digits dropped, not rounded") << quint64(1234999) << "1.23 MB";
        QTest::newRow("just below the next prefix") << quint64(999994) << "999.99 kB";
        // 999.995 kB would round to 1000.00 kB, so the prefix has to be chosen with the rounding
        // in mind. One byte less, 999994, still gives 999.99 kB.
        QTest::newRow("rounds up into the next prefix") << quint64(999995) << "1.00 MB";
        QTest::newRow("gigabyte from below") << quint64(999999999) << "1.00 GB";
        // 2^64 - 1 is about 18.45 x 10^18, so the largest count still fits the E prefix.
        QTest::newRow("largest count") << std::numeric_limits<quint64>::max() << "18.45 EB";
    }
    void formatsByteCounts()
    {
        QFETCH(quint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(formatSiBytes(bytes), text);
    }

    void readsByteTextsBack_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<quint64>("bytes");
        QTest::newRow("plain bytes") << "512 B" << quint64(512);
        QTest::newRow("megabytes") << "1.50 MB" << quint64(1500000);
        QTest::newRow("kilobytes") << "2.50 kB" << quint64(2500);
        // The round trip keeps only the digits shown: 1234567 becomes "1.23 MB" and reads back as
        // 1230000.
        QTest::newRow("formatted text") << formatSiBytes(1234567) << quint64(1230000);
        // A text must be one number and one unit with a single blank between them. This row and
        // those down to "negative" break that form or its contents and read as 0.
        QTest::newRow("no blank") << "512B" << quint64(0);
        QTest::newRow("three parts") << "1 2 B" << quint64(0);
        // Two blanks in a row enclose an empty third part.
        QTest::newRow("two blanks") << "1  B" << quint64(0);
        QTest::newRow("unit not bytes") << "7 items" << quint64(0);
        QTest::newRow("lower-case b") << "7 kb" << quint64(0);
        QTest::newRow("number does not read") << "x MB" << quint64(0);
        QTest::newRow("unknown prefix") << "3 KiB" << quint64(0);
        QTest::newRow("negative") << "-5 B" << quint64(0);
        // A product too large for 64 bits is held at the largest count and does not wrap around.
        QTest::newRow("beyond 64 bits") << "99999 YB" << std::numeric_limits<quint64>::max();
        // 10^19 lies between 2^63 (about 9.22 x 10^18) and 2^64, so passing it through a signed
        // 64-bit number would spoil it.
        QTest::newRow("above 2^63 stays positive") << "10000000000000000000 B" << quint64(10000000000000000000ull);
    }
    void readsByteTextsBack()
    {
        QFETCH(QString, text);
        QFETCH(quint64, bytes);
        QCOMPARE(parseSiBytes(text), bytes);
    }

    void scalesUnits_data()
    {
        QTest::addColumn<QString>("unit");
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("decimal");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("scale");
        // The value is shown as 1536 / 1024 = 1.5 KiB; with the decimal flag in the next row it is
        // 1.536 kB.
        QTest::newRow("bytes take binary prefixes") << "B" << 1536.0 << false << "KiB" << 1024.0;
        QTest::newRow("bytes with decimal prefixes") << "B" << 1536.0 << true << "kB" << 1000.0;
        // The singular is used for a magnitude of exactly one, whatever the sign.
        QTest::newRow("one byte by name") << "bytes" << 1.0 << false << "byte" << 1.0;
        QTest::newRow("minus one is singular") << "bytes" << -1.0 << false << "byte" << 1.0;
        QTest::newRow("two bytes after one") << "bytes" << 2.0 << false << "bytes" << 1.0;
        QTest::newRow("bytes by name") << "bytes" << 3072.0 << false << "kibibytes" << 1024.0;
        // 0.0005 / 1e-6 = 500 microseconds. The short form "s" below is not scaled down.
        QTest::newRow("small seconds by name") << "seconds" << 0.0005 << false << "microseconds" << 1e-6;
        QTest::newRow("small seconds, decimal") << "seconds" << 0.0005 << true << "microseconds" << 1e-6;
        QTest::newRow("small s stays") << "s" << 0.0005 << false << "s" << 1.0;
        QTest::newRow("no kiloseconds") << "seconds" << 7200.0 << false << "seconds" << 1.0;
        QTest::newRow("zero seconds") << "seconds" << 0.0 << false << "seconds" << 1.0;
        QTest::newRow("below one stays") << "W" << 0.5 << false << "W" << 1.0;
        // The scale is relative to the unit given, not to the base unit: 1500 kW / 1000 = 1.5 MW.
        QTest::newRow("prefixed unit moves up") << "kW" << 1500.0 << false << "MW" << 1000.0;
        QTest::newRow("milliseconds down") << "ms" << 2.0 << false << "ms" << 1.0;
        QTest::newRow("watt-hours") << "Wh" << 2500.0 << true << "kWh" << 1000.0;
        QTest::newRow("kilowatts by name") << "kilowatts" << 3000.0 << false << "megawatts" << 1000.0;
        // Only the part before the slash takes a prefix, and the part after it becomes singular: 2
        // kibibytes/second.
        QTest::newRow("rate") << "bytes/seconds" << 2048.0 << false << "kibibytes/second" << 1024.0;
        QTest::newRow("free-form unit") << "samples" << 2500000.0 << false << "M samples" << 1e6;
        QTest::newRow("percent") << "%" << 5000.0 << true << "k %" << 1000.0;
        // The leading "k" is read as a prefix and raised: 5000 k samples are 5 M samples.
        QTest::newRow("prefix word before free-form unit") << "k samples" << 5000.0 << false << "M samples" << 1000.0;
        // With more than one slash there is no unit to return: the text is empty and the scale
        // stays 1.
        QTest::newRow("two slashes") << "a/b/c" << 5000.0 << false << "" << 1.0;
    }
    void scalesUnits()
    {
        QFETCH(QString, unit);
        QFETCH(double, value);
        QFETCH(bool, decimal);
        QFETCH(QString, text);
        QFETCH(double, scale);
        // No row expects a negative scale, so a call that leaves the output untouched fails the
        // comparison below.
        double actual = -1.0;
        QCOMPARE(autoScaleUnit(unit, MetricValue(value), decimal, &actual), text);
        QCOMPARE(actual, scale);
    }

    void integerValuesScaleAsTheirNumbers()
    {
        double scale = 0;
        // 2^63 / 1024^6 = 2^63 / 2^60 = 8, so the value reads as 8 EiB.
        QCOMPARE(autoScaleUnit(QStringLiteral("B"), MetricValue(quint64(1) << 63), false, &scale),
                 QStringLiteral("EiB"));
        QCOMPARE(scale, std::pow(1024.0, 6));
        // The prefix follows the magnitude, so a negative count scales too: -3072 / 1024 = -3 KiB.
        QCOMPARE(autoScaleUnit(QStringLiteral("B"), MetricValue(qint64(-3072)), false, &scale), QStringLiteral("KiB"));
        QCOMPARE(scale, 1024.0);
    }
};

CORVETH_TEST_MAIN(TestValueFormat)
#include "tst_valueformat.moc"
