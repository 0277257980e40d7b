/*
 * Turns the nodes of a merged transfer tree into the cells, sort orders, tooltips and fonts of a
 * table. The helpers at the top make a cell value or a comparator from one figure of a node, and
 * addColumns() registers them with the base model, which calls them back for its rows. The
 * activity column hands out a glyph data object instead of text, so cellText() and getTextWidth()
 * treat it apart. A row that is not a transfer node gives empty values in the figure columns. The
 * constructor prepares the delegates, adds the columns and then loads the editor font, a step that
 * also sorts again.
 */
#include "profiler/gui/stacks/orqgpumemorytransferparallelstackviewmodel.h"

#include "common/texthelpers.h"
#include "config/editorconfig.h"
#include "config/configchanged.h"
#include "config/kyrconfig.h"
#include "gui/projectfiles/projectfilesindex.h"
#include "profiler/data/metricvalue.h"
#include "profiler/data/profile/glyphs/gpumemorytransfertimeglyphdata.h"
#include "profiler/data/profile/gpu/multisamplegpumemorytransferpsvmodelitem.h"
#include "profiler/data/profile/metricmodel.h"
#include "profiler/gui/profilerdataselection.h"
#include "profiler/gui/stacks/gpustackordering.h"

#include <QApplication>
#include <QLocale>

#include <cmath>

using namespace GpuStackOrdering;

namespace {

using TransferTreeNode = MultiSampleGpuMemoryTransferPSVModelItem;
using TransferValueFunction = ParallelStackViewModel::ValueFunction;

// The cast gives null for a null item as well as for a node of another kind, so callers test the
// result once and need no check before it.
const TransferTreeNode *transferNodeOf(const PSVModelItem *item)
{
    return dynamic_cast<const TransferTreeNode *>(item);
}

// A column whose value and ordering come from one figure of the node.
template <typename Figure>
ParallelStackViewModel::Comparator transferFigureOrder(Figure figure, bool ascending)
{
    // Both directions compare strictly, so two rows with equal figures return false either way, as
    // a sort needs. Negating the ascending result to get the descending one would claim that each
    // of two equal rows goes before the other.
    return [figure, ascending](PSVModelItem *a, PSVModelItem *b) {
        const TransferTreeNode *nodeA = transferNodeOf(a);
        const TransferTreeNode *nodeB = transferNodeOf(b);
        if (!nodeA || !nodeB)
            return false;
        return ascending ? figure(nodeA) < figure(nodeB) : figure(nodeA) > figure(nodeB);
    };
}

// Wraps a text function of a node as a column's value function. A row of another kind gives an
// invalid QVariant, while a transfer node whose figure is zero gives a valid variant with an empty
// string.
template <typename Text>
TransferValueFunction transferNodeText(Text text)
{
    return [text](PSVModelItem *item, PSVModelItem *, const ParallelStackViewModel *) -> QVariant {
        const TransferTreeNode *node = transferNodeOf(item);
        return node ? QVariant(text(*node)) : QVariant();
    };
}

QString transferGigabytesText(const TransferTreeNode &node)
{
    // The bound is 2^64, the first double beyond what a quint64 can hold. Converting such a value
    // would be undefined, so it is clamped before the cast; negative values become 0.
    const double bytes = node.bytes();
    // Truncated to whole bytes: less than one byte shows nothing.
    const quint64 whole = bytes >= 18446744073709551616.0 ? std::numeric_limits<quint64>::max()
                          : bytes > 0                    ? quint64(bytes)
                                                         : 0;
    // The unit is 10^9 bytes, not 2^30: 1,500,000,000 bytes show as 1.500 with the system locale's
    // decimal sign. 400 bytes show as 0.000, which still differs from the blank cell of a row
    // without a whole byte.
    if (whole == 0)
        return QString();
    return QLocale::system().toString(double(whole) / 1e9, 'f', 3);
}

QString transferSecondsText(const TransferTreeNode &node)
{
    const double time = node.transferTime();
    // A time of 0.0004 s shows as 0.000, so a blank cell means no time at all, not a short one.
    return time > 0 ? QLocale::system().toString(time, 'f', 3) : QString();
}

QString transferCallsText(const TransferTreeNode &node)
{
    const quint64 calls = node.calls();
    return calls ? QLocale::system().toString(calls) : QString();
}

QVariant transferCallsiteValue(PSVModelItem *item, PSVModelItem *, const ParallelStackViewModel *)
{
    const TransferTreeNode *node = transferNodeOf(item);
    return node ? QVariant(node->displayName()) : QVariant();
}

ParallelStackViewModel::Comparator transferCallsiteOrder(bool ascending)
{
    return [ascending](PSVModelItem *a, PSVModelItem *b) {
        const TransferTreeNode *nodeA = transferNodeOf(a);
        const TransferTreeNode *nodeB = transferNodeOf(b);
        if (!nodeA || !nodeB)
            return false;
        // Unlike the figure columns, this order weighs both the position and the displayed name,
        // and it leaves the direction to nameBefore().
        return nameBefore(a->position(), nodeA->displayName(), b->position(), nodeB->displayName(), ascending);
    };
}

// The tooltip's lines of statistics: text, value, unit (none for a bare
// number).
struct TransferStatisticLine
{
    // The untranslated key; an empty one makes a spacer. A line with a value needs %1 in its text,
    // where toolTip() puts the formatted figure.
    const char *text;
    // Null for headings and the spacer. A plain function pointer is enough because the lambdas in
    // the table capture nothing.
    MetricValue (*value)(const TransferTreeNode &);
    // Null goes together with a null value and is not read then. A line with a value needs a
    // string here, empty for a bare count.
    const char *unit;
};

// The texts are only marked for translation here and looked up when a tooltip is made. Their
// context has to equal the class name, since that is where tr() searches in toolTip(). The tooltip
// keeps the order of the entries.
const TransferStatisticLine transferStatisticLines[] = {
    {QT_TRANSLATE_NOOP("OrqGpuMemoryTransferParallelStackViewModel", "Per memory transfer call on this line:"),
     nullptr, nullptr},
    {QT_TRANSLATE_NOOP("OrqGpuMemoryTransferParallelStackViewModel",
                       "    %1 bytes transferred on average per call"),
     [](const TransferTreeNode &n) { return MetricValue(n.averageBytesPerCall()); }, "B"},
    {QT_TRANSLATE_NOOP("OrqGpuMemoryTransferParallelStackViewModel",
                       "    Minumum bytes transferred in any one call: %1"),
     [](const TransferTreeNode &n) { return MetricValue(n.minBytesPerCall()); }, "B"},
    {QT_TRANSLATE_NOOP("OrqGpuMemoryTransferParallelStackViewModel",
                       "    Maximum bytes transferred in any one call: %1"),
     [](const TransferTreeNode &n) { return MetricValue(n.maxBytesPerCall()); }, "B"},
    {QT_TRANSLATE_NOOP("OrqGpuMemoryTransferParallelStackViewModel", "    %1 seconds taken on average per call"),
     [](const TransferTreeNode &n) { return MetricValue(n.averageTimePerCall()); }, "s"},
    {QT_TRANSLATE_NOOP("OrqGpuMemoryTransferParallelStackViewModel", "    Minimum time spent in any one call: %1"),
     [](const TransferTreeNode &n) { return MetricValue(n.minTimePerCall()); }, "s"},
    {QT_TRANSLATE_NOOP("OrqGpuMemoryTransferParallelStackViewModel", "    Maximum time spent in any one call: %1"),
     [](const TransferTreeNode &n) { return MetricValue(n.maxTimePerCall()); }, "s"},
    {QT_TRANSLATE_NOOP("OrqGpuMemoryTransferParallelStackViewModel", "    Average transfer rate per call %1"),
     [](const TransferTreeNode &n) { return MetricValue(n.averageRatePerCall()); }, "B/s"},
    {"", nullptr, nullptr},
    {QT_TRANSLATE_NOOP("OrqGpuMemoryTransferParallelStackViewModel", "Total over all memory transfers from all ranks"),
     nullptr, nullptr},
    {QT_TRANSLATE_NOOP("OrqGpuMemoryTransferParallelStackViewModel",
                       "    %1 memory transfers started from this line."),
     [](const TransferTreeNode &n) { return MetricValue(n.calls()); }, ""},
    {QT_TRANSLATE_NOOP("OrqGpuMemoryTransferParallelStackViewModel",
                       "    %1 in transfers started on this line (potentially overlapping)."),
     [](const TransferTreeNode &n) { return MetricValue(n.transferTime()); }, "s"},
    {QT_TRANSLATE_NOOP("OrqGpuMemoryTransferParallelStackViewModel",
                       "    %1 transferred in total by calls on this line."),
     [](const TransferTreeNode &n) { return MetricValue(n.bytes()); }, "B"},
};

} // namespace

OrqGpuMemoryTransferParallelStackViewModel::OrqGpuMemoryTransferParallelStackViewModel(
    ProfilerDataSelection *selection, ProjectFilesIndex *projectFiles, QObject *parent)
    : ParallelStackViewModel(parent, tr("Callsite"), transferCallsiteValue, transferCallsiteOrder(true), transferCallsiteOrder(false),
                             &m_itemDelegate),
      m_selection(selection), m_projectFiles(projectFiles)
{
    m_timeGlyphDelegate.setObjectName(QStringLiteral("OrqGpuMemoryTransferParallelStackViewModel::mTimeGlyphDelegate"));
    // The cells paint the glyph without its share text; cellText() still asks the delegate for
    // that text.
    m_timeGlyphDelegate.setShowShareText(false);
    m_itemDelegate.setTimeGlyphDelegate(&m_timeGlyphDelegate);
    addColumns();
    setMeasureColumnWidths(false);
    if (KyrConfig *config = KyrConfig::instance())
        connect(config->notifierFor(QStringLiteral("editor")), &ConfigChanged::changed, this,
                &OrqGpuMemoryTransferParallelStackViewModel::configChanged);
    // The notifier reports later changes, so the font is read once here. This works without a
    // KyrConfig too, when just the point size is set.
    configChanged(QStringLiteral("editor"));
}

OrqGpuMemoryTransferParallelStackViewModel::~OrqGpuMemoryTransferParallelStackViewModel() = default;

// The calls must follow the order of ColumnIndex. The base constructor is given column 0, the call
// site, so the first column added here is 1, the activity, and the last is 6, the position.
// data(), cellText(), font() and the view address columns by these constants, so a column inserted
// in the middle needs a matching change there.
void OrqGpuMemoryTransferParallelStackViewModel::addColumns()
{
    // Sorting uses these raw figures and not the cell texts, so two rows that both read 0.000 are
    // still ordered by their exact bytes or time.
    const auto hits = [](const TransferTreeNode *node) { return node->hits(); };
    const auto bytes = [](const TransferTreeNode *node) { return node->bytes(); };
    const auto time = [](const TransferTreeNode *node) { return node->transferTime(); };
    const auto calls = [](const TransferTreeNode *node) { return node->calls(); };
    const auto sourceLine = [](const TransferTreeNode *node) { return node->sourceLine(); };
    addColumn(
        tr("Transfer activity"),
        [](PSVModelItem *item, PSVModelItem *, const ParallelStackViewModel *model) -> QVariant {
            const TransferTreeNode *node = transferNodeOf(item);
            if (!node)
                return QVariant();
            // The cast holds because this function is registered by this class alone, for its own
            // column. The cache is looked up by node, and the inner lambda builds the glyph data
            // when the cache asks for it.
            return static_cast<const OrqGpuMemoryTransferParallelStackViewModel *>(model)->m_glyphs.value(
                node, [node] { return node->timeGlyphData().toVariant(); });
        },
        &m_timeGlyphDelegate, m_timeGlyphDelegate.preferredWidth(), transferFigureOrder(hits, true),
              transferFigureOrder(hits, false));
    addColumn(tr("Bytes (GB)"), transferNodeText(transferGigabytesText), &m_itemDelegate, QStringLiteral("9999999999"),
              transferFigureOrder(bytes, true), transferFigureOrder(bytes, false));
    addColumn(tr("Time spent (s)"), transferNodeText(transferSecondsText), &m_itemDelegate, QStringLiteral("9.99999999999"),
              transferFigureOrder(time, true), transferFigureOrder(time, false));
    addColumn(tr("# calls"), transferNodeText(transferCallsText), &m_itemDelegate, QStringLiteral("MMMMMMM"),
              transferFigureOrder(calls, true), transferFigureOrder(calls, false));
    addColumn(
        tr("Source"),
        [](PSVModelItem *item, PSVModelItem *root, const ParallelStackViewModel *) -> QVariant {
            const TransferTreeNode *node = transferNodeOf(item);
            if (!node)
                return QVariant();
            // A program row (top level, no source) stays blank.
            if (!hasSourcePosition(node->position()) && node->parent() == root)
                return QVariant();
            // Both conditions above must hold for a blank cell, so a nested row without a source
            // position still goes through sourceText().
            return sourceText(node->position(), node->sourceLine());
        },
        &m_itemDelegate, QString(),
        [sourceLine](PSVModelItem *a, PSVModelItem *b) {
            const TransferTreeNode *nodeA = transferNodeOf(a);
            const TransferTreeNode *nodeB = transferNodeOf(b);
            return nodeA && nodeB && textBefore(sourceLine(nodeA), sourceLine(nodeB), true);
        },
        [sourceLine](PSVModelItem *a, PSVModelItem *b) {
            const TransferTreeNode *nodeA = transferNodeOf(a);
            const TransferTreeNode *nodeB = transferNodeOf(b);
            return nodeA && nodeB && textBefore(sourceLine(nodeA), sourceLine(nodeB), false);
        });
    addColumn(
        tr("Position"),
        [](PSVModelItem *item, PSVModelItem *, const ParallelStackViewModel *) -> QVariant {
            // The position is read from the base item, so this column needs no cast and also
            // serves rows that are not transfer nodes.
            return item ? positionText(item->position()) : QString();
        },
        &m_itemDelegate, QStringLiteral("AReasonablyLongFileName:555"),
        [](PSVModelItem *a, PSVModelItem *b) { return positionBefore(a->position(), b->position(), true); },
        [](PSVModelItem *a, PSVModelItem *b) { return positionBefore(a->position(), b->position(), false); });
}

QString OrqGpuMemoryTransferParallelStackViewModel::formatMetricValue(const MetricValue &value, const QString &unit,
                                                                      int flags)
{
    // A bare count skips the choice of units and keeps the factor 1. With a unit,
    // chooseDisplayUnits() receives both units and factor to fill in, and the two must be passed
    // on together or the number and its prefix would disagree.
    QString units = unit;
    double factor = 1.0;
    if (!unit.isEmpty())
        MetricModel::chooseDisplayUnits(unit, value.toDouble(), units, factor, true);
    MetricModelInfo info;
    info.significantFigures = 3;
    // Counts of calls and bytes are whole numbers.
    info.decimalPlaces = value.isDouble() ? 2 : 0;
    // Without a unit the WithUnits bit is cleared whatever the caller passed: flags of 3, bold
    // with unit, become 1, bold alone.
    return MetricModel::formatMetricValue(value, factor, units, unit.isEmpty() ? (flags & ~MetricModel::WithUnits)
                                                                                  : flags,
                                          info, 1);
}

ProfilerDataSelection *OrqGpuMemoryTransferParallelStackViewModel::selection() const
{
    return m_selection.data();
}

ProjectFilesIndex *OrqGpuMemoryTransferParallelStackViewModel::projectFiles() const
{
    return m_projectFiles.data();
}

void OrqGpuMemoryTransferParallelStackViewModel::setNomenclature(OrqNomenclature *nomenclature)
{
    // A raw pointer is kept for the tooltips, so the nomenclature has to live for as long as it is
    // set here. The delegate gets the same one, so that both work with one set of names.
    m_nomenclature = nomenclature;
    m_timeGlyphDelegate.setNomenclature(nomenclature);
}

void OrqGpuMemoryTransferParallelStackViewModel::setRelativeSampleCursor(int window)
{
    m_timeGlyphDelegate.setRelativeSampleCursor(window);
}

QVariant OrqGpuMemoryTransferParallelStackViewModel::data(const QModelIndex &index, int role) const
{
    if (role == Qt::TextAlignmentRole && index.isValid()
        && (index.column() == BytesColumn || index.column() == TimeColumn || index.column() == CallsColumn))
        return int(Qt::AlignRight);
    return ParallelStackViewModel::data(index, role);
}

QString OrqGpuMemoryTransferParallelStackViewModel::cellText(const QModelIndex &index) const
{
    // The glyph cell holds a data object, not text, so the view's export gets the delegate's share
    // text instead. If the row yields no glyph data, qvariant_cast gives a default-constructed
    // value.
    if (index.column() == ActivityColumn)
        return m_timeGlyphDelegate.shareText(
            qvariant_cast<GpuMemoryTransferTimeGlyphData>(index.data(Qt::DisplayRole)));
    return ParallelStackViewModel::cellText(index);
}

int OrqGpuMemoryTransferParallelStackViewModel::getTextWidth(const QVariant &value, const QFontMetrics &metrics) const
{
    // No index is passed in, so the glyph is recognised by the type of its value.
    if (value.userType() == qMetaTypeId<GpuMemoryTransferTimeGlyphData>())
        return m_timeGlyphDelegate.preferredWidth();
    return ParallelStackViewModel::getTextWidth(value, metrics);
}

// The most exact origin comes first: file and line, such as solver.c:42, then the function's name,
// then the bare remark. The index is tested because it can go before the model does.
QString OrqGpuMemoryTransferParallelStackViewModel::toolTipHeader(const TransferTreeNode &node) const
{
    const Position &position = node.position();
    if (m_projectFiles && hasSourcePosition(position))
        return htmlMonospace(m_projectFiles->localPathOrDebugPath(position.file.filePath(), true) + QLatin1Char(':')
                             + QString::number(position.line));
    // Names come from the profile: they are text, not markup.
    if (hasKnownFunctionName(position))
        return tr("%1 (no debug info)").arg(htmlEscape(position.function));
    return tr("(no debug info)");
}

QString OrqGpuMemoryTransferParallelStackViewModel::toolTip(const QModelIndex &index, PSVModelItem *item) const
{
    const TransferTreeNode *node = transferNodeOf(item);
    if (!node)
        return ParallelStackViewModel::toolTip(index, item);
    QStringList lines;
    for (const TransferStatisticLine &line : transferStatisticLines) {
        // The spacer's empty text is kept away from tr() and ends up as an empty line.
        QString text = *line.text ? tr(line.text) : QString();
        if (line.value) {
            const QString unit = QString::fromLatin1(line.unit);
            // The call count has an empty unit and is set in bold alone; the other figures show
            // their unit as well.
            const int flags = unit.isEmpty() ? MetricModel::Bold : MetricModel::Bold | MetricModel::WithUnits;
            text = text.arg(formatMetricValue(line.value(*node), unit, flags));
        }
        lines.append(text);
    }
    // The parts are joined as markup, so any text from the profile has to be escaped before it
    // gets here, as toolTipHeader() does with function names.
    return QStringLiteral("<p>") + toolTipHeader(*node) + QStringLiteral("</p>")
           + node->timeGlyphData().tooltip(m_nomenclature, TimeGlyphSiteLine)
           + htmlNoWrapParagraph(lines.join(QLatin1String("<br/>")));
}

QFont OrqGpuMemoryTransferParallelStackViewModel::font(const QModelIndex &index, PSVModelItem *item) const
{
    if (index.column() == SourceColumn)
        return m_sourceFont;
    return ParallelStackViewModel::font(index, item);
}

QVariant OrqGpuMemoryTransferParallelStackViewModel::decoration(const QModelIndex &, PSVModelItem *) const
{
    return QVariant();
}

void OrqGpuMemoryTransferParallelStackViewModel::configChanged(const QString &key)
{
    if (key == QLatin1String("editor")) {
        KyrConfig *config = KyrConfig::instance();
        // Without an editor configuration the family stays as it was.
        if (config && config->editorConfig())
            m_sourceFont.setFamily(config->editorConfig()->fontFamily());
        // One point above the application's font, so 9 points give 10.
        m_sourceFont.setPointSize(QApplication::font().pointSize() + 1);
    }
    // This stands outside the test, so the rows are sorted again for any key.
    resort();
}
