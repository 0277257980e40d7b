/*
 * Builds a lookup from line number to glyph record once, in the constructor, by filtering the
 * table's positions down to one source file. rowCount and data then answer from that lookup and
 * the largest line found, without going back to the table. The colour is kept apart from the
 * records, so updateColour can replace it without touching them.
 */
#include "profiler/gui/source/torsampfileprofilemodel.h"

#include "common/position.h"

#include <algorithm>

TorsampFileProfileModel::TorsampFileProfileModel(const QString &fileName, const PositionMetricTable &table,
                                                 int tableIndex, EditorConfig *config)
    : m_fileName(fileName), m_tableIndex(tableIndex), m_tableName(table.name())
{
    registerTorsampGlyphDataMetaType();
    const PathString file(fileName);
    // Taken over the whole table and not just this file, so the bars of different files share one
    // scale.
    const MetricValue maximum = table.maxMean();
    const QSet<Position> positions = table.positions();
    for (const Position &position : positions) {
        if (position.line <= 0 || !sameSourceFile(position.file, file))
            continue;
        const MetricValue value = table.metric(position).mean();
        auto it = m_lines.find(position.line);
        if (it == m_lines.end())
            m_lines.insert(position.line, TorsampGlyphData(value, maximum, table.displayName()));
        else if (it->value < value)
            it->value = value;
        m_maxLine = std::max(m_maxLine, position.line);
    }
    updateColour(config);
}

TorsampFileProfileModel::~TorsampFileProfileModel() = default;

void TorsampFileProfileModel::updateColour(EditorConfig *config)
{
    m_colour = torsampColour(m_tableIndex, m_tableName, config);
}

int TorsampFileProfileModel::rowCount(const QModelIndex &) const
{
    return m_maxLine + 1;
}

QVariant TorsampFileProfileModel::data(const QModelIndex &index, int role) const
{
    // An invalid index has row -1, which is never a key because the constructor skips lines below
    // 1.
    const auto it = m_lines.constFind(index.row());
    if (!index.isValid() || it == m_lines.constEnd())
        return QVariant();
    if (role == Qt::DisplayRole)
        return QVariant::fromValue(*it);
    if (role == Qt::DecorationRole)
        return m_colour;
    return QVariant();
}

QVariant TorsampFileProfileModel::headerData(int, Qt::Orientation, int) const
{
    return QVariant();
}
