// The comparison's paged table: how rows map to pages, that a page not yet
// loaded is asked for once, what the cells of pointer values look like,
// and how the sort proxy orders values and process sets.

#include "debugger/gui/variables/cpcitemmodel.h"
#include "debugger/gui/variables/cpcsortfilterproxymodel.h"
#include "testmain.h"

#include <QBrush>
#include <QFont>
#include <QSignalSpy>
#include <QtTest>

namespace {

CPCVariableData row(const QString &text, const QString &processes, int kind = PointerNotPointer)
{
    return CPCVariableData{text, ProcessSet(processes), kind};
}

QVector<CPCVariableData> rows(int count, int first = 0)
{
    QVector<CPCVariableData> list;
    for (int i = 0; i < count; ++i)
        list << row(QString::number(first + i), QString::number(first + i));
    return list;
}

QStringList column(const QAbstractItemModel &model, int column)
{
    QStringList texts;
    for (int r = 0; r < model.rowCount(); ++r)
        texts << model.index(r, column).data().toString();
    return texts;
}

} // namespace

class TestCPCItemModel : public QObject
{
    Q_OBJECT

private slots:
    void pagesAddUpAndAreAskedForOnce()
    {
        CPCItemModel model;
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(model.pageCount(), 1);
        QVERIFY(model.hasMissingPages());

        QSignalSpy requests(&model, &CPCItemModel::requestPage);
        QSignalSpy arrived(&model, &CPCItemModel::newData);
        model.setPageCount(5, 3);
        QCOMPARE(model.rowCount(), 15);
        model.setPage(2, rows(7, 100));
        QCOMPARE(model.rowCount(), 19);
        QCOMPARE(arrived.count(), 1);
        QCOMPARE(arrived.first().first().toInt(), 2);

        // Pages 0 and 1 hold rows 0-5, page 2 rows 6-12, page 4 rows 16-18.
        QCOMPARE(model.index(6, 1).data().toString(), QStringLiteral("100"));
        QCOMPARE(model.index(12, 1).data().toString(), QStringLiteral("106"));
        QCOMPARE(model.rowData(12).text, QStringLiteral("106"));
        QVERIFY(requests.isEmpty());
        for (int i = 0; i < 3; ++i) {
            QVERIFY(!model.index(18, 1).data().isValid());
            QVERIFY(!model.index(16, 2).data(Qt::ToolTipRole).isValid());
        }
        QCOMPARE(requests.count(), 1);
        QCOMPARE(requests.first().first().toInt(), 4);
        // Reading the records never asks.
        QVERIFY(model.rowData(0).text.isNull());
        QVERIFY(model.rowData(0).processes.isEmpty());
        QVERIFY(model.rowData(-1).text.isNull());
        QVERIFY(model.rowData(19).text.isNull());
        QCOMPARE(requests.count(), 1);

        model.setPage(0, rows(2, 0));
        QCOMPARE(model.rowCount(), 18);
        QStringList texts;
        for (const CPCVariableData &record : model.allRows())
            texts << record.text;
        QCOMPARE(texts, QStringList({"0", "1", "100", "101", "102", "103", "104", "105", "106"}));
        QVERIFY(model.hasMissingPages());
        // A new page count forgets what was asked.
        model.setPageCount(2, 1);
        model.index(1, 1).data();
        QCOMPARE(requests.count(), 2);
        QCOMPARE(requests.last().first().toInt(), 1);
        model.clear();
        QCOMPARE(model.rowCount(), 0);
        QVERIFY(!model.allRanks());
    }

    void emptyPagesArePassedOver()
    {
        CPCItemModel model;
        model.setPageCount(3, 2);
        model.setPage(0, {});
        model.setPage(1, rows(1, 7));
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(model.index(0, 1).data().toString(), QStringLiteral("7"));
        QCOMPARE(model.rowData(0).text, QStringLiteral("7"));
    }

    void columnsFollowTheMode()
    {
        CPCItemModel model;
        QCOMPARE(model.columnCount(), 3);
        const QStringList headers = {model.headerData(0, Qt::Horizontal).toString(),
                                     model.headerData(1, Qt::Horizontal).toString(),
                                     model.headerData(2, Qt::Horizontal).toString()};
        QCOMPARE(headers, QStringList({"Location", "Values", "Processes"}));
        QVERIFY(!model.headerData(3, Qt::Horizontal).isValid());
        QVERIFY(!model.headerData(0, Qt::Vertical).isValid());

        // Without a session reporting OpenMP there is no fourth column.
        model.setMode(1);
        QCOMPARE(model.columnCount(), 3);
        QCOMPARE(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("Threads"));
        model.setPage(0, {row(QStringLiteral("5"), QStringLiteral("1-2"))});
        QVERIFY(!model.index(0, 3).isValid());

        model.setMode(2);
        QCOMPARE(model.mode(), 1);
        QCOMPARE(model.columnCount(), 3);
        QCOMPARE(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("Threads"));
    }

    void pointerCells_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("tip");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<bool>("italic");
        QTest::newRow("null") << 1 << "null pointer" << "Pointer" << QColor(Qt::darkBlue) << false;
        QTest::newRow("heap") << 3 << "heap" << "Pointer" << QColor(Qt::darkGreen) << false;
        QTest::newRow("freed heap") << 6 << "freed heap" << "Dangling pointer" << QColor(Qt::darkRed) << true;
        QTest::newRow("after freed heap") << 7 << "after freed heap" << "Dangling pointer" << QColor(Qt::darkRed)
                                          << true;
        QTest::newRow("stack") << 8 << "stack" << "Pointer" << QColor(Qt::black) << false;
    }

    void pointerCells()
    {
        QFETCH(int, kind);
        QFETCH(QString, location);
        QFETCH(QString, tip);
        QFETCH(QColor, colour);
        QFETCH(bool, italic);
        CPCItemModel model;
        model.setPage(0, {row(QStringLiteral("0x601010"), QStringLiteral("0-3"), kind)});
        for (int c = 0; c < 3; ++c) {
            const QModelIndex cell = model.index(0, c);
            QCOMPARE(cell.data(Qt::ToolTipRole).toString(), tip);
            QCOMPARE(cell.data(Qt::ForegroundRole).value<QBrush>().color(), colour);
            QCOMPARE(cell.data(Qt::FontRole).isValid(), italic);
            if (cell.data(Qt::FontRole).isValid())
                QVERIFY(cell.data(Qt::FontRole).value<QFont>().italic());
        }
        QCOMPARE(model.index(0, 0).data().toString(), location);
        QCOMPARE(model.index(0, 1).data().toString(), QStringLiteral("0x601010"));
        QVERIFY(!model.index(0, 1).data(Qt::EditRole).isValid());
    }

    void plainValuesHaveTextOnly()
    {
        CPCItemModel model;
        model.setPage(0, {row(QStringLiteral("42"), QStringLiteral("0-9999"))});
        const QModelIndex value = model.index(0, 1);
        QVERIFY(!value.data(Qt::ToolTipRole).isValid());
        QVERIFY(!value.data(Qt::ForegroundRole).isValid());
        QVERIFY(!value.data(Qt::FontRole).isValid());
        QCOMPARE(model.index(0, 0).data().toString(), QStringLiteral("not pointer"));
        QCOMPARE(model.index(0, 2).data().toString(), QStringLiteral("0-9999"));
    }

    void longProcessListsAreCut()
    {
        CPCItemModel model;
        ProcessSet every;
        for (int rank = 0; rank < 200; ++rank) {
            if (rank % 3 != 1)
                every.add(rank);
        }
        model.setPage(0, {CPCVariableData{QStringLiteral("1"), every, PointerNotPointer}});
        const QString text = model.index(0, 2).data().toString();
        const QString total = QStringLiteral("... (%1 total)").arg(every.size());
        QVERIFY2(text.startsWith(QStringLiteral("0,2-3,5-6")) && text.endsWith(total), qPrintable(text));
        QVERIFY2(text.size() <= 30 + total.size(), qPrintable(text));
    }

    void processSetsSortByTheirRanges_data()
    {
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("right");
        QTest::addColumn<bool>("less");
        QTest::newRow("{0} < {0,1}") << "0" << "0-1" << true;
        QTest::newRow("{0,1} < {1}") << "0-1" << "1" << true;
        QTest::newRow("{1} !< {0}") << "1" << "0" << false;
        QTest::newRow("{1,3} < {1,2}") << "1,3" << "1-2" << true;
        QTest::newRow("{1,2} !< {1,3}") << "1-2" << "1,3" << false;
        QTest::newRow("{} < {0}") << "" << "0" << true;
        QTest::newRow("equal") << "2-5,9" << "2-5,9" << false;
        QTest::newRow("prefix first") << "2-5" << "2-5,9" << true;
    }

    void processSetsSortByTheirRanges()
    {
        QFETCH(QString, left);
        QFETCH(QString, right);
        QFETCH(bool, less);
        QCOMPARE(CPCSortFilterProxyModel::processSetLess(ProcessSet(left), ProcessSet(right)), less);
    }

    void theProxySortsValuesNaturally()
    {
        CPCItemModel model;
        model.setPageCount(2, 2);
        model.setPage(0, {row(QStringLiteral("10"), QStringLiteral("1")), row(QStringLiteral("apple"), QStringLiteral("0")),
                          row(QStringLiteral("9"), QStringLiteral("0-1")), row(QStringLiteral("-2.5"), QStringLiteral("3"))});
        CPCSortFilterProxyModel proxy;
        proxy.setSourceModel(&model);
        QSignalSpy requests(&model, &CPCItemModel::requestPage);
        proxy.sort(1);
        // Sorting by value reads every row: the page not loaded is asked for
        // once and its rows sort as empty texts, after the numbers.
        QCOMPARE(requests.count(), 1);
        QCOMPARE(requests.first().first().toInt(), 1);
        QCOMPARE(column(proxy, 1), QStringList({"-2.5", "9", "10", "", "", "apple"}));

        model.setPage(1, {});
        proxy.sort(2);
        QCOMPARE(column(proxy, 1), QStringList({"apple", "9", "10", "-2.5"}));
        QCOMPARE(requests.count(), 1);
    }
};

CORVETH_TEST_MAIN(TestCPCItemModel)
#include "tst_cpcitemmodel.moc"
