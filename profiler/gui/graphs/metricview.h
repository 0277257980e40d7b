#pragma once

// The metrics panel of the profiler window: one row per metric sampled over
// time (a legend on the left, the metric's graph over the profile's sample
// windows on the right), the big activity glyphs as rows of their own, and
// under the rows a bar with a one-line details text, a help link and the
// vertical auto-zoom, metrics-menu and reset buttons.
//
// The metrics menu holds one preset action per metric group, a submenu per
// group with a checkable action per metric, and a submenu of the groups
// that have no data. Graphs never change the selection themselves: their
// gestures leave through the panel's user signals, and the panel hands the
// result back to every graph.
//
// metricview.cpp builds the panel and its rows, presets and details text;
// metricviewbinding.cpp ties it to a loaded profile and to the current
// selection. GUI thread only.

#include "profiler/data/metricdefinitions.h"
#include "profiler/data/profile/profilerdata.h"

#include <QMap>
#include <QMenu>
#include <QPointer>
#include <QString>
#include <QVector>
#include <QWidget>

class OrqNomenclature;
class ProfilerDataSelection;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QToolButton;
class SampleSelectionUndoHistory;
struct MetricViewEntry;

class MetricView : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(MetricView)

public:
    MetricView(OrqNomenclature *nomenclature, QWidget *parent);
    ~MetricView() override;

    bool eventFilter(QObject *watched, QEvent *event) override;

    // Adds the row of a metric under a group, or adds the existing row's
    // action to one more group's submenu (which must exist).
    void addMetric(const QString &groupId, const QString &metricId, const QString &displayType,
                   const QString &colour, const QString &note, const QString &unavailableReason);
    // Deletes every row and empties the menus, presets and flags.
    void clearMetrics();
    MetricViewEntry *findEntry(const QString &id) const;
    // The tallest visible row; 0 when none is visible.
    int largestRowHeight() const;
    // Asks the dock for the height that fits the visible rows at rowHeight
    // (against the height in sight); without force only ever smaller.
    void adjustHeight(int rowHeight, bool force);
    // The colour of an editor style of that name in the editor's colour
    // scheme, or else the colour the name gives.
    QColor metricColour(const QString &colourName) const;
    QMenu *metricsMenu() { return &m_metricsMenu; }

    // ---- The profile (metricviewbinding.cpp)

    // Rebuilds every row, menu and preset for a newly loaded profile and
    // applies the default preset.
    void populateMetrics(MetricDefinitions definitions, ProfileMetricErrors errors, ProfilerData *profile);
    void setEntryVisible(MetricViewEntry *entry, bool visible);
    // Each row is shown only when it has data; hidden otherwise.
    void setMetricsVisible(QVector<MetricViewEntry *> entries, bool visible);
    // Gives all legends the width of the widest shown one, at least 200.
    void equaliseLegendWidths();
    static void setMenuItalic(QMenu *menu, bool italic);

    // ---- Reading the panel
    const QVector<MetricViewEntry *> &entries() const { return m_graphs; }
    // The ids of the shown rows, in row order.
    QStringList visibleMetricIds() const;
    QString defaultPreset() const { return m_defaultPreset; }
    SampleSelectionUndoHistory *undoHistory() const { return m_undoHistory; }

signals:
    void metricVisibilityChanged();
    void refreshTimeGlyphs();
    void userSelectionChanged(int startIndex, int endIndex);
    void userSelectionChanging(int startIndex, int endIndex);
    void userSelectAll();
    void userResetZoom();
    void userChangedSampleCursor(int index);
    void userSelectedZoomVertical(bool enabled);
    void userVisibleRangeChanged(int startIndex, int endIndex);
    void launchAssistant(const QString &page);
    void requestAdjustHeight(int delta);
    void regionsFocusedTimeGlyphModeChanged(bool enabled);
    void signalSetTimeGlyphSwitchButtonChecked(bool enabled);

public slots:
    void profilerDataChanged(ProfilerDataSelection *data, bool selectingAll);
    void glyphColoursChanged();
    void hideMetric(const QString &id);
    void showMetric(const QString &id);
    void setMetricVisible(const QString &id, bool visible);
    void setSampleCursor(int absoluteIndex);
    void setShowApplicationBigGlyphInAllPresets(bool value);
    void setShowMainThreadBigGlyphInAllPresets(bool value);
    void setShowGpuKernelBigGlyphInAllPresets(bool value);
    void setShowRegionsBigGlyphInAllPresets(bool value);
    void showMetricsMenuOverMetrics(const QString &id, const QPoint &menuPosition);
    void onLoadProfilePhaseFinished();
    void setVisibleSamples(int startIndex, int endIndex);
    void setRegionsFocusedTimeGlyphModeEnabled(bool enabled);
    // Shows the rows of one metric group (and the big glyphs that belong in
    // every preset). Public for the screenshot runs, which pick presets.
    void doPreset(const QString &presetId);

protected:
    void showEvent(QShowEvent *event) override;

private slots:
    // A graph's selection goes out as userSelectionChanged; the graphs then
    // show the selection's windows (metricviewbinding.cpp).
    void takeUserSelection(int startIndex, int endIndex);
    void doDetailsText(const QString &text);
    void doToggleMetricVisibility();
    void doPreset();
    void doPresetDefault();
    void doHideAll();
    void doUndoSampleSelection();
    void configChanged(const QString &what);
    void hideMetricClicked();
    void undoHideMetricClicked();
    void onAutoZoomSelectionButtonReleased();
    void onSelectAllButtonClicked();
    void onHowToZoomLabelClicked();
    void updateAutoZoomSelectionButtonState();
    void showMetricsMenuOverDetailsLabel(const QPoint &menuPosition);
    void updateSampleSelectionUndoAvailable();
    void updateSelectAllAvailable();
    void onVerticalAutoZoomToggled(bool enabled);

private:
    void buildBottomBar();
    // Binding one row to the selection (metricviewbinding.cpp).
    void bindTimeGlyph(MetricViewEntry *entry, ProfilerDataSelection *selection);
    void bindMetricGraph(MetricViewEntry *entry, ProfilerDataSelection *selection);
    // The short note and the not-available reason of a time metric, from
    // the profile's errors for it.
    void metricNoteAndReason(const QString &id, const Metric &metric, const ProfileMetricErrors &errors,
                             const ProfilerData *profile, QString *note, QString *reason) const;
    void addGroupMetrics(const MetricGroup &group, QMap<QString, Metric> &metrics, const ProfileMetricErrors &errors,
                         ProfilerData *profile);
    int visibleRowCount() const;
    // The panel's height in sight: the scrolling viewport's where the panel
    // is taller than it.
    int shownHeight() const;

    QToolButton *m_resetZoomButton = nullptr;
    QToolButton *m_metricsButton = nullptr;
    QToolButton *m_verticalZoomButton = nullptr;
    QGridLayout *m_graphLayout = nullptr;
    QHBoxLayout *m_bottomLayout = nullptr;
    QVector<MetricViewEntry *> m_graphs;
    QLabel *m_detailsLabel = nullptr;
    QLabel *m_zoomLabel = nullptr;
    QMenu m_metricsMenu;
    QMenu m_unavailableGroupsMenu;
    QMenu m_contextMenu;
    QString m_contextMetricId;
    QMap<QString, QMenu *> m_groupMenus;
    QMap<QString, QAction *> m_groupMenuActions;
    QMap<QString, QVector<MetricViewEntry *>> m_presets;
    QString m_defaultPreset;
    QVector<QString> m_hiddenMetrics;
    bool m_showApplicationBigGlyphInAllPresets = false;
    bool m_showMainThreadBigGlyphInAllPresets = true;
    bool m_showGpuKernelBigGlyphInAllPresets = false;
    bool m_showRegionsBigGlyphInAllPresets = false;
    bool m_selectingAll = false;
    QPointer<ProfilerDataSelection> m_selection;
    bool m_verticalAutoZoom = false;
    OrqNomenclature *m_nomenclature = nullptr;
    SampleSelectionUndoHistory *m_undoHistory = nullptr;
    int m_visibleStart = -1;
    int m_visibleEnd = -1;
};
