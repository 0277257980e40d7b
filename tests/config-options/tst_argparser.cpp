/*
 * Exercises BaseArgParser through a small subclass: argument lists go in, and recorded values,
 * error text, trailing arguments and usage text are compared with what is expected. TableParser
 * registers a fixed option table in its constructor and keeps what the trailing handler received,
 * so one parse can be examined from several sides. The table-driven tests build a fresh parser for
 * each row, because an error or a recorded value stays with the parser that produced it. The two
 * wrapping functions are tested directly, apart from the usage text whose line lengths depend on
 * such wrapping.
 */
#include "config/baseargparser.h"
#include "testmain.h"

#include <QTest>

namespace {

// A parser with a sample of the options both tools register, and a trailing
// handler that records what it was given.
class TableParser : public BaseArgParser
{
    Q_OBJECT
public:
    // A program name is put in front of the given arguments, as in a real argument list. Callers
    // therefore parse arguments().mid(1); passing the whole list would make that name the first
    // trailing argument.
    explicit TableParser(const QStringList &arguments, int mode = 0)
        : BaseArgParser(mode), m_arguments(QStringList{QStringLiteral("corveth.bin")} + arguments)
    {
        // The number after the help text selects how values are handled: 1 takes none, 2 requires
        // one, 3 takes one after "=" or copies the next argument, 4 takes one only after "=". The
        // last number, when 1, restricts the value to an integer. The leading number is 0 for an
        // option left out of the normal usage text.
        addFlagWithAliases(1, "help", {"h"}, "display this help and exit", 1, 0);
        addFlag(1, "debug", "include extra debug information in log file", 1, 0);
        addOption(1, "log", "FILE", "writes a log to FILE", 2, 0);
        // Registered through addFlag, yet kind 2 makes it require a value and the final 1 makes
        // that value an integer: "--console=2" records "2". The kind number decides this, not the
        // name of the registering method.
        addFlag(0, "console", "", 2, 1);
        addOptionWithAliases(1, "processes", {"n", "np"}, "NUMPROCS", "specify the number of MPI processes", 2, 1);
        addOption(1, "mpi", "NAME", "run with MPI support", 4, 0);
        addFlagWithAliases(1, "no-mpi", {"nompi"}, "run without MPI support", 1, 0);
        addOption(1, "follow", "TEXT", "takes the next argument's text", 3, 0);
        // Kind 9 matches none of the handled kinds. The option is still recognised, so giving it
        // is no error, but nothing is stored for it.
        addFlag(1, "odd", "unknown kind records nothing", 9, 0);
    }

    QStringList arguments() const { return m_arguments; }
    // Drops the result of parse(), which suits tests that look at hasError() afterwards. Tests of
    // the return value call parse() themselves.
    void apply() { parse(m_arguments.mid(1)); }
    void makeLenient() { setLenient(1); }
    void replaceValues(const QString &name, const QStringList &list) { setValueList(name, list); }

    int trailingStatus = 0;
    QString trailingError;
    // Kept apart from the list because the handler can be called with no arguments: "--debug --"
    // sets this to true and leaves trailing empty, while "--debug" alone leaves it false.
    bool trailingCalled = false;
    QStringList trailing;

protected:
    // Called from within parse(). The error text is filled in whatever the status, so a test can
    // show that the parser ignores the text when the status does not count as an error.
    int handleTrailingArguments(const QStringList &arguments, QString &errorText) override
    {
        trailingCalled = true;
        trailing = arguments;
        errorText = trailingError;
        return trailingStatus;
    }

private:
    QStringList m_arguments;
};

// "name=v1|v2;name2=v" over the options of the table, in registration order.
QString recorded(const BaseArgParser &parser)
{
    // The list must follow the constructor's table by hand. An option missing here would be
    // recorded by the parser without showing up in any parse row.
    static const QStringList names = {"help", "debug", "log", "console", "processes",
                                      "mpi", "no-mpi", "follow", "odd"};
    QStringList parts;
    for (const QString &name : names) {
        // Tests contains() rather than the values, so an entry holding one empty string still
        // prints. "--follow=" gives "follow=", whereas an option that was not given leaves no
        // trace.
        if (parser.contains(name))
            parts << name + "=" + parser.valueList(name).join("|");
    }
    // For "--processes 4 -np=8" the result is "processes=4|8". Options come out in table order,
    // not typing order: "-log=out.txt --h" gives "help=true;log=out.txt".
    return parts.join(";");
}

} // namespace

class TestArgParser : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs this before each test function and each data row. A switch inherited from the
    // environment, or left set by a test that failed before its cleanup, would otherwise add
    // "--console" to the usage text.
    void init()
    {
        for (const char *prefix : {"KYR_", "ORQ_", "MORVANE_"})
            qunsetenv(QByteArray(prefix).append("_SHOW_INVISIBLE_ARGUMENTS").constData());
    }

    void parse_data();
    void parse();
    void trailingErrors();
    void lenientParser();
    void errorsAreSticky();
    void valueAccess();
    void optionText_data();
    void optionText();
    void dashedNames();
    void wrapping_data();
    void wrapping();
    void indentedLinesWrapUnderThemselves_data();
    void indentedLinesWrapUnderThemselves();
    void usageText();
    void usageTextHiddenAndLongEntries();
};

void TestArgParser::parse_data()
{
    // Column names and types must agree with the QFETCH and QTEST uses in parse(). The plain
    // string literals in the rows are converted to QString by Qt Test.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("values");
    QTest::addColumn<bool>("trailingCalled");
    QTest::addColumn<QStringList>("trailing");

    const QStringList none;
    QTest::newRow("no arguments") << none << 0 << true << "" << "" << false << none;
    // A required value is taken from the next argument even when that looks like an option, so
    // "--debug" becomes the text of log and no debug entry appears.
    QTest::newRow("required value swallows an option") << QStringList{"--log", "--debug"} << 0 << true << ""
                                                       << "log=--debug" << false << none;
    // The long name and its alias feed one list stored under the registered name, in the order
    // typed.
    QTest::newRow("repeated option keeps order") << QStringList{"--processes", "4", "-np=8"} << 0 << true << ""
                                                 << "processes=4|8" << false << none;
    QTest::newRow("-np 4") << QStringList{"-np", "4"} << 0 << true << "" << "processes=4" << false << none;
    QTest::newRow("--np=4") << QStringList{"--np=4"} << 0 << true << "" << "processes=4" << false << none;
    QTest::newRow("-n=4") << QStringList{"-n=4"} << 0 << true << "" << "processes=4" << false << none;
    QTest::newRow("one dash for long names") << QStringList{"-log=out.txt", "--h"} << 0 << true << ""
                                             << "help=true;log=out.txt" << false << none;
    QTest::newRow("value with equals sign") << QStringList{"--log=a=b"} << 0 << true << "" << "log=a=b" << false << none;
    QTest::newRow("integer option refuses text") << QStringList{"--np=four"} << 0 << false
                                                 << "--np requires an integer value" << "" << false << none;
    QTest::newRow("integer option given separately") << QStringList{"-n", "x1"} << 0 << false
                                                     << "-n requires an integer value" << "" << false << none;
    // 4294967296 is 2 to the power 32, which would become 0 if cut down to 32 bits. It has to be
    // refused before any such narrowing.
    QTest::newRow("integer option out of range") << QStringList{"--np=4294967296"} << 0 << false
                                                 << "--np value 4294967296 is too large: the largest is 2147483647"
                                                 << "" << false << none;
    QTest::newRow("just above the range") << QStringList{"-n", "2147483648"} << 0 << false
                                          << "-n value 2147483648 is too large: the largest is 2147483647" << ""
                                          << false << none;
    // Twenty nines exceed even the unsigned 64-bit maximum of 18446744073709551615, so a 64-bit
    // conversion fails. The message must still say "too large" and not that the text is no
    // integer.
    QTest::newRow("past any 64-bit integer") << QStringList{"--np=99999999999999999999"} << 0 << false
                                             << "--np value 99999999999999999999 is too large: the largest is "
                                                "2147483647"
                                             << "" << false << none;
    // One below the smallest 32-bit integer. A leading minus selects the "too small" wording.
    QTest::newRow("below the range") << QStringList{"--np=-2147483649"} << 0 << false
                                     << "--np value -2147483649 is too small: the smallest is -2147483648" << ""
                                     << false << none;
    QTest::newRow("the largest integer") << QStringList{"--np=2147483647"} << 0 << true << ""
                                         << "processes=2147483647" << false << none;
    // One sign may precede the digits. The second sign makes this text, not a number that is out
    // of range.
    QTest::newRow("digits after a sign only") << QStringList{"--np=+-5"} << 0 << false
                                              << "--np requires an integer value" << "" << false << none;
    QTest::newRow("hidden integer option") << QStringList{"--console=2"} << 0 << true << "" << "console=2" << false << none;
    // Typed as "-np" but reported as "--np": this message gives names longer than one letter two
    // dashes. The debug entry recorded before the error is kept.
    QTest::newRow("missing value at the end") << QStringList{"--debug", "-np"} << 0 << false
                                              << "--np is missing a required value" << "debug=true" << false << none;
    QTest::newRow("empty value after equals") << QStringList{"--log="} << 0 << false
                                              << "--log is missing a required value" << "" << false << none;
    QTest::newRow("flag given a value") << QStringList{"--debug=yes"} << 0 << false
                                        << "--debug does not expect a value, received 'yes'" << "" << false << none;
    // An equals sign counts as giving a value even with nothing after it, hence the empty quotes
    // in the message.
    QTest::newRow("flag alias given a value") << QStringList{"-h="} << 0 << false
                                              << "-h does not expect a value, received ''" << "" << false << none;
    QTest::newRow("optional value alone") << QStringList{"--mpi"} << 0 << true << "" << "mpi=true" << false << none;
    QTest::newRow("optional value given") << QStringList{"--mpi=OpenMPI"} << 0 << true << "" << "mpi=OpenMPI" << false << none;
    // Without "=" the option records "true" and leaves "prog" alone, which then starts the
    // trailing arguments.
    QTest::newRow("optional value never takes the next argument")
        << QStringList{"--mpi", "prog"} << 0 << true << "" << "mpi=true" << true << QStringList{"prog"};
    // Once "=" is typed the value is no longer optional, so an empty one is an error. Leaving out
    // the "=" altogether is the valid way to give none.
    QTest::newRow("optional value empty") << QStringList{"--mpi="} << 0 << false
                                          << "--mpi is missing a required value" << "" << false << none;
    QTest::newRow("no- option and its alias") << QStringList{"--no-mpi", "-nompi"} << 0 << true << ""
                                              << "no-mpi=true|true" << false << none;
    // The next argument is copied but stays in the queue: "--debug" becomes the text of follow and
    // is then parsed as an option itself.
    QTest::newRow("value or following: next text, not consumed")
        << QStringList{"--follow", "--debug"} << 0 << true << "" << "debug=true;follow=--debug" << false << none;
    QTest::newRow("value or following: next is the program")
        << QStringList{"--follow", "prog"} << 0 << true << "" << "follow=prog" << true << QStringList{"prog"};
    // With no next argument to copy, "true" is recorded and there is no error, unlike a required
    // value missing at the end.
    QTest::newRow("value or following: last argument") << QStringList{"--follow"} << 0 << true << ""
                                                       << "follow=true" << false << none;
    // Unlike "--log=" and "--mpi=", an empty value is accepted here and stored as an empty string.
    QTest::newRow("value or following: empty after equals") << QStringList{"--follow="} << 0 << true << ""
                                                            << "follow=" << false << none;
    QTest::newRow("unknown kind records nothing") << QStringList{"--odd"} << 0 << true << "" << "" << false << none;
    // Unknown options are quoted whole, with their value and dashes, whereas value errors name the
    // option without its value.
    QTest::newRow("unknown option as typed") << QStringList{"--bogus=3"} << 0 << false
                                             << "'--bogus=3' is not recognised" << "" << false << none;
    // A lone dash counts as an unknown option and does not begin the trailing arguments.
    QTest::newRow("lone dash") << QStringList{"-"} << 0 << false << "'-' is not recognised" << "" << false << none;
    QTest::newRow("letters are not combined") << QStringList{"-hv"} << 0 << false << "'-hv' is not recognised"
                                              << "" << false << none;
    // The later "--debug=1" would also be an error, but the first message stands, and the valid
    // "--log x" after it is no longer recorded.
    QTest::newRow("first error ends parsing") << QStringList{"--bogus", "--debug=1", "--log", "x"} << 0 << false
                                              << "'--bogus' is not recognised" << "" << false << none;
    // The handler is called even though nothing follows the double dash, so it can object to an
    // empty list.
    QTest::newRow("double dash last") << QStringList{"--debug", "--"} << 0 << true << "" << "debug=true" << true << none;
    // The double dash itself is dropped, and what follows is passed on without being parsed as
    // options.
    QTest::newRow("double dash hands over options") << QStringList{"--", "--help", "-x"} << 0 << true << "" << ""
                                                    << true << QStringList{"--help", "-x"};
    // The first argument that is not an option ends parsing. From there on the rest is passed
    // unchanged, including a later "--", which is not dropped in this position.
    QTest::newRow("program then its own options") << QStringList{"-np", "2", "prog", "--help", "--"} << 0 << true
                                                  << "" << "processes=2" << true
                                                  << QStringList{"prog", "--help", "--"};
    QTest::newRow("process serial number skipped in mode 0")
        << QStringList{"-psn_0_4711", "--debug"} << 0 << true << "" << "debug=true" << false << none;
    QTest::newRow("process serial number parsed in other modes")
        << QStringList{"-psn_0_4711"} << 1 << false << "'-psn_0_4711' is not recognised" << "" << false << none;
    // The value is taken together with its option, so the mode 0 rule that skips such arguments
    // never gets to see it.
    QTest::newRow("value of a required option may be -psn_0_")
        << QStringList{"--log", "-psn_0_1"} << 0 << true << "" << "log=-psn_0_1" << false << none;
}

void TestArgParser::parse()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, mode);

    TableParser parser(arguments, mode);
    parser.apply();

    // QTEST compares with the current row's column of that name and leaves the function on a
    // mismatch, so a wrong outcome is reported ahead of wrong details.
    QTEST(!parser.hasError(), "ok");
    QTEST(parser.errorText(), "error");
    QTEST(recorded(parser), "values");
    QTEST(parser.trailingCalled, "trailingCalled");
    QTEST(parser.trailing, "trailing");
}

void TestArgParser::trailingErrors()
{
    TableParser failing({"--debug", "prog"});
    failing.trailingStatus = 1;
    failing.trailingError = "no such program";
    QVERIFY(!failing.parse(failing.arguments().mid(1)));
    QCOMPARE(failing.errorText(), QString("no such program"));
    // Options parsed before the program name keep their values although the handler then failed
    // the parse.
    QVERIFY(failing.isSet("debug"));

    // Status 1 after "--" is an error as well.
    TableParser afterDash({"--"});
    afterDash.trailingStatus = 1;
    afterDash.trailingError = "nothing to run";
    QVERIFY(!afterDash.parse(afterDash.arguments().mid(1)));
    QCOMPARE(afterDash.errorText(), QString("nothing to run"));

    // Another status is not an error.
    TableParser other({"prog"});
    // Only status 1 is tested as failing. Here the handler also supplies a text, which must not
    // turn status 2 into an error.
    other.trailingStatus = 2;
    other.trailingError = "ignored";
    QVERIFY(other.parse(other.arguments().mid(1)));
    QVERIFY(!other.hasError());
}

void TestArgParser::lenientParser()
{
    // Covers two things lenience forgives: an unknown option is passed over so that "--debug"
    // behind it is still read, and status 1 from the trailing handler no longer fails the parse.
    TableParser parser({"--bogus", "--debug", "prog"});
    parser.makeLenient();
    parser.trailingStatus = 1;
    parser.trailingError = "not for me";
    QVERIFY(parser.parse(parser.arguments().mid(1)));
    QVERIFY(!parser.hasError());
    QVERIFY(parser.isSet("debug"));
    // The skipped option is remembered with its dashes next to the known one. The program name is
    // not among the spellings.
    QCOMPARE(parser.givenSpellings(), QStringList({"--bogus", "--debug"}));

    // Lenience does not cover the value rules.
    TableParser strict({"--log="});
    strict.makeLenient();
    QVERIFY(!strict.parse(strict.arguments().mid(1)));
    QCOMPARE(strict.errorText(), QString("--log is missing a required value"));
}

void TestArgParser::errorsAreSticky()
{
    TableParser parser({"--bogus"});
    parser.apply();
    QVERIFY(parser.hasError());

    // A later parse does nothing at all.
    QVERIFY(!parser.parse({"--debug"}));
    QVERIFY(!parser.isSet("debug"));

    // Without the second argument an existing message is kept, so the earliest cause is what gets
    // reported. Passing true replaces it.
    parser.setError("second");
    QCOMPARE(parser.errorText(), QString("'--bogus' is not recognised"));
    parser.setError("forced", true);
    QCOMPARE(parser.errorText(), QString("forced"));

    TableParser clean({});
    clean.apply();
    QVERIFY(!clean.hasError());
    clean.setError("first");
    clean.setError("later");
    QCOMPARE(clean.errorText(), QString("first"));
}

void TestArgParser::valueAccess()
{
    // Two options are given twice, to tell apart the accessors that return the first value, the
    // list, or the joined text.
    TableParser parser({"-np", "4", "--processes", "8", "--log", "a, b", "--log= c "});
    parser.apply();
    QVERIFY(!parser.hasError());

    QCOMPARE(parser.value("processes"), QString("4"));
    QCOMPARE(parser.valueList("processes"), QStringList({"4", "8"}));
    // values() joins the entries with commas and also trims the pieces: "a, b" and " c " come out
    // as "a,b,c" in the next check.
    QCOMPARE(parser.values("processes"), QString("4,8"));
    QCOMPARE(parser.values("log"), QString("a,b,c"));
    bool ok = false;
    // Reads the first value, 4, and not the last one given.
    QCOMPARE(parser.intValue("processes", &ok), 4);
    QVERIFY(ok);

    // Aliases are not keys.
    QVERIFY(!parser.isSet("np"));
    QVERIFY(parser.value("np").isNull());

    // Absent and non-numeric values.
    QCOMPARE(parser.intValue("debug", &ok), 0);
    QVERIFY(!ok);
    QCOMPARE(parser.intValue("log", &ok), 0);
    QVERIFY(!ok);
    QVERIFY(parser.value("debug").isEmpty());
    QVERIFY(parser.valueList("debug").isEmpty());
    QVERIFY(parser.values("debug").isEmpty());

    // An entry with an empty list is contained but not set.
    QVERIFY(!parser.contains("mpi"));
    parser.replaceValues("mpi", QStringList());
    QVERIFY(parser.contains("mpi"));
    QVERIFY(!parser.isSet("mpi"));
    parser.replaceValues("log", {"x", "y"});
    QCOMPARE(parser.values("log"), QString("x,y"));

    // Registration again replaces the earlier option.
    TableParser replaced({"--log"});
    // Must come before apply(). As first registered, "--log" at the end would lack its required
    // value; as a flag it records "true".
    replaced.addFlag(1, "log", "now a flag", 1, 0);
    replaced.apply();
    QVERIFY(!replaced.hasError());
    QCOMPARE(replaced.value("log"), QString("true"));
    QCOMPARE(replaced.findOption("log")->help, QString("now a flag"));
    // Finding an option accepts aliases, in contrast to the value accessors above, which take the
    // registered name alone. An unknown name gives a null result.
    QCOMPARE(replaced.findOption("np")->name, QString("processes"));
    QVERIFY(!replaced.findOption("nothing"));
}

void TestArgParser::optionText_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");

    // Expected is the spelling to echo in messages. Dashes are kept as typed and a value after "="
    // is left off, so "--np=4" gives "--np".
    QTest::newRow("not given: canonical") << QStringList{} << "processes" << "--processes";
    QTest::newRow("typed -np") << QStringList{"-np", "0"} << "processes" << "-np";
    QTest::newRow("typed --np=4") << QStringList{"--np=4"} << "processes" << "--np";
    QTest::newRow("typed -n") << QStringList{"-n", "2"} << "processes" << "-n";
    QTest::newRow("typed -processes") << QStringList{"-processes=2"} << "processes" << "-processes";
    // The registered name wins over an alias when both were typed, even though the alias came
    // first.
    QTest::newRow("name before alias") << QStringList{"-np", "1", "--processes", "2"} << "processes" << "--processes";
    QTest::newRow("single-letter alias") << QStringList{"-h"} << "help" << "-h";
    // "--h" is accepted when parsing, but it is not the usual one-dash form of a single letter, so
    // the text falls back to the registered name.
    QTest::newRow("other spellings of an alias are not echoed") << QStringList{"--h"} << "help" << "--help";
    // "nodes" is not in the table, so this parse ends in an error. The spelling is available all
    // the same, which is why optionText() does not check hasError().
    QTest::newRow("unknown spellings are remembered") << QStringList{"--nodes", "2"} << "nodes" << "--nodes";
}

void TestArgParser::optionText()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, name);
    TableParser parser(arguments);
    parser.apply();
    QTEST(parser.optionText(name), "text");
}

void TestArgParser::dashedNames()
{
    // One dash goes before a single letter and two before a longer name; singleDashName() puts one
    // dash before a long name as well.
    QCOMPARE(BaseArgParser::dashedName("h"), QString("-h"));
    QCOMPARE(BaseArgParser::dashedName("np"), QString("--np"));
    QCOMPARE(BaseArgParser::singleDashName("help"), QString("-help"));
}

void TestArgParser::wrapping_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("empty") << "" << 10 << QStringList{""};
    QTest::newRow("fits exactly") << "abcd efghi" << 10 << QStringList{"abcd efghi"};
    // The first eight characters are "aaa bbb " and their last blank is at index 7. The text is
    // cut there and the blank is dropped.
    QTest::newRow("break at last blank") << "aaa bbb ccc" << 8 << QStringList{"aaa bbb", "ccc"};
    // The blank right after a full line starts the next piece, which then
    // breaks at that blank into an empty line.
    QTest::newRow("blank at the width is not used") << "aaaa bbbb" << 4 << QStringList{"aaaa", "", "bbbb"};
    QTest::newRow("no blank: hard cut") << "abcdefghij" << 4 << QStringList{"abcd", "efgh", "ij"};
    // The only blank within the first four characters is at index 0, so the first piece is empty.
    // The remaining six letters have none and are cut after four.
    QTest::newRow("leading blank gives an empty line") << " abcdef" << 4 << QStringList{"", "abcd", "ef"};
}

void TestArgParser::wrapping()
{
    QFETCH(QString, text);
    QFETCH(int, width);
    QTEST(wrapUsageText(text, width), "lines");
}

void TestArgParser::indentedLinesWrapUnderThemselves_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("fits: as it is") << "    main.c:22   set a breakpoint" << 40
                                    << QStringList{"    main.c:22   set a breakpoint"};
    // Under "kyr" the continuation would read as a third usage form.
    QTest::newRow("a second usage form continues under its arguments")
        << "       kyr [OPTION...] (mpirun|mpiexec) [MPI_ARGS] PROGRAM [PROGRAM_ARGS]" << 60
        << QStringList{"       kyr [OPTION...] (mpirun|mpiexec) [MPI_ARGS] PROGRAM",
                       "           [PROGRAM_ARGS]"};
    // Four blanks, sixteen characters and a gap of six put the second column at 26. That leaves 32
    // of the 58 characters for text, enough to continue there.
    QTest::newRow("an example continues under its second column")
        << "    main.c:22,5:2:10      ... which is first triggered after 5th pass and more" << 58
        << QStringList{"    main.c:22,5:2:10      ... which is first triggered",
                       "                          after 5th pass and more"};
    // The second column starts so far right that about a dozen characters remain, so the
    // continuation goes back to the indent of four.
    QTest::newRow("too little room beside the second column: under the first")
        << "    a                                        b c d e f g h i j k l m n" << 58
        << QStringList{"    a                                        b c d e f g", "    h i j k l m n"};
    // The last blank within eight characters is the second of the pair, at index 4. Only that one
    // is dropped, so the first line keeps a trailing blank.
    QTest::newRow("no indent: plain wrapping") << "aaa  bbb ccc" << 8 << QStringList{"aaa ", "bbb ccc"};
}

void TestArgParser::indentedLinesWrapUnderThemselves()
{
    QFETCH(QString, text);
    QFETCH(int, width);
    QTEST(wrapIndentedText(text, width), "lines");
}

void TestArgParser::usageText()
{
    TableParser parser({});
    parser.setUsageHeader("\nUsage: kyr [OPTION...] PROGRAM\n");
    parser.setUsageFooter("\nPlease report bugs\n");

    // Entries whose option column is shorter than the help column continue
    // on the same line at column 22 (two blanks of indent, then column 20).
    auto entry = [](const QString &column, const QString &help) {
        return "  " + column + QString(20 - column.size(), ' ') + help + "\n";
    };
    const QString text = parser.helpText();
    // Entries are sorted by registered name, not by registration or alias: "-h, --help" stands
    // under "help", after "follow". "--console" is absent because it is registered as hidden.
    const QString expected = "\nUsage: kyr [OPTION...] PROGRAM\n"
        + entry("--debug", "include extra debug information in log file")
        + entry("--follow=TEXT", "takes the next argument's text")
        + entry("-h, --help", "display this help and exit")
        + "  --log=FILE" + QString(10, ' ') + "writes a log to FILE\n"
        + entry("--mpi[=NAME]", "run with MPI support")
        + entry("--nompi, --no-mpi", "run without MPI support")
        + entry("--odd", "unknown kind records nothing")
        + "  -n, --np, --processes=NUMPROCS\n" + QString(22, ' ') + "specify the number of MPI processes\n"
        + "\nPlease report bugs\n";
    // Comparing lists of lines makes a failure point at the first line that differs instead of
    // printing two long strings.
    QCOMPARE(text.split('\n'), expected.split('\n'));
    QCOMPARE(BaseArgParser::helpText(&parser), expected);
    QVERIFY(BaseArgParser::helpText(nullptr).isEmpty());
}

void TestArgParser::usageTextHiddenAndLongEntries()
{
    TableParser parser({});
    parser.addFlag(1, "queue", "submit through a queue", 1, 0);
    // Sorted by name alone this would come before "odd". It is expected directly after "queue",
    // the option it negates.
    parser.addFlag(1, "no-queue", "do not submit", 1, 0);
    parser.addFlag(1, "no-zzz", "negation without counterpart", 1, 0);
    parser.addOption(1, "a-very-long-option-name-that-overflows", "PLACEHOLDER",
                     "first line\nsecond line that is long enough to need wrapping at fifty-eight columns "
                     "of text", 2, 0);

    // Empty footer: nothing after the last entry's line break.
    const QString shown = parser.helpText();
    QVERIFY(shown.endsWith("  --no-queue" + QString(10, ' ') + "do not submit\n"));
    QVERIFY(!shown.contains("--console"));
    // The overlong option column gets a line to itself. The line break in the help text is kept,
    // and each of its lines is wrapped separately to the 58 characters left of 80 after the indent
    // of 22.
    QVERIFY(shown.startsWith("  --a-very-long-option-name-that-overflows=PLACEHOLDER\n"
                             "                      first line\n"
                             "                      second line that is long enough to need wrapping at\n"
                             "                      fifty-eight columns of text\n"));
    // "no-" options directly after their counterpart; the one without keeps its place.
    const int queue = shown.indexOf("  --queue ");
    // indexOf() returns -1 when nothing is found, and this has to be ruled out before the position
    // is used to cut the text.
    QVERIFY(queue >= 0);
    QVERIFY(shown.mid(queue).startsWith("  --queue" + QString(13, ' ') + "submit through a queue\n"
                                        "  --no-queue" + QString(10, ' ') + "do not submit\n"));
    QVERIFY(shown.indexOf("--no-zzz") > shown.indexOf("--no-mpi"));
    QVERIFY(shown.indexOf("--no-zzz") < shown.indexOf("--odd"));

    // An option column longer than a line wraps at 78 and continues at 58.
    TableParser wide({});
    wide.addOptionWithAliases(1, "wide", {"alias-number-one", "alias-number-two", "alias-number-three"},
                              "A-PLACEHOLDER-THAT-IS-LONG", "help", 2, 0);
    const QString wideText = wide.helpText();
    // The three aliases with their commas take 61 characters. The 33 of "--wide=..." would pass
    // 78, so they move to the next line, indented like help text.
    QVERIFY(wideText.contains("\n  --alias-number-one, --alias-number-two, --alias-number-three,\n"
                              "                      --wide=A-PLACEHOLDER-THAT-IS-LONG\n"
                              "                      help\n"));

    // Hidden options appear only while the switch is on; an empty help text
    // leaves the option column padded to the help column.
    qputenv("ORQ__SHOW_INVISIBLE_ARGUMENTS", "1");
    // The same parser shows the option now, so the switch is read when the text is built, not when
    // options are registered.
    const QString all = parser.helpText();
    QVERIFY(all.contains("\n  --console" + QString(11, ' ') + "\n"));
    // Set but with the value "off", the switch must count as off, so its mere presence in the
    // environment is not enough.
    qputenv("ORQ__SHOW_INVISIBLE_ARGUMENTS", "off");
    QVERIFY(!parser.helpText().contains("--console"));
    qunsetenv("ORQ__SHOW_INVISIBLE_ARGUMENTS");
}

// Both Q_OBJECT classes are defined in this source, so the moc output has to be included here,
// after their definitions.
CORVETH_TEST_GUILESS_MAIN(TestArgParser)
#include "tst_argparser.moc"
