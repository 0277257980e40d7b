// The debugger's stack model and its count bars: count values and their
// headers, the marks of the logbook's table, sorting by counts, the tool
// tip, and how a count cell is painted.

#include "modelsession.h"

#include "debugger/gui/processes/kyrparallelstackviewmodel.h"
#include "protocol/replies/psvresponse.h"
#include "protocol/replies/threadsresponse.h"
#include "replyreading.h"
#include "testmain.h"

#include <QImage>
#include <QPainter>
#include <QtTest>

namespace {

// main (rank 0, two threads) -> work (the unexpected stop, with source)
// and MPI_Barrier (no source).
QExplicitlySharedDataPointer<PSVResponse> sampleTree()
{
    // The model works on the reply's own items rather than on copies, so a test has to keep the
    // returned pointer for as long as it uses the model.
    return ReplyReading::fromFixture<PSVResponse>(QStringLiteral("responses-data"), QStringLiteral("psv_rank0.xml"));
}

// Looks at the direct children of parent, no deeper, and takes the first match. A name that isn't
// there gives an invalid index, whose data() is an empty QVariant.
QModelIndex childNamed(const QAbstractItemModel &model, const QModelIndex &parent, const QString &function)
{
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        if (ParallelStackViewModel::itemOf(index)->position().function == function)
            return index;
    }
    return QModelIndex();
}

// paintCell fills this by position, so the order of the members must match its initializer.
struct Painted
{
    QImage image;
    // The delegate's own bar colour for the test palette, so the tests need not repeat how it is
    // chosen.
    QColor fill;
    QColor base;
};

// A count cell painted on white in a palette of distinct colours.
Painted paintCell(const QModelIndex &index, int width, bool selected = false)
{
    QPalette palette;
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, Qt::black);
    palette.setColor(QPalette::Dark, Qt::darkGray);
    palette.setColor(QPalette::Highlight, QColor(0, 0, 200));
    // setColor without a group writes to all the groups, so the Disabled entries have to come
    // after the general ones, which would otherwise overwrite them.
    palette.setColor(QPalette::Disabled, QPalette::Base, QColor(230, 230, 230));
    palette.setColor(QPalette::Disabled, QPalette::Highlight, QColor(90, 90, 90));
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, width, 20);
    option.palette = palette;
    // The cell is enabled in each call, so Disabled colours in the image come from what the
    // delegate reads off the row, not from the option.
    option.state = QStyle::State_Enabled | (selected ? QStyle::State_Selected : QStyle::State_None);
    Painted painted{QImage(width, 20, QImage::Format_RGB32), ProcessCountBarItemDelegate::barColour(palette),
                    palette.color(QPalette::Base)};
    // Magenta is none of the colours set above, so a pixel the delegate leaves alone can't pass
    // for the base, and the image starts with defined contents.
    painted.image.fill(Qt::magenta);
    QPainter painter(&painted.image);
    ProcessCountBarItemDelegate delegate(true);
    delegate.paint(&painter, option, index);
    return painted;
}

// Looks along a single line of pixels, y = 10, the middle of the 20 pixel high cell. The range
// includes fromX and excludes toX.
bool hasColour(const QImage &image, const QColor &colour, int fromX, int toX)
{
    for (int x = fromX; x < toX; ++x) {
        if (image.pixel(x, 10) == colour.rgb())
            return true;
    }
    return false;
}

} // namespace

class TestKyrStackModel : public QObject
{
    Q_OBJECT

private slots:
    void countsAndHeaders()
    {
        auto reply = sampleTree();
        QVERIFY(reply);
        // QSignalSpy stores signal arguments as QVariants, so the orientation type must be
        // registered before the spy is made.
        qRegisterMetaType<Qt::Orientation>();
        KyrParallelStackViewModel model;
        // The spy listens before the tree is installed. The single signal counted at the end
        // therefore also shows that setRootItem sends no header change.
        QSignalSpy headers(&model, &QAbstractItemModel::headerDataChanged);
        model.setRootItem(reply->rootItem(), true, QFontMetrics(QFont()));
        QCOMPARE(model.columnCount(), 4);
        QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Processes"));
        QCOMPARE(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("Threads"));
        QCOMPARE(model.headerData(3, Qt::Horizontal).toString(), QStringLiteral("GPU Threads"));

        const QModelIndex main = model.index(0, 0);
        const auto threads = main.sibling(0, 2).data().value<ProcessCountBar>();
        QCOMPARE(threads.count, 2);
        QCOMPARE(threads.total, 2);
        QCOMPARE(model.cellText(main.sibling(0, 1)), QStringLiteral("1"));
        // The width is that of the count's digits alone; neither the total nor the bar adds to it.
        QCOMPARE(model.getTextWidth(main.sibling(0, 2).data(), QFontMetrics(QFont())),
                 QFontMetrics(QFont()).horizontalAdvance(QStringLiteral("2")));

        // Only the frame of the stop is marked, not the path to it.
        const QModelIndex work = childNamed(model, main, QStringLiteral("work"));
        QVERIFY(model.markedCellText(work).startsWith(QLatin1String("* work")));
        QVERIFY(!model.markedCellText(main).startsWith(QLatin1String("*")));

        model.nomenclatureChanged();
        QCOMPARE(headers.count(), 1);
        // One signal covers sections 1 to 2, Processes and Threads. The GPU Threads header in
        // section 3 lies outside the range.
        QCOMPARE(headers.at(0).at(1).toInt(), 1);
        QCOMPARE(headers.at(0).at(2).toInt(), 2);
    }

    void sortsByCounts()
    {
        // Nodes a and c carry the same counts, so just the order in the text can tell which of
        // them comes first.
        auto reply = QExplicitlySharedDataPointer<PSVResponse>(ReplyReading::fromText<PSVResponse>(QStringLiteral(
            "<response name=\"parallel stack model\" processes=\"0-3=2\">"
            "<node function=\"main\" file=\"/a.c\" line=\"1\" processes=\"0-3=2\">"
            "<node function=\"a\" file=\"/a.c\" line=\"2\" processes=\"0=1\"/>"
            "<node function=\"b\" file=\"/a.c\" line=\"3\" processes=\"1-3=2\"/>"
            "<node function=\"c\" file=\"/a.c\" line=\"4\" processes=\"0=1\"/>"
            "</node></response>")));
        QVERIFY(reply);
        KyrParallelStackViewModel model;
        model.setRootItem(reply->rootItem(), true, QFontMetrics(QFont()));
        // b has the larger count and moves to the front. a and c tie and stay a, c; reversing an
        // ascending result would have given c, a.
        model.sort(2, Qt::DescendingOrder);
        const QModelIndex main = model.index(0, 0);
        QStringList order;
        for (int row = 0; row < model.rowCount(main); ++row)
            order << ParallelStackViewModel::itemOf(model.index(row, 0, main))->position().function;
        // Equal counts keep the tree's order.
        QCOMPARE(order, QStringList({"b", "a", "c"}));
        // By processes, a and c hold one rank and b holds ranks 1 to 3, so b goes last.
        model.sort(1, Qt::AscendingOrder);
        order.clear();
        for (int row = 0; row < model.rowCount(main); ++row)
            order << ParallelStackViewModel::itemOf(model.index(row, 0, main))->position().function;
        QCOMPARE(order, QStringList({"a", "c", "b"}));
    }

    // Which threads of a process, and which GPU thread ranges, pass through
    // a row: a CPU thread by its stack, a GPU thread by its ranges' stacks.
    void threadsAndGpuRangesOfARow()
    {
        ModelSession session(1, true);
        auto threads = ReplyReading::fromFixture<ThreadsResponse>(QStringLiteral("responses-core"),
                                                                  QStringLiteral("threads-gpu-reply.xml"));
        QVERIFY(threads);
        // The tree below says how many threads pass through a row but not which ones. The thread
        // numbers and GPU ranges checked later come from this reply.
        vprocessAt(0)->setThreadsResponse(threads.data());
        auto reply = QExplicitlySharedDataPointer<PSVResponse>(ReplyReading::fromText<PSVResponse>(QStringLiteral(
            "<response name=\"parallel stack model\" processes=\"0=2\">"
            "<node function=\"main\" file=\"k.cu\" line=\"50\" processes=\"0=1\"/>"
            "<node function=\"saxpy\" file=\"k.cu\" line=\"14\" processes=\"0=1\" gpu-thread-counts=\"0=32\"/>"
            "<node function=\"saxpy\" file=\"k.cu\" line=\"16\" processes=\"0=1\" gpu-thread-counts=\"0=32\"/>"
            "</response>")));
        QVERIFY(reply);
        KyrParallelStackViewModel model;
        model.setRootItem(reply->rootItem(), true, QFontMetrics(QFont()));
        // The two saxpy frames differ only in their line, 14 and 16, which is enough to keep them
        // as separate rows.
        QCOMPARE(model.rowCount(), 3);
        const QModelIndex main = model.index(0, 0);
        const QModelIndex first = model.index(1, 0);
        const QModelIndex second = model.index(2, 0);

        QCOMPARE(model.threadsAt(main, 0).toString(), QStringLiteral("0"));
        QCOMPARE(model.threadsAt(first, 0).toString(), QStringLiteral("1"));
        // Process 5 isn't in the row, which gives an empty text rather than an error.
        QCOMPARE(model.threadsAt(first, 5).toString(), QString());
        QVERIFY(model.gpuRangesAt(main, 0).isEmpty());
        const QList<GpuThreadRange> ranges = model.gpuRangesAt(second, 0);
        // The size is checked first because at(0) on an empty list would abort the whole test
        // program.
        QCOMPARE(ranges.size(), 1);
        QCOMPARE(ranges.at(0).low().threadX(), 32);
        // The same kind of ranges, grouped by the CPU thread they belong to: thread 1, the one
        // that threadsAt reports for this row. The range here starts at x = 0, that of the other
        // saxpy row at x = 32.
        const QMap<int, QList<GpuThreadRange>> byThread = model.gpuRangesByThreadAt(first, 0);
        QCOMPARE(byThread.keys(), QList<int>{1});
        QCOMPARE(byThread.value(1).at(0).low().threadX(), 0);
    }

    void toolTipListsTheRanks()
    {
        auto reply = sampleTree();
        KyrParallelStackViewModel model;
        model.setRootItem(reply->rootItem(), true, QFontMetrics(QFont()));
        const QModelIndex main = model.index(0, 0);
        const QModelIndex barrier = childNamed(model, main, QStringLiteral("MPI_Barrier"));
        const QString withSource = main.data(Qt::ToolTipRole).toString();
        // The tip gives the file's full path and line. QVERIFY2 prints the whole tip when the text
        // isn't found.
        QVERIFY2(withSource.contains(QLatin1String("/src/app.c:20")), qPrintable(withSource));
        QVERIFY2(withSource.contains(QLatin1String("1 Process: rank 0")), qPrintable(withSource));
        QVERIFY(barrier.data(Qt::ToolTipRole).toString().contains(QLatin1String("(no debug info)")));
    }

    // The root holds one process: every count of 1 fills its bar; a count
    // of 0 leaves the frame empty; a narrow cell has no bar at all.
    void paintsCountBars()
    {
        auto reply = sampleTree();
        KyrParallelStackViewModel model;
        model.setRootItem(reply->rootItem(), true, QFontMetrics(QFont()));
        const QModelIndex main = model.index(0, 0);
        // Font widths differ between platforms, so the positions sampled below are counted from
        // the measured width of the number, not from fixed pixels.
        const int numberWidth = model.numberWidth(1);

        Painted full = paintCell(main.sibling(0, 1), 200);
        // Looking near the right edge and just after the number shows that a count of 1 out of 1
        // fills the bar from end to end.
        QVERIFY(hasColour(full.image, full.fill, 200 - 10, 200 - 2));
        QVERIFY(hasColour(full.image, full.fill, numberWidth + 8, numberWidth + 12));

        Painted empty = paintCell(main.sibling(0, 3), 200);
        // The search starts to the right of the number, where the bar would be.
        QVERIFY(!hasColour(empty.image, empty.fill, numberWidth + 7, 200));
        QVERIFY(hasColour(empty.image, empty.base, numberWidth + 8, 200 - 2));

        Painted narrow = paintCell(main.sibling(0, 1), numberWidth + 6);
        // With 6 pixels left beside the number, neither the fill nor the palette's Dark colour may
        // turn up anywhere on the line.
        QVERIFY(!hasColour(narrow.image, narrow.fill, 0, numberWidth + 6));
        QVERIFY(!hasColour(narrow.image, Qt::darkGray, 0, numberWidth + 6));

        // A frame without source is painted in the Disabled group, also
        // when selected.
        const QModelIndex barrier = childNamed(model, main, QStringLiteral("MPI_Barrier"));
        Painted greyed = paintCell(barrier.sibling(barrier.row(), 1), 200, true);
        // Pixel (1, 1) lies in the corner, away from the text, and so shows the selection's
        // background. Both cells are painted with the same state; the difference between the two
        // greys and blues comes from the row.
        QCOMPARE(greyed.image.pixel(1, 1), QColor(90, 90, 90).rgb());
        Painted plain = paintCell(main.sibling(0, 1), 200, true);
        QCOMPARE(plain.image.pixel(1, 1), QColor(0, 0, 200).rgb());
    }
};

// The class with Q_OBJECT lives in this .cpp, so the .moc file has to be included after it, or its
// meta-object would be missing when linking.
CORVETH_TEST_MAIN(TestKyrStackModel)
#include "tst_kyrstackmodel.moc"
