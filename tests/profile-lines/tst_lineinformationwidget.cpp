// The line information panel over profiles made in code, and its
// percentage sections: titles and rows for one line and for a range, the
// reasons shown for empty tables, the instruction mix with its footnote,
// the regions note, footnote markers and the painted bars.

#include "profiler/gui/profilerdataselection.h"
#include "profiler/gui/source/fileprofilemodel.h"
#include "profiler/gui/source/instructionsperlinedatamodel.h"
#include "profiler/gui/source/instructionsperlinewidget.h"
#include "profiler/gui/source/lineinformationwidget.h"
#include "testmain.h"
#include "tests/profile-lines/linesprofile.h"

#include <QAbstractItemDelegate>
#include <QLabel>
#include <QPainter>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

// Checks the texts, percentages and visibility that the panel and its sections give against
// literal values worked out from small profiles. A case that needs a profile builds a Session, in
// which gathered data feeds a selection and the selection feeds the panel; it then calls
// setLines() and reads the breakdown, instruction and stall models. The cases about a section
// alone fill an InstructionsPerLineDataModel by hand and need no profile. The source files are
// written once into m_dir, and the cases ask for lines by paths below it, so initTestCase() has to
// succeed first.
class LineInformationWidgetTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void footnoteMarkersAndReasons();
    void sectionShowsTitleRowsOrReason();
    void barsArePercentagesOfTheCell_data();
    void barsArePercentagesOfTheCell();
    void oneSampledLine();
    void rangeOfLines();
    void linesCountEachSampleOnce_data();
    void linesCountEachSampleOnce();
    void linesWithoutTime();
    void instructionReasons_data();
    void instructionReasons();
    void lineWithGpuSamplesOnly();

private:
    QString file(const char *name) const { return m_dir.filePath(QString::fromLatin1(name)); }
    // The order of the members matters: they are destroyed from the last to the first, so the
    // panel goes before the selection it was given and the selection before the profile it points
    // to. The objects live on the heap, so those raw pointers stay valid when a Session is moved
    // out of a function.
    struct Session
    {
        std::unique_ptr<ProfilerData> profile;
        std::unique_ptr<ProfilerDataSelection> selection;
        std::unique_ptr<LineInformationWidget> panel;
    };
    Session session(std::unique_ptr<ProfilerData> profile);
    Session linesSession(bool withBranch = true, QString (*shape)(const QString &, int) = LinesProfile::tree);
    static QStringList rowTexts(const InstructionsPerLineDataModel *model, int column);

    QTemporaryDir m_dir;
};

void LineInformationWidgetTest::initTestCase()
{
    QVERIFY2(LinesProfile::readerIsInput(), "the categories were made before the list of reads was set");
    QVERIFY(m_dir.isValid());
    QVERIFY(TestProfiles::writeSources(m_dir.path()));
}

// Accepts a null profile: the selection then gets no data and the panel is still made. The failure
// is left to the caller, which has to check s.profile itself, as QVERIFY returns without a value
// and cannot be used in a function that returns a Session.
LineInformationWidgetTest::Session LineInformationWidgetTest::session(std::unique_ptr<ProfilerData> profile)
{
    Session s;
    s.profile = std::move(profile);
    s.selection = std::make_unique<ProfilerDataSelection>(nullptr, nullptr, nullptr);
    if (s.profile)
        s.selection->setProfilerData(s.profile.get());
    s.panel = std::make_unique<LineInformationWidget>(nullptr);
    s.panel->setProfile(s.selection.get());
    return s;
}

// Gathers the lines profile in the given shape; without the branch metric, the instruction table
// has a reason to show instead of rows. A failed gather is printed as a warning and leaves
// s.profile null, which the callers' QVERIFY then catches.
LineInformationWidgetTest::Session LineInformationWidgetTest::linesSession(bool withBranch,
                                                                         QString (*shape)(const QString &, int))
{
    QString error;
    // The empty string stands where lineWithGpuSamplesOnly() passes its GPU tree, so these
    // sessions have none.
    std::unique_ptr<ProfilerData> profile = LinesProfile::gather(m_dir.path(), withBranch, &error, QString(), shape);
    if (!profile)
        qWarning("%s", qPrintable(error));
    return session(std::move(profile));
}

// Reads one column from top to bottom as text: column 0 holds the names with their footnote
// markers, column 1 the percentages rounded to one decimal. Column 2 holds the unrounded number
// for the bar and is read directly where a case needs it.
QStringList LineInformationWidgetTest::rowTexts(const InstructionsPerLineDataModel *model, int column)
{
    QStringList texts;
    for (int row = 0; row < model->rowCount(); ++row)
        texts << model->index(row, column).data().toString();
    return texts;
}

// Covers the two things a model shows besides its rows, and how they exclude each other: setting
// rows clears the reason, and setting a reason clears the rows. A new model already has a reason,
// number 3, before anything is set.
void LineInformationWidgetTest::footnoteMarkersAndReasons()
{
    InstructionsPerLineDataModel model;
    QCOMPARE(model.noDataReason(), 3);
    QList<InstructionsPerLineRow> rows;
    for (int i = 0; i < 6; ++i)
        rows.append(InstructionsPerLineRow());
    // Row 1 is left without a note on purpose. It gets an empty marker and uses none up, so row 2
    // takes the second marker, not the third. The five notes also outnumber the three symbols: the
    // fourth and fifth, on rows 4 and 5, start again with the symbols doubled.
    for (int i : {0, 2, 3, 4, 5})
        rows[i].footnote = QStringLiteral("note %1").arg(i);
    model.setRows(rows);
    QCOMPARE(model.noDataReason(), 0);
    const QStringList markers{"*", "", QString(QChar(0x2020)), QString(QChar(0x2021)), "**",
                              QString(2, QChar(0x2020))};
    for (int row = 0; row < rows.size(); ++row)
        QCOMPARE(model.footnoteMarker(row), markers.at(row));

    // The position in this list is the number of the reason. Numbers 0 and 7, on either side of
    // the ones that have a text, give an empty string.
    const QStringList reasons{"", "No time was measured on this line.", "No time was measured on these lines.",
                              "Line metrics were not collected for this profile.",
                              "CPU instruction metrics are not supported on this platform.",
                              "Warp stall reasons were not collected for this profile: CUDA kernel analysis (PC "
                              "sampling) was disabled.",
                              "The chosen row has no source line.", ""};
    for (int reason = 0; reason < reasons.size(); ++reason) {
        // The first pass sets reason 0 while the reason is already 0 and six rows are present, so
        // the rows have to go even when the number does not change.
        model.setNoDataReason(reason);
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(model.noDataReasonText(), reasons.at(reason));
    }
}

// Takes one section through its states in turn: no title, a title, rows without a note, rows with
// one, a reason, and nothing at all. The steps build on each other, since the section follows the
// same model throughout.
void LineInformationWidgetTest::sectionShowsTitleRowsOrReason()
{
    InstructionsPerLineDataModel model;
    InstructionsPerLineWidget section(&model, nullptr);
    QVERIFY(section.titleLabel()->isHidden());
    model.setTitle(QStringLiteral("a <i>b</i>"));
    QVERIFY(!section.titleLabel()->isHidden());
    // The title is used as markup: its own tags are kept and the whole is wrapped in strong. A
    // caller that puts plain text into a title has to keep this in mind; footnotes are treated the
    // other way round.
    QCOMPARE(section.titleLabel()->text(), QStringLiteral("<strong>a <i>b</i></strong>"));

    InstructionsPerLineRow plain;
    plain.name = QStringLiteral("Branch");
    plain.percent = 12.34;
    plain.colour = Qt::red;
    plain.toolTip = QStringLiteral("tip");
    model.setRows({plain});
    QVERIFY(section.helpLabel()->isHidden());
    QVERIFY(!section.table()->isHidden());
    QCOMPARE(model.index(0, 1).data().toString(), QStringLiteral("12.3%"));
    // The bar column keeps the full 12.34 while the text column shows 12.3%, so the bar's length
    // does not suffer from the rounding.
    QCOMPARE(model.index(0, 2).data().toDouble(), 12.34);
    QCOMPARE(model.index(0, 1).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    QVERIFY(!model.index(0, 0).data(Qt::ForegroundRole).isValid());
    // 130 is Qt::AlignRight (2) plus Qt::AlignVCenter (128).
    QCOMPARE(model.index(0, 1).data(Qt::TextAlignmentRole).toInt(), 130);
    QCOMPARE(model.index(0, 2).data(Qt::ToolTipRole).toString(), QStringLiteral("tip"));

    InstructionsPerLineRow noted = plain;
    noted.footnote = QStringLiteral("<b>literal</b>");
    // The noted row is the second, yet its note gets the first marker, because the row above it
    // has none.
    model.setRows({plain, noted});
    QVERIFY(!section.helpLabel()->isHidden());
    QCOMPARE(section.helpLabel()->text(), QStringLiteral("* <b>literal</b>"));
    // The plain format is what keeps tags in a footnote visible as typed instead of turning them
    // into bold text.
    QCOMPARE(section.helpLabel()->textFormat(), Qt::PlainText);

    // The help label serves both footnotes and reasons, so the reason replaces the note shown
    // before it, and the table is hidden.
    model.setNoDataReason(1);
    QVERIFY(section.table()->isHidden());
    QCOMPARE(section.helpLabel()->text(), QStringLiteral("No time was measured on this line."));
    // An empty set of rows is not a reason: the text of the previous reason has to disappear,
    // while the label itself stays shown.
    model.setRows({});
    QVERIFY(!section.helpLabel()->isHidden());
    QVERIFY(section.helpLabel()->text().isEmpty());
    QCOMPARE(section.columnWidths().size(), 2);
}

// The cell is 100 pixels wide, so a percentage is also a width in pixels. A value of 33.3 has to
// give 33 fully red pixels, and 150 has to run 50 pixels past the cell, as the delegate does not
// cut the bar off.
void LineInformationWidgetTest::barsArePercentagesOfTheCell_data()
{
    QTest::addColumn<double>("percent");
    QTest::addColumn<int>("redWidth");
    QTest::newRow("full") << 100.0 << 100;
    QTest::newRow("none") << 0.0 << 0;
    QTest::newRow("past the cell") << 150.0 << 150;
    QTest::newRow("a third") << 33.3 << 33;
}

void LineInformationWidgetTest::barsArePercentagesOfTheCell()
{
    QFETCH(double, percent);
    QFETCH(int, redWidth);
    InstructionsPerLineDataModel model;
    InstructionsPerLineWidget section(&model, nullptr);
    InstructionsPerLineRow row;
    row.percent = percent;
    row.colour = Qt::red;
    model.setRows({row});
    // The delegate is taken from the table and called directly, so the table need not be shown and
    // its column widths have no influence.
    QAbstractItemDelegate *bar = section.table()->itemDelegateForColumn(2);
    QVERIFY(bar);
    // Twice as wide as the cell, to leave room for the bar that runs past it.
    QImage image(200, 21, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The enclosing block ends the painter before the pixels are read.
        QPainter painter(&image);
        QStyleOptionViewItem option;
        option.rect = QRect(0, 0, 100, 21);
        bar->paint(&painter, option, model.index(0, 2));
    }
    // Counts along row 10, the middle of the 21. A pixel counts just when it is exactly red, so
    // one blended with the white background at the bar's end would not be included.
    int red = 0;
    for (int x = 0; x < image.width(); ++x)
        red += image.pixelColor(x, 10) == QColor(Qt::red);
    QCOMPARE(red, redWidth);
    // Half the row high (11 of 21 rows), centred: rows 5 to 15.
    if (redWidth) {
        QVERIFY(image.pixelColor(0, 4) != QColor(Qt::red));
        QCOMPARE(image.pixelColor(0, 5), QColor(Qt::red));
        QCOMPARE(image.pixelColor(0, 15), QColor(Qt::red));
        QVERIFY(image.pixelColor(0, 16) != QColor(Qt::red));
    }
}

void LineInformationWidgetTest::oneSampledLine()
{
    Session s = linesSession();
    QVERIFY(s.profile);
    LineInformationWidget &panel = *s.panel;
    QVERIFY(!panel.isEnabled());
    // Asked for before any line is chosen: the request has to survive setLines() on a line that
    // has time. linesWithoutTime() checks that the same request shows nothing on a line without
    // time.
    panel.setRegionsNotIncludedMessageVisible(true);
    panel.setLines(file("compute.c"), 8, 8);
    QVERIFY(panel.isEnabled());
    QVERIFY(panel.isRegionsNotIncludedMessageVisible());
    QCOMPARE(panel.windowTitle(), QStringLiteral("Time spent on line 8"));
    QCOMPARE(panel.breakdownModel()->title(), QStringLiteral("Breakdown of the 75.0% time spent on this line:"));
    QCOMPARE(rowTexts(panel.breakdownModel(), 0), QStringList({"Executing instructions", "Calling functions"}));
    // These are shares of the line's own time, not of the run: two thirds of 75.0% is 50% of the
    // run executing, and the remaining third is 25% in called functions.
    QCOMPARE(rowTexts(panel.breakdownModel(), 1), QStringList({"66.7%", "33.3%"}));

    // The line metrics of the loop body, against its time executing.
    const InstructionsPerLineDataModel *mix = panel.instructionModel();
    QCOMPARE(mix->title(), QStringLiteral("Time in instructions executed:"));
    QCOMPARE(rowTexts(mix, 0), QStringList({"Scalar floating-point", "Vector floating point", "Scalar integer",
                                            "Vector integer", "Memory access*", "Branch", "Other instructions"}));
    // The instruction rows are measured against the line's executing samples alone, so the time in
    // the functions it calls does not dilute them. The check for a positive value also guards the
    // divisions below.
    const double exec = s.selection->fileProfileModel(file("compute.c"))->cpuTimeGlyphData(8).selfSamples;
    QVERIFY(exec > 0);
    QCOMPARE(mix->index(0, 2).data().toDouble(), 4 * 100 / exec);
    QCOMPARE(mix->index(4, 2).data().toDouble(), 2 * 100 / exec);
    // QCOMPARE allows doubles a relative tolerance, which is nothing at zero, so the value has to
    // be exactly 0.
    QCOMPARE(mix->index(2, 2).data().toDouble(), 0.0);
    QCOMPARE(mix->index(4, 1).data(Qt::ForegroundRole).value<QColor>(), QColor(0, 255, 0));
    QCOMPARE(mix->index(0, 1).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    // The memory row holds 2 units of 100 / exec. One is implicit access made by other
    // instructions, so the explicit part in the footnote is 2 - 1 = 1 unit. As the implicit unit
    // is also counted in its own category, the rows of the mix need not add up to 100%.
    const QString implicit = QString::number(100 / exec, 'f', 1);
    QCOMPARE(panel.instructionSection()->helpLabel()->text(),
             QStringLiteral("* %1% memory access instructions, %2% implicit memory accesses in other instructions, "
                            "also counted in their categories")
                 .arg(QString::number(2 * 100 / exec - 100 / exec, 'f', 1), implicit));
    QVERIFY(!panel.instructionSection()->isHidden());
    // No GPU tree: no stall section.
    QVERIFY(panel.stallModel()->title().isEmpty());
    QCOMPARE(panel.stallModel()->rowCount(), 0);
}

void LineInformationWidgetTest::rangeOfLines()
{
    Session s = linesSession();
    QVERIFY(s.profile);
    s.panel->setLines(file("compute.c"), 5, 7);
    QCOMPARE(s.panel->windowTitle(), QStringLiteral("Time spent on lines 5-7"));
    // Line 7 counts once, its time all in what it calls.
    QCOMPARE(s.panel->breakdownModel()->title(),
             QStringLiteral("Breakdown of the 75.0% time spent on these lines:"));
    QCOMPARE(rowTexts(s.panel->breakdownModel(), 1), QStringList({"0.0%", "100.0%"}));
    // Nothing executed on the lines: the mix stays empty.
    QVERIFY(s.panel->instructionModel()->title().isEmpty());
    QCOMPARE(s.panel->instructionModel()->rowCount(), 0);
}

// A sample counts once on the chosen lines, however many of its frames lie
// on them: executing where its frame there is its line's outermost (its
// innermost frame), calling otherwise. One line keeps its own figures.
namespace {

// The shapes of the lines profile the panel's cases read.
using Shape = QString (*)(const QString &, int);
// Indexed by ShapeIndex, so both lists have to keep the same order. The test rows carry the index
// as an int.
const Shape kShapes[] = {LinesProfile::tree, LinesProfile::regionTree, LinesProfile::readerTree};
enum ShapeIndex { Lines, Region, Reader };

} // namespace

void LineInformationWidgetTest::linesCountEachSampleOnce_data()
{
    QTest::addColumn<int>("shape");
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<QString>("share");
    QTest::addColumn<QStringList>("rows");
    // The lines profile: line 7 calls line 8 on every path of its time.
    QTest::newRow("loop body") << int(Lines) << "compute.c" << 8 << 8 << "75.0" << QStringList{"66.7%", "33.3%"};
    QTest::newRow("recursion") << int(Lines) << "compute.c" << 7 << 7 << "75.0" << QStringList{"0.0%", "100.0%"};
    QTest::newRow("call and body") << int(Lines) << "compute.c" << 7 << 8 << "75.0"
                                   << QStringList{"66.7%", "33.3%"};
    QTest::newRow("whole file") << int(Lines) << "compute.c" << 1 << 120 << "75.0" << QStringList{"66.7%", "33.3%"};
    QTest::newRow("main and the file it calls") << int(Lines) << "main.c" << 1 << 12 << "100.0"
                                                << QStringList{"0.0%", "100.0%"};
    // The region: line 5 calls line 7, which calls back into main.c.
    QTest::newRow("region") << int(Region) << "compute.c" << 5 << 5 << "87.5" << QStringList{"0.0%", "100.0%"};
    // Of the run, 75% executes here and 12.5% is in calls: 75 / 87.5 is 85.7% and 12.5 / 87.5 is
    // 14.3%.
    QTest::newRow("its loop body") << int(Region) << "compute.c" << 7 << 7 << "87.5"
                                   << QStringList{"85.7%", "14.3%"};
    QTest::newRow("region and body") << int(Region) << "compute.c" << 5 << 7 << "87.5"
                                     << QStringList{"85.7%", "14.3%"};
    QTest::newRow("call back") << int(Region) << "main.c" << 4 << 4 << "6.3" << QStringList{"100.0%", "0.0%"};
    QTest::newRow("main through the call back") << int(Region) << "main.c" << 1 << 12 << "100.0"
                                                << QStringList{"6.3%", "93.8%"};
    // The reader on line 7, I/O by the environment's list, executes its
    // helper's time on line 8 (I/O claims its callees'): together they hold
    // it once, as executing, and with main's line the reader's time is
    // main's call.
    QTest::newRow("reader") << int(Reader) << "main.c" << 7 << 7 << "75.0" << QStringList{"100.0%", "0.0%"};
    QTest::newRow("its helper") << int(Reader) << "main.c" << 8 << 8 << "50.0" << QStringList{"100.0%", "0.0%"};
    // The helper's 50.0 is part of the reader's 75.0, so the two lines together stay at 75.0
    // instead of reaching 125.0.
    QTest::newRow("reader and helper") << int(Reader) << "main.c" << 7 << 8 << "75.0"
                                       << QStringList{"100.0%", "0.0%"};
    QTest::newRow("main, reader and helper") << int(Reader) << "main.c" << 1 << 12 << "100.0"
                                             << QStringList{"75.0%", "25.0%"};
}

void LineInformationWidgetTest::linesCountEachSampleOnce()
{
    QFETCH(int, shape);
    QFETCH(QString, file);
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(QString, share);
    QFETCH(QStringList, rows);
    Session s = linesSession(true, kShapes[shape]);
    QVERIFY(s.profile);
    // The fetched column named file hides the member function file(), so the path is made from
    // m_dir here.
    s.panel->setLines(m_dir.filePath(file), first, last);
    const QString title = first == last ? QStringLiteral("Breakdown of the %1% time spent on this line:")
                                        : QStringLiteral("Breakdown of the %1% time spent on these lines:");
    QCOMPARE(s.panel->breakdownModel()->title(), title.arg(share));
    QCOMPARE(rowTexts(s.panel->breakdownModel(), 1), rows);
}

// Goes through the ways to have nothing to show, on one panel and in sequence, so each choice also
// has to clear what the one before it left behind.
void LineInformationWidgetTest::linesWithoutTime()
{
    Session s = linesSession();
    QVERIFY(s.profile);
    s.panel->setRegionsNotIncludedMessageVisible(true);
    s.panel->setLines(file("compute.c"), 2, 2);
    QVERIFY(!s.panel->isEnabled());
    QVERIFY(!s.panel->isRegionsNotIncludedMessageVisible());
    QCOMPARE(s.panel->windowTitle(), QStringLiteral("Time spent on line 2"));
    QCOMPARE(s.panel->breakdownSection()->helpLabel()->text(), QStringLiteral("No time was measured on this line."));
    s.panel->setLines(file("compute.c"), 2, 3);
    QCOMPARE(s.panel->breakdownSection()->helpLabel()->text(),
             QStringLiteral("No time was measured on these lines."));
    s.panel->setLines(QString(), 0, 0);
    QVERIFY(s.panel->breakdownSection()->helpLabel()->text().isEmpty());
    // A file the profile does not know, and a selection that is gone.
    s.panel->setLines(file("other.c"), 7, 7);
    QCOMPARE(s.panel->breakdownModel()->rowCount(), 0);
    // The panel outlives its selection here and has to notice that it is gone instead of following
    // the old pointer. The window title still names the line asked for; just the figures are
    // missing.
    s.selection.reset();
    s.panel->setLines(file("compute.c"), 8, 8);
    QCOMPARE(s.panel->breakdownModel()->rowCount(), 0);
    QCOMPARE(s.panel->windowTitle(), QStringLiteral("Time spent on line 8"));
}

// Read the flag by its use: true picks the CpuOnly profile, whose line metrics are absent, and
// false picks the lines profile without its branch metric.
void LineInformationWidgetTest::instructionReasons_data()
{
    QTest::addColumn<bool>("lineMetrics");
    QTest::addColumn<QString>("help");
    QTest::newRow("no line metrics") << true << "Line metrics were not collected for this profile.";
    QTest::newRow("no branch metric") << false << "CPU instruction metrics are not supported on this platform.";
}

void LineInformationWidgetTest::instructionReasons()
{
    QFETCH(bool, lineMetrics);
    QFETCH(QString, help);
    QString error;
    Session s = lineMetrics ? session(TestProfiles::gather(TestProfiles::CpuOnly, m_dir.path(), &error))
                            : linesSession(false);
    QVERIFY2(s.profile, qPrintable(error));
    s.panel->setLines(file("compute.c"), lineMetrics ? 7 : 8, lineMetrics ? 7 : 8);
    QVERIFY(s.panel->isEnabled());
    QCOMPARE(s.panel->instructionModel()->title(), QStringLiteral("Time in instructions executed:"));
    QCOMPARE(s.panel->instructionModel()->rowCount(), 0);
    QCOMPARE(s.panel->instructionSection()->helpLabel()->text(), help);
}

// A line known to the GPU tree alone still enables the panel, but turns it over to the stall
// section: the window title changes, the breakdown is empty and the instruction section is hidden.
void LineInformationWidgetTest::lineWithGpuSamplesOnly()
{
    // One kernel at k.cu:20 whose warps wait for execution dependencies.
    const QString gpu = QStringLiteral(
        "<gpu-profile process-hits=\"2\" kernel-hits=\"2\" exec_dep=\"3\">"
        "<node function=\"/opt/app/bin/solver\" special=\"program\" process-hits=\"2\" kernel-hits=\"2\" exec_dep=\"3\">"
        "<node function=\"launch\" file=\"main.cu\" line=\"7\" process-hits=\"2\" kernel-hits=\"2\" exec_dep=\"3\">"
        "<node function=\"kernelA\" file=\"k.cu\" line=\"20\" special=\"cuda\" process-hits=\"2\" kernel-hits=\"2\" "
        "exec_dep=\"3\"/></node></node></gpu-profile>");
    QString error;
    // Calls gather() directly, as linesSession() has no way to pass a GPU tree. The CPU side is
    // the usual lines profile, which has no frame in k.cu.
    Session s = session(LinesProfile::gather(m_dir.path(), true, &error, gpu));
    QVERIFY2(s.profile, qPrintable(error));
    QVERIFY(s.selection->gpuPsvRootItem());
    s.panel->setLines(QStringLiteral("k.cu"), 20, 20);
    QVERIFY(s.panel->isEnabled());
    QCOMPARE(s.panel->windowTitle(), QStringLiteral("Warp stall reasons on line 20"));
    QVERIFY(s.panel->breakdownModel()->title().isEmpty());
    QCOMPARE(s.panel->breakdownModel()->rowCount(), 0);
    QVERIFY(s.panel->instructionSection()->isHidden());
    const InstructionsPerLineDataModel *stalls = s.panel->stallModel();
    // Weight 3 in each of 4 windows against 4 windows of 4 processes.
    QCOMPARE(stalls->title(), QStringLiteral("Warp stalls on this line (75.0% of the time):"));
    QVERIFY(stalls->rowCount() > 1);
    // Every weight is an execution dependency: that row has it all.
    QStringList shares = rowTexts(stalls, 1);
    // Reasons with no weight keep their row at 0.0% and are not left out, so all rows but one have
    // to show that text.
    QCOMPARE(shares.count(QStringLiteral("100.0%")), 1);
    QCOMPARE(shares.count(QStringLiteral("0.0%")), stalls->rowCount() - 1);
    s.panel->setLines(QStringLiteral("k.cu"), 19, 21);
    QCOMPARE(s.panel->windowTitle(), QStringLiteral("Warp stall reasons on lines 19-21"));
    QVERIFY(s.panel->stallModel()->title().startsWith(QStringLiteral("Warp stalls on these lines (")));
}

CORVETH_TEST_MAIN(LineInformationWidgetTest)

#include "tst_lineinformationwidget.moc"
