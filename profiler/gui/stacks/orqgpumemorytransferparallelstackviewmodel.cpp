#include "profiler/gui/stacks/orqgpumemorytransferparallelstackviewmodel.h"

#include "common/texthelpers.h"
#include "config/editorconfig.h"
#include "config/kyrconfig.h"
#include "gui/projectfiles/projectfilesindex.h"
#include "profiler/data/metricvalue.h"
#include "profiler/data/profile/glyphs/gpumemorytransfertimeglyphdata.h"
#include "profiler/data/profile/gpu/multisamplegpumemorytransferpsvmodelitem.h"
#include "profiler/data/profile/metricmodel.h"
#include "profiler/gui/stacks/gpustackordering.h"

#include <QApplication>
#include <QLocale>

#include <cmath>

using namespace GpuStackOrdering;

namespace {

using Node = MultiSampleGpuMemoryTransferPSVModelItem;
using Value = ParallelStackViewModel::ValueFunction;

const Node *nodeOf(const PSVModelItem *item)
{
    return dynamic_cast<const Node *>(item);
}

// A column whose value and ordering come from one figure of the node.
template <typename Figure>
ParallelStackViewModel::Comparator figureOrder(Figure figure, bool ascending)
{
    return [figure, ascending](PSVModelItem *a, PSVModelItem *b) {
        const Node *nodeA = nodeOf(a);
        const Node *nodeB = nodeOf(b);
        if (!nodeA || !nodeB)
            return false;
        return ascending ? figure(nodeA) < figure(nodeB) : figure(nodeA) > figure(nodeB);
    };
}

template <typename Text>
Value nodeText(Text text)
{
    return [text](PSVModelItem *item, PSVModelItem *, const ParallelStackViewModel *) -> QVariant {
        const Node *node = nodeOf(item);
        return node ? QVariant(text(*node)) : QVariant();
    };
}

QString gigabytesText(const Node &node)
{
    const double bytes = node.bytes();
    // Truncated to whole bytes: less than one byte shows nothing.
    const quint64 whole = bytes >= 18446744073709551616.0 ? std::numeric_limits<quint64>::max()
                          : bytes > 0                    ? quint64(bytes)
                                                         : 0;
    if (whole == 0)
        return QString();
    return QLocale::system().toString(double(whole) / 1e9, 'f', 3);
}

QString secondsText(const Node &node)
{
    const double time = node.transferTime();
    return time > 0 ? QLocale::system().toString(time, 'f', 3) : QString();
}

QString callsText(const Node &node)
{
    const quint64 calls = node.calls();
    return calls ? QLocale::system().toString(calls) : QString();
}

QVariant callsiteValue(PSVModelItem *item, PSVModelItem *, const ParallelStackViewModel *)
{
    const Node *node = nodeOf(item);
    return node ? QVariant(node->displayName()) : QVariant();
}

ParallelStackViewModel::Comparator callsiteOrder(bool ascending)
{
    return [ascending](PSVModelItem *a, PSVModelItem *b) {
        const Node *nodeA = nodeOf(a);
        const Node *nodeB = nodeOf(b);
        if (!nodeA || !nodeB)
            return false;
        return nameBefore(a->position(), nodeA->displayName(), b->position(), nodeB->displayName(), ascending);
    };
}

// The tooltip's lines of statistics: text, value, unit (none for a bare
// number).
struct StatisticLine
{
    const char *text;
    MetricValue (*value)(const Node &);
    const char *unit;
};

const StatisticLine statisticLines[] = {
    {QT_TRANSLATE_NOOP("OrqGpuMemoryTransferParallelStackViewModel", "Per memory transfer call on this line:"),
     nullptr, nullptr},
    {QT_TRANSLATE_NOOP("OrqGpuMemoryTransferParallelStackViewModel",
                       "    %1 bytes transferred on average per call"),
     [](const Node &n) { return MetricValue(n.averageBytesPerCall()); }, "B"},
    {QT_TRANSLATE_NOOP("OrqGpuMemoryTransferParallelStackViewModel",
                       "    Minumum bytes transferred in any one call: %1"),
     [](const Node &n) { return MetricValue(n.minBytesPerCall()); }, "B"},
    {QT_TRANSLATE_NOOP("OrqGpuMemoryTransferParallelStackViewModel",
                       "    Maximum bytes transferred in any one call: %1"),
     [](const Node &n) { return MetricValue(n.maxBytesPerCall()); }, "B"},
    {QT_TRANSLATE_NOOP("OrqGpuMemoryTransferParallelStackViewModel", "    %1 seconds taken on average per call"),
     [](const Node &n) { return MetricValue(n.averageTimePerCall()); }, "s"},
    {QT_TRANSLATE_NOOP("OrqGpuMemoryTransferParallelStackViewModel", "    Minimum time spent in any one call: %1"),
     [](const Node &n) { return MetricValue(n.minTimePerCall()); }, "s"},
    {QT_TRANSLATE_NOOP("OrqGpuMemoryTransferParallelStackViewModel", "    Maximum time spent in any one call: %1"),
     [](const Node &n) { return MetricValue(n.maxTimePerCall()); }, "s"},
    {QT_TRANSLATE_NOOP("OrqGpuMemoryTransferParallelStackViewModel", "    Average transfer rate per call %1"),
     [](const Node &n) { return MetricValue(n.averageRatePerCall()); }, "B/s"},
    {"", nullptr, nullptr},
    {QT_TRANSLATE_NOOP("OrqGpuMemoryTransferParallelStackViewModel", "Total over all memory transfers from all ranks"),
     nullptr, nullptr},
    {QT_TRANSLATE_NOOP("OrqGpuMemoryTransferParallelStackViewModel",
                       "    %1 memory transfers started from this line."),
     [](const Node &n) { return MetricValue(n.calls()); }, ""},
    {QT_TRANSLATE_NOOP("OrqGpuMemoryTransferParallelStackViewModel",
                       "    %1 in transfers started on this line (potentially overlapping)."),
     [](const Node &n) { return MetricValue(n.transferTime()); }, "s"},
    {QT_TRANSLATE_NOOP("OrqGpuMemoryTransferParallelStackViewModel",
                       "    %1 transferred in total by calls on this line."),
     [](const Node &n) { return MetricValue(n.bytes()); }, "B"},
};

} // namespace

OrqGpuMemoryTransferParallelStackViewModel::OrqGpuMemoryTransferParallelStackViewModel(
    ProfilerDataSelection *selection, ProjectFilesIndex *projectFiles, QObject *parent)
    : ParallelStackViewModel(parent, tr("Callsite"), callsiteValue, callsiteOrder(true), callsiteOrder(false),
                             &m_itemDelegate),
      m_selection(selection), m_projectFiles(projectFiles)
{
    m_timeGlyphDelegate.setObjectName(QStringLiteral("OrqGpuMemoryTransferParallelStackViewModel::mTimeGlyphDelegate"));
    m_timeGlyphDelegate.setShowShareText(false);
    m_itemDelegate.setTimeGlyphDelegate(&m_timeGlyphDelegate);
    addColumns();
    setMeasureColumnWidths(false);
    if (KyrConfig *config = KyrConfig::instance())
        config->connectChanged(QStringLiteral("editor"), this, SLOT(configChanged(QString)));
    configChanged(QStringLiteral("editor"));
}

OrqGpuMemoryTransferParallelStackViewModel::~OrqGpuMemoryTransferParallelStackViewModel() = default;

void OrqGpuMemoryTransferParallelStackViewModel::addColumns()
{
    const auto hits = [](const Node *node) { return node->hits(); };
    const auto bytes = [](const Node *node) { return node->bytes(); };
    const auto time = [](const Node *node) { return node->transferTime(); };
    const auto calls = [](const Node *node) { return node->calls(); };
    const auto sourceLine = [](const Node *node) { return node->sourceLine(); };
    addColumn(tr("Transfer activity"), nodeText([](const Node &node) { return node.timeGlyphData().toVariant(); }),
              &m_timeGlyphDelegate, m_timeGlyphDelegate.preferredWidth(), figureOrder(hits, true),
              figureOrder(hits, false));
    addColumn(tr("Bytes (GB)"), nodeText(gigabytesText), &m_itemDelegate, QStringLiteral("9999999999"),
              figureOrder(bytes, true), figureOrder(bytes, false));
    addColumn(tr("Time spent (s)"), nodeText(secondsText), &m_itemDelegate, QStringLiteral("9.99999999999"),
              figureOrder(time, true), figureOrder(time, false));
    addColumn(tr("# calls"), nodeText(callsText), &m_itemDelegate, QStringLiteral("MMMMMMM"),
              figureOrder(calls, true), figureOrder(calls, false));
    addColumn(
        tr("Source"),
        [](PSVModelItem *item, PSVModelItem *root, const ParallelStackViewModel *) -> QVariant {
            const Node *node = nodeOf(item);
            if (!node)
                return QVariant();
            // A program row (top level, no source) stays blank.
            if (!hasSourcePosition(node->position()) && node->parent() == root)
                return QVariant();
            return sourceText(node->position(), node->sourceLine());
        },
        &m_itemDelegate, QString(),
        [sourceLine](PSVModelItem *a, PSVModelItem *b) {
            const Node *nodeA = nodeOf(a);
            const Node *nodeB = nodeOf(b);
            return nodeA && nodeB && textBefore(sourceLine(nodeA), sourceLine(nodeB), true);
        },
        [sourceLine](PSVModelItem *a, PSVModelItem *b) {
            const Node *nodeA = nodeOf(a);
            const Node *nodeB = nodeOf(b);
            return nodeA && nodeB && textBefore(sourceLine(nodeA), sourceLine(nodeB), false);
        });
    addColumn(
        tr("Position"),
        [](PSVModelItem *item, PSVModelItem *, const ParallelStackViewModel *) -> QVariant {
            return item ? positionText(item->position()) : QString();
        },
        &m_itemDelegate, QStringLiteral("AReasonablyLongFileName:555"),
        [](PSVModelItem *a, PSVModelItem *b) { return positionBefore(a->position(), b->position(), true); },
        [](PSVModelItem *a, PSVModelItem *b) { return positionBefore(a->position(), b->position(), false); });
}

QString OrqGpuMemoryTransferParallelStackViewModel::formatMetricValue(const MetricValue &value, const QString &unit,
                                                                      int flags)
{
    QString units = unit;
    double factor = 1.0;
    if (!unit.isEmpty())
        MetricModel::chooseDisplayUnits(unit, value.toDouble(), units, factor, true);
    MetricModelInfo info;
    info.significantFigures = 3;
    info.decimalPlaces = 2;
    return MetricModel::formatMetricValue(value, factor, units, unit.isEmpty() ? (flags & ~MetricModel::WithUnits)
                                                                                  : flags,
                                          info, 1);
}

void OrqGpuMemoryTransferParallelStackViewModel::setNomenclature(OrqNomenclature *nomenclature)
{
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
    if (index.column() == ActivityColumn)
        return m_timeGlyphDelegate.shareText(
            qvariant_cast<GpuMemoryTransferTimeGlyphData>(index.data(Qt::DisplayRole)));
    return ParallelStackViewModel::cellText(index);
}

int OrqGpuMemoryTransferParallelStackViewModel::getTextWidth(const QVariant &value, const QFontMetrics &metrics) const
{
    if (value.userType() == qMetaTypeId<GpuMemoryTransferTimeGlyphData>())
        return m_timeGlyphDelegate.preferredWidth();
    return ParallelStackViewModel::getTextWidth(value, metrics);
}

QString OrqGpuMemoryTransferParallelStackViewModel::toolTipHeader(const Node &node) const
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
    const Node *node = nodeOf(item);
    if (!node)
        return ParallelStackViewModel::toolTip(index, item);
    QStringList lines;
    for (const StatisticLine &line : statisticLines) {
        QString text = *line.text ? tr(line.text) : QString();
        if (line.value) {
            const QString unit = QString::fromLatin1(line.unit);
            const int flags = unit.isEmpty() ? MetricModel::Bold : MetricModel::Bold | MetricModel::WithUnits;
            text = text.arg(formatMetricValue(line.value(*node), unit, flags));
        }
        lines.append(text);
    }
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
        if (config && config->editorConfig())
            m_sourceFont.setFamily(config->editorConfig()->fontFamily());
        m_sourceFont.setPointSize(QApplication::font().pointSize() + 1);
    }
    resort();
}
