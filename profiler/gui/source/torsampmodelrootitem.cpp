#include "profiler/gui/source/torsampmodelrootitem.h"

TorsampModelRootItem::TorsampModelRootItem(int tableIndex, const PositionMetricTable &table, bool tree)
    : m_tableIndex(tableIndex), m_tableName(table.name()), m_kind(tree ? 1 : 0)
{
}

TorsampModelRootItem::~TorsampModelRootItem() = default;

void TorsampModelRootItem::setSourceLinesCache(const SourceLinesCache &)
{
    ++m_sourceLinesApplied;
}
