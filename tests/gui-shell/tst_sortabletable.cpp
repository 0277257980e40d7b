// The table whose cells order as what they show, and its signal when the
// sort order flips.

#include "gui/sortabletable.h"

#include "testmain.h"

#include <QtTest>

#include <QHeaderView>

namespace {

// Reads the top-level rows in their present order, so the list shows the result of the last sort.
QStringList columnTexts(const QTreeWidget &table, int column)
{
    QStringList texts;
    for (int row = 0; row < table.topLevelItemCount(); ++row)
        texts.append(table.topLevelItem(row)->text(column));
    return texts;
}

// Clicks the header section of `column`, as a user changing the sort does.
void clickSortHeader(SortableTable &table, int column)
{
    QHeaderView *header = table.header();
    // The middle of the section keeps clear of its edges, where a press could start a resize. The
    // position is relative to the viewport, which is why the click goes there.
    const QPoint centre(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                        header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
}

} // namespace

// Covers which cell comes before which, the byte count kept beside a cell's text, and which
// changes of the header make the table sort.
class TestSortableTable : public QObject
{
    Q_OBJECT

private slots:
    void cellsOrderAsWhatTheyShow_data();
    void cellsOrderAsWhatTheyShow();
    void storedByteCounts();
    void onlyAnOrderFlipSortsAndSignals();
};

void TestSortableTable::cellsOrderAsWhatTheyShow_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    // Each pair is ordered as a text compare would order it the other way.
    QTest::newRow("byte sizes") << "999 B" << "2.00 kB";
    // The prefix outweighs the number: 20 million bytes come before 1.5 thousand million, though
    // "1" sorts before "2" as text.
    QTest::newRow("byte sizes, two prefixes") << "20.00 MB" << "1.50 GB";
    QTest::newRow("hexadecimal") << "0x2" << "0x1f";
    // The second value is 2 to the power 63, which would be negative as a signed 64-bit number and
    // sort first.
    QTest::newRow("hexadecimal, unsigned 64-bit") << "0x9" << "0x8000000000000000";
    QTest::newRow("decimal") << "9" << "10";
    QTest::newRow("negative decimals") << "-2" << "-1";
    // 3000000000 is above the 32-bit limit of 2147483647; wrapped round it would be -1294967296
    // and come before 400000000.
    QTest::newRow("decimals beyond int") << "400000000" << "3000000000";
    // Mixed forms fall back to the texts, whichever cell decides.
    QTest::newRow("hexadecimal beside decimal") << "0x10" << "9";
    // Capital B has code 66 and small a has 97; a comparison by language rules would put "apple"
    // first.
    QTest::newRow("texts by character codes") << "Banana" << "apple";
}

void TestSortableTable::cellsOrderAsWhatTheyShow()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    // Both insertion orders are tried, so a sort that does nothing cannot pass.
    for (const QStringList &inserted : {QStringList{first, second}, QStringList{second, first}}) {
        SortableTable table;
        for (const QString &text : inserted)
            (new SortableTableItem(&table))->setText(0, text);
        table.sortItems(0, Qt::AscendingOrder);
        QCOMPARE(columnTexts(table, 0), QStringList({first, second}));
        table.sortItems(0, Qt::DescendingOrder);
        QCOMPARE(columnTexts(table, 0), QStringList({second, first}));
    }
}

void TestSortableTable::storedByteCounts()
{
    SortableTable table;
    auto *item = new SortableTableItem(&table);
    item->setBytes(2, 1234567);
    // Prefixes are decimal: 1234567 / 1000000 is shown as 1.23.
    QCOMPARE(item->text(2), QStringLiteral("1.23 MB"));
    QCOMPARE(item->bytes(2), quint64(1234567));
    // A cell without a stored count gives 0, and so does column 7, which was never filled.
    QCOMPARE(item->bytes(0), quint64(0));
    QCOMPARE(item->bytes(7), quint64(0));
    // Setting a text by hand drops the stored count, so the cell no longer reports the old
    // 1234567.
    item->setText(2, QStringLiteral("n/a"));
    QCOMPARE(item->text(2), QStringLiteral("n/a"));
    QCOMPARE(item->bytes(2), quint64(0));
}

void TestSortableTable::onlyAnOrderFlipSortsAndSignals()
{
    SortableTable table;
    table.setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Size")});
    // Without clickable sections the header would ignore the clicks below and the indicator would
    // not move.
    table.header()->setSectionsClickable(true);
    table.header()->setSortIndicatorShown(true);
    const QList<QPair<QString, quint64>> rows = {{"apple", 2000}, {"Banana", 999}, {"cherry", 5}};
    for (const auto &row : rows) {
        auto *item = new SortableTableItem(&table);
        item->setText(0, row.first);
        item->setBytes(1, row.second);
    }
    QSignalSpy changed(&table, &SortableTable::orderChanged);
    table.show();
    QVERIFY(QTest::qWaitForWindowExposed(&table));

    // The first order always sorts.
    table.sortItems(0, Qt::AscendingOrder);
    QCOMPARE(changed.count(), 1);
    // Ordered by character codes, so the capital B leads.
    QCOMPARE(columnTexts(table, 0), QStringList({"Banana", "apple", "cherry"}));

    // Another column, still ascending: nothing is sorted again.
    clickSortHeader(table, 1);
    QCOMPARE(table.header()->sortIndicatorSection(), 1);
    QCOMPARE(table.header()->sortIndicatorOrder(), Qt::AscendingOrder);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(columnTexts(table, 0), QStringList({"Banana", "apple", "cherry"}));

    // The same column again flips the order: sorted by it, and signalled.
    clickSortHeader(table, 1);
    QCOMPARE(table.header()->sortIndicatorOrder(), Qt::DescendingOrder);
    QCOMPARE(changed.count(), 2);
    // Ordered by the counts 2000, 999 and 5; as texts, descending, "999 B" would lead and "2.00
    // kB" come last.
    QCOMPARE(columnTexts(table, 1), QStringList({"2.00 kB", "999 B", "5 B"}));
}

CORVETH_TEST_MAIN(TestSortableTable)
#include "tst_sortabletable.moc"
