/*
 * Builds the label block beside a metric's graph: title and selection mean on the left, visible
 * maximum and minimum on the right. The constructor lays out the form and then clears its
 * placeholder texts; after that the setters write straight into the labels, which hold the only
 * copy of the texts. A row can swap its mean for a switch button, whose state travels through this
 * widget's signals in both directions.
 */
#include "profiler/gui/graphs/metricviewlegend.h"

#include "profiler/gui/graphs/timeglyphswitchbutton.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// The parent owns the label. The object name lets style sheets and findChild address it.
QLabel *makeLabel(QWidget *parent, const char *name, Qt::Alignment alignment)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setLineWidth(0);
    label->setAlignment(alignment);
    return label;
}

QFont smallFont(const QFont &base)
{
    QFont font = base;
    font.setPointSize(7);
    font.setItalic(false);
    return font;
}

} // namespace

MetricViewLegend::MetricViewLegend(const QString &metricId, QWidget *parent) : QWidget(parent), m_metricId(metricId)
{
    // Must come first, since the setters write to labels that setupForm creates. They then replace
    // its placeholder texts.
    setupForm();
    setFixedLabels(QString(), QString());
    setRangeLabels(QString(), QString());
}

MetricViewLegend::~MetricViewLegend() = default;

void MetricViewLegend::setupForm()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("MetricViewLegend"));
    resize(210, 72);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHorizontalStretch(0);
    policy.setVerticalStretch(0);
    // setSizePolicy replaces the whole policy, so the height-for-width flag is carried over from
    // the present one.
    policy.setHeightForWidth(sizePolicy().hasHeightForWidth());
    setSizePolicy(policy);
    setMinimumSize(QSize(210, 0));

    m_verticalLayout = new QVBoxLayout(this);
    m_verticalLayout->setSpacing(0);
    m_verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    // The -1 leaves the left margin to the widget style.
    m_verticalLayout->setContentsMargins(-1, 0, 1, 0);
    m_gridLayout = new QGridLayout();
    m_gridLayout->setObjectName(QStringLiteral("gridLayout"));

    m_title = makeLabel(this, "title", Qt::AlignLeft | Qt::AlignTop);
    m_title->setStyleSheet(QStringLiteral("margin-right:2px"));
    m_gridLayout->addWidget(m_title, 0, 0, 1, 1);

    m_visibleMax = makeLabel(this, "visibleMax", Qt::AlignRight | Qt::AlignTop);
    m_visibleMax->setFont(smallFont(m_visibleMax->font()));
    // Rich text is set explicitly, so markup in a formatted value is rendered and not shown as
    // characters.
    m_visibleMax->setTextFormat(Qt::RichText);
    m_gridLayout->addWidget(m_visibleMax, 0, 3, 1, 1);

    m_visibleMin = makeLabel(this, "visibleMin", Qt::AlignRight | Qt::AlignBottom);
    m_visibleMin->setFont(smallFont(m_visibleMin->font()));
    m_visibleMin->setTextFormat(Qt::RichText);
    m_gridLayout->addWidget(m_visibleMin, 2, 3, 1, 1);

    m_selectionMean = makeLabel(this, "selectionMean", Qt::AlignLeft | Qt::AlignBottom);
    QFont meanFont = m_selectionMean->font();
    meanFont.setItalic(false);
    m_selectionMean->setFont(meanFont);
    m_selectionMean->setLayoutDirection(Qt::LeftToRight);
    m_selectionMean->setStyleSheet(QStringLiteral("padding-left:30px"));
    m_selectionMean->setTextFormat(Qt::RichText);
    // This cell, row 1 and column 0, is the one addTimeGlyphSwitchButton takes over; moving the
    // mean means changing the position there too.
    m_gridLayout->addWidget(m_selectionMean, 1, 0, 1, 1);

    m_verticalLayout->addLayout(m_gridLayout);
    retranslateForm();
}

// Writes placeholders into all four labels, so a call after the setters would overwrite the real
// texts.
void MetricViewLegend::retranslateForm()
{
    setWindowTitle(QString());
    m_title->setText(QCoreApplication::translate("MetricViewLegend", "Metric Name"));
    m_visibleMax->setText(QCoreApplication::translate("MetricViewLegend", "max"));
    m_visibleMin->setText(QCoreApplication::translate("MetricViewLegend", "min"));
    m_selectionMean->setText(QCoreApplication::translate("MetricViewLegend", "mean"));
}

void MetricViewLegend::setFixedLabels(const QString &title, const QString &mean)
{
    m_title->setText(title);
    // The space added to the mean and to both range labels keeps the text off the edge. The
    // getters return it as well: a mean of "5" reads back as "5 ".
    m_selectionMean->setText(mean + QLatin1Char(' '));
}

void MetricViewLegend::setRangeLabels(const QString &min, const QString &max)
{
    m_visibleMin->setText(min + QLatin1Char(' '));
    m_visibleMax->setText(max + QLatin1Char(' '));
}

void MetricViewLegend::contextMenuEvent(QContextMenuEvent *event)
{
    // The metric's id tells the receiver which row was clicked, and the position is global so that
    // a menu can open there directly. Accepting the event keeps it from going on to the parent
    // widget.
    emit showMetricsMenu(m_metricId, event->globalPos());
    event->accept();
}

void MetricViewLegend::addTimeGlyphSwitchButton()
{
    // A second call does nothing, so there is one button and its signals are connected once.
    if (m_switchButton)
        return;
    m_switchButton = new TimeglyphSwitchButton(this);
    connect(m_switchButton, &QPushButton::toggled, this, &MetricViewLegend::timeGlyphSwitchButtonToggled);
    // Lets the panel set the button from outside. A change made this way also fires toggled and so
    // comes back as timeGlyphSwitchButtonToggled; setting the state it already has fires nothing.
    connect(this, &MetricViewLegend::signalSetTimeGlyphSwitchButtonChecked, m_switchButton,
            &QPushButton::setChecked);
    // The mean label is hidden, not removed: setFixedLabels and meanText go on using it while the
    // button occupies its cell.
    if (QLayoutItem *item = m_gridLayout->itemAtPosition(1, 0)) {
        if (QWidget *widget = item->widget())
            widget->hide();
    }
    m_gridLayout->addWidget(m_switchButton, 1, 0, Qt::AlignHCenter | Qt::AlignVCenter);
}

QString MetricViewLegend::titleText() const
{
    return m_title->text();
}

QString MetricViewLegend::meanText() const
{
    return m_selectionMean->text();
}

QString MetricViewLegend::maxText() const
{
    return m_visibleMax->text();
}

QString MetricViewLegend::minText() const
{
    return m_visibleMin->text();
}
