/*
 * Checks how messages travel from MessageListeners to registered functions, descriptors and log
 * files, how the path of a debug log is chosen, and when TimingLog is on. notify() hands a text to
 * the registered listeners, while formatRecord() and writeRecord() wrap it in a debug element with
 * time and type, and with source and pid once the program identity is known. The listeners live in
 * one instance shared by the tests, so their number is compared with the one found at the start of
 * a test.
 */
#include "common/envswitches.h"
#include "common/messagelisteners.h"
#include "common/productpaths.h"
#include "common/timinglog.h"
#include "testmain.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QTest>

#include <atomic>
#include <csignal>
#include <unistd.h>

namespace {

// Atomic because the listeners run in the thread that calls notify(), eight of them at once in
// notifyFromSeveralThreads().
std::atomic<int> s_countA{0};
std::atomic<int> s_countB{0};
QMutex s_seenLock;
// Guarded by s_seenLock while threads are running; a QSet does not stand inserts from several
// threads at once.
QSet<QThread *> s_seenThreads;

void listenerA(QtMsgType, const QMessageLogContext &, const QString &)
{
    ++s_countA;
    QMutexLocker lock(&s_seenLock);
    s_seenThreads.insert(QThread::currentThread());
}

void listenerB(QtMsgType, const QMessageLogContext &, const QString &)
{
    ++s_countB;
}

// Without a lock, as the tests that register this listener notify from one thread only. Clear it
// before use; entries stay from test to test.
QStringList s_texts;
void collectingListener(QtMsgType, const QMessageLogContext &, const QString &text)
{
    s_texts.append(text);
}

// The milliseconds have no leading zeros: .0, .7 and .120 match, .007 does not. The pattern brings
// one capture group with it, which shifts the numbers of the groups placed after it.
const QString timePattern = QStringLiteral("\\d\\d:\\d\\d:\\d\\d\\.(0|[1-9]\\d{0,2})");

} // namespace

// recordFormat() must run before anything calls setUpProgramIdentity(), because it first checks
// the record without source and pid. QtTest keeps the order of declaration.
class TestMessageListeners : public QObject
{
    Q_OBJECT

private slots:
    void typeNames();
    void recordFormat();
    void writeRecordToDescriptor();
    void addRemove();
    void notifyFromSeveralThreads();
    void notifyFormatted();
    void logFile();
    void debugLogFilePath_data();
    void debugLogFilePath();
    void fatalQtWarnings_data();
    void fatalQtWarnings();
    void timingLog();
};

void TestMessageListeners::typeNames()
{
    QCOMPARE(MessageListeners::messageTypeName(QtDebugMsg), "debug");
    QCOMPARE(MessageListeners::messageTypeName(QtWarningMsg), "warning");
    QCOMPARE(MessageListeners::messageTypeName(QtCriticalMsg), "critical");
    QCOMPARE(MessageListeners::messageTypeName(QtFatalMsg), "fatal");
    QCOMPARE(MessageListeners::messageTypeName(QtInfoMsg), "info");
    QCOMPARE(MessageListeners::messageTypeName(7), "unknown");
    QCOMPARE(MessageListeners::messageTypeName(-1), "unknown");
}

void TestMessageListeners::recordFormat()
{
    MessageListeners *listeners = MessageListeners::instance();
    QMessageLogContext context;
    const QString text = QString::fromUtf8("a <b> & </debug> \xc3\xa9");

    // Before the program identity is known: no source and pid.
    QVERIFY(!listeners->programName());
    QCOMPARE(listeners->processId(), 0);
    const QByteArray plain = listeners->formatRecord(QtDebugMsg, context, text);
    QRegularExpression plainForm("^<debug time=\"" + timePattern + "\" type=\"debug\">(.*)</debug>$",
                                 QRegularExpression::DotMatchesEverythingOption);
    // Group 1 is the milliseconds inside timePattern, so the text is group 2.
    const QRegularExpressionMatch m = plainForm.match(QString::fromUtf8(plain));
    QVERIFY2(m.hasMatch(), plain.constData());
    QCOMPARE(m.captured(2), text); // not escaped

    // The source is the file name of the running program.
    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    QVERIFY(program.startsWith(QLatin1String("tests-")));
    listeners->setUpProgramIdentity();
    QCOMPARE(QByteArray(listeners->programName()), program.toLocal8Bit());
    QCOMPARE(listeners->processId(), int(::getpid()));
    const QByteArray full = listeners->formatRecord(QtCriticalMsg, context, "x");
    QRegularExpression fullForm("^<debug time=\"" + timePattern
                                + "\" source=\"" + program + "\" pid=\"" + QString::number(::getpid())
                                + "\" type=\"critical\">x</debug>$");
    QVERIFY2(fullForm.match(QString::fromUtf8(full)).hasMatch(), full.constData());
}

void TestMessageListeners::writeRecordToDescriptor()
{
    QTemporaryDir tmp;
    QFile file(tmp.filePath("log"));
    QVERIFY(file.open(QIODevice::ReadWrite));
    QMessageLogContext context;
    MessageListeners *listeners = MessageListeners::instance();
    listeners->writeRecord(-1, QtDebugMsg, context, "ignored"); // nothing, no crash
    listeners->writeRecord(file.handle(), QtWarningMsg, context, "first");
    listeners->writeRecord(file.handle(), QtInfoMsg, context, "second");
    // The records went straight to the descriptor and left its position at the end, so reading has
    // to go back first.
    file.seek(0);
    const QString all = QString::fromLocal8Bit(file.readAll());
    // No separator between records.
    QRegularExpression two("^<debug [^>]*type=\"warning\">first</debug><debug [^>]*type=\"info\">second</debug>$");
    QVERIFY2(two.match(all).hasMatch(), qPrintable(all));
}

void TestMessageListeners::addRemove()
{
    MessageListeners *listeners = MessageListeners::instance();
    const int before = listeners->listenerCount();
    s_texts.clear();
    listeners->addListener(&collectingListener);
    listeners->addListener(&collectingListener);
    listeners->notify(QtDebugMsg, QMessageLogContext(), "once");
    QCOMPARE(s_texts, (QStringList{"once", "once"}));
    listeners->removeListener(&collectingListener); // both registrations go
    QCOMPARE(listeners->listenerCount(), before);
    listeners->removeListener(&collectingListener); // absent: nothing happens
    listeners->notify(QtDebugMsg, QMessageLogContext(), "twice");
    QCOMPARE(s_texts.size(), 2);
}

// Eight threads notify while the GUI thread keeps adding and removing a
// second listener; every message must reach the first listener exactly once.
void TestMessageListeners::notifyFromSeveralThreads()
{
    MessageListeners *listeners = MessageListeners::instance();
    s_countA = 0;
    s_countB = 0;
    s_seenThreads.clear();
    listeners->addListener(&listenerA);

    const int threadCount = 8, perThread = 2000;
    // Starts at the full number rather than being counted up by the threads, so the loop below
    // cannot see zero before they have sent everything.
    std::atomic<int> running{threadCount};
    QList<QThread *> threads;
    for (int t = 0; t < threadCount; ++t) {
        // The lambda uses locals by reference, so this function must stay until the threads are
        // done with them.
        threads.append(QThread::create([&] {
            for (int i = 0; i < perThread; ++i)
                listeners->notify(QtDebugMsg, QMessageLogContext(), QStringLiteral("m"));
            --running;
        }));
    }
    for (QThread *thread : threads)
        thread->start();
    while (running > 0) {
        // Changes the set of listeners while the threads notify; listenerB is there for this only,
        // and how often it is called depends on timing.
        listeners->addListener(&listenerB);
        listeners->removeListener(&listenerB);
    }
    for (QThread *thread : threads) {
        // running reaches zero slightly before a thread has ended, and a QThread must not be
        // deleted while it runs.
        QVERIFY(thread->wait(30000));
        delete thread;
    }
    listeners->removeListener(&listenerA);
    // 8 times 2000 is 16000: a lost message would give less, a doubled one more.
    QCOMPARE(s_countA.load(), threadCount * perThread);
    QCOMPARE(s_seenThreads.size(), threadCount);
}

void TestMessageListeners::notifyFormatted()
{
    MessageListeners *listeners = MessageListeners::instance();
    s_texts.clear();
    listeners->addListener(&collectingListener);
    // The result is the length of the formatted text: 7 for SIGSEGV, 1 for the equals sign and 2
    // for 11 make 10.
    const int length = listeners->notifyFormatted(QtDebugMsg, QMessageLogContext(), "%s=%d", "SIGSEGV", 11);
    listeners->removeListener(&collectingListener);
    QCOMPARE(length, 10);
    QCOMPARE(s_texts, QStringList{"SIGSEGV=11"});
}

void TestMessageListeners::logFile()
{
    MessageListeners *listeners = MessageListeners::instance();
    const int before = listeners->listenerCount();
    QTest::ignoreMessage(QtWarningMsg, "Log file name is empty");
    listeners->openLogFile(QString());
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("^/nonexistent/dir/x.log: .+"));
    listeners->openLogFile("/nonexistent/dir/x.log");
    QCOMPARE(listeners->listenerCount(), before);

    QTemporaryDir tmp;
    const QString path = tmp.filePath("messages.log");
    listeners->openLogFile(path);
    QCOMPARE(listeners->listenerCount(), before + 1);
    listeners->notify(QtWarningMsg, QMessageLogContext(), "one");
    listeners->notify(QtDebugMsg, QMessageLogContext(), "two");
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The file gets the bare text and a line feed, without the type or time of formatRecord().
    QCOMPARE(file.readAll(), QByteArray("one\ntwo\n")); // flushed at once

    // A second file takes over; the listener stays registered once.
    const QString second = tmp.filePath("second.log");
    listeners->openLogFile(second);
    QCOMPARE(listeners->listenerCount(), before + 1);
    listeners->notify(QtDebugMsg, QMessageLogContext(), "three");
    QFile secondFile(second);
    QVERIFY(secondFile.open(QIODevice::ReadOnly));
    QCOMPARE(secondFile.readAll(), QByteArray("three\n"));
}

void TestMessageListeners::debugLogFilePath_data()
{
    QTest::addColumn<QByteArray>("switchValue"); // KYR_CORVETH_TLOG; null = unset
    QTest::addColumn<QString>("logsSwitch");     // KYR_LOGS: "" unset, "missing", "dir"
    QTest::addColumn<bool>("installLogs");       // <installation>/logs-l33t exists
    QTest::addColumn<QString>("expected");       // with %T = temp dir; null = no log

    // The suffix -1 goes before the final .log; the dot in the directory name plays no part.
    QTest::newRow("switch value") << QByteArray("C:/logs.d/run.log") << "" << false << "C:/logs.d/run-1.log";
    QTest::newRow("only final .log") << QByteArray("/t/x.log.log") << "" << false << "/t/x.log-1.log";
    QTest::newRow("switch without .log") << QByteArray("/t/trace") << "" << false << "/t/trace-1.log";
    QTest::newRow("KYR_LOGS directory") << QByteArray() << "dir" << false << "%T/logs/kyr-1.log";
    // A KYR_LOGS that names a missing directory ends the search: logs-l33t exists in this row, but
    // the result is no log.
    QTest::newRow("KYR_LOGS missing hides installation")
        << QByteArray() << "missing" << true << QString();
    QTest::newRow("installation logs-l33t") << QByteArray() << "" << true << "%T/inst/logs-l33t/kyr-1.log";
    QTest::newRow("no directory") << QByteArray() << "" << false << QString();
}

void TestMessageListeners::debugLogFilePath()
{
    QFETCH(QByteArray, switchValue);
    QFETCH(QString, logsSwitch);
    QFETCH(bool, installLogs);
    QFETCH(QString, expected);

    QTemporaryDir tmp;
    QVERIFY(QDir().mkpath(tmp.filePath("logs")));
    QVERIFY(QDir().mkpath(tmp.filePath("inst")));
    if (installLogs)
        QVERIFY(QDir().mkpath(tmp.filePath("inst/logs-l33t")));
    // debugLogFilePath() finds the installation through the shared ProductPaths instance, so it is
    // pointed into the temporary directory here.
    ProductPaths::instance()->setAllDirectories(tmp.filePath("inst"));

    // Each name is removed first, because the code below sets a switch under one prefix only and a
    // value with higher precedence would hide it.
    for (const char *name : {"KYR_CORVETH_TLOG", "ORQ_CORVETH_TLOG", "MORVANE_CORVETH_TLOG", "KYR_LOGS", "ORQ_LOGS", "MORVANE_LOGS"})
        qunsetenv(name);
    if (!switchValue.isNull())
        qputenv("ORQ_CORVETH_TLOG", switchValue);
    if (logsSwitch == "dir")
        qputenv("MORVANE_LOGS", QFile::encodeName(tmp.filePath("logs")));
    else if (logsSwitch == "missing")
        qputenv("KYR_LOGS", QFile::encodeName(tmp.filePath("nope")));

    // The leading colons are needed: inside this class the plain name means the test slot, not the
    // global function.
    const QString result = ::debugLogFilePath("CORVETH_TLOG", "kyr", "-1");
    if (expected.isNull()) {
        QVERIFY2(result.isNull(), qPrintable(result));
    } else {
        QCOMPARE(result, QString(expected).replace("%T", tmp.path()));
    }
    // Without a switch name only the logs directory counts.
    if (switchValue.isNull())
        QCOMPARE(::debugLogFilePath(nullptr, "kyr", "-1"), result);
}

void TestMessageListeners::fatalQtWarnings_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("fatal");

    QTest::newRow("Qt missing signal") << "QObject::connect: No such signal A::b()" << true;
    QTest::newRow("Qt missing slot") << "QObject::connect: No such slot A::c()" << true;
    QTest::newRow("Qt deadlock") << "QMutex::lock: Deadlock detected in thread 1" << true;
    // The phrase alone is not enough; the fatal rows also begin with the Qt function that reports
    // it. The last row has such a beginning without a phrase and is not fatal either.
    QTest::newRow("backend text with No such signal") << "backend: No such signal handler for SIGUSR1" << false;
    QTest::newRow("file name with No such slot") << "Cannot open '/tmp/No such slot.txt'" << false;
    QTest::newRow("message quoting Deadlock detected") << "gdb: Deadlock detected in rank 3" << false;
    QTest::newRow("plain warning") << "QObject::connect: Cannot queue arguments" << false;
}

void TestMessageListeners::fatalQtWarnings()
{
    QFETCH(QString, text);
    QFETCH(bool, fatal);
    QCOMPARE(MessageListeners::isFatalQtWarning(text), fatal);
}

void TestMessageListeners::timingLog()
{
    // The process-wide log is built while the program loads; the test
    // environment has no KYR_TIME_SELF.
    QVERIFY(!TimingLog::instance()->isEnabled());
    QVERIFY(TimingLog::instance()->startDateTime() <= QDateTime::currentDateTime());
    QVERIFY(TimingLog::instance()->elapsedMilliseconds() >= 0);

    // The shared instance read its switch at program start, so new objects are built here to see
    // the changed environment.
    qputenv("ORQ_TIME_SELF", "yes");
    QVERIFY(TimingLog().isEnabled());
    // KYR_ is set to off and comes first, so the yes under ORQ_ no longer counts.
    qputenv("KYR_TIME_SELF", "off");
    QVERIFY(!TimingLog().isEnabled());
    qunsetenv("KYR_TIME_SELF");
    qunsetenv("ORQ_TIME_SELF");
}

CORVETH_TEST_GUILESS_MAIN(TestMessageListeners)
#include "tst_messagelisteners.moc"
