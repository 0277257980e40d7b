// The progress window of the current-memory-usage view: the percentage it
// shows for a fraction, and that only a complete gathering closes it.

#include "debugger/gui/memory/progressdialog.h"
#include "testmain.h"

#include <QtTest>

// Each data row drives a fresh dialog through show, progress and reset, so no state passes between
// rows.
class TestProgressDialog : public QObject
{
    Q_OBJECT

private slots:
    void fractionsBecomePercentages_data()
    {
        QTest::addColumn<double>("fraction");
        QTest::addColumn<int>("value");
        QTest::addColumn<bool>("open");
        QTest::newRow("half") << 0.5 << 50 << true;
        // 0.999 of 100 is 99.9 and must show as 99: the fraction is cut, not rounded, so 100 is
        // kept for a complete gathering.
        QTest::newRow("almost") << 0.999 << 99 << true;
        QTest::newRow("all") << 1.0 << 100 << false;
    }

    void fractionsBecomePercentages()
    {
        QFETCH(double, fraction);
        QFETCH(int, value);
        QFETCH(bool, open);
        ProgressDialog dialog(nullptr);
        QCOMPARE(dialog.maximum(), 100);
        dialog.resetProgress();
        dialog.show();
        dialog.setProgress(fraction);
        QCOMPARE(dialog.value(), value);
        QCOMPARE(dialog.isVisible(), open);
        // A dialog that has not been closed still has result 0, which is also QDialog::Rejected;
        // the visibility check above tells the two apart.
        QCOMPARE(dialog.result(), open ? 0 : int(QDialog::Accepted));
        // The reset must also work on the dialog that 1.0 has just closed.
        dialog.resetProgress();
        QCOMPARE(dialog.value(), 0);
    }
};

CORVETH_TEST_MAIN(TestProgressDialog)
#include "tst_progressdialog.moc"
