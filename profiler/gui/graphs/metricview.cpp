#include "profiler/gui/graphs/metricview.h"

#include "profiler/data/metricdefinitions.h"
#include "profiler/data/profile/metricmodel.h"
#include "profiler/data/profile/profilerdata.h"
#include "profiler/gui/profilerdataselection.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>

// One metric: its name and its graph over the sample windows.
class MetricRowWidget : public QWidget
{
public:
    static constexpr int legendWidth = 170;

    MetricRowWidget(MetricView *view, const QString &id, const QString &title) : QWidget(view), m_view(view), m_id(id)
    {
        setObjectName(QStringLiteral("MetricRow_") + id);
        setMinimumHeight(36);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        m_title = title;
    }

    QString id() const { return m_id; }

    void setData(MetricModel *model, int first, int last, int windows)
    {
        m_model = model;
        m_first = first;
        m_last = last;
        m_windows = windows;
        update();
    }

    void setCursor(int window)
    {
        m_cursor = window;
        update();
    }

    QSize sizeHint() const override { return QSize(400, 36); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const QRect legend(0, 0, legendWidth, height());
        painter.fillRect(rect(), palette().base());
        painter.setPen(palette().color(QPalette::Text));
        QString text = m_title;
        if (m_model && m_model->validRowCount() > 0)
            text += QLatin1Char('\n') + m_model->formatValueScaled(m_model->overallMaximum(), MetricModel::WithUnits);
        painter.drawText(legend.adjusted(6, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextWordWrap, text);
        const QRect graph = graphRect();
        painter.setPen(palette().color(QPalette::Mid));
        painter.drawRect(graph.adjusted(0, 0, -1, -1));
        if (!m_model || m_windows <= 0)
            return;
        // The selected windows are shaded.
        const double step = double(graph.width()) / m_windows;
        painter.fillRect(QRectF(graph.left() + m_first * step, graph.top(), (m_last - m_first + 1) * step,
                                graph.height()),
                         QColor(255, 249, 221));
        const QVector<MetricModelRow> &rows = m_model->rows();
        double low = std::numeric_limits<double>::max();
        double high = std::numeric_limits<double>::lowest();
        for (const MetricModelRow &row : rows) {
            if (!row.valid)
                continue;
            high = std::max(high, row.maximum.toDouble());
            low = std::min(low, row.minimum.toDouble());
        }
        if (low > high)
            return;
        // A flat metric sits in the middle of its row.
        const double margin = high > low ? (high - low) * 0.1 : std::max(std::abs(high) * 0.1, 1.0);
        low -= margin;
        high += margin;
        const auto yOf = [&](double value) {
            return graph.bottom() - 2 - (value - low) / (high - low) * (graph.height() - 5);
        };
        QPainterPath band;
        QPainterPath mean;
        bool started = false;
        for (int i = 0; i < rows.size() && i < m_windows; ++i) {
            const MetricModelRow &row = rows.at(i);
            if (!row.valid)
                continue;
            const double x = graph.left() + (i + 0.5) * step;
            const double top = yOf(row.maximum.toDouble());
            const double bottom = yOf(row.minimum.toDouble());
            band.addRect(QRectF(x - step / 2, top, step, std::max(bottom - top, 1.0)));
            if (!started)
                mean.moveTo(x, yOf(row.mean.toDouble()));
            else
                mean.lineTo(x, yOf(row.mean.toDouble()));
            started = true;
        }
        painter.fillPath(band, QColor(120, 170, 220, 110));
        painter.setPen(QPen(QColor(30, 90, 160), 1.5));
        painter.drawPath(mean);
        if (m_cursor >= 0 && m_cursor < m_windows) {
            painter.setPen(QPen(Qt::red, 1));
            const int x = int(graph.left() + (m_cursor + 0.5) * step);
            painter.drawLine(x, graph.top(), x, graph.bottom());
        }
    }

    void mousePressEvent(QMouseEvent *event) override
    {
        m_pressWindow = windowAt(event->pos());
    }

    void mouseReleaseEvent(QMouseEvent *event) override
    {
        const int window = windowAt(event->pos());
        if (m_pressWindow < 0 || window < 0)
            return;
        if (window == m_pressWindow)
            emit m_view->userChangedSampleCursor(window);
        else
            emit m_view->userSelectionChanged(std::min(window, m_pressWindow), std::max(window, m_pressWindow));
        m_pressWindow = -1;
    }

    void mouseDoubleClickEvent(QMouseEvent *) override { emit m_view->userSelectAll(); }

private:
    QRect graphRect() const { return rect().adjusted(legendWidth, 2, -4, -2); }

    int windowAt(const QPoint &point) const
    {
        const QRect graph = graphRect();
        if (m_windows <= 0 || !graph.contains(point))
            return -1;
        return std::min(m_windows - 1, int((point.x() - graph.left()) * double(m_windows) / graph.width()));
    }

    MetricView *m_view = nullptr;
    QString m_id;
    QString m_title;
    QPointer<MetricModel> m_model;
    int m_first = 0;
    int m_last = 0;
    int m_windows = 0;
    int m_cursor = -1;
    int m_pressWindow = -1;
};

MetricView::MetricView(OrqNomenclature *nomenclature, QWidget *parent)
    : QWidget(parent), m_nomenclature(nomenclature), m_layout(new QVBoxLayout(this)),
      m_menu(new QMenu(tr("&Metrics"), this))
{
    setObjectName(QStringLiteral("MetricView"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(1);
    m_layout->addStretch(1);
}

MetricView::~MetricView() = default;

void MetricView::addRow(const QString &id, const QString &title)
{
    auto *row = new MetricRowWidget(this, id, title);
    m_layout->insertWidget(m_layout->count() - 1, row);
    m_rows.insert(id, row);
    m_order.append(id);
    QAction *action = m_menu->addAction(title);
    action->setCheckable(true);
    action->setChecked(true);
    action->setObjectName(QStringLiteral("MetricAction_") + id);
    connect(action, &QAction::toggled, this, [this, id](bool on) { setMetricVisible(id, on); });
}

void MetricView::populateMetrics(const MetricDefinitions &definitions, ProfilerData *profile)
{
    resetGraphs();
    if (!profile)
        return;
    const QMap<QString, Metric> metrics = definitions.metricIds();
    for (auto it = metrics.cbegin(); it != metrics.cend(); ++it) {
        const Metric &metric = it.value();
        if (metric.domain() != QLatin1String("time") || !metric.enabledValue())
            continue;
        addRow(it.key(), metric.displayName().isEmpty() ? it.key() : metric.displayName());
    }
    emit metricVisibilityChanged();
}

QStringList MetricView::visibleMetricIds() const
{
    QStringList ids;
    for (const QString &id : m_order) {
        if (!m_rows.value(id)->isHidden())
            ids.append(id);
    }
    return ids;
}

void MetricView::onLoadProfilePhaseFinished()
{
}

void MetricView::profilerDataChanged(ProfilerDataSelection *selection, bool selectingAll)
{
    Q_UNUSED(selectingAll);
    m_selection = selection;
    ProfilerData *profile = selection ? selection->profilerData() : nullptr;
    const int windows = profile ? profile->numSampleWindows() : 0;
    for (MetricRowWidget *row : qAsConst(m_rows)) {
        MetricModel *model = selection ? selection->metricModel(row->id()) : nullptr;
        row->setData(model, selection ? selection->startIndex() : 0, selection ? selection->endIndex() : 0, windows);
    }
}

void MetricView::glyphColoursChanged()
{
    update();
}

void MetricView::hideMetric(const QString &id)
{
    setMetricVisible(id, false);
}

void MetricView::showMetric(const QString &id)
{
    setMetricVisible(id, true);
}

void MetricView::setMetricVisible(const QString &id, bool visible)
{
    MetricRowWidget *row = m_rows.value(id);
    if (!row || row->isHidden() == !visible)
        return;
    const int before = sizeHint().height();
    row->setVisible(visible);
    emit metricVisibilityChanged();
    emit requestAdjustHeight(sizeHint().height() - before);
}

void MetricView::setSampleCursor(int absoluteIndex)
{
    for (MetricRowWidget *row : qAsConst(m_rows))
        row->setCursor(absoluteIndex);
}

void MetricView::setRegionsFocusedTimeGlyphModeEnabled(bool enabled)
{
    if (enabled == m_regionsFocused)
        return;
    m_regionsFocused = enabled;
    emit regionsFocusedTimeGlyphModeChanged(enabled);
}

void MetricView::setShowApplicationBigGlyphInAllPresets(bool value)
{
    Q_UNUSED(value);
}

void MetricView::setShowMainThreadBigGlyphInAllPresets(bool value)
{
    Q_UNUSED(value);
}

void MetricView::setShowGpuKernelBigGlyphInAllPresets(bool value)
{
    Q_UNUSED(value);
}

void MetricView::setShowRegionsBigGlyphInAllPresets(bool value)
{
    Q_UNUSED(value);
}

void MetricView::doPreset(const QString &presetId)
{
    Q_UNUSED(presetId);
    for (const QString &id : qAsConst(m_order))
        setMetricVisible(id, true);
}

void MetricView::resetGraphs()
{
    qDeleteAll(m_rows);
    m_rows.clear();
    m_order.clear();
    m_menu->clear();
    m_selection = nullptr;
}
