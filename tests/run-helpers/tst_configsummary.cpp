// The summary of the launch configuration: the debugger's lines for the
// cases a user meets (no MPI, an MPI job, "auto", memory debugging, the
// verbose block), the aligned text, and the XML "item" form written and
// read back.

#include "configtestsupport.h"
#include "testmain.h"
#include "testsupport.h"

#include "config/interactivetoolargparser.h"
#include "config/kyrconfig.h"
#include "debugger/gui/sessiondialogs/debuggerconfigsummary.h"
#include "portal/portalservices.h"

#include <QTest>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <memory>

namespace ConfigSummaryTesting {

// Parser fed with fixed options instead of a real command line. Its two overrides let a test
// decide what the summary sees: it always counts as interactive, and the session file is whatever
// the test last stored in the public member, read anew on each call.
class SummaryParser : public InteractiveToolArgParser
{
public:
    explicit SummaryParser(const QStringList &options)
        : InteractiveToolArgParser(QStringList{QStringLiteral("/inst/libexec/corveth.bin")} + options, 0)
    {
        // Runs in the constructor body, when the overrides above are already in force and the
        // session member exists but is still empty. A session name assigned later therefore
        // reaches callers of sessionFile() but not this step.
        postProcess();
    }
    bool isInteractive() const override { return true; }
    QString sessionFile() const override { return session; }
    QString session;
};

// Keeps order and duplicates, so comparing the result with a list checks which lines appear, how
// often and in what sequence, whatever their texts are.
QStringList labels(const QList<SummaryLine> &lines)
{
    QStringList result;
    for (const SummaryLine &line : lines)
        result << line.first;
    return result;
}

// Gives the text of the first line with that label. The marker for an absent label is not empty on
// purpose: a heading such as "Leak Report" has an empty text, and the two cases must not compare
// equal.
QString textOf(const QList<SummaryLine> &lines, const QString &label)
{
    for (const SummaryLine &line : lines)
        if (line.first == label)
            return line.second;
    return QStringLiteral("<missing>");
}

} // namespace ConfigSummaryTesting

using namespace ConfigSummaryTesting;

// Each test adjusts the config and parser that init() made for it, then asks summary() for an
// object over them and compares its lines. The text and XML tests need neither and call the static
// functions of ConfigSummary with hand-made lines.
class TestConfigSummary : public QObject
{
    Q_OBJECT

private slots:
    // Runs once, before the first init(), so every config in this class is created with the portal
    // already installed.
    void initTestCase() { ScriptedLocalPortal::install(); }

    // Runs before every test function and again before every data row, so settings made for one
    // row never leak into the next.
    void init()
    {
        m_config = std::make_unique<KyrConfig>(m_home.path() + QStringLiteral("/system.conf"),
                                               m_home.path() + QStringLiteral("/user.conf"));
        m_config->setApplicationPath(QStringLiteral("/work/a.out"));
        // The %1 is literal text and must come out unchanged in the "Debugging" line. Placeholder
        // filling that went over the already inserted arguments would replace it.
        m_config->setArguments(QStringLiteral("-x %1"));
        m_config->setWorkingDirectory(QStringLiteral("/work"));
        m_parser = std::make_unique<SummaryParser>(QStringList{});
    }
    // Runs after every test or row, also after a failed one. Summaries hold raw pointers to these
    // two objects, so a test must not keep one beyond its own body.
    void cleanup()
    {
        m_config.reset();
        m_parser.reset();
    }

    // Without MPI only the program and the MPI flag are listed; a %2 in the
    // arguments is not filled again.
    void singleProcessWithoutMpi()
    {
        // A name is set although MPI is off, to show that the switch alone decides: no
        // implementation line may appear.
        m_config->setMPIName(QStringLiteral("openmpi"));
        m_config->setMPIEnabled(false);
        const QList<SummaryLine> lines = summary(false)->lines();
        QCOMPARE(lines, (QList<SummaryLine>{{"Debugging", "/work/a.out -x %1"},
                                            {"MPI enabled", "No"},
                                            {"Memory debugging enabled", "No"}}));
    }

    void mpiJob_data()
    {
        QTest::addColumn<QString>("mpi");
        QTest::addColumn<bool>("detailed");
        QTest::addColumn<QStringList>("expected");
        QTest::addRow("named") << "openmpi" << false
                               << QStringList{"Debugging", "MPI enabled", "* MPI implementation",
                                              "* number of processes", "* number of nodes",
                                              "Memory debugging enabled"};
        // With "auto" a single unstarred "MPI implementation" line takes the place of both "MPI
        // enabled" and the starred line of the named case.
        QTest::addRow("auto") << "auto" << false
                              << QStringList{"Debugging", "MPI implementation", "* number of processes",
                                             "* number of nodes", "Memory debugging enabled"};
        // Detailed without "verbose": the MPI arguments, but no leak report,
        // files or session lines.
        QTest::addRow("detailed") << "openmpi" << true
                                  << QStringList{"Debugging", "MPI enabled", "* MPI implementation",
                                                 "* MPI arguments", "* number of processes", "* number of nodes",
                                                 "Memory debugging enabled"};
    }

    void mpiJob()
    {
        QFETCH(QString, mpi);
        QFETCH(bool, detailed);
        QFETCH(QStringList, expected);
        m_config->setMPIName(mpi);
        m_config->setMPIEnabled(true);
        // The two counts differ so that mixing up processes and nodes would show.
        m_config->setNumProcesses(16);
        m_config->setNumNodes(3);
        // The blank inside the second argument forces quoting: the list must read --bind "a b",
        // otherwise it would look like three arguments.
        m_config->setMpiArguments({QStringLiteral("--bind"), QStringLiteral("a b")});
        const QList<SummaryLine> lines = summary(detailed)->lines();
        QCOMPARE(labels(lines), expected);
        QCOMPARE(textOf(lines, QStringLiteral("* number of processes")), QStringLiteral("16"));
        // No session yet: the configured node count.
        QCOMPARE(textOf(lines, QStringLiteral("* number of nodes")), QStringLiteral("3"));
        if (mpi == QLatin1String("auto"))
            QCOMPARE(textOf(lines, QStringLiteral("MPI implementation")), QStringLiteral("Auto-Detect (openmpi)"));
        if (detailed)
            QCOMPARE(textOf(lines, QStringLiteral("* MPI arguments")), QStringLiteral("--bind \"a b\""));
    }

    void memoryDebugging_data()
    {
        QTest::addColumn<bool>("temporarilyDisabled");
        QTest::addColumn<QString>("guard");
        QTest::addColumn<bool>("threshold");
        QTest::addColumn<QList<SummaryLine>>("expected");
        // The guard option gives both side and page count: bottom with guard-pages=4 becomes "4
        // before", while top without a count, in the next row, becomes "1 after".
        QTest::addRow("bottom, four pages")
            << false << "check-guard-bottom,guard-pages=4" << true
            << QList<SummaryLine>{{"Memory debugging enabled", "Yes"}, {"* setting", "Balanced"},
                                  {"* check bounds", "4 before"}, {"* threshold enabled", "Yes"},
                                  {"* threshold percentage", "75"}};
        QTest::addRow("top") << false << "check-guard-top" << false
                             << QList<SummaryLine>{{"Memory debugging enabled", "Yes"}, {"* setting", "Balanced"},
                                                   {"* check bounds", "1 after"}};
        QTest::addRow("off") << false << "off" << false
                             << QList<SummaryLine>{{"Memory debugging enabled", "Yes"}, {"* setting", "Balanced"},
                                                   {"* check bounds", "Off"}};
        // The threshold and guard options are set here too, yet the temporary switch reduces the
        // whole block to a single "No".
        QTest::addRow("temporarily disabled") << true << "check-guard-top" << true
                                              << QList<SummaryLine>{{"Memory debugging enabled", "No"}};
    }

    void memoryDebugging()
    {
        QFETCH(bool, temporarilyDisabled);
        QFETCH(QString, guard);
        QFETCH(bool, threshold);
        QFETCH(QList<SummaryLine>, expected);
        m_config->setMPIEnabled(false);
        m_config->setMemoryDebuggingEnabled(true);
        m_config->setMemoryDebuggingTemporarilyDisabled(temporarilyDisabled);
        // The stored value is "low"; the rows expect it under the display name "Balanced".
        m_config->setMemoryDebuggingSetting(QStringLiteral("low"));
        m_config->setMemoryDebuggingGuardPageOptions(guard);
        m_config->setMemoryDebuggingThresholdEnabled(threshold);
        m_config->setMemoryDebuggingThreshold(75);
        // Drops "Debugging" and "MPI enabled", the two lines that come first when MPI is off. With
        // MPI on there would be more lines ahead and the offset would no longer fit.
        QCOMPARE(summary(false)->lines().mid(2), expected);
    }

    // "verbose" opens the leak report, files, GPU, plug-in, queue and
    // session lines, and makes the summary detailed by itself.
    void verboseWidensTheSummary()
    {
        // Replaces the parser from init(). This has to happen before summary() is called, because
        // the summary is given the pointer held at that moment.
        m_parser = std::make_unique<SummaryParser>(QStringList{QStringLiteral("--verbose")});
        m_parser->session = QStringLiteral("/work/s.session");
        m_config->setMPIName(QStringLiteral("openmpi"));
        m_config->setMPIEnabled(false);
        m_config->setSnapshotInterval(5);
        m_config->setInputFileEnabled(true);
        // Input redirection that is enabled without a file name must show as "<stdin>", not as an
        // empty text.
        m_config->setInputFile(QString());
        m_config->setPlugins({QStringLiteral("a"), QStringLiteral("b")});
        // Passes false, so the detailed state checked next can only come from the --verbose
        // option.
        const std::unique_ptr<DebuggerConfigSummary> verbose = summary(false);
        QVERIFY(verbose->isDetailed());
        const QList<SummaryLine> lines = verbose->lines();
        QCOMPARE(labels(lines),
                 (QStringList{"Debugging", "MPI enabled", "Memory debugging enabled", "Leak Report", "* top ranks",
                              "* top locations", "* top call paths", "Snapshot interval", "Input file",
                              "Working directory", "Number of OpenMP threads", "GPU debugging enabled", "Plugins",
                              "Queue enabled", "System config file", "Session file"}));
        QCOMPARE(textOf(lines, QStringLiteral("Leak Report")), QString());
        QCOMPARE(textOf(lines, QStringLiteral("* top ranks")), QStringLiteral("8"));
        QCOMPARE(textOf(lines, QStringLiteral("Snapshot interval")), QStringLiteral("5 min"));
        QCOMPARE(textOf(lines, QStringLiteral("Input file")), QStringLiteral("<stdin>"));
        QCOMPARE(textOf(lines, QStringLiteral("Number of OpenMP threads")), QStringLiteral("not set"));
        QCOMPARE(textOf(lines, QStringLiteral("Plugins")), QStringLiteral("a,b"));
        QCOMPARE(textOf(lines, QStringLiteral("Queue enabled")), QStringLiteral("No"));
        QCOMPARE(textOf(lines, QStringLiteral("System config file")), m_home.path() + QStringLiteral("/system.conf"));
        QCOMPARE(textOf(lines, QStringLiteral("Session file")), QStringLiteral("/work/s.session"));

        // The text form puts every ": " one blank after the longest label.
        const QString text = verbose->toString();
        // The longest label has 24 characters; one blank follows it at index 24, which puts the
        // colon at index 25 in every row.
        const int column = QStringLiteral("Memory debugging enabled").size() + 1;
        for (const QString &row : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            // A line with an empty text is a heading and gets no colon at all, so it is exempt
            // from the column check.
            if (row.startsWith(QLatin1String("Leak Report")))
                QVERIFY2(!row.contains(QLatin1Char(':')), qPrintable(row));
            else
                QCOMPARE(row.indexOf(QStringLiteral(": ")), column);
        }
    }

    void textForm_data()
    {
        QTest::addColumn<QList<SummaryLine>>("lines");
        QTest::addColumn<int>("maxWidth");
        QTest::addColumn<bool>("unaligned");
        QTest::addColumn<QString>("expected");
        const QList<SummaryLine> two{{"Short", "one\ntwo"}, {"Ten chars!", "x"}};
        // The longest label has 10 characters, so texts start at column 13 (10 plus " : "), and
        // the second part of a text is indented by the same 13 blanks.
        QTest::addRow("aligned, two parts")
            << two << INT_MAX << false << QStringLiteral("Short      : one\n             two\nTen chars! : x\n");
        // Without alignment the second part is indented by three blanks, not to the column where
        // "one" starts.
        QTest::addRow("unaligned") << two << INT_MAX << true << QStringLiteral("Short: one\n   two\nTen chars!: x\n");
        // The width limits the text alone, not the label: five characters of "abcdefgh" stay and "
        // ..." is added after them.
        QTest::addRow("cut") << QList<SummaryLine>{{"L", "abcdefgh"}} << 5 << false << QStringLiteral("L : abcde ...\n");
        // The heading ends in a blank without a colon, but its 11 characters still count for the
        // alignment of the line below.
        QTest::addRow("heading") << QList<SummaryLine>{{"Leak Report", ""}, {"* a", "1"}} << INT_MAX << false
                                 << QStringLiteral("Leak Report \n* a         : 1\n");
        QTest::addRow("empty") << QList<SummaryLine>{} << INT_MAX << false << QString();
    }

    void textForm()
    {
        QFETCH(QList<SummaryLine>, lines);
        QFETCH(int, maxWidth);
        QFETCH(bool, unaligned);
        QFETCH(QString, expected);
        QCOMPARE(ConfigSummary::formatSummaryLines(lines, maxWidth, unaligned), expected);
    }

    // Written and read back unchanged, but for a label whose stars no blank
    // follows: it gains the blank.
    void xmlRoundTrip()
    {
        // Leading stars become the depth and the rest the label: "** a" is depth 2 with label "a",
        // and "*" is depth 1 with an empty label.
        const QList<SummaryLine> lines{{"Working directory", "/a & <b>"},
                                       {"** a", "two\nlines"},
                                       {"*", ""},
                                       {"*x", "y"}};
        QString xml;
        QXmlStreamWriter writer(&xml);
        // The enclosing element belongs to the caller; writeSummaryLines() adds only the items
        // inside it.
        writer.writeStartElement(QStringLiteral("summary"));
        ConfigSummary::writeSummaryLines(writer, lines);
        writer.writeEndElement();
        // The line break must be written as a character reference. An XML reader turns a raw line
        // break in an attribute into a blank, and the two-part text would come back as one.
        QVERIFY(xml.contains(QStringLiteral("<item depth=\"2\" label=\"a\" text=\"two&#10;lines\"/>")));
        QVERIFY(xml.contains(QStringLiteral("<item depth=\"1\" label=\"\" text=\"\"/>")));

        QXmlStreamReader reader(xml);
        // Moves onto the enclosing element first; readSummaryLines() expects to start there and
        // reads its children.
        QVERIFY(reader.readNextStartElement());
        QList<SummaryLine> read;
        QString error;
        QVERIFY2(ConfigSummary::readSummaryLines(reader, read, &error), qPrintable(error));
        // Reading puts a blank between stars and label even when the label is empty, hence "* "
        // for the former "*".
        QCOMPARE(read, (QList<SummaryLine>{{"Working directory", "/a & <b>"},
                                           {"** a", "two\nlines"},
                                           {"* ", ""},
                                           {"* x", "y"}}));
    }

    // Whatever an item holds is passed over, not taken for the list's end.
    void xmlItemWithContent()
    {
        // The first item holds both text and a child element. The second item is only found if
        // reading skips to the first one's end tag.
        QXmlStreamReader reader(QStringLiteral("<s><item depth='0' label='a' text='b'>x<y/></item>"
                                               "<item depth='1' label='c' text='d'/></s>"));
        QVERIFY(reader.readNextStartElement());
        QList<SummaryLine> read;
        QVERIFY(ConfigSummary::readSummaryLines(reader, read));
        QCOMPARE(read, (QList<SummaryLine>{{"a", "b"}, {"* c", "d"}}));
    }

    void xmlErrors_data()
    {
        QTest::addColumn<QString>("xml");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("linesKept");
        // Lines read before the error stay in the list, so one line is kept here. In the depth
        // rows the faulty item comes first and nothing is added.
        QTest::addRow("other element") << "<s><item depth='0' label='a' text='b'/><line depth='0'/></s>"
                                       << "Expected element 'item', got element 'line'." << 1;
        QTest::addRow("bad depth") << "<s><item depth='two' label='a'/></s>"
                                   << "Could not convert depth attribute 'two' to an int" << 0;
        QTest::addRow("missing depth") << "<s><item label='a'/></s>"
                                       << "Could not convert depth attribute '' to an int" << 0;
        // The enclosing element is never closed, so the error comes from the XML reader. The null
        // string tells the test to require some message without fixing its wording.
        QTest::addRow("truncated") << "<s><item depth='0' label='a' text='b'/>" << QString() << 1;
    }

    void xmlErrors()
    {
        QFETCH(QString, xml);
        QFETCH(QString, error);
        QFETCH(int, linesKept);
        QXmlStreamReader reader(xml);
        QVERIFY(reader.readNextStartElement());
        QList<SummaryLine> read;
        QString message;
        QVERIFY(!ConfigSummary::readSummaryLines(reader, read, &message));
        // Tests for null rather than empty, because null is the mark set by the truncated row.
        if (!error.isNull())
            QCOMPARE(message, error);
        else
            QVERIFY(!message.isEmpty());
        QCOMPARE(read.size(), linesKept);
    }

private:
    // Builds a new summary over the current config and parser without taking ownership, so tests
    // finish their settings before calling it.
    std::unique_ptr<DebuggerConfigSummary> summary(bool detailed)
    {
        return std::make_unique<DebuggerConfigSummary>(m_config.get(), m_parser.get(), nullptr, nullptr, detailed);
    }

    // Lives as long as the test object, and being declared first it is destroyed after the config
    // whose file paths point into it.
    TestSupport::TemporaryHome m_home;
    std::unique_ptr<KyrConfig> m_config;
    std::unique_ptr<SummaryParser> m_parser;
};

CORVETH_TEST_SERVICES(TestConfigSummary, registerPortalServices();)
CORVETH_TEST_GUILESS_MAIN(TestConfigSummary)

#include "tst_configsummary.moc"
