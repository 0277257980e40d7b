// The rows a user opened in the stacks view across a range, on an X server
// of its own with a window manager: a row is named by the functions its
// line calls in the order of their times, or by how many rows it holds,
// and a range that changes those times keeps every row the user opened
// that is still there open, and opens no other. Profiles written by the
// test (testprofiles.h): main.c's lines 6 and 7 each calling f and g, the
// order turning over the last windows; and a program three calls deep
// whose orders all turn there, with rows too small to show each gathered
// under an others row.

#include "orqguitesting.h"
#include "screensize.h"
#include "testprofiles.h"
#include "xvfbtesting.h"

#include "config/kyrconfig.h"
#include "debugger/gui/stacks/parallelstackviewmodel.h"
#include "gui/mainwindow.h"
#include "profiler/data/profile/merged/multisamplepsvmodelitem.h"
#include "profiler/gui/graphs/abstractmetricviewgraph.h"
#include "profiler/gui/graphs/metricview.h"
#include "profiler/gui/orqmaingui.h"
#include "profiler/gui/profilerdataselection.h"
#include "profiler/gui/stacks/orqparallelstackview.h"
#include "testsupport.h"

#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int TurningWindows = 16;
// The windows from this one on call the other way round.
constexpr int TurnsFrom = 9;

QString node(const QString &function, const QString &file, int line, int cores)
{
    return QStringLiteral("<node function=\"%1\" file=\"%2\" line=\"%3\" library=\"app\" active_cores=\"%4\" "
                          "active_main_threads=\"%4\">")
        .arg(function, file)
        .arg(line)
        .arg(cores);
}

QString sample(int cores, const QString &nodes)
{
    return QStringLiteral("<sample new=\"1\" num_hosts=\"1\" active_cores=\"%1\" sleeping_cores=\"0\" "
                          "active_main_threads=\"%1\" sleeping_main_threads=\"0\">%2%3%4</sample>")
        .arg(cores)
        .arg(nodes, TestProfiles::metricXml(QStringLiteral("cycles"), 1000, 1400),
             TestProfiles::metricXml(QStringLiteral("memory_usage"), 8 << 20, 9 << 20));
}

// main.c's line 6 calls f more than g, line 7 g more than f; from
// TurnsFrom on the other way round ("f, g" and "g, f" over the run, "g, f"
// and "f, g" over the last windows).
QString crossingLinesTree(const QString &dir, int window)
{
    const QString main = dir + QStringLiteral("/main.c");
    const QString compute = dir + QStringLiteral("/compute.c");
    const bool turned = window >= TurnsFrom;
    const int more = 3;
    const int less = 1;
    QString nodes;
    for (int line : {6, 7}) {
        const bool fFirst = (line == 6) != turned;
        nodes += node(QStringLiteral("main"), main, line, more + less)
            + node(QStringLiteral("f"), compute, 3, fFirst ? more : less) + QStringLiteral("</node>")
            + node(QStringLiteral("g"), compute, 7, fFirst ? less : more) + QStringLiteral("</node></node>");
    }
    return sample(2 * (more + less), nodes);
}

// main calls `TurningWidth` stages on lines of their own, each stage `TurningWidth`
// steps, each step `TurningWidth` kernels; a frame's weight grows with its place
// over the run and falls with it from TurnsFrom on, so that every row's
// callees come in the other order there (each kernel keeps more than 1 %
// of the time, and shows). Each stage also calls a setup
// too small to show in every window and another before TurnsFrom, each
// with a helper below it: they are gathered under the stage's others row
// ("2 others" over the run, "1 other" over the last windows).
constexpr int TurningWidth = 4;

QString turningTree(const QString &dir, int window)
{
    const QString main = dir + QStringLiteral("/main.c");
    const QString compute = dir + QStringLiteral("/compute.c");
    const bool turned = window >= TurnsFrom;
    const auto weight = [turned](int place) { return 20 + (turned ? TurningWidth - 1 - place : place); };
    QString stages;
    int all = 0;
    for (int a = 0; a < TurningWidth; ++a) {
        QString steps;
        int stage = 0;
        for (int b = 0; b < TurningWidth; ++b) {
            QString kernels;
            int step = 0;
            for (int c = 0; c < TurningWidth; ++c) {
                const int cores = weight(a) * weight(b) * weight(c);
                kernels += node(QStringLiteral("kernel_%1").arg(c), compute, 2000 + c, cores) + QStringLiteral("</node>");
                step += cores;
            }
            steps += node(QStringLiteral("step_%1").arg(b), compute, 1000 + b, step) + kernels + QStringLiteral("</node>");
            stage += step;
        }
        for (int setup = 0; setup < (turned ? 1 : 2); ++setup) {
            steps += node(QStringLiteral("setup_%1").arg(setup), compute, 3000 + setup, 1)
                + node(QStringLiteral("helper"), compute, 3100, 1) + QStringLiteral("</node></node>");
            stage += 1;
        }
        stages += node(QStringLiteral("stage_%1").arg(a), compute, 10 + a, stage) + steps + QStringLiteral("</node>");
        all += stage;
    }
    return sample(all,
                  QStringLiteral("<node function=\"main\" file=\"%1\" line=\"9\" library=\"app\" special=\"main\" "
                                 "active_cores=\"%2\" active_main_threads=\"%2\">")
                          .arg(main)
                          .arg(all)
                      + stages + QStringLiteral("</node>"));
}

// The sources and a profile of TurningWindows windows of those trees into `dir`.
QString writeRangeProfile(const QString &dir, const QString &name, const std::function<QString(int)> &tree, QString *error)
{
    if (!TestProfiles::writeSources(dir)) {
        *error = QStringLiteral("cannot write the sources into %1").arg(dir);
        return QString();
    }
    const std::unique_ptr<ProfilerData> profile =
        TestProfiles::gather(TestProfiles::CpuOnly, dir, error, nullptr, TurningWindows, true, tree);
    if (!profile)
        return QString();
    const QString path = QDir(dir).filePath(name);
    if (!profile->writeToFile(path)) {
        *error = QStringLiteral("the writer failed for %1").arg(path);
        return QString();
    }
    return path;
}

OrqParallelStackView *shownCpuStacks(OrqMainGUI *gui)
{
    for (OrqParallelStackView *view : {gui->psv(), gui->mainThreadOnlyPSV(), gui->mainThreadStretchedPSV()})
        if (view && view->isVisible() && view->model()->rowCount() > 0)
            return view;
    return nullptr;
}

// What a row is, whatever its text says: its frame, or the others row of
// its parent; and the same of the rows above it, "/"-separated.
QString rowIdentity(const QModelIndex &index)
{
    QString path;
    for (QModelIndex at = index; at.isValid(); at = at.parent()) {
        auto *row = dynamic_cast<MultiSamplePSVModelItem *>(ParallelStackViewModel::itemOf(at));
        const QString own = !row ? at.data().toString()
            : row->isOthersNode()
            ? QStringLiteral("[others]")
            : QStringLiteral("%1 (%2:%3)").arg(row->position().function).arg(row->position().file.fileName()).arg(row->position().line);
        path.prepend(QLatin1Char('/') + own);
    }
    return path;
}

// Every row of the model, parents before their children.
std::vector<QModelIndex> everyRow(const QAbstractItemModel *model)
{
    std::vector<QModelIndex> rows;
    std::vector<QModelIndex> pending{QModelIndex()};
    while (!pending.empty()) {
        const QModelIndex at = pending.back();
        pending.pop_back();
        if (at.isValid())
            rows.push_back(at);
        for (int row = model->rowCount(at) - 1; row >= 0; --row)
            pending.push_back(model->index(row, 0, at));
    }
    return rows;
}

// The identities of the open rows, sorted.
QStringList openRowIdentities(const QTreeView *view)
{
    QStringList open;
    for (const QModelIndex &row : everyRow(view->model()))
        if (view->isExpanded(row))
            open << rowIdentity(row);
    open.sort();
    return open;
}

// The top row whose frame is main.c's `line`.
QModelIndex lineRow(const QTreeView *view, int line)
{
    for (int row = 0; row < view->model()->rowCount(); ++row) {
        const QModelIndex at = view->model()->index(row, 0);
        const PSVModelItem *item = ParallelStackViewModel::itemOf(at);
        if (item && item->position().line == line && item->position().file.fileName() == QLatin1String("main.c"))
            return at;
    }
    return QModelIndex();
}

// A click on a row's text, as a user chooses it.
void clickOnRow(QTreeView *view, const QModelIndex &row)
{
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->visualRect(row).center());
}

} // namespace

class TestOrqRangeOpenRows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void theLineOpenedStaysOpenAndNoOtherOpens_data();
    void theLineOpenedStaysOpenAndNoOtherOpens();
    void everyRowOpenedWithTheStarThatIsThereStaysOpen_data();
    void everyRowOpenedWithTheStarThatIsThereStaysOpen();

private:
    // Starts the window on the profile at `size`; its stacks view, with its
    // first metric graph at `graph`, or null.
    OrqParallelStackView *open(const QSize &size, const QString &profile, AbstractMetricViewGraph **graph);
    ProfilerDataSelection *selection() const { return m_gui ? m_gui->selection() : nullptr; }
    void screens();

    std::unique_ptr<TemporaryHome> m_home;
    std::unique_ptr<KyrConfig> m_config;
    QTemporaryDir m_lines;
    QTemporaryDir m_turning;
    QString m_linesProfile;
    QString m_turningProfile;
    OrqMainGUI *m_gui = nullptr;
};

void TestOrqRangeOpenRows::initTestCase()
{
    m_home = std::make_unique<TemporaryHome>();
    QVERIFY(m_lines.isValid() && m_turning.isValid());
    m_config = OrqGuiTesting::prepareHome(m_home->path());
    QString error;
    m_linesProfile = writeRangeProfile(
        m_lines.path(), QStringLiteral("lines.orq"), [this](int w) { return crossingLinesTree(m_lines.path(), w); },
        &error);
    QVERIFY2(!m_linesProfile.isEmpty(), qPrintable(error));
    m_turningProfile = writeRangeProfile(
        m_turning.path(), QStringLiteral("turning.orq"),
        [this](int w) { return turningTree(m_turning.path(), w); }, &error);
    QVERIFY2(!m_turningProfile.isEmpty(), qPrintable(error));
}

void TestOrqRangeOpenRows::cleanup()
{
    m_gui = nullptr;
    OrqGuiTesting::stop();
}

void TestOrqRangeOpenRows::screens()
{
    QTest::addColumn<QSize>("screen");
    for (const QSize &screen : {QSize(1600, 1000), QSize(1280, 800)})
        QTest::newRow(qPrintable(QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height()))) << screen;
}

OrqParallelStackView *TestOrqRangeOpenRows::open(const QSize &size, const QString &profile,
                                                 AbstractMetricViewGraph **graph)
{
    if (!TestSupport::useScreen(size))
        return nullptr;
    m_gui = OrqGuiTesting::start({QStringLiteral("corveth"), QStringLiteral("--tool=orq"), profile});
    if (!m_gui || !OrqGuiTesting::waitForExploring(m_gui) || !QTest::qWaitForWindowExposed(MainWindow::instance()))
        return nullptr;
    *graph = OrqGuiTesting::shownMetricGraph(m_gui->metricView());
    return *graph ? shownCpuStacks(m_gui) : nullptr;
}

void TestOrqRangeOpenRows::theLineOpenedStaysOpenAndNoOtherOpens_data()
{
    screens();
}

void TestOrqRangeOpenRows::theLineOpenedStaysOpenAndNoOtherOpens()
{
    QFETCH(QSize, screen);
    AbstractMetricViewGraph *graph = nullptr;
    OrqParallelStackView *view = open(screen, m_linesProfile, &graph);
    QVERIFY(view);
    QModelIndex six = lineRow(view, 6);
    QVERIFY(six.isValid() && lineRow(view, 7).isValid());
    QCOMPARE(six.data().toString(), QStringLiteral("f, g"));
    QCOMPARE(lineRow(view, 7).data().toString(), QStringLiteral("g, f"));

    // Line 7's row closed and line 6's opened with the keyboard (the
    // window opens heavy top rows itself), then the last windows dragged.
    view->setFocus();
    clickOnRow(view, lineRow(view, 7));
    if (view->isExpanded(lineRow(view, 7)))
        QTest::keyClick(view, Qt::Key_Left);
    clickOnRow(view, six);
    if (!view->isExpanded(six))
        QTest::keyClick(view, Qt::Key_Right);
    QVERIFY(view->isExpanded(six));
    QVERIFY(!view->isExpanded(lineRow(view, 7)));
    OrqGuiTesting::drag(graph, TurnsFrom, TurningWindows - 1);
    QCOMPARE(selection()->startIndex(), TurnsFrom);
    QCOMPARE(selection()->endIndex(), TurningWindows - 1);

    six = lineRow(view, 6);
    const QModelIndex seven = lineRow(view, 7);
    QVERIFY(six.isValid() && seven.isValid());
    // The range turned their names over.
    QCOMPARE(six.data().toString(), QStringLiteral("g, f"));
    QCOMPARE(seven.data().toString(), QStringLiteral("f, g"));
    QVERIFY2(view->isExpanded(six), "line 6's row, opened, came back closed");
    QVERIFY2(!view->isExpanded(seven), "line 7's row, never opened, came back open");
    QCOMPARE(view->currentIndex().siblingAtColumn(0), six);
}

void TestOrqRangeOpenRows::everyRowOpenedWithTheStarThatIsThereStaysOpen_data()
{
    screens();
}

void TestOrqRangeOpenRows::everyRowOpenedWithTheStarThatIsThereStaysOpen()
{
    QFETCH(QSize, screen);
    AbstractMetricViewGraph *graph = nullptr;
    OrqParallelStackView *view = open(screen, m_turningProfile, &graph);
    QVERIFY(view);
    view->setFocus();
    for (int row = 0; row < view->model()->rowCount(); ++row) {
        clickOnRow(view, view->model()->index(row, 0));
        QTest::keyClick(view, Qt::Key_Asterisk);
    }
    const QStringList openBefore = openRowIdentities(view);
    // Main, its stages, their steps, their others rows and the two setups
    // in each.
    QCOMPARE(openBefore.size(), 1 + TurningWidth + TurningWidth * TurningWidth + TurningWidth + 2 * TurningWidth);

    OrqGuiTesting::drag(graph, TurnsFrom + 2, TurningWindows - 1);
    QCOMPARE(selection()->startIndex(), TurnsFrom + 2);

    // Every row there that was open and can be is open, and no other.
    QStringList couldBeOpen;
    for (const QModelIndex &row : everyRow(view->model()))
        if (view->model()->hasChildren(row) && openBefore.contains(rowIdentity(row)))
            couldBeOpen << rowIdentity(row);
    couldBeOpen.sort();
    // The setup called before TurnsFrom only is gone from each others row.
    QCOMPARE(couldBeOpen.size(), 1 + TurningWidth + TurningWidth * TurningWidth + TurningWidth + TurningWidth);
    QCOMPARE(openRowIdentities(view), couldBeOpen);
}

CORVETH_TEST_XVFB_WM_MAIN_ON_SCREEN(TestOrqRangeOpenRows, "1600x1000x24")

#include "tst_orqrangeopenrows.moc"
