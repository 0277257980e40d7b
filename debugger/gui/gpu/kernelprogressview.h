#pragma once

// The kernel progress dock: for every GPU kernel the stopped processes
// run, how far it has got. Fed by the merged stack tree, it asks for the
// kernels' launch dimensions ("max_kernel_dimensions") and then for their
// progress ("get_kernel_progress_info"), and shows one row per kernel: its
// name, its processes and a bar of kernel instances over the kernel's
// thread space in per mille (painted by KernelProgressItemDelegate).
// Hovering over a bar tells the count, GPU thread and dimensions there;
// a click on a bar selects the GPU thread at that point and choosing a
// row selects that kernel, both through the GPU thread selector.

#include "common/processmap.h"
#include "common/processset.h"
#include "gui/actorbase.h"
#include "gui/featuredockwidget.h"
#include "gui/morphable.h"
#include "protocol/commands/commandargs.h"

#include <QMap>
#include <QString>

class Command;
class GpuThreadWidget;
class KernelProgressItemDelegate;
class MainGUI;
class PSVModelItem;
class PSVResponseBase;
class QHelpEvent;
class QMouseEvent;
class QTableWidget;
class Response;

class KernelProgressView : public FeatureDockWidget, public ActorBase, public Morphable
{
    Q_OBJECT
    Q_DISABLE_COPY(KernelProgressView)

public:
    // A kernel name and a progress position; -1 when not over a bar.
    struct Hit
    {
        QString kernel;
        int position = -1;
    };

    KernelProgressView(MainGUI *gui, QWidget *window, GpuThreadWidget *threads);
    ~KernelProgressView() override;

    void requestKernelData();
    Hit hitTest(const QPoint &globalPos) const;
    int countAt(const Hit &hit) const;
    GpuThreadIdx gpuThreadAt(const Hit &hit) const;
    bool handleMousePress(QMouseEvent *event);
    bool handleToolTip(QHelpEvent *event);
    bool selectAtHit(const Hit &hit);
    void morphFocusMode(int mode) override;

    Q_INVOKABLE QString toString() const;
    Q_INVOKABLE QString getGpuThreadStringForCurrentKernel(const QString &kernel) const;

    QTableWidget *kernelTable() const { return mKernelTable; }
    KernelProgressItemDelegate *progressDelegate() const { return mDelegate; }
    DimensionMap kernelDimensions() const { return mKernelDimensions; }
    const QMap<QString, ProcessSet> &kernelProcesses() const { return mKernelProcesses; }
    const QMap<QString, IntProcessMap> &kernelProgress() const { return mKernelProgress; }

public slots:
    void psvModelChanged(PSVResponseBase *response);
    void reset();
    void maxKernelDimensionsResponseReceived(Command *command, Response *response);
    void kernelProgressResponseReceived(Command *command, Response *response);
    void cellChanged(int currentRow, int currentColumn, int previousRow, int previousColumn);
    void kernelChanged();
    void doLaunchAssistant(const QString &link);

signals:
    void launchAssistant(const QString &page);

private:
    void buildLegend(QWidget *content);
    QString currentKernelName() const;

    QTableWidget *mKernelTable = nullptr;
    KernelProgressItemDelegate *mDelegate = nullptr;
    DimensionMap mKernelDimensions;
    QMap<QString, ProcessSet> mKernelProcesses;
    QMap<QString, IntProcessMap> mKernelProgress;
    int mProgressScale = 1;
    bool mSuppressCellChange = false;
    PSVModelItem *mStackRoot = nullptr;
    ProcessSet mStackProcesses;
    GpuThreadWidget *mThreadSelector = nullptr;
};
