/*
 * Checks how a start and a stop time, each with a check box and a spin box, limit each other and
 * what the widget reports for them. The widget gets its summary sentence from a function passed to
 * its constructor, and the tests pass one that prints the raw arguments, so the exact values
 * handed over can be compared. An unchecked side reads as 0 from outside even though its spin box
 * keeps a value. The tests check the boxes before setting the seconds, since the bounds depend on
 * which sides are checked.
 */
#include "profiler/gui/widgets/durationconfigurationwidget.h"
#include "testmain.h"
#include "testsupport.h"

#include <QCheckBox>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>

namespace {

// Stands in for the configuration summary's sentence: records what the
// widget asks for.
QString recordedRange(bool hasStart, unsigned start, bool hasStop, unsigned stop, bool bold)
{
    // A stop of 30 without a start, not bold, gives "0:0 1:30 0": flag and seconds for each side,
    // then the bold flag.
    return QStringLiteral("%1:%2 %3:%4 %5").arg(hasStart).arg(start).arg(hasStop).arg(stop).arg(bold);
}

} // namespace

class DurationConfigurationWidgetTest : public QObject
{
    Q_OBJECT

private slots:
    void startsUnset()
    {
        DurationConfigurationWidget widget(&recordedRange);
        QCOMPARE(widget.startSeconds(), 0);
        QCOMPARE(widget.stopSeconds(), 0);
        QCOMPARE(widget.summaryText(), QStringLiteral("0:0 0:0 0"));
        QVERIFY(!TestSupport::namedChild<QSpinBox>(&widget, "mStartTimeSpinBox")->isEnabled());
        QVERIFY(!TestSupport::namedChild<QSpinBox>(&widget, "mStopTimeSpinBox")->isEnabled());
        widget.setStopChecked(true);
        // Checking the stop alone brings in the 30 its spin box starts with.
        QCOMPARE(widget.summaryText(), QStringLiteral("0:0 1:30 0"));
        QVERIFY(TestSupport::namedChild<QSpinBox>(&widget, "mStopTimeSpinBox")->isEnabled());
    }

    // The run dialog reads a stored delay and stop time into the widget and
    // writes back what it reports.
    void roundTripsTheSettings_data()
    {
        QTest::addColumn<int>("delay");
        QTest::addColumn<int>("stop");
        QTest::addColumn<int>("startOut");
        QTest::addColumn<int>("stopOut");
        QTest::newRow("none") << 0 << 0 << 0 << 0;
        QTest::newRow("both") << 10 << 20 << 10 << 20;
        QTest::newRow("start only") << 45 << 0 << 45 << 0;
        QTest::newRow("stop only") << 0 << 7 << 0 << 7;
        QTest::newRow("stop of 1") << 0 << 1 << 0 << 1;
        // The box's own stop is still 30 when the delay of 40 arrives, and must not cut it down to
        // 29.
        QTest::newRow("delay past the box's stop time") << 40 << 100 << 40 << 100;
        // The delay goes in first and raises the stop's minimum to 51, so the stored 20 becomes
        // 51.
        QTest::newRow("delay past the stored stop time") << 50 << 20 << 50 << 51;
        // The largest pair that fits: the stop is at the spin box's limit and the start one below
        // it.
        QTest::newRow("largest") << 999999998 << 999999999 << 999999998 << 999999999;
    }

    void roundTripsTheSettings()
    {
        QFETCH(int, delay);
        QFETCH(int, stop);
        DurationConfigurationWidget widget(&recordedRange);
        QSignalSpy changed(&widget, &DurationConfigurationWidget::configurationChanged);
        // Zero stands for "not set" in the stored settings, so it unchecks the side and its
        // seconds are not written.
        widget.setStartChecked(delay != 0);
        widget.setStopChecked(stop != 0);
        if (delay != 0)
            widget.setStartSeconds(delay);
        if (stop != 0)
            widget.setStopSeconds(stop);
        QTEST(widget.startSeconds(), "startOut");
        QTEST(widget.stopSeconds(), "stopOut");
        // Holds for the "none" row too, where both calls leave the boxes unchecked.
        QVERIFY(changed.count() >= 2);
        QCOMPARE(widget.isStartChecked(), delay != 0);
        QCOMPARE(widget.isStopChecked(), stop != 0);
    }

    void keepsTheStartBeforeTheStop()
    {
        DurationConfigurationWidget widget(&recordedRange);
        auto *start = TestSupport::namedChild<QSpinBox>(&widget, "mStartTimeSpinBox");
        auto *stop = TestSupport::namedChild<QSpinBox>(&widget, "mStopTimeSpinBox");
        widget.setStartChecked(true);
        widget.setStopChecked(true);
        widget.setStartSeconds(10);
        widget.setStopSeconds(20);
        // With both sides checked the bounds keep one second between them: 20 - 1 = 19 here, and
        // 10 + 1 = 11 below.
        QCOMPARE(start->maximum(), 19);
        QCOMPARE(stop->minimum(), 11);
        QCOMPARE(widget.summaryText(), QStringLiteral("1:10 1:20 0"));

        // Typing into a spin box moves the other's bound.
        stop->setValue(15);
        QCOMPARE(start->maximum(), 14);
        widget.setStopChecked(false);
        // Without a stop the start is free up to the box's limit.
        QCOMPARE(start->maximum(), 999999999);
        QCOMPARE(widget.stopSeconds(), 0);
        widget.setStartChecked(false);
        QCOMPARE(stop->minimum(), 1);

        // A stop at 1 leaves the start's maximum at 1.
        widget.setStopChecked(true);
        widget.setStopSeconds(1);
        QCOMPARE(start->maximum(), 1);

        // An unchecked side's value moves no bound and reads as unset.
        widget.setStartSeconds(1);
        // A checked start of 1 would have raised this minimum to 2.
        QCOMPARE(stop->minimum(), 1);
        QCOMPARE(widget.startSeconds(), 0);
        QCOMPARE(start->value(), 1);
    }
};

CORVETH_TEST_MAIN(DurationConfigurationWidgetTest)
#include "tst_durationconfigurationwidget.moc"
