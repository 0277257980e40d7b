#pragma once

// One row of the visualisation window's legend: a check box showing the
// process's colour as its icon and "Process <rank>"; toggling it reports
// the rank and the new state.

#include <QColor>
#include <QSize>
#include <QString>
#include <QWidget>

class QCheckBox;

class LegendItem : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(LegendItem)

public:
    LegendItem(QWidget *parent, int pid, const QColor &colour);
    ~LegendItem() override;

    // Invalid: the layout goes by the check box's hint.
    QSize sizeHint() const override;

    int pid() const { return m_pid; }
    QString text() const { return m_text; }
    QCheckBox *checkBox() const { return m_checkBox; }

signals:
    void clicked(int pid, bool checked);

public slots:
    void setChecked(bool c);
    void toggled(bool b);

private:
    QCheckBox *m_checkBox = nullptr;
    QString m_text;
    int m_pid = 0;
};
