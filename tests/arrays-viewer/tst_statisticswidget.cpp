// The statistics panel: its eighteen rows, what "n/a" stands for, the number
// format, and the texts after a language change.

#include "debugger/gui/arrays/statisticswidget.h"
#include "protocol/replies/statisticsresponse.h"
#include "replyreading.h"
#include "testmain.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFormLayout>
#include <QLabel>
#include <QtTest>

namespace {

// Feeds StatisticsWidget panels with replies built from short field lists and compares the texts
// their value labels show. statistics() turns a list into a StatisticsResponse, setStatistics()
// hands it to a panel, and shownValues() reads the labels back in the order of valueNames. A
// position in an expected list therefore means the row at the same position here, so a change of
// order has to be made in the expected lists too.
const QStringList valueNames = {
    QStringLiteral("statsCount"),     QStringLiteral("statsFiltered"),     QStringLiteral("statsErrors"),
    QStringLiteral("statsAggregate"), QStringLiteral("statsNumerical"),    QStringLiteral("statsSum"),
    QStringLiteral("statsMin"),       QStringLiteral("statsMax"),          QStringLiteral("statsRange"),
    QStringLiteral("statsMean"),      QStringLiteral("statsVar"),          QStringLiteral("statsNan"),
    QStringLiteral("statsNegNan"),    QStringLiteral("statsInf"),          QStringLiteral("statsNegInf"),
    QStringLiteral("statsLessThanZero"), QStringLiteral("statsEqualZero"), QStringLiteral("statsGreaterThanZero")};

// A "statistics" reply with the children given ("count=1;total=2.5").
QExplicitlySharedDataPointer<StatisticsResponse> statistics(const QString &fields)
{
    QString body;
    // "count=1;total=2.5" becomes a count element holding 1 and a total element holding 2.5. Each
    // field needs its "=", as the second part is read unconditionally, and values go in unescaped,
    // so they should stay plain numbers.
    for (const QString &field : fields.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QStringList parts = field.split(QLatin1Char('='));
        body += QStringLiteral("<%1>%2</%1>").arg(parts.at(0), parts.at(1));
    }
    return ReplyReading::fromText<StatisticsResponse>(
        QStringLiteral("<response name=\"statistics\" uid=\"1\" nodes=\"0\">%1</response>").arg(body));
}

QStringList repeated(int n, const QString &text)
{
    QStringList list;
    for (int i = 0; i < n; ++i)
        list << text;
    return list;
}

QStringList shownValues(const StatisticsWidget &panel)
{
    QStringList texts;
    for (const QString &name : valueNames)
        texts << panel.labelText(name);
    return texts;
}

} // namespace

class TestStatisticsWidget : public QObject
{
    Q_OBJECT

private slots:
    void aNewPanelShowsTheNamesAndNoValues();
    void rowsReadFromTheReply_data();
    void rowsReadFromTheReply();
    void aLanguageChangeResetsTheValues();
};

void TestStatisticsWidget::aNewPanelShowsTheNamesAndNoValues()
{
    StatisticsWidget panel;
    QCOMPARE(panel.objectName(), QStringLiteral("StatisticsWidget"));
    QCOMPARE(panel.windowTitle(), QStringLiteral("Statistics"));
    auto *form = panel.findChild<QFormLayout *>(QStringLiteral("formLayout"));
    QVERIFY(form);
    QCOMPARE(form->rowCount(), 18);
    QStringList names;
    // The names are read through the layout, row by row, which pins the order on screen; the
    // values are looked up by object name and would not notice rows changing places.
    for (int row = 0; row < form->rowCount(); ++row)
        names << qobject_cast<QLabel *>(form->itemAt(row, QFormLayout::LabelRole)->widget())->text();
    QCOMPARE(names.join(QLatin1Char(' ')),
             QStringLiteral("Count: Not shown: Errors: Aggregate: Numerical: Sum: Minimum: Maximum: Range: Mean: "
                            "Variance: nan: -nan: inf: -inf: <0: =0: >0:"));
    QCOMPARE(panel.findChild<QLabel *>(QStringLiteral("label_10"))->toolTip(),
             QStringLiteral("Variance calculated is the population variance"));
    QCOMPARE(shownValues(panel), repeated(18, QString()));
    // Every value label is wide enough for "8.88888".
    auto *count = panel.findChild<QLabel *>(QStringLiteral("statsCount"));
    // Measured with the label's own font, so the expected width holds whatever font the platform
    // supplies.
    QCOMPARE(count->minimumWidth(), QFontMetrics(count->font()).horizontalAdvance(QStringLiteral("8.88888")));
}

// In the "errors and variance" row, Errors is 2 + 3 empty = 5, Range is 4 - 1 = 3, Mean is 10 / 4
// = 2.5, and Variance is 30 / 4 - 2.5 * 2.5 = 1.25. Dividing by 3 instead, as for a sample, would
// give 1.66667.
void TestStatisticsWidget::rowsReadFromTheReply_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QStringList>("expected");
    // Shown for Mean without any number and for Variance with fewer than two. Minimum and Maximum
    // do not use it when there are no numbers: they read inf and -inf, and their difference makes
    // Range -inf.
    const QString na = QStringLiteral("n/a");
    // With all 10 values filtered, only the first two rows keep their numbers. The other 16 read
    // "n/a" although the reply carries a numerical count and a total.
    QTest::newRow("all filtered") << QStringLiteral("count=10;filtered=10;numerical=10;total=55")
                                  << (QStringList{QStringLiteral("10"), QStringLiteral("10")} + repeated(16, na));
    // One number: its mean is itself, its range 0, and a variance needs two.
    QTest::newRow("one number")
        << QStringLiteral("count=1;numerical=1;total=2.5;squares=6.25;min=2.5;max=2.5;greatherthanzero=1")
        << QStringList{"1", "0", "0", "0", "1", "2.5", "2.5", "2.5", "0", "2.5", na, "0", "0", "0", "0", "0", "0", "1"};
    // 1234567 has seven digits, so it is rounded to 1.23457e+06. Fields left out of the reply,
    // such as the counts by sign, read 0.
    QTest::newRow("six significant digits")
        << QStringLiteral("count=1;numerical=1;total=1234567.0;squares=1;min=1234567;max=1234567")
        << QStringList{"1", "0", "0", "0", "1", "1.23457e+06", "1.23457e+06", "1.23457e+06", "0", "1.23457e+06",
                       na, "0", "0", "0", "0", "0", "0", "0"};
    // Errors count the empty values too; the variance is the population's.
    QTest::newRow("errors and variance")
        << QStringLiteral("count=9;errors=2;empty=3;numerical=4;total=10;squares=30;min=1;max=4;lessthanzero=0;"
                          "greatherthanzero=4;nans=1;negnans=2;infs=3;neginfs=4;aggregate=1;equalzero=5")
        << QStringList{"9", "0", "5", "1", "4", "10", "1", "4", "3", "2.5", "1.25", "1", "2", "3", "4", "0", "5", "4"};
    // No number among the values shown: no mean and no variance, not NaN.
    QTest::newRow("no numbers") << QStringLiteral("count=3;errors=3")
                                << QStringList{"3", "0", "3", "0", "0", "0", "inf", "-inf", "-inf", na, na,
                                               "0", "0", "0", "0", "0", "0", "0"};
}

void TestStatisticsWidget::rowsReadFromTheReply()
{
    QFETCH(QString, reply);
    QFETCH(QStringList, expected);
    // Kept in a variable because the panel is handed the bare pointer, which is valid only while a
    // shared pointer holds the response.
    auto response = statistics(reply);
    QVERIFY(response);
    StatisticsWidget panel;
    panel.setStatistics(response.data());
    QCOMPARE(shownValues(panel), expected);
    // Clearing brings back the blank texts of a new panel, not zeros, also after a row that showed
    // "n/a".
    panel.clear();
    QCOMPARE(shownValues(panel), repeated(18, QString()));
}

void TestStatisticsWidget::aLanguageChangeResetsTheValues()
{
    StatisticsWidget panel;
    auto response = statistics(QStringLiteral("count=4;numerical=4;total=8"));
    panel.setStatistics(response.data());
    // 8 / 4 = 2 proves that values were on show, so the zeros below come from the event.
    QCOMPARE(panel.labelText(QStringLiteral("statsMean")), QStringLiteral("2"));
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(&panel, &change);
    // Every row now reads "0", neither the old values nor the blanks that clear() leaves. Code
    // that wants the numbers back after a language change has to call setStatistics() again.
    QCOMPARE(shownValues(panel), repeated(18, QStringLiteral("0")));
    QCOMPARE(panel.findChild<QLabel *>(QStringLiteral("label"))->text(), QStringLiteral("Count:"));
}

CORVETH_TEST_MAIN(TestStatisticsWidget)
#include "tst_statisticswidget.moc"
