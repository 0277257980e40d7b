// The GPU kernel and memory-transfer stack views over merged trees of one
// window: the jump to source with the function search (names are text:
// "operator[]" and "a.b" find what they name, "::" still shortens), the
// walk up to a frame whose file is here, positions from elsewhere,
// expansion along the heavy path, selection on collapse, column switches,
// the exports, and the model going with its view.

#include "gpustacktesting.h"

#include "gui/projectfiles/projectfilesindex.h"
#include "profiler/gui/stacks/orqgpumemorytransferparallelstackviewmodel.h"
#include "profiler/gui/stacks/orqgpuparallelstackview.h"
#include "profiler/gui/stacks/orqgpuparallelstackviewmodel.h"
#include "tests/support/testmain.h"

#include <QHeaderView>
#include <QMenu>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace GpuStackTesting;
using GpuTreeTesting::transferSiteNode;
using KernelModel = OrqGpuParallelStackViewModel;
using TransferModel = OrqGpuMemoryTransferParallelStackViewModel;

namespace {

QString kernelLine(const QString &function, const QString &weights, const QString &children = QString())
{
    return kernelNode(QStringLiteral("function=\"%1\" %2").arg(function, weights), children);
}

// A program whose launch frame (main.cu:7) starts one kernel without
// source, `kernel`, with one line of it below.
QString launchXml(const QString &kernel)
{
    return kernelProfile(kernelLine(
        QStringLiteral("/opt/app/bin/solver"), QStringLiteral("special=\"program\" none=\"10\""),
        kernelLine(QStringLiteral("launch"), QStringLiteral("file=\"main.cu\" line=\"7\" none=\"10\""),
                   kernelLine(kernel, QStringLiteral("special=\"cuda\" none=\"10\""),
                              kernelLine(kernel, QStringLiteral("file=\"k.cu\" line=\"3\" none=\"10\""))))));
}

QList<QVariant> position(const QString &function, const QString &file, int line)
{
    return {function, file, line, QVariant::fromValue(Orq::StackViewRow)};
}

QList<QVariant> spiedPosition(const QSignalSpy &spy)
{
    QList<QVariant> last = spy.last();
    last[3] = QVariant::fromValue(last.at(3).value<Orq::PositionChangeReason>());
    return last;
}

} // namespace

Q_DECLARE_METATYPE(Orq::PositionChangeReason)

class TestGpuStackViews : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void viewsDeleteTheirModels();
    void functionSearchIsLiteral_data();
    void functionSearchIsLiteral();
    void plainRowsWalkUpToAFileHere();
    void positionsFromElsewhere();
    void expansionFollowsTheHeavyPath();
    void collapseKeepsTheSelectionVisible();
    void columnSwitchesAndMenu();
    void exports();
};

void TestGpuStackViews::initTestCase()
{
    qRegisterMetaType<Orq::PositionChangeReason>();
}

void TestGpuStackViews::viewsDeleteTheirModels()
{
    auto kernels = std::make_unique<OrqGpuParallelStackView>(nullptr, nullptr, nullptr, nullptr);
    auto transfers = std::make_unique<OrqGpuMemoryTransferParallelStackView>(nullptr, nullptr, nullptr, nullptr);
    QPointer<QAbstractItemModel> kernelModel = kernels->model();
    QPointer<QAbstractItemModel> transferModel = transfers->model();
    QVERIFY(qobject_cast<KernelModel *>(kernelModel));
    QVERIFY(qobject_cast<TransferModel *>(transferModel));
    // The glyph column's painter is the model's own.
    QCOMPARE(kernels->itemDelegateForColumn(1), kernels->gpuModel()->timeGlyphDelegate());
    // Sorted heaviest glyph first, the name tree after the numbers.
    QCOMPARE(kernels->header()->sortIndicatorSection(), 1);
    QCOMPARE(kernels->header()->sortIndicatorOrder(), Qt::DescendingOrder);
    QCOMPARE(kernels->header()->visualIndex(0), 3);
    QCOMPARE(transfers->header()->visualIndex(0), 4);
    QCOMPARE(kernels->header()->sectionResizeMode(KernelModel::SourceColumn), QHeaderView::Stretch);
    QCOMPARE(transfers->header()->sectionResizeMode(TransferModel::BytesColumn), QHeaderView::Interactive);
    // The cursor reaches the glyph painter; the dock keeps its title.
    transfers->setRelativeSampleCursor(3);
    QCOMPARE(transfers->transferModel()->timeGlyphDelegate()->relativeSampleCursor(), 3);
    QWidget dock;
    OrqGpuParallelStackView docked(&dock, nullptr, nullptr, nullptr);
    dock.setWindowTitle(QStringLiteral("GPU Kernels"));
    docked.setPsvData(nullptr);
    QCOMPARE(dock.windowTitle(), QStringLiteral("GPU Kernels"));
    QCOMPARE(kernels->tabTitle(), QStringLiteral("Stacks"));

    kernels.reset();
    transfers.reset();
    QVERIFY(!kernelModel);
    QVERIFY(!transferModel);
}

void TestGpuStackViews::functionSearchIsLiteral_data()
{
    // The kernel's frame name, the project's tags (name:line), and where
    // the jump goes (function:line; empty: it falls back to the launch).
    QTest::addColumn<QString>("kernel");
    QTest::addColumn<QStringList>("tags");
    QTest::addColumn<QString>("target");
    QTest::newRow("brackets") << "operator[](int)" << QStringList{"operatoro:5", "operator[]:9"} << "operator[]:9";
    QTest::newRow("dot") << "a.b" << QStringList{"axb:4", "a.b:8"} << "a.b:8";
    QTest::newRow("no match is no jump") << "a.b" << QStringList{"axb:4"} << "";
    QTest::newRow("case counts") << "Saxpy" << QStringList{"saxpy:4"} << "";
    QTest::newRow("scope shortened") << "ns::Cls::run(int)" << QStringList{"run:12", "walk:3"} << "run:12";
    QTest::newRow("shortened literally") << "ns::a.b" << QStringList{"axb:2", "a.b:6"} << "a.b:6";
}

void TestGpuStackViews::functionSearchIsLiteral()
{
    QFETCH(QString, kernel);
    QFETCH(QStringList, tags);
    QFETCH(QString, target);
    QTemporaryDir dir;
    ProjectFilesIndex index(nullptr, {dir.path()});
    QList<IndexEntry> entries;
    for (const QString &tag : tags)
        entries.append(IndexEntry(tag.section(QLatin1Char(':'), 0, 0), tag.section(QLatin1Char(':'), 0, 0),
                                  tag.section(QLatin1Char(':'), 1).toInt(), IndexEntry::Function));
    index.addPathMapping(QStringLiteral("/src/kernels.cu"), QStringLiteral("/src/kernels.cu"));
    index.addTags(QStringLiteral("/src/kernels.cu"), entries);

    const std::unique_ptr<KernelRoot> root = kernelTree(launchXml(kernel));
    OrqGpuParallelStackView view(nullptr, nullptr, &index, nullptr);
    view.setPsvData(root.get());
    QSignalSpy jumps(&view, &OrqGpuParallelStackView::selectedPositionChanged);
    const QModelIndex row = rowOf(*view.model(), kernel);
    QVERIFY(row.isValid());
    view.indexChosen(row);
    if (target.isEmpty()) {
        // Neither the kernel nor its launch frame has a file here; the
        // kernel has no source position to report.
        QCOMPARE(jumps.size(), 0);
        return;
    }
    QCOMPARE(jumps.size(), 1);
    QCOMPARE(spiedPosition(jumps), position(target.section(QLatin1Char(':'), 0, 0), QStringLiteral("/src/kernels.cu"),
                                           target.section(QLatin1Char(':'), 1).toInt()));
}

void TestGpuStackViews::plainRowsWalkUpToAFileHere()
{
    QTemporaryDir dir;
    QFile main(dir.filePath(QStringLiteral("main.cu")));
    QVERIFY(main.open(QIODevice::WriteOnly));
    main.close();
    ProjectFilesIndex index(nullptr, {dir.path()});
    // The file search found main.cu in the source directory.
    index.addPathMapping(QStringLiteral("main.cu"), main.fileName());
    index.addPathMapping(QStringLiteral("/src/kernels.cu"), QStringLiteral("/src/kernels.cu"));
    index.addTags(QStringLiteral("/src/kernels.cu"), {IndexEntry(QStringLiteral("saxpy"), QStringLiteral("saxpy"), 4,
                                                                 IndexEntry::Function)});
    const std::unique_ptr<KernelRoot> kernels = kernelTree(launchXml(QStringLiteral("saxpy")));
    OrqGpuParallelStackView view(nullptr, nullptr, &index, nullptr);
    view.setPsvData(kernels.get());
    QSignalSpy jumps(&view, &OrqGpuParallelStackView::selectedPositionChanged);

    // The kernel's line (k.cu is not here) does not search; its nearest
    // ancestor whose file is found is the launch frame.
    const QModelIndex kernel = rowOf(*view.model(), QStringLiteral("saxpy"));
    view.indexChosen(view.model()->index(0, 0, kernel));
    QCOMPARE(jumps.size(), 1);
    QCOMPARE(spiedPosition(jumps), position(QStringLiteral("launch"), QStringLiteral("main.cu"), 7));

    // In the memory-transfer view every row without source searches.
    const std::unique_ptr<TransferRoot> sites = transferTree([](PSVModelItem *root) {
        PSVModelItem *program = transferSiteNode(root, QStringLiteral("/opt/app/bin/solver"), QStringLiteral("hits=1"));
        transferSiteNode(program, QStringLiteral("saxpy"), QStringLiteral("hits=1"));
    });
    OrqGpuMemoryTransferParallelStackView transfers(nullptr, nullptr, &index, nullptr);
    transfers.setPsvData(sites.get());
    QSignalSpy transferJumps(&transfers, &OrqGpuMemoryTransferParallelStackView::selectedPositionChanged);
    transfers.indexChosen(rowOf(*transfers.model(), QStringLiteral("saxpy")));
    QCOMPARE(transferJumps.size(), 1);
    QCOMPARE(spiedPosition(transferJumps), position(QStringLiteral("saxpy"), QStringLiteral("/src/kernels.cu"), 4));
}

void TestGpuStackViews::positionsFromElsewhere()
{
    const std::unique_ptr<KernelRoot> root = kernelTree(launchXml(QStringLiteral("saxpy")));
    OrqGpuParallelStackView view(nullptr, nullptr, nullptr, nullptr);
    view.setPsvData(root.get());
    QSignalSpy jumps(&view, &OrqGpuParallelStackView::selectedPositionChanged);
    const QModelIndex line = view.model()->index(0, 0, rowOf(*view.model(), QStringLiteral("saxpy")));

    // A stack view's own reason comes back: ignored.
    view.setCurrentIndex(QModelIndex());
    view.setSelectedPosition(QStringLiteral("saxpy"), QStringLiteral("k.cu"), 3, Orq::StackViewRow);
    QVERIFY(!view.currentIndex().isValid());
    view.setSelectedPosition(QStringLiteral("saxpy"), QStringLiteral("k.cu"), 3, Orq::CodeEditor);
    QCOMPARE(view.currentIndex(), line);
    QVERIFY(view.selectionModel()->isRowSelected(line.row(), line.parent()));
    // A position no row has clears the choice.
    view.setSelectedPosition(QStringLiteral("saxpy"), QStringLiteral("k.cu"), 99, Orq::CodeEditor);
    QVERIFY(!view.currentIndex().isValid());
    QCOMPARE(jumps.size(), 0);
}

void TestGpuStackViews::expansionFollowsTheHeavyPath()
{
    // top (100) > a (90%) > b (80% of a) > e (all of b); a > c; top > d.
    const QString xml = kernelProfile(kernelLine(
        QStringLiteral("top"), QStringLiteral("file=\"t.cu\" line=\"1\" none=\"100\""),
        kernelLine(QStringLiteral("a"), QStringLiteral("file=\"a.cu\" line=\"2\" none=\"90\""),
                   kernelLine(QStringLiteral("b"), QStringLiteral("file=\"b.cu\" line=\"3\" none=\"72\""),
                              kernelLine(QStringLiteral("e"), QStringLiteral("file=\"e.cu\" line=\"5\" none=\"72\"")))
                       + kernelLine(QStringLiteral("c"), QStringLiteral("file=\"c.cu\" line=\"4\" none=\"18\"")))
            + kernelLine(QStringLiteral("d"), QStringLiteral("file=\"d.cu\" line=\"6\" none=\"10\""))));
    const std::unique_ptr<KernelRoot> root = kernelTree(xml);
    OrqGpuParallelStackView view(nullptr, nullptr, nullptr, nullptr);
    view.setPsvData(root.get());
    QAbstractItemModel &model = *view.model();
    const QModelIndex top = rowOf(model, QStringLiteral("top"));
    const QModelIndex a = rowOf(model, QStringLiteral("a"));
    const QModelIndex b = rowOf(model, QStringLiteral("b"));
    // After a new tree: the top-level row with source is open, its heavy
    // child a (90% > 85%) too, b (80%) not; nothing chosen.
    QVERIFY(view.isExpanded(top));
    QVERIFY(view.isExpanded(a));
    QVERIFY(!view.isExpanded(b));
    QVERIFY(!view.currentIndex().isValid());

    // Opening b by hand chooses b itself: no child outweighs it.
    view.expand(b);
    QCOMPARE(view.currentIndex(), b);

    // With a lower factor b opens along with a; a child heavier than its
    // row would be chosen instead of the row.
    view.setExpansionPolicyFactor(0.5);
    QCOMPARE(view.expansionPolicyFactor(), 0.5);
    view.collapse(top);
    view.expand(top);
    QVERIFY(view.isExpanded(a));
    QVERIFY(view.isExpanded(b));
    QCOMPARE(view.currentIndex(), top);
}

void TestGpuStackViews::collapseKeepsTheSelectionVisible()
{
    const std::unique_ptr<KernelRoot> root = kernelTree(launchXml(QStringLiteral("saxpy")));
    OrqGpuParallelStackView view(nullptr, nullptr, nullptr, nullptr);
    view.setPsvData(root.get());
    QAbstractItemModel &model = *view.model();
    const QModelIndex kernel = rowOf(model, QStringLiteral("saxpy"));
    const QModelIndex line = model.index(0, 0, kernel);
    view.expand(kernel);
    view.setSelectedPosition(QStringLiteral("saxpy"), QStringLiteral("k.cu"), 3, Orq::CodeEditor);
    QCOMPARE(view.currentIndex(), line);
    // Collapsing an ancestor moves the choice onto it.
    view.collapse(kernel);
    QCOMPARE(view.currentIndex(), kernel);
    QVERIFY(view.selectionModel()->isRowSelected(kernel.row(), kernel.parent()));
}

void TestGpuStackViews::columnSwitchesAndMenu()
{
    OrqGpuMemoryTransferParallelStackView view(nullptr, nullptr, nullptr, nullptr);
    QVERIFY(!view.isColumnHidden(TransferModel::SourceColumn));
    view.toggleSourceColumn();
    QVERIFY(view.isColumnHidden(TransferModel::SourceColumn));
    QMenu menu;
    view.addItemActions(&menu, nullptr);
    QCOMPARE(menu.actions().size(), 2);
    QCOMPARE(menu.actions().at(0)->text(), QStringLiteral("Show position column"));
    QVERIFY(menu.actions().at(0)->isChecked());
    QCOMPARE(menu.actions().at(1)->text(), QStringLiteral("Show source code column"));
    QVERIFY(!menu.actions().at(1)->isChecked());
    menu.actions().at(1)->trigger();
    QVERIFY(!view.isColumnHidden(TransferModel::SourceColumn));
    // Another menu's entries come first, after a separator.
    QMenu longer;
    longer.addAction(QStringLiteral("Show Children"));
    view.addItemActions(&longer, nullptr);
    QVERIFY(longer.actions().at(1)->isSeparator());
}

void TestGpuStackViews::exports()
{
    const std::unique_ptr<KernelRoot> root = kernelTree(launchXml(QStringLiteral("saxpy")));
    OrqGpuParallelStackView view(nullptr, nullptr, nullptr, nullptr);
    view.setPsvData(root.get());
    const QList<QStringList> copy = view.tableRows(false, false, false, false);
    QCOMPARE(copy.first(), (QStringList{"Breakdown", "Selected", "Blocked", "GPU Kernels", "Position", "Source"}));
    // program, launch, kernel, line: the line at depth 3.
    QCOMPARE(copy.size(), 5);
    QCOMPARE(copy.at(1).at(3), QStringLiteral("\tsolver [program]"));
    QCOMPARE(copy.at(3).at(3), QStringLiteral("\t    saxpy"));
    QCOMPARE(copy.at(4).at(4), QStringLiteral("k.cu:3"));
    QCOMPARE(copy.at(4).at(5), QStringLiteral("source file not found: k.cu"));
    // The glyph column copies as a share.
    const QModelIndex program = view.model()->index(0, KernelModel::BreakdownColumn);
    QVERIFY(copy.at(1).at(0).endsWith(QLatin1Char('%')));
    QCOMPARE(copy.at(1).at(0), view.gpuModel()->cellText(program));

    view.toggleSourceColumn();
    const QList<QStringList> csv = view.tableRows(false, true, false, false);
    QCOMPARE(csv.first(), (QStringList{"depth", "Breakdown", "Selected", "Blocked", "GPU Kernels", "Position"}));
    QCOMPARE(csv.at(4).at(0), QStringLiteral("3"));
    QCOMPARE(csv.at(3).at(4), QStringLiteral("saxpy"));
    QCOMPARE(view.tableRows(true, true, false, false).first().last(), QStringLiteral("Source"));
    view.toggleSourceColumn();
}

CORVETH_TEST_MAIN(TestGpuStackViews)
#include "tst_gpustackviews.moc"
