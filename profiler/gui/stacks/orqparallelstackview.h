#pragma once

// The profiler's merged call-tree view: one tree that the selection builds
// (the CPU stacks of a data scope, the OpenMP regions or the flat functions
// list) shown through an OrqParallelStackViewModel. Beyond the base view it
// applies the column settings the user keeps in the configuration ("orq
// parallel stack view") and offers them in its menus, reports the source
// position of the row the user chooses and follows positions chosen
// elsewhere (without reporting them back), jumps from an OpenMP region
// frame to the OpenMP regions view, opens the tree where the time goes,
// finds the hottest frame and exports its columns (with the energy values
// of the functions view in the XML form).
//
// The GPU views (orqgpuparallelstackview.h) build on this one.

#include "common/position.h"
#include "debugger/gui/stacks/parallelstackview.h"
#include "profiler/gui/stacks/orqpositionchangereason.h"

#include <QPointer>

#include <memory>
#include <vector>

class MultiSamplePSVModelItem;
class OrqNomenclature;
class OrqParallelStackViewModel;
class ProfilerDataSelection;
class ProjectFilesIndex;
class QAction;
class StackColumnFitter;

class OrqParallelStackView : public ParallelStackView
{
    Q_OBJECT
    Q_DISABLE_COPY(OrqParallelStackView)

public:
    // scope: 0 all threads, 1 OpenMP view, 2 main thread only;
    // functionsLayout 1: the flat list of functions, 0: stacks; coreTime 1:
    // column 1 shows the total core time, 0 the self time.
    OrqParallelStackView(QWidget *parent, ProfilerDataSelection *selection, ProjectFilesIndex *projectFiles,
                         OrqNomenclature *nomenclature, int scope, int functionsLayout, int coreTime);
    // Deletes the model with the view.
    ~OrqParallelStackView() override;

    OrqParallelStackViewModel *orqModel() const { return m_model; }
    int dataScope() const;
    bool isFunctionsLayout() const { return m_functionsLayout != 0; }
    void setJumpToOmpRegionEnabled(bool enabled) { m_jumpEnabled = enabled; }
    bool isJumpToOmpRegionEnabled() const { return m_jumpEnabled; }
    // The model's energy metric levels hold "function" (case-sensitive).
    bool hasFunctionEnergyLevel() const;
    double expansionPolicyFactor() const { return m_expansionFactor; }
    bool isCpuPowerAvailable() const { return m_cpuPowerAvailable; }

    QString tabTitle() const override;
    void addItemActions(QMenu *menu, PSVModelItem *item) override;
    void indexChosen(const QModelIndex &index) override;
    // Sends the code viewer to the chosen row's frame, or the nearest
    // enclosing one whose file is here; false when there is no line to send
    // it to.
    bool reportChosenPosition(PSVModelItem *chosen, const Position &first);
    // The export table: the numeric columns, the name, then (stacks view)
    // position and source; csv adds the depth column.
    QList<QStringList> tableRows(bool allColumns, bool csv, bool customColumn, bool marked) override;
    void appendTableRows(const QModelIndex &index, QList<QStringList> &rows, int depth, bool allColumns, bool csv,
                         bool customColumn, bool marked) override;
    // The energy values of the functions view as "metric" elements.
    void writeFrameExtras(const QModelIndex &index, QXmlStreamWriter &writer, bool allColumns) override;

public slots:
    void setSelectedPosition(const QString &function, const QString &file, int line, Orq::PositionChangeReason reason);
    void setExpansionPolicyFactor(double factor) { m_expansionFactor = factor; }
    // Selects and shows the visible row that spends the most time in code
    // with a source position.
    void selectHottestFrame();
    // Opens the rows above the hottest frame of the whole tree and selects
    // it, as selectHottestFrame would once they are open.
    void openAtHottestFrame();
    void setRelativeSampleCursor(int sampleIndex);
    void setDataScope(int scope);
    // Whether the shown profile has MPI (OpenMP) activity: without it the
    // column has nothing to show and stays hidden; with it the column
    // follows the user's setting.
    void showMpiColumn(bool show);
    void showOmpOverheadColumn(bool hasOmp);
    void setCpuPowerAvailable(bool hasCpuPower);
    void setPsvData(PSVModelItem *model, bool allRanks = true) override;
    void setRegionsFocusedTimeGlyphModeEnabled(bool enabled);
    void maybeSelectCollapsedIndex(const QModelIndex &index);
    void setSensibleExpansion(const QModelIndex &index = QModelIndex()) override;

    void togglePositionColumn();
    void toggleSourceColumn();
    void toggleMpiColumn();
    void toggleOmpOverheadColumn();
    void toggleRegionsTimeColumn();
    void toggleLibraryColumn();
    void toggleSelfColumn();
    void toggleChildColumn();
    void toggleSelfCpuEnergyColumn();
    void toggleChildCpuEnergyColumn();
    void toggleSelfCpuPowerColumn();
    void toggleChildCpuPowerColumn();
    void jumpToOmpRegion();

    // Applies the column settings for "orq parallel stack view"; other keys
    // are ignored.
    void configChanged(const QString &what);
    void configChanged();

signals:
    // Reason 0 (Orq::StackViewRow) always.
    void selectedPositionChanged(const QString &function, const QString &file, int line,
                                 Orq::PositionChangeReason reason);
    void requestJumpToOmpRegion(const Position &position);
    // The user chose a row that names no source line, neither its own nor
    // one of a frame above it: the code viewer was not moved.
    void rowWithoutSourceLineChosen();

protected:
    // "*" opens every row below the current one and keeps it chosen.
    void keyPressEvent(QKeyEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    // The row's time in the view's scope as a share (0..100) of the
    // scope's total; the GPU views measure their own way.
    virtual double totalShare(PSVModelItem *item) const;
    virtual double selfShare(PSVModelItem *item) const;

private:
    void setUpHeader();
    void setUpWidths();
    bool hasColumn(int column) const;
    bool hasEnergyColumns() const;
    // Flips the column and returns whether it is shown now.
    bool flipColumn(int column);
    QAction *addColumnAction(QMenu *menu, const QString &text, int column, void (OrqParallelStackView::*toggle)());
    bool treeHasRegions() const;
    // The position a row reports: its own, or for the node that gathers
    // insignificant siblings that of its heaviest child.
    Position reportedPosition(MultiSamplePSVModelItem *item) const;
    // reportedPosition() of a merged row; any other row's own.
    Position rowPosition(PSVModelItem *item) const;
    bool hasLocalFile(const Position &position) const;
    // True when the row's frame has a source position worth opening.
    bool qualifiesForExpansion(MultiSamplePSVModelItem *item) const;
    void expandTopLevel();
    void expandChildren(const QModelIndex &index);
    void selectHeaviestChild(const QModelIndex &index);
    void makeCurrent(const QModelIndex &index);
    // One pass of the hottest-frame search, over the visible rows or over
    // all of them, keeping only a score above bestScore.
    QModelIndex hottestRow(bool skipExternal, bool visibleOnly, double &bestScore) const;
    // The rows, among all that the model reaches, of the best score above
    // bestScore, which becomes that score; none when no row scores above it.
    std::vector<PSVModelItem *> bestScoringRows(bool skipExternal, int scope, double &bestScore) const;
    // A row's score in the search; false when it is no candidate.
    bool hotScore(PSVModelItem *item, bool skipExternal, int scope, double *score) const;
    // The index of the item met first in row order among `items`.
    QModelIndex firstInRowOrder(const std::vector<PSVModelItem *> &items) const;
    // Both passes: every candidate, then those not marked as external code.
    QModelIndex hottestRow(bool visibleOnly) const;
    // Selects the row found, as a user would choose it; none when invalid.
    void chooseHottest(const QModelIndex &best);
    QStringList exportRow(const QModelIndex &index, int depth, bool allColumns, bool csv) const;
    QList<int> exportColumns(bool allColumns) const;

    OrqParallelStackViewModel *m_model = nullptr;
    double m_expansionFactor = 0.85;
    QPointer<ProjectFilesIndex> m_projectFiles;
    int m_functionsLayout = 0;
    int m_expansionDepth = 0;
    OrqNomenclature *m_nomenclature = nullptr;
    bool m_jumpEnabled = false;
    bool m_suppressSelectionReport = false;
    bool m_cpuPowerAvailable = false;
    // What the shown profile has for its MPI and OpenMP overhead columns;
    // until a profile tells, the settings alone decide.
    bool m_profileHasMpi = true;
    bool m_profileHasOmp = true;
    // The stacks view's columns follow its rows' texts.
    std::unique_ptr<StackColumnFitter> m_columnFitter;
};
