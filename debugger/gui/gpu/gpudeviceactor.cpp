/*
 * Sends the device request and turns the merged reply into tree items. The constructor fills a
 * label map and an order list from one static table, and showDevices() walks that list to lay out
 * each device's rows. An update hands a new GetGpuDeviceAction to the process model, and that
 * action calls back into showDevices() with everything merged so far, so each call builds the tree
 * from scratch.
 */
#include "debugger/gui/gpu/gpudeviceactor.h"

#include "debugger/gui/gpu/getgpudeviceaction.h"
#include "debugger/gui/gpu/gpudeviceview.h"
#include "debugger/model/vprocess.h"
#include "debugger/model/vsystem2.h"
#include "protocol/replies/gpudeviceresponse.h"

#include <QTreeWidgetItem>

namespace {

// Attribute, label; in the order the rows are shown.
struct GpuDeviceAttributeRow
{
    const char *attribute;
    const char *label;
};

const GpuDeviceAttributeRow gpuDeviceAttributeRows[] = {
    {"ids", QT_TRANSLATE_NOOP("GpuDeviceActor", "IDs")},
    {"sm_type", QT_TRANSLATE_NOOP("GpuDeviceActor", "Compute Capability")},
    {"sms", QT_TRANSLATE_NOOP("GpuDeviceActor", "Number of SMs")},
    {"warps", QT_TRANSLATE_NOOP("GpuDeviceActor", "Warps per SM")},
    {"lanes", QT_TRANSLATE_NOOP("GpuDeviceActor", "Lanes per Warp")},
    {"registers", QT_TRANSLATE_NOOP("GpuDeviceActor", "Registers per Lane")},
    {"threads", QT_TRANSLATE_NOOP("GpuDeviceActor", "Threads")},
    {"cores", QT_TRANSLATE_NOOP("GpuDeviceActor", "Cores")},
};

// Entries beyond this many stay collapsed.
constexpr int gpuDeviceExpandLimit = 5;

} // namespace

GpuDeviceActor::GpuDeviceActor(QObject *parent, GpuDeviceView *view) : Actor(parent), mView(view)
{
    for (const GpuDeviceAttributeRow &row : gpuDeviceAttributeRows) {
        const QString attribute = QLatin1String(row.attribute);
        // QT_TRANSLATE_NOOP only marks the table's strings for extraction; the translation itself
        // happens in this tr() call.
        mLabels.insert(attribute, tr(row.label));
        mOrder << attribute;
    }
}

GpuDeviceActor::~GpuDeviceActor() = default;

void GpuDeviceActor::update()
{
    ++mUpdates;
    // Without a session there is nobody to ask, and nobody to free the
    // action.
    if (!VSystem2::instance())
        return;
    VProcess::getGpuDevices(VProcess::allProcesses(), new GetGpuDeviceAction(this));
}

void GpuDeviceActor::showDevices(GpuDeviceResponse *response)
{
    if (!mView)
        return;
    const int count = response ? response->deviceCount() : 0;
    QList<QTreeWidgetItem *> items;
    for (int i = 0; i < count; ++i) {
        const ProcessSet ranks = response->deviceRanks(i);
        // Only neighbouring entries are compared, so rank sets A, A, B give two top-level items,
        // while A, B, A would give three. The test for i == 0 also guarantees that items.last()
        // below has an item to return.
        if (i == 0 || !(ranks == response->deviceRanks(i - 1))) {
            auto *top = new QTreeWidgetItem;
            top->setText(0, tr("Ranks %1").arg(ranks.toString()));
            items << top;
        }
        QTreeWidgetItem *top = items.last();
        if (response->isNoDevice(i)) {
            top->setText(1, tr("No Device"));
            continue;
        }
        auto *device = new QTreeWidgetItem;
        device->setText(0, response->attribute(i, QStringLiteral("name")));
        const int ids = response->deviceIds(i).count();
        if (ids > 1)
            device->setText(1, tr("%1 Devices").arg(ids));
        const GpuDeviceResponse::Attributes attributes = response->attributesWithoutRanks(i);
        for (const QString &attribute : qAsConst(mOrder)) {
            // Attributes the reply lacks get no row, and attributes outside mOrder are not shown.
            const auto found = attributes.constFind(attribute);
            if (found == attributes.constEnd())
                continue;
            auto *row = new QTreeWidgetItem(device);
            row->setText(0, mLabels.value(attribute));
            row->setText(1, found.value());
        }
        top->addChild(device);
    }
    mView->setItems(items);
    // The count is of reply entries, not of top-level items: four entries are expanded, five are
    // not.
    if (count < gpuDeviceExpandLimit)
        mView->expandAndFit();
}
