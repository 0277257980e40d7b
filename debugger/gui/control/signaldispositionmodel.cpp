#include "debugger/gui/control/signaldispositionmodel.h"

#include "portal/portal.h"
#include "portal/portalutils.h"
#include "portal/systeminfo.h"

namespace {

QList<Signal> &knownSignalList()
{
    static QList<Signal> list;
    return list;
}

} // namespace

QList<Signal> SignalDispositionModel::knownSignals()
{
    return knownSignalList();
}

void SignalDispositionModel::setKnownSignals(const QList<Signal> &signalList)
{
    knownSignalList() = signalList;
}

void SignalDispositionModel::loadKnownSignals()
{
    SystemInfo info;
    if (Portal *portal = Portal::instance()) {
        if (PortalUtils *utils = portal->portalUtils()) {
            const Maybe<SystemInfo> described = utils->getSystemInfo();
            if (described.isValid())
                info = described.value();
        }
    }
    setKnownSignals(info.signalList());
}
