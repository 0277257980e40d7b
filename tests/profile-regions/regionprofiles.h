#pragma once

// A profile with instrumented regions, made in code: four processes over
// four sample windows, every sample in main. The program labels its code
// with three nested regions, so the samples carry three footprints:
//
//   outer              printf, one sample per window;
//   outer, mid         compute, one sample per window;
//   outer, mid, inner  compute, two samples per window.
//
// By default the labels read A, B and C; a test may give others (texts with
// markup, for the escaping of rich text).

#include "profiler/data/footprinthashtable.h"
#include "tests/profile-gui/testprofiles.h"

namespace RegionProfiles {

struct Labels
{
    QString outer = QStringLiteral("A");
    QString mid = QStringLiteral("B");
    QString inner = QStringLiteral("C");
    // One more sample per window, of (outer), in a thread of its own
    // beside main (a node of another thread kind).
    bool otherThread = false;
    // With the other thread: its worker calls compute too, on main's line,
    // in two more samples of (outer, mid) and (outer, mid, inner), so that
    // the line's frames lie on two paths of two thread kinds and a window
    // holds more samples than the profile's processes.
    bool workerComputes = false;
};

inline QString hex(quint64 key)
{
    return QString::number(key, 16);
}

inline QString window(const Labels &labels, int w)
{
    const QString outer = hex(footprintKey({labels.outer}));
    const QString mid = hex(footprintKey({labels.outer, labels.mid}));
    const QString inner = hex(footprintKey({labels.outer, labels.mid, labels.inner}));
    const bool computes = labels.otherThread && labels.workerComputes;
    const QString workerCompute =
        computes ? QStringLiteral("<node function=\"compute\" file=\"/src/compute.c\" line=\"7\" library=\"app\" "
                                  "active_cores=\"2\" active_main_threads=\"2\">"
                                  "<footprint hash=\"%1\" active_cores=\"1\" active_main_threads=\"1\"/>"
                                  "<footprint hash=\"%2\" active_cores=\"1\" active_main_threads=\"1\"/>"
                                  "</node>")
                       .arg(inner, mid)
                 : QString();
    const QString thread = labels.otherThread
                               ? QStringLiteral("<node function=\"worker\" file=\"/src/main.c\" line=\"3\" "
                                                "library=\"app\" special=\"thread\" active_cores=\"%2\" "
                                                "active_main_threads=\"%2\">"
                                                "<footprint hash=\"%1\" active_cores=\"1\" active_main_threads=\"1\"/>"
                                                "%3</node>")
                                     .arg(outer)
                                     .arg(computes ? 3 : 1)
                                     .arg(workerCompute)
                               : QString();
    const int samples = labels.otherThread ? (computes ? 7 : 5) : 4;
    return QStringLiteral("<sample new=\"1\" num_hosts=\"1\" active_cores=\"%5\" sleeping_cores=\"0\" "
                          "active_main_threads=\"%5\" sleeping_main_threads=\"0\">"
                          "<node function=\"main\" file=\"/src/main.c\" line=\"9\" library=\"app\" special=\"main\" "
                          "active_cores=\"4\" active_main_threads=\"4\">"
                          "<node function=\"compute\" file=\"/src/compute.c\" line=\"7\" library=\"app\" "
                          "active_cores=\"3\" active_main_threads=\"3\">"
                          "<footprint hash=\"%1\" active_cores=\"2\" active_main_threads=\"2\"/>"
                          "<footprint hash=\"%2\" active_cores=\"1\" active_main_threads=\"1\"/>"
                          "</node>"
                          "<node function=\"printf\" file=\"\" line=\"0\" library=\"libc.so.6\" "
                          "active_cores=\"1\" active_main_threads=\"1\">"
                          "<footprint hash=\"%3\" active_cores=\"1\" active_main_threads=\"1\"/>"
                          "</node></node>%6%4</sample>")
        .arg(inner, mid, outer, TestProfiles::metricXml(QStringLiteral("cycles"), 1000 + w, 1400 + w))
        .arg(samples)
        .arg(thread);
}

inline FootprintHashTable footprints(const Labels &labels)
{
    FootprintHashTable table;
    insertFootprint(table, {labels.outer});
    insertFootprint(table, {labels.outer, labels.mid});
    insertFootprint(table, {labels.outer, labels.mid, labels.inner});
    return table;
}

// Null with the reason in `error` when a sample does not read.
inline std::unique_ptr<ProfilerData> gather(QString *error, const Labels &labels = Labels())
{
    ProfilerData::GatheredRun run;
    run.expectedSamples = TestProfiles::windows;
    run.target = QStringLiteral("/src/app");
    run.targetProcs = TestProfiles::processes;
    run.nodes = 1;
    run.timestamp = QDateTime(QDate(2026, 3, 1), QTime(9, 30, 0), Qt::UTC);
    run.samplerStartOffset = 1;
    run.finishedTimestamp = run.timestamp.addSecs(70);
    run.metricDefinitions = TestProfiles::definitions();
    run.launchHost = QStringLiteral("login1");
    auto profile = std::make_unique<ProfilerData>(run);
    profile->addWholeRunMetric(TestProfiles::wholeRun(QStringLiteral("runtime_ms"), {65400, 65000, 64800, 65100}));
    profile->addWholeRunMetric(TestProfiles::wholeRun(QStringLiteral("num_samples"), {1000, 1000, 1000, 1000}));
    profile->addWholeRunMetric(
        TestProfiles::wholeRun(QStringLiteral("interval_measured"), {20000000, 20000000, 20000000, 20000000}));
    const FootprintHashTable table = footprints(labels);
    profile->setFootprints(table);
    for (int w = 0; w < TestProfiles::windows; ++w) {
        QXmlStreamReader reader(window(labels, w));
        reader.readNextStartElement();
        auto sample = std::make_unique<Sample>();
        if (!sample->readXml(reader, error))
            return nullptr;
        profile->addSample(sample.release());
    }
    profile->setSystemArch(QStringLiteral("x86_64"), MetricDefinitions::Unknown);
    return profile;
}

} // namespace RegionProfiles
