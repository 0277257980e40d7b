#pragma once

// The rows of the "GPU Memory Transfers" dock: the merged tree of the GPU
// memory-transfer call sites of the selected sample windows in seven
// columns, the call site, a glyph of transfer activity, bytes, time, calls,
// the source line and the file position, with a tooltip of each row's
// statistics per call. The view shows the call-site tree after the four
// numeric columns.
//
// The model never owns the tree (the selection does) and has no Qt parent:
// its view deletes it.

#include "debugger/gui/stacks/parallelstackviewmodel.h"
#include "profiler/gui/graphs/orqparallelstackviewitemdelegate.h"
#include "profiler/gui/graphs/rowglyphcache.h"
#include "profiler/gui/graphs/timeglyphdelegate.h"

#include <QFont>
#include <QPointer>

class MetricValue;
class MultiSampleGpuMemoryTransferPSVModelItem;
class OrqNomenclature;
class ProfilerDataSelection;
class ProjectFilesIndex;

class OrqGpuMemoryTransferParallelStackViewModel : public ParallelStackViewModel
{
    Q_OBJECT
    Q_DISABLE_COPY(OrqGpuMemoryTransferParallelStackViewModel)

public:
    enum ColumnIndex {
        CallsiteColumn = 0,
        ActivityColumn = 1,
        BytesColumn = 2,
        TimeColumn = 3,
        CallsColumn = 4,
        SourceColumn = 5,
        PositionColumn = 6,
    };

    OrqGpuMemoryTransferParallelStackViewModel(ProfilerDataSelection *selection, ProjectFilesIndex *projectFiles,
                                               QObject *parent = nullptr);
    ~OrqGpuMemoryTransferParallelStackViewModel() override;

    void setNomenclature(OrqNomenclature *nomenclature);
    OrqNomenclature *nomenclature() const { return m_nomenclature; }
    void setRelativeSampleCursor(int window);

    // Null once they are gone.
    ProfilerDataSelection *selection() const;
    ProjectFilesIndex *projectFiles() const;
    TimeGlyphDelegate *timeGlyphDelegate() { return &m_timeGlyphDelegate; }
    const QFont &sourceFont() const { return m_sourceFont; }

    // A value in bold with the unit's prefix chosen for its magnitude
    // (flags as MetricModel's: 1 bold, 2 with the unit).
    static QString formatMetricValue(const MetricValue &value, const QString &unit, int flags);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    int functionColumnPosition() const override { return 4; }
    QString cellText(const QModelIndex &index) const override;
    int getTextWidth(const QVariant &value, const QFontMetrics &metrics) const override;
    QString toolTip(const QModelIndex &index, PSVModelItem *item) const override;
    QFont font(const QModelIndex &index, PSVModelItem *item) const override;
    QVariant decoration(const QModelIndex &index, PSVModelItem *item) const override;

public slots:
    void configChanged(const QString &key);

private:
    void addColumns();
    QString toolTipHeader(const MultiSampleGpuMemoryTransferPSVModelItem &node) const;

    TimeGlyphDelegate m_timeGlyphDelegate;
    OrqParallelStackViewItemDelegate m_itemDelegate{2};
    QPointer<ProfilerDataSelection> m_selection;
    QPointer<ProjectFilesIndex> m_projectFiles;
    QFont m_sourceFont;
    OrqNomenclature *m_nomenclature = nullptr;
    // The activity glyph of each row, made once.
    mutable RowGlyphCache m_glyphs{this};
};
