// The profiler's sampler inside a debugging session, started once the
// session's start-up is complete, and the periodic logbook snapshots of
// unattended runs.

#include "debugger/gui/kyrmaingui.h"

#include "common/envswitches.h"
#include "config/kyrconfig.h"
#include "debugger/model/action.h"
#include "debugger/model/vprocess.h"
#include "debugger/model/vsystem2.h"
#include "gui/offlinesupport.h"
#include "profiler/data/metricdefinitions.h"
#include "protocol/commands/command.h"

#include <QDateTime>

namespace {

// Sets the profiler plugin going on a session's processes and switches the snapshot timer of
// offline runs on and off. startSampler gets the sample count from samplerSampleCount, then sends
// the plugin's init before orq_init, both for the same set of processes. The snapshot pair does
// nothing outside an offline run and shares the interval kept in KyrConfig: the start reads it and
// the stop sets it to zero, so a later start in the same run finds no interval and leaves the
// timer alone.
constexpr int DefaultSampleCount = 1000;

} // namespace

int KyrMainGUI::samplerSampleCount()
{
    // ORQ_NUM_SAMPLES wins when it is set, even if its value is unusable: with it at 0 and the
    // other variable at 500, the result is the default 1000, not 500.
    const char *name = envIsSet("ORQ_NUM_SAMPLES") ? "ORQ_NUM_SAMPLES" : "MORVANE_SAMPLER_NUM_SAMPLES";
    const int count = envInt(name, DefaultSampleCount);
    if (count > 0)
        return count;
    qWarning("The value of \"%s\" for %s is invalid. It should be a positive integer greater than 0. Using the "
             "default setting of %d instead.",
             qPrintable(envString(name)), name, DefaultSampleCount);
    return DefaultSampleCount;
}

void KyrMainGUI::startSampler(VSystem2 *system)
{
    if (!system)
        system = VSystem2::instance();
    if (!system)
        return;
    const int samples = samplerSampleCount();
    const ProcessSet all = VProcess::allProcesses();

    Command init(QStringLiteral("init plugin"), QStringLiteral("profiler"));
    init.setProcesses(all);
    system->sendCommand(init);

    // The system model takes the action over and deletes it once answered.
    auto *action = new Action(this);
    Command start(QStringLiteral("orq_init"), QStringLiteral("profiler"), action);
    start.setProcesses(all);
    // The command carries twice the count: the default 1000 goes out as 2000.
    start.setArgument(QStringLiteral("numSamples"), 2 * samples);
    start.setArgument(QStringLiteral("metricDefinitions"),
                      mMetricDefinitions ? mMetricDefinitions->toVariantMap() : QVariantMap());
    start.setArgument(QStringLiteral("startOffset"), 0);
    start.setArgument(QStringLiteral("stopOffset"), 0);
    start.setArgument(QStringLiteral("timestamp"), uint(QDateTime::currentDateTime().toSecsSinceEpoch()));
    start.setResponseRequired(true);
    system->sendCommand(start);
}

void KyrMainGUI::startSnapshotTimers()
{
    if (!OfflineSupport::isOffline())
        return;
    KyrConfig *config = KyrConfig::instance();
    const int minutes = config ? config->snapshotInterval() : 0;
    OfflineSupport *offline = OfflineSupport::instance();
    // Zero stands for no periodic snapshots, and a missing configuration counts as zero too.
    if (minutes > 0) {
        offline->setSnapshotInterval(minutes);
        offline->startSnapshotTimer();
    }
}

void KyrMainGUI::stopSnapshotTimers()
{
    if (!OfflineSupport::isOffline())
        return;
    OfflineSupport *offline = OfflineSupport::instance();
    offline->stopSnapshotTimer();
    // Later sessions of the same run take no periodic snapshots.
    if (KyrConfig *config = KyrConfig::instance())
        config->setSnapshotInterval(0);
}
