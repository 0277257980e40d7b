#pragma once

// A profile for the per-line views, gathered like the in-code profiles of
// the profiler window tests (tests/profile-gui/testprofiles.h) over their
// sources: four processes, four windows, each window
//
//   main (main.c:9, the "main" frame)               4
//     compute (compute.c:7)                         3
//       compute (compute.c:7), recursion            3
//         loop body (compute.c:8)                   3, 2 of them its own
//           sqrt (libm, no source)                  1
//     printf (libc, no source)                      1
//
// so line 7 holds 3 of 4 samples however deep its recursion, and line 8
// spends two thirds executing, one third calling. In the first window the
// loop body carries line metrics of the instruction classes.

#include "profiler/data/gpuprofilepsvmodelitem.h"
#include "profiler/gui/categories/applicationactivitycategoryphylum.h"
#include "tests/profile-gui/testprofiles.h"

namespace LinesProfile {

// The instruction metrics as the backend defines them; `withBranch` false
// leaves "instr_branch" out.
inline MetricDefinitions definitions(bool withBranch)
{
    QString metrics;
    const QStringList ids{"instr_scalar_fp", "instr_vector_fp", "instr_scalar_int", "instr_vector_int",
                          "instr_mem",       "instr_branch",    "instr_other",      "instr_implicit_mem"};
    for (const QString &id : ids) {
        if (!withBranch && id == QLatin1String("instr_branch"))
            continue;
        metrics += QStringLiteral("<metric id=\"%1\"><enabled>default_yes</enabled><units>%</units>"
                                  "<display><displayName>%1 shown</displayName><widgetColour>%2</widgetColour>"
                                  "</display></metric>")
                       .arg(id, id == QLatin1String("instr_mem") ? QStringLiteral("#00ff00") : QStringLiteral("red"));
    }
    QXmlStreamReader reader(QStringLiteral("<metricdefinitions version=\"1.1\">%1</metricdefinitions>").arg(metrics));
    reader.readNextStartElement();
    MetricDefinitions result;
    result.readXml(reader, nullptr);
    return result;
}

inline QString tree(const QString &dir, int window)
{
    const QString main = dir + QStringLiteral("/main.c");
    const QString compute = dir + QStringLiteral("/compute.c");
    // Over all cores and over main threads alike (the view without thread
    // activity reads the main threads').
    QString lineMetrics;
    if (window == 0)
        for (const char *prefix : {"ac_", "mt_"})
            lineMetrics += QStringLiteral(" %1instr_scalar_fp=\"4\" %1instr_vector_fp=\"1\" %1instr_mem=\"2\" "
                                          "%1instr_implicit_mem=\"1\"")
                               .arg(QLatin1String(prefix));
    return QStringLiteral(
               "<sample new=\"1\" num_hosts=\"1\" active_cores=\"4\" sleeping_cores=\"0\" active_main_threads=\"4\" "
               "sleeping_main_threads=\"0\">"
               "<node function=\"main\" file=\"%1\" line=\"9\" library=\"app\" special=\"main\" active_cores=\"4\" "
               "active_main_threads=\"4\">"
               "<node function=\"compute\" file=\"%2\" line=\"7\" library=\"app\" active_cores=\"3\" "
               "active_main_threads=\"3\">"
               "<node function=\"compute\" file=\"%2\" line=\"7\" library=\"app\" active_cores=\"3\" "
               "active_main_threads=\"3\">"
               "<node function=\"compute\" file=\"%2\" line=\"8\" library=\"app\" active_cores=\"3\" "
               "active_main_threads=\"3\"%3>"
               "<node function=\"sqrt\" file=\"\" line=\"0\" library=\"libm.so.6\" active_cores=\"1\" "
               "active_main_threads=\"1\"/>"
               "</node></node></node>"
               "<node function=\"printf\" file=\"\" line=\"0\" library=\"libc.so.6\" active_cores=\"1\" "
               "active_main_threads=\"1\"/>"
               "</node></sample>")
        .arg(main, compute, lineMetrics);
}

// The same run shaped as an OpenMP program, each window
//
//   main (main.c:9, the "main" frame)               4
//     compute's parallel region (compute.c:5)       4, 4, 3, 3
//       loop body (compute.c:7)                     4, 4, 3, 3
//         sqrt (libm, no source)                    1 in the first window
//         report (main.c:4), a call back            1 in the second
//     printf (libc, no source)                      0, 0, 1, 1
//
// so 14 of the 16 samples pass line 5 and line 7, 12 of them executing
// line 7, and main.c's lines 4 and 9 lie on one path.
inline QString regionTree(const QString &dir, int window)
{
    const QString main = dir + QStringLiteral("/main.c");
    const QString compute = dir + QStringLiteral("/compute.c");
    const int region = window < 2 ? 4 : 3;
    const QString node = QStringLiteral("<node function=\"%1\" file=\"%2\" line=\"%3\" library=\"%4\"%5 "
                                        "active_cores=\"%6\" active_main_threads=\"%6\">");
    QString callees;
    if (window == 0)
        callees = node.arg("sqrt", QString(), "0", "libm.so.6", QString()).arg(1) + QStringLiteral("</node>");
    if (window == 1)
        callees = node.arg("report", main, "4", "app", QString()).arg(1) + QStringLiteral("</node>");
    QString tree = node.arg("main", main, "9", "app", QStringLiteral(" special=\"main\"")).arg(4)
        + node.arg("compute", compute, "5", "app", QString()).arg(region)
        + node.arg("compute", compute, "7", "app", QString()).arg(region) + callees
        + QStringLiteral("</node></node>");
    if (region < 4)
        tree += node.arg("printf", QString(), "0", "libc.so.6", QString()).arg(4 - region) + QStringLiteral("</node>");
    return QStringLiteral("<sample new=\"1\" num_hosts=\"1\" active_cores=\"4\" sleeping_cores=\"0\" "
                          "active_main_threads=\"4\" sleeping_main_threads=\"0\">%1</node></sample>")
        .arg(tree);
}

// A program whose input reader the user counts as I/O by naming it in the
// environment's list of reads (readerIsInput()), each window
//
//   main (main.c:9, the "main" frame)               4
//     read_input (main.c:7)                         3, I/O read by the list
//       parse_record (main.c:8)                     2, I/O read as its caller
//     printf (libc, no source)                      1
//
// I/O claims its callees' time, so that the reader's line executes all of
// its 12 samples, its helper's included, and main's line calls 12 of its
// 16 in I/O.
inline QString readerTree(const QString &dir, int)
{
    const QString main = dir + QStringLiteral("/main.c");
    const QString node = QStringLiteral("<node function=\"%1\" file=\"%2\" line=\"%3\" library=\"%4\"%5 "
                                        "active_cores=\"%6\" active_main_threads=\"%6\">");
    const QString tree = node.arg("main", main, "9", "app", QStringLiteral(" special=\"main\"")).arg(4)
        + node.arg("read_input", main, "7", "app", QString()).arg(3)
        + node.arg("parse_record", main, "8", "app", QString()).arg(2) + QStringLiteral("</node></node>")
        + node.arg("printf", QString(), "0", "libc.so.6", QString()).arg(1) + QStringLiteral("</node>");
    return QStringLiteral("<sample new=\"1\" num_hosts=\"1\" active_cores=\"4\" sleeping_cores=\"0\" "
                          "active_main_threads=\"4\" sleeping_main_threads=\"0\">%1</node></sample>")
        .arg(tree);
}

// Names readerTree's reader in the list of reads, for the whole process: the
// categories read the list once, when they are first asked for, so this
// comes first; false when they were asked for before.
inline bool readerIsInput()
{
    qputenv("KYR_EXTRA_IO_READ_FUNCTIONS", "read_input");
    const ApplicationActivityCategoryPhylum *phylum = ApplicationActivityCategoryPhylum::instance();
    return phylum->extraFunctionCategory(QStringLiteral("read_input")) == phylum->ioRead;
}

// The profile over the sources in `dir` (TestProfiles::writeSources); null
// with the reason in `error` when a sample does not read.
// With `gpuTreeXml`, every window also holds that GPU kernel tree; `shape`
// gives each window's tree.
inline std::unique_ptr<ProfilerData> gather(const QString &dir, bool withBranch, QString *error,
                                            const QString &gpuTreeXml = QString(),
                                            QString (*shape)(const QString &, int) = tree)
{
    ProfilerData::GatheredRun run;
    run.expectedSamples = TestProfiles::windows;
    run.target = dir + QStringLiteral("/app");
    run.targetProcs = TestProfiles::processes;
    run.nodes = 1;
    run.timestamp = QDateTime(QDate(2026, 3, 1), QTime(9, 30, 0), Qt::UTC);
    run.samplerStartOffset = 1;
    run.finishedTimestamp = run.timestamp.addSecs(70);
    run.metricDefinitions = definitions(withBranch);
    run.launchHost = QStringLiteral("login1");
    run.gpuProfilingEnabled = !gpuTreeXml.isEmpty();
    run.cudaUsed = !gpuTreeXml.isEmpty();
    run.pcSampling = !gpuTreeXml.isEmpty();
    auto profile = std::make_unique<ProfilerData>(run);
    for (int window = 0; window < TestProfiles::windows; ++window) {
        QXmlStreamReader reader(shape(dir, window));
        reader.readNextStartElement();
        auto sample = std::make_unique<Sample>();
        if (!sample->readXml(reader, error))
            return nullptr;
        if (!gpuTreeXml.isEmpty()) {
            auto gpu = std::make_unique<GpuProfilePSVModelItem>();
            QXmlStreamReader gpuReader(gpuTreeXml);
            if (!gpuReader.readNextStartElement() || !gpu->readXml(gpuReader, error))
                return nullptr;
            sample->setGpuTree(std::move(gpu));
        }
        profile->addSample(sample.release());
    }
    profile->setSystemArch(QStringLiteral("x86_64"), MetricDefinitions::Unknown);
    profile->addFile(dir + QStringLiteral("/main.c"));
    profile->addFile(dir + QStringLiteral("/compute.c"));
    return profile;
}

} // namespace LinesProfile
