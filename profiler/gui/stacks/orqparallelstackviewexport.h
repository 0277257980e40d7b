#pragma once

// The XML export's energy values of the profiler's Functions view: one
// "metric" element per energy cell that holds a value.

class QVariant;
class QXmlStreamWriter;

// Writes <metric name=".." unit="..">value</metric> for a cell holding an
// EnergyDataModel with a value (in the value's own unit, six significant
// digits); writes nothing for any other cell.
void writeEnergyMetricElement(const QVariant &cell, QXmlStreamWriter &writer);
