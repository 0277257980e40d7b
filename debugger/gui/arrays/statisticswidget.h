#pragma once

// The small scrollable panel with the statistics of the values of an array
// slice: how many values there are, how many the filter hides, how many are
// errors, aggregates or numbers, and for the numbers their sum, minimum,
// maximum, range, mean and population variance, with counts of NaNs,
// infinities and of negative, zero and positive values. The array viewer
// shows it beside its table; the cross-process comparison uses it too.

#include <QScrollArea>

#include <array>

class QFormLayout;
class QLabel;
class StatisticsResponse;

class StatisticsWidget : public QScrollArea
{
    Q_OBJECT

public:
    explicit StatisticsWidget(QWidget *parent = nullptr);
    ~StatisticsWidget() override;

    // The shown text of one value label, by its object name ("statsCount",
    // "statsMean", ...); empty for an unknown name.
    QString labelText(const QString &name) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

public slots:
    // Fills the value labels; null empties the panel.
    void setStatistics(StatisticsResponse *statistics);
    // Empties every value label (the names stay).
    void clear();

protected:
    void changeEvent(QEvent *event) override;

private:
    Q_DISABLE_COPY(StatisticsWidget)

    static constexpr int rowCount = 18;

    void buildForm();
    void retranslateUi();

    QWidget *m_contents = nullptr;
    QFormLayout *m_formLayout = nullptr;
    std::array<QLabel *, rowCount> m_names{};
    std::array<QLabel *, rowCount> m_values{};
};
