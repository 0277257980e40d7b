/*
 * Builds and keeps the tree of rows behind a Torsamp view: an item owns its children, while its
 * pointers to the parent and the root are plain ones. Appending keeps a running total in the
 * direct parent only, so a caller that adds below an existing row has to call recomputeTotal on
 * the rows above it afterwards.
 */
#include "profiler/gui/source/torsampmodelitem.h"

#include "profiler/data/profile/sourcelinescache.h"

TorsampModelItem::TorsampModelItem(TorsampModelRootItem *root, const Position &position, const MetricValue &value,
                                   const QString &library)
    : m_root(root), m_position(position), m_value(value), m_library(library)
{
}

TorsampModelItem::~TorsampModelItem() = default;

TorsampModelItem *TorsampModelItem::addChild(const Position &position, const MetricValue &value,
                                             const QString &library)
{
    m_children.push_back(std::make_unique<TorsampModelItem>(m_root, position, value, library));
    TorsampModelItem *child = m_children.back().get();
    child->m_parent = this;
    // An undefined total marks an item without children, so the first value replaces it: children
    // of 3 and 4 give 3, then 7.
    m_childrenTotal = m_childrenTotal.isUndefined() ? value : m_childrenTotal + value;
    return child;
}

QVector<TorsampModelItem *> TorsampModelItem::children() const
{
    QVector<TorsampModelItem *> result;
    result.reserve(int(m_children.size()));
    for (const auto &child : m_children)
        result.append(child.get());
    return result;
}

TorsampModelItem *TorsampModelItem::child(int row) const
{
    return row >= 0 && row < childCount() ? m_children[size_t(row)].get() : nullptr;
}

int TorsampModelItem::row(const TorsampModelItem *child) const
{
    for (size_t i = 0; i < m_children.size(); ++i) {
        if (m_children[i].get() == child)
            return int(i);
    }
    return -1;
}

void TorsampModelItem::makeFunctionRow()
{
    m_value = MetricValue(0);
    m_childrenTotal = MetricValue(0);
    m_position = Position(m_position.function, m_position.file, 0, -1, 0);
}

void TorsampModelItem::recomputeTotal()
{
    m_childrenTotal = MetricValue();
    for (const auto &child : m_children) {
        // Looks one level down only, so the children's own totals have to be right before this
        // runs.
        const MetricValue part = child->childCount() > 0 ? child->m_childrenTotal : child->m_value;
        m_childrenTotal = m_childrenTotal.isUndefined() ? part : m_childrenTotal + part;
    }
}

void TorsampModelItem::fillSourceLines(const SourceLinesCache &cache)
{
    if (!m_position.file.isEmpty() && m_position.line > 0)
        m_sourceLine = cache.lineText(m_position.file.filePath(), m_position.line);
    for (const auto &child : m_children)
        child->fillSourceLines(cache);
}
