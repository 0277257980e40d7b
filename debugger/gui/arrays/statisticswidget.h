#pragma once

// The statistics panel beside a table of values: how many values were
// counted, how many were errors or aggregates, and the range and mean of
// the numbers among them.

#include <QWidget>

class QLabel;
class StatisticsResponse;

class StatisticsWidget : public QWidget
{
    Q_OBJECT

public:
    explicit StatisticsWidget(QWidget *parent = nullptr);
    ~StatisticsWidget() override;

    // The shown text of one value label, by its object name ("count",
    // "errors", "aggregates", "minimum", "maximum", "mean"), or of the
    // message label ("message").
    QString labelText(const QString &name) const;

public slots:
    // Null empties the panel.
    void setStatistics(StatisticsResponse *statistics);
    void clear();

private:
    QLabel *addRow(class QFormLayout *layout, const QString &title, const QString &name);

    QLabel *m_count = nullptr;
    QLabel *m_errors = nullptr;
    QLabel *m_aggregates = nullptr;
    QLabel *m_minimum = nullptr;
    QLabel *m_maximum = nullptr;
    QLabel *m_mean = nullptr;
    QLabel *m_message = nullptr;
};
