// The energy and power columns of the Functions view: the energy value's
// units and texts, the bar of its cell, colour texts read through the
// colour scheme, the levels of ORQ_ENERGY_METRIC_LEVEL, and the cells and
// orders over a small merged tree in both metric scopes.

#include "common/syscalls.h"
#include "editor/colorscheme.h"
#include "paintertesting.h"
#include "profiler/data/metric.h"
#include "profiler/data/metricdefinitions.h"
#include "profiler/data/profile/merged/multisamplepsvmodelrootitem.h"
#include "profiler/data/profile/profilerdata.h"
#include "profiler/data/sample.h"
#include "profiler/gui/profilerdataselection.h"
#include "profiler/gui/stacks/energycolumns.h"
#include "profiler/gui/stacks/energydatamodel.h"
#include "profiler/gui/stacks/energyitemdelegate.h"
#include "testmain.h"

#include <QTest>

#include <memory>
#include <vector>

using namespace PainterTesting;

namespace {

// The names under which the tests set the metric levels. All of them are removed around each test,
// so a value from the shell that starts the test cannot reach metricLevels().
const char *const levelVariables[] = {"KYR_ENERGY_METRIC_LEVEL", "ORQ_ENERGY_METRIC_LEVEL",
                                      "MORVANE_ENERGY_METRIC_LEVEL"};

void clearLevelVariables()
{
    for (const char *name : levelVariables)
        sc_unsetenv(name);
}

// A map holding one power under "rapl_power". The same text serves as the map's key and as the
// metric's own name, so a changed name has to be changed in both places.
CompactScalarMetricMap power(double watts)
{
    CompactScalarMetricMap map;
    map.insert(QStringLiteral("rapl_power"), CompactScalarMetric(QStringLiteral("rapl_power"), MetricValue(watts)));
    return map;
}

// A merged tree of two windows: main calling "work" and "idle".
struct EnergyTree
{
    // The samples are owned here, while the root is handed plain pointers to them. Members are
    // destroyed in reverse order, so with samples declared before root the root goes first and its
    // pointers stay valid until then.
    std::vector<std::unique_ptr<Sample>> samples;
    std::unique_ptr<MultiSamplePSVModelRootItem> root;
    // Borrowed from the tree under root and valid as long as root is. They stay null if the
    // constructor finds no child of that name, which cellsOverATree() checks before it uses them.
    MultiSamplePSVModelItem *work = nullptr;
    MultiSamplePSVModelItem *idle = nullptr;

    EnergyTree()
    {
        QList<Sample *> list;
        for (int window = 0; window < 2; ++window) {
            samples.push_back(std::make_unique<Sample>());
            list << samples.back().get();
            // Both windows get the same positions and counts, so the merged tree has one "main"
            // with one "work" and one "idle" below it. The tree's own item gets the same four
            // counts as "main".
            OrqPSVModelItem *tree = samples.back()->cpuTree();
            tree->addSampleCounts(OrqPSVModelItem(Position(), 8, 2, 4, 1), 1);
            auto main = std::make_unique<OrqPSVModelItem>(Position("main", "app.c", 3, -1, 0), 8, 2, 4, 1);
            main->appendChild(std::make_unique<OrqPSVModelItem>(Position("work", "app.c", 9, -1, 0), 6, 1, 3, 1));
            main->appendChild(std::make_unique<OrqPSVModelItem>(Position("idle", "app.c", 20, -1, 0), 1, 1, 1, 0));
            tree->appendChild(std::move(main));
        }
        root = std::make_unique<MultiSamplePSVModelRootItem>(100, list, 0, 1, QSharedPointer<CategoryPhylum>(),
                                                             FootprintCategoryPhylumPtr(), nullptr);
        root->categorise(nullptr, nullptr);
        // "main" is the one child appended to each window's tree, so index 0 finds it after the
        // merge.
        MultiSamplePSVModelItem *main = root->multiChild(0);
        // The children are told apart by function name, so the tests do not depend on the order in
        // which the merge leaves them. A child with any other name would be taken for "idle".
        for (int i = 0; i < main->childCount(); ++i) {
            MultiSamplePSVModelItem *child = main->multiChild(i);
            (child->position().function == QLatin1String("work") ? work : idle) = child;
        }
        // Scopes 0 and 1 read the first maps, scope 2 the second.
        work->setCompactMetrics(power(40));
        // "work" gets four different powers so that a mixed-up map shows in the result: 40 self
        // and 80 child for scopes 0 and 1, against 10 self and 20 child for scope 2.
        work->setMainThreadCompactMetrics(power(10));
        work->addChildCompactMetrics(power(80));
        work->addChildOtherCompactMetrics(power(20));
        // "idle" has a self power in the first map and nothing else. Its inclusive energy is
        // therefore missing in each scope, and its self power sum in scope 2 is 0.
        idle->setCompactMetrics(power(0.08));
        // The tree's powers are the totals behind the percentages: 160 for scopes 0 and 1, 40 for
        // scope 2. In both cases "work" has a quarter of the total as self and half as child.
        root->addTreeCompactMetrics(power(160));
        root->addTreeOtherCompactMetrics(power(40));
    }
};

// Builds a profile whose one metric definition is "rapl_energy" with the given colour text. The
// caller owns the profile, so a test can delete it while a selection still refers to it.
std::unique_ptr<ProfilerData> profileWithEnergyColour(const QString &colour)
{
    ProfilerData::GatheredRun run;
    Metric metric(QStringLiteral("rapl_energy"), 0);
    metric.setColour(colour);
    run.metricDefinitions.addMetric(metric);
    return std::make_unique<ProfilerData>(run);
}

} // namespace

class TestEnergyColumns : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init() and cleanup() around each data row, not just each test function.
    // Without this the KYR_ variable that metricLevels() sets at its end would override the
    // variable of the next row.
    void init() { clearLevelVariables(); }
    void cleanup() { clearLevelVariables(); }

    void valuesAndTexts_data();
    void valuesAndTexts();
    void unitConversions();
    void barAndPainting();
    void colourTexts_data();
    void colourTexts();
    void metricLevels_data();
    void metricLevels();
    void powerTexts_data();
    void powerTexts();
    void cellsOverATree_data();
    void cellsOverATree();
    void cellsWithoutAProfile();
    void sortOrders();
};

void TestEnergyColumns::valuesAndTexts_data()
{
    QTest::addColumn<double>("joules");
    QTest::addColumn<double>("total");
    QTest::addColumn<int>("unit");
    QTest::addColumn<QString>("text");
    // Values under 0.1 are not rounded to "0.0" but shown as "<0.1", so a small energy stays
    // distinct from none.
    QTest::newRow("below 0.1 J") << 0.04 << 10.0 << 1 << "<0.1 J";
    QTest::newRow("joules") << 1234.56 << 2000.0 << 1 << "1234.6 J";
    // One watt-hour is 3600 J, so 7200 J reads as 2.0 Wh.
    QTest::newRow("watt-hours") << 7200.0 << 7200.0 << 2 << "2.0 Wh";
    QTest::newRow("percent") << 25.0 << 200.0 << 0 << "12.5 %";
    // With a total of 0 the percentage counts as 0 instead of being a division by zero, and 0
    // falls under the "<0.1" rule.
    QTest::newRow("percent without a total") << 25.0 << 0.0 << 0 << "<0.1 %";
    QTest::newRow("other unit") << 25.0 << 200.0 << 7 << "<0.1 ??";
    // A negative energy stands for "no value" and gives an empty text, unlike 0, which is a value.
    QTest::newRow("no value") << -1.0 << 200.0 << 1 << "";
}

void TestEnergyColumns::valuesAndTexts()
{
    QFETCH(double, joules);
    QFETCH(double, total);
    QFETCH(int, unit);
    EnergyDataModel energy;
    energy.setTotal(total, EnergyDataModel::Joules);
    energy.setValue(joules, EnergyDataModel::Joules);
    energy.setUnit(unit);
    QTEST(energy.text(unit), "text");
    // Through the registered type in item data.
    const QVariant value = energy.toVariant();
    QCOMPARE(value.typeName(), "EnergyDataModel");
    // The text depends on the value, the total and the unit, so equal texts show that value and
    // total survive the way through the variant.
    QCOMPARE(EnergyDataModel::fromVariant(value).text(unit), energy.text(unit));
    // A variant of another type gives an object without a value; a text such as "12 J" is not
    // parsed.
    QVERIFY(!EnergyDataModel::fromVariant(QVariant(QStringLiteral("12 J"))).hasValue());
}

void TestEnergyColumns::unitConversions()
{
    EnergyDataModel energy;
    QVERIFY(!energy.hasValue());
    // Totals and values are kept in joules whatever unit they are set in: 2 Wh becomes 2 x 3600 =
    // 7200 J.
    energy.setTotal(2, EnergyDataModel::WattHours);
    QCOMPARE(energy.total(), 7200.0);
    // A total cannot be given as a percentage, as there is nothing to take it from. The call
    // leaves the 7200 J as they were.
    energy.setTotal(5, EnergyDataModel::Percent);
    QCOMPARE(energy.total(), 7200.0);
    // A value in percent is taken from the total at hand, so the total has to be set first: 25 %
    // of 7200 J is 1800 J, or 0.5 Wh.
    energy.setValue(25, EnergyDataModel::Percent);
    QCOMPARE(energy.value(), 1800.0);
    QCOMPARE(energy.valueIn(EnergyDataModel::WattHours), 0.5);
    energy.setValue(1, EnergyDataModel::WattHours);
    QCOMPARE(energy.valueIn(EnergyDataModel::Joules), 3600.0);
    QCOMPARE(energy.valueIn(EnergyDataModel::Percent), 50.0);
    // Unit 3 is unknown. Setting a value in it changes nothing, so the 3600 J of the step before
    // remain, and reading in it gives 0.
    energy.setValue(9, 3);
    QCOMPARE(energy.value(), 3600.0);
    QCOMPARE(energy.valueIn(3), 0.0);
}

void TestEnergyColumns::barAndPainting()
{
    // A quarter of the tree's energy fills a quarter of the bar, half up.
    QCOMPARE(EnergyItemDelegate::barRect(QRect(0, 0, 106, 20), 40, 25.0), QRect(42, 2, 16, 18));
    // The bar starts 2 pixels after the text and 2 below the cell's top. Its full length is the
    // cell's width less the text and 4 pixels: 56 - 0 - 4 = 52, a quarter of which is 13. With 54
    // pixels it is 50 / 4 = 12.5, rounded to 13.
    QCOMPARE(EnergyItemDelegate::barRect(QRect(10, 5, 56, 20), 0, 25.0), QRect(12, 7, 13, 18));
    QCOMPARE(EnergyItemDelegate::barRect(QRect(0, 0, 54, 20), 0, 25.0).width(), 13);
    QCOMPARE(EnergyItemDelegate::textWidth(7, QFont()), 0);

    EnergyDataModel energy;
    energy.setTotal(100, EnergyDataModel::Joules);
    energy.setValue(25, EnergyDataModel::Joules);
    energy.setUnit(EnergyDataModel::Joules);
    // Both bar colours are the same, so the pixels at the two ends of the bar can be compared with
    // one colour.
    energy.setColours(QColor(Qt::red), QColor(Qt::red));
    QStandardItemModel *model = singleCell(energy.toVariant(), this);
    EnergyItemDelegate delegate;
    const QRect cell(0, 0, 300, 20);
    const QStyleOptionViewItem opt = option(cell);
    // The text width has to be measured with the option's font, as the bar begins where the text's
    // space ends. Another font would move the expected bar away from the painted one.
    const int w = EnergyItemDelegate::textWidth(EnergyDataModel::Joules, opt.font);
    QVERIFY(w > 0);
    const QRect bar = EnergyItemDelegate::barRect(cell, w, 25.0);
    // Selected cells are painted like the others.
    for (QStyle::State state : {QStyle::State(), QStyle::State(QStyle::State_Selected)}) {
        const QImage image = render(delegate, model->index(0, 0), QSize(300, 20), cell, state);
        QCOMPARE(pixel(image, bar.left(), 10), QColor(Qt::red));
        QCOMPARE(pixel(image, bar.right(), 10), QColor(Qt::red));
        // QRect::right() is the last column inside the bar, so the pixel after it must already
        // show the base colour. This pins the bar's length to the pixel.
        QCOMPARE(pixel(image, bar.right() + 1, 10), base());
        QCOMPARE(pixel(image, 299, 0), base());
    }

    // No bar colour (the metric has none): no bar, not a black one.
    EnergyDataModel uncoloured = energy;
    uncoloured.setColours(QColor(), QColor());
    model->setData(model->index(0, 0), uncoloured.toVariant());
    const QImage noBar = render(delegate, model->index(0, 0), QSize(300, 20), cell);
    for (int x = bar.left(); x <= bar.right(); ++x)
        QCOMPARE(pixel(noBar, x, 10), base());

    // No value: the background only, no text and no bar.
    model->setData(model->index(0, 0), EnergyDataModel().toVariant());
    const QImage empty = render(delegate, model->index(0, 0), QSize(300, 20), cell);
    for (int x = 0; x < 300; ++x) {
        for (int y = 0; y < 20; ++y)
            QCOMPARE(pixel(empty, x, y), base());
    }

    // The bar gets 170 pixels, also with a default font of "any stretch".
    int expected = QFontMetrics(QFont()).horizontalAdvance(QStringLiteral("99999.0Wh")) + 174;
    // The 174 pixels are the 170 of the bar and the 4 that barRect() leaves free. A quarter of the
    // screen's width is the upper limit, so on a small screen the limit is the expected width;
    // without a screen there is none.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        expected = qMin(expected, screen->availableGeometry().width() / 4);
    QCOMPARE(EnergyItemDelegate::preferredWidth(), expected);
}

void TestEnergyColumns::colourTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QColor>("colour");
    // The scheme knows this style, so its colour is used. The other rows fall through to a colour
    // name, or to an invalid colour if the text is no name either.
    QTest::newRow("style of the scheme") << "MetricEnergy" << QColor(0, 128, 0);
    QTest::newRow("region style of the default scheme") << "Region0" << QColor(31, 119, 180);
    QTest::newRow("colour name") << "red" << QColor(Qt::red);
    QTest::newRow("hexadecimal") << "#102030" << QColor(0x10, 0x20, 0x30);
    // A style the scheme lacks is read as a colour name, which it is not.
    QTest::newRow("style missing from the scheme") << "MetricMemory" << QColor();
    QTest::newRow("neither") << "NoSuchStyle" << QColor();
    QTest::newRow("empty") << "" << QColor();
}

void TestEnergyColumns::colourTexts()
{
    QFETCH(QString, text);
    Scrivel::ColorScheme scheme = Scrivel::ColorScheme::defaultScheme();
    // The format has two different colours. Expecting (0, 128, 0) for "MetricEnergy" shows that
    // the first is read and not the yellow one.
    scheme.setFormatFor(Scrivel::C_METRIC_ENERGY, Scrivel::Format(QColor(0, 128, 0), QColor(Qt::yellow)));
    QTEST(EnergyDataModel::colourFromText(text, scheme), "colour");

    MetricDefinitions definitions;
    Metric metric(QStringLiteral("rapl_energy"), 0);
    metric.setColour(text);
    definitions.addMetric(metric);
    EnergyDataModel energy;
    energy.setColourFromMetric(QStringLiteral("rapl_energy"), definitions, scheme);
    QTEST(energy.colour(0), "colour");
    QTEST(energy.colour(1), "colour");
    // No "rapl_power" is defined here. A metric that is not found resets both colours to invalid
    // ones, so the colour set just before does not linger.
    energy.setColourFromMetric(QStringLiteral("rapl_power"), definitions, scheme);
    QCOMPARE(energy.colour(0), QColor());
    QCOMPARE(energy.colour(1), QColor());
}

void TestEnergyColumns::metricLevels_data()
{
    QTest::addColumn<QString>("variable");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("levels");
    QTest::addColumn<bool>("functionColumns");
    QTest::newRow("unset") << "" << "" << QStringList() << false;
    QTest::newRow("function") << "ORQ_ENERGY_METRIC_LEVEL" << "function" << QStringList{"function"} << true;
    QTest::newRow("line and function") << "ORQ_ENERGY_METRIC_LEVEL" << "line|function"
                                       << QStringList{"line", "function"} << true;
    // The level must be exactly "function": capitals and blanks make it another level, though the
    // list still keeps the text as it was given.
    QTest::newRow("capital F") << "ORQ_ENERGY_METRIC_LEVEL" << "Function" << QStringList{"Function"} << false;
    // The value is split at each "|" and empty parts stay in the list, so "line||function" has
    // three entries. The third is enough for the function columns.
    QTest::newRow("empty parts kept") << "MORVANE_ENERGY_METRIC_LEVEL" << "line||function"
                                      << QStringList{"line", "", "function"} << true;
    QTest::newRow("blanks are not trimmed") << "ORQ_ENERGY_METRIC_LEVEL" << "line| function"
                                            << QStringList{"line", " function"} << false;
}

void TestEnergyColumns::metricLevels()
{
    QFETCH(QString, variable);
    QFETCH(QString, value);
    // An empty variable name marks the row in which nothing is set. The temporary byte arrays live
    // until the end of the call, so the pointers passed to it remain valid.
    if (!variable.isEmpty())
        sc_setenv(variable.toLatin1().constData(), value.toLatin1().constData(), 1);
    const QStringList levels = EnergyColumns::metricLevels();
    QTEST(levels, "levels");
    QTEST(EnergyColumns::hasFunctionLevel(levels), "functionColumns");

    // The KYR_ form, even empty, takes precedence.
    sc_setenv("KYR_ENERGY_METRIC_LEVEL", "", 1);
    // In most rows another variable is still set at this point, in some to "function". The empty
    // KYR_ value counts as set and hides it, so no function level is left.
    QVERIFY(!EnergyColumns::hasFunctionLevel(EnergyColumns::metricLevels()));
}

void TestEnergyColumns::powerTexts_data()
{
    QTest::addColumn<double>("watts");
    QTest::addColumn<QString>("text");
    // A power of 0 gives an empty text and not "<0.1 W", unlike an energy of 0. The limit itself,
    // 0.1, is already written as a number.
    QTest::newRow("zero") << 0.0 << "";
    QTest::newRow("below 0.1") << 0.05 << "<0.1 W";
    QTest::newRow("0.1") << 0.1 << "0.1 W";
    QTest::newRow("one decimal") << 12.34 << "12.3 W";
    QTest::newRow("large") << 123456.78 << "123456.8 W";
}

void TestEnergyColumns::powerTexts()
{
    QFETCH(double, watts);
    QTEST(EnergyColumns::powerText(watts), "text");
}

void TestEnergyColumns::cellsOverATree_data()
{
    QTest::addColumn<int>("scope");
    QTest::addColumn<bool>("inclusive");
    QTest::addColumn<double>("joules");
    QTest::addColumn<double>("totalJoules");
    QTest::addColumn<double>("powerSum");
    // Windows of 500 ms: energy = power sum x 0.5.
    QTest::newRow("self, all threads") << 0 << false << 20.0 << 80.0 << 40.0;
    QTest::newRow("child, all threads") << 0 << true << 40.0 << 80.0 << 80.0;
    QTest::newRow("self, OpenMP scope") << 1 << false << 20.0 << 80.0 << 40.0;
    // Scope 2 reads the main threads' powers: 10 x 0.5 = 5 J of 40 x 0.5 = 20 J. The share is 25 %
    // as in scope 0, so only the absolute values tell the two scopes apart.
    QTest::newRow("self, main threads") << 2 << false << 5.0 << 20.0 << 10.0;
    QTest::newRow("child, main threads") << 2 << true << 10.0 << 20.0 << 20.0;
}

void TestEnergyColumns::cellsOverATree()
{
    QFETCH(int, scope);
    QFETCH(bool, inclusive);
    QFETCH(double, joules);
    QFETCH(double, totalJoules);
    QFETCH(double, powerSum);
    EnergyTree tree;
    QVERIFY(tree.work && tree.idle);
    const auto profile = profileWithEnergyColour(QStringLiteral("blue"));
    EnergyColumns::Context context;
    context.profile = profile.get();
    // The window length is the run's duration over the number of samples, 2000 / 4 = 500 ms. These
    // numbers are independent of the two windows merged in the tree.
    context.numSamples = 4;
    context.runDurationMs = 2000;
    context.scope = scope;
    QCOMPARE(context.windowLengthMs(), 500.0);

    const QVariant cell = EnergyColumns::energyCell(*tree.work, *tree.root, context, inclusive);
    QCOMPARE(cell.typeName(), "EnergyDataModel");
    const EnergyDataModel energy = cell.value<EnergyDataModel>();
    QCOMPARE(energy.value(), joules);
    QCOMPARE(energy.total(), totalJoules);
    QCOMPARE(energy.unit(), int(EnergyDataModel::Joules));
    QCOMPARE(energy.valueIn(EnergyDataModel::Percent), 100 * joules / totalJoules);
    // The name carries a prefix for self or child, yet the colour is found under the plain
    // "rapl_energy", the one metric the profile defines.
    QCOMPARE(energy.name(), inclusive ? QStringLiteral("child_rapl_energy") : QStringLiteral("self_rapl_energy"));
    QCOMPARE(energy.colour(0), QColor(Qt::blue));

    // Power: the power sum over the row's time truncated to an integer.
    const double time = inclusive ? tree.work->childTime(scope) : tree.work->selfTime(scope);
    // powerCell() divides by whole time units, so the test truncates in the same way. A time below
    // 1 becomes 0 and gives an invalid variant instead of a division by zero.
    const qint64 n = qint64(time);
    // "work" has no callees: no child time, so no child power.
    QCOMPARE(n > 0, !inclusive);
    const QVariant powerCell = EnergyColumns::powerCell(*tree.work, scope, inclusive);
    if (n == 0) {
        QVERIFY(!powerCell.isValid());
    } else {
        QCOMPARE(powerCell.toString(), QString::number(powerSum / double(n), 'f', 1) + QStringLiteral(" W"));
    }

    // A row without energy in the scope has an empty cell, and so has one
    // whose tree has none.
    QVERIFY(!EnergyColumns::energyCell(*tree.idle, *tree.root, context, true).isValid());
    // "work" has energy here, but a root without metrics offers no total to relate it to, so the
    // cell stays empty.
    MultiSamplePSVModelRootItem emptyRoot;
    QVERIFY(!EnergyColumns::energyCell(*tree.work, emptyRoot, context, inclusive).isValid());
}

void TestEnergyColumns::cellsWithoutAProfile()
{
    EnergyTree tree;
    const EnergyColumns::Context gone = EnergyColumns::Context::fromSelection(nullptr, 0);
    QCOMPARE(gone.profile, nullptr);
    // Without a profile the window length is 0, and energyCell() then returns an invalid variant
    // although the tree holds powers.
    QCOMPARE(gone.windowLengthMs(), 0.0);
    QVERIFY(!EnergyColumns::energyCell(*tree.work, *tree.root, gone, false).isValid());
    // A selection without a profile, and one whose profile was deleted.
    ProfilerDataSelection selection(nullptr, nullptr, nullptr);
    QCOMPARE(EnergyColumns::Context::fromSelection(&selection, 2).profile, nullptr);
    auto profile = profileWithEnergyColour(QStringLiteral("red"));
    selection.setProfilerData(profile.get());
    QCOMPARE(EnergyColumns::Context::fromSelection(&selection, 2).profile, profile.get());
    QCOMPARE(EnergyColumns::Context::fromSelection(&selection, 2).scope, 2);
    // The selection does not own the profile. Once the profile is deleted, a new context must find
    // null and not the old address.
    profile.reset();
    QCOMPARE(EnergyColumns::Context::fromSelection(&selection, 2).profile, nullptr);
    // Powers need no profile.
    QCOMPARE(EnergyColumns::selfPowerSum(*tree.idle, 0), 0.08);
    // "idle" has no main thread metrics, and a missing map sums to 0.
    QCOMPARE(EnergyColumns::selfPowerSum(*tree.idle, 2), 0.0);
}

void TestEnergyColumns::sortOrders()
{
    EnergyTree tree;
    // Energies compare at a window length of 1: work 40 before idle 0.08.
    QVERIFY(EnergyColumns::lessSelfEnergy(*tree.idle, *tree.work, 0));
    QVERIFY(!EnergyColumns::lessSelfEnergy(*tree.work, *tree.idle, 0));
    // An item is not less than itself. Sorting needs such a strict order, or equal rows would make
    // the comparison contradict itself.
    QVERIFY(!EnergyColumns::lessSelfEnergy(*tree.work, *tree.work, 0));
    // In scope 2 "idle" has no child power and counts as 0, which puts it before "work" with 20.
    QVERIFY(EnergyColumns::lessInclusiveEnergy(*tree.idle, *tree.work, 2));
    QCOMPARE(EnergyColumns::lessSelfPower(*tree.idle, *tree.work, 0),
             EnergyColumns::selfPower(*tree.idle, 0) < EnergyColumns::selfPower(*tree.work, 0));
    // Makes sure that the comparison above is not one of two empty powers.
    QVERIFY(EnergyColumns::selfPower(*tree.work, 0) > 0);
    QVERIFY(!EnergyColumns::lessInclusivePower(*tree.work, *tree.work, 0));
}

CORVETH_TEST_MAIN(TestEnergyColumns)
#include "tst_energycolumns.moc"
