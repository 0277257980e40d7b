#pragma once

// Chooses the current GPU thread (block and thread coordinates).

#include "debugger/model/vprocess.h"
#include "protocol/replies/gputhreadidx.h"

#include <QWidget>

class GpuThreadWidget : public QWidget
{
    Q_OBJECT

public:
    explicit GpuThreadWidget(QWidget *parent = nullptr) : QWidget(parent) {}

    int updateCount() const { return m_updates; }

    // Makes the GPU thread of the kernel current in the current process
    // ("set gpu thread"); false when nothing changed.
    bool selectThread(const QString &kernel, const GpuThreadIdx &index)
    {
        const int rank = currentProcessRank();
        const int selected = rank == -6 ? 0 : VProcess::setGpuThread(ProcessSet(rank), kernel, index, nullptr);
        if (selected == 1)
            emit gpuThreadChanged();
        else if (selected == 2)
            emit threadChanged();
        return selected != 0;
    }

public slots:
    void updateValueWatcher() { ++m_updates; }
    void clear() { m_updates = 0; }

signals:
    void threadChanged();
    void gpuThreadChanged();

private:
    int m_updates = 0;
};
