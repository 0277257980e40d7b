// The current-memory-usage window: a refresh over the scripted launch side
// and the per-rank tables it keeps after filtering by memory kind (amounts
// taken out stop at 0; a hidden kind naming a site the table lacks is
// skipped with a warning), the allocation table's numeric order, the rank
// order and chart cells, the address-info tree of one site, and the
// custom-allocator entry points.

#include "modelsession.h"

#include "config/kyrconfig.h"
#include "debugger/gui/memory/allocationtableitem.h"
#include "debugger/gui/memory/allocationtablemodel.h"
#include "debugger/gui/memory/memoryusagedialog.h"
#include "debugger/gui/memory/pointerdetailsdialog.h"
#include "debugger/gui/memory/pointeritem.h"
#include "debugger/gui/memory/progressdialog.h"
#include "debugger/gui/memory/showpointerlist.h"
#include "protocol/replies/memoryusageresponse.h"
#include "protocol/replies/responsefactory.h"
#include "testmain.h"
#include "modalanswers.h"
#include "testsupport.h"

#include <QAction>
#include <QCheckBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QLabel>
#include <QSignalSpy>
#include <QPushButton>
#include <QTabWidget>
#include <QMessageBox>
#include <QSpinBox>
#include <QTreeView>
#include <QTreeWidget>
#include <QtTest>

#include <KChartBarDiagram>
#include <KChartCartesianAxis>
#include <KChartCartesianCoordinatePlane>
#include <KChartGridAttributes>
#include <KChartLegend>
#include <KChartPieDiagram>

#include <algorithm>
#include <memory>

namespace {

struct Site
{
    QString key;
    QString text;
    quint64 size;
    quint32 count;
    quint64 cumulativeSize;
    quint32 cumulativeCount;
    QString kind;
};

QString itemXml(const char *element, const Site &site)
{
    return QStringLiteral("<%1><key>%2</key><prettyaddress>%3</prettyaddress><size>%4</size><count>%5</count>"
                          "<cumulativeSize>%6</cumulativeSize><cumulativeCount>%7</cumulativeCount>"
                          "<memkind>%8</memkind></%1>")
        .arg(QLatin1String(element), site.key, site.text)
        .arg(site.size)
        .arg(site.count)
        .arg(site.cumulativeSize)
        .arg(site.cumulativeCount)
        .arg(site.kind);
}

// A reply with one table per rank, its total the sum of its sites.
std::unique_ptr<MemoryUsageResponse> usageReply(const QList<QPair<int, QList<Site>>> &tables)
{
    QString body;
    for (const auto &table : tables) {
        quint64 total = 0;
        QString items;
        for (const Site &site : table.second) {
            items += itemXml("item", site);
            total += site.size;
        }
        body += QStringLiteral("<memoryusage rank=\"%1\"><total><size>%2</size><count>1</count></total>"
                               "<other><size>0</size><count>0</count></other>%3</memoryusage>")
                    .arg(table.first)
                    .arg(total)
                    .arg(items);
    }
    Response *response = ResponseFactory::createResponse(
        QStringLiteral("<response name=\"memory usage\" nodes=\"0-20\">%1</response>").arg(body));
    auto *usage = dynamic_cast<MemoryUsageResponse *>(response);
    if (!usage)
        delete response;
    return std::unique_ptr<MemoryUsageResponse>(usage);
}

// The widths a widget is given, in order.
class WidthLog : public QObject
{
public:
    QList<int> widths;

    bool eventFilter(QObject *target, QEvent *event) override
    {
        if (event->type() == QEvent::Resize)
            widths << static_cast<QResizeEvent *>(event)->size().width();
        return QObject::eventFilter(target, event);
    }
};

// "key size count cumulativeSize cumulativeCount" per site, in order.
QStringList sitesOf(const MemoryUsageRow &table)
{
    QStringList sites;
    for (const MemoryUsageResponse::UsageItem &item : table.usageItems)
        sites << QStringLiteral("%1 %2 %3 %4 %5")
                     .arg(item.key)
                     .arg(item.size)
                     .arg(item.count)
                     .arg(item.cumulativeSize)
                     .arg(item.cumulativeCount);
    return sites;
}

QStringList columnTexts(const QTreeView *table, int column)
{
    QStringList texts;
    for (int i = 0; i < table->model()->rowCount(); ++i)
        texts << table->model()->index(i, column).data().toString();
    return texts;
}

// The legend of the window's pie, null when it has none.
KChart::Legend *pieLegendOf(const MemoryUsageDialog &dialog)
{
    for (KChart::Legend *candidate : dialog.findChildren<KChart::Legend *>())
        if (qobject_cast<KChart::PieDiagram *>(candidate->diagram()))
            return candidate;
    return nullptr;
}

} // namespace

class TestMemoryUsageDialog : public QObject
{
    Q_OBJECT

private:
    // One site a rank, of the given sizes: sorted by size in both
    // directions, the ranks follow the sizes as numbers, equals in the
    // order they had.
    static void sortsBySizeAsNumbers(const QVector<quint64> &sizes)
    {
        QList<QPair<int, QList<Site>>> tables;
        for (int rank = 0; rank < sizes.size(); ++rank)
            tables.append({rank, {{QStringLiteral("k"), QStringLiteral("f (f.c:1)"), sizes[rank], 1, 1, 1, QString()}}});
        auto reply = usageReply(tables);
        QVERIFY(reply);
        MemoryUsageDialog dialog;
        dialog.memoryUsageResult(reply.get());
        auto *table = dialog.findChild<QTreeView *>(QStringLiteral("mAllocationsList"));
        const auto ranks = [&dialog] {
            QVector<int> order;
            for (int i = 0; i < dialog.allocationTable()->rowCount(); ++i)
                order << dialog.allocationTable()->row(i).rank();
            return order;
        };
        for (const Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder, Qt::AscendingOrder}) {
            QVector<int> expected = ranks();
            std::stable_sort(expected.begin(), expected.end(), [&sizes, order](int a, int b) {
                return order == Qt::AscendingOrder ? sizes[a] < sizes[b] : sizes[b] < sizes[a];
            });
            table->sortByColumn(AllocationTableItem::SizeColumn, order);
            QCOMPARE(ranks(), expected);
        }
    }

    TestSupport::TemporaryHome m_home;
    KyrConfig *m_config = nullptr;

    // A refresh through the button with the two check boxes as given,
    // answered with the two-rank fixture.
    void refreshWithKinds(MemoryUsageDialog &dialog, ModelSession &session, bool showDefault, bool showMemkind)
    {
        session.far->answer(QStringLiteral("get memory usage"), QStringLiteral("memory-usage-kinds.xml"));
        dialog.setShowDefaultMemory(showDefault);
        dialog.setShowMemkind(showMemkind);
        dialog.refreshButtonClicked();
        QTRY_COMPARE(dialog.receivedCount(), 2);
        QTRY_VERIFY(!dialog.hasRunningActions(true));
    }

private slots:
    void initTestCase()
    {
        installScriptedLaunchSide();
        m_config = new KyrConfig(m_home.path() + QStringLiteral("/system.conf"),
                                 m_home.path() + QStringLiteral("/user.conf"));
    }
    void cleanupTestCase() { delete m_config; }
    void init()
    {
        m_config->setMemoryDebuggingBacktracesEnabled(true);
        m_config->setCustomAllocators(QStringList());
    }

    void refreshFiltersByMemoryKind_data()
    {
        QTest::addColumn<bool>("showDefault");
        QTest::addColumn<bool>("showMemkind");
        QTest::addColumn<QStringList>("rank0");
        QTest::addColumn<QString>("rank0Total");
        QTest::addColumn<QStringList>("rank1");
        QTest::addColumn<QString>("rank1Total");

        QTest::newRow("both kinds") << true << true << QStringList{"a 300 3 300 3", "b 100 1 100 1"}
                                    << "400 4" << QStringList{"c 50 1 1000 4"} << "60 2";
        // The site of "b" held only the hidden kind: it goes. Rank 1 loses
        // more than its site and its total hold: both stop at 0; the kind
        // naming "ghost" has no site to come out of.
        QTest::newRow("memkind hidden") << true << false << QStringList{"a 200 2 200 2"} << "200 2"
                                        << QStringList{"c 0 0 900 2"} << "0 0";
        QTest::newRow("default hidden") << false << true << QStringList{"a 100 1 100 1", "b 100 1 100 1"}
                                        << "200 2" << QStringList{"c 50 1 1000 4"} << "60 2";
        QTest::newRow("neither") << false << false << QStringList() << "0 0" << QStringList{"c 0 0 900 2"}
                                 << "0 0";
    }

    void refreshFiltersByMemoryKind()
    {
        QFETCH(bool, showDefault);
        QFETCH(bool, showMemkind);
        QFETCH(QStringList, rank0);
        QFETCH(QString, rank0Total);
        QFETCH(QStringList, rank1);
        QFETCH(QString, rank1Total);

        ModelSession session(2, true);
        MemoryUsageDialog dialog;
        if (!showMemkind)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("rank 1 .*\"ghost\".*skipped")));
        refreshWithKinds(dialog, session, showDefault, showMemkind);

        QCOMPARE(session.describeLast(),
                 QStringLiteral("get memory usage debugger 0-1 yes: customAllocators=; device_id=0; kind=host; "
                                "leakReport=false; limit=2"));
        QCOMPARE(dialog.showDefaultFlag(), showDefault);
        QCOMPARE(dialog.showMemkindFlag(), showMemkind);
        const auto total = [](const MemoryUsageRow &table) {
            return QStringLiteral("%1 %2").arg(table.totalSize).arg(table.totalCount);
        };
        QCOMPARE(sitesOf(dialog.storedTable(0)), rank0);
        QCOMPARE(total(dialog.storedTable(0)), rank0Total);
        QCOMPARE(sitesOf(dialog.storedTable(1)), rank1);
        QCOMPARE(total(dialog.storedTable(1)), rank1Total);
        for (const MemoryUsageResponse::UsageItem &kind : dialog.storedTable(0).memkindItems)
            QVERIFY(kind.memkind.isEmpty() ? showDefault : showMemkind);

        // One table row per kept site; the kind column shows because a
        // site names a kind, and "Default" stands for the default kind.
        QCOMPARE(dialog.tableRows().size(), rank0.size() + rank1.size());
        QCOMPARE(dialog.isMemoryTypeColumnShown(), showMemkind);
        auto *table = dialog.findChild<QTreeView *>(QStringLiteral("mAllocationsList"));
        QVERIFY(columnTexts(table, AllocationTableItem::MemoryKindColumn).contains(QStringLiteral("Default")));
        // The progress window closed with the answer, refreshing is possible
        // again.
        QVERIFY(!dialog.progressDialog()->isVisible());
        QVERIFY(dialog.findChild<QPushButton *>(QStringLiteral("mRefreshButton"))->isEnabled());
    }

    void missingSiteLeavesTheTableAsItWas()
    {
        ModelSession session(2, true);
        MemoryUsageDialog dialog;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(
                                               "rank 1 names memory kind \"memkind-hbw\" at site \"ghost\".*skipped")));
        refreshWithKinds(dialog, session, true, false);
        const MemoryUsageRow rank1 = dialog.storedTable(1);
        // Only the kind of site "c" came out; the unknown one is dropped
        // with the hidden kinds, its amounts taken out of nothing.
        QCOMPARE(sitesOf(rank1), QStringList{"c 0 0 900 2"});
        QVERIFY(rank1.memkindItems.isEmpty());
        QCOMPARE(dialog.tableRows().size(), 2);
    }

    void allocationTableSortsByNumber()
    {
        MemoryUsageDialog dialog;
        auto reply = usageReply({{2, {{"k1", "alpha (a.c:1)", 9, 2, 9, 2, ""}}},
                                 {10, {{"k2", "Zeta (z.c:1)", 4294967296ULL, 10, 4294967296ULL, 10, ""},
                                       {"k3", "beta (b.c:1)", 10, 3, 10, 3, ""}}}});
        QVERIFY(reply);
        dialog.memoryUsageResult(reply.get());
        auto *table = dialog.findChild<QTreeView *>(QStringLiteral("mAllocationsList"));
        QCOMPARE(table->model()->rowCount(), 3);
        // Largest size first once the data is complete: 4 GiB above 10 B.
        QCOMPARE(columnTexts(table, AllocationTableItem::SizeColumn),
                 (QStringList{"4.29 GB", "10 B", "9 B"}));

        const QList<QPair<int, QStringList>> ascending = {
            {AllocationTableItem::RankColumn, {"2", "10", "10"}},
            {AllocationTableItem::CountColumn, {"2", "3", "10"}},
            {AllocationTableItem::SizeColumn, {"9 B", "10 B", "4.29 GB"}},
            {AllocationTableItem::CumulativeCountColumn, {"2", "3", "10"}},
            {AllocationTableItem::CumulativeSizeColumn, {"9 B", "10 B", "4.29 GB"}},
            // Text, case-sensitive: upper case first.
            {AllocationTableItem::LocationColumn, {"Zeta (z.c:1)", "alpha (a.c:1)", "beta (b.c:1)"}},
        };
        for (const auto &column : ascending) {
            table->sortByColumn(column.first, Qt::AscendingOrder);
            QCOMPARE(columnTexts(table, column.first), column.second);
        }

        // The raw count, not the text, reaches the CSV; no kind named, so no
        // kind column.
        table->sortByColumn(AllocationTableItem::SizeColumn, Qt::DescendingOrder);
        const QStringList csv = dialog.allocationTableCsv().split(QLatin1Char('\n'));
        QCOMPARE(csv.size(), 5);
        QCOMPARE(csv.at(0), QStringLiteral("\"Rank\",\"Allocated by\",\"Count\",\"Total Size\","
                                           "\"Count (including called functions)\","
                                           "\"Total Size (including called functions)\""));
        QCOMPARE(csv.at(1),
                 QStringLiteral("\"10\",\"Zeta (z.c:1)\",\"10\",\"4294967296\",\"10\",\"4294967296\""));
        QVERIFY(csv.last().isEmpty());
    }

    // The columns of a long table are as wide as the view itself makes
    // them over every row: it measures the rows at the top, the table is
    // whole afterwards. The sizes fall with the rank, so that the size order
    // is the order the table was measured in; the texts grow wider row by
    // row, so that every row measured counts.
    void longTableMeasuresItsColumnsAsTheView()
    {
        QList<QPair<int, QList<Site>>> tables;
        const int ranks = 30;
        const int sites = 100;
        for (int rank = 0; rank < ranks; ++rank) {
            QList<Site> list;
            for (int i = 0; i < sites; ++i) {
                const int row = rank * sites + i;
                const int width = row / 20;
                list.append({QStringLiteral("k%1").arg(row), QStringLiteral("f%1 (%2)").arg(row).arg(QString(width, 'w')),
                             quint64(4000000 - row * (row < 2000 ? 1 : 1000)), quint32(1 + row % 9), 5000000,
                             quint32(row < 2000 ? row % 500 : 123456789), QString()});
            }
            tables.append({rank < ranks - 5 ? rank : 1000000 + rank, list});
        }
        auto reply = usageReply(tables);
        QVERIFY(reply);
        MemoryUsageDialog dialog;
        dialog.memoryUsageResult(reply.get());
        auto *table = dialog.findChild<QTreeView *>(QStringLiteral("mAllocationsList"));
        QCOMPARE(table->model()->rowCount(), ranks * sites);
        QCOMPARE(dialog.tableRows().size(), ranks * sites);
        QCOMPARE(table->model()->index(ranks * sites - 1, AllocationTableItem::RankColumn).data().toString(),
                 QStringLiteral("1000029"));
        QVector<int> widths;
        for (int column = 0; column < AllocationTableItem::MemoryKindColumn; ++column)
            widths << table->columnWidth(column);

        table->header()->setSortIndicatorShown(false);
        QVector<int> measured;
        for (int column = 0; column < AllocationTableItem::MemoryKindColumn; ++column) {
            table->resizeColumnToContents(column);
            measured << table->columnWidth(column);
        }
        QCOMPARE(widths, measured);
    }

    // Sorting is stable: equal sizes stay in rank order after the snapshot,
    // and a later sort keeps the order before it among its equals, in
    // either direction.
    void equalKeysKeepTheirOrder()
    {
        MemoryUsageDialog dialog;
        auto reply = usageReply({{2, {{"a", "a (a.c:1)", 7, 1, 7, 1, ""}, {"b", "b (b.c:1)", 70000, 2, 7, 1, ""}}},
                                 {5, {{"a", "a (a.c:1)", 7, 2, 7, 1, ""}}},
                                 {10, {{"a", "a (a.c:1)", 7, 1, 7, 1, ""}, {"c", "c (c.c:1)", 8, 2, 8, 1, ""}}}});
        QVERIFY(reply);
        dialog.memoryUsageResult(reply.get());
        auto *table = dialog.findChild<QTreeView *>(QStringLiteral("mAllocationsList"));
        const auto rows = [&] {
            QStringList texts;
            for (int i = 0; i < table->model()->rowCount(); ++i)
                texts << table->model()->index(i, AllocationTableItem::RankColumn).data().toString()
                             + table->model()->index(i, AllocationTableItem::LocationColumn).data().toString().left(1);
            return texts;
        };
        QCOMPARE(rows(), (QStringList{"2b", "10c", "2a", "5a", "10a"}));
        table->sortByColumn(AllocationTableItem::CountColumn, Qt::DescendingOrder);
        QCOMPARE(rows(), (QStringList{"2b", "10c", "5a", "2a", "10a"}));
        table->sortByColumn(AllocationTableItem::CumulativeSizeColumn, Qt::AscendingOrder);
        QCOMPARE(rows(), (QStringList{"2b", "5a", "2a", "10a", "10c"}));
    }

    // Sizes that differ only in their top bits, or only in their lowest,
    // or not at all, sort as numbers in both directions, equals in the
    // order they had.
    void sizesSortAcrossTheirWholeRange()
    {
        const QVector<quint64> sizes = {quint64(1) << 63,
                                        (quint64(1) << 63) + 1,
                                        0,
                                        (quint64(1) << 44) + 5,
                                        5,
                                        (quint64(1) << 44) + 5,
                                        quint64(1) << 33,
                                        ~quint64(0) >> 1,
                                        5};
        sortsBySizeAsNumbers(sizes);
    }

    // Sizes that differ only in bits above the lowest, over one digit of
    // the sort or across two, sort as numbers in both directions, equals
    // in the order they had.
    void sizesDifferingAboveTheirLowBitsSort_data()
    {
        QTest::addColumn<int>("shift");
        QTest::addColumn<int>("bits");
        QTest::newRow("one digit from bit 10") << 10 << 6;
        QTest::newRow("a digit and a bit from bit 10") << 10 << 12;
        QTest::newRow("two digits from bit 5") << 5 << 22;
        QTest::newRow("the top bits") << 40 << 24;
    }

    void sizesDifferingAboveTheirLowBitsSort()
    {
        QFETCH(int, shift);
        QFETCH(int, bits);
        QVector<quint64> sizes;
        quint64 seed = 12345;
        for (int rank = 0; rank < 300; ++rank) {
            seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
            sizes << ((((seed >> 20) & ((quint64(1) << bits) - 1)) << shift) | 7);
        }
        sizes[17] = sizes[3];
        sizes[250] = sizes[3];
        sortsBySizeAsNumbers(sizes);
    }

    // The way back from the address view finds the row by rank and key:
    // rank 1's site "2x" is not rank 12's site "x", though the two read
    // alike written one after the other.
    void addressViewFindsItsRowByRankAndKey()
    {
        MemoryUsageDialog dialog;
        auto reply = usageReply({{1, {{"2x", "one (a.c:1)", 10, 1, 10, 1, ""}}},
                                 {12, {{"x", "twelve (b.c:1)", 20, 2, 20, 2, ""}}}});
        QVERIFY(reply);
        dialog.memoryUsageResult(reply.get());
        dialog.requestAddressInfo(1, QStringLiteral("2x"));
        dialog.displayAddressInfo(QStringLiteral("2x"), nullptr);
        auto *view = dialog.findChild<QTreeWidget *>(QStringLiteral("mAddressInfoView"));
        auto *site = new QTreeWidgetItem(view, QStringList{QStringLiteral("site")});
        view->setCurrentItem(site);
        QTest::keyClick(view, Qt::Key_Return);
        auto *table = dialog.findChild<QTreeView *>(QStringLiteral("mAllocationsList"));
        QVERIFY(table->currentIndex().isValid());
        const AllocationTableItem row = dialog.allocationTable()->row(table->currentIndex().row());
        QCOMPARE(row.rank(), 1);
        QCOMPARE(row.key(), QStringLiteral("2x"));
    }

    void replyWithoutTables()
    {
        MemoryUsageDialog dialog;
        auto reply = usageReply({});
        QVERIFY(reply);
        dialog.resetResponses();
        dialog.memoryUsageResult(reply.get());
        QVERIFY(dialog.tableRows().isEmpty());
        QVERIFY(dialog.rankOrder().isEmpty());
        QVERIFY(dialog.findChild<QPushButton *>(QStringLiteral("mRefreshButton"))->isEnabled());
        QVERIFY(dialog.findChild<QLabel *>(QStringLiteral("mStatusLabel"))->isHidden());
        QCOMPARE(dialog.plainTextUsageTable(),
                 QStringLiteral("Rank\tTotal bytes\tAllocations\tOther bytes\tOther allocations"));
    }

    void exportWritesTheTable()
    {
        QTemporaryDir dir;
        MemoryUsageDialog dialog;
        auto reply = usageReply({{3, {{"k", "main \"quoted\" (test.c:12)", 96, 2, 96, 2, ""}}}});
        QVERIFY(reply);
        dialog.memoryUsageResult(reply.get());
        const QString path = dir.filePath(QStringLiteral("usage.csv"));
        TestSupport::whenModal<QFileDialog>([&](QFileDialog *chooser) {
            QCOMPARE(chooser->windowTitle(), QStringLiteral("Export Data"));
            TestSupport::answerFileDialog(chooser, path);
        });
        dialog.exportCSV();
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray written = file.readAll();
        QCOMPARE(QString::fromLocal8Bit(written), dialog.allocationTableCsv());
        QVERIFY(written.endsWith("\"3\",\"main \"\"quoted\"\" (test.c:12)\",\"2\",\"96\",\"2\",\"96\"\n"));
        QVERIFY(!dialog.findChild<QMessageBox *>(QStringLiteral("exportErrorBox")));
    }

    // A destination that cannot be written: the error box says so and
    // gives the reason, and nothing is left beside the destination.
    void failedExportsEndInExportError_data()
    {
        QTest::addColumn<QString>("target");
        QTest::newRow("full disk") << QStringLiteral("/dev/full");
        QTest::newRow("folder missing") << QStringLiteral("missing/usage.csv");
    }

    void failedExportsEndInExportError()
    {
        QFETCH(QString, target);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("usage.csv"));
        QVERIFY(QFile::link(target.startsWith(QLatin1Char('/')) ? target : dir.filePath(target), path));
        MemoryUsageDialog dialog;
        auto reply = usageReply({{3, {{"k", "main (test.c:12)", 96, 2, 96, 2, ""}}}});
        QVERIFY(reply);
        dialog.memoryUsageResult(reply.get());
        TestSupport::whenModal<QFileDialog>(
            [&](QFileDialog *chooser) {
                // The link is there already: the dialog asks to replace it.
                TestSupport::whenModal<QMessageBox>(
                    [](QMessageBox *question) { TestSupport::pressButton(question, QMessageBox::Yes); });
                TestSupport::answerFileDialog(chooser, path);
            });
        dialog.exportCSV();
        auto *box = dialog.findChild<QMessageBox *>(QStringLiteral("exportErrorBox"));
        QVERIFY(box);
        QCOMPARE(box->windowTitle(), QStringLiteral("Export Error"));
        QVERIFY(!box->detailedText().isEmpty());
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::System | QDir::Hidden), QStringList{QStringLiteral("usage.csv")});
    }

    void ranksAndChartCells()
    {
        MemoryUsageDialog dialog;
        // Ranks 3 and 1 tie on size; seven sites, five of them shown.
        QList<Site> many;
        for (int i = 0; i < 7; ++i)
            many << Site{QStringLiteral("s%1").arg(i), QStringLiteral("f%1 (f.c:%1)").arg(i), quint64(70 - i), 1,
                         quint64(70 - i), 1, QString()};
        auto reply = usageReply({{3, {{"s0", "f0 (f.c:0)", 100, 1, 100, 1, ""}}},
                                 {1, {{"s1", "f1 (f.c:1)", 100, 1, 100, 1, ""}}},
                                 {0, many}});
        QVERIFY(reply);
        dialog.memoryUsageResult(reply.get());

        QCOMPARE(dialog.rankOrder(), (QVector<int>{0, 1, 3}));
        QCOMPARE(dialog.longNames(), (QStringList{"Rank 0", "Rank 1", "Rank 3"}));
        QCOMPARE(dialog.pieValue(0), quint64(70 + 69 + 68 + 67 + 66 + 65 + 64));
        QCOMPARE(dialog.pieValue(2), quint64(100));
        // s0 and s1 lead (170 and 169 over all ranks), then s2..s4; s5 and
        // s6 make rank 0's "Other allocations", which is added once.
        QCOMPARE(dialog.stackedLegendText(0), QStringLiteral("s0"));
        QCOMPARE(dialog.stackedLegendText(5), QStringLiteral("Other allocations"));
        QCOMPARE(dialog.barValue(5, 0), quint64(65 + 64));
        QCOMPARE(dialog.barValue(0, 2), quint64(100));
        QCOMPARE(dialog.barValue(5, 2), quint64(0));
        // A second bar with a remainder reuses that column.
        dialog.addToGraphicalView(2, QVector<MultipleAllocations>(5), 7);
        QCOMPARE(dialog.stackedLegendCount(), 6);
        QCOMPARE(dialog.barValue(5, 2), quint64(7));

        // Fewer locations: only the first two keep a segment.
        dialog.findChild<QSpinBox *>(QStringLiteral("mAllocationsSpinBox"))->setValue(2);
        QCOMPARE(dialog.stackedLegendText(1), QStringLiteral("s1"));
        QCOMPARE(dialog.stackedLegendText(2), QStringLiteral("Other allocations"));
        QCOMPARE(dialog.barValue(2, 0), quint64(68 + 67 + 66 + 65 + 64));
    }

    // Tables handed over one by one, their equal keys each a string of its
    // own, rank and chart their sites as the same tables in one reply do.
    void tablesOfUnsharedKeysChartAsAReply()
    {
        QList<QPair<int, QList<Site>>> tables;
        for (int rank = 0; rank < 40; ++rank) {
            QList<Site> sites;
            for (int i = 0; i < 30; ++i) {
                const int site = (rank * 7 + i * 3) % 45;
                const quint64 size = quint64(1 + (site * 13 + rank) % 17);
                sites << Site{QStringLiteral("s%1").arg(site), QStringLiteral("f%1 (f.c:%1)").arg(site), size, 1, size,
                              1, QString()};
            }
            tables.append({rank, sites});
        }
        auto reply = usageReply(tables);
        QVERIFY(reply);
        MemoryUsageDialog fromReply;
        fromReply.memoryUsageResult(reply.get());
        MemoryUsageDialog oneByOne;
        for (const MemoryUsageRow &table : reply->items()) {
            MemoryUsageRow copy = table;
            for (MemoryUsageResponse::UsageItem &item : copy.usageItems)
                item.key = QString(item.key.constData(), item.key.size());
            oneByOne.addData(copy.rank, copy);
        }
        oneByOne.dataComplete();

        QCOMPARE(oneByOne.rankOrder(), fromReply.rankOrder());
        QCOMPARE(oneByOne.stackedLegendCount(), fromReply.stackedLegendCount());
        QVERIFY(fromReply.stackedLegendCount() == 6);
        for (int column = 0; column < fromReply.stackedLegendCount(); ++column) {
            QCOMPARE(oneByOne.stackedLegendText(column), fromReply.stackedLegendText(column));
            for (int bar = 0; bar < tables.size(); ++bar)
                QCOMPARE(oneByOne.barValue(column, bar), fromReply.barValue(column, bar));
        }
    }

    // The pie's legend names the processes in rank order, and a later
    // snapshot of fewer processes leaves no name of the earlier one.
    void pieLegendNamesTheProcesses()
    {
        MemoryUsageDialog dialog;
        KChart::Legend *legend = pieLegendOf(dialog);
        QVERIFY(legend);
        const auto names = [legend] {
            QStringList texts;
            for (uint i = 0; i < legend->datasetCount(); ++i)
                texts << legend->text(i);
            return texts;
        };
        auto three = usageReply({{3, {{"a", "a (a.c:1)", 10, 1, 10, 1, ""}}},
                                 {1, {{"a", "a (a.c:1)", 30, 1, 30, 1, ""}}},
                                 {7, {{"b", "b (b.c:1)", 20, 1, 20, 1, ""}}}});
        QVERIFY(three);
        dialog.memoryUsageResult(three.get());
        QCOMPARE(names(), (QStringList{"Rank 1", "Rank 7", "Rank 3"}));

        auto two = usageReply({{5, {{"a", "a (a.c:1)", 10, 1, 10, 1, ""}}}, {2, {{"a", "a (a.c:1)", 5, 1, 5, 1, ""}}}});
        QVERIFY(two);
        dialog.resetResponses();
        dialog.memoryUsageResult(two.get());
        QCOMPARE(names(), (QStringList{"Rank 5", "Rank 2"}));
    }

    // The pie's legend of many processes is one row far wider than the
    // window; the first time the window shows, the legend is never set out
    // wider than the window (setting out a row of every entry takes time
    // quadratic in the processes), and it still names every process.
    void pieLegendOfManyProcessesIsNeverWiderThanTheWindow()
    {
        MemoryUsageDialog dialog;
        KChart::Legend *legend = pieLegendOf(dialog);
        QVERIFY(legend);
        QList<QPair<int, QList<Site>>> tables;
        for (int rank = 0; rank < 300; ++rank)
            tables.append({rank, {{"a", "a (a.c:1)", quint64(100 + rank), 1, quint64(100 + rank), 1, ""}}});
        auto reply = usageReply(tables);
        QVERIFY(reply);
        dialog.resize(1000, 600);
        dialog.memoryUsageResult(reply.get());
        QVERIFY(legend->sizeHint().width() > 4 * dialog.width());
        WidthLog log;
        legend->installEventFilter(&log);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QTRY_VERIFY(!log.widths.isEmpty() && legend->width() > 0);
        for (int width : qAsConst(log.widths))
            QVERIFY2(width <= dialog.width(), qPrintable(QStringLiteral("legend set out %1 wide").arg(width)));
        QCOMPARE(legend->datasetCount(), 300u);
        QCOMPARE(legend->text(299), QStringLiteral("Rank 0"));
    }

    // The stacked chart's legend shows only while a location is ranked, and
    // comes back, in the chart beside the bars, with a later snapshot that
    // ranks one.
    void stackedLegendOnlyWithRankedLocations()
    {
        MemoryUsageDialog dialog;
        KChart::Legend *legend = nullptr;
        for (KChart::Legend *candidate : dialog.findChildren<KChart::Legend *>())
            if (qobject_cast<KChart::BarDiagram *>(candidate->diagram()))
                legend = candidate;
        QVERIFY(legend);
        auto none = usageReply({{4, {{"", "", 30, 1, 30, 1, ""}}}});
        auto some = usageReply({{4, {{"s0", "f0 (f.c:0)", 100, 1, 100, 1, ""}}}});
        QVERIFY(none && some);
        dialog.memoryUsageResult(none.get());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY(!legend->isVisible());
        for (const auto &[reply, shown] : {std::make_pair(some.get(), true), std::make_pair(none.get(), false)}) {
            dialog.resetResponses();
            dialog.memoryUsageResult(reply);
            QCOMPARE(legend->isVisible(), shown);
            if (shown) {
                QTRY_VERIFY(legend->width() > 0 && legend->height() > 0);
                QVERIFY(legend->parentWidget()->rect().contains(legend->geometry()));
            }
        }
    }

    void chartClicks()
    {
        MemoryUsageDialog dialog;
        auto reply = usageReply({{4, {{"s0", "f0 (f.c:0)", 100, 1, 100, 1, ""}, {"", "", 30, 1, 30, 1, ""}}}});
        QVERIFY(reply);
        dialog.memoryUsageResult(reply.get());
        auto *bars = dialog.findChild<KChart::BarDiagram *>();
        QVERIFY(bars);
        QCOMPARE(dialog.barValue(1, 0), quint64(30));
        QSignalSpy asked(&dialog, &MemoryUsageDialog::addressInfo);
        // The "Other allocations" segment has no site to ask for.
        dialog.dataSelected(bars->model()->index(0, 1));
        QCOMPARE(dialog.addressRootText(), QStringLiteral("See Table View"));
        QCOMPARE(asked.count(), 0);
        dialog.dataSelected(bars->model()->index(0, 0));
        QCOMPARE(dialog.addressRootText(), QStringLiteral("Waiting for data..."));
        QCOMPARE(asked.count(), 1);
        QCOMPARE(asked.first(), (QVariantList{4, QStringLiteral("s0")}));
        QCOMPARE(dialog.shownRank(), 4);
    }

    void stackedChartDrawsItsSegments()
    {
        MemoryUsageDialog dialog;
        auto reply = usageReply({{0, {{"s0", "f0 (f.c:0)", 600, 1, 600, 1, ""}, {"s1", "f1 (f.c:1)", 300, 1, 300, 1, ""}}},
                                 {1, {{"s0", "f0 (f.c:0)", 200, 1, 200, 1, ""}}}});
        QVERIFY(reply);
        dialog.memoryUsageResult(reply.get());
        dialog.resize(1210, 650);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto *chart = dialog.findChild<QWidget *>(QStringLiteral("mStackedChart"));
        auto *bars = dialog.findChild<KChart::BarDiagram *>();
        const QImage image = chart->grab().toImage();
        const auto pixelsOf = [&image](const QColor &colour) {
            int found = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    found += image.pixelColor(x, y).rgb() == colour.rgb();
            return found;
        };
        // Both sites' segments are drawn, the larger one with more area.
        const int first = pixelsOf(bars->brush(0).color());
        const int second = pixelsOf(bars->brush(1).color());
        QVERIFY2(first > 0 && second > 0, qPrintable(QStringLiteral("%1 %2").arg(first).arg(second)));
        QVERIFY(first > second);
    }

    // The value axis is labelled for the tallest bar of each snapshot, and
    // the grid takes the labels' steps, whether or not the window has been
    // shown; a second snapshot relabels it for its own bars.
    void valueAxisLabelsFitTheTallestBar()
    {
        MemoryUsageDialog dialog;
        auto *bars = dialog.findChild<KChart::BarDiagram *>();
        QVERIFY(bars && bars->axes().size() == 2);
        auto *plane = static_cast<KChart::CartesianCoordinatePlane *>(bars->coordinatePlane());
        const auto labelsUpTo = [](int top, int step) {
            QMap<qreal, QString> labels;
            for (int v = 0; v <= top; v += step)
                labels.insert(v, QLocale().toString(qreal(v), 'f', 0));
            return labels;
        };
        // Tallest bars of 35 (20 + 15) and 12345 (one segment and the rest).
        auto small = usageReply({{0, {{"s0", "f0 (f.c:0)", 20, 1, 20, 1, ""}, {"s1", "f1 (f.c:1)", 15, 1, 15, 1, ""}}},
                                 {1, {{"s0", "f0 (f.c:0)", 10, 1, 10, 1, ""}}}});
        auto large = usageReply({{0, {{"s0", "f0 (f.c:0)", 12000, 1, 12000, 1, ""}, {"", "", 345, 1, 345, 1, ""}}},
                                 {1, {{"s0", "f0 (f.c:0)", 900, 1, 900, 1, ""}}}});
        QVERIFY(small && large);
        const struct
        {
            MemoryUsageResponse *reply;
            bool shown;
            QMap<qreal, QString> labels;
            double step;
            double subStep;
        } snapshots[] = {{small.get(), false, labelsUpTo(35, 5), 5, 1},
                         {large.get(), true, labelsUpTo(14000, 2000), 2000, 500},
                         {small.get(), true, labelsUpTo(35, 5), 5, 1}};
        for (const auto &snapshot : snapshots) {
            dialog.resetResponses();
            dialog.memoryUsageResult(snapshot.reply);
            if (snapshot.shown && !dialog.isVisible()) {
                dialog.resize(1210, 650);
                dialog.show();
                QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            }
            QCOMPARE(bars->axes().last()->annotations(), snapshot.labels);
            QCOMPARE(plane->gridAttributes(Qt::Vertical).gridStepWidth(), snapshot.step);
            QCOMPARE(plane->gridAttributes(Qt::Vertical).gridSubStepWidth(), snapshot.subStep);
        }
    }

    void legendShortensLongKeys()
    {
        MemoryUsageDialog dialog;
        const QStringList keys{
            "corveth::memory::Allocator::allocateBlock(unsigned long size, int flags) (alloc.cpp:120)",
            QString(41, QLatin1Char('a')), QString(40, QLatin1Char('b')),
            "plain_function_with_a_long_name(int first, int second)"};
        QList<Site> sites;
        for (int i = 0; i < keys.size(); ++i)
            sites << Site{keys.at(i), keys.at(i), quint64(100 - i), 1, quint64(100 - i), 1, QString()};
        auto reply = usageReply({{0, sites}});
        QVERIFY(reply);
        dialog.memoryUsageResult(reply.get());
        QCOMPARE(dialog.stackedLegendText(0), QStringLiteral("...::allocateBlock(...)"));
        QCOMPARE(dialog.stackedLegendText(1), QString(37, QLatin1Char('a')) + QStringLiteral("..."));
        QCOMPARE(dialog.stackedLegendText(2), QString(40, QLatin1Char('b')));
        QCOMPARE(dialog.stackedLegendText(3), QStringLiteral("plain_function_with_a_long_name(...)"));
    }

    void showingLimitsTheRestriction_data()
    {
        QTest::addColumn<int>("processes");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<int>("value");
        QTest::newRow("3") << 3 << 3 << 3;
        QTest::newRow("100") << 100 << 64 << 16;
    }

    void showingLimitsTheRestriction()
    {
        QFETCH(int, processes);
        QFETCH(int, maximum);
        QFETCH(int, value);
        ModelSession session(processes, true);
        MemoryUsageDialog dialog;
        dialog.show();
        auto *restrict = dialog.findChild<QSpinBox *>(QStringLiteral("restrictSpinBox"));
        QCOMPARE(restrict->maximum(), maximum);
        QCOMPARE(restrict->value(), value);
    }

    void cancelDropsTheRequest()
    {
        ModelSession session(2, true);
        Morphable::setMultiProcess(true);
        MemoryUsageDialog dialog;
        dialog.refreshButtonClicked();
        QVERIFY(QRegularExpression(QStringLiteral("^Memory Usage for \"All\" group \\(\\d\\d:\\d\\d:\\d\\d\\)$"))
                    .match(dialog.windowTitle())
                    .hasMatch());
        QVERIFY(dialog.hasRunningActions(true));
        QVERIFY(dialog.progressDialog()->isVisible());
        QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("mStatusLabel"))->text(),
                 QStringLiteral("Waiting for data..."));
        auto *refresh = dialog.findChild<QPushButton *>(QStringLiteral("mRefreshButton"));
        QVERIFY(!refresh->isEnabled());

        const int sent = session.far->sent.size();
        // What its Cancel button sends.
        emit dialog.progressDialog()->canceled();
        QVERIFY(!dialog.hasRunningActions(true));
        QVERIFY(!dialog.progressDialog()->isVisible());
        QVERIFY(session.far->sent.size() > sent);
        // Nothing is gathering: a new snapshot can be asked for at once.
        QVERIFY(refresh->isEnabled());
        // An answer that comes after all is not shown.
        session.far->play(QStringLiteral("memory-usage-kinds.xml"), session.far->sent.at(sent - 1).uid,
                          QStringLiteral("0-1"));
        ModelSession::settle();
        QCOMPARE(dialog.receivedCount(), 0);

        // Refresh after Cancel gathers a whole snapshot again.
        session.far->answer(QStringLiteral("get memory usage"), QStringLiteral("memory-usage-kinds.xml"));
        QTest::mouseClick(refresh, Qt::LeftButton);
        QTRY_COMPARE(dialog.receivedCount(), 2);
        QTRY_VERIFY(!dialog.hasRunningActions(true));
        QVERIFY(refresh->isEnabled());
        Morphable::setMultiProcess(false);
    }

    // Eight ranks answer one by one; every rank holds a site above 1 MB
    // and two sites of exactly the same size.
    void partialAnswersOfEightRanks()
    {
        ModelSession session(8, true);
        MemoryUsageDialog dialog;
        QStringList ranks;
        for (int rank = 0; rank < 8; ++rank)
            ranks << QString::number(rank);
        session.far->answerSplit(QStringLiteral("get memory usage"), QStringLiteral("memory-usage-one-rank.xml"),
                                 ranks);
        dialog.refreshButtonClicked();
        QTRY_COMPARE(dialog.receivedCount(), 8);
        QTRY_VERIFY(!dialog.hasRunningActions(true));
        QCOMPARE(dialog.rankOrder(), (QVector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
        QCOMPARE(dialog.findChild<QTreeView *>(QStringLiteral("mAllocationsList"))->model()->rowCount(), 24);
        // Sizes read as numbers, not as their "2.5e+06" texts.
        for (int column = 0; column < 8; ++column)
            QCOMPARE(dialog.pieValue(column), quint64(2500000));
        // The tie keeps both sites, in key order, after the largest.
        QCOMPARE(dialog.stackedLegendCount(), 3);
        QCOMPARE(dialog.stackedLegendText(0), QStringLiteral("big"));
        QCOMPARE(dialog.stackedLegendText(1), QStringLiteral("even_a"));
        QCOMPARE(dialog.stackedLegendText(2), QStringLiteral("even_b"));
        QCOMPARE(dialog.barValue(0, 7), quint64(1500000));
        QCOMPARE(dialog.barValue(1, 7), quint64(500000));
        QCOMPARE(dialog.barValue(2, 0), quint64(500000));
    }

    // A rank whose allocation table overflowed answers "full": the window
    // says that what it shows is cut off, and says nothing when no rank did.
    void aFullTableIsSaid_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<bool>("full");
        QTest::newRow("no table full") << QStringLiteral("memory-usage-one-rank.xml") << false;
        QTest::newRow("a table full") << QStringLiteral("memory-usage-one-rank-full.xml") << true;
    }
    void aFullTableIsSaid()
    {
        QFETCH(QString, fixture);
        QFETCH(bool, full);
        ModelSession session(2, true);
        MemoryUsageDialog dialog;
        session.far->answerSplit(QStringLiteral("get memory usage"), fixture, {QStringLiteral("0"), QStringLiteral("1")});
        dialog.refreshButtonClicked();
        QTRY_COMPARE(dialog.receivedCount(), 2);
        QTRY_VERIFY(!dialog.hasRunningActions(true));
        QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("tableFullLabel"))->isVisibleTo(&dialog), full);
    }

    // Closing the window gives up what it still waits for.
    void closingCancelsTheRequest()
    {
        ModelSession session(2, true);
        MemoryUsageDialog dialog;
        dialog.show();
        dialog.refreshButtonClicked();
        QVERIFY(dialog.hasRunningActions(true));
        dialog.close();
        QVERIFY(!dialog.hasRunningActions(true));
        QVERIFY(!dialog.progressDialog()->isVisible());
    }

    void aStrayAnswerIsNotShown()
    {
        MemoryUsageDialog dialog;
        auto *request = new ShowPointerList(&dialog, QStringLiteral("a"));
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("^ShowPointerList::execute : unrecognised response")));
        request->handleResponse(nullptr, nullptr);
        QCOMPARE(dialog.addressRootText(), QString());
        delete request;
    }

    void addressTreeOfOneSite_data()
    {
        QTest::addColumn<bool>("showDefault");
        QTest::addColumn<bool>("showOther");
        QTest::addColumn<quint64>("size");
        QTest::addColumn<quint32>("count");
        QTest::addColumn<QStringList>("children");
        QTest::addColumn<bool>("hidden");
        QTest::addColumn<QString>("text");

        const QString first = QStringLiteral("At: 0x1f0, size: 16 bytes");
        const QString second = QStringLiteral("At: 0x40, size: 48 bytes, kind: memkind-hbw");
        // Listed in address order; a "..." row stands for the three
        // pointers the list left out and sorts last.
        QTest::newRow("all shown") << true << true << quint64(64) << quint32(5)
                                   << QStringList{second, first, "..."} << false
                                   << "site (s.c:1) (64 bytes, 5 allocations)";
        QTest::newRow("kind hidden") << true << false << quint64(16) << quint32(4) << QStringList{first, "..."}
                                     << false << "site (s.c:1) (16 bytes, 4 allocations)";
        QTest::newRow("all hidden") << false << false << quint64(0) << quint32(3) << QStringList{"..."} << true
                                    << "site (s.c:1) (0 bytes, 3 allocations)";
    }

    void addressTreeOfOneSite()
    {
        QFETCH(bool, showDefault);
        QFETCH(bool, showOther);
        QFETCH(quint64, size);
        QFETCH(quint32, count);
        QFETCH(QStringList, children);
        QFETCH(bool, hidden);
        QFETCH(QString, text);

        MemoryUsageDialog dialog;
        QTreeWidget tree;
        tree.setColumnCount(2);
        MemoryUsageDialog::AddressSite site;
        site.position = QStringLiteral("site (s.c:1)");
        site.size = 64;
        site.count = 5;
        site.pointers = {{0x1f0, 16, QString()}, {0x40, 48, QStringLiteral("memkind-hbw")}};
        QTreeWidgetItem *item = dialog.buildAddressInfoTree(&tree, nullptr, site, showDefault, showOther);
        tree.sortItems(1, Qt::AscendingOrder);

        QCOMPARE(site.size, size);
        QCOMPARE(site.count, count);
        QCOMPARE(item->isHidden(), hidden);
        QCOMPARE(item->text(0), text);
        QStringList texts;
        for (int i = 0; i < item->childCount(); ++i)
            texts << item->child(i)->text(0);
        QCOMPARE(texts, children);
        if (showOther) {
            auto *pointer = dynamic_cast<PointerItem *>(item->child(0));
            QVERIFY(pointer);
            QCOMPARE(pointer->pointerText(), QStringLiteral("0x40"));
        }
    }

    void hiddenPointersStopAtZero()
    {
        MemoryUsageDialog dialog;
        QTreeWidget tree;
        // A parent's figures are its children's sums; a child whose hidden
        // pointer is larger than its size ends at 0 and is hidden.
        MemoryUsageDialog::AddressSite root;
        MemoryUsageDialog::AddressSite child;
        child.position = QStringLiteral("f (f.c:2)");
        child.size = 10;
        child.count = 0;
        child.pointers = {{0x10, 4096, QStringLiteral("memkind-hbw")}};
        root.children.push_back(child);
        root.size = 999;
        root.count = 9;
        QTreeWidgetItem *item = dialog.buildAddressInfoTree(&tree, nullptr, root, true, false);
        QCOMPARE(root.children.front().size, quint64(0));
        QCOMPARE(root.children.front().count, quint32(0));
        QCOMPARE(root.size, quint64(0));
        QVERIFY(item->isHidden());
        QVERIFY(item->child(0)->isHidden());

        MemoryUsageDialog::AddressSite partial;
        partial.incomplete = true;
        partial.count = 1;
        partial.size = 8;
        QCOMPARE(MemoryUsageDialog::siteItemText(partial), QStringLiteral("8+ bytes, 1+ allocation"));
        partial.count = 0;
        QCOMPARE(MemoryUsageDialog::siteItemText(partial), QStringLiteral("missing data"));
    }

    void pointersOfATableRow()
    {
        ModelSession session(2, true);
        MemoryUsageDialog dialog;
        refreshWithKinds(dialog, session, true, true);
        session.far->answer(QStringLiteral("get pointers"), QStringLiteral("pointer-list-site-a.xml"));
        auto *table = dialog.findChild<QTreeView *>(QStringLiteral("mAllocationsList"));
        QModelIndex row;
        for (int i = 0; i < table->model()->rowCount(); ++i) {
            const AllocationTableItem item = dialog.allocationTable()->row(i);
            if (item.rank() == 0 && item.key() == QLatin1String("a"))
                row = table->model()->index(i, 0);
        }
        QVERIFY(row.isValid());
        table->setCurrentIndex(row);
        QTest::keyClick(table, Qt::Key_Return);
        QCOMPARE(dialog.addressRootText(), QStringLiteral("Waiting for data..."));
        QCOMPARE(session.describeLast(),
                 QStringLiteral("get pointers debugger 0 yes: device_id=0; key=a; kind=host; limit=200; "
                                "siteLimit=200"));
        // The table's figures replace the list's partial ones.
        QTRY_COMPARE(dialog.addressRootText(), QStringLiteral("300 bytes, 3 allocations"));
        QCOMPARE(dialog.addressItemText(0, 0), QStringLiteral("At: 0x1000, size: 20 bytes, kind: memkind-hbw"));
        QCOMPARE(dialog.addressItemText(0, 1), QStringLiteral("At: 0x2000, size: 100 bytes"));
        QCOMPARE(dialog.addressItemText(0, 2), QStringLiteral("..."));

        // Back from a site to its row.
        auto *view = dialog.findChild<QTreeWidget *>(QStringLiteral("mAddressInfoView"));
        auto *tabs = dialog.findChild<QTabWidget *>(QStringLiteral("mTabWidget"));
        table->setCurrentIndex(QModelIndex());
        view->setCurrentItem(view->topLevelItem(0)->child(0));
        QTest::keyClick(view, Qt::Key_Enter);
        QCOMPARE(tabs->currentIndex(), 1);
        QCOMPARE(table->currentIndex(), row);

        // A pointer opens its details window, which asks the shown rank.
        view->setCurrentItem(view->topLevelItem(0)->child(0)->child(1));
        QTest::keyClick(view, Qt::Key_Return);
        auto *details = dialog.findChild<PointerDetailsDialog *>();
        QVERIFY(details);
        QCOMPARE(details->pointer(), QStringLiteral("0x2000"));
        QCOMPARE(details->rank(), 0);
        QCOMPARE(session.describeLast(), QStringLiteral("get pointer details debugger 0 yes: pointer=0x2000"));
        details->close();
    }

    void customAllocators()
    {
        ModelSession session(2, true);
        MemoryUsageDialog dialog;
        session.far->answer(QStringLiteral("get memory usage"), QStringLiteral("memory-usage-kinds.xml"));
        dialog.setContextMenuText(QStringLiteral("my_alloc (m.c:4)"));
        dialog.addCustomAllocatorAction()->trigger();
        QCOMPARE(m_config->customAllocators(), QStringList{"my_alloc"});
        QVERIFY(session.describeLast().contains(QLatin1String("customAllocators=my_alloc;")));
    }

    void backtracesOff()
    {
        m_config->setMemoryDebuggingBacktracesEnabled(false);
        MemoryUsageDialog dialog;
        auto *table = dialog.findChild<QTreeView *>(QStringLiteral("mAllocationsList"));
        QCOMPARE(table->model()->columnCount(), 4);
        dialog.setContextMenuText(QStringLiteral("f (f.c:1)"));
        dialog.addCustomAllocator();
        auto *box = dialog.findChild<QMessageBox *>(QStringLiteral("customAllocatorsWarning"));
        QVERIFY(box);
        QCOMPARE(box->windowTitle(), QStringLiteral("Custom Allocators"));
        QVERIFY(m_config->customAllocators().isEmpty());
        box->close();
    }
};

CORVETH_TEST_MAIN(TestMemoryUsageDialog)
#include "tst_memoryusagedialog.moc"
