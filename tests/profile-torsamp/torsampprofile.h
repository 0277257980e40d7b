#pragma once

// A saved profile with two Torsamp tables, written by the profile's own
// writer and read back (the writer goes through the local portal, which
// the test starts). The run is the CPU profile of ../profile-gui; the
// tables count these positions (function, file, line: mean samples):
//
//   "com.tavik.corveth.torsamp.llc-miss", "LLC misses":
//       compute  compute.c 5: 4     compute  compute.c 7: 10
//       compute  compute.c 8: 6     compute_inlined  compute.c 7: 30
//       main     main.c 9: 2.5      ?? (no file, no line): 1
//   "b.custom.event", "Custom <event>" (markup in its name):
//       main     main.c 9: 5        compute  compute.c 7: 8
//
// so line 7 of compute.c holds two positions of the first table, and the
// table that sorts first by machine name is the second.

#include "tests/profile-gui/testprofiles.h"

#include "profiler/data/positionmetrictable.h"

#include <QStringList>
#include <QXmlStreamReader>

namespace TorsampProfile {

const QString llcName = QStringLiteral("com.tavik.corveth.torsamp.llc-miss");
const QString customName = QStringLiteral("b.custom.event");

struct Entry
{
    QString function;
    QString file; // relative to the table's folder; empty for none
    int line;
    QString mean;
    QString library;
};

inline QString escaped(const QString &text)
{
    return text.toHtmlEscaped();
}

// A table read from its XML form, as a profile file holds it.
inline PositionMetricTable table(const QString &dir, const QString &name, const QString &displayName,
                                 const QString &brief, const QString &full, const QList<Entry> &entries)
{
    QString text = QStringLiteral("<metric_bundle type=\"position_metric_table\" name=\"%1\" display_name=\"%2\" "
                                  "brief_description=\"%3\" full_description=\"%4\" num_entries=\"%5\" "
                                  "num_merged=\"4\" lowest_rank=\"0\">")
                       .arg(escaped(name), escaped(displayName), escaped(brief), escaped(full))
                       .arg(entries.size());
    for (const Entry &entry : entries) {
        QString attributes;
        if (!entry.file.isEmpty())
            attributes += QStringLiteral(" file=\"%1\"")
                              .arg(escaped(dir.isEmpty() ? entry.file : dir + QLatin1Char('/') + entry.file));
        attributes += QStringLiteral(" function=\"%1\"").arg(escaped(entry.function));
        if (entry.line > 0)
            attributes += QStringLiteral(" line=\"%1\"").arg(entry.line);
        if (!entry.library.isEmpty())
            attributes += QStringLiteral(" library=\"%1\"").arg(escaped(entry.library));
        text += QStringLiteral("<metric_bundle_entry type=\"position_metric_table_entry\"%1>"
                               "<metric name=\"num_hits\" num=\"4\" min=\"%2\" max=\"%2\" minRank=\"0\" maxRank=\"3\" "
                               "sum=\"0\" exact=\"yes\" mean=\"%2\" var=\"0\" M2=\"0\"/></metric_bundle_entry>")
                    .arg(attributes, entry.mean);
    }
    text += QStringLiteral("</metric_bundle>");
    QXmlStreamReader reader(text);
    reader.readNextStartElement();
    PositionMetricTable result;
    QString error;
    if (!result.readXml(reader, &error))
        qWarning("the Torsamp table does not read: %s", qPrintable(error));
    return result;
}

inline QList<Entry> llcEntries()
{
    return {{QStringLiteral("compute"), QStringLiteral("compute.c"), 5, QStringLiteral("4"), QStringLiteral("app")},
            {QStringLiteral("compute"), QStringLiteral("compute.c"), 7, QStringLiteral("10"), QStringLiteral("app")},
            {QStringLiteral("compute"), QStringLiteral("compute.c"), 8, QStringLiteral("6"), QStringLiteral("app")},
            {QStringLiteral("compute_inlined"), QStringLiteral("compute.c"), 7, QStringLiteral("30"),
             QStringLiteral("app")},
            {QStringLiteral("main"), QStringLiteral("main.c"), 9, QStringLiteral("2.5"), QStringLiteral("app")},
            {QStringLiteral("??"), QString(), 0, QStringLiteral("1"), QStringLiteral("libc.so.6")}};
}

// The two tables; `customFull` is the second table's full description.
inline QList<PositionMetricTable> tables(const QString &dir, const QString &customFull)
{
    return {table(dir, llcName, QStringLiteral("LLC misses"), QStringLiteral("Last-level <cache> misses"),
                  QStringLiteral("Accesses that <b>missed</b> the <tt>LLC</tt>.<br/>"), llcEntries()),
            table(dir, customName, QStringLiteral("Custom <event>"), QStringLiteral("A custom event"), customFull,
                  {{QStringLiteral("main"), QStringLiteral("main.c"), 9, QStringLiteral("5"), QStringLiteral("app")},
                   {QStringLiteral("compute"), QStringLiteral("compute.c"), 7, QStringLiteral("8"),
                    QStringLiteral("app")}})};
}

// Writes the sources and the profile with its two tables into `dir` and
// reads it back; null with the reason in `error`.
inline std::unique_ptr<ProfilerData> saveAndLoad(const QString &dir, const QString &customFull, QString *error)
{
    if (!TestProfiles::writeSources(dir)) {
        *error = QStringLiteral("cannot write the sources into %1").arg(dir);
        return nullptr;
    }
    std::unique_ptr<ProfilerData> profile = TestProfiles::gather(TestProfiles::CpuOnly, dir, error);
    if (!profile)
        return nullptr;
    for (const PositionMetricTable &table : tables(dir, customFull))
        profile->addTorsampTable(table);
    const QString path = dir + QStringLiteral("/torsamp.orq");
    if (!profile->writeToFile(path)) {
        *error = QStringLiteral("the writer failed for %1").arg(path);
        return nullptr;
    }
    std::unique_ptr<ProfilerData> read = ProfilerData::loadFromFile(path);
    if (!read)
        *error = QStringLiteral("%1 does not read back").arg(path);
    return read;
}

} // namespace TorsampProfile
