/*
 * Checks a bounded list of texts, most recent first, through its two ways in: addItem() puts a
 * text at the front and cuts the list to its capacity, while readConfigEntry() puts a text at the
 * row its key numbers. The rows are read back with stringList() and rowCount(), and toConfigMap()
 * gives the keys and values that readConfigEntry() takes again. Capacity binds addItem() alone, so
 * a list that was read may be longer until the next use. Each test builds its own models, so the
 * tests do not depend on their order.
 */
#include <QTest>

#include <QSignalSpy>

#include "config/recentlyuseditemsmodel.h"
#include "testmain.h"

class TestRecentlyUsedItemsModel : public QObject
{
    Q_OBJECT

private slots:
    void addItems_data();
    void addItems();
    void capacityDropsOldest();
    void configMapRoundTrip();
    void readEntries();
    void refusedKeys_data();
    void refusedKeys();
    void readingIgnoresCapacityUntilNextUse();
};

void TestRecentlyUsedItemsModel::addItems_data()
{
    QTest::addColumn<QStringList>("added");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("most recent first") << QStringList{"a", "b", "c"} << QStringList{"c", "b", "a"};
    QTest::newRow("used again moves to front") << QStringList{"a", "b", "a"} << QStringList{"a", "b"};
    QTest::newRow("top used again") << QStringList{"a", "b", "b"} << QStringList{"b", "a"};
    QTest::newRow("empty ignored") << QStringList{"a", "", "b", ""} << QStringList{"b", "a"};
    // Texts are compared without folding case or trimming, so these three stay separate rows.
    QTest::newRow("exact match only") << QStringList{"a", "A", "a "} << QStringList{"a ", "A", "a"};
    QTest::newRow("only empty") << QStringList{""} << QStringList();
}

void TestRecentlyUsedItemsModel::addItems()
{
    QFETCH(QStringList, added);
    QFETCH(QStringList, rows);
    RecentlyUsedItemsModel model(16);
    for (const QString &text : added)
        model.addItem(text);
    QCOMPARE(model.stringList(), rows);
}

void TestRecentlyUsedItemsModel::capacityDropsOldest()
{
    RecentlyUsedItemsModel model(16);
    QStringList expected;
    // One use more than fits: text17 ends up in front and text1, the oldest, is the one that
    // removeLast() takes off the expected list.
    for (int i = 1; i <= 17; ++i) {
        model.addItem(QStringLiteral("text%1").arg(i));
        expected.prepend(QStringLiteral("text%1").arg(i));
    }
    expected.removeLast();
    QCOMPARE(model.rowCount(), 16);
    QCOMPARE(model.stringList(), expected);

    // Re-using a text that is still held keeps the count.
    model.addItem(QStringLiteral("text2"));
    // The list held text17 down to text2. Moving text2 from the last row to the first drops
    // nothing and leaves text3 last.
    QCOMPARE(model.rowCount(), 16);
    QCOMPARE(model.stringList().first(), QStringLiteral("text2"));
    QCOMPARE(model.stringList().last(), QStringLiteral("text3"));

    // A list that can hold nothing stays empty; a negative capacity means the same.
    RecentlyUsedItemsModel none(0);
    none.addItem(QStringLiteral("a"));
    QCOMPARE(none.rowCount(), 0);
    RecentlyUsedItemsModel negative(-3);
    negative.addItem(QStringLiteral("a"));
    QCOMPARE(negative.rowCount(), 0);
}

void TestRecentlyUsedItemsModel::configMapRoundTrip()
{
    RecentlyUsedItemsModel empty(16);
    QVERIFY(empty.toConfigMap().isEmpty());

    RecentlyUsedItemsModel model(16);
    // The text with i = 12 is added last, so it is the first row and is written as item1; i = 1
    // becomes item12. Keys count from 1, and quotes and equals signs go into the map unescaped.
    for (int i = 1; i <= 12; ++i)
        model.addItem(QStringLiteral("-n %1 \"arg=x\"").arg(i));
    const QMap<QString, QString> map = model.toConfigMap();
    QCOMPARE(map.size(), 12);
    QCOMPARE(map.value(QStringLiteral("item1")), QStringLiteral("-n 12 \"arg=x\""));
    QCOMPARE(map.value(QStringLiteral("item12")), QStringLiteral("-n 1 \"arg=x\""));
    QVERIFY(!map.contains(QStringLiteral("item0")));

    // The map read back in any key order restores the same list.
    RecentlyUsedItemsModel restored(16);
    // QMap sorts its keys as text: item1, item10, item11, item12, item2 and so on. So item10
    // arrives when one row is held, and the padding for rows 2 to 9 is filled in afterwards.
    for (auto it = map.constBegin(); it != map.constEnd(); ++it)
        QVERIFY(restored.readConfigEntry(it.key(), it.value()));
    QCOMPARE(restored.stringList(), model.stringList());
}

void TestRecentlyUsedItemsModel::readEntries()
{
    RecentlyUsedItemsModel model(16);
    // In an empty list item3 needs two empty rows before it; item1 then replaces the first of them
    // instead of pushing the others down.
    QVERIFY(model.readConfigEntry(QStringLiteral("item3"), QStringLiteral("third")));
    QVERIFY(model.readConfigEntry(QStringLiteral("item1"), QStringLiteral("first")));
    QCOMPARE(model.stringList(), QStringList({"first", "", "third"}));

    // item0 is accepted and changes nothing; a repeated key replaces its row.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QVERIFY(model.readConfigEntry(QStringLiteral("item0"), QStringLiteral("zero")));
    QCOMPARE(changed.count() + inserted.count(), 0);
    // The key's number counts, not its spelling: item01 is row 1, the same as item1.
    QVERIFY(model.readConfigEntry(QStringLiteral("item01"), QStringLiteral("again")));
    QCOMPARE(model.stringList(), QStringList({"again", "", "third"}));

    // The padding row is filled by the next use, which also moves it to the front.
    model.addItem(QStringLiteral("new"));
    // Three rows become four; the empty row is still there, one place lower.
    QCOMPARE(model.stringList(), QStringList({"new", "again", "", "third"}));
}

void TestRecentlyUsedItemsModel::refusedKeys_data()
{
    QTest::addColumn<QString>("key");
    QTest::newRow("capital I") << "Item1";
    QTest::newRow("no number") << "item";
    QTest::newRow("sign") << "item-1";
    QTest::newRow("plus") << "item+1";
    QTest::newRow("trailing text") << "item1x";
    QTest::newRow("leading text") << "xitem1";
    QTest::newRow("blank") << "item 1";
    // A pattern ending in $ would also match before a final line feed, so the key has to be
    // matched to its very end.
    QTest::newRow("trailing line feed") << "item1\n";
    QTest::newRow("other key") << "executable";
    QTest::newRow("empty") << "";
    // Damaged files: numbers that do not fit or would pad absurdly.
    QTest::newRow("overflow") << "item99999999999999999999";
    // This number fits an int, so it is the limit on rows that refuses it, not the conversion. The
    // limit is 1000: item1000 is read in readingIgnoresCapacityUntilNextUse(), item1001 is not.
    QTest::newRow("huge") << "item2000000000";
    QTest::newRow("beyond limit") << "item1001";
}

void TestRecentlyUsedItemsModel::refusedKeys()
{
    QFETCH(QString, key);
    RecentlyUsedItemsModel model(16);
    // With a row already held, the test also shows that a refused key neither replaces a row nor
    // adds padding.
    model.addItem(QStringLiteral("kept"));
    QVERIFY(!model.readConfigEntry(key, QStringLiteral("value")));
    QCOMPARE(model.stringList(), QStringList({"kept"}));
}

void TestRecentlyUsedItemsModel::readingIgnoresCapacityUntilNextUse()
{
    RecentlyUsedItemsModel model(4);
    QVERIFY(model.readConfigEntry(QStringLiteral("item6"), QStringLiteral("six")));
    QVERIFY(model.readConfigEntry(QStringLiteral("item1000"), QStringLiteral("last")));
    QCOMPARE(model.rowCount(), 1000);
    // "six" moves from the sixth row to the front, and only then is the list cut from 1000 rows to
    // 4. Three padding rows remain behind it, and "last" is dropped.
    model.addItem(QStringLiteral("six"));
    QCOMPARE(model.stringList(), QStringList({"six", "", "", ""}));
}

CORVETH_TEST_MAIN(TestRecentlyUsedItemsModel)
#include "tst_recentlyuseditemsmodel.moc"
