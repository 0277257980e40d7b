#include "profiler/gui/source/torsampfileprofilemodel.h"

TorsampFileProfileModel::TorsampFileProfileModel(const QString &fileName, const PositionMetricTable &table,
                                                 int tableIndex, EditorConfig *config)
    : m_fileName(fileName), m_tableIndex(tableIndex), m_tableName(table.name())
{
    updateColour(config);
}

TorsampFileProfileModel::~TorsampFileProfileModel() = default;

void TorsampFileProfileModel::updateColour(EditorConfig *)
{
}

int TorsampFileProfileModel::rowCount(const QModelIndex &) const
{
    return 0;
}

QVariant TorsampFileProfileModel::data(const QModelIndex &, int) const
{
    return QVariant();
}
