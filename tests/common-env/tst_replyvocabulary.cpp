/*
 * Pins the fixed texts that the program shares with its peers and logs, so that a change to one of
 * them fails a test. The table-driven test passes each row to ValueTexts::isUnevaluated, and the
 * other tests compare constants and lists directly with literals. No test reads what another has
 * set up, so each can run singly.
 */
#include "common/replyvocabulary.h"
#include "common/textexpansion.h"
#include "common/timinglog.h"
#include "testmain.h"

#include <QTest>

class TestReplyVocabulary : public QObject
{
    Q_OBJECT

private slots:
    void specialValueTexts_data();
    void specialValueTexts();
    void textsAsPeersSendThem();
    void pointerLocationKinds();
    void sharedInitialisers();
};

void TestReplyVocabulary::specialValueTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("unevaluated");
    // A leading < normally marks a text as unevaluated; this text and the next two are exceptions
    // that count as ordinary values.
    QTest::newRow("unknown bounds is ordinary") << "<unknown bounds>" << false;
    QTest::newRow("python not stopped") << "<Python evaluations unavailable when not stopped at a Python breakpoint>" << false;
    QTest::newRow("python threads") << "<Python evaluations unavailable due to multiple Python threads>" << false;
    QTest::newRow("other angle text") << "<optimised out>" << true;
    QTest::newRow("aggregate placeholder begins with <") << "<aggregate value>" << true;
    // Exceptions match as whole texts: the one trailing blank makes this differ from the first
    // row, so the rule for a leading < applies and the answer turns to true.
    QTest::newRow("near miss") << "<unknown bounds> " << true;
    QTest::newRow("plain value") << "42" << false;
    QTest::newRow("empty") << "" << false;
}

void TestReplyVocabulary::specialValueTexts()
{
    QFETCH(QString, text);
    QFETCH(bool, unevaluated);
    QCOMPARE(ValueTexts::isUnevaluated(text), unevaluated);
}

// Texts with blanks, case and punctuation that peers and logs match byte for byte.
void TestReplyVocabulary::textsAsPeersSendThem()
{
    QCOMPARE(ValueTexts::aggregateValue.text(), QString("<aggregate value>"));
    QCOMPARE(ReplyNames::Status::cudaKernelName, QString("cuda kernel name"));
    // No single spelling rule covers these names: words run together here and in targetpid, but
    // are parted by blanks in full file path and by underscores in special_first_init.
    QCOMPARE(ReplyNames::Status::newValue, QString("newvalue"));
    QCOMPARE(ReplyNames::InitSucceeded::numberOfOpenMpThreads, QString("number of openmp threads"));
    QCOMPARE(ReplyNames::InitSucceeded::specialFirstInit, QString("special_first_init"));
    QCOMPARE(ReplyNames::InitStarted::targetPid, QString("targetpid"));
    QCOMPARE(ReplyNames::MemoryUsageUsageItem::backtraceItems, QString("backtraceitems"));
    QCOMPARE(ReplyNames::Value::rttiType, QString("rttiType"));
    QCOMPARE(ReplyNames::GpuDevice::noDevice, QString("kyr-no-device"));
    QCOMPARE(ReplyNames::SourceFile::fullFilePath, QString("full file path"));
    QCOMPARE(ReplyNames::exceptionSeparator, QString(", "));
    QCOMPARE(ProfilerNames::MetricStatistics::m2, QString("M2"));
    QCOMPARE(ProfilerNames::MetricStatistics::unnamed, QString("---unnamed---"));
    QCOMPARE(PlatformWords::pseudoHostPrefix, QString("127.42.42."));
    QCOMPARE(LauncherPrefixes::pmix, QString("[pmix]"));
    QCOMPARE(CloseReasons::hostNotFound, QString("the host name / address was not found"));
    QCOMPARE(CloseReasons::junkFromClient,
             QString("server failed to authenticate client: junk from client during authentication"));
    // Independent groups with equal values.
    QCOMPARE(ReplyNames::Response::count, ReplyNames::Value::count);
}

void TestReplyVocabulary::pointerLocationKinds()
{
    const QStringList &kinds = PointerLocationKinds::all();
    QCOMPARE(kinds.size(), 19);
    QCOMPARE(kinds.first(), QString("null pointer"));
    // Checking by index pins the order too: an entry inserted near the front would shift this one
    // to index 9.
    QCOMPARE(kinds.at(8), QString(".text section"));
    QCOMPARE(kinds.at(15), QString("PMEM"));
    QCOMPARE(kinds.last(), QString("not in scope"));
    // A set drops duplicates, so a size equal to the list's proves that no kind occurs twice.
    QCOMPARE(QSet<QString>(kinds.begin(), kinds.end()).size(), 19);
}

void TestReplyVocabulary::sharedInitialisers()
{
    QCOMPARE(standardEscapeMap().size(), 4);
    QVERIFY(TimingLog::instance()->startDateTime().isValid());
}

CORVETH_TEST_GUILESS_MAIN(TestReplyVocabulary)
#include "tst_replyvocabulary.moc"
