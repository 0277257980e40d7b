#pragma once

// The profiler's metric options on the command line: "list-metrics" prints
// the installed metric definitions by group; "enable-metrics" and
// "disable-metrics" (comma-separated ids) are checked against them before
// anything else is set up.

#include <QString>
#include <QStringList>

class ArgParser;
class Metric;

// Serves the metric options of the parsed command line. True when the
// start-up goes on. False when the run is over, with *exitCode set: 0 after
// the listing, 1 after unrecognised ids (reported through the current
// tool's usage-error report). A missing installation metrics directory or
// a definition file that does not load is a fatal message.
bool handleMetricOptions(const ArgParser &parser, int *exitCode);

// The listing text of one metric.
QString formatMetricEntry(const Metric &metric);
// Prints a group of entry texts under its heading on standard output;
// nothing for an empty group.
void printMetricGroup(const QStringList &entries, const QString &heading);
