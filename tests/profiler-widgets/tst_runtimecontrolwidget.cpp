// The runtime controls driven as the main GUI drives them, with a clock the
// test moves and the 250 ms refresh fired by hand.

#include "profiler/gui/widgets/runtimecontrolwidget.h"
#include "testmain.h"
#include "testsupport.h"

#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTest>

#include <memory>

using TestSupport::namedChild;

namespace {

// One time shared by the test and the widget's clock. Wall time and millisecond counter are moved
// together, so the texts built from dates and those built from elapsed time stay in step.
struct Time
{
    QDateTime now = QDateTime(QDate(2026, 1, 26), QTime(14, 32, 0));
    // Starts above zero, so an elapsed time comes out right only as a difference from the reading
    // at the start: after 65 s the counter is 66000, and 66000 - 1000 gives the 65 s expected.
    qint64 milliseconds = 1000;

    void advance(int seconds)
    {
        now = now.addSecs(seconds);
        milliseconds += seconds * 1000;
    }
};

// Handed to the widget as a unique_ptr, so the test loses its hold on the clock itself; the shared
// Time behind it is what lets the test go on moving it.
class TestClock : public RuntimeControlClock
{
public:
    explicit TestClock(std::shared_ptr<Time> time) : m_time(std::move(time)) {}
    QDateTime now() const override { return m_time->now; }
    qint64 elapsedMilliseconds() const override { return m_time->milliseconds; }

private:
    std::shared_ptr<Time> m_time;
};

// Writes its arguments out in place of a real wording, so a label shows exactly what the widget
// passed: a start of 10 s, no stop and not bold gives "past 1:10 0:0 0".
QString pastRange(bool hasStart, unsigned start, bool hasStop, unsigned stop, bool bold)
{
    return QStringLiteral("past %1:%2 %3:%4 %5").arg(hasStart).arg(start).arg(hasStop).arg(stop).arg(bold);
}

// Same layout as pastRange with another first word, which tells from a label which of the two
// callbacks the widget chose.
QString runningRange(bool hasStart, unsigned start, bool hasStop, unsigned stop, bool bold)
{
    return QStringLiteral("running %1:%2 %3:%4 %5").arg(hasStart).arg(start).arg(hasStop).arg(stop).arg(bold);
}

} // namespace

class RuntimeControlWidgetTest : public QObject
{
    Q_OBJECT

    std::shared_ptr<Time> m_time;
    std::unique_ptr<RuntimeControlWidget> m_widget;

    // Can be called again within one test: the assignment destroys the previous widget, whose
    // clock still holds its own Time by shared_ptr although m_time already points to the new one.
    void make(int delaySeconds, int stopAfterSeconds)
    {
        m_time = std::make_shared<Time>();
        m_widget = std::make_unique<RuntimeControlWidget>(nullptr, QStringLiteral("/home/user/wave"), 16, delaySeconds,
                                                          stopAfterSeconds, SamplingRangeTexts{&pastRange, &runningRange});
        // Set before any signal is played, so that the start of the run is already read from the
        // test's time.
        m_widget->setClock(std::make_unique<TestClock>(m_time));
    }
    // Limited to direct children because the spin box, progress bars and other child widgets may
    // own timers of their own. The result belongs to the widget and is invalid after the next
    // make().
    QTimer *tick() const { return m_widget->findChild<QTimer *>(QString(), Qt::FindDirectChildrenOnly); }
    // One refresh, as the running timer gives it.
    void fire(int seconds)
    {
        // The clock moves first, since the refresh reads it while the timeout is being handled.
        m_time->advance(seconds);
        // A failure here leaves only fire(), not the test that called it; it is still recorded
        // against that test.
        QVERIFY(tick()->isActive());
        // Invoked by name because timeout is a private signal of QTimer that other code cannot
        // emit. The call is direct, so the labels are up to date when fire() returns.
        QMetaObject::invokeMethod(tick(), "timeout");
    }
    QString text(const char *name) const { return namedChild<QLabel>(m_widget.get(), name)->text(); }
    QString page() const { return namedChild<QStackedWidget>(m_widget.get(), "stackedWidget")->currentWidget()->objectName(); }
    template <typename T>
    T *child(const char *name) const
    {
        return namedChild<T>(m_widget.get(), name);
    }

private slots:
    // Run by QTest after each test function and each data row, also after a failed one, so no
    // widget or active timer is carried into the next.
    void cleanup() { m_widget.reset(); }

    // Walks the whole normal life of a run: idle, running (state 1), stopped, analysing (state 2),
    // gathering, finishing and idle again. The steps build on each other's clock readings, so
    // moving one fire() changes the times expected further down.
    void refreshesWhileProfiling()
    {
        make(10, 0);
        QCOMPARE(page(), QStringLiteral("pageEmpty"));
        QVERIFY(!tick()->isActive());
        m_widget->profilingStarted();
        QCOMPARE(tick()->interval(), 250);
        QCOMPARE(page(), QStringLiteral("pageStopNow"));
        QCOMPARE(text("labelNumProcs"), QStringLiteral("16 / 16 processes running"));
        QCOMPARE(text("labelDelayedStart"), QStringLiteral("running 1:10 0:0 0"));
        QVERIFY(text("labelStartTime").startsWith("Started on "));
        m_widget->profilingProgressChanged(3);
        QCOMPARE(text("labelNumProcs"), QStringLiteral("3 / 16 processes running"));
        // Elapsed time is recomputed from the clock on each refresh, not counted in ticks: a
        // single tick after 65 s shows 65.
        fire(65);
        QCOMPARE(text("labelStopTime"), QStringLiteral("Elapsed time: 65s"));
        fire(1);
        QCOMPARE(text("labelStopTime"), QStringLiteral("Elapsed time: 66s"));

        // Analysis before the program stopped changes nothing.
        m_widget->analysisProgressChanged(4, 0);
        QCOMPARE(m_widget->state(), 1);

        m_widget->profilingStopped();
        QVERIFY(!tick()->isActive());
        // 65 + 1 seconds on the clock, worded a second time as 1 minute and 6 seconds.
        QCOMPARE(text("labelRuntime"), QStringLiteral("Runtime: 66s (1m 6s)"));
        QVERIFY(text("labelStopTime").startsWith("Stopped on "));
        QCOMPARE(text("labelDelayedStart"), QStringLiteral("past 1:10 0:0 0"));
        QCOMPARE(page(), QStringLiteral("pageSamples"));

        m_widget->analysisProgressChanged(4, 0);
        QCOMPARE(m_widget->state(), 2);
        QCOMPARE(text("labelNumSamples"), QStringLiteral("Waiting on data from 4 processes"));
        m_widget->analysisProgressChanged(1, 0);
        QCOMPARE(text("labelNumSamples"), QStringLiteral("Waiting on data from 1 process"));
        // With no process left to wait for, the text changes from waiting to analysing and the
        // second argument shows as the bar's value.
        m_widget->analysisProgressChanged(0, 40);
        QCOMPARE(text("labelGatheringSamples"), QStringLiteral("Analysing program..."));
        QCOMPARE(child<QProgressBar>("progressSamples")->value(), 40);

        m_widget->gatherSamplesStarted(1000, 1);
        QCOMPARE(text("labelNumSamples"), QStringLiteral("1 sample"));
        m_widget->gatherSamplesStarted(1000, 2000);
        QCOMPARE(text("labelNumSamples"), QStringLiteral("2000 samples"));
        // Collection time counts from the gathering, not from the start of the run: the clock
        // already stands at 66 s here, yet 12 s is expected.
        fire(12);
        QCOMPARE(text("labelElapsedMergeTime"), QStringLiteral("Collection time: 12s"));
        m_widget->gatherSamplesProgressChanged(500);
        QCOMPARE(child<QProgressBar>("progressSamples")->value(), 500);
        fire(1);
        m_widget->gatherComplete();
        QVERIFY(!tick()->isActive());
        QCOMPARE(page(), QStringLiteral("pageFinishing"));
        QCOMPARE(text("labelElapsedMergeTime"), QStringLiteral("Collection time: 13s"));
        QCOMPARE(text("labelNumProcs"), QStringLiteral("16 processes"));
        // An end after gatherComplete() is the normal one; reportsAnEndWhileRunning covers the
        // ends that come too early.
        m_widget->programTerminated();
        QCOMPARE(page(), QStringLiteral("pageEmpty"));
    }

    void wordsTheRuntime_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("runtime");
        QTest::newRow("59 s") << 59 << "Runtime: 59s";
        QTest::newRow("60 s") << 60 << "Runtime: 60s (1m 0s)";
        // The bracket begins at 60 s. Zero minutes are left out between hours and seconds (3605 =
        // 3600 + 5), while zero seconds are kept in "1m 0s", and the plain count gets a thousands
        // separator.
        QTest::newRow("3605 s") << 3605 << "Runtime: 3,605s (1h 5s)";
    }

    void wordsTheRuntime()
    {
        QFETCH(int, seconds);
        make(0, 0);
        m_widget->profilingStarted();
        // No refresh is fired, so the runtime must be taken from the clock when the stop arrives
        // and not from the last tick.
        m_time->advance(seconds);
        m_widget->profilingStopped();
        QTEST(text("labelRuntime"), "runtime");
    }

    void asksForAnExpiredTimedStopOnce()
    {
        make(0, 0);
        QSignalSpy stops(m_widget.get(), &RuntimeControlWidget::stopProfiling);
        m_widget->profilingStarted();
        // Editing the number is enough to select the timed stop, as the next check shows. The unit
        // is left at its default, minutes, so 2 becomes 120 s.
        child<QSpinBox>("spinTimeDelay")->setValue(2);
        QVERIFY(child<QRadioButton>("radioTimedStop")->isChecked());
        child<QPushButton>("buttonStop")->click();
        QCOMPARE(page(), QStringLiteral("pageTimedStop"));
        QCOMPARE(text("labelTimeRemaining"), QStringLiteral("120s remaining"));
        // The stop offset is given in seconds from the start of the run; the button was pressed at
        // 0 s, so it equals the delay.
        QCOMPARE(text("labelDelayedStart"), QStringLiteral("running 0:0 1:120 0"));
        fire(60);
        QCOMPARE(text("labelTimeRemaining"), QStringLiteral("60s remaining"));
        QCOMPARE(child<QProgressBar>("progressTimedStop")->value(), 60);
        QCOMPARE(stops.count(), 0);

        // Ticks go on until the program has stopped; the stop is asked once.
        fire(60);
        fire(1);
        fire(0);
        QCOMPARE(stops.count(), 1);
        // The clock is at 121 s, one past the expiry, and the remaining time stays at 0 instead of
        // going to -1.
        QCOMPARE(text("labelTimeRemaining"), QStringLiteral("0s remaining"));
        QVERIFY(!child<QPushButton>("buttonCancelTimedStop")->isEnabled());
        QCOMPARE(child<QPushButton>("buttonCancelTimedStop")->text(), QStringLiteral("Stopping..."));
        m_widget->profilingStopped();
        QCOMPARE(stops.count(), 1);
    }

    void cancelsATimedStop()
    {
        make(0, 0);
        QSignalSpy stops(m_widget.get(), &RuntimeControlWidget::stopProfiling);
        m_widget->profilingStarted();
        // Index 0 is seconds; with the spin box untouched the delay is its default of 5.
        child<QComboBox>("comboTimeUnits")->setCurrentIndex(0);
        child<QPushButton>("buttonStop")->click();
        QCOMPARE(text("labelTimeRemaining"), QStringLiteral("5s remaining"));
        child<QPushButton>("buttonCancelTimedStop")->click();
        QCOMPARE(page(), QStringLiteral("pageStopNow"));
        // 10 s is well past the cancelled 5 s expiry, so a countdown that was only hidden would
        // show up as a request here.
        fire(10);
        QCOMPARE(stops.count(), 0);

        // Stopping now disables the controls and asks once.
        child<QRadioButton>("radioStopNow")->click();
        child<QPushButton>("buttonStop")->click();
        QCOMPARE(stops.count(), 1);
        QCOMPARE(child<QPushButton>("buttonStop")->text(), QStringLiteral("Stopping..."));
        QVERIFY(!child<QPushButton>("buttonStop")->isEnabled());
    }

    // A stop time given at construction opens the timed page at once and cannot be edited. The
    // cancel button then serves as an early stop, and reaching the limit sends no signal.
    void leavesAConfiguredStopToTheSession()
    {
        make(0, 30);
        QSignalSpy stops(m_widget.get(), &RuntimeControlWidget::stopProfiling);
        m_widget->profilingStarted();
        QCOMPARE(page(), QStringLiteral("pageTimedStop"));
        auto *button = child<QPushButton>("buttonCancelTimedStop");
        QCOMPARE(button->text(), QStringLiteral("Stop and Analyse"));
        QVERIFY(!child<QSpinBox>("spinTimeDelay")->isEnabled());
        fire(10);
        QCOMPARE(stops.count(), 0);
        QCOMPARE(text("labelTimeRemaining"), QStringLiteral("20s remaining"));
        button->click();
        QCOMPARE(stops.count(), 1);
        QCOMPARE(child<QPushButton>("buttonStop")->text(), QStringLiteral("Stopping..."));
        // The expiry itself is the session's stop offset, not a request.
        fire(25);
        fire(1);
        // 10 + 25 + 1 = 36 s is beyond the limit of 30 s; the one request counted is still that of
        // the click.
        QCOMPARE(stops.count(), 1);
    }

    // The error text depends on how far the run had come: before the stop it blames the run, after
    // it the collection of data.
    void reportsAnEndWhileRunning()
    {
        make(0, 0);
        m_widget->profilingStarted();
        m_widget->programTerminated();
        QCOMPARE(page(), QStringLiteral("pageEmpty"));
        QCOMPARE(text("labelElapsedMergeTime"), QStringLiteral("Error while running"));

        // A fresh widget, because the first one has already been through its end.
        make(0, 0);
        m_widget->profilingStarted();
        m_widget->profilingStopped();
        m_widget->analysisProgressChanged(0, 10);
        m_widget->programTerminated();
        QCOMPARE(page(), QStringLiteral("pageEmpty"));
        QCOMPARE(text("labelElapsedMergeTime"), QStringLiteral("Error collecting data"));
    }
};

// The moc output is included after this line because a Q_OBJECT class defined in a source file has
// no header for moc to be compiled from.
CORVETH_TEST_MAIN(RuntimeControlWidgetTest)
#include "tst_runtimecontrolwidget.moc"
