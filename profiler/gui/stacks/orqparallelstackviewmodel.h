#pragma once

// The item model behind the profiler's CPU stack views and its Functions
// view: the merged CPU tree of the current selection (a
// MultiSamplePSVModelRootItem and its MultiSamplePSVModelItem rows) as the
// columns of ParallelStackViewModel.
//
// Columns, in model order: 0 the function or line, 1 the time glyph, 2 the
// self or total share, 3 child, 4 MPI, 5 OpenMP overhead, 6 regions,
// 7 library; then, in the stacks layout, 8 the source line and 9 the file
// position, or, in the functions layout and only when ORQ_ENERGY_METRIC_LEVEL
// lists the level "function", 8 to 11 the CPU energy and power columns.
// Every share is relative to the root's expectedSamples for the model's
// data scope. The view moves column 0 behind the numeric columns.
//
// The model owns its three delegates; it has no Qt parent, and borrows the
// selection and the project files index through guarded pointers.

#include "debugger/gui/stacks/parallelstackviewmodel.h"
#include "profiler/gui/graphs/rowglyphcache.h"

#include <QAbstractItemDelegate>
#include <QFont>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>

class EnergyItemDelegate;
class MultiSamplePSVModelItem;
class MultiSamplePSVModelRootItem;
class OrqNomenclature;
class OrqParallelStackViewItemDelegate;
class ProfilerDataSelection;
class ProjectFilesIndex;
class TimeGlyphDelegate;

class OrqParallelStackViewModel : public ParallelStackViewModel
{
    Q_OBJECT
    Q_DISABLE_COPY(OrqParallelStackViewModel)

public:
    enum ColumnIndex {
        FunctionColumn = 0,
        GlyphColumn = 1,
        SelfOrTotalColumn = 2,
        ChildColumn = 3,
        MpiColumn = 4,
        OverheadColumn = 5,
        RegionsColumn = 6,
        LibraryColumn = 7,
        // Stacks layout.
        SourceColumn = 8,
        PositionColumn = 9,
        // Functions layout with the "function" energy level.
        SelfEnergyColumn = 8,
        ChildEnergyColumn = 9,
        SelfPowerColumn = 10,
        ChildPowerColumn = 11,
    };

    // The role of the row's active category (a "CategoryRef" variant).
    static constexpr int CategoryRole = Qt::UserRole + 1;

    // dataScope: 0 all threads, 1 OpenMP view, 2 main thread only.
    // functionsLayout 1: the flat list of functions (energy columns
    // possible); 0: stacks (Source and Position columns). coreTime 1:
    // column 1 "Total core time" and column 2 "Self"; 0: "Self time" and
    // "Total".
    OrqParallelStackViewModel(ProfilerDataSelection *selection, ProjectFilesIndex *projectFiles, int dataScope,
                              int functionsLayout, int coreTime);
    ~OrqParallelStackViewModel() override;

    // Rebuilds the columns for the scope inside one model reset and sorts
    // again by the current column and order.
    void setDataScope(int scope);
    void setNomenclature(OrqNomenclature *nomenclature);
    OrqNomenclature *nomenclature() const { return m_nomenclature; }
    void setRelativeSampleCursor(int sampleIndex);

    int dataScope() const { return m_dataScope; }
    bool isRegionsFocusedTimeGlyphModeEnabled() const { return m_regionsFocused; }
    bool showsCoreTime() const { return m_coreTime != 0; }
    bool isFunctionsLayout() const { return m_functionsLayout != 0; }
    // True when the functions layout shows the energy and power columns.
    bool hasEnergyColumns() const;
    QStringList energyMetricLevels() const { return m_energyMetricLevels; }
    // The selection while it lives, else null.
    ProfilerDataSelection *dataSelection() const;
    ProjectFilesIndex *projectFilesIndex() const;
    QPixmap emptyPixmap() const { return m_emptyPixmap; }
    QFont sourceFont() const { return m_sourceFont; }
    TimeGlyphDelegate *timeGlyphDelegate() const;
    EnergyItemDelegate *energyDelegate() const;
    OrqParallelStackViewItemDelegate *itemDelegate() const;

    // The share cell text of a value over the denominator: "<0.1%" below
    // 0.1 %, else the percentage with one decimal. With
    // blankWhenNotPositive a value of 0 or less gives "", otherwise only a
    // value of exactly 0 does.
    static QString shareText(double value, double denominator, bool blankWhenNotPositive);
    // The frame has a function name other than "??".
    static bool isKnownFunctionName(PSVModelItem *item);
    // The frame has a file and a line above 0.
    static bool hasSourcePosition(PSVModelItem *item);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    int functionColumnPosition() const override { return 6; }
    QString cellText(const QModelIndex &index) const override;
    void setRootItem(PSVModelItem *root, bool allRanks, const QFontMetrics &metrics) override;
    int getTextWidth(const QVariant &value, const QFontMetrics &metrics) const override;
    // Hides rows without main-thread time in scope 2.
    bool isItemShown(PSVModelItem *item) const override;
    bool isItemShown(PSVModelItem *item, const SortKey &key) const override;
    bool mayHideItems() const override { return m_dataScope == 2; }
    // The row's rich-text tooltip (orqparallelstackviewtooltip.cpp).
    QString toolTip(const QModelIndex &index, PSVModelItem *item) const override;
    QFont font(const QModelIndex &index, PSVModelItem *item) const override;
    QVariant foreground(const QModelIndex &index, PSVModelItem *item) const override;
    QVariant decoration(const QModelIndex &index, PSVModelItem *item) const override;
    int auxiliaryColumn() const override { return PositionColumn; }
    // A stacks row by its frame (function, file, line, kind), an others row
    // as the one of its parent: their texts name what they call in the
    // order of the times, or how many rows they hold.
    OpenMemory::RowKey displayMemoryKey(const QModelIndex &index) const override;
    // The stacks' rows: the selection frees a replaced tree once every view
    // has been given the new one.
    bool keysRowsByItem() const override { return !m_functionsLayout; }
    OpenMemory::RowKey itemDisplayMemoryKey(const PSVModelItem *item) const override;

public slots:
    void setRegionsFocusedTimeGlyphModeEnabled(bool enabled);
    // "editor": the Source column's font and the glyph colours follow the
    // code viewer; every key re-sorts the model.
    void configChanged(const QString &what);

private:
    void addScopeColumns();
    void addEnergyColumns();
    void addSourceColumns();
    // The glyph of column 1 for a row.
    QVariant glyphValue(MultiSamplePSVModelItem *item) const;

    // A TimeGlyphDelegate, an EnergyItemDelegate and an
    // OrqParallelStackViewItemDelegate (the typed accessors cast).
    std::unique_ptr<QAbstractItemDelegate> m_timeGlyphDelegate;
    std::unique_ptr<QAbstractItemDelegate> m_energyDelegate;
    std::unique_ptr<QAbstractItemDelegate> m_itemDelegate;
    QPointer<ProfilerDataSelection> m_selection;
    QPointer<ProjectFilesIndex> m_projectFiles;
    QFont m_sourceFont;
    OrqNomenclature *m_nomenclature = nullptr;
    int m_dataScope = 0;
    int m_functionsLayout = 0;
    int m_coreTime = 1;
    QPixmap m_emptyPixmap;
    QPixmap m_execPixmap;
    QPixmap m_openMpPixmap;
    QPixmap m_threadPixmap;
    QPixmap m_partialTracePixmap;
    QStringList m_energyMetricLevels;
    bool m_regionsFocused = false;
    // Column 1's glyph of each row, made once.
    mutable RowGlyphCache m_glyphs{this};
};
