#include "debugger/gui/arrays/statisticswidget.h"

#include "protocol/replies/statisticsresponse.h"

#include <QFormLayout>
#include <QLabel>

#include <cmath>

StatisticsWidget::StatisticsWidget(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QFormLayout(this);
    m_count = addRow(layout, tr("Count:"), QStringLiteral("count"));
    m_errors = addRow(layout, tr("Errors:"), QStringLiteral("errors"));
    m_aggregates = addRow(layout, tr("Aggregates:"), QStringLiteral("aggregates"));
    m_minimum = addRow(layout, tr("Minimum:"), QStringLiteral("minimum"));
    m_maximum = addRow(layout, tr("Maximum:"), QStringLiteral("maximum"));
    m_mean = addRow(layout, tr("Mean:"), QStringLiteral("mean"));
    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("message"));
    m_message->setWordWrap(true);
    m_message->setTextFormat(Qt::PlainText);
    layout->addRow(m_message);
}

StatisticsWidget::~StatisticsWidget() = default;

QLabel *StatisticsWidget::addRow(QFormLayout *layout, const QString &title, const QString &name)
{
    auto *value = new QLabel(this);
    value->setObjectName(name);
    value->setTextFormat(Qt::PlainText);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addRow(title, value);
    return value;
}

QString StatisticsWidget::labelText(const QString &name) const
{
    const QLabel *label = findChild<QLabel *>(name);
    return label ? label->text() : QString();
}

void StatisticsWidget::setStatistics(StatisticsResponse *statistics)
{
    clear();
    if (!statistics)
        return;
    m_count->setNum(statistics->count());
    m_errors->setNum(statistics->errors());
    m_aggregates->setNum(statistics->aggregate());
    if (statistics->numerical() > 0) {
        m_minimum->setText(QString::number(statistics->min(), 'g', 10));
        m_maximum->setText(QString::number(statistics->max(), 'g', 10));
        const double mean = statistics->mean();
        if (std::isfinite(mean))
            m_mean->setText(QString::number(mean, 'g', 10));
    } else if (statistics->count() > 0) {
        m_message->setText(tr("No numerical values."));
    }
}

void StatisticsWidget::clear()
{
    for (QLabel *label : {m_count, m_errors, m_aggregates, m_minimum, m_maximum, m_mean, m_message})
        label->clear();
}
