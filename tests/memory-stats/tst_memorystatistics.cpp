// The overall memory statistics window over the scripted launch side: a
// group of 40 processes answers "get memory statistics" one process at a
// time; the window keeps the top processes by allocated bytes, adds their
// memkind sub-tables and a Total row of every answer, charts the table and
// exports it as CSV.

#include "modelsession.h"

#include "debugger/gui/memory/addmemorystats.h"
#include "debugger/gui/memory/kdchartnames.h"
#include "debugger/gui/memory/memkindutil.h"
#include "debugger/gui/memory/memorystatistics.h"
#include "gui/memorytypeselectorwidget.h"
#include "gui/morphable.h"
#include "gui/sortabletable.h"
#include "modalanswers.h"
#include "protocol/replies/responsefactory.h"
#include "testmain.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace TestSupport;

namespace {

// Ranks run from 0 to 39. At 8 processes a host that makes the five hosts n0 to n4.
constexpr int processCount = 40;
const QString defaultKind = QStringLiteral("Default");
// The quotes must survive two encodings: an XML attribute in the reply and a quoted field in the
// CSV file.
const QString quotedKind = QStringLiteral("my \"pmem\"");

// The counters of one process's default memory and its memkind tables:
// rank r allocates 1000 (r + 1) bytes, so the top 16 are ranks 39 down to
// 24. Even ranks also allocate from "hbw", every fourth from a kind whose
// name holds quotes. The allocation calls add up beyond 32 bits.
struct ProcessCounters
{
    // Empty in a running sum, where no single kind applies. The counters start at 0 so that sums
    // can be added up in place.
    QString kind;
    quint64 allocated = 0;
    quint64 freed = 0;
    quint64 allocCalls = 0;
    quint64 freeCalls = 0;
};

// Returns the default entry first, followed by any memkind entries; callers depend on that order
// when they take first(). Rank 36 gives r = 37: Default with 37000 bytes allocated and 3700 freed,
// "hbw" with 11100 and the quoted kind with 2590.
QList<ProcessCounters> countersOf(int rank, bool memkinds)
{
    // Adding 1 keeps rank 0 from having all-zero counters, and the conversion makes the products
    // below 64-bit.
    const quint64 r = quint64(rank) + 1;
    QList<ProcessCounters> counters{{defaultKind, 1000 * r, 100 * r, 200000000 + r, 5 * r}};
    if (memkinds && rank % 2 == 0)
        counters.append({QStringLiteral("hbw"), 300 * r, 0, 3 * r, 0});
    // A rank divisible by 4 is also even, so it holds all three kinds. Neither memkind entry ever
    // frees, which exercises the missing free counters.
    if (memkinds && rank % 4 == 0)
        counters.append({quotedKind, 70 * r, 0, 7 * r, 0});
    return counters;
}

// Hosts 0 to 4 have 1 to 5 million bytes free, 15000000 together, the figure the tests expect in
// the Total row.
quint64 hostFreeMemory(int host) { return 1000000 * (quint64(host) + 1); }

QString statisticsItem(const char *name, quint64 value)
{
    // The name goes into the XML unescaped, so it must hold no markup characters. The value is
    // written in decimal with all its digits.
    return QStringLiteral("<item><name>%1</name><value>%2</value></item>").arg(QLatin1String(name)).arg(value);
}

QString countersText(const ProcessCounters &counters)
{
    // A table that never freed lists no free counters at all.
    QString text = statisticsItem("total allocated bytes", counters.allocated)
        + statisticsItem("all alloc", counters.allocCalls);
    // The freed bytes decide for both counters. For the memkind tables neither item is sent, and
    // the window has to show them as 0.
    if (counters.freed)
        text += statisticsItem("total freed bytes", counters.freed) + statisticsItem("all free", counters.freeCalls);
    return text;
}

// One process's answer: its default table with the memkind sub-tables, its
// own total (all kinds) and its host's free memory, 8 processes a host.
QString statisticsReply(int uid, int rank, bool memkinds)
{
    // With memkinds false the list holds only the default entry, so the reply has no sub-tables
    // and its total equals the process's default counters.
    const QList<ProcessCounters> counters = countersOf(rank, memkinds);
    // Integer division groups the ranks: 0 to 7 are on n0 and 32 to 39 on n4.
    const QString host = QStringLiteral("n%1").arg(rank / 8);
    const quint64 free = hostFreeMemory(rank / 8);
    QString kinds;
    // Collects every kind of this process for the rank="*" table. For rank 36 that is 37000 +
    // 11100 + 2590 = 50690 bytes allocated.
    ProcessCounters total;
    for (const ProcessCounters &c : counters) {
        total.allocated += c.allocated;
        total.freed += c.freed;
        total.allocCalls += c.allocCalls;
        total.freeCalls += c.freeCalls;
        // The default counters stand directly in the statistics element, so only the other kinds
        // become sub-tables. Escaping the kind turns its quotes into entities, without which they
        // would end the attribute early.
        if (c.kind != defaultKind)
            kinds += QStringLiteral("<memkindtable rank=\"%1\" memkind=\"%2\">%3</memkindtable>")
                         .arg(rank)
                         .arg(c.kind.toHtmlEscaped(), countersText(c));
    }
    // The same item goes into the process table and the total table, and the host list repeats the
    // figure. Eight processes report each host, so adding up every report would count its memory
    // eight times.
    const QString freeItem = statisticsItem("free system memory", free);
    // Each chain of arg calls binds only to the literal in front of it, so the numbering starts
    // again at %1 in every part and no value lands in another part's placeholder.
    return QStringLiteral("<response name=\"memory statistics\" command=\"get memory statistics\" uid=\"%1\""
                          " nodes=\"%2\">")
               .arg(uid)
               .arg(rank)
        + QStringLiteral("<statistics rank=\"%1\" host=\"%2\" memkind=\"\">").arg(rank).arg(host)
        + countersText(counters.first()) + freeItem + kinds + QStringLiteral("</statistics>")
        + QStringLiteral("<statistics rank=\"*\" memkind=\"\">") + countersText(total) + freeItem
        + QStringLiteral("</statistics><hostFreeMemory><host name=\"%1\" value=\"%2\"/></hostFreeMemory>"
                         "</response>")
              .arg(host)
              .arg(free);
}

// The sums over every process (the Total row with both boxes set).
ProcessCounters allProcesses(bool memkinds)
{
    // With memkinds the sums are 953300 bytes allocated, 82000 freed, 8000003350 allocation calls
    // and 4100 free calls. They cover all 40 processes, including those below the limit that get
    // no row.
    ProcessCounters sum;
    for (int rank = 0; rank < processCount; ++rank) {
        for (const ProcessCounters &c : countersOf(rank, memkinds)) {
            sum.allocated += c.allocated;
            sum.freed += c.freed;
            sum.allocCalls += c.allocCalls;
            sum.freeCalls += c.freeCalls;
        }
    }
    return sum;
}

// Reads the rows in their displayed order. Memkind rows and the Total are top-level items as well,
// so they are included.
QStringList columnTexts(const QTreeWidget *table, int column)
{
    QStringList texts;
    for (int row = 0; row < table->topLevelItemCount(); ++row)
        texts << table->topLevelItem(row)->text(column);
    return texts;
}

// A small CSV reader that undoes the quoting, so the tests compare field values instead of file
// text. It returns no rows when the file cannot be opened, which the caller sees as a wrong row
// count.
QList<QStringList> readCsv(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<QStringList> rows;
    const QString text = QString::fromUtf8(file.readAll());
    // Lines are split before quotes are looked at, so a field must not contain a line feed.
    for (const QString &line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        QStringList fields;
        QString field;
        bool quoted = false;
        for (int i = 0; i < line.size(); ++i) {
            const QChar c = line.at(i);
            // Inside quotes a doubled quote stands for one quote character, and the second is
            // skipped. In "my ""pmem""" the last three quotes are read as one such pair and then
            // the closing quote. This case must come before the toggle below, which would
            // otherwise drop both quotes.
            if (quoted && c == QLatin1Char('"') && i + 1 < line.size() && line.at(i + 1) == QLatin1Char('"')) {
                field += c;
                ++i;
            } else if (c == QLatin1Char('"')) {
                quoted = !quoted;
            } else if (c == QLatin1Char(',') && !quoted) {
                fields << field;
                field.clear();
            } else {
                field += c;
            }
        }
        // The last field has no comma after it, so it is added here.
        rows << (fields << field);
    }
    return rows;
}

// Looks for one pixel of exactly this colour; blended pixels at the edge of a bar do not count.
bool imageHasColour(const QImage &image, QRgb colour)
{
    // After the conversion every pixel is one 32-bit value, whatever format the grab had, so a
    // scan line can be read as QRgb.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            // The mask drops the top byte, which holds no colour in this format.
            if ((line[x] & 0xffffff) == (colour & 0xffffff))
                return true;
        }
    }
    return false;
}

} // namespace

// Every test gets a fresh session from init() and creates its own window, since some set check
// boxes or add rows before anything is asked. Most then play statisticsReply() answers under the
// uid of the request the window sent, and compare the table, the chart models or the exported file
// with sums worked out from countersOf().
class TestMemoryStatistics : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale::c()); }
    void init();
    void cleanup();

    void restrictKeepsTheTopProcessesAndTotalsAll();
    void checkBoxesTakeRowsOutOfTheTotal_data();
    void checkBoxesTakeRowsOutOfTheTotal();
    void withoutMemkindDataTheKindColumnGoes();
    void csvReadsBackTheExactCounts();
    void csvWriteFailuresEndInExportError();
    void aRefreshDropsTheEarlierAnswers();
    void chartsFollowTheTable();
    void oneKindChartsAndLegends();
    void chartsRenderTheDatasetColours();
    void coloursRepeatBeyondEighteenDatasets();
    void valueAxisAnnotations_data();
    void valueAxisAnnotations();
    void aNewSortOrderRebuildsTheCharts();
    void exportButtonShowsOnTheTableTab();
    void aSmallGroupAndAMemoryTypeChange();
    void refreshButtonAndLanguageChange();
    void disagreeingCountersStopAtZero();

private:
    // Opens the window and has it ask; returns the request as sent.
    SentText openAndRequest();
    // Answers the request for the ranks given (all by default).
    void answer(const SentText &request, int from = 0, int to = processCount, bool memkinds = true);
    // The latest "get memory statistics" sent.
    SentText lastRequest() const
    {
        // Searches from the end because a test may send several requests, and other commands such
        // as "cancel" may lie between them.
        const QList<SentText> &sent = m_session->far->sent;
        for (int i = sent.size() - 1; i >= 0; --i) {
            if (sent.at(i).name == QLatin1String("get memory statistics"))
                return sent.at(i);
        }
        // Reached when no such request was sent; the caller then gets a default-constructed value.
        return SentText();
    }
    // Looks the box up by object name. The result is null if the form has no box of that name, and
    // the callers use it unchecked.
    QCheckBox *box(const char *name) { return m_view->findChild<QCheckBox *>(QLatin1String(name)); }

    // Declared before the window, so on destruction the window goes first, the same order as in
    // cleanup().
    std::unique_ptr<ModelSession> m_session;
    std::unique_ptr<MemoryStatistics> m_view;
};

void TestMemoryStatistics::init()
{
    // The session has to exist before a window is created, and the answer for the memory types has
    // to be registered before a window asks for them.
    m_session = std::make_unique<ModelSession>(processCount, true);
    m_session->far->answer(QStringLiteral("get memory types"), QStringLiteral("memory-devices.xml"));
    // This setting is static and outlives a test. oneKindChartsAndLegends() turns it off, so it is
    // set again before each test.
    Morphable::setMultiProcess(true);
}

void TestMemoryStatistics::cleanup()
{
    // The window goes first, while the session it was opened on still exists.
    m_view.reset();
    m_session.reset();
}

SentText TestMemoryStatistics::openAndRequest()
{
    // Replaces any window the test already had. Tests that need check boxes set before the first
    // request create the window themselves.
    m_view = std::make_unique<MemoryStatistics>();
    m_view->show();
    m_view->refreshData();
    return lastRequest();
}

void TestMemoryStatistics::answer(const SentText &request, int from, int to, bool memkinds)
{
    // Plays the ranks from `from` up to but not including `to`, so adjoining calls such as 0 to 39
    // and 39 to 40 answer each process once. The answers carry the uid of the given request, even
    // when a newer one is out.
    for (int rank = from; rank < to; ++rank)
        m_session->far->playText(statisticsReply(request.uid, rank, memkinds));
    ModelSession::settle();
}

// Follows one refresh from the request to the filled table. The answers come from all 40
// processes, so keeping only the top 16 is left to the window.
void TestMemoryStatistics::restrictKeepsTheTopProcessesAndTotalsAll()
{
    const SentText request = openAndRequest();
    auto *spin = m_view->findChild<QSpinBox *>(QStringLiteral("restrictSpinBox"));
    QCOMPARE(spin->minimum(), 1);
    QCOMPARE(spin->maximum(), processCount);
    // The limit starts at 16 when the group is large enough; aSmallGroupAndAMemoryTypeChange()
    // shows it starting at 5 for five processes.
    QCOMPARE(spin->value(), 16);
    QCOMPARE(ModelSession::describe(request.text),
             QStringLiteral("get memory statistics debugger 0-39 yes: device_id=0; kind=host; limit=16"));
    QVERIFY(m_view->windowTitle().startsWith(QLatin1String("Memory Statistics for \"All\" group (")));
    auto *refresh = m_view->findChild<QPushButton *>(QStringLiteral("mRefreshButton"));
    // Refresh stays disabled while answers are outstanding and comes back with the last one.
    QVERIFY(!refresh->isEnabled());

    // The table fills once, at the last answer.
    answer(request, 0, processCount - 1);
    // 39 of 40 answers are in, and not even a partial table may show.
    QCOMPARE(m_view->table()->topLevelItemCount(), 0);
    answer(request, processCount - 1, processCount);
    QVERIFY(refresh->isEnabled());
    // The collector belongs to one request, so none is pending once that request is complete.
    QVERIFY(!m_view->pendingCollector());

    SortableTable *table = m_view->table();
    QCOMPARE(table->columnCount(), 8);
    QCOMPARE(table->headerItem()->text(7), QStringLiteral("Memory Type"));
    // 16 default rows, the memkind rows of those processes (8 "hbw", 4 of
    // the quoted kind) and one Total.
    QCOMPARE(table->topLevelItemCount(), 16 + 8 + 4 + 1);
    QCOMPARE(m_view->rowCount(), 29);
    QCOMPARE(columnTexts(table, 0).count(QStringLiteral("Total (All)")), 1);
    QCOMPARE(columnTexts(table, 7).count(defaultKind), 16);
    QSet<int> ranks;
    for (int row = 0; row < table->topLevelItemCount(); ++row) {
        // The Total row must be skipped: its text is not a number, toInt() would give 0, and rank
        // 0 would wrongly join the set. Memkind rows repeat their process's rank, which the set
        // absorbs.
        if (table->topLevelItem(row) != m_view->totalItem())
            ranks.insert(table->topLevelItem(row)->text(0).toInt());
    }
    QSet<int> top;
    for (int rank = 24; rank < processCount; ++rank)
        top.insert(rank);
    QCOMPARE(ranks, top);

    // Sorted by the current bytes, the Total comes first; it sums every
    // answer (not only the listed ones), the free memory once per host.
    auto *total = static_cast<SortableTableItem *>(m_view->totalItem());
    QCOMPARE(table->topLevelItem(0), m_view->totalItem());
    const ProcessCounters sum = allProcesses(true);
    // bytes() gives the exact count behind the formatted cell: here 953300, with 82000 freed in
    // the next column.
    QCOMPARE(total->bytes(1), sum.allocated);
    QCOMPARE(total->bytes(2), sum.freed);
    QCOMPARE(total->text(3), QString::number(sum.allocCalls));
    // Guards the test data itself: 8000003350 calls do not fit in 32 bits, so a narrower counter
    // anywhere on the way would fail the comparison above.
    QVERIFY(sum.allocCalls > quint64(0xffffffffu));
    QCOMPARE(total->text(4), QString::number(sum.freeCalls));
    // 953300 - 82000 = 871300.
    QCOMPARE(total->bytes(5), sum.allocated - sum.freed);
    QCOMPARE(total->bytes(6), hostFreeMemory(0) + hostFreeMemory(1) + hostFreeMemory(2) + hostFreeMemory(3)
                                  + hostFreeMemory(4));
    QCOMPARE(total->text(7), QStringLiteral("All"));

    // A memkind row: its own counters, no free memory.
    QTreeWidgetItem *hbw = nullptr;
    for (int row = 0; row < table->topLevelItemCount(); ++row) {
        QTreeWidgetItem *item = table->topLevelItem(row);
        // Both the rank and the kind are needed, since rank 38 also has a row for its default
        // memory.
        if (item->text(0) == QLatin1String("38") && item->text(7) == QLatin1String("hbw"))
            hbw = item;
    }
    QVERIFY(hbw);
    // Rank 38 has r = 39, so its "hbw" row holds 11700 bytes.
    QCOMPARE(static_cast<SortableTableItem *>(hbw)->bytes(1), quint64(300 * 39));
    // The reply left the free counters out, which reads as zero bytes. The free memory is
    // different: it is not known for a kind, so it shows a dash and not a 0.
    QCOMPARE(hbw->text(2), QStringLiteral("0 B"));
    QCOMPARE(hbw->text(6), QStringLiteral("-"));

    QVERIFY(box("showMemkind")->isVisibleTo(m_view.get()));
    QCOMPARE(m_view->findChild<QLabel *>(QStringLiteral("processTextLabel"))->text(), QStringLiteral("processes,"));
    QVERIFY(m_view->findChild<QLabel *>(QStringLiteral("mStatusLabel"))->isHidden());
}

void TestMemoryStatistics::checkBoxesTakeRowsOutOfTheTotal_data()
{
    QTest::addColumn<bool>("showDefault");
    QTest::addColumn<bool>("showMemkind");
    // Both boxes checked is the state the other tests run in, so only the remaining three
    // combinations are listed.
    QTest::newRow("memkind unchecked") << true << false;
    QTest::newRow("default unchecked") << false << true;
    QTest::newRow("both unchecked") << false << false;
}

void TestMemoryStatistics::checkBoxesTakeRowsOutOfTheTotal()
{
    QFETCH(bool, showDefault);
    QFETCH(bool, showMemkind);
    m_view = std::make_unique<MemoryStatistics>();
    // The boxes are set before the first request, so the answers meet them already in place.
    // openAndRequest() would ask too early for that.
    box("showDefault")->setChecked(showDefault);
    box("showMemkind")->setChecked(showMemkind);
    m_view->show();
    m_view->refreshData();
    answer(lastRequest());

    // What the Total keeps: every answer, less the listed rows left out.
    ProcessCounters expected = allProcesses(true);
    // The count starts at 1 for the Total row, which stays even when both boxes are unchecked.
    int rows = 1;
    // Only the listed ranks, 24 to 39, are subtracted. Processes below the limit stay in the Total
    // whatever the boxes say. Without memkinds the allocated bytes drop by 76800 for "hbw" and
    // 8680 for the quoted kind, from 953300 to 867820.
    for (int rank = 24; rank < processCount; ++rank) {
        for (const ProcessCounters &c : countersOf(rank, true)) {
            const bool shown = c.kind == defaultKind ? showDefault : showMemkind;
            if (shown) {
                ++rows;
                continue;
            }
            expected.allocated -= c.allocated;
            expected.freed -= c.freed;
            expected.allocCalls -= c.allocCalls;
            expected.freeCalls -= c.freeCalls;
        }
    }
    SortableTable *table = m_view->table();
    QCOMPARE(table->topLevelItemCount(), rows);
    // The kind column depends on the memkind box alone; with only default rows it would tell
    // nothing apart.
    QCOMPARE(table->columnCount(), showMemkind ? 8 : 7);
    auto *total = static_cast<SortableTableItem *>(m_view->totalItem());
    QCOMPARE(total->bytes(1), expected.allocated);
    QCOMPARE(total->bytes(2), expected.freed);
    QCOMPARE(total->text(3), QString::number(expected.allocCalls));
    QCOMPARE(total->text(4), QString::number(expected.freeCalls));
    // The free memory is never reduced.
    QCOMPARE(total->bytes(6), quint64(15000000));
    // The data has memkinds, so the controls stay.
    QVERIFY(box("showDefault")->isVisibleTo(m_view.get()));
    QCOMPARE(m_view->findChild<QLabel *>(QStringLiteral("processTextLabel"))->text(), QStringLiteral("processes,"));
}

// Here the answers hold no memkind tables, so both boxes disappear along with the column, unlike
// the case where the user unchecks a box.
void TestMemoryStatistics::withoutMemkindDataTheKindColumnGoes()
{
    const SentText request = openAndRequest();
    answer(request, 0, processCount, false);
    SortableTable *table = m_view->table();
    QCOMPARE(table->columnCount(), 7);
    // 16 default rows and the Total.
    QCOMPARE(table->topLevelItemCount(), 17);
    QVERIFY(!box("showMemkind")->isVisibleTo(m_view.get()));
    QVERIFY(!box("showDefault")->isVisibleTo(m_view.get()));
    QCOMPARE(m_view->findChild<QLabel *>(QStringLiteral("processTextLabel"))->text(), QStringLiteral("processes"));

    // The next refresh with memkind data brings the column back.
    m_view->refreshData();
    answer(lastRequest());
    // The table pointer was taken before the second refresh, so this also relies on the window
    // refilling the same widget.
    QCOMPARE(table->columnCount(), 8);
    QCOMPARE(table->headerItem()->text(7), QStringLiteral("Memory Type"));
}

void TestMemoryStatistics::csvReadsBackTheExactCounts()
{
    answer(openAndRequest());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("stats.csv"));
    // The export must report success; csvWriteFailuresEndInExportError() covers the false result.
    QVERIFY(m_view->exportCSVTo(path));

    const QList<QStringList> rows = readCsv(path);
    SortableTable *table = m_view->table();
    // One header line and then every row of the table, the Total included.
    QCOMPARE(rows.size(), 1 + table->topLevelItemCount());
    QCOMPARE(rows.first(),
             QStringList({"Process", "Total Allocated (bytes)", "Total Freed (bytes)", "Total Allocation Calls",
                          "Total Free Calls", "Currently Allocated (bytes)", "Free Memory (bytes)", "Memory Type"}));
    const ProcessCounters sum = allProcesses(true);
    // The table is sorted by the current bytes, so the Total is the first row after the header.
    const QStringList total = rows.at(1);
    QCOMPARE(total, QStringList({"Total (All)", QString::number(sum.allocated), QString::number(sum.freed),
                                 QString::number(sum.allocCalls), QString::number(sum.freeCalls),
                                 QString::number(sum.allocated - sum.freed), "15000000", "All"}));
    // A memkind row of rank 36: the kind's quotes come back, a count of 0
    // is "0" and the free memory "-".
    bool seenQuoted = false;
    for (const QStringList &row : rows) {
        // The kind is compared after readCsv() has undone the quoting. The header line fails the
        // first condition.
        if (row.at(0) == QLatin1String("36") && row.at(7) == quotedKind) {
            seenQuoted = true;
            // r = 37 gives 70 * 37 = 2590 bytes and 7 * 37 = 259 calls. Nothing was freed, so the
            // current bytes equal the allocated ones.
            QCOMPARE(row, QStringList({"36", "2590", "0", "259", "0", "2590", "-", quotedKind}));
        }
    }
    // Without this flag the loop would pass when the row is missing altogether.
    QVERIFY(seenQuoted);
    // The file holds the quote doubled inside the quotes, one line feed a
    // line.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // Checks the raw bytes, since readCsv() would hide how the field was written.
    QVERIFY(bytes.contains("\"my \"\"pmem\"\"\""));
    QVERIFY(!bytes.contains('\r'));
    QVERIFY(bytes.endsWith('\n'));
    // With the file ending in a line feed, equal counts mean there are no blank lines, which
    // readCsv() would skip.
    QCOMPARE(bytes.count('\n'), rows.size());
}

void TestMemoryStatistics::csvWriteFailuresEndInExportError()
{
    answer(openAndRequest());
    QTemporaryDir dir;
    const QString old = dir.filePath(QStringLiteral("old.csv"));
    {
        // The block closes the file before the exports run, so its content is on disk by then.
        QFile file(old);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("old\n");
    }
    struct Case
    {
        QString path;
        QString text;
    };
    // /dev/full can be opened but fails every write with "no space left", so it reaches the write
    // error. The path in a missing directory already fails on opening. The two cases therefore
    // expect different messages.
    const QList<Case> cases{
        {QStringLiteral("/dev/full"),
         QStringLiteral("Could not write the exported data.\nMake sure there is enough space on the disk.")},
        {dir.filePath(QStringLiteral("missing/stats.csv")),
         QStringLiteral("Could not open file for writing.\nMake sure you have write access.")},
    };
    for (const Case &c : cases) {
        QStringList boxes;
        // The handler has to be in place before the export starts, because the message box is
        // modal and the export does not return until it is closed.
        whenModal<QMessageBox>([&boxes](QMessageBox *box) {
            boxes << box->windowTitle() + QLatin1Char('|') + box->text();
            pressButton(box, QMessageBox::Ok);
        });
        QVERIFY(!m_view->exportCSVTo(c.path));
        // Exactly one box per failure: zero would mean a silent failure, two that the same error
        // was reported twice.
        QCOMPARE(boxes.size(), 1);
        // Only the start of the text is compared, so the message may go on with further detail.
        QVERIFY2(boxes.first().startsWith(QLatin1String("Export Error|") + c.text), qPrintable(boxes.first()));
    }
    // The old file is left as it was.
    QFile file(old);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("old\n"));
}

// Three requests overlap or end early here: one is replaced, one completes, and one loses its
// window.
void TestMemoryStatistics::aRefreshDropsTheEarlierAnswers()
{
    const SentText first = openAndRequest();
    // QPointer becomes null when the object is deleted, so the test can watch the collector
    // without owning it.
    QPointer<AddMemoryStats> firstCollector = m_view->pendingCollector();
    QVERIFY(firstCollector);
    // 10 of the 40 answers, which leaves the first request incomplete.
    answer(first, 0, 10);

    // A new refresh before the first has all its answers: the first's
    // remaining processes are cancelled and its late answers change nothing.
    m_view->refreshData();
    // The old collector is already gone when refreshData() returns, so there is nothing left to
    // receive its late answers.
    QVERIFY(firstCollector.isNull());
    QVERIFY(m_session->sentNames().contains(QStringLiteral("cancel")));
    const SentText second = lastRequest();
    QVERIFY(second.uid != first.uid);
    // These carry the first uid, although the second request is now the current one.
    answer(first, 10, processCount);
    QCOMPARE(m_view->table()->topLevelItemCount(), 0);
    answer(second);
    // The 10 early answers must not be added to the second set, and there is still one Total.
    QCOMPARE(m_view->table()->topLevelItemCount(), 29);
    QCOMPARE(columnTexts(m_view->table(), 0).count(QStringLiteral("Total (All)")), 1);

    // A window closed while its request is out is not called at the end.
    m_view->refreshData();
    const SentText third = lastRequest();
    QPointer<AddMemoryStats> thirdCollector = m_view->pendingCollector();
    // Destroys the window while its request is still out; cleanup() then resets an empty pointer,
    // which does nothing.
    m_view.reset();
    answer(third);
    // Whoever ends the collector, it must not outlive the last answer.
    QVERIFY(thirdCollector.isNull());
}

void TestMemoryStatistics::chartsFollowTheTable()
{
    answer(openAndRequest());
    // 16 processes, kinds Default, hbw and the quoted one besides All.
    QStandardItemModel *calls = m_view->callsModel();
    // Each position takes two rows, one for allocations and one for frees: 16 processes and the
    // mean make 34. Each stack takes two columns, one per dataset, for All, Default, "hbw" and the
    // quoted kind.
    QCOMPARE(calls->rowCount(), 2 * 16 + 2);
    QCOMPARE(calls->columnCount(), 2 * 4);
    QCOMPARE(m_view->bytesModel()->rowCount(), 34);
    // This chart has one bar per position, so rows and columns are not doubled: 16 processes and
    // the mean, by four stacks.
    QCOMPARE(m_view->currentModel()->rowCount(), 17);
    QCOMPARE(m_view->currentModel()->columnCount(), 4);

    // The mean of the Total row, whole numbers, at position 0 in the "All"
    // stack.
    const ProcessCounters sum = allProcesses(true);
    // Whole division: 8000003350 / 40 = 200000083, and 4100 / 40 = 102 for the free calls.
    QCOMPARE(calls->index(0, 0).data().toULongLong(), sum.allocCalls / processCount);
    QCOMPARE(calls->index(1, 1).data().toULongLong(), sum.freeCalls / processCount);
    // 953300 / 40 gives 23832, with the half dropped before the conversion to double.
    QCOMPARE(m_view->bytesModel()->index(0, 0).data().toDouble(), double(sum.allocated / processCount));
    QCOMPARE(m_view->currentModel()->index(0, 0).data().toDouble(),
             double((sum.allocated - sum.freed) / processCount));

    // The first process row in table order has position 1; its default
    // counters sit in the stack of "Default".
    QTreeWidgetItem *first = m_view->table()->topLevelItem(1);
    QCOMPARE(first->text(7), defaultKind);
    const int rank = first->text(0).toInt();
    const ProcessCounters counters = countersOf(rank, true).first();
    int defaultStack = -1;
    // The order of the kinds' stacks is not assumed but looked up, two columns at a time. Rank 39
    // is odd and has no memkind rows, so only the Default stack holds a value in its row.
    for (int column = 0; column < calls->columnCount(); column += 2) {
        if (calls->index(2, column).data().isValid())
            defaultStack = column / 2;
    }
    // 0 is the All stack of the mean and -1 means nothing was found, so both are ruled out.
    QVERIFY(defaultStack > 0);
    // Position 1 starts at row 2: the allocation calls, 200000040, are in the stack's first
    // column, and the free calls, 200, are one row and one column further.
    QCOMPARE(calls->index(2, 2 * defaultStack).data().toULongLong(), counters.allocCalls);
    QCOMPARE(calls->index(3, 2 * defaultStack + 1).data().toULongLong(), counters.freeCalls);

    // Labels: the mean twice, then each process twice.
    auto *chart = m_view->findChild<KDChart::Chart *>(QStringLiteral("mTotalCallsChart"));
    auto *diagram = static_cast<KDChart::BarDiagram *>(chart->coordinatePlane()->diagram());
    // The first axis carries the process labels and the last one the values.
    const KDChart::CartesianAxisList axes = diagram->axes();
    QCOMPARE(axes.size(), 2);
    QStringList labels = axes.first()->labels();
    QCOMPARE(labels.mid(0, 3), QStringList({"Mean (All)", "Mean (All)", QStringLiteral("Process %1").arg(rank)}));
    QCOMPARE(axes.first()->shortLabels().mid(0, 3), QStringList({"Mean", "Mean", QStringLiteral("P.%1").arg(rank)}));
    // One label for each model row, so a shift between labels and bars would show here.
    QCOMPARE(labels.size(), 34);

    // The value axis carries the helper's annotations for the plane's
    // range, and the grid its steps.
    auto *plane = static_cast<KDChart::CartesianCoordinatePlane *>(chart->coordinatePlane());
    double step = 0;
    double subStep = 0;
    // The expected annotations come from the same helper, fed with the range the plane really has.
    // The call also fills both steps for the grid checks below.
    const QMap<double, QString> annotations = MemkindUtil::axisAnnotations(plane->verticalRange().second, step, subStep);
    // For a maximum below 1 the helper returns nothing, and the comparison with an empty axis
    // would then prove nothing.
    QVERIFY(!annotations.isEmpty());
    QCOMPARE(axes.last()->annotations(), annotations);
    QCOMPARE(plane->gridAttributes(Qt::Vertical).gridStepWidth(), step);
    QCOMPARE(plane->gridAttributes(Qt::Vertical).gridSubStepWidth(), subStep);

    // With three kinds and All, each dataset names its kind.
    KDChart::Legend *legend = chart->legend();
    // The legend index is the dataset, that is, the model column, so the Default pair starts at
    // twice its stack number.
    QCOMPARE(legend->text(0), QStringLiteral("allocation calls (All)"));
    QCOMPARE(legend->text(1), QStringLiteral("deallocation calls (All)"));
    QCOMPARE(legend->text(2 * defaultStack), QStringLiteral("allocation calls (Default)"));
    auto *current = m_view->findChild<KDChart::Chart *>(QStringLiteral("mCurrentBytesChart"));
    QCOMPARE(current->legend()->text(0), QStringLiteral("currently allocated bytes (All)"));
}

void TestMemoryStatistics::oneKindChartsAndLegends()
{
    // A single process: "Total" and "Mean" without a group name.
    Morphable::setMultiProcess(false);
    m_view = std::make_unique<MemoryStatistics>();
    m_view->show();
    m_view->refreshData();
    answer(lastRequest(), 0, processCount, false);
    QCOMPARE(m_view->totalItem()->text(0), QStringLiteral("Total"));
    // With one kind there is no separate All stack. The mean and the processes share the same
    // datasets: two in the paired charts and one for the current bytes.
    QCOMPARE(m_view->callsModel()->columnCount(), 2);
    QCOMPARE(m_view->currentModel()->columnCount(), 1);
    auto *calls = m_view->findChild<KDChart::Chart *>(QStringLiteral("mTotalCallsChart"));
    QCOMPARE(calls->legend()->text(0), QStringLiteral("allocation calls"));
    QCOMPARE(calls->legend()->text(1), QStringLiteral("deallocation calls"));
    auto *current = m_view->findChild<KDChart::Chart *>(QStringLiteral("mCurrentBytesChart"));
    QCOMPARE(current->legend()->text(0), QStringLiteral("currently allocated bytes"));
    auto *diagram = static_cast<KDChart::BarDiagram *>(calls->coordinatePlane()->diagram());
    QCOMPARE(diagram->axes().first()->labels().mid(0, 2), QStringList({"Mean", "Mean"}));
    // Every process row shares one stack.
    QCOMPARE(m_view->callsModel()->index(2, 0).data().toULongLong(), quint64(200000000 + 40));
}

void TestMemoryStatistics::chartsRenderTheDatasetColours()
{
    answer(openAndRequest());
    // A fixed window size makes the drawn bars the same on each run.
    m_view->resize(1200, 609);
    auto *tabs = m_view->findChild<QTabWidget *>(QStringLiteral("tabWidget3"));
    const struct
    {
        const char *chart;
        QList<QRgb> colours;
    } charts[] = {
        // Datasets 0 and 1 (the mean's All stack), 2 and 3 (Default).
        {"mTotalCallsChart", {qRgb(224, 127, 112), qRgb(134, 224, 112), qRgb(112, 172, 224), qRgb(224, 112, 209)}},
        {"mTotalBytesChart", {qRgb(224, 127, 112), qRgb(134, 224, 112), qRgb(112, 172, 224)}},
        {"mCurrentBytesChart", {qRgb(224, 127, 112), qRgb(134, 224, 112)}},
    };
    for (const auto &entry : charts) {
        auto *chart = m_view->findChild<KDChart::Chart *>(QLatin1String(entry.chart));
        // The chart's parent is its tab page, which must be the current one for the chart to be
        // laid out and drawn.
        tabs->setCurrentWidget(chart->parentWidget());
        // Delivers the events that the resize and the tab change have posted, so the grab sees the
        // new layout.
        QCoreApplication::sendPostedEvents();
        const QImage image = chart->grab().toImage();
        QVERIFY(!image.isNull());
        for (QRgb colour : entry.colours)
            QVERIFY2(imageHasColour(image, colour), qPrintable(QStringLiteral("%1: %2").arg(
                                                         QLatin1String(entry.chart), QColor(colour).name())));
    }
}

void TestMemoryStatistics::coloursRepeatBeyondEighteenDatasets()
{
    // Ten memory kinds and All: 22 datasets in the paired charts.
    m_view = std::make_unique<MemoryStatistics>();
    // Rows can be added directly, without a request or answers, so this test never shows the
    // window. Each kind gets its own rank and thus one row.
    for (int kind = 0; kind < 10; ++kind)
        m_view->addData(kind, 1000, 10, 5, 1, MemoryStatistics::NoFreeMemory, QStringLiteral("kind%1").arg(kind));
    m_view->addData(MemoryStatistics::TotalRank, 10000, 100, 50, 10, 5, QStringLiteral("All"));
    // No answer completes here to start the chart update, so it is called by hand once the Total
    // row is in place.
    m_view->updateGraphicalData();
    // (10 + 1) stacks of two datasets each.
    QCOMPARE(m_view->callsModel()->columnCount(), 22);
    auto *chart = m_view->findChild<KDChart::Chart *>(QStringLiteral("mTotalCallsChart"));
    auto *diagram = static_cast<KDChart::BarDiagram *>(chart->coordinatePlane()->diagram());
    QCOMPARE(diagram->brush(0).color(), QColor(224, 127, 112));
    QCOMPARE(diagram->brush(17).color(), QColor(164, 112, 224));
    // The palette has 18 colours and the dataset number wraps round: 18 takes colour 0 again and
    // 21 takes colour 3, the same one chartsRenderTheDatasetColours() expects for dataset 3.
    QCOMPARE(diagram->brush(18).color(), QColor(224, 127, 112));
    QCOMPARE(diagram->brush(21).color(), QColor(224, 112, 209));
}

void TestMemoryStatistics::valueAxisAnnotations_data()
{
    QTest::addColumn<quint64>("largest");
    QTest::addColumn<double>("step");
    QTest::addColumn<double>("subStep");
    QTest::newRow("1000") << quint64(1000) << 100.0 << 25.0;
    // Both maxima are ten whole steps long, so the last label falls on the maximum itself.
    QTest::newRow("500") << quint64(500) << 50.0 << 10.0;
}

// The current bytes chart of one process whose largest bar is `largest`:
// its value axis is annotated from 0 to that maximum.
void TestMemoryStatistics::valueAxisAnnotations()
{
    QFETCH(quint64, largest);
    QFETCH(double, step);
    QFETCH(double, subStep);
    m_view = std::make_unique<MemoryStatistics>();
    m_view->addData(3, largest, 0, 10, 0, 5, defaultKind);
    // The Total is half the process's amount, so the mean cannot be the taller bar and `largest`
    // sets the range.
    m_view->addData(MemoryStatistics::TotalRank, largest / 2, 0, 10, 0, 5, QStringLiteral("All"));
    m_view->updateGraphicalData();
    auto *chart = m_view->findChild<KDChart::Chart *>(QStringLiteral("mCurrentBytesChart"));
    auto *plane = static_cast<KDChart::CartesianCoordinatePlane *>(chart->coordinatePlane());
    // The range ends at the largest value itself and is not rounded up.
    QCOMPARE(plane->verticalRange().second, double(largest));
    auto *diagram = static_cast<KDChart::BarDiagram *>(plane->diagram());
    const QMap<qreal, QString> annotations = diagram->axes().last()->annotations();
    // Ten steps and the 0 make eleven labels.
    QCOMPARE(annotations.size(), 11);
    QCOMPARE(annotations.first(), QStringLiteral("0"));
    QCOMPARE(annotations.last(), QString::number(largest));
    // The keys are sorted, so the second one is the distance between two labels.
    QCOMPARE(annotations.keys().at(1), step);
    QCOMPARE(plane->gridAttributes(Qt::Vertical).gridStepWidth(), step);
    QCOMPARE(plane->gridAttributes(Qt::Vertical).gridSubStepWidth(), subStep);
}

void TestMemoryStatistics::aNewSortOrderRebuildsTheCharts()
{
    answer(openAndRequest());
    // This pointer is used again after the rebuild, so the window has to refill the model and not
    // replace it.
    QStandardItemModel *current = m_view->currentModel();
    // Adds up every stack at position 1, the first process after the mean. Cells without a value
    // count as 0.
    auto positionOneSum = [current] {
        double sum = 0;
        for (int column = 0; column < current->columnCount(); ++column)
            sum += current->index(1, column).data().toDouble();
        return sum;
    };
    const double before = positionOneSum();
    // By the process column, ascending: rank 24 comes first, the Total
    // (text) last.
    m_view->table()->header()->setSortIndicator(0, Qt::AscendingOrder);
    // The table sorts at once, but the charts are rebuilt later; the flag tells that a rebuild is
    // due.
    QVERIFY(m_view->isChartUpdatePending());
    QCOMPARE(m_view->table()->topLevelItem(0)->text(0), QStringLiteral("24"));
    QTRY_VERIFY_WITH_TIMEOUT(!m_view->isChartUpdatePending(), 10000);
    const double after = positionOneSum();
    // Before, position 1 held rank 39 with 36000 bytes. Rank 24 now gives 22500 + 7500 + 1750 =
    // 31750.
    QVERIFY(after != before);
    // Every kind of rank 24 stacks at its position.
    double expected = 0;
    for (const ProcessCounters &c : countersOf(24, true))
        expected += double(c.allocated - c.freed);
    QCOMPARE(after, expected);

    // A column change alone, in the same order, rebuilds too.
    m_view->table()->header()->setSortIndicator(1, Qt::AscendingOrder);
    // Only the column differs between the two calls, so comparing the order alone would miss this
    // change.
    QVERIFY(m_view->isChartUpdatePending());
}

void TestMemoryStatistics::exportButtonShowsOnTheTableTab()
{
    answer(openAndRequest());
    auto *tabs = m_view->findChild<QTabWidget *>(QStringLiteral("mTabWidget"));
    auto *exportButton = m_view->findChild<QPushButton *>(QStringLiteral("exportPushButton"));
    // The window opens on the charts, tab 0; the table is tab 1.
    QCOMPARE(tabs->currentIndex(), 0);
    // isHidden() reports the button's own state, so the result does not depend on which page is
    // showing.
    QVERIFY(exportButton->isHidden());
    tabs->setCurrentIndex(1);
    QVERIFY(!exportButton->isHidden());
    QCOMPARE(exportButton->text(), QStringLiteral("&Export to Spreadsheet..."));
    tabs->setCurrentIndex(0);
    QVERIFY(exportButton->isHidden());

    QSignalSpy help(m_view.get(), &MemoryStatistics::launchAssistant);
    QTest::mouseClick(m_view->findChild<QPushButton *>(QStringLiteral("helpPushButton")), Qt::LeftButton);
    QCOMPARE(help.size(), 1);
    // The first argument of the first signal is the page and anchor to open.
    QCOMPARE(help.first().first().toString(),
             QStringLiteral("kyr/memory_debugging_kyr/memory_statistics.html#memory-statistics"));
}

void TestMemoryStatistics::aSmallGroupAndAMemoryTypeChange()
{
    // The old session is reset first because make_unique would otherwise build the new one while
    // the old one still exists.
    m_session.reset();
    m_session = std::make_unique<ModelSession>(5, true);
    // The scripted answer belonged to the old session, so it is registered again.
    m_session->far->answer(QStringLiteral("get memory types"), QStringLiteral("memory-devices.xml"));
    const SentText first = openAndRequest();
    auto *spin = m_view->findChild<QSpinBox *>(QStringLiteral("restrictSpinBox"));
    QCOMPARE(spin->maximum(), 5);
    // The usual limit of 16 is cut down to the group's size.
    QCOMPARE(spin->value(), 5);
    QVERIFY(first.text.contains(QLatin1String(">5<")));
    answer(first, 0, 5, false);
    // Five processes and the Total, since these answers have no memkind tables.
    QCOMPARE(m_view->table()->topLevelItemCount(), 6);

    // Choosing another memory type asks again at once, for that type.
    auto *selector = m_view->findChild<MemoryTypeSelectorWidget *>(QStringLiteral("memoryTypeWidget"));
    QVERIFY(selector->memoryTypeNames().contains(QStringLiteral("GPU 1")));
    // No refreshData() follows: the selection itself must send the new request and empty the
    // table.
    selector->setCurrentMemoryTypeName(QStringLiteral("GPU 1"));
    const SentText second = lastRequest();
    QVERIFY(second.uid != first.uid);
    QCOMPARE(ModelSession::describe(second.text),
             QStringLiteral("get memory statistics debugger 0-4 yes: device_id=1; kind=gpu; limit=5"));
    QCOMPARE(m_view->table()->topLevelItemCount(), 0);
    answer(second, 0, 5, false);
    QCOMPARE(m_view->table()->topLevelItemCount(), 6);

    // Once every process has finished nothing is asked, and the window
    // does not wait for answers that cannot come.
    VProcess::markFinished(ProcessSet(0, 5));
    m_view->refreshData();
    // The latest uid is still that of the second request, so nothing was sent.
    QCOMPARE(lastRequest().uid, second.uid);
    QCOMPARE(m_view->table()->topLevelItemCount(), 0);
    // With no answer to wait for, Refresh must not stay disabled.
    QVERIFY(m_view->findChild<QPushButton *>(QStringLiteral("mRefreshButton"))->isEnabled());
    QVERIFY(m_view->findChild<QLabel *>(QStringLiteral("mStatusLabel"))->isHidden());
}

void TestMemoryStatistics::refreshButtonAndLanguageChange()
{
    const SentText first = openAndRequest();
    answer(first);
    QVERIFY(!m_view->windowTitle().startsWith(QLatin1String("Overall")));

    // With every process paused, Refresh asks for the memory types and the
    // statistics again.
    const int typeRequests = m_session->sentNames().count(QStringLiteral("get memory types"));
    // The button does more than refreshData() as openAndRequest() uses it, so it is clicked here.
    QTest::mouseClick(m_view->findChild<QPushButton *>(QStringLiteral("mRefreshButton")), Qt::LeftButton);
    QCOMPARE(m_session->sentNames().count(QStringLiteral("get memory types")), typeRequests + 1);
    const SentText second = lastRequest();
    QVERIFY(second.uid != first.uid);
    answer(second);
    QCOMPARE(m_view->table()->topLevelItemCount(), 29);

    // A language change sets the form's texts again, the title with them.
    QEvent change(QEvent::LanguageChange);
    // sendEvent() delivers at once and does not take the event over, so it can live on the stack.
    QCoreApplication::sendEvent(m_view.get(), &change);
    // The form's own title replaces the one naming the group, which the first check above saw.
    QCOMPARE(m_view->windowTitle(), QStringLiteral("Overall Memory Stats"));
}

// Counters that disagree (more freed than allocated, a process holding
// more than the total) show 0, not an amount wrapped round 64 bits.
void TestMemoryStatistics::disagreeingCountersStopAtZero()
{
    m_view = std::make_unique<MemoryStatistics>();
    // 10 allocated less 20 freed would wrap round to 18446744073709551606 in unsigned arithmetic.
    m_view->addData(1, 10, 20, 1, 2, 5, defaultKind);
    auto *row = static_cast<SortableTableItem *>(m_view->table()->topLevelItem(0));
    QCOMPARE(row->bytes(5), quint64(0));

    // Built without a session. The shared pointer owns the response, so the cast pointer below is
    // valid only as long as `reply` lives.
    QExplicitlySharedDataPointer<Response> reply(ResponseFactory::createResponse(QStringLiteral(
        "<response name=\"memory statistics\" nodes=\"0\"><statistics rank=\"0\" memkind=\"\">%1</statistics>"
        "<statistics rank=\"*\" memkind=\"\">%2</statistics></response>")
        .arg(statisticsItem("total allocated bytes", 500) + statisticsItem("all alloc", 9),
             statisticsItem("total allocated bytes", 100) + statisticsItem("all alloc", 3))));
    auto *statistics = dynamic_cast<MemoryStatisticsResponse *>(reply.data());
    QVERIFY(statistics);
    // With the default rows unchecked, the process's counters are taken out of the total: 100 -
    // 500 bytes and 3 - 9 calls, both below zero.
    box("showDefault")->setChecked(false);
    m_view->showStatistics(*statistics);
    // The row added by hand is gone and the process's row is left out, so only the Total remains.
    QCOMPARE(m_view->table()->topLevelItemCount(), 1);
    auto *total = static_cast<SortableTableItem *>(m_view->totalItem());
    QCOMPARE(total->bytes(1), quint64(0));
    QCOMPARE(total->text(3), QStringLiteral("0"));
}

CORVETH_TEST_MAIN(TestMemoryStatistics)
#include "tst_memorystatistics.moc"
