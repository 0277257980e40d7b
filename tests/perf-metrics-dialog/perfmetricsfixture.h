/*
 * Both dialog test programs take their input from Hosts: setUp() writes a catalogue and probe
 * files into a temporary home, points the product's user configuration there and only then asks
 * the portal for the targets, which configuration() hands out as ready-made dialog input. The
 * description and CPU id helpers are used by the tests as well, so the JSON written here and the
 * texts expected there cannot drift apart. setUp() has to succeed before configuration() is of
 * use.
 */
#pragma once

// A small event catalogue and three probed target hosts, read back through
// the local portal's probe listing as the profiler main window reads them:
// node1 (a known CPU with probed events of its own), a host whose name and
// CPU id carry shell and HTML characters (a CPU the catalogue does not
// know), and a probe file that cannot be parsed.

#include "common/productpaths.h"
#include "portal/portalutilsimpl.h"
#include "profiler/cpumetrics/cpumetricconfiguration.h"
#include "testsupport.h"

#include <QString>

namespace PerfMetricsFixture {

// The map file's pattern ends after "GenuineIntel-6-5" and one hexadecimal digit, yet this id with
// its further "-4" is still expected to be listed as skylakex.
inline const QString &skylake()
{
    static const QString id = QStringLiteral("GenuineIntel-6-55-4");
    return id;
}

inline QString oddCpuId()
{
    return QStringLiteral("odd\"cpu$`x\\");
}

// 98 and 97 characters.
inline QString longDescription()
{
    // The shortest text that a display limit of 100 cuts: 97 characters and three dots make up the
    // 100.
    return QString(90, QLatin1Char('a')) + QStringLiteral("bcdefghi");
}
inline QString fullDescription()
{
    return QString(90, QLatin1Char('c')) + QStringLiteral("defghij");
}

inline QByteArray pipelineJson()
{
    // Only the last entry has a category of its own. Its doubled backslash before the n leaves a
    // JSON escape in the file, so the line break appears only after parsing.
    return "[\n"
           "  {\"EventCode\": \"0xC4\", \"EventName\": \"BR_INST_RETIRED.ALL_BRANCHES\",\n"
           "   \"BriefDescription\": \"All branch instructions retired.\"},\n"
           "  {\"EventCode\": \"0xD1\", \"UMask\": \"0x41\", \"EventName\": \"MEM_LOAD_RETIRED.L1_HIT\",\n"
           "   \"BriefDescription\": \""
           + longDescription().toUtf8()
           + "\",\n"
             "   \"PublicDescription\": \"Counts <loads> & hits\"},\n"
             "  {\"EventCode\": \"0xA3\", \"EventName\": \"CYCLE_ACTIVITY.STALLS\",\n"
             "   \"BriefDescription\": \""
           + fullDescription().toUtf8()
           + "\"},\n"
             "  {\"EventCode\": \"0x0E\", \"EventName\": \"UOPS_ISSUED.ANY\", \"Category\": \"Front <end>\",\n"
             "   \"BriefDescription\": \"<script>alert(1)</script>\\nsecond line\"}\n"
             "]\n";
}

struct Hosts
{
    TestSupport::TemporaryHome home;
    QString metricsDirectory;
    QString node1;  // probe files
    QString odd;
    QString broken;
    // Expected in the order of the a_, b_ and c_ prefixes, because the tests address the hosts by
    // index: 0 is node1, 1 is odd, 2 is broken.
    QList<PmuTargetCpu> targets;

    // Writes the catalogue and the probe files and lists the hosts.
    bool setUp()
    {
        using TestSupport::writeFile;
        if (!home.isValid())
            return false;
        metricsDirectory = home.path() + "/install/orq/metrics";
        const QString catalogue = metricsDirectory + "/pmu-events";
        const QString probes = home.path() + "/config/orq/metrics/pmu-events/known-hosts";
        node1 = probes + "/a_node1.json";
        odd = probes + "/b_odd.json";
        broken = probes + "/c_broken.json";
        const bool written =
            writeFile(catalogue + "/gpl/linux/x86/mapfile.csv",
                      "Family-model,Version,Filename,EventType\nGenuineIntel-6-5[[:xdigit:]],v1,skylakex,core\n")
            && writeFile(catalogue + "/gpl/linux/x86/skylakex/pipeline.json", pipelineJson())
            && writeFile(catalogue + "/gpl/linux/tavikx64/recommended.json", "[]")
            && writeFile(catalogue + "/gpl/linux/tavikx64/common-and-microarch.json", "[]")
            && writeFile(catalogue + "/probe/kernel_provided_events.json",
                         "[{\"EventName\": \"cpu-cycles\", \"EventCode\": \"0x0\", \"PerfEventType\": \"0\",\n"
"                              \"BriefDescription\": \"CPU cycles\"}]")
            && writeFile(node1, "{\"Hostname\": \"node1\", \"Cpu ID\": \"GenuineIntel-6-55-4\", \"PerfEvents\": [\n"
"                {\"EventName\": \"cycles\", \"EventCode\": \"0x0\", \"PerfEventType\": \"0\", \"BriefDescription\": \"Cycles\"},\n"
"                {\"EventName\": \"page-faults\", \"EventCode\": \"0x2\", \"PerfEventType\": \"1\", \"BriefDescription\": \"Faults\"}]}")
            && writeFile(odd, "{\"Hostname\": \"odd<host>\", \"Cpu ID\": \"odd\\\"cpu$`x\\\\\"}")
            && writeFile(broken, "{ not json");
        if (!written)
            return false;
        ProductPaths::instance()->setUserConfigDirectory(home.path() + "/config");
        portal::internal::PortalUtilsImpl utils;
        targets = utils.getPmuProbes().targets;
        // The file that cannot be parsed counts as a target too.
        return targets.size() == 3;
    }

    // A host is selected by the path of its probe file, not by its host name; an empty path means
    // that none is chosen.
    CpuMetricConfiguration configuration(const QString &selectedHost = QString()) const
    {
        CpuMetricConfiguration configuration(metricsDirectory);
        configuration.targetHosts = targets;
        configuration.probeText = QStringLiteral("probe text");
        configuration.selectedHost = selectedHost;
        return configuration;
    }
};

} // namespace PerfMetricsFixture
