// View modes and their words, the per-item records of a variable model
// (settings, drag records and their stream form, comparison counts and
// ranges) and the sparkline drawn from a value summary.

#include "debugger/gui/variables/variablesparkline.h"
#include "debugger/gui/variables/variableviewmode.h"
#include "debugger/gui/variables/variableviewsettings.h"
#include "protocol/replies/statisticsresponse.h"
#include "protocol/replies/valuesummary.h"
#include "testmain.h"

#include <QDataStream>
#include <QImage>
#include <QtTest>

#include <limits>

namespace {

// Resizes to BucketCount first, since buckets are then overwritten in place; those past the given
// ones stay as resize left them. The texts are set apart from the numbers, so a summary can carry
// low and high texts without a single numeric bucket.
ValueSummary summaryOf(const QVector<SummaryBucket> &buckets, const QString &low = QStringLiteral("1"),
                       const QString &high = QStringLiteral("2"))
{
    ValueSummary summary;
    summary.resize(ValueSummary::BucketCount);
    for (int i = 0; i < buckets.size(); ++i)
        summary.bucket(i) = buckets.at(i);
    summary.setTexts(low, high);
    return summary;
}

// minMaxSet has to accompany the two numbers: it marks the bucket as having a range, which a
// bucket that holds only errors leaves unset.
SummaryBucket numbers(double min, double max)
{
    SummaryBucket bucket;
    bucket.min = min;
    bucket.max = max;
    bucket.minMaxSet = true;
    return bucket;
}

// Column x of the picture from the top: '.' background, 'k' black, 'r' red.
QString column(const QPixmap &pixmap, int x)
{
    const QImage image = pixmap.toImage();
    QString text;
    for (int y = 0; y < image.height(); ++y) {
        // The match is exact and includes alpha, because qRgb gives opaque colours. A transparent,
        // grey or blended pixel therefore reads as '.'.
        const QRgb pixel = image.pixel(x, y);
        text += pixel == qRgb(0, 0, 0) ? 'k' : pixel == qRgb(255, 0, 0) ? 'r' : '.';
    }
    return text;
}

} // namespace

// QtTest runs the private slots as tests. A slot ending in _data fills the table for the slot of
// the same name, which then runs once per row.
class TestVariableRecords : public QObject
{
    Q_OBJECT

private slots:
    void viewModeWordsLabelsAndLetters_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("letter");
        // Default is -1, below the real modes that count from 0, and it is the one mode here
        // without a format letter.
        QTest::newRow("default") << -1 << "default" << "Default" << "";
        QTest::newRow("integer") << 0 << "integer" << "Integer" << "d";
        QTest::newRow("hexadecimal") << 1 << "hexadecimal" << "Hexadecimal" << "x";
        QTest::newRow("binary") << 2 << "binary" << "Binary" << "t";
        QTest::newRow("octal") << 3 << "octal" << "Octal" << "o";
        QTest::newRow("float") << 4 << "float" << "Float" << "f";
        QTest::newRow("raw") << 5 << "raw" << "Raw" << "z";
        QTest::newRow("address") << 6 << "address" << "Address" << "a";
    }
    void viewModeWordsLabelsAndLetters()
    {
        QFETCH(int, mode);
        QFETCH(QString, word);
        QCOMPARE(viewModeName(mode), word);
        // Checks the reverse direction too, so a word that is changed in one function but not in
        // the other fails here.
        QCOMPARE(viewModeFromName(word), mode);
        QTEST(viewModeDisplayName(mode), "label");
        QTEST(viewModeFormatLetter(mode), "letter");
    }

    // Each expected warning is announced before the call that prints it, as QtTest fails a test
    // whose announced message never arrives. An unknown word falls back to -1, the default mode,
    // while an unknown number gives an empty text. The numbers tried, -2 and 7, lie just outside
    // the range -1 to 6.
    void unknownViewModesWarnAndFallBack()
    {
        QTest::ignoreMessage(QtWarningMsg, "View mode 'Hexadecimal'' not recognised.");
        // Words are matched with regard to case: "hexadecimal" is mode 1, but the capitalised
        // label is not accepted as a word.
        QCOMPARE(viewModeFromName(QStringLiteral("Hexadecimal")), -1);
        QTest::ignoreMessage(QtWarningMsg, "View mode '7'' not recognised.");
        QCOMPARE(viewModeName(7), QString());
        QTest::ignoreMessage(QtWarningMsg, "View mode '-2'' not recognised.");
        QCOMPARE(viewModeDisplayName(-2), QString());
    }

    // The expression only says which item a record belongs to, so setting it alone keeps the
    // record default. Integer is a mode of its own, distinct from Default, and counts as an
    // override just as a vector does.
    void settingsAreDefaultOnlyWithoutAnyOverride()
    {
        VariableDragSettings record;
        record.setExpression(QStringLiteral("x"));
        QVERIFY(record.isDefault());
        record.setViewMode(ViewModeInteger);
        QVERIFY(!record.isDefault());
        VariableViewSettings settings;
        settings.setVector(3);
        QVERIFY(!settings.isDefault());
    }

    void dragRecordsRoundTripInTheirStreamOrder()
    {
        VariableDragSettings record;
        record.setExpression(QStringLiteral("a.b"));
        record.setOverrideType(QStringLiteral("long *"));
        record.setOverrideLanguage(3);
        record.setViewMode(ViewModeOctal);
        record.setVector(12);
        QByteArray bytes;
        {
            // The inner block ends the writing stream before the bytes are read back.
            QDataStream out(&bytes, QIODevice::WriteOnly);
            out << record;
        }
        // Reads the bytes field by field, without the record's own operator. If both stream
        // operators changed alike, the round trip further down would still pass; moving the vector
        // ahead of the two other numbers, for instance, would fail here.
        QDataStream fields(bytes);
        QString expression, type;
        qint32 language, mode, vector;
        fields >> expression >> type >> language >> mode >> vector;
        QCOMPARE(QStringList({expression, type}), QStringList({"a.b", "long *"}));
        // The first 3 is the language set above, the second is the octal view mode, and 12 is the
        // vector.
        QCOMPARE(QList<int>({language, mode, vector}), QList<int>({3, 3, 12}));

        VariableDragSettings back;
        QDataStream in(bytes);
        in >> back;
        QCOMPARE(back.expression(), record.expression());
        QCOMPARE(back.overrideType(), record.overrideType());
        QCOMPARE(back.overrideLanguage(), 3);
        QCOMPARE(back.viewMode(), int(ViewModeOctal));
        QCOMPARE(back.vector(), 12);
    }

    void comparisonCountsFromStatistics_data()
    {
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("baseline");
        QTest::addColumn<unsigned>("equal");
        QTest::addColumn<unsigned>("compared");
        // 5 matching of 8, 2 of them errors: compared = 8 - 2.
        QTest::newRow("errors below") << QStringList{"1", "1", "1", "1", "1", "2", "<e>", "<e>"} << "1" << 5u << 6u;
        // 5 matching of 8, 3 errors: no more than the matching ones.
        QTest::newRow("matching larger") << QStringList{"1", "1", "1", "1", "1", "<e>", "<e>", "<e>"} << "1" << 5u
                                         << 5u;
        // Without a single match both counts are 0, although two values less no errors would leave
        // 2.
        QTest::newRow("none matching") << QStringList{"2", "3"} << "1" << 0u << 0u;
    }
    void comparisonCountsFromStatistics()
    {
        QFETCH(QStringList, values);
        QFETCH(QString, baseline);
        StatisticsResponse statistics;
        statistics.setBaselineText(baseline);
        // Every value is added by a call of its own, so the five "1" entries of a row are what
        // make an equal count of 5.
        for (const QString &value : values)
            statistics.addValueText(value, 1, false);
        VariableItemData data;
        data.setStatistics(statistics);
        QTEST(data.equalCount(), "equal");
        QTEST(data.comparedCount(), "compared");
    }

    void rangeTextNeedsNumbersAndDistinctTexts()
    {
        VariableItemData data;
        // The texts 1 and 9 differ, but no bucket has numbers, so there is no range to name.
        data.setValueSummary(summaryOf({}, QStringLiteral("1"), QStringLiteral("9")));
        QCOMPARE(data.rangeText(), QString());
        // The item keeps the transparent default picture here. A sparkline built directly from a
        // summary without numbers is grey instead, as the next test shows.
        QCOMPARE(data.sparkline().toImage(), VariableSparkline().toImage());
        data.setValueSummary(summaryOf({numbers(1, 9)}, QStringLiteral("1"), QStringLiteral("9")));
        QCOMPARE(data.rangeText(), QStringLiteral("from 1 to 9"));
        // Numbers are present this time, but both ends read "4", and a range from 4 to 4 is left
        // out.
        data.setValueSummary(summaryOf({numbers(4, 4)}, QStringLiteral("4"), QStringLiteral("4")));
        QCOMPARE(data.rangeText(), QString());
    }

    void emptySparklineIsTransparentAtTheSameSize()
    {
        const VariableSparkline empty;
        // 26 columns are 24 for the data plus one blank column at each side, which is why the
        // tests below expect background in columns 0 and 25.
        QCOMPARE(empty.size(), QSize(26, 13));
        QCOMPARE(empty.toImage().pixelColor(5, 5).alpha(), 0);
        const VariableSparkline grey(summaryOf({}));
        QCOMPARE(grey.size(), QSize(26, 13));
        QCOMPARE(grey.toImage().pixel(5, 5), qRgb(240, 240, 240));
    }

    void sparklineColumns()
    {
        SummaryBucket errorsOnly;
        errorsOnly.errors = true;
        // Two entries: columns 1-12 show the first, 13-24 the second.
        const VariableSparkline line(summaryOf({numbers(0, 12), errorsOnly}));
        QCOMPARE(column(line, 0), QString(13, '.'));
        QCOMPARE(column(line, 12), QString(13, 'k'));       // 0..12 over 0..12: the whole height
        QCOMPARE(column(line, 13), QString("......r......")); // errors alone: a red dot in the middle
        QCOMPARE(column(line, 25), QString(13, '.'));

        const double inf = std::numeric_limits<double>::infinity();
        // Three entries share the 24 columns, 8 each: 1-8, 9-16 and 17-24. Infinities don't
        // stretch the scale, whose finite ends are 5 and 6. So 5 lies on the bottom row and the
        // first entry fills just that row, while 6 lies on the top row and the third entry fills
        // just that one.
        const VariableSparkline infinite(summaryOf({numbers(-inf, 5), numbers(-inf, inf), numbers(6, inf)}));
        QCOMPARE(column(infinite, 1), QString("............k"));  // from minus infinity: bottom row
        QCOMPARE(column(infinite, 9), QString(13, 'k'));         // minus to plus infinity: full height
        QCOMPARE(column(infinite, 24), QString("k............")); // to plus infinity: top row

        // The same value everywhere: dots in the middle row.
        QVector<SummaryBucket> same(24, numbers(3, 3));
        // With 24 entries each gets one column. Minimum and maximum are both 3, which leaves no
        // height to scale by, so the dot goes to row 6 of rows 0 to 12.
        const VariableSparkline flat(summaryOf(same, QStringLiteral("3"), QStringLiteral("3")));
        for (int x = 1; x <= 24; ++x)
            QCOMPARE(column(flat, x), QString("......k......"));
    }
};

// The include below brings in the meta-object code, needed because the Q_OBJECT class is declared
// in a source file and not in a header.
CORVETH_TEST_MAIN(TestVariableRecords)
#include "tst_variablerecords.moc"
