#pragma once

// The legend at the left of a metrics-panel row: the metric's title, the
// values at the top and the bottom of the visible plot, the selection's
// mean, and for the regions glyph a switch of the regions-focused mode in
// place of the mean. A right click asks the panel for its metrics menu.

#include <QString>
#include <QWidget>

class QGridLayout;
class QLabel;
class QVBoxLayout;
class TimeglyphSwitchButton;

class MetricViewLegend : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(MetricViewLegend)

public:
    MetricViewLegend(const QString &metricId, QWidget *parent = nullptr);
    ~MetricViewLegend() override;

    QString metricId() const { return m_metricId; }
    // Puts the regions switch in the mean's cell (the mean is hidden).
    void addTimeGlyphSwitchButton();
    TimeglyphSwitchButton *timeGlyphSwitchButton() const { return m_switchButton; }

    QString titleText() const;
    QString meanText() const;
    QString maxText() const;
    QString minText() const;

public slots:
    void setFixedLabels(const QString &title, const QString &mean);
    void setRangeLabels(const QString &min, const QString &max);

signals:
    void showMetricsMenu(const QString &metricId, const QPoint &globalPosition);
    void timeGlyphSwitchButtonToggled(bool checked);
    void signalSetTimeGlyphSwitchButtonChecked(bool enabled);

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void setupForm();
    void retranslateForm();

    QString m_metricId;
    QVBoxLayout *m_verticalLayout = nullptr;
    QGridLayout *m_gridLayout = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_visibleMax = nullptr;
    QLabel *m_visibleMin = nullptr;
    QLabel *m_selectionMean = nullptr;
    TimeglyphSwitchButton *m_switchButton = nullptr;
};
