// The profiler's command line as one table: the arguments, the message the
// checks record (empty for none) and what the parser then answers.
#include "app/services.h"
#include "profiler/gui/profilertool.h"
#include "profiler/orqargparser.h"
#include "testmain.h"
#include "testsupport.h"

#include <QtTest>

#include <memory>

using namespace TestSupport;

namespace {

// What the workflow and the main GUI read from a parsed command line.
QString answers(const OrqArgParser &parser)
{
    // Facts are appended in a fixed order and mostly only when set, so an expected string also
    // asserts that everything it leaves out is unset. Moving a block here breaks rows that carry
    // several facts.
    QStringList facts;
    facts << (parser.isInteractive() ? QStringLiteral("interactive") : QStringLiteral("unattended"));
    // Zero means that no view was chosen. The mode is printed as a number, so the rows pin the
    // numeric values: pthread is 1, openmp 2 and main 3.
    if (parser.viewMode())
        facts << QStringLiteral("view=%1").arg(parser.viewMode());
    if (!parser.torsampFilter().isEmpty())
        facts << QStringLiteral("torsamp=") + parser.torsampFilter();
    // The file name decides whether an export is listed. The format can't, because csv is format
    // 0.
    if (!parser.functionsExportFile().isNull())
        facts << QStringLiteral("functions=%1:%2").arg(parser.functionsExportFile()).arg(parser.functionsExportFormat());
    if (parser.isJsonExport())
        facts << QStringLiteral("json=") + parser.jsonExportFile();
    if (!parser.autoLoadFile().isEmpty())
        facts << QStringLiteral("open=") + parser.autoLoadFile();
    if (!parser.selectedRanks().isEmpty())
        facts << QStringLiteral("ranks=") + parser.selectedRanks().toString();
    // One non-zero bound is enough to print both, so a start of 5 with a stop of 0 would read
    // window=5-0.
    if (parser.startAfter() || parser.stopAfter())
        facts << QStringLiteral("window=%1-%2").arg(parser.startAfter()).arg(parser.stopAfter());
    // The separator differs from the comma used on the command line, so a list the parser failed
    // to split would show up in the comparison.
    if (!parser.enabledMetrics().isEmpty())
        facts << QStringLiteral("enable=") + parser.enabledMetrics().join(QLatin1Char('|'));
    if (!parser.log2orqFile().isEmpty())
        facts << QStringLiteral("log2orq=") + parser.log2orqFile();
    if (!parser.outputFile().isEmpty())
        facts << QStringLiteral("output=") + parser.outputFile();
    return facts.join(QLatin1Char(' '));
}

} // namespace

// Qt Test finds the private slots through the meta-object: initTestCase runs before the first
// test, cleanupTestCase after the last, and commandLine once for each row that commandLine_data
// adds.
class TestOrqArgParser : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A failed QVERIFY returns from the slot, and a failure in initTestCase keeps the test
        // functions from running, so no parser is built without a valid home.
        QVERIFY(m_home.isValid());
        MorvaneTool::setCurrent(ProfilerTool::instance());
    }
    void cleanupTestCase() { MorvaneTool::setCurrent(nullptr); }

    void commandLine_data();
    void commandLine();
    void helpListsShownOptionsOnly();

private:
    // As a member it exists before initTestCase and lasts until the test object is destroyed, so
    // all the rows share one home.
    TemporaryHome m_home;
};

void TestOrqArgParser::commandLine_data()
{
    // Column names and types must match the QFETCH lines in commandLine, and each row must stream
    // its values in this order. Plain string literals are stored as QString by Qt Test, which
    // suits the last two columns.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("answers");

    // A null QString compares equal to an empty one, so a row with this value expects an empty
    // error text and hasError() to be false.
    const QString none;
    QTest::newRow("nothing") << QStringList{} << none << "interactive";
    // An error doesn't reset what was parsed: the answer is still "unattended" because --profile
    // was seen. Later rows with errors likewise list the values that survive.
    QTest::newRow("profile without a target") << QStringList{"--profile"}
                                              << "--profile requested but no target specified" << "unattended";
    // The launcher's own "-n 2" comes after mpirun and must pass without an error.
    QTest::newRow("profile an express launch") << QStringList{"--profile", "mpirun", "-n", "2", "a.out"} << none
                                               << "unattended";
    QTest::newRow("profile with output") << QStringList{"--profile", "-o", "run.orq", "a.out"} << none
                                         << "unattended output=run.orq";
    QTest::newRow("profile with reverse connect")
        << QStringList{"--profile", "--connect", "a.out"}
        << "--profile cannot be specified when using --connect (Reverse Connect)" << "unattended";
    QTest::newRow("profile and list-metrics") << QStringList{"--profile", "--list-metrics", "a.out"}
                                              << "both --profile and --list-metrics are specified" << "unattended";
    QTest::newRow("profile and log2orq") << QStringList{"--profile", "--log2orq", "x.log", "a.out"}
                                         << "both --profile and --log2orq are specified" << "unattended log2orq=x.log";

    QTest::newRow("json export") << QStringList{"--export", "out.json", "p.orq"} << none
                                 << "unattended json=out.json open=p.orq";
    // The extension check reports the value but leaves it stored, so both json= and open= appear.
    // A rejected --export-functions value, by contrast, is not kept.
    QTest::newRow("json export of another extension")
        << QStringList{"--export", "out.txt", "p.orq"}
        << "value 'out.txt' for --export is invalid, expected '.json' extension" << "unattended json=out.txt open=p.orq";
    // The first value stays in force when --export is repeated. Repeating --view, --torsamp or
    // --select-ranks leaves no value at all.
    QTest::newRow("json export twice")
        << QStringList{"--export", "a.json", "--export", "b.json", "p.orq"}
        << "--export specified 2 times, expected once" << "unattended json=a.json open=p.orq";
    QTest::newRow("json export without a file") << QStringList{"--export", "out.json"} << "no .orq file specified"
                                                << "unattended json=out.json";
    // The extension match is case-sensitive: p.ORQ is refused and is not taken as the file to
    // open, hence no open= fact.
    QTest::newRow("json export of .ORQ") << QStringList{"--export", "out.json", "p.ORQ"}
                                         << "p.ORQ should be a .orq file" << "unattended json=out.json";

    QTest::newRow("functions export as xml") << QStringList{"--profile", "--export-functions", "f.xml", "a.out"}
                                             << none << "unattended functions=f.xml:1";
    QTest::newRow("functions export as csv") << QStringList{"--profile", "--export-functions", "f.csv", "a.out"}
                                             << none << "unattended functions=f.csv:0";
    QTest::newRow("functions export as .CSV")
        << QStringList{"--profile", "--export-functions", "f.CSV", "a.out"}
        << "value 'f.CSV' for --export-functions is invalid, expected '.csv' or '.xml' filename" << "unattended";
    // The export file is stored even though --profile is missing, and the run stays interactive:
    // asking for this export does not by itself make it unattended.
    QTest::newRow("functions export without profile")
        << QStringList{"--export-functions", "f.xml", "a.out"}
        << "Argument --profile is required to use argument --export-functions" << "interactive functions=f.xml:1";

    QTest::newRow("sampling window") << QStringList{"--start-after", "5", "--stop-after", "10"} << none
                                     << "interactive window=5-10";
    // The start must be strictly below the stop, so 10 and 10 fail. Both bounds are still stored
    // and printed.
    QTest::newRow("sampling window of equal ends")
        << QStringList{"--start-after", "10", "--stop-after", "10"}
        << "value passed to --start-after must be less than that passed to --stop-after" << "interactive window=10-10";
    QTest::newRow("sampling from 0") << QStringList{"--start-after", "0"} << "--start-after given a number less than 1"
                                     << "interactive";
    QTest::newRow("sampling from a word") << QStringList{"--stop-after", "soon"}
                                          << "--stop-after requires an integer value" << "interactive";

    QTest::newRow("view main") << QStringList{"--view", "main"} << none << "interactive view=3";
    QTest::newRow("view pthread") << QStringList{"--view=pthread"} << none << "interactive view=1";
    QTest::newRow("view openmp") << QStringList{"--view", "openmp"} << none << "interactive view=2";
    // View names are case-sensitive, and a refused name leaves the mode at zero, so no view= fact
    // is printed.
    QTest::newRow("view Main") << QStringList{"--view", "Main"}
                               << "value 'Main' for --view not recognised; main, pthread or openmp expected"
                               << "interactive";
    // The apply step names an option in its plain form, the checks as typed.
    QTest::newRow("view with one dash") << QStringList{"-view", "Main"}
                                        << "value 'Main' for --view not recognised; main, pthread or openmp expected"
                                        << "interactive";
    QTest::newRow("sampling window with one dash")
        << QStringList{"-start-after", "10", "-stop-after", "10"}
        << "value passed to -start-after must be less than that passed to -stop-after" << "interactive window=10-10";
    QTest::newRow("view twice") << QStringList{"--view", "main", "--view", "openmp"}
                                << "--view expects 1 argument, received 2" << "interactive";

    // The parser answers with a different string from the word typed: tlb becomes tlb-walk, cache
    // l1d-refill and torvec-predicate torvec-partial.
    QTest::newRow("torsamp tlb") << QStringList{"--torsamp", "tlb"} << none << "interactive torsamp=tlb-walk";
    QTest::newRow("torsamp cache") << QStringList{"--torsamp=cache"} << none << "interactive torsamp=l1d-refill";
    QTest::newRow("torsamp predicate") << QStringList{"--torsamp", "torvec-predicate"} << none
                                       << "interactive torsamp=torvec-partial";
    QTest::newRow("torsamp twice") << QStringList{"--torsamp", "tlb", "--torsamp", "cache"}
                                   << "--torsamp specified 2 times, expected once" << "interactive";
    QTest::newRow("torsamp unknown")
        << QStringList{"--torsamp", "branches"}
        << "value 'branches' for --torsamp not recognised; cache, mispredict, tlb or torvec-predicate expected"
        << "interactive";

    QTest::newRow("log2orq and a target") << QStringList{"--log2orq", "x.log", "a.out"}
                                          << "both --log2orq and a target (a.out) are specified"
                                          << "interactive log2orq=x.log";
    QTest::newRow("log2orq and start") << QStringList{"--log2orq", "x.log", "--start"}
                                       << "both --log2orq and --start are specified" << "interactive log2orq=x.log";
    QTest::newRow("log2orq") << QStringList{"--log2orq", "x.log"} << none << "interactive log2orq=x.log";

    QTest::newRow("open .dpd") << QStringList{"old.dpd"} << none << "interactive open=old.dpd";
    QTest::newRow("open .orq") << QStringList{"run.orq"} << none << "interactive open=run.orq";
    QTest::newRow("an option after the profile file")
        << QStringList{"run.orq", "--source-dirs=src"}
        << "options must come before the profile file: --source-dirs=src follows run.orq" << "interactive open=run.orq";
    // The order check wins over the unknown option, and the message quotes everything after the
    // file, joined by spaces.
    QTest::newRow("an unknown option after the profile file")
        << QStringList{"run.orq", "--bogus", "x"} << "options must come before the profile file: --bogus x follows run.orq"
        << "interactive open=run.orq";
    // With the upper-case extension the argument is not a profile file, so nothing is opened.
    // Without --export that is no error.
    QTest::newRow("program ending in .ORQ") << QStringList{"run.ORQ"} << none << "interactive";

    // Eight processes have ranks 0 to 7, so 5-9 is cut to 5-7 without an error. The next row asks
    // for 9 alone, which leaves nothing and is an error.
    QTest::newRow("ranks within the job") << QStringList{"--select-ranks", "5-9", "-n", "8", "a.out"} << none
                                          << "interactive ranks=5-7";
    QTest::newRow("ranks outside the job") << QStringList{"--select-ranks", "9", "-n", "8", "a.out"}
                                           << "value '9' for --select-ranks is incorrect.\n" << "interactive";
    QTest::newRow("ranks of a word")
        << QStringList{"--select-ranks", "a", "-n", "8", "a.out"}
        << "value 'a' for --select-ranks is invalid.\nThe ranks should be separated by commas. Intervals are "
           "accepted. Example: 5,6-10"
        << "interactive";
    QTest::newRow("ranks twice") << QStringList{"--select-ranks", "1", "--select-ranks", "2", "-n", "8", "a.out"}
                                 << "--select-ranks specified 2 times, expected once" << "interactive";
    // Here -n follows mpirun and does not limit the ranks: 999999 is kept despite the 2. The
    // parser's own ceiling still drops 1000000.
    QTest::newRow("ranks of an express launch")
        << QStringList{"--select-ranks", "0,999999,1000000", "mpirun", "-n", "2", "a.out"} << none
        << "interactive ranks=0,999999";

    // Repeated --enable-metrics options add up rather than clash, and the space after a comma is
    // trimmed.
    QTest::newRow("metric lists") << QStringList{"--enable-metrics", "a, b", "--enable-metrics", "c"} << none
                                  << "interactive enable=a|b|c";
    // The shared names are reported in the order of the enable list, giving "shared,y" although
    // the disable list has y first. The enabled metrics are left whole.
    QTest::newRow("metric enabled and disabled")
        << QStringList{"--enable-metrics", "x,shared,y", "--disable-metrics", "y,z,shared"}
        << "Common metrics were specified after argument --enable-metrics and argument --disable-metrics: shared,y"
        << "interactive enable=x|shared|y";
    QTest::newRow("empty perf metrics") << QStringList{"--perf-metrics", ""} << "missing value for '--perf-metrics'\n"
                                        << "interactive";
}

void TestOrqArgParser::commandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, error);
    QFETCH(QString, answers);

    // The parser comes from the tool's factory and belongs to this pointer. The first list element
    // stands for the program name, as in argv, so the row's arguments start at index 1.
    std::unique_ptr<ArgParser> made(
        ProfilerTool::instance()->createArgParser(QStringList{QStringLiteral("corveth")} + arguments, 0));
    // The cast gives null for any other parser type, and the QVERIFY below then ends the row
    // before the pointer is used.
    auto *parser = qobject_cast<OrqArgParser *>(made.get());
    QVERIFY(parser);
    QCOMPARE(parser->errorText(), error);
    QCOMPARE(parser->hasError(), !error.isEmpty());
    // The fetched variable hides the function of the same name, so the call needs the leading
    // colons to compile.
    QCOMPARE(::answers(*parser), answers);
    // Even rows with an error must not ask for an exit.
    QVERIFY(!parser->exitRequested());
}

void TestOrqArgParser::helpListsShownOptionsOnly()
{
    OrqArgParser parser({QStringLiteral("corveth")}, 0);
    const QString help = parser.helpText();
    // The leading line breaks in the first two strings check that those headers start a line.
    for (const char *header : {"\nVersion Information: ", "\nThe build date is ", "Usage: orq [OPTION...] [PROGRAM",
                               "(mpirun|mpiexec|aprun|...)", "View a profile data file in Orq."})
        QVERIFY2(help.contains(QLatin1String(header)), header);
    for (const char *shown : {"--perf-metrics=EVENTLIST", "--target-host=NAME", "--list-metrics", "--profile",
                              "--start-after=TIME", "--view=(main|pthread|openmp)", "--export-functions=FILE",
                              "--cuda-kernel-analysis"})
        QVERIFY2(help.contains(QLatin1String(shown)), shown);
    // Several of these options are accepted in the rows above, yet the help must not mention them.
    // "--export=" keeps its equals sign because a bare "--export" would also match the listed
    // --export-functions.
    for (const char *hidden : {"--select-ranks", "--enable-metrics", "--list-target-hosts", "--log2orq", "--torsamp",
                               "--export="})
        QVERIFY2(!help.contains(QLatin1String(hidden)), hidden);
    // The functions export says which view it takes (the window opens an
    // OpenMP profile in another) and how to choose one.
    const QString exportHelp = help.mid(help.indexOf(QLatin1String("--export-functions=FILE")));
    // The text starts at the option's own name, so the first line break followed by an indented
    // dash belongs to the next option. Without one, left(-1) keeps the whole text. simplified()
    // turns wrapped lines into single spaces, so the sentence is found wherever the help breaks
    // it.
    const QString unbroken = exportHelp.left(exportHelp.indexOf(QLatin1String("\n  -"))).simplified();
    QVERIFY2(unbroken.contains(QLatin1String("The functions are those of the main thread view unless --view selects "
                                             "another view")),
             qPrintable(unbroken));
}

// The test class is declared in a source file, so the .moc include at the end has to supply its
// meta-object code.
CORVETH_TEST_SERVICES(TestOrqArgParser, registerProgramServices();)
CORVETH_TEST_MAIN(TestOrqArgParser)
#include "tst_orqargparser.moc"
