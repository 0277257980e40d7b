/*
 * Checks the helpers that join words into shell command lines and split them again, escape and
 * expand special characters, and replace variables in paths. Quoting is tested against exact texts
 * and also as a round trip, in which the line from joinArguments goes to splitArguments and to a
 * real shell. A variable set with qputenv stays for the rest of the process, so localPaths sets or
 * clears the names it relies on before each row is checked.
 */
#include "common/argumentsplit.h"
#include "common/textexpansion.h"
#include "testmain.h"
#include "testsupport.h"

#include <QDir>
#include <QProcess>
#include <QTest>

class TestTextExpansion : public QObject
{
    Q_OBJECT

private slots:
    void shellQuote_data();
    void shellQuote();
    void hostileWords_data();
    void hostileWords();
    void joinArgumentsEdges();
    void escapes();
    void labels();
    void environmentExpansion();
    void localPaths_data();
    void localPaths();
    void argumentVector();
};

void TestTextExpansion::shellQuote_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("escapeDollar");
    QTest::addColumn<QString>("quoted");

    // No quotes are added for empty text, so an empty word disappears from a command line;
    // joinArgumentsEdges shows the effect.
    QTest::newRow("empty stays empty") << "" << true << "";
    QTest::newRow("safe characters") << "a-Z_0@%+=:,./x" << true << "a-Z_0@%+=:,./x";
    QTest::newRow("blank") << "a b" << true << "\"a b\"";
    QTest::newRow("single quote") << "it's" << true << "\"it's\"";
    QTest::newRow("double quote") << "say \"hi\"" << true << "\"say \\\"hi\\\"\"";
    QTest::newRow("backslash") << "a\\b" << true << "\"a\\\\b\"";
    QTest::newRow("dollar escaped") << "$HOME" << true << "\"\\$HOME\"";
    // With escapeDollar false the dollar stays live inside the double quotes and the shell expands
    // it. The next row shows that a backtick is escaped even then, so no command runs.
    QTest::newRow("dollar left for the shell") << "$HOME" << false << "\"$HOME\"";
    QTest::newRow("backtick always escaped") << "`id`" << false << "\"\\`id\\`\"";
    QTest::newRow("semicolon") << "a;b" << true << "\"a;b\"";
}

void TestTextExpansion::shellQuote()
{
    QFETCH(QString, text);
    QFETCH(bool, escapeDollar);
    QFETCH(QString, quoted);
    QCOMPARE(::shellQuote(text, escapeDollar), quoted);
    QCOMPARE(escapeDollar ? shellQuoteEscapeDollar(text) : shellQuoteNoEscapeDollar(text), quoted);
}

// Words that must come back unchanged, both from a real POSIX shell and
// from splitArguments, after joinArguments.
void TestTextExpansion::hostileWords_data()
{
    QTest::addColumn<QStringList>("words");

    QTest::newRow("separators") << QStringList{"a;b", "c|d", "e&f", "g&&h", "x||y"};
    QTest::newRow("redirections") << QStringList{"<in", ">out", "2>&1", ">>log"};
    QTest::newRow("command substitution") << QStringList{"`touch /tmp/corveth-pwned`", "$(touch /tmp/corveth-pwned)", "$((1+2))"};
    QTest::newRow("variables") << QStringList{"$HOME", "${PATH}", "$1", "$$", "a$", "$"};
    QTest::newRow("lone quotes") << QStringList{"'", "\"", "it's", "\"'\"", "''"};
    QTest::newRow("spaces") << QStringList{"a b", " lead", "trail ", "  ", "tab\there"};
    QTest::newRow("backslashes") << QStringList{"\\", "\\\\", "a\\", "\\n", "C:\\dir\\file", "\\\"", "\\$x"};
    QTest::newRow("globs and others") << QStringList{"*", "?", "[a]", "~", "~root", "#c", "!x", "{a,b}", "(x)", "a=b c"};
    QTest::newRow("plain") << QStringList{"plain", "-option", "--long=value", "/usr/bin/x"};
    QTest::newRow("unicode") << QStringList{QString::fromUtf8("\xc3\xa9t\xc3\xa9"), QString::fromUtf8("\xe2\x82\xac 5")};
}

void TestTextExpansion::hostileWords()
{
    QFETCH(QStringList, words);
    // The words must come back literally, so dollars are escaped: $HOME has to return as $HOME and
    // not as its value.
    const QString joined = joinArguments(words, true);

    // The project's splitter reads the same words back.
    QCOMPARE(splitArguments(joined), words);

    // So does a real POSIX shell.
    const QString sh = TestSupport::findProgram("sh");
    if (sh.isEmpty())
        SKIP_FOR_MISSING_PROGRAM("no sh on PATH");
    QProcess shell;
    // printf repeats its format for each argument, so each word prints on a line of its own. This
    // works only for words without a line end, and no row holds one.
    shell.start(sh, {"-c", "printf '%s\\n' " + joined});
    QVERIFY(shell.waitForFinished(10000));
    QCOMPARE(shell.exitCode(), 0);
    QCOMPARE(QString::fromUtf8(shell.readAllStandardError()), QString());
    QStringList printed = QString::fromUtf8(shell.readAllStandardOutput()).split('\n');
    // The last line end leaves an empty piece after the split, which must go before the words are
    // compared.
    QCOMPARE(printed.takeLast(), QString());
    QCOMPARE(printed, words);
    // The command substitution row would create this file if the shell ran its words instead of
    // printing them.
    QVERIFY(!QFile::exists("/tmp/corveth-pwned"));
}

void TestTextExpansion::joinArgumentsEdges()
{
    // No words and a single empty word give the same empty line, so the joined text cannot tell
    // them apart.
    QCOMPARE(joinArguments({}), QString());
    QCOMPARE(joinArguments({""}), QString());
    // An empty word leaves no trace for the shell or the splitter: both
    // read the same words.
    const QString joined = joinArguments({"a", "", "b c"});
    QCOMPARE(joined, QString("a  \"b c\""));
    QCOMPARE(splitArguments(joined), (QStringList{"a", "b c"}));
}

void TestTextExpansion::escapes()
{
    const EscapeMap &map = standardEscapeMap();
    QCOMPARE(map.size(), 4);
    QCOMPARE(map.firstKey(), QChar('\n')); // ordered by character code
    QCOMPARE(escapeCharacters("a\n\"b'\\", map), QString("a\\n\\\"b\\'\\\\"));
    QCOMPARE(expandEscapes("a\\nb", map), QString("a\nb"));
    // The map has no entry for a tab, so the backslash and the t both stay.
    QCOMPARE(expandEscapes("a\\tb", map), QString("a\\tb"));
    QCOMPARE(expandEscapes("\\\\", map), QString("\\"));
    // A backslash at the end has no partner and is kept.
    QCOMPARE(expandEscapes("x\\", map), QString("x\\"));
    // The input is two backslashes and an n. Read from the left, the first pair becomes one
    // backslash and the n stays plain; replacing \n first would leave a backslash and a line feed.
    QCOMPARE(expandEscapes("\\\\n", map), QString("\\n")); // the double backslash wins first
    QCOMPARE(expandEscapes("\\n", EscapeMap()), QString("\\n"));
    const QString all = QString("line\nq\"s'b\\") + QChar(0x20ac);
    QCOMPARE(expandEscapes(escapeCharacters(all, map), map), all);
}

void TestTextExpansion::labels()
{
    QCOMPARE(escapeAmpersands("&&"), QString("&&&&"));
    QCOMPARE(escapeAmpersands("Save & Quit"), QString("Save && Quit"));
    // Runs of blanks shrink to one, outer blanks go, and letters after the first become lower
    // case.
    QCOMPARE(titleCaseWords("  hello  WORLD"), QString("Hello World"));
    QCOMPARE(titleCaseWords(""), QString(""));
    QCOMPARE(titleCaseWords("   "), QString(""));
    // The result is the index of the parenthesis that pairs with the last closing one. Going back
    // from the end, the inner pair (b) cancels out, so the answer is 1 and not 3.
    QCOMPARE(matchingOpenParenthesis("f(a(b)c)"), 1);
    QCOMPARE(matchingOpenParenthesis("g(x) + f(a)"), 8);
    QCOMPARE(matchingOpenParenthesis("no parens"), -1);
    QCOMPARE(matchingOpenParenthesis("a)"), -1);
    QCOMPARE(matchingOpenParenthesis("((a)"), 1);
    QVERIFY(needsExpansion("%HOME%/x"));
    QVERIFY(needsExpansion("$HOME"));
    QVERIFY(needsExpansion("~/x"));
    // A tilde counts only at the start of the text.
    QVERIFY(!needsExpansion("/a/~b"));
}

void TestTextExpansion::environmentExpansion()
{
    qputenv("CORVETH_XPATH", "/opt/x");
    // Clearing the lower-case name shows that case matters: a lookup that ignored it would find
    // /opt/x here too.
    qunsetenv("corveth_xpath");
    QCOMPARE(expandEnvironmentVariables(" %CORVETH_XPATH%/bin:%corveth_xpath%  "),
             QString("/opt/x/bin:%corveth_xpath%"));
    QCOMPARE(expandEnvironmentVariables("  plain  "), QString("plain"));
    QCOMPARE(expandEnvironmentVariables("%CORVETH_UNSET_NAME%"), QString("%CORVETH_UNSET_NAME%"));
}

// A stored path as this machine reads it: the forms of the home folder
// that the configuration holds, and what is left as written.
void TestTextExpansion::localPaths_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("read");
    QTest::newRow("$NAME") << "$CORVETH_XPATH/run" << "/opt/x/run";
    // The brace ends the name, so run can follow directly without becoming part of it.
    QTest::newRow("${NAME}") << "${CORVETH_XPATH}run" << "/opt/xrun";
    QTest::newRow("%NAME%") << "%CORVETH_XPATH%/run" << "/opt/x/run";
    // A name takes in all the letters, digits and underscores that follow. CORVETH_XPATH_2 is
    // looked up and is not set, and the shorter CORVETH_XPATH is not tried instead.
    QTest::newRow("the longest name") << "$CORVETH_XPATH_2/a" << "$CORVETH_XPATH_2/a";
    QTest::newRow("a name not set") << "$CORVETH_UNSET_NAME/a:${CORVETH_UNSET_NAME}" << "$CORVETH_UNSET_NAME/a:${CORVETH_UNSET_NAME}";
    // A digit cannot begin a name and an empty name is none, so these dollars stay as written.
    QTest::newRow("no name") << "/a/$/b$$/$1/${/${}" << "/a/$/b$$/$1/${/${}";
    QTest::newRow("unclosed brace") << "${CORVETH_XPATH/a" << "${CORVETH_XPATH/a";
    QTest::newRow("two in a row") << "$CORVETH_XPATH$CORVETH_XPATH" << "/opt/x/opt/x";
    QTest::newRow("home, ~") << "~/run" << QDir::homePath() + "/run";
    QTest::newRow("~ elsewhere") << "/a/~/b" << "/a/~/b";
}

void TestTextExpansion::localPaths()
{
    QFETCH(QString, stored);
    QFETCH(QString, read);
    qputenv("CORVETH_XPATH", "/opt/x");
    qunsetenv("CORVETH_UNSET_NAME");
    qunsetenv("CORVETH_XPATH_2");
    QCOMPARE(expandLocalPath(stored), read);
}

void TestTextExpansion::argumentVector()
{
    const QStringList arguments{"prog", "a b", QString::fromUtf8("\xc3\xa9")};
    // The caller owns the array and its strings, and frees each with delete[]; the closing null
    // pointer marks where to stop.
    char **vector = toArgumentVector(arguments);
    QCOMPARE(QByteArray(vector[0]), QByteArray("prog"));
    QCOMPARE(QByteArray(vector[1]), QByteArray("a b"));
    QCOMPARE(QByteArray(vector[2]), arguments.at(2).toLocal8Bit());
    QVERIFY(vector[3] == nullptr);
    for (int i = 0; vector[i]; ++i)
        delete[] vector[i];
    delete[] vector;
}

CORVETH_TEST_GUILESS_MAIN(TestTextExpansion)
#include "tst_textexpansion.moc"
