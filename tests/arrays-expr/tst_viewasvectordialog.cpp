// The view-as-vector dialog: "Off" at 0, the range up to 1,000,000,000,
// and the answer through OK and Cancel.

#include "debugger/gui/arrays/viewasvectordialog.h"
#include "testmain.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>

class TestViewAsVectorDialog : public QObject
{
    Q_OBJECT

private slots:
    void layoutAndRange();
    void typedCountsStopAtTheMaximum();
    void okAndCancel();
};

void TestViewAsVectorDialog::layoutAndRange()
{
    ViewAsVectorDialog dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("View as vector"));
    QSpinBox *spin = dialog.elementCountSpinBox();
    // A spin box shows its special text only at its minimum, so "Off" depends on the minimum
    // staying 0.
    QCOMPARE(spin->text(), QStringLiteral("Off"));
    QCOMPARE(spin->minimum(), 0);
    QCOMPARE(spin->maximum(), 1000000000);
    QCOMPARE(spin->singleStep(), 1);
    dialog.setElementCount(25);
    QCOMPARE(dialog.elementCount(), 25);
    QCOMPARE(spin->text(), QStringLiteral("25"));
    // A count above the range is cut to the maximum without an error.
    dialog.setElementCount(1000000001);
    QCOMPARE(dialog.elementCount(), 1000000000);
}

void TestViewAsVectorDialog::typedCountsStopAtTheMaximum()
{
    ViewAsVectorDialog dialog;
    QSpinBox *spin = dialog.elementCountSpinBox();
    // The selection makes the typed digits replace the text already there.
    spin->selectAll();
    QTest::keyClicks(spin, QStringLiteral("1000000001"));
    // Only an upper limit is checked, because the box may refuse the last digit and be left with
    // 100000000.
    QVERIFY(spin->value() <= 1000000000);
    spin->selectAll();
    QTest::keyClicks(spin, QStringLiteral("1000000000"));
    // The maximum itself must remain typeable, digit by digit.
    QCOMPARE(spin->value(), 1000000000);
}

void TestViewAsVectorDialog::okAndCancel()
{
    ViewAsVectorDialog dialog;
    dialog.setElementCount(4);
    dialog.show();
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    QSignalSpy rejected(&dialog, &QDialog::rejected);
    dialog.okButton()->click();
    QCOMPARE(accepted.count(), 1);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // The count outlives closing, so a caller can read it after OK.
    QCOMPARE(dialog.elementCount(), 4);
    // The same dialog is shown again, so a second answer has to replace the first result.
    dialog.show();
    dialog.cancelButton()->click();
    QCOMPARE(rejected.count(), 1);
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
}

CORVETH_TEST_MAIN(TestViewAsVectorDialog)
#include "tst_viewasvectordialog.moc"
