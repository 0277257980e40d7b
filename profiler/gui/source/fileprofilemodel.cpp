#include "profiler/gui/source/fileprofilemodel.h"

FileProfileModel::FileProfileModel(QObject *parent, const QString &fileName, MultiSamplePSVModelRootItem *psvRoot,
                                   MultiSampleGpuPSVModelRootItem *gpuRoot,
                                   MultiSampleGpuMemoryTransferPSVModelRootItem *, OrqNomenclature *nomenclature,
                                   DataScope::Enum scope)
    : QAbstractListModel(parent), m_fileName(fileName), m_psvRoot(psvRoot), m_gpuRoot(gpuRoot),
      m_nomenclature(nomenclature), m_scope(scope)
{
}

FileProfileModel::~FileProfileModel() = default;

void FileProfileModel::updateColours(EditorConfig *)
{
}

int FileProfileModel::rowCount(const QModelIndex &) const
{
    return 0;
}

QVariant FileProfileModel::data(const QModelIndex &, int) const
{
    return QVariant();
}

void FileProfileModel::setRegionsFocusedTimeGlyphModeEnabled(bool enabled)
{
    if (enabled == m_regionsFocused)
        return;
    m_regionsFocused = enabled;
    emit regionFocusedTimeGlyphModeToggled();
}
