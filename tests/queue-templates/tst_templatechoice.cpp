/*
 * Checks which position TemplateWidget::choiceIndex() gives a value in text split at "|", with -1
 * for no match. The data slot fills a table, and the slot of the same name fetches one row per run
 * and compares the index.
 */
#include <QTest>

#include "debugger/gui/sessiondialogs/templatewidget.h"
#include "testmain.h"

class TestTemplateChoice : public QObject
{
    Q_OBJECT
private slots:
    void choiceIndex_data();
    void choiceIndex();
};

void TestTemplateChoice::choiceIndex_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("options");
    QTest::addColumn<QString>("values");
    QTest::addColumn<int>("index");

    QTest::newRow("quoted piece") << "b c" << "a|\"b c\"|d" << "" << 1;
    QTest::newRow("first") << "a" << "a|b" << "" << 0;
    QTest::newRow("absent") << "x" << "a|b" << "" << -1;
    QTest::newRow("case-sensitive") << "A" << "a|b" << "" << -1;
    // "b" is at 1 in the options, but the filled values text is searched instead, so the answer is
    // -1.
    QTest::newRow("values win over options") << "b" << "a|b" << "1|2" << -1;
    QTest::newRow("value found in values") << "2" << "a|b" << "1|2" << 1;
    QTest::newRow("empty piece is a choice") << "" << "a||b" << "" << 1;
    QTest::newRow("empty value, no empty piece") << "" << "a|b" << "" << -1;
    QTest::newRow("empty options text is one empty choice") << "" << "" << "" << 0;
    QTest::newRow("quoted empty piece") << "" << "a|\"\"" << "" << 1;
    // Stripping one pair from ""b"" leaves "b" with its quotes, which equals the value at index 1.
    QTest::newRow("only one pair removed") << "\"b\"" << "a|\"\"b\"\"" << "" << 1;
    QTest::newRow("opening quote alone kept") << "\"b" << "a|\"b" << "" << 1;
    // The single quote counts as opening and closing at once, so nothing is left to compare.
    QTest::newRow("lone quote unquotes to empty") << "" << "a|\"" << "" << 1;
    QTest::newRow("lone quote does not match itself") << "\"" << "a|\"" << "" << -1;
    QTest::newRow("first of duplicates") << "b" << "b|a|b" << "" << 0;
}

void TestTemplateChoice::choiceIndex()
{
    QFETCH(QString, value);
    QFETCH(QString, options);
    QFETCH(QString, values);
    QFETCH(int, index);
    QCOMPARE(TemplateWidget::choiceIndex(value, options, values), index);
}

CORVETH_TEST_APPLESS_MAIN(TestTemplateChoice)
#include "tst_templatechoice.moc"
