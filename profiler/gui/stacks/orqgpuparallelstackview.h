#pragma once

// The two views of the GPU side of a profile: the GPU kernels and the GPU
// memory transfers, each over its own model. They share one design, kept in
// OrqGpuStackViewBase; the subclasses say how heavy a row is, which rows
// stand for others, which top-level rows open after a new tree and which
// rows look their function up among the project's functions.
//
// A chosen row announces its source position (reason 0); positions chosen
// elsewhere select the matching row without being announced again.
// Expanding a row opens its heavy children along the way down and selects
// the heaviest row reached. Each view owns its model.

#include "common/position.h"
#include "debugger/gui/stacks/parallelstackview.h"
#include "profiler/gui/stacks/orqpositionchangereason.h"
#include "profiler/gui/stacks/stackcolumnfitter.h"

#include <QPointer>

#include <memory>

class OrqGpuMemoryTransferParallelStackViewModel;
class OrqGpuParallelStackViewModel;
class OrqNomenclature;
class ProfilerDataSelection;
class ProjectFilesIndex;

class OrqGpuStackViewBase : public ParallelStackView
{
    Q_OBJECT

public:
    double expansionPolicyFactor() const { return m_expansionPolicyFactor; }
    int sourceColumn() const { return m_sourceColumn; }
    int positionColumn() const { return m_positionColumn; }

    QString tabTitle() const override;
    void addItemActions(QMenu *menu, PSVModelItem *item) override;
    void indexChosen(const QModelIndex &index) override;
    // Sends the code viewer to the row's kernel or frame, or the nearest
    // enclosing one whose file is here; false when there is no line to send
    // it to.
    bool reportChosenPosition(PSVModelItem *item);
    QList<QStringList> tableRows(bool allColumns, bool csv, bool customColumn, bool marked) override;
    void appendTableRows(const QModelIndex &index, QList<QStringList> &rows, int depth, bool allColumns, bool csv,
                         bool customColumn, bool marked) override;

    // The pattern the function search uses for a frame name: the text
    // before its first "(", matched literally and case-sensitively.
    static QRegExp functionSearchPattern(const QString &function);

public slots:
    void setPsvData(PSVModelItem *model, bool allRanks = true) override;
    void setSelectedPosition(const QString &function, const QString &file, int line,
                             Orq::PositionChangeReason reason);
    void setExpansionPolicyFactor(double factor) { m_expansionPolicyFactor = factor; }
    virtual void setRelativeSampleCursor(int window) = 0;
    void maybeSelectCollapsedIndex(const QModelIndex &index);
    void togglePositionColumn();
    void toggleSourceColumn();
    void configChanged(const QString &key = QStringLiteral("orq parallel stack view"));

signals:
    void selectedPositionChanged(const QString &function, const QString &file, int line,
                                 Orq::PositionChangeReason reason);
    // The user chose a row that names no source line, neither its own nor
    // one of a frame above it: the code viewer was not moved.
    void rowWithoutSourceLineChosen();

protected slots:
    void setSensibleExpansion(const QModelIndex &index = QModelIndex()) override;

protected:
    // The columns that differ between the two views.
    struct Layout
    {
        int sourceColumn;
        int positionColumn;
        QList<int> interactiveSections;
        int stretchSection;
        QList<int> initialWidthSections;
        // The columns that follow the rows' texts.
        StackColumnFitter::Columns fitted;
    };

    OrqGpuStackViewBase(ParallelStackViewModel *model, QWidget *parent, ProjectFilesIndex *projectFiles,
                        OrqNomenclature *nomenclature);
    ~OrqGpuStackViewBase() override;
    // "*" opens every row below the current one and keeps it chosen.
    void keyPressEvent(QKeyEvent *event) override;
    // The steps of construction after the model exists and the subclass
    // has handed it the nomenclature.
    void finishConstruction(const Layout &layout);

    virtual double weightOf(PSVModelItem *item) const = 0;
    virtual bool isOthersRow(PSVModelItem *) const { return false; }
    // The position a row stands for.
    virtual Position positionOf(PSVModelItem *item) const;
    virtual bool opensAfterReset(PSVModelItem *item) const = 0;
    virtual bool searchesFunctions(PSVModelItem *item) const = 0;

    ProjectFilesIndex *projectFiles() const;
    OrqNomenclature *nomenclature() const { return m_nomenclature; }
    void reselectCursorColumn();

private:
    void emitPosition(const Position &position);
    void selectRow(const QModelIndex &index);
    QStringList exportRow(const QModelIndex &index, int depth, bool allColumns, bool csv, bool marked) const;
    bool exportsColumn(int column, bool allColumns) const;

    double m_expansionPolicyFactor = 0.85;
    // Not owned; null once it is gone.
    QPointer<ProjectFilesIndex> m_projectFiles;
    int m_expansionDepth = 0;
    OrqNomenclature *m_nomenclature = nullptr;
    bool m_updating = false;
    int m_sourceColumn = -1;
    int m_positionColumn = -1;
    std::unique_ptr<StackColumnFitter> m_columnFitter;
};

// The GPU kernel tree: programs, the host frames that launched kernels,
// the kernels and their source lines.
class OrqGpuParallelStackView : public OrqGpuStackViewBase
{
    Q_OBJECT

public:
    OrqGpuParallelStackView(QWidget *parent, ProfilerDataSelection *selection, ProjectFilesIndex *projectFiles,
                            OrqNomenclature *nomenclature);
    ~OrqGpuParallelStackView() override;

    OrqGpuParallelStackViewModel *gpuModel() const { return m_model; }

public slots:
    void setRelativeSampleCursor(int window) override;

protected:
    double weightOf(PSVModelItem *item) const override;
    bool isOthersRow(PSVModelItem *item) const override;
    Position positionOf(PSVModelItem *item) const override;
    bool opensAfterReset(PSVModelItem *item) const override;
    bool searchesFunctions(PSVModelItem *item) const override;

private:
    OrqGpuParallelStackViewModel *m_model = nullptr;
};

// The GPU memory-transfer call sites.
class OrqGpuMemoryTransferParallelStackView : public OrqGpuStackViewBase
{
    Q_OBJECT

public:
    OrqGpuMemoryTransferParallelStackView(QWidget *parent, ProfilerDataSelection *selection,
                                          ProjectFilesIndex *projectFiles, OrqNomenclature *nomenclature);
    ~OrqGpuMemoryTransferParallelStackView() override;

    OrqGpuMemoryTransferParallelStackViewModel *transferModel() const { return m_model; }

public slots:
    void setRelativeSampleCursor(int window) override;

protected:
    double weightOf(PSVModelItem *item) const override;
    bool opensAfterReset(PSVModelItem *) const override { return true; }
    bool searchesFunctions(PSVModelItem *) const override { return true; }

private:
    OrqGpuMemoryTransferParallelStackViewModel *m_model = nullptr;
};
