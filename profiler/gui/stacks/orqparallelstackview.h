#pragma once

// The profiler's merged call-tree views. Each shows one tree that the
// selection builds (the CPU stacks of a data scope, the OpenMP regions, the
// flat functions list, the GPU kernels or the GPU memory transfers) with
// the frame's name and its shares of the selected time, reports the source
// position of the row the user chooses and follows positions chosen
// elsewhere. The column set is the plain one: names and percentages.
// The GPU views (orqgpuparallelstackview.h) build on this one.

#include "common/position.h"
#include "debugger/gui/stacks/parallelstackview.h"
#include "profiler/gui/stacks/orqpositionchangereason.h"

class OrqNomenclature;
class ParallelStackViewModel;
class ProfilerDataSelection;
class ProjectFilesIndex;

class OrqParallelStackView : public ParallelStackView
{
    Q_OBJECT

public:
    // threadScope: 0 all threads, 1 the main thread over its OpenMP
    // threads, 2 the main thread alone; functionsLayout: the flat list of
    // functions (its first column is headed "Function"); dataScope: the
    // scope whose times the columns show.
    OrqParallelStackView(QWidget *parent, ProfilerDataSelection *selection, ProjectFilesIndex *projectFiles,
                         OrqNomenclature *nomenclature, int threadScope, bool functionsLayout, int dataScope);
    ~OrqParallelStackView() override;

    int dataScope() const { return m_dataScope; }
    bool isFunctionsLayout() const { return m_functionsLayout; }
    void setJumpToOmpRegionEnabled(bool enabled) { m_jumpEnabled = enabled; }
    bool isJumpToOmpRegionEnabled() const { return m_jumpEnabled; }
    bool isMpiColumnShown() const { return m_mpiShown; }

    void indexChosen(const QModelIndex &index) override;
    QString tabTitle() const override;

public slots:
    void setPsvData(PSVModelItem *model, bool allRanks = true) override;
    void setSelectedPosition(const QString &function, const QString &file, int line, Orq::PositionChangeReason reason);
    void setRelativeSampleCursor(int sampleIndex);
    void showMpiColumn(bool show);
    void showOmpOverheadColumn(bool show);
    void setCpuPowerAvailable(bool available);
    void setRegionsFocusedTimeGlyphModeEnabled(bool enabled);
    void setDataScope(int scope);
    // Selects and shows the row with the largest share of the time.
    void selectHottestFrame();

signals:
    void selectedPositionChanged(const QString &function, const QString &file, int line,
                                 Orq::PositionChangeReason reason);
    void requestJumpToOmpRegion(const Position &position);

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    // The time of the item's row in the view's scope as a share of the
    // selection (0..100); the GPU views measure their own way.
    virtual double totalShare(PSVModelItem *item) const;
    virtual double selfShare(PSVModelItem *item) const;
    void addShareColumn(const QString &title, std::function<double(PSVModelItem *)> share);

    ParallelStackViewModel *m_model = nullptr;

private:
    bool m_functionsLayout = false;
    int m_threadScope = 0;
    int m_dataScope = 1;
    bool m_jumpEnabled = false;
    bool m_mpiShown = true;
    bool m_reportSuppressed = false;
};
