/*
 * Turns a row's summed power readings into energies and powers, both as cell contents and as sort
 * orders. Both quantities start from the same sum, picked from the row's maps by scope. Energy
 * multiplies that sum by the mean window length that Context derives from the selection, while
 * power divides it by the row's own time and so needs no Context. Zero means "nothing to show",
 * and the cell builders turn it into an invalid QVariant. Energy cells leave as an EnergyDataModel
 * for a delegate to draw, power cells as plain text.
 */
#include "profiler/gui/stacks/energycolumns.h"

#include "common/envswitches.h"
#include "profiler/data/compactscalarmetric.h"
#include "profiler/data/profile/merged/multisamplepsvmodelitem.h"
#include "profiler/data/profile/merged/multisamplepsvmodelrootitem.h"
#include "profiler/data/profile/profilerdata.h"
#include "profiler/gui/profilerdataselection.h"

namespace EnergyColumns {
namespace {

const char powerMetric[] = "rapl_power";
const char energyMetric[] = "rapl_energy";

// The main-thread scope reads the second maps.
bool usesSecondMaps(int scope)
{
    return scope == 2;
}

double powerSum(const CompactScalarMetricMap &map)
{
    const auto it = map.constFind(QLatin1String(powerMetric));
    // A metric that is absent and one that is present but undefined both count as 0, so callers
    // cannot tell them from a real sum of 0.
    if (it == map.constEnd() || it->value().isUndefined())
        return 0;
    return it->value().toDouble();
}

double energyOf(double powerSumValue, double windowLengthMs)
{
    // Dividing by 1000 turns milliseconds into seconds: a sum of 50 W at a mean window of 20 ms
    // gives 50 * 20 / 1000 = 1 J.
    return powerSumValue * windowLengthMs / 1000;
}

double powerOver(double powerSumValue, double time)
{
    // The truncation comes before the zero test, so a time of 0.9 gives a power of 0 instead of a
    // division, and 4.7 divides by 4.
    const qint64 n = qint64(time);
    return n == 0 ? 0 : powerSumValue / double(n);
}

} // namespace

QStringList metricLevels()
{
    const QByteArray name = envSwitchName("ENERGY_METRIC_LEVEL");
    if (!envIsSet(name))
        return QStringList();
    return envString(name).split(QLatin1Char('|'), Qt::KeepEmptyParts);
}

bool hasFunctionLevel(const QStringList &levels)
{
    // Compares whole parts of the list: "function|x" matches, "functions" does not.
    return levels.contains(QStringLiteral("function"), Qt::CaseSensitive);
}

Context Context::fromSelection(const ProfilerDataSelection *selection, int scope)
{
    Context context;
    // Set before the early return, so a context without a profile still carries its scope.
    context.scope = scope;
    const ProfilerData *profile = selection ? selection->profilerData() : nullptr;
    if (!profile)
        return context;
    context.profile = profile;
    context.numSamples = selection->numSamples();
    context.runDurationMs = selection->runDuration();
    return context;
}

double Context::windowLengthMs() const
{
    // A run of 10000 ms with 500 samples gives 20 ms. Without samples the 0 makes all energies 0,
    // which leaves the energy cells empty.
    return numSamples == 0 ? 0 : double(runDurationMs) / double(numSamples);
}

double selfPowerSum(const MultiSamplePSVModelItem &item, int scope)
{
    return powerSum(usesSecondMaps(scope) ? item.otherCompactMetrics() : item.compactMetrics());
}

double inclusivePowerSum(const MultiSamplePSVModelItem &item, int scope)
{
    return powerSum(usesSecondMaps(scope) ? item.childOtherCompactMetrics() : item.childCompactMetrics());
}

double treePowerSum(const MultiSamplePSVModelRootItem &root, int scope)
{
    return powerSum(usesSecondMaps(scope) ? root.treeOtherCompactMetrics() : root.treeCompactMetrics());
}

double selfEnergy(const MultiSamplePSVModelItem &item, int scope, double windowLengthMs)
{
    return energyOf(selfPowerSum(item, scope), windowLengthMs);
}

double inclusiveEnergy(const MultiSamplePSVModelItem &item, int scope, double windowLengthMs)
{
    return energyOf(inclusivePowerSum(item, scope), windowLengthMs);
}

double treeEnergy(const MultiSamplePSVModelRootItem &root, int scope, double windowLengthMs)
{
    return energyOf(treePowerSum(root, scope), windowLengthMs);
}

double selfPower(const MultiSamplePSVModelItem &item, int scope)
{
    return powerOver(selfPowerSum(item, scope), item.selfTime(scope));
}

double inclusivePower(const MultiSamplePSVModelItem &item, int scope)
{
    return powerOver(inclusivePowerSum(item, scope), item.childTime(scope));
}

QString powerText(double watts)
{
    if (watts == 0)
        return QString();
    // Tests the unrounded number: 0.09 gives "<0.1 W", although one decimal would round it to 0.1.
    if (watts < 0.1)
        return QStringLiteral("<0.1 W");
    return QStringLiteral("%1 W").arg(QString::number(watts, 'f', 1));
}

QVariant energyCell(const MultiSamplePSVModelItem &item, const MultiSamplePSVModelRootItem &root,
                    const Context &context, bool inclusive)
{
    // The metric definitions are read through this pointer below, so the test has to come first.
    if (!context.profile)
        return QVariant();
    const double length = context.windowLengthMs();
    const double total = treeEnergy(root, context.scope, length);
    const double value =
        inclusive ? inclusiveEnergy(item, context.scope, length) : selfEnergy(item, context.scope, length);
    if (total == 0 || value == 0)
        return QVariant();
    EnergyDataModel energy;
    energy.setTotal(total, EnergyDataModel::Joules);
    energy.setValue(value, EnergyDataModel::Joules);
    // Sets the unit of the cell's text only; the bar's share is worked out from value and total.
    energy.setUnit(EnergyDataModel::Joules);
    energy.setName(QLatin1String(inclusive ? "child_" : "self_") + QLatin1String(energyMetric));
    energy.setColourFromMetric(QLatin1String(energyMetric), context.profile->metricDefinitions());
    return energy.toVariant();
}

QVariant powerCell(const MultiSamplePSVModelItem &item, int scope, bool inclusive)
{
    const double watts = inclusive ? inclusivePower(item, scope) : selfPower(item, scope);
    if (watts == 0)
        return QVariant();
    return QVariant(powerText(watts));
}

bool lessSelfEnergy(const MultiSamplePSVModelItem &a, const MultiSamplePSVModelItem &b, int scope)
{
    // The window length is one mean for the whole selection, so a positive one scales the rows
    // alike and cannot change their order. Passing 1 spares the sort a Context.
    return selfEnergy(a, scope, 1) < selfEnergy(b, scope, 1);
}

bool lessInclusiveEnergy(const MultiSamplePSVModelItem &a, const MultiSamplePSVModelItem &b, int scope)
{
    return inclusiveEnergy(a, scope, 1) < inclusiveEnergy(b, scope, 1);
}

bool lessSelfPower(const MultiSamplePSVModelItem &a, const MultiSamplePSVModelItem &b, int scope)
{
    // Compares unrounded powers: 12.31 and 12.34 both show as "12.3 W" but still sort apart.
    return selfPower(a, scope) < selfPower(b, scope);
}

bool lessInclusivePower(const MultiSamplePSVModelItem &a, const MultiSamplePSVModelItem &b, int scope)
{
    return inclusivePower(a, scope) < inclusivePower(b, scope);
}

} // namespace EnergyColumns
