#pragma once

// Asks the processes for their GPU devices for the GPU Devices view.

#include <QObject>

class GpuDeviceActor : public QObject
{
    Q_OBJECT

public:
    explicit GpuDeviceActor(QObject *parent = nullptr) : QObject(parent) {}

    int updateCount() const { return m_updates; }

public slots:
    void update() { ++m_updates; }

private:
    int m_updates = 0;
};
