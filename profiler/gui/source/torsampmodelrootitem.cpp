/*
 * Turns one table of sampled positions into the rows of a tree, once, at construction. Flat trees
 * get one child of the root per position; grouped trees start that way and turn a row into a
 * function row when a second position of the same function and file arrives.
 */
#include "profiler/gui/source/torsampmodelrootitem.h"

#include <QHash>

TorsampModelRootItem::TorsampModelRootItem(int tableIndex, const PositionMetricTable &table, int kind)
    : TorsampModelItem(this, Position(), MetricValue(), QString()), m_tableIndex(tableIndex),
      m_tableName(table.name()), m_tableDisplayName(table.displayName()), m_maximum(table.maxMean()), m_kind(kind)
{
    if (kind == Flat)
        buildFlat(table);
    else if (kind == GroupedByFunction)
        buildGrouped(table);
}

TorsampModelRootItem::~TorsampModelRootItem() = default;

void TorsampModelRootItem::buildFlat(const PositionMetricTable &table)
{
    const QSet<Position> positions = table.positions();
    for (const Position &position : positions)
        addChild(position, table.metric(position).mean(), table.library(position));
}

void TorsampModelRootItem::buildGrouped(const PositionMetricTable &table)
{
    // Function name, then file path, to the row made for that function.
    QHash<QString, QHash<QString, TorsampModelItem *>> rows;
    const QSet<Position> positions = table.positions();
    for (const Position &position : positions) {
        const MetricValue value = table.metric(position).mean();
        const QString library = table.library(position);
        // A new key yields a null pointer, and the reference lets the assignment below store the
        // new row in the hash.
        TorsampModelItem *&row = rows[position.function][position.file.filePath()];
        if (!row) {
            row = addChild(position, value, library);
        } else if (row->childCount() > 0) {
            row->addChild(position, value, library);
        } else {
            // The function's second position: its first becomes a child of
            // the function row it turns into.
            const Position first = row->position();
            // Copied out first, because makeFunctionRow sets the value to 0 and drops the line.
            const MetricValue firstValue = row->value();
            const QString firstLibrary = row->library();
            row->makeFunctionRow();
            row->addChild(first, firstValue, firstLibrary);
            row->addChild(position, value, library);
        }
    }
    // Later positions were added to function rows, not to the root. With counts 3 and 4 in one
    // function the root still says 3 here and 7 afterwards.
    recomputeTotal();
}
