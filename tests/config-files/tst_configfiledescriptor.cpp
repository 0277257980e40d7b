// Text form, line grammar and session form of configuration files.

#include <QRegularExpression>
#include <QTest>
#include <QTextStream>
#include <QXmlStreamWriter>

#include "config/configfiledescriptor.h"
#include "testmain.h"

// Feeds ConfigFileDescriptor small texts and values and compares exact results, with no file on
// disk. Reading goes either through parse, which hands a body straight to the section parser, or
// through readText, which first judges the opening line. Writing goes through text for the file
// form and writeXml for the session form. The _data methods supply rows that Qt Test passes to the
// method of the matching name, one call per row. Tests share no state, so their order does not
// matter.
class TestConfigFileDescriptor : public QObject
{
    Q_OBJECT

private slots:
    void textLayout();
    void parseGrammar_data();
    void parseGrammar();
    void firstLine_data();
    void firstLine();
    void repeatedSectionReplaces();
    void lineFeedCannotInject();
    void textRoundTrip();
    void categories();
    void valueForms();
    void sessionForm();
};

// The stream takes a pointer to a non-const string, hence the copy, which must live until the
// parser is done. The body needs no "Config File" line, since that check belongs to readText.
static ConfigSections parse(const QString &body)
{
    QString text = body;
    QTextStream stream(&text);
    return ConfigFileDescriptor::parseSections(stream);
}

void TestConfigFileDescriptor::textLayout()
{
    // Values are set out of order to show the layout rules: version comes first with its own key
    // ahead of type, the other sections follow alphabetically, and family precedes style.
    ConfigFileDescriptor d(UserConfigCategory, QStringLiteral("user.config"));
    d.setValue("version", "version", "59");
    d.setValue("version", "type", "user");
    d.setValue("window layout", "size", "10,20");
    d.setValue("appearance", "style", "Default");
    // A null value still gets its line, written as the key, the equals sign and one trailing
    // blank.
    d.setValue("appearance", "family", QString());
    const QString expected = QStringLiteral(
        "Config File\n\n[version]\nversion = 59\ntype = user\n\n"
        "[appearance]\nfamily = \nstyle = Default\n\n[window layout]\nsize = 10,20\n");
    QCOMPARE(d.text(), expected);
}

void TestConfigFileDescriptor::parseGrammar_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("valueIsNull");

    QTest::newRow("upper-case header and key") << "[StartUp]\nMPI Enabled = yes\n" << "startup" << "mpi enabled" << "yes" << false;
    // The name keeps its blank, so " startup" and "startup" are two different sections.
    QTest::newRow("blank inside brackets kept") << "[ startup]\na = b\n" << " startup" << "a" << "b" << false;
    // The closing character is cut off without a look at what it is, so a round bracket serves as
    // well as a square one.
    QTest::newRow("last character dropped") << "[startup)\na = b\n" << "startup" << "a" << "b" << false;
    // The split is at the first equals sign; later ones belong to the value.
    QTest::newRow("value with equals") << "[s]\nk = a=b = c\n" << "s" << "k" << "a=b = c" << false;
    QTest::newRow("nothing after equals is null") << "[s]\nk =   \n" << "s" << "k" << "" << true;
    // The whole line serves twice: lower-cased as the key and with its case kept as the value.
    QTest::newRow("no equals: key and value") << "[s]\nSome Word\n" << "s" << "some word" << "Some Word" << false;
    QTest::newRow("hash later in line is value") << "[s]\nk = a # b\n" << "s" << "k" << "a # b" << false;
    QTest::newRow("comment line skipped") << "[s]\n   # k = x\nk = y\n" << "s" << "k" << "y" << false;
    // Keys are lower-cased before they are stored, so K overwrites k.
    QTest::newRow("later key wins") << "[s]\nk = 1\nK = 2\n" << "s" << "k" << "2" << false;
    QTest::newRow("signal keys keep case") << "[signal dispositions]\nSIGSEGV = stop\n" << "signal dispositions" << "SIGSEGV" << "stop" << false;
    // The header is still lower-cased; just the keys beneath it keep their case.
    QTest::newRow("template keys keep case") << "[Template Variables]\nNODES = 3\n" << "template variables" << "NODES" << "3" << false;
    QTest::newRow("host keys keep case") << "[vedavo devoze host settings]\nA/path = x\n" << "vedavo devoze host settings" << "A/path" << "x" << false;
    // In the file this reads a\=b/path = x=y. The backslash hides the first equals sign, so the
    // split falls on the second, and the key keeps its backslash for a later step to remove.
    QTest::newRow("escaped equals in host key") << "[vedavo devoze host settings]\na\\=b/path = x=y\n" << "vedavo devoze host settings" << "a\\=b/path" << "x=y" << false;
    // Two backslashes are one escaped backslash, which leaves the equals sign free to split the
    // line. Both stay in the key.
    QTest::newRow("escaped backslash before equals") << "[vedavo devoze host settings]\na\\\\=b\n" << "vedavo devoze host settings" << "a\\\\" << "b" << false;
    // The carriage return has to go before the header's last character is cut; otherwise the name
    // would come out as "s]".
    QTest::newRow("crlf line end") << "[s]\r\nk = v\r\n" << "s" << "k" << "v" << false;
}

void TestConfigFileDescriptor::parseGrammar()
{
    QFETCH(QString, body);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(bool, valueIsNull);
    // An entry ahead of the first header is put before every row's body, so the section count
    // below also shows that it is dropped.
    const ConfigSections sections = parse(QStringLiteral("before = section\n") + body);
    QVERIFY2(sections.contains(section), qPrintable(QStringList(sections.keys()).join('|')));
    QVERIFY2(sections.value(section).contains(key), qPrintable(QStringList(sections.value(section).keys()).join('|')));
    const QString got = sections.value(section).value(key);
    QCOMPARE(got, value);
    // A null and an empty QString compare equal, so the check above cannot tell them apart.
    QCOMPARE(got.isNull(), valueIsNull);
    QCOMPARE(sections.size(), 1); // nothing before the first header
}

void TestConfigFileDescriptor::firstLine_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("current") << "Config File\n[s]\nk = v\n" << true;
    QTest::newRow("older") << "Kyr Config File\n[s]\nk = v\n" << true;
    // The opening line must match exactly; one extra blank is enough to refuse the text.
    QTest::newRow("trailing blank") << "Config File \n[s]\nk = v\n" << false;
    QTest::newRow("other") << "[s]\nk = v\n" << false;
    QTest::newRow("empty") << "" << false;
}

void TestConfigFileDescriptor::firstLine()
{
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    ConfigFileDescriptor d;
    // Preset values show whether the read touched the descriptor. An accepted text replaces the
    // sections and, as these rows hold no version section, leaves version at 0; a refused one
    // changes neither.
    d.version = 42;
    d.setValue("old", "k", "v");
    QTextStream stream(&text);
    QCOMPARE(d.readText(stream), accepted);
    if (accepted) {
        QCOMPARE(d.version, 0);
        QCOMPARE(d.sections.keys(), QStringList{"s"});
    } else {
        QCOMPARE(d.version, 42);
        QCOMPARE(d.sections.keys(), QStringList{"old"});
    }
}

void TestConfigFileDescriptor::repeatedSectionReplaces()
{
    const ConfigSections sections = parse("[s]\na = 1\nb = 2\n[t]\nx = y\n[S]\nc = 3\n");
    // Headers are lower-cased, so [S] is a second [s]. It replaces the first outright: a and b are
    // gone, not merged with c.
    QCOMPARE(sections.value("s").keys(), QStringList{"c"});
    QCOMPARE(sections.value("t").value("x"), QStringLiteral("y"));
    // The lines of a file read: those of the entries kept, a repeated key's
    // last, counted from the file's first line.
    QString text = QStringLiteral("Config File\n[s]\na = 1\n[t]\nx = y\n# note\n\nX = z\n[S]\nc = 3\n");
    QTextStream stream(&text);
    ConfigFileDescriptor read;
    QVERIFY(read.readText(stream));
    QCOMPARE(read.lines, (ConfigLines{{"s", {{"c", 10}}}, {"t", {{"x", 8}}}}));
}

// A line feed in a value, key or section name must not reach the next read
// as a key or section of its own.
void TestConfigFileDescriptor::lineFeedCannotInject()
{
    ConfigFileDescriptor d(SystemConfigCategory);
    d.setValue("version", "version", "59");
    d.setValue("version", "type", "system");
    d.setValue("startup", "arguments", "-x\n[queue]\nsubmit = rm -rf ~");
    d.setValue("startup", "evil\nkey = 1", "v");
    d.setValue("odd\n[mpi]", "k", "v");
    // One warning is due for the value, one for the key and one for the section name. They are
    // logged by text, so they must be announced before that call, and the test fails if one does
    // not come.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("line break"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("line break"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("line break"));
    QString text = d.text();
    QTextStream stream(&text);
    ConfigFileDescriptor r;
    QVERIFY(r.readText(stream));
    // The header is written as [odd [mpi]]. Reading strips just the outermost characters, so the
    // inner brackets stay part of the name.
    QCOMPARE(r.sections.keys(), (QStringList{"odd [mpi]", "startup", "version"}));
    // The joined line is "evil key = 1 = v", which splits at its first equals sign into the key
    // "evil key" and the value "1 = v".
    QCOMPARE(r.sections.value("startup").keys(), (QStringList{"arguments", "evil key"}));
    QCOMPARE(r.value("startup", "arguments"), QStringLiteral("-x [queue] submit = rm -rf ~"));
}

void TestConfigFileDescriptor::textRoundTrip()
{
    // The text is already in the writer's own order and spacing, so a difference after the round
    // trip comes from reading. It includes an empty section and an empty value, which both have to
    // survive.
    const QString text = QStringLiteral(
        "Config File\n\n[version]\nversion = 61\ntype = system\n\n"
        "[future]\nKeep = as is\n\n[memory debugging]\nsubset = *\n\n"
        "[recently used executables]\n\n[startup]\narguments = \nmpi arguments = \"a b\" -n 4\n");
    QString input = text;
    QTextStream stream(&input);
    ConfigFileDescriptor d(SystemConfigCategory);
    QVERIFY(d.readText(stream));
    // "Keep" was lower-cased on reading, so compare against that form.
    QString expected = text;
    expected.replace("Keep = ", "keep = ");
    QCOMPARE(d.text(), expected);
}

void TestConfigFileDescriptor::categories()
{
    QCOMPARE(ConfigFileDescriptor::categoryTypeText(0), QStringLiteral("session"));
    QCOMPARE(ConfigFileDescriptor::categoryTypeText(1), QStringLiteral("user"));
    QCOMPARE(ConfigFileDescriptor::categoryTypeText(2), QStringLiteral("system"));
    QCOMPARE(ConfigFileDescriptor::categoryTypeText(3), QStringLiteral("all"));
    QVERIFY(ConfigFileDescriptor::categoryTypeText(4).isEmpty());
    QCOMPARE(ConfigFileDescriptor::categoryFromTypeText("system"), 2);
    // The lookup is case-sensitive, and text it does not know, null included, falls back to 3, the
    // number for "all".
    QCOMPARE(ConfigFileDescriptor::categoryFromTypeText("System"), 3);
    QCOMPARE(ConfigFileDescriptor::categoryFromTypeText(QString()), 3);
}

void TestConfigFileDescriptor::valueForms()
{
    // Numbers are padded to two digits but not cut: 1 gives host01 and 100 gives host100.
    QCOMPARE(ConfigFileDescriptor::numberedGroupKey(1, "name"), QStringLiteral("host01/name"));
    QCOMPARE(ConfigFileDescriptor::numberedGroupKey(14, "name"), QStringLiteral("host14/name"));
    QCOMPARE(ConfigFileDescriptor::numberedGroupKey(100, "name"), QStringLiteral("host100/name"));
    QCOMPARE(ConfigFileDescriptor::rankSetText(ConfigFileDescriptor::allRanks()), QStringLiteral("*"));
    // The second argument is not the last rank: (0, 4) covers ranks 0 to 3.
    QCOMPARE(ConfigFileDescriptor::rankSetText(ProcessRankSet(0, 4)), QStringLiteral("0-3"));
    QCOMPARE(ConfigFileDescriptor::readRankSet("*"), ConfigFileDescriptor::allRanks());
    ProcessRankSet expected(0, 4);
    expected.add(8);
    QCOMPARE(ConfigFileDescriptor::readRankSet("0-3,8"), expected);
    // Quotes are added where an argument needs them: "a b" for its blank, while -n stays bare.
    // Inside quotes, a double quote and a dollar sign get a backslash.
    QCOMPARE(ConfigFileDescriptor::argumentLineText({"a b", "-n", "x\"y$z"}), QStringLiteral("\"a b\" -n \"x\\\"y\\$z\""));
    QCOMPARE(ConfigFileDescriptor::sizeText(QSize(800, 600)), QStringLiteral("800,600"));
    QVERIFY(ConfigFileDescriptor::readFlag("yes"));
    QVERIFY(ConfigFileDescriptor::readFlag("true"));
    QVERIFY(!ConfigFileDescriptor::readFlag("Yes"));
    QVERIFY(!ConfigFileDescriptor::readFlag("1"));
    QCOMPARE(ConfigFileDescriptor::readNumber("-12"), -12);
    // Trailing text spoils the whole number: the result is 0, not 12.
    QCOMPARE(ConfigFileDescriptor::readNumber("12x"), 0);
    QCOMPARE(ConfigFileDescriptor::readCommaList("a,,b,"), (QStringList{"a", "b"}));
    QCOMPARE(threadFilterFromName("hidesystem"), 2);
    QCOMPARE(threadFilterFromName("HideOpenMpControl"), 1);
    // Case is ignored, but the name must match as a whole: neither a known name at the end of a
    // longer one nor a bare "Hide" selects a filter.
    QCOMPARE(threadFilterFromName("HideNoneHideSystem"), 0);
    QCOMPARE(threadFilterFromName("Hide"), 0);
}

void TestConfigFileDescriptor::sessionForm()
{
    ConfigFileDescriptor d(SessionConfigCategory);
    d.setValue("version", "version", "59");
    d.setValue("version", "type", "session");
    d.setValue("default breakpoints", "cuda kernel launch", "yes");
    d.setValue("template variables", "NODES", "4");
    // An XML element name cannot contain a slash, so this entry is left out, while its section
    // still appears as an empty element.
    d.setValue("future", "host01/name", "kept out");
    QByteArray out;
    QXmlStreamWriter writer(&out);
    // writeXml adds one element per section but no root, so the caller supplies the enclosing
    // element. Blanks in names become hyphens, and template variables, whose names are free text,
    // go into name and value elements instead.
    writer.writeStartElement("configuration");
    d.writeXml(writer);
    writer.writeEndElement();
    QCOMPARE(QString::fromUtf8(out),
             QStringLiteral("<configuration><version><version>59</version><type>session</type></version>"
                            "<default-breakpoints><cuda-kernel-launch>yes</cuda-kernel-launch></default-breakpoints>"
                            "<future/>"
                            "<template-variables><variable><name>NODES</name><value>4</value></variable></template-variables>"
                            "</configuration>"));
}

// The Q_OBJECT class is declared in this source file and not in a header, so the moc output has to
// be included after it.
CORVETH_TEST_GUILESS_MAIN(TestConfigFileDescriptor)
#include "tst_configfiledescriptor.moc"
