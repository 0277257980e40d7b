// The command line a reverse-connect request brings is filtered before it
// is applied: only the options that describe the job remain, everything
// else is named and dropped, the program and its arguments stay whole.

#include "gui/reverseconnectoptions.h"
#include "sessiontesting.h"
#include "testmain.h"

#include <QtTest>

// Runs whole command lines through ReverseConnectOptions::filter and checks both results: the line
// it returns and the list of words it dropped. Each data row gives the words after the program
// path, those that must survive in their order, and those that must be reported. A sample tool is
// current from before the first row until after the last test. The text shown to the user is
// checked separately, from a hand-made list.
class TestReverseConnectOptions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { MorvaneTool::setCurrent(&m_tool); }
    void cleanupTestCase() { MorvaneTool::setCurrent(nullptr); }

    void onlyJobOptionsRemain_data()
    {
        QTest::addColumn<QStringList>("given");
        QTest::addColumn<QStringList>("kept");
        QTest::addColumn<QStringList>("ignored");
        QTest::newRow("job options")
            << QStringList{"--processes=4", "--nodes", "2", "--mpi=openmpi", "--cwd=/w", "./prog", "-x"}
            << QStringList{"--processes=4", "--nodes", "2", "--mpi=openmpi", "--cwd=/w", "./prog", "-x"}
            << QStringList();
        // A value in a word of its own goes with its option. If "/tmp/evil.ini" stayed behind, it
        // would be the first plain word and read as the program.
        QTest::newRow("configuration and log are dropped with their values")
            << QStringList{"--user-config", "/tmp/evil.ini", "-n", "2", "--log=/home/u/.bashrc", "./prog"}
            << QStringList{"-n", "2", "./prog"}
            << QStringList{"--user-config", "/tmp/evil.ini", "--log=/home/u/.bashrc"};
        QTest::newRow("program arguments that look like options stay")
            << QStringList{"--", "./prog", "--log=x", "--script", "y"}
            << QStringList{"--", "./prog", "--log=x", "--script", "y"} << QStringList();
        // An unknown word is dropped alone: "--processes" after it is not taken for its value.
        QTest::newRow("unknown words are dropped")
            << QStringList{"--frobnicate", "--processes", "3", "prog"}
            << QStringList{"--processes", "3", "prog"} << QStringList{"--frobnicate"};
        // "--connect" is missing from both expected lists, so it is removed without being
        // reported.
        QTest::newRow("the request's own mark goes silently")
            << QStringList{"--connect", "mpirun"} << QStringList{"mpirun"} << QStringList();
    }
    void onlyJobOptionsRemain()
    {
        QFETCH(QStringList, given);
        QFETCH(QStringList, kept);
        QFETCH(QStringList, ignored);
        // The first word is the running binary's path, which must come back unchanged in front of
        // the kept words.
        const QStringList line = QStringList{QStringLiteral("/inst/libexec/corveth.bin")} + given;
        SessionTestParser parser(QStringList{});
        QStringList dropped;
        QCOMPARE(ReverseConnectOptions::filter(line, parser, &dropped),
                 QStringList{QStringLiteral("/inst/libexec/corveth.bin")} + kept);
        QCOMPARE(dropped, ignored);
    }

    void theUserIsToldWhatWasIgnored()
    {
        const QString text = ReverseConnectOptions::ignoredText(QStringList{"--log=/x", "--script", "s"});
        QVERIFY(text.contains(QLatin1String("--log=/x --script s")));
    }

private:
    SampleTool m_tool{QStringLiteral("kyr")};
};

CORVETH_TEST_GUILESS_MAIN(TestReverseConnectOptions)
#include "tst_reverseconnectoptions.moc"
