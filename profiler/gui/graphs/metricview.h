#pragma once

// The metrics panel of the profiler window: one row per metric sampled over
// time, each drawing the metric's per-window range and mean across the
// processes over the profile's sample windows, with the selected windows
// shaded and the sample cursor marked. A click on a graph moves the cursor;
// a drag selects windows; a double click selects all of them.
//
// This is the panel's plain form: rows, the metrics menu that shows and
// hides them, and the signals the window wires; the presets, zoom, undo and
// big time glyphs are not drawn.

#include <QMap>
#include <QPointer>
#include <QString>
#include <QWidget>

class MetricDefinitions;
class MetricRowWidget;
class OrqNomenclature;
class ProfilerData;
class ProfilerDataSelection;
class QMenu;
class QVBoxLayout;

class MetricView : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(MetricView)

public:
    MetricView(OrqNomenclature *nomenclature, QWidget *parent);
    ~MetricView() override;

    // Rows for the time-domain metrics of the definitions, in their order.
    void populateMetrics(const MetricDefinitions &definitions, ProfilerData *profile);
    QMenu *metricsMenu() const { return m_menu; }
    int rowCount() const { return m_rows.size(); }
    QStringList visibleMetricIds() const;

public slots:
    void onLoadProfilePhaseFinished();
    void profilerDataChanged(ProfilerDataSelection *selection, bool selectingAll);
    void glyphColoursChanged();
    void hideMetric(const QString &id);
    void showMetric(const QString &id);
    void setMetricVisible(const QString &id, bool visible);
    void setSampleCursor(int absoluteIndex);
    void setRegionsFocusedTimeGlyphModeEnabled(bool enabled);
    void setShowApplicationBigGlyphInAllPresets(bool value);
    void setShowMainThreadBigGlyphInAllPresets(bool value);
    void setShowGpuKernelBigGlyphInAllPresets(bool value);
    void setShowRegionsBigGlyphInAllPresets(bool value);
    // Shows every row again.
    void doPreset(const QString &presetId);
    // Drops every row (the end of exploring).
    void resetGraphs();

signals:
    void metricVisibilityChanged();
    void launchAssistant(const QString &file);
    void requestAdjustHeight(int delta);
    void userSelectionChanged(int startIndex, int endIndex);
    void userSelectAll();
    void userChangedSampleCursor(int sampleIndex);
    void regionsFocusedTimeGlyphModeChanged(bool enabled);
    void signalSetTimeGlyphSwitchButtonChecked(bool checked);

private:
    void addRow(const QString &id, const QString &title);

    OrqNomenclature *m_nomenclature = nullptr;
    QPointer<ProfilerDataSelection> m_selection;
    QVBoxLayout *m_layout = nullptr;
    QMenu *m_menu = nullptr;
    QMap<QString, MetricRowWidget *> m_rows;
    QStringList m_order;
    bool m_regionsFocused = false;
};
