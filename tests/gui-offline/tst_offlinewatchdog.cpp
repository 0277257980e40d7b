/*
 * Checks the watchdog that ends an offline session when a modal window blocks it. A window seen on
 * one tick is only noted; if the same window is still there on the next, the watchdog logs it,
 * logs the shutdown and emits requestKillSession. Excluded windows never lead to that signal in
 * these tests. init() gives every test a new watchdog and an empty log, so no count carries over.
 * Tests attach the signal spy before they tick, as it records only what is emitted afterwards.
 */
#include "gui/offlinewatchdog.h"
#include "testmain.h"

#include "gui/logbookevent.h"
#include "gui/offlinesupport.h"
#include "offlinetesting.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace TestSupport;

namespace {

// A window-modal stand-in for a dialog that waits for a user.
std::unique_ptr<QDialog> modalDialog(const QString &title)
{
    std::unique_ptr<QDialog> dialog(new QDialog);
    dialog->setWindowTitle(title);
    // Modality has to be set before show(); a change to a visible window takes effect only after
    // it is hidden and shown again.
    dialog->setWindowModality(Qt::ApplicationModal);
    // show() returns at once, unlike exec(), so the test can go on and make the ticks itself.
    dialog->show();
    return dialog;
}

} // namespace

// The checks are driven by calling checkForBlockingWidget() directly: one
// call is one tick of the watchdog's timer.
class TestOfflineWatchdog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void interval_data();
    void interval();
    void closedBeforeTheNextTick();
    void blockingMessageBox();
    void blockingDialogWithoutText();
    void excludedWindow_data();
    void excludedWindow();
    void differentWindowsResetTheCount();
    void destroyedWindowIsNotMistakenForANewOne();
    void destroyedExcludedWindowLosesItsExclusion();
    void excludeWithoutWatchdog();

private:
    RecordingLog m_log;
    // Not owned through this pointer: cleanup() deletes whatever instance() returns, which also
    // covers the test that replaces the watchdog.
    OfflineWatchdog *m_watchdog = nullptr;
};

void TestOfflineWatchdog::init()
{
    m_log.messages.clear();
    OfflineSupport::instance()->registerLog(&m_log);
    m_watchdog = OfflineWatchdog::create();
}

void TestOfflineWatchdog::cleanup()
{
    OfflineSupport::instance()->removeLog(&m_log);
    delete OfflineWatchdog::instance();
    m_watchdog = nullptr;
}

void TestOfflineWatchdog::interval_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<bool>("running");
    QTest::addColumn<int>("interval");
    QTest::newRow("unset") << QByteArray() << true << 60000;
    QTest::newRow("5000") << QByteArray("5000") << true << 5000;
    QTest::newRow("5s") << QByteArray("5s") << true << 60000;
    QTest::newRow("empty") << QByteArray("") << true << 60000;
    // Zero and negative values switch the watchdog off. The interval of 0 in these two rows is a
    // filler, since interval() compares it only when the timer runs.
    QTest::newRow("0") << QByteArray("0") << false << 0;
    QTest::newRow("negative") << QByteArray("-10") << false << 0;
}

void TestOfflineWatchdog::interval()
{
    QFETCH(QByteArray, value);
    QFETCH(bool, running);
    QFETCH(int, interval);
    ScopedEnv env("KYR_OFFLINE_WATCHDOG_TIMEOUT", value.isNull() ? nullptr : value.constData());
    // init() has already created the watchdog, so the variable set just above can take effect only
    // because it is read after creation.
    m_watchdog->start();
    QCOMPARE(m_watchdog->isRunning(), running);
    if (running)
        QCOMPARE(m_watchdog->interval(), interval);
}

void TestOfflineWatchdog::closedBeforeTheNextTick()
{
    QSignalSpy kill(m_watchdog, &OfflineWatchdog::requestKillSession);
    auto dialog = modalDialog(QStringLiteral("Short"));
    QCOMPARE(OfflineWatchdog::activeBlockingWidget(), dialog.get());
    m_watchdog->checkForBlockingWidget();
    dialog->hide();
    // The tick without a window forgets the earlier sighting. If it did not, this tick or the next
    // could count as the second one and end the session.
    m_watchdog->checkForBlockingWidget();
    m_watchdog->checkForBlockingWidget();
    QVERIFY(m_log.messages.isEmpty());
    QCOMPARE(kill.size(), 0);
}

void TestOfflineWatchdog::blockingMessageBox()
{
    // The timer runs here so that the last check can show that reporting the window also stops it.
    m_watchdog->start();
    QSignalSpy kill(m_watchdog, &OfflineWatchdog::requestKillSession);
    QMessageBox box(QMessageBox::Question, QStringLiteral("Proceed?"), QStringLiteral("Continue the run?"),
                    QMessageBox::Yes | QMessageBox::No);
    box.setWindowModality(Qt::ApplicationModal);
    box.show();

    m_watchdog->checkForBlockingWidget();
    // The first tick stays silent, as the box may be about to close. The second one writes two
    // messages: the window, then the shutdown.
    QVERIFY(m_log.messages.isEmpty());
    m_watchdog->checkForBlockingWidget();
    QCOMPARE(m_log.messages.size(), 2);
    QCOMPARE(m_log.messages.at(0).kind(), int(LogMessage::MsgBoxCritical));
    QCOMPARE(m_log.messages.at(0).text(), QStringLiteral("Blocking Window 'Proceed?'.\nText: Continue the run?"));
    // The message concerns the GUI itself, so it names no ranks.
    QVERIFY(m_log.messages.at(0).ranks().isEmpty());
    QCOMPARE(m_log.messages.at(1).kind(), int(LogMessage::MsgBoxCritical));
    QCOMPARE(m_log.messages.at(1).text(), QStringLiteral("Shutting down!"));
    QCOMPARE(kill.size(), 1);
    QVERIFY(!m_watchdog->isRunning());
}

void TestOfflineWatchdog::blockingDialogWithoutText()
{
    QSignalSpy kill(m_watchdog, &OfflineWatchdog::requestKillSession);
    auto dialog = modalDialog(QStringLiteral("Settings"));
    m_watchdog->checkForBlockingWidget();
    m_watchdog->checkForBlockingWidget();
    QCOMPARE(m_log.messages.size(), 2);
    // A plain dialog has no message text, so the "Text:" line seen with the message box is left
    // out.
    QCOMPARE(m_log.messages.at(0).text(), QStringLiteral("Blocking Window 'Settings'."));
    QCOMPARE(kill.size(), 1);
}

void TestOfflineWatchdog::excludedWindow_data()
{
    QTest::addColumn<bool>("showExcludes");
    QTest::addColumn<int>("events");
    QTest::newRow("quiet") << false << 0;
    // Of the 10 ticks the first merely notes the window, and the other 9 log one message each. No
    // "Shutting down!" is added, because the window is excluded.
    QTest::newRow("shown") << true << 9;
}

void TestOfflineWatchdog::excludedWindow()
{
    QFETCH(bool, showExcludes);
    QFETCH(int, events);
    ScopedEnv env("KYR_OFFLINE_WATCHDOG_SHOW_EXCLUDES", showExcludes ? "yes" : nullptr);
    m_watchdog->start();
    QSignalSpy kill(m_watchdog, &OfflineWatchdog::requestKillSession);
    auto progress = modalDialog(QStringLiteral("Please Wait"));
    OfflineWatchdog::exclude(progress.get());
    // Excluding a window twice must act like doing it once.
    OfflineWatchdog::exclude(progress.get());
    for (int tick = 0; tick < 10; ++tick)
        m_watchdog->checkForBlockingWidget();
    QCOMPARE(m_log.messages.size(), events);
    if (events)
        QCOMPARE(m_log.messages.at(0).text(), QStringLiteral("Blocking Window 'Please Wait'."));
    QCOMPARE(kill.size(), 0);
    QVERIFY(m_watchdog->isRunning());
}

void TestOfflineWatchdog::differentWindowsResetTheCount()
{
    QSignalSpy kill(m_watchdog, &OfflineWatchdog::requestKillSession);
    auto first = modalDialog(QStringLiteral("First"));
    m_watchdog->checkForBlockingWidget();
    first->hide();
    auto second = modalDialog(QStringLiteral("Second"));
    // First had one tick and Second now has its first, so the count starts over and nothing is
    // logged. The tick after the check is the second in a row for Second and ends the session.
    m_watchdog->checkForBlockingWidget();
    QVERIFY(m_log.messages.isEmpty());
    m_watchdog->checkForBlockingWidget();
    QCOMPARE(m_log.messages.size(), 2);
    QCOMPARE(m_log.messages.at(0).text(), QStringLiteral("Blocking Window 'Second'."));
    QCOMPARE(kill.size(), 1);
}

void TestOfflineWatchdog::destroyedWindowIsNotMistakenForANewOne()
{
    QSignalSpy kill(m_watchdog, &OfflineWatchdog::requestKillSession);
    // Two short-lived boxes, one after the other, at one address (as the
    // allocator may well hand out): neither stays for two ticks.
    alignas(QDialog) unsigned char storage[sizeof(QDialog)];
    for (int i = 0; i < 2; ++i) {
        // Placement new puts both dialogs at the same address, so a watchdog that compared bare
        // addresses would take the second dialog for the first and report it on its second tick.
        auto *dialog = new (storage) QDialog;
        dialog->setWindowModality(Qt::ApplicationModal);
        dialog->show();
        m_watchdog->checkForBlockingWidget();
        // The storage is on the stack, so the destructor is called by hand; delete would try to
        // free memory that never came from the heap.
        dialog->~QDialog();
    }
    QVERIFY(m_log.messages.isEmpty());
    QCOMPARE(kill.size(), 0);
}

void TestOfflineWatchdog::destroyedExcludedWindowLosesItsExclusion()
{
    QSignalSpy kill(m_watchdog, &OfflineWatchdog::requestKillSession);
    {
        // The block destroys this dialog before the next one is made, and the new one may get the
        // same address. The exclusion must therefore end with the window and not stay tied to its
        // address.
        auto progress = modalDialog(QStringLiteral("Progress"));
        OfflineWatchdog::exclude(progress.get());
        m_watchdog->checkForBlockingWidget();
        m_watchdog->checkForBlockingWidget();
    }
    auto stuck = modalDialog(QStringLiteral("Stuck"));
    m_watchdog->checkForBlockingWidget();
    m_watchdog->checkForBlockingWidget();
    QCOMPARE(kill.size(), 1);
    // The first message already names Stuck, which shows that the two ticks on the excluded window
    // logged nothing.
    QCOMPARE(m_log.messages.at(0).text(), QStringLiteral("Blocking Window 'Stuck'."));
}

void TestOfflineWatchdog::excludeWithoutWatchdog()
{
    delete OfflineWatchdog::instance();
    QVERIFY(!OfflineWatchdog::instance());
    QDialog dialog;
    // With no watchdog to hold the exclusion the call has no effect, but it must not crash either.
    OfflineWatchdog::exclude(&dialog);
    // A watchdog made afterwards knows nothing of it.
    m_watchdog = OfflineWatchdog::create();
    QSignalSpy kill(m_watchdog, &OfflineWatchdog::requestKillSession);
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show();
    m_watchdog->checkForBlockingWidget();
    m_watchdog->checkForBlockingWidget();
    // The dialog is treated like any other window: two ticks end the session, although it was
    // passed to exclude() earlier.
    QCOMPARE(kill.size(), 1);
}

CORVETH_TEST_MAIN(TestOfflineWatchdog)
#include "tst_offlinewatchdog.moc"
