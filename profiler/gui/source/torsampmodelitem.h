#pragma once

// One row of a Torsamp table's tree: a sampled position with its count and
// library, or (in the tree grouped by function) a function row that holds
// the positions of one function in one file. An item owns its children.

#include "common/position.h"
#include "profiler/data/metricvalue.h"

#include <QString>
#include <QVector>

#include <memory>
#include <vector>

class SourceLinesCache;
class TorsampModelRootItem;

class TorsampModelItem
{
public:
    TorsampModelItem(TorsampModelRootItem *root, const Position &position, const MetricValue &value,
                     const QString &library);
    ~TorsampModelItem();
    Q_DISABLE_COPY(TorsampModelItem)

    // Appends a child and adds its value to childrenTotal.
    TorsampModelItem *addChild(const Position &position, const MetricValue &value, const QString &library);

    int childCount() const { return int(m_children.size()); }
    QVector<TorsampModelItem *> children() const;
    TorsampModelItem *child(int row) const;
    TorsampModelItem *parent() const { return m_parent; }
    TorsampModelRootItem *root() const { return m_root; }
    const Position &position() const { return m_position; }
    MetricValue value() const { return m_value; }
    // The sum of the children's values; undefined without children.
    MetricValue childrenTotal() const { return m_childrenTotal; }
    QString library() const { return m_library; }
    QString sourceLine() const { return m_sourceLine; }
    bool hasSourceLine() const { return !m_sourceLine.isNull(); }
    // The child's place among the children; -1 for any other item.
    int row(const TorsampModelItem *child) const;

    // Turns a position row into the row of its function: value and total
    // 0, the position's line 0, column -1 and address 0.
    void makeFunctionRow();
    // childrenTotal again from the children (their totals when they have
    // children, else their values).
    void recomputeTotal();
    // The text of the item's line from the cache, and likewise below.
    void fillSourceLines(const SourceLinesCache &cache);

protected:
    void setRoot(TorsampModelRootItem *root) { m_root = root; }

private:
    TorsampModelRootItem *m_root = nullptr;
    TorsampModelItem *m_parent = nullptr;
    std::vector<std::unique_ptr<TorsampModelItem>> m_children;
    Position m_position;
    MetricValue m_value;
    MetricValue m_childrenTotal;
    QString m_library;
    QString m_sourceLine;
};
