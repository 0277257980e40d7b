// The GPU kernel and memory-transfer stack models over merged trees of one
// window: Qt's model tester, the share and number cells, the orderings with
// the others row and unnamed frames, the Source cells (a program row once
// its selection or profile is gone), tooltips that keep the profile's names
// as text, and the glyph column's text for copies.

#include "gpustacktesting.h"

#include "common/texthelpers.h"
#include "gui/projectfiles/projectfilesindex.h"
#include "profiler/data/metricvalue.h"
#include "profiler/data/profile/glyphs/gputimeglyphdata.h"
#include "profiler/data/profile/orqnomenclature.h"
#include "profiler/data/profile/profilerdata.h"
#include "profiler/gui/profilerdataselection.h"
#include "profiler/gui/stacks/orqgpumemorytransferparallelstackviewmodel.h"
#include "profiler/gui/stacks/orqgpuparallelstackviewmodel.h"
#include "tests/profile-gui/testprofiles.h"
#include "tests/support/testmain.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QLocale>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace GpuStackTesting;
using GpuTreeTesting::transferSiteNode;
using KernelModel = OrqGpuParallelStackViewModel;
using TransferModel = OrqGpuMemoryTransferParallelStackViewModel;

namespace {

// program > launch (main.cu:7) > the kernels; "others" below the limit when
// folded at 0.03 of 100 samples.
QString kernelXml()
{
    const QString kernels =
        kernelNode(QStringLiteral("function=\"saxpy(float*, int)\" special=\"cuda\" none=\"20\" exec_dep=\"10\""),
                   kernelNode(QStringLiteral("function=\"saxpy(float*, int)\" file=\"k.cu\" line=\"12\" none=\"20\" "
                                             "exec_dep=\"10\"")))
        + kernelNode(QStringLiteral("function=\"??\" special=\"cuda\" none=\"5\""))
        + kernelNode(QStringLiteral("function=\"tiny1\" file=\"k.cu\" line=\"40\" sync=\"1\""))
        + kernelNode(QStringLiteral("function=\"tiny2\" file=\"k.cu\" line=\"41\" sync=\"1\""));
    return kernelProfile(kernelNode(
        QStringLiteral("function=\"/opt/app/bin/solver\" special=\"program\" none=\"21\" exec_dep=\"10\" sync=\"2\""),
        kernelNode(QStringLiteral("function=\"launch\" file=\"main.cu\" line=\"7\" none=\"21\" exec_dep=\"10\" "
                                  "sync=\"2\""),
                   kernels)));
}

// Reads the text of the first column in the model's present order, so it shows the result of the
// last sort.
QStringList childNames(const QAbstractItemModel &model, const QModelIndex &parent)
{
    QStringList names;
    for (int row = 0; row < model.rowCount(parent); ++row)
        names.append(model.index(row, 0, parent).data().toString());
    return names;
}

QModelIndex cell(const QModelIndex &row, int column)
{
    // Takes an index of any column in the row; tests find a row by its first column and step
    // sideways from there.
    return row.sibling(row.row(), column);
}

// Sites named so (and "??") have no file.
bool hasNoFile(const QString &function)
{
    return function.startsWith(QLatin1String("nofile")) || function == QLatin1String("??");
}

// program > "copies" (copy.c:12) > one child per entry.
std::unique_ptr<TransferRoot> transfers(const QList<QPair<QString, QString>> &sites)
{
    // The lambda may capture the sites by reference because transferTree calls it before
    // returning. The samples it fills can go as well: the merged tree does not need them after it
    // is built.
    return transferTree([&sites](PSVModelItem *root) {
        PSVModelItem *program = transferSiteNode(root, QStringLiteral("/opt/app/bin/solver"), QStringLiteral("hits=1"));
        PSVModelItem *copies = transferSiteNode(program, QStringLiteral("copies"), QStringLiteral("hits=1"), 12);
        int line = 20;
        for (const auto &site : sites)
            transferSiteNode(copies, site.first, site.second, hasNoFile(site.first) ? 0 : line++);
    });
}

} // namespace

// The trees are owned by the tests, and the models get plain pointers to them. Each test therefore
// declares its tree before its model, so that the model is destroyed first.
class TestGpuStackModels : public QObject
{
    Q_OBJECT

private slots:
    void modelTester();
    void kernelShares_data();
    void kernelShares();
    void othersRowIsSmallestInNumericColumns();
    void namedFramesGoFirstBothWays();
    void programSourceFollowsTheProfile();
    void kernelSourceAndTooltipCells();
    void tipsSayWhenStallReasonsWereNotCollected_data();
    void tipsSayWhenStallReasonsWereNotCollected();
    void namesStayTextInTooltips_data();
    void namesStayTextInTooltips();
    void transferCells();
    void transferTooltip();
    void transferOrderings();
    void glyphColumnCopiesAsShares();
    void configChangeResorts();
};

void TestGpuStackModels::modelTester()
{
    // Folded, so that the model tester also meets an others row.
    const std::unique_ptr<KernelRoot> kernels = kernelTree(kernelXml(), 100, 0.03);
    KernelModel kernelModel(nullptr, nullptr);
    // The tester is attached while the model is still empty. It then watches the change to a
    // filled model and both sorts, and reports a broken rule as a test failure.
    QAbstractItemModelTester kernelTester(&kernelModel, QAbstractItemModelTester::FailureReportingMode::QtTest);
    kernelModel.setRootItem(kernels.get(), true, QFontMetrics(QFont()));
    kernelModel.sort(KernelModel::BreakdownColumn, Qt::DescendingOrder);
    kernelModel.sort(KernelModel::NameColumn, Qt::AscendingOrder);
    QCOMPARE(kernelModel.columnCount(), 6);

    const std::unique_ptr<TransferRoot> sites =
        transfers({{QStringLiteral("cudaMemcpy"), QStringLiteral("hits=5,calls=2,bytes=400.0,time=0.5")},
                   {QStringLiteral("nofile"), QStringLiteral("hits=1")}});
    // Declared after its tree and before its tester, which keeps the order of destruction right:
    // tester, model, tree.
    TransferModel transferModel(nullptr, nullptr);
    QAbstractItemModelTester transferTester(&transferModel, QAbstractItemModelTester::FailureReportingMode::QtTest);
    transferModel.setRootItem(sites.get(), true, QFontMetrics(QFont()));
    transferModel.sort(TransferModel::ActivityColumn, Qt::DescendingOrder);
    // Taking the root away must empty the model by the same rules the tester checks; the columns
    // and their headers remain.
    transferModel.setRootItem(nullptr, true, QFontMetrics(QFont()));
    QCOMPARE(transferModel.columnCount(), 7);
    QCOMPARE(transferModel.headerData(TransferModel::CallsColumn, Qt::Horizontal).toString(), QStringLiteral("# calls"));
}

void TestGpuStackModels::kernelShares_data()
{
    // Weights of one kernel out of 100 samples: the Selected and Blocked
    // cells (invalid and dropped samples count as neither).
    QTest::addColumn<QString>("weights");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("blocked");
    // A weight of 3 out of 100 samples. The missing issue weight leaves the Selected cell blank,
    // not "0.0%".
    QTest::newRow("no issue weight") << "exec_dep=\"3\"" << "" << "3.0%";
    // 0.05 is more than nothing but less than the smallest share shown, so it reads "<0.1%";
    // exactly 0.1 is written out.
    QTest::newRow("below a tenth") << "none=\"0.05\" sync=\"0.1\"" << "<0.1%" << "0.1%";
    // Shares are rounded to one decimal: 0.26 gives 0.3 and 12.34 gives 12.3. Sleeping counts as
    // blocked.
    QTest::newRow("rounded") << "none=\"0.26\" sleeping=\"12.34\"" << "0.3%" << "12.3%";
    QTest::newRow("neither stalled nor issued") << "invalid=\"4\" dropped=\"2\"" << "" << "";
    // Eleven reasons of weight 1 each have to add up to 11.0%, so a reason left out of the sum
    // would show here.
    QTest::newRow("every stall reason")
        << "inst_fetch=\"1\" exec_dep=\"1\" mem_dep=\"1\" texture=\"1\" sync=\"1\" const_mem=\"1\" pipe_busy=\"1\" "
           "mem_throttle=\"1\" not_selected=\"1\" other=\"1\" sleeping=\"1\""
        << "" << "11.0%";
}

void TestGpuStackModels::kernelShares()
{
    QFETCH(QString, weights);
    // With the default of 100 processes a weight reads directly as a percentage.
    const std::unique_ptr<KernelRoot> root =
        kernelTree(kernelProfile(kernelNode(QStringLiteral("function=\"k\" special=\"cuda\" ") + weights)));
    KernelModel model(nullptr, nullptr);
    model.setRootItem(root.get(), true, QFontMetrics(QFont()));
    // The profile has no program row here, so the kernel is the first row at the top.
    const QModelIndex kernel = model.index(0, 0);
    QTEST(cell(kernel, KernelModel::SelectedColumn).data().toString(), "selected");
    QTEST(cell(kernel, KernelModel::BlockedColumn).data().toString(), "blocked");
}

void TestGpuStackModels::othersRowIsSmallestInNumericColumns()
{
    // Ten kernels of weight 1 fold into one others row of weight 10, which
    // outweighs the one significant kernel.
    QString children = kernelNode(QStringLiteral("function=\"big\" special=\"cuda\" none=\"5\""));
    // Each of these weighs 1 and is folded.
    for (int i = 0; i < 10; ++i)
        children += kernelNode(QStringLiteral("function=\"small%1\" special=\"cuda\" none=\"1\"").arg(i));
    const std::unique_ptr<KernelRoot> root = kernelTree(kernelProfile(children), 100, 0.03);
    // Makes sure the folding happened; without an others row the orders below would prove nothing.
    QCOMPARE(root->childCount(), 2);
    KernelModel model(nullptr, nullptr);
    model.setRootItem(root.get(), true, QFontMetrics(QFont()));
    // Both columns are sorted by weight, in which the others row would win with 10 against 5. It
    // has to rank below "big" all the same: last when descending, first when ascending.
    for (int column : {KernelModel::BreakdownColumn, KernelModel::SelectedColumn}) {
        model.sort(column, Qt::DescendingOrder);
        QCOMPARE(childNames(model, QModelIndex()), (QStringList{"big", "10 others"}));
        model.sort(column, Qt::AscendingOrder);
        QCOMPARE(childNames(model, QModelIndex()), (QStringList{"10 others", "big"}));
    }
}

void TestGpuStackModels::namedFramesGoFirstBothWays()
{
    // Kernels, so that each shows its own name.
    const QString children =
        kernelNode(QStringLiteral("function=\"??\" special=\"cuda\" file=\"a.cu\" line=\"3\" none=\"1\""))
        + kernelNode(QStringLiteral("function=\"beta\" special=\"cuda\" none=\"1\""))
        + kernelNode(QStringLiteral("function=\"zeta\" special=\"cuda\" file=\"z.cu\" line=\"9\" none=\"1\""))
        + kernelNode(QStringLiteral("function=\"alpha\" special=\"cuda\" file=\"z.cu\" line=\"2\" none=\"1\""));
    const std::unique_ptr<KernelRoot> root =
        kernelTree(kernelProfile(kernelNode(QStringLiteral("function=\"top\" none=\"4\""), children)));
    KernelModel model(nullptr, nullptr);
    model.setRootItem(root.get(), true, QFontMetrics(QFont()));
    // Reads the functions from the items and not from the cells, so the check does not depend on
    // how names are displayed.
    const auto functions = [&model]() {
        QStringList names;
        const QModelIndex top = model.index(0, 0);
        for (int row = 0; row < model.rowCount(top); ++row)
            names.append(ParallelStackViewModel::itemOf(model.index(row, 0, top))->position().function);
        return names;
    };
    // Known names first, and of those the ones with a source position.
    model.sort(KernelModel::NameColumn, Qt::AscendingOrder);
    QCOMPARE(functions(), (QStringList{"alpha", "zeta", "beta", "??"}));
    model.sort(KernelModel::NameColumn, Qt::DescendingOrder);
    QCOMPARE(functions(), (QStringList{"zeta", "alpha", "beta", "??"}));
    // In the position column lines decide within one file.
    model.sort(KernelModel::PositionColumn, Qt::AscendingOrder);
    QCOMPARE(functions(), (QStringList{"alpha", "zeta", "beta", "??"}));
    model.sort(KernelModel::PositionColumn, Qt::DescendingOrder);
    QCOMPARE(functions(), (QStringList{"zeta", "alpha", "beta", "??"}));
}

void TestGpuStackModels::programSourceFollowsTheProfile()
{
    // The profile is gathered with this directory, which is declared first and so outlives it.
    QTemporaryDir dir;
    QString error;
    std::unique_ptr<ProfilerData> profile = TestProfiles::gather(TestProfiles::GpuNoKernels, dir.path(), &error);
    QVERIFY2(profile, qPrintable(error));
    OrqNomenclature nomenclature;
    // The selection is held by a unique_ptr so that the test can destroy it while the model is
    // still in use.
    auto selection = std::make_unique<ProfilerDataSelection>(nullptr, nullptr, &nomenclature);
    selection->setProfilerData(profile.get());

    const std::unique_ptr<KernelRoot> root = kernelTree(kernelXml());
    KernelModel model(selection.get(), nullptr);
    model.setRootItem(root.get(), true, QFontMetrics(QFont()));
    // One index serves for all the checks: the model is not changed in between, and the cell's
    // text is worked out anew at each read.
    const QModelIndex source = cell(model.index(0, 0), KernelModel::SourceColumn);
    // The notice is set in italics, which sets it apart from source text.
    QVERIFY(model.data(source, Qt::FontRole).value<QFont>().italic());
    // CUDA without PC sampling.
    QCOMPARE(source.data().toString(),
             QStringLiteral("GPU: line-level information requires compilation with -lineinfo & CUDA kernel analysis "
                            "to be enabled"));
    // The profile goes, then the selection: no profile, no kernels.
    profile.reset();
    QCOMPARE(source.data().toString(), QStringLiteral("GPU: no kernels detected"));
    selection.reset();
    QCOMPARE(source.data().toString(), QStringLiteral("GPU: no kernels detected"));
    // The model does not own its selection; its pointer turns null when the selection is
    // destroyed.
    QVERIFY(!model.selection());
}

void TestGpuStackModels::kernelSourceAndTooltipCells()
{
    // At 0.03 tiny1 and tiny2 fold into the others row that is examined at the end.
    const std::unique_ptr<KernelRoot> root = kernelTree(kernelXml(), 100, 0.03);
    KernelModel model(nullptr, nullptr);
    model.setRootItem(root.get(), true, QFontMetrics(QFont()));
    const QModelIndex program = model.index(0, 0);
    QCOMPARE(program.data().toString(), QStringLiteral("solver [program]"));
    // A program has an icon in the name column, and so has a kernel, as checked below.
    QVERIFY(program.data(Qt::DecorationRole).canConvert<QPixmap>());
    QVERIFY(model.data(program, Qt::ToolTipRole).toString().startsWith(
        QStringLiteral("<p><span style=\"white-space: nowrap\">The program <tt>/opt/app/bin/solver</tt></span></p>")));

    // The search goes depth first and tests a row before its children, so it returns the kernel
    // and not the line of the same name below it.
    const QModelIndex kernel = rowOf(model, QStringLiteral("saxpy(float*, int)"));
    QVERIFY(kernel.isValid());
    // A kernel as a whole has no line of its own: the Source cell holds no value and the position
    // is empty.
    QVERIFY(!cell(kernel, KernelModel::SourceColumn).data().isValid());
    QVERIFY(cell(kernel, KernelModel::PositionColumn).data().toString().isEmpty());
    QVERIFY(kernel.data(Qt::DecorationRole).canConvert<QPixmap>());
    QVERIFY(kernel.data(Qt::ToolTipRole).toString().contains(QStringLiteral("The kernel <tt>saxpy(float*, int)</tt>")));

    // A line of the kernel: no line text read yet, no project files index.
    const QModelIndex line = model.index(0, 0, kernel);
    QCOMPARE(cell(line, KernelModel::SourceColumn).data().toString(), QStringLiteral("source file not found: k.cu"));
    QCOMPARE(cell(line, KernelModel::PositionColumn).data().toString(), QStringLiteral("k.cu:12"));
    // The header falls back to the function's name because no index can find the file, although
    // the Position cell knows file and line.
    QVERIFY(line.data(Qt::ToolTipRole).toString().startsWith(QStringLiteral("<p>saxpy(float*, int) (no debug info)</p>")));

    // The others row: one child has no plural, two or more have.
    const QModelIndex others = rowOf(model, QString());
    QVERIFY(others.isValid());
    QCOMPARE(others.data().toString(), QStringLiteral("2 others"));
    QVERIFY(!cell(others, KernelModel::SourceColumn).data().isValid());
    // The threshold is the configured one (1% by default).
    QVERIFY(others.data(Qt::ToolTipRole).toString().startsWith(QStringLiteral(
        "<p><span style=\"white-space: nowrap\"><strong>2</strong> items, each contributing &lt;1% of the total "
        "number of warp stall samples</span></p>")));
}

// A profile whose kernels were sampled without their program counters (CUDA
// kernel analysis off) holds no stall reasons: the tips of its program, a
// kernel and a line of it say so, in the line panel's words, where they
// read as no warp being active ("0.00% of the program, warps were active
// for this kernel."). Rows with stall weights keep the glyph's account.
void TestGpuStackModels::tipsSayWhenStallReasonsWereNotCollected_data()
{
    QTest::addColumn<QString>("row"); // "program", "kernel" or "line"
    QTest::addColumn<bool>("weights");
    QTest::addColumn<bool>("notCollected");
    // Rows without any stall weight must carry the notice at each of the three levels.
    QTest::newRow("program") << "program" << false << true;
    QTest::newRow("kernel") << "kernel" << false << true;
    QTest::newRow("line") << "line" << false << true;
    // The counter-check: with weights present the notice must stay away even though the profile
    // has PC sampling off.
    QTest::newRow("kernel with stall weights") << "kernel" << true << false;
}

void TestGpuStackModels::tipsSayWhenStallReasonsWereNotCollected()
{
    QFETCH(QString, row);
    QFETCH(bool, weights);
    QFETCH(bool, notCollected);
    QTemporaryDir dir;
    QString error;
    // CUDA used, PC sampling off.
    std::unique_ptr<ProfilerData> profile = TestProfiles::gather(TestProfiles::GpuNoKernels, dir.path(), &error);
    QVERIFY2(profile, qPrintable(error));
    // The notice depends on exactly this state of the profile, so it is checked first. A change in
    // the test profile then fails here and not in the tips below.
    QVERIFY(profile->cudaUsed() && !profile->gpuPcSampling());
    OrqNomenclature nomenclature;
    // Declared after the profile and the nomenclature it points to, so that it is destroyed before
    // them.
    ProfilerDataSelection selection(nullptr, nullptr, &nomenclature);
    selection.setProfilerData(profile.get());

    // The same weights go to all four nodes, or to none, so the answer does not depend on which
    // row is asked.
    const QString stalls = weights ? QStringLiteral(" none=\"20\" exec_dep=\"10\"") : QString();
    const std::unique_ptr<KernelRoot> root = kernelTree(kernelProfile(kernelNode(
        QStringLiteral("function=\"/opt/app/bin/solver\" special=\"program\"") + stalls,
        kernelNode(QStringLiteral("function=\"launch\" file=\"main.cu\" line=\"7\"") + stalls,
                   kernelNode(QStringLiteral("function=\"saxpy\" special=\"cuda\"") + stalls,
                              kernelNode(QStringLiteral("function=\"saxpy\" file=\"k.cu\" line=\"12\"") + stalls))))));
    KernelModel model(&selection, nullptr);
    model.setNomenclature(&nomenclature);
    model.setRootItem(root.get(), true, QFontMetrics(QFont()));
    // Kernel and line are both named "saxpy"; the search meets the kernel first, and its first
    // child is the line.
    const QModelIndex kernel = rowOf(model, QStringLiteral("saxpy"));
    QVERIFY(kernel.isValid());
    const QModelIndex index = row == QLatin1String("program") ? model.index(0, 0)
                              : row == QLatin1String("kernel") ? kernel
                                                               : model.index(0, 0, kernel);
    QVERIFY(index.isValid());
    const QString tip = index.data(Qt::ToolTipRole).toString();
    const QString said = QStringLiteral("<p>Warp stall reasons were not collected for this profile: CUDA kernel "
                                        "analysis (PC sampling) was disabled.</p>");
    // Comparing with the flag checks both directions at once: the notice has to be present when
    // expected and absent when not.
    QVERIFY2(tip.startsWith(QStringLiteral("<p>")) && tip.contains(said) == notCollected, qPrintable(tip));
    // The glyph's sentence must appear exactly when the notice does not, so a tip never holds both
    // and never neither.
    QVERIFY2(tip.contains(QLatin1String("warps were active")) != notCollected, qPrintable(tip));
}

void TestGpuStackModels::namesStayTextInTooltips_data()
{
    QTest::addColumn<QString>("function");
    QTest::addColumn<QString>("escaped");
    // Angle brackets as they occur in ordinary C++ names, which rich text would take for tags.
    QTest::newRow("template") << "std::vector<int>::push_back" << "std::vector&lt;int&gt;::push_back";
    // A name that is a whole tag, with quotes, which have to be escaped too.
    QTest::newRow("markup") << "<img src=\"x.png\">" << "&lt;img src=&quot;x.png&quot;&gt;";
}

void TestGpuStackModels::namesStayTextInTooltips()
{
    QFETCH(QString, function);
    QFETCH(QString, escaped);
    // The name goes into an XML attribute, where raw quotes and brackets would break the document.
    // The parser turns the escapes back, so the node holds the original name and rowOf can find
    // it.
    const QString attribute = htmlEscape(function);

    const std::unique_ptr<KernelRoot> kernels = kernelTree(kernelProfile(
        kernelNode(QStringLiteral("function=\"launch\" none=\"1\""),
                   kernelNode(QStringLiteral("function=\"%1\" none=\"1\"").arg(attribute)))));
    KernelModel kernelModel(nullptr, nullptr);
    kernelModel.setRootItem(kernels.get(), true, QFontMetrics(QFont()));
    const QString kernelTip = rowOf(kernelModel, function).data(Qt::ToolTipRole).toString();
    QVERIFY2(kernelTip.startsWith(QStringLiteral("<p>%1 (no debug info)</p>").arg(escaped)), qPrintable(kernelTip));

    // This tree is built from nodes and not from XML, so the name goes in unescaped. The site gets
    // no line, which makes the tooltip's header show the name.
    const std::unique_ptr<TransferRoot> named = transferTree([&function](PSVModelItem *root) {
        PSVModelItem *program = transferSiteNode(root, QStringLiteral("/opt/app/bin/solver"), QStringLiteral("hits=1"));
        transferSiteNode(program, function, QStringLiteral("hits=1"));
    });
    TransferModel transferModel(nullptr, nullptr);
    transferModel.setRootItem(named.get(), true, QFontMetrics(QFont()));
    const QString transferTip = rowOf(transferModel, function).data(Qt::ToolTipRole).toString();
    QVERIFY2(transferTip.startsWith(QStringLiteral("<p>%1 (no debug info)</p>").arg(escaped)), qPrintable(transferTip));
    // Looks through the whole tip and not just the header: the raw name must not occur anywhere in
    // it.
    QVERIFY(!transferTip.contains(function));
}

void TestGpuStackModels::transferCells()
{
    // Expected numbers are formatted with the system's locale, so the test passes whatever decimal
    // and group separators it has.
    const QLocale locale = QLocale::system();
    const std::unique_ptr<TransferRoot> root = transfers({
        {QStringLiteral("big"), QStringLiteral("hits=9,calls=12345,bytes=2500000000.0,time=1.25")},
        {QStringLiteral("small"), QStringLiteral("hits=2,calls=1,bytes=400.0,time=0.0004")},
        {QStringLiteral("crumb"), QStringLiteral("hits=1,bytes=0.5")},
        {QStringLiteral("nofile"), QStringLiteral("hits=1")},
        {QStringLiteral("??"), QStringLiteral("hits=1")},
    });
    TransferModel model(nullptr, nullptr);
    model.setRootItem(root.get(), true, QFontMetrics(QFont()));
    // The row is looked up at each call, so the helper takes a function name and a column and
    // keeps no index.
    const auto text = [&model](const QString &function, int column) {
        return cell(rowOf(model, function), column).data().toString();
    };
    // Bytes are shown in units of 1e9 with three decimals, so 2500000000 reads 2.500.
    QCOMPARE(text(QStringLiteral("big"), TransferModel::BytesColumn), locale.toString(2.5, 'f', 3));
    QCOMPARE(text(QStringLiteral("big"), TransferModel::TimeColumn), locale.toString(1.25, 'f', 3));
    QCOMPARE(text(QStringLiteral("big"), TransferModel::CallsColumn), locale.toString(quint64(12345)));
    // 400 / 1e9 rounds to 0.000. It is written out because something was transferred, unlike the
    // blank cells of "crumb".
    QCOMPARE(text(QStringLiteral("small"), TransferModel::BytesColumn), locale.toString(0.0, 'f', 3));
    // Nothing to show: blanks, not zeros; less than a byte is nothing.
    for (int column : {TransferModel::BytesColumn, TransferModel::TimeColumn, TransferModel::CallsColumn})
        QCOMPARE(text(QStringLiteral("crumb"), column), QString());
    const QModelIndex big = rowOf(model, QStringLiteral("big"));
    // Numbers are aligned to the right; the name column gives no alignment and leaves it to the
    // view.
    QCOMPARE(model.data(cell(big, TransferModel::CallsColumn), Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight));
    QVERIFY(!model.data(big, Qt::TextAlignmentRole).isValid());

    // Source: the top-level program stays blank; deeper rows say what is
    // missing.
    QVERIFY(!cell(model.index(0, 0), TransferModel::SourceColumn).data().isValid());
    QCOMPARE(text(QStringLiteral("big"), TransferModel::SourceColumn), QStringLiteral("source file not found: copy.c"));
    QCOMPARE(text(QStringLiteral("nofile"), TransferModel::SourceColumn), QStringLiteral("nofile (no debug info)"));
    // Without a file there is no position to show, and the cell is empty.
    QCOMPARE(text(QStringLiteral("nofile"), TransferModel::PositionColumn), QString());
    // "??" is no known name: the Source cell names it, the tooltip does not.
    QCOMPARE(text(QStringLiteral("??"), TransferModel::SourceColumn), QStringLiteral("?? (no debug info)"));
    QVERIFY(rowOf(model, QStringLiteral("??")).data(Qt::ToolTipRole).toString().startsWith(
        QStringLiteral("<p>(no debug info)</p>")));
    // Rows of transfer sites have no icon.
    QVERIFY(!model.data(big, Qt::DecorationRole).isValid());
}

void TestGpuStackModels::transferTooltip()
{
    // 4 calls moving 400 bytes in 2 seconds: 200 B/s.
    const std::unique_ptr<TransferRoot> root = transfers({
        {QStringLiteral("copy"), QStringLiteral("hits=3,calls=4,bytes=400.0,time=2.0,maxb=200,minb=40,maxt=1.0,mint=0.2")},
        {QStringLiteral("idle"), QStringLiteral("hits=1")},
    });
    QTemporaryDir dir;
    // The index covers an empty directory, so copy.c cannot be found. The model still has an
    // index, which decides what the tooltip's header shows.
    auto index = std::make_unique<ProjectFilesIndex>(nullptr, QStringList{dir.path()});
    TransferModel model(nullptr, index.get());
    model.setRootItem(root.get(), true, QFontMetrics(QFont()));
    // Expected figures are built by the model's own formatter, so the checks cover which value
    // stands in which sentence. The count of calls has no unit and gets another last argument than
    // the figures with one.
    const auto bold = [](const MetricValue &value, const QString &unit) {
        return TransferModel::formatMetricValue(value, unit, unit.isEmpty() ? 1 : 3);
    };
    const QString tip = rowOf(model, QStringLiteral("copy")).data(Qt::ToolTipRole).toString();
    // Not found here: the debugger's path, cleaned.
    QVERIFY2(tip.startsWith(QStringLiteral("<p><tt>copy.c:20</tt></p>")), qPrintable(tip));
    QVERIFY(tip.contains(QStringLiteral("<p style=\"white-space: nowrap\">Per memory transfer call on this line:<br/>")));
    QVERIFY2(tip.contains(QStringLiteral("    Average transfer rate per call %1<br/><br/>")
                              .arg(bold(MetricValue(200.0), QStringLiteral("B/s")))),
             qPrintable(tip));
    // Pins the formatter itself: if it returned an empty string, the comparisons around it would
    // pass without a number being there.
    QVERIFY(bold(MetricValue(200.0), QStringLiteral("B/s")).startsWith(QStringLiteral("<strong>200")));
    QVERIFY(tip.contains(QStringLiteral("    %1 memory transfers started from this line.").arg(bold(MetricValue(quint64(4)), QString()))));
    // 400 bytes / 4 calls.
    QVERIFY(tip.contains(QStringLiteral("    %1 bytes transferred on average per call").arg(bold(MetricValue(100.0), QStringLiteral("B")))));

    QVERIFY(tip.contains(QStringLiteral("Minumum bytes transferred in any one call: <strong>40</strong> B")));
    // Once the index is gone the header names the function.
    index.reset();
    QVERIFY(rowOf(model, QStringLiteral("copy")).data(Qt::ToolTipRole).toString().startsWith(
        QStringLiteral("<p>copy (no debug info)</p>")));
    // Without calls every average and the rate are 0.
    const QString idle = rowOf(model, QStringLiteral("idle")).data(Qt::ToolTipRole).toString();
    QVERIFY(idle.contains(QStringLiteral("    Average transfer rate per call %1").arg(bold(MetricValue(0.0), QStringLiteral("B/s")))));
    QVERIFY(idle.contains(QStringLiteral("    %1 seconds taken on average per call").arg(bold(MetricValue(0.0), QStringLiteral("s")))));
}

void TestGpuStackModels::transferOrderings()
{
    // The three sites rank differently by calls (9, 2, 5), bytes (10, 900, 50) and hits (1, 5, 2),
    // so a column that sorted by the wrong figure would be noticed.
    const std::unique_ptr<TransferRoot> root = transfers({
        {QStringLiteral("many"), QStringLiteral("hits=1,calls=9,bytes=10.0,time=3.0")},
        {QStringLiteral("heavy"), QStringLiteral("hits=5,calls=2,bytes=900.0,time=1.0")},
        {QStringLiteral("??"), QStringLiteral("hits=2,calls=5,bytes=50.0,time=2.0")},
    });
    TransferModel model(nullptr, nullptr);
    model.setRootItem(root.get(), true, QFontMetrics(QFont()));
    // "copies" is the only row below the program, so no sort moves it and the index can be used
    // for all the cases.
    const QModelIndex copies = rowOf(model, QStringLiteral("copies"));
    const auto functions = [&]() {
        QStringList names;
        for (int row = 0; row < model.rowCount(copies); ++row)
            names.append(ParallelStackViewModel::itemOf(model.index(row, 0, copies))->position().function);
        return names;
    };
    const struct
    {
        int column;
        Qt::SortOrder order;
        QStringList expected;
    } cases[] = {
        {TransferModel::CallsColumn, Qt::AscendingOrder, {"heavy", "??", "many"}},
        {TransferModel::CallsColumn, Qt::DescendingOrder, {"many", "??", "heavy"}},
        {TransferModel::BytesColumn, Qt::AscendingOrder, {"many", "??", "heavy"}},
        {TransferModel::ActivityColumn, Qt::DescendingOrder, {"heavy", "??", "many"}},
        {TransferModel::TimeColumn, Qt::AscendingOrder, {"heavy", "??", "many"}},
        // "??" after the known names both ways.
        {TransferModel::PositionColumn, Qt::AscendingOrder, {"many", "heavy", "??"}},
        {TransferModel::PositionColumn, Qt::DescendingOrder, {"heavy", "many", "??"}},
    };
    // The column and order are set anew in every round, and the names are read only after the
    // sort.
    for (const auto &c : cases) {
        model.sort(c.column, c.order);
        QCOMPARE(functions(), c.expected);
    }
}

void TestGpuStackModels::glyphColumnCopiesAsShares()
{
    const std::unique_ptr<KernelRoot> kernels = kernelTree(kernelXml());
    KernelModel kernelModel(nullptr, nullptr);
    kernelModel.setRootItem(kernels.get(), true, QFontMetrics(QFont()));
    const QModelIndex glyph = cell(kernelModel.index(0, 0), KernelModel::BreakdownColumn);
    // The cell holds the glyph's data and no string, so plain text for a copy has to be made from
    // it.
    QVERIFY(glyph.data().canConvert<GpuTimeGlyphData>());
    const QString share = kernelModel.cellText(glyph);
    QVERIFY2(share.endsWith(QLatin1Char('%')), qPrintable(share));
    // Copied text and drawn glyph must agree, so the model's text is compared with the one its
    // delegate gives for the same data.
    QCOMPARE(share, kernelModel.timeGlyphDelegate()->shareText(qvariant_cast<GpuTimeGlyphData>(glyph.data())));

    const std::unique_ptr<TransferRoot> sites =
        transfers({{QStringLiteral("copy"), QStringLiteral("hits=500,calls=1,bytes=4.0,time=1.0")}});
    TransferModel transferModel(nullptr, nullptr);
    transferModel.setRootItem(sites.get(), true, QFontMetrics(QFont()));
    const QModelIndex activity = cell(rowOf(transferModel, QStringLiteral("copy")), TransferModel::ActivityColumn);
    QVERIFY(transferModel.cellText(activity).endsWith(QLatin1Char('%')));
    // The column's width comes from the delegate and not from measured text, since the cell is
    // drawn.
    QCOMPARE(transferModel.getTextWidth(activity.data(), QFontMetrics(QFont())),
             transferModel.timeGlyphDelegate()->preferredWidth());
}

void TestGpuStackModels::configChangeResorts()
{
    const std::unique_ptr<KernelRoot> root = kernelTree(kernelXml());
    KernelModel kernelModel(nullptr, nullptr);
    TransferModel transferModel(nullptr, nullptr);
    // Taken before the change, so that it can be compared afterwards.
    const QFont sourceFont = transferModel.sourceFont();
    // The spies are connected before the calls; a reset sent earlier would not be counted.
    QSignalSpy kernelResets(&kernelModel, &QAbstractItemModel::modelReset);
    QSignalSpy transferResets(&transferModel, &QAbstractItemModel::modelReset);
    // Models without a tree have to take a change of configuration too.
    kernelModel.configChanged(QStringLiteral("orq parallel stack view"));
    // The name given is not the view's own, and the model still resets once.
    transferModel.configChanged(QStringLiteral("something else"));
    QCOMPARE(kernelResets.size(), 1);
    QCOMPARE(transferResets.size(), 1);
    QCOMPARE(transferModel.sourceFont(), sourceFont);
    // The source font is one point larger than the application's, a rule that holds after the
    // change as well.
    QCOMPARE(transferModel.sourceFont().pointSize(), QApplication::font().pointSize() + 1);
}

// These tests use fonts, pixmaps and QApplication::font(), so they need a main function that
// creates a full application and not the one without a GUI.
CORVETH_TEST_MAIN(TestGpuStackModels)
#include "tst_gpustackmodels.moc"
