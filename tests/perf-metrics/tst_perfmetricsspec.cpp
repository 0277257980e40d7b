/*
 * Checks the parser for performance event specifications through its public interface, with tables
 * of input texts and exact expected results. An accepted text must make parse return 0; its
 * events, reports and flags are then flattened to strings, so that a table row can state the
 * outcome as plain text. A rejected text must make parse return 1 and leave one complete error
 * text, compared byte for byte. The remaining tests cover what survives from one parse to the
 * next, how source locations are moved and written, and how events and aggregations are displayed.
 */
#include "profiler/data/perfmetricsspec.h"
#include "testmain.h"

#include <QTest>

#include <sstream>

// Lets the type be stored in a QVariant, which the test tables use for their cells. The macro has
// to stand outside any namespace and before the first addColumn or QFETCH with the type.
Q_DECLARE_METATYPE(PerfMetricsRequest)
Q_DECLARE_METATYPE(SpecLocation)

namespace {

// The suggestions expected in rejectedTexts_data depend on this set: adding, removing or renaming
// an entry can change which names the "did you mean" texts list.
const QStringList KnownNames = {"cycles",       "instructions",        "cache-misses", "cache-references",
                                "branch-misses", "branch-instructions", "bus-cycles",   "ref-cycles"};

// Called just for rows whose "known" column is true. Without it the spec has no list to check
// against, and rows use made-up names such as x or my_event.
void addKnownNames(PerfMetricsSpec &spec)
{
    for (const QString &name : KnownNames)
        spec.addKnownName(name.toStdString());
}

// Gives the events in stored order, separated by a space; an empty vector gives an empty string.
// The codes appear in hexadecimal and the type in decimal, so x{1/2/3,8} comes back as
// x{0x1/0x2/0x3,8}.
QString joined(const std::vector<PerfEvent> &events)
{
    QStringList texts;
    for (const PerfEvent &event : events)
        texts << QString::fromStdString(event.toString());
    return texts.join(' ');
}

// Same form for reports. The written text includes the event name as first argument, even where
// the parsed text left it to the enclosing event.
QString joined(const std::vector<ReportDefinition> &reports)
{
    QStringList texts;
    for (const ReportDefinition &report : reports)
        texts << QString::fromStdString(report.toString());
    return texts.join(' ');
}

// The flags that differ from their initial values.
QString changedFlags(const PerfMetricsSpec &spec)
{
    // The order of the tests below is the order of words in the "flags" column. A fresh spec gives
    // an empty string: not optional, inherited, pinned, and with kernel, hv and idle excluded.
    QStringList flags;
    if (spec.isOptional())
        flags << "optional";
    if (!spec.inherit())
        flags << "noinherit";
    if (!spec.pinned())
        flags << "nopinned";
    // The sense is inverted here and in the next two tests: the word appears when the exclusion
    // has been switched off, as by noexclude=kernel.
    if (!spec.excludeKernel())
        flags << "kernel";
    if (!spec.excludeHv())
        flags << "hv";
    if (!spec.excludeIdle())
        flags << "idle";
    return flags.join(' ');
}

// The end position is exclusive: columns 5 to 8 cover the three bytes 5, 6 and 7. A null file
// stands for a location without a file name.
SpecLocation location(const std::string *file, uint32_t line, uint32_t column, const std::string *endFile,
                      uint32_t endLine, uint32_t endColumn)
{
    return SpecLocation(SpecPosition(file, line, column), SpecPosition(endFile, endLine, endColumn));
}

} // namespace

// Qt Test pairs the slots by name: X_data fills the table, then X runs once for each row. The
// parsing slots build a new spec per run, so rows do not influence one another.
class PerfMetricsSpecTest : public QObject
{
    Q_OBJECT

private slots:
    void acceptedTexts_data()
    {
        // Cells are matched to columns by order and type, so a row must stream its values in
        // exactly this sequence. The text is a QByteArray because some inputs hold a NUL or a byte
        // above 0x7f; a bare literal would be taken as a QString.
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("known");
        QTest::addColumn<PerfMetricsRequest>("kind");
        QTest::addColumn<QString>("events");
        QTest::addColumn<QString>("reports");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("flags");

        // The request kind becomes Events once an event is listed. Texts with nothing but flags,
        // targets or global reports stay at None.
        const PerfMetricsRequest none = PerfMetricsRequest::None;
        const PerfMetricsRequest events = PerfMetricsRequest::Events;
        QTest::newRow("empty") << QByteArray() << false << none << "" << "" << "" << "";
        QTest::newRow("separators") << QByteArray(";;") << false << none << "" << "" << "" << "";
        QTest::newRow("line end") << QByteArray("\n") << false << none << "" << "" << "" << "";
        QTest::newRow("comments and blanks") << QByteArray("# one\n\n \t\r\n# two") << false << none << "" << ""
                                             << "" << "";
        QTest::newRow("global flag") << QByteArray("[optional]") << false << none << "" << "" << "" << "optional";
        QTest::newRow("flag and events") << QByteArray("[optional]; cycles; instructions") << false << events
                                         << "cycles instructions" << "" << "" << "optional";
        QTest::newRow("every flag") << QByteArray("[noinherit,nopinned,noexclude=kernel,noexclude=hv,noexclude=idle]")
                                    << false << none << "" << "" << "" << "noinherit nopinned kernel hv idle";
        // A flag in an event's own list still applies to the whole spec. The event shows the
        // defaults as well: the code 1 is written as 0x1 and the missing type becomes 4.
        QTest::newRow("event flag is global") << QByteArray("c{1}[optional]") << false << events << "c{0x1,4}" << ""
                                              << "" << "optional";
        QTest::newRow("help") << QByteArray("help") << false << PerfMetricsRequest::Help << "" << "" << "" << "";
        QTest::newRow("list") << QByteArray("list") << false << PerfMetricsRequest::List << "" << "" << "" << "";
        QTest::newRow("avail") << QByteArray("avail") << false << PerfMetricsRequest::Avail << "" << "" << "" << "";
        QTest::newRow("default") << QByteArray("default") << false << PerfMetricsRequest::Default << "" << "" << ""
                                 << "";
        // Both this word and "disable" give the same result as an empty text, and neither is taken
        // as an event name.
        QTest::newRow("none") << QByteArray("none") << false << none << "" << "" << "" << "";
        QTest::newRow("disable") << QByteArray("disable") << false << none << "" << "" << "" << "";
        QTest::newRow("template with target") << QByteArray("template[target='x',report(a,min,max,e)]") << false
                                              << PerfMetricsRequest::Template << "" << "report(a,min,max,e)" << "x"
                                              << "";
        QTest::newRow("codes, raw type") << QByteArray("cycles{0x3c}") << false << events << "cycles{0x3c,4}" << ""
                                         << "" << "";
        // The name hw gives type 0, whereas the row above, without a type, gives 4, the same as
        // raw.
        QTest::newRow("named type") << QByteArray("cycles{0x3c,hw}") << false << events << "cycles{0x3c,0}" << ""
                                    << "" << "";
        QTest::newRow("three codes, numeric type") << QByteArray("x{1/2/3,8}") << false << events
                                                   << "x{0x1/0x2/0x3,8}" << "" << "" << "";
        // A comma with nothing after it counts as a missing type, so the default 4 applies again.
        QTest::newRow("empty type") << QByteArray("x{1,}") << false << events << "x{0x1,4}" << "" << "" << "";
        QTest::newRow("leading zero is decimal") << QByteArray("x{007}") << false << events << "x{0x7,4}" << ""
                                                 << "" << "";
        // The line end separates items just as a semicolon does. The report has three arguments,
        // so its event name comes from the event that carries the list.
        QTest::newRow("target, then event with report")
            << QByteArray("[target='myhost-cpu']\nmy_event{0x3c/0x1,raw}[report(max,mean,lines)]") << false
            << events << "my_event{0x3c/0x1,4}" << "report(my_event,max,mean,lines)" << "myhost-cpu" << "";
        // Known names are matched without regard to case and the event takes the known spelling,
        // but the report keeps the name as it stood in the text.
        QTest::newRow("report names the event as written") << QByteArray("CYCLES[report(sum,min,x)]") << true
                                                           << events << "cycles" << "report(CYCLES,sum,min,x)" << ""
                                                           << "";
        // With four arguments the first one names the event, which makes a report possible outside
        // an event. It adds no event, so the kind remains None.
        QTest::newRow("four-argument report in a global list") << QByteArray("[report(cycles,sum,min,y)]") << false
                                                               << none << "" << "report(cycles,sum,min,y)" << ""
                                                               << "";
        // An empty target leaves room for a later one. Two non-empty targets are an error, see
        // "second target" in rejectedTexts_data.
        QTest::newRow("empty target does not count") << QByteArray("[target=''];[target='b']") << false << none
                                                     << "" << "" << "b" << "";
        // A longer word or another case is an ordinary name, and hw is a type just inside the
        // braces. Names may also contain colons, dots and hyphens.
        QTest::newRow("keywords only whole") << QByteArray("helpx\nHelp\nhw\nmin:max.x-y") << false << events
                                             << "helpx Help hw min:max.x-y" << "" << "" << "";
        QTest::newRow("case of a known name") << QByteArray("CYCLES;Bus-Cycles") << true << events
                                              << "cycles bus-cycles" << "" << "" << "";
        // The explicit length 9 is six letters, the NUL and two dollar signs. Without it the array
        // would end at the NUL, and the row could not show that the invalid characters behind it
        // are ignored.
        QTest::newRow("text ends at NUL") << QByteArray("cycles\0$$", 9) << false << events << "cycles" << "" << ""
                                          << "";
    }

    void acceptedTexts()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, known);
        PerfMetricsSpec spec;
        if (known)
            addKnownNames(spec);
        // A failed QCOMPARE leaves the function, so the values below are examined only after a
        // successful parse.
        QCOMPARE(spec.parse(text.toStdString()), 0);
        QCOMPARE(QString::fromStdString(spec.errorText()), QString());
        QTEST(spec.requestKind(), "kind");
        QTEST(joined(spec.events()), "events");
        QTEST(joined(spec.reports()), "reports");
        QTEST(QString::fromStdString(spec.target()), "target");
        QTEST(changedFlags(spec), "flags");
    }

    // Each failing text gives one error: its location and message, the
    // quoted line and the marker under the offending bytes.
    void rejectedTexts_data()
    {
        // The quoted line starts with eight characters, six blanks, a bar and a blank, so the
        // marker for column c is indented by 8 + c - 1. For "help;" the error is in column 5,
        // which gives 12 blanks before the caret. Further offending bytes are marked with tildes.
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("known");
        QTest::addColumn<QString>("errorText");

        QTest::newRow("command then separator")
            << QByteArray("help;") << false
            << "1.5: syntax error, unexpected ;, expecting end of file\n      | help;\n            ^\n";
        QTest::newRow("command then attributes")
            << QByteArray("help[optional]") << false
            << "1.5: syntax error, unexpected [, expecting end of file\n      | help[optional]\n            ^\n";
        QTest::newRow("type names are case-sensitive")
            << QByteArray("x{1,HW}") << false
            << "1.5-6: unsupported event type, expected one of (PERF_TYPE_HARDWARE, PERF_TYPE_HW_CACHE, "
               "PERF_TYPE_RAW, PERF_TYPE_SOFTWARE, cache, hw, raw, sw)\n      | x{1,HW}\n            ^~\n";
        QTest::newRow("four codes")
            << QByteArray("x{1/2/3/4}") << false
            << "1.8: syntax error, unexpected /, expecting \",\" or }\n      | x{1/2/3/4}\n               ^\n";
        QTest::newRow("0x without digits")
            << QByteArray("x{0x}") << false
            << "1.4: syntax error, unexpected identifier, expecting \",\" or }\n      | x{0x}\n           ^\n";
        QTest::newRow("upper-case 0X")
            << QByteArray("x{0X10}") << false
            << "1.4-6: syntax error, unexpected identifier, expecting \",\" or }\n      | x{0X10}\n           ^~~\n";
        // The error lies in column 4, behind the last of three characters, so the line is quoted
        // but no marker follows.
        QTest::newRow("unexpected end of file")
            << QByteArray("x{1") << false
            << "1.4: syntax error, unexpected end of file, expecting \",\" or }\n      | x{1\n";
        QTest::newRow("names separated by a space")
            << QByteArray("cycles instructions") << false
            << "1.8-19: syntax error, unexpected identifier, expecting end of file\n      | cycles instructions\n"
               "               ^~~~~~~~~~~~\n";
        QTest::newRow("names separated by a comma")
            << QByteArray("cycles,instructions") << false
            << "1.7: syntax error, unexpected \",\", expecting end of file\n      | cycles,instructions\n"
               "              ^\n";
        QTest::newRow("empty attribute list")
            << QByteArray("[]") << false << "1.2: syntax error, unexpected ]\n      | []\n         ^\n";
        QTest::newRow("unknown exclusion")
            << QByteArray("[noexclude=user]") << false
            << "1.12-15: syntax error, unexpected identifier, expecting kernel or hv or idle\n"
               "      | [noexclude=user]\n                   ^~~~\n";
        // A report takes sum as its first aggregation but not as its second. The marked word in
        // columns 19 to 21 is the second one.
        QTest::newRow("sum is no aggregation")
            << QByteArray("cycles[report(sum,sum,x)]") << false
            << "1.19-21: syntax error, unexpected sum, expecting min or max or mean\n"
               "      | cycles[report(sum,sum,x)]\n                          ^~~\n";
        QTest::newRow("keyword as an event")
            << QByteArray("kernel") << false
            << "1.1-6: syntax error, unexpected kernel, expecting end of file\n      | kernel\n        ^~~~~~\n";
        QTest::newRow("line end after a command")
            << QByteArray("help\n") << false
            << "2.1: syntax error, unexpected \"\\n\", expecting end of file\n";
        QTest::newRow("invalid character")
            << QByteArray("a$") << false << "1.2: invalid character: $\n      | a$\n         ^\n";
        // Built with fromLatin1 so that the byte 0x80 becomes one character, the same conversion
        // that rejectedTexts applies to the actual text. The default conversion of a literal reads
        // UTF-8, where a lone 0x80 is malformed.
        QTest::newRow("byte above 0x7f") << QByteArray("a\x80") << false
                                         << QString::fromLatin1("1.2: invalid character: \x80\n      | a\x80\n         ^\n");
        // A quoted string that cannot be matched as a whole is reported at its opening quote in
        // column 9, not at the comma. The unclosed string below behaves alike.
        QTest::newRow("string with a comma")
            << QByteArray("[target='a,b']") << false
            << "1.9: invalid character: '\n      | [target='a,b']\n                ^\n";
        QTest::newRow("unclosed string")
            << QByteArray("[target='ab") << false
            << "1.9: invalid character: '\n      | [target='ab\n                ^\n";
        // This is 2 to the power of 64, one more than an unsigned 64-bit integer holds. The
        // hexadecimal row below has the same value, a 1 followed by sixteen zeros.
        QTest::newRow("decimal beyond 64 bits")
            << QByteArray("x{18446744073709551616}") << false
            << "1.3-22: integer is out of range: 18446744073709551616\n      | x{18446744073709551616}\n"
               "          ^~~~~~~~~~~~~~~~~~~~\n";
        QTest::newRow("hexadecimal beyond 64 bits")
            << QByteArray("x{0x10000000000000000}") << false
            << "1.3-21: integer is out of range: 0x10000000000000000\n      | x{0x10000000000000000}\n"
               "          ^~~~~~~~~~~~~~~~~~~\n";
        QTest::newRow("second target")
            << QByteArray("[target='a'];[target='b']") << false
            << "1.15-20: 'target' can not be specified multiple times\n      | [target='a'];[target='b']\n"
               "                      ^~~~~~\n";
        QTest::newRow("target of an event")
            << QByteArray("cycles[target='a']") << false
            << "1.8-13: 'target' can only be used as a global attribute, it can not be associated with a specific "
               "event\n      | cycles[target='a']\n               ^~~~~~\n";
        QTest::newRow("target needs a string")
            << QByteArray("[target=abc]") << false
            << "1.9-11: syntax error, unexpected identifier, expecting string\n      | [target=abc]\n"
               "                ^~~\n";
        // There is no event to take the name from, so the three-argument form fails. The error
        // points at the first argument, where the four-argument form has the event name.
        QTest::newRow("report outside an event")
            << QByteArray("[report(min,mean,x)]") << false
            << "1.9-11: expected event name\n      | [report(min,mean,x)]\n                ^~~\n";
        QTest::newRow("one suggestion")
            << QByteArray("cylces") << true
            << "1.1-6: unknown event 'cylces', did you mean cycles?\n      | cylces\n        ^~~~~~\n";
        // Counting single-character insertions, deletions and replacements, branch is 6 steps from
        // cycles, 7 from branch-misses, 8 from bus-cycles and 9 from ref-cycles. The other known
        // names need at least 11, and the expected list stops before that gap.
        QTest::newRow("suggestions one step apart")
            << QByteArray("branch") << true
            << "1.1-6: unknown event 'branch', did you mean cycles, branch-misses, bus-cycles or ref-cycles?\n"
               "      | branch\n        ^~~~~~\n";
        QTest::newRow("unknown after a known event")
            << QByteArray("cycles;foo") << true
            << "1.8-10: unknown event 'foo', did you mean cycles?\n      | cycles;foo\n               ^~~\n";
        // Although the attribute list follows, the error location covers just the name in columns
        // 1 to 3.
        QTest::newRow("named event checked after its list")
            << QByteArray("foo[optional]") << true
            << "1.1-3: unknown event 'foo', did you mean cycles?\n      | foo[optional]\n        ^~~\n";
        // The comment line counts towards the line number, and only the line with the error is
        // quoted.
        QTest::newRow("error in line 3")
            << QByteArray("cycles\n# note\nfo$\nlast") << false
            << "3.3: invalid character: $\n      | fo$\n          ^\n";
    }

    void rejectedTexts()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, known);
        PerfMetricsSpec spec;
        if (known)
            addKnownNames(spec);
        QCOMPARE(spec.parse(text.toStdString()), 1);
        // Latin-1 maps each byte to one character, so bytes that are not valid UTF-8 can still be
        // compared.
        QTEST(QString::fromLatin1(QByteArray::fromStdString(spec.errorText())), "errorText");
    }

    // What the productions recorded before the error stays; an event whose
    // production did not complete is not added. The next parse starts afresh.
    void failedParseKeepsEarlierItemsAndNextParseStartsAfresh()
    {
        PerfMetricsSpec spec;
        // The flag and event a are complete before the error. The report of b is recorded while
        // its list is read; then the target, not permitted on an event, stops the parse before b
        // itself is added.
        QCOMPARE(spec.parse("[noinherit];a{1};b[report(max,max,e),target='t']"), 1);
        QCOMPARE(joined(spec.events()), QStringLiteral("a{0x1,4}"));
        QCOMPARE(joined(spec.reports()), QStringLiteral("report(b,max,max,e)"));
        QVERIFY(!spec.inherit());
        // The name of the unfinished event is still set after the failure; a completed parse
        // clears it, as the last check below shows.
        QCOMPARE(spec.currentEventName(), std::string("b"));

        QCOMPARE(spec.parse("[target='u'];c[report(min,min,y)]"), 0);
        QCOMPARE(spec.errorText(), std::string());
        QCOMPARE(spec.target(), std::string("u"));
        // The noinherit of the failed text is gone: flags return to their initial values along
        // with the lists.
        QVERIFY(spec.inherit());
        QCOMPARE(joined(spec.events()), QStringLiteral("c"));
        QCOMPARE(joined(spec.reports()), QStringLiteral("report(c,min,min,y)"));
        QCOMPARE(spec.currentEventName(), std::string());
    }

    void fileNameInLocations()
    {
        PerfMetricsSpec spec;
        QCOMPARE(spec.parse("cycles\nx$", "my.spec"), 1);
        QCOMPARE(spec.errorText(), std::string("my.spec:2.2: invalid character: $\n      | x$\n         ^\n"));
        // The file name belongs to one call. Parsing again without it must not show my.spec.
        QCOMPARE(spec.parse("x$"), 1);
        QCOMPARE(toString(spec.errorLocation()), std::string("1.2"));
    }

    void writtenLocations_data()
    {
        QTest::addColumn<SpecLocation>("location");
        QTest::addColumn<QString>("text");
        // Static, because the rows are used after this function has returned and the locations are
        // built from pointers to these strings.
        static const std::string mine("my.spec");
        static const std::string other("other.spec");
        static const std::string mineAgain("my.spec");
        QTest::newRow("three bytes") << location(nullptr, 1, 5, nullptr, 1, 8) << "1.5-7";
        QTest::newRow("one byte") << location(nullptr, 1, 2, nullptr, 1, 3) << "1.2";
        // With begin and end equal, subtracting one from the end would give 1.9-8, so just the
        // start is written.
        QTest::newRow("empty") << location(nullptr, 1, 9, nullptr, 1, 9) << "1.9";
        QTest::newRow("with file") << location(&mine, 1, 5, &mine, 1, 8) << "my.spec:1.5-7";
        // The two strings are different objects with equal content: file names are compared by
        // value, not by pointer, and the end file is left out.
        QTest::newRow("same file name") << location(&mine, 1, 5, &mineAgain, 1, 8) << "my.spec:1.5-7";
        QTest::newRow("over lines") << location(nullptr, 1, 5, nullptr, 3, 2) << "1.5-3.1";
        QTest::newRow("end in another file") << location(&mine, 1, 5, &other, 1, 8) << "my.spec:1.5-other.spec:1.7";
        // The columns are unsigned, so an end column of 0 is written as it is; one less would wrap
        // around.
        QTest::newRow("end column 0") << location(nullptr, 1, 1, nullptr, 2, 0) << "1.1-2.0";
    }

    void writtenLocations()
    {
        QFETCH(SpecLocation, location);
        QTEST(QString::fromStdString(toString(location)), "text");
    }

    void locationMoves()
    {
        SpecLocation moved;
        // A new location is empty at 1.1. Advancing moves the end alone, to column 5, which is
        // written as the last covered column, 4.
        moved.columns(4);
        QCOMPARE(toString(moved), std::string("1.1-4"));
        // Column 5 less 10 would be below the first column, so the end stops at 1.
        moved.columns(-10);
        QCOMPARE(moved.end.column, 1u);
        moved.columns(3);
        // Moving by lines also puts the end column back to 1; the step before had taken it to 4.
        moved.lines(2);
        QCOMPARE(moved.end.line, 3u);
        QCOMPARE(moved.end.column, 1u);
        // Makes the location empty at its end, ready to cover the next piece of text.
        moved.step();
        QCOMPARE(moved.begin, moved.end);
    }

    void displayForms_data()
    {
        QTest::addColumn<bool>("specified");
        QTest::addColumn<quint64>("type");
        QTest::addColumn<quint64>("config1");
        QTest::addColumn<QString>("display");
        // The code set in displayForms is 0x3c, shown here in decimal as 60. Type 4 is left out,
        // types 0, 1 and 3 get short names, and another type such as 8 appears as a number.
        QTest::newRow("raw") << true << quint64(4) << quint64(0) << "name{60}";
        QTest::newRow("hw") << true << quint64(0) << quint64(0) << "name{60,hw}";
        QTest::newRow("sw") << true << quint64(1) << quint64(0) << "name{60,sw}";
        QTest::newRow("cache") << true << quint64(3) << quint64(0) << "name{60,cache}";
        QTest::newRow("unnamed type") << true << quint64(8) << quint64(0) << "name{60,8}";
        QTest::newRow("second code not shown") << true << quint64(4) << quint64(7) << "name{60}";
        // The event has no code set, so the type and config1 cells of this row are not used.
        QTest::newRow("unspecified") << false << quint64(0) << quint64(0) << "name";
    }

    void displayForms()
    {
        QFETCH(bool, specified);
        QFETCH(quint64, type);
        QFETCH(quint64, config1);
        PerfMetricsSpec spec;
        PerfEvent event("name");
        // Without setCode the event consists of its name alone. The third code is 9 in the other
        // rows and does not appear in the expected texts, just like the second.
        if (specified)
            event.setCode(type, 0x3c, config1, 9);
        QTEST(QString::fromStdString(spec.displayForm(event)), "display");
    }

    void aggregationNames()
    {
        using namespace morvane::CpuMetricParserTypes;
        std::ostringstream out;
        // The aggregation value 3 has no name and writes nothing; the bar right after the blank
        // makes that visible.
        out << QuilletLineSampleValue::Sum << ' ' << QuilletLineAggregation::Mean << ' '
            << static_cast<QuilletLineAggregation>(3) << '|';
        QCOMPARE(out.str(), std::string("sum mean |"));
        // The numbers are enumeration values of two different types: 3 is sum as a sample value, 2
        // is mean as an aggregation.
        QCOMPARE(ReportDefinition("e", 3, 2, "x").toString(), std::string("report(e,sum,mean,x)"));
    }
};

// The class is declared in a source file, so the moc output included below has to come after it;
// that output defines the meta-object through which Qt Test finds the slots.
CORVETH_TEST_APPLESS_MAIN(PerfMetricsSpecTest)
#include "tst_perfmetricsspec.moc"
