#include "profiler/orqargparser.h"

#include "common/optionnames.h"
#include "common/productinfo.h"
#include "common/productversion.h"

OrqArgParser::OrqArgParser(const QStringList &arguments, int mode, QObject *parent)
    : InteractiveToolArgParser(arguments, mode, parent)
{
    setUsageHeader(helpHeaderText());

    const QString ranksHelp = tr("Select ranks to profile.\nThe ranks should be separated by commas and intervals are "
                                 "accepted. Verify the ranks defined are not higher than the number of processes.\n"
                                 "Example: 5,6-10");
    addOption(0, QStringLiteral("select-ranks"), tr("RANKS"), ranksHelp, 2, 0);
    addOption(0, QStringLiteral("enable-metrics"), tr("METRICS"),
              tr("Explicitly enable metrics specified by their metric IDs.\nMultiple metrics should be separated by "
                 "commas.\nExample: bytes_read,bytes_read_total"),
              2, 0);
    addOption(0, QStringLiteral("disable-metrics"), tr("METRICS"),
              tr("Explicitly disable metrics specified by their metric IDs.\nMultiple metrics should be separated by "
                 "commas.\nExample: bytes_read,bytes_read_total"),
              2, 0);
    addFlag(1, QStringLiteral("list-metrics"), tr("Display metrics IDs which can be explicitly enabled or disabled."),
            1, 0);
    addOption(1, QStringLiteral("perf-metrics"), tr("EVENTLIST"),
              tr("List of Perf CPU metrics to collect, see --%1=help for details").arg(QStringLiteral("perf-metrics")),
              2, 0);
    addOption(1, QStringLiteral("target-host"), tr("NAME"),
              tr("Intended host architecture/microarchitecture where program will run, see --%1=help for details")
                  .arg(QStringLiteral("target-host")),
              2, 0);
    addFlag(0, QStringLiteral("list-target-hosts"),
            tr("List available host CPU types that can be used with --%1.\nUse the 'corveth-probe' utility to add new "
               "hosts to this\nlist. Combine with --verbose to see the probe files used\nto create the list.")
                .arg(QStringLiteral("target-host")),
            1, 0);
    addFlag(1, QStringLiteral("profile"),
            tr("run through program without user interaction and write profiler data to a file (implies %1, unless "
               "used with %2). Use the -o option if specifying a custom-named output file")
                .arg(dashedName(QStringLiteral("no-queue")), dashedName(QStringLiteral("queue"))),
            1, 0);
    addOptionWithAliases(1, QStringLiteral("output"), {QStringLiteral("o")}, tr("FILE"),
                         tr("write profiler data to FILE rather than autogenerate the filename (.orq extension will "
                            "be added if not present)"),
                         2, 0);
    addOption(0, QStringLiteral("log2orq"), tr("FILE"),
              tr("Convert a Orq / Quillet log file into a .orq file. Developer Only"), 2, 0);
    addOption(1, QStringLiteral("start-after"), tr("TIME"), tr("start sampling TIME seconds after program start"), 2,
              1);
    addOption(1, QStringLiteral("stop-after"), tr("TIME"), tr("stop sampling TIME seconds after program start"), 2, 1);
    addOption(1, QStringLiteral("view"), tr("(main|pthread|openmp)"), tr("Select the initial view mode"), 2, 0);
    addOption(1, QStringLiteral("export-functions"), tr("FILE"),
              tr("Export all the available columns in the functions view to a CSV file\nTo be used in conjunction "
                 "with %1 argument")
                  .arg(dashedName(QStringLiteral("profile"))),
              2, 0);
    addFlag(1, QStringLiteral("cuda-kernel-analysis"), tr("Analysis of the CUDA kernel source code lines"), 1, 0);
    addFlag(1, QStringLiteral("cuda-transfer-analysis"), tr("Analysis of CUDA memory transfers"), 1, 0);
    addOption(0, QStringLiteral("torsamp"), tr("(cache|mispredict|tlb|torvec-predicate)"),
              tr("enable Torsamp sampling unit (Tavik64 only)\nmay filter for cache events (L1D refills & LLC "
                 "misses),\nbranch mispredicts or TLB walks"),
              2, 0);
    addOption(0, QStringLiteral("export"), tr("FILE.json"), tr("Exports a specified .orq file as JSON"), 2, 0);
}

OrqArgParser::~OrqArgParser() = default;

QString OrqArgParser::helpHeaderText()
{
    const QString buildDate = QString::fromLatin1(ProductInfo::buildTimestamp);
    const QString launchers = OptionNames::mpiLauncherNames.join(QLatin1Char('|')) + QStringLiteral("|...");
    return tr("\nVersion Information: %1\nThe build date is %2\nOrq provides an elegant graphical user interface for "
              "starting and profiling MPI programs.\n\nUsage: orq [OPTION...] [PROGRAM [PROGRAM_ARGS]]\n"
              "       orq [OPTION...] (%3) [MPI_ARGS] PROGRAM [PROGRAM_ARGS]\nStart Orq and use it to select and "
              "start an MPI program for profiling.\n\n       orq [OPTION...] [ORQ_FILE]\nView a profile data file in "
              "Orq.\n\n")
        .arg(productVersion(), buildDate, launchers);
}

bool OrqArgParser::isInteractive() const
{
    return !isProfile() && !isJsonExport();
}

bool OrqArgParser::isInformationOnly() const
{
    // The listings that end the run after parsing (target hosts, the perf
    // metrics help) come with the profiler's metric options.
    return false;
}

#include "moc_orqargparser.cpp"
