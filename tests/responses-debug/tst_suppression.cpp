// Memory-error suppressions: the texts sent to the backend and the
// equality by which the settings skip an entry they already hold.

#include "protocol/replies/suppression.h"
#include "testmain.h"

#include <QTest>

// Builds suppressions from a frame and a Position, then compares their texts and their equality.
// Both leave out the column and the last Position argument. The text rows are data driven; the
// equality slot changes one aspect at a time against a common base.
class TestSuppression : public QObject
{
    Q_OBJECT

private slots:
    void texts_data();
    void texts();
    void equality();
};

void TestSuppression::texts_data()
{
    QTest::addColumn<int>("frame");
    QTest::addColumn<QString>("function");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("text");
    QTest::newRow("with file") << 2 << "main" << "a.c" << "2,main,a.c,10";
    QTest::newRow("without file") << 2 << "main" << "" << "2,main";
    // Commas in the function are not escaped, so splitting the text at commas does not give the
    // fields back.
    QTest::newRow("comma in function") << 0 << "operator,(A, B)" << "/src/x.cpp" << "0,operator,(A, B),/src/x.cpp,10";
}

void TestSuppression::texts()
{
    QFETCH(int, frame);
    QFETCH(QString, function);
    QFETCH(QString, file);
    QFETCH(QString, text);
    const Suppression suppression(frame, Position(function, file, 10, 3, 0x400));
    QVERIFY(!suppression.isNull());
    QCOMPARE(suppression.toText(), text);
}

void TestSuppression::equality()
{
    const Suppression null;
    QVERIFY(null.isNull());
    QCOMPARE(null.toText(), QStringLiteral("-1,"));

    const Suppression a(1, Position(QStringLiteral("f"), QStringLiteral("a.c"), 10, 3, 0x10));
    // Differs in column and last argument only, so it must still equal the base.
    const Suppression otherColumn(1, Position(QStringLiteral("f"), QStringLiteral("a.c"), 10, 7, 0x20));
    const Suppression otherFrame(2, Position(QStringLiteral("f"), QStringLiteral("a.c"), 10, 3, 0x10));
    const Suppression otherLine(1, Position(QStringLiteral("f"), QStringLiteral("a.c"), 11, 3, 0x10));
    const Suppression otherFunction(1, Position(QStringLiteral("g"), QStringLiteral("a.c"), 10, 3, 0x10));
    QVERIFY(a == a);
    QVERIFY(a == otherColumn);
    QVERIFY(a != otherFrame);
    QVERIFY(a != otherLine);
    QVERIFY(a != otherFunction);
    // Order is kept, and a null suppression is written as "-1," rather than skipped.
    QCOMPARE(suppressionsToTexts({a, otherFrame, null}), QStringList({"1,f,a.c,10", "2,f,a.c,10", "-1,"}));
}

CORVETH_TEST_GUILESS_MAIN(TestSuppression)
#include "tst_suppression.moc"
