/*
 * Builds a margin-free two-column tree and the actor that fills it, which is a child of this
 * widget and so is destroyed with it.
 */
#include "debugger/gui/gpu/gpudeviceview.h"

#include "debugger/gui/gpu/gpudeviceactor.h"

#include <QHBoxLayout>
#include <QTreeWidget>

GpuDeviceView::GpuDeviceView(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    mTree = new QTreeWidget(this);
    mTree->setColumnCount(2);
    mTree->setHeaderLabels({tr("Attribute Name"), tr("Value")});
    layout->addWidget(mTree);
    mActor = new GpuDeviceActor(this, this);
}

GpuDeviceView::~GpuDeviceView() = default;

void GpuDeviceView::clear()
{
    mTree->clear();
}

void GpuDeviceView::setItems(const QList<QTreeWidgetItem *> &items)
{
    // QTreeWidget deletes its items on clear, so no item pointer may be kept across this call.
    mTree->clear();
    mTree->addTopLevelItems(items);
}

void GpuDeviceView::expandAndFit()
{
    mTree->expandAll();
    mTree->resizeColumnToContents(0);
}
