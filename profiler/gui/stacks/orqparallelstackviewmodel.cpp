/*
 * Supplies the columns, cell values, sort orders, fonts, colours and pictures for the merged call
 * tree, whose nodes serve directly as rows. The constructor fixes the layout and then calls
 * setDataScope, which replaces the columns after the function column, because most of their
 * functions capture the scope by value when they are built. Values are worked out when a cell is
 * read; the time glyphs go through a cache that must be cleared when the regions mode changes. A
 * column's comparators and its sort key describe one order between them and have to be changed
 * together.
 */
#include "profiler/gui/stacks/orqparallelstackviewmodel.h"

#include "common/position.h"
#include "config/editorconfig.h"
#include "config/configchanged.h"
#include "config/kyrconfig.h"
#include "editor/colorscheme.h"
#include "gui/projectfiles/projectfilesindex.h"
#include "libs/util/pathstring.h"
#include "profiler/data/profile/glyphs/cputimeglyphdata.h"
#include "profiler/data/profile/glyphs/regionstimeglyphdata.h"
#include "profiler/data/profile/merged/multisamplepsvmodelitem.h"
#include "profiler/data/profile/merged/multisamplepsvmodelrootitem.h"
#include "profiler/gui/categories/applicationactivitycategoryphylum.h"
#include "profiler/gui/categories/timeglyphdatacategoryinfo.h"
#include "profiler/gui/graphs/orqparallelstackviewitemdelegate.h"
#include "profiler/gui/graphs/timeglyphdelegate.h"
#include "profiler/gui/profilerdataselection.h"
#include "profiler/gui/stacks/energycolumns.h"
#include "profiler/gui/stacks/energydatamodel.h"
#include "profiler/gui/stacks/energyitemdelegate.h"

#include <QApplication>
#include <QBrush>
#include <QColor>

#include <algorithm>
#include <cmath>
#include <typeinfo>

// The row pictures live in this library's resources (the view-mode
// pictures serve the program, OpenMP and thread rows too).
static void initialiseStackIcons()
{
    // Resources in a statically linked library are not registered by themselves, so each set is
    // initialised by hand. The macro does not work inside a namespace, so this function has to
    // stay outside the anonymous one below.
    Q_INIT_RESOURCE(orqviewmodes);
    Q_INIT_RESOURCE(stackicons);
}

static QPixmap stackIcon(const QString &path)
{
    // The local static runs the initialisation once, on the first call and before QPixmap reads
    // its path; the comma expression only gives the variable a value.
    static const bool initialised = (initialiseStackIcons(), true);
    Q_UNUSED(initialised);
    return QPixmap(path);
}

namespace {

using Item = MultiSamplePSVModelItem;
using TimeQuery = double (MultiSamplePSVModelItem::*)(int) const;

// The rows are the merged tree's own nodes: their exact type is asked
// first, cheaper than the cast that each of the many rows of a sort or a
// range would ask.
const Item *multiItem(const PSVModelItem *item)
{
    // A null item fails the first test and passes through dynamic_cast as null, so callers test
    // the result and not the argument. An object of a derived class misses the typeid comparison
    // and is still found by the cast.
    return item && typeid(*item) == typeid(Item) ? static_cast<const Item *>(item) : dynamic_cast<const Item *>(item);
}

Item *multiItem(PSVModelItem *item)
{
    return const_cast<Item *>(multiItem(static_cast<const PSVModelItem *>(item)));
}

// The denominator of the shares: the installed root's samples for the
// scope (at least 1).
double shareDenominator(PSVModelItem *root, Item *item, int scope)
{
    // When the root is not a merged item the row's own expected samples stand in for it. The floor
    // of 1 keeps shareText from dividing by zero in a scope without samples.
    Item *top = multiItem(root);
    const qint64 expected = top ? top->expectedSamples(scope) : item->expectedSamples(scope);
    return double(std::max<qint64>(expected, 1));
}

bool isInsignificantRow(PSVModelItem *item)
{
    Item *row = multiItem(item);
    return row && row->isOthersNode();
}

// A numeric column's order: the insignificant-items row is the smallest in
// both orders, other rows compare their values.
ParallelStackViewModel::Comparator timeOrder(TimeQuery query, int scope, bool descending)
{
    return [query, scope, descending](PSVModelItem *a, PSVModelItem *b) {
        Item *x = multiItem(a);
        Item *y = multiItem(b);
        if (!x || !y)
            return false;
        const bool otherX = x->isOthersNode();
        // When just one of the two is the insignificant-items row, the times are not compared:
        // that row comes first ascending and last descending, even with 50 samples against 3.
        if (otherX != y->isOthersNode())
            return descending ? !otherX : otherX;
        const double vx = (x->*query)(scope);
        const double vy = (y->*query)(scope);
        // Descending swaps the operands instead of negating the result, so equal values give false
        // both ways, as a strict ordering requires.
        return descending ? vy < vx : vx < vy;
    };
}

// The same order as timeOrder, by a key computed once per row.
ParallelStackViewModel::KeyFunction timeKey(TimeQuery query, int scope)
{
    return [query, scope](PSVModelItem *item, ParallelStackViewModel::SortKey *key) {
        Item *row = multiItem(item);
        if (!row)
            return false;
        // The group stands for the insignificant-items test of timeOrder and has to outrank the
        // value: that row gets 0, the others 1. Returning false above means that the row has no
        // key.
        key->group = row->isOthersNode() ? 0 : 1;
        key->value = (row->*query)(scope);
        return true;
    };
}

// The time glyph's order, as timeKey orders by the total time (or the
// self time), from the row's times summed afresh and not kept: the key is
// worked out for every child of a row whose children are ordered, those the
// view leaves out among them, and gives the shown test at the thread scope
// the row's total there.
ParallelStackViewModel::KeyFunction summedTimeKey(bool total, int scope)
{
    return [total, scope](PSVModelItem *item, ParallelStackViewModel::SortKey *key) {
        Item *row = multiItem(item);
        if (!row)
            return false;
        key->group = row->isOthersNode() ? 0 : 1;
        // One call yields both parts. With child 7 and self 3 the value is 10 for the total column
        // and 3 for the self column, while shownBy is 10 in either case.
        const auto [child, self] = row->summedChildAndSelfTime(scope);
        key->value = total ? child + self : self;
        // Filled in at the main thread scope alone, the only one that hides rows. At other scopes
        // shownBy keeps the value it came with.
        if (scope == 2)
            key->shownBy = child + self;
        return true;
    };
}

// Text columns: smaller first ascending, larger first descending.
ParallelStackViewModel::Comparator textOrder(std::function<QString(PSVModelItem *)> text, bool descending)
{
    // The text is fetched anew for both rows at each comparison, so the function passed in should
    // be cheap. Equal texts give false in both directions.
    return [text, descending](PSVModelItem *a, PSVModelItem *b) {
        const int order = QString::localeAwareCompare(text(a), text(b));
        return descending ? order > 0 : order < 0;
    };
}

// Steps 1 and 2 of the name and position orders, which descending order
// keeps: known function names first, then rows with a source position.
// 0 when they do not decide, else -1 (a first) or 1 (b first).
int namedAndPlacedFirst(PSVModelItem *a, PSVModelItem *b)
{
    const bool knownA = OrqParallelStackViewModel::isKnownFunctionName(a);
    if (knownA != OrqParallelStackViewModel::isKnownFunctionName(b))
        return knownA ? -1 : 1;
    const bool placedA = OrqParallelStackViewModel::hasSourcePosition(a);
    if (placedA != OrqParallelStackViewModel::hasSourcePosition(b))
        return placedA ? -1 : 1;
    return 0;
}

QString displayName(PSVModelItem *item)
{
    Item *row = multiItem(item);
    return row ? row->label() : item->position().function;
}

QString trimmedFileName(PSVModelItem *item)
{
    return item->position().file.fileName().trimmed();
}

bool nameLess(PSVModelItem *a, PSVModelItem *b, bool descending)
{
    if (const int first = namedAndPlacedFirst(a, b))
        return first < 0;
    const int order = QString::localeAwareCompare(displayName(a), displayName(b));
    return descending ? order > 0 : order < 0;
}

bool positionLess(PSVModelItem *a, PSVModelItem *b, bool descending)
{
    if (const int first = namedAndPlacedFirst(a, b))
        return first < 0;
    const Position &pa = a->position();
    const Position &pb = b->position();
    if (PathString::fileNamesEqual(pa.file.filePath(), pb.file.filePath()))
        return descending ? pb.line < pa.line : pa.line < pb.line;
    const int order = QString::localeAwareCompare(trimmedFileName(a), trimmedFileName(b));
    return descending ? order > 0 : order < 0;
}

QString libraryOf(PSVModelItem *item)
{
    auto *row = dynamic_cast<BaseOrqPSVModelItem *>(item);
    return row ? row->library() : QString();
}

QString sourceLineOf(PSVModelItem *item)
{
    Item *row = multiItem(item);
    return row ? row->sourceLine() : QString();
}

// The Source cell of a stacks row.
QVariant sourceCell(Item *row)
{
    // Rows that stand for the program, a thread or overhead rather than for code get an empty
    // cell. The main thread's kind is the exception among the thread kinds and goes on to the
    // tests below.
    const quint32 kind = row->specialKind();
    if (row->isOthersNode() || kind == OrqSpecialProgram || kind == OrqSpecialPartial || kind == OrqSpecialOverhead
        || kind == OrqSpecialCallsiteTracingOverhead || (isThreadSpecial(kind) && kind != OrqSpecialMain))
        return QVariant();
    // Looked up in the tree's lines once: a row reads its text when asked.
    const QString line = row->sourceLine();
    // Null and empty differ here: a blank source line that was read is shown as blank, and only a
    // null string falls through to the substitute texts.
    if (!line.isNull())
        return line;
    // The frames folded into one row of external code no longer name their
    // file: the row's label says what they were ("%1 (external code)",
    // or "%1 (no debug info)" for frames without debugging information).
    if (row->isCollapsedExternal())
        return row->label();
    // From here on no line text was found. The message says as much as the position allows: a file
    // and line give the path, a function alone gives its name, and nothing at all gives the
    // general text.
    const Position &position = row->position();
    if (!position.file.isEmpty() && position.line > 0)
        return QObject::tr("source file not found: %1").arg(position.file.filePath());
    if (!position.function.isEmpty())
        return QObject::tr("%1 (no debug info)").arg(position.function);
    return QObject::tr("(no debug info)");
}

QVariant positionCell(PSVModelItem *item)
{
    if (!OrqParallelStackViewModel::hasSourcePosition(item))
        return QString();
    return QStringLiteral("%1:%2").arg(trimmedFileName(item)).arg(item->position().line);
}

// Lighter, for rows whose code cannot be shown.
QColor lightened(const QColor &colour)
{
    // Keeps 40% of each channel and adds 60% white, so 0 becomes 0.6, 0.5 becomes 0.8 and 1 stays
    // 1. The hue survives, and the result is opaque whatever the alpha was.
    const auto mix = [](qreal c) { return qreal(float(c) * 0.4f + 0.6f); };
    return QColor::fromRgbF(mix(colour.redF()), mix(colour.greenF()), mix(colour.blueF()), 1.0);
}

} // namespace

OrqParallelStackViewModel::OrqParallelStackViewModel(ProfilerDataSelection *selection,
                                                     ProjectFilesIndex *projectFiles, int dataScope,
                                                     int functionsLayout, int coreTime)
    : ParallelStackViewModel(
        nullptr, functionsLayout ? tr("Function") : tr("Function(s) on line"),
        [](PSVModelItem *item, PSVModelItem *, const ParallelStackViewModel *) -> QVariant {
            // Captures nothing, because the base constructor receives this function before the
            // members of this class exist.
            return displayName(item);
        },
        [](PSVModelItem *a, PSVModelItem *b) { return nameLess(a, b, false); },
        [](PSVModelItem *a, PSVModelItem *b) { return nameLess(a, b, true); }),
      m_timeGlyphDelegate(std::make_unique<TimeGlyphDelegate>(nullptr, nullptr)),
      m_energyDelegate(std::make_unique<EnergyItemDelegate>(nullptr)),
      m_itemDelegate(std::make_unique<OrqParallelStackViewItemDelegate>(OrqParallelStackViewItemDelegate::CpuMode)),
      m_selection(selection), m_projectFiles(projectFiles), m_dataScope(dataScope),
      m_functionsLayout(functionsLayout ? 1 : 0), m_coreTime(coreTime ? 1 : 0),
      m_emptyPixmap(stackIcon(QStringLiteral(":/psv/empty.png"))),
      m_execPixmap(stackIcon(QStringLiteral(":/psv/exec.png"))),
      m_openMpPixmap(stackIcon(QStringLiteral(":/psv/openmp.png"))),
      m_threadPixmap(stackIcon(QStringLiteral(":/psv/thread.png"))),
      m_partialTracePixmap(stackIcon(QStringLiteral(":/psv/partial_trace.png"))),
      m_energyMetricLevels(EnergyColumns::metricLevels())
{
    // The base built column 0 before the item delegate existed.
    columnRecord(FunctionColumn).delegate = m_itemDelegate.get();
    timeGlyphDelegate()->setObjectName(QStringLiteral("OrqParallelStackViewModel::mTimeGlyphDelegate"));
    itemDelegate()->setTimeGlyphDelegate(timeGlyphDelegate());
    // Builds the columns for the first time. They take raw pointers to the delegates, and the
    // energy test reads m_energyMetricLevels, so all of these must be set up before this call.
    setDataScope(dataScope);
    setMeasureColumnWidths(false);
    // Without a configuration (some tests) the defaults stay.
    if (KyrConfig *config = KyrConfig::instance())
        connect(config->notifierFor(QStringLiteral("editor")), &ConfigChanged::changed, this,
                &OrqParallelStackViewModel::configChanged);
    // The signal reports later changes only, so the font and the colour scheme are read once by
    // hand.
    configChanged(QStringLiteral("editor"));
}

OrqParallelStackViewModel::~OrqParallelStackViewModel() = default;

TimeGlyphDelegate *OrqParallelStackViewModel::timeGlyphDelegate() const
{
    // The cast is unchecked: it relies on the constructor having stored exactly this type. The
    // same goes for the next two getters.
    return static_cast<TimeGlyphDelegate *>(m_timeGlyphDelegate.get());
}

EnergyItemDelegate *OrqParallelStackViewModel::energyDelegate() const
{
    return static_cast<EnergyItemDelegate *>(m_energyDelegate.get());
}

OrqParallelStackViewItemDelegate *OrqParallelStackViewModel::itemDelegate() const
{
    return static_cast<OrqParallelStackViewItemDelegate *>(m_itemDelegate.get());
}

ProfilerDataSelection *OrqParallelStackViewModel::dataSelection() const
{
    return m_selection.data();
}

ProjectFilesIndex *OrqParallelStackViewModel::projectFilesIndex() const
{
    return m_projectFiles.data();
}

bool OrqParallelStackViewModel::hasEnergyColumns() const
{
    // Both conditions matter, because the stacks layout puts Source and Position where the
    // functions layout would put its first energy columns. Code that asks for an energy column by
    // number has to ask this first.
    return m_functionsLayout && EnergyColumns::hasFunctionLevel(m_energyMetricLevels);
}

void OrqParallelStackViewModel::setDataScope(int scope)
{
    // The number and meaning of the columns may change, so the whole exchange happens inside a
    // model reset.
    beginResetModel();
    // Must be set before the columns are added, since the functions below copy the scope into
    // their lambdas.
    m_dataScope = scope;
    removeExtraColumns();
    addScopeColumns();
    if (m_functionsLayout) {
        if (hasEnergyColumns())
            addEnergyColumns();
    } else {
        addSourceColumns();
    }
    // Comes after the new columns are in place, because an order worked out with the old ones may
    // rest on another scope.
    rebuildSortCache();
    endResetModel();
}

void OrqParallelStackViewModel::addScopeColumns()
{
    const int scope = m_dataScope;
    TimeGlyphDelegate *glyphs = timeGlyphDelegate();
    QAbstractItemDelegate *cells = m_itemDelegate.get();
    // The core time setting swaps the first two time columns: when it is set, column 1 shows the
    // total and column 2 the self time, otherwise the other way round.
    const TimeQuery first = m_coreTime ? &Item::totalTime : &Item::selfTime;
    const TimeQuery second = m_coreTime ? &Item::selfTime : &Item::totalTime;

    addColumn(
        m_coreTime ? tr("Total core time") : tr("Self time"),
        [](PSVModelItem *item, PSVModelItem *, const ParallelStackViewModel *model) -> QVariant {
            // Unlike the share columns below, this one captures no scope: glyphValue reads the
            // scope and the mode from the model when the cell is asked for.
            Item *row = multiItem(item);
            return row ? static_cast<const OrqParallelStackViewModel *>(model)->glyphValue(row) : QVariant();
        },
        glyphs, glyphs->preferredWidth(), timeOrder(first, scope, false), timeOrder(first, scope, true));
    // Applies to the column added last, so it has to follow its addColumn directly. The key must
    // use the same time as the comparators: the total when m_coreTime is set, otherwise the self
    // time.
    setLastColumnSortKey(summedTimeKey(m_coreTime, scope), true);

    // Columns 2, 3 and 6 leave values of 0 or less blank, 4 and 5 only 0.
    struct Share
    {
        QString title;
        TimeQuery query;
        QString widthHint;
        bool blankWhenNotPositive;
    };
    // The order of this table is the order of columns 2 to 6. Other methods address them by
    // constants such as MpiColumn and RegionsColumn, so an entry cannot be moved on its own.
    const Share shares[] = {
        {m_coreTime ? tr("Self") : tr("Total"), second, QStringLiteral("MMMMM"), true},
        {tr("Child"), &Item::childTime, QStringLiteral("MMMMM"), true},
        {tr("MPI"), &Item::mpiTime, QStringLiteral("MMMMM"), false},
        {tr("Overhead"), &Item::openMpRuntimeTime, QStringLiteral("OverheadM"), false},
        {tr("Regions"), &Item::regionTotalTime, QStringLiteral("RegionsM"), true},
    };
    for (const Share &share : shares) {
        // Copied out of the table because the lambda outlives it: the array is gone when this
        // method returns.
        const TimeQuery query = share.query;
        const bool blank = share.blankWhenNotPositive;
        addColumn(
            share.title,
            [query, scope, blank](PSVModelItem *item, PSVModelItem *root, const ParallelStackViewModel *) -> QVariant {
                Item *row = multiItem(item);
                if (!row)
                    return QVariant();
                return shareText((row->*query)(scope), shareDenominator(root, row, scope), blank);
            },
            cells, share.widthHint, timeOrder(query, scope, false), timeOrder(query, scope, true));
        setLastColumnSortKey(timeKey(query, scope));
    }

    // The last column that both layouts share; what setDataScope adds after it depends on the
    // layout.
    addColumn(
        tr("Library"),
        [](PSVModelItem *item, PSVModelItem *, const ParallelStackViewModel *) -> QVariant { return libraryOf(item); },
        cells, QStringLiteral("AModeratelyLongLibrary.so"), textOrder(libraryOf, false), textOrder(libraryOf, true));
}

void OrqParallelStackViewModel::addSourceColumns()
{
    QAbstractItemDelegate *cells = m_itemDelegate.get();
    // Sorts by the line text itself, not by what the cell shows: rows with a substitute message
    // such as "(no debug info)" count as having empty text.
    addColumn(
        tr("Source"),
        [](PSVModelItem *item, PSVModelItem *, const ParallelStackViewModel *) -> QVariant {
            Item *row = multiItem(item);
            return row ? sourceCell(row) : QVariant();
        },
        cells, QString(), textOrder(sourceLineOf, false), textOrder(sourceLineOf, true));
    addColumn(
        tr("Position"),
        [](PSVModelItem *item, PSVModelItem *, const ParallelStackViewModel *) -> QVariant {
            return positionCell(item);
        },
        cells, QStringLiteral("AReasonablyLongFileName:555"),
        [](PSVModelItem *a, PSVModelItem *b) { return positionLess(a, b, false); },
        [](PSVModelItem *a, PSVModelItem *b) { return positionLess(a, b, true); });
}

void OrqParallelStackViewModel::addEnergyColumns()
{
    const int scope = m_dataScope;
    QAbstractItemDelegate *energy = m_energyDelegate.get();
    QAbstractItemDelegate *cells = m_itemDelegate.get();
    const int width = EnergyItemDelegate::preferredWidth();
    using Less = bool (*)(const Item &, const Item &, int);
    // Turns a comparison of two rows at a scope into a comparator for the model. As in timeOrder,
    // descending swaps the rows, and rows of another kind compare as equal.
    const auto order = [scope](Less less, bool descending) -> Comparator {
        return [less, scope, descending](PSVModelItem *a, PSVModelItem *b) {
            Item *x = multiItem(a);
            Item *y = multiItem(b);
            if (!x || !y)
                return false;
            return descending ? less(*y, *x, scope) : less(*x, *y, scope);
        };
    };
    const auto energyValue = [](bool inclusive) -> ValueFunction {
        return [inclusive](PSVModelItem *item, PSVModelItem *root, const ParallelStackViewModel *model) -> QVariant {
            Item *row = multiItem(item);
            // The energy cell is worked out with the help of the merged tree's root, so under any
            // other root the cell stays empty.
            auto *top = dynamic_cast<MultiSamplePSVModelRootItem *>(root);
            if (!row || !top)
                return QVariant();
            const auto *self = static_cast<const OrqParallelStackViewModel *>(model);
            // The selection and the scope are asked at each read, so the cell follows the current
            // selection without the columns being rebuilt.
            return EnergyColumns::energyCell(
                *row, *top, EnergyColumns::Context::fromSelection(self->dataSelection(), self->dataScope()), inclusive);
        };
    };
    const auto powerValue = [](bool inclusive) -> ValueFunction {
        return [inclusive](PSVModelItem *item, PSVModelItem *, const ParallelStackViewModel *model) -> QVariant {
            Item *row = multiItem(item);
            if (!row)
                return QVariant();
            return EnergyColumns::powerCell(*row, static_cast<const OrqParallelStackViewModel *>(model)->dataScope(),
                                            inclusive);
        };
    };
    // The energy columns have their own delegate and a fixed width, the power columns the ordinary
    // cells with a sample text for the width. The energy pair comes first, where cellText expects
    // it.
    addColumn(tr("Self CPU energy"), energyValue(false), energy, width, order(EnergyColumns::lessSelfEnergy, false),
              order(EnergyColumns::lessSelfEnergy, true));
    addColumn(tr("Child CPU energy"), energyValue(true), energy, width,
              order(EnergyColumns::lessInclusiveEnergy, false), order(EnergyColumns::lessInclusiveEnergy, true));
    addColumn(tr("Self CPU power"), powerValue(false), cells, QStringLiteral("999999.0W"),
              order(EnergyColumns::lessSelfPower, false), order(EnergyColumns::lessSelfPower, true));
    addColumn(tr("Child CPU power"), powerValue(true), cells, QStringLiteral("999999.0W"),
              order(EnergyColumns::lessInclusivePower, false), order(EnergyColumns::lessInclusivePower, true));
}

QVariant OrqParallelStackViewModel::glyphValue(MultiSamplePSVModelItem *item) const
{
    // The cache is asked by item alone and does not know the mode, so a glyph kept from the other
    // mode would be returned if the mode changed without clearing it.
    return m_glyphs.value(item, [this, item] {
        if (m_regionsFocused)
            return item->regionsTimeGlyphData(m_dataScope).toVariant();
        return item->cpuTimeGlyphData(m_dataScope, m_coreTime != 0).toVariant();
    });
}

void OrqParallelStackViewModel::setNomenclature(OrqNomenclature *nomenclature)
{
    m_nomenclature = nomenclature;
    timeGlyphDelegate()->setNomenclature(nomenclature);
}

void OrqParallelStackViewModel::setRelativeSampleCursor(int sampleIndex)
{
    timeGlyphDelegate()->setRelativeSampleCursor(sampleIndex);
}

QString OrqParallelStackViewModel::shareText(double value, double denominator, bool blankWhenNotPositive)
{
    // The negated test also blanks NaN, which a plain "value <= 0" would let through.
    if (blankWhenNotPositive ? !(value > 0) : value == 0)
        return QString();
    const double share = value * 100 / denominator;
    // With a denominator of 2000, a value of 250 gives "12.5%", while a value of 1 is a share of
    // 0.05 and gives "<0.1%" instead of a rounded figure.
    if (share < 0.1)
        return tr("<0.1%");
    return tr("%1%").arg(QString::number(share, 'f', 1));
}

bool OrqParallelStackViewModel::isKnownFunctionName(PSVModelItem *item)
{
    const QString &function = item->position().function;
    return !function.isEmpty() && function != QLatin1String("??");
}

bool OrqParallelStackViewModel::hasSourcePosition(PSVModelItem *item)
{
    // Tells only that a file and a line are named, not that the file can be read; foreground asks
    // hasSourceLine for that as well.
    const Position &position = item->position();
    return !position.file.isEmpty() && position.line > 0;
}

QVariant OrqParallelStackViewModel::data(const QModelIndex &index, int role) const
{
    if (role == CategoryRole) {
        Item *row = multiItem(itemOf(index));
        return row ? QVariant::fromValue(row->category()) : QVariant();
    }
    return ParallelStackViewModel::data(index, role);
}

QVariant OrqParallelStackViewModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    QVariant title = ParallelStackViewModel::headerData(section, orientation, role);
    if (m_regionsFocused && section == GlyphColumn && orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return title.toString() + tr(" in selected regions");
    return title;
}

void OrqParallelStackViewModel::sort(int column, Qt::SortOrder order)
{
    // In this mode the glyphs show the time in regions, but the column's own order is by total or
    // self time. The Regions column has the order that fits the picture.
    if (m_regionsFocused && column == GlyphColumn)
        column = RegionsColumn;
    ParallelStackViewModel::sort(column, order);
}

QString OrqParallelStackViewModel::cellText(const QModelIndex &index) const
{
    if (index.column() == GlyphColumn) {
        // In the regions-focused mode the cell holds the regions glyph.
        const QVariant glyph = index.data(Qt::DisplayRole);
        // The type decides which glyph to read, since asking the variant for the wrong one would
        // give an empty glyph and not an error.
        if (glyph.userType() == qMetaTypeId<RegionsTimeGlyphData>())
            return TimeGlyphDelegate::shareText(glyph.value<RegionsTimeGlyphData>());
        return TimeGlyphDelegate::shareText(glyph.value<CpuTimeGlyphData>());
    }
    if (hasEnergyColumns() && (index.column() == SelfEnergyColumn || index.column() == ChildEnergyColumn)) {
        const EnergyDataModel energy = EnergyDataModel::fromVariant(index.data(Qt::DisplayRole));
        return energy.text(energy.unit());
    }
    return ParallelStackViewModel::cellText(index);
}

void OrqParallelStackViewModel::setRootItem(PSVModelItem *root, bool allRanks, const QFontMetrics &metrics)
{
    ParallelStackViewModel::setRootItem(root, allRanks, metrics);
}

int OrqParallelStackViewModel::getTextWidth(const QVariant &value, const QFontMetrics &metrics) const
{
    // A glyph is drawn and has no text to measure, so the delegate's own width is used.
    if (value.canConvert<CpuTimeGlyphData>())
        return timeGlyphDelegate()->preferredWidth();
    return ParallelStackViewModel::getTextWidth(value, metrics);
}

bool OrqParallelStackViewModel::isItemShown(PSVModelItem *item) const
{
    // Rows are hidden at the main thread scope alone, where a row without any time on that thread
    // would show nothing but empty cells.
    if (m_dataScope != 2)
        return true;
    // Asked of every row a walk over the tree meets: summed, not kept.
    Item *row = multiItem(item);
    return !row || row->summedTotalTime(2) != 0;
}

bool OrqParallelStackViewModel::isItemShown(PSVModelItem *item, const SortKey &key) const
{
    // A key from summedTimeKey already carries the row's total, which saves summing it a second
    // time. NaN means that the key brought no total, and the row is then asked itself.
    if (m_dataScope == 2 && !std::isnan(key.shownBy))
        return key.shownBy != 0;
    return isItemShown(item);
}

QFont OrqParallelStackViewModel::font(const QModelIndex &index, PSVModelItem *item) const
{
    if (index.column() == SourceColumn)
        return m_sourceFont;
    return ParallelStackViewModel::font(index, item);
}

QVariant OrqParallelStackViewModel::foreground(const QModelIndex &index, PSVModelItem *item) const
{
    // An invalid value leaves the text colour to the view. The two columns handled below take the
    // colours that the time glyph uses for MPI and OpenMP runtime activity.
    if (index.column() != MpiColumn && index.column() != OverheadColumn)
        return QVariant();
    const ApplicationActivityCategoryPhylum *phylum = ApplicationActivityCategoryPhylum::instance();
    QColor colour = CpuTimeGlyphDataCategoryInfo::instance()->colour(
        index.column() == MpiColumn ? phylum->mpiP2PMainThread : phylum->ompRuntimeInRegion);
    Item *row = multiItem(item);
    // A frame with a position but no line text read has no source here.
    const bool sourceMissing = row && hasSourcePosition(item) && !row->hasSourceLine();
    // The conditions share one step, so a row that meets several of them is lightened once.
    if (!hasSourcePosition(item) || sourceMissing || isInsignificantRow(item))
        colour = lightened(colour);
    return QBrush(colour);
}

QVariant OrqParallelStackViewModel::decoration(const QModelIndex &index, PSVModelItem *item) const
{
    auto *row = dynamic_cast<BaseOrqPSVModelItem *>(item);
    if (index.column() != FunctionColumn || !row)
        return QVariant();
    switch (row->specialKind()) {
    case OrqSpecialProgram:
        return m_execPixmap;
    case OrqSpecialOmp:
        return m_openMpPixmap;
    case OrqSpecialPartial:
        return m_partialTracePixmap;
    case OrqSpecialMain:
    case OrqSpecialThread:
    case OrqSpecialMpiThread:
    case OrqSpecialOmpThread:
    case OrqSpecialAcceleratorThread:
    case OrqSpecialMpiMonitor:
    case OrqSpecialAcceleratorMonitor:
    case OrqSpecialOmpMonitor:
        return m_threadPixmap;
    // Ordinary frames carry no picture.
    default:
        return QVariant();
    }
}

OpenMemory::RowKey OrqParallelStackViewModel::displayMemoryKey(const QModelIndex &index) const
{
    // The functions' rows are named by their functions (and categories).
    if (m_functionsLayout)
        return ParallelStackViewModel::displayMemoryKey(index);
    return itemDisplayMemoryKey(itemOf(index));
}

OpenMemory::RowKey OrqParallelStackViewModel::itemDisplayMemoryKey(const PSVModelItem *item) const
{
    const Item *row = multiItem(item);
    if (!row)
        return ParallelStackViewModel::itemDisplayMemoryKey(item);
    // A frame's line in the low half; its file, its kind and what sets it
    // apart from its siblings of the same frame (the callee an OpenMP
    // frame was split by, external code folded into it) in the high one.
    // The function's text is the frame's own, shared.
    const Position &position = row->position();
    // Unsigned arithmetic may wrap here without harm, as only a well-spread number is wanted.
    // Multiplying by 31 at each step makes the order of the parts count.
    uint place = qHash(position.file.text());
    place = place * 31 + row->specialKind();
    place = place * 31 + qHash(row->groupKey());
    // The two flags add 1 and 2, so their four combinations give four different sums.
    place = place * 31 + (row->isOthersNode() ? 1 : 0) + (row->isCollapsedExternal() ? 2 : 0);
    return OpenMemory::RowKey{position.function, quint64(place) << 32 | quint32(position.line)};
}

void OrqParallelStackViewModel::setRegionsFocusedTimeGlyphModeEnabled(bool enabled)
{
    m_regionsFocused = enabled;
    // Cleared after the flag is set and before the signal goes out, so a view that reacts at once
    // gets glyphs of the new mode.
    m_glyphs.clear();
    emit headerDataChanged(Qt::Horizontal, GlyphColumn, GlyphColumn);
}

void OrqParallelStackViewModel::configChanged(const QString &what)
{
    KyrConfig *config = KyrConfig::instance();
    if (what == QLatin1String("editor") && config && config->editorConfig()) {
        EditorConfig *editor = config->editorConfig();
        m_sourceFont.setFamily(editor->fontFamily());
        // The family comes from the editor but the size from the application: with a 9 point
        // application font the source text gets 10 points.
        m_sourceFont.setPointSize(QApplication::font().pointSize() + 1);
        // This object is shared, so the new scheme reaches whatever else takes its colours from
        // it, not just this model.
        CpuTimeGlyphDataCategoryInfo::instance()->setColourScheme(editor->colourScheme());
    }
    // Runs for any key, and also when there is no configuration.
    resort();
}
