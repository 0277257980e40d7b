/*
 * Gives a stack-tree node a map of metrics keyed by name, and merges, combines, counts, prints and
 * serialises it. Reading XML fills the map in two steps: readXmlAttributes() empties it, then
 * readXmlElement() adds one metric per element. Frame, library and children stay with the base
 * class, which the XML and merge overrides call for their share of the work.
 */
#include "profiler/data/scalarmetricspsvmodelitem.h"

#include <QStringList>
#include <QXmlStreamReader>

#include <utility>
#include <vector>

namespace {

ScalarMetricMap metricMapOf(const QList<ScalarMetric> &metrics)
{
    ScalarMetricMap map;
    for (const ScalarMetric &metric : metrics)
        map.insert(metric.name(), metric);
    return map;
}

} // namespace

void mergeScalarMetricMaps(ScalarMetricMap &destination, const ScalarMetricMap &source)
{
    for (const ScalarMetric &metric : source) {
        // The lookup uses the metric's own name, not the source's key, so an entry stored under a
        // different key still lands on its namesake.
        const QString name = metric.name();
        auto found = destination.find(name);
        if (found == destination.end())
            destination.insert(name, metric);
        else
            found->merge(metric);
    }
}

ScalarMetricsPSVModelItem::ScalarMetricsPSVModelItem() = default;

ScalarMetricsPSVModelItem::ScalarMetricsPSVModelItem(PSVModelItem *parent, const Position &position,
                                                     const QString &library)
    : BaseOrqPSVModelItem(parent, position, library)
{
}

ScalarMetricsPSVModelItem::ScalarMetricsPSVModelItem(PSVModelItem *parent, const Position &position,
                                                     const QString &library, const QList<ScalarMetric> &metrics)
    : BaseOrqPSVModelItem(parent, position, library), m_metrics(metricMapOf(metrics))
{
}

ScalarMetricsPSVModelItem::ScalarMetricsPSVModelItem(const Position &position, const QList<ScalarMetric> &metrics)
    : ScalarMetricsPSVModelItem(nullptr, position, QString(), metrics)
{
}

ScalarMetricsPSVModelItem::ScalarMetricsPSVModelItem(const Position &position, const QString &library,
                                                     const QList<ScalarMetric> &metrics)
    : ScalarMetricsPSVModelItem(nullptr, position, library, metrics)
{
}

ScalarMetricsPSVModelItem::ScalarMetricsPSVModelItem(PSVModelItem *parent, const Position &position,
                                                     const QList<ScalarMetric> &metrics)
    : ScalarMetricsPSVModelItem(parent, position, QString(), metrics)
{
}

ScalarMetricsPSVModelItem::ScalarMetricsPSVModelItem(const ScalarMetricsPSVModelItem &other)
    : BaseOrqPSVModelItem(other), m_metrics(other.m_metrics)
{
}

ScalarMetricsPSVModelItem::~ScalarMetricsPSVModelItem() = default;

PSVModelItem *ScalarMetricsPSVModelItem::clone() const
{
    return new ScalarMetricsPSVModelItem(*this);
}

PSVModelItem *ScalarMetricsPSVModelItem::createChild()
{
    // The child is of this same class because maxMetricCount() answers 0 for any other class and
    // does not descend into it.
    return adopt(std::make_unique<ScalarMetricsPSVModelItem>());
}

void ScalarMetricsPSVModelItem::mergeScalarMetrics(const ScalarMetricMap &metrics)
{
    mergeScalarMetricMaps(m_metrics, metrics);
}

void ScalarMetricsPSVModelItem::mergeMetrics(const ScalarMetricsPSVModelItem &other)
{
    mergeScalarMetricMaps(m_metrics, other.m_metrics);
}

void ScalarMetricsPSVModelItem::combineScalarMetrics(const ScalarMetricMap &metrics, const MetricCombiner &combiner)
{
    for (auto it = metrics.cbegin(); it != metrics.cend(); ++it) {
        auto mine = m_metrics.find(it.key());
        if (mine == m_metrics.end()) {
            m_metrics.insert(it.key(), it.value());
            continue;
        }
        // The combiner fills a fresh metric, so it can read this item's old value throughout;
        // whatever it leaves unset ends up default-constructed, not as it was before.
        ScalarMetric result;
        combiner(result, *mine, it.value());
        *mine = result;
    }
}

// Trees of runaway recursion are deep: both walks keep their own stack.
quint64 ScalarMetricsPSVModelItem::maxMetricCount() const
{
    // A node whose children are still being worked through: nextChild is the index to visit next,
    // sum the total of the answers already finished.
    struct Visit
    {
        const PSVModelItem *item;
        int nextChild;
        quint64 sum;
    };
    std::vector<Visit> open{{this, 0, 0}};
    quint64 answer = 0;
    while (!open.empty()) {
        // This reference dangles once the vector grows or shrinks, so nothing may read it after
        // the push_back() or pop_back() below.
        Visit &visit = open.back();
        const auto *scalar = dynamic_cast<const ScalarMetricsPSVModelItem *>(visit.item);
        if (scalar && visit.nextChild < visit.item->childCount()) {
            open.push_back({visit.item->child(visit.nextChild++), 0, 0});
            continue;
        }
        quint64 value = 0;
        // A node with children ignores its own metrics: above two leaves with counts {3, 7} and
        // {5} it answers 7 + 5 = 12, even if it holds a count of 100 itself.
        if (scalar && visit.item->childCount() > 0) {
            value = visit.sum;
        } else if (scalar) {
            for (const ScalarMetric &metric : scalar->m_metrics)
                value = qMax(value, metric.count());
        }
        open.pop_back();
        // The last entry popped is the starting item, whose value is the result; any other value
        // goes to its parent, now on top.
        if (open.empty())
            answer = value;
        else
            open.back().sum += value;
    }
    return answer;
}

QString ScalarMetricsPSVModelItem::dump(int depth) const
{
    QString text;
    std::vector<std::pair<const PSVModelItem *, int>> pending{{this, depth}};
    while (!pending.empty()) {
        const auto [item, level] = pending.back();
        pending.pop_back();
        text += QString(2 * level, QLatin1Char(' ')) + QStringLiteral("|-  ");
        const Position &position = item->position();
        if (!position.function.isEmpty() || !position.file.isEmpty())
            text += position.toString();
        QStringList metrics;
        if (const auto *scalar = dynamic_cast<const ScalarMetricsPSVModelItem *>(item)) {
            for (const ScalarMetric &metric : scalar->m_metrics)
                metrics << metric.toString();
        }
        text += QStringLiteral("metrics={") + metrics.join(QStringLiteral(", ")) + QStringLiteral("}\n");
        // Pushed from last to first because the stack reverses them: with children A and B, A is
        // popped next and its whole subtree is printed before B.
        for (int i = item->childCount() - 1; i >= 0; --i)
            pending.emplace_back(item->child(i), level + 1);
    }
    return text;
}

void ScalarMetricsPSVModelItem::readXmlAttributes(const QXmlStreamAttributes &attributes)
{
    // readXmlElement() only inserts, so without this an item that is read again would keep names
    // absent from the new XML.
    m_metrics.clear();
    BaseOrqPSVModelItem::readXmlAttributes(attributes);
}

// The metric elements come before the "node" children, which the base
// writes after this.
void ScalarMetricsPSVModelItem::writeXmlAttributes(QXmlStreamWriter &writer) const
{
    // The base must go first: QXmlStreamWriter accepts attributes only until a child element is
    // started, and the metrics are child elements.
    BaseOrqPSVModelItem::writeXmlAttributes(writer);
    for (const ScalarMetric &metric : m_metrics)
        metric.writeXml(writer);
}

bool ScalarMetricsPSVModelItem::readXmlElement(QXmlStreamReader &reader, QString *errorText)
{
    if (reader.name() != QLatin1String("metric"))
        return BaseOrqPSVModelItem::readXmlElement(reader, errorText);
    ScalarMetric metric;
    if (!metric.readXml(reader, errorText)) {
        // A message already present is kept as the more specific one; the general text is used
        // only while the string is null, not merely empty.
        if (errorText && errorText->isNull())
            *errorText = tr("failed to read metric element");
        return false;
    }
    m_metrics.insert(metric.name(), metric);
    return true;
}

void ScalarMetricsPSVModelItem::mergeData(PSVModelItem *other, void *context)
{
    // An item of another class adds no metrics here, but the base merge still runs for it.
    if (auto *that = dynamic_cast<ScalarMetricsPSVModelItem *>(other))
        mergeMetrics(*that);
    BaseOrqPSVModelItem::mergeData(other, context);
}
