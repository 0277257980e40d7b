/*
 * Declares the profiler's options, turns their raw values into checked members and rejects
 * combinations that cannot run together. The constructor registers the options, apply() reads the
 * given values and records problems with setError(), and validate() then looks at how the options
 * combine. validate() depends on apply() having run, because it reads the recorded errors and the
 * accepted functions export. The sampling times and the JSON file have no member here and are read
 * from the base parser on each call.
 */
#include "profiler/orqargparser.h"

#include "common/optionnames.h"
#include "common/productinfo.h"
#include "common/productversion.h"

namespace {

const QString Profile = QStringLiteral("profile");
const QString Log2orq = QStringLiteral("log2orq");
const QString StartAfter = QStringLiteral("start-after");
const QString StopAfter = QStringLiteral("stop-after");
const QString View = QStringLiteral("view");
const QString ExportFunctions = QStringLiteral("export-functions");
const QString Export = QStringLiteral("export");
const QString CudaKernelAnalysis = QStringLiteral("cuda-kernel-analysis");
const QString CudaTransferAnalysis = QStringLiteral("cuda-transfer-analysis");
const QString Torsamp = QStringLiteral("torsamp");

// The largest 32-bit signed value, so any accepted time still fits the int that startAfter() and
// stopAfter() return.
const int MaxSeconds = 2147483647;

struct KeywordValue {
    const char *keyword;
    const char *value;
};

// "view": the keyword and its view mode.
struct ViewKeyword {
    const char *keyword;
    int mode;
};
// No keyword maps to 0, because viewMode() uses 0 for "no view accepted".
const ViewKeyword viewKeywords[] = {{"main", 3}, {"pthread", 1}, {"openmp", 2}};

// "torsamp": the keyword and the backend's filter name.
const KeywordValue torsampKeywords[] = {{QT_TRANSLATE_NOOP("OrqArgParser", "cache"), "l1d-refill"},
                                        {QT_TRANSLATE_NOOP("OrqArgParser", "mispredict"), "mispredict"},
                                        {QT_TRANSLATE_NOOP("OrqArgParser", "tlb"), "tlb-walk"},
                                        {QT_TRANSLATE_NOOP("OrqArgParser", "torvec-predicate"), "torvec-partial"}};

} // namespace

// The bases are built in the order the class declares them, so the interactive parser already
// exists when the shared options register themselves on it through this pointer.
OrqArgParser::OrqArgParser(const QStringList &arguments, int mode, QObject *parent)
    : InteractiveToolArgParser(arguments, mode, parent), OrqAndQuilletCommonArgs(this)
{
    setUsageHeader(helpHeaderText());
    // Both endings count as a profile file on the command line, but the JSON export accepts .orq
    // only; validateEveryRun() makes that distinction.
    addOpenableExtension(QStringLiteral("orq"));
    addOpenableExtension(QStringLiteral("dpd"));

    addFlag(1, Profile,
            tr("run through program without user interaction and write profiler data to a file (implies %1, unless "
               "used with %2). Use the -o option if specifying a custom-named output file")
                .arg(dashedName(QStringLiteral("no-queue")), dashedName(QStringLiteral("queue"))),
            1, 0);
    addOptionWithAliases(1, QStringLiteral("output"), {QStringLiteral("o")}, tr("FILE"),
                         tr("write profiler data to FILE rather than autogenerate the filename (.orq extension will "
                            "be added if not present)"),
                         2, 0);
    addOption(0, Log2orq, tr("FILE"), tr("Convert a Orq / Quillet log file into a .orq file. Developer Only"), 2, 0);
    addOption(1, StartAfter, tr("TIME"), tr("start sampling TIME seconds after program start"), 2, 1);
    addOption(1, StopAfter, tr("TIME"), tr("stop sampling TIME seconds after program start"), 2, 1);
    addOption(1, View, tr("(main|pthread|openmp)"), tr("Select the initial view mode"), 2, 0);
    addOption(1, ExportFunctions, tr("FILE"),
              tr("Export all the available columns in the functions view to a CSV file\nTo be used in conjunction "
                 "with %1 argument\nThe functions are those of the main thread view unless %2 selects another view")
                  .arg(dashedName(Profile), dashedName(View)),
              2, 0);
    addFlag(1, CudaKernelAnalysis, tr("Analysis of the CUDA kernel source code lines"), 1, 0);
    addFlag(1, CudaTransferAnalysis, tr("Analysis of CUDA memory transfers"), 1, 0);
    addOption(0, Torsamp, tr("(cache|mispredict|tlb|torvec-predicate)"),
              tr("enable Torsamp sampling unit (Tavik64 only)\nmay filter for cache events (L1D refills & LLC "
                 "misses),\nbranch mispredicts or TLB walks"),
              2, 0);
    addOption(0, Export, tr("FILE.json"), tr("Exports a specified .orq file as JSON"), 2, 0);
}

OrqArgParser::~OrqArgParser() = default;

QString OrqArgParser::helpHeaderText()
{
    const QString buildDate = QString::fromLatin1(ProductInfo::buildTimestamp);
    // The trailing "|..." shows that the list is open-ended: the names a and b would give
    // "a|b|...".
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
    // Both tests look at presence only, so an "export" with a rejected value still makes the run
    // non-interactive.
    return !isProfile() && !isJsonExport();
}

int OrqArgParser::startAfter() const
{
    // validateEveryRun() treats 0 as "no start time". That cannot clash with a given time, because
    // the accepted range begins at 1.
    return intValue(StartAfter);
}

int OrqArgParser::stopAfter() const
{
    return intValue(StopAfter);
}

QString OrqArgParser::jsonExportFile() const
{
    // value(0) yields an empty string when the list is empty. If the option was repeated this is
    // the first value, and applyJsonExport() has recorded an error.
    return valueList(Export).value(0);
}

// The apply step's messages name an option in its plain form.
bool OrqArgParser::checkGivenOnce(const QString &name)
{
    // Callers test isSet() first, so that an absent option is not reported as an error. An option
    // given twice has count 2, and the message says "specified 2 times, expected once".
    const int count = valueList(name).size();
    if (count == 1)
        return true;
    setError(tr("%1 specified %2 times, expected once").arg(dashedName(name)).arg(count));
    return false;
}

void OrqArgParser::apply()
{
    // The base goes first, and the ranks come before the metric arguments, as the shared options
    // require. No step stops the next: all of them run even after one recorded an error, and
    // validate() picks the error up through hasError().
    InteractiveToolArgParser::apply();
    applyFunctionsExport();
    applyJsonExport();
    applyViewMode();
    processSelectedRanks();
    processArguments();
    applyTorsamp();
}

void OrqArgParser::applyFunctionsExport()
{
    if (!isSet(ExportFunctions) || !checkGivenOnce(ExportFunctions))
        return;
    const QString file = value(ExportFunctions);
    // The ending alone selects the format, and case matters: "f.csv" gives 0, "f.xml" gives 1 and
    // "f.CSV" is an error. On an error the stored file stays null, which validate() reads as no
    // export.
    if (file.endsWith(QLatin1String(".csv"), Qt::CaseSensitive)) {
        m_functionsExport = {file, 0};
    } else if (file.endsWith(QLatin1String(".xml"), Qt::CaseSensitive)) {
        m_functionsExport = {file, 1};
    } else {
        setError(tr("value '%1' for %2 is invalid, expected '.csv' or '.xml' filename")
                     .arg(file, dashedName(ExportFunctions)));
    }
}

void OrqArgParser::applyJsonExport()
{
    if (!isSet(Export) || !checkGivenOnce(Export))
        return;
    // Only the ending is checked here. Nothing is stored, since jsonExportFile() reads the option
    // again.
    const QString file = value(Export);
    if (!file.endsWith(QLatin1String(".json"), Qt::CaseSensitive))
        setError(tr("value '%1' for %2 is invalid, expected '.json' extension").arg(file, dashedName(Export)));
}

void OrqArgParser::applyViewMode()
{
    if (!isSet(View))
        return;
    const QStringList given = valueList(View);
    // first() below needs a non-empty list, which this test guarantees.
    if (given.size() != 1) {
        setError(tr("%1 expects 1 argument, received %2").arg(dashedName(View)).arg(given.size()));
        return;
    }
    // The match is exact, so "openmp" gives mode 2 while "OpenMP" falls through to the error and
    // leaves the mode unchanged.
    for (const ViewKeyword &keyword : viewKeywords) {
        if (given.first() == QLatin1String(keyword.keyword)) {
            m_viewMode = keyword.mode;
            return;
        }
    }
    setError(tr("value '%1' for %2 not recognised; main, pthread or openmp expected")
                 .arg(given.first(), dashedName(View)));
}

void OrqArgParser::applyTorsamp()
{
    // Cleared first so that a missing or rejected value leaves no filter behind.
    // isTorsampEnabled() goes by presence alone and stays true for a rejected value.
    m_torsampFilter.clear();
    if (!isSet(Torsamp) || !checkGivenOnce(Torsamp))
        return;
    const QString given = value(Torsamp);
    for (const KeywordValue &keyword : torsampKeywords) {
        // The given word is compared with the translated keyword, while the stored backend name is
        // not translated. Without a translation, "cache" stores "l1d-refill".
        if (given == tr(keyword.keyword)) {
            m_torsampFilter = QLatin1String(keyword.value);
            return;
        }
    }
    setError(tr("value '%1' for %2 not recognised; cache, mispredict, tlb or torvec-predicate expected")
                 .arg(given, dashedName(Torsamp)));
}

bool OrqArgParser::validate()
{
    // True means that an error was found. The order matters: errors recorded by apply() end the
    // check before any combination is examined, and each later check runs only if the earlier ones
    // passed.
    if (hasError() || InteractiveToolArgParser::validate() || checkMetricConflicts())
        return true;
    if (isProfile()) {
        if (validateProfile())
            return true;
    } else if (!m_functionsExport.file.isNull()) {
        // Reached only for an export file that apply() accepted; a rejected one has already ended
        // validation through hasError().
        setError(tr("Argument %1 is required to use argument %2").arg(dashedName(Profile), dashedName(ExportFunctions)));
        return true;
    }
    return validateEveryRun();
}

bool OrqArgParser::validateProfile()
{
    // Each branch returns true itself once its condition holds; the results of the check helpers
    // are not used.
    if (isConnectRequested()) {
        checkReverseConnectConflict(Profile, true);
        return true;
    }
    // An express launch is exempt from naming a program.
    if (!isExpressLaunch() && programName().isEmpty()) {
        checkTargetGiven(Profile);
        return true;
    }
    // The first match in this order ends the check: with both "autoconfig" and "list-mpis" given,
    // only "autoconfig" is handled.
    static const char *const excluded[] = {"autoconfig", "clean-config", "list-metrics", "list-mpis"};
    for (const char *name : excluded) {
        if (isSet(QLatin1String(name))) {
            checkExclusive(Profile, QLatin1String(name));
            return true;
        }
    }
    if (!log2orqFile().isEmpty()) {
        checkExclusive(Profile, Log2orq);
        return true;
    }
    return false;
}

bool OrqArgParser::validateEveryRun()
{
    // A profile file takes no arguments of its own: what follows it would
    // be dropped without a word.
    const QString profileFile = positionalFileName();
    if (!profileFile.isEmpty() && !programArguments().isEmpty()) {
        setError(tr("options must come before the profile file: %1 follows %2").arg(programArguments(), profileFile));
        return true;
    }
    // Conversion is recognised by a non-empty value, not by the presence of the option.
    const bool converting = !log2orqFile().isEmpty();
    if (converting && !programName().isEmpty()) {
        setError(tr("both %1 and a target (%2) are specified").arg(optionText(Log2orq), programName()));
        return true;
    }
    if (converting && isStart()) {
        checkExclusive(Log2orq, QStringLiteral("start"));
        return true;
    }
    // The range check on the stop time is skipped when the start time already failed. Both must
    // pass before the two are compared below.
    if (checkIntRange(StartAfter, 1, MaxSeconds) || checkIntRange(StopAfter, 1, MaxSeconds))
        return true;
    const int start = startAfter();
    const int stop = stopAfter();
    // The order matters only when both times are given. Equal times are refused too, as they leave
    // no time to sample: 10 and 10 fails, 10 and 11 passes.
    if (start != 0 && stop != 0 && start >= stop) {
        setError(tr("value passed to %1 must be less than that passed to %2")
                     .arg(optionText(StartAfter), optionText(StopAfter)));
        return true;
    }
    if (isJsonExport()) {
        // The file to export may have been taken as a profile file or, with another ending, as the
        // program name, so both places are searched.
        const QString file = positionalFileName().isEmpty() ? programName() : positionalFileName();
        if (file.isEmpty()) {
            setError(tr("no .orq file specified"));
            return true;
        }
        // This also refuses the other openable type: "run.dpd" is found as a profile file but
        // stops here.
        if (!file.endsWith(QLatin1String(".orq"), Qt::CaseSensitive)) {
            setError(tr("%1 should be a .orq file").arg(file));
            return true;
        }
    }
    return false;
}

#include "moc_orqargparser.cpp"
