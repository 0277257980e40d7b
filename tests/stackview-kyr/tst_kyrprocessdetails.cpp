// The process details window: what its rows show, numeric sorting of the
// rank and process id columns, and the lazy filling on show.

#include "modelsession.h"

#include "debugger/gui/processes/kyrprocessdetails.h"
#include "testmain.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QTableWidget>
#include <QtTest>

namespace {

// The texts of one column, top to bottom.
QStringList columnTexts(const QTableWidget *table, int column)
{
    QStringList texts;
    for (int row = 0; row < table->rowCount(); ++row)
        texts << (table->item(row, column) ? table->item(row, column)->text() : QString());
    return texts;
}

void showAndFill(KyrProcessDetails &details)
{
    details.show();
    QVERIFY(QTest::qWaitForWindowExposed(&details));
    QTRY_VERIFY(details.table()->item(0, 0) || details.table()->rowCount() == 0);
    QCoreApplication::processEvents();
}

} // namespace

class TestKyrProcessDetails : public QObject
{
    Q_OBJECT

private slots:
    void showsOneRowPerProcess()
    {
        ModelSession session(2);
        vprocessAt(0)->master()->setNames({QStringLiteral("node-a")});
        vprocessAt(0)->master()->setPid(4242);
        vprocessAt(0)->master()->setMainThread(QStringLiteral("main (a.c:3)"));
        vprocessAt(1)->master()->setMainThread(QStringLiteral("main (a.c:9)"));
        VProcess::markFinished(ProcessSet(1));

        KyrProcessDetails details(nullptr, "details");
        QCOMPARE(details.objectName(), QStringLiteral("details"));
        showAndFill(details);
        const QTableWidget *table = details.table();
        QCOMPARE(table->columnCount(), 4);
        QCOMPARE(table->horizontalHeaderItem(2)->text(), QStringLiteral("PID"));
        QCOMPARE(table->horizontalHeaderItem(3)->text(), QStringLiteral("Main Thread"));
        QCOMPARE(columnTexts(table, 0), QStringList({"0", "1"}));
        QCOMPARE(columnTexts(table, 1).first(), QStringLiteral("node-a"));
        QCOMPARE(columnTexts(table, 2).first(), QStringLiteral("4242"));
        QCOMPARE(columnTexts(table, 3), QStringList({"main (a.c:3)", "Finished"}));
    }

    // Ranks and process ids sort as numbers in both directions; negative
    // values (a process without debugger master has pid -1) sort below the
    // others and among themselves by value.
    void numericColumnsSortAsNumbers()
    {
        ModelSession session(5);
        const int ranks[] = {10, 2, 100, -1, -5};
        const int pids[] = {9, 100, -1, 20, -30};
        for (int i = 0; i < 5; ++i) {
            vprocessAt(i)->master()->setRank(ranks[i], false);
            vprocessAt(i)->master()->setPid(pids[i]);
        }
        KyrProcessDetails details(nullptr, "details");
        showAndFill(details);
        QTableWidget *table = details.table();
        QCOMPARE(columnTexts(table, 0), QStringList({"-5", "-1", "2", "10", "100"}));
        table->sortByColumn(0, Qt::DescendingOrder);
        QCOMPARE(columnTexts(table, 0), QStringList({"100", "10", "2", "-1", "-5"}));
        table->sortByColumn(2, Qt::AscendingOrder);
        QCOMPARE(columnTexts(table, 2), QStringList({"-30", "-1", "9", "20", "100"}));
        table->sortByColumn(2, Qt::DescendingOrder);
        QCOMPARE(columnTexts(table, 2), QStringList({"100", "20", "9", "-1", "-30"}));
    }

    // fill() only marks the table; it is read when the window is next
    // shown, once however often fill() was called.
    void fillsLazilyOnShow()
    {
        ModelSession session(2);
        KyrProcessDetails details(nullptr, "details");
        details.fill();
        details.fill();
        QCOMPARE(details.table()->rowCount(), 0);
        QVERIFY(details.needsRefill());
        showAndFill(details);
        QVERIFY(!details.needsRefill());
        QCOMPARE(columnTexts(details.table(), 0), QStringList({"0", "1"}));

        // Shown again without a change: the same rows, no refill.
        vprocessAt(0)->master()->setPid(77);
        details.hide();
        showAndFill(details);
        QVERIFY(!columnTexts(details.table(), 2).contains(QStringLiteral("77")));

        details.hide();
        details.clear();
        QCOMPARE(details.table()->rowCount(), 2);
        QVERIFY(!details.table()->item(0, 0));
        showAndFill(details);
        QVERIFY(columnTexts(details.table(), 2).contains(QStringLiteral("77")));
    }

    void emptySessionShowsOnlyHeaders()
    {
        ModelSession session(0);
        KyrProcessDetails details(nullptr, "details");
        showAndFill(details);
        QCOMPARE(details.table()->rowCount(), 0);
        QCOMPARE(details.table()->columnCount(), 4);
    }

    void helpOpensItsPage()
    {
        KyrProcessDetails details(nullptr, "details");
        QSignalSpy help(&details, &KyrProcessDetails::launchAssistant);
        auto *box = details.findChild<QDialogButtonBox *>();
        QVERIFY(box);
        emit box->helpRequested();
        QCOMPARE(help.value(0).value(0).toString(),
                 QStringLiteral("kyr/variables_and_data/process_details.html#process-details"));
    }
};

CORVETH_TEST_MAIN(TestKyrProcessDetails)
#include "tst_kyrprocessdetails.moc"
