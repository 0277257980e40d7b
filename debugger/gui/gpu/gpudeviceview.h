#pragma once

// The GPU Devices view: the devices of the job's hosts.

#include "debugger/gui/gpu/gpudeviceactor.h"

#include <QTreeWidget>

class GpuDeviceView : public QTreeWidget
{
    Q_OBJECT

public:
    explicit GpuDeviceView(QWidget *parent = nullptr) : QTreeWidget(parent), m_actor(new GpuDeviceActor(this))
    {
        setHeaderLabels({tr("Device"), tr("Details")});
    }

    GpuDeviceActor *actor() const { return m_actor; }

private:
    GpuDeviceActor *m_actor = nullptr;
};
