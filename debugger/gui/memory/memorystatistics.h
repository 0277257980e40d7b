#pragma once

// The "Overall Memory Stats" window: the memory use of the current
// group's processes. A refresh retitles it with the group and the time.

#include <QDialog>

class QLabel;

class MemoryStatistics : public QDialog
{
    Q_OBJECT

public:
    explicit MemoryStatistics(QWidget *parent = nullptr);

signals:
    void launchAssistant(const QString &page);

public slots:
    void refreshData();

private:
    QLabel *m_status = nullptr;
};
