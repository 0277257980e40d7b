/*
 * Runs splitArguments() over a table of command lines and reads small pieces of markup with
 * SimpleXML. split() and argumentsAreNeverNull() share the rows of split_data(); the second adds
 * rows of its own and also tells null from empty. The remaining tests cover the switch that keeps
 * line feeds inside an argument, and the attribute and parameter lookups of SimpleXML with the
 * warnings for unclosed markup.
 */
#include "common/argumentsplit.h"
#include "common/simplexml.h"
#include "testmain.h"

#include <QTest>

class TestArgumentSplit : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this before each test function and each data row. Without it a switch set in
    // the calling environment, or left behind by newlineSwitch(), would break the row in which a
    // line feed separates.
    void init() { qunsetenv("KYR_ALLOW_NEWLINE_IN_ARGS"); qunsetenv("ORQ_ALLOW_NEWLINE_IN_ARGS"); qunsetenv("MORVANE_ALLOW_NEWLINE_IN_ARGS"); }
    void split_data();
    void split();
    void argumentsAreNeverNull_data();
    void argumentsAreNeverNull();
    void newlineSwitch();
    void simpleXml();
    void simpleXmlWarnings();
};

void TestArgumentSplit::split_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("arguments");

    QTest::newRow("two spaces") << "a  b" << QStringList{"a", "b"};
    QTest::newRow("blanks only") << "   " << QStringList{};
    QTest::newRow("empty line") << "" << QStringList{};
    QTest::newRow("two single quotes") << "''" << QStringList{""};
    QTest::newRow("two double quotes") << "\"\"" << QStringList{""};
    QTest::newRow("a and empty") << "a ''" << QStringList{"a", ""};
    QTest::newRow("quoted blank") << "'a b' c" << QStringList{"a b", "c"};
    // A quote inside a word neither starts nor ends an argument: ab, c d and e join into one.
    QTest::newRow("joined parts") << "ab'c d'e" << QStringList{"abc de"};
    QTest::newRow("backslash in single quotes") << "'a\\b'" << QStringList{"a\\b"};
    // Outside quotes a backslash is dropped and does not protect the blank after it, so the line
    // still falls into two arguments.
    QTest::newRow("backslash blank") << "a\\ b" << QStringList{"a", "b"};
    // A missing closing quote is no error; the rest of the line becomes the argument.
    QTest::newRow("unterminated single") << "'abc" << QStringList{"abc"};
    QTest::newRow("unterminated double") << "x \"a b" << QStringList{"x", "a b"};
    QTest::newRow("escaped dquote inside") << "\"a\\\"b\"" << QStringList{"a\"b"};
    QTest::newRow("escaped backslash inside") << "\"a\\\\b\"" << QStringList{"a\\b"};
    QTest::newRow("escaped dollar inside") << "\"\\$HOME\"" << QStringList{"$HOME"};
    // The backslash goes, yet the quote after it still opens a quoted part, which is why the blank
    // between x and y survives.
    QTest::newRow("backslash opens quote") << "\\\"x y\"" << QStringList{"x y"};
    QTest::newRow("tab does not separate") << "a\tb" << QStringList{"a\tb"};
    QTest::newRow("carriage return is text") << "a\rb c" << QStringList{"a\rb", "c"};
    QTest::newRow("single quote in double") << "\"it's\"" << QStringList{"it's"};
    QTest::newRow("double quote in single") << "'say \"hi\"'" << QStringList{"say \"hi\""};
    QTest::newRow("trailing backslash") << "a\\" << QStringList{"a"};
    QTest::newRow("leading and trailing blanks") << "  x  " << QStringList{"x"};
    QTest::newRow("line feed separates") << "a\nb" << QStringList{"a", "b"};
}

void TestArgumentSplit::split()
{
    QFETCH(QString, line);
    QFETCH(QStringList, arguments);
    QCOMPARE(splitArguments(line), arguments);
}

// An empty argument is a real one: an empty text, never a null one (the two
// compare equal, so split() cannot tell them apart).
void TestArgumentSplit::argumentsAreNeverNull_data()
{
    // This also adds the columns, so it has to run before the first newRow() below.
    split_data();
    QTest::newRow("double quotes then a word") << "\"\" x" << QStringList{"", "x"};
    QTest::newRow("a word then double quotes") << "x \"\"" << QStringList{"x", ""};
    // Two empty quoted parts that touch make one argument, not two.
    QTest::newRow("both quote kinds, empty") << "\"\"''" << QStringList{""};
    QTest::newRow("unterminated empty double") << "x \"" << QStringList{"x", ""};
    QTest::newRow("backslash then empty double") << "\\\"\"" << QStringList{""};
}

void TestArgumentSplit::argumentsAreNeverNull()
{
    QFETCH(QString, line);
    QFETCH(QStringList, arguments);
    const QStringList split = splitArguments(line);
    QCOMPARE(split, arguments);
    for (int i = 0; i < split.size(); ++i)
        QVERIFY2(!split.at(i).isNull(), qPrintable(QStringLiteral("argument %1 is null").arg(i)));
}

void TestArgumentSplit::newlineSwitch()
{
    qputenv("ORQ_ALLOW_NEWLINE_IN_ARGS", "1");
    QCOMPARE(splitArguments("a\nb c"), (QStringList{"a\nb", "c"}));
    qputenv("KYR_ALLOW_NEWLINE_IN_ARGS", "off"); // KYR_ hides ORQ_
    QCOMPARE(splitArguments("a\nb"), (QStringList{"a", "b"}));
}

void TestArgumentSplit::simpleXml()
{
    const QString message = "<command name=\"x\" nodes=\"1-3\"><parameter name=\"safe\">true</parameter>"
                            "<parameter name=\"expr\">a &lt; b</parameter></command>";
    SimpleXML command(message, "command");
    QVERIFY(command.isValid());
    QCOMPARE(command.attribute("name"), QString("x"));
    // Null marks an attribute that is absent; a present but empty one gives an empty text, as
    // checked further down.
    QVERIFY(command.attribute("id").isNull());
    QCOMPARE(command.attribute("nodes"), QString("1-3"));
    QCOMPARE(command.parameter("safe"), QString("true"));
    QCOMPARE(command.parameter("expr"), QString("a &lt; b")); // not decoded
    QVERIFY(command.parameter("missing").isNull());

    // No element name: the first tag is read.
    SimpleXML first("<response nodes=\"*\" id=\"7\"/>", QString());
    QVERIFY(first.isValid());
    QCOMPARE(first.attribute("nodes"), QString("*"));
    QCOMPARE(first.attribute("id"), QString("7"));

    // The element is not there.
    SimpleXML absent(message, "response");
    QVERIFY(!absent.isValid());
    QVERIFY(absent.attribute("name").isNull());

    // "<" + name also matches a longer element name.
    SimpleXML prefix("<commands a=\"1\">", "command");
    QVERIFY(prefix.isValid());
    QCOMPARE(prefix.attribute("a"), QString("1"));

    // An attribute name is matched whole, not as the end of another name.
    SimpleXML whole("<c xname=\"1\" name=\"2\">", "c");
    // xname comes first in the tag, so a plain search for the text name would give 1.
    QCOMPARE(whole.attribute("name"), QString("2"));

    // Empty value is empty, not null.
    SimpleXML empty("<c v=\"\">", "c");
    QVERIFY(!empty.attribute("v").isNull());
    QVERIFY(empty.attribute("v").isEmpty());

    QVERIFY(!SimpleXML().isValid());
    QVERIFY(SimpleXML().attribute("a").isNull());
}

void TestArgumentSplit::simpleXmlWarnings()
{
    // ignoreMessage() has to come before the call that warns, and the test fails if the announced
    // text does not appear.
    QTest::ignoreMessage(QtWarningMsg, "SimpleXML: Element \"command\" has no closing angle bracket: <command name=\"x\"");
    SimpleXML unclosed("<command name=\"x\"", "command");
    QVERIFY(!unclosed.isValid());
    QVERIFY(unclosed.attribute("name").isNull());

    QTest::ignoreMessage(QtWarningMsg, "SimpleCommand: \"name\" attribute has no closing double quote.");
    SimpleXML openQuote("<command name=\"x>", "command");
    // The tag has its closing angle bracket, so the element is valid; only the attribute cannot be
    // read.
    QVERIFY(openQuote.isValid());
    QVERIFY(openQuote.attribute("name").isNull());

    QTest::ignoreMessage(QtWarningMsg, "SimpleCommand: \"safe\" parameter has no closing tag.");
    SimpleXML noClose("<command><parameter name=\"safe\">true</command>", "command");
    // The end tag of command does not stand in for that of the parameter, so the value true is not
    // returned.
    QVERIFY(noClose.parameter("safe").isNull());
}

CORVETH_TEST_GUILESS_MAIN(TestArgumentSplit)
#include "tst_argumentsplit.moc"
