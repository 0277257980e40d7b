/*
 * Checks how OfflineSupport decides that a run is offline, reads its environment switches, answers
 * dialogs by timer and passes messages to logs. The installed ArgParser sets the run mode, so
 * tests of automatic actions install a RunModeParser first, and cleanup() takes it away again.
 * Timed answers and calls need a running event loop, which comes from exec(), waitUntil() or
 * qWait(). OfflineSupport is a singleton that outlives a test, so the tests that register a log
 * also remove it.
 */
#include "gui/offlinesupport.h"
#include "testmain.h"

#include "config/argparser.h"
#include "gui/logbookevent.h"
#include "offlinetesting.h"
#include "testsupport.h"

#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <QTest>

#include <memory>

using namespace TestSupport;

namespace {

// The slot is named by SLOT(hit()), a string looked up at run time, so the class needs Q_OBJECT
// and a declared slot.
class Counter : public QObject
{
    Q_OBJECT
public:
    int calls = 0;
public slots:
    void hit() { ++calls; }
};

// A log that adds another log while it receives an event.
class AddingLog : public RecordingLog
{
public:
    // Used once: logMessage() clears it after registering, so later messages do not register the
    // same log again.
    OfflineLog *toAdd = nullptr;
    void logMessage(const LogMessage &message) override
    {
        // Recording comes first, so the message is kept whether or not a log is added during the
        // dispatch.
        RecordingLog::logMessage(message);
        if (toAdd) {
            OfflineSupport::instance()->registerLog(toAdd);
            toAdd = nullptr;
        }
    }
};

} // namespace

class TestOfflineSupport : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void isOffline();
    void autoActions_data();
    void autoActions();
    void offlineTimeout_data();
    void offlineTimeout();
    void testMode_data();
    void testMode();
    void interactiveRunAnswersNothing();
    void messageBoxAnswersItself_data();
    void messageBoxAnswersItself();
    void dialogAnswersItself();
    void singleShotSurvivesItsObject();
    void dispatchUsesTheLogsOfItsStart();
    void logOwnership();
};

void TestOfflineSupport::cleanup()
{
    ArgParser::setInstance(nullptr);
}

void TestOfflineSupport::isOffline()
{
    // Without a parser there is no run mode to ask for, and the answer is "not offline".
    ArgParser::setInstance(nullptr);
    QVERIFY(!OfflineSupport::isOffline());
    ArgParser::setInstance(new RunModeParser(true));
    QVERIFY(!OfflineSupport::isOffline());
    ArgParser::setInstance(new RunModeParser(false));
    QVERIFY(OfflineSupport::isOffline());
}

void TestOfflineSupport::autoActions_data()
{
    QTest::addColumn<bool>("interactive");
    QTest::addColumn<QByteArray>("variable");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("interactive") << true << QByteArray() << QByteArray() << false;
    QTest::newRow("offline") << false << QByteArray() << QByteArray() << true;
    QTest::newRow("disabled") << false << QByteArray("MORVANE_OFFLINE_DISABLE_AUTOQUIT") << QByteArray("1") << false;
    // Any non-empty value disables, even a negative word.
    QTest::newRow("disabled by no") << false << QByteArray("MORVANE_OFFLINE_DISABLE_AUTOQUIT") << QByteArray("no")
                                    << false;
    // A variable that is set but empty counts like an unset one, so the action stays enabled.
    QTest::newRow("empty value") << false << QByteArray("MORVANE_OFFLINE_DISABLE_AUTOQUIT") << QByteArray("") << true;
    // This switch has one prefix only.
    QTest::newRow("other prefix") << false << QByteArray("KYR_OFFLINE_DISABLE_AUTOQUIT") << QByteArray("1") << true;
    // The action's name is part of the variable's name: the test asks about QUIT, so a variable
    // ending in AUTOSTART has no effect on it.
    QTest::newRow("other action") << false << QByteArray("MORVANE_OFFLINE_DISABLE_AUTOSTART") << QByteArray("1")
                                  << true;
}

void TestOfflineSupport::autoActions()
{
    QFETCH(bool, interactive);
    QFETCH(QByteArray, variable);
    QFETCH(QByteArray, value);
    QFETCH(bool, enabled);
    ArgParser::setInstance(new RunModeParser(interactive));
    // Held by pointer so that the variable stays set until the test returns, while rows without a
    // variable name leave the environment alone.
    std::unique_ptr<ScopedEnv> env;
    if (!variable.isEmpty())
        env.reset(new ScopedEnv(variable.constData(), value.constData()));
    QCOMPARE(OfflineSupport::isAutoActionEnabled(QStringLiteral("QUIT")), enabled);
}

void TestOfflineSupport::offlineTimeout_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<int>("timeout");
    QTest::newRow("unset") << QByteArray() << 30000;
    QTest::newRow("number") << QByteArray("45000") << 45000;
    // The whole value has to be a decimal number. "45s" is not read as 45, and "0x10" below is not
    // read as 16; both give the default of 30000.
    QTest::newRow("with unit") << QByteArray("45s") << 30000;
    QTest::newRow("empty") << QByteArray("") << 30000;
    QTest::newRow("hex") << QByteArray("0x10") << 30000;
}

void TestOfflineSupport::offlineTimeout()
{
    QFETCH(QByteArray, value);
    QFETCH(int, timeout);
    // A null QByteArray and an empty one differ here: the first passes nullptr for the "unset"
    // row, the second sets the variable to an empty string.
    ScopedEnv env("MORVANE_OFFLINE_CONNECT_TIMEOUT", value.isNull() ? nullptr : value.constData());
    QCOMPARE(OfflineSupport::offlineTimeout(QStringLiteral("CONNECT"), 30000), timeout);
}

void TestOfflineSupport::testMode_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<bool>("on");
    QTest::newRow("unset") << QByteArray() << false;
    QTest::newRow("1") << QByteArray("1") << true;
    // The word is recognised in mixed case and means off. This differs from the DISABLE_AUTOQUIT
    // switch above, where the value "no" still counts as set.
    QTest::newRow("off") << QByteArray("Off") << false;
    QTest::newRow("0") << QByteArray("0") << false;
}

void TestOfflineSupport::testMode()
{
    QFETCH(QByteArray, value);
    QFETCH(bool, on);
    ScopedEnv env("KYR_OFFLINE_TEST_MODE", value.isNull() ? nullptr : value.constData());
    QCOMPARE(OfflineSupport::isTestMode(), on);
}

void TestOfflineSupport::interactiveRunAnswersNothing()
{
    ArgParser::setInstance(new RunModeParser(true));
    QMessageBox box(QMessageBox::Warning, QStringLiteral("T"), QStringLiteral("text"), QMessageBox::Ok);
    // Even with a delay of 0 no handler may be attached, because the run is interactive.
    OfflineSupport::autoAnswerDialog(&box, QMessageBox::Ok, 0);
    QVERIFY(!box.findChild<OfflineMessageBoxHandler *>());

    Counter counter;
    OfflineSupport::singleShotIfOffline(&counter, SLOT(hit()), 0);
    // Gives the event loop time to deliver a call that was wrongly scheduled; without the wait the
    // count would be 0 in either case.
    QTest::qWait(50);
    QCOMPARE(counter.calls, 0);
}

void TestOfflineSupport::messageBoxAnswersItself_data()
{
    QTest::addColumn<int>("answer");
    QTest::newRow("Ok") << int(QMessageBox::Ok);
    QTest::newRow("No") << int(QMessageBox::No);
    QTest::newRow("Abort") << int(QMessageBox::Abort);
    QTest::newRow("Cancel") << int(QMessageBox::Cancel);
}

void TestOfflineSupport::messageBoxAnswersItself()
{
    QFETCH(int, answer);
    ArgParser::setInstance(new RunModeParser(false));
    RecordingLog log;
    OfflineSupport::instance()->registerLog(&log);

    QMessageBox box(QMessageBox::Question, QStringLiteral("Title"), QStringLiteral("<b>Go</b> on?"),
                    QMessageBox::Ok | QMessageBox::No | QMessageBox::Abort | QMessageBox::Cancel);
    box.setDetailedText(QStringLiteral("why"));
    QElapsedTimer clock;
    clock.start();
    // Has to come before exec(), which blocks: the answer is given from within the event loop that
    // exec() runs.
    OfflineSupport::autoAnswerDialog(&box, answer, 100);
    QCOMPARE(box.exec(), answer);
    // The bound lies 10 ms under the requested 100 ms to allow for timer inaccuracy, yet still
    // shows that the answer was delayed.
    QVERIFY(clock.elapsed() >= 90);

    QCOMPARE(log.messages.size(), 1);
    QCOMPARE(log.messages.at(0).kind(), int(LogMessage::MsgBoxQuestion));
    // The log receives plain text: the box's "<b>Go</b> on?" arrives without its tags.
    QCOMPARE(log.messages.at(0).text(), QStringLiteral("Go on?"));
    QCOMPARE(log.messages.at(0).details(), QStringLiteral("why"));
    OfflineSupport::instance()->removeLog(&log);
}

void TestOfflineSupport::dialogAnswersItself()
{
    ArgParser::setInstance(new RunModeParser(false));
    RecordingLog log;
    OfflineSupport::instance()->registerLog(&log);
    QDialog dialog;
    OfflineSupport::autoAnswerDialog(&dialog, QDialog::Accepted, 10);
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    // Only message boxes have a message to log.
    QVERIFY(log.messages.isEmpty());
    OfflineSupport::instance()->removeLog(&log);
}

void TestOfflineSupport::singleShotSurvivesItsObject()
{
    ArgParser::setInstance(new RunModeParser(false));
    Counter counter;
    OfflineSupport::singleShotIfOffline(&counter, SLOT(hit()), 10);
    // Shows first that the call does arrive for a living object, so that the silence after the
    // deletions below means something.
    QVERIFY(waitUntil([&] { return counter.calls == 1; }, 5000));

    auto *gone = new Counter;
    OfflineSupport::singleShotIfOffline(gone, SLOT(hit()), 10);
    delete gone;
    // The wait is well past the 10 ms delay, so a call aimed at the deleted object would have
    // happened by now.
    QTest::qWait(50);

    // A box deleted before its answer is due is not touched.
    auto *box = new QMessageBox(QMessageBox::Warning, QStringLiteral("T"), QStringLiteral("x"), QMessageBox::Ok);
    OfflineSupport::autoAnswerDialog(box, QMessageBox::Ok, 10);
    delete box;
    QTest::qWait(50);
    // Still 1 after two more waits: the first call was a single shot and did not repeat.
    QCOMPARE(counter.calls, 1);
}

void TestOfflineSupport::dispatchUsesTheLogsOfItsStart()
{
    AddingLog first;
    RecordingLog late;
    first.toAdd = &late;
    OfflineSupport::instance()->registerLog(&first);

    const LogMessage one(LogMessage::Info, QStringLiteral("one"));
    // "one" reaches first, which registers late in the middle of the dispatch. The set of
    // receivers was fixed at the start, so late gets nothing yet; "two" is the first message it
    // sees.
    OfflineSupport::log(&one);
    QCOMPARE(first.messages.size(), 1);
    QCOMPARE(late.messages.size(), 0);

    const LogMessage two(LogMessage::Info, QStringLiteral("two"));
    OfflineSupport::log(&two);
    QCOMPARE(late.messages.size(), 1);
    QCOMPARE(late.messages.at(0).text(), QStringLiteral("two"));

    QVERIFY(OfflineSupport::instance()->removeLog(&first));
    QVERIFY(OfflineSupport::instance()->removeLog(&late));
    // removeLog() tells whether the log was registered, so removing it a second time gives false.
    QVERIFY(!OfflineSupport::instance()->removeLog(&late));
    OfflineSupport::log(&two);
    // first holds "one" and the first "two"; the message sent after its removal did not reach it.
    QCOMPARE(first.messages.size(), 2);
}

void TestOfflineSupport::logOwnership()
{
    QPointer<RecordingLog> owned = new RecordingLog;
    // addLog() makes OfflineSupport the parent of the log, so under QObject rules the log is
    // deleted with it unless it is deleted earlier, as happens below.
    OfflineSupport::instance()->addLog(owned);
    QCOMPARE(owned->parent(), static_cast<QObject *>(OfflineSupport::instance()));
    QVERIFY(OfflineSupport::instance()->logs().contains(owned.data()));

    // A log destroyed without being removed is skipped.
    delete owned.data();
    // The list must not hand out a null entry in place of the dead log, since callers would
    // dereference it.
    QVERIFY(!OfflineSupport::instance()->logs().contains(nullptr));
    const LogMessage message(LogMessage::Info, QStringLiteral("after"));
    // There is nothing to compare here: the test is that dispatching after the deletion does not
    // touch the destroyed log.
    OfflineSupport::log(&message);
}

CORVETH_TEST_MAIN(TestOfflineSupport)
#include "tst_offlinesupport.moc"
