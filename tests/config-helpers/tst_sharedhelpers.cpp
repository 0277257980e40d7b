/*
 * Pins down the exact results of small free functions for configuration text, environment
 * variables, program names, colours, fonts and windows. Where many inputs share one check, a _data
 * method lists them and the method of the same name runs once per row; the other tests go through
 * their cases step by step. Many rows sit on either side of a limit, so a changed comparison or
 * pattern shows up at once. The tests share no fixture: the one that sets an environment variable
 * removes it again, and the one that opens modal dialogs hides them before it ends.
 */
#include <QTest>

#include <QApplication>
#include <QDialog>
#include <QFontDatabase>
#include <QWidget>

#include "common/textexpansion.h"
#include "config/sharedhelpers.h"
#include "testmain.h"

class TestSharedHelpers : public QObject
{
    Q_OBJECT

private slots:
    void pluralTextChoice_data();
    void pluralTextChoice();
    void yesTexts_data();
    void yesTexts();
    void configLines();
    void switchNamesAndLookup();
    void environmentText();
    void launcherProgram_data();
    void launcherProgram();
    void luminanceAndContrast_data();
    void luminanceAndContrast();
    void darkerShades_data();
    void darkerShades();
    void fixedWidthFonts();
    void modalDetection();
    void toolWindow();
    void configValueEscapes_data();
    void configValueEscapes();
};

// Only a count of exactly 1 takes the singular; zero and negative counts take the plural. The
// number is put in without digit grouping, as 123456 shows.
void TestSharedHelpers::pluralTextChoice_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("expected");
    QTest::newRow("one") << 1 << "1 process";
    QTest::newRow("zero") << 0 << "0 processes";
    QTest::newRow("minus one") << -1 << "-1 processes";
    QTest::newRow("two") << 2 << "2 processes";
    QTest::newRow("large") << 123456 << "123456 processes";
}

void TestSharedHelpers::pluralTextChoice()
{
    QFETCH(int, count);
    QFETCH(QString, expected);
    QCOMPARE(pluralText(count, QStringLiteral("%1 process"), QStringLiteral("%1 processes")), expected);
}

// Just "yes" and "true" count, in lower case and without blanks around them. Any other text in the
// table, null included, reads as no, so a "1" in a configuration does not switch anything on.
void TestSharedHelpers::yesTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("yes");
    QTest::newRow("yes") << "yes" << true;
    QTest::newRow("true") << "true" << true;
    QTest::newRow("Yes") << "Yes" << false;
    QTest::newRow("TRUE") << "TRUE" << false;
    QTest::newRow("1") << "1" << false;
    QTest::newRow("padded") << " yes" << false;
    QTest::newRow("no") << "no" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("null") << QString() << false;
}

void TestSharedHelpers::yesTexts()
{
    QFETCH(QString, text);
    QFETCH(bool, yes);
    QCOMPARE(isYesText(text), yes);
    // The written form reads back as the same value.
    QCOMPARE(isYesText(yesNoText(yes)), yes);
}

void TestSharedHelpers::configLines()
{
    QVERIFY(isSectionLine(QStringLiteral("[startup]")));
    // The first character alone decides, and no closing bracket is asked for. An indented header
    // is therefore no section line until its leading blanks are stripped.
    QVERIFY(isSectionLine(QStringLiteral("[")));
    QVERIFY(!isSectionLine(QStringLiteral(" [startup]")));
    QVERIFY(!isSectionLine(QString()));
    QVERIFY(!isSectionLine(QStringLiteral("key = [x]")));

    QCOMPARE(stripCommentLine(QStringLiteral("  key = value \t")), QStringLiteral("key = value"));
    // A number sign starts a comment only as the first character that is not blank; further on it
    // belongs to the value. QString compares null and empty as equal, so these lines do not settle
    // which of the two comes back.
    QCOMPARE(stripCommentLine(QStringLiteral("  # a comment")), QString());
    QCOMPARE(stripCommentLine(QStringLiteral("#")), QString());
    QCOMPARE(stripCommentLine(QStringLiteral("key = a # not a comment")),
             QStringLiteral("key = a # not a comment"));
    QVERIFY(stripCommentLine(QStringLiteral("   ")).isEmpty());

    QVERIFY(!isNonEmptyText(QString()));
    QVERIFY(!isNonEmptyText(QStringLiteral("")));
    // No trimming here: a single blank counts as text.
    QVERIFY(isNonEmptyText(QStringLiteral(" ")));
}

void TestSharedHelpers::switchNamesAndLookup()
{
    // The comparison includes the order, so the shorter prefix has to come first.
    QCOMPARE(productSwitchNames(QStringLiteral("CONFIG")),
             QStringList({QStringLiteral("MORVANE_CONFIG"), QStringLiteral("MORVANE_TOOLS_CONFIG")}));

    const QStringList keys = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    QMap<QString, QString> map;
    QVERIFY(firstMappedValue(keys, map).isNull());
    map.insert(QStringLiteral("c"), QStringLiteral("3"));
    map.insert(QStringLiteral("z"), QStringLiteral("26"));
    // The list of keys decides what is looked up and in which order; "z" is in the map but was not
    // asked for.
    QCOMPARE(firstMappedValue(keys, map), QStringLiteral("3"));
    // A null value does not count, an empty one does.
    map.insert(QStringLiteral("a"), QString());
    // "a" comes first but holds a null value, so the search goes on to "c".
    QCOMPARE(firstMappedValue(keys, map), QStringLiteral("3"));
    map.insert(QStringLiteral("b"), QStringLiteral(""));
    // "b" now holds an empty text and stands before "c", so the empty text wins over "3". Null and
    // empty are checked apart because a plain comparison would treat them as equal.
    const QString value = firstMappedValue(keys, map);
    QVERIFY(!value.isNull());
    QVERIFY(value.isEmpty());
    QVERIFY(firstMappedValue(QStringList(), map).isNull());
}

void TestSharedHelpers::environmentText()
{
    // The process id makes it unlikely that the name is already in use in the inherited
    // environment.
    const QByteArray name = "CORVETH_TEST_ENV_TEXT_" + QByteArray::number(QCoreApplication::applicationPid());
    const QString qname = QString::fromLatin1(name);
    qunsetenv(name.constData());
    QVERIFY(getEnvironmentText(qname).isNull());

    // Set but empty must differ from not set: the first gives an empty text that is not null, the
    // second a null one.
    qputenv(name.constData(), QByteArray());
    QVERIFY(!getEnvironmentText(qname).isNull());
    QVERIFY(getEnvironmentText(qname).isEmpty());

    qputenv(name.constData(), "a value with spaces=and equals");
    QCOMPARE(getEnvironmentText(qname), QStringLiteral("a value with spaces=and equals"));

    qunsetenv(name.constData());
    QVERIFY(getEnvironmentText(qname).isNull());
    QVERIFY(getEnvironmentText(QString()).isNull());
}

// Accepted are numactl, and python with an optional 2 or 3, which may have one minor number after
// a dot, and an optional -dbg at the end. So python3.11-dbg passes, while python3. lacks the
// digits and python3.8.1 has a part too many. The whole name must match in its exact case, and a
// path to such a program does not count.
void TestSharedHelpers::launcherProgram_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<bool>("launcher");
    QTest::newRow("numactl") << "numactl" << true;
    QTest::newRow("python") << "python" << true;
    QTest::newRow("python2") << "python2" << true;
    QTest::newRow("python3") << "python3" << true;
    QTest::newRow("python3.8") << "python3.8" << true;
    QTest::newRow("python2.7-dbg") << "python2.7-dbg" << true;
    QTest::newRow("python3-dbg") << "python3-dbg" << true;
    QTest::newRow("python-dbg") << "python-dbg" << true;
    // Minor versions with a zero or several digits are interpreters too.
    QTest::newRow("python3.10") << "python3.10" << true;
    QTest::newRow("python3.12") << "python3.12" << true;
    QTest::newRow("python3.0") << "python3.0" << true;
    QTest::newRow("python3.11-dbg") << "python3.11-dbg" << true;

    QTest::newRow("python4") << "python4" << false;
    QTest::newRow("python1") << "python1" << false;
    QTest::newRow("python3.") << "python3." << false;
    QTest::newRow("python3.8.1") << "python3.8.1" << false;
    QTest::newRow("Python3") << "Python3" << false;
    QTest::newRow("numactl-dbg") << "numactl-dbg" << false;
    QTest::newRow("absolute path") << "/usr/bin/python3" << false;
    QTest::newRow("relative path") << "bin/numactl" << false;
    QTest::newRow("prefix") << "xpython3" << false;
    QTest::newRow("suffix") << "python3.10-dbgx" << false;
    QTest::newRow("trailing blank") << "python3 " << false;
    QTest::newRow("other program") << "mpirun" << false;
    QTest::newRow("empty") << "" << false;
}

void TestSharedHelpers::launcherProgram()
{
    QFETCH(QString, program);
    QFETCH(bool, launcher);
    QCOMPARE(isLauncherProgram(program), launcher);
}

// The three weights add up to 1, so a grey keeps its own value. White text goes with a luminance
// up to 128 and black from 129 on: pure green, at 150, gets black text and pure red, at 76, white.
void TestSharedHelpers::luminanceAndContrast_data()
{
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<int>("luminance");
    QTest::addColumn<QColor>("text");
    QTest::newRow("grey 128") << QColor(128, 128, 128) << 128 << QColor(Qt::white);
    QTest::newRow("grey 129") << QColor(129, 129, 129) << 129 << QColor(Qt::black);
    QTest::newRow("black") << QColor(0, 0, 0) << 0 << QColor(Qt::white);
    QTest::newRow("white") << QColor(255, 255, 255) << 255 << QColor(Qt::black);
    // 0.299 * 255 = 76.245; 0.587 * 255 = 149.685; 0.114 * 255 = 29.07.
    QTest::newRow("red") << QColor(255, 0, 0) << 76 << QColor(Qt::white);
    QTest::newRow("green") << QColor(0, 255, 0) << 150 << QColor(Qt::black);
    QTest::newRow("blue") << QColor(0, 0, 255) << 29 << QColor(Qt::white);
    // 0.299 * 10 + 0.114 * 5 = 3.56 -> 4; 0.114 * 250 = 28.5 exactly -> 29.
    QTest::newRow("rounds up") << QColor(10, 0, 5) << 4 << QColor(Qt::white);
    QTest::newRow("half up") << QColor(0, 0, 250) << 29 << QColor(Qt::white);
}

void TestSharedHelpers::luminanceAndContrast()
{
    QFETCH(QColor, colour);
    QFETCH(int, luminance);
    QFETCH(QColor, text);
    // The local variable hides the function of the same name, hence the leading colons.
    QCOMPARE(::luminance(colour), luminance);
    QCOMPARE(contrastingTextColour(colour), text);
}

void TestSharedHelpers::darkerShades_data()
{
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<QColor>("expected");
    // The value is lowered by 128, and a negative result wraps by 255, not 256: 100 - 128 = -28,
    // and -28 + 255 = 227. Hue and saturation stay as they are.
    QTest::newRow("value 100 wraps to 227") << QColor::fromHsv(120, 150, 100) << QColor::fromHsv(120, 150, 227);
    QTest::newRow("value 200") << QColor::fromHsv(10, 50, 200) << QColor::fromHsv(10, 50, 72);
    QTest::newRow("value 128") << QColor::fromHsv(10, 50, 128) << QColor::fromHsv(10, 50, 0);
    QTest::newRow("translucent becomes opaque") << QColor::fromHsv(60, 255, 255, 10)
                                                << QColor::fromHsv(60, 255, 127, 255);
    QTest::newRow("grey") << QColor(200, 200, 200) << QColor(72, 72, 72);
    // Strong blues do not follow the subtraction but give light grey, whatever their value. The
    // hue must lie above 230 and below 250 and the saturation above 200; the next row is just
    // inside these limits, and the three after it each stand on one of them.
    QTest::newRow("saturated blue") << QColor::fromHsv(240, 255, 255) << QColor(Qt::lightGray);
    QTest::newRow("saturated blue 231") << QColor::fromHsv(231, 201, 90) << QColor(Qt::lightGray);
    QTest::newRow("hue 230 is not") << QColor::fromHsv(230, 255, 255) << QColor::fromHsv(230, 255, 127);
    QTest::newRow("hue 250 is not") << QColor::fromHsv(250, 255, 255) << QColor::fromHsv(250, 255, 127);
    QTest::newRow("saturation 200 is not") << QColor::fromHsv(240, 200, 255) << QColor::fromHsv(240, 200, 127);
}

void TestSharedHelpers::darkerShades()
{
    QFETCH(QColor, colour);
    QFETCH(QColor, expected);
    const QColor shade = darkerShade(colour);
    // QColor's own comparison also looks at the colour model, so an HSV colour would differ from
    // the same colour given as RGB. The rgba() values compare what is seen, alpha included.
    QCOMPARE(shade.rgba(), expected.rgba());
}

void TestSharedHelpers::fixedWidthFonts()
{
    QFontDatabase database;
    QStringList fixedFamilies;
    QStringList proportionalFamilies;
    const QStringList families = database.families();
    // Which fonts exist depends on the machine, so the families are sorted by pitch here instead
    // of being named in the test.
    for (const QString &family : families)
        (database.isFixedPitch(family) ? fixedFamilies : proportionalFamilies) << family;

    const QFont font = fixedWidthFont();
    QVERIFY(!font.italic());
    QCOMPARE(font.weight(), QFont().weight());
    // The size is the one Qt gives a font made from the family name alone. This and the two checks
    // before it hold even where no fixed-pitch font is installed, so they come ahead of the skip.
    QCOMPARE(font.pointSize(), QFont(font.family()).pointSize());
    if (fixedFamilies.isEmpty())
        QSKIP("no fixed-pitch font is installed");
    QVERIFY2(database.isFixedPitch(font.family()), qPrintable(font.family()));

    const QString fixedFamily = fixedFamilies.first();
    // A family that is already fixed-pitch is kept; a proportional one is replaced by the family
    // fixedWidthFont() chose.
    QCOMPARE(fixedWidthFontFor(fixedFamily).family(), fixedFamily);
    if (!proportionalFamilies.isEmpty())
        QCOMPARE(fixedWidthFontFor(proportionalFamilies.first()).family(), font.family());
}

void TestSharedHelpers::modalDetection()
{
    QVERIFY(!isModalDialogActive());
    QVERIFY(!activeModalWidget());

    QWidget plain;
    plain.show();
    QVERIFY(QTest::qWaitForWindowExposed(&plain));
    // A visible window that is not modal must not count.
    QVERIFY(!isModalDialogActive());

    QDialog dialog(&plain);
    // Modality has to be set before show(), as Qt does not apply a change to a window that is
    // already visible.
    dialog.setWindowModality(Qt::WindowModal);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QVERIFY(isModalDialogActive());
    QCOMPARE(activeModalWidget(), &dialog);

    QDialog appModal;
    appModal.setWindowModality(Qt::ApplicationModal);
    appModal.show();
    QVERIFY(QTest::qWaitForWindowExposed(&appModal));
    // Both dialogs are visible now, and the one shown last is reported.
    QCOMPARE(activeModalWidget(), &appModal);

    appModal.hide();
    dialog.hide();
    QVERIFY(!isModalDialogActive());
    QVERIFY(!activeModalWidget());
}

void TestSharedHelpers::toolWindow()
{
    QWidget widget;
    widget.setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::FramelessWindowHint);
    makeToolWindow(&widget);
    // The earlier hints are gone; Qt may add its own decoration hints.
    QCOMPARE(widget.windowType(), Qt::Sheet);
    // The number is Qt::Window (1) combined with the sheet's own bit (4).
    QCOMPARE(int(Qt::Sheet), 5);
    QVERIFY(!widget.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(!widget.windowFlags().testFlag(Qt::FramelessWindowHint));
    // A null widget must be accepted without a crash; there is no result to compare.
    makeToolWindow(nullptr);
}

void TestSharedHelpers::configValueEscapes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("escaped");
    QTest::newRow("plain") << "/opt/suite path" << "/opt/suite path";
    // Seen without the C++ escapes, each of the five characters gets a backslash in front, and the
    // line feed turns into the letter n after its backslash.
    QTest::newRow("all five") << "a\\b\"c,d\ne=f" << "a\\\\b\\\"c\\,d\\ne\\=f";
    // The text is a backslash and the letter n, not a line feed. Reading it back must take the
    // doubled backslash as one unit, or the second one would join the n and give a line feed.
    QTest::newRow("backslash before n") << "\\n" << "\\\\n";
    QTest::newRow("single quote kept") << "it's" << "it's";
}

void TestSharedHelpers::configValueEscapes()
{
    QFETCH(QString, text);
    QFETCH(QString, escaped);
    // The five are backslash, double quote, comma, line feed and equals sign; a new entry in the
    // map needs a change here and in the "all five" row.
    QCOMPARE(configValueEscapeMap().size(), 5);
    QCOMPARE(escapeCharacters(text, configValueEscapeMap()), escaped);
    QCOMPARE(expandEscapes(escaped, configValueEscapeMap()), text);
}

CORVETH_TEST_MAIN(TestSharedHelpers)
#include "tst_sharedhelpers.moc"
