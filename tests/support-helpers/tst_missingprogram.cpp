#include "testmain.h"
#include "testsupport.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTest>

// A test that needs a program it cannot find is skipped on a developer's
// machine and fails in a CI run, so that a missing install step shows.
class TestMissingProgram : public QObject
{
    Q_OBJECT

private slots:
    void skippedOrFailedByRun_data();
    void skippedOrFailedByRun();
};

// What the child run executes: a test that needs a program no machine has.
class MissingProgramChild : public QObject
{
    Q_OBJECT

private slots:
    void needsAbsentProgram();
};

void TestMissingProgram::skippedOrFailedByRun_data()
{
    QTest::addColumn<QString>("ci");
    QTest::addColumn<bool>("fails");
    QTest::newRow("CI unset") << QString() << false;
    QTest::newRow("CI=true") << QStringLiteral("true") << true;
    QTest::newRow("CI=false") << QStringLiteral("false") << false;
    QTest::newRow("CI empty") << QStringLiteral("") << false;
}

void TestMissingProgram::skippedOrFailedByRun()
{
    QFETCH(QString, ci);
    QFETCH(bool, fails);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("CI"));
    if (!ci.isNull())
        environment.insert(QStringLiteral("CI"), ci);
    environment.insert(QStringLiteral("MISSING_PROGRAM_CHILD"), QStringLiteral("1"));
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                TestSupport::selfArguments({QStringLiteral("needsAbsentProgram")}));
    QVERIFY(child.waitForFinished(TestSupport::scaledTimeout(60000)));
    const QString output = QString::fromLocal8Bit(child.readAll());
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    // Qt Test's exit code is the number of failed tests.
    QVERIFY2(child.exitCode() == (fails ? 1 : 0), qPrintable(output));
    QVERIFY2(output.contains(QStringLiteral("FAIL!  : MissingProgramChild::needsAbsentProgram()")) == fails,
             qPrintable(output));
    QVERIFY2(output.contains(QStringLiteral("SKIP   : MissingProgramChild::needsAbsentProgram()")) == !fails,
             qPrintable(output));
    QVERIFY2(output.contains(QStringLiteral("corveth-absent-program is not installed")), qPrintable(output));
}

void MissingProgramChild::needsAbsentProgram()
{
    if (TestSupport::findProgram(QStringLiteral("corveth-absent-program")).isEmpty())
        SKIP_FOR_MISSING_PROGRAM("corveth-absent-program is not installed");
    QFAIL("a program of that name is on PATH");
}

// The run that skippedOrFailedByRun starts executes the child's test alone.
CORVETH_TEST_REGISTER(TestMissingProgram, QCoreApplication app(argc, argv);
                      if (!qEnvironmentVariableIsEmpty("MISSING_PROGRAM_CHILD")) {
                          MissingProgramChild child;
                          return TestSupport::execTest(&child, argc, argv);
                      } TestMissingProgram tc;
                      QTEST_SET_MAIN_SOURCE_PATH return TestSupport::execTest(&tc, argc, argv);)
#include "tst_missingprogram.moc"
