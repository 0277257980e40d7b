#pragma once

// The catalogue of a processor's hardware (PMU) events, installed in the
// layout of the kernel's pmu-events tree: one directory per architecture
// under "gpl/linux" (and "extra" for further CPUs), each with a
// "mapfile.csv" that maps CPU ids to a directory of JSON event files; the
// kernel-provided events in "probe/kernel_provided_events.json"; and the
// architecture-standard events that other events inherit from through
// their "ArchStdEvent" attribute.
//
// An event is the QVariantMap of its JSON object, plus "Morvane/Category":
// the base name of the file it was read from. Problems with files only
// shrink the catalogue: they are logged as warnings and loading goes on.

#include "profiler/data/pmuproberesult.h"

#include <QByteArray>
#include <QDir>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <QVector>

#include <cstdint>

// The architecture of a catalogue's events directory, from the name of the
// architecture directory that mapped the CPU id.
enum PmuArchitecture : int { PmuArchitectureUnknown = 0, PmuArchitectureX86 = 1, PmuArchitectureTavikX64 = 2,
                             PmuArchitecturePowerPc = 3 };

using PmuEventList = QVector<QVariantMap>;

// "<metrics directory>/pmu-events" and "<installation>/orq/metrics/pmu-events".
QDir pmuEventsDirectory(const QString &metricsDirectory);
QDir installedPmuEventsDirectory(const QString &installationDirectory);

// ---- Finding a CPU's events directory.

// The absolute events directory of the CPU id under "gpl/linux", else under
// "extra"; empty when no mapfile matches. Sets the architecture (unknown
// when nothing matched).
QString findEventsPath(const QDir &catalogue, const QString &cpuId, PmuArchitecture &architecture);
// The same search within one directory of architecture directories.
QString findEventsPathIn(const QDir &directory, const QString &cpuId, PmuArchitecture &architecture);
// The third field of the first mapfile line whose first field, a regular
// expression, matches somewhere in the CPU id; empty when none does.
QString lookupMapfile(const QString &cpuId, const QString &mapfilePath);
// A mapfile line with the POSIX class "[[:xdigit:]]" spelt out.
QString mapfileRegExp(const QString &line);
// The name of the CPU's events directory, or "<unknown>".
QString eventsFileName(const QDir &catalogue, const QString &cpuId);

// ---- Reading events.

// The kernel-provided events (unless the caller brings probe events), then
// every file of the CPU's events directory with its architecture-standard
// events merged in. Sets the architecture.
PmuEventList loadEventCatalogue(const QDir &catalogue, const QString &cpuId, bool hasProbeEvents,
                                PmuArchitecture &architecture);
// The events of one JSON file, repaired first (patchEventsJson), each with
// "Morvane/Category" set to the file's base name.
PmuEventList readEventsFile(const QString &path);
// Repairs the loose JSON of hand-edited event files: commas missing after
// objects and strings that end a line, commas left after the last member
// or element, and "//" comment lines.
QByteArray patchEventsJson(const QByteArray &bytes);
PmuEventList kernelProvidedEvents(const QDir &catalogue);
// The architecture-standard events: "recommended.json", then
// "common-and-microarch.json" of "gpl/linux/tavikx64".
PmuEventList archStdEvents(const QDir &catalogue);
// Every event that names an ArchStdEvent becomes the standard event of that
// name with the event's own attributes set over it.
void resolveArchStdEvents(const QDir &catalogue, PmuEventList &events);
void resolveArchStdEvents(const PmuEventList &standard, PmuEventList &events);
// The first event whose EventName is `name` exactly; an empty map, with a
// warning, when there is none.
QVariantMap findEventByName(const PmuEventList &events, const QString &name);

// ---- Attributes of one event.

QString eventName(const QVariantMap &event);
// PublicDescription when the event has one, else the brief description.
QString eventDescription(const QVariantMap &event);
QString eventBriefDescription(const QVariantMap &event);
// The numbers of EventCode (comma-separated, C-style bases); parts that are
// not numbers are left out.
QVector<uint64_t> eventCodes(const QVariantMap &event);
// MSRValue; 0 when absent or not a number.
uint64_t eventMsrValue(const QVariantMap &event);
// PerfEventType; perf's raw type (4) when absent or not a number.
int eventPerfType(const QVariantMap &event);
// PEBS 2: the event counts only through PEBS.
bool isPebsOnlyEvent(const QVariantMap &event);
// An event looked up and not found.
inline bool isEmptyEvent(const QVariantMap &event)
{
    return event.isEmpty();
}

// An attribute as a number with C-style bases (0x hexadecimal, leading 0
// octal, else decimal), or in base 10; `ok` false when it does not convert.
uint64_t eventNumber(const QVariantMap &event, const QString &attribute, int base, bool *ok = nullptr);
