// The rich texts of time glyphs: tooltips of every kind for each site, with
// and without the profiler's wording object, group and separator lines,
// the rescaling note, the share summaries inline and as table rows with the
// uncategorised remainder, and the escaping of region names taken from a
// profile.

#include "glyphtesting.h"
#include "profiler/data/profile/glyphs/cputimeglyphdata.h"
#include "profiler/data/profile/glyphs/gpumemorytransfertimeglyphdata.h"
#include "profiler/data/profile/glyphs/gputimeglyphdata.h"
#include "profiler/data/profile/glyphs/regionstimeglyphdata.h"
#include "profiler/data/profile/orqnomenclature.h"
#include "profiler/gui/categories/applicationactivitycategoryphylum.h"
#include "profiler/gui/categories/gpumemorytransfercategoryphylum.h"
#include "profiler/gui/categories/gpustallreasoncategoryphylum.h"
#include "profiler/gui/categories/regionscategoryphylum.h"
#include "profiler/gui/categories/timeglyphdatacategoryinfo.h"
#include "testmain.h"

#include <QTest>

using namespace GlyphTesting;

namespace {

// One tooltip line. Its closing break is five characters long, which is what chopped(5) and mid(5)
// further down take off.
const QString nowrap = QStringLiteral("<span style=\"white-space: nowrap\">%1</span><br/>");
// Put in front of the member lines of a group, inside the span.
const QString indent = QStringLiteral("&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;");

// The expected markup of a coloured percentage; the percent sign belongs to the text after it. The
// colour is looked up in the category info, so the tests do not depend on particular colour
// values. Both arguments go into one arg() call, which fills the two places in a single pass.
QString coloured(CategoryRef category, const TimeGlyphDataCategoryInfo *info, const QString &percentage)
{
    return QStringLiteral("<font color=%1><strong>%2</strong></font>").arg(info->colourName(category), percentage);
}

// A family with separators in its display table and one group of two.
class SeparatedPhylum : public CategoryPhylum
{
public:
    // The label and the phrase of A differ ("alpha-label", "in alpha-code"), so a tooltip shows
    // which of the two it is built from. B and C form the group G, while A stays outside it.
    SeparatedPhylum()
        : CategoryPhylum({CategoryGroup(QStringLiteral("G"), QStringLiteral("group"), QStringLiteral("in the group"))},
                         {Category(QStringLiteral("A"), QStringLiteral("a"), QStringLiteral("alpha-label"), QString(),
                                   QStringLiteral("in alpha-code"), 0),
                          Category(QStringLiteral("B"), QStringLiteral("b"), QStringLiteral("beta"), QString(),
                                   QStringLiteral("in beta"), 0),
                          Category(QStringLiteral("C"), QStringLiteral("c"), QStringLiteral("gamma"), QString(),
                                   QStringLiteral("in gamma"), 0)})
    {
        // Groups and display table can only be set here in the body, since findCategory() and
        // findGroup() look up what the base constructor has stored.
        assignToGroup(findCategory(QStringLiteral("B")), findGroup(QStringLiteral("G")));
        assignToGroup(findCategory(QStringLiteral("C")), findGroup(QStringLiteral("G")));
        // A null entry is a separator. The table has one at the start, two in a row in the middle
        // and one at the end, one for each rule that baseLinesWithSeparatorsAndGroups checks.
        setDisplayTable({nullptr, findCategory(QStringLiteral("A")), nullptr, nullptr, findCategory(QStringLiteral("B")),
                         findCategory(QStringLiteral("C")), nullptr});
    }
};

// Built on the first call and then shared, so that glyphs, colours and tests all refer to the same
// category objects.
const SeparatedPhylum *separated()
{
    static const SeparatedPhylum phylum;
    return &phylum;
}

// The colours and the glyph order are filled in once: the static flag is initialised by the lambda
// on the first call, and later calls skip it. info has to be declared before the flag, because the
// lambda writes to it.
const MutableTimeGlyphDataCategoryInfo *separatedInfo()
{
    static MutableTimeGlyphDataCategoryInfo info;
    static const bool coloured = [] {
        info.setColour(separated()->findCategory(QStringLiteral("A")), QColor(1, 2, 3));
        info.setColour(separated()->findCategory(QStringLiteral("B")), QColor(4, 5, 6));
        info.setColour(separated()->findCategory(QStringLiteral("C")), QColor(7, 8, 9));
        info.setGlyphOrder(separated()->categories());
        return true;
    }();
    Q_UNUSED(coloured)
    return &info;
}

// A glyph kind over that family, with the base texts.
class SeparatedGlyph : public TimeGlyphData
{
public:
    // Only what the base class needs to know about the family is overridden. tooltip() and
    // shareSummary() stay those of TimeGlyphData, so tests with this kind see the base behaviour
    // by itself.
    const TimeGlyphDataCategoryInfo *categoryInfo() const override { return separatedInfo(); }
    TimeGlyphData *clone() const override { return new SeparatedGlyph(*this); }
    const CategoryPhylum *phylum() const override { return separated(); }
};

// 400 samples over 4 windows: 50 NONE, 20 point-to-point and 30 collective
// MPI on the main thread, 10 I/O reads; 100 child and 10 self samples.
CpuTimeGlyphData cpuGlyph()
{
    // With 400 expected samples, 50 hits make 12.50 %, 20 make 5.00 %, 30 make 7.50 % and 10 make
    // 2.50 %. The fourth window gets no bin but still counts in the 400.
    CpuTimeGlyphData glyph;
    fill(glyph, 400, 4,
         {{0, bin({{app()->none, 50}}, 100)},
          {1, bin({{app()->mpiP2PMainThread, 20}, {app()->mpiCollectiveMainThread, 30}}, 100)},
          {2, bin({{app()->ioRead, 10}}, 100)}});
    // Kept apart from the bins: 100 of 400 gives the 25.00 % of the child line, 10 of 400 the 2.50
    // % of the self line.
    glyph.childSamples = 100;
    glyph.selfSamples = 10;
    return glyph;
}

} // namespace

class TestGlyphTexts : public QObject
{
    Q_OBJECT

private slots:
    void baseLinesWithSeparatorsAndGroups();
    void shareLines();
    void cpuTooltip();
    void cpuTooltipSites_data();
    void cpuTooltipSites();
    void wordsOfTheNomenclature();
    void rescalingNote();
    void gpuTooltip_data();
    void gpuTooltip();
    void memoryTransferTooltip();
    void shareSummaries();
    void uncategorisedRemainder_data();
    void uncategorisedRemainder();
    void regionsTooltip();
    void regionNamesEscaped();
};

// Uses the base texts only. The group line carries the sum of its members, 20 + 5 = 25.00 %, in
// the colour of B, which is both its first listed member and the one with more hits. The hyphen of
// "alpha-code" comes out as a non-breaking one.
void TestGlyphTexts::baseLinesWithSeparatorsAndGroups()
{
    SeparatedGlyph glyph;
    const CategoryRef a = separated()->findCategory(QStringLiteral("A"));
    const CategoryRef b = separated()->findCategory(QStringLiteral("B"));
    const CategoryRef c = separated()->findCategory(QStringLiteral("C"));
    fill(glyph, 100, 1, {{0, bin({{a, 10}, {b, 20}, {c, 5}}, 100)}});
    const TimeGlyphDataCategoryInfo *info = separatedInfo();

    // A separator before the first line stays; runs of separators give one
    // break; the break at the very end goes. A group with two members gives
    // its own line, then one indented line per member.
    const QString expected =
        QStringLiteral("<br/>")
        + nowrap.arg(coloured(a, info, QStringLiteral("10.00")) + QStringLiteral("% of the time was in alpha&#8209;code"))
        + QStringLiteral("<br/>")
        + nowrap.arg(coloured(b, info, QStringLiteral("25.00")) + QStringLiteral("% of the time was in the group"))
        + nowrap.arg(indent + coloured(b, info, QStringLiteral("20.00")) + QStringLiteral("% of the time was in beta"))
        + nowrap.arg(indent + coloured(c, info, QStringLiteral("5.00")) + QStringLiteral("% of the time was in gamma"));
    // One break is cut from the end of the text. The table closes with a separator, so it is the
    // separator's break that goes, and the last line keeps its own. In cpuTooltip the last line
    // loses its own break instead.
    QCOMPARE(glyph.tooltip(nullptr, TimeGlyphSiteLine), expected);

    // A group with hits in one member: one unindented line named after it.
    SeparatedGlyph one;
    // A and B have no hits and give no lines, so the three separators ahead of C fold into the
    // single break at the start.
    fill(one, 100, 1, {{0, bin({{c, 5}}, 100)}});
    QCOMPARE(one.tooltip(nullptr, TimeGlyphSiteNone),
             QStringLiteral("<br/>")
                 + nowrap.arg(coloured(c, info, QStringLiteral("5.00")) + QStringLiteral("% of the time was in gamma")));
    // The base class has no share summary, even with hits in the totals.
    QCOMPARE(one.shareSummary(false), QString());
}

// Calls formatShare() directly. It needs only expectedSamples as the denominator, so the glyph has
// no bins.
void TestGlyphTexts::shareLines()
{
    SeparatedGlyph glyph;
    glyph.expectedSamples = 400;
    const QString text = QStringLiteral("%1% of it");
    // No line for a share of 0 or less; 0.004 % still prints as 0.00.
    QCOMPARE(glyph.formatShare(0, text, QString()), QString());
    QCOMPARE(glyph.formatShare(-1, text, QString()), QString());
    // 0.016 of 400 is 0.004 %, which is above 0 and so gets a line, though two decimals show
    // nothing of it. An empty colour leaves out the font tag.
    QCOMPARE(glyph.formatShare(0.016, text, QString()), nowrap.arg(QStringLiteral("<strong>0.00</strong>% of it")));
    // 50 of 400 is 12.50 %; with a colour given, the font tag goes around the number and leaves
    // the percent sign outside.
    QCOMPARE(glyph.formatShare(50, text, QStringLiteral("#010203")),
             nowrap.arg(QStringLiteral("<font color=#010203><strong>12.50</strong></font>% of it")));
}

// The whole text for the line site: the child line, the self line, then one line per category or
// group with hits. Categories without hits leave no trace.
void TestGlyphTexts::cpuTooltip()
{
    const CpuTimeGlyphData glyph = cpuGlyph();
    const TimeGlyphDataCategoryInfo *info = CpuTimeGlyphDataCategoryInfo::instance();
    // Hyphens of the group's phrase are made non-breaking, but its plain "&" passes through as it
    // is. Texts of a built-in family are thus not escaped, unlike the region names in
    // regionNamesEscaped.
    const QString mpiGroup = QStringLiteral("in MPI (point&#8209;to&#8209;point & collectives), excluding that on "
                                            "pthreads or in OpenMP regions");
    // The chopped(5) at the end binds to the last line alone, not to the whole sum, and removes
    // the break that the tooltip does not end with. The MPI group adds up to 30 + 20 = 50 hits, or
    // 12.50 %, and its members follow with the collective calls first.
    const QString expected =
        nowrap.arg(QStringLiteral("<strong>25.00</strong>% of time in functions called from this line"))
        + nowrap.arg(QStringLiteral("<strong>2.50</strong>% of time executing instructions on this line"))
        + nowrap.arg(coloured(app()->none, info, QStringLiteral("12.50"))
                     + QStringLiteral("% of the time was in normal code on the main thread"))
        + nowrap.arg(coloured(app()->mpiCollectiveMainThread, info, QStringLiteral("12.50")) + QStringLiteral("% of the time was ")
                     + mpiGroup)
        + nowrap.arg(indent + coloured(app()->mpiCollectiveMainThread, info, QStringLiteral("7.50"))
                     + QStringLiteral("% of the time was in collective MPI calls on the main thread"))
        + nowrap.arg(indent + coloured(app()->mpiP2PMainThread, info, QStringLiteral("5.00"))
                     + QStringLiteral("% of the time was in point&#8209;to&#8209;point MPI calls on the main thread"))
        + nowrap.arg(coloured(app()->ioRead, info, QStringLiteral("2.50")) + QStringLiteral("% of the time was in I/O read calls"))
              .chopped(5);
    QCOMPARE(glyph.tooltip(nullptr, TimeGlyphSiteLine), expected);

    // No expected samples: no tooltip, whatever the bins hold.
    CpuTimeGlyphData noDenominator = glyph;
    // The copy keeps its bins, child and self samples, so the empty text can only come from the
    // missing denominator.
    noDenominator.expectedSamples = 0;
    QCOMPARE(noDenominator.tooltip(nullptr, TimeGlyphSiteLine), QString());
}

// Sites are passed as plain numbers from 0 to 4. The program site has its own wording, "called in
// this program" where the others say "called from".
void TestGlyphTexts::cpuTooltipSites_data()
{
    QTest::addColumn<int>("site");
    QTest::addColumn<QString>("child");
    QTest::addColumn<QString>("self");
    QTest::newRow("line") << 0 << QStringLiteral("in functions called from this line")
                          << QStringLiteral("executing instructions on this line");
    QTest::newRow("block") << 1 << QStringLiteral("in functions called from this block")
                           << QStringLiteral("executing instructions in this block");
    QTest::newRow("function") << 2 << QStringLiteral("in functions called from this function")
                              << QStringLiteral("executing instructions in this function");
    QTest::newRow("program") << 3 << QStringLiteral("in functions called in this program")
                             << QStringLiteral("executing instructions in this program");
    // Empty texts mark the site without header lines; the test function takes an empty child text
    // as that case.
    QTest::newRow("none") << 4 << QString() << QString();
}

// Checks only what the CPU kind puts in front of the category lines. The rest is fetched by a
// qualified call, which bypasses the override and runs the base version on the same glyph.
void TestGlyphTexts::cpuTooltipSites()
{
    QFETCH(int, site);
    QFETCH(QString, child);
    QFETCH(QString, self);
    CpuTimeGlyphData glyph = cpuGlyph();
    // Site 4 without rescaled bins: the category lines alone.
    const QString body = glyph.TimeGlyphData::tooltip(nullptr, site);
    // The body comes from the code under test, so without this check an empty text on both sides
    // would also compare as equal.
    QVERIFY(body.contains(QStringLiteral("% of the time was in normal code on the main thread")));
    if (child.isEmpty()) {
        QCOMPARE(glyph.tooltip(nullptr, site), body);
        return;
    }
    QCOMPARE(glyph.tooltip(nullptr, site),
             nowrap.arg(QStringLiteral("<strong>25.00</strong>% of time ") + child)
                 + nowrap.arg(QStringLiteral("<strong>2.50</strong>% of time ") + self) + body);
    // A node without child samples has no child line.
    glyph.childSamples = 0;
    QCOMPARE(glyph.tooltip(nullptr, site), nowrap.arg(QStringLiteral("<strong>2.50</strong>% of time ") + self) + body);
}

// The same glyphs are asked twice, first with the wording for a whole profile and then with that
// for a selection. One words object serves both rounds, so the texts have to follow its latest
// state.
void TestGlyphTexts::wordsOfTheNomenclature()
{
    OrqNomenclature words;
    const CpuTimeGlyphData cpu = cpuGlyph();
    // This family is used through its first category, which saves the test from naming it.
    const CategoryRef memory = GpuMemoryTransferCategoryPhylum::instance()->categories().value(0);
    GpuMemoryTransferTimeGlyphData transfer;
    fill(transfer, 100, 1, {{0, bin({{memory, 10}}, 100)}});
    const RegionsCategoryPhylumPtr phylum = regions({QStringLiteral("solve")});
    RegionsTimeGlyphData region(phylum);
    fill(region, 100, 1, {{0, bin({{phylum->categoryForLabel(QStringLiteral("solve")), 10}}, 100)}});

    for (const bool all : {true, false}) {
        // The flag picks the wording: true gives "total time" and "program", false gives "selected
        // time" and "selected timeline region". The profile itself may be null here.
        words.profilerDataChanged(nullptr, all);
        const QString time = all ? QStringLiteral("total time") : QStringLiteral("selected time");
        const QString range = all ? QStringLiteral("program") : QStringLiteral("selected timeline region");
        const QString text = cpu.tooltip(&words, TimeGlyphSiteFunction);
        QVERIFY2(text.startsWith(nowrap.arg(QStringLiteral("<strong>25.00</strong>% of %1 in functions called from "
                                                           "this function")
                                                .arg(time))),
                 qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("% of the %1 was in normal code on the main thread").arg(time)));
        // Memory transfers use the word for the range where the other kinds use the one for the
        // time. The site text "in this program." at the end stays the same in both rounds.
        QCOMPARE(transfer.tooltip(&words, TimeGlyphSiteProgram),
                 QStringLiteral("<p style=\"white-space: nowrap\"><strong>10.00</strong>% of the %1, memory "
                                "transfers were active in this program.</p>")
                     .arg(range));
        QVERIFY(region.tooltip(&words, TimeGlyphSiteBlock)
                    .startsWith(nowrap.arg(QStringLiteral("<strong>10.00</strong>% of %1 in a selected region when "
                                                          "this block was sampled")
                                               .arg(time))));
    }
}

// The note counts windows, not samples. Here both are 400, but regionsTooltip has 200 samples over
// 2 windows and expects "1 / 2".
void TestGlyphTexts::rescalingNote()
{
    // One rescaled bin out of 400.
    CpuTimeGlyphData glyph;
    fill(glyph, 400, 400, {{17, bin({{app()->omp, 2}}, 1, true)}});
    const QString text = glyph.tooltip(nullptr, TimeGlyphSiteNone);
    const QString note =
        QStringLiteral("<br/><br/><font color=red><strong>0.25</strong></font>% (<i>1 / 400</i>) of the samples shown "
                       "in the time glyph have been rescaled as more than the maximum expected number of cores were "
                       "sampled. To see the time glyph without rescaling increase the number of cores per process in "
                       "the <i>Processes and Cores</i> dialog, accessible from the <i>Window</i> menu.");
    QVERIFY2(text.endsWith(note), qPrintable(text));
    // The text must be longer than the note, which shows that the OpenMP line, 2 of 400 samples,
    // still stands in front of it.
    QCOMPARE(text.size() > note.size(), true);

    // Only the note: its leading break becomes a paragraph.
    CpuTimeGlyphData noteOnly;
    fill(noteOnly, 400, 400, {{17, bin({{app()->omp, 2}}, 1, true)}});
    // Category lines are made from the totals, so clearing their values removes the lines, while
    // the bin in window 17 stays rescaled and keeps the note.
    noteOnly.totals.values.clear();
    // mid(5) drops the first of the note's two breaks. The paragraph tag takes its place, and the
    // second break remains.
    QCOMPARE(noteOnly.tooltip(nullptr, TimeGlyphSiteNone),
             QStringLiteral("<p style='white-space:pre;'>") + note.mid(5));
}

// Each site comes with and without warps. The kernel site reads "for this kernel" with warps and
// "in this kernel" without, the program site names no place, and site 4 has no header text at all.
void TestGlyphTexts::gpuTooltip_data()
{
    QTest::addColumn<int>("site");
    QTest::addColumn<bool>("warps");
    QTest::addColumn<QString>("header");
    // 40.00 % is 5 + 3 = 8 hits out of the 20 expected samples that gpuTooltip fills in.
    const QString h = QStringLiteral("<strong>40.00</strong>% of the time, ");
    QTest::newRow("line warps") << 0 << true << h + QStringLiteral("warps were active on this line.");
    QTest::newRow("block warps") << 1 << true << h + QStringLiteral("warps were active in this block.");
    QTest::newRow("kernel warps") << 2 << true << h + QStringLiteral("warps were active for this kernel.");
    QTest::newRow("program warps") << 3 << true << h + QStringLiteral("warps were active.");
    QTest::newRow("none warps") << 4 << true << QString();
    QTest::newRow("line") << 0 << false << h + QStringLiteral("GPU was active on this line.");
    QTest::newRow("block") << 1 << false << h + QStringLiteral("GPU was active in this block.");
    QTest::newRow("kernel") << 2 << false << h + QStringLiteral("GPU was active in this kernel.");
    QTest::newRow("program") << 3 << false << h + QStringLiteral("GPU was active.");
    QTest::newRow("none") << 4 << false << QString();
}

void TestGlyphTexts::gpuTooltip()
{
    QFETCH(int, site);
    QFETCH(bool, warps);
    QFETCH(QString, header);
    const GpuStallReasonCategoryPhylum *reasons = GpuStallReasonCategoryPhylum::instance();
    const CategoryRef selected = reasons->categoryForReason(GpuStallNone);
    const CategoryRef sync = reasons->categoryForReason(GpuStallSync);
    GpuTimeGlyphData glyph(warps);
    glyph.binCapacity = 10;
    // 5 of 20 gives 25.00 % for the selected warps and 3 of 20 gives 15.00 % for the
    // synchronisation stall.
    fill(glyph, 20, 2, {{0, bin({{selected, 5}}, 10)}, {1, bin({{sync, 3}}, 10)}});
    const QString paragraph = QStringLiteral("<p style=\"white-space: nowrap\">%1</p>");
    const TimeGlyphDataCategoryInfo *info = GpuTimeGlyphDataCategoryInfo::instance();
    // The stall reasons are listed only for a glyph made with warps. The lines are joined by a
    // single break, without the span that the CPU lines have.
    const QString stalls =
        warps ? QStringLiteral("<font color=%1><strong>25.00</strong></font>% of the time, warps were selected for "
                               "issue (not actually stalled).<br/><font color=%2><strong>15.00</strong></font>% of the "
                               "time, warps were waiting at <tt>__syncthreads()</tt> or at a memory barrier")
                    .arg(info->colourName(selected), info->colourName(sync))
              : QString();
    // Both paragraphs are there in every row: a missing header or a missing list of reasons leaves
    // its paragraph empty.
    QCOMPARE(glyph.tooltip(nullptr, site), paragraph.arg(header) + paragraph.arg(stalls));

    // Nothing covered: no tooltip.
    GpuTimeGlyphData empty(warps);
    QCOMPARE(empty.tooltip(nullptr, site), QString());
}

// The hits of both bins are summed before the share is taken: 30 + 70 = 100 of 4000 is 2.50 %.
void TestGlyphTexts::memoryTransferTooltip()
{
    const CategoryRef memory = GpuMemoryTransferCategoryPhylum::instance()->categories().value(0);
    GpuMemoryTransferTimeGlyphData glyph;
    fill(glyph, 4000, 2, {{0, bin({{memory, 30}}, 2000)}, {1, bin({{memory, 70}}, 2000)}});
    const QString paragraph = QStringLiteral("<p style=\"white-space: nowrap\">%1</p>");
    const QStringList sentences{QStringLiteral("on this line."), QStringLiteral("in this block."),
                                QStringLiteral("in this function."), QStringLiteral("in this program.")};
    // The loop index is both the site and the place in the list of sentences, so their order has
    // to match.
    for (int site = 0; site < 4; ++site)
        QCOMPARE(glyph.tooltip(nullptr, site),
                 paragraph.arg(QStringLiteral("<strong>2.50</strong>% of the time, memory transfers were active ")
                               + sentences.at(site)));
    // Site 4: an empty paragraph, not an empty text.
    QCOMPARE(glyph.tooltip(nullptr, TimeGlyphSiteNone), paragraph.arg(QString()));
    // This kind gives no share summary, not even as table rows.
    QCOMPARE(glyph.shareSummary(true), QString());
    // Without expected samples even the empty paragraph is left out.
    QCOMPARE(GpuMemoryTransferTimeGlyphData().tooltip(nullptr, TimeGlyphSiteNone), QString());
}

void TestGlyphTexts::shareSummaries()
{
    // Over the whole glyph 50, 50 and 10 hits of 400 give 12.5, 12.5 and 2.5 %, and the other 290
    // samples give 72.5 %. For bins 1 .. 2 the base is 200 samples: 0, 50 and 10 hits give 0.0,
    // 25.0 and 5.0 %, and the remaining 140 give 70.0 %.
    const CpuTimeGlyphData glyph = cpuGlyph();
    const TimeGlyphDataCategoryInfo *info = CpuTimeGlyphDataCategoryInfo::instance();
    const QString none = info->colourName(app()->none);
    // The MPI entry takes the colour of the collective calls, the member with more hits, as the
    // group line of the tooltip does.
    const QString mpi = info->colourName(app()->mpiCollectiveMainThread);
    const QString io = info->colourName(app()->ioRead);
    // The uncategorised rest has no category to take a colour from and uses the base colour.
    const QString black = info->baseColourName();

    // Groups once under their label, with the sum of their members; hyphens
    // stay; the rest of the covered samples is uncategorised.
    QCOMPARE(glyph.shareSummary(false),
             QStringLiteral("Main thread compute <font color=%1><strong>12.5</strong></font> %,  "
                            "MPI <font color=%2><strong>12.5</strong></font> %,  "
                            "File I/O <font color=%3><strong>2.5</strong></font> %,  "
                            "Uncategorized <font color=%4><strong>72.5</strong></font> %")
                 .arg(none, mpi, io, black));

    // Bins 1 .. 2 only: the categories listed are still those with hits in
    // the whole glyph, NONE now at 0.
    QCOMPARE(glyph.shareSummary(true, 1, 2),
             QStringLiteral("<tr><td align=\"left\">Main thread compute </td><td align=\"right\"><font color=%1> "
                            "<strong>0.0</strong></font> %</td></tr>\n"
                            "<tr><td align=\"left\">MPI </td><td align=\"right\"><font color=%2> "
                            "<strong>25.0</strong></font> %</td></tr>\n"
                            "<tr><td align=\"left\">File I/O </td><td align=\"right\"><font color=%3> "
                            "<strong>5.0</strong></font> %</td></tr>\n"
                            "<tr><td>Uncategorized </td><td><font color=%4><strong>70.0</strong></font> %</td></tr>")
                 .arg(none, mpi, io, black));

    // GPU summaries list every category under its own label, no groups.
    const GpuStallReasonCategoryPhylum *reasons = GpuStallReasonCategoryPhylum::instance();
    GpuTimeGlyphData gpu;
    // 4 and 6 hits cover all 10 samples, so no uncategorised entry follows.
    fill(gpu, 10, 1, {{0, bin({{reasons->categoryForReason(GpuStallSync), 4},
                               {reasons->categoryForReason(GpuStallNone), 6}}, 10)}});
    const TimeGlyphDataCategoryInfo *gpuInfo = GpuTimeGlyphDataCategoryInfo::instance();
    QCOMPARE(gpu.shareSummary(false),
             QStringLiteral("Selected <font color=%1><strong>60.0</strong></font> %,  "
                            "Thread or memory barrier <font color=%2><strong>40.0</strong></font> %")
                 .arg(gpuInfo->colourName(reasons->categoryForReason(GpuStallNone)),
                      gpuInfo->colourName(reasons->categoryForReason(GpuStallSync))));
    QCOMPARE(CpuTimeGlyphData().shareSummary(false), QString());
}

// The two rows lie on either side of the limit for the rest: 1 sample of 25000 is 0.004 % and is
// left out, 1 of 20000 is 0.005 % and is listed, though one decimal shows it as 0.0. Whole numbers
// of this size are exact as float.
void TestGlyphTexts::uncategorisedRemainder_data()
{
    QTest::addColumn<float>("hits");
    QTest::addColumn<qint64>("covered");
    QTest::addColumn<QString>("expected");
    // 24999 of 25000 and 19999 of 20000 both round to 100.0. @C and @B hold the places of the
    // colours, which the test function fills in from the category info.
    const QString item = QStringLiteral("Main thread compute <font color=@C><strong>100.0</strong></font> %");
    QTest::newRow("0.004 % not listed") << 24999.0f << qint64(25000) << item;
    QTest::newRow("0.005 % listed as 0.0")
        << 19999.0f << qint64(20000)
        << item + QStringLiteral(",  Uncategorized <font color=@B><strong>0.0</strong></font> %");
}

void TestGlyphTexts::uncategorisedRemainder()
{
    QFETCH(float, hits);
    QFETCH(qint64, covered);
    QFETCH(QString, expected);
    CpuTimeGlyphData glyph;
    // The number of covered samples is used both as the expected samples and as the total of the
    // only bin, so the two agree.
    fill(glyph, covered, 1, {{0, bin({{app()->none, hits}}, float(covered))}});
    const TimeGlyphDataCategoryInfo *info = CpuTimeGlyphDataCategoryInfo::instance();
    expected.replace(QStringLiteral("@C"), info->colourName(app()->none));
    expected.replace(QStringLiteral("@B"), info->baseColourName());
    QCOMPARE(glyph.shareSummary(false), expected);
}

// The header share and the region line are both 25.00 %, since solve holds 30 + 20 = 50 of the 200
// samples. setup has no hits and gives no line.
void TestGlyphTexts::regionsTooltip()
{
    const RegionsCategoryPhylumPtr phylum = regions({QStringLiteral("solve"), QStringLiteral("setup")}, true);
    const CategoryRef solve = phylum->categoryForLabel(QStringLiteral("solve"));
    RegionsTimeGlyphData glyph(phylum);
    fill(glyph, 200, 2, {{0, bin({{solve, 30}}, 100)}, {1, bin({{solve, 20}}, 100, true)}});
    // The line ends without its break, because the note that follows opens with two of its own.
    const QString line = nowrap.arg(coloured(solve, phylum->glyphInfo(), QStringLiteral("25.00"))
                                    + QStringLiteral("% of the time was in the instrumented region <tt>solve</tt>"))
                             .chopped(5);
    // Only the start of the note is compared; its full wording is checked in rescalingNote. One of
    // the two windows is rescaled, hence 50.00 %.
    const QString note = QStringLiteral("<br/><br/><font color=red><strong>50.00</strong></font>% (<i>1 / 2</i>)");

    const QStringList headers{QStringLiteral("line"), QStringLiteral("block"), QStringLiteral("function"),
                              QStringLiteral("program")};
    for (int site = 0; site < 4; ++site) {
        const QString text = glyph.tooltip(nullptr, site);
        const QString header =
            nowrap.arg(QStringLiteral("<strong>25.00</strong>% of time in a selected region when this %1 was sampled")
                           .arg(headers.at(site)));
        // The break between header and line is the separator at the head of the region order.
        QVERIFY2(text.startsWith(header + QStringLiteral("<br/>") + line + note), qPrintable(text));
    }
    // Site 4: the separator before the first line opens the paragraph.
    QVERIFY(glyph.tooltip(nullptr, TimeGlyphSiteNone)
                .startsWith(QStringLiteral("<p style='white-space:pre;'>") + line + note));

    // Samples outside every selected region: no header, no lines.
    RegionsTimeGlyphData outside(regions({QStringLiteral("solve")}));
    // Hits under the null category belong to no region. They count neither for the header nor for
    // a line, so the text is empty although samples are expected.
    fill(outside, 200, 2, {{0, bin({{nullptr, 30}}, 100)}});
    QCOMPARE(outside.tooltip(nullptr, TimeGlyphSiteLine), QString());
    RegionsTimeGlyphData noDenominator(phylum);
    fill(noDenominator, 0, 2, {{0, bin({{solve, 30}}, 100)}});
    QCOMPARE(noDenominator.tooltip(nullptr, TimeGlyphSiteLine), QString());
}

// The region name goes through the tooltip and the share summary. Its quotes, angle brackets and
// ampersand would break the markup, and its "%1" would be filled by a later QString::arg().
void TestGlyphTexts::regionNamesEscaped()
{
    // Names from a profile may hold markup characters and placeholders.
    const QString hostile = QStringLiteral("operator<<(&\"x\", '50%1')");
    const RegionsCategoryPhylumPtr phylum = regions({hostile});
    // The category is found by the raw name; the escaping happens only when a text is made.
    const CategoryRef region = phylum->categoryForLabel(hostile);
    RegionsTimeGlyphData glyph(phylum);
    fill(glyph, 100, 1, {{0, bin({{region, 10}}, 100)}});
    // The percent sign is written as &#37; so that '50%1' no longer holds a placeholder.
    const QString escaped = QStringLiteral("operator&lt;&lt;(&amp;&quot;x&quot;, &#39;50&#37;1&#39;)");
    const QString colour = phylum->glyphInfo()->colourName(region);

    // A single line without separators: the span stays, its closing break is gone, and no
    // paragraph is put around it.
    QCOMPARE(glyph.tooltip(nullptr, TimeGlyphSiteNone),
             QStringLiteral("<span style=\"white-space: nowrap\"><font color=%1><strong>10.00</strong></font>% of the "
                            "time was in the instrumented region <tt>%2</tt></span>")
                 .arg(colour, escaped));
    // 10 of 100 samples are in the region and 90 are left over. The name serves as label here and
    // is escaped in the same way.
    QCOMPARE(glyph.shareSummary(false),
             QStringLiteral("%1 <font color=%2><strong>10.0</strong></font> %,  Uncategorized <font color=#000000>"
                            "<strong>90.0</strong></font> %")
                 .arg(escaped, colour));

    // A label that looks like the markup around it stays text in both.
    const RegionsCategoryPhylumPtr tags = regions({QStringLiteral("<tt>")});
    RegionsTimeGlyphData tagGlyph(tags);
    fill(tagGlyph, 100, 1, {{0, bin({{tags->categoryForLabel(QStringLiteral("<tt>")), 10}}, 100)}});
    // Only the name is escaped. The <tt> tags of the family's own phrase around it remain markup.
    QVERIFY(tagGlyph.tooltip(nullptr, TimeGlyphSiteNone)
                .contains(QStringLiteral("% of the time was in the instrumented region <tt>&lt;tt&gt;</tt></span>")));
    // The table row form escapes the label too, so the name cannot open a tag inside the cell.
    QVERIFY(tagGlyph.shareSummary(true).startsWith(QStringLiteral("<tr><td align=\"left\">&lt;tt&gt; </td>")));
}

CORVETH_TEST_MAIN(TestGlyphTexts)
#include "tst_glyphtexts.moc"
