// Runs with KYR_TIME_SELF=1, so the process-wide log is switched on.
#include "common/timinglog.h"
#include "testmain.h"

#include <QRegularExpression>
#include <QTest>

#include <unistd.h>

namespace {

struct Message {
    QtMsgType type;
    QString text;
};
// Filled by capture() and emptied by init(), so the counts and indexes used in a test refer to
// that test's own messages.
QVector<Message> s_messages;

void capture(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    s_messages.append({type, text});
}

// The captures are 1 the process id, 2 the start time, 3 the end time, 4 the event name and 5 the
// duration, as in "[12] [10:00:00.000 - 10:00:00.250]: Time for step: 250ms" with a newline that
// is part of the text.
const QRegularExpression kRecord(QStringLiteral(
    "^\\[(\\d+)\\] \\[(\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d) - (\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d)\\]: Time for (.*): "
    "(\\d+)ms\\n$"));

} // namespace

class TestTimingLog : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        s_messages.clear();
        // The message handler is process-wide. The one replaced here is kept so that cleanup() can
        // put it back, which also happens after a failed test.
        m_previous = qInstallMessageHandler(&capture);
    }
    void cleanup() { qInstallMessageHandler(m_previous); }

    void disabledRecordsNothing()
    {
        const QByteArray saved = qgetenv("KYR_TIME_SELF");
        qunsetenv("KYR_TIME_SELF");
        TimingLog log;
        // The variable is put back before the first check, because a failing QVERIFY leaves the
        // function at once and would leave it unset for later tests. The log must still be
        // disabled afterwards, so the setting counts as it was at construction.
        qputenv("KYR_TIME_SELF", saved);
        QVERIFY(!log.isEnabled());
        log.start(QStringLiteral("step"));
        QVERIFY(!log.isOpen(QStringLiteral("step")));
        // On an enabled log the true argument asks for a warning about a missing event; a disabled
        // one has to stay silent even then.
        log.finish(QStringLiteral("step"), true);
        log.finish(QStringLiteral("never"), true);
        QVERIFY(s_messages.isEmpty());
    }

    void switchedOffByValue()
    {
        const QByteArray saved = qgetenv("KYR_TIME_SELF");
        // The variable is present here, so its value must be looked at and not just its existence.
        qputenv("KYR_TIME_SELF", "off");
        TimingLog log;
        qputenv("KYR_TIME_SELF", saved);
        QVERIFY(!log.isEnabled());
    }

    void nestedEventsPrintInnerFirst()
    {
        TimingLog log;
        QVERIFY(log.isEnabled());
        log.start(QStringLiteral("Registering tools"));
        log.start(QStringLiteral("Registering DebuggerTool"));
        log.finish(QStringLiteral("Registering DebuggerTool"));
        log.finish(QStringLiteral("Registering tools"));
        QCOMPARE(s_messages.size(), 2);
        QStringList names;
        // A record is printed when its event finishes, so the inner event comes out before the
        // outer one that was started first.
        for (const Message &message : qAsConst(s_messages)) {
            QCOMPARE(message.type, QtDebugMsg);
            const QRegularExpressionMatch match = kRecord.match(message.text);
            QVERIFY2(match.hasMatch(), qPrintable(message.text));
            QCOMPARE(match.captured(1).toInt(), int(::getpid()));
            // Both times have the same fixed width, so comparing them as text gives their order in
            // time.
            QVERIFY(match.captured(2) <= match.captured(3)); // no midnight within this test's run
            names << match.captured(4);
        }
        QCOMPARE(names, QStringList({"Registering DebuggerTool", "Registering tools"}));
        QVERIFY(!log.isOpen(QStringLiteral("Registering tools")));
    }

    void doubleStartKeepsFirst()
    {
        TimingLog log;
        log.start(QStringLiteral("step"));
        QElapsedTimer waited;
        // Started after the log's first start, so once 30 ms have passed here the event is at
        // least that old.
        waited.start();
        // Let the log's clock move on between the two starts.
        QVERIFY(QTest::qWaitFor([&] { return waited.elapsed() >= 30; }, 5000));
        log.start(QStringLiteral("step"));
        log.finish(QStringLiteral("step"));
        QCOMPARE(s_messages.size(), 2);
        QCOMPARE(s_messages[0].type, QtWarningMsg);
        QCOMPARE(s_messages[0].text, QStringLiteral("Double event insertion: step"));
        const QRegularExpressionMatch match = kRecord.match(s_messages[1].text);
        QVERIFY2(match.hasMatch(), qPrintable(s_messages[1].text));
        // A second start that reset the event would give a duration near zero; 30 ms or more shows
        // that the first start time was kept.
        QVERIFY2(match.captured(5).toLongLong() >= 30, qPrintable(s_messages[1].text));
    }

    void finishMissingAndAgain()
    {
        TimingLog log;
        // Without the second argument, finishing an unknown event is silent.
        log.finish(QStringLiteral("unknown"));
        QVERIFY(s_messages.isEmpty());
        log.finish(QStringLiteral("unknown"), true);
        QCOMPARE(s_messages.size(), 1);
        QCOMPARE(s_messages[0].type, QtWarningMsg);
        QCOMPARE(s_messages[0].text, QStringLiteral("Event not found: unknown"));

        // A finished event is removed: it can be timed again, and a second
        // finish finds nothing.
        s_messages.clear();
        log.start(QStringLiteral("again"));
        log.finish(QStringLiteral("again"));
        log.start(QStringLiteral("again"));
        log.finish(QStringLiteral("again"));
        log.finish(QStringLiteral("again"), true);
        QCOMPARE(s_messages.size(), 3);
        QVERIFY(kRecord.match(s_messages[0].text).hasMatch());
        QVERIFY(kRecord.match(s_messages[1].text).hasMatch());
        QCOMPARE(s_messages[2].text, QStringLiteral("Event not found: again"));
    }

    void scopeUsesProcessLog()
    {
        QVERIFY(TimingLog::instance()->isEnabled());
        {
            TimingLog::Scope outer(QStringLiteral("Setting ArgParser"));
            // A scope starts its event in the shared log on construction and finishes it on
            // destruction, hence the inner block: the record exists only after it.
            QVERIFY(TimingLog::instance()->isOpen(QStringLiteral("Setting ArgParser")));
        }
        QCOMPARE(s_messages.size(), 1);
        const QRegularExpressionMatch match = kRecord.match(s_messages[0].text);
        QVERIFY(match.hasMatch());
        QCOMPARE(match.captured(4), QStringLiteral("Setting ArgParser"));

        // An event finished early is reported missing when its scope ends.
        s_messages.clear();
        {
            TimingLog::Scope scope(QStringLiteral("early"));
            TimingLog::instance()->finish(QStringLiteral("early"));
        }
        // The first message is the record from the explicit finish, the second the warning caused
        // by the scope's own finish.
        QCOMPARE(s_messages.size(), 2);
        QCOMPARE(s_messages[1].text, QStringLiteral("Event not found: early"));
    }

    void recordAcrossMidnight()
    {
        TimingLog log;
        const QDateTime start = log.startDateTime();
        const QDateTime midnight(start.date().addDays(1), QTime(0, 0));
        // Offsets count in milliseconds from the log's start, so no waiting for midnight is
        // needed. For a log started at 22:00:00.000, midnight is at 7200000, the event starts at
        // 7199900 and ends at 7200150, which is 150 ms into the next day.
        const qint64 before = start.msecsTo(midnight) - 100;
        const QString record = log.record(QStringLiteral("late"), before, before + 250);
        QCOMPARE(record, QStringLiteral("[%1] [23:59:59.900 - 00:00:00.150]: Time for late: 250ms").arg(::getpid()));
    }

private:
    QtMessageHandler m_previous = nullptr;
};

CORVETH_TEST_GUILESS_MAIN(TestTimingLog)
#include "tst_timinglog.moc"
