#pragma once

// The CPU energy and power columns of the Functions view: which levels the
// environment switch ORQ_ENERGY_METRIC_LEVEL asks for, the energies and
// powers of a row from its "rapl_power" compact metrics, the cells the
// stack model shows and the orders it sorts them in. Scopes 0 and 1 read a
// row's first metric maps, scope 2 (main threads) the second ones.

#include "profiler/gui/stacks/energydatamodel.h"

#include <QStringList>
#include <QVariant>

class MultiSamplePSVModelItem;
class MultiSamplePSVModelRootItem;
class ProfilerData;
class ProfilerDataSelection;

namespace EnergyColumns {

// The levels of ORQ_ENERGY_METRIC_LEVEL (three-prefix lookup) split at "|",
// empty parts kept; empty when unset.
QStringList metricLevels();
// The levels contain "function" (exactly): the Functions view shows the
// four columns.
bool hasFunctionLevel(const QStringList &levels);

// What the energy cells need of the selection, taken when the cell is built.
struct Context
{
    const ProfilerData *profile = nullptr;
    int numSamples = 0;
    // The run's duration in milliseconds.
    qint64 runDurationMs = 0;
    int scope = 0;

    // From the selection; no profile when the selection is gone or has
    // none.
    static Context fromSelection(const ProfilerDataSelection *selection, int scope);
    // Mean sample-window length in milliseconds; 0 without windows.
    double windowLengthMs() const;
};

// The "rapl_power" sums of a row's maps for the scope.
double selfPowerSum(const MultiSamplePSVModelItem &item, int scope);
double inclusivePowerSum(const MultiSamplePSVModelItem &item, int scope);
double treePowerSum(const MultiSamplePSVModelRootItem &root, int scope);

// Energies in joules for a mean window length in milliseconds.
double selfEnergy(const MultiSamplePSVModelItem &item, int scope, double windowLengthMs);
double inclusiveEnergy(const MultiSamplePSVModelItem &item, int scope, double windowLengthMs);
double treeEnergy(const MultiSamplePSVModelRootItem &root, int scope, double windowLengthMs);
// Powers in watts: the power sum over the row's self (or child) time
// truncated to an integer; 0 when that is 0.
double selfPower(const MultiSamplePSVModelItem &item, int scope);
double inclusivePower(const MultiSamplePSVModelItem &item, int scope);

// "" for 0 (the caller leaves the cell empty), "<0.1 W" below 0.1, else one
// decimal and " W".
QString powerText(double watts);

// The cells: an EnergyDataModel in joules (columns "Self CPU energy" and
// "Child CPU energy"), empty without a profile or when the row's or the
// tree's energy is 0; the power texts of "Self CPU power" and "Child CPU
// power", empty for a power of 0.
QVariant energyCell(const MultiSamplePSVModelItem &item, const MultiSamplePSVModelRootItem &root,
                    const Context &context, bool inclusive);
QVariant powerCell(const MultiSamplePSVModelItem &item, int scope, bool inclusive);

// Sorting: energies compared at a window length of 1, powers as shown;
// ascending puts the smaller first.
bool lessSelfEnergy(const MultiSamplePSVModelItem &a, const MultiSamplePSVModelItem &b, int scope);
bool lessInclusiveEnergy(const MultiSamplePSVModelItem &a, const MultiSamplePSVModelItem &b, int scope);
bool lessSelfPower(const MultiSamplePSVModelItem &a, const MultiSamplePSVModelItem &b, int scope);
bool lessInclusivePower(const MultiSamplePSVModelItem &a, const MultiSamplePSVModelItem &b, int scope);

} // namespace EnergyColumns
