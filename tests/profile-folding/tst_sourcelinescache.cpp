#include "profiler/data/profile/sourcelinescache.h"
#include "testmain.h"

#include <QTest>

// Look-ups in the cache of source-line texts: the notices of an empty cache,
// of a file it does not know and of a line of 0 or less, and the texts of a
// finished read.
class SourceLinesCacheTest : public QObject
{
    Q_OBJECT

private slots:
    void emptyCacheAsksToWait_data();
    void emptyCacheAsksToWait();
    void lookUps_data();
    void lookUps();
    void laterTextWinsAndPositionsConvert();
    void shorterTextListLeavesLinesEmpty();
    void clearEmptiesTheCache();
};

void SourceLinesCacheTest::emptyCacheAsksToWait_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("line");
    QTest::newRow("a line") << "a.c" << 12;
    QTest::newRow("line 0") << "a.c" << 0;
    QTest::newRow("no file") << QString() << -1;
}

void SourceLinesCacheTest::emptyCacheAsksToWait()
{
    QFETCH(QString, file);
    QFETCH(int, line);
    const SourceLinesCache cache;
    QVERIFY(!cache.isValid());
    QCOMPARE(cache.lineText(file, line), QStringLiteral("Reading source files, please wait..."));
}

void SourceLinesCacheTest::lookUps_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("text");
    QTest::newRow("stored line") << "b.c" << 42 << "int x = 42;";
    QTest::newRow("line of the other file") << "a.c" << 7 << "return 7;";
    QTest::newRow("line not read") << "b.c" << 43 << "";
    QTest::newRow("unknown file")
        << "c.c" << 42 << "Cache of source file lines needs regenerating: c.c not found.";
    QTest::newRow("other letter case")
        << "B.c" << 42 << "Cache of source file lines needs regenerating: B.c not found.";
    QTest::newRow("line 0") << "b.c" << 0 << "invalid line number";
    QTest::newRow("negative line") << "a.c" << -3 << "invalid line number";
}

void SourceLinesCacheTest::lookUps()
{
    QFETCH(QString, file);
    QFETCH(int, line);
    QFETCH(QString, text);
    // b.c is file 1: line 42 encodes as 42000001.
    const SourceLinesCache cache({"a.c", "b.c"}, {qint64(42000001), qint64(7000000)},
                                 {"int x = 42;", "return 7;"});
    QVERIFY(cache.isValid());
    QCOMPARE(cache.lineText(file, line), text);
}

void SourceLinesCacheTest::laterTextWinsAndPositionsConvert()
{
    // A position met twice keeps the later text; positions given as other
    // variant types are converted, and one that does not convert counts as 0.
    const SourceLinesCache cache({"a.c"}, {qint64(3000000), QVariant(3000000), QVariant(QStringLiteral("2000000")),
                                           QVariant(QStringLiteral("junk"))},
                                 {"first", "second", "two", "zero"});
    QCOMPARE(cache.lineText("a.c", 3), QStringLiteral("second"));
    QCOMPARE(cache.lineText("a.c", 2), QStringLiteral("two"));
    QCOMPARE(cache.lineCount(), 3);
}

void SourceLinesCacheTest::shorterTextListLeavesLinesEmpty()
{
    const SourceLinesCache cache({"a.c"}, {qint64(1000000), qint64(2000000)}, {"one"});
    QCOMPARE(cache.lineText("a.c", 1), QStringLiteral("one"));
    QCOMPARE(cache.lineText("a.c", 2), QString());
}

void SourceLinesCacheTest::clearEmptiesTheCache()
{
    SourceLinesCache cache({"a.c"}, {qint64(1000000)}, {"one"});
    const SourceLinesCache copy = cache;
    cache.clear();
    QVERIFY(!cache.isValid());
    QVERIFY(cache.files().isEmpty());
    QCOMPARE(cache.lineText("a.c", 1), QStringLiteral("Reading source files, please wait..."));
    // Copies are values: the earlier copy still answers.
    QCOMPARE(copy.lineText("a.c", 1), QStringLiteral("one"));
}

CORVETH_TEST_GUILESS_MAIN(SourceLinesCacheTest)
#include "tst_sourcelinescache.moc"
