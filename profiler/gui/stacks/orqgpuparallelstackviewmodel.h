#pragma once

// The rows of the "GPU Kernels" dock: the merged GPU kernel tree of the
// selected sample windows in six columns, the name tree, a glyph of the
// warps' activity ("Breakdown"), the shares of warp samples in which a warp
// issued an instruction ("Selected") or was stalled ("Blocked"), the
// source line and the file position. The view shows the name tree after
// the three numeric columns.
//
// The model never owns the tree (the selection does) and has no Qt parent:
// its view deletes it. The selection and the project files index may go
// first; the model then shows what it can without them.

#include "debugger/gui/stacks/parallelstackviewmodel.h"
#include "profiler/gui/graphs/orqparallelstackviewitemdelegate.h"
#include "profiler/gui/graphs/rowglyphcache.h"
#include "profiler/gui/graphs/timeglyphdelegate.h"

#include <QFont>
#include <QPixmap>
#include <QPointer>

class MultiSampleGpuPSVModelItem;
class OrqNomenclature;
class ProfilerDataSelection;
class ProjectFilesIndex;

class OrqGpuParallelStackViewModel : public ParallelStackViewModel
{
    Q_OBJECT
    Q_DISABLE_COPY(OrqGpuParallelStackViewModel)

public:
    enum ColumnIndex {
        NameColumn = 0,
        BreakdownColumn = 1,
        SelectedColumn = 2,
        BlockedColumn = 3,
        SourceColumn = 4,
        PositionColumn = 5,
    };

    OrqGpuParallelStackViewModel(ProfilerDataSelection *selection, ProjectFilesIndex *projectFiles,
                                 QObject *parent = nullptr);
    ~OrqGpuParallelStackViewModel() override;

    void setNomenclature(OrqNomenclature *nomenclature);
    OrqNomenclature *nomenclature() const { return m_nomenclature; }
    void setRelativeSampleCursor(int window);

    // Null once they are gone.
    ProfilerDataSelection *selection() const;
    ProjectFilesIndex *projectFiles() const;
    TimeGlyphDelegate *timeGlyphDelegate() { return &m_timeGlyphDelegate; }
    const QFont &sourceFont() const { return m_sourceFont; }

    // The stall weight of a node over the reasons of a stalled warp.
    static double blockedWeight(const MultiSampleGpuPSVModelItem *node);
    // A share cell: empty for no weight, "<0.1%" below 0.1, else one decimal.
    static QString percentageText(double weight, double sampleCount);
    // The message of a program row's Source cell for the selection's
    // profile and what the row's kernels show; "no kernels" once the
    // selection or its profile is gone.
    static QString programSourceText(const ProfilerDataSelection *selection, const PSVModelItem *program);

    int functionColumnPosition() const override { return 3; }
    QString cellText(const QModelIndex &index) const override;
    QString toolTip(const QModelIndex &index, PSVModelItem *item) const override;
    QFont font(const QModelIndex &index, PSVModelItem *item) const override;
    QVariant decoration(const QModelIndex &index, PSVModelItem *item) const override;

public slots:
    void configChanged(const QString &key);

private:
    void addColumns();

    TimeGlyphDelegate m_timeGlyphDelegate;
    OrqParallelStackViewItemDelegate m_itemDelegate{1};
    QPointer<ProfilerDataSelection> m_selection;
    QPointer<ProjectFilesIndex> m_projectFiles;
    QFont m_sourceFont;
    OrqNomenclature *m_nomenclature = nullptr;
    QPixmap m_programIcon;
    QPixmap m_kernelIcon;
    // The breakdown glyph of each row, made once.
    mutable RowGlyphCache m_glyphs{this};
};
