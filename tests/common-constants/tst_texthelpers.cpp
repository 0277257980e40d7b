#include "common/productpaths.h"
#include "common/sourcelanguage.h"
#include "common/texthelpers.h"
#include "envguard.h"
#include "testmain.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTest>

class TextHelpersTest : public QObject
{
    Q_OBJECT

private slots:
    void languageWords_data();
    void languageWords();
    void languageValues();
    void displayNames();
    void pythonFiles();

    void htmlEscape_data();
    void htmlEscape();
    void htmlBuilders();
    void breakOpportunities();
    void paragraphsToText();
    void paragraphsToTextReportsErrors();
    void plainText();

    void rows();
    void alignedRows();
    void numbersCompareByValue_data();
    void numbersCompareByValue();

    void readTextFile();
    void pathLists();
    void installationPathsRemoved();
};

void TextHelpersTest::languageWords_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<int>("language");
    QTest::newRow("auto") << "auto" << 0;
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("c") << "c" << 1;
    QTest::newRow("C++") << "C++" << 2;
    QTest::newRow("c++") << "c++" << 2;
    QTest::newRow("Fortran") << "Fortran" << 3;
    QTest::newRow("UPC") << "UPC" << 4;
    QTest::newRow("python") << "python" << 5;
    QTest::newRow("unknown") << "unknown" << 6;
    QTest::newRow("cpp") << "cpp" << 6;
    QTest::newRow("blank") << " " << 6;
}

void TextHelpersTest::languageWords()
{
    QFETCH(QString, word);
    QFETCH(int, language);
    QCOMPARE(int(languageFromName(word)), language);
}

void TextHelpersTest::languageValues()
{
    const char *const words[] = { "auto", "c", "c++", "fortran", "upc", "python", "unknown" };
    for (int i = 0; i < 7; ++i) {
        QCOMPARE(languageName(i), QLatin1String(words[i]));
        QCOMPARE(int(languageFromName(languageName(i))), i);
    }
    for (int outside : { -1, 7 }) {
        QVERIFY(languageName(outside).isEmpty());
        QVERIFY(languageDisplayName(outside).isEmpty());
    }
}

void TextHelpersTest::displayNames()
{
    const char *const names[] = { "Auto", "C", "C++", "Fortran", "UPC", "Python", "Unknown" };
    for (int i = 0; i < 7; ++i)
        QCOMPARE(languageDisplayName(i), QLatin1String(names[i]));
    for (int i = 0; i < 6; ++i)
        QCOMPARE(int(languageFromDisplayName(QLatin1String(names[i]))), i);
    QCOMPARE(int(languageFromDisplayName(QStringLiteral("Unknown"))), 6);
    QCOMPARE(int(languageFromDisplayName(QStringLiteral("c++"))), 6);
    QCOMPARE(int(languageFromDisplayName(QString())), 6);
}

void TextHelpersTest::pythonFiles()
{
    QVERIFY(isPythonFile(QStringLiteral("/src/main.py")));
    QVERIFY(!isPythonFile(QStringLiteral("main.PY")));
    QVERIFY(!isPythonFile(QStringLiteral("main.pyc")));
}

void TextHelpersTest::htmlEscape_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("lineBreaks");
    QTest::addColumn<QString>("escaped");
    QTest::newRow("plain") << "abc" << false << "abc";
    QTest::newRow("ampersand first") << "a&lt;" << false << "a&amp;lt;";
    QTest::newRow("tags") << "<b>x</b>" << false << "&lt;b&gt;x&lt;/b&gt;";
    QTest::newRow("quotes") << "say \"hi\" 'there'" << false << "say &quot;hi&quot; &#39;there&#39;";
    QTest::newRow("attribute breakout") << "x' onerror='alert(1)" << false << "x&#39; onerror=&#39;alert(1)";
    QTest::newRow("line break kept") << "x\ny" << false << "x\ny";
    QTest::newRow("line break converted") << "x\ny" << true << "x<br />y";
    QTest::newRow("template") << "std::vector<int> &v" << true << "std::vector&lt;int&gt; &amp;v";
    QTest::newRow("empty") << "" << true << "";
}

void TextHelpersTest::htmlEscape()
{
    QFETCH(QString, text);
    QFETCH(bool, lineBreaks);
    QFETCH(QString, escaped);
    QCOMPARE(::htmlEscape(text, lineBreaks), escaped);
}

void TextHelpersTest::htmlBuilders()
{
    QCOMPARE(htmlBold(QStringLiteral("a<b\nc")), QStringLiteral("<strong>a&lt;b<br />c</strong>"));
    QCOMPARE(htmlMonospace(QStringLiteral("x&y")), QStringLiteral("<tt>x&amp;y</tt>"));
    QCOMPARE(htmlEmphasis(QStringLiteral("%1 '")), QStringLiteral("<em>%1 &#39;</em>"));
    QCOMPARE(htmlImage(QStringLiteral(":/kyr/cross.xpm")), QStringLiteral("<img src=':/kyr/cross.xpm' />"));
    // A source cannot leave its attribute.
    QCOMPARE(htmlImage(QStringLiteral("a' onload='x")), QStringLiteral("<img src='a&#39; onload=&#39;x' />"));
    QCOMPARE(htmlNoWrapSpan(QStringLiteral("2-3")),
             QStringLiteral("<span style=\"white-space: nowrap\">2&#8209;3</span>"));
    QCOMPARE(htmlNoWrapParagraph(QStringLiteral("a-b-c")),
             QStringLiteral("<p style=\"white-space: nowrap\">a&#8209;b&#8209;c</p>"));
    QCOMPARE(htmlDefinition(QString(), false, true), QString());
    QCOMPARE(htmlDefinition(QString(), false, false), QStringLiteral("<p style='white-space:pre;'></p>"));
    QCOMPARE(htmlDefinition(QStringLiteral("a\n<b>"), true, true),
             QStringLiteral("<p style='white-space:pre;'>a<br />&lt;b&gt;</p>"));
}

void TextHelpersTest::breakOpportunities()
{
    QCOMPARE(htmlBreakOpportunities(QStringLiteral("a_b-c&lt;T&gt;(x)")),
             QStringLiteral("a&#8203;_b&#8203;-c&#8203;&lt;T&gt;&#8203;&#8203;(x)&#8203;"));
}

void TextHelpersTest::paragraphsToText()
{
    QCOMPARE(htmlParagraphsToText(QStringLiteral("<p>one</p><p>two<br>three</p>")),
             QStringLiteral("one\n\ntwo\nthree"));
    QCOMPARE(htmlParagraphsToText(QStringLiteral("<P>a &amp; b</P><br/>")), QStringLiteral("a & b"));
}

void TextHelpersTest::paragraphsToTextReportsErrors()
{
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Html error: ")));
    QCOMPARE(htmlParagraphsToText(QStringLiteral("<p>one</p><p>two</b>three")), QStringLiteral("one\n\ntwo"));
}

void TextHelpersTest::plainText()
{
    QCOMPARE(htmlToPlainText(QStringLiteral("<p>Title</p><ul><li>one</li><li>a &lt;b&gt;</li></ul>")),
             QStringLiteral("Title\n\n* one\n* a <b>"));
    QCOMPARE(htmlToPlainText(QStringLiteral("<dl><dt>term</dt><dd>meaning</dd></dl>x<br />y")),
             QStringLiteral("term    meaning\nx\ny"));
    // Decoding runs after tag removal and in order, so "&amp;lt;" becomes "&lt;".
    QCOMPARE(htmlToPlainText(QStringLiteral("<i>&amp;lt;</i>")), QStringLiteral("<"));
}

void TextHelpersTest::rows()
{
    QCOMPARE(rowsToText({}, true), QString());
    QCOMPARE(rowsToText({ { QStringLiteral("a\"b"), QString() } }, true), QStringLiteral("\"a\"\"b\",\"\"\n"));
    QCOMPARE(rowsToText({ { QStringLiteral("a"), QStringLiteral("b") }, { QStringLiteral("c") } }, false),
             QStringLiteral("a,b\nc\n"));
}

void TextHelpersTest::alignedRows()
{
    QCOMPARE(alignedRowsToText({ { QStringLiteral("a"), QStringLiteral("bbb") }, { QStringLiteral("cc"), QStringLiteral("d") } }),
             QStringLiteral("a  bbb\ncc d\n"));
    // Rows of different lengths; the last cell of a row is never padded.
    QCOMPARE(alignedRowsToText({ { QStringLiteral("x") }, { QStringLiteral("long"), QStringLiteral("y") } }),
             QStringLiteral("x\nlong y\n"));
    QCOMPARE(variantRowsToText({ QVariantList{ 1, QStringLiteral("two") }, QVariantList{ 333, 4.5 } }),
             QStringLiteral("1   two\n333 4.5\n"));
}

void TextHelpersTest::numbersCompareByValue_data()
{
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("right");
    QTest::addColumn<int>("order");
    QTest::newRow("8.2 before 10.0") << "GNU 8.2 (gdb-82)" << "GNU 10.0 (gdb-100)" << -1;
    QTest::newRow("minor by value") << "v1.9" << "v1.10" << -1;
    QTest::newRow("leading zeros") << "a007" << "a7" << 0;
    QTest::newRow("numbers before letters") << "GNU 12.1" << "GNU default" << -1;
    QTest::newRow("prefix first") << "gdb" << "gdb-82" << -1;
    QTest::newRow("text by code unit") << "B" << "a" << -1;
    QTest::newRow("past 64 bits") << "x18446744073709551616" << "x18446744073709551615" << 1;
    QTest::newRow("equal") << "GNU 8.2" << "GNU 8.2" << 0;
}

void TextHelpersTest::numbersCompareByValue()
{
    QFETCH(QString, left);
    QFETCH(QString, right);
    QFETCH(int, order);
    const auto sign = [](int value) { return (value > 0) - (value < 0); };
    QCOMPARE(sign(compareWithNumbers(left, right)), order);
    QCOMPARE(sign(compareWithNumbers(right, left)), -order);
}

void TextHelpersTest::readTextFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("script.txt"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("first\n\nthird \xe9\n");
    file.close();

    QString text = QStringLiteral("stale");
    QString error;
    QVERIFY(readLocalTextFile(path, text, &error, "ISO-8859-1"));
    QCOMPARE(text, QStringLiteral("first\n\nthird \u00e9"));

    text = QStringLiteral("stale");
    QVERIFY(!readLocalTextFile(dir.filePath(QStringLiteral("missing")), text, &error));
    QVERIFY(text.isEmpty());
    QVERIFY(!error.isEmpty());
    QVERIFY(readLocalTextFile(dir.filePath(QStringLiteral("missing"))).isEmpty());

    QString input = QStringLiteral("a\n\nb");
    QTextStream stream(&input);
    QCOMPARE(readLines(stream), (QStringList{ QStringLiteral("a"), QString(), QStringLiteral("b") }));
}

void TextHelpersTest::pathLists()
{
    EnvGuard env;
    env.unset("CORVETH_TEST_PATHS");
    QVERIFY(envPathList("CORVETH_TEST_PATHS").isEmpty());
    env.set("CORVETH_TEST_PATHS", "");
    QCOMPARE(envPathList("CORVETH_TEST_PATHS"), QStringList{ QString() });
    env.set("CORVETH_TEST_PATHS", "/a::/b");
    const QStringList paths = envPathList("CORVETH_TEST_PATHS");
    QCOMPARE(paths, (QStringList{ QStringLiteral("/a"), QString(), QStringLiteral("/b") }));

    QCOMPARE(splitPathList(QStringLiteral("/a::/b")), paths);
    QCOMPARE(joinPathList(paths), QStringLiteral("/a::/b"));
    const QStringList repeated{ QStringLiteral("/b"), QStringLiteral("/a"), QStringLiteral("/b"), QStringLiteral("/c"), QStringLiteral("/a") };
    QCOMPARE(joinUniquePathList(repeated), QStringLiteral("/b:/a:/c"));
    QCOMPARE(encodePathList(repeated), QByteArray("/b:/a:/b:/c:/a"));
    QCOMPARE(encodeUniquePathList(repeated), QByteArray("/b:/a:/c"));
}

void TextHelpersTest::installationPathsRemoved()
{
    ProductPaths *paths = ProductPaths::instance();
    const QString oldInstallation = paths->installationDirectory();
    paths->setAllDirectories(QStringLiteral("/opt/suite"));

    QStringList list{ QStringLiteral("/usr/lib"), QStringLiteral("/opt/suite"), QStringLiteral("/opt/suite/orq"),
                      QStringLiteral("/opt/suite/orq/metrics"), QStringLiteral("/opt/suite/lib") };
    removeInstallationPaths(list);
    QCOMPARE(list, (QStringList{ QStringLiteral("/usr/lib"), QStringLiteral("/opt/suite/lib") }));

    QStringList alps{ QStringLiteral("/opt/suite"), QStringLiteral("/opt/cray/alps/spool/x") };
    const QStringList untouched = alps;
    removeInstallationPaths(alps);
    QCOMPARE(alps, untouched);

    paths->setAllDirectories(oldInstallation);
}

CORVETH_TEST_GUILESS_MAIN(TextHelpersTest)
#include "tst_texthelpers.moc"
