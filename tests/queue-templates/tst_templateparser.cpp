// Queue templates: the tags a script uses, the parameters its comment lines
// define, its header settings and the automatic-launch flag, over small
// templates written by the test and read through the local portal.

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "config/templateparser.h"
#include "portal/portal.h"
#include "portal/portalservices.h"
#include "testmain.h"

namespace {

// "name=value" pairs of one definition in key order, joined by ";".
QString describe(const TemplateParser::Attributes &attributes)
{
    QStringList pairs;
    for (auto it = attributes.constBegin(); it != attributes.constEnd(); ++it)
        pairs << it.key() + QLatin1Char('=') + it.value();
    return pairs.join(QLatin1Char(';'));
}

QStringList describe(const QList<TemplateParser::Attributes> &definitions)
{
    QStringList result;
    for (const TemplateParser::Attributes &attributes : definitions)
        result << describe(attributes);
    return result;
}

} // namespace

// The tests build their own parser, because a parser keeps what earlier parses found; only the
// temporary directory is shared between them.
class TestTemplateParser : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void parsesTemplates_data();
    void parsesTemplates();
    void headerSettings_data();
    void headerSettings();
    void environmentReplacesDefaults();
    void secondParseAddsToTheFirst();
    void readsFilesThroughThePortal();

private:
    QString writeTemplate(const QString &name, const QString &text);
    QTemporaryDir m_dir;
};

// Qt Test runs this once before the other slots, and a failed check here stops them from running.
// The local portal has to exist before a test calls parseFile().
void TestTemplateParser::initTestCase()
{
    QVERIFY(m_dir.isValid());
    Portal::localPortal(true);
    QVERIFY(Portal::instance());
}

// Returns the full path, or an empty string when the file cannot be opened. The QFile closes as it
// goes out of scope, so the text is flushed before the caller parses it.
QString TestTemplateParser::writeTemplate(const QString &name, const QString &text)
{
    const QString path = m_dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write(text.toUtf8());
    return path;
}

void TestTemplateParser::parsesTemplates_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("tags");
    QTest::addColumn<QStringList>("definitions");
    QTest::addColumn<bool>("autoLaunch");

    // WALL_TAG counts because "#PBS" has no blank after the hash. PROGRAM_TAG comes last, since
    // its mention in the remark is skipped and its first counted use is on the mpirun line.
    // Neither "##" line adds QUEUE_TAG as a tag or a definition.
    QTest::newRow("directives count, remarks do not")
        << "#!/bin/sh\n#PBS -l walltime=WALL_TAG\n# runs PROGRAM_TAG on the nodes\n"
           "## QUEUE_TAG: {label=Queue}\n##PBS -q QUEUE_TAG\nmpirun -np NUM_PROCS_TAG PROGRAM_TAG\n"
        << QStringList{"WALL_TAG", "NUM_PROCS_TAG", "PROGRAM_TAG"} << QStringList() << false;
    QTest::newRow("a blank before the hash makes no comment")
        << "  # runs A_TAG\n" << QStringList{"A_TAG"} << QStringList() << false;
    // The first line is a comment and gives nothing. The second is none, yet the hash touching
    // B_TAG keeps that word out, so C_TAG alone is left.
    QTest::newRow("a tab after the hash makes a comment")
        << "#\tA_TAG\n#B_TAG and C_TAG\n" << QStringList{"C_TAG"} << QStringList() << false;
    // The "x" joins two names into one long tag. XNUM_TAGS goes on after "_TAG", a bare _TAG has
    // no name before it, and B_TAG is listed once despite its two uses.
    QTest::newRow("words, boundaries and repeats")
        << "x NUM_NODES_TAGxPROCS_PER_NODE_TAG y\nXNUM_TAGS a-B_TAG. B_TAG\n_TAG\n"
        << QStringList{"NUM_NODES_TAGxPROCS_PER_NODE_TAG", "B_TAG"} << QStringList() << false;
    // Here the definition follows the use and in the next row it precedes it; the tag is hidden
    // both times, so the order of the lines does not matter.
    QTest::newRow("optional definition hides a used tag")
        << "run WALL_TAG QUEUE_TAG\n# WALL_TAG: {optional}\n" << QStringList{"QUEUE_TAG"}
        << QStringList{"optional=;tag=WALL_TAG"} << false;
    // Presence decides, not the value: even "optional=no" takes WALL_TAG off the list.
    QTest::newRow("optional with a value hides it too")
        << "# WALL_TAG: {optional=no}\nrun WALL_TAG\n" << QStringList()
        << QStringList{"optional=no;tag=WALL_TAG"} << false;
    QTest::newRow("definition without optional keeps it")
        << "# WALL_TAG: {label=Wall time, default=1:00}\nrun WALL_TAG\n" << QStringList{"WALL_TAG"}
        << QStringList{"default=1:00;label=Wall time;tag=WALL_TAG"} << false;
    QTest::newRow("blanks around equals stay in name and value")
        << "# Q_TAG: {label = Queue}\n" << QStringList() << QStringList{"label = Queue;tag=Q_TAG"} << false;
    // Quotes are removed when they enclose the whole value, as in the label. In the options they
    // enclose one piece only, so they stay for the later split at "|".
    QTest::newRow("quoted comma stays in one attribute")
        << "# Q_TAG: {type=select, options=\"a,b\"|c, label=\"Queue, main\"}\n" << QStringList()
        << QStringList{"label=Queue, main;options=\"a,b\"|c;tag=Q_TAG;type=select"} << false;
    QTest::newRow("empty pieces kept")
        << "# Q_TAG: {a,,b,}\n" << QStringList() << QStringList{"=;a=;b=;tag=Q_TAG"} << false;
    QTest::newRow("a trailing comma adds no piece")
        << "# Q_TAG: {a, b,}\n" << QStringList() << QStringList{"a=;b=;tag=Q_TAG"} << false;
    QTest::newRow("a written tag attribute is replaced")
        << "# Q_TAG: {tag=OTHER}\n" << QStringList() << QStringList{"tag=Q_TAG"} << false;
    // Within one pair of braces the last "label" wins, while the second line makes a definition of
    // its own rather than changing the first.
    QTest::newRow("later attribute replaces, duplicates kept")
        << "# Q_TAG: {label=a, label=b}\n# Q_TAG: {}\n" << QStringList()
        << QStringList{"label=b;tag=Q_TAG", "tag=Q_TAG"} << false;
    // The line is no comment, so NODES_TAG is also a used tag; in "# Q_TAG: {...}" lines the name
    // is not counted as a use.
    QTest::newRow("name is the word after the last blank; a directive's tags count")
        << "#SBATCH NODES_TAG: {label=Nodes}\n" << QStringList{"NODES_TAG"}
        << QStringList{"label=Nodes;tag=NODES_TAG"} << false;
    QTest::newRow("no blank after the hash: the hash is in the name")
        << "#N_TAG: {label=x}\n" << QStringList() << QStringList{"label=x;tag=#N_TAG"} << false;
    QTest::newRow("a name with a dollar defines nothing")
        << "# $Q_TAG: {label=x}\n" << QStringList() << QStringList() << false;
    QTest::newRow("no closing brace defines nothing")
        << "# Q_TAG: {label=x\n" << QStringList() << QStringList() << false;
    // Inside the open quote the comma does not split, so the braces give one attribute whose value
    // keeps the quote.
    QTest::newRow("unclosed quote runs to the brace")
        << "# Q_TAG: {label=\"a,b}\n" << QStringList() << QStringList{"label=\"a,b;tag=Q_TAG"} << false;
    QTest::newRow("automatic launch in the body")
        << "AUTO_LAUNCH_TAG\n" << QStringList{"AUTO_LAUNCH_TAG"} << QStringList() << true;
    // The tag list is empty and the flag is still true, so the flag must not be derived from the
    // filtered list.
    QTest::newRow("automatic launch marked optional still counts")
        << "AUTOMATIC_LAUNCH_TAG\n# AUTOMATIC_LAUNCH_TAG: {optional}\n" << QStringList()
        << QStringList{"optional=;tag=AUTOMATIC_LAUNCH_TAG"} << true;
    // A comment line of the form "# key: value" has the tags of its value counted, unlike a remark
    // such as "# runs PROGRAM_TAG".
    QTest::newRow("automatic launch only in a header value")
        << "# run: AUTOMATIC_LAUNCH_TAG\n" << QStringList{"AUTOMATIC_LAUNCH_TAG"} << QStringList() << true;
    QTest::newRow("carriage returns are line ends")
        << "run A_TAG\r\n# Q_TAG: {label=x}\r\n" << QStringList{"A_TAG"} << QStringList{"label=x;tag=Q_TAG"}
        << false;
    QTest::newRow("empty template") << "" << QStringList() << QStringList() << false;
}

void TestTemplateParser::parsesTemplates()
{
    QFETCH(QString, text);
    QFETCH(QStringList, tags);
    QFETCH(QStringList, definitions);
    QFETCH(bool, autoLaunch);

    TemplateParser parser;
    parser.parseText(text);
    QCOMPARE(parser.tags(), tags);
    QCOMPARE(describe(parser.definitions()), definitions);
    QCOMPARE(parser.isAutoLaunch(), autoLaunch);
}

void TestTemplateParser::headerSettings_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("tags");

    QTest::newRow("command with a tag")
        << "# cancel: scancel JOB_ID_TAG\n" << "cancel" << "scancel JOB_ID_TAG" << QStringList{"JOB_ID_TAG"};
    QTest::newRow("quoted value") << "# job regexp: \"(\\d+)\"\n" << "job regexp" << "(\\d+)" << QStringList();
    QTest::newRow("a later line replaces") << "# submit: qsub\n# submit:  sbatch \n" << "submit" << "sbatch"
                                           << QStringList();
    QTest::newRow("key starts at its first letter")
        << "  #  -- display: qstat\n" << "display" << "qstat" << QStringList();
    // The split is at the first colon: "SBATCH --time=00" is the key and "10:00" the value, with
    // the second colon left in it.
    QTest::newRow("batch directive with a colon") << "#SBATCH --time=00:10:00\n" << "SBATCH --time=00"
                                                  << "10:00" << QStringList();
    QTest::newRow("key without a letter records nothing") << "# 12: x\n" << "12" << "<none>" << QStringList();
    QTest::newRow("a remark line records nothing") << "## submit: qsub\n" << "submit" << "<none>"
                                                   << QStringList();
    QTest::newRow("a colon before the hash is no header") << "a: b # c\n" << "a" << "<none>" << QStringList();
}

void TestTemplateParser::headerSettings()
{
    QFETCH(QString, text);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QStringList, tags);

    TemplateParser parser;
    parser.parseText(text);
    QCOMPARE(parser.headerValue(key, QStringLiteral("<none>")), value);
    QCOMPARE(parser.tags(), tags);
    QVERIFY(parser.definitions().isEmpty());
}

// A set variable replaces the written default even when it is empty, and gives one to a tag that
// has none. TPL_UNSET_TAG has no variable and takes "later", the last of its two written defaults;
// TPL_PLAIN_TAG has neither and gets no key.
void TestTemplateParser::environmentReplacesDefaults()
{
    qputenv("TPL_EMPTY_TAG", QByteArray(""));
    qputenv("TPL_SET_TAG", QByteArray("from environment"));
    qunsetenv("TPL_UNSET_TAG");
    TemplateParser parser;
    parser.parseText(QStringLiteral("# TPL_EMPTY_TAG: {default=written}\n"
                                    "# TPL_SET_TAG: {label=Set}\n"
                                    "# TPL_UNSET_TAG: {default=written}\n"
                                    "# TPL_PLAIN_TAG: {label=No default}\n"
                                    "# TPL_UNSET_TAG: {default=later}\n"));
    // The variables go before the first check, since a failing QCOMPARE leaves the function at
    // once and would carry them into later tests. The values checked below were therefore picked
    // up during parseText().
    qunsetenv("TPL_EMPTY_TAG");
    qunsetenv("TPL_SET_TAG");

    const QMap<QString, QString> defaults = parser.defaults();
    QCOMPARE(defaults.keys(), (QStringList{"TPL_EMPTY_TAG", "TPL_SET_TAG", "TPL_UNSET_TAG"}));
    QCOMPARE(defaults.value("TPL_EMPTY_TAG"), QString());
    QCOMPARE(defaults.value("TPL_SET_TAG"), QStringLiteral("from environment"));
    QCOMPARE(defaults.value("TPL_UNSET_TAG"), QStringLiteral("later"));
    // Definitions keep their own text: index 2 is the first TPL_UNSET_TAG line, untouched by the
    // later one.
    QCOMPARE(parser.definitions().at(2).value("default"), QStringLiteral("written"));
}

// Parsing adds to what is held: definitions are appended, giving 2, while tags already listed are
// not repeated.
void TestTemplateParser::secondParseAddsToTheFirst()
{
    const QString text = QStringLiteral("AUTO_LAUNCH_TAG A_TAG\n# Q_TAG: {label=x}\n# submit: qsub\n");
    TemplateParser parser;
    parser.parseText(text);
    parser.parseText(text);
    QCOMPARE(parser.definitions().size(), 2);
    QCOMPARE(parser.tags(), (QStringList{"AUTO_LAUNCH_TAG", "A_TAG"}));
    QVERIFY(parser.isAutoLaunch());
    // The automatic-launch flag is the last parse's.
    parser.parseText(QStringLiteral("B_TAG\n"));
    QVERIFY(!parser.isAutoLaunch());
    QCOMPARE(parser.tags(), (QStringList{"AUTO_LAUNCH_TAG", "A_TAG", "B_TAG"}));
    QCOMPARE(parser.headerValue("submit"), QStringLiteral("qsub"));
}

// Q_TAG is listed because of the "#PBS" line; its definition is a comment and would not count as a
// use.
void TestTemplateParser::readsFilesThroughThePortal()
{
    const QString path = writeTemplate(QStringLiteral("job.qtf"), QStringLiteral("# submit: qsub\n"
                                                                                 "# Q_TAG: {default=short}\n"
                                                                                 "#PBS -q Q_TAG\nrun NUM_PROCS_TAG\n"));
    QVERIFY(!path.isEmpty());
    TemplateParser parser;
    QVERIFY(parser.parseFile(path));
    QCOMPARE(parser.tags(), (QStringList{"Q_TAG", "NUM_PROCS_TAG"}));
    QCOMPARE(parser.defaults().value("Q_TAG"), QStringLiteral("short"));
    QCOMPARE(parser.headerValue("submit"), QStringLiteral("qsub"));

    // A file that cannot be read leaves what the parser held.
    QVERIFY(!parser.parseFile(m_dir.filePath(QStringLiteral("missing.qtf"))));
    QVERIFY(!parser.parseFile(m_dir.path()));
    QCOMPARE(parser.tags(), (QStringList{"Q_TAG", "NUM_PROCS_TAG"}));
    QCOMPARE(parser.definitions().size(), 1);
}

CORVETH_TEST_GUILESS_MAIN(TestTemplateParser)
CORVETH_TEST_SERVICES(TestTemplateParser, registerPortalServices();)
#include "tst_templateparser.moc"
