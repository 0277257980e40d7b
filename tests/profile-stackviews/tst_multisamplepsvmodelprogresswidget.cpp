// The progress window of a tree build: shown only once the build has run
// for half a second, modal and without a close button, ignoring the user's
// attempts to close it, and gone with its progress object, also when the
// build is cancelled or ends before the window was shown.

#include "common/tasks/gui/progresswidget.h"
#include "common/tasks/progressobject.h"
#include "config/kyrconfig.h"
#include "gui/offlinewatchdog.h"
#include "profiler/data/profile/merged/multisamplepsvmodelprogress.h"
#include "profiler/gui/profilerdataselection.h"
#include "profiler/gui/stacks/multisamplepsvmodelprogresswidget.h"
#include "tests/profile-gui/testprofiles.h"
#include "tests/support/testmain.h"
#include "tests/support/testsupport.h"

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

class TestMultiSamplePSVModelProgressWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void shownAfterHalfASecond();
    void userCannotCloseIt();
    void unattendedRunLeavesItAlone();
    void quickBuildNeverShows();
    void cancelledSelectionTakesItAway();

private:
    std::unique_ptr<TestSupport::TemporaryHome> m_home;
    std::unique_ptr<KyrConfig> m_config;
};

void TestMultiSamplePSVModelProgressWidget::initTestCase()
{
    m_home = std::make_unique<TestSupport::TemporaryHome>();
    QVERIFY(m_home->isValid());
    m_config = std::make_unique<KyrConfig>(m_home->path() + QStringLiteral("/system.conf"),
                                           m_home->path() + QStringLiteral("/user.conf"));
}

void TestMultiSamplePSVModelProgressWidget::shownAfterHalfASecond()
{
    auto progress = std::make_unique<MultiSamplePSVModelProgress>();
    QWidget window;
    QPointer<MultiSamplePSVModelProgressWidget> widget =
        new MultiSamplePSVModelProgressWidget(progress.get(), &window, false);
    QCOMPARE(widget->windowModality(), Qt::ApplicationModal);
    const Qt::WindowFlags flags = widget->windowFlags();
    QVERIFY(flags & Qt::Dialog);
    QVERIFY(flags & Qt::WindowTitleHint);
    QVERIFY(flags & Qt::CustomizeWindowHint);
    QVERIFY(!(flags & (Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QVERIFY(widget->firstRow() && widget->secondRow());
    QCOMPARE(widget->firstRow()->progressObject(), progress->samplesProgress());
    QCOMPARE(widget->secondRow()->progressObject(), progress->calculatingProgress());

    QElapsedTimer clock;
    clock.start();
    widget->startTimer();
    QVERIFY(widget->isShowPending());
    QVERIFY(!widget->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(widget && widget->isVisible(), TestSupport::scaledTimeout(60000));
    QVERIFY(clock.elapsed() >= 500);

    // The window goes with its progress object: off the screen at once,
    // its modality with it, whenever its deletion comes round.
    progress.reset();
    QVERIFY(widget && !widget->isVisible());
    QVERIFY(!QApplication::activeModalWidget());
    // Deferred deletion: the waits below run it.
    QTRY_VERIFY_WITH_TIMEOUT(widget.isNull(), TestSupport::scaledTimeout(60000));
}

void TestMultiSamplePSVModelProgressWidget::userCannotCloseIt()
{
    auto progress = std::make_unique<MultiSamplePSVModelProgress>();
    QPointer<MultiSamplePSVModelProgressWidget> widget =
        new MultiSamplePSVModelProgressWidget(progress.get(), nullptr, false);
    widget->show();
    QVERIFY(QTest::qWaitForWindowExposed(widget));
    // Closing it is refused.
    QVERIFY(!widget->close());
    QVERIFY(widget->isVisible());
    progress.reset();
    // Deferred deletion: the waits below run it.
    QTRY_VERIFY_WITH_TIMEOUT(widget.isNull(), TestSupport::scaledTimeout(60000));
}

void TestMultiSamplePSVModelProgressWidget::unattendedRunLeavesItAlone()
{
    OfflineWatchdog *watchdog = OfflineWatchdog::create();
    int kills = 0;
    connect(watchdog, &OfflineWatchdog::requestKillSession, this, [&kills] { ++kills; });
    const auto checkTwice = [watchdog](QWidget *shown) {
        if (!QTest::qWaitForWindowExposed(shown))
            return false;
        watchdog->checkForBlockingWidget();
        watchdog->checkForBlockingWidget();
        return true;
    };

    // The progress window stays up across two checks without ending the run.
    auto progress = std::make_unique<MultiSamplePSVModelProgress>();
    QPointer<MultiSamplePSVModelProgressWidget> widget =
        new MultiSamplePSVModelProgressWidget(progress.get(), nullptr, false);
    widget->show();
    QVERIFY(checkTwice(widget));
    QCOMPARE(OfflineWatchdog::activeBlockingWidget(), widget.data());
    QCOMPARE(kills, 0);
    progress.reset();
    QTRY_VERIFY_WITH_TIMEOUT(widget.isNull(), TestSupport::scaledTimeout(60000));

    // Another modal window does end it.
    QWidget other;
    other.setWindowModality(Qt::ApplicationModal);
    other.show();
    QVERIFY(checkTwice(&other));
    QCOMPARE(kills, 1);
    delete OfflineWatchdog::instance();
}

void TestMultiSamplePSVModelProgressWidget::quickBuildNeverShows()
{
    auto progress = std::make_unique<MultiSamplePSVModelProgress>();
    QPointer<MultiSamplePSVModelProgressWidget> widget =
        new MultiSamplePSVModelProgressWidget(progress.get(), nullptr, false);
    widget->startTimer();
    // The build ends before the timer fires: the pending show is dropped at
    // once and the window deleted.
    progress.reset();
    QVERIFY(widget && !widget->isShowPending());
    // Deferred deletion: the waits below run it.
    QTRY_VERIFY_WITH_TIMEOUT(widget.isNull(), TestSupport::scaledTimeout(60000));
}

void TestMultiSamplePSVModelProgressWidget::cancelledSelectionTakesItAway()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString error;
    std::unique_ptr<ProfilerData> profile = TestProfiles::gather(TestProfiles::CpuOnly, dir.path(), &error);
    QVERIFY2(profile, qPrintable(error));
    ProfilerDataSelection selection(nullptr, nullptr, nullptr);
    selection.setProfilerData(profile.get());
    selection.selectAll(true);

    // As the main window does: a window for each build, and here the build
    // is cancelled as soon as it starts.
    QList<QPointer<MultiSamplePSVModelProgressWidget>> widgets;
    QWidget window;
    connect(&selection, &ProfilerDataSelection::regeneratingMultiSamplePSVModelItem, this,
            [&widgets, &window](MultiSamplePSVModelProgress *progress) {
                auto *widget = new MultiSamplePSVModelProgressWidget(progress, &window, false);
                widget->startTimer();
                widgets << widget;
                progress->cancel();
            });
    int trees = 0;
    connect(&selection, &ProfilerDataSelection::psvDataChanged, this, [&trees] { ++trees; });
    selection.select(0, 1);
    QCOMPARE(widgets.size(), 1);
    // The cancelled change keeps the trees, and the window goes unseen.
    QCOMPARE(trees, 0);
    QVERIFY(widgets.first() && !widgets.first()->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(widgets.first().isNull(), TestSupport::scaledTimeout(60000));
}

CORVETH_TEST_MAIN(TestMultiSamplePSVModelProgressWidget)
#include "tst_multisamplepsvmodelprogresswidget.moc"
