#pragma once

// The widget of the "GPU Devices" dock: a two-column tree of the devices
// the job's processes use, grouped by the ranks that reported them, with
// each device's attributes under it. Its actor fills it.

#include <QList>
#include <QWidget>

class GpuDeviceActor;
class QTreeWidget;
class QTreeWidgetItem;

class GpuDeviceView : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(GpuDeviceView)

public:
    explicit GpuDeviceView(QWidget *parent = nullptr);
    ~GpuDeviceView() override;

    GpuDeviceActor *actor() const { return mActor; }
    QTreeWidget *tree() const { return mTree; }

    void clear();
    // Replaces the whole tree; the tree takes the items.
    void setItems(const QList<QTreeWidgetItem *> &items);
    void expandAndFit();

private:
    QTreeWidget *mTree = nullptr;
    GpuDeviceActor *mActor = nullptr;
};
