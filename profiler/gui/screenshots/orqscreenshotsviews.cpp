// The scenes of the GPU views, the Torsamp tables and run-dialog section,
// the regions views, the thread-mode selector and the file I/O graphs.

#include "profiler/gui/screenshots/orqscreenshots.h"

#include "debugger/gui/kyrrun.h"
#include "profiler/gui/orqrundialog.h"
#include "gui/featuredockwidget.h"
#include "gui/sourceviews/codeeditor.h"
#include "libs/util-gui/detailswidget.h"
#include "profiler/gui/graphs/abstractmetricviewgraph.h"
#include "profiler/gui/graphs/metricview.h"
#include "profiler/gui/graphs/metricviewentry.h"
#include "profiler/gui/graphs/metricviewlegend.h"
#include "profiler/gui/orqmaingui.h"
#include "profiler/gui/source/lineinformationwidget.h"
#include "profiler/gui/source/torsamptableswidget.h"
#include "profiler/gui/source/torsamptreeview.h"
#include "profiler/gui/stacks/orqgpumemorytransferparallelstackviewmodel.h"
#include "profiler/gui/stacks/orqgpuparallelstackview.h"
#include "profiler/gui/stacks/orqparallelstackview.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDockWidget>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>

#include <memory>

namespace {

const QString kShotsGpuSource = QStringLiteral("kyrdocs/userguide/screenshot-src/gpu/device.cu");

} // namespace

void OrqScreenshots::showGpuKernels(bool scrollToTop)
{
    if (!mMainGui || !mMainGui->mGpuPSV)
        return;
    resizeWithin(window(), QSize(1200, 800));
    jumpTo(kShotsGpuSource, 73);
    // The selection fills the kernels' rows as it takes the profile; their
    // Source column follows once it has read the lines of the files found.
    waitForSettled();
    mMainGui->mGpuPSV->expandAll();
    if (scrollToTop)
        mMainGui->mGpuPSV->verticalScrollBar()->setValue(0);
    expandAndRaise(nullptr, mMainGui->mGpuPSVDockWidget);
    grabDockArea(mMainGui->mGpuPSV, scrollToTop ? QStringLiteral("orq_gpu_kernels.png")
                                                : QStringLiteral("orq_gpu_kernels_no_analysis.png"));
}

// ---------------------------------------------------------------------------
// GPU
// ---------------------------------------------------------------------------

void OrqScreenshots::gpuCudaLineMetrics()
{
    loadSingleGpuProfile();
    resizeWithin(window(), QSize(1200, 800));
    jumpTo(kShotsGpuSource, 73);
    if (!mMainGui)
        return;
    if (mMainGui->metricsDetails())
        mMainGui->metricsDetails()->setState(DetailsWidget::Collapsed);
    grab(mMainGui->lineInformationWidget(), QStringLiteral("orq_gpu_line_metrics.png"));
}

void OrqScreenshots::gpuCudaSourceCode()
{
    loadSingleGpuProfile();
    resizeWithin(window(), QSize(1200, 800));
    jumpTo(kShotsGpuSource, 73);
    showSourceWithFigures(kShotsGpuSource, 73);
    grab(activeEditorParent(), QStringLiteral("orq_gpu_source_code.png"));
}

void OrqScreenshots::gpuCudaRunDialog()
{
    std::unique_ptr<QDialog> dialog(createShownRunDialog(QStringLiteral("/home/user/code/gpucode.exe"), QString()));
    if (!dialog)
        return;
    if (auto *run = qobject_cast<OrqRunDialog *>(dialog.get())) {
        if (run->gpuSection())
            run->gpuSection()->setState(DetailsWidget::Expanded);
        if (run->kernelAnalysisBox())
            run->kernelAnalysisBox()->setChecked(true);
    }
    QCoreApplication::processEvents();
    grab(dialog.get(), QStringLiteral("orq_gpu_run_dialog.png"));
}

void OrqScreenshots::gpuCudaKernelsView()
{
    loadSingleGpuProfile();
    showGpuKernels(true);
}

void OrqScreenshots::gpuCudaKernelsViewNoAnalysis()
{
    loadNoAnalysisProfile();
    showGpuKernels(false);
}

void OrqScreenshots::gpuCudaMemoryTransfersMetrics()
{
    openAndWait(QStringLiteral("orq/frontend/screenshots/gpu-memory-transfers.orq"));
    hideMetrics({QStringLiteral("rss"), QStringLiteral("instr_fp")});
    showMetrics({QStringLiteral("gpu_htod_bytes_transferred_per_second"),
                 QStringLiteral("gpu_dtoh_bytes_transferred_per_second"),
                 QStringLiteral("gpu_offdevice_bytes_transferred_per_second")});
    if (mMainGui)
        grab(mMainGui->metricsDock(), QStringLiteral("orq_gpu_memory_transfer_metrics.png"));
}

void OrqScreenshots::gpuCudaMemoryTransfersCallsites()
{
    // The transfers' call sites lie in the GPU example's sources, which the
    // Source column quotes once the index has found them.
    openAndWait(QStringLiteral("orq/frontend/screenshots/only_transfers.orq"),
                QStringLiteral("kyrdocs/userguide/screenshot-src/gpu"));
    if (!mMainGui || !mMainGui->mGpuMemPSV)
        return;
    expandAndRaise(nullptr, mMainGui->mGpuMemPSVDockWidget);
    resizeWithin(window(), QSize(1200, 800));
    QCoreApplication::processEvents();
    const QSize size = window()->size();
    showTransferSourcesWhole();
    grabDockArea(mMainGui->mGpuMemPSV, QStringLiteral("orq_gpu_memory_transfer_callsites.png"),
                 QSize(window()->width(), 800));
    // The scenes after this one find the window as the others leave it.
    window()->resize(size);
}

// The quoted lines whole, not cut to their first letters. The Source
// column takes what the others leave of the view's width: the columns of
// figures, names and positions are made as narrow as what they show, and
// the window wider by what the Source column still lacks (the image is
// scaled to the guide's width all the same).
void OrqScreenshots::showTransferSourcesWhole()
{
    OrqGpuMemoryTransferParallelStackView *view = mMainGui ? mMainGui->mGpuMemPSV : nullptr;
    QWidget *shown = window();
    if (!view || !shown)
        return;
    QAbstractItemView *items = view;
    using Model = OrqGpuMemoryTransferParallelStackViewModel;
    for (const int column : {Model::BytesColumn, Model::TimeColumn, Model::CallsColumn, Model::CallsiteColumn,
                             Model::PositionColumn})
        view->resizeColumnToContents(column);
    QCoreApplication::processEvents();
    const int source = view->sourceColumn();
    const int needs = qMax(items->sizeHintForColumn(source), view->header()->sectionSizeHint(source));
    const int lacking = needs - view->columnWidth(source);
    if (lacking <= 0)
        return;
    shown->resize(shown->width() + lacking, shown->height());
    QCoreApplication::processEvents();
}

void OrqScreenshots::gpuWarpStallReasons()
{
    loadSingleGpuProfile();
    hideMetrics({QStringLiteral("rss"), QStringLiteral("instr_fp")});
    if (mMainGui)
        grab(mMainGui->metricsDock(), QStringLiteral("orq_gpu_warp_stalls.png"));
}

void OrqScreenshots::gpuRocmKernelsView()
{
    loadRocmProfile(false);
    if (!mMainGui || !mMainGui->mGpuPSV)
        return;
    for (int column : {2, 3, 5})
        mMainGui->mGpuPSV->hideColumn(column);
    mMainGui->mGpuPSV->resizeColumnToContents(0);
    expandAndRaise(nullptr, mMainGui->mGpuPSVDockWidget);
    if (mMainGui->mGpuPSVDockWidget)
        mMainGui->mGpuPSVDockWidget->setFixedHeight(140);
    if (window())
        window()->resize(800, 800);
    grabDockArea(mMainGui->mGpuPSV, QStringLiteral("orq_gpu_rocm_kernels.png"));
}

void OrqScreenshots::gpuRocmMetricsView()
{
    loadRocmProfile(false);
    if (MetricView *view = metricView())
        view->doPreset(QStringLiteral("rocm_group"));
    showMetrics({QStringLiteral("rocm.gpu_power")});
    hideMetrics({QStringLiteral("bigglyph_main_thread")});
    showMetrics({QStringLiteral("bigglyph_main_thread")});
    if (mMainGui)
        grab(mMainGui->metricsDock(), QStringLiteral("orq_gpu_rocm_metrics.png"));
}

void OrqScreenshots::gpuRocmProfiling()
{
    loadRocmProfile(true);
    if (!mMainGui)
        return;
    if (MetricView *view = metricView())
        view->doPreset(QStringLiteral("rocm_group"));
    requireEditorLine(13, "CodeEditor not at expected line");
    expandAndRaise(nullptr, mMainGui->mGpuPSVDockWidget);
    if (mMainGui->lineInformationWidget())
        mMainGui->lineInformationWidget()->hide();
    if (mMainGui->mGpuPSV) {
        for (int column : {5, 2, 3})
            mMainGui->mGpuPSV->hideColumn(column);
        mMainGui->mGpuPSV->resizeColumnToContents(0);
    }
    setTitleFromPattern(QStringLiteral("/home/user/tavik/tools/examples/rocm.orq - %1 %2"));
    grabShrunkAtLine(13, QStringLiteral("orq_gpu_rocm_profiling.png"));
}

void OrqScreenshots::gpuSourceCode()
{
    loadRocmProfile(true);
    requireEditorLine(99, "CodeEditor not at expected line 99");
    grab(activeEditorParent(), QStringLiteral("orq_gpu_waiting_source_code.png"));
}

// ---------------------------------------------------------------------------
// Torsamp
// ---------------------------------------------------------------------------

void OrqScreenshots::showTorsampTables(const TorsampShot &shot)
{
    loadSlowFCacheProfile();
    if (shot.resizeFirst)
        resizeWithin(window(), QSize(1200, 800));
    TorsampTablesWidget *tables = mMainGui ? mMainGui->torsampTablesWidget() : nullptr;
    if (!tables)
        return;
    if (QCheckBox *grouped = tables->groupByFunctionCheckBox())
        grouped->setChecked(shot.groupByFunction);
    tables->setMainThreadOnlyMessageVisible(shot.notes);
    tables->setFullRangeNotSelectedMessageVisible(shot.notes);
    TorsampTreeView *shown = shot.groupByFunction ? tables->treeView() : tables->flatView();
    // The selection fills the tables as it takes the profile; their Source
    // column follows once it has read the lines of the files found.
    waitForSettled();
    expandAndRaise(shown, tables);
    if (!shot.resizeFirst)
        resizeWithin(window(), QSize(1200, 800));
    // The table from its first row: the line the profile opened on scrolled
    // it to that line's row at whatever height the view had then, which
    // depends on how far the window had been laid out.
    if (shown)
        shown->scrollToTop();
    grabDockArea(tables->widget(), shot.fileName);
}

void OrqScreenshots::torsampTablesFlatView()
{
    showTorsampTables({true, false, false, QStringLiteral("orq_torsamp_tables_flat_view.png")});
}

void OrqScreenshots::torsampTablesTreeView()
{
    showTorsampTables({false, true, false, QStringLiteral("orq_torsamp_tables_tree_view.png")});
}

void OrqScreenshots::torsampSourceCodeGlyphs()
{
    loadSlowFCacheProfile();
    resizeWithin(window(), QSize(1200, 800));
    const QString source = QStringLiteral("kyrdocs/userguide/screenshot-src/torsamp/slow.f90");
    jumpTo(source, 114);
    showSourceWithFigures(source, 114);
    grab(activeEditorParent(), QStringLiteral("orq_torsamp_sourcecode_glyphs.png"));
}

void OrqScreenshots::torsampRunDialog()
{
    std::unique_ptr<QDialog> dialog(createShownRunDialog(QStringLiteral("/home/user/code/slow_f"), QString()));
    if (!dialog)
        return;
    if (auto *run = qobject_cast<OrqRunDialog *>(dialog.get())) {
        if (DetailsWidget *torsamp = run->torsampSection()) {
            torsamp->setDetailButtonEnabled(true);
            torsamp->setChecked(true);
        }
        run->finishedTorsampScan(QStringList(), 0, true);
        if (run->torsampSection())
            run->torsampSection()->show();
    }
    QCoreApplication::processEvents();
    grab(dialog.get(), QStringLiteral("orq_torsamp_run_dialog.png"));
}

void OrqScreenshots::torsampWarningMessages()
{
    showTorsampTables({false, true, true, QStringLiteral("orq_torsamp_warning_messages.png")});
}

void OrqScreenshots::torsampPopUpWarningMessage()
{
    if (!mMainGui)
        return;
    QPointer<QMessageBox> box = mMainGui->createTorsampPopUpWarning();
    if (!box)
        return;
    box->show();
    QCoreApplication::processEvents();
    grab(box, QStringLiteral("orq_torsamp_popup_warning.png"));
    delete box.data();
}

// ---------------------------------------------------------------------------
// Regions
// ---------------------------------------------------------------------------

void OrqScreenshots::caliperSelectedRegions()
{
    loadCaliperProfile();
    hideMetrics({QStringLiteral("instr_fp"), QStringLiteral("bigglyph_main_thread"), QStringLiteral("rss")});
    MetricView *view = metricView();
    if (view)
        emit view->signalSetTimeGlyphSwitchButtonChecked(true);
    resizeWithin(window(), QSize(1200, 800));
    grab(view, QStringLiteral("orq_caliper_selected_regions_chart.png"));
}

void OrqScreenshots::caliperRegionsTab()
{
    loadCaliperProfile();
    resizeWithin(window(), QSize(1200, 800));
    if (!mMainGui || !mMainGui->mRegionsWidget)
        return;
    expandAndRaise(nullptr, mMainGui->mRegionsWidget);
    grabDockArea(mMainGui->mRegionsWidget->widget(), QStringLiteral("orq_caliper_regions_tab.png"));
}

void OrqScreenshots::caliperAllRegionsView()
{
    loadCaliperProfile();
    if (MetricView *view = metricView())
        emit view->signalSetTimeGlyphSwitchButtonChecked(true);
    if (!mMainGui || !mMainGui->mMainThreadOnlyPSV)
        return;
    expandAndRaise(mMainGui->mMainThreadOnlyPSV, mMainGui->mMainThreadOnlyPSVDockWidget);
    mMainGui->mMainThreadOnlyPSV->selectHottestFrame();
    mMainGui->mMainThreadOnlyPSV->raise();
    setTitleFromPattern(QStringLiteral("/home/user/tavik/tools/examples/slow.orq - %1 %2"));
    resizeWithin(window(), QSize(1200, 800));
    grab(window(), QStringLiteral("orq_caliper_all_regions_view.png"));
}

// ---------------------------------------------------------------------------
// Thread mode and file I/O
// ---------------------------------------------------------------------------

void OrqScreenshots::threadModeSelector()
{
    loadSlowProfile();
    if (metricView())
        hideMetrics({QStringLiteral("instr_fp"), QStringLiteral("rss")});
    QDockWidget *dock = mMainGui ? mMainGui->metricsDock() : nullptr;
    if (!dock)
        return;
    // The picture frames the panel's row of thread activity: the scene waits
    // until that row is shown with its glyph to draw, however long the
    // window takes to lay the panel out again.
    if (!waitUntil([this] { return threadActivityTitle() != nullptr; }, 60000))
        throw std::runtime_error(qPrintable(tr("The metrics panel shows no thread activity")));
    QCoreApplication::processEvents();
    const QPixmap grabbed = grabDrawn(dock);
    QPixmap shot = grabbed.scaledToWidth(805, Qt::SmoothTransformation);
    {
        QPainter painter(&shot);
        painter.setPen(QPen(QColor(255, 0, 0), 1));
        painter.drawRect(threadModeFrame(dock, double(shot.width()) / grabbed.width()));
    }
    if (isVerbose())
        qDebug("  %s", "orq_thread_mode_selector.png");
    shot.save(QStringLiteral("orq_thread_mode_selector.png"));
}

// The thread mode (the main thread only, or all threads) decides which
// activity the metrics panel's first row shows, the main thread's or the
// application's, and its title says which: the title of the row shown,
// once its glyph has something to draw, or nullptr.
QLabel *OrqScreenshots::threadActivityTitle() const
{
    MetricView *view = metricView();
    for (const char *id : {"bigglyph_main_thread", "bigglyph_core_usage"}) {
        MetricViewEntry *entry = view ? view->findEntry(QLatin1String(id)) : nullptr;
        QLabel *label = entry && entry->legend ? entry->legend->findChild<QLabel *>(QStringLiteral("title")) : nullptr;
        if (label && label->isVisible() && entry->graph && entry->graph->isVisible() && !entry->graph->isEmpty())
            return label;
    }
    return nullptr;
}

// The frame goes round that title, in the image's scale.
QRect OrqScreenshots::threadModeFrame(QWidget *dock, double scale) const
{
    QLabel *title = threadActivityTitle();
    if (!title)
        throw std::runtime_error(qPrintable(tr("The metrics panel shows no thread activity")));
    // The title's text, not the whole width its cell gives it, and a few
    // pixels round it.
    const QRect text(title->mapTo(dock, QPoint(0, 0)), title->sizeHint().boundedTo(title->size()));
    const QRect framed = text.adjusted(-4, -3, 4, 3);
    return QRect(QPoint(int(framed.left() * scale), int(framed.top() * scale)),
                 QSize(int(framed.width() * scale), int(framed.height() * scale)));
}

void OrqScreenshots::showFileIoMetric(const QString &relativeFile, const QString &metric, const QString &fileName)
{
    openAndWait(relativeFile);
    hideMetrics({QStringLiteral("rss"), QStringLiteral("mpi_call_time"), QStringLiteral("instr_fp")});
    showMetrics({metric});
    if (mMainGui)
        grab(mMainGui->metricsDock(), fileName);
}

void OrqScreenshots::fileReadMetrics()
{
    showFileIoMetric(QStringLiteral("orq/frontend/screenshots/file-read.orq"), QStringLiteral("bytes_read"),
                     QStringLiteral("orq_file_read_metrics.png"));
}

void OrqScreenshots::fileWriteMetrics()
{
    showFileIoMetric(QStringLiteral("orq/frontend/screenshots/file-write.orq"), QStringLiteral("bytes_written"),
                     QStringLiteral("orq_file_write_metrics.png"));
}
