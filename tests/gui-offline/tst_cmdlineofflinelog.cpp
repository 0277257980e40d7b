/*
 * Runs CmdlineOfflineLog on single messages while standard error is captured, and compares the
 * printed text with what contentsText() returns. With KYR_OFFLINE_TEST_MODE set to 1 the two must
 * be equal; with the null value given to ScopedEnv the message is still printed but nothing may be
 * kept.
 */
#include "gui/offlinelog.h"
#include "testmain.h"

#include "gui/logbookevent.h"
#include "offlinetesting.h"

#include <QTest>

using namespace TestSupport;

class TestCmdlineOfflineLog : public QObject
{
    Q_OBJECT

private slots:
    void lines_data();
    void lines();
    void outsideTestModeNothingIsKept();
};

void TestCmdlineOfflineLog::lines_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("details");
    QTest::addColumn<QString>("printed");

    // Details follow the text after an empty line, which carries the prefix too.
    QTest::newRow("with details") << int(LogMessage::MsgBoxWarning) << "Low memory" << "1 MB left"
                                  << "Kyr: Low memory\nKyr: \nKyr: 1 MB left\n";
    // The details occur in the text only once their outer blanks are left aside, since a line feed
    // follows "trace" there. That is enough for them not to be printed a second time.
    QTest::newRow("details in the text") << int(LogMessage::MsgBoxCritical) << "Failed: see trace\n" << " trace "
                                         << "Kyr: Failed: see trace\n";
    // Of the two line feeds at the end one is dropped; the other still yields an empty prefixed
    // line.
    QTest::newRow("one line feed removed") << int(LogMessage::MsgBoxInfo) << "Done\n\n" << ""
                                           << "Kyr: Done\nKyr: \n";
    QTest::newRow("every line prefixed") << int(LogMessage::MsgBoxNoIcon) << "a\nb" << "c\nd"
                                         << "Kyr: a\nKyr: b\nKyr: \nKyr: c\nKyr: d\n";
    QTest::newRow("question") << int(LogMessage::MsgBoxQuestion) << "Go on?" << "" << "Kyr: Go on?\n";
    // "%1" has to come through literally, which would fail if the text were used as a pattern for
    // arg().
    QTest::newRow("percent signs kept") << int(LogMessage::MsgBoxWarning) << "100% %1 done" << "" << "Kyr: 100% %1 done\n";
    QTest::newRow("info ignored") << int(LogMessage::Info) << "not a box" << "" << "";
    QTest::newRow("annotation ignored") << int(LogMessage::UserAnnotation) << "note" << "" << "";
}

void TestCmdlineOfflineLog::lines()
{
    QFETCH(int, kind);
    QFETCH(QString, text);
    QFETCH(QString, details);
    QFETCH(QString, printed);

    // Set before the log is constructed, so the mode is already in force for its constructor.
    ScopedEnv testMode("KYR_OFFLINE_TEST_MODE", "1");
    CmdlineOfflineLog log;
    const LogMessage message(kind, text, details);
    const QByteArray err = captureStderr([&] { log.log(&message); });
    QCOMPARE(QString::fromLocal8Bit(err), printed);
    QCOMPARE(log.contentsText(), printed);
}

void TestCmdlineOfflineLog::outsideTestModeNothingIsKept()
{
    ScopedEnv testMode("KYR_OFFLINE_TEST_MODE", nullptr);
    CmdlineOfflineLog log;
    const LogMessage message(LogMessage::MsgBoxCritical, QStringLiteral("Gone"));
    // The second finish() must add nothing: the captured output is the one message line alone.
    const QByteArray err = captureStderr([&] {
        log.log(&message);
        log.finish();
        log.finish();
    });
    QCOMPARE(err, QByteArray("Kyr: Gone\n"));
    QVERIFY(log.contentsText().isEmpty());
}

CORVETH_TEST_MAIN(TestCmdlineOfflineLog)
#include "tst_cmdlineofflinelog.moc"
