#include "libs/util-gui/commandline.h"

#include "tests/support/testmain.h"

#include <QTest>

class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void create_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("expected");
        QTest::newRow("program with blank")
            << "C:/Program Files/x/y.exe" << QStringList{ "a b", "c" }
            << "\"C:\\Program Files\\x\\y.exe\"  \"a b\" c";
        QTest::newRow("already quoted program") << "\"C:/a b/p\"" << QStringList{} << "\"C:\\a b\\p\" ";
        QTest::newRow("empty argument") << "p" << QStringList{ "" } << "p  \"\"";
        QTest::newRow("trailing backslash outside the quotes")
            << "p" << QStringList{ "C:\\dir with space\\" } << "p  \"C:\\dir with space\"\\";
        QTest::newRow("backslash and quote") << "p" << QStringList{ "\\\"" } << "p  \\\\\\\"";
        QTest::newRow("lone quote") << "p" << QStringList{ "\"" } << "p  \\\"";
        QTest::newRow("tab quotes") << "p" << QStringList{ "a\tb" } << "p  \"a\tb\"";
        QTest::newRow("empty program") << "" << QStringList{ "x", "y" } << " x y";
    }

    void create()
    {
        QFETCH(QString, program);
        QFETCH(QStringList, arguments);
        QFETCH(QString, expected);
        QCOMPARE(qt_create_commandline(program, arguments), expected);
    }

    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("quoted group") << "a \"b c\" d" << QStringList{ "a", "b c", "d" };
        QTest::newRow("triple quote") << "x\"\"\"y" << QStringList{ "x\"y" };
        QTest::newRow("blanks") << "  a   b  " << QStringList{ "a", "b" };
        QTest::newRow("two quotes do nothing") << "a\"\"b" << QStringList{ "ab" };
        QTest::newRow("empty") << "" << QStringList{};
    }

    void parse()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        QCOMPARE(parseCombinedArgString(text), expected);
    }
};

CORVETH_TEST_APPLESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
