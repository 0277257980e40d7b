#pragma once

// Chooses the current GPU thread (block and thread coordinates).

#include <QWidget>

class GpuThreadWidget : public QWidget
{
    Q_OBJECT

public:
    explicit GpuThreadWidget(QWidget *parent = nullptr) : QWidget(parent) {}

    int updateCount() const { return m_updates; }

public slots:
    void updateValueWatcher() { ++m_updates; }
    void clear() { m_updates = 0; }

signals:
    void threadChanged();
    void gpuThreadChanged();

private:
    int m_updates = 0;
};
