// Comparing one expression across 50,000 processes: the group is sampled
// once, the sample's values bound the pages of the table, and only the
// pages the table shows are fetched, each once. Making groups and
// exporting fetch every value with its whole process list first. Then the
// threads of one process are compared.
//
// Building the model of 50,000 processes with their masters and reading
// replies that name them takes this test several seconds.

#include "comparisontesting.h"

#include "debugger/gui/arrays/statisticswidget.h"
#include "protocol/replies/threadsresponse.h"
#include "protocol/replies/responsefactory.h"
#include "testmain.h"
#include "testsupport.h"

#include <QAction>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolBar>
#include <QtTest>

using namespace ComparisonTesting;

namespace {

const int processCount = 50000;
// This must name exactly the ranks 0 to processCount - 1; a change to one constant needs a change
// to the other.
const QString allRanks = QStringLiteral("0-49999");
// One process in max(10, sqrt(50000)) = 223 is sampled.
const int divisor = 223;

// The values of `count` groups of processes that share one value each.
QList<Held> sharedValues(int count)
{
    QList<Held> values;
    // The division rounds down and the last group takes the remainder. For 11 groups the size is
    // 4545: the first is 0-4544 and the last 45450-49999, which is 4550 processes. `count` must
    // lie between 1 and processCount, as 0 would divide by zero.
    const int size = processCount / count;
    for (int i = 0; i < count; ++i) {
        const int last = i == count - 1 ? processCount - 1 : (i + 1) * size - 1;
        values << Held(QString::number(i), QStringLiteral("%1-%2").arg(i * size).arg(last));
    }
    return values;
}

} // namespace

// All tests share one session, because building it is the slow part. Qt Test runs the slots in the
// order of their declaration, and what one leaves in the table, the recorded message boxes or the
// mode is there for the next. Each test therefore counts requests from a fresh mark, and those
// that check boxes clear the list where earlier ones may have filled it.
class TestCPCComparison : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void aLargeGroupIsSampledOnce();
    void pagesAreFetchedWhileScrollingEachOnce();
    void groupsAreMadeAskedOrRefusedByTheirNumber();
    void aRefetchDropsThePagesStillComing();
    void relabellingNeedsOneIntegerPerProcess();
    void exportRefetchesEverythingFirst();
    // Has to follow the export test, as it needs the completely fetched table that one leaves
    // behind.
    void exportFailuresAreReported();
    // Stays last because it switches the actor to comparing threads and does not switch back.
    void threadsOfOneProcessAreCompared();

private:
    // Starts a comparison of `expression` and answers its sample; the
    // returned mark is where the page requests begin.
    int startSampled(const QString &expression);
    // Waits for the full refetch from `from` on and answers it with the
    // values, complete with process lists.
    void answerRefetch(int from, const QList<Held> &values);
    // The page each "evaluate expression" from `from` on asks for, by its
    // bounds.
    QList<int> pagesAsked(int from) const;

    // Created once in initTestCase() and released in cleanupTestCase(); the helpers and tests use
    // it without checking for null.
    std::unique_ptr<ComparisonSession> m_session;
    // The sampled values in ascending order, which double as the bounds between pages: key i is
    // the upper bound of page i and the lower bound of page i + 1.
    QStringList m_keys;
};

void TestCPCComparison::initTestCase()
{
    // QSignalSpy can record a signal's argument only if its type is known to the meta-type system,
    // and addGroups carries this list.
    qRegisterMetaType<QList<CPCVariableData>>();
    m_session = std::make_unique<ComparisonSession>(processCount);
    // A fixed size keeps the number of visible rows, and with it the number of pages a draw
    // requests, within what the scrolling test expects.
    m_session->window()->resize(780, 700);
    m_session->actor->show();
    QVERIFY(m_session->actor->isVisible());
    // The multiples of 223 below 50,000 are 0, 223 and so on up to 224 x 223 = 49952, which makes
    // 225 keys.
    for (int i = 0; i * divisor < processCount; ++i)
        m_keys << QString::number(i * divisor);
}

void TestCPCComparison::cleanupTestCase()
{
    // The session is taken down here, as part of the run, and not left until the test object is
    // destroyed.
    m_session.reset();
}

// The QCOMPARE and QTRY macros leave a function with a plain return, which does not compile in one
// that returns int. Failure is therefore reported as -1, and callers have to check for it.
int TestCPCComparison::startSampled(const QString &expression)
{
    ComparisonSession &s = *m_session;
    const int mark = s.mark();
    s.compare(expression);
    const QList<SentText> samples = s.sentSince(mark, QStringLiteral("sample expression"));
    if (samples.size() != 1)
        return -1;
    QList<Held> values;
    // Each sampled process holds its own rank as its value: process 223 answers 223.
    for (const QString &key : m_keys)
        values << Held(key, key);
    // The mark is taken before the reply, since the table may ask for its first page as soon as
    // the sample arrives. A later mark could miss that request.
    const int pages = s.mark();
    s.reply(variablesReply(QStringLiteral("sample expression"), samples.first().uid, allRanks, values, 225));
    // 225 bounds cut the values into 226 pages, one of them below the first key and one above the
    // last.
    if (!QTest::qWaitFor([&] { return s.model()->pageCount() == m_keys.size() + 1; }))
        return -1;
    return pages;
}

// A failed check here records the failure but returns from this helper alone; the calling test
// goes on to its next check. Callers still have to wait for the model, as the reply is processed
// afterwards.
void TestCPCComparison::answerRefetch(int from, const QList<Held> &values)
{
    ComparisonSession &s = *m_session;
    // A single request has to replace all the pages, so a second one would be as wrong as none.
    QTRY_COMPARE(s.sentSince(from, QStringLiteral("evaluate expression")).size(), 1);
    const SentText all = s.sentSince(from, QStringLiteral("evaluate expression")).first();
    const QMap<QString, QString> asked = parameters(all.text);
    QCOMPARE(all.nodes, allRanks);
    QVERIFY2(!asked.contains(QStringLiteral("min")) && !asked.contains(QStringLiteral("max")),
             qPrintable(all.text));
    // Complete process lists: no "full" = "no".
    QVERIFY2(!asked.contains(QStringLiteral("full")), qPrintable(all.text));
    s.reply(variablesReply(QStringLiteral("evaluate expression"), all.uid, allRanks, values));
}

QList<int> TestCPCComparison::pagesAsked(int from) const
{
    QList<int> pages;
    for (const SentText &page : m_session->sentSince(from, QStringLiteral("evaluate expression"))) {
        const QMap<QString, QString> asked = parameters(page.text);
        // The last page has no upper bound, so a missing "max" stands for index 225. For page 1
        // the bounds are "0" and "223": the index of 223 is 1 and the key before it is 0.
        const int index = asked.contains(QStringLiteral("max")) ? m_keys.indexOf(asked.value(QStringLiteral("max")))
                                                                : m_keys.size();
        // Each page's lower bound is the key before its upper one.
        const QString lower = index > 0 ? m_keys.at(index - 1) : QString();
        // The first page has no "min", which reads as an empty string and matches its empty lower
        // bound. An unknown "max" gives -1 from indexOf() and ends as -1 in either branch. A
        // request without bounds counts as the last page but lacks its "min", so it gives -1 too.
        if (asked.value(QStringLiteral("min")) != lower)
            pages << -1;
        else
            pages << index;
    }
    return pages;
}

void TestCPCComparison::aLargeGroupIsSampledOnce()
{
    ComparisonSession &s = *m_session;
    const int mark = s.mark();
    // The blanks must be trimmed before the expression is sent and before it is added to the
    // field's list, as checked below.
    s.compare(QStringLiteral("  x  "));
    const QList<SentText> samples = s.sentSince(mark, QStringLiteral("sample expression"));
    QCOMPARE(samples.size(), 1);
    QVERIFY(s.sentSince(mark, QStringLiteral("evaluate expression")).isEmpty());
    QCOMPARE(samples.first().nodes, allRanks);
    const QMap<QString, QString> asked = parameters(samples.first().text);
    QCOMPARE(asked.value(QStringLiteral("expression")), QStringLiteral("x"));
    // The divisor travels as a probability with six significant digits: 1 / 223 is sent as
    // 0.0044843.
    QCOMPARE(asked.value(QStringLiteral("probability")), QString::number(1.0 / divisor, 'g', 6));
    QCOMPARE(asked.value(QStringLiteral("statistics")), QStringLiteral("yes"));
    QCOMPARE(s.actor->sampleDivisor(), divisor);
    // The window is busy until the sample is in.
    QVERIFY(!s.window()->compareButton()->isEnabled());
    QVERIFY(s.window()->cancelButton()->isEnabled());
    QCOMPARE(s.window()->expressionField()->count(), 1);
    QCOMPARE(s.window()->expressionField()->itemText(0), QStringLiteral("x"));

    QList<Held> values;
    for (const QString &key : m_keys)
        values << Held(key, key);
    s.reply(variablesReply(QStringLiteral("sample expression"), samples.first().uid, allRanks, values, 225));
    QTRY_COMPARE(s.model()->pageCount(), m_keys.size() + 1);
    QCOMPARE(s.actor->pageKeys(), m_keys);
    // 225 keys x 50,000 / 223 rows estimated, over 226 pages.
    QCOMPARE(s.actor->estimatedRowCount(), int(qint64(m_keys.size()) * processCount / divisor));
    // The estimate is 11,250,000 / 223 = 50448 rows. Every page gets the same whole number of
    // them, 50448 / 226 = 223, so the table has 223 x 226 = 50398 rows and the remainder is
    // dropped.
    QCOMPARE(s.model()->rowCount(), (s.actor->estimatedRowCount() / (m_keys.size() + 1)) * (m_keys.size() + 1));
    QCOMPARE(s.window()->statisticsWidget()->labelText(QStringLiteral("statsCount")), QStringLiteral("225"));
    QTRY_VERIFY(s.window()->compareButton()->isEnabled());
    // The same expression again adds no second item.
    s.window()->expressionField()->setEditText(QStringLiteral("x"));
    // This goes through the window, as a click would. The comparison it starts stays unanswered
    // here and is cancelled by the next one.
    s.window()->compareClicked();
    QCOMPARE(s.window()->expressionField()->count(), 1);
}

void TestCPCComparison::pagesAreFetchedWhileScrollingEachOnce()
{
    ComparisonSession &s = *m_session;
    const int mark = startSampled(QStringLiteral("x"));
    QVERIFY(mark >= 0);
    // Exact because the row count is a multiple of the page count: 50398 / 226 = 223.
    const int rowsPerPage = s.model()->rowCount() / s.model()->pageCount();
    // Answers the requests that have come in since `from`, leaving out pages already in
    // `answered`, so it can be called again with the same mark. `asked` and `pages` come from the
    // same requests in the same order, so one index serves both.
    const auto answerPages = [&](int from, QList<int> *answered) {
        const QList<SentText> asked = s.sentSince(from, QStringLiteral("evaluate expression"));
        const QList<int> pages = pagesAsked(from);
        for (int i = 0; i < asked.size(); ++i) {
            if (answered->contains(pages.at(i)))
                continue;
            answered->append(pages.at(i));
            QVERIFY2(parameters(asked.at(i).text).value(QStringLiteral("full")) == QLatin1String("no"),
                     qPrintable(asked.at(i).text));
            QList<Held> rows;
            // Values look like 0.000, 0.001 and so on. The padding keeps them in order and
            // distinct, as rows 1 and 10 would otherwise both be 0.1 when read as numbers.
            // Processes count up from the page's key and are capped at 49999, which the last page
            // would exceed with 225 x 223 = 50175.
            for (int row = 0; row < rowsPerPage; ++row)
                rows << Held(QStringLiteral("%1.%2").arg(pages.at(i)).arg(row, 3, 10, QLatin1Char('0')),
                             QString::number(qMin(processCount - 1, pages.at(i) * divisor + row)));
            s.reply(variablesReply(QStringLiteral("evaluate expression"), asked.at(i).uid, allRanks, rows));
        }
    };

    // The top of the table asks for the first page only.
    s.drawTable();
    QTRY_COMPARE(pagesAsked(mark), QList<int>({0}));
    QList<int> answered;
    answerPages(mark, &answered);
    QTRY_VERIFY(s.model()->isPageLoaded(0));
    s.drawTable();
    QCOMPARE(s.table()->model()->index(0, 1).data().toString(), QStringLiteral("0.000"));

    // Scrolling to the end, to the middle and back asks for the pages shown.
    s.table()->scrollToBottom();
    s.drawTable();
    QTRY_VERIFY(pagesAsked(mark).contains(m_keys.size()));
    answerPages(mark, &answered);
    QTRY_VERIFY(s.model()->isPageLoaded(m_keys.size()));
    s.table()->scrollTo(s.table()->model()->index(s.model()->rowCount() / 2, 1));
    s.drawTable();
    QTRY_VERIFY(pagesAsked(mark).size() > 2);
    answerPages(mark, &answered);
    // Going over the same places again, with time for requests to arrive, would bring out a page
    // that is asked for twice.
    for (int i = 0; i < 3; ++i) {
        s.table()->scrollToTop();
        s.drawTable();
        s.table()->scrollTo(s.table()->model()->index(s.model()->rowCount() / 2, 1));
        s.drawTable();
        s.table()->scrollToBottom();
        s.drawTable();
        ModelSession::settle();
    }
    answerPages(mark, &answered);
    ModelSession::settle();
    const QList<int> pages = pagesAsked(mark);
    QVERIFY2(!pages.contains(-1), "a page was asked with bounds that are not two neighbouring keys");
    // A set drops duplicates, so equal sizes mean that no page was requested more than once.
    QCOMPARE(QSet<int>(pages.begin(), pages.end()).size(), pages.size());
    QVERIFY2(pages.size() < 10, qPrintable(QString::number(pages.size())));
    // Pages are still missing at the end, which shows that the table was not quietly fetched as a
    // whole.
    QVERIFY(s.model()->hasMissingPages());
}

void TestCPCComparison::groupsAreMadeAskedOrRefusedByTheirNumber()
{
    ComparisonSession &s = *m_session;
    QVERIFY(startSampled(QStringLiteral("colour")) >= 0);
    QSignalSpy groups(s.actor.get(), &CPCActor::addGroups);

    // A paged table is fetched whole first; ten values make ten groups
    // without asking.
    int mark = s.mark();
    s.actor->createCPCGroups();
    // The operation is remembered by name while the refetch is under way and carried out when the
    // answer is in, so the signal comes without a second call.
    QCOMPARE(s.actor->pendingOperation(), QByteArray("createCPCGroups"));
    answerRefetch(mark, sharedValues(10));
    QTRY_COMPARE(groups.count(), 1);
    QVERIFY(s.boxes.isEmpty());
    const QList<CPCVariableData> made = groups.first().first().value<QList<CPCVariableData>>();
    QCOMPARE(made.size(), 10);
    QCOMPARE(made.first().text, QStringLiteral("colour=0"));
    QCOMPARE(made.first().processes, ProcessSet(QStringLiteral("0-4999")));
    QCOMPARE(made.last().text, QStringLiteral("colour=9"));
    QVERIFY(s.window()->createGroupsAction()->isEnabled());
    QVERIFY(s.window()->useAsRankAction()->isEnabled());

    // Eleven ask; No makes none, Yes all eleven.
    mark = s.mark();
    // Fetching first means that both calls below find a complete table and act at once, so the
    // counts need no waiting.
    s.actor->fetchAll();
    answerRefetch(mark, sharedValues(11));
    QTRY_COMPARE(s.model()->rowCount(), 11);
    // The answers are used up in order, one a box: the first call gets No and emits nothing, the
    // second gets Yes.
    s.answers = {QMessageBox::No, QMessageBox::Yes};
    s.actor->createCPCGroups();
    QCOMPARE(s.boxes, QStringList({"Create Groups: This will create 11 groups. Are you sure you want to continue?"}));
    QCOMPARE(groups.count(), 1);
    s.actor->createCPCGroups();
    QCOMPARE(groups.count(), 2);
    QCOMPARE(groups.last().first().value<QList<CPCVariableData>>().size(), 11);

    // Fifty-one are refused.
    s.boxes.clear();
    mark = s.mark();
    s.actor->fetchAll();
    answerRefetch(mark, sharedValues(51));
    QTRY_COMPARE(s.model()->rowCount(), 51);
    // Too many values are refused with a plain message and without a question, and the action is
    // then disabled.
    s.window()->createCPCGroupsPressed();
    QCOMPARE(s.boxes, QStringList({"Create Groups: There are too many unique values (51) to create groups from."}));
    QCOMPARE(groups.count(), 2);
    QVERIFY(!s.window()->createGroupsAction()->isEnabled());
}

void TestCPCComparison::aRefetchDropsThePagesStillComing()
{
    ComparisonSession &s = *m_session;
    const int mark = startSampled(QStringLiteral("colour"));
    QVERIFY(mark >= 0);
    s.drawTable();
    QTRY_COMPARE(pagesAsked(mark), QList<int>({0}));
    // This request is kept so that its answer can be delivered late, under its old uid, after the
    // refetch has begun.
    const SentText firstPage = s.sentSince(mark, QStringLiteral("evaluate expression")).first();

    // Making groups while the first page is still coming: the page, with its
    // shortened lists, must not stand in for the whole table.
    QSignalSpy groups(s.actor.get(), &CPCActor::addGroups);
    const int refetch = s.mark();
    s.actor->createCPCGroups();
    QTRY_COMPARE(s.sentSince(refetch, QStringLiteral("evaluate expression")).size(), 1);
    s.reply(variablesReply(QStringLiteral("evaluate expression"), firstPage.uid, allRanks,
                           {Held(QStringLiteral("stale"), QStringLiteral("0"))}));
    // That nothing happens cannot be waited for with QTRY, so the events are let through first.
    // Otherwise the check would pass before the stale reply had been looked at.
    ModelSession::settle();
    QVERIFY(groups.isEmpty());
    answerRefetch(refetch, sharedValues(3));
    QTRY_COMPARE(groups.count(), 1);
    const QList<CPCVariableData> made = groups.first().first().value<QList<CPCVariableData>>();
    QCOMPARE(made.size(), 3);
    // The groups have 16666, 16666 and 16668 processes, 50,000 in all, so no list was shortened on
    // the way.
    QCOMPARE(made.first().processes.size() + made.at(1).processes.size() + made.last().processes.size(), processCount);
}

void TestCPCComparison::relabellingNeedsOneIntegerPerProcess()
{
    ComparisonSession &s = *m_session;
    QVERIFY(startSampled(QStringLiteral("newrank")) >= 0);
    QString error;
    int mark = s.mark();
    // With a string passed in, the reason is returned there and not shown in a box. Even so the
    // call starts the refetch that is answered below.
    s.actor->assignNewRanks(&error);
    QCOMPARE(error, QStringLiteral("missing pages"));
    answerRefetch(mark, sharedValues(10));
    QTRY_VERIFY(!s.model()->hasMissingPages());
    // Whatever the refetch set off is finished before the next call, so the error checked below
    // comes from that call.
    ModelSession::settle();
    error.clear();
    s.actor->assignNewRanks(&error);
    QCOMPARE(error, QStringLiteral("The values are not unique to each process."));
    QVERIFY(!s.window()->useAsRankAction()->isEnabled());
    QCOMPARE(s.window()->useAsRankAction()->toolTip(), error);

    mark = s.mark();
    s.actor->fetchAll();
    // Both rules are broken at once, as -1 is negative and 7 is shared by 49,999 processes. The
    // reason given is the integer one, so it takes precedence over uniqueness.
    answerRefetch(mark, {Held(QStringLiteral("-1"), QStringLiteral("0")), Held(QStringLiteral("7"), QStringLiteral("1-49999"))});
    QTRY_COMPARE(s.model()->rowCount(), 2);
    s.actor->assignNewRanks(&error);
    QCOMPARE(error, QStringLiteral("At least one of the values below isn't a positive integer."));

    // From the window the reason is shown.
    s.boxes.clear();
    s.actor->assignNewRanks();
    QCOMPARE(s.boxes, QStringList({"Cross-Process Comparison: At least one of the values below isn't a positive integer."}));
    // No failed attempt may have sent anything that renumbers the processes.
    QVERIFY(s.sentSince(mark, QStringLiteral("remap node ids")).isEmpty());
}

void TestCPCComparison::exportRefetchesEverythingFirst()
{
    ComparisonSession &s = *m_session;
    QVERIFY(startSampled(QStringLiteral("name")) >= 0);
    s.boxes.clear();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("values.csv"));
    const int mark = s.mark();
    s.actor->exportData(path);
    // The file must not appear before the whole values are in; an export of the shown pages would
    // be incomplete.
    QVERIFY(!QFile::exists(path));
    QCOMPARE(s.actor->pendingOperation(), QByteArray("exportData"));
    // The values test the CSV quoting and the encoding: inner quotes are doubled, the comma stays
    // inside its field, and the accented letter is written as UTF-8. The rows are sorted by value,
    // so the second one sent comes first in the file.
    answerRefetch(mark, {Held(QStringLiteral("say \"hi\", twice"), QStringLiteral("0-9")),
                         Held(QString::fromUtf8("caf\u00e9"), QStringLiteral("10-49999"))});
    QTRY_VERIFY(QFile::exists(path));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Without pointer values the location column is hidden and left out.
    QCOMPARE(QString::fromUtf8(file.readAll()), QString::fromUtf8("\"Values\",\"Processes\"\n"
                                                                  "\"caf\u00e9\",\"10-49999\"\n"
                                                                  "\"say \"\"hi\"\", twice\",\"0-9\"\n"));
    QVERIFY(s.boxes.isEmpty());
    QVERIFY(s.window()->exportAction()->isEnabled());
}

void TestCPCComparison::exportFailuresAreReported()
{
    ComparisonSession &s = *m_session;
    // With pages missing, exportData() would start a refetch and show no box yet, so the complete
    // table is a precondition here.
    QVERIFY(!s.model()->hasMissingPages());
    s.boxes.clear();
    // The folder does not exist, so the failure comes from opening the file.
    s.actor->exportData(QStringLiteral("/nonexistent-folder/values.csv"));
    QCOMPARE(s.boxes, QStringList({"Export Error: Could not open file for writing.\nMake sure you have write access."}));
    // A program that saved over the device by renaming a file onto it
    // leaves a plain file there; only the device itself refuses writes.
    const QFileInfo full(QStringLiteral("/dev/full"));
    // On Linux this device can be opened, but writes to it fail for lack of space, which reaches
    // the second message. Systems without it skip the check.
    if (full.exists() && !full.isFile()) {
        s.boxes.clear();
        s.actor->exportData(QStringLiteral("/dev/full"));
        QCOMPARE(s.boxes, QStringList({"Export Error: Could not write the exported data.\n"
                                       "Make sure there is enough space on the disk."}));
        // The device is written in place, never replaced by a file.
        QVERIFY(!QFileInfo(QStringLiteral("/dev/full")).isFile());
    }
}

void TestCPCComparison::threadsOfOneProcessAreCompared()
{
    ComparisonSession &s = *m_session;
    VProcess *process = VProcess::current();
    QVERIFY(process);
    QString text = ScriptedLSystem2Impl::fixtureText(QStringLiteral("threads-two.xml"));
    text.replace(QLatin1String("{uid}"), QLatin1String("-1")).replace(QLatin1String("{nodes}"), QStringLiteral("0"));
    const QExplicitlySharedDataPointer<ThreadsResponse> threads(
        static_cast<ThreadsResponse *>(ResponseFactory::createResponse(text)));
    process->receiveThreads(threads.data());
    // The second thread is made current, so that a comparison that ends on another one is noticed
    // further down.
    process->setThread(1);
    QCOMPARE(process->currentThreadIndex(), 1);

    s.actor->compareAcrossThreads();
    QCOMPARE(s.model()->rowCount(), 0);
    // Groups and new ranks concern processes, so their actions leave the tool bar in this mode,
    // and export and full window remain.
    QCOMPARE(s.window()->toolBar()->actions(),
             QList<QAction *>({s.window()->exportAction(), s.window()->fullWindowAction()}));
    const int mark = s.mark();
    s.compare(QStringLiteral("tid"));
    const QList<SentText> asked = s.sentSince(mark, QStringLiteral("evaluate expression"));
    // A process group gets one request for all its members, whereas here each thread has a request
    // of its own.
    QCOMPARE(asked.size(), 2);
    QCOMPARE(s.actor->threadRequestCount(), 2);
    QVERIFY2(s.sentSince(mark, QStringLiteral("sample expression")).isEmpty(), "threads are never sampled");
    // The thread that was current stays current.
    QCOMPARE(process->currentThreadIndex(), 1);

    // Each answer names the value of its thread; the rows hold the
    // threads' display numbers (1 and 4).
    s.reply(variablesReply(QStringLiteral("evaluate expression"), asked.at(0).uid, QStringLiteral("0"),
                           {Held(QStringLiteral("7"), QStringLiteral("0"))}, 1));
    s.reply(variablesReply(QStringLiteral("evaluate expression"), asked.at(1).uid, QStringLiteral("0"),
                           {Held(QStringLiteral("8"), QStringLiteral("0"))}, 1));
    QTRY_COMPARE(s.model()->rowCount(), 2);
    QCOMPARE(s.model()->rowData(0).text, QStringLiteral("7"));
    // In this mode the set holds thread display numbers and not ranks, so 1 and 4 are threads of
    // the same process.
    QCOMPARE(s.model()->rowData(0).processes, ProcessSet(1));
    QCOMPARE(s.model()->rowData(1).text, QStringLiteral("8"));
    QCOMPARE(s.model()->rowData(1).processes, ProcessSet(4));
    QCOMPARE(s.model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Threads"));
    // The lists are complete from the start, so an export needs no refetch.
    QVERIFY(s.model()->allRanks());
    QVERIFY(s.window()->exportAction()->isEnabled());
    QVERIFY(!s.window()->createGroupsAction()->isEnabled());
    QVERIFY(!s.window()->useAsRankAction()->isEnabled());
}

CORVETH_TEST_MAIN(TestCPCComparison)
#include "tst_cpccomparison.moc"
