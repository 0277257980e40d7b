#pragma once

// The per-line model of one source file, made from the merged trees of the
// profiler selection. So far it holds what the selection hands it (the
// file, the data scope, the regions-focused mode); the per-line glyphs
// come with the code viewer's annotation column.

#include "profiler/gui/datascope.h"

#include <QAbstractListModel>
#include <QString>

class EditorConfig;
class MultiSampleGpuMemoryTransferPSVModelRootItem;
class MultiSampleGpuPSVModelRootItem;
class MultiSamplePSVModelRootItem;
class OrqNomenclature;

class FileProfileModel : public QAbstractListModel
{
    Q_OBJECT
    Q_DISABLE_COPY(FileProfileModel)

public:
    // Nothing of the memory-transfer root is kept past the construction.
    FileProfileModel(QObject *parent, const QString &fileName, MultiSamplePSVModelRootItem *psvRoot,
                     MultiSampleGpuPSVModelRootItem *gpuRoot, MultiSampleGpuMemoryTransferPSVModelRootItem *gpuMemRoot,
                     OrqNomenclature *nomenclature, DataScope::Enum scope);
    ~FileProfileModel() override;

    QString fileName() const { return m_fileName; }
    DataScope::Enum dataScope() const { return m_scope; }
    bool isRegionsFocusedTimeGlyphModeEnabled() const { return m_regionsFocused; }
    // Recomputes the line colours from the editor's colour scheme.
    void updateColours(EditorConfig *config);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

signals:
    void regionFocusedTimeGlyphModeToggled();

public slots:
    void setRegionsFocusedTimeGlyphModeEnabled(bool enabled);

private:
    QString m_fileName;
    MultiSamplePSVModelRootItem *m_psvRoot = nullptr;
    MultiSampleGpuPSVModelRootItem *m_gpuRoot = nullptr;
    OrqNomenclature *m_nomenclature = nullptr;
    DataScope::Enum m_scope = DataScope::AllThreads;
    bool m_regionsFocused = false;
};
