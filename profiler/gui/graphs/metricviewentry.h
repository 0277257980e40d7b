#pragma once

// One row of the metrics panel: the metric's legend on the left and its
// graph (or, for a metric without data, a read-only "not available" text)
// on the right, and the checkable menu action that shows and hides it.
// The panel owns its rows; a row owns its widgets and its action. The
// model is borrowed from the selection until the next selection change.

#include <QString>

class AbstractMetricViewGraph;
class MetricViewLegend;
class QAbstractItemModel;
class QAction;
class QTextEdit;

// The display type of the big glyph rows and their ids.
namespace MetricViewIds {
inline const QString bigTimeGlyph = QStringLiteral("big_timeglyph");
inline const QString coreUsageGlyph = QStringLiteral("bigglyph_core_usage");
inline const QString mainThreadGlyph = QStringLiteral("bigglyph_main_thread");
inline const QString gpuKernelGlyph = QStringLiteral("bigglyph_cuda_kernel_activity");
inline const QString regionsGlyph = QStringLiteral("bigglyph_regions");
} // namespace MetricViewIds

struct MetricViewEntry
{
    MetricViewEntry() = default;
    MetricViewEntry(const MetricViewEntry &) = delete;
    MetricViewEntry &operator=(const MetricViewEntry &) = delete;
    // Deletes the graph, legend, action and not-available text it holds.
    ~MetricViewEntry();

    // Shows or hides the row's widgets and checks or unchecks its action; a
    // shown row without data shows its not-available text in place of its
    // graph.
    void setVisible(bool visible);
    // The graph or the not-available text is visible.
    bool isVisible() const;

    // A metric definition's id, or one of the big glyphs'
    // ("bigglyph_core_usage", "bigglyph_main_thread",
    // "bigglyph_cuda_kernel_activity", "bigglyph_regions").
    QString id;
    QAbstractItemModel *model = nullptr;
    AbstractMetricViewGraph *graph = nullptr;
    MetricViewLegend *legend = nullptr;
    QAction *action = nullptr;
    QString colour;
    // "big_timeglyph" for the big glyphs.
    QString displayType;
    // Shown after the metric's title in its action ("disabled", ...).
    QString note;
    QTextEdit *unavailableText = nullptr;
    bool unavailable = false;
};
