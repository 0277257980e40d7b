/*
 * Supplies the colours that time glyphs are painted in. The GPU stall and memory transfer families
 * have fixed tables, while the CPU family starts from a table of defaults that an editor colour
 * scheme can override. The CPU constructor resolves the table's keys to categories and fills one
 * list of ordinary and one of rescaled colours; setColourScheme() rewrites those lists and the
 * colour lookups read them. The concrete classes are reached through instances made on first use,
 * and they take their glyph order from the matching family.
 */
#include "profiler/gui/categories/timeglyphdatacategoryinfo.h"

#include "profiler/gui/categories/applicationactivitycategoryphylum.h"
#include "profiler/gui/categories/gpumemorytransfercategoryphylum.h"
#include "profiler/gui/categories/gpustallreasoncategoryphylum.h"

#include "editor/colorscheme.h"

TimeGlyphDataCategoryInfo::~TimeGlyphDataCategoryInfo() = default;

QColor TimeGlyphDataCategoryInfo::backgroundColour() const
{
    return QColor(Qt::lightGray);
}

QColor TimeGlyphDataCategoryInfo::secondaryColour() const
{
    return QColor(Qt::white);
}

QColor TimeGlyphDataCategoryInfo::displayColour(CategoryRef category) const
{
    return colour(category);
}

QString TimeGlyphDataCategoryInfo::colourName(CategoryRef category) const
{
    // QColor::name() gives #rrggbb without alpha, so (80, 220, 80) becomes "#50dc50"; an invalid
    // colour reads as black.
    return colour(category).name();
}

QColor TimeGlyphDataCategoryInfo::baseColour() const
{
    return QColor(Qt::black);
}

QString TimeGlyphDataCategoryInfo::baseColourName() const
{
    return QColor(Qt::black).name();
}

namespace {

// One activity's default colours and the scheme style that may replace them.
struct CpuColourRow
{
    // Has to match a key of the activity family, as findCategory() looks it up.
    const char *key;
    // Rows may share a style, and one scheme entry then recolours them together, as 66 does for
    // the four IO rows.
    int textStyle;
    // Used when the scheme's format gives no valid foreground.
    QRgb colour;
    // Used when the scheme's format gives no valid background.
    QRgb rescaledColour;
};

// Row order has no effect, since the rows are looked up by category. A category without a row gets
// style 38, black and, when rescaled, red.
const CpuColourRow cpuColourRows[] = {
    {"NONE", 49, qRgb(80, 220, 80), qRgb(238, 0, 0)},
    {"MPI_P2P_MAIN_THREAD", 50, qRgb(80, 80, 220), qRgb(187, 0, 0)},
    {"MPI_COLLECTIVE_MAIN_THREAD", 50, qRgb(80, 80, 220), qRgb(187, 0, 0)},
    {"MPI_P2P_IN_OMP", 67, qRgb(127, 127, 240), qRgb(187, 30, 30)},
    {"MPI_COLLECTIVE_IN_OMP", 67, qRgb(127, 127, 240), qRgb(187, 30, 30)},
    {"MPI_P2P_OTHER_THREAD", 67, qRgb(127, 127, 240), qRgb(187, 30, 30)},
    {"MPI_COLLECTIVE_OTHER_THREAD", 67, qRgb(127, 127, 240), qRgb(187, 30, 30)},
    {"OMP", 61, qRgb(255, 128, 0), qRgb(153, 0, 0)},
    {"ACCELERATOR", 63, qRgb(255, 0, 127), qRgb(255, 51, 51)},
    {"PTHREAD_COMPUTE", 64, qRgb(51, 255, 51), qRgb(255, 0, 0)},
    {"OMP_RUNTIME_OUT_OF_REGION", 62, qRgb(186, 93, 0), qRgb(119, 0, 0)},
    {"OMP_RUNTIME_IN_REGION", 62, qRgb(186, 93, 0), qRgb(119, 0, 0)},
    {"PTHREAD_SYNC", 65, qRgb(186, 93, 0), qRgb(119, 0, 0)},
    {"IO_READ", 66, qRgb(255, 140, 20), qRgb(255, 100, 20)},
    {"IO_WRITE", 66, qRgb(255, 140, 20), qRgb(255, 100, 20)},
    {"IO_READ_IN_OMP", 66, qRgb(255, 140, 20), qRgb(255, 100, 20)},
    {"IO_WRITE_IN_OMP", 66, qRgb(255, 140, 20), qRgb(255, 100, 20)},
    {"MPI_WORKER", 67, qRgb(150, 93, 0), qRgb(187, 30, 30)},
    {"MPI_MONITOR", 67, qRgb(150, 93, 0), qRgb(187, 30, 30)},
    {"OMP_MONITOR", 62, qRgb(150, 93, 0), qRgb(153, 0, 0)},
    {"UNSPECIFIED_SLEEPING", 38, qRgb(200, 200, 200), qRgb(200, 150, 150)},
    {"PYTHON_INTERPRETER", 60, qRgb(255, 20, 147), qRgb(255, 20, 203)},
    {"CALLSITE_TRACING_OVERHEAD", 69, qRgb(0, 0, 0), qRgb(50, 50, 50)},
};

QHash<CategoryRef, QColor> gpuStallColours()
{
    const GpuStallReasonCategoryPhylum *phylum = GpuStallReasonCategoryPhylum::instance();
    // fromHsl() takes the hue in degrees but saturation and lightness from 0 to 255.
    const QColor purple = QColor::fromHsl(303, 75, 113);
    const QColor darkRed = QColor::fromHsl(0, 208, 75);
    const QColor lightRed = QColor::fromHsl(0, 208, 150);
    // Related reasons share a hue and differ in lightness: hue 197 has execDependency at 200, sync
    // at 163, and pipeBusy and sleeping both at 125.
    return {
        {phylum->unknownReason, purple},
        {phylum->invalid, QColor(Qt::red)},
        {phylum->none, purple},
        {phylum->instFetch, darkRed},
        {phylum->execDependency, QColor::fromHsl(197, 105, 200)},
        {phylum->memoryDependency, lightRed},
        {phylum->texture, lightRed},
        {phylum->sync, QColor::fromHsl(197, 105, 163)},
        {phylum->constantMemoryDependency, lightRed},
        {phylum->pipeBusy, QColor::fromHsl(197, 105, 125)},
        {phylum->memoryThrottle, QColor::fromHsl(0, 208, 113)},
        {phylum->notSelected, QColor::fromHsl(303, 75, 75)},
        {phylum->other, QColor(Qt::lightGray)},
        {phylum->sleeping, QColor::fromHsl(197, 105, 125)},
        {phylum->droppedSample, QColor(Qt::lightGray)},
    };
}

} // namespace

// Not const, unlike the GPU instances, because setColourScheme() changes it. The static is
// initialised once even if first calls coincide, but later changes have no lock here.
CpuTimeGlyphDataCategoryInfo *CpuTimeGlyphDataCategoryInfo::instance()
{
    // Never destroyed: glyphs may be painted until the very end.
    static CpuTimeGlyphDataCategoryInfo *info = new CpuTimeGlyphDataCategoryInfo;
    return info;
}

CpuTimeGlyphDataCategoryInfo::CpuTimeGlyphDataCategoryInfo()
{
    const ApplicationActivityCategoryPhylum *phylum = ApplicationActivityCategoryPhylum::instance();
    // This loop has to finish first, as defaultColour() in the next one reads the tables filled
    // here.
    for (const CpuColourRow &row : cpuColourRows) {
        const CategoryRef category = phylum->findCategory(QString::fromLatin1(row.key));
        mTextStyles.insert(category, row.textStyle);
        mDefaultColours.insert(category, QColor(row.colour));
        mDefaultRescaledColours.insert(category, QColor(row.rescaledColour));
    }
    // Goes over the family rather than the table, so categories without a row get their fallback
    // colours too.
    for (CategoryRef category : phylum->categories()) {
        mColours.append(ColourPair(category, defaultColour(category, false)));
        mRescaledColours.append(ColourPair(category, defaultColour(category, true)));
    }
}

// Returns an invalid QColor for a category without a pair, which callers can tell from black.
QColor CpuTimeGlyphDataCategoryInfo::findColour(const QVector<ColourPair> &list, CategoryRef category)
{
    for (const ColourPair &pair : list) {
        if (pair.first == category)
            return pair.second;
    }
    return QColor();
}

QColor CpuTimeGlyphDataCategoryInfo::colour(CategoryRef category) const
{
    // Black stands for a category that fails the check; one that passes but has no pair gives an
    // invalid colour.
    if (!isValidCategory(category))
        return QColor(Qt::black);
    return findColour(mColours, category);
}

QColor CpuTimeGlyphDataCategoryInfo::rescaledColour(CategoryRef category) const
{
    if (!isValidCategory(category))
        return QColor(Qt::black);
    return findColour(mRescaledColours, category);
}

CategoryList CpuTimeGlyphDataCategoryInfo::glyphOrder() const
{
    return ApplicationActivityCategoryPhylum::instance()->glyphOrder();
}

namespace {

// Overwrites in place, so a category keeps its position and repeated scheme changes do not
// lengthen the list.
void setPair(QVector<QPair<CategoryRef, QColor>> &list, CategoryRef category, const QColor &colour)
{
    for (auto &pair : list) {
        if (pair.first == category) {
            pair.second = colour;
            return;
        }
    }
    list.append(qMakePair(category, colour));
}

// Foreground and background are tested separately, so a format that sets just one of them still
// has that one used.
QColor validOr(const QColor &colour, const QColor &fallback)
{
    return colour.isValid() ? colour : fallback;
}

} // namespace

// Every colour is set again from the scheme or a default, so nothing of an earlier scheme remains.
void CpuTimeGlyphDataCategoryInfo::setColourScheme(const Scrivel::ColorScheme &scheme)
{
    const ApplicationActivityCategoryPhylum *phylum = ApplicationActivityCategoryPhylum::instance();
    const CategoryRef sleeping = phylum->unspecifiedSleeping;
    const QColor grey(200, 200, 200);
    const auto backgroundStyle = Scrivel::TextStyle(51);
    QColor sleepingColour = grey;
    mBackgroundColour = QColor(240, 240, 240);
    if (scheme.contains(backgroundStyle)) {
        const Scrivel::Format format = scheme.formatFor(backgroundStyle);
        // The roles are crossed here: the style's foreground becomes the glyph background and its
        // background the sleeping colour.
        mBackgroundColour = validOr(format.foreground(), QColor(240, 240, 240));
        sleepingColour = validOr(format.background(), grey);
    }
    // Sleeping gets the same colour in both lists, so rescaling does not show on it. The (200,
    // 150, 150) of its table row holds only until the first scheme is set.
    setPair(mColours, sleeping, sleepingColour);
    setPair(mRescaledColours, sleeping, sleepingColour);
    const auto secondaryStyle = Scrivel::TextStyle(68);
    mSecondaryColour = scheme.contains(secondaryStyle) ? validOr(scheme.formatFor(secondaryStyle).foreground(), grey)
                                                       : grey;
    for (CategoryRef category : phylum->categories()) {
        // Going on would replace the colour set above with the one from style 38.
        if (category == sleeping)
            continue;
        const auto style = Scrivel::TextStyle(textStyle(category));
        const QColor ordinary = defaultColour(category, false);
        const QColor rescaled = defaultColour(category, true);
        if (scheme.contains(style)) {
            const Scrivel::Format format = scheme.formatFor(style);
            // For OMP, style 61 with only a foreground changes the ordinary colour and leaves the
            // rescaled one at (153, 0, 0).
            setPair(mColours, category, validOr(format.foreground(), ordinary));
            setPair(mRescaledColours, category, validOr(format.background(), rescaled));
        } else {
            // Defaults are written back, or the colours of a previous scheme would stay for styles
            // this one lacks.
            setPair(mColours, category, ordinary);
            setPair(mRescaledColours, category, rescaled);
        }
    }
}

int CpuTimeGlyphDataCategoryInfo::textStyle(CategoryRef category) const
{
    // 38 is also the style in the UNSPECIFIED_SLEEPING row.
    return mTextStyles.value(category, 38);
}

QColor CpuTimeGlyphDataCategoryInfo::defaultColour(CategoryRef category, bool rescaled) const
{
    if (rescaled)
        return mDefaultRescaledColours.value(category, QColor(Qt::red));
    return mDefaultColours.value(category, QColor(Qt::black));
}

const GpuTimeGlyphDataCategoryInfo *GpuTimeGlyphDataCategoryInfo::instance()
{
    // A pointer to a heap object, so no destructor runs at exit while glyphs might still use it.
    static const GpuTimeGlyphDataCategoryInfo *info = new GpuTimeGlyphDataCategoryInfo;
    return info;
}

GpuTimeGlyphDataCategoryInfo::GpuTimeGlyphDataCategoryInfo()
    : mColours(gpuStallColours())
{
}

QColor GpuTimeGlyphDataCategoryInfo::colour(CategoryRef category) const
{
    // The fallback is the colour that the invalid reason has too, so red alone does not identify a
    // reason.
    return mColours.value(category, QColor(Qt::red));
}

QColor GpuTimeGlyphDataCategoryInfo::rescaledColour(CategoryRef) const
{
    // The category is ignored: in a rescaled window the stall reasons cannot be told apart by
    // colour.
    return QColor(Qt::red);
}

CategoryList GpuTimeGlyphDataCategoryInfo::glyphOrder() const
{
    return GpuStallReasonCategoryPhylum::instance()->glyphOrder();
}

const GpuMemoryTransferTimeGlyphDataCategoryInfo *GpuMemoryTransferTimeGlyphDataCategoryInfo::instance()
{
    static const GpuMemoryTransferTimeGlyphDataCategoryInfo *info = new GpuMemoryTransferTimeGlyphDataCategoryInfo;
    return info;
}

// Asking for the family's instance here makes sure that it exists before its category is used as a
// key.
GpuMemoryTransferTimeGlyphDataCategoryInfo::GpuMemoryTransferTimeGlyphDataCategoryInfo()
    : mColours({{GpuMemoryTransferCategoryPhylum::instance()->memoryTransfer, QColor::fromHsl(0, 208, 150)}})
{
}

QColor GpuMemoryTransferTimeGlyphDataCategoryInfo::colour(CategoryRef category) const
{
    // Only memoryTransfer has an entry, so another category, or null, comes out light grey.
    return mColours.value(category, QColor(Qt::lightGray));
}

QColor GpuMemoryTransferTimeGlyphDataCategoryInfo::rescaledColour(CategoryRef) const
{
    return QColor(Qt::lightGray);
}

CategoryList GpuMemoryTransferTimeGlyphDataCategoryInfo::glyphOrder() const
{
    // Asked of the family at each call, so no copy here can fall out of step with it.
    return GpuMemoryTransferCategoryPhylum::instance()->glyphOrder();
}
